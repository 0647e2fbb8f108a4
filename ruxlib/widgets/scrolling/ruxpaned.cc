// The paned: its two slots and their flags, the divider's position from
// the requests and the flags, the handle window, and the drag that moves
// only an inverted line until the button is released.
#include "ruxlib/widgets/scrolling/ruxpaned.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/scrolling/ruxpanedprivate.h"

namespace {

// Set in paned_class_init and needed by paned_unrealize, which chains to the container's own
// unrealize handler through it.
RuxContainerClass *parent_class = nullptr;

RuxPaned *as_paned(ilvopointer object) { return static_cast<RuxPaned *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }
ilvoint border_of(RuxPaned *paned) { return paned->container.border_width; }

// Creates two windows: the widget's own at its allocation, and inside it the square handle at the
// place paned_size_allocate stored. Both carry the widget as user data, which ties events on
// either window to this paned; the event handlers then tell them apart by event->window.
void paned_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (widget));
  RuxPaned *paned = as_paned(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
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
  ilvoint mask = NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes, mask);
  nox_window_set_user_data(widget->window, widget);

  // The same attributes are reused for the handle, so its x and y are now relative to the paned's
  // window, and the exposure mask set above still applies to it.
  attributes.x = paned->handle_x;
  attributes.y = paned->handle_y;
  attributes.width = ilvoint16(paned->handle_size);
  attributes.height = ilvoint16(paned->handle_size);
  attributes.cursor = nox_cursor_new(NOX_CROSS);
  // Motion hints keep the handle from being flooded with motion events; paned_motion answers each
  // hint by asking for the pointer position.
  attributes.event_mask |= NOX_POINTER_MOTION_MASK | NOX_POINTER_MOTION_HINT_MASK |
                           NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK;
  paned->handle = nox_window_new(widget->window, &attributes, mask | NOX_WA_CURSOR);
  nox_window_set_user_data(paned->handle, widget);
  nox_cursor_destroy(attributes.cursor);

  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  rux_style_set_background(widget->style, paned->handle, RUX_STATE_NORMAL);
  nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
  nox_window_show(paned->handle);
}

// Frees what the paned itself made before the parent handler runs, since the handle is a child of
// widget->window. The pointers are reset because other code tests them: xor_line makes a new GC
// when there is none, and rux_paned_set_handle_size moves the handle only if it exists.
void paned_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (widget));
  RuxPaned *paned = as_paned(widget);
  if (paned->xor_gc) nox_gc_unref(paned->xor_gc);
  paned->xor_gc = nullptr;
  if (paned->handle) {
    nox_window_set_user_data(paned->handle, nullptr);
    nox_window_destroy(paned->handle);
    paned->handle = nullptr;
  }
  if (parent_widget_class()->unrealize) parent_widget_class()->unrealize(widget);
}

// Maps the visible children before showing the paned's window, so that they appear together with
// it instead of one after the other.
void paned_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  RuxPaned *paned = as_paned(widget);
  for (RuxWidget *child : {paned->child1, paned->child2})
    if (child && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  nox_window_show(widget->window);
}

// Hides only the paned's window, which takes everything inside it off the screen. The children's
// mapped flags are not touched here, and paned_map skips a child that still has its flag.
void paned_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  nox_window_hide(widget->window);
}

// Serves both windows. An exposed handle is repainted as a raised box; an exposed main window
// passes the event on to the windowless children and redraws the part of the groove that was hit.
ilvoint paned_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PANED (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  RuxPaned *paned = as_paned(widget);
  if (event->window == paned->handle) {
    rux_paint_box(widget->style, paned->handle, RuxStateType(widget->state), RUX_SHADOW_OUT,
                  &event->area, widget, "paned", 0, 0, paned->handle_size, paned->handle_size);
    return FALSE;
  }
  for (RuxWidget *child : {paned->child1, paned->child2}) {
    // Each child gets a fresh copy, because the intersection overwrites the copy's area with the
    // part that lies inside that child. Children with a window of their own are left out, as they
    // receive their own expose events.
    NoxEventExpose child_event = *event;
    if (child && RUX_WIDGET_NO_WINDOW(child) &&
        rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  NoxRectangle part;
  if (nox_rectangle_intersect(&paned->groove, &event->area, &part)) rux_widget_draw(widget, &part);
  return FALSE;
}

// Fills the first empty slot with the default flags of rux_paned_add1 or rux_paned_add2. With both
// slots taken nothing is added, which matches paned_child_type answering RUX_TYPE_NONE.
void paned_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (container));
  ilvo_return_if_fail(widget != NULL);
  RuxPaned *paned = as_paned(container);
  if (!paned->child1)
    rux_paned_add1(paned, widget);
  else if (!paned->child2)
    rux_paned_add2(paned, widget);
}

