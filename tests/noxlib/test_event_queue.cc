// The event queue and the event source: copies and what they hold, peek,
// put and pending, the handler, one event per dispatch, the global lock
// around the callbacks, nested iterations, and the wait for graphics
// exposures.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_events.h"

// Covers the path of an event from the X connection through the layer's queue to the handler. The
// queue tests put, peek and get records and watch the window's reference count to prove who holds
// what. The source tests install a handler, let a Peer send events and step the main loop, with
// keep_event storing copies in handled so that they can be examined after the handler returns. The
// last test asks for the server's answer to a copy directly, without a handler. Handlers are plain
// functions or lambdas without captures, so what they share with a test is static or global.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// The atom serves as the event's label: tests send different atoms to tell the first event from
// the second.
XEvent property_notify(Window xwindow, Atom property) {
  XEvent xevent{};
  xevent.xproperty.type = PropertyNotify;
  xevent.xproperty.window = xwindow;
  xevent.xproperty.atom = property;
  return xevent;
}

// The layer is not started and no record was made before the call. The brackets in the message are
// escaped because the death test matches a regular expression.
TEST(EventQueue, FreeingBeforeAnyEventWasMadeIsFatal) {
  in_child([] {
    NoxEvent event{};
    event.type = NOX_NOTHING;
    EXPECT_DEATH(nox_event_free(&event), "assertion failed: \\(event_chunk != NULL\\)");
  });
}

// Queued events are copies that hold their own references and text.
TEST(EventQueue, PutPeekAndGetHandOutCopies) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // Counts are compared with this starting value, since the window has references of its own.
    int refs = priv(window)->ref_count;
    char text[] = "hello";
    NoxEvent key{};
    key.key.type = NOX_KEY_PRESS;
    key.key.window = window;
    key.key.time = 42;
    key.key.keyval = 'h';
    key.key.length = 5;
    key.key.string = text;

    EXPECT_EQ(nox_event_peek(), nullptr);
    nox_event_put(&key);
    std::strcpy(text, "HELLO");  // the queue holds its own copy
    EXPECT_EQ(priv(window)->ref_count, refs + 1);
    EXPECT_TRUE(nox_events_pending());

    EventPtr peeked(nox_event_peek());
    EventPtr got(nox_event_get());
    ASSERT_TRUE(peeked && got);
    // The put made one copy, the peek a second one, and the get took the first out of the queue:
    // two records are alive, hence refs + 2.
    EXPECT_EQ(priv(window)->ref_count, refs + 2);
    // Each copy owns its text; with a shared pointer, freeing one record would leave the other
    // dangling.
    EXPECT_NE(peeked->key.string, got->key.string);
    for (NoxEvent *event : {peeked.get(), got.get()}) {
      EXPECT_EQ(event->key.type, NOX_KEY_PRESS);
      EXPECT_EQ(event->key.window, window);
      EXPECT_EQ(event->key.time, 42u);
      EXPECT_STREQ(event->key.string, "hello");
    }
    EXPECT_EQ(nox_event_get(), nullptr);
    EXPECT_FALSE(nox_events_pending());
    peeked.reset();
    got.reset();
    EXPECT_EQ(priv(window)->ref_count, refs);
  });
}

TEST(EventQueue, CopyOfACrossingEventHoldsItsSubwindow) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(window, NOX_WINDOW_CHILD);
    // The record on the stack takes no reference, so the count moves only with the copy: up by one
    // when it is made, back when it is freed.
    int child_refs = priv(child)->ref_count;
    NoxEvent crossing{};
    crossing.crossing.type = NOX_LEAVE_NOTIFY;
    crossing.crossing.window = window;
    crossing.crossing.subwindow = child;
    EventPtr copy(nox_event_copy(&crossing));
    EXPECT_EQ(copy->crossing.subwindow, child);
    EXPECT_EQ(priv(child)->ref_count, child_refs + 1);
    copy.reset();
    EXPECT_EQ(priv(child)->ref_count, child_refs);
  });
}

// Pending looks at the connection too; peek only at the queue.
TEST(EventQueue, PendingReadsTheConnectionPeekDoesNot) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    EXPECT_FALSE(nox_events_pending());
    send_from(peer, xid(window), property_notify(xid(window), XA_PRIMARY));
    // The order of the checks matters: pending finds the X event without translating it, so the
    // peek after it still sees an empty queue, and only the get turns it into a record.
    EXPECT_TRUE(nox_events_pending());
    EXPECT_EQ(nox_event_peek(), nullptr);
    EventPtr event(nox_event_get());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, NOX_PROPERTY_NOTIFY);
    EXPECT_FALSE(nox_events_pending());
  });
}

