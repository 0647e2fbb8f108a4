// The horizontal paned: the base's sizing, drawing and dragging along its
// axis.
#include "ruxlib/widgets/scrolling/ruxhpaned.h"

#include "ruxlib/widgets/scrolling/ruxpanedprivate.h"

namespace {

// Registers a paned subclass that adds no behaviour of its own: class setup passes false to the
// shared base routine to choose the horizontal axis.
void hpaned_class_init(ilvopointer klass) {
  rux_paned_orientation_class_init(static_cast<RuxPanedClass *>(klass), false);
}

}  // namespace

RuxType rux_hpaned_get_type(void) {
  static RuxType hpaned_type = 0;
  // Zero means not yet registered, so later calls return the stored id.
  if (!hpaned_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxHPaned";
    info.object_size = sizeof(RuxHPaned);
    info.class_size = sizeof(RuxHPanedClass);
    info.class_init_func = hpaned_class_init;
    hpaned_type = rux_type_unique(RUX_TYPE_PANED, &info);
  }
  return hpaned_type;
}

RuxWidget *rux_hpaned_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_hpaned_get_type()));
}
