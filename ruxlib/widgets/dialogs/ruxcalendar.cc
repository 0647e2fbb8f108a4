// The calendar: its grid of days, the four area windows, painting with
// freeze and thaw, and the mouse and keyboard handling.
//
// The widget window holds up to four children: the heading (with four
// arrow windows inside it), the day names, the week numbers and the grid.
// Each area paints itself alone; while the calendar is frozen a paint only
// marks its area dirty, and the last thaw paints the dirty areas.
#include "ruxlib/widgets/dialogs/ruxcalendarprivate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxmiscprivate.h"
#include "ruxlib/object/ruxmarshallers.h"

using namespace rux_calendar_dates;

namespace {

// Keeps a shown month and year, a selected day and a grid of 6 by 7 day numbers, and draws them in
// child windows. A change of month, year or week start refills the grid through compute_days
// before painting, because painting, hit tests and day lookup take their numbers from it.
// calendar_size_request measures the font into the private data, calendar_size_allocate derives
// the column widths from that, and the geometry helpers place the windows from both. Mouse and
// keyboard share the same step functions and rux_calendar_select_day, which emit the signals.
enum {
  MONTH_CHANGED,
  DAY_SELECTED,
  DAY_SELECTED_DOUBLE_CLICK,
  PREV_MONTH,
  NEXT_MONTH,
  PREV_YEAR,
  NEXT_YEAR,
  LAST_SIGNAL
};

// Indexes into both arrow_windows and arrow_states, so a window found by arrow_of leads straight
// to its state and its action.
enum { ARROW_YEAR_LEFT, ARROW_YEAR_RIGHT, ARROW_MONTH_LEFT, ARROW_MONTH_RIGHT };

// Values of cell_month. They choose a cell's colour and tell step_for_cell which way to go, and
// they separate two cells that hold the same day number.
enum { CELL_PREV_MONTH, CELL_CURRENT_MONTH, CELL_NEXT_MONTH };

// Key symbols the calendar handles.
enum : ilvouint { KEY_SPACE = 0x20, KEY_LEFT = 0xff51, KEY_UP, KEY_RIGHT, KEY_DOWN };

// Between the day names and the first row of the grid.
constexpr int DAY_NAMES_GAP = 4;

// Signal ids, stored by class init under the enum values above; LAST_SIGNAL sizes the array.
ilvouint calendar_signals[LAST_SIGNAL];
RuxWidgetClass *parent_class = nullptr;

// Made once, by the first instance, in the locale current then.
char *day_names[7];
// Indexed by the calendar's own month, 0 to 11, while day_names starts at Sunday whatever the week
// start is.
char *month_names[12];

RuxCalendar *as_calendar(ilvopointer object) { return static_cast<RuxCalendar *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxCalendarPrivate *priv(RuxCalendar *calendar) { return calendar->private_data; }

void emit(RuxCalendar *calendar, int signal) {
  rux_signal_emit(RUX_OBJECT(calendar), calendar_signals[signal]);
}

bool drawable(RuxCalendar *calendar) { return RUX_WIDGET_DRAWABLE(as_widget(calendar)); }
// Counts nested freezes, so painting resumes only when the outermost one has been undone.
bool frozen(RuxCalendar *calendar) { return priv(calendar)->freeze_depth > 0; }

int xthickness(RuxWidget *widget) { return widget->style->klass->xthickness; }
int ythickness(RuxWidget *widget) { return widget->style->klass->ythickness; }
NoxFont *font_of(RuxWidget *widget) { return widget->style->font; }

void make_names() {
  // The first day name doubles as the flag that both tables are filled.
  if (day_names[0]) return;
  char buffer[255];
  for (int i = 0; i < 7; i++) {
    // Day 0 of the epoch, 1 January 1970, was a Thursday, so day 3 is a Sunday: i = 0 gives Sunday
    // and i = 6 the Saturday after it. gmtime keeps the local time zone from shifting the day.
    time_t when = time_t(i + 3) * 86400;
    std::strftime(buffer, sizeof buffer, "%a", std::gmtime(&when));
    day_names[i] = strdup(buffer);
  }
  for (int i = 0; i < 12; i++) {
    // Steps of 32 days from 1 January 1970 land once in each month: i = 1 is 2 February, i = 2 is
    // 6 March and i = 11, after 352 days, is 19 December.
    time_t when = time_t(i) * 2764800;
    std::strftime(buffer, sizeof buffer, "%B", std::gmtime(&when));
    month_names[i] = strdup(buffer);
  }
}

int shown_month_length(RuxCalendar *calendar) {
  // The table is indexed by month from 1, the calendar's month from 0.
  return month_length[leap(unsigned(calendar->year))][calendar->month + 1];
}

// Fills cell_month and day: the tail of the previous month in row 0, the
// shown month from its weekday column on, then the next month.
void compute_days(RuxCalendar *calendar) {
  unsigned year = unsigned(calendar->year);
  int month = calendar->month + 1;
  int length = month_length[leap(year)][month];
  int first = int(day_of_week(year, unsigned(month), 1));
  // Turns the weekday number of the 1st into a column. A value of 7 becomes column 6 when weeks
  // start on Monday and column 0 when they start on Sunday; a value of 1 becomes column 0 or
  // column 1.
  if (calendar->display_flags & RUX_CALENDAR_WEEK_START_MONDAY)
    first -= 1;
  else
    first %= 7;
  // The column is used as an array index below, so it is held within the row.
  first = std::clamp(first, 0, 6);
  // January looks at December in the same year's row of the table, which does no harm as December
  // has 31 days in leap and common years alike.
  int prev_length = month_length[leap(year)][month == 1 ? 12 : month - 1];

  for (int col = 0; col < first; col++) {
    // With a previous month of 30 days and the 1st in column 3, columns 0 to 2 get 28, 29 and 30.
    calendar->day[0][col] = prev_length - first + 1 + col;
    calendar->cell_month[0][col] = CELL_PREV_MONTH;
  }
  // The latest possible end is a month of 31 days starting in column 6: it takes 37 of the 42
  // cells and stops in row 5, so row stays a valid index.
  int row = 0, col = first;
  for (int day = 1; day <= length; day++) {
    calendar->day[row][col] = day;
    calendar->cell_month[row][col] = CELL_CURRENT_MONTH;
    if (++col == 7) {
      row++;
      col = 0;
    }
  }
  // Carries on from the cell after the last day until the sixth row is full. A February of 28 days
  // starting in column 0 leaves rows 4 and 5 wholly to the next month, days 1 to 14.
  for (int day = 1; row < 6; day++) {
    calendar->day[row][col] = day;
    calendar->cell_month[row][col] = CELL_NEXT_MONTH;
    if (++col == 7) {
      row++;
      col = 0;
    }
  }
}

// Grid geometry.

int day_names_gap(RuxCalendar *calendar) {
  return calendar->display_flags & RUX_CALENDAR_SHOW_DAY_NAMES ? DAY_NAMES_GAP : 0;
}

int row_height(RuxCalendar *calendar) {
  // The gap under the day names is taken off first, and the division rounds down. A main height of
  // 100 with a gap of 4 gives rows of 16.
  return (int(priv(calendar)->main_height) - day_names_gap(calendar)) / 6;
}

int row_top(RuxCalendar *calendar, int row) {
  // Measured up from the bottom edge, so the gap and any pixels lost in the division end up above
  // row 0. With a height of 100 and rows of 16, row 0 starts at 4 and row 5 at 84.
  return int(priv(calendar)->main_height) - (6 - row) * row_height(calendar);
}

int column_left(RuxCalendar *calendar, int col) {
  return col * int(priv(calendar)->cell_width);
}

// A point on the line between two cells belongs to neither.
int row_from_y(RuxCalendar *calendar, int y) {
  int height = row_height(calendar);
  for (int row = 0; row < 6; row++) {
    int top = row_top(calendar, row);
    // Both comparisons are strict. With a top of 4 and a height of 16, y from 5 to 19 is row 0,
    // while 4 and 20 hit nothing and can end in -1.
    if (y > top && y < top + height) return row;
  }
  return -1;
}

int column_from_x(RuxCalendar *calendar, int x) {
  int width = int(priv(calendar)->cell_width);
  for (int col = 0; col < 7; col++) {
    int left = column_left(calendar, col);
    if (x > left && x < left + width) return col;
  }
  // Also the answer for a point right of the seventh column, where the grid window may be a few
  // pixels wider than its cells.
  return -1;
}

// Area windows.

struct Geometry {
  // Relative to the parent window: the header for an arrow, the widget's window for the other
  // areas.
  int x, y, width, height;
};

void place(NoxWindow *window, const Geometry &g) {
  // Parts that are switched off have no window and are skipped. Sizes are raised to at least 1,
  // since a metric of 0 or a small allocation can give a width or height of 0 or less.
  if (window) nox_window_move_resize(window, g.x, g.y, std::max(g.width, 1), std::max(g.height, 1));
}

Geometry header_geometry(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  // Two pixels in from the left, right and top edges, which leaves the widget's own bevel
  // uncovered.
  return {2, 2, as_widget(calendar)->allocation.width - 4, int(p->header_height)};
}

Geometry arrow_geometry(RuxCalendar *calendar, int arrow) {
  RuxCalendarPrivate *p = priv(calendar);
  int width = as_widget(calendar)->allocation.width;
  int aw = int(p->arrow_width);
  int height = int(p->header_height) - 7;
  switch (arrow) {
    // The year field sits between its two arrows. With a width of 200, arrows of 10 and a year
    // text width of 40, the left arrow covers 133 to 143 and the right one 183 to 193, which
    // leaves 40 pixels for the text. The right arrow ends 3 pixels before the edge of the header,
    // whose width is 196.
    case ARROW_YEAR_LEFT: return {width - int(p->year_text_width) - 2 * aw - 7, 3, aw, height};
    case ARROW_YEAR_RIGHT: return {width - aw - 7, 3, aw, height};
    case ARROW_MONTH_LEFT: return {3, 3, aw, height};
    default: return {aw + int(p->month_text_width), 3, aw, height};
  }
}

Geometry day_names_geometry(RuxCalendar *calendar) {
  RuxWidget *widget = as_widget(calendar);
  RuxCalendarPrivate *p = priv(calendar);
  int x = xthickness(widget) + 4;
  // Starts at the same x with or without week numbers; paint_day_names shifts the labels instead.
  return {x, int(p->header_height) + ythickness(widget) + 4, widget->allocation.width - 2 * x,
          int(p->day_names_height)};
}

Geometry week_geometry(RuxCalendar *calendar) {
  RuxWidget *widget = as_widget(calendar);
  RuxCalendarPrivate *p = priv(calendar);
  // Shares its top and height with the grid window, which lets row_top and row_height serve both.
  return {xthickness(widget) + 4,
          int(p->header_height + p->day_names_height) + ythickness(widget) + 4,
          int(p->week_column_width), int(p->main_height)};
}

Geometry grid_geometry(RuxCalendar *calendar) {
  RuxWidget *widget = as_widget(calendar);
  RuxCalendarPrivate *p = priv(calendar);
  int week = int(p->week_column_width);
  // The right edge is the same in both cases. With a width of 220, a thickness of 2 and a week
  // column of 30, x is 40 and the width 174; without the column they are 6 and 208. Both end at
  // 214, so a change here must keep x and width in step.
  return {xthickness(widget) + (week ? week + 8 : 4),
          int(p->header_height + p->day_names_height) + ythickness(widget) + 4,
          widget->allocation.width - (week ? week + 4 : 0) - 2 * xthickness(widget) - 8,
          int(p->main_height)};
}

NoxWindow *new_area(RuxCalendar *calendar, NoxWindow *parent, const Geometry &g,
                    ilvoint extra_events) {
  RuxWidget *widget = as_widget(calendar);
  NoxWindowAttr attributes = {};
  attributes.x = ilvoint16(g.x);
  attributes.y = ilvoint16(g.y);
  attributes.width = ilvoint16(std::max(g.width, 1));
  attributes.height = ilvoint16(std::max(g.height, 1));
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Exposure is added for every area because each one repaints from its own expose events; callers
  // add the pointer events their area needs.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | extra_events;
  NoxWindow *window = nox_window_new(parent, &attributes,
                                     NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  // Ties the window to the calendar widget, whose handlers then tell the areas apart by comparing
  // event->window. destroy_area clears the link before the window goes.
  nox_window_set_user_data(window, widget);
  nox_window_show(window);
  return window;
}

void destroy_area(NoxWindow **window) {
  // Accepts a part that has no window, and leaves NULL behind so that the matching create function
  // will build it again.
  if (!*window) return;
  nox_window_set_user_data(*window, nullptr);
  nox_window_destroy(*window);
  *window = nullptr;
}

NoxColor *bg_color(RuxCalendar *calendar) {
  RuxWidget *widget = as_widget(calendar);
  // Follows the widget's current state, so the colour must be applied again when the state or
  // style changes; set_backgrounds does that.
  return &widget->style->bg[widget->state];
}

NoxColor *base_color(RuxCalendar *calendar) {
  RuxWidget *widget = as_widget(calendar);
  return &widget->style->base[widget->state];
}

void create_arrows(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  for (int i = 0; i < 4; i++) {
    // Existing arrows are kept, so a repeated call adds just the missing ones. The header window
    // must exist already, as it is their parent.
    if (p->arrow_windows[i]) continue;
    p->arrow_windows[i] =
        new_area(calendar, p->header_window, arrow_geometry(calendar, i),
                 NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK | NOX_ENTER_NOTIFY_MASK |
                     NOX_LEAVE_NOTIFY_MASK);
    // A new window starts unlit even if the old one was destroyed with the pointer inside it.
    p->arrow_states[i] = RUX_STATE_NORMAL;
    nox_window_set_background(p->arrow_windows[i], bg_color(calendar));
  }
}

void destroy_arrows(RuxCalendar *calendar) {
  for (NoxWindow *&window : priv(calendar)->arrow_windows) destroy_area(&window);
}

void create_header(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  if (p->header_window) return;
  p->header_window = new_area(calendar, as_widget(calendar)->window,
                              header_geometry(calendar), 0);
  nox_window_set_background(p->header_window, bg_color(calendar));
  // Comes after header_window is stored, because create_arrows uses it as the parent. The flag is
  // read from display_flags, so it must hold the new value before this call.
  if (!(calendar->display_flags & RUX_CALENDAR_NO_MONTH_CHANGE)) create_arrows(calendar);
}

void create_day_names(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  if (p->day_names_window) return;
  p->day_names_window =
      new_area(calendar, as_widget(calendar)->window, day_names_geometry(calendar), 0);
  nox_window_set_background(p->day_names_window, base_color(calendar));
}

void create_week(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  if (p->week_window) return;
  p->week_window = new_area(calendar, as_widget(calendar)->window, week_geometry(calendar), 0);
  nox_window_set_background(p->week_window, base_color(calendar));
}

void create_grid(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  // Unlike the other create functions this one has no test for an existing window: the grid cannot
  // be switched off, and realize is the one caller.
  p->main_window = new_area(calendar, as_widget(calendar)->window, grid_geometry(calendar),
                            NOX_POINTER_MOTION_MASK | NOX_BUTTON_PRESS_MASK |
                                NOX_BUTTON_RELEASE_MASK | NOX_LEAVE_NOTIFY_MASK);
  nox_window_set_background(p->main_window, base_color(calendar));
}

// The header and the arrows take the background colour, the other areas
// the base colour, of the widget's state.
void set_backgrounds(RuxCalendar *calendar) {
  // calendar_state_changed calls this without asking whether the widget is realized, so the
  // windows, the widget's own included, are tested before use.
  RuxCalendarPrivate *p = priv(calendar);
  for (NoxWindow *window : p->arrow_windows)
    if (window) nox_window_set_background(window, bg_color(calendar));
  if (p->header_window) nox_window_set_background(p->header_window, bg_color(calendar));
  for (NoxWindow *window : {p->day_names_window, p->week_window, p->main_window,
                            as_widget(calendar)->window})
    if (window) nox_window_set_background(window, base_color(calendar));
}

// Painting.

void set_color(RuxCalendar *calendar, NoxColor *color) { nox_gc_set_foreground(calendar->gc, color); }

void paint_arrow(RuxCalendar *calendar, int arrow) {
  RuxCalendarPrivate *p = priv(calendar);
  NoxWindow *window = p->arrow_windows[arrow];
  if (!window) return;
  // One dirty bit covers the header and its arrows: the thaw calls paint_header, which paints the
  // arrows as well.
  if (frozen(calendar)) {
    p->dirty_header = 1;
    return;
  }
  RuxStyle *style = as_widget(calendar)->style;
  RuxStateType state = RuxStateType(p->arrow_states[arrow]);
  // The background is set before the clear so that the clear fills the window with the colour of
  // the arrow's own state, such as prelight under the pointer.
  nox_window_set_background(window, &style->bg[state]);
  nox_window_clear(window);
  set_color(calendar, &style->fg[state]);
  ilvoint width = 0, height = 0;
  nox_window_get_size(window, &width, &height);
  bool left = arrow == ARROW_YEAR_LEFT || arrow == ARROW_MONTH_LEFT;
  // The triangle is 5 columns wide and up to 9 pixels high. In a window 10 wide the left arrow
  // takes columns 2 to 6 and the right one 3 to 7.
  int x = width / 2 - (left ? 3 : 2);
  int y = height / 2 - 4;
  for (int k = 0; k < 5; k++) {
    // k = 0 draws the 9 pixel base and k = 4 the single pixel tip. A left arrow has its base at x
    // + 4 and its tip at x; a right arrow runs the other way.
    int line_x = left ? x + 4 - k : x + k;
    nox_draw_line(window, calendar->gc, line_x, y + k, line_x, y + 8 - k);
  }
}

void paint_header(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  // Tested before the window, so a calendar without a heading may be marked dirty too; the thaw's
  // call then returns at the window test.
  if (frozen(calendar)) {
    p->dirty_header = 1;
    return;
  }
  if (!p->header_window) return;
  RuxWidget *widget = as_widget(calendar);
  NoxFont *font = font_of(widget);
  int width = widget->allocation.width;
  int height = int(p->header_height);
  bool arrows = !(calendar->display_flags & RUX_CALENDAR_NO_MONTH_CHANGE);
  nox_window_clear(p->header_window);
  rux_draw_shadow(widget->style, p->header_window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, 0, 0,
                  width - 4, height);
  // Centres ascent plus descent in the header. With a height of 24, an ascent of 12 and a descent
  // of 4 the baseline is 24 - 16 / 2 = 16, so the text covers 4 to 20.
  int baseline = height - (height - font->ascent + font->descent) / 2;
  set_color(calendar, &widget->style->fg[widget->state]);

  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", calendar->year);
  int year_width = int(p->year_text_width);
  // Centres the year in its field, counted from the right. With a width of 200, a field of 40, a
  // text of 32 and arrows of 10, x is 200 - 4 - (3 + 40 - 4) = 157, then 147 after the arrow, 4
  // pixels into the field that begins at 143. This must agree with arrow_geometry.
  int x = width - 4 - (3 + year_width - (year_width - nox_string_measure(font, buffer)) / 2);
  if (arrows) x -= int(p->arrow_width);
  nox_draw_string(p->header_window, font, calendar->gc, x, baseline, buffer);

  const char *month = month_names[calendar->month];
  x = 3 + (int(p->month_text_width) - nox_string_measure(font, month)) / 2;
  if (arrows) x += int(p->arrow_width);
  nox_draw_string(p->header_window, font, calendar->gc, x, baseline, month);

  // The arrows are windows of their own, which clearing the header does not repaint.
  for (int i = 0; i < 4; i++) paint_arrow(calendar, i);
}

void paint_day_names(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  if (frozen(calendar)) {
    p->dirty_day_names = 1;
    return;
  }
  if (!p->day_names_window) return;
  RuxWidget *widget = as_widget(calendar);
  NoxFont *font = font_of(widget);
  NoxWindow *window = p->day_names_window;
  int week = int(p->week_column_width);
  ilvoint width = 0, height = 0;
  nox_window_get_size(window, &width, &height);
  nox_window_clear(window);
  set_color(calendar, &widget->style->bg[RUX_STATE_SELECTED]);
  nox_draw_rectangle(window, calendar->gc, TRUE, 0, 0, width, height);
  if (calendar->display_flags & RUX_CALENDAR_SHOW_WEEK_NUMBERS)
    nox_draw_rectangle(window, calendar->gc, TRUE, 0, int(p->day_names_height) - 4, week - 4,
                       4);
  set_color(calendar, &widget->style->fg[RUX_STATE_SELECTED]);
  bool monday = calendar->display_flags & RUX_CALENDAR_WEEK_START_MONDAY;
  int cell = int(p->cell_width);
  for (int i = 0; i < 7; i++) {
    // The names start at Sunday. With Monday first, column 0 takes index 1 and column 6 wraps to
    // index 0.
    const char *name = day_names[monday ? (i + 1) % 7 : i];
    // This window starts 4 pixels inside the bevel and the grid week + 8 pixels inside it, so
    // adding week + 4 puts the names over the grid's columns. Without week numbers both start at 4
    // and nothing is added.
    int x = (week ? week + 4 : 0) + i * cell + (cell - nox_string_measure(font, name)) / 2;
    // Two pixels of the height's extra 4 go above the label.
    nox_draw_string(window, font, calendar->gc, x, int(p->label_ascent) + 2, name);
  }
}

void paint_week_numbers(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  if (frozen(calendar)) {
    p->dirty_week = 1;
    return;
  }
  if (!p->week_window) return;
  RuxWidget *widget = as_widget(calendar);
  NoxFont *font = font_of(widget);
  NoxWindow *window = p->week_window;
  int week_width = int(p->week_column_width);
  nox_window_clear(window);
  set_color(calendar, &widget->style->bg[RUX_STATE_SELECTED]);
  // The last 4 pixels of the column stay in the base colour as a margin before the grid.
  nox_draw_rectangle(window, calendar->gc, TRUE, 0, 0, week_width - 4, int(p->main_height));
  set_color(calendar, &widget->style->fg[RUX_STATE_SELECTED]);
  int height = row_height(calendar);
  for (int row = 0; row < 6; row++) {
    // A row that ends in the next month belongs to that month's week,
    // and in December to the next year's.
    bool next = calendar->day[row][6] < 15 && row > 3;
    unsigned year = unsigned(calendar->year) + (next && calendar->month == 11 ? 1 : 0);
    unsigned week = 0;
    // The call inside the check does the work, storing the number in week, so it cannot be dropped
    // as a mere test. The last cell of the row decides the week. In December a row ending in
    // January gives (1 + 11) % 12 + 1 = 1, with the year already raised above. A failure ends the
    // painting of the remaining rows.
    ilvo_return_if_fail(week_of_year (&week, &year, ((calendar->day[row][6] < 15 && row > 3 ? 1 : 0) + calendar->month) % 12 + 1, calendar->day[row][6]));
    int baseline = row_top(calendar, row) + (height + font->ascent - font->descent) / 2;
    // Centres two digits in the filled bar. With a column of 30 and digits of 7, the tens start at
    // 6 and the units at 13, so the pair covers 6 to 20 of a bar that is 26 wide.
    int x = week_width - (week_width - 8) / 2 - int(p->week_digit_width) - 6;
    char digit[2] = {0, 0};
    if (week > 9) {
      digit[0] = char('0' + week / 10);
      nox_draw_string(window, font, calendar->gc, x, baseline, digit);
    }
    digit[0] = char('0' + week % 10);
    // Drawn apart from the tens digit, so a single digit still stands in the units place.
    nox_draw_string(window, font, calendar->gc, x + int(p->week_digit_width), baseline, digit);
  }
}

void paint_day(RuxCalendar *calendar, int row, int col) {
  ilvo_return_if_fail(row < 6);
  ilvo_return_if_fail(col < 7);
  // A negative cell is ordinary and passes silently: the focus and pointer cells are -1 until they
  // are set, and callers hand them over untested. Only too large an index is reported.
  if (row < 0 || col < 0) return;
  RuxCalendarPrivate *p = priv(calendar);
  // There is no record of single cells, so one change during a freeze repaints the whole grid at
  // the thaw.
  if (frozen(calendar)) {
    p->dirty_main = 1;
    return;
  }
  NoxWindow *window = p->main_window;
  if (!window) return;
  RuxWidget *widget = as_widget(calendar);
  RuxStyle *style = widget->style;
  NoxFont *font = font_of(widget);
  int left = column_left(calendar, col);
  int top = row_top(calendar, row);
  int width = int(p->cell_width);
  int height = row_height(calendar);
  int day = calendar->day[row][col];
  bool shown_month = calendar->cell_month[row][col] == CELL_CURRENT_MONTH;

  // Clearing first removes the old fill, number and focus frame, so the cell is drawn from its
  // current state alone.
  nox_window_clear_area(window, left, top, width, height);
  // Tested before the selection because the selected number may also occur in a neighbouring
  // month's cell, which must stay plain.
  if (!shown_month) {
    set_color(calendar, &style->mid[widget->state]);
  } else if (day == calendar->selected_day) {
    set_color(calendar, &style->bg[RUX_STATE_SELECTED]);
    nox_draw_rectangle(window, calendar->gc, TRUE, left, top, width, height);
    set_color(calendar, &style->fg[RUX_STATE_SELECTED]);
  } else {
    set_color(calendar, &style->fg[widget->state]);
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", day);
  // Numbers are aligned on their right end. In a cell 30 wide with a digit width of 8, a "17" of
  // 14 pixels starts at 9 and a "7" of 7 pixels at 16, and both end at 23.
  int x = left + width / 2 + int(p->digit_width) - nox_string_measure(font, buffer);
  // Centres the digits by ascent alone: a row of 16 with an ascent of 10 puts the baseline 13
  // down, leaving 3 pixels above and below.
  int baseline = top + (height + int(p->digit_ascent)) / 2;
  nox_draw_string(window, font, calendar->gc, x, baseline, buffer);
  // A second copy one pixel to the left makes a marked day look bold. Marks are kept per day
  // number, not per month, so they are shown in whichever month is on display, though not on the
  // neighbouring months' cells.
  if (shown_month && calendar->marked[day - 1])
    nox_draw_string(window, font, calendar->gc, x - 1, baseline, buffer);

  if (RUX_WIDGET_HAS_FOCUS(widget) && calendar->focus_row == row && calendar->focus_col == col)
    nox_draw_rectangle(window, calendar->focus_gc, FALSE, left, top, width - 1, height - 1);
}

void paint_main(RuxCalendar *calendar) {
  RuxCalendarPrivate *p = priv(calendar);
  if (frozen(calendar)) {
    p->dirty_main = 1;
    return;
  }
  if (!p->main_window) return;
  // Also clears the gap above row 0 and any strip right of the last column, which no cell covers.
  nox_window_clear(p->main_window);
  for (int col = 0; col < 7; col++)
    for (int row = 0; row < 6; row++) paint_day(calendar, row, col);
}

// The cell of the shown month that holds the day, or -1, -1.
void find_day(RuxCalendar *calendar, int day, int *row, int *col) {
  *row = *col = -1;
  // The month test is needed because a number can occur twice: a grid can hold the 30th of the
  // previous month and of the shown one. Within the shown month it is unique, so running on after
  // a match changes nothing.
  for (int r = 0; r < 6; r++)
    for (int c = 0; c < 7; c++)
      if (calendar->cell_month[r][c] == CELL_CURRENT_MONTH && calendar->day[r][c] == day) {
        *row = r;
        *col = c;
      }
}

void paint_day_number(RuxCalendar *calendar, int day) {
  int row, col;
  find_day(calendar, day, &row, &col);
  // The day must exist in the shown month. reselect_day sets the selection to 0 before moving from
  // a longer month for this reason.
  ilvo_return_if_fail(row != -1);
  paint_day(calendar, row, col);
}

void draw_focus_frame(RuxCalendar *calendar) {
  RuxWidget *widget = as_widget(calendar);
  // Does not look at the freeze, so the frame is drawn at once even between a freeze and its thaw.
  if (!drawable(calendar) || !widget->window) return;
  int width = widget->allocation.width, height = widget->allocation.height;
  // Affects the widget's own window; the area windows lie on top and are painted separately.
  nox_window_clear(widget->window);
  nox_draw_rectangle(widget->window, widget->style->base_gc[widget->state], FALSE, 2, 2,
                     width - 5, height - 5);
  rux_draw_shadow(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_IN, 0, 0, width,
                  height);
}

void paint_all(RuxCalendar *calendar) {
  // While the calendar is frozen these calls just set the dirty bits, which is how finish_step
  // marks the parts that are present.
  RuxCalendarPrivate *p = priv(calendar);
  if (p->main_window) paint_main(calendar);
  if (p->header_window) paint_header(calendar);
  if (p->day_names_window) paint_day_names(calendar);
  if (p->week_window) paint_week_numbers(calendar);
  draw_focus_frame(calendar);
}

// Stepping months and years.  Each step freezes the calendar so that its
// repaints and the new selection land in one paint at the thaw.

// Selects the same day in the new month, or its last day when the month
// is shorter.
void reselect_day(RuxCalendar *calendar) {
  int length = shown_month_length(calendar);
  if (calendar->selected_day > length) {
    // Cleared so that rux_calendar_select_day does not try to repaint a day the new month lacks.
    // Going from 31 January to a February of 28 days selects the 28th.
    calendar->selected_day = 0;
    rux_calendar_select_day(calendar, ilvouint(length));
  } else {
    // The same number is selected again, which emits "day_selected"; a selection of 0 stays at
    // none.
    rux_calendar_select_day(calendar, ilvouint(calendar->selected_day));
  }
}

void finish_step(RuxCalendar *calendar) {
  // Must come before the thaw: the areas are marked dirty here and painted there. Inside an outer
  // freeze they wait for that one's thaw.
  paint_all(calendar);
  rux_calendar_thaw(calendar);
}

// The calendar starts at January of year 1: a step back from there stays.
void set_month_prev(RuxCalendar *calendar) {
  if (calendar->display_flags & RUX_CALENDAR_NO_MONTH_CHANGE) return;
  if (calendar->month == 0 && calendar->year <= 1) return;
  // Taken after the two refusals above, so those returns leave no freeze without its thaw.
  rux_calendar_freeze(calendar);
  if (calendar->month == 0) {
    calendar->month = 11;
    calendar->year--;
  } else {
    calendar->month--;
  }
  compute_days(calendar);
  // The grid is filled first, so handlers find the new month and year. The selected day still has
  // its old number at this point; "day_selected" follows once reselect_day has fitted it to the
  // month.
  emit(calendar, PREV_MONTH);
  emit(calendar, MONTH_CHANGED);
  int length = shown_month_length(calendar);
  // A negative selection counts back from the end of the new month: with 30 days, -1 becomes 30.
  if (calendar->selected_day < 0) calendar->selected_day += 1 + length;
  reselect_day(calendar);
  rux_calendar_select_day(calendar, ilvouint(calendar->selected_day));
  finish_step(calendar);
}

void set_month_next(RuxCalendar *calendar) {
  if (calendar->display_flags & RUX_CALENDAR_NO_MONTH_CHANGE) return;
  // Keeps the painting caused by the signal handlers and the new selection together until
  // finish_step.
  rux_calendar_freeze(calendar);
  if (calendar->month == 11) {
    calendar->month = 0;
    calendar->year++;
  } else {
    calendar->month++;
  }
  compute_days(calendar);
  emit(calendar, NEXT_MONTH);
  emit(calendar, MONTH_CHANGED);
  // Must follow compute_days, because the repaint looks the day up in the new grid.
  reselect_day(calendar);
  finish_step(calendar);
}

void set_year(RuxCalendar *calendar, int step) {
  // Year 1 is the lowest allowed; a step below it is ignored without a signal.
  if (calendar->year + step < 1) return;
  rux_calendar_freeze(calendar);
  calendar->year += step;
  compute_days(calendar);
  emit(calendar, step < 0 ? PREV_YEAR : NEXT_YEAR);
  emit(calendar, MONTH_CHANGED);
  // Needed for years too: from 29 February of a leap year a step to a common year selects the
  // 28th.
  reselect_day(calendar);
  finish_step(calendar);
}

void step_for_cell(RuxCalendar *calendar, int row, int col) {
  // A step refills the grid, so the cell may belong to another month afterwards. The else keeps
  // the refilled cell from causing a second step. A cell of the shown month does nothing.
  if (calendar->cell_month[row][col] == CELL_PREV_MONTH)
    set_month_prev(calendar);
  else if (calendar->cell_month[row][col] == CELL_NEXT_MONTH)
    set_month_next(calendar);
}

void move_focus(RuxCalendar *calendar, int row, int col) {
  int old_row = calendar->focus_row, old_col = calendar->focus_col;
  // Stored before either paint, so the old cell is drawn without the frame and the new one with
  // it.
  calendar->focus_row = row;
  calendar->focus_col = col;
  paint_day(calendar, old_row, old_col);
  paint_day(calendar, row, col);
}

// Widget operations.

void calendar_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  RuxCalendar *calendar = as_calendar(widget);
  compute_days(calendar);
  // Must precede the create functions, which use the widget's window as the parent and add to its
  // event mask.
  rux_misc_realize_child_window(widget, NOX_KEY_PRESS_MASK);
  if (calendar->display_flags & RUX_CALENDAR_SHOW_HEADING) create_header(calendar);
  if (calendar->display_flags & RUX_CALENDAR_SHOW_DAY_NAMES) create_day_names(calendar);
  if (calendar->display_flags & RUX_CALENDAR_SHOW_WEEK_NUMBERS) create_week(calendar);
  create_grid(calendar);
  nox_window_set_background(widget->window, base_color(calendar));

  calendar->gc = nox_gc_new(widget->window);
  calendar->focus_gc = nox_gc_new(widget->window);
  nox_gc_set_foreground(calendar->focus_gc, &widget->style->white);
  // The focus frame is combined with the pixels under it instead of painted over them. paint_day
  // clears the cell first, so a frame is not drawn twice on the same pixels.
  nox_gc_set_function(calendar->focus_gc, NOX_XOR);
}

void calendar_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  RuxCalendar *calendar = as_calendar(widget);
  RuxCalendarPrivate *p = priv(calendar);
  // The arrows lie inside the header and go first, while their windows still exist. The parent's
  // unrealize comes last because the areas are children of the widget's own window.
  destroy_arrows(calendar);
  destroy_area(&p->header_window);
  destroy_area(&p->day_names_window);
  destroy_area(&p->week_window);
  destroy_area(&p->main_window);
  for (NoxGC **gc : {&calendar->gc, &calendar->focus_gc}) {
    // Set to NULL as well, so that a later realize starts clean with new ones.
    if (*gc) nox_gc_unref(*gc);
    *gc = nullptr;
  }
  parent_class->unrealize(widget);
}

int widest(NoxFont *font, const char *format, int count, bool half) {
  int best = 0;
  char buffer[16];
  for (int i = 0; i < count; i++) {
    // The index is passed four times to suit the longest format; printf ignores arguments the
    // format does not use. With four fields the strings run 0000, 1111 and so on, with two fields
    // 00, 11 and so on.
    std::snprintf(buffer, sizeof buffer, format, i, i, i, i);
    int width = nox_string_measure(font, buffer);
    best = std::max(best, half ? width / 2 : width);
  }
  return best;
}

void calendar_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxCalendar *calendar = as_calendar(widget);
  RuxCalendarPrivate *p = priv(calendar);
  NoxFont *font = font_of(widget);
  ilvoint32 flags = calendar->display_flags;

  if (flags & RUX_CALENDAR_SHOW_HEADING) {
    int month_width = 0;
    for (const char *name : month_names)
      month_width = std::max(month_width, nox_string_measure(font, name));
    // The longest month name sets the field, so the arrows stay put while the months change.
    p->month_text_width = ilvouint(month_width + 8);
    p->year_text_width = ilvouint(widest(font, "%d%d%d%d", 10, false) + 8);
  } else {
    p->month_text_width = p->year_text_width = 0;
  }
  int header_width = int(p->month_text_width + p->year_text_width) + 9;
  // Room for the two arrows of the month and the two of the year.
  if (!(flags & RUX_CALENDAR_NO_MONTH_CHANGE)) header_width += 4 * int(p->arrow_width);

  int min_cell = widest(font, "%d%d", 9, false);
  // Half a two-digit number plus one pixel: how far right of the cell's middle paint_day ends its
  // numbers.
  p->digit_width = ilvouint(min_cell / 2 + 1);
  if (flags & RUX_CALENDAR_SHOW_DAY_NAMES) {
    for (const char *name : day_names) {
      ilvoint width = 0, ascent = 0, descent = 0;
      nox_text_extents(font, name, ilvoint(std::strlen(name)), nullptr, nullptr, &width, &ascent,
                       &descent);
      min_cell = std::max(min_cell, int(width));
      p->label_ascent = std::max(p->label_ascent, ilvouint(std::max(ascent, 0)));
      p->label_descent = std::max(p->label_descent, ilvouint(std::max(descent, 0)));
    }
  }
  p->min_cell_width = ilvouint(min_cell);
  p->week_digit_width =
      flags & RUX_CALENDAR_SHOW_WEEK_NUMBERS ? ilvouint(widest(font, "%d%d", 9, true)) : 0;

  int xt = xthickness(widget), yt = ythickness(widget);
  // Each column gets 4 pixels of air, and the frame takes the bevel plus 4 on both sides. Cells of
  // 20 with a thickness of 2 need 7 * 24 + 12 = 180.
  int main_width = 7 * (min_cell + 4) + 2 * (xt + 4);
  if (p->week_digit_width) main_width += 2 * int(p->week_digit_width) + 12;
  // The header is 4 pixels narrower than the widget, so that is added back before the two widths
  // are compared.
  requisition->width = ilvoint16(std::max(header_width + 4, main_width));

  p->header_height =
      flags & RUX_CALENDAR_SHOW_HEADING ? ilvouint(font->ascent + font->descent + 8) : 0;
  p->day_names_height =
      flags & RUX_CALENDAR_SHOW_DAY_NAMES ? p->label_ascent + p->label_descent + 4 : 0;
  ilvoint ascent = 0, descent = 0;
  nox_text_extents(font, "0123456789", 10, nullptr, nullptr, nullptr, &ascent, &descent);
  p->digit_ascent = ilvouint(std::max(ascent, 0));
  p->digit_descent = ilvouint(std::max(descent, 0));
  // A multiple of 6 plus the gap, so row_height divides without a remainder. An ascent of 10 and a
  // descent of 0 with day names give 6 * 14 + 4 = 88.
  p->main_height = 6 * (p->digit_ascent + p->digit_descent + 4) + ilvouint(day_names_gap(calendar));
  requisition->height =
      ilvoint16(int(p->header_height + p->day_names_height + p->main_height) + 2 * (yt + 4));
}

void calendar_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxCalendar *calendar = as_calendar(widget);
  RuxCalendarPrivate *p = priv(calendar);
  widget->allocation = *allocation;
  // The width inside the bevel and the 4 pixel margins. Only widths follow the allocation; the
  // heights stay as calendar_size_request left them.
  int inner = allocation->width - 2 * (xthickness(widget) + 4);
  if (calendar->display_flags & RUX_CALENDAR_SHOW_WEEK_NUMBERS) {
    int divisor = 7 * int(p->min_cell_width) + 2 * int(p->week_digit_width);
    // Shares the width between the cells and the two week digits in proportion to their minimum
    // sizes. With inner 194, cells of at least 20 and digits of 7 this is 186 * 20 / 154 = 24. The
    // divisor is 0 before the first size request.
    int cell = divisor > 0 ? (inner - 8) * int(p->min_cell_width) / divisor : 0;
    p->cell_width = ilvouint(std::max(cell, 0));
    // Takes what the cells leave, so the rounding goes here and not to the right of the grid: 194
    // - 168 - 4 = 22.
    p->week_column_width = ilvouint(std::max(inner - 7 * cell - 4, 0));
  } else {
    p->cell_width = ilvouint(std::max(inner / 7, 0));
    p->week_column_width = 0;
  }
  // The widths above are kept either way, and realize places its new windows by them.
  if (!RUX_WIDGET_REALIZED(widget)) return;
  nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                         allocation->height);
  // Recomputed for all areas because their positions depend on the widths just set and on the
  // heights of the parts above them.
  place(p->header_window, header_geometry(calendar));
  for (int i = 0; i < 4; i++) place(p->arrow_windows[i], arrow_geometry(calendar, i));
  place(p->day_names_window, day_names_geometry(calendar));
  place(p->week_window, week_geometry(calendar));
  place(p->main_window, grid_geometry(calendar));
}

