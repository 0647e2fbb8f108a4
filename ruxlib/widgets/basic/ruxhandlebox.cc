// The handle box: its three windows, the layout with the handle, painting
// of the box, the handle and the ghost, and the drag that tears the child
// off into the float window and docks it again.
#include "ruxlib/widgets/basic/ruxhandlebox.h"

#include <cstdlib>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// The width of the grip; the size of a box without a child; how close the
// floating child must come to its place to dock (differences of at most
// SNAP_TOLERANCE - 1 count as aligned).
constexpr ilvoint HANDLE_SIZE = 10;
constexpr ilvoint CHILDLESS_SIZE = 25;
constexpr ilvoint SNAP_TOLERANCE = 5;

// These double as indexes into handle_box_signals, and LAST_SIGNAL is their count.
enum { CHILD_ATTACHED, CHILD_DETACHED, LAST_SIGNAL };
enum { ARG_0, ARG_SHADOW };

ilvouint handle_box_signals[LAST_SIGNAL];
// The bin's class, kept as a widget class. The container handlers cast it again to reach add and
// remove.
RuxWidgetClass *parent_class = nullptr;

RuxHandleBox *as_handle_box(ilvopointer object) { return static_cast<RuxHandleBox *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxWidget *child_of(RuxHandleBox *hb) { return hb->bin.child; }
ilvoint border_of(RuxHandleBox *hb) { return ilvoint(hb->bin.container.border_width); }

// A horizontal handle is a vertical strip at the left or right edge.
bool horizontal_handle(RuxHandleBox *hb) {
  return hb->handle_position == RUX_POS_LEFT || hb->handle_position == RUX_POS_RIGHT;
}

RuxRequisition child_requisition(RuxHandleBox *hb) {
  // Without a child the answer is 0 x 0, which lets the layout and tear_off do their sums without
  // a check of their own.
  RuxRequisition r = {0, 0};
  if (RuxWidget *child = child_of(hb)) rux_widget_get_child_requisition(child, &r);
  return r;
}

// Passes the child as it is at this moment, so the call has to be made while the box still holds
// it. reattach tests for that, because it also runs after a removal.
void emit_child_signal(RuxHandleBox *hb, int signal) {
  rux_signal_emit(RUX_OBJECT(hb), handle_box_signals[signal], child_of(hb));
}

void handle_box_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_SHADOW)
    rux_handle_box_set_shadow_type(as_handle_box(object), RuxShadowType(RUX_VALUE_ENUM(*arg)));
}

void handle_box_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_SHADOW)
    RUX_VALUE_ENUM(*arg) = as_handle_box(object)->shadow_type;
  else
    arg->type = RUX_TYPE_INVALID;
}

void handle_box_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (object));
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

// ---------------------------------------------------------------------------
// Windows

void set_backgrounds(RuxWidget *widget) {
  // Needs the three windows to exist: realize calls it once they are made, and style_set calls it
  // on a realized box.
  RuxHandleBox *hb = as_handle_box(widget);
  auto state = RuxStateType(widget->state);
  rux_style_set_background(widget->style, widget->window, state);
  rux_style_set_background(widget->style, hb->bin_window, state);
  rux_style_set_background(widget->style, hb->float_window, state);
}

// Makes the box's own window inside the parent's, bin_window filling it, and float_window as a
// separate top level. The handle and the child live in bin_window, so tearing off means moving
// that one window into float_window and docking means moving it back. The widget is set as user
// data on each window, which ties their events to this box.
void handle_box_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  RuxHandleBox *hb = as_handle_box(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  // Names the optional fields of the attributes that are filled in. The same mask serves the three
  // windows, so x, y, visual and colormap must stay valid for each.
  const ilvoint attributes_mask = NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP;
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK;
  widget->window =
      nox_window_new(rux_widget_get_parent_window(widget), &attributes, attributes_mask);
  nox_window_set_user_data(widget->window, widget);

  // The attributes are reused for bin_window, which keeps the size but sits at 0, 0, since its
  // coordinates are relative to the box's window.
  attributes.x = 0;
  attributes.y = 0;
  attributes.event_mask |= rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                           NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON1_MOTION_MASK |
                           NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK;
  hb->bin_window = nox_window_new(widget->window, &attributes, attributes_mask);
  nox_window_set_user_data(hb->bin_window, widget);
  // A child added before this point was given a null parent window, because bin_window did not
  // exist yet. It is corrected here, before the child makes windows of its own.
  if (RuxWidget *child = child_of(hb)) rux_widget_set_parent_window(child, hb->bin_window);

  attributes.window_type = NOX_WINDOW_TOPLEVEL;
  attributes.width = widget->requisition.width;
  attributes.height = widget->requisition.height;
  // Assigned afresh, not added to: the button and motion events belong to bin_window, while the
  // top level wants key, crossing, focus and structure events.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_KEY_PRESS_MASK |
                          NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK |
                          NOX_FOCUS_CHANGE_MASK | NOX_STRUCTURE_MASK;
  hb->float_window = nox_window_new(nullptr, &attributes, attributes_mask);
  nox_window_set_user_data(hb->float_window, widget);
  // Without window manager decorations the handle is the floating box's grip.
  nox_window_set_decorations(hb->float_window, NoxWMDecoration(0));

  // The style is attached to a window, so this has to wait until widget->window exists, and the
  // backgrounds have to wait for the attached style.
  widget->style = rux_style_attach(widget->style, widget->window);
  set_backgrounds(widget);
  // Only the ghost is drawn on the box's own window.
  nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
}

