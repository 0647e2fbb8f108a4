/* The box: the abstract base of the containers that lay their children
 * out in one line, side by side (RuxHBox) or one above the other
 * (RuxVBox).
 *
 * Each child is packed from the start or from the end of the line with
 * three options: expand (it takes a share of the extra space), fill (it
 * covers its whole share instead of being centred in it) and padding
 * (pixels kept free on both sides of it along the line).  Hidden children
 * take no room.  The box has no window of its own. */
#ifndef RUX_BOX_H
#define RUX_BOX_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_BOX (rux_box_get_type())
#define RUX_BOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_BOX, RuxBox)
#define RUX_BOX_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_BOX, RuxBoxClass)
#define RUX_IS_BOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_BOX)
#define RUX_IS_BOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_BOX)

typedef struct _RuxBox RuxBox;
typedef struct _RuxBoxClass RuxBoxClass;
typedef struct _RuxBoxChild RuxBoxChild;

struct _RuxBox {
  RuxContainer container;

  /* RuxBoxChild records in packing order, both pack types mixed. */
  IlvoList *children;
  /* Pixels between two neighbouring visible children. */
  ilvoint16 spacing;
  /* Every visible child gets the same share. */
  ilvouint homogeneous : 1;
};

struct _RuxBoxClass {
  RuxContainerClass parent_class;
};

struct _RuxBoxChild {
  RuxWidget *widget;
  ilvouint16 padding;
  ilvouint expand : 1;
  ilvouint fill : 1;
  ilvouint pack : 1; /* RuxPackType */
};

RuxType rux_box_get_type(void);
void rux_box_pack_start(RuxBox *box, RuxWidget *child, ilvoboolean expand, ilvoboolean fill,
                        ilvouint padding);
void rux_box_pack_end(RuxBox *box, RuxWidget *child, ilvoboolean expand, ilvoboolean fill,
                      ilvouint padding);
/* Expanding, filling, no padding. */
void rux_box_pack_start_defaults(RuxBox *box, RuxWidget *widget);
void rux_box_pack_end_defaults(RuxBox *box, RuxWidget *widget);
void rux_box_set_homogeneous(RuxBox *box, ilvoboolean homogeneous);
void rux_box_set_spacing(RuxBox *box, ilvoint spacing);
/* A position below 0 or past the last child moves it to the end. */
void rux_box_reorder_child(RuxBox *box, RuxWidget *child, ilvoint position);
/* Any out pointer may be NULL; nothing is written for a widget that is
 * not a child of the box. */
void rux_box_query_child_packing(RuxBox *box, RuxWidget *child, ilvoboolean *expand,
                                 ilvoboolean *fill, ilvouint *padding, RuxPackType *pack_type);
void rux_box_set_child_packing(RuxBox *box, RuxWidget *child, ilvoboolean expand,
                               ilvoboolean fill, ilvouint padding, RuxPackType pack_type);

ILVO_END_DECLS

#endif /* RUX_BOX_H */
