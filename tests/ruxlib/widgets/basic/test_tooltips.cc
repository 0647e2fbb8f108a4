// Tooltips: the layout of tip texts into lines, the tip window's size,
// placement and drawing, the enter-delay-show cycle with real pointer
// motion, and the lifetime of the per-widget records.
//
// Tips are styled by a resource file with the 6x13 font (ascent 11,
// descent 2, 6 pixels a character), so that widths and rows are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basic_widgets.h"
#include "shown_widget.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using windowtest::kWatch;
using windowtest::settles;
using windowtest::warp_pointer;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

void start() {
  ruxtest::start_toolkit();
  rux_rc_parse_string(
      "style \"tip\" { font = \"6x13\" }\n"
      "widget \"rux-tooltips\" style \"tip\"\n");
}

// The record's lines, a gap entry written as "<gap>".
std::vector<std::string> lines_of(RuxTooltipsData *data) {
  std::vector<std::string> lines;
  for (IlvoList *link = data->lines; link; link = link->next)
    lines.push_back(link->data ? static_cast<const char *>(link->data) : "<gap>");
  return lines;
}

std::string repeat(const std::string &text, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += text;
  return out;
}

// n words "abcd" joined by blanks.
std::string words(int n) {
  std::string out = "abcd";
  for (int i = 1; i < n; i++) out += " abcd";
  return out;
}

struct Scene {
  RuxWidget *window = nullptr;
  RuxWidget *fixed = nullptr;
};

// A top-level window at the origin holding a fixed, 1024 x 768, so that
// event boxes can go anywhere on the screen.
Scene scene() {
  Scene s;
  s.window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_widget_set_uposition(s.window, 0, 0);
  s.fixed = rux_fixed_new();
  rux_widget_set_usize(s.fixed, kScreenWidth, kScreenHeight);
  rux_container_add(RUX_CONTAINER(s.window), s.fixed);
  return s;
}

RuxWidget *box_at(RuxWidget *fixed, int x, int y, int width, int height) {
  RuxWidget *box = rux_event_box_new();
  rux_widget_set_usize(box, width, height);
  rux_fixed_put(RUX_FIXED(fixed), box, ilvoint16(x), ilvoint16(y));
  return box;
}

// Where no box of these tests lies.
void point_away() { warp_pointer(600, 400); }

// Shown with the pointer away, so that every box sees the pointer enter.
void show(Scene &s) {
  point_away();
  rux_widget_show_all(s.window);
  ASSERT_TRUE(settles([&] { return nox_window_is_viewable(s.fixed->window); }));
}

bool tip_shown(RuxTooltips *tooltips) {
  return tooltips->tip_window && RUX_WIDGET_MAPPED(tooltips->tip_window) &&
         nox_window_is_viewable(tooltips->tip_window->window);
}

bool tip_hidden(RuxTooltips *tooltips) {
  return !tooltips->tip_window || !RUX_WIDGET_VISIBLE(tooltips->tip_window);
}

RuxTooltips *owned_tooltips() {
  RuxTooltips *tooltips = rux_tooltips_new();
  rux_object_ref(RUX_OBJECT(tooltips));
  rux_object_sink(RUX_OBJECT(tooltips));
  return tooltips;
}

void drop(RuxTooltips *tooltips) {
  rux_object_destroy(RUX_OBJECT(tooltips));
  rux_object_unref(RUX_OBJECT(tooltips));
}

windowtest::Geometry tip_geometry(RuxTooltips *tooltips) {
  return windowtest::geometry_of(RUX_WINDOW(tooltips->tip_window));
}

TEST(Tooltips, TextIsLaidOutInLinesWithGapsAtNewlines) {
  ruxtest::in_child([] {
    start();
    RuxTooltips *tooltips = owned_tooltips();
    RuxWidget *widget = rux_event_box_new();
    struct Case {
      const char *name;
      std::string text;
      std::vector<std::string> lines;
      int width;
    };
    const std::string long_word = repeat("x", 50);  // 300 pixels: wider than a quarter screen
    const Case cases[] = {
        {"one line", "Save the file", {"Save the file"}, 13 * 6 + 8},
        {"two lines", "One\nTwo", {"One", "<gap>", "Two"}, 3 * 6 + 8},
        {"empty line between", "One\n\nTwo", {"One", "<gap>", "", "<gap>", "Two"}, 26},
        {"trailing newline", "One\n", {"One"}, 26},
        {"empty", "", {}, 8},
        // 99 characters at 6 pixels: cut at blanks to at most 256 pixels,
        // without gap entries.
        {"wrapped to a quarter screen", words(20), {words(8), words(8), words(4)}, 39 * 6 + 8},
        // The word widens the window to 300 pixels, and the next
        // paragraph wraps at that width.
        {"long word widens",
         long_word + "\n" + words(20),
         {long_word, "<gap>", words(10), words(10)},
         300 + 8},
    };
    for (const Case &c : cases) {
      rux_tooltips_set_tip(tooltips, widget, c.text.c_str(), nullptr);
      RuxTooltipsData *data = rux_tooltips_data_get(widget);
      ASSERT_NE(data, nullptr) << c.name;
      EXPECT_EQ(lines_of(data), c.lines) << c.name;
      EXPECT_EQ(data->width, c.width) << c.name;
      EXPECT_EQ(data->font, tooltips->tip_window->style->font) << c.name;
    }
    basictest::discard(widget);
    drop(tooltips);
  });
}

