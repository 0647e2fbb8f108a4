// The type registry.
//
// A fundamental type's id is its sequence number, 1 to 32; a derived type's
// id is (sequence number << 8) | (parent id & 0xff), its sequence number
// counting on from 33 in registration order.  Looking a node up is an index
// computation: the fundamentals have 32 fixed slots and the derived types
// one slot each behind them.  Nodes never move, so a node stays valid
// across initialisers that register further types.
//
// Each node keeps its ancestry, the type itself first and its root
// fundamental last.  A type derives from a candidate when the entry of its
// ancestry at the candidate's depth (counted from the root) is the
// candidate, so is-a is one comparison whatever the depth: it runs inside
// every checked cast, so it reads a flat table of (depth, ancestry) by
// sequence number rather than the nodes themselves.
//
// A class record is built on first demand: the parent's record first, then
// a copy of it, then the base-class initialisers of every ancestor (root
// first), then the type's own class initialiser.
#include "ruxlib/object/ruxtypeutils.h"

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvostrfuncs.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ruxlib/object/ruxobject.h"

// The registry's ancestry table as every cast reads it: kept beside the
// registry, so that a test is a bounds check and three loads.
const rux::TypeAncestry *rux::type_ancestry = nullptr;
RuxType rux::type_ancestry_size = 0;

namespace {

struct TypeNode {
  RuxType type = 0;
  RuxTypeInfo type_info = {};
  // The type itself, its parent, ..., its root fundamental.
  std::vector<RuxType> supers;
  RuxType parent_type = 0;
  ilvoboolean chunk_alloc_locked = FALSE;
  ilvopointer klass = nullptr;
  // What the class record was allocated with; see class_alloc_size.
  ilvouint32 klass_size = 0;
  IlvoList *children_types = nullptr;
  IlvoMemChunk *mem_chunk = nullptr;

