// The viewport: the three windows (frame, view, bin), the adjustments that
// describe the child's size and scroll position, and scrolling by moving
// the bin window so the server shifts the pixels already drawn.
#include "ruxlib/widgets/scrolling/ruxviewport.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Scrolls a child by hosting it in a bin window that slides inside a fixed view window, itself
// inside the widget's framed window. Size allocation fits both adjustments to the view and the
// child's request, realizes the widget if a visible child needs it, sizes the bin window and child
// from the adjustments' upper bounds, then places the bin window. Between allocations, a new value
// in either adjustment reaches a connected handler that only moves the bin window. Realizing,
// drawing and allocating all read the adjustments, so both slots must be filled first;
// construction does that through the two construct arguments.
enum { ARG_0, ARG_HADJUSTMENT, ARG_VADJUSTMENT, ARG_SHADOW_TYPE };
// LAST_SIGNAL is a count, not a signal: it sizes the id table and is the length given when the
// class registers it.
enum { SET_SCROLL_ADJUSTMENTS, LAST_SIGNAL };

ilvouint viewport_signals[LAST_SIGNAL] = {};
// Null until viewport_class_init fills it; destroy, finalize, unrealize and add chain up through
// it.
RuxBinClass *parent_class = nullptr;

// These casts make no run-time type check, so the caller must already know what the pointer is.
// They rely on each struct holding its parent struct first, as RuxViewport does with bin.
RuxViewport *as_viewport(ilvopointer object) { return static_cast<RuxViewport *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }
RuxWidget *child_of(RuxViewport *viewport) { return viewport->bin.child; }
// The border lies outside the widget's own window: realize and size allocation inset that window
// by this much on every side.
ilvoint border_of(RuxViewport *viewport) { return viewport->bin.container.border_width; }

// Doubles as the frame's thickness, which is why view_width and view_height subtract it twice,
// once for each side.
struct Origin {
  ilvoint x, y;
};

// The view's corner inside the widget's window: past the frame unless
// there is none.
Origin view_origin(RuxViewport *viewport) {
  RuxWidget *widget = as_widget(viewport);
  if (viewport->shadow_type == RUX_SHADOW_NONE) return {0, 0};
  return {widget->style->klass->xthickness, widget->style->klass->ythickness};
}

// Takes both the border and the frame off the allocation. With width 200, border 5 and frame 2 the
// view is 200 - 4 - 10 = 186 wide; with width 10 the sum is -4 and the result is held at 1, since
// a window cannot have an empty or negative size.
ilvoint view_width(RuxViewport *viewport, Origin o) {
  return std::max(1, as_widget(viewport)->allocation.width - 2 * o.x - 2 * border_of(viewport));
}
ilvoint view_height(RuxViewport *viewport, Origin o) {
  return std::max(1,
                  as_widget(viewport)->allocation.height - 2 * o.y - 2 * border_of(viewport));
}

// Moves nothing: the bin window's place depends on value_changed and on size allocation, not on
// this signal.
void adjustment_changed(RuxAdjustment *adjustment, ilvopointer data) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(data != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (data));
}

// Turns a scroll value into a window coordinate, negative because scrolling forward pulls the
// content back. With lower 0, upper 500, page 200 and value 120 the offset is -120. When the page
// spans the whole range there is nowhere to scroll, so the value is ignored and the content stays
// at 0. Fractions are cut: 12.7 gives -12.
ilvoint scroll_offset(RuxAdjustment *adj) {
  if (adj->lower == adj->upper - adj->page_size) return 0;
  return ilvoint(adj->lower - adj->value);
}

// Puts the bin window where the adjustments' values say.
void place_bin_window(RuxViewport *viewport) {
  RuxWidget *child = child_of(viewport);
  // A hidden child leaves the bin window where it is; the allocation that follows its showing
  // places it.
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;
  ilvoint new_x = scroll_offset(viewport->hadjustment);
  ilvoint new_y = scroll_offset(viewport->vadjustment);
  // There is no bin window before realize. The offset is not lost, because size allocation ends by
  // calling this again.
  if (RUX_WIDGET_REALIZED(as_widget(viewport)))
    nox_window_move(viewport->bin_window, new_x, new_y);
}

// Serves both axes: the two offsets are recomputed together, so it need not know which adjustment
// fired.
void adjustment_value_changed(RuxAdjustment *adjustment, ilvopointer data) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(data != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (data));
  place_bin_window(as_viewport(data));
}

