// The check menu item: activation toggles it, and it paints its indicator
// in the toggle area after the menu item's own drawing.
#include "ruxlib/widgets/menus/ruxcheckmenuitem.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/basic/ruxaccellabel.h"

namespace {

// Makes a menu item that toggles, by overriding the draw, expose and activate handlers of the menu
// item class. Setting the state from code goes through activation too, so a change has one route:
// flip the active bit, emit "toggled", queue a redraw. Painting runs the parent's handler first
// and then the class's draw_indicator slot, which reads the active bit, always_show_toggle and the
// prelight state. Class initialisation fills parent_class and check_signals and has to come before
// the handlers that use them.
enum { TOGGLED, LAST_SIGNAL };

ilvouint check_signals[LAST_SIGNAL];
RuxWidgetClass *parent_class = nullptr;

constexpr ilvoint kIndicatorSize = 8;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxCheckMenuItem *as_check(ilvopointer object) { return static_cast<RuxCheckMenuItem *>(object); }

// Goes through the slot of the widget's own class, so a subclass can paint another indicator; a
// null slot paints none.
void draw_indicator(RuxWidget *widget, NoxRectangle *area) {
  auto *klass = reinterpret_cast<RuxCheckMenuItemClass *>(RUX_OBJECT(widget)->klass);
  if (klass->draw_indicator) klass->draw_indicator(as_check(widget), area);
}

void check_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_MENU_ITEM (widget));
  ilvo_return_if_fail(area != NULL);
  parent_class->draw(widget, area);
  draw_indicator(widget, area);
}

ilvoint check_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CHECK_MENU_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  parent_class->expose_event(widget, event);
  draw_indicator(widget, &event->area);
  return FALSE;
}

void check_activate(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_MENU_ITEM (menu_item));
  RuxCheckMenuItem *check = as_check(menu_item);
  // Flipped before the signal goes out, so that "toggled" handlers read the new state.
  check->active = !check->active;
  rux_check_menu_item_toggled(check);
  rux_widget_queue_draw(as_widget(check));
}

void check_draw_indicator(RuxCheckMenuItem *check, NoxRectangle *area) {
  RuxWidget *widget = as_widget(check);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  bool lit = widget->state == RUX_STATE_PRELIGHT;
  // An unchecked item without always_show_toggle gets its indicator only while prelit.
  if (!check->active && !check->always_show_toggle && !lit) return;
  RuxShadowType shadow;
  // With always_show_toggle the shadow alone tells the state: in for checked, out for unchecked.
  // Without it, out means checked and prelit; checked but not prelit, or prelit but unchecked,
  // gives in.
  if (check->always_show_toggle)
    shadow = check->active ? RUX_SHADOW_IN : RUX_SHADOW_OUT;
  else
    shadow = check->active && lit ? RUX_SHADOW_OUT : RUX_SHADOW_IN;
  ilvoint x = ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width) +
              widget->style->klass->xthickness + 2;
  // The height is made signed before subtracting, so a short item gives a small negative offset
  // instead of wrapping. Height 20 gives (20 - 8) / 2 = 6.
  ilvoint y = (ilvoint(widget->allocation.height) - kIndicatorSize) / 2;
  rux_paint_check(widget->style, widget->window, RuxStateType(widget->state), shadow, area,
                  widget, "check", x, y, kIndicatorSize, kIndicatorSize);
}

void check_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *item_class = static_cast<RuxMenuItemClass *>(klass);
  auto *check_class = static_cast<RuxCheckMenuItemClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_MENU_ITEM));
  check_signals[TOGGLED] =
      rux_signal_new("toggled", RUX_RUN_FIRST, object_class->type,
                     RUX_SIGNAL_OFFSET(RuxCheckMenuItemClass, toggled), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, check_signals, LAST_SIGNAL);
  widget_class->draw = check_draw;
  widget_class->expose_event = check_expose;
  item_class->toggle_size = 12;
  item_class->hide_on_activate = FALSE;
  item_class->activate = check_activate;
  // No default handler; a subclass may fill the slot, whose offset the signal was registered with.
  check_class->toggled = nullptr;
  check_class->draw_indicator = check_draw_indicator;
}

}  // namespace

RuxType rux_check_menu_item_get_type(void) {
  static RuxType check_type = 0;
  if (!check_type) {
    RuxTypeInfo check_info = {};
    check_info.type_name = "RuxCheckMenuItem";
    check_info.object_size = sizeof(RuxCheckMenuItem);
    check_info.class_size = sizeof(RuxCheckMenuItemClass);
    check_info.class_init_func = check_class_init;
    check_type = rux_type_unique(RUX_TYPE_MENU_ITEM, &check_info);
  }
  return check_type;
}

RuxWidget *rux_check_menu_item_new(void) {
  return rux_widget_new(rux_check_menu_item_get_type(), NULL);
}

RuxWidget *rux_check_menu_item_new_with_label(const ilvochar *label) {
  RuxWidget *item = rux_check_menu_item_new();
  RuxWidget *accel_label = rux_accel_label_new(label);
  rux_misc_set_alignment(RUX_MISC(accel_label), 0.0f, 0.5f);
  rux_container_add(RUX_CONTAINER(item), accel_label);
  // Ties the label to the item, whose accelerators it is to show.
  rux_accel_label_set_accel_widget(RUX_ACCEL_LABEL(accel_label), item);
  rux_widget_show(accel_label);
  return item;
}

void rux_check_menu_item_set_active(RuxCheckMenuItem *check_menu_item, ilvoboolean is_active) {
  ilvo_return_if_fail(check_menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_MENU_ITEM (check_menu_item));
  // Both sides are reduced to bool, so an is_active of 2 counts as true. An equal state returns
  // without activating, and so without "toggled".
  if (bool(check_menu_item->active) != (is_active != 0))
    rux_menu_item_activate(reinterpret_cast<RuxMenuItem *>(check_menu_item));
}

void rux_check_menu_item_set_show_toggle(RuxCheckMenuItem *menu_item, ilvoboolean always) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_MENU_ITEM (menu_item));
  // Compared with 0 because a one-bit field keeps only the lowest bit: 2 would be stored as 0.
  menu_item->always_show_toggle = always != 0;
}

// Emits the signal and leaves the active bit alone; check_activate flips it beforehand.
void rux_check_menu_item_toggled(RuxCheckMenuItem *check_menu_item) {
  ilvo_return_if_fail(check_menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_MENU_ITEM (check_menu_item));
  rux_signal_emit(RUX_OBJECT(check_menu_item), check_signals[TOGGLED]);
}
