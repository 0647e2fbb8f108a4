// The frame: the label and its room, the border's geometry, painting with
// the label set into the top edge, and the object arguments.
#include "ruxlib/widgets/basic/ruxframe.h"
#include "ruxlib/widgets/basic/ruxframeprivate.h"

#include <algorithm>
#include <cstring>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// The enum begins with a placeholder so that real argument ids start at 1. The handlers send any
// id they don't know to their default branch.
enum { ARG_0, ARG_LABEL, ARG_LABEL_XALIGN, ARG_LABEL_YALIGN, ARG_SHADOW };

// Fetched in frame_class_init. Finalize and style_set call up through it, because this class's own
// slots then hold the frame's functions.
RuxBinClass *parent_class = nullptr;

// These casts check nothing. The widget class handlers and the public setters test RUX_IS_FRAME
// before they rely on them.
RuxFrame *as_frame(ilvopointer object) { return static_cast<RuxFrame *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
ilvoint border_of(RuxWidget *widget) {
  return ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width);
}
ilvoint xthickness(RuxWidget *widget) { return widget->style->klass->xthickness; }
ilvoint ythickness(RuxWidget *widget) { return widget->style->klass->ythickness; }
// Sizes pass through here before they are narrowed to an unsigned 16-bit field, where -6 would
// turn into 65530.
ilvoint at_least_one(ilvoint size) { return size > 0 ? size : 1; }
ilvofloat clamp_unit(ilvofloat value) { return std::clamp(value, 0.0f, 1.0f); }

// Works out the room the label takes in the top edge. Text 50 pixels wide in a font with ascent 10
// and descent 3 gives 57 x 14. Without a label, a style or a font the room is 0 x 0, which the
// layout treats as a plain border. The 7 extra pixels must agree with the offsets in
// rux_frame_paint_around, which starts the text 3 pixels into the room and cuts the gap 4 pixels
// narrower than it.
void measure_label(RuxFrame *frame, RuxStyle *style) {
  NoxFont *font = style ? style->font : nullptr;
  if (!frame->label || !font) {
    frame->label_width = 0;
    frame->label_height = 0;
    return;
  }
  frame->label_width = ilvoint16(nox_string_measure(font, frame->label) + 7);
  frame->label_height = ilvoint16(font->ascent + font->descent + 1);
}

// Clears the strip along the top edge where the label is drawn, as tall
// as the label now is.
void queue_label_clear(RuxFrame *frame) {
  RuxWidget *widget = as_widget(frame);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  const RuxAllocation &a = widget->allocation;
  ilvoint bw = border_of(widget);
  rux_widget_queue_clear_area(widget, a.x + bw, a.y + bw, a.width - bw, a.y + frame->label_height);
}

// Goes through the public setters, so a value set as an argument gets the same comparison,
// clamping and queued redraw as a direct call.
void frame_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxFrame *frame = as_frame(object);
  switch (arg_id) {
    case ARG_LABEL: rux_frame_set_label(frame, RUX_VALUE_STRING(*arg)); break;
    case ARG_LABEL_XALIGN:
      // The setter takes both alignments, so the one that isn't being changed is passed back as it
      // stands.
      rux_frame_set_label_align(frame, RUX_VALUE_FLOAT(*arg), frame->label_yalign);
      break;
    case ARG_LABEL_YALIGN:
      rux_frame_set_label_align(frame, frame->label_xalign, RUX_VALUE_FLOAT(*arg));
      break;
    case ARG_SHADOW: rux_frame_set_shadow_type(frame, RuxShadowType(RUX_VALUE_ENUM(*arg))); break;
    default: break;
  }
}