void calendar_draw(RuxWidget *widget, NoxRectangle *) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  // The rectangle is ignored: the whole calendar is painted.
  paint_all(as_calendar(widget));
}

void calendar_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  draw_focus_frame(as_calendar(widget));
}

ilvoint calendar_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCalendar *calendar = as_calendar(widget);
  RuxCalendarPrivate *p = priv(calendar);
  if (!drawable(calendar)) return FALSE;
  // Only the exposed area is painted. In a frozen calendar the paint functions note it as dirty,
  // so the exposure is not lost.
  if (event->window == p->main_window)
    paint_main(calendar);
  else if (event->window == p->header_window)
    paint_header(calendar);
  else if (event->window == p->day_names_window)
    paint_day_names(calendar);
  else if (event->window == p->week_window)
    paint_week_numbers(calendar);
  else if (event->window == widget->window)
    draw_focus_frame(calendar);
  else
    for (int i = 0; i < 4; i++)
      if (event->window == p->arrow_windows[i]) paint_arrow(calendar, i);
  return FALSE;
}

int arrow_of(RuxCalendar *calendar, NoxWindow *window) {
  for (int i = 0; i < 4; i++)
    if (window && priv(calendar)->arrow_windows[i] == window) return i;
  return -1;
}

void press_arrow(RuxCalendar *calendar, int arrow) {
  switch (arrow) {
    case ARROW_MONTH_LEFT: set_month_prev(calendar); break;
    case ARROW_MONTH_RIGHT: set_month_next(calendar); break;
    case ARROW_YEAR_LEFT: set_year(calendar, -1); break;
    case ARROW_YEAR_RIGHT: set_year(calendar, 1); break;
    // Reached with -1, when the press was in the heading, the day names or the week numbers.
    default: break;
  }
}