// Looks up which slot holds the widget and empties it; a widget in neither slot is ignored. The
// slot's resize and shrink flags stay as they were until the next pack call overwrites them.
void paned_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (container));
  ilvo_return_if_fail(widget != NULL);
  RuxPaned *paned = as_paned(container);
  RuxWidget **slot = paned->child1 == widget   ? &paned->child1
                     : paned->child2 == widget ? &paned->child2
                                               : nullptr;
  if (!slot) return;
  // Read before unparenting, since the widget may not outlive the loss of its parent.
  bool was_visible = RUX_WIDGET_VISIBLE(widget);
  rux_widget_unparent(widget);
  *slot = nullptr;
  if (was_visible && RUX_WIDGET_VISIBLE(as_widget(container)))
    rux_widget_queue_resize(as_widget(container));
}

// The flag for internal children is ignored: the handle is a bare window, not a widget, so there
// are none to report.
void paned_forall(RuxContainer *container, ilvoboolean, RuxCallback callback, ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (container));
  ilvo_return_if_fail(callback != NULL);
  RuxPaned *paned = as_paned(container);
  // The callback may remove the first child.
  RuxWidget *second = paned->child2;
  if (paned->child1) callback(paned->child1, data);
  // The second child is visited only if it is still the one seen at the start, so a callback that
  // removes it while handling the first child does not get a stale pointer.
  if (second && second == paned->child2) callback(second, data);
}

RuxType paned_child_type(RuxContainer *container) {
  RuxPaned *paned = as_paned(container);
  if (!paned->child1 || !paned->child2) return RUX_TYPE_WIDGET;
  return RUX_TYPE_NONE;
}

// Shared end of both pack calls, which have already checked that the slot is empty and stored its
// flags. The slot is passed by reference, so the assignment below fills child1 or child2 of the
// paned itself.
void pack(RuxPaned *paned, RuxWidget *&slot, RuxWidget *child) {
  RuxWidget *widget = as_widget(paned);
  rux_widget_set_parent(child, widget);
  if (RUX_WIDGET_VISIBLE(widget)) {
    // A child added to a paned already on screen has to catch up with it, and realizing comes
    // before mapping because a widget needs its window before it can be shown.
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
  slot = child;
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(child);
}

// ---- one axis ----

// Along the split axis: x and width for the horizontal paned, y and height
// for the vertical one.
template <bool V>
struct Axis {
  static ilvoint along(const RuxAllocation &a) { return V ? a.height : a.width; }
  static ilvoint across(const RuxAllocation &a) { return V ? a.width : a.height; }
  static ilvoint along(const RuxRequisition &r) { return V ? r.height : r.width; }
  static ilvoint across(const RuxRequisition &r) { return V ? r.width : r.height; }
};

// Adds the visible children's requests along the split and takes the larger one across it; the
// gutter and both borders are added even with fewer than two children. For the horizontal paned,
// requests of 40x20 and 60x30 with border 5 and gutter 6 give 100 + 10 + 6 = 116 wide and 30 + 10
// = 40 high.
template <bool V>
void paned_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxPaned *paned = as_paned(widget);
  ilvoint along = 0, across = 0;
  for (RuxWidget *child : {paned->child1, paned->child2}) {
    if (!child || !RUX_WIDGET_VISIBLE(child)) continue;
    RuxRequisition r;
    rux_widget_size_request(child, &r);
    along += Axis<V>::along(r);
    across = std::max(across, Axis<V>::across(r));
  }
  ilvoint bw = border_of(paned);
  along += 2 * bw + paned->gutter_size;
  across += 2 * bw;
  requisition->width = ilvoint16(V ? across : along);
  requisition->height = ilvoint16(V ? along : across);
}

// An empty slot counts as a request of 0x0, so the position computation needs no null checks.
RuxRequisition requisition_of(RuxWidget *child) {
  RuxRequisition r = {0, 0};
  if (child) rux_widget_get_child_requisition(child, &r);
  return r;
}