void frame_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxFrame *frame = as_frame(object);
  switch (arg_id) {
    // Hands out a duplicate, so that the caller can't free or alter the string the frame owns.
    case ARG_LABEL: RUX_VALUE_STRING(*arg) = ilvo_strdup(frame->label); break;
    case ARG_LABEL_XALIGN: RUX_VALUE_FLOAT(*arg) = frame->label_xalign; break;
    case ARG_LABEL_YALIGN: RUX_VALUE_FLOAT(*arg) = frame->label_yalign; break;
    case ARG_SHADOW: RUX_VALUE_ENUM(*arg) = frame->shadow_type; break;
    // An unknown id is reported by marking the argument's type invalid, as there is no return
    // value to carry it.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void frame_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_FRAME (object));
  RuxFrame *frame = as_frame(object);
  // The label is released before calling up, since the object must not be touched once the
  // parent's finalize has run.
  ilvo_free(frame->label);
  frame->label = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void frame_style_set(RuxWidget *widget, RuxStyle *previous_style) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FRAME (widget));
  RuxFrame *frame = as_frame(widget);
  // Measures with the widget's current style, not the previous one. A frame without a label needs
  // no measuring: its room is already 0 x 0 from frame_init or from rux_frame_set_label.
  if (frame->label) measure_label(frame, widget->style);
  auto *bin_widget_class = reinterpret_cast<RuxWidgetClass *>(parent_class);
  if (bin_widget_class->style_set) bin_widget_class->style_set(widget, previous_style);
}

// Must mirror frame_size_allocate, so that a frame given exactly what it asked for gives its child
// what the child asked for. With no border width, thickness 2, a 57 x 14 label and a 40 x 30
// child, the request is 61 x 46.
void frame_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FRAME (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxFrame *frame = as_frame(widget);
  ilvoint bw = border_of(widget), xt = xthickness(widget), yt = ythickness(widget);
  ilvoint width = 2 * (bw + xt);
  // The label takes the place of the top border's thickness and isn't stacked on it, so just the
  // excess counts: a label 14 high over a thickness of 2 adds 12.
  ilvoint height = 2 * (bw + yt) + std::max(0, frame->label_height - yt);
  RuxWidget *child = frame->bin.child;
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition r;
    rux_widget_size_request(child, &r);
    // Label and child lie one above the other, so the wider of the two decides the width.
    width += std::max<ilvoint>(r.width, frame->label_width);
    height += r.height;
  } else {
    width += frame->label_width;
  }
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
}

bool same_allocation(const RuxAllocation &a, const RuxAllocation &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void frame_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FRAME (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxFrame *frame = as_frame(widget);
  // This is a reference to the widget's field, not a copy. The comparison below has to run before
  // the new allocation is stored, or the two would look the same.
  const RuxAllocation &old = widget->allocation;
  // A first allocation, with an old width or height of 0, has left no border on the screen that
  // needs clearing.
  if (RUX_WIDGET_MAPPED(widget) && !same_allocation(old, *allocation) && old.width != 0 &&
      old.height != 0)
    rux_widget_queue_clear(widget);
  widget->allocation = *allocation;
  RuxWidget *child = frame->bin.child;
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;
  const RuxAllocation &a = *allocation;
  ilvoint bw = border_of(widget), xt = xthickness(widget), yt = ythickness(widget);
  // The same rule as in the request: the top edge is as tall as the label or the border, whichever
  // is greater.
  ilvoint top = std::max<ilvoint>(frame->label_height, yt);
  RuxAllocation child_allocation;
  child_allocation.x = ilvoint16(a.x + bw + xt);
  child_allocation.y = ilvoint16(a.y + bw + top);
  child_allocation.width = ilvouint16(at_least_one(a.width - 2 * (bw + xt)));
  // In a 61 x 46 frame with thickness 2 and a label 14 high, the child gets 61 - 4 = 57 by 46 - 14
  // - 2 = 30. The width beyond the 40 it asked for comes from the label.
  child_allocation.height = ilvouint16(at_least_one(a.height - (bw + top) - bw - yt));
  rux_widget_size_allocate(child, &child_allocation);
}

void frame_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_FRAME (widget));
  ilvo_return_if_fail(area != NULL);
  rux_frame_draw_around(widget, area, widget->allocation);
}

