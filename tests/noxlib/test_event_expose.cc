// Exposure compression: queued exposures of one window merge into at most
// two areas, up to the first event of another kind, with the window's
// filters seeing each one; it never waits for exposures still to come.
#include <gtest/gtest.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <vector>

#include "test_events.h"

RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

struct Area {
  int x, y, width, height, count;
};

void expect_expose(const EventPtr &event, NoxWindow *window, const Area &area) {
  ASSERT_EQ(event->type, NOX_EXPOSE);
  EXPECT_EQ(event->expose.window, window);
  EXPECT_EQ(event->expose.area.x, area.x);
  EXPECT_EQ(event->expose.area.y, area.y);
  EXPECT_EQ(event->expose.area.width, area.width);
  EXPECT_EQ(event->expose.area.height, area.height);
  EXPECT_EQ(event->expose.count, area.count);
}

struct ExposeCase {
  const char *name;
  std::vector<Area> sent;
  std::vector<Area> delivered;
};

const ExposeCase expose_cases[] = {
    {"two far apart and one overlapping the first",
     {{0, 0, 10, 10, 2}, {100, 100, 10, 10, 1}, {5, 5, 10, 10, 0}},
     {{0, 0, 15, 15, 1}, {100, 100, 10, 10, 0}}},
    {"neighbours become their bounding box",
     {{0, 0, 10, 10, 1}, {10, 0, 10, 10, 0}},
     {{0, 0, 20, 10, 0}}},
    {"the closer pair of three merges",
     {{0, 0, 10, 10, 2}, {200, 0, 10, 10, 1}, {210, 0, 10, 10, 0}},
     {{0, 0, 10, 10, 1}, {200, 0, 20, 10, 0}}},
    {"one alone is left as it is", {{3, 4, 5, 6, 0}}, {{3, 4, 5, 6, 0}}},
};

TEST(EventExpose, QueuedExposuresMergeIntoAtMostTwoAreas) {
  in_child([] {
    start_layer(display());
    Peer peer;
    for (const ExposeCase &c : expose_cases) {
      SCOPED_TRACE(c.name);
      NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 300, 300);
      for (const Area &a : c.sent)
        send_from(peer, xid(window), expose(xid(window), a.x, a.y, a.width, a.height, a.count));
      std::vector<EventPtr> events = drain();
      ASSERT_EQ(events.size(), c.delivered.size());
      for (size_t i = 0; i < events.size(); i++) expect_expose(events[i], window, c.delivered[i]);
      nox_window_destroy(window);
    }
  });
}

// Merging stops at an event of another kind, but passes over exposures of
// other windows and gravity notices.
TEST(EventExpose, MergingStopsAtOtherKindsOfEvents) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 300, 300);
    NoxWindow *other = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 300, 300);
    Window w = xid(window);
    XEvent gravity{};
    gravity.xgravity.type = GravityNotify;
    gravity.xgravity.event = gravity.xgravity.window = w;

    send_from(peer, w, expose(w, 0, 0, 10, 10, 1));
    send_from(peer, xid(other), expose(xid(other), 50, 50, 5, 5));
    send_from(peer, w, gravity);
    send_from(peer, w, expose(w, 10, 0, 10, 10, 0));
    send_from(peer, w, key_event(KeyPress, w, XK_a));
    send_from(peer, w, expose(w, 20, 0, 10, 10, 0));

    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events),
              (std::vector<int>{NOX_EXPOSE, NOX_EXPOSE, NOX_KEY_PRESS, NOX_EXPOSE}));
    expect_expose(events[0], window, {0, 0, 20, 10, 0});
    expect_expose(events[1], other, {50, 50, 5, 5, 0});
    expect_expose(events[3], window, {20, 0, 10, 10, 0});
  });
}

// A count that promises more exposures does not make the translation wait
// for them: a peer may never send them.
TEST(EventExpose, PromisedExposuresAreNotWaitedFor) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    alarm(20);  // a translation that waits ends the child here
    send_from(peer, xid(window), expose(xid(window), 1, 2, 3, 4, 5));
    send_from(peer, xid(window), expose(xid(window), 2, 2, 3, 4, 4));
    std::vector<EventPtr> events = drain();
    alarm(0);
    ASSERT_EQ(events.size(), 1u);
    expect_expose(events[0], window, {1, 2, 4, 4, 0});
  });
}

// The window's filters see each exposure taken for merging: one they
// remove or fill is not merged, and one they fill follows the merged one.
TEST(EventExpose, FiltersSeeEachMergedExposure) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 300, 300);
    static int seen;
    nox_window_add_filter(
        window,
        [](XEvent *xevent, NoxEvent *event, ilvopointer) {
          if (xevent->type != Expose) return NOX_FILTER_CONTINUE;
          seen++;
          if (xevent->xexpose.x == 50) return NOX_FILTER_REMOVE;
          if (xevent->xexpose.x != 70) return NOX_FILTER_CONTINUE;
          event->type = NOX_DELETE;
          return NOX_FILTER_TRANSLATE;
        },
        nullptr);
    Window w = xid(window);
    send_from(peer, w, expose(w, 0, 0, 10, 10, 2));
    send_from(peer, w, expose(w, 50, 0, 10, 10, 1));
    send_from(peer, w, expose(w, 70, 0, 10, 10, 0));

    std::vector<EventPtr> events = drain();
    EXPECT_EQ(seen, 3);
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_EXPOSE, NOX_DELETE}));
    expect_expose(events[0], window, {0, 0, 10, 10, 0});
    EXPECT_EQ(events[1]->any.window, window);
  });
}

// Exposures the server makes when a window appears.
TEST(EventExpose, ServerExposuresOfAMappedWindow) {
  in_child([] {
    start_layer(display());
    NoxWindow *window =
        make_window(nullptr, NOX_WINDOW_TOPLEVEL, 10, 10, 64, 48, NOX_EXPOSURE_MASK);
    nox_window_show(window);
    nox_window_clear_area_e(window, 0, 0, 8, 8);
    std::vector<EventPtr> events = only(drain(), NOX_EXPOSE);
    ASSERT_EQ(events.size(), 1u);
    expect_expose(events[0], window, {0, 0, 64, 48, 0});
  });
}

}  // namespace
