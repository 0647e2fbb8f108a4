// Signals: the registry, the handlers of each object, and emission.
//
// Registry.  Signal records live in one table indexed by id; id 0 is never
// a signal.  A name table maps {declaring type, quark of the name} to the
// id, with one entry for the name spelled with '_' and one for '-', so a
// lookup walks the type's ancestry with one probe per ancestor.
//
// Handlers.  Each object keeps its handlers in a doubly linked list whose
// head hangs in the object data under "rux-signal-handlers", ordered by
// descending signal id and, within one signal, by connection order; so the
// handlers of a signal are one contiguous run.  A handler is reference
// counted: the connection holds one reference and every walk that may call
// out holds one on the handler it stands on, so handlers can be
// disconnected (even their own) from anywhere.  A disconnected handler has
// id 0 and one more block, so walks still holding it pass it over; its
// record is unlinked and returned to the pool by the last release.
//
// Emission.  Each running emission has a record on the C stack, linked
// into the list of current emissions that stop requests, restart requests
// and nesting counts consult.  One emission runs the run-first class
// handler, the emission hooks, the handlers, the run-last class handler
// and the "after" handlers; after each call it consumes a stop request
// (end now) or, for a no-recurse signal, a restart request (start over
// from the run-first step).  The common path allocates nothing.
#include "ruxlib/object/ruxsignal.h"

#include <ilvo/ilvohook.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ruxlib/object/ruxargcollect.h"

