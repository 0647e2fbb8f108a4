// The colour selection and its dialog.
//
// The colour lives in values[], in both models at once: whatever control
// changes one model converts to the other and then sets every control
// that did not cause the change, with that control's own handlers
// blocked, so that no change comes back to where it started.
//
// The wheel, the value bar and the sample are RGB previews whose rows are
// computed here.  The markers on the wheel and the bar are drawn with an
// inverting function: drawing one again removes it, so a marker is erased
// before the colour moves and drawn after, and after each exposure it is
// drawn again inside the exposed area only, where the preview has just
// repainted the picture under it.
#include "ruxlib/widgets/dialogs/ruxcolorsel.h"

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/core/ruxdnd.h"
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxmisc.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/object/ruxadjustment.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxbuttonbox.h"
#include "ruxlib/widgets/basic/ruxframe.h"
#include "ruxlib/widgets/basic/ruxhbox.h"
#include "ruxlib/widgets/basic/ruxhbuttonbox.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxpreview.h"
#include "ruxlib/widgets/basic/ruxtable.h"
#include "ruxlib/widgets/scrolling/ruxhscale.h"
#include "ruxlib/widgets/scrolling/ruxrange.h"
#include "ruxlib/widgets/scrolling/ruxscale.h"
#include "ruxlib/widgets/text/ruxentry.h"

namespace {

// These indices address values[], old_values[], channels[], scales[] and entries[] alike. HUE to
// VALUE and RED to BLUE must each stay three neighbours in this order, because the model
// conversions take the address of the first and read or write three doubles from there. OPACITY
// must directly follow BLUE, since the public colour functions loop from RED to either of them.
enum { HUE, SATURATION, VALUE, RED, GREEN, BLUE, OPACITY, CHANNELS };
enum Model { HSV_MODEL, RGB_MODEL, OPACITY_MODEL };

// One row of controls. The four numbers set up the adjustment behind the scale, and lower and
// upper also bound what is typed in the entry. The model picks the handler that both controls
// share.
struct Channel {
  const char *label;
  float lower, upper, step, page;
  Model model;
};

// Entries must stand in the order of the channel indices, because a row is looked up by index
// alone.
const Channel channels[CHANNELS] = {
    {"Hue:", 0, 360, 1, 10, HSV_MODEL},
    {"Saturation:", 0, 1, 0.01f, 0.01f, HSV_MODEL},
    {"Value:", 0, 1, 0.01f, 0.01f, HSV_MODEL},
    {"Red:", 0, 1, 0.01f, 0.01f, RGB_MODEL},
    {"Green:", 0, 1, 0.01f, 0.01f, RGB_MODEL},
    {"Blue:", 0, 1, 0.01f, 0.01f, RGB_MODEL},
    {"Opacity:", 0, 1, 0.01f, 0.01f, OPACITY_MODEL}};

// Keys of the data hung on the child widgets. Handlers receive just a widget, so the owner and the
// channel are found again through these keys.
const char *const COLORSEL_KEY = "_RuxColorSelection";
const char *const INDEX_KEY = "rux-value-index";
const char *const DRAG_WINDOW_KEY = "rux-color-selection-drag-window";
const char *const COLOR_TARGET = "application/x-color";

constexpr ilvouint32 DELAY_MS = 300;

enum { COLOR_CHANGED, LAST_SIGNAL };
ilvouint colorsel_signals[LAST_SIGNAL];
RuxWidgetClass *parent_class = nullptr;

// An unchecked cast: the caller must know that the pointer is a colour selection.
RuxColorSelection *as_colorsel(ilvopointer object) {
  return static_cast<RuxColorSelection *>(object);
}
RuxWidget *as_widget(RuxColorSelection *colorsel) {
  return reinterpret_cast<RuxWidget *>(colorsel);
}
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }

// Works for the areas, scales and entries, which get the back pointer when they are built. The
// pointer is plain data and holds no reference set up here.
RuxColorSelection *colorsel_of(RuxWidget *part) {
  return as_colorsel(rux_object_get_data(as_object(part), COLORSEL_KEY));
}
// Undoes the packing in build_channel_rows, where the channel number itself is stored as the
// pointer value. Nothing is allocated for it.
int index_of(RuxWidget *control) {
  return int(reinterpret_cast<intptr_t>(rux_object_get_data(as_object(control), INDEX_KEY)));
}

// Callers convert to both models before they emit, so a listener that asks for the colour gets a
// finished one.
void emit_changed(RuxColorSelection *colorsel) {
  rux_signal_emit(as_object(colorsel), colorsel_signals[COLOR_CHANGED]);
}

// ---------------------------------------------------------------------------
// Colour models

void rgb_to_hsv(const double *rgb, double *hsv) {
  double r = rgb[0], g = rgb[1], b = rgb[2];
  // Value is the largest component and saturation the spread relative to it. Black has max 0, and
  // the test for it avoids a division by zero and gives saturation 0.
  double max = std::max({r, g, b}), min = std::min({r, g, b});
  double delta = max - min;
  double saturation = max != 0 ? delta / max : 0;
  // A grey has no hue, and -1 marks that; hsv_to_rgb knows the mark. Delta is zero in that case,
  // so the divisions below are reached just for real colours.
  double hue = -1;
  if (saturation != 0) {
    // The largest component fixes the third of the circle and the other two the offset in it, in
    // units of 60 degrees. For (0.4, 0.6, 0.8) blue is largest and delta is 0.4, so the hue is 4 -
    // 0.5 = 3.5, that is 210 degrees.
    if (r == max)
      hue = (g - b) / delta;
    else if (g == max)
      hue = 2 + (b - r) / delta;
    else
      hue = 4 + (r - g) / delta;
    hue *= 60;
    // A red with more blue than green comes out negative: (1, 0, 0.5) gives -0.5, then -30, and is
    // turned to 330.
    if (hue < 0) hue += 360;
  }
  hsv[0] = hue;
  hsv[1] = saturation;
  hsv[2] = max;
}

// Splits the hue circle into six sextants of 60 degrees; within each, one component is v, one is p
// and the third moves between them. For hue 210, saturation 0.5 and value 0.8, h is 3.5, so i is 3
// and f 0.5; p is 0.4, q is 0.6, and row 3 gives (0.4, 0.6, 0.8).
void hsv_to_rgb(const double *hsv, double *rgb) {
  double hue = hsv[0], s = hsv[1], v = hsv[2];
  if (s == 0) s = 0.000001;
  // The mark for a colour without hue: the result is a grey of brightness v, whatever the
  // saturation says.
  if (hue == -1) {
    rgb[0] = rgb[1] = rgb[2] = v;
    return;
  }
  // The hue scale and the wheel both reach 360, which is the same red as 0. Without this step i
  // would be 6, the clamp below would choose row 5 with f at 0, and full red would turn into
  // magenta.
  if (hue == 360) hue = 0;
  double h = hue / 60;
  int i = int(h);
  double f = h - i;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  const double sextants[6][3] = {{v, t, p}, {q, v, p}, {p, v, t},
                                 {p, q, v}, {t, p, v}, {v, p, q}};
  // The clamp keeps the index inside the table for any hue that gets past the cases above.
  const double *chosen = sextants[std::clamp(i, 0, 5)];
  std::copy(chosen, chosen + 3, rgb);
}

