// The option menu.  Between pop-ups the chosen item's child lives inside the
// button; just before the menu pops up it goes back into its item so that the
// menu shows it, and the menu's "deactivate" brings the (possibly new) choice
// back.
#include "ruxlib/widgets/menus/ruxoptionmenu.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "noxlib/nox.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/widgets/menus/ruxmenu.h"
#include "ruxlib/widgets/menus/ruxmenuprivate.h"

namespace {

// Shows a menu's current choice by moving widgets instead of copying them: update_contents takes
// the chosen item's child into the button and remove_contents gives it back, with menu_item
// recording whose child it is. Button 1 or the space key leads to popup, which returns the child
// and opens the menu where option_menu_position puts it; closing the menu runs update_contents
// again. The button's size comes from calc_size, which has to run while the items hold their own
// children.
constexpr ilvouint kKeySpace = 0x20;
// Added to the width request and taken off again when the child is allocated, so both places must
// use the same value.
constexpr ilvoint kIndicatorSpace = 30;  // room for the tab on the right
constexpr ilvoint kTabWidth = 12, kTabHeight = 8;

// Filled in by option_menu_class_init; option_menu_destroy chains to the button's own cleanup
// through it.
RuxObjectClass *parent_class = nullptr;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxOptionMenu *as_option(ilvopointer object) { return static_cast<RuxOptionMenu *>(object); }
RuxWidget *child_of(RuxWidget *widget) { return reinterpret_cast<RuxBin *>(widget)->child; }
IlvoList *menu_children(RuxWidget *menu) {
  return reinterpret_cast<RuxMenuShell *>(menu)->children;
}

// Gives the child back to its item.
void remove_contents(RuxOptionMenu *option_menu) {
  RuxWidget *child = child_of(as_widget(option_menu));
  // After one return the button is empty and menu_item is null, so a second call in a row stops
  // here.
  if (!child || !option_menu->menu_item) return;
  // In the button the child carried the button's state, such as prelight; it must match its item
  // again or it would look highlighted inside an ordinary one.
  if (child->state != option_menu->menu_item->state)
    rux_widget_set_state(child, RuxStateType(option_menu->menu_item->state));
  // Reparenting comes before the unref because it still needs the item, and the reference dropped
  // next may be the last one.
  rux_widget_reparent(child, option_menu->menu_item);
  rux_object_unref(reinterpret_cast<RuxObject *>(option_menu->menu_item));
  option_menu->menu_item = nullptr;
}

// Borrows the child of the menu's current choice.
void update_contents(RuxOptionMenu *option_menu) {
  if (!option_menu->menu) return;
  RuxWidget *widget = as_widget(option_menu);
  // The old child goes home before menu_item is overwritten, or its item would be forgotten. It
  // also matters when the choice is unchanged: the item must have its child again before it can be
  // borrowed below.
  remove_contents(option_menu);
  option_menu->menu_item = rux_menu_get_active(RUX_MENU(option_menu->menu));
  if (!option_menu->menu_item) return;
  // Keeps the item valid while its child is away, even if the menu drops it; remove_contents
  // releases this reference.
  rux_object_ref(reinterpret_cast<RuxObject *>(option_menu->menu_item));
  RuxWidget *child = child_of(option_menu->menu_item);
  if (child) {
    // A bin holds one child, so whatever is still in the button has to leave before the new one
    // comes in.
    if (child_of(widget)) rux_container_remove(RUX_CONTAINER(widget), child_of(widget));
    if (widget->state != child->state) rux_widget_set_state(child, RuxStateType(widget->state));
    rux_widget_reparent(child, widget);
    RuxRequisition requisition;
    rux_widget_size_request(child, &requisition);
  }
  // Allocating the present area again places the new child through option_menu_size_allocate. The
  // parent need not be asked for another size, because the button is already sized for the largest
  // item.
  RuxAllocation allocation = widget->allocation;
  rux_widget_size_allocate(widget, &allocation);
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_draw(widget);
}

// Runs whether or not the choice changed: popup emptied the button, so it has to be filled again
// either way.
void deactivate_handler(RuxWidget *, ilvopointer data) { update_contents(as_option(data)); }

// Keeps the largest width and the largest height separately: visible items of 80x20 and 60x24 give
// 80x24. An item whose child is lent to the button would report too little.
void calc_size(RuxOptionMenu *option_menu) {
  option_menu->width = 0;
  option_menu->height = 0;
  if (!option_menu->menu) return;
  for (IlvoList *l = menu_children(option_menu->menu); l; l = l->next) {
    RuxWidget *item = as_widget(l->data);
    if (!RUX_WIDGET_VISIBLE(item)) continue;
    RuxRequisition r;
    rux_widget_size_request(item, &r);
    // A negative request is raised to 0 before the conversion; as an unsigned 16-bit value -1
    // would become 65535 and win the comparison.
    option_menu->width = std::max(option_menu->width, ilvouint16(std::max(0, int(r.width))));
    option_menu->height = std::max(option_menu->height, ilvouint16(std::max(0, int(r.height))));
  }
}

// Undoes what rux_option_menu_set_menu set up, without destroying the menu. The signal handler has
// to go because its data pointer is this button.
void option_menu_detacher(RuxWidget *widget, RuxMenu *menu) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (widget));
  RuxOptionMenu *option_menu = as_option(widget);
  ilvo_return_if_fail(option_menu->menu == (RuxWidget*) menu);
  remove_contents(option_menu);
  // Matches on the data pointer, so other handlers on the menu that were connected with this
  // button as data go as well.
  rux_signal_disconnect_by_data(reinterpret_cast<RuxObject *>(menu), option_menu);
  option_menu->menu = nullptr;
}

