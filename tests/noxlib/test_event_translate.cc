// Translation of X events: the record's layout, clicks by their time
// stamps, keys, focus and crossing rules, configure compression, structure
// notifications that reach a parent, filters, unknown and destroyed
// windows, the input-device hooks, and the events' times.  The X events are
// sent by a second connection with the fields the tests choose, or made by
// the server itself.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/logcapture.h"
#include "test_events.h"

// Sends chosen X events to the layer's windows, drains the queue and compares the translated
// records, together with the window records and id table that translation updates. Most events
// come from a Peer through send_from, which lets a test set time stamps, details and window ids
// that real input would not give; others come from the server in answer to window calls or to
// xdotool. Translation happens in drain, so filters, hooks and reference counts must be set up or
// read before that call. Filters and hooks are lambdas without captures and report through static
// or global variables.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// The tests read any.window and any.send_event whatever the event's type, which works only while
// each variant keeps these fields at the same offsets. A macro is used because offsetof needs the
// type's name, and the do-while makes it one statement.
#define EXPECT_PREFIX_OF(Variant)                                                \
  do {                                                                           \
    EXPECT_EQ(offsetof(Variant, window), offsetof(NoxEventAny, window));         \
    EXPECT_EQ(offsetof(Variant, send_event), offsetof(NoxEventAny, send_event)); \
    EXPECT_LE(sizeof(Variant), sizeof(NoxEvent));                                \
  } while (0)

TEST(EventRecord, EveryVariantBeginsWithThePrefixAndFitsTheUnion) {
  EXPECT_PREFIX_OF(NoxEventExpose);
  EXPECT_PREFIX_OF(NoxEventMotion);
  EXPECT_PREFIX_OF(NoxEventButton);
  EXPECT_PREFIX_OF(NoxEventKey);
  EXPECT_PREFIX_OF(NoxEventCrossing);
  EXPECT_PREFIX_OF(NoxEventSelection);
  EXPECT_PREFIX_OF(NoxEventClient);
  EXPECT_PREFIX_OF(NoxEventDND);
  // The pointer variants are the largest; client data is 20 bytes.
  EXPECT_EQ(sizeof(NoxEvent), sizeof(NoxEventButton));
  // The 20 bytes are shared by the three formats: 5 items of 32 bits, 10 of 16 or 20 of 8.
  EXPECT_EQ(sizeof(NoxEventClient{}.data), 20u);
}

// ---------------------------------------------------------------------------
// Clicks

struct Press {
  // Server time in milliseconds; it has 32 bits and wraps to zero.
  ilvouint32 time;
  unsigned button;
  int window;  // 0 or 1
};

struct ClickCase {
  const char *name;
  std::vector<Press> presses;
  // The events expected from drain, in order, with a made-up click right after the press that
  // caused it.
  std::vector<int> types;
};

constexpr int P = NOX_BUTTON_PRESS, P2 = NOX_2BUTTON_PRESS, P3 = NOX_3BUTTON_PRESS;

// The second press must come less than 250 ms after the first, and the third less than 500 ms
// after the first, not the second: 1499 is 299 ms after its predecessor and still counts.
// Differences are taken in 32 bits without sign: from 0xfffffff0 to 0x40 is 0x50, or 80 ms, while
// 900 after 1000 gives a huge number and no click. In the last case the presses are 5 ms apart,
// but adding 250 to the first stamp would wrap to 0xea, so comparing sums would miss the click.
const ClickCase click_cases[] = {
    {"two presses 200 ms apart", {{1000, 1, 0}, {1200, 1, 0}}, {P, P, P2}},
    {"a third 200 ms later", {{1000, 1, 0}, {1200, 1, 0}, {1400, 1, 0}}, {P, P, P2, P, P3}},
    {"a fourth starts anew",
     {{1000, 1, 0}, {1200, 1, 0}, {1400, 1, 0}, {1600, 1, 0}},
     {P, P, P2, P, P3, P}},
    {"249 ms is a double click", {{1000, 1, 0}, {1249, 1, 0}}, {P, P, P2}},
    {"250 ms is not", {{1000, 1, 0}, {1250, 1, 0}}, {P, P}},
    {"300 ms is not", {{1000, 1, 0}, {1300, 1, 0}}, {P, P}},
    {"a third 499 ms after the first",
     {{1000, 1, 0}, {1200, 1, 0}, {1499, 1, 0}},
     {P, P, P2, P, P3}},
    {"a third 500 ms after the first", {{1000, 1, 0}, {1200, 1, 0}, {1500, 1, 0}}, {P, P, P2, P}},
    {"different buttons", {{1000, 1, 0}, {1100, 2, 0}}, {P, P}},
    {"different windows", {{1000, 1, 0}, {1100, 1, 1}}, {P, P}},
    {"a press stamped before the last", {{1000, 1, 0}, {900, 1, 0}}, {P, P}},
    {"server time wrapping between the presses", {{0xfffffff0u, 1, 0}, {0x40, 1, 0}}, {P, P, P2}},
    {"server time just below the wrap", {{0xfffffff0u, 1, 0}, {0xfffffff5u, 1, 0}}, {P, P, P2}},
};

