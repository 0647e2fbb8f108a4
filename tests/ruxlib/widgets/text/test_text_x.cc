// The text on the server: display lines with their wrapping and tab stops,
// scrolling and edits checked against a full redraw of the same view, the
// keys and mouse selection through real input events, and PRIMARY.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "noxlib/test_draw_pixels.h"
#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"
#include "ruxlib/widgets/text/ruxtextprivate.h"
#include "support/logcapture.h"
#include "support/process.h"
#include "text_x.h"

RUX_TEST_X_SERVER();

extern char **environ;

#ifdef __SANITIZE_ADDRESS__
// The X library keeps its input method's record and the name of its
// instantiate callback's modifier to the end: its own, not the toolkit's.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:_XimOpenIM\nleak:_XimRegisterIMInstantiateCallback\n";
}
#endif

namespace {

using ruxtext::LineParams;

constexpr int kCharWidth = 6;  // the "fixed" font
constexpr int kColumns = 10;   // characters that fit in the test text's line

using texttest::pump_until;
using texttest::run_peer;

// Runs the loop for a while (long waits keep clicks apart), then until the
// server's answers are all handled, however long that takes.
void pump(int milliseconds = 60) {
  XSync(nox_display, False);
  texttest::pump_for(milliseconds);
  windowtest::settle();
}

// A text in the "fixed" font in a top-level window, its text window
// kColumns characters wide (plus the room for the wrap glyph) and the
// given number of lines high.
struct App {
  RuxWidget *window, *widget;
  explicit App(int lines = 5, int columns = kColumns) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    widget = rux_text_new(nullptr, nullptr);
    RuxStyle *style = rux_style_new();
    nox_font_unref(style->font);
    style->font = nox_font_load("fixed");
    rux_widget_set_style(widget, style);
    rux_style_unref(style);
    int inset_x = 2 * (widget->style->klass->xthickness + 1);
    int inset_y = 2 * (widget->style->klass->ythickness + 1);
    rux_widget_set_usize(widget, columns * kCharWidth + 8 + inset_x, lines * line_height() + inset_y);
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_widget_set_uposition(window, 20, 20);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] {
      return text()->text_window && nox_window_is_viewable(text()->text_window) &&
             text()->line_start_cache;
    }));
    pump();
  }
  ~App() {
    rux_selection_owner_set(widget, NOX_SELECTION_PRIMARY, 0);
    pump();
    rux_widget_destroy(window);
  }
  App(const App &) = delete;
  App &operator=(const App &) = delete;

  RuxText *text() { return RUX_TEXT(widget); }
  RuxEditable *editable() { return RUX_EDITABLE(widget); }
  int line_height() { return widget->style->font->ascent + widget->style->font->descent; }
  std::string contents() {
    ilvochar *chars = rux_editable_get_chars(editable(), 0, -1);
    std::string result = chars;
    ilvo_free(chars);
    return result;
  }
  void insert(const std::string &chars) {
    rux_text_insert(text(), nullptr, nullptr, nullptr, chars.c_str(), ilvoint(chars.size()));
  }
  int width() { return size().first; }
  int height() { return size().second; }
  std::pair<int, int> size() {
    ilvoint w = 0, h = 0;
    nox_window_get_size(text()->text_window, &w, &h);
    return {w, h};
  }
  // Moves the view as a scroll bar does.
  void scroll_by(int pixels) {
    RuxAdjustment *vadj = text()->vadj;
    vadj->value = std::max(0.0f, std::min(vadj->value + pixels, vadj->upper - vadj->page_size));
    rux_adjustment_value_changed(vadj);
  }
  std::vector<ilvouint32> pixels() {
    pump();
    return drawtest::read_pixels(text()->text_window, width(), height());
  }
  // The view as a full redraw of the window draws it.
  std::vector<ilvouint32> redrawn() {
    XClearArea(nox_display, drawtest::xid(text()->text_window), 0, 0, 0, 0, True);
    return pixels();
  }
  void xdotool(const std::string &action, int x = 5, int y = 5) {
    ilvoint ox = 0, oy = 0;
    nox_window_get_origin(text()->text_window, &ox, &oy);
    windowtest::warp_pointer(ox + x, oy + y);
    run_peer("xdotool " + action);
    pump();
  }
};

