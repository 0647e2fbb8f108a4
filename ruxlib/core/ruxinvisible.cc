// The invisible widget: an off-screen input-only window without a style.
#include "ruxlib/core/ruxinvisible.h"

#include <ilvo/ilvolog.h>

namespace {

// Defines a widget type whose realize creates a temporary input-only window at (-100, -100), 10 by
// 10, with no style attached. The type is registered on first use, and its class set-up replaces
// the realize, unrealize, show and allocation slots of the widget class. Realize stores the widget
// as the window's user data, which is how event dispatch finds the widget again, and unrealize
// takes that link away before the window goes.
void invisible_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_INVISIBLE (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes = {};
  attributes.x = -100;
  attributes.y = -100;
  attributes.width = 10;
  attributes.height = 10;
  attributes.wclass = NOX_INPUT_ONLY;
  attributes.window_type = NOX_WINDOW_TEMP;
  attributes.override_redirect = TRUE;
  attributes.event_mask = rux_widget_get_events(widget);
  widget->window = nox_window_new(nullptr, &attributes, NOX_WA_X | NOX_WA_Y | NOX_WA_NOREDIR);
  nox_window_set_user_data(widget->window, widget);
}

// The realize attached no style, so there is none to detach here.
void invisible_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_INVISIBLE (widget));
  if (widget->window) {
    if (RUX_WIDGET_MAPPED(widget)) nox_window_hide(widget->window);
    // Cut first, so that an event still queued for this window finds no widget through
    // rux_get_event_widget.
    nox_window_set_user_data(widget->window, nullptr);
    nox_window_destroy(widget->window);
    widget->window = nullptr;
  }
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED | RUX_REALIZED);
}

// Without a parent, showing maps the off-screen window at once.
void invisible_show(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_INVISIBLE (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_VISIBLE);
  rux_widget_map(widget);
}

void invisible_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(allocation != NULL);
  // Only the record changes: the window keeps its place and its size of 10 by 10, whatever is
  // allocated.
  widget->allocation = *allocation;
}

void invisible_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->realize = invisible_realize;
  widget_class->unrealize = invisible_unrealize;
  widget_class->show = invisible_show;
  widget_class->size_allocate = invisible_size_allocate;
}

// The creator owns the one reference; nothing parents an invisible.
void invisible_init(ilvopointer object, ilvopointer) {
  auto *widget = static_cast<RuxWidget *>(object);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_NO_WINDOW);
  // The order matters: taking the reference before the sink gives up the floating one keeps the
  // count from reaching zero.
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

}  // namespace

RuxType rux_invisible_get_type(void) {
  // Zero means not yet registered; later calls return the stored type.
  static RuxType invisible_type = 0;
  if (!invisible_type) {
    RuxTypeInfo invisible_info = {};
    invisible_info.type_name = "RuxInvisible";
    invisible_info.object_size = sizeof(RuxInvisible);
    invisible_info.class_size = sizeof(RuxInvisibleClass);
    invisible_info.class_init_func = invisible_class_init;
    invisible_info.object_init_func = invisible_init;
    invisible_type = rux_type_unique(RUX_TYPE_WIDGET, &invisible_info);
  }
  return invisible_type;
}

RuxWidget *rux_invisible_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_invisible_get_type()));
}
