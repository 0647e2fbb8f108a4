// The layout: children kept at 32-bit places, the ones that an X window
// cannot reach at the current scroll offsets taken out of view, and
// scrolling that lets the server move the pixels already drawn.
//
// X windows have 16-bit positions, so the layout keeps each child's true
// place itself and gives the child a position relative to the scroll
// offsets; a child whose position falls outside the 16-bit range is
// unmapped and marked offscreen until scrolling brings it back in reach.
//
// Scrolling by less than the window, on a server whose static gravity
// works, moves the bin window away and back in a way that leaves its
// contents and its child windows where they are on the screen while the
// window's origin shifts under them: the pixels scroll without being
// drawn again, and only the uncovered strip is exposed.  The server's own
// exposures of that move carry the serial of the configure request that
// moved the bin window; while the layout is unobscured they are dropped
// in favour of a synthetic exposure of the strip, otherwise they are
// shifted to where the strip is now.  Without static gravity, or for a
// jump of more than the window, the children are allocated anew and the
// whole window is exposed.
#include "ruxlib/widgets/scrolling/ruxlayout.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "noxlib/noxinternal.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

enum { SET_SCROLL_ADJUSTMENTS, LAST_SIGNAL };

ilvouint layout_signals[LAST_SIGNAL] = {};
RuxContainerClass *parent_class = nullptr;

RuxLayout *as_layout(ilvopointer object) { return static_cast<RuxLayout *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }
RuxLayoutChild *record_of(IlvoList *node) { return static_cast<RuxLayoutChild *>(node->data); }

constexpr ilvoint64 WINDOW_MIN = -32768;
constexpr ilvoint64 WINDOW_MAX = 32767;

ilvoint16 clamp16(ilvoint64 value) { return ilvoint16(std::clamp(value, WINDOW_MIN, WINDOW_MAX)); }

// An adjustment's value as a scroll offset: truncated toward zero, within
// the 32-bit range whatever the value.
ilvoint32 offset_from(ilvofloat value) {
  ilvodouble v = value;
  if (!(v >= INT32_MIN)) return v > 0 ? INT32_MAX : INT32_MIN;  // NaN too
  if (v > INT32_MAX) return INT32_MAX;
  return ilvoint32(v);
}

// A child's position relative to the scroll offsets.
ilvoint64 view_x(RuxLayout *layout, const RuxLayoutChild *child) {
  return ilvoint64(child->x) - ilvoint32(layout->xoffset);
}
ilvoint64 view_y(RuxLayout *layout, const RuxLayoutChild *child) {
  return ilvoint64(child->y) - ilvoint32(layout->yoffset);
}

bool in_reach(ilvoint64 x, ilvoint64 y) {
  return x >= WINDOW_MIN && x <= WINDOW_MAX && y >= WINDOW_MIN && y <= WINDOW_MAX;
}

IlvoList *node_of(RuxLayout *layout, RuxWidget *widget) {
  for (IlvoList *node = layout->children; node; node = node->next)
    if (record_of(node)->widget == widget) return node;
  return nullptr;
}

// Maps a child that came into reach and takes out of view one that left
// it.  Returns whether the child came back into reach.
bool position_child(RuxLayout *layout, RuxLayoutChild *child) {
  RuxWidget *widget = child->widget;
  if (in_reach(view_x(layout, child), view_y(layout, child))) {
    bool returned = RUX_WIDGET_IS_OFFSCREEN(widget);
    if (RUX_WIDGET_MAPPED(as_widget(layout)) && RUX_WIDGET_VISIBLE(widget) &&
        !RUX_WIDGET_MAPPED(widget))
      rux_widget_map(widget);
    RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_IS_OFFSCREEN);
    return returned;
  }
  RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_IS_OFFSCREEN);
  if (RUX_WIDGET_MAPPED(widget)) rux_widget_unmap(widget);
  return false;
}

void allocate_child(RuxLayout *layout, RuxLayoutChild *child) {
  RuxRequisition requisition;
  rux_widget_get_child_requisition(child->widget, &requisition);
  RuxAllocation allocation = {clamp16(view_x(layout, child)), clamp16(view_y(layout, child)),
                              ilvouint16(requisition.width), ilvouint16(requisition.height)};
  rux_widget_size_allocate(child->widget, &allocation);
}

