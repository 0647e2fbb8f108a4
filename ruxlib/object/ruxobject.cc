// The reference-counted base object.
//
// Destroying runs in three steps that every subclass relies on: the
// class's shutdown (whose default marks the object destroyed and emits
// "destroy"), the "destroy" class handler (whose default releases the
// object's signal handlers), and, once the last reference is gone,
// finalize (weak references newest first, then the keyed data, then the
// memory).  rux_object_destroy holds a reference for the duration, so
// shutdown and destroy implementations need not take one themselves.
//
// Object arguments live in one table for the process (ruxarg.cc has the
// machinery).  Setting one goes to the set_arg of the class that
// registered it, not of the object's class, since each class serves only
// its own ids.  While an object is not constructed, the construct
// arguments set on it are remembered in its data, so that default
// construction sets only the others.
#include "ruxlib/object/ruxobject.h"

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvoquark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"

// Implements the life of an object from type registration to finalize, together with its keyed
// data, weak references and arguments. rux_object_init_type registers the root type, whose class
// init adds the base arguments and the "destroy" signal. rux_object_new and rux_object_newv create
// an instance, set the caller's arguments, and then let rux_object_default_construct fill in the
// remaining construct arguments. Weak references, user data and the construct history share the
// object's one data list, each under its own quark. Dropping the last reference passes through
// destroy before finalize, and a process-wide list of objects in that state keeps nested unrefs
// from finalizing them.
ilvouint32 rux_debug_flags = 0;

// The class checks name the parameter `class', as C callers call it; C++
// cannot, so these log the expression's text as given.
#define return_if_class_check_fails(expr, text)                                           \
  do {                                                                                    \
    if (!(expr)) {                                                                        \
      ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_CRITICAL,                                  \
               "file %s: line %d (%s): assertion `%s' failed.", __FILE__, __LINE__,       \
               __func__, text);                                                           \
      return;                                                                             \
    }                                                                                     \
  } while (0)
#define return_val_if_class_check_fails(expr, text, val)                                  \
  do {                                                                                    \
    if (!(expr)) {                                                                        \
      ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_CRITICAL,                                  \
               "file %s: line %d (%s): assertion `%s' failed.", __FILE__, __LINE__,       \
               __func__, text);                                                           \
      return (val);                                                                       \
    }                                                                                     \
  } while (0)

