// The horizontal scale: the base's horizontal operations and its adjustment
// argument.
#include "ruxlib/widgets/scrolling/ruxhscale.h"

#include "ruxlib/widgets/scrolling/ruxscaleprivate.h"

namespace {

// Registers a scale subclass that takes its horizontal operations from the base but declares its
// own adjustment argument, through which the constructor passes its parameter.
void hscale_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  rux_object_add_arg_type("RuxHScale::adjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, 1);
  // These base accessors serve the argument registered above with id 1.
  object_class->set_arg = rux_scale_set_adjustment_arg;
  object_class->get_arg = rux_scale_get_adjustment_arg;
  rux_scale_orientation_class_init(static_cast<RuxScaleClass *>(klass), false);
}

void hscale_init(ilvopointer object, ilvopointer) {
  // Set on each instance: the scale has no window of its own and draws on its parent's.
  RUX_WIDGET_SET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
}

}  // namespace

RuxType rux_hscale_get_type(void) {
  static RuxType hscale_type = 0;
  if (!hscale_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxHScale";
    info.object_size = sizeof(RuxHScale);
    info.class_size = sizeof(RuxHScaleClass);
    info.class_init_func = hscale_class_init;
    info.object_init_func = hscale_init;
    hscale_type = rux_type_unique(RUX_TYPE_SCALE, &info);
  }
  return hscale_type;
}

RuxWidget *rux_hscale_new(RuxAdjustment *adjustment) {
  // The name must match the part after "::" in the registered argument; the final NULL ends the
  // name and value list.
  return rux_widget_new(rux_hscale_get_type(), "adjustment", adjustment, NULL);
}
