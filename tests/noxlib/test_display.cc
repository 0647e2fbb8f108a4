// Display services: pointer and keyboard grabs (checked by another
// client's grab attempt), the screen's size, the session client id,
// keyboard auto-repeat, the bell, and key values' names and letter case.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cstdio>
#include <string>

#include "support/logcapture.h"
#include "test_window_peers.h"

// Each service is called through the layer and its effect is then looked up from outside, mostly
// by a Peer with its own connection. The two connections are not ordered against each other, so
// nox_flush or XSync comes between a change on one and the check on the other. For pointer grabs
// the layer's own record, nox_xgrab_window, is compared with what the server really does. Key
// value functions need no display and are tested directly from tables.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// A mapped window at 0, 0 that nobody else selects events on.
NoxWindow *viewable_window() {
  NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 200, 200);
  nox_window_show(window);
  // The server refuses a grab on a window that is not viewable, so the window has to be shown
  // there before a test goes on.
  nox_flush();
  return window;
}

// Another client tries to grab the pointer on its own window, and lets go
// again when it got it.
int peer_pointer_grab(Peer &peer) {
  Window theirs = peer.window(300, 300, 10, 10);
  // The status is the server's reply: GrabSuccess when the pointer was free, AlreadyGrabbed when
  // another client has it.
  int status = XGrabPointer(peer.display(), theirs, False, ButtonPressMask, GrabModeAsync,
                            GrabModeAsync, None, None, CurrentTime);
  // This releases only a grab of the peer's own, so after a failed attempt the layer's grab stays
  // as it was.
  XUngrabPointer(peer.display(), CurrentTime);
  XDestroyWindow(peer.display(), theirs);
  XSync(peer.display(), False);
  return status;
}

// Works like the pointer attempt, and the ungrab again leaves another client's grab alone.
int peer_keyboard_grab(Peer &peer) {
  Window theirs = peer.window(300, 300, 10, 10);
  int status =
      XGrabKeyboard(peer.display(), theirs, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XUngrabKeyboard(peer.display(), CurrentTime);
  XDestroyWindow(peer.display(), theirs);
  XSync(peer.display(), False);
  return status;
}

// XSync brings in everything the server has sent so far, and the check then takes out one matching
// event without waiting. Other events stay queued, so the order in which types are asked for does
// not matter.
bool received(int type, Window xwindow) {
  XEvent event;
  XSync(nox_display, False);
  return XCheckTypedWindowEvent(nox_display, xwindow, type, &event);
}

// Joining mask values with | gives an int, which C++ does not turn back into the enum by itself.
NoxEventMask mask_of(int bits) { return NoxEventMask(bits); }

TEST(PointerGrab, HoldsOffOtherClientsUntilUngrabbed) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = viewable_window();
    Peer peer;
    EXPECT_FALSE(nox_pointer_is_grabbed());
    EXPECT_EQ(nox_pointer_grab(window, FALSE, mask_of(NOX_BUTTON_PRESS_MASK), nullptr, nullptr,
                               0),
              GrabSuccess);
    EXPECT_TRUE(nox_pointer_is_grabbed());
    EXPECT_EQ(nox_xgrab_window, window);
    EXPECT_EQ(peer_pointer_grab(peer), AlreadyGrabbed);

    nox_pointer_ungrab(0);
    // The ungrab must have reached the server before the peer tries on its own connection.
    nox_flush();
    EXPECT_FALSE(nox_pointer_is_grabbed());
    EXPECT_EQ(peer_pointer_grab(peer), GrabSuccess);
  });
}

TEST(PointerGrab, LayerMaskBecomesTheXMask) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = viewable_window();
    NoxCursor *cursor = nox_cursor_new(NOX_CROSSHAIR);
    // With owner events FALSE, the grab's mask alone decides what is reported. Release is left out
    // on purpose, so the click below must deliver its press and not its release.
    ASSERT_EQ(nox_pointer_grab(window, FALSE,
                               mask_of(NOX_BUTTON_PRESS_MASK | NOX_POINTER_MOTION_MASK), window,
                               cursor, 0),
              GrabSuccess);
    // The point 50, 60 lies inside the 200 by 200 window at 0, 0, so it is also within the area
    // the pointer is confined to.
    output_of("xdotool mousemove 50 60 click 1");
    EXPECT_TRUE(received(MotionNotify, xid(window)));
    EXPECT_TRUE(received(ButtonPress, xid(window)));
    EXPECT_FALSE(received(ButtonRelease, xid(window)));
    nox_pointer_ungrab(0);
    nox_cursor_destroy(cursor);
  });
}

