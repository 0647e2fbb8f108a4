// Hook lists.  A hook's record lives while anyone holds a reference: the
// list holds one from insertion until the hook is destroyed, and each walk
// holds one on the hook it stands on.  Destroyed hooks therefore stay
// linked, id 0 and inactive, until the walks over them have moved on.
#include "ilvohook.h"

#include "ilvolog.h"
#include "ilvomem.h"

namespace {

// A destroyed hook fails here through its id of 0, and a hook whose ACTIVE flag a caller has
// cleared fails too. A hook already running passes only when the walk permits recursion.
bool may_visit(IlvoHook *hook, bool may_be_in_call) {
  return ILVO_HOOK_IS_VALID(hook) && (may_be_in_call || !ILVO_HOOK_IN_CALL(hook));
}

// The search starts at hook itself, so a walk moving on passes hook->next. No reference is taken;
// callers that keep the answer must take one.
IlvoHook *first_visitable(IlvoHook *hook, bool may_be_in_call) {
  while (hook && !may_visit(hook, may_be_in_call)) hook = hook->next;
  return hook;
}

// Shared by ilvo_hook_free and the last unref. The finalizer sees the record while its memory is
// still valid, but on the unref path destroy_link has already cleared func, data and destroy.
void free_record(IlvoHookList *hook_list, IlvoHook *hook) {
  if (hook_list->hook_finalize) hook_list->hook_finalize(hook_list, hook);
  ilvo_free(hook);
}

// The head moves only if this hook is the head. The hook's own links are cleared last, because
// both neighbours are reached through them.
void unlink_hook(IlvoHookList *hook_list, IlvoHook *hook) {
  if (hook->prev)
    hook->prev->next = hook->next;
  else if (hook_list->hooks == hook)
    hook_list->hooks = hook->next;
  if (hook->next) hook->next->prev = hook->prev;
  hook->next = hook->prev = nullptr;
}

// Calls each visitable hook through call, which answers whether to keep
// it.  The hook is referenced and marked IN_CALL while call runs.
template <typename Call>
void run_hooks(IlvoHookList *hook_list, bool may_recurse, Call call) {
  // first_valid takes a reference and next_valid hands it on, so leaving this loop early would
  // leak one. The next link is read after the call, so a hook appended by a callback is still
  // reached.
  for (IlvoHook *hook = ilvo_hook_first_valid(hook_list, may_recurse); hook;
       hook = ilvo_hook_next_valid(hook_list, hook, may_recurse)) {
    // With recursion, an inner run finds the flag already set and leaves it set on return; only
    // the outermost call, which saw it clear, clears it.
    bool was_in_call = ILVO_HOOK_IN_CALL(hook);
    hook->flags |= ILVO_HOOK_FLAG_IN_CALL;
    bool keep = call(hook);
    if (!was_in_call) hook->flags &= ~ILVO_HOOK_FLAG_IN_CALL;
    // The flag is reset before this because unref does not free a hook marked IN_CALL. The walk's
    // own reference keeps the record readable until next_valid has moved on.
    if (!keep) ilvo_hook_destroy_link(hook_list, hook);
  }
}

// Answers the first match in list order without taking a reference, so the pointer is good only
// while the hook stays in the list.
template <typename Match>
IlvoHook *find_hook(IlvoHookList *hook_list, bool need_valids, Match match) {
  for (IlvoHook *hook = hook_list->hooks; hook; hook = hook->next)
    if ((!need_valids || ILVO_HOOK_IS_VALID(hook)) && match(hook)) return hook;
  return nullptr;
}

// The record keeps func as an untyped pointer. The run function picks the type, so a list must be
// invoked in the form its functions were written for.
template <typename Func>
Func func_of(IlvoHook *hook) {
  return reinterpret_cast<Func>(hook->func);
}

}  // namespace

// Any hooks already on the list are dropped without being destroyed, and hook_finalize is reset,
// so set the finalizer after this call. Ids start over: the first hook inserted gets 1.
void ilvo_hook_list_init(IlvoHookList *hook_list, ilvouint hook_size) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook_size >= sizeof(IlvoHook));
  hook_list->seq_id = 0;
  hook_list->hook_size = hook_size;
  hook_list->is_setup = TRUE;
  hook_list->hooks = nullptr;
  hook_list->hook_finalize = nullptr;
}

