// The fixed: putting and moving children, its window, the container work
// (adding, removing, walking, mapping, drawing, exposure) and the layout,
// which gives each visible child its requested size at its position.
#include "ruxlib/widgets/basic/ruxfixed.h"

#include <algorithm>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

namespace {

// Keeps a list of records, each pairing a child with a position, and places the children in a
// window of the container's own. Putting, moving or removing a child changes the list and queues a
// resize; the request pass then measures how far the visible children reach, and the allocation
// pass turns each stored position into a child allocation. The window covers the whole allocation,
// border included, so the border is added to each child's position and not to the window's.
// Mapping, drawing and exposure walk the same list in order, so where windowless children overlap,
// later ones are painted over earlier ones.
RuxFixed *as_fixed(ilvopointer object) { return static_cast<RuxFixed *>(object); }
RuxWidget *as_widget(RuxFixed *fixed) { return reinterpret_cast<RuxWidget *>(fixed); }
RuxFixedChild *record_of(IlvoList *node) { return static_cast<RuxFixedChild *>(node->data); }

// A linear search by widget pointer. Null means the widget is not a child here, and both
// fixed_remove and rux_fixed_move then return without doing anything.
IlvoList *node_of(RuxFixed *fixed, RuxWidget *widget) {
  for (IlvoList *node = fixed->children; node; node = node->next)
    if (record_of(node)->widget == widget) return node;
  return nullptr;
}

// A hidden child takes no part in the request or the layout, so changing it needs no resize; nor
// does a fixed that is itself hidden.
void queue_own_resize(RuxFixed *fixed, RuxWidget *child) {
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(as_widget(fixed)))
    rux_widget_queue_resize(as_widget(fixed));
}

void fixed_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Exposure is selected for fixed_expose to run, and button presses on the bare background are
  // taken as well. Events already selected on the widget are kept.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | NOX_BUTTON_PRESS_MASK;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, widget);
  // Needs the window made above, and its result supplies the background set on the next line.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
}

void fixed_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = as_fixed(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    // Hidden children stay unmapped, and ones that are mapped already are not mapped twice.
    if (RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
  // Shown last, so that the window appears with its children already mapped in it.
  nox_window_show(widget->window);
}

void fixed_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (widget));
  ilvo_return_if_fail(requisition != NULL);
  // Starting from zero means that the request never falls below the border, even with no visible
  // child or with children at negative positions.
  ilvoint16 width = 0, height = 0;
  for (IlvoList *node = as_fixed(widget)->children; node; node = node->next) {
    RuxFixedChild *record = record_of(node);
    if (!RUX_WIDGET_VISIBLE(record->widget)) continue;
    RuxRequisition r;
    rux_widget_size_request(record->widget, &r);
    // Tracks the farthest right edge, not a sum of widths. Children 50 by 30 at (10, 20) and 60 by
    // 10 at (40, 5) reach max(60, 100) = 100 across and max(50, 15) = 50 down; with a border of 3
    // the request is 106 by 56.
    width = std::max(width, ilvoint16(record->x + r.width));
    height = std::max(height, ilvoint16(record->y + r.height));
  }
  ilvoint bw = as_fixed(widget)->container.border_width;
  requisition->width = ilvoint16(width + 2 * bw);
  requisition->height = ilvoint16(height + 2 * bw);
}

void fixed_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  // Before realization the stored allocation is enough, as fixed_realize creates the window from
  // it.
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  ilvoint bw = as_fixed(widget)->container.border_width;
  for (IlvoList *node = as_fixed(widget)->children; node; node = node->next) {
    RuxFixedChild *record = record_of(node);
    if (!RUX_WIDGET_VISIBLE(record->widget)) continue;
    RuxRequisition r;
    rux_widget_get_child_requisition(record->widget, &r);
    // Positions count from the fixed's window, so its allocation's x and y do not appear: a child
    // put at (10, 20) with a border of 3 lands at (13, 23). The size is the child's own and is not
    // cut to the space the fixed was given.
    RuxAllocation child = {ilvoint16(bw + record->x), ilvoint16(bw + record->y),
                           ilvouint16(r.width), ilvouint16(r.height)};
    rux_widget_size_allocate(record->widget, &child);
  }
}

