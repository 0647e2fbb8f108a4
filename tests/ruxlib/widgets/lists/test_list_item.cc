// The list item: the key bindings that drive its list, its own states, and
// how each state looks on the server.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "lists_test.h"

// Runs list items through ruxtest::in_child, with the toolkit started before any widget is made.
// One test connects recording handlers to an item, fires its key bindings by hand and compares the
// text the handlers leave in a shared vector. Another applies short strings of select, deselect
// and toggle steps and compares the final state. The last puts three items in a shown list, gives
// them different states and reads single pixels back from the server, so it depends on idle work
// and drawing being done before the read.
RUX_TEST_X_SERVER();

namespace {

// Shared by the three handlers below. The key test clears it before each activation, so the first
// entry belongs to the current case.
std::vector<std::string> emitted;

// The signal's name travels as the user data, which lets one handler serve all seven signals that
// carry no arguments.
void plain(RuxWidget *, ilvopointer name) { emitted.push_back(static_cast<const char *>(name)); }

// Writes "name type position". The position is cut to an int, so 1.0 reads as "1" and a fraction
// would be lost.
void with_scroll(RuxWidget *, ilvoint type, ilvofloat position, ilvopointer name) {
  emitted.push_back(std::string(static_cast<const char *>(name)) + " " + std::to_string(type) +
                    " " + std::to_string(int(position)));
}

// Adds the start flag as a last number: type 5, position 1, start TRUE gives "extend_selection 5 1
// 1".
void with_extend(RuxWidget *, ilvoint type, ilvofloat position, ilvoboolean start,
                 ilvopointer name) {
  emitted.push_back(std::string(static_cast<const char *>(name)) + " " + std::to_string(type) +
                    " " + std::to_string(int(position)) + " " + std::to_string(start));
}

void watch_actions(RuxWidget *item) {
  static const char *plain_names[] = {"toggle_focus_row", "select_all",    "unselect_all",
                                      "undo_selection",   "start_selection", "end_selection",
                                      "toggle_add_mode"};
  // The names are string literals, so the pointers handed over as user data stay valid after this
  // function returns.
  for (const char *name : plain_names)
    rux_signal_connect(RUX_OBJECT(item), name, RUX_SIGNAL_FUNC(plain), const_cast<char *>(name));
  for (const char *name : {"scroll_vertical", "scroll_horizontal"})
    rux_signal_connect(RUX_OBJECT(item), name, RUX_SIGNAL_FUNC(with_scroll),
                       const_cast<char *>(name));
  rux_signal_connect(RUX_OBJECT(item), "extend_selection", RUX_SIGNAL_FUNC(with_extend),
                     const_cast<char *>("extend_selection"));
}

// The reference is taken before the sink, so sinking cannot drop the last one, and the widget
// outlives the destroy until the final unref.
void discard(RuxWidget *widget) {
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

TEST(ListItem, KeyBindingsEmitTheActionSignals) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *item = rux_list_item_new_with_label("item");
    watch_actions(item);
    const ilvouint shift = NOX_SHIFT_MASK, control = NOX_CONTROL_MASK,
                   release = NOX_RELEASE_MASK;
    struct Case {
      const char *key;
      ilvouint modifiers;
      const char *signal;  // "" when nothing fires
    };
    // Home and End with control share type 5 and differ in position, 0 for one end and 1 for the
    // other. End with shift alone fires nothing; it needs control too. With control held,
    // releasing Shift_R ends the selection while releasing Shift_L does not, and the table pins
    // that difference.
    const Case cases[] = {
        {"Up", 0, "scroll_vertical 1 0"},
        {"Page_Down", 0, "scroll_vertical 4 0"},
        {"Home", control, "scroll_vertical 5 0"},
        {"End", control, "scroll_vertical 5 1"},
        {"Home", 0, "scroll_horizontal 5 0"},
        {"Right", 0, "scroll_horizontal 2 0"},
        {"Down", shift, "extend_selection 2 0 1"},
        {"End", shift | control, "extend_selection 5 1 1"},
        {"End", shift, ""},
        {"Escape", 0, "undo_selection"},
        {"space", 0, "toggle_focus_row"},
        {"space", control, "toggle_add_mode"},
        {"slash", control, "select_all"},
        {"backslash", control, "unselect_all"},
        {"Shift_L", shift | release, "end_selection"},
        {"Shift_R", shift | release, "end_selection"},
        {"Shift_R", shift | control | release, "end_selection"},
        {"Shift_L", shift | control | release, ""},
        {"Shift_L", shift, ""},
    };
    for (const Case &c : cases) {
      emitted.clear();
      // Activates the binding directly on the object, so the item needs no window, focus or X
      // event here.
      ilvoboolean fired = rux_bindings_activate(RUX_OBJECT(item), nox_keyval_from_name(c.key),
                                                NoxModifierType(c.modifiers));
      std::string got = emitted.empty() ? "" : emitted[0];
      EXPECT_EQ(got, c.signal) << c.key << " " << c.modifiers;
      // The return value must agree with the signal: an empty expected string means that no
      // binding may claim the key.
      EXPECT_EQ(fired != FALSE, *c.signal != 0) << c.key << " " << c.modifiers;
      // The comparison above looks at the first entry alone; this catches a key that fires twice.
      EXPECT_LE(emitted.size(), 1u);
    }
    discard(item);
  });
}

