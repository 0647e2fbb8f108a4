// The vertical scroll bar: the base's vertical operations and its
// adjustment argument.
#include "ruxlib/widgets/scrolling/ruxvscrollbar.h"

#include "ruxlib/widgets/scrolling/ruxscrollbarprivate.h"

namespace {

// Registers a scroll bar type that declares its own adjustment argument and leaves the vertical
// behaviour to two base helpers, one for the class and one for each object.
void vscrollbar_class_init(ilvopointer klass) {
  rux_object_add_arg_type("RuxVScrollbar::adjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, 1);
  rux_scrollbar_orientation_class_init(static_cast<RuxScrollbarClass *>(klass), true);
}

// Runs for every new scroll bar, setting up the instance to match the class's orientation.
void vscrollbar_init(ilvopointer object, ilvopointer) {
  rux_scrollbar_orientation_init(static_cast<RuxScrollbar *>(object), true);
}

}  // namespace

RuxType rux_vscrollbar_get_type(void) {
  static RuxType vscrollbar_type = 0;
  if (!vscrollbar_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxVScrollbar";
    info.object_size = sizeof(RuxVScrollbar);
    info.class_size = sizeof(RuxVScrollbarClass);
    info.class_init_func = vscrollbar_class_init;
    info.object_init_func = vscrollbar_init;
    vscrollbar_type = rux_type_unique(RUX_TYPE_SCROLLBAR, &info);
  }
  return vscrollbar_type;
}

// The adjustment goes in as a named construct argument, so it is handled while the object is
// built; the last NULL ends the list.
RuxWidget *rux_vscrollbar_new(RuxAdjustment *adjustment) {
  return rux_widget_new(rux_vscrollbar_get_type(), "adjustment", adjustment, NULL);
}
