// Typed values and the argument tables.
//
// A table holds RuxArgInfo records as both key and value, hashed and
// compared by {class type, name}.  Registration numbers each class's
// arguments through a counter in its class record, whose position the
// caller names, so that objects and containers keep separate counts.
//
// A name is looked up in two steps.  "Class::" in front fixes the class
// when Class is a type (otherwise the whole name is kept, as in
// "signal::clicked"); then anything behind a further "::" is left to the
// argument itself (the signal name of "signal::clicked").  Without a fixed
// class the type and each of its ancestors are tried in turn.
#include "ruxlib/object/ruxarg.h"

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ruxlib/object/ruxargcollect.h"
#include "ruxlib/object/ruxobject.h"

namespace {

// Registration cuts the class part out of the name into a working string
// that lookups of it once had to fit in; longer class parts are refused.
constexpr size_t MAX_CLASS_PART_LENGTH = 255;

// Gives messages a printable name for any type. A null name would end an ilvo_strconcat list early
// and cannot be appended to a std::string.
const ilvochar *type_name_of(RuxType type) {
  const ilvochar *name = rux_type_name(type);
  return name ? name : "(unknown)";
}

// The result of split_name; prefix and rest are written only for QUALIFIED.
enum class Syntax { PLAIN, QUALIFIED, INVALID };

// "prefix::rest" is QUALIFIED; a name without ':' is PLAIN; any other
// ':' makes it INVALID.  Only the first ':' counts.
Syntax split_name(std::string_view name, std::string_view &prefix, std::string_view &rest) {
  size_t colon = name.find(':');
  if (colon == std::string_view::npos) return Syntax::PLAIN;
  // The length test has to come first, as a trailing ':' has no character behind it. "name:" is
  // INVALID, while "name::" is QUALIFIED with an empty rest.
  if (colon + 1 >= name.size() || name[colon + 1] != ':') return Syntax::INVALID;
  prefix = name.substr(0, colon);
  rest = name.substr(colon + 2);
  return Syntax::QUALIFIED;
}

// The view may end in the middle of a longer string, so it is copied to get a terminated one.
// Callers take a 0 result to mean that no such type exists.
RuxType type_named(std::string_view name) { return rux_type_from_name(std::string(name).c_str()); }

// A null name counts as too long, so callers that pass this test can use the name as a string.
bool name_too_long(const ilvochar *arg_name) {
  return !arg_name || strlen(arg_name) > RUX_MAX_ARG_NAME_LENGTH;
}

ilvochar *syntax_error(const ilvochar *arg_name) {
  return ilvo_strconcat("invalid argument syntax: \"", arg_name, "\"", NULL);
}

// Builds a temporary key holding just the two fields that rux_arg_info_hash and rux_arg_info_equal
// read. The key only lives for the lookup, and the const_cast merely fits the field's type.
RuxArgInfo *find_info(IlvoHashTable *table, RuxType class_type, const std::string &name) {
  RuxArgInfo key = {};
  key.class_type = class_type;
  key.name = const_cast<ilvochar *>(name.c_str());
  return static_cast<RuxArgInfo *>(ilvo_hash_table_lookup(table, &key));
}

// The info of `name' registered by class_type itself, or else by the
// nearest object ancestor that has one.
RuxArgInfo *find_in_ancestry(IlvoHashTable *table, RuxType object_type, const std::string &name) {
  // Starts at the type itself, so an argument of a derived class hides one of the same name in an
  // ancestor.
  for (RuxType type = object_type; type && RUX_FUNDAMENTAL_TYPE(type) == RUX_TYPE_OBJECT;
       type = rux_type_parent(type)) {
    if (RuxArgInfo *info = find_info(table, type, name)) return info;
  }
  return nullptr;
}

}  // namespace

