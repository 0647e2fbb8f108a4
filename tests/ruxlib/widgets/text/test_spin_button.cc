// The spin button's value logic: the text written with its digits, steps
// with and without wrap, snapping, the two update policies, rounding to
// an integer, the numeric filter against typed keys, the keyboard's steps
// with climbing, and the object arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ruxlib/core/toolkit_child.h"
#include "support/logcapture.h"

// Builds spin buttons in a child process, drives them through calls and hand-made key events, and
// reads back the adjustment's value and the entry's text. Those two can differ: the adjustment
// holds the number, while the text is a rounded rendering or something typed that has not been
// parsed yet. The table tests build a new widget for each row, so no row inherits the value, flags
// or text of another. The toolkit has to be started inside the child before the first widget is
// made.
RUX_TEST_X_SERVER();

namespace {

RuxSpinButton *spin_of(RuxWidget *widget) { return RUX_SPIN_BUTTON(widget); }
RuxAdjustment *adj_of(RuxWidget *widget) { return spin_of(widget)->adjustment; }
std::string text_of(RuxWidget *widget) { return rux_entry_get_text(RUX_ENTRY(widget)); }

// The climb rate comes last here so that it can default to 0, but the constructor takes it before
// the digits. With the default, repeated steps don't grow; only the climbing test passes a rate.
RuxWidget *spin_with(ilvofloat value, ilvofloat lower, ilvofloat upper, ilvofloat step,
                     ilvofloat page, ilvouint digits, ilvofloat climb = 0) {
  auto *adjustment = RUX_ADJUSTMENT(rux_adjustment_new(value, lower, upper, step, page, 0));
  return rux_spin_button_new(adjustment, climb, digits);
}

// Passes a key press straight to the widget, without the server, and returns whether the widget
// handled it. The time matters: a press bearing the time of the last release counts as a keyboard
// repetition, so separate presses need times of their own. The string is lent for the call only.
ilvoint send_key(RuxWidget *widget, ilvouint keyval, ilvouint state, const char *string,
                 ilvouint32 time = 0) {
  NoxEventKey key = {};
  key.type = NOX_KEY_PRESS;
  key.keyval = keyval;
  key.state = state;
  key.time = time;
  key.string = const_cast<ilvochar *>(string);
  // Keys such as Up come with a null string, which strlen must not be given.
  key.length = string ? ilvoint(std::strlen(string)) : 0;
  return rux_widget_event(widget, reinterpret_cast<NoxEvent *>(&key));
}

// Sets the release time that later presses are compared with; send_key with the same time then
// acts as a repetition.
void release_key(RuxWidget *widget, ilvouint keyval, ilvouint32 time) {
  NoxEventKey key = {};
  key.type = NOX_KEY_RELEASE;
  key.keyval = keyval;
  key.time = time;
  rux_widget_event(widget, reinterpret_cast<NoxEvent *>(&key));
}

}  // namespace

TEST(SpinButton, TextShowsTheValueWithItsDigits) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = spin_with(2.5f, -10, 10, 0.5f, 2, 2);
    EXPECT_EQ(text_of(widget), "2.50");
    rux_spin_button_set_digits(spin_of(widget), 0);
    // 2.5 is an exact tie and is written as its even neighbour 2, not 3. Rounding to an integer
    // through rux_spin_button_get_value_as_int differs: there 2.5 gives 3.
    EXPECT_EQ(text_of(widget), "2");  // the text follows the digits
    rux_spin_button_set_value(spin_of(widget), -3.25f);
    EXPECT_EQ(text_of(widget), "-3");
    // A value equal within 1e-5 changes nothing but repairs the text.
    rux_entry_set_text(RUX_ENTRY(widget), "garbage");
    rux_spin_button_set_value(spin_of(widget), -3.250001f);
    EXPECT_EQ(text_of(widget), "-3");
    EXPECT_FLOAT_EQ(adj_of(widget)->value, -3.25f);
    ruxtest::LogCapture log;
    // The limit is exclusive, so 5 is the largest count accepted. The constructor below applies
    // the same limit and returns null instead of a widget.
    rux_spin_button_set_digits(spin_of(widget), 6);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "digits < 6")) << log.dump();
    EXPECT_EQ(rux_spin_button_new(nullptr, 0, 6), nullptr);
    rux_widget_destroy(widget);
  });
}

