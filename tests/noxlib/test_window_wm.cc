// Windows under a window manager: twm reparents top-level windows into
// frames, and the origin queries climb through them.
#include <gtest/gtest.h>

#include "test_window_peers.h"

RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// A mapped top level at x, y that the window manager has framed.
NoxWindow *managed_toplevel(int x, int y) {
  NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, x, y, 200, 150);
  nox_window_set_hints(top, x, y, 0, 0, 0, 0, NOX_HINT_POS);
  nox_window_show(top);
  nox_flush();
  EXPECT_TRUE(eventually([&] { return x_parent(nox_display, xid(top)) != nox_root_window; }))
      << "the window manager did not frame the window";
  return top;
}

TEST(WindowManager, RootOriginIsTheFramesPosition) {
  in_child([] {
    start_layer(display());
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    NoxWindow *top = managed_toplevel(200, 100);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD, 10, 20, 30, 30);

    Window frame = xid(top);
    while (x_parent(nox_display, frame) != nox_root_window) frame = x_parent(nox_display, frame);
    XWindowAttributes attributes = attributes_of(frame);

    ilvoint x = -1, y = -1;
    nox_window_get_root_origin(child, &x, &y);
    EXPECT_EQ(x, attributes.x);
    EXPECT_EQ(y, attributes.y);

    // The title bar puts the window itself below the frame's origin.
    ilvoint ox = 0, oy = 0;
    ASSERT_NE(nox_window_get_origin(top, &ox, &oy), 0);
    EXPECT_GE(ox, attributes.x);
    EXPECT_GT(oy, attributes.y);
    std::string info = xwininfo(xid(top), "");
    EXPECT_NE(info.find("Absolute upper-left X:  " + std::to_string(ox)), std::string::npos)
        << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  " + std::to_string(oy)), std::string::npos)
        << info;

    // Without virtual desktops the desk-relative origin is the origin.
    ilvoint dx = 0, dy = 0;
    ASSERT_NE(nox_window_get_origin(child, &ox, &oy), 0);
    EXPECT_TRUE(nox_window_get_deskrelative_origin(child, &dx, &dy));
    EXPECT_EQ(dx, ox);
    EXPECT_EQ(dy, oy);
  });
}

TEST(WindowManager, ReparentedWindowShowsInTheTree) {
  in_child([] {
    start_layer(display());
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    NoxWindow *a = managed_toplevel(100, 100);
    NoxWindow *b = managed_toplevel(500, 300);
    NoxWindow *child = make_window(a, NOX_WINDOW_CHILD, 5, 5, 20, 20);
    nox_window_show(child);
    nox_window_reparent(child, b, 7, 8);
    nox_flush();
    std::string tree = xwininfo(xid(b), "-tree");
    EXPECT_NE(tree.find(hex(xid(child))), std::string::npos) << tree;
    EXPECT_NE(tree.find("20x20+7+8"), std::string::npos) << tree;
    EXPECT_EQ(nox_window_get_toplevel(child), b);
    ilvoint x, y, bx, by;
    nox_window_get_origin(child, &x, &y);
    nox_window_get_origin(b, &bx, &by);
    EXPECT_EQ(x, bx + 7);
    EXPECT_EQ(y, by + 8);
  });
}

}  // namespace
