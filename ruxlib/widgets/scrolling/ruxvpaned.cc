// The vertical paned: the base's sizing, drawing and dragging along its
// axis.
#include "ruxlib/widgets/scrolling/ruxvpaned.h"

#include "ruxlib/widgets/scrolling/ruxpanedprivate.h"

namespace {

// Registers a paned type whose vertical behaviour comes from the base's orientation class init,
// called with true.
void vpaned_class_init(ilvopointer klass) {
  rux_paned_orientation_class_init(static_cast<RuxPanedClass *>(klass), true);
}

}  // namespace

RuxType rux_vpaned_get_type(void) {
  static RuxType vpaned_type = 0;
  // Registered on the first call only. No object init function is given, since the type adds no
  // state to set up.
  if (!vpaned_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxVPaned";
    info.object_size = sizeof(RuxVPaned);
    info.class_size = sizeof(RuxVPanedClass);
    info.class_init_func = vpaned_class_init;
    vpaned_type = rux_type_unique(RUX_TYPE_PANED, &info);
  }
  return vpaned_type;
}

RuxWidget *rux_vpaned_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_vpaned_get_type()));
}