  ilvouint n_supers() const { return supers.size() - 1; }
};

using Ancestry = rux::TypeAncestry;

struct Registry {
  std::array<TypeNode, RUX_TYPE_FUNDAMENTAL_MAX> fundamentals;
  ilvouint n_ftype_nodes = 0;
  std::vector<std::unique_ptr<TypeNode>> derived;  // sequence numbers 33 upward
  // Every node by its sequence number, NULL where none is registered.
  std::vector<TypeNode *> by_seqno = std::vector<TypeNode *>(RUX_TYPE_FUNDAMENTAL_MAX + 1);
  std::vector<Ancestry> ancestry = std::vector<Ancestry>(RUX_TYPE_FUNDAMENTAL_MAX + 1);
  std::unordered_map<std::string_view, RuxType> names;
  std::vector<std::pair<RuxType, RuxType>> varargs_types;  // {foreign, varargs}
  ilvouint describe_indent = 0;
};

// Never destroyed: types are never unregistered, and exit handlers may still
// ask for names.
Registry *the_registry;

[[gnu::noinline]] Registry &make_registry() {
  the_registry = new Registry;
  return *the_registry;
}

inline Registry &registry() { return the_registry ? *the_registry : make_registry(); }

// Every cast and type test comes here, so it stays small enough to inline.
inline TypeNode *lookup(RuxType type) {
  const std::vector<TypeNode *> &nodes = registry().by_seqno;
  RuxType seqno = RUX_TYPE_SEQNO(type);
  return seqno < nodes.size() ? nodes[seqno] : nullptr;
}

const ilvochar *name_or_unknown(RuxType type) {
  const ilvochar *name = rux_type_name(type);
  return name ? name : "(unknown)";
}

// Takes the next fundamental slot for parent 0, else the next derived one.
TypeNode &next_node(RuxType parent_type) {
  Registry &reg = registry();
  if (parent_type == 0) {
    ilvo_assert(reg.n_ftype_nodes < RUX_TYPE_FUNDAMENTAL_MAX);
    TypeNode &node = reg.fundamentals[reg.n_ftype_nodes++];
    node.type = reg.n_ftype_nodes;
    reg.by_seqno[node.type] = &node;
    return node;
  }
  TypeNode &node = *reg.derived.emplace_back(std::make_unique<TypeNode>());
  RuxType seqno = RUX_TYPE_FUNDAMENTAL_MAX + reg.derived.size();
  node.type = (seqno << 8) | (parent_type & 0xff);
  reg.by_seqno.push_back(&node);
  return node;
}

// Registers a type under the given name, which the registry keeps.
RuxType type_create(RuxType parent_type, const ilvochar *type_name, const RuxTypeInfo *type_info) {
  Registry &reg = registry();
  if (reg.names.contains(type_name)) {
    ilvo_warning("rux_type_create(): type `%s' already exists.", type_name);
    return 0;
  }
  TypeNode *parent = nullptr;
  if (parent_type != 0) {
    parent = lookup(parent_type);
    if (!parent) {
      ilvo_warning("rux_type_create(): unknown parent type `%u'.", parent_type);
      return 0;
    }
  }

  TypeNode &node = next_node(parent_type);
  node.type_info = *type_info;
  node.type_info.type_name = type_name;
  node.type_info.reserved_2 = nullptr;
  node.supers.push_back(node.type);
  node.parent_type = parent_type;
  if (parent) {
    // Every ancestor's instance initialiser writes its part of the
    // instance, so no instance may be smaller than its parent's.
    if (node.type_info.object_size < parent->type_info.object_size) {
      ilvo_warning("The `%s' object is smaller than its parent object `%s'", type_name,
                   parent->type_info.type_name);
      node.type_info.object_size = parent->type_info.object_size;
    }
    node.supers.insert(node.supers.end(), parent->supers.begin(), parent->supers.end());
    parent->children_types =
        ilvo_list_append(parent->children_types, ILVO_UINT_TO_POINTER(node.type));
  }
  reg.names.emplace(type_name, node.type);
  RuxType seqno = RUX_TYPE_SEQNO(node.type);
  if (reg.ancestry.size() <= seqno) reg.ancestry.resize(seqno + 1, Ancestry{0, nullptr});
  reg.ancestry[seqno] = {ilvouint32(node.supers.size()), node.supers.data()};
  rux::type_ancestry = reg.ancestry.data();
  rux::type_ancestry_size = RuxType(reg.ancestry.size());
  return node.type;
}

// The parent's record is copied into the new one and every ancestor's
// base-class initialiser writes its part, so the record is as large as the
// largest class of the ancestry even when the type declares less (which
// only warns).
ilvouint32 class_alloc_size(const TypeNode &node) {
  ilvouint32 size = sizeof(RuxTypeClass);
  for (RuxType type : node.supers) size = std::max(size, lookup(type)->type_info.class_size);
  return size;
}

ilvopointer type_class(TypeNode *node);

void build_class(TypeNode *node) {
  const RuxTypeInfo &info = node->type_info;
  if (info.class_size < sizeof(RuxTypeClass))
    ilvo_warning("The `%s' class is too small to inherit from RuxTypeClass", info.type_name);
  // Stored before any initialiser runs, so that an initialiser asking for
  // this class gets the record being built.
  node->klass_size = class_alloc_size(*node);
  node->klass = ilvo_malloc0(node->klass_size);

  if (TypeNode *parent = lookup(node->parent_type)) {
    if (info.class_size < parent->type_info.class_size)
      ilvo_warning("The `%s' class is smaller than its parent class `%s'", info.type_name,
                   parent->type_info.type_name);
    if (ilvopointer parent_class = type_class(parent))
      memcpy(node->klass, parent_class, parent->klass_size);
  }
  static_cast<RuxTypeClass *>(node->klass)->type = node->type;

  for (auto ancestor = node->supers.rbegin(); ancestor != node->supers.rend(); ++ancestor) {
    RuxClassInitFunc base_class_init = lookup(*ancestor)->type_info.base_class_init_func;
    if (base_class_init) base_class_init(node->klass);
  }
  if (info.class_init_func) info.class_init_func(node->klass);
}

ilvopointer type_class(TypeNode *node) {
  if (!node->klass && node->type_info.class_size != 0) build_class(node);
  return node->klass;
}

void check_values_terminated(const RuxEnumValue *values) {
  ilvouint i = 0;
  while (values[i].value_name != NULL) i++;
  ilvo_assert(values[i].value_name == NULL && values[i].value_nick == NULL);
}

RuxType register_values(RuxType parent_type, const ilvochar *type_name, RuxEnumValue *values) {
  ilvochar *name = ilvo_strdup(type_name);
  RuxTypeInfo info = {};
  info.reserved_1 = values;
  RuxType type = type_create(parent_type, name, &info);
  if (type == 0) {
    ilvo_free(name);
    return 0;
  }
  if (values) check_values_terminated(values);
  return type;
}

// The value table of an enumeration or flags type; `caller' names the
// public function in the warning.
RuxEnumValue *value_table(RuxType type, const ilvochar *caller) {
  RuxType fundamental = RUX_FUNDAMENTAL_TYPE(type);
  if (fundamental != RUX_TYPE_ENUM && fundamental != RUX_TYPE_FLAGS) {
    ilvo_warning("%s(): type `%s' is not derived from `RuxEnum' or `RuxFlags'", caller,
                 name_or_unknown(type));
    return nullptr;
  }
  TypeNode *node = lookup(type);
  return node ? static_cast<RuxEnumValue *>(node->type_info.reserved_1) : nullptr;
}

// One record of the built-in table: the type, the exported word that
// receives its id, its fundamental and its values (NULL for boxed types).
struct BuiltinTypeInfo {
  const ilvochar *type_name;
  RuxType *type_id;
  RuxFundamentalType parent;
  RuxEnumValue *values;
};

}  // namespace

