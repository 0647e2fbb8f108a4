// The combo box's pop-up on the server: opened by Return and by the arrow
// button, placed below the entry (above it near the screen's bottom),
// scrolled when the list is long, chosen from with the pointer and the
// keys, closed by Escape and by a click outside; while it is open the pointer grab keeps
// a second client from grabbing the pointer.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "text_x.h"

RUX_TEST_X_SERVER();

namespace {

using texttest::pump_until;
using texttest::run_peer;

// Whether another client could take the pointer now, after the requests
// the toolkit made so far.
bool pointer_free_for_others() {
  XSync(nox_display, False);
  Display *display = XOpenDisplay(texttest::display().c_str());
  if (!display) return false;
  int status = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
                            GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XUngrabPointer(display, CurrentTime);
  XCloseDisplay(display);
  return status == GrabSuccess;
}

struct App {
  RuxWidget *window, *widget;
  explicit App(int items, int y = 20) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    widget = rux_combo_new();
    IlvoList *strings = nullptr;
    names.reserve(size_t(items));  // the list points into them
    for (int i = 0; i < items; i++) {
      names.push_back("item " + std::to_string(i));
      strings = ilvo_list_append(strings, const_cast<char *>(names.back().c_str()));
    }
    rux_combo_set_popdown_strings(combo(), strings);
    ilvo_list_free(strings);
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_widget_set_uposition(window, 20, y);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(entry()->text_area); }));
    point_at(combo()->entry, 5, 5);
  }
  ~App() { rux_widget_destroy(window); }
  App(const App &) = delete;
  App &operator=(const App &) = delete;

  std::vector<std::string> names;
  RuxCombo *combo() { return RUX_COMBO(widget); }
  RuxEntry *entry() { return RUX_ENTRY(combo()->entry); }
  std::string text() { return rux_entry_get_text(entry()); }
  bool open() {
    RuxWidget *popwin = combo()->popwin;
    return popwin->window && nox_window_is_viewable(popwin->window);
  }
  void point_at(RuxWidget *target, int dx, int dy) {
    ilvoint x = 0, y = 0;
    nox_window_get_origin(target->window, &x, &y);
    if (RUX_WIDGET_NO_WINDOW(target)) {
      x += target->allocation.x;
      y += target->allocation.y;
    }
    windowtest::warp_pointer(x + dx, y + dy);
  }
  void xdotool(const std::string &action) { run_peer("xdotool " + action); }
  RuxWidget *item(int index) {
    return static_cast<RuxWidget *>(
        ilvo_list_nth_data(RUX_LIST(combo()->list)->children, ilvouint(index)));
  }
  ilvoint origin_y(RuxWidget *target) {
    ilvoint x = 0, y = 0;
    nox_window_get_origin(target->window, &x, &y);
    return y;
  }
};

}  // namespace

TEST(ComboX, ReturnOpensEscapeCloses) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(3);
    rux_widget_grab_focus(app.combo()->entry);
    app.xdotool("key Return");
    ASSERT_TRUE(pump_until([&] { return app.open(); }));
    // Below the entry, as wide as the combo box, grabbing the pointer.
    RuxWidget *popwin = app.combo()->popwin;
    RuxWidget *entry = app.combo()->entry;
    EXPECT_EQ(app.origin_y(popwin), app.origin_y(entry) + entry->requisition.height);
    EXPECT_EQ(popwin->allocation.width, app.widget->allocation.width);
    EXPECT_FALSE(pointer_free_for_others());
    EXPECT_EQ(rux_grab_get_current(), popwin);
    app.xdotool("key Escape");
    EXPECT_TRUE(pump_until([&] { return !app.open(); }));
    EXPECT_TRUE(pointer_free_for_others());
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    // Closed, the keys step through the choices.
    rux_entry_set_text(app.entry(), "item 0");
    app.xdotool("key Down");
    EXPECT_TRUE(pump_until([&] { return app.text() == "item 1"; })) << app.text();
    app.xdotool("key alt+p");
    EXPECT_TRUE(pump_until([&] { return app.text() == "item 0"; })) << app.text();
  });
}

