// The calendar: the grid of a month, stepping months and years with the
// arrows, the grid and the keys, selecting and marking days, freezing,
// the parts it shows and the checks of its calls.
#include <gtest/gtest.h>

#include "dialogs_test.h"
#include "ruxlib/widgets/dialogs/ruxcalendarprivate.h"
#include "support/logcapture.h"

// Drives a real calendar widget against an X server and checks its dates, focus cell, signals and
// painted pixels. Most tests build a Shown, which puts the calendar in a window at the screen's
// origin, and turn a grid cell into pointer coordinates through the geometry helpers. Real clicks
// travel through the server, so a test waits with settles() before it reads results; synthetic
// keys go straight to the widget and can be checked at once. Signal counts live in one shared
// table, so a test clears them after its setup and before the action it measures. Months count
// from 0 throughout.
RUX_TEST_X_SERVER();

namespace {

using dialogstest::click_at;
using dialogstest::count;
using dialogstest::counts;

RuxCalendarPrivate *priv(RuxWidget *calendar) { return RUX_CALENDAR(calendar)->private_data; }

// Six equal rows share the main window's height, less 4 pixels when day names are shown. A height
// of 103 with names gives (103 - 4) / 6 = 16; the 3 pixels left by the division belong to no row.
int row_height(RuxWidget *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  int gap = RUX_CALENDAR(calendar)->display_flags & RUX_CALENDAR_SHOW_DAY_NAMES ? 4 : 0;
  return (int(p->main_height) - gap) / 6;
}

// Measured up from the bottom edge, so the gap and the division's remainder both end up above row
// 0. With height 103 and rows of 16, row 0 starts at 103 - 96 = 7 and row 5 at 87.
int row_top(RuxWidget *calendar, int row) {
  return int(priv(calendar)->main_height) - (6 - row) * row_height(calendar);
}

// Clicks the middle of a grid cell.
void click_cell(RuxWidget *calendar, int row, int col, int clicks = 1) {
  // The row must be 0 to 5 and the column 0 to 6. With cells 20 wide, column 3 is clicked at x = 3
  // * 20 + 10 = 70, well away from the lines between cells.
  int cell = int(priv(calendar)->cell_width);
  click_at(priv(calendar)->main_window, col * cell + cell / 2,
           row_top(calendar, row) + row_height(calendar) / 2, clicks);
}

// The cell of the shown month holding the day.
std::pair<int, int> cell_of(RuxWidget *calendar, int day) {
  RuxCalendar *c = RUX_CALENDAR(calendar);
  // The month test is needed because a number can stand in the grid twice, as with 30 August and
  // 30 September. A cell_month of 1 is the shown month, 0 the one before and 2 the one after.
  for (int row = 0; row < 6; row++)
    for (int col = 0; col < 7; col++)
      if (c->cell_month[row][col] == 1 && c->day[row][col] == day) return {row, col};
  // The shown month has no such day, for example 31 in April. Callers use the result as
  // coordinates unchecked, so they must ask for a day that exists.
  return {-1, -1};
}

// Hands a made-up key press directly to the widget, bypassing the server and the window's focus.
// The handlers have run when this returns, so callers need no settles().
void key(RuxWidget *calendar, ilvouint keyval, ilvouint state = 0) {
  NoxEvent event = {};
  event.key.type = NOX_KEY_PRESS;
  event.key.window = calendar->window;
  event.key.keyval = keyval;
  event.key.state = state;
  rux_widget_event(calendar, &event);
}

constexpr ilvouint LEFT = 0xff51, UP = 0xff52, RIGHT = 0xff53, DOWN = 0xff54, SPACE = 0x20;

// Owns a calendar on screen for the length of a test. A negative flags value keeps the widget's
// own display options; 0 can't serve for that, as it is itself a valid set with every part
// switched off.
struct Shown {
  RuxWidget *calendar = rux_calendar_new();
  RuxWidget *window = nullptr;
  Shown(int month, int year, int flags = -1) {
    if (flags >= 0) rux_calendar_display_options(RUX_CALENDAR(calendar),
                                                 RuxCalendarDisplayOptions(flags));
    // Options and month are set before the window is shown, so the calendar first appears with the
    // parts and the grid the test asked for.
    rux_calendar_select_month(RUX_CALENDAR(calendar), ilvouint(month), ilvouint(year));
    dialogstest::watch(calendar, {"month_changed", "day_selected", "day_selected_double_click",
                                  "prev_month", "next_month", "prev_year", "next_year"});
    window = dialogstest::show_in_window(calendar);
    // Must come last: it drops whatever the setup emitted, so that a test's counts start at zero.
    counts().clear();
  }
  // Destroying the window takes the calendar inside it along, so the calendar must not be
  // destroyed separately.
  ~Shown() { rux_widget_destroy(window); }
  RuxCalendar *operator->() const { return RUX_CALENDAR(calendar); }
  // Year, month, day in that order, with the month from 0: 15 September 2010 is {2010, 8, 15}.
  std::tuple<ilvouint, ilvouint, ilvouint> date() const {
    ilvouint y = 0, m = 0, d = 0;
    rux_calendar_get_date(RUX_CALENDAR(calendar), &y, &m, &d);
    return {y, m, d};
  }
};

TEST(Calendar, GridOfAMonth) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The corners follow from the first column and the month lengths. March 2000 starts in column
    // 3, so row 0 opens with 27, 28, 29 February, and the last cell is 42 - 3 - 31 = 8 April.
    struct Case {
      int month, year;
      bool monday;
      int first_col, top_left, bottom_right;  // day numbers of cells (0, 0) and (5, 6)
    };
    const Case cases[] = {
        {0, 2001, true, 0, 1, 11},    // begins on Monday, in column 0
        {0, 2001, false, 1, 31, 10},  // Sunday first: Monday is column 1
        {1, 2015, false, 0, 1, 14},   // four full rows, then two of March
        {2, 2000, false, 3, 27, 8},   // after a leap February
        {2, 1900, false, 4, 25, 7},   // February 1900 had 28 days
        {0, 2005, true, 5, 27, 6},    // December's tail in row 0
    };
    // This calendar is never shown: the grid is computed without a window.
    RuxWidget *widget = rux_calendar_new();
    RuxCalendar *calendar = RUX_CALENDAR(widget);
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.year << "-" << c.month + 1 << (c.monday ? " monday" : ""));
      rux_calendar_display_options(calendar, RuxCalendarDisplayOptions(
                                                 RUX_CALENDAR_SHOW_HEADING |
                                                 (c.monday ? RUX_CALENDAR_WEEK_START_MONDAY : 0)));
      rux_calendar_select_month(calendar, ilvouint(c.month), ilvouint(c.year));
      // Row 0 can hold only the month before and the shown one, since even the shortest month
      // outlasts a row.
      for (int col = 0; col < 7; col++)
        EXPECT_EQ(calendar->cell_month[0][col], col < c.first_col ? 0 : 1) << col;
      EXPECT_EQ(calendar->day[0][c.first_col], 1);
      EXPECT_EQ(calendar->day[0][0], c.top_left);
      EXPECT_EQ(calendar->day[5][6], c.bottom_right);
      // The last cell is in the next month for any month: at most 6 leading cells and 31 days fill
      // 37 of the 42.
      EXPECT_EQ(calendar->cell_month[5][6], 2);
      // Days run on without gaps across the rows.
      for (int i = 1; i < 42; i++) {
        int prev = calendar->day[(i - 1) / 7][(i - 1) % 7], day = calendar->day[i / 7][i % 7];
        // A 1 starts a new month and may follow 28, 29, 30 or 31, so only the other cells are
        // compared with their predecessor.
        if (day != 1) {
          EXPECT_EQ(day, prev + 1) << i;
        }
      }
    }
    // Without a container nobody has taken over the new widget's floating reference. Taking a
    // reference first keeps the widget alive while sink drops the floating one; the last unref
    // then releases it after the destroy.
    rux_widget_ref(widget);
    rux_object_sink(RUX_OBJECT(widget));
    rux_widget_destroy(widget);
    rux_widget_unref(widget);
  });
}

