/* The ruler: a strip with ticks and numbered labels over a span in a unit
 * (pixels, inches or centimetres) and a small marker at a position that
 * follows the pointer.  The ticks are kept in a pixmap, so that moving
 * the marker only restores the small area under its old place. */
#ifndef RUX_RULER_H
#define RUX_RULER_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_RULER (rux_ruler_get_type())
#define RUX_RULER(obj) RUX_CHECK_CAST((obj), RUX_TYPE_RULER, RuxRuler)
#define RUX_RULER_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_RULER, RuxRulerClass)
#define RUX_IS_RULER(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_RULER)
#define RUX_IS_RULER_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_RULER)

typedef struct _RuxRuler RuxRuler;
typedef struct _RuxRulerClass RuxRulerClass;
typedef struct _RuxRulerUnit RuxRulerUnit;

/* One unit: the candidate distances between labelled ticks (ascending, in
 * units) and how many parts a labelled interval is split into at each
 * finer tick level (coarsest first). */
struct _RuxRulerUnit {
  const ilvochar *name;
  const ilvochar *abbrev;
  ilvofloat pixels_per_unit;
  ilvofloat scales[10];
  ilvoint subdivisions[5];
};

struct _RuxRuler {
  RuxWidget widget;

  /* The allocation's size: box, baseline, ticks and labels. */
  NoxPixmap *backing_pixmap;
  /* Copies the pixmap to the window, without graphics exposures. */
  NoxGC *copy_gc;
  const RuxRulerUnit *metric;
  /* The top left of the marker as last drawn. */
  ilvoint marker_x;
  ilvoint marker_y;
  /* The span and position in pixels of the measured object. */
  ilvofloat lower;
  ilvofloat upper;
  ilvofloat position;
  /* The largest value whose label must fit. */
  ilvofloat max_size;
};

struct _RuxRulerClass {
  RuxWidgetClass parent_class;

  void (*draw_ticks)(RuxRuler *ruler);
  void (*draw_pos)(RuxRuler *ruler);
};

RuxType rux_ruler_get_type(void);
void rux_ruler_set_metric(RuxRuler *ruler, RuxMetricType metric);
void rux_ruler_set_range(RuxRuler *ruler, ilvofloat lower, ilvofloat upper, ilvofloat position,
                         ilvofloat max_size);
void rux_ruler_draw_ticks(RuxRuler *ruler);
void rux_ruler_draw_pos(RuxRuler *ruler);

ILVO_END_DECLS

#endif /* RUX_RULER_H */
