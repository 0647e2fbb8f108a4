/* The horizontal scroll bar. */
#ifndef RUX_HSCROLLBAR_H
#define RUX_HSCROLLBAR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxscrollbar.h>

/* Declares the horizontal scroll bar as a RuxScrollbar subtype that adds no fields, with cast and
   check macros that go through rux_hscrollbar_get_type. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_HSCROLLBAR (rux_hscrollbar_get_type())
#define RUX_HSCROLLBAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HSCROLLBAR, RuxHScrollbar)
#define RUX_HSCROLLBAR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HSCROLLBAR, RuxHScrollbarClass)
#define RUX_IS_HSCROLLBAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HSCROLLBAR)
#define RUX_IS_HSCROLLBAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HSCROLLBAR)

typedef struct _RuxHScrollbar RuxHScrollbar;
typedef struct _RuxHScrollbarClass RuxHScrollbarClass;

struct _RuxHScrollbar {
  /* Must stay first, since hscrollbar_init casts the object pointer straight to RuxScrollbar. */
  RuxScrollbar scrollbar;
};

struct _RuxHScrollbarClass {
  /* First for the same reason: hscrollbar_class_init casts the class pointer to RuxScrollbarClass. */
  RuxScrollbarClass parent_class;
};

RuxType rux_hscrollbar_get_type(void);
/* NULL gives an adjustment whose values are all 0. */
RuxWidget *rux_hscrollbar_new(RuxAdjustment *adjustment);

ILVO_END_DECLS

#endif /* RUX_HSCROLLBAR_H */
