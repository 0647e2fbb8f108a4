/* The reference-counted base object.
 *
 * RuxObject is the fundamental type 21.  Every instance record of a class
 * begins with its parent's instance record, and every class record with
 * its parent's class record, down to these two.
 *
 * A new object holds one floating reference; the first owner takes it
 * over with rux_object_ref and rux_object_sink.  Destroying runs the
 * class's shutdown, which marks the object destroyed and emits "destroy"
 * (whose default handler releases the object's signal handlers); the last
 * unref destroys the object first if that has not happened, then
 * finalizes it: weak references are notified newest first, the keyed data
 * is cleared and the memory returned.
 *
 * Object arguments are set and read by name, at creation and later.  A
 * class whose arguments (or whose ancestors' arguments) include construct
 * arguments makes objects that start unconstructed: creation sets the
 * arguments given, then the class's construct arguments that were not
 * given, with zero values, and marks the object constructed.  RuxObject's
 * own arguments are "user_data" and the writable signal forms
 * "signal::NAME", "signal_after::NAME", "object_signal::NAME" and
 * "object_signal_after::NAME", which connect the (function, data) value to
 * the signal NAME. */
#ifndef RUX_OBJECT_H
#define RUX_OBJECT_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ilvo/ilvodataset.h>
#include <ruxlib/object/ruxtypeutils.h>
#include <ruxlib/object/ruxarg.h>

ILVO_BEGIN_DECLS

typedef struct _RuxObjectClass RuxObjectClass;

typedef enum {
  RUX_DESTROYED = 1 << 0,
  RUX_FLOATING = 1 << 1,
  RUX_CONNECTED = 1 << 2, /* the object has signal handlers */
  RUX_CONSTRUCTED = 1 << 3
} RuxObjectFlags;

typedef enum {
  RUX_DEBUG_OBJECTS = 1 << 0,
  RUX_DEBUG_MISC = 1 << 1,
  RUX_DEBUG_SIGNALS = 1 << 2,
  RUX_DEBUG_DND = 1 << 3,
  RUX_DEBUG_PLUGSOCKET = 1 << 4
} RuxDebugFlag;

/* How a signal's marshaller is called: the handler with the signal's real
 * parameters, read from args (nparams entries, then the result entry). */
typedef void (*RuxSignalMarshaller)(RuxObject *object, RuxSignalFunc func, ilvopointer func_data,
                                    RuxArg *args);

struct _RuxObject {
  RuxObjectClass *klass;
  /* RuxObjectFlags in bits 0 to 3; the bits from 0x10 up are the
   * subclasses'. */
  ilvouint32 flags;
  ilvouint32 ref_count;
  IlvoData *object_data;
};

struct _RuxObjectClass {
  RuxType type;
  /* The ids of the signals this class created; never inherited. */
  ilvouint32 *signals;
  ilvouint32 nsignals;
  ilvouint32 n_args;
  IlvoSList *construct_args;

  void (*set_arg)(RuxObject *object, RuxArg *arg, ilvouint arg_id);
  void (*get_arg)(RuxObject *object, RuxArg *arg, ilvouint arg_id);
  /* Work that must precede "destroy"; chain up to emit it. */
  void (*shutdown)(RuxObject *object);
  /* The class handler of "destroy": drop what the object holds, chain up
   * last. */
  void (*destroy)(RuxObject *object);
  /* Returns the memory; runs once the last reference is gone. */
  void (*finalize)(RuxObject *object);
};

#define RUX_OBJECT(object) RUX_CHECK_CAST((object), RUX_TYPE_OBJECT, RuxObject)
#define RUX_OBJECT_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_OBJECT, RuxObjectClass)
#define RUX_IS_OBJECT(object) RUX_CHECK_TYPE((object), RUX_TYPE_OBJECT)
#define RUX_IS_OBJECT_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_OBJECT)

/* Unchecked, since every emission reads it. */
#define RUX_OBJECT_TYPE(object) (((RuxObject *)(object))->klass->type)
#define RUX_OBJECT_TYPE_NAME(object) (rux_type_name(RUX_OBJECT_TYPE(object)))

/* The flag word is an lvalue: subclasses set and clear their own bits. */
#define RUX_OBJECT_FLAGS(object) (RUX_OBJECT(object)->flags)
#define RUX_OBJECT_DESTROYED(object) ((RUX_OBJECT_FLAGS(object) & RUX_DESTROYED) != 0)
#define RUX_OBJECT_FLOATING(object) ((RUX_OBJECT_FLAGS(object) & RUX_FLOATING) != 0)
#define RUX_OBJECT_CONNECTED(object) ((RUX_OBJECT_FLAGS(object) & RUX_CONNECTED) != 0)
#define RUX_OBJECT_CONSTRUCTED(object) ((RUX_OBJECT_FLAGS(object) & RUX_CONSTRUCTED) != 0)
#define RUX_OBJECT_SET_FLAGS(object, flag) \
  do {                                     \
    RUX_OBJECT_FLAGS(object) |= (flag);    \
  } while (0)
#define RUX_OBJECT_UNSET_FLAGS(object, flag) \
  do {                                       \
    RUX_OBJECT_FLAGS(object) &= ~(flag);     \
  } while (0)

/* RuxDebugFlag bits; only RUX_DEBUG_OBJECTS is read, by
 * rux_trace_referencing.  The toolkit never changes it. */
