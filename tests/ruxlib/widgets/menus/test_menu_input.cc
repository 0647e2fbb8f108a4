// Menus driven through the X server: a menu bar in a window opened by real
// clicks, the pointer moving over items with submenus, activation, Escape
// and clicks outside closing the chain and giving the grabs back, keys,
// check and radio items, tear-off, placement on the screen and
// accelerators through the menu's group.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "ruxlib/widgets/basic/basic_widgets.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

std::vector<std::string> journal;

void note(RuxWidget *widget, ilvopointer signal) {
  journal.push_back(std::string(widget->name ? widget->name : "?") + ":" +
                    static_cast<const char *>(signal));
}

void watch(RuxWidget *widget, const char *name, const char *signal) {
  rux_widget_set_name(widget, name);
  rux_signal_connect(RUX_OBJECT(widget), signal, RUX_SIGNAL_FUNC(note), const_cast<char *>(signal));
}

int count(const std::string &entry) {
  int n = 0;
  for (const std::string &e : journal) n += e == entry;
  return n;
}

void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

void point_into(RuxWidget *widget, int dx, int dy) {
  ilvoint x = 0, y = 0;
  nox_window_get_origin(widget->window, &x, &y);
  windowtest::warp_pointer(x + dx, y + dy);
}

// Whether another client can take the pointer now, that is no grab of
// ours is left behind.
bool other_client_can_grab() {
  Display *other = XOpenDisplay(nullptr);
  if (!other) return false;
  int status = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask,
                            GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XUngrabPointer(other, CurrentTime);
  XCloseDisplay(other);
  return status == GrabSuccess;
}

RuxWidget *labelled(RuxWidget *shell, const char *label) {
  RuxWidget *item = rux_menu_item_new_with_label(label);
  watch(item, label, "activate");
  rux_menu_shell_append(RUX_MENU_SHELL(shell), item);
  return item;
}

// File [Open, Recent > (One, Two), Quit], Edit [Undo, Bold (check)].
struct App {
  RuxWidget *window, *bar, *file, *edit, *file_menu, *edit_menu, *recent_menu;
  RuxWidget *open, *recent, *quit, *one, *undo, *bold;

  App() {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    bar = rux_menu_bar_new();
    rux_container_add(RUX_CONTAINER(window), bar);
    file = labelled(bar, "File");
    edit = labelled(bar, "Edit");
    file_menu = rux_menu_new();
    open = labelled(file_menu, "Open");
    recent = labelled(file_menu, "Recent");
    quit = labelled(file_menu, "Quit");
    recent_menu = rux_menu_new();
    one = labelled(recent_menu, "One");
    labelled(recent_menu, "Two");
    rux_menu_item_set_submenu(RUX_MENU_ITEM(recent), recent_menu);
    rux_menu_item_set_submenu(RUX_MENU_ITEM(file), file_menu);
    edit_menu = rux_menu_new();
    undo = labelled(edit_menu, "Undo");
    bold = rux_check_menu_item_new_with_label("Bold");
    watch(bold, "Bold", "toggled");
    rux_menu_append(RUX_MENU(edit_menu), bold);
    rux_menu_item_set_submenu(RUX_MENU_ITEM(edit), edit_menu);
    rux_widget_set_name(file_menu, "file-menu");
    for (RuxWidget *shell : {bar, file_menu})
      rux_signal_connect(RUX_OBJECT(shell), "selection-done", RUX_SIGNAL_FUNC(note),
                         const_cast<char *>("selection-done"));
    rux_widget_set_name(bar, "bar");
    rux_widget_set_uposition(window, 10, 10);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(file->window); }));
    journal.clear();
  }
  ~App() { rux_widget_destroy(window); }
  App(const App &) = delete;
  App &operator=(const App &) = delete;

  bool up(RuxWidget *menu) { return RUX_WIDGET_MAPPED(menu) && nox_window_is_viewable(menu->window); }
  bool closed() {
    return !RUX_MENU_SHELL(bar)->active && !up(file_menu) && !up(edit_menu) && !up(recent_menu);
  }
  // Opens File with a click and waits until it is up with the grabs.
  void open_file() {
    point_into(file, 5, 5);
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([&] { return up(file_menu); }));
    EXPECT_TRUE(RUX_MENU_SHELL(bar)->have_xgrab) << "the bar, outermost, holds the X grabs";
  }
};

