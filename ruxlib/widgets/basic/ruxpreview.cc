// The preview: its buffer and row storage with the shared gamma table, and
// the window through which the RGB renderer shows the buffer.
#include "ruxlib/widgets/basic/ruxpreview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

namespace {

// Filled by preview_class_init; preview_finalize chains up through it.
RuxWidgetClass *parent_class = nullptr;
// Kept for the programs that set it; the renderer decides about maps.
ilvoint install_cmap = FALSE;

RuxPreview *as_preview(ilvopointer object) { return static_cast<RuxPreview *>(object); }

// Gives access to the info record in the class, which holds the gamma, its table, the visual and
// the colormap for all previews together. Going through rux_preview_get_type registers the type if
// no preview has been made yet.
RuxPreviewClass *preview_class() {
  return static_cast<RuxPreviewClass *>(rux_type_class(rux_preview_get_type()));
}

// Bytes per buffer row, rows padded to 4 bytes.  A colour row 21846 pixels
// wide already passes 65535 bytes, so the preview's own offsets and sizes
// use this and never the 16-bit field that applications read.
size_t stride_of(const RuxPreview *preview) {
  // Adding 3 and clearing the two low bits rounds up: 5 colour pixels take 15 bytes and get a
  // stride of 16, 5 grey ones get 8.
  return (size_t(preview->buffer_width) * preview->pixel_bytes + 3) & ~size_t(3);
}

// The buffer takes the allocation when the preview expands into one, else
// the size it asks for.  A buffer of the right size keeps its contents.
void make_buffer(RuxPreview *preview) {
  // Called by rux_preview_draw_row before it stores anything, so a change of size or of the expand
  // flag reaches the buffer only with the next row drawn.
  RuxWidget *widget = &preview->widget;
  ilvoint width = widget->requisition.width;
  ilvoint height = widget->requisition.height;
  // An allocation with a zero side counts as none yet, and the requested size is used.
  if (preview->expand && widget->allocation.width != 0 && widget->allocation.height != 0) {
    width = widget->allocation.width;
    height = widget->allocation.height;
  }
  // A negative size would wrap to a large one when cast to 16 bits below.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (preview->buffer && preview->buffer_width == width && preview->buffer_height == height)
    return;
  // A new size starts from an empty buffer; the old rows are not carried over.
  ilvo_free(preview->buffer);
  preview->buffer_width = ilvouint16(width);
  preview->buffer_height = ilvouint16(height);
  // Must follow the assignment of buffer_width, which stride_of reads. For 21846 colour pixels the
  // stride is 65540 and this field keeps only 4.
  preview->row_stride = ilvouint16(stride_of(preview));
  // Zeroed, so parts without a drawn row show black. At least one byte is asked for even when a
  // side is 0.
  preview->buffer = static_cast<ilvouchar *>(
      ilvo_malloc0(std::max<size_t>(size_t(height) * stride_of(preview), 1)));
}

// Built on first use and kept in the class until rux_preview_set_gamma drops it.
const ilvouchar *gamma_table(RuxPreviewInfo *info) {
  if (!info->gamma_table) {
    info->gamma_table = static_cast<ilvouchar *>(ilvo_malloc(256));
    // With a gamma of 2 the exponent is 0.5, so entry 64 becomes 255 times the root of 64/255,
    // about 127.7, cut to 127. Entries 0 and 255 keep their values for any positive finite gamma.
    double exponent = 1.0 / info->gamma;
    for (int i = 0; i < 256; i++) {
      // A gamma of 0 or below gives no number or an infinite one here.
      double value = std::trunc(255.0 * std::pow(i / 255.0, exponent));
      // An infinite value becomes 255, and a NaN fails the comparison and becomes 0. Converting
      // either straight to a byte would be undefined.
      info->gamma_table[i] = ilvouchar(value >= 0.0 ? std::min(value, 255.0) : 0.0);
    }
  }
  return info->gamma_table;
}

// The window's size: all of the allocation when expanding, else the
// request clipped to it; centred in the allocation either way.
NoxRectangle window_area(RuxWidget *widget) {
  // Shared by realize and size_allocate, so the window gets the same place whichever comes first.
  const RuxAllocation &a = widget->allocation;
  ilvoint width = a.width, height = a.height;
  if (!as_preview(widget)->expand) {
    width = std::min<ilvoint>(widget->requisition.width, a.width);
    height = std::min<ilvoint>(widget->requisition.height, a.height);
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  // A request of 40 in an allocation of 100 that starts at x 10 gives a window 40 wide at 10 + 30
  // = 40. A request larger than the allocation is cut to it and gets no offset.
  return {ilvoint16(a.x + (a.width - width) / 2), ilvoint16(a.y + (a.height - height) / 2),
          ilvouint16(width), ilvouint16(height)};
}

// Only the buffer belongs to the instance. The gamma table is the class's and stays for the other
// previews.
void preview_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_PREVIEW (object));
  RuxPreview *preview = as_preview(object);
  ilvo_free(preview->buffer);
  preview->buffer = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void preview_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PREVIEW (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxRectangle area = window_area(widget);
  RuxPreviewInfo *info = &preview_class()->info;
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.x = area.x;
  attributes.y = area.y;
  attributes.width = ilvoint16(area.width);
  attributes.height = ilvoint16(area.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  // The renderer's own visual and colormap are used instead of the parent window's, because its
  // output is drawn straight into this window.
  attributes.visual = info->visual;
  attributes.colormap = info->colormap;
  // Exposures are added to whatever events the widget asks for, since preview_expose is what
  // paints the window.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, widget);
  // The style returned replaces the widget's own, so the background has to be set from it
  // afterwards.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
}

void preview_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PREVIEW (widget));
  ilvo_return_if_fail(allocation != NULL);
  // Stored even before there is a window; preview_realize then takes the position from it. The
  // buffer is left alone until the next row is drawn.
  widget->allocation = *allocation;
  if (!RUX_WIDGET_REALIZED(widget)) return;
  NoxRectangle area = window_area(widget);
  nox_window_move_resize(widget->window, area.x, area.y, area.width, area.height);
}

