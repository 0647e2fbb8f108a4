// The push button: geometry with the room for the default frame, its
// window, painting, the mouse and crossing events, and the default
// handlers that move the widget state and turn a press and release inside
// the button into "clicked".
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxbuttonprivate.h"

#include <ilvo/ilvolog.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/basic/ruxlabel.h"

namespace {

// Turns mouse and crossing events into the button's own signals, whose default handlers keep the
// widget state in step and emit "clicked". An event handler records the fact it knows, such as
// pointer_inside, and then emits; the default handler combines it with button_held to choose the
// state. A click therefore needs a press that set button_held, followed by a release while
// pointer_inside is set. Drawing and exposure pass through shared helpers that take the paint
// function as a parameter. Size request, allocation and painting repeat the same border and
// default-frame arithmetic and must be changed together.
enum { PRESSED, RELEASED, CLICKED, ENTER, LEAVE, LAST_SIGNAL };
enum { ARG_0, ARG_LABEL, ARG_RELIEF };

// Filled by button_class_init and indexed by the enum above, so the order of the two must agree.
ilvouint button_signals[LAST_SIGNAL];
// The class of RuxBin, looked up in button_class_init; button_add and button_remove hand the real
// container work to it.
RuxContainerClass *parent_class = nullptr;

// Unchecked casts between views of the same object; the caller must already know that it holds a
// button.
RuxButton *as_button(ilvopointer object) { return static_cast<RuxButton *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxBin *as_bin(ilvopointer object) { return static_cast<RuxBin *>(object); }
// Returned signed, so sizes computed from it can drop below zero and be caught by at_least_one
// instead of wrapping.
ilvoint border_of(RuxWidget *widget) {
  return ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width);
}
ilvoint xthickness(RuxWidget *widget) { return widget->style->klass->xthickness; }
ilvoint ythickness(RuxWidget *widget) { return widget->style->klass->ythickness; }

void emit(RuxButton *button, int signal) {
  rux_signal_emit(RUX_OBJECT(button), button_signals[signal]);
}

void button_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxButton *button = as_button(object);
  switch (arg_id) {
    case ARG_LABEL: {
      RuxWidget *child = as_bin(button)->child;
      // A button without a child gets a visible label on the first label set. A child that is not
      // a label is left alone, and the text is then ignored.
      if (!child)
        child = rux_widget_new(RUX_TYPE_LABEL, "visible", TRUE, "parent", button, NULL);
      if (child && RUX_IS_LABEL(child)) {
        const ilvochar *text = RUX_VALUE_STRING(*arg);
        rux_label_set_text(RUX_LABEL(child), text ? text : "");
      }
      break;
    }
    case ARG_RELIEF: rux_button_set_relief(button, RuxReliefStyle(RUX_VALUE_ENUM(*arg))); break;
    default: break;
  }
}

void button_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxButton *button = as_button(object);
  switch (arg_id) {
    case ARG_LABEL: {
      RuxWidget *child = as_bin(button)->child;
      // Hands out a copy that the reader of the argument has to free; without a label child the
      // value is null.
      RUX_VALUE_STRING(*arg) =
          child && RUX_IS_LABEL(child) ? ilvo_strdup(RUX_LABEL(child)->label) : nullptr;
      break;
    }
    case ARG_RELIEF: RUX_VALUE_ENUM(*arg) = rux_button_get_relief(button); break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// The order matters: the shared helper clears the attribute structure, so the class, visual and
// colormap are set after it, and the style can be attached and used for the background only once
// the window exists.
void button_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes;
  rux_button_window_attributes(widget, &attributes);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // The mask names the optional attributes that are filled in, so the position, visual and
  // colormap are taken from the structure.
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, widget);
  // The result is stored back because attaching may yield a different style object from the one
  // passed in.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
}

void button_paint(RuxWidget *widget, NoxRectangle *area) {
  // Only the pressed state looks sunken; prelight, normal and the rest stay raised.
  RuxShadowType shadow = widget->state == RUX_STATE_ACTIVE ? RUX_SHADOW_IN : RUX_SHADOW_OUT;
  rux_button_paint_with(widget, area, shadow, "buttondefault", "button");
}

void button_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (widget));
  ilvo_return_if_fail(area != NULL);
  rux_button_draw_with(widget, area, button_paint);
}

// Serves both focus and default changes. Focus shrinks the bevel by a pixel on each side and the
// default frame lies around it, so repainting a part would leave old edges behind.
void button_draw_whole(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (widget));
  rux_widget_draw(widget, nullptr);
}

