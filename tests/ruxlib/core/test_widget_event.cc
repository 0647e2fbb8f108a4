// Events turned into signals, the class-defined activate and scroll
// adjustment signals, focus and default requests, and the geometry and
// tree queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

// Handlers connected to the widgets write what they receive into shared globals, and the tests
// compare those records with the return values of the toolkit calls. For events, the answer of the
// recording handlers is set beforehand through on_event and on_type, which have to be put back
// after use. Two small classes registered here supply what a plain widget lacks: a drawing handler
// in the class, and the activate and scroll adjustment signals. The other tests build little trees
// of boxes and leaves with the showtest helpers and query positions, ancestors, focus and default.
// Each body runs through in_child and starts the toolkit first.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

std::vector<std::string> journal;
using Journal = std::vector<std::string>;

// What a recording handler does after noting its call: leave the event to others, claim it, or
// destroy the widget in the middle of the delivery.
enum Reaction { LET_PASS, HANDLE, DESTROY };
// The answer of the handler on "event"; on_type below is the answer of the handlers on the
// specific signals.
Reaction on_event = LET_PASS;
Reaction on_type = LET_PASS;

// DESTROY returns FALSE like LET_PASS, so when the delivery then reports TRUE, this comes from the
// destroyed widget and not from the handler's answer.
ilvoint react(RuxWidget *widget, Reaction reaction) {
  if (reaction == DESTROY) rux_widget_destroy(widget);
  return reaction == HANDLE;
}

ilvoint record_event(RuxWidget *widget, NoxEvent *, ilvopointer) {
  journal.push_back("event");
  return react(widget, on_event);
}

// The text to record comes in as user data. It is usually the signal's name, but any string that
// outlives the connection will do, such as the labels in the key test at the end.
ilvoint record_type(RuxWidget *widget, NoxEvent *, ilvopointer signal) {
  journal.push_back(static_cast<const char *>(signal));
  return react(widget, on_type);
}

// Holds each specific signal named in the table of event types below. All of them are watched at
// once, so a wrong or additional signal shows up in the journal as well as a missing one.
const char *const event_signals[] = {
    "delete_event",          "destroy_event",           "expose_event",
    "motion_notify_event",   "button_press_event",      "button_release_event",
    "key_press_event",       "key_release_event",       "enter_notify_event",
    "leave_notify_event",    "focus_in_event",          "focus_out_event",
    "configure_event",       "map_event",               "unmap_event",
    "property_notify_event", "selection_clear_event",   "selection_request_event",
    "selection_notify_event", "proximity_in_event",     "proximity_out_event",
    "client_event",          "visibility_notify_event", "no_expose_event",
};

// The caller gets a reference of its own, so the widget can still be examined after a handler has
// destroyed it. It has to be given back with an unref.
RuxWidget *watched_widget() {
  RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_signal_connect(RUX_OBJECT(widget), "event", RUX_SIGNAL_FUNC(record_event), nullptr);
  // The cast drops const because user data is a plain pointer; record_type only reads the string.
  for (const char *signal : event_signals)
    rux_signal_connect(RUX_OBJECT(widget), signal, RUX_SIGNAL_FUNC(record_type),
                       const_cast<char *>(signal));
  return widget;
}