// Shared by both setters: the slot is the viewport's hadjustment or
// vadjustment field.
void set_adjustment(RuxViewport *viewport, RuxAdjustment *&slot, RuxAdjustment *adjustment) {
  // The handlers go before the reference, since the unref may free the adjustment, and one that
  // lives on elsewhere must not keep calling this viewport.
  if (slot && slot != adjustment) {
    rux_signal_disconnect_by_data(as_object(slot), viewport);
    rux_object_unref(as_object(slot));
    slot = nullptr;
  }
  // NULL asks for a fresh adjustment, so it replaces one already held instead of leaving the slot
  // empty.
  if (!adjustment)
    adjustment = reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 0, 0, 0, 0));
  // Setting the adjustment already held stops here; going on would connect the handlers twice and
  // take a second reference that finalize would not give back.
  if (slot == adjustment) return;
  slot = adjustment;
  // The viewport's own reference is taken before the sink gives up the floating one, so a newly
  // made adjustment never drops to no references in between.
  rux_object_ref(as_object(adjustment));
  rux_object_sink(as_object(adjustment));
  rux_signal_connect(as_object(adjustment), "changed", RUX_SIGNAL_FUNC(adjustment_changed),
                     viewport);
  rux_signal_connect(as_object(adjustment), "value_changed",
                     RUX_SIGNAL_FUNC(adjustment_value_changed), viewport);
  adjustment_changed(adjustment, viewport);
}

// Default handler of the set_scroll_adjustments signal. An axis whose adjustment is unchanged is
// left alone, handlers and all.
void viewport_set_scroll_adjustments(RuxViewport *viewport, RuxAdjustment *hadjustment,
                                     RuxAdjustment *vadjustment) {
  if (viewport->hadjustment != hadjustment) rux_viewport_set_hadjustment(viewport, hadjustment);
  if (viewport->vadjustment != vadjustment) rux_viewport_set_vadjustment(viewport, vadjustment);
}

// Goes through the public setters, so arguments get the same type checks, reference handling and
// signal connections as direct calls.
void viewport_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxViewport *viewport = as_viewport(object);
  switch (arg_id) {
    case ARG_HADJUSTMENT:
      rux_viewport_set_hadjustment(viewport,
                                   reinterpret_cast<RuxAdjustment *>(RUX_VALUE_POINTER(*arg)));
      break;
    case ARG_VADJUSTMENT:
      rux_viewport_set_vadjustment(viewport,
                                   reinterpret_cast<RuxAdjustment *>(RUX_VALUE_POINTER(*arg)));
      break;
    case ARG_SHADOW_TYPE:
      rux_viewport_set_shadow_type(viewport, RuxShadowType(RUX_VALUE_ENUM(*arg)));
      break;
    default: break;
  }
}

