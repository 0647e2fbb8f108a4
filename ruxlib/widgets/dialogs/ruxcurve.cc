// The curve: sampling linear, spline and freehand curves, drawing the
// graph through a backing pixmap, and dragging control points.
//
// The graph area is the allocation less 3 pixels on each side (the radius
// of a control-point dot).  Graph values map to pixel columns and rows
// with to_pixels and back with from_pixels; screen rows grow downwards,
// so a value's row is height - to_pixels (y).
#include "ruxlib/widgets/dialogs/ruxcurve.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/object/ruxmarshallers.h"

namespace {

// The margin on each side of the graph. Window coordinates therefore exceed graph coordinates by
// RADIUS, and stored points already include it.
constexpr int RADIUS = 3;       // of a control-point dot
constexpr int MIN_DISTANCE = 8; // a press this close grabs a point

enum { CURVE_TYPE_CHANGED, LAST_SIGNAL };

ilvouint curve_signals[LAST_SIGNAL];
RuxObjectClass *parent_class = nullptr;

RuxCurve *as_curve(ilvopointer object) { return static_cast<RuxCurve *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }

// Rounds to the nearest of n pixels, so min gives 0 and max gives n - 1: with a range of 0 to 1
// and n = 101, 0.25 gives int(25.5) = 25. The range must not be empty, or this divides by zero;
// rux_curve_set_range insists on min below max.
int to_pixels(float value, float min, float max, int n) {
  return int((value - min) / (max - min) * float(n - 1) + 0.5f);
}

// A graph of one pixel holds only min.
float from_pixels(int pixel, float min, float max, int n) {
  if (n <= 1) return min;
  return min + float(pixel) / float(n - 1) * (max - min);
}

int graph_width(RuxCurve *curve) { return as_widget(curve)->allocation.width - RADIUS * 2; }
// The height by the current allocation. The field graph_height is instead the height that the
// stored points were computed for, and the two differ between a resize and the next sampling.
int graph_height_of(RuxCurve *curve) { return as_widget(curve)->allocation.height - RADIUS * 2; }

void emit_type_changed(RuxCurve *curve) {
  rux_signal_emit(RUX_OBJECT(curve), curve_signals[CURVE_TYPE_CHANGED]);
}

// Resizes the array only. Entries added by growing hold no value until the caller writes them, and
// press relies on the old ones being kept.
void set_control_count(RuxCurve *curve, int count) {
  curve->control_count = count;
  curve->controls = static_cast<ilvofloat(*)[2]>(
      ilvo_realloc(curve->controls, ilvoulong(sizeof(ilvofloat[2])) * ilvoulong(count)));
}

// As with the controls, new points are unset; the callers go on to fill the whole array.
void set_point_count(RuxCurve *curve, int count) {
  curve->point_count = count;
  curve->points = ilvo_renew(NoxPoint, curve->points, count);
}

// The active control points: each one's x lies above the previous one's.
void active_controls(RuxCurve *curve, std::vector<float> *xs, std::vector<float> *ys) {
  // Starts at the very value motion_controls gives a point dragged away, so the strict comparison
  // below skips such a point even when it comes first. Of several controls sharing one x, only the
  // first is taken: 0, 0.5, 0.5, 1 yields 0, 0.5, 1. The strictly rising result keeps the
  // divisions in the spline and linear code away from zero.
  float previous = curve->min_x - 1.0f;
  for (int i = 0; i < curve->control_count; i++) {
    if (curve->controls[i][0] > previous) {
      previous = curve->controls[i][0];
      xs->push_back(curve->controls[i][0]);
      ys->push_back(curve->controls[i][1]);
    }
  }
}

// Second derivatives of the natural cubic spline through the points
// (zero at both ends), by tridiagonal elimination and back substitution.
std::vector<float> spline_solve(const std::vector<float> &x, const std::vector<float> &y) {
  // Needs at least two points, since n - 1 would wrap around for none; curve_vector deals with
  // shorter lists itself. Two points leave all the derivatives at zero, which makes the spline a
  // straight line.
  size_t n = x.size();
  std::vector<float> y2(n, 0.0f), u(n, 0.0f);
  for (size_t i = 1; i + 1 < n; i++) {
    // Forward sweep: y2 and u temporarily hold the factors that express each derivative by the
    // next one. For (0,0), (1,1), (2,0) the one inner step has sig = 0.5 and p = 2, giving y2[1] =
    // -0.25 and u[1] = -3.
    float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    float p = sig * y2[i - 1] + 2.0f;
    y2[i] = (sig - 1.0f) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0f * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  y2[n - 1] = 0.0f;
  // Runs from n - 2 down to 0, testing before the decrement so that the unsigned index never drops
  // below zero within the body. In the example above, y2[1] becomes -0.25 * 0 - 3 = -3.
  for (size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
  return y2;
}

float spline_eval(const std::vector<float> &x, const std::vector<float> &y,
                  const std::vector<float> &y2, float value) {
  // Bisects for the segment holding value; a value equal to an inner control's x starts the
  // segment to its right. Values outside the controls fall to the first or last segment, whose
  // cubic is carried on beyond its end, so results can leave the range and curve_vector clamps
  // them.
  size_t lo = 0, hi = x.size() - 1;
  while (hi - lo > 1) {
    size_t k = (hi + lo) / 2;
    if (x[k] > value)
      hi = k;
    else
      lo = k;
  }
  float h = x[hi] - x[lo];
  ilvo_assert(h > 0.0);
  // a and b are the weights of the two ends and add up to 1. At a control one is 1 and the other
  // 0, the cubic terms vanish, and the curve passes exactly through the point.
  float a = (x[hi] - value) / h;
  float b = (value - x[lo]) / h;
  return a * y[lo] + b * y[hi] +
         ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
}

// The x of sample k; the last sample lies exactly on max_x, so that a
// control point there is met despite rounding.
float sample_x(RuxCurve *curve, int k, int veclen, float dx) {
  return k == veclen - 1 ? curve->max_x : curve->min_x + float(k) * dx;
}

void linear_vector(RuxCurve *curve, const std::vector<float> &xs, const std::vector<float> &ys,
                   int veclen, float dx, ilvofloat vector[]) {
  // Walks samples and controls together: i is the next control to reach, y the running value and
  // slope its change per sample. Samples before the first control get min_y. With controls (0,0)
  // and (1,1), range 0 to 1 and five samples, dx and slope are 0.25 and the result is 0, 0.25,
  // 0.5, 0.75, 1.
  float y = curve->min_y, slope = 0.0f;
  size_t i = 0;
  for (int k = 0; k < veclen; k++) {
    float x = sample_x(curve, k, veclen, dx);
    if (x >= xs[i]) {
      // Beyond the last control the curve falls to min_y, but a sample exactly on it keeps the
      // value reached so far. This is why sample_x returns max_x itself for the last sample:
      // rounding just above it would drop the curve's end to min_y.
      if (x > xs[i]) y = curve->min_y;
      slope = 0.0f;
      if (i + 1 < xs.size()) {
        slope = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) * dx;
        y = ys[i];
        i++;
      }
    }
    vector[k] = y;
    y += slope;
  }
}

// Reads the curve back from the drawn points, so its precision is that of the pixel rows. Rows are
// undone with graph_height, the height they were made for, not with the current allocation.
void free_vector(RuxCurve *curve, int veclen, ilvofloat vector[]) {
  for (int k = 0; k < veclen; k++) {
    if (curve->point_count == 0) {
      vector[k] = 0.0f;
      continue;
    }
    // Scales the sample number to a column, rounding down; as k is below veclen, the column stays
    // below point_count. For 100 points and 256 samples, k = 255 gives 25500 / 256 = 99. The
    // product is taken in 64 bits so that it cannot overflow an int.
    int column = int(ilvoint64(k) * curve->point_count / veclen);
    vector[k] = from_pixels(RADIUS + curve->graph_height - curve->points[column].y,
                            curve->min_y, curve->max_y, curve->graph_height);
  }
}

void curve_vector(RuxCurve *curve, int veclen, ilvofloat vector[]) {
  // A graph one pixel wide asks for a single sample, for which the step would divide by zero.
  float dx = veclen > 1 ? (curve->max_x - curve->min_x) / float(veclen - 1) : 0.0f;
  if (curve->curve_type == RUX_CURVE_TYPE_FREE) {
    free_vector(curve, veclen, vector);
    return;
  }
  std::vector<float> xs, ys;
  active_controls(curve, &xs, &ys);
  // One active control gives a level line at its y, none a line at min_y; neither the spline nor
  // the linear code can work with fewer than two.
  if (xs.size() < 2) {
    float y = xs.empty() ? curve->min_y : ys[0];
    std::fill(vector, vector + veclen, std::clamp(y, curve->min_y, curve->max_y));
    return;
  }
  if (curve->curve_type == RUX_CURVE_TYPE_SPLINE) {
    std::vector<float> y2 = spline_solve(xs, ys);
    for (int k = 0; k < veclen; k++) {
      float y = spline_eval(xs, ys, y2, sample_x(curve, k, veclen, dx));
      vector[k] = std::clamp(y, curve->min_y, curve->max_y);
    }
    return;
  }
  linear_vector(curve, xs, ys, veclen, dx, vector);
}

// One point per column, for a graph of the size.
void sample_curve(RuxCurve *curve, int width, int height) {
  if (width < 1 || height < 1) return;
  // The samples go to a separate buffer because a freehand curve is computed from the very points
  // that are replaced below. For the same reason graph_height and the point count change only
  // after curve_vector has read the old ones; this is how a freehand curve is rescaled to a new
  // size.
  std::vector<float> samples(size_t(width), 0.0f);
  curve_vector(curve, width, samples.data());
  curve->graph_height = height;
  if (width != curve->point_count) set_point_count(curve, width);
  for (int i = 0; i < width; i++) {
    curve->points[i].x = ilvoint16(i + RADIUS);
    curve->points[i].y = ilvoint16(
        height - to_pixels(samples[size_t(i)], curve->min_y, curve->max_y, height) + RADIUS);
  }
}

void draw_graph(RuxCurve *curve, int width, int height) {
  // The pixmap is made by the first configure or expose event, so changes before that only update
  // the data and are drawn later.
  NoxPixmap *pixmap = curve->backing_pixmap;
  if (!pixmap) return;
  // Points that already fit the size are drawn as they are. Callers that change the controls
  // without changing the size must therefore call sample_curve first.
  if (height != curve->graph_height || width != curve->point_count)
    sample_curve(curve, width, height);
  RuxWidget *widget = as_widget(curve);
  RuxStyle *style = widget->style;
  RuxStateType state = RUX_WIDGET_IS_SENSITIVE(widget) ? RUX_STATE_NORMAL : RUX_STATE_INSENSITIVE;

  rux_paint_flat_box(style, pixmap, RUX_STATE_NORMAL, RUX_SHADOW_NONE, nullptr, widget,
                     "curve_bg", 0, 0, width + RADIUS * 2, height + RADIUS * 2);
  // Five lines each way mark the quarters: a width of 200 puts them at x = 3, 53, 103, 153 and
  // 203.
  for (int i = 0; i < 5; i++) {
    int y = int(i * height / 4.0) + RADIUS;
    int x = int(i * width / 4.0) + RADIUS;
    nox_draw_line(pixmap, style->dark_gc[state], RADIUS, y, width + RADIUS, y);
    nox_draw_line(pixmap, style->dark_gc[state], x, RADIUS, x, height + RADIUS);
  }
  if (curve->point_count > 0)
    nox_draw_points(pixmap, style->fg_gc[state], curve->points, curve->point_count);
  if (curve->curve_type != RUX_CURVE_TYPE_FREE) {
    for (int i = 0; i < curve->control_count; i++) {
      // A control dragged away lies below min_x and gets no dot.
      if (curve->controls[i][0] < curve->min_x) continue;
      int x = to_pixels(curve->controls[i][0], curve->min_x, curve->max_x, width);
      int y = height - to_pixels(curve->controls[i][1], curve->min_y, curve->max_y, height);
      // The arc is placed by the corner of its bounding box, so leaving out RADIUS here puts the
      // dot's centre at x + RADIUS, where the curve's points are.
      nox_draw_arc(pixmap, style->fg_gc[state], TRUE, x, y, RADIUS * 2, RADIUS * 2, 0,
                   360 * 64);
    }
  }
  nox_draw_pixmap(widget->window, style->fg_gc[state], pixmap, 0, 0, 0, 0,
                  width + RADIUS * 2, height + RADIUS * 2);
}

void reset_controls(RuxCurve *curve) {
  set_control_count(curve, 2);
  curve->controls[0][0] = curve->min_x;
  curve->controls[0][1] = curve->min_y;
  curve->controls[1][0] = curve->max_x;
  curve->controls[1][1] = curve->max_y;
  if (!curve->backing_pixmap) return;
  int width = graph_width(curve), height = graph_height_of(curve);
  // A freehand curve shows the straight line it is reset to.
  ilvoint32 type = curve->curve_type;
  // While the type is freehand, sample_curve would read the old points and ignore the new
  // controls, hence the switch for the length of the call.
  if (type == RUX_CURVE_TYPE_FREE) curve->curve_type = RUX_CURVE_TYPE_LINEAR;
  sample_curve(curve, width, height);
  curve->curve_type = type;
  draw_graph(curve, width, height);
}

void request_graph_size(RuxCurve *curve) {
  // Asks for one pixel per unit of the range: 0 to 1 gives a graph of 2 by 2. The aspect ratio is
  // taken before the limits apply. For x from 0 to 100 and y from 0 to 400 on a screen 1200 high,
  // 101 by 401 has its height cut to 300 and its width follows as int(300 * 0.2518...) = 75.
  int width = int(curve->max_x - curve->min_x + 1);
  int height = int(curve->max_y - curve->min_y + 1);
  float aspect = float(width) / float(height);
  width = std::min(width, nox_screen_width() / 4);
  height = std::min(height, nox_screen_height() / 4);
  if (aspect < 1.0f)
    width = int(float(height) * aspect);
  else
    height = int(float(width) / aspect);
  rux_drawing_area_size(RUX_DRAWING_AREA(curve), width + RADIUS * 2, height + RADIUS * 2);
}

// The control point nearest the column, by horizontal distance; the
// first one on ties, -1 when there are none.
int nearest_control(RuxCurve *curve, int x, int width, int *distance) {
  // With no controls the distance stays at INT_MAX, which press and motion_controls both treat as
  // too far to grab.
  int closest = -1;
  *distance = INT_MAX;
  for (int i = 0; i < curve->control_count; i++) {
    int d = std::abs(x - to_pixels(curve->controls[i][0], curve->min_x, curve->max_x, width));
    if (d < *distance) {
      *distance = d;
      closest = i;
    }
  }
  return closest;
}

// Takes graph coordinates without the margin. Subtracting y from the height turns the downward row
// into an upward value.
void move_control(RuxCurve *curve, int index, int x, int y, int width, int height) {
  curve->controls[index][0] = from_pixels(x, curve->min_x, curve->max_x, width);
  curve->controls[index][1] = from_pixels(height - y, curve->min_y, curve->max_y, height);
}

void press(RuxCurve *curve, int x, int y, int width, int height) {
  // Taken for both kinds of curve and given back in release.
  rux_grab_add(as_widget(curve));
  if (curve->curve_type == RUX_CURVE_TYPE_FREE) {
    // The columns must match the current width before x can index them.
    if (curve->point_count != width) sample_curve(curve, width, height);
    if (x < curve->point_count) {
      curve->points[x].x = ilvoint16(x + RADIUS);
      curve->points[x].y = ilvoint16(y + RADIUS);
    }
    curve->grabbed = x;
    curve->last_y = y;
  } else {
    int distance;
    int closest = nearest_control(curve, x, width, &distance);
    // Only the horizontal distance counts, so a press far above or below a control still grabs it
    // and moves it to the pointer.
    if (closest < 0 || distance > MIN_DISTANCE) {
      int at = 0;
      if (closest >= 0)
        at = x > to_pixels(curve->controls[closest][0], curve->min_x, curve->max_x, width)
                 ? closest + 1
                 : closest;
      set_control_count(curve, curve->control_count + 1);
      // Opens a gap that keeps the controls in order of x. With controls at pixels 0, 50 and 100,
      // a press at 70 is nearest to 50 and lies right of it, so at is 2, and one entry moves from
      // 2 to 3. move_control then fills the gap.
      std::memmove(curve->controls[at + 1], curve->controls[at],
                   sizeof(ilvofloat[2]) * size_t(curve->control_count - 1 - at));
      closest = at;
    }
    curve->grabbed = closest;
    move_control(curve, closest, x, y, width, height);
    sample_curve(curve, width, height);
  }
  draw_graph(curve, width, height);
}

// The shape the pointer takes over the graph after a motion.
NoxCursorType motion_controls(RuxCurve *curve, int tx, int ty, int x, int y, int width,
                              int height) {
  int grabbed = curve->grabbed;
  // No control is held, so only the pointer's shape changes, showing whether a press here would
  // grab a control.
  if (grabbed == -1) {
    int distance;
    nearest_control(curve, x, width, &distance);
    return distance <= MIN_DISTANCE ? NOX_FLEUR : NOX_TCROSS;
  }
  // The held control may move only between its neighbours; the outermost ones have some room
  // beyond the graph. These limits are compared with the unclamped tx and ty, since the clamped x
  // and y could never show that the pointer has left the graph.
  int left = grabbed == 0 ? -MIN_DISTANCE
                          : to_pixels(curve->controls[grabbed - 1][0], curve->min_x,
                                      curve->max_x, width);
  int right = grabbed == curve->control_count - 1
                  ? width + 14
                  : to_pixels(curve->controls[grabbed + 1][0], curve->min_x, curve->max_x,
                              width);
  // Dragged past a neighbour or well outside the graph: the point becomes
  // inactive and goes when the button is released.
  if (tx <= left || tx >= right || ty > height + 14 || ty < -MIN_DISTANCE)
    curve->controls[grabbed][0] = curve->min_x - 1.0f;
  else
    move_control(curve, grabbed, x, y, width, height);
  // The control keeps its place in the array even while inactive, so grabbed stays valid and
  // dragging back between the neighbours revives the point.
  sample_curve(curve, width, height);
  draw_graph(curve, width, height);
  return NOX_TCROSS;
}

// Every column from the last one to this gets a point on the straight
// line between the two positions.
NoxCursorType motion_free(RuxCurve *curve, int x, int y, int width, int height,
                          NoxModifierType mask) {
  // A held column can lie beyond the points if their count has changed during the drag.
  if (curve->grabbed != -1 && curve->grabbed < curve->point_count && x < curve->point_count) {
    int x1 = curve->grabbed, y1 = curve->last_y;
    // Handled apart because the interpolation below divides by x - x1.
    if (x1 == x) {
      curve->points[x].x = ilvoint16(x + RADIUS);
      curve->points[x].y = ilvoint16(y + RADIUS);
    } else {
      int from = std::min(x1, x), to = std::max(x1, x);
      for (int column = from; column <= to; column++) {
        // From (10, 20) to (14, 28), column 12 gets 20 + 8 * 2 / 4 = 24. Multiplying before
        // dividing keeps the fraction from being lost.
        int row = y1 + (y - y1) * (column - x1) / (x - x1);
        curve->points[column].x = ilvoint16(column + RADIUS);
        curve->points[column].y = ilvoint16(row + RADIUS);
      }
    }
    curve->grabbed = x;
    curve->last_y = y;
    draw_graph(curve, width, height);
  }
  return mask & NOX_BUTTON1_MASK ? NOX_TCROSS : NOX_PENCIL;
}

void release(RuxCurve *curve, int width, int height) {
  rux_grab_remove(as_widget(curve));
  if (curve->curve_type != RUX_CURVE_TYPE_FREE) {
    // Moves the remaining controls forward in place; kept never passes i, so nothing is
    // overwritten before it is read. The curve needs no new sampling for this, as active_controls
    // was already skipping the dropped ones.
    int kept = 0;
    for (int i = 0; i < curve->control_count; i++) {
      if (curve->controls[i][0] < curve->min_x) continue;
      curve->controls[kept][0] = curve->controls[i][0];
      curve->controls[kept][1] = curve->controls[i][1];
      kept++;
    }
    // At least one control stays. Put at the lower left corner, it makes the curve a level line at
    // min_y, which has to be sampled and drawn anew.
    if (kept == 0) {
      curve->controls[0][0] = curve->min_x;
      curve->controls[0][1] = curve->min_y;
      kept = 1;
      sample_curve(curve, width, height);
      draw_graph(curve, width, height);
    }
    set_control_count(curve, kept);
  }
  curve->grabbed = -1;
}

void set_cursor(RuxCurve *curve, NoxCursorType shape) {
  // Motion events come in quick succession; a cursor is made only when the shape changes.
  if (shape == curve->cursor_shape) return;
  curve->cursor_shape = shape;
  NoxCursor *cursor = nox_cursor_new(shape);
  nox_window_set_cursor(as_widget(curve)->window, cursor);
  nox_cursor_destroy(cursor);
}

ilvoint graph_events(RuxWidget *widget, NoxEvent *event, RuxCurve *curve) {
  if (widget->allocation.width <= 5 || widget->allocation.height <= 5 || !widget->window)
    return FALSE;
  int width = graph_width(curve), height = graph_height_of(curve);
  ilvoint tx = 0, ty = 0;
  NoxModifierType mask = NoxModifierType(0);
  nox_window_get_pointer(widget->window, &tx, &ty, &mask);
  // x and y are clamped to the graph so that they can index columns, while tx and ty stay raw to
  // let motion_controls notice a drag out of the graph.
  int x = std::clamp(tx - RADIUS, 0, width - 1);
  int y = std::clamp(ty - RADIUS, 0, height - 1);

  switch (event->type) {
    case NOX_CONFIGURE:
      // The old pixmap has the size of the former allocation. Dropping it and falling through
      // makes one of the new size and draws at once.
      if (curve->backing_pixmap) nox_pixmap_unref(curve->backing_pixmap);
      curve->backing_pixmap = nullptr;
      [[fallthrough]];
    case NOX_EXPOSE:
      if (!curve->backing_pixmap)
        curve->backing_pixmap = nox_pixmap_new(widget->window, widget->allocation.width,
                                               widget->allocation.height, -1);
      draw_graph(curve, width, height);
      break;
    case NOX_BUTTON_PRESS: press(curve, x, y, width, height); break;
    case NOX_BUTTON_RELEASE: release(curve, width, height); break;
    case NOX_MOTION_NOTIFY:
      set_cursor(curve, curve->curve_type == RUX_CURVE_TYPE_FREE
                            ? motion_free(curve, x, y, width, height, mask)
                            : motion_controls(curve, tx, ty, x, y, width, height));
      break;
    default: break;
  }
  return FALSE;
}

// Releases what the curve itself holds before handing over to the parent class, which must come
// last because the object may not be used afterwards.
void curve_finalize(RuxObject *object) {
  RuxCurve *curve = as_curve(object);
  if (curve->backing_pixmap) nox_pixmap_unref(curve->backing_pixmap);
  ilvo_free(curve->points);
  ilvo_free(curve->controls);
  curve->backing_pixmap = nullptr;
  curve->points = nullptr;
  curve->controls = nullptr;
  parent_class->finalize(object);
}

void curve_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_DRAWING_AREA));
  curve_signals[CURVE_TYPE_CHANGED] =
      rux_signal_new("curve_type_changed", RUX_RUN_FIRST, object_class->type,
                     RUX_SIGNAL_OFFSET(RuxCurveClass, curve_type_changed),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, curve_signals, LAST_SIGNAL);
  object_class->finalize = curve_finalize;
}