// The pointer rests at (px, py) in a box at (x, y); the tip "Save the
// file" is 86 x 21 (gap 3, line step 16).
struct PlacementCase {
  const char *name;
  int x, y, width, height;
  int px, py;
  int tip_x, tip_y;
};

TEST(Tooltips, TipAppearsAfterTheDelayNextToThePointer) {
  ruxtest::in_child([] {
    start();
    const PlacementCase cases[] = {
        {"below, centred on the pointer", 200, 100, 60, 30, 230, 110, 230 - 4 - 43, 100 + 30 + 4},
        {"kept inside the right edge", 960, 100, 64, 30, 1020, 110, kScreenWidth - 86, 134},
        {"kept inside the left edge", 0, 100, 60, 30, 10, 110, 0, 134},
        {"above, near the bottom", 300, 740, 60, 20, 330, 750, 283, 740 - 21 - 4},
    };
    for (const PlacementCase &c : cases) {
      Scene s = scene();
      RuxWidget *box = box_at(s.fixed, c.x, c.y, c.width, c.height);
      show(s);
      RuxTooltips *tooltips = owned_tooltips();
      rux_tooltips_set_delay(tooltips, 20);
      rux_tooltips_set_tip(tooltips, box, "Save the file", "private");
      warp_pointer(c.px, c.py);
      ASSERT_TRUE(settles([&] { return tip_shown(tooltips); })) << c.name;
      windowtest::Geometry expected = {c.tip_x, c.tip_y, 86, 21};
      EXPECT_TRUE(settles([&] { return tip_geometry(tooltips) == expected; }))
          << c.name << ": " << tip_geometry(tooltips);
      point_away();
      EXPECT_TRUE(settles([&] { return tip_hidden(tooltips); })) << c.name;
      drop(tooltips);
      rux_widget_destroy(s.window);
    }
  });
}

// The rows inside the one-pixel frame that hold ink of the foreground
// colour.
std::vector<int> ink_rows(const showntest::Pixels &pixels, unsigned long ink) {
  std::vector<int> rows;
  int inside = pixels.width - 2;
  for (int y = 1; y < pixels.height - 1; y++)
    if (pixels.count_other(ink, 1, y, pixels.width - 1, y + 1) < inside) rows.push_back(y);
  return rows;
}

TEST(Tooltips, LinesAreDrawnOneAndAHalfStepsApartAcrossANewline) {
  ruxtest::in_child([] {
    start();
    Scene s = scene();
    RuxWidget *box = box_at(s.fixed, 100, 100, 50, 50);
    show(s);
    RuxTooltips *tooltips = owned_tooltips();
    rux_tooltips_set_delay(tooltips, 20);
    rux_tooltips_set_tip(tooltips, box, "H\nH", nullptr);
    warp_pointer(120, 120);
    ASSERT_TRUE(settles([&] { return tip_shown(tooltips); }));
    RuxWidget *tip = tooltips->tip_window;
    // 8 - 3 + 16 + 8 + 16.
    ASSERT_TRUE(settles([&] { return tip->allocation.height == 45; }))
        << tip->allocation.height;
    EXPECT_EQ(tip->allocation.width, 6 + 8);
    unsigned long ink = tip->style->fg[RUX_STATE_NORMAL].pixel;
    std::vector<int> rows;
    ASSERT_TRUE(settles([&] {
      rows = ink_rows(showntest::read_pixels(tip), ink);
      return !rows.empty();
    }));
    // The baselines are at 11 + 4 = 15 and 15 + 24 = 39; an "H" of this
    // font fills the 9 rows above its baseline.
    EXPECT_EQ(rows.front(), 15 - 9);
    auto gap =
        std::adjacent_find(rows.begin(), rows.end(), [](int a, int b) { return b != a + 1; });
    ASSERT_NE(gap, rows.end());
    EXPECT_EQ(*gap, 14);
    EXPECT_EQ(rows.back(), 38);

    // The same window shrinks to a smaller tip.
    RuxWidget *other = box_at(s.fixed, 300, 100, 50, 50);
    rux_widget_show(other);
    rux_tooltips_set_tip(tooltips, other, "Save the file", nullptr);
    warp_pointer(320, 120);
    ASSERT_TRUE(settles([&] { return tip_shown(tooltips); }));
    EXPECT_EQ(tooltips->tip_window, tip);
    windowtest::Geometry expected = {320 - 4 - 43, 154, 86, 21};
    EXPECT_TRUE(settles([&] { return tip_geometry(tooltips) == expected; }))
        << tip_geometry(tooltips);
    drop(tooltips);
    rux_widget_destroy(s.window);
  });
}