TEST(EventClicks, DoubleAndTripleClicksByTheirTimeStamps) {
  in_child([] {
    start_layer(display());
    Peer peer;
    for (const ClickCase &c : click_cases) {
      SCOPED_TRACE(c.name);
      // Fresh windows: no press of an earlier case can continue.
      NoxWindow *windows[2] = {make_window(nullptr, NOX_WINDOW_TOPLEVEL),
                               make_window(nullptr, NOX_WINDOW_TOPLEVEL)};
      for (const Press &press : c.presses) {
        Window x = xid(windows[press.window]);
        send_from(peer, x, button_press(x, press.time, press.button));
      }
      // Drained only after the whole run is sent, so the result depends on the stamps and not on
      // how fast the presses arrived.
      std::vector<EventPtr> events = drain();
      EXPECT_EQ(types_of(events), c.types);
      // Starts at 1 because a made-up click has a press before it, which events[i - 1] relies on.
      for (size_t i = 1; i < events.size(); i++) {
        if (events[i]->type == P) continue;
        // The made-up event repeats the press it follows.
        EXPECT_EQ(events[i]->button.time, events[i - 1]->button.time);
        EXPECT_EQ(events[i]->button.window, events[i - 1]->button.window);
      }
      for (NoxWindow *window : windows) nox_window_destroy(window);
    }
  });
}

TEST(EventPointer, ButtonAndMotionCarryTheCorePointersFixedValues) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    XEvent release = button_press(xid(window), 4321, 3, 7, 8);
    // Press and release share one structure in Xlib, so changing the type is enough.
    release.xbutton.type = ButtonRelease;
    release.xbutton.state = ShiftMask | Button3Mask;
    send_from(peer, xid(window), release);
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.window = xid(window);
    motion.xmotion.time = 99;
    // A negative position, left of the window, must come through with its sign.
    motion.xmotion.x = -3;
    motion.xmotion.y = 4;
    motion.xmotion.x_root = 30;
    motion.xmotion.y_root = 40;
    motion.xmotion.is_hint = NotifyHint;
    send_from(peer, xid(window), motion);

    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_BUTTON_RELEASE, NOX_MOTION_NOTIFY}));
    const NoxEventButton &b = events[0]->button;
    EXPECT_EQ(b.window, window);
    EXPECT_TRUE(b.send_event);
    EXPECT_EQ(b.time, 4321u);
    EXPECT_EQ(b.button, 3u);
    EXPECT_EQ(b.state, unsigned(ShiftMask | Button3Mask));
    EXPECT_DOUBLE_EQ(b.x, 7);
    // The sent y is 8, and button_press puts the root position 200 further down.
    EXPECT_DOUBLE_EQ(b.y_root, 208);
    // A core event carries no pressure or tilt, so the record gets the fixed values 0.5 and 0.
    EXPECT_DOUBLE_EQ(b.pressure, 0.5);
    EXPECT_DOUBLE_EQ(b.xtilt, 0);
    EXPECT_EQ(b.source, NOX_SOURCE_MOUSE);
    EXPECT_EQ(b.deviceid, unsigned(NOX_CORE_POINTER));
    const NoxEventMotion &m = events[1]->motion;
    EXPECT_DOUBLE_EQ(m.x, -3);
    EXPECT_DOUBLE_EQ(m.x_root, 30);
    EXPECT_EQ(m.is_hint, NotifyHint);
    EXPECT_DOUBLE_EQ(m.pressure, 0.5);
  });
}

// Real input through the server's test extension: the pointer clicks in a
// mapped window and a key is typed into it.
TEST(EventPointer, RealClickAndKeyFromTheTestExtension) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 100, 100, 80, 60,
                                    NOX_BUTTON_PRESS_MASK | NOX_KEY_PRESS_MASK);
    nox_window_show(window);
    nox_flush();
    // The server refuses the focus to a window that is not viewable, so the window is shown first;
    // without the focus the typed key would go elsewhere.
    XSetInputFocus(nox_display, xid(window), RevertToParent, CurrentTime);
    output_of("xdotool mousemove --sync 120 130 click 1 key a");

    std::vector<EventPtr> presses;
    std::vector<EventPtr> keys;
    // The click and the key may arrive in different drains, so the events are gathered across the
    // tries until there is one of each kind.
    ASSERT_TRUE(eventually([&] {
      for (EventPtr &event : drain()) {
        if (event->type == NOX_BUTTON_PRESS)
          presses.push_back(std::move(event));
        else if (event->type == NOX_KEY_PRESS)
          keys.push_back(std::move(event));
      }
      return !presses.empty() && !keys.empty();
    }));
    EXPECT_EQ(presses[0]->button.window, window);
    EXPECT_EQ(presses[0]->button.button, 1u);
    // The server made this event itself, unlike those of the peer, which carry the send_event
    // mark.
    EXPECT_FALSE(presses[0]->button.send_event);
    // The pointer is at 120, 130 and the window's origin at 100, 100: x is 20 in the window, while
    // y_root stays 130.
    EXPECT_DOUBLE_EQ(presses[0]->button.x, 20);
    EXPECT_DOUBLE_EQ(presses[0]->button.y_root, 130);
    EXPECT_EQ(keys[0]->key.keyval, unsigned(XK_a));
    EXPECT_STREQ(keys[0]->key.string, "a");
    EXPECT_EQ(keys[0]->key.length, 1);
  });
}

// ---------------------------------------------------------------------------
// Keys