namespace rux {

// Reads the value that arg.type calls for. The va_list comes by pointer so that the caller's
// position moves past what was read. ERROR means the value was read but refused, and the position
// is still good; LOST means nothing was read because its size is unknown, so nothing after it can
// be read either.
Collected collect_arg_value(RuxArg &arg, va_list *args, std::string &error) {
  RuxType fundamental = RUX_FUNDAMENTAL_TYPE(arg.type);
  // A type beyond the built-in fundamentals is read as the varargs type registered for it; without
  // one it ends in the default case.
  if (fundamental > RUX_TYPE_FUNDAMENTAL_LAST) {
    if (RuxType varargs_type = rux_type_get_varargs_type(fundamental)) fundamental = varargs_type;
  }
  switch (fundamental) {
    case RUX_TYPE_INVALID:
      error = "invalid untyped argument";
      return Collected::LOST;
    case RUX_TYPE_NONE:
      break;
    case RUX_TYPE_CHAR:
      // Variable arguments are promoted: char types and booleans arrive as int and float arrives
      // as double. They have to be read in the promoted type and narrowed afterwards.
      arg.value.char_data = static_cast<ilvochar>(va_arg(*args, ilvoint));
      break;
    case RUX_TYPE_UCHAR:
      arg.value.uchar_data = static_cast<ilvouchar>(va_arg(*args, ilvoint));
      break;
    case RUX_TYPE_BOOL:
      arg.value.bool_data = va_arg(*args, ilvoint);
      break;
    case RUX_TYPE_INT:
    case RUX_TYPE_ENUM:
      arg.value.int_data = va_arg(*args, ilvoint);
      break;
    case RUX_TYPE_UINT:
    case RUX_TYPE_FLAGS:
      arg.value.uint_data = va_arg(*args, ilvouint);
      break;
    case RUX_TYPE_LONG:
      arg.value.long_data = va_arg(*args, ilvolong);
      break;
    case RUX_TYPE_ULONG:
      arg.value.ulong_data = va_arg(*args, ilvoulong);
      break;
    case RUX_TYPE_FLOAT:
      arg.value.float_data = static_cast<ilvofloat>(va_arg(*args, ilvodouble));
      break;
    case RUX_TYPE_DOUBLE:
      arg.value.double_data = va_arg(*args, ilvodouble);
      break;
    case RUX_TYPE_STRING:
      // Only the pointer is stored, so the string still belongs to the caller;
      // rux_args_collect_cleanup relies on this.
      arg.value.string_data = va_arg(*args, ilvochar *);
      break;
    case RUX_TYPE_BOXED:
    case RUX_TYPE_POINTER:
      arg.value.pointer_data = va_arg(*args, ilvopointer);
      break;
    case RUX_TYPE_SIGNAL:
      // One argument name takes two values here, function first and then data. Separate statements
      // fix the order in which they are read.
      arg.value.signal_data.f = va_arg(*args, RuxSignalFunc);
      arg.value.signal_data.d = va_arg(*args, ilvopointer);
      break;
    case RUX_TYPE_ARGS:
      arg.value.args_data.n_args = va_arg(*args, ilvoint);
      arg.value.args_data.args = va_arg(*args, RuxArg *);
      break;
    case RUX_TYPE_CALLBACK:
      arg.value.callback_data.marshal = va_arg(*args, RuxCallbackMarshal);
      arg.value.callback_data.data = va_arg(*args, ilvopointer);
      arg.value.callback_data.notify = va_arg(*args, IlvoDestroyNotify);
      break;
    case RUX_TYPE_C_CALLBACK:
      arg.value.c_callback_data.func = va_arg(*args, RuxFunction);
      arg.value.c_callback_data.func_data = va_arg(*args, ilvopointer);
      break;
    case RUX_TYPE_FOREIGN:
      arg.value.foreign_data.data = va_arg(*args, ilvopointer);
      arg.value.foreign_data.notify = va_arg(*args, IlvoDestroyNotify);
      break;
    case RUX_TYPE_OBJECT: {
      RuxObject *object = va_arg(*args, RuxObject *);
      arg.value.object_data = object;
      // A null object is accepted for any object type. The class pointer is tested before the
      // ancestry check below, which reads through it.
      if (object && !object->klass) {
        error = std::string("invalid unclassed object pointer for argument type `") +
                type_name_of(arg.type) + "'";
        return Collected::ERROR;
      }
      if (object && !rux_type_is_a(object->klass->type, arg.type)) {
        error = std::string("invalid object `") + type_name_of(object->klass->type) +
                "' for argument type `" + type_name_of(arg.type) + "'";
        return Collected::ERROR;
      }
      break;
    }
    default:
      error = std::string("unsupported argument type `") + type_name_of(arg.type) + "'";
      return Collected::LOST;
  }
  return Collected::OK;
}

}  // namespace rux