// The cached lines from the first, as "start-end/shown", "w" when the line
// wraps and "+pixels" for a carried tab.
std::string cached_lines(RuxText *text) {
  IlvoList *node = text->line_start_cache;
  while (node->prev) node = node->prev;
  std::string out;
  for (; node; node = node->next) {
    auto *line = static_cast<LineParams *>(node->data);
    if (!out.empty()) out += " ";
    out += std::to_string(line->start.index) + "-" + std::to_string(line->end.index) + "/" +
           std::to_string(line->shown_chars);
    if (line->wraps) out += "w";
    if (line->tab_in.carried_pixels > 0) out += "+" + std::to_string(line->tab_in.carried_pixels);
  }
  return out;
}

// Consecutive lines, marks that address their indices, and a top line
// where the adjustment says the view is.
void expect_consistent_cache(RuxText *text) {
  IlvoList *node = text->line_start_cache;
  auto *top = static_cast<LineParams *>(node->data);
  EXPECT_EQ(text->top_line_start, top->start.index);
  EXPECT_EQ(ilvoint(text->top_pixel), ilvoint(text->vadj->value));
  EXPECT_LT(ilvoint(text->first_line_hidden), ilvoint(top->ascent + top->descent));
  ilvoint above = 0;
  while (node->prev) {
    node = node->prev;
    above += ilvoint(static_cast<LineParams *>(node->data)->ascent +
                     static_cast<LineParams *>(node->data)->descent);
  }
  if (static_cast<LineParams *>(node->data)->start.index == 0) {
    EXPECT_EQ(above + ilvoint(text->first_line_hidden), ilvoint(text->top_pixel));
  }
  for (; node && node->next; node = node->next) {
    auto *line = static_cast<LineParams *>(node->data);
    auto *next = static_cast<LineParams *>(node->next->data);
    EXPECT_EQ(next->start.index, line->end.index + 1);
  }
  for (node = text->line_start_cache; node; node = node->next) {
    auto *line = static_cast<LineParams *>(node->data);
    for (const RuxTextMark *mark : {&line->start, &line->end}) {
      ilvouint32 before = 0;
      IlvoList *prop = text->properties_first;
      for (; prop && prop != mark->property; prop = prop->next)
        before += static_cast<RuxTextProperty *>(prop->data)->length;
      ASSERT_NE(prop, nullptr);
      EXPECT_EQ(before + mark->offset, mark->index);
    }
  }
}

// The rows where the view as drawn differs from a full redraw of it.
std::string rows_unlike_redraw(App &app) {
  std::vector<ilvouint32> drawn = app.pixels(), redrawn = app.redrawn();
  std::string rows;
  int width = app.width();
  for (int y = 0; y < app.height(); y++)
    for (int x = 0; x < width; x++)
      if (drawn[size_t(y * width + x)] != redrawn[size_t(y * width + x)]) {
        rows += std::to_string(y) + " ";
        break;
      }
  return rows;
}

void send_key(RuxWidget *widget, ilvouint keyval, ilvouint state, ilvoint *handled) {
  NoxEventKey key = {};
  key.type = NOX_KEY_PRESS;
  key.keyval = keyval;
  key.state = state;
  *handled = RUX_WIDGET_CLASS(RUX_OBJECT(widget)->klass)->key_press_event(widget, &key);
}

}  // namespace