bool same(const NoxRectangle &a, const NoxRectangle &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Asks rux_paned_compute_position for the size of the first pane, then derives the handle, the
// groove and both child allocations from it. Worked case, horizontal, 200x100, border 5, gutter 6,
// handle 10, first pane 40: the panes share 200 - 6 - 10 = 184, the split is at 5 + 40 + 3 = 48,
// the handle at x 43, the groove at x 47 and the second pane at x 51 with width 144.
template <bool V>
void paned_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxPaned *paned = as_paned(widget);
  ilvoint b = border_of(paned);
  widget->allocation = *allocation;
  RuxRequisition r1 = requisition_of(paned->child1), r2 = requisition_of(paned->child2);
  ilvoint along = Axis<V>::along(*allocation), across = Axis<V>::across(*allocation);
  rux_paned_compute_position(paned, along - paned->gutter_size - 2 * b, Axis<V>::along(r1),
                             Axis<V>::along(r2));
  ilvoint split = b + paned->child1_size + paned->gutter_size / 2;
  ilvoint handle_along = split - paned->handle_size / 2;
  // Keeps the handle near the far end of the divider: with height 100, border 5 and handle size 10
  // its top is at 100 - 5 - 20 = 75.
  ilvoint handle_across = across - b - 2 * paned->handle_size;
  paned->handle_x = ilvoint16(V ? handle_across : handle_along);
  paned->handle_y = ilvoint16(V ? handle_along : handle_across);
  if (RUX_WIDGET_REALIZED(widget)) {
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
    // The stored position is applied at once only when the window exists; otherwise paned_realize
    // picks it up.
    nox_window_move(paned->handle, paned->handle_x, paned->handle_y);
  }
  // A pane is never given less than one pixel across, even when the borders use up the whole
  // allocation. The second pane's length gets the same floor below.
  ilvoint pane_across = std::max(1, across - 2 * b);
  // Takes position along, position across, size along, size across, and swaps each pair for the
  // vertical paned so that the code below can be written once.
  auto make = [](ilvoint al, ilvoint ac, ilvoint al_size, ilvoint ac_size) {
    return V ? RuxAllocation{ilvoint16(ac), ilvoint16(al), ilvouint16(ac_size),
                             ilvouint16(al_size)}
             : RuxAllocation{ilvoint16(al), ilvoint16(ac), ilvouint16(al_size),
                             ilvouint16(ac_size)};
  };
  RuxAllocation first = make(b, b, paned->child1_size, pane_across);
  NoxRectangle old_groove = paned->groove;
  RuxAllocation g = make(split - 1, 0, 2, across);
  paned->groove = {g.x, g.y, g.width, g.height};
  // When the divider moved, the old strip must be cleared as well as the new one drawn, or the
  // former line would stay visible in the gutter.
  if (RUX_WIDGET_DRAWABLE(widget) && !same(old_groove, paned->groove)) {
    rux_widget_queue_clear_area(widget, old_groove.x, old_groove.y, old_groove.width,
                                old_groove.height);
    rux_widget_queue_draw_area(widget, paned->groove.x, paned->groove.y, paned->groove.width,
                               paned->groove.height);
  }
  // The groove starts one pixel before the split, hence the extra 1: 47 + 3 + 1 = 51, which is the
  // first pane's end at 45 plus the gutter of 6.
  ilvoint second_start = (V ? paned->groove.y : paned->groove.x) + paned->gutter_size / 2 + 1;
  RuxAllocation second =
      make(second_start, b, std::max(1, along - second_start - b), pane_across);
  RuxWidget *c1 = paned->child1, *c2 = paned->child2;
  bool c1_visible = c1 && RUX_WIDGET_VISIBLE(c1), c2_visible = c2 && RUX_WIDGET_VISIBLE(c2);
  // A growing first pane would overlap the second until the second moves.
  if (RUX_WIDGET_MAPPED(widget) && c1_visible &&
      Axis<V>::along(c1->allocation) < paned->child1_size) {
    if (c2_visible) rux_widget_size_allocate(c2, &second);
    rux_widget_size_allocate(c1, &first);
  } else {
    // Here the first pane shrinks or keeps its size, or nothing is mapped yet, so it goes first
    // and frees the room the second may grow into.
    if (c1_visible) rux_widget_size_allocate(c1, &first);
    if (c2_visible) rux_widget_size_allocate(c2, &second);
  }
}