KeyCode unmapped_keycode() {
  // Looks for a key code whose symbols are all NoSymbol, from the highest code down, and gives 0
  // when there is none. X key codes start at 8, so 0 cannot be a real one; callers must check for
  // it.
  int min, max, per;
  XDisplayKeycodes(nox_display, &min, &max);
  KeySym *map = XGetKeyboardMapping(nox_display, KeyCode(min), max - min + 1, &per);
  KeyCode found = 0;
  for (int code = max; code >= min && !found; code--) {
    bool empty = true;
    // The map is one flat array with a row of per symbols for each code, and the row of min comes
    // first.
    for (int i = 0; i < per; i++) empty = empty && map[(code - min) * per + i] == NoSymbol;
    if (empty) found = KeyCode(code);
  }
  XFree(map);
  return found;
}

TEST(EventKeys, PressesCarryTextReleasesOnlyTheSymbol) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    Window x = xid(window);
    send_from(peer, x, key_event(KeyPress, x, XK_a, ShiftMask, 500));
    // The arrow key has a symbol but no text, so its press must give an empty string of length 0,
    // where a release gives a null string.
    send_from(peer, x, key_event(KeyPress, x, XK_Left));
    send_from(peer, x, key_event(KeyRelease, x, XK_a, ShiftMask, 600));
    XEvent unknown = key_event(KeyRelease, x, 0);
    // A release of a key without a symbol reports XK_VoidSymbol, while a press of such a key
    // reports NoSymbol, as the mapping test below shows.
    unknown.xkey.keycode = unmapped_keycode();
    ASSERT_NE(unknown.xkey.keycode, 0u);
    send_from(peer, x, unknown);

    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events),
              (std::vector<int>{NOX_KEY_PRESS, NOX_KEY_PRESS, NOX_KEY_RELEASE, NOX_KEY_RELEASE}));
    const NoxEventKey &shifted = events[0]->key;
    EXPECT_EQ(shifted.keyval, unsigned(XK_A));
    EXPECT_STREQ(shifted.string, "A");
    EXPECT_EQ(shifted.length, 1);
    EXPECT_EQ(shifted.time, 500u);
    EXPECT_EQ(shifted.state, unsigned(ShiftMask));
    EXPECT_EQ(events[1]->key.keyval, unsigned(XK_Left));
    EXPECT_STREQ(events[1]->key.string, "");
    EXPECT_EQ(events[1]->key.length, 0);
    const NoxEventKey &release = events[2]->key;
    EXPECT_EQ(release.keyval, unsigned(XK_A));
    EXPECT_EQ(release.string, nullptr);
    EXPECT_EQ(release.length, 0);
    EXPECT_EQ(release.time, 600u);
    EXPECT_EQ(events[3]->key.keyval, unsigned(XK_VoidSymbol));
  });
}

// A keyboard mapping change is dropped, and the next key is looked up in
// the new mapping.
TEST(EventKeys, MappingChangeIsDroppedAndRefreshesTheKeyboard) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    KeyCode code = unmapped_keycode();
    ASSERT_NE(code, 0);
    XEvent before = key_event(KeyPress, xid(window), 0);
    before.xkey.keycode = code;
    send_from(peer, xid(window), before);
    std::vector<EventPtr> unmapped = drain();
    ASSERT_EQ(types_of(unmapped), std::vector<int>{NOX_KEY_PRESS});
    // The code has no symbol yet; the same event is sent again after the change and must then read
    // as q.
    EXPECT_EQ(unmapped[0]->key.keyval, unsigned(NoSymbol));
    KeySym q = XK_q;
    // The change is made on the peer's connection, so the layer can learn of it only through the
    // server's notices.
    XChangeKeyboardMapping(peer.display(), code, 1, &q, 1);
    XSync(peer.display(), False);
    // The mapping notices reach the layer's connection on their own time
    // (once the connection uses the keyboard extension, the server tells it
    // through that extension's own notices); translate them until the X
    // library sees the new mapping, so the key is not sent ahead of them.
    std::vector<EventPtr> notices;
    bool mapping_seen = false;
    // At most 200 tries with 10 ms between them, about two seconds in all.
    for (int tries = 0; tries < 200 && !mapping_seen; tries++) {
      for (EventPtr &event : drain()) notices.push_back(std::move(event));
      // The probe asks the X library directly. XLookupString uses the mapping of the display named
      // in the event, so that has to be the layer's connection.
      XKeyEvent probe = before.xkey;
      probe.display = nox_display;
      KeySym seen = NoSymbol;
      XLookupString(&probe, nullptr, 0, &seen, nullptr);
      mapping_seen = seen == XK_q;
      if (!mapping_seen) usleep(10000);
    }
    EXPECT_TRUE(notices.empty()) << "mapping notices are dropped";
    // Where the X library itself never learns of the change, there is no
    // refreshed mapping for the layer to use.
    if (!mapping_seen) return;
    send_from(peer, xid(window), before);

    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_KEY_PRESS});
    EXPECT_EQ(events[0]->key.keyval, unsigned(XK_q));
    EXPECT_STREQ(events[0]->key.string, "q");
  });
}

// ---------------------------------------------------------------------------
// Focus and crossing

struct FocusCase {
  int type;
  int detail;
  int mode;
  int expected;  // an event type, or 100 for dropped
};
// Used for events that must not reach the queue at all, as opposed to NOX_NOTHING, where a record
// with its window is delivered but has no type of its own.
constexpr int dropped = 100;

