// The toggle button: the active state, the two looks with their windows,
// and default handlers that keep the widget state in step with both the
// pointer and the active state.
#include "ruxlib/widgets/basic/ruxtogglebutton.h"
#include "ruxlib/widgets/basic/ruxbuttonprivate.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/basic/ruxlabel.h"

namespace {

enum { TOGGLED, LAST_SIGNAL };
enum { ARG_0, ARG_ACTIVE, ARG_DRAW_INDICATOR };

ilvouint toggle_signals[LAST_SIGNAL];
// Typed as a widget class because only widget operations are chained up; the button handlers below
// replace the parent's entirely.
RuxWidgetClass *parent_class = nullptr;

// These casts check nothing. They rely on each instance struct beginning with its parent's, and
// the handlers test the type themselves where they need to.
RuxToggleButton *as_toggle(ilvopointer object) { return static_cast<RuxToggleButton *>(object); }
RuxButton *as_button(ilvopointer object) { return static_cast<RuxButton *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }

void toggle_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxToggleButton *toggle = as_toggle(object);
  switch (arg_id) {
    // Going through the setter means that a changed value acts like a click and emits "toggled",
    // and that an equal one does nothing.
    case ARG_ACTIVE: rux_toggle_button_set_active(toggle, RUX_VALUE_BOOL(*arg)); break;
    case ARG_DRAW_INDICATOR: rux_toggle_button_set_mode(toggle, RUX_VALUE_BOOL(*arg)); break;
    default: break;
  }
}

void toggle_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxToggleButton *toggle = as_toggle(object);
  switch (arg_id) {
    case ARG_ACTIVE: RUX_VALUE_BOOL(*arg) = toggle->active; break;
    case ARG_DRAW_INDICATOR: RUX_VALUE_BOOL(*arg) = toggle->draw_indicator; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// Pressed in while pressed or active.
void toggle_paint(RuxWidget *widget, NoxRectangle *area) {
  // Both tests are needed. An inactive button held under the pointer is drawn in through its
  // ACTIVE state; an active one held the same way has the state NORMAL but is still drawn in,
  // because its active flag has not flipped yet.
  RuxShadowType shadow = widget->state == RUX_STATE_ACTIVE || as_toggle(widget)->active
                             ? RUX_SHADOW_IN
                             : RUX_SHADOW_OUT;
  rux_button_paint_with(widget, area, shadow, "togglebuttondefault", "togglebutton");
}

// In indicator mode the widget draws into its parent's window and an
// input-only window over it catches the pointer.
void toggle_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (widget));
  RuxToggleButton *toggle = as_toggle(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes;
  rux_button_window_attributes(widget, &attributes);
  NoxWindow *parent_window = rux_widget_get_parent_window(widget);
  if (toggle->draw_indicator) {
    attributes.wclass = NOX_INPUT_ONLY;
    // The window belongs to the parent, so the widget takes a reference of its own to keep in
    // widget->window.
    widget->window = nox_window_ref(parent_window);
    // An input-only window shows nothing and has no visual or colormap, so only the position bits
    // are passed in the mask.
    toggle->input_window = nox_window_new(parent_window, &attributes, NOX_WA_X | NOX_WA_Y);
    // Lets events on this window be traced back to the toggle button, although widget->window is
    // the parent's.
    nox_window_set_user_data(toggle->input_window, toggle);
    // The style is attached only once widget->window is set, since it is attached to that window.
    widget->style = rux_style_attach(widget->style, widget->window);
    return;
  }
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  widget->window = nox_window_new(parent_window, &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, toggle);
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
}

void toggle_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (widget));
  RuxToggleButton *toggle = as_toggle(widget);
  // The input window is private to this class, so it is destroyed here, with its link to the
  // widget cut first; widget->window is left to the parent's handler. draw_indicator must still
  // hold the mode the widget was realized in, or the input window would be left behind.
  if (toggle->draw_indicator && toggle->input_window) {
    nox_window_set_user_data(toggle->input_window, nullptr);
    nox_window_destroy(toggle->input_window);
    toggle->input_window = nullptr;
  }
  parent_class->unrealize(widget);
}

void toggle_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (widget));
  RuxToggleButton *toggle = as_toggle(widget);
  // The parent class does not know about the input window, so it has to be shown here along with
  // the widget.
  if (toggle->draw_indicator && toggle->input_window) nox_window_show(toggle->input_window);
  parent_class->map(widget);
}

void toggle_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (widget));
  RuxToggleButton *toggle = as_toggle(widget);
  // Hidden with the widget, or the invisible window would go on catching the pointer over an
  // unmapped button.
  if (toggle->draw_indicator && toggle->input_window) nox_window_hide(toggle->input_window);
  parent_class->unmap(widget);
}