void handle_box_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  RuxHandleBox *hb = as_handle_box(widget);
  // The user data is cleared before each window is destroyed, so that an event still on its way
  // can't lead back to the widget. While detached, bin_window is a child of float_window and would
  // be destroyed along with it, so it goes first. The box's own window is left to the parent's
  // unrealize.
  nox_window_set_user_data(hb->bin_window, nullptr);
  nox_window_destroy(hb->bin_window);
  hb->bin_window = nullptr;
  nox_window_set_user_data(hb->float_window, nullptr);
  nox_window_destroy(hb->float_window);
  hb->float_window = nullptr;
  if (parent_class->unrealize) parent_class->unrealize(widget);
}

void handle_box_style_set(RuxWidget *widget, RuxStyle *) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  // Before the box is realized there are no windows to colour, and realize sets the backgrounds
  // itself.
  if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_NO_WINDOW(widget)) set_backgrounds(widget);
}

void handle_box_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  RuxHandleBox *hb = as_handle_box(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  RuxWidget *child = child_of(hb);
  // Shown from the inside out: the child, then bin_window, then the box's own window, so that the
  // contents are in place when the box appears.
  if (child && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  // A box unmapped while its child was torn off keeps child_detached set, and this brings the
  // float window back.
  if (hb->child_detached && !hb->float_window_mapped) {
    nox_window_show(hb->float_window);
    hb->float_window_mapped = TRUE;
  }
  nox_window_show(hb->bin_window);
  nox_window_show(widget->window);
}

void handle_box_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  RuxHandleBox *hb = as_handle_box(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  nox_window_hide(widget->window);
  // Just the float window is put away. child_detached stays as it is, so the next map restores the
  // same arrangement.
  if (hb->float_window_mapped) {
    nox_window_hide(hb->float_window);
    hb->float_window_mapped = FALSE;
  }
}

// ---------------------------------------------------------------------------
// Geometry

void handle_box_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxHandleBox *hb = as_handle_box(widget);
  bool horizontal = horizontal_handle(hb);
  ilvoint width = horizontal ? HANDLE_SIZE : 0;
  ilvoint height = horizontal ? 0 : HANDLE_SIZE;
  RuxRequisition r = {0, 0};
  // Asked even of a hidden child: the float window is sized from it.
  if (RuxWidget *child = child_of(hb)) rux_widget_size_request(child, &r);
  // With a left handle, no border width and a 100 x 30 child, an attached box asks for 110 x 30.
  // Once the child is torn off, it asks for 10 by the style's ythickness if it shrinks, or 10 x 30
  // if it doesn't. The handle's 10 pixels are already counted above in each case.
  if (!hb->child_detached) {
    ilvoint bw = border_of(hb);
    // An empty box with a left handle and no border width asks for 35 x 25.
    width += 2 * bw + (child_of(hb) ? r.width : CHILDLESS_SIZE);
    height += 2 * bw + (child_of(hb) ? r.height : CHILDLESS_SIZE);
  } else if (hb->shrink_on_detach) {
    if (horizontal)
      height += widget->style->klass->ythickness;
    else
      width += widget->style->klass->xthickness;
  } else {
    if (horizontal)
      height += r.height;
    else
      width += r.width;
  }
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
}

// Sizes go into unsigned 16-bit fields, where a negative one would wrap to a huge value.
ilvoint at_least_one(ilvoint size) { return size > 0 ? size : 1; }

