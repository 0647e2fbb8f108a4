// The misc base: alignment and padding with their object arguments, and a
// realize that borrows the parent's window or makes a child window.
#include "ruxlib/core/ruxmisc.h"
#include "ruxlib/core/ruxmiscprivate.h"
#include "ruxlib/core/ruxwidgetprivate.h"

#include <ilvo/ilvolog.h>

namespace {

// Gives widgets of the RuxMisc type an alignment and a padding, and gives them a window when they
// are realized. Both value pairs can be set through the two public setters or through the object
// arguments, whose set handler calls those same setters, so clamping, the no-change test and the
// queued redraw or resize apply either way. Realizing takes one of two paths: a widget without its
// own window shares the parent's, any other gets a child window from a helper that is also
// callable from outside.
enum { ARG_0, ARG_XALIGN, ARG_YALIGN, ARG_XPAD, ARG_YPAD };

// Limits to 0..1 by returning the nearer bound: 1.5 gives 1.0, -0.2 gives 0.0, and 0.3 passes
// unchanged.
ilvofloat clamp_unit(ilvofloat value) {
  if (value < 0.0f) return 0.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}

// The setters take both values of a pair, so each case passes the stored other half back in and
// only one half changes. An unknown id is ignored.
void misc_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *misc = reinterpret_cast<RuxMisc *>(object);
  switch (arg_id) {
    case ARG_XALIGN: rux_misc_set_alignment(misc, RUX_VALUE_FLOAT(*arg), misc->yalign); break;
    case ARG_YALIGN: rux_misc_set_alignment(misc, misc->xalign, RUX_VALUE_FLOAT(*arg)); break;
    case ARG_XPAD: rux_misc_set_padding(misc, RUX_VALUE_INT(*arg), misc->ypad); break;
    case ARG_YPAD: rux_misc_set_padding(misc, misc->xpad, RUX_VALUE_INT(*arg)); break;
    default: break;
  }
}

void misc_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *misc = reinterpret_cast<RuxMisc *>(object);
  switch (arg_id) {
    case ARG_XALIGN: RUX_VALUE_FLOAT(*arg) = misc->xalign; break;
    case ARG_YALIGN: RUX_VALUE_FLOAT(*arg) = misc->yalign; break;
    case ARG_XPAD: RUX_VALUE_INT(*arg) = misc->xpad; break;
    case ARG_YPAD: RUX_VALUE_INT(*arg) = misc->ypad; break;
    // Marks the argument invalid so that the caller can tell an unknown id from a value.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void misc_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MISC (widget));
  if (!RUX_WIDGET_NO_WINDOW(widget)) {
    rux_misc_realize_child_window(widget, 0);
    nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
    return;
  }
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  widget->window = rux_widget_get_parent_window(widget);
  if (!widget->window) return;
  // The window belongs to the parent's side, so the widget takes a reference of its own on it.
  nox_window_ref(widget->window);
  rux_widget_attach_style(widget);
}

void misc_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  // The same class structure seen as its widget part; realize is overridden there, the argument
  // handlers in the object part.
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  rux_object_add_arg_type("RuxMisc::xalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, ARG_XALIGN);
  rux_object_add_arg_type("RuxMisc::yalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, ARG_YALIGN);
  rux_object_add_arg_type("RuxMisc::xpad", RUX_TYPE_INT, RUX_ARG_READWRITE, ARG_XPAD);
  rux_object_add_arg_type("RuxMisc::ypad", RUX_TYPE_INT, RUX_ARG_READWRITE, ARG_YPAD);
  object_class->set_arg = misc_set_arg;
  object_class->get_arg = misc_get_arg;
  widget_class->realize = misc_realize;
}

void misc_init(ilvopointer object, ilvopointer) {
  auto *misc = static_cast<RuxMisc *>(object);
  // 0.5 is the middle of the 0..1 range, so new widgets start centred. The fields are written
  // directly, which queues no redraw.
  misc->xalign = 0.5f;
  misc->yalign = 0.5f;
  misc->xpad = 0;
  misc->ypad = 0;
}

}  // namespace

void rux_misc_realize_child_window(RuxWidget *widget, ilvoint extra_events) {
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes = {};
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // The widget's own event mask is kept; exposures are added for every such window, and
  // extra_events lets a caller add more, or none with 0.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | extra_events;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  // Event dispatch finds the widget through the window's user data; without this line, events on
  // the window would reach no widget.
  nox_window_set_user_data(widget->window, widget);
  rux_widget_attach_style(widget);
}

RuxType rux_misc_get_type(void) {
  // Registered on the first call only; later calls return the stored type.
  static RuxType misc_type = 0;
  if (!misc_type) {
    RuxTypeInfo misc_info = {};
    misc_info.type_name = "RuxMisc";
    misc_info.object_size = sizeof(RuxMisc);
    misc_info.class_size = sizeof(RuxMiscClass);
    misc_info.class_init_func = misc_class_init;
    misc_info.object_init_func = misc_init;
    misc_type = rux_type_unique(RUX_TYPE_WIDGET, &misc_info);
  }
  return misc_type;
}

void rux_misc_set_alignment(RuxMisc *misc, ilvofloat xalign, ilvofloat yalign) {
  ilvo_return_if_fail(misc != NULL);
  ilvo_return_if_fail(RUX_IS_MISC (misc));
  xalign = clamp_unit(xalign);
  yalign = clamp_unit(yalign);
  // Compared after clamping, so asking for 2.0 when 1.0 is stored does nothing.
  if (xalign == misc->xalign && yalign == misc->yalign) return;
  misc->xalign = xalign;
  misc->yalign = yalign;
  // Alignment does not alter the requested size, so a redraw is enough; padding needs a resize.
  if (RUX_WIDGET_DRAWABLE(misc)) rux_widget_queue_clear(&misc->widget);
}

void rux_misc_set_padding(RuxMisc *misc, ilvoint xpad, ilvoint ypad) {
  ilvo_return_if_fail(misc != NULL);
  ilvo_return_if_fail(RUX_IS_MISC (misc));
  if (xpad < 0) xpad = 0;
  if (ypad < 0) ypad = 0;
  if (xpad == misc->xpad && ypad == misc->ypad) return;
  // Subclasses add the padding to their requisition; correct it now so
  // that a parent reading it before the next request sees the new size.
  RuxRequisition *requisition = &misc->widget.requisition;
  // Takes the old padding off both sides and adds the new, so it must run before the fields below
  // are overwritten. With width 50 and xpad going from 2 to 5: 50 - 4 + 10 = 56.
  requisition->width = ilvoint16(requisition->width - misc->xpad * 2 + xpad * 2);
  requisition->height = ilvoint16(requisition->height - misc->ypad * 2 + ypad * 2);
  misc->xpad = ilvouint16(xpad);
  misc->ypad = ilvouint16(ypad);
  if (RUX_WIDGET_DRAWABLE(misc)) rux_widget_queue_resize(&misc->widget);
}