TEST(PointerGrab, RefusedAndImpossibleGrabsLeaveTheRecordAlone) {
  in_child([] {
    start_layer(display());
    NoxWindow *first = viewable_window();
    NoxWindow *second = viewable_window();
    ASSERT_EQ(nox_pointer_grab(first, FALSE, mask_of(0), nullptr, nullptr, 0), GrabSuccess);
    // Released behind the layer's back, then taken by another client.
    XUngrabPointer(nox_display, CurrentTime);
    nox_flush();
    Peer peer;
    Window theirs = peer.window(300, 300, 10, 10);
    ASSERT_EQ(XGrabPointer(peer.display(), theirs, False, 0, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    XSync(peer.display(), False);
    EXPECT_EQ(nox_pointer_grab(second, FALSE, mask_of(0), nullptr, nullptr, 0), AlreadyGrabbed);
    // The failed attempt must neither name the second window nor clear the record, which still
    // shows the first although the server has dropped that grab.
    EXPECT_EQ(nox_xgrab_window, first);
    XUngrabPointer(peer.display(), CurrentTime);
    XSync(peer.display(), False);
    nox_pointer_ungrab(0);

    // The extra reference keeps the struct alive after the destroy, so the grab meets a window
    // marked as destroyed and not freed memory.
    nox_window_ref(second);
    nox_window_destroy(second);
    // The answer 1 equals AlreadyGrabbed, so a caller sees a failed grab.
    EXPECT_EQ(nox_pointer_grab(second, FALSE, mask_of(0), nullptr, nullptr, 0), 1);
    EXPECT_FALSE(nox_pointer_is_grabbed());
    nox_window_unref(second);

    ruxtest::LogCapture log;
    // The 0 returned here is the same number as GrabSuccess, so the log message is what shows the
    // refusal.
    EXPECT_EQ(nox_pointer_grab(nullptr, FALSE, mask_of(0), nullptr, nullptr, 0), 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "window != NULL")) << log.dump();
  });
}

// What the back end's hooks were given.
struct HookCalls {
  NoxWindow *window = nullptr;
  NoxEventMask mask = NoxEventMask(0);
  NoxWindow *confine = nullptr;
  ilvouint32 grab_time = 0;
  ilvouint32 ungrab_time = 0;
  // Set by the test and returned by the grab hook, while the other fields are written by the
  // hooks.
  ilvoint answer = 0;
};
// A global, because the hooks are plain function pointers and their lambdas cannot capture
// anything.
HookCalls hook_calls;

TEST(PointerGrab, BackEndHooksComeFirst) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = viewable_window();
    nox_input_vtable.grab_pointer = [](NoxWindow *w, ilvoint, NoxEventMask mask,
                                       NoxWindow *confine, ilvouint32 time) {
      hook_calls.window = w;
      hook_calls.mask = mask;
      hook_calls.confine = confine;
      hook_calls.grab_time = time;
      return hook_calls.answer;
    };
    nox_input_vtable.ungrab_pointer = [](ilvouint32 time) { hook_calls.ungrab_time = time; };

    // An answer other than 0 ends the grab: it is passed back unchanged, nothing is recorded, and
    // the peer can still take the pointer.
    hook_calls.answer = 7;
    Peer peer;
    EXPECT_EQ(nox_pointer_grab(window, TRUE, mask_of(NOX_BUTTON_PRESS_MASK), window, nullptr, 42),
              7);
    EXPECT_EQ(hook_calls.window, window);
    EXPECT_EQ(hook_calls.mask, NOX_BUTTON_PRESS_MASK);
    EXPECT_EQ(hook_calls.confine, window);
    EXPECT_EQ(hook_calls.grab_time, 42u);
    EXPECT_FALSE(nox_pointer_is_grabbed());
    EXPECT_EQ(peer_pointer_grab(peer), GrabSuccess);

    // With 0 the hook lets the grab go on, so the layer now makes its own and records it.
    hook_calls.answer = 0;
    EXPECT_EQ(nox_pointer_grab(window, TRUE, mask_of(0), nullptr, nullptr, 0), GrabSuccess);
    EXPECT_TRUE(nox_pointer_is_grabbed());
    nox_pointer_ungrab(99);
    EXPECT_EQ(hook_calls.ungrab_time, 99u);
    EXPECT_FALSE(nox_pointer_is_grabbed());
  });
}

