/* Adjustments: a bounded floating-point value with step and page sizes,
 * the model that scroll bars, scales, spin buttons, scrolled windows,
 * lists and text views share and follow.
 *
 * The six values are public fields.  Whoever writes them announces it:
 * rux_adjustment_changed after changing the bounds or sizes ("changed"),
 * rux_adjustment_value_changed after changing the value ("value_changed").
 * rux_adjustment_set_value clamps and announces by itself.  Both signals
 * are no-recurse: setting the value again from a "value_changed" handler
 * starts the running emission over instead of nesting. */
#ifndef RUX_ADJUSTMENT_H
#define RUX_ADJUSTMENT_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/object/ruxdataobject.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_ADJUSTMENT (rux_adjustment_get_type())
#define RUX_ADJUSTMENT(obj) RUX_CHECK_CAST((obj), RUX_TYPE_ADJUSTMENT, RuxAdjustment)
#define RUX_ADJUSTMENT_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ADJUSTMENT, RuxAdjustmentClass)
#define RUX_IS_ADJUSTMENT(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_ADJUSTMENT)
#define RUX_IS_ADJUSTMENT_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ADJUSTMENT)

typedef struct _RuxAdjustment RuxAdjustment;
typedef struct _RuxAdjustmentClass RuxAdjustmentClass;

struct _RuxAdjustment {
  RuxData data;
  ilvofloat lower;
  ilvofloat upper;
  ilvofloat value;
  ilvofloat step_increment;
  ilvofloat page_increment;
  ilvofloat page_size;
};

struct _RuxAdjustmentClass {
  RuxDataClass parent_class;
  /* The class handlers of "changed" and "value_changed"; unset here. */
  void (*changed)(RuxAdjustment *adjustment);
  void (*value_changed)(RuxAdjustment *adjustment);
};

RuxType rux_adjustment_get_type(void);
/* The values are stored as given; value is not clamped. */
RuxObject *rux_adjustment_new(ilvofloat value, ilvofloat lower, ilvofloat upper,
                              ilvofloat step_increment, ilvofloat page_increment,
                              ilvofloat page_size);
void rux_adjustment_changed(RuxAdjustment *adjustment);
void rux_adjustment_value_changed(RuxAdjustment *adjustment);
/* Moves the value as little as possible to show [lower, upper] (each
 * clamped to the bounds) within one page, favouring lower. */
void rux_adjustment_clamp_page(RuxAdjustment *adjustment, ilvofloat lower, ilvofloat upper);
/* Clamps the value to [lower, upper] (a value above upper becomes upper,
 * else one below lower becomes lower) and emits "value_changed" when it
 * changes. */
void rux_adjustment_set_value(RuxAdjustment *adjustment, ilvofloat value);

ILVO_END_DECLS

#endif /* RUX_ADJUSTMENT_H */