#include "ruxtypebuiltins.inc"

void rux_type_init(void) {
  Registry &reg = registry();
  if (reg.n_ftype_nodes > 0 || !reg.derived.empty()) return;
  rux_type_init_builtin_types();
}

void rux_type_init_builtin_types(void) {
  static const struct {
    RuxType type_id;
    const ilvochar *name;
  } fundamental_info[] = {
      {RUX_TYPE_NONE, "void"},           {RUX_TYPE_CHAR, "ilvochar"},
      {RUX_TYPE_UCHAR, "ilvouchar"},     {RUX_TYPE_BOOL, "ilvoboolean"},
      {RUX_TYPE_INT, "ilvoint"},         {RUX_TYPE_UINT, "ilvouint"},
      {RUX_TYPE_LONG, "ilvolong"},       {RUX_TYPE_ULONG, "ilvoulong"},
      {RUX_TYPE_FLOAT, "ilvofloat"},     {RUX_TYPE_DOUBLE, "ilvodouble"},
      {RUX_TYPE_STRING, "RuxString"},    {RUX_TYPE_ENUM, "RuxEnum"},
      {RUX_TYPE_FLAGS, "RuxFlags"},      {RUX_TYPE_BOXED, "RuxBoxed"},
      {RUX_TYPE_POINTER, "ilvopointer"}, {RUX_TYPE_SIGNAL, "RuxSignal"},
      {RUX_TYPE_ARGS, "RuxArgs"},        {RUX_TYPE_CALLBACK, "RuxCallback"},
      {RUX_TYPE_C_CALLBACK, "RuxCCallback"}, {RUX_TYPE_FOREIGN, "RuxForeign"},
  };
  for (size_t i = 0; i < ILVO_N_ELEMENTS(fundamental_info); i++) {
    RuxTypeInfo info = {};
    info.type_name = fundamental_info[i].name;
    RuxType type_id = type_create(0, fundamental_info[i].name, &info);
    ilvo_assert(type_id == fundamental_info[i].type_id);
  }

  rux_object_init_type();

  for (size_t i = 0; i < ILVO_N_ELEMENTS(builtin_info); i++) {
    ilvo_assert(builtin_info[i].type_name != NULL);
    RuxTypeInfo info = {};
    info.reserved_1 = builtin_info[i].values;
    RuxType type_id = type_create(builtin_info[i].parent, builtin_info[i].type_name, &info);
    if (builtin_info[i].values) check_values_terminated(builtin_info[i].values);
    ilvo_assert(RUX_TYPE_SEQNO (type_id) > RUX_TYPE_FUNDAMENTAL_MAX);
    *builtin_info[i].type_id = type_id;
  }
}

