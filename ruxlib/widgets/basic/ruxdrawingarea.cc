// The drawing area: its own window, and the synthetic configure event
// that tells the application each new size.
#include "ruxlib/widgets/basic/ruxdrawingarea.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxmiscprivate.h"

namespace {

// Gives a widget its own window and tells the application about its size through configure events
// built by hand. Both realization and a later allocation end in the same sender, which copies
// position and size from the stored allocation. The allocation must therefore be stored, and the
// window must exist, before an event is sent. Asking for a size is separate: it only writes the
// requisition.
void send_configure(RuxWidget *widget) {
  NoxEvent event = {};
  event.configure.type = NOX_CONFIGURE;
  // The event holds its own reference, so the window structure outlives the handlers even if one
  // of them destroys the widget. The release below goes through the event's pointer for the same
  // reason, not through the widget.
  event.configure.window = nox_window_ref(widget->window);
  event.configure.send_event = TRUE;
  event.configure.x = widget->allocation.x;
  event.configure.y = widget->allocation.y;
  event.configure.width = ilvoint16(widget->allocation.width);
  event.configure.height = ilvoint16(widget->allocation.height);
  rux_widget_event(widget, &event);
  nox_window_unref(event.configure.window);
}

void drawing_area_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_DRAWING_AREA (widget));
  rux_misc_realize_child_window(widget, 0);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  // Comes last so that a handler already finds the window and its background in place.
  send_configure(widget);
}

void drawing_area_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_DRAWING_AREA (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  // An allocation that arrives before realization is only stored; drawing_area_realize reports it
  // once there is a window.
  if (!RUX_WIDGET_REALIZED(widget)) return;
  nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                         allocation->height);
  send_configure(widget);
}

void drawing_area_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->realize = drawing_area_realize;
  widget_class->size_allocate = drawing_area_size_allocate;
}

void drawing_area_init(ilvopointer object, ilvopointer) {
  static_cast<RuxDrawingArea *>(object)->client_data = nullptr;
}

}  // namespace

RuxType rux_drawing_area_get_type(void) {
  static RuxType drawing_area_type = 0;
  if (!drawing_area_type) {
    RuxTypeInfo drawing_area_info = {};
    drawing_area_info.type_name = "RuxDrawingArea";
    drawing_area_info.object_size = sizeof(RuxDrawingArea);
    drawing_area_info.class_size = sizeof(RuxDrawingAreaClass);
    drawing_area_info.class_init_func = drawing_area_class_init;
    drawing_area_info.object_init_func = drawing_area_init;
    drawing_area_type = rux_type_unique(RUX_TYPE_WIDGET, &drawing_area_info);
  }
  return drawing_area_type;
}

RuxWidget *rux_drawing_area_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_drawing_area_get_type()));
}

void rux_drawing_area_size(RuxDrawingArea *darea, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(darea != NULL);
  ilvo_return_if_fail(RUX_IS_DRAWING_AREA (darea));
  // Takes effect at the next size negotiation, as nothing is queued here. Both values are narrowed
  // to 16 bits.
  darea->widget.requisition.width = ilvoint16(width);
  darea->widget.requisition.height = ilvoint16(height);
}