namespace {

// LAST_SIGNAL is the count: it sizes object_signals and is the number of ids handed to
// rux_object_class_add_signals.
enum { DESTROY, LAST_SIGNAL };
ilvouint object_signals[LAST_SIGNAL];

// The first two are created on first use by their accessor functions. construct_arg_history_key is
// set in object_class_init and read directly, so it relies on the class having been initialized.
IlvoQuark weakrefs_key = 0;
IlvoQuark user_data_key = 0;
IlvoQuark construct_arg_history_key = 0;

// Ids start at 1 because rux_object_add_arg_type refuses 0. The four signal ids must stay
// consecutive and in the order of signal_arg_forms, since object_set_arg subtracts ARG_SIGNAL to
// get the index.
enum {
  ARG_0,
  ARG_USER_DATA,
  ARG_SIGNAL,
  ARG_SIGNAL_AFTER,
  ARG_OBJECT_SIGNAL,
  ARG_OBJECT_SIGNAL_AFTER
};

// How each signal argument connects its value, in the order of the ids.
struct SignalArgForm {
  // Must match the part after "RuxObject::" in the registration in object_class_init, or
  // connected_signal_name finds no signal behind it.
  const ilvochar *own_name;
  ilvoint object_signal;
  ilvoint after;
};
constexpr SignalArgForm signal_arg_forms[] = {
    {"signal", FALSE, FALSE},
    {"signal_after", FALSE, TRUE},
    {"object_signal", TRUE, FALSE},
    {"object_signal_after", TRUE, TRUE},
};

// The table is created by the first caller, which may be the class init registering the base
// arguments, and then serves registration, lookup, collecting and querying alike.
IlvoHashTable *object_arg_info_table() {
  static IlvoHashTable *table = ilvo_hash_table_new(rux_arg_info_hash, rux_arg_info_equal);
  return table;
}

// One weak reference; the list hangs in the object data, newest first.
struct WeakRef {
  WeakRef *next;
  // Called with data alone, not with the object. The pair of notify and data is also what
  // rux_object_weakunref matches.
  IlvoDestroyNotify notify;
  ilvopointer data;
};

// Objects whose last unref is running their destroy.  A reference dropped
// under it that reaches 0 must not finalize: the outer unref still has
// the object in hand.
std::vector<RuxObject *> &objects_being_released() {
  // Allocated once and not deleted, so an unref that runs during static destruction at exit still
  // finds a valid vector. It holds several objects when the destroy of one drops the last
  // reference to another.
  static auto *objects = new std::vector<RuxObject *>;
  return *objects;
}

bool is_being_released(RuxObject *object) {
  const auto &objects = objects_being_released();
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Entered with a reference count of 1. rux_object_destroy raises it to 2 for its own duration and
// brings it back to 1, unless handlers took or dropped references. For an object already
// destroyed, or one not yet constructed, the call does no shutdown.
void destroy_for_last_unref(RuxObject *object) {
  auto &objects = objects_being_released();
  objects.push_back(object);
  rux_object_destroy(object);
  // Searched for again after the destroy: nested releases may have grown the vector, which would
  // invalidate an iterator taken at the push.
  objects.erase(std::find(objects.begin(), objects.end(), object));
}

IlvoQuark weakrefs_quark() {
  if (!weakrefs_key) weakrefs_key = ilvo_quark_from_static_string("rux-weakrefs");
  return weakrefs_key;
}

IlvoQuark user_data_quark() {
  if (!user_data_key) user_data_key = ilvo_quark_from_static_string("user_data");
  return user_data_key;
}

// One step up the ancestry. The loop in object_init ends when this gives null.
RuxObjectClass *parent_class_of(RuxObjectClass *klass) {
  return static_cast<RuxObjectClass *>(rux_type_parent_class(klass->type));
}

void object_real_shutdown(RuxObject *object) {
  // The flag is set before the emission, so a handler that calls rux_object_destroy again returns
  // at once and causes no second emission. A subclass shutdown must call on to this one, or the
  // object is neither marked nor is "destroy" emitted.
  object->flags |= RUX_DESTROYED;
  rux_signal_emit(object, object_signals[DESTROY]);
}

void object_real_destroy(RuxObject *object) {
  if (object->flags & RUX_CONNECTED) rux_signal_handlers_destroy(object);
}

// Weak references may add others while they are notified; those are
// notified too, so none outlives the object unnoticed.
void notify_weakrefs(RuxObject *object) {
  // The whole list is detached before the first call, so a reference added by a notifier starts a
  // new list for the next round. With B newer than A, and B's notifier adding C, the calls are B,
  // A, C. rux_object_weakunref cannot reach detached nodes, which keeps next valid.
  while (auto *weakref = static_cast<WeakRef *>(
             ilvo_datalist_id_remove_no_notify(&object->object_data, weakrefs_quark()))) {
    while (weakref) {
      WeakRef *next = weakref->next;
      weakref->notify(weakref->data);
      ilvo_free(weakref);
      weakref = next;
    }
  }
}

// An object finalized without the destroy steps (never constructed, or
// connected again after its destroy) still releases its handlers, so that
// their notifiers run.
void object_real_finalize(RuxObject *object) {
  // This comes first, so that the notifiers of the handlers still find the weak references and the
  // keyed data in place.
  if (object->flags & RUX_CONNECTED) rux_signal_handlers_destroy(object);
  // Must come before the list is cleared: the weak references are stored without a notifier, so
  // clearing would neither call them nor free their nodes.
  notify_weakrefs(object);
  ilvo_datalist_clear(&object->object_data);
  // The memory goes here. A subclass finalize must release its own fields before calling on to
  // this one, and must not touch the object afterwards.
  rux_type_free(object->klass->type, object);
}

// Signals, argument counts, construct arguments and the argument slots
// belong to the class that sets them: every class record starts without.
void object_base_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  // A null array with a count of 0 lets rux_object_class_add_signals grow an array that belongs to
  // this class record alone. The shutdown, destroy and finalize slots are not reset here.
  object_class->signals = nullptr;
  object_class->nsignals = 0;
  object_class->n_args = 0;
  object_class->construct_args = nullptr;
  object_class->set_arg = nullptr;
  object_class->get_arg = nullptr;
}

// The signal name behind a signal argument's own name, as in
// "RuxObject::signal::clicked" or "signal::clicked"; null when there is
// none (or no name at all).
const ilvochar *connected_signal_name(const ilvochar *arg_name, const ilvochar *own_name) {
  const ilvochar *name = rux_arg_name_strip_type(arg_name);
  size_t length = strlen(own_name);
  // A prefix match is not enough: "signal" is also the start of "signal_after::clicked". What is
  // left then is "_after::clicked", which the test for "::" below rejects.
  if (!name || strncmp(name, own_name, length) != 0) return nullptr;
  name += length;
  // For "signal::clicked" the 6 characters of "signal" are skipped, "::clicked" is left, and the
  // result points at "clicked" inside arg_name. Both "signal" and "signal::" give null.
  return strncmp(name, "::", 2) == 0 && name[2] != '\0' ? name + 2 : nullptr;
}

// Handles only the ids that object_class_init registered. Setting a signal argument stores nothing
// on the object as a value: it connects a handler, so setting it twice makes two connect calls.
void object_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_USER_DATA) {
    rux_object_set_user_data(object, arg->value.pointer_data);
    return;
  }
  if (arg_id < ARG_SIGNAL || arg_id > ARG_OBJECT_SIGNAL_AFTER) return;
  // ARG_SIGNAL_AFTER is 3 and ARG_SIGNAL is 2, so it picks form 1, "signal_after". The range test
  // above keeps the index between 0 and 3.
  const SignalArgForm &form = signal_arg_forms[arg_id - ARG_SIGNAL];
  const ilvochar *signal_name = connected_signal_name(arg->name, form.own_name);
  if (!signal_name) {
    ilvo_warning("rux_object_set_arg(): invalid signal argument: \"%s\"\n",
                 arg->name ? arg->name : "(null)");
    return;
  }
  rux_signal_connect_full(object, signal_name, arg->value.signal_data.f, nullptr,
                          arg->value.signal_data.d, nullptr, form.object_signal, form.after);
}

