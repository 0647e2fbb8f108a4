/* The vertical ruler. */
#ifndef RUX_VRULER_H
#define RUX_VRULER_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxruler.h>

/* Declares the vertical ruler as a RuxRuler under its own type, adding no fields or class methods. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_VRULER (rux_vruler_get_type())
#define RUX_VRULER(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VRULER, RuxVRuler)
#define RUX_VRULER_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VRULER, RuxVRulerClass)
#define RUX_IS_VRULER(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VRULER)
#define RUX_IS_VRULER_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VRULER)

typedef struct _RuxVRuler RuxVRuler;
typedef struct _RuxVRulerClass RuxVRulerClass;

/* The base struct stays first, because vruler_init casts the new object straight to RuxRuler. */
struct _RuxVRuler {
  RuxRuler ruler;
};

/* Starts with the base class, as the cast in class init requires. */
struct _RuxVRulerClass {
  RuxRulerClass parent_class;
};

RuxType rux_vruler_get_type(void);
RuxWidget *rux_vruler_new(void);

ILVO_END_DECLS

#endif /* RUX_VRULER_H */
