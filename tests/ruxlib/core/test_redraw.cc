// The redraw queue: which queued rectangles merge into one "draw", which
// stay apart, what reaches an ancestor, and what never gets queued.
#include <gtest/gtest.h>

#include "test_widget_show_widgets.h"

// Queues rectangles on widgets, runs the idles and compares the "draw" signals that come out. The
// handlers append one line of text per signal to the shared list draws, so a test checks which
// widget was drawn, with what area and in what order. Scene builds the usual widgets and empties
// the list once the first drawing is over; a test that changes the widgets further runs the idles
// and clears again before the part it measures. Each body runs through in_child, so widgets, queue
// and list start afresh.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

// Filled by note_draw and note_expose, in the order the signals arrive.
std::vector<std::string> draws;

// Writes "name x,y widthxheight", for example "top 0,0 15x15". A windowless child reports
// coordinates in its parent's window.
void note_draw(RuxWidget *widget, NoxRectangle *area, ilvopointer) {
  draws.push_back(std::string(widget->name ? widget->name : "?") + " " +
                  std::to_string(area->x) + "," + std::to_string(area->y) + " " +
                  std::to_string(area->width) + "x" + std::to_string(area->height));
}

// Gives the widget the name that note_draw prints, then connects the handler.
void record(RuxWidget *widget, const char *name) {
  widget->name = ilvo_strdup(name);
  rux_signal_connect(RUX_OBJECT(widget), "draw", RUX_SIGNAL_FUNC(note_draw), nullptr);
}

// A mapped top-level box of 200 x 100 with a windowless child at
// (20, 20, 50, 40), both drawing recorded, nothing pending.
struct Scene {
  RuxWidget *top;
  RuxWidget *child;
  // The handlers are connected before anything is shown, so the drawing caused by showing and
  // mapping lands in draws too. It has to be flushed, run and cleared, or it would mix with what a
  // test queues.
  Scene() {
    top = new_box(nullptr, 0, 0, 200, 100);
    child = new_windowless(top, 20, 20, 50, 40);
    record(top, "top");
    record(child, "child");
    rux_widget_show(child);
    rux_widget_show(top);
    rux_widget_map(top);
    nox_flush();
    run_idles();
    draws.clear();
  }
  // The child goes with the top-level box that contains it.
  ~Scene() { discard(top); }
};

// One call to queue a rectangle. For the child, x and y count from the top's window, so both
// widgets share one coordinate space.
struct Area {
  bool on_child;
  ilvoint x, y, width, height;
};

// The drawn lines are compared in order, so a case also fixes which widget draws first.
struct MergeCase {
  const char *what;
  std::vector<Area> queued;  // oldest first
  std::vector<std::string> drawn;
};

TEST(Redraw, QueuedRectanglesAndTheDrawsThatResult) {
  // Rectangles that overlap or share an edge become their bounding box: 10 wide at x 0 and 5 wide
  // at x 10 give 15. The child's 30,30 50x10 ends at x 80, so the parent's 60x60 grows to 80x60
  // and the child gets no draw of its own. That rectangle reaches past the child's right edge at
  // 70 and is not cut there.
  const std::vector<MergeCase> cases = {
      {"overlapping", {{false, 0, 0, 10, 10}, {false, 5, 5, 10, 10}}, {"top 0,0 15x15"}},
      {"touching", {{false, 0, 0, 10, 10}, {false, 10, 0, 5, 5}}, {"top 0,0 15x10"}},
      {"disjoint, newer first",
       {{false, 0, 0, 10, 10}, {false, 50, 50, 10, 10}},
       {"top 50,50 10x10", "top 0,0 10x10"}},
      {"a negative size stands for the whole widget",
       {{false, 0, 0, 10, 10}, {false, 0, 0, -1, 10}},
       {"top 0,0 200x100"}},
      {"a zero size queues nothing", {{false, 0, 0, 0, 10}, {false, 0, 0, 10, 0}}, {}},
      {"the child inside the parent's rectangle",
       {{false, 0, 0, 60, 60}, {true, 30, 30, 50, 10}},
       {"top 0,0 80x60"}},
      {"the child apart from the parent's rectangle",
       {{false, 150, 0, 10, 10}, {true, 30, 30, 5, 5}},
       {"child 30,30 5x5", "top 150,0 10x10"}},
  };
  for (const MergeCase &c : cases) {
    // A fresh start per case, so that no rectangle or recorded line is carried into the next one.
    ruxtest::in_child([&c] {
      ruxtest::start_toolkit();
      Scene scene;
      for (const Area &area : c.queued)
        rux_widget_queue_draw_area(area.on_child ? scene.child : scene.top, area.x, area.y,
                                   area.width, area.height);
      run_idles();
      EXPECT_EQ(draws, c.drawn) << c.what;
    });
  }
}

