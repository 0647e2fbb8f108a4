// The menu item: its size and drawing, the submenu it owns, the delayed
// pop-up of that submenu on select, and where the submenu goes on screen.
#include "ruxlib/widgets/menus/ruxmenuitem.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/basic/ruxaccellabel.h"
#include "ruxlib/widgets/menus/ruxmenu.h"
#include "ruxlib/widgets/menus/ruxmenubar.h"
#include "ruxlib/widgets/menus/ruxmenuprivate.h"

namespace {

// Measures, paints and selects a single menu item and manages the submenu attached to it.
// Selecting an item with a submenu pops it up at once or starts a timer, depending on when a
// submenu item was last deselected, a time shared by all items. Deselecting cancels the timer or
// closes the submenu. While popping up, the menu calls back to have its screen position worked out
// from the item's window. The submenu pointer is set on attaching and cleared by the detach
// callback, and a pending timer is removed on unrealize and destroy.
enum { ACTIVATE, ACTIVATE_ITEM, LAST_SIGNAL };

// Filled in when the class is initialised, which comes before the first item is set up, so
// item_init can read it.
ilvouint item_signals[LAST_SIGNAL];
// Kept so that the unrealize and destroy overrides can go on to the base class.
RuxWidgetClass *parent_class = nullptr;

// Moving between submenu items faster than this delays the next submenu
// until this long after the previous one closed.
constexpr ilvouint32 kSubmenuDelay = 75;
// Added in the size request and taken from the child's width in the allocation. The 10-pixel arrow
// that item_paint draws starts 15 pixels from the inner right edge and so falls within it.
constexpr ilvoint kArrowRoom = 21;

// The latest event time at which an item with a submenu was deselected.
ilvouint32 last_submenu_deselect_time = 0;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxMenuItem *as_item(ilvopointer object) { return static_cast<RuxMenuItem *>(object); }
RuxWidget *child_of(RuxWidget *widget) { return reinterpret_cast<RuxBin *>(widget)->child; }
// Sizing, allocation and painting share this test, so room is kept just when an arrow is drawn.
bool shows_arrow(RuxMenuItem *item) { return item->submenu && item->show_submenu_indicator; }

// Gives 0 when no event is being handled. In real_select that is earlier than any recorded
// deselect time, so the submenu then opens without delay.
ilvouint32 current_event_time() {
  NoxEvent *event = rux_get_current_event();
  if (!event) return 0;
  ilvouint32 time = nox_event_get_time(event);
  nox_event_free(event);
  return time;
}

// data points to an ilvouint holding the largest width so far, which has to start at 0.
// Accelerator labels are measured, and other containers are searched recursively.
void largest_accel_width(RuxWidget *widget, ilvopointer data) {
  auto *width = static_cast<ilvouint *>(data);
  if (RUX_IS_ACCEL_LABEL(widget))
    *width = std::max(*width, rux_accel_label_get_accel_width(RUX_ACCEL_LABEL(widget)));
  else if (RUX_IS_CONTAINER(widget))
    rux_container_forall(RUX_CONTAINER(widget), largest_accel_width, data);
}

void item_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxMenuItem *item = as_item(widget);
  RuxMenuFrame f = rux_menu_frame(widget);
  // The 6 extra pixels are the 3 on each side that item_size_allocate leaves around the child.
  // With a frame of 2 all round, a 50 by 14 child and an arrow, the request is 4 + 6 + 50 + 21 =
  // 81 by 18.
  ilvoint width = (f.border + f.xt) * 2 + 6, height = (f.border + f.yt) * 2;
  RuxWidget *child = child_of(widget);
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition child_requisition;
    rux_widget_size_request(child, &child_requisition);
    width += child_requisition.width;
    height += child_requisition.height;
  }
  if (shows_arrow(item)) width += kArrowRoom;
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
  ilvouint accel_width = 0;
  rux_container_forall(RUX_CONTAINER(widget), largest_accel_width, &accel_width);
  // Reported apart from the requisition; the width above does not include it.
  item->accelerator_width = ilvouint16(accel_width);
}