TEST(EventFocus, DetailAndModeDecide) {
  // Ancestor, inferior and nonlinear details are real changes of the window's focus; the virtual
  // and pointer details are dropped. A grab or ungrab mode leaves the event as NOX_NOTHING even
  // with a detail that would otherwise count, while NotifyWhileGrabbed is treated like the normal
  // mode.
  const FocusCase cases[] = {
      {FocusIn, NotifyAncestor, NotifyNormal, NOX_FOCUS_CHANGE},
      {FocusOut, NotifyNonlinear, NotifyNormal, NOX_FOCUS_CHANGE},
      {FocusIn, NotifyInferior, NotifyWhileGrabbed, NOX_FOCUS_CHANGE},
      {FocusIn, NotifyVirtual, NotifyNormal, dropped},
      {FocusOut, NotifyNonlinearVirtual, NotifyNormal, dropped},
      {FocusIn, NotifyPointer, NotifyNormal, dropped},
      {FocusIn, NotifyAncestor, NotifyGrab, NOX_NOTHING},
      {FocusOut, NotifyNonlinear, NotifyUngrab, NOX_NOTHING},
  };
  // The table is local to the test, so the child's code captures it by reference.
  in_child([&] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    for (const FocusCase &c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "type " << c.type << " detail " << c.detail << " mode " << c.mode);
      XEvent xevent{};
      xevent.xfocus.type = c.type;
      xevent.xfocus.window = xid(window);
      xevent.xfocus.detail = c.detail;
      xevent.xfocus.mode = c.mode;
      send_from(peer, xid(window), xevent);
      std::vector<EventPtr> events = drain();
      // An expected drop ends the case here, since there is no events[0] to look at.
      if (c.expected == dropped) {
        EXPECT_TRUE(events.empty());
        continue;
      }
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0]->type, c.expected);
      EXPECT_EQ(events[0]->any.window, window);
      if (c.expected == NOX_FOCUS_CHANGE) {
        EXPECT_EQ(events[0]->focus_change.in, c.type == FocusIn);
      }
    }
  });
}

TEST(EventCrossing, SubwindowIsHeldAndUnknownDetailsMapToUnknown) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(window, NOX_WINDOW_CHILD);
    XEvent enter{};
    XCrossingEvent &c = enter.xcrossing;
    c.type = EnterNotify;
    c.window = xid(window);
    c.subwindow = xid(child);
    c.time = 55;
    c.x = 1;
    c.y = 2;
    c.x_root = 3;
    c.y_root = 4;
    c.mode = NotifyGrab;
    c.detail = NotifyNonlinearVirtual;
    c.focus = True;
    c.state = Button1Mask;
    send_from(peer, xid(window), enter);
    XEvent leave = enter;
    leave.xcrossing.type = LeaveNotify;
    // An id without a record gives a null subwindow; the event itself is still delivered.
    leave.xcrossing.subwindow = 0x7654321;  // no record
    // X defines the details 0 to 7, so 9 matches none and must come out as NOX_NOTIFY_UNKNOWN.
    leave.xcrossing.detail = 9;
    send_from(peer, xid(window), leave);

    // Read before the drain, because translation is what takes the reference on the child: the
    // count rises by one for the enter event, and the leave event has no subwindow to hold.
    int child_refs = priv(child)->ref_count;
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_ENTER_NOTIFY, NOX_LEAVE_NOTIFY}));
    const NoxEventCrossing &e = events[0]->crossing;
    EXPECT_EQ(e.subwindow, child);
    EXPECT_EQ(priv(child)->ref_count, child_refs + 1);
    EXPECT_EQ(e.time, 55u);
    EXPECT_DOUBLE_EQ(e.y_root, 4);
    EXPECT_EQ(e.mode, NOX_CROSSING_GRAB);
    EXPECT_EQ(e.detail, NOX_NOTIFY_NONLINEAR_VIRTUAL);
    EXPECT_TRUE(e.focus);
    EXPECT_EQ(e.state, unsigned(Button1Mask));
    EXPECT_EQ(events[1]->crossing.subwindow, nullptr);
    EXPECT_EQ(events[1]->crossing.detail, NOX_NOTIFY_UNKNOWN);
    // Freeing the records must give back the subwindow's reference as well as the window's.
    events.clear();
    EXPECT_EQ(priv(child)->ref_count, child_refs);
  });
}

// ---------------------------------------------------------------------------
// Configure notifications

XEvent configure_notify(Window event, Window xwindow, int x, int y, int width, int height) {
  XEvent xevent{};
  XConfigureEvent &c = xevent.xconfigure;
  c.type = ConfigureNotify;
  // The event field is the window the notice is reported to, and the window field the one that
  // changed. They differ when a parent hears of its child; the tests here pass the same id for
  // both.
  c.event = event;
  c.window = xwindow;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return xevent;
}

TEST(EventConfigure, QueuedRunYieldsTheLastGeometryAndChildrenNone) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD, 3, 4, 20, 10);
    Window t = xid(top);
    // Pretends that three resizes are outstanding, so that the number confirmed by translation can
    // be counted.
    priv(top)->resize_count = 3;
    for (int i = 1; i <= 4; i++)
      send_from(peer, t, configure_notify(t, t, i, 2 * i, 10 * i, 20 * i));
    // A notice for a child must neither be delivered nor change the child's record, which still
    // has x 3 and width 20 afterwards.
    send_from(peer, xid(child), configure_notify(xid(child), xid(child), 9, 9, 99, 99));

    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_CONFIGURE});
    const NoxEventConfigure &c = events[0]->configure;
    EXPECT_EQ(c.window, top);
    // The last notice of the run, i = 4, wins: 4, 8, 40 and 80. The same numbers go into the
    // window's record.
    EXPECT_EQ(c.x, 4);
    EXPECT_EQ(c.y, 8);
    EXPECT_EQ(c.width, 40);
    EXPECT_EQ(c.height, 80);
    EXPECT_EQ(priv(top)->x, 4);
    EXPECT_EQ(priv(top)->height, 80);
    // One configure translated: one resize confirmed.
    EXPECT_EQ(priv(top)->resize_count, 2);
    EXPECT_EQ(priv(child)->x, 3);
    EXPECT_EQ(priv(child)->width, 20);
  });
}

