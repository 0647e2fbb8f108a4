// The ruler: the unit table, the window with its backing pixmap, and the
// ticks, labels, marker and pointer tracking of both orientations.
#include "ruxlib/widgets/scrolling/ruxruler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/scrolling/ruxrulerprivate.h"

namespace {

// Indexed directly by metric type in ruler_init and rux_ruler_set_metric, so the rows must stay in
// enum order from RUX_PIXELS to RUX_CENTIMETERS. Rulers keep pointers into the table. draw_ticks
// relies on ten ascending scales and five ascending subdivisions, the first of them 1.
const RuxRulerUnit ruler_units[] = {
    {"Pixels", "Pi", 1.0f, {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000}, {1, 5, 10, 50, 100}},
    {"Inches", "In", 72.0f, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512}, {1, 2, 4, 8, 16}},
    {"Centimeters", "Cn", 28.35f, {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000}, {1, 5, 10, 50, 100}},
};

// Ticks closer than this many pixels are not drawn.
constexpr ilvodouble MIN_TICK_SPACING = 5.0;
// The strip's thickness inside the frame.
constexpr ilvoint STRIP = 14;

// Set in ruler_class_init; ruler_unrealize chains up through it.
RuxWidgetClass *parent_class = nullptr;

// These casts check nothing, so callers test the type first. They work because a parent record
// sits at the start of its child.
RuxRuler *as_ruler(ilvopointer object) { return static_cast<RuxRuler *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxRulerClass *class_of(RuxRuler *ruler) {
  return reinterpret_cast<RuxRulerClass *>(RUX_OBJECT(ruler)->klass);
}
ilvoint xthickness(RuxWidget *widget) { return widget->style->klass->xthickness; }
ilvoint ythickness(RuxWidget *widget) { return widget->style->klass->ythickness; }

// A pixel coordinate from a computed one, kept where X coordinates can
// go; a span of zero gives no number.
ilvoint to_pixel(ilvodouble value) {
  // Both tests come before the conversion because turning NaN or an out-of-range double into an
  // integer is undefined. 40000 becomes 32767, and 0/0 becomes 0. The conversion drops the
  // fraction, so callers wanting rounding add 0.5 first.
  if (!std::isfinite(value)) return 0;
  return ilvoint(std::clamp(value, -32768.0, 32767.0));
}

// Makes the backing pixmap match the allocation. It needs widget->window, so it runs only from
// realize and from size_allocate once realized. A new pixmap has no ticks until the next expose
// draws them.
void make_pixmap(RuxRuler *ruler) {
  RuxWidget *widget = as_widget(ruler);
  const RuxAllocation &a = widget->allocation;
  if (ruler->backing_pixmap) {
    ilvoint w = 0, h = 0;
    nox_window_get_size(ruler->backing_pixmap, &w, &h);
    // With the size unchanged, the drawn ticks and the recorded marker place both still hold, so
    // neither is touched.
    if (w == a.width && h == a.height) return;
    nox_pixmap_unref(ruler->backing_pixmap);
    ruler->backing_pixmap = nullptr;
  }
  // An empty allocation has nothing to hold.
  if (a.width && a.height)
    ruler->backing_pixmap = nox_pixmap_new(widget->window, a.width, a.height, -1);
  // The old marker place belonged to the old size; draw_pos would otherwise restore background
  // from a stale position.
  ruler->marker_x = ruler->marker_y = 0;
  if (!ruler->copy_gc) ruler->copy_gc = nox_gc_new(widget->window);
}

// The window comes first, since the style, the background and the pixmap are all made against it.
void ruler_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (widget));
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
  // Motion is requested as hints; ruler_motion_notify answers each hint by querying the pointer.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                          NOX_POINTER_MOTION_MASK | NOX_POINTER_MOTION_HINT_MASK;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, widget);
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_ACTIVE);
  make_pixmap(as_ruler(widget));
}

// Releases what make_pixmap created. Clearing the pointers matters because make_pixmap tests them,
// and a ruler realized again must build both afresh.
void ruler_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (widget));
  RuxRuler *ruler = as_ruler(widget);
  if (ruler->backing_pixmap) nox_pixmap_unref(ruler->backing_pixmap);
  if (ruler->copy_gc) nox_gc_unref(ruler->copy_gc);
  ruler->backing_pixmap = nullptr;
  ruler->copy_gc = nullptr;
  if (parent_class->unrealize) parent_class->unrealize(widget);
}