void item_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxMenuItem *item = as_item(widget);
  widget->allocation = *allocation;
  RuxWidget *child = child_of(widget);
  if (child) {
    RuxMenuFrame f = rux_menu_frame(widget);
    ilvoint x = f.border + f.xt + 3, y = f.border + f.yt;
    ilvoint width = std::max(ilvoint(allocation->width) - 2 * x, 1);
    ilvoint height = std::max(ilvoint(allocation->height) - 2 * y, 1);
    // The toggle's space moves the child right and narrows it by the same amount. For an item 100
    // wide with a frame of 2, x is 5 and the width 90; a toggle of 12 makes that 17 and 78, and an
    // arrow leaves 57.
    x += item->toggle_size;
    width -= item->toggle_size;
    if (shows_arrow(item)) width -= kArrowRoom;
    // The width is limited to 1 again, because the toggle and arrow room may have used up more
    // than was left.
    RuxAllocation child_allocation = {ilvoint16(x), ilvoint16(y), ilvouint16(std::max(width, 1)),
                                      ilvouint16(height)};
    rux_widget_size_allocate(child, &child_allocation);
  }
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  // Done after the item's window has moved, since the submenu's position is worked out from that
  // window's origin.
  if (item->submenu) rux_menu_reposition(RUX_MENU(item->submenu));
}

void item_paint(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxMenuItem *item = as_item(widget);
  ilvoint b = rux_menu_frame(widget).border;
  ilvoint w = ilvoint(widget->allocation.width) - 2 * b;
  ilvoint h = ilvoint(widget->allocation.height) - 2 * b;
  RuxStateType state = RuxStateType(widget->state);
  // An item without a child is not highlighted: a selected separator takes the clearing branch
  // instead.
  if (state == RUX_STATE_PRELIGHT && child_of(widget)) {
    rux_paint_box(widget->style, widget->window, RUX_STATE_PRELIGHT, RUX_SHADOW_OUT, area, widget,
                  "menuitem", b, b, w, h);
  } else {
    nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
    nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
  }
  if (shows_arrow(item)) {
    RuxShadowType shadow = state == RUX_STATE_PRELIGHT ? RUX_SHADOW_IN : RUX_SHADOW_OUT;
    // The arrow is centred vertically. With no border and an item 100 by 20, it covers x 85 to 95
    // and y 5 to 15.
    rux_paint_arrow(widget->style, widget->window, state, shadow, area, widget, "menuitem",
                    RUX_ARROW_RIGHT, TRUE, b + w - 15, b + h / 2 - 5, 10, 10);
  } else if (!child_of(widget)) {
    rux_paint_hline(widget->style, widget->window, RUX_STATE_NORMAL, area, widget, "menuitem", 0,
                    widget->allocation.width, 0);
  }
}

void item_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  item_paint(widget, area);
  // The background is painted first so that it does not cover the child. For a separator the
  // pointer handed on is null.
  rux_menu_draw_child(child_of(widget), area);
}

ilvoint item_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  item_paint(widget, &event->area);
  rux_menu_expose_child(child_of(widget), event);
  return FALSE;
}

void redraw_whole(RuxWidget *widget) {
  // The rectangle is relative to the item's own window, hence the origin at 0, 0 and not at the
  // allocation.
  NoxRectangle all = {0, 0, widget->allocation.width, widget->allocation.height};
  rux_widget_draw(widget, &all);
}

void position_menu(RuxMenu *menu, ilvoint *x, ilvoint *y, ilvopointer data);

void popup_submenu(RuxMenuItem *item) {
  RuxWidget *widget = as_widget(item);
  // Cleared first because, when this runs from the timeout, the timer ends by itself; a leftover
  // id would later be removed by mistake or keep real_select from starting another.
  item->timer = 0;
  RuxWidget *submenu = item->submenu;
  if (!submenu || !RUX_WIDGET_IS_SENSITIVE(submenu)) return;
  RuxWidget *parent = widget->parent;
  // The button that the parent shell has recorded is passed on to the submenu, or 0 when the item
  // is not in a shell.
  ilvouint button = parent && RUX_IS_MENU_SHELL(parent) ? RUX_MENU_SHELL(parent)->button : 0;
  rux_menu_popup(RUX_MENU(submenu), parent, widget, position_menu, item, button, 0);
  IlvoList *first = RUX_MENU_SHELL(submenu)->children;
  // Only a submenu opened from a menu bar starts with its first item selected; an empty one has
  // nothing to select.
  if (parent && RUX_IS_MENU_BAR(parent) && first)
    rux_menu_shell_select_item(RUX_MENU_SHELL(submenu), as_widget(first->data));
}

