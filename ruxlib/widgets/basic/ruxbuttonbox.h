/* The button box: the abstract base of the boxes that hold a row or a
 * column of buttons, such as a dialog's action area.
 *
 * Every visible child gets the same cell, at least the minimum child size
 * and at least as large as the largest visible child plus its inner
 * padding; a layout style spreads the cells over the box.  The box's own
 * spacing, homogeneous switch and the children's packing options play no
 * part.  Each setting is -1 (or RUX_BUTTONBOX_DEFAULT_STYLE) until set and
 * then falls back on the process-wide defaults here or in the subclass.
 * The setters store the value only: it takes effect at the next size
 * negotiation that something else starts. */
#ifndef RUX_BUTTON_BOX_H
#define RUX_BUTTON_BOX_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_BUTTON_BOX (rux_button_box_get_type())
#define RUX_BUTTON_BOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_BUTTON_BOX, RuxButtonBox)
#define RUX_BUTTON_BOX_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_BUTTON_BOX, RuxButtonBoxClass)
#define RUX_IS_BUTTON_BOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_BUTTON_BOX)
#define RUX_IS_BUTTON_BOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_BUTTON_BOX)

/* How the cells are spread: equal gaps before, between and after them
 * (SPREAD); the first and last against the edges (EDGE); packed at the
 * start or at the end with the spacing between them. */
typedef enum {
  RUX_BUTTONBOX_DEFAULT_STYLE = 0,
  RUX_BUTTONBOX_SPREAD = 1,
  RUX_BUTTONBOX_EDGE = 2,
  RUX_BUTTONBOX_START = 3,
  RUX_BUTTONBOX_END = 4
} RuxButtonBoxStyle;

typedef struct _RuxButtonBox RuxButtonBox;
typedef struct _RuxButtonBoxClass RuxButtonBoxClass;

struct _RuxButtonBox {
  RuxBox box;

  /* -1 in each stands for the default. */
  ilvoint32 spacing;
  ilvoint32 child_min_width;
  ilvoint32 child_min_height;
  ilvoint32 child_ipad_x;
  ilvoint32 child_ipad_y;
  RuxButtonBoxStyle layout_style;
};

struct _RuxButtonBoxClass {
  RuxBoxClass parent_class;
};

RuxType rux_button_box_get_type(void);

/* The process-wide defaults: 85 x 27 and 7, 0 at first. */
void rux_button_box_set_child_size_default(ilvoint width, ilvoint height);
void rux_button_box_get_child_size_default(ilvoint *width, ilvoint *height);
void rux_button_box_set_child_ipadding_default(ilvoint ipad_x, ilvoint ipad_y);
void rux_button_box_get_child_ipadding_default(ilvoint *ipad_x, ilvoint *ipad_y);

/* The getters answer the stored values, -1 while unset. */
void rux_button_box_set_spacing(RuxButtonBox *box, ilvoint spacing);
ilvoint rux_button_box_get_spacing(RuxButtonBox *box);
void rux_button_box_set_child_size(RuxButtonBox *box, ilvoint min_width, ilvoint min_height);
void rux_button_box_get_child_size(RuxButtonBox *box, ilvoint *min_width, ilvoint *min_height);
void rux_button_box_set_child_ipadding(RuxButtonBox *box, ilvoint ipad_x, ilvoint ipad_y);
void rux_button_box_get_child_ipadding(RuxButtonBox *box, ilvoint *ipad_x, ilvoint *ipad_y);
void rux_button_box_set_layout(RuxButtonBox *box, RuxButtonBoxStyle layout_style);
RuxButtonBoxStyle rux_button_box_get_layout(RuxButtonBox *box);

/* The common cell: the number of visible children and the cell's size
 * (their requests are asked on the way). */
void rux_button_box_child_requisition(RuxWidget *widget, ilvoint *nvis_children,
                                      ilvoint *width, ilvoint *height);

ILVO_END_DECLS

#endif /* RUX_BUTTON_BOX_H */
