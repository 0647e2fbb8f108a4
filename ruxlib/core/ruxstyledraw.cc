// The default drawing operations: bevelled one-pixel lines in the style's
// light, dark, black and background contexts of the requested state, and
// the boxes, gap frames, tabs, focus rectangle, slider and handle built on
// them.
//
// Notation of the tables below: for a rectangle (x, y, width, height), x2
// and y2 are its last column and row, hw and hh half its width and height
// (truncated).  Lines are drawn in the order listed with both end points,
// so later lines overwrite earlier ones where they cross.  A clip area,
// when given, clips each context an operation names for the length of
// that operation.  Operations that build on others call the rux_paint_*
// entry points, so that a class replacing those slots changes them too.
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <span>

#include "ruxlib/core/ruxstyleprivate.h"
#include "ruxlib/object/ruxobject.h"

namespace {

// Equal context pointers are what draw_lines uses to form a batch, so lines that share a context
// belong next to each other in a table. Coordinates stay full ints here and are cut to 16 bits
// when the segments are filled in.
struct Line {
  NoxGC *gc;
  ilvoint x1, y1, x2, y2;
};

// Lines of one graphics context in a row go out as one call: the X
// library sends them as one request either way, as it gathers lines in a
// row into the segments of one request.
void draw_lines(NoxWindow *window, std::span<const Line> lines) {
  // A run longer than sixteen is split over several calls. The longest tables here hold twelve
  // lines, so each of their runs fits in one.
  NoxSegment segments[16];
  size_t i = 0;
  // Each pass takes one run. The first line of a run matches its own context, so a pass consumes
  // at least one line and the loop ends; an empty span draws nothing. The sunken shadow's table,
  // light, light, bg, bg, black, black, dark, dark, gives four calls of two segments.
  while (i < lines.size()) {
    NoxGC *gc = lines[i].gc;
    ilvoint n = 0;
    // The bound on i is tested before lines[i] is read. Coordinates have to fit in 16 bits, since
    // the casts keep no more than that.
    for (; i < lines.size() && lines[i].gc == gc && n < ilvoint(std::size(segments)); i++, n++)
      segments[n] = {ilvoint16(lines[i].x1), ilvoint16(lines[i].y1), ilvoint16(lines[i].x2),
                     ilvoint16(lines[i].y2)};
    nox_draw_segments(window, gc, segments, n);
  }
}

// A NULL detail matches no literal, so callers test it without a check of their own.
bool detail_is(const ilvochar *detail, const char *literal) {
  return detail && std::strcmp(detail, literal) == 0;
}

// A width or height of -1 becomes the drawable's.
void resolve_size(NoxWindow *window, ilvoint *width, ilvoint *height) {
  // Three cases, so that a size the caller did give is not overwritten: the dimension that is
  // already known gets NULL as its output. Negative values other than -1 pass through unchanged.
  // Callers run this before working out x2 and y2, which would otherwise come from the -1.
  if (*width == -1 && *height == -1)
    nox_window_get_size(window, width, height);
  else if (*width == -1)
    nox_window_get_size(window, width, NULL);
  else if (*height == -1)
    nox_window_get_size(window, NULL, height);
}

// The pixels of x, y, width, height all lie inside the area.
bool area_covers(const NoxRectangle *area, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  // The sums are widened to 64 bits so that a large position plus a large size cannot overflow. An
  // area of 0, 0, 100, 50 covers a box at 10, 10 of 90 by 40, as 100 <= 100 and 50 <= 50; a width
  // of 91 would fail.
  return x >= area->x && y >= area->y && ilvoint64(x) + width <= ilvoint64(area->x) + area->width &&
         ilvoint64(y) + height <= ilvoint64(area->y) + area->height;
}

// Clips the contexts to the area, when there is one, for as long as it
// lives; NULL entries stand for contexts an operation does without.  Given
// the bounds of what will be drawn, it clips only when the area cuts them:
// a clip that removes nothing would cost two requests a context for the
// same pixels (a whole widget exposed is the common case).
class AreaClip {
 public:
  // The size of -1 fails the bounds test of the other constructor, so a given area is set as the
  // clip in each case. This form suits operations that work out no bounds or that draw past x2 and
  // y2, as the diamond does.
  AreaClip(NoxRectangle *area, std::initializer_list<NoxGC *> gcs)
      : AreaClip(area, gcs, 0, 0, -1, -1) {}
  AreaClip(NoxRectangle *area, std::initializer_list<NoxGC *> gcs, ilvoint x, ilvoint y,
           ilvoint width, ilvoint height) {
    // With no area, count_ stays 0 and the destructor leaves the contexts alone.
    if (!area) return;
    // The bounds must enclose each pixel the operation will draw. Bounds that are too small could
    // skip a clip that is needed, and drawing would spill out of the area.
    if (width >= 0 && height >= 0 && area_covers(area, x, y, width, height)) return;
    for (NoxGC *gc : gcs) {
      // Contexts past the fourth would go unclipped, so an operation that names more needs a
      // larger gcs_. A context listed twice is set and reset twice, with the same result.
      if (!gc || count_ == gcs_.size()) continue;
      gcs_[count_++] = gc;
      nox_gc_set_clip_rectangle(gc, area);
    }
  }
  // The reset leaves a context with no clip instead of bringing back an earlier one. Two of these
  // alive on the same context would therefore not nest: the end of the inner one also ends the
  // outer one's clip.
  ~AreaClip() {
    for (size_t i = 0; i < count_; i++) nox_gc_set_clip_rectangle(gcs_[i], NULL);
  }
  // A copy would reset the contexts when it is destroyed, while the original still counts on the
  // clip.
  AreaClip(const AreaClip &) = delete;
  AreaClip &operator=(const AreaClip &) = delete;