// rux_object_arg_get has already put the registered type into arg, so an id without a readable
// value must replace it with RUX_TYPE_INVALID to tell the caller there is none.
void object_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_USER_DATA)
    arg->value.pointer_data = rux_object_get_user_data(object);
  else
    arg->type = RUX_TYPE_INVALID;
}

void object_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  // Set before any instance exists, since setting construct arguments and rux_object_constructed
  // both use the key.
  construct_arg_history_key = ilvo_quark_from_static_string("rux-construct-arg-history");
  // None of the base arguments carries a construct flag. RuxObject therefore has no construct
  // arguments, and an instance of it counts as constructed straight from object_init.
  rux_object_add_arg_type("RuxObject::user_data", RUX_TYPE_POINTER, RUX_ARG_READWRITE,
                          ARG_USER_DATA);
  rux_object_add_arg_type("RuxObject::signal", RUX_TYPE_SIGNAL, RUX_ARG_WRITABLE, ARG_SIGNAL);
  rux_object_add_arg_type("RuxObject::signal_after", RUX_TYPE_SIGNAL, RUX_ARG_WRITABLE,
                          ARG_SIGNAL_AFTER);
  rux_object_add_arg_type("RuxObject::object_signal", RUX_TYPE_SIGNAL, RUX_ARG_WRITABLE,
                          ARG_OBJECT_SIGNAL);
  rux_object_add_arg_type("RuxObject::object_signal_after", RUX_TYPE_SIGNAL, RUX_ARG_WRITABLE,
                          ARG_OBJECT_SIGNAL_AFTER);

  // The offset ties the signal to the destroy slot of the class record. A subclass that fills the
  // slot replaces object_real_destroy and must call on to it, or the signal handlers stay until
  // finalize.
  object_signals[DESTROY] = rux_signal_new(
      "destroy", RUX_RUN_LAST | RUX_RUN_NO_HOOKS, object_class->type,
      RUX_SIGNAL_OFFSET(RuxObjectClass, destroy), rux_marshal_none__none, RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, object_signals, LAST_SIGNAL);

  // These two serve RuxObject alone. A subclass that registers arguments of its own must fill both
  // slots, as rux_object_arg_set and rux_object_arg_get assert that they are set.
  object_class->set_arg = object_set_arg;
  object_class->get_arg = object_get_arg;
  object_class->shutdown = object_real_shutdown;
  object_class->destroy = object_real_destroy;
  object_class->finalize = object_real_finalize;
}

// An object of a class with construct arguments (its own or an
// ancestor's) is constructed only once they are set.
void object_init(ilvopointer instance, ilvopointer klass) {
  auto *object = static_cast<RuxObject *>(instance);
  // The creation reference starts out floating: the first rux_object_sink drops it. A new owner
  // therefore takes its own reference first and then sinks, which moves the count from 1 to 2 and
  // back to 1.
  object->flags = RUX_FLOATING;
  bool has_construct_args = false;
  // The walk starts at the object's own class and stops at the first class with construct
  // arguments. If only the parent has some, the object still starts unconstructed, although
  // default construction will not set them.
  for (auto *c = static_cast<RuxObjectClass *>(klass); c && !has_construct_args;
       c = parent_class_of(c))
    has_construct_args = c->construct_args != nullptr;
  if (!has_construct_args) object->flags |= RUX_CONSTRUCTED;
  object->ref_count = 1;
  ilvo_datalist_init(&object->object_data);
}

// A signal of the class without a class handler, listed with its
// signals when it is created.
ilvouint user_signal_create(RuxObjectClass *klass, const ilvochar *name, ilvouint signal_flags,
                            RuxSignalMarshaller marshaller, RuxType return_val, ilvouint nparams,
                            RuxType *params) {
  ilvouint signal_id = rux_signal_newv(name, signal_flags, klass->type, 0, marshaller, return_val,
                                       nparams, params);
  // An id of 0 means that the signal was refused. It is not listed, and is returned so that the
  // caller can tell.
  if (signal_id > 0) rux_object_class_add_signals(klass, &signal_id, 1);
  return signal_id;
}

