// The spin button: the value written into the entry's text and parsed
// back, stepping with wrap and snap, the numeric filter on insertion, the
// arrow panel with its pointer tracking and repeat timer, and the keys.
#include "ruxlib/widgets/text/ruxspinbutton.h"

#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Turns a text entry into a number field tied to an adjustment, which holds the value while the
// entry's text shows it. Clicks, keys and the repeat timer go through real_spin to the adjustment,
// whose value_changed signal brings the formatted number back into the text. Typed text goes the
// other way in rux_spin_button_update, on activation, on focus loss and before a step, provided
// the entry is editable. The arrows live in a separate panel window beside the text, and in_child,
// click_child and click_button record which arrow is lit, which is held and by which button.
enum {
  ARG_0,
  ARG_ADJUSTMENT,
  ARG_CLIMB_RATE,
  ARG_DIGITS,
  ARG_SNAP_TO_TICKS,
  ARG_NUMERIC,
  ARG_WRAP,
  ARG_UPDATE_POLICY,
  ARG_SHADOW_TYPE,
  ARG_VALUE
};

// Width of an arrow in pixels; panel_width adds the style's border on both sides, so a thickness
// of 2 gives a panel 15 wide.
constexpr ilvoint kArrowWidth = 11;
constexpr ilvoint kMinTextWidth = 30;
// Milliseconds before a held arrow first repeats; after that it repeats at the shorter kRepeat
// interval.
constexpr ilvouint32 kFirstRepeat = 200;
constexpr ilvouint32 kRepeat = 20;
constexpr ilvouint kCallsPerClimb = 5;
constexpr ilvodouble kEpsilon = 1e-5;
// Marks "no arrow" in in_child and click_child, so it has to differ from both RUX_ARROW_UP and
// RUX_ARROW_DOWN.
constexpr ilvouint kNoArrow = 2;

// Filled in by spin_class_init; the handlers below reach the entry's own versions through it.
RuxEntryClass *parent_class = nullptr;

// This cast and those below change the pointer's type but not its address, so they rely on each
// parent struct being the first member of its child.
RuxSpinButton *as_spin(ilvopointer object) { return static_cast<RuxSpinButton *>(object); }
RuxWidget *as_widget(RuxSpinButton *spin) { return reinterpret_cast<RuxWidget *>(spin); }
RuxEntry *as_entry(RuxSpinButton *spin) { return reinterpret_cast<RuxEntry *>(spin); }
RuxEditable *as_editable(RuxSpinButton *spin) { return reinterpret_cast<RuxEditable *>(spin); }
RuxObject *as_object(RuxAdjustment *adjustment) { return reinterpret_cast<RuxObject *>(adjustment); }
RuxWidgetClass *entry_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }
RuxEditableClass *entry_editable_class() {
  return reinterpret_cast<RuxEditableClass *>(parent_class);
}

ilvoint panel_width(RuxWidget *widget) {
  return kArrowWidth + 2 * widget->style->klass->xthickness;
}

// The arrow a point of the panel is on: the upper half is the up arrow.
ilvouint arrow_at(RuxWidget *widget, ilvoint y) {
  // Measured against the requested height because the panel window is given that height, whatever
  // the allocation. The middle row counts as up: with a height of 24, y 12 is the up arrow and y
  // 13 the down arrow.
  return y > widget->requisition.height / 2 ? RUX_ARROW_DOWN : RUX_ARROW_UP;
}

// ---------------------------------------------------------------------------
// The value and the text

void format_value(RuxSpinButton *spin, ilvochar (&buffer)[256]) {
  // The buffer is ample: the largest float prints 39 digits before the point, and configure and
  // set_digits keep the decimals below 6.
  std::snprintf(buffer, sizeof buffer, "%0.*f", int(spin->digits),
                ilvodouble(spin->adjustment->value));
}

// Handler for the adjustment's value_changed signal, and also called directly where the text alone
// must be rewritten. It reads the value from the spin button's own adjustment, so the first
// argument goes unused.
void value_changed(RuxAdjustment *, ilvopointer data) {
  RuxSpinButton *spin = as_spin(data);
  ilvochar buffer[256];
  format_value(spin, buffer);
  rux_entry_set_text(as_entry(spin), buffer);
}

// Sets the value, or, when it is already that within EPSILON, repairs a
// text that does not show it.
void set_value_or_repair_text(RuxSpinButton *spin, ilvodouble value) {
  RuxAdjustment *adjustment = spin->adjustment;
  // An unchanged value gives the adjustment nothing to report, so the text is compared by hand.
  // With value 5 and two digits, a typed "5" is rewritten as "5.00".
  if (std::fabs(value - adjustment->value) > kEpsilon) {
    rux_adjustment_set_value(adjustment, ilvofloat(value));
    return;
  }
  ilvochar buffer[256];
  format_value(spin, buffer);
  if (std::strcmp(buffer, rux_entry_get_text(as_entry(spin))) != 0)
    rux_entry_set_text(as_entry(spin), buffer);
}

