// The layout: children anywhere in 32-bit coordinates, those beyond the
// 16-bit window range kept unmapped until scrolling brings them in reach
// (checked with xwininfo and by pixels), scrolling with the server's
// static gravity and without it, the exposures of the uncovered strips,
// freezing, the adjustments, and wheel turns in a scrolled window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrolling_test.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using scrolltest::adjustment;
using windowtest::settles;

RuxLayout *as_layout(RuxWidget *widget) { return RUX_LAYOUT(widget); }

// A window of its own painted black on every exposure.
struct BlackBox {
  RuxWidget *widget;
  int exposures = 0;
  BlackBox(int width, int height) : widget(rux_drawing_area_new()) {
    rux_drawing_area_size(RUX_DRAWING_AREA(widget), width, height);
    rux_signal_connect(RUX_OBJECT(widget), "expose_event",
                       RUX_SIGNAL_FUNC(+[](RuxWidget *w, NoxEventExpose *, ilvopointer data) {
                         ++static_cast<BlackBox *>(data)->exposures;
                         nox_draw_rectangle(w->window, w->style->black_gc, TRUE, 0, 0,
                                            w->allocation.width, w->allocation.height);
                         return FALSE;
                       }),
                       this);
    rux_widget_show(widget);
  }
};

// What xwininfo reports of a window: its place in its parent and whether
// it is mapped.
struct ServerView {
  int x, y;
  bool mapped;
};
ServerView server_view(NoxWindow *window) {
  nox_flush();
  std::string report = noxtest::xwininfo(noxtest::xid(window), "");
  return {windowtest::field(report, "Relative upper-left X:"),
          windowtest::field(report, "Relative upper-left Y:"),
          report.find("IsViewable") != std::string::npos};
}

// The columns of a row of the top-level window that are black.
std::vector<int> black_columns(showntest::Shown &shown, int row) {
  windowtest::run_idles();
  showntest::Pixels pixels = showntest::read_pixels(shown.window);
  unsigned long black = shown.window->style->black.pixel;
  std::vector<int> columns;
  for (int x = 0; x < pixels.width; x++)
    if (pixels.at(x, row) == black) columns.push_back(x);
  return columns;
}

std::vector<int> span(int from, int to) {
  std::vector<int> columns;
  for (int x = from; x < to; x++) columns.push_back(x);
  return columns;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The exposures the layout itself receives on its bin window.
struct Exposures {
  RuxObject *object;
  std::vector<NoxEventExpose> events;
  explicit Exposures(RuxWidget *layout) {
    rux_signal_connect(RUX_OBJECT(layout), "expose_event",
                       RUX_SIGNAL_FUNC(+[](RuxWidget *, NoxEventExpose *event, ilvopointer data) {
                         static_cast<Exposures *>(data)->events.push_back(*event);
                         return FALSE;
                       }),
                       this);
    object = RUX_OBJECT(layout);
  }
  ~Exposures() { rux_signal_disconnect_by_data(object, this); }
  std::vector<NoxEventExpose> synthetic() const {
    std::vector<NoxEventExpose> out;
    for (const NoxEventExpose &e : events)
      if (e.send_event) out.push_back(e);
    return out;
  }
};

// A 200x150 layout on a 100,000-pixel-wide area, shown unobscured.
struct Scene {
  RuxWidget *widget = rux_layout_new(nullptr, nullptr);
  RuxLayout *layout = as_layout(widget);
  showntest::Shown *shown = nullptr;
  void show() {
    rux_layout_set_size(layout, 100000, 1000);
    shown = new showntest::Shown(widget, 200, 150);
    EXPECT_TRUE(settles([&] { return layout->visibility == NOX_VISIBILITY_UNOBSCURED; }));
  }
  ~Scene() { delete shown; }
  void scroll_to(float x, float y) {
    rux_adjustment_set_value(layout->hadjustment, x);
    rux_adjustment_set_value(layout->vadjustment, y);
    windowtest::run_idles();
  }
};

TEST(Layout, ChildrenBeyondTheWindowRangeWaitUnmapped) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    BlackBox near(20, 20), far(20, 20), behind(20, 20);
    rux_layout_put(s.layout, near.widget, 10, 10);
    rux_layout_put(s.layout, far.widget, 40000, 10);
    rux_layout_put(s.layout, behind.widget, -40000, 10);
    EXPECT_TRUE(RUX_WIDGET_IS_OFFSCREEN(far.widget));
    EXPECT_TRUE(RUX_WIDGET_IS_OFFSCREEN(behind.widget));
    EXPECT_FALSE(RUX_WIDGET_IS_OFFSCREEN(near.widget));
    s.show();
    EXPECT_FALSE(RUX_WIDGET_MAPPED(far.widget)) << "the layout's map leaves it out";
    EXPECT_TRUE(server_view(near.widget->window).mapped);
    EXPECT_EQ(black_columns(*s.shown, 15), span(10, 30));

    struct Case {
      float value;
      bool near_mapped, far_mapped;
      int far_x;            // in the bin window, when mapped
      std::vector<int> row;  // black columns of row 15
    };
    const std::vector<Case> cases = {
        {10000, true, true, 30000, {}},
        {39950, false, true, 50, span(50, 70)},
        {39900, false, true, 100, span(100, 120)},  // back by half the width
        {0, true, false, 0, span(10, 30)},
    };
    for (const Case &c : cases) {
      s.scroll_to(c.value, 0);
      std::string what = "scrolled to " + std::to_string(int(c.value));
      EXPECT_EQ(RUX_WIDGET_MAPPED(near.widget), c.near_mapped) << what;
      EXPECT_EQ(RUX_WIDGET_MAPPED(far.widget), c.far_mapped) << what;
      EXPECT_EQ(bool(RUX_WIDGET_IS_OFFSCREEN(far.widget)), !c.far_mapped) << what;
      EXPECT_EQ(server_view(far.widget->window).mapped, c.far_mapped) << what;
      if (c.far_mapped) {
        EXPECT_EQ(server_view(far.widget->window).x, c.far_x) << what;
        EXPECT_EQ(far.widget->allocation.x, c.far_x) << what;
      }
      EXPECT_TRUE(settles([&] { return black_columns(*s.shown, 15) == c.row; })) << what;
      EXPECT_FALSE(RUX_WIDGET_MAPPED(behind.widget)) << what;
    }
  });
}

