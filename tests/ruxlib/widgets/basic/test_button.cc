// Push, toggle, check and radio buttons: sizes and child placement, the
// widget state through presses, releases and crossings, "clicked" and
// "toggled", modes, radio groups, and real clicks through the X server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "support/logcapture.h"

// Drives buttons in two ways. Most tests call the button functions directly and compare state,
// sizes and a journal of emitted signals, which note fills through the handlers that watch
// connects. The last test shows a window and sends pointer input through the X server, waiting
// after each action until the journal shows its effect. The journal is shared by the whole file,
// so it is cleared wherever a later count must not include earlier entries.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

// Entries have the form "name:signal", in the order the handlers ran.
std::vector<std::string> journal;

// One handler serves all signals: the signal's name arrives as the user data. A widget without a
// name is recorded as "?".
void note(RuxWidget *widget, ilvopointer signal) {
  journal.push_back(std::string(widget->name ? widget->name : "?") + ":" +
                    static_cast<const char *>(signal));
}

// Names the widget so that its entries can be told apart, then connects note to each signal. The
// signal strings are kept as user data and must outlive the connection, which the literals passed
// here do.
void watch(RuxWidget *widget, const char *name, std::initializer_list<const char *> signals) {
  rux_widget_set_name(widget, name);
  for (const char *signal : signals)
    rux_signal_connect(RUX_OBJECT(widget), signal, RUX_SIGNAL_FUNC(note),
                       const_cast<char *>(signal));
}

// The comparison yields 0 or 1, so adding it counts the matching entries.
int count(const std::string &entry) {
  int n = 0;
  for (const std::string &e : journal) n += e == entry;
  return n;
}

TEST(Button, SizesLeaveRoomForTheFrameAndTheDefault) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *name;
      int border;
      bool can_default;
      int child_width, child_height;  // 0: no child
      int width, height;
    };
    // The frame takes 3 on each side, giving 6. Being able to be the default adds 11 more, giving
    // 17, and the border is added twice. A child of 30 by 20 with border 1 needs 30 + 6 + 2 = 38
    // by 28; with the default instead it needs 30 + 17 = 47 by 37.
    const Case cases[] = {
        {"empty", 0, false, 0, 0, 6, 6},
        {"can default", 0, true, 0, 0, 17, 17},
        {"border", 3, false, 0, 0, 12, 12},
        {"child", 1, false, 30, 20, 38, 28},
        {"child and default", 0, true, 30, 20, 47, 37},
    };
    for (const Case &c : cases) {
      RuxWidget *button = rux_button_new();
      rux_container_set_border_width(RUX_CONTAINER(button), ilvouint(c.border));
      // The flag has to be set before the request, since the room for the default depends on it.
      if (c.can_default) RUX_WIDGET_SET_FLAGS(button, RUX_CAN_DEFAULT);
      if (c.child_width)
        rux_container_add(RUX_CONTAINER(button), fixed_leaf(c.child_width, c.child_height));
      RuxRequisition size = request(button);
      EXPECT_EQ(size.width, c.width) << c.name;
      EXPECT_EQ(size.height, c.height) << c.name;
      discard(button);
    }
  });
}

TEST(Button, ChildAllocationIsInsideTheFrameAndNeverEmpty) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *name;
      RuxType type;
      bool can_default;
      int width, height;
      RuxAllocation child;
    };
    // A push button has its own window, so its child is placed from 0 and the origin of 100, 200
    // does not appear. A check button draws in its parent's window, so its child starts at 100 +
    // 17 and 200 + 1. The default leaves 50 - 17 = 33 of the width. Where the subtraction goes
    // below 1, as in 5 - 17, the child still gets 1.
    const Case cases[] = {
        {"push", RUX_TYPE_BUTTON, false, 50, 40, {3, 3, 44, 34}},
        {"push, default", RUX_TYPE_BUTTON, true, 50, 40, {9, 9, 33, 23}},
        {"push, too small", RUX_TYPE_BUTTON, true, 5, 5, {9, 9, 1, 1}},
        {"check", RUX_TYPE_CHECK_BUTTON, false, 100, 30, {117, 201, 82, 28}},
        {"check, too small", RUX_TYPE_CHECK_BUTTON, false, 10, 1, {117, 201, 1, 1}},
    };
    for (const Case &c : cases) {
      RuxWidget *button = rux_widget_new(c.type, NULL);
      if (c.can_default) RUX_WIDGET_SET_FLAGS(button, RUX_CAN_DEFAULT);
      RuxWidget *child = fixed_leaf(5, 5);
      rux_container_add(RUX_CONTAINER(button), child);
      // Comes before the allocation, which works with the sizes the request has gathered.
      request(button);
      RuxAllocation area = {100, 200, ilvouint16(c.width), ilvouint16(c.height)};
      rux_widget_size_allocate(button, &area);
      const RuxAllocation &a = child->allocation;
      EXPECT_EQ(a.x, c.child.x) << c.name;
      EXPECT_EQ(a.y, c.child.y) << c.name;
      EXPECT_EQ(a.width, c.child.width) << c.name;
      EXPECT_EQ(a.height, c.child.height) << c.name;
      discard(button);
    }
  });
}