// Call it after any change to hue, saturation or value, before the sample or the RGB controls are
// refreshed, since those read the RGB half.
void rgb_from_hsv(RuxColorSelection *colorsel) {
  hsv_to_rgb(&colorsel->values[HUE], &colorsel->values[RED]);
}
// The counterpart for a change to red, green or blue. For a grey it sets the hue to -1, so the hue
// held before is lost.
void hsv_from_rgb(RuxColorSelection *colorsel) {
  rgb_to_hsv(&colorsel->values[RED], &colorsel->values[HUE]);
}

// Clamps first, then cuts off the fraction: 0.5 becomes 127, and just a full 1.0 becomes 255.
ilvouchar byte_of(double component) { return ilvouchar(std::clamp(component, 0.0, 1.0) * 255); }

// ---------------------------------------------------------------------------
// The controls: set without feedback

void set_scale(RuxColorSelection *colorsel, int index) {
  RuxWidget *scale = colorsel->scales[index];
  RuxAdjustment *adjustment = rux_range_get_adjustment(RUX_RANGE(scale));
  // The adjustment holds a float, so a value later read back from the scale may differ from the
  // double in values[] in its last digits.
  adjustment->value = ilvofloat(colorsel->values[index]);
  // The channel handler is connected to the adjustment with the scale as its data, so blocking by
  // that data silences it while other listeners of the adjustment still hear the change. The
  // slider is then updated by an explicit call. Block and unblock must stay paired, or the scale
  // would stop answering the user.
  rux_signal_handler_block_by_data(as_object(adjustment), scale);
  rux_signal_emit_by_name(as_object(adjustment), "value_changed");
  rux_signal_handler_unblock_by_data(as_object(adjustment), scale);
  rux_range_slider_update(RUX_RANGE(scale));
}

// The text is rounded to two decimals but values[] keeps full precision: 0.3333 shows as 0.33. The
// block matters for this too, as the handler would otherwise read the rounded text back as the
// colour.
void set_entry(RuxColorSelection *colorsel, int index) {
  RuxWidget *entry = colorsel->entries[index];
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", colorsel->values[index]);
  rux_signal_handler_block_by_data(as_object(entry), entry);
  rux_entry_set_text(RUX_ENTRY(entry), text);
  rux_signal_handler_unblock_by_data(as_object(entry), entry);
}

// Both ends are included, so first and last may be the same channel. The two flags let a handler
// leave out the kind of control the user is working in.
void set_controls(RuxColorSelection *colorsel, int first, int last, bool scales, bool entries) {
  for (int i = first; i <= last; i++) {
    if (scales) set_scale(colorsel, i);
    if (entries) set_entry(colorsel, i);
  }
}

void set_hsv_controls(RuxColorSelection *colorsel) {
  set_controls(colorsel, HUE, VALUE, true, true);
}
void set_rgb_controls(RuxColorSelection *colorsel) {
  set_controls(colorsel, RED, BLUE, true, true);
}

// ---------------------------------------------------------------------------
// Pictures

void size_of(RuxWidget *area, int &width, int &height) {
  width = area->allocation.width;
  height = area->allocation.height;
}

bool drawable(RuxWidget *widget) { return RUX_WIDGET_DRAWABLE(widget); }

// Draws a single row from the left edge. Callers refill the same buffer for the next y, so they
// rely on the preview having taken the pixels by the time this returns.
void draw_rows(RuxWidget *area, ilvouchar *row, int width, int y) {
  rux_preview_draw_row(RUX_PREVIEW(area), row, 0, y, width);
}

// Where a wheel pixel lies in hue and saturation; a saturation above 1 is
// outside the wheel.
void wheel_colour_at(int width, int height, double x, double y, double &hue, double &saturation) {
  double cx = width / 2.0, cy = height / 2.0;
  // Offsets are scaled by the half sizes, so an area that is not square gives an ellipse whose rim
  // is still at distance 1. Both sizes are divisors here and must be positive.
  double dx = (x - cx) / cx, dy = (y - cy) / cy;
  double r = std::sqrt(dx * dx + dy * dy);
  // Hue runs from 180 at the bottom through 270 at the right to 360 at the top, and 90 lies at the
  // left. In a 132 by 132 wheel the point (99, 66) has dx 0.5 and dy 0, which gives hue 270 and
  // saturation 0.5. The centre has no angle and takes hue 0. toggle_wheel_marker holds the inverse
  // and must change together with this.
  hue = r != 0 ? std::atan2(dx / r, dy / r) * 180 / M_PI + 180 : 0;
  saturation = r != 0 ? r : 0.00001;
}

// A one-bit mask of an ellipse of the window's size, made its shape.
void shape_wheel(RuxWidget *wheel, int width, int height) {
  // Without a window there is nothing to shape. That happens when an allocation comes before
  // realization; the map handler builds the wheel again and the shape is set then.
  if (!wheel->window || width <= 0 || height <= 0) return;
  NoxBitmap *mask = nox_pixmap_new(wheel->window, width, height, 1);
  NoxGC *gc = nox_gc_new(mask);
  NoxColor pixel = {};
  nox_gc_set_foreground(gc, &pixel);
  // The new mask is cleared to 0 first, so that just what the arcs below set to 1 remains part of
  // the window.
  nox_draw_rectangle(mask, gc, TRUE, 0, 0, width, height);
  pixel.pixel = 1;
  nox_gc_set_foreground(gc, &pixel);
  nox_draw_arc(mask, gc, TRUE, 0, 0, width, height, 0, 360 * 64);
  // The outlines use the same boxes and angles as draw_wheel_arcs, so the rim drawn there lies
  // inside the shape and is not cut off. Angles are in 64ths of a degree.
  nox_draw_arc(mask, gc, FALSE, 1, 1, width - 1, height - 1, 30 * 64, 180 * 64);
  nox_draw_arc(mask, gc, FALSE, 0, 0, width, height, 30 * 64, 180 * 64);
  nox_draw_arc(mask, gc, FALSE, 1, 1, width - 1, height - 1, 210 * 64, 180 * 64);
  nox_draw_arc(mask, gc, FALSE, 0, 0, width, height, 210 * 64, 180 * 64);
  nox_window_shape_combine_mask(wheel->window, mask, 0, 0);
  nox_gc_unref(gc);
  nox_pixmap_unref(mask);
}

