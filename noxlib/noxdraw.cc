// Drawing primitives: each call checks its arguments, skips a destroyed
// drawable and sends one (sometimes two) requests without waiting for the
// server.
//
// The layer's point and segment records have X's layout, so arrays of them
// go to Xlib as they are.
#include <cstring>

#include "noxlib/noxinternal.h"

// Each drawing call turns the library's drawable and GC records into Xlib handles and issues the
// matching request on the drawable's own display. The public functions test the destroyed flag
// first, then gather the handles in a Target through target_of, and the text calls also branch on
// whether the font is a single X font or a font set. The image call differs, handing the work to a
// function stored in the image itself. The caller's GC is shared state: drawing text with a single
// font leaves that font set in it.
static_assert(sizeof(NoxPoint) == sizeof(XPoint) && offsetof(NoxPoint, y) == offsetof(XPoint, y));
// x_points and nox_draw_segments reinterpret whole arrays, so a different record size or
// last-field offset has to stop the build instead of shifting every coordinate after the first
// record.
static_assert(sizeof(NoxSegment) == sizeof(XSegment) &&
              offsetof(NoxSegment, y2) == offsetof(XSegment, y2));

namespace {

// Where a drawing call sends its requests.
struct Target {
  Display *display;
  Drawable drawable;
  GC gc;
};

// Callers test nox_window_destroyed before this, since the X id is copied out of the record as it
// stands. The handles are borrowed for one call and nothing here frees them.
Target target_of(NoxDrawable *drawable, NoxGC *gc) {
  NoxWindowPrivate *d = nox_window_private(drawable);
  return {d->xdisplay, d->xwindow, nox_gc_private(gc)->xgc};
}

XPoint *x_points(NoxPoint *points) { return reinterpret_cast<XPoint *>(points); }

// -1 stands for the whole size.
void whole_size(NoxDrawable *drawable, ilvoint *width, ilvoint *height) {
  // Each dimension is replaced on its own, and the drawing position plays no part. On a 300 by 200
  // drawable, width -1 with height 20 becomes 300 by 20, even when x is 50 and the right part
  // falls outside.
  NoxWindowPrivate *d = nox_window_private(drawable);
  if (*width == -1) *width = d->width;
  if (*height == -1) *height = d->height;
}

void draw_bytes(const Target &t, XFontStruct *xfont, int x, int y, const char *text,
                int length) {
  // The font must be in the GC before the string request, which names no font itself. The GC keeps
  // it afterwards.
  XSetFont(t.display, t.gc, xfont->fid);
  // The length arrives in bytes, but XDrawString16 counts two-byte characters: 8 bytes are 4
  // characters, and an odd last byte is dropped by the division.
  if (nox_font_is_two_byte(xfont))
    XDrawString16(t.display, t.drawable, t.gc, x, y, reinterpret_cast<const XChar2b *>(text),
                  length / 2);
  else
    XDrawString(t.display, t.drawable, t.gc, x, y, text, length);
}

void draw_text(NoxDrawable *drawable, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint y,
               const ilvochar *text, ilvoint length) {
  if (nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT:
      draw_bytes(t, nox_font_xfont(font), x, y, text, length);
      return;
    case NOX_FONT_FONTSET:
      // The font set goes along as an argument, so no XSetFont comes first. The length is in bytes
      // of the locale's multibyte encoding, not in characters.
      XmbDrawString(t.display, t.drawable, nox_font_xfontset(font), t.gc, x, y, text, length);
      return;
  }
  // Both known types return inside the switch, so only another type value gets here.
  ilvo_error("undefined font type\n");
}

}  // namespace

void nox_draw_point(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  XDrawPoint(t.display, t.drawable, t.gc, x, y);
}

void nox_draw_line(NoxDrawable *drawable, NoxGC *gc, ilvoint x1, ilvoint y1, ilvoint x2,
                   ilvoint y2) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  XDrawLine(t.display, t.drawable, t.gc, x1, y1, x2, y2);
}

// In X an outline reaches one pixel further than a fill of the same size: at 0,0 with width 10 the
// fill covers columns 0 to 9, the outline columns 0 to 10.
void nox_draw_rectangle(NoxDrawable *drawable, NoxGC *gc, ilvoint filled, ilvoint x, ilvoint y,
                        ilvoint width, ilvoint height) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable)) return;
  whole_size(drawable, &width, &height);
  Target t = target_of(drawable, gc);
  (filled ? XFillRectangle : XDrawRectangle)(t.display, t.drawable, t.gc, x, y, unsigned(width),
                                             unsigned(height));
}

// The angles go to X unchanged, in 64ths of a degree: angle1 is the start, counted from three
// o'clock, and angle2 the extent relative to it. A full circle has an extent of 360 * 64 = 23040.
void nox_draw_arc(NoxDrawable *drawable, NoxGC *gc, ilvoint filled, ilvoint x, ilvoint y,
                  ilvoint width, ilvoint height, ilvoint angle1, ilvoint angle2) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable)) return;
  whole_size(drawable, &width, &height);
  Target t = target_of(drawable, gc);
  (filled ? XFillArc : XDrawArc)(t.display, t.drawable, t.gc, x, y, unsigned(width),
                                 unsigned(height), angle1, angle2);
}

