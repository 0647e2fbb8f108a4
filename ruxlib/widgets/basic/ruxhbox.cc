// The horizontal box: the box's line layout along x.
#include "ruxlib/widgets/basic/ruxhbox.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruxboxprivate.h"

namespace {

// Binds the shared line layout of the box to the x axis. Class initialization puts two thin
// handlers into the widget class; each checks its arguments and hands the widget on, with the
// horizontal axis, to the box function that does the arithmetic. Any change to how children are
// measured or placed therefore belongs in the box code, not here.
void hbox_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HBOX (widget));
  ilvo_return_if_fail(requisition != NULL);
  rux_box_request_along(reinterpret_cast<RuxBox *>(widget), requisition, RuxBoxAxis::HORIZONTAL);
}

void hbox_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HBOX (widget));
  ilvo_return_if_fail(allocation != NULL);
  rux_box_allocate_along(reinterpret_cast<RuxBox *>(widget), allocation, RuxBoxAxis::HORIZONTAL);
}

void hbox_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->size_request = hbox_size_request;
  widget_class->size_allocate = hbox_size_allocate;
}

}  // namespace

RuxType rux_hbox_get_type(void) {
  static RuxType hbox_type = 0;
  if (!hbox_type) {
    RuxTypeInfo hbox_info = {};
    hbox_info.type_name = "RuxHBox";
    hbox_info.object_size = sizeof(RuxHBox);
    hbox_info.class_size = sizeof(RuxHBoxClass);
    hbox_info.class_init_func = hbox_class_init;
    hbox_type = rux_type_unique(RUX_TYPE_BOX, &hbox_info);
  }
  return hbox_type;
}

RuxWidget *rux_hbox_new(ilvoboolean homogeneous, ilvoint spacing) {
  auto *box = static_cast<RuxBox *>(rux_type_new(rux_hbox_get_type()));
  box->homogeneous = homogeneous != FALSE;
  // The fields are written directly, as the new box has no children to lay out again yet. Spacing
  // is kept in 16 bits, so it has to stay within 32767.
  box->spacing = ilvoint16(spacing);
  return reinterpret_cast<RuxWidget *>(box);
}