void position_children(RuxLayout *layout, bool allocate) {
  for (IlvoList *node = layout->children; node; node = node->next) {
    RuxLayoutChild *child = record_of(node);
    // One that returns into reach has an allocation from its last place.
    bool returned = position_child(layout, child);
    if (allocate || returned) allocate_child(layout, child);
  }
}

// ---------------------------------------------------------------------------
// Scrolling

struct Shift {
  ilvoint64 dx, dy;
};

// Moves an allocation with the pixels that the server scrolled; a child
// without a window of its own draws its children in the same window, so
// theirs move too.
void shift_allocation(RuxWidget *widget, ilvopointer data) {
  const Shift &shift = *static_cast<Shift *>(data);
  widget->allocation.x = clamp16(widget->allocation.x - shift.dx);
  widget->allocation.y = clamp16(widget->allocation.y - shift.dy);
  if (RUX_WIDGET_NO_WINDOW(widget) && RUX_IS_CONTAINER(widget))
    rux_container_forall(RUX_CONTAINER(widget), shift_allocation, data);
}

// Sends the layout an exposure of an area that the scroll uncovered.
// Only while the layout is unobscured: otherwise the server's own
// exposures, shifted by the bin-window filter, cover it.
void expose_strip(RuxLayout *layout, ilvoint64 x, ilvoint64 y, ilvoint64 width,
                  ilvoint64 height) {
  if (layout->visibility != NOX_VISIBILITY_UNOBSCURED) return;
  NoxEvent event = {};
  event.expose.type = NOX_EXPOSE;
  event.expose.window = layout->bin_window;
  event.expose.send_event = TRUE;
  event.expose.area = {ilvoint16(x), ilvoint16(y), ilvouint16(width), ilvouint16(height)};
  event.expose.count = 0;
  nox_window_ref(layout->bin_window);
  rux_widget_event(as_widget(layout), &event);
  nox_window_unref(layout->bin_window);
}

// Lets the server shift the bin window's pixels and child windows by
// (dx, dy), each less than the window's size, and exposes the strips left
// uncovered.
void scroll_by_gravity(RuxLayout *layout, ilvoint64 dx, ilvoint64 dy) {
  NoxWindow *bin = layout->bin_window;
  ilvoint64 w = as_widget(layout)->allocation.width, h = as_widget(layout)->allocation.height;
  if (dx > 0) {
    nox_window_resize(bin, ilvoint(w + dx), ilvoint(h));
    nox_window_move(bin, ilvoint(-dx), 0);
    nox_window_move_resize(bin, 0, 0, ilvoint(w), ilvoint(h));
    expose_strip(layout, std::max<ilvoint64>(0, w - dx), 0, std::min(dx, w), h);
  } else if (dx < 0) {
    nox_window_move_resize(bin, ilvoint(dx), 0, ilvoint(w - dx), ilvoint(h));
    nox_window_move(bin, 0, 0);
    nox_window_resize(bin, ilvoint(w), ilvoint(h));
    expose_strip(layout, 0, 0, std::min(-dx, w), h);
  }
  if (dy > 0) {
    nox_window_resize(bin, ilvoint(w), ilvoint(h + dy));
    nox_window_move(bin, 0, ilvoint(-dy));
    nox_window_move_resize(bin, 0, 0, ilvoint(w), ilvoint(h));
    expose_strip(layout, 0, std::max<ilvoint64>(0, h - dy), w, std::min(dy, h));
  } else if (dy < 0) {
    nox_window_move_resize(bin, 0, ilvoint(dy), ilvoint(w), ilvoint(h - dy));
    nox_window_move(bin, 0, 0);
    nox_window_resize(bin, ilvoint(w), ilvoint(h));
    expose_strip(layout, 0, 0, w, std::min(-dy, h));
  }
}

