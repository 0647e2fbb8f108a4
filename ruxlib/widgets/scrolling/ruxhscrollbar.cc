// The horizontal scroll bar: the base's horizontal operations and its
// adjustment argument.
#include "ruxlib/widgets/scrolling/ruxhscrollbar.h"

#include "ruxlib/widgets/scrolling/ruxscrollbarprivate.h"

namespace {

// Registers a scroll bar type derived from RUX_TYPE_SCROLLBAR and creates its widgets. The class
// and instance initialisers add no behaviour of their own: both pass false to the shared
// orientation helpers, and the two must agree.
void hscrollbar_class_init(ilvopointer klass) {
  rux_object_add_arg_type("RuxHScrollbar::adjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, 1);
  rux_scrollbar_orientation_class_init(static_cast<RuxScrollbarClass *>(klass), false);
}

void hscrollbar_init(ilvopointer object, ilvopointer) {
  rux_scrollbar_orientation_init(static_cast<RuxScrollbar *>(object), false);
}

}  // namespace

RuxType rux_hscrollbar_get_type(void) {
  static RuxType hscrollbar_type = 0;
  // Zero means not yet registered; later calls return the stored type.
  if (!hscrollbar_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxHScrollbar";
    info.object_size = sizeof(RuxHScrollbar);
    info.class_size = sizeof(RuxHScrollbarClass);
    info.class_init_func = hscrollbar_class_init;
    info.object_init_func = hscrollbar_init;
    hscrollbar_type = rux_type_unique(RUX_TYPE_SCROLLBAR, &info);
  }
  return hscrollbar_type;
}

RuxWidget *rux_hscrollbar_new(RuxAdjustment *adjustment) {
  // The name matches the argument registered in hscrollbar_class_init, and NULL ends the name and
  // value list.
  return rux_widget_new(rux_hscrollbar_get_type(), "adjustment", adjustment, NULL);
}