TEST(MenuInput, ClickOpensMovesAndActivates) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    app.open_file();
    EXPECT_EQ(RUX_MENU_SHELL(app.bar)->active_menu_item, app.file);
    EXPECT_EQ(count("File:activate"), 1) << "selecting an item with a submenu activates it";
    EXPECT_EQ(app.file->state, RUX_STATE_PRELIGHT);
    // The menu opens below its bar item.
    ilvoint ix = 0, iy = 0, mx = 0, my = 0;
    nox_window_get_origin(app.file->window, &ix, &iy);
    nox_window_get_origin(RUX_MENU(app.file_menu)->toplevel->window, &mx, &my);
    EXPECT_EQ(mx, ix);
    EXPECT_EQ(my, iy + app.file->allocation.height);

    // Over "Recent" its submenu opens beside it; over "Open" it closes.
    point_into(app.recent, 10, 5);
    EXPECT_TRUE(windowtest::settles([&] { return app.up(app.recent_menu); }));
    EXPECT_EQ(RUX_MENU_SHELL(app.file_menu)->active_menu_item, app.recent);
    point_into(app.open, 10, 5);
    EXPECT_TRUE(windowtest::settles([&] { return !app.up(app.recent_menu); }));
    EXPECT_EQ(RUX_MENU_SHELL(app.file_menu)->active_menu_item, app.open);
    EXPECT_EQ(RUX_MENU_ITEM(app.recent)->timer, 0u);

    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([] { return count("Open:activate") == 1; }));
    EXPECT_TRUE(app.closed());
    EXPECT_EQ(count("file-menu:selection-done"), 1) << "the shell that activated reports";
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));

    // Into the submenu and a choice there closes the whole chain.
    app.open_file();
    point_into(app.recent, 10, 5);
    EXPECT_TRUE(windowtest::settles([&] { return app.up(app.recent_menu); }));
    point_into(app.one, 10, 5);
    EXPECT_TRUE(windowtest::settles(
        [&] { return RUX_MENU_SHELL(app.recent_menu)->active_menu_item == app.one; }));
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([] { return count("One:activate") == 1; }));
    EXPECT_TRUE(app.closed());
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
  });
}

// Selected outside any event, soon after (time 0) the last submenu closed
// (time 0), an item waits out the submenu delay before its submenu opens.
TEST(MenuInput, SubmenuDelayTimerOpensOrIsCancelled) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    RuxMenuShell *bar = RUX_MENU_SHELL(app.bar);
    RuxMenuItem *file = RUX_MENU_ITEM(app.file);
    // "activate_item" enters menu mode and selects, as an accelerator does.
    rux_signal_emit_by_name(RUX_OBJECT(file), "activate_item");
    EXPECT_TRUE(bar->active);
    EXPECT_NE(file->timer, 0u);
    EXPECT_FALSE(app.up(app.file_menu));
    rux_menu_shell_deselect(bar);
    EXPECT_EQ(file->timer, 0u) << "deselecting cancels the pending pop-up";
    windowtest::run_idles();
    EXPECT_FALSE(app.up(app.file_menu));

    rux_signal_emit_by_name(RUX_OBJECT(file), "activate_item");
    EXPECT_TRUE(windowtest::settles([&] { return app.up(app.file_menu); }));
    EXPECT_EQ(file->timer, 0u);
    rux_menu_shell_deactivate(bar);
    EXPECT_TRUE(windowtest::settles([&] { return app.closed(); }));
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
  });
}

