// The keyboard side of a top-level window: the order in which a key is
// offered (focus widget, accelerators, the window's own keys, key
// bindings), Return and space, focus movement with Tab and the arrows, and
// how the focus and default widgets keep their flags in step and are
// forgotten when they leave the window or are destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_test.h"

RUX_TEST_X_SERVER();

namespace {

using namespace windowtest;

std::vector<std::string> trace;

std::string name_of(RuxWidget *widget) { return widget->name ? widget->name : "?"; }

// A focusable widget that records its keys, focus changes and
// activations, and handles the one key it is told to take.
struct Recorder {
  RuxWidget widget;
  ilvouint takes;
};

struct RecorderClass {
  RuxWidgetClass parent_class;
  void (*activate)(RuxWidget *widget);
};

void recorder_activate(RuxWidget *widget) { trace.push_back("activate " + name_of(widget)); }

ilvoint recorder_key_press(RuxWidget *widget, NoxEventKey *event) {
  trace.push_back("key " + name_of(widget));
  return event->keyval == reinterpret_cast<Recorder *>(widget)->takes;
}

ilvoint recorder_key_release(RuxWidget *widget, NoxEventKey *) {
  trace.push_back("release " + name_of(widget));
  return TRUE;
}

ilvoint recorder_focus_in(RuxWidget *widget, NoxEventFocus *) {
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  trace.push_back("in " + name_of(widget));
  return FALSE;
}

ilvoint recorder_focus_out(RuxWidget *widget, NoxEventFocus *) {
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  trace.push_back("out " + name_of(widget));
  return FALSE;
}

void recorder_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->activate_signal =
      rux_signal_new("activate", RUX_RUN_FIRST | RUX_RUN_ACTION, object_class->type,
                     RUX_SIGNAL_OFFSET(RecorderClass, activate), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  static_cast<RecorderClass *>(klass)->activate = recorder_activate;
  widget_class->key_press_event = recorder_key_press;
  widget_class->key_release_event = recorder_key_release;
  widget_class->focus_in_event = recorder_focus_in;
  widget_class->focus_out_event = recorder_focus_out;
}

void recorder_init(ilvopointer object, ilvopointer) {
  RUX_WIDGET_SET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW | RUX_CAN_FOCUS);
}

RuxType recorder_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestRecorder";
    info.object_size = sizeof(Recorder);
    info.class_size = sizeof(RecorderClass);
    info.class_init_func = recorder_class_init;
    info.object_init_func = recorder_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

// A window class with one action signal, which its key bindings emit.
struct KeyWindowClass {
  RuxWindowClass parent_class;
  void (*bound)(RuxWidget *widget);
};

void key_window_bound(RuxWidget *) { trace.push_back("binding"); }

void key_window_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  rux_signal_new("bound", RUX_RUN_LAST | RUX_RUN_ACTION, object_class->type,
                 RUX_SIGNAL_OFFSET(KeyWindowClass, bound), rux_marshal_none__none, RUX_TYPE_NONE,
                 0);
  static_cast<KeyWindowClass *>(klass)->bound = key_window_bound;
}

RuxType key_window_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestKeyWindow";
    info.object_size = sizeof(RuxWindow);
    info.class_size = sizeof(KeyWindowClass);
    info.class_init_func = key_window_class_init;
    type = rux_type_unique(RUX_TYPE_WINDOW, &info);
  }
  return type;
}

constexpr ilvouint kQ = 'q', kZ = 'z', kSpace = 0x20, kReturn = 0xff0d, kKpEnter = 0xff8d,
                   kTab = 0xff09, kIsoLeftTab = 0xfe20, kLeft = 0xff51, kUp = 0xff52,
                   kRight = 0xff53, kDown = 0xff54;

// A shown window with recorders a, b and c in a box.  Tab and z are bound
// to the window's "bound"; q is an accelerator for c's activation.
struct Scene {
  RuxWindow *window;
  RuxWidget *box;
  RuxWidget *a, *b, *c;
  RuxAccelGroup *accels;