// Computes the wheel at full value whatever the current colour is, so it needs building for a new
// size or a mapping but not for a colour change. One row buffer serves all rows; before the first
// allocation it is NULL and nothing is built.
void build_wheel(RuxColorSelection *colorsel) {
  RuxWidget *wheel = colorsel->wheel_area;
  int width, height;
  size_of(wheel, width, height);
  if (width <= 0 || height <= 0 || !colorsel->wheel_buffer) return;
  const NoxColor &bg = wheel->style->bg[RUX_STATE_NORMAL];
  for (int y = 0; y < height; y++) {
    ilvouchar *pixel = colorsel->wheel_buffer;
    for (int x = 0; x < width; x++, pixel += 3) {
      double hsv[3] = {0, 0, 1.0}, rgb[3];
      wheel_colour_at(width, height, x, y, hsv[0], hsv[1]);
      // Corners outside the ellipse get the widget's normal background, its 16-bit components
      // reduced to 8 bits.
      if (hsv[1] > 1) {
        pixel[0] = ilvouchar(bg.red >> 8);
        pixel[1] = ilvouchar(bg.green >> 8);
        pixel[2] = ilvouchar(bg.blue >> 8);
        continue;
      }
      hsv_to_rgb(hsv, rgb);
      for (int c = 0; c < 3; c++) pixel[c] = byte_of(rgb[c]);
    }
    draw_rows(wheel, colorsel->wheel_buffer, width, y);
  }
  shape_wheel(wheel, width, height);
  rux_widget_queue_draw(wheel);
}

// Shows the current hue and saturation from full value in the top row to 0 in the bottom one: with
// 132 rows, y = 131 gives 1 - 131/131 = 0. A single row would divide by zero and is given value 1.
// Rebuild it when hue or saturation changes; a change of value alone just moves the marker.
void build_value_bar(RuxColorSelection *colorsel) {
  RuxWidget *bar = colorsel->value_area;
  int width, height;
  size_of(bar, width, height);
  if (width <= 0 || height <= 0 || !colorsel->value_buffer) return;
  for (int y = 0; y < height; y++) {
    double hsv[3] = {colorsel->values[HUE], colorsel->values[SATURATION],
                     height > 1 ? 1 - double(y) / (height - 1) : 1.0};
    double rgb[3];
    hsv_to_rgb(hsv, rgb);
    for (int x = 0; x < width; x++)
      for (int c = 0; c < 3; c++) colorsel->value_buffer[3 * x + c] = byte_of(rgb[c]);
    draw_rows(bar, colorsel->value_buffer, width, y);
  }
  rux_widget_queue_draw(bar);
}

// Old colour left, current right; with opacity each half is a
// checkerboard of 16-pixel squares seen through the colour.
void build_sample(RuxColorSelection *colorsel) {
  RuxWidget *sample = colorsel->sample_area;
  int width, height;
  size_of(sample, width, height);
  if (width <= 0 || height <= 0 || !colorsel->sample_buffer) return;
  for (int y = 0; y < height; y++) {
    ilvouchar *pixel = colorsel->sample_buffer;
    for (int x = 0; x < width; x++, pixel += 3) {
      // The middle column belongs to the old colour: with a width of 169, columns 0 to 84 are old
      // and 85 to 168 current.
      const double *colour = x <= width / 2 ? colorsel->old_values : colorsel->values;
      for (int c = 0; c < 3; c++) {
        double component = byte_of(colour[RED + c]);
        if (colorsel->use_opacity) {
          double o = colour[OPACITY];
          // A square is dark when exactly one of the two coordinates lies in the first half of its
          // 32-pixel period, so the top left square is light.
          bool dark = ((x % 32) < 16) != ((y % 32) < 16);
          // Mixes in byte units. At opacity 0.5 a full component over a dark square gives 0.5 *
          // 128 + 0.5 * 255 = 191.5, stored as 191.
          component = (1 - o) * (dark ? 128 : 192) + o * component;
        }
        pixel[c] = ilvouchar(component);
      }
    }
    draw_rows(sample, colorsel->sample_buffer, width, y);
  }
  rux_widget_queue_draw(sample);
}

// ---------------------------------------------------------------------------
// Markers

NoxGC *marker_gc(NoxGC *&gc, RuxWidget *area) {
  // Created on first use, because a GC needs the area's window. The reference lets the result land
  // in the widget's own field, and colorsel_unrealize resets that field so that a later window
  // gets a new GC. Before realization the result is NULL and the marker functions draw nothing.
  if (!gc && RUX_WIDGET_REALIZED(area)) {
    gc = nox_gc_new(area->window);
    nox_gc_set_function(gc, NOX_INVERT);
  }
  return gc;
}

// Repeated calls cost little, since a GC that exists is kept. The event handlers call it each time
// instead of relying on a realization order among the areas.
void make_gcs(RuxColorSelection *colorsel, bool all) {
  marker_gc(colorsel->value_gc, colorsel->value_area);
  if (!all) return;
  marker_gc(colorsel->wheel_gc, colorsel->wheel_area);
  if (!colorsel->sample_gc && RUX_WIDGET_REALIZED(colorsel->sample_area))
    colorsel->sample_gc = nox_gc_new(colorsel->sample_area->window);
}

// A marker is inverted within the area, or wholly without one.
void clip_marker(NoxGC *gc, NoxRectangle *area) {
  if (area)
    nox_gc_set_clip_rectangle(gc, area);
  else
    nox_gc_set_clip_mask(gc, nullptr);
}

// Takes the position from values[], so the erasing call must come before hue or saturation is
// written and the drawing call after; otherwise the old ring stays and a second one appears. While
// the area is not drawable both calls do nothing, which keeps the pair balanced.
void toggle_wheel_marker(RuxColorSelection *colorsel, NoxRectangle *area = nullptr) {
  RuxWidget *wheel = colorsel->wheel_area;
  NoxGC *gc = marker_gc(colorsel->wheel_gc, wheel);
  if (!gc || !drawable(wheel)) return;
  clip_marker(gc, area);
  int width, height;
  size_of(wheel, width, height);
  // The inverse of wheel_colour_at. Hue 270 with saturation 0.5 in a 132 by 132 wheel gives an
  // angle of 180 degrees, an x offset of 33 and a y offset of 0; less the ring's radius of 4 the
  // box starts at (95, 62), so its centre is (99, 66).
  double angle = (colorsel->values[HUE] - 90) * 2 * M_PI / 360;
  double s = colorsel->values[SATURATION];
  int x = int(std::trunc(std::cos(angle) * (-width / 2.0) * s)) + width / 2 - 4;
  int y = int(std::trunc(std::sin(angle) * (height / 2.0) * s)) + height / 2 - 4;
  nox_draw_arc(wheel->window, gc, FALSE, x, y, 8, 8, 0, 360 * 64);
  // The GC is shared with the unclipped calls, so the clip is taken off again; otherwise the next
  // erase would reach just the last exposed part.
  if (area) clip_marker(gc, nullptr);
}

void toggle_value_marker(RuxColorSelection *colorsel, NoxRectangle *area = nullptr) {
  RuxWidget *bar = colorsel->value_area;
  NoxGC *gc = marker_gc(colorsel->value_gc, bar);
  if (!gc || !drawable(bar)) return;
  clip_marker(gc, area);
  int width, height;
  size_of(bar, width, height);
  int y = int(std::trunc((1 - colorsel->values[VALUE]) * height));
  nox_draw_line(bar->window, gc, 0, y, width, y);
  if (area) clip_marker(gc, nullptr);
}