// Scrolling by less than the window lets the server move what is drawn
// and exposes only the uncovered strip, synthetically while unobscured; a
// jump of more than the window exposes all of it.
TEST(Layout, StaticGravityScrollingExposesTheStrip) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    BlackBox a(20, 20), b(20, 20);
    rux_layout_put(s.layout, a.widget, 50, 10);
    rux_layout_put(s.layout, b.widget, 150, 10);
    s.show();
    // The boxes' first exposures may come after the layout's visibility;
    // handled during a scroll, they would count as exposures of it.
    ASSERT_TRUE(settles([&] { return a.exposures > 0 && b.exposures > 0; }));
    ASSERT_TRUE(nox_window_private(s.layout->bin_window)->static_gravity)
        << "the server test finds static gravity working under Xvfb";
    struct Case {
      float x, y;
      NoxRectangle strip;  // the synthetic exposure; zero size for none
      std::vector<int> row;
    };
    const std::vector<Case> cases = {
        {30, 0, {170, 0, 30, 150}, concat(span(20, 40), span(120, 140))},
        {10, 0, {0, 0, 20, 150}, concat(span(40, 60), span(140, 160))},
        {10, 5, {0, 145, 200, 5}, concat(span(40, 60), span(140, 160))},
        {10, 0, {0, 0, 200, 5}, concat(span(40, 60), span(140, 160))},
        {600, 0, {0, 0, 0, 0}, {}},
        {100, 0, {0, 0, 0, 0}, span(50, 70)},
    };
    for (const Case &c : cases) {
      Exposures exposures(s.widget);
      int before = a.exposures + b.exposures;
      s.scroll_to(c.x, c.y);
      std::string what = "to " + std::to_string(int(c.x)) + "," + std::to_string(int(c.y));
      std::vector<NoxEventExpose> synthetic = exposures.synthetic();
      if (c.strip.width) {
        ASSERT_EQ(synthetic.size(), 1u) << what;
        EXPECT_EQ(synthetic[0].window, s.layout->bin_window) << what;
        EXPECT_EQ(synthetic[0].area.x, c.strip.x) << what;
        EXPECT_EQ(synthetic[0].area.y, c.strip.y) << what;
        EXPECT_EQ(synthetic[0].area.width, c.strip.width) << what;
        EXPECT_EQ(synthetic[0].area.height, c.strip.height) << what;
        EXPECT_EQ(a.exposures + b.exposures, before) << what << ": the boxes moved, undrawn";
      }
      EXPECT_TRUE(settles([&] { return black_columns(*s.shown, 15) == c.row; }))
          << what << ": " << testing::PrintToString(black_columns(*s.shown, 15));
    }
  });
}