  Scene() {
    window = as_window(RUX_WIDGET(rux_type_new(key_window_get_type())));
    box = showtest::new_box(as_widget(window), 0, 0, 100, 100);
    a = add("a");
    b = add("b");
    c = add("c");
    rux_widget_show_all(as_widget(window));
    static bool bound = false;
    if (!bound) {
      RuxBindingSet *set = rux_binding_set_by_class(rux_type_class(key_window_get_type()));
      rux_binding_entry_add_signal(set, kTab, NoxModifierType(0), "bound", 0);
      rux_binding_entry_add_signal(set, kZ, NoxModifierType(0), "bound", 0);
      bound = true;
    }
    accels = rux_accel_group_new();
    rux_window_add_accel_group(window, accels);
    rux_accel_group_add(accels, kQ, NoxModifierType(0), RuxAccelFlags(0), RUX_OBJECT(c),
                        "activate");
    run_idles();
    trace.clear();
  }
  ~Scene() {
    rux_window_remove_accel_group(window, accels);
    rux_accel_group_unref(accels);
    rux_widget_destroy(as_widget(window));
  }

  RuxWidget *add(const char *name) {
    RuxWidget *widget = rux_widget_new(recorder_get_type(), NULL);
    rux_widget_set_name(widget, name);
    rux_container_add(RUX_CONTAINER(box), widget);
    return widget;
  }

  // Delivers a key press as the event dispatch does; answers whether it
  // was handled.
  bool press(ilvouint keyval, ilvouint state = 0, NoxEventType type = NOX_KEY_PRESS) {
    NoxEvent event = {};
    event.key.type = type;
    event.key.window = as_widget(window)->window;
    event.key.keyval = keyval;
    event.key.state = state;
    return rux_widget_event(as_widget(window), &event);
  }
};

using Trace = std::vector<std::string>;

TEST(WindowKeys, OfferedToFocusThenAcceleratorsThenBindings) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    rux_window_set_focus(s.window, s.a);
    trace.clear();

    EXPECT_TRUE(s.press(kQ));
    EXPECT_EQ(trace, (Trace{"key a", "activate c"}));

    trace.clear();
    reinterpret_cast<Recorder *>(s.a)->takes = kQ;
    EXPECT_TRUE(s.press(kQ));
    EXPECT_EQ(trace, (Trace{"key a"}));

    trace.clear();
    EXPECT_TRUE(s.press(kZ));
    EXPECT_EQ(trace, (Trace{"key a", "binding"}));

    trace.clear();
    EXPECT_FALSE(s.press('y'));
    EXPECT_EQ(trace, (Trace{"key a"}));

    // An insensitive focus widget is passed over, also one insensitive
    // through its parent; releases look at the widget's own flag only.
    rux_widget_set_sensitive(s.a, FALSE);
    rux_window_set_focus(s.window, s.a);
    trace.clear();
    EXPECT_TRUE(s.press(kQ));
    EXPECT_EQ(trace, (Trace{"activate c"}));

    rux_widget_set_sensitive(s.a, TRUE);
    rux_widget_set_sensitive(s.box, FALSE);
    rux_window_set_focus(s.window, s.a);
    trace.clear();
    EXPECT_FALSE(s.press('y'));
    EXPECT_TRUE(s.press('y', 0, NOX_KEY_RELEASE));
    EXPECT_EQ(trace, (Trace{"release a"}));
  });
}

// From the X server through the event dispatch.
TEST(WindowKeys, TypedKeysReachTheFocusWidget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    rux_window_set_focus(s.window, s.a);
    XSetInputFocus(nox_display, xid(s.window), RevertToParent, CurrentTime);
    trace.clear();
    output_of("xdotool key q");
    EXPECT_TRUE(settles([] { return trace.size() >= 2; }));
    EXPECT_EQ(trace, (Trace{"key a", "activate c"}));
  });
}

TEST(WindowKeys, ReleasesGoToASensitiveFocusWidget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    EXPECT_FALSE(s.press(kQ, 0, NOX_KEY_RELEASE));
    rux_window_set_focus(s.window, s.b);
    trace.clear();
    EXPECT_TRUE(s.press(kQ, 0, NOX_KEY_RELEASE));
    EXPECT_EQ(trace, (Trace{"release b"}));
  });
}

