/* The fields of the layer's records that applications read, in the order
 * the records hold them, each with its width in bytes.  Both the C and the
 * C++ translation unit of the records test expand this list, so that each
 * language's view of every field can be compared with the other's. */
#ifndef RECORDS_LAYOUT_H
#define RECORDS_LAYOUT_H

#include <stddef.h>

#include <noxlib/noxrecords.h>

#define POINTER_WIDTH sizeof(void *)

#define RECORD_FIELDS(F)                                    \
  F(NoxWindowPrivate, window, sizeof(NoxWindow))            \
  F(NoxWindowPrivate, parent, POINTER_WIDTH)                \
  F(NoxWindowPrivate, xwindow, 4)                           \
  F(NoxWindowPrivate, xdisplay, POINTER_WIDTH)              \
  F(NoxWindowPrivate, x, 2)                                 \
  F(NoxWindowPrivate, y, 2)                                 \
  F(NoxWindowPrivate, width, 2)                             \
  F(NoxWindowPrivate, height, 2)                            \
  F(NoxWindowPrivate, resize_count, 1)                      \
  F(NoxWindowPrivate, window_type, 1)                       \
  F(NoxWindowPrivate, ref_count, 4)                         \
  F(NoxWindowPrivate, extension_events, 4)                  \
  F(NoxWindowPrivate, filters, POINTER_WIDTH)               \
  F(NoxWindowPrivate, colormap, POINTER_WIDTH)              \
  F(NoxWindowPrivate, children, POINTER_WIDTH)              \
  F(NoxGCPrivate, gc, sizeof(NoxGC))                        \
  F(NoxGCPrivate, xgc, POINTER_WIDTH)                       \
  F(NoxGCPrivate, xdisplay, POINTER_WIDTH)                  \
  F(NoxGCPrivate, ref_count, 4)                             \
  F(NoxFontPrivate, font, sizeof(NoxFont))                  \
  F(NoxFontPrivate, xfont, POINTER_WIDTH)                   \
  F(NoxFontPrivate, xdisplay, POINTER_WIDTH)                \
  F(NoxFontPrivate, ref_count, 4)                           \
  F(NoxColormapPrivate, colormap, sizeof(NoxColormap))      \
  F(NoxColormapPrivate, xcolormap, sizeof(Colormap))        \
  F(NoxColormapPrivate, xdisplay, POINTER_WIDTH)            \
  F(NoxColormapPrivate, visual, POINTER_WIDTH)              \
  F(NoxColormapPrivate, private_val, sizeof(ilvoboolean))   \
  F(NoxColormapPrivate, hash, POINTER_WIDTH)                \
  F(NoxColormapPrivate, info, POINTER_WIDTH)                \
  F(NoxColormapPrivate, last_sync_time, sizeof(time_t))     \
  F(NoxColormapPrivate, ref_count, 4)                       \
  F(NoxImagePrivate, image, sizeof(NoxImage))               \
  F(NoxImagePrivate, ximage, POINTER_WIDTH)                 \
  F(NoxImagePrivate, xdisplay, POINTER_WIDTH)               \
  F(NoxImagePrivate, x_shm_info, POINTER_WIDTH)             \
  F(NoxImagePrivate, image_put, POINTER_WIDTH)

typedef struct {
  const char *record;
  const char *field;
  size_t offset;
  size_t size;
  size_t width;
  size_t record_size;
} RecordField;

#define RECORD_FIELD_ENTRY(record, field, width) \
  {#record, #field, offsetof(record, field), sizeof(((record *)0)->field), width, sizeof(record)},

#ifdef __cplusplus
extern "C" {
#endif

/* The C++ view: the same list, compiled as C++. */
const RecordField *cxx_record_fields(size_t *count);
/* destroyed | mapped << 2 | static_gravity << 3, as C++ reads them. */
unsigned cxx_window_flags(const NoxWindowPrivate *window);

#ifdef __cplusplus
}
#endif

#endif /* RECORDS_LAYOUT_H */