void press_grid(RuxCalendar *calendar, NoxEventButton *event) {
  int row = row_from_y(calendar, int(event->y));
  int col = column_from_x(calendar, int(event->x));
  // The click fell on a line between cells or outside them.
  if (row == -1 || col == -1) return;
  if (calendar->cell_month[row][col] != CELL_CURRENT_MONTH) {
    // Only the month changes; the clicked day is not selected, the selection keeps its number as
    // far as the new month allows.
    step_for_cell(calendar, row, col);
    return;
  }
  if (event->type == NOX_2BUTTON_PRESS) {
    // A double click follows ordinary presses, which have already selected the day, so just the
    // signal is left to send.
    emit(calendar, DAY_SELECTED_DOUBLE_CLICK);
    return;
  }
  RuxWidget *widget = as_widget(calendar);
  // The focus comes first, so that move_focus paints the new cell with its frame.
  if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
  move_focus(calendar, row, col);
  rux_calendar_select_day(calendar, ilvouint(calendar->day[row][col]));
}

ilvoint calendar_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCalendar *calendar = as_calendar(widget);
  // Arrows react to single presses alone. The extra double-click event that follows two quick
  // presses would otherwise add a third step.
  if (event->window == priv(calendar)->main_window)
    press_grid(calendar, event);
  else if (event->type == NOX_BUTTON_PRESS)
    press_arrow(calendar, arrow_of(calendar, event->window));
  return FALSE;
}

