// The tear-off menu item: a dashed line (with a back arrow once torn off)
// whose activation moves its menu between the pop-up and a window of its
// own.
#include "ruxlib/widgets/menus/ruxtearoffmenuitem.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxwindow.h"
#include "ruxlib/widgets/menus/ruxmenu.h"

namespace {

// Draws a menu item as a row of dashes and flips its menu between pop-up and torn-off form each
// time it is activated. The torn_off bit drives everything: tearoff_activate inverts it, passes it
// to the menu and queues a resize, and the size request and painting read it to make room for the
// arrow. Closing the torn-off window goes through the same activation, so the bit and the menu
// change together.
constexpr ilvoint kArrowSize = 10;
constexpr ilvoint kTornOffExtra = 10;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxTearoffMenuItem *as_tearoff(ilvopointer object) {
  return static_cast<RuxTearoffMenuItem *>(object);
}
ilvoint border_of(RuxWidget *widget) {
  return ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width);
}

void tearoff_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TEAROFF_MENU_ITEM (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint b = border_of(widget), xt = widget->style->klass->xthickness,
          yt = widget->style->klass->ythickness;
  requisition->width = ilvoint16((b + xt) * 2 + 6);
  // A torn-off item needs 10 pixels inside the frame for the arrow, otherwise only the thickness
  // of the line. With border 0 and thickness 2 the height is 14 against 6.
  requisition->height =
      ilvoint16((b + yt) * 2 + (as_tearoff(widget)->torn_off ? kTornOffExtra : yt));
}

void tearoff_paint(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  ilvoint b = border_of(widget), yt = widget->style->klass->ythickness;
  ilvoint w = ilvoint(widget->allocation.width) - 2 * b;
  ilvoint h = ilvoint(widget->allocation.height) - 2 * b;
  ilvoint right = b + w;
  bool lit = widget->state == RUX_STATE_PRELIGHT;
  // The highlight box covers the item's inner area; without it the exposed area is cleared, which
  // also removes an earlier highlight.
  if (lit)
    rux_paint_box(widget->style, widget->window, RUX_STATE_PRELIGHT, RUX_SHADOW_OUT, area, widget,
                  "menuitem", b, b, w, h);
  else
    nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
  ilvoint x = b;
  if (as_tearoff(widget)->torn_off) {
    ilvoint toggle = reinterpret_cast<RuxMenuItem *>(widget)->toggle_size;
    // If the menu keeps a toggle column wider than the arrow, the arrow is centred in it: a column
    // of 20 with border 0 puts it at 5. A narrower column gives the fixed position 5.
    ilvoint arrow_x = toggle > kArrowSize ? b + (toggle - kArrowSize) / 2 : 5;
    rux_draw_arrow(widget->style, widget->window, RuxStateType(widget->state),
                   lit ? RUX_SHADOW_IN : RUX_SHADOW_OUT, RUX_ARROW_LEFT, FALSE, arrow_x,
                   b + h / 2 - 5, kArrowSize, kArrowSize);
    // The dashes start after the arrow: at 23 for a column of 20 and border 0, or at 20 when there
    // is no wide column.
    x = toggle > kArrowSize ? toggle + b + 3 : b + 20;
  }
  // Dashes of 5 pixels with gaps of 5; the last one is cut at the right edge. From 0 to 23 they
  // are 0-5, 10-15 and 20-23.
  for (; x < right; x += 10)
    rux_draw_hline(widget->style, widget->window, RUX_STATE_NORMAL, x, std::min(x + 5, right),
                   b + (h - yt) / 2);
}

void tearoff_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TEAROFF_MENU_ITEM (widget));
  ilvo_return_if_fail(area != NULL);
  tearoff_paint(widget, area);
}

ilvoint tearoff_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TEAROFF_MENU_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  tearoff_paint(widget, &event->area);
  return FALSE;
}

// Closing the tear-off window puts the menu back; the window stays for
// the next tear-off.
ilvoint tearoff_window_delete(RuxWidget *, NoxEvent *, ilvopointer item) {
  // The item is torn off at this point, so activating it flips the bit back.
  rux_menu_item_activate(static_cast<RuxMenuItem *>(item));
  // TRUE stops the default handling of the delete event, which would destroy the window.
  return TRUE;
}

void tearoff_activate(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_TEAROFF_MENU_ITEM (menu_item));
  RuxTearoffMenuItem *tearoff = as_tearoff(menu_item);
  RuxWidget *widget = as_widget(menu_item);
  tearoff->torn_off = !tearoff->torn_off;
  // The bit flips even outside a menu; only the menu's own state needs a parent that is a menu.
  if (widget->parent && RUX_IS_MENU(widget->parent)) {
    RuxMenu *menu = RUX_MENU(widget->parent);
    // Read before the state change, which may create the window. The delete handler is connected
    // only when the window is new; as the window is kept, connecting at each tear-off would run
    // the handler several times for one close and flip the item back and forth.
    bool had_window = menu->tearoff_window != nullptr;
    rux_menu_set_tearoff_state(menu, tearoff->torn_off);
    if (!had_window && menu->tearoff_window)
      rux_signal_connect_while_alive(RUX_OBJECT(menu->tearoff_window), "delete_event",
                                     RUX_SIGNAL_FUNC(tearoff_window_delete), menu_item,
                                     RUX_OBJECT(menu_item));
  }
  // The height differs between the two states, so a redraw alone would not do.
  rux_widget_queue_resize(widget);
}

void tearoff_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->size_request = tearoff_size_request;
  widget_class->draw = tearoff_draw;
  widget_class->expose_event = tearoff_expose;
  static_cast<RuxMenuItemClass *>(klass)->activate = tearoff_activate;
}

}  // namespace

RuxType rux_tearoff_menu_item_get_type(void) {
  static RuxType tearoff_type = 0;
  if (!tearoff_type) {
    RuxTypeInfo tearoff_info = {};
    tearoff_info.type_name = "RuxTearoffMenuItem";
    tearoff_info.object_size = sizeof(RuxTearoffMenuItem);
    tearoff_info.class_size = sizeof(RuxTearoffMenuItemClass);
    tearoff_info.class_init_func = tearoff_class_init;
    tearoff_type = rux_type_unique(RUX_TYPE_MENU_ITEM, &tearoff_info);
  }
  return tearoff_type;
}

RuxWidget *rux_tearoff_menu_item_new(void) {
  return rux_widget_new(rux_tearoff_menu_item_get_type(), NULL);
}
