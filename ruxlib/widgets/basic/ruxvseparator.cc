// The vertical separator: the style's bevel width by one pixel high,
// drawn as a vertical line centred in its allocation.
#include "ruxlib/widgets/basic/ruxvseparator.h"

#include <ilvo/ilvolog.h>

namespace {

// Draws one style-painted line down the full height of the allocation and asks for no more than
// the line's own thickness. The instance init reads that thickness from the style for the request,
// and the expose handler reads it again to centre the line.
ilvoint vseparator_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_VSEPARATOR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  const RuxAllocation &allocation = widget->allocation;
  ilvoint thickness = widget->style->klass->xthickness;
  // The width is cast to a signed integer before the subtraction, so an allocation narrower than
  // the line cannot wrap round. With x 20, width 11 and thickness 2 the line starts at 20 + 9 / 2
  // = 24.
  rux_paint_vline(widget->style, widget->window, RUX_STATE_NORMAL, &event->area, widget,
                  "vseparator", allocation.y, allocation.y + allocation.height,
                  allocation.x + (ilvoint(allocation.width) - thickness) / 2);
  return FALSE;
}

void vseparator_class_init(ilvopointer klass) {
  static_cast<RuxWidgetClass *>(klass)->expose_event = vseparator_expose;
}

void vseparator_init(ilvopointer object, ilvopointer) {
  auto *widget = static_cast<RuxWidget *>(object);
  widget->requisition.width = ilvoint16(widget->style->klass->xthickness);
  // A token height: the length of the line comes from the allocation.
  widget->requisition.height = 1;
}

}  // namespace

RuxType rux_vseparator_get_type(void) {
  static RuxType vseparator_type = 0;
  if (!vseparator_type) {
    RuxTypeInfo vseparator_info = {};
    vseparator_info.type_name = "RuxVSeparator";
    vseparator_info.object_size = sizeof(RuxVSeparator);
    vseparator_info.class_size = sizeof(RuxVSeparatorClass);
    vseparator_info.class_init_func = vseparator_class_init;
    vseparator_info.object_init_func = vseparator_init;
    vseparator_type = rux_type_unique(RUX_TYPE_SEPARATOR, &vseparator_info);
  }
  return vseparator_type;
}

RuxWidget *rux_vseparator_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_vseparator_get_type()));
}
