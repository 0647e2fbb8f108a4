/* Colours and colour maps.
 *
 * Colour maps are reference counted.  In grey-scale and pseudo-colour maps
 * the layer keeps the colour and this client's use count of every cell, so
 * that a colour already held is handed out again without asking the server
 * and a request can fall back to the nearest colour.  On true-colour and
 * direct-colour visuals pixels are computed from the masks; static visuals
 * leave the choice to the server. */
#ifndef NOX_COLOR_H
#define NOX_COLOR_H

#include "noxtypes.h"

ILVO_BEGIN_DECLS

/* A new map of the visual with one reference.  A private map owns all its
 * cells and starts as a copy of the screen's default map. */
NoxColormap *nox_colormap_new(NoxVisual *visual, ilvoboolean private_cmap);
NoxColormap *nox_colormap_ref(NoxColormap *cmap);
void nox_colormap_unref(NoxColormap *cmap);
NoxVisual *nox_colormap_get_visual(NoxColormap *colormap);

/* The screen's default colour map; the layer keeps it for good. */
NoxColormap *nox_colormap_get_system(void);
ilvoint nox_colormap_get_system_size(void);

/* Reads back the cells this client does not use; unless forced, at most
 * once every two seconds. */
void nox_colormap_sync(NoxColormap *colormap, ilvoboolean force);
/* Stores entries 0 to ncolors - 1 of colormap->colors into the X map. */
void nox_colormap_change(NoxColormap *colormap, ilvoint ncolors);
void nox_colors_store(NoxColormap *colormap, NoxColor *colors, ilvoint ncolors);

/* Writeable cells and planes, as XAllocColorCells; its status. */
ilvoboolean nox_colors_alloc(NoxColormap *colormap, ilvoboolean contiguous,
                             ilvoulong *planes, ilvoint nplanes, ilvoulong *pixels,
                             ilvoint npixels);
void nox_colors_free(NoxColormap *colormap, ilvoulong *in_pixels, ilvoint in_npixels,
                     ilvoulong planes);
void nox_colormap_free_colors(NoxColormap *colormap, NoxColor *colors, ilvoint ncolors);

/* Sets each colour's pixel and its success flag; best_match takes the
 * nearest colour when the exact one cannot be had.  Answers the number of
 * colours that were not allocated. */
ilvoint nox_colormap_alloc_colors(NoxColormap *colormap, NoxColor *colors, ilvoint ncolors,
                                  ilvoboolean writeable, ilvoboolean best_match,
                                  ilvoboolean *success);
ilvoboolean nox_colormap_alloc_color(NoxColormap *colormap, NoxColor *color,
                                     ilvoboolean writeable, ilvoboolean best_match);
/* Read-only, with best match. */
ilvoboolean nox_color_alloc(NoxColormap *colormap, NoxColor *color);
ilvoboolean nox_color_white(NoxColormap *colormap, NoxColor *color);
ilvoboolean nox_color_black(NoxColormap *colormap, NoxColor *color);
/* Fills red, green and blue from an X colour name or "#rrggbb" spec; the
 * pixel is left alone. */
ilvoboolean nox_color_parse(const ilvochar *spec, NoxColor *color);
/* Stores the colour into its (writeable) cell. */
ilvoboolean nox_color_change(NoxColormap *colormap, NoxColor *color);

NoxColor *nox_color_copy(const NoxColor *color);
void nox_color_free(NoxColor *color);
/* Hash and equality by red, green and blue; the pixel does not count. */
ilvouint nox_color_hash(const NoxColor *colora);
ilvoint nox_color_equal(const NoxColor *colora, const NoxColor *colorb);

/* The record of an X colour map made or wrapped by the layer, or NULL. */
NoxColormap *nox_colormap_lookup(Colormap xcolormap);
/* The same, wrapping a colour map of other origin when it has none. */
NoxColormap *noxx_colormap_get(Colormap xcolormap);

ILVO_END_DECLS

#endif /* NOX_COLOR_H */