TEST(WidgetEvent, EachEventTypeEmitsItsSignalAfterEvent) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = watched_widget();
    // The leaf is there to lend its window to the events; the watched widget itself is not
    // realized.
    RuxWidget *leaf = new_leaf(nullptr, 0, 0, 10, 10);
    rux_widget_realize(leaf);
    NoxWindow *window = leaf->window;

    // Double and triple presses share the signal of the single press, and NOX_NOTHING stops after
    // "event". An expose without a window also stops there but counts as handled, so it appears
    // twice, with and without a window.
    struct Case {
      NoxEventType type;
      // Read for NOX_FOCUS_CHANGE alone, where one event type leads to two different signals.
      bool focus_in;
      NoxWindow *window;
      const char *signal;  // NULL: "event" only
      ilvoint handled;
    } cases[] = {
        {NOX_NOTHING, false, window, nullptr, FALSE},
        {NOX_DELETE, false, window, "delete_event", FALSE},
        {NOX_DESTROY, false, window, "destroy_event", FALSE},
        {NOX_EXPOSE, false, window, "expose_event", FALSE},
        {NOX_EXPOSE, false, nullptr, nullptr, TRUE},
        {NOX_MOTION_NOTIFY, false, window, "motion_notify_event", FALSE},
        {NOX_BUTTON_PRESS, false, window, "button_press_event", FALSE},
        {NOX_2BUTTON_PRESS, false, window, "button_press_event", FALSE},
        {NOX_3BUTTON_PRESS, false, window, "button_press_event", FALSE},
        {NOX_BUTTON_RELEASE, false, window, "button_release_event", FALSE},
        {NOX_KEY_PRESS, false, window, "key_press_event", FALSE},
        {NOX_KEY_RELEASE, false, window, "key_release_event", FALSE},
        {NOX_ENTER_NOTIFY, false, window, "enter_notify_event", FALSE},
        {NOX_LEAVE_NOTIFY, false, window, "leave_notify_event", FALSE},
        {NOX_FOCUS_CHANGE, true, window, "focus_in_event", FALSE},
        {NOX_FOCUS_CHANGE, false, window, "focus_out_event", FALSE},
        {NOX_CONFIGURE, false, window, "configure_event", FALSE},
        {NOX_MAP, false, window, "map_event", FALSE},
        {NOX_UNMAP, false, window, "unmap_event", FALSE},
        {NOX_PROPERTY_NOTIFY, false, window, "property_notify_event", FALSE},
        // A widget that holds no selection lets the clear go.
        {NOX_SELECTION_CLEAR, false, window, "selection_clear_event", TRUE},
        {NOX_SELECTION_REQUEST, false, window, "selection_request_event", FALSE},
        {NOX_SELECTION_NOTIFY, false, window, "selection_notify_event", FALSE},
        {NOX_PROXIMITY_IN, false, window, "proximity_in_event", FALSE},
        {NOX_PROXIMITY_OUT, false, window, "proximity_out_event", FALSE},
        {NOX_CLIENT_EVENT, false, window, "client_event", FALSE},
        {NOX_VISIBILITY_NOTIFY, false, window, "visibility_notify_event", FALSE},
        {NOX_NO_EXPOSE, false, window, "no_expose_event", FALSE},
    };
    for (const Case &c : cases) {
      NoxEvent event = {};
      event.any.type = c.type;
      event.any.window = c.window;
      // The event is a union, so this field is written only when the type says that it is the one
      // in use.
      if (c.type == NOX_FOCUS_CHANGE) event.focus_change.in = c.focus_in;
      journal.clear();
      EXPECT_EQ(rux_widget_event(widget, &event), c.handled) << "type " << c.type;
      // Both the set of signals and their order count: "event" first, then at most one specific
      // signal.
      Journal expected = {"event"};
      if (c.signal) expected.push_back(c.signal);
      EXPECT_EQ(journal, expected) << "type " << c.type;
    }

    // The drag events have no signal here: the dispatcher gives them to
    // the drag code.
    for (NoxEventType type : {NOX_DRAG_ENTER, NOX_DRAG_LEAVE, NOX_DRAG_MOTION, NOX_DRAG_STATUS,
                              NOX_DROP_START, NOX_DROP_FINISHED}) {
      // A fresh capture for each type, so a warning left by an earlier round cannot satisfy the
      // check.
      ruxtest::LogCapture log;
      NoxEvent event = {};
      event.any.type = type;
      event.any.window = window;
      journal.clear();
      // The drag types report TRUE although "event" was not claimed and no specific signal
      // followed.
      EXPECT_TRUE(rux_widget_event(widget, &event));
      EXPECT_EQ(journal, Journal({"event"}));
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "could not determine signal number for event: " +
                                                      std::to_string(int(type))))
          << log.dump();
    }

    ruxtest::LogCapture log;
    NoxEvent event = {};
    // The rejected calls answer TRUE, just as for an event that was handled.
    EXPECT_TRUE(rux_widget_event(nullptr, &event));
    EXPECT_TRUE(rux_widget_event(widget, nullptr));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL' failed"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `event != NULL' failed"));
    rux_widget_destroy(widget);
    rux_widget_unref(widget);
    discard(leaf);
  });
}

