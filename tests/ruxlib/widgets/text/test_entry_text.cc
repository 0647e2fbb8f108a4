// The entry's text operations: insertion and deletion through the editing
// signals, the length limit, selection bounds across edits, cursor
// positions, word motion and the key bindings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "support/logcapture.h"

// Drives the text entry widget through its public calls, its signals and its key handler, without
// putting it in a window or showing it. Each test body starts the toolkit, builds an entry,
// performs one edit, motion or key press at a time, and compares the text, cursor and selection
// bounds with hand-worked values. Table-driven tests build a new entry for each edit, so one case
// cannot leak into the next. Where the order of signals matters, handlers append to a shared log,
// and they are connected only after the setup whose signals should stay out of it.
RUX_TEST_X_SERVER();

namespace {

RuxEntry *entry_of(RuxWidget *widget) { return RUX_ENTRY(widget); }
RuxEditable *ed(RuxWidget *widget) { return RUX_EDITABLE(widget); }

// One list takes the lines of all three handlers, so a comparison checks the order between the
// signals as well as their arguments.
struct Calls {
  std::vector<std::string> log;
};

// Builds the logged text from the length and not up to a terminator, so zero bytes inside it show
// up in the log. The position is the one seen before the insertion moves it: inserting "hello" at
// 0 logs @0 although the caller ends up with 5.
void on_insert(RuxEditable *, const ilvochar *text, ilvoint length, ilvoint *position,
               Calls *calls) {
  calls->log.push_back("insert " + std::string(text, size_t(length)) + " @" +
                       std::to_string(*position));
}
// Logs the bounds as they were passed, so an end of -1, meaning the end of the text, appears as -1
// and not as a resolved position.
void on_delete(RuxEditable *, ilvoint start, ilvoint end, Calls *calls) {
  calls->log.push_back("delete " + std::to_string(start) + "," + std::to_string(end));
}
void on_changed(RuxEditable *, Calls *calls) { calls->log.push_back("changed"); }

// The handlers receive the bare pointer, so the log has to outlive every signal the widget can
// emit. The tests destroy the widget while their log is still in scope.
void connect(RuxWidget *widget, Calls *calls) {
  rux_signal_connect(RUX_OBJECT(widget), "insert_text", RUX_SIGNAL_FUNC(on_insert), calls);
  rux_signal_connect(RUX_OBJECT(widget), "delete_text", RUX_SIGNAL_FUNC(on_delete), calls);
  rux_signal_connect(RUX_OBJECT(widget), "changed", RUX_SIGNAL_FUNC(on_changed), calls);
}

// Sets the text before the caller can connect handlers, so this first insertion is not logged. The
// cursor is left behind the text, and the caller has to destroy the widget.
RuxWidget *entry_with(const char *text) {
  RuxWidget *widget = rux_entry_new();
  rux_entry_set_text(entry_of(widget), text);
  return widget;
}

// Calls the key handler of the widget's own class directly with an event built on the stack, so
// neither focus nor a window is needed. The result is the handler's own: TRUE if it used the key.
// Event fields not set here stay zero, and a null string gets length 0.
ilvoint send_key(RuxWidget *widget, ilvouint keyval, ilvouint state, const char *string) {
  NoxEventKey key = {};
  key.type = NOX_KEY_PRESS;
  key.keyval = keyval;
  key.state = state;
  key.string = const_cast<ilvochar *>(string);
  key.length = string ? ilvoint(std::strlen(string)) : 0;
  return RUX_WIDGET_CLASS(RUX_OBJECT(widget)->klass)->key_press_event(widget, &key);
}

}  // namespace

TEST(Entry, InsertAndDeleteGoThroughTheSignals) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_entry_new();
    Calls calls;
    connect(widget, &calls);
    ilvoint position = 0;
    rux_editable_insert_text(ed(widget), "hello", 5, &position);
    EXPECT_EQ(position, 5);
    position = 0;
    // A zero byte inside ends the text; the bytes behind it arrive as zeros.
    rux_editable_insert_text(ed(widget), "ab\0cd", 5, &position);
    EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), "abhello");
    EXPECT_EQ(position, 2);
    // The range is half open: removing 1 to 3 from "abhello" takes out "b" and "h" and leaves
    // "aello".
    rux_editable_delete_text(ed(widget), 1, 3);
    EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), "aello");
    // An end of -1 reads to the end of the text. The result belongs to the caller, who frees it; a
    // start behind the end yields null instead.
    ilvochar *chars = rux_editable_get_chars(ed(widget), 1, -1);
    EXPECT_STREQ(chars, "ello");
    ilvo_free(chars);
    EXPECT_EQ(rux_editable_get_chars(ed(widget), 3, 1), nullptr);
    // The second insertion is pieced together because a zero byte in a plain literal would cut the
    // expected string short. Its five bytes are "ab" and three zeros. Reading characters adds no
    // entry.
    std::vector<std::string> want = {"insert hello @0", "changed", std::string("insert ab") +
                                     std::string(3, '\0') + " @0", "changed", "delete 1,3",
                                     "changed"};
    EXPECT_EQ(calls.log, want);
    // A long text (more than the small buffer) arrives whole.
    std::string longer(100, 'x');
    position = 0;
    rux_editable_insert_text(ed(widget), longer.c_str(), 100, &position);
    EXPECT_EQ(std::string(rux_entry_get_text(entry_of(widget))), longer + "aello");
    rux_widget_destroy(widget);
  });
}