// Moves the value by a signed increment, stopping at the bounds. With wrap on, a step taken from a
// bound goes to the opposite one, but a step that would pass a bound stops there first: in 0 to 10
// with step 5, 8 goes to 10 and the next step to 0.
void real_spin(RuxSpinButton *spin, ilvodouble increment) {
  RuxAdjustment *adj = spin->adjustment;
  ilvodouble value = adj->value, target = value + increment;
  if (increment > 0) {
    if (spin->wrap && std::fabs(value - adj->upper) < kEpsilon)
      target = adj->lower;
    else if (target > adj->upper)
      target = adj->upper;
  } else if (increment < 0) {
    if (spin->wrap && std::fabs(value - adj->lower) < kEpsilon)
      target = adj->upper;
    else if (target < adj->lower)
      target = adj->lower;
  }
  // Skipping a move within the epsilon means a step against a bound without wrap leaves the
  // adjustment alone.
  if (std::fabs(target - value) > kEpsilon) rux_adjustment_set_value(adj, ilvofloat(target));
}

// Rounds to the nearest multiple of the step above the lower bound, an
// exact half upward. A step of 0 or less has no multiples: the value is
// taken as it is.
void snap(RuxSpinButton *spin, ilvodouble value) {
  RuxAdjustment *adj = spin->adjustment;
  ilvodouble step = adj->step_increment;
  if (step > 0) {
    // The distance from the lower bound counted in steps. With lower 0 and step 5, 12 gives 2.4
    // and rounds down to 10, while 12.5 gives 2.5, where neither side is nearer and the upper one,
    // 15, is taken. On an exact multiple both candidates are the same.
    ilvodouble t = (value - adj->lower) / step;
    ilvodouble down = std::floor(t), up = std::ceil(t);
    value = adj->lower + (t - down < up - t ? down : up) * step;
  }
  set_value_or_repair_text(spin, value);
}

// The repeat step grows by the climb rate after every five repetitions,
// until it reaches the page increment.
void climb(RuxSpinButton *spin) {
  // A climb rate of 0 or less keeps the step constant. The limit is tested before adding, so the
  // last growth can pass the page increment: from step 1 with climb 4 and page 10 the steps run 1,
  // 5, 9, 13 and stay there.
  if (spin->climb_rate <= 0 || spin->timer_step >= spin->adjustment->page_increment) return;
  // Five calls raise the counter from 0 to 5; the sixth resets it and enlarges the step, which the
  // next repetition uses.
  if (spin->timer_calls < kCallsPerClimb) {
    spin->timer_calls++;
  } else {
    spin->timer_calls = 0;
    spin->timer_step += spin->climb_rate;
  }
}

// ---------------------------------------------------------------------------
// The numeric filter

struct NumberSigns {
  char negative, positive, decimal_point;
};

// Takes the first byte of each locale string and falls back to ASCII when the string is empty, as
// the signs are in the "C" locale. The bytes are copied because the struct from localeconv may be
// overwritten by a later call to it or to setlocale.
NumberSigns locale_signs() {
  const lconv *conv = std::localeconv();
  NumberSigns signs;
  signs.negative = conv->negative_sign && *conv->negative_sign ? *conv->negative_sign : '-';
  signs.positive = conv->positive_sign && *conv->positive_sign ? *conv->positive_sign : '+';
  signs.decimal_point = conv->decimal_point && *conv->decimal_point ? *conv->decimal_point : '.';
  return signs;
}

