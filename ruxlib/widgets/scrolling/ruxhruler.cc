// The horizontal ruler: the base's horizontal ticks, marker and pointer
// tracking.
#include "ruxlib/widgets/scrolling/ruxhruler.h"

#include "ruxlib/widgets/scrolling/ruxrulerprivate.h"

namespace {

// Registers a ruler subclass on first use and fixes its axis by passing false to the base's
// orientation helpers.
void hruler_class_init(ilvopointer klass) {
  rux_ruler_orientation_class_init(static_cast<RuxRulerClass *>(klass), false);
}

// The orientation is applied per object as well as per class, so both initialisers must pass the
// same flag.
void hruler_init(ilvopointer object, ilvopointer) {
  rux_ruler_orientation_init(static_cast<RuxRuler *>(object), false);
}

}  // namespace

RuxType rux_hruler_get_type(void) {
  static RuxType hruler_type = 0;
  // Registration runs once; a nonzero id skips it.
  if (!hruler_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxHRuler";
    info.object_size = sizeof(RuxHRuler);
    info.class_size = sizeof(RuxHRulerClass);
    info.class_init_func = hruler_class_init;
    info.object_init_func = hruler_init;
    hruler_type = rux_type_unique(RUX_TYPE_RULER, &info);
  }
  return hruler_type;
}

RuxWidget *rux_hruler_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_hruler_get_type()));
}