NoxFilterReturn bin_window_filter(XEvent *xevent, NoxEvent *, ilvopointer data) {
  RuxLayout *layout = as_layout(data);
  if (xevent->type == Expose && ilvouint32(xevent->xexpose.serial) == layout->configure_serial) {
    if (layout->visibility == NOX_VISIBILITY_UNOBSCURED) return NOX_FILTER_REMOVE;
    xevent->xexpose.x += layout->scroll_x;
    xevent->xexpose.y += layout->scroll_y;
  } else if (xevent->type == ConfigureNotify &&
             (xevent->xconfigure.x != 0 || xevent->xconfigure.y != 0)) {
    layout->configure_serial = ilvouint32(xevent->xconfigure.serial);
    layout->scroll_x = xevent->xconfigure.x;
    layout->scroll_y = xevent->xconfigure.y;
  }
  return NOX_FILTER_CONTINUE;
}

NoxFilterReturn widget_window_filter(XEvent *xevent, NoxEvent *, ilvopointer data) {
  if (xevent->type != VisibilityNotify) return NOX_FILTER_CONTINUE;
  RuxLayout *layout = as_layout(data);
  switch (xevent->xvisibility.state) {
    case VisibilityUnobscured: layout->visibility = NOX_VISIBILITY_UNOBSCURED; break;
    case VisibilityPartiallyObscured: layout->visibility = NOX_VISIBILITY_PARTIAL; break;
    default: layout->visibility = NOX_VISIBILITY_FULLY_OBSCURED; break;
  }
  return NOX_FILTER_REMOVE;
}

Bool is_scroll_event(Display *, XEvent *xevent, XPointer bin_xid) {
  return xevent->type == Expose ||
         (xevent->type == ConfigureNotify &&
          xevent->xany.window == *reinterpret_cast<Window *>(bin_xid));
}

// Hands out at once the exposures that the scroll caused, through the bin
// window's filter, so that they are drawn before anything else happens.
void drain_scroll_events(RuxLayout *layout) {
  NoxWindowPrivate *bin = nox_window_private(layout->bin_window);
  Window bin_xid = bin->xwindow;
  XEvent xevent;
  while (XCheckIfEvent(bin->xdisplay, &xevent, is_scroll_event, XPointer(&bin_xid))) {
    if (xevent.xany.window == bin_xid &&
        bin_window_filter(&xevent, nullptr, layout) == NOX_FILTER_REMOVE)
      continue;
    if (xevent.type != Expose) continue;
    auto *window = static_cast<NoxWindow *>(nox_xid_table_lookup(ilvouint32(xevent.xany.window)));
    if (!window) continue;
    ilvopointer user_data = nullptr;
    nox_window_get_user_data(window, &user_data);
    if (!user_data) continue;
    NoxEvent event = {};
    event.expose.type = NOX_EXPOSE;
    event.expose.window = window;
    event.expose.send_event = FALSE;
    event.expose.area = {ilvoint16(xevent.xexpose.x), ilvoint16(xevent.xexpose.y),
                         ilvouint16(xevent.xexpose.width), ilvouint16(xevent.xexpose.height)};
    event.expose.count = xevent.xexpose.count;
    nox_window_ref(window);
    rux_widget_event(as_widget(user_data), &event);
    nox_window_unref(window);
  }
}

void adjustment_value_changed(RuxAdjustment *, ilvopointer data) {
  ilvo_return_if_fail(data != NULL);
  RuxLayout *layout = as_layout(data);
  RuxWidget *widget = as_widget(layout);
  ilvoint32 x = offset_from(layout->hadjustment->value);
  ilvoint32 y = offset_from(layout->vadjustment->value);
  ilvoint64 dx = ilvoint64(x) - ilvoint32(layout->xoffset);
  ilvoint64 dy = ilvoint64(y) - ilvoint32(layout->yoffset);
  layout->xoffset = ilvouint32(x);
  layout->yoffset = ilvouint32(y);
  if (layout->freeze_count) return;
  if (!RUX_WIDGET_MAPPED(widget)) {
    position_children(layout, false);
    return;
  }
  Shift shift = {dx, dy};
  for (IlvoList *node = layout->children; node; node = node->next)
    shift_allocation(record_of(node)->widget, &shift);
  const RuxAllocation &a = widget->allocation;
  bool by_gravity = nox_window_private(layout->bin_window)->static_gravity &&
                    (dx > -a.width && dx < a.width) && (dy > -a.height && dy < a.height);
  if (by_gravity) {
    scroll_by_gravity(layout, dx, dy);
    position_children(layout, false);
  } else if (dx || dy) {
    // Nothing on the screen can be kept: every child goes to its new place
    // and the whole window is drawn again.
    position_children(layout, true);
    nox_window_clear_area_e(layout->bin_window, 0, 0, a.width, a.height);
  }
  nox_flush();
  drain_scroll_events(layout);
}

