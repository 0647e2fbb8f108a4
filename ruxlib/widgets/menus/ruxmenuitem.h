/* The menu item: one entry of a menu shell, usually holding an accelerator
 * label; it may own a submenu that opens while it is selected, and draws
 * itself as a separator line when empty. */
#ifndef RUX_MENU_ITEM_H
#define RUX_MENU_ITEM_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxitem.h>

/* Declares the records and calls through which a menu shell drives its entries. On selection the
   shell hands the item the placement from its own class, selects it, and activates it at once if
   submenu is set; an item without a submenu waits for a button release or a key. On activation the
   shell reads hide_on_activate from the item's class, next to the caller's force flag, to decide
   whether the menus close first. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_MENU_ITEM (rux_menu_item_get_type())
#define RUX_MENU_ITEM(obj) RUX_CHECK_CAST((obj), RUX_TYPE_MENU_ITEM, RuxMenuItem)
#define RUX_MENU_ITEM_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_MENU_ITEM, RuxMenuItemClass)
#define RUX_IS_MENU_ITEM(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_MENU_ITEM)
#define RUX_IS_MENU_ITEM_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_MENU_ITEM)

typedef struct _RuxMenuItem RuxMenuItem;
typedef struct _RuxMenuItemClass RuxMenuItemClass;

struct _RuxMenuItem {
  RuxItem item;

  /* Null for a plain item; the shell tests it to tell an item that opens a menu from one that can
     be chosen. */
  RuxWidget *submenu;
  ilvouint accelerator_signal;
  ilvouint16 toggle_size;
  ilvouint16 accelerator_width;

  ilvouint show_toggle_indicator : 1;
  ilvouint show_submenu_indicator : 1;
  /* A one-bit field holds 0 or 1, so a third enumerator would be cut to its low bit. */
  ilvouint submenu_placement : 1; /* RuxSubmenuPlacement */
  ilvouint submenu_direction : 1; /* RuxSubmenuDirection */
  ilvouint right_justify : 1;
  ilvouint timer;
};

struct _RuxMenuItemClass {
  RuxItemClass parent_class;

  ilvouint toggle_size;
  ilvouint hide_on_activate : 1;

  void (*activate)(RuxMenuItem *menu_item);
  void (*activate_item)(RuxMenuItem *menu_item);
};

RuxType rux_menu_item_get_type(void);
RuxWidget *rux_menu_item_new(void);
RuxWidget *rux_menu_item_new_with_label(const ilvochar *label);
void rux_menu_item_set_submenu(RuxMenuItem *menu_item, RuxWidget *submenu);
void rux_menu_item_remove_submenu(RuxMenuItem *menu_item);
void rux_menu_item_set_placement(RuxMenuItem *menu_item, RuxSubmenuPlacement placement);
void rux_menu_item_configure(RuxMenuItem *menu_item, ilvoint show_toggle_indicator,
                             ilvoint show_submenu_indicator);
void rux_menu_item_select(RuxMenuItem *menu_item);
void rux_menu_item_deselect(RuxMenuItem *menu_item);
void rux_menu_item_activate(RuxMenuItem *menu_item);
void rux_menu_item_right_justify(RuxMenuItem *menu_item);

ILVO_END_DECLS

#endif /* RUX_MENU_ITEM_H */
