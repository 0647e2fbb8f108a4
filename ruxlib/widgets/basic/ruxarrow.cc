// The arrow: its two object arguments and its drawing.
#include "ruxlib/widgets/basic/ruxarrow.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Draws a square arrow whose size comes from the allocation at each expose, and keeps its
// direction and shadow in two small fields. Both object arguments go through rux_arrow_set, which
// ignores unchanged values and otherwise queues a redraw if the widget can be drawn. This code
// writes the request once, at init, so changing the direction or shadow never leads to a new
// layout.
enum { ARG_0, ARG_ARROW_TYPE, ARG_SHADOW_TYPE };

// The smallest arrow worth drawing.
constexpr ilvoint kMinArrowSize = 11;

RuxArrow *as_arrow(ilvopointer object) { return static_cast<RuxArrow *>(object); }

void arrow_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxArrow *arrow = as_arrow(object);
  switch (arg_id) {
    case ARG_ARROW_TYPE:
      // The field that is not being set is read back and passed along, so each argument changes
      // one value only.
      rux_arrow_set(arrow, RuxArrowType(RUX_VALUE_ENUM(*arg)), RuxShadowType(arrow->shadow_type));
      break;
    case ARG_SHADOW_TYPE:
      rux_arrow_set(arrow, RuxArrowType(arrow->arrow_type), RuxShadowType(RUX_VALUE_ENUM(*arg)));
      break;
    default: break;
  }
}

void arrow_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxArrow *arrow = as_arrow(object);
  switch (arg_id) {
    case ARG_ARROW_TYPE: RUX_VALUE_ENUM(*arg) = arrow->arrow_type; break;
    case ARG_SHADOW_TYPE: RUX_VALUE_ENUM(*arg) = arrow->shadow_type; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// A pressed arrow looks pushed in: its bevel is drawn the other way.
RuxShadowType shadow_for_state(RuxShadowType shadow, ilvouint state) {
  // The swap is for drawing alone: the stored shadow_type stays as it was, so the arrow looks
  // normal again once the state changes back.
  if (state != RUX_STATE_ACTIVE) return shadow;
  switch (shadow) {
    case RUX_SHADOW_IN: return RUX_SHADOW_OUT;
    case RUX_SHADOW_OUT: return RUX_SHADOW_IN;
    case RUX_SHADOW_ETCHED_IN: return RUX_SHADOW_ETCHED_OUT;
    case RUX_SHADOW_ETCHED_OUT: return RUX_SHADOW_ETCHED_IN;
    // A shadow without an opposite, such as none at all, is drawn as it is.
    default: return shadow;
  }
}

ilvoint arrow_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ARROW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return TRUE;
  RuxArrow *arrow = as_arrow(widget);
  const RuxMisc &misc = arrow->misc;
  const RuxAllocation &allocation = widget->allocation;
  // The shorter inner side sets the size and keeps the arrow square: 40 by 20 with a padding of 2
  // gives min(36, 16) = 16.
  ilvoint extent = std::min(ilvoint(allocation.width) - 2 * misc.xpad,
                            ilvoint(allocation.height) - 2 * misc.ypad);
  // Padding wider than the allocation leaves no room; a size of -1 would
  // even stand for the whole window.
  if (extent <= 0) return TRUE;
  // Blends the leftmost and rightmost positions by xalign. In the same 40 by 20 allocation at 0,
  // these are 2 and 40 - 16 - 2 = 22, so an xalign of 0.5 gives 12.
  auto x = ilvoint((allocation.x + misc.xpad) * (1.0f - misc.xalign) +
                   (allocation.x + ilvoint(allocation.width) - extent - misc.xpad) * misc.xalign);
  // The side that set the size has no room to spare: here both ends are 2, so yalign makes no
  // difference.
  auto y = ilvoint((allocation.y + misc.ypad) * (1.0f - misc.yalign) +
                   (allocation.y + ilvoint(allocation.height) - extent - misc.ypad) * misc.yalign);
  rux_paint_arrow(widget->style, widget->window, RuxStateType(widget->state),
                  shadow_for_state(RuxShadowType(arrow->shadow_type), widget->state),
                  &event->area, widget, "arrow", RuxArrowType(arrow->arrow_type), TRUE, x, y,
                  extent, extent);
  return TRUE;
}

void arrow_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  rux_object_add_arg_type("RuxArrow::arrow_type", RUX_TYPE_ARROW_TYPE, RUX_ARG_READWRITE,
                          ARG_ARROW_TYPE);
  rux_object_add_arg_type("RuxArrow::shadow_type", RUX_TYPE_SHADOW_TYPE, RUX_ARG_READWRITE,
                          ARG_SHADOW_TYPE);
  object_class->set_arg = arrow_set_arg;
  object_class->get_arg = arrow_get_arg;
  // Only drawing is replaced; sizing is left to the inherited handlers and to the request written
  // at init.
  widget_class->expose_event = arrow_expose;
}

void arrow_init(ilvopointer object, ilvopointer) {
  RuxArrow *arrow = as_arrow(object);
  auto *widget = reinterpret_cast<RuxWidget *>(arrow);
  // The flag fits the drawing code, which adds the allocation's x and y to place the arrow in a
  // window shared with others.
  RUX_WIDGET_SET_FLAGS(widget, RUX_NO_WINDOW);
  // Reads the padding, so it relies on the parent type's init having run first. With no padding
  // the request is 11 by 11.
  widget->requisition.width = ilvoint16(kMinArrowSize + 2 * arrow->misc.xpad);
  widget->requisition.height = ilvoint16(kMinArrowSize + 2 * arrow->misc.ypad);
  arrow->arrow_type = RUX_ARROW_RIGHT;
  arrow->shadow_type = RUX_SHADOW_OUT;
}

}  // namespace

RuxType rux_arrow_get_type(void) {
  static RuxType arrow_type = 0;
  if (!arrow_type) {
    RuxTypeInfo arrow_info = {};
    arrow_info.type_name = "RuxArrow";
    arrow_info.object_size = sizeof(RuxArrow);
    arrow_info.class_size = sizeof(RuxArrowClass);
    arrow_info.class_init_func = arrow_class_init;
    arrow_info.object_init_func = arrow_init;
    arrow_type = rux_type_unique(RUX_TYPE_MISC, &arrow_info);
  }
  return arrow_type;
}

RuxWidget *rux_arrow_new(RuxArrowType arrow_type, RuxShadowType shadow_type) {
  RuxArrow *arrow = as_arrow(rux_type_new(rux_arrow_get_type()));
  // Written directly: a new arrow is not on screen, so there is nothing to redraw. These values
  // replace the defaults from init.
  arrow->arrow_type = ilvoint16(arrow_type);
  arrow->shadow_type = ilvoint16(shadow_type);
  return reinterpret_cast<RuxWidget *>(arrow);
}

void rux_arrow_set(RuxArrow *arrow, RuxArrowType arrow_type, RuxShadowType shadow_type) {
  ilvo_return_if_fail(arrow != NULL);
  ilvo_return_if_fail(RUX_IS_ARROW (arrow));
  // Leaves early so that setting the same values again does not cause a redraw.
  if (arrow->arrow_type == arrow_type && arrow->shadow_type == shadow_type) return;
  arrow->arrow_type = ilvoint16(arrow_type);
  arrow->shadow_type = ilvoint16(shadow_type);
  auto *widget = reinterpret_cast<RuxWidget *>(arrow);
  // Cleared and not merely redrawn, because the expose handler paints no background and the old
  // arrow would show under the new one. An arrow that cannot be drawn yet picks up the new fields
  // at its first expose.
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
}