// Stores arg_name itself, not a copy: full_name is that pointer and name points into it behind the
// "::". The string has to outlive the table's record.
RuxArgInfo *rux_arg_type_new_static(RuxType base_class_type, const ilvochar *arg_name,
                                    ilvouint class_n_args_offset,
                                    IlvoHashTable *arg_info_hash_table, RuxType arg_type,
                                    ilvouint arg_flags, ilvouint arg_id) {
  ilvo_return_val_if_fail(arg_name != NULL, NULL);
  ilvo_return_val_if_fail(RUX_FUNDAMENTAL_TYPE (base_class_type) == RUX_TYPE_OBJECT, NULL);
  ilvo_return_val_if_fail(class_n_args_offset != 0, NULL);
  ilvo_return_val_if_fail(arg_info_hash_table != NULL, NULL);
  ilvo_return_val_if_fail(arg_type > RUX_TYPE_NONE, NULL);
  ilvo_return_val_if_fail(arg_id > 0, NULL);
  ilvo_return_val_if_fail((arg_flags & RUX_ARG_READWRITE) != 0, NULL);

  const ilvochar *separator = strstr(arg_name, "::");
  if (!separator || size_t(separator - arg_name) > MAX_CLASS_PART_LENGTH) {
    ilvo_warning("rux_arg_type_new(): invalid arg name: \"%s\"\n", arg_name);
    return nullptr;
  }
  // The class in front of the "::" owns the argument, not base_class_type. It has to descend from
  // base_class_type because the counter's offset holds only for class records of that family.
  RuxType class_type = type_named(std::string_view(arg_name, separator - arg_name));
  if (!class_type || !rux_type_is_a(class_type, base_class_type)) {
    ilvo_warning("rux_arg_type_new(): argument class in \"%s\" is not in the `%s' ancestry",
                 arg_name, type_name_of(base_class_type));
    return nullptr;
  }

  // The offset counts bytes into the class record and has to lead to an ilvouint. Counting up
  // before use makes the first seq_id 1.
  auto *counter = static_cast<ilvouint *>(
      ILVO_STRUCT_MEMBER_P(rux_type_class(class_type), class_n_args_offset));
  *counter += 1;

  auto *info = ilvo_new0(RuxArgInfo, 1);
  info->class_type = class_type;
  info->name = const_cast<ilvochar *>(separator + 2);
  info->type = arg_type;
  info->arg_flags = arg_flags & RUX_ARG_MASK;
  info->full_name = const_cast<ilvochar *>(arg_name);
  info->arg_id = arg_id;
  info->seq_id = *counter;
  // The record serves as its own key, so its class_type and name must not change while it is in
  // the table.
  ilvo_hash_table_insert(arg_info_hash_table, info, info);
  return info;
}

// Returns a pointer into arg_name, never a new string, so the result lives as long as arg_name and
// is not freed. "Class::name" gives "name" when Class is a type and the whole string otherwise.
const ilvochar *rux_arg_name_strip_type(const ilvochar *arg_name) {
  if (name_too_long(arg_name)) return nullptr;
  std::string_view prefix, rest;
  switch (split_name(arg_name, prefix, rest)) {
    case Syntax::PLAIN:
      return arg_name;
    case Syntax::INVALID:
      return nullptr;
    case Syntax::QUALIFIED:
      break;
  }
  if (rest.empty()) return nullptr;
  // rest runs to the end of arg_name, so its data is a terminated string.
  return type_named(prefix) ? rest.data() : arg_name;
}

// A successful lookup returns NULL and sets info_p to a record the table still owns. A failed one
// leaves info_p null and returns a new message, which the caller frees.
ilvochar *rux_arg_get_info(RuxType object_type, IlvoHashTable *arg_info_hash_table,
                           const ilvochar *arg_name, RuxArgInfo **info_p) {
  ilvo_return_val_if_fail(info_p != NULL, NULL);
  *info_p = nullptr;
  ilvo_return_val_if_fail(arg_info_hash_table != NULL, NULL);
  if (name_too_long(arg_name)) return ilvo_strdup("argument name exceeds maximum size.");

  std::string_view name = arg_name, prefix, rest;
  RuxType class_type = 0;
  switch (split_name(name, prefix, rest)) {
    case Syntax::INVALID:
      return syntax_error(arg_name);
    case Syntax::QUALIFIED:
      // The assignment inside the test is intended: a prefix that names no type gives 0, and the
      // name stays whole for the second split.
      if ((class_type = type_named(prefix))) name = rest;
      break;
    case Syntax::PLAIN:
      break;
  }
  // For "Class::signal::clicked" the first split leaves "signal::clicked" and this one "signal".
  // What follows the second "::" is not checked here.
  switch (split_name(name, prefix, rest)) {
    case Syntax::INVALID:
      return syntax_error(arg_name);
    case Syntax::QUALIFIED:
      name = prefix;
      break;
    case Syntax::PLAIN:
      break;
  }

  // Classes register their arguments when their class record is built.
  if (RUX_FUNDAMENTAL_TYPE(object_type) == RUX_TYPE_OBJECT && rux_type_name(object_type))
    rux_type_class(object_type);
  // A copy is needed because the view may stop before a "::", while the key needs a terminated
  // string.
  std::string own_name(name);
  RuxArgInfo *info = nullptr;
  if (class_type) {
    // A fixed class is searched alone, without its ancestors, so the name has to carry the class
    // that registered the argument. The next test rejects a class that object_type does not
    // descend from.
    info = find_info(arg_info_hash_table, class_type, own_name);
    if (info && !rux_type_is_a(object_type, info->class_type)) info = nullptr;
  } else {
    info = find_in_ancestry(arg_info_hash_table, object_type, own_name);
  }
  if (!info)
    return ilvo_strconcat("could not find argument \"", arg_name, "\" in the `",
                          type_name_of(object_type), "' class ancestry", NULL);
  *info_p = info;
  return nullptr;
}