extern ilvouint32 rux_debug_flags;

RuxType rux_object_get_type(void);
/* Registers RuxObject as the fundamental type 21, from rux_type_init. */
void rux_object_init_type(void);
/* Called once the command line is parsed. */
void rux_object_post_arg_parsing_init(void);

void rux_object_ref(RuxObject *object);
void rux_object_unref(RuxObject *object);
/* Turns the floating reference into the caller's; nothing when there is
 * none. */
void rux_object_sink(RuxObject *object);
void rux_object_destroy(RuxObject *object);

/* notify (data) runs when the object is finalized, newest first. */
void rux_object_weakref(RuxObject *object, IlvoDestroyNotify notify, ilvopointer data);
/* Removes the newest weak reference with that notify and data. */
void rux_object_weakunref(RuxObject *object, IlvoDestroyNotify notify, ilvopointer data);

/* Keyed data.  Storing replaces (and notifies) an old value; NULL data
 * removes.  The calls taking a string key intern it when storing and only
 * look it up otherwise. */
void rux_object_set_data_by_id(RuxObject *object, IlvoQuark data_id, ilvopointer data);
void rux_object_set_data_by_id_full(RuxObject *object, IlvoQuark data_id, ilvopointer data,
                                    IlvoDestroyNotify destroy);
void rux_object_set_data(RuxObject *object, const ilvochar *key, ilvopointer data);
void rux_object_set_data_full(RuxObject *object, const ilvochar *key, ilvopointer data,
                              IlvoDestroyNotify destroy);
ilvopointer rux_object_get_data_by_id(RuxObject *object, IlvoQuark data_id);
ilvopointer rux_object_get_data(RuxObject *object, const ilvochar *key);
void rux_object_remove_data_by_id(RuxObject *object, IlvoQuark data_id);
void rux_object_remove_data(RuxObject *object, const ilvochar *key);
void rux_object_remove_no_notify_by_id(RuxObject *object, IlvoQuark key_id);
void rux_object_remove_no_notify(RuxObject *object, const ilvochar *key);
void rux_object_set_user_data(RuxObject *object, ilvopointer data);
ilvopointer rux_object_get_user_data(RuxObject *object);

/* Appends signal ids to the class's own list. */
void rux_object_class_add_signals(RuxObjectClass *klass, ilvouint *signals, ilvouint nsignals);
/* A signal of the class without a class handler; the variable arguments
 * are nparams parameter types. */
ilvouint rux_object_class_user_signal_new(RuxObjectClass *klass, const ilvochar *name,
                                          ilvouint signal_flags, RuxSignalMarshaller marshaller,
                                          RuxType return_val, ilvouint nparams, ...);
ilvouint rux_object_class_user_signal_newv(RuxObjectClass *klass, const ilvochar *name,
                                           ilvouint signal_flags, RuxSignalMarshaller marshaller,
                                           RuxType return_val, ilvouint nparams,
                                           RuxType *params);

/* Object arguments.  Registration of "Class::name" belongs in the class
 * initialiser of Class; arg_id is what its set_arg and get_arg receive. */
void rux_object_add_arg_type(const ilvochar *arg_name, RuxType arg_type, ilvouint arg_flags,
                             ilvouint arg_id);
/* rux_arg_get_info and rux_args_collect over the object arguments. */
ilvochar *rux_object_arg_get_info(RuxType object_type, const ilvochar *arg_name,
                                  RuxArgInfo **info_p);
ilvochar *rux_object_args_collect(RuxType object_type, IlvoSList **arg_list_p,
                                  IlvoSList **info_list_p, const ilvochar *first_arg_name,
                                  va_list var_args);
/* The arguments registered by exactly that class; see rux_args_query. */
RuxArg *rux_object_query_args(RuxType class_type, ilvouint32 **arg_flags, ilvouint *n_args);
/* A NULL info is looked up by the arg's name.  Refusals warn and leave
 * the object unchanged; a refused read leaves arg's type invalid. */
void rux_object_arg_set(RuxObject *object, RuxArg *arg, RuxArgInfo *info);
void rux_object_arg_get(RuxObject *object, RuxArg *arg, RuxArgInfo *info);
void rux_object_setv(RuxObject *object, ilvouint n_args, RuxArg *args);
void rux_object_getv(RuxObject *object, ilvouint n_args, RuxArg *args);
/* Name and value pairs up to a NULL name; one bad name sets none. */
void rux_object_set(RuxObject *object, const ilvochar *first_arg_name, ...);
/* A new object of the type with the arguments set, then constructed. */
RuxObject *rux_object_new(RuxType object_type, const ilvochar *first_arg_name, ...);
RuxObject *rux_object_newv(RuxType object_type, ilvouint n_args, RuxArg *args);
/* Sets the construct arguments of the object's own class that were not
 * set yet, construct-only ones first, then marks it constructed. */
void rux_object_default_construct(RuxObject *object);
/* Ends the construction phase; from now on construct-only arguments are
 * refused. */
void rux_object_constructed(RuxObject *object);

/* rux_object_ref (do_ref) or rux_object_unref, announced with the caller's
 * function and line while RUX_DEBUG_OBJECTS is set. */
void rux_trace_referencing(RuxObject *object, const ilvochar *func, ilvouint dummy, ilvouint line,
                           ilvoboolean do_ref);

ILVO_END_DECLS

#endif /* RUX_OBJECT_H */
