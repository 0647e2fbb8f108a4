// The range's type: its record, the geometry defaults of its class and the
// part ids.  Its drawing, its reaction to the pointer and keys and its
// adjustment hookup belong to the subclasses' base and come with them.
#include "ruxlib/widgets/scrolling/ruxrange.h"

namespace {

void range_class_init(ilvopointer klass) {
  auto *range_class = static_cast<RuxRangeClass *>(klass);
  range_class->slider_width = 11;
  range_class->stepper_size = 11;
  range_class->stepper_slider_spacing = 1;
  range_class->min_slider_size = 7;
  range_class->trough_id = 1;
  range_class->slider_id = 2;
  range_class->step_forw_id = 3;
  range_class->step_back_id = 4;
}

void range_init(ilvopointer instance, ilvopointer) {
  auto *range = static_cast<RuxRange *>(instance);
  range->digits = -1;
  range->update_policy = RUX_UPDATE_CONTINUOUS;
  range->scroll_type = RUX_SCROLL_NONE;
}

}  // namespace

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