// Indicator-mode geometry and drawing belong to the subclass.
void toggle_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (widget));
  ilvo_return_if_fail(allocation != NULL);
  // In indicator mode nothing happens here, not even storing the allocation, so a subclass that
  // uses the mode has to do all of it.
  if (!as_toggle(widget)->draw_indicator) parent_class->size_allocate(widget, allocation);
}

void toggle_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (widget));
  ilvo_return_if_fail(area != NULL);
  // The button code does the drawing around the child and calls toggle_paint for the look.
  if (!as_toggle(widget)->draw_indicator) rux_button_draw_with(widget, area, toggle_paint);
}

// Paints with the toggle's own look, as draw does, so that an uncovered
// button shows the same bevel as a redrawn one.
ilvoint toggle_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TOGGLE_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // Answers unhandled, leaving the drawing in indicator mode to the subclass.
  if (as_toggle(widget)->draw_indicator) return FALSE;
  return rux_button_expose_with(widget, event, toggle_paint);
}

// Previews what a release would give. With the pointer inside, an inactive button (0 != 1) looks
// ACTIVE and an active one (1 != 1) looks NORMAL; with the pointer outside, the look follows the
// active flag. The flag itself changes only on the click.
void toggle_real_pressed(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (button));
  button->button_held = TRUE;
  bool pressed_look = as_toggle(button)->active != button->pointer_inside;
  rux_button_change_state(as_widget(button),
                          pressed_look ? RUX_STATE_ACTIVE : RUX_STATE_NORMAL);
}

void toggle_real_released(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (button));
  // A release without an earlier press on this button is ignored.
  if (!button->button_held) return;
  // Cleared before the click is sent out, so handlers of the click no longer find the button held.
  button->button_held = FALSE;
  if (button->pointer_inside) {
    rux_button_clicked(button);
    // toggle_real_clicked has already chosen the new state, and setting it again here would lose
    // the prelight.
    return;
  }
  // Releasing outside cancels the press: active is unchanged and the look returns to it.
  rux_button_change_state(as_widget(button),
                          as_toggle(button)->active ? RUX_STATE_ACTIVE : RUX_STATE_NORMAL);
}

void toggle_real_clicked(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (button));
  RuxToggleButton *toggle = as_toggle(button);
  // Flipped before the emission, so "toggled" handlers read the new value.
  toggle->active = !toggle->active;
  rux_toggle_button_toggled(toggle);
  // Worked out after the emission, so a handler that switched the button back is taken into
  // account. The pointer being inside wins over the active flag, which then shows only in the
  // bevel.
  RuxStateType state = button->pointer_inside ? RUX_STATE_PRELIGHT
                       : toggle->active       ? RUX_STATE_ACTIVE
                                              : RUX_STATE_NORMAL;
  // The look can change while the state does not. With the pointer resting inside, a call to
  // rux_toggle_button_set_active leaves the state at PRELIGHT, yet active going from 0 to 1 turns
  // the bevel from out to in, so a redraw is queued.
  if (state != as_widget(button)->state)
    rux_widget_set_state(as_widget(button), state);
  else
    rux_widget_queue_draw(as_widget(button));
}

void toggle_real_enter(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (button));
  // Coming back with the button still held restores the preview from toggle_real_pressed: the
  // opposite of the current active flag.
  RuxStateType held = as_toggle(button)->active ? RUX_STATE_NORMAL : RUX_STATE_ACTIVE;
  rux_button_change_state(as_widget(button), button->button_held ? held : RUX_STATE_PRELIGHT);
}

void toggle_real_leave(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (button));
  // Falls back to the active flag even while the button is held, because a release out here would
  // not toggle it.
  rux_button_change_state(as_widget(button),
                          as_toggle(button)->active ? RUX_STATE_ACTIVE : RUX_STATE_NORMAL);
}

void toggle_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *button_class = static_cast<RuxButtonClass *>(klass);
  auto *toggle_class = static_cast<RuxToggleButtonClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_BUTTON));
  rux_object_add_arg_type("RuxToggleButton::active", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_ACTIVE);
  rux_object_add_arg_type("RuxToggleButton::draw_indicator", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_DRAW_INDICATOR);
  toggle_signals[TOGGLED] =
      rux_signal_new("toggled", RUX_RUN_FIRST, object_class->type,
                     RUX_SIGNAL_OFFSET(RuxToggleButtonClass, toggled), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, toggle_signals, LAST_SIGNAL);
  object_class->set_arg = toggle_set_arg;
  object_class->get_arg = toggle_get_arg;
  widget_class->size_allocate = toggle_size_allocate;
  widget_class->draw = toggle_draw;
  widget_class->expose_event = toggle_expose;
  widget_class->realize = toggle_realize;
  widget_class->unrealize = toggle_unrealize;
  widget_class->map = toggle_map;
  widget_class->unmap = toggle_unmap;
  button_class->pressed = toggle_real_pressed;
  button_class->released = toggle_real_released;
  button_class->clicked = toggle_real_clicked;
  button_class->enter = toggle_real_enter;
  button_class->leave = toggle_real_leave;
  // "toggled" has no default handler; the flag has already been changed by toggle_real_clicked
  // when it is emitted.
  toggle_class->toggled = nullptr;
}