void curve_init(ilvopointer object, ilvopointer) {
  RuxCurve *curve = as_curve(object);
  RuxWidget *widget = as_widget(curve);
  // None of the motion handlers returns this shape, so the first motion always sets a cursor.
  curve->cursor_shape = NOX_TOP_LEFT_ARROW;
  curve->min_x = curve->min_y = 0.0f;
  curve->max_x = curve->max_y = 1.0f;
  curve->backing_pixmap = nullptr;
  curve->curve_type = RUX_CURVE_TYPE_SPLINE;
  curve->graph_height = 0;
  // -1 means that no control or column is held.
  curve->grabbed = -1;
  curve->last_y = 0;
  curve->point_count = 0;
  curve->points = nullptr;
  // The empty array and the range must be in place before reset_controls, which reallocates the
  // one and reads the other.
  curve->control_count = 0;
  curve->controls = nullptr;
  rux_widget_set_events(widget, NoxEventMask(rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                                             NOX_POINTER_MOTION_MASK |
                                             NOX_POINTER_MOTION_HINT_MASK |
                                             NOX_BUTTON1_MOTION_MASK | NOX_BUTTON_PRESS_MASK |
                                             NOX_BUTTON_RELEASE_MASK | NOX_ENTER_NOTIFY_MASK));
  rux_signal_connect(RUX_OBJECT(curve), "event", RUX_SIGNAL_FUNC(graph_events), curve);
  // A new curve is the straight spline from the lower left to the upper
  // right corner.
  reset_controls(curve);
  request_graph_size(curve);
}

}  // namespace