// Whether the bytes may go into the text at the position so that it stays
// a number with at most `digits' decimals.
bool numeric_text_accepted(RuxSpinButton *spin, const ilvochar *text, ilvoint length,
                           ilvoint position) {
  RuxEntry *entry = as_entry(spin);
  NumberSigns signs = locale_signs();
  ilvoint current_length = entry->text_length;
  bool signed_text = false;
  ilvoint point = -1;
  // Scans what the entry already holds, noting whether there is a sign and where the first decimal
  // point stands.
  for (ilvoint i = 0; i < current_length; i++) {
    NoxWChar c = entry->text[i];
    // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended, which
    // would stop it matching the wide character.
    if (c == NoxWChar(ilvouchar(signs.negative)) || c == NoxWChar(ilvouchar(signs.positive)))
      signed_text = true;
    if (point < 0 && c == NoxWChar(ilvouchar(signs.decimal_point))) point = i;
  }
  // Nothing may go in front of an existing sign, not even a digit, since the sign has to remain
  // the first character.
  if (signed_text && position == 0) return false;
  for (ilvoint i = 0; i < length; i++) {
    char c = text[i];
    if (c == signs.negative || c == signs.positive) {
      // A sign is accepted just once, and then as the first inserted byte at the very start of the
      // text.
      if (signed_text || position != 0 || i != 0) return false;
      signed_text = true;
    } else if (c == signs.decimal_point) {
      // Counts the characters that would follow the point: the rest of the insertion plus the
      // present text behind the position. With two digits allowed, a point put at position 1 of
      // "15" has one follower and is accepted; in "12345" it has four and is refused.
      ilvouint following = ilvouint(length - i - 1 + current_length - position);
      if (spin->digits == 0 || point >= 0 || following > spin->digits) return false;
      // Remembering the new point makes a second one in the same insertion fail.
      point = position + i;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// Overrides the entry's insertion so that numeric mode can refuse text before it gets in. A
// refusal drops the whole insertion and leaves the position where it was.
void spin_insert_text(RuxEditable *editable, const ilvochar *text, ilvoint length,
                      ilvoint *position) {
  RuxSpinButton *spin = as_spin(editable);
  if (spin->numeric) {
    if (!text) return;
    // A negative length means the text is NUL-terminated; the filter needs the real count to walk
    // the bytes and to work out the decimals.
    if (length < 0) length = ilvoint(std::strlen(text));
    if (!numeric_text_accepted(spin, text, length, *position)) return;
  }
  entry_editable_class()->insert_text(editable, text, length, position);
}

void spin_activate(RuxEditable *editable) {
  if (editable->editable) rux_spin_button_update(as_spin(editable));
}

// ---------------------------------------------------------------------------
// The panel

void draw_arrow(RuxSpinButton *spin, ilvouint arrow) {
  RuxWidget *widget = as_widget(spin);
  if (!RUX_WIDGET_DRAWABLE(widget) || !spin->panel) return;
  RuxAdjustment *adj = spin->adjustment;
  RuxStyleClass *klass = widget->style->klass;
  // Without wrap, an arrow that can move the value no further is drawn flat, with neither
  // highlight nor pressed look.
  bool at_bound = arrow == RUX_ARROW_UP ? adj->upper - adj->value <= kEpsilon
                                        : adj->value - adj->lower <= kEpsilon;
  RuxStateType state = RUX_STATE_NORMAL;
  RuxShadowType shadow = RUX_SHADOW_ETCHED_IN;
  if (spin->wrap || !at_bound) {
    bool lit = spin->in_child == arrow, pressed = spin->click_child == arrow;
    // An arrow looks active while it is both held and under the pointer. Held with the pointer
    // elsewhere it keeps the sunken shadow in the normal state.
    state = lit && pressed ? RUX_STATE_ACTIVE : lit ? RUX_STATE_PRELIGHT : RUX_STATE_NORMAL;
    shadow = pressed ? RUX_SHADOW_IN : RUX_SHADOW_OUT;
  }
  // Each arrow gets half the height less one border. With height 24 and thickness 2, the up arrow
  // covers rows 2 to 11 and the down arrow rows 12 to 21.
  ilvoint half = widget->requisition.height / 2;
  ilvoint x = klass->xthickness;
  ilvoint y = arrow == RUX_ARROW_UP ? klass->ythickness : half;
  // With no frame around the panel, the arrows move one pixel outward into the room the frame
  // would have taken.
  if (spin->shadow_type == RUX_SHADOW_NONE) {
    x -= 1;
    y += arrow == RUX_ARROW_UP ? -1 : 1;
  }
  rux_paint_arrow(widget->style, spin->panel, state, shadow, nullptr, widget, "spinbutton",
                  RuxArrowType(arrow), TRUE, x, y, kArrowWidth, half - klass->ythickness);
}

// Repaints the background first and then both arrows, since the background would cover them. The
// area must not be null, as the frameless branch reads its fields; the arrows themselves are drawn
// without clipping to it.
void paint_panel(RuxSpinButton *spin, NoxRectangle *area) {
  RuxWidget *widget = as_widget(spin);
  if (!RUX_WIDGET_DRAWABLE(widget) || !spin->panel) return;
  if (spin->shadow_type != RUX_SHADOW_NONE) {
    rux_paint_box(widget->style, spin->panel, RUX_STATE_NORMAL, spin->shadow_type, area, widget,
                  "spinbutton", 0, 0, panel_width(widget), widget->requisition.height);
  } else {
    nox_window_set_back_pixmap(spin->panel, nullptr, TRUE);
    nox_window_clear_area(spin->panel, area->x, area->y, area->width, area->height);
  }
  draw_arrow(spin, RUX_ARROW_UP);
  draw_arrow(spin, RUX_ARROW_DOWN);
}

// Stops repeating and resets its counters. Zeroing the handle makes a second call harmless and
// tells repeat that nothing is running.
void remove_repeat(RuxSpinButton *spin) {
  if (spin->repeat_timer) rux_timeout_remove(spin->repeat_timer);
  spin->repeat_timer = 0;
  spin->timer_calls = 0;
  spin->need_timer = 0;
}

// Timer callback for a held arrow. The press itself has already made one step, so the value moves
// at once, again after 200 ms, and then at 20 ms intervals with a step that climb may enlarge.
ilvoboolean repeat(ilvopointer data) {
  RuxGlobalLock lock;
  RuxSpinButton *spin = as_spin(data);
  // A zero handle means the repeat was cancelled, and returning FALSE ends this timer.
  if (!spin->repeat_timer) return FALSE;
  real_spin(spin, spin->click_child == RUX_ARROW_UP ? spin->timer_step : -spin->timer_step);
  // On the first firing the long delay is replaced: a timer with the short interval is started,
  // its handle overwrites the old one, and FALSE ends the old timer so that the two do not run
  // together.
  if (spin->need_timer) {
    spin->need_timer = 0;
    spin->repeat_timer = rux_timeout_add(kRepeat, repeat, spin);
    return FALSE;
  }
  climb(spin);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Widget handlers

void spin_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(requisition != NULL);
  entry_widget_class()->size_request(widget, requisition);
  // The entry's requested width is replaced by a fixed minimum for the text plus the panel, 45 for
  // a thickness of 2; its height is kept.
  requisition->width = ilvoint16(kMinTextWidth + panel_width(widget));
}

void spin_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(allocation != NULL);
  RuxSpinButton *spin = as_spin(widget);
  ilvoint panel = panel_width(widget);
  RuxAllocation text_part = *allocation;
  // Narrower than the panel, the text part is left no width rather than a
  // wrapped-around one.
  text_part.width = ilvouint16(std::max(0, ilvoint(allocation->width) - panel));
  // The entry lays itself out in the part left of the panel: of a width of 100 with a panel of 15
  // it gets 85. The whole allocation is put back afterwards, because realize and the panel
  // placement below compute from the full width.
  entry_widget_class()->size_allocate(widget, &text_part);
  widget->allocation = *allocation;
  // The panel sits at the right edge at its requested height, centred vertically in whatever
  // height was allocated. Before realize there is no panel window to move.
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(spin->panel, allocation->x + allocation->width - panel,
                           allocation->y + (allocation->height - widget->requisition.height) / 2,
                           panel, widget->requisition.height);
}

void spin_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  RuxSpinButton *spin = as_spin(widget);
  ilvoint panel = panel_width(widget);
  ilvouint16 full_width = widget->allocation.width;
  // Narrowed while the entry creates its windows, so that they leave room for the panel, and
  // restored right after because the panel's own position is taken from the full width.
  widget->allocation.width = ilvouint16(std::max(0, ilvoint(full_width) - panel));
  // Key releases have to be asked for before the entry's realize runs, as spin_key_release uses
  // their time to recognise a repeated key.
  rux_widget_set_events(widget, NoxEventMask(rux_widget_get_events(widget) |
                                             NOX_KEY_RELEASE_MASK));
  entry_widget_class()->realize(widget);
  widget->allocation.width = full_width;

  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.x = ilvoint16(widget->allocation.x + widget->allocation.width - panel);
  attributes.y = ilvoint16(widget->allocation.y +
                           (widget->allocation.height - widget->requisition.height) / 2);
  attributes.width = ilvoint16(panel);
  attributes.height = widget->requisition.height;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Motion is requested with hints, which is why spin_motion asks the window for the pointer
  // position when an event is a hint.
  attributes.event_mask = NoxEventMask(
      rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | NOX_POINTER_MOTION_MASK |
      NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
      NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK);
  spin->panel = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                               NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  // Ties the panel to this widget; spin_unrealize clears the link before destroying the window.
  nox_window_set_user_data(spin->panel, widget);
  rux_style_set_background(widget->style, spin->panel, RUX_STATE_NORMAL);
}

void spin_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  RuxSpinButton *spin = as_spin(widget);
  entry_widget_class()->unrealize(widget);
  if (spin->panel) {
    nox_window_set_user_data(spin->panel, nullptr);
    nox_window_destroy(spin->panel);
    // The drawing functions test this pointer, so clearing it keeps them off the destroyed window.
    spin->panel = nullptr;
  }
}

