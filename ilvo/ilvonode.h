/* The n-ary tree: each node has data, a parent, a first child and its
 * previous and next siblings.  A node without a parent is a root.  The
 * tree owns its nodes, never the data. */
#ifndef ILVO_NODE_H
#define ILVO_NODE_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoNode IlvoNode;
struct _IlvoNode {
  ilvopointer data;
  IlvoNode *next;
  IlvoNode *prev;
  IlvoNode *parent;
  IlvoNode *children;
};

#define ILVO_NODE_IS_ROOT(node) \
  (((IlvoNode *)(node))->parent == NULL && ((IlvoNode *)(node))->prev == NULL && \
   ((IlvoNode *)(node))->next == NULL)
#define ILVO_NODE_IS_LEAF(node) (((IlvoNode *)(node))->children == NULL)

/* A root without children. */
IlvoNode *ilvo_node_new(ilvopointer data);
/* Frees the node and its whole subtree, after taking it out of its tree. */
void ilvo_node_destroy(IlvoNode *root);
/* Takes the node with its subtree out of its tree; it becomes a root. */
void ilvo_node_unlink(IlvoNode *node);
/* Puts the root node among parent's children before sibling (NULL: last);
 * answers node. */
IlvoNode *ilvo_node_insert_before(IlvoNode *parent, IlvoNode *sibling, IlvoNode *node);
IlvoNode *ilvo_node_prepend(IlvoNode *parent, IlvoNode *node);
IlvoNode *ilvo_node_append(IlvoNode *parent, IlvoNode *node);
/* 1 for a root, one more per level below. */
ilvouint ilvo_node_depth(IlvoNode *node);
ilvouint ilvo_node_n_children(IlvoNode *node);
IlvoNode *ilvo_node_last_child(IlvoNode *node);
/* Reverses the order of the node's children (not of their children). */
void ilvo_node_reverse_children(IlvoNode *node);

ILVO_END_DECLS

#endif /* ILVO_NODE_H */
