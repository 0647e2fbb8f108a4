// Scroll bars and the range beneath them: the slider's place and length
// for a table of adjustments, presses on the steppers and the trough with
// the repeat timer, dragging the slider under each update policy, the
// keys of both orientations and of the scales, and the mouse wheel.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <vector>

#include "scrolling_test.h"
#include "support/logcapture.h"

// Puts a scroll bar or scale in a window, feeds it X input through xdotool or key events, and
// compares the adjustment's value with the range's own state: the slider's place, the pressed
// button and part, and the repeat timer. Most pointer tests share one fixture, a horizontal bar
// 200 wide over 0..100 with step 1, page 10 and page size 10, so the value stops at 90 and the
// 17-pixel slider has 155 pixels to travel. Repeats depend on timing, so those tests accept a
// whole number of steps or wait for a bound. A button pressed in a test must be released before
// the next case.
RUX_TEST_X_SERVER();

namespace {

using scrolltest::adjustment;
using scrolltest::point_into;
using scrolltest::ValueWatch;
using scrolltest::x_of;
using scrolltest::xdotool;
using windowtest::kWatch;
using windowtest::settles;

RuxRange *as_range(RuxWidget *widget) { return RUX_RANGE(widget); }

TEST(Scrollbar, RequestsItsMinimumSize) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *h = rux_hscrollbar_new(nullptr);
    RuxWidget *v = rux_vscrollbar_new(nullptr);
    EXPECT_EQ(h->requisition.width, 42);
    EXPECT_EQ(h->requisition.height, 15);
    EXPECT_EQ(v->requisition.width, 15);
    EXPECT_EQ(v->requisition.height, 42);
    RuxAdjustment *adj = as_range(h)->adjustment;
    ASSERT_NE(adj, nullptr) << "made without one, a scroll bar has an all-zero adjustment";
    EXPECT_EQ(adj->upper, 0);
    EXPECT_EQ(adj->page_size, 0);
    scrolltest::discard(h);
    scrolltest::discard(v);
  });
}

// A 200-pixel bar of either orientation: steppers of 11 at both ends
// inside a frame of 2, so the track runs from 14 to 186 (172 pixels).
TEST(Scrollbar, SliderPlaceAndLengthFollowTheAdjustment) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *name;
      float value, lower, upper, page_size;
      int pos, length;
      float page_after;
    };
    // The length is the page's share of the track: 172 * 10 / 100 = 17.2, cut to 17. The slider
    // then has 172 - 17 = 155 pixels to travel, and 45 of the possible 90 gives 14 + 77.5, cut to
    // 91. The tiny page would get a fraction of a pixel and is raised to 7, so its place is 14 +
    // 165 * 5000 / 9999, cut to 96.
    const std::vector<Case> cases = {
        {"at the start", 0, 0, 100, 10, 14, 17, 10},
        {"half way: truncated", 45, 0, 100, 10, 91, 17, 10},
        {"at the end", 90, 0, 100, 10, 169, 17, 10},
        {"shifted bounds", 95, 50, 150, 10, 91, 17, 10},
        {"page larger than the span: reduced, slider fills", 0, 0, 100, 200, 14, 172, 100},
        {"tiny page: minimum length", 5000, 0, 10000, 1, 96, 7, 1},
        {"no page size: the whole track", 0, 0, 100, 0, 14, 172, 0},
        {"empty span", 0, 0, 0, 0, 14, 172, 0},
    };
    for (bool vertical : {false, true}) {
      RuxWidget *bar = vertical ? rux_vscrollbar_new(nullptr) : rux_hscrollbar_new(nullptr);
      showntest::Shown shown(bar, vertical ? 15 : 200, vertical ? 200 : 15);
      RuxRange *range = as_range(bar);
      for (const Case &c : cases) {
        // Each case swaps in a new adjustment on the same shown bar, so a place or length left
        // over from the case before would show up as a failure.
        rux_range_set_adjustment(range,
                                 adjustment(c.value, c.lower, c.upper, 1, 10, c.page_size));
        windowtest::run_idles();
        ilvoint x, y, w, h;
        nox_window_get_position(range->slider, &x, &y);
        nox_window_get_size(range->slider, &w, &h);
        EXPECT_EQ(vertical ? y : x, c.pos) << c.name << (vertical ? " (vertical)" : "");
        EXPECT_EQ(vertical ? h : w, c.length) << c.name << (vertical ? " (vertical)" : "");
        // Across the track the slider sits just inside the frame of 2.
        EXPECT_EQ(vertical ? x : y, 2) << c.name << (vertical ? " (vertical)" : "");
        EXPECT_EQ(range->adjustment->page_size, c.page_after) << c.name;
      }
    }
  });
}