// Places the box's window, then the child within bin_window. While attached, bin_window fills the
// box. While detached, the allocation covers just the ghost, and the float window is sized from
// what the child requested.
void handle_box_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxHandleBox *hb = as_handle_box(widget);
  RuxRequisition r = child_requisition(hb);
  widget->allocation = *allocation;
  const RuxAllocation &a = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, a.x, a.y, a.width, a.height);
  RuxWidget *child = child_of(hb);
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;

  bool horizontal = horizontal_handle(hb);
  ilvoint bw = border_of(hb);
  RuxAllocation child_allocation;
  // A left or top handle pushes the child along by its size. A right or bottom handle lies beyond
  // the child and leaves its origin alone.
  child_allocation.x = ilvoint16(bw + (hb->handle_position == RUX_POS_LEFT ? HANDLE_SIZE : 0));
  child_allocation.y = ilvoint16(bw + (hb->handle_position == RUX_POS_TOP ? HANDLE_SIZE : 0));
  if (hb->child_detached) {
    child_allocation.width = ilvouint16(r.width);
    child_allocation.height = ilvouint16(r.height);
    // The floating box has room for the child, the border on both sides and the handle on its one
    // axis: a 100 x 30 child with a left handle and no border width gives 110 x 30.
    ilvoint float_width = r.width + 2 * bw + (horizontal ? HANDLE_SIZE : 0);
    ilvoint float_height = r.height + 2 * bw + (horizontal ? 0 : HANDLE_SIZE);
    if (RUX_WIDGET_REALIZED(widget)) {
      nox_window_resize(hb->float_window, float_width, float_height);
      // bin_window now lives in the float window, so 0, 0 is that window's corner and the sizes
      // must match.
      nox_window_move_resize(hb->bin_window, 0, 0, float_width, float_height);
    }
  } else {
    // The child never gets less than a pixel, however small the box.
    ilvoint width = at_least_one(a.width - 2 * bw - (horizontal ? HANDLE_SIZE : 0));
    ilvoint height = at_least_one(a.height - 2 * bw - (horizontal ? 0 : HANDLE_SIZE));
    // A 150 x 40 box with border width 2 and a left handle gives the child 136 x 36 at 12, 2.
    child_allocation.width = ilvouint16(width);
    child_allocation.height = ilvouint16(height);
    if (RUX_WIDGET_REALIZED(widget))
      nox_window_move_resize(hb->bin_window, 0, 0, a.width, a.height);
  }
  rux_widget_size_allocate(child, &child_allocation);
}

// ---------------------------------------------------------------------------
// Painting

NoxRectangle handle_rectangle(RuxHandleBox *hb, ilvoint width, ilvoint height) {
  // Gives the handle's strip for a window of this size. With a right handle at width 110 it starts
  // at x 100. The left handle is the default branch.
  switch (hb->handle_position) {
    case RUX_POS_RIGHT:
      return {ilvoint16(width - HANDLE_SIZE), 0, ilvouint16(HANDLE_SIZE), ilvouint16(height)};
    case RUX_POS_TOP: return {0, 0, ilvouint16(width), ilvouint16(HANDLE_SIZE)};
    case RUX_POS_BOTTOM:
      return {0, ilvoint16(height - HANDLE_SIZE), ilvouint16(width), ilvouint16(HANDLE_SIZE)};
    default: return {0, 0, ilvouint16(HANDLE_SIZE), ilvouint16(height)};
  }
}

// The box and the handle on bin_window, clipped to the area (in
// bin_window's coordinates).
void paint_bin(RuxWidget *widget, NoxRectangle *area) {
  RuxHandleBox *hb = as_handle_box(widget);
  ilvoint width = 0, height = 0;
  // The size is read from the window and not from the allocation, because a detached bin_window
  // has the float window's size while the allocation covers just the ghost.
  nox_window_get_size(hb->bin_window, &width, &height);
  rux_paint_box(widget->style, hb->bin_window, RuxStateType(widget->state), hb->shadow_type,
                area, widget, "handlebox_bin", 0, 0, -1, -1);
  NoxRectangle handle = handle_rectangle(hb, width, height), overlap;
  // The handle is painted over the box, so it has to come second. It is left out when the area
  // doesn't touch it.
  if (nox_rectangle_intersect(area, &handle, &overlap))
    rux_paint_handle(widget->style, hb->bin_window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, area,
                     widget, "handlebox", handle.x, handle.y, handle.width, handle.height,
                     RUX_ORIENTATION_VERTICAL);
}

