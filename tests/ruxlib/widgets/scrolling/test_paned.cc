// The paned: the divider's position from the requests and the children's
// flags, the programmatic position, and dragging the handle, which moves
// only the drag line until the button is released.
#include <gtest/gtest.h>

#include <vector>

#include "scrolling_test.h"

// Checks a two-pane container at three depths: the position arithmetic called directly with given
// numbers, the allocations of a shown widget, and a drag made with pointer input from xdotool. The
// arithmetic leaves its result in child1_size and the children's allocations follow from it later,
// so the tests read both to tell a computed position from an applied one. Results that depend on
// the event loop go through settles, since the new sizes need not be there when a call or a click
// returns.
RUX_TEST_X_SERVER();

namespace {

using windowtest::settles;

RuxWidget *area_of_size(int width, int height) {
  RuxWidget *area = rux_drawing_area_new();
  rux_drawing_area_size(RUX_DRAWING_AREA(area), width, height);
  return area;
}

TEST(Paned, PositionFromRequestsAndFlags) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *name;
      bool resize1, shrink1, resize2, shrink2;
      int preset, last;  // preset >= 0: the position was fixed at `last`
      int allocation, req1, req2;
      int want;
    };
    // With no fixed position the first case gives 500 * 100 / (100 + 300) = 125, and a first pane
    // that grows alone takes what the other's request leaves, 500 - 300 = 200. Where the maximum
    // wins, the first asks for 200, but the second may not go below its own 200 of the 300, which
    // caps the position at 100. Fixed positions start from the last allocation: 200 + (550 - 500)
    // = 250 when the first grows, 100 * 1000 / 500 = 200 when both do.
    const std::vector<Case> cases = {
        {"no resize flags: split by the requests", false, true, false, true, -1, 0, 500, 100,
         300, 125},
        {"both resize: split by the requests", true, true, true, true, -1, 0, 500, 100, 300,
         125},
        {"no requests at all", false, true, false, true, -1, 0, 500, 0, 0, 0},
        {"only the first grows", true, true, false, true, -1, 0, 500, 100, 300, 200},
        {"only the second grows", false, true, true, true, -1, 0, 500, 100, 300, 100},
        {"second may not shrink: max wins", false, false, true, false, -1, 0, 300, 200, 200,
         100},
        {"fixed, first grows by the gain", true, true, false, true, 200, 500, 550, 10, 10, 250},
        {"fixed, second grows: stays", false, true, true, true, 200, 500, 550, 10, 10, 200},
        {"fixed, both: scaled", true, true, true, true, 100, 500, 1000, 10, 10, 200},
        {"fixed, clamped to the first's request", false, false, true, true, 100, 500, 1000,
         300, 10, 300},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = rux_hpaned_new();
      RuxPaned *paned = RUX_PANED(widget);
      // The requests reach the computation as arguments, so the children's own size of 1 by 1
      // plays no part; they are packed to carry the flags.
      rux_paned_pack1(paned, area_of_size(1, 1), c.resize1, c.shrink1);
      rux_paned_pack2(paned, area_of_size(1, 1), c.resize2, c.shrink2);
      // A fixed position needs three fields together: the place, the flag that it was set, and the
      // allocation it belonged to, from which growth is measured.
      if (c.preset >= 0) {
        paned->child1_size = c.preset;
        paned->position_set = TRUE;
        paned->last_allocation = c.last;
      }
      rux_paned_compute_position(paned, c.allocation, c.req1, c.req2);
      EXPECT_EQ(paned->child1_size, c.want) << c.name;
      EXPECT_EQ(paned->last_allocation, c.allocation) << c.name;
      scrolltest::discard(widget);
    }
  });
}

