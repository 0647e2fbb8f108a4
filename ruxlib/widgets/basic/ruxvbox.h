/* The vbox: a box whose children sit one above the other, from top to bottom;
 * children packed at the end fill the line from the other side. */
#ifndef RUX_VBOX_H
#define RUX_VBOX_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_VBOX (rux_vbox_get_type())
#define RUX_VBOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VBOX, RuxVBox)
#define RUX_VBOX_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VBOX, RuxVBoxClass)
#define RUX_IS_VBOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VBOX)
#define RUX_IS_VBOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VBOX)

typedef struct _RuxVBox RuxVBox;
typedef struct _RuxVBoxClass RuxVBoxClass;

struct _RuxVBox {
  RuxBox box;
};

struct _RuxVBoxClass {
  RuxBoxClass parent_class;
};

RuxType rux_vbox_get_type(void);
RuxWidget *rux_vbox_new(ilvoboolean homogeneous, ilvoint spacing);

ILVO_END_DECLS

#endif /* RUX_VBOX_H */