// What the handlers of "event" and of the type's signal do decides the
// answer and whether the second signal runs.
TEST(WidgetEvent, HandlersThatHandleOrDestroyEndTheDelivery) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The first reaction decides whether the specific signal runs at all. With HANDLE or DESTROY
    // on "event" the journal stops after one entry; with LET_PASS both entries appear, and the
    // second reaction settles the result.
    struct Case {
      const char *what;
      Reaction event_reaction;
      Reaction type_reaction;
      Journal expected;
      ilvoint handled;
    } cases[] = {
        {"nobody handles it", LET_PASS, LET_PASS, {"event", "button_press_event"}, FALSE},
        {"the type's handler handles it", LET_PASS, HANDLE, {"event", "button_press_event"}, TRUE},
        {"\"event\" handles it", HANDLE, LET_PASS, {"event"}, TRUE},
        {"\"event\" destroys the widget", DESTROY, LET_PASS, {"event"}, TRUE},
        {"the type's handler destroys the widget", LET_PASS, DESTROY,
         {"event", "button_press_event"}, TRUE},
    };
    for (const Case &c : cases) {
      // Each case needs a new widget, since two of them destroy theirs.
      RuxWidget *widget = watched_widget();
      on_event = c.event_reaction;
      on_type = c.type_reaction;
      NoxEvent event = {};
      event.button.type = NOX_BUTTON_PRESS;
      journal.clear();
      EXPECT_EQ(rux_widget_event(widget, &event), c.handled) << c.what;
      EXPECT_EQ(journal, c.expected) << c.what;
      // Put back before the cleanup, so that no reaction carries over into the destruction below
      // or into the next case.
      on_event = on_type = LET_PASS;
      // A handler may already have destroyed the widget, but the reference from watched_widget is
      // still held and has to be dropped either way.
      if (!RUX_OBJECT_DESTROYED(widget)) rux_widget_destroy(widget);
      rux_widget_unref(widget);
    }
  });
}

// A widget whose class handler draws with its style.
int paints = 0;

// Follows the style pointer without a check, so a call on a widget that has lost its style would
// read through NULL. The counter tells the test how often drawing was reached.
ilvoint paint(RuxWidget *widget, NoxEventExpose *) {
  paints++;
  return widget->style->klass->ythickness > 0;
}

// Puts the handler into the class slot, so it runs for a TestPainter without being connected.
void painter_class_init(ilvopointer klass) {
  static_cast<RuxWidgetClass *>(klass)->expose_event = paint;
}

RuxType painter_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestPainter";
    // Neither the instance nor the class gains a field, so both sizes are those of the parent.
    info.object_size = sizeof(RuxWidget);
    info.class_size = sizeof(RuxWidgetClass);
    info.class_init_func = painter_class_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