// Draws the sunken rim, two arcs for one half of the ellipse and two for the other, in the boxes
// that shape_wheel added to the mask.
void draw_wheel_arcs(RuxWidget *wheel) {
  int width, height;
  size_of(wheel, width, height);
  RuxStyle *style = wheel->style;
  NoxWindow *window = wheel->window;
  nox_draw_arc(window, style->black_gc, FALSE, 1, 1, width - 1, height - 1, 30 * 64, 180 * 64);
  nox_draw_arc(window, style->mid_gc[RUX_STATE_NORMAL], FALSE, 0, 0, width, height, 30 * 64,
               180 * 64);
  nox_draw_arc(window, style->bg_gc[RUX_STATE_NORMAL], FALSE, 1, 1, width - 1, height - 1,
               210 * 64, 180 * 64);
  nox_draw_arc(window, style->light_gc[RUX_STATE_NORMAL], FALSE, 0, 0, width, height, 210 * 64,
               180 * 64);
}

// ---------------------------------------------------------------------------
// Positions on the wheel and the bar

void apply_wheel_position(RuxColorSelection *colorsel, int x, int y) {
  // The wheel picture does not depend on the colour, so just the marker moves on it. The value bar
  // does depend on hue and saturation and is built anew, which also brings its marker back through
  // the exposure.
  int width, height;
  size_of(colorsel->wheel_area, width, height);
  toggle_wheel_marker(colorsel);
  double hue, saturation;
  wheel_colour_at(width, height, x, y, hue, saturation);
  colorsel->values[HUE] = hue;
  // During a grab the pointer may leave the wheel. The hue then still follows its direction while
  // the saturation stops at the rim.
  colorsel->values[SATURATION] = std::min(saturation, 1.0);
  rgb_from_hsv(colorsel);
  toggle_wheel_marker(colorsel);
  build_value_bar(colorsel);
  build_sample(colorsel);
  set_hsv_controls(colorsel);
  set_rgb_controls(colorsel);
}

// Changes the value alone. The wheel marker shows hue and saturation, and the bar's picture is
// made from those two, so neither needs work here. The x coordinate has no part in it and is
// unnamed.
void apply_value_position(RuxColorSelection *colorsel, int, int y) {
  int width, height;
  size_of(colorsel->value_area, width, height);
  toggle_value_marker(colorsel);
  // A drag above or below the bar counts as its first or last row. The inner maximum keeps the
  // upper bound from falling below 0 for an empty area.
  y = std::clamp(y, 0, std::max(height - 1, 0));
  colorsel->values[VALUE] = height > 0 ? 1 - double(y) / height : 1.0;
  rgb_from_hsv(colorsel);
  toggle_value_marker(colorsel);
  build_sample(colorsel);
  set_controls(colorsel, VALUE, VALUE, true, true);
  set_rgb_controls(colorsel);
}

// The common path for presses, motion, release and the timer. The signal goes out once, after
// values, pictures and controls agree; the controls are set with their handlers blocked and add no
// signals of their own.
void apply_position(RuxColorSelection *colorsel, RuxWidget *area, int x, int y) {
  if (area == colorsel->wheel_area)
    apply_wheel_position(colorsel, x, y);
  else
    apply_value_position(colorsel, x, y);
  emit_changed(colorsel);
}

// Gives the position relative to the area's own window, as apply_position needs it. Both start at
// 0 so that they hold a value whatever the query writes.
void pointer_in(RuxWidget *area, int &x, int &y) {
  x = y = 0;
  nox_window_get_pointer(area->window, &x, &y, nullptr);
}

void stop_timer(RuxColorSelection *colorsel) {
  // The timer repeats until removed, as delayed_update returns TRUE. The flag guards the removal,
  // so the function may be called with no timer running.
  if (colorsel->timer_active) rux_timeout_remove(colorsel->timer_tag);
  colorsel->timer_active = FALSE;
  colorsel->timer_tag = 0;
}

// The delayed update: follows the pointer every 300 ms while the button
// stays down.
ilvoint delayed_update(ilvopointer data) {
  RuxGlobalLock lock;
  auto *area = static_cast<RuxWidget *>(data);
  // The position is read when the timer fires, not when it was set, so the update uses where the
  // pointer is now.
  int x, y;
  pointer_in(area, x, y);
  apply_position(colorsel_of(area), area, x, y);
  return TRUE;
}

// Events of the wheel and the value bar; exposures are seen after the
// preview has repainted (area_exposed).
ilvoint area_event(RuxWidget *area, NoxEvent *event, RuxColorSelection *colorsel) {
  bool wheel = area == colorsel->wheel_area;
  make_gcs(colorsel, wheel);
  switch (event->type) {
    case NOX_BUTTON_PRESS:
      // With the grab, motion and release come to this area even when the pointer has left it. The
      // release case must undo it.
      rux_grab_add(area);
      apply_position(colorsel, area, int(event->button.x), int(event->button.y));
      break;
    case NOX_MOTION_NOTIFY: {
      if (!(event->motion.state & (NOX_BUTTON1_MASK | NOX_BUTTON2_MASK | NOX_BUTTON3_MASK)))
        break;
      int x = int(event->motion.x), y = int(event->motion.y);
      // A hint says that the pointer moved without being a reliable position, and coordinates from
      // another window have another origin. In both cases the pointer is asked for afresh.
      if (event->motion.is_hint || event->motion.window != area->window) pointer_in(area, x, y);
      switch (colorsel->policy) {
        case RUX_UPDATE_CONTINUOUS: apply_position(colorsel, area, x, y); break;
        case RUX_UPDATE_DELAYED:
          // Each motion restarts the timer, so the first update waits until no motion has come for
          // 300 ms. From then on the timer repeats until the release or unrealization stops it.
          stop_timer(colorsel);
          colorsel->timer_tag = rux_timeout_add(DELAY_MS, delayed_update, area);
          colorsel->timer_active = TRUE;
          break;
        // Under the remaining policy the drag itself changes nothing, and the colour is taken at
        // press and release.
        default: break;
      }
      break;
    }
    case NOX_BUTTON_RELEASE: {
      rux_grab_remove(area);
      // The timer stops before the final position is applied, so no delayed update can follow the
      // release.
      stop_timer(colorsel);
      int x = int(event->button.x), y = int(event->button.y);
      if (event->button.window != area->window) pointer_in(area, x, y);
      apply_position(colorsel, area, x, y);
      break;
    }
    default: break;
  }
  // FALSE lets the event go on to the other handlers, among them the expose handling that
  // area_exposed builds on.
  return FALSE;
}

// Connected to run after the preview's own handler. The rim is drawn before the marker, because an
// inversion must come last: anything painted over it would be inverted wrongly by the next erase.
ilvoint area_exposed(RuxWidget *area, NoxEventExpose *event, RuxColorSelection *colorsel) {
  if (area == colorsel->wheel_area) {
    make_gcs(colorsel, true);
    draw_wheel_arcs(area);
    toggle_wheel_marker(colorsel, &event->area);
  } else {
    make_gcs(colorsel, false);
    toggle_value_marker(colorsel, &event->area);
  }
  return FALSE;
}

