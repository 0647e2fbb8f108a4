/* The misc: the base of simple displays (labels, arrows, pixmaps, images)
 * that place their content inside their allocation by an alignment and a
 * padding.  A windowless misc draws into its parent's window. */
#ifndef RUX_MISC_H
#define RUX_MISC_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_MISC (rux_misc_get_type())
#define RUX_MISC(obj) RUX_CHECK_CAST((obj), RUX_TYPE_MISC, RuxMisc)
#define RUX_MISC_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_MISC, RuxMiscClass)
#define RUX_IS_MISC(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_MISC)
#define RUX_IS_MISC_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_MISC)

typedef struct _RuxMisc RuxMisc;
typedef struct _RuxMiscClass RuxMiscClass;

struct _RuxMisc {
  RuxWidget widget;

  /* 0.0 (left, top) to 1.0 (right, bottom). */
  ilvofloat xalign;
  ilvofloat yalign;
  /* Pixels added on each side. */
  ilvouint16 xpad;
  ilvouint16 ypad;
};

struct _RuxMiscClass {
  RuxWidgetClass parent_class;
};

RuxType rux_misc_get_type(void);
/* Values are clamped to 0.0 .. 1.0. */
void rux_misc_set_alignment(RuxMisc *misc, ilvofloat xalign, ilvofloat yalign);
/* Negative values become 0; the requisition is corrected at once. */
void rux_misc_set_padding(RuxMisc *misc, ilvoint xpad, ilvoint ypad);

ILVO_END_DECLS

#endif /* RUX_MISC_H */