// Destruction drops the style; a reference kept past it must not lead to
// drawing without one.
TEST(WidgetEvent, ADestroyedWidgetThatIsStillHeldIsNotDrawn) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *leaf = new_leaf(nullptr, 0, 0, 10, 10);
    rux_widget_realize(leaf);
    RuxWidget *painter = rux_widget_new(painter_get_type(), NULL);
    NoxEvent event = {};
    event.expose.type = NOX_EXPOSE;
    event.expose.window = leaf->window;
    event.expose.area = {0, 0, 10, 10};
    // Shows that the event does reach the paint handler while the widget lives; without this, the
    // unchanged count later would mean little.
    rux_widget_event(painter, &event);
    EXPECT_EQ(paints, 1);

    // This reference must be taken before the destruction, since the style, the event and the draw
    // call are all tried on the widget afterwards. The sink then gives up the floating reference
    // and leaves this one as the last.
    rux_widget_ref(painter);
    rux_widget_destroy(painter);
    rux_object_sink(RUX_OBJECT(painter));
    ASSERT_EQ(painter->style, nullptr);
    // The expose counts as handled although paint did not run, and the draw request with a NULL
    // area does not reach it either.
    EXPECT_TRUE(rux_widget_event(painter, &event));
    rux_widget_draw(painter, nullptr);
    EXPECT_EQ(paints, 1);
    rux_widget_unref(painter);
    discard(leaf);
  });
}

// A class with both signals, which record their arguments.
struct Activatable {
  RuxWidget widget;
};

// The offsets are 0, so the signals have no default handler in the class and only connected
// handlers see them.
void activatable_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  static ilvouint signals[2];
  signals[0] = rux_signal_new("activate", RUX_RUN_LAST | RUX_RUN_ACTION, object_class->type, 0,
                              rux_marshal_none__none, RUX_TYPE_NONE, 0);
  // The 2 is the number of argument types that follow, and the marshaller has to fit them: two
  // pointers.
  signals[1] = rux_signal_new("set_scroll_adjustments", RUX_RUN_LAST, object_class->type, 0,
                              rux_marshal_none__pointer_pointer, RUX_TYPE_NONE, 2,
                              RUX_TYPE_ADJUSTMENT, RUX_TYPE_ADJUSTMENT);
  rux_object_class_add_signals(object_class, signals, 2);
  // rux_widget_activate and its scroll counterpart go by these two class fields. Creating the
  // signals alone would not be enough, because the fields are what ties them to those calls.
  widget_class->activate_signal = signals[0];
  widget_class->set_scroll_adjustments_signal = signals[1];
}

RuxType activatable_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestActivatable";
    info.object_size = sizeof(Activatable);
    info.class_size = sizeof(RuxWidgetClass);
    info.class_init_func = activatable_class_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

void note_activate(RuxWidget *, ilvopointer) { journal.push_back("activate"); }

// Keeps the last pair received; being empty means that no emission has arrived since the last
// clear.
std::vector<RuxAdjustment *> given;
void note_adjustments(RuxWidget *, RuxAdjustment *h, RuxAdjustment *v, ilvopointer) {
  given = {h, v};
}

TEST(WidgetEvent, ActivateAndScrollAdjustmentsEmitTheClassSignals) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *plain = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    RuxWidget *active = rux_widget_new(activatable_get_type(), NULL);
    rux_signal_connect(RUX_OBJECT(active), "activate", RUX_SIGNAL_FUNC(note_activate), nullptr);
    rux_signal_connect(RUX_OBJECT(active), "set_scroll_adjustments",
                       RUX_SIGNAL_FUNC(note_adjustments), nullptr);
    auto *h = RUX_ADJUSTMENT(rux_adjustment_new(0, 0, 10, 1, 5, 5));
    auto *v = RUX_ADJUSTMENT(rux_adjustment_new(0, 0, 10, 1, 5, 5));

    // A plain widget's class names neither signal, so both calls report FALSE instead of failing.
    EXPECT_FALSE(rux_widget_activate(plain));
    EXPECT_FALSE(rux_widget_set_scroll_adjustments(plain, h, v));
    EXPECT_TRUE(rux_widget_activate(active));
    EXPECT_EQ(journal, Journal({"activate"}));
    // Either adjustment may be NULL and is passed on as NULL; the type check concerns the ones
    // that are given.
    EXPECT_TRUE(rux_widget_set_scroll_adjustments(active, h, nullptr));
    EXPECT_EQ(given, (std::vector<RuxAdjustment *>{h, nullptr}));
    EXPECT_TRUE(rux_widget_set_scroll_adjustments(active, nullptr, v));
    EXPECT_EQ(given, (std::vector<RuxAdjustment *>{nullptr, v}));

    ruxtest::LogCapture log;
    // Emptied so that the check below proves that the rejected calls emitted nothing, instead of
    // finding the pair from before.
    given.clear();
    // A live widget serves as the wrong object, so the type check has a valid object to look at.
    auto *not_adjustment = reinterpret_cast<RuxAdjustment *>(plain);
    EXPECT_FALSE(rux_widget_set_scroll_adjustments(active, not_adjustment, v));
    EXPECT_FALSE(rux_widget_set_scroll_adjustments(active, h, not_adjustment));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_ADJUSTMENT (hadjustment)'"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_ADJUSTMENT (vadjustment)'"));
    EXPECT_TRUE(given.empty());
    // The handlers only noted the pointers, so the adjustments still float and sinking them lets
    // them go.
    for (RuxAdjustment *adjustment : {h, v}) rux_object_sink(RUX_OBJECT(adjustment));
    discard(plain);
    discard(active);
  });
}

