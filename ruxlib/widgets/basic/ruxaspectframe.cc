// The aspect frame: the child's area at the ratio within the free space,
// and the frame's painting around that area.
#include "ruxlib/widgets/basic/ruxaspectframe.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruxframeprivate.h"

namespace {

// Gives the child the largest rectangle of a set ratio, width over height, that fits inside the
// margins, and draws the frame around that rectangle and not around the whole allocation. The
// allocation step computes it and stores the framed area in center_allocation, which draw and
// expose hand to the shared frame painting. New values therefore show only after another
// allocation. The lower bound keeps the ratio above zero, since heights are found by dividing by
// it.
constexpr ilvofloat MIN_RATIO = 0.0001f;
constexpr ilvofloat MAX_RATIO = 10000.0f;

RuxAspectFrame *as_aspect_frame(ilvopointer object) {
  return static_cast<RuxAspectFrame *>(object);
}
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
// Margins larger than the allocation would leave a zero or negative length; one pixel is kept
// instead.
ilvoint at_least_one(ilvoint size) { return size > 0 ? size : 1; }

bool same_allocation(const RuxAllocation &a, const RuxAllocation &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The child's requested ratio; a request without height counts as the
// widest ratio there is, unless it has no width either.
ilvofloat child_ratio(RuxWidget *child) {
  RuxRequisition r;
  rux_widget_get_child_requisition(child, &r);
  if (r.height == 0) return r.width == 0 ? 1.0f : MAX_RATIO;
  // A request with height but no width gives 0, which is raised because the allocation may divide
  // by it. A request of 80 by 40 gives 2.0.
  return std::max(ilvofloat(r.width) / ilvofloat(r.height), MIN_RATIO);
}

void aspect_frame_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ASPECT_FRAME (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxAspectFrame *aspect_frame = as_aspect_frame(widget);
  // This is a reference to the widget's own allocation, so the old area must be cleared before the
  // new rectangle is stored below.
  const RuxAllocation &old = widget->allocation;
  if (RUX_WIDGET_DRAWABLE(widget) && !same_allocation(old, *allocation) && old.width != 0 &&
      old.height != 0)
    nox_window_clear_area(widget->window, old.x, old.y, old.width, old.height);
  widget->allocation = *allocation;
  RuxWidget *child = aspect_frame->frame.bin.child;
  // Without a visible child, center_allocation keeps its earlier value.
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;

  const RuxAllocation &a = *allocation;
  ilvofloat ratio = aspect_frame->obey_child ? child_ratio(child) : aspect_frame->ratio;
  ilvoint bw = aspect_frame->frame.bin.container.border_width;
  ilvoint xt = widget->style->klass->xthickness, yt = widget->style->klass->ythickness;
  ilvoint x = bw + xt;
  // The top margin holds the label or the frame's edge, whichever is taller: a border of 5, a
  // label of 14 and an edge of 2 give 19.
  ilvoint y = bw + std::max<ilvoint>(aspect_frame->frame.label_height, yt);
  ilvoint width = at_least_one(a.width - 2 * x);
  // The bottom has no label, so the vertical margins differ: a height of 100 leaves 100 - 19 - 5 -
  // 2 = 74.
  ilvoint height = at_least_one(a.height - y - bw - yt);

  RuxAllocation child_allocation;
  // Finds the side that limits the child. For a ratio of 2, a space of 100 by 80 is limited by its
  // width (100 < 160) and gives 100 by 50; 200 by 80 is limited by its height and gives 160 by 80.
  // The 0.5 rounds to the nearest pixel.
  if (ilvofloat(width) < ratio * ilvofloat(height)) {
    child_allocation.width = ilvouint16(width);
    child_allocation.height = ilvouint16(ilvofloat(width) / ratio + 0.5f);
  } else {
    child_allocation.width = ilvouint16(ratio * ilvofloat(height) + 0.5f);
    child_allocation.height = ilvouint16(height);
  }
  // The alignment shares out what is left over: 40 spare pixels with an xalign of 0.5 move the
  // child 20 to the right.
  child_allocation.x = ilvoint16(aspect_frame->xalign * ilvofloat(width - child_allocation.width) +
                                 ilvofloat(a.x + x));
  child_allocation.y = ilvoint16(aspect_frame->yalign *
                                     ilvofloat(height - child_allocation.height) +
                                 ilvofloat(a.y + y));
  // Adds the same margins back around the child, so the frame encloses it closely. With a side
  // margin of 7, a child 160 wide gets a frame 174 wide that starts 7 to its left.
  aspect_frame->center_allocation = {
      ilvoint16(child_allocation.x - x), ilvoint16(child_allocation.y - y),
      ilvouint16(child_allocation.width + 2 * x),
      ilvouint16(child_allocation.height + y + bw + yt)};
  rux_widget_size_allocate(child, &child_allocation);
}

void aspect_frame_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ASPECT_FRAME (widget));
  ilvo_return_if_fail(area != NULL);
  // Draw and expose pass the same stored rectangle, so both paint the frame in one place.
  rux_frame_draw_around(widget, area, as_aspect_frame(widget)->center_allocation);
}

