// The list: the four selection modes under real clicks and keys, the
// pointer grab of a drag selection with its pending range, insertion,
// removal and clearing with the selection and focus kept right, and the
// focus adjustments it scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lists_test.h"
#include "support/logcapture.h"

// Each test body runs inside ruxtest::in_child and starts the toolkit there. Most tests then build
// a ListScene, drive its list by X input or by direct calls, and compare the outcome with short
// strings of row numbers or marks. ListScene::run turns a step string into xdotool commands and
// drains after each one, so a step is handled before the next is sent. The list's selection and
// the states its rows show are read separately, because they differ while a range is pending. The
// journal of "changed" signals is shared by all scenes in a process, so a test clears it just
// before the calls it counts.
RUX_TEST_X_SERVER();

namespace {

using liststest::count;
using liststest::drain;
using liststest::journal;
using liststest::xdotool;

// Height requested for each row, in pixels. point_at aims at half of it, and the adjustments in
// KeysScrollTheFocusAdjustments are built from it: 10 rows x 20 = 200.
constexpr int kRowHeight = 20;

// A bare cast without a run-time type check, so the widget passed in must really be a list.
RuxList *as_list(RuxWidget *widget) { return reinterpret_cast<RuxList *>(widget); }

// Destroys a widget that may still be floating.
void discard(RuxWidget *widget) {
  // The extra reference keeps the widget alive through the sink and the destroy, whether or not it
  // was floating; the final unref gives it back.
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

// A list of rows "row 0" ... each 120 x 20, optionally shown in a window.
struct ListScene {
  // There is no destructor that frees the list. Tests that don't put it in a Shown call discard on
  // it themselves.
  RuxWidget *list;
  // Indexed by creation order and never updated, so a row keeps its number when the list around it
  // changes. The pointers also stay here after an item is removed.
  std::vector<RuxWidget *> items;

  // The mode is set while the list is still empty, so the rows are appended under the mode being
  // tested. In BROWSE that append already selects row 0.
  ListScene(RuxSelectionMode mode, int rows) {
    list = rux_list_new();
    rux_list_set_selection_mode(as_list(list), mode);
    IlvoList *new_items = nullptr;
    for (int i = 0; i < rows; i++) {
      RuxWidget *item = rux_list_item_new_with_label(("row " + std::to_string(i)).c_str());
      rux_widget_set_usize(item, 120, kRowHeight);
      rux_widget_show(item);
      items.push_back(item);
      new_items = ilvo_list_append(new_items, item);
    }
    // Connected before the rows go in, so a selection made by the append is recorded as well.
    liststest::record(list, "selection_changed", "changed");
    // The cells of new_items pass to the list here, which is why they are not freed.
    rux_list_append_items(as_list(list), new_items);
  }

  // Gives the original row number, not the present position in the list. A null pointer or an item
  // the scene didn't create gives -1.
  int row(RuxWidget *item) const {
    auto at = std::find(items.begin(), items.end(), item);
    return at == items.end() ? -1 : int(at - items.begin());
  }

  // The selected rows in order, "1 3".
  std::string selected() const {
    // The selection list is in no promised row order, so the numbers are sorted before they are
    // joined. An empty selection gives "".
    std::vector<int> rows;
    for (IlvoList *link = as_list(list)->selection; link; link = link->next)
      rows.push_back(row(static_cast<RuxWidget *>(link->data)));
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (int r : rows) out += (out.empty() ? "" : " ") + std::to_string(r);
    return out;
  }

  // What each row shows: '#' selected, '.' normal.
  std::string shown() const {
    // Reads the state of every item ever created, so it must not be called once one of them has
    // been destroyed. Any state other than selected counts as '.'.
    std::string out;
    for (RuxWidget *item : items) out += item->state == RUX_STATE_SELECTED ? '#' : '.';
    return out;
  }

  // -1 when no row has the focus.
  int focus_row() const { return row(as_list(list)->container.focus_child); }

  // Two presses on one row in quick succession would make a double click.
  void point_at(int row) {
    // Only a repeat of the row pointed at last waits: "1 1" sleeps before the second click, "1 3
    // 1" doesn't sleep at all. The initial -1 matches no row, so the first step never waits.
    if (row == last_row) xdotool("sleep 0.3");
    last_row = row;
    liststest::point_into(items[size_t(row)], 10, kRowHeight / 2);
  }
  int last_row = -1;

  // Space-separated steps: "3" clicks row 3, "s3" with Shift, "c3" with
  // Control, "d3" double-clicks, "p1-3" presses on 1 and releases on 3,
  // "k:Down" types a key, "kd:shift" and "ku:shift" hold and let go.
  void run(const std::string &steps) {
    // An empty string runs no step, which lets a case check the selection a fresh list starts
    // with.
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
      if (step.rfind("k:", 0) == 0) {
        xdotool("key " + step.substr(2));
      } else if (step.rfind("kd:", 0) == 0) {
        xdotool("keydown " + step.substr(3));
      } else if (step.rfind("ku:", 0) == 0) {
        xdotool("keyup " + step.substr(3));
      } else if (step[0] == 's' || step[0] == 'c') {
        // The modifier is held around this one click only. Use "kd:" and "ku:" to keep a key down
        // across steps.
        const char *key = step[0] == 's' ? "shift" : "ctrl";
        point_at(std::stoi(step.substr(1)));
        xdotool(std::string("keydown ") + key + " click 1 keyup " + key);
      } else if (step[0] == 'd') {
        point_at(std::stoi(step.substr(1)));
        xdotool("click --repeat 2 --delay 20 1");
      } else if (step[0] == 'p') {
        // For "p1-3" the dash is at index 2, so substr(1, 1) gives the row to press, 1, and
        // substr(3) the row to release on, 3.
        size_t dash = step.find('-');
        point_at(std::stoi(step.substr(1, dash - 1)));
        xdotool("mousedown 1");
        // The press, the motion and the release are drained separately, so the list has entered
        // the drag before the pointer moves and has seen the motion before the button goes up.
        drain();
        point_at(std::stoi(step.substr(dash + 1)));
        drain();
        xdotool("mouseup 1");
      } else {
        point_at(std::stoi(step));
        xdotool("click 1");
      }
      drain();
    }
  }
};

// One line of a table: steps in the syntax of ListScene::run, and the expected result in the
// format of ListScene::selected.
struct ModeCase {
  RuxSelectionMode mode;
  const char *steps;
  const char *selected;
};

// Every case gets its own six-row list, so no selection, anchor or focus carries over from the one
// before. Whatever the steps did, neither the X pointer grab nor the toolkit grab may remain
// afterwards.
void check_cases(const std::vector<ModeCase> &cases) {
  for (const ModeCase &c : cases) {
    ListScene scene(c.mode, 6);
    liststest::Shown shown(scene.list);
    scene.run(c.steps);
    EXPECT_EQ(scene.selected(), c.selected) << "mode " << c.mode << ": " << c.steps;
    EXPECT_EQ(nox_pointer_is_grabbed(), FALSE) << c.steps;
    EXPECT_FALSE(RUX_WIDGET_HAS_GRAB(scene.list)) << c.steps;
  }
}

// A second slow click toggles in SINGLE ("1 1" leaves nothing), but a double click keeps the row
// ("d2" leaves 2). Dragging from 1 to 3 selects nothing in SINGLE, while in BROWSE the selection
// follows to 3. In EXTENDED, "1 s4 c2" makes the range 1 to 4 and then takes 2 out, leaving "1 3
// 4".
TEST(List, SelectionModesUnderClicks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_cases({
        {RUX_SELECTION_SINGLE, "1", "1"},
        {RUX_SELECTION_SINGLE, "1 1", ""},
        {RUX_SELECTION_SINGLE, "1 3", "3"},
        {RUX_SELECTION_SINGLE, "d2", "2"},
        {RUX_SELECTION_SINGLE, "p1-3", ""},
        {RUX_SELECTION_BROWSE, "", "0"},
        {RUX_SELECTION_BROWSE, "1 1", "1"},
        {RUX_SELECTION_BROWSE, "1 3", "3"},
        {RUX_SELECTION_BROWSE, "p1-3", "3"},
        {RUX_SELECTION_MULTIPLE, "1 3", "1 3"},
        {RUX_SELECTION_MULTIPLE, "1 3 1", "3"},
        {RUX_SELECTION_MULTIPLE, "d2", "2"},
        {RUX_SELECTION_EXTENDED, "1", "1"},
        {RUX_SELECTION_EXTENDED, "1 s4", "1 2 3 4"},
        {RUX_SELECTION_EXTENDED, "1 c3", "1 3"},
        {RUX_SELECTION_EXTENDED, "1 s4 3", "3"},
        {RUX_SELECTION_EXTENDED, "1 s4 c2", "1 3 4"},
        {RUX_SELECTION_EXTENDED, "d2", "2"},
    });
  });
}