TEST(WidgetEvent, IntersectionIsRelativeToTheWidgetsOwnWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *windowed = new_leaf(nullptr, 10, 10, 20, 20);
    RuxWidget *windowless = new_windowless(nullptr, 10, 10, 20, 20);
    // Both widgets cover 10 to 30 on each axis. The area from (15, 15) overlaps them by 15 by 15;
    // with a window of its own the origin becomes 15 - 10 = 5, without one it stays 15. The area
    // (0, 0, 10, 10) ends where the widget begins, which does not count as meeting. The last one
    // keeps its width of 4 and is cut to y 10 to 30.
    struct Case {
      RuxWidget *widget;
      NoxRectangle area;
      ilvoint meets;
      NoxRectangle expected;
    } cases[] = {
        {windowed, {15, 15, 100, 100}, TRUE, {5, 5, 15, 15}},
        {windowless, {15, 15, 100, 100}, TRUE, {15, 15, 15, 15}},
        {windowed, {0, 0, 10, 10}, FALSE, {}},
        {windowless, {12, 0, 4, 40}, TRUE, {12, 10, 4, 20}},
    };
    for (const Case &c : cases) {
      // The cases are const and the call takes a pointer it could write through, so it gets a
      // copy.
      NoxRectangle area = c.area;
      NoxRectangle out = {-1, -1, 0, 0};
      // Without a place for the result, the call just answers whether the two meet.
      EXPECT_EQ(rux_widget_intersect(c.widget, &area, nullptr), c.meets);
      EXPECT_EQ(rux_widget_intersect(c.widget, &area, &out), c.meets);
      // The contents of out are not examined when nothing overlaps, so the empty rectangle in the
      // table is a mere filler.
      if (!c.meets) continue;
      EXPECT_EQ(out.x, c.expected.x);
      EXPECT_EQ(out.y, c.expected.y);
      EXPECT_EQ(out.width, c.expected.width);
      EXPECT_EQ(out.height, c.expected.height);
    }
    ruxtest::LogCapture log;
    EXPECT_FALSE(rux_widget_intersect(windowed, nullptr, nullptr));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `area != NULL' failed"));
    discard(windowed);
    discard(windowless);
  });
}

// The top-level box sits at (0, 0) of the root, since no window manager
// moves it; the pointer is put at (40, 30).
TEST(WidgetEvent, ThePointerIsGivenInTheWidgetsCoordinates) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *leaf = new_leaf(top, 10, 5, 50, 50);
    RuxWidget *windowless = new_windowless(top, 20, 20, 30, 30);
    ilvoint x = 0, y = 0;
    // Nothing is realized yet, so there is no window to measure from and both coordinates come
    // back as -1.
    rux_widget_get_pointer(leaf, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);

    for (RuxWidget *widget : {top, leaf, windowless}) rux_widget_show(widget);
    // Mapping the top box brings up the children that were shown in the line before.
    rux_widget_map(top);
    XWarpPointer(nox_display, None, DefaultRootWindow(nox_display), 0, 0, 0, 0, 40, 30);
    // The warp is only queued on the client side; the sync makes sure that the server has carried
    // it out before the pointer is queried.
    XSync(nox_display, False);
    // The leaf lies at (10, 5), so (40, 30) becomes (30, 25).
    rux_widget_get_pointer(leaf, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 25);
    // Either coordinate may be left out. The windowless widget has its own position taken off too:
    // 40 - 20 = 20 and 30 - 20 = 10.
    rux_widget_get_pointer(windowless, &x, nullptr);
    rux_widget_get_pointer(windowless, nullptr, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 10);
    discard(top);
  });
}

TEST(WidgetEvent, PopupPlacesAndShowsAHiddenWidgetOnly) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
    // Left hidden on purpose, since the popup has an effect on hidden widgets only.
    RuxWidget *leaf = new_leaf(top, 0, 0, 20, 20);
    rux_widget_show(top);
    rux_widget_map(top);

    // One call has to place, show and map the leaf; the position is then read back from its
    // window.
    rux_widget_popup(leaf, 30, 40);
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(leaf));
    EXPECT_TRUE(RUX_WIDGET_MAPPED(leaf));
    ilvoint x = 0, y = 0;
    nox_window_get_position(leaf->window, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);

    // The leaf is visible by now, so the new coordinates are ignored and it stays at (30, 40).
    rux_widget_popup(leaf, 50, 60);
    nox_window_get_position(leaf->window, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    discard(top);
  });
}

TEST(WidgetEvent, AncestorsAreTheParentsAboveAndNotTheWidgetItself) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *middle = new_box(top, 0, 0, 50, 50);
    RuxWidget *leaf = new_leaf(middle, 0, 0, 10, 10);
    RuxWidget *sibling = new_leaf(top, 60, 0, 10, 10);
    // The relation runs upwards at any depth: top counts for leaf through middle, but not the
    // other way round. Sharing a parent does not make sibling an ancestor.
    struct Case {
      RuxWidget *widget;
      RuxWidget *ancestor;
      ilvoint is_ancestor;
    } ancestry[] = {
        {leaf, middle, TRUE}, {leaf, top, TRUE},    {leaf, leaf, FALSE},
        {leaf, sibling, FALSE}, {top, leaf, FALSE}, {sibling, top, TRUE},
    };
    for (const Case &c : ancestry)
      EXPECT_EQ(rux_widget_is_ancestor(c.widget, c.ancestor), c.is_ancestor);

    // Unlike rux_widget_is_ancestor, this search begins with the widget itself, so a leaf looked
    // up by its own type finds itself.
    EXPECT_EQ(rux_widget_get_ancestor(leaf, test_leaf_get_type()), leaf);
    // The nearest match wins, so the answer is middle although top is a box as well. A base type
    // such as the container matches in the same way.
    EXPECT_EQ(rux_widget_get_ancestor(leaf, test_box_get_type()), middle);
    EXPECT_EQ(rux_widget_get_ancestor(leaf, RUX_TYPE_CONTAINER), middle);
    // The search goes upwards only, so the leaf below middle is not found.
    EXPECT_EQ(rux_widget_get_ancestor(middle, test_leaf_get_type()), nullptr);
    EXPECT_EQ(rux_widget_get_toplevel(leaf), top);
    EXPECT_EQ(rux_widget_get_toplevel(top), top);

    ruxtest::LogCapture log;
    EXPECT_FALSE(rux_widget_is_ancestor(leaf, nullptr));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `ancestor != NULL' failed"));
    discard(top);
  });
}