// Return activates the default widget unless the focus widget receives
// the default itself; without a default it acts as space.
TEST(WindowKeys, ReturnAndSpace) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      ilvouint keyval;
      bool focus_receives_default;
      bool with_default;
      Trace activated;
    } cases[] = {
        {"Return", kReturn, false, true, {"activate b"}},
        {"keypad Enter", kKpEnter, false, true, {"activate b"}},
        {"Return on a default receiver", kReturn, true, true, {"activate a"}},
        {"Return without a default", kReturn, false, false, {"activate a"}},
        {"space", kSpace, false, true, {"activate a"}},
    };
    for (const Case &c : cases) {
      Scene s;
      RUX_WIDGET_SET_FLAGS(s.b, RUX_CAN_DEFAULT);
      if (c.focus_receives_default) RUX_WIDGET_SET_FLAGS(s.a, RUX_RECEIVES_DEFAULT);
      if (c.with_default) rux_window_set_default(s.window, s.b);
      rux_window_set_focus(s.window, s.a);
      trace.clear();
      EXPECT_TRUE(s.press(c.keyval)) << c.what;
      trace.erase(trace.begin());  // the focus widget's "key a"
      EXPECT_EQ(trace, c.activated) << c.what;
    }
    Scene s;
    EXPECT_FALSE(s.press(kSpace)) << "space without a focus widget";
    EXPECT_FALSE(s.press(kReturn)) << "Return without a focus or default widget";
    EXPECT_FALSE(rux_window_activate_focus(s.window));
    EXPECT_FALSE(rux_window_activate_default(s.window));
    RUX_WIDGET_SET_FLAGS(s.c, RUX_CAN_DEFAULT);
    rux_window_set_default(s.window, s.c);
    rux_window_set_focus(s.window, s.b);
    trace.clear();
    EXPECT_TRUE(rux_window_activate_focus(s.window));
    EXPECT_TRUE(rux_window_activate_default(s.window));
    EXPECT_EQ(trace, (Trace{"activate b", "activate c"}));
  });
}

std::vector<RuxDirectionType> directions;

ilvoint note_direction(RuxWidget *, RuxDirectionType direction, ilvopointer) {
  directions.push_back(direction);
  return FALSE;
}

TEST(WindowKeys, NavigationKeysMoveTheFocus) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    rux_signal_connect(RUX_OBJECT(s.window), "focus", RUX_SIGNAL_FUNC(note_direction), nullptr);
    struct Case {
      ilvouint keyval;
      ilvouint state;
      RuxDirectionType direction;
    } cases[] = {
        {kTab, 0, RUX_DIR_TAB_FORWARD},
        {kTab, NOX_SHIFT_MASK, RUX_DIR_TAB_BACKWARD},
        {kIsoLeftTab, 0, RUX_DIR_TAB_FORWARD},
        {kIsoLeftTab, NOX_SHIFT_MASK, RUX_DIR_TAB_BACKWARD},
        {kLeft, 0, RUX_DIR_LEFT},
        {kUp, 0, RUX_DIR_UP},
        {kRight, 0, RUX_DIR_RIGHT},
        {kDown, 0, RUX_DIR_DOWN},
    };
    for (const Case &c : cases) {
      rux_window_set_focus(s.window, s.b);
      directions.clear();
      s.press(c.keyval, c.state);
      EXPECT_EQ(directions, (std::vector<RuxDirectionType>{c.direction}))
          << "key " << std::hex << c.keyval << " state " << c.state;
    }
  });
}

// Tab on the last widget leaves the tree: the focus goes and the key is
// offered to the key bindings; the next Tab starts from the first widget.
TEST(WindowKeys, TabLeavesTheEndOfTheTree) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    EXPECT_TRUE(s.press(kTab));
    EXPECT_EQ(s.window->focus_widget, s.a);
    EXPECT_TRUE(s.press(kTab));
    EXPECT_TRUE(s.press(kTab));
    EXPECT_EQ(s.window->focus_widget, s.c);
    trace.clear();
    EXPECT_TRUE(s.press(kTab));
    EXPECT_EQ(s.window->focus_widget, nullptr);
    EXPECT_EQ(RUX_CONTAINER(s.window)->focus_child, nullptr);
    EXPECT_FALSE(RUX_WIDGET_HAS_FOCUS(s.c));
    EXPECT_EQ(trace, (Trace{"key c", "out c", "binding"}));
    EXPECT_TRUE(s.press(kTab));
    EXPECT_EQ(s.window->focus_widget, s.a);
  });
}

