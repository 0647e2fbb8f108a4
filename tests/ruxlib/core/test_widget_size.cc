// Size negotiation: the requisition a parent sees with forced sizes, the
// allocation with forced positions, the redraws an allocation queues, and
// where a resize request goes.
#include <gtest/gtest.h>

#include "test_widget_show_widgets.h"

// Hands sizes, positions and allocations straight to single widgets instead of going through a
// parent's layout, then compares the resulting fields, window geometry or drawings. A leaf's
// natural size comes from its want field. The redraw test needs a mapped tree from mapped_top and
// collects drawings in the shared draws list. Redraws are queued, so run_idles must come before
// that list is read.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

// One step of a case. The steps of a case go to the same widget, so a later one builds on the
// sizes stored by an earlier one.
struct ForcedSize {
  ilvoint width, height;        // passed to set_usize, one after the other
  ilvoint16 seen_w, seen_h;     // the child requisition after both calls
};

TEST(WidgetSize, ForcedSizesReplaceTheRequisition) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    const std::vector<std::vector<ForcedSize>> cases = {
        {{100, 50, 100, 50}},
        {{30, 40, 30, 40}, {100, -2, 100, 40}},  // -2 keeps the stored height
        {{30, 40, 30, 40}, {-1, -1, 7, 8}},      // -1 removes both
        {{0, 0, 7, 8}},                          // 0 forces nothing
        {{-5, 9, 7, 9}},                         // below -1 keeps the unforced width
    };
    for (const auto &steps : cases) {
      // A new leaf for each case keeps forced sizes from leaking into the next. With a natural
      // size of 7x8, the second case first forces 30x40, then replaces only the width, giving
      // 100x40.
      RuxWidget *widget = new_leaf(nullptr, 0, 0, 1, 1);
      reinterpret_cast<TestLeaf *>(widget)->want = {7, 8};
      for (const ForcedSize &step : steps) {
        rux_widget_set_usize(widget, step.width, step.height);
        RuxRequisition seen{};
        rux_widget_size_request(widget, &seen);
        EXPECT_EQ(seen.width, step.seen_w) << step.width << "x" << step.height;
        EXPECT_EQ(seen.height, step.seen_h) << step.width << "x" << step.height;
      }
      // The widget's own record keeps what it asked for.
      EXPECT_EQ(widget->requisition.width, 7);
      EXPECT_EQ(widget->requisition.height, 8);
      discard(widget);
    }
  });
}

TEST(WidgetSize, SizeRequestWithoutARecordUpdatesTheRequisitionOnly) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = new_leaf(nullptr, 0, 0, 1, 1);
    reinterpret_cast<TestLeaf *>(widget)->want = {12, 34};
    // A null result pointer is accepted. The request still runs and leaves 12x34 in the widget's
    // own requisition.
    rux_widget_size_request(widget, nullptr);
    EXPECT_EQ(widget->requisition.width, 12);
    EXPECT_EQ(widget->requisition.height, 34);
    discard(widget);
  });
}

TEST(WidgetSize, ForcedPositionsOverrideThePlaceTheParentChose) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      ilvoint x, y;
      ilvoint16 end_x, end_y;
    };
    // Each axis is decided alone, and -1 leaves it to the parent. With 50,60 given, forcing 10,-1
    // ends at 10,60 and forcing -1,5 ends at 50,5. The given width and height pass through
    // unchanged.
    for (const Case &c : std::vector<Case>{{10, -1, 10, 60}, {-1, 5, 50, 5}, {-1, -1, 50, 60},
                                           {3, 4, 3, 4}}) {
      RuxWidget *widget = new_leaf(nullptr, 0, 0, 1, 1);
      rux_widget_set_uposition(widget, c.x, c.y);
      RuxAllocation given = {50, 60, 20, 30};
      rux_widget_size_allocate(widget, &given);
      EXPECT_EQ(widget->allocation.x, c.end_x);
      EXPECT_EQ(widget->allocation.y, c.end_y);
      EXPECT_EQ(widget->allocation.width, 20);
      EXPECT_EQ(widget->allocation.height, 30);
      discard(widget);
    }
  });
}

