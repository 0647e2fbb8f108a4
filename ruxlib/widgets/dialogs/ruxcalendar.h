/* The calendar: one month as a grid of six weeks by seven days, with an
 * optional heading (month and year with arrows that step them), a row of
 * day names and a column of ISO week numbers.  The user selects a day
 * with the mouse or the keyboard; days of the neighbouring months fill
 * the grid and switch the month when clicked.  Marked days are drawn
 * bold.  Freezing batches changes into one repaint at the last thaw. */
#ifndef RUX_CALENDAR_H
#define RUX_CALENDAR_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_CALENDAR (rux_calendar_get_type())
#define RUX_CALENDAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_CALENDAR, RuxCalendar)
#define RUX_CALENDAR_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_CALENDAR, RuxCalendarClass)
#define RUX_IS_CALENDAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_CALENDAR)
#define RUX_IS_CALENDAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_CALENDAR)

typedef enum {
  RUX_CALENDAR_SHOW_HEADING = 1 << 0,
  RUX_CALENDAR_SHOW_DAY_NAMES = 1 << 1,
  RUX_CALENDAR_NO_MONTH_CHANGE = 1 << 2,
  RUX_CALENDAR_SHOW_WEEK_NUMBERS = 1 << 3,
  RUX_CALENDAR_WEEK_START_MONDAY = 1 << 4
} RuxCalendarDisplayOptions;

typedef struct _RuxCalendar RuxCalendar;
typedef struct _RuxCalendarClass RuxCalendarClass;
typedef struct _RuxCalendarPrivate RuxCalendarPrivate;

struct _RuxCalendar {
  RuxWidget widget;

  /* The shown month (0 = January) and year. */
  ilvoint32 month;
  ilvoint32 year;
  /* Day of the shown month, 0 for none. */
  ilvoint32 selected_day;

  /* Per grid cell: 0 a day of the previous month, 1 of the shown month,
   * 2 of the next one; and the day number the cell shows. */
  ilvoint32 cell_month[6][7];
  ilvoint32 day[6][7];

  /* marked[n] is 1 when day n + 1 of the shown month is marked. */
  ilvoint32 marked[31];

  ilvoint32 display_flags; /* RuxCalendarDisplayOptions */

  NoxGC *gc;
  /* Draws the focus rectangle in XOR. */
  NoxGC *focus_gc;

  /* The keyboard focus cell and the cell under the pointer; -1 for none. */
  ilvoint32 focus_row;
  ilvoint32 focus_col;
  ilvoint32 pointer_row;
  ilvoint32 pointer_col;

  RuxCalendarPrivate *private_data;
};

struct _RuxCalendarClass {
  RuxWidgetClass parent_class;

  void (*month_changed)(RuxCalendar *calendar);
  void (*day_selected)(RuxCalendar *calendar);
  void (*day_selected_double_click)(RuxCalendar *calendar);
  void (*prev_month)(RuxCalendar *calendar);
  void (*next_month)(RuxCalendar *calendar);
  void (*prev_year)(RuxCalendar *calendar);
  void (*next_year)(RuxCalendar *calendar);
};

RuxType rux_calendar_get_type(void);
RuxWidget *rux_calendar_new(void);
/* month 0 to 11; FALSE when it is out of range. */
ilvoint rux_calendar_select_month(RuxCalendar *calendar, ilvouint month, ilvouint year);
/* day 0 (none) to 31. */
void rux_calendar_select_day(RuxCalendar *calendar, ilvouint day);
ilvoint rux_calendar_mark_day(RuxCalendar *calendar, ilvouint day);
ilvoint rux_calendar_unmark_day(RuxCalendar *calendar, ilvouint day);
void rux_calendar_clear_marks(RuxCalendar *calendar);
void rux_calendar_display_options(RuxCalendar *calendar, RuxCalendarDisplayOptions flags);
/* month 0 to 11; any pointer may be NULL. */
void rux_calendar_get_date(RuxCalendar *calendar, ilvouint *year, ilvouint *month,
                           ilvouint *day);
void rux_calendar_freeze(RuxCalendar *calendar);
void rux_calendar_thaw(RuxCalendar *calendar);

ILVO_END_DECLS

#endif /* RUX_CALENDAR_H */
