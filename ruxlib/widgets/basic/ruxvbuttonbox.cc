// The vertical button box: the button box's cell layout along y, and
// the defaults of every vertical button box.
#include "ruxlib/widgets/basic/ruxvbuttonbox.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruxbuttonboxprivate.h"

namespace {

// Lays out a button box along y by passing the box, the vertical axis and this one defaults record
// to the shared button box helpers. The record is handed over at each request and allocation, so a
// change made through the setters reaches existing boxes at their next layout, not just new ones.
// The setters themselves queue no resize.
RuxButtonBoxDefaults defaults = {10, RUX_BUTTONBOX_EDGE};

void vbutton_box_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VBUTTON_BOX (widget));
  ilvo_return_if_fail(requisition != NULL);
  rux_button_box_request_along(reinterpret_cast<RuxButtonBox *>(widget), requisition,
                               RuxBoxAxis::VERTICAL, defaults);
}

void vbutton_box_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VBUTTON_BOX (widget));
  ilvo_return_if_fail(allocation != NULL);
  rux_button_box_allocate_along(reinterpret_cast<RuxButtonBox *>(widget), allocation,
                                RuxBoxAxis::VERTICAL, defaults);
}

void vbutton_box_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->size_request = vbutton_box_size_request;
  widget_class->size_allocate = vbutton_box_size_allocate;
}

}  // namespace

RuxType rux_vbutton_box_get_type(void) {
  static RuxType vbutton_box_type = 0;
  if (!vbutton_box_type) {
    RuxTypeInfo vbutton_box_info = {};
    vbutton_box_info.type_name = "RuxVButtonBox";
    vbutton_box_info.object_size = sizeof(RuxVButtonBox);
    vbutton_box_info.class_size = sizeof(RuxVButtonBoxClass);
    vbutton_box_info.class_init_func = vbutton_box_class_init;
    vbutton_box_type = rux_type_unique(RUX_TYPE_BUTTON_BOX, &vbutton_box_info);
  }
  return vbutton_box_type;
}

RuxWidget *rux_vbutton_box_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_vbutton_box_get_type()));
}

// Stored without a range check, and no box is asked to lay itself out again.
void rux_vbutton_box_set_spacing_default(ilvoint spacing) { defaults.spacing = spacing; }

ilvoint rux_vbutton_box_get_spacing_default(void) { return defaults.spacing; }

void rux_vbutton_box_set_layout_default(RuxButtonBoxStyle style) {
  // Compared as a plain integer, so that a negative value fails too.
  ilvoint layout = style;
  // RUX_BUTTONBOX_DEFAULT_STYLE is the lowest value accepted and RUX_BUTTONBOX_END the highest; a
  // value outside that range leaves the old default in place.
  ilvo_return_if_fail(layout >= RUX_BUTTONBOX_DEFAULT_STYLE && layout <= RUX_BUTTONBOX_END);
  defaults.layout = style;
}

RuxButtonBoxStyle rux_vbutton_box_get_layout_default(void) { return defaults.layout; }
