// The option menu: its size, the borrowed label of the current choice, the
// history, choosing with real clicks, where the menu opens, and which
// presses and keys it takes.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <unistd.h>

#include <string>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "ruxlib/widgets/basic/basic_widgets.h"

// Follows one label widget as it moves between a menu item and the button of an option menu. While
// the menu is closed the current item's label is the button's child; when the menu opens the label
// returns to its item. Choices builds the menu and remembers the labels, and App puts the option
// menu in a window and waits until it is viewable. Tests then use toolkit calls, hand-made events
// or real clicks, and wait with settles for the server to catch up before reading positions or
// state.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::request;

// Null while the menu is open or when there is no current choice.
RuxWidget *shown_child(RuxWidget *option) { return RUX_BIN(option)->child; }

// A label that yields no text gives an empty string, since building a std::string from null is
// undefined.
std::string label_text(RuxWidget *label) {
  ilvochar *text = nullptr;
  rux_label_get(RUX_LABEL(label), &text);
  return text ? text : "";
}

void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

// The offsets count from the origin of the widget's window, translated to screen coordinates, so
// the widget must already have a window.
void point_into(RuxWidget *widget, int dx, int dy) {
  ilvoint x = 0, y = 0;
  nox_window_get_origin(widget->window, &x, &y);
  windowtest::warp_pointer(x + dx, y + dy);
}

// A menu of One, Two, a separator and Four.
struct Choices {
  // The labels are stored separately because an item's child becomes null while the button borrows
  // its label. The separator has no child, so labels[2] is null.
  RuxWidget *menu, *items[4], *labels[4];
  Choices() {
    menu = rux_menu_new();
    const char *names[] = {"One", "Two", nullptr, "Four"};
    for (int i = 0; i < 4; ++i) {
      items[i] = names[i] ? rux_menu_item_new_with_label(names[i]) : rux_menu_item_new();
      rux_menu_append(RUX_MENU(menu), items[i]);
      rux_widget_show(items[i]);
      labels[i] = RUX_BIN(items[i])->child;
    }
  }
  RuxWidget *label(int i) { return labels[i]; }
};

// An option menu in a window placed at (x, y) on the screen.
struct App {
  // The choices member is built before the constructor body runs, so its menu is ready for
  // set_menu. Choices has no destructor; the cleanup here is the destruction of the window.
  RuxWidget *window, *option;
  Choices choices;
  App(int x, int y, int history) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    option = rux_option_menu_new();
    rux_container_add(RUX_CONTAINER(window), option);
    rux_option_menu_set_menu(RUX_OPTION_MENU(option), choices.menu);
    // The history is an index into the menu's items, so the menu has to be set first.
    rux_option_menu_set_history(RUX_OPTION_MENU(option), history);
    rux_widget_set_uposition(window, x, y);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(option->window); }));
  }
  ~App() { rux_widget_destroy(window); }
  // A copy would destroy the same window a second time.
  App(const App &) = delete;
  App &operator=(const App &) = delete;
  // The mapped flag is tested first so that the menu's window is used only once the menu has been
  // shown; the second half asks whether it is really viewable.
  bool up() {
    return RUX_WIDGET_MAPPED(choices.menu) && nox_window_is_viewable(choices.menu->window);
  }
  // The window that holds the popped-up menu; the placement tests measure this one.
  RuxWidget *menu_toplevel() { return RUX_MENU(choices.menu)->toplevel; }
};

}  // namespace