TEST(Tooltips, LeavingClickingOrDisablingTakesTheTipAway) {
  ruxtest::in_child([] {
    start();
    Scene s = scene();
    RuxWidget *box = box_at(s.fixed, 100, 100, 80, 40);
    show(s);
    RuxTooltips *tooltips = owned_tooltips();
    rux_tooltips_set_tip(tooltips, box, "Tip", nullptr);
    RuxTooltipsData *data = rux_tooltips_data_get(box);

    // Left before the delay: the timeout is gone and no tip ever shows.
    rux_tooltips_set_delay(tooltips, 60000);
    warp_pointer(120, 120);
    ASSERT_TRUE(settles([&] { return tooltips->timer_id != 0; }));
    EXPECT_EQ(tooltips->active_data, data);
    point_away();
    EXPECT_TRUE(settles([&] { return tooltips->timer_id == 0; }));
    EXPECT_EQ(tooltips->active_data, nullptr);
    EXPECT_TRUE(tip_hidden(tooltips));

    // A press cancels a pending delay...
    warp_pointer(120, 120);
    ASSERT_TRUE(settles([&] { return tooltips->timer_id != 0; }));
    noxtest::output_of("xdotool click 1");
    EXPECT_TRUE(settles([&] { return tooltips->timer_id == 0; }));
    EXPECT_EQ(tooltips->active_data, nullptr);
    point_away();

    // ... and hides a shown tip.  The delay that showed it has fired, so
    // its id is forgotten rather than left for a later removal.
    rux_tooltips_set_delay(tooltips, 20);
    warp_pointer(120, 120);
    ASSERT_TRUE(settles([&] { return tip_shown(tooltips); }));
    EXPECT_EQ(tooltips->timer_id, 0u);
    noxtest::output_of("xdotool click 1");
    EXPECT_TRUE(settles([&] { return tip_hidden(tooltips); }));
    point_away();

    // Disabling hides at once; entering while disabled starts nothing.
    warp_pointer(120, 120);
    ASSERT_TRUE(settles([&] { return tip_shown(tooltips); }));
    rux_tooltips_disable(tooltips);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(tooltips->tip_window));
    EXPECT_EQ(tooltips->active_data, nullptr);
    point_away();
    warp_pointer(120, 120);
    settles([] { return false; }, kWatch);
    EXPECT_EQ(tooltips->active_data, nullptr);
    EXPECT_TRUE(tip_hidden(tooltips));
    point_away();
    rux_tooltips_enable(tooltips);
    warp_pointer(120, 120);
    EXPECT_TRUE(settles([&] { return tip_shown(tooltips); }));

    // Hiding the widget hides its tip.
    rux_widget_hide(box);
    EXPECT_TRUE(tip_hidden(tooltips));
    EXPECT_EQ(tooltips->active_data, nullptr);
    drop(tooltips);
    rux_widget_destroy(s.window);
  });
}

TEST(Tooltips, CrossingsIntoAChildOrIntoTheActiveWidgetKeepTheTip) {
  ruxtest::in_child([] {
    start();
    Scene s = scene();
    // A 40 x 20 box centred in a 200 x 100 one at (100, 100).
    RuxWidget *outer = box_at(s.fixed, 100, 100, 200, 100);
    RuxWidget *centre = rux_alignment_new(0.5, 0.5, 0, 0);
    rux_container_add(RUX_CONTAINER(outer), centre);
    RuxWidget *inner = rux_event_box_new();
    rux_widget_set_usize(inner, 40, 20);
    rux_container_add(RUX_CONTAINER(centre), inner);
    show(s);
    RuxTooltips *tooltips = owned_tooltips();
    rux_tooltips_set_delay(tooltips, 20);
    rux_tooltips_set_tip(tooltips, outer, "Outer", nullptr);
    warp_pointer(110, 110);
    ASSERT_TRUE(settles([&] { return tip_shown(tooltips); }));
    ilvouint timer = tooltips->timer_id;

    // Into the child's window and back: inferior crossings.
    warp_pointer(200, 150);
    settles([] { return false; }, kWatch);
    EXPECT_TRUE(tip_shown(tooltips));
    EXPECT_EQ(tooltips->timer_id, timer);
    warp_pointer(110, 110);
    settles([] { return false; }, kWatch);
    EXPECT_TRUE(tip_shown(tooltips));
    EXPECT_EQ(tooltips->timer_id, timer);

    // Another enter of the active widget does not start the delay again.
    NoxEvent enter = {};
    enter.crossing.type = NOX_ENTER_NOTIFY;
    enter.crossing.window = outer->window;
    enter.crossing.detail = NOX_NOTIFY_NONLINEAR;
    rux_widget_event(outer, &enter);
    EXPECT_EQ(tooltips->timer_id, timer);
    EXPECT_TRUE(tip_shown(tooltips));
    drop(tooltips);
    rux_widget_destroy(s.window);
  });
}

