// The alignment: its four values and their arguments, and the layout that
// scales the child between its request and the free space and places it
// by the alignments.
#include "ruxlib/widgets/basic/ruxalignment.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

namespace {

// Keeps four fractions that say where a child sits and how far it grows, and turns them into the
// child's rectangle. Values from callers are clamped before they are stored, and argument writes
// go through rux_alignment_set, which lays the child out again inside the present allocation. The
// size request does not look at the fractions; they matter only in the allocation step, which
// applies the same calculation to each axis separately.
enum { ARG_0, ARG_XALIGN, ARG_YALIGN, ARG_XSCALE, ARG_YSCALE };

RuxAlignment *as_alignment(ilvopointer object) { return static_cast<RuxAlignment *>(object); }
RuxWidget *as_widget(RuxAlignment *alignment) { return reinterpret_cast<RuxWidget *>(alignment); }

// Within 0.0 .. 1.0; a value that is not a number counts as 0.0.
ilvofloat unit(ilvofloat value) { return !(value > 0.0f) ? 0.0f : std::min(value, 1.0f); }

void alignment_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxAlignment *a = as_alignment(object);
  ilvofloat value = RUX_VALUE_FLOAT(*arg);
  switch (arg_id) {
    // Each case passes the other three stored values back, so a single argument is clamped,
    // compared and laid out just like a full set.
    case ARG_XALIGN: rux_alignment_set(a, value, a->yalign, a->xscale, a->yscale); break;
    case ARG_YALIGN: rux_alignment_set(a, a->xalign, value, a->xscale, a->yscale); break;
    case ARG_XSCALE: rux_alignment_set(a, a->xalign, a->yalign, value, a->yscale); break;
    case ARG_YSCALE: rux_alignment_set(a, a->xalign, a->yalign, a->xscale, value); break;
    default: break;
  }
}

void alignment_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxAlignment *a = as_alignment(object);
  switch (arg_id) {
    case ARG_XALIGN: RUX_VALUE_FLOAT(*arg) = a->xalign; break;
    case ARG_YALIGN: RUX_VALUE_FLOAT(*arg) = a->yalign; break;
    case ARG_XSCALE: RUX_VALUE_FLOAT(*arg) = a->xscale; break;
    case ARG_YSCALE: RUX_VALUE_FLOAT(*arg) = a->yscale; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void alignment_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ALIGNMENT (widget));
  ilvo_return_if_fail(requisition != NULL);
  // The border counts on both sides: a border of 5 around a child of 40 by 20 requests 50 by 30.
  // With no child, or a hidden one, the request is 10 by 10.
  ilvoint bw = as_alignment(widget)->bin.container.border_width;
  requisition->width = ilvoint16(2 * bw);
  requisition->height = ilvoint16(2 * bw);
  RuxWidget *child = as_alignment(widget)->bin.child;
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition r;
    rux_widget_size_request(child, &r);
    requisition->width = ilvoint16(requisition->width + r.width);
    requisition->height = ilvoint16(requisition->height + r.height);
  }
}

// The child's length on one axis and its position: all of the free space
// from origin when it asks for at least that much, otherwise its request
// plus the scale's part of the rest, placed by the alignment.  Positions
// are summed in floating point and truncated last.
void fit(ilvoint origin, ilvoint space, ilvoint requested, ilvofloat align, ilvofloat scale,
         ilvoint &pos, ilvoint &length) {
  // A border wider than the allocation makes the space negative. Without this an allocation of 8
  // with a border of 5 would give a length of -2, which turns into a huge number as ilvouint16.
  space = std::max(space, 0);
  // With a space of 100, a request of 40 and a scale of 0.5, the length is 20 + 50 = 70.
  length = space <= requested ? space : ilvoint(requested * (1.0 - scale) + space * scale);
  // Continuing with an origin of 10 and an alignment of 0.5, half of the 30 left over goes before
  // the child, at 25. A child that takes the whole space stays at the origin whatever the
  // alignment.
  pos = ilvoint(origin + align * double(space - length));
}