// The cast is unchecked, so it must be given a container: here a box or a window.
RuxWidget *focus_child(RuxWidget *container) {
  return reinterpret_cast<RuxContainer *>(container)->focus_child;
}

// Outside a top-level window the focus is only a chain of focus children;
// a new chain replaces the old one in the other branches.
TEST(WidgetEvent, GrabFocusWithoutAWindowSetsTheFocusChain) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *left = new_box(top, 0, 0, 50, 50);
    RuxWidget *inner = new_box(left, 0, 0, 20, 20);
    RuxWidget *deep = new_leaf(inner, 0, 0, 10, 10);
    RuxWidget *right = new_box(top, 50, 0, 50, 50);
    RuxWidget *other = new_leaf(right, 0, 0, 10, 10);
    // Left without RUX_CAN_FOCUS, so a request for it has to be turned away.
    RuxWidget *plain = new_leaf(right, 20, 0, 10, 10);
    RUX_WIDGET_SET_FLAGS(deep, RUX_CAN_FOCUS);
    RUX_WIDGET_SET_FLAGS(other, RUX_CAN_FOCUS);

    // Each container on the way up points to its child on the path: inner to deep, left to inner,
    // top to left. The leaf is not marked as having the focus, since there is no window to give
    // it.
    rux_widget_grab_focus(deep);
    EXPECT_EQ(focus_child(top), left);
    EXPECT_EQ(focus_child(left), inner);
    EXPECT_EQ(focus_child(inner), deep);
    EXPECT_FALSE(RUX_WIDGET_HAS_FOCUS(deep));

    // The refused request must not disturb the existing chain or begin one under right.
    rux_widget_grab_focus(plain);
    EXPECT_EQ(focus_child(top), left);
    EXPECT_EQ(focus_child(right), nullptr);

    // The two paths meet at top, which now points to right. The old branch is cleared at every
    // level down to inner, not just at the fork.
    rux_widget_grab_focus(other);
    EXPECT_EQ(focus_child(top), right);
    EXPECT_EQ(focus_child(right), other);
    EXPECT_EQ(focus_child(left), nullptr);
    EXPECT_EQ(focus_child(inner), nullptr);

    // The "has_focus" argument asks for the focus the same way.
    rux_widget_set(deep, "has_focus", TRUE, NULL);
    EXPECT_EQ(focus_child(top), left);
    discard(top);
  });
}