// The adjustment pointers are handed out without an added reference.
void viewport_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxViewport *viewport = as_viewport(object);
  switch (arg_id) {
    case ARG_HADJUSTMENT: RUX_VALUE_POINTER(*arg) = viewport->hadjustment; break;
    case ARG_VADJUSTMENT: RUX_VALUE_POINTER(*arg) = viewport->vadjustment; break;
    case ARG_SHADOW_TYPE: RUX_VALUE_ENUM(*arg) = viewport->shadow_type; break;
    // An unknown id is reported by marking the argument's type invalid.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// Only the handlers go here. The references stay until finalize, so the adjustments can still be
// read in between, while a shared adjustment that outlives the viewport no longer calls into it.
void viewport_destroy(RuxObject *object) {
  RuxViewport *viewport = as_viewport(object);
  if (viewport->hadjustment) rux_signal_disconnect_by_data(as_object(viewport->hadjustment), viewport);
  if (viewport->vadjustment) rux_signal_disconnect_by_data(as_object(viewport->vadjustment), viewport);
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

void viewport_finalize(RuxObject *object) {
  RuxViewport *viewport = as_viewport(object);
  if (viewport->hadjustment) rux_object_unref(as_object(viewport->hadjustment));
  if (viewport->vadjustment) rux_object_unref(as_object(viewport->vadjustment));
  // Cleared before chaining up, so that nothing the parent's finalize runs can find a released
  // adjustment.
  viewport->hadjustment = viewport->vadjustment = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void viewport_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  RuxWidget *child = child_of(as_viewport(widget));
  // The child is mapped before the outer window is shown, so that both appear together. The view
  // and bin windows were already shown by realize and only waited for this outer one.
  if (child && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  nox_window_show(widget->window);
}

void viewport_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  // Hiding the outer window takes the view, the bin and the child's windows off the screen with
  // it, so the child is not unmapped separately.
  nox_window_hide(widget->window);
}

// Reads the upper bounds and not the child's request, because fit has already raised them to at
// least the view's size: a child asking for 100 in a view of 200 gets a bin of 200, leaving no
// uncovered strip. Before the first fit a bound can be 0, hence the callers' minimum of 1.
void bin_window_size(RuxViewport *viewport, ilvoint *width, ilvoint *height) {
  *width = ilvoint(viewport->hadjustment->upper);
  *height = ilvoint(viewport->vadjustment->upper);
}

// The area is in the bin window's coordinates; realize passes null to paint the whole window.
void paint_bin(RuxViewport *viewport, NoxRectangle *area) {
  RuxWidget *widget = as_widget(viewport);
  rux_paint_flat_box(widget->style, viewport->bin_window, RUX_STATE_NORMAL, RUX_SHADOW_NONE,
                     area, widget, "viewportbin", 0, 0, -1, -1);
}

// Builds the windows from the outside in, since each is the parent of the next. One attributes
// struct serves all three, so a field not set again carries over from the window before.
void viewport_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (widget));
  RuxViewport *viewport = as_viewport(widget);
  ilvoint bw = border_of(viewport);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);

  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  // The outer window's position is in the parent window's coordinates. With allocation x 10, width
  // 200 and border 5 it starts at 15 and is 190 wide.
  attributes.x = ilvoint16(widget->allocation.x + bw);
  attributes.y = ilvoint16(widget->allocation.y + bw);
  attributes.width = ilvoint16(std::max(1, widget->allocation.width - 2 * bw));
  attributes.height = ilvoint16(std::max(1, widget->allocation.height - 2 * bw));
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  ilvoint events = rux_widget_get_events(widget);
  attributes.event_mask = events | NOX_EXPOSURE_MASK | NOX_BUTTON_PRESS_MASK;
  // Names the optional fields that are filled in; the same mask holds for the view and bin windows
  // because those fields stay set.
  ilvoint mask = NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes, mask);
  nox_window_set_user_data(widget->window, widget);

  // From here on, positions are relative to the widget's own window, so the border no longer
  // enters into x and y.
  Origin o = view_origin(viewport);
  attributes.x = ilvoint16(o.x);
  attributes.y = ilvoint16(o.y);
  attributes.width = ilvoint16(view_width(viewport, o));
  attributes.height = ilvoint16(view_height(viewport, o));
  // The view only clips. It asks for no events, and viewport_expose has no branch for it.
  attributes.event_mask = 0;
  viewport->view_window = nox_window_new(widget->window, &attributes, mask);
  nox_window_set_user_data(viewport->view_window, widget);

  RuxWidget *child = child_of(viewport);
  attributes.x = 0;
  attributes.y = 0;
  // Without a child the bin window keeps the view's width and height, left over from the previous
  // step.
  if (child) {
    ilvoint w, h;
    bin_window_size(viewport, &w, &h);
    attributes.width = ilvoint16(std::max(1, w));
    attributes.height = ilvoint16(std::max(1, h));
  }
  // The bin window needs exposures of its own, for they drive the repainting of the background and
  // of a windowless child.
  attributes.event_mask = events | NOX_EXPOSURE_MASK;
  viewport->bin_window = nox_window_new(viewport->view_window, &attributes, mask);
  nox_window_set_user_data(viewport->bin_window, widget);
  // A child added before realize was given a null parent window by viewport_add; it gets the real
  // one here.
  if (child) rux_widget_set_parent_window(child, viewport->bin_window);

  // Attaching needs an existing window and returns the style to use, so it comes after the windows
  // are made and before the backgrounds and the first paint.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  rux_style_set_background(widget->style, viewport->bin_window, RUX_STATE_NORMAL);
  paint_bin(viewport, nullptr);
  nox_window_show(viewport->bin_window);
  nox_window_show(viewport->view_window);
}

void viewport_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (widget));
  RuxViewport *viewport = as_viewport(widget);
  // The user data is cleared first so that the dying window no longer points back at the widget.
  nox_window_set_user_data(viewport->view_window, nullptr);
  nox_window_destroy(viewport->view_window);
  viewport->view_window = nullptr;
  nox_window_set_user_data(viewport->bin_window, nullptr);
  nox_window_destroy(viewport->bin_window);
  viewport->bin_window = nullptr;
  // The widget's own window is not destroyed here but left to the parent's unrealize.
  if (parent_widget_class()->unrealize) parent_widget_class()->unrealize(widget);
}