void spin_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  if (!RUX_WIDGET_REALIZED(widget) || RUX_WIDGET_MAPPED(widget)) return;
  // The entry's handler knows nothing of the panel, so the panel is shown separately here and
  // hidden separately in spin_unmap.
  entry_widget_class()->map(widget);
  nox_window_show(as_spin(widget)->panel);
}

void spin_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  if (!RUX_WIDGET_MAPPED(widget)) return;
  nox_window_hide(as_spin(widget)->panel);
  entry_widget_class()->unmap(widget);
}

void spin_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  paint_panel(as_spin(widget), area);
  entry_widget_class()->draw(widget, area);
}

ilvoint spin_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  // The panel's exposures are painted here, while those of the entry's windows go on to the entry.
  if (event->window == spin->panel) {
    paint_panel(spin, &event->area);
    return FALSE;
  }
  return entry_widget_class()->expose_event(widget, event);
}

ilvoint spin_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  // While one button holds an arrow, further presses are ignored, on the text as well, so
  // click_button keeps naming the button whose release ends the grab.
  if (spin->click_button) return FALSE;
  if (event->window != spin->panel)
    return entry_widget_class()->button_press_event(widget, event);
  // Only the three buttons press an arrow; a wheel's press would leave
  // a grab that no release ends.
  if (event->button < 1 || event->button > 3) return FALSE;
  if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
  rux_grab_add(widget);
  spin->click_button = event->button;
  // Typed text is taken over first, so the step starts from what the user sees: after typing 7
  // over 3, a step of 1 gives 8 and not 4.
  if (as_editable(spin)->editable) rux_spin_button_update(spin);
  spin->click_child = arrow_at(widget, ilvoint(event->y));
  RuxAdjustment *adj = spin->adjustment;
  // Button 1 moves by the step and button 2 by the page, both at once and then repeating. Button 3
  // does nothing until its release, which jumps to a bound.
  if (event->button == 1 || event->button == 2) {
    ilvofloat increment = event->button == 1 ? adj->step_increment : adj->page_increment;
    real_spin(spin, spin->click_child == RUX_ARROW_UP ? increment : -increment);
    if (!spin->repeat_timer) {
      spin->timer_step = increment;
      // Tells repeat that its first firing still has to switch to the short interval.
      spin->need_timer = 1;
      spin->repeat_timer = rux_timeout_add(kFirstRepeat, repeat, spin);
    }
  }
  draw_arrow(spin, spin->click_child);
  return FALSE;
}