TEST(TextX, LinesWrapAtTheEdgeOrAtWhiteSpace) {
  struct {
    const char *name;
    bool line_wrap, word_wrap;
    const char *chars;
    const char *lines;
  } cases[] = {
      {"characters", true, false, "abcdefghijklmnopqrstuvwxy", "0-9/10w 10-19/10w 20-25/5"},
      {"words end on the space they broke at", true, true, "aaa bbbbbbbb", "0-3/4w 4-12/8"},
      {"a space that does not fit ends its line", true, true, "aaa bbbbbb cc",
       "0-10/11w 11-13/2"},
      {"a word longer than the line breaks like characters", true, true, "abcdefghijklmno",
       "0-9/10w 10-15/5"},
      {"a tab across the edge is split", true, false, "abcdefghi\tx", "0-9/10w 10-11/1+36"},
      {"without wrapping a long line is cut off", false, false, "abcdefghijklmnop\nxy",
       "0-16/10w 17-19/2"},
      {"empty lines", true, false, "ab\n\ncd", "0-2/2 3-3/0 4-6/2"},
      {"an empty text", true, false, "", "0-0/0"},
  };
  ruxtest::in_child([&] {
    ruxtest::start_toolkit();
    App app;
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      rux_text_freeze(app.text());
      rux_text_set_point(app.text(), 0);
      rux_text_forward_delete(app.text(), rux_text_get_length(app.text()));
      app.insert(c.chars);
      rux_text_set_word_wrap(app.text(), c.word_wrap);
      rux_text_set_line_wrap(app.text(), c.line_wrap);
      rux_text_thaw(app.text());
      EXPECT_EQ(cached_lines(app.text()), c.lines);
    }
    // An empty text is one line of the font's height.
    EXPECT_EQ(app.text()->vadj->upper, app.line_height());
  });
}

// A window with no room beside the wrap glyph still lays out one character
// a line.
TEST(TextX, NarrowWindowsTakeOneCharacterALine) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(3, 0);
    ASSERT_EQ(app.width(), 8);
    app.insert("ab\tc");
    EXPECT_EQ(cached_lines(app.text()), "0-0/1w 1-1/1w 2-2/1w 3-4/1");
    rux_text_set_line_wrap(app.text(), FALSE);
    EXPECT_EQ(cached_lines(app.text()), "0-4/1w");
  });
}

TEST(TextX, TabStopsAndTheirColumns) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(5, 40);
    app.insert("\tx\n12345678901\tx\n12345678901234567\tx\n1234567890123456789012\tx");
    const ilvouint32 after_tab[] = {1, 15, 35, 60};
    const int column[] = {8, 16, 20, 24};
    for (int i = 0; i < 4; i++) {
      rux_editable_set_position(app.editable(), ilvoint(after_tab[i]));
      EXPECT_EQ(app.text()->cursor_x, column[i] * kCharWidth) << i;
    }
    // Wrapping off, a new setting on an unrealized text is only stored.
    RuxWidget *other = rux_text_new(nullptr, nullptr);
    rux_object_ref(RUX_OBJECT(other));
    rux_object_sink(RUX_OBJECT(other));
    rux_text_set_line_wrap(RUX_TEXT(other), FALSE);
    EXPECT_FALSE(RUX_TEXT(other)->line_wrap);
    EXPECT_EQ(RUX_TEXT(other)->line_start_cache, nullptr);
    rux_widget_destroy(other);
    rux_object_unref(RUX_OBJECT(other));
  });
}

// Scrolling copies what stays in view and draws only the band it
// uncovers; the result must equal a full redraw of the same view.
TEST(TextX, ScrollingDrawsWhatAFullRedrawDraws) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(6);
    std::string chars;
    for (int i = 0; i < 60; i++) chars += "line " + std::to_string(i) + (i % 7 ? "\n" : "\t+\n");
    app.insert(chars);
    RuxAdjustment *vadj = app.text()->vadj;
    int height = app.line_height();
    EXPECT_EQ(vadj->upper, 61 * height);
    EXPECT_EQ(vadj->page_size, app.height());
    const int moves[] = {7, 3, 2 * height, -5, 200, -150, -1000, 10000};
    for (int move : moves) {
      SCOPED_TRACE(move);
      app.scroll_by(move);
      int top = int(vadj->value);
      EXPECT_EQ(ilvoint(app.text()->top_pixel), top);
      size_t start = 0;
      for (int k = 0; k < top / height; k++) start = chars.find('\n', start) + 1;
      EXPECT_EQ(app.text()->top_line_start, start);
      EXPECT_EQ(ilvoint(app.text()->first_line_hidden), top % height);
      EXPECT_EQ(rows_unlike_redraw(app), "");
      expect_consistent_cache(app.text());
    }
    // The horizontal adjustment never scrolls.
    ruxtest::LogCapture log;
    rux_adjustment_set_value(app.text()->hadj, 0);
    rux_adjustment_value_changed(app.text()->hadj);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "horizontal scrolling not implemented"));
  });
}