// Places the menu so that its current choice lies over the button; when
// that would leave the screen, the menu opens beside the button instead.
void option_menu_position(RuxMenu *menu, ilvoint *x, ilvoint *y, ilvopointer data) {
  RuxWidget *widget = as_widget(data);
  RuxWidget *menu_widget = as_widget(menu);
  // Before its first pop-up the menu and its items have never been given a
  // size: size them now as the pop-up window will, since the placement
  // reads their allocations.
  RuxRequisition requisition;
  rux_widget_size_request(menu_widget, &requisition);
  RuxAllocation allocation = {0, 0, ilvouint16(requisition.width),
                              ilvouint16(requisition.height)};
  rux_widget_size_allocate(menu_widget, &allocation);
  const ilvoint mw = menu_widget->allocation.width, mh = menu_widget->allocation.height;
  const ilvoint sw = nox_screen_width(), sh = nox_screen_height();
  RuxWidget *active = rux_menu_get_active(menu);
  ilvoint mx = 0, my = 0;
  // Starts from the button's corner on the screen, since the limits below are those of the screen.
  nox_window_get_origin(widget->window, &mx, &my);
  my += widget->allocation.height / 2 - 2;
  if (active) {
    RuxRequisition r;
    rux_widget_get_child_requisition(active, &r);
    // Together with the step above this centres the choice on the button, 2 pixels higher: an
    // origin of 300, a 30 pixel button and a 20 pixel item give 300 + 15 - 2 - 10 = 303.
    my -= r.height / 2;
  }
  // Moves the menu up past the visible items above the choice: two of 20 pixels turn 303 into 263.
  // Hidden items take no room.
  for (IlvoList *l = menu_children(menu_widget); l && l->data != active; l = l->next)
    if (RUX_WIDGET_VISIBLE(as_widget(l->data))) my -= as_widget(l->data)->allocation.height;
  bool shift = false;
  if (my < 0) {
    my = 0;
    shift = true;
  } else if (my + mh > sh) {
    // On a 768 pixel screen a 200 pixel menu wanted at 600 moves up to 568. The choice then no
    // longer lies over the button, hence the sideways shift.
    my = sh - mh;
    shift = true;
  }
  if (shift) {
    // Prefers the right side: a button at 100, 120 wide, puts a 150 pixel menu at 220 if the
    // screen reaches 370. Otherwise the menu ends at the button's left edge.
    if (mx + widget->allocation.width + mw <= sw)
      mx += widget->allocation.width;
    else
      mx -= mw;
  }
  if (mx < 0)
    mx = 0;
  else if (mx + mw > sw)
    mx = sw - mw;
  *x = mx;
  *y = my;
}

// Needs an attached menu, which both callers check. Returning the child first keeps the chosen
// item from appearing empty and lets option_menu_position measure it in full. The button argument
// is 0 when a key opened the menu.
void popup(RuxOptionMenu *option_menu, ilvouint button, ilvouint32 time) {
  remove_contents(option_menu);
  rux_menu_popup(RUX_MENU(option_menu->menu), NULL, NULL, option_menu_position, option_menu,
                 button, time);
}

