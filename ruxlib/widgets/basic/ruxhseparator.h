/* The horizontal separator: a horizontal etched line across its allocation. */
#ifndef RUX_HSEPARATOR_H
#define RUX_HSEPARATOR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxseparator.h>

/* Declares a separator subclass whose two structs add no fields to those of its parent, so its
   behaviour comes entirely from the handlers its class installs. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_HSEPARATOR (rux_hseparator_get_type())
#define RUX_HSEPARATOR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HSEPARATOR, RuxHSeparator)
#define RUX_HSEPARATOR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HSEPARATOR, RuxHSeparatorClass)
#define RUX_IS_HSEPARATOR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HSEPARATOR)
#define RUX_IS_HSEPARATOR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HSEPARATOR)

typedef struct _RuxHSeparator RuxHSeparator;
typedef struct _RuxHSeparatorClass RuxHSeparatorClass;

/* The parent struct has to stay the first member: code casts between this type, the separator and
   the plain widget by pointer alone. */
struct _RuxHSeparator {
  RuxSeparator separator;
};

struct _RuxHSeparatorClass {
  RuxSeparatorClass parent_class;
};

RuxType rux_hseparator_get_type(void);
RuxWidget *rux_hseparator_new(void);

ILVO_END_DECLS

#endif /* RUX_HSEPARATOR_H */
