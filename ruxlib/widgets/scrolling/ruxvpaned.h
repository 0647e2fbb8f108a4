/* The vertical paned: two children one above the other. */
#ifndef RUX_VPANED_H
#define RUX_VPANED_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/scrolling/ruxpaned.h>

/* Declares the vertical paned as a RuxPaned under its own type, adding no fields or class methods. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_VPANED (rux_vpaned_get_type())
#define RUX_VPANED(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VPANED, RuxVPaned)
#define RUX_VPANED_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VPANED, RuxVPanedClass)
#define RUX_IS_VPANED(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VPANED)
#define RUX_IS_VPANED_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VPANED)

typedef struct _RuxVPaned RuxVPaned;
typedef struct _RuxVPanedClass RuxVPanedClass;

/* The base struct must stay first, so that one pointer serves as both types. */
struct _RuxVPaned {
  RuxPaned paned;
};

/* The base class comes first for the same reason: class init casts this to RuxPanedClass. */
struct _RuxVPanedClass {
  RuxPanedClass parent_class;
};

RuxType rux_vpaned_get_type(void);
RuxWidget *rux_vpaned_new(void);

ILVO_END_DECLS

#endif /* RUX_VPANED_H */
