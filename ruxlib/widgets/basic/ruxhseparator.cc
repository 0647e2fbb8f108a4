// The horizontal separator: one pixel wide by the style's bevel height,
// drawn as a horizontal line centred in its allocation.
#include "ruxlib/widgets/basic/ruxhseparator.h"

#include <ilvo/ilvolog.h>

namespace {

// Asks for its size once, when the object is initialized, and paints the line at each expose. Both
// steps take the thickness from the class of the widget's style: initialization stores it as the
// requested height, and the expose handler reads it again to centre the line in whatever height
// was allocated.
ilvoint hseparator_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_HSEPARATOR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  const RuxAllocation &allocation = widget->allocation;
  ilvoint thickness = widget->style->klass->ythickness;
  // With y 10, height 20 and thickness 2 the line starts at 10 + 18 / 2 = 19. In a height below
  // the thickness the difference is negative, so the line begins above the allocation.
  rux_paint_hline(widget->style, widget->window, RUX_STATE_NORMAL, &event->area, widget,
                  "hseparator", allocation.x, allocation.x + allocation.width,
                  allocation.y + (ilvoint(allocation.height) - thickness) / 2);
  return FALSE;
}

void hseparator_class_init(ilvopointer klass) {
  static_cast<RuxWidgetClass *>(klass)->expose_event = hseparator_expose;
}

void hseparator_init(ilvopointer object, ilvopointer) {
  auto *widget = static_cast<RuxWidget *>(object);
  widget->requisition.width = 1;
  widget->requisition.height = ilvoint16(widget->style->klass->ythickness);
}

}  // namespace

RuxType rux_hseparator_get_type(void) {
  static RuxType hseparator_type = 0;
  if (!hseparator_type) {
    RuxTypeInfo hseparator_info = {};
    hseparator_info.type_name = "RuxHSeparator";
    hseparator_info.object_size = sizeof(RuxHSeparator);
    hseparator_info.class_size = sizeof(RuxHSeparatorClass);
    hseparator_info.class_init_func = hseparator_class_init;
    hseparator_info.object_init_func = hseparator_init;
    hseparator_type = rux_type_unique(RUX_TYPE_SEPARATOR, &hseparator_info);
  }
  return hseparator_type;
}

RuxWidget *rux_hseparator_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_hseparator_get_type()));
}