// Each case begins with a click, so the keys start from a known focus row. Down carries the
// selection along in BROWSE and EXTENDED but moves only the focus in SINGLE, where space then
// toggles the row. Escape in "2 s5 k:Escape" undoes the range and leaves the 2 selected before it.
TEST(List, SelectionModesUnderKeys) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_cases({
        {RUX_SELECTION_BROWSE, "1 k:Down k:Down", "3"},
        {RUX_SELECTION_BROWSE, "0 k:ctrl+End", "5"},
        {RUX_SELECTION_BROWSE, "4 k:ctrl+Home k:ctrl+backslash", "0"},
        {RUX_SELECTION_SINGLE, "1 k:Down", "1"},
        {RUX_SELECTION_SINGLE, "1 k:Down k:space", "2"},
        {RUX_SELECTION_SINGLE, "1 k:space", ""},
        {RUX_SELECTION_MULTIPLE, "1 k:ctrl+slash", "0 1 2 3 4 5"},
        {RUX_SELECTION_MULTIPLE, "1 3 k:ctrl+backslash", ""},
        {RUX_SELECTION_EXTENDED, "1 k:Down", "2"},
        {RUX_SELECTION_EXTENDED, "1 kd:shift k:Down k:Down ku:shift", "1 2 3"},
        {RUX_SELECTION_EXTENDED, "4 kd:shift k:Up k:Up k:Up ku:shift", "1 2 3 4"},
        {RUX_SELECTION_EXTENDED, "2 s5 k:Escape", "2"},
        {RUX_SELECTION_EXTENDED, "1 k:ctrl+space k:Down k:space", "1 2"},
        {RUX_SELECTION_EXTENDED, "1 k:ctrl+slash", "0 1 2 3 4 5"},
    });
  });
}