// Null when no construct argument has been remembered, and again once rux_object_constructed has
// dropped the list.
IlvoSList *construct_arg_history(RuxObject *object) {
  return static_cast<IlvoSList *>(
      ilvo_datalist_id_get_data(&object->object_data, construct_arg_history_key));
}

// Frees the list cells only. The infos they point at belong to the argument table and to the
// class's construct_args.
void free_construct_arg_history(ilvopointer history) {
  ilvo_slist_free(static_cast<IlvoSList *>(history));
}

// Taken out without its notifier while it grows, which would free it.
void remember_construct_arg(RuxObject *object, RuxArgInfo *info) {
  auto *history = static_cast<IlvoSList *>(
      ilvo_datalist_id_remove_no_notify(&object->object_data, construct_arg_history_key));
  // Prepending changes the head, so the list has to be stored again, with its notifier. An
  // argument set twice is listed twice, which does no harm because only its presence is tested.
  history = ilvo_slist_prepend(history, info);
  ilvo_datalist_id_set_data_full(&object->object_data, construct_arg_history_key, history,
                                 free_construct_arg_history);
}

RuxObjectClass *registering_class(RuxArgInfo *info) {
  return static_cast<RuxObjectClass *>(rux_type_class(info->class_type));
}

// The info of arg's name for the object, or null after `caller''s
// warning.
RuxArgInfo *info_for(const ilvochar *caller, RuxObject *object, RuxArg *arg) {
  RuxArgInfo *info = nullptr;
  // A non-null result is the error text, which this function owns and must free after the warning.
  if (ilvochar *error = rux_object_arg_get_info(RUX_OBJECT_TYPE(object), arg->name, &info)) {
    ilvo_warning("%s(): %s", caller, error);
    ilvo_free(error);
    return nullptr;
  }
  return info;
}

// Collects the pairs for the object's type and sets them in order; a
// collection error sets none of them.
void set_from_varargs(const ilvochar *caller, RuxObject *object, const ilvochar *first_arg_name,
                      va_list var_args) {
  IlvoSList *arg_list;
  IlvoSList *info_list;
  if (ilvochar *error = rux_object_args_collect(RUX_OBJECT_TYPE(object), &arg_list, &info_list,
                                                first_arg_name, var_args)) {
    ilvo_warning("%s(): %s", caller, error);
    ilvo_free(error);
    return;
  }
  // Both lists have the same length and order, so they advance together. Passing the info along
  // spares rux_object_arg_set a second lookup of the name. A value refused there is skipped with a
  // warning and the rest are still set.
  for (IlvoSList *arg = arg_list, *info = info_list; arg; arg = arg->next, info = info->next)
    rux_object_arg_set(object, static_cast<RuxArg *>(arg->data),
                       static_cast<RuxArgInfo *>(info->data));
  rux_args_collect_cleanup(arg_list, info_list);
}

}  // namespace

// Unlike the type functions of subclasses this registers nothing, as the number is fixed.
// rux_object_init_type must have run before the type is used.
RuxType rux_object_get_type(void) { return RUX_TYPE_OBJECT; }

void rux_object_init_type(void) {
  RuxTypeInfo object_info = {};
  object_info.type_name = "RuxObject";
  object_info.object_size = sizeof(RuxObject);
  object_info.class_size = sizeof(RuxObjectClass);
  object_info.class_init_func = object_class_init;
  object_info.object_init_func = object_init;
  object_info.base_class_init_func = object_base_class_init;
  RuxType object_type = rux_type_unique(0, &object_info);
  // RUX_TYPE_OBJECT is used throughout as a known number, so the registration has to yield exactly
  // that number. Registering other types out of turn beforehand would trip this.
  ilvo_assert(object_type == RUX_TYPE_OBJECT);
}

void rux_object_post_arg_parsing_init(void) {}

void rux_object_ref(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  // A count of 0 means that the object is past its last reference, and it cannot be brought back
  // by taking a new one.
  ilvo_return_if_fail(object->ref_count > 0);
  object->ref_count += 1;
}

void rux_object_unref(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(object->ref_count > 0);
  // At a count of 1 the destroy steps run before the count drops, so handlers see a live object.
  // The second test stops an unref made under those steps from starting them again.
  if (object->ref_count == 1 && !is_being_released(object)) {
    destroy_for_last_unref(object);
    // Fails when the destroy steps also dropped the reference being released here. Going on would
    // take the count below 0.
    ilvo_return_if_fail(object->ref_count > 0);
  }
  object->ref_count -= 1;
  // A handler may have taken a reference during the destroy: the count is then 2, drops to 1, and
  // the object lives on, marked destroyed. The next last unref skips shutdown and finalizes it.
  if (object->ref_count > 0) return;
  // Reached 0 under the destroy of the last unref: that unref finds the
  // count at 0 too and does not finalize.  A leak, not a use after free.
  if (is_being_released(object)) ilvo_return_if_fail(object->ref_count > 0);
  object->klass->finalize(object);
}

