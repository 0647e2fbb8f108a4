// Event dispatch: events are put on the layer's queue and dispatched by the
// main loop as X events would be.  Crossing compression, the grab stack and
// where grabbed pointer events go, key snoopers, propagation up the parents,
// delete and destroy requests, the mouse wheel over scrolled windows and
// ranges, and the current event.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

// Builds events by hand, queues them through dispatch and compares what the handlers wrote down
// with the order expected. A test makes its widgets, hooks them up with watch, whose recorder adds
// a line to the journal for each signal, and then dispatches. Snoopers, wheel changes and the
// current event have recorders of their own. The journal, the widget names and the other records
// are globals of the file, and each test body runs through ruxtest::in_child and starts the
// toolkit itself. Widgets need their windows before an event can be built for them, so mapping
// comes first.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

// "<widget>:<signal>" in the order the signals ran.
std::vector<std::string> journal;
// Filled by watch and looked up by address. A widget that was never watched gets an empty name
// here, so its journal line would begin with the colon.
std::map<RuxWidget *, std::string> names;
// Widgets whose recorders answer TRUE.
std::vector<RuxWidget *> stoppers;

// One handler serves all signals, because the user data is the signal's own name. The line is
// written before the answer is worked out, so a widget in stoppers still appears in the journal
// itself.
ilvoint record(RuxWidget *widget, NoxEvent *, ilvopointer signal) {
  journal.push_back(names[widget] + ":" + static_cast<const char *>(signal));
  return std::find(stoppers.begin(), stoppers.end(), widget) != stoppers.end();
}

// The name pointers are stored as user data and not copied, so they have to be literals or live as
// long as the widget. A second call for a widget adds handlers to those it has; naming a signal
// twice would journal it twice.
void watch(RuxWidget *widget, const std::string &name, std::initializer_list<const char *> signals) {
  names[widget] = name;
  for (const char *signal : signals)
    rux_signal_connect(RUX_OBJECT(widget), signal, RUX_SIGNAL_FUNC(record),
                       const_cast<char *>(signal));
}

// Every event the server owes us for earlier requests is dispatched too.
void drain() {
  // Waits until the server has handled the requests sent so far, so that the events they cause
  // have arrived before the loop asks for pending ones. False keeps those events in the queue
  // instead of discarding them.
  XSync(nox_display, False);
  while (rux_events_pending()) rux_main_iteration_do(FALSE);
}

// Queues the events back to back and dispatches them; the journal then
// holds only what they caused.
void dispatch(std::vector<NoxEvent> events) {
  // Mapping and showing produce real events. They are dispatched before the journal is cleared, or
  // they would be mixed with the ones under test.
  drain();
  journal.clear();
  // All events are queued before the first is dispatched. The crossing tests depend on this, since
  // an enter and a leave can only cancel each other while both are waiting.
  for (NoxEvent event : events) nox_event_put(&event);
  drain();
}

// The window is read now, so the widget must have one already. Fields other than the type and the
// window stay zero.
NoxEvent crossing(NoxEventType type, RuxWidget *widget) {
  NoxEvent event = {};
  event.crossing.type = type;
  event.crossing.window = widget->window;
  return event;
}

// Number 1 is an ordinary press; the wheel test passes 4 and 5 for up and down.
NoxEvent button(NoxEventType type, RuxWidget *widget, ilvouint number = 1) {
  NoxEvent event = {};
  event.button.type = type;
  event.button.window = widget->window;
  event.button.button = number;
  return event;
}

// Serves event types for which the type and the window are enough, among them NOX_NOTHING, which
// the tests use to keep two crossings from being neighbours in the queue. An exposure needs its
// area added afterwards.
NoxEvent plain(NoxEventType type, RuxWidget *widget) {
  NoxEvent event = {};
  event.any.type = type;
  event.any.window = widget->window;
  return event;
}

NoxEvent key(NoxEventType type, RuxWidget *widget) {
  NoxEvent event = {};
  event.key.type = type;
  event.key.window = widget->window;
  // For a Latin letter the key value equals its character code, so the plain character will do.
  event.key.keyval = 'a';
  return event;
}

