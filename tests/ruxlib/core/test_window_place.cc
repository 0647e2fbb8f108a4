// Top-level windows without a window manager: where they are placed and
// how big they are made when shown, the size hints the window manager
// would read, and how a window answers its contents growing and shrinking.
#include <gtest/gtest.h>

#include "window_test.h"

// Each test runs in a child process that starts the toolkit, builds a window round a single leaf
// and sets its policy, position or size before showing it. Results are read from two sides: the X
// server's geometry and hints, and the toolkit's own allocation, requisition and resize_count. The
// two can differ for a while after a change, so tests that resize a shown window poll with settles
// before comparing. The expected positions assume a screen of 1024 by 768.
RUX_TEST_X_SERVER();

namespace {

using namespace windowtest;

TEST(WindowPlace, CentreIsOnTheScreenAndAppliedAgainAfterHiding) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Odd sizes show which way the halves round: (1024 - 301) / 2 is 361.5 and (768 - 201) / 2 is
    // 283.5, and the window lands at 361, 283.
    LeafWindow w = leaf_window(301, 201);
    rux_window_set_position(w.window, RUX_WIN_POS_CENTER);
    rux_widget_show(as_widget(w.window));
    EXPECT_EQ(geometry_of(w.window), (Geometry{361, 283, 301, 201}));
    // The window manager reads the position from the window itself.
    EXPECT_NE(normal_hints(w.window).find("program specified location"), std::string::npos)
        << normal_hints(w.window);

    // Moves the X window directly rather than through the toolkit's position setting. The check
    // that x is 5 proves the window really left the centre; without it, the final comparison would
    // pass even if the second showing placed nothing.
    nox_window_move(as_widget(w.window)->window, 5, 6);
    EXPECT_EQ(geometry_of(w.window).x, 5);
    rux_widget_hide(as_widget(w.window));
    rux_widget_show(as_widget(w.window));
    EXPECT_EQ(geometry_of(w.window), (Geometry{361, 283, 301, 201}));
    rux_widget_destroy(as_widget(w.window));
  });
}

// Centred under the pointer and kept on the screen.
TEST(WindowPlace, MouseKeepsTheWindowOnTheScreen) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      int px, py;
      // Half the size is taken from the pointer, then the result is clamped. At 500, 400 that
      // gives 500 - 100 and 400 - 50. At 10, 10 it would be -90, -40, so both become 0. At 1023,
      // 767 it would be 923, 717, which is pulled back to 1024 - 200 and 768 - 100.
      Geometry placed;
    } cases[] = {
        {10, 10, {0, 0, 200, 100}},
        {500, 400, {400, 350, 200, 100}},
        {1023, 767, {824, 668, 200, 100}},
    };
    for (const Case &c : cases) {
      // The pointer has to be in place before the show, since that is when the position is worked
      // out.
      warp_pointer(c.px, c.py);
      LeafWindow w = leaf_window(200, 100);
      rux_window_set_position(w.window, RUX_WIN_POS_MOUSE);
      rux_widget_show(as_widget(w.window));
      EXPECT_EQ(geometry_of(w.window), c.placed) << "pointer at " << c.px << ", " << c.py;
      rux_widget_destroy(as_widget(w.window));
    }
  });
}

TEST(WindowPlace, SizeOfTheFirstShowing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      ilvoint16 want_width, want_height;
      int default_width, default_height;  // 0: none set
      // Expected result. A request that is empty in either direction gives 200 in both, so 50 by 0
      // does not keep its 50. A default overrides the request per direction, and both -1 and 0
      // leave that direction to the request: -1 by 300 over 120 by 80 gives 120 by 300.
      int width, height;
    } cases[] = {
        {"the request", 120, 80, 0, 0, 120, 80},
        {"an empty request", 0, 0, 0, 0, 200, 200},
        {"a request empty in one direction", 50, 0, 0, 0, 200, 200},
        {"the default size", 120, 80, 400, 300, 400, 300},
        {"a default height only", 120, 80, -1, 300, 120, 300},
        {"a default width only", 120, 80, 400, 0, 400, 80},
    };
    for (const Case &c : cases) {
      LeafWindow w = leaf_window(c.want_width, c.want_height);
      // With both defaults 0 the setter is not called at all, so the first three cases test a
      // window whose default size was never touched.
      if (c.default_width || c.default_height)
        rux_window_set_default_size(w.window, c.default_width, c.default_height);
      rux_widget_show(as_widget(w.window));
      Geometry g = geometry_of(w.window);
      EXPECT_EQ(g.width, c.width) << c.what;
      EXPECT_EQ(g.height, c.height) << c.what;
      EXPECT_EQ(as_widget(w.window)->allocation.width, c.width) << c.what;
      EXPECT_EQ(as_widget(w.window)->allocation.height, c.height) << c.what;
      rux_widget_destroy(as_widget(w.window));
    }
  });
}

