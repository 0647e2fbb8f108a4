// Adjustments: a bounded value with step and page sizes.
#include "ruxlib/object/ruxadjustment.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"

namespace {

// Keeps a value between two bounds and announces changes through two signals. Class setup stores
// the signal ids in adjustment_signals, which the emitting functions index with this enum, so
// LAST_SIGNAL has to stay last to size the array. Setting the value and showing a range both clamp
// their input, write the field and then emit; code that writes the fields directly has to call the
// matching emitter afterwards.
enum { CHANGED, VALUE_CHANGED, LAST_SIGNAL };
ilvouint adjustment_signals[LAST_SIGNAL];

void adjustment_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *adjustment_class = static_cast<RuxAdjustmentClass *>(klass);
  adjustment_signals[CHANGED] =
      rux_signal_new("changed", RUX_RUN_FIRST | RUX_RUN_NO_RECURSE, object_class->type,
                     RUX_SIGNAL_OFFSET(RuxAdjustmentClass, changed), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  adjustment_signals[VALUE_CHANGED] =
      rux_signal_new("value_changed", RUX_RUN_FIRST | RUX_RUN_NO_RECURSE, object_class->type,
                     RUX_SIGNAL_OFFSET(RuxAdjustmentClass, value_changed),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  // Takes the whole array, so both ids have to be stored before this call.
  rux_object_class_add_signals(object_class, adjustment_signals, LAST_SIGNAL);
  adjustment_class->changed = nullptr;
  adjustment_class->value_changed = nullptr;
}

void adjustment_init(ilvopointer instance, ilvopointer) {
  auto *adjustment = static_cast<RuxAdjustment *>(instance);
  // With both bounds at 0, rux_adjustment_set_value can only bring a number to 0 until real bounds
  // are stored.
  adjustment->lower = 0;
  adjustment->upper = 0;
  adjustment->value = 0;
  adjustment->step_increment = 0;
  adjustment->page_increment = 0;
  adjustment->page_size = 0;
}

// The upper bound is tested first: with crossed bounds a value above upper
// becomes upper, any other one below lower becomes lower.
ilvofloat clamp_to_bounds(const RuxAdjustment *adjustment, ilvofloat value) {
  if (value > adjustment->upper) return adjustment->upper;
  if (value < adjustment->lower) return adjustment->lower;
  return value;
}

}  // namespace

RuxType rux_adjustment_get_type(void) {
  static RuxType adjustment_type = 0;
  if (!adjustment_type) {
    RuxTypeInfo adjustment_info = {};
    adjustment_info.type_name = "RuxAdjustment";
    adjustment_info.object_size = sizeof(RuxAdjustment);
    adjustment_info.class_size = sizeof(RuxAdjustmentClass);
    adjustment_info.class_init_func = adjustment_class_init;
    adjustment_info.object_init_func = adjustment_init;
    adjustment_type = rux_type_unique(RUX_TYPE_DATA, &adjustment_info);
  }
  return adjustment_type;
}

RuxObject *rux_adjustment_new(ilvofloat value, ilvofloat lower, ilvofloat upper,
                              ilvofloat step_increment, ilvofloat page_increment,
                              ilvofloat page_size) {
  auto *adjustment = static_cast<RuxAdjustment *>(rux_type_new(rux_adjustment_get_type()));
  if (!adjustment) return nullptr;
  // Plain stores, with no signal: no handler can be connected to an object that has not been
  // returned yet.
  adjustment->value = value;
  adjustment->lower = lower;
  adjustment->upper = upper;
  adjustment->step_increment = step_increment;
  adjustment->page_increment = page_increment;
  adjustment->page_size = page_size;
  return RUX_OBJECT(adjustment);
}

void rux_adjustment_changed(RuxAdjustment *adjustment) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  rux_signal_emit(RUX_OBJECT(adjustment), adjustment_signals[CHANGED]);
}

void rux_adjustment_value_changed(RuxAdjustment *adjustment) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  rux_signal_emit(RUX_OBJECT(adjustment), adjustment_signals[VALUE_CHANGED]);
}

// The value moves first so that the page reaches `upper', then so that it
// starts no later than `lower': when the range is longer than a page, its
// start is what shows.
void rux_adjustment_clamp_page(RuxAdjustment *adjustment, ilvofloat lower, ilvofloat upper) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  // Clamping the range first keeps the page from following it out of bounds. With bounds 0 to 100,
  // page size 20 and value 0, a range of 90 to 130 ends at 100 and the value becomes 80.
  lower = clamp_to_bounds(adjustment, lower);
  upper = clamp_to_bounds(adjustment, upper);
  bool moved = false;
  // With value 0 and page size 10, the range 5 to 12 gives value 2 and the next test leaves it;
  // the range 5 to 30 gives 20 here, which the next test takes back to 5.
  if (adjustment->value + adjustment->page_size < upper) {
    adjustment->value = upper - adjustment->page_size;
    moved = true;
  }
  if (adjustment->value > lower) {
    adjustment->value = lower;
    moved = true;
  }
  // Emitted once, after both steps, so that handlers see the final value and not the one in
  // between.
  if (moved) rux_adjustment_value_changed(adjustment);
}

void rux_adjustment_set_value(RuxAdjustment *adjustment, ilvofloat value) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  value = clamp_to_bounds(adjustment, value);
  // The comparison uses the clamped value, so pushing against a bound is silent: with value and
  // upper both 100, a request for 150 emits nothing.
  if (value != adjustment->value) {
    adjustment->value = value;
    rux_adjustment_value_changed(adjustment);
  }
}