void rux_object_sink(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  if (object->flags & RUX_FLOATING) {
    // The flag is cleared before the unref, which may run destroy handlers. A sink called from one
    // of them then finds nothing left to drop. On an object that is not floating the function does
    // nothing, so repeated calls are harmless.
    object->flags &= ~RUX_FLOATING;
    rux_object_unref(object);
  }
}

void rux_object_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  // An unconstructed object is refused, so its shutdown does not run. If its last reference is
  // dropped in that state, it goes straight to finalize.
  ilvo_return_if_fail(RUX_OBJECT_CONSTRUCTED (object));
  if (object->flags & RUX_DESTROYED) return;
  // Keeps the object alive if shutdown makes its owners let go. With one owner the count goes from
  // 1 to 2, back to 1 when the owner unrefs, and the unref below finalizes.
  rux_object_ref(object);
  object->klass->shutdown(object);
  // May free the object, so a caller that wants to use it after rux_object_destroy needs a
  // reference of its own.
  rux_object_unref(object);
}

// Asks for notify to be called with data at finalize, not at destroy, and leaves the reference
// count alone. The same pair may be added more than once and is then notified once for each.
void rux_object_weakref(RuxObject *object, IlvoDestroyNotify notify, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(notify != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  auto *weakref = ilvo_new(WeakRef, 1);
  weakref->next = static_cast<WeakRef *>(rux_object_get_data_by_id(object, weakrefs_quark()));
  weakref->notify = notify;
  weakref->data = data;
  // Stored without a notifier, so that replacing the head here, or in rux_object_weakunref, does
  // not release the nodes the new list still uses.
  rux_object_set_data_by_id(object, weakrefs_quark(), weakref);
}

// Withdraws one weak reference, the newest whose notify and data both match. A pair added twice
// needs two calls, and a pair that is not found is passed over silently.
void rux_object_weakunref(RuxObject *object, IlvoDestroyNotify notify, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  auto *first = static_cast<WeakRef *>(rux_object_get_data_by_id(object, weakrefs_quark()));
  // link points at the pointer that leads to the current node: first for the head, the previous
  // node's next for the others. Unlinking is then the same assignment in both cases.
  for (WeakRef **link = &first; *link; link = &(*link)->next) {
    WeakRef *weakref = *link;
    if (weakref->notify == notify && weakref->data == data) {
      *link = weakref->next;
      ilvo_free(weakref);
      // Written back even if the head did not change. If the only node was removed, first is null
      // and the entry goes away.
      rux_object_set_data_by_id(object, weakrefs_quark(), first);
      return;
    }
  }
}

void rux_object_set_data_by_id(RuxObject *object, IlvoQuark data_id, ilvopointer data) {
  rux_object_set_data_by_id_full(object, data_id, data, nullptr);
}

// The other setters by id, and rux_object_remove_data_by_id, come through here and leave the
// checks of the object to it.
void rux_object_set_data_by_id_full(RuxObject *object, IlvoQuark data_id, ilvopointer data,
                                    IlvoDestroyNotify destroy) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_datalist_id_set_data_full(&object->object_data, data_id, data, destroy);
}

void rux_object_set_data(RuxObject *object, const ilvochar *key, ilvopointer data) {
  rux_object_set_data_full(object, key, data, nullptr);
}

void rux_object_set_data_full(RuxObject *object, const ilvochar *key, ilvopointer data,
                              IlvoDestroyNotify destroy) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(key != NULL);
  // Makes a quark for the key if there is none yet, whereas reading and removing only look for an
  // existing one.
  ilvo_datalist_id_set_data_full(&object->object_data, ilvo_quark_from_string(key), data, destroy);
}

ilvopointer rux_object_get_data_by_id(RuxObject *object, IlvoQuark data_id) {
  ilvo_return_val_if_fail(object != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), NULL);
  return ilvo_datalist_id_get_data(&object->object_data, data_id);
}

ilvopointer rux_object_get_data(RuxObject *object, const ilvochar *key) {
  ilvo_return_val_if_fail(object != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), NULL);
  ilvo_return_val_if_fail(key != NULL, NULL);
  // A key that was never made into a quark cannot have data on any object, so the lookup answers
  // null and does not add the string to the quark table.
  IlvoQuark id = ilvo_quark_try_string(key);
  return id ? ilvo_datalist_id_get_data(&object->object_data, id) : nullptr;
}

// Storing null removes the entry, and the notifier it was stored with runs.
// rux_object_remove_no_notify_by_id removes it without that call.
void rux_object_remove_data_by_id(RuxObject *object, IlvoQuark data_id) {
  rux_object_set_data_by_id_full(object, data_id, nullptr, nullptr);
}

void rux_object_remove_data(RuxObject *object, const ilvochar *key) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(key != NULL);
  if (IlvoQuark id = ilvo_quark_try_string(key))
    ilvo_datalist_id_set_data_full(&object->object_data, id, nullptr, nullptr);
}