 private:
  // The first count_ entries are the contexts that were really clipped, and the destructor touches
  // no others.
  std::array<NoxGC *, 4> gcs_{};
  size_t count_ = 0;
};

// Widget flags live in the object's flag word; this bit marks a widget
// that draws into its parent's window instead of one of its own.
constexpr ilvouint32 kWidgetNoWindow = 1u << 5;

// A NULL widget counts as having no window of its own, so drawing without a widget does not ask
// for the window's background to be changed. The flag word is read through a cast, which relies on
// a widget starting with its RuxObject.
bool widget_has_own_window(RuxWidget *widget) {
  return widget && !(reinterpret_cast<RuxObject *>(widget)->flags & kWidgetNoWindow);
}

// The background of a widget part: a widget with a window of its own also
// gets the pixmap as its window background.
void apply_background(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      NoxRectangle *area, RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width,
                      ilvoint height) {
  // The size is handed on as it came, with no -1 resolved here.
  rux_style_apply_default_background(style, window, widget_has_own_window(widget), state_type, area,
                                     x, y, width, height);
}

// Box and flat box use this to choose a plain fill over the style's background pixmap when the
// target is a pixmap.
bool is_pixmap(NoxWindow *window) { return nox_window_get_type(window) == NOX_WINDOW_PIXMAP; }

void fill_rectangle(NoxWindow *window, NoxGC *gc, NoxRectangle *area, ilvoint x, ilvoint y,
                    ilvoint width, ilvoint height) {
  // The rectangle is its own bounds, so an area that holds all of it costs no clip requests. The
  // clip ends when this returns, before the caller draws a shadow over the fill.
  AreaClip clip(area, {gc}, x, y, width, height);
  nox_draw_rectangle(window, gc, TRUE, x, y, width, height);
}

// Four contexts a shadow type picks from the style's shades, one row a
// type from RUX_SHADOW_IN to RUX_SHADOW_ETCHED_OUT.
enum Shade { LIGHT, DARK, BG, BLACK };
using ShadePicks = std::array<std::array<Shade, 4>, 4>;

// False means the shadow type has no row, and *gcs is then left untouched, so callers must return
// before using it. A sunken shadow reads row 0, which for the gap frames gives dark, black, bg,
// light.
bool pick_gcs(RuxStyle *style, RuxStateType s, RuxShadowType shadow_type, const ShadePicks &picks,
              std::array<NoxGC *, 4> *gcs) {
  // This check guards the table index below. It relies on the four types having consecutive
  // values.
  if (shadow_type < RUX_SHADOW_IN || shadow_type > RUX_SHADOW_ETCHED_OUT) return false;
  // The order has to match the Shade enumerators, which serve as indexes into this array. Black is
  // the one shade that does not depend on the state.
  NoxGC *const shades[] = {style->light_gc[s], style->dark_gc[s], style->bg_gc[s], style->black_gc};
  const std::array<Shade, 4> &row = picks[shadow_type - RUX_SHADOW_IN];
  for (size_t i = 0; i < row.size(); i++) (*gcs)[i] = shades[row[i]];
  return true;
}

// The contexts of the gap frames and tabs, outermost top-left edge first.
bool gap_gcs(RuxStyle *style, RuxStateType s, RuxShadowType shadow_type,
             std::array<NoxGC *, 4> *gcs) {
  // These rows hold outer top-left, inner top-left, inner bottom-right and outer bottom-right.
  // They pick the same shades as rux_default_draw_shadow does for each type, so a frame with a gap
  // matches a closed one beside it; a change to one belongs in the other too.
  static constexpr ShadePicks picks = {{{DARK, BLACK, BG, LIGHT},
                                        {LIGHT, BG, DARK, BLACK},
                                        {DARK, LIGHT, DARK, LIGHT},
                                        {LIGHT, DARK, LIGHT, DARK}}};
  return pick_gcs(style, s, shadow_type, picks, gcs);
}

// The contexts of a polygon's or an arrow's bevel: the offset line and the
// edge line of the top-left sides, then of the bottom-right sides.
bool bevel_gcs(RuxStyle *style, RuxStateType s, RuxShadowType shadow_type,
               std::array<NoxGC *, 4> *gcs) {
  // In the etched rows the last two picks repeat the first two. That is why the arrow can do with
  // the first and the last of the four.
  static constexpr ShadePicks picks = {{{BG, LIGHT, BLACK, DARK},
                                        {DARK, BLACK, BG, LIGHT},
                                        {LIGHT, DARK, LIGHT, DARK},
                                        {DARK, LIGHT, DARK, LIGHT}}};
  return pick_gcs(style, s, shadow_type, picks, gcs);
}

// The twelve lines of a frame with a gap in one side: six edges, three
// before the gap and three after it.
std::array<Line, 12> gap_frame_lines(RuxPositionType gap_side, const std::array<NoxGC *, 4> &gc,
                                     ilvoint x, ilvoint y, ilvoint x2, ilvoint y2, ilvoint g,
                                     ilvoint e) {
  // g and e are offsets from x or y along the gapped side: the first position of the gap and the
  // one just past it. All twelve lines are computed even when a part is not wanted. The caller
  // slices them by position as 0 to 5, 6 to 8 and 9 to 11, so lines must not move from one group
  // to another.
  auto [g1, g2, g3, g4] = gc;
  switch (gap_side) {
    // With x = 0, x2 = 99, g = 20 and e = 50, the outer top line covers columns 0 to 19 and 50 to
    // 98. Single g2 pixels at 20 and 49 close the ends of the bevel, and columns 21 to 48 of that
    // row stay open.
    case RUX_POS_TOP:
      return {{{g1, x, y, x, y2},
               {g2, x + 1, y, x + 1, y2 - 1},
               {g3, x + 1, y2 - 1, x2 - 1, y2 - 1},
               {g3, x2 - 1, y, x2 - 1, y2 - 1},
               {g4, x, y2, x2, y2},
               {g4, x2, y, x2, y2},
               {g1, x, y, x + g - 1, y},
               {g2, x + 1, y + 1, x + g - 1, y + 1},
               {g2, x + g, y, x + g, y},
               {g1, x + e, y, x2 - 1, y},
               {g2, x + e, y + 1, x2 - 1, y + 1},
               {g2, x + e - 1, y, x + e - 1, y}}};
    // The gap is in the lower side, whose outer shade is g4 and inner shade g3, so the pixels that
    // close its two ends are g3 here instead of g2.
    case RUX_POS_BOTTOM:
      return {{{g1, x, y, x2, y},
               {g1, x, y, x, y2},
               {g2, x + 1, y + 1, x2 - 1, y + 1},
               {g2, x + 1, y + 1, x + 1, y2},
               {g3, x2 - 1, y + 1, x2 - 1, y2},
               {g4, x2, y, x2, y2},
               {g4, x, y2, x + g - 1, y2},
               {g3, x + 1, y2 - 1, x + g - 1, y2 - 1},
               {g3, x + g, y2, x + g, y2},
               {g4, x + e, y2, x2 - 1, y2},
               {g3, x + e, y2 - 1, x2 - 1, y2 - 1},
               {g3, x + e - 1, y2, x + e - 1, y2}}};
    // The inner lines start at x, not x + 1, and so run out to the open column. The outer pieces
    // drawn later cover those ends where the side has a piece beside the gap; with a gap that
    // starts at the corner they stay visible.
    case RUX_POS_LEFT:
      return {{{g1, x, y, x2, y},
               {g2, x, y + 1, x2 - 1, y + 1},
               {g3, x, y2 - 1, x2 - 1, y2 - 1},
               {g3, x2 - 1, y + 1, x2 - 1, y2 - 1},
               {g4, x, y2, x2, y2},
               {g4, x2, y, x2, y2},
               {g1, x, y, x, y + g - 1},
               {g2, x + 1, y + 1, x + 1, y + g - 1},
               {g2, x, y + g, x, y + g},
               {g1, x, y + e, x, y2 - 1},
               {g2, x + 1, y + e, x + 1, y2 - 1},
               {g2, x, y + e - 1, x, y + e - 1}}};
    // Any side value not handled above is drawn as a gap on the right. The inner top and bottom
    // lines reach x2 for the same reason as they reach x on the left.
    case RUX_POS_RIGHT:
    default:
      return {{{g1, x, y, x2, y},
               {g1, x, y, x, y2},
               {g2, x + 1, y + 1, x2, y + 1},
               {g2, x + 1, y + 1, x + 1, y2 - 1},
               {g3, x + 1, y2 - 1, x2, y2 - 1},
               {g4, x, y2, x2, y2},
               {g4, x2, y, x2, y + g - 1},
               {g3, x2 - 1, y + 1, x2 - 1, y + g - 1},
               {g3, x2, y + g, x2, y + g},
               {g4, x2, y + e, x2, y2 - 1},
               {g3, x2 - 1, y + e, x2 - 1, y2 - 1},
               {g3, x2, y + e - 1, x2, y + e - 1}}};
  }
}

// What shadow_gap draws, once the common checks are done.
void draw_gap_frame(RuxStyle *style, NoxWindow *window, RuxStateType s, RuxShadowType shadow_type,
                    NoxRectangle *area, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                    RuxPositionType gap_side, ilvoint gap_x, ilvoint gap_width) {
  // The size has to be real before the far edges and the length of the gapped side are taken from
  // it.
  resolve_size(window, &width, &height);
  std::array<NoxGC *, 4> gcs;
  // A shadow type without a row draws no frame at all; a background the caller has painted stays.
  if (!gap_gcs(style, s, shadow_type, &gcs)) return;
  AreaClip clip(area, {gcs[0], gcs[1], gcs[2], gcs[3]});
  // The first position past the gap, counted from the start of the side.
  ilvoint end = gap_x + gap_width;
  // The length of the side with the gap: a top or bottom gap is measured along the width, others
  // along the height.
  ilvoint side = gap_side == RUX_POS_TOP || gap_side == RUX_POS_BOTTOM ? width : height;
  std::array<Line, 12> lines =
      gap_frame_lines(gap_side, gcs, x, y, x + width - 1, y + height - 1, gap_x, end);
  // The six lines that do not depend on the gap come first, since the pieces beside the gap
  // overwrite some of their end pixels.
  draw_lines(window, std::span(lines).first(6));
  // A gap that starts at the corner has no piece before it, and one that reaches the far end has
  // none after it. For a width of 100, a gap at 20 of 30 ends at 50 and leaves 50 columns, so both
  // groups are drawn. A gap at 0 of 100 leaves the first six lines alone.
  if (gap_x > 0) draw_lines(window, std::span(lines).subspan(6, 3));
  if (side - end > 0) draw_lines(window, std::span(lines).subspan(9, 3));
}

// The groove is built from dark rows above light rows, each row drawn in two parts that meet on a
// slant at the ends. The detail "label" asks for a plain line in the text colour instead.
void rux_default_draw_hline(RuxStyle *style, NoxWindow *window, RuxStateType s, NoxRectangle *area,
                            RuxWidget *, const ilvochar *detail, ilvoint x1, ilvoint x2,
                            ilvoint y) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  NoxGC *light = style->light_gc[s], *dark = style->dark_gc[s];
  AreaClip clip(area, {light, dark});
  if (detail_is(detail, "label")) {
    // The white copy lies one pixel right and down and goes first, so that the foreground line
    // covers it where they overlap.
    if (s == RUX_STATE_INSENSITIVE)
      nox_draw_line(window, style->white_gc, x1 + 1, y + 1, x2 + 1, y + 1);
    nox_draw_line(window, style->fg_gc[s], x1, y, x2, y);
    return;
  }
  // The truncated half goes to the light rows, so an odd thickness has one more dark row: 3 gives
  // 1 light and 2 dark.
  ilvoint thickness_light = style->klass->ythickness / 2;
  ilvoint thickness_dark = style->klass->ythickness - thickness_light;
  // The dark part is drawn second and takes the pixel where the two meet. In row 0 light covers x2
  // - 1 to x2, then dark covers x1 to x2 - 1, which leaves one light pixel at x2. Each further row
  // leaves one more.
  for (ilvoint i = 0; i < thickness_dark; i++) {
    nox_draw_line(window, light, x2 - i - 1, y + i, x2, y + i);
    nox_draw_line(window, dark, x1, y + i, x2 - i - 1, y + i);
  }
  y += thickness_dark;
  // Here light comes second and takes the shared pixel. With two light rows, row 0 has dark at x1
  // and light from x1 + 1 on, and row 1 is light from x1. With one light row, no dark pixel is
  // left.
  for (ilvoint i = 0; i < thickness_light; i++) {
    nox_draw_line(window, dark, x1, y + i, x1 + thickness_light - i - 1, y + i);
    nox_draw_line(window, light, x1 + thickness_light - i - 1, y + i, x2, y + i);
  }
}