TEST(SpinButton, StepsWrapAndLimits) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // An increment of 0 with a step direction means the adjustment's own step of 1. With 2.5 the
    // same directions move by that amount instead: 5 becomes 7.5 forward and 2.5 backward.
    struct Case {
      const char *what;
      ilvofloat from;
      bool wrap;
      RuxSpinType direction;
      ilvofloat increment;
      ilvofloat want;
    };
    // Bounds 0 and 10, step 1, page 4.
    const Case cases[] = {
        {"step up", 5, false, RUX_SPIN_STEP_FORWARD, 0, 6},
        {"step down", 5, false, RUX_SPIN_STEP_BACKWARD, 0, 4},
        {"page up stops at the bound", 8, false, RUX_SPIN_PAGE_FORWARD, 0, 10},
        {"page down stops at the bound", 2, false, RUX_SPIN_PAGE_BACKWARD, 0, 0},
        {"up at the bound stays", 10, false, RUX_SPIN_STEP_FORWARD, 0, 10},
        {"wrap: up from the bound", 10, true, RUX_SPIN_STEP_FORWARD, 0, 0},
        {"wrap: up from within 1e-5", 9.999995f, true, RUX_SPIN_STEP_FORWARD, 0, 0},
        {"wrap: up from just below stops", 9.5f, true, RUX_SPIN_STEP_FORWARD, 0, 10},
        {"wrap: down from the bound", 0, true, RUX_SPIN_STEP_BACKWARD, 0, 10},
        {"home", 7, false, RUX_SPIN_HOME, 0, 0},
        {"end", 7, false, RUX_SPIN_END, 0, 10},
        {"another step size is user-defined", 5, false, RUX_SPIN_STEP_FORWARD, 2.5f, 7.5f},
        {"and backward negated", 5, false, RUX_SPIN_STEP_BACKWARD, 2.5f, 2.5f},
        {"user-defined", 5, false, RUX_SPIN_USER_DEFINED, -1.5f, 3.5f},
        {"user-defined of 0 does nothing", 5, false, RUX_SPIN_USER_DEFINED, 0, 5},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = spin_with(c.from, 0, 10, 1, 4, 1);
      rux_spin_button_set_wrap(spin_of(widget), c.wrap);
      // Wrapping needs a value that is already at the bound. From 9.5 a step of 1 stops at 10 even
      // with wrap on, and only a further step goes to 0. 9.999995 is 0.000005 short of 10, inside
      // the tolerance of 1e-5, and so wraps at once.
      rux_spin_button_spin(spin_of(widget), c.direction, c.increment);
      EXPECT_NEAR(adj_of(widget)->value, c.want, 1e-4) << c.what;
      rux_widget_destroy(widget);
    }
  });
}

