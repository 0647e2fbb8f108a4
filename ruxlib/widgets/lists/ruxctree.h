/* The column tree: a column list whose rows form a tree.  One column, the
 * tree column, shows each node indented by its depth with connecting
 * lines, an expander and a pixmap that differs between the open and the
 * closed node; the other columns behave as in the column list.
 *
 * A node is the very list element that carries its row in the column
 * list's row_list, so row numbers count the viewable nodes only (those
 * whose ancestors are all expanded), in pre-order.  The children of a
 * collapsed node hang off it as a detached chain of elements: the first
 * child's prev points back at the parent, the chain's last element has no
 * next, and the parent's next passes over the hidden part. */
#ifndef RUX_CTREE_H
#define RUX_CTREE_H

#include <ilvo/ilvolist.h>
#include <ilvo/ilvonode.h>
#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/widgets/lists/ruxclist.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_CTREE (rux_ctree_get_type())
#define RUX_CTREE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_CTREE, RuxCTree)
#define RUX_CTREE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_CTREE, RuxCTreeClass)
#define RUX_IS_CTREE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_CTREE)
#define RUX_IS_CTREE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_CTREE)

/* A node's row, and the node's neighbours in display order. */
#define RUX_CTREE_ROW(node) ((RuxCTreeRow *)(((IlvoList *)(node))->data))
#define RUX_CTREE_NODE(list) ((RuxCTreeNode *)(list))
#define RUX_CTREE_NODE_NEXT(node) ((RuxCTreeNode *)(((IlvoList *)(node))->next))
#define RUX_CTREE_NODE_PREV(node) ((RuxCTreeNode *)(((IlvoList *)(node))->prev))

/* Where a node goes relative to another; no tree call takes it. */
typedef enum {
  RUX_CTREE_POS_BEFORE = 0,
  RUX_CTREE_POS_AS_CHILD = 1,
  RUX_CTREE_POS_AFTER = 2
} RuxCTreePos;

typedef enum {
  RUX_CTREE_LINES_NONE = 0,
  RUX_CTREE_LINES_SOLID = 1,
  RUX_CTREE_LINES_DOTTED = 2,
  RUX_CTREE_LINES_TABBED = 3 /* each level drawn as a tab */
} RuxCTreeLineStyle;

typedef enum {
  RUX_CTREE_EXPANDER_NONE = 0,
  RUX_CTREE_EXPANDER_SQUARE = 1,
  RUX_CTREE_EXPANDER_TRIANGLE = 2,
  RUX_CTREE_EXPANDER_CIRCULAR = 3
} RuxCTreeExpanderStyle;

/* What the focus-row key bindings do. */
typedef enum {
  RUX_CTREE_EXPANSION_EXPAND = 0,
  RUX_CTREE_EXPANSION_EXPAND_RECURSIVE = 1,
  RUX_CTREE_EXPANSION_COLLAPSE = 2,
  RUX_CTREE_EXPANSION_COLLAPSE_RECURSIVE = 3,
  RUX_CTREE_EXPANSION_TOGGLE = 4,
  RUX_CTREE_EXPANSION_TOGGLE_RECURSIVE = 5
} RuxCTreeExpansionType;

typedef struct _RuxCTree RuxCTree;
typedef struct _RuxCTreeClass RuxCTreeClass;
typedef struct _RuxCTreeRow RuxCTreeRow;
typedef struct _RuxCTreeNode RuxCTreeNode;

typedef void (*RuxCTreeVisitFunc)(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data);
/* Fills a tree node from an n-ary node or the other way round; FALSE
 * refuses the node. */
typedef ilvoboolean (*RuxCTreeNodeConvertFunc)(RuxCTree *ctree, ilvouint depth,
                                               IlvoNode *ilvonode, RuxCTreeNode *cnode,
                                               ilvopointer data);
/* FALSE vetoes dropping source under new_parent before new_sibling. */
typedef ilvoboolean (*RuxCTreeDropCheckFunc)(RuxCTree *ctree, RuxCTreeNode *source_node,
                                             RuxCTreeNode *new_parent,
                                             RuxCTreeNode *new_sibling);

struct _RuxCTree {
  RuxCList clist;

  NoxGC *lines_gc; /* the connecting lines, while realized */

  ilvoint tree_indent;  /* pixels per level */
  ilvoint tree_spacing; /* after the expander, before the pixmap */
  ilvoint tree_column;

  ilvouint line_style : 2;     /* RuxCTreeLineStyle */
  ilvouint expander_style : 2; /* RuxCTreeExpanderStyle */
  ilvouint show_stub : 1;      /* the first row's line starts at its top */

  RuxCTreeDropCheckFunc drag_compare;
};

struct _RuxCTreeClass {
  RuxCListClass parent_class;