void option_menu_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (object));
  RuxOptionMenu *option_menu = as_option(object);
  // An attached menu goes down with the button; one detached earlier is left alone.
  if (option_menu->menu) rux_widget_destroy(option_menu->menu);
  parent_class->destroy(object);
}

void option_menu_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxOptionMenu *option_menu = as_option(widget);
  RuxMenuFrame f = rux_menu_frame(widget);
  // With border 0, thickness 2 and items up to 80x20 this asks for 4 + 80 + 30 = 114 by 4 + 4 + 20
  // = 28. Item heights below 12 count as 12, which leaves room for the tab.
  requisition->width = ilvoint16((f.border + f.xt) * 2 + option_menu->width + kIndicatorSpace);
  requisition->height =
      ilvoint16((f.border + f.yt) * 2 + 4 + std::max<ilvoint>(option_menu->height, 12));
}

void option_menu_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  RuxWidget *child = child_of(widget);
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;
  RuxMenuFrame f = rux_menu_frame(widget);
  // Coordinates are relative to the button's own window. The 114x28 button from the request gives
  // x0 = y0 = 3 and a child of 78x18 at (8, 4). A button squeezed smaller than its frame would
  // make w or h negative, so 1 is the least.
  const ilvoint x0 = f.border + f.xt + 1, y0 = f.border + f.yt + 1;
  const ilvoint w = ilvoint(allocation->width) - 2 * x0 - kIndicatorSpace;
  const ilvoint h = ilvoint(allocation->height) - 2 * y0 - 4;
  RuxAllocation child_allocation = {ilvoint16(x0 + 5), ilvoint16(y0 + 1),
                                    ilvouint16(w > 0 ? w : 1), ilvouint16(h > 0 ? h : 1)};
  rux_widget_size_allocate(child, &child_allocation);
}

void option_menu_paint(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  // The extra pixel leaves a rim around the box, where the focus frame is drawn at p - 1.
  const ilvoint p = rux_menu_frame(widget).border + 1;
  const ilvoint w = ilvoint(widget->allocation.width) - 2 * p;
  const ilvoint h = ilvoint(widget->allocation.height) - 2 * p;
  RuxStateType state = RuxStateType(widget->state);
  nox_window_set_back_pixmap(widget->window, NULL, TRUE);
  nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
  rux_paint_box(widget->style, widget->window, state, RUX_SHADOW_OUT, area, widget, "optionmenu",
                p, p, w, h);
  // The tab ends 8 pixels short of w, and is centred in height: with p = 1 and h = 26 its top is
  // at 1 + 9 = 10.
  rux_paint_tab(widget->style, widget->window, state, RUX_SHADOW_OUT, area, widget,
                "optionmenutab", w - 20, p + (h - kTabHeight) / 2, kTabWidth, kTabHeight);
  if (RUX_WIDGET_HAS_FOCUS(widget))
    rux_paint_focus(widget->style, widget->window, area, widget, "button", p - 1, p - 1, w + 1,
                    h + 1);
}

void option_menu_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  // The box has to be painted before the child, which it would otherwise cover.
  option_menu_paint(widget, area);
  rux_menu_draw_child(child_of(widget), area);
}

ilvoint option_menu_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_OPTION_MENU (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  option_menu_paint(widget, &event->area);
  rux_menu_expose_child(child_of(widget), event);
  return FALSE;
}

ilvoint option_menu_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_OPTION_MENU (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxOptionMenu *option_menu = as_option(widget);
  // Double clicks arrive as other event types and are left unhandled, as are other mouse buttons.
  // A single press of button 1 is consumed even when no menu is attached.
  if (event->type != NOX_BUTTON_PRESS || event->button != 1) return FALSE;
  if (option_menu->menu) popup(option_menu, 1, event->time);
  return TRUE;
}

ilvoint option_menu_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_OPTION_MENU (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxOptionMenu *option_menu = as_option(widget);
  if (event->keyval != kKeySpace) return FALSE;
  if (option_menu->menu) popup(option_menu, 0, event->time);
  return TRUE;
}