namespace {

constexpr ilvouint MAX_SIGNAL_PARAMS = RUX_MAX_SIGNAL_PARAMS;

// ---------------------------------------------------------------------------
// Registry

struct SignalRecord {
  ilvouint signal_id;
  RuxType object_type;
  ilvochar *name;  // words joined by '-'
  ilvouint function_offset;
  RuxSignalMarshaller marshaller;
  RuxType return_val;
  ilvouint16 signal_flags;
  ilvouint16 nparams;
  RuxType *params;
  IlvoHookList *hook_list;
};

struct RuxSignalHash {
  RuxType object_type;
  IlvoQuark quark;
  ilvouint signal_id;
};

struct SignalHashKey {
  size_t operator()(const RuxSignalHash *entry) const { return entry->object_type ^ entry->quark; }
};
struct SignalHashEqual {
  bool operator()(const RuxSignalHash *a, const RuxSignalHash *b) const {
    return a->object_type == b->object_type && a->quark == b->quark;
  }
};

struct Registry {
  bool initialized = false;
  std::vector<SignalRecord> signals;  // index = id; record 0 unused
  std::unordered_set<RuxSignalHash *, SignalHashKey, SignalHashEqual> names;
  IlvoMemChunk *hash_chunk = nullptr;
  IlvoMemChunk *disconnect_info_chunk = nullptr;
  IlvoQuark handler_quark = 0;
  ilvouint hook_id = 0;  // the id the newest emission hook got
};

// Signals are never removed, and handlers may be released from exit
// handlers: the registry is never destroyed.
Registry &registry = *new Registry;

const SignalRecord *signal_record(ilvouint signal_id) {
  const auto &signals = registry.signals;
  return signal_id >= 1 && signal_id < signals.size() ? &signals[signal_id] : nullptr;
}

const ilvochar *type_name_of(RuxType type) {
  const ilvochar *name = rux_type_name(type);
  return name ? name : "(unknown)";
}

const ilvochar *object_type_name(RuxObject *object) { return type_name_of(object->klass->type); }

// Takes the next record of the table; the first call reserves id 0 and
// hands out none.  Record addresses change as the table grows.
SignalRecord *signal_next_and_invalidate() {
  auto &signals = registry.signals;
  ilvouint rux_n_signals = signals.size();
  ilvo_assert(rux_n_signals < 65535);
  SignalRecord &signal = signals.emplace_back();
  if (rux_n_signals == 0) return nullptr;
  signal.signal_id = rux_n_signals;
  return &signal;
}

void replace_delimiters(ilvochar *name, ilvochar by) {
  for (ilvochar *c = name; *c; c++)
    if (strchr("_-|> <.", *c)) *c = by;
}

void enter_name(RuxType object_type, IlvoQuark quark, ilvouint signal_id) {
  auto *entry = ilvo_chunk_new(RuxSignalHash, registry.hash_chunk);
  *entry = {object_type, quark, signal_id};
  registry.names.insert(entry);
}

ilvouint find_name(RuxType object_type, IlvoQuark quark) {
  auto &names = registry.names;
  for (RuxType type = object_type; type; type = rux_type_parent(type)) {
    RuxSignalHash key = {type, quark, 0};
    auto found = names.find(&key);
    if (found != names.end()) return (*found)->signal_id;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Handlers

struct RuxHandler {
  ilvouint32 id;  // 0: disconnected
  RuxHandler *next;
  RuxHandler *prev;
  ilvouint32 blocked;
  ilvouint object_signal : 1;
  ilvouint after : 1;
  ilvouint no_marshal : 1;
  ilvouint32 ref_count;
  ilvouint32 signal_id;
  RuxSignalFunc func;
  ilvopointer func_data;
  IlvoDestroyNotify destroy;
};

struct DisconnectInfo {
  RuxObject *object1;
  ilvouint disconnect_handler1;
  ilvouint signal_handler;
  RuxObject *object2;
  ilvouint disconnect_handler2;
};

// Handler records come in blocks of HANDLER_BLOCK_SIZE that are never
// freed.  Free records are poisoned, so that a sanitizer build reports any
// use of a released handler.
constexpr ilvouint HANDLER_BLOCK_SIZE = 200;

struct HandlerPool {
  std::vector<RuxHandler *> blocks;
  std::vector<RuxHandler *> free_records;
  ilvouint32 next_id = 1;  // 0 once every id has been handed out
  RuxSignalMarshal global_marshal = nullptr;
  IlvoDestroyNotify global_destroy_notify = nullptr;
};

HandlerPool &handler_pool = *new HandlerPool;

RuxHandler *handler_new() {
  RuxHandler *handler;
  if (handler_pool.free_records.empty()) {
    auto *block = static_cast<RuxHandler *>(ilvo_malloc0(sizeof(RuxHandler) * HANDLER_BLOCK_SIZE));
    handler_pool.blocks.push_back(block);
    for (ilvouint i = HANDLER_BLOCK_SIZE - 1; i > 0; i--) {
      ASAN_POISON_MEMORY_REGION(&block[i], sizeof(RuxHandler));
      handler_pool.free_records.push_back(&block[i]);
    }
    handler = &block[0];
  } else {
    handler = handler_pool.free_records.back();
    handler_pool.free_records.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(handler, sizeof(RuxHandler));
  }
  *handler = {};
  handler->ref_count = 1;
  return handler;
}

void handler_free(RuxHandler *handler) {
  ASAN_POISON_MEMORY_REGION(handler, sizeof(RuxHandler));
  handler_pool.free_records.push_back(handler);
}

RuxHandler *first_handler(RuxObject *object) {
  return static_cast<RuxHandler *>(
      ilvo_datalist_id_get_data(&object->object_data, registry.handler_quark));
}

void set_first_handler(RuxObject *object, RuxHandler *handler) {
  ilvo_datalist_id_set_data_full(&object->object_data, registry.handler_quark, handler, nullptr);
  if (!handler) object->flags &= ~RUX_CONNECTED;
}

// The first handler of the signal; the list is ordered by descending id.
RuxHandler *first_handler_of(RuxObject *object, ilvouint signal_id) {
  RuxHandler *handler = first_handler(object);
  while (handler && handler->signal_id > signal_id) handler = handler->next;
  return handler && handler->signal_id == signal_id ? handler : nullptr;
}

// Handlers connected so far, on any object: an emission that saw no
// "after" handler of its signal can tell that none came since.
ilvouint32 n_connections = 0;

// Behind the handlers of its signal, before those of smaller ids.
void handler_insert(RuxObject *object, RuxHandler *handler) {
  ilvo_assert(handler->next == NULL && handler->prev == NULL);
  n_connections++;
  RuxHandler *first = first_handler(object);
  if (!first) {
    object->flags |= RUX_CONNECTED;
    set_first_handler(object, handler);
    return;
  }
  RuxHandler *last = nullptr;
  for (RuxHandler *sibling = first; sibling; last = sibling, sibling = sibling->next) {
    if (sibling->signal_id < handler->signal_id) {
      handler->next = sibling;
      handler->prev = sibling->prev;
      if (sibling->prev)
        sibling->prev->next = handler;
      else
        set_first_handler(object, handler);
      sibling->prev = handler;
      return;
    }
  }
  last->next = handler;
  handler->prev = last;
}

void handler_ref(RuxHandler *handler) { handler->ref_count += 1; }

// Drops the last reference.  The record is unlinked before the notifier
// runs, so a notifier that walks or changes the list never meets it.
void handler_release(RuxObject *object, RuxHandler *handler) {
  if (handler->ref_count == 0) {
    ilvo_warning("rux_signal_handler_unref(): handler with ref_count==0!");
    return;
  }
  handler->ref_count = 0;

  if (handler->prev)
    handler->prev->next = handler->next;
  else
    set_first_handler(object, handler->next);
  if (handler->next) handler->next->prev = handler->prev;

  if (handler->destroy)
    handler->destroy(handler->func_data);
  else if (!handler->func && handler_pool.global_destroy_notify)
    handler_pool.global_destroy_notify(handler->func_data);
  handler_free(handler);
}

// Every handler an emission passes is referenced and released once, so
// the common case stays inline.
inline void handler_unref(RuxObject *object, RuxHandler *handler) {
  if (handler->ref_count > 1)
    handler->ref_count -= 1;
  else
    handler_release(object, handler);
}

// Saturates rather than wrap round to unblocked.
void handler_block(RuxHandler *handler) {
  if (handler->blocked < UINT32_MAX) handler->blocked += 1;
}

// Marks the handler dead, so no emission calls it again and no lookup by
// id finds it, and drops the connection's reference.
void handler_disconnect(RuxObject *object, RuxHandler *handler) {
  handler->id = 0;
  handler_block(handler);
  handler_unref(object, handler);
}

// Calls visit on each handler from `handler' to the end of the list.  The
// walk holds a reference on the handler it stands on and takes one on the
// next before letting go, so visit may release any handler, and the
// notifiers that run may too.
template <typename Visit>
void walk_handlers(RuxObject *object, RuxHandler *handler, Visit visit) {
  if (handler) handler_ref(handler);
  while (handler) {
    visit(handler);
    RuxHandler *next = handler->next;
    if (next) handler_ref(next);
    handler_unref(object, handler);
    handler = next;
  }
}

// Disconnects every live handler that matches; answers how many.
template <typename Match>
ilvouint disconnect_matching(RuxObject *object, Match match) {
  ilvouint n_found = 0;
  walk_handlers(object, first_handler(object), [&](RuxHandler *handler) {
    if (handler->id != 0 && match(handler)) {
      handler_disconnect(object, handler);
      n_found++;
    }
  });
  return n_found;
}

// Applies change to every live handler that matches and answers how many;
// the changes call out to nothing, so a plain walk serves.
template <typename Match, typename Change>
ilvouint change_matching(RuxObject *object, Match match, Change change) {
  ilvouint n_found = 0;
  for (RuxHandler *handler = first_handler(object); handler; handler = handler->next) {
    if (handler->id != 0 && match(handler)) {
      change(handler);
      n_found++;
    }
  }
  return n_found;
}

RuxHandler *find_handler(RuxObject *object, ilvouint handler_id) {
  RuxHandler *handler = first_handler(object);
  while (handler && handler->id != handler_id) handler = handler->next;
  return handler;
}

bool class_has_signal(RuxObjectClass *klass, ilvouint signal_id) {
  for (; klass; klass = static_cast<RuxObjectClass *>(rux_type_parent_class(klass->type)))
    if (std::find(klass->signals, klass->signals + klass->nsignals, signal_id) !=
        klass->signals + klass->nsignals)
      return true;
  return false;
}

// The connect calls by name; `caller' names the public function in the
// warning.
ilvouint connect_by_name(const ilvochar *caller, RuxObject *object, const ilvochar *name,
                         RuxSignalFunc func, ilvopointer func_data, IlvoDestroyNotify destroy,
                         ilvoint object_signal, ilvoint after, ilvoint no_marshal) {
  ilvouint signal_id = rux_signal_lookup(name, object->klass->type);
  if (!signal_id) {
    ilvo_warning("%s(): could not find signal \"%s\" in the `%s' class ancestry", caller, name,
                 object_type_name(object));
    return 0;
  }
  return rux_signal_connect_by_type(object, signal_id, func, func_data, destroy, object_signal,
                                    after, no_marshal);
}

// Called by "destroy" of either object of an alive connection, with the
// record in the object's place.
void alive_disconnecter(DisconnectInfo *info, RuxObject *) {
  ilvo_return_if_fail(info != NULL);
  rux_signal_disconnect(info->object1, info->disconnect_handler1);
  rux_signal_disconnect(info->object1, info->signal_handler);
  rux_signal_disconnect(info->object2, info->disconnect_handler2);
  ilvo_chunk_free(info, registry.disconnect_info_chunk);
}

void connect_while_alive(RuxObject *object, ilvouint signal_handler, RuxObject *alive_object) {
  if (!signal_handler) return;
  auto *info = ilvo_chunk_new(DisconnectInfo, registry.disconnect_info_chunk);
  info->object1 = object;
  info->signal_handler = signal_handler;
  info->object2 = alive_object;
  RuxSignalFunc disconnecter = RUX_SIGNAL_FUNC(alive_disconnecter);
  auto *slot = reinterpret_cast<RuxObject *>(info);
  info->disconnect_handler1 = rux_signal_connect_object(object, "destroy", disconnecter, slot);
  info->disconnect_handler2 =
      rux_signal_connect_object(alive_object, "destroy", disconnecter, slot);
}

// ---------------------------------------------------------------------------
// Emission

struct Emission {
  RuxObject *object;
  ilvouint signal_id;
  bool in_hook;
  Emission *next;
};

// How many stop and restart requests wait, over both lists: every call an
// emission makes is followed by a test for none.
ilvouint n_requests = 0;

// Requests to stop or restart a running emission of {object, signal}.
class RequestList {
 public:
  bool empty() const { return requests_.empty(); }
  bool contains(RuxObject *object, ilvouint signal_id) const {
    return std::find(requests_.begin(), requests_.end(), Request{object, signal_id}) !=
           requests_.end();
  }
  void add(RuxObject *object, ilvouint signal_id) {
    if (contains(object, signal_id)) return;
    requests_.push_back({object, signal_id});
    n_requests++;
  }
  // Removes the request if there is one; answers whether there was.
  bool take(RuxObject *object, ilvouint signal_id) {
    if (requests_.empty()) return false;
    auto found = std::find(requests_.begin(), requests_.end(), Request{object, signal_id});
    if (found == requests_.end()) return false;
    requests_.erase(found);
    n_requests--;
    return true;
  }

 private:
  using Request = std::pair<RuxObject *, ilvouint>;
  std::vector<Request> requests_;
};

struct EmissionState {
  Emission *current = nullptr;
  RequestList stops;
  RequestList restarts;
};

EmissionState &emissions = *new EmissionState;

// 0 when no emission of the signal runs on the object, else 1, or 2 when
// the innermost one is running its hooks.
ilvouint emission_check(RuxObject *object, ilvouint signal_id) {
  for (Emission *e = emissions.current; e; e = e->next)
    if (e->object == object && e->signal_id == signal_id) return e->in_hook ? 2 : 1;
  return 0;
}

enum class Outcome { CONTINUE, RESTART, DONE };

Outcome take_request(RuxObject *object, const SignalRecord &signal) {
  ilvouint signal_id = signal.signal_id;
  if (emissions.stops.take(object, signal_id)) return Outcome::DONE;
  if ((signal.signal_flags & RUX_RUN_NO_RECURSE) && emissions.restarts.take(object, signal_id))
    return Outcome::RESTART;
  return Outcome::CONTINUE;
}

// What the emission does after a call: stop, start over, or go on.
// Requests are rare, so the test for none stays inline.
inline Outcome after_call(RuxObject *object, const SignalRecord &signal) {
  if (n_requests == 0) return Outcome::CONTINUE;
  return take_request(object, signal);
}

void call_handler(RuxObject *object, const SignalRecord &signal, RuxHandler *handler,
                  RuxArg *params) {
  if (!handler->func) {
    if (RuxSignalMarshal marshal = handler_pool.global_marshal)
      marshal(object, handler->func_data, signal.nparams, params, signal.params, signal.return_val);
  } else if (handler->no_marshal) {
    reinterpret_cast<RuxCallbackMarshal>(handler->func)(object, handler->func_data, signal.nparams,
                                                        params);
  } else if (handler->object_signal) {
    signal.marshaller(static_cast<RuxObject *>(handler->func_data), handler->func, object, params);
  } else {
    signal.marshaller(object, handler->func, handler->func_data, params);
  }
}

// Runs the handlers of one phase (after or not), holding each while it
// runs; those connected meanwhile behind the running one are seen too.
// Sets *saw_after when the walk passed an "after" handler.  Inline in the
// emission, as every step of it is.
[[gnu::always_inline]] inline Outcome run_handlers(RuxObject *object, const SignalRecord &signal, RuxArg *params, bool after,
                     bool *saw_after) {
  RuxHandler *handler = first_handler_of(object, signal.signal_id);
  if (handler) handler_ref(handler);
  while (handler && handler->signal_id == signal.signal_id) {
    if (handler->after) *saw_after = true;
    if (handler->blocked == 0 && handler->after == after) {
      call_handler(object, signal, handler, params);
      Outcome outcome = after_call(object, signal);
      if (outcome != Outcome::CONTINUE) {
        handler_unref(object, handler);
        return outcome;
      }
    }
    RuxHandler *next = handler->next;
    if (next) handler_ref(next);
    handler_unref(object, handler);
    handler = next;
  }
  if (handler) handler_unref(object, handler);
  return Outcome::CONTINUE;
}

struct HookCall {
  RuxObject *object;
  ilvouint signal_id;
  ilvouint nparams;
  RuxArg *params;
};

// A hook is kept without being called once the object is destroyed.
ilvoboolean hook_marshaller(IlvoHook *hook, ilvopointer data) {
  auto *call = static_cast<HookCall *>(data);
  if (call->object->flags & RUX_DESTROYED) return TRUE;
  return reinterpret_cast<RuxEmissionHook>(hook->func)(call->object, call->signal_id, call->nparams,
                                                       call->params, hook->data);
}

void run_hooks(RuxObject *object, const SignalRecord &signal, RuxArg *params,
               Emission &emission) {
  HookCall call = {object, signal.signal_id, signal.nparams, params};
  emission.in_hook = true;
  ilvo_hook_list_marshal_check(signal.hook_list, TRUE, hook_marshaller, &call);
  emission.in_hook = false;
}

Outcome run_phases(RuxObject *object, const SignalRecord &signal, RuxSignalFunc class_handler,
                   RuxArg *params, Emission &emission) {
  if ((signal.signal_flags & RUX_RUN_FIRST) && class_handler) {
    signal.marshaller(object, class_handler, nullptr, params);
    Outcome outcome = after_call(object, signal);
    if (outcome != Outcome::CONTINUE) return outcome;
  }
  if (signal.hook_list && !(object->flags & RUX_DESTROYED))
    run_hooks(object, signal, params, emission);
  // The "after" phase walks the handlers again unless the first walk saw
  // the whole run of the signal's handlers without an "after" one and
  // nothing was connected since.
  bool saw_after = true;
  ilvouint32 connections = n_connections;
  if (object->flags & RUX_CONNECTED) {
    saw_after = false;
    Outcome outcome = run_handlers(object, signal, params, false, &saw_after);
    if (outcome != Outcome::CONTINUE) return outcome;
  }
  if ((signal.signal_flags & RUX_RUN_LAST) && class_handler) {
    signal.marshaller(object, class_handler, nullptr, params);
    Outcome outcome = after_call(object, signal);
    if (outcome != Outcome::CONTINUE) return outcome;
  }
  if ((saw_after || n_connections != connections) && (object->flags & RUX_CONNECTED)) {
    if (run_handlers(object, signal, params, true, &saw_after) == Outcome::RESTART)
      return Outcome::RESTART;
  }
  return Outcome::DONE;
}

// The emission's own reference, taken on an object the caller vouched
// for, is dropped without the checks of rux_object_unref unless it is the
// last one.
void release_emitting_object(RuxObject *object) {
  if (object->ref_count > 1)
    object->ref_count -= 1;
  else
    rux_object_unref(object);
}

// The record is copied, since handlers may create signals and so move the
// table.  The object is held for the whole emission.
void real_emit(RuxObject *object, const SignalRecord &record, RuxArg *params) {
  const SignalRecord signal = record;
  const ilvouint signal_id = signal.signal_id;
  RuxSignalFunc class_handler =
      signal.function_offset
          ? ILVO_STRUCT_MEMBER(RuxSignalFunc, object->klass, signal.function_offset)
          : nullptr;
  const bool no_recurse = signal.signal_flags & RUX_RUN_NO_RECURSE;
  if (no_recurse) {
    ilvouint running = emission_check(object, signal_id);
    if (running == 2) {
      ilvo_warning("rux_signal_real_emit(): emission (%u) for object `%s' cannot be restarted "
                   "from emission hook",
                   signal_id, object_type_name(object));
      return;
    }
    if (running == 1) {
      emissions.restarts.add(object, signal_id);
      return;
    }
  }

  object->ref_count += 1;
  Emission emission = {object, signal_id, false, emissions.current};
  emissions.current = &emission;
  while (run_phases(object, signal, class_handler, params, emission) == Outcome::RESTART) {
  }
  if (no_recurse) emissions.restarts.take(object, signal_id);
  for (Emission **link = &emissions.current; *link; link = &(*link)->next) {
    if (*link == &emission) {
      *link = emission.next;
      break;
    }
  }
  release_emitting_object(object);
}

// Fills params (nparams + 1 entries) from the variable arguments; answers
// whether the emission may go ahead.
// One parameter through the general collector, with the warning of a
// value that cannot be taken.
rux::Collected collect_param(RuxArg &param, va_list *args) {
  std::string error;
  rux::Collected collected = rux::collect_arg_value(param, args, error);
  if (collected != rux::Collected::OK)
    ilvo_warning("rux_signal_collect_params(): %s", error.c_str());
  return collected;
}

[[gnu::always_inline]] inline bool collect_params(const SignalRecord &signal, RuxArg *params,
                                                  va_list *args) {
  bool failed = false;
  for (ilvouint i = 0; i < signal.nparams; i++) {
    params[i].type = signal.params[i];
    params[i].name = nullptr;
    // Most parameters are pointers (events, allocations, children): they
    // are read here rather than through the general collector.
    RuxType fundamental = RUX_FUNDAMENTAL_TYPE(params[i].type);
    if (fundamental == RUX_TYPE_POINTER || fundamental == RUX_TYPE_BOXED) {
      params[i].value.pointer_data = va_arg(*args, ilvopointer);
      continue;
    }
    rux::Collected collected = collect_param(params[i], args);
    if (collected == rux::Collected::OK) continue;
    if (collected == rux::Collected::LOST) return false;
    failed = true;
  }

  RuxArg &result = params[signal.nparams];
  result.type = signal.return_val;
  result.name = nullptr;
  result.value.pointer_data = nullptr;
  if (signal.return_val == RUX_TYPE_NONE) return !failed;
  RuxType fundamental = RUX_FUNDAMENTAL_TYPE(signal.return_val);
  if ((fundamental >= RUX_TYPE_CHAR && fundamental <= RUX_TYPE_POINTER) ||
      fundamental == RUX_TYPE_OBJECT) {
    result.value.pointer_data = va_arg(*args, ilvopointer);
    if (result.value.pointer_data) return !failed;
    ilvo_warning("rux_signal_collect_params(): invalid NULL pointer for return argument type `%s'",
                 type_name_of(signal.return_val));
  } else {
    ilvo_warning("rux_signal_collect_params(): unsupported return argument type `%s'",
                 type_name_of(signal.return_val));
  }
  return false;
}

// Inline in the two emitters that read variable arguments, so that an
// emission makes one call fewer.
[[gnu::always_inline]] inline void emit_valist(RuxObject *object, const SignalRecord &signal,
                                               va_list *args) {
  RuxArg params[MAX_SIGNAL_PARAMS + 1];
  if (collect_params(signal, params, args)) real_emit(object, signal, params);
}

// The signal of that name for the object, or 0 with the warning of
// `caller'.
ilvouint lookup_for(const ilvochar *caller, RuxObject *object, const ilvochar *name) {
  ilvouint signal_id = rux_signal_lookup(name, object->klass->type);
  if (!signal_id)
    ilvo_warning("%s(): could not find signal \"%s\" in the `%s' class ancestry", caller, name,
                 object_type_name(object));
  return signal_id;
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry

void rux_signal_init(void) {
  if (registry.initialized) return;
  registry.initialized = true;
  SignalRecord *zero = signal_next_and_invalidate();
  ilvo_assert(zero == NULL);
  registry.handler_quark = ilvo_quark_from_static_string("rux-signal-handlers");
  registry.hash_chunk = ilvo_mem_chunk_new("RuxSignalHash mem chunk", sizeof(RuxSignalHash),
                                           sizeof(RuxSignalHash) * 100, ILVO_ALLOC_ONLY);
  registry.disconnect_info_chunk =
      ilvo_mem_chunk_new("RuxDisconnectInfo mem chunk", sizeof(DisconnectInfo),
                         sizeof(DisconnectInfo) * 64, ILVO_ALLOC_AND_FREE);
}

ilvouint rux_signal_new(const ilvochar *name, ilvouint signal_flags, RuxType object_type,
                        ilvouint function_offset, RuxSignalMarshaller marshaller,
                        RuxType return_val, ilvouint nparams, ...) {
  // More types than a signal may take are not read: rux_signal_newv
  // refuses the count.
  std::vector<RuxType> params(nparams < MAX_SIGNAL_PARAMS ? nparams : 0);
  va_list args;
  va_start(args, nparams);
  for (RuxType &param : params) param = va_arg(args, RuxType);
  va_end(args);
  return rux_signal_newv(name, signal_flags, object_type, function_offset, marshaller, return_val,
                         nparams, params.data());
}

ilvouint rux_signal_newv(const ilvochar *r_name, ilvouint signal_flags, RuxType object_type,
                         ilvouint function_offset, RuxSignalMarshaller marshaller,
                         RuxType return_val, ilvouint nparams, RuxType *params) {
  ilvo_return_val_if_fail(r_name != NULL, 0);
  ilvo_return_val_if_fail(marshaller != NULL, 0);
  ilvo_return_val_if_fail(nparams < MAX_SIGNAL_PARAMS, 0);
  if (nparams > 0) ilvo_return_val_if_fail(params != NULL, 0);
  ilvo_return_val_if_fail(rux_type_is_a (object_type, RUX_TYPE_OBJECT), 0);
  rux_signal_init();

  ilvochar *name = ilvo_strdup(r_name);
  replace_delimiters(name, '_');
  if (rux_signal_lookup(name, object_type)) {
    ilvo_warning("rux_signal_newv(): signal \"%s\" already exists in the `%s' class ancestry\n",
                 name, type_name_of(object_type));
    ilvo_free(name);
    return 0;
  }
  if (return_val != RUX_TYPE_NONE && (signal_flags & RUX_RUN_BOTH) == RUX_RUN_FIRST) {
    ilvo_warning("rux_signal_newv(): signal \"%s\" - return value `%s' incompatible with "
                 "RUX_RUN_FIRST",
                 name, type_name_of(return_val));
    ilvo_free(name);
    return 0;
  }

  SignalRecord *signal = signal_next_and_invalidate();
  signal->object_type = object_type;
  signal->name = name;
  signal->function_offset = function_offset;
  signal->marshaller = marshaller;
  signal->return_val = return_val;
  signal->signal_flags = static_cast<ilvouint16>(signal_flags);
  signal->nparams = static_cast<ilvouint16>(nparams);
  signal->params = nparams > 0 ? static_cast<RuxType *>(
                                     ilvo_memdup(params, sizeof(RuxType) * nparams))
                               : nullptr;
  signal->hook_list = nullptr;

  ilvouint signal_id = signal->signal_id;
  IlvoQuark quark = ilvo_quark_from_string(name);
  enter_name(object_type, quark, signal_id);
  replace_delimiters(name, '-');
  IlvoQuark dashed = ilvo_quark_from_static_string(name);
  if (dashed != quark) enter_name(object_type, dashed, signal_id);
  return signal_id;
}

// A type's signals come into being with its class record, so a miss is
// retried once after creating it.
ilvouint rux_signal_lookup(const ilvochar *name, RuxType object_type) {
  ilvo_return_val_if_fail(name != NULL, 0);
  ilvo_return_val_if_fail(rux_type_is_a (object_type, RUX_TYPE_OBJECT), 0);
  for (int attempt = 0; attempt < 2; attempt++) {
    if (IlvoQuark quark = ilvo_quark_try_string(name)) {
      if (ilvouint signal_id = find_name(object_type, quark)) return signal_id;
    }
    if (attempt == 0) rux_type_class(object_type);
  }
  return 0;
}

RuxSignalQuery *rux_signal_query(ilvouint signal_id) {
  ilvo_return_val_if_fail(signal_id >= 1, NULL);
  const SignalRecord *signal = signal_record(signal_id);
  if (!signal) return nullptr;
  RuxSignalQuery *query = ilvo_new0(RuxSignalQuery, 1);
  query->object_type = signal->object_type;
  query->signal_id = signal_id;
  query->signal_name = signal->name;
  query->is_user_signal = signal->function_offset == 0;
  query->signal_flags = static_cast<RuxSignalRunType>(signal->signal_flags);
  query->return_val = signal->return_val;
  query->nparams = signal->nparams;
  query->params = signal->params;
  return query;
}

const ilvochar *rux_signal_name(ilvouint signal_id) {
  const SignalRecord *signal = signal_record(signal_id);
  return signal ? signal->name : nullptr;
}

// ---------------------------------------------------------------------------
// Emission

void rux_signal_emit(RuxObject *object, ilvouint signal_id, ...) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(signal_id >= 1);
  const SignalRecord *signal = signal_record(signal_id);
  ilvo_return_if_fail(signal != NULL);
  ilvo_return_if_fail(rux_type_is_a (RUX_OBJECT_TYPE (object), signal->object_type));
  va_list args;
  va_start(args, signal_id);
  emit_valist(object, *signal, &args);
  va_end(args);
}

void rux_signal_emit_by_name(RuxObject *object, const ilvochar *name, ...) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(name != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvouint signal_id = lookup_for("rux_signal_emit_by_name", object, name);
  if (!signal_id) return;
  va_list args;
  va_start(args, name);
  emit_valist(object, *signal_record(signal_id), &args);
  va_end(args);
}

void rux_signal_emitv(RuxObject *object, ilvouint signal_id, RuxArg *params) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(signal_id >= 1);
  const SignalRecord *signal = signal_record(signal_id);
  ilvo_return_if_fail(signal != NULL);
  if (signal->nparams > 0) ilvo_return_if_fail(params != NULL);
  ilvo_return_if_fail(rux_type_is_a (RUX_OBJECT_TYPE (object), signal->object_type));
  real_emit(object, *signal, params);
}

void rux_signal_emitv_by_name(RuxObject *object, const ilvochar *name, RuxArg *params) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(name != NULL);
  ilvo_return_if_fail(params != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  if (ilvouint signal_id = lookup_for("rux_signal_emitv_by_name", object, name))
    real_emit(object, *signal_record(signal_id), params);
}

void rux_signal_emit_stop(RuxObject *object, ilvouint signal_id) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(signal_id >= 1);
  switch (emission_check(object, signal_id)) {
    case 0:
      ilvo_warning("rux_signal_emit_stop(): no current emission (%u) for object `%s'", signal_id,
                   object_type_name(object));
      break;
    case 1:
      emissions.stops.add(object, signal_id);
      break;
    default:
      ilvo_warning("rux_signal_emit_stop(): emission (%u) for object `%s' cannot be stopped "
                   "from emission hook",
                   signal_id, object_type_name(object));
      break;
  }
}

void rux_signal_emit_stop_by_name(RuxObject *object, const ilvochar *name) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(name != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  if (ilvouint signal_id = lookup_for("rux_signal_emit_stop_by_name", object, name))
    rux_signal_emit_stop(object, signal_id);
}

ilvouint rux_signal_n_emissions(RuxObject *object, ilvouint signal_id) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(signal_id >= 1, 0);
  ilvouint n = 0;
  for (Emission *e = emissions.current; e; e = e->next)
    if (e->object == object && e->signal_id == signal_id) n++;
  return n;
}

