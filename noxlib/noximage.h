/* Client-side images.
 *
 * A NoxImage is a pixel buffer in the client, drawn with nox_draw_image.
 * A NORMAL image lives in ordinary memory and travels to the server with
 * each draw; a SHARED image lives in a shared-memory segment that the
 * server reads directly.  Shared images need the server's MIT-SHM
 * extension and nox_use_xshm; FASTEST asks for a shared image and settles
 * for a normal one. */
#ifndef NOX_IMAGE_H
#define NOX_IMAGE_H

#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

typedef enum {
  NOX_IMAGE_NORMAL = 0,
  NOX_IMAGE_SHARED = 1,
  /* A request only: no image has this type. */
  NOX_IMAGE_FASTEST = 2
} NoxImageType;

/* bpp is in bytes per pixel, bpl in bytes per line; mem holds the rows,
 * bpl bytes apart. */
typedef struct _NoxImage NoxImage;
struct _NoxImage {
  NoxImageType type;
  NoxVisual *visual;
  NoxByteOrder byte_order;
  ilvouint16 width;
  ilvouint16 height;
  ilvouint16 depth;
  ilvouint16 bpp;
  ilvouint16 bpl;
  ilvopointer mem;
};

/* A new image of the visual's depth; NULL when it cannot be had (a SHARED
 * request without shared memory, among others). */
NoxImage *nox_image_new(NoxImageType type, NoxVisual *visual, ilvoint width, ilvoint height);
/* A 1-bit image over the caller's data: rows padded to whole bytes, most
 * significant bit first.  The image takes the data (allocated with
 * malloc) and frees it when destroyed. */
NoxImage *nox_image_new_bitmap(NoxVisual *visual, ilvopointer data, ilvoint width,
                               ilvoint height);
/* A NORMAL image holding the window's pixels of the area; NULL when the
 * window is destroyed or the server cannot give that area. */
NoxImage *nox_image_get(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height);
void nox_image_put_pixel(NoxImage *image, ilvoint x, ilvoint y, ilvouint32 pixel);
ilvouint32 nox_image_get_pixel(NoxImage *image, ilvoint x, ilvoint y);
void nox_image_destroy(NoxImage *image);

ILVO_END_DECLS

#endif /* NOX_IMAGE_H */