// Ends a press on an arrow: stops the repeat, performs the jump of button 3, and gives up the grab
// taken in spin_button_press.
ilvoint spin_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  // With no arrow held click_button is 0, so a release that began in the text reaches the entry,
  // as does that of any button other than the holding one.
  if (event->button != spin->click_button)
    return entry_widget_class()->button_release_event(widget, event);
  remove_repeat(spin);
  // The jump happens if the pointer is still inside the panel and on the arrow first pressed, so
  // moving away before letting go cancels it.
  if (event->button == 3 && event->x >= 0 && event->x <= panel_width(widget) && event->y >= 0 &&
      event->y <= widget->requisition.height) {
    ilvouint arrow = arrow_at(widget, ilvoint(event->y));
    if (arrow == spin->click_child)
      rux_spin_button_spin(spin, arrow == RUX_ARROW_UP ? RUX_SPIN_END : RUX_SPIN_HOME, 0);
  }
  rux_grab_remove(widget);
  // Kept aside because draw_arrow must find click_child already cleared to paint the arrow raised
  // again.
  ilvouint pressed = spin->click_child;
  spin->click_child = kNoArrow;
  spin->click_button = 0;
  draw_arrow(spin, pressed);
  return FALSE;
}

ilvoint spin_enter(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  if (event->window != spin->panel) return FALSE;
  ilvoint x = 0, y = 0;
  nox_window_get_pointer(spin->panel, &x, &y, nullptr);
  // Taken from the pointer's present position rather than from the event. It is recorded even
  // while an arrow is held, though the redraw is then left out.
  spin->in_child = arrow_at(widget, y);
  if (spin->click_child == kNoArrow) draw_arrow(spin, spin->in_child);
  return FALSE;
}

ilvoint spin_leave(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  // While an arrow is held, leaving the panel changes nothing; in_child stays as it was.
  if (event->window != spin->panel || spin->click_child != kNoArrow) return FALSE;
  ilvouint lit = spin->in_child == RUX_ARROW_UP ? RUX_ARROW_UP : RUX_ARROW_DOWN;
  spin->in_child = kNoArrow;
  draw_arrow(spin, lit);
  return FALSE;
}

ilvoint spin_motion(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  // The lit arrow is left alone during a press.
  if (spin->click_button) return FALSE;
  if (event->window != spin->panel)
    return entry_widget_class()->motion_notify_event(widget, event);
  ilvoint y = ilvoint(event->y);
  if (event->is_hint) {
    ilvoint x = 0;
    nox_window_get_pointer(spin->panel, &x, &y, nullptr);
  }
  ilvouint arrow = arrow_at(widget, y);
  // Redraws just when the pointer crosses from one arrow to the other; both are painted, as one
  // loses its highlight and the other gains it.
  if (arrow != spin->in_child) {
    spin->in_child = arrow;
    draw_arrow(spin, RUX_ARROW_UP);
    draw_arrow(spin, RUX_ARROW_DOWN);
  }
  return FALSE;
}

// Handles the up, down and page keys and passes the others to the entry. Typed text is taken over
// first, so a step starts from the number shown.
ilvoint spin_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  RuxAdjustment *adj = spin->adjustment;
  // Under X, auto-repeat sends a release and a press with the same time, so a press matching the
  // time saved by spin_key_release is taken as a repetition of a held key.
  bool repetition = event->time == spin->ev_time;
  ilvouint key = event->keyval;
  bool up = key == XK_Up || key == XK_KP_Up, down = key == XK_Down || key == XK_KP_Down;
  bool page_up = key == XK_Page_Up, page_down = key == XK_Page_Down;
  if (!(up || down || page_up || page_down))
    return entry_widget_class()->key_press_event(widget, event);
  if (as_editable(spin)->editable) rux_spin_button_update(spin);
  bool control = (event->state & NOX_CONTROL_MASK) != 0;
  if (up || down) {
    if (!RUX_WIDGET_HAS_FOCUS(widget)) return FALSE;
    // Ends the emission here, so handlers that would run later do not also act on the arrow key.
    rux_signal_emit_stop_by_name(RUX_OBJECT(widget), "key_press_event");
    // A fresh press starts again from the plain step, while repetitions keep the step that climb
    // has built up so far. As with the timer, the step is applied before it grows.
    if (!repetition) spin->timer_step = adj->step_increment;
    real_spin(spin, up ? spin->timer_step : -spin->timer_step);
    if (repetition) climb(spin);
  } else if (page_up) {
    // With Control held, a page key goes straight to the bound instead of moving by a page.
    if (control)
      rux_spin_button_spin(spin, RUX_SPIN_END, 0);
    else
      real_spin(spin, adj->page_increment);
  } else {
    if (control)
      rux_spin_button_spin(spin, RUX_SPIN_HOME, 0);
    else
      real_spin(spin, -adj->page_increment);
  }
  return TRUE;
}

ilvoint spin_key_release(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  as_spin(widget)->ev_time = event->time;
  return TRUE;
}

ilvoint spin_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSpinButton *spin = as_spin(widget);
  // Leaving the field commits what was typed, before the entry handles the loss of focus.
  if (as_editable(spin)->editable) rux_spin_button_update(spin);
  return entry_widget_class()->focus_out_event(widget, event);
}

// ---------------------------------------------------------------------------
// Object