TEST(KeyboardGrab, HoldsOffOtherClientsUntilUngrabbed) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = viewable_window();
    Peer peer;
    EXPECT_EQ(nox_keyboard_grab(window, FALSE, 0), GrabSuccess);
    EXPECT_EQ(peer_keyboard_grab(peer), AlreadyGrabbed);
    // A keyboard grab is not the pointer grab.
    EXPECT_FALSE(nox_pointer_is_grabbed());
    nox_keyboard_ungrab(0);
    nox_flush();
    EXPECT_EQ(peer_keyboard_grab(peer), GrabSuccess);

    // As with the pointer, the reference keeps the destroyed window's struct valid for the call.
    nox_window_ref(window);
    nox_window_destroy(window);
    EXPECT_EQ(nox_keyboard_grab(window, FALSE, 0), 1);
    nox_window_unref(window);
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_keyboard_grab(nullptr, FALSE, 0), 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "window != NULL")) << log.dump();
  });
}

TEST(Screen, SizeInPixelsAndMillimetres) {
  in_child([] {
    start_layer(display());
    EXPECT_EQ(nox_screen_width(), 1024);
    EXPECT_EQ(nox_screen_height(), 768);
    std::string info = output_of("xdpyinfo");
    size_t at = info.find("dimensions:");
    ASSERT_NE(at, std::string::npos) << info;
    int width = 0, height = 0, width_mm = 0, height_mm = 0;
    // The result is 4 only if all four numbers were read, so a change in the tool's output fails
    // here and not in the comparisons below.
    ASSERT_EQ(std::sscanf(info.c_str() + at, "dimensions: %dx%d pixels (%dx%d millimeters)",
                          &width, &height, &width_mm, &height_mm),
              4);
    EXPECT_EQ(nox_screen_width_mm(), width_mm);
    EXPECT_EQ(nox_screen_height_mm(), height_mm);
  });
}

TEST(SessionClientId, WrittenOnTheLeaderAndRemoved) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Atom property = XInternAtom(peer.display(), "SM_CLIENT_ID", False);
    // Reads the property as another client would. The flush sends the layer's change first, and a
    // type of None means that the property does not exist, which is different from an empty one.
    auto bytes_on_leader = [&]() -> std::string {
      Atom type;
      int format;
      unsigned long nitems, after;
      unsigned char *data = nullptr;
      nox_flush();
      XGetWindowProperty(peer.display(), nox_leader_window, property, 0, 100, False,
                         AnyPropertyType, &type, &format, &nitems, &after, &data);
      std::string text = type == XA_STRING && format == 8
                             ? std::string(reinterpret_cast<char *>(data), nitems)
                             : type == None ? "(none)" : "(other)";
      // Xlib can return a buffer even for an empty property, so the pointer decides and not the
      // item count.
      if (data) XFree(data);
      return text;
    };
    nox_set_sm_client_id("abcde");
    EXPECT_EQ(bytes_on_leader(), "abcde");
    nox_set_sm_client_id("");
    EXPECT_EQ(bytes_on_leader(), "(none)");
    // Puts the property back, so that the null below has something to remove.
    nox_set_sm_client_id("again");
    nox_set_sm_client_id(nullptr);
    EXPECT_EQ(bytes_on_leader(), "(none)");
  });
}

// Auto-repeat is one setting for the whole server, so any client can read what the layer did to
// it.
int auto_repeat(Peer &peer) {
  XKeyboardState state;
  XGetKeyboardControl(peer.display(), &state);
  return state.global_auto_repeat;
}

TEST(KeyRepeat, DisabledRestoredAndPutBackAtExit) {
  {
    Peer peer;
    ASSERT_EQ(auto_repeat(peer), AutoRepeatModeOn);
  }
  in_child([] {
    start_layer(display());
    Peer peer;
    nox_key_repeat_disable();
    nox_flush();
    EXPECT_EQ(auto_repeat(peer), AutoRepeatModeOff);
    nox_key_repeat_restore();
    nox_flush();
    EXPECT_EQ(auto_repeat(peer), AutoRepeatModeOn);
    // Repeat is left off on purpose: only the child's exit can turn it on again, and the check
    // after in_child looks for that.
    nox_key_repeat_disable();
    nox_flush();
  });
  Peer peer;
  EXPECT_EQ(auto_repeat(peer), AutoRepeatModeOn);
}

