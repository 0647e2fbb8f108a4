/* The list: a container that stacks list items from top to bottom, each
 * as wide as the list, and keeps a selection of them under one of four
 * selection modes.
 *
 * SINGLE keeps at most one item selected (a click selects on release, a
 * second click unselects); BROWSE keeps exactly one, following the focus;
 * MULTIPLE lets each click toggle one item; EXTENDED selects ranges from
 * an anchor, shows the pending range before it takes effect, and can undo
 * the last change.  The pointer selects by clicks and button-1 drags, with
 * automatic scrolling while the pointer is outside the view; the keys come
 * through the action signals of the item that has the focus.  The list
 * scrolls by moving the focus adjustments of the container
 * (rux_container_set_focus_vadjustment and _hadjustment). */
#ifndef RUX_LIST_H
#define RUX_LIST_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxcontainer.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/widgets/lists/ruxlistitem.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_LIST (rux_list_get_type())
#define RUX_LIST(obj) RUX_CHECK_CAST((obj), RUX_TYPE_LIST, RuxList)
#define RUX_LIST_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_LIST, RuxListClass)
#define RUX_IS_LIST(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_LIST)
#define RUX_IS_LIST_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_LIST)

typedef struct _RuxList RuxList;
typedef struct _RuxListClass RuxListClass;

/* An item's row is its position in children, from 0; the container's
 * focus child is the list's focus item. */
struct _RuxList {
  RuxContainer container;

  /* The items in display order; the list owns the cells. */
  IlvoList *children;
  /* The selected items, the most recently selected first; one reference
   * on each. */
  IlvoList *selection;

  /* What undo selects again and unselects again. */
  IlvoList *undo_selection;
  IlvoList *undo_unselection;

  /* The item that had the focus before the current one. */
  RuxWidget *last_focus_child;
  /* The item undo gives the focus back to; in SINGLE and MULTIPLE mode
   * the item pressed with button 1. */
  RuxWidget *undo_focus_child;

  /* The auto-scroll timeouts, 0 when not running. */
  ilvouint32 htimer;
  ilvouint32 vtimer;

  /* The rows of the pending extended selection, -1 when none; the rows
   * between them show anchor_state. */
  ilvoint32 anchor;
  ilvoint32 drag_pos;
  RuxStateType anchor_state;

  ilvouint selection_mode : 2; /* RuxSelectionMode */
  ilvouint drag_selection : 1;
  ilvouint add_mode : 1;
};

struct _RuxListClass {
  RuxContainerClass parent_class;

  void (*selection_changed)(RuxList *list);
  void (*select_child)(RuxList *list, RuxWidget *child);
  void (*unselect_child)(RuxList *list, RuxWidget *child);
};

RuxType rux_list_get_type(void);
RuxWidget *rux_list_new(void);

/* Inserting takes over the cells of items; removing leaves them to the
 * caller.  rux_list_remove_items_no_unref hands each removed item to the
 * caller with a reference. */
void rux_list_insert_items(RuxList *list, IlvoList *items, ilvoint position);
void rux_list_append_items(RuxList *list, IlvoList *items);
void rux_list_prepend_items(RuxList *list, IlvoList *items);
void rux_list_remove_items(RuxList *list, IlvoList *items);
void rux_list_remove_items_no_unref(RuxList *list, IlvoList *items);
/* Rows start to end - 1; an end below 0 or past the length stands for the
 * length. */
void rux_list_clear_items(RuxList *list, ilvoint start, ilvoint end);
ilvoint rux_list_child_position(RuxList *list, RuxWidget *child);

void rux_list_select_item(RuxList *list, ilvoint item);
void rux_list_unselect_item(RuxList *list, ilvoint item);
void rux_list_select_child(RuxList *list, RuxWidget *child);
void rux_list_unselect_child(RuxList *list, RuxWidget *child);
/* Switching to SINGLE or BROWSE unselects everything. */
void rux_list_set_selection_mode(RuxList *list, RuxSelectionMode mode);
void rux_list_select_all(RuxList *list);
void rux_list_unselect_all(RuxList *list);

/* The keyboard operations; none acts during a button-1 drag selection. */
void rux_list_extend_selection(RuxList *list, RuxScrollType scroll_type, ilvofloat position,
                               ilvoboolean auto_start_selection);
void rux_list_start_selection(RuxList *list);
void rux_list_end_selection(RuxList *list);
void rux_list_toggle_row(RuxList *list, RuxWidget *item);
void rux_list_toggle_focus_row(RuxList *list);
void rux_list_toggle_add_mode(RuxList *list);
void rux_list_undo_selection(RuxList *list);
void rux_list_scroll_horizontal(RuxList *list, RuxScrollType scroll_type, ilvofloat position);
void rux_list_scroll_vertical(RuxList *list, RuxScrollType scroll_type, ilvofloat position);
/* Ends a button-1 drag selection: the grabs and the timeouts go. */
void rux_list_end_drag_selection(RuxList *list);

ILVO_END_DECLS

#endif /* RUX_LIST_H */
