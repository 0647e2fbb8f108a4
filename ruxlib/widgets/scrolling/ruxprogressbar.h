/* The progress bar: a sunken trough with a bar for the fraction done
 * (continuous), a row of blocks (discrete), or in activity mode one block
 * that moves back and forth a step at each value change.  It fills in any
 * of four directions and can show the progress text over a continuous
 * bar. */
#ifndef RUX_PROGRESS_BAR_H
#define RUX_PROGRESS_BAR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/widgets/scrolling/ruxprogress.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_PROGRESS_BAR (rux_progress_bar_get_type())
#define RUX_PROGRESS_BAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_PROGRESS_BAR, RuxProgressBar)
#define RUX_PROGRESS_BAR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_PROGRESS_BAR, RuxProgressBarClass)
#define RUX_IS_PROGRESS_BAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_PROGRESS_BAR)
#define RUX_IS_PROGRESS_BAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_PROGRESS_BAR)

typedef struct _RuxProgressBar RuxProgressBar;
typedef struct _RuxProgressBarClass RuxProgressBarClass;

struct _RuxProgressBar {
  RuxProgress progress;

  RuxProgressBarStyle bar_style;
  RuxProgressBarOrientation orientation;

  ilvouint discrete_blocks;
  /* The last filled block in the discrete style; -1 before the first. */
  ilvoint current_block;

  /* The activity block's leading edge along the bar, in pixels. */
  ilvoint activity_pos;
  /* Pixels the block moves at each value change. */
  ilvouint activity_step;
  /* The block is this part of the bar's length. */
  ilvouint activity_blocks;
  ilvouint activity_backward : 1;
};

struct _RuxProgressBarClass {
  RuxProgressClass parent_class;
};

RuxType rux_progress_bar_get_type(void);
/* With a new adjustment from 0 to 100. */
RuxWidget *rux_progress_bar_new(void);
RuxWidget *rux_progress_bar_new_with_adjustment(RuxAdjustment *adjustment);
void rux_progress_bar_update(RuxProgressBar *pbar, ilvofloat percentage);
void rux_progress_bar_set_orientation(RuxProgressBar *pbar,
                                      RuxProgressBarOrientation orientation);
void rux_progress_bar_set_bar_style(RuxProgressBar *pbar, RuxProgressBarStyle style);
void rux_progress_bar_set_discrete_blocks(RuxProgressBar *pbar, ilvouint blocks);
void rux_progress_bar_set_activity_step(RuxProgressBar *pbar, ilvouint step);
void rux_progress_bar_set_activity_blocks(RuxProgressBar *pbar, ilvouint blocks);

ILVO_END_DECLS

#endif /* RUX_PROGRESS_BAR_H */
