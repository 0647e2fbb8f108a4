// The list item: its window, its look in each state, the focus rectangle,
// and the key bindings that drive the list holding it.
#include "ruxlib/widgets/lists/ruxlistitem.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxbindings.h"
#include "ruxlib/core/ruxmiscprivate.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/lists/ruxlist.h"
#include "ruxlib/widgets/lists/ruxlistitemprivate.h"

namespace {

// Indexes into list_item_signals; class init registers a signal for every one of them. LAST_SIGNAL
// must stay last, because it sizes the array and is the count given to
// rux_object_class_add_signals.
enum {
  TOGGLE_FOCUS_ROW,
  SELECT_ALL,
  UNSELECT_ALL,
  UNDO_SELECTION,
  START_SELECTION,
  END_SELECTION,
  TOGGLE_ADD_MODE,
  EXTEND_SELECTION,
  SCROLL_VERTICAL,
  SCROLL_HORIZONTAL,
  LAST_SIGNAL
};

// Filled by list_item_class_init. The key bindings do not use these ids but name their signals by
// string, so renaming a signal means changing the binding tables as well.
ilvouint list_item_signals[LAST_SIGNAL];

// X key symbols of the bindings.
enum : ilvouint {
  KEY_SPACE = 0x20,
  KEY_SLASH = 0x2f,
  KEY_BACKSLASH = 0x5c,
  KEY_ESCAPE = 0xff1b,
  KEY_HOME = 0xff50,
  KEY_LEFT = 0xff51,
  KEY_UP = 0xff52,
  KEY_RIGHT = 0xff53,
  KEY_DOWN = 0xff54,
  KEY_PAGE_UP = 0xff55,
  KEY_PAGE_DOWN = 0xff56,
  KEY_END = 0xff57,
  KEY_SHIFT_L = 0xffe1,
  KEY_SHIFT_R = 0xffe2,
};

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
// The cast checks nothing and relies on the item's structure starting with its bin. The widget
// slots test RUX_IS_LIST_ITEM before they come here.
RuxBin *as_bin(RuxWidget *widget) { return reinterpret_cast<RuxBin *>(widget); }
ilvoint border_of(RuxWidget *widget) { return as_bin(widget)->container.border_width; }

void set_background(RuxWidget *widget, NoxColor *colour) {
  nox_window_set_background(widget->window, colour);
}

// The mask asks for button, key and crossing events on the item's own window. The background
// starts in the normal base colour; list_item_expose chooses again from the current state each
// time it paints.
void list_item_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (widget));
  rux_misc_realize_child_window(widget, NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                                            NOX_KEY_PRESS_MASK | NOX_KEY_RELEASE_MASK |
                                            NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK);
  set_background(widget, &widget->style->base[RUX_STATE_NORMAL]);
}

// The margins are the border on all four sides plus the style's xthickness at left and right only.
// With a border of 3, an xthickness of 2 and a child of 40 by 12, the width is 2 * (3 + 2) + 40 =
// 50 and the height 2 * 3 + 12 = 18. list_item_size_allocate takes off the same margins, so the
// two must change together.
void list_item_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint bw = border_of(widget);
  requisition->width = ilvoint16(2 * (bw + widget->style->klass->xthickness));
  requisition->height = ilvoint16(2 * bw);
  RuxWidget *child = as_bin(widget)->child;
  // A hidden child adds nothing, which leaves the item at the size of its margins.
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition r;
    rux_widget_size_request(child, &r);
    requisition->width = ilvoint16(requisition->width + r.width);
    requisition->height = ilvoint16(requisition->height + r.height);
  }
}

void list_item_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  // Before realization there is no window to move; the allocation stored above is all that is
  // kept.
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  RuxWidget *child = as_bin(widget)->child;
  if (!child) return;
  ilvoint bw = border_of(widget);
  ilvoint xt = widget->style->klass->xthickness;
  // The position is relative to the item's own window, so the allocation's x and y do not enter
  // into it. An allocation of 50 by 18 with a border of 3 and an xthickness of 2 puts the child at
  // 5, 3 with 40 by 12. The subtraction is done in signed integers and held at 1 or more: a width
  // of 8 gives 8 - 10 = -2, which would turn into a huge value in the unsigned field.
  RuxAllocation child_allocation = {
      ilvoint16(bw + xt), ilvoint16(bw),
      ilvouint16(std::max(ilvoint(allocation->width) - 2 * (bw + xt), 1)),
      ilvouint16(std::max(ilvoint(allocation->height) - 2 * bw, 1))};
  rux_widget_size_allocate(child, &child_allocation);
}

