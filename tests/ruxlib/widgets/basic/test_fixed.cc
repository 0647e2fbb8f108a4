// Fixed containers: the bounding-box request, children at their positions
// inside the border, moving, the fixed's own window and its children's
// windows in it, and the checks of putting.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "support/logcapture.h"

// Checks a container that keeps its children at given coordinates. One test works on sizes alone,
// asking for requests and handing out allocations by hand; the next shows the widgets and reads
// window parents and geometry back; the last makes calls that must be refused and counts the
// messages they log. Each test body runs through ruxtest::in_child and starts the toolkit before
// it makes a widget.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

TEST(Fixed, AsksForTheBoundingBoxAndPlacesChildrenInsideTheBorder) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_fixed_new();
    RuxFixed *fixed = RUX_FIXED(widget);
    rux_container_set_border_width(RUX_CONTAINER(widget), 3);
    RuxWidget *tall = fixed_leaf(30, 40), *small = fixed_leaf(10, 10), *hidden = fixed_leaf(9, 9);
    rux_fixed_put(fixed, tall, 10, 20);
    rux_fixed_put(fixed, small, 50, 0);
    rux_fixed_put(fixed, hidden, 500, 500);
    rux_widget_hide(hidden);
    RuxRequisition size = request(widget);
    // The tall child reaches 10 + 30 = 40 across and 20 + 40 = 60 down, the small one 50 + 10 = 60
    // across, so the box is 60 x 60 plus the border of 3 on both sides. The hidden child at 500,
    // 500 must not count.
    EXPECT_EQ(size.width, 60 + 6);
    EXPECT_EQ(size.height, 60 + 6);

    // However small the fixed is, children keep their place and size.
    RuxAllocation area = {100, 100, 20, 20};
    rux_widget_size_allocate(widget, &area);
    // Places count from the fixed's own window, so the area's 100, 100 does not enter: 3 + 10 = 13
    // and 3 + 20 = 23.
    EXPECT_EQ(tall->allocation.x, 13);
    EXPECT_EQ(tall->allocation.y, 23);
    EXPECT_EQ(tall->allocation.width, 30);
    EXPECT_EQ(tall->allocation.height, 40);
    EXPECT_EQ(small->allocation.x, 53);
    EXPECT_EQ(small->allocation.y, 3);

    // Moving a child of a hidden fixed takes effect at the next allocation.
    rux_fixed_move(fixed, small, -4, 7);
    EXPECT_EQ(small->allocation.x, 53);
    rux_widget_size_allocate(widget, &area);
    // A negative position is kept as it is and may reach outside the window: 3 - 4 = -1, and 3 + 7
    // = 10.
    EXPECT_EQ(small->allocation.x, -1);
    EXPECT_EQ(small->allocation.y, 10);
    size = request(widget);
    EXPECT_EQ(size.width, 40 + 6) << "the box follows the moved child";
    EXPECT_EQ(size.height, 60 + 6);
    discard(widget);
  });
}

Window parent_of(NoxWindow *window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  XQueryTree(nox_display, noxtest::xid(window), &root, &parent, &children, &n);
  // The list is null for a window without children; otherwise the caller has to free it, although
  // only the parent is wanted here.
  if (children) XFree(children);
  return parent;
}

TEST(Fixed, HasItsOwnWindowWithTheChildrenInIt) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *fixed = rux_fixed_new();
    rux_container_set_border_width(RUX_CONTAINER(fixed), 2);
    rux_container_add(RUX_CONTAINER(window), fixed);
    RuxWidget *early = rux_widget_new(showtest::test_leaf_get_type(), NULL);
    reinterpret_cast<showtest::TestLeaf *>(early)->want = {20, 10};
    rux_fixed_put(RUX_FIXED(fixed), early, 5, 6);
    rux_widget_show_all(window);
    ASSERT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(early); }));

    ASSERT_NE(fixed->window, window->window);
    EXPECT_EQ(parent_of(fixed->window), noxtest::xid(window->window));
    EXPECT_EQ(parent_of(early->window), noxtest::xid(fixed->window));
    ilvoint x = 0, y = 0, width = 0, height = 0, depth = 0;
    nox_window_get_geometry(early->window, &x, &y, &width, &height, &depth);
    // The border of 2 plus the put position 5, 6, measured from the fixed's window.
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    XWindowAttributes attributes = noxtest::attributes_of(noxtest::xid(fixed->window));
    EXPECT_TRUE(attributes.your_event_mask & ButtonPressMask);
    EXPECT_TRUE(attributes.your_event_mask & ExposureMask);

    // A child put into the shown fixed is realized and mapped at once, and
    // the fixed grows to hold it.
    RuxWidget *late = rux_widget_new(showtest::test_leaf_get_type(), NULL);
    reinterpret_cast<showtest::TestLeaf *>(late)->want = {10, 10};
    rux_widget_show(late);
    rux_fixed_put(RUX_FIXED(fixed), late, 40, 30);
    EXPECT_TRUE(RUX_WIDGET_REALIZED(late));
    EXPECT_TRUE(RUX_WIDGET_MAPPED(late));
    // The width is 40 + 10 plus the border of 2 on both sides, the position 2 + 40 and 2 + 30. The
    // geometry is read again on each try because the resize comes after the put returns.
    EXPECT_TRUE(windowtest::settles([&] {
      nox_window_get_geometry(late->window, &x, &y, &width, &height, &depth);
      return fixed->allocation.width == 54 && x == 42 && y == 32;
    })) << fixed->allocation.width << " " << x << "," << y;
    rux_widget_destroy(window);
  });
}

TEST(Fixed, PutRefusesAWidgetThatHasAParent) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *fixed = rux_fixed_new(), *other = rux_fixed_new();
    RuxWidget *child = fixed_leaf(1, 1), *stranger = fixed_leaf(1, 1);
    rux_container_add(RUX_CONTAINER(other), child);
    ruxtest::LogCapture log;
    rux_fixed_put(RUX_FIXED(fixed), child, 1, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget->parent == NULL' failed"));
    EXPECT_EQ(RUX_FIXED(fixed)->children, nullptr);
    EXPECT_EQ(child->parent, other);
    rux_fixed_move(RUX_FIXED(fixed), stranger, 1, 1);
    // The plain cast hands the wrong type to the function, so that its own check has to catch it.
    rux_fixed_move(reinterpret_cast<RuxFixed *>(stranger), child, 1, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_FIXED (fixed)' failed"));
    // The two are the refused put and the move with a wrong type; moving a widget that is not a
    // child of the fixed logs nothing critical.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
    auto *record = static_cast<RuxFixedChild *>(RUX_FIXED(other)->children->data);
    EXPECT_EQ(record->x, 0) << "added children sit at the origin";
    discard(stranger);
    discard(other);
    discard(fixed);
  });
}

}  // namespace
