// The n-ary tree.  A node's children form a doubly linked run through next
// and prev; the parent points at the first of them only.
#include "ilvonode.h"

#include "ilvolog.h"
#include "ilvomem.h"

namespace {

// Trees are edited purely by relinking nodes: prepend and append both go through
// ilvo_node_insert_before, and ilvo_node_unlink turns a node back into a root that can be inserted
// again. Freeing recurses into children but loops along siblings, so stack use grows with depth,
// not width. The data pointers are left to the caller.
void free_subtree(IlvoNode *node) {
  while (node) {
    IlvoNode *next = node->next;
    free_subtree(node->children);
    ilvo_free(node);
    node = next;
  }
}

}  // namespace

IlvoNode *ilvo_node_new(ilvopointer data) {
  IlvoNode *node = ilvo_new0(IlvoNode, 1);
  node->data = data;
  return node;
}

void ilvo_node_destroy(IlvoNode *root) {
  ilvo_return_if_fail(root != NULL);
  // Detaching first keeps the parent and siblings from pointing at freed memory.
  ilvo_node_unlink(root);
  free_subtree(root->children);
  ilvo_free(root);
}

void ilvo_node_unlink(IlvoNode *node) {
  ilvo_return_if_fail(node != NULL);
  // Without a prev the node is its parent's first child, so the parent's pointer moves on:
  // unlinking a from a, b, c leaves children at b.
  if (node->prev)
    node->prev->next = node->next;
  else if (node->parent)
    node->parent->children = node->next;
  if (node->next) node->next->prev = node->prev;
  node->parent = node->prev = node->next = nullptr;
}

// A NULL sibling means append, which walks to the last child and so costs time linear in the
// number of children. A failed check answers the node unlinked.
IlvoNode *ilvo_node_insert_before(IlvoNode *parent, IlvoNode *sibling, IlvoNode *node) {
  ilvo_return_val_if_fail(parent != NULL, node);
  ilvo_return_val_if_fail(node != NULL, node);
  ilvo_return_val_if_fail(ILVO_NODE_IS_ROOT (node), node);
  if (sibling) ilvo_return_val_if_fail(sibling->parent == parent, node);
  node->parent = parent;
  if (sibling) {
    node->prev = sibling->prev;
    if (sibling->prev)
      sibling->prev->next = node;
    else
      parent->children = node;
    node->next = sibling;
    sibling->prev = node;
  } else if (IlvoNode *last = ilvo_node_last_child(parent)) {
    last->next = node;
    node->prev = last;
  } else {
    parent->children = node;
  }
  return node;
}

IlvoNode *ilvo_node_prepend(IlvoNode *parent, IlvoNode *node) {
  // Checked here because parent->children is read before the call below can test parent.
  ilvo_return_val_if_fail(parent != NULL, node);
  return ilvo_node_insert_before(parent, parent->children, node);
}

IlvoNode *ilvo_node_append(IlvoNode *parent, IlvoNode *node) {
  return ilvo_node_insert_before(parent, nullptr, node);
}

// Counts the node itself: a root answers 1, its child 2, NULL 0.
ilvouint ilvo_node_depth(IlvoNode *node) {
  ilvouint depth = 0;
  for (; node; node = node->parent) depth++;
  return depth;
}

ilvouint ilvo_node_n_children(IlvoNode *node) {
  ilvo_return_val_if_fail(node != NULL, 0);
  ilvouint n = 0;
  for (IlvoNode *child = node->children; child; child = child->next) n++;
  return n;
}

IlvoNode *ilvo_node_last_child(IlvoNode *node) {
  ilvo_return_val_if_fail(node != NULL, NULL);
  IlvoNode *child = node->children;
  if (child)
    while (child->next) child = child->next;
  return child;
}

void ilvo_node_reverse_children(IlvoNode *node) {
  ilvo_return_if_fail(node != NULL);
  IlvoNode *reversed = nullptr;
  for (IlvoNode *child = node->children; child;) {
    IlvoNode *next = child->next;
    child->next = reversed;
    // Each child's links swap roles: in a, b, c the middle b ends with next a and prev c.
    child->prev = next;
    reversed = child;
    child = next;
  }
  if (reversed) reversed->prev = nullptr;
  node->children = reversed;
}