ilvoint preview_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PREVIEW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  RuxPreview *preview = as_preview(widget);
  ilvoint width = 0, height = 0;
  nox_window_get_size(widget->window, &width, &height);
  const NoxRectangle &area = event->area;
  // The buffer is centred in the window, so half the difference in size is taken off to get buffer
  // coordinates. In a window 100 wide with a buffer of 60, the exposed x 0 maps to -20, which
  // rux_preview_put clips away; in a window of 40 it maps to 10, and the middle of the buffer
  // shows.
  rux_preview_put(preview, widget->window, widget->style->black_gc,
                  area.x - (width - preview->buffer_width) / 2,
                  area.y - (height - preview->buffer_height) / 2, area.x, area.y, area.width,
                  area.height);
  return FALSE;
}

void preview_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *preview_class = static_cast<RuxPreviewClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_WIDGET));
  object_class->finalize = preview_finalize;
  widget_class->realize = preview_realize;
  widget_class->size_allocate = preview_size_allocate;
  widget_class->expose_event = preview_expose;

  RuxPreviewInfo *info = &preview_class->info;
  *info = {};
  // With 1.0 rows are copied unchanged and no table is built.
  info->gamma = 1.0;
  // The renderer has to be started before it is asked for its visual and colormap.
  nox_rgb_init();
  info->visual = nox_rgb_get_visual();
  info->colormap = nox_rgb_get_cmap();
}

// The type, the bytes per pixel and the dither mode are left to rux_preview_new.
void preview_init(ilvopointer object, ilvopointer) {
  RuxPreview *preview = as_preview(object);
  preview->buffer = nullptr;
  preview->buffer_width = 0;
  preview->buffer_height = 0;
  preview->expand = FALSE;
}

}  // namespace

RuxType rux_preview_get_type(void) {
  static RuxType preview_type = 0;
  if (!preview_type) {
    RuxTypeInfo preview_info = {};
    preview_info.type_name = "RuxPreview";
    preview_info.object_size = sizeof(RuxPreview);
    preview_info.class_size = sizeof(RuxPreviewClass);
    preview_info.class_init_func = preview_class_init;
    preview_info.object_init_func = preview_init;
    preview_type = rux_type_unique(RUX_TYPE_WIDGET, &preview_info);
  }
  return preview_type;
}

RuxWidget *rux_preview_new(RuxPreviewType type) {
  RuxPreview *preview = as_preview(rux_type_new(rux_preview_get_type()));
  // Only the lowest bit of the type counts. The bytes per pixel follow from it and enter every
  // offset into the buffer, so both are settled before a buffer exists.
  preview->preview_type = type & 1;
  preview->pixel_bytes = preview->preview_type == RUX_PREVIEW_GRAYSCALE ? 1 : 3;
  preview->dither_mode = NOX_RGB_DITHER_NORMAL;
  return &preview->widget;
}

// Asking for the current size again keeps the picture. A new size drops the buffer, and the next
// rux_preview_draw_row makes one that fits.
void rux_preview_size(RuxPreview *preview, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(preview != NULL);
  ilvo_return_if_fail(RUX_IS_PREVIEW (preview));
  RuxRequisition &requisition = preview->widget.requisition;
  if (width == requisition.width && height == requisition.height) return;
  requisition.width = ilvoint16(width);
  requisition.height = ilvoint16(height);
  ilvo_free(preview->buffer);
  preview->buffer = nullptr;
}

