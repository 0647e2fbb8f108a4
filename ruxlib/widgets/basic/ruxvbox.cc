// The vertical box: the box's line layout along y.
#include "ruxlib/widgets/basic/ruxvbox.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruxboxprivate.h"

namespace {

// Lays out a box along y by delegating both halves of sizing, the request and the allocation, to
// the shared box helpers with the vertical axis. Class init installs the two handlers, so the type
// adds no layout state of its own.
void vbox_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VBOX (widget));
  ilvo_return_if_fail(requisition != NULL);
  rux_box_request_along(reinterpret_cast<RuxBox *>(widget), requisition, RuxBoxAxis::VERTICAL);
}

void vbox_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VBOX (widget));
  ilvo_return_if_fail(allocation != NULL);
  rux_box_allocate_along(reinterpret_cast<RuxBox *>(widget), allocation, RuxBoxAxis::VERTICAL);
}

void vbox_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->size_request = vbox_size_request;
  widget_class->size_allocate = vbox_size_allocate;
}

}  // namespace

RuxType rux_vbox_get_type(void) {
  // Zero means not registered yet; the first call registers the type and later calls return the
  // stored id.
  static RuxType vbox_type = 0;
  if (!vbox_type) {
    RuxTypeInfo vbox_info = {};
    vbox_info.type_name = "RuxVBox";
    vbox_info.object_size = sizeof(RuxVBox);
    vbox_info.class_size = sizeof(RuxVBoxClass);
    vbox_info.class_init_func = vbox_class_init;
    vbox_type = rux_type_unique(RUX_TYPE_BOX, &vbox_info);
  }
  return vbox_type;
}

RuxWidget *rux_vbox_new(ilvoboolean homogeneous, ilvoint spacing) {
  auto *box = static_cast<RuxBox *>(rux_type_new(rux_vbox_get_type()));
  box->homogeneous = homogeneous != FALSE;
  // Narrowed to 16 bits, so a spacing has to fit in that range to be kept unchanged.
  box->spacing = ilvoint16(spacing);
  return reinterpret_cast<RuxWidget *>(box);
}
