// The tips query: its preconditions and arguments, the widgets it reports
// as the pointer moves and clicks during a query (real pointer motion and
// clicks, and crossing events handed to it directly), the caller ending a
// query, and a query whose pointer grab another client refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "support/logcapture.h"

// Signal handlers here append one line apiece to a shared journal, and the tests compare that
// journal with literal strings. scene() builds the widgets, connects the handlers through watch()
// and empties the journal; finish() takes the widgets down again. Input comes two ways:
// warp_pointer() and click() go through the X server, so their effects must be awaited with
// settles(), while enter() and hand-filled presses go straight to rux_widget_event() and are
// checked at once. Tests clear the journal between steps, so an expected list covers just the
// latest one.
RUX_TEST_X_SERVER();

namespace {

using windowtest::settles;
using windowtest::warp_pointer;

std::vector<std::string> journal;
// What on_selected() answers: TRUE ends the query, FALSE keeps it running. It is read when the
// signal is emitted, so a test sets it before the click.
ilvoboolean selected_answer = TRUE;

// A std::string cannot be built from a null pointer, so a missing text becomes "-". A tip without
// a private text thus ends in " -" in the journal.
std::string text(const ilvochar *s) { return s ? s : "-"; }
// "NULL" stands for no widget at all, as opposed to "-" for a widget that has no name.
std::string name(RuxWidget *widget) { return widget ? text(widget->name) : "NULL"; }

void on_start(RuxTipsQuery *, ilvopointer) { journal.push_back("start"); }
void on_stop(RuxTipsQuery *, ilvopointer) { journal.push_back("stop"); }

void on_entered(RuxTipsQuery *, RuxWidget *widget, const ilvochar *tip_text,
                const ilvochar *tip_private, ilvopointer) {
  journal.push_back("entered " + name(widget) + " " + text(tip_text) + " " + text(tip_private));
}

ilvoint on_selected(RuxTipsQuery *, RuxWidget *widget, const ilvochar *tip_text,
                    const ilvochar *tip_private, NoxEvent *event, ilvopointer) {
  // Just a press is told apart; whatever else arrives, a missing event included, is written as a
  // release.
  journal.push_back("selected " + name(widget) + " " + text(tip_text) + " " + text(tip_private) +
                    (event && event->type == NOX_BUTTON_PRESS ? " press" : " release"));
  return selected_answer;
}

// Called from scene(), before a test adds handlers of its own, so the journal's entry is written
// ahead of what those handlers do.
void watch(RuxWidget *tips_query) {
  RuxObject *object = RUX_OBJECT(tips_query);
  rux_signal_connect(object, "start_query", RUX_SIGNAL_FUNC(on_start), nullptr);
  rux_signal_connect(object, "stop_query", RUX_SIGNAL_FUNC(on_stop), nullptr);
  rux_signal_connect(object, "widget_entered", RUX_SIGNAL_FUNC(on_entered), nullptr);
  rux_signal_connect(object, "widget_selected", RUX_SIGNAL_FUNC(on_selected), nullptr);
}

std::string label_text(RuxWidget *tips_query) { return RUX_LABEL(tips_query)->label; }

// A window at the origin with, in a fixed: the tips query at (10, 10),
// "a" (a tip) at (100, 100), "b" (no tip) at (300, 100) and "caller" at
// (500, 100), each box 80 x 40.
struct Scene {
  RuxWidget *window, *fixed, *query, *a, *b, *caller;
  // The scene holds its own reference to this object; the widgets are plain pointers that go with
  // the window.
  RuxTooltips *tooltips;
  RuxTipsQuery *tips_query() const { return RUX_TIPS_QUERY(query); }
};

RuxWidget *box_at(RuxWidget *fixed, const char *box_name, int x) {
  RuxWidget *box = rux_event_box_new();
  rux_widget_set_name(box, box_name);
  rux_widget_set_usize(box, 80, 40);
  rux_fixed_put(RUX_FIXED(fixed), box, ilvoint16(x), 100);
  return box;
}

Scene scene() {
  Scene s{};
  s.window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_widget_set_uposition(s.window, 0, 0);
  s.fixed = rux_fixed_new();
  rux_widget_set_usize(s.fixed, 700, 300);
  rux_container_add(RUX_CONTAINER(s.window), s.fixed);
  s.query = rux_tips_query_new();
  rux_widget_set_name(s.query, "query");
  rux_fixed_put(RUX_FIXED(s.fixed), s.query, 10, 10);
  s.a = box_at(s.fixed, "a", 100);
  s.b = box_at(s.fixed, "b", 300);
  s.caller = box_at(s.fixed, "caller", 500);
  s.tooltips = rux_tooltips_new();
  // Takes a reference for the scene and then sinks the floating one, which leaves finish() one
  // reference to drop.
  rux_object_ref(RUX_OBJECT(s.tooltips));
  rux_object_sink(RUX_OBJECT(s.tooltips));
  rux_tooltips_set_tip(s.tooltips, s.a, "Tip A", "Private A");
  rux_tips_query_set_caller(s.tips_query(), s.caller);
  watch(s.query);
  rux_widget_show_all(s.window);
  // Mapping is asynchronous. Without this wait a pointer warp could come before the boxes are on
  // the screen, and the crossing would be missed.
  EXPECT_TRUE(settles([&] { return nox_window_is_viewable(s.caller->window); }));
  journal.clear();
  return s;
}

// The scene's own reference keeps the tooltips object valid through its destroy, so the unref has
// to come second. The query is not touched here, which lets a test destroy it beforehand.
void finish(Scene &s) {
  rux_object_destroy(RUX_OBJECT(s.tooltips));
  rux_object_unref(RUX_OBJECT(s.tooltips));
  rux_widget_destroy(s.window);
  journal.clear();
}

// Sends a press and a release wherever the pointer is, so a query that survives the press sees
// both. The events arrive through the server, and callers must wait for their effect.
void click() { noxtest::output_of("xdotool click 1"); }

using Journal = std::vector<std::string>;

TEST(TipsQuery, PreconditionsArgumentsAndLabels) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *widget = rux_tips_query_new();
    RuxTipsQuery *tips_query = RUX_TIPS_QUERY(widget);
    EXPECT_EQ(label_text(widget), "");
    EXPECT_STREQ(tips_query->label_no_tip, "--- No Tip ---");