// Example with border 0, xthickness 2 and a child 40 wide: 2 * (0 + 1 + 2) = 6 for the frame, 2 *
// 2 + 7 = 11 more if the button can be the default, so 57 in all. button_size_allocate takes the
// same amounts off again and returns 40 to the child.
void button_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint bw = border_of(widget), xt = xthickness(widget), yt = ythickness(widget);
  ilvoint width = 2 * (bw + 1 + xt);
  ilvoint height = 2 * (bw + 1 + yt);
  // The room depends on being able to become the default, not on being it, so the button keeps its
  // size when the default moves to another widget.
  if (RUX_WIDGET_CAN_DEFAULT(widget)) {
    width += 2 * xt + 7;
    height += 2 * yt + 7;
  }
  RuxWidget *child = as_bin(widget)->child;
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition child_requisition;
    rux_widget_size_request(child, &child_requisition);
    width += child_requisition.width;
    height += child_requisition.height;
  }
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
}

// Sizes are clamped before they are stored as unsigned 16-bit values, where a negative one would
// turn into a huge width.
ilvoint at_least_one(ilvoint size) { return size > 0 ? size : 1; }

void button_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  ilvoint bw = border_of(widget), xt = xthickness(widget), yt = ythickness(widget);
  // Before realization there is no window to move; the allocation stored above is then used by
  // rux_button_window_attributes.
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x + bw, allocation->y + bw,
                           allocation->width - 2 * bw, allocation->height - 2 * bw);
  RuxWidget *child = as_bin(widget)->child;
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;
  // Child positions are relative to the button's window, which already starts inside the border,
  // so the border reduces the size but does not shift x and y.
  ilvoint x = xt + 1, y = yt + 1;
  ilvoint width = at_least_one(ilvoint(allocation->width) - 2 * (xt + 1) - 2 * bw);
  ilvoint height = at_least_one(ilvoint(allocation->height) - 2 * (yt + 1) - 2 * bw);
  if (RUX_WIDGET_CAN_DEFAULT(widget)) {
    // With xthickness 2 the child starts at 3 + 6 = 9. From a width of 57 the first step leaves 51
    // and this one 40, so 8 pixels remain on the right.
    x += xt + 4;
    y += yt + 4;
    width = at_least_one(width - (2 * xt + 7));
    height = at_least_one(height - (2 * yt + 7));
  }
  RuxAllocation child_allocation = {ilvoint16(x), ilvoint16(y), ilvouint16(width),
                                    ilvouint16(height)};
  rux_widget_size_allocate(child, &child_allocation);
}

ilvoint button_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return rux_button_expose_with(widget, event, button_paint);
}

// Double and triple clicks are swallowed.
ilvoint button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->type == NOX_BUTTON_PRESS) {
    // Focus follows a press of whichever mouse button, while the grab and the signal belong to
    // button 1.
    if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
    if (event->button == 1) {
      // Paired with the removal in button_release; both are tied to button 1, so the other buttons
      // leave the grab alone.
      rux_grab_add(widget);
      rux_button_pressed(as_button(widget));
    }
  }
  return TRUE;
}

ilvoint button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->button == 1) {
    // The grab ends before the signal is emitted, because "clicked" runs inside that emission and
    // its handlers should not start under this button's grab.
    rux_grab_remove(widget);
    rux_button_released(as_button(widget));
  }
  return TRUE;
}

// Crossings into or out of the button's own descendants do not count.
bool crosses_button(RuxWidget *widget, NoxEventCrossing *event) {
  return rux_get_event_widget(reinterpret_cast<NoxEvent *>(event)) == widget &&
         event->detail != NOX_NOTIFY_INFERIOR;
}

ilvoint button_enter_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (crosses_button(widget, event)) {
    // Recorded before the emission so that handlers see the new value. Calling rux_button_enter
    // directly changes the look but not this flag, and a later release would still go by the flag.
    as_button(widget)->pointer_inside = TRUE;
    rux_button_enter(as_button(widget));
  }
  return FALSE;
}

ilvoint button_leave_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (crosses_button(widget, event)) {
    as_button(widget)->pointer_inside = FALSE;
    rux_button_leave(as_button(widget));
  }
  return FALSE;
}

ilvoint button_focus_in(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // The flag changes before the drawing, since the paint code reads it to decide on the focus ring
  // and the inset.
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

ilvoint button_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

void button_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(widget != NULL);
  if (parent_class->add) parent_class->add(container, widget);
  // Read back from the bin instead of copied from the argument, so the field holds whatever child
  // the parent class ended up with.
  as_button(container)->mirrored_child = as_bin(container)->child;
}

void button_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(widget != NULL);
  if (parent_class->remove) parent_class->remove(container, widget);
  as_button(container)->mirrored_child = as_bin(container)->child;
}