TEST(SpinButton, ParsingSnappingAndRounding) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The starting value 4 is what a rejected text falls back to. The step is set per row because
    // it is the spacing of the ticks that snapping rounds to.
    struct Case {
      const char *what;
      const char *text;
      RuxSpinButtonUpdatePolicy policy;
      bool snap;
      ilvofloat step;
      ilvofloat want_value;
      const char *want_text;
    };
    // Bounds 0 and 10, current value 4, two digits.
    const Case cases[] = {
        {"always: a number", "6.5", RUX_UPDATE_ALWAYS, false, 0.5f, 6.5f, "6.50"},
        {"always: clamped", "42", RUX_UPDATE_ALWAYS, false, 0.5f, 10, "10.00"},
        {"always: trailing letters ignored", "3x", RUX_UPDATE_ALWAYS, false, 0.5f, 3, "3.00"},
        {"if valid: a number", "6.5", RUX_UPDATE_IF_VALID, false, 0.5f, 6.5f, "6.50"},
        {"if valid: trailing letters restore", "3x", RUX_UPDATE_IF_VALID, false, 0.5f, 4,
         "4.00"},
        {"if valid: out of bounds restores", "11", RUX_UPDATE_IF_VALID, false, 0.5f, 4, "4.00"},
        {"same value repairs the text", "4.000", RUX_UPDATE_ALWAYS, false, 0.5f, 4, "4.00"},
        {"snap: an exact half rounds up", "0.75", RUX_UPDATE_ALWAYS, true, 0.5f, 1, "1.00"},
        {"snap: down", "0.7", RUX_UPDATE_ALWAYS, true, 0.5f, 0.5f, "0.50"},
        {"snap: a step of 0 keeps the value", "0.7", RUX_UPDATE_ALWAYS, true, 0, 0.7f, "0.70"},
        {"snap: a negative step keeps it too", "0.7", RUX_UPDATE_ALWAYS, true, -1, 0.7f,
         "0.70"},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = spin_with(4, 0, 10, c.step, 2, 2);
      rux_spin_button_set_update_policy(spin_of(widget), c.policy);
      // The field is written directly because the setter snaps at once, as the end of this test
      // shows. This way the update below is the first to parse the row's text.
      spin_of(widget)->snap_to_ticks = c.snap;
      rux_entry_set_text(RUX_ENTRY(widget), c.text);
      // With ticks 0.5 apart, 0.75 is 1.5 ticks and goes up to 2 ticks, 1.00, while 0.7 is 1.4
      // ticks and goes down to 1 tick, 0.50.
      rux_spin_button_update(spin_of(widget));
      EXPECT_NEAR(adj_of(widget)->value, c.want_value, 1e-5) << c.what;
      // Aimed at the row with a step of 0: dividing by it gives infinity, and infinity times 0 is
      // NaN.
      EXPECT_FALSE(std::isnan(adj_of(widget)->value)) << c.what;
      EXPECT_EQ(text_of(widget), c.want_text) << c.what;
      rux_widget_destroy(widget);
    }
    // Switching snapping on snaps the value of the text.
    RuxWidget *widget = spin_with(0, 0, 10, 0.5f, 2, 2);
    rux_entry_set_text(RUX_ENTRY(widget), "2.3");
    // The value was created as 0, so 2.5 can only come from the text: 2.3 is 4.6 ticks of 0.5,
    // rounded to 5.
    rux_spin_button_set_snap_to_ticks(spin_of(widget), TRUE);
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 2.5f);
    struct Round {
      ilvofloat value;
      ilvoint want;
    };
    // Halves go towards positive infinity, as in floor(value + 0.5): -2.5 gives -2, while -2.6
    // gives floor(-2.1), which is -3.
    for (Round r : {Round{2.5f, 3}, Round{-2.5f, -2}, Round{2.4f, 2}, Round{-2.6f, -3}}) {
      // The button was built with a lower bound of 0, which the negative rows would break. Both
      // fields are plain assignments, so no signal is sent and the text keeps its old content; the
      // integer has to come from the value.
      adj_of(widget)->lower = -10;
      adj_of(widget)->value = r.value;
      EXPECT_EQ(rux_spin_button_get_value_as_int(spin_of(widget)), r.want) << r.value;
    }
    rux_widget_destroy(widget);
  });
}

TEST(SpinButton, NumericFilterAgainstTypedKeys) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *text;  // before typing
      ilvoint position;
      const char *typed;
      const char *want;
    };
    // Two digits, bounds far apart; the text is set directly.
    const Case cases[] = {
        {"12", 2, "3", "123"},
        {"12", 0, "-", "-12"},
        {"12", 1, "-", "12"},      // a sign only at the start
        {"-12", 0, "5", "-12"},    // nothing in front of a sign
        {"-12", 3, "+", "-12"},    // one sign
        {"12", 2, ".", "12."},
        {"1.2", 3, ".", "1.2"},    // a second decimal point
        {"123", 0, ".", "123"},    // it would leave three decimals
        {"12", 1, ".", "1.2"},
        {"12", 2, "a", "12"},      // letters never
        {"1.25", 4, "7", "1.257"}, // digits behind the point are not counted
    };
    for (const Case &c : cases) {
      RuxWidget *widget = spin_with(0, -1000, 1000, 1, 10, 2);
      rux_entry_set_text(RUX_ENTRY(widget), c.text);
      rux_spin_button_set_numeric(spin_of(widget), TRUE);
      // The position refers to the text just set, and the filter's answer depends on it: a minus
      // sign is taken at 0 in "12" but refused at 1.
      rux_entry_set_position(RUX_ENTRY(widget), c.position);
      // The cast to an unsigned type keeps a character above 127 from being sign-extended into a
      // huge key value.
      send_key(widget, ilvouchar(c.typed[0]), 0, c.typed);
      EXPECT_EQ(text_of(widget), c.want) << c.text << " + " << c.typed << " @" << c.position;
      rux_widget_destroy(widget);
    }
    // With no digits a decimal point is never taken; without numeric any text is.
    RuxWidget *widget = spin_with(0, -1000, 1000, 1, 10, 0);
    rux_spin_button_set_numeric(spin_of(widget), TRUE);
    // -1 puts the cursor at the end, so the x typed later lands behind the 0.
    rux_entry_set_position(RUX_ENTRY(widget), -1);
    send_key(widget, '.', 0, ".");
    EXPECT_EQ(text_of(widget), "0");
    rux_spin_button_set_numeric(spin_of(widget), FALSE);
    send_key(widget, 'x', 0, "x");
    EXPECT_EQ(text_of(widget), "0x");
    rux_widget_destroy(widget);
  });
}