    // The widget has no window yet, so the start is refused and in_query stays FALSE; that in turn
    // makes the stop below fail its own check.
    rux_tips_query_start_query(tips_query);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`RUX_WIDGET_REALIZED (tips_query)' failed"));
    EXPECT_FALSE(tips_query->in_query);
    rux_tips_query_stop_query(tips_query);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`tips_query->in_query == TRUE' failed"));
    rux_tips_query_set_labels(tips_query, nullptr, "x");
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`label_inactive != NULL' failed"));

    // The label changes only at the next stop.
    rux_widget_set(widget, "RuxTipsQuery::label_inactive", "Ask me", "RuxTipsQuery::emit_always",
                   TRUE, NULL);
    EXPECT_EQ(label_text(widget), "");
    EXPECT_TRUE(tips_query->emit_always);
    RuxWidget *caller = rux_event_box_new();
    rux_widget_set(widget, "RuxTipsQuery::caller", caller, NULL);
    EXPECT_EQ(tips_query->caller, caller);
    RuxArg args[3] = {};
    args[0].name = const_cast<ilvochar *>("RuxTipsQuery::label_inactive");
    args[1].name = const_cast<ilvochar *>("RuxTipsQuery::label_no_tip");
    args[2].name = const_cast<ilvochar *>("RuxTipsQuery::caller");
    rux_widget_getv(widget, 3, args);
    EXPECT_STREQ(RUX_VALUE_STRING(args[0]), "Ask me");
    // The pointers must differ because the caller owns the returned strings and frees them below;
    // freeing the widget's own string would leave it dangling. The caller argument comes back as
    // the object itself and is not freed.
    EXPECT_NE(RUX_VALUE_STRING(args[0]), tips_query->label_inactive) << "a copy";
    EXPECT_STREQ(RUX_VALUE_STRING(args[1]), "--- No Tip ---");
    EXPECT_EQ(RUX_VALUE_OBJECT(args[2]), RUX_OBJECT(caller));
    ilvo_free(RUX_VALUE_STRING(args[0]));
    ilvo_free(RUX_VALUE_STRING(args[1]));

    // Within a window: a query runs once at a time and keeps its caller.
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_widget_realize(widget);
    rux_tips_query_start_query(tips_query);
    EXPECT_TRUE(tips_query->in_query);
    log.clear();
    rux_tips_query_start_query(tips_query);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`tips_query->in_query == FALSE' failed"));
    rux_tips_query_set_caller(tips_query, nullptr);
    // Two since the clear: the second start and this attempt to change the caller while a query
    // runs.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u);
    EXPECT_EQ(tips_query->caller, caller);
    rux_tips_query_stop_query(tips_query);
    EXPECT_EQ(label_text(widget), "Ask me");
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    rux_widget_destroy(window);
    // The caller was never put into the window, so destroying the window does not dispose of it.
    basictest::discard(caller);
  });
}