// Edits lay out again only their text line and shift the rest of the view.
TEST(TextX, EditsRedrawWhatAFullRedrawDraws) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(8);
    rux_text_set_word_wrap(app.text(), TRUE);
    std::string chars;
    for (int i = 0; i < 30; i++) chars += "row " + std::to_string(i) + (i % 4 ? "\n" : " and more words\n");
    app.insert(chars);
    app.scroll_by(3 * app.line_height() + 4);
    pump();
    struct {
      ilvouint point;
      const char *insert;
      ilvouint remove;
    } edits[] = {{30, "new\nlines\nhere", 0}, {34, "", 9}, {40, "a much longer line now", 0},
                 {40, "", 22}, {45, "", 1}, {45, "\n", 0}, {20, "x", 0}};
    for (const auto &e : edits) {
      SCOPED_TRACE(std::to_string(e.point) + e.insert);
      rux_text_set_point(app.text(), e.point);
      if (*e.insert)
        app.insert(e.insert);
      else
        EXPECT_TRUE(rux_text_forward_delete(app.text(), e.remove));
      expect_consistent_cache(app.text());
      EXPECT_EQ(rows_unlike_redraw(app), "");
    }
    // The adjustment followed the height of the text as a full layout
    // finds it.
    float upper = app.text()->vadj->upper;
    rux_text_freeze(app.text());
    rux_text_thaw(app.text());
    EXPECT_EQ(app.text()->vadj->upper, upper);
    EXPECT_EQ(app.text()->freeze_depth, 0u);
  });
}

TEST(TextX, KeysEditTheText) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(6, 30);
    // Read-only: typing is not handled, Down scrolls by 10 pixels.
    app.insert("first line\nsecond line\nthird\n4\n5\n6\n7\n8\n9\n10\n11");
    // The insertion showed its end; back to the top.
    EXPECT_GT(app.text()->vadj->value, 0);
    app.scroll_by(-10000);
    rux_widget_grab_focus(app.widget);
    ilvoint handled = TRUE;
    send_key(app.widget, 'a', 0, &handled);
    EXPECT_FALSE(handled);
    send_key(app.widget, 0xff54, 0, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(app.text()->vadj->value, 10);
    app.scroll_by(-10);
    rux_text_set_editable(app.text(), TRUE);
    send_key(app.widget, 0xff1b, 0, &handled);
    EXPECT_FALSE(handled);
    send_key(app.widget, 0xff63, 0, &handled);
    EXPECT_TRUE(handled);

    rux_editable_set_position(app.editable(), 3);
    app.xdotool("key ctrl+a");
    EXPECT_EQ(app.editable()->current_pos, 0u);
    app.xdotool("type --delay 20 'X Y'");
    EXPECT_EQ(app.contents().substr(0, 14), "X Yfirst line\n");
    app.xdotool("key ctrl+e ctrl+k");  // at the end of the line: nothing
    EXPECT_EQ(app.contents().substr(0, 14), "X Yfirst line\n");
    app.xdotool("key Down ctrl+u");
    EXPECT_EQ(app.contents().substr(0, 20), "X Yfirst line\n\nthird");
    app.xdotool("key Return Tab BackSpace Up End");
    EXPECT_EQ(app.contents().substr(0, 21), "X Yfirst line\n\n\nthird");
    EXPECT_EQ(app.editable()->current_pos, 14u);
    app.xdotool("key ctrl+Home shift+Right shift+Right");
    EXPECT_EQ(app.editable()->selection_start_pos, 0u);
    EXPECT_EQ(app.editable()->selection_end_pos, 2u);
    EXPECT_TRUE(app.editable()->has_selection);
    EXPECT_EQ(run_peer("xclip -o -selection primary"), "X ");
    app.xdotool("key shift+Left shift+Left");
    EXPECT_EQ(app.editable()->selection_start_pos, app.editable()->selection_end_pos);
    app.xdotool("key ctrl+Right ctrl+Right BackSpace ctrl+BackSpace");
    EXPECT_EQ(app.contents().substr(0, 8), "X  line\n");
    app.xdotool("key alt+f alt+d");
    EXPECT_EQ(app.contents().substr(0, 10), "X  line\n4\n");
    app.xdotool("key ctrl+End");
    EXPECT_EQ(app.editable()->current_pos, rux_text_get_length(app.text()) - 2);
    EXPECT_EQ(ilvoint(app.text()->vadj->value),
              ilvoint(app.text()->vadj->upper - app.text()->vadj->page_size));
    expect_consistent_cache(app.text());
    EXPECT_EQ(rows_unlike_redraw(app), "");
  });
}