void rux_default_draw_vline(RuxStyle *style, NoxWindow *window, RuxStateType s, NoxRectangle *area,
                            RuxWidget *, const ilvochar *, ilvoint y1, ilvoint y2, ilvoint x) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  NoxGC *light = style->light_gc[s], *dark = style->dark_gc[s];
  AreaClip clip(area, {light, dark});
  // Same split as in the horizontal line, taken from xthickness: dark columns on the left, light
  // ones on the right.
  ilvoint thickness_light = style->klass->xthickness / 2;
  ilvoint thickness_dark = style->klass->xthickness - thickness_light;
  // Dark again covers the shared pixel, so column 0 keeps one light pixel at its lower end, y2.
  for (ilvoint i = 0; i < thickness_dark; i++) {
    nox_draw_line(window, light, x + i, y2 - i - 1, x + i, y2);
    nox_draw_line(window, dark, x + i, y1, x + i, y2 - i - 1);
  }
  x += thickness_dark;
  // The dark part is one pixel longer than in the horizontal line, as nothing is subtracted beyond
  // i. With one light column, dark covers y1 to y1 + 1 and light then takes y1 + 1 onwards, so one
  // dark pixel stays at y1.
  for (ilvoint i = 0; i < thickness_light; i++) {
    nox_draw_line(window, dark, x + i, y1, x + i, y1 + thickness_light - i);
    nox_draw_line(window, light, x + i, y1 + thickness_light - i, x + i, y2);
  }
}

