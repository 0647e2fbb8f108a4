/* The tree item: the line widget of a tree.  An item with one child
 * (usually a label) that draws the connecting lines of its level, carries
 * an expander box with a plus or minus picture, and may own a subtree
 * that its tree lays out below it.
 *
 * Selecting goes through the item's tree, so that the root tree's
 * selection stays right.  The expander pictures are made once per colour
 * map and shared by every item on that colour map. */
#ifndef RUX_TREE_ITEM_H
#define RUX_TREE_ITEM_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxitem.h>
#include <ruxlib/widgets/lists/ruxtree.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TREE_ITEM (rux_tree_item_get_type())
#define RUX_TREE_ITEM(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TREE_ITEM, RuxTreeItem)
#define RUX_TREE_ITEM_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TREE_ITEM, RuxTreeItemClass)
#define RUX_IS_TREE_ITEM(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TREE_ITEM)
#define RUX_IS_TREE_ITEM_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TREE_ITEM)

typedef struct _RuxTreeItemClass RuxTreeItemClass;

struct _RuxTreeItem {
  RuxItem item;

  /* The subtree (a RuxTree), or NULL. */
  RuxWidget *subtree;
  /* The expander box, an internal child: an event box. */
  RuxWidget *pixmaps_box;
  /* The pictures shown while collapsed and expanded; one reference each. */
  RuxWidget *plus_pix_widget;
  RuxWidget *minus_pix_widget;
  /* The expander-picture cache entry in use, NULL before realizing. */
  IlvoList *pixmaps;
  ilvouint expanded : 1;
};

struct _RuxTreeItemClass {
  RuxItemClass parent_class;

  void (*expand)(RuxTreeItem *tree_item);
  void (*collapse)(RuxTreeItem *tree_item);
};

RuxType rux_tree_item_get_type(void);
RuxWidget *rux_tree_item_new(void);
/* An item holding a shown label, aligned left and centred vertically. */
RuxWidget *rux_tree_item_new_with_label(const ilvochar *label);
/* An item takes one subtree only. */
void rux_tree_item_set_subtree(RuxTreeItem *tree_item, RuxWidget *subtree);
void rux_tree_item_remove_subtree(RuxTreeItem *tree_item);
void rux_tree_item_select(RuxTreeItem *tree_item);
void rux_tree_item_deselect(RuxTreeItem *tree_item);
void rux_tree_item_expand(RuxTreeItem *tree_item);
void rux_tree_item_collapse(RuxTreeItem *tree_item);

ILVO_END_DECLS

#endif /* RUX_TREE_ITEM_H */