void spin_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxSpinButton *spin = as_spin(object);
  switch (arg_id) {
    case ARG_ADJUSTMENT: {
      auto *adjustment = reinterpret_cast<RuxAdjustment *>(RUX_VALUE_OBJECT(*arg));
      // The value code reads the adjustment without testing it, so a null argument is replaced by
      // a new adjustment with all fields 0.
      if (!adjustment)
        adjustment = RUX_ADJUSTMENT(rux_adjustment_new(0, 0, 0, 0, 0, 0));
      rux_spin_button_set_adjustment(spin, adjustment);
      break;
    }
    case ARG_CLIMB_RATE:
      // Going through configure applies its check on the digits and refreshes the text; passing
      // the current adjustment leaves the connection untouched.
      rux_spin_button_configure(spin, spin->adjustment, RUX_VALUE_FLOAT(*arg), spin->digits);
      break;
    case ARG_DIGITS:
      rux_spin_button_configure(spin, spin->adjustment, spin->climb_rate, RUX_VALUE_UINT(*arg));
      break;
    case ARG_SNAP_TO_TICKS: rux_spin_button_set_snap_to_ticks(spin, RUX_VALUE_BOOL(*arg)); break;
    case ARG_NUMERIC: rux_spin_button_set_numeric(spin, RUX_VALUE_BOOL(*arg)); break;
    case ARG_WRAP: rux_spin_button_set_wrap(spin, RUX_VALUE_BOOL(*arg)); break;
    case ARG_UPDATE_POLICY:
      rux_spin_button_set_update_policy(spin, RuxSpinButtonUpdatePolicy(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_SHADOW_TYPE:
      rux_spin_button_set_shadow_type(spin, RuxShadowType(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_VALUE: rux_spin_button_set_value(spin, RUX_VALUE_FLOAT(*arg)); break;
    default: break;
  }
}

void spin_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxSpinButton *spin = as_spin(object);
  switch (arg_id) {
    // Hands out the pointer without adding a reference, so a caller that wants to keep it must
    // take one.
    case ARG_ADJUSTMENT: RUX_VALUE_OBJECT(*arg) = as_object(spin->adjustment); break;
    case ARG_CLIMB_RATE: RUX_VALUE_FLOAT(*arg) = spin->climb_rate; break;
    case ARG_DIGITS: RUX_VALUE_UINT(*arg) = spin->digits; break;
    case ARG_SNAP_TO_TICKS: RUX_VALUE_BOOL(*arg) = spin->snap_to_ticks; break;
    case ARG_NUMERIC: RUX_VALUE_BOOL(*arg) = spin->numeric; break;
    case ARG_WRAP: RUX_VALUE_BOOL(*arg) = spin->wrap; break;
    case ARG_UPDATE_POLICY: RUX_VALUE_ENUM(*arg) = spin->update_policy; break;
    case ARG_SHADOW_TYPE: RUX_VALUE_ENUM(*arg) = spin->shadow_type; break;
    case ARG_VALUE: RUX_VALUE_FLOAT(*arg) = spin->adjustment->value; break;
    // Marks an unknown argument as invalid so the caller can tell that nothing was stored.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// Disconnects before giving up the reference, because the unref may free the adjustment. If others
// still hold it, the disconnected handler can no longer reach this spin button. Clearing the field
// lets a second call return at once.
void drop_adjustment(RuxSpinButton *spin) {
  if (!spin->adjustment) return;
  rux_signal_disconnect_by_data(as_object(spin->adjustment), spin);
  rux_object_unref(as_object(spin->adjustment));
  spin->adjustment = nullptr;
}

// A pending repeat and the handler on a shared adjustment would otherwise
// outlive the spin button.
void spin_finalize(RuxObject *object) {
  RuxSpinButton *spin = as_spin(object);
  remove_repeat(spin);
  drop_adjustment(spin);
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void spin_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *editable_class = static_cast<RuxEditableClass *>(klass);
  // Has to be set before an instance uses the handlers installed below, as many of them call the
  // entry's version through it.
  parent_class = static_cast<RuxEntryClass *>(rux_type_class(RUX_TYPE_ENTRY));
  rux_object_add_arg_type("RuxSpinButton::adjustment", RUX_TYPE_ADJUSTMENT, RUX_ARG_READWRITE,
                          ARG_ADJUSTMENT);
  rux_object_add_arg_type("RuxSpinButton::climb_rate", RUX_TYPE_FLOAT, RUX_ARG_READWRITE,
                          ARG_CLIMB_RATE);
  rux_object_add_arg_type("RuxSpinButton::digits", RUX_TYPE_UINT, RUX_ARG_READWRITE, ARG_DIGITS);
  rux_object_add_arg_type("RuxSpinButton::snap_to_ticks", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_SNAP_TO_TICKS);
  rux_object_add_arg_type("RuxSpinButton::numeric", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_NUMERIC);
  rux_object_add_arg_type("RuxSpinButton::wrap", RUX_TYPE_BOOL, RUX_ARG_READWRITE, ARG_WRAP);
  rux_object_add_arg_type("RuxSpinButton::update_policy", RUX_TYPE_SPIN_BUTTON_UPDATE_POLICY,
                          RUX_ARG_READWRITE, ARG_UPDATE_POLICY);
  rux_object_add_arg_type("RuxSpinButton::shadow_type", RUX_TYPE_SHADOW_TYPE, RUX_ARG_READWRITE,
                          ARG_SHADOW_TYPE);
  rux_object_add_arg_type("RuxSpinButton::value", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, ARG_VALUE);
  object_class->set_arg = spin_set_arg;
  object_class->get_arg = spin_get_arg;
  object_class->finalize = spin_finalize;
  widget_class->map = spin_map;
  widget_class->unmap = spin_unmap;
  widget_class->realize = spin_realize;
  widget_class->unrealize = spin_unrealize;
  widget_class->size_request = spin_size_request;
  widget_class->size_allocate = spin_size_allocate;
  widget_class->draw = spin_draw;
  widget_class->expose_event = spin_expose;
  widget_class->button_press_event = spin_button_press;
  widget_class->button_release_event = spin_button_release;
  widget_class->motion_notify_event = spin_motion;
  widget_class->key_press_event = spin_key_press;
  widget_class->key_release_event = spin_key_release;
  widget_class->enter_notify_event = spin_enter;
  widget_class->leave_notify_event = spin_leave;
  widget_class->focus_out_event = spin_focus_out;
  editable_class->insert_text = spin_insert_text;
  editable_class->activate = spin_activate;
}

// Gives the instance an adjustment from the start, so one exists before configure runs. Setting it
// reads the previous pointer, so this counts on the instance memory starting out zeroed.
void spin_init(ilvopointer object, ilvopointer) {
  RuxSpinButton *spin = as_spin(object);
  spin->shadow_type = RUX_SHADOW_NONE;
  spin->update_policy = RUX_UPDATE_ALWAYS;
  spin->in_child = kNoArrow;
  spin->click_child = kNoArrow;
  rux_spin_button_set_adjustment(spin, RUX_ADJUSTMENT(rux_adjustment_new(0, 0, 0, 0, 0, 0)));
}

}  // namespace

// Registers the type on the first call and returns the stored id from then on. RUX_TYPE_ENTRY as
// parent is what lets the class override the entry's handlers.
RuxType rux_spin_button_get_type(void) {
  static RuxType spin_type = 0;
  if (!spin_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxSpinButton";
    info.object_size = sizeof(RuxSpinButton);
    info.class_size = sizeof(RuxSpinButtonClass);
    info.class_init_func = spin_class_init;
    info.object_init_func = spin_init;
    spin_type = rux_type_unique(RUX_TYPE_ENTRY, &info);
  }
  return spin_type;
}

// A null adjustment keeps the all-zero one made by spin_init. Digits of 6 or more are refused
// before a widget is created.
RuxWidget *rux_spin_button_new(RuxAdjustment *adjustment, ilvofloat climb_rate, ilvouint digits) {
  ilvo_return_val_if_fail(adjustment == NULL || RUX_IS_ADJUSTMENT (adjustment), NULL);
  ilvo_return_val_if_fail(digits < 6, NULL);
  RuxWidget *widget = rux_widget_new(rux_spin_button_get_type(), NULL);
  rux_spin_button_configure(as_spin(widget), adjustment, climb_rate, digits);
  return widget;
}

void rux_spin_button_configure(RuxSpinButton *spin_button, RuxAdjustment *adjustment,
                               ilvofloat climb_rate, ilvouint digits) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  ilvo_return_if_fail(digits < 6);
  // Null means keep the current adjustment, which lets the callers change just the climb rate or
  // the digits.
  if (adjustment) rux_spin_button_set_adjustment(spin_button, adjustment);
  spin_button->digits = digits;
  spin_button->climb_rate = climb_rate;
  // Emitting the signal rewrites the text with the new number of digits; other listeners on a
  // shared adjustment are notified too.
  rux_adjustment_value_changed(spin_button->adjustment);
}

void rux_spin_button_set_adjustment(RuxSpinButton *spin_button, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  // Returning here for the same adjustment also avoids dropping what may be its last reference
  // just before taking it again.
  if (adjustment == spin_button->adjustment) return;
  drop_adjustment(spin_button);
  spin_button->adjustment = adjustment;
  if (!adjustment) return;
  // The reference is taken before sinking, so that removing a new object's floating reference
  // leaves the spin button holding its own.
  rux_object_ref(as_object(adjustment));
  rux_object_sink(as_object(adjustment));
  rux_signal_connect(as_object(adjustment), "value_changed", RUX_SIGNAL_FUNC(value_changed),
                     spin_button);
}

RuxAdjustment *rux_spin_button_get_adjustment(RuxSpinButton *spin_button) {
  ilvo_return_val_if_fail(spin_button != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_SPIN_BUTTON (spin_button), NULL);
  return spin_button->adjustment;
}

void rux_spin_button_set_digits(RuxSpinButton *spin_button, ilvouint digits) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  ilvo_return_if_fail(digits < 6);
  if (spin_button->digits == digits) return;
  spin_button->digits = digits;
  // Calls the handler directly, since the text changes but the value does not, so other listeners
  // on the adjustment are not notified.
  value_changed(spin_button->adjustment, spin_button);
}

// Returns the adjustment's value, which does not include typed text that has not been committed
// yet.
ilvofloat rux_spin_button_get_value_as_float(RuxSpinButton *spin_button) {
  ilvo_return_val_if_fail(spin_button != NULL, 0.0f);
  ilvo_return_val_if_fail(RUX_IS_SPIN_BUTTON (spin_button), 0.0f);
  return spin_button->adjustment->value;
}

ilvoint rux_spin_button_get_value_as_int(RuxSpinButton *spin_button) {
  ilvo_return_val_if_fail(spin_button != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_SPIN_BUTTON (spin_button), 0);
  ilvodouble value = spin_button->adjustment->value;
  ilvodouble down = std::floor(value), up = std::ceil(value);
  // Rounds to the nearest whole number with halves going upward, so 2.5 gives 3 and -2.5 gives -2.
  return ilvoint(up - value <= value - down ? up : down);
}

// Does not round to a multiple of the step, even with snap_to_ticks on.
void rux_spin_button_set_value(RuxSpinButton *spin_button, ilvofloat value) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  set_value_or_repair_text(spin_button, value);
}