void rux_default_draw_shadow(RuxStyle *style, NoxWindow *window, RuxStateType s,
                             RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *,
                             const ilvochar *, ilvoint x, ilvoint y, ilvoint width,
                             ilvoint height) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  resolve_size(window, &width, &height);
  NoxGC *light = style->light_gc[s], *dark = style->dark_gc[s], *bg = style->bg_gc[s];
  NoxGC *black = style->black_gc;
  // Both are the last pixels inside the box, as nox_draw_line and the segments include their end
  // points.
  ilvoint x2 = x + width - 1, y2 = y + height - 1;
  switch (shadow_type) {
    case RUX_SHADOW_IN: {
      AreaClip clip(area, {light, dark, black, bg}, x, y, width, height);
      // Order settles the corners. The dark top and left lines come last and run the full length,
      // so they own the top-right and bottom-left pixels. In the inner ring black beats bg in the
      // same way.
      const Line lines[] = {{light, x, y2, x2, y2},
                            {light, x2, y, x2, y2},
                            {bg, x + 1, y2 - 1, x2 - 1, y2 - 1},
                            {bg, x2 - 1, y + 1, x2 - 1, y2 - 1},
                            {black, x + 1, y + 1, x2 - 1, y + 1},
                            {black, x + 1, y + 1, x + 1, y2 - 1},
                            {dark, x, y, x2, y},
                            {dark, x, y, x, y2}};
      draw_lines(window, lines);
      break;
    }
    case RUX_SHADOW_OUT: {
      AreaClip clip(area, {dark, light, black, bg}, x, y, width, height);
      // Here black comes last, so the bottom and right edges own the two shared corners, the
      // reverse of the sunken case. The inner ring starts with dark and lets bg overwrite its
      // shared corners.
      const Line lines[] = {{dark, x + 1, y2 - 1, x2 - 1, y2 - 1},
                            {dark, x2 - 1, y + 1, x2 - 1, y2 - 1},
                            {light, x, y, x2, y},
                            {light, x, y, x, y2},
                            {bg, x + 1, y + 1, x2 - 1, y + 1},
                            {bg, x + 1, y + 1, x + 1, y2 - 1},
                            {black, x, y2, x2, y2},
                            {black, x2, y, x2, y2}};
      draw_lines(window, lines);
      break;
    }
    case RUX_SHADOW_ETCHED_IN:
    case RUX_SHADOW_ETCHED_OUT: {
      // One table serves both etched types, with the two contexts swapped: etched in has a dark
      // outer top-left edge and a light line inside it, etched out the opposite.
      NoxGC *gc1 = shadow_type == RUX_SHADOW_ETCHED_IN ? light : dark;
      NoxGC *gc2 = shadow_type == RUX_SHADOW_ETCHED_IN ? dark : light;
      AreaClip clip(area, {gc1, gc2}, x, y, width, height);
      // The outer gc2 lines stop at x2 - 1 and y2 - 1, so the shared outer corners keep gc1. The
      // last two lines give the shared inner corners to gc2.
      const Line lines[] = {{gc1, x, y2, x2, y2},
                            {gc1, x2, y, x2, y2},
                            {gc2, x, y, x2 - 1, y},
                            {gc2, x, y, x, y2 - 1},
                            {gc1, x + 1, y + 1, x2 - 1, y + 1},
                            {gc1, x + 1, y + 1, x + 1, y2 - 1},
                            {gc2, x + 1, y2 - 1, x2 - 1, y2 - 1},
                            {gc2, x2 - 1, y + 1, x2 - 1, y2 - 1}};
      draw_lines(window, lines);
      break;
    }
    // Other shadow types draw nothing, which lets a box be painted flat through the same path.
    default:
      break;
  }
}

// Edges run between neighbouring points, with no line from the last point back to the first. A
// caller who wants a closed bevel repeats the first point at the end.
void rux_default_draw_polygon(RuxStyle *style, NoxWindow *window, RuxStateType s,
                              RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *,
                              const ilvochar *, NoxPoint *points, ilvoint npoints,
                              ilvoboolean fill) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(points != NULL);
  std::array<NoxGC *, 4> bevel;
  if (!bevel_gcs(style, s, shadow_type, &bevel)) return;
  auto [top_offset, top_edge, bottom_offset, bottom_edge] = bevel;
  // The offset lines can fall outside the points' own box, so the form without bounds is used.
  AreaClip clip(area, {top_offset, top_edge, bottom_offset, bottom_edge});
  // The fill goes first, as it would otherwise cover the edges.
  if (fill) nox_draw_polygon(window, style->bg_gc[s], TRUE, points, npoints);

  constexpr double pi = std::numbers::pi;
  // Fewer than two points give no edges, and writing the test as i + 1 < npoints keeps points[i +
  // 1] in range.
  for (ilvoint i = 0; i + 1 < npoints; i++) {
    const NoxPoint &a = points[i], &b = points[i + 1];
    // Two equal points have no direction; they get angle 0 and are handled like a level edge that
    // runs to the right. Otherwise the angle depends on the order of the points, so listing them
    // in reverse changes which pair of contexts an edge gets.
    double angle = a.x == b.x && a.y == b.y ? 0 : std::atan2(b.y - a.y, b.x - a.x);
    // Screen coordinates: an angle in (-3/4 pi, pi/4) is a top or left edge.
    bool top_left = angle > -3 * pi / 4 && angle < pi / 4;
    // An edge within 45 degrees of level is offset by a row, a steeper one by a column. From (0,0)
    // to (10,2) the angle is about 0.2, so the offset line lies one row up. From (10,0) to (10,10)
    // it is pi/2, so the offset line lies one column to the right.
    bool horizontal = top_left ? angle > -pi / 4 : angle < -3 * pi / 4 || angle > 3 * pi / 4;
    ilvoint dx = horizontal ? 0 : 1, dy = horizontal ? 1 : 0;
    // In both branches the edge is drawn after its offset line and wins where the two share
    // pixels.
    if (top_left) {
      nox_draw_line(window, top_offset, a.x - dx, a.y - dy, b.x - dx, b.y - dy);
      nox_draw_line(window, top_edge, a.x, a.y, b.x, b.y);
    } else {
      nox_draw_line(window, bottom_offset, a.x + dx, a.y + dy, b.x + dx, b.y + dy);
      nox_draw_line(window, bottom_edge, a.x, a.y, b.x, b.y);
    }
  }
}

