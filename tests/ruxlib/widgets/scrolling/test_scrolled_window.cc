// The scrolled window and the viewport: which bars the policies show and
// where the child and the bars go, the adjustments handed to the child,
// the viewport scrolling its inner window by the adjustments' values, and
// the mouse wheel over the scrolled child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrolling_test.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using scrolltest::adjustment;
using scrolltest::ValueWatch;
using windowtest::settles;

RuxScrolledWindow *as_sw(RuxWidget *widget) { return RUX_SCROLLED_WINDOW(widget); }
RuxViewport *as_viewport(RuxWidget *widget) { return RUX_VIEWPORT(widget); }

RuxWidget *area_of_size(int width, int height) {
  RuxWidget *area = rux_drawing_area_new();
  rux_drawing_area_size(RUX_DRAWING_AREA(area), width, height);
  return area;
}

struct Box {
  int x, y, width, height;
  bool operator==(const Box &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Box &b) {
  return out << "(" << b.x << "," << b.y << " " << b.width << "x" << b.height << ")";
}
// The widget's allocation relative to the scrolled window's corner.
Box box_in(RuxWidget *widget, RuxWidget *sw) {
  return {widget->allocation.x - sw->allocation.x, widget->allocation.y - sw->allocation.y,
          widget->allocation.width, widget->allocation.height};
}

// Bars are 15 pixels thick and 3 away from the child: a 200x150 scrolled
// window leaves 182x132 to the child when both are shown.
TEST(ScrolledWindow, PoliciesAndPlacementDecideTheLayout) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    const Box none = {0, 0, 0, 0};
    struct Case {
      const char *name;
      RuxPolicyType h, v;
      RuxCornerType corner;
      int child_w, child_h;
      Box child, hbar, vbar;  // a zero box: the bar is hidden
    };
    const std::vector<Case> cases = {
        {"always, top left", RUX_POLICY_ALWAYS, RUX_POLICY_ALWAYS, RUX_CORNER_TOP_LEFT, 50, 50,
         {0, 0, 182, 132}, {0, 135, 182, 15}, {185, 0, 15, 132}},
        {"always, bottom right: bars on top and left", RUX_POLICY_ALWAYS, RUX_POLICY_ALWAYS,
         RUX_CORNER_BOTTOM_RIGHT, 50, 50, {18, 18, 182, 132}, {18, 0, 182, 15},
         {0, 18, 15, 132}},
        {"always, top right: vertical bar on the left", RUX_POLICY_ALWAYS, RUX_POLICY_ALWAYS,
         RUX_CORNER_TOP_RIGHT, 50, 50, {18, 0, 182, 132}, {18, 135, 182, 15},
         {0, 0, 15, 132}},
        {"automatic, child fits: no bars", RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC,
         RUX_CORNER_TOP_LEFT, 50, 50, {0, 0, 200, 150}, none, none},
        {"automatic, wide child: horizontal bar only", RUX_POLICY_AUTOMATIC,
         RUX_POLICY_AUTOMATIC, RUX_CORNER_TOP_LEFT, 400, 50, {0, 0, 200, 132},
         {0, 135, 200, 15}, none},
        {"automatic, tall child: vertical bar only", RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC,
         RUX_CORNER_TOP_LEFT, 50, 400, {0, 0, 182, 150}, none, {185, 0, 15, 150}},
        {"automatic, large child: both", RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC,
         RUX_CORNER_TOP_LEFT, 400, 400, {0, 0, 182, 132}, {0, 135, 182, 15},
         {185, 0, 15, 132}},
        {"never and always", RUX_POLICY_NEVER, RUX_POLICY_ALWAYS, RUX_CORNER_TOP_LEFT, 400, 400,
         {0, 0, 182, 150}, none, {185, 0, 15, 150}},
    };
    for (const Case &c : cases) {
      RuxWidget *sw = rux_scrolled_window_new(nullptr, nullptr);
      rux_scrolled_window_set_policy(as_sw(sw), c.h, c.v);
      rux_scrolled_window_set_placement(as_sw(sw), c.corner);
      rux_scrolled_window_add_with_viewport(as_sw(sw), area_of_size(c.child_w, c.child_h));
      showntest::Shown shown(sw, 200, 150);
      RuxWidget *child = RUX_BIN(sw)->child;
      auto bar_box = [&](RuxWidget *bar) {
        return RUX_WIDGET_VISIBLE(bar) ? box_in(bar, sw) : none;
      };
      EXPECT_TRUE(settles([&] {
        return box_in(child, sw) == c.child && bar_box(as_sw(sw)->hscrollbar) == c.hbar &&
               bar_box(as_sw(sw)->vscrollbar) == c.vbar;
      })) << c.name << ": child " << box_in(child, sw) << " hbar "
          << bar_box(as_sw(sw)->hscrollbar) << " vbar " << bar_box(as_sw(sw)->vscrollbar);
      EXPECT_EQ(RUX_WIDGET_MAPPED(as_sw(sw)->hscrollbar), c.hbar.width > 0) << c.name;
    }
  });
}