TEST(MenuInput, EscapeAndClickOutsideReleaseTheGrabs) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    app.open_file();
    EXPECT_FALSE(other_client_can_grab());
    EXPECT_EQ(RUX_MENU_SHELL(app.file_menu)->active_menu_item, app.open)
        << "a bar's submenu opens on its first item";
    xdotool("key Escape");
    EXPECT_TRUE(windowtest::settles([&] { return app.closed(); }));
    EXPECT_EQ(count("file-menu:selection-done"), 1);
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
    EXPECT_EQ(app.file->state, RUX_STATE_NORMAL);

    app.open_file();
    windowtest::warp_pointer(700, 700);
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([&] { return app.closed(); }));
    EXPECT_EQ(count("bar:selection-done"), 1);
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
    EXPECT_EQ(count("Open:activate") + count("Quit:activate"), 0);
  });
}

TEST(MenuInput, KeyboardNavigationAndCheckItems) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    app.open_file();
    RuxMenuShell *file_shell = RUX_MENU_SHELL(app.file_menu);
    // Park the pointer on the bar so that crossings do not select items.
    point_into(app.bar, 1, 1);
    EXPECT_EQ(file_shell->active_menu_item, app.open);
    xdotool("key Down");
    EXPECT_TRUE(windowtest::settles([&] { return file_shell->active_menu_item == app.recent; }));
    xdotool("key Right");
    EXPECT_TRUE(windowtest::settles(
        [&] { return RUX_MENU_SHELL(app.recent_menu)->active_menu_item == app.one; }));
    // Left gives the keys back to the parent menu, whose next move closes
    // the submenu.
    xdotool("key Left");
    EXPECT_TRUE(windowtest::settles(
        [&] { return RUX_MENU_SHELL(app.recent_menu)->active_menu_item == nullptr; }));
    xdotool("key Up");
    EXPECT_TRUE(windowtest::settles([&] { return file_shell->active_menu_item == app.open; }));
    EXPECT_TRUE(windowtest::settles([&] { return !app.up(app.recent_menu); }));
    // Right on an item without a submenu moves along the bar.
    xdotool("key Right");
    EXPECT_TRUE(windowtest::settles([&] { return app.up(app.edit_menu); }));
    EXPECT_FALSE(app.up(app.file_menu));
    RuxMenuShell *edit_shell = RUX_MENU_SHELL(app.edit_menu);
    EXPECT_EQ(edit_shell->active_menu_item, app.undo) << "a bar's submenu opens on its first item";
    xdotool("key Down");
    EXPECT_TRUE(windowtest::settles([&] { return edit_shell->active_menu_item == app.bold; }));

    // Space toggles a check item and keeps the menus up; Return closes them.
    xdotool("key space");
    EXPECT_TRUE(windowtest::settles([] { return count("Bold:toggled") == 1; }));
    EXPECT_TRUE(RUX_CHECK_MENU_ITEM(app.bold)->active);
    EXPECT_TRUE(app.up(app.edit_menu));
    xdotool("key Return");
    EXPECT_TRUE(windowtest::settles([] { return count("Bold:toggled") == 2; }));
    EXPECT_TRUE(windowtest::settles([&] { return app.closed(); }));
    EXPECT_FALSE(RUX_CHECK_MENU_ITEM(app.bold)->active);
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
  });
}

// A context menu popped up by a press with that press's time: the release
// of the same click leaves it up; a click on an item later activates it.
ilvoint popup_on_press(RuxWidget *, NoxEventButton *event, ilvopointer menu) {
  rux_menu_popup(RUX_MENU(menu), nullptr, nullptr, nullptr, nullptr, event->button, event->time);
  return TRUE;
}