ilvoint calendar_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCalendar *calendar = as_calendar(widget);
  if (event->window != priv(calendar)->main_window) return TRUE;
  int row = row_from_y(calendar, int(event->y));
  int col = column_from_x(calendar, int(event->x));
  // Moving within one cell costs no repaint.
  if (row == calendar->pointer_row && col == calendar->pointer_col) return TRUE;
  int old_row = calendar->pointer_row, old_col = calendar->pointer_col;
  // -1 is stored too, for a pointer on a line or outside the cells.
  calendar->pointer_row = row;
  calendar->pointer_col = col;
  if (old_row != -1 && old_col != -1) paint_day(calendar, old_row, old_col);
  if (row != -1 && col != -1) paint_day(calendar, row, col);
  return TRUE;
}

ilvoint calendar_crossing(RuxWidget *widget, NoxEventCrossing *event, bool enter) {
  RuxCalendar *calendar = as_calendar(widget);
  int arrow = arrow_of(calendar, event->window);
  if (arrow != -1) {
    // The state is kept even when the calendar is frozen, and the paint at the thaw uses it.
    priv(calendar)->arrow_states[arrow] = enter ? RUX_STATE_PRELIGHT : RUX_STATE_NORMAL;
    paint_arrow(calendar, arrow);
  } else if (!enter && event->window == priv(calendar)->main_window) {
    // Copied before the reset, because the cell the pointer left still has to be repainted.
    int row = calendar->pointer_row, col = calendar->pointer_col;
    calendar->pointer_row = calendar->pointer_col = -1;
    paint_day(calendar, row, col);
  }
  return TRUE;
}