RuxType rux_type_unique(RuxType parent_type, const RuxTypeInfo *type_info) {
  ilvo_return_val_if_fail(type_info != NULL, 0);
  ilvo_return_val_if_fail(type_info->type_name != NULL, 0);
  if (parent_type == 0 && registry().n_ftype_nodes >= RUX_TYPE_FUNDAMENTAL_MAX) {
    ilvo_warning("rux_type_unique(): maximum amount of fundamental types reached, "
                 "try increasing RUX_TYPE_FUNDAMENTAL_MAX");
    return 0;
  }
  ilvochar *type_name = ilvo_strdup(type_info->type_name);
  RuxType type = type_create(parent_type, type_name, type_info);
  if (type == 0) ilvo_free(type_name);
  return type;
}

void rux_type_set_chunk_alloc(RuxType type, ilvouint n_chunks) {
  TypeNode *node = lookup(type);
  ilvo_return_if_fail(node != NULL);
  ilvo_return_if_fail(node->chunk_alloc_locked == FALSE);
  if (node->mem_chunk) {
    ilvo_mem_chunk_destroy(node->mem_chunk);
    node->mem_chunk = nullptr;
  }
  if (n_chunks > 0) {
    ilvouint32 atom_size = node->type_info.object_size;
    node->mem_chunk = ilvo_mem_chunk_new(node->type_info.type_name, static_cast<ilvoint>(atom_size),
                                         static_cast<ilvoulong>(atom_size) * n_chunks,
                                         ILVO_ALLOC_AND_FREE);
  }
}

const ilvochar *rux_type_name(RuxType type) {
  TypeNode *node = lookup(type);
  return node ? node->type_info.type_name : nullptr;
}

RuxType rux_type_from_name(const ilvochar *name) {
  ilvo_return_val_if_fail(name != NULL, 0);
  Registry &reg = registry();
  auto found = reg.names.find(name);
  return found != reg.names.end() ? found->second : 0;
}

RuxType rux_type_parent(RuxType type) {
  TypeNode *node = lookup(type);
  return node ? node->parent_type : 0;
}

ilvopointer rux_type_class(RuxType type) {
  TypeNode *node = lookup(type);
  ilvo_return_val_if_fail(node != NULL, NULL);
  return type_class(node);
}

ilvopointer rux_type_parent_class(RuxType type) {
  TypeNode *node = lookup(type);
  ilvo_return_val_if_fail(node != NULL, NULL);
  TypeNode *parent = lookup(node->parent_type);
  return parent ? type_class(parent) : nullptr;
}

IlvoList *rux_type_children_types(RuxType type) {
  TypeNode *node = lookup(type);
  return node ? node->children_types : nullptr;
}

