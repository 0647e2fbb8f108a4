// The single-child container: adding, removing and walking its child and
// passing mapping, drawing and exposure on to it.
#include "ruxlib/core/ruxbin.h"

#include <ilvo/ilvolog.h>

namespace {

// The cast makes no type test of its own, so the callbacks below run RUX_IS_BIN on what they
// receive before they use the result.
RuxBin *as_bin(ilvopointer object) { return static_cast<RuxBin *>(object); }

void bin_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BIN (widget));
  RuxBin *bin = as_bin(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  // A hidden child stays unmapped, and one that is already mapped is not mapped twice. The child
  // comes before the bin's own window, so a bin that has a window shows it with the child already
  // in place.
  if (bin->child && RUX_WIDGET_VISIBLE(bin->child) && !RUX_WIDGET_MAPPED(bin->child))
    rux_widget_map(bin->child);
  if (!RUX_WIDGET_NO_WINDOW(widget)) nox_window_show(widget->window);
}

void bin_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BIN (widget));
  RuxBin *bin = as_bin(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  // Without a window of its own the bin has nothing to hide, so the area it occupied is queued for
  // clearing instead.
  if (RUX_WIDGET_NO_WINDOW(widget))
    rux_widget_queue_clear(widget);
  else
    nox_window_hide(widget->window);
  // Hiding the bin's window does not change the child's mapped flag, so the child is unmapped
  // explicitly to keep its state in step with the bin's.
  if (bin->child && RUX_WIDGET_MAPPED(bin->child)) rux_widget_unmap(bin->child);
}

void bin_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BIN (widget));
  RuxBin *bin = as_bin(widget);
  if (!RUX_WIDGET_DRAWABLE(widget) || !bin->child || !RUX_WIDGET_DRAWABLE(bin->child)) return;
  NoxRectangle child_area;
  if (rux_widget_intersect(bin->child, area, &child_area)) rux_widget_draw(bin->child, &child_area);
}

ilvoint bin_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BIN (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxBin *bin = as_bin(widget);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  // Children with a window of their own get their own exposures.
  RuxWidget *child = bin->child;
  if (!child || !RUX_WIDGET_DRAWABLE(child) || !RUX_WIDGET_NO_WINDOW(child)) return FALSE;
  // The event is copied so that its area can be cut down to the child's part while the caller's
  // event stays as it was. If the two areas do not overlap, the child gets no event.
  NoxEventExpose child_event = *event;
  if (rux_widget_intersect(child, &event->area, &child_event.area))
    rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  return FALSE;
}

void bin_add(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_BIN (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  RuxBin *bin = as_bin(container);
  // A second child is refused here, before its parent is set, so a failed add leaves both widgets
  // untouched. The old child has to be removed first.
  ilvo_return_if_fail(bin->child == NULL);
  RuxWidget *widget = &container->widget;
  rux_widget_set_parent(child, widget);
  bin->child = child;
  if (RUX_WIDGET_VISIBLE(widget)) {
    // A child added late is brought up to the bin's current state, realized first and then mapped.
    // In a bin that is not visible yet, neither step is taken.
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(child);
}

void bin_remove(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_BIN (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  RuxBin *bin = as_bin(container);
  ilvo_return_if_fail(bin->child == child);
  // Visibility is read before the child is unparented, because the child is not touched after
  // that. The resize is then queued on the container, and only if the child took part in the
  // layout.
  bool was_visible = RUX_WIDGET_VISIBLE(child);
  rux_widget_unparent(child);
  bin->child = nullptr;
  if (was_visible) rux_widget_queue_resize(&container->widget);
}

void bin_forall(RuxContainer *container, ilvoboolean, RuxCallback callback, ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_BIN (container));
  ilvo_return_if_fail(callback != NULL);
  RuxBin *bin = as_bin(container);
  if (bin->child) callback(bin->child, data);
}

RuxType bin_child_type(RuxContainer *container) {
  ilvo_return_val_if_fail(container != NULL, RUX_TYPE_NONE);
  ilvo_return_val_if_fail(RUX_IS_BIN (container), RUX_TYPE_NONE);
  // RUX_TYPE_NONE tells the caller that the bin is full, while an empty bin accepts any widget
  // type.
  if (as_bin(container)->child) return RUX_TYPE_NONE;
  return RUX_TYPE_WIDGET;
}

void bin_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  widget_class->map = bin_map;
  widget_class->unmap = bin_unmap;
  widget_class->draw = bin_draw;
  widget_class->expose_event = bin_expose;
  container_class->add = bin_add;
  container_class->remove = bin_remove;
  container_class->forall = bin_forall;
  container_class->child_type = bin_child_type;
}

void bin_init(ilvopointer object, ilvopointer) {
  // A new bin starts without a window, and bin_map and bin_unmap test this flag on each call. A
  // subclass that creates a window has to clear it, or widget->window is neither shown nor hidden.
  RUX_WIDGET_SET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
  as_bin(object)->child = nullptr;
}

}  // namespace

RuxType rux_bin_get_type(void) {
  static RuxType bin_type = 0;
  // The type is registered on the first call and its id kept in the static. Zero stands for not
  // registered yet.
  if (!bin_type) {
    RuxTypeInfo bin_info = {};
    bin_info.type_name = "RuxBin";
    bin_info.object_size = sizeof(RuxBin);
    bin_info.class_size = sizeof(RuxBinClass);
    bin_info.class_init_func = bin_class_init;
    bin_info.object_init_func = bin_init;
    bin_type = rux_type_unique(RUX_TYPE_CONTAINER, &bin_info);
  }
  return bin_type;
}