void rux_spin_button_set_update_policy(RuxSpinButton *spin_button,
                                       RuxSpinButtonUpdatePolicy policy) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  spin_button->update_policy = policy;
}

// Affects later insertions; text already in the entry is not checked again.
void rux_spin_button_set_numeric(RuxSpinButton *spin_button, ilvoboolean numeric) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  spin_button->numeric = numeric != FALSE;
}

void rux_spin_button_set_wrap(RuxSpinButton *spin_button, ilvoboolean wrap) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  spin_button->wrap = wrap != FALSE;
}

void rux_spin_button_set_shadow_type(RuxSpinButton *spin_button, RuxShadowType shadow_type) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  if (shadow_type == spin_button->shadow_type) return;
  spin_button->shadow_type = shadow_type;
  if (RUX_WIDGET_DRAWABLE(as_widget(spin_button))) rux_widget_queue_draw(as_widget(spin_button));
}

void rux_spin_button_set_snap_to_ticks(RuxSpinButton *spin_button, ilvoboolean snap_to_ticks) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  // Reduced to 0 or 1 so that the comparison with the stored flag holds for any non-zero argument.
  ilvouint value = snap_to_ticks != FALSE;
  if (value == spin_button->snap_to_ticks) return;
  spin_button->snap_to_ticks = value;
  // Snaps what the text shows, including typing not yet committed, rather than the adjustment's
  // value: with lower 0 and step 5, a typed 12 becomes 10. Turning the flag off leaves the value
  // alone.
  if (value) snap(spin_button, std::strtod(rux_entry_get_text(as_entry(spin_button)), nullptr));
}