// Builds the pictures again once the window exists, which also gives the wheel its shape. The
// sample has no map handler of its own, so it is built along with the wheel.
void area_mapped(RuxWidget *area, RuxColorSelection *colorsel) {
  if (area == colorsel->wheel_area) {
    build_wheel(colorsel);
    build_sample(colorsel);
  } else {
    build_value_bar(colorsel);
  }
}

// A new allocation gets new row buffers and a new picture.
void area_allocated(RuxWidget *area, RuxAllocation *, RuxColorSelection *colorsel) {
  // Three bytes for each pixel of one row. The minimum of one pixel keeps the request above zero
  // bytes. The buffers belong to the colour selection and are freed in colorsel_finalize.
  size_t row = size_t(std::max<int>(area->allocation.width, 1)) * 3;
  if (area == colorsel->wheel_area) {
    colorsel->wheel_buffer = ilvo_renew(ilvouchar, colorsel->wheel_buffer, row);
    build_wheel(colorsel);
  } else if (area == colorsel->value_area) {
    colorsel->value_buffer = ilvo_renew(ilvouchar, colorsel->value_buffer, row);
    build_value_bar(colorsel);
  } else {
    colorsel->sample_buffer = ilvo_renew(ilvouchar, colorsel->sample_buffer, row);
    build_sample(colorsel);
  }
}

// ---------------------------------------------------------------------------
// Channel handlers: a scale or an entry moved by the user

// An entry's text as a number of its channel: text that is none reads as
// 0, and the value is kept to the channel's range.
double entry_value(RuxWidget *entry, int index) {
  double value = std::strtod(rux_entry_get_text(RUX_ENTRY(entry)), nullptr);
  // strtod accepts the word nan, and a clamp would let it through, so it is caught first. Infinity
  // is left to the clamp: an infinite or too large hue, such as 400, becomes 360.
  if (std::isnan(value)) value = 0;
  return std::clamp(value, double(channels[index].lower), double(channels[index].upper));
}

// Besides the value it reports which kind of control moved, so that the caller can refresh the
// other kind.
double control_value(RuxWidget *control, int index, bool &from_scale) {
  from_scale = RUX_IS_SCALE(control);
  if (from_scale) return rux_range_get_adjustment(RUX_RANGE(control))->value;
  return entry_value(control, index);
}

// Serves the scale and the entry of hue, saturation and value. The handler is connected through
// the object form, so it receives the control itself even where the signal comes from the
// adjustment. A control that is not drawable is ignored.
void hsv_changed(RuxWidget *control) {
  if (!drawable(control)) return;
  RuxColorSelection *colorsel = colorsel_of(control);
  int index = index_of(control);
  bool from_scale;
  double value = control_value(control, index, from_scale);
  // Value moves the line on the bar; hue and saturation move the ring on the wheel. The marker
  // chosen must be the same before and after the change.
  auto toggle = index == VALUE ? toggle_value_marker : toggle_wheel_marker;
  // The area is passed explicitly because a call through a function pointer has no default
  // arguments.
  toggle(colorsel, nullptr);
  colorsel->values[index] = value;
  rgb_from_hsv(colorsel);
  toggle(colorsel, nullptr);
  if (index != VALUE) build_value_bar(colorsel);
  build_sample(colorsel);
  // The signal goes out here before the other controls are set. Listeners see the new colour in
  // both models, while some scales and entries may still show the old one.
  emit_changed(colorsel);
  // A moved scale refreshes the three entries, and an edited entry the three scales. The control
  // in use is left alone, so text being typed is not rewritten under the cursor.
  set_controls(colorsel, HUE, VALUE, !from_scale, from_scale);
  set_rgb_controls(colorsel);
}

// Any RGB change may alter hue, saturation and value together. The wheel keeps its picture, so its
// marker is erased and drawn by hand; the bar is rebuilt and repainted whole, and its exposure
// draws the marker at the new value.
void rgb_changed(RuxWidget *control) {
  if (!drawable(control)) return;
  RuxColorSelection *colorsel = colorsel_of(control);
  int index = index_of(control);
  bool from_scale;
  double value = control_value(control, index, from_scale);
  toggle_wheel_marker(colorsel);
  colorsel->values[index] = value;
  hsv_from_rgb(colorsel);
  toggle_wheel_marker(colorsel);
  build_value_bar(colorsel);
  build_sample(colorsel);
  emit_changed(colorsel);
  set_controls(colorsel, RED, BLUE, !from_scale, from_scale);
  set_hsv_controls(colorsel);
}

// Opacity belongs to neither model, so there is no conversion and no marker to move; just the
// sample looks different.
void opacity_changed(RuxWidget *control) {
  RuxColorSelection *colorsel = colorsel_of(control);
  bool from_scale;
  colorsel->values[OPACITY] = control_value(control, OPACITY, from_scale);
  set_controls(colorsel, OPACITY, OPACITY, !from_scale, from_scale);
  build_sample(colorsel);
  emit_changed(colorsel);
}

// The caller connects the same handler to a channel's adjustment and to its entry.
RuxSignalFunc handler_of(Model model) {
  switch (model) {
    case HSV_MODEL: return RUX_SIGNAL_FUNC(hsv_changed);
    case RGB_MODEL: return RUX_SIGNAL_FUNC(rgb_changed);
    default: return RUX_SIGNAL_FUNC(opacity_changed);
  }
}

// ---------------------------------------------------------------------------
// Drag and drop of the colour, 16 bits a channel

void sample_drag_begin(RuxWidget *sample, NoxDragContext *context, RuxColorSelection *colorsel) {
  RuxWidget *icon = rux_window_new(RUX_WINDOW_POPUP);
  rux_widget_set_usize(icon, 48, 32);
  rux_widget_set_app_paintable(icon, TRUE);
  // Realized at once, because its window is needed below for the background colour.
  rux_widget_realize(icon);
  // The sample owns the icon window through this data: removing it in sample_drag_end, or setting
  // new data under the key, destroys the window.
  rux_object_set_data_full(as_object(sample), DRAG_WINDOW_KEY, icon,
                           reinterpret_cast<IlvoDestroyNotify>(rux_widget_destroy));
  NoxColor colour = {};
  colour.red = ilvouint16(colorsel->values[RED] * 65535);
  colour.green = ilvouint16(colorsel->values[GREEN] * 65535);
  colour.blue = ilvouint16(colorsel->values[BLUE] * 65535);
  nox_color_alloc(rux_widget_get_colormap(icon), &colour);
  nox_window_set_background(icon->window, &colour);
  rux_drag_set_icon_widget(context, icon, -2, -2);
}

void sample_drag_end(RuxWidget *sample, NoxDragContext *, RuxColorSelection *) {
  // Removing the data runs the destroy function given in sample_drag_begin, so no explicit destroy
  // is needed.
  rux_object_remove_data(as_object(sample), DRAG_WINDOW_KEY);
}