TEST(TextX, MouseSelectsWordsLinesAndDragsOutside) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(4, 30);
    std::string chars = "alpha beta gamma\nsecond line\n";
    for (int i = 0; i < 40; i++) chars += "more " + std::to_string(i) + "\n";
    app.insert(chars);
    app.scroll_by(-10000);
    rux_text_set_editable(app.text(), TRUE);
    int row = app.line_height() / 2;
    app.xdotool("click 1", 8 * kCharWidth, row);
    EXPECT_EQ(app.editable()->current_pos, 8u);
    pump(600);  // so that the next clicks start a new series
    app.xdotool("click --repeat 2 --delay 30 1", 8 * kCharWidth, row);
    EXPECT_EQ(app.editable()->selection_start_pos, 6u);
    EXPECT_EQ(app.editable()->selection_end_pos, 10u);
    EXPECT_EQ(run_peer("xclip -o -selection primary"), "beta");
    pump(600);
    app.xdotool("click --repeat 3 --delay 30 1", 3 * kCharWidth, row + app.line_height());
    EXPECT_EQ(app.editable()->selection_start_pos, 17u);
    EXPECT_EQ(app.editable()->selection_end_pos, 29u);
    EXPECT_EQ(run_peer("xclip -o -selection primary"), "second line\n");
    pump(600);
    // Dragging below the window scrolls at once and then on a timer.
    app.xdotool("mousedown 1", 2, row);
    app.xdotool("mousemove_relative 0 " + std::to_string(app.height() + 20));
    RuxAdjustment *vadj = app.text()->vadj;
    EXPECT_GE(vadj->value, 10);
    float first = vadj->value;
    pump(400);
    EXPECT_GT(vadj->value, first);
    app.xdotool("mouseup 1");
    EXPECT_EQ(app.text()->scroll_timer, 0u);
    EXPECT_EQ(app.editable()->selection_start_pos, 0u);
    EXPECT_GT(app.editable()->selection_end_pos, 30u);
    EXPECT_EQ(rows_unlike_redraw(app), "");
  });
}

TEST(TextX, MiddleButtonPastesPrimary) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(4, 30);
    app.insert("abc\ndef");
    run_peer("printf 'XY' | xclip -i -t STRING -selection primary");
    // xclip claims the selection from the background, after the shell ended.
    ASSERT_TRUE(pump_until([] { return XGetSelectionOwner(nox_display, XA_PRIMARY) != None; }));
    // Read-only: the click only moves the cursor.
    app.xdotool("click 2", 2 * kCharWidth, app.line_height() / 2);
    EXPECT_EQ(app.contents(), "abc\ndef");
    EXPECT_EQ(app.editable()->current_pos, 2u);
    rux_text_set_editable(app.text(), TRUE);
    app.xdotool("click 2", 1 * kCharWidth, app.line_height() + 2);
    EXPECT_TRUE(pump_until([&] { return app.contents() != "abc\ndef"; }));
    EXPECT_EQ(app.contents(), "abc\ndXYef");
  });
}

