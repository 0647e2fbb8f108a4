/* Doubly and singly linked lists.
 *
 * A list is a pointer to its first node; NULL is the empty list.  Every
 * call that may change the first node answers the new head, which the
 * caller stores back.  The lists own their nodes, never the data: freeing
 * a list releases the nodes only. */
#ifndef ILVO_LIST_H
#define ILVO_LIST_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoList IlvoList;
struct _IlvoList {
  ilvopointer data;
  IlvoList *next;
  IlvoList *prev;
};

typedef struct _IlvoSList IlvoSList;
struct _IlvoSList {
  ilvopointer data;
  IlvoSList *next;
};

/* A single node with NULL data and links. */
IlvoList *ilvo_list_alloc(void);
/* Frees every node of the list. */
void ilvo_list_free(IlvoList *list);
/* Frees one node; its neighbours are not touched. */
void ilvo_list_free_1(IlvoList *list);
IlvoList *ilvo_list_append(IlvoList *list, ilvopointer data);
IlvoList *ilvo_list_prepend(IlvoList *list, ilvopointer data);
/* A negative position or one past the end appends. */
IlvoList *ilvo_list_insert(IlvoList *list, ilvopointer data, ilvoint position);
/* Inserts after every element that does not compare greater; func is
 * called (data, element data). */
IlvoList *ilvo_list_insert_sorted(IlvoList *list, ilvopointer data, IlvoCompareFunc func);
IlvoList *ilvo_list_concat(IlvoList *list1, IlvoList *list2);
/* Removes and frees the first node holding data. */
IlvoList *ilvo_list_remove(IlvoList *list, ilvoconstpointer data);
/* Unlinks the node without freeing it; it becomes a list of its own. */
IlvoList *ilvo_list_remove_link(IlvoList *list, IlvoList *link);
IlvoList *ilvo_list_reverse(IlvoList *list);
/* New nodes, the same data. */
IlvoList *ilvo_list_copy(IlvoList *list);
IlvoList *ilvo_list_nth(IlvoList *list, ilvouint n);
ilvopointer ilvo_list_nth_data(IlvoList *list, ilvouint n);
IlvoList *ilvo_list_find(IlvoList *list, ilvoconstpointer data);
/* The first node for which func (node data, data) answers 0. */
IlvoList *ilvo_list_find_custom(IlvoList *list, ilvoconstpointer data, IlvoCompareFunc func);
/* The index of the node, or -1. */
ilvoint ilvo_list_position(IlvoList *list, IlvoList *link);
/* The index of the first node holding data, or -1. */
ilvoint ilvo_list_index(IlvoList *list, ilvoconstpointer data);
IlvoList *ilvo_list_last(IlvoList *list);
IlvoList *ilvo_list_first(IlvoList *list);
ilvouint ilvo_list_length(IlvoList *list);
/* func may free the node it is given, not others. */
void ilvo_list_foreach(IlvoList *list, IlvoFunc func, ilvopointer user_data);
/* Stable merge sort. */
IlvoList *ilvo_list_sort(IlvoList *list, IlvoCompareFunc compare_func);

#define ilvo_list_previous(list) ((list) ? (((IlvoList *)(list))->prev) : NULL)
#define ilvo_list_next(list) ((list) ? (((IlvoList *)(list))->next) : NULL)

IlvoSList *ilvo_slist_alloc(void);
void ilvo_slist_free(IlvoSList *list);
void ilvo_slist_free_1(IlvoSList *list);
IlvoSList *ilvo_slist_append(IlvoSList *list, ilvopointer data);
IlvoSList *ilvo_slist_prepend(IlvoSList *list, ilvopointer data);
IlvoSList *ilvo_slist_insert(IlvoSList *list, ilvopointer data, ilvoint position);
IlvoSList *ilvo_slist_insert_sorted(IlvoSList *list, ilvopointer data, IlvoCompareFunc func);
IlvoSList *ilvo_slist_concat(IlvoSList *list1, IlvoSList *list2);
IlvoSList *ilvo_slist_remove(IlvoSList *list, ilvoconstpointer data);
IlvoSList *ilvo_slist_remove_link(IlvoSList *list, IlvoSList *link);
IlvoSList *ilvo_slist_reverse(IlvoSList *list);
IlvoSList *ilvo_slist_copy(IlvoSList *list);
IlvoSList *ilvo_slist_nth(IlvoSList *list, ilvouint n);
ilvopointer ilvo_slist_nth_data(IlvoSList *list, ilvouint n);
IlvoSList *ilvo_slist_find(IlvoSList *list, ilvoconstpointer data);
IlvoSList *ilvo_slist_find_custom(IlvoSList *list, ilvoconstpointer data, IlvoCompareFunc func);
ilvoint ilvo_slist_position(IlvoSList *list, IlvoSList *link);
ilvoint ilvo_slist_index(IlvoSList *list, ilvoconstpointer data);
IlvoSList *ilvo_slist_last(IlvoSList *list);
ilvouint ilvo_slist_length(IlvoSList *list);
void ilvo_slist_foreach(IlvoSList *list, IlvoFunc func, ilvopointer user_data);
IlvoSList *ilvo_slist_sort(IlvoSList *list, IlvoCompareFunc compare_func);

#define ilvo_slist_next(slist) ((slist) ? (((IlvoSList *)(slist))->next) : NULL)

ILVO_END_DECLS

#endif /* ILVO_LIST_H */