// Partly covered by another client's window, the layout sends itself no
// exposure: the server's own, shifted to where the strip is after the
// move, draw it.
TEST(Layout, ObscuredLayoutTakesTheServersExposures) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    BlackBox a(20, 20), b(20, 20);
    rux_layout_put(s.layout, a.widget, 50, 10);
    rux_layout_put(s.layout, b.widget, 150, 10);
    s.show();
    noxtest::Peer peer;
    ilvoint ox = 0, oy = 0;
    nox_window_get_origin(s.widget->window, &ox, &oy);
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    Window cover = XCreateWindow(peer.display(), DefaultRootWindow(peer.display()), ox, oy, 100,
                                 150, 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect, &attributes);
    XMapRaised(peer.display(), cover);
    XSync(peer.display(), False);
    ASSERT_TRUE(settles([&] { return s.layout->visibility == NOX_VISIBILITY_PARTIAL; }));

    Exposures exposures(s.widget);
    s.scroll_to(30, 0);
    EXPECT_TRUE(exposures.synthetic().empty());
    bool strip = false;
    for (const NoxEventExpose &e : exposures.events)
      strip |= e.window == s.layout->bin_window && e.area.x <= 170 && e.area.x + e.area.width >= 200;
    EXPECT_TRUE(strip) << "the server's exposure of the uncovered strip, where it is now";
    std::vector<int> seen;
    for (int x : black_columns(*s.shown, 15))
      if (x >= 100) seen.push_back(x);
    EXPECT_EQ(seen, span(120, 140));
    XDestroyWindow(peer.display(), cover);
    XSync(peer.display(), False);
  });
}

// Without static gravity the children are moved one by one and the whole
// window is drawn again.
TEST(Layout, ScrollingWithoutStaticGravity) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    BlackBox a(20, 20);
    rux_layout_put(s.layout, a.widget, 50, 10);
    s.show();
    nox_window_set_static_gravities(s.layout->bin_window, FALSE);
    for (auto step : std::vector<std::pair<float, int>>{{30, 20}, {0, 50}, {45, 5}}) {
      float value = step.first;
      int x = step.second;
      s.scroll_to(value, 0);
      EXPECT_EQ(server_view(a.widget->window).x, x) << value;
      EXPECT_TRUE(settles([&] { return black_columns(*s.shown, 15) == span(x, x + 20); }))
          << value;
    }
  });
}

TEST(Layout, FreezeAndThaw) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene s;
    BlackBox a(20, 20);
    rux_layout_put(s.layout, a.widget, 50, 10);
    s.show();
    rux_layout_thaw(s.layout);
    EXPECT_EQ(s.layout->freeze_count, 0u) << "a thaw without a freeze does nothing";

    rux_layout_freeze(s.layout);
    rux_layout_freeze(s.layout);
    s.scroll_to(20, 0);
    EXPECT_EQ(s.layout->xoffset, 20u) << "the offsets follow while frozen";
    rux_layout_move(s.layout, a.widget, 100, 10);
    windowtest::run_idles();
    EXPECT_EQ(server_view(a.widget->window).x, 50) << "nothing moves while frozen";
    rux_layout_thaw(s.layout);
    windowtest::run_idles();
    EXPECT_EQ(server_view(a.widget->window).x, 50) << "one freeze is left";

    int before = a.exposures;
    rux_layout_thaw(s.layout);
    EXPECT_EQ(server_view(a.widget->window).x, 80);
    EXPECT_EQ(a.widget->allocation.x, 80);
    EXPECT_TRUE(settles([&] { return black_columns(*s.shown, 15) == span(80, 100); }));
    scrolltest::run_for(100);
    EXPECT_EQ(a.exposures - before, 1) << "drawn once, in its new place";
  });
}