// The removed pointer is not returned. A caller that takes over the data must read it with
// rux_object_get_data_by_id first, or it is lost.
void rux_object_remove_no_notify_by_id(RuxObject *object, IlvoQuark key_id) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_datalist_id_remove_no_notify(&object->object_data, key_id);
}

void rux_object_remove_no_notify(RuxObject *object, const ilvochar *key) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(key != NULL);
  if (IlvoQuark id = ilvo_quark_try_string(key))
    ilvo_datalist_id_remove_no_notify(&object->object_data, id);
}

// Uses the quark of "user_data", so the value is the same one that rux_object_get_data reads under
// that key and that the "user_data" argument sets and gets. No notifier is attached.
void rux_object_set_user_data(RuxObject *object, ilvopointer data) {
  rux_object_set_data_by_id(object, user_data_quark(), data);
}

ilvopointer rux_object_get_user_data(RuxObject *object) {
  return rux_object_get_data_by_id(object, user_data_quark());
}

void rux_object_class_add_signals(RuxObjectClass *klass, ilvouint *signals, ilvouint nsignals) {
  return_if_class_check_fails(RUX_IS_OBJECT_CLASS(klass), "RUX_IS_OBJECT_CLASS (class)");
  // Tested before the pointer, so an empty list may be passed as null.
  if (nsignals == 0) return;
  ilvo_return_if_fail(signals != NULL);
  // The ids are copied behind those already there: with nsignals at 1 and two more to add, the
  // array grows to 3 and the copy starts at index 1. The caller keeps its own array.
  klass->signals = ilvo_renew(ilvouint32, klass->signals, klass->nsignals + nsignals);
  std::copy(signals, signals + nsignals, klass->signals + klass->nsignals);
  klass->nsignals += nsignals;
}

ilvouint rux_object_class_user_signal_new(RuxObjectClass *klass, const ilvochar *name,
                                          ilvouint signal_flags, RuxSignalMarshaller marshaller,
                                          RuxType return_val, ilvouint nparams, ...) {
  return_val_if_class_check_fails(klass != NULL, "class != NULL", 0);
  // More types than a signal may take are not read: the creation refuses
  // the count.
  std::vector<RuxType> params(nparams < RUX_MAX_SIGNAL_PARAMS ? nparams : 0);
  va_list args;
  va_start(args, nparams);
  for (RuxType &param : params) param = va_arg(args, RuxType);
  va_end(args);
  return user_signal_create(klass, name, signal_flags, marshaller, return_val, nparams,
                            params.data());
}

ilvouint rux_object_class_user_signal_newv(RuxObjectClass *klass, const ilvochar *name,
                                           ilvouint signal_flags, RuxSignalMarshaller marshaller,
                                           RuxType return_val, ilvouint nparams,
                                           RuxType *params) {
  return_val_if_class_check_fails(klass != NULL, "class != NULL", 0);
  // Null is accepted for a signal without parameters.
  if (nparams > 0) ilvo_return_val_if_fail(params != NULL, 0);
  return user_signal_create(klass, name, signal_flags, marshaller, return_val, nparams, params);
}

void rux_object_add_arg_type(const ilvochar *arg_name, RuxType arg_type, ilvouint arg_flags,
                             ilvouint arg_id) {
  ilvo_return_if_fail(arg_name != NULL);
  ilvo_return_if_fail(arg_type > RUX_TYPE_NONE);
  ilvo_return_if_fail(arg_id > 0);
  // Child arguments belong to the containers' own table and must not enter this one.
  ilvo_return_if_fail((arg_flags & RUX_ARG_CHILD_ARG) == 0);
  // A construct argument must be both readable and writable, any other at least one of the two,
  // and a construct-only one at least writable. So RUX_ARG_READABLE alone passes, but together
  // with RUX_ARG_CONSTRUCT or RUX_ARG_CONSTRUCT_ONLY it is refused.
  if (arg_flags & RUX_ARG_CONSTRUCT)
    ilvo_return_if_fail((arg_flags & RUX_ARG_READWRITE) == RUX_ARG_READWRITE);
  else
    ilvo_return_if_fail((arg_flags & RUX_ARG_READWRITE) != 0);
  if (arg_flags & RUX_ARG_CONSTRUCT_ONLY) ilvo_return_if_fail((arg_flags & RUX_ARG_WRITABLE) != 0);

  RuxArgInfo *info = rux_arg_type_new_static(
      RUX_TYPE_OBJECT, arg_name, ILVO_STRUCT_OFFSET(RuxObjectClass, n_args),
      object_arg_info_table(), arg_type, arg_flags, arg_id);
  if (!info) return;
  // Construct-only arguments are set first at construction, the newest
  // registration first; construct arguments after them, in order.
  RuxObjectClass *klass = registering_class(info);
  // Registering construct-only A, construct B, construct-only C and construct D, in that order,
  // gives the list C, A, B, D. An argument with both flags counts as construct-only.
  if (info->arg_flags & RUX_ARG_CONSTRUCT_ONLY)
    klass->construct_args = ilvo_slist_prepend(klass->construct_args, info);
  else if (info->arg_flags & RUX_ARG_CONSTRUCT)
    klass->construct_args = ilvo_slist_append(klass->construct_args, info);
}

