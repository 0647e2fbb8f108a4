// The calendar's Gregorian arithmetic: leap years, weekdays and ISO 8601
// week numbers.
#include <gtest/gtest.h>

#include "ruxlib/widgets/dialogs/ruxcalendarprivate.h"

namespace {

using namespace rux_calendar_dates;

TEST(CalendarDates, ValidityAndWeekdays) {
  EXPECT_TRUE(check_date(2000, 2, 29));
  EXPECT_FALSE(check_date(1900, 2, 29));
  EXPECT_TRUE(check_date(2004, 2, 29));
  EXPECT_FALSE(check_date(2003, 2, 29));
  EXPECT_FALSE(check_date(2001, 4, 31));
  EXPECT_FALSE(check_date(2001, 13, 1));
  EXPECT_FALSE(check_date(0, 1, 1));

  struct Case {
    unsigned y, m, d, weekday;
  };
  const Case cases[] = {
      {1, 1, 1, 1},       {2001, 1, 1, 1},  {2005, 1, 1, 6},   {2000, 2, 29, 2},
      {2000, 3, 1, 3},    {1970, 1, 1, 4},  {2008, 12, 31, 3}, {2026, 12, 27, 7},
      {2001, 4, 31, 0},   {1900, 3, 1, 4},
  };
  for (const Case &c : cases)
    EXPECT_EQ(day_of_week(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
}

TEST(CalendarDates, IsoWeeks) {
  struct Case {
    unsigned y, m, d, week, week_year;
  };
  const Case cases[] = {
      {2005, 1, 1, 53, 2004},   // a Saturday: last week of the year before
      {2008, 12, 31, 1, 2009},  // a Wednesday: first week of the next year
      {2001, 1, 1, 1, 2001},    // a Monday
      {2004, 12, 31, 53, 2004}, // 2004 began on a Thursday
      {2010, 1, 3, 53, 2009},
      {2010, 1, 4, 1, 2010},
      {2026, 12, 27, 52, 2026},
  };
  for (const Case &c : cases) {
    unsigned week = 0, year = c.y;
    ASSERT_TRUE(week_of_year(&week, &year, c.m, c.d));
    EXPECT_EQ(week, c.week) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(year, c.week_year) << c.y << "-" << c.m << "-" << c.d;
  }
  unsigned week = 0, year = 2001;
  EXPECT_FALSE(week_of_year(&week, &year, 2, 30));
  EXPECT_EQ(weeks_in_year(2004), 53u);
  EXPECT_EQ(weeks_in_year(2005), 52u);
}

}  // namespace
