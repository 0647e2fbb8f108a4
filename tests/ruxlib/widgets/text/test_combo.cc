// The combo box's text and list in step: item strings (stored or from the
// label), matching with and without case, Up and Down through the items,
// completion with Alt+Tab, the value-in-list check on leaving the entry,
// and replacing the items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"

// Checks combo boxes from the outside: each test builds one from a list of strings, changes its
// entry or its list, and reads back the entry's text, the list's selection or the grab. Every test
// body runs through in_child() and calls start_toolkit() before it makes a widget. Keys and focus
// changes are built by hand and given straight to the entry with rux_widget_event(), whose result
// tells whether the event was taken. The tables of cases mostly use a new combo box for each row;
// the focus test keeps one, so its rows must each end with the grab released.
RUX_TEST_X_SERVER();

namespace {

constexpr ilvouint kAlt = NOX_MOD1_MASK;
constexpr ilvouint kTab = 0xff09, kUp = 0xff52, kDown = 0xff54;

RuxCombo *combo_of(RuxWidget *widget) { return RUX_COMBO(widget); }
RuxEntry *entry_of(RuxWidget *widget) { return RUX_ENTRY(combo_of(widget)->entry); }
RuxList *list_of(RuxWidget *widget) { return RUX_LIST(combo_of(widget)->list); }
std::string text_of(RuxWidget *widget) { return rux_entry_get_text(entry_of(widget)); }

// A combo box of the test's own: sunk, so that drop() frees it.
RuxWidget *combo_with(const std::vector<const char *> &strings) {
  RuxWidget *widget = rux_combo_new();
  // The reference has to come before the sink. Sinking gives up the floating reference, which
  // would otherwise be the last one; in this order exactly one is left, owned by the test.
  rux_object_ref(RUX_OBJECT(widget));
  rux_object_sink(RUX_OBJECT(widget));
  IlvoList *list = nullptr;
  for (const char *s : strings) list = ilvo_list_append(list, const_cast<char *>(s));
  // With no strings the call is skipped and the combo box keeps the list it was created with; the
  // empty case of the Alt+Tab test depends on this.
  if (list) rux_combo_set_popdown_strings(combo_of(widget), list);
  // Frees the list nodes only. The strings belong to the caller, here literals, which is why the
  // const_cast must never lead to a write.
  ilvo_list_free(list);
  return widget;
}

// Destroying takes the widget apart while the test's reference still keeps its memory valid; the
// unref then gives that reference up, so the order matters.
void drop(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_object_unref(RUX_OBJECT(widget));
}

RuxWidget *item_at(RuxWidget *widget, int index) {
  return static_cast<RuxWidget *>(ilvo_list_nth_data(list_of(widget)->children, ilvouint(index)));
}

// The index of the selected item, -1 for none.
int selected(RuxWidget *widget) {
  RuxList *list = list_of(widget);
  // Only the first selected item is looked at. Its index is found by comparing pointers, so it
  // counts from 0 in the order of the list's children.
  if (!list->selection) return -1;
  return ilvo_list_index(list->children, list->selection->data);
}

ilvoint key(RuxWidget *widget, ilvouint keyval, ilvouint state = 0, const char *string = nullptr) {
  // Zeroed first, so the fields not set below, the window among them, are null or 0 when the
  // entry's handlers see them.
  NoxEventKey event = {};
  event.type = NOX_KEY_PRESS;
  event.keyval = keyval;
  event.state = state;
  event.string = const_cast<ilvochar *>(string);
  event.length = string ? ilvoint(std::strlen(string)) : 0;
  return rux_widget_event(combo_of(widget)->entry, reinterpret_cast<NoxEvent *>(&event));
}

}  // namespace

TEST(Combo, ItemStrings) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = combo_with({"shown", "other"});
    RuxCombo *combo = combo_of(widget);
    RuxItem *item = RUX_ITEM(item_at(widget, 0));
    // A stored string wins over the label; replacing and clearing it frees
    // each copy once (the sanitizers check), and the label is back.
    char value[] = "stored";
    rux_combo_set_item_string(combo, item, value);
    // Six letters and the terminator just fill the seven bytes of "stored"; a longer text would
    // overrun the buffer.
    std::strcpy(value, "XXXXXX");  // the item holds its own copy
    rux_combo_set_item_string(combo, item, "again");
    rux_entry_set_text(entry_of(widget), "again");
    EXPECT_EQ(selected(widget), 0);
    rux_combo_set_item_string(combo, item, nullptr);
    // The second clearing finds nothing stored and must do no harm.
    rux_combo_set_item_string(combo, item, nullptr);
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(item), rux_combo_string_key), nullptr);
    rux_entry_set_text(entry_of(widget), "shown");
    EXPECT_EQ(selected(widget), 0);
    // An item destroyed with its string frees it with itself.
    rux_combo_set_item_string(combo, RUX_ITEM(item_at(widget, 1)), "gone");
    drop(widget);
  });
}

