// The range: its adjustment hookup, the default slider geometry of both
// orientations, the pointer and key handling with the repeat timer, and
// the drawing of its parts.
#include "ruxlib/widgets/scrolling/ruxrange.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomain.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Turns pointer, key and timer events into changes of an adjustment's value, and changes of that
// adjustment back into a slider position. Under the continuous policy a new value is announced at
// once, and the range hears its own signal and moves the slider in the handler. Under the other
// policies the slider moves silently, and the signal waits for a timeout or the button release;
// the last value the range has seen tells whether one is still owed. Geometry and drawing go
// through class operations, for which horizontal and vertical defaults are offered. The press
// state and the timeouts must be taken down together, on release and on unrealize.
constexpr ilvouint32 REPEAT_INTERVAL = 100;
constexpr ilvouint32 REPEAT_FAST_INTERVAL = 20;
constexpr ilvouint32 DELAYED_UPDATE_INTERVAL = 300;

enum { ARG_0, ARG_UPDATE_POLICY };

// Filled in by range_class_init; destroy, finalize and unrealize chain up through it after their
// own work.
RuxWidgetClass *parent_class = nullptr;

RuxRange *as_range(ilvopointer object) { return static_cast<RuxRange *>(object); }
RuxWidget *as_widget(RuxRange *range) { return reinterpret_cast<RuxWidget *>(range); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
// Gives the class of the actual instance, so operations replaced by a derived class are the ones
// found.
RuxRangeClass *class_of(RuxRange *range) {
  return reinterpret_cast<RuxRangeClass *>(RUX_OBJECT(range)->klass);
}

// The signal belongs to the adjustment, so the range's own adjustment_value_changed is called
// along with other listeners, before this returns.
void emit_value_changed(RuxRange *range) {
  rux_signal_emit_by_name(as_object(range->adjustment), "value_changed");
}

// The slider's place and the window sizes along one axis.
struct Axis {
  // True picks y and height as the direction of travel, false picks x and width. The same geometry
  // code thus serves both orientations.
  bool vertical;
  ilvoint pos(NoxWindow *window) const {
    ilvoint x = 0, y = 0;
    nox_window_get_position(window, &x, &y);
    return vertical ? y : x;
  }
  ilvoint length(NoxWindow *window) const {
    ilvoint w = 0, h = 0;
    nox_window_get_size(window, &w, &h);
    return vertical ? h : w;
  }
  // The extent at right angles to the travel, used to tell whether a click falls within the
  // trough's sides.
  ilvoint across(NoxWindow *window) const {
    ilvoint w = 0, h = 0;
    nox_window_get_size(window, &w, &h);
    return vertical ? w : h;
  }
  // The frame at the two ends of the track, as opposed to cross_thickness, which is the frame
  // along its sides.
  ilvoint thickness(RuxRange *range) const {
    RuxStyle *style = as_widget(range)->style;
    return vertical ? style->klass->ythickness : style->klass->xthickness;
  }
  ilvoint cross_thickness(RuxRange *range) const {
    RuxStyle *style = as_widget(range)->style;
    return vertical ? style->klass->xthickness : style->klass->ythickness;
  }
};

// The smallest and largest place of the slider's leading edge.
void trough_dims(RuxRange *range, Axis axis, ilvoint *left, ilvoint *right) {
  // Both the trough and the slider are measured, so both windows must exist. With a trough of 200,
  // a slider of 30, a frame of 2 and steppers of 11 with a spacing of 1, left is 2 + 11 + 1 = 14
  // and right is 200 - 30 - 2 - 12 = 156. A missing stepper takes up no room.
  ilvoint t = axis.thickness(range);
  ilvoint spacing = class_of(range)->stepper_slider_spacing;
  *left = t;
  *right = axis.length(range->trough) - axis.length(range->slider) - t;
  if (range->step_back) *left += axis.length(range->step_back) + spacing;
  if (range->step_forw) *right -= axis.length(range->step_forw) + spacing;
}

void slider_update(RuxRange *range, Axis axis) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (range));
  // Before the windows exist there is nothing to move, so value changes are accepted at that stage
  // without effect here.
  if (!RUX_WIDGET_REALIZED(as_widget(range)) || !range->slider) return;
  RuxAdjustment *adj = range->adjustment;
  if (adj->value < adj->lower) {
    // The value is corrected before it is announced. The signal leads back into this function
    // through adjustment_value_changed, and that inner call must find a value within bounds, or it
    // would announce again without end.
    adj->value = adj->lower;
    emit_value_changed(range);
  } else if (adj->value > adj->upper) {
    adj->value = adj->upper;
    emit_value_changed(range);
  }
  ilvoint left, right;
  trough_dims(range, axis, &left, &right);
  ilvoint pos = left;
  // When the page fills the whole span the divisor would be zero; the slider then stays at the
  // left end. Otherwise a value of 25 in 0 to 100 with a page of 20, on a track from 14 to 156,
  // lands at 14 + 25 * 142 / 80 = 58.
  if (adj->upper - adj->page_size != adj->lower) {
    // A page a few units short of a huge span gives a ratio far beyond any
    // integer: it is clamped to the track before it is converted.
    ilvodouble place = left + ilvodouble(adj->value - adj->lower) * (right - left) /
                                  ilvodouble(adj->upper - adj->lower - adj->page_size);
    // A result that is not a number fails both comparisons and ends up at the left, so it never
    // reaches the conversion to an integer.
    pos = place > right ? right : place >= left ? ilvoint(place) : left;
  }
  if (pos < left)
    pos = left;
  else if (pos > right)
    pos = right;
  // Across the travel the slider stays at a fixed offset, just inside the frame.
  ilvoint cross = axis.cross_thickness(range);
  if (axis.vertical)
    nox_window_move(range->slider, cross, pos);
  else
    nox_window_move(range->slider, pos, cross);
}