// The next hook is referenced before the current one is released, so no
// notifier or finalizer can free the record the loop goes on with.
void ilvo_hook_list_clear(IlvoHookList *hook_list) {
  ilvo_return_if_fail(hook_list != nullptr);
  if (!hook_list->is_setup) return;
  // Cleared first, so a notifier that tries to allocate or insert a hook during the clearing is
  // refused.
  hook_list->is_setup = FALSE;
  IlvoHook *hook = hook_list->hooks;
  if (hook) ilvo_hook_ref(hook_list, hook);
  while (hook) {
    ilvo_hook_destroy_link(hook_list, hook);
    // Read only after the destroy, since the notifier may have changed the neighbours. The loop's
    // own reference on hook keeps this field readable once the list's reference is gone.
    IlvoHook *next = hook->next;
    if (next) ilvo_hook_ref(hook_list, next);
    ilvo_hook_unref(hook_list, hook);
    hook = next;
  }
}

// Zeroed links, id and count are what ILVO_HOOK_IS_UNLINKED tests, so a fresh record is ready for
// insertion or for ilvo_hook_free.
IlvoHook *ilvo_hook_alloc(IlvoHookList *hook_list) {
  ilvo_return_val_if_fail(hook_list != nullptr, nullptr);
  ilvo_return_val_if_fail(hook_list->is_setup, nullptr);
  auto *hook = static_cast<IlvoHook *>(ilvo_malloc0(hook_list->hook_size));
  hook->flags = ILVO_HOOK_FLAG_ACTIVE;
  return hook;
}

// Runs the list's finalizer but not the hook's destroy notifier. An inserted hook does not pass
// the unlinked check and must go through destroy instead.
void ilvo_hook_free(IlvoHookList *hook_list, IlvoHook *hook) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook != nullptr);
  ilvo_return_if_fail(ILVO_HOOK_IS_UNLINKED(hook));
  free_record(hook_list, hook);
}

// A count of 0 means the hook was never inserted or is on its way out, so it cannot be revived
// here.
IlvoHook *ilvo_hook_ref(IlvoHookList *hook_list, IlvoHook *hook) {
  ilvo_return_val_if_fail(hook_list != nullptr, nullptr);
  ilvo_return_val_if_fail(hook != nullptr, nullptr);
  ilvo_return_val_if_fail(hook->ref_count > 0, nullptr);
  ++hook->ref_count;
  return hook;
}

void ilvo_hook_unref(IlvoHookList *hook_list, IlvoHook *hook) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook != nullptr);
  ilvo_return_if_fail(hook->ref_count > 0);
  if (--hook->ref_count > 0) return;
  // The last reference may go only after destroy_link has cleared the id. An extra unref on a live
  // hook is caught here rather than freeing it.
  ilvo_return_if_fail(hook->hook_id == 0);
  ilvo_return_if_fail(!ILVO_HOOK_IN_CALL(hook));
  unlink_hook(hook_list, hook);
  free_record(hook_list, hook);
}

// The sibling must belong to this list, which is not checked. Ids follow the order of insertion,
// not position: a hook prepended after hooks 1 and 2 gets 3.
void ilvo_hook_insert_before(IlvoHookList *hook_list, IlvoHook *sibling, IlvoHook *hook) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook_list->is_setup);
  ilvo_return_if_fail(hook != nullptr);
  ilvo_return_if_fail(ILVO_HOOK_IS_UNLINKED(hook));
  hook->hook_id = ++hook_list->seq_id;
  hook->ref_count = 1;
  IlvoHook *prev = nullptr;
  if (sibling) {
    prev = sibling->prev;
  } else {
    // Appending walks the whole list to find its last node. On an empty list prev stays null and
    // the hook becomes the head.
    for (prev = hook_list->hooks; prev && prev->next; prev = prev->next) {
    }
  }
  hook->prev = prev;
  hook->next = sibling;
  if (sibling) sibling->prev = hook;
  if (prev)
    prev->next = hook;
  else
    hook_list->hooks = hook;
}

// On an empty list the sibling is null, which turns this into an append with the same result.
void ilvo_hook_prepend(IlvoHookList *hook_list, IlvoHook *hook) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_hook_insert_before(hook_list, hook_list->hooks, hook);
}

void ilvo_hook_append(IlvoHookList *hook_list, IlvoHook *hook) {
  ilvo_hook_insert_before(hook_list, nullptr, hook);
}

// An unknown id answers FALSE, and so does the id of a hook destroyed earlier.
ilvoboolean ilvo_hook_destroy(IlvoHookList *hook_list, ilvouint hook_id) {
  IlvoHook *hook = ilvo_hook_get(hook_list, hook_id);
  if (!hook) return FALSE;
  ilvo_hook_destroy_link(hook_list, hook);
  return TRUE;
}

