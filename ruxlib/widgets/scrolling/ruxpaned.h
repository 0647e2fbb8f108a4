/* The paned: two children side by side or one above the other, split by a
 * gutter whose handle the user drags to move the divider. */
#ifndef RUX_PANED_H
#define RUX_PANED_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_PANED (rux_paned_get_type())
#define RUX_PANED(obj) RUX_CHECK_CAST((obj), RUX_TYPE_PANED, RuxPaned)
#define RUX_PANED_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_PANED, RuxPanedClass)
#define RUX_IS_PANED(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_PANED)
#define RUX_IS_PANED_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_PANED)

typedef struct _RuxPaned RuxPaned;
typedef struct _RuxPanedClass RuxPanedClass;

struct _RuxPaned {
  RuxContainer container;

  RuxWidget *child1; /* left or top */
  RuxWidget *child2; /* right or bottom */
  NoxWindow *handle;
  /* The divider line in the paned's window. */
  NoxRectangle groove;
  /* Inverting context for the drag line; made on first use. */
  NoxGC *xor_gc;
  ilvouint16 handle_size;
  ilvouint16 gutter_size;
  /* The first pane's size along the split axis. */
  ilvoint child1_size;
  /* The span at the previous allocation; -1 before the first. */
  ilvoint last_allocation;
  ilvoint min_position;
  ilvoint max_position;
  /* child1_size was fixed by a drag or rux_paned_set_position. */
  ilvouint position_set : 1;
  ilvouint in_drag : 1;
  ilvouint child1_shrink : 1;
  ilvouint child1_resize : 1;
  ilvouint child2_shrink : 1;
  ilvouint child2_resize : 1;
  ilvoint16 handle_x;
  ilvoint16 handle_y;
};

struct _RuxPanedClass {
  RuxContainerClass parent_class;
};

RuxType rux_paned_get_type(void);
void rux_paned_add1(RuxPaned *paned, RuxWidget *child);
void rux_paned_add2(RuxPaned *paned, RuxWidget *child);
void rux_paned_pack1(RuxPaned *paned, RuxWidget *child, ilvoboolean resize, ilvoboolean shrink);
void rux_paned_pack2(RuxPaned *paned, RuxWidget *child, ilvoboolean resize, ilvoboolean shrink);
/* A negative position lets the children's requests place the divider. */
void rux_paned_set_position(RuxPaned *paned, ilvoint position);
void rux_paned_set_handle_size(RuxPaned *paned, ilvouint16 size);
void rux_paned_set_gutter_size(RuxPaned *paned, ilvouint16 size);
/* Recomputes child1_size for a span of `allocation` pixels. */
void rux_paned_compute_position(RuxPaned *paned, ilvoint allocation, ilvoint child1_req,
                                ilvoint child2_req);

ILVO_END_DECLS

#endif /* RUX_PANED_H */