// The groove the child left: an etched handle and a line along the box.
void draw_ghost(RuxWidget *widget) {
  RuxHandleBox *hb = as_handle_box(widget);
  const RuxAllocation &a = widget->allocation;
  auto state = RuxStateType(widget->state);
  // For a 110 x 30 allocation with a left handle, the groove fills x 0 to 10 and the line runs
  // from 10 to 110 at y 15. With a right handle, the groove starts at 100 and the line runs from 0
  // to 100. Nothing is clipped to an area, so each call draws the ghost whole.
  ilvoint width = a.width, height = a.height;
  if (horizontal_handle(hb)) {
    bool left = hb->handle_position == RUX_POS_LEFT;
    rux_paint_shadow(widget->style, widget->window, state, RUX_SHADOW_ETCHED_IN, nullptr, widget,
                     "handle", left ? 0 : width - HANDLE_SIZE, 0, HANDLE_SIZE, height);
    rux_paint_hline(widget->style, widget->window, state, nullptr, widget, "handlebox",
                    left ? HANDLE_SIZE : 0, left ? width : width - HANDLE_SIZE, height / 2);
  } else {
    bool top = hb->handle_position == RUX_POS_TOP;
    rux_paint_shadow(widget->style, widget->window, state, RUX_SHADOW_ETCHED_IN, nullptr, widget,
                     "handle", 0, top ? 0 : height - HANDLE_SIZE, width, HANDLE_SIZE);
    rux_paint_vline(widget->style, widget->window, state, nullptr, widget, "handlebox",
                    top ? HANDLE_SIZE : 0, top ? height : height - HANDLE_SIZE, width / 2);
  }
}

void handle_box_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxHandleBox *hb = as_handle_box(widget);
  RuxWidget *child = child_of(hb);
  NoxRectangle bin_area = *area;
  if (hb->child_detached) {
    draw_ghost(widget);
    // The floating box is drawn whole; the caller's area is its own.
    ilvoint bw = border_of(hb);
    ilvoint child_width = child ? child->allocation.width : 0;
    ilvoint child_height = child ? child->allocation.height : 0;
    // The handle's size is added both ways, so the area covers the float window whichever side the
    // handle is on. A 100 x 30 child with no border width gives 110 x 40, more than the 110 x 30
    // window needs.
    bin_area = {0, 0, ilvouint16(child_width + 2 * bw + HANDLE_SIZE),
                ilvouint16(child_height + 2 * bw + HANDLE_SIZE)};
  }
  paint_bin(widget, &bin_area);
  NoxRectangle child_area;
  // The child comes after the box, which would otherwise paint over it. Its allocation is in
  // bin_window's coordinates, the same as bin_area.
  if (child && RUX_WIDGET_VISIBLE(child) && rux_widget_intersect(child, &bin_area, &child_area))
    rux_widget_draw(child, &child_area);
}

ilvoint handle_box_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_HANDLE_BOX (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  RuxHandleBox *hb = as_handle_box(widget);
  // On the box's own window there is just the ghost to draw. While the child is docked, bin_window
  // covers that window and nothing is needed.
  if (event->window == widget->window) {
    if (hb->child_detached) draw_ghost(widget);
    return FALSE;
  }
  paint_bin(widget, &event->area);
  RuxWidget *child = child_of(hb);
  // A copy, so that cutting the area down to the child leaves the caller's event unchanged.
  NoxEventExpose child_event = *event;
  // A child with its own window gets its own expose events and is left out here.
  if (child && RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_NO_WINDOW(child) &&
      rux_widget_intersect(child, &event->area, &child_event.area))
    rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  return FALSE;
}

// ---------------------------------------------------------------------------
// Tearing off and docking

void reattach(RuxHandleBox *hb) {
  // Puts the child back from any state, for a double click on the handle, a request to close the
  // float window or the removal of the child. Unlike dock, it also ends a drag under way and copes
  // with a box that is not realized or has lost its child.
  RuxWidget *widget = as_widget(hb);
  if (hb->child_detached) {
    // Cleared before the signal goes out, so that a handler asking the box finds it docked.
    hb->child_detached = FALSE;
    if (RUX_WIDGET_REALIZED(widget)) {
      nox_window_hide(hb->float_window);
      nox_window_reparent(hb->bin_window, widget->window, 0, 0);
      // After handle_box_remove there is no child left to name, so the window goes back silently.
      if (child_of(hb)) emit_child_signal(hb, CHILD_ATTACHED);
    }
    hb->float_window_mapped = FALSE;
  }
  if (hb->in_drag) {
    nox_pointer_ungrab(0);
    hb->in_drag = FALSE;
  }
  rux_widget_queue_resize(widget);
}

