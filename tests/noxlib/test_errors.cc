// X errors: fatal outside a trap, recorded inside one; and sending events
// to windows that may be gone.  The layer starts in a child per test (it
// must not outlive this program's X server), and the fatal cases start it
// inside the dying process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include "layer_child.h"
#include "support/xserver.h"

RUX_TEST_X_SERVER();

namespace {

void start() { noxtest::start_layer(ruxtest::XServerEnvironment::display()); }

// A window id the server no longer knows.
Window vanished_window() {
  Window w = XCreateSimpleWindow(nox_display, nox_root_window, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(nox_display, w);
  return w;
}

Window live_window() {
  static Window w = XCreateSimpleWindow(nox_display, nox_root_window, 0, 0, 1, 1, 0, 0, 0);
  return w;
}

XEvent client_message(Window w, long value) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = nox_wm_protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = value;
  return event;
}

TEST(ErrorTrap, RecordsAnError) {
  noxtest::in_child([] {
    start();
    Window gone = vanished_window();
    nox_error_trap_push();
    XMapWindow(nox_display, gone);
    nox_flush();
    EXPECT_EQ(nox_error_trap_pop(), -1);
    EXPECT_TRUE(nox_error_warnings);
    EXPECT_EQ(nox_error_code, 0);

    nox_error_trap_push();
    XMapWindow(nox_display, live_window());
    XUnmapWindow(nox_display, live_window());
    nox_flush();
    EXPECT_EQ(nox_error_trap_pop(), 0);
  });
}

TEST(ErrorTrap, NestedTrapsKeepTheirOwnErrors) {
  noxtest::in_child([] {
    start();
    nox_error_trap_push();
    nox_error_trap_push();
    XMapWindow(nox_display, vanished_window());
    nox_flush();
    EXPECT_EQ(nox_error_trap_pop(), -1);
    EXPECT_EQ(nox_error_trap_pop(), 0) << "the inner trap had the error";

    nox_error_trap_push();
    XMapWindow(nox_display, vanished_window());
    XMapWindow(nox_display, vanished_window());
    nox_flush();
    nox_error_trap_push();
    EXPECT_EQ(nox_error_trap_pop(), 0);
    EXPECT_EQ(nox_error_trap_pop(), -1) << "the outer trap had the errors";
    EXPECT_TRUE(nox_error_warnings);
  });
}

// A call that clears the error code for its own use must not hide an
// error the enclosing trap already saw.
TEST(ErrorTrap, KeepsItsErrorWhenTheCodeIsCleared) {
  noxtest::in_child([] {
    start();
    nox_error_trap_push();
    XMapWindow(nox_display, vanished_window());
    nox_flush();
    XEvent event = client_message(live_window(), 1);
    EXPECT_TRUE(nox_send_xevent(live_window(), False, 0, &event));
    EXPECT_EQ(nox_error_code, 0);
    EXPECT_EQ(nox_error_trap_pop(), -1);
  });
}

TEST(SendEvent, ReachesALiveWindow) {
  noxtest::in_child([] {
    start();
    Window target = live_window();
    XEvent event = client_message(target, 4711);
    EXPECT_TRUE(nox_send_xevent(target, False, 0, &event));
    XEvent received;
    ASSERT_TRUE(XCheckTypedWindowEvent(nox_display, target, ClientMessage, &received));
    EXPECT_TRUE(received.xclient.send_event);
    EXPECT_EQ(received.xclient.data.l[0], 4711);
  });
}

TEST(SendEvent, FailsForAVanishedWindow) {
  noxtest::in_child([] {
    start();
    Window gone = vanished_window();
    XEvent event = client_message(gone, 0);
    EXPECT_FALSE(nox_send_xevent(gone, False, 0, &event));
    EXPECT_EQ(nox_error_code, -1);
    EXPECT_TRUE(nox_error_warnings) << "the warnings flag is as before";

    nox_error_trap_push();
    EXPECT_FALSE(nox_send_xevent(gone, False, 0, &event));
    EXPECT_FALSE(nox_error_warnings) << "still inside the trap";
    EXPECT_EQ(nox_error_trap_pop(), -1);
  });
}

// Fatal errors end the program with abort, so no exit handler runs on a
// connection that may be dead.
TEST(FatalErrors, ErrorOutsideATrap) {
  EXPECT_EXIT(
      {
        start();
        XMapWindow(nox_display, vanished_window());
        nox_flush();
      },
      ::testing::KilledBySignal(SIGABRT),
      "BadWindow \\(invalid Window parameter\\)\n  serial [0-9]+ error_code 3 request_code 8 "
      "minor_code 0\n");
}

TEST(FatalErrors, BrokenConnection) {
  EXPECT_EXIT(
      {
        start();
        shutdown(ConnectionNumber(nox_display), SHUT_RDWR);
        nox_flush();
      },
      ::testing::KilledBySignal(SIGABRT), "an x io error occurred");
}

}  // namespace