TEST(Calendar, ArrowsStepMonthsAndYears) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(2, 2004);  // March 2004
    RuxCalendarPrivate *p = priv(shown.calendar);
    // The clicks below rely on this order of arrows: 0 a year back, 1 a year on, 2 a month back, 3
    // a month on.
    for (NoxWindow *arrow : p->arrow_windows) ASSERT_NE(arrow, nullptr);
    // The 31st is chosen so that the step into February has to shorten the day.
    rux_calendar_select_day(RUX_CALENDAR(shown.calendar), 31);
    counts().clear();

    // Back from 31 March: the last day of the leap February, selected twice.
    click_at(p->arrow_windows[2], 5, 5);
    ASSERT_TRUE(windowtest::settles([] { return count("prev_month") == 1; }));
    EXPECT_EQ(shown.date(), std::make_tuple(2004u, 1u, 29u));
    EXPECT_EQ(count("month_changed"), 1);
    EXPECT_EQ(count("day_selected"), 2);

    click_at(p->arrow_windows[0], 5, 5);  // a year back: February 2003 has 28 days
    ASSERT_TRUE(windowtest::settles([] { return count("prev_year") == 1; }));
    EXPECT_EQ(shown.date(), std::make_tuple(2003u, 1u, 28u));

    click_at(p->arrow_windows[1], 5, 5);
    click_at(p->arrow_windows[3], 5, 5);
    // Clicks arrive in the order they were made, so once the month arrow has been counted the year
    // arrow before it has been too.
    ASSERT_TRUE(windowtest::settles([] { return count("next_month") == 1; }));
    EXPECT_EQ(count("next_year"), 1);
    // A shortened day is not restored: the 31st became 29, then 28, and stays 28 back in March.
    EXPECT_EQ(shown.date(), std::make_tuple(2004u, 2u, 28u));
    // Year steps emit month_changed as well, so the four clicks so far give four.
    EXPECT_EQ(count("month_changed"), 4);

    // Across the turn of the year, both ways.
    rux_calendar_select_month(RUX_CALENDAR(shown.calendar), 0, 2010);
    click_at(p->arrow_windows[2], 5, 5);
    ASSERT_TRUE(windowtest::settles([] { return count("prev_month") == 2; }));
    EXPECT_EQ(shown.date(), std::make_tuple(2009u, 11u, 28u));
    click_at(p->arrow_windows[3], 5, 5);
    ASSERT_TRUE(windowtest::settles([] { return count("next_month") == 2; }));
    EXPECT_EQ(shown.date(), std::make_tuple(2010u, 0u, 28u));
  });
}

