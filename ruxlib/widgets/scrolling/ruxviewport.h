/* The viewport: a bin that scrolls a child which cannot scroll itself by
 * moving a window as large as the child inside a window-sized view. */
#ifndef RUX_VIEWPORT_H
#define RUX_VIEWPORT_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/object/ruxadjustment.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_VIEWPORT (rux_viewport_get_type())
#define RUX_VIEWPORT(obj) RUX_CHECK_CAST((obj), RUX_TYPE_VIEWPORT, RuxViewport)
#define RUX_VIEWPORT_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_VIEWPORT, RuxViewportClass)
#define RUX_IS_VIEWPORT(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_VIEWPORT)
#define RUX_IS_VIEWPORT_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_VIEWPORT)

typedef struct _RuxViewport RuxViewport;
typedef struct _RuxViewportClass RuxViewportClass;

struct _RuxViewport {
  RuxBin bin;

  RuxShadowType shadow_type;
  /* The visible area, inside the widget's window. */
  NoxWindow *view_window;
  /* The child's parent window, inside the view window, as large as the
   * child. */
  NoxWindow *bin_window;
  RuxAdjustment *hadjustment;
  RuxAdjustment *vadjustment;
};

struct _RuxViewportClass {
  RuxBinClass parent_class;

  void (*set_scroll_adjustments)(RuxViewport *viewport, RuxAdjustment *hadjustment,
                                 RuxAdjustment *vadjustment);
};

RuxType rux_viewport_get_type(void);
/* NULL gives a fresh adjustment whose values are all 0. */
RuxWidget *rux_viewport_new(RuxAdjustment *hadjustment, RuxAdjustment *vadjustment);
RuxAdjustment *rux_viewport_get_hadjustment(RuxViewport *viewport);
RuxAdjustment *rux_viewport_get_vadjustment(RuxViewport *viewport);
void rux_viewport_set_hadjustment(RuxViewport *viewport, RuxAdjustment *adjustment);
void rux_viewport_set_vadjustment(RuxViewport *viewport, RuxAdjustment *adjustment);
void rux_viewport_set_shadow_type(RuxViewport *viewport, RuxShadowType type);

ILVO_END_DECLS

#endif /* RUX_VIEWPORT_H */