// Connects the adjustments, NULL making a fresh one, and scrolls to their
// values when either changed.
void set_adjustments(RuxLayout *layout, RuxAdjustment *hadjustment, RuxAdjustment *vadjustment) {
  if (!hadjustment)
    hadjustment = reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 0, 0, 0, 0));
  if (!vadjustment)
    vadjustment = reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 0, 0, 0, 0));
  bool changed = false;
  for (auto [slot, adjustment] :
       {std::pair{&layout->hadjustment, hadjustment}, std::pair{&layout->vadjustment, vadjustment}}) {
    if (*slot == adjustment) continue;
    if (*slot) {
      rux_signal_disconnect_by_data(as_object(*slot), layout);
      rux_object_unref(as_object(*slot));
    }
    *slot = adjustment;
    rux_object_ref(as_object(adjustment));
    rux_object_sink(as_object(adjustment));
    rux_signal_connect(as_object(adjustment), "value_changed",
                       RUX_SIGNAL_FUNC(adjustment_value_changed), layout);
    changed = true;
  }
  if (changed) adjustment_value_changed(nullptr, layout);
}

// ---------------------------------------------------------------------------
// Object and widget operations

void layout_finalize(RuxObject *object) {
  RuxLayout *layout = as_layout(object);
  // An adjustment that outlives the layout must not call it any more.
  for (RuxAdjustment **slot : {&layout->hadjustment, &layout->vadjustment}) {
    if (!*slot) continue;
    rux_signal_disconnect_by_data(as_object(*slot), layout);
    rux_object_unref(as_object(*slot));
    *slot = nullptr;
  }
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void layout_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (widget));
  RuxLayout *layout = as_layout(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = layout->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child) && !RUX_WIDGET_IS_OFFSCREEN(child))
      rux_widget_map(child);
  }
  nox_window_show(layout->bin_window);
  nox_window_show(widget->window);
}

void layout_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (widget));
  RuxLayout *layout = as_layout(widget);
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
  attributes.event_mask = NOX_VISIBILITY_NOTIFY_MASK;
  ilvoint mask = NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes, mask);
  nox_window_set_user_data(widget->window, widget);

  attributes.x = 0;
  attributes.y = 0;
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK;
  layout->bin_window = nox_window_new(widget->window, &attributes, mask);
  nox_window_set_user_data(layout->bin_window, widget);

  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  rux_style_set_background(widget->style, layout->bin_window, RUX_STATE_NORMAL);
  nox_window_add_filter(widget->window, widget_window_filter, layout);
  nox_window_add_filter(layout->bin_window, bin_window_filter, layout);
  // The bin window remembers whether the server's static gravity works;
  // scrolling reads it there.
  nox_window_set_static_gravities(layout->bin_window, TRUE);
  for (IlvoList *node = layout->children; node; node = node->next)
    rux_widget_set_parent_window(record_of(node)->widget, layout->bin_window);
}

void layout_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (widget));
  RuxLayout *layout = as_layout(widget);
  nox_window_set_user_data(layout->bin_window, nullptr);
  nox_window_destroy(layout->bin_window);
  layout->bin_window = nullptr;
  if (parent_widget_class()->unrealize) parent_widget_class()->unrealize(widget);
}

void layout_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxLayout *layout = as_layout(widget);
  if (!RUX_WIDGET_APP_PAINTABLE(widget))
    nox_window_clear_area(layout->bin_window, area->x, area->y, area->width, area->height);
  for (IlvoList *node = layout->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    NoxRectangle child_area;
    if (rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
  }
}