int notified;
std::vector<ilvopointer> notified_data;

void note_notify(ilvopointer data) {
  notified++;
  notified_data.push_back(data);
}

void ignore_event(NoxEvent *, ilvopointer) {}

TEST(EventQueue, HandlerSetNotifiesThePreviousData) {
  in_child([] {
    int first, second;
    nox_event_handler_set(ignore_event, &first, note_notify);
    EXPECT_EQ(notified, 0);
    nox_event_handler_set(ignore_event, &second, note_notify);
    // The notify function is called with the data being replaced, at the moment of replacement. So
    // the first set calls nothing, the second reports &first, the third reports &second although
    // the same pointer is set again, and clearing the handler makes the third call.
    EXPECT_EQ(notified_data, std::vector<ilvopointer>{&first});
    nox_event_handler_set(ignore_event, &second, note_notify);
    EXPECT_EQ(notified_data, (std::vector<ilvopointer>{&first, &second}));
    nox_event_handler_set(nullptr, nullptr, nullptr);
    EXPECT_EQ(notified, 3);
  });
}

// ---------------------------------------------------------------------------
// The event source

std::vector<EventPtr> handled;

void keep_event(NoxEvent *event, ilvopointer) { handled.emplace_back(nox_event_copy(event)); }

// Iterates until the handler has had one more event; FALSE when none came.
bool dispatch_one() {
  size_t before = handled.size();
  // An iteration that does not block may pass without reaching the handler, so it is repeated,
  // with a bound that keeps a lost event from hanging the test.
  for (int i = 0; i < 100 && handled.size() == before; i++) ilvo_main_iteration(FALSE);
  // Exactly one more is required: a dispatch that delivered two events at once would make this
  // FALSE.
  return handled.size() == before + 1;
}

TEST(EventSource, OneDispatchDeliversOneEvent) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_event_handler_set(keep_event, nullptr, nullptr);
    send_from(peer, xid(window), property_notify(xid(window), XA_PRIMARY));
    send_from(peer, xid(window), property_notify(xid(window), XA_SECONDARY));

    ASSERT_TRUE(dispatch_one());
    EXPECT_EQ(handled[0]->property.atom, NoxAtom(XA_PRIMARY));
    // The second stays in Xlib's queue until the next dispatch.
    EXPECT_EQ(XQLength(nox_display), 1);
    ASSERT_TRUE(dispatch_one());
    EXPECT_EQ(handled[1]->property.atom, NoxAtom(XA_SECONDARY));
    // Neither Xlib's queue nor the layer's has anything left, so the iteration finds nothing to
    // dispatch.
    EXPECT_FALSE(ilvo_main_iteration(FALSE));
  });
}

TEST(EventSource, DoubleClickComesInTheDispatchAfterThePress) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_event_handler_set(keep_event, nullptr, nullptr);
    send_from(peer, xid(window), button_press(xid(window), 100));
    send_from(peer, xid(window), button_press(xid(window), 200));
    // Two X events give three deliveries: the second press also makes a double click, which stays
    // queued until the third dispatch.
    for (int i = 0; i < 3; i++) ASSERT_TRUE(dispatch_one()) << i;
    EXPECT_EQ(types_of(handled),
              (std::vector<int>{NOX_BUTTON_PRESS, NOX_BUTTON_PRESS, NOX_2BUTTON_PRESS}));
  });
}

// The events of another client reach the handler while the loop runs.
TEST(EventSource, RunningLoopDrivesTheHandler) {
  in_child([] {
    start_layer(display());
    static Peer *peer = new Peer;
    static NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    static IlvoMainLoop *loop = ilvo_main_new(TRUE);
    // The peer sends over another connection, so the window must have reached the server before
    // the timer fires.
    nox_flush();
    nox_event_handler_set(
        [](NoxEvent *event, ilvopointer) {
          if (event->type == NOX_CLIENT_EVENT) ilvo_main_quit(loop);
          keep_event(event, nullptr);
        },
        nullptr, nullptr);
    // Sending from a timer makes the event arrive while the loop is already running, and not
    // before it starts.
    ilvo_timeout_add(
        20,
        [](ilvopointer) -> ilvoboolean {
          XEvent message = client_message(xid(window), XA_STRING, 8);
          XSendEvent(peer->display(), xid(window), False, NoEventMask, &message);
          XFlush(peer->display());
          return FALSE;
        },
        nullptr);
    // Ends the loop with a failure if the event gets lost; without it the test would hang.
    ilvo_timeout_add(
        10000,
        [](ilvopointer) -> ilvoboolean {
          ADD_FAILURE() << "no event reached the handler";
          ilvo_main_quit(loop);
          return FALSE;
        },
        nullptr);
    ilvo_main_run(loop);
    ASSERT_EQ(types_of(handled), std::vector<int>{NOX_CLIENT_EVENT});
    EXPECT_EQ(handled[0]->any.window, window);
    handled.clear();
    delete peer;
  });
}