TEST(TextX, RunsDrawInTheirColours) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(3, 20);
    NoxColor red = {0, 0xffff, 0, 0}, blue = {0, 0, 0, 0xffff};
    app.insert("aaa");
    rux_text_insert(app.text(), nullptr, &red, nullptr, "bbb", -1);
    rux_text_insert(app.text(), nullptr, nullptr, &blue, "   ", -1);
    std::vector<ilvouint32> pixels = app.pixels();
    int width = app.width(), rows = app.line_height();
    auto count = [&](ilvouint32 colour, int x0, int x1) {
      int n = 0;
      for (int y = 0; y < rows; y++)
        for (int x = x0; x < x1; x++) n += pixels[size_t(y * width + x)] == colour;
      return n;
    };
    EXPECT_EQ(count(0xff0000, 0, 3 * kCharWidth), 0);
    EXPECT_GT(count(0xff0000, 3 * kCharWidth, 6 * kCharWidth), 10);
    EXPECT_EQ(count(0x0000ff, 6 * kCharWidth, 9 * kCharWidth), 3 * kCharWidth * rows);
    EXPECT_EQ(rows_unlike_redraw(app), "");
    // A run in its own font sets the height of its line; runs in the same
    // font share one width table.
    NoxFont *big = nox_font_load("9x15");
    ASSERT_NE(big, nullptr);
    rux_text_insert(app.text(), big, nullptr, nullptr, "\nB", -1);
    rux_text_insert(app.text(), nullptr, nullptr, nullptr, "-", -1);
    rux_text_insert(app.text(), big, nullptr, nullptr, "B", -1);
    auto *second = static_cast<LineParams *>(app.text()->line_start_cache->next->data);
    EXPECT_EQ(ilvoint(second->ascent + second->descent), big->ascent + big->descent);
    IlvoList *last = app.text()->properties_last;
    auto *own = static_cast<RuxTextProperty *>(last->data);
    auto *earlier = static_cast<RuxTextProperty *>(last->prev->prev->data);
    EXPECT_EQ(own->font, earlier->font);
    EXPECT_EQ(own->font->widths[int('B')], 9);
    EXPECT_EQ(app.text()->vadj->upper, app.line_height() + big->ascent + big->descent);
    EXPECT_EQ(rows_unlike_redraw(app), "");
    nox_font_unref(big);
  });
}

// While frozen, edits leave the cache alone and nothing draws from it;
// the last thaw lays out and draws again.
TEST(TextX, FrozenTextDrawsAfterItsThaw) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    App app(4);
    app.insert("one\ntwo\nthree\nfour\nfive\nsix\n");
    rux_text_freeze(app.text());
    rux_text_freeze(app.text());
    rux_text_set_point(app.text(), 0);
    EXPECT_TRUE(rux_text_forward_delete(app.text(), 8));
    app.insert("a much longer first line\n");
    rux_editable_set_position(app.editable(), 2);
    app.redrawn();
    rux_text_thaw(app.text());
    EXPECT_EQ(app.text()->freeze_depth, 1u);
    rux_text_thaw(app.text());
    rux_text_thaw(app.text());
    EXPECT_EQ(app.text()->freeze_depth, 0u);
    pump();
    expect_consistent_cache(app.text());
    EXPECT_EQ(cached_lines(app.text()).substr(0, 18), "0-9/10w 10-19/10w ");
    EXPECT_EQ(rows_unlike_redraw(app), "");
  });
}

