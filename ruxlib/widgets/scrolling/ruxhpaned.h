/* The horizontal paned: two children side by side. */
#ifndef RUX_HPANED_H
#define RUX_HPANED_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxpaned.h>

/* Declares a paned type that adds no fields or class slots to its base, so the axis is chosen in
   class setup rather than stored here. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_HPANED (rux_hpaned_get_type())
#define RUX_HPANED(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HPANED, RuxHPaned)
#define RUX_HPANED_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HPANED, RuxHPanedClass)
#define RUX_IS_HPANED(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HPANED)
#define RUX_IS_HPANED_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HPANED)

typedef struct _RuxHPaned RuxHPaned;
typedef struct _RuxHPanedClass RuxHPanedClass;

/* The base must stay first, so that casts between RuxHPaned and RuxPaned keep the same address. */
struct _RuxHPaned {
  RuxPaned paned;
};

struct _RuxHPanedClass {
  RuxPanedClass parent_class;
};

RuxType rux_hpaned_get_type(void);
RuxWidget *rux_hpaned_new(void);

ILVO_END_DECLS

#endif /* RUX_HPANED_H */