TEST(SpinButton, KeysStepAndClimb) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    constexpr ilvouint kUp = 0xff52, kDown = 0xff54, kPageUp = 0xff55, kPageDown = 0xff56;
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *widget = spin_with(50, 0, 100, 1, 10, 1, 0.5f);
    rux_container_add(RUX_CONTAINER(window), widget);
    // Without the focus Up and Down are left to others.
    EXPECT_FALSE(send_key(widget, kUp, 0, nullptr, 1));
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 50);
    rux_widget_grab_focus(widget);
    // The window is never shown, so no focus event from the server can be counted on; the flag is
    // set by hand.
    RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
    EXPECT_TRUE(send_key(widget, kUp, 0, nullptr, 1));
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 51);
    EXPECT_TRUE(send_key(widget, kDown, 0, nullptr, 2));
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 50);
    // The keyboard's repetitions (a press at the time of the last release)
    // climb: five counted, the sixth grows the step by the climb rate.
    release_key(widget, kUp, 100);
    // The first six presses move by 1, from 50 to 56. The sixth raises the step only after its own
    // move, so the seventh is the first to use 1.5 and ends at 57.5.
    for (int i = 0; i < 7; i++) send_key(widget, kUp, 0, nullptr, 100);
    EXPECT_FLOAT_EQ(spin_of(widget)->timer_step, 1.5f);
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 50 + 6 * 1 + 1.5f);
    // A new time ends the repetition. The page of 10 is unaffected by the climbed step: 57.5
    // becomes 67.5.
    EXPECT_TRUE(send_key(widget, kPageUp, 0, nullptr, 200));
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 67.5f);
    // With Control the page keys jump to the bounds instead of moving by a page.
    EXPECT_TRUE(send_key(widget, kPageDown, NOX_CONTROL_MASK, nullptr, 201));
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 0);
    EXPECT_TRUE(send_key(widget, kPageUp, NOX_CONTROL_MASK, nullptr, 202));
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 100);
    // Typed text is parsed before a step.
    rux_entry_set_text(RUX_ENTRY(widget), "20");
    // Had the text been ignored, the value would have stayed at its bound of 100. The move is 1
    // and not 1.5, so the climbed step is gone too.
    send_key(widget, kUp, 0, nullptr, 203);
    EXPECT_FLOAT_EQ(adj_of(widget)->value, 21);
    rux_widget_destroy(window);
  });
}

TEST(SpinButton, ArgumentsAndAdjustments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = spin_with(3, 0, 10, 1, 2, 1);
    // The value is written as 4.0 because a variable argument list carries floating-point numbers
    // as double. The NULL ends the list.
    rux_object_set(RUX_OBJECT(widget), "RuxSpinButton::digits", 3, "RuxSpinButton::wrap", TRUE,
                   "RuxSpinButton::value", 4.0, NULL);
    EXPECT_EQ(text_of(widget), "4.000");
    EXPECT_TRUE(spin_of(widget)->wrap);
    // A shared adjustment: both spin buttons follow it; one destroyed
    // leaves the other working.
    RuxAdjustment *shared = adj_of(widget);
    // The value belongs to the adjustment and the digits to each button, so one change to 7 is
    // written as "7.000" in the first and "7" in the second.
    RuxWidget *other = rux_spin_button_new(shared, 0, 0);
    rux_adjustment_set_value(shared, 7);
    EXPECT_EQ(text_of(widget), "7.000");
    EXPECT_EQ(text_of(other), "7");
    rux_widget_destroy(widget);
    // The second button keeps the adjustment alive after the first is gone. A handler left
    // connected by the destroyed button would be called by this change.
    rux_adjustment_set_value(shared, 8);
    EXPECT_EQ(text_of(other), "8");
    // A NULL adjustment installs an all-zero one.
    rux_object_set(RUX_OBJECT(other), "RuxSpinButton::adjustment", NULL, NULL);
    ASSERT_NE(adj_of(other), nullptr);
    EXPECT_NE(adj_of(other), shared);
    EXPECT_FLOAT_EQ(adj_of(other)->upper, 0);
    rux_widget_destroy(other);
  });
}
