/* The horizontal scale. */
#ifndef RUX_HSCALE_H
#define RUX_HSCALE_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxscale.h>

/* Declares a scale type with no fields of its own; the adjustment given to the constructor is
   handled by the base. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_HSCALE (rux_hscale_get_type())
#define RUX_HSCALE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HSCALE, RuxHScale)
#define RUX_HSCALE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HSCALE, RuxHScaleClass)
#define RUX_IS_HSCALE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HSCALE)
#define RUX_IS_HSCALE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HSCALE)

typedef struct _RuxHScale RuxHScale;
typedef struct _RuxHScaleClass RuxHScaleClass;

struct _RuxHScale {
  RuxScale scale;
};

/* The parent class comes first, since class setup views the same memory as RuxObjectClass and as
   RuxScaleClass. */
struct _RuxHScaleClass {
  RuxScaleClass parent_class;
};

RuxType rux_hscale_get_type(void);
/* NULL gives an adjustment whose values are all 0. */
RuxWidget *rux_hscale_new(RuxAdjustment *adjustment);

ILVO_END_DECLS

#endif /* RUX_HSCALE_H */