// Releasing Shift ends a range only without Control on the left key.
TEST(List, ShiftReleaseEndsTheRange) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ListScene scene(RUX_SELECTION_EXTENDED, 6);
    liststest::Shown shown(scene.list);
    // Control_L goes down before Shift_L comes up, so the release arrives with Control held and
    // the range from 1 to 3 stays open.
    scene.run("1 kd:Shift_L k:Down k:Down kd:Control_L ku:Shift_L");
    EXPECT_EQ(as_list(scene.list)->anchor, 1) << "still pending";
    EXPECT_EQ(scene.shown(), ".###..");
    // Control_L is still held while Shift_R is released, so the right key ends the range where the
    // left one did not. An anchor of -1 means that no range is pending.
    scene.run("kd:Shift_R ku:Shift_R ku:Control_L");
    EXPECT_EQ(as_list(scene.list)->anchor, -1);
    EXPECT_EQ(scene.selected(), "1 2 3");
  });
}

TEST(List, DragSelectionHoldsThePointerAndShowsTheRange) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ListScene scene(RUX_SELECTION_EXTENDED, 6);
    liststest::Shown shown(scene.list);
    RuxList *list = as_list(scene.list);
    scene.point_at(3);
    xdotool("mousedown 1");
    // Input sent by xdotool arrives asynchronously, so the test waits for the drag to begin before
    // it checks the grabs.
    ASSERT_TRUE(windowtest::settles([&] { return list->drag_selection != 0; }));
    EXPECT_TRUE(nox_pointer_is_grabbed());
    EXPECT_TRUE(RUX_WIDGET_HAS_GRAB(scene.list));
    EXPECT_EQ(scene.shown(), "...#..");

    // The anchor stays at row 3: moving to 1 shows rows 1 to 3, and moving on to 4 shows rows 3
    // and 4, with 1 and 2 back to normal.
    scene.point_at(1);
    EXPECT_TRUE(windowtest::settles([&] { return scene.focus_row() == 1; }));
    EXPECT_EQ(scene.shown(), ".###..");
    scene.point_at(4);
    EXPECT_TRUE(windowtest::settles([&] { return scene.focus_row() == 4; }));
    EXPECT_EQ(scene.shown(), "...##.");
    EXPECT_EQ(scene.selected(), "") << "nothing is selected before the release";

    // Keyboard operations wait while the pointer is held.
    rux_list_select_all(list);
    EXPECT_FALSE(list->drag_selection) << "select all ends the drag first";
    // The button was still down when select all ended the drag. This late release must not disturb
    // the full selection.
    xdotool("mouseup 1");
    drain();
    EXPECT_FALSE(nox_pointer_is_grabbed());
    EXPECT_FALSE(RUX_WIDGET_HAS_GRAB(scene.list));
    EXPECT_EQ(scene.selected(), "0 1 2 3 4 5");
  });
}

