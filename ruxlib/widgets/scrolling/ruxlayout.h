/* The layout: a container whose children sit anywhere in a scrollable
 * area of 32-bit coordinates, far larger than an X window can be.  Two
 * adjustments scroll the part shown. */
#ifndef RUX_LAYOUT_H
#define RUX_LAYOUT_H

#include <ilvo/ilvolist.h>
#include <ilvo/ilvotypes.h>
#include <noxlib/noxevents.h>
#include <ruxlib/core/ruxcontainer.h>
#include <ruxlib/object/ruxadjustment.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_LAYOUT (rux_layout_get_type())
#define RUX_LAYOUT(obj) RUX_CHECK_CAST((obj), RUX_TYPE_LAYOUT, RuxLayout)
#define RUX_LAYOUT_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_LAYOUT, RuxLayoutClass)
#define RUX_IS_LAYOUT(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_LAYOUT)
#define RUX_IS_LAYOUT_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_LAYOUT)

typedef struct _RuxLayout RuxLayout;
typedef struct _RuxLayoutClass RuxLayoutClass;
typedef struct _RuxLayoutChild RuxLayoutChild;

/* A child and its place in layout coordinates. */
struct _RuxLayoutChild {
  RuxWidget *widget;
  ilvoint32 x;
  ilvoint32 y;
};

struct _RuxLayout {
  RuxContainer container;

  /* Of RuxLayoutChild, in the order they were put. */
  IlvoList *children;
  /* The size of the scrollable area. */
  ilvouint32 width;
  ilvouint32 height;
  /* The scroll offsets in effect: the adjustments' values truncated. */
  ilvouint32 xoffset;
  ilvouint32 yoffset;
  /* One reference held on each, sunk. */
  RuxAdjustment *hadjustment;
  RuxAdjustment *vadjustment;
  /* The children's parent window, inside the widget's window and as large
   * as it. */
  NoxWindow *bin_window;
  /* As the widget's window was last reported. */
  NoxVisibilityState visibility;
  /* The request serial and place of the bin window's last configure
   * notification that moved it. */
  ilvouint32 configure_serial;
  ilvoint32 scroll_x;
  ilvoint32 scroll_y;
  /* rux_layout_freeze calls not yet thawed. */
  ilvouint32 freeze_count;
};

struct _RuxLayoutClass {
  RuxContainerClass parent_class;

  void (*set_scroll_adjustments)(RuxLayout *layout, RuxAdjustment *hadjustment,
                                 RuxAdjustment *vadjustment);
};

RuxType rux_layout_get_type(void);
/* NULL gives a fresh adjustment whose values are all 0. */
RuxWidget *rux_layout_new(RuxAdjustment *hadjustment, RuxAdjustment *vadjustment);
RuxAdjustment *rux_layout_get_hadjustment(RuxLayout *layout);
RuxAdjustment *rux_layout_get_vadjustment(RuxLayout *layout);
void rux_layout_set_hadjustment(RuxLayout *layout, RuxAdjustment *adjustment);
void rux_layout_set_vadjustment(RuxLayout *layout, RuxAdjustment *adjustment);
void rux_layout_put(RuxLayout *layout, RuxWidget *widget, ilvoint x, ilvoint y);
/* Nothing for a widget that is no child. */
void rux_layout_move(RuxLayout *layout, RuxWidget *widget, ilvoint x, ilvoint y);
void rux_layout_set_size(RuxLayout *layout, ilvouint width, ilvouint height);
/* Scrolling waits from the first freeze to the last thaw, which redraws
 * the whole layout. */
void rux_layout_freeze(RuxLayout *layout);
void rux_layout_thaw(RuxLayout *layout);

ILVO_END_DECLS

#endif /* RUX_LAYOUT_H */