// The previous style is not needed, since the colour comes from the style the widget holds now. An
// unrealized item is skipped because it has no window; list_item_realize sets its first
// background.
void list_item_style_set(RuxWidget *widget, RuxStyle *) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (widget));
  if (RUX_WIDGET_REALIZED(widget)) set_background(widget, &widget->style->base[widget->state]);
}

// A list in add mode shows the focus rectangle in its add-mode look.
const ilvochar *focus_detail(RuxWidget *widget) {
  // The parent is tested before the cast because an item can be drawn while it sits in some other
  // container, or in none.
  RuxWidget *parent = widget->parent;
  if (parent && RUX_IS_LIST(parent) && RUX_LIST(parent)->add_mode) return "add-mode";
  return nullptr;
}

// The flag is the only condition, so the focus handlers must change it before they ask for a
// redraw. The size is one less each way: for an item 50 wide the outline runs from pixel 0 to
// pixel 49 and stays inside the window.
void draw_focus_rectangle(RuxWidget *widget) {
  if (!RUX_WIDGET_HAS_FOCUS(widget)) return;
  rux_paint_focus(widget->style, widget->window, nullptr, widget, focus_detail(widget), 0, 0,
                  widget->allocation.width - 1, widget->allocation.height - 1);
}

// Works from the back to the front: first the background of the area, then the child, and the
// focus rectangle last, as painting the background or the child after it could cover it.
void list_item_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  if (widget->state != RUX_STATE_NORMAL) {
    rux_paint_flat_box(widget->style, widget->window, RuxStateType(widget->state),
                       RUX_SHADOW_ETCHED_OUT, area, widget, "listitem", 0, 0, -1, -1);
  } else {
    nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
    nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
  }
  RuxWidget *child = as_bin(widget)->child;
  NoxRectangle child_area;
  // The child gets only the part of the area that it covers, and no draw at all when the two do
  // not meet.
  if (child && rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
  draw_focus_rectangle(widget);
}

// Redraws the item instead of just adding the rectangle, because the same slot serves focus out,
// where the old rectangle has to be painted over.
void list_item_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (widget));
  rux_widget_draw(widget, nullptr);
}

// Only moves the focus. The result is FALSE even when the focus was grabbed, which leaves the
// press unconsumed for the list, where the selecting is done.
ilvoint list_item_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // The type test leaves out the double and triple click events, which come with types of their
  // own after the plain press.
  if (event->type == NOX_BUTTON_PRESS && !RUX_WIDGET_HAS_FOCUS(widget))
    rux_widget_grab_focus(widget);
  return FALSE;
}

ilvoint list_item_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  RuxStyle *style = widget->style;
  // Insensitivity is tested first, so it decides the colour whatever the state field says. The
  // background has to be set before the clear below, which fills the area with it.
  if (!RUX_WIDGET_IS_SENSITIVE(widget))
    set_background(widget, &style->bg[RUX_STATE_INSENSITIVE]);
  else if (widget->state == RUX_STATE_NORMAL)
    set_background(widget, &style->base[RUX_STATE_NORMAL]);
  else
    set_background(widget, &style->bg[widget->state]);
  nox_window_clear_area(widget->window, event->area.x, event->area.y, event->area.width,
                        event->area.height);
  RuxWidget *child = as_bin(widget)->child;
  // A child without a window gets no expose event of its own, so it is handed a copy of this one,
  // cut down to the part it covers. A child that has a window is left out, as it receives its own.
  if (child && RUX_WIDGET_DRAWABLE(child) && RUX_WIDGET_NO_WINDOW(child)) {
    NoxEventExpose child_event = *event;
    if (rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  // Comes after the child so that the focus rectangle ends up on top.
  rux_widget_draw_focus(widget);
  return FALSE;
}

ilvoint list_item_focus_in(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // Set before the redraw, because draw_focus_rectangle draws nothing without this flag.
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

ilvoint list_item_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // Cleared before the redraw, so that the item is painted without the rectangle.
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

// An insensitive item cannot become selected, and a selected one is left alone, which saves a
// state change and its redraw. Every other state, a highlighted one included, turns into selected.
void list_item_real_select(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (item));
  RuxWidget *widget = as_widget(item);
  if (widget->state == RUX_STATE_SELECTED || widget->state == RUX_STATE_INSENSITIVE) return;
  rux_widget_set_state(widget, RUX_STATE_SELECTED);
}

// Acts on a selected item only. An insensitive or highlighted item therefore keeps its state and
// is not forced back to normal.
void list_item_real_deselect(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (item));
  RuxWidget *widget = as_widget(item);
  if (widget->state == RUX_STATE_SELECTED) rux_widget_set_state(widget, RUX_STATE_NORMAL);
}