void fixed_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  // Wipes the background first; clearing after the loop would erase windowless children that had
  // just been drawn.
  nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
  for (IlvoList *node = as_fixed(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    NoxRectangle child_area;
    if (rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
  }
}

ilvoint fixed_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_FIXED (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  // Children with windows of their own get their own exposures; hidden
  // ones paint nothing.
  NoxEventExpose child_event = *event;
  // One event copy serves all the children. Each intersection starts from the original event's
  // area, so the clip of one child does not narrow the next one's.
  for (IlvoList *node = as_fixed(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_DRAWABLE(child) && RUX_WIDGET_NO_WINDOW(child) &&
        rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  return FALSE;
}

void fixed_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (container));
  ilvo_return_if_fail(widget != NULL);
  // The generic container call carries no position, so the child goes to the corner inside the
  // border; rux_fixed_move can place it later.
  rux_fixed_put(as_fixed(container), widget, 0, 0);
}

void fixed_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (container));
  ilvo_return_if_fail(widget != NULL);
  RuxFixed *fixed = as_fixed(container);
  IlvoList *node = node_of(fixed, widget);
  if (!node) return;
  // Visibility is noted before the unparenting, after which the widget is not read again, in case
  // that dropped the last reference to it.
  bool was_visible = RUX_WIDGET_VISIBLE(widget);
  rux_widget_unparent(widget);
  // Only unlinks the node, so the record and the node are each freed by hand afterwards. The
  // record goes first because it is reached through the node.
  fixed->children = ilvo_list_remove_link(fixed->children, node);
  ilvo_free(node->data);
  ilvo_list_free_1(node);
  if (was_visible && RUX_WIDGET_VISIBLE(as_widget(fixed)))
    rux_widget_queue_resize(as_widget(fixed));
}

// In the order the children were put; each successor is read before the
// callback runs, so that it may remove the current child.
void fixed_forall(RuxContainer *container, ilvoboolean, RuxCallback callback,
                  ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (container));
  ilvo_return_if_fail(callback != NULL);
  for (IlvoList *node = as_fixed(container)->children; node;) {
    RuxWidget *child = record_of(node)->widget;
    node = node->next;
    callback(child, data);
  }
}

// Widgets of any type are accepted as children.
RuxType fixed_child_type(RuxContainer *) { return RUX_TYPE_WIDGET; }

void fixed_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  widget_class->map = fixed_map;
  widget_class->realize = fixed_realize;
  widget_class->size_request = fixed_size_request;
  widget_class->size_allocate = fixed_size_allocate;
  widget_class->draw = fixed_draw;
  widget_class->expose_event = fixed_expose;
  container_class->add = fixed_add;
  container_class->remove = fixed_remove;
  container_class->forall = fixed_forall;
  container_class->child_type = fixed_child_type;
}

void fixed_init(ilvopointer object, ilvopointer) {
  // Marks the widget as owning a window, in keeping with fixed_realize, which creates one.
  RUX_WIDGET_UNSET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
  as_fixed(object)->children = nullptr;
}

}  // namespace

RuxType rux_fixed_get_type(void) {
  static RuxType fixed_type = 0;
  if (!fixed_type) {
    RuxTypeInfo fixed_info = {};
    fixed_info.type_name = "RuxFixed";
    fixed_info.object_size = sizeof(RuxFixed);
    fixed_info.class_size = sizeof(RuxFixedClass);
    fixed_info.class_init_func = fixed_class_init;
    fixed_info.object_init_func = fixed_init;
    fixed_type = rux_type_unique(RUX_TYPE_CONTAINER, &fixed_info);
  }
  return fixed_type;
}

RuxWidget *rux_fixed_new(void) { return as_widget(as_fixed(rux_type_new(rux_fixed_get_type()))); }

void rux_fixed_put(RuxFixed *fixed, RuxWidget *widget, ilvoint16 x, ilvoint16 y) {
  ilvo_return_if_fail(fixed != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (fixed));
  ilvo_return_if_fail(widget != NULL);
  // A widget that has a parent is refused before it gets a record.
  ilvo_return_if_fail(widget->parent == NULL);
  // The record belongs to the fixed from here on; fixed_remove frees it.
  auto *record = ilvo_new(RuxFixedChild, 1);
  record->widget = widget;
  record->x = x;
  record->y = y;
  RuxWidget *self = as_widget(fixed);
  // The parent has to be set before the realizing and mapping below, since a child's window is
  // created inside its parent's.
  rux_widget_set_parent(widget, self);
  fixed->children = ilvo_list_append(fixed->children, record);
  // Brings a late child up to the fixed's own state: realized if the fixed is realized, then
  // mapped if the fixed is mapped and the child is visible. Realization comes first because
  // mapping needs it. For a fixed not yet on screen both steps are skipped, and fixed_map maps the
  // visible children later.
  if (RUX_WIDGET_REALIZED(self) && !RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
  if (RUX_WIDGET_MAPPED(self) && RUX_WIDGET_VISIBLE(widget) && !RUX_WIDGET_MAPPED(widget))
    rux_widget_map(widget);
  queue_own_resize(fixed, widget);
}

void rux_fixed_move(RuxFixed *fixed, RuxWidget *widget, ilvoint16 x, ilvoint16 y) {
  ilvo_return_if_fail(fixed != NULL);
  ilvo_return_if_fail(RUX_IS_FIXED (fixed));
  ilvo_return_if_fail(widget != NULL);
  IlvoList *node = node_of(fixed, widget);
  if (!node) return;
  // Only the record changes here. The child stays where it is until the queued resize leads to
  // fixed_size_allocate; if the child or the fixed is hidden, the new position waits for a later
  // layout.
  record_of(node)->x = x;
  record_of(node)->y = y;
  queue_own_resize(fixed, widget);
}