void option_menu_show_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (widget));
  RuxOptionMenu *option_menu = as_option(widget);
  rux_widget_show(widget);
  rux_container_foreach(RUX_CONTAINER(widget), rux_menu_show_all_callback, NULL);
  // The menu is attached, not contained, so the walk over the container's children does not reach
  // it.
  if (option_menu->menu) rux_widget_show_all(option_menu->menu);
  if (option_menu->menu_item) rux_widget_show_all(option_menu->menu_item);
}

void option_menu_hide_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (widget));
  rux_widget_hide(widget);
  rux_container_foreach(RUX_CONTAINER(widget), rux_menu_hide_all_callback, NULL);
}

// Tells generic container code that no child type is accepted; the content comes from
// update_contents.
RuxType option_menu_child_type(RuxContainer *) { return RUX_TYPE_NONE; }

void option_menu_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_BUTTON));
  object_class->destroy = option_menu_destroy;
  widget_class->draw = option_menu_draw;
  widget_class->size_request = option_menu_size_request;
  widget_class->size_allocate = option_menu_size_allocate;
  widget_class->expose_event = option_menu_expose;
  widget_class->button_press_event = option_menu_button_press;
  widget_class->key_press_event = option_menu_key_press;
  widget_class->show_all = option_menu_show_all;
  widget_class->hide_all = option_menu_hide_all;
  container_class->child_type = option_menu_child_type;
}

void option_menu_init(ilvopointer object, ilvopointer) {
  RuxWidget *widget = as_widget(object);
  // Focus is needed for the space key to arrive.
  RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_FOCUS);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_CAN_DEFAULT | RUX_RECEIVES_DEFAULT);
}

}  // namespace

RuxType rux_option_menu_get_type(void) {
  static RuxType option_menu_type = 0;
  if (!option_menu_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxOptionMenu";
    info.object_size = sizeof(RuxOptionMenu);
    info.class_size = sizeof(RuxOptionMenuClass);
    info.class_init_func = option_menu_class_init;
    info.object_init_func = option_menu_init;
    option_menu_type = rux_type_unique(RUX_TYPE_BUTTON, &info);
  }
  return option_menu_type;
}

RuxWidget *rux_option_menu_new(void) { return rux_widget_new(rux_option_menu_get_type(), NULL); }

RuxWidget *rux_option_menu_get_menu(RuxOptionMenu *option_menu) {
  ilvo_return_val_if_fail(option_menu != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_OPTION_MENU (option_menu), NULL);
  return option_menu->menu;
}

void rux_option_menu_set_menu(RuxOptionMenu *option_menu, RuxWidget *menu) {
  ilvo_return_if_fail(option_menu != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (option_menu));
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  // Setting the same menu again would only detach it, measure it and borrow the same child once
  // more.
  if (option_menu->menu == menu) return;
  RuxWidget *widget = as_widget(option_menu);
  // Gives the old item its child back and clears the menu field through option_menu_detacher,
  // before the new menu is stored.
  rux_option_menu_remove_menu(option_menu);
  option_menu->menu = menu;
  rux_menu_attach_to_widget(RUX_MENU(menu), widget, option_menu_detacher);
  // Has to come before update_contents, which takes the child out of the current item.
  calc_size(option_menu);
  rux_signal_connect(reinterpret_cast<RuxObject *>(menu), "deactivate",
                     reinterpret_cast<RuxSignalFunc>(deactivate_handler), option_menu);
  if (widget->parent) rux_widget_queue_resize(widget);
  update_contents(option_menu);
}

void rux_option_menu_remove_menu(RuxOptionMenu *option_menu) {
  ilvo_return_if_fail(option_menu != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (option_menu));
  // The field is not cleared here but in option_menu_detacher, which still compares it with the
  // menu being detached.
  if (option_menu->menu) rux_menu_detach(RUX_MENU(option_menu->menu));
}

void rux_option_menu_set_history(RuxOptionMenu *option_menu, ilvouint index) {
  ilvo_return_if_fail(option_menu != NULL);
  ilvo_return_if_fail(RUX_IS_OPTION_MENU (option_menu));
  if (!option_menu->menu) return;
  rux_menu_set_active(RUX_MENU(option_menu->menu), index);
  // If the active item is already the one shown, returning and borrowing the same child is
  // skipped.
  if (rux_menu_get_active(RUX_MENU(option_menu->menu)) != option_menu->menu_item)
    update_contents(option_menu);
}