TEST(EventConfigure, OriginAtZeroReportsThePlaceOnTheRoot) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 30, 40);
    send_from(peer, xid(top), configure_notify(xid(top), xid(top), 0, 0, 60, 70));
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_CONFIGURE});
    // The notice said 0, 0, but the window was made at 30, 40 on the root, and that is the place
    // reported. The size is taken from the notice as it stands.
    EXPECT_EQ(events[0]->configure.x, 30);
    EXPECT_EQ(events[0]->configure.y, 40);
    EXPECT_EQ(events[0]->configure.width, 60);
  });
}

// A filter sees each notification the run takes; one it settles ends the
// translation.
TEST(EventConfigure, FilterSettlesARunMidway) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    static int seen;
    nox_window_add_filter(
        top,
        [](XEvent *xevent, NoxEvent *, ilvopointer) {
          if (xevent->type != ConfigureNotify) return NOX_FILTER_CONTINUE;
          seen++;
          // The first notice takes the second along; the filter removes that one, and the
          // translation ends without an event. The third is then translated alone, so the filter
          // ran three times but only x = 3 is delivered.
          return xevent->xconfigure.x == 2 ? NOX_FILTER_REMOVE : NOX_FILTER_CONTINUE;
        },
        nullptr);
    Window t = xid(top);
    for (int i = 1; i <= 3; i++) send_from(peer, t, configure_notify(t, t, i, 1, 10, 10));
    std::vector<EventPtr> events = drain();
    EXPECT_EQ(seen, 3);
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_CONFIGURE});
    EXPECT_EQ(events[0]->configure.x, 3);
  });
}

// ---------------------------------------------------------------------------
// Structure notifications that reach a parent for its child

TEST(EventStructure, ParentSelectingItsChildrenIsNotTakenForThem) {
  in_child([] {
    start_layer(display());
    NoxWindow *parent =
        make_window(nullptr, NOX_WINDOW_TOPLEVEL, 10, 20, 100, 100, NOX_SUBSTRUCTURE_MASK);
    NoxWindow *child = make_window(parent, NOX_WINDOW_CHILD, 1, 2, 30, 30);
    Window child_id = xid(child);
    nox_window_show(child);
    // Set to the parent so that the child's unmap, which the parent hears of too, would show if it
    // were taken for an unmap of the parent: the grab record would be cleared.
    nox_xgrab_window = parent;
    nox_window_hide(child);
    nox_window_move(child, 5, 6);
    // Capturing starts before the drain, so a warning logged while the parent's copies are
    // translated fails the test.
    ruxtest::LogCapture log;
    std::vector<EventPtr> events = drain();

    // The child's own copies tell of its map and unmap (its move is no
    // news); the parent hears of the creation.  The parent's copies change
    // nothing of the parent, and its destruction is not news either.
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_NOTHING, NOX_MAP, NOX_UNMAP}));
    EXPECT_EQ(events[0]->any.window, parent);
    EXPECT_EQ(events[1]->any.window, child);
    EXPECT_EQ(events[2]->any.window, child);
    EXPECT_EQ(nox_xgrab_window, parent);
    nox_window_destroy(child);
    EXPECT_TRUE(drain().empty());
    // The child's destruction is also reported to the parent. Only the child's id may leave the
    // table; the parent must stay known and keep its geometry.
    EXPECT_EQ(nox_xid_table_lookup(child_id), nullptr);
    EXPECT_EQ(nox_xid_table_lookup(xid(parent)), parent);
    EXPECT_FALSE(nox_window_destroyed(parent));
    EXPECT_EQ(priv(parent)->x, 10);
    EXPECT_EQ(priv(parent)->width, 100);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
    nox_xgrab_window = nullptr;
  });
}

// A window of another client inside one of ours may be known only through
// its parent's selection: the notification then acts on its record.
TEST(EventStructure, ForeignChildIsReachedThroughItsParent) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *parent =
        make_window(nullptr, NOX_WINDOW_TOPLEVEL, 10, 20, 100, 100, NOX_SUBSTRUCTURE_MASK);
    Window other = peer.window(0, 0, 10, 10, 0, xid(parent));
    // Gives the other client's window a record of the layer's own, which is what the notices
    // arriving through the parent have to find.
    NoxWindow *foreign = nox_window_foreign_new(ilvouint32(other));
    ASSERT_NE(foreign, nullptr);
    drain();  // the map of the other client's window

    XMoveResizeWindow(peer.display(), other, 7, 8, 40, 50);
    XSync(peer.display(), False);
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_CONFIGURE});
    // The event names the child although the notice was delivered to the parent, and the new size
    // goes into the child's record; the parent keeps its place and width.
    EXPECT_EQ(events[0]->configure.window, foreign);
    EXPECT_EQ(events[0]->configure.x, 7);
    EXPECT_EQ(priv(foreign)->width, 40);
    EXPECT_EQ(priv(parent)->x, 10);
    EXPECT_EQ(priv(parent)->width, 100);

    XDestroyWindow(peer.display(), other);
    XSync(peer.display(), False);
    events = drain();
    // Destroying a mapped window makes the server report its unmap first.
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_UNMAP, NOX_DESTROY}));
    EXPECT_EQ(events[0]->any.window, foreign);
    EXPECT_EQ(events[1]->any.window, foreign);
    EXPECT_TRUE(nox_window_destroyed(foreign));
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(other)), nullptr);
    EXPECT_EQ(nox_xid_table_lookup(xid(parent)), parent);
    EXPECT_FALSE(nox_window_destroyed(parent));
    // The records hold references on the window, so they are freed before the test gives up its
    // own.
    events.clear();
    nox_window_unref(foreign);
  });
}