TEST(MenuInput, ContextMenuSurvivesTheReleaseOfItsClick) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    journal.clear();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *area = rux_drawing_area_new();
    rux_drawing_area_size(RUX_DRAWING_AREA(area), 200, 200);
    rux_widget_set_events(area, NOX_BUTTON_PRESS_MASK);
    rux_container_add(RUX_CONTAINER(window), area);
    RuxWidget *menu = rux_menu_new();
    RuxWidget *copy = labelled(menu, "Copy");
    labelled(menu, "Paste");
    rux_widget_show_all(menu);
    rux_signal_connect(RUX_OBJECT(area), "button_press_event", RUX_SIGNAL_FUNC(popup_on_press),
                       menu);
    rux_widget_set_uposition(window, 50, 50);
    rux_widget_show_all(window);
    ASSERT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(area->window); }));
    point_into(area, 100, 100);
    xdotool("mousedown 3");
    RuxWidget *popup = RUX_MENU(menu)->toplevel;
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(popup->window); }));
    xdotool("mouseup 3");
    EXPECT_TRUE(windowtest::settles([&] { return RUX_MENU_SHELL(menu)->ignore_leave; }))
        << "the release of the opening click is not a choice";
    EXPECT_TRUE(RUX_MENU_SHELL(menu)->active);
    EXPECT_TRUE(RUX_MENU_SHELL(menu)->have_xgrab) << "a menu without a parent grabs for itself";
    // The menu sits 2 pixels up and left of the pointer.
    windowtest::Geometry g = windowtest::geometry_of(windowtest::as_window(popup));
    ilvoint ax = 0, ay = 0;
    nox_window_get_origin(area->window, &ax, &ay);
    EXPECT_EQ(g.x, ax + 100 - 2);
    EXPECT_EQ(g.y, ay + 100 - 2);

    // Later than the click time, a click on an item chooses it.
    usleep(600 * 1000);
    point_into(copy, 10, 5);
    EXPECT_TRUE(
        windowtest::settles([&] { return RUX_MENU_SHELL(menu)->active_menu_item == copy; }));
    xdotool("click 3");
    EXPECT_TRUE(windowtest::settles([] { return count("Copy:activate") == 1; }));
    EXPECT_FALSE(RUX_MENU_SHELL(menu)->active);
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
    rux_widget_destroy(window);
    basictest::discard(menu);
  });
}

TEST(MenuInput, PopupPositionStaysOnScreen) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *menu = rux_menu_new();
    for (const char *label : {"Alpha", "Beta", "Gamma"})
      rux_menu_append(RUX_MENU(menu), rux_menu_item_new_with_label(label));
    rux_widget_show_all(menu);
    RuxWidget *popup = RUX_MENU(menu)->toplevel;
    int sw = nox_screen_width(), sh = nox_screen_height();
    struct Case {
      int x, y;  // pointer
      bool near_corner;
    };
    const Case cases[] = {{100, 120, false}, {sw - 2, sh - 2, true}};
    for (const Case &c : cases) {
      windowtest::warp_pointer(c.x, c.y);
      rux_menu_popup(RUX_MENU(menu), nullptr, nullptr, nullptr, nullptr, 0, 0);
      EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(popup->window); }));
      windowtest::Geometry g;
      EXPECT_TRUE(windowtest::settles([&] {
        g = windowtest::geometry_of(windowtest::as_window(popup));
        return g.width == menu->requisition.width;
      }));
      if (c.near_corner) {
        EXPECT_EQ(g.x, sw - g.width);
        EXPECT_EQ(g.y, sh - g.height);
      } else {
        EXPECT_EQ(g.x, c.x - 2);
        EXPECT_EQ(g.y, c.y - 2);
      }
      rux_menu_shell_deactivate(RUX_MENU_SHELL(menu));
      EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
    }
    basictest::discard(menu);
  });
}

