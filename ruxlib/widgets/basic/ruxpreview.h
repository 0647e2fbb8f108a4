/* The preview: an image buffer that the application fills row by row, in
 * colour (R, G, B bytes per pixel) or grey (one byte per pixel), shown in
 * a window of its own through the windowing layer's RGB renderer.
 *
 * Every preview shares one visual and colour map, the renderer's, and one
 * gamma correction, applied while rows are stored.  The buffer is as large
 * as the size set with rux_preview_size, or, for an expanding preview, as
 * its allocation; a buffer smaller than the window is shown centred. */
#ifndef RUX_PREVIEW_H
#define RUX_PREVIEW_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <noxlib/noxrgb.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_PREVIEW (rux_preview_get_type())
#define RUX_PREVIEW(obj) RUX_CHECK_CAST((obj), RUX_TYPE_PREVIEW, RuxPreview)
#define RUX_PREVIEW_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_PREVIEW, RuxPreviewClass)
#define RUX_IS_PREVIEW(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_PREVIEW)
#define RUX_IS_PREVIEW_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_PREVIEW)

typedef enum { RUX_PREVIEW_COLOR = 0, RUX_PREVIEW_GRAYSCALE = 1 } RuxPreviewType;

typedef struct _RuxPreview RuxPreview;
typedef struct _RuxPreviewInfo RuxPreviewInfo;
typedef struct _RuxPreviewClass RuxPreviewClass;

struct _RuxPreview {
  RuxWidget widget;

  /* Owned; NULL until a row is stored. */
  ilvouchar *buffer;
  ilvouint16 buffer_width;
  ilvouint16 buffer_height;
  ilvouint16 pixel_bytes; /* 3 for colour, 1 for grey */
  ilvouint16 row_stride;  /* rows padded to 4 bytes; only the low 16 bits
                           * of a row longer than 65535 bytes */
  NoxRgbDither dither_mode;
  ilvouint preview_type : 1; /* RuxPreviewType */
  ilvouint expand : 1;
};

/* What all previews share. */
struct _RuxPreviewInfo {
  NoxVisual *visual;
  NoxColormap *colormap;
  /* 256 entries, made when a row is first stored with a gamma other than
   * 1.0; NULL meanwhile. */
  ilvouchar *gamma_table;
  ilvodouble gamma;
};

struct _RuxPreviewClass {
  RuxWidgetClass parent_class;

  RuxPreviewInfo info;
};

RuxType rux_preview_get_type(void);
RuxWidget *rux_preview_new(RuxPreviewType type);
/* The size the preview asks for and, unless it expands, of its buffer; a
 * new size drops the buffer.  The caller queues the resize. */
void rux_preview_size(RuxPreview *preview, ilvoint width, ilvoint height);
/* Draws the buffer's part at srcx, srcy of width x height at destx, desty
 * of the window. */
void rux_preview_put(RuxPreview *preview, NoxWindow *window, NoxGC *gc, ilvoint srcx,
                     ilvoint srcy, ilvoint destx, ilvoint desty, ilvoint width, ilvoint height);
/* Stores w pixels at x, y of the buffer, through the gamma table; a row
 * that does not fit is ignored. */
void rux_preview_draw_row(RuxPreview *preview, ilvouchar *data, ilvoint x, ilvoint y, ilvoint w);
void rux_preview_set_expand(RuxPreview *preview, ilvoint expand);
void rux_preview_set_dither(RuxPreview *preview, NoxRgbDither dither);

/* Settings of every preview. */
void rux_preview_set_gamma(ilvodouble gamma);
/* The renderer chooses its colours itself: these three are kept for
 * programs that still call them, and do nothing. */
void rux_preview_set_color_cube(ilvouint nred_shades, ilvouint ngreen_shades,
                                ilvouint nblue_shades, ilvouint ngray_shades);
void rux_preview_set_reserved(ilvoint nreserved);
void rux_preview_reset(void);
/* Kept, with no further effect. */
void rux_preview_set_install_cmap(ilvoint install_cmap);
NoxVisual *rux_preview_get_visual(void);
NoxColormap *rux_preview_get_cmap(void);
RuxPreviewInfo *rux_preview_get_info(void);
/* Called once by the toolkit's exit handler. */
void rux_preview_uninit(void);

ILVO_END_DECLS

#endif /* RUX_PREVIEW_H */