// The frame over the whole widget window.
void paint(RuxViewport *viewport) {
  RuxWidget *widget = as_widget(viewport);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  rux_draw_shadow(widget->style, widget->window, RUX_STATE_NORMAL, viewport->shadow_type, 0, 0,
                  -1, -1);
}

void viewport_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxViewport *viewport = as_viewport(widget);
  ilvoint bw = border_of(viewport);
  // The area arrives with the border included, while the widget's window starts inside it.
  NoxRectangle in_window = {ilvoint16(area->x - bw), ilvoint16(area->y - bw), area->width,
                            area->height};
  paint(viewport);
  Origin o = view_origin(viewport);
  NoxRectangle in_bin = in_window;
  // From window to bin coordinates: add what is scrolled away, take off the frame. With area x 50,
  // border 5, frame 2 and value 120 this is 45 + 120 - 2 = 163. The value is cut to a whole number
  // just as scroll_offset cuts it, so the area and the window agree.
  in_bin.x = ilvoint16(in_bin.x + ilvoint(viewport->hadjustment->value) - o.x);
  in_bin.y = ilvoint16(in_bin.y + ilvoint(viewport->vadjustment->value) - o.y);
  paint_bin(viewport, &in_bin);
  RuxWidget *child = child_of(viewport);
  NoxRectangle child_area;
  // The child is allocated at 0, 0 of the bin window, so its allocation and in_bin share one
  // coordinate system.
  if (child && rux_widget_intersect(child, &in_bin, &child_area))
    rux_widget_draw(child, &child_area);
}

// Repaints by window: the frame for the outer one, background and child for the bin. It returns
// FALSE on every path, so the event is never claimed as handled.
ilvoint viewport_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_VIEWPORT (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  RuxViewport *viewport = as_viewport(widget);
  if (event->window == widget->window) {
    paint(viewport);
  } else if (event->window == viewport->bin_window) {
    paint_bin(viewport, &event->area);
    RuxWidget *child = child_of(viewport);
    NoxEventExpose child_event = *event;
    // Only a windowless child needs the event passed on; one with its own window gets exposures
    // itself. The copy lets the area be cut to the child without changing the caller's event.
    if (child && RUX_WIDGET_NO_WINDOW(child) &&
        rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  return FALSE;
}

void viewport_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxViewport *viewport = as_viewport(widget);
  ilvoint bw = border_of(viewport);
  // Border and frame count on both sides. With border 3, thickness 2 and a child 100 wide the
  // request is 2 * 5 + 5 = 15, then 115; a hidden child adds nothing.
  requisition->width = ilvoint16(2 * (bw + widget->style->klass->xthickness) + 5);
  requisition->height = ilvoint16(2 * (bw + widget->style->klass->ythickness) + 5);
  RuxWidget *child = child_of(viewport);
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition child_requisition;
    rux_widget_size_request(child, &child_requisition);
    requisition->width = ilvoint16(requisition->width + child_requisition.width);
    requisition->height = ilvoint16(requisition->height + child_requisition.height);
  }
}

// Fits an adjustment to a view of `view` pixels over content of `content`
// pixels; returns the integer value it must have.
ilvoint fit(RuxAdjustment *adj, ilvoint view, ilvoint content, bool has_child) {
  adj->page_size = ilvofloat(view);
  // Paging moves by half a view, so half of the old content stays visible.
  adj->page_increment = adj->page_size / 2;
  adj->step_increment = 10;
  ilvoint value = ilvoint(adj->value);
  // Without a visible child the old bounds stay and the value is only cut to a whole number.
  if (has_child) {
    adj->lower = 0;
    adj->upper = ilvofloat(std::max(content, view));
    // The last valid value shows the content's end at the view's end. With view 200 and content
    // 500 the limit is 300, so 400 becomes 300 and -20 becomes 0. With content 100 the upper bound
    // is 200, the limit 0, and the child cannot scroll.
    if (value > adj->upper - adj->page_size)
      value = ilvoint(adj->upper - adj->page_size);
    else
      value = std::max(0, value);
  }
  return value;
}

