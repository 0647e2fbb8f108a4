// The vertical ruler: the base's vertical ticks, marker and pointer
// tracking.
#include "ruxlib/widgets/scrolling/ruxvruler.h"

#include "ruxlib/widgets/scrolling/ruxrulerprivate.h"

namespace {

// Registers a ruler type that passes true to two base helpers, one run for the class and one for
// each new object.
void vruler_class_init(ilvopointer klass) {
  rux_ruler_orientation_class_init(static_cast<RuxRulerClass *>(klass), true);
}

// The orientation is needed here as well, because the class helper cannot set up a single ruler's
// fields.
void vruler_init(ilvopointer object, ilvopointer) {
  rux_ruler_orientation_init(static_cast<RuxRuler *>(object), true);
}

}  // namespace

RuxType rux_vruler_get_type(void) {
  static RuxType vruler_type = 0;
  // Registration happens once; afterwards the stored id is returned.
  if (!vruler_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxVRuler";
    info.object_size = sizeof(RuxVRuler);
    info.class_size = sizeof(RuxVRulerClass);
    info.class_init_func = vruler_class_init;
    info.object_init_func = vruler_init;
    vruler_type = rux_type_unique(RUX_TYPE_RULER, &info);
  }
  return vruler_type;
}

RuxWidget *rux_vruler_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_vruler_get_type()));
}
