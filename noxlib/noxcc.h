/* Colour contexts: 16-bit RGB colours to pixels of one visual and colour
 * map, and back.
 *
 * True-colour pixels are computed from the masks; colour-map visuals
 * allocate colours on demand and remember them; grey visuals use a ramp of
 * greys; where nothing else works the context falls back to black and
 * white.  A context may also be restricted to a palette, matched by the
 * nearest colour, with a precomputed dithering table.
 *
 * Unlike the rest of the layer, these functions treat a NULL argument as a
 * programming error that ends the program. */
#ifndef NOX_CC_H
#define NOX_CC_H

#include <X11/Xutil.h>

#include "noxtypes.h"

ILVO_BEGIN_DECLS

typedef enum {
  NOX_CC_MODE_UNDEFINED = 0,
  NOX_CC_MODE_BW = 1,
  NOX_CC_MODE_STD_CMAP = 2,
  NOX_CC_MODE_TRUE = 3,
  NOX_CC_MODE_MY_GRAY = 4,
  NOX_CC_MODE_PALETTE = 5
} NoxColorContextMode;

/* Indexed by 5-bit red, green and blue: the nearest palette index and the
 * error left by it, on the 8-bit scale of the expanded channels. */
typedef struct _NoxCcDitherTable NoxCcDitherTable;
struct _NoxCcDitherTable {
  ilvoint index[32][32][32];
  ilvoint red_error[32][32][32];
  ilvoint green_error[32][32][32];
  ilvoint blue_error[32][32][32];
};

typedef struct _NoxColorContext NoxColorContext;
struct _NoxColorContext {
  NoxVisual *visual;
  NoxColormap *colormap;

  /* The colours the context works with: the cells of a colour map, the
   * greys of the ramp, the true-colour pixel range, or 2 in black and
   * white. */
  ilvoint colour_count;
  /* The room in lookup while colours are allocated on demand. */
  ilvoint lookup_capacity;
  ilvoint allocated_count;

  NoxColorContextMode mode;
  /* TRUE when the context made colormap and drops it when freed. */
  ilvoboolean owns_colormap;

  ilvoulong *lookup;
  /* The colour map's colours of the context's pixels, sorted by pixel. */
  NoxColor *colour_table;
  /* The colours allocated on demand; key and value are one heap NoxColor. */
  IlvoHashTable *colour_hash;

  /* Sorted by pixel. */
  NoxColor *palette;
  ilvoint palette_size;
  NoxCcDitherTable *dither_table;

  /* The channel layout of true and direct colour. */
  ilvoint red_shift;
  ilvoint green_shift;
  ilvoint blue_shift;
  ilvoulong red_mask;
  ilvoulong green_mask;
  ilvoulong blue_mask;
  ilvoint red_bits;
  ilvoint green_bits;
  ilvoint blue_bits;
  /* The largest channel value of direct colour. */
  ilvouint ramp_top;

  ilvoulong black_pixel;
  ilvoulong white_pixel;

  Display *display;
  /* The context's colour arrangement. */
  XStandardColormap standard_map;
};

/* A context for the visual and colour map.  A visual other than the
 * system's gets a colour map of its own when it is handed the system's. */
NoxColorContext *nox_color_context_new(NoxVisual *visual, NoxColormap *colormap);
/* A context that maps every colour to black or white. */
NoxColorContext *nox_color_context_new_mono(NoxVisual *visual, NoxColormap *colormap);
/* Gives back the colours the context allocated and frees it. */
void nox_color_context_free(NoxColorContext *cc);

/* The pixel of the colour; *failed says whether none could be had (the
 * answer is then the black pixel, or 0 for an empty palette). */
ilvoulong nox_color_context_get_pixel(NoxColorContext *cc, ilvouint16 red, ilvouint16 green,
                                      ilvouint16 blue, ilvoboolean *failed);
/* Fills every entry of colors that is 0 with the pixel of its colour; a
 * colour that cannot be had takes the nearest one of the colour map, or
 * else the nearest one obtained in this call.  *nallocated counts on from
 * its value on entry by the colours obtained. */
void nox_color_context_get_pixels(NoxColorContext *cc, ilvouint16 *reds, ilvouint16 *greens,
                                  ilvouint16 *blues, ilvoint ncolors, ilvoulong *colors,
                                  ilvoint *nallocated);
/* The same for the entries whose used flag is set. */
void nox_color_context_get_pixels_incremental(NoxColorContext *cc, ilvouint16 *reds,
                                              ilvouint16 *greens, ilvouint16 *blues,
                                              ilvoint ncolors, ilvoint *used,
                                              ilvoulong *colors, ilvoint *nallocated);

/* Fill red, green and blue from the pixels; answer 1. */
ilvoint nox_color_context_query_color(NoxColorContext *cc, NoxColor *color);
ilvoint nox_color_context_query_colors(NoxColorContext *cc, NoxColor *colors,
                                       ilvoint num_colors);

/* Restricts the context to the colours of the palette it can obtain and
 * answers their number; a count of 0 lifts the restriction. */
ilvoint nox_color_context_add_palette(NoxColorContext *cc, NoxColor *palette,
                                      ilvoint num_palette);
void nox_color_context_init_dither(NoxColorContext *cc);
void nox_color_context_free_dither(NoxColorContext *cc);

/* The pixel of the nearest palette colour; the channels are replaced by
 * the absolute errors.  An empty palette sets *failed and answers 0. */
ilvoulong nox_color_context_get_pixel_from_palette(NoxColorContext *cc, ilvouint16 *red,
                                                   ilvouint16 *green, ilvouint16 *blue,
                                                   ilvoboolean *failed);
/* The index of the nearest palette colour; the channels are replaced by
 * the signed errors (given minus palette). */
ilvouchar nox_color_context_get_index_from_palette(NoxColorContext *cc, ilvoint *red,
                                                   ilvoint *green, ilvoint *blue,
                                                   ilvoboolean *failed);

ILVO_END_DECLS

#endif /* NOX_CC_H */