// Clears the area, redraws the children that meet it, then paints the divider line across the full
// width or height, with the area passed along to limit the painting.
template <bool V>
void paned_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxPaned *paned = as_paned(widget);
  nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
  NoxRectangle part;
  for (RuxWidget *child : {paned->child1, paned->child2})
    if (child && rux_widget_intersect(child, area, &part)) rux_widget_draw(child, &part);
  // Must agree with the groove computed in paned_size_allocate, since that is the strip queued for
  // redraw when the divider moves: 5 + 40 + 3 - 1 = 47 in the case worked there.
  ilvoint at = border_of(paned) + paned->child1_size + paned->gutter_size / 2 - 1;
  if (V)
    rux_paint_hline(widget->style, widget->window, RUX_STATE_NORMAL, area, widget, "vpaned", 0,
                    widget->allocation.width - 1, at);
  else
    rux_paint_vline(widget->style, widget->window, RUX_STATE_NORMAL, area, widget, "hpaned", 0,
                    widget->allocation.height - 1, at);
}

// Drawn twice, the line disappears again.
template <bool V>
void xor_line(RuxPaned *paned) {
  RuxWidget *widget = as_widget(paned);
  // Made on first use and kept until paned_unrealize. Including inferiors lets the line run over
  // the children's windows, which would otherwise hide it.
  if (!paned->xor_gc) {
    NoxGCValues values = {};
    values.foreground = widget->style->white;
    values.function = NOX_XOR;
    values.subwindow_mode = NOX_INCLUDE_INFERIORS;
    paned->xor_gc = nox_gc_new_with_values(
        widget->window, &values,
        NoxGCValuesMask(NOX_GC_FOREGROUND | NOX_GC_FUNCTION | NOX_GC_SUBWINDOW));
  }
  ilvoint at = border_of(paned) + paned->child1_size + paned->gutter_size / 2;
  if (V)
    nox_draw_line(widget->window, paned->xor_gc, 0, at, widget->allocation.width - 1, at);
  else
    nox_draw_line(widget->window, paned->xor_gc, at, 0, at, widget->allocation.height - 1);
}

// Starts a drag on button 1 in the handle, and only if none is running, since a second start would
// draw another line without erasing the first. The pointer is grabbed so that motion and release
// keep arriving after it leaves the small handle; paned_button_release lets it go.
template <bool V>
ilvoint paned_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PANED (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxPaned *paned = as_paned(widget);
  if (!paned->in_drag && event->window == paned->handle && event->button == 1) {
    paned->in_drag = TRUE;
    nox_pointer_grab(paned->handle, FALSE,
                     NoxEventMask(NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON1_MOTION_MASK |
                                  NOX_BUTTON_RELEASE_MASK),
                     nullptr, nullptr, event->time);
    // The event is relative to the handle, whose middle lies on the split, so the offset from the
    // middle is the change in size. With size 40 and a handle of 10, a press at 7 gives 40 + 7 - 5
    // = 42 and puts the line under the pointer.
    ilvoint size = paned->child1_size + ilvoint(V ? event->y : event->x) - paned->handle_size / 2;
    ilvoint span = Axis<V>::along(widget->allocation) - paned->gutter_size -
                   2 * border_of(paned);
    // The inner max keeps the upper bound from falling below 0 in a tiny paned, as std::clamp
    // requires ordered bounds.
    paned->child1_size = std::clamp(size, 0, std::max(0, span));
    xor_line<V>(paned);
  }
  return TRUE;
}