void sample_drag_data_get(RuxWidget *, NoxDragContext *, RuxSelectionData *data, ilvouint,
                          ilvouint, RuxColorSelection *colorsel) {
  const double *v = colorsel->values;
  // The order is red, green, blue, opacity, and with opacity off the fourth channel is sent as
  // fully opaque. Fractions are cut off: 0.5 travels as 32767 and comes back as about 0.49999.
  ilvouint16 colour[4] = {ilvouint16(v[RED] * 65535), ilvouint16(v[GREEN] * 65535),
                          ilvouint16(v[BLUE] * 65535),
                          ilvouint16(colorsel->use_opacity ? v[OPACITY] * 65535 : 65535)};
  rux_selection_data_set(data, nox_atom_intern(COLOR_TARGET, FALSE), 16,
                         reinterpret_cast<ilvouchar *>(colour), sizeof colour);
}

void sample_drag_data_received(RuxWidget *, NoxDragContext *, ilvoint, ilvoint,
                               RuxSelectionData *data, ilvouint, ilvouint,
                               RuxColorSelection *colorsel) {
  // A negative length means that no data came, and is passed over silently. Other data must be
  // exactly four 16-bit channels, 8 bytes, as sample_drag_data_get sends them.
  if (data->length < 0) return;
  if (data->format != 16 || data->length != 8) {
    ilvo_warning("Received invalid color data\n");
    return;
  }
  ilvouint16 colour[4];
  // Copied into a proper array, since the byte buffer need not be aligned for 16-bit access.
  std::memcpy(colour, data->data, sizeof colour);
  double values[4];
  for (int i = 0; i < 4; i++) values[i] = colour[i] / 65535.0;
  // Goes through the public function, so the colour held so far becomes the old half of the
  // sample. The fourth value is read just when opacity is in use.
  rux_color_selection_set_color(colorsel, values);
}

// ---------------------------------------------------------------------------
// Building

RuxWidget *new_area(RuxColorSelection *colorsel, int width, int height) {
  RuxWidget *area = rux_preview_new(RUX_PREVIEW_COLOR);
  rux_preview_size(RUX_PREVIEW(area), width, height);
  rux_preview_set_expand(RUX_PREVIEW(area), TRUE);
  rux_object_set_data(as_object(area), COLORSEL_KEY, colorsel);
  // Connected after the default handling, so area_allocated finds the new size already in the
  // widget.
  rux_signal_connect_after(as_object(area), "size_allocate", RUX_SIGNAL_FUNC(area_allocated),
                           colorsel);
  return area;
}

RuxWidget *new_picker_area(RuxColorSelection *colorsel, int width, int height) {
  RuxWidget *area = new_area(colorsel, width, height);
  rux_widget_add_events(area, NoxEventMask(NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                                           NOX_BUTTON_MOTION_MASK |
                                           NOX_POINTER_MOTION_HINT_MASK));
  // The general event signal covers press, motion and release in one handler. The expose handler
  // is connected to run after the default one, since the marker has to go on top of the repainted
  // preview.
  rux_signal_connect(as_object(area), "event", RUX_SIGNAL_FUNC(area_event), colorsel);
  rux_signal_connect_after(as_object(area), "expose_event", RUX_SIGNAL_FUNC(area_exposed),
                           colorsel);
  rux_signal_connect_after(as_object(area), "map", RUX_SIGNAL_FUNC(area_mapped), colorsel);
  return area;
}

RuxWidget *framed(RuxWidget *child) {
  RuxWidget *frame = rux_frame_new(nullptr);
  rux_frame_set_shadow_type(RUX_FRAME(frame), RUX_SHADOW_IN);
  rux_container_add(RUX_CONTAINER(frame), child);
  return frame;
}

void build_pickers(RuxColorSelection *colorsel, RuxWidget *row) {
  RuxWidget *column = rux_vbox_new(FALSE, 5);
  rux_container_add(RUX_CONTAINER(row), column);
  RuxWidget *pickers = rux_hbox_new(FALSE, 5);
  rux_container_add(RUX_CONTAINER(column), pickers);

  // The area handlers tell the areas apart by comparing with these fields, so each must be
  // assigned before its area can be allocated, mapped or exposed.
  colorsel->wheel_area = new_picker_area(colorsel, 132, 132);
  rux_container_add(RUX_CONTAINER(pickers), colorsel->wheel_area);
  colorsel->value_area = new_picker_area(colorsel, 32, 132);
  RuxWidget *value_frame = framed(colorsel->value_area);
  rux_container_set_border_width(RUX_CONTAINER(value_frame), 0);
  rux_box_pack_start(RUX_BOX(pickers), value_frame, FALSE, FALSE, 0);

  colorsel->sample_area = new_area(colorsel, 169, 28);
  // The sample takes no colour from clicks; its button and motion events serve the drag that
  // colorsel_realize sets up.
  rux_widget_add_events(colorsel->sample_area,
                        NoxEventMask(NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                                     NOX_BUTTON_MOTION_MASK | NOX_ENTER_NOTIFY_MASK |
                                     NOX_LEAVE_NOTIFY_MASK));
  RuxObject *sample = as_object(colorsel->sample_area);
  rux_signal_connect(sample, "drag_begin", RUX_SIGNAL_FUNC(sample_drag_begin), colorsel);
  rux_signal_connect(sample, "drag_end", RUX_SIGNAL_FUNC(sample_drag_end), colorsel);
  rux_signal_connect(sample, "drag_data_get", RUX_SIGNAL_FUNC(sample_drag_data_get), colorsel);
  rux_signal_connect(sample, "drag_data_received", RUX_SIGNAL_FUNC(sample_drag_data_received),
                     colorsel);
  rux_box_pack_start(RUX_BOX(column), framed(colorsel->sample_area), FALSE, FALSE, 0);
  rux_widget_show_all(column);
}