using Journal = std::vector<std::string>;

// A top-level box at (0, 0) with two leaves, mapped.
struct Scene {
  // The initialisers run in the order of declaration, so top exists before the leaves take it as
  // their parent.
  RuxWidget *top = new_box(nullptr, 0, 0, 200, 100);
  RuxWidget *a = new_leaf(top, 10, 10, 30, 30);
  RuxWidget *b = new_leaf(top, 60, 10, 30, 30);
  Scene() {
    // All three are shown first, so that mapping the top-level box finds its children visible.
    for (RuxWidget *widget : {top, a, b}) rux_widget_show(widget);
    rux_widget_map(top);
    watch(top, "top", {"enter_notify_event", "leave_notify_event", "button_press_event"});
    watch(a, "a", {"enter_notify_event", "leave_notify_event", "button_press_event"});
    watch(b, "b", {"enter_notify_event", "leave_notify_event", "button_press_event"});
  }
  ~Scene() { discard(top); }
};

// Only neighbours in the queue that belong to one window and form a pair cancel out; a different
// window, a repeated type or an event between them keeps both. The last case also shows that a
// press climbs to the parent while crossings stay with the widget, though top listens for them as
// well.
TEST(EventDispatch, AnEnterAndLeaveOfOneWindowBackToBackAreBothDropped) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    struct Case {
      const char *what;
      std::vector<NoxEvent> events;
      Journal expected;
    } cases[] = {
        {"enter then leave",
         {crossing(NOX_ENTER_NOTIFY, scene.a), crossing(NOX_LEAVE_NOTIFY, scene.a)},
         {}},
        {"leave then enter",
         {crossing(NOX_LEAVE_NOTIFY, scene.a), crossing(NOX_ENTER_NOTIFY, scene.a)},
         {}},
        {"enter and leave of two windows",
         {crossing(NOX_ENTER_NOTIFY, scene.a), crossing(NOX_LEAVE_NOTIFY, scene.b)},
         {"a:enter_notify_event", "b:leave_notify_event"}},
        {"two enters",
         {crossing(NOX_ENTER_NOTIFY, scene.a), crossing(NOX_ENTER_NOTIFY, scene.a)},
         {"a:enter_notify_event", "a:enter_notify_event"}},
        {"an event between",
         {crossing(NOX_ENTER_NOTIFY, scene.a), button(NOX_BUTTON_PRESS, scene.a),
          crossing(NOX_LEAVE_NOTIFY, scene.a)},
         {"a:enter_notify_event", "a:button_press_event", "top:button_press_event",
          "a:leave_notify_event"}},
    };
    for (const Case &c : cases) {
      dispatch(c.events);
      EXPECT_EQ(journal, c.expected) << c.what;
      // An enter that was delivered without its leave, as in the case of two windows, leaves the
      // widget marked as owed one. The mark is removed so that the next case starts unmarked.
      RUX_PRIVATE_UNSET_FLAG(scene.a, PRIVATE_RUX_LEAVE_PENDING);
    }
  });
}

