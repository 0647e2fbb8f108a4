// The event box: its window inside the border, which takes the mouse
// events a windowless child cannot, and the background it paints there.
#include "ruxlib/widgets/basic/ruxeventbox.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

namespace {

// Puts a single child inside a window that the box owns, and paints that window's background in
// the colour of the current state. One helper works out the window's rectangle from the allocation
// and the border, and realization and allocation both use it, so the window has the same place
// whichever comes first. The child is laid out from the window's own origin, not the parent's.
// Drawing and exposure therefore differ: a draw area has to be shifted by the border first, while
// an expose area is already in window coordinates.
RuxEventBox *as_event_box(ilvopointer object) { return static_cast<RuxEventBox *>(object); }
RuxWidget *child_of(RuxWidget *widget) { return as_event_box(widget)->bin.child; }
ilvoint border_of(RuxWidget *widget) { return as_event_box(widget)->bin.container.border_width; }

// The window's place in the parent: the allocation inside the border.  An
// allocation that the border fills leaves one pixel each way, for the
// window and the child alike.
NoxRectangle inner_area(RuxWidget *widget) {
  const RuxAllocation &a = widget->allocation;
  ilvoint bw = border_of(widget);
  // With a border of 5, an allocation of 100 by 8 at (10, 10) gives the origin (15, 15) and a
  // width of 90. The height would be 8 - 10 = -2 and is raised to 1, since a negative value would
  // wrap in the unsigned field.
  return {ilvoint16(a.x + bw), ilvoint16(a.y + bw), ilvouint16(std::max(a.width - 2 * bw, 1)),
          ilvouint16(std::max(a.height - 2 * bw, 1))};
}

void event_box_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_EVENT_BOX (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxRectangle inner = inner_area(widget);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.x = inner.x;
  attributes.y = inner.y;
  attributes.width = ilvoint16(inner.width);
  attributes.height = ilvoint16(inner.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Events already selected on the widget are kept and the box's own are added. Exposure is needed
  // for event_box_expose to run; the button, motion and crossing events are what a windowless
  // child could not select itself.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                          NOX_BUTTON_MOTION_MASK | NOX_BUTTON_PRESS_MASK |
                          NOX_BUTTON_RELEASE_MASK | NOX_ENTER_NOTIFY_MASK |
                          NOX_LEAVE_NOTIFY_MASK;
  // The mask names the optional attributes filled in above: position, visual and colormap.
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, widget);
  // The style can be attached only once the window exists, and the background is then set from the
  // attached style.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
}

void event_box_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_EVENT_BOX (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint bw = border_of(widget);
  // An empty box, or one with a hidden child, asks for just its border. With a border of 5 and a
  // child of 40 by 20 the request is 50 by 30.
  requisition->width = ilvoint16(2 * bw);
  requisition->height = ilvoint16(2 * bw);
  RuxWidget *child = child_of(widget);
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition r;
    rux_widget_size_request(child, &r);
    requisition->width = ilvoint16(requisition->width + r.width);
    requisition->height = ilvoint16(requisition->height + r.height);
  }
}

void event_box_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_EVENT_BOX (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  NoxRectangle inner = inner_area(widget);
  // Before realization there is no window to move; event_box_realize works out the same rectangle
  // from the stored allocation.
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, inner.x, inner.y, inner.width, inner.height);
  if (RuxWidget *child = child_of(widget)) {
    // The child starts at (0, 0) because its coordinates count from the box's window, which
    // already lies inside the border. Adding the border here would count it twice.
    RuxAllocation child_allocation = {0, 0, inner.width, inner.height};
    rux_widget_size_allocate(child, &child_allocation);
  }
}

// The state's background over the whole window, clipped to the area (in
// the window's coordinates).
void paint(RuxWidget *widget, NoxRectangle *area) {
  rux_paint_flat_box(widget->style, widget->window, RuxStateType(widget->state),
                     RUX_SHADOW_NONE, area, widget, "eventbox", 0, 0, -1, -1);
}

void event_box_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_EVENT_BOX (widget));
  ilvo_return_if_fail(area != NULL);
  // Painting needs the window, so a box that is not drawable is left alone.
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  ilvoint bw = border_of(widget);
  // Moves the area from the allocation's origin to the window's. With a border of 5, an area at
  // (0, 0) becomes (-5, -5); the size stays, and the part over the border falls outside the
  // window.
  NoxRectangle inside = {ilvoint16(area->x - bw), ilvoint16(area->y - bw), area->width,
                         area->height};
  paint(widget, &inside);
  RuxWidget *child = child_of(widget);
  NoxRectangle child_area;
  // Uses the shifted area, because the child's allocation is in window coordinates too.
  if (child && rux_widget_intersect(child, &inside, &child_area))
    rux_widget_draw(child, &child_area);
}

ilvoint event_box_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_EVENT_BOX (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  paint(widget, &event->area);
  // A child with a window of its own gets its own exposures; a hidden one
  // paints nothing.
  RuxWidget *child = child_of(widget);
  if (!child || !RUX_WIDGET_DRAWABLE(child) || !RUX_WIDGET_NO_WINDOW(child)) return FALSE;
  // The child gets a copy with its own clipped area, so the caller's event stays unchanged.
  NoxEventExpose child_event = *event;
  if (rux_widget_intersect(child, &event->area, &child_event.area))
    rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  return FALSE;
}

void event_box_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->realize = event_box_realize;
  widget_class->size_request = event_box_size_request;
  widget_class->size_allocate = event_box_size_allocate;
  widget_class->draw = event_box_draw;
  widget_class->expose_event = event_box_expose;
}

void event_box_init(ilvopointer object, ilvopointer) {
  // Marks the widget as owning a window, in keeping with event_box_realize, which creates one.
  RUX_WIDGET_UNSET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
}

}  // namespace

RuxType rux_event_box_get_type(void) {
  static RuxType event_box_type = 0;
  if (!event_box_type) {
    RuxTypeInfo event_box_info = {};
    event_box_info.type_name = "RuxEventBox";
    event_box_info.object_size = sizeof(RuxEventBox);
    event_box_info.class_size = sizeof(RuxEventBoxClass);
    event_box_info.class_init_func = event_box_class_init;
    event_box_info.object_init_func = event_box_init;
    event_box_type = rux_type_unique(RUX_TYPE_BIN, &event_box_info);
  }
  return event_box_type;
}

RuxWidget *rux_event_box_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_event_box_get_type()));
}
