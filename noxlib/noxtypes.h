/* Records, handles and enumerations that the windowing layer's facilities
 * share with each other and with applications.
 *
 * The layer sits directly on Xlib: its X-level interface (the display
 * connection, X ids, X visuals and events) uses Xlib's own types. */
#ifndef NOX_TYPES_H
#define NOX_TYPES_H

#include <X11/Xlib.h>

#include <ilvo/ilvo.h>

ILVO_BEGIN_DECLS

/* An interned X atom; 0 means none.  Atoms are 32-bit on the wire, and the
 * layer keeps them that way. */
typedef ilvouint32 NoxAtom;

/* A colour: the pixel value and 16-bit components (0 to 65535). */
typedef struct _NoxColor NoxColor;
struct _NoxColor {
  ilvouint32 pixel;
  ilvouint16 red;
  ilvouint16 green;
  ilvouint16 blue;
};

typedef struct _NoxPoint NoxPoint;
struct _NoxPoint {
  ilvoint16 x;
  ilvoint16 y;
};

typedef struct _NoxRectangle NoxRectangle;
struct _NoxRectangle {
  ilvoint16 x;
  ilvoint16 y;
  ilvouint16 width;
  ilvouint16 height;
};

/* The X visual classes, with X's numbers. */
typedef enum {
  NOX_VISUAL_STATIC_GRAY = 0,
  NOX_VISUAL_GRAYSCALE = 1,
  NOX_VISUAL_STATIC_COLOR = 2,
  NOX_VISUAL_PSEUDO_COLOR = 3,
  NOX_VISUAL_TRUE_COLOR = 4,
  NOX_VISUAL_DIRECT_COLOR = 5
} NoxVisualType;

typedef enum { NOX_LSB_FIRST = 0, NOX_MSB_FIRST = 1 } NoxByteOrder;

/* One X visual of the default screen.  The masks, shifts and precisions
 * describe true-colour and direct-colour visuals and are 0 for the others:
 * the shift is the position of the mask's lowest bit, the precision the
 * number of consecutive bits from there. */
typedef struct _NoxVisual NoxVisual;
struct _NoxVisual {
  NoxVisualType type;
  ilvoint depth;
  NoxByteOrder byte_order;
  ilvoint colormap_size;
  ilvoint bits_per_rgb;
  ilvouint32 red_mask;
  ilvoint red_shift;
  ilvoint red_prec;
  ilvouint32 green_mask;
  ilvoint green_shift;
  ilvoint green_prec;
  ilvouint32 blue_mask;
  ilvoint blue_shift;
  ilvoint blue_prec;
  Visual *xvisual;
};

/* A reference-counted colour map: its number of cells and the last known
 * colour of each (NULL where the layer keeps no per-cell colours). */
typedef struct _NoxColormap NoxColormap;
struct _NoxColormap {
  ilvoint size;
  NoxColor *colors;
};

/* The public part of a window or pixmap handle: the owner's pointer.  The
 * layer's own record continues behind it. */
typedef struct _NoxWindow NoxWindow;
struct _NoxWindow {
  ilvopointer user_data;
};

/* An area made of rectangles; the layer never reads user_data. */
typedef struct _NoxRegion NoxRegion;
struct _NoxRegion {
  ilvopointer user_data;
};

/* An input context of the input method. */
typedef struct _NoxIC NoxIC;

ILVO_END_DECLS

#endif /* NOX_TYPES_H */
