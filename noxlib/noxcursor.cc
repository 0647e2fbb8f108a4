// Pointer cursors from the X cursor font and from bitmaps.
//
// A font cursor's type is its shape's glyph; the server draws the glyph
// after it as the mask, so a type is good only while both glyphs exist.
#include "noxlib/noxinternal.h"

namespace {

NoxCursor *cursor_record(NoxCursorType type, Cursor xcursor) {
  NoxCursor *cursor = ilvo_new(NoxCursor, 1);
  cursor->type = type;
  cursor->xcursor = xcursor;
  cursor->xdisplay = nox_display;
  return cursor;
}

XColor xcolor_of(const NoxColor &color) {
  XColor xcolor{};
  xcolor.pixel = color.pixel;
  xcolor.red = color.red;
  xcolor.green = color.green;
  xcolor.blue = color.blue;
  xcolor.flags = DoRed | DoGreen | DoBlue;
  return xcolor;
}

}  // namespace

NoxCursor *nox_cursor_new(NoxCursorType requested) {
  // Read as the number the caller stored: C may pass any int here.
  const int cursor_type = nox_enum_value(requested);
  ilvo_return_val_if_fail(cursor_type >= 0 && cursor_type < NOX_LAST_CURSOR, NULL);
  return cursor_record(requested, XCreateFontCursor(nox_display, unsigned(cursor_type)));
}

NoxCursor *nox_cursor_new_from_pixmap(NoxPixmap *source, NoxPixmap *mask, NoxColor *fg,
                                      NoxColor *bg, ilvoint x, ilvoint y) {
  ilvo_return_val_if_fail(source != NULL, NULL);
  ilvo_return_val_if_fail(mask != NULL, NULL);
  ilvo_return_val_if_fail(fg != NULL, NULL);
  ilvo_return_val_if_fail(bg != NULL, NULL);
  if (nox_window_destroyed(source) || nox_window_destroyed(mask)) return nullptr;
  XColor xfg = xcolor_of(*fg);
  XColor xbg = xcolor_of(*bg);
  Cursor xcursor =
      XCreatePixmapCursor(nox_display, nox_window_private(source)->xwindow,
                          nox_window_private(mask)->xwindow, &xfg, &xbg, unsigned(x), unsigned(y));
  return cursor_record(NOX_CURSOR_IS_PIXMAP, xcursor);
}

void nox_cursor_destroy(NoxCursor *cursor) {
  ilvo_return_if_fail(cursor != NULL);
  XFreeCursor(cursor->xdisplay, cursor->xcursor);
  ilvo_free(cursor);
}