void build_channel_rows(RuxColorSelection *colorsel, RuxWidget *row) {
  RuxWidget *table = rux_table_new(CHANNELS, 3, FALSE);
  rux_table_set_col_spacings(RUX_TABLE(table), 3);
  rux_box_pack_start(RUX_BOX(row), table, FALSE, FALSE, 0);
  for (int i = 0; i < CHANNELS; i++) {
    const Channel &c = channels[i];
    RuxTable *grid = RUX_TABLE(table);
    ilvouint top = ilvouint(i);
    RuxWidget *label = rux_label_new(dgettext("rux+", c.label));
    rux_misc_set_alignment(RUX_MISC(label), 1.0f, 0.5f);
    rux_table_attach_defaults(grid, label, 0, 1, top, top + 1);

    RuxObject *adjustment = rux_adjustment_new(ilvofloat(colorsel->values[i]), c.lower, c.upper,
                                               c.step, c.page, 0);
    RuxWidget *scale = rux_hscale_new(RUX_ADJUSTMENT(adjustment));
    rux_widget_set_usize(scale, 128, -1);
    rux_scale_set_value_pos(RUX_SCALE(scale), RUX_POS_TOP);
    rux_scale_set_draw_value(RUX_SCALE(scale), FALSE);
    rux_scale_set_digits(RUX_SCALE(scale), 2);
    // The scales follow the same policy as the wheel and the bar, so it must be set before the
    // rows are built.
    rux_range_set_update_policy(RUX_RANGE(scale), colorsel->policy);
    rux_table_attach_defaults(grid, scale, 1, 2, top, top + 1);

    RuxWidget *entry = rux_entry_new();
    rux_widget_set_usize(entry, 40, -1);
    rux_table_attach_defaults(grid, entry, 2, 3, top, top + 1);

    // The fields and the data must be in place before set_entry and before any handler can run,
    // since both look the control up through them.
    colorsel->scales[i] = scale;
    colorsel->entries[i] = entry;
    for (RuxWidget *control : {scale, entry}) {
      rux_object_set_data(as_object(control), COLORSEL_KEY, colorsel);
      // The number is stored in the pointer itself, so there is nothing to free.
      rux_object_set_data(as_object(control), INDEX_KEY,
                          reinterpret_cast<ilvopointer>(intptr_t(i)));
    }
    // The signal comes from the adjustment, but the scale is named as the object: the handler
    // receives it as its argument, and set_scale blocks by it.
    rux_signal_connect_object(adjustment, "value_changed", handler_of(c.model),
                              as_object(scale));
    rux_signal_connect_object(as_object(entry), "changed", handler_of(c.model),
                              as_object(entry));
    set_entry(colorsel, i);
    // The opacity row is built and connected like the others but stays hidden until opacity is
    // turned on. Its label is kept because the functions that show and hide the row need it.
    if (i == OPACITY) {
      colorsel->opacity_label = label;
      continue;
    }
    rux_widget_show(label);
    rux_widget_show(scale);
    rux_widget_show(entry);
  }
  rux_widget_show(table);
}

void colorsel_init(ilvopointer object, ilvopointer) {
  RuxColorSelection *colorsel = as_colorsel(object);
  colorsel->policy = RUX_UPDATE_CONTINUOUS;
  colorsel->use_opacity = FALSE;
  colorsel->timer_active = FALSE;
  colorsel->timer_tag = 0;
  colorsel->wheel_gc = colorsel->value_gc = colorsel->sample_gc = nullptr;
  colorsel->wheel_buffer = colorsel->value_buffer = colorsel->sample_buffer = nullptr;
  // The colour starts as opaque white in both halves of the sample. Values and policy must be set
  // before the controls are built, because build_channel_rows reads both.
  colorsel->values[RED] = colorsel->values[GREEN] = colorsel->values[BLUE] = 1.0;
  colorsel->values[OPACITY] = 1.0;
  hsv_from_rgb(colorsel);
  std::copy(colorsel->values, colorsel->values + CHANNELS, colorsel->old_values);

  RuxWidget *row = rux_hbox_new(FALSE, 5);
  rux_container_set_border_width(RUX_CONTAINER(row), 5);
  rux_container_add(RUX_CONTAINER(colorsel), row);
  build_pickers(colorsel, row);
  build_channel_rows(colorsel, row);
  rux_widget_show(row);
}

void colorsel_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_COLOR_SELECTION (widget));
  parent_class->realize(widget);
  // The sample is both a source and a target for the same data type, so a colour can be dragged
  // between two selections. Drops are taken as copies.
  RuxWidget *sample = as_colorsel(widget)->sample_area;
  RuxTargetEntry target = {const_cast<ilvochar *>(COLOR_TARGET), 0, 0};
  rux_drag_dest_set(sample, RUX_DEST_DEFAULT_ALL, &target, 1, NOX_ACTION_COPY);
  rux_drag_source_set(sample, NoxModifierType(NOX_BUTTON1_MASK | NOX_BUTTON3_MASK), &target, 1,
                      NoxDragAction(NOX_ACTION_COPY | NOX_ACTION_MOVE));
}

// Showing everything leaves the opacity row to rux_color_selection_set_opacity.
void colorsel_show_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_COLOR_SELECTION (widget));
  // The parent shows the opacity row too, so it is hidden again afterwards unless opacity is in
  // use.
  parent_class->show_all(widget);
  RuxColorSelection *colorsel = as_colorsel(widget);
  if (colorsel->use_opacity) return;
  rux_widget_hide(colorsel->opacity_label);
  rux_widget_hide(colorsel->scales[OPACITY]);
  rux_widget_hide(colorsel->entries[OPACITY]);
}

// Clearing the field is what makes marker_gc create a new GC when the widget is realized again.
void release_gc(NoxGC *&gc) {
  if (gc) nox_gc_unref(gc);
  gc = nullptr;
}

// A drag under way when the widget goes takes its timer along.
void colorsel_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_COLOR_SELECTION (widget));
  RuxColorSelection *colorsel = as_colorsel(widget);
  // The timer must go first: delayed_update asks for the pointer in the area's window and draws
  // there. The GCs were made for those windows and are released before the parent's handler runs.
  // The row buffers stay, so a later mapping can build the pictures without a new allocation.
  stop_timer(colorsel);
  release_gc(colorsel->value_gc);
  release_gc(colorsel->wheel_gc);
  release_gc(colorsel->sample_gc);
  parent_class->unrealize(widget);
}

void colorsel_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_COLOR_SELECTION (object));
  RuxColorSelection *colorsel = as_colorsel(object);
  ilvo_free(colorsel->wheel_buffer);
  ilvo_free(colorsel->value_buffer);
  ilvo_free(colorsel->sample_buffer);
  // Chained last, because the buffers are reached through the object and it must not be used after
  // the parent's finalizer.
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void colorsel_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  // Kept for the overridden methods, which chain to the box's own realize, unrealize, show_all and
  // finalize.
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(rux_vbox_get_type()));
  colorsel_signals[COLOR_CHANGED] = rux_signal_new(
      "color_changed", RUX_RUN_FIRST, object_class->type,
      RUX_SIGNAL_OFFSET(RuxColorSelectionClass, color_changed), rux_marshal_none__none,
      RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, colorsel_signals, LAST_SIGNAL);
  object_class->finalize = colorsel_finalize;
  widget_class->realize = colorsel_realize;
  widget_class->unrealize = colorsel_unrealize;
  widget_class->show_all = colorsel_show_all;
}

// ---------------------------------------------------------------------------
// The dialog

RuxWidget *dialog_button(RuxWidget *box, const char *label) {
  RuxWidget *button = rux_button_new_with_label(dgettext("rux+", label));
  // The flag must be set before the button can be made the default, as dialog_init does with the
  // OK button.
  RUX_WIDGET_SET_FLAGS(button, RUX_CAN_DEFAULT);
  rux_box_pack_start(RUX_BOX(box), button, TRUE, TRUE, 0);
  rux_widget_show(button);
  return button;
}