TEST(List, AutoScrollTimerStopsOnTheLastRow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ListScene scene(RUX_SELECTION_BROWSE, 6);
    liststest::Shown shown(scene.list);
    RuxList *list = as_list(scene.list);
    scene.point_at(4);
    xdotool("mousedown 1");
    ASSERT_TRUE(windowtest::settles([&] { return list->drag_selection != 0; }));
    // 30 pixels below the bottom edge of the list, so no row is under the pointer and the focus
    // has to advance from 4 to 5 without one.
    liststest::point_into(scene.list, 10, scene.list->allocation.height + 30);
    EXPECT_TRUE(windowtest::settles([&] { return scene.focus_row() == 5; }));
    EXPECT_EQ(scene.selected(), "5");
    // Below the list with the focus on the last row, no timer is started
    // again.
    EXPECT_TRUE(windowtest::settles([&] { return list->vtimer == 0; }));
    drain();
    // Checked again after a drain, since the timer could be zero for a moment and then be started
    // again by a later event.
    EXPECT_EQ(list->vtimer, 0u);
    xdotool("mouseup 1");
    drain();
    EXPECT_FALSE(list->drag_selection);
    EXPECT_FALSE(nox_pointer_is_grabbed());
  });
}

// Unmapping in the middle of a drag lets the pointer go.
TEST(List, UnmapEndsTheDragSelection) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ListScene scene(RUX_SELECTION_EXTENDED, 4);
    liststest::Shown shown(scene.list);
    RuxList *list = as_list(scene.list);
    scene.point_at(1);
    xdotool("mousedown 1");
    ASSERT_TRUE(windowtest::settles([&] { return list->drag_selection != 0; }));
    // The checks follow at once, without a drain, so hiding itself must end the drag. The pending
    // range, row 1 alone, becomes the selection instead of being dropped.
    rux_widget_hide(scene.list);
    EXPECT_FALSE(list->drag_selection);
    EXPECT_FALSE(RUX_WIDGET_HAS_GRAB(scene.list));
    EXPECT_EQ(list->anchor, -1);
    EXPECT_EQ(scene.selected(), "1");
    // Hiding the list doesn't release the button on the X server, so it is let go here.
    xdotool("mouseup 1");
    drain();
  });
}

TEST(List, InsertingAndRemovingKeepTheSelection) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    {
      // BROWSE selects the first item of an empty list; unselecting all
      // keeps the focus item selected.
      ListScene scene(RUX_SELECTION_BROWSE, 3);
      EXPECT_EQ(scene.selected(), "0");
      rux_container_set_focus_child(RUX_CONTAINER(scene.list), scene.items[2]);
      EXPECT_EQ(scene.selected(), "2");
      rux_list_unselect_all(as_list(scene.list));
      EXPECT_EQ(scene.selected(), "2");
      discard(scene.list);
    }
    {
      ListScene scene(RUX_SELECTION_MULTIPLE, 5);
      RuxList *list = as_list(scene.list);
      for (int row : {1, 3}) rux_list_select_item(list, row);
      journal.clear();
      // Removing a selected item takes it out of the selection.
      RuxWidget *kept = scene.items[3];
      IlvoList *items = ilvo_list_prepend(nullptr, kept);
      // This variant leaves a reference with the caller, so the item outlives its removal; the
      // unref after the reinsertion gives that reference back.
      rux_list_remove_items_no_unref(list, items);
      ilvo_list_free(items);
      EXPECT_EQ(count("changed"), 1);
      EXPECT_EQ(ilvo_list_length(list->selection), 1u);
      EXPECT_EQ(kept->parent, nullptr);
      EXPECT_EQ(kept->state, RUX_STATE_NORMAL);
      // The caller owns it now and may put it back.
      IlvoList *again = ilvo_list_prepend(nullptr, kept);
      // The order is now 3 0 1 2 4, which puts row 1 at position 2. The cells of "again" go to the
      // list, unlike those of "items" above, which were freed here.
      rux_list_insert_items(list, again, 0);
      rux_widget_unref(kept);
      EXPECT_EQ(rux_list_child_position(list, kept), 0);
      EXPECT_EQ(rux_list_child_position(list, scene.items[1]), 2);
      // Inserting past the end appends.
      RuxWidget *extra = rux_list_item_new_with_label("extra");
      rux_list_insert_items(list, ilvo_list_prepend(nullptr, extra), 99);
      EXPECT_EQ(rux_list_child_position(list, extra), 5);

      journal.clear();
      // The end is exclusive, so 2 to 2 is empty, and a start beyond the end removes nothing
      // either. Of 3 0 1 2 4 extra, the call with 0 to 3 then removes 3, 0 and 1.
      rux_list_clear_items(list, 2, 2);
      rux_list_clear_items(list, 4, 1);
      EXPECT_EQ(ilvo_list_length(list->children), 6u);
      rux_list_clear_items(list, 0, 3);
      EXPECT_EQ(ilvo_list_length(list->children), 3u);
      EXPECT_EQ(count("changed"), 1) << "the selected row 1 left";
      EXPECT_EQ(list->selection, nullptr);
      // An end of -1 means up to the last item. The second call checks that clearing an empty list
      // is harmless.
      rux_list_clear_items(list, 0, -1);
      EXPECT_EQ(list->children, nullptr);
      rux_list_clear_items(list, 0, -1);
      discard(scene.list);
    }
    {
      // Switching to SINGLE unselects; setting the same mode does nothing.
      ListScene scene(RUX_SELECTION_MULTIPLE, 3);
      rux_list_select_all(as_list(scene.list));
      journal.clear();
      rux_list_set_selection_mode(as_list(scene.list), RUX_SELECTION_MULTIPLE);
      EXPECT_EQ(count("changed"), 0);
      rux_list_set_selection_mode(as_list(scene.list), RUX_SELECTION_SINGLE);
      EXPECT_EQ(scene.selected(), "");
      // One signal for each of the three rows unselected by the switch to SINGLE.
      EXPECT_EQ(count("changed"), 3);
      // Destroying the list with a selection leaves nothing behind.
      rux_list_select_item(as_list(scene.list), 1);
      discard(scene.list);
    }
  });
}

