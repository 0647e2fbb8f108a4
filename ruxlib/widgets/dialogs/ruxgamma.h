/* The gamma curve: a ready-made editor for a transfer curve.  A curve
 * widget stands beside a column of five picture buttons: three toggle
 * buttons choose the curve type (spline, linear, freehand) and follow the
 * curve's own changes, one asks for a gamma value, one resets the
 * curve. */
#ifndef RUX_GAMMA_H
#define RUX_GAMMA_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxvbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_GAMMA_CURVE (rux_gamma_curve_get_type())
#define RUX_GAMMA_CURVE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_GAMMA_CURVE, RuxGammaCurve)
#define RUX_GAMMA_CURVE_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_GAMMA_CURVE, RuxGammaCurveClass)
#define RUX_IS_GAMMA_CURVE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_GAMMA_CURVE)
#define RUX_IS_GAMMA_CURVE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_GAMMA_CURVE)

typedef struct _RuxGammaCurve RuxGammaCurve;
typedef struct _RuxGammaCurveClass RuxGammaCurveClass;

struct _RuxGammaCurve {
  RuxVBox vbox;

  /* One row: the curve, then the column of buttons. */
  RuxWidget *table;
  RuxWidget *curve;
  /* 0 spline, 1 linear, 2 freehand (toggle buttons); 3 gamma, 4 reset. */
  RuxWidget *buttons[5];

  /* The last gamma value applied. */
  ilvofloat gamma;
  /* The open gamma-value dialog and its entry; NULL when none. */
  RuxWidget *value_dialog;
  RuxWidget *value_entry;
};

struct _RuxGammaCurveClass {
  RuxVBoxClass parent_class;
};

RuxType rux_gamma_curve_get_type(void);
RuxWidget *rux_gamma_curve_new(void);

ILVO_END_DECLS

#endif /* RUX_GAMMA_H */