RuxType rux_curve_get_type(void) {
  // Zero means not yet registered; the first call registers the type and later ones return the
  // stored result.
  static RuxType curve_type = 0;
  if (!curve_type) {
    RuxTypeInfo curve_info = {};
    curve_info.type_name = "RuxCurve";
    curve_info.object_size = sizeof(RuxCurve);
    curve_info.class_size = sizeof(RuxCurveClass);
    curve_info.class_init_func = curve_class_init;
    curve_info.object_init_func = curve_init;
    curve_type = rux_type_unique(RUX_TYPE_DRAWING_AREA, &curve_info);
  }
  return curve_type;
}

RuxWidget *rux_curve_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_curve_get_type()));
}

void rux_curve_reset(RuxCurve *curve) {
  ilvo_return_if_fail(curve != NULL);
  ilvo_return_if_fail(RUX_IS_CURVE (curve));
  ilvoint32 old_type = curve->curve_type;
  // Set directly, since rux_curve_set_curve_type would first turn a freehand curve into controls
  // that the reset then discards.
  curve->curve_type = RUX_CURVE_TYPE_SPLINE;
  reset_controls(curve);
  if (old_type != RUX_CURVE_TYPE_SPLINE) emit_type_changed(curve);
}

void rux_curve_set_gamma(RuxCurve *curve, ilvofloat gamma) {
  ilvo_return_if_fail(curve != NULL);
  ilvo_return_if_fail(RUX_IS_CURVE (curve));
  // Does nothing until the curve has been sampled; the fraction below would divide by zero for a
  // single point.
  if (curve->point_count < 2) return;
  ilvoint32 old_type = curve->curve_type;
  curve->curve_type = RUX_CURVE_TYPE_FREE;
  // Each column's fraction is raised to 1 / gamma, and a gamma of zero or less counts as 1, a
  // straight line. With gamma 2 and a graph_height of 100, the fraction 0.25 becomes 0.5 and the
  // row is 3 + 50 = 53.
  double g = gamma <= 0 ? 1.0 : 1.0 / gamma;
  for (int i = 0; i < curve->point_count; i++) {
    double fraction = double(i) / double(curve->point_count - 1);
    curve->points[i].x = ilvoint16(i + RADIUS);
    curve->points[i].y = ilvoint16(
        RADIUS + int(std::trunc(curve->graph_height * (1.0 - std::pow(fraction, g)) + 0.5)));
  }
  if (old_type != RUX_CURVE_TYPE_FREE) emit_type_changed(curve);
  draw_graph(curve, curve->point_count, curve->graph_height);
}

