/* The vertical separator: a vertical etched line across its allocation. */
#ifndef RUX_VSEPARATOR_H
#define RUX_VSEPARATOR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxseparator.h>

/* Declares a separator type that adds no fields to its instance or class beyond the parent's, so
   it differs from its base in behaviour alone. The constructor takes no arguments and returns the
   plain widget type, which the cast macro turns into the separator type. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_VSEPARATOR (rux_vseparator_get_type())
#define RUX_VSEPARATOR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VSEPARATOR, RuxVSeparator)
#define RUX_VSEPARATOR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VSEPARATOR, RuxVSeparatorClass)
#define RUX_IS_VSEPARATOR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VSEPARATOR)
#define RUX_IS_VSEPARATOR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VSEPARATOR)

typedef struct _RuxVSeparator RuxVSeparator;
typedef struct _RuxVSeparatorClass RuxVSeparatorClass;

struct _RuxVSeparator {
  RuxSeparator separator;
};

struct _RuxVSeparatorClass {
  RuxSeparatorClass parent_class;
};

RuxType rux_vseparator_get_type(void);
RuxWidget *rux_vseparator_new(void);

ILVO_END_DECLS

#endif /* RUX_VSEPARATOR_H */