// Reads pairs of name and value until a NULL name. The two lists grow in step, so entry n of one
// belongs to entry n of the other. On success the caller owns both and can release them with
// rux_args_collect_cleanup.
ilvochar *rux_args_collect(RuxType object_type, IlvoHashTable *arg_info_hash_table,
                           IlvoSList **arg_list_p, IlvoSList **info_list_p,
                           const ilvochar *first_arg_name, va_list var_args) {
  ilvo_return_val_if_fail(arg_list_p != NULL, NULL);
  *arg_list_p = nullptr;
  ilvo_return_val_if_fail(info_list_p != NULL, NULL);
  *info_list_p = nullptr;
  ilvo_return_val_if_fail(arg_info_hash_table != NULL, NULL);

  IlvoSList *arg_list = nullptr;
  IlvoSList *info_list = nullptr;
  ilvochar *error = nullptr;
  va_list args;
  // A va_list parameter may be an array that has decayed to a pointer, so its address would have
  // the wrong type; the local copy can be passed by address.
  va_copy(args, var_args);
  for (const ilvochar *name = first_arg_name; name; name = va_arg(args, const ilvochar *)) {
    RuxArgInfo *info;
    error = rux_arg_get_info(object_type, arg_info_hash_table, name, &info);
    if (error) break;
    info_list = ilvo_slist_prepend(info_list, info);
    // The registered type decides how the next value is read, so the caller has to pass exactly
    // that type.
    RuxArg *arg = rux_arg_new(info->type);
    // Keeps the caller's full name, including a detail such as "::clicked", which the info's name
    // lacks. The string is not copied.
    arg->name = const_cast<ilvochar *>(name);
    std::string why;
    bool collected = rux::collect_arg_value(*arg, &args, why) == rux::Collected::OK;
    // Added before the result is tested, so that the cleanup also frees an argument whose value
    // was refused.
    arg_list = ilvo_slist_prepend(arg_list, arg);
    if (!collected) {
      error = ilvo_strdup(why.c_str());
      break;
    }
  }
  // Both the normal end and the breaks come through here, as each va_copy needs its va_end.
  va_end(args);

  if (error) {
    rux_args_collect_cleanup(arg_list, info_list);
    return error;
  }
  *arg_list_p = ilvo_slist_reverse(arg_list);
  *info_list_p = ilvo_slist_reverse(info_list);
  return nullptr;
}

// The infos belong to the table, so only their list nodes go. The arguments are freed without
// their strings, which are still the caller's.
void rux_args_collect_cleanup(IlvoSList *arg_list, IlvoSList *info_list) {
  ilvo_slist_free(info_list);
  for (IlvoSList *node = arg_list; node; node = node->next)
    rux_arg_free(static_cast<RuxArg *>(node->data), FALSE);
  ilvo_slist_free(arg_list);
}