ilvoint calendar_enter_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return calendar_crossing(widget, event, true);
}

ilvoint calendar_leave_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return calendar_crossing(widget, event, false);
}

// Space selects the focus cell's day, switching months first when the
// cell shows a neighbouring month, and keeps the focus on that day.
void activate_focus_cell(RuxCalendar *calendar) {
  int row = calendar->focus_row, col = calendar->focus_col;
  // The focus cell starts at -1, -1, which must not reach the array lookups below.
  if (row < 0 || col < 0 || row > 5 || col > 6) return;
  // Freezes nest: the step's own thaw leaves this one in force, so the month, selection and focus
  // appear in a single paint.
  rux_calendar_freeze(calendar);
  // Read before the step, which refills the grid and may put another number in this cell.
  int day = calendar->day[row][col];
  step_for_cell(calendar, row, col);
  rux_calendar_select_day(calendar, ilvouint(day));
  int new_row, new_col;
  // After a step the day sits elsewhere. The 30th shown in row 0 as the tail of the previous month
  // is found near the bottom once that month is on display.
  find_day(calendar, day, &new_row, &new_col);
  if (new_row != -1) move_focus(calendar, new_row, new_col);
  rux_calendar_thaw(calendar);
}

ilvoint calendar_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCalendar *calendar = as_calendar(widget);
  // From the initial -1, -1 the right key sets just the column and the down key just the row, so
  // no cell shows the focus until both have been set.
  int row = calendar->focus_row, col = calendar->focus_col;
  bool control = event->state & NOX_CONTROL_MASK;
  switch (event->keyval) {
    case KEY_LEFT:
      if (control) {
        set_month_prev(calendar);
      } else if (col > 0) {
        move_focus(calendar, row, col - 1);
      } else if (row > 0) {
        // From the first column the focus wraps to the last column of the row above; in the top
        // left cell it stays.
        move_focus(calendar, row - 1, 6);
      }
      // TRUE also when the focus could not move or the step was refused, so an arrow key counts as
      // handled even at the edge.
      return TRUE;
    case KEY_RIGHT:
      if (control) {
        set_month_next(calendar);
      } else if (col < 6) {
        move_focus(calendar, row, col + 1);
      } else if (row < 5) {
        // Wraps to the first column of the next row and stops in the bottom right cell. The months
        // are not changed without Control.
        move_focus(calendar, row + 1, 0);
      }
      return TRUE;
    case KEY_UP:
      if (control)
        set_year(calendar, -1);
      else if (row > 0)
        move_focus(calendar, row - 1, col);
      return TRUE;
    case KEY_DOWN:
      if (control)
        set_year(calendar, 1);
      else if (row < 5)
        move_focus(calendar, row + 1, col);
      return TRUE;
    case KEY_SPACE:
      activate_focus_cell(calendar);
      // Unlike the arrow keys, the space bar is reported as not handled although it has selected
      // the day.
      return FALSE;
    default:
      return FALSE;
  }
}