void rux_default_draw_arrow(RuxStyle *style, NoxWindow *window, RuxStateType s,
                            RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *,
                            const ilvochar *, RuxArrowType arrow_type, ilvoboolean fill, ilvoint x,
                            ilvoint y, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  std::array<NoxGC *, 4> bevel;
  // An unknown shadow type leaves before the fill, so it draws nothing at all.
  if (!bevel_gcs(style, s, shadow_type, &bevel)) return;
  auto [top_offset, top_edge, bottom_offset, bottom_edge] = bevel;
  // An etched arrow draws in two contexts only.
  bool etched = shadow_type == RUX_SHADOW_ETCHED_IN || shadow_type == RUX_SHADOW_ETCHED_OUT;
  // Etched types have just two distinct shades in their row, and these two picks cover both. g3
  // and g4 become null for them: AreaClip skips null entries, and the bevel lines that name them
  // are not drawn on the etched path.
  NoxGC *g1 = top_offset, *g2 = bottom_edge;
  NoxGC *g3 = etched ? nullptr : top_edge, *g4 = etched ? nullptr : bottom_offset;
  NoxGC *bg = style->bg_gc[s];
  // The type indexes the shapes table below, so it has to be checked first. The table's rows point
  // up, down, left and right, in the order of the enumerators.
  if (arrow_type < RUX_ARROW_UP || arrow_type > RUX_ARROW_RIGHT) return;
  resolve_size(window, &width, &height);
  // The halves place the tip. A width of 7 gives hw = 3, the middle column; a width of 8 gives 4,
  // the right one of the two middle columns.
  ilvoint x2 = x + width - 1, y2 = y + height - 1, hw = width / 2, hh = height / 2;
  AreaClip clip(area, {g1, g2, g3, g4});

  // Per arrow: the filled triangle, the etched outline, the six lines of
  // the raised and sunken bevels and the three etched lines.
  struct Shape {
    // The etched outline is one pixel shorter at the right and bottom than the filled triangle.
    // That leaves room for the etch lines, which sit one pixel further right or down. For an up
    // arrow of 7 by 7 at the origin, the triangle is (3,0), (0,6), (6,6) and the outline (3,0),
    // (0,5), (5,5).
    NoxPoint triangle[3];
    NoxPoint outline[3];
    Line bevel[6];
    Line etch[3];
  };
  auto p = [](ilvoint px, ilvoint py) { return NoxPoint{ilvoint16(px), ilvoint16(py)}; };
  // In each bevel the offset line comes before the edge line it belongs to, so the edge stays
  // whole where they touch. The table names g3 and g4 in the bevel lines alone, so the etch lines
  // hold no null context.
  const Shape shapes[] = {
      {{p(x + hw, y), p(x, y2), p(x2, y2)},
       {p(x + hw, y), p(x, y2 - 1), p(x2 - 1, y2 - 1)},
       {{g1, x + 1, y2 - 1, x2 - 1, y2 - 1},
        {g3, x, y2, x2, y2},
        {g1, x2 - 1, y2, x + hw, y + 1},
        {g3, x2, y2, x + hw, y},
        {g4, x + hw, y + 1, x + 1, y2},
        {g2, x + hw, y, x, y2}},
       {{g1, x + hw, y + 1, x + 1, y2}, {g1, x + 1, y2, x2, y2}, {g1, x2, y2, x + hw + 1, y + 1}}},
      {{p(x2, y), p(x, y), p(x + hw, y2)},
       {p(x2 - 1, y), p(x, y), p(x + hw, y2 - 1)},
       {{g4, x2 - 1, y + 1, x + 1, y + 1},
        {g2, x2, y, x, y},
        {g4, x + 1, y, x + hw, y2 - 1},
        {g2, x, y, x + hw, y2},
        {g1, x + hw, y2 - 1, x2 - 1, y},
        {g3, x + hw, y2, x2, y}},
       {{g1, x2, y + 1, x + 1, y + 1},
        {g1, x + 1, y + 1, x + hw + 1, y2},
        {g1, x + hw + 1, y2 - 1, x2, y}}},
      {{p(x, y + hh), p(x2, y2), p(x2, y)},
       {p(x2 - 1, y), p(x, y + hh), p(x2 - 1, y2 - 1)},
       {{g1, x + 1, y + hh, x2, y2},
        {g3, x, y + hh, x2, y2},
        {g1, x2 - 1, y2, x2 - 1, y + 1},
        {g3, x2, y2, x2, y},
        {g4, x2, y + 1, x + 1, y + hh},
        {g2, x2, y, x, y + hh}},
       {{g1, x2, y + 1, x + 1, y + hh}, {g1, x + 1, y + hh + 1, x2, y2}, {g1, x2, y2, x2, y + 1}}},
      {{p(x2, y + hh), p(x, y), p(x, y2)},
       {p(x2 - 1, y + hh), p(x, y), p(x, y2)},
       {{g4, x2, y + hh, x + 1, y + 1},
        {g2, x2, y + hh, x, y},
        {g4, x + 1, y + 1, x + 1, y2 - 1},
        {g2, x, y, x, y2},
        {g1, x + 1, y2 - 1, x2, y + hh},
        {g3, x, y2, x2, y + hh}},
       {{g1, x2, y + hh + 1, x + 1, y + 1},
        {g1, x + 1, y + 1, x + 1, y2},
        {g1, x + 1, y2, x2, y + hh + 1}}}};
  Shape shape = shapes[arrow_type];

  // Fill first, so that the bevel or outline lies on top of it.
  if (fill) nox_draw_polygon(window, bg, TRUE, shape.triangle, 3);
  // The etch lines go under the outline, which then covers the pixels they share and leaves the
  // second shade showing along one side.
  if (etched) {
    draw_lines(window, shape.etch);
    nox_draw_polygon(window, g2, FALSE, shape.outline, 3);
  } else {
    draw_lines(window, shape.bevel);
  }
}