TEST(ScrolledWindow, RequestFollowsPoliciesAndBars) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxRequisition r;
    RuxWidget *sw = rux_scrolled_window_new(nullptr, nullptr);
    rux_container_set_border_width(RUX_CONTAINER(sw), 2);
    // No child, both bars shown: 42 + 3 + 15 across, plus the border.
    rux_widget_size_request(sw, &r);
    EXPECT_EQ(r.width, 42 + 3 + 15 + 4);
    EXPECT_EQ(r.height, 42 + 3 + 15 + 4);
    // A child that cannot shrink under NEVER: its own size counts.
    rux_scrolled_window_set_policy(as_sw(sw), RUX_POLICY_NEVER, RUX_POLICY_ALWAYS);
    RuxWidget *child = area_of_size(300, 20);
    rux_scrolled_window_add_with_viewport(as_sw(sw), child);
    rux_widget_show(child);
    rux_widget_hide(as_sw(sw)->hscrollbar);
    rux_widget_size_request(sw, &r);
    EXPECT_EQ(r.width, 300 + 2 * 2 + 5 + 3 + 15 + 4) << "child, viewport frame, bar, border";
    // An explicit size on the scrolled child wins over the bars' sizes.
    rux_widget_set_usize(RUX_BIN(sw)->child, 120, 80);
    rux_widget_size_request(sw, &r);
    EXPECT_EQ(r.width, 120 + 3 + 15 + 4) << "the vertical bar is shown: it and the spacing add";
    EXPECT_EQ(r.height, 80 + 4) << "no bar below while the horizontal bar is hidden";
    scrolltest::discard(sw);
  });
}