// Reports no acceptable type once the single place is taken.
RuxType button_child_type(RuxContainer *container) {
  if (as_bin(container)->child) return RUX_TYPE_NONE;
  return RUX_TYPE_WIDGET;
}

void button_real_pressed(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (button));
  // Set even when the pointer is outside, as happens when rux_button_pressed is called from code.
  // The button then counts as held but looks normal until the pointer enters.
  button->button_held = TRUE;
  RuxStateType state = button->pointer_inside ? RUX_STATE_ACTIVE : RUX_STATE_NORMAL;
  if (state != as_widget(button)->state) {
    rux_widget_set_state(as_widget(button), state);
    rux_widget_queue_draw(as_widget(button));
  }
}

void button_real_released(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (button));
  // A release without a matching press does nothing, so it cannot produce a click.
  if (!button->button_held) return;
  // Cleared before "clicked" goes out, so a handler that emits "released" again ends at the test
  // above instead of clicking twice.
  button->button_held = FALSE;
  if (button->pointer_inside) rux_button_clicked(button);
  // A "clicked" handler may have moved the pointer's record.
  RuxStateType state = button->pointer_inside ? RUX_STATE_PRELIGHT : RUX_STATE_NORMAL;
  if (state != as_widget(button)->state) {
    rux_widget_set_state(as_widget(button), state);
    // Draws at once, where the other three state handlers queue the drawing.
    rux_widget_draw(as_widget(button), nullptr);
  }
}

void button_real_enter(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (button));
  // Coming back while the mouse button is still held restores the pressed look, and a release
  // there counts as a click.
  RuxStateType state = button->button_held ? RUX_STATE_ACTIVE : RUX_STATE_PRELIGHT;
  if (state != as_widget(button)->state) {
    rux_widget_set_state(as_widget(button), state);
    rux_widget_queue_draw(as_widget(button));
  }
}

void button_real_leave(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON (button));
  // Leaves button_held alone: a release outside then resets it without a click, while a return to
  // the button continues the press.
  if (as_widget(button)->state != RUX_STATE_NORMAL) {
    rux_widget_set_state(as_widget(button), RUX_STATE_NORMAL);
    rux_widget_queue_draw(as_widget(button));
  }
}

void button_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *button_class = static_cast<RuxButtonClass *>(klass);
  // Must be set before a child is added or removed, since both handlers go through this pointer.
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_BIN));
  RuxType type = object_class->type;

  rux_object_add_arg_type("RuxButton::label", RUX_TYPE_STRING, RUX_ARG_READWRITE, ARG_LABEL);
  rux_object_add_arg_type("RuxButton::relief", RUX_TYPE_RELIEF_STYLE, RUX_ARG_READWRITE,
                          ARG_RELIEF);
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxButtonClass, field)
  // SLOT gives the offset of the class field that holds the default handler. Run-first means this
  // handler precedes the connected ones, so on a release the "clicked" handlers run before those
  // connected to "released".
  button_signals[PRESSED] = rux_signal_new("pressed", RUX_RUN_FIRST, type, SLOT(pressed),
                                           rux_marshal_none__none, RUX_TYPE_NONE, 0);
  button_signals[RELEASED] = rux_signal_new("released", RUX_RUN_FIRST, type, SLOT(released),
                                            rux_marshal_none__none, RUX_TYPE_NONE, 0);
  button_signals[CLICKED] =
      rux_signal_new("clicked", RUX_RUN_FIRST | RUX_RUN_ACTION, type, SLOT(clicked),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  button_signals[ENTER] = rux_signal_new("enter", RUX_RUN_FIRST, type, SLOT(enter),
                                         rux_marshal_none__none, RUX_TYPE_NONE, 0);
  button_signals[LEAVE] = rux_signal_new("leave", RUX_RUN_FIRST, type, SLOT(leave),
                                         rux_marshal_none__none, RUX_TYPE_NONE, 0);
#undef SLOT
  rux_object_class_add_signals(object_class, button_signals, LAST_SIGNAL);
  // Activating the widget emits "clicked" directly, with no press, no held flag and no state
  // change.
  widget_class->activate_signal = button_signals[CLICKED];

  object_class->set_arg = button_set_arg;
  object_class->get_arg = button_get_arg;
  widget_class->realize = button_realize;
  widget_class->draw = button_draw;
  widget_class->draw_focus = button_draw_whole;
  widget_class->draw_default = button_draw_whole;
  widget_class->size_request = button_size_request;
  widget_class->size_allocate = button_size_allocate;
  widget_class->expose_event = button_expose;
  widget_class->button_press_event = button_press;
  widget_class->button_release_event = button_release;
  widget_class->enter_notify_event = button_enter_notify;
  widget_class->leave_notify_event = button_leave_notify;
  widget_class->focus_in_event = button_focus_in;
  widget_class->focus_out_event = button_focus_out;
  container_class->add = button_add;
  container_class->remove = button_remove;
  container_class->child_type = button_child_type;
  button_class->pressed = button_real_pressed;
  button_class->released = button_real_released;
  // A click has no built-in effect; the slot is there for subclasses, and connected handlers run
  // without it.
  button_class->clicked = nullptr;
  button_class->enter = button_real_enter;
  button_class->leave = button_real_leave;
}