ilvoint calendar_focus_change(RuxWidget *widget, bool in) {
  RuxCalendar *calendar = as_calendar(widget);
  if (in)
    RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  else
    RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  // The flag is set before this point because paint_day reads it to decide on the focus frame.
  draw_focus_frame(calendar);
  paint_day(calendar, calendar->focus_row, calendar->focus_col);
  return FALSE;
}

ilvoint calendar_focus_in(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return calendar_focus_change(widget, true);
}

ilvoint calendar_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return calendar_focus_change(widget, false);
}

void calendar_style_set(RuxWidget *widget, RuxStyle *previous_style) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  // The first style has no previous one and finds no windows to recolour; realize sets their
  // backgrounds.
  if (previous_style && RUX_WIDGET_REALIZED(widget)) set_backgrounds(as_calendar(widget));
}

void calendar_state_changed(RuxWidget *widget, RuxStateType) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (widget));
  set_backgrounds(as_calendar(widget));
}

void calendar_finalize(RuxObject *object) {
  RuxCalendar *calendar = as_calendar(object);
  // Made with new in calendar_init. The parent's finalize runs last because the object must not be
  // touched after it.
  delete calendar->private_data;
  calendar->private_data = nullptr;
  reinterpret_cast<RuxObjectClass *>(parent_class)->finalize(object);
}