void rux_preview_put(RuxPreview *preview, NoxWindow *window, NoxGC *gc, ilvoint srcx,
                     ilvoint srcy, ilvoint destx, ilvoint desty, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(preview != NULL);
  ilvo_return_if_fail(RUX_IS_PREVIEW (preview));
  ilvo_return_if_fail(window != NULL);
  // There is no buffer until a row has been drawn, nor after a change of size; nothing is painted
  // then.
  if (!preview->buffer || width <= 0 || height <= 0) return;
  // The source may start outside the buffer or reach past it; the intersection keeps only the part
  // that holds pixels.
  NoxRectangle wanted = {ilvoint16(srcx), ilvoint16(srcy), ilvouint16(width), ilvouint16(height)};
  NoxRectangle whole = {0, 0, preview->buffer_width, preview->buffer_height};
  NoxRectangle shown;
  if (!nox_rectangle_intersect(&wanted, &whole, &shown)) return;
  size_t stride = stride_of(preview);
  ilvouchar *start = preview->buffer + shown.y * stride + size_t(shown.x) * preview->pixel_bytes;
  // What was clipped off the source shifts the destination equally: a source x of -20 for
  // destination 0 is clipped to 0 and lands at 20.
  ilvoint x = shown.x + (destx - srcx), y = shown.y + (desty - srcy);
  if (preview->preview_type == RUX_PREVIEW_GRAYSCALE)
    nox_draw_gray_image(window, gc, x, y, shown.width, shown.height, preview->dither_mode, start,
                        ilvoint(stride));
  else
    nox_draw_rgb_image(window, gc, x, y, shown.width, shown.height, preview->dither_mode, start,
                       ilvoint(stride));
}

// Stores w pixels, so data must hold w times pixel_bytes bytes. Only the buffer changes; the row
// becomes visible with the next exposure or rux_preview_put.
void rux_preview_draw_row(RuxPreview *preview, ilvouchar *data, ilvoint x, ilvoint y,
                          ilvoint w) {
  ilvo_return_if_fail(preview != NULL);
  ilvo_return_if_fail(RUX_IS_PREVIEW (preview));
  ilvo_return_if_fail(data != NULL);
  // The local variable hides the function of the same name, hence the leading colons.
  RuxPreviewClass *preview_class = ::preview_class();
  ilvo_return_if_fail(preview_class->info.visual != NULL);
  // A negative x would store before the row's start.
  if (w <= 0 || y < 0 || x < 0) return;
  make_buffer(preview);
  // These limits are set by make_buffer, so the check comes after it. A row that does not fit is
  // dropped whole, not cut: with a buffer 10 wide, 3 pixels at x 8 store nothing.
  if (x + w > preview->buffer_width || y >= preview->buffer_height) return;
  ilvouchar *destination =
      preview->buffer + size_t(y) * stride_of(preview) + size_t(x) * preview->pixel_bytes;
  size_t bytes = size_t(w) * preview->pixel_bytes;
  RuxPreviewInfo *info = &preview_class->info;
  if (info->gamma == 1.0) {
    std::memcpy(destination, data, bytes);
    return;
  }
  const ilvouchar *table = gamma_table(info);
  // The table works on single bytes, so red, green and blue are corrected separately.
  for (size_t i = 0; i < bytes; i++) destination[i] = table[data[i]];
}

void rux_preview_set_expand(RuxPreview *preview, ilvoint expand) {
  ilvo_return_if_fail(preview != NULL);
  ilvo_return_if_fail(RUX_IS_PREVIEW (preview));
  // The window follows at the next allocation or realize, the buffer at the next row drawn.
  preview->expand = expand != 0;
}

void rux_preview_set_dither(RuxPreview *preview, NoxRgbDither dither) {
  // Dithering happens while the buffer is put on a window, so the stored pixels do not depend on
  // the mode.
  preview->dither_mode = dither;
}

// Applies to all previews, but only to rows drawn from now on, since gamma is worked into the
// bytes as they are stored. The old table is dropped and rebuilt when a row next needs it.
void rux_preview_set_gamma(ilvodouble gamma) {
  RuxPreviewInfo *info = &preview_class()->info;
  if (gamma == info->gamma) return;
  info->gamma = gamma;
  ilvo_free(info->gamma_table);
  info->gamma_table = nullptr;
}

void rux_preview_set_color_cube(ilvouint, ilvouint, ilvouint, ilvouint) {}

void rux_preview_set_reserved(ilvoint) {}

void rux_preview_reset(void) {}

void rux_preview_set_install_cmap(ilvoint install) { install_cmap = install; }

NoxVisual *rux_preview_get_visual(void) { return preview_class()->info.visual; }

NoxColormap *rux_preview_get_cmap(void) { return preview_class()->info.colormap; }

// The class's live record, not a copy. A gamma written through it leaves an existing table in
// place; rux_preview_set_gamma is what discards the table.
RuxPreviewInfo *rux_preview_get_info(void) { return &preview_class()->info; }

void rux_preview_uninit(void) {}