TEST(ScrolledWindow, AdjustmentsAndChildren) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *sw = rux_scrolled_window_new(nullptr, nullptr);
    RuxAdjustment *h = rux_scrolled_window_get_hadjustment(as_sw(sw));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->upper, 0);
    EXPECT_EQ(h->page_size, 0);
    EXPECT_EQ(RUX_RANGE(as_sw(sw)->vscrollbar)->adjustment,
              rux_scrolled_window_get_vadjustment(as_sw(sw)));

    // The viewport is handed the bars' adjustments, once per real change.
    rux_scrolled_window_add_with_viewport(as_sw(sw), area_of_size(10, 10));
    RuxWidget *viewport = RUX_BIN(sw)->child;
    ASSERT_TRUE(RUX_IS_VIEWPORT(viewport));
    EXPECT_EQ(rux_viewport_get_hadjustment(as_viewport(viewport)), h);
    int handed = 0;
    rux_signal_connect(RUX_OBJECT(viewport), "set_scroll_adjustments",
                       RUX_SIGNAL_FUNC(+[](RuxWidget *, RuxAdjustment *, RuxAdjustment *,
                                           ilvopointer data) { ++*static_cast<int *>(data); }),
                       &handed);
    rux_scrolled_window_set_hadjustment(as_sw(sw), h);
    EXPECT_EQ(handed, 0) << "the same adjustment again changes nothing";
    RuxAdjustment *other = adjustment(0, 0, 100, 1, 10, 10);
    rux_scrolled_window_set_hadjustment(as_sw(sw), other);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(rux_viewport_get_hadjustment(as_viewport(viewport)), other);

    // The viewport holding a child is not reused; a second child is refused.
    RuxWidget *refused = area_of_size(5, 5);
    rux_scrolled_window_add_with_viewport(as_sw(sw), refused);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_BIN (bin->child)->child == NULL"))
        << log.dump();
    rux_container_add(RUX_CONTAINER(sw), refused);
    scrolltest::discard(refused);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "bin->child == NULL")) << log.dump();

    // Removed, the scrolled child lets go of the adjustments; an empty
    // viewport is reused.
    rux_widget_ref(viewport);
    rux_container_remove(RUX_CONTAINER(sw), viewport);
    EXPECT_NE(rux_viewport_get_hadjustment(as_viewport(viewport)), other);
    RuxWidget *empty = rux_viewport_new(nullptr, nullptr);
    rux_container_add(RUX_CONTAINER(sw), empty);
    rux_scrolled_window_add_with_viewport(as_sw(sw), area_of_size(5, 5));
    EXPECT_EQ(RUX_BIN(sw)->child, empty);
    EXPECT_NE(RUX_BIN(empty)->child, nullptr);
    rux_widget_unref(viewport);

    // A child that cannot scroll is kept, with a warning.
    RuxWidget *plain_sw = rux_scrolled_window_new(nullptr, nullptr);
    RuxWidget *plain = area_of_size(5, 5);
    rux_container_add(RUX_CONTAINER(plain_sw), plain);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_scrolled_window_add(): cannot add non scrollable widget use "
                        "rux_scrolled_window_add_with_viewport() instead"))
        << log.dump();
    EXPECT_EQ(RUX_BIN(plain_sw)->child, plain);
    scrolltest::discard(sw);
    scrolltest::discard(plain_sw);
  });
}

TEST(ScrolledWindow, AutomaticBarNeedsSpanBeyondThePage) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *sw = rux_scrolled_window_new(nullptr, nullptr);
    rux_scrolled_window_set_policy(as_sw(sw), RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC);
    RuxAdjustment *v = rux_scrolled_window_get_vadjustment(as_sw(sw));
    struct Case {
      float lower, upper, page;
      bool visible;
    } cases[] = {{0, 100, 100, false}, {0, 100.5f, 100, true}, {10, 110, 100, false},
                 {0, 0, 0, false}, {0, 50, 10, true}};
    for (const Case &c : cases) {
      v->lower = c.lower;
      v->upper = c.upper;
      v->page_size = c.page;
      rux_adjustment_changed(v);
      EXPECT_EQ(bool(as_sw(sw)->vscrollbar_visible), c.visible)
          << c.lower << ".." << c.upper << " page " << c.page;
    }
    scrolltest::discard(sw);
  });
}

// A viewport whose horizontal span flips between none and a wide one at
// every allocation, so that the horizontal bar is wanted every other pass.
struct FlippingViewport {
  RuxWidget *widget;
  int allocations = 0;
  FlippingViewport() : widget(rux_viewport_new(nullptr, nullptr)) {
    rux_container_add(RUX_CONTAINER(widget), area_of_size(10, 10));
    rux_signal_connect_after(
        RUX_OBJECT(widget), "size_allocate",
        RUX_SIGNAL_FUNC(+[](RuxWidget *viewport, RuxAllocation *, ilvopointer data) {
          auto *self = static_cast<FlippingViewport *>(data);
          RuxAdjustment *h = rux_viewport_get_hadjustment(as_viewport(viewport));
          h->upper = ++self->allocations % 2 ? 10000 : 0;
          rux_adjustment_changed(h);
        }),
        this);
  }
};