TEST(ComboX, ArrowClickThenChooseWithThePointer) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(3);
    // A click on the arrow opens the list and leaves it open, grabbing.
    app.point_at(app.combo()->button, 5, 5);
    app.xdotool("click 1");
    ASSERT_TRUE(pump_until([&] { return app.open(); }));
    EXPECT_TRUE(pump_until([&] { return rux_grab_get_current() == app.combo()->popwin; }));
    EXPECT_FALSE(pointer_free_for_others());
    EXPECT_EQ(app.combo()->current_button, 0);
    EXPECT_TRUE(RUX_WIDGET_HAS_FOCUS(app.combo()->entry));
    // A click on an item chooses it and closes the list.
    app.point_at(app.item(1), 5, 3);
    app.xdotool("click 1");
    EXPECT_TRUE(pump_until([&] { return !app.open(); }));
    EXPECT_EQ(app.text(), "item 1");
    EXPECT_TRUE(pointer_free_for_others());
    EXPECT_EQ(rux_grab_get_current(), nullptr)
        << rux_type_name(RUX_OBJECT_TYPE(rux_grab_get_current()));
  });
}

TEST(ComboX, DragFromTheArrowAndClickOutside) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(3);
    // Pressed on the arrow, dragged onto an item, released there.
    app.point_at(app.combo()->button, 5, 5);
    app.xdotool("mousedown 1");
    ASSERT_TRUE(pump_until([&] { return app.open(); }));
    EXPECT_FALSE(pointer_free_for_others());
    app.point_at(app.item(2), 5, 3);
    app.xdotool("mouseup 1");
    EXPECT_TRUE(pump_until([&] { return !app.open(); }));
    EXPECT_EQ(app.text(), "item 2");
    EXPECT_TRUE(pointer_free_for_others());
    // Opened again, a click far outside closes it and keeps the choice.
    rux_widget_grab_focus(app.combo()->entry);
    app.point_at(app.combo()->entry, 5, 5);
    app.xdotool("key Return");
    ASSERT_TRUE(pump_until([&] { return app.open(); }));
    windowtest::warp_pointer(900, 700);
    app.xdotool("click 1");
    EXPECT_TRUE(pump_until([&] { return !app.open(); }));
    EXPECT_EQ(app.text(), "item 2");
    EXPECT_TRUE(pointer_free_for_others());
  });
}

TEST(ComboX, LongListsScrollAndNearTheBottomOpenAbove) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(60);
    rux_widget_grab_focus(app.combo()->entry);
    app.xdotool("key Return");
    ASSERT_TRUE(pump_until([&] { return app.open(); }));
    RuxScrolledWindow *scrolled = RUX_SCROLLED_WINDOW(app.combo()->popup);
    RuxWidget *popwin = app.combo()->popwin;
    // Down to the screen's bottom, with a vertical scroll bar.
    EXPECT_TRUE(pump_until([&] { return RUX_WIDGET_VISIBLE(scrolled->vscrollbar); }));
    EXPECT_EQ(app.origin_y(popwin) + popwin->allocation.height, nox_screen_height());
    // The wheel over the list scrolls it and keeps it open; a click
    // chooses what is shown.
    RuxAdjustment *vadj = rux_scrolled_window_get_vadjustment(scrolled);
    app.point_at(app.item(0), 5, 3);
    for (int i = 0; i < 5; i++) app.xdotool("click 5");
    EXPECT_TRUE(pump_until([&] { return vadj->value > 0; }));
    EXPECT_TRUE(app.open());
    ilvoint x = 0, y = 0;
    nox_window_get_origin(app.combo()->list->window, &x, &y);
    ilvoint top = ilvoint(vadj->value);
    int shown = 0;
    while (shown < 59 && app.item(shown)->allocation.y < top) shown++;
    windowtest::warp_pointer(x + 5, y + app.item(shown)->allocation.y + 3);
    app.xdotool("click 1");
    EXPECT_TRUE(pump_until([&] { return !app.open(); }));
    EXPECT_EQ(app.text(), app.names[size_t(shown)]);
    EXPECT_GT(shown, 0);
  });
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(10, 700);
    rux_widget_grab_focus(app.combo()->entry);
    app.xdotool("key Return");
    ASSERT_TRUE(pump_until([&] { return app.open(); }));
    RuxWidget *popwin = app.combo()->popwin;
    EXPECT_EQ(app.origin_y(popwin) + popwin->allocation.height, app.origin_y(app.combo()->entry));
    app.xdotool("key Escape");
    EXPECT_TRUE(pump_until([&] { return !app.open(); }));
  });
}