ilvouint rux_signal_n_emissions_by_name(RuxObject *object, const ilvochar *name) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(name != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), 0);
  ilvouint signal_id = lookup_for("rux_signal_n_emissions_by_name", object, name);
  return signal_id ? rux_signal_n_emissions(object, signal_id) : 0;
}

ilvouint rux_signal_add_emission_hook(ilvouint signal_id, RuxEmissionHook hook_func,
                                      ilvopointer data) {
  return rux_signal_add_emission_hook_full(signal_id, hook_func, data, nullptr);
}

// Every signal's list takes its ids from the one counter, so hook ids are
// unique over all signals.
ilvouint rux_signal_add_emission_hook_full(ilvouint signal_id, RuxEmissionHook hook_func,
                                           ilvopointer data, IlvoDestroyNotify destroy) {
  ilvo_return_val_if_fail(signal_id > 0, 0);
  ilvo_return_val_if_fail(hook_func != NULL, 0);
  const SignalRecord *record = signal_record(signal_id);
  ilvo_return_val_if_fail(record != NULL, 0);
  SignalRecord &signal = registry.signals[signal_id];
  if (signal.signal_flags & RUX_RUN_NO_HOOKS) {
    ilvo_warning("rux_signal_add_emission_hook_full(): signal \"%s\" does not support emission "
                 "hooks",
                 signal.name);
    return 0;
  }
  if (!signal.hook_list) {
    signal.hook_list = ilvo_new(IlvoHookList, 1);
    ilvo_hook_list_init(signal.hook_list, sizeof(IlvoHook));
  }
  IlvoHook *hook = ilvo_hook_alloc(signal.hook_list);
  hook->func = reinterpret_cast<ilvopointer>(hook_func);
  hook->data = data;
  hook->destroy = destroy;
  signal.hook_list->seq_id = registry.hook_id;
  ilvo_hook_prepend(signal.hook_list, hook);
  registry.hook_id = signal.hook_list->seq_id;
  return hook->hook_id;
}