// The notifier runs while the list's reference is still held, so it may
// use the hook; a second destroy finds id 0 and does nothing.
void ilvo_hook_destroy_link(IlvoHookList *hook_list, IlvoHook *hook) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook != nullptr);
  if (hook->hook_id == 0) return;
  // Cleared before the notifier runs, so lookups by id and nested destroys no longer reach this
  // hook.
  hook->hook_id = 0;
  hook->flags &= ~ILVO_HOOK_FLAG_ACTIVE;
  if (hook->destroy) hook->destroy(hook->data);
  hook->destroy = nullptr;
  hook->func = nullptr;
  hook->data = nullptr;
  // Without a walk or another holder this frees the record, so a caller must not touch the hook
  // afterwards unless it has its own reference.
  ilvo_hook_unref(hook_list, hook);
}

// Inactive hooks are found as well, as long as they have not been destroyed.
IlvoHook *ilvo_hook_get(IlvoHookList *hook_list, ilvouint hook_id) {
  ilvo_return_val_if_fail(hook_list != nullptr, nullptr);
  ilvo_return_val_if_fail(hook_id > 0, nullptr);
  return find_hook(hook_list, false, [hook_id](IlvoHook *h) { return h->hook_id == hook_id; });
}

IlvoHook *ilvo_hook_find_func(IlvoHookList *hook_list, ilvoboolean need_valids, ilvopointer func) {
  ilvo_return_val_if_fail(hook_list != nullptr, nullptr);
  ilvo_return_val_if_fail(func != nullptr, nullptr);
  return find_hook(hook_list, need_valids, [func](IlvoHook *h) { return h->func == func; });
}

// Null data is a permitted search value. Without need_valids it can also match a destroyed hook
// still linked, whose data was cleared.
IlvoHook *ilvo_hook_find_data(IlvoHookList *hook_list, ilvoboolean need_valids, ilvopointer data) {
  ilvo_return_val_if_fail(hook_list != nullptr, nullptr);
  return find_hook(hook_list, need_valids, [data](IlvoHook *h) { return h->data == data; });
}

IlvoHook *ilvo_hook_first_valid(IlvoHookList *hook_list, ilvoboolean may_be_in_call) {
  ilvo_return_val_if_fail(hook_list != nullptr, nullptr);
  IlvoHook *hook = first_visitable(hook_list->hooks, may_be_in_call);
  return hook ? ilvo_hook_ref(hook_list, hook) : nullptr;
}

IlvoHook *ilvo_hook_next_valid(IlvoHookList *hook_list, IlvoHook *hook,
                               ilvoboolean may_be_in_call) {
  ilvo_return_val_if_fail(hook_list != nullptr, nullptr);
  if (!hook) return nullptr;
  IlvoHook *next = first_visitable(hook->next, may_be_in_call);
  // The next hook is referenced before the current one is released, because that release may free
  // the record and run a finalizer. A caller stopping early must unref the hook it stands on.
  if (next) ilvo_hook_ref(hook_list, next);
  ilvo_hook_unref(hook_list, hook);
  return next;
}

void ilvo_hook_list_invoke(IlvoHookList *hook_list, ilvoboolean may_recurse) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook_list->is_setup);
  run_hooks(hook_list, may_recurse, [](IlvoHook *hook) {
    // A hook without a func is skipped but stays in the list; ilvo_hook_list_invoke_check keeps
    // such a hook too.
    if (hook->func) func_of<IlvoHookFunc>(hook)(hook->data);
    return true;
  });
}

void ilvo_hook_list_invoke_check(IlvoHookList *hook_list, ilvoboolean may_recurse) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook_list->is_setup);
  run_hooks(hook_list, may_recurse, [](IlvoHook *hook) {
    return !hook->func || func_of<IlvoHookCheckFunc>(hook)(hook->data);
  });
}

// The marshaller gets the hook itself, even one whose func is null, and data here is the caller's
// argument, not hook->data.
void ilvo_hook_list_marshal(IlvoHookList *hook_list, ilvoboolean may_recurse,
                            IlvoHookMarshaller marshaller, ilvopointer data) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook_list->is_setup);
  ilvo_return_if_fail(marshaller != nullptr);
  run_hooks(hook_list, may_recurse, [=](IlvoHook *hook) {
    marshaller(hook, data);
    return true;
  });
}

void ilvo_hook_list_marshal_check(IlvoHookList *hook_list, ilvoboolean may_recurse,
                                  IlvoHookCheckMarshaller marshaller, ilvopointer data) {
  ilvo_return_if_fail(hook_list != nullptr);
  ilvo_return_if_fail(hook_list->is_setup);
  ilvo_return_if_fail(marshaller != nullptr);
  run_hooks(hook_list, may_recurse,
            [=](IlvoHook *hook) { return marshaller(hook, data) != FALSE; });
}