ilvoint frame_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_FRAME (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return rux_frame_expose_around(widget, event, widget->allocation);
}

void frame_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  // The parent's class is kept before the slots below are replaced, so that the overrides still
  // have something to call up to.
  parent_class = static_cast<RuxBinClass *>(rux_type_class(RUX_TYPE_BIN));
  rux_object_add_arg_type("RuxFrame::label", RUX_TYPE_STRING, RUX_ARG_READWRITE, ARG_LABEL);
  rux_object_add_arg_type("RuxFrame::label_xalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE,
                          ARG_LABEL_XALIGN);
  rux_object_add_arg_type("RuxFrame::label_yalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE,
                          ARG_LABEL_YALIGN);
  rux_object_add_arg_type("RuxFrame::shadow", RUX_TYPE_SHADOW_TYPE, RUX_ARG_READWRITE,
                          ARG_SHADOW);
  object_class->set_arg = frame_set_arg;
  object_class->get_arg = frame_get_arg;
  object_class->finalize = frame_finalize;
  widget_class->draw = frame_draw;
  widget_class->expose_event = frame_expose;
  widget_class->size_request = frame_size_request;
  widget_class->size_allocate = frame_size_allocate;
  widget_class->style_set = frame_style_set;
}

void frame_init(ilvopointer object, ilvopointer) {
  RuxFrame *frame = as_frame(object);
  frame->label = nullptr;
  frame->shadow_type = RUX_SHADOW_ETCHED_IN;
  // The room has to start at 0 x 0, because frame_style_set doesn't measure while there is no
  // label.
  frame->label_width = 0;
  frame->label_height = 0;
  frame->label_xalign = 0.0f;
  frame->label_yalign = 0.5f;
}

}  // namespace

// The border is inset at the top by half of what the label adds to the
// edge, so that the label sits across the line; the gap left in the
// border is 4 pixels narrower than the label's room.
void rux_frame_paint_around(RuxWidget *widget, NoxRectangle *area, const RuxAllocation &a) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxFrame *frame = as_frame(widget);
  RuxStyle *style = widget->style;
  auto shadow = RuxShadowType(frame->shadow_type);
  ilvoint bw = border_of(widget), xt = xthickness(widget);
  ilvoint height_extra = std::max(0, frame->label_height - xt);
  ilvoint x = a.x + bw, y = a.y + bw + height_extra / 2;
  // The height gives up what the top edge moved down, so the bottom edge stays put: at height 46
  // with 12 extra, y moves by 6 and the height becomes 40.
  ilvoint width = a.width - 2 * bw, height = a.height - 2 * bw - height_extra / 2;
  if (!frame->label) {
    rux_paint_shadow(style, widget->window, RUX_STATE_NORMAL, shadow, area, widget, "frame", x,
                     y, width, height);
    return;
  }
  // Spreads the free width by xalign, counted from the allocation's left side. At width 200, no
  // border width, thickness 2 and a label room of 57, 139 pixels are free: xalign 0 gives 2, 0.5
  // gives 71 after truncation, and 1 gives 141, where the room ends at 198, just inside the right
  // border.
  auto label_x = ilvoint((a.width - 2 * bw - 2 * xt - frame->label_width) * frame->label_xalign +
                         ilvofloat(bw + xt));
  // The text is placed by its baseline, one ascent below the top of the bordered area.
  ilvoint label_y = bw + (style->font ? style->font->ascent : 0);
  // The gap is counted from the border's own left side, which already includes bw, so bw is taken
  // off again. With label_x 71 and a room of 57, the gap runs from 73 to 126 and text 50 wide from
  // 74 to 124.
  rux_paint_shadow_gap(style, widget->window, RUX_STATE_NORMAL, shadow, area, widget, "frame", x,
                       y, width, height, RUX_POS_TOP, label_x + 2 - bw, frame->label_width - 4);
  // The label follows the widget's state, while the border above is painted in the normal state.
  rux_paint_string(style, widget->window, RuxStateType(widget->state), area, widget, "frame",
                   a.x + label_x + 3, a.y + label_y, frame->label);
}