// A negative length means a zero-terminated text: measured first, whatever
// its length, and the position lands behind it.
TEST(Entry, NegativeLengthInsertsTheWholeText) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (const std::string &text : {std::string("hi"), std::string(64, 'm'),
                                    std::string(100, 'w')}) {
      RuxWidget *widget = entry_with(">");
      Calls calls;
      connect(widget, &calls);
      ilvoint position = 1;
      // The handler must already see the measured length: the log builds its string from that
      // value, and -1 converted to a size could not give the expected line.
      rux_editable_insert_text(ed(widget), text.c_str(), -1, &position);
      EXPECT_EQ(std::string(rux_entry_get_text(entry_of(widget))), ">" + text);
      EXPECT_EQ(position, ilvoint(text.size()) + 1);
      EXPECT_EQ(calls.log, (std::vector<std::string>{"insert " + text + " @1", "changed"}));
      rux_widget_destroy(widget);
    }
  });
}

TEST(Entry, MaximumLength) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    std::string big(3000, 'q');
    // A limit of 0 sets no limit of its own and 5000 lies above the built-in one, so both cut the
    // 3000 characters to 2047.
    for (ilvouint16 max : {ilvouint16(0), ilvouint16(5000)}) {
      RuxWidget *widget = rux_entry_new_with_max_length(max);
      rux_entry_set_text(entry_of(widget), big.c_str());
      EXPECT_EQ(entry_of(widget)->text_length, 2047) << max;
      rux_widget_destroy(widget);
    }
    RuxWidget *widget = rux_entry_new_with_max_length(4);
    rux_entry_set_text(entry_of(widget), "abcdef");
    EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), "abcd");
    // Raising the limit changes no text; it makes the later drop to 2 a real shortening, from
    // "abcd" to "ab", that goes through the delete signal.
    rux_entry_set_max_length(entry_of(widget), 10);
    Calls calls;
    connect(widget, &calls);
    rux_entry_set_max_length(entry_of(widget), 2);
    EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), "ab");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"delete 2,-1", "changed"}));
    // A full entry takes no typing but still loses a selected range.
    rux_editable_select_region(ed(widget), 0, 1);
    rux_editable_set_position(ed(widget), 1);
    // The selected "a" has to go before the limit is checked. That leaves one character of two, so
    // "z" fits and "ab" becomes "zb".
    EXPECT_TRUE(send_key(widget, 'z', 0, "z"));
    EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), "zb");
    rux_widget_destroy(widget);
  });
}

TEST(Entry, SelectionBoundsFollowEdits) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      ilvoint start, end;  // the selection before the edit
      bool insert;
      ilvoint a, b;  // insert position and nothing, or the deleted range
      ilvouint32 want_start, want_end;
    };
    // Two characters are inserted, so a bound at or behind the insert position moves by 2:
    // inserting at 3 turns 3,6 into 5,8, while inserting at 4 moves only the end. A deletion pulls
    // bounds behind it back by its length and puts bounds inside it at its start: removing 2 to 4
    // turns 3,6 into 2,4. Reversed bounds keep their order.
    const Case cases[] = {
        {"insert before", 3, 6, true, 1, 0, 5, 8},
        {"insert at start bound", 3, 6, true, 3, 0, 5, 8},
        {"insert inside", 3, 6, true, 4, 0, 3, 8},
        {"insert behind", 3, 6, true, 7, 0, 3, 6},
        {"delete before", 3, 6, false, 0, 2, 1, 4},
        {"delete across start", 3, 6, false, 2, 4, 2, 4},
        {"delete all of it", 3, 6, false, 2, 8, 2, 2},
        {"reversed bounds", 6, 3, true, 0, 0, 8, 5},
        // Refused deletions change no text, so they move no bound.
        {"refused: start behind end", 2, 6, false, 5, 3, 2, 6},
        {"refused: end past the text", 2, 6, false, 3, 20, 2, 6},
        {"refused: negative start", 2, 6, false, -1, 4, 2, 6},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = entry_with("0123456789");
      rux_editable_select_region(ed(widget), c.start, c.end);
      if (c.insert) {
        ilvoint position = c.a;
        rux_editable_insert_text(ed(widget), "xy", 2, &position);
      } else {
        rux_editable_delete_text(ed(widget), c.a, c.b);
      }
      EXPECT_EQ(ed(widget)->selection_start_pos, c.want_start) << c.what;
      EXPECT_EQ(ed(widget)->selection_end_pos, c.want_end) << c.what;
      rux_widget_destroy(widget);
    }
  });
}