TEST(OptionMenu, SizeContentsAndHistory) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *option = rux_option_menu_new();
    RuxOptionMenu *om = RUX_OPTION_MENU(option);
    rux_container_set_border_width(RUX_CONTAINER(option), 3);
    const int xt = option->style->klass->xthickness, yt = option->style->klass->ythickness;
    RuxRequisition empty = request(option);
    // With a thickness of 2 both ways, the empty button is (3 + 2) * 2 + 30 = 40 wide and 10 + 16
    // = 26 high.
    EXPECT_EQ(empty.width, (3 + xt) * 2 + 30);
    EXPECT_EQ(empty.height, (3 + yt) * 2 + 16);
    EXPECT_TRUE(RUX_WIDGET_FLAGS(option) & RUX_CAN_FOCUS);
    EXPECT_FALSE(RUX_WIDGET_FLAGS(option) & (RUX_CAN_DEFAULT | RUX_RECEIVES_DEFAULT));
    EXPECT_EQ(rux_container_child_type(RUX_CONTAINER(option)), RUX_TYPE_NONE);

    Choices c;
    rux_option_menu_set_menu(om, c.menu);
    EXPECT_EQ(rux_option_menu_get_menu(om), c.menu);
    EXPECT_EQ(rux_menu_get_attach_widget(RUX_MENU(c.menu)), option);
    int widest = 0, tallest = 0;
    // The first item has already lent its label to the button and is measured here without it. The
    // other labels must therefore be at least as wide and tall as the first for the maxima to
    // match.
    for (RuxWidget *item : c.items) {
      widest = std::max<int>(widest, request(item).width);
      tallest = std::max<int>(tallest, request(item).height);
    }
    EXPECT_EQ(om->width, widest);
    EXPECT_EQ(om->height, tallest);
    EXPECT_EQ(request(option).width, (3 + xt) * 2 + widest + 30);
    // The first choice's label is shown in the button.
    EXPECT_EQ(om->menu_item, c.items[0]);
    EXPECT_EQ(shown_child(option), c.label(0));
    EXPECT_EQ(RUX_BIN(c.items[0])->child, nullptr);

    // Indexes count the separator too, so "Four" is 3 and the separator is 2.
    rux_option_menu_set_history(om, 3);
    EXPECT_EQ(om->menu_item, c.items[3]);
    EXPECT_EQ(label_text(shown_child(option)), "Four");
    EXPECT_EQ(c.label(0)->parent, c.items[0]) << "the old label went home";
    rux_option_menu_set_history(om, 2);
    EXPECT_EQ(om->menu_item, c.items[3]) << "a separator is no choice";
    EXPECT_EQ(label_text(shown_child(option)), "Four");

    RuxAllocation a = {0, 0, 120, 40};
    rux_widget_size_allocate(option, &a);
    RuxWidget *shown = shown_child(option);
    // With a thickness of 2 both offsets are 6, so the label lies at (11, 7) and measures 120 - 12
    // - 30 = 78 by 40 - 12 - 4 = 24.
    const int x0 = 3 + xt + 1, y0 = 3 + yt + 1;
    EXPECT_EQ(shown->allocation.x, x0 + 5);
    EXPECT_EQ(shown->allocation.y, y0 + 1);
    EXPECT_EQ(shown->allocation.width, 120 - 2 * x0 - 30);
    EXPECT_EQ(shown->allocation.height, 40 - 2 * y0 - 4);

    // The menu and its items are still read after the removal, so the test takes a reference of
    // its own and gives it back with the final unref.
    rux_object_ref(RUX_OBJECT(c.menu));  // detaching drops the attachment's reference
    rux_option_menu_remove_menu(om);
    EXPECT_EQ(rux_option_menu_get_menu(om), nullptr);
    EXPECT_EQ(om->menu_item, nullptr);
    EXPECT_EQ(shown_child(option), nullptr);
    EXPECT_EQ(c.label(3)->parent, c.items[3]);
    EXPECT_EQ(rux_menu_get_attach_widget(RUX_MENU(c.menu)), nullptr);

    // The capture starts just before the refused null menu, so the count of one belongs to that
    // call.
    ruxtest::LogCapture log;
    rux_option_menu_set_menu(om, NULL);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u);
    rux_widget_destroy(c.menu);
    rux_object_unref(RUX_OBJECT(c.menu));
    discard(option);
  });
}