TEST(KeyRepeat, RestoreKeepsASettingThatWasOffAtStartUp) {
  Peer peer;
  // This has to come before start_layer, which notes the setting it finds. The restore must bring
  // back that noted off, although another client has switched repeat on since.
  XAutoRepeatOff(peer.display());
  XSync(peer.display(), False);
  in_child([] {
    start_layer(display());
    Peer other;
    XAutoRepeatOn(other.display());
    XSync(other.display(), False);
    nox_key_repeat_restore();
    nox_flush();
    EXPECT_EQ(auto_repeat(other), AutoRepeatModeOff);
  });
  EXPECT_EQ(auto_repeat(peer), AutoRepeatModeOff);
  // The setting outlives the test on the shared server, and the test above expects to find it on.
  XAutoRepeatOn(peer.display());
  XSync(peer.display(), False);
}

TEST(Bell, RingsAtFullVolume) {
  in_child([] {
    start_layer(display());
    Peer peer;
    // The version numbers go in as well as out: the query compares them with the library and the
    // server.
    int opcode, event_base, error_base, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(peer.display(), &opcode, &event_base, &error_base, &major,
                                  &minor));
    // The peer must be listening before the bell rings, as events are not kept for clients that
    // ask later.
    XkbSelectEvents(peer.display(), XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(peer.display(), False);
    nox_beep();
    nox_flush();
    int percent = -1;
    EXPECT_TRUE(eventually([&] {
      // Each try empties the queue, and percent stays -1 until a bell event has come.
      while (XPending(peer.display())) {
        XEvent event;
        XNextEvent(peer.display(), &event);
        auto *xkb = reinterpret_cast<XkbEvent *>(&event);
        // All keyboard extension events share one event code, so the kind has to be read from
        // xkb_type.
        if (event.type == event_base && xkb->any.xkb_type == XkbBellNotify)
          percent = xkb->bell.percent;
      }
      return percent >= 0;
    }));
    EXPECT_EQ(percent, 100);
  });
}

TEST(Keyval, NamesBothWays) {
  // The last two values have no name. EXPECT_STREQ takes two null pointers as equal, so they need
  // no case of their own, and the way back is skipped for them.
  struct {
    ilvouint keyval;
    const char *name;
  } cases[] = {{XK_Return, "Return"}, {XK_a, "a"},     {XK_A, "A"},
               {XK_space, "space"},   {0, nullptr},    {0x12345678, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keyval);
    const char *name = nox_keyval_name(c.keyval);
    EXPECT_STREQ(name, c.name);
    if (c.name) {
      EXPECT_EQ(nox_keyval_from_name(c.name), c.keyval);
    }
  }
  EXPECT_EQ(nox_keyval_from_name("NoSuchKeyName"), 0u);
  ruxtest::LogCapture log;
  EXPECT_EQ(nox_keyval_from_name(nullptr), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "keyval_name != NULL")) << log.dump();
}

TEST(Keyval, LetterCase) {
  // A key counts as upper when converting it to upper leaves it unchanged, and lower works the
  // same way. So XK_a is only lower, while XK_1, XK_Return and 0, which have no case, are both.
  struct {
    ilvouint keyval, upper, lower;
    bool is_upper, is_lower;
  } cases[] = {
      {XK_a, XK_A, XK_a, false, true},
      {XK_A, XK_A, XK_a, true, false},
      {XK_1, XK_1, XK_1, true, true},
      {0, 0, 0, true, true},
      {XK_udiaeresis, XK_Udiaeresis, XK_udiaeresis, false, true},
      {XK_Greek_ALPHA, XK_Greek_ALPHA, XK_Greek_alpha, true, false},
      {XK_Return, XK_Return, XK_Return, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keyval);
    EXPECT_EQ(nox_keyval_to_upper(c.keyval), c.upper);
    EXPECT_EQ(nox_keyval_to_lower(c.keyval), c.lower);
    EXPECT_EQ(bool(nox_keyval_is_upper(c.keyval)), c.is_upper);
    EXPECT_EQ(bool(nox_keyval_is_lower(c.keyval)), c.is_lower);
  }
}

}  // namespace