// Follows the same rules as selecting and deselecting: selected goes to normal, insensitive stays,
// and whatever else there is becomes selected.
void list_item_real_toggle(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (item));
  RuxWidget *widget = as_widget(item);
  switch (widget->state) {
    case RUX_STATE_SELECTED:
      rux_widget_set_state(widget, RUX_STATE_NORMAL);
      break;
    case RUX_STATE_INSENSITIVE:
      break;
    default:
      rux_widget_set_state(widget, RUX_STATE_SELECTED);
      break;
  }
}

}  // namespace

// Goes through one table of key, modifiers, signal and arguments. Control+End, for example, emits
// scroll_vertical with RUX_SCROLL_JUMP and 1.0, the far end, while End alone does the same on
// scroll_horizontal. The position matters for the jumps; the step and page rows pass 0.0 as a
// filler.
void rux_list_item_add_move_bindings(RuxBindingSet *set) {
  const NoxModifierType none = NoxModifierType(0);
  const NoxModifierType shift = NOX_SHIFT_MASK;
  const NoxModifierType control = NOX_CONTROL_MASK;
  const NoxModifierType shift_control = NoxModifierType(NOX_SHIFT_MASK | NOX_CONTROL_MASK);
  struct Move {
    ilvouint key;
    NoxModifierType modifiers;
    const char *signal;
    RuxScrollType scroll;
    // A double because it travels through a variable argument list, where C and C++ promote a
    // float to double anyway.
    double position;
  };
  const Move moves[] = {
      {KEY_UP, none, "scroll_vertical", RUX_SCROLL_STEP_BACKWARD, 0.0},
      {KEY_DOWN, none, "scroll_vertical", RUX_SCROLL_STEP_FORWARD, 0.0},
      {KEY_PAGE_UP, none, "scroll_vertical", RUX_SCROLL_PAGE_BACKWARD, 0.0},
      {KEY_PAGE_DOWN, none, "scroll_vertical", RUX_SCROLL_PAGE_FORWARD, 0.0},
      {KEY_HOME, control, "scroll_vertical", RUX_SCROLL_JUMP, 0.0},
      {KEY_END, control, "scroll_vertical", RUX_SCROLL_JUMP, 1.0},
      {KEY_UP, shift, "extend_selection", RUX_SCROLL_STEP_BACKWARD, 0.0},
      {KEY_DOWN, shift, "extend_selection", RUX_SCROLL_STEP_FORWARD, 0.0},
      {KEY_PAGE_UP, shift, "extend_selection", RUX_SCROLL_PAGE_BACKWARD, 0.0},
      {KEY_PAGE_DOWN, shift, "extend_selection", RUX_SCROLL_PAGE_FORWARD, 0.0},
      {KEY_HOME, shift_control, "extend_selection", RUX_SCROLL_JUMP, 0.0},
      {KEY_END, shift_control, "extend_selection", RUX_SCROLL_JUMP, 1.0},
      {KEY_LEFT, none, "scroll_horizontal", RUX_SCROLL_STEP_BACKWARD, 0.0},
      {KEY_RIGHT, none, "scroll_horizontal", RUX_SCROLL_STEP_FORWARD, 0.0},
      {KEY_HOME, none, "scroll_horizontal", RUX_SCROLL_JUMP, 0.0},
      {KEY_END, none, "scroll_horizontal", RUX_SCROLL_JUMP, 1.0},
  };
  for (const Move &m : moves) {
    // The first letter is enough to tell the signals apart, as extend_selection is the only one in
    // the table starting with an e. It takes a third argument, the auto_start_selection flag, here
    // TRUE. A new signal starting with e would be given three arguments as well.
    if (m.signal[0] == 'e')
      rux_binding_entry_add_signal(set, m.key, m.modifiers, m.signal, 3, RUX_TYPE_ENUM,
                                   int(m.scroll), RUX_TYPE_FLOAT, m.position, RUX_TYPE_BOOL,
                                   TRUE);
    else
      rux_binding_entry_add_signal(set, m.key, m.modifiers, m.signal, 2, RUX_TYPE_ENUM,
                                   int(m.scroll), RUX_TYPE_FLOAT, m.position);
  }
}

