/* The invisible: a widget that is never seen.  Its window is an
 * input-only, override-redirect window off the screen, used as an owner
 * and target of selections and drag-and-drop messages.
 *
 * A new invisible is not floating: its single reference belongs to its
 * creator, who releases it with rux_widget_unref (after rux_widget_destroy
 * when the destroy signal and the window should go first). */
#ifndef RUX_INVISIBLE_H
#define RUX_INVISIBLE_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_INVISIBLE (rux_invisible_get_type())
#define RUX_INVISIBLE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_INVISIBLE, RuxInvisible)
#define RUX_INVISIBLE_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_INVISIBLE, RuxInvisibleClass)
#define RUX_IS_INVISIBLE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_INVISIBLE)
#define RUX_IS_INVISIBLE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_INVISIBLE)

typedef struct _RuxInvisible RuxInvisible;
typedef struct _RuxInvisibleClass RuxInvisibleClass;

struct _RuxInvisible {
  RuxWidget widget;
};

struct _RuxInvisibleClass {
  RuxWidgetClass parent_class;
};

RuxType rux_invisible_get_type(void);
RuxWidget *rux_invisible_new(void);

ILVO_END_DECLS

#endif /* RUX_INVISIBLE_H */