void ruler_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  // Before realization, storing the allocation is enough: ruler_realize reads it when it creates
  // the window.
  if (!RUX_WIDGET_REALIZED(widget)) return;
  nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                         allocation->height);
  make_pixmap(as_ruler(widget));
}

// Redraws everything whatever area the event names. The marker must come last, because copying the
// pixmap over the window wipes it out.
ilvoint ruler_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RULER (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  RuxRuler *ruler = as_ruler(widget);
  rux_ruler_draw_ticks(ruler);
  if (ruler->backing_pixmap)
    nox_draw_pixmap(widget->window, ruler->copy_gc, ruler->backing_pixmap, 0, 0, 0, 0,
                    widget->allocation.width, widget->allocation.height);
  rux_ruler_draw_pos(ruler);
  return FALSE;
}

// Installs what both orientations share. Motion handling and the two drawing operations come from
// orientation_class_init.
void ruler_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_WIDGET));
  widget_class->realize = ruler_realize;
  widget_class->unrealize = ruler_unrealize;
  widget_class->size_allocate = ruler_size_allocate;
  widget_class->expose_event = ruler_expose;
}

void ruler_init(ilvopointer object, ilvopointer) {
  // draw_ticks dereferences metric without a test, so it needs a value even if
  // rux_ruler_set_metric is never called.
  as_ruler(object)->metric = &ruler_units[RUX_PIXELS];
}

// ---------------------------------------------------------------------------
// One orientation.  "Along" is the ruler's long side, "across" its
// thickness; a vertical ruler exchanges x and y where it draws.

template <bool V>
void draw_ticks(RuxRuler *ruler) {
  // Draws into the backing pixmap only; ruler_expose copies the result to the window.
  ilvo_return_if_fail(ruler != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (ruler));
  RuxWidget *widget = as_widget(ruler);
  if (!RUX_WIDGET_DRAWABLE(widget) || !ruler->backing_pixmap) return;
  NoxPixmap *pixmap = ruler->backing_pixmap;
  NoxGC *gc = widget->style->fg_gc[RUX_STATE_NORMAL];
  NoxFont *font = widget->style->font;
  ilvoint digit_height = font->ascent;
  const RuxAllocation &a = widget->allocation;
  ilvoint tx = xthickness(widget), ty = ythickness(widget);
  ilvoint width = V ? a.height : a.width;
  ilvoint height = (V ? a.width : a.height) - 2 * ty;

  // The box covers the whole pixmap and so erases the previous ticks and labels.
  rux_paint_box(widget->style, pixmap, RUX_STATE_NORMAL, RUX_SHADOW_OUT, nullptr, widget,
                V ? "vruler" : "hruler", 0, 0, a.width, a.height);
  if (V)
    nox_draw_line(pixmap, gc, height + tx, ty, height + tx, a.height - ty);
  else
    nox_draw_line(pixmap, gc, tx, height + ty, a.width - tx, height + ty);

  const RuxRulerUnit *unit = ruler->metric;
  // The bounds are kept in pixels and converted here: with 72 pixels per unit, 0 to 144 becomes 0
  // to 2.
  ilvodouble lower = ruler->lower / unit->pixels_per_unit;
  ilvodouble upper = ruler->upper / unit->pixels_per_unit;
  // An empty span would divide by zero below; the ruler then shows just its box and base line.
  if (upper - lower == 0) return;
  ilvodouble increment = width / (upper - lower);
  // When lower exceeds upper, increment is negative and the ruler runs backwards. Spacing tests
  // need the absolute value.
  ilvodouble magnitude = std::fabs(increment);

  char label[32];
  // Label room is judged from max_size, not from the bounds, so moving the range along does not by
  // itself change the tick spacing.
  std::snprintf(label, sizeof label, "%d",
                to_pixel(std::ceil(ruler->max_size / unit->pixels_per_unit)));
  ilvoint text_width = ilvoint(std::strlen(label)) * digit_height;
  // Picks the smallest scale whose labels have room. With "1000", an ascent of 10 and one pixel
  // per unit, text_width is 40 and the spacing must exceed 82, so the scale is 100. If none fits,
  // the last entry is used.
  int scale = 0;
  while (scale < 9 && !(unit->scales[scale] * magnitude > 2 * text_width + 2)) ++scale;

  ilvoint length = 0;
  // Goes from finest to coarsest so that longer ticks cover shorter ones. At scale 100 and one
  // pixel per unit, the pixel table gives spacings of 1, 2, 10, 20 and 100; the first two are
  // skipped. With a height of 14 the rest get lengths 3, 6 and 13.
  for (int level = 4; level >= 0; --level) {
    ilvodouble subd = ilvodouble(unit->scales[scale]) / unit->subdivisions[level];
    if (subd * magnitude <= MIN_TICK_SPACING) continue;
    length = std::max(length + 1, height / (level + 1) - 1);
    // Ticks sit on multiples of subd counted from zero, so the levels line up. For 130 to 430 with
    // subd 100, start is 100, end is 500 and count is 4, giving five ticks; those outside the
    // bounds fall beyond the ruler's ends.
    ilvodouble start = std::floor(std::min(lower, upper) / subd) * subd;
    ilvodouble end = std::ceil(std::max(lower, upper) / subd) * subd;
    // Counted, so that a span far from zero cannot stall the loop on a
    // step too small to change the sum.
    ilvodouble count = std::floor((end - start) / subd + 0.5);
    for (ilvodouble i = 0; i <= count; ++i) {
      ilvodouble cur = start + i * subd;
      ilvoint pos = to_pixel((cur - lower) * increment + 0.5);
      if (V)
        nox_draw_line(pixmap, gc, height + tx - length, pos, height + tx, pos);
      else
        nox_draw_line(pixmap, gc, pos, height + ty, pos, height - length + ty);
      // Only the coarsest level is labelled. Its subdivision is 1, so cur is a whole number there.
      if (level != 0) continue;
      std::snprintf(label, sizeof label, "%d", to_pixel(cur));
      if (!V) {
        nox_draw_string(pixmap, font, gc, pos + 2, ty + font->ascent - 1, label);
        continue;
      }
      // A vertical ruler stacks its label one character per row, each drawn as its own
      // one-character string.
      for (int j = 0; label[j]; ++j) {
        char digit[2] = {label[j], 0};
        nox_draw_string(pixmap, font, gc, tx + 1, pos + digit_height * (j + 1) + 1, digit);
      }
    }
  }
}