// The hints follow the policy; the geometry hints describe the geometry
// widget, so the window adds the space it takes round it.
TEST(WindowPlace, SizeHints) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Shows the window, reads its hints and destroys it, so policy, border and geometry hints must
    // be set before the call and the caller's pointers are dead after it. That is why every case
    // builds a new window.
    auto hints_of = [](LeafWindow w) {
      rux_widget_show(as_widget(w.window));
      std::string hints = normal_hints(w.window);
      rux_widget_destroy(as_widget(w.window));
      return hints;
    };
    auto has = [](const std::string &hints, const std::string &line) {
      return hints.find(line) != std::string::npos;
    };

    std::string hints = hints_of(leaf_window(120, 80));
    EXPECT_TRUE(has(hints, "program specified minimum size: 120 by 80")) << hints;
    EXPECT_FALSE(has(hints, "maximum size")) << hints;

    LeafWindow fixed = leaf_window(120, 80);
    // With growing and shrinking both refused, the request becomes minimum and maximum at once,
    // which pins the size.
    rux_window_set_policy(fixed.window, FALSE, FALSE, FALSE);
    hints = hints_of(fixed);
    EXPECT_TRUE(has(hints, "program specified minimum size: 120 by 80")) << hints;
    EXPECT_TRUE(has(hints, "program specified maximum size: 120 by 80")) << hints;

    LeafWindow free = leaf_window(120, 80);
    // With both allowed, the request sets no limit in either direction.
    rux_window_set_policy(free.window, TRUE, TRUE, FALSE);
    hints = hints_of(free);
    EXPECT_FALSE(has(hints, "minimum size")) << hints;
    EXPECT_FALSE(has(hints, "maximum size")) << hints;

    // A border of 6 round the leaf: 12 more in each direction.
    LeafWindow framed = leaf_window(120, 80);
    rux_container_set_border_width(RUX_CONTAINER(framed.window), 6);
    NoxGeometry geometry = {};
    geometry.min_width = 40;
    geometry.min_height = 30;
    geometry.max_width = 400;
    geometry.max_height = 300;
    geometry.width_inc = 10;
    geometry.height_inc = 5;
    rux_window_set_geometry_hints(framed.window, framed.leaf, &geometry,
                                  NoxWindowHints(NOX_HINT_MIN_SIZE | NOX_HINT_MAX_SIZE |
                                                 NOX_HINT_RESIZE_INC));
    hints = hints_of(framed);
    // 40 + 12 by 30 + 12. The maximum grows the same way, to 412 by 312, but the increments are
    // steps rather than sizes and stay 10 by 5.
    EXPECT_TRUE(has(hints, "program specified minimum size: 52 by 42")) << hints;
    EXPECT_TRUE(has(hints, "program specified maximum size: 412 by 312")) << hints;
    EXPECT_TRUE(has(hints, "program specified resize increment: 10 by 5")) << hints;
    EXPECT_FALSE(has(hints, "base size")) << hints;

    // Increments without a minimum make the extra space the base size.
    LeafWindow stepped = leaf_window(120, 80);
    rux_container_set_border_width(RUX_CONTAINER(stepped.window), 6);
    // The same geometry is passed, but the mask names just the increments, so its minimum of 40 by
    // 30 is ignored. The minimum comes from the request plus the border instead: 120 + 12 by 80 +
    // 12.
    rux_window_set_geometry_hints(stepped.window, stepped.leaf, &geometry, NOX_HINT_RESIZE_INC);
    hints = hints_of(stepped);
    EXPECT_TRUE(has(hints, "program specified base size: 12 by 12")) << hints;
    EXPECT_TRUE(has(hints, "program specified minimum size: 132 by 92")) << hints;
  });
}