TEST(Paned, SlotsAndSetPosition) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_hpaned_new();
    RuxPaned *paned = RUX_PANED(widget);
    RuxWidget *a = area_of_size(100, 50), *b = area_of_size(100, 50);
    rux_container_add(RUX_CONTAINER(widget), a);
    rux_container_add(RUX_CONTAINER(widget), b);
    RuxWidget *third = area_of_size(5, 5);
    rux_container_add(RUX_CONTAINER(widget), third);
    EXPECT_EQ(paned->child1, a);
    EXPECT_EQ(paned->child2, b);
    EXPECT_EQ(third->parent, nullptr) << "a third child is ignored";
    // The third child never got a parent, so discarding the paned would not reach it.
    scrolltest::discard(third);
    EXPECT_EQ(rux_container_child_type(RUX_CONTAINER(widget)), RUX_TYPE_NONE);

    // The gutter takes 6 of the 306 pixels; the first child keeps its request of 100 and the
    // second gets the other 200, starting at 106.
    showntest::Shown shown(widget, 306, 60);
    EXPECT_EQ(a->allocation.width, 100) << "only the second grows by default";
    EXPECT_EQ(b->allocation.x - widget->allocation.x, 106);
    EXPECT_EQ(b->allocation.width, 200);

    rux_paned_set_position(paned, 1000);
    // The position is cut to the maximum within the call, before any new allocation; the maximum
    // is the whole span of 300, as the first pane's width then shows.
    EXPECT_EQ(paned->child1_size, paned->max_position);
    EXPECT_TRUE(settles([&] { return a->allocation.width == 300; })) << a->allocation.width;
    // A negative position drops the fixed one, and the requests decide again.
    rux_paned_set_position(paned, -1);
    EXPECT_TRUE(settles([&] { return a->allocation.width == 100; })) << a->allocation.width;

    rux_container_remove(RUX_CONTAINER(widget), a);
    EXPECT_EQ(paned->child1, nullptr);
    EXPECT_EQ(rux_container_child_type(RUX_CONTAINER(widget)), RUX_TYPE_WIDGET);
  });
}

// A position set before the first allocation waits for it: the first
// computation clamps it to the span (300 less the gutter of 6).
TEST(Paned, PositionSetBeforeTheFirstAllocation) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (auto [position, width] : std::vector<std::pair<int, int>>{{50, 50}, {1000, 294}}) {
      RuxWidget *widget = rux_hpaned_new();
      RuxWidget *a = area_of_size(100, 50);
      rux_paned_add1(RUX_PANED(widget), a);
      rux_paned_add2(RUX_PANED(widget), area_of_size(100, 50));
      rux_paned_set_position(RUX_PANED(widget), position);
      showntest::Shown shown(widget, 300, 60);
      EXPECT_EQ(a->allocation.width, width) << "position " << position;
    }
  });
}

TEST(Paned, DraggingTheHandleMovesTheDividerOnRelease) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (bool vertical : {false, true}) {
      RuxWidget *widget = vertical ? rux_vpaned_new() : rux_hpaned_new();
      RuxPaned *paned = RUX_PANED(widget);
      RuxWidget *a = area_of_size(100, 100), *b = area_of_size(100, 100);
      rux_paned_add1(paned, a);
      rux_paned_add2(paned, b);
      showntest::Shown shown(widget, vertical ? 120 : 300, vertical ? 300 : 120);
      // Lets both orientations share one set of numbers: 300 along the divider's travel and 120
      // across it.
      auto along = [&](RuxWidget *w) { return vertical ? w->allocation.height : w->allocation.width; };
      ASSERT_EQ(along(a), 100);
      ilvoint hx = 0, hy = 0;
      nox_window_get_position(paned->handle, &hx, &hy);
      EXPECT_EQ(vertical ? hy : hx, 100 + 3 - 5) << "the handle is centred on the gutter";
      EXPECT_EQ(vertical ? hx : hy, 120 - 20);

      scrolltest::point_into(paned->handle, 5, 5);
      scrolltest::xdotool("mousedown 1");
      EXPECT_TRUE(settles([&] { return bool(paned->in_drag); }));
      // The handle starts at 98, so 55 into it is 153 in the paned; less half the gutter, 3, that
      // is position 150.
      scrolltest::point_into(paned->handle, vertical ? 5 : 55, vertical ? 55 : 5);
      EXPECT_TRUE(settles([&] { return paned->child1_size == 150; })) << paned->child1_size;
      EXPECT_EQ(along(a), 100) << "children stay while dragging";
      scrolltest::xdotool("mouseup 1");
      EXPECT_TRUE(settles([&] { return along(a) == 150; })) << along(a);
      EXPECT_FALSE(paned->in_drag);
      EXPECT_TRUE(paned->position_set);
      EXPECT_EQ(along(b), 300 - 150 - 6);

      // A press left of the handle's centre with an empty first
      // pane keeps it at 0.
      rux_paned_set_position(paned, 0);
      EXPECT_TRUE(settles([&] { return along(a) <= 1; }));
      // Just past the first pane, in the gutter: left of the handle's centre.
      scrolltest::point_into(paned->handle, vertical ? 2 : 4, vertical ? 4 : 2);
      scrolltest::xdotool("mousedown 1");
      EXPECT_TRUE(settles([&] { return bool(paned->in_drag); }));
      EXPECT_EQ(paned->child1_size, 0);
      scrolltest::xdotool("mouseup 1");
      EXPECT_TRUE(settles([&] { return !paned->in_drag; }));
    }
  });
}

}  // namespace