TEST(Combo, MatchingSelectsTheItem) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      bool case_sensitive;
      const char *typed;
      int want_item;
      const char *want_text;
    };
    // A match takes the whole string: "cherry" does not select "Cherry pie". Without case,
    // "BANANA" selects item 1 and the entry is rewritten as "banana"; with no match the typed text
    // stays as it is.
    const Case cases[] = {
        {false, "banana", 1, "banana"},  {false, "BANANA", 1, "banana"},
        {true, "BANANA", -1, "BANANA"},  {true, "Cherry pie", 2, "Cherry pie"},
        {false, "cherry", -1, "cherry"}, {false, "", -1, ""},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = combo_with({"Apple", "banana", "Cherry pie"});
      rux_combo_set_case_sensitive(combo_of(widget), c.case_sensitive);
      // "x" matches none of the items, so each case starts from a known text and even the empty
      // string is a real change.
      rux_entry_set_text(entry_of(widget), "x");
      rux_entry_set_text(entry_of(widget), c.typed);
      EXPECT_EQ(selected(widget), c.want_item) << c.typed;
      EXPECT_EQ(text_of(widget), c.want_text) << c.typed;
      drop(widget);
    }
    // Choosing an item writes its string; the cursor stands behind it.
    RuxWidget *widget = combo_with({"Apple", "banana"});
    rux_list_select_item(list_of(widget), 0);
    EXPECT_EQ(text_of(widget), "Apple");
    EXPECT_EQ(rux_editable_get_position(RUX_EDITABLE(entry_of(widget))), 5);
    drop(widget);
  });
}

TEST(Combo, ArrowsStepThroughTheItems) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      const char *text;
      ilvouint keyval, state;
      bool always, use_arrows;
      ilvoint handled;
      const char *want_text;
    };
    // An unhandled key leaves the text alone. With always set, Down on "three" wraps to "one", and
    // a text matching no item starts at the first.
    const Case cases[] = {
        {"down", "one", kDown, 0, false, true, TRUE, "two"},
        {"up", "two", kUp, 0, false, true, TRUE, "one"},
        {"alt+n", "one", 'n', kAlt, false, true, TRUE, "two"},
        {"alt+P", "two", 'P', kAlt, false, true, TRUE, "one"},
        {"down on the last", "three", kDown, 0, false, true, FALSE, "three"},
        {"down on the last wraps", "three", kDown, 0, true, true, TRUE, "one"},
        {"up on the first wraps", "one", kUp, 0, true, true, TRUE, "three"},
        {"no match", "zzz", kDown, 0, false, true, FALSE, "zzz"},
        {"no match, always", "zzz", kDown, 0, true, true, TRUE, "one"},
        {"arrows off", "one", kDown, 0, false, false, FALSE, "one"},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = combo_with({"one", "two", "three"});
      if (c.always) rux_combo_set_use_arrows_always(combo_of(widget), TRUE);
      // Set after the always flag, so that the case's own value is the one that stands.
      rux_combo_set_use_arrows(combo_of(widget), c.use_arrows);
      rux_entry_set_text(entry_of(widget), c.text);
      EXPECT_EQ(key(widget, c.keyval, c.state) != 0, c.handled != 0) << c.what;
      EXPECT_EQ(text_of(widget), c.want_text) << c.what;
      drop(widget);
    }
  });
}