void calendar_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  // Saved for the handlers that chain up, unrealize and finalize.
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_WIDGET));
  RuxType type = object_class->type;

// The signals differ only in name and class slot: they carry no arguments, return nothing and run
// the class handler first.
#define SIGNAL(id, name, slot)                                                            \
  calendar_signals[id] = rux_signal_new(name, RUX_RUN_FIRST, type,                        \
                                        RUX_SIGNAL_OFFSET(RuxCalendarClass, slot),        \
                                        rux_marshal_none__none, RUX_TYPE_NONE, 0)
  SIGNAL(MONTH_CHANGED, "month_changed", month_changed);
  SIGNAL(DAY_SELECTED, "day_selected", day_selected);
  SIGNAL(DAY_SELECTED_DOUBLE_CLICK, "day_selected_double_click", day_selected_double_click);
  SIGNAL(PREV_MONTH, "prev_month", prev_month);
  SIGNAL(NEXT_MONTH, "next_month", next_month);
  SIGNAL(PREV_YEAR, "prev_year", prev_year);
  SIGNAL(NEXT_YEAR, "next_year", next_year);
#undef SIGNAL
  rux_object_class_add_signals(object_class, calendar_signals, LAST_SIGNAL);

  object_class->finalize = calendar_finalize;
  widget_class->realize = calendar_realize;
  widget_class->unrealize = calendar_unrealize;
  widget_class->expose_event = calendar_expose;
  widget_class->draw = calendar_draw;
  widget_class->draw_focus = calendar_draw_focus;
  widget_class->size_request = calendar_size_request;
  widget_class->size_allocate = calendar_size_allocate;
  widget_class->button_press_event = calendar_button_press;
  widget_class->motion_notify_event = calendar_motion_notify;
  widget_class->enter_notify_event = calendar_enter_notify;
  widget_class->leave_notify_event = calendar_leave_notify;
  widget_class->key_press_event = calendar_key_press;
  widget_class->focus_in_event = calendar_focus_in;
  widget_class->focus_out_event = calendar_focus_out;
  widget_class->style_set = calendar_style_set;
  widget_class->state_changed = calendar_state_changed;
}

void calendar_init(ilvopointer object, ilvopointer) {
  RuxCalendar *calendar = as_calendar(object);
  RUX_WIDGET_SET_FLAGS(as_widget(calendar), RUX_CAN_FOCUS);
  make_names();

  time_t now = time(nullptr);
  struct tm local = {};
  // The calendar opens on the current local month, with the 1st selected and not today's date.
  // tm_mon already counts from 0 as the calendar does; tm_year counts from 1900.
  localtime_r(&now, &local);
  calendar->month = local.tm_mon;
  calendar->year = 1900 + local.tm_year;
  calendar->selected_day = 1;
  std::memset(calendar->marked, 0, sizeof calendar->marked);
  calendar->display_flags = RUX_CALENDAR_SHOW_HEADING | RUX_CALENDAR_SHOW_DAY_NAMES;
  calendar->gc = calendar->focus_gc = nullptr;
  // No cell has the focus or the pointer yet.
  calendar->focus_row = calendar->focus_col = -1;
  calendar->pointer_row = calendar->pointer_col = -1;
  // The braces set the windows to NULL and the metrics, freeze depth and dirty bits to 0, which
  // the create and paint functions rely on.
  calendar->private_data = new RuxCalendarPrivate{};
  calendar->private_data->arrow_width = 10;
  // Needs the month, year and flags set above. It makes the grid valid before the widget is
  // realized.
  compute_days(calendar);
}

// Days outside 1 to 31 change nothing, but the grid is still repainted.
ilvoint set_mark(RuxCalendar *calendar, ilvouint day, ilvoint32 value) {
  if (day >= 1 && day <= 31) calendar->marked[day - 1] = value;
  if (drawable(calendar)) paint_main(calendar);
  return TRUE;
}

}  // namespace

RuxType rux_calendar_get_type(void) {
  static RuxType calendar_type = 0;
  if (!calendar_type) {
    RuxTypeInfo calendar_info = {};
    calendar_info.type_name = "RuxCalendar";
    calendar_info.object_size = sizeof(RuxCalendar);
    calendar_info.class_size = sizeof(RuxCalendarClass);
    calendar_info.class_init_func = calendar_class_init;
    calendar_info.object_init_func = calendar_init;
    calendar_type = rux_type_unique(RUX_TYPE_WIDGET, &calendar_info);
  }
  return calendar_type;
}