TEST(Button, CheckButtonAddsItsIndicator) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *check = rux_check_button_new();
    RuxRequisition size = request(check);
    // The frame's 6 plus 18 for the indicator. The height of 16 comes from the indicator, since
    // the empty frame alone would need only 6.
    EXPECT_EQ(size.width, 6 + 18);
    EXPECT_EQ(size.height, 16);
    rux_container_add(RUX_CONTAINER(check), fixed_leaf(40, 30));
    size = request(check);
    EXPECT_EQ(size.width, 46 + 18);
    // With a child of 30 the frame's 36 plus 2 exceeds the indicator's height and decides.
    EXPECT_EQ(size.height, 38);
    // In button look it asks for the push button's size alone.
    rux_toggle_button_set_mode(RUX_TOGGLE_BUTTON(check), FALSE);
    // The mode also decides whether the button has a window of its own, and switching back has to
    // restore the flag.
    EXPECT_FALSE(RUX_WIDGET_NO_WINDOW(check));
    size = request(check);
    EXPECT_EQ(size.width, 46);
    EXPECT_EQ(size.height, 36);
    rux_toggle_button_set_mode(RUX_TOGGLE_BUTTON(check), TRUE);
    EXPECT_TRUE(RUX_WIDGET_NO_WINDOW(check));
    discard(check);
  });
}

// Steps: E enter, L leave (with the pointer's record set as the crossing
// events set it), P press, R release, C "clicked" alone.
void run_steps(RuxWidget *button, const char *steps) {
  // Calls the button functions without any events, so a step string such as "EPLR" describes a
  // whole gesture: enter, press, leave, release.
  RuxButton *b = RUX_BUTTON(button);
  for (const char *s = steps; *s; s++) {
    switch (*s) {
      // The pointer's record has to change together with the call, because it decides what a
      // release means: "EPR" clicks while "EPLR" does not.
      case 'E': b->pointer_inside = TRUE; rux_button_enter(b); break;
      case 'L': b->pointer_inside = FALSE; rux_button_leave(b); break;
      case 'P': rux_button_pressed(b); break;
      case 'R': rux_button_released(b); break;
      default: rux_button_clicked(b); break;
    }
  }
}

// The state after the last step and the number of signals over all the steps.
struct StateCase {
  const char *steps;
  RuxStateType state;
  int clicked;
  int toggled;
  // Compared for toggle buttons only.
  bool active;
};

void check_states(RuxType type, const std::vector<StateCase> &cases) {
  for (const StateCase &c : cases) {
    // A new button for each string, so no press or active state carries over from the case before.
    RuxWidget *button = rux_widget_new(type, NULL);
    watch(button, "b", {"clicked", "toggled"});
    journal.clear();
    run_steps(button, c.steps);
    EXPECT_EQ(button->state, c.state) << c.steps;
    EXPECT_EQ(count("b:clicked"), c.clicked) << c.steps;
    EXPECT_EQ(count("b:toggled"), c.toggled) << c.steps;
    if (RUX_IS_TOGGLE_BUTTON(button)) {
      EXPECT_EQ(rux_toggle_button_get_active(RUX_TOGGLE_BUTTON(button)) != 0, c.active)
          << c.steps;
    }
    discard(button);
  }
}

