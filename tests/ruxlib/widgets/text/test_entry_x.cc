// The entry on the server: typing with real key events (keys the keyboard
// map lacks too), PRIMARY offered to and pasted from other clients, the
// clipboard, the hidden mode and the scrolling of a long text.
#include <gtest/gtest.h>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "ruxlib/core/ruxselection.h"
#include "support/logcapture.h"
#include "text_x.h"

RUX_TEST_X_SERVER();

namespace {

using texttest::pump_until;
using texttest::run_peer;

// xclip -i keeps serving its selection in the background until another
// client takes it; it offers only "STRING", so a paste falls back to it.
void offer(const std::string &text, const char *selection) {
  run_peer("printf '%s' '" + text + "' | xclip -i -t STRING -selection " + selection);
}

struct App {
  RuxWidget *window, *widget;
  App() {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    widget = rux_entry_new();
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_widget_set_uposition(window, 20, 20);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(entry()->text_area); }));
    rux_widget_grab_focus(widget);
  }
  // Taking both selections back ends the xclip peers still serving them.
  ~App() {
    rux_selection_owner_set(widget, NOX_SELECTION_PRIMARY, 0);
    rux_selection_owner_set(widget, nox_atom_intern("CLIPBOARD", FALSE), 0);
    windowtest::settle();
    rux_widget_destroy(window);
  }
  App(const App &) = delete;
  App &operator=(const App &) = delete;
  RuxEntry *entry() { return RUX_ENTRY(widget); }
  RuxEditable *editable() { return RUX_EDITABLE(widget); }
  std::string text() { return rux_entry_get_text(entry()); }
  void xdotool(const std::string &action) {
    ilvoint x = 0, y = 0;
    nox_window_get_origin(entry()->text_area, &x, &y);
    windowtest::warp_pointer(x + 5, y + 5);
    run_peer("xdotool " + action);
    windowtest::settle();
  }
};

}  // namespace

TEST(EntryX, TypingAndPrimary) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    app.xdotool("type --delay 20 'hello world'");
    EXPECT_EQ(app.text(), "hello world");
    app.xdotool("key ctrl+w BackSpace Home shift+Right shift+Right");
    EXPECT_EQ(app.text(), "hello");
    EXPECT_EQ(app.editable()->selection_start_pos, 0u);
    EXPECT_EQ(app.editable()->selection_end_pos, 2u);
    EXPECT_TRUE(app.editable()->has_selection);
    EXPECT_EQ(run_peer("xclip -o -selection primary"), "he");
    // Hidden, the same selection is offered as stars.
    rux_entry_set_visibility(app.entry(), FALSE);
    EXPECT_EQ(run_peer("xclip -o -selection primary"), "**");
    EXPECT_EQ(run_peer("xclip -o -selection primary -t STRING"), "**");
    rux_entry_set_visibility(app.entry(), TRUE);
    // Another client taking PRIMARY keeps the bounds, drops the ownership.
    offer("pasted", "primary");
    EXPECT_TRUE(pump_until([&] { return !app.editable()->has_selection; }));
    EXPECT_EQ(app.editable()->selection_end_pos, 2u);
    // The middle button pastes PRIMARY.
    app.xdotool("click 2");
    // The unowned selection is replaced; the cursor stays where it was.
    EXPECT_TRUE(pump_until([&] { return app.text() != "hello"; }));
    EXPECT_EQ(app.text(), "pastedllo");
  });
}

TEST(EntryX, Clipboard) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    rux_entry_set_text(app.entry(), "copy me");
    // An empty selection copies nothing.
    rux_editable_copy_clipboard(app.editable());
    EXPECT_EQ(app.editable()->clipboard_text, nullptr);
    rux_editable_select_region(app.editable(), 0, 4);
    rux_editable_copy_clipboard(app.editable());
    rux_editable_select_region(app.editable(), 5, 7);
    rux_editable_copy_clipboard(app.editable());
    EXPECT_EQ(run_peer("xclip -o -selection clipboard"), "me");
    EXPECT_EQ(run_peer("xclip -o -selection clipboard -t COMPOUND_TEXT"), "me");
    rux_editable_cut_clipboard(app.editable());
    EXPECT_EQ(app.text(), "copy ");
    // Pasting a clipboard held by another client, read-only first.
    offer("XY", "clipboard");
    EXPECT_TRUE(pump_until([&] { return app.editable()->clipboard_text == nullptr; }));
    rux_entry_set_editable(app.entry(), FALSE);
    rux_editable_paste_clipboard(app.editable());
    windowtest::settles([] { return false; }, windowtest::kWatch);
    EXPECT_EQ(app.text(), "copy ");
    rux_entry_set_editable(app.entry(), TRUE);
    rux_entry_set_position(app.entry(), 0);
    app.xdotool("key ctrl+v");
    EXPECT_TRUE(pump_until([&] { return app.text() != "copy "; }));
    EXPECT_EQ(app.text(), "XYcopy ");
  });
}

TEST(EntryX, LongTextScrollsToTheCursor) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    std::string line;
    for (int i = 0; i < 30; i++) line += "word" + std::to_string(i) + " ";
    rux_entry_set_text(app.entry(), line.c_str());
    rux_entry_set_position(app.entry(), -1);
    windowtest::settle();
    ilvoint width = 0, height = 0;
    nox_window_get_size(app.entry()->text_area, &width, &height);
    RuxEntry *entry = app.entry();
    ilvoint end = entry->char_offset[entry->text_length];
    ASSERT_GT(end, width);
    EXPECT_EQ(entry->scroll_offset, end - width + 1);
    app.xdotool("key Home");
    EXPECT_EQ(entry->scroll_offset, 0);
    app.xdotool("key End");
    EXPECT_EQ(entry->scroll_offset, end - width + 1);
    // A click lands on the character under the pointer, scrolled text included.
    app.xdotool("click 1");
    ilvoint pos = ilvoint(app.editable()->current_pos);
    EXPECT_LE(entry->char_offset[pos], entry->scroll_offset + 5);
    EXPECT_GT(entry->char_offset[pos + 1], entry->scroll_offset + 5);
  });
}

// xdotool types a key the map lacks by remapping a spare key code for it
// and back: the mapping notifications name no window and are no news.
TEST(EntryX, KeysTheMapLacks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app;
    ruxtest::LogCapture log;
    app.xdotool("key --delay 20 a ssharp b");
    EXPECT_TRUE(pump_until([&] { return app.text().size() == 3; })) << app.text();
    EXPECT_EQ(app.text(), "a\xdf" "b");
    EXPECT_FALSE(log.has(ILVO_LOG_LEVEL_MESSAGE, "unknown window")) << log.dump();
  });
}