// The members are initialised in the order they are declared, and each one needs those before it:
// the window shows the widget, and the adjustment is read through the range. Keep that order when
// adding a member. The range and adjustment pointers are borrowed from the widget and must not be
// used after it is destroyed.
struct Bar {
  RuxWidget *widget;
  showntest::Shown shown;
  RuxRange *range;
  RuxAdjustment *adj;
  explicit Bar(float value)
      : widget(rux_hscrollbar_new(adjustment(value, 0, 100, 1, 10, 10))),
        shown(widget, 200, 15),
        range(as_range(widget)),
        adj(range->adjustment) {
    // Pointer input goes to the windows under the pointer, so the parts have to be on screen
    // before a test presses them.
    EXPECT_TRUE(settles([&] { return nox_window_is_viewable(range->slider); }));
  }
  // Waits until the range has seen the release, so that the caller may read a final value. The
  // button must be the one that began the press, since a range ignores others while one is held.
  void release(int button) {
    xdotool("mouseup " + std::to_string(button));
    EXPECT_TRUE(settles([&] { return range->pressed_button == 0; }));
  }
};

// A whole number of steps of the given size away from the start, at least
// one.
bool steps_from(float start, float value, float step, int direction) {
  // From 53 to 23 in steps of 10 with direction -1 gives 3, which passes; 50 to 53.5 in steps of 1
  // gives 3.5, which does not. A move the wrong way gives a negative count and fails. Comparing
  // floats exactly works because the values here are small whole numbers.
  float steps = (value - start) / step * float(direction);
  return steps >= 1 && steps == float(int(steps));
}

TEST(Scrollbar, SteppersAndTroughStepPageAndJump) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Bar bar(50);
    // Forward stepper: at least one step, in whole steps.
    point_into(bar.range->step_forw, 5, 5);
    // The timer may add steps before the release arrives, so the test asks for whole steps and not
    // for exactly one.
    xdotool("mousedown 1");
    EXPECT_TRUE(settles([&] { return bar.adj->value > 50; }));
    bar.release(1);
    EXPECT_TRUE(steps_from(50, bar.adj->value, 1, 1)) << bar.adj->value;

    float start = bar.adj->value;
    point_into(bar.range->step_back, 5, 5);
    xdotool("mousedown 1");
    EXPECT_TRUE(settles([&] { return bar.adj->value < start; }));
    bar.release(1);
    EXPECT_TRUE(steps_from(start, bar.adj->value, 1, -1)) << bar.adj->value;

    // Button 1 left of the slider pages back; button 3 right of it pages on.
    start = bar.adj->value;
    // The track starts at 14, so 16 is inside it and left of the slider while the value is well
    // above 0.
    point_into(bar.range->trough, 16, 7);
    xdotool("mousedown 1");
    EXPECT_TRUE(settles([&] { return bar.adj->value < start; }));
    bar.release(1);
    // Paging is cut short at a bound, so 0 is accepted even when it is not a whole number of pages
    // away from the start; the same holds for 90 below.
    EXPECT_TRUE(bar.adj->value == 0 || steps_from(start, bar.adj->value, 10, -1))
        << bar.adj->value;

    start = bar.adj->value;
    point_into(bar.range->trough, 184, 7);
    xdotool("mousedown 3");
    EXPECT_TRUE(settles([&] { return bar.adj->value > start; }));
    bar.release(3);
    EXPECT_TRUE(bar.adj->value == 90 || steps_from(start, bar.adj->value, 10, 1))
        << bar.adj->value;

    // The middle button jumps to the pointer's fraction of the track:
    // (100 - 14) / 172 of the 90 the value can travel.
    rux_adjustment_set_value(bar.adj, 0);
    point_into(bar.range->trough, 100, 7);
    xdotool("click 2");
    EXPECT_TRUE(settles([&] { return bar.adj->value == 45; })) << bar.adj->value;
    // The end of a press clears the button, the part and the timer together; a leftover in one of
    // them would disturb the next press.
    EXPECT_TRUE(settles([&] { return bar.range->pressed_button == 0; }));
    EXPECT_EQ(bar.range->pressed_part, 0u);
    EXPECT_EQ(bar.range->repeat_timer, 0u);

    // A click on the frame outside the track does nothing.
    point_into(bar.range->trough, 100, 1);
    xdotool("click 1");
    windowtest::run_idles();
    EXPECT_EQ(bar.adj->value, 45);
  });
}