RuxTroughType trough_click(RuxRange *range, Axis axis, ilvoint along, ilvoint across,
                           ilvofloat *jump_perc) {
  ilvo_return_val_if_fail(range != NULL, RUX_TROUGH_NONE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (range), RUX_TROUGH_NONE);
  // Both windows are measured below, so without either of them no click can be placed.
  if (!range->trough || !range->slider) return RUX_TROUGH_NONE;
  ilvoint t = axis.cross_thickness(range);
  ilvoint left, right;
  trough_dims(range, axis, &left, &right);
  // trough_dims gives the last place of the slider's leading edge; adding the slider's length
  // makes it the end of the track. In the example of 156 and a slider of 30 that is 186.
  right += axis.length(range->slider);
  // The bounds themselves are excluded, so a click on the frame or in the stepper areas hits
  // nothing, and the fraction computed below lies between 0 and 1.
  if (!(left < along && along < right && t < across && across < axis.across(range->trough) - t))
    return RUX_TROUGH_NONE;
  // The pointer is both the request for a jump and the place for its result. On a track from 14 to
  // 186, a click at 100 gives 86 / 172 = 0.5.
  if (jump_perc) {
    *jump_perc = ilvofloat(along - left) / ilvofloat(right - left);
    return RUX_TROUGH_JUMP;
  }
  // Without a jump only the side of the slider's leading edge matters: before it means toward the
  // start, at or after it toward the end.
  return along < axis.pos(range->slider) ? RUX_TROUGH_START : RUX_TROUGH_END;
}

// Every timeout of the range carries the address of its repeat_timer field
// as its data, not the range itself: the field's address names the range's
// own timeouts alone, so that all of them can be removed by that data,
// those whose ids were lost when a newer one was stored too.
ilvopointer timeout_tag(RuxRange *range) { return &range->repeat_timer; }

// The reverse of timeout_tag: it steps back from the field's address to the start of the range, so
// it is valid only for a pointer made by that function.
RuxRange *range_of_tag(ilvopointer tag) {
  return reinterpret_cast<RuxRange *>(static_cast<char *>(tag) - offsetof(RuxRange, repeat_timer));
}

void remove_timer(RuxRange *range) {
  // Repeats until no source with this tag is left, since several may be pending at once.
  while (ilvo_source_remove_by_user_data(timeout_tag(range))) {
  }
  range->repeat_timer = 0;
  range->repeat_pending = FALSE;
}

// Every timeout of the range runs the class's timer operation under the
// global lock, holding a reference: a handler of the value it changes may
// destroy the range.
ilvoboolean range_timeout(ilvopointer tag) {
  RuxGlobalLock lock;
  RuxRange *range = range_of_tag(tag);
  RuxRangeClass *klass = class_of(range);
  if (!klass->timer) return FALSE;
  rux_object_ref(as_object(range));
  // The answer is kept in a local variable because the range may be gone once the reference is
  // dropped. FALSE ends the timeout.
  ilvoboolean again = klass->timer(range);
  rux_object_unref(as_object(range));
  return again;
}

// The new id overwrites the stored one, and an earlier timeout goes on running. A caller that
// wants a single one calls remove_timer first, as motion does.
void start_timeout(RuxRange *range, ilvouint32 interval) {
  range->repeat_timer = rux_timeout_add(interval, range_timeout, timeout_tag(range));
}

void add_timer(RuxRange *range) {
  // A stored id means that a timeout has been started already, and a second one would scroll twice
  // as often.
  if (range->repeat_timer) return;
  range->repeat_pending = TRUE;
  start_timeout(range, REPEAT_INTERVAL);
}

// Rounds a dragged value to the range's decimals through its text, so that
// the value is exactly what a display of that many decimals shows.
ilvofloat round_to_digits(ilvofloat value, ilvoint digits) {
  char buffer[64];
  // With 2 digits, 12.3456 is written as 12.35 and read back as that number. Writing and reading
  // follow the same locale, so a decimal comma is understood in both directions.
  std::snprintf(buffer, sizeof buffer, "%0.*f", digits, ilvodouble(value));
  return std::strtof(buffer, nullptr);
}