// A click pops the menu up with the current choice over the button; a click
// on another item closes it and the button shows that item.
TEST(OptionMenu, ChoosingWithClicks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(200, 300, 1);
    RuxOptionMenu *om = RUX_OPTION_MENU(app.option);
    EXPECT_EQ(label_text(shown_child(app.option)), "Two");

    point_into(app.option, 5, 5);
    xdotool("click 1");
    // The next steps need an open menu, so a failed wait leaves the body here; the destructor of
    // App still runs.
    ASSERT_TRUE(windowtest::settles([&] { return app.up(); }));
    EXPECT_EQ(shown_child(app.option), nullptr) << "the label went back into the menu";
    EXPECT_EQ(app.choices.label(1)->parent, app.choices.items[1]);
    usleep(600 * 1000);  // a release this soon after the opening press is no choice
    point_into(app.choices.items[3], 10, 3);
    // The item must be selected before the click, as the pointer's motion reaches the toolkit with
    // a delay.
    EXPECT_TRUE(windowtest::settles([&] {
      return RUX_MENU_SHELL(app.choices.menu)->active_menu_item == app.choices.items[3];
    }));
    xdotool("click 1");
    ASSERT_TRUE(windowtest::settles([&] { return !app.up(); }));
    EXPECT_EQ(rux_menu_get_active(RUX_MENU(app.choices.menu)), app.choices.items[3]);
    EXPECT_EQ(om->menu_item, app.choices.items[3]);
    EXPECT_EQ(label_text(shown_child(app.option)), "Four");

    // Opened again, the new choice (after three items) lies over the button.
    point_into(app.option, 5, 5);
    xdotool("click 1");
    ASSERT_TRUE(windowtest::settles([&] { return app.up(); }));
    ilvoint ox = 0, oy = 0, ix = 0, iy = 0;
    nox_window_get_origin(app.option->window, &ox, &oy);
    nox_window_get_origin(app.choices.items[3]->window, &ix, &iy);
    const int item_middle = iy + app.choices.items[3]->allocation.height / 2;
    const int button_middle = oy + app.option->allocation.height / 2;
    // Halving drops the remainder, so an item 21 high has its middle at 10; one pixel of
    // difference is allowed for this.
    EXPECT_LE(std::abs(item_middle - button_middle), 1);
    // Escape closes the menu without a new choice, and the label must still come back to the
    // button.
    xdotool("key Escape");
    ASSERT_TRUE(windowtest::settles([&] { return !app.up(); }));
    EXPECT_EQ(label_text(shown_child(app.option)), "Four");
  });
}

// Near the top of the screen the menu cannot open over the button and opens
// beside it instead.
TEST(OptionMenu, OpensBesideTheButtonNearTheScreenEdge) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // With "Four" current, three items would have to fit above a button that already touches the
    // top of the screen.
    App app(0, 0, 3);
    // Fields not set here stay zero. The event lives on the stack and only borrows the window.
    NoxEventKey key = {};
    key.type = NOX_KEY_PRESS;
    key.window = app.option->window;
    key.keyval = ' ';
    EXPECT_TRUE(rux_widget_event(app.option, reinterpret_cast<NoxEvent *>(&key)));
    ASSERT_TRUE(windowtest::settles([&] { return app.up(); }));
    ilvoint ox = 0, oy = 0, mx = 0, my = 0;
    nox_window_get_origin(app.option->window, &ox, &oy);
    nox_window_get_origin(app.menu_toplevel()->window, &mx, &my);
    // The menu starts at the screen's top and at the button's right edge: a button 80 wide at x 0
    // puts it at x 80.
    EXPECT_EQ(my, 0);
    EXPECT_EQ(mx, ox + app.option->allocation.width);
    // Closes the menu while it still exists, before App destroys the window.
    rux_menu_popdown(RUX_MENU(app.choices.menu));
  });
}