void rux_curve_set_range(RuxCurve *curve, ilvofloat min_x, ilvofloat max_x, ilvofloat min_y,
                         ilvofloat max_y) {
  ilvo_return_if_fail(curve != NULL);
  ilvo_return_if_fail(RUX_IS_CURVE (curve));
  ilvo_return_if_fail(min_x < max_x);
  ilvo_return_if_fail(min_y < max_y);
  curve->min_x = min_x;
  curve->max_x = max_x;
  curve->min_y = min_y;
  curve->max_y = max_y;
  // The size request and the reset both read the range, so they follow its assignment. The curve's
  // previous shape is lost, but its type stays and no signal is emitted.
  request_graph_size(curve);
  rux_widget_queue_resize(as_widget(curve));
  reset_controls(curve);
}

void rux_curve_get_vector(RuxCurve *curve, ilvoint veclen, ilvofloat vector[]) {
  ilvo_return_if_fail(curve != NULL);
  ilvo_return_if_fail(RUX_IS_CURVE (curve));
  ilvo_return_if_fail(veclen >= 2);
  ilvo_return_if_fail(vector != NULL);
  curve_vector(curve, veclen, vector);
}

void rux_curve_set_vector(RuxCurve *curve, ilvoint veclen, ilvofloat vector[]) {
  ilvo_return_if_fail(curve != NULL);
  ilvo_return_if_fail(RUX_IS_CURVE (curve));
  ilvo_return_if_fail(veclen >= 2);
  ilvo_return_if_fail(vector != NULL);
  int height;
  // A curve never sampled takes one point per element of the vector; otherwise the present columns
  // are kept and the vector is spread over them.
  if (!curve->points) {
    height = std::min(int(curve->max_y - curve->min_y), nox_screen_height() / 4);
    set_point_count(curve, veclen);
  } else {
    height = graph_height_of(curve);
  }
  height = std::max(height, 1);
  curve->graph_height = height;
  for (int i = 0; i < curve->point_count; i++) {
    // Picks the nearest element, with the first and last columns on the vector's ends: three
    // elements over five columns are taken as 0, 1, 1, 2, 2.
    int index = curve->point_count > 1
                    ? int(std::lround(double(i) * (veclen - 1) / (curve->point_count - 1)))
                    : 0;
    float value = std::clamp(vector[index], curve->min_y, curve->max_y);
    curve->points[i].x = ilvoint16(i + RADIUS);
    curve->points[i].y =
        ilvoint16(height - to_pixels(value, curve->min_y, curve->max_y, height) + RADIUS);
  }
  if (curve->curve_type != RUX_CURVE_TYPE_FREE) {
    curve->curve_type = RUX_CURVE_TYPE_FREE;
    emit_type_changed(curve);
  }
  // Drawn with the points' own count and height, so that draw_graph does not resample them.
  draw_graph(curve, curve->point_count, height);
}