// The reverse of slider_update: it turns a slider position into a value. The delta counts from the
// slider's present place, not from where the drag began.
void motion(RuxRange *range, Axis axis, ilvoint delta) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (range));
  if (!range->trough || !range->slider) return;
  ilvoint left, right;
  trough_dims(range, axis, &left, &right);
  // A track without any length has no positions to tell apart and would make the division below
  // one by zero.
  if (left == right) return;
  ilvoint pos = axis.pos(range->slider) + delta;
  if (pos < left)
    pos = left;
  else if (pos > right)
    pos = right;
  RuxAdjustment *adj = range->adjustment;
  ilvofloat old_value = adj->value;
  // On a track from 14 to 156 with bounds 0 to 100 and a page of 20, position 85 gives 80 * 71 /
  // 142 = 40. The page is taken off because the value marks the start of the visible page.
  adj->value = ilvofloat(adj->lower + ilvodouble(adj->upper - adj->lower - adj->page_size) *
                                          (pos - left) / (right - left));
  // A negative count of digits, the default, turns rounding off.
  if (range->digits >= 0) adj->value = round_to_digits(adj->value, range->digits);
  // With rounding, a small movement often gives the old value again; the slider then stays put and
  // moves in the steps of the rounded values.
  if (adj->value == old_value) return;
  if (range->update_policy == RUX_UPDATE_CONTINUOUS) {
    // The slider is not moved here, as the range's own handler for the signal does that.
    emit_value_changed(range);
    return;
  }
  // The slider follows the pointer, but last_value is left alone, and that difference later shows
  // that an announcement is owed.
  rux_range_slider_update(range);
  rux_range_clear_background(range);
  if (range->update_policy == RUX_UPDATE_DELAYED) {
    // The wait starts afresh with each change of value, so the delayed signal comes once the drag
    // has paused.
    remove_timer(range);
    start_timeout(range, DELAYED_UPDATE_INTERVAL);
  }
}

// One step of the current scroll type.  FALSE when a bound stopped it, so
// that a repeat timeout returning it ends.
bool scroll(RuxRange *range, ilvofloat jump_perc) {
  RuxAdjustment *adj = range->adjustment;
  ilvofloat value = adj->value;
  bool result = true;
  // Steps stop exactly at the lower bound. The stored id is only forgotten here, not removed: when
  // a timeout made the call, the false result ends it.
  auto backward = [&](ilvofloat step) {
    value -= step;
    if (value <= adj->lower) {
      value = adj->lower;
      range->repeat_timer = 0;
      result = false;
    }
  };
  // The end is one page short of the upper bound. With an upper bound of 100 and a page of 20, a
  // step of 10 from 75 gives 85 and is held at 80.
  auto forward = [&](ilvofloat step) {
    value += step;
    if (adj->upper - adj->page_size <= value) {
      value = adj->upper - adj->page_size;
      range->repeat_timer = 0;
      result = false;
    }
  };
  switch (range->scroll_type) {
    case RUX_SCROLL_STEP_BACKWARD: backward(adj->step_increment); break;
    case RUX_SCROLL_STEP_FORWARD: forward(adj->step_increment); break;
    case RUX_SCROLL_PAGE_BACKWARD: backward(adj->page_increment); break;
    case RUX_SCROLL_PAGE_FORWARD: forward(adj->page_increment); break;
    case RUX_SCROLL_JUMP:
      // Callers that have no click position pass -1, which leaves the value alone, so a repeat
      // tick after a jump does not move it again. A fraction of 0.5 with bounds 0 to 100 and a
      // page of 20 gives 40.
      if (jump_perc >= 0 && jump_perc <= 1)
        value = adj->lower + jump_perc * (adj->upper - adj->page_size - adj->lower);
      break;
    default: break;
  }
  // An unchanged value is neither announced nor redrawn, yet the result still reports whether a
  // bound was hit.
  if (value == adj->value) return result;
  adj->value = value;
  // The delayed policy also announces when a bound is reached, because the movement ends there.
  if (range->update_policy == RUX_UPDATE_CONTINUOUS ||
      (range->update_policy == RUX_UPDATE_DELAYED && !result)) {
    emit_value_changed(range);
  } else {
    rux_range_slider_update(range);
    rux_range_clear_background(range);
  }
  return result;
}

// Other buttons give an empty mask, which callers must test for before they compare it with the
// modifiers.
NoxModifierType button_mask(ilvouint button) {
  switch (button) {
    case 1: return NOX_BUTTON1_MASK;
    case 2: return NOX_BUTTON2_MASK;
    case 3: return NOX_BUTTON3_MASK;
    default: return NoxModifierType(0);
  }
}

