/* The range: the abstract base of the widgets that show the value of an
 * adjustment as the place of a slider in a trough (scales and scroll
 * bars).  The range holds one reference on its adjustment.
 *
 * Its part windows are the trough, the slider inside it and, for scroll
 * bars, a stepper at each end; the subclasses create and place them. */
#ifndef RUX_RANGE_H
#define RUX_RANGE_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/object/ruxadjustment.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_RANGE (rux_range_get_type())
#define RUX_RANGE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_RANGE, RuxRange)
#define RUX_RANGE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_RANGE, RuxRangeClass)
#define RUX_IS_RANGE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_RANGE)
#define RUX_IS_RANGE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_RANGE)

typedef struct _RuxRange RuxRange;
typedef struct _RuxRangeClass RuxRangeClass;

struct _RuxRange {
  RuxWidget widget;

  NoxWindow *trough;
  /* A child of the trough. */
  NoxWindow *slider;
  /* NULL in classes without steppers. */
  NoxWindow *step_forw;
  NoxWindow *step_back;

  /* Where the last press was, in the pressed window; -1 after release. */
  ilvoint16 click_x;
  ilvoint16 click_y;
  /* The button of the press in progress, 0 for none. */
  ilvouint8 pressed_button;
  /* Decimals a dragged value is rounded to; -1 for no rounding. */
  ilvoint8 digits;

  ilvouint update_policy : 2; /* RuxUpdateType */
  ilvouint scroll_type : 3;   /* RuxScrollType the repeat timer repeats */
  /* Part ids (the class's trough_id ... step_back_id), 0 for none. */
  ilvouint hover_part : 3;
  ilvouint pressed_part : 3;
  /* The first repeat timeout has been started. */
  ilvouint repeat_pending : 1;
  /* The timeout's id, 0 for none. */
  ilvouint32 repeat_timer;

  /* The adjustment's values as of the last redraw. */
  ilvofloat last_value;
  ilvofloat last_lower;
  ilvofloat last_upper;
  ilvofloat last_page_size;

  /* The model; one reference held, sunk. */
  RuxAdjustment *adjustment;
};

struct _RuxRangeClass {
  RuxWidgetClass parent_class;

  ilvoint slider_width;
  ilvoint stepper_size;
  ilvoint stepper_slider_spacing;
  ilvoint min_slider_size;

  ilvouint8 trough_id;
  ilvouint8 slider_id;
  ilvouint8 step_forw_id;
  ilvouint8 step_back_id;

  void (*draw_background)(RuxRange *range);
  void (*clear_background)(RuxRange *range);
  void (*draw_trough)(RuxRange *range);
  void (*draw_slider)(RuxRange *range);
  void (*draw_step_forw)(RuxRange *range);
  void (*draw_step_back)(RuxRange *range);
  void (*slider_update)(RuxRange *range);
  RuxTroughType (*trough_click)(RuxRange *range, ilvoint x, ilvoint y, ilvofloat *jump_perc);
  ilvoboolean (*trough_keys)(RuxRange *range, NoxEventKey *key, RuxScrollType *scroll,
                             RuxTroughType *pos);
  void (*motion)(RuxRange *range, ilvoint xdelta, ilvoint ydelta);
  ilvoboolean (*timer)(RuxRange *range);
};

RuxType rux_range_get_type(void);
RuxAdjustment *rux_range_get_adjustment(RuxRange *range);
void rux_range_set_update_policy(RuxRange *range, RuxUpdateType policy);
/* NULL gives a new adjustment whose values are all 0. */
void rux_range_set_adjustment(RuxRange *range, RuxAdjustment *adjustment);

/* Each runs the class operation when it is set and its window exists. */
void rux_range_draw_background(RuxRange *range);
void rux_range_clear_background(RuxRange *range);
void rux_range_draw_trough(RuxRange *range);
void rux_range_draw_slider(RuxRange *range);
void rux_range_draw_step_forw(RuxRange *range);
void rux_range_draw_step_back(RuxRange *range);
void rux_range_slider_update(RuxRange *range);
RuxTroughType rux_range_trough_click(RuxRange *range, ilvoint x, ilvoint y, ilvofloat *jump_perc);

/* The geometry the horizontal and vertical subclasses put in their class
 * records: the slider placed from the value, a trough click classified
 * (a jump fraction when jump_perc is given), the slider dragged. */
void rux_range_default_hslider_update(RuxRange *range);
void rux_range_default_vslider_update(RuxRange *range);
RuxTroughType rux_range_default_htrough_click(RuxRange *range, ilvoint x, ilvoint y,
                                              ilvofloat *jump_perc);
RuxTroughType rux_range_default_vtrough_click(RuxRange *range, ilvoint x, ilvoint y,
                                              ilvofloat *jump_perc);
void rux_range_default_hmotion(RuxRange *range, ilvoint xdelta, ilvoint ydelta);
void rux_range_default_vmotion(RuxRange *range, ilvoint xdelta, ilvoint ydelta);

ILVO_END_DECLS

#endif /* RUX_RANGE_H */