TEST(EventDispatch, TheLeaveGoesWhereTheEnterWentEvenWhenAGrabBeganBetween) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    // Dispatched alone, the enter has no partner to cancel with, so it is delivered and marks the
    // widget as owed a leave.
    dispatch({crossing(NOX_ENTER_NOTIFY, scene.a)});
    EXPECT_EQ(journal, Journal({"a:enter_notify_event"}));
    EXPECT_TRUE(RUX_WIDGET_LEAVE_PENDING(scene.a));

    rux_grab_add(scene.b);
    // The pointer event would go to the grabbing widget b, but the mark on a takes precedence, and
    // delivering the leave clears it.
    dispatch({crossing(NOX_LEAVE_NOTIFY, scene.a)});
    EXPECT_EQ(journal, Journal({"a:leave_notify_event"}));
    EXPECT_FALSE(RUX_WIDGET_LEAVE_PENDING(scene.a));

    // Without a pending enter the crossing goes to the grabbing widget,
    // which is not marked: its leave is not owed to it.
    dispatch({crossing(NOX_ENTER_NOTIFY, scene.a), plain(NOX_NOTHING, scene.a),
              crossing(NOX_LEAVE_NOTIFY, scene.a)});
    // The NOX_NOTHING between the two is what lets them through. Side by side they would be
    // dropped as a pair and the journal would be empty whatever the grab did.
    EXPECT_EQ(journal, Journal({"b:enter_notify_event", "b:leave_notify_event"}));
    EXPECT_FALSE(RUX_WIDGET_LEAVE_PENDING(scene.a));
    EXPECT_FALSE(RUX_WIDGET_LEAVE_PENDING(scene.b));

    // An insensitive grab widget gets no crossings at all.
    RUX_WIDGET_UNSET_FLAGS(scene.b, RUX_SENSITIVE);
    // The separator matters even more here: the empty journal expected must come from the
    // insensitive grab widget and not from the pair cancelling out.
    dispatch({crossing(NOX_ENTER_NOTIFY, scene.a), plain(NOX_NOTHING, scene.a),
              crossing(NOX_LEAVE_NOTIFY, scene.a)});
    EXPECT_EQ(journal, Journal());
    rux_grab_remove(scene.b);
  });
}

// A modal "dialog" holds the grab; "other" is a second top-level window.
TEST(EventDispatch, AGrabRedirectsPointerEventsButNotExposures) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *dialog = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *inside = new_leaf(dialog, 10, 10, 20, 20);
    RuxWidget *disabled = new_leaf(dialog, 40, 10, 20, 20);
    RuxWidget *other = new_box(nullptr, 200, 0, 100, 100);
    RuxWidget *outside = new_leaf(other, 10, 10, 20, 20);
    // Both boxes are set up alike, so what differs in the results comes from the grab.
    for (RuxWidget *widget : {dialog, inside, disabled, other, outside}) rux_widget_show(widget);
    rux_widget_map(dialog);
    rux_widget_map(other);
    const std::initializer_list<const char *> signals = {
        "button_press_event", "button_release_event", "motion_notify_event", "expose_event"};
    watch(dialog, "dialog", signals);
    watch(inside, "inside", signals);
    watch(disabled, "disabled", signals);
    watch(other, "other", signals);
    watch(outside, "outside", signals);
    // A press on this leaf shows that an insensitive widget inside the grab is passed over in
    // favour of the dialog.
    RUX_WIDGET_UNSET_FLAGS(disabled, RUX_SENSITIVE);
    rux_grab_add(dialog);

    NoxEvent expose = plain(NOX_EXPOSE, outside);
    // plain leaves the area empty, so the exposure is given a real rectangle to repaint.
    expose.expose.area = {0, 0, 5, 5};
    struct Case {
      NoxEvent event;
      Journal expected;
    } cases[] = {
        {button(NOX_BUTTON_PRESS, outside), {"dialog:button_press_event"}},
        {button(NOX_BUTTON_RELEASE, outside), {"dialog:button_release_event"}},
        {plain(NOX_MOTION_NOTIFY, outside), {"dialog:motion_notify_event"}},
        {expose, {"outside:expose_event"}},
        {button(NOX_BUTTON_PRESS, inside),
         {"inside:button_press_event", "dialog:button_press_event"}},
        {button(NOX_BUTTON_PRESS, disabled), {"dialog:button_press_event"}},
    };
    // One event at a time, so that each journal belongs to one case. A press outside goes to the
    // dialog alone, while one on a sensitive widget within the dialog starts there and climbs to
    // the dialog as usual.
    for (const Case &c : cases) {
      dispatch({c.event});
      EXPECT_EQ(journal, c.expected) << "event type " << c.event.type << " on "
                                     << names[rux_get_event_widget(const_cast<NoxEvent *>(&c.event))];
    }
    // The first case again, now without the grab: the press reaches the outside leaf and then its
    // own parent, so the redirection was the grab's doing.
    rux_grab_remove(dialog);
    dispatch({button(NOX_BUTTON_PRESS, outside)});
    EXPECT_EQ(journal, Journal({"outside:button_press_event", "other:button_press_event"}));
    discard(dialog);
    discard(other);
  });
}