// Steps, pages or jumps to a bound in code, by way of real_spin, so wrap and the bounds apply as
// they do for the arrows. An increment of 0 selects the adjustment's own step, and the page and
// bound directions ignore the increment.
void rux_spin_button_spin(RuxSpinButton *spin_button, RuxSpinType direction,
                          ilvofloat increment) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  RuxAdjustment *adj = spin_button->adjustment;
  // A step of another size than the adjustment's is a user-defined one.
  if (increment != 0 && increment != adj->step_increment &&
      (direction == RUX_SPIN_STEP_FORWARD || direction == RUX_SPIN_STEP_BACKWARD)) {
    // A backward step may be given as a positive size: 0.5 against an adjustment step of 1 becomes
    // a user-defined move of -0.5.
    if (direction == RUX_SPIN_STEP_BACKWARD && increment > 0) increment = -increment;
    direction = RUX_SPIN_USER_DEFINED;
  }
  switch (direction) {
    case RUX_SPIN_STEP_FORWARD: real_spin(spin_button, adj->step_increment); break;
    case RUX_SPIN_STEP_BACKWARD: real_spin(spin_button, -adj->step_increment); break;
    case RUX_SPIN_PAGE_FORWARD: real_spin(spin_button, adj->page_increment); break;
    case RUX_SPIN_PAGE_BACKWARD: real_spin(spin_button, -adj->page_increment); break;
    case RUX_SPIN_HOME:
      // A value within the epsilon of the bound counts as being there. Otherwise the tiny negative
      // increment would, with wrap on, send real_spin to the upper bound; the end case is guarded
      // likewise.
      if (adj->value - adj->lower > kEpsilon) real_spin(spin_button, adj->lower - adj->value);
      break;
    case RUX_SPIN_END:
      if (adj->upper - adj->value > kEpsilon) real_spin(spin_button, adj->upper - adj->value);
      break;
    case RUX_SPIN_USER_DEFINED:
      if (increment != 0) real_spin(spin_button, increment);
      break;
    default: break;
  }
}

// Takes the typed text over into the adjustment according to the update policy, then snaps if
// asked. Where the number is the one already held, the text is still brought back to its standard
// form.
void rux_spin_button_update(RuxSpinButton *spin_button) {
  ilvo_return_if_fail(spin_button != NULL);
  ilvo_return_if_fail(RUX_IS_SPIN_BUTTON (spin_button));
  RuxAdjustment *adj = spin_button->adjustment;
  const ilvochar *text = rux_entry_get_text(as_entry(spin_button));
  ilvochar *end = nullptr;
  // Narrowed to float so that it compares equal to bounds kept as floats: the double 0.1 is
  // slightly less than 0.1f and would fall below a lower bound of 0.1.
  ilvodouble value = ilvofloat(std::strtod(text, &end));
  if (spin_button->update_policy == RUX_UPDATE_ALWAYS) {
    // This policy accepts whatever strtod could read and forces it into the range: with 1 to 10,
    // "12abc" gives 10, and "abc" reads as 0 and gives 1.
    value = std::max(ilvodouble(adj->lower), std::min(value, ilvodouble(adj->upper)));
  } else if (spin_button->update_policy == RUX_UPDATE_IF_VALID) {
    // Trailing characters or a number outside the range reject the whole text, and the
    // adjustment's value is written back in its place.
    if (*end || value < adj->lower || value > adj->upper) {
      value_changed(adj, spin_button);
      return;
    }
  }
  if (spin_button->snap_to_ticks)
    snap(spin_button, value);
  else
    set_value_or_repair_text(spin_button, value);
}