ilvochar *rux_object_arg_get_info(RuxType object_type, const ilvochar *arg_name,
                                  RuxArgInfo **info_p) {
  ilvo_return_val_if_fail(RUX_FUNDAMENTAL_TYPE (object_type) == RUX_TYPE_OBJECT, NULL);
  return rux_arg_get_info(object_type, object_arg_info_table(), arg_name, info_p);
}

ilvochar *rux_object_args_collect(RuxType object_type, IlvoSList **arg_list_p,
                                  IlvoSList **info_list_p, const ilvochar *first_arg_name,
                                  va_list var_args) {
  ilvo_return_val_if_fail(RUX_FUNDAMENTAL_TYPE (object_type) == RUX_TYPE_OBJECT, NULL);
  return rux_args_collect(object_type, object_arg_info_table(), arg_list_p, info_list_p,
                          first_arg_name, var_args);
}

RuxArg *rux_object_query_args(RuxType class_type, ilvouint32 **arg_flags, ilvouint *n_args) {
  // The results are cleared before the checks that may refuse the call, so a caller passing a type
  // that is not an object type gets null and a count of 0.
  if (arg_flags) *arg_flags = nullptr;
  ilvo_return_val_if_fail(n_args != NULL, NULL);
  *n_args = 0;
  ilvo_return_val_if_fail(RUX_FUNDAMENTAL_TYPE (class_type) == RUX_TYPE_OBJECT, NULL);
  return rux_args_query(class_type, object_arg_info_table(), arg_flags, n_args);
}

void rux_object_arg_set(RuxObject *object, RuxArg *arg, RuxArgInfo *info) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(arg != NULL);
  // With a null info the argument is looked up by arg->name. A caller that passes an info must
  // make sure that it belongs to the object's type, as that is not checked here.
  if (!info && !(info = info_for("rux_object_arg_set", object, arg))) return;
  if ((info->arg_flags & RUX_ARG_CONSTRUCT_ONLY) && RUX_OBJECT_CONSTRUCTED(object)) {
    ilvo_warning("rux_object_arg_set(): cannot set argument \"%s\" for constructed object",
                 info->full_name);
    return;
  }
  if (!(info->arg_flags & RUX_ARG_WRITABLE)) {
    ilvo_warning("rux_object_arg_set(): argument \"%s\" is not writable", info->full_name);
    return;
  }
  // The types must be equal; a derived type is not accepted in place of its ancestor. The setters
  // can therefore read the value union by the registered type without a test of their own.
  if (arg->type != info->type) {
    ilvo_warning("rux_object_arg_set(): argument \"%s\" has invalid type `%s'", info->full_name,
                 rux_type_name(arg->type) ? rux_type_name(arg->type) : "(unknown)");
    return;
  }

  RuxObjectClass *oclass = registering_class(info);
  ilvo_assert(oclass->set_arg != NULL);
  oclass->set_arg(object, arg, info->arg_id);
  // Tested after set_arg, which may itself have called rux_object_constructed. The history has
  // then been dropped and must not be started again.
  if (!RUX_OBJECT_CONSTRUCTED(object) &&
      (info->arg_flags & (RUX_ARG_CONSTRUCT | RUX_ARG_CONSTRUCT_ONLY)))
    remember_construct_arg(object, info);
}

void rux_object_arg_get(RuxObject *object, RuxArg *arg, RuxArgInfo *info) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(arg != NULL);
  if (!info && !(info = info_for("rux_object_arg_get", object, arg))) {
    // The invalid type is how a caller learns of a failure, as there is no return value. The value
    // itself is left as it was.
    arg->type = RUX_TYPE_INVALID;
    return;
  }
  if (!(info->arg_flags & RUX_ARG_READABLE)) {
    ilvo_warning("rux_object_arg_get(): argument \"%s\" is not readable", info->full_name);
    arg->type = RUX_TYPE_INVALID;
    return;
  }

  RuxObjectClass *oclass = registering_class(info);
  ilvo_assert(oclass->get_arg != NULL);
  // Set before the call, so get_arg need only fill in the value, or replace the type when it has
  // none to give.
  arg->type = info->type;
  oclass->get_arg(object, arg, info->arg_id);
}

void rux_object_setv(RuxObject *object, ilvouint n_args, RuxArg *args) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  if (n_args > 0) ilvo_return_if_fail(args != NULL);
  // Each entry is looked up and checked separately: a bad one is skipped with a warning and the
  // others are still set. In rux_object_set, one collection error keeps every argument from being
  // set.
  for (ilvouint i = 0; i < n_args; i++) rux_object_arg_set(object, &args[i], nullptr);
}