TEST(Button, PushButtonStatesFollowPointerAndButton) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // A press is remembered while the pointer is away: "EPL" looks normal, but coming back in
    // "EPLE" shows the button pressed again. A release counts as a click only with the pointer
    // inside and a press before it, so "EPLR" and a lone "R" emit nothing.
    check_states(RUX_TYPE_BUTTON, {
                                      {"E", RUX_STATE_PRELIGHT, 0, 0, false},
                                      {"EP", RUX_STATE_ACTIVE, 0, 0, false},
                                      {"EPL", RUX_STATE_NORMAL, 0, 0, false},
                                      {"EPLE", RUX_STATE_ACTIVE, 0, 0, false},
                                      {"EPR", RUX_STATE_PRELIGHT, 1, 0, false},
                                      {"EPLR", RUX_STATE_NORMAL, 0, 0, false},
                                      {"EPRL", RUX_STATE_NORMAL, 1, 0, false},
                                      {"C", RUX_STATE_NORMAL, 1, 0, false},
                                      {"R", RUX_STATE_NORMAL, 0, 0, false},
                                  });
  });
}

TEST(Button, ToggleButtonStatesFollowTheActiveStateToo) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // While pressed with the pointer inside, the button shows the opposite of its current setting:
    // an inactive one looks active in "EP", an active one looks normal in "EPRP". Leaving before
    // the release brings the old look back, as in "EPRPL". Prelight appears only with the pointer
    // inside and no press, and "C" toggles without any pointer.
    check_states(RUX_TYPE_TOGGLE_BUTTON, {
                                             {"EP", RUX_STATE_ACTIVE, 0, 0, false},
                                             {"EPR", RUX_STATE_PRELIGHT, 1, 1, true},
                                             {"EPRL", RUX_STATE_ACTIVE, 1, 1, true},
                                             {"EPRP", RUX_STATE_NORMAL, 1, 1, true},
                                             {"EPRPR", RUX_STATE_PRELIGHT, 2, 2, false},
                                             {"EPRPL", RUX_STATE_ACTIVE, 1, 1, true},
                                             {"EPRPLE", RUX_STATE_NORMAL, 1, 1, true},
                                             {"EPLR", RUX_STATE_NORMAL, 0, 0, false},
                                             {"EPLE", RUX_STATE_ACTIVE, 0, 0, false},
                                             {"C", RUX_STATE_ACTIVE, 1, 1, true},
                                             {"CC", RUX_STATE_NORMAL, 2, 2, false},
                                         });
  });
}

TEST(Button, SetActiveEmitsOnlyForAChange) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *toggle = rux_toggle_button_new_with_label("t");
    watch(toggle, "t", {"clicked", "toggled"});
    rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(toggle), FALSE);
    // A new toggle button is inactive, so setting FALSE is no change.
    EXPECT_TRUE(journal.empty());
    rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(toggle), 42);
    // 42 counts as TRUE. "toggled" comes first because it is emitted during the click, before the
    // handler connected to "clicked" gets its turn.
    EXPECT_EQ(journal, (std::vector<std::string>{"t:toggled", "t:clicked"}));
    rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(toggle), TRUE);
    // Setting TRUE after 42 is no change, so the value is compared as a truth value and not as a
    // number.
    EXPECT_EQ(journal.size(), 2u);
    journal.clear();
    discard(toggle);
  });
}

TEST(Button, LabelAndReliefArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *button = rux_widget_new(RUX_TYPE_BUTTON, "label", "Go", "relief", 5, NULL);
    RuxWidget *child = RUX_BIN(button)->child;
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(RUX_IS_LABEL(child));
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(child));
    EXPECT_STREQ(RUX_LABEL(child)->label, "Go");
    // The button keeps a second pointer to its child. It has to follow every add and remove, or it
    // would go on pointing at a widget that is gone.
    EXPECT_EQ(RUX_BUTTON(button)->mirrored_child, child);
    EXPECT_EQ(rux_button_get_relief(RUX_BUTTON(button)), RUX_RELIEF_HALF) << "5 keeps 1";
    RuxArg arg = {};
    arg.name = const_cast<ilvochar *>("label");
    rux_widget_getv(button, 1, &arg);
    EXPECT_STREQ(RUX_VALUE_STRING(arg), "Go");
    // The string read through the argument belongs to the caller, who has to free it.
    ilvo_free(RUX_VALUE_STRING(arg));

    // A child that is not a label is left alone.
    rux_container_remove(RUX_CONTAINER(button), child);
    EXPECT_EQ(RUX_BUTTON(button)->mirrored_child, nullptr);
    RuxWidget *leaf = fixed_leaf(1, 1);
    rux_container_add(RUX_CONTAINER(button), leaf);
    rux_widget_set(button, "label", "ignored", NULL);
    EXPECT_EQ(RUX_BIN(button)->child, leaf);
    // Reuses the argument with its name still set. With no label inside the answer is null, which
    // also replaces the pointer freed above.
    rux_widget_getv(button, 1, &arg);
    EXPECT_EQ(RUX_VALUE_STRING(arg), nullptr);
    // A button holds one child, so with the leaf inside it accepts no further type.
    EXPECT_EQ(rux_container_child_type(RUX_CONTAINER(button)), RUX_TYPE_NONE);
    discard(button);
  });
}