TEST(ScrolledWindow, AChildThatNeverSettlesGetsBothBars) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *sw = rux_scrolled_window_new(nullptr, nullptr);
    rux_scrolled_window_set_policy(as_sw(sw), RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC);
    FlippingViewport flipping;
    rux_container_add(RUX_CONTAINER(sw), flipping.widget);
    showntest::Shown shown(sw, 200, 150);
    flipping.allocations = 0;
    RuxAllocation allocation = sw->allocation;
    rux_widget_size_allocate(sw, &allocation);
    EXPECT_LE(flipping.allocations, 4);
    windowtest::run_idles();
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(as_sw(sw)->hscrollbar));
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(as_sw(sw)->vscrollbar));
    EXPECT_EQ(box_in(flipping.widget, sw), (Box{0, 0, 182, 132})) << "beside both bars";
    flipping.allocations = 0;
    scrolltest::run_for(300);
    EXPECT_EQ(flipping.allocations, 0) << "no allocation queues another";
  });
}

// A 400x400 area in a 200x150 scrolled window with both bars: the view is
// 178x128 inside the viewport's frame of 2.
struct ScrolledArea {
  RuxWidget *sw, *area, *viewport;
  showntest::Shown *shown;
  ScrolledArea() {
    sw = rux_scrolled_window_new(nullptr, nullptr);
    area = area_of_size(400, 400);
    rux_widget_add_events(area, NOX_BUTTON_PRESS_MASK);
    rux_scrolled_window_add_with_viewport(as_sw(sw), area);
    viewport = RUX_BIN(sw)->child;
    shown = new showntest::Shown(sw, 200, 150);
    EXPECT_TRUE(settles([&] { return RUX_WIDGET_MAPPED(area); }));
  }
  ~ScrolledArea() { delete shown; }
  RuxAdjustment *h() const { return rux_viewport_get_hadjustment(as_viewport(viewport)); }
  RuxAdjustment *v() const { return rux_viewport_get_vadjustment(as_viewport(viewport)); }
  std::pair<int, int> bin_position() const {
    ilvoint x = 0, y = 0;
    nox_window_get_position(as_viewport(viewport)->bin_window, &x, &y);
    return {x, y};
  }
};

TEST(Viewport, AdjustmentsDescribeTheChildAndScrollIt) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ScrolledArea s;
    EXPECT_EQ(s.h()->lower, 0);
    EXPECT_EQ(s.h()->upper, 400);
    EXPECT_EQ(s.h()->page_size, 178);
    EXPECT_EQ(s.h()->page_increment, 89);
    EXPECT_EQ(s.h()->step_increment, 10);
    EXPECT_EQ(s.v()->page_size, 128);
    EXPECT_EQ(s.area->allocation.width, 400);
    EXPECT_EQ(s.area->allocation.height, 400);

    rux_adjustment_set_value(s.v(), 100);
    rux_adjustment_set_value(s.h(), 30.7f);
    EXPECT_EQ(s.bin_position(), std::make_pair(-30, -100));

    // The scroll bar moves the same adjustment.
    scrolltest::press_key(as_sw(s.sw)->vscrollbar, XK_Page_Down);
    EXPECT_EQ(s.bin_position().second, -int(s.v()->value));
    EXPECT_GT(s.v()->value, 100);

    // Growing the view past the end pulls the value back.
    rux_adjustment_set_value(s.v(), s.v()->upper - s.v()->page_size);
    ValueWatch watch(s.v());
    rux_widget_set_usize(s.sw, 200, 300);
    EXPECT_TRUE(settles([&] { return s.v()->page_size == 278; }));
    EXPECT_EQ(s.v()->value, 400 - 278);
    EXPECT_GE(watch.count, 1);
    EXPECT_EQ(s.bin_position().second, -(400 - 278));
  });
}