TEST(Scrollbar, HoldingRepeatsUntilABoundStopsIt) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Bar bar(0);
    // Paging continues past the pointer up to upper - page_size, and the
    // repeat ends there although the button stays down.
    point_into(bar.range->trough, 60, 7);
    xdotool("mousedown 1");
    EXPECT_TRUE(settles([&] { return bar.adj->value == 90; })) << bar.adj->value;
    // The end of the repeat and the end of the press are separate states: the timer is gone while
    // the button still counts as held.
    EXPECT_TRUE(settles([&] { return bar.range->repeat_timer == 0; }));
    EXPECT_EQ(bar.range->pressed_button, 1);
    // A second button while one is held is ignored.
    point_into(bar.range->trough, 20, 7);
    xdotool("click 3");
    windowtest::run_idles();
    EXPECT_EQ(bar.adj->value, 90);
    EXPECT_EQ(bar.range->pressed_button, 1);
    bar.release(1);

    // A held stepper keeps stepping; after the release the value rests.
    point_into(bar.range->step_back, 5, 5);
    xdotool("mousedown 1");
    // Three steps from 90 cannot come from the press alone, so reaching 87 shows that the timer
    // runs.
    EXPECT_TRUE(settles([&] { return bar.adj->value <= 87; })) << bar.adj->value;
    bar.release(1);
    float rested = bar.adj->value;
    // Expects the whole watch period to pass without a change, so this line always takes that long
    // when the test succeeds.
    EXPECT_FALSE(settles([&] { return bar.adj->value != rested; }, kWatch));
    EXPECT_EQ(bar.range->repeat_timer, 0u);
  });
}

// Calls of the scroll bars' timer operation, for whatever range.
int timer_calls = 0;
// The class's own timer operation, kept while counted_timer takes its place.
ilvoboolean (*real_timer)(RuxRange *) = nullptr;

// Counts the call and passes on the real result, so the repeat goes on or ends just as it would
// without the counting.
ilvoboolean counted_timer(RuxRange *range) {
  ++timer_calls;
  return real_timer(range);
}