TEST(Button, RadioGroupsHandTheActiveStateOn) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *first = rux_radio_button_new_with_label(nullptr, "one");
    // Made from the first button, so it joins that group, and it starts inactive because the group
    // already has an active member.
    RuxWidget *second = rux_radio_button_new_from_widget(RUX_RADIO_BUTTON(first));
    watch(first, "first", {"clicked", "toggled"});
    watch(second, "second", {"clicked", "toggled"});
    auto active = [](RuxWidget *w) { return rux_toggle_button_get_active(RUX_TOGGLE_BUTTON(w)); };
    EXPECT_TRUE(active(first));
    EXPECT_FALSE(active(second));
    EXPECT_EQ(first->state, RUX_STATE_ACTIVE);
    IlvoSList *group = rux_radio_button_group(RUX_RADIO_BUTTON(first));
    // The members share one list, not equal copies: the pointers themselves are the same.
    EXPECT_EQ(group, rux_radio_button_group(RUX_RADIO_BUTTON(second)));
    EXPECT_EQ(ilvo_slist_length(group), 2u);

    rux_button_clicked(RUX_BUTTON(second));
    EXPECT_TRUE(active(second));
    EXPECT_FALSE(active(first));
    // The old member is switched off before the new one reports its change, so a handler for the
    // second button's "toggled" already finds the first inactive.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:toggled", "first:clicked",
                                                 "second:toggled", "second:clicked"}));
    journal.clear();
    rux_button_clicked(RUX_BUTTON(second));
    // Clicking the active member emits "clicked" but cannot switch it off, as that would leave the
    // group without an active one.
    EXPECT_EQ(journal, (std::vector<std::string>{"second:clicked"}));
    EXPECT_TRUE(active(second));

    // A member that joins through the argument starts inactive; a member
    // that leaves takes itself out of every member's list.
    RuxWidget *third = rux_widget_new(RUX_TYPE_RADIO_BUTTON, "group", first, NULL);
    EXPECT_FALSE(active(third));
    EXPECT_EQ(ilvo_slist_length(rux_radio_button_group(RUX_RADIO_BUTTON(first))), 3u);
    discard(second);
    group = rux_radio_button_group(RUX_RADIO_BUTTON(first));
    EXPECT_EQ(ilvo_slist_length(group), 2u);
    EXPECT_EQ(group, rux_radio_button_group(RUX_RADIO_BUTTON(third)));
    // The discarded button serves only as an address to look for and is not dereferenced.
    EXPECT_EQ(ilvo_slist_find(group, second), nullptr);
    discard(third);
    discard(first);
    journal.clear();
  });
}

TEST(Button, RadioFunctionsCheckTheirMembers) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *radio = rux_radio_button_new(nullptr);
    RuxWidget *check = rux_check_button_new_with_label("not a radio button");
    ruxtest::LogCapture log;
    // The group passed in is the button's own list. The call is refused, so the button remains its
    // only member and stays active.
    rux_radio_button_set_group(RUX_RADIO_BUTTON(radio),
                               rux_radio_button_group(RUX_RADIO_BUTTON(radio)));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `!ilvo_slist_find (group, radio_button)' failed"));
    EXPECT_EQ(ilvo_slist_length(rux_radio_button_group(RUX_RADIO_BUTTON(radio))), 1u);
    EXPECT_TRUE(rux_toggle_button_get_active(RUX_TOGGLE_BUTTON(radio)));
    // The cast passes a check button as a radio button. Both constructors must refuse it and
    // return null instead of making a button without the group that was asked for.
    EXPECT_EQ(rux_radio_button_new_from_widget(reinterpret_cast<RuxRadioButton *>(check)),
              nullptr);
    EXPECT_EQ(rux_radio_button_new_with_label_from_widget(
                  reinterpret_cast<RuxRadioButton *>(check), "x"),
              nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `group == NULL || RUX_IS_RADIO_BUTTON (group)' failed"));
    // One message for each of the three refused calls.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u) << log.dump();
    discard(check);
    discard(radio);
  });
}