namespace {

// Adds the keys that take no arguments to the shared movement keys. The end_selection rows carry
// the release mask, so they fire when Shift is let go and not when it goes down: Shift+Down
// extends the range, and releasing Shift completes it.
void add_bindings(RuxBindingSet *set) {
  const NoxModifierType none = NoxModifierType(0);
  const NoxModifierType control = NOX_CONTROL_MASK;
  rux_list_item_add_move_bindings(set);
  // Shift_L with Control has no row: releasing it then ends nothing.
  const NoxModifierType shift_release = NoxModifierType(NOX_SHIFT_MASK | NOX_RELEASE_MASK);
  // Shift itself is still in the modifier state of its own release event, hence the Shift bit in
  // both release masks.
  const NoxModifierType shift_control_release =
      NoxModifierType(NOX_SHIFT_MASK | NOX_CONTROL_MASK | NOX_RELEASE_MASK);
  struct Action {
    ilvouint key;
    NoxModifierType modifiers;
    const char *signal;
  };
  const Action actions[] = {
      {KEY_ESCAPE, none, "undo_selection"},
      {KEY_SPACE, none, "toggle_focus_row"},
      {KEY_SPACE, control, "toggle_add_mode"},
      {KEY_SLASH, control, "select_all"},
      {KEY_BACKSLASH, control, "unselect_all"},
      {KEY_SHIFT_L, shift_release, "end_selection"},
      {KEY_SHIFT_R, shift_release, "end_selection"},
      {KEY_SHIFT_R, shift_control_release, "end_selection"},
  };
  for (const Action &a : actions)
    rux_binding_entry_add_signal(set, a.key, a.modifiers, a.signal, 0);
}

// Registers the signals, fills the widget and item slots, then installs the bindings, which refer
// to the signals by name.
void list_item_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *item_class = static_cast<RuxItemClass *>(klass);
  RuxType type = object_class->type;
  // Run last puts the class slot after the connected handlers; the action flag marks the signals
  // as ones to be emitted from outside, as the key bindings do.
  const ilvouint flags = RUX_RUN_LAST | RUX_RUN_ACTION;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxListItemClass, field)
  struct Plain {
    int id;
    const char *name;
    ilvouint offset;
  };
  // The seven signals without arguments, which can share one marshaller and one registration call.
  // The other three need their argument types spelled out.
  const Plain plain[] = {
      {TOGGLE_FOCUS_ROW, "toggle_focus_row", SLOT(toggle_focus_row)},
      {SELECT_ALL, "select_all", SLOT(select_all)},
      {UNSELECT_ALL, "unselect_all", SLOT(unselect_all)},
      {UNDO_SELECTION, "undo_selection", SLOT(undo_selection)},
      {START_SELECTION, "start_selection", SLOT(start_selection)},
      {END_SELECTION, "end_selection", SLOT(end_selection)},
      {TOGGLE_ADD_MODE, "toggle_add_mode", SLOT(toggle_add_mode)},
  };
  for (const Plain &p : plain)
    list_item_signals[p.id] =
        rux_signal_new(p.name, flags, type, p.offset, rux_marshal_none__none, RUX_TYPE_NONE, 0);
  list_item_signals[EXTEND_SELECTION] = rux_signal_new(
      "extend_selection", flags, type, SLOT(extend_selection), rux_marshal_none__int_float_bool,
      RUX_TYPE_NONE, 3, RUX_TYPE_ENUM, RUX_TYPE_FLOAT, RUX_TYPE_BOOL);
  list_item_signals[SCROLL_VERTICAL] =
      rux_signal_new("scroll_vertical", flags, type, SLOT(scroll_vertical),
                     rux_marshal_none__int_float, RUX_TYPE_NONE, 2, RUX_TYPE_ENUM, RUX_TYPE_FLOAT);
  list_item_signals[SCROLL_HORIZONTAL] =
      rux_signal_new("scroll_horizontal", flags, type, SLOT(scroll_horizontal),
                     rux_marshal_none__int_float, RUX_TYPE_NONE, 2, RUX_TYPE_ENUM, RUX_TYPE_FLOAT);
