/* The horizontal ruler. */
#ifndef RUX_HRULER_H
#define RUX_HRULER_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxruler.h>

/* Declares a ruler type whose instance and class structs only wrap those of the base, leaving the
   axis to the initialisers. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_HRULER (rux_hruler_get_type())
#define RUX_HRULER(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HRULER, RuxHRuler)
#define RUX_HRULER_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HRULER, RuxHRulerClass)
#define RUX_IS_HRULER(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HRULER)
#define RUX_IS_HRULER_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HRULER)

typedef struct _RuxHRuler RuxHRuler;
typedef struct _RuxHRulerClass RuxHRulerClass;

/* The base comes first because the initialiser casts the new object straight to RuxRuler. */
struct _RuxHRuler {
  RuxRuler ruler;
};

struct _RuxHRulerClass {
  RuxRulerClass parent_class;
};

RuxType rux_hruler_get_type(void);
RuxWidget *rux_hruler_new(void);

ILVO_END_DECLS

#endif /* RUX_HRULER_H */