// Ordered by sequence number, so entry i is the class's argument i + 1.
// Should the class have registered a name twice, the table holds only the
// later info, and the entries close up rather than leave a gap.
RuxArg *rux_args_query(RuxType class_type, IlvoHashTable *arg_info_hash_table,
                       ilvouint32 **arg_flags, ilvouint *n_args_p) {
  if (arg_flags) *arg_flags = nullptr;
  ilvo_return_val_if_fail(n_args_p != NULL, NULL);
  *n_args_p = 0;
  ilvo_return_val_if_fail(arg_info_hash_table != NULL, NULL);

  // Building the class record registers the class's arguments; without this the table might not
  // hold them yet.
  rux_type_class(class_type);
  // A lambda used as a plain callback cannot capture, so the wanted class and the results travel
  // through the data pointer.
  struct Collect {
    RuxType class_type;
    std::vector<RuxArgInfo *> infos;
  } collect = {class_type, {}};
  ilvo_hash_table_foreach(
      arg_info_hash_table,
      [](ilvopointer, ilvopointer value, ilvopointer data) {
        auto *info = static_cast<RuxArgInfo *>(value);
        auto *wanted = static_cast<Collect *>(data);
        // Takes the class's own arguments only; those of its ancestors need a query for each
        // ancestor.
        if (info->class_type == wanted->class_type) wanted->infos.push_back(info);
      },
      &collect);
  auto &infos = collect.infos;
  if (infos.empty()) return nullptr;
  std::sort(infos.begin(), infos.end(),
            [](const RuxArgInfo *a, const RuxArgInfo *b) { return a->seq_id < b->seq_id; });

  // One zeroed block holds all entries, so it is freed as a whole and not entry by entry with
  // rux_arg_free. The names stay the property of the infos.
  auto *args = ilvo_new0(RuxArg, infos.size());
  for (size_t i = 0; i < infos.size(); i++) {
    args[i].type = infos[i]->type;
    args[i].name = infos[i]->full_name;
  }
  if (arg_flags) {
    *arg_flags = ilvo_new0(ilvouint32, infos.size());
    for (size_t i = 0; i < infos.size(); i++) (*arg_flags)[i] = infos[i]->arg_flags;
  }
  *n_args_p = infos.size();
  return args;
}

RuxArg *rux_arg_new(RuxType arg_type) {
  auto *arg = ilvo_new0(RuxArg, 1);
  arg->type = arg_type;
  return arg;
}

// Without dest_arg a new argument is made that shares the name pointer; a given dest_arg keeps its
// own name. A string it already holds is overwritten, not freed.
RuxArg *rux_arg_copy(RuxArg *src_arg, RuxArg *dest_arg) {
  ilvo_return_val_if_fail(src_arg != NULL, NULL);
  if (!dest_arg) {
    dest_arg = ilvo_new0(RuxArg, 1);
    dest_arg->name = src_arg->name;
  }
  dest_arg->type = src_arg->type;
  dest_arg->value = src_arg->value;
  // The assignment above copied just the pointer. Duplicating the string lets each argument be
  // freed with its contents.
  if (RUX_FUNDAMENTAL_TYPE(src_arg->type) == RUX_TYPE_STRING)
    dest_arg->value.string_data = ilvo_strdup(src_arg->value.string_data);
  return dest_arg;
}

// Pass TRUE only for an argument that owns its string, such as one from rux_arg_copy. The name and
// other pointer values are left alone.
void rux_arg_free(RuxArg *arg, ilvoboolean free_contents) {
  ilvo_return_if_fail(arg != NULL);
  if (free_contents && RUX_FUNDAMENTAL_TYPE(arg->type) == RUX_TYPE_STRING)
    ilvo_free(arg->value.string_data);
  ilvo_free(arg);
}

// Each byte shifted in by four bits, the top four folded back in.
ilvouint rux_arg_info_hash(ilvoconstpointer arg_info) {
  auto *info = static_cast<const RuxArgInfo *>(arg_info);
  ilvouint h = info->class_type >> 8;
  for (const ilvochar *c = info->name; *c; c++) {
    // The cast keeps bytes above 127 from counting as negative where char is signed.
    h = (h << 4) + static_cast<ilvouchar>(*c);
    // Clears the top four bits so that the next shift loses nothing. 0x12345678 gives g =
    // 0x10000000; the first step makes 0x12345668 and the second 0x02345668.
    if (ilvouint g = h & 0xF0000000u) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

// Reads the same two fields as rux_arg_info_hash, as records that compare equal must hash alike. A
// field added here must not make equal records hash differently.
ilvoboolean rux_arg_info_equal(ilvoconstpointer arg_info_1, ilvoconstpointer arg_info_2) {
  auto *a = static_cast<const RuxArgInfo *>(arg_info_1);
  auto *b = static_cast<const RuxArgInfo *>(arg_info_2);
  return a->class_type == b->class_type && strcmp(a->name, b->name) == 0;
}
