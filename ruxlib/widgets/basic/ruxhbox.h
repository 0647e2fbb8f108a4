/* The hbox: a box whose children sit side by side, from left to right;
 * children packed at the end fill the line from the other side. */
#ifndef RUX_HBOX_H
#define RUX_HBOX_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_HBOX (rux_hbox_get_type())
#define RUX_HBOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HBOX, RuxHBox)
#define RUX_HBOX_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HBOX, RuxHBoxClass)
#define RUX_IS_HBOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HBOX)
#define RUX_IS_HBOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HBOX)

typedef struct _RuxHBox RuxHBox;
typedef struct _RuxHBoxClass RuxHBoxClass;

struct _RuxHBox {
  RuxBox box;
};

struct _RuxHBoxClass {
  RuxBoxClass parent_class;
};

RuxType rux_hbox_get_type(void);
RuxWidget *rux_hbox_new(ilvoboolean homogeneous, ilvoint spacing);

ILVO_END_DECLS

#endif /* RUX_HBOX_H */