void rux_frame_draw_around(RuxWidget *widget, NoxRectangle *area, const RuxAllocation &around) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  rux_frame_paint_around(widget, area, around);
  RuxWidget *child = as_frame(widget)->bin.child;
  NoxRectangle child_area;
  // The child is drawn after the border, and just the part of it that meets the area.
  if (child && rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
}

ilvoint rux_frame_expose_around(RuxWidget *widget, NoxEventExpose *event,
                                const RuxAllocation &around) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  rux_frame_paint_around(widget, &event->area, around);
  RuxWidget *child = as_frame(widget)->bin.child;
  // The child gets a copy of the event, because its area is cut down to the child's and the
  // caller's event must stay as it was.
  NoxEventExpose child_event = *event;
  // A child with a window of its own receives its own expose events, so passing this one on would
  // paint it twice.
  if (child && RUX_WIDGET_NO_WINDOW(child) &&
      rux_widget_intersect(child, &event->area, &child_event.area))
    rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  return FALSE;
}

RuxType rux_frame_get_type(void) {
  static RuxType frame_type = 0;
  // Registers the type on the first call and hands back the stored id afterwards.
  if (!frame_type) {
    RuxTypeInfo frame_info = {};
    frame_info.type_name = "RuxFrame";
    frame_info.object_size = sizeof(RuxFrame);
    frame_info.class_size = sizeof(RuxFrameClass);
    frame_info.class_init_func = frame_class_init;
    frame_info.object_init_func = frame_init;
    frame_type = rux_type_unique(RUX_TYPE_BIN, &frame_info);
  }
  return frame_type;
}

RuxWidget *rux_frame_new(const ilvochar *label) {
  auto *frame = static_cast<RuxFrame *>(rux_type_new(rux_frame_get_type()));
  rux_frame_set_label(frame, label);
  return as_widget(frame);
}

// Relies on a parameter named frame and returns without a value, so it fits just in void
// functions.
#define CHECK_FRAME()                  \
  ilvo_return_if_fail(frame != NULL); \
  ilvo_return_if_fail(RUX_IS_FRAME (frame))

void rux_frame_set_label(RuxFrame *frame, const ilvochar *label) {
  CHECK_FRAME();
  // NULL and an empty string count as different labels: the string comparison runs when both sides
  // are set, so a change between the two goes on to measure and redraw.
  if (!label && !frame->label) return;
  if (label && frame->label && std::strcmp(label, frame->label) == 0) return;
  ilvo_free(frame->label);
  frame->label = ilvo_strdup(label);
  // Measuring comes before the clear, which takes its height from the new label_height.
  measure_label(frame, as_widget(frame)->style);
  queue_label_clear(frame);
  rux_widget_queue_resize(as_widget(frame));
}

void rux_frame_set_label_align(RuxFrame *frame, ilvofloat xalign, ilvofloat yalign) {
  CHECK_FRAME();
  // Clamped before the comparison, so setting 1.5 on a frame already at 1.0 changes nothing and
  // queues nothing.
  xalign = clamp_unit(xalign);
  yalign = clamp_unit(yalign);
  if (xalign == frame->label_xalign && yalign == frame->label_yalign) return;
  frame->label_xalign = xalign;
  frame->label_yalign = yalign;
  queue_label_clear(frame);
  rux_widget_queue_resize(as_widget(frame));
}

void rux_frame_set_shadow_type(RuxFrame *frame, RuxShadowType type) {
  CHECK_FRAME();
  if (frame->shadow_type == type) return;
  frame->shadow_type = ilvoint16(type);
  if (RUX_WIDGET_DRAWABLE(as_widget(frame))) rux_widget_queue_clear(as_widget(frame));
  rux_widget_queue_resize(as_widget(frame));
}