void rux_signal_remove_emission_hook(ilvouint signal_id, ilvouint hook_id) {
  ilvo_return_if_fail(signal_id > 0);
  ilvo_return_if_fail(hook_id > 0);
  const SignalRecord *signal = signal_record(signal_id);
  ilvo_return_if_fail(signal != NULL);
  if (!signal->hook_list || !ilvo_hook_destroy(signal->hook_list, hook_id))
    ilvo_warning("rux_signal_remove_emission_hook(): could not find hook (%u)", hook_id);
}

// ---------------------------------------------------------------------------
// Handlers

ilvouint rux_signal_connect(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                            ilvopointer func_data) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), 0);
  ilvo_return_val_if_fail(func != NULL, 0);
  return connect_by_name("rux_signal_connect", object, name, func, func_data, nullptr, FALSE, FALSE,
                         FALSE);
}

ilvouint rux_signal_connect_after(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                  ilvopointer func_data) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), 0);
  ilvo_return_val_if_fail(func != NULL, 0);
  return connect_by_name("rux_signal_connect_after", object, name, func, func_data, nullptr, FALSE,
                         TRUE, FALSE);
}

ilvouint rux_signal_connect_object(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                   RuxObject *slot_object) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), 0);
  ilvo_return_val_if_fail(func != NULL, 0);
  return connect_by_name("rux_signal_connect_object", object, name, func, slot_object, nullptr,
                         TRUE, FALSE, FALSE);
}