// A stepper held against a bound ends its repeat at the first tick; one
// held mid-way keeps stepping.  Either way no timeout of the range runs
// once the press is over, the bar is out of its box or destroyed (the
// sanitizers catch one that runs on the freed range).
TEST(Scrollbar, EveryRepeatTimerGoesWithThePress) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    enum Action { RELEASE, TAKE_OUT, DESTROY };
    struct Case {
      const char *name;
      Action action;
      float value;
    };
    // Stepping back from 0 cannot move the value, so the repeat ends by itself; from 50 there is
    // room, and the timer is still active when the press is cut off.
    const std::vector<Case> cases = {
        {"released at the bound", RELEASE, 0},
        {"released while stepping", RELEASE, 50},
        {"taken out of its box at the bound", TAKE_OUT, 0},
        {"taken out while stepping", TAKE_OUT, 50},
        {"destroyed at the bound", DESTROY, 0},
        {"destroyed while stepping", DESTROY, 50},
    };
    for (const Case &c : cases) {
      Bar bar(c.value);
      auto *klass = RUX_RANGE_CLASS(RUX_OBJECT(bar.widget)->klass);
      // The class record is shared by the bars of this type, so the swap outlasts a single bar.
      // The real operation is saved once, while the slot still holds it; saving counted_timer by
      // mistake would make it call itself without end.
      if (!real_timer) real_timer = klass->timer;
      klass->timer = counted_timer;
      point_into(bar.range->step_back, 5, 5);
      timer_calls = 0;
      xdotool("mousedown 1");
      // At least one tick must have come in before the press ends, or the case would pass without
      // a timer ever having run.
      EXPECT_TRUE(settles([&] { return timer_calls >= 1; })) << c.name;
      RuxWidget *held = nullptr;
      switch (c.action) {
        case RELEASE: bar.release(1); break;
        case TAKE_OUT:
          // The container gives up its reference on removal, so the test takes its own first;
          // without it the range read below could already be freed.
          held = bar.widget;
          rux_widget_ref(held);
          rux_container_remove(RUX_CONTAINER(bar.shown.window), bar.widget);
          EXPECT_EQ(bar.range->pressed_button, 0) << c.name << ": the press ends too";
          break;
        case DESTROY: rux_widget_destroy(bar.widget); break;
      }
      // Taken right after the press is over; a timeout that survived would raise the count during
      // the wait that follows.
      int calls = timer_calls;
      scrolltest::run_for(400);
      EXPECT_EQ(timer_calls, calls) << c.name;
      // The bar could not be asked to confirm a release in these cases, but the button is still
      // down on the X server and would spoil the next case's press.
      if (c.action != RELEASE) xdotool("mouseup 1");
      windowtest::run_idles();
      if (held) {
        // Destroys first and drops the test's reference last, so the object stays valid through
        // its own destruction.
        rux_widget_destroy(held);
        rux_widget_unref(held);
      }
      // Puts the class back as it was, so that the next case and other bars start with the real
      // operation.
      klass->timer = real_timer;
    }
  });
}

TEST(Scrollbar, DraggingTheSliderUnderEachPolicy) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      RuxUpdateType policy;
      int digits;
    };
    for (Case c : {Case{RUX_UPDATE_CONTINUOUS, -1}, Case{RUX_UPDATE_DISCONTINUOUS, 2},
                   Case{RUX_UPDATE_DELAYED, -1}}) {
      Bar bar(0);
      rux_range_set_update_policy(bar.range, c.policy);
      // Digits of -1 leave the dragged value unrounded, while 2 rounds it to two decimals.
      bar.range->digits = ilvoint8(c.digits);
      ValueWatch watch(bar.adj);
      point_into(bar.range->slider, 5, 5);
      xdotool("mousedown 1");
      EXPECT_TRUE(settles([&] { return bar.range->pressed_button == 1; }));
      // 40 pixels of the 155 the slider can travel.
      point_into(bar.range->slider, 45, 5);
      EXPECT_TRUE(settles([&] { return bar.adj->value != 0; })) << "policy " << c.policy;
      float expected = 90.0f * 40 / 155;
      // 90 * 40 / 155 is 23.2258, which two decimals turn into 23.23.
      if (c.digits == 2) expected = std::strtof("23.23", nullptr);
      EXPECT_FLOAT_EQ(bar.adj->value, expected) << "policy " << c.policy;
      // The slider started at 14 and follows the pointer under each policy; the policies differ
      // only in when the change is announced.
      EXPECT_TRUE(settles([&] { return x_of(bar.range->slider) == 54; }));
      switch (c.policy) {
        // The value itself is already new at this point under all three policies; the watch counts
        // the announcements. The continuous policy may give several, as one move can arrive in
        // pieces.
        case RUX_UPDATE_CONTINUOUS: EXPECT_GE(watch.count, 1); break;
        case RUX_UPDATE_DISCONTINUOUS:
          EXPECT_FALSE(settles([&] { return watch.count > 0; }, kWatch)) << "nothing while held";
          break;
        default:
          EXPECT_TRUE(settles([&] { return watch.count == 1; })) << "once, after a rest";
          break;
      }
      // Only the discontinuous policy has an announcement left for the release. The other two have
      // made theirs, and a further one would be a duplicate.
      int held = watch.count;
      bar.release(1);
      windowtest::run_idles();
      EXPECT_EQ(watch.count, c.policy == RUX_UPDATE_DISCONTINUOUS ? 1 : held)
          << "policy " << c.policy;
    }
  });
}