TEST(ListItem, StatesThroughSelectDeselectAndToggle) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      bool insensitive;
      const char *steps;  // s select, d deselect, t toggle
      RuxStateType state;
    };
    const Case cases[] = {
        {false, "s", RUX_STATE_SELECTED},   {false, "ss", RUX_STATE_SELECTED},
        {false, "sd", RUX_STATE_NORMAL},    {false, "t", RUX_STATE_SELECTED},
        {false, "tt", RUX_STATE_NORMAL},    {false, "d", RUX_STATE_NORMAL},
        {true, "s", RUX_STATE_INSENSITIVE}, {true, "t", RUX_STATE_INSENSITIVE},
    };
    // A fresh item per case keeps states from leaking. "tt" goes from normal to selected and back,
    // while "ss" stays selected because selecting does not toggle.
    for (const Case &c : cases) {
      RuxWidget *item = rux_list_item_new();
      // Must come before the steps: the insensitive cases check that select and toggle leave that
      // state in place.
      if (c.insensitive) rux_widget_set_sensitive(item, FALSE);
      for (const char *s = c.steps; *s; s++) {
        if (*s == 's') rux_list_item_select(RUX_LIST_ITEM(item));
        if (*s == 'd') rux_list_item_deselect(RUX_LIST_ITEM(item));
        if (*s == 't') rux_item_toggle(RUX_ITEM(item));
      }
      EXPECT_EQ(item->state, c.state) << c.steps;
      discard(item);
    }
  });
}

// Reads one pixel of the widget's window. The window has to be viewable, since XGetImage fails on
// an unmapped one.
unsigned long pixel_of(RuxWidget *widget, int x, int y) {
  nox_flush();
  XImage *image = XGetImage(nox_display, noxtest::xid(widget->window), x, y, 1, 1, AllPlanes,
                            ZPixmap);
  // With no image the result is all ones, which makes the caller's comparison fail instead of
  // crashing on a null image.
  if (!image) return ~0ul;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

TEST(ListItem, EachStateHasItsBackground) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *list = rux_list_new();
    RuxWidget *items[3];
    for (RuxWidget *&item : items) {
      item = rux_list_item_new_with_label("x");
      // Keeps the sampled point 70, 10 inside the item.
      rux_widget_set_usize(item, 80, 20);
      rux_container_add(RUX_CONTAINER(list), item);
    }
    liststest::Shown shown(list);
    rux_list_select_item(RUX_LIST(list), 1);
    rux_widget_set_sensitive(items[2], FALSE);
    windowtest::run_idles();
    RuxStyle *style = list->style;
    for (RuxWidget *item : items) {
      nox_window_clear(item->window);
      rux_widget_draw(item, nullptr);
    }
    // The normal item is filled from the style's base colours, the selected and insensitive ones
    // from its bg colours.
    EXPECT_EQ(pixel_of(items[0], 70, 10), style->base[RUX_STATE_NORMAL].pixel);
    EXPECT_EQ(pixel_of(items[1], 70, 10), style->bg[RUX_STATE_SELECTED].pixel);
    EXPECT_EQ(pixel_of(items[2], 70, 10), style->bg[RUX_STATE_INSENSITIVE].pixel);
    // An exposure paints the window's background alone.
    XClearArea(nox_display, noxtest::xid(items[2]->window), 0, 0, 0, 0, True);
    liststest::drain();
    EXPECT_EQ(pixel_of(items[2], 70, 10), style->bg[RUX_STATE_INSENSITIVE].pixel);
  });
}

}  // namespace
