/* The check menu item: a menu item that toggles a boolean and shows a
 * check indicator in the toggle area the menu reserves on the left. */
#ifndef RUX_CHECK_MENU_ITEM_H
#define RUX_CHECK_MENU_ITEM_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/menus/ruxmenuitem.h>

/* Declares the check menu item's instance and class structures and its functions. An instance adds
   two one-bit flags to the menu item, and the class adds a signal slot and a paint slot that
   subclasses can override. Callers create an item, then change its state through the functions,
   which also do the signalling. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_CHECK_MENU_ITEM (rux_check_menu_item_get_type())
#define RUX_CHECK_MENU_ITEM(obj) RUX_CHECK_CAST((obj), RUX_TYPE_CHECK_MENU_ITEM, RuxCheckMenuItem)
#define RUX_CHECK_MENU_ITEM_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_CHECK_MENU_ITEM, RuxCheckMenuItemClass)
#define RUX_IS_CHECK_MENU_ITEM(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_CHECK_MENU_ITEM)
#define RUX_IS_CHECK_MENU_ITEM_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_CHECK_MENU_ITEM)

typedef struct _RuxCheckMenuItem RuxCheckMenuItem;
typedef struct _RuxCheckMenuItemClass RuxCheckMenuItemClass;

struct _RuxCheckMenuItem {
  /* Must stay first, so that a pointer to the item is also a valid RuxMenuItem pointer. */
  RuxMenuItem menu_item;

  ilvouint active : 1;
  /* Nonzero paints the indicator in the unchecked state too. */
  ilvouint always_show_toggle : 1;
};

struct _RuxCheckMenuItemClass {
  RuxMenuItemClass parent_class;

  void (*toggled)(RuxCheckMenuItem *check_menu_item);
  void (*draw_indicator)(RuxCheckMenuItem *check_menu_item, NoxRectangle *area);
};

RuxType rux_check_menu_item_get_type(void);
RuxWidget *rux_check_menu_item_new(void);
RuxWidget *rux_check_menu_item_new_with_label(const ilvochar *label);
void rux_check_menu_item_set_active(RuxCheckMenuItem *check_menu_item, ilvoboolean is_active);
void rux_check_menu_item_set_show_toggle(RuxCheckMenuItem *menu_item, ilvoboolean always);
void rux_check_menu_item_toggled(RuxCheckMenuItem *check_menu_item);

ILVO_END_DECLS

#endif /* RUX_CHECK_MENU_ITEM_H */