ilvopointer rux_type_new(RuxType type) {
  TypeNode *node = lookup(type);
  ilvo_return_val_if_fail(node != NULL, NULL);
  // Fundamentals, enumerations, flags and boxed types have no instances:
  // there would not even be room for the class pointer.
  ilvo_return_val_if_fail(node->type_info.object_size >= sizeof(RuxTypeObject), NULL);
  auto *klass = static_cast<RuxTypeClass *>(type_class(node));
  node->chunk_alloc_locked = TRUE;
  auto *object = static_cast<RuxTypeObject *>(node->mem_chunk
                                                  ? ilvo_mem_chunk_alloc0(node->mem_chunk)
                                                  : ilvo_malloc0(node->type_info.object_size));

  // While an ancestor's initialiser runs the instance is one of that
  // ancestor's class, so class functions that a subclass overrides never
  // see an instance whose subclass part is not initialised yet.
  for (ilvouint depth = node->n_supers(); depth > 0; depth--) {
    TypeNode *ancestor = lookup(node->supers[depth]);
    if (ancestor->type_info.object_init_func) {
      object->klass = static_cast<RuxTypeClass *>(type_class(ancestor));
      ancestor->type_info.object_init_func(object, klass);
    }
  }
  object->klass = klass;
  if (node->type_info.object_init_func) {
    node->type_info.object_init_func(object, klass);
    object->klass = klass;
  }
  return object;
}

void rux_type_free(RuxType type, ilvopointer mem) {
  ilvo_return_if_fail(mem != NULL);
  TypeNode *node = lookup(type);
  ilvo_return_if_fail(node != NULL);
  if (node->mem_chunk)
    ilvo_mem_chunk_free(node->mem_chunk, mem);
  else
    ilvo_free(mem);
}

void rux_type_describe_heritage(RuxType type) {
  const ilvochar *prefix = "";
  for (TypeNode *node = lookup(type); node; node = lookup(node->parent_type)) {
    ilvo_message("%s%s", prefix, node->type_info.type_name);
    prefix = "is a ";
  }
}

void rux_type_describe_tree(RuxType type, ilvoboolean show_size) {
  TypeNode *node = lookup(type);
  if (!node) return;
  Registry &reg = registry();
  std::string line(reg.describe_indent, ' ');
  line += node->type_info.type_name;
  if (show_size) line += " (" + std::to_string(node->type_info.object_size) + " bytes)";
  ilvo_message("%s", line.c_str());

  reg.describe_indent += 4;
  for (IlvoList *child = node->children_types; child; child = child->next)
    rux_type_describe_tree(ILVO_POINTER_TO_UINT(child->data), show_size);
  reg.describe_indent -= 4;
}

ilvoboolean rux_type_is_a(RuxType type, RuxType is_a_type) {
  return type == is_a_type || rux::type_derives_from(type, is_a_type);
}

namespace {

// The warning of a cast that does not hold, out of the way of the casts
// that do.
[[gnu::noinline, gnu::cold]] void warn_bad_cast(RuxTypeObject *type_object, RuxType cast_type) {
  if (!type_object) {
    ilvo_warning("invalid cast from (NULL) pointer to `%s'", name_or_unknown(cast_type));
  } else if (!type_object->klass) {
    ilvo_warning("invalid unclassed pointer in cast to `%s'", name_or_unknown(cast_type));
  } else {
    RuxType type = type_object->klass->type;
    if (type < RUX_TYPE_OBJECT)
      ilvo_warning("invalid class type `%s' in cast to `%s'", name_or_unknown(type),
                   name_or_unknown(cast_type));
    else
      ilvo_warning("invalid cast from `%s' to `%s'", name_or_unknown(type),
                   name_or_unknown(cast_type));
  }
}

}  // namespace

RuxTypeObject *rux_type_check_object_cast(RuxTypeObject *type_object, RuxType cast_type) {
  if (type_object && type_object->klass) {
    RuxType type = type_object->klass->type;
    if (type >= RUX_TYPE_OBJECT && (type == cast_type || rux::type_derives_from(type, cast_type)))
      return type_object;
  }
  warn_bad_cast(type_object, cast_type);
  return type_object;
}

RuxTypeClass *rux_type_check_class_cast(RuxTypeClass *klass, RuxType cast_type) {
  if (!klass) {
    ilvo_warning("invalid class cast from (NULL) pointer to `%s'", name_or_unknown(cast_type));
    return klass;
  }
  if (klass->type < RUX_TYPE_OBJECT)
    ilvo_warning("invalid class type `%s' in class cast to `%s'", name_or_unknown(klass->type),
                 name_or_unknown(cast_type));
  else if (!rux_type_is_a(klass->type, cast_type))
    ilvo_warning("invalid class cast from `%s' to `%s'", name_or_unknown(klass->type),
                 name_or_unknown(cast_type));
  return klass;
}