template <bool V>
void draw_pos(RuxRuler *ruler) {
  // Draws straight on the window. The pixmap never contains the marker, which is what lets it
  // restore the background under the old one.
  ilvo_return_if_fail(ruler != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (ruler));
  RuxWidget *widget = as_widget(ruler);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  NoxGC *gc = widget->style->fg_gc[RUX_STATE_NORMAL];
  const RuxAllocation &a = widget->allocation;
  ilvoint tx = xthickness(widget), ty = ythickness(widget);
  ilvoint across = V ? a.width - 2 * tx : a.height - 2 * ty;
  // Forced odd so that the triangle ends in a single pixel. With across 14, point_size is 7 and
  // depth is 4, giving lines of 7, 5, 3 and 1 pixels.
  ilvoint point_size = (across / 2) | 1;
  ilvoint depth = point_size / 2 + 1;
  ilvoint bs_width = V ? depth : point_size, bs_height = V ? point_size : depth;
  // A strip thinner than its frame gives a negative size.
  if (bs_width <= 0 || bs_height <= 0) return;
  if (ruler->backing_pixmap && ruler->copy_gc)
    nox_draw_pixmap(widget->window, ruler->copy_gc, ruler->backing_pixmap, ruler->marker_x,
                    ruler->marker_y, ruler->marker_x, ruler->marker_y, bs_width, bs_height);
  // An empty span has no place for a position.
  if (ruler->upper == ruler->lower) return;
  // The metric plays no part here, since position and bounds share the same unit.
  ilvodouble increment = ilvodouble(V ? a.height : a.width) / (ruler->upper - ruler->lower);
  ilvoint along = to_pixel((ruler->position - ruler->lower) * increment + 0.5);
  ilvoint x, y;
  if (V) {
    x = (across + bs_width) / 2 + tx;
    y = along + (ty - bs_height) / 2 - 1;
    for (ilvoint i = 0; i < bs_width; ++i)
      nox_draw_line(widget->window, gc, x + i, y + i, x + i, y + bs_height - 1 - i);
  } else {
    x = along + (tx - bs_width) / 2 - 1;
    y = (across + bs_height) / 2 + ty;
    for (ilvoint i = 0; i < bs_height; ++i)
      nox_draw_line(widget->window, gc, x + i, y + i, x + bs_width - 1 - i, y + i);
  }
  // Remembered so that the next call can erase this marker.
  ruler->marker_x = x;
  ruler->marker_y = y;
}