ilvoboolean range_repeat(RuxRange *range) {
  ilvo_return_val_if_fail(range != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (range), FALSE);
  if (range->pressed_part == class_of(range)->slider_id) {
    // A delayed update fires once; its id is spent.
    range->repeat_timer = 0;
    // The policy is read again when the timeout fires, so a policy changed in the meantime is
    // respected.
    if (range->update_policy == RUX_UPDATE_DELAYED) emit_value_changed(range);
    return FALSE;
  }
  ilvoboolean result = TRUE;
  if (!range->repeat_timer) {
    if (!range->repeat_pending) return FALSE;
    start_timeout(range, REPEAT_FAST_INTERVAL);
    range->repeat_pending = FALSE;
    result = FALSE;
  }
  ilvoint x, y;
  NoxModifierType mods = NoxModifierType(0);
  // The button state is asked for at each tick instead of being taken from the last event.
  nox_window_get_pointer(range->slider, &x, &y, &mods);
  ilvouint mask = button_mask(range->pressed_button);
  // While the button is held the tick scrolls, and the false result at a bound stops the repeat. A
  // tick that finds the button up leaves the value as it is.
  if (mask && (mods & mask)) return scroll(range, -1);
  return result;
}

// Announces a value the user changed without announcing it yet.
void emit_if_unannounced(RuxRange *range) {
  // The range's own handlers store last_value, so a difference means that the value was changed
  // silently. The continuous policy has already announced every change of its own.
  if (range->update_policy != RUX_UPDATE_CONTINUOUS &&
      range->last_value != range->adjustment->value)
    emit_value_changed(range);
}

// ---------------------------------------------------------------------------
// Adjustment handlers

void adjustment_changed(RuxAdjustment *adjustment, ilvopointer data) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(data != NULL);
  RuxRange *range = as_range(data);
  bool bounds_changed = range->last_lower != adjustment->lower ||
                        range->last_upper != adjustment->upper ||
                        range->last_page_size != adjustment->page_size;
  // A value that could not move under the old bounds carries no choice of the user, so it goes to
  // the new lower bound. Going from 0 to 0 with a value of 0 to bounds of 50 to 100, the value
  // becomes 50. The same holds when the new bounds are equal.
  if (bounds_changed && range->last_value == adjustment->value &&
      (adjustment->lower == adjustment->upper ||
       range->last_lower == range->last_upper - range->last_page_size)) {
    adjustment->value = adjustment->lower;
    rux_signal_emit_by_name(as_object(adjustment), "value_changed");
  }
  // The comparison skips a redraw when only other fields, such as the increments, have changed.
  // The copies are refreshed afterwards, as the next call compares against them.
  if (bounds_changed || range->last_value != adjustment->value) {
    rux_range_slider_update(range);
    rux_range_clear_background(range);
    range->last_value = adjustment->value;
    range->last_lower = adjustment->lower;
    range->last_upper = adjustment->upper;
    range->last_page_size = adjustment->page_size;
  }
}

void adjustment_value_changed(RuxAdjustment *adjustment, ilvopointer data) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(data != NULL);
  RuxRange *range = as_range(data);
  // A value the range has shown and recorded already needs no second redraw.
  if (range->last_value == adjustment->value) return;
  rux_range_slider_update(range);
  rux_range_clear_background(range);
  // From here on the value counts as announced, and emit_if_unannounced stays quiet about it.
  range->last_value = adjustment->value;
}

// ---------------------------------------------------------------------------
// Object and widget operations

void range_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_UPDATE_POLICY)
    rux_range_set_update_policy(as_range(object), RuxUpdateType(RUX_VALUE_ENUM(*arg)));
}

void range_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_UPDATE_POLICY)
    RUX_VALUE_ENUM(*arg) = as_range(object)->update_policy;
  else
    arg->type = RUX_TYPE_INVALID;
}

void range_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (object));
  RuxRange *range = as_range(object);
  // A pending timeout would otherwise run on a finalized range.
  remove_timer(range);
  // The adjustment may outlive the range and would otherwise call handlers on it. The reference is
  // kept until finalize, so code still running in this range after a handler destroyed it can go
  // on reading the adjustment.
  if (range->adjustment) rux_signal_disconnect_by_data(as_object(range->adjustment), range);
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

void range_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (object));
  RuxRange *range = as_range(object);
  // This gives back the reference taken in rux_range_set_adjustment.
  if (range->adjustment) rux_object_unref(as_object(range->adjustment));
  range->adjustment = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

// Takes the address of the field so that it can be cleared as well: other code tests these fields
// for null to learn whether the part exists. The window's link to the widget is cut before it is
// destroyed.
void drop_window(NoxWindow **window) {
  if (!*window) return;
  nox_window_set_user_data(*window, nullptr);
  nox_window_destroy(*window);
  *window = nullptr;
}

void range_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (widget));
  RuxRange *range = as_range(widget);
  // Without its windows the range can no longer be pressed: the press in
  // progress ends with its repeat.
  remove_timer(range);
  // The grab is given up only if a press took one, so that grabs and removals stay in pairs.
  if (range->pressed_button) {
    rux_grab_remove(widget);
    range->pressed_button = 0;
    range->pressed_part = 0;
    range->click_x = range->click_y = -1;
  }
  drop_window(&range->slider);
  drop_window(&range->step_forw);
  drop_window(&range->step_back);
  // A trough that is the widget's own window goes with the parent's
  // unrealize; only the reference the range holds on it is dropped here.
  if (range->trough && range->trough == widget->window) {
    nox_window_unref(range->trough);
    // With the field cleared, the drop_window call below has nothing to do; it is there for a
    // trough with a window of its own.
    range->trough = nullptr;
  }
  drop_window(&range->trough);
  // The parent comes last, after the range has let go of everything it holds on the widget's
  // window.
  if (parent_class->unrealize) parent_class->unrealize(widget);
}

