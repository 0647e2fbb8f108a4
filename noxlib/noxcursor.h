/* Pointer cursors: the shapes of the X cursor font, and two-colour cursors
 * made from a bitmap and its mask.
 *
 * A cursor belongs to whoever made it; it is not reference-counted, and
 * nox_cursor_destroy frees it.  Windows (nox_window_set_cursor) and the
 * pointer grab (nox_pointer_grab) take cursors. */
#ifndef NOX_CURSOR_H
#define NOX_CURSOR_H

#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

/* The shapes of the X cursor font at their glyph numbers. */
typedef enum {
  NOX_NUM_GLYPHS = 154,
  NOX_X_CURSOR = 0,
  NOX_ARROW = 2,
  NOX_BASED_ARROW_DOWN = 4,
  NOX_BASED_ARROW_UP = 6,
  NOX_BOAT = 8,
  NOX_BOGOSITY = 10,
  NOX_BOTTOM_LEFT_CORNER = 12,
  NOX_BOTTOM_RIGHT_CORNER = 14,
  NOX_BOTTOM_SIDE = 16,
  NOX_BOTTOM_TEE = 18,
  NOX_BOX_SPIRAL = 20,
  NOX_CENTER_PTR = 22,
  NOX_CIRCLE = 24,
  NOX_CLOCK = 26,
  NOX_COFFEE_MUG = 28,
  NOX_CROSS = 30,
  NOX_CROSS_REVERSE = 32,
  NOX_CROSSHAIR = 34,
  NOX_DIAMOND_CROSS = 36,
  NOX_DOT = 38,
  NOX_DOTBOX = 40,
  NOX_DOUBLE_ARROW = 42,
  NOX_DRAFT_LARGE = 44,
  NOX_DRAFT_SMALL = 46,
  NOX_DRAPED_BOX = 48,
  NOX_EXCHANGE = 50,
  NOX_FLEUR = 52,
  NOX_GOBBLER = 54,
  NOX_GUMBY = 56,
  NOX_HAND1 = 58,
  NOX_HAND2 = 60,
  NOX_HEART = 62,
  NOX_ICON = 64,
  NOX_IRON_CROSS = 66,
  NOX_LEFT_PTR = 68,
  NOX_LEFT_SIDE = 70,
  NOX_LEFT_TEE = 72,
  NOX_LEFTBUTTON = 74,
  NOX_LL_ANGLE = 76,
  NOX_LR_ANGLE = 78,
  NOX_MAN = 80,
  NOX_MIDDLEBUTTON = 82,
  NOX_MOUSE = 84,
  NOX_PENCIL = 86,
  NOX_PIRATE = 88,
  NOX_PLUS = 90,
  NOX_QUESTION_ARROW = 92,
  NOX_RIGHT_PTR = 94,
  NOX_RIGHT_SIDE = 96,
  NOX_RIGHT_TEE = 98,
  NOX_RIGHTBUTTON = 100,
  NOX_RTL_LOGO = 102,
  NOX_SAILBOAT = 104,
  NOX_SB_DOWN_ARROW = 106,
  NOX_SB_H_DOUBLE_ARROW = 108,
  NOX_SB_LEFT_ARROW = 110,
  NOX_SB_RIGHT_ARROW = 112,
  NOX_SB_UP_ARROW = 114,
  NOX_SB_V_DOUBLE_ARROW = 116,
  NOX_SHUTTLE = 118,
  NOX_SIZING = 120,
  NOX_SPIDER = 122,
  NOX_SPRAYCAN = 124,
  NOX_STAR = 126,
  NOX_TARGET = 128,
  NOX_TCROSS = 130,
  NOX_TOP_LEFT_ARROW = 132,
  NOX_TOP_LEFT_CORNER = 134,
  NOX_TOP_RIGHT_CORNER = 136,
  NOX_TOP_SIDE = 138,
  NOX_TOP_TEE = 140,
  NOX_TREK = 142,
  NOX_UL_ANGLE = 144,
  NOX_UMBRELLA = 146,
  NOX_UR_ANGLE = 148,
  NOX_WATCH = 150,
  NOX_XTERM = 152,
  NOX_LAST_CURSOR = 153,
  /* A cursor made from pixmaps. */
  NOX_CURSOR_IS_PIXMAP = -1
} NoxCursorType;

/* The record behind a NoxCursor: its shape (NOX_CURSOR_IS_PIXMAP for one
 * made from pixmaps), the X cursor and the display it belongs to. */
struct _NoxCursor {
  NoxCursorType type;
  Cursor xcursor;
  Display *xdisplay;
};

/* A shape of the cursor font; NULL for a type that names no shape. */
NoxCursor *nox_cursor_new(NoxCursorType cursor_type);
/* A cursor from two bitmaps of one size: the source's 1 bits are drawn in
 * fg, its 0 bits in bg, where the mask has 1 bits; x, y is the hot spot. */
NoxCursor *nox_cursor_new_from_pixmap(NoxPixmap *source, NoxPixmap *mask, NoxColor *fg,
                                      NoxColor *bg, ilvoint x, ilvoint y);
void nox_cursor_destroy(NoxCursor *cursor);

ILVO_END_DECLS

#endif /* NOX_CURSOR_H */
