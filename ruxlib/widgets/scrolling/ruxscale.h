/* The scale: a range that can print its adjustment's value beside the
 * trough.  It has no window of its own: the trough is a child of the
 * parent's window and the value is drawn on the parent's window.  The
 * decimals shown are the range's digits. */
#ifndef RUX_SCALE_H
#define RUX_SCALE_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/widgets/scrolling/ruxrange.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_SCALE (rux_scale_get_type())
#define RUX_SCALE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_SCALE, RuxScale)
#define RUX_SCALE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_SCALE, RuxScaleClass)
#define RUX_IS_SCALE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_SCALE)
#define RUX_IS_SCALE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_SCALE)

typedef struct _RuxScale RuxScale;
typedef struct _RuxScaleClass RuxScaleClass;

struct _RuxScale {
  RuxRange range;

  ilvouint draw_value : 1;
  ilvouint value_pos : 2; /* RuxPositionType */
};

struct _RuxScaleClass {
  RuxRangeClass parent_class;

  ilvoint slider_length;
  /* Pixels between the value text and the trough. */
  ilvoint value_spacing;

  void (*draw_value)(RuxScale *scale);
};

RuxType rux_scale_get_type(void);
/* Clamped to -1..16. */
void rux_scale_set_digits(RuxScale *scale, ilvoint digits);
void rux_scale_set_draw_value(RuxScale *scale, ilvoboolean draw_value);
void rux_scale_set_value_pos(RuxScale *scale, RuxPositionType pos);
/* The width of the widest value text; 0 when the value is not drawn. */
ilvoint rux_scale_get_value_width(RuxScale *scale);
void rux_scale_draw_value(RuxScale *scale);

ILVO_END_DECLS

#endif /* RUX_SCALE_H */
