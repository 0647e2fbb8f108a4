// The pixmap widget: its size, its drawing through the mask, and the
// greyed copy it shows while insensitive.
#include "ruxlib/widgets/basic/ruxpixmap.h"

#include <ilvo/ilvolog.h>
#include <noxlib/noxcc.h>

#include "ruxlib/widgets/basic/ruximageprivate.h"

namespace {

// Filled by pixmap_class_init and used by pixmap_finalize to hand the object on to the misc class.
RuxWidgetClass *parent_class = nullptr;

RuxPixmap *as_pixmap(ilvopointer object) { return static_cast<RuxPixmap *>(object); }
RuxWidget *as_widget(RuxPixmap *pixmap) { return reinterpret_cast<RuxWidget *>(pixmap); }

// Halfway from the channel to the background's.
ilvouint16 toward(ilvouint16 channel, ilvouint16 background) {
  // The difference is signed, so the step works in both directions: channel 100 with background
  // 200 gives -100, shifted to -50, and the result is 150. The result lies between the two inputs,
  // so it fits 16 bits again.
  ilvoint difference = ilvoint(channel) - ilvoint(background);
  return ilvouint16(ilvoint(background) + (difference >> 1));
}

// Rewrites one pixel in place. The stored value has to be turned into channels by the colour
// context before it can be blended, and the blend turned back into a pixel value. As the result
// goes into the same image, a second call on the same spot fades what the first call left.
void fade_pixel(NoxColorContext *cc, NoxImage *image, ilvoint x, ilvoint y,
                const NoxColor &background) {
  NoxColor color = {};
  color.pixel = nox_image_get_pixel(image, x, y);
  nox_color_context_query_color(cc, &color);
  ilvoboolean failed = FALSE;
  ilvoulong pixel = nox_color_context_get_pixel(cc, toward(color.red, background.red),
                                                toward(color.green, background.green),
                                                toward(color.blue, background.blue), &failed);
  nox_image_put_pixel(image, x, y, ilvouint32(pixel));
}

// Every other pixel, shifted by one on each row.
template <typename Visit>
void for_checkerboard(ilvoint width, ilvoint height, Visit visit) {
  // Even rows start at column 0 and odd rows at column 1. With a width of 4, row 0 visits 0 and 2
  // and row 1 visits 1 and 3; with a width of 1 the odd rows visit nothing.
  for (ilvoint y = 0; y < height; y++)
    for (ilvoint x = y % 2; x < width; x += 2) visit(x, y);
}

// The greyed copy: where pixels can be computed, every pixel moves half way
// to the normal background colour and the checkerboard's pixels once more;
// elsewhere the checkerboard's pixels become that background.
void build_insensitive_pixmap(RuxPixmap *pixmap, NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  RuxWidget *widget = as_widget(pixmap);
  ilvoint width = 0, height = 0;
  nox_window_get_size(pixmap->pixmap, &width, &height);
  NoxImage *image = nox_image_get(pixmap->pixmap, 0, 0, width, height);
  // Without an image insensitive_copy stays null, so the expose handler draws the plain pixmap and
  // tries again at the next exposure.
  if (!image) return;
  NoxPixmap *copy = nox_pixmap_new(window, width, height, -1);
  NoxGC *gc = nox_gc_new(copy);
  NoxColorContext *cc =
      nox_color_context_new(rux_widget_get_visual(widget), rux_widget_get_colormap(widget));
  NoxColor background = widget->style->bg[RUX_STATE_NORMAL];
  if (cc->mode == NOX_CC_MODE_TRUE || cc->mode == NOX_CC_MODE_MY_GRAY) {
    for (ilvoint y = 0; y < height; y++)
      for (ilvoint x = 0; x < width; x++) fade_pixel(cc, image, x, y, background);
    // This pass has to follow the full one, since it reads the pixels already faded there: a
    // channel of 100 over a background of 200 is 150 after the first pass and 175 here.
    for_checkerboard(width, height,
                     [&](ilvoint x, ilvoint y) { fade_pixel(cc, image, x, y, background); });
    nox_draw_image(copy, gc, image, 0, 0, 0, 0, width, height);
  } else {
    // Here the image goes down first and the points are drawn over it; the other way round the
    // image would cover them.
    nox_draw_image(copy, gc, image, 0, 0, 0, 0, width, height);
    nox_gc_set_foreground(gc, &background);
    for_checkerboard(width, height, [&](ilvoint x, ilvoint y) { nox_draw_point(copy, gc, x, y); });
  }
  // The widget now owns the copy, and it is reused for later exposures until rux_pixmap_set
  // replaces the pixmap. The image, colour context and GC were needed for the building only.
  pixmap->insensitive_copy = copy;
  nox_image_destroy(image);
  nox_color_context_free(cc);
  nox_gc_unref(gc);
}

// Draws from the pixmap's own origin whatever part was exposed; the event's area is not consulted.
ilvoint pixmap_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PIXMAP (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxPixmap *pixmap = as_pixmap(widget);
  if (!RUX_WIDGET_DRAWABLE(widget) || !pixmap->pixmap) return FALSE;
  NoxPoint placed = rux_image_place(&pixmap->misc);
  NoxGC *gc = widget->style->black_gc;
  // The mask's origin is moved to where the pixmap is placed, so that mask pixel 0, 0 covers
  // pixmap pixel 0, 0 and not the window's corner.
  if (pixmap->mask) {
    nox_gc_set_clip_mask(gc, pixmap->mask);
    nox_gc_set_clip_origin(gc, placed.x, placed.y);
  }
  NoxPixmap *shown = pixmap->pixmap;
  if (widget->state == RUX_STATE_INSENSITIVE && pixmap->build_insensitive) {
    if (!pixmap->insensitive_copy) build_insensitive_pixmap(pixmap, widget->window);
    // If building failed, the normal pixmap is still shown.
    if (pixmap->insensitive_copy) shown = pixmap->insensitive_copy;
  }
  nox_draw_pixmap(widget->window, gc, shown, 0, 0, placed.x, placed.y, -1, -1);
  // The GC belongs to the style, not to this widget, so the clip has to be taken off again or it
  // would cut whatever is drawn with that GC next.
  if (pixmap->mask) {
    nox_gc_set_clip_mask(gc, nullptr);
    nox_gc_set_clip_origin(gc, 0, 0);
  }
  return FALSE;
}

// Setting both to null releases the two references and the greyed copy. This comes before the
// parent's finalize because it still works on the live object.
void pixmap_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_PIXMAP (object));
  rux_pixmap_set(as_pixmap(object), nullptr, nullptr);
  reinterpret_cast<RuxObjectClass *>(parent_class)->finalize(object);
}