void alignment_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ALIGNMENT (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxAlignment *a = as_alignment(widget);
  // Stored before the child is looked at, so that rux_alignment_set has a current rectangle to
  // reuse even if the child is shown later.
  widget->allocation = *allocation;
  RuxWidget *child = a->bin.child;
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;
  RuxRequisition r;
  rux_widget_get_child_requisition(child, &r);
  ilvoint bw = a->bin.container.border_width;
  ilvoint x, y, width, height;
  // The axes do not affect each other: xscale 1 with yscale 0 stretches the child across the width
  // and leaves its height as requested.
  fit(allocation->x + bw, allocation->width - 2 * bw, r.width, a->xalign, a->xscale, x, width);
  fit(allocation->y + bw, allocation->height - 2 * bw, r.height, a->yalign, a->yscale, y,
      height);
  RuxAllocation child_allocation = {ilvoint16(x), ilvoint16(y), ilvouint16(width),
                                    ilvouint16(height)};
  rux_widget_size_allocate(child, &child_allocation);
}

// The two size handlers replace the bin's completely and call no parent version, so no parent
// class is kept.
void alignment_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  rux_object_add_arg_type("RuxAlignment::xalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, ARG_XALIGN);
  rux_object_add_arg_type("RuxAlignment::yalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, ARG_YALIGN);
  rux_object_add_arg_type("RuxAlignment::xscale", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, ARG_XSCALE);
  rux_object_add_arg_type("RuxAlignment::yscale", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, ARG_YSCALE);
  object_class->set_arg = alignment_set_arg;
  object_class->get_arg = alignment_get_arg;
  widget_class->size_request = alignment_size_request;
  widget_class->size_allocate = alignment_size_allocate;
}

void alignment_init(ilvopointer object, ilvopointer) {
  RuxAlignment *a = as_alignment(object);
  // Without a window of its own, the child's position counts from the parent's window, which is
  // why the allocation adds its own x and y to the border.
  RUX_WIDGET_SET_FLAGS(as_widget(a), RUX_NO_WINDOW);
  a->xalign = 0.5f;
  a->yalign = 0.5f;
  // At full scale the child fills the space, so the centred alignments show no effect until a
  // scale is lowered.
  a->xscale = 1.0f;
  a->yscale = 1.0f;
}

}  // namespace

RuxType rux_alignment_get_type(void) {
  static RuxType alignment_type = 0;
  if (!alignment_type) {
    RuxTypeInfo alignment_info = {};
    alignment_info.type_name = "RuxAlignment";
    alignment_info.object_size = sizeof(RuxAlignment);
    alignment_info.class_size = sizeof(RuxAlignmentClass);
    alignment_info.class_init_func = alignment_class_init;
    alignment_info.object_init_func = alignment_init;
    alignment_type = rux_type_unique(RUX_TYPE_BIN, &alignment_info);
  }
  return alignment_type;
}

RuxWidget *rux_alignment_new(ilvofloat xalign, ilvofloat yalign, ilvofloat xscale,
                             ilvofloat yscale) {
  RuxAlignment *a = as_alignment(rux_type_new(rux_alignment_get_type()));
  // Written directly and not through rux_alignment_set, since a new alignment has no child to move
  // yet.
  a->xalign = unit(xalign);
  a->yalign = unit(yalign);
  a->xscale = unit(xscale);
  a->yscale = unit(yscale);
  return as_widget(a);
}

void rux_alignment_set(RuxAlignment *alignment, ilvofloat xalign, ilvofloat yalign,
                       ilvofloat xscale, ilvofloat yscale) {
  ilvo_return_if_fail(alignment != NULL);
  ilvo_return_if_fail(RUX_IS_ALIGNMENT (alignment));
  xalign = unit(xalign);
  yalign = unit(yalign);
  xscale = unit(xscale);
  yscale = unit(yscale);
  // The clamped values are compared, so 1.7 given where 1.0 is stored changes nothing. A value
  // that is not a number has become 0.0 by now and compares normally.
  if (xalign == alignment->xalign && yalign == alignment->yalign &&
      xscale == alignment->xscale && yscale == alignment->yscale)
    return;
  alignment->xalign = xalign;
  alignment->yalign = yalign;
  alignment->xscale = xscale;
  alignment->yscale = yscale;
  RuxWidget *widget = as_widget(alignment);
  // The request does not depend on the four values, so the parent need not be asked for a new
  // size. A copy is passed because the allocation handler writes widget->allocation while it still
  // reads its argument.
  RuxAllocation current = widget->allocation;
  rux_widget_size_allocate(widget, &current);
  // Redraws the whole widget, since the child may have left part of it.
  rux_widget_queue_draw(widget);
}