TEST(EventDispatch, TheGrabStackHoldsEachWidgetOnceAndForgetsDestroyedOnes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *first = new_leaf(nullptr, 0, 0, 10, 10);
    RuxWidget *second = new_leaf(nullptr, 0, 0, 10, 10);
    // Taken before any grab, so that the references held by the stack can be counted against it.
    ilvouint refs = RUX_OBJECT(first)->ref_count;

    EXPECT_EQ(rux_grab_get_current(), nullptr);
    // The third call adds a widget that is already on the stack. It neither moves it to the top,
    // as second stays current, nor takes another reference, as the count is only one higher.
    rux_grab_add(first);
    rux_grab_add(second);
    rux_grab_add(first);
    EXPECT_EQ(rux_grab_get_current(), second);
    EXPECT_TRUE(RUX_WIDGET_HAS_GRAB(first));
    EXPECT_EQ(RUX_OBJECT(first)->ref_count, refs + 1);

    // The second removal finds nothing to remove. If it released a reference all the same, the
    // count would end one below the starting value.
    rux_grab_remove(first);
    rux_grab_remove(first);
    EXPECT_FALSE(RUX_WIDGET_HAS_GRAB(first));
    EXPECT_EQ(RUX_OBJECT(first)->ref_count, refs);
    EXPECT_EQ(rux_grab_get_current(), second);

    // Destroying the grabbing widget takes it off the stack.
    rux_widget_ref(second);
    // The reference taken just before keeps the memory valid, so that the flag can still be read
    // once the widget is destroyed.
    rux_widget_destroy(second);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    EXPECT_FALSE(RUX_WIDGET_HAS_GRAB(second));
    // No container ever took this widget over, so its floating reference is given up here and the
    // test's own one after it.
    rux_object_sink(RUX_OBJECT(second));
    rux_widget_unref(second);

    ruxtest::LogCapture log;
    // Each of the two calls must refuse the null with one critical message, which makes two.
    rux_grab_add(nullptr);
    rux_grab_remove(nullptr);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL' failed"));
    discard(first);
  });
}

// Propagation up three levels: a handler answering TRUE stops it, and an
// insensitive widget swallows the event without seeing it.
TEST(EventDispatch, PointerEventsTravelUpTheParentsUntilHandled) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *middle = new_box(top, 0, 0, 80, 80);
    RuxWidget *leaf = new_leaf(middle, 10, 10, 20, 20);
    for (RuxWidget *widget : {top, middle, leaf}) rux_widget_show(widget);
    rux_widget_map(top);
    watch(top, "top", {"button_press_event"});
    watch(middle, "middle", {"button_press_event"});
    watch(leaf, "leaf", {"button_press_event"});

    // All recorders answer FALSE at first, so the press runs from the leaf through both ancestors.
    dispatch({button(NOX_BUTTON_PRESS, leaf)});
    EXPECT_EQ(journal, Journal({"leaf:button_press_event", "middle:button_press_event",
                                "top:button_press_event"}));
    // The handler in the middle still runs and is journalled; its answer only keeps the press from
    // top.
    stoppers = {middle};
    dispatch({button(NOX_BUTTON_PRESS, leaf)});
    EXPECT_EQ(journal, Journal({"leaf:button_press_event", "middle:button_press_event"}));
    // With the answer still TRUE, the press would stop at middle anyway and the next case would
    // prove nothing about insensitivity.
    stoppers.clear();
    // Not even top sees the press now: the insensitive widget ends the journey instead of being
    // skipped.
    RUX_WIDGET_UNSET_FLAGS(middle, RUX_SENSITIVE);
    dispatch({button(NOX_BUTTON_PRESS, leaf)});
    EXPECT_EQ(journal, Journal({"leaf:button_press_event"}));

    ruxtest::LogCapture log;
    // A valid event and a valid widget, so that each call below fails for its one null argument
    // alone.
    NoxEvent event = button(NOX_BUTTON_PRESS, leaf);
    rux_propagate_event(nullptr, &event);
    rux_propagate_event(leaf, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL' failed"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `event != NULL' failed"));
    discard(top);
  });
}