TEST(Calendar, ClicksInTheGrid) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(8, 2010);  // September 2010 begins on a Wednesday
    RuxWidget *calendar = shown.calendar;
    // With Sunday first the month starts in column 3, so the 15th is cell 3 + 14 = 17 of the grid,
    // which is row 2, column 3.
    auto [row, col] = cell_of(calendar, 15);
    click_cell(calendar, row, col);
    ASSERT_TRUE(windowtest::settles([] { return count("day_selected") == 1; }));
    EXPECT_EQ(shown.date(), std::make_tuple(2010u, 8u, 15u));
    EXPECT_EQ(shown->focus_row, row);
    EXPECT_EQ(shown->focus_col, col);
    EXPECT_EQ(RUX_WINDOW(shown.window)->focus_widget, calendar) << "the press takes the focus";

    click_cell(calendar, row, col, 2);
    ASSERT_TRUE(windowtest::settles([] { return count("day_selected_double_click") == 1; }));

    // On the line between two cells nothing happens.
    dialogstest::xdotool("sleep 1");
    counts().clear();
    int cell = int(priv(calendar)->cell_width);
    // The first click is on the left edge of column 3, a little below the row's top; the next is
    // on the row's top edge, a little inside the column.
    click_at(priv(calendar)->main_window, 3 * cell, row_top(calendar, 2) + 3);
    click_at(priv(calendar)->main_window, 3 * cell + 3, row_top(calendar, 2));
    dialogstest::xdotool("sleep 1");
    click_cell(calendar, 2, 2);  // then a day, so that the events have come
    ASSERT_TRUE(windowtest::settles([] { return count("day_selected") == 1; }));
    // Cell (2, 2) is number 16 of the grid, so the day is 16 - 3 + 1 = 14 September.
    EXPECT_EQ(std::get<2>(shown.date()), ilvouint(shown->day[2][2]));

    // Days of the neighbouring months switch to them; the pauses keep the
    // clicks from pairing into double clicks.
    dialogstest::xdotool("sleep 1");
    click_cell(calendar, 0, 0);  // 29 August
    ASSERT_TRUE(windowtest::settles([] { return count("prev_month") == 1; }));
    EXPECT_EQ(std::get<1>(shown.date()), 7u);
    dialogstest::xdotool("sleep 1");
    // August 2010 starts on a Sunday and fills the grid from cell (0, 0), so the last cell is 42 -
    // 31 = 11 September and the click leads forward again.
    click_cell(calendar, 5, 6);
    ASSERT_TRUE(windowtest::settles([] { return count("next_month") == 1; }));
    EXPECT_EQ(std::get<1>(shown.date()), 8u);
  });
}