// Moves the drag line by erasing it, changing child1_size and drawing it again. The children and
// the handle stay where they are until the button is released.
template <bool V>
ilvoint paned_motion(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PANED (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxPaned *paned = as_paned(widget);
  ilvoint x, y;
  // A hint asks for the real position to be fetched, and events on the handle are relative to the
  // handle; in both cases the pointer is queried in the paned's own window, the frame the size
  // below is computed in.
  if (event->is_hint || event->window != widget->window) {
    nox_window_get_pointer(widget->window, &x, &y, nullptr);
  } else {
    x = ilvoint(event->x);
    y = ilvoint(event->y);
  }
  if (paned->in_drag) {
    xor_line<V>(paned);
    // The inverse of the position used in xor_line: a pointer at 120 with border 5 and gutter 6
    // gives a size of 112, whose line is drawn at 120 again.
    ilvoint size = (V ? y : x) - border_of(paned) - paned->gutter_size / 2;
    // A max below min leaves max, as the position computation does.
    paned->child1_size = std::min(std::max(size, paned->min_position), paned->max_position);
    xor_line<V>(paned);
  }
  return TRUE;
}

// Ends the drag: the line is erased while child1_size still matches it, and the resize then lets
// paned_size_allocate move the panes, the groove and the handle to the new split.
template <bool V>
ilvoint paned_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PANED (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxPaned *paned = as_paned(widget);
  if (paned->in_drag && event->button == 1) {
    xor_line<V>(paned);
    paned->in_drag = FALSE;
    // Marks the size as chosen by the user, so that the next position computation starts from it
    // instead of recomputing it from the children's requests.
    paned->position_set = TRUE;
    nox_pointer_ungrab(event->time);
    rux_widget_queue_resize(widget);
  }
  return TRUE;
}

// Installs the handlers that depend on the split axis. paned_class_init leaves them out, so the
// class of an oriented paned must get them through rux_paned_orientation_class_init.
template <bool V>
void orientation_class_init(RuxPanedClass *klass) {
  auto *widget_class = reinterpret_cast<RuxWidgetClass *>(klass);
  widget_class->size_request = paned_size_request<V>;
  widget_class->size_allocate = paned_size_allocate<V>;
  widget_class->draw = paned_draw<V>;
  widget_class->button_press_event = paned_button_press<V>;
  widget_class->button_release_event = paned_button_release<V>;
  widget_class->motion_notify_event = paned_motion<V>;
}

void paned_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_CONTAINER));
  widget_class->realize = paned_realize;
  widget_class->map = paned_map;
  widget_class->unmap = paned_unmap;
  widget_class->unrealize = paned_unrealize;
  widget_class->expose_event = paned_expose;
  container_class->add = paned_add;
  container_class->remove = paned_remove;
  container_class->forall = paned_forall;
  container_class->child_type = paned_child_type;
}

void paned_init(ilvopointer object, ilvopointer) {
  RuxPaned *paned = as_paned(object);
  // The paned makes a window of its own in paned_realize, so it must not be treated as a
  // windowless widget.
  RUX_WIDGET_UNSET_FLAGS(as_widget(object), RUX_NO_WINDOW);
  paned->child1 = paned->child2 = nullptr;
  paned->handle = nullptr;
  paned->groove = {0, 0, 0, 0};
  paned->xor_gc = nullptr;
  paned->handle_size = 10;
  paned->gutter_size = 6;
  paned->child1_size = 0;
  // A negative value means that no position has been computed yet; rux_paned_set_position and
  // rux_paned_compute_position both test for it.
  paned->last_allocation = -1;
  paned->min_position = paned->max_position = 0;
  paned->position_set = paned->in_drag = FALSE;
  paned->child1_shrink = paned->child1_resize = FALSE;
  paned->child2_shrink = paned->child2_resize = FALSE;
  paned->handle_x = paned->handle_y = -1;
}

}  // namespace

void rux_paned_orientation_class_init(RuxPanedClass *klass, bool vertical) {
  if (vertical)
    orientation_class_init<true>(klass);
  else
    orientation_class_init<false>(klass);
}