bool has_handler(RuxWidget *widget, const char *signal) {
  return rux_signal_handler_pending(RUX_OBJECT(widget), rux_signal_lookup(signal, RUX_TYPE_WIDGET),
                                    TRUE) != 0;
}

TEST(Tooltips, RecordsGoWithTheTipTheWidgetOrTheTooltips) {
  ruxtest::in_child([] {
    start();
    RuxTooltips *first = owned_tooltips();
    RuxTooltips *second = owned_tooltips();
    RuxWidget *a = rux_event_box_new();
    RuxWidget *b = rux_event_box_new();
    rux_widget_ref(a);
    rux_object_sink(RUX_OBJECT(a));
    rux_widget_ref(b);
    rux_object_sink(RUX_OBJECT(b));
    const ilvouint base_refs = RUX_OBJECT(a)->ref_count;

    rux_tooltips_set_tip(first, a, "A", "private A");
    rux_tooltips_set_tip(first, b, "B", nullptr);
    RuxTooltipsData *data = rux_tooltips_data_get(a);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->tip_private, "private A");
    EXPECT_EQ(data->tooltips, first);
    EXPECT_EQ(ilvo_list_length(first->data_list), 2u);
    EXPECT_EQ(RUX_OBJECT(a)->ref_count, base_refs + 1);

    // A tip set by another tooltips object replaces the first's record.
    rux_tooltips_set_tip(second, a, "A again", nullptr);
    EXPECT_EQ(ilvo_list_length(first->data_list), 1u);
    EXPECT_EQ(rux_tooltips_data_get(a)->tooltips, second);

    // A NULL text removes the tip and every handler it connected.
    rux_tooltips_set_tip(second, a, nullptr, nullptr);
    EXPECT_EQ(rux_tooltips_data_get(a), nullptr);
    EXPECT_EQ(second->data_list, nullptr);
    EXPECT_EQ(RUX_OBJECT(a)->ref_count, base_refs);
    for (const char *signal : {"event", "unmap", "unrealize", "destroy"})
      EXPECT_FALSE(has_handler(a, signal)) << signal;

    // Destroying a widget takes its record off the list.
    rux_tooltips_set_tip(second, a, "A", nullptr);
    rux_widget_destroy(a);
    EXPECT_EQ(second->data_list, nullptr);
    rux_widget_unref(a);

    // Destroying the tooltips object removes its records and its window.
    RuxWidget *tip_window = first->tip_window;
    ASSERT_NE(tip_window, nullptr);
    rux_widget_ref(tip_window);
    drop(first);
    EXPECT_EQ(rux_tooltips_data_get(b), nullptr);
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(tip_window));
    rux_widget_unref(tip_window);
    EXPECT_EQ(RUX_OBJECT(b)->ref_count, base_refs);
    rux_widget_destroy(b);
    rux_widget_unref(b);
    drop(second);
  });
}

TEST(Tooltips, PreconditionsAreReported) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    RuxWidget *widget = rux_event_box_new();
    rux_tooltips_set_tip(nullptr, widget, "tip", nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`RUX_IS_TOOLTIPS (tooltips)' failed"));
    RuxTooltips *tooltips = owned_tooltips();
    rux_tooltips_set_tip(tooltips, nullptr, "tip", nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`widget != NULL' failed"));
    log.clear();
    rux_tooltips_enable(nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`tooltips != NULL' failed")) << log.dump();
    EXPECT_EQ(rux_tooltips_data_get(nullptr), nullptr);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();

    rux_tooltips_set_delay(tooltips, 0xffffffffu);
    EXPECT_EQ(tooltips->delay, 0x3fffffffu);
    NoxColor colour = {};
    rux_tooltips_set_colors(tooltips, &colour, nullptr);
    EXPECT_EQ(tooltips->background, &colour);
    EXPECT_EQ(tooltips->foreground, nullptr);
    basictest::discard(widget);
    drop(tooltips);
  });
}

}  // namespace