bool in_handle(RuxHandleBox *hb, NoxEventButton *event) {
  RuxWidget *child = child_of(hb);
  // The right and bottom cases read the child's allocation, so an empty box has to be ruled out
  // first.
  if (!child) return false;
  ilvoint bw = border_of(hb);
  switch (hb->handle_position) {
    case RUX_POS_LEFT: return event->x < HANDLE_SIZE;
    case RUX_POS_TOP: return event->y < HANDLE_SIZE;
    // The child is laid out so that the border and its width end where the handle begins: a 100
    // wide child with no border width leaves the handle to the right of x 100. This holds docked
    // or floating, which the box's own allocation wouldn't.
    case RUX_POS_RIGHT: return event->x > 2 * bw + child->allocation.width;
    default: return event->y > 2 * bw + child->allocation.height;
  }
}

// Remembers where the box and its window are, so that the motion handler
// can place the float window and tell when the child is back home.
void begin_drag(RuxWidget *widget, NoxEventButton *event) {
  RuxHandleBox *hb = as_handle_box(widget);
  ilvoint desk_x = 0, desk_y = 0, root_x = 0, root_y = 0, width = 0, height = 0;
  // The event position is taken in two systems, relative to the desk and relative to the root.
  // Snapping is judged in root coordinates, while the float window is moved in desk ones.
  nox_window_get_deskrelative_origin(hb->bin_window, &desk_x, &desk_y);
  nox_window_get_origin(hb->bin_window, &root_x, &root_y);
  nox_window_get_size(hb->bin_window, &width, &height);
  // The x and y kept here are offsets from the pointer, not a position. If bin_window starts at x
  // 300 and the press is at 305, x is -5, and a later pointer at 340 puts the box at 335. The
  // width and height are the size at the start of the drag.
  hb->float_allocation = {ilvoint16(ilvodouble(root_x) - event->x_root),
                          ilvoint16(ilvodouble(root_y) - event->y_root), ilvouint16(width),
                          ilvouint16(height)};
  hb->deskoff_x = desk_x - root_x;
  hb->deskoff_y = desk_y - root_y;
  // root_x and root_y are reused from here on, so the offsets above had to be worked out first.
  nox_window_get_origin(widget->window, &root_x, &root_y);
  nox_window_get_size(widget->window, &width, &height);
  // The place to dock at, in root coordinates. It is taken once per drag, so snapped compares
  // against where the box stood at the press.
  hb->attach_allocation = {ilvoint16(root_x), ilvoint16(root_y), ilvouint16(width),
                           ilvouint16(height)};

  hb->in_drag = TRUE;
  NoxCursor *fleur = nox_cursor_new(NOX_FLEUR);
  // The grab is on the box's own window, so motion arrives there and handle_box_motion can tell
  // drag events by their window. A result other than 0 means the grab failed, and in_drag is taken
  // back, or motion would go on as if a drag were running.
  if (nox_pointer_grab(widget->window, FALSE,
                       NoxEventMask(NOX_BUTTON1_MOTION_MASK | NOX_POINTER_MOTION_HINT_MASK |
                                    NOX_BUTTON_RELEASE_MASK),
                       nullptr, fleur, 0) != 0)
    hb->in_drag = FALSE;
  nox_cursor_destroy(fleur);
}

