// The entry's input context with a real input-method server (uim-xim):
// made on realize with the best style the method offers of those the
// entry can draw, its events selected on the text area, focus in and out
// handed to the method, composed text taken from it, and the spot of an
// over-the-spot context following the cursor.
#include <gtest/gtest.h>

#include <string>

#include "noxlib/im_server.h"
#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "support/logcapture.h"
#include "text_x.h"

RUX_TEST_X_SERVER();

#ifdef __SANITIZE_ADDRESS__
// The X library keeps the method's record and its callback's modifier
// name when the server goes away; they are its own.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:_XimOpenIM\nleak:_XimRegisterIMInstantiateCallback\n";
}
#endif

using noxtest::ImServer;
using texttest::pump_until;
using texttest::run_peer;

namespace {

struct App {
  RuxWidget *window, *widget;
  // With a font set the entry can draw the preedit text at its cursor.
  explicit App(const char *fontset) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    widget = rux_entry_new();
    if (fontset) {
      rux_widget_ensure_style(widget);
      RuxStyle *style = rux_style_copy(widget->style);
      ruxtest::LogCapture missing_charsets;
      NoxFont *font = nox_fontset_load(fontset);
      EXPECT_NE(font, nullptr);
      nox_font_unref(style->font);
      style->font = font;
      rux_widget_set_style(widget, style);
      rux_style_unref(style);
    }
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_widget_set_uposition(window, 20, 20);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(entry()->text_area); }));
    rux_widget_grab_focus(widget);
  }
  ~App() { rux_widget_destroy(window); }
  App(const App &) = delete;
  App &operator=(const App &) = delete;
  RuxEntry *entry() { return RUX_ENTRY(widget); }
  NoxIC *ic() { return RUX_EDITABLE(widget)->ic; }
  std::string text() { return rux_entry_get_text(entry()); }
  void xdotool(const std::string &action) {
    ilvoint x = 0, y = 0;
    nox_window_get_origin(entry()->text_area, &x, &y);
    windowtest::warp_pointer(x + 5, y + 5);
    run_peer("xdotool " + action);
  }
  void focus_window() {
    xdotool("windowfocus --sync " + std::to_string(noxtest::xid(window->window)));
  }
};

void start_with_server() {
  noxtest::use_the_server_locale();
  rux_set_locale();
  ruxtest::start_toolkit();
  ASSERT_TRUE(pump_until([] { return nox_im_ready() != FALSE; }));
}

}  // namespace

// Without a font set the entry takes the root-window style; focus in and
// out go to the method, and the method's composed text is inserted.
TEST(EntryInputMethod, RootStyleFocusAndComposedText) {
  if (!noxtest::server_works()) GTEST_SKIP() << "uim-xim cannot serve this display here";
  ruxtest::in_child([] {
    ImServer server;
    start_with_server();
    App app(nullptr);
    ASSERT_NE(app.ic(), nullptr);
    EXPECT_EQ(nox_ic_get_style(app.ic()), NOX_IM_PREEDIT_NOTHING | NOX_IM_STATUS_NOTHING);
    EXPECT_EQ(nox_window_get_events(app.entry()->text_area) & nox_ic_get_events(app.ic()),
              nox_ic_get_events(app.ic()));
    app.focus_window();
    EXPECT_TRUE(pump_until([&] { return nox_xim_ic == app.ic(); }));
    EXPECT_EQ(nox_xim_window, app.entry()->text_area);
    // The key the map lacks comes back from the method in the locale's
    // encoding; without a font set the entry keeps its bytes.
    app.xdotool("key --delay 30 a eacute");
    EXPECT_TRUE(pump_until([&] { return app.text() == "a\xC3\xA9"; })) << app.text();
    // Focus out ends the method's focus.
    app.xdotool("windowfocus --sync " + std::to_string(DefaultRootWindow(nox_display)));
    EXPECT_TRUE(pump_until([&] { return nox_xim_ic == nullptr; }));
    // Unrealizing destroys the context.
    rux_widget_unrealize(app.widget);
    EXPECT_EQ(app.ic(), nullptr);
    EXPECT_EQ(RUX_EDITABLE(app.widget)->ic_attr, nullptr);
    server.stop();
    EXPECT_TRUE(pump_until([] { return !nox_im_ready(); }));
  });
}

// With a font set the context is over-the-spot: its preedit area is the
// text area, the composed character is one of the entry's, and the spot
// follows the cursor.
TEST(EntryInputMethod, OverTheSpotFollowsTheCursor) {
  if (!noxtest::server_works()) GTEST_SKIP() << "uim-xim cannot serve this display here";
  ruxtest::in_child([] {
    ImServer server;
    start_with_server();
    App app("-misc-fixed-medium-r-normal--13-*-*-*-*-*-*-*");
    ASSERT_NE(app.ic(), nullptr);
    EXPECT_EQ(nox_ic_get_style(app.ic()), NOX_IM_PREEDIT_POSITION | NOX_IM_STATUS_NOTHING);
    ilvoint width = 0, height = 0;
    nox_window_get_size(app.entry()->text_area, &width, &height);
    NoxICAttr *read = nox_ic_attr_new();
    ASSERT_EQ(nox_ic_get_attr(app.ic(), read, NOX_IC_PREEDIT_AREA), 0);
    EXPECT_EQ(read->preedit_area.width, width);
    EXPECT_EQ(read->preedit_area.height, height);
    app.focus_window();
    EXPECT_TRUE(pump_until([&] { return nox_xim_ic == app.ic(); }));
    app.xdotool("key --delay 30 eacute b");
    EXPECT_TRUE(pump_until([&] { return app.text() == "\xC3\xA9" "b"; })) << app.text();
    EXPECT_EQ(app.entry()->text_length, 2);
    EXPECT_TRUE(app.entry()->use_wchar);
    // The redraw after the typing has put the spot behind the cursor.
    RuxEntry *entry = app.entry();
    ilvoint want_x = 2 + entry->char_offset[2] - entry->scroll_offset;
    EXPECT_TRUE(pump_until([&] {
      nox_ic_get_attr(app.ic(), read, NOX_IC_SPOT_LOCATION);
      return read->spot_location.x == want_x;
    }, 3)) << read->spot_location.x << " want " << want_x;
    nox_ic_attr_destroy(read);
    server.stop();
    EXPECT_TRUE(pump_until([] { return !nox_im_ready(); }));
  });
}
