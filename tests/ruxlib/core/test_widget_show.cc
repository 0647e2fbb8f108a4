// Showing, mapping and realizing: the three flags, the order of the
// signals, the windows on the X server when a tree is realized and
// unrealized, and how long show_now waits.
#include <gtest/gtest.h>

#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

// Drives small widget trees through show, map, hide and unrealize, and compares flags, signals and
// server windows after each step. A test body runs through in_child and calls start_toolkit before
// it creates a widget. The watch helper connects note to the named signals, and note appends to
// the shared trace, so the trace gives one order across the watched widgets but not which of them
// emitted. The show_now tests work differently: an idle, act, ends the wait from inside the call.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

std::vector<std::string> trace;

// The connection's user data is the signal name itself, so one handler serves signals that carry
// no further arguments.
void note(RuxWidget *, ilvopointer data) { trace.push_back(static_cast<const char *>(data)); }

// The name pointers are handed over as handler data without a copy, so they must outlive the
// connections. String literals do.
void watch(RuxWidget *widget, std::initializer_list<const char *> signals) {
  for (const char *name : signals)
    rux_signal_connect(RUX_OBJECT(widget), name, RUX_SIGNAL_FUNC(note),
                       const_cast<char *>(name));
}

TEST(WidgetShow, ShowAndHideChangeOnlyWhatTheyMust) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *child = new_leaf(top, 5, 5, 20, 20);
    watch(child, {"show", "hide", "realize", "map", "unmap"});

    // The parent is not mapped: the child only becomes visible.
    rux_widget_show(child);
    EXPECT_EQ(trace, (std::vector<std::string>{"show"}));
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(child));
    EXPECT_FALSE(RUX_WIDGET_REALIZED(child));
    // The child is already visible, so the second call emits nothing and the trace stays at one
    // entry.
    rux_widget_show(child);
    EXPECT_EQ(trace.size(), 1u);

    // Mapping the parent realizes and maps the child with it.
    trace.clear();
    // Showing a parentless box does not map it, hence the explicit map. The box's map handler then
    // maps its visible child, and mapping an unrealized child realizes it first.
    rux_widget_show(top);
    rux_widget_map(top);
    EXPECT_EQ(trace, (std::vector<std::string>{"realize", "map"}));
    EXPECT_TRUE(RUX_WIDGET_MAPPED(child));
    EXPECT_TRUE(nox_window_is_visible(child->window));

    trace.clear();
    rux_widget_hide(child);
    rux_widget_hide(child);
    // "hide" runs its class handler, which unmaps, before the handlers.
    EXPECT_EQ(trace, (std::vector<std::string>{"unmap", "hide"}));
    EXPECT_FALSE(RUX_WIDGET_MAPPED(child));
    // Hiding only unmaps. The child keeps its window, which the visibility query on the next line
    // still needs.
    EXPECT_TRUE(RUX_WIDGET_REALIZED(child));
    EXPECT_FALSE(nox_window_is_visible(child->window));
    EXPECT_TRUE(rux_widget_hide_on_delete(top));
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(top));
    discard(top);
  });
}

TEST(WidgetShow, MapRealizesTheUnrealizedAncestorsFirst) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 100, 100);
    RuxWidget *middle = new_box(top, 0, 0, 50, 50);
    RuxWidget *leaf = new_leaf(middle, 1, 1, 10, 10);
    watch(top, {"realize"});
    watch(middle, {"realize"});
    watch(leaf, {"realize", "map"});
    // Nothing here was shown, yet mapping the leaf realizes the whole chain. The three "realize"
    // entries look alike, so the order is proved by the window parents below: a window is created
    // inside the parent's window, which must exist by then. The boxes are not watched for "map".
    rux_widget_map(leaf);
    EXPECT_EQ(trace, (std::vector<std::string>{"realize", "realize", "realize", "map"}));
    EXPECT_EQ(nox_window_get_parent(leaf->window), middle->window);
    EXPECT_EQ(nox_window_get_parent(middle->window), top->window);
    discard(top);
  });
}

// Every window of the tree, the internal child's included, is gone from the
// server when unrealize returns, and no widget is left flagged realized.
TEST(WidgetShow, UnrealizeTakesEveryWindowOfTheSubtree) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
    RuxWidget *inner = new_box(top, 10, 10, 100, 100);
    std::vector<RuxWidget *> all = {top, inner, new_leaf(top, 120, 0, 20, 20),
                                    new_leaf(inner, 0, 0, 30, 30),
                                    new_windowless(inner, 40, 40, 10, 10)};
    // Set directly as a child and kept in the box's own field, this widget is absent from the
    // child list. box_forall reaches it only when internals are asked for.
    RuxWidget *internal = new_leaf(nullptr, 150, 150, 10, 10);
    rux_widget_set_parent(internal, top);
    reinterpret_cast<TestBox *>(top)->internal = internal;
    all.push_back(internal);
    // The box's map handler skips invisible children, so all six are shown before the top is
    // mapped.
    for (RuxWidget *widget : all) rux_widget_show(widget);

    int before = server_window_count();
    rux_widget_map(top);
    // The count comes from xwininfo, a separate X client, which cannot see requests still buffered
    // in this process. Of the six widgets, five create a window and the windowless one creates
    // none, hence before + 5.
    nox_flush();
    EXPECT_EQ(server_window_count(), before + 5);
    for (RuxWidget *widget : all) EXPECT_TRUE(RUX_WIDGET_MAPPED(widget));

    rux_widget_unrealize(top);
    nox_flush();
    EXPECT_EQ(server_window_count(), before);
    for (RuxWidget *widget : all) {
      EXPECT_FALSE(RUX_WIDGET_REALIZED(widget));
      EXPECT_FALSE(RUX_WIDGET_MAPPED(widget));
      EXPECT_EQ(widget->window, nullptr);
      EXPECT_EQ(widget->style->attach_count, 0);
      EXPECT_TRUE(RUX_WIDGET_VISIBLE(widget));
    }
    // The field is cleared before the unparent, or box_forall would go on offering the widget
    // while the top is destroyed.
    reinterpret_cast<TestBox *>(top)->internal = nullptr;
    rux_widget_unparent(internal);
    discard(top);
  });
}