ilvoint layout_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LAYOUT (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxLayout *layout = as_layout(widget);
  if (event->window != layout->bin_window) return FALSE;
  for (IlvoList *node = layout->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    NoxEventExpose child_event = *event;
    if (RUX_WIDGET_DRAWABLE(child) && RUX_WIDGET_NO_WINDOW(child) &&
        rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  return FALSE;
}

void layout_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (widget));
  ilvo_return_if_fail(requisition != NULL);
  requisition->width = 0;
  requisition->height = 0;
  for (IlvoList *node = as_layout(widget)->children; node; node = node->next) {
    RuxRequisition child_requisition;
    rux_widget_size_request(record_of(node)->widget, &child_requisition);
  }
}

// The adjustment's page is the window's extent, its span the area's.
void fit_adjustment(RuxAdjustment *adjustment, ilvouint16 extent, ilvouint32 size) {
  adjustment->page_size = extent;
  adjustment->page_increment = ilvofloat(extent / 2);
  adjustment->lower = 0;
  adjustment->upper = ilvofloat(size);
  rux_signal_emit_by_name(as_object(adjustment), "changed");
}

void layout_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxLayout *layout = as_layout(widget);
  widget->allocation = *allocation;
  position_children(layout, true);
  if (RUX_WIDGET_REALIZED(widget)) {
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
    nox_window_move_resize(layout->bin_window, 0, 0, allocation->width, allocation->height);
  }
  fit_adjustment(layout->hadjustment, allocation->width, layout->width);
  fit_adjustment(layout->vadjustment, allocation->height, layout->height);
}

void layout_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (container));
  ilvo_return_if_fail(widget != NULL);
  RuxLayout *layout = as_layout(container);
  if (IlvoList *node = node_of(layout, widget)) {
    rux_widget_unparent(widget);
    layout->children = ilvo_list_remove_link(layout->children, node);
    ilvo_free(node->data);
    ilvo_list_free_1(node);
  }
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_IS_OFFSCREEN);
}

// In the order the children were put; each successor is read before the
// callback runs, so that it may remove the current child.
void layout_forall(RuxContainer *container, ilvoboolean, RuxCallback callback,
                   ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (container));
  ilvo_return_if_fail(callback != NULL);
  for (IlvoList *node = as_layout(container)->children; node;) {
    RuxWidget *child = record_of(node)->widget;
    node = node->next;
    callback(child, data);
  }
}

void layout_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *layout_class = static_cast<RuxLayoutClass *>(klass);
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_CONTAINER));
  layout_signals[SET_SCROLL_ADJUSTMENTS] = rux_signal_new(
      "set_scroll_adjustments", RUX_RUN_LAST, object_class->type,
      RUX_SIGNAL_OFFSET(RuxLayoutClass, set_scroll_adjustments),
      rux_marshal_none__pointer_pointer, RUX_TYPE_NONE, 2, RUX_TYPE_ADJUSTMENT,
      RUX_TYPE_ADJUSTMENT);
  rux_object_class_add_signals(object_class, layout_signals, LAST_SIGNAL);
  object_class->finalize = layout_finalize;
  widget_class->map = layout_map;
  widget_class->realize = layout_realize;
  widget_class->unrealize = layout_unrealize;
  widget_class->draw = layout_draw;
  widget_class->expose_event = layout_expose;
  widget_class->size_request = layout_size_request;
  widget_class->size_allocate = layout_size_allocate;
  widget_class->set_scroll_adjustments_signal = layout_signals[SET_SCROLL_ADJUSTMENTS];
  container_class->remove = layout_remove;
  container_class->forall = layout_forall;
  layout_class->set_scroll_adjustments = set_adjustments;
}

void layout_init(ilvopointer object, ilvopointer) {
  RuxLayout *layout = as_layout(object);
  RUX_WIDGET_UNSET_FLAGS(as_widget(object), RUX_NO_WINDOW);
  layout->children = nullptr;
  layout->width = 100;
  layout->height = 100;
  layout->xoffset = layout->yoffset = 0;
  layout->hadjustment = layout->vadjustment = nullptr;
  layout->bin_window = nullptr;
  layout->visibility = NOX_VISIBILITY_PARTIAL;
  layout->configure_serial = 0;
  layout->scroll_x = layout->scroll_y = 0;
  layout->freeze_count = 0;
  // Every layout has two adjustments, however it was made.
  set_adjustments(layout, nullptr, nullptr);
}

}  // namespace

