// The image widget: its size and its drawing, clipped to the exposed area.
#include "ruxlib/widgets/basic/ruximage.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruximageprivate.h"

namespace {

// Stores a borrowed image and mask and turns them into a size request and a clipped drawing.
// Setting an image computes the requisition straight away and queues a resize if the widget is
// visible; the expose handler later finds the corner from that requisition and the allocation, and
// draws the part that was exposed.
RuxImage *as_image(ilvopointer object) { return static_cast<RuxImage *>(object); }

ilvoint image_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_IMAGE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxImage *image = as_image(widget);
  if (!RUX_WIDGET_DRAWABLE(widget) || !image->image) return FALSE;
  NoxPoint corner = rux_image_place(&image->misc);
  NoxRectangle placed = {corner.x, corner.y, image->image->width, image->image->height};
  NoxGC *gc = widget->style->black_gc;
  // The mask has the image's coordinates, so its origin is moved to where the image is placed;
  // otherwise it would be laid over the window's corner.
  if (image->mask) {
    nox_gc_set_clip_mask(gc, image->mask);
    nox_gc_set_clip_origin(gc, placed.x, placed.y);
  }
  NoxRectangle drawn;
  // Only the overlap is drawn, and the source offset follows it: an image placed at x 10 and
  // exposed from x 25 is read from its column 15.
  if (nox_rectangle_intersect(&placed, &event->area, &drawn))
    nox_draw_image(widget->window, gc, image->image, drawn.x - placed.x, drawn.y - placed.y,
                   drawn.x, drawn.y, drawn.width, drawn.height);
  if (image->mask) {
    // The GC belongs to the style and not to this widget, so mask and origin are taken off again
    // before other drawing uses it.
    nox_gc_set_clip_mask(gc, nullptr);
    nox_gc_set_clip_origin(gc, 0, 0);
  }
  return FALSE;
}

void image_class_init(ilvopointer klass) {
  static_cast<RuxWidgetClass *>(klass)->expose_event = image_expose;
}

void image_init(ilvopointer object, ilvopointer) {
  RuxImage *image = as_image(object);
  // Without a window of its own the widget draws in its parent's, which is why positions start
  // from the allocation's x and y.
  RUX_WIDGET_SET_FLAGS(reinterpret_cast<RuxWidget *>(image), RUX_NO_WINDOW);
  image->image = nullptr;
  image->mask = nullptr;
}

}  // namespace

RuxType rux_image_get_type(void) {
  static RuxType image_type = 0;
  if (!image_type) {
    RuxTypeInfo image_info = {};
    image_info.type_name = "RuxImage";
    image_info.object_size = sizeof(RuxImage);
    image_info.class_size = sizeof(RuxImageClass);
    image_info.class_init_func = image_class_init;
    image_info.object_init_func = image_init;
    image_type = rux_type_unique(RUX_TYPE_MISC, &image_info);
  }
  return image_type;
}

RuxWidget *rux_image_new(NoxImage *val, NoxBitmap *mask) {
  ilvo_return_val_if_fail(val != NULL, NULL);
  RuxImage *image = as_image(rux_type_new(rux_image_get_type()));
  rux_image_set(image, val, mask);
  return reinterpret_cast<RuxWidget *>(image);
}

void rux_image_set(RuxImage *image, NoxImage *val, NoxBitmap *mask) {
  ilvo_return_if_fail(image != NULL);
  ilvo_return_if_fail(RUX_IS_IMAGE (image));
  image->image = val;
  image->mask = mask;
  auto *widget = reinterpret_cast<RuxWidget *>(image);
  if (val) {
    // An image 32 wide with an xpad of 4 asks for 40; rux_image_place takes the same padding off
    // again to get back to 32.
    widget->requisition.width = ilvoint16(val->width + 2 * image->misc.xpad);
    widget->requisition.height = ilvoint16(val->height + 2 * image->misc.ypad);
  } else {
    widget->requisition.width = 0;
    widget->requisition.height = 0;
  }
  if (RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(widget);
}

void rux_image_get(RuxImage *image, NoxImage **val, NoxBitmap **mask) {
  ilvo_return_if_fail(image != NULL);
  ilvo_return_if_fail(RUX_IS_IMAGE (image));
  if (val) *val = image->image;
  if (mask) *mask = image->mask;
}