TEST(Calendar, NoMonthChange) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(8, 2010, RUX_CALENDAR_SHOW_HEADING | RUX_CALENDAR_NO_MONTH_CHANGE);
    RuxCalendarPrivate *p = priv(shown.calendar);
    EXPECT_NE(p->header_window, nullptr);
    for (NoxWindow *arrow : p->arrow_windows) EXPECT_EQ(arrow, nullptr);
    // A leading August day, which must be ignored here. The click on a September day after it
    // gives the test a signal to wait for.
    click_cell(shown.calendar, 0, 0);
    click_cell(shown.calendar, 2, 2);
    ASSERT_TRUE(windowtest::settles([] { return count("day_selected") == 1; }));
    EXPECT_EQ(count("month_changed"), 0);
    key(shown.calendar, LEFT, NOX_CONTROL_MASK);
    EXPECT_EQ(count("prev_month"), 0);
    // Read before the year changes, because the step rebuilds the grid: cell (2, 2) is the 14th in
    // September 2010 but the 15th in September 2009.
    ilvouint day = ilvouint(shown->day[2][2]);
    key(shown.calendar, UP, NOX_CONTROL_MASK);  // years still change
    EXPECT_EQ(count("prev_year"), 1);
    EXPECT_EQ(shown.date(), std::make_tuple(2009u, 8u, day));
  });
}

TEST(Calendar, Keys) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(8, 2010);
    RuxWidget *calendar = shown.calendar;
    key(calendar, RIGHT);  // no focus cell yet: a column without a row
    EXPECT_EQ(shown->focus_row, -1);
    EXPECT_EQ(shown->focus_col, 0);
    key(calendar, DOWN);
    EXPECT_EQ(shown->focus_row, 0);
    key(calendar, LEFT);  // column 0 of row 0 stays
    EXPECT_EQ(shown->focus_col, 0);

    struct Step {
      ilvouint keyval;
      int row, col;
    };
    // Starting from (0, 0), the steps cover the stop at the top row and the wrap between rows:
    // left from (1, 0) lands on (0, 6), and right from there returns to (1, 0).
    const Step steps[] = {{RIGHT, 0, 1}, {UP, 0, 1}, {DOWN, 1, 1}, {LEFT, 1, 0},
                          {LEFT, 0, 6},  {RIGHT, 1, 0}};
    for (const Step &s : steps) {
      key(calendar, s.keyval);
      EXPECT_EQ(std::make_pair(shown->focus_row, shown->focus_col), std::make_pair(s.row, s.col))
          << s.keyval;
    }
    // More presses than there are rows, to show that the focus stops at the last row and keeps its
    // column.
    for (int i = 0; i < 10; i++) key(calendar, DOWN);
    EXPECT_EQ(shown->focus_row, 5);

    // Space on a day of the next month switches to it and selects the day.
    counts().clear();
    key(calendar, SPACE);
    int day = shown->day[5][0];
    EXPECT_EQ(count("next_month"), 1);
    EXPECT_EQ(std::get<1>(shown.date()), 9u);
    // The focus follows the selected day into the new grid. Cell (5, 0) of September is 3 October,
    // which October's own grid, starting in column 5, holds at (1, 0).
    auto [row, col] = cell_of(calendar, shown->selected_day);
    EXPECT_EQ(std::make_pair(shown->focus_row, shown->focus_col), std::make_pair(row, col));
    EXPECT_NE(day, 0);

    key(calendar, RIGHT, NOX_CONTROL_MASK);
    key(calendar, DOWN, NOX_CONTROL_MASK);
    // The day is taken from the widget itself, so this pins only the month step from October to
    // November and the year step to 2011.
    EXPECT_EQ(shown.date(), std::make_tuple(2011u, 10u, ilvouint(shown->selected_day)));
  });
}

