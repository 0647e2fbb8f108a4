// The settings a widget's window is made from: the parent window, the
// event mask and extension-event mode, the colour map and visual with
// their stacks and defaults; and the window shape and composite names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "noxlib/test_draw_pixels.h"
#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

// Checks each setting in the two states a widget can be in: before realizing, when values are kept
// on the widget, and afterwards, when its window holds or overrides them. Log captures tell
// refused calls from silent ones, often by an exact count of critical messages. Pushed colour
// maps, visuals and composite marks act on widgets created while they are in force, so where a
// widget is created among the pushes and pops is part of the test. Shapes are read back through a
// separate program, which shows what the X server has rather than what the widget remembers.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

constexpr int ILVO_CRITICAL = ILVO_LOG_LEVEL_CRITICAL;

TEST(WidgetSettings, EventMasksAreSetBeforeRealizing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *leaf = new_leaf(nullptr, 0, 0, 10, 10);
    RuxWidget *windowless = new_windowless(nullptr, 0, 0, 10, 10);
    ruxtest::LogCapture log;

    rux_widget_set_events(leaf, NOX_BUTTON_PRESS_MASK);
    rux_widget_add_events(leaf, NOX_KEY_PRESS_MASK);
    EXPECT_EQ(rux_widget_get_events(leaf),
              NoxEventMask(NOX_BUTTON_PRESS_MASK | NOX_KEY_PRESS_MASK));
    // A mask of zero removes the stored entry instead of storing a zero, so the getter falls back
    // to zero and the object data is null.
    rux_widget_set_events(leaf, NoxEventMask(0));
    EXPECT_EQ(rux_widget_get_events(leaf), NoxEventMask(0));
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(leaf), "rux-event-mask"), nullptr);
    rux_widget_add_events(leaf, NOX_KEY_PRESS_MASK);
    // Adding nothing is not a no-op: a plain OR would leave the key-press bit in place, yet the
    // stored mask is expected to be gone.
    rux_widget_add_events(leaf, NoxEventMask(0));
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(leaf), "rux-event-mask"), nullptr);
    EXPECT_TRUE(log.entries().empty()) << log.dump();

    rux_widget_set_events(windowless, NOX_BUTTON_PRESS_MASK);
    rux_widget_add_events(windowless, NOX_BUTTON_PRESS_MASK);
    // The exact count shows that setting and adding were each refused once on a widget without a
    // window of its own.
    EXPECT_EQ(log.count(ILVO_CRITICAL), 2u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `!RUX_WIDGET_NO_WINDOW (widget)' failed"));
    EXPECT_EQ(rux_widget_get_events(windowless), NoxEventMask(0));

    rux_widget_set_extension_events(leaf, NOX_EXTENSION_EVENTS_ALL);
    EXPECT_EQ(rux_widget_get_extension_events(leaf), NOX_EXTENSION_EVENTS_ALL);
    rux_widget_set_extension_events(leaf, NOX_EXTENSION_EVENTS_NONE);
    EXPECT_EQ(rux_widget_get_extension_events(leaf), NOX_EXTENSION_EVENTS_NONE);
    discard(leaf);
    discard(windowless);
  });
}

// Once realized, only the window's mask may grow; setting is refused with
// a message, and through the argument silently.
TEST(WidgetSettings, ARealizedWidgetsMaskOnlyGrows) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *leaf = new_leaf(nullptr, 0, 0, 10, 10);
    rux_widget_set_events(leaf, NOX_BUTTON_PRESS_MASK);
    rux_widget_realize(leaf);
    // The window may select more events than the widget asked for, so its mask is recorded and
    // later ones are compared with it.
    NoxEventMask at_realize = nox_window_get_events(leaf->window);

    ruxtest::LogCapture log;
    rux_widget_set_events(leaf, NOX_KEY_PRESS_MASK);
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `!RUX_WIDGET_REALIZED (widget)' failed"));
    rux_widget_set(leaf, "events", NOX_KEY_PRESS_MASK, NULL);
    // The count is still 1, left from the direct setter, so the argument was ignored without a
    // message. The stored mask keeps its button-press value in both cases.
    EXPECT_EQ(log.count(ILVO_CRITICAL), 1u) << log.dump();
    EXPECT_EQ(rux_widget_get_events(leaf), NOX_BUTTON_PRESS_MASK);

    rux_widget_add_events(leaf, NOX_POINTER_MOTION_MASK);
    EXPECT_EQ(nox_window_get_events(leaf->window),
              NoxEventMask(at_realize | NOX_POINTER_MOTION_MASK));
    rux_widget_add_events(leaf, NoxEventMask(0));
    // The two masks part here: adding zero clears what the widget stores, while the window goes on
    // selecting everything it had gained.
    EXPECT_EQ(rux_widget_get_events(leaf), NoxEventMask(0));
    EXPECT_EQ(nox_window_get_events(leaf->window),
              NoxEventMask(at_realize | NOX_POINTER_MOTION_MASK));
    discard(leaf);
  });
}