void viewport_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxViewport *viewport = as_viewport(widget);
  // Stored first, because view_width and view_height read the widget's allocation and not the
  // argument.
  widget->allocation = *allocation;
  ilvoint bw = border_of(viewport);
  Origin o = view_origin(viewport);
  ilvoint vw = view_width(viewport, o), vh = view_height(viewport, o);
  if (RUX_WIDGET_REALIZED(widget)) {
    nox_window_move_resize(widget->window, allocation->x + bw, allocation->y + bw,
                           std::max(1, allocation->width - 2 * bw),
                           std::max(1, allocation->height - 2 * bw));
    nox_window_move_resize(viewport->view_window, o.x, o.y, vw, vh);
  }
  RuxWidget *child = child_of(viewport);
  bool has_child = child && RUX_WIDGET_VISIBLE(child);
  RuxRequisition child_requisition = {0, 0};
  if (has_child) rux_widget_get_child_requisition(child, &child_requisition);
  RuxAdjustment *h = viewport->hadjustment, *v = viewport->vadjustment;
  ilvoint hval = fit(h, vw, child_requisition.width, has_child);
  ilvoint vval = fit(v, vh, child_requisition.height, has_child);
  if (has_child) {
    // The bin window must exist before it is resized. Realizing has to wait until after both fit
    // calls, since it sizes that window from the upper bounds they set.
    if (!RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
    ilvoint w, hgt;
    bin_window_size(viewport, &w, &hgt);
    nox_window_resize(viewport->bin_window, std::max(1, w), std::max(1, hgt));
    RuxAllocation child_allocation = {0, 0, ilvouint16(w), ilvouint16(hgt)};
    rux_widget_size_allocate(child, &child_allocation);
  }
  // Bounds are announced before values, so a listener that hears of a new value already has the
  // range it belongs to.
  rux_signal_emit_by_name(as_object(h), "changed");
  rux_signal_emit_by_name(as_object(v), "changed");
  // Differs after clamping and also for a fractional value: 12.5 is stored as 12 and announced.
  if (h->value != ilvofloat(hval)) {
    h->value = ilvofloat(hval);
    rux_signal_emit_by_name(as_object(h), "value_changed");
  }
  if (v->value != ilvofloat(vval)) {
    v->value = ilvofloat(vval);
    rux_signal_emit_by_name(as_object(v), "value_changed");
  }
  // Values that stood before the bin window existed, or that no allocation
  // changed, are shown too.
  place_bin_window(viewport);
}

void viewport_style_set(RuxWidget *widget, RuxStyle *) {
  // Before realize there are no windows to colour, and realize sets the backgrounds itself. The
  // bin keeps the normal state's colour while the outer window follows the widget's current state.
  if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_NO_WINDOW(widget)) {
    rux_style_set_background(widget->style, as_viewport(widget)->bin_window, RUX_STATE_NORMAL);
    rux_style_set_background(widget->style, widget->window, RuxStateType(widget->state));
  }
}

void viewport_add(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (container));
  ilvo_return_if_fail(child != NULL);
  RuxViewport *viewport = as_viewport(container);
  // Holds one child at most; a second is refused before anything is changed.
  ilvo_return_if_fail(viewport->bin.child == NULL);
  // Set before chaining up, so that a child realized during the parent's add lands in the bin
  // window. It is null while the viewport is unrealized, and realize then supplies it.
  rux_widget_set_parent_window(child, viewport->bin_window);
  reinterpret_cast<RuxContainerClass *>(parent_class)->add(container, child);
}