RuxWidget *rux_calendar_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_calendar_get_type()));
}

ilvoint rux_calendar_select_month(RuxCalendar *calendar, ilvouint month, ilvouint year) {
  ilvo_return_val_if_fail(calendar != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (calendar), FALSE);
  // Months count from 0. The type is unsigned, so a negative argument arrives as a large number
  // and fails here.
  ilvo_return_val_if_fail(month <= 11, FALSE);
  ilvo_return_val_if_fail(year >= 1, FALSE);
  calendar->month = ilvoint32(month);
  calendar->year = ilvoint32(year);
  compute_days(calendar);
  if (drawable(calendar)) paint_all(calendar);
  // Sent even if the month is the same as before. The selected day is left alone: a 31 in a month
  // of 30 days simply has no cell to highlight.
  emit(calendar, MONTH_CHANGED);
  return TRUE;
}

void rux_calendar_select_day(RuxCalendar *calendar, ilvouint day) {
  ilvo_return_if_fail(calendar != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (calendar));
  // 0 is allowed and clears the selection.
  ilvo_return_if_fail(day <= 31);
  if (calendar->selected_day > 0) {
    int previous = calendar->selected_day;
    // Cleared before the repaint, so the old cell is drawn as an ordinary day. The new day is
    // stored and painted after that.
    calendar->selected_day = 0;
    if (drawable(calendar)) paint_day_number(calendar, previous);
  }
  calendar->selected_day = ilvoint32(day);
  if (day != 0 && drawable(calendar)) paint_day_number(calendar, int(day));
  // Emitted for a repeated day and for 0 as well, so a handler must not take it as proof of a
  // change.
  emit(calendar, DAY_SELECTED);
}

ilvoint rux_calendar_mark_day(RuxCalendar *calendar, ilvouint day) {
  ilvo_return_val_if_fail(calendar != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (calendar), FALSE);
  return set_mark(calendar, day, 1);
}

ilvoint rux_calendar_unmark_day(RuxCalendar *calendar, ilvouint day) {
  ilvo_return_val_if_fail(calendar != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CALENDAR (calendar), FALSE);
  return set_mark(calendar, day, 0);
}

void rux_calendar_clear_marks(RuxCalendar *calendar) {
  ilvo_return_if_fail(calendar != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (calendar));
  // Takes the marks off day numbers 1 to 31 in one go, for whatever month is shown later.
  std::memset(calendar->marked, 0, sizeof calendar->marked);
  if (drawable(calendar)) paint_main(calendar);
}

// A realized calendar creates or destroys the windows of the parts that
// change, then asks for a new size when any part appeared or went.
void rux_calendar_display_options(RuxCalendar *calendar, RuxCalendarDisplayOptions flags) {
  ilvo_return_if_fail(calendar != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (calendar));
  RuxWidget *widget = as_widget(calendar);
  if (!RUX_WIDGET_REALIZED(widget)) {
    // There are no windows to adjust yet; realize will create them from these flags.
    calendar->display_flags = flags;
    compute_days(calendar);
    return;
  }
  RuxCalendarPrivate *p = priv(calendar);
  bool resize = false;
  // Compares with the flags as they stand at the call, since display_flags is captured by
  // reference and the blocks below update it bit by bit.
  auto changed = [&](ilvoint32 option) { return ((flags ^ calendar->display_flags) & option) != 0; };

  if (changed(RUX_CALENDAR_NO_MONTH_CHANGE)) {
    resize = true;
    calendar->display_flags ^= RUX_CALENDAR_NO_MONTH_CHANGE;
    // Handled before the heading. If the heading is being switched on in the same call there is no
    // header window yet, and create_header makes the arrows from the flag just flipped.
    if ((flags & RUX_CALENDAR_NO_MONTH_CHANGE) || !p->header_window)
      destroy_arrows(calendar);
    else
      create_arrows(calendar);
  }
  if (changed(RUX_CALENDAR_SHOW_HEADING)) {
    resize = true;
    if (flags & RUX_CALENDAR_SHOW_HEADING) {
      calendar->display_flags |= RUX_CALENDAR_SHOW_HEADING;
      create_header(calendar);
    } else {
      // The arrows are inside the header window and have to go before it.
      destroy_arrows(calendar);
      destroy_area(&p->header_window);
    }
  }
  if (changed(RUX_CALENDAR_SHOW_DAY_NAMES)) {
    resize = true;
    if (flags & RUX_CALENDAR_SHOW_DAY_NAMES) {
      calendar->display_flags |= RUX_CALENDAR_SHOW_DAY_NAMES;
      create_day_names(calendar);
    } else {
      destroy_area(&p->day_names_window);
    }
  }
  if (changed(RUX_CALENDAR_SHOW_WEEK_NUMBERS)) {
    resize = true;
    if (flags & RUX_CALENDAR_SHOW_WEEK_NUMBERS) {
      calendar->display_flags |= RUX_CALENDAR_SHOW_WEEK_NUMBERS;
      create_week(calendar);
    } else {
      destroy_area(&p->week_window);
    }
  }
  if (changed(RUX_CALENDAR_WEEK_START_MONDAY)) {
    calendar->display_flags ^= RUX_CALENDAR_WEEK_START_MONDAY;
    // The flag has to be flipped first, as compute_days reads it to find the column of the 1st.
    // The parts stay the same, so no resize is asked for.
    compute_days(calendar);
    paint_main(calendar);
    if (p->day_names_window) paint_day_names(calendar);
  }
  // Drops the bits of the parts removed above, which those branches left set.
  calendar->display_flags = flags;
  // A part that just appeared was placed with the old metrics, where its height may still be 0 and
  // its window 1 pixel. The new size request and allocation give the windows their real places.
  if (resize) rux_widget_queue_resize(widget);
}

void rux_calendar_get_date(RuxCalendar *calendar, ilvouint *year, ilvouint *month,
                           ilvouint *day) {
  ilvo_return_if_fail(calendar != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (calendar));
  // NULL skips a value the caller does not want. The month counts from 0, and a day of 0 means
  // that none is selected.
  if (year) *year = ilvouint(calendar->year);
  if (month) *month = ilvouint(calendar->month);
  if (day) *day = ilvouint(calendar->selected_day);
}

void rux_calendar_freeze(RuxCalendar *calendar) {
  ilvo_return_if_fail(calendar != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (calendar));
  // Each call needs its own rux_calendar_thaw; painting stays off until the count is back to 0.
  priv(calendar)->freeze_depth++;
}

void rux_calendar_thaw(RuxCalendar *calendar) {
  ilvo_return_if_fail(calendar != NULL);
  ilvo_return_if_fail(RUX_IS_CALENDAR (calendar));
  RuxCalendarPrivate *p = priv(calendar);
  // A thaw without a freeze cannot push the count below 0. It still goes on to paint whatever is
  // dirty.
  if (p->freeze_depth > 0) p->freeze_depth--;
  if (p->freeze_depth > 0) return;
  // The dirty bits are dropped even if nothing can be drawn now: a calendar that becomes visible
  // later gets expose events and paints from those.
  bool paint = drawable(calendar);
  if (p->dirty_header) {
    p->dirty_header = 0;
    if (paint) paint_header(calendar);
  }
  if (p->dirty_day_names) {
    p->dirty_day_names = 0;
    if (paint) paint_day_names(calendar);
  }
  if (p->dirty_week) {
    p->dirty_week = 0;
    if (paint) paint_week_numbers(calendar);
  }
  if (p->dirty_main) {
    p->dirty_main = 0;
    if (paint) paint_main(calendar);
  }
}
