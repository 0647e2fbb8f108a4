/* The list item: the line widget of a list.  A bin with a window of its
 * own that shows one child (usually a label) in the colours of its state
 * and draws the focus rectangle.
 *
 * Its class owns the list's key bindings: they emit ten action signals on
 * the item that has the focus, and the list that holds the item turns them
 * into selection and scrolling operations.  The item changes only its own
 * state; the list keeps the selection. */
#ifndef RUX_LIST_ITEM_H
#define RUX_LIST_ITEM_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxitem.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_LIST_ITEM (rux_list_item_get_type())
#define RUX_LIST_ITEM(obj) RUX_CHECK_CAST((obj), RUX_TYPE_LIST_ITEM, RuxListItem)
#define RUX_LIST_ITEM_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_LIST_ITEM, RuxListItemClass)
#define RUX_IS_LIST_ITEM(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_LIST_ITEM)
#define RUX_IS_LIST_ITEM_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_LIST_ITEM)

typedef struct _RuxListItem RuxListItem;
typedef struct _RuxListItemClass RuxListItemClass;

struct _RuxListItem {
  RuxItem item;
};

/* The slots of the action signals, left empty by the class. */
struct _RuxListItemClass {
  RuxItemClass parent_class;

  void (*toggle_focus_row)(RuxListItem *list_item);
  void (*select_all)(RuxListItem *list_item);
  void (*unselect_all)(RuxListItem *list_item);
  void (*undo_selection)(RuxListItem *list_item);
  void (*start_selection)(RuxListItem *list_item);
  void (*end_selection)(RuxListItem *list_item);
  void (*extend_selection)(RuxListItem *list_item, RuxScrollType scroll_type, ilvofloat position,
                           ilvoboolean auto_start_selection);
  void (*scroll_horizontal)(RuxListItem *list_item, RuxScrollType scroll_type,
                            ilvofloat position);
  void (*scroll_vertical)(RuxListItem *list_item, RuxScrollType scroll_type, ilvofloat position);
  void (*toggle_add_mode)(RuxListItem *list_item);
};

RuxType rux_list_item_get_type(void);
RuxWidget *rux_list_item_new(void);
/* An item holding a shown label, aligned left and centred vertically. */
RuxWidget *rux_list_item_new_with_label(const ilvochar *label);
void rux_list_item_select(RuxListItem *list_item);
void rux_list_item_deselect(RuxListItem *list_item);

ILVO_END_DECLS

#endif /* RUX_LIST_ITEM_H */
