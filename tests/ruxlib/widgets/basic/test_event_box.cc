// Event boxes: the window inside the border and the child filling it,
// mouse events reaching the box through its own window for a child that
// has none, the background painted in the box's state, and an allocation
// smaller than the border.
#include <gtest/gtest.h>

#include <string>

#include "basic_widgets.h"
#include "noxlib/test_draw_pixels.h"
#include "ruxlib/core/window_test.h"

// Puts an event box on screen and checks it from both sides: the geometry and pixels of its
// window, and the allocations and signals of the widgets. scene() builds the same tree for each
// test, and each test waits until the box's window is viewable before it measures, clicks or reads
// pixels. The press and release handlers report through globals that nothing resets, so the click
// test needs them untouched when it starts.
RUX_TEST_X_SERVER();

namespace {

using basictest::fixed_leaf;
using basictest::request;

int presses = 0, releases = 0;
NoxWindow *pressed_in = nullptr;

// Keeps the window named in the event, so the test can tell where the press came in and not only
// that it arrived.
ilvoint on_press(RuxWidget *, NoxEvent *event, ilvopointer) {
  presses++;
  pressed_in = event->any.window;
  return TRUE;
}

ilvoint on_release(RuxWidget *, NoxEvent *, ilvopointer) {
  releases++;
  return TRUE;
}

// The tests destroy only window at the end. The fixed between it and the box is left out because
// no test needs it.
struct Scene {
  RuxWidget *window, *box, *child;
};

// An event box of border 5 at (10, 10) in a fixed, 100 x 40, holding a
// windowless child.
Scene scene() {
  RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_widget_set_uposition(window, 0, 0);
  RuxWidget *fixed = rux_fixed_new();
  rux_container_add(RUX_CONTAINER(window), fixed);
  RuxWidget *box = rux_event_box_new();
  rux_container_set_border_width(RUX_CONTAINER(box), 5);
  // Larger than the 20 by 20 the box asks for by itself, which makes its window 100 - 2 * 5 by 40
  // - 2 * 5, at 10 + 5 on both axes.
  rux_widget_set_usize(box, 100, 40);
  rux_fixed_put(RUX_FIXED(fixed), box, 10, 10);
  RuxWidget *child = fixed_leaf(10, 10);
  rux_container_add(RUX_CONTAINER(box), child);
  rux_widget_show_all(window);
  return {window, box, child};
}

TEST(EventBox, ItsWindowCoversTheAllocationInsideTheBorder) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s = scene();
    ASSERT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(s.box->window); }));
    request(s.box);
    EXPECT_EQ(s.box->requisition.width, 10 + 2 * 5) << "its own request, before the forced size";
    ilvoint x = 0, y = 0, width = 0, height = 0, depth = 0;
    nox_window_get_geometry(s.box->window, &x, &y, &width, &height, &depth);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 15);
    EXPECT_EQ(width, 90);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(s.child->window, s.box->window) << "the child draws into the box's window";
    // The child's position counts from the box's own window, hence 0, 0 and not the 15, 15 where
    // that window sits in its parent.
    const RuxAllocation &a = s.child->allocation;
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, 90);
    EXPECT_EQ(a.height, 30);

    // A border that fills the allocation leaves the child and the window
    // one pixel each way, never 0.
    struct Tight {
      // The expected size is the allocation less twice the border, but at least 1: 15 - 20 and 12
      // - 12 both become 1, 30 - 12 is 18, and 7 - 6 gives 1 without the limit.
      ilvouint16 border, width, height, child_width, child_height;
    } cases[] = {{10, 15, 12, 1, 1}, {6, 12, 30, 1, 18}, {3, 6, 6, 1, 1}, {3, 7, 9, 1, 3}};
    for (const Tight &c : cases) {
      rux_container_set_border_width(RUX_CONTAINER(s.box), c.border);
      RuxAllocation tight = {10, 10, c.width, c.height};
      // Allocating directly lets each row be measured at once, with no main loop run in which the
      // fixed could place the box again.
      rux_widget_size_allocate(s.box, &tight);
      const RuxAllocation &got = s.child->allocation;
      EXPECT_EQ(got.x, 0);
      EXPECT_EQ(got.y, 0);
      EXPECT_EQ(got.width, c.child_width) << "border " << c.border << " in " << c.width;
      EXPECT_EQ(got.height, c.child_height) << "border " << c.border << " in " << c.height;
      nox_window_get_geometry(s.box->window, &x, &y, &width, &height, &depth);
      EXPECT_EQ(width, c.child_width);
      EXPECT_EQ(height, c.child_height);
    }
    rux_widget_destroy(s.window);
  });
}

TEST(EventBox, TakesMouseEventsForAWindowlessChild) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s = scene();
    rux_signal_connect(RUX_OBJECT(s.box), "button_press_event", RUX_SIGNAL_FUNC(on_press),
                       nullptr);
    rux_signal_connect(RUX_OBJECT(s.box), "button_release_event", RUX_SIGNAL_FUNC(on_release),
                       nullptr);
    ASSERT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(s.box->window); }));
    ilvoint x = 0, y = 0;
    nox_window_get_origin(s.box->window, &x, &y);
    // The offset lies inside the 90 by 30 window, and asking for the origin keeps the point right
    // wherever the toplevel ended up.
    windowtest::warp_pointer(x + 20, y + 10);
    noxtest::output_of("xdotool click 1");
    EXPECT_TRUE(windowtest::settles([] { return presses == 1 && releases == 1; }))
        << presses << " presses, " << releases << " releases";
    EXPECT_EQ(pressed_in, s.box->window);
    rux_widget_destroy(s.window);
  });
}

TEST(EventBox, PaintsTheBackgroundOfItsState) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s = scene();
    ASSERT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(s.box->window); }));
    RuxStyle *style = s.box->style;
    // With equal colours the checks after the state change would pass even if nothing had been
    // repainted.
    ASSERT_NE(style->bg[RUX_STATE_PRELIGHT].pixel, style->bg[RUX_STATE_NORMAL].pixel);
    // (45, 15) is the middle of the window. The child's allocation covers it, so the check also
    // relies on the leaf leaving the background visible.
    EXPECT_TRUE(windowtest::settles([&] {
      return drawtest::pixel_at(s.box->window, 45, 15) == style->bg[RUX_STATE_NORMAL].pixel;
    }));
    rux_widget_set_state(s.box, RUX_STATE_PRELIGHT);
    // (89, 29) is the last pixel at the bottom right; together with the middle it shows that the
    // new colour reaches the far corner.
    EXPECT_TRUE(windowtest::settles([&] {
      return drawtest::pixel_at(s.box->window, 45, 15) == style->bg[RUX_STATE_PRELIGHT].pixel &&
             drawtest::pixel_at(s.box->window, 89, 29) == style->bg[RUX_STATE_PRELIGHT].pixel;
    }));
    rux_widget_destroy(s.window);
  });
}

}  // namespace