// A window may be its own focus widget; keys and focus changes must not go
// round in circles.
TEST(WindowKeys, WindowThatIsItsOwnFocusWidget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    RuxWidget *window = as_widget(s.window);
    RUX_WIDGET_SET_FLAGS(window, RUX_CAN_FOCUS);
    rux_window_set_focus(s.window, window);
    EXPECT_EQ(s.window->focus_widget, window);
    EXPECT_TRUE(s.press(kZ));
    EXPECT_EQ(trace, (Trace{"binding"}));
    EXPECT_FALSE(s.press('y'));
    EXPECT_FALSE(s.press('y', 0, NOX_KEY_RELEASE));
    NoxEvent focus = {};
    focus.focus_change.type = NOX_FOCUS_CHANGE;
    focus.focus_change.in = TRUE;
    rux_widget_event(window, &focus);
    focus.focus_change.in = FALSE;
    rux_widget_event(window, &focus);
    rux_window_set_focus(s.window, nullptr);
  });
}

int set_focus_emissions = 0;
void count_set_focus(RuxWidget *, RuxWidget *) { set_focus_emissions++; }

TEST(WindowKeys, FocusFlagsAndEmissions) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    rux_signal_connect(RUX_OBJECT(s.window), "set_focus", RUX_SIGNAL_FUNC(count_set_focus),
                       nullptr);
    rux_window_set_focus(s.window, s.a);
    EXPECT_EQ(trace, (Trace{"in a"}));
    rux_window_set_focus(s.window, s.a);
    EXPECT_EQ(set_focus_emissions, 1) << "focus already there";

    // The window lost the X focus: setting the same widget again counts.
    RUX_WIDGET_UNSET_FLAGS(s.a, RUX_HAS_FOCUS);
    rux_window_set_focus(s.window, s.a);
    EXPECT_EQ(set_focus_emissions, 2);

    trace.clear();
    rux_window_set_focus(s.window, s.b);
    EXPECT_EQ(trace, (Trace{"out a", "in b"}));
    rux_window_set_focus(s.window, nullptr);
    EXPECT_EQ(s.window->focus_widget, nullptr);
    EXPECT_FALSE(RUX_WIDGET_HAS_FOCUS(s.b));
    rux_window_set_focus(s.window, nullptr);
    EXPECT_EQ(set_focus_emissions, 4);

    // The window's own focus changes reach the focus widget.
    rux_window_set_focus(s.window, s.c);
    trace.clear();
    NoxEvent focus = {};
    focus.focus_change.type = NOX_FOCUS_CHANGE;
    focus.focus_change.window = as_widget(s.window)->window;
    rux_widget_event(as_widget(s.window), &focus);
    focus.focus_change.in = TRUE;
    rux_widget_event(as_widget(s.window), &focus);
    rux_widget_event(as_widget(s.window), &focus);
    EXPECT_EQ(trace, (Trace{"out c", "in c"}));

    // A hidden window ignores the focus coming in.
    rux_widget_hide(as_widget(s.window));
    focus.focus_change.in = FALSE;
    rux_widget_event(as_widget(s.window), &focus);
    trace.clear();
    focus.focus_change.in = TRUE;
    rux_widget_event(as_widget(s.window), &focus);
    EXPECT_EQ(trace, (Trace{}));

    ruxtest::LogCapture log;
    RUX_WIDGET_UNSET_FLAGS(s.a, RUX_CAN_FOCUS);
    rux_window_set_focus(s.window, s.a);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_WIDGET_CAN_FOCUS (focus)")) << log.dump();
    EXPECT_EQ(s.window->focus_widget, s.c);
  });
}

int default_draws = 0;
void count_draw_default(RuxWidget *, ilvopointer) { default_draws++; }