// Serves both the press and the release slot. A single press on the handle starts a drag, a double
// press docks a floating child and a release ends the drag. TRUE means the event has been used up.
ilvoint handle_box_button(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_HANDLE_BOX (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxHandleBox *hb = as_handle_box(widget);
  bool press = event->type == NOX_BUTTON_PRESS || event->type == NOX_2BUTTON_PRESS;
  if (press && event->button == 1) {
    // in_handle reads the event's position in bin_window's coordinates, so a press on another
    // window has to be turned away first.
    if (event->window != hb->bin_window) return FALSE;
    // Without a child there is no handle to take, yet the press is used.
    if (!child_of(hb)) return TRUE;
    if (!in_handle(hb, event)) return FALSE;
    if (event->type == NOX_BUTTON_PRESS) {
      begin_drag(widget, event);
      return TRUE;
    }
    // The first press of the double click has already started a drag, and reattach ends that along
    // with the floating.
    if (hb->child_detached) reattach(hb);
    return FALSE;
  }
  if (event->type == NOX_BUTTON_RELEASE && hb->in_drag) {
    // A quick click is released before the grab is taken, so its release
    // comes from bin_window; it ends the drag all the same, or the grab
    // would outlive the click.
    if (event->window != widget->window && event->window != hb->bin_window) return FALSE;
    nox_pointer_ungrab(0);
    hb->in_drag = FALSE;
    return TRUE;
  }
  return FALSE;
}

// Whether the floating box at new_x, new_y lines up with its place: on the
// snap edge, and along the other axis within the place or around it.
bool snapped(RuxHandleBox *hb, ilvoint new_x, ilvoint new_y) {
  const RuxAllocation &A = hb->attach_allocation, &F = hb->float_allocation;
  ilvoint edge = hb->snap_edge;
  // With no edge chosen, a left or right handle snaps along the top and a top or bottom handle
  // along the left.
  if (edge < 0) edge = horizontal_handle(hb) ? RUX_POS_TOP : RUX_POS_LEFT;
  bool on_edge = false;
  switch (edge) {
    // For a place at y 200, a floating box at 204 is on the edge and one at 205 isn't.
    case RUX_POS_TOP: on_edge = std::abs(A.y - new_y) < SNAP_TOLERANCE; break;
    case RUX_POS_BOTTOM:
      // Compares the two bottom edges, using the height the box had when the drag began.
      on_edge = std::abs(A.y + A.height - new_y - F.height) < SNAP_TOLERANCE;
      break;
    case RUX_POS_LEFT: on_edge = std::abs(A.x - new_x) < SNAP_TOLERANCE; break;
    default: on_edge = std::abs(A.x + A.width - new_x - F.width) < SNAP_TOLERANCE; break;
  }
  if (!on_edge) return false;
  bool along_x = edge == RUX_POS_TOP || edge == RUX_POS_BOTTOM;
  // Each box becomes a span on the other axis, a1 to a2 for the place and f1 to f2 for the
  // floating box.
  ilvoint a1 = along_x ? A.x : A.y, a2 = a1 + (along_x ? A.width : A.height);
  ilvoint f1 = along_x ? new_x : new_y, f2 = f1 + (along_x ? F.width : F.height);
  // One span must lie within the other stretched by the tolerance at both ends. For a place from
  // 300 to 410 and a box 110 wide, new_x 303 gives 303 to 413 and snaps, while 305 gives 305 to
  // 415 and fails both tests. The second test lets a box larger than its place dock too.
  return (a1 - SNAP_TOLERANCE < f1 && f2 < a2 + SNAP_TOLERANCE) ||
         (f1 - SNAP_TOLERANCE < a1 && a2 < f2 + SNAP_TOLERANCE);
}

// Docks in the middle of a drag. in_drag and the grab are left alone, so the user can pull the
// child out again without letting go of the button.
void dock(RuxHandleBox *hb) {
  RuxWidget *widget = as_widget(hb);
  hb->child_detached = FALSE;
  nox_window_hide(hb->float_window);
  // bin_window returns to the corner of the box with its floating size. The resize queued below
  // gives it the box's size.
  nox_window_reparent(hb->bin_window, widget->window, 0, 0);
  hb->float_window_mapped = FALSE;
  emit_child_signal(hb, CHILD_ATTACHED);
  rux_widget_queue_resize(widget);
}

void tear_off(RuxHandleBox *hb, ilvoint x, ilvoint y) {
  RuxWidget *widget = as_widget(hb);
  // The next size request and allocation read this flag, so it must be set before the resize
  // queued at the end is carried out.
  hb->child_detached = TRUE;
  RuxRequisition r = child_requisition(hb);
  ilvoint bw = border_of(hb);
  // Moved and resized in two steps: the layer counts a top level's resize
  // only as such, and the next allocation's resize must not be taken for
  // one that is already done.
  nox_window_move(hb->float_window, x, y);
  // The handle isn't counted yet. A 100 x 30 child with no border width gives 100 x 30 here, and
  // handle_box_size_allocate then makes it 110 x 30 for a left handle.
  nox_window_resize(hb->float_window, r.width + 2 * bw, r.height + 2 * bw);
  // bin_window moves in before the float window is shown, so that it doesn't appear empty.
  nox_window_reparent(hb->bin_window, hb->float_window, 0, 0);
  // The position hint is set before showing, so that the window manager has it when it places the
  // window.
  nox_window_set_hints(hb->float_window, x, y, 0, 0, 0, 0, NOX_HINT_POS);
  nox_window_show(hb->float_window);
  hb->float_window_mapped = TRUE;
  emit_child_signal(hb, CHILD_DETACHED);
  // With bin_window gone the box's own window is bare, so the ghost is drawn at once instead of
  // waiting for an expose.
  draw_ghost(widget);
  rux_widget_queue_resize(widget);
}

ilvoint handle_box_motion(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_HANDLE_BOX (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxHandleBox *hb = as_handle_box(widget);
  // During a drag the grab sends motion to the box's own window, and motion from elsewhere isn't
  // part of the drag.
  if (!hb->in_drag || event->window != widget->window) return FALSE;
  ilvoint new_x = 0, new_y = 0;
  // The grab asks for motion hints, which stop after one event until the pointer is queried. This
  // call gives the current position relative to the root and also lets the next motion event come.
  nox_window_get_pointer(nullptr, &new_x, &new_y, nullptr);
  new_x += hb->float_allocation.x;
  new_y += hb->float_allocation.y;

  // Tested before the desk offsets are added, since the remembered place is in root coordinates.
  // It also works as a threshold: a press that moves by a few pixels stays snapped, so a docked
  // child isn't torn off by accident.
  if (snapped(hb, new_x, new_y)) {
    if (hb->child_detached) dock(hb);
    return TRUE;
  }
  // Keep the grip under the pointer when the float window's size differs
  // from the box's at the start of the drag.
  const RuxAllocation &F = hb->float_allocation;
  ilvoint width = 0, height = 0;
  // This is the float window's present size, while F holds bin_window's size from the start of the
  // drag.
  nox_window_get_size(hb->float_window, &width, &height);
  new_x += hb->deskoff_x;
  new_y += hb->deskoff_y;
  // If the drag began at 150 x 40 and the float window is 110 x 30, a left handle moves the window
  // down by 5 to keep the grip centred, and a right handle also moves it right by 40, as the grip
  // is on the far side. A bottom handle shifts it down by the full difference in height.
  switch (hb->handle_position) {
    case RUX_POS_LEFT: new_y += (F.height - height) / 2; break;
    case RUX_POS_RIGHT:
      new_x += F.width - width;
      new_y += (F.height - height) / 2;
      break;
    case RUX_POS_TOP: new_x += (F.width - width) / 2; break;
    default:
      new_x += (F.width - width) / 2;
      new_y += F.height - height;
      break;
  }
  if (hb->child_detached) {
    nox_window_move(hb->float_window, new_x, new_y);
    nox_window_raise(hb->float_window);
  } else {
    // The first motion beyond the snap tolerance tears the child off, and later ones just move the
    // window.
    tear_off(hb, new_x, new_y);
  }
  return TRUE;
}

ilvoint handle_box_delete(RuxWidget *widget, NoxEventAny *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_HANDLE_BOX (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxHandleBox *hb = as_handle_box(widget);
  // Closing the float window docks the child instead of destroying anything, and TRUE marks the
  // request as dealt with. A request for another window is passed over.
  if (event->window != hb->float_window) return FALSE;
  reattach(hb);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Container

void handle_box_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_BIN (container)->child == NULL);
  ilvo_return_if_fail(widget->parent == NULL);
  // Set before the parent's add, so that a child realized during it makes its windows inside
  // bin_window. On a box not yet realized this is null, and handle_box_realize sets it later.
  rux_widget_set_parent_window(widget, as_handle_box(container)->bin_window);
  reinterpret_cast<RuxContainerClass *>(parent_class)->add(container, widget);
}

void handle_box_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_BIN (container)->child == widget);
  // The child is taken out first, so that reattach finds none and sends no child_attached for a
  // widget that has left. It still hides an open float window and ends a drag.
  reinterpret_cast<RuxContainerClass *>(parent_class)->remove(container, widget);
  reattach(as_handle_box(container));
}

