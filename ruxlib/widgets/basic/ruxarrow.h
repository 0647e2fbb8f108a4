/* The arrow: a triangle pointing up, down, left or right, drawn with a
 * shadow into the parent's window, as large as the allocation allows
 * inside the padding and placed by the alignment. */
#ifndef RUX_ARROW_H
#define RUX_ARROW_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxmisc.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_ARROW (rux_arrow_get_type())
#define RUX_ARROW(obj) RUX_CHECK_CAST((obj), RUX_TYPE_ARROW, RuxArrow)
#define RUX_ARROW_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ARROW, RuxArrowClass)
#define RUX_IS_ARROW(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_ARROW)
#define RUX_IS_ARROW_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ARROW)

typedef struct _RuxArrow RuxArrow;
typedef struct _RuxArrowClass RuxArrowClass;

struct _RuxArrow {
  RuxMisc misc;

  ilvoint16 arrow_type;  /* RuxArrowType */
  ilvoint16 shadow_type; /* RuxShadowType */
};

struct _RuxArrowClass {
  RuxMiscClass parent_class;
};

RuxType rux_arrow_get_type(void);
RuxWidget *rux_arrow_new(RuxArrowType arrow_type, RuxShadowType shadow_type);
void rux_arrow_set(RuxArrow *arrow, RuxArrowType arrow_type, RuxShadowType shadow_type);

ILVO_END_DECLS

#endif /* RUX_ARROW_H */
