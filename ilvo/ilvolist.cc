// Doubly and singly linked lists.  Both kinds share one set of templates;
// the only difference is the prev link, which set_prev keeps for IlvoList
// and which singly linked lists replace by walking from the head.
#include "ilvolist.h"

#include <type_traits>

#include "ilvomem.h"

namespace {

// Used with if constexpr, so code touching prev is compiled for IlvoList alone.
template <typename Node>
constexpr bool kDoubly = std::is_same_v<Node, IlvoList>;

// Accepts a null node, which lets callers pass the neighbour past the end of a list without
// testing it.
template <typename Node>
void set_prev(Node *node, Node *prev) {
  if constexpr (kDoubly<Node>) {
    if (node) node->prev = prev;
  }
}

// The zeroed record starts with null links, so a new node is a complete list of one.
template <typename Node>
Node *node_new(ilvopointer data) {
  Node *node = ilvo_new0(Node, 1);
  node->data = data;
  return node;
}

// Frees nodes from the given one onward, not what their data points at. The next link is read
// before the node holding it is freed.
template <typename Node>
void free_all(Node *list) {
  while (list) {
    Node *next = list->next;
    ilvo_free(list);
    list = next;
  }
}

template <typename Node>
Node *last(Node *list) {
  if (list)
    while (list->next) list = list->next;
  return list;
}

// Counts from 0 and answers null past the end: in a list of three, n = 2 is the last node and n =
// 3 gives null.
template <typename Node>
Node *nth(Node *list, ilvouint n) {
  while (list && n-- > 0) list = list->next;
  return list;
}

// The node in front of link, or NULL when link is the head or not in list.
template <typename Node>
Node *predecessor(Node *list, Node *link) {
  if constexpr (kDoubly<Node>) {
    (void)list;
    // Constant time, but nothing here checks that link belongs to list.
    return link->prev;
  } else {
    // Stops at the node whose next is link. No node points at the head, so for the head the walk
    // runs off the end and answers null.
    for (; list && list->next != link; list = list->next) {
    }
    return list;
  }
}

// Links node behind `before` (NULL: in front of the head); answers the head.
template <typename Node>
Node *link_after(Node *head, Node *before, Node *node) {
  // The follower is read before any link changes. With A, C and before = A, it is C: node points
  // to C, C back to node, node back to A, and last A to node. With no head and no before, node
  // stands alone.
  Node *after = before ? before->next : head;
  node->next = after;
  set_prev(after, node);
  set_prev(node, before);
  if (!before) return node;
  before->next = node;
  return head;
}

// Each call walks to the end, so building a long list this way takes quadratic time; prepending
// and then reversing is linear.
template <typename Node>
Node *append(Node *list, ilvopointer data) {
  return link_after(list, last(list), node_new<Node>(data));
}

// Prepending to a node inside a doubly linked list puts the new node
// between that node and its predecessor.
template <typename Node>
Node *prepend(Node *list, ilvopointer data) {
  Node *node = node_new<Node>(data);
  if constexpr (kDoubly<Node>) {
    if (list && list->prev) {
      // The answer is dropped because it would be the node passed in. The caller gets the new
      // node, which here is not the head of the whole list.
      link_after(list, list->prev, node);
      return node;
    }
  }
  // The cast gives the template a Node pointer to deduce from; a bare nullptr would not compile.
  return link_after(list, static_cast<Node *>(nullptr), node);
}

// A negative position appends, and so does one past the end. With A, B, C, position 1 finds A at
// index 0 and gives A, new, B, C; position 9 finds nothing and falls back to the last node.
template <typename Node>
Node *insert(Node *list, ilvopointer data, ilvoint position) {
  if (position < 0) return append(list, data);
  if (position == 0) return prepend(list, data);
  Node *before = nth(list, (ilvouint)position - 1);
  return link_after(list, before ? before : last(list), node_new<Node>(data));
}

// The list must already be sorted by func, which is called with the new data first. Equal items
// keep their order of arrival: inserting 3 into 1, 3, 5 puts it behind the existing 3. Without
// func nothing is inserted.
template <typename Node>
Node *insert_sorted(Node *list, ilvopointer data, IlvoCompareFunc func) {
  if (!func) return list;
  Node *before = nullptr;
  for (Node *node = list; node && func(data, node->data) >= 0; node = node->next) before = node;
  return link_after(list, before, node_new<Node>(data));
}

// Joins the nodes themselves without copying, so list2 must not be freed separately afterwards. It
// must be the head of a separate list; a node already in list1 would close a loop.
template <typename Node>
Node *concat(Node *list1, Node *list2) {
  if (!list2) return list1;
  if (!list1) return list2;
  Node *tail = last(list1);
  tail->next = list2;
  set_prev(list2, tail);
  return list1;
}

// The node is detached but not freed, and passes to the caller. Use the answer as the new head,
// since removing the first node changes it.
template <typename Node>
Node *remove_link(Node *list, Node *link) {
  if (!list || !link) return list;
  Node *before = predecessor(list, link);
  if (before)
    before->next = link->next;
  else if (link == list)
    list = link->next;
  else
    return list;  // not a node of this list
  // Must come before link->next is cleared. When the head was removed, before is null, which gives
  // the new head the null prev it needs.
  set_prev(link->next, before);
  link->next = nullptr;
  set_prev(link, static_cast<Node *>(nullptr));
  return list;
}

// Compares the data pointers, not what they point at.
template <typename Node>
Node *find(Node *list, ilvoconstpointer data) {
  while (list && list->data != data) list = list->next;
  return list;
}

// Takes out only the first match and frees its node, leaving the data to the caller.
template <typename Node>
Node *remove(Node *list, ilvoconstpointer data) {
  Node *link = find(list, data);
  if (!link) return list;
  list = remove_link(list, link);
  ilvo_free(link);
  return list;
}

// Moves each node to the front of the reversed part. From A, B, C it grows as A, then B, A, then
// C, B, A.
template <typename Node>
Node *reverse(Node *list) {
  Node *reversed = nullptr;
  while (list) {
    Node *next = list->next;
    list->next = reversed;
    set_prev(reversed, list);
    reversed = list;
    list = next;
  }
  // The new head was the old tail and still has its former predecessor in prev.
  set_prev(reversed, static_cast<Node *>(nullptr));
  return reversed;
}

// The new nodes share the data pointers with the old ones. Keeping the tail makes each link a
// constant-time step; in the first round both head and tail are null, so the node becomes the
// head.
template <typename Node>
Node *copy(Node *list) {
  Node *head = nullptr, *tail = nullptr;
  for (; list; list = list->next) {
    Node *node = node_new<Node>(list->data);
    head = link_after(head, tail, node);
    tail = node;
  }
  return head;
}

// The comparison gets the node's data first and the wanted data second, the reverse of
// insert_sorted.
template <typename Node>
Node *find_custom(Node *list, ilvoconstpointer data, IlvoCompareFunc func) {
  if (!func) return nullptr;
  while (list && func(list->data, data) != 0) list = list->next;
  return list;
}

// Counts from 0 and answers -1 when nothing matches or the list is empty.
template <typename Node, typename Match>
ilvoint index_where(Node *list, Match match) {
  for (ilvoint i = 0; list; list = list->next, ++i)
    if (match(list)) return i;
  return -1;
}

template <typename Node>
ilvouint length(Node *list) {
  ilvouint n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

template <typename Node>
void call_each(Node *list, IlvoFunc func, ilvopointer user_data) {
  if (!func) return;
  while (list) {
    // Read before the call, so func may free the node being visited, but it must not free the one
    // after it.
    Node *next = list->next;
    func(list->data, user_data);
    list = next;
  }
}

// Stable merge of two sorted runs linked by next only: on ties the left
// run goes first.
template <typename Node>
Node *merge(Node *left, Node *right, IlvoCompareFunc compare) {
  // A placeholder on the stack, so the first node taken needs no special case; the merged run
  // starts at its next.
  Node head{};
  Node *tail = &head;
  while (left && right) {
    // Points at the variable left or right itself, so advancing *take moves that run on.
    Node **take = compare(left->data, right->data) <= 0 ? &left : &right;
    tail->next = *take;
    tail = *take;
    *take = (*take)->next;
  }
  // At most one run has nodes left. They are already sorted and linked, so the rest is attached in
  // one step.
  tail->next = left ? left : right;
  return head.next;
}

// Sorts the first n nodes and ignores what follows them. Runs of one node are cut off by a null
// next, which is what ends each run for merge.
template <typename Node>
Node *merge_sort(Node *list, ilvouint n, IlvoCompareFunc compare) {
  if (n < 2) {
    if (list) list->next = nullptr;
    return list;
  }
  // Found before the left half is sorted, because sorting rewires the next links. With n = 5 the
  // left half has nodes 0 and 1 and the right half 2, 3 and 4.
  Node *second = nth(list, n / 2);
  Node *sorted_left = merge_sort(list, n / 2, compare);
  return merge(sorted_left, merge_sort(second, n - n / 2, compare), compare);
}

template <typename Node>
Node *sort(Node *list, IlvoCompareFunc compare) {
  if (!compare) return list;
  list = merge_sort(list, length(list), compare);
  if constexpr (kDoubly<Node>) {
    Node *prev = nullptr;
    // The merges kept only next in order, so every prev is rebuilt in one pass, starting with null
    // for the new head.
    for (Node *node = list; node; prev = node, node = node->next) node->prev = prev;
  }
  return list;
}

}  // namespace

IlvoList *ilvo_list_alloc(void) { return node_new<IlvoList>(nullptr); }
void ilvo_list_free(IlvoList *list) { free_all(list); }
// Frees a single node without mending its neighbours' links, so detach it with
// ilvo_list_remove_link first.
void ilvo_list_free_1(IlvoList *list) { ilvo_free(list); }
IlvoList *ilvo_list_append(IlvoList *list, ilvopointer data) { return append(list, data); }
IlvoList *ilvo_list_prepend(IlvoList *list, ilvopointer data) { return prepend(list, data); }
IlvoList *ilvo_list_insert(IlvoList *list, ilvopointer data, ilvoint position) {
  return insert(list, data, position);
}
IlvoList *ilvo_list_insert_sorted(IlvoList *list, ilvopointer data, IlvoCompareFunc func) {
  return insert_sorted(list, data, func);
}
IlvoList *ilvo_list_concat(IlvoList *list1, IlvoList *list2) { return concat(list1, list2); }
IlvoList *ilvo_list_remove(IlvoList *list, ilvoconstpointer data) { return remove(list, data); }
IlvoList *ilvo_list_remove_link(IlvoList *list, IlvoList *link) { return remove_link(list, link); }
IlvoList *ilvo_list_reverse(IlvoList *list) { return reverse(list); }
IlvoList *ilvo_list_copy(IlvoList *list) { return copy(list); }
IlvoList *ilvo_list_nth(IlvoList *list, ilvouint n) { return nth(list, n); }
// Null can mean that n is past the end or that the node stores null; the answer does not tell them
// apart.
ilvopointer ilvo_list_nth_data(IlvoList *list, ilvouint n) {
  list = nth(list, n);
  return list ? list->data : nullptr;
}
IlvoList *ilvo_list_find(IlvoList *list, ilvoconstpointer data) { return find(list, data); }
IlvoList *ilvo_list_find_custom(IlvoList *list, ilvoconstpointer data, IlvoCompareFunc func) {
  return find_custom(list, data, func);
}
// Looks for the node itself, whereas ilvo_list_index looks for the first node with the given data.
ilvoint ilvo_list_position(IlvoList *list, IlvoList *link) {
  return index_where(list, [link](IlvoList *node) { return node == link; });
}
ilvoint ilvo_list_index(IlvoList *list, ilvoconstpointer data) {
  return index_where(list, [data](IlvoList *node) { return node->data == data; });
}
IlvoList *ilvo_list_last(IlvoList *list) { return last(list); }
ilvouint ilvo_list_length(IlvoList *list) { return length(list); }
void ilvo_list_foreach(IlvoList *list, IlvoFunc func, ilvopointer user_data) {
  call_each(list, func, user_data);
}
// The old head may end up anywhere in the list, so callers must go on with the answer.
IlvoList *ilvo_list_sort(IlvoList *list, IlvoCompareFunc compare_func) {
  return sort(list, compare_func);
}

// Needs prev links and so has no singly linked counterpart. It recovers the head from a node in
// the middle.
IlvoList *ilvo_list_first(IlvoList *list) {
  if (list)
    while (list->prev) list = list->prev;
  return list;
}

IlvoSList *ilvo_slist_alloc(void) { return node_new<IlvoSList>(nullptr); }
void ilvo_slist_free(IlvoSList *list) { free_all(list); }
void ilvo_slist_free_1(IlvoSList *list) { ilvo_free(list); }
IlvoSList *ilvo_slist_append(IlvoSList *list, ilvopointer data) { return append(list, data); }
IlvoSList *ilvo_slist_prepend(IlvoSList *list, ilvopointer data) { return prepend(list, data); }
IlvoSList *ilvo_slist_insert(IlvoSList *list, ilvopointer data, ilvoint position) {
  return insert(list, data, position);
}
IlvoSList *ilvo_slist_insert_sorted(IlvoSList *list, ilvopointer data, IlvoCompareFunc func) {
  return insert_sorted(list, data, func);
}
IlvoSList *ilvo_slist_concat(IlvoSList *list1, IlvoSList *list2) { return concat(list1, list2); }
IlvoSList *ilvo_slist_remove(IlvoSList *list, ilvoconstpointer data) { return remove(list, data); }
// Walks from the head to find the predecessor, so the cost grows with the node's position. A link
// that is not in the list leaves it unchanged.
IlvoSList *ilvo_slist_remove_link(IlvoSList *list, IlvoSList *link) {
  return remove_link(list, link);
}
IlvoSList *ilvo_slist_reverse(IlvoSList *list) { return reverse(list); }
IlvoSList *ilvo_slist_copy(IlvoSList *list) { return copy(list); }
IlvoSList *ilvo_slist_nth(IlvoSList *list, ilvouint n) { return nth(list, n); }
ilvopointer ilvo_slist_nth_data(IlvoSList *list, ilvouint n) {
  list = nth(list, n);
  return list ? list->data : nullptr;
}
IlvoSList *ilvo_slist_find(IlvoSList *list, ilvoconstpointer data) { return find(list, data); }
IlvoSList *ilvo_slist_find_custom(IlvoSList *list, ilvoconstpointer data, IlvoCompareFunc func) {
  return find_custom(list, data, func);
}
ilvoint ilvo_slist_position(IlvoSList *list, IlvoSList *link) {
  return index_where(list, [link](IlvoSList *node) { return node == link; });
}
ilvoint ilvo_slist_index(IlvoSList *list, ilvoconstpointer data) {
  return index_where(list, [data](IlvoSList *node) { return node->data == data; });
}
IlvoSList *ilvo_slist_last(IlvoSList *list) { return last(list); }
ilvouint ilvo_slist_length(IlvoSList *list) { return length(list); }
void ilvo_slist_foreach(IlvoSList *list, IlvoFunc func, ilvopointer user_data) {
  call_each(list, func, user_data);
}
IlvoSList *ilvo_slist_sort(IlvoSList *list, IlvoCompareFunc compare_func) {
  return sort(list, compare_func);
}