// With thread support the callbacks run holding the global lock; the
// loop's other callbacks do not.
TEST(EventSource, HandlerRunsHoldingTheGlobalLock) {
  in_child([] {
    // Thread support is set up before the layer starts, and the check after it makes sure the
    // layer has its mutex.
    ilvo_thread_init(nullptr);
    start_layer(display());
    ASSERT_NE(nox_threads_mutex, nullptr);
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    static bool locked_in_handler;
    nox_event_handler_set(
        [](NoxEvent *event, ilvopointer) {
          // A failed trylock means the lock is held already, here by the dispatch that called the
          // handler.
          locked_in_handler = !ilvo_mutex_trylock(nox_threads_mutex);
          keep_event(event, nullptr);
        },
        nullptr, nullptr);
    send_from(peer, xid(window), property_notify(xid(window), XA_PRIMARY));
    ASSERT_TRUE(dispatch_one());
    EXPECT_TRUE(locked_in_handler);
    // Success shows that the dispatch gave the lock back; the trylock has now taken it, so it must
    // be released again.
    ASSERT_TRUE(ilvo_mutex_trylock(nox_threads_mutex));
    ilvo_mutex_unlock(nox_threads_mutex);
  });
}

// A handler that runs the loop again gets the next event from within.
TEST(EventSource, NestedIterationsDispatchTheSource) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    static std::vector<std::string> order;
    nox_event_handler_set(
        [](NoxEvent *event, ilvopointer) {
          bool first = event->property.atom == XA_PRIMARY;
          order.push_back(first ? "first" : "second");
          if (!first) return;
          // The inner loop stops as soon as the second event is noted. "second" therefore stands
          // before "first done", which shows that it was delivered while the first handler call
          // was still active.
          for (int i = 0; i < 100 && order.size() < 2; i++) ilvo_main_iteration(FALSE);
          order.push_back("first done");
        },
        nullptr, nullptr);
    send_from(peer, xid(window), property_notify(xid(window), XA_PRIMARY));
    send_from(peer, xid(window), property_notify(xid(window), XA_SECONDARY));
    for (int i = 0; i < 100 && order.size() < 3; i++) ilvo_main_iteration(FALSE);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first done"}));
  });
}

// ---------------------------------------------------------------------------
// Graphics exposures

TEST(EventGraphicsExpose, CopyFromUnavailableAreaGivesAnExposeOtherwiseNone) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 40, 30);
    nox_window_show(window);
    NoxGC *gc = nox_gc_new(window);
    // With exposures on in the GC, the server answers each copy with either the missing areas or a
    // notice that nothing is missing; the calls below depend on that answer.
    nox_gc_set_exposures(gc, TRUE);
    // The part of the source beyond the window's right edge has no
    // contents: the destination's columns 10 to 19 stay to be drawn.
    nox_window_copy_area(window, gc, 0, 5, nullptr, 30, 0, 20, 12);
    EventPtr event(nox_event_get_graphics_expose(window));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, NOX_EXPOSE);
    EXPECT_EQ(event->expose.window, window);
    // The source columns are 30 to 49 and the window ends at 39, so the last ten are missing. They
    // land 10 columns into the destination: x is 0 + 10, and the full height of 12 starts at y 5.
    EXPECT_EQ(event->expose.area.x, 10);
    EXPECT_EQ(event->expose.area.y, 5);
    EXPECT_EQ(event->expose.area.width, 10);
    EXPECT_EQ(event->expose.area.height, 12);

    NoxPixmap *pixmap = nox_pixmap_new(window, 20, 20, -1);
    // The 10 by 10 source lies wholly inside the 20 by 20 pixmap, so nothing is missing and the
    // answer is null.
    nox_window_copy_area(window, gc, 0, 0, pixmap, 0, 0, 10, 10);
    EXPECT_EQ(nox_event_get_graphics_expose(window), nullptr);
    // Neither answer is left for the queue: only the window's map is.
    EXPECT_EQ(types_of(drain()), std::vector<int>{NOX_MAP});
    nox_pixmap_unref(pixmap);
    nox_gc_unref(gc);
  });
}

}  // namespace