void toggle_init(ilvopointer object, ilvopointer) {
  RuxToggleButton *toggle = as_toggle(object);
  toggle->active = FALSE;
  toggle->draw_indicator = FALSE;
  toggle->input_window = nullptr;
  // Starts in window mode, matching draw_indicator being FALSE. The flag and the field must agree,
  // and rux_toggle_button_set_mode changes them together.
  RUX_WIDGET_UNSET_FLAGS(as_widget(object), RUX_NO_WINDOW);
}

}  // namespace

RuxType rux_toggle_button_get_type(void) {
  static RuxType toggle_type = 0;
  if (!toggle_type) {
    RuxTypeInfo toggle_info = {};
    toggle_info.type_name = "RuxToggleButton";
    toggle_info.object_size = sizeof(RuxToggleButton);
    toggle_info.class_size = sizeof(RuxToggleButtonClass);
    toggle_info.class_init_func = toggle_class_init;
    toggle_info.object_init_func = toggle_init;
    toggle_type = rux_type_unique(RUX_TYPE_BUTTON, &toggle_info);
  }
  return toggle_type;
}

RuxWidget *rux_toggle_button_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_toggle_button_get_type()));
}

RuxWidget *rux_toggle_button_new_with_label(const ilvochar *label) {
  RuxWidget *button = rux_toggle_button_new();
  RuxWidget *label_widget = rux_label_new(label);
  // Centres the text on both axes within the button.
  rux_misc_set_alignment(RUX_MISC(label_widget), 0.5f, 0.5f);
  rux_container_add(RUX_CONTAINER(button), label_widget);
  // Only the label is shown; showing the button itself is left to the caller.
  rux_widget_show(label_widget);
  return button;
}

// Usable only in functions that return nothing and name their parameter toggle_button, since it
// returns from the function around it.
#define CHECK_TOGGLE()                         \
  ilvo_return_if_fail(toggle_button != NULL); \
  ilvo_return_if_fail(RUX_IS_TOGGLE_BUTTON (toggle_button))

void rux_toggle_button_set_mode(RuxToggleButton *toggle_button, ilvoboolean draw_indicator) {
  CHECK_TOGGLE();
  // Reduced to 0 or 1 so that any nonzero argument, say 4, compares equal to a mode that is
  // already on.
  ilvouint wanted = draw_indicator != FALSE;
  if (wanted == toggle_button->draw_indicator) return;
  RuxWidget *widget = as_widget(toggle_button);
  // Kept as one step because it must fall exactly between unrealize, which needs the old mode to
  // find the input window, and realize, which builds the windows for the new one.
  auto store = [&] {
    toggle_button->draw_indicator = wanted;
    if (wanted)
      RUX_WIDGET_SET_FLAGS(widget, RUX_NO_WINDOW);
    else
      RUX_WIDGET_UNSET_FLAGS(widget, RUX_NO_WINDOW);
  };
  if (RUX_WIDGET_REALIZED(widget)) {
    bool visible = RUX_WIDGET_VISIBLE(widget);
    if (visible) rux_widget_hide(widget);
    rux_widget_unrealize(widget);
    store();
    // Realized again even when the widget was hidden, so that a realized widget stays realized
    // across the change.
    rux_widget_realize(widget);
    if (visible) rux_widget_show(widget);
  } else {
    store();
  }
  // The two modes are laid out differently, so a visible widget asks for a new size.
  if (RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(widget);
}

void rux_toggle_button_set_active(RuxToggleButton *toggle_button, ilvoboolean is_active) {
  CHECK_TOGGLE();
  // Acts through a click instead of writing the flag, so "toggled" handlers run and the state is
  // updated. Asking for the current value, such as TRUE on an active button, emits nothing.
  if (ilvouint(is_active != FALSE) != toggle_button->active)
    rux_button_clicked(as_button(toggle_button));
}

ilvoboolean rux_toggle_button_get_active(RuxToggleButton *toggle_button) {
  ilvo_return_val_if_fail(toggle_button != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TOGGLE_BUTTON (toggle_button), FALSE);
  return toggle_button->active;
}

// Only emits the signal; calling it does not change the active flag.
void rux_toggle_button_toggled(RuxToggleButton *toggle_button) {
  CHECK_TOGGLE();
  rux_signal_emit(RUX_OBJECT(toggle_button), toggle_signals[TOGGLED]);
}
