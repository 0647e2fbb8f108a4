/* The vertical scroll bar. */
#ifndef RUX_VSCROLLBAR_H
#define RUX_VSCROLLBAR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxscrollbar.h>

/* Declares the vertical scroll bar as a RuxScrollbar under its own type, adding no fields; its
   constructor takes the adjustment it works on. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_VSCROLLBAR (rux_vscrollbar_get_type())
#define RUX_VSCROLLBAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VSCROLLBAR, RuxVScrollbar)
#define RUX_VSCROLLBAR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VSCROLLBAR, RuxVScrollbarClass)
#define RUX_IS_VSCROLLBAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VSCROLLBAR)
#define RUX_IS_VSCROLLBAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VSCROLLBAR)

typedef struct _RuxVScrollbar RuxVScrollbar;
typedef struct _RuxVScrollbarClass RuxVScrollbarClass;

/* The base struct stays first, because vscrollbar_init casts the new object straight to
   RuxScrollbar. */
struct _RuxVScrollbar {
  RuxScrollbar scrollbar;
};

/* Starts with the base class, as the cast in class init requires. */
struct _RuxVScrollbarClass {
  RuxScrollbarClass parent_class;
};

RuxType rux_vscrollbar_get_type(void);
/* NULL gives an adjustment whose values are all 0. */
RuxWidget *rux_vscrollbar_new(RuxAdjustment *adjustment);

ILVO_END_DECLS

#endif /* RUX_VSCROLLBAR_H */