TEST(Redraw, NothingIsQueuedForWidgetsOffTheScreen) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    // Hiding queues a repaint in the parent, which is run and cleared before the child itself is
    // asked.
    rux_widget_hide(scene.child);
    run_idles();
    draws.clear();
    rux_widget_queue_draw(scene.child);
    EXPECT_FALSE(RUX_CONTAINER_REDRAW_PENDING(scene.child));

    RuxWidget *unmapped = new_leaf(nullptr, 0, 0, 10, 10);
    // Realized but never mapped: having a window is not enough to be queued.
    rux_widget_realize(unmapped);
    rux_widget_queue_draw(unmapped);
    EXPECT_FALSE(RUX_CONTAINER_REDRAW_PENDING(unmapped));
    discard(unmapped);

    // A clear wholly outside the window.
    RuxWidget *leaf = new_leaf(scene.top, 10, 10, 20, 20);
    rux_widget_show(leaf);
    nox_flush();
    run_idles();
    draws.clear();
    // The area counts from the leaf's own corner: 40,40 lies beyond its 20x20.
    rux_widget_queue_clear_area(leaf, 40, 40, 10, 10);
    EXPECT_FALSE(RUX_CONTAINER_REDRAW_PENDING(leaf));
    // The flag alone could miss a rectangle handed to the parent, so the idles run and must draw
    // nothing.
    run_idles();
    EXPECT_TRUE(draws.empty());
  });
}

// Hiding a windowless child clears its area in the parent; showing it
// again draws the child.
TEST(Redraw, HidingAndShowingAWindowlessChildRepaintsItsArea) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    rux_widget_hide(scene.child);
    run_idles();
    EXPECT_EQ(draws, (std::vector<std::string>{"top 20,20 50x40"}));
    draws.clear();
    rux_widget_show(scene.child);
    run_idles();
    EXPECT_EQ(draws, (std::vector<std::string>{"child 20,20 50x40"}));
  });
}

TEST(Redraw, UnrealizingAQueuedWidgetDropsItsRectangles) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    rux_widget_queue_draw_area(scene.top, 0, 0, 10, 10);
    EXPECT_TRUE(RUX_CONTAINER_REDRAW_PENDING(scene.top));
    rux_widget_unrealize(scene.top);
    EXPECT_FALSE(RUX_CONTAINER_REDRAW_PENDING(scene.top));
    // The rectangles hang on the widget under this key; both they and the pending flag must be
    // gone before the idle runs.
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(scene.top), "rux-draw-data"), nullptr);
    run_idles();
    EXPECT_TRUE(draws.empty());
  });
}

TEST(Redraw, DrawWithoutAnAreaDrawsTheWholeWidget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    rux_widget_draw(scene.child, nullptr);
    rux_widget_draw(scene.top, nullptr);
    // The draws come at once, in call order and without an idle. With no area given, the child's
    // is its place in the parent's window, the top's starts at 0,0.
    EXPECT_EQ(draws, (std::vector<std::string>{"child 20,20 50x40", "top 0,0 200x100"}));
  });
}

// The default "draw" turns the area into a synthetic expose.
ilvoint note_expose(RuxWidget *widget, NoxEventExpose *event, ilvopointer) {
  // Only x and width of the area are written, so 3,4 5x6 appears as "3,5".
  draws.push_back(std::string(event->send_event ? "synthetic" : "real") +
                  (event->window == widget->window ? " own window " : " other window ") +
                  std::to_string(event->area.x) + "," + std::to_string(event->area.width) +
                  " count " + std::to_string(event->count));
  return TRUE;
}

TEST(Redraw, DefaultDrawSendsAnExpose) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    rux_widget_show(top);
    rux_widget_map(top);
    // Connected after the mapping, with no event loop run afterwards, so the list holds only the
    // expose made by rux_widget_draw.
    rux_signal_connect(RUX_OBJECT(top), "expose_event", RUX_SIGNAL_FUNC(note_expose), nullptr);
    NoxRectangle area = {3, 4, 5, 6};
    rux_widget_draw(top, &area);
    EXPECT_EQ(draws, (std::vector<std::string>{"synthetic own window 3,5 count 0"}));
    discard(top);
  });
}

// The first queued widget to draw destroys the other one: the idle still
// holds it and draws nothing for it.
RuxWidget *victim = nullptr;

// Clears victim after the destruction, because the top is drawn a second time in this test and
// must not destroy the widget again.
void destroy_other(RuxWidget *, NoxRectangle *, ilvopointer) {
  if (victim) rux_widget_destroy(victim);
  victim = nullptr;
}

TEST(Redraw, AWidgetDestroyedByAnEarlierDrawIsSkipped) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    RuxWidget *other = new_leaf(scene.top, 100, 10, 20, 20);
    record(other, "other");
    rux_widget_show(other);
    nox_flush();
    run_idles();
    draws.clear();
    // Queued first and far from the other rectangle: the two stay apart, and this one is still
    // waiting when the top's handler destroys its widget.
    rux_widget_queue_draw(other);
    rux_widget_queue_draw_area(scene.top, 150, 80, 5, 5);  // newest: drawn first
    victim = other;
    // Connected after note_draw, so the top's line is recorded before the destruction.
    rux_signal_connect(RUX_OBJECT(scene.top), "draw", RUX_SIGNAL_FUNC(destroy_other), nullptr);
    run_idles();
    // The destroyed widget's area is cleared in the parent by a later idle.
    EXPECT_EQ(draws, (std::vector<std::string>{"top 150,80 5x5", "top 100,10 20x20"}));
  });
}

}  // namespace
