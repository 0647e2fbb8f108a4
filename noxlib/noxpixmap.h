/* Pixmaps and bitmaps, and pictures read from XPM files and data.
 *
 * A pixmap is an off-screen drawable of any depth, a bitmap one of depth 1
 * (for masks, stipples and clip masks).  Both are windows of the pixmap
 * type, so every drawing call takes them.  A NULL window stands for the
 * root window: the pixmap is made for its screen.
 *
 * The XPM reader allocates the picture's colours in a colour map (the
 * window's unless one is given) and, when asked, hands back a mask that is
 * 1 where the picture is opaque and 0 where it is transparent; the
 * transparent pixels take the given transparent colour (white without
 * one).  A picture that cannot be read gives NULL and no pixmap. */
#ifndef NOX_PIXMAP_H
#define NOX_PIXMAP_H

#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

/* depth -1 takes the depth of the window's visual. */
NoxPixmap *nox_pixmap_new(NoxWindow *window, ilvoint width, ilvoint height, ilvoint depth);
/* From X bitmap data: rows of bits, least significant bit first in each
 * byte, each row padded to a whole byte. */
NoxBitmap *nox_bitmap_create_from_data(NoxWindow *window, const ilvochar *data, ilvoint width,
                                       ilvoint height);
/* The same bit data, 1 bits in fg's pixel and 0 bits in bg's. */
NoxPixmap *nox_pixmap_create_from_data(NoxWindow *window, const ilvochar *data, ilvoint width,
                                       ilvoint height, ilvoint depth, NoxColor *fg,
                                       NoxColor *bg);

NoxPixmap *nox_pixmap_colormap_create_from_xpm(NoxWindow *window, NoxColormap *colormap,
                                               NoxBitmap **mask, NoxColor *transparent_color,
                                               const ilvochar *filename);
NoxPixmap *nox_pixmap_create_from_xpm(NoxWindow *window, NoxBitmap **mask,
                                      NoxColor *transparent_color, const ilvochar *filename);
NoxPixmap *nox_pixmap_colormap_create_from_xpm_d(NoxWindow *window, NoxColormap *colormap,
                                                 NoxBitmap **mask,
                                                 NoxColor *transparent_color, ilvochar **data);
NoxPixmap *nox_pixmap_create_from_xpm_d(NoxWindow *window, NoxBitmap **mask,
                                        NoxColor *transparent_color, ilvochar **data);

/* Wraps a pixmap of another client; NULL when there is no such pixmap. */
NoxPixmap *nox_pixmap_foreign_new(ilvouint32 anid);

NoxPixmap *nox_pixmap_ref(NoxPixmap *pixmap);
/* The last reference frees the X pixmap and the data attached to it. */
void nox_pixmap_unref(NoxPixmap *pixmap);
NoxBitmap *nox_bitmap_ref(NoxBitmap *pixmap);
void nox_bitmap_unref(NoxBitmap *pixmap);

ILVO_END_DECLS

#endif /* NOX_PIXMAP_H */