ilvouint rux_signal_connect_object_after(RuxObject *object, const ilvochar *name,
                                         RuxSignalFunc func, RuxObject *slot_object) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), 0);
  ilvo_return_val_if_fail(func != NULL, 0);
  return connect_by_name("rux_signal_connect_object_after", object, name, func, slot_object,
                         nullptr, TRUE, TRUE, FALSE);
}

ilvouint rux_signal_connect_full(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                 RuxCallbackMarshal marshal, ilvopointer func_data,
                                 IlvoDestroyNotify destroy_func, ilvoint object_signal,
                                 ilvoint after) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), 0);
  if (marshal)
    return connect_by_name("rux_signal_connect_full", object, name,
                           reinterpret_cast<RuxSignalFunc>(marshal), func_data, destroy_func,
                           object_signal, after, TRUE);
  return connect_by_name("rux_signal_connect_full", object, name, func, func_data, destroy_func,
                         object_signal, after, FALSE);
}

ilvouint rux_signal_connect_by_type(RuxObject *object, ilvouint signal_id, RuxSignalFunc func,
                                    ilvopointer func_data, IlvoDestroyNotify destroy_func,
                                    ilvoint object_signal, ilvoint after, ilvoint no_marshal) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(object->klass != NULL, 0);
  if (!class_has_signal(object->klass, signal_id)) {
    ilvo_warning("rux_signal_connect_by_type(): could not find signal id (%u) in the `%s' class "
                 "ancestry",
                 signal_id, object_type_name(object));
    return 0;
  }
  if (handler_pool.next_id == 0) {
    ilvo_warning("rux_signal_connect_by_type(): no handler ids left");
    return 0;
  }
  RuxHandler *handler = handler_new();
  handler->id = handler_pool.next_id++;
  handler->signal_id = signal_id;
  handler->object_signal = object_signal != FALSE;
  handler->after = after != FALSE;
  handler->no_marshal = no_marshal != FALSE;
  handler->func = func;
  handler->func_data = func_data;
  handler->destroy = destroy_func;
  handler_insert(object, handler);
  return handler->id;
}

