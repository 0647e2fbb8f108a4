/* Graphics contexts: reference-counted wrappers of X GCs.
 *
 * Every drawing call takes a NoxGC.  A context is made from a values
 * record whose mask says which fields count, read back with
 * nox_gc_get_values and changed one attribute at a time. */
#ifndef NOX_GC_H
#define NOX_GC_H

#include "noxtypes.h"
#include "noxfont.h"
#include "noxregion.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

/* Raster operations.  The numbers are the layer's own; X's GXnor has no
 * counterpart. */
typedef enum {
  NOX_COPY = 0,
  NOX_INVERT = 1,
  NOX_XOR = 2,
  NOX_CLEAR = 3,
  NOX_AND = 4,
  NOX_AND_REVERSE = 5,
  NOX_AND_INVERT = 6,
  NOX_NOOP = 7,
  NOX_OR = 8,
  NOX_EQUIV = 9,
  NOX_OR_REVERSE = 10,
  NOX_COPY_INVERT = 11,
  NOX_OR_INVERT = 12,
  NOX_NAND = 13,
  NOX_SET = 14
} NoxFunction;

/* The enumerations below have X's numbers. */
typedef enum {
  NOX_SOLID = 0,
  NOX_TILED = 1,
  NOX_STIPPLED = 2,
  NOX_OPAQUE_STIPPLED = 3
} NoxFill;

typedef enum {
  NOX_LINE_SOLID = 0,
  NOX_LINE_ON_OFF_DASH = 1,
  NOX_LINE_DOUBLE_DASH = 2
} NoxLineStyle;

typedef enum {
  NOX_CAP_NOT_LAST = 0,
  NOX_CAP_BUTT = 1,
  NOX_CAP_ROUND = 2,
  NOX_CAP_PROJECTING = 3
} NoxCapStyle;

typedef enum { NOX_JOIN_MITER = 0, NOX_JOIN_ROUND = 1, NOX_JOIN_BEVEL = 2 } NoxJoinStyle;

typedef enum { NOX_CLIP_BY_CHILDREN = 0, NOX_INCLUDE_INFERIORS = 1 } NoxSubwindowMode;

/* Which fields of NoxGCValues count. */
typedef enum {
  NOX_GC_FOREGROUND = 1 << 0,
  NOX_GC_BACKGROUND = 1 << 1,
  NOX_GC_FONT = 1 << 2,
  NOX_GC_FUNCTION = 1 << 3,
  NOX_GC_FILL = 1 << 4,
  NOX_GC_TILE = 1 << 5,
  NOX_GC_STIPPLE = 1 << 6,
  NOX_GC_CLIP_MASK = 1 << 7,
  NOX_GC_SUBWINDOW = 1 << 8,
  NOX_GC_TS_X_ORIGIN = 1 << 9,
  NOX_GC_TS_Y_ORIGIN = 1 << 10,
  NOX_GC_CLIP_X_ORIGIN = 1 << 11,
  NOX_GC_CLIP_Y_ORIGIN = 1 << 12,
  NOX_GC_EXPOSURES = 1 << 13,
  NOX_GC_LINE_WIDTH = 1 << 14,
  NOX_GC_LINE_STYLE = 1 << 15,
  NOX_GC_CAP_STYLE = 1 << 16,
  NOX_GC_JOIN_STYLE = 1 << 17
} NoxGCValuesMask;

/* Of the colours only the pixel is used. */
typedef struct _NoxGCValues NoxGCValues;
struct _NoxGCValues {
  NoxColor foreground;
  NoxColor background;
  NoxFont *font;
  NoxFunction function;
  NoxFill fill;
  NoxPixmap *tile;
  NoxBitmap *stipple;
  NoxBitmap *clip_mask;
  NoxSubwindowMode subwindow_mode;
  ilvoint ts_x_origin;
  ilvoint ts_y_origin;
  ilvoint clip_x_origin;
  ilvoint clip_y_origin;
  ilvoint graphics_exposures;
  ilvoint line_width;
  NoxLineStyle line_style;
  NoxCapStyle cap_style;
  NoxJoinStyle join_style;
};

/* The public part of a context: a word the layer never reads. */
struct _NoxGC {
  ilvoint dummy_var;
};

/* A new context with one reference; NULL on a destroyed drawable.  Without
 * NOX_GC_EXPOSURES, graphics exposures are off. */
NoxGC *nox_gc_new(NoxDrawable *drawable);
NoxGC *nox_gc_new_with_values(NoxDrawable *drawable, NoxGCValues *values,
                              NoxGCValuesMask values_mask);
NoxGC *nox_gc_ref(NoxGC *gc);
void nox_gc_unref(NoxGC *gc);
/* The same as nox_gc_unref. */
void nox_gc_destroy(NoxGC *gc);

/* Fills every field from the server's view of the context; clip_mask is
 * always NULL, and of the colours only the pixels are set. */
void nox_gc_get_values(NoxGC *gc, NoxGCValues *values);

void nox_gc_set_foreground(NoxGC *gc, NoxColor *color);
void nox_gc_set_background(NoxGC *gc, NoxColor *color);
/* A font set has no X font and leaves the context alone. */
void nox_gc_set_font(NoxGC *gc, NoxFont *font);
void nox_gc_set_function(NoxGC *gc, NoxFunction function);
void nox_gc_set_fill(NoxGC *gc, NoxFill fill);
void nox_gc_set_tile(NoxGC *gc, NoxPixmap *tile);
void nox_gc_set_stipple(NoxGC *gc, NoxBitmap *stipple);
void nox_gc_set_ts_origin(NoxGC *gc, ilvoint x, ilvoint y);
void nox_gc_set_clip_origin(NoxGC *gc, ilvoint x, ilvoint y);
/* NULL removes clipping. */
void nox_gc_set_clip_mask(NoxGC *gc, NoxBitmap *mask);
void nox_gc_set_clip_rectangle(NoxGC *gc, NoxRectangle *rectangle);
void nox_gc_set_clip_region(NoxGC *gc, NoxRegion *region);
void nox_gc_set_subwindow(NoxGC *gc, NoxSubwindowMode mode);
void nox_gc_set_exposures(NoxGC *gc, ilvoint exposures);
void nox_gc_set_line_attributes(NoxGC *gc, ilvoint line_width, NoxLineStyle line_style,
                                NoxCapStyle cap_style, NoxJoinStyle join_style);
/* Dash lengths in pixels, n of them, starting dash_offset pixels in. */
void nox_gc_set_dashes(NoxGC *gc, ilvoint dash_offset, ilvochar dash_list[], ilvoint n);

/* Every component of src_gc into dst_gc. */
void nox_gc_copy(NoxGC *dst_gc, NoxGC *src_gc);

ILVO_END_DECLS

#endif /* NOX_GC_H */