TEST(WidgetShow, UnrealizeOfAnUnrealizedWidgetEmitsNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = new_leaf(nullptr, 0, 0, 10, 10);
    watch(widget, {"unrealize"});
    // The flag is set by hand on a widget without a window, to show that unrealize clears it even
    // when it has nothing to emit.
    RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_HAS_SHAPE_MASK);
    rux_widget_unrealize(widget);
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(RUX_WIDGET_HAS_SHAPE_MASK(widget));
    discard(widget);
  });
}

TEST(WidgetShow, DefaultRealizeServesOnlyWindowlessWidgets) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    // A plain widget without RUX_NO_WINDOW is refused by the default realize with a critical
    // message, and stays unrealized. new_windowless sets that flag.
    RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    rux_widget_realize(widget);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_WIDGET_NO_WINDOW (widget)")) << log.dump();
    EXPECT_FALSE(RUX_WIDGET_REALIZED(widget));
    EXPECT_EQ(widget->window, nullptr);
    discard(widget);
  });
}

// What happens while show_now waits, done from an idle.
enum class Meanwhile { MAP_EVENT, HIDE, DESTROY };

ilvoint act(ilvopointer data) {
  auto *widget = static_cast<RuxWidget *>(data);
  // The enum value travels as a pointer-sized integer in the object data. MAP_EVENT is 0 and so
  // travels as a null pointer.
  auto what = Meanwhile(reinterpret_cast<intptr_t>(rux_object_get_data(RUX_OBJECT(widget),
                                                                        "meanwhile")));
  switch (what) {
    case Meanwhile::MAP_EVENT: {
      NoxEvent event = {};
      event.any.type = NOX_MAP;
      event.any.window = widget->window;
      ilvoint handled = FALSE;
      rux_signal_emit_by_name(RUX_OBJECT(widget), "map_event", &event, &handled);
      break;
    }
    case Meanwhile::HIDE: rux_widget_hide(widget); break;
    case Meanwhile::DESTROY: rux_widget_destroy(widget); break;
  }
  // FALSE removes the idle, so the action happens once.
  return FALSE;
}

TEST(WidgetShow, ShowNowWaitsForTheMapEventOrTheEndOfTheWidget) {
  for (Meanwhile what : {Meanwhile::MAP_EVENT, Meanwhile::HIDE, Meanwhile::DESTROY}) {
    ruxtest::in_child([what] {
      ruxtest::start_toolkit();
      RuxWidget *top = new_box(nullptr, 0, 0, 50, 50);
      // The extra reference keeps the object readable after the DESTROY case, for the checks that
      // follow show_now.
      rux_widget_ref(top);
      rux_object_set_data(RUX_OBJECT(top), "meanwhile",
                          reinterpret_cast<ilvopointer>(intptr_t(what)));
      // Added before show_now, since that call does not return until something ends its wait. The
      // idle runs inside it.
      rux_idle_add(act, top);
      rux_widget_show_now(top);
      ilvouint map_event = rux_signal_lookup("map_event", RUX_TYPE_WIDGET);
      // No handler for either signal may remain: what show_now connects for its wait must be gone
      // however the wait ended.
      EXPECT_EQ(rux_signal_handler_pending(RUX_OBJECT(top), map_event, FALSE), 0u);
      EXPECT_EQ(rux_signal_handler_pending(RUX_OBJECT(top), rux_signal_lookup("hide",
                                                                            RUX_TYPE_WIDGET),
                                           FALSE),
                0u);
      // Only the DESTROY case arrives here destroyed. Sinking then drops the creator's floating
      // reference, and the unref the one taken above.
      if (!RUX_OBJECT_DESTROYED(top)) rux_widget_destroy(top);
      rux_object_sink(RUX_OBJECT(top));
      rux_widget_unref(top);
    });
  }
}

TEST(WidgetShow, ShowNowOfAChildReturnsAtOnce) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 50, 50);
    RuxWidget *child = new_leaf(top, 0, 0, 10, 10);
    // The leaf is no top level, and no idle is there to end a wait, so returning at all is the
    // main result.
    rux_widget_show_now(child);
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(child));
    discard(top);
  });
}

}  // namespace
