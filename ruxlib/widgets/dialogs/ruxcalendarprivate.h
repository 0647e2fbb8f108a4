// The calendar's private record and its Gregorian date arithmetic.
#ifndef RUX_CALENDAR_PRIVATE_H
#define RUX_CALENDAR_PRIVATE_H

#include "ruxlib/widgets/dialogs/ruxcalendar.h"

struct _RuxCalendarPrivate {
  // The four areas; NULL when not shown or not realized.
  NoxWindow *header_window;
  NoxWindow *day_names_window;
  NoxWindow *main_window;
  NoxWindow *week_window;
  // 0 year back, 1 year forward, 2 month back, 3 month forward.
  NoxWindow *arrow_windows[4];

  ilvouint header_height;
  ilvouint day_names_height;
  ilvouint main_height;

  ilvouint arrow_states[4];  // RuxStateType
  ilvouint arrow_width;

  ilvouint month_text_width;
  ilvouint year_text_width;

  ilvouint cell_width;
  ilvouint week_column_width;

  ilvouint min_cell_width;
  ilvouint digit_width;
  ilvouint digit_ascent;
  ilvouint digit_descent;
  ilvouint label_ascent;
  ilvouint label_descent;
  ilvouint week_digit_width;

  ilvouint freeze_depth;

  ilvouint dirty_header : 1;
  ilvouint dirty_day_names : 1;
  ilvouint dirty_main : 1;
  ilvouint dirty_week : 1;
};

// Proleptic Gregorian dates: years from 1, months 1 to 12.  Each function
// treats an invalid date as day count 0.
namespace rux_calendar_dates {

inline constexpr int month_length[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Days of the year before month m (indexed from 1).
inline constexpr int days_before_month[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

inline bool leap(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline unsigned long year_to_days(unsigned year) {
  return year * 365UL + year / 4 + year / 400 - year / 100;
}

inline bool check_date(unsigned year, unsigned mm, unsigned dd) {
  return year != 0 && mm != 0 && dd != 0 && mm <= 12 &&
         dd <= unsigned(month_length[leap(year)][mm]);
}

// Days from 1 January of year 1 (day 1) to the date.
inline unsigned long calc_days(unsigned year, unsigned mm, unsigned dd) {
  if (!check_date(year, mm, dd)) return 0;
  return year_to_days(year - 1) + unsigned(days_before_month[leap(year)][mm]) + dd;
}

// 1 = Monday to 7 = Sunday; 0 for an invalid date.
inline unsigned day_of_week(unsigned year, unsigned mm, unsigned dd) {
  unsigned long days = calc_days(year, mm, dd);
  if (days == 0) return 0;
  return unsigned((days - 1) % 7 + 1);
}

// A year has 53 weeks when it begins or ends on a Thursday.
inline unsigned weeks_in_year(unsigned year) {
  return day_of_week(year, 1, 1) == 4 || day_of_week(year, 12, 31) == 4 ? 53 : 52;
}

// The week counted from the first one that holds a Thursday of the year;
// 0 for days before it.
inline unsigned week_number(unsigned year, unsigned mm, unsigned dd) {
  unsigned first = day_of_week(year, 1, 1) - 1;
  unsigned long days = calc_days(year, mm, dd) - calc_days(year, 1, 1);
  return unsigned((days + first) / 7) + (first < 4 ? 1 : 0);
}

// The ISO 8601 week of the date in *year: a week 0 is the previous year's
// last, a week past the year's count is week 1 of the next.
inline bool week_of_year(unsigned *week, unsigned *year, unsigned mm, unsigned dd) {
  if (!check_date(*year, mm, dd)) return false;
  *week = week_number(*year, mm, dd);
  if (*week == 0) {
    *year -= 1;
    *week = weeks_in_year(*year);
  } else if (*week > weeks_in_year(*year)) {
    *week = 1;
    *year += 1;
  }
  return true;
}

}  // namespace rux_calendar_dates

#endif  // RUX_CALENDAR_PRIVATE_H