// Lines of the form "older:a:press". dispatch does not clear this list, so the tests do it
// themselves before each round.
std::vector<std::string> snooped;

// The user data is the snooper's name, which also decides its answer: a name containing "stop"
// claims the key.
ilvoint snoop(RuxWidget *grab_widget, NoxEventKey *event, ilvopointer data) {
  auto *name = static_cast<const char *>(data);
  snooped.push_back(std::string(name) + ":" + names[grab_widget] + ":" +
                    (event->type == NOX_KEY_PRESS ? "press" : "release"));
  return std::string(name).find("stop") != std::string::npos;
}

// Without a top-level window above it, a key travels up the parents like a
// button press; the snoopers see it first, the newest first.
TEST(EventDispatch, KeySnoopersSeeKeysFirstAndMayStopThem) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    watch(scene.a, "a", {"key_press_event", "key_release_event"});
    watch(scene.top, "top", {"key_press_event", "key_release_event"});

    // Without snoopers first, as the standard to compare with: press and release both climb from a
    // to top.
    dispatch({key(NOX_KEY_PRESS, scene.a), key(NOX_KEY_RELEASE, scene.a)});
    EXPECT_EQ(journal, Journal({"a:key_press_event", "top:key_press_event",
                                "a:key_release_event", "top:key_release_event"}));

    ilvouint older = rux_key_snooper_install(snoop, const_cast<char *>("older"));
    ilvouint newer = rux_key_snooper_install(snoop, const_cast<char *>("newer"));
    // Zero is kept for a refused installation, as the last check of this test shows, so a valid id
    // differs from it.
    EXPECT_NE(older, 0u);
    EXPECT_NE(older, newer);
    snooped.clear();
    dispatch({key(NOX_KEY_PRESS, scene.a)});
    // Both answer FALSE, so after the two of them the key goes on to the widgets as before.
    EXPECT_EQ(snooped, Journal({"newer:a:press", "older:a:press"}));
    EXPECT_EQ(journal, Journal({"a:key_press_event", "top:key_press_event"}));

    // The grab widget is what the snoopers are given.
    ilvouint stopper = rux_key_snooper_install(snoop, const_cast<char *>("stop"));
    // The key is addressed to a, yet the name recorded below is b, the widget holding the grab.
    rux_grab_add(scene.b);
    snooped.clear();
    dispatch({key(NOX_KEY_RELEASE, scene.a)});
    // The newest snooper claims the key, so neither the two older ones nor any widget gets to see
    // it.
    EXPECT_EQ(snooped, Journal({"stop:b:release"}));
    EXPECT_EQ(journal, Journal());
    rux_grab_remove(scene.b);

    rux_key_snooper_remove(stopper);
    rux_key_snooper_remove(newer);
    // An id that was never handed out is ignored, and the oldest snooper goes on working below.
    rux_key_snooper_remove(9999);
    snooped.clear();
    dispatch({key(NOX_KEY_PRESS, scene.a)});
    EXPECT_EQ(snooped, Journal({"older:a:press"}));
    EXPECT_EQ(journal, Journal({"a:key_press_event", "top:key_press_event"}));
    rux_key_snooper_remove(older);

    ruxtest::LogCapture log;
    // A missing function is refused with a critical message and the id 0.
    EXPECT_EQ(rux_key_snooper_install(nullptr, nullptr), 0u);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `snooper != NULL' failed"));
  });
}

ilvoint remove_snooper(RuxWidget *, NoxEventKey *, ilvopointer data) {
  // The id is read through the pointer when the snooper runs, so the variable behind it must live
  // until the key has been dispatched.
  rux_key_snooper_remove(*static_cast<ilvouint *>(data));
  snooped.push_back("remover");
  return FALSE;
}

// A snooper that removes the one due after it: the removed one is not
// called, and nothing is read after it was freed.
TEST(EventDispatch, ASnooperRemovedByAnotherIsSkipped) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    ilvouint victim = rux_key_snooper_install(snoop, const_cast<char *>("victim"));
    // Installed after the victim and therefore called before it. The other way round the victim
    // would have run before its removal.
    ilvouint remover = rux_key_snooper_install(remove_snooper, &victim);
    snooped.clear();
    dispatch({key(NOX_KEY_PRESS, scene.a)});
    // The victim would have added "victim:a:press", so the single entry shows that it was skipped.
    EXPECT_EQ(snooped, Journal({"remover"}));
    rux_key_snooper_remove(remover);
  });
}

// Looks the answer up when the signal runs, through a pointer to a flag owned by the test.
ilvoint answer(RuxWidget *, NoxEvent *, ilvopointer data) { return *static_cast<bool *>(data); }

// A handler answering TRUE can refuse a delete request, but for a destroy event the answer makes
// no difference. The four cases pair both types with both answers.
TEST(EventDispatch, AnUnhandledDeleteDestroysTheWidgetAndADestroyAlwaysDoes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      NoxEventType type;
      bool handler_answer;
      bool destroyed;
    } cases[] = {
        {NOX_DELETE, false, true},
        {NOX_DELETE, true, false},
        {NOX_DESTROY, false, true},
        {NOX_DESTROY, true, true},
    };
    for (const Case &c : cases) {
      RuxWidget *top = new_leaf(nullptr, 0, 0, 50, 50);
      rux_widget_show(top);
      rux_widget_map(top);
      // Keeps the object readable after the event may have destroyed it.
      rux_widget_ref(top);
      // A local copy, because the case is const and the user data pointer is not.
      bool handler_answer = c.handler_answer;
      rux_signal_connect(RUX_OBJECT(top), c.type == NOX_DELETE ? "delete_event" : "destroy_event",
                         RUX_SIGNAL_FUNC(answer), &handler_answer);
      dispatch({plain(c.type, top)});
      EXPECT_EQ(RUX_OBJECT_DESTROYED(top), c.destroyed)
          << "type " << c.type << ", handler answered " << c.handler_answer;
      // The refused delete leaves a living widget. It is destroyed here, so that all four cases
      // release their references from the same state.
      if (!RUX_OBJECT_DESTROYED(top)) rux_widget_destroy(top);
      rux_object_sink(RUX_OBJECT(top));
      rux_widget_unref(top);
    }
  });
}

// A range with a window of its own, as scroll bars have.
void range_class_init(ilvopointer klass) {
  // Replaces only the realize step; the rest of the class is inherited from the range.
  static_cast<RuxWidgetClass *>(klass)->realize = realize_own_window;
}

// Registers the type on the first call and returns the stored id afterwards. The sizes are those
// of the parent, since the subclass adds no fields.
RuxType test_range_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestRange";
    info.object_size = sizeof(RuxRange);
    info.class_size = sizeof(RuxRangeClass);
    info.class_init_func = range_class_init;
    type = rux_type_unique(rux_range_get_type(), &info);
  }
  return type;
}

// Makes an adjustment over [0, 100] with the given value and leaves the range holding one
// reference: one is taken, and sinking gives up the floating one. The field is overwritten without
// releasing its old content, so drop_adjustment has to run between two calls.
void give_adjustment(RuxRange *range, ilvofloat value) {
  range->adjustment = RUX_ADJUSTMENT(rux_adjustment_new(value, 0, 100, 1, 20, 10));
  rux_object_ref(RUX_OBJECT(range->adjustment));
  rux_object_sink(RUX_OBJECT(range->adjustment));
}

// Emptying the field makes a second call harmless, which the case without an adjustment needs: it
// drops the range's once for the setup and again in the clean-up.
void drop_adjustment(RuxRange *range) {
  if (range->adjustment) rux_object_unref(RUX_OBJECT(range->adjustment));
  range->adjustment = nullptr;
}

int value_changes = 0;
void count_change(RuxObject *, ilvopointer) { value_changes++; }

// The page increment is 20 and the page 10 of [0, 100]: a wheel step is
// 10, and the value stays within [0, 90].
TEST(EventDispatch, TheWheelScrollsTheScrolledWindowOrRangeItTurnsOver) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
    RuxWidget *scrolled = rux_widget_new(rux_scrolled_window_get_type(), NULL);
    rux_container_add(RUX_CONTAINER(top), scrolled);
    place(scrolled, 0, 0, 100, 100);
    RuxWidget *child = new_leaf(nullptr, 10, 10, 50, 50);
    rux_container_add(RUX_CONTAINER(scrolled), child);
    RuxWidget *range = rux_widget_new(test_range_get_type(), NULL);
    place(range, 120, 0, 20, 100);
    rux_container_add(RUX_CONTAINER(top), range);
    RuxWidget *bar = rux_widget_new(test_range_get_type(), NULL);
    // The bar is put in no container, so the test takes the reference that keeps it alive and
    // sinks the floating one.
    rux_widget_ref(bar);
    rux_object_sink(RUX_OBJECT(bar));
    // Only the flag is set, as the bar is never shown or mapped; the hidden case clears the same
    // flag.
    RUX_WIDGET_SET_FLAGS(bar, RUX_VISIBLE);
    auto *window = reinterpret_cast<RuxScrolledWindow *>(scrolled);
    for (RuxWidget *widget : {top, scrolled, child, range}) rux_widget_show(widget);
    rux_widget_map(top);
    watch(top, "top", {"button_press_event"});
    watch(child, "child", {"button_press_event"});
    watch(range, "range", {"button_press_event"});
    // Has no parent and no window and is there to hold the grab, under which the wheel press must
    // reach it as an ordinary button press.
    RuxWidget *grabber = new_leaf(nullptr, 0, 0, 10, 10);
    watch(grabber, "grabber", {"button_press_event"});

    // What is changed before the event is sent; the end of the loop undoes it again.
    enum Setup { BAR, NO_BAR, HIDDEN_BAR, BAR_WITHOUT_ADJUSTMENT, GRAB };
    // start and expected are values of the adjustment that should move, and propagated is the
    // journal. It is empty when the wheel used up the press.
    struct Case {
      const char *what;
      Setup setup;
      RuxWidget *over;
      NoxEventType type;
      ilvouint number;
      ilvofloat start;
      ilvofloat expected;
      Journal propagated;
    } cases[] = {
        {"up", BAR, child, NOX_BUTTON_PRESS, 4, 50, 40, {}},
        {"down", BAR, child, NOX_BUTTON_PRESS, 5, 50, 60, {}},
        {"up to the lower bound", BAR, child, NOX_BUTTON_PRESS, 4, 5, 0, {}},
        {"down to the last page", BAR, child, NOX_BUTTON_PRESS, 5, 85, 90, {}},
        {"a double press is swallowed", BAR, child, NOX_2BUTTON_PRESS, 4, 50, 50, {}},
        {"a triple press is swallowed", BAR, child, NOX_3BUTTON_PRESS, 5, 50, 50, {}},
        {"over the range itself", BAR, range, NOX_BUTTON_PRESS, 5, 50, 60, {}},
        {"button 3 is a press", BAR, child, NOX_BUTTON_PRESS, 3, 50, 50,
         {"child:button_press_event", "top:button_press_event"}},
        {"no bar yet", NO_BAR, child, NOX_BUTTON_PRESS, 4, 50, 50,
         {"child:button_press_event", "top:button_press_event"}},
        {"a hidden bar", HIDDEN_BAR, child, NOX_BUTTON_PRESS, 4, 50, 50,
         {"child:button_press_event", "top:button_press_event"}},
        {"a range without adjustment", BAR_WITHOUT_ADJUSTMENT, range, NOX_BUTTON_PRESS, 4, 50, 50,
         {"range:button_press_event", "top:button_press_event"}},
        {"another widget grabs", GRAB, child, NOX_BUTTON_PRESS, 4, 50, 50,
         {"grabber:button_press_event"}},
    };
    // Each case gets fresh adjustments. From 85 a step down would give 95 and stops at 90, which
    // is 100 less the page; from 5 a step up would give -5 and stops at 0. The cases where nothing
    // scrolls hand the press on to the widgets instead.
    for (const Case &c : cases) {
      give_adjustment(reinterpret_cast<RuxRange *>(bar), c.start);
      give_adjustment(reinterpret_cast<RuxRange *>(range), c.start);
      // Written straight into the scrolled window, with neither a parent nor a reference given to
      // the bar.
      window->vscrollbar = c.setup == NO_BAR ? nullptr : bar;
      if (c.setup == HIDDEN_BAR) RUX_WIDGET_UNSET_FLAGS(bar, RUX_VISIBLE);
      if (c.setup == BAR_WITHOUT_ADJUSTMENT) drop_adjustment(reinterpret_cast<RuxRange *>(range));
      if (c.setup == GRAB) rux_grab_add(grabber);
      // Over the child the scrolled window's bar has to move, over the range the range itself.
      RuxRange *moved = reinterpret_cast<RuxRange *>(c.over == range ? range : bar);
      value_changes = 0;
      // Null for the range whose adjustment was dropped above; that case is judged by its journal
      // alone.
      if (moved->adjustment)
        rux_signal_connect(RUX_OBJECT(moved->adjustment), "value_changed",
                           RUX_SIGNAL_FUNC(count_change), nullptr);

      dispatch({button(c.type, c.over, c.number)});
      if (moved->adjustment) {
        EXPECT_FLOAT_EQ(moved->adjustment->value, c.expected) << c.what;
        // A move is announced once, also when it was cut short at a bound. Where the value stays
        // the same there must be no signal.
        EXPECT_EQ(value_changes, c.expected != c.start ? 1 : 0) << c.what;
      }
      EXPECT_EQ(journal, c.propagated) << c.what;

      // Harmless in the cases where the grabber holds no grab.
      rux_grab_remove(grabber);
      RUX_WIDGET_SET_FLAGS(bar, RUX_VISIBLE);
      drop_adjustment(reinterpret_cast<RuxRange *>(bar));
      drop_adjustment(reinterpret_cast<RuxRange *>(range));
    }
    // The window must let go of the bar before its last reference goes, or discarding top would
    // meet a pointer to a freed widget.
    window->vscrollbar = nullptr;
    rux_widget_unref(bar);
    discard(grabber);
    discard(top);
  });
}

// What the handler found. The defaults are values the event under test does not have, so a handler
// that never ran, or found no current event, fails the checks.
struct Seen {
  NoxEventType type = NOX_NOTHING;
  NoxWindow *window = nullptr;
  bool copied = false;
};

// The current event is handed out as a copy that the caller has to free. Comparing its address
// with the event passed to the handler shows that it is one.
ilvoint look_at_current(RuxWidget *, NoxEvent *event, ilvopointer data) {
  auto *seen = static_cast<Seen *>(data);
  if (NoxEvent *current = rux_get_current_event()) {
    seen->type = current->type;
    seen->window = current->any.window;
    seen->copied = current != event;
    nox_event_free(current);
  }
  return FALSE;
}

TEST(EventDispatch, TheCurrentEventIsACopyOfTheOneBeingDispatched) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    Seen seen;
    rux_signal_connect(RUX_OBJECT(scene.b), "button_press_event",
                       RUX_SIGNAL_FUNC(look_at_current), &seen);
    // A double press is used, so that the type seen cannot be mistaken for that of a plain press.
    dispatch({button(NOX_2BUTTON_PRESS, scene.b)});
    EXPECT_EQ(seen.type, NOX_2BUTTON_PRESS);
    EXPECT_EQ(seen.window, scene.b->window);
    EXPECT_TRUE(seen.copied);
    // Outside a dispatch there is no current event.
    EXPECT_EQ(rux_get_current_event(), nullptr);
    EXPECT_EQ(rux_get_event_widget(nullptr), nullptr);
    // An event without a window belongs to no widget, and asking for it gives null just as a null
    // event does.
    NoxEvent windowless = {};
    windowless.type = NOX_BUTTON_PRESS;
    EXPECT_EQ(rux_get_event_widget(&windowless), nullptr);
  });
}

}  // namespace
