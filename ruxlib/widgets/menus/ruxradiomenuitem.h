/* The radio menu item: a check menu item in a group, of which at most one
 * is active; the last active member cannot be switched off. */
#ifndef RUX_RADIO_MENU_ITEM_H
#define RUX_RADIO_MENU_ITEM_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/menus/ruxcheckmenuitem.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_RADIO_MENU_ITEM (rux_radio_menu_item_get_type())
#define RUX_RADIO_MENU_ITEM(obj) RUX_CHECK_CAST((obj), RUX_TYPE_RADIO_MENU_ITEM, RuxRadioMenuItem)
#define RUX_RADIO_MENU_ITEM_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_RADIO_MENU_ITEM, RuxRadioMenuItemClass)
#define RUX_IS_RADIO_MENU_ITEM(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_RADIO_MENU_ITEM)
#define RUX_IS_RADIO_MENU_ITEM_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_RADIO_MENU_ITEM)

typedef struct _RuxRadioMenuItem RuxRadioMenuItem;
typedef struct _RuxRadioMenuItemClass RuxRadioMenuItemClass;

struct _RuxRadioMenuItem {
  RuxCheckMenuItem check_menu_item;

  /* The group's members; every member holds the same list head. */
  IlvoSList *group;
};

struct _RuxRadioMenuItemClass {
  RuxCheckMenuItemClass parent_class;
};

RuxType rux_radio_menu_item_get_type(void);
RuxWidget *rux_radio_menu_item_new(IlvoSList *group);
RuxWidget *rux_radio_menu_item_new_with_label(IlvoSList *group, const ilvochar *label);
IlvoSList *rux_radio_menu_item_group(RuxRadioMenuItem *radio_menu_item);
void rux_radio_menu_item_set_group(RuxRadioMenuItem *radio_menu_item, IlvoSList *group);

ILVO_END_DECLS

#endif /* RUX_RADIO_MENU_ITEM_H */