  void (*tree_select_row)(RuxCTree *ctree, RuxCTreeNode *row, ilvoint column);
  void (*tree_unselect_row)(RuxCTree *ctree, RuxCTreeNode *row, ilvoint column);
  void (*tree_expand)(RuxCTree *ctree, RuxCTreeNode *node);
  void (*tree_collapse)(RuxCTree *ctree, RuxCTreeNode *node);
  void (*tree_move)(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *new_parent,
                    RuxCTreeNode *new_sibling);
  void (*change_focus_row_expansion)(RuxCTree *ctree, RuxCTreeExpansionType action);
};

struct _RuxCTreeRow {
  RuxCListRow row;

  RuxCTreeNode *parent;   /* NULL at the top level */
  RuxCTreeNode *sibling;  /* the next sibling */
  RuxCTreeNode *children; /* the first child */

  /* Shown in the tree cell while collapsed and while expanded; the row
   * holds a reference on each. */
  NoxPixmap *pixmap_closed;
  NoxBitmap *mask_closed;
  NoxPixmap *pixmap_opened;
  NoxBitmap *mask_opened;

  ilvouint16 level; /* 1 at the top level */

  ilvouint is_leaf : 1; /* never has children, never expands */
  ilvouint expanded : 1;
};

/* A node is the element of row_list (or of a hidden chain) whose data is
 * its RuxCTreeRow. */
struct _RuxCTreeNode {
  IlvoList list;
};

RuxType rux_ctree_get_type(void);

/* Construction; the tree column is fixed from then on. */
RuxWidget *rux_ctree_new_with_titles(ilvoint columns, ilvoint tree_column, ilvochar *titles[]);
RuxWidget *rux_ctree_new(ilvoint columns, ilvoint tree_column);
void rux_ctree_construct(RuxCTree *ctree, ilvoint columns, ilvoint tree_column,
                         ilvochar *titles[]);

/* Structure.  texts holds one text (or NULL) per column; a NULL sibling
 * puts the node last among parent's children. */
RuxCTreeNode *rux_ctree_insert_node(RuxCTree *ctree, RuxCTreeNode *parent,
                                    RuxCTreeNode *sibling, ilvochar *text[], ilvouint8 spacing,
                                    NoxPixmap *pixmap_closed, NoxBitmap *mask_closed,
                                    NoxPixmap *pixmap_opened, NoxBitmap *mask_opened,
                                    ilvoboolean is_leaf, ilvoboolean expanded);
/* Removes the node with its subtree; NULL removes every node. */
void rux_ctree_remove_node(RuxCTree *ctree, RuxCTreeNode *node);
RuxCTreeNode *rux_ctree_insert_ilvonode(RuxCTree *ctree, RuxCTreeNode *parent,
                                        RuxCTreeNode *sibling, IlvoNode *ilvonode,
                                        RuxCTreeNodeConvertFunc func, ilvopointer data);
IlvoNode *rux_ctree_export_to_ilvonode(RuxCTree *ctree, IlvoNode *parent, IlvoNode *sibling,
                                       RuxCTreeNode *node, RuxCTreeNodeConvertFunc func,
                                       ilvopointer data);
void rux_ctree_move(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *new_parent,
                    RuxCTreeNode *new_sibling);

/* Walks over node's subtree (NULL: every top-level subtree), hidden nodes
 * included.  The _to_depth forms visit levels up to depth; a negative
 * depth has no limit. */
void rux_ctree_post_recursive(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeVisitFunc func,
                              ilvopointer data);
void rux_ctree_post_recursive_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth,
                                       RuxCTreeVisitFunc func, ilvopointer data);
void rux_ctree_pre_recursive(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeVisitFunc func,
                             ilvopointer data);
void rux_ctree_pre_recursive_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth,
                                      RuxCTreeVisitFunc func, ilvopointer data);

/* Questions about the structure.  The find calls search node, its
 * following siblings and all their descendants (node NULL: the whole
 * tree). */
ilvoboolean rux_ctree_is_viewable(RuxCTree *ctree, RuxCTreeNode *node);
RuxCTreeNode *rux_ctree_last(RuxCTree *ctree, RuxCTreeNode *node);
RuxCTreeNode *rux_ctree_find_node_ptr(RuxCTree *ctree, RuxCTreeRow *ctree_row);
RuxCTreeNode *rux_ctree_node_nth(RuxCTree *ctree, ilvoint row);
ilvoboolean rux_ctree_find(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *child);
ilvoboolean rux_ctree_is_ancestor(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *child);
RuxCTreeNode *rux_ctree_find_by_row_data(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data);
/* The find_all calls answer a new list that the caller frees; the custom
 * forms match where func (row data, data) answers 0. */
IlvoList *rux_ctree_find_all_by_row_data(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data);
RuxCTreeNode *rux_ctree_find_by_row_data_custom(RuxCTree *ctree, RuxCTreeNode *node,
                                                ilvopointer data, IlvoCompareFunc func);