// The area is required but does not limit the drawing: each part is drawn whole, the background
// and trough before the parts that lie on them.
void range_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxRange *range = as_range(widget);
  rux_range_draw_background(range);
  rux_range_draw_trough(range);
  rux_range_draw_slider(range);
  rux_range_draw_step_forw(range);
  rux_range_draw_step_back(range);
}

void range_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (widget));
  // The focus mark is painted as part of the trough, so redrawing the trough both shows it and
  // takes it away.
  if (RUX_WIDGET_DRAWABLE(widget)) rux_range_draw_trough(as_range(widget));
}

ilvoint range_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxRange *range = as_range(widget);
  if (event->window == range->trough) {
    // The interior is the window's background; only the frame is drawn.
    ilvoint w = 0, h = 0;
    nox_window_get_size(range->trough, &w, &h);
    const NoxRectangle &a = event->area;
    ilvoint tx = widget->style->klass->xthickness, ty = widget->style->klass->ythickness;
    // In a trough of 200 by 15 with a frame of 2, an area from 10 to 60 across and 3 to 11 down
    // lies inside the frame and costs no drawing. An area that touches the frame repaints the
    // whole trough.
    if (!(a.x >= tx && a.y >= ty && a.x + a.width <= w - tx && a.y + a.height <= h - ty))
      rux_range_draw_trough(range);
  } else if (event->window == widget->window) {
    rux_range_draw_background(range);
  } else if (event->window == range->slider) {
    rux_range_draw_slider(range);
  } else if (event->window == range->step_forw) {
    rux_range_draw_step_forw(range);
  } else if (event->window == range->step_back) {
    rux_range_draw_step_back(range);
  }
  return FALSE;
}

ilvoint range_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
  RuxRange *range = as_range(widget);
  RuxRangeClass *klass = class_of(range);
  ilvofloat jump_perc = -1;
  // The first button owns the press until it is released; a second one is ignored, so the grab is
  // taken once.
  if (range->pressed_button) return FALSE;
  rux_grab_add(widget);
  range->pressed_button = ilvouint8(event->button);
  // The point is relative to the window that was hit. For the slider it is the grip within the
  // slider, which range_motion_notify subtracts later.
  range->click_x = ilvoint16(event->x);
  range->click_y = ilvoint16(event->y);
  if (event->window == range->trough) {
    range->pressed_part = klass->trough_id;
    // The middle button passes a place for the fraction and so asks for a jump; other buttons pass
    // null and get a page step.
    RuxTroughType where = rux_range_trough_click(range, range->click_x, range->click_y,
                                                 event->button == 2 ? &jump_perc : nullptr);
    switch (where) {
      case RUX_TROUGH_START: range->scroll_type = RUX_SCROLL_PAGE_BACKWARD; break;
      case RUX_TROUGH_END: range->scroll_type = RUX_SCROLL_PAGE_FORWARD; break;
      case RUX_TROUGH_JUMP:
        range->scroll_type =
            jump_perc >= 0 && jump_perc <= 1 ? RUX_SCROLL_JUMP : RUX_SCROLL_NONE;
        break;
      default: range->scroll_type = RUX_SCROLL_NONE; break;
    }
    if (range->scroll_type != RUX_SCROLL_NONE) {
      // The first step is made at once, so a short click has an effect; the timer then repeats it
      // while the button stays down.
      scroll(range, jump_perc);
      add_timer(range);
    }
  } else if (event->window == range->slider) {
    // Pressing the slider changes no value; the value follows only when motion events arrive.
    range->pressed_part = klass->slider_id;
    range->scroll_type = RUX_SCROLL_NONE;
  } else if (event->window == range->step_forw) {
    range->pressed_part = klass->step_forw_id;
    // The scroll type must be set before the call, as scroll takes its direction from it and so
    // does each repeat tick.
    range->scroll_type = RUX_SCROLL_STEP_FORWARD;
    scroll(range, -1);
    add_timer(range);
    rux_range_draw_step_forw(range);
  } else if (event->window == range->step_back) {
    range->pressed_part = klass->step_back_id;
    range->scroll_type = RUX_SCROLL_STEP_BACKWARD;
    scroll(range, -1);
    add_timer(range);
    rux_range_draw_step_back(range);
  }
  return FALSE;
}

