// Events reaching a widget as signals, the widget's own focus and default
// requests, the class-defined activate and scroll-adjustment signals, and
// the tree and geometry queries every class uses.
#include "ruxlib/core/ruxwidget.h"
#include "ruxlib/core/ruxwidgetprivate.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/core/ruxwindow.h"

namespace {

RuxObject *as_object(RuxWidget *widget) { return reinterpret_cast<RuxObject *>(widget); }

RuxWidgetClass *class_of(RuxWidget *widget) {
  return reinterpret_cast<RuxWidgetClass *>(as_object(widget)->klass);
}

// ---------------------------------------------------------------------------
// The signal of each event type

constexpr int n_event_types = NOX_NO_EXPOSE + 1;

// Indexed by the event type; NULL for the types without a signal of their
// own (the drag events, which the dispatcher gives to the drag code).
// NOX_FOCUS_CHANGE names the focus-in signal; focus-out is its sibling.
const ilvochar *const event_signal_names[n_event_types] = {
    "delete_event",
    "destroy_event",
    "expose_event",
    "motion_notify_event",
    "button_press_event",
    "button_press_event",
    "button_press_event",
    "button_release_event",
    "key_press_event",
    "key_release_event",
    "enter_notify_event",
    "leave_notify_event",
    "focus_in_event",
    "configure_event",
    "map_event",
    "unmap_event",
    "property_notify_event",
    "selection_clear_event",
    "selection_request_event",
    "selection_notify_event",
    "proximity_in_event",
    "proximity_out_event",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "client_event",
    "visibility_notify_event",
    "no_expose_event",
};

struct EventSignals {
  ilvouint event = 0;
  ilvouint focus_out = 0;
  ilvouint by_type[n_event_types] = {};
};

// Looked up once: the widget class registered them all.
const EventSignals &event_signals() {
  static EventSignals signals;
  if (!signals.event) {
    signals.event = rux_signal_lookup("event", RUX_TYPE_WIDGET);
    signals.focus_out = rux_signal_lookup("focus_out_event", RUX_TYPE_WIDGET);
    for (int type = 0; type < n_event_types; type++)
      if (event_signal_names[type])
        signals.by_type[type] = rux_signal_lookup(event_signal_names[type], RUX_TYPE_WIDGET);
  }
  return signals;
}

// The signal of the event's type, 0 for a type without one.
ilvouint type_signal(const NoxEvent *event) {
  const EventSignals &signals = event_signals();
  if (event->type < 0 || event->type >= n_event_types) return 0;
  if (event->type == NOX_FOCUS_CHANGE && !event->focus_change.in) return signals.focus_out;
  return signals.by_type[event->type];
}

// ---------------------------------------------------------------------------
// Focus

void clear_focus_child(RuxWidget *widget) {
  if (RUX_IS_CONTAINER(widget)) rux_container_set_focus_child(RUX_CONTAINER(widget), nullptr);
}

// Clears the focus child of each container below the widget; the widget's
// own is left alone.
void clear_focus_children_below(RuxWidget *widget) {
  if (!RUX_IS_CONTAINER(widget)) return;
  rux_container_foreach(RUX_CONTAINER(widget),
                        [](RuxWidget *child, ilvopointer) {
                          if (!RUX_IS_CONTAINER(child)) return;
                          clear_focus_child(child);
                          clear_focus_children_below(child);
                        },
                        nullptr);
}

}  // namespace

// The default "grab_focus" handler.  The focus flag itself is left to the
// focus-in and focus-out handlers of the widgets, which the window's
// focus change reaches.
void rux_widget_real_grab_focus(RuxWidget *focus_widget) {
  if (!RUX_WIDGET_CAN_FOCUS(focus_widget)) return;
  RuxWidget *toplevel = rux_widget_get_toplevel(focus_widget);
  if (RUX_IS_WINDOW(toplevel)) {
    RuxWindow *window = RUX_WINDOW(toplevel);
    RuxWidget *old_focus = window->focus_widget;
    if (old_focus == focus_widget) {
      if (!RUX_WIDGET_HAS_FOCUS(focus_widget)) rux_window_set_focus(window, focus_widget);
      return;
    }
    // The old focus chain is cleared up to the level of the new widget's
    // parent; from there on the new chain replaces it.
    for (RuxWidget *widget = old_focus; widget && widget->parent &&
                                        widget->parent != focus_widget->parent;) {
      widget = widget->parent;
      clear_focus_child(widget);
    }
  } else if (toplevel != focus_widget) {
    clear_focus_children_below(toplevel);
  }

  RuxWidget *child = focus_widget;
  while (RuxWidget *parent = child->parent) {
    if (RUX_IS_CONTAINER(parent)) rux_container_set_focus_child(RUX_CONTAINER(parent), child);
    child = parent;
  }
  if (RUX_IS_WINDOW(child)) rux_window_set_focus(RUX_WINDOW(child), focus_widget);
}