RuxTypeQuery *rux_type_query(RuxType type) {
  TypeNode *node = lookup(type);
  if (!node) return nullptr;
  RuxTypeQuery *query = ilvo_new0(RuxTypeQuery, 1);
  query->type = node->type;
  query->type_name = node->type_info.type_name;
  query->object_size = node->type_info.object_size;
  query->class_size = node->type_info.class_size;
  return query;
}

void rux_type_set_varargs_type(RuxType foreign_type, RuxType varargs_type) {
  ilvo_return_if_fail(foreign_type == RUX_FUNDAMENTAL_TYPE (foreign_type));
  ilvo_return_if_fail(foreign_type > RUX_TYPE_FUNDAMENTAL_LAST);
  if (varargs_type < RUX_TYPE_NONE || varargs_type > RUX_TYPE_FOREIGN) {
    ilvo_warning("invalid varargs type `%s' for fundamental type `%s'",
                 name_or_unknown(varargs_type), name_or_unknown(foreign_type));
    return;
  }
  auto &varargs_types = registry().varargs_types;
  for (const auto &entry : varargs_types) {
    if (entry.first == foreign_type) {
      ilvo_warning("varargs type is already registered for fundamental type `%s'",
                   name_or_unknown(foreign_type));
      return;
    }
  }
  varargs_types.emplace_back(foreign_type, varargs_type);
}

RuxType rux_type_get_varargs_type(RuxType foreign_type) {
  RuxType fundamental = RUX_FUNDAMENTAL_TYPE(foreign_type);
  if (fundamental <= RUX_TYPE_FUNDAMENTAL_LAST) return fundamental;
  for (const auto &entry : registry().varargs_types)
    if (entry.first == fundamental) return entry.second;
  return 0;
}

RuxType rux_type_register_enum(const ilvochar *type_name, RuxEnumValue *values) {
  ilvo_return_val_if_fail(type_name != NULL, 0);
  return register_values(RUX_TYPE_ENUM, type_name, values);
}

RuxType rux_type_register_flags(const ilvochar *type_name, RuxFlagValue *values) {
  ilvo_return_val_if_fail(type_name != NULL, 0);
  return register_values(RUX_TYPE_FLAGS, type_name, values);
}

// Enumeration and flags tables share one record and one lookup: the flags
// calls answer exactly what the enumeration calls do.
RuxEnumValue *rux_type_enum_get_values(RuxType enum_type) {
  return value_table(enum_type, "rux_type_enum_get_values");
}

RuxFlagValue *rux_type_flags_get_values(RuxType flags_type) {
  return rux_type_enum_get_values(flags_type);
}

RuxEnumValue *rux_type_enum_find_value(RuxType enum_type, const ilvochar *value_name) {
  ilvo_return_val_if_fail(value_name != NULL, NULL);
  for (RuxEnumValue *value = value_table(enum_type, "rux_type_enum_find_value");
       value && value->value_name; value++) {
    if (strcmp(value->value_name, value_name) == 0 ||
        (value->value_nick && strcmp(value->value_nick, value_name) == 0))
      return value;
  }
  return nullptr;
}

RuxFlagValue *rux_type_flags_find_value(RuxType flags_type, const ilvochar *value_name) {
  ilvo_return_val_if_fail(value_name != NULL, NULL);
  return rux_type_enum_find_value(flags_type, value_name);
}

RuxType rux_identifier_get_type(void) {
  static RuxType identifier_type = 0;
  if (identifier_type == 0) {
    RuxTypeInfo identifier_info = {};
    identifier_info.type_name = "RuxIdentifier";
    identifier_type = rux_type_unique(RUX_TYPE_STRING, &identifier_info);
  }
  return identifier_type;
}
