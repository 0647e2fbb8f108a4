/* Signals: named notifications that a class declares and its instances
 * emit.
 *
 * A signal has an id (from 1), the class that declared it, run flags, the
 * position of its class handler in the class record (0: none), a
 * marshaller, a result type and up to 30 parameter types.  Names are
 * stored with '-' between words and found with '_' or '-'.
 *
 * Handlers are kept per object, ordered by descending signal id and, for
 * one signal, in connection order.  An emission runs, in this order: the
 * class handler of a RUX_RUN_FIRST signal, the emission hooks, the
 * handlers, the class handler of a RUX_RUN_LAST signal, the handlers
 * connected "after".  A handler may stop the emission, and a nested
 * emission of a RUX_RUN_NO_RECURSE signal on the same object restarts the
 * running one instead of recursing.
 *
 * Parameters travel as an array of nparams + 1 RuxArg values: the
 * parameters, then the result entry, whose value points at where the
 * result is stored (NULL for RUX_TYPE_NONE). */
#ifndef RUX_SIGNAL_H
#define RUX_SIGNAL_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/object/ruxarg.h>
#include <ruxlib/object/ruxobject.h>
#include <ruxlib/object/ruxtypeutils.h>

ILVO_BEGIN_DECLS

typedef enum {
  RUX_RUN_FIRST = 1 << 0,
  RUX_RUN_LAST = 1 << 1,
  RUX_RUN_BOTH = RUX_RUN_FIRST | RUX_RUN_LAST,
  RUX_RUN_NO_RECURSE = 1 << 2,
  RUX_RUN_ACTION = 1 << 3, /* may be emitted by key bindings */
  RUX_RUN_NO_HOOKS = 1 << 4
} RuxSignalRunType;

/* Called for handlers connected without a function (language bindings). */
typedef void (*RuxSignalMarshal)(RuxObject *object, ilvopointer data, ilvouint nparams,
                                 RuxArg *args, RuxType *arg_types, RuxType return_type);
/* Watches every emission of one signal; FALSE removes the hook. */
typedef ilvoboolean (*RuxEmissionHook)(RuxObject *object, ilvouint signal_id, ilvouint n_params,
                                       RuxArg *params, ilvopointer data);

/* Answered by rux_signal_query; the caller frees it with ilvo_free.  The
 * name and the parameter array are the registry's own. */
typedef struct _RuxSignalQuery RuxSignalQuery;
struct _RuxSignalQuery {
  RuxType object_type;
  ilvouint signal_id;
  const ilvochar *signal_name;
  ilvouint is_user_signal : 1;
  RuxSignalRunType signal_flags;
  RuxType return_val;
  ilvouint nparams;
  const RuxType *params;
};

/* A signal takes at most RUX_MAX_SIGNAL_PARAMS - 1 parameters. */
#define RUX_MAX_SIGNAL_PARAMS 31

#define RUX_SIGNAL_OFFSET(struct_type, field) ((ilvouint)ILVO_STRUCT_OFFSET(struct_type, field))
#define RUX_SIGNAL_FUNC(f) ((RuxSignalFunc)(f))

/* Start-up; the first rux_signal_newv runs it too. */
void rux_signal_init(void);

/* The new signal's id, or 0 when refused (a name the class ancestry has
 * already, or a result with a run-first-only signal).  The variable
 * arguments of rux_signal_new are nparams parameter types. */
ilvouint rux_signal_new(const ilvochar *name, ilvouint signal_flags, RuxType object_type,
                        ilvouint function_offset, RuxSignalMarshaller marshaller,
                        RuxType return_val, ilvouint nparams, ...);
ilvouint rux_signal_newv(const ilvochar *name, ilvouint signal_flags, RuxType object_type,
                         ilvouint function_offset, RuxSignalMarshaller marshaller,
                         RuxType return_val, ilvouint nparams, RuxType *params);
/* The id of the signal of that name in the type's class or an ancestor's,
 * or 0.  Creates the type's class record when that is needed. */
ilvouint rux_signal_lookup(const ilvochar *name, RuxType object_type);
RuxSignalQuery *rux_signal_query(ilvouint signal_id);
/* The stored name, words joined by '-'; NULL for an unused id. */
const ilvochar *rux_signal_name(ilvouint signal_id);

/* The variable arguments are the parameters, then the result pointer
 * when the signal has a result. */
void rux_signal_emit(RuxObject *object, ilvouint signal_id, ...);
void rux_signal_emit_by_name(RuxObject *object, const ilvochar *name, ...);
/* params holds nparams + 1 entries: the parameters and the result. */
void rux_signal_emitv(RuxObject *object, ilvouint signal_id, RuxArg *params);
void rux_signal_emitv_by_name(RuxObject *object, const ilvochar *name, RuxArg *params);
/* Ends the innermost running emission of that signal on the object after
 * the handler that asks returns. */
