// The single-child container: child type, the refusal of a second child,
// what adding and removing do to the child and the resize queue, how
// exposures and unmapping reach a windowless child, and which part of a
// drawn area the child gets.
#include <gtest/gtest.h>

#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

// Checks the bin through a trivial subclass that sits in a top-level box. A test builds its Scene
// inside in_child once the toolkit has started, shows and maps what it needs, and then acts on the
// bin's one child. Resize checks call settle first, so that the top-level's list holds only what
// the next step queues. Exposure and draw checks connect a recorder to the child and compare the
// rectangles it was handed with the overlap worked out by hand.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

// The bin is abstract; this subclass adds nothing.
RuxType test_bin_get_type() {
  // The type is registered on the first call and remembered, so that the name "TestBin" is
  // registered once and later calls give the same type.
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestBin";
    // No fields are added, so the instance and class sizes are those of the bin itself. The zeroed
    // info leaves the init functions unset.
    info.object_size = sizeof(RuxBin);
    info.class_size = sizeof(RuxBinClass);
    type = rux_type_unique(RUX_TYPE_BIN, &info);
  }
  return type;
}

// A bin inside a top-level box that queues its resizes.
struct Scene {
  // The member initialisers create both widgets before the constructor body joins them. The
  // toolkit must therefore be running before a Scene is declared.
  RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
  RuxWidget *bin = rux_widget_new(test_bin_get_type(), NULL);
  Scene() {
    // Queue mode keeps resize requests on the top-level's list, which resize_queued reads. In
    // immediate mode they would be dealt with before a test could look.
    rux_container_set_resize_mode(RUX_CONTAINER(top), RUX_RESIZE_QUEUE);
    place(bin, 10, 10, 100, 100);
    rux_container_add(RUX_CONTAINER(top), bin);
  }
  // The bin is a child of the top-level box and goes with it, as does any child still in the bin.
  ~Scene() { discard(top); }
  RuxContainer *as_container() const { return RUX_CONTAINER(bin); }
  bool resize_queued() const { return RUX_CONTAINER(top)->resize_widgets != nullptr; }
  // Runs what is pending and then empties the list, so that a later resize_queued reports only
  // what happened after this call.
  void settle() {
    run_idles();
    rux_container_clear_resize_widgets(RUX_CONTAINER(top));
  }
};

// The data pointer must be the vector given at connection. Returning FALSE leaves the event
// unhandled, which the exposure test checks on the bin.
ilvoint record_expose(RuxWidget *, NoxEventExpose *event, ilvopointer data) {
  static_cast<std::vector<NoxRectangle> *>(data)->push_back(event->area);
  return FALSE;
}

TEST(Bin, TakesOneChildAndRefusesASecond) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    EXPECT_TRUE(RUX_WIDGET_NO_WINDOW(scene.bin));
    // The child type tells whether there is room: any widget while the bin is empty, none once it
    // holds a child, and any widget again after the removal.
    EXPECT_EQ(rux_container_child_type(scene.as_container()), RUX_TYPE_WIDGET);
    RuxWidget *first = new_leaf(scene.bin, 0, 0, 10, 10);
    EXPECT_EQ(RUX_BIN(scene.bin)->child, first);
    EXPECT_EQ(rux_container_child_type(scene.as_container()), RUX_TYPE_NONE);

    RuxWidget *second = rux_widget_new(test_leaf_get_type(), NULL);
    {
      // Each refusal gets its own capture, so a message from one cannot satisfy the check for the
      // other.
      ruxtest::LogCapture log;
      rux_container_add(scene.as_container(), second);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "bin->child == NULL")) << log.dump();
    }
    EXPECT_EQ(RUX_BIN(scene.bin)->child, first);
    EXPECT_EQ(second->parent, nullptr);
    {
      ruxtest::LogCapture log;
      // rux_container_remove refuses a stranger before the bin sees it.
      rux_signal_emit_by_name(RUX_OBJECT(scene.bin), "remove", second);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "bin->child == child")) << log.dump();
    }
    EXPECT_EQ(RUX_BIN(scene.bin)->child, first);
    // The refused widget never got a parent, so discarding the scene would not reach it.
    discard(second);

    int visits = 0;
    rux_container_forall(scene.as_container(),
                         [](RuxWidget *, ilvopointer data) { ++*static_cast<int *>(data); },
                         &visits);
    // One visit means that the refused widget was not linked in beside the first.
    EXPECT_EQ(visits, 1);

    rux_container_remove(scene.as_container(), first);
    EXPECT_EQ(RUX_BIN(scene.bin)->child, nullptr);
    EXPECT_EQ(rux_container_child_type(scene.as_container()), RUX_TYPE_WIDGET);
  });
}