// The number of ink pixels in the cell of the day.
int cell_ink(RuxWidget *calendar, int day) {
  // Counts the pixels in the day's cell that differ from the normal base colour. The day must be
  // in the shown month, and the cell must already be painted, since the pixels come from the
  // server.
  auto [row, col] = cell_of(calendar, day);
  int cell = int(priv(calendar)->cell_width);
  return dialogstest::count_other(priv(calendar)->main_window,
                                  calendar->style->base[RUX_STATE_NORMAL].pixel, col * cell,
                                  row_top(calendar, row), cell, row_height(calendar));
}

TEST(Calendar, MarksFreezeAndSelectionPixels) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(8, 2010);
    RuxCalendar *calendar = RUX_CALENDAR(shown.calendar);
    windowtest::run_idles();
    // Paints the calendar before the first reading, so that the unmarked 18th gives a true
    // baseline for the comparisons below.
    rux_widget_draw(shown.calendar, nullptr);
    int plain = cell_ink(shown.calendar, 18);
    ASSERT_GT(plain, 0);

    EXPECT_TRUE(rux_calendar_mark_day(calendar, 18));
    // Marks are stored from index 0, so day 18 is entry 17.
    EXPECT_EQ(calendar->marked[17], 1);
    EXPECT_GT(cell_ink(shown.calendar, 18), plain) << "a marked day is drawn bold";
    // Days outside 1 to 31 also return TRUE.
    EXPECT_TRUE(rux_calendar_mark_day(calendar, 0));
    EXPECT_TRUE(rux_calendar_mark_day(calendar, 32));
    rux_calendar_unmark_day(calendar, 18);
    EXPECT_EQ(cell_ink(shown.calendar, 18), plain);
    rux_calendar_mark_day(calendar, 3);
    rux_calendar_mark_day(calendar, 30);
    rux_calendar_clear_marks(calendar);
    for (int marked : calendar->marked) EXPECT_EQ(marked, 0);

    // A frozen calendar paints the new selection at the last thaw.
    int cell_area = int(priv(shown.calendar)->cell_width) * row_height(shown.calendar);
    // Freezes nest: two of them need two thaws before anything is painted.
    rux_calendar_freeze(calendar);
    rux_calendar_freeze(calendar);
    rux_calendar_select_day(calendar, 20);
    EXPECT_EQ(calendar->selected_day, 20);
    // The selection is stored at once but not yet drawn. Digits alone cover less than half of the
    // cell, while a selected cell is filled, so half the area tells the two apart.
    EXPECT_LT(cell_ink(shown.calendar, 20), cell_area / 2);
    rux_calendar_thaw(calendar);
    EXPECT_LT(cell_ink(shown.calendar, 20), cell_area / 2);
    rux_calendar_thaw(calendar);
    EXPECT_GT(cell_ink(shown.calendar, 20), cell_area / 2) << "the selected cell is filled";
    rux_calendar_thaw(calendar);  // not below zero
    EXPECT_EQ(priv(shown.calendar)->freeze_depth, 0u);
  });
}

