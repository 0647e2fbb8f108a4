/* Hook lists: ordered lists of callbacks that may be added and destroyed
 * while the list runs.
 *
 * The list holds one reference on each hook it contains, and whoever walks
 * the list holds one on the hook being called.  Destroying a hook clears
 * its id and its ACTIVE flag and runs its notifier at once, but the record
 * stays linked (and is passed over by every walk) until its last reference
 * goes; only then is it unlinked, finalised and freed.  So a hook may
 * destroy itself, or any other hook, from inside its own call.
 *
 * Records are hook_size bytes, at least sizeof (IlvoHook); callers that
 * need more fields declare a record that starts with an IlvoHook. */
#ifndef ILVO_HOOK_H
#define ILVO_HOOK_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoHook IlvoHook;
typedef struct _IlvoHookList IlvoHookList;

typedef void (*IlvoHookFunc)(ilvopointer data);
typedef ilvoboolean (*IlvoHookCheckFunc)(ilvopointer data);
typedef void (*IlvoHookMarshaller)(IlvoHook *hook, ilvopointer data);
typedef ilvoboolean (*IlvoHookCheckMarshaller)(IlvoHook *hook, ilvopointer data);
typedef ilvoboolean (*IlvoHookFindFunc)(IlvoHook *hook, ilvopointer data);
/* Called once for each hook just before its record is freed. */
typedef void (*IlvoHookFinalizeFunc)(IlvoHookList *hook_list, IlvoHook *hook);

typedef enum {
  ILVO_HOOK_FLAG_ACTIVE = 1 << 0,
  ILVO_HOOK_FLAG_IN_CALL = 1 << 1,
  ILVO_HOOK_FLAG_MASK = 0x0f
} IlvoHookFlagMask;
/* The first flag bit left to the caller. */
#define ILVO_HOOK_FLAG_USER_SHIFT (4)

struct _IlvoHookList {
  ilvouint seq_id; /* the id the last inserted hook got */
  ilvouint hook_size;
  ilvouint is_setup : 1;
  IlvoHook *hooks;
  IlvoHookFinalizeFunc hook_finalize;
};

struct _IlvoHook {
  ilvopointer data;
  IlvoHook *next;
  IlvoHook *prev;
  ilvouint ref_count;
  ilvouint hook_id; /* 0 once destroyed */
  ilvouint flags;
  ilvopointer func;
  IlvoDestroyNotify destroy;
};

#define ILVO_HOOK_ACTIVE(hook) ((((IlvoHook *)(hook))->flags & ILVO_HOOK_FLAG_ACTIVE) != 0)
#define ILVO_HOOK_IN_CALL(hook) ((((IlvoHook *)(hook))->flags & ILVO_HOOK_FLAG_IN_CALL) != 0)
#define ILVO_HOOK_IS_VALID(hook) (((IlvoHook *)(hook))->hook_id != 0 && ILVO_HOOK_ACTIVE(hook))
#define ILVO_HOOK_IS_UNLINKED(hook)                                            \
  (((IlvoHook *)(hook))->next == NULL && ((IlvoHook *)(hook))->prev == NULL && \
   ((IlvoHook *)(hook))->hook_id == 0 && ((IlvoHook *)(hook))->ref_count == 0)

/* hook_size is at least sizeof (IlvoHook). */
void ilvo_hook_list_init(IlvoHookList *hook_list, ilvouint hook_size);
/* Destroys every hook; records still in a call are freed when it ends. */
void ilvo_hook_list_clear(IlvoHookList *hook_list);

/* A zeroed record of the list's hook_size with the ACTIVE flag.  It
 * belongs to the caller until it is inserted. */
IlvoHook *ilvo_hook_alloc(IlvoHookList *hook_list);
/* Frees a hook that was never inserted. */
void ilvo_hook_free(IlvoHookList *hook_list, IlvoHook *hook);
IlvoHook *ilvo_hook_ref(IlvoHookList *hook_list, IlvoHook *hook);
void ilvo_hook_unref(IlvoHookList *hook_list, IlvoHook *hook);

/* Inserting gives the hook ++seq_id as its id and the list's reference. */
void ilvo_hook_prepend(IlvoHookList *hook_list, IlvoHook *hook);
void ilvo_hook_append(IlvoHookList *hook_list, IlvoHook *hook);
/* A NULL sibling appends. */
void ilvo_hook_insert_before(IlvoHookList *hook_list, IlvoHook *sibling, IlvoHook *hook);

/* Destroys the hook with that id; answers whether there was one. */
ilvoboolean ilvo_hook_destroy(IlvoHookList *hook_list, ilvouint hook_id);
void ilvo_hook_destroy_link(IlvoHookList *hook_list, IlvoHook *hook);

/* The hook with that id, or NULL. */
IlvoHook *ilvo_hook_get(IlvoHookList *hook_list, ilvouint hook_id);
/* The first hook with that func, or with that data; with need_valids,
 * destroyed and inactive hooks are passed over. */
IlvoHook *ilvo_hook_find_func(IlvoHookList *hook_list, ilvoboolean need_valids, ilvopointer func);
IlvoHook *ilvo_hook_find_data(IlvoHookList *hook_list, ilvoboolean need_valids, ilvopointer data);

/* Walking by hand: first_valid answers the first valid hook with a
 * reference taken; next_valid drops the reference on hook and answers the
 * next valid one, referenced.  Unless may_be_in_call, hooks that are
 * running are passed over. */
IlvoHook *ilvo_hook_first_valid(IlvoHookList *hook_list, ilvoboolean may_be_in_call);
IlvoHook *ilvo_hook_next_valid(IlvoHookList *hook_list, IlvoHook *hook, ilvoboolean may_be_in_call);

/* Calls each valid hook's func as an IlvoHookFunc with its data.  Unless
 * may_recurse, a hook already running is not called again. */
void ilvo_hook_list_invoke(IlvoHookList *hook_list, ilvoboolean may_recurse);
/* Calls each func as an IlvoHookCheckFunc; destroys hooks answering FALSE. */
void ilvo_hook_list_invoke_check(IlvoHookList *hook_list, ilvoboolean may_recurse);
/* Calls marshaller (hook, data) for each valid hook. */
void ilvo_hook_list_marshal(IlvoHookList *hook_list, ilvoboolean may_recurse,
                            IlvoHookMarshaller marshaller, ilvopointer data);
/* As ilvo_hook_list_marshal; destroys each hook whose marshaller answers
 * FALSE. */
void ilvo_hook_list_marshal_check(IlvoHookList *hook_list, ilvoboolean may_recurse,
                                  IlvoHookCheckMarshaller marshaller, ilvopointer data);

ILVO_END_DECLS

#endif /* ILVO_HOOK_H */
