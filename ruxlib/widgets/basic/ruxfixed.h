/* The fixed: a container with a window of its own that keeps each child
 * at the pixel position it was put at, at its requested size.
 *
 * Positions are measured from inside the border.  Children are never
 * clipped, scaled or moved to fit; the fixed asks for the bounding box of
 * its visible children. */
#ifndef RUX_FIXED_H
#define RUX_FIXED_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_FIXED (rux_fixed_get_type())
#define RUX_FIXED(obj) RUX_CHECK_CAST((obj), RUX_TYPE_FIXED, RuxFixed)
#define RUX_FIXED_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_FIXED, RuxFixedClass)
#define RUX_IS_FIXED(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_FIXED)
#define RUX_IS_FIXED_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_FIXED)

typedef struct _RuxFixed RuxFixed;
typedef struct _RuxFixedClass RuxFixedClass;
typedef struct _RuxFixedChild RuxFixedChild;

struct _RuxFixed {
  RuxContainer container;

  /* RuxFixedChild records in the order the children were put. */
  IlvoList *children;
};

struct _RuxFixedClass {
  RuxContainerClass parent_class;
};

struct _RuxFixedChild {
  RuxWidget *widget;
  /* The child's top-left corner inside the border. */
  ilvoint16 x;
  ilvoint16 y;
};

RuxType rux_fixed_get_type(void);
RuxWidget *rux_fixed_new(void);
/* The widget must not have a parent yet. */
void rux_fixed_put(RuxFixed *fixed, RuxWidget *widget, ilvoint16 x, ilvoint16 y);
/* Does nothing for a widget that is not a child of the fixed. */
void rux_fixed_move(RuxFixed *fixed, RuxWidget *widget, ilvoint16 x, ilvoint16 y);

ILVO_END_DECLS

#endif /* RUX_FIXED_H */