TEST(Calendar, DisplayOptionsWhileRealized) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(8, 2010);
    RuxCalendar *calendar = RUX_CALENDAR(shown.calendar);
    RuxCalendarPrivate *p = priv(shown.calendar);
    EXPECT_NE(p->day_names_window, nullptr);
    EXPECT_EQ(p->week_window, nullptr);
    int width = shown.calendar->requisition.width;

    // The flags replace the whole set, so the heading and day names go because they are not listed
    // here.
    rux_calendar_display_options(calendar, RuxCalendarDisplayOptions(
        RUX_CALENDAR_SHOW_WEEK_NUMBERS | RUX_CALENDAR_WEEK_START_MONDAY));
    EXPECT_EQ(p->header_window, nullptr);
    for (NoxWindow *arrow : p->arrow_windows) EXPECT_EQ(arrow, nullptr);
    EXPECT_EQ(p->day_names_window, nullptr);
    EXPECT_NE(p->week_window, nullptr);
    EXPECT_EQ(calendar->display_flags,
              RUX_CALENDAR_SHOW_WEEK_NUMBERS | RUX_CALENDAR_WEEK_START_MONDAY);
    EXPECT_EQ(calendar->day[0][0], 30) << "Monday 30 August leads the grid";
    // The windows are created and removed within the call, but the sizes follow later, so they
    // have to be waited for.
    ASSERT_TRUE(windowtest::settles([&] { return p->header_height == 0; }));
    EXPECT_NE(int(shown.calendar->requisition.width), width);
    EXPECT_GT(p->week_column_width, 0u);

    rux_calendar_display_options(calendar, RuxCalendarDisplayOptions(
        RUX_CALENDAR_SHOW_HEADING | RUX_CALENDAR_SHOW_DAY_NAMES));
    EXPECT_NE(p->header_window, nullptr);
    for (NoxWindow *arrow : p->arrow_windows) EXPECT_NE(arrow, nullptr);
    EXPECT_NE(p->day_names_window, nullptr);
    EXPECT_EQ(p->week_window, nullptr);
    // Leaving out the Monday flag returns the grid to Sunday first, with 29 August in front.
    EXPECT_EQ(calendar->day[0][0], 29);
    ASSERT_TRUE(windowtest::settles([&] { return p->week_column_width == 0 && p->header_height > 0; }));
  });
}

// Year 1 is the first: steps back from its January stay there, silently.
TEST(Calendar, StepsBackStopAtJanuaryOfYearOne) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(0, 1);
    rux_calendar_select_day(RUX_CALENDAR(shown.calendar), 15);
    counts().clear();
    key(shown.calendar, LEFT, NOX_CONTROL_MASK);
    key(shown.calendar, UP, NOX_CONTROL_MASK);
    click_at(priv(shown.calendar)->arrow_windows[2], 5, 5);
    click_at(priv(shown.calendar)->arrow_windows[0], 5, 5);
    click_cell(shown.calendar, 0, 0);  // a day of the month before
    // Nothing is expected to happen, so there is no condition to wait for; this lets the clicks
    // arrive before the counts are read.
    windowtest::settle();
    EXPECT_EQ(shown.date(), std::make_tuple(1u, 0u, ilvouint(shown->selected_day)));
    // Counts can't be negative, so a sum of zero means that none of the three signals ran.
    EXPECT_EQ(count("month_changed") + count("prev_month") + count("prev_year"), 0);

    // From a later month of year 1 the year back stays, the month back goes.
    rux_calendar_select_month(RUX_CALENDAR(shown.calendar), 5, 1);
    // A year back from June of year 1 would be year 0, so the year has to stay.
    key(shown.calendar, UP, NOX_CONTROL_MASK);
    EXPECT_EQ(std::get<0>(shown.date()), 1u);
    key(shown.calendar, LEFT, NOX_CONTROL_MASK);
    EXPECT_EQ(std::get<1>(shown.date()), 4u);
    EXPECT_EQ(count("prev_year"), 0);
  });
}

TEST(Calendar, FailedChecks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown(3, 2010);  // April
    RuxCalendar *calendar = RUX_CALENDAR(shown.calendar);
    // Set up before the bad calls, so that their critical messages can be looked up.
    ruxtest::LogCapture log;
    EXPECT_FALSE(rux_calendar_select_month(calendar, 12, 2010));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `month <= 11' failed"));
    EXPECT_FALSE(rux_calendar_select_month(calendar, 3, 0));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `year >= 1' failed"));
    rux_calendar_select_day(calendar, 32);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `day <= 31' failed"));
    // The refused calls left the date as it was and emitted nothing.
    EXPECT_EQ(shown.date(), std::make_tuple(2010u, 3u, 1u));
    EXPECT_EQ(count("month_changed") + count("day_selected"), 0);

    // April has no 31st: stored and reported, but no cell to paint.
    rux_calendar_select_day(calendar, 31);
    // The range check looks only at 31, not at the month's length, so the day gets through and the
    // search for its cell is what fails.
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `row != -1' failed"));
    EXPECT_EQ(calendar->selected_day, 31);
    EXPECT_EQ(count("day_selected"), 1);

    // Each of the three results may be left out by passing null.
    rux_calendar_get_date(calendar, nullptr, nullptr, nullptr);
    rux_calendar_select_day(nullptr, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `calendar != NULL' failed"));
  });
}

}  // namespace
