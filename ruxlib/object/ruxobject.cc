// The reference-counted base object.
//
// Destroying runs in three steps that every subclass relies on: the
// class's shutdown (whose default marks the object destroyed and emits
// "destroy"), the "destroy" class handler (whose default releases the
// object's signal handlers), and, once the last reference is gone,
// finalize (weak references newest first, then the keyed data, then the
// memory).  rux_object_destroy holds a reference for the duration, so
// shutdown and destroy implementations need not take one themselves.
#include "ruxlib/object/ruxobject.h"

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvoquark.h>

#include <algorithm>
#include <vector>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"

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

enum { DESTROY, LAST_SIGNAL };
ilvouint object_signals[LAST_SIGNAL];

IlvoQuark weakrefs_key = 0;
IlvoQuark user_data_key = 0;

// One weak reference; the list hangs in the object data, newest first.
struct WeakRef {
  WeakRef *next;
  IlvoDestroyNotify notify;
  ilvopointer data;
};

// Objects whose last unref is running their destroy.  A reference dropped
// under it that reaches 0 must not finalize: the outer unref still has
// the object in hand.
std::vector<RuxObject *> &objects_being_released() {
  static auto *objects = new std::vector<RuxObject *>;
  return *objects;
}

bool is_being_released(RuxObject *object) {
  const auto &objects = objects_being_released();
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

void destroy_for_last_unref(RuxObject *object) {
  auto &objects = objects_being_released();
  objects.push_back(object);
  rux_object_destroy(object);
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

RuxObjectClass *parent_class_of(RuxObjectClass *klass) {
  return static_cast<RuxObjectClass *>(rux_type_parent_class(klass->type));
}

void object_real_shutdown(RuxObject *object) {
  object->flags |= RUX_DESTROYED;
  rux_signal_emit(object, object_signals[DESTROY]);
}

void object_real_destroy(RuxObject *object) {
  if (object->flags & RUX_CONNECTED) rux_signal_handlers_destroy(object);
}

// Weak references may add others while they are notified; those are
// notified too, so none outlives the object unnoticed.
void notify_weakrefs(RuxObject *object) {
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
  if (object->flags & RUX_CONNECTED) rux_signal_handlers_destroy(object);
  notify_weakrefs(object);
  ilvo_datalist_clear(&object->object_data);
  rux_type_free(object->klass->type, object);
}

// Signals, argument counts, construct arguments and the argument slots
// belong to the class that sets them: every class record starts without.
void object_base_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  object_class->signals = nullptr;
  object_class->nsignals = 0;
  object_class->n_args = 0;
  object_class->construct_args = nullptr;
  object_class->set_arg = nullptr;
  object_class->get_arg = nullptr;
}

void object_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  object_signals[DESTROY] = rux_signal_new(
      "destroy", RUX_RUN_LAST | RUX_RUN_NO_HOOKS, object_class->type,
      RUX_SIGNAL_OFFSET(RuxObjectClass, destroy), rux_marshal_none__none, RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, object_signals, LAST_SIGNAL);

  object_class->shutdown = object_real_shutdown;
  object_class->destroy = object_real_destroy;
  object_class->finalize = object_real_finalize;
}

// An object of a class with construct arguments (its own or an
// ancestor's) is constructed only once they are set.
void object_init(ilvopointer instance, ilvopointer klass) {
  auto *object = static_cast<RuxObject *>(instance);
  object->flags = RUX_FLOATING;
  bool has_construct_args = false;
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
  if (signal_id > 0) rux_object_class_add_signals(klass, &signal_id, 1);
  return signal_id;
}

}  // namespace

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
  ilvo_assert(object_type == RUX_TYPE_OBJECT);
}

void rux_object_post_arg_parsing_init(void) {}

void rux_object_ref(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(object->ref_count > 0);
  object->ref_count += 1;
}

void rux_object_unref(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(object->ref_count > 0);
  if (object->ref_count == 1 && !is_being_released(object)) {
    destroy_for_last_unref(object);
    ilvo_return_if_fail(object->ref_count > 0);
  }
  object->ref_count -= 1;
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
    object->flags &= ~RUX_FLOATING;
    rux_object_unref(object);
  }
}

void rux_object_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(RUX_OBJECT_CONSTRUCTED (object));
  if (object->flags & RUX_DESTROYED) return;
  rux_object_ref(object);
  object->klass->shutdown(object);
  rux_object_unref(object);
}

void rux_object_weakref(RuxObject *object, IlvoDestroyNotify notify, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(notify != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  auto *weakref = ilvo_new(WeakRef, 1);
  weakref->next = static_cast<WeakRef *>(rux_object_get_data_by_id(object, weakrefs_quark()));
  weakref->notify = notify;
  weakref->data = data;
  rux_object_set_data_by_id(object, weakrefs_quark(), weakref);
}

void rux_object_weakunref(RuxObject *object, IlvoDestroyNotify notify, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  auto *first = static_cast<WeakRef *>(rux_object_get_data_by_id(object, weakrefs_quark()));
  for (WeakRef **link = &first; *link; link = &(*link)->next) {
    WeakRef *weakref = *link;
    if (weakref->notify == notify && weakref->data == data) {
      *link = weakref->next;
      ilvo_free(weakref);
      rux_object_set_data_by_id(object, weakrefs_quark(), first);
      return;
    }
  }
}

void rux_object_set_data_by_id(RuxObject *object, IlvoQuark data_id, ilvopointer data) {
  rux_object_set_data_by_id_full(object, data_id, data, nullptr);
}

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
  IlvoQuark id = ilvo_quark_try_string(key);
  return id ? ilvo_datalist_id_get_data(&object->object_data, id) : nullptr;
}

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

void rux_object_set_user_data(RuxObject *object, ilvopointer data) {
  rux_object_set_data_by_id(object, user_data_quark(), data);
}

ilvopointer rux_object_get_user_data(RuxObject *object) {
  return rux_object_get_data_by_id(object, user_data_quark());
}

void rux_object_class_add_signals(RuxObjectClass *klass, ilvouint *signals, ilvouint nsignals) {
  return_if_class_check_fails(RUX_IS_OBJECT_CLASS(klass), "RUX_IS_OBJECT_CLASS (class)");
  if (nsignals == 0) return;
  ilvo_return_if_fail(signals != NULL);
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
  if (nparams > 0) ilvo_return_val_if_fail(params != NULL, 0);
  return user_signal_create(klass, name, signal_flags, marshaller, return_val, nparams, params);
}

void rux_trace_referencing(RuxObject *object, const ilvochar *func, ilvouint dummy, ilvouint line,
                           ilvoboolean do_ref) {
  (void)dummy;
  if (rux_debug_flags & RUX_DEBUG_OBJECTS) {
    ilvo_return_if_fail(object != NULL);
    ilvo_return_if_fail(RUX_IS_OBJECT (object));
    ilvo_message("%s `%s' %p (ref_count %u) from %s, line %u", do_ref ? "ref" : "unref",
                 rux_type_name(object->klass->type), static_cast<void *>(object),
                 object->ref_count, func ? func : "(unknown)", line);
  }
  if (do_ref)
    rux_object_ref(object);
  else
    rux_object_unref(object);
}