// The colours are computed for the RGB renderer, so the dialog and all
// it holds use its visual and colour map.
void dialog_init(ilvopointer object, ilvopointer) {
  auto *dialog = static_cast<RuxColorSelectionDialog *>(object);
  RuxWidget *window = reinterpret_cast<RuxWidget *>(dialog);
  NoxVisual *visual = nox_rgb_get_visual();
  NoxColormap *colormap = nox_rgb_get_cmap();
  rux_widget_set_visual(window, visual);
  rux_widget_set_colormap(window, colormap);
  // The window exists already and gets the visual and colour map directly; the pushes apply to the
  // widgets created from here on. Each push needs its pop at the end, in reverse order, or widgets
  // created later elsewhere would inherit them.
  rux_widget_push_visual(visual);
  rux_widget_push_colormap(colormap);

  dialog->main_vbox = rux_vbox_new(FALSE, 10);
  rux_container_set_border_width(RUX_CONTAINER(window), 10);
  rux_container_add(RUX_CONTAINER(window), dialog->main_vbox);
  rux_widget_show(dialog->main_vbox);

  RuxWidget *frame = rux_frame_new(nullptr);
  rux_frame_set_shadow_type(RUX_FRAME(frame), RUX_SHADOW_ETCHED_IN);
  rux_container_add(RUX_CONTAINER(dialog->main_vbox), frame);
  rux_widget_show(frame);
  dialog->colorsel = rux_color_selection_new();
  rux_container_add(RUX_CONTAINER(frame), dialog->colorsel);
  rux_widget_show(dialog->colorsel);

  RuxWidget *buttons = rux_hbutton_box_new();
  rux_button_box_set_layout(RUX_BUTTON_BOX(buttons), RUX_BUTTONBOX_END);
  rux_button_box_set_spacing(RUX_BUTTON_BOX(buttons), 5);
  rux_box_pack_end(RUX_BOX(dialog->main_vbox), buttons, FALSE, FALSE, 0);
  rux_widget_show(buttons);
  dialog->ok_button = dialog_button(buttons, "OK");
  rux_widget_grab_default(dialog->ok_button);
  dialog->extra_button = nullptr;
  dialog->cancel_button = dialog_button(buttons, "Cancel");
  dialog->help_button = dialog_button(buttons, "Help");

  rux_widget_pop_colormap();
  rux_widget_pop_visual();
}

}  // namespace

// Registers the type on the first call and returns the stored id afterwards. The info starts
// zeroed, so fields not set here stay empty.
RuxType rux_color_selection_get_type(void) {
  static RuxType colorsel_type = 0;
  if (!colorsel_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxColorSelection";
    info.object_size = sizeof(RuxColorSelection);
    info.class_size = sizeof(RuxColorSelectionClass);
    info.class_init_func = colorsel_class_init;
    info.object_init_func = colorsel_init;
    colorsel_type = rux_type_unique(rux_vbox_get_type(), &info);
  }
  return colorsel_type;
}

RuxWidget *rux_color_selection_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_color_selection_get_type()));
}

// The wheel and the bar need no call of their own, since area_event reads the policy at each
// motion.
void rux_color_selection_set_update_policy(RuxColorSelection *colorsel, RuxUpdateType policy) {
  ilvo_return_if_fail(colorsel != NULL);
  if (policy == colorsel->policy) return;
  colorsel->policy = policy;
  for (RuxWidget *scale : colorsel->scales) rux_range_set_update_policy(RUX_RANGE(scale), policy);
}

// Takes red, green, blue and, when opacity is in use, a fourth value; without opacity three are
// enough. Components are clamped to 0 to 1, so 1.2 becomes 1. The colour held before moves to the
// old half of the sample. No color_changed signal is emitted.
void rux_color_selection_set_color(RuxColorSelection *colorsel, ilvodouble *color) {
  ilvo_return_if_fail(colorsel != NULL);
  ilvo_return_if_fail(RUX_IS_COLOR_SELECTION (colorsel));
  ilvo_return_if_fail(color != NULL);
  // Tested once, so that the erase and the later drawing of the marker go together. While the
  // widget is not shown the values and controls are still set, and the map handlers build the
  // pictures later.
  bool shown = drawable(as_widget(colorsel));
  if (shown) toggle_wheel_marker(colorsel);
  int last = colorsel->use_opacity ? OPACITY : BLUE;
  for (int i = RED; i <= last; i++) {
    // Just the RGB and opacity part of the old colour is kept up to date; the sample reads nothing
    // else from it.
    colorsel->old_values[i] = colorsel->values[i];
    colorsel->values[i] = std::clamp(color[i - RED], 0.0, 1.0);
  }
  hsv_from_rgb(colorsel);
  set_controls(colorsel, HUE, OPACITY, true, true);
  if (!shown) return;
  build_value_bar(colorsel);
  build_sample(colorsel);
  toggle_wheel_marker(colorsel);
}

// The array needs room for three values, or four when opacity is in use. Without opacity the
// fourth is left untouched.
void rux_color_selection_get_color(RuxColorSelection *colorsel, ilvodouble *color) {
  ilvo_return_if_fail(colorsel != NULL);
  ilvo_return_if_fail(RUX_IS_COLOR_SELECTION (colorsel));
  ilvo_return_if_fail(color != NULL);
  int last = colorsel->use_opacity ? OPACITY : BLUE;
  for (int i = RED; i <= last; i++) color[i - RED] = colorsel->values[i];
}

// Any non-zero argument turns opacity on. Turning it off leaves the stored opacity as it was, so
// it applies again when turned back on.
void rux_color_selection_set_opacity(RuxColorSelection *colorsel, ilvoint use_opacity) {
  ilvo_return_if_fail(colorsel != NULL);
  colorsel->use_opacity = use_opacity != 0;
  RuxWidget *row[3] = {colorsel->opacity_label, colorsel->scales[OPACITY],
                       colorsel->entries[OPACITY]};
  for (RuxWidget *widget : row) {
    if (!colorsel->use_opacity && RUX_WIDGET_VISIBLE(widget)) rux_widget_hide(widget);
    if (colorsel->use_opacity && !RUX_WIDGET_VISIBLE(widget)) rux_widget_show(widget);
  }
  // The sample changes between plain colour and checkerboard, so it is rebuilt at once if visible;
  // otherwise the wheel's map handler will build it.
  if (drawable(colorsel->sample_area)) build_sample(colorsel);
}

// There is no class initializer, since the dialog overrides nothing and adds no signals; its
// content is made for each instance in dialog_init.
RuxType rux_color_selection_dialog_get_type(void) {
  static RuxType dialog_type = 0;
  if (!dialog_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxColorSelectionDialog";
    info.object_size = sizeof(RuxColorSelectionDialog);
    info.class_size = sizeof(RuxColorSelectionDialogClass);
    info.object_init_func = dialog_init;
    dialog_type = rux_type_unique(RUX_TYPE_WINDOW, &info);
  }
  return dialog_type;
}

RuxWidget *rux_color_selection_dialog_new(const ilvochar *title) {
  auto *widget = static_cast<RuxWidget *>(rux_type_new(rux_color_selection_dialog_get_type()));
  rux_window_set_title(RUX_WINDOW(widget), title);
  return widget;
}