// Runs under the global lock, as it is called from the main loop. FALSE makes the timeout fire
// once, in step with popup_submenu clearing the id.
ilvoboolean popup_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  popup_submenu(as_item(data));
  return FALSE;
}

// A pending pop-up must not outlive the item's window, which places the
// submenu, nor the item itself.
void cancel_popup_timer(RuxMenuItem *item) {
  if (!item->timer) return;
  rux_timeout_remove(item->timer);
  item->timer = 0;
}

// The submenu is dealt with before the highlight, and the state has to be set before the redraw,
// which paints by it.
void real_select(RuxItem *base) {
  ilvo_return_if_fail(base != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (base));
  RuxMenuItem *item = as_item(base);
  if (item->submenu) {
    ilvouint32 t = current_event_time(), d = last_submenu_deselect_time;
    // With the last deselect at 1000, a select at 1030 waits 75 - 30 = 45 milliseconds, while one
    // at 1075 or later, or one with an earlier time, opens at once.
    if (t < d || t >= d + kSubmenuDelay)
      popup_submenu(item);
    else if (!item->timer)
      item->timer = rux_timeout_add(kSubmenuDelay - (t - d), popup_timeout, item);
  }
  rux_widget_set_state(as_widget(item), RUX_STATE_PRELIGHT);
  redraw_whole(as_widget(item));
}

void real_deselect(RuxItem *base) {
  ilvo_return_if_fail(base != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (base));
  RuxMenuItem *item = as_item(base);
  if (item->submenu) {
    // A running timer means the submenu has not opened yet, so there is nothing to close.
    if (item->timer)
      cancel_popup_timer(item);
    else
      rux_menu_popdown(RUX_MENU(item->submenu));
    // Taking the maximum keeps the time from going backwards, for instance when no event is
    // current and the time reads 0.
    last_submenu_deselect_time = std::max(last_submenu_deselect_time, current_event_time());
  }
  rux_widget_set_state(as_widget(item), RUX_STATE_NORMAL);
  redraw_whole(as_widget(item));
}

// Keeps the submenu on the screen: below or above a bar item, beside a
// menu item on the side the chain has been opening towards.
void position_menu(RuxMenu *menu, ilvoint *x, ilvoint *y, ilvopointer data) {
  RuxMenuItem *item = as_item(data);
  RuxWidget *widget = as_widget(item);
  RuxWidget *menu_widget = as_widget(menu);
  ilvoint tw = menu_widget->requisition.width, th = menu_widget->requisition.height;
  ilvoint sw = nox_screen_width(), sh = nox_screen_height();
  ilvoint tx = 0, ty = 0;
  // Without a window or an origin nothing can be worked out, so x and y are left as the caller set
  // them.
  if (!widget->window || !nox_window_get_origin(widget->window, &tx, &ty)) {
    ilvo_warning("Menu not on screen");
    return;
  }
  ilvoint iw = widget->allocation.width, ih = widget->allocation.height;
  if (item->submenu_placement == RUX_TOP_BOTTOM) {
    // Below is preferred; above is used only if below does not fit and above does. On a screen 600
    // high, an item at 550 with height 20 and a menu of 100 would end at 670, so the menu goes to
    // 450.
    if (ty + ih + th <= sh || ty - th < 0)
      ty += ih;
    else
      ty -= th;
    if (tx + tw > sw) tx = std::max(sw - tw, 0);
  } else {
    ilvouint direction = RUX_DIRECTION_RIGHT;
    RuxWidget *parent = widget->parent;
    // A nested item starts with the direction its parent item ended up using, so a chain that
    // turned left keeps trying left first.
    if (parent && RUX_IS_MENU(parent) && RUX_MENU(parent)->parent_menu_item)
      direction = as_item(RUX_MENU(parent)->parent_menu_item)->submenu_direction;
    if (direction == RUX_DIRECTION_LEFT) {
      if (tx - tw >= 0) {
        tx -= tw;
      } else {
        direction = RUX_DIRECTION_RIGHT;
        tx += iw - 5;
      }
    } else if (tx + iw + tw - 5 <= sw) {
      tx += iw - 5;
    } else {
      direction = RUX_DIRECTION_LEFT;
      tx -= tw;
    }
    // Stored for the items of this submenu, which read it as their starting direction when they
    // open their own.
    item->submenu_direction = direction;
    ty += ih / 4;
    if (ty + th > sh) ty = std::max(sh - th, 0);
  }
  *x = tx;
  *y = ty;
}

