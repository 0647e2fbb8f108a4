/* The separator: the base of the horizontal and vertical separators, a
 * windowless widget that draws one etched line across its allocation. */
#ifndef RUX_SEPARATOR_H
#define RUX_SEPARATOR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_SEPARATOR (rux_separator_get_type())
#define RUX_SEPARATOR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_SEPARATOR, RuxSeparator)
#define RUX_SEPARATOR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_SEPARATOR, RuxSeparatorClass)
#define RUX_IS_SEPARATOR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_SEPARATOR)
#define RUX_IS_SEPARATOR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_SEPARATOR)

typedef struct _RuxSeparator RuxSeparator;
typedef struct _RuxSeparatorClass RuxSeparatorClass;

struct _RuxSeparator {
  RuxWidget widget;
};

struct _RuxSeparatorClass {
  RuxWidgetClass parent_class;
};

RuxType rux_separator_get_type(void);

ILVO_END_DECLS

#endif /* RUX_SEPARATOR_H */
