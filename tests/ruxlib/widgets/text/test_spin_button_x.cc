// The spin button on the server: clicks on its arrows with each button,
// an arrow held down with its slow first and fast later repetitions and
// the climbing step, button 3 released inside and outside the panel, and
// typed keys through the numeric filter (digits behind the decimal point
// are not counted against the digits shown).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "text_x.h"

RUX_TEST_X_SERVER();

namespace {

using texttest::pump_for;
using texttest::pump_until;
using texttest::run_peer;
using Clock = std::chrono::steady_clock;

struct Change {
  Clock::time_point when;
  ilvofloat value;
};

void record(RuxAdjustment *adjustment, std::vector<Change> *changes) {
  changes->push_back({Clock::now(), adjustment->value});
}

struct App {
  RuxWidget *window, *widget;
  std::vector<Change> changes;
  App(ilvofloat value, ilvofloat climb) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    auto *adjustment = RUX_ADJUSTMENT(rux_adjustment_new(value, 0, 1000, 1, 10, 0));
    widget = rux_spin_button_new(adjustment, climb, 0);
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_widget_set_uposition(window, 20, 20);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(spin()->panel); }));
    rux_signal_connect(RUX_OBJECT(adjustment), "value_changed", RUX_SIGNAL_FUNC(record),
                       &changes);
  }
  ~App() { rux_widget_destroy(window); }
  App(const App &) = delete;
  App &operator=(const App &) = delete;
  RuxSpinButton *spin() { return RUX_SPIN_BUTTON(widget); }
  ilvofloat value() { return spin()->adjustment->value; }
  // Puts the pointer over an arrow of the panel (or beside the widget).
  void point_at(ilvouint arrow, ilvoint dx = 0) {
    ilvoint x = 0, y = 0, width = 0, height = 0;
    nox_window_get_origin(spin()->panel, &x, &y);
    nox_window_get_size(spin()->panel, &width, &height);
    windowtest::warp_pointer(x + width / 2 + dx, y + (arrow == RUX_ARROW_UP ? 2 : height - 3));
    pump_until([&] { return spin()->in_child == arrow || dx != 0; }, 2);
  }
  void point_at_text() {
    ilvoint x = 0, y = 0;
    nox_window_get_origin(RUX_ENTRY(widget)->text_area, &x, &y);
    windowtest::warp_pointer(x + 3, y + 3);
  }
  void xdotool(const std::string &action) { run_peer("xdotool " + action); }
};

}  // namespace

TEST(SpinButtonX, ClicksOnTheArrows) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(500, 0);
    struct Case {
      ilvouint arrow;
      int button;
      ilvofloat want;
    };
    // Button 1 steps, button 2 pages, button 3 jumps to a bound on release.
    const Case cases[] = {{RUX_ARROW_UP, 1, 501},  {RUX_ARROW_DOWN, 1, 500},
                          {RUX_ARROW_UP, 2, 510},  {RUX_ARROW_DOWN, 2, 500},
                          {RUX_ARROW_UP, 3, 1000}, {RUX_ARROW_DOWN, 3, 0}};
    for (const Case &c : cases) {
      app.point_at(c.arrow);
      app.xdotool("click " + std::to_string(c.button));
      EXPECT_TRUE(pump_until([&] { return app.value() == c.want; }, 3))
          << c.button << " on " << c.arrow << ": " << app.value();
      EXPECT_TRUE(pump_until([&] { return app.spin()->click_button == 0; }, 3));
    }
    EXPECT_EQ(std::string(rux_entry_get_text(RUX_ENTRY(app.widget))), "0");
    EXPECT_TRUE(RUX_WIDGET_HAS_FOCUS(app.widget));
    // The wheel presses no arrow and leaves no grab.
    app.xdotool("click 4");
    texttest::pump_for(100);
    EXPECT_EQ(app.value(), 0);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    // Button 3 released outside the panel does nothing.
    rux_spin_button_set_value(app.spin(), 300);
    app.point_at(RUX_ARROW_DOWN);
    app.xdotool("mousedown 3");
    EXPECT_TRUE(pump_until([&] { return app.spin()->click_button == 3; }, 3));
    app.point_at(RUX_ARROW_DOWN, 200);
    app.xdotool("mouseup 3");
    EXPECT_TRUE(pump_until([&] { return app.spin()->click_button == 0; }, 3));
    EXPECT_EQ(app.value(), 300);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
  });
}

TEST(SpinButtonX, HoldingAnArrowRepeatsAndClimbs) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(0, 0.5f);
    app.point_at(RUX_ARROW_UP);
    Clock::time_point pressed = Clock::now();
    app.xdotool("mousedown 1");
    EXPECT_TRUE(pump_until([&] { return app.changes.size() >= 30; }, 5));
    app.xdotool("mouseup 1");
    EXPECT_TRUE(pump_until([&] { return app.spin()->repeat_timer == 0; }, 3));
    ilvofloat held = app.value();
    pump_for(100);
    EXPECT_EQ(app.value(), held);  // the release stopped the repetition
    ASSERT_GE(app.changes.size(), 30u);
    // The press steps at once, the first repetition waits for the slow
    // timeout; the ones behind it follow on the fast one.
    std::vector<ilvofloat> steps;
    ilvofloat last = 0;
    for (const Change &c : app.changes) {
      steps.push_back(c.value - last);
      last = c.value;
    }
    auto gap = [&](size_t i) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(app.changes[i].when -
                                                                   app.changes[i - 1].when);
    };
    EXPECT_LT(app.changes[0].when - pressed, std::chrono::milliseconds(150));
    EXPECT_GE(gap(1).count(), 190);
    // Two steps of 1 (press and first repetition), then six of 1 on the fast
    // timeout: five counted, the sixth grows the step by the climb rate.
    const std::vector<ilvofloat> want = {1, 1, 1, 1, 1, 1, 1, 1, 1.5f, 1.5f, 1.5f, 1.5f,
                                         1.5f, 1.5f, 2, 2, 2, 2, 2, 2, 2.5f};
    EXPECT_EQ(std::vector<ilvofloat>(steps.begin(), steps.begin() + ilvoint(want.size())),
              want);
  });
}

TEST(SpinButtonX, TypedKeysThroughTheNumericFilter) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(0, 0);
    rux_spin_button_set_numeric(app.spin(), TRUE);
    rux_spin_button_set_digits(app.spin(), 1);
    rux_entry_set_text(RUX_ENTRY(app.widget), "");
    rux_widget_grab_focus(app.widget);
    app.point_at_text();
    app.xdotool("type --delay 20 '1a2-.5.3x'");
    EXPECT_TRUE(pump_until([&] {
      return std::string(rux_entry_get_text(RUX_ENTRY(app.widget))) == "12.53";
    }, 3)) << rux_entry_get_text(RUX_ENTRY(app.widget));
    // Return parses the text into the value, which is shown with its digit.
    app.xdotool("key Return");
    EXPECT_TRUE(pump_until([&] { return app.value() == 12.53f; }, 3)) << app.value();
    EXPECT_EQ(std::string(rux_entry_get_text(RUX_ENTRY(app.widget))), "12.5");
  });
}