template <bool V>
ilvoint ruler_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_RULER (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxRuler *ruler = as_ruler(widget);
  ilvoint x = ilvoint(event->x), y = ilvoint(event->y);
  // A hint only says that the pointer moved, so the current place is asked for.
  if (event->is_hint) nox_window_get_pointer(widget->window, &x, &y, nullptr);
  // Maps the pointer linearly onto the range: at x 50 on a ruler 200 wide spanning 0 to 400,
  // position becomes 100. The result is not clamped to the bounds, and a ruler without length
  // keeps its old position.
  ilvoint length = V ? widget->allocation.height : widget->allocation.width;
  if (length > 0)
    ruler->position = ruler->lower + (ruler->upper - ruler->lower) * (V ? y : x) / length;
  if (ruler->backing_pixmap) rux_ruler_draw_pos(ruler);
  return FALSE;
}

template <bool V>
void orientation_class_init(RuxRulerClass *klass) {
  reinterpret_cast<RuxWidgetClass *>(klass)->motion_notify_event = ruler_motion_notify<V>;
  klass->draw_ticks = draw_ticks<V>;
  klass->draw_pos = draw_pos<V>;
}

}  // namespace

// Turns the run-time flag into one of the two template instances, which are otherwise private to
// this file.
void rux_ruler_orientation_class_init(RuxRulerClass *klass, bool vertical) {
  if (vertical)
    orientation_class_init<true>(klass);
  else
    orientation_class_init<false>(klass);
}

// Asks for STRIP across and a single pixel along, plus the frame on both sides; the length is left
// to the allocation. It reads the style, which must already be set.
void rux_ruler_orientation_init(RuxRuler *ruler, bool vertical) {
  RuxWidget *widget = as_widget(ruler);
  ilvoint tx = xthickness(widget), ty = ythickness(widget);
  widget->requisition.width = ilvoint16(2 * tx + (vertical ? STRIP : 1));
  widget->requisition.height = ilvoint16(2 * ty + (vertical ? 1 : STRIP));
}

RuxType rux_ruler_get_type(void) {
  static RuxType ruler_type = 0;
  // Registers the type on the first call; later calls return the stored id.
  if (!ruler_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxRuler";
    info.object_size = sizeof(RuxRuler);
    info.class_size = sizeof(RuxRulerClass);
    info.class_init_func = ruler_class_init;
    info.object_init_func = ruler_init;
    ruler_type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return ruler_type;
}

void rux_ruler_set_metric(RuxRuler *ruler, RuxMetricType metric) {
  ilvo_return_if_fail(ruler != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (ruler));
  // Must precede the table lookup, which has no bounds check of its own.
  ilvo_return_if_fail(metric >= RUX_PIXELS && metric <= RUX_CENTIMETERS);
  ruler->metric = &ruler_units[metric];
  if (RUX_WIDGET_DRAWABLE(as_widget(ruler))) rux_widget_queue_draw(as_widget(ruler));
}

// Lower may exceed or equal upper; the drawing code handles both. A ruler that is not drawable
// just stores the values, and its next expose uses them.
void rux_ruler_set_range(RuxRuler *ruler, ilvofloat lower, ilvofloat upper, ilvofloat position,
                         ilvofloat max_size) {
  ilvo_return_if_fail(ruler != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (ruler));
  ruler->lower = lower;
  ruler->upper = upper;
  ruler->position = position;
  ruler->max_size = max_size;
  if (RUX_WIDGET_DRAWABLE(as_widget(ruler))) rux_widget_queue_draw(as_widget(ruler));
}

void rux_ruler_draw_ticks(RuxRuler *ruler) {
  ilvo_return_if_fail(ruler != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (ruler));
  // A class that leaves the operation NULL draws nothing.
  if (class_of(ruler)->draw_ticks) class_of(ruler)->draw_ticks(ruler);
}

// Reached from expose and from pointer motion, so tracking the pointer moves the marker without
// redrawing the ticks.
void rux_ruler_draw_pos(RuxRuler *ruler) {
  ilvo_return_if_fail(ruler != NULL);
  ilvo_return_if_fail(RUX_IS_RULER (ruler));
  if (class_of(ruler)->draw_pos) class_of(ruler)->draw_pos(ruler);
}