TEST(MenuInput, TearOffDetachesTheMenuIntoItsOwnWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    RuxWidget *tearoff = rux_tearoff_menu_item_new();
    rux_widget_show(tearoff);
    rux_menu_prepend(RUX_MENU(app.file_menu), tearoff);
    RuxRequisition before;
    rux_widget_size_request(tearoff, &before);
    app.open_file();
    point_into(tearoff, 10, 2);
    EXPECT_TRUE(windowtest::settles(
        [&] { return RUX_MENU_SHELL(app.file_menu)->active_menu_item == tearoff; }));
    xdotool("click 1");
    RuxMenu *menu = RUX_MENU(app.file_menu);
    EXPECT_TRUE(windowtest::settles([&] {
      return menu->tearoff_window && nox_window_is_viewable(menu->tearoff_window->window) &&
             app.file_menu->parent == menu->tearoff_window && RUX_WIDGET_MAPPED(app.file_menu);
    }));
    EXPECT_TRUE(app.closed() || !RUX_MENU_SHELL(app.bar)->active);
    EXPECT_TRUE(menu->torn_off);
    RuxRequisition after;
    rux_widget_size_request(tearoff, &after);
    EXPECT_EQ(after.height, before.height - tearoff->style->klass->ythickness + 10);
    EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));

    // The torn-off menu still works: a click on an item activates it.
    point_into(app.quit, 10, 5);
    xdotool("click 1");
    EXPECT_TRUE(windowtest::settles([] { return count("Quit:activate") == 1; }));

    // Closing the window puts the menu back and keeps the window.
    NoxEvent del = {};
    del.any.type = NOX_DELETE;
    del.any.window = menu->tearoff_window->window;
    rux_main_do_event(&del);
    EXPECT_FALSE(menu->torn_off);
    EXPECT_EQ(app.file_menu->parent, menu->toplevel);
    ASSERT_NE(menu->tearoff_window, nullptr);
    EXPECT_TRUE(windowtest::settles(
        [&] { return !nox_window_is_viewable(menu->tearoff_window->window); }));
    app.open_file();
    xdotool("key Escape");
    EXPECT_TRUE(windowtest::settles([&] { return app.closed(); }));
  });
}

// A menu attached to nothing lives in its pop-up window on that window's
// reference alone; moving it to the tear-off window and back must not
// lose it.
TEST(MenuInput, UnattachedMenuTornOffPopsUpAgain) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_menu_new();
    RuxMenu *menu = RUX_MENU(widget);
    RuxWidget *tearoff = rux_tearoff_menu_item_new();
    rux_menu_append(menu, tearoff);
    labelled(widget, "Copy");
    rux_widget_show_all(widget);
    auto popped_up = [&] {
      return widget->parent == menu->toplevel && nox_window_is_viewable(menu->toplevel->window);
    };
    rux_menu_popup(menu, nullptr, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(windowtest::settles(popped_up));
    rux_menu_item_activate(RUX_MENU_ITEM(tearoff));
    ASSERT_TRUE(menu->torn_off);
    EXPECT_TRUE(windowtest::settles([&] {
      return widget->parent == menu->tearoff_window &&
             nox_window_is_viewable(menu->tearoff_window->window);
    }));
    EXPECT_TRUE(RUX_OBJECT_FLOATING(widget));
    const ilvouint references = RUX_OBJECT(widget)->ref_count;

    for (int round = 0; round < 2; ++round) {
      rux_menu_popup(menu, nullptr, nullptr, nullptr, nullptr, 0, 0);
      EXPECT_TRUE(windowtest::settles(popped_up));
      EXPECT_TRUE(RUX_OBJECT_FLOATING(widget));
      rux_menu_shell_deactivate(RUX_MENU_SHELL(widget));
      EXPECT_EQ(widget->parent, menu->tearoff_window);
      EXPECT_TRUE(RUX_OBJECT_FLOATING(widget));
      EXPECT_EQ(RUX_OBJECT(widget)->ref_count, references);
      EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
    }
    basictest::discard(widget);
  });
}

// The selected item goes away while its submenu is open: it is deselected
// first, so the submenu closes and leaves the grab stack, and Escape then
// closes the rest.
TEST(MenuInput, RemovingOrDestroyingTheSelectedItemDeselectsIt) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "remove");
    ruxtest::in_child([destroy] {
      ruxtest::start_toolkit();
      App app;
      rux_signal_connect(RUX_OBJECT(app.recent), "deselect", RUX_SIGNAL_FUNC(note),
                         const_cast<char *>("deselect"));
      app.open_file();
      point_into(app.recent, 10, 5);
      ASSERT_TRUE(windowtest::settles([&] { return app.up(app.recent_menu); }));
      rux_widget_ref(app.recent);
      rux_widget_ref(app.recent_menu);  // destroyed with its item
      if (destroy)
        rux_widget_destroy(app.recent);
      else
        rux_container_remove(RUX_CONTAINER(app.file_menu), app.recent);
      EXPECT_EQ(count("Recent:deselect"), 1);
      EXPECT_EQ(app.recent->state, RUX_STATE_NORMAL);
      EXPECT_EQ(RUX_MENU_SHELL(app.file_menu)->active_menu_item, nullptr);
      EXPECT_EQ(rux_grab_get_current(), app.file_menu);
      EXPECT_TRUE(windowtest::settles([&] { return !app.up(app.recent_menu); }));
      xdotool("key Escape");
      EXPECT_TRUE(windowtest::settles([&] { return app.closed(); }));
      EXPECT_EQ(rux_grab_get_current(), nullptr);
      EXPECT_TRUE(windowtest::settles([] { return other_client_can_grab(); }));
      rux_widget_destroy(app.recent);
      rux_widget_unref(app.recent);
      rux_widget_unref(app.recent_menu);
    });
  }
}