void button_init(ilvopointer object, ilvopointer) {
  RuxButton *button = as_button(object);
  RuxWidget *widget = as_widget(object);
  RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_FOCUS | RUX_RECEIVES_DEFAULT);
  // Realization creates a window for the button, so the no-window flag has to be off.
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_NO_WINDOW);
  button->mirrored_child = nullptr;
  button->pointer_inside = FALSE;
  button->button_held = FALSE;
  button->relief = RUX_RELIEF_NORMAL;
}

}  // namespace

// Callers must run this before setting fields of their own, because the structure is cleared
// first. The window covers the allocation less the border: x 10 and width 60 with border 5 give x
// 15 and width 50.
void rux_button_window_attributes(RuxWidget *widget, NoxWindowAttr *attributes) {
  ilvoint bw = border_of(widget);
  *attributes = {};
  attributes->window_type = NOX_WINDOW_CHILD;
  attributes->x = ilvoint16(widget->allocation.x + bw);
  attributes->y = ilvoint16(widget->allocation.y + bw);
  attributes->width = ilvoint16(widget->allocation.width - 2 * bw);
  attributes->height = ilvoint16(widget->allocation.height - 2 * bw);
  // Adds to the events already asked for on the widget. Without the enter and leave masks
  // pointer_inside would not follow the mouse, and releases would be judged by a stale value.
  attributes->event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                           NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                           NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK;
}

// Paints from the outside in: cleared background, default frame, bevel, focus ring. The caller
// chooses the shadow and detail names, while the geometry is worked out here from the allocation.
void rux_button_paint_with(RuxWidget *widget, NoxRectangle *area, RuxShadowType shadow,
                           const ilvochar *default_detail, const ilvochar *detail) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxButton *button = as_button(widget);
  RuxStyle *style = widget->style;
  NoxWindow *window = widget->window;
  ilvoint bw = border_of(widget), xt = xthickness(widget), yt = ythickness(widget);
  ilvoint width = ilvoint(widget->allocation.width) - 2 * bw;
  ilvoint height = ilvoint(widget->allocation.height) - 2 * bw;
  // The background is taken from the parent, so the cleared strip around an inset bevel blends
  // with what surrounds the button.
  nox_window_set_back_pixmap(window, nullptr, TRUE);
  nox_window_clear_area(window, area->x, area->y, area->width, area->height);

  // Covers the whole window, ahead of the inset below, so the bevel lands inside it.
  if (RUX_WIDGET_HAS_DEFAULT(widget) && button->relief == RUX_RELIEF_NORMAL)
    rux_paint_box(style, window, RUX_STATE_NORMAL, RUX_SHADOW_IN, area, widget, default_detail,
                  0, 0, width, height);
  ilvoint x = 0, y = 0;
  // The inset applies to a button that merely can be the default, matching the room kept by the
  // size request. With xthickness 2 and width 57 the bevel runs from x 6 for 46 pixels.
  if (RUX_WIDGET_CAN_DEFAULT(widget)) {
    x = xt + 4;
    y = yt + 4;
    width -= 2 * xt + 7;
    height -= 2 * yt + 7;
  }
  // Gives up one pixel on each side for the focus ring: x 6 and width 46 become 7 and 44.
  if (RUX_WIDGET_HAS_FOCUS(widget)) {
    x += 1;
    y += 1;
    width -= 2;
    height -= 2;
  }
  auto state = RuxStateType(widget->state);
  // Without relief the bevel shows only while the button is pressed,
  // prelit or selected.
  if (button->relief != RUX_RELIEF_NONE ||
      (state != RUX_STATE_NORMAL && state != RUX_STATE_INSENSITIVE))
    rux_paint_box(style, window, state, shadow, area, widget, detail, x, y, width, height);
  // Steps back into the pixel given up above: x 6 and width 45. An outline spans one pixel more
  // than its width, so it covers the 46 pixels the bevel had without focus.
  if (RUX_WIDGET_HAS_FOCUS(widget))
    rux_paint_focus(style, window, area, widget, detail, x - 1, y - 1, width + 1, height + 1);
}

