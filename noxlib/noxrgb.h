/* Drawing RGB, grey and palette-indexed pixel buffers on any visual.
 *
 * The renderer picks the best visual of the display once, with a colour
 * map for it; on indexed visuals it fills that map with a colour cube (or
 * a grey ramp, or eight colours) and dithers towards it.  Windows that
 * show what it draws are made with nox_rgb_get_visual and
 * nox_rgb_get_cmap, so that the pixels it computes are valid there.
 *
 * Call nox_rgb_init (or nox_rgb_get_visual) before anything else of this
 * interface; the settings below take effect only before it.  Colours are
 * 0xRRGGBB words. */
#ifndef NOX_RGB_H
#define NOX_RGB_H

#include "noxgc.h"
#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

typedef enum {
  NOX_RGB_DITHER_NONE = 0,
  /* Dithers only where it is needed: 8-bit pseudo-colour and grey-scale. */
  NOX_RGB_DITHER_NORMAL = 1,
  /* Dithers wherever it changes the output. */
  NOX_RGB_DITHER_MAX = 2
} NoxRgbDither;

/* A palette for nox_draw_indexed_image: the colours, and the pixel of each
 * in the renderer's colour cube where the renderer uses one. */
typedef struct _NoxRgbCmap NoxRgbCmap;
struct _NoxRgbCmap {
  ilvouint32 colours[256];
  ilvouchar cube_index[256];
};

/* Sets the renderer up; later calls change nothing. */
void nox_rgb_init(void);
/* Print the choices made at set-up. */
void nox_rgb_set_verbose(ilvoboolean verbose);
/* A pseudo-colour visual always gets a map of its own. */
void nox_rgb_set_install(ilvoboolean install);
/* The smallest colour cube worth having (default 125 entries). */
void nox_rgb_set_min_colors(ilvoint min_colors);

/* The renderer's pixel for a colour. */
ilvouint32 nox_rgb_xpixel_from_rgb(ilvouint32 rgb);
void nox_rgb_gc_set_foreground(NoxGC *gc, ilvouint32 rgb);
void nox_rgb_gc_set_background(NoxGC *gc, ilvouint32 rgb);

/* A palette of up to 256 colours, the rest black; free it with
 * nox_rgb_cmap_free. */
NoxRgbCmap *nox_rgb_cmap_new(ilvouint32 *colors, ilvoint n_colors);
void nox_rgb_cmap_free(NoxRgbCmap *cmap);

/* TRUE when dithering changes the output on the renderer's visual. */
ilvoboolean nox_rgb_ditherable(void);
NoxColormap *nox_rgb_get_cmap(void);
NoxVisual *nox_rgb_get_visual(void);

/* Draws a width x height buffer at x, y of the drawable; rows start
 * rowstride bytes apart.  RGB buffers hold R, G, B bytes per pixel, 32-bit
 * buffers R, G, B and one unused byte, grey and indexed buffers one byte.
 * The dither pattern is fixed to the drawable's coordinates, moved by
 * xdith, ydith in nox_draw_rgb_image_dithalign. */
void nox_draw_rgb_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height, NoxRgbDither dith, ilvouchar *rgb_buf, ilvoint rowstride);
void nox_draw_rgb_image_dithalign(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y,
                                  ilvoint width, ilvoint height, NoxRgbDither dith,
                                  ilvouchar *rgb_buf, ilvoint rowstride, ilvoint xdith,
                                  ilvoint ydith);
void nox_draw_rgb_32_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                           ilvoint height, NoxRgbDither dith, ilvouchar *buf, ilvoint rowstride);
void nox_draw_gray_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height, NoxRgbDither dith, ilvouchar *buf, ilvoint rowstride);
void nox_draw_indexed_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                            ilvoint height, NoxRgbDither dith, ilvouchar *buf, ilvoint rowstride,
                            NoxRgbCmap *cmap);

ILVO_END_DECLS

#endif /* NOX_RGB_H */
