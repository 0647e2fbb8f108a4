/* The pixmap widget: shows a server-side pixmap, optionally through a
 * mask, in the parent's window.  The widget holds a reference on both.
 * While insensitive it shows a greyed copy, made on first need, unless
 * building that copy is turned off. */
#ifndef RUX_PIXMAP_H
#define RUX_PIXMAP_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxmisc.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_PIXMAP (rux_pixmap_get_type())
#define RUX_PIXMAP(obj) RUX_CHECK_CAST((obj), RUX_TYPE_PIXMAP, RuxPixmap)
#define RUX_PIXMAP_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_PIXMAP, RuxPixmapClass)
#define RUX_IS_PIXMAP(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_PIXMAP)
#define RUX_IS_PIXMAP_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_PIXMAP)

typedef struct _RuxPixmap RuxPixmap;
typedef struct _RuxPixmapClass RuxPixmapClass;

struct _RuxPixmap {
  RuxMisc misc;

  /* Referenced, or NULL. */
  NoxPixmap *pixmap;
  NoxBitmap *mask;
  /* The greyed copy shown while insensitive, made on demand; owned. */
  NoxPixmap *insensitive_copy;
  ilvouint build_insensitive : 1;
};

struct _RuxPixmapClass {
  RuxMiscClass parent_class;
};

RuxType rux_pixmap_get_type(void);
RuxWidget *rux_pixmap_new(NoxPixmap *val, NoxBitmap *mask);
/* The widget asks for the pixmap's size plus the padding (0 by 0 without
 * a pixmap). */
void rux_pixmap_set(RuxPixmap *pixmap, NoxPixmap *val, NoxBitmap *mask);
/* Either pointer may be NULL; no reference is added. */
void rux_pixmap_get(RuxPixmap *pixmap, NoxPixmap **val, NoxBitmap **mask);
void rux_pixmap_set_build_insensitive(RuxPixmap *pixmap, ilvoboolean build);

ILVO_END_DECLS

#endif /* RUX_PIXMAP_H */