TEST(Scrollbar, KeysOfEachOrientation) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *widget;
      unsigned keyval, state;
      float expected;
    };
    const unsigned C = NOX_CONTROL_MASK;
    // The value starts at 50, so 49 and 51 are a step, 40 and 60 a page, 0 and 90 the ends, and 50
    // means that the key is not used there, as with Up on a horizontal bar. Control swaps the
    // roles on scroll bars: Home pages on the horizontal one, Page Up goes to the start on the
    // vertical one. On the horizontal scale Control with an arrow pages.
    const std::vector<Case> cases = {
        {"hscrollbar", XK_Left, 0, 49},         {"hscrollbar", XK_Right, 0, 51},
        {"hscrollbar", XK_Home, 0, 0},          {"hscrollbar", XK_End, 0, 90},
        {"hscrollbar", XK_Home, C, 40},         {"hscrollbar", XK_End, C, 60},
        {"hscrollbar", XK_Up, 0, 50},           {"vscrollbar", XK_Up, 0, 49},
        {"vscrollbar", XK_Down, 0, 51},         {"vscrollbar", XK_Page_Up, 0, 40},
        {"vscrollbar", XK_Page_Down, 0, 60},    {"vscrollbar", XK_Page_Up, C, 0},
        {"vscrollbar", XK_Page_Down, C, 90},    {"vscrollbar", XK_Home, 0, 50},
        {"hscale", XK_Left, 0, 49},             {"hscale", XK_Left, C, 40},
        {"hscale", XK_Right, C, 60},            {"hscale", XK_Home, 0, 0},
        {"hscale", XK_End, 0, 90},              {"hscale", XK_Page_Up, 0, 50},
        {"vscale", XK_Up, 0, 49},               {"vscale", XK_Down, 0, 51},
        {"vscale", XK_Page_Up, 0, 40},          {"vscale", XK_Page_Down, 0, 60},
        {"vscale", XK_Left, 0, 50},
    };
    for (const Case &c : cases) {
      // A new adjustment for each key, so that no case starts from the value the one before left.
      RuxAdjustment *adj = adjustment(50, 0, 100, 1, 10, 10);
      std::string name = c.widget;
      RuxWidget *widget = name == "hscrollbar"   ? rux_hscrollbar_new(adj)
                          : name == "vscrollbar" ? rux_vscrollbar_new(adj)
                          : name == "hscale"     ? rux_hscale_new(adj)
                                                 : rux_vscale_new(adj);
      showntest::Shown shown(widget, 60, 60);
      scrolltest::press_key(widget, c.keyval, c.state);
      EXPECT_EQ(adj->value, c.expected) << c.widget << " key " << std::hex << c.keyval
                                        << " state " << c.state;
    }
  });
}

TEST(Scrollbar, WheelMovesTheValue) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Bar bar(50);
    point_into(bar.range->trough, 100, 7);
    // X reports the wheel as buttons, 5 for down and 4 for up. Only the direction is checked, not
    // the distance.
    xdotool("click 5");
    EXPECT_TRUE(settles([&] { return bar.adj->value > 50; })) << bar.adj->value;
    float down = bar.adj->value;
    xdotool("click 4");
    EXPECT_TRUE(settles([&] { return bar.adj->value < down; })) << bar.adj->value;
  });
}

TEST(Scrollbar, UnrealizeReleasesEveryPartWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *bar = rux_vscrollbar_new(nullptr);
    // The extra reference keeps the bar alive after its window goes out of scope, so that the
    // range's fields can still be read.
    rux_widget_ref(bar);
    {
      showntest::Shown shown(bar, 15, 100);
      // The trough is the widget's own window and not a separate one, so two pointers to it have
      // to be cleared.
      EXPECT_EQ(as_range(bar)->trough, bar->window);
      EXPECT_NE(as_range(bar)->step_back, nullptr);
    }
    // The window is gone by now, and a pointer left in one of these fields would refer to a
    // destroyed part.
    RuxRange *range = as_range(bar);
    EXPECT_EQ(range->trough, nullptr);
    EXPECT_EQ(range->slider, nullptr);
    EXPECT_EQ(range->step_forw, nullptr);
    EXPECT_EQ(range->step_back, nullptr);
    rux_widget_unref(bar);
  });
}

}  // namespace
