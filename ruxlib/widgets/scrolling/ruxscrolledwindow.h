/* The scrolled window: a bin that shows its child through a horizontal
 * and a vertical scroll bar.  It has no X window of its own; the child is
 * a widget that scrolls itself with the scroll bars' adjustments. */
#ifndef RUX_SCROLLED_WINDOW_H
#define RUX_SCROLLED_WINDOW_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/object/ruxadjustment.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_SCROLLED_WINDOW (rux_scrolled_window_get_type())
#define RUX_SCROLLED_WINDOW(obj) \
  RUX_CHECK_CAST((obj), RUX_TYPE_SCROLLED_WINDOW, RuxScrolledWindow)
#define RUX_SCROLLED_WINDOW_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_SCROLLED_WINDOW, RuxScrolledWindowClass)
#define RUX_IS_SCROLLED_WINDOW(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_SCROLLED_WINDOW)
#define RUX_IS_SCROLLED_WINDOW_CLASS(klass) \
  RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_SCROLLED_WINDOW)

typedef struct _RuxScrolledWindow RuxScrolledWindow;
typedef struct _RuxScrolledWindowClass RuxScrolledWindowClass;

struct _RuxScrolledWindow {
  RuxBin container;

  /* Internal children holding one extra reference each; NULL until their
   * adjustment is first set. */
  RuxWidget *hscrollbar;
  RuxWidget *vscrollbar;

  ilvouint hscrollbar_policy : 2; /* RuxPolicyType */
  ilvouint vscrollbar_policy : 2; /* RuxPolicyType */
  /* The bar is currently wanted. */
  ilvouint hscrollbar_visible : 1;
  ilvouint vscrollbar_visible : 1;
  /* RuxCornerType: the child's corner; the bars take the opposite sides. */
  ilvouint window_placement : 2;
};

struct _RuxScrolledWindowClass {
  RuxBinClass parent_class;

  /* Pixels between the child and a bar. */
  ilvoint scrollbar_spacing;
};

RuxType rux_scrolled_window_get_type(void);
/* NULL gives a bar on a fresh adjustment whose values are all 0. */
RuxWidget *rux_scrolled_window_new(RuxAdjustment *hadjustment, RuxAdjustment *vadjustment);
void rux_scrolled_window_set_hadjustment(RuxScrolledWindow *scrolled_window,
                                         RuxAdjustment *hadjustment);
void rux_scrolled_window_set_vadjustment(RuxScrolledWindow *scrolled_window,
                                         RuxAdjustment *vadjustment);
RuxAdjustment *rux_scrolled_window_get_hadjustment(RuxScrolledWindow *scrolled_window);
RuxAdjustment *rux_scrolled_window_get_vadjustment(RuxScrolledWindow *scrolled_window);
void rux_scrolled_window_set_policy(RuxScrolledWindow *scrolled_window,
                                    RuxPolicyType hscrollbar_policy,
                                    RuxPolicyType vscrollbar_policy);
void rux_scrolled_window_set_placement(RuxScrolledWindow *scrolled_window,
                                       RuxCornerType window_placement);
/* Puts a child that cannot scroll itself into a viewport first (reusing
 * an empty viewport that is already the child). */
void rux_scrolled_window_add_with_viewport(RuxScrolledWindow *scrolled_window,
                                           RuxWidget *child);

ILVO_END_DECLS

#endif /* RUX_SCROLLED_WINDOW_H */