TEST(TipsQuery, PointerMotionAndClicksReportWidgets) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s = scene();
    RuxTipsQuery *tips_query = s.tips_query();
    rux_tips_query_start_query(tips_query);
    EXPECT_EQ(journal, Journal{"start"});
    // Starting takes three things that the stop must give back: the cursor, the pointer grab and
    // the toolkit grab.
    EXPECT_NE(tips_query->query_cursor, nullptr);
    EXPECT_TRUE(nox_pointer_is_grabbed());
    EXPECT_EQ(rux_grab_get_current(), s.query);
    journal.clear();

    warp_pointer(120, 120);
    ASSERT_TRUE(settles([] { return !journal.empty(); }));
    EXPECT_EQ(journal, Journal{"entered a Tip A Private A"});
    EXPECT_EQ(label_text(s.query), "Tip A");

    // Leaving "a" reports nothing under the pointer; "b" has no tip.
    journal.clear();
    warp_pointer(320, 120);
    // "b" adds no journal entry, so the arrival can be seen only in last_crossed. Waiting for a
    // non-empty journal would return as soon as "a" was left.
    ASSERT_TRUE(settles([&] { return tips_query->last_crossed == s.b; }));
    EXPECT_EQ(journal, Journal{"entered NULL - -"});
    EXPECT_EQ(label_text(s.query), "--- No Tip ---");

    // Leaving "b" reports nothing under the pointer, as "b" was the last
    // widget crossed.  A handler answering FALSE keeps the query going.
    journal.clear();
    selected_answer = FALSE;
    warp_pointer(120, 120);
    click();
    // Four entries: leaving "b", entering "a", the press and the release. The release is reported
    // too because the FALSE answer to the press left the query running.
    ASSERT_TRUE(settles([] { return journal.size() >= 4; }));
    EXPECT_EQ(journal, (Journal{"entered NULL - -", "entered a Tip A Private A",
                                "selected a Tip A Private A press",
                                "selected a Tip A Private A release"}));
    EXPECT_TRUE(tips_query->in_query);

    // A click on a widget without a tip ends the query unreported.
    journal.clear();
    warp_pointer(320, 120);
    click();
    ASSERT_TRUE(settles([&] { return !tips_query->in_query; }));
    EXPECT_EQ(journal, (Journal{"entered NULL - -", "stop"}));

    rux_tips_query_start_query(tips_query);
    journal.clear();
    selected_answer = TRUE;
    warp_pointer(120, 120);
    click();
    // Three entries this time: the TRUE answer to the press stops the query before the release can
    // be reported. Nor is there an "entered NULL" first, as the new query starts with no last
    // crossed widget.
    ASSERT_TRUE(settles([] { return journal.size() >= 3; }));
    EXPECT_EQ(journal, (Journal{"entered a Tip A Private A", "selected a Tip A Private A press",
                                "stop"}));
    EXPECT_FALSE(tips_query->in_query);
    EXPECT_EQ(tips_query->query_cursor, nullptr);
    EXPECT_EQ(tips_query->last_crossed, nullptr);
    EXPECT_FALSE(nox_pointer_is_grabbed());
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    EXPECT_EQ(label_text(s.query), "");

    // The caller ends the query without being selected.
    rux_tips_query_start_query(tips_query);
    journal.clear();
    warp_pointer(520, 120);
    click();
    ASSERT_TRUE(settles([&] { return !tips_query->in_query; }));
    EXPECT_EQ(journal.back(), "stop");
    // rfind() with position 0 can match only at the start of the entry, so this is a prefix test.
    for (const std::string &entry : journal)
      EXPECT_EQ(entry.rfind("selected", 0), std::string::npos);
    finish(s);
  });
}

