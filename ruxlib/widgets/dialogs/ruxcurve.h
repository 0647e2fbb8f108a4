/* The curve: an editable graph of a function y(x) over a rectangular
 * range.  The user drags the control points of a piecewise-linear or
 * natural cubic spline curve, or draws the curve freehand; the
 * application reads it back as a vector of samples (a colour transfer
 * table, for example) and can set a vector, a gamma curve, the ranges or
 * the curve type.  It draws into a backing pixmap. */
#ifndef RUX_CURVE_H
#define RUX_CURVE_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/widgets/basic/ruxdrawingarea.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_CURVE (rux_curve_get_type())
#define RUX_CURVE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_CURVE, RuxCurve)
#define RUX_CURVE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_CURVE, RuxCurveClass)
#define RUX_IS_CURVE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_CURVE)
#define RUX_IS_CURVE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_CURVE)

typedef enum {
  RUX_CURVE_TYPE_LINEAR = 0, /* straight lines between control points */
  RUX_CURVE_TYPE_SPLINE = 1, /* a natural cubic spline through them */
  RUX_CURVE_TYPE_FREE = 2    /* drawn freehand, one point per column */
} RuxCurveType;

typedef struct _RuxCurve RuxCurve;
typedef struct _RuxCurveClass RuxCurveClass;

struct _RuxCurve {
  RuxDrawingArea graph;

  ilvoint32 cursor_shape; /* NoxCursorType last set on the window */
  ilvofloat min_x;
  ilvofloat max_x;
  ilvofloat min_y;
  ilvofloat max_y;

  NoxPixmap *backing_pixmap;
  ilvoint32 curve_type; /* RuxCurveType */
  /* The graph height the points were computed for. */
  ilvoint32 graph_height;
  /* The control point (linear, spline) or the column (freehand) being
   * dragged; -1 for none. */
  ilvoint32 grabbed;
  ilvoint32 last_y;

  /* The curve on the screen, one point per column: x = column + 3,
   * y = row + 3. */
  ilvoint32 point_count;
  NoxPoint *points;

  /* Control points in graph units.  One whose x is not above the previous
   * one's is ignored; one dragged off the graph (x below min_x) goes when
   * the drag ends. */
  ilvoint32 control_count;
  ilvofloat (*controls)[2];
};

struct _RuxCurveClass {
  RuxDrawingAreaClass parent_class;

  void (*curve_type_changed)(RuxCurve *curve);
};

RuxType rux_curve_get_type(void);
RuxWidget *rux_curve_new(void);
/* A spline straight from (min_x, min_y) to (max_x, max_y). */
void rux_curve_reset(RuxCurve *curve);
/* A freehand gamma curve; gamma 0 or below counts as 1. */
void rux_curve_set_gamma(RuxCurve *curve, ilvofloat gamma);
void rux_curve_set_range(RuxCurve *curve, ilvofloat min_x, ilvofloat max_x, ilvofloat min_y,
                         ilvofloat max_y);
/* veclen samples at even steps from min_x to max_x. */
void rux_curve_get_vector(RuxCurve *curve, ilvoint veclen, ilvofloat vector[]);
/* Makes the curve freehand from veclen samples. */
void rux_curve_set_vector(RuxCurve *curve, ilvoint veclen, ilvofloat vector[]);
void rux_curve_set_curve_type(RuxCurve *curve, RuxCurveType type);

ILVO_END_DECLS

#endif /* RUX_CURVE_H */