void rux_object_getv(RuxObject *object, ilvouint n_args, RuxArg *args) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  if (n_args > 0) ilvo_return_if_fail(args != NULL);
  // Success is told per entry, so after the call the caller must check the type of each before
  // reading its value.
  for (ilvouint i = 0; i < n_args; i++) rux_object_arg_get(object, &args[i], nullptr);
}

void rux_object_set(RuxObject *object, const ilvochar *first_arg_name, ...) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  va_list args;
  va_start(args, first_arg_name);
  set_from_varargs("rux_object_set", object, first_arg_name, args);
  va_end(args);
}

// An object whose arguments could not be collected is still handed back,
// constructed with defaults.
RuxObject *rux_object_new(RuxType object_type, const ilvochar *first_arg_name, ...) {
  ilvo_return_val_if_fail(RUX_FUNDAMENTAL_TYPE (object_type) == RUX_TYPE_OBJECT, NULL);
  auto *object = static_cast<RuxObject *>(rux_type_new(object_type));
  if (!object) return nullptr;
  va_list args;
  va_start(args, first_arg_name);
  // Runs while an object with construct arguments is still unconstructed, which is what allows
  // construct-only arguments to be given here.
  set_from_varargs("rux_object_new", object, first_arg_name, args);
  va_end(args);
  // Skipped for a class without construct arguments, constructed since object_init, and when a
  // set_arg has already ended the construction.
  if (!RUX_OBJECT_CONSTRUCTED(object)) rux_object_default_construct(object);
  return object;
}

RuxObject *rux_object_newv(RuxType object_type, ilvouint n_args, RuxArg *args) {
  ilvo_return_val_if_fail(RUX_FUNDAMENTAL_TYPE (object_type) == RUX_TYPE_OBJECT, NULL);
  if (n_args > 0) ilvo_return_val_if_fail(args != NULL, NULL);
  auto *object = static_cast<RuxObject *>(rux_type_new(object_type));
  if (!object) return nullptr;
  // Unlike the collected pairs of rux_object_new, a bad entry here costs only itself.
  for (ilvouint i = 0; i < n_args; i++) rux_object_arg_set(object, &args[i], nullptr);
  if (!RUX_OBJECT_CONSTRUCTED(object)) rux_object_default_construct(object);
  return object;
}

// Only the object's own class is walked: a class that wants its parent's
// construct arguments set registers them itself.  A set_arg may end the
// construction early by calling rux_object_constructed.
void rux_object_default_construct(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  if (RUX_OBJECT_CONSTRUCTED(object)) return;
  for (IlvoSList *node = object->klass->construct_args; node && !RUX_OBJECT_CONSTRUCTED(object);
       node = node->next) {
    auto *info = static_cast<RuxArgInfo *>(node->data);
    // Matches by the address of the info. If the class has construct arguments A and B and the
    // caller set B, only A is set to zero here.
    if (ilvo_slist_find(construct_arg_history(object), info)) continue;
    RuxArg arg = {};  // zero bits: 0, 0.0 or null, whatever the kind
    arg.type = info->type;
    arg.name = info->name;
    // Goes through the normal setter, so set_arg must cope with a zero or null value for every
    // construct argument its class registers. The argument joins the history as well.
    rux_object_arg_set(object, &arg, info);
  }
  if (!RUX_OBJECT_CONSTRUCTED(object)) rux_object_constructed(object);
}

void rux_object_constructed(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  // Construction ends once: a second call is refused with a warning.
  ilvo_return_if_fail(RUX_OBJECT_CONSTRUCTED (object) == FALSE);
  // Storing null runs free_construct_arg_history on the list, which is of no use once the object
  // is constructed.
  ilvo_datalist_id_set_data_full(&object->object_data, construct_arg_history_key, nullptr,
                                 nullptr);
  // From here on construct-only arguments are refused and rux_object_destroy is accepted.
  object->flags |= RUX_CONSTRUCTED;
}

void rux_trace_referencing(RuxObject *object, const ilvochar *func, ilvouint dummy, ilvouint line,
                           ilvoboolean do_ref) {
  (void)dummy;
  if (rux_debug_flags & RUX_DEBUG_OBJECTS) {
    ilvo_return_if_fail(object != NULL);
    ilvo_return_if_fail(RUX_IS_OBJECT (object));
    // The count shown is the one before the change: a ref from 1 to 2 is reported as 1.
    ilvo_message("%s `%s' %p (ref_count %u) from %s, line %u", do_ref ? "ref" : "unref",
                 rux_type_name(object->klass->type), static_cast<void *>(object),
                 object->ref_count, func ? func : "(unknown)", line);
  }
  // The count changes whether or not the debug flag is set, so this call replaces a plain ref or
  // unref and must not be added to one.
  if (do_ref)
    rux_object_ref(object);
  else
    rux_object_unref(object);
}