TEST(Bin, AddingFollowsTheBinsStateAndRemovingAHiddenChildQueuesNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    {
      // Hidden bin: the visible child is adopted only.
      Scene scene;
      RuxWidget *child = rux_widget_new(test_leaf_get_type(), NULL);
      // The child is shown before it is added, so that only the hidden bin can be what keeps it
      // unrealized and unmapped.
      rux_widget_show(child);
      rux_widget_show(scene.top);
      rux_widget_map(scene.top);
      scene.settle();
      rux_container_add(scene.as_container(), child);
      EXPECT_FALSE(RUX_WIDGET_REALIZED(child));
      EXPECT_FALSE(RUX_WIDGET_MAPPED(child));
      EXPECT_FALSE(scene.resize_queued());
    }
    {
      // Realized, mapped, visible bin: the child follows at once.
      Scene scene;
      rux_widget_show(scene.bin);
      rux_widget_show(scene.top);
      rux_widget_map(scene.top);
      // Without a mapped bin the checks on the child below would prove nothing, so the test stops
      // here.
      ASSERT_TRUE(RUX_WIDGET_MAPPED(scene.bin));
      scene.settle();
      RuxWidget *child = rux_widget_new(test_leaf_get_type(), NULL);
      rux_widget_show(child);
      rux_container_add(scene.as_container(), child);
      EXPECT_TRUE(RUX_WIDGET_REALIZED(child));
      EXPECT_TRUE(RUX_WIDGET_MAPPED(child));
      EXPECT_TRUE(nox_window_is_visible(child->window));
      EXPECT_TRUE(scene.resize_queued());

      // A hidden child leaves without a resize; a visible one with one.
      scene.settle();
      rux_widget_hide(child);
      // Clears the list once more after the hiding, so that the next check sees the effect of the
      // removal alone.
      scene.settle();
      rux_container_remove(scene.as_container(), child);
      EXPECT_FALSE(scene.resize_queued());
      RuxWidget *other = new_leaf(scene.bin, 0, 0, 5, 5);
      rux_widget_show(other);
      scene.settle();
      rux_container_remove(scene.as_container(), other);
      EXPECT_TRUE(scene.resize_queued());
    }
  });
}

TEST(Bin, ExposureReachesAWindowlessChildOnlyWhereItLies) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    RuxWidget *child = new_windowless(scene.bin, 20, 20, 30, 30);
    std::vector<NoxRectangle> seen;
    rux_signal_connect(RUX_OBJECT(child), "expose_event", RUX_SIGNAL_FUNC(record_expose), &seen);
    rux_widget_show(child);
    rux_widget_show(scene.bin);
    rux_widget_show(scene.top);
    rux_widget_map(scene.top);

    // Sends the bin an exposure of the given area directly. The result slot starts as TRUE, so the
    // check also fails if the emission never writes it.
    auto expose = [&](ilvoint16 x, ilvoint16 y, ilvouint16 w, ilvouint16 h) {
      NoxEventExpose event{};
      event.type = NOX_EXPOSE;
      event.window = scene.bin->window;
      event.area = {x, y, w, h};
      ilvoint handled = TRUE;
      rux_signal_emit_by_name(RUX_OBJECT(scene.bin), "expose_event", &event, &handled);
      EXPECT_FALSE(handled);
    };
    // The child covers 20 to 50 on both axes and the exposed area 0 to 30, so the overlap starts
    // at 20 and is 10 wide and 10 high.
    expose(0, 0, 30, 30);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 20);
    EXPECT_EQ(seen[0].y, 20);
    EXPECT_EQ(seen[0].width, 10);
    EXPECT_EQ(seen[0].height, 10);
    // This area runs from 60 to 70, past the child's end at 50, so the count must stay at one.
    expose(60, 60, 10, 10);
    EXPECT_EQ(seen.size(), 1u);

    // Unmapping the windowless bin clears its area instead of hiding a
    // window, and takes the child down with it.
    rux_widget_unmap(scene.bin);
    EXPECT_FALSE(RUX_WIDGET_MAPPED(child));
    EXPECT_TRUE(nox_window_is_visible(scene.top->window));
  });
}

// Stores a copy of the rectangle, so the checks do not depend on how long the caller's area lives.
void record_draw(RuxWidget *, NoxRectangle *area, ilvopointer data) {
  static_cast<std::vector<NoxRectangle> *>(data)->push_back(*area);
}

TEST(Bin, DrawingHandsTheChildItsPartInTheCoordinatesOfItsWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (bool windowless : {false, true}) {
      Scene scene;
      RuxWidget *child = windowless ? new_windowless(scene.bin, 20, 20, 30, 30)
                                    : new_leaf(scene.bin, 20, 20, 30, 30);
      std::vector<NoxRectangle> seen;
      rux_signal_connect(RUX_OBJECT(child), "draw", RUX_SIGNAL_FUNC(record_draw), &seen);
      rux_widget_show(child);
      rux_widget_show(scene.bin);
      rux_widget_show(scene.top);
      rux_widget_map(scene.top);
      NoxRectangle area = {0, 0, 30, 30};
      rux_widget_draw(scene.bin, &area);
      ASSERT_EQ(seen.size(), 1u) << windowless;
      // The overlap starts at 20 in the bin's coordinates. A windowless child draws in its
      // parent's window and keeps the 20; a child with its own window measures from its own
      // corner, giving 20 - 20 = 0. The size is 10 either way.
      EXPECT_EQ(seen[0].x, windowless ? 20 : 0) << windowless;
      EXPECT_EQ(seen[0].y, windowless ? 20 : 0) << windowless;
      EXPECT_EQ(seen[0].width, 10);
      EXPECT_EQ(seen[0].height, 10);
      area = {60, 60, 10, 10};
      rux_widget_draw(scene.bin, &area);
      EXPECT_EQ(seen.size(), 1u);
    }
  });
}

}  // namespace