ilvoint range_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxRange *range = as_range(widget);
  RuxRangeClass *klass = class_of(range);
  // Only the button that began the press can end it.
  if (event->button != range->pressed_button) return FALSE;
  rux_grab_remove(widget);
  range->pressed_button = 0;
  range->click_x = range->click_y = -1;
  // The part is remembered because the field is cleared before the steppers are redrawn, and they
  // are to be drawn as released.
  ilvouint part = range->pressed_part;
  // Every timeout goes with the press: the repeat and a pending delayed
  // update, which the emission below replaces.
  remove_timer(range);
  // Under the discontinuous and delayed policies this is where the final value of a drag or a
  // repeat is announced.
  if (part) emit_if_unannounced(range);
  range->pressed_part = 0;
  if (part == klass->step_forw_id) rux_range_draw_step_forw(range);
  if (part == klass->step_back_id) rux_range_draw_step_back(range);
  return FALSE;
}

ilvoint range_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxRange *range = as_range(widget);
  RuxRangeClass *klass = class_of(range);
  // Only a drag of the slider reacts to movement; with any other part pressed the event is passed
  // over.
  if (range->pressed_part != klass->slider_id) return FALSE;
  ilvoint x = ilvoint(event->x), y = ilvoint(event->y);
  ilvouint mods = event->state;
  // A hint carries no final position, and an event from another window has its own origin. In both
  // cases the pointer is asked for relative to the slider, and the modifiers come from the same
  // query.
  if (event->is_hint || event->window != range->slider) {
    NoxModifierType queried = NoxModifierType(0);
    nox_window_get_pointer(range->slider, &x, &y, &queried);
    mods = queried;
  }
  ilvouint mask = button_mask(range->pressed_button);
  // A slider gripped at 5 with the pointer now at 12 gives a delta of 7. The button is checked
  // again, so movement after an unseen release does not drag.
  if (mask && (mods & mask) && klass->motion)
    klass->motion(range, x - range->click_x, y - range->click_y);
  return FALSE;
}

ilvoint range_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxRange *range = as_range(widget);
  RuxRangeClass *klass = class_of(range);
  // Which keys do what is left to the derived class; without that operation the key is reported as
  // not handled.
  if (!klass->trough_keys) return FALSE;
  RuxScrollType scroll_type = RUX_SCROLL_NONE;
  RuxTroughType pos = RUX_TROUGH_NONE;
  if (!klass->trough_keys(range, event, &scroll_type, &pos)) return FALSE;
  RuxAdjustment *adj = range->adjustment;
  if (scroll_type != RUX_SCROLL_NONE) {
    range->scroll_type = scroll_type;
    scroll(range, -1);
    // Key presses are announced at once under every policy. Under the continuous one scroll has
    // done so already and last_value has caught up, so there is no second signal.
    if (adj->value != range->last_value) {
      emit_value_changed(range);
      if (scroll_type == RUX_SCROLL_STEP_FORWARD) rux_range_draw_step_forw(range);
      if (scroll_type == RUX_SCROLL_STEP_BACKWARD) rux_range_draw_step_back(range);
    }
  }
  if (pos != RUX_TROUGH_NONE) {
    if (pos == RUX_TROUGH_START)
      adj->value = adj->lower;
    else if (pos == RUX_TROUGH_END)
      adj->value = adj->upper - adj->page_size;
    // The slider is updated below even when nothing is announced, so it matches the value in
    // either case.
    if (adj->value != range->last_value) emit_value_changed(range);
    rux_range_slider_update(range);
    rux_range_clear_background(range);
  }
  return TRUE;
}

// Returns 0 for a window that is no part of the range; the class's part ids therefore have to
// differ from 0.
ilvouint part_of(RuxRange *range, NoxWindow *window) {
  RuxRangeClass *klass = class_of(range);
  if (window == range->slider) return klass->slider_id;
  if (window == range->step_forw) return klass->step_forw_id;
  if (window == range->step_back) return klass->step_back_id;
  if (window == range->trough) return klass->trough_id;
  return 0;
}

// Redraws a hovered part whose look depends on the hover, unless another
// part holds the press.
void redraw_hovered(RuxRange *range, ilvouint part) {
  RuxRangeClass *klass = class_of(range);
  // A press on the trough does not hold back the hover look of the other parts, while a press on
  // the slider or a stepper does.
  if (range->pressed_part && range->pressed_part != klass->trough_id) return;
  if (part == klass->slider_id)
    rux_range_draw_slider(range);
  else if (part == klass->step_forw_id)
    rux_range_draw_step_forw(range);
  else if (part == klass->step_back_id)
    rux_range_draw_step_back(range);
}

ilvoint range_enter_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxRange *range = as_range(widget);
  // The field is set before the redraw, since real_draw_slider chooses its state from it.
  range->hover_part = part_of(range, event->window);
  redraw_hovered(range, range->hover_part);
  return FALSE;
}

ilvoint range_leave_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxRange *range = as_range(widget);
  // It is cleared first so that the part is drawn without its hover look, and the part is
  // therefore found from the event's window instead.
  range->hover_part = 0;
  redraw_hovered(range, part_of(range, event->window));
  return FALSE;
}

// Serves both focus events. The flag is changed before the redraw because real_draw_trough reads
// it.
ilvoint range_focus_change(RuxWidget *widget, NoxEventFocus *event, bool in) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (in)
    RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  else
    RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