TEST(WidgetSize, AllocationMovesTheWindowOfARealizedWidget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
    RuxWidget *leaf = new_leaf(top, 0, 0, 10, 10);
    // Realizing the leaf realizes the box too, so the leaf's window starts inside the box's window
    // as 10x10 at 0,0. TestLeaf has no allocation handler of its own, so the inherited one must
    // move and resize that window.
    rux_widget_realize(leaf);
    RuxAllocation given = {15, 25, 40, 50};
    rux_widget_size_allocate(leaf, &given);
    ilvoint x, y, width, height;
    nox_window_get_position(leaf->window, &x, &y);
    nox_window_get_size(leaf->window, &width, &height);
    EXPECT_EQ(std::vector<ilvoint>({x, y, width, height}), std::vector<ilvoint>({15, 25, 40, 50}));
    discard(top);
  });
}

std::vector<std::string> draws;

// The label tells only whether the widget has its own window, so the top box and the leaf both
// appear as "own". Coordinates are those of the window drawn into.
void note_draw(RuxWidget *widget, NoxRectangle *area, ilvopointer) {
  draws.push_back(std::string(RUX_WIDGET_NO_WINDOW(widget) ? "windowless" : "own") + " " +
                  std::to_string(area->x) + "," + std::to_string(area->y) + " " +
                  std::to_string(area->width) + "x" + std::to_string(area->height));
}

// A mapped top-level box, drawing recorded.
RuxWidget *mapped_top() {
  RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
  rux_widget_show(top);
  rux_widget_map(top);
  // The first drawing is used up here, so that it cannot mix with what a test causes later.
  nox_flush();
  run_idles();
  draws.clear();
  return top;
}

TEST(WidgetSize, AllocationRedrawsOnlyWhatChanged) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = mapped_top();
    RuxWidget *leaf = new_leaf(top, 10, 10, 30, 30);
    RuxWidget *flat = new_windowless(top, 50, 50, 20, 20);
    // The top is already mapped, so showing the two children maps them as well. The handlers are
    // connected before the idles run, so the drawings caused by showing may land in the list,
    // which is emptied again below.
    for (RuxWidget *widget : {top, leaf, flat}) {
      rux_widget_show(widget);
      rux_signal_connect(RUX_OBJECT(widget), "draw", RUX_SIGNAL_FUNC(note_draw), nullptr);
    }
    nox_flush();
    run_idles();
    draws.clear();

    // Own window, same size, moved: the server moves the contents.
    RuxAllocation moved = {12, 10, 30, 30};
    rux_widget_size_allocate(leaf, &moved);
    run_idles();
    EXPECT_EQ(draws, std::vector<std::string>());

    // Windowless, x changed: the old area is cleared in the parent, the
    // new one drawn.
    RuxAllocation shifted = {150, 50, 20, 20};
    rux_widget_size_allocate(flat, &shifted);
    run_idles();
    // The "own" entry is the top box repainting the 20x20 area at 50,50 that the windowless child
    // left. The child draws in its parent's window, hence 150,50 and not 0,0.
    EXPECT_EQ(draws, (std::vector<std::string>{"windowless 150,50 20x20", "own 50,50 20x20"}));
    discard(top);
  });
}

TEST(WidgetSize, QueueResizeGoesToTheResizeContainer) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    rux_container_set_resize_mode(RUX_CONTAINER(top), RUX_RESIZE_QUEUE);
    // The flag is set directly, which makes the box visible without a "show" emission or any
    // mapping.
    RUX_WIDGET_SET_FLAGS(top, RUX_VISIBLE);
    rux_widget_queue_resize(top);
    EXPECT_TRUE(RUX_CONTAINER_RESIZE_PENDING(top));

    // This widget has neither a parent nor a container of its own to take the request, so the call
    // must leave no pending mark.
    RuxWidget *lonely = new_leaf(nullptr, 0, 0, 1, 1);
    rux_widget_queue_resize(lonely);
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(lonely));
    discard(lonely);
    discard(top);
  });
}

}  // namespace