// Counts how often the window is asked to set its focus, which tells a repeated request from one
// that was dropped.
int set_focus_emissions = 0;
void count_set_focus(RuxWidget *, RuxWidget *, ilvopointer) { set_focus_emissions++; }

TEST(WidgetEvent, GrabFocusInAWindowMovesTheWindowsFocus) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *box = new_box(window, 0, 0, 100, 100);
    RuxWidget *first = new_leaf(box, 0, 0, 10, 10);
    RuxWidget *inner = new_box(box, 20, 0, 50, 50);
    RuxWidget *second = new_leaf(inner, 0, 0, 10, 10);
    RUX_WIDGET_SET_FLAGS(first, RUX_CAN_FOCUS);
    RUX_WIDGET_SET_FLAGS(second, RUX_CAN_FOCUS);
    rux_signal_connect(RUX_OBJECT(window), "set_focus", RUX_SIGNAL_FUNC(count_set_focus),
                       nullptr);
    auto *as_window = reinterpret_cast<RuxWindow *>(window);

    rux_widget_grab_focus(first);
    EXPECT_EQ(as_window->focus_widget, first);
    // The chain of focus children is kept inside a window too, in addition to the window's own
    // focus pointer.
    EXPECT_EQ(focus_child(window), box);
    EXPECT_EQ(focus_child(box), first);
    EXPECT_EQ(set_focus_emissions, 1);
    // Only the widget's own focus-in handler would mark it.
    EXPECT_FALSE(RUX_WIDGET_HAS_FOCUS(first));

    // Asked again without the mark, the window's focus is set again; with
    // the mark, nothing happens.
    rux_widget_grab_focus(first);
    EXPECT_EQ(set_focus_emissions, 2);
    // The mark is set by hand to stand in for the focus-in handler that the leaf lacks.
    RUX_WIDGET_SET_FLAGS(first, RUX_HAS_FOCUS);
    rux_widget_grab_focus(first);
    EXPECT_EQ(set_focus_emissions, 2);
    // Taken away again, because nothing else here would clear it when the focus moves on.
    RUX_WIDGET_UNSET_FLAGS(first, RUX_HAS_FOCUS);

    rux_widget_grab_focus(second);
    EXPECT_EQ(as_window->focus_widget, second);
    // box is shared by both paths, so its focus child changes from first to inner while window
    // still points to box.
    EXPECT_EQ(focus_child(box), inner);
    EXPECT_EQ(focus_child(inner), second);
    EXPECT_EQ(set_focus_emissions, 3);

    // Without the flag the request is dropped before it reaches the window: the focus stays on
    // second and the count stays at 3.
    RUX_WIDGET_UNSET_FLAGS(first, RUX_CAN_FOCUS);
    rux_widget_grab_focus(first);
    EXPECT_EQ(as_window->focus_widget, second);
    EXPECT_EQ(set_focus_emissions, 3);
    // No reference was added to the window, so destroying it is enough and takes the widgets
    // inside along.
    rux_widget_destroy(window);
  });
}

