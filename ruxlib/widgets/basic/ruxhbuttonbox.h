/* The horizontal button box: its cells in a row, 30 pixels apart and
 * against both edges unless the box or the defaults here say otherwise. */
#ifndef RUX_HBUTTON_BOX_H
#define RUX_HBUTTON_BOX_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxbuttonbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_HBUTTON_BOX (rux_hbutton_box_get_type())
#define RUX_HBUTTON_BOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HBUTTON_BOX, RuxHButtonBox)
#define RUX_HBUTTON_BOX_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HBUTTON_BOX, RuxHButtonBoxClass)
#define RUX_IS_HBUTTON_BOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HBUTTON_BOX)
#define RUX_IS_HBUTTON_BOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HBUTTON_BOX)

typedef struct _RuxHButtonBox RuxHButtonBox;
typedef struct _RuxHButtonBoxClass RuxHButtonBoxClass;

struct _RuxHButtonBox {
  RuxButtonBox button_box;
};

struct _RuxHButtonBoxClass {
  RuxButtonBoxClass parent_class;
};

RuxType rux_hbutton_box_get_type(void);
RuxWidget *rux_hbutton_box_new(void);
/* The defaults of every horizontal button box. */
void rux_hbutton_box_set_spacing_default(ilvoint spacing);
ilvoint rux_hbutton_box_get_spacing_default(void);
void rux_hbutton_box_set_layout_default(RuxButtonBoxStyle layout);
RuxButtonBoxStyle rux_hbutton_box_get_layout_default(void);

ILVO_END_DECLS

#endif /* RUX_HBUTTON_BOX_H */