void rux_button_draw_with(RuxWidget *widget, NoxRectangle *area, RuxButtonPaint paint) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  ilvoint bw = border_of(widget);
  NoxRectangle own_area = *area;
  // Moves the area from the allocation's origin to the window's, which lies one border further in.
  // The child's allocation uses window coordinates too, so the same shifted area serves for the
  // intersection below.
  own_area.x = ilvoint16(own_area.x - bw);
  own_area.y = ilvoint16(own_area.y - bw);
  paint(widget, &own_area);
  RuxWidget *child = as_bin(widget)->child;
  NoxRectangle child_area;
  if (child && rux_widget_intersect(child, &own_area, &child_area))
    rux_widget_draw(child, &child_area);
}

void rux_button_expose_child(RuxWidget *child, NoxEventExpose *event) {
  if (!child || !RUX_WIDGET_NO_WINDOW(child)) return;
  // Works on a copy because the intersection replaces the area, and the original event still
  // belongs to the caller.
  NoxEventExpose child_event = *event;
  if (rux_widget_intersect(child, &event->area, &child_event.area))
    rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
}

ilvoint rux_button_expose_with(RuxWidget *widget, NoxEventExpose *event, RuxButtonPaint paint) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  // The button goes first: its painting clears the exposed area and would wipe out a child drawn
  // earlier.
  paint(widget, &event->area);
  rux_button_expose_child(as_bin(widget)->child, event);
  return FALSE;
}

RuxType rux_button_get_type(void) {
  static RuxType button_type = 0;
  if (!button_type) {
    RuxTypeInfo button_info = {};
    button_info.type_name = "RuxButton";
    button_info.object_size = sizeof(RuxButton);
    button_info.class_size = sizeof(RuxButtonClass);
    button_info.class_init_func = button_class_init;
    button_info.object_init_func = button_init;
    button_type = rux_type_unique(RUX_TYPE_BIN, &button_info);
    rux_type_set_chunk_alloc(button_type, 16);
  }
  return button_type;
}

RuxWidget *rux_button_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_button_get_type()));
}

// The label is centred and shown, but the button itself is returned hidden from this code's side,
// so showing it is left to the caller.
RuxWidget *rux_button_new_with_label(const ilvochar *label) {
  RuxWidget *button = rux_button_new();
  RuxWidget *label_widget = rux_label_new(label);
  rux_misc_set_alignment(RUX_MISC(label_widget), 0.5f, 0.5f);
  rux_container_add(RUX_CONTAINER(button), label_widget);
  rux_widget_show(label_widget);
  return button;
}

// A macro so that a failed check returns from the calling function. It suits void functions;
// rux_button_get_relief spells its checks out because it must return a value.
#define CHECK_BUTTON()                  \
  ilvo_return_if_fail(button != NULL); \
  ilvo_return_if_fail(RUX_IS_BUTTON (button))

// This and the four calls below just emit. The flags and state change in the default handlers, so
// a press and release made from code click only while pointer_inside is set.
void rux_button_pressed(RuxButton *button) {
  CHECK_BUTTON();
  emit(button, PRESSED);
}

void rux_button_released(RuxButton *button) {
  CHECK_BUTTON();
  emit(button, RELEASED);
}

void rux_button_clicked(RuxButton *button) {
  CHECK_BUTTON();
  emit(button, CLICKED);
}

void rux_button_enter(RuxButton *button) {
  CHECK_BUTTON();
  emit(button, ENTER);
}

void rux_button_leave(RuxButton *button) {
  CHECK_BUTTON();
  emit(button, LEAVE);
}

void rux_button_set_relief(RuxButton *button, RuxReliefStyle newstyle) {
  CHECK_BUTTON();
  // Keeps the low two bits, so 5 would be stored as 1. Relief has no part in the size request, so
  // a redraw is enough and no resize is queued.
  button->relief = ilvouint(newstyle) & 3;
  rux_widget_queue_draw(as_widget(button));
}

RuxReliefStyle rux_button_get_relief(RuxButton *button) {
  ilvo_return_val_if_fail(button != NULL, RUX_RELIEF_NORMAL);
  ilvo_return_val_if_fail(RUX_IS_BUTTON (button), RUX_RELIEF_NORMAL);
  return RuxReliefStyle(button->relief);
}

// Skips the call when the state is already right and queues no drawing itself.
void rux_button_change_state(RuxWidget *widget, RuxStateType state) {
  if (widget->state != state) rux_widget_set_state(widget, state);
}
