/* The progress: the abstract base of progress indicators.  It holds an
 * adjustment whose value is the progress, a format expanded into a label
 * such as "42 %", the label's alignment and visibility, and an activity
 * mode for work of unknown length.  It paints through a pixmap of its
 * size: a value change has the subclass repaint the pixmap, and
 * exposures copy it to the window. */
#ifndef RUX_PROGRESS_H
#define RUX_PROGRESS_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxwidget.h>
#include <ruxlib/object/ruxadjustment.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_PROGRESS (rux_progress_get_type())
#define RUX_PROGRESS(obj) RUX_CHECK_CAST((obj), RUX_TYPE_PROGRESS, RuxProgress)
#define RUX_PROGRESS_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_PROGRESS, RuxProgressClass)
#define RUX_IS_PROGRESS(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_PROGRESS)
#define RUX_IS_PROGRESS_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_PROGRESS)

typedef struct _RuxProgress RuxProgress;
typedef struct _RuxProgressClass RuxProgressClass;

struct _RuxProgress {
  RuxWidget widget;

  /* One reference held, sunk. */
  RuxAdjustment *adjustment;
  /* The allocation's size; the subclass paints it. */
  NoxPixmap *offscreen_pixmap;
  /* Owned; "%P %%" at first. */
  ilvochar *format;
  ilvofloat text_xalign;
  ilvofloat text_yalign;

  ilvouint show_text : 1;
  ilvouint activity_mode : 1;
};

/* A subclass provides all three. */
struct _RuxProgressClass {
  RuxWidgetClass parent_class;

  void (*paint)(RuxProgress *progress);
  void (*update)(RuxProgress *progress);
  void (*act_mode_enter)(RuxProgress *progress);
};

RuxType rux_progress_get_type(void);
/* NULL gives a new adjustment from 0 to 100 at 0. */
void rux_progress_set_adjustment(RuxProgress *progress, RuxAdjustment *adjustment);
void rux_progress_configure(RuxProgress *progress, ilvofloat value, ilvofloat min,
                            ilvofloat max);
void rux_progress_set_percentage(RuxProgress *progress, ilvofloat percentage);
/* The fraction done; 0 while the bounds are equal. */
ilvofloat rux_progress_get_current_percentage(RuxProgress *progress);
/* 0 outside the bounds. */
ilvofloat rux_progress_get_percentage_from_value(RuxProgress *progress, ilvofloat value);
void rux_progress_set_value(RuxProgress *progress, ilvofloat value);
ilvofloat rux_progress_get_value(RuxProgress *progress);
void rux_progress_set_show_text(RuxProgress *progress, ilvoboolean show_text);
void rux_progress_set_text_alignment(RuxProgress *progress, ilvofloat x_align,
                                     ilvofloat y_align);
/* "%p" the percentage, "%v" the value, "%l" and "%u" the bounds, "%%" a
 * percent sign; a digit 0 to 2 after the "%" gives the decimals. */
void rux_progress_set_format_string(RuxProgress *progress, const ilvochar *format);
/* New strings the caller frees. */
ilvochar *rux_progress_get_current_text(RuxProgress *progress);
ilvochar *rux_progress_get_text_from_value(RuxProgress *progress, ilvofloat value);
void rux_progress_set_activity_mode(RuxProgress *progress, ilvoboolean activity_mode);

ILVO_END_DECLS

#endif /* RUX_PROGRESS_H */
