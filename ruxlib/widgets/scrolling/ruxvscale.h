/* The vertical scale. */
#ifndef RUX_VSCALE_H
#define RUX_VSCALE_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxscale.h>

/* Declares the vertical scale as a RuxScale under its own type, adding no fields; its constructor
   takes the adjustment to show. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_VSCALE (rux_vscale_get_type())
#define RUX_VSCALE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VSCALE, RuxVScale)
#define RUX_VSCALE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VSCALE, RuxVScaleClass)
#define RUX_IS_VSCALE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VSCALE)
#define RUX_IS_VSCALE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VSCALE)

typedef struct _RuxVScale RuxVScale;
typedef struct _RuxVScaleClass RuxVScaleClass;

/* The base struct stays first, so a pointer to this is also a valid RuxScale pointer. */
struct _RuxVScale {
  RuxScale scale;
};

/* Starts with the base class, which class init casts to. */
struct _RuxVScaleClass {
  RuxScaleClass parent_class;
};

RuxType rux_vscale_get_type(void);
/* NULL gives an adjustment whose values are all 0. */
RuxWidget *rux_vscale_new(RuxAdjustment *adjustment);

ILVO_END_DECLS

#endif /* RUX_VSCALE_H */
