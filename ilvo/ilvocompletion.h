/* Prefix completion over a set of items.
 *
 * The completion holds items (any pointers) and a function that gives
 * each item's text; NULL takes the items for zero-terminated strings.
 * ilvo_completion_complete answers the items whose text begins with a
 * prefix and the longest text that all of them begin with, which is how
 * far the prefix can be extended without choosing between them.  The
 * completion never owns the items, nor the texts the function answers. */
#ifndef ILVO_COMPLETION_H
#define ILVO_COMPLETION_H

#include "ilvolist.h"
#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef ilvochar *(*IlvoCompletionFunc)(ilvopointer item);
typedef struct _IlvoCompletion IlvoCompletion;

IlvoCompletion *ilvo_completion_new(IlvoCompletionFunc func);
/* Adds the list's items in their order; the list itself stays the
 * caller's. */
void ilvo_completion_add_items(IlvoCompletion *completion, IlvoList *items);
/* The items whose text begins with prefix, in the order they were added;
 * the list belongs to the completion and lasts until its next call.  When
 * new_prefix is not NULL it receives a new string, the longest common
 * beginning of those texts, or NULL when no item matches.  An item
 * without text (NULL) never matches. */
IlvoList *ilvo_completion_complete(IlvoCompletion *completion, const ilvochar *prefix,
                                   ilvochar **new_prefix);
/* Frees the completion, not its items. */
void ilvo_completion_free(IlvoCompletion *completion);

ILVO_END_DECLS

#endif /* ILVO_COMPLETION_H */