void nox_draw_polygon(NoxDrawable *drawable, NoxGC *gc, ilvoint filled, NoxPoint *points,
                      ilvoint npoints) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(points != NULL);
  // The outline looks at the last point: without points there is none.
  if (npoints < 1 || nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  if (filled) {
    // Complex promises the server nothing about the shape, so concave and self-crossing outlines
    // are allowed. The fill closes the path by itself and needs no repeated first point.
    XFillPolygon(t.display, t.drawable, t.gc, x_points(points), npoints, Complex,
                 CoordModeOrigin);
    return;
  }
  const NoxPoint &first = points[0], &last = points[npoints - 1];
  // XDrawLines does not close a path, so the last point must equal the first. A single point
  // passes this test too, being its own first and last.
  if (first.x == last.x && first.y == last.y) {
    XDrawLines(t.display, t.drawable, t.gc, x_points(points), npoints, CoordModeOrigin);
    return;
  }
  // The closing point goes into a copy because the caller's array has no room for it. A triangle
  // given as 3 points is sent as 4.
  std::vector<NoxPoint> closed(points, points + npoints);
  closed.push_back(first);
  XDrawLines(t.display, t.drawable, t.gc, x_points(closed.data()), int(closed.size()),
             CoordModeOrigin);
}

void nox_draw_string(NoxDrawable *drawable, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint y,
                     const ilvochar *string) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(font != NULL);
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(string != NULL);
  // Counting stops at the first zero byte, so two-byte text holding a zero in either half has to
  // go through nox_draw_text with its length.
  draw_text(drawable, font, gc, x, y, string, ilvoint(std::strlen(string)));
}

void nox_draw_text(NoxDrawable *drawable, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint y,
                   const ilvochar *text, ilvoint text_length) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(font != NULL);
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(text != NULL);
  draw_text(drawable, font, gc, x, y, text, text_length);
}

void nox_draw_text_wc(NoxDrawable *drawable, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint y,
                      const NoxWChar *text, ilvoint text_length) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(font != NULL);
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(text != NULL);
  if (nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT: {
      // Also a two-byte font takes one byte a character here.
      std::vector<char> bytes = nox_wide_to_bytes(text, text_length);
      XSetFont(t.display, t.gc, nox_font_xfont(font)->fid);
      // The count comes from the converted bytes, not from text_length, so it matches the buffer
      // whatever the conversion yields.
      XDrawString(t.display, t.drawable, t.gc, x, y, bytes.data(), int(bytes.size()));
      return;
    }
    case NOX_FONT_FONTSET: {
      std::vector<wchar_t> wide = nox_wide_to_xwide(text, text_length);
      XwcDrawString(t.display, t.drawable, nox_font_xfontset(font), t.gc, x, y, wide.data(),
                    int(wide.size()));
      return;
    }
  }
  ilvo_error("undefined font type\n");
}

void nox_draw_pixmap(NoxDrawable *drawable, NoxGC *gc, NoxDrawable *src, ilvoint xsrc,
                     ilvoint ysrc, ilvoint xdest, ilvoint ydest, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(src != NULL);
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable) || nox_window_destroyed(src)) return;
  // The size -1 means the source's full size, not the destination's, and xsrc and ysrc are not
  // subtracted from it.
  whole_size(src, &width, &height);
  Target t = target_of(drawable, gc);
  // X requires both drawables to share the same root and depth; otherwise the request fails with a
  // BadMatch error.
  XCopyArea(t.display, nox_window_private(src)->xwindow, t.drawable, t.gc, xsrc, ysrc,
            unsigned(width), unsigned(height), xdest, ydest);
}

void nox_draw_image(NoxDrawable *drawable, NoxGC *gc, NoxImage *image, ilvoint xsrc,
                    ilvoint ysrc, ilvoint xdest, ilvoint ydest, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(image != NULL);
  ilvo_return_if_fail(gc != NULL);
  NoxImagePrivate *image_private = nox_image_private(image);
  ilvo_return_if_fail(image_private->image_put != NULL);
  // An image is no drawable, so whole_size cannot serve here and the image's own fields give the
  // full size.
  if (width == -1) width = image->width;
  if (height == -1) height = image->height;
  image_private->image_put(drawable, gc, image, xsrc, ysrc, xdest, ydest, width, height);
}

void nox_draw_points(NoxDrawable *drawable, NoxGC *gc, NoxPoint *points, ilvoint npoints) {
  ilvo_return_if_fail(drawable != NULL);
  // An empty array counts as a caller's error here, while the segment and line calls return
  // quietly for it.
  ilvo_return_if_fail((points != NULL) && (npoints > 0));
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  XDrawPoints(t.display, t.drawable, t.gc, x_points(points), npoints, CoordModeOrigin);
}

void nox_draw_segments(NoxDrawable *drawable, NoxGC *gc, NoxSegment *segs, ilvoint nsegs) {
  // The count is tested before the pointers, so a null array with no segments is accepted without
  // a complaint.
  if (nsegs < 1) return;
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(segs != NULL);
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  XDrawSegments(t.display, t.drawable, t.gc, reinterpret_cast<XSegment *>(segs), nsegs);
}

void nox_draw_lines(NoxDrawable *drawable, NoxGC *gc, NoxPoint *points, ilvoint npoints) {
  if (npoints < 1) return;
  ilvo_return_if_fail(drawable != NULL);
  ilvo_return_if_fail(points != NULL);
  ilvo_return_if_fail(gc != NULL);
  if (nox_window_destroyed(drawable)) return;
  Target t = target_of(drawable, gc);
  // The path stays open, unlike the polygon outline: 3 points give 2 joined lines. Coordinates are
  // relative to the drawable's origin, not to the previous point.
  XDrawLines(t.display, t.drawable, t.gc, x_points(points), npoints, CoordModeOrigin);
}