TEST(WidgetSettings, TheParentWindowIsHeldUntilUnparenting) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 50, 50);
    RuxWidget *leaf = new_leaf(nullptr, 0, 0, 10, 10);
    // Removing the leaf from its container drops the parent's reference, and this one keeps it
    // alive to be added again.
    rux_widget_ref(leaf);
    {
      ruxtest::LogCapture log;
      // Without a parent the question itself is refused, so null comes with a critical message.
      EXPECT_EQ(rux_widget_get_parent_window(leaf), nullptr);
      EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `widget->parent != NULL' failed"));
    }
    rux_container_add(RUX_CONTAINER(top), leaf);
    rux_widget_realize(top);
    // With no explicit parent window set, the answer is the window of the parent widget.
    EXPECT_EQ(rux_widget_get_parent_window(leaf), top->window);

    NoxWindowAttr attributes{};
    attributes.width = attributes.height = 30;
    attributes.wclass = NOX_INPUT_OUTPUT;
    attributes.window_type = NOX_WINDOW_CHILD;
    NoxWindow *other = nox_window_new(top->window, &attributes, 0);
    rux_widget_set_parent_window(leaf, other);
    nox_window_unref(other);  // the widget's reference keeps the record
    EXPECT_EQ(rux_widget_get_parent_window(leaf), other);
    rux_widget_realize(leaf);
    // The creator's reference is gone by now, so a readable type shows that the record is still
    // alive through the leaf.
    EXPECT_EQ(nox_window_get_type(other), NOX_WINDOW_CHILD);

    // Unparenting forgets the explicit window, so after the second add the answer is the parent's
    // window again. The other window must not be used from here on, since the leaf may have held
    // its last reference.
    rux_container_remove(RUX_CONTAINER(top), leaf);
    rux_container_add(RUX_CONTAINER(top), leaf);
    EXPECT_EQ(rux_widget_get_parent_window(leaf), top->window);
    rux_widget_unref(leaf);
    discard(top);
  });
}

TEST(WidgetSettings, NewWidgetsTakePushedColormapsAndVisuals) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxColormap *system = nox_colormap_get_system();
    NoxColormap *pushed = nox_colormap_new(nox_visual_get_system(), FALSE);
    // The copy has the same contents but another address, so comparing pointers tells the pushed
    // visual from the system one.
    NoxVisual other_visual = *nox_visual_get_system();

    // Popping an empty stack must be harmless and must not upset the pushes that follow.
    rux_widget_pop_colormap();  // nothing to pop
    rux_widget_pop_visual();
    rux_widget_push_colormap(system);
    RuxWidget *plain = new_leaf(nullptr, 0, 0, 10, 10);
    rux_widget_pop_colormap();
    rux_widget_push_colormap(pushed);
    rux_widget_push_visual(&other_visual);
    RuxWidget *special = new_leaf(nullptr, 0, 0, 10, 10);
    rux_widget_pop_colormap();
    rux_widget_pop_visual();
    // Both stacks are empty again, so this widget shows that the pushes left nothing behind.
    RuxWidget *after = new_leaf(nullptr, 0, 0, 10, 10);

    // An unchanged default is not copied into the widget.
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(plain), "rux-colormap"), nullptr);
    EXPECT_EQ(rux_widget_get_colormap(plain), system);
    EXPECT_EQ(rux_widget_get_colormap(special), pushed);
    EXPECT_EQ(rux_widget_get_visual(special), &other_visual);
    EXPECT_EQ(rux_widget_get_colormap(after), system);
    EXPECT_EQ(rux_widget_get_visual(after), nox_visual_get_system());

    // Realized, the window answers: this one was made in the system map.
    rux_widget_realize(special);
    EXPECT_EQ(rux_widget_get_colormap(special), system);
    EXPECT_EQ(rux_widget_get_visual(special), nox_visual_get_system());

    ruxtest::LogCapture log;
    // Three refusals with different reasons: this widget is already realized, the next call has no
    // visual, and the last has no colour map. Only the first depends on the widget's state.
    rux_widget_set_colormap(special, pushed);
    rux_widget_set_visual(after, nullptr);
    rux_widget_push_colormap(nullptr);
    EXPECT_EQ(log.count(ILVO_CRITICAL), 3u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `!RUX_WIDGET_REALIZED (widget)' failed"));
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `visual != NULL' failed"));
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `cmap != NULL' failed"));
    for (RuxWidget *widget : {plain, special, after}) discard(widget);
    // This is the creator's own reference, given up after the widgets that used the map are gone.
    nox_colormap_unref(pushed);
  });
}