ilvoint aspect_frame_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ASPECT_FRAME (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return rux_frame_expose_around(widget, event, as_aspect_frame(widget)->center_allocation);
}

// The size request is left to the frame: the ratio only divides up the space that is given and
// never asks for more.
void aspect_frame_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->draw = aspect_frame_draw;
  widget_class->expose_event = aspect_frame_expose;
  widget_class->size_allocate = aspect_frame_size_allocate;
}

void aspect_frame_init(ilvopointer object, ilvopointer) {
  RuxAspectFrame *aspect_frame = as_aspect_frame(object);
  aspect_frame->xalign = 0.5f;
  aspect_frame->yalign = 0.5f;
  aspect_frame->ratio = 1.0f;
  aspect_frame->obey_child = TRUE;
  // Stands in until the first allocation with a visible child: a single pixel just outside the
  // origin.
  aspect_frame->center_allocation = {-1, -1, 1, 1};
}

// Carries the limited values back together, so that creating and changing a frame apply the same
// bounds.
struct Placement {
  ilvofloat xalign, yalign, ratio;
};

// An alignment of 1.5 becomes 1.0, and a ratio of 0 becomes MIN_RATIO.
Placement clamped(ilvofloat xalign, ilvofloat yalign, ilvofloat ratio) {
  return {std::clamp(xalign, 0.0f, 1.0f), std::clamp(yalign, 0.0f, 1.0f),
          std::clamp(ratio, MIN_RATIO, MAX_RATIO)};
}

}  // namespace

RuxType rux_aspect_frame_get_type(void) {
  static RuxType aspect_frame_type = 0;
  if (!aspect_frame_type) {
    RuxTypeInfo aspect_frame_info = {};
    aspect_frame_info.type_name = "RuxAspectFrame";
    aspect_frame_info.object_size = sizeof(RuxAspectFrame);
    aspect_frame_info.class_size = sizeof(RuxAspectFrameClass);
    aspect_frame_info.class_init_func = aspect_frame_class_init;
    aspect_frame_info.object_init_func = aspect_frame_init;
    aspect_frame_type = rux_type_unique(RUX_TYPE_FRAME, &aspect_frame_info);
  }
  return aspect_frame_type;
}

RuxWidget *rux_aspect_frame_new(const ilvochar *label, ilvofloat xalign, ilvofloat yalign,
                                ilvofloat ratio, ilvoint obey_child) {
  auto *aspect_frame = static_cast<RuxAspectFrame *>(rux_type_new(rux_aspect_frame_get_type()));
  Placement placement = clamped(xalign, yalign, ratio);
  // The fields are filled in directly, since a new frame has nothing on screen to clear or lay
  // out.
  aspect_frame->xalign = placement.xalign;
  aspect_frame->yalign = placement.yalign;
  aspect_frame->ratio = placement.ratio;
  aspect_frame->obey_child = obey_child;
  rux_frame_set_label(&aspect_frame->frame, label);
  return as_widget(aspect_frame);
}

void rux_aspect_frame_set(RuxAspectFrame *aspect_frame, ilvofloat xalign, ilvofloat yalign,
                          ilvofloat ratio, ilvoint obey_child) {
  ilvo_return_if_fail(aspect_frame != NULL);
  ilvo_return_if_fail(RUX_IS_ASPECT_FRAME (aspect_frame));
  Placement placement = clamped(xalign, yalign, ratio);
  // Compared after clamping, so a ratio of 20000 given twice is stored as 10000 and the second
  // call does nothing.
  if (placement.xalign == aspect_frame->xalign && placement.yalign == aspect_frame->yalign &&
      placement.ratio == aspect_frame->ratio && obey_child == aspect_frame->obey_child)
    return;
  aspect_frame->xalign = placement.xalign;
  aspect_frame->yalign = placement.yalign;
  aspect_frame->ratio = placement.ratio;
  aspect_frame->obey_child = obey_child;
  RuxWidget *widget = as_widget(aspect_frame);
  // The frame can move inside an unchanged allocation, and then the allocation step clears
  // nothing, so the old drawing has to be cleared from here.
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
  // Needed even when the outer size stays the same, because only the allocation step computes
  // center_allocation again.
  rux_widget_queue_resize(widget);
}