void pixmap_class_init(ilvopointer klass) {
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_MISC));
  static_cast<RuxObjectClass *>(klass)->finalize = pixmap_finalize;
  static_cast<RuxWidgetClass *>(klass)->expose_event = pixmap_expose;
}

// The null pointers matter: rux_pixmap_set compares with them and releases whatever is not null.
// Building the greyed copy starts off here and is turned on by rux_pixmap_new.
void pixmap_init(ilvopointer object, ilvopointer) {
  RuxPixmap *pixmap = as_pixmap(object);
  RUX_WIDGET_SET_FLAGS(as_widget(pixmap), RUX_NO_WINDOW);
  pixmap->pixmap = nullptr;
  pixmap->mask = nullptr;
  pixmap->insensitive_copy = nullptr;
  pixmap->build_insensitive = FALSE;
}

}  // namespace

// Registers the type on the first call; afterwards the stored nonzero value is returned.
RuxType rux_pixmap_get_type(void) {
  static RuxType pixmap_type = 0;
  if (!pixmap_type) {
    RuxTypeInfo pixmap_info = {};
    pixmap_info.type_name = "RuxPixmap";
    pixmap_info.object_size = sizeof(RuxPixmap);
    pixmap_info.class_size = sizeof(RuxPixmapClass);
    pixmap_info.class_init_func = pixmap_class_init;
    pixmap_info.object_init_func = pixmap_init;
    pixmap_type = rux_type_unique(RUX_TYPE_MISC, &pixmap_info);
  }
  return pixmap_type;
}