TEST(Entry, SelectedRegionIsClampedToTheText) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      ilvoint start, end;
      ilvouint32 want_start, want_end;
    };
    // The two bounds treat negative values differently: a start of -3 becomes 0, while an end of
    // -1 means the end of the text, here 5. Values past the text become 5, and 40,1 stays reversed
    // as 5,1.
    const Case cases[] = {{2, 50, 2, 5}, {40, 1, 5, 1}, {-3, 2, 0, 2}, {1, -1, 1, 5}, {1, 3, 1, 3}};
    for (const Case &c : cases) {
      RuxWidget *widget = entry_with("hello");
      rux_editable_select_region(ed(widget), c.start, c.end);
      EXPECT_EQ(ed(widget)->selection_start_pos, c.want_start) << c.start << "," << c.end;
      EXPECT_EQ(ed(widget)->selection_end_pos, c.want_end) << c.start << "," << c.end;
      rux_widget_destroy(widget);
    }
  });
}

TEST(Entry, CursorPositions) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = entry_with("hello");
    EXPECT_EQ(rux_editable_get_position(ed(widget)), 5);
    for (ilvoint asked : {-1, -7, 99, 5}) {
      // Parks the cursor at 2 first, so that reaching 5 proves the next call moved it. Both
      // negative and too large positions mean the end.
      rux_entry_set_position(entry_of(widget), 2);
      rux_entry_set_position(entry_of(widget), asked);
      EXPECT_EQ(rux_editable_get_position(ed(widget)), 5) << asked;
    }
    struct Column {
      ilvoint column, want;
    };
    for (Column c : {Column{0, 0}, Column{3, 3}, Column{5, 5}, Column{6, 5}, Column{-2, 5}}) {
      rux_signal_emit_by_name(RUX_OBJECT(widget), "move_to_column", c.column);
      EXPECT_EQ(rux_editable_get_position(ed(widget)), c.want) << c.column;
    }
    rux_entry_set_position(entry_of(widget), 1);
    // Relative motion stops at the ends: 1 - 5 gives -4, which becomes 0 and is not taken as the
    // request for the end that a negative absolute position would be.
    rux_signal_emit_by_name(RUX_OBJECT(widget), "move_cursor", -5, 0);
    EXPECT_EQ(rux_editable_get_position(ed(widget)), 0);
    rux_signal_emit_by_name(RUX_OBJECT(widget), "move_cursor", 9, 0);
    EXPECT_EQ(rux_editable_get_position(ed(widget)), 5);
    ruxtest::LogCapture log;
    RuxWidget *label = rux_label_new("x");
    // The plain cast hands over the label unchanged, leaving the type check to the called
    // function, which logs a critical message and returns -1. The log capture has to exist before
    // this call.
    EXPECT_EQ(rux_editable_get_position(reinterpret_cast<RuxEditable *>(label)), -1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_IS_EDITABLE")) << log.dump();
    rux_widget_destroy(label);
    rux_widget_destroy(widget);
  });
}