TEST(List, ClearingMovesTheKeyboardFocus) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ListScene scene(RUX_SELECTION_EXTENDED, 5);
    liststest::Shown shown(scene.list);
    RuxList *list = as_list(scene.list);
    scene.run("0");
    ASSERT_TRUE(RUX_WIDGET_HAS_FOCUS(scene.items[0]));
    // Removes rows 0 and 1, the focus row among them, so the focus passes to row 2. It is now
    // first in the list, but selected() still reports its original number.
    rux_list_clear_items(list, 0, 2);
    EXPECT_EQ(list->container.focus_child, scene.items[2]);
    EXPECT_TRUE(RUX_WIDGET_HAS_FOCUS(scene.items[2]));
    EXPECT_EQ(scene.selected(), "2") << "the new focus item of an empty selection is selected";
    rux_list_clear_items(list, 0, -1);
    // With the items gone, none of the three focus pointers may still refer to one of them.
    EXPECT_EQ(list->container.focus_child, nullptr);
    EXPECT_EQ(list->last_focus_child, nullptr);
    EXPECT_EQ(list->undo_focus_child, nullptr);
  });
}

// Undo after the undone items left the list must not reach them.
TEST(List, UndoForgetsRemovedItems) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ListScene scene(RUX_SELECTION_EXTENDED, 6);
    liststest::Shown shown(scene.list);
    RuxList *list = as_list(scene.list);
    scene.run("1 s4");
    rux_list_set_selection_mode(list, RUX_SELECTION_MULTIPLE);
    IlvoList *items = ilvo_list_append(ilvo_list_prepend(nullptr, scene.items[2]), scene.items[3]);
    // The test holds no reference to rows 2 and 3, so they must not be dereferenced from here on.
    rux_list_remove_items(list, items);
    ilvo_list_free(items);
    rux_list_set_selection_mode(list, RUX_SELECTION_EXTENDED);
    rux_list_undo_selection(list);
    // Undoing the Shift click goes back to the single row picked by the first click.
    EXPECT_EQ(ilvo_list_length(list->selection), 1u);
  });
}