// The default colour map holds its own reference, and only that one goes
// when it is replaced.
TEST(WidgetSettings, TheDefaultColormapHoldsOneReference) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxColormap *system = nox_colormap_get_system();
    EXPECT_EQ(rux_widget_get_default_colormap(), system);
    NoxColormap *own = nox_colormap_new(nox_visual_get_system(), FALSE);
    rux_widget_set_default_colormap(own);
    // Setting the same map twice must not drop the reference just taken nor leave the default
    // without one. After the creator lets go, the default alone keeps the map alive.
    rux_widget_set_default_colormap(own);
    nox_colormap_unref(own);
    EXPECT_EQ(rux_widget_get_default_colormap(), own);
    EXPECT_EQ(nox_colormap_get_visual(own), nox_visual_get_system());
    // Replacing the system map must release only the default's reference to it, so it has to
    // remain usable here.
    EXPECT_EQ(nox_colormap_get_visual(system), nox_visual_get_system());
    // Null restores the system map. The replaced map may be freed by this, so it is not touched
    // again.
    rux_widget_set_default_colormap(nullptr);
    EXPECT_EQ(rux_widget_get_default_colormap(), system);

    NoxVisual visual = *nox_visual_get_system();
    rux_widget_set_default_visual(&visual);
    // The same address comes back, so the default visual is kept by pointer. It is reset below
    // before this local variable goes out of scope.
    EXPECT_EQ(rux_widget_get_default_visual(), &visual);
    rux_widget_set_default_visual(nullptr);
    EXPECT_EQ(rux_widget_get_default_visual(), nox_visual_get_system());
  });
}

// ---------------------------------------------------------------------------
// Shapes

// The bounding-shape extents as xwininfo reports them, "" when the window
// is not shaped.
std::string shape_of(NoxWindow *window) {
  // The requests may still be buffered in this client, and xwininfo asks over its own connection,
  // so they must reach the server first.
  nox_flush();
  char command[128];
  std::snprintf(command, sizeof command, "xwininfo -shape -id 0x%lx", drawtest::xid(window));
  std::FILE *out = popen(command, "r");
  std::string extents;
  char line[512];
  const std::string key = "Window shape extents:";
  // The loop reads to the end of the output even after a match, so the program can finish writing
  // before pclose waits for it.
  while (out && std::fgets(line, sizeof line, out)) {
    std::string text = line;
    std::size_t at = text.find(key);
    if (at == std::string::npos) continue;
    // Skips the spaces after the label and then trims the line end, so "Window shape extents:
    // 4x4+2+3" becomes "4x4+2+3".
    extents = text.substr(text.find_first_not_of(' ', at + key.size()));
    extents.erase(extents.find_last_not_of(" \n") + 1);
  }
  if (out) pclose(out);
  return extents;
}

// A 4 x 4 square at the origin of an 8 x 8 bitmap.
NoxBitmap *square_mask(NoxWindow *window) {
  static const char bits[] = {0x0f, 0x0f, 0x0f, 0x0f, 0, 0, 0, 0};
  return nox_bitmap_create_from_data(window, bits, 8, 8);
}