// Registers the type on the first call and returns the stored id afterwards.
RuxType rux_paned_get_type(void) {
  static RuxType paned_type = 0;
  if (!paned_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxPaned";
    info.object_size = sizeof(RuxPaned);
    info.class_size = sizeof(RuxPanedClass);
    info.class_init_func = paned_class_init;
    info.object_init_func = paned_init;
    paned_type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return paned_type;
}

// The defaults differ between the two slots: both may shrink below their request, but only the
// second takes part in resizing. With both defaults the first pane keeps its size and the second
// absorbs a change in space.
void rux_paned_add1(RuxPaned *paned, RuxWidget *child) { rux_paned_pack1(paned, child, FALSE, TRUE); }

void rux_paned_add2(RuxPaned *paned, RuxWidget *child) { rux_paned_pack2(paned, child, TRUE, TRUE); }

// An occupied slot makes the call return before the flags are touched, so the child already there
// keeps its settings. The comparisons with FALSE turn any nonzero argument into 1.
void rux_paned_pack1(RuxPaned *paned, RuxWidget *child, ilvoboolean resize, ilvoboolean shrink) {
  ilvo_return_if_fail(paned != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (paned));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  if (paned->child1) return;
  paned->child1_resize = resize != FALSE;
  paned->child1_shrink = shrink != FALSE;
  pack(paned, paned->child1, child);
}

void rux_paned_pack2(RuxPaned *paned, RuxWidget *child, ilvoboolean resize, ilvoboolean shrink) {
  ilvo_return_if_fail(paned != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (paned));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  if (paned->child2) return;
  paned->child2_resize = resize != FALSE;
  paned->child2_shrink = shrink != FALSE;
  pack(paned, paned->child2, child);
}

// A position of 0 or more fixes the size of the first pane, not counting the border; a negative
// one goes back to the size derived from the requests. Either way the change shows only after the
// queued resize.
void rux_paned_set_position(RuxPaned *paned, ilvoint position) {
  ilvo_return_if_fail(paned != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (paned));
  if (position >= 0) {
    // Before the first computation there are no bounds yet: the position
    // waits for it, which clamps it to the real size.
    paned->child1_size =
        paned->last_allocation < 0
            ? position
            : std::min(std::max(position, paned->min_position), paned->max_position);
    paned->position_set = TRUE;
  } else {
    paned->position_set = FALSE;
  }
  rux_widget_queue_resize(as_widget(paned));
}

void rux_paned_set_handle_size(RuxPaned *paned, ilvouint16 size) {
  ilvo_return_if_fail(paned != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (paned));
  if (paned->handle) {
    ilvoint x = 0, y = 0;
    nox_window_get_position(paned->handle, &x, &y);
    // Shifts the corner by half the difference in size so that the middle stays on the divider:
    // going from 10 to 16 moves the handle by 5 - 8 = -3 in both directions.
    ilvoint shift = paned->handle_size / 2 - size / 2;
    nox_window_move_resize(paned->handle, x + shift, y + shift, size, size);
  }
  paned->handle_size = size;
}

void rux_paned_set_gutter_size(RuxPaned *paned, ilvouint16 size) {
  ilvo_return_if_fail(paned != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (paned));
  paned->gutter_size = size;
  if (RUX_WIDGET_VISIBLE(as_widget(paned))) rux_widget_queue_resize(as_widget(paned));
}

// Sets child1_size and its bounds for the space the panes share, without borders and gutter.
// Without a set position the size follows from the requests; with one, the previous size is
// adapted to the change in space. The bounds are kept for rux_paned_set_position and paned_motion.
void rux_paned_compute_position(RuxPaned *paned, ilvoint allocation, ilvoint child1_req,
                                ilvoint child2_req) {
  ilvo_return_if_fail(paned != NULL);
  ilvo_return_if_fail(RUX_IS_PANED (paned));
  // A child that may shrink does not limit the divider; otherwise its request does. With space 184
  // and requests 40 and 60, neither shrinking, the first pane may range from 40 to 124.
  paned->min_position = paned->child1_shrink ? 0 : child1_req;
  paned->max_position = paned->child2_shrink ? allocation : allocation - child2_req;
  bool only1 = paned->child1_resize && !paned->child2_resize;
  bool only2 = paned->child2_resize && !paned->child1_resize;
  // The pane that does not resize gets its request and the other the rest. If both or neither
  // resize, the space is split in proportion to the requests: 184 with requests 40 and 60 gives
  // 73.6, cut to 73.
  if (!paned->position_set) {
    if (only1)
      paned->child1_size = allocation - child2_req;
    else if (only2)
      paned->child1_size = child1_req;
    else if (child1_req + child2_req != 0)
      paned->child1_size =
          ilvoint(allocation * (ilvodouble(child1_req) / (child1_req + child2_req)));
    else
      // No requests at all: the proportion is taken as 0.
      paned->child1_size = 0;
  } else {
    // On the first computation the old space is taken to equal the new one, so the change is 0 and
    // a position set beforehand is kept up to the bounds.
    if (paned->last_allocation < 0) paned->last_allocation = allocation;
    // If only the first pane resizes it takes the whole change, and if only the second does the
    // size stays. Otherwise the ratio is kept: 92 of 184 becomes 142 of 284. The test for more
    // than 0 avoids dividing by an empty former space.
    if (only1)
      paned->child1_size += allocation - paned->last_allocation;
    else if (!only2 && paned->last_allocation > 0)
      paned->child1_size =
          ilvoint(allocation * (ilvodouble(paned->child1_size) / paned->last_allocation));
  }
  if (paned->child1_size > paned->max_position)
    paned->child1_size = paned->max_position;
  else if (paned->child1_size < paned->min_position)
    paned->child1_size = paned->min_position;
  // Remembered as the base for the next change in space, and as the sign that bounds now exist.
  paned->last_allocation = allocation;
}
