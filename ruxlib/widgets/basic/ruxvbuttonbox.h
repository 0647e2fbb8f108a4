/* The vertical button box: its cells in a column, 10 pixels apart and
 * against top and bottom unless the box or the defaults here say otherwise. */
#ifndef RUX_VBUTTON_BOX_H
#define RUX_VBUTTON_BOX_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxbuttonbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_VBUTTON_BOX (rux_vbutton_box_get_type())
#define RUX_VBUTTON_BOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VBUTTON_BOX, RuxVButtonBox)
#define RUX_VBUTTON_BOX_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VBUTTON_BOX, RuxVButtonBoxClass)
#define RUX_IS_VBUTTON_BOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VBUTTON_BOX)
#define RUX_IS_VBUTTON_BOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VBUTTON_BOX)

typedef struct _RuxVButtonBox RuxVButtonBox;
typedef struct _RuxVButtonBoxClass RuxVButtonBoxClass;

struct _RuxVButtonBox {
  RuxButtonBox button_box;
};

struct _RuxVButtonBoxClass {
  RuxButtonBoxClass parent_class;
};

RuxType rux_vbutton_box_get_type(void);
RuxWidget *rux_vbutton_box_new(void);
/* The defaults of every vertical button box. */
void rux_vbutton_box_set_spacing_default(ilvoint spacing);
ilvoint rux_vbutton_box_get_spacing_default(void);
void rux_vbutton_box_set_layout_default(RuxButtonBoxStyle layout);
RuxButtonBoxStyle rux_vbutton_box_get_layout_default(void);

ILVO_END_DECLS

#endif /* RUX_VBUTTON_BOX_H */