TEST(EventStructure, UnmapOfTheGrabWindowEndsTheGrabRecord) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_show(window);
    // Takes the map notice out of the way, so that only the unmap is left for the check below.
    drain();
    nox_xgrab_window = window;
    nox_window_hide(window);
    std::vector<EventPtr> events = drain();
    EXPECT_EQ(types_of(events), std::vector<int>{NOX_UNMAP});
    EXPECT_EQ(nox_xgrab_window, nullptr);
  });
}

// An outside destruction is news; one of ours only leaves the id table.
TEST(EventStructure, DestroyIsDeliveredOnlyForWindowsNotDestroyedHere) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *ours = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    Window ours_id = xid(ours);
    Window other = peer.window(0, 0, 10, 10);
    NoxWindow *foreign = nox_window_foreign_new(ilvouint32(other));
    // The foreign window belongs to the peer, so the layer's connection has to select its
    // structure events to hear of the unmap and the destruction.
    XSelectInput(nox_display, other, StructureNotifyMask);
    // An event still queued for our window when it is destroyed is dropped.
    send_from(peer, ours_id, key_event(KeyPress, ours_id, XK_a));
    nox_window_destroy(ours);
    XDestroyWindow(peer.display(), other);
    XSync(peer.display(), False);

    std::vector<EventPtr> events = drain();
    // Both events are the foreign window's. Our own window adds nothing: neither the key press
    // queued for it nor its destruction is delivered, though its id leaves the table as well.
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_UNMAP, NOX_DESTROY}));
    EXPECT_EQ(events[1]->any.window, foreign);
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(ours_id)), nullptr);
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(other)), nullptr);
    events.clear();
    nox_window_unref(foreign);
  });
}

// ---------------------------------------------------------------------------
// Filters and windows without records

XEvent property_notify(Window xwindow, Atom property, Time time = 5) {
  XEvent xevent{};
  xevent.xproperty.type = PropertyNotify;
  xevent.xproperty.window = xwindow;
  xevent.xproperty.atom = property;
  xevent.xproperty.time = time;
  // The deleted state is not zero in X, so a state that translation forgot to set would be
  // noticed.
  xevent.xproperty.state = PropertyDelete;
  return xevent;
}

TEST(EventFilters, WindowFiltersRemoveOrFillTheEvent) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_add_filter(
        window,
        [](XEvent *xevent, NoxEvent *event, ilvopointer) {
          if (xevent->type != PropertyNotify) return NOX_FILTER_CONTINUE;
          if (xevent->xproperty.atom == XA_PRIMARY) return NOX_FILTER_REMOVE;
          if (xevent->xproperty.atom != XA_SECONDARY) return NOX_FILTER_CONTINUE;
          // The filter sets only the type; the window and the send_event mark checked below are
          // filled in by the translation.
          event->type = NOX_DELETE;
          return NOX_FILTER_TRANSLATE;
        },
        nullptr);
    for (Atom property : {XA_PRIMARY, XA_SECONDARY, XA_CUT_BUFFER0})
      send_from(peer, xid(window), property_notify(xid(window), property));

    std::vector<EventPtr> events = drain();
    // Of three notices the first is removed, the second becomes NOX_DELETE and the third is
    // translated in the ordinary way.
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_DELETE, NOX_PROPERTY_NOTIFY}));
    EXPECT_EQ(events[0]->any.window, window);
    EXPECT_TRUE(events[0]->any.send_event);
    const NoxEventProperty &p = events[1]->property;
    EXPECT_EQ(p.atom, NoxAtom(XA_CUT_BUFFER0));
    EXPECT_EQ(p.time, 5u);
    EXPECT_EQ(p.state, unsigned(NOX_PROPERTY_DELETE));
  });
}