// A crossing into the window, handed to the tips query as the toolkit
// grab would.
void enter(RuxWidget *tips_query, NoxWindow *window) {
  NoxEvent event = {};
  event.crossing.type = NOX_ENTER_NOTIFY;
  event.crossing.window = window;
  // Describes a crossing between unrelated windows, not one between a window and its own child.
  event.crossing.detail = NOX_NOTIFY_NONLINEAR;
  rux_widget_event(tips_query, &event);
}

// Reports of no widget are passed over, so the query ends only once a real widget is reported.
void stop_on_widget(RuxTipsQuery *tips_query, RuxWidget *widget, const ilvochar *,
                    const ilvochar *, ilvopointer) {
  if (widget) rux_tips_query_stop_query(tips_query);
}

// Stops the query itself and then asks for the same through its answer, so the tips query must
// notice that it is no longer running.
ilvoint stop_and_answer_true(RuxTipsQuery *tips_query, RuxWidget *, const ilvochar *,
                             const ilvochar *, NoxEvent *, ilvopointer) {
  rux_tips_query_stop_query(tips_query);
  return TRUE;
}

TEST(TipsQuery, EmitAlwaysReportsWidgetsWithoutTipsAndItselfCountsAsNone) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s = scene();
    RuxTipsQuery *tips_query = s.tips_query();
    rux_tips_query_set_labels(tips_query, "Idle", "Nothing here");
    rux_tips_query_start_query(tips_query);
    journal.clear();

    enter(s.query, s.b->window);
    EXPECT_EQ(journal, Journal{}) << "no tip, not emitted";
    // The crossing is remembered even though nothing was emitted.
    EXPECT_EQ(tips_query->last_crossed, s.b);
    tips_query->emit_always = TRUE;
    enter(s.query, s.a->window);
    enter(s.query, s.a->window);
    enter(s.query, s.b->window);
    // Three crossings give two entries: the second enter of "a" finds it already the last crossed
    // widget. No "entered NULL" lies between them, since the events jump from box to box.
    EXPECT_EQ(journal, (Journal{"entered a Tip A Private A", "entered b - -"}));
    EXPECT_EQ(label_text(s.query), "Nothing here");

    // A window of the tips query's own reports nothing under the pointer,
    // once.
    journal.clear();
    NoxWindow *own = noxtest::make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // The user data ties a window to its widget, which makes this separate window count as the
    // tips query's own.
    nox_window_set_user_data(own, s.query);
    enter(s.query, own);
    enter(s.query, own);
    EXPECT_EQ(journal, Journal{"entered NULL - -"});
    EXPECT_EQ(tips_query->last_crossed, nullptr);

    // A handler may end the query while a widget is reported.
    rux_signal_connect_after(RUX_OBJECT(s.query), "widget_entered",
                             RUX_SIGNAL_FUNC(stop_on_widget), nullptr);
    enter(s.query, s.a->window);
    EXPECT_FALSE(tips_query->in_query);
    // The widget being reported must not be stored again once the handler has stopped the query.
    EXPECT_EQ(tips_query->last_crossed, nullptr);
    EXPECT_EQ(label_text(s.query), "Idle");

    // So may a "widget_selected" handler, answering TRUE as well.
    rux_tips_query_start_query(tips_query);
    rux_signal_connect(RUX_OBJECT(s.query), "widget_selected",
                       RUX_SIGNAL_FUNC(stop_and_answer_true), nullptr);
    ruxtest::LogCapture log;
    NoxEvent press = {};
    press.button.type = NOX_BUTTON_PRESS;
    // "b" has no tip, but emit_always is still TRUE, so the press is reported and reaches the
    // handler.
    press.button.window = s.b->window;
    rux_widget_event(s.query, &press);
    EXPECT_FALSE(tips_query->in_query);
    // A second stop would log the failed in_query check seen in the first test; none may appear
    // here.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 0u) << log.dump();

    // Outside a query crossings are the label's own business.
    journal.clear();
    enter(s.query, s.a->window);
    EXPECT_EQ(journal, Journal{});
    nox_window_destroy(own);
    finish(s);
  });
}

// The handlers are connected with null data, so they find the tooltips object here. It must be set
// before the first signal.
RuxTooltips *retipped_by = nullptr;

void replace_tip(RuxTipsQuery *, RuxWidget *widget, const ilvochar *, const ilvochar *,
                 ilvopointer) {
  // The private text is dropped as well, which is why the later press reads "Tip A, reworded -".
  if (widget) rux_tooltips_set_tip(retipped_by, widget, "Tip A, reworded", nullptr);
}