void rux_default_draw_diamond(RuxStyle *style, NoxWindow *window, RuxStateType s,
                              RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *,
                              const ilvochar *, ilvoint x, ilvoint y, ilvoint width,
                              ilvoint height) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  resolve_size(window, &width, &height);
  NoxGC *light = style->light_gc[s], *dark = style->dark_gc[s], *bg = style->bg_gc[s];
  NoxGC *black = style->black_gc;
  // The outermost lines reach x + width and y + height, one past the box, so a bounds test against
  // the box would be wrong and the form without bounds is used.
  AreaClip clip(area, {light, bg, dark, black});
  // Etched and other types draw nothing, unlike in the rectangular shadow.
  if (shadow_type != RUX_SHADOW_IN && shadow_type != RUX_SHADOW_OUT) return;
  bool in = shadow_type == RUX_SHADOW_IN;
  // Inner and outer lower edges, then inner and outer upper edges.
  NoxGC *lower_inner = in ? bg : dark, *lower_middle = in ? light : dark;
  NoxGC *lower_outer = in ? light : black, *upper_inner = in ? black : bg;
  NoxGC *upper_outer = in ? dark : light;
  ilvoint x2 = x + width - 1, y2 = y + height - 1, hw = width / 2, hh = height / 2;
  // Each half is drawn from the inside out, the lower half first, so the outer upper lines win at
  // the left and right tips. With x = 0 and width = 10, hw is 5 and the outer tips lie in columns
  // 0 and 10. The last four lines share one context, which makes the upper outer edge two pixels
  // thick.
  const Line lines[] = {{lower_inner, x + 2, y + hh, x + hw, y2 - 1},
                        {lower_inner, x + hw, y2 - 1, x2 - 1, y + hh},
                        {lower_middle, x + 1, y + hh, x + hw, y2},
                        {lower_middle, x + hw, y2, x2, y + hh},
                        {lower_outer, x, y + hh, x + hw, y + height},
                        {lower_outer, x + hw, y + height, x + width, y + hh},
                        {upper_inner, x + 2, y + hh, x + hw, y + 2},
                        {upper_inner, x + hw, y + 2, x2 - 1, y + hh},
                        {upper_outer, x + 1, y + hh, x + hw, y + 1},
                        {upper_outer, x + hw, y + 1, x2, y + hh},
                        {upper_outer, x, y + hh, x + hw, y},
                        {upper_outer, x + hw, y, x + width, y + hh}};
  draw_lines(window, lines);
}

// The operations the default class leaves to theme engines.
void warn_unimplemented(const char *name) {
  ilvo_warning("%s(): FIXME, this function is currently unimplemented", name);
}

// The arguments are still checked, then a warning is all that happens; the window is not touched.
void rux_default_draw_oval(RuxStyle *style, NoxWindow *window, RuxStateType, RuxShadowType,
                           NoxRectangle *, RuxWidget *, const ilvochar *, ilvoint, ilvoint, ilvoint,
                           ilvoint) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  warn_unimplemented(__func__);
}

void rux_default_draw_cross(RuxStyle *style, NoxWindow *window, RuxStateType, RuxShadowType,
                            NoxRectangle *, RuxWidget *, const ilvochar *, ilvoint, ilvoint,
                            ilvoint, ilvoint) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  warn_unimplemented(__func__);
}

void rux_default_draw_ramp(RuxStyle *style, NoxWindow *window, RuxStateType, RuxShadowType,
                           NoxRectangle *, RuxWidget *, const ilvochar *, ilvoint, ilvoint, ilvoint,
                           ilvoint, ilvoint) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  warn_unimplemented(__func__);
}

void rux_default_draw_string(RuxStyle *style, NoxWindow *window, RuxStateType s, NoxRectangle *area,
                             RuxWidget *, const ilvochar *, ilvoint x, ilvoint y,
                             const ilvochar *string) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  // The ink's box, one pixel larger for the insensitive shadow.
  ilvoint lbearing = 0, rbearing = 0, width = 0, ascent = 0, descent = 0;
  // The extents matter just for deciding whether the area cuts the text, so they are not measured
  // without an area. AreaClip then returns before it looks at the zero box.
  if (area && style->font && string)
    nox_string_extents(style->font, string, &lbearing, &rbearing, &width, &ascent, &descent);
  ilvoint shadow = s == RUX_STATE_INSENSITIVE ? 1 : 0;
  // Ink may begin left of the origin, which a negative lbearing shows, or end past the advance
  // width, hence the minimum here and the maximum below. y is the baseline. For x = 10, lbearing
  // -2, width 30, rbearing 33 and an insensitive state, left is 8 and the box is 10 + 33 + 1 - 8 =
  // 36 wide.
  ilvoint left = x + ILVO_MIN(0, lbearing), top = y - ascent;
  AreaClip clip(area, {style->white_gc, style->fg_gc[s]}, left, top,
                x + ILVO_MAX(width, rbearing) + shadow - left, y + descent + shadow - top);
  // The white shadow goes under the text, so it must be drawn first.
  if (s == RUX_STATE_INSENSITIVE)
    nox_draw_string(window, style->font, style->white_gc, x + 1, y + 1, string);
  nox_draw_string(window, style->font, style->fg_gc[s], x, y, string);
}