// A shape set before realizing waits for the window, survives its mask's
// creator letting go, and is forgotten with the window.
TEST(WidgetShape, AStoredShapeGoesToTheWindowAndWithIt) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 40, 40);
    RuxWidget *leaf = new_leaf(top, 0, 0, 20, 20);
    rux_widget_realize(top);
    NoxBitmap *first = square_mask(top->window);
    NoxBitmap *second = square_mask(top->window);
    rux_widget_shape_combine_mask(leaf, first, 1, 1);
    // The second shape replaces the first rather than being combined with it: the result after
    // realizing is 4x4+2+3, with no trace of offset 1, 1.
    rux_widget_shape_combine_mask(leaf, second, 2, 3);
    nox_bitmap_unref(first);
    nox_bitmap_unref(second);
    EXPECT_TRUE(RUX_WIDGET_HAS_SHAPE_MASK(leaf));

    rux_widget_realize(leaf);
    EXPECT_EQ(shape_of(leaf->window), "4x4+2+3");
    rux_widget_unrealize(leaf);
    EXPECT_FALSE(RUX_WIDGET_HAS_SHAPE_MASK(leaf));
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(leaf), "rux-shape-info"), nullptr);
    // Realizing again makes a new window, which stays unshaped because unrealizing discarded the
    // stored mask and offsets.
    rux_widget_realize(leaf);
    EXPECT_EQ(shape_of(leaf->window), "");

    NoxBitmap *mask = square_mask(top->window);
    // The leaf is realized now, so the shape reaches its window at once instead of being stored
    // for later.
    rux_widget_shape_combine_mask(leaf, mask, 0, 0);
    nox_bitmap_unref(mask);
    EXPECT_EQ(shape_of(leaf->window), "4x4+0+0");
    rux_widget_shape_combine_mask(leaf, nullptr, 0, 0);
    EXPECT_EQ(shape_of(leaf->window), "");
    EXPECT_FALSE(RUX_WIDGET_HAS_SHAPE_MASK(leaf));

    RuxWidget *windowless = new_windowless(top, 0, 0, 5, 5);
    ruxtest::LogCapture log;
    // Even removing a shape is refused here, as the check for a window of its own applies to a
    // null mask too.
    rux_widget_shape_combine_mask(windowless, nullptr, 0, 0);
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `!RUX_WIDGET_NO_WINDOW (widget)' failed"));
    discard(top);
  });
}

// A style change takes the shapes off a realized widget without a shape
// of its own, but never off a window of another widget.
TEST(WidgetShape, ResettingShapesStaysWithTheWidgetsWindows) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 40, 40);
    RuxWidget *windowless = new_windowless(top, 0, 0, 10, 10);
    RuxWidget *leaf = new_leaf(top, 0, 0, 20, 20);
    rux_widget_realize(windowless);
    rux_widget_realize(leaf);
    NoxBitmap *mask = square_mask(top->window);
    // Shaping the windows directly bypasses the widgets, so neither is recorded as having a shape
    // of its own and both would qualify for a reset.
    nox_window_shape_combine_mask(top->window, mask, 0, 0);
    nox_window_shape_combine_mask(leaf->window, mask, 0, 0);

    RuxStyle *style = rux_style_new();
    rux_widget_set_style(windowless, style);
    // A windowless widget draws in its parent's window, so a reset through its window pointer
    // would have taken the shape off the box.
    EXPECT_EQ(shape_of(top->window), "4x4+0+0");
    rux_widget_set_style(leaf, style);
    EXPECT_EQ(shape_of(leaf->window), "");

    // A widget with a shape of its own keeps it.
    rux_widget_shape_combine_mask(leaf, mask, 1, 1);
    rux_widget_reset_shapes(leaf);
    EXPECT_EQ(shape_of(leaf->window), "4x4+1+1");

    ruxtest::LogCapture log;
    RuxWidget *unrealized = new_leaf(nullptr, 0, 0, 5, 5);
    rux_widget_reset_shapes(unrealized);
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `RUX_WIDGET_REALIZED (widget)' failed"));
    nox_bitmap_unref(mask);
    rux_style_unref(style);
    discard(unrealized);
    discard(top);
  });
}

// ---------------------------------------------------------------------------
// Composite children

TEST(WidgetComposite, CompositeChildrenAndTheirNames) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 40, 40);
    // The count must not go below 0. From -1 the two pushes would give 1 and the next pop 0, and
    // the second leaf would wrongly come out as ordinary.
    rux_widget_pop_composite_child();  // stays at 0
    rux_widget_push_composite_child();
    rux_widget_push_composite_child();
    RuxWidget *inner = new_leaf(top, 0, 0, 5, 5);
    // Pushes nest: the count falls from 2 to 1, so the next widget is still marked. Only the pop
    // after it brings the count to 0.
    rux_widget_pop_composite_child();
    RuxWidget *still_inner = new_leaf(nullptr, 0, 0, 5, 5);
    rux_widget_pop_composite_child();
    RuxWidget *ordinary = new_leaf(top, 0, 0, 5, 5);
    EXPECT_TRUE(RUX_WIDGET_COMPOSITE_CHILD(inner));
    EXPECT_TRUE(RUX_WIDGET_COMPOSITE_CHILD(still_inner));
    EXPECT_FALSE(RUX_WIDGET_COMPOSITE_CHILD(ordinary));

    rux_widget_set_composite_name(inner, "first");
    // A later name replaces the earlier one.
    rux_widget_set_composite_name(inner, "entry");
    ilvochar *name = rux_widget_get_composite_name(inner);
    EXPECT_STREQ(name, "entry");
    // The getter hands out a string that the caller owns and must free.
    ilvo_free(name);
    // Without a parent there is nothing to be a part of.
    rux_widget_set_composite_name(still_inner, "loose");
    EXPECT_EQ(rux_widget_get_composite_name(still_inner), nullptr);

    ruxtest::LogCapture log;
    // Two separate preconditions: the first widget is not marked as composite, and the second is
    // marked but gets no name.
    rux_widget_set_composite_name(ordinary, "no");
    rux_widget_set_composite_name(inner, nullptr);
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `RUX_WIDGET_COMPOSITE_CHILD (widget)' failed"));
    EXPECT_TRUE(log.has(ILVO_CRITICAL, "assertion `name != NULL' failed"));
    EXPECT_EQ(rux_widget_get_composite_name(ordinary), nullptr);
    discard(still_inner);
    discard(top);
  });
}

}  // namespace