// A plain item is activated through its shell. One with a submenu is selected instead, and that
// opens the submenu through real_select.
void real_activate_item(RuxMenuItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (item));
  RuxWidget *parent = as_widget(item)->parent;
  if (!parent || !RUX_IS_MENU_SHELL(parent)) return;
  RuxMenuShell *shell = RUX_MENU_SHELL(parent);
  if (!item->submenu) {
    rux_menu_shell_activate_item(shell, as_widget(item), TRUE);
    return;
  }
  // A shell that is not yet active takes the grab and is marked active before the selection opens
  // anything; an active one must not grab twice.
  if (!shell->active) {
    rux_grab_add(parent);
    shell->active = TRUE;
    shell->have_grab = TRUE;
  }
  rux_menu_shell_select_item(shell, as_widget(item));
}

void item_show_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (widget));
  RuxMenuItem *item = as_item(widget);
  // The submenu and contents are shown before the item itself, so the item appears complete.
  // Hiding goes the other way round.
  if (item->submenu) rux_widget_show_all(item->submenu);
  rux_container_foreach(RUX_CONTAINER(widget), rux_menu_show_all_callback,
                        nullptr);
  rux_widget_show(widget);
}

void item_hide_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (widget));
  RuxMenuItem *item = as_item(widget);
  rux_widget_hide(widget);
  rux_container_foreach(RUX_CONTAINER(widget), rux_menu_hide_all_callback,
                        nullptr);
  if (item->submenu) rux_widget_hide_all(item->submenu);
}

void item_forall(RuxContainer *container, ilvoboolean include_internals, RuxCallback callback,
                 ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (container));
  ilvo_return_if_fail(callback != NULL);
  RuxMenuItem *item = as_item(container);
  RuxWidget *submenu = item->submenu;
  if (RuxWidget *child = child_of(as_widget(container))) callback(child, data);
  // The submenu is not the item's bin child, so it is reported only to callers that ask for
  // internal children.
  if (include_internals && submenu) callback(submenu, data);
}

void item_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (widget));
  cancel_popup_timer(as_item(widget));
  parent_class->unrealize(widget);
}

void item_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (object));
  RuxMenuItem *item = as_item(object);
  cancel_popup_timer(item);
  // The submenu is owned by the item and goes with it, before the base class tears down the item
  // itself.
  if (item->submenu) rux_widget_destroy(item->submenu);
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

void item_detacher(RuxWidget *widget, RuxMenu *menu) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (widget));
  RuxMenuItem *item = as_item(widget);
  // A menu other than the current submenu is refused, so the field must already hold the menu when
  // it is attached.
  ilvo_return_if_fail(item->submenu == (RuxWidget *)menu);
  item->submenu = nullptr;
}

void item_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *base_class = static_cast<RuxItemClass *>(klass);
  auto *item_class = static_cast<RuxMenuItemClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_ITEM));
  RuxType type = object_class->type;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxMenuItemClass, field)
  // The signals have to be created before their ids are used for activate_signal and before the id
  // array is added to the class.
  item_signals[ACTIVATE] =
      rux_signal_new("activate", RUX_RUN_FIRST | RUX_RUN_ACTION, type, SLOT(activate),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  item_signals[ACTIVATE_ITEM] =
      rux_signal_new("activate_item", RUX_RUN_FIRST, type, SLOT(activate_item),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
#undef SLOT
  rux_object_class_add_signals(object_class, item_signals, LAST_SIGNAL);
  object_class->destroy = item_destroy;
  widget_class->activate_signal = item_signals[ACTIVATE];
  widget_class->unrealize = item_unrealize;
  widget_class->size_request = item_size_request;
  widget_class->size_allocate = item_size_allocate;
  widget_class->draw = item_draw;
  widget_class->expose_event = item_expose;
  widget_class->show_all = item_show_all;
  widget_class->hide_all = item_hide_all;
  container_class->forall = item_forall;
  base_class->select = real_select;
  base_class->deselect = real_deselect;
  item_class->toggle_size = 0;
  item_class->hide_on_activate = TRUE;
  // No default handler: "activate" does only what callbacks connect to it, while "activate_item"
  // runs real_activate_item.
  item_class->activate = nullptr;
  item_class->activate_item = real_activate_item;
}

void item_init(ilvopointer object, ilvopointer) {
  RuxMenuItem *item = as_item(object);
  // Makes accelerators on the item emit the same signal as activating it.
  item->accelerator_signal = item_signals[ACTIVATE];
  item->submenu_placement = RUX_TOP_BOTTOM;
  item->submenu_direction = RUX_DIRECTION_RIGHT;
}

}  // namespace