TEST(WidgetEvent, GrabDefaultMakesTheWidgetTheWindowsDefault) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *box = new_box(window, 0, 0, 100, 100);
    RuxWidget *leaf = new_leaf(box, 0, 0, 10, 10);
    RuxWidget *loose = new_leaf(nullptr, 0, 0, 10, 10);

    ruxtest::LogCapture log;
    // A widget that may not be the default is refused with a critical message, and the window's
    // default stays unset.
    rux_widget_grab_default(leaf);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_WIDGET_CAN_DEFAULT (widget)'"));
    EXPECT_EQ(reinterpret_cast<RuxWindow *>(window)->default_widget, nullptr);

    RUX_WIDGET_SET_FLAGS(leaf, RUX_CAN_DEFAULT);
    // Success shows in two places that have to agree: the window's pointer and the flag on the
    // widget.
    rux_widget_grab_default(leaf);
    EXPECT_EQ(reinterpret_cast<RuxWindow *>(window)->default_widget, leaf);
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(leaf));

    // Without a window above it the request goes nowhere.
    RUX_WIDGET_SET_FLAGS(loose, RUX_CAN_DEFAULT);
    rux_widget_grab_default(loose);
    EXPECT_FALSE(RUX_WIDGET_HAS_DEFAULT(loose));
    rux_widget_destroy(window);
    discard(loose);
  });
}

// Below a top-level window, keys go to the window, which hands them to its
// focus widget; they travel no further.
TEST(WidgetEvent, KeysBelowAWindowGoToTheWindowOnly) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *box = new_box(window, 0, 0, 100, 100);
    RuxWidget *leaf = new_leaf(box, 0, 0, 10, 10);
    // The same recorder is connected at all three levels with different labels, so the journal
    // tells whether a key was seen at the window or below it.
    for (RuxWidget *widget : {window, box, leaf})
      rux_signal_connect(RUX_OBJECT(widget), "key_press_event", RUX_SIGNAL_FUNC(record_type),
                         const_cast<char *>(widget == window ? "window" : "other"));
    // The window's handler claims the key; the two widgets below would leave "other" in the
    // journal if they were tried.
    on_type = HANDLE;
    NoxEvent event = {};
    event.key.type = NOX_KEY_PRESS;
    event.key.keyval = 'a';
    journal.clear();
    rux_propagate_event(leaf, &event);
    EXPECT_EQ(journal, Journal({"window"}));

    // An insensitive window does not get the key, and it is not offered to the leaf or the box
    // instead.
    RUX_WIDGET_UNSET_FLAGS(window, RUX_SENSITIVE);
    journal.clear();
    rux_propagate_event(leaf, &event);
    EXPECT_EQ(journal, Journal());
    // Put back before the window goes, so the handlers still connected no longer claim what they
    // receive.
    on_type = LET_PASS;
    rux_widget_destroy(window);
  });
}

}  // namespace
