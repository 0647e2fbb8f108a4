/* Drawing on windows and pixmaps.
 *
 * Each call sends one or two requests and never waits for the server.
 * Nothing is drawn on a destroyed drawable.  A width or height of -1 in
 * the rectangle, arc, pixmap and image calls stands for the whole size of
 * the drawable, the source or the image.  Angles are in 1/64 degree,
 * counter-clockwise from three o'clock. */
#ifndef NOX_DRAW_H
#define NOX_DRAW_H

#include "noxtypes.h"
#include "noxfont.h"
#include "noxgc.h"
#include "noximage.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

typedef struct _NoxSegment NoxSegment;
struct _NoxSegment {
  ilvoint16 x1;
  ilvoint16 y1;
  ilvoint16 x2;
  ilvoint16 y2;
};

void nox_draw_point(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y);
void nox_draw_line(NoxDrawable *drawable, NoxGC *gc, ilvoint x1, ilvoint y1, ilvoint x2,
                   ilvoint y2);
void nox_draw_rectangle(NoxDrawable *drawable, NoxGC *gc, ilvoint filled, ilvoint x, ilvoint y,
                        ilvoint width, ilvoint height);
void nox_draw_arc(NoxDrawable *drawable, NoxGC *gc, ilvoint filled, ilvoint x, ilvoint y,
                  ilvoint width, ilvoint height, ilvoint angle1, ilvoint angle2);
/* An outline is always closed: the last point joins the first. */
void nox_draw_polygon(NoxDrawable *drawable, NoxGC *gc, ilvoint filled, NoxPoint *points,
                      ilvoint npoints);

/* Text in the font; a core font becomes the GC's font.  Two-byte fonts
 * read text as pairs of bytes; wide text in a core font is drawn by each
 * character's low byte. */
void nox_draw_string(NoxDrawable *drawable, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint y,
                     const ilvochar *string);
void nox_draw_text(NoxDrawable *drawable, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint y,
                   const ilvochar *text, ilvoint text_length);
void nox_draw_text_wc(NoxDrawable *drawable, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint y,
                      const NoxWChar *text, ilvoint text_length);

/* Copies an area of src (a window or pixmap) into the drawable. */
void nox_draw_pixmap(NoxDrawable *drawable, NoxGC *gc, NoxDrawable *src, ilvoint xsrc,
                     ilvoint ysrc, ilvoint xdest, ilvoint ydest, ilvoint width, ilvoint height);
void nox_draw_image(NoxDrawable *drawable, NoxGC *gc, NoxImage *image, ilvoint xsrc,
                    ilvoint ysrc, ilvoint xdest, ilvoint ydest, ilvoint width, ilvoint height);

void nox_draw_points(NoxDrawable *drawable, NoxGC *gc, NoxPoint *points, ilvoint npoints);
void nox_draw_segments(NoxDrawable *drawable, NoxGC *gc, NoxSegment *segs, ilvoint nsegs);
void nox_draw_lines(NoxDrawable *drawable, NoxGC *gc, NoxPoint *points, ilvoint npoints);

ILVO_END_DECLS

#endif /* NOX_DRAW_H */