void handle_box_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *handle_box_class = static_cast<RuxHandleBoxClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_BIN));
  RuxType type = object_class->type;

  rux_object_add_arg_type("RuxHandleBox::shadow", RUX_TYPE_SHADOW_TYPE, RUX_ARG_READWRITE,
                          ARG_SHADOW);
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxHandleBoxClass, field)
  // Each signal carries one widget, the child, and the marshaller has to match that single pointer
  // argument.
  handle_box_signals[CHILD_ATTACHED] =
      rux_signal_new("child_attached", RUX_RUN_FIRST, type, SLOT(child_attached),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
  handle_box_signals[CHILD_DETACHED] =
      rux_signal_new("child_detached", RUX_RUN_FIRST, type, SLOT(child_detached),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
#undef SLOT
  rux_object_class_add_signals(object_class, handle_box_signals, LAST_SIGNAL);

  object_class->set_arg = handle_box_set_arg;
  object_class->get_arg = handle_box_get_arg;
  object_class->destroy = handle_box_destroy;
  widget_class->map = handle_box_map;
  widget_class->unmap = handle_box_unmap;
  widget_class->realize = handle_box_realize;
  widget_class->unrealize = handle_box_unrealize;
  widget_class->style_set = handle_box_style_set;
  widget_class->size_request = handle_box_size_request;
  widget_class->size_allocate = handle_box_size_allocate;
  widget_class->draw = handle_box_draw;
  widget_class->expose_event = handle_box_expose;
  // One handler fills both slots and tells a press from a release by the event's type.
  widget_class->button_press_event = handle_box_button;
  widget_class->button_release_event = handle_box_button;
  widget_class->motion_notify_event = handle_box_motion;
  widget_class->delete_event = handle_box_delete;
  container_class->add = handle_box_add;
  container_class->remove = handle_box_remove;
  // The class itself does nothing on these signals. The slots are there for derived classes to
  // fill.
  handle_box_class->child_attached = nullptr;
  handle_box_class->child_detached = nullptr;
}

void handle_box_init(ilvopointer object, ilvopointer) {
  RuxHandleBox *hb = as_handle_box(object);
  // The box makes its own window, unlike a plain bin. With the flag left set, handle_box_style_set
  // would skip the backgrounds.
  RUX_WIDGET_UNSET_FLAGS(as_widget(object), RUX_NO_WINDOW);
  hb->bin_window = nullptr;
  hb->float_window = nullptr;
  hb->shadow_type = RUX_SHADOW_OUT;
  hb->handle_position = RUX_POS_LEFT;
  hb->float_window_mapped = FALSE;
  hb->child_detached = FALSE;
  hb->in_drag = FALSE;
  hb->shrink_on_detach = TRUE;
  // A negative value means that no edge was chosen, and snapped then picks one from the handle's
  // side.
  hb->snap_edge = -1;
  hb->deskoff_x = 0;
  hb->deskoff_y = 0;
  hb->attach_allocation = {0, 0, 0, 0};
  hb->float_allocation = {0, 0, 0, 0};
}

}  // namespace