// A focused widget that receives the default shows itself as the default
// while it has the focus.
TEST(WindowKeys, DefaultMarkingFollowsTheFocus) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    for (RuxWidget *w : {s.a, s.b, s.c}) {
      RUX_WIDGET_SET_FLAGS(w, RUX_CAN_DEFAULT);
      rux_signal_connect(RUX_OBJECT(w), "draw_default", RUX_SIGNAL_FUNC(count_draw_default),
                         nullptr);
    }
    RUX_WIDGET_SET_FLAGS(s.b, RUX_RECEIVES_DEFAULT);
    rux_window_set_default(s.window, s.c);
    EXPECT_EQ(default_draws, 1);
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(s.c));

    rux_window_set_focus(s.window, s.b);
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(s.b));
    EXPECT_FALSE(RUX_WIDGET_HAS_DEFAULT(s.c));
    rux_window_set_focus(s.window, s.a);
    EXPECT_FALSE(RUX_WIDGET_HAS_DEFAULT(s.b));
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(s.c));
    rux_window_set_focus(s.window, s.b);
    rux_window_set_focus(s.window, nullptr);
    EXPECT_FALSE(RUX_WIDGET_HAS_DEFAULT(s.b));
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(s.c));

    default_draws = 0;
    rux_window_set_default(s.window, s.c);
    EXPECT_EQ(default_draws, 0) << "unchanged";
    rux_window_set_default(s.window, nullptr);
    EXPECT_EQ(default_draws, 1);
    EXPECT_FALSE(RUX_WIDGET_HAS_DEFAULT(s.c));
    EXPECT_EQ(s.window->default_widget, nullptr);

    ruxtest::LogCapture log;
    RUX_WIDGET_UNSET_FLAGS(s.a, RUX_CAN_DEFAULT);
    rux_window_set_default(s.window, s.a);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_WIDGET_CAN_DEFAULT (default_widget)"))
        << log.dump();
    EXPECT_EQ(s.window->default_widget, nullptr);
  });
}

// No focus or default pointer outlives the widget's place in the window.
TEST(WindowKeys, LeavingTheWindowClearsFocusAndDefault) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    RUX_WIDGET_SET_FLAGS(s.c, RUX_CAN_DEFAULT);
    rux_window_set_focus(s.window, s.a);
    rux_window_set_default(s.window, s.c);
    rux_container_remove(RUX_CONTAINER(s.box), s.a);
    EXPECT_EQ(s.window->focus_widget, nullptr);
    EXPECT_EQ(s.window->default_widget, s.c);

    // Leaving with an ancestor counts too.
    rux_window_set_focus(s.window, s.b);
    rux_widget_ref(s.box);
    rux_container_remove(RUX_CONTAINER(s.window), s.box);
    EXPECT_EQ(s.window->focus_widget, nullptr);
    EXPECT_EQ(s.window->default_widget, nullptr);
    rux_widget_destroy(s.box);
    rux_widget_unref(s.box);
  });
}

// A recorder outside the window, held by the test alone, so that its
// destruction frees it.
RuxWidget *outsider(const char *name) {
  RuxWidget *widget = rux_widget_new(recorder_get_type(), NULL);
  rux_widget_set_name(widget, name);
  RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_DEFAULT);
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  return widget;
}

void free_widget(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

// The focus and default widgets may live outside the window; destroying
// one makes the window forget it as leaving the window would, so the next
// key reaches no freed widget.  A widget that stopped being either, or
// whose window went first, is destroyed without a word to the window.
TEST(WindowKeys, DestroyedOutsideFocusAndDefaultAreForgotten) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    {
      Scene s;
      RuxWidget *focus = outsider("x");
      RuxWidget *fallback = outsider("y");
      RuxWidget *former = outsider("z");
      rux_window_set_default(s.window, former);
      rux_window_set_default(s.window, fallback);
      rux_window_set_focus(s.window, focus);
      free_widget(focus);
      EXPECT_EQ(s.window->focus_widget, nullptr);
      EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(fallback));

      trace.clear();
      EXPECT_FALSE(s.press(kSpace));
      EXPECT_TRUE(s.press(kReturn));
      EXPECT_EQ(trace, (Trace{"activate y"}));

      free_widget(former);
      EXPECT_EQ(s.window->default_widget, fallback);
      free_widget(fallback);
      EXPECT_EQ(s.window->default_widget, nullptr);
      trace.clear();
      EXPECT_FALSE(s.press(kReturn));
      EXPECT_EQ(trace, Trace{});
    }

    RuxWidget *focus = outsider("x");
    RuxWidget *fallback = outsider("y");
    {
      Scene s;
      rux_window_set_focus(s.window, focus);
      rux_window_set_default(s.window, fallback);
    }
    free_widget(focus);
    free_widget(fallback);
  });
}

}  // namespace