// An item unrealized while its submenu waits out the delay: the pop-up is
// called off and nothing opens or grabs later.
TEST(MenuInput, UnrealizingAnItemCancelsItsPendingSubmenu) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    RuxMenuItem *file = RUX_MENU_ITEM(app.file);
    rux_signal_emit_by_name(RUX_OBJECT(file), "activate_item");
    ASSERT_NE(file->timer, 0u);
    ruxtest::LogCapture log;
    rux_widget_unrealize(app.window);
    EXPECT_EQ(file->timer, 0u);
    usleep(150 * 1000);
    windowtest::run_idles();
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(app.file_menu));
    EXPECT_FALSE(log.has(ILVO_LOG_LEVEL_WARNING, "Menu not on screen")) << log.dump();
    EXPECT_TRUE(other_client_can_grab());
  });
}

TEST(MenuInput, AcceleratorsThroughTheMenusGroup) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    RuxAccelGroup *group = rux_accel_group_new();
    rux_menu_set_accel_group(RUX_MENU(app.file_menu), group);
    rux_window_add_accel_group(RUX_WINDOW(app.window), group);
    rux_widget_add_accelerator(app.quit, "activate", group, 'q', NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    point_into(app.bar, 1, 1);
    xdotool("key ctrl+q");
    EXPECT_TRUE(windowtest::settles([] { return count("Quit:activate") == 1; }));

    // A key pressed over an item while the menu is up becomes its
    // accelerator in the menu's group; BackSpace removes it again.
    app.open_file();
    point_into(app.open, 10, 5);
    EXPECT_TRUE(windowtest::settles(
        [&] { return RUX_MENU_SHELL(app.file_menu)->active_menu_item == app.open; }));
    xdotool("key ctrl+o");
    EXPECT_TRUE(windowtest::settles([&] {
      return rux_widget_accelerator_signal(app.open, group, 'o', NOX_CONTROL_MASK) != 0;
    }));
    xdotool("key BackSpace");
    EXPECT_TRUE(windowtest::settles([&] {
      return rux_widget_accelerator_signal(app.open, group, 'o', NOX_CONTROL_MASK) == 0;
    }));
    // With underlined accelerators in the menu, a bare letter is theirs:
    // only function keys are taken without a modifier.
    rux_menu_ensure_uline_accel_group(RUX_MENU(app.file_menu));
    const NoxModifierType none = NoxModifierType(0);
    RuxMenuShell *file_shell = RUX_MENU_SHELL(app.file_menu);
    xdotool("key x Down");
    EXPECT_TRUE(windowtest::settles([&] { return file_shell->active_menu_item == app.recent; }));
    EXPECT_EQ(rux_widget_accelerator_signal(app.open, group, 'x', none), 0u);
    xdotool("key Up F5");
    EXPECT_TRUE(windowtest::settles(
        [&] { return rux_widget_accelerator_signal(app.open, group, 0xffc2, none) != 0; }));
    EXPECT_TRUE(app.up(app.file_menu));
    xdotool("key Escape");
    EXPECT_TRUE(windowtest::settles([&] { return app.closed(); }));
    rux_accel_group_unref(group);
  });
}

}  // namespace