RuxType rux_handle_box_get_type(void) {
  static RuxType handle_box_type = 0;
  // The type is registered once, on the first call, and its id is kept for later ones.
  if (!handle_box_type) {
    RuxTypeInfo handle_box_info = {};
    handle_box_info.type_name = "RuxHandleBox";
    handle_box_info.object_size = sizeof(RuxHandleBox);
    handle_box_info.class_size = sizeof(RuxHandleBoxClass);
    handle_box_info.class_init_func = handle_box_class_init;
    handle_box_info.object_init_func = handle_box_init;
    handle_box_type = rux_type_unique(RUX_TYPE_BIN, &handle_box_info);
  }
  return handle_box_type;
}

RuxWidget *rux_handle_box_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_handle_box_get_type()));
}

// Relies on a parameter named handle_box and returns no value, so it belongs in void functions.
#define CHECK_HANDLE_BOX()                  \
  ilvo_return_if_fail(handle_box != NULL); \
  ilvo_return_if_fail(RUX_IS_HANDLE_BOX (handle_box))

void rux_handle_box_set_shadow_type(RuxHandleBox *handle_box, RuxShadowType type) {
  CHECK_HANDLE_BOX();
  if (handle_box->shadow_type == type) return;
  handle_box->shadow_type = type;
  rux_widget_queue_resize(as_widget(handle_box));
}

void rux_handle_box_set_handle_position(RuxHandleBox *handle_box, RuxPositionType position) {
  CHECK_HANDLE_BOX();
  if (handle_box->handle_position == ilvouint(position)) return;
  // Two bits hold the four positions, so the stored value stays within 0 to 3 whatever is passed
  // in. The switches on it can therefore treat their default as the one remaining side.
  handle_box->handle_position = ilvouint(position) & 3;
  rux_widget_queue_resize(as_widget(handle_box));
}

// Keeps values from -4 to 3: an edge of 3 becomes 7 and then 3 again, while -1 becomes 7, then 3,
// then -1. Nothing is redrawn or laid out, since the edge is read at the next motion of a drag.
void rux_handle_box_set_snap_edge(RuxHandleBox *handle_box, RuxPositionType edge) {
  CHECK_HANDLE_BOX();
  // The low three bits, read back with their sign: -1 stays -1.
  handle_box->snap_edge = ilvoint((ilvouint(edge) & 7) ^ 4) - 4;
}