void rux_signal_connect_while_alive(RuxObject *object, const ilvochar *name, RuxSignalFunc func,
                                    ilvopointer func_data, RuxObject *alive_object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(func != NULL);
  ilvo_return_if_fail(alive_object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (alive_object));
  connect_while_alive(object, rux_signal_connect(object, name, func, func_data), alive_object);
}

void rux_signal_connect_object_while_alive(RuxObject *object, const ilvochar *name,
                                           RuxSignalFunc func, RuxObject *alive_object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(func != NULL);
  ilvo_return_if_fail(alive_object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (alive_object));
  connect_while_alive(object, rux_signal_connect_object(object, name, func, alive_object),
                      alive_object);
}

void rux_signal_disconnect(RuxObject *object, ilvouint handler_id) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(handler_id > 0);
  if (RuxHandler *handler = find_handler(object, handler_id))
    handler_disconnect(object, handler);
  else
    ilvo_warning("rux_signal_disconnect(): could not find handler (%u)", handler_id);
}

void rux_signal_disconnect_by_func(RuxObject *object, RuxSignalFunc func, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(func != NULL);
  if (!disconnect_matching(object, [=](RuxHandler *h) {
        return h->func == func && h->func_data == data;
      }))
    ilvo_warning("rux_signal_disconnect_by_func(): could not find handler (0x%0lX) containing "
                 "data (0x%0lX)",
                 reinterpret_cast<ilvoulong>(func), reinterpret_cast<ilvoulong>(data));
}