ilvoint clear_tip(RuxTipsQuery *, RuxWidget *widget, const ilvochar *, const ilvochar *,
                  NoxEvent *, ilvopointer) {
  rux_tooltips_set_tip(retipped_by, widget, nullptr, nullptr);
  // FALSE leaves the decision to the journal's handlers, whose TRUE ends the query.
  return FALSE;
}

// Handlers get their own copies of the texts: one that replaces or clears
// the tip frees the record's strings, and the handlers after it, the
// default one too, still read what they were given.
TEST(TipsQuery, AHandlerThatReplacesTheTipLeavesTheOthersTheirTexts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s = scene();
    RuxTipsQuery *tips_query = s.tips_query();
    retipped_by = s.tooltips;
    RuxObject *object = RUX_OBJECT(s.query);
    ilvouint entered = rux_signal_connect(object, "widget_entered", RUX_SIGNAL_FUNC(replace_tip),
                                          nullptr);
    rux_signal_connect(object, "widget_selected", RUX_SIGNAL_FUNC(clear_tip), nullptr);
    // The journal's handlers ran first; these run after the replacing ones.
    rux_signal_connect(object, "widget_entered", RUX_SIGNAL_FUNC(on_entered), nullptr);
    rux_signal_connect(object, "widget_selected", RUX_SIGNAL_FUNC(on_selected), nullptr);
    rux_tips_query_start_query(tips_query);
    journal.clear();

    enter(s.query, s.a->window);
    // One entry from before the replacement and one from after it, with the same texts.
    EXPECT_EQ(journal, (Journal{"entered a Tip A Private A", "entered a Tip A Private A"}));
    EXPECT_EQ(label_text(s.query), "Tip A") << "the default handler read the text it was given";
    EXPECT_STREQ(rux_tooltips_data_get(s.a)->tip_text, "Tip A, reworded");

    rux_signal_disconnect(object, entered);
    journal.clear();
    selected_answer = TRUE;
    NoxEvent press = {};
    press.button.type = NOX_BUTTON_PRESS;
    press.button.window = s.a->window;
    rux_widget_event(s.query, &press);
    // clear_tip() runs between these two entries, yet the second still has the text.
    EXPECT_EQ(journal, (Journal{"selected a Tip A, reworded - press",
                                "selected a Tip A, reworded - press", "stop"}));
    EXPECT_EQ(rux_tooltips_data_get(s.a), nullptr) << "the tip was cleared";
    finish(s);
  });
}

TEST(TipsQuery, RunsWithoutThePointerGrabThatAnotherClientHolds) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s = scene();
    noxtest::Peer peer;
    Window peer_window = peer.window(800, 500, 50, 50);
    ASSERT_EQ(XGrabPointer(peer.display(), peer_window, False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(peer.display(), False);
    RuxTipsQuery *tips_query = s.tips_query();
    rux_tips_query_start_query(tips_query);
    EXPECT_TRUE(tips_query->in_query);
    // The refused grab leaves no cursor behind, but the toolkit grab is taken all the same and the
    // query counts as running.
    EXPECT_EQ(tips_query->query_cursor, nullptr);
    EXPECT_FALSE(nox_pointer_is_grabbed());
    EXPECT_EQ(rux_grab_get_current(), s.query);
    rux_tips_query_stop_query(tips_query);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    XUngrabPointer(peer.display(), CurrentTime);
    // The ungrab request may still be buffered. Unless the server has handled it, the next query's
    // grab could be refused as well.
    XSync(peer.display(), False);

    // Destroying the tips query ends a running query and lets the caller
    // go.
    rux_tips_query_start_query(tips_query);
    rux_widget_ref(s.caller);
    // Counted after the test's own reference and while the tips query still holds its one, so the
    // destroy must lower it by exactly one. The test's reference keeps the count readable.
    const ilvouint caller_refs = RUX_OBJECT(s.caller)->ref_count;
    rux_widget_destroy(s.query);
    EXPECT_FALSE(nox_pointer_is_grabbed());
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    EXPECT_EQ(RUX_OBJECT(s.caller)->ref_count, caller_refs - 1);
    rux_widget_unref(s.caller);
    finish(s);
  });
}

}  // namespace