// Leaving freehand drawing turns the drawn curve into nine evenly spaced
// control points; entering it keeps the curve as it was drawn.
void rux_curve_set_curve_type(RuxCurve *curve, RuxCurveType type) {
  ilvo_return_if_fail(curve != NULL);
  ilvo_return_if_fail(RUX_IS_CURVE (curve));
  if (ilvoint32(type) == curve->curve_type) return;
  int width = graph_width(curve), height = graph_height_of(curve);
  if (type != RUX_CURVE_TYPE_FREE) {
    // Changing between linear and spline skips this and keeps the controls.
    if (curve->curve_type == RUX_CURVE_TYPE_FREE && curve->point_count > 1) {
      // The freehand points were computed for their own column count and
      // height, which may not be the current allocation's.
      int columns = curve->point_count, rows = curve->graph_height;
      set_control_count(curve, 9);
      for (int k = 0; k < 9; k++) {
        // For 201 columns this picks every 25th, from 0 to 200.
        int column = int(std::lround(double(k) * (columns - 1) / 8.0));
        curve->controls[k][0] = from_pixels(column, curve->min_x, curve->max_x, columns);
        curve->controls[k][1] = from_pixels(rows - curve->points[column].y + RADIUS,
                                            curve->min_y, curve->max_y, rows);
      }
    }
    curve->curve_type = type;
    sample_curve(curve, width, height);
  } else {
    // Sampled while the type is still the old one, so that the points come from the controls; once
    // the type is freehand, the points themselves are the curve.
    sample_curve(curve, width, height);
    curve->curve_type = RUX_CURVE_TYPE_FREE;
  }
  emit_type_changed(curve);
  draw_graph(curve, width, height);
}