void rux_signal_disconnect_by_data(RuxObject *object, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  if (!disconnect_matching(object, [=](RuxHandler *h) { return h->func_data == data; }))
    ilvo_warning("rux_signal_disconnect_by_data(): could not find handler containing data "
                 "(0x%0lX)",
                 reinterpret_cast<ilvoulong>(data));
}

void rux_signal_handler_block(RuxObject *object, ilvouint handler_id) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(handler_id > 0);
  if (RuxHandler *handler = find_handler(object, handler_id))
    handler_block(handler);
  else
    ilvo_warning("rux_signal_handler_block(): could not find handler (%u)", handler_id);
}

void rux_signal_handler_block_by_func(RuxObject *object, RuxSignalFunc func, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(func != NULL);
  if (!change_matching(
          object, [=](RuxHandler *h) { return h->func == func && h->func_data == data; },
          handler_block))
    ilvo_warning("rux_signal_handler_block_by_func(): could not find handler (0x%0lX) containing "
                 "data (0x%0lX)",
                 reinterpret_cast<ilvoulong>(func), reinterpret_cast<ilvoulong>(data));
}

void rux_signal_handler_block_by_data(RuxObject *object, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  if (!change_matching(object, [=](RuxHandler *h) { return h->func_data == data; }, handler_block))
    ilvo_warning("rux_signal_handler_block_by_data(): could not find handler containing data "
                 "(0x%0lX)",
                 reinterpret_cast<ilvoulong>(data));
}