ilvoint range_focus_in(RuxWidget *widget, NoxEventFocus *event) {
  return range_focus_change(widget, event, true);
}

ilvoint range_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  return range_focus_change(widget, event, false);
}

void range_style_set(RuxWidget *widget, RuxStyle *) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (widget));
  // Backgrounds can be set only on windows that exist, and those appear with realization.
  if (!RUX_WIDGET_REALIZED(widget)) return;
  RuxRange *range = as_range(widget);
  if (range->trough) rux_style_set_background(widget->style, range->trough, RUX_STATE_ACTIVE);
  if (range->slider) rux_style_set_background(widget->style, range->slider, RUX_STATE_NORMAL);
  for (NoxWindow *stepper : {range->step_forw, range->step_back}) {
    if (!stepper) continue;
    rux_style_set_background(widget->style, stepper, RUX_STATE_ACTIVE);
    // Clearing fills the stepper with its new background right away.
    nox_window_clear(stepper);
  }
}

void real_draw_trough(RuxRange *range) {
  RuxWidget *widget = as_widget(range);
  rux_paint_box(widget->style, range->trough, RUX_STATE_ACTIVE, RUX_SHADOW_IN, nullptr, widget,
                "trough", 0, 0, -1, -1);
  // The focus mark goes over the box, so it must be painted after it.
  if (RUX_WIDGET_HAS_FOCUS(widget))
    rux_paint_focus(widget->style, range->trough, nullptr, widget, "trough", 0, 0, -1, -1);
}

void real_draw_slider(RuxRange *range) {
  RuxWidget *widget = as_widget(range);
  ilvouint slider_id = class_of(range)->slider_id;
  // The pressed part counts as well as the hovered one, so the slider stays lit when the pointer
  // slips off it during a drag.
  RuxStateType state = range->hover_part == slider_id || range->pressed_part == slider_id
                           ? RUX_STATE_PRELIGHT
                           : RUX_STATE_NORMAL;
  rux_paint_box(widget->style, range->slider, state, RUX_SHADOW_OUT, nullptr, widget, "slider",
                0, 0, -1, -1);
}

void range_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *range_class = static_cast<RuxRangeClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_WIDGET));
  rux_object_add_arg_type("RuxRange::update_policy", RUX_TYPE_UPDATE_TYPE, RUX_ARG_READWRITE,
                          ARG_UPDATE_POLICY);
  object_class->set_arg = range_set_arg;
  object_class->get_arg = range_get_arg;
  object_class->destroy = range_destroy;
  object_class->finalize = range_finalize;
  widget_class->draw = range_draw;
  widget_class->draw_focus = range_draw_focus;
  widget_class->unrealize = range_unrealize;
  widget_class->expose_event = range_expose;
  widget_class->button_press_event = range_button_press;
  widget_class->button_release_event = range_button_release;
  widget_class->motion_notify_event = range_motion_notify;
  widget_class->key_press_event = range_key_press;
  widget_class->enter_notify_event = range_enter_notify;
  widget_class->leave_notify_event = range_leave_notify;
  widget_class->focus_in_event = range_focus_in;
  widget_class->focus_out_event = range_focus_out;
  widget_class->style_set = range_style_set;
  range_class->slider_width = 11;
  range_class->stepper_size = 11;
  range_class->stepper_slider_spacing = 1;
  range_class->min_slider_size = 7;
  // The ids must differ from each other and from 0, which stands for no part in the hover and
  // press fields.
  range_class->trough_id = 1;
  range_class->slider_id = 2;
  range_class->step_forw_id = 3;
  range_class->step_back_id = 4;
  // Slider placement, trough clicks, motion and keys depend on the orientation and are not set
  // here. Their callers test for null first, so a class may leave them out.
  range_class->draw_trough = real_draw_trough;
  range_class->draw_slider = real_draw_slider;
  range_class->timer = range_repeat;
}

// The adjustment is not set here; most of the code above reads it without a test, so
// rux_range_set_adjustment has to run before the range is used.
void range_init(ilvopointer instance, ilvopointer) {
  auto *range = static_cast<RuxRange *>(instance);
  range->digits = -1;
  range->update_policy = RUX_UPDATE_CONTINUOUS;
  range->scroll_type = RUX_SCROLL_NONE;
}

}  // namespace

// Registers the type on the first call only and returns the kept id afterwards.
RuxType rux_range_get_type(void) {
  static RuxType range_type = 0;
  if (!range_type) {
    RuxTypeInfo range_info = {};
    range_info.type_name = "RuxRange";
    range_info.object_size = sizeof(RuxRange);
    range_info.class_size = sizeof(RuxRangeClass);
    range_info.class_init_func = range_class_init;
    range_info.object_init_func = range_init;
    range_type = rux_type_unique(RUX_TYPE_WIDGET, &range_info);
  }
  return range_type;
}

