/* The image: shows a client-side image (NoxImage), optionally through a
 * mask, in the parent's window.  The widget does not own the image or the
 * mask; the caller keeps both alive while the widget shows them. */
#ifndef RUX_IMAGE_H
#define RUX_IMAGE_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxmisc.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_IMAGE (rux_image_get_type())
#define RUX_IMAGE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_IMAGE, RuxImage)
#define RUX_IMAGE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_IMAGE, RuxImageClass)
#define RUX_IS_IMAGE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_IMAGE)
#define RUX_IS_IMAGE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_IMAGE)

typedef struct _RuxImage RuxImage;
typedef struct _RuxImageClass RuxImageClass;

struct _RuxImage {
  RuxMisc misc;

  /* Borrowed, or NULL. */
  NoxImage *image;
  NoxBitmap *mask;
};

struct _RuxImageClass {
  RuxMiscClass parent_class;
};

RuxType rux_image_get_type(void);
RuxWidget *rux_image_new(NoxImage *val, NoxBitmap *mask);
/* The widget asks for the image's size plus the padding (0 by 0 without
 * an image). */
void rux_image_set(RuxImage *image, NoxImage *val, NoxBitmap *mask);
/* Either pointer may be NULL. */
void rux_image_get(RuxImage *image, NoxImage **val, NoxBitmap **mask);

ILVO_END_DECLS

#endif /* RUX_IMAGE_H */
