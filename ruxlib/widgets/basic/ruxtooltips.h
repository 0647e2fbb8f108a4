/* Tooltips: short help texts attached to widgets, shown in a small pop-up
 * window next to the pointer once it has rested on a widget for the
 * delay.
 *
 * One tooltips object serves any number of widgets and shows at most one
 * tip at a time.  Leaving the widget, pressing a button or a key in it,
 * or hiding it takes the tip away.  The pop-up is a top-level window
 * named "rux-tooltips", so resource files can style tips.  A widget
 * needs a window of its own (put a label in an event box) to get the
 * crossing events a tip waits for. */
#ifndef RUX_TOOLTIPS_H
#define RUX_TOOLTIPS_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxwidget.h>
#include <ruxlib/object/ruxdataobject.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TOOLTIPS (rux_tooltips_get_type())
#define RUX_TOOLTIPS(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TOOLTIPS, RuxTooltips)
#define RUX_TOOLTIPS_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TOOLTIPS, RuxTooltipsClass)
#define RUX_IS_TOOLTIPS(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TOOLTIPS)
#define RUX_IS_TOOLTIPS_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TOOLTIPS)

typedef struct _RuxTooltips RuxTooltips;
typedef struct _RuxTooltipsClass RuxTooltipsClass;
typedef struct _RuxTooltipsData RuxTooltipsData;

/* One widget's tip, kept on the widget as the object data
 * "_RuxTooltipsData". */
struct _RuxTooltipsData {
  RuxTooltips *tooltips;
  /* Referenced while the record exists. */
  RuxWidget *widget;
  /* Owned copies; the private text is for the tips query only. */
  ilvochar *tip_text;
  ilvochar *tip_private;
  /* The font the lines were laid out with (referenced). */
  NoxFont *font;
  /* The widest line plus 8: the width of the tip window. */
  ilvoint width;
  /* Owned strings, one per line shown; a NULL entry follows each line
   * that ended at a newline with more text after it, and stands for half
   * a line of extra space. */
  IlvoList *lines;
};

struct _RuxTooltips {
  RuxData data;

  /* The pop-up, or NULL until it is first needed. */
  RuxWidget *tip_window;
  /* The record of the widget under the pointer, shown or waiting. */
  RuxTooltipsData *active_data;
  /* Every record of this object, in the order the tips were set. */
  IlvoList *data_list;
  /* Never made here; released at destroy when set. */
  NoxGC *gc;
  /* Stored by rux_tooltips_set_colors; tips are drawn with the tip
   * window's style. */
  NoxColor *foreground;
  NoxColor *background;
  /* Milliseconds; 500 at first. */
  ilvouint delay : 30;
  ilvouint enabled : 1;
  /* The pending delay timeout, 0 once it has fired or been removed. */
  ilvouint timer_id;
};

struct _RuxTooltipsClass {
  RuxDataClass parent_class;
};

RuxType rux_tooltips_get_type(void);
RuxTooltips *rux_tooltips_new(void);
void rux_tooltips_enable(RuxTooltips *tooltips);
/* Hides a tip that is shown. */
void rux_tooltips_disable(RuxTooltips *tooltips);
void rux_tooltips_set_delay(RuxTooltips *tooltips, ilvouint delay);
/* A NULL tip_text only removes the widget's tip, which may belong to
 * another tooltips object. */
void rux_tooltips_set_tip(RuxTooltips *tooltips, RuxWidget *widget, const ilvochar *tip_text,
                          const ilvochar *tip_private);
/* NULL leaves a colour as it was.  The pointers are stored, not copied. */
void rux_tooltips_set_colors(RuxTooltips *tooltips, NoxColor *background, NoxColor *foreground);
/* The widget's record, or NULL when it has no tip. */
RuxTooltipsData *rux_tooltips_data_get(RuxWidget *widget);
/* Makes the tip window now, when there is none yet. */
void rux_tooltips_force_window(RuxTooltips *tooltips);

ILVO_END_DECLS

#endif /* RUX_TOOLTIPS_H */