void rux_signal_emit_stop(RuxObject *object, ilvouint signal_id);
void rux_signal_emit_stop_by_name(RuxObject *object, const ilvochar *name);
/* How deep emissions of that signal on the object are nested. */
ilvouint rux_signal_n_emissions(RuxObject *object, ilvouint signal_id);
ilvouint rux_signal_n_emissions_by_name(RuxObject *object, const ilvochar *name);

/* Hooks run on every emission of the signal, newest first, unless the
 * object is destroyed.  Ids are unique over all signals. */
ilvouint rux_signal_add_emission_hook(ilvouint signal_id, RuxEmissionHook hook_func,
                                      ilvopointer data);
ilvouint rux_signal_add_emission_hook_full(ilvouint signal_id, RuxEmissionHook hook_func,
                                           ilvopointer data, IlvoDestroyNotify destroy);
void rux_signal_remove_emission_hook(ilvouint signal_id, ilvouint hook_id);

/* The connect calls answer the new handler's id, or 0.  An object-swapped
 * handler ("object" calls) is called with slot_object in the object's
 * place and the emitting object as its data. */
ilvouint rux_signal_connect(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                            ilvopointer func_data);
ilvouint rux_signal_connect_after(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                  ilvopointer func_data);
ilvouint rux_signal_connect_object(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                   RuxObject *slot_object);
ilvouint rux_signal_connect_object_after(RuxObject *object, const ilvochar *name,
                                         RuxSignalFunc func, RuxObject *slot_object);
/* With a marshal, the handler is called as that marshal with the
 * parameter array; destroy_func (func_data) runs when it is released. */
ilvouint rux_signal_connect_full(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                 RuxCallbackMarshal marshal, ilvopointer func_data,
                                 IlvoDestroyNotify destroy_func, ilvoint object_signal,
                                 ilvoint after);
ilvouint rux_signal_connect_by_type(RuxObject *object, ilvouint signal_id, RuxSignalFunc func,
                                    ilvopointer func_data, IlvoDestroyNotify destroy_func,
                                    ilvoint object_signal, ilvoint after, ilvoint no_marshal);
/* The connection goes as soon as either object is destroyed. */
void rux_signal_connect_while_alive(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                    ilvopointer func_data, RuxObject *alive_object);
void rux_signal_connect_object_while_alive(RuxObject *object, const ilvochar *name,
                                           RuxSignalFunc func, RuxObject *alive_object);

void rux_signal_disconnect(RuxObject *object, ilvouint handler_id);
void rux_signal_disconnect_by_func(RuxObject *object, RuxSignalFunc func, ilvopointer data);
void rux_signal_disconnect_by_data(RuxObject *object, ilvopointer data);
/* Blocks nest: a handler runs only once it is unblocked as often as it
 * was blocked. */
void rux_signal_handler_block(RuxObject *object, ilvouint handler_id);
void rux_signal_handler_block_by_func(RuxObject *object, RuxSignalFunc func, ilvopointer data);
void rux_signal_handler_block_by_data(RuxObject *object, ilvopointer data);
void rux_signal_handler_unblock(RuxObject *object, ilvouint handler_id);
void rux_signal_handler_unblock_by_func(RuxObject *object, RuxSignalFunc func, ilvopointer data);
void rux_signal_handler_unblock_by_data(RuxObject *object, ilvopointer data);
/* The id of the first connected (and, unless may_be_blocked, unblocked)
 * handler of the signal, or 0. */
ilvouint rux_signal_handler_pending(RuxObject *object, ilvouint signal_id,
                                    ilvoboolean may_be_blocked);
ilvouint rux_signal_handler_pending_by_func(RuxObject *object, ilvouint signal_id,
                                            ilvoboolean may_be_blocked, RuxSignalFunc func,
                                            ilvopointer data);
ilvoboolean rux_signal_handler_pending_by_id(RuxObject *object, ilvouint handler_id,
                                             ilvoboolean may_be_blocked);
/* Releases every handler of the object; a running emission lets go of
 * the ones it holds when it is done with them. */
void rux_signal_handlers_destroy(RuxObject *object);
/* The marshal for handlers without a function, and the notifier for them
 * when they have none of their own. */
void rux_signal_set_funcs(RuxSignalMarshal marshal_func, IlvoDestroyNotify destroy_func);

ILVO_END_DECLS

#endif /* RUX_SIGNAL_H */