// ---------------------------------------------------------------------------
// Events

ilvoint rux_widget_event(RuxWidget *widget, NoxEvent *event) {
  ilvo_return_val_if_fail(widget != NULL, TRUE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), TRUE);
  ilvo_return_val_if_fail(event != NULL, TRUE);

  // A destroyed widget has given up its style; there is nothing to draw
  // with, so its exposures count as handled.
  if (event->type == NOX_EXPOSE && (RUX_OBJECT_DESTROYED(widget) || !widget->style)) return TRUE;

  ilvoint handled = FALSE;
  rux_widget_ref(widget);
  rux_signal_emit(as_object(widget), event_signals().event, event, &handled);
  if (handled || RUX_OBJECT_DESTROYED(widget)) {
    handled = TRUE;
  } else if (event->type == NOX_EXPOSE && !event->any.window) {
    handled = TRUE;
  } else if (event->type != NOX_NOTHING) {  // which has "event" only
    if (ilvouint signal = type_signal(event)) {
      rux_signal_emit(as_object(widget), signal, event, &handled);
      if (RUX_OBJECT_DESTROYED(widget)) handled = TRUE;
    } else {
      ilvo_warning("could not determine signal number for event: %d", int(event->type));
      handled = TRUE;
    }
  }
  rux_widget_unref(widget);
  return handled;
}

ilvoint rux_widget_activate(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  ilvouint signal = class_of(widget)->activate_signal;
  if (!signal) return FALSE;
  rux_signal_emit(as_object(widget), signal);
  return TRUE;
}

ilvoint rux_widget_set_scroll_adjustments(RuxWidget *widget, RuxAdjustment *hadjustment,
                                          RuxAdjustment *vadjustment) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  if (hadjustment) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (hadjustment), FALSE);
  if (vadjustment) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (vadjustment), FALSE);
  ilvouint signal = class_of(widget)->set_scroll_adjustments_signal;
  if (!signal) return FALSE;
  rux_signal_emit(as_object(widget), signal, hadjustment, vadjustment);
  return TRUE;
}

void rux_widget_popup(RuxWidget *widget, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  if (RUX_WIDGET_VISIBLE(widget)) return;
  if (!RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
  if (!RUX_WIDGET_NO_WINDOW(widget) && widget->window) nox_window_move(widget->window, x, y);
  rux_widget_show(widget);
}

ilvoint rux_widget_intersect(RuxWidget *widget, NoxRectangle *area, NoxRectangle *intersection) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  ilvo_return_val_if_fail(area != NULL, FALSE);
  NoxRectangle bounds = {widget->allocation.x, widget->allocation.y, widget->allocation.width,
                         widget->allocation.height};
  NoxRectangle local;
  NoxRectangle *dest = intersection ? intersection : &local;
  ilvoint meets = nox_rectangle_intersect(&bounds, area, dest);
  if (meets && intersection && !RUX_WIDGET_NO_WINDOW(widget)) {
    intersection->x -= widget->allocation.x;
    intersection->y -= widget->allocation.y;
  }
  return meets;
}

void rux_widget_grab_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  rux_signal_emit_by_name(as_object(widget), "grab_focus");
}

void rux_widget_grab_default(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(RUX_WIDGET_CAN_DEFAULT (widget));
  for (RuxWidget *ancestor = widget->parent; ancestor; ancestor = ancestor->parent) {
    if (RUX_IS_WINDOW(ancestor)) {
      rux_window_set_default(RUX_WINDOW(ancestor), widget);
      return;
    }
  }
}

void rux_widget_get_pointer(RuxWidget *widget, ilvoint *x, ilvoint *y) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  if (x) *x = -1;
  if (y) *y = -1;
  if (!RUX_WIDGET_REALIZED(widget) || !widget->window) return;
  nox_window_get_pointer(widget->window, x, y, nullptr);
  if (!RUX_WIDGET_NO_WINDOW(widget)) return;
  if (x) *x -= widget->allocation.x;
  if (y) *y -= widget->allocation.y;
}

// ---------------------------------------------------------------------------
// The tree

ilvoint rux_widget_is_ancestor(RuxWidget *widget, RuxWidget *ancestor) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  ilvo_return_val_if_fail(ancestor != NULL, FALSE);
  for (RuxWidget *parent = widget->parent; parent; parent = parent->parent)
    if (parent == ancestor) return TRUE;
  return FALSE;
}

RuxWidget *rux_widget_get_toplevel(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  while (widget->parent) widget = widget->parent;
  return widget;
}

RuxWidget *rux_widget_get_ancestor(RuxWidget *widget, RuxType widget_type) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  for (; widget; widget = widget->parent)
    if (rux_type_is_a(RUX_WIDGET_TYPE(widget), widget_type)) return widget;
  return nullptr;
}