#undef SLOT
  // Has to follow all the registrations, since it reads the ids out of the array.
  rux_object_class_add_signals(object_class, list_item_signals, LAST_SIGNAL);

  widget_class->realize = list_item_realize;
  widget_class->size_request = list_item_size_request;
  widget_class->size_allocate = list_item_size_allocate;
  widget_class->style_set = list_item_style_set;
  widget_class->draw = list_item_draw;
  widget_class->draw_focus = list_item_draw_focus;
  widget_class->button_press_event = list_item_button_press;
  widget_class->expose_event = list_item_expose;
  widget_class->focus_in_event = list_item_focus_in;
  widget_class->focus_out_event = list_item_focus_out;
  item_class->select = list_item_real_select;
  item_class->deselect = list_item_real_deselect;
  item_class->toggle = list_item_real_toggle;

  add_bindings(rux_binding_set_by_class(klass));
}

// Without this flag the item could not take the keyboard focus, and the key bindings work on the
// focused item.
void list_item_init(ilvopointer object, ilvopointer) {
  RUX_WIDGET_SET_FLAGS(as_widget(object), RUX_CAN_FOCUS);
}

}  // namespace

// Registers the type on the first call and returns the stored id from then on. The info starts
// zeroed, so the fields not named here stay empty.
RuxType rux_list_item_get_type(void) {
  static RuxType list_item_type = 0;
  if (!list_item_type) {
    RuxTypeInfo list_item_info = {};
    list_item_info.type_name = "RuxListItem";
    list_item_info.object_size = sizeof(RuxListItem);
    list_item_info.class_size = sizeof(RuxListItemClass);
    list_item_info.class_init_func = list_item_class_init;
    list_item_info.object_init_func = list_item_init;
    list_item_type = rux_type_unique(RUX_TYPE_ITEM, &list_item_info);
  }
  return list_item_type;
}

RuxWidget *rux_list_item_new(void) { return as_widget(rux_type_new(rux_list_item_get_type())); }

// The label is shown here, but the item itself is not; that is left to the caller. A null text
// gives a null result and creates nothing.
RuxWidget *rux_list_item_new_with_label(const ilvochar *label) {
  ilvo_return_val_if_fail(label != NULL, NULL);
  RuxWidget *list_item = rux_list_item_new();
  RuxWidget *label_widget = rux_label_new(label);
  rux_misc_set_alignment(RUX_MISC(label_widget), 0.0f, 0.5f);
  rux_container_add(RUX_CONTAINER(list_item), label_widget);
  rux_widget_show(label_widget);
  return list_item;
}

// Goes through the item class, whose select slot is list_item_real_select, and does not enter the
// item into a list's selection.
void rux_list_item_select(RuxListItem *list_item) {
  ilvo_return_if_fail(list_item != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (list_item));
  rux_item_select(reinterpret_cast<RuxItem *>(list_item));
}

void rux_list_item_deselect(RuxListItem *list_item) {
  ilvo_return_if_fail(list_item != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (list_item));
  rux_item_deselect(reinterpret_cast<RuxItem *>(list_item));
}