TEST(List, KeysScrollTheFocusAdjustments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ListScene scene(RUX_SELECTION_BROWSE, 10);
    liststest::Shown shown(scene.list);
    RuxList *list = as_list(scene.list);
    // A range of 200 with a view of 60 shows three rows at a time and allows values up to 140. The
    // horizontal one ends at 300 - 100 = 200.
    auto *vadj = RUX_ADJUSTMENT(rux_adjustment_new(0, 0, 200, 20, 60, 60));
    auto *hadj = RUX_ADJUSTMENT(rux_adjustment_new(0, 0, 300, 10, 50, 100));
    rux_container_set_focus_vadjustment(RUX_CONTAINER(scene.list), vadj);
    rux_container_set_focus_hadjustment(RUX_CONTAINER(scene.list), hadj);
    // Sunk only after the list was given both adjustments; dropping the floating reference earlier
    // would leave nothing to hold them.
    rux_object_sink(RUX_OBJECT(vadj));
    rux_object_sink(RUX_OBJECT(hadj));
    rux_container_set_focus_child(RUX_CONTAINER(scene.list), scene.items[0]);

    // One page below the view's top, then, with the focus item at the
    // view's bottom, one page below its top, kept inside the view.
    rux_list_scroll_vertical(list, RUX_SCROLL_PAGE_FORWARD, 0);
    EXPECT_EQ(scene.focus_row(), 3);
    // Row 3 spans 60 to 80, so the view of 60 moves down just far enough to show it: 80 - 60 = 20.
    EXPECT_FLOAT_EQ(vadj->value, 20);
    rux_list_scroll_vertical(list, RUX_SCROLL_PAGE_FORWARD, 0);
    EXPECT_EQ(scene.focus_row(), 5);
    // The view now starts at the top of row 3, 60, and the focus goes to the last row inside 60 to
    // 120, row 5.
    EXPECT_FLOAT_EQ(vadj->value, 60);
    rux_list_scroll_vertical(list, RUX_SCROLL_PAGE_BACKWARD, 0);
    EXPECT_EQ(scene.focus_row(), 3);
    rux_list_scroll_vertical(list, RUX_SCROLL_JUMP, 1.0f);
    EXPECT_EQ(scene.focus_row(), 9);
    EXPECT_FLOAT_EQ(vadj->value, 140);
    EXPECT_EQ(scene.selected(), "9");
    // Already on the last row, so a further step stays there.
    rux_list_scroll_vertical(list, RUX_SCROLL_STEP_FORWARD, 0);
    EXPECT_EQ(scene.focus_row(), 9);

    struct Step {
      RuxScrollType type;
      float position;
      float value;
    };
    // The steps build on one another: 0 + 10 = 10, + 50 = 60, the jump goes to 200, a step there
    // is held at 200, - 50 = 150, then 0, where a step back is held too.
    const Step steps[] = {
        {RUX_SCROLL_STEP_FORWARD, 0, 10},   {RUX_SCROLL_PAGE_FORWARD, 0, 60},
        {RUX_SCROLL_JUMP, 1.0f, 200},       {RUX_SCROLL_STEP_FORWARD, 0, 200},
        {RUX_SCROLL_PAGE_BACKWARD, 0, 150}, {RUX_SCROLL_JUMP, 0, 0},
        {RUX_SCROLL_STEP_BACKWARD, 0, 0},
    };
    for (const Step &s : steps) {
      rux_list_scroll_horizontal(list, s.type, s.position);
      EXPECT_FLOAT_EQ(hadj->value, s.value) << "scroll type " << s.type;
    }
    // The key bindings reach the same operations.
    xdotool("key End");
    drain();
    EXPECT_FLOAT_EQ(hadj->value, 200);
  });
}

TEST(List, ChecksItsArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *label = rux_label_new("x");
    // Deliberately the wrong type: the check has to reject the label before any list field is
    // read.
    rux_list_select_all(reinterpret_cast<RuxList *>(label));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_LIST (list)' failed"))
        << log.dump();
    RuxWidget *list = rux_list_new();
    rux_container_add(RUX_CONTAINER(list), label);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_LIST_ITEM (widget)' failed"));
    EXPECT_EQ(rux_list_child_position(as_list(list), label), -1);
    // There is no position 7 in this empty list, and the call has to cope with that.
    rux_list_select_item(as_list(list), 7);
    // An item that has a parent already is refused, and the cells stay
    // the caller's.
    RuxWidget *item = rux_list_item_new();
    rux_container_add(RUX_CONTAINER(list), item);
    IlvoList *again = ilvo_list_prepend(nullptr, item);
    rux_list_insert_items(as_list(list), again, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `RUX_WIDGET (link->data)->parent == NULL' failed"));
    EXPECT_EQ(ilvo_list_length(as_list(list)->children), 1u);
    // The refused insert didn't take the cell, so it is freed here.
    ilvo_list_free(again);
    // The list refused the label and so never became its parent, which is why it needs a discard
    // of its own.
    discard(label);
    discard(list);
  });
}

}  // namespace