TEST(Combo, AltTabCompletes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      std::vector<const char *> items;
      const char *text;
      ilvoint cursor;
      const char *want_text;
      ilvoint want_cursor;
    };
    // The text before the cursor grows to the longest beginning shared by all items that start
    // with it: "ap" becomes "apricot" with the cursor at 7, and "" becomes "ban" from "banana" and
    // "bandana". What follows the cursor is kept, so "apX" gives "apricotX".
    const Case cases[] = {
        {{"apricot", "apricots", "banana"}, "ap", 2, "apricot", 7},
        {{"apricot", "apple"}, "ap", 2, "ap", 2},      // already the longest: key still taken
        {{"apricot", "apricots"}, "apX", 2, "apricotX", 7},  // up to the cursor only
        {{"banana"}, "c", 1, "c", 1},                   // nothing begins so
        {{"banana", "bandana"}, "", 0, "ban", 3},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = combo_with(c.items);
      rux_entry_set_text(entry_of(widget), c.text);
      // The cursor can only be placed within text that is already there, so the text is set first.
      rux_entry_set_position(entry_of(widget), c.cursor);
      EXPECT_TRUE(key(widget, kTab, kAlt)) << c.text;
      EXPECT_EQ(text_of(widget), c.want_text) << c.text;
      EXPECT_EQ(rux_editable_get_position(RUX_EDITABLE(entry_of(widget))), c.want_cursor)
          << c.text;
      drop(widget);
    }
    // An empty list leaves the key alone.
    RuxWidget *widget = combo_with({});
    EXPECT_FALSE(key(widget, kTab, kAlt));
    drop(widget);
  });
}

TEST(Combo, ValueInListOnLeavingTheEntry) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *widget = combo_with({"red", "green"});
    rux_container_add(RUX_CONTAINER(window), widget);
    rux_combo_set_value_in_list(combo_of(widget), TRUE, TRUE);
    auto leave = [&] {
      NoxEventFocus focus = {};
      focus.type = NOX_FOCUS_CHANGE;
      focus.in = FALSE;
      // The window is never shown, so the entry is marked as focused by hand before it is told
      // that the focus leaves.
      RUX_WIDGET_SET_FLAGS(combo_of(widget)->entry, RUX_HAS_FOCUS);
      return rux_widget_event(combo_of(widget)->entry, reinterpret_cast<NoxEvent *>(&focus));
    };
    struct Case {
      const char *text;
      bool ok_if_empty, kept;
    };
    // Empty text is let go only when ok_if_empty is set. "blue" is kept although the flag is set,
    // since the flag covers empty text alone.
    for (Case c : {Case{"", true, false}, Case{"", false, true}, Case{"green", true, false},
                   Case{"blue", true, true}}) {
      rux_combo_set_value_in_list(combo_of(widget), TRUE, c.ok_if_empty);
      rux_entry_set_text(entry_of(widget), c.text);
      EXPECT_EQ(leave() != 0, c.kept) << c.text;
      EXPECT_EQ(rux_grab_get_current() == widget, c.kept) << c.text;
      // The idle gives the entry the focus back.
      while (rux_events_pending()) rux_main_iteration_do(FALSE);
      // The grab lasts until the text changes.
      rux_entry_set_text(entry_of(widget), "red");
      EXPECT_EQ(rux_grab_get_current(), nullptr) << c.text;
    }
    // A combo box destroyed before the idle runs is never touched.
    rux_entry_set_text(entry_of(widget), "blue");
    EXPECT_TRUE(leave());
    // Takes the combo box inside the window with it; only the test's own reference is left to
    // drop, and both happen before the pending idle gets its turn.
    rux_widget_destroy(window);
    rux_object_unref(RUX_OBJECT(widget));
    while (rux_events_pending()) rux_main_iteration_do(FALSE);
  });
}

TEST(Combo, PopdownStringsAndActivate) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = combo_with({"a", "b", "c"});
    IlvoList *strings = ilvo_list_append(nullptr, const_cast<char *>("x"));
    rux_combo_set_popdown_strings(combo_of(widget), strings);
    ilvo_list_free(strings);
    // One child, not four: the new strings replace the old items instead of being added to them.
    EXPECT_EQ(ilvo_list_length(list_of(widget)->children), 1u);
    rux_entry_set_text(entry_of(widget), "x");
    EXPECT_EQ(selected(widget), 0);
    EXPECT_NE(combo_of(widget)->activate_id, 0u);
    rux_combo_disable_activate(combo_of(widget));
    EXPECT_EQ(combo_of(widget)->activate_id, 0u);
    // Return no longer opens the list.
    rux_signal_emit_by_name(RUX_OBJECT(combo_of(widget)->entry), "activate");
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(combo_of(widget)->popwin));
    drop(widget);
  });
}
