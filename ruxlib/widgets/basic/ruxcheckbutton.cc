// The check button: in indicator mode it makes room for the indicator at
// the left, places its child beside it and draws the check box; in button
// look it is a toggle button.
#include "ruxlib/widgets/basic/ruxcheckbutton.h"
#include "ruxlib/widgets/basic/ruxbuttonprivate.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruxlabel.h"

namespace {

// Lays out and paints a toggle button that can carry a check box. Drawing, exposure, request and
// allocation each branch on the toggle button's draw_indicator flag: when it is clear the parent
// class does the work, and when it is set a strip at the left is kept for the box and the child
// gets the rest. Drawing and exposure share one painter, which runs the class's indicator hook and
// then the focus line before the child is drawn. Request, allocation and painting read the same
// two class fields, so their sums must change together.
RuxWidgetClass *parent_class = nullptr;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxCheckButton *as_check(ilvopointer object) { return static_cast<RuxCheckButton *>(object); }
// Read afresh on each call, so a button may change its look at run time. This is the instance's
// flag; the class has a function pointer of the same name.
bool indicator_mode(RuxWidget *widget) {
  return reinterpret_cast<RuxToggleButton *>(widget)->draw_indicator;
}
// Goes through the object's own class pointer, so a subclass that changes the extent, the margin
// or the hook is measured and painted with its own values.
RuxCheckButtonClass *class_of(RuxWidget *widget) {
  return reinterpret_cast<RuxCheckButtonClass *>(RUX_OBJECT(widget)->klass);
}
ilvoint border_of(RuxWidget *widget) {
  return ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width);
}

// Paints what lies around the child, for both check_draw and check_expose. The indicator comes
// first because the default hook may fill the prelight background, which would otherwise cover the
// focus line.
void check_paint(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxCheckButtonClass *klass = class_of(widget);
  // A class may leave the hook null: no box is drawn then, though the sizing code still keeps its
  // space.
  if (klass->draw_indicator) klass->draw_indicator(as_check(widget), area);
  if (RUX_WIDGET_HAS_FOCUS(widget)) {
    ilvoint bw = border_of(widget);
    const RuxAllocation &a = widget->allocation;
    // The outline is one pixel smaller than the space inside the border: a width of 100 with a
    // border of 5 passes 100 - 10 - 1 = 89. check_draw_focus clears the full 90.
    rux_paint_focus(widget->style, widget->window, nullptr, widget, "checkbutton", a.x + bw,
                    a.y + bw, ilvoint(a.width) - 2 * bw - 1, ilvoint(a.height) - 2 * bw - 1);
  }
}

void check_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_BUTTON (widget));
  ilvo_return_if_fail(area != NULL);
  if (!indicator_mode(widget)) {
    parent_class->draw(widget, area);
    return;
  }
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  check_paint(widget, area);
  RuxWidget *child = reinterpret_cast<RuxBin *>(widget)->child;
  NoxRectangle child_area;
  // The child comes last so that the prelight fill cannot cover it, and it is asked to draw just
  // the part of the area that it occupies.
  if (child && rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
}

// The parent redraws the area under the button, focus line included.
void check_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_BUTTON (widget));
  // The coordinates passed below are the parent's, so without a parent there is nothing to queue.
  if (!widget->parent) return;
  ilvoint bw = border_of(widget);
  const RuxAllocation &a = widget->allocation;
  rux_widget_queue_clear_area(widget->parent, a.x + bw, a.y + bw, ilvoint(a.width) - 2 * bw,
                              ilvoint(a.height) - 2 * bw);
}

void check_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_BUTTON (widget));
  ilvo_return_if_fail(requisition != NULL);
  // The parent class fills in the requisition, and the lines below add to it, so this call has to
  // stay first.
  parent_class->size_request(widget, requisition);
  if (!indicator_mode(widget)) return;
  RuxCheckButtonClass *klass = class_of(widget);
  ilvoint extent = klass->indicator_extent, margin = klass->indicator_margin;
  // One margin goes to the left of the box and two between box and child. With the defaults this
  // adds 10 + 6 + 2 = 18 pixels, the same 18 that check_size_allocate takes off the child's width.
  requisition->width = ilvoint16(requisition->width + extent + 3 * margin + 2);
  // The taller of the child's request and the box with its margins decides: 9 gives max(9, 14) + 2
  // = 16, and 20 gives 22.
  requisition->height =
      ilvoint16(std::max(ilvoint(requisition->height), extent + 2 * margin) + 2);
}

// Applied before a size is narrowed to an unsigned 16-bit field, where -3 would turn into 65533.
ilvoint at_least_one(ilvoint size) { return size > 0 ? size : 1; }

void check_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_BUTTON (widget));
  ilvo_return_if_fail(allocation != NULL);
  if (!indicator_mode(widget)) {
    parent_class->size_allocate(widget, allocation);
    return;
  }
  widget->allocation = *allocation;
  NoxWindow *input_window = reinterpret_cast<RuxToggleButton *>(widget)->input_window;
  // Before realization storing the allocation is enough. The input window is kept over the whole
  // allocation, border and indicator included, not just over the child.
  if (RUX_WIDGET_REALIZED(widget) && input_window)
    nox_window_move_resize(input_window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  RuxWidget *child = reinterpret_cast<RuxBin *>(widget)->child;
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;
  RuxCheckButtonClass *klass = class_of(widget);
  ilvoint bw = border_of(widget);
  ilvoint indicator = klass->indicator_extent + 3 * klass->indicator_margin;
  RuxAllocation child_allocation;
  // With the default sizes, no border and an allocation 100 wide at x = 20, the child starts at 20
  // + 16 + 1 = 37 and is 100 - 16 - 2 = 82 wide. It ends at 119, one pixel short of the right
  // edge.
  child_allocation.x = ilvoint16(allocation->x + bw + indicator + 1);
  child_allocation.y = ilvoint16(allocation->y + bw + 1);
  child_allocation.width =
      ilvouint16(at_least_one(ilvoint(allocation->width) - 2 * bw - indicator - 2));
  child_allocation.height = ilvouint16(at_least_one(ilvoint(allocation->height) - 2 * bw - 2));
  rux_widget_size_allocate(child, &child_allocation);
}