RuxAdjustment *rux_range_get_adjustment(RuxRange *range) {
  ilvo_return_val_if_fail(range != NULL, nullptr);
  ilvo_return_val_if_fail(RUX_IS_RANGE (range), nullptr);
  // No reference is added for the caller; the range keeps its own.
  return range->adjustment;
}

void rux_range_set_update_policy(RuxRange *range, RuxUpdateType policy) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (range));
  // Only the two lowest bits are kept. A value that is still unannounced is not sent out by the
  // change of policy.
  range->update_policy = policy & 3;
}

void rux_range_set_adjustment(RuxRange *range, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (range));
  if (adjustment) {
    ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  } else {
    // Null stands for an empty adjustment with all values at 0, so the range has one after this
    // call in any case.
    adjustment = reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 0, 0, 0, 0));
  }
  // Setting the same adjustment again stops here; otherwise the release below could free it before
  // it is taken up again.
  if (range->adjustment == adjustment) return;
  if (range->adjustment) {
    // The handlers go before the reference does, while the adjustment is sure to exist.
    rux_signal_disconnect_by_data(as_object(range->adjustment), range);
    rux_object_unref(as_object(range->adjustment));
  }
  range->adjustment = adjustment;
  // The range takes its own reference first and then sinks the floating one of a new adjustment,
  // so the object never runs out of references in between.
  rux_object_ref(as_object(adjustment));
  rux_object_sink(as_object(adjustment));
  rux_signal_connect(as_object(adjustment), "changed", RUX_SIGNAL_FUNC(adjustment_changed), range);
  rux_signal_connect(as_object(adjustment), "value_changed",
                     RUX_SIGNAL_FUNC(adjustment_value_changed), range);
  // The copies are taken before the handler is called directly; otherwise it would see changed
  // bounds and might reset the value to the lower one.
  range->last_value = adjustment->value;
  range->last_lower = adjustment->lower;
  range->last_upper = adjustment->upper;
  range->last_page_size = adjustment->page_size;
  adjustment_changed(adjustment, range);
  // The remembered values are the new adjustment's already, so the call
  // above moves nothing; a realized range shows the new value at once.
  rux_range_slider_update(range);
  rux_range_clear_background(range);
}

// Builds a public function that calls the class operation of the same name. It does nothing when
// the window is missing or the class has no such operation, so callers may ask for any part
// without checking that it exists.
#define RANGE_OPERATION(name, window_field)                             \
  void rux_range_##name(RuxRange *range) {                              \
    ilvo_return_if_fail(range != NULL);                                 \
    ilvo_return_if_fail(RUX_IS_RANGE (range));                          \
    if (range->window_field && class_of(range)->name) class_of(range)->name(range); \
  }

// The background operations depend on the trough too, so they are skipped until it exists.
RANGE_OPERATION(draw_background, trough)
RANGE_OPERATION(clear_background, trough)
RANGE_OPERATION(draw_trough, trough)
RANGE_OPERATION(draw_slider, slider)
RANGE_OPERATION(draw_step_forw, step_forw)
RANGE_OPERATION(draw_step_back, step_back)

#undef RANGE_OPERATION

void rux_range_slider_update(RuxRange *range) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_RANGE (range));
  // Unlike the drawing operations this one tests for no window; the default placement checks for
  // realization and the slider itself.
  if (class_of(range)->slider_update) class_of(range)->slider_update(range);
}

RuxTroughType rux_range_trough_click(RuxRange *range, ilvoint x, ilvoint y,
                                     ilvofloat *jump_perc) {
  ilvo_return_val_if_fail(range != NULL, RUX_TROUGH_NONE);
  ilvo_return_val_if_fail(RUX_IS_RANGE (range), RUX_TROUGH_NONE);
  // A class without this operation reports no hit, and a press on the trough then scrolls nothing.
  if (!class_of(range)->trough_click) return RUX_TROUGH_NONE;
  return class_of(range)->trough_click(range, x, y, jump_perc);
}

// These two are meant for a class's slider_update field; each fixes the axis and leaves the rest
// to the shared code.
void rux_range_default_hslider_update(RuxRange *range) { slider_update(range, Axis{false}); }
void rux_range_default_vslider_update(RuxRange *range) { slider_update(range, Axis{true}); }

RuxTroughType rux_range_default_htrough_click(RuxRange *range, ilvoint x, ilvoint y,
                                              ilvofloat *jump_perc) {
  return trough_click(range, Axis{false}, x, y, jump_perc);
}

RuxTroughType rux_range_default_vtrough_click(RuxRange *range, ilvoint x, ilvoint y,
                                              ilvofloat *jump_perc) {
  // The coordinates change places: y runs along the track and x across it.
  return trough_click(range, Axis{true}, y, x, jump_perc);
}

void rux_range_default_hmotion(RuxRange *range, ilvoint xdelta, ilvoint) {
  // Movement across the track is dropped, so the pointer may stray sideways during a drag without
  // changing the value.
  motion(range, Axis{false}, xdelta);
}

void rux_range_default_vmotion(RuxRange *range, ilvoint, ilvoint ydelta) {
  motion(range, Axis{true}, ydelta);
}