// A pixmap is required here, while the mask may be null. rux_pixmap_set takes null for both.
RuxWidget *rux_pixmap_new(NoxPixmap *val, NoxBitmap *mask) {
  ilvo_return_val_if_fail(val != NULL, NULL);
  RuxPixmap *pixmap = as_pixmap(rux_type_new(rux_pixmap_get_type()));
  pixmap->build_insensitive = TRUE;
  rux_pixmap_set(pixmap, val, mask);
  return as_widget(pixmap);
}

void rux_pixmap_set(RuxPixmap *pixmap, NoxPixmap *val, NoxBitmap *mask) {
  ilvo_return_if_fail(pixmap != NULL);
  ilvo_return_if_fail(RUX_IS_PIXMAP (pixmap));
  RuxWidget *widget = as_widget(pixmap);
  // Passing the pixmap already held skips this whole block, so the size and the greyed copy stay
  // as they are. Otherwise the copy must go too, since it was made from the old pixmap.
  if (val != pixmap->pixmap) {
    // Taken by value before the request is overwritten, for the comparison further down.
    RuxRequisition before = widget->requisition;
    if (pixmap->pixmap) nox_pixmap_unref(pixmap->pixmap);
    if (pixmap->insensitive_copy) nox_pixmap_unref(pixmap->insensitive_copy);
    pixmap->insensitive_copy = nullptr;
    pixmap->pixmap = val;
    ilvoint width = 0, height = 0;
    if (val) {
      nox_pixmap_ref(val);
      nox_window_get_size(val, &width, &height);
      // The padding counts on both sides: a pixmap 16 wide with an xpad of 2 asks for 20.
      width += 2 * pixmap->misc.xpad;
      height += 2 * pixmap->misc.ypad;
    }
    widget->requisition.width = ilvoint16(width);
    widget->requisition.height = ilvoint16(height);
    // An unchanged request needs only a redraw; a changed one needs a new layout.
    if (RUX_WIDGET_VISIBLE(widget)) {
      if (widget->requisition.width == before.width && widget->requisition.height == before.height)
        rux_widget_queue_clear(widget);
      else
        rux_widget_queue_resize(widget);
    }
  }
  if (mask != pixmap->mask) {
    if (pixmap->mask) nox_bitmap_unref(pixmap->mask);
    pixmap->mask = mask;
    if (mask) nox_bitmap_ref(mask);
  }
}

void rux_pixmap_get(RuxPixmap *pixmap, NoxPixmap **val, NoxBitmap **mask) {
  ilvo_return_if_fail(pixmap != NULL);
  ilvo_return_if_fail(RUX_IS_PIXMAP (pixmap));
  if (val) *val = pixmap->pixmap;
  if (mask) *mask = pixmap->mask;
}

void rux_pixmap_set_build_insensitive(RuxPixmap *pixmap, ilvoboolean build) {
  ilvo_return_if_fail(pixmap != NULL);
  ilvo_return_if_fail(RUX_IS_PIXMAP (pixmap));
  // The field is one bit wide, so the value is reduced to 0 or 1 first; storing 2 directly would
  // leave 0. A copy already made is kept and shown again if building is turned back on.
  pixmap->build_insensitive = build != FALSE;
  if (RUX_WIDGET_VISIBLE(as_widget(pixmap))) rux_widget_queue_clear(as_widget(pixmap));
}