// Real input: the X server's events reach the buttons through the event
// dispatch and the grab a pressed button takes.
// Points at dx, dy inside the widget's allocation.
void point_into(RuxWidget *widget, int dx, int dy) {
  // A widget without a window points at its parent's, whose origin is not the widget's corner, so
  // its allocation is added. For a widget with its own window the origin is already the corner,
  // and adding the allocation would count the offset twice.
  ilvoint x = 0, y = 0;
  nox_window_get_origin(widget->window, &x, &y);
  if (RUX_WIDGET_NO_WINDOW(widget)) {
    x += widget->allocation.x;
    y += widget->allocation.y;
  }
  windowtest::warp_pointer(x + dx, y + dy);
}

// Makes the input come from outside the toolkit, so it has to travel through the server and the
// event dispatch to have an effect.
void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

TEST(Button, ClicksThroughTheServer) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *box = rux_vbox_new(FALSE, 10);
    rux_container_add(RUX_CONTAINER(window), box);
    RuxWidget *push = rux_button_new_with_label("Push");
    RuxWidget *check = rux_check_button_new_with_label("Check");
    rux_box_pack_start(RUX_BOX(box), push, FALSE, FALSE, 0);
    rux_box_pack_start(RUX_BOX(box), check, FALSE, FALSE, 0);
    watch(push, "push", {"clicked", "pressed", "released"});
    watch(check, "check", {"toggled"});
    // The corner of the screen keeps the small window well away from 600, 600, where the pointer
    // goes later to be outside.
    rux_widget_set_uposition(window, 0, 0);
    rux_widget_show_all(window);
    // The screen positions used below are only valid once the window is up, so a failure here has
    // to end the test.
    ASSERT_TRUE(windowtest::settles([&] {
      return RUX_WIDGET_MAPPED(check) && nox_window_is_viewable(push->window);
    }));
    // In indicator mode the button draws in its parent's window but has a window of its own for
    // input.
    EXPECT_NE(RUX_TOGGLE_BUTTON(check)->input_window, nullptr);
    EXPECT_EQ(check->window, box->window) << "indicator mode draws into the parent's window";

    point_into(push, 5, 5);
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([] { return count("push:clicked") == 1; }));
    // The pointer is still over the button after the release.
    EXPECT_EQ(push->state, RUX_STATE_PRELIGHT);

    // Released outside: "released" without "clicked"; the grab kept the
    // release for the button.
    journal.clear();
    // The pointer has not moved since the first click, so this press lands on the button again.
    xdotool("mousedown 1");
    EXPECT_TRUE(windowtest::settles([] { return count("push:pressed") == 1; }));
    EXPECT_EQ(push->state, RUX_STATE_ACTIVE);
    // Moved away while the mouse button is still down, the same gesture as "EPLR" in the table of
    // states.
    windowtest::warp_pointer(600, 600);
    xdotool("mouseup 1");
    EXPECT_TRUE(windowtest::settles([] { return count("push:released") == 1; }));
    EXPECT_EQ(count("push:clicked"), 0);
    EXPECT_EQ(push->state, RUX_STATE_NORMAL);

    // Button 3 and double clicks add nothing.
    journal.clear();
    point_into(push, 5, 5);
    xdotool("click 3");
    xdotool("click --repeat 2 --delay 20 1");
    EXPECT_TRUE(windowtest::settles([] { return count("push:clicked") == 2; }));
    // Handles what is still pending before the count, so that an extra press arriving late would
    // be seen.
    windowtest::run_idles();
    // The two quick clicks make two presses: neither button 3 nor the extra event that a double
    // click brings adds a third.
    EXPECT_EQ(count("push:pressed"), 2);

    point_into(check, 5, 5);
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([] { return count("check:toggled") == 1; }));
    EXPECT_TRUE(rux_toggle_button_get_active(RUX_TOGGLE_BUTTON(check)));

    // Switching the look of a realized button rebuilds its windows.
    rux_toggle_button_set_mode(RUX_TOGGLE_BUTTON(check), FALSE);
    // In button look the widget has a window of its own again, apart from its parent's, and needs
    // no separate one for input. It has to stay visible through the change.
    EXPECT_EQ(RUX_TOGGLE_BUTTON(check)->input_window, nullptr);
    EXPECT_NE(check->window, box->window);
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(check));
    // Destroying the toplevel takes the box and both buttons with it.
    rux_widget_destroy(window);
    journal.clear();
  });
}

}  // namespace