// The first pop-up, before the menu was ever sized, is placed as exactly
// as later ones: mid-screen with the choice over the button, at the
// top-right corner to the button's left, at the bottom edge on screen.
TEST(OptionMenu, FirstPopupIsPlacedFromTheMenusRealSize) {
  enum Where { kMiddle, kTopRight, kBottom };
  for (Where where : {kMiddle, kTopRight, kBottom}) {
    SCOPED_TRACE(where == kMiddle ? "middle" : where == kTopRight ? "top right" : "bottom");
    // Each position gets its own run and its own App, so the pop-up measured is always the first
    // one of a new menu.
    ruxtest::in_child([where] {
      ruxtest::start_toolkit();
      const int sw = nox_screen_width(), sh = nox_screen_height();
      // At the bottom the first item is current, so the other three would hang below the button.
      // Elsewhere the last is current and needs room above.
      App app(200, 300, where == kBottom ? 0 : 3);
      if (where != kMiddle) {
        RuxWidget *window = app.window;
        // The window's size is known only after it was shown, so App opens it mid-screen and it is
        // moved afterwards. On a screen 1000 wide, a window of 90 goes to x 910.
        const int x = where == kTopRight ? sw - window->allocation.width : 100;
        const int y = where == kTopRight ? 0 : sh - window->allocation.height;
        rux_widget_set_uposition(window, x, y);
        ASSERT_TRUE(windowtest::settles([&] {
          ilvoint ox = 0, oy = 0;
          nox_window_get_origin(app.option->window, &ox, &oy);
          // The button's origin is compared with the position asked for the window, so the button
          // must begin at the window's corner.
          return ox == x && oy == y;
        }));
      }
      NoxEventKey key = {};
      key.type = NOX_KEY_PRESS;
      key.window = app.option->window;
      key.keyval = ' ';
      EXPECT_TRUE(rux_widget_event(app.option, reinterpret_cast<NoxEvent *>(&key)));
      ASSERT_TRUE(windowtest::settles([&] { return app.up(); }));
      ilvoint ox = 0, oy = 0;
      nox_window_get_origin(app.option->window, &ox, &oy);
      RuxWidget *menu = app.choices.menu;
      windowtest::Geometry g;
      // The menu's window can be up before it has its final size. The last geometry read by the
      // predicate stays in g and serves the checks below.
      ASSERT_TRUE(windowtest::settles([&] {
        g = windowtest::geometry_of(windowtest::as_window(app.menu_toplevel()));
        return g.width == menu->requisition.width && g.height == menu->requisition.height;
      }));
      switch (where) {
        case kMiddle: {
          ilvoint ix = 0, iy = 0;
          RuxWidget *choice = app.choices.items[3];
          nox_window_get_origin(choice->window, &ix, &iy);
          const int item_middle = iy + choice->allocation.height / 2;
          const int button_middle = oy + app.option->allocation.height / 2;
          EXPECT_LE(std::abs(item_middle - button_middle), 1);
          break;
        }
        case kTopRight:
          EXPECT_EQ(g.y, 0);
          // No room is left on the right, so the menu's right edge meets the button: a button at x
          // 910 and a menu 60 wide give x 850.
          EXPECT_EQ(g.x, ox - g.width) << "opens to the left of the button";
          break;
        case kBottom:
          // The menu is moved up until it just fits: a screen 800 high and a menu of 90 give y
          // 710.
          EXPECT_EQ(g.y, sh - g.height);
          EXPECT_EQ(g.x, ox + app.option->allocation.width) << "opens beside the button";
          break;
      }
      rux_menu_popdown(RUX_MENU(menu));
    });
  }
}

TEST(OptionMenu, TakesOnlyButtonOneAndSpace) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(100, 100, 0);
    // The handlers are called straight from the class, so the value returned is the option menu's
    // own answer, without other handlers on the signal.
    auto *klass = RUX_WIDGET_CLASS(RUX_OBJECT(app.option)->klass);
    NoxEventButton press = {};
    press.type = NOX_BUTTON_PRESS;
    press.window = app.option->window;
    for (ilvouint button : {2u, 3u}) {
      press.button = button;
      EXPECT_FALSE(klass->button_press_event(app.option, &press)) << button;
    }
    // The button is now the accepted one, so only the event type can cause the refusal.
    press.type = NOX_2BUTTON_PRESS;
    press.button = 1;
    EXPECT_FALSE(klass->button_press_event(app.option, &press));
    NoxEventKey key = {};
    key.type = NOX_KEY_PRESS;
    key.window = app.option->window;
    key.keyval = 'a';
    EXPECT_FALSE(klass->key_press_event(app.option, &key));
    EXPECT_FALSE(app.up());
    // The label leaves the button when the menu opens, so finding it here shows that none of the
    // refused events began an opening.
    EXPECT_EQ(shown_child(app.option), app.choices.label(0));
  });
}
