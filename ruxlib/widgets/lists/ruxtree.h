/* The tree: a container that stacks tree items one per line in its own
 * window.  An item may own a subtree, another tree, which is a child of
 * the item's own tree and is laid out below the item, indented one level.
 *
 * The top tree of a nesting, the root tree, keeps the selection of the
 * whole nesting: selecting an item anywhere updates the root's selection
 * and emits the root's "selection_changed".  A tree that was never mapped
 * acts as its own root.  Trees know the SINGLE, BROWSE and MULTIPLE
 * selection modes. */
#ifndef RUX_TREE_H
#define RUX_TREE_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxcontainer.h>
#include <ruxlib/core/ruxenums.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TREE (rux_tree_get_type())
#define RUX_TREE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TREE, RuxTree)
#define RUX_TREE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TREE, RuxTreeClass)
#define RUX_IS_TREE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TREE)
#define RUX_IS_TREE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TREE)

typedef struct _RuxTree RuxTree;
typedef struct _RuxTreeClass RuxTreeClass;
typedef struct _RuxTreeItem RuxTreeItem;

struct _RuxTree {
  RuxContainer container;

  /* The items in display order; the tree holds their parent references. */
  IlvoList *children;

  /* Set when the tree is mapped. */
  RuxTree *root_tree;
  /* The item whose subtree this is; NULL for a root tree. */
  RuxTreeItem *tree_owner;
  /* Of the root tree: the selected items of the whole nesting, one
   * reference on each. */
  IlvoList *selection;
  /* 0 for a root tree. */
  ilvouint level;
  /* Pixels of indentation a level, and the total of this tree's items. */
  ilvouint indent_value;
  ilvouint current_indent;
  ilvouint selection_mode : 2; /* RuxSelectionMode */
  ilvouint view_mode : 1;      /* RuxTreeViewMode */
  ilvouint view_line : 1;
};

struct _RuxTreeClass {
  RuxContainerClass parent_class;

  void (*selection_changed)(RuxTree *tree);
  void (*select_child)(RuxTree *tree, RuxWidget *child);
  void (*unselect_child)(RuxTree *tree, RuxWidget *child);
};

RuxType rux_tree_get_type(void);
RuxWidget *rux_tree_new(void);
void rux_tree_append(RuxTree *tree, RuxWidget *tree_item);
void rux_tree_prepend(RuxTree *tree, RuxWidget *tree_item);
/* A position below 0 or past the end appends. */
void rux_tree_insert(RuxTree *tree, RuxWidget *tree_item, ilvoint position);
/* The caller keeps and frees its list. */
void rux_tree_remove_items(RuxTree *tree, IlvoList *items);
void rux_tree_remove_item(RuxTree *tree, RuxWidget *child);
/* Positions start to end - 1; an end below 0 or past the end stands for
 * the number of items. */
void rux_tree_clear_items(RuxTree *tree, ilvoint start, ilvoint end);
ilvoint rux_tree_child_position(RuxTree *tree, RuxWidget *child);
void rux_tree_select_child(RuxTree *tree, RuxWidget *tree_item);
void rux_tree_unselect_child(RuxTree *tree, RuxWidget *tree_item);
void rux_tree_select_item(RuxTree *tree, ilvoint item);
void rux_tree_unselect_item(RuxTree *tree, ilvoint item);
void rux_tree_set_selection_mode(RuxTree *tree, RuxSelectionMode mode);
void rux_tree_set_view_mode(RuxTree *tree, RuxTreeViewMode mode);
void rux_tree_set_view_lines(RuxTree *tree, ilvouint flag);

ILVO_END_DECLS

#endif /* RUX_TREE_H */