// A hinted minimum larger than the request is what the window is made.
TEST(WindowPlace, HintedMinimumWinsOverTheRequest) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow w = leaf_window(100, 50);
    rux_widget_show(as_widget(w.window));
    NoxGeometry geometry = {};
    geometry.min_width = 150;
    geometry.min_height = 120;
    rux_window_set_geometry_hints(w.window, nullptr, &geometry, NOX_HINT_MIN_SIZE);
    // The hints are set after the window is shown at 100 by 50, and this new request brings on the
    // resize. It is below the minimum in both directions, so 110 by 50 is raised to 150 by 120.
    want(w.leaf, 110, 50);
    EXPECT_TRUE(settles([&] { return geometry_of(w.window).width == 150; }))
        << geometry_of(w.window);
    EXPECT_EQ(geometry_of(w.window).height, 120);
    rux_widget_destroy(as_widget(w.window));
  });
}

TEST(WindowPlace, GrowingContentsAskForMoreRoom) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow w = leaf_window(100, 50);
    rux_widget_show(as_widget(w.window));
    // Lets work left over from the showing finish, so that the count of 1 below belongs to this
    // change alone.
    run_idles();

    // Wider but lower: the window keeps its height.
    want(w.leaf, 150, 40);
    // Runs the resize check at once instead of waiting for the idle, which makes the state between
    // asking and being answered visible: one resize pending and the old allocation still in force.
    rux_container_check_resize(RUX_CONTAINER(w.window));
    EXPECT_EQ(w.window->resize_count, 1);
    EXPECT_EQ(as_widget(w.window)->allocation.width, 100) << "allocated before the answer";
    EXPECT_TRUE(settles([&] { return w.window->resize_count == 0; }));
    EXPECT_EQ(geometry_of(w.window), (Geometry{0, 0, 150, 50}));
    EXPECT_EQ(as_widget(w.window)->allocation.width, 150);
    EXPECT_EQ(w.leaf->allocation.width, 150);
    // The leaf asked for a height of 40 but is given the full 50 of the window.
    EXPECT_EQ(w.leaf->allocation.height, 50);

    // Shrinking contents only re-allocate inside the window.
    want(w.leaf, 60, 30);
    // Waits on the requisition because the window's size is not going to change and so cannot show
    // that the new request was handled.
    EXPECT_TRUE(settles([&] { return w.leaf->requisition.width == 60; }));
    EXPECT_EQ(w.window->resize_count, 0);
    EXPECT_EQ(geometry_of(w.window), (Geometry{0, 0, 150, 50}));
    rux_widget_destroy(as_widget(w.window));
  });
}

TEST(WindowPlace, AutoShrinkFollowsTheRequestExactly) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow w = leaf_window(100, 50);
    // The third argument turns automatic shrinking on.
    rux_window_set_policy(w.window, FALSE, TRUE, TRUE);
    rux_widget_show(as_widget(w.window));
    // The first step is wider but lower, and here the height does drop from 50 to 40, where a
    // window without this policy keeps it. The second step shrinks both directions.
    for (auto [width, height] : {std::pair{160, 40}, std::pair{70, 30}}) {
      want(w.leaf, ilvoint16(width), ilvoint16(height));
      EXPECT_TRUE(settles([&] { return geometry_of(w.window).width == width; }))
          << geometry_of(w.window);
      EXPECT_EQ(geometry_of(w.window).height, height);
      // The server can report the new size before the toolkit has handled the matching event, so
      // the allocation is awaited separately and the pending count is read after it.
      EXPECT_TRUE(settles([&] { return as_widget(w.window)->allocation.width == width; }));
      EXPECT_EQ(w.window->resize_count, 0);
    }
    rux_widget_destroy(as_widget(w.window));
  });
}

// A hidden window allocates nothing; the next showing does it all.
TEST(WindowPlace, ChangesWhileHiddenCountWhenShown) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow w = leaf_window(100, 50);
    rux_widget_show(as_widget(w.window));
    run_idles();
    rux_widget_hide(as_widget(w.window));

    want(w.leaf, 80, 40);
    run_idles();
    // The resize stays marked as owed even after the idles have run, and the leaf keeps its old
    // width of 100 until the next showing.
    EXPECT_TRUE(RUX_CONTAINER(w.window)->need_resize);
    EXPECT_EQ(w.leaf->allocation.width, 100);

    rux_widget_show(as_widget(w.window));
    // Checked without waiting: the show call itself clears the mark and allocates window and leaf.
    // The X window's own size is polled for afterwards.
    EXPECT_FALSE(RUX_CONTAINER(w.window)->need_resize);
    EXPECT_EQ(as_widget(w.window)->allocation.width, 80);
    EXPECT_EQ(w.leaf->allocation.width, 80);
    EXPECT_TRUE(settles([&] { return geometry_of(w.window).width == 80; }))
        << geometry_of(w.window);
    rux_widget_destroy(as_widget(w.window));
  });
}

}  // namespace