// Events of X windows without a record pass the default filters and come
// with no window; a key press goes to the input method's window instead.
TEST(EventFilters, UnknownWindowsUseDefaultFiltersAndTheInputMethodWindow) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *im_window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    static std::vector<int> default_seen, im_seen;
    nox_window_add_filter(
        nullptr,
        [](XEvent *xevent, NoxEvent *, ilvopointer) {
          default_seen.push_back(xevent->type);
          return NOX_FILTER_CONTINUE;
        },
        nullptr);
    nox_window_add_filter(
        im_window,
        [](XEvent *xevent, NoxEvent *, ilvopointer) {
          im_seen.push_back(xevent->type);
          return NOX_FILTER_CONTINUE;
        },
        nullptr);
    const Window nobody = 0x5432100;
    ruxtest::LogCapture log;
    // The window an event is sent to and the window it names are separate: the server delivers it
    // through our window, while the event's own field holds the unknown id.
    send_from(peer, xid(window), property_notify(nobody, XA_PRIMARY));
    send_from(peer, xid(window), key_event(KeyPress, nobody, XK_b));
    std::vector<EventPtr> events = drain();
    nox_xim_window = im_window;
    // With the input method's window set, the same kind of key press is redirected there; the
    // release after it is not, and stays without a window.
    send_from(peer, xid(window), key_event(KeyPress, nobody, XK_c));
    send_from(peer, xid(window), key_event(KeyRelease, nobody, XK_c));

    for (EventPtr &event : drain()) events.push_back(std::move(event));
    ASSERT_EQ(types_of(events), (std::vector<int>{NOX_PROPERTY_NOTIFY, NOX_KEY_PRESS, NOX_KEY_PRESS,
                                                  NOX_KEY_RELEASE}));
    EXPECT_EQ(events[0]->any.window, nullptr);
    EXPECT_EQ(events[1]->any.window, nullptr);
    EXPECT_EQ(events[2]->any.window, im_window);
    EXPECT_STREQ(events[2]->key.string, "c");
    EXPECT_EQ(events[3]->any.window, nullptr);
    // The default filter saw each of the four events, the redirected press included; the input
    // method window's own filter saw only that press.
    EXPECT_EQ(default_seen, (std::vector<int>{PropertyNotify, KeyPress, KeyPress, KeyRelease}));
    EXPECT_EQ(im_seen, std::vector<int>{KeyPress});
    // The property event, the first key press and the release each log the unknown window; the
    // redirected press does not.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_MESSAGE), 3u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_MESSAGE, "Got event for unknown window: 0x5432100"))
        << log.dump();
    nox_xim_window = nullptr;
  });
}

// Fonts share the id table with windows; an event that names a font's id
// as its window must not find the font record.
TEST(EventFilters, AFontIdIsNoWindow) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxFont *font = nox_font_load("fixed");
    ASSERT_NE(font, nullptr);
    // X ids of fonts and windows are numbers from one space, so a font's id can be put in an
    // event's window field.
    const Window font_id = nox_font_id(font);
    ruxtest::LogCapture log;
    send_from(peer, xid(window), key_event(KeyPress, font_id, XK_f));
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_KEY_PRESS});
    EXPECT_EQ(events[0]->any.window, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_MESSAGE, "Got event for unknown window")) << log.dump();
    nox_font_unref(font);
  });
}

// A filter that removes another filter, or itself, during the run.
TEST(EventFilters, FiltersRemovedDuringTheRunDoNotRun) {
  in_child([] {
    start_layer(display());
    Peer peer;
    static NoxWindow *window;
    static int second_runs;
    window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    static NoxFilterFunc second = [](XEvent *, NoxEvent *, ilvopointer) {
      second_runs++;
      return NOX_FILTER_CONTINUE;
    };
    nox_window_add_filter(
        window,
        [](XEvent *, NoxEvent *, ilvopointer) {
          // The first filter removes the one behind it while the list is being walked. The walk
          // must neither call the removed filter nor trip over its entry, and the event still goes
          // through because the first filter returns NOX_FILTER_CONTINUE.
          nox_window_remove_filter(window, second, nullptr);
          return NOX_FILTER_CONTINUE;
        },
        nullptr);
    nox_window_add_filter(window, second, nullptr);
    send_from(peer, xid(window), property_notify(xid(window), XA_PRIMARY));
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_EQ(second_runs, 0);
  });
}

// A delivered event holds exactly one reference on its window.
TEST(EventFilters, DeliveredEventsHoldOneWindowReference) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    int refs = priv(window)->ref_count;
    send_from(peer, xid(window), property_notify(xid(window), XA_PRIMARY));
    send_from(peer, xid(window), button_press(xid(window), 10));
    send_from(peer, xid(window), button_press(xid(window), 20));
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(events.size(), 4u);  // the second press makes a double click
    // Four records of the same window: the property event, two presses and the double click the
    // second press makes. Each holds one reference, so the made-up click has to take its own.
    EXPECT_EQ(priv(window)->ref_count, refs + 4);
    events.clear();
    EXPECT_EQ(priv(window)->ref_count, refs);
  });
}

// ---------------------------------------------------------------------------
// The input-device back end's hooks

NoxWindow *hooked_window;
// The calls in order; a question mark after a name means that the hook was given another window
// than the hooked one.
std::vector<std::string> hook_calls;

// The back end's slots of the translation, filled as a back end would.
void install_recording_hooks() {
  nox_input_vtable.configure_event = [](XConfigureEvent *, NoxWindow *window) {
    hook_calls.push_back(window == hooked_window ? "configure" : "configure?");
  };
  nox_input_vtable.enter_event = [](XCrossingEvent *, NoxWindow *window) {
    hook_calls.push_back(window == hooked_window ? "enter" : "enter?");
  };
  // TRUE tells the translation that the hook has filled the event, which is then delivered as
  // NOX_PROXIMITY_IN.
  nox_input_vtable.other_event = [](NoxEvent *event, XEvent *, NoxWindow *) -> ilvoint {
    hook_calls.push_back("other");
    event->proximity.type = NOX_PROXIMITY_IN;
    return TRUE;
  };
  nox_input_vtable.window_none_event = [](NoxEvent *event, XEvent *xevent) -> ilvoint {
    // -1 leaves the event to the rest of the translation. The slot is not limited to the event
    // under test, so other kinds pass through unrecorded.
    if (xevent->type != PropertyNotify) return -1;
    hook_calls.push_back("none");
    event->proximity.type = NOX_PROXIMITY_OUT;
    return TRUE;
  };
}