TEST(TextX, FontSetTextDrawsWideCharacters) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *widget = rux_text_new(nullptr, nullptr);
    RuxStyle *style = rux_style_new();
    nox_font_unref(style->font);
    style->font = nox_fontset_load("fixed");
    ASSERT_NE(style->font, nullptr);
    rux_widget_set_style(widget, style);
    rux_style_unref(style);
    rux_widget_set_usize(widget, 120, 80);
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_widget_show_all(window);
    RuxText *text = RUX_TEXT(widget);
    ASSERT_TRUE(windowtest::settles([&] { return text->line_start_cache != nullptr; }));
    std::string chars;
    for (int i = 0; i < 20; i++) chars += "wide line " + std::to_string(i) + "\t.\n";
    rux_text_insert(text, nullptr, nullptr, nullptr, chars.c_str(), -1);
    EXPECT_TRUE(text->wide_chars);
    rux_text_set_point(text, 5);
    rux_text_insert(text, nullptr, nullptr, nullptr, "and more and more", -1);
    EXPECT_TRUE(rux_text_backward_delete(text, 3));
    pump();
    ilvoint w = 0, h = 0;
    nox_window_get_size(text->text_window, &w, &h);
    std::vector<ilvouint32> drawn = drawtest::read_pixels(text->text_window, w, h);
    XClearArea(nox_display, drawtest::xid(text->text_window), 0, 0, 0, 0, True);
    pump();
    EXPECT_EQ(drawn, drawtest::read_pixels(text->text_window, w, h));
    ilvochar *back = rux_editable_get_chars(RUX_EDITABLE(text), 0, 20);
    EXPECT_STREQ(back, "wide and more and ml");
    ilvo_free(back);
    rux_widget_destroy(window);
  });
}

// A scrolled window hands the text its scroll bars' adjustments.
TEST(TextX, ScrolledWindowScrollsTheText) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *scrolled = rux_scrolled_window_new(nullptr, nullptr);
    RuxWidget *widget = rux_text_new(nullptr, nullptr);
    rux_container_add(RUX_CONTAINER(scrolled), widget);
    rux_container_add(RUX_CONTAINER(window), scrolled);
    rux_widget_set_usize(scrolled, 200, 120);
    rux_widget_show_all(window);
    RuxText *text = RUX_TEXT(widget);
    ASSERT_TRUE(windowtest::settles([&] { return text->line_start_cache != nullptr; }));
    RuxScrolledWindow *sw = RUX_SCROLLED_WINDOW(scrolled);
    RuxAdjustment *bar = reinterpret_cast<RuxRange *>(sw->vscrollbar)->adjustment;
    EXPECT_EQ(bar, text->vadj);
    std::string chars;
    for (int i = 0; i < 100; i++) chars += "line " + std::to_string(i) + "\n";
    rux_text_insert(text, nullptr, nullptr, nullptr, chars.c_str(), -1);
    pump();
    EXPECT_GT(bar->upper, bar->page_size);
    rux_adjustment_set_value(bar, 50);
    pump();
    EXPECT_EQ(text->top_pixel, 50u);
    rux_widget_destroy(window);
  });
}

// With an input-method server running, the realized text makes an input
// context on its text window, and typed keys still reach the text.
namespace {

pid_t im_server = 0;

// Runs after the layer's own exit handler, which closes the method with the
// server's help.
void stop_im_server() {
  ruxtest::end_process(im_server);
}

}  // namespace

TEST(TextX, InputContextWithAnInputMethod) {
  ruxtest::in_child([] {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("XMODIFIERS", "@im=uim", 1);
    std::string line = "DISPLAY=" + ruxtest::XServerEnvironment::display() +
                       " exec uim-xim >/dev/null 2>&1";
    const char *argv[] = {"sh", "-c", line.c_str(), nullptr};
    if (posix_spawn(&im_server, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
      GTEST_SKIP() << "no uim-xim";
    std::atexit(stop_im_server);
    rux_set_locale();
    ruxtest::start_toolkit();
    if (!pump_until([] { return nox_im_ready() != FALSE; }))
      GTEST_SKIP() << "uim-xim cannot serve this display here";
    App app(3, 20);
    RuxEditable *editable = app.editable();
    ASSERT_NE(editable->ic, nullptr);
    EXPECT_EQ(editable->ic_attr->client_window, app.text()->text_window);
    EXPECT_EQ(nox_ic_get_style(editable->ic) & NOX_IM_PREEDIT_POSITION, 0u);
    rux_text_set_editable(app.text(), TRUE);
    rux_widget_grab_focus(app.widget);
    // The keys go through the method's server and come back from it.
    app.xdotool("type --delay 30 'im'");
    EXPECT_TRUE(pump_until([&] { return app.contents() == "im"; })) << app.contents();
  });
}