IlvoList *rux_ctree_find_all_by_row_data_custom(RuxCTree *ctree, RuxCTreeNode *node,
                                                ilvopointer data, IlvoCompareFunc func);
/* Whether x, y of the list window lies on a node's expander. */
ilvoboolean rux_ctree_is_hot_spot(RuxCTree *ctree, ilvoint x, ilvoint y);

/* Expansion; the recursive forms take NULL for the whole tree. */
void rux_ctree_expand(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_expand_recursive(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_expand_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth);
void rux_ctree_collapse(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_collapse_recursive(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_collapse_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth);
void rux_ctree_toggle_expansion(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_toggle_expansion_recursive(RuxCTree *ctree, RuxCTreeNode *node);

/* Selection. */
void rux_ctree_select(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_select_recursive(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_unselect(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_unselect_recursive(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_real_select_recursive(RuxCTree *ctree, RuxCTreeNode *node, ilvoint state);

/* A node's cells and looks.  The setters take references on the pixmaps
 * and masks they are given. */
void rux_ctree_node_set_text(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                             const ilvochar *text);
void rux_ctree_node_set_pixmap(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                               NoxPixmap *pixmap, NoxBitmap *mask);
void rux_ctree_node_set_pixtext(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                const ilvochar *text, ilvouint8 spacing, NoxPixmap *pixmap,
                                NoxBitmap *mask);
void rux_ctree_set_node_info(RuxCTree *ctree, RuxCTreeNode *node, const ilvochar *text,
                             ilvouint8 spacing, NoxPixmap *pixmap_closed, NoxBitmap *mask_closed,
                             NoxPixmap *pixmap_opened, NoxBitmap *mask_opened,
                             ilvoboolean is_leaf, ilvoboolean expanded);
void rux_ctree_node_set_shift(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                              ilvoint vertical, ilvoint horizontal);
void rux_ctree_node_set_selectable(RuxCTree *ctree, RuxCTreeNode *node, ilvoboolean selectable);
ilvoboolean rux_ctree_node_get_selectable(RuxCTree *ctree, RuxCTreeNode *node);
RuxCellType rux_ctree_node_get_cell_type(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column);
ilvoboolean rux_ctree_node_get_text(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                    ilvochar **text);
ilvoboolean rux_ctree_node_get_pixmap(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                      NoxPixmap **pixmap, NoxBitmap **mask);
ilvoboolean rux_ctree_node_get_pixtext(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                       ilvochar **text, ilvouint8 *spacing, NoxPixmap **pixmap,
                                       NoxBitmap **mask);
ilvoboolean rux_ctree_get_node_info(RuxCTree *ctree, RuxCTreeNode *node, ilvochar **text,
                                    ilvouint8 *spacing, NoxPixmap **pixmap_closed,
                                    NoxBitmap **mask_closed, NoxPixmap **pixmap_opened,
                                    NoxBitmap **mask_opened, ilvoboolean *is_leaf,
                                    ilvoboolean *expanded);
void rux_ctree_node_set_row_style(RuxCTree *ctree, RuxCTreeNode *node, RuxStyle *style);
RuxStyle *rux_ctree_node_get_row_style(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_node_set_cell_style(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                   RuxStyle *style);
RuxStyle *rux_ctree_node_get_cell_style(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column);
void rux_ctree_node_set_foreground(RuxCTree *ctree, RuxCTreeNode *node, NoxColor *color);
void rux_ctree_node_set_background(RuxCTree *ctree, RuxCTreeNode *node, NoxColor *color);
void rux_ctree_node_set_row_data(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data);
void rux_ctree_node_set_row_data_full(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data,
                                      IlvoDestroyNotify destroy);
ilvopointer rux_ctree_node_get_row_data(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_node_moveto(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                           ilvofloat row_align, ilvofloat col_align);
RuxVisibility rux_ctree_node_is_visible(RuxCTree *ctree, RuxCTreeNode *node);

/* The look of the tree column. */
void rux_ctree_set_indent(RuxCTree *ctree, ilvoint indent);
void rux_ctree_set_spacing(RuxCTree *ctree, ilvoint spacing);
void rux_ctree_set_show_stub(RuxCTree *ctree, ilvoboolean show_stub);
void rux_ctree_set_line_style(RuxCTree *ctree, RuxCTreeLineStyle line_style);
void rux_ctree_set_expander_style(RuxCTree *ctree, RuxCTreeExpanderStyle expander_style);
void rux_ctree_set_drag_compare_func(RuxCTree *ctree, RuxCTreeDropCheckFunc cmp_func);

/* Sorting of siblings by the column list's compare function. */
void rux_ctree_sort_node(RuxCTree *ctree, RuxCTreeNode *node);
void rux_ctree_sort_recursive(RuxCTree *ctree, RuxCTreeNode *node);

ILVO_END_DECLS

#endif /* RUX_CTREE_H */
