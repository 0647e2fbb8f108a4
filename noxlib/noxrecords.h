/* The records behind the layer's window, graphics-context, font,
 * colour-map and image handles.
 *
 * Each record starts with the public part of its handle, so a handle
 * converts to its record with a cast:
 *
 *   NoxWindowPrivate *record = (NoxWindowPrivate *)window;
 *   Window xwindow = record->xwindow;
 *
 * Applications that call Xlib themselves read the X ids, the display and
 * the X structures here; everything else in a record belongs to the layer
 * and is only to be read.  Not included by nox.h. */
#ifndef NOX_RECORDS_H
#define NOX_RECORDS_H

#include <time.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "nox.h"

ILVO_BEGIN_DECLS

/* The record behind a window, pixmap or bitmap handle. */
struct _NoxWindowPrivate {
  NoxWindow window;
  /* &nox_root_parent for windows made on the root; NULL for the root
   * itself and for pixmaps. */
  NoxWindow *parent;
  /* The X window (or pixmap) id; the id table's key points here. */
  ilvouint32 xwindow;
  Display *xdisplay;
  /* Position in the parent and size, as last known. */
  ilvoint16 x;
  ilvoint16 y;
  ilvouint16 width;
  ilvouint16 height;
  /* Resizes asked for and not yet confirmed by a ConfigureNotify. */
  ilvouint8 resize_count;
  ilvouint8 window_type; /* NoxWindowType */
  ilvoint ref_count;
  /* Non-zero once destroyed: then every operation does nothing. */
  ilvouint destroyed : 2;
  ilvouint mapped : 1;
  /* The children get static window gravity. */
  ilvouint static_gravity : 1;
  ilvoint extension_events;
  IlvoList *filters; /* the event filters, in the order they run */
  /* One reference held; NULL for input-only and foreign windows, pixmaps. */
  NoxColormap *colormap;
  IlvoList *children; /* newest first */
  /* This window's link in its parent's children, so that leaving the list
   * costs the same however many siblings there are; NULL when not in one. */
  IlvoList *sibling_link;
};

typedef struct _NoxGCPrivate NoxGCPrivate;
struct _NoxGCPrivate {
  NoxGC gc;
  GC xgc;
  Display *xdisplay;
  ilvoint ref_count;
};

typedef struct _NoxFontPrivate NoxFontPrivate;
struct _NoxFontPrivate {
  NoxFont font;
  /* An XFontStruct pointer for NOX_FONT_FONT, an XFontSet for
   * NOX_FONT_FONTSET. */
  ilvopointer xfont;
  Display *xdisplay;
  ilvoint ref_count;
  /* The X font id of a core font: the key of its id-table entry. */
  ilvouint32 xid;
};

/* What this client holds of one cell of a grey-scale or pseudo-colour map:
 * NOX_COLOR_WRITEABLE in flags for a cell it may store colours in, and the
 * number of its uses. */
enum { NOX_COLOR_WRITEABLE = 1 };
typedef struct _NoxColorInfo NoxColorInfo;
struct _NoxColorInfo {
  ilvouint flags;
  ilvouint ref_count;
};

/* The layer's table from a colour to the cell that holds it. */
typedef struct _NoxColorCells NoxColorCells;

typedef struct _NoxColormapPrivate NoxColormapPrivate;
struct _NoxColormapPrivate {
  NoxColormap colormap;
  Colormap xcolormap;
  Display *xdisplay;
  NoxVisual *visual; /* NULL for X colour maps of other origin */
  /* TRUE when every cell belongs to this client. */
  ilvoboolean private_val;
  /* The per-cell records: only grey-scale and pseudo-colour maps have
   * them; info holds size records. */
  NoxColorCells *hash;
  NoxColorInfo *info;
  /* When the colours were last read back from the server. */
  time_t last_sync_time;
  ilvoint ref_count;
};

typedef void (*NoxImagePutFunc)(NoxDrawable *drawable, NoxGC *gc, NoxImage *image, ilvoint xsrc,
                                ilvoint ysrc, ilvoint xdest, ilvoint ydest, ilvoint width,
                                ilvoint height);

typedef struct _NoxImagePrivate NoxImagePrivate;
struct _NoxImagePrivate {
  NoxImage image;
  XImage *ximage;
  Display *xdisplay;
  /* The shared-memory segment of a SHARED image; NULL for NORMAL ones. */
  XShmSegmentInfo *x_shm_info;
  /* Draws the image: the plain or the shared-memory put. */
  NoxImagePutFunc image_put;
};

ILVO_END_DECLS

#ifdef __cplusplus

/* The layer's own sources reach the records through these. */
inline NoxWindowPrivate *nox_window_private(NoxWindow *window) {
  return reinterpret_cast<NoxWindowPrivate *>(window);
}

inline NoxWindow *nox_window_handle(NoxWindowPrivate *window_private) {
  return &window_private->window;
}

inline NoxGCPrivate *nox_gc_private(NoxGC *gc) { return reinterpret_cast<NoxGCPrivate *>(gc); }

inline NoxFontPrivate *nox_font_private(NoxFont *font) {
  return reinterpret_cast<NoxFontPrivate *>(font);
}

inline NoxImagePrivate *nox_image_private(NoxImage *image) {
  return reinterpret_cast<NoxImagePrivate *>(image);
}

#endif /* __cplusplus */

#endif /* NOX_RECORDS_H */