RuxType rux_layout_get_type(void) {
  static RuxType layout_type = 0;
  if (!layout_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxLayout";
    info.object_size = sizeof(RuxLayout);
    info.class_size = sizeof(RuxLayoutClass);
    info.class_init_func = layout_class_init;
    info.object_init_func = layout_init;
    layout_type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return layout_type;
}

RuxWidget *rux_layout_new(RuxAdjustment *hadjustment, RuxAdjustment *vadjustment) {
  if (hadjustment) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (hadjustment), NULL);
  if (vadjustment) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (vadjustment), NULL);
  RuxLayout *layout = as_layout(rux_type_new(rux_layout_get_type()));
  set_adjustments(layout, hadjustment, vadjustment);
  return as_widget(layout);
}

RuxAdjustment *rux_layout_get_hadjustment(RuxLayout *layout) {
  ilvo_return_val_if_fail(layout != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_LAYOUT (layout), NULL);
  return layout->hadjustment;
}

RuxAdjustment *rux_layout_get_vadjustment(RuxLayout *layout) {
  ilvo_return_val_if_fail(layout != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_LAYOUT (layout), NULL);
  return layout->vadjustment;
}

void rux_layout_set_hadjustment(RuxLayout *layout, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(layout != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (layout));
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_adjustments(layout, adjustment, layout->vadjustment);
}

void rux_layout_set_vadjustment(RuxLayout *layout, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(layout != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (layout));
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_adjustments(layout, layout->hadjustment, adjustment);
}

void rux_layout_put(RuxLayout *layout, RuxWidget *widget, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(layout != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (layout));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  auto *child = ilvo_new(RuxLayoutChild, 1);
  child->widget = widget;
  child->x = x;
  child->y = y;
  layout->children = ilvo_list_append(layout->children, child);
  RuxWidget *self = as_widget(layout);
  rux_widget_set_parent(widget, self);
  if (RUX_WIDGET_REALIZED(self)) rux_widget_set_parent_window(widget, layout->bin_window);
  if (!in_reach(x, y)) RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_IS_OFFSCREEN);
  if (RUX_WIDGET_VISIBLE(self)) {
    if (RUX_WIDGET_REALIZED(self) && !RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
    if (RUX_WIDGET_MAPPED(self) && !RUX_WIDGET_MAPPED(widget)) rux_widget_map(widget);
  }
  if (RUX_WIDGET_VISIBLE(widget) && RUX_WIDGET_VISIBLE(self)) rux_widget_queue_resize(widget);
}

void rux_layout_move(RuxLayout *layout, RuxWidget *widget, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(layout != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (layout));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  IlvoList *node = node_of(layout, widget);
  if (!node) return;
  record_of(node)->x = x;
  record_of(node)->y = y;
  // While frozen the move waits for the thaw, which places and draws
  // every child once.
  if (layout->freeze_count) return;
  if (RUX_WIDGET_VISIBLE(widget) && RUX_WIDGET_VISIBLE(as_widget(layout)))
    rux_widget_queue_resize(widget);
}

void rux_layout_set_size(RuxLayout *layout, ilvouint width, ilvouint height) {
  ilvo_return_if_fail(layout != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (layout));
  layout->width = width;
  layout->height = height;
  layout->hadjustment->upper = ilvofloat(width);
  rux_signal_emit_by_name(as_object(layout->hadjustment), "changed");
  layout->vadjustment->upper = ilvofloat(height);
  rux_signal_emit_by_name(as_object(layout->vadjustment), "changed");
}

void rux_layout_freeze(RuxLayout *layout) {
  ilvo_return_if_fail(layout != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (layout));
  layout->freeze_count++;
}

void rux_layout_thaw(RuxLayout *layout) {
  ilvo_return_if_fail(layout != NULL);
  ilvo_return_if_fail(RUX_IS_LAYOUT (layout));
  if (layout->freeze_count == 0) return;
  if (--layout->freeze_count) return;
  // The children go to their places for the offsets and moves made while
  // frozen before anything is drawn, so each is drawn once, where it is.
  position_children(layout, true);
  rux_widget_draw(as_widget(layout), nullptr);
}