void viewport_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *viewport_class = static_cast<RuxViewportClass *>(klass);
  parent_class = static_cast<RuxBinClass *>(rux_type_class(RUX_TYPE_BIN));
  // Both adjustments are construct arguments, which fills the slots while the object is being
  // built. The shadow type is not, so it starts from the value set in viewport_init.
  rux_object_add_arg_type("RuxViewport::hadjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, ARG_HADJUSTMENT);
  rux_object_add_arg_type("RuxViewport::vadjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, ARG_VADJUSTMENT);
  rux_object_add_arg_type("RuxViewport::shadow_type", RUX_TYPE_SHADOW_TYPE, RUX_ARG_READWRITE,
                          ARG_SHADOW_TYPE);
  viewport_signals[SET_SCROLL_ADJUSTMENTS] = rux_signal_new(
      "set_scroll_adjustments", RUX_RUN_LAST, object_class->type,
      RUX_SIGNAL_OFFSET(RuxViewportClass, set_scroll_adjustments),
      rux_marshal_none__pointer_pointer, RUX_TYPE_NONE, 2, RUX_TYPE_ADJUSTMENT,
      RUX_TYPE_ADJUSTMENT);
  rux_object_class_add_signals(object_class, viewport_signals, LAST_SIGNAL);
  object_class->set_arg = viewport_set_arg;
  object_class->get_arg = viewport_get_arg;
  object_class->destroy = viewport_destroy;
  object_class->finalize = viewport_finalize;
  widget_class->map = viewport_map;
  widget_class->unmap = viewport_unmap;
  widget_class->realize = viewport_realize;
  widget_class->unrealize = viewport_unrealize;
  widget_class->draw = viewport_draw;
  widget_class->expose_event = viewport_expose;
  widget_class->size_request = viewport_size_request;
  widget_class->size_allocate = viewport_size_allocate;
  widget_class->style_set = viewport_style_set;
  // Publishes the signal's id in the widget class, where code that knows only RuxWidget can find
  // it to hand over its adjustments.
  widget_class->set_scroll_adjustments_signal = viewport_signals[SET_SCROLL_ADJUSTMENTS];
  container_class->add = viewport_add;
  viewport_class->set_scroll_adjustments = viewport_set_scroll_adjustments;
}

void viewport_init(ilvopointer object, ilvopointer) {
  RuxViewport *viewport = as_viewport(object);
  // The viewport has a window of its own, which map, unmap and expose depend on.
  RUX_WIDGET_UNSET_FLAGS(as_widget(object), RUX_NO_WINDOW);
  rux_container_set_resize_mode(RUX_CONTAINER(viewport), RUX_RESIZE_QUEUE);
  viewport->shadow_type = RUX_SHADOW_IN;
  // Both windows stay null until realize and become null again in unrealize.
  viewport->view_window = nullptr;
  viewport->bin_window = nullptr;
  viewport->hadjustment = nullptr;
  viewport->vadjustment = nullptr;
}

}  // namespace

// The first call registers the type and later calls return the stored id. Fields of info that are
// not set remain null from the zeroing.
RuxType rux_viewport_get_type(void) {
  static RuxType viewport_type = 0;
  if (!viewport_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxViewport";
    info.object_size = sizeof(RuxViewport);
    info.class_size = sizeof(RuxViewportClass);
    info.class_init_func = viewport_class_init;
    info.object_init_func = viewport_init;
    viewport_type = rux_type_unique(RUX_TYPE_BIN, &info);
  }
  return viewport_type;
}

// NULL adjustments travel through viewport_set_arg to set_adjustment, which makes fresh ones.
RuxWidget *rux_viewport_new(RuxAdjustment *hadjustment, RuxAdjustment *vadjustment) {
  return rux_widget_new(rux_viewport_get_type(), "hadjustment", hadjustment, "vadjustment",
                        vadjustment, NULL);
}

// The caller borrows the pointer and must take its own reference to keep it past a change of
// adjustment.
RuxAdjustment *rux_viewport_get_hadjustment(RuxViewport *viewport) {
  ilvo_return_val_if_fail(viewport != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_VIEWPORT (viewport), NULL);
  return viewport->hadjustment;
}

RuxAdjustment *rux_viewport_get_vadjustment(RuxViewport *viewport) {
  ilvo_return_val_if_fail(viewport != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_VIEWPORT (viewport), NULL);
  return viewport->vadjustment;
}

void rux_viewport_set_hadjustment(RuxViewport *viewport, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(viewport != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (viewport));
  // NULL skips the type check because it is a valid request for a fresh adjustment.
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_adjustment(viewport, viewport->hadjustment, adjustment);
}

void rux_viewport_set_vadjustment(RuxViewport *viewport, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(viewport != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (viewport));
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_adjustment(viewport, viewport->vadjustment, adjustment);
}

void rux_viewport_set_shadow_type(RuxViewport *viewport, RuxShadowType type) {
  ilvo_return_if_fail(viewport != NULL);
  ilvo_return_if_fail(RUX_IS_VIEWPORT (viewport));
  if (viewport->shadow_type == type) return;
  viewport->shadow_type = type;
  RuxWidget *widget = as_widget(viewport);
  // A hidden widget only records the type; the next allocation picks it up.
  if (RUX_WIDGET_VISIBLE(widget)) {
    RuxAllocation allocation = widget->allocation;
    // The frame's thickness sets the view's corner and size, so the layout is run again in the
    // same allocation. Going from a frame of 2 to none moves the view from 2 to 0 and widens it by
    // 4.
    viewport_size_allocate(widget, &allocation);
    rux_widget_queue_draw(widget);
  }
}
