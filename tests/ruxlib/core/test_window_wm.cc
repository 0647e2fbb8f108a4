// Top-level windows under a window manager (twm): its configure events
// size the window and its child, and its delete request ends the window
// unless a handler keeps it.
#include <gtest/gtest.h>

#include "window_test.h"

RUX_TEST_X_SERVER();

namespace {

using namespace windowtest;

bool framed(RuxWindow *window) {
  return noxtest::x_parent(nox_display, xid(window)) != nox_root_window;
}

// A shown window that the window manager has framed.
LeafWindow managed_window(ilvoint16 width, ilvoint16 height) {
  LeafWindow w = leaf_window(width, height);
  rux_container_set_border_width(RUX_CONTAINER(w.window), 4);
  rux_widget_show(as_widget(w.window));
  EXPECT_TRUE(settles([&] { return framed(w.window); })) << "not framed";
  return w;
}

TEST(WindowManaged, ConfigureEventsSizeTheWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    noxtest::WindowManager wm;
    ASSERT_TRUE(wm.running());
    LeafWindow w = managed_window(120, 80);
    EXPECT_TRUE(settles([&] { return as_widget(w.window)->allocation.width == 128; }));
    EXPECT_EQ(as_widget(w.window)->allocation.height, 88);

    // Resized from outside, as a user would with the frame.
    output_of("xdotool windowsize " + std::to_string(xid(w.window)) + " 300 200");
    EXPECT_TRUE(settles([&] { return as_widget(w.window)->allocation.width == 300; }))
        << as_widget(w.window)->allocation.width;
    EXPECT_EQ(as_widget(w.window)->allocation.height, 200);
    EXPECT_EQ(w.leaf->allocation.x, 4);
    EXPECT_EQ(w.leaf->allocation.width, 292);
    EXPECT_EQ(w.leaf->allocation.height, 192);

    // Growing contents ask the window manager, which answers.
    want(w.leaf, 400, 100);
    EXPECT_TRUE(settles([&] {
      return as_widget(w.window)->allocation.width == 408 && w.window->resize_count == 0;
    })) << as_widget(w.window)->allocation.width << " pending " << w.window->resize_count;
    EXPECT_EQ(as_widget(w.window)->allocation.height, 200);
    EXPECT_EQ(geometry_of(w.window).width, 408);
    rux_widget_destroy(as_widget(w.window));
  });
}

// What the window manager sends when the user closes a window.
void ask_to_close(noxtest::Peer &peer, RuxWindow *window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid(window);
  event.xclient.message_type = XInternAtom(peer.display(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(peer.display(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(peer.display(), xid(window), False, NoEventMask, &event);
  XSync(peer.display(), False);
}

bool finalized = false;
void note_finalized(ilvopointer) { finalized = true; }

TEST(WindowManaged, DeleteRequest) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    noxtest::WindowManager wm;
    ASSERT_TRUE(wm.running());
    noxtest::Peer peer;

    LeafWindow kept = managed_window(50, 50);
    rux_signal_connect(RUX_OBJECT(kept.window), "delete_event",
                       RUX_SIGNAL_FUNC(rux_widget_hide_on_delete), nullptr);
    ask_to_close(peer, kept.window);
    EXPECT_TRUE(settles([&] { return !RUX_WIDGET_VISIBLE(kept.window); }));
    EXPECT_NE(ilvo_list_find(rux_container_get_toplevels(), kept.window), nullptr);
    rux_widget_destroy(as_widget(kept.window));

    LeafWindow closed = managed_window(50, 50);
    rux_object_weakref(RUX_OBJECT(closed.window), note_finalized, nullptr);
    ask_to_close(peer, closed.window);
    EXPECT_TRUE(settles([&] { return finalized; }));
  });
}

}  // namespace