TEST(Entry, WordMotionAndKills) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *signal;
      ilvoint from, n;
      ilvoint want_pos;
      // Null for pure motions, which skips the comparison of the text.
      const char *want_text;
    };
    // "  one, two3  x"
    const Case cases[] = {
        {"move_word", 0, 1, 5, nullptr},   {"move_word", 5, 1, 11, nullptr},
        {"move_word", 0, 3, 14, nullptr},  {"move_word", 14, -1, 13, nullptr},
        {"move_word", 12, -1, 7, nullptr}, {"move_word", 4, -1, 2, nullptr},
        {"move_word", 1, -1, 0, nullptr},  {"kill_word", 5, 1, 5, "  one  x"},
        {"kill_word", 10, -1, 7, "  one, 3  x"}, {"kill_char", 0, 1, 0, " one, two3  x"},
        {"kill_char", 0, -1, 0, "  one, two3  x"}, {"kill_line", 5, 1, 5, "  one"},
        {"kill_line", 5, -1, 0, ", two3  x"},
    };
    // In this text "one" covers 2 to 5, "two3" 7 to 11 and "x" 13 to 14. Forward motion stops at a
    // word's end and backward motion at its start, so 5 goes to 11 and 12 goes back to 7. Killing
    // a word removes what the same motion would cross: from 10 backwards that is 7 to 10, leaving
    // the "3".
    for (const Case &c : cases) {
      RuxWidget *widget = entry_with("  one, two3  x");
      rux_entry_set_position(entry_of(widget), c.from);
      rux_signal_emit_by_name(RUX_OBJECT(widget), c.signal, c.n);
      EXPECT_EQ(rux_editable_get_position(ed(widget)), c.want_pos) << c.signal << " " << c.from;
      if (c.want_text) {
        EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), c.want_text)
            << c.signal << " " << c.from;
      }
      rux_widget_destroy(widget);
    }
    // With a selection, killing a character removes the selection only.
    RuxWidget *widget = entry_with("abcdef");
    // The bounds are given in reverse, so the kill has to order them itself: 1 to 4 goes, which is
    // "bcd", and no further character after it.
    rux_editable_select_region(ed(widget), 4, 1);
    rux_signal_emit_by_name(RUX_OBJECT(widget), "kill_char", 1);
    EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), "aef");
    rux_widget_destroy(widget);
  });
}

TEST(Entry, KeyBindings) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    constexpr ilvouint C = NOX_CONTROL_MASK, A = NOX_MOD1_MASK;
    // At 4 the cursor stands between "c" and "d", so the word around it ends one character away on
    // either side. That is why the word kills and the single-character kills expect the same texts
    // here.
    struct Case {
      ilvouint keyval, state;
      const char *string;
      // FALSE means the handler left the key for others; those cases also expect unchanged text,
      // even where the event carries a string such as a tab.
      ilvoint handled;
      ilvoint want_pos;
      const char *want_text;
    };
    // The entry holds "ab cd ef" with the cursor at 4.
    const Case cases[] = {
        {0xff08, 0, nullptr, TRUE, 3, "ab d ef"},   // BackSpace
        {0xff08, C, nullptr, TRUE, 3, "ab d ef"},   // Control+BackSpace: word back
        {0xffff, 0, nullptr, TRUE, 4, "ab c ef"},   // Delete
        {0xffff, C, nullptr, TRUE, 4, "ab c ef"},   // Control+Delete: word forward
        {0xff50, 0, nullptr, TRUE, 0, "ab cd ef"},  // Home
        {0xff57, 0, nullptr, TRUE, 8, "ab cd ef"},  // End
        {0xff51, C, nullptr, TRUE, 3, "ab cd ef"},  // Control+Left
        {0xff53, C, nullptr, TRUE, 5, "ab cd ef"},  // Control+Right
        {0xff0b, 0, nullptr, TRUE, 0, ""},          // Clear
        {0xff09, 0, "\t", FALSE, 4, "ab cd ef"},    // Tab is left alone
        {0xff1b, 0, "\x1b", FALSE, 4, "ab cd ef"},  // Escape too
        {'A', C, "\x01", TRUE, 0, "ab cd ef"},      // letters case-insensitively
        {'e', C, "\x05", TRUE, 8, "ab cd ef"},
        {'k', C, "\x0b", TRUE, 4, "ab c"},
        {'u', C, "\x15", TRUE, 0, ""},
        {'w', C, "\x17", TRUE, 3, "ab d ef"},
        {'g', C, "\x07", FALSE, 4, "ab cd ef"},  // no action, nothing inserted
        {'x', A, "x", FALSE, 4, "ab cd ef"},
        {'f', A, "f", TRUE, 5, "ab cd ef"},
        {'b', A, "b", TRUE, 3, "ab cd ef"},
        {'d', A, "d", TRUE, 4, "ab c ef"},
        {'z', 0, "z", TRUE, 5, "ab czd ef"},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = entry_with("ab cd ef");
      rux_entry_set_position(entry_of(widget), 4);
      EXPECT_EQ(send_key(widget, c.keyval, c.state, c.string), c.handled) << std::hex << c.keyval;
      EXPECT_EQ(rux_editable_get_position(ed(widget)), c.want_pos) << std::hex << c.keyval;
      EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), c.want_text) << std::hex << c.keyval;
      rux_widget_destroy(widget);
    }
    // A read-only entry takes no keys at all.
    RuxWidget *widget = entry_with("ab");
    rux_entry_set_editable(entry_of(widget), FALSE);
    EXPECT_FALSE(send_key(widget, 'z', 0, "z"));
    EXPECT_STREQ(rux_entry_get_text(entry_of(widget)), "ab");
    rux_widget_destroy(widget);
  });
}