void rux_default_draw_box(RuxStyle *style, NoxWindow *window, RuxStateType s,
                          RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                          const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                          ilvoint height) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  // Resolved once here, so the background and the shadow slot both get the real size.
  resolve_size(window, &width, &height);
  // The style's pixmap is used when the state has one and the target is a real window; otherwise a
  // solid fill does.
  if (!style->bg_pixmap[s] || is_pixmap(window))
    fill_rectangle(window, style->bg_gc[s], area, x, y, width, height);
  else
    apply_background(style, window, s, area, widget, x, y, width, height);
  // The shadow goes over the outer pixels of the fill, so it has to come second.
  rux_paint_shadow(style, window, s, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_default_draw_flat_box(RuxStyle *style, NoxWindow *window, RuxStateType s, RuxShadowType,
                               NoxRectangle *area, RuxWidget *widget, const ilvochar *detail,
                               ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  resolve_size(window, &width, &height);
  // The state's own background is the starting choice. The detail can replace it: "viewportbin"
  // takes the normal background whatever the state, and "entry_bg" the base colour of the state.
  NoxGC *gc = style->bg_gc[s];
  if (detail_is(detail, "text") && s == RUX_STATE_SELECTED)
    gc = style->bg_gc[RUX_STATE_SELECTED];
  else if (detail_is(detail, "viewportbin"))
    gc = style->bg_gc[RUX_STATE_NORMAL];
  else if (detail_is(detail, "entry_bg"))
    gc = style->base_gc[s];

  // The pixmap stands in for the state's background context, so it is used just while that context
  // is still the choice. An "entry_bg" box keeps its solid base colour even when the style has a
  // pixmap.
  if (style->bg_pixmap[s] && gc == style->bg_gc[s] && !is_pixmap(window)) {
    apply_background(style, window, s, area, widget, x, y, width, height);
    return;
  }
  AreaClip clip(area, {gc}, x, y, width, height);
  // A filled rectangle covers width by height pixels, while an outline covers one more each way.
  // The tooltip's black border therefore takes width - 1 and height - 1 to stay inside the fill.
  nox_draw_rectangle(window, gc, TRUE, x, y, width, height);
  if (detail_is(detail, "tooltip"))
    nox_draw_rectangle(window, style->black_gc, FALSE, x, y, width - 1, height - 1);
}

void rux_default_draw_check(RuxStyle *style, NoxWindow *window, RuxStateType s,
                            RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                            const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                            ilvoint height) {
  // Sizes of -1 and the detail pass on untouched, so the box slot resolves and reads them itself.
  rux_paint_box(style, window, s, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_default_draw_option(RuxStyle *style, NoxWindow *window, RuxStateType s,
                             RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                             const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                             ilvoint height) {
  // With the default diamond, a shadow type other than in or out leaves the option without any
  // drawing.
  rux_paint_diamond(style, window, s, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_default_draw_tab(RuxStyle *style, NoxWindow *window, RuxStateType s,
                          RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                          const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                          ilvoint height) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  rux_paint_box(style, window, s, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_default_draw_shadow_gap(RuxStyle *style, NoxWindow *window, RuxStateType s,
                                 RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *,
                                 const ilvochar *, ilvoint x, ilvoint y, ilvoint width,
                                 ilvoint height, RuxPositionType gap_side, ilvoint gap_x,
                                 ilvoint gap_width) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  // No background is painted here, so what lies inside the frame and in the gap stays as it was.
  draw_gap_frame(style, window, s, shadow_type, area, x, y, width, height, gap_side, gap_x,
                 gap_width);
}

void rux_default_draw_box_gap(RuxStyle *style, NoxWindow *window, RuxStateType s,
                              RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                              const ilvochar *, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                              RuxPositionType gap_side, ilvoint gap_x, ilvoint gap_width) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  // The background comes before the frame, which draws over its border.
  apply_background(style, window, s, area, widget, x, y, width, height);
  draw_gap_frame(style, window, s, shadow_type, area, x, y, width, height, gap_side, gap_x,
                 gap_width);
}

void rux_default_draw_extension(RuxStyle *style, NoxWindow *window, RuxStateType s,
                                RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                                const ilvochar *, ilvoint x, ilvoint y, ilvoint width,
                                ilvoint height, RuxPositionType gap_side) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  // The whole extension first gets the normal state's background. It shows through at the corner
  // pixels that the edge lines leave out, so the corners look rounded against the surroundings.
  apply_background(style, window, RUX_STATE_NORMAL, area, widget, x, y, width, height);
  resolve_size(window, &width, &height);
  std::array<NoxGC *, 4> gcs;
  // Without a row for the shadow type, just the normal background painted above remains.
  if (!gap_gcs(style, s, shadow_type, &gcs)) return;
  auto [g1, g2, g3, g4] = gcs;
  AreaClip clip(area, {g1, g2, g3, g4});
  // The thicknesses set how far the state's background stays in from the closed sides. The lines
  // below are two pixels deep whatever their values.
  ilvoint xt = style->klass->xthickness, yt = style->klass->ythickness;
  ilvoint x2 = x + width - 1, y2 = y + height - 1;
  // gap_side is the open side, where the extension joins its neighbour. No line runs along it, and
  // the state's background reaches right up to it. Another value leaves the normal background
  // alone.
  switch (gap_side) {
    case RUX_POS_TOP: {
      // Inset on the left, right and bottom, but not at the open top. With both thicknesses 2, an
      // extension of 60 by 20 gets 56 by 18 pixels from (x + 2, y).
      apply_background(style, window, s, area, widget, x + xt, y, width - 2 * xt, height - yt);
      // The side lines stop at y2 - 1 and the bottom line runs from x + 1 to x2 - 1, which leaves
      // both lower corner pixels out.
      const Line lines[] = {{g1, x, y, x, y2 - 1},
                            {g2, x + 1, y, x + 1, y2 - 1},
                            {g3, x + 2, y2 - 1, x2 - 1, y2 - 1},
                            {g3, x2 - 1, y, x2 - 1, y2 - 1},
                            {g4, x + 1, y2, x2 - 1, y2},
                            {g4, x2, y, x2, y2 - 1}};
      draw_lines(window, lines);
      break;
    }
    case RUX_POS_BOTTOM: {
      // The start moves down by yt and the height shrinks by the same amount, so the fill still
      // ends at the open bottom edge.
      apply_background(style, window, s, area, widget, x + xt, y + yt, width - 2 * xt, height - yt);
      // The top line and the two side lines skip the upper corners, (x, y) and (x2, y).
      const Line lines[] = {{g1, x + 1, y, x2 - 1, y},         {g1, x, y + 1, x, y2},
                            {g2, x + 1, y + 1, x2 - 1, y + 1}, {g2, x + 1, y + 1, x + 1, y2},
                            {g3, x2 - 1, y + 2, x2 - 1, y2},   {g4, x2, y + 1, x2, y2}};
      draw_lines(window, lines);
      break;
    }
    case RUX_POS_LEFT: {
      // Open on the left: the fill starts at x and is narrowed for the right edge alone.
      apply_background(style, window, s, area, widget, x, y + yt, width - xt, height - 2 * yt);
      // The corners left out are the two on the right, (x2, y) and (x2, y2).
      const Line lines[] = {{g1, x, y, x2 - 1, y},           {g2, x + 1, y + 1, x2 - 1, y + 1},
                            {g3, x, y2 - 1, x2 - 1, y2 - 1}, {g3, x2 - 1, y + 2, x2 - 1, y2 - 1},
                            {g4, x, y2, x2 - 1, y2},         {g4, x2, y + 1, x2, y2 - 1}};
      draw_lines(window, lines);
      break;
    }
    case RUX_POS_RIGHT: {
      // Open on the right: moving the start by xt and narrowing by xt keeps the fill's end at the
      // open edge.
      apply_background(style, window, s, area, widget, x + xt, y + yt, width - xt, height - 2 * yt);
      // The corners left out are the two on the left, (x, y) and (x, y2).
      const Line lines[] = {{g1, x + 1, y, x2, y},           {g1, x, y + 1, x, y2 - 1},
                            {g2, x + 1, y + 1, x2, y + 1},   {g2, x + 1, y + 1, x + 1, y2 - 1},
                            {g3, x + 2, y2 - 1, x2, y2 - 1}, {g4, x + 1, y2, x2, y2}};
      draw_lines(window, lines);
      break;
    }
  }
}

void rux_default_draw_focus(RuxStyle *style, NoxWindow *window, NoxRectangle *area, RuxWidget *,
                            const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                            ilvoint height) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  // resolve_size does not fit here. An outline covers one pixel more than its width and height, so
  // the window's size is reduced by one: in a window 100 wide, a width of 99 from x = 0 covers
  // columns 0 to 99. Sizes the caller gives are used as they are and must already allow for this.
  if (width == -1 || height == -1) {
    ilvoint window_width, window_height;
    nox_window_get_size(window, &window_width, &window_height);
    if (width == -1) width = window_width - 1;
    if (height == -1) height = window_height - 1;
  }
  NoxGC *black = style->black_gc;
  AreaClip clip(area, {black});
  // Without "add-mode" the rectangle is drawn with whatever line attributes the black context has,
  // and nothing needs saving.
  if (!detail_is(detail, "add-mode")) {
    nox_draw_rectangle(window, black, FALSE, x, y, width, height);
    return;
  }
  // The context is shared: its line attributes go back to what they were.
  NoxGCValues saved;
  // The values have to be read before the dashed style is set, or the restore below would put the
  // dashes back.
  nox_gc_get_values(black, &saved);
  // Four pixels drawn, then four left out, starting at offset 0.
  ilvochar dashes[] = {4, 4};
  nox_gc_set_line_attributes(black, 1, NOX_LINE_ON_OFF_DASH, NOX_CAP_NOT_LAST, NOX_JOIN_MITER);
  nox_gc_set_dashes(black, 0, dashes, 2);
  nox_draw_rectangle(window, black, FALSE, x, y, width, height);
  // Other operations draw with the same black context, and without this their lines would come out
  // dashed as well.
  nox_gc_set_line_attributes(black, saved.line_width, saved.line_style, saved.cap_style,
                             saved.join_style);
}

void rux_default_draw_slider(RuxStyle *style, NoxWindow *window, RuxStateType s,
                             RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                             const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                             ilvoint height, RuxOrientation orientation) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  // The centre line below is placed from the width and height, so a -1 has to be replaced first.
  resolve_size(window, &width, &height);
  rux_paint_box(style, window, s, shadow_type, area, widget, detail, x, y, width, height);
  ilvoint xt = style->klass->xthickness, yt = style->klass->ythickness;
  // The mark lies across the direction of travel: a horizontal slider gets an upright groove at x
  // + width / 2, another orientation a level one at y + height / 2. Its ends stay clear of the
  // bevel; with height 20 and a thickness of 2 it runs from y + 2 to y + 17.
  if (orientation == RUX_ORIENTATION_HORIZONTAL)
    rux_paint_vline(style, window, s, area, widget, detail, y + yt, y + height - yt - 1,
                    x + width / 2);
  else
    rux_paint_hline(style, window, s, area, widget, detail, x + xt, x + width - xt - 1,
                    y + height / 2);
}

void rux_default_draw_handle(RuxStyle *style, NoxWindow *window, RuxStateType s,
                             RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                             const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                             ilvoint height, RuxOrientation) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  resolve_size(window, &width, &height);
  // The box is painted even when the dots turn out to lie outside the area, because its bevel may
  // still need drawing.
  rux_paint_box(style, window, s, shadow_type, area, widget, detail, x, y, width, height);
  ilvoint xt = style->klass->xthickness, yt = style->klass->ythickness;
  // The part within the bevel, which is where the dots may go.
  NoxRectangle inside{ilvoint16(x + xt), ilvoint16(y + yt), ilvouint16(width - 2 * xt),
                      ilvouint16(height - 2 * yt)};
  NoxRectangle clip = inside;
  // Without an area the clip stays the whole inside. When the two do not overlap no dot could
  // show, so the loops are skipped.
  if (area && !nox_rectangle_intersect(area, &inside, &clip)) return;
  // Points are tested one by one instead of setting a clip on the contexts. The test also keeps
  // dots off the bevel, because a pattern cell can stick out past the inside. With x = 0, width 20
  // and a thickness of 2, cells start at 2, 8 and 14, and the last dot of the third cell, at 18,
  // fails px < 18 and is dropped.
  auto point = [&](NoxGC *gc, ilvoint px, ilvoint py) {
    if (px >= clip.x && py >= clip.y && px < clip.x + clip.width && py < clip.y + clip.height)
      nox_draw_point(window, gc, px, py);
  };
  NoxGC *light = style->light_gc[s], *dark = style->dark_gc[s];
  // Cells repeat every 3 rows and 6 columns. Each holds two light dots with a dark one diagonally
  // below right, the second pair moved 3 columns right and 1 row down, which gives the staggered
  // grip.
  for (ilvoint yy = y + yt; yy < y + height - yt; yy += 3)
    for (ilvoint xx = x + xt; xx < x + width - xt; xx += 6) {
      point(light, xx, yy);
      point(dark, xx + 1, yy + 1);
      point(light, xx + 3, yy + 1);
      point(dark, xx + 4, yy + 2);
    }
}

}  // namespace

// The entries are matched by position and must follow the member order of RuxStyleClass. Shadow,
// diamond, oval, box, flat box, check, option, cross and tab share one signature, so swapping two
// of them would still compile. The functions have internal linkage, and this table is how code
// elsewhere reaches them.
RuxStyleClass rux_default_style_class = {
    2,
    2,
    rux_default_draw_hline,
    rux_default_draw_vline,
    rux_default_draw_shadow,
    rux_default_draw_polygon,
    rux_default_draw_arrow,
    rux_default_draw_diamond,
    rux_default_draw_oval,
    rux_default_draw_string,
    rux_default_draw_box,
    rux_default_draw_flat_box,
    rux_default_draw_check,
    rux_default_draw_option,
    rux_default_draw_cross,
    rux_default_draw_ramp,
    rux_default_draw_tab,
    rux_default_draw_shadow_gap,
    rux_default_draw_box_gap,
    rux_default_draw_extension,
    rux_default_draw_focus,
    rux_default_draw_slider,
    rux_default_draw_handle,
};