TEST(EventInputHooks, BackEndSeesWindowsWithExtensionEvents) {
  in_child([] {
    start_layer(display());
    Peer peer;
    install_recording_hooks();
    hooked_window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *plain = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    Window x = xid(hooked_window);
    // A nonzero extension mask is what brings the hooks into play for this window; the plain
    // window has none.
    priv(hooked_window)->extension_events = NOX_BUTTON_PRESS_MASK;
    // Together with the extension mask this makes the core press of the hooked window disappear.
    // The plain window's press is still delivered, because it has no extension events.
    nox_input_ignore_core = TRUE;

    XEvent gravity{};
    // A gravity notice is used because the translation gives it no event of its own: on the hooked
    // window it reaches the hook for other events, on the plain window it yields nothing.
    gravity.xgravity.type = GravityNotify;
    gravity.xgravity.window = x;
    gravity.xgravity.event = x;
    XEvent enter{};
    enter.xcrossing.type = EnterNotify;
    enter.xcrossing.window = x;
    send_from(peer, x, configure_notify(x, x, 1, 1, 5, 5));
    send_from(peer, x, enter);
    send_from(peer, x, gravity);
    send_from(peer, x, button_press(x, 10));
    // The event is sent through the hooked window but names no window, so it goes to the hook for
    // events without one.
    send_from(peer, x, property_notify(None, XA_PRIMARY));
    gravity.xgravity.window = gravity.xgravity.event = xid(plain);
    send_from(peer, xid(plain), gravity);
    send_from(peer, xid(plain), button_press(xid(plain), 10));

    std::vector<EventPtr> events = drain();
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"configure", "enter", "other", "none"}));
    // The core press of the hooked window is left to the back end.
    EXPECT_EQ(types_of(events), (std::vector<int>{NOX_CONFIGURE, NOX_ENTER_NOTIFY, NOX_PROXIMITY_IN,
                                                  NOX_PROXIMITY_OUT, NOX_BUTTON_PRESS}));
    EXPECT_EQ(events.back()->any.window, plain);
    nox_input_ignore_core = FALSE;
  });
}

// ---------------------------------------------------------------------------
// Times

TEST(EventTime, TypesWithATimeAnswerItOthersZero) {
  EXPECT_EQ(nox_event_get_time(nullptr), 0u);
  struct TimeCase {
    NoxEventType type;
    bool has_time;
  };
  // The flag says whether nox_event_get_time must return the stored 1234 or 0 for the type.
  const TimeCase cases[] = {
      {NOX_MOTION_NOTIFY, true},    {NOX_BUTTON_PRESS, true},    {NOX_2BUTTON_PRESS, true},
      {NOX_3BUTTON_PRESS, true},    {NOX_BUTTON_RELEASE, true},  {NOX_KEY_PRESS, true},
      {NOX_KEY_RELEASE, true},      {NOX_ENTER_NOTIFY, true},    {NOX_LEAVE_NOTIFY, true},
      {NOX_PROPERTY_NOTIFY, true},  {NOX_SELECTION_CLEAR, true}, {NOX_SELECTION_REQUEST, true},
      {NOX_SELECTION_NOTIFY, true}, {NOX_PROXIMITY_IN, true},    {NOX_PROXIMITY_OUT, true},
      {NOX_DRAG_ENTER, true},       {NOX_DROP_FINISHED, true},   {NOX_EXPOSE, false},
      {NOX_NOTHING, false},         {NOX_DELETE, false},         {NOX_CONFIGURE, false},
      {NOX_FOCUS_CHANGE, false},    {NOX_CLIENT_EVENT, false},   {NOX_NO_EXPOSE, false},
  };
  for (const TimeCase &c : cases) {
    SCOPED_TRACE(c.type);
    NoxEvent event{};
    event.type = c.type;
    // The time is written through the variant that belongs to the type, because nox_event_get_time
    // has to choose the same one.
    switch (c.type) {
      case NOX_MOTION_NOTIFY:
        event.motion.time = 1234;
        break;
      case NOX_KEY_PRESS:
      case NOX_KEY_RELEASE:
        event.key.time = 1234;
        break;
      case NOX_ENTER_NOTIFY:
      case NOX_LEAVE_NOTIFY:
        event.crossing.time = 1234;
        break;
      case NOX_PROPERTY_NOTIFY:
        event.property.time = 1234;
        break;
      case NOX_SELECTION_CLEAR:
      case NOX_SELECTION_REQUEST:
      case NOX_SELECTION_NOTIFY:
        event.selection.time = 1234;
        break;
      case NOX_PROXIMITY_IN:
      case NOX_PROXIMITY_OUT:
        event.proximity.time = 1234;
        break;
      case NOX_DRAG_ENTER:
      case NOX_DROP_FINISHED:
        event.dnd.time = 1234;
        break;
      case NOX_BUTTON_PRESS:
      case NOX_2BUTTON_PRESS:
      case NOX_3BUTTON_PRESS:
      case NOX_BUTTON_RELEASE:
        event.button.time = 1234;
        break;
      default:
        // A time-like field in a type without a time is not read.
        event.button.time = 1234;
        break;
    }
    EXPECT_EQ(nox_event_get_time(&event), c.has_time ? 1234u : 0u);
  }
}

}  // namespace