ilvoint check_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CHECK_BUTTON (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!indicator_mode(widget)) return parent_class->expose_event(widget, event);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  check_paint(widget, &event->area);
  rux_button_expose_child(reinterpret_cast<RuxBin *>(widget)->child, event);
  return FALSE;
}

void check_draw_indicator(RuxCheckButton *check_button, NoxRectangle *area) {
  ilvo_return_if_fail(check_button != NULL);
  ilvo_return_if_fail(RUX_IS_CHECK_BUTTON (check_button));
  ilvo_return_if_fail(area != NULL);
  RuxWidget *widget = as_widget(check_button);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxCheckButtonClass *klass = class_of(widget);
  RuxStyle *style = widget->style;
  const RuxAllocation &a = widget->allocation;
  ilvoint bw = border_of(widget);
  if (widget->state == RUX_STATE_PRELIGHT) {
    NoxRectangle inside = {ilvoint16(a.x + bw), ilvoint16(a.y + bw),
                           ilvouint16(ilvoint(a.width) - 2 * bw),
                           ilvouint16(ilvoint(a.height) - 2 * bw)};
    NoxRectangle lit;
    // The fill covers just the overlap of the damaged area and the space inside the border, so the
    // border itself is never lit.
    if (nox_rectangle_intersect(area, &inside, &lit))
      rux_paint_flat_box(style, widget->window, RUX_STATE_PRELIGHT, RUX_SHADOW_ETCHED_OUT, area,
                         widget, "checkbutton", lit.x, lit.y, lit.width, lit.height);
  }
  ilvoint extent = klass->indicator_extent;
  ilvoint x = a.x + klass->indicator_margin + bw;
  // Centres the box in the full height: a height of 30 and an extent of 10 give an offset of 10,
  // and the extra pixel added when painting puts the box on rows 11 to 20.
  ilvoint y = a.y + (ilvoint(a.height) - extent) / 2;
  // A checked box is painted active and sunken whatever the widget's state is; an unchecked one
  // keeps the current state, so prelighting shows on it.
  if (reinterpret_cast<RuxToggleButton *>(widget)->active)
    rux_paint_check(style, widget->window, RUX_STATE_ACTIVE, RUX_SHADOW_IN, area, widget,
                    "checkbutton", x + 1, y + 1, extent, extent);
  else
    rux_paint_check(style, widget->window, RuxStateType(widget->state), RUX_SHADOW_OUT, area,
                    widget, "checkbutton", x + 1, y + 1, extent, extent);
}

void check_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *check_class = static_cast<RuxCheckButtonClass *>(klass);
  // The handlers chain to this class in button look, so it must be set before any of them runs.
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_TOGGLE_BUTTON));
  widget_class->draw = check_draw;
  widget_class->draw_focus = check_draw_focus;
  widget_class->size_request = check_size_request;
  widget_class->size_allocate = check_size_allocate;
  widget_class->expose_event = check_expose;
  check_class->indicator_extent = 10;
  check_class->indicator_margin = 2;
  check_class->draw_indicator = check_draw_indicator;
}

void check_init(ilvopointer object, ilvopointer) {
  RuxWidget *widget = as_widget(object);
  // With no window of its own the button paints in its parent's coordinates, which is why the
  // drawing code starts from allocation.x and allocation.y.
  RUX_WIDGET_SET_FLAGS(widget, RUX_NO_WINDOW);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_RECEIVES_DEFAULT);
  static_cast<RuxToggleButton *>(object)->draw_indicator = TRUE;
}

}  // namespace

RuxType rux_check_button_get_type(void) {
  // Zero means not registered yet; the first call registers the type and later calls return the
  // stored value.
  static RuxType check_type = 0;
  if (!check_type) {
    RuxTypeInfo check_info = {};
    check_info.type_name = "RuxCheckButton";
    check_info.object_size = sizeof(RuxCheckButton);
    check_info.class_size = sizeof(RuxCheckButtonClass);
    check_info.class_init_func = check_class_init;
    check_info.object_init_func = check_init;
    check_type = rux_type_unique(RUX_TYPE_TOGGLE_BUTTON, &check_info);
  }
  return check_type;
}

RuxWidget *rux_check_button_new(void) {
  return rux_widget_new(rux_check_button_get_type(), NULL);
}

RuxWidget *rux_check_button_new_with_label(const ilvochar *label) {
  RuxWidget *button = rux_check_button_new();
  RuxWidget *label_widget = rux_label_new(label);
  // Sets the label against the left side of its space, next to the box, and centres it vertically.
  rux_misc_set_alignment(RUX_MISC(label_widget), 0.0f, 0.5f);
  rux_container_add(RUX_CONTAINER(button), label_widget);
  // Only the label is shown here; showing the button is left to the caller.
  rux_widget_show(label_widget);
  return button;
}