void rux_signal_handler_unblock(RuxObject *object, ilvouint handler_id) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(handler_id > 0);
  RuxHandler *handler = find_handler(object, handler_id);
  if (!handler)
    ilvo_warning("rux_signal_handler_unblock(): could not find handler (%u)", handler_id);
  else if (handler->blocked == 0)
    ilvo_warning("rux_signal_handler_unblock(): handler (%u) is not blocked", handler_id);
  else
    handler->blocked -= 1;
}

void rux_signal_handler_unblock_by_func(RuxObject *object, RuxSignalFunc func, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(func != NULL);
  if (!change_matching(
          object,
          [=](RuxHandler *h) { return h->blocked > 0 && h->func == func && h->func_data == data; },
          [](RuxHandler *h) { h->blocked -= 1; }))
    ilvo_warning("rux_signal_handler_unblock_by_func(): could not find blocked handler (0x%0lX) "
                 "containing data (0x%0lX)",
                 reinterpret_cast<ilvoulong>(func), reinterpret_cast<ilvoulong>(data));
}

void rux_signal_handler_unblock_by_data(RuxObject *object, ilvopointer data) {
  ilvo_return_if_fail(object != NULL);
  if (!change_matching(
          object, [=](RuxHandler *h) { return h->blocked > 0 && h->func_data == data; },
          [](RuxHandler *h) { h->blocked -= 1; }))
    ilvo_warning("rux_signal_handler_unblock_by_data(): could not find blocked handler "
                 "containing data (0x%0lX)",
                 reinterpret_cast<ilvoulong>(data));
}

ilvouint rux_signal_handler_pending(RuxObject *object, ilvouint signal_id,
                                    ilvoboolean may_be_blocked) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(signal_id >= 1, 0);
  if (!(object->flags & RUX_CONNECTED)) return 0;
  for (RuxHandler *h = first_handler_of(object, signal_id); h && h->signal_id == signal_id;
       h = h->next)
    if (h->id != 0 && (may_be_blocked || h->blocked == 0)) return h->id;
  return 0;
}

ilvouint rux_signal_handler_pending_by_func(RuxObject *object, ilvouint signal_id,
                                            ilvoboolean may_be_blocked, RuxSignalFunc func,
                                            ilvopointer data) {
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(func != NULL, 0);
  ilvo_return_val_if_fail(signal_id >= 1, 0);
  if (!(object->flags & RUX_CONNECTED)) return 0;
  for (RuxHandler *h = first_handler_of(object, signal_id); h && h->signal_id == signal_id;
       h = h->next)
    if (h->id != 0 && (may_be_blocked || h->blocked == 0) && h->func == func &&
        h->func_data == data)
      return h->id;
  return 0;
}

ilvoboolean rux_signal_handler_pending_by_id(RuxObject *object, ilvouint handler_id,
                                             ilvoboolean may_be_blocked) {
  ilvo_return_val_if_fail(object != NULL, FALSE);
  ilvo_return_val_if_fail(handler_id > 0, FALSE);
  RuxHandler *handler = find_handler(object, handler_id);
  return handler && (may_be_blocked || handler->blocked == 0);
}

// The first handler goes last, so that the list head is rewritten once.
// Every handler released is marked dead too: one that a running emission
// still holds must not be called again, nor found (and released a second
// time) by a disconnect.
void rux_signal_handlers_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  RuxHandler *first = first_handler(object);
  if (!first) return;
  handler_ref(first);
  walk_handlers(object, first->next, [object](RuxHandler *handler) {
    if (handler->id != 0) handler_disconnect(object, handler);
  });
  if (first->id != 0) handler_disconnect(object, first);
  handler_unref(object, first);
}

void rux_signal_set_funcs(RuxSignalMarshal marshal_func, IlvoDestroyNotify destroy_func) {
  handler_pool.global_marshal = marshal_func;
  handler_pool.global_destroy_notify = destroy_func;
}