TEST(Layout, AdjustmentsAndChildren) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *widget = rux_layout_new(nullptr, nullptr);
    rux_widget_ref(widget);
    rux_object_sink(RUX_OBJECT(widget));
    RuxLayout *layout = as_layout(widget);
    RuxAdjustment *h = rux_layout_get_hadjustment(layout);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(rux_layout_get_vadjustment(layout), nullptr);
    EXPECT_EQ(h->upper, 0);
    EXPECT_EQ(layout->width, 100u);

    int changed = 0;
    rux_signal_connect(RUX_OBJECT(h), "changed",
                       RUX_SIGNAL_FUNC(+[](RuxAdjustment *, ilvopointer data) {
                         ++*static_cast<int *>(data);
                       }),
                       &changed);
    rux_layout_set_size(layout, 5000, 700);
    EXPECT_EQ(h->upper, 5000);
    EXPECT_EQ(rux_layout_get_vadjustment(layout)->upper, 700);
    EXPECT_EQ(changed, 1);

    // A replaced adjustment lets go of the layout; the new one scrolls it.
    RuxAdjustment *other = adjustment(300, 0, 5000, 1, 10, 10);
    rux_object_ref(RUX_OBJECT(h));
    rux_layout_set_hadjustment(layout, other);
    EXPECT_EQ(layout->xoffset, 300u);
    rux_adjustment_set_value(h, 50);
    EXPECT_EQ(layout->xoffset, 300u);
    rux_object_unref(RUX_OBJECT(h));
    // Values beyond any integer are clamped, not converted out of range.
    other->value = 1e12f;
    rux_adjustment_value_changed(other);
    EXPECT_EQ(ilvoint32(layout->xoffset), INT32_MAX);
    rux_adjustment_set_value(other, 0);

    // Allocated: page and span from the window and the area.
    rux_layout_set_hadjustment(layout, nullptr);
    h = rux_layout_get_hadjustment(layout);
    rux_layout_set_size(layout, 5000, 700);
    RuxWidget *inside = rux_label_new("x");
    rux_layout_put(layout, inside, 40000, 0);
    {
      showntest::Shown shown(widget, 240, 100);
      EXPECT_EQ(h->page_size, 240);
      EXPECT_EQ(h->page_increment, 120);
      EXPECT_EQ(h->lower, 0);
      EXPECT_EQ(h->upper, 5000);
      EXPECT_FALSE(RUX_WIDGET_MAPPED(inside));
    }

    // Moving or removing (past the container's own check) a widget that is
    // no child changes nothing but its offscreen mark.
    RuxWidget *stranger = rux_label_new("y");
    RUX_PRIVATE_SET_FLAG(stranger, PRIVATE_RUX_IS_OFFSCREEN);
    rux_layout_move(layout, stranger, 5, 5);
    EXPECT_EQ(stranger->parent, nullptr);
    RUX_CONTAINER_CLASS(RUX_OBJECT(layout)->klass)->remove(RUX_CONTAINER(layout), stranger);
    EXPECT_FALSE(RUX_WIDGET_IS_OFFSCREEN(stranger));
    scrolltest::discard(stranger);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 0u) << log.dump();
    rux_layout_put(layout, nullptr, 0, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "widget != NULL")) << log.dump();
    rux_widget_unref(widget);
  });
}

// In a scrolled window the layout takes the bars' adjustments; wheel turns
// over a child scroll it down.
TEST(Layout, WheelTurnsInAScrolledWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *sw = rux_scrolled_window_new(nullptr, nullptr);
    RuxWidget *widget = rux_layout_new(nullptr, nullptr);
    RuxLayout *layout = as_layout(widget);
    rux_container_add(RUX_CONTAINER(sw), widget);
    EXPECT_EQ(rux_layout_get_vadjustment(layout),
              rux_scrolled_window_get_vadjustment(RUX_SCROLLED_WINDOW(sw)));
    rux_layout_set_size(layout, 1000, 5000);
    BlackBox box(400, 4000);
    rux_widget_add_events(box.widget, NOX_BUTTON_PRESS_MASK);
    rux_layout_put(layout, box.widget, 0, 0);
    rux_widget_show(widget);
    showntest::Shown shown(sw, 200, 150);
    RuxAdjustment *v = rux_layout_get_vadjustment(layout);
    EXPECT_EQ(v->upper, 5000);
    EXPECT_EQ(v->page_size, 132);
    scrolltest::point_into(box.widget->window, 50, 50);
    for (int turn = 1; turn <= 3; turn++) {
      float before = v->value;
      scrolltest::xdotool("click 5");
      EXPECT_TRUE(settles([&] { return v->value > before; })) << "turn " << turn;
      EXPECT_EQ(layout->yoffset, ilvouint32(v->value));
      EXPECT_TRUE(settles([&] { return server_view(box.widget->window).y == -int(v->value); }))
          << "turn " << turn;
    }
    float down = v->value;
    scrolltest::xdotool("click 4");
    EXPECT_TRUE(settles([&] { return v->value < down; }));
    EXPECT_TRUE(settles([&] { return server_view(box.widget->window).y == -int(v->value); }));
  });
}

}  // namespace