RuxType rux_menu_item_get_type(void) {
  static RuxType item_type = 0;
  if (!item_type) {
    RuxTypeInfo item_info = {};
    item_info.type_name = "RuxMenuItem";
    item_info.object_size = sizeof(RuxMenuItem);
    item_info.class_size = sizeof(RuxMenuItemClass);
    item_info.class_init_func = item_class_init;
    item_info.object_init_func = item_init;
    item_type = rux_type_unique(RUX_TYPE_ITEM, &item_info);
    rux_type_set_chunk_alloc(item_type, 16);
  }
  return item_type;
}

RuxWidget *rux_menu_item_new(void) { return rux_widget_new(rux_menu_item_get_type(), NULL); }

RuxWidget *rux_menu_item_new_with_label(const ilvochar *label) {
  RuxWidget *item = rux_menu_item_new();
  RuxWidget *accel_label = rux_accel_label_new(label);
  rux_misc_set_alignment(RUX_MISC(accel_label), 0.0f, 0.5f);
  rux_container_add(RUX_CONTAINER(item), accel_label);
  // Ties the label to the item whose accelerators it displays. The label is shown here, but
  // showing the item is left to the caller.
  rux_accel_label_set_accel_widget(RUX_ACCEL_LABEL(accel_label), item);
  rux_widget_show(accel_label);
  return item;
}

void rux_menu_item_set_submenu(RuxMenuItem *menu_item, RuxWidget *submenu) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  if (menu_item->submenu == submenu) return;
  // The old submenu is detached before the new one is checked, so a rejected argument still leaves
  // the item without a submenu.
  rux_menu_item_remove_submenu(menu_item);
  ilvo_return_if_fail(submenu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (submenu));
  // Set before attaching because item_detacher compares the field with the menu being detached.
  menu_item->submenu = submenu;
  rux_menu_attach_to_widget(RUX_MENU(submenu), as_widget(menu_item), item_detacher);
  // A submenu can add room for the arrow, so the item's size has to be asked for again.
  if (as_widget(menu_item)->parent) rux_widget_queue_resize(as_widget(menu_item));
}

void rux_menu_item_remove_submenu(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  // The field is not cleared here; detaching calls item_detacher, which does it.
  if (menu_item->submenu) rux_menu_detach(RUX_MENU(menu_item->submenu));
}

void rux_menu_item_set_placement(RuxMenuItem *menu_item, RuxSubmenuPlacement placement) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  // Only stored: position_menu reads it the next time it works out the submenu's place.
  menu_item->submenu_placement = placement;
}

void rux_menu_item_configure(RuxMenuItem *menu_item, ilvoint show_toggle_indicator,
                             ilvoint show_submenu_indicator) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  // Only a value equal to TRUE turns an indicator on; other non-zero values count as off. A menu
  // bar switches the submenu indicator off again when it is next measured.
  menu_item->show_toggle_indicator = show_toggle_indicator == TRUE;
  menu_item->show_submenu_indicator = show_submenu_indicator == TRUE;
}

void rux_menu_item_select(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  // Goes through the base item, whose select slot holds real_select, instead of calling that
  // directly.
  rux_item_select(reinterpret_cast<RuxItem *>(menu_item));
}

void rux_menu_item_deselect(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  rux_item_deselect(reinterpret_cast<RuxItem *>(menu_item));
}

void rux_menu_item_activate(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  // Emits the signal on the item itself and does not involve the menu shell, unlike
  // real_activate_item.
  rux_signal_emit(RUX_OBJECT(menu_item), item_signals[ACTIVATE]);
}

void rux_menu_item_right_justify(RuxMenuItem *menu_item) {
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  // Only sets the flag, with no resize queued. The menu bar heeds it when the item is the last in
  // its list.
  menu_item->right_justify = TRUE;
}
