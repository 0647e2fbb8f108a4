// The vertical scale: the base's vertical operations and its adjustment
// argument.
#include "ruxlib/widgets/scrolling/ruxvscale.h"

#include "ruxlib/widgets/scrolling/ruxscaleprivate.h"

namespace {

// Registers a scale type that takes its drawing axis from the base's orientation class init and
// its adjustment as a construct argument, handled by accessors shared from the base.
void vscale_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  rux_object_add_arg_type("RuxVScale::adjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, 1);
  // The argument is registered with id 1, and that is the id these two handlers receive.
  object_class->set_arg = rux_scale_set_adjustment_arg;
  object_class->get_arg = rux_scale_get_adjustment_arg;
  rux_scale_orientation_class_init(static_cast<RuxScaleClass *>(klass), true);
}

void vscale_init(ilvopointer object, ilvopointer) {
  // Marks each new scale as having no window of its own.
  RUX_WIDGET_SET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
}

}  // namespace

RuxType rux_vscale_get_type(void) {
  static RuxType vscale_type = 0;
  if (!vscale_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxVScale";
    info.object_size = sizeof(RuxVScale);
    info.class_size = sizeof(RuxVScaleClass);
    info.class_init_func = vscale_class_init;
    info.object_init_func = vscale_init;
    vscale_type = rux_type_unique(RUX_TYPE_SCALE, &info);
  }
  return vscale_type;
}

// The adjustment is passed by name and reaches the set handler during construction; the last NULL
// ends the list.
RuxWidget *rux_vscale_new(RuxAdjustment *adjustment) {
  return rux_widget_new(rux_vscale_get_type(), "adjustment", adjustment, NULL);
}
