/* The scroll bar: a range with a stepper at each end of its trough and a
 * slider whose length shows the page's part of the adjustment's span.
 * The trough is the scroll bar's own window. */
#ifndef RUX_SCROLLBAR_H
#define RUX_SCROLLBAR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxrange.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_SCROLLBAR (rux_scrollbar_get_type())
#define RUX_SCROLLBAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_SCROLLBAR, RuxScrollbar)
#define RUX_SCROLLBAR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_SCROLLBAR, RuxScrollbarClass)
#define RUX_IS_SCROLLBAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_SCROLLBAR)
#define RUX_IS_SCROLLBAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_SCROLLBAR)

typedef struct _RuxScrollbar RuxScrollbar;
typedef struct _RuxScrollbarClass RuxScrollbarClass;

struct _RuxScrollbar {
  RuxRange range;
};

struct _RuxScrollbarClass {
  RuxRangeClass parent_class;
};

RuxType rux_scrollbar_get_type(void);

ILVO_END_DECLS

#endif /* RUX_SCROLLBAR_H */
