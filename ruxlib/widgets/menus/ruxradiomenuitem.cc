// The radio menu item: group bookkeeping and the activation rule that
// keeps exactly one member of a group on once one has been.
#include "ruxlib/widgets/menus/ruxradiomenuitem.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruxaccellabel.h"

namespace {

// Keeps radio items in groups by giving every member a pointer to the same list, so each change of
// the list's head has to be written back to all members with store_group. Activation looks through
// that list for another active member, and switches it off by activating it in turn. An item
// starts in a group of its own, moves with rux_radio_menu_item_set_group and takes itself out when
// destroyed.
constexpr ilvoint kIndicatorSize = 8;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxRadioMenuItem *as_radio(ilvopointer object) { return static_cast<RuxRadioMenuItem *>(object); }
RuxCheckMenuItem *as_check(ilvopointer object) { return static_cast<RuxCheckMenuItem *>(object); }

// Prepending or removing a member can change the list head, and a member left with the old head
// could point to a freed node. An empty list is allowed and does nothing.
void store_group(IlvoSList *group) {
  for (IlvoSList *l = group; l; l = l->next) as_radio(l->data)->group = group;
}

void radio_activate(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_RADIO_MENU_ITEM (menu_item));
  RuxRadioMenuItem *radio = as_radio(menu_item);
  RuxCheckMenuItem *check = as_check(menu_item);
  bool toggled = false;
  // An active item goes off only if another member is active too. A click on the sole active item
  // finds none, so it stays on and no toggle is reported.
  if (check->active) {
    for (IlvoSList *l = radio->group; l; l = l->next) {
      if (l->data != radio && as_check(l->data)->active) {
        check->active = FALSE;
        toggled = true;
        break;
      }
    }
  } else {
    // Set before the old member is activated. If B is chosen while A is on, B goes on first; A's
    // nested call then finds B active, switches itself off and reports its toggle, and B reports
    // last. In the other order A would find no other active member and stay on.
    check->active = TRUE;
    toggled = true;
    for (IlvoSList *l = radio->group; l; l = l->next) {
      if (l->data != radio && as_check(l->data)->active) {
        rux_menu_item_activate(static_cast<RuxMenuItem *>(l->data));
        break;
      }
    }
  }
  if (toggled) rux_check_menu_item_toggled(check);
  rux_widget_queue_draw(as_widget(radio));
}

void radio_draw_indicator(RuxCheckMenuItem *check, NoxRectangle *area) {
  RuxWidget *widget = as_widget(check);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  // An inactive mark is hidden until the pointer is over the item, unless the item always shows
  // its toggle.
  if (!check->active && !check->always_show_toggle && widget->state != RUX_STATE_PRELIGHT) return;
  RuxShadowType shadow =
      check->always_show_toggle && !check->active ? RUX_SHADOW_OUT : RUX_SHADOW_IN;
  ilvoint x = ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width) +
              widget->style->klass->xthickness + 2;
  // Centres the mark in the item's height: 20 pixels give (20 - 8) / 2 = 6.
  ilvoint y = (ilvoint(widget->allocation.height) - kIndicatorSize) / 2;
  rux_paint_option(widget->style, widget->window, RuxStateType(widget->state), shadow, area,
                   widget, "option", x, y, kIndicatorSize, kIndicatorSize);
}

// A member that goes leaves the rest of its group consistent.
void radio_destroy(RuxObject *object) {
  RuxRadioMenuItem *radio = as_radio(object);
  // Removal comes before the parent's cleanup, so the others never keep a list with a destroyed
  // member. Clearing the group makes a second destroy work on an empty list.
  IlvoSList *rest = ilvo_slist_remove(radio->group, radio);
  store_group(rest);
  radio->group = nullptr;
  auto *parent = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_CHECK_MENU_ITEM));
  parent->destroy(object);
}

void radio_class_init(ilvopointer klass) {
  static_cast<RuxObjectClass *>(klass)->destroy = radio_destroy;
  static_cast<RuxMenuItemClass *>(klass)->activate = radio_activate;
  static_cast<RuxCheckMenuItemClass *>(klass)->draw_indicator = radio_draw_indicator;
}

void radio_init(ilvopointer object, ilvopointer) {
  RuxRadioMenuItem *radio = as_radio(object);
  // A one-member list, so the group is not null even before the item joins others.
  radio->group = ilvo_slist_prepend(nullptr, radio);
}

}  // namespace

RuxType rux_radio_menu_item_get_type(void) {
  static RuxType radio_type = 0;
  if (!radio_type) {
    RuxTypeInfo radio_info = {};
    radio_info.type_name = "RuxRadioMenuItem";
    radio_info.object_size = sizeof(RuxRadioMenuItem);
    radio_info.class_size = sizeof(RuxRadioMenuItemClass);
    radio_info.class_init_func = radio_class_init;
    radio_info.object_init_func = radio_init;
    radio_type = rux_type_unique(RUX_TYPE_CHECK_MENU_ITEM, &radio_info);
  }
  return radio_type;
}

RuxWidget *rux_radio_menu_item_new(IlvoSList *group) {
  RuxWidget *item = rux_widget_new(rux_radio_menu_item_get_type(), NULL);
  // A null group starts a new group with this item active.
  rux_radio_menu_item_set_group(as_radio(item), group);
  return item;
}

RuxWidget *rux_radio_menu_item_new_with_label(IlvoSList *group, const ilvochar *label) {
  RuxWidget *item = rux_radio_menu_item_new(group);
  RuxWidget *accel_label = rux_accel_label_new(label);
  rux_misc_set_alignment(RUX_MISC(accel_label), 0.0f, 0.5f);
  rux_container_add(RUX_CONTAINER(item), accel_label);
  rux_accel_label_set_accel_widget(RUX_ACCEL_LABEL(accel_label), item);
  rux_widget_show(accel_label);
  return item;
}

IlvoSList *rux_radio_menu_item_group(RuxRadioMenuItem *radio_menu_item) {
  ilvo_return_val_if_fail(radio_menu_item != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_RADIO_MENU_ITEM (radio_menu_item), NULL);
  return radio_menu_item->group;
}

void rux_radio_menu_item_set_group(RuxRadioMenuItem *radio_menu_item, IlvoSList *group) {
  ilvo_return_if_fail(radio_menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_RADIO_MENU_ITEM (radio_menu_item));
  // Already a member: prepending again would put the item in the list twice.
  if (ilvo_slist_find(group, radio_menu_item)) return;
  IlvoSList *rest = ilvo_slist_remove(radio_menu_item->group, radio_menu_item);
  store_group(rest);
  // The group passed in has to be the list's head, as rux_radio_menu_item_group returns it. The
  // new member becomes the head, so a head fetched earlier is out of date after this call.
  IlvoSList *joined = ilvo_slist_prepend(group, radio_menu_item);
  store_group(joined);
  // The first member of a new group starts active; the field is set directly, so no toggle is
  // reported.
  if (!group) as_check(radio_menu_item)->active = TRUE;
}