// Values that stand before the viewport is shown place its bin window
// from the first allocation on.
TEST(Viewport, ValuesSetBeforeTheFirstAllocation) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *viewport = rux_viewport_new(adjustment(10, 0, 400, 1, 10, 10),
                                           adjustment(20, 0, 400, 1, 10, 10));
    rux_container_add(RUX_CONTAINER(viewport), area_of_size(400, 400));
    showntest::Shown shown(viewport, 100, 80);
    EXPECT_EQ(rux_viewport_get_hadjustment(as_viewport(viewport))->value, 10);
    EXPECT_EQ(rux_viewport_get_vadjustment(as_viewport(viewport))->value, 20);
    ilvoint x = 0, y = 0;
    nox_window_get_position(as_viewport(viewport)->bin_window, &x, &y);
    EXPECT_EQ(x, -10);
    EXPECT_EQ(y, -20);
  });
}

TEST(Viewport, SmallOrMissingChild) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // A child smaller than the view: upper is the view's size, the value
    // is clamped to 0 and the bin window never moves.
    RuxWidget *viewport = rux_viewport_new(nullptr, nullptr);
    rux_container_add(RUX_CONTAINER(viewport), area_of_size(20, 20));
    RuxAdjustment *h = rux_viewport_get_hadjustment(as_viewport(viewport));
    h->value = 50;
    showntest::Shown shown(viewport, 100, 60);
    EXPECT_EQ(h->upper, 96);
    EXPECT_EQ(h->value, 0);
    ilvoint w = 0, hgt = 0;
    nox_window_get_size(as_viewport(viewport)->bin_window, &w, &hgt);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(hgt, 56);

    // Without a frame the view is the whole window; the request keeps the
    // frame's room.
    rux_viewport_set_shadow_type(as_viewport(viewport), RUX_SHADOW_NONE);
    EXPECT_EQ(h->page_size, 100) << "re-allocated at once";
    RuxWidget *bare = rux_viewport_new(nullptr, nullptr);
    rux_viewport_set_shadow_type(as_viewport(bare), RUX_SHADOW_NONE);
    RuxRequisition r;
    rux_widget_size_request(bare, &r);
    EXPECT_EQ(r.width, 2 * 2 + 5);
    EXPECT_EQ(r.height, 2 * 2 + 5);
    scrolltest::discard(bare);

    // No child: bounds stay, a fractional value is cut to its integer part.
    RuxWidget *empty = rux_viewport_new(adjustment(3.5f, 0, 500, 1, 10, 10), nullptr);
    RuxAdjustment *e = rux_viewport_get_hadjustment(as_viewport(empty));
    ValueWatch watch(e);
    showntest::Shown shown_empty(empty, 80, 40);
    EXPECT_EQ(e->upper, 500);
    EXPECT_EQ(e->page_size, 76);
    EXPECT_EQ(e->value, 3);
    EXPECT_GE(watch.count, 1);
    nox_window_get_size(as_viewport(empty)->bin_window, &w, &hgt);
    EXPECT_EQ(w, 76);
    EXPECT_EQ(hgt, 36);
  });
}

TEST(ScrolledWindow, WheelOverTheChildScrollsVertically) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ScrolledArea s;
    scrolltest::point_into(s.area->window, 50, 50);
    scrolltest::xdotool("click 5");
    EXPECT_TRUE(settles([&] { return s.v()->value > 0; })) << s.v()->value;
    EXPECT_TRUE(settles([&] { return s.bin_position().second == -int(s.v()->value); }));
    float down = s.v()->value;
    scrolltest::xdotool("click 4");
    EXPECT_TRUE(settles([&] { return s.v()->value < down; })) << s.v()->value;
    EXPECT_EQ(s.h()->value, 0);
  });
}

}  // namespace
