// The column list: rows and cells, column widths with their limits, moving
// and sorting rows with the selection kept right, the selection modes under
// real clicks and keys, scrolling, and a reorder drag inside one list.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "lists_test.h"
#include "noxlib/test_draw_pixels.h"
#include "support/logcapture.h"

// Checks the column list by building it, driving it and comparing short strings of its state: row
// texts in order, the selection list, and one mark per row for selected or not. Rows and its two
// derived types make the lists; the tests that need no window call the API directly, the rest put
// the list in a window and send it real pointer and key input. Input travels through the server,
// so a test drains after sending it and before it reads the list or sends what depends on it. Who
// destroys the widget depends on the type used: Discarded does it itself, otherwise the window
// around the list takes it along.
RUX_TEST_X_SERVER();

namespace {

using liststest::drain;
using liststest::xdotool;

RuxCList *as_clist(RuxWidget *widget) { return reinterpret_cast<RuxCList *>(widget); }

// For a widget that was given no parent. The reference taken first keeps it alive through the sink
// and the destroy, and the last line gives that reference back; with the sink first, the widget
// could be gone before the destroy.
void discard(RuxWidget *widget) {
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

// A list of three columns; row i reads "r<i>", "<i>", "x".
struct Rows {
  // Not released by this struct: use Discarded for a list that stays outside a window, and plain
  // Rows for one that a window will destroy. Discarding a list that a window also destroys would
  // free it twice.
  RuxWidget *widget;
  RuxCList *clist;
  // The mode is set before the first row goes in, so rows arrive under the rules of that mode; in
  // browse mode the first one is selected on arrival.
  explicit Rows(int rows, RuxSelectionMode mode = RUX_SELECTION_SINGLE, bool titles = true) {
    const char *names[] = {"Name", "Size", "Kind"};
    widget = titles ? rux_clist_new_with_titles(3, const_cast<ilvochar **>(names))
                    : rux_clist_new(3);
    clist = as_clist(widget);
    rux_clist_set_selection_mode(clist, mode);
    for (int i = 0; i < rows; i++) append("r" + std::to_string(i), std::to_string(i));
  }
  // The array borrows the characters of both strings just for the call. The result is the index
  // the list reports for the new row.
  int append(const std::string &a, const std::string &b) {
    ilvochar *text[] = {const_cast<ilvochar *>(a.c_str()), const_cast<ilvochar *>(b.c_str()),
                        const_cast<ilvochar *>("x")};
    return rux_clist_append(clist, text);
  }
  // Gives "?" when the list reports no text: a row or column out of range, or a cell of another
  // type, such as one with a pixmap beside its text.
  std::string text(int row, int column = 0) const {
    ilvochar *out = nullptr;
    return rux_clist_get_text(clist, row, column, &out) ? out : "?";
  }
  // Column 0 of every row, space-separated.
  std::string order() const {
    std::string out;
    for (int i = 0; i < clist->rows; i++) out += (i ? " " : "") + text(i);
    return out;
  }
  // The selection list in its order, "1 3".
  std::string selection() const {
    // Read from the selection list as it stands, without sorting, so a test also pins the order of
    // the entries.
    std::string out;
    for (IlvoList *link = clist->selection; link; link = link->next)
      out += (out.empty() ? "" : " ") + std::to_string(ILVO_POINTER_TO_INT(link->data));
    return out;
  }
  // What each row shows: '#' selected, '.' normal.
  std::string shown() const {
    // Read from the state of the rows and not from the selection list. The two are kept
    // separately, so tests compare both to see that they agree.
    std::string out;
    for (IlvoList *link = clist->row_list; link; link = link->next)
      out += static_cast<RuxCListRow *>(link->data)->state == RUX_STATE_SELECTED ? '#' : '.';
    return out;
  }
};

// For lists that are not put in a window. Inside a Shown window the widget has another owner, and
// this destructor must not run on it.
struct Discarded : Rows {
  using Rows::Rows;
  ~Discarded() { discard(widget); }
};

TEST(CList, ConstructionAndTitles) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded titled(0);
    EXPECT_EQ(titled.clist->columns, 3);
    EXPECT_STREQ(rux_clist_get_column_title(titled.clist, 1), "Size");
    EXPECT_TRUE(titled.clist->flags & RUX_CLIST_SHOW_TITLES);
    for (int i = 0; i < 3; i++) EXPECT_NE(titled.clist->column_info[i].button, nullptr);

    // Without titles, column 0 still gets a button while the others have none.
    // TitleButtonsCoverColumnsWithoutButtons builds on this.
    Discarded plain(0, RUX_SELECTION_SINGLE, false);
    EXPECT_EQ(rux_clist_get_column_title(plain.clist, 1), nullptr);
    EXPECT_NE(plain.clist->column_info[0].button, nullptr);
    EXPECT_EQ(plain.clist->column_info[1].button, nullptr);
    EXPECT_FALSE(plain.clist->flags & RUX_CLIST_SHOW_TITLES);

    // Asking for 0 columns gives a list of one.
    RuxWidget *by_arg = rux_widget_new(rux_clist_get_type(), "n_columns", 0u, NULL);
    EXPECT_EQ(as_clist(by_arg)->columns, 1);
    discard(by_arg);

    // Constructing a list a second time is refused: one critical message, and the 3 columns stay
    // instead of becoming 2. The capture has to exist before the call to catch the message.
    ruxtest::LogCapture log;
    rux_clist_construct(titled.clist, 2, nullptr);
    EXPECT_EQ(titled.clist->columns, 3);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << log.dump();
  });
}

TEST(CList, InsertingRows) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *what;
      int position;  // -1 append, -2 prepend, else rux_clist_insert
      const char *order;
      int index;
    };
    // A position outside 0 to rows appends, whichever side it lies on: with 3 rows, both -7 and 9
    // put the new row at index 3. Position 3, equal to the row count, is the plain end.
    const Case cases[] = {
        {"append", -1, "r0 r1 r2 new", 3},   {"prepend", -2, "new r0 r1 r2", 0},
        {"insert 1", 1, "r0 new r1 r2", 1},   {"insert at rows", 3, "r0 r1 r2 new", 3},
        {"insert below 0", -7, "r0 r1 r2 new", 3}, {"insert past end", 9, "r0 r1 r2 new", 3},
    };
    for (const Case &c : cases) {
      Discarded rows(3);
      // Null texts are allowed for single cells and leave them empty, unlike a null array, which
      // the list refuses.
      ilvochar *text[] = {const_cast<ilvochar *>("new"), nullptr, nullptr};
      int index;
      if (c.position == -1)
        index = rux_clist_append(rows.clist, text);
      else if (c.position == -2)
        index = rux_clist_prepend(rows.clist, text);
      else
        index = rux_clist_insert(rows.clist, c.position, text);
      EXPECT_EQ(index, c.index) << c.what;
      EXPECT_EQ(rows.order(), c.order) << c.what;
      EXPECT_EQ(rux_clist_get_cell_type(rows.clist, index, 1), RUX_CELL_EMPTY) << c.what;
      // The list keeps a pointer to its last link besides the list itself. An insert at the end
      // has to move it, and one elsewhere has to leave it alone, so it is compared with the end
      // found by walking.
      EXPECT_EQ(static_cast<RuxCListRow *>(rows.clist->row_list_tail->data),
                static_cast<RuxCListRow *>(ilvo_list_last(rows.clist->row_list)->data))
          << c.what;
    }
  });
}

TEST(CList, CellsAndRowData) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(3);
    RuxCList *clist = rows.clist;
    // Out of range gives -1, which is no cell type, hence the cast to int before comparing.
    EXPECT_EQ(int(rux_clist_get_cell_type(clist, 3, 0)), -1);
    EXPECT_EQ(int(rux_clist_get_cell_type(clist, 0, 3)), -1);
    // The place for the text may be null; the call then just answers whether the cell holds plain
    // text.
    EXPECT_FALSE(rux_clist_get_text(clist, 0, 5, nullptr));
    EXPECT_TRUE(rux_clist_get_text(clist, 1, 1, nullptr));

    NoxPixmap *pixmap = nox_pixmap_new(nullptr, 8, 8, 24);
    rux_clist_set_pixtext(clist, 0, 0, "pic", 2, pixmap, nullptr);
    EXPECT_EQ(rux_clist_get_cell_type(clist, 0, 0), RUX_CELL_PIXTEXT);
    // A cell with pixmap and text does not count as a text cell, though it has a text. Its parts
    // come from the pixtext getter, where the mask may be passed as null.
    EXPECT_FALSE(rux_clist_get_text(clist, 0, 0, nullptr));
    ilvochar *text = nullptr;
    ilvouint8 spacing = 0;
    NoxPixmap *got = nullptr;
    EXPECT_TRUE(rux_clist_get_pixtext(clist, 0, 0, &text, &spacing, &got, nullptr));
    EXPECT_STREQ(text, "pic");
    EXPECT_EQ(spacing, 2);
    EXPECT_EQ(got, pixmap);
    // Setting a text replaces the whole cell, pixmap included, so the plain getter works on it
    // again.
    rux_clist_set_text(clist, 0, 0, "plain");
    EXPECT_EQ(rows.text(0), "plain");
    rux_clist_set_pixmap(clist, 1, 2, pixmap, nullptr);
    EXPECT_TRUE(rux_clist_get_pixmap(clist, 1, 2, &got, nullptr));
    nox_pixmap_unref(pixmap);  // the list keeps its own reference

    // Static because the callback is passed as a plain function pointer, and a lambda converts to
    // one only if it captures nothing.
    static std::vector<std::string> destroyed;
    destroyed.clear();
    auto note = [](ilvopointer data) { destroyed.push_back(static_cast<const char *>(data)); };
    rux_clist_set_row_data_full(clist, 1, const_cast<char *>("first"), note);
    rux_clist_set_row_data_full(clist, 1, const_cast<char *>("second"), note);
    // Replacing the data does not call the function set with the old data. "first" therefore goes
    // unrecorded to the end, and removing the row records "second" alone.
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(rux_clist_find_row_from_data(clist, const_cast<char *>("second")), 1);
    // Null is searched for like any other value and matches the first row without data, here row
    // 0.
    EXPECT_EQ(rux_clist_find_row_from_data(clist, nullptr), 0);
    EXPECT_EQ(rux_clist_get_row_data(clist, 7), nullptr);

    ruxtest::LogCapture log;
    // Row numbers just past either end are ignored without a message, so the capture stays empty
    // until the null append below.
    rux_clist_remove(clist, 3);
    rux_clist_remove(clist, -1);
    EXPECT_EQ(clist->rows, 3);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
    rux_clist_remove(clist, 1);
    EXPECT_EQ(destroyed, std::vector<std::string>{"second"});
    EXPECT_EQ(rows.order(), "plain r2");
    EXPECT_EQ(rux_clist_append(clist, nullptr), -1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "text != NULL")) << log.dump();
  });
}

TEST(CList, ColumnWidthsWithLimits) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(2);
    RuxCList *clist = rows.clist;
    struct Case {
      int min, max, width, expected;
    };
    // A limit of -1 means none. Width 2 without limits becomes 5, the least a column gets; a
    // minimum of 8 lifts it to 8; a maximum of 100 cuts 500 to 100; and 40 passes unchanged.
    const Case cases[] = {{-1, -1, 2, 5}, {8, -1, 2, 8}, {-1, 100, 500, 100}, {-1, -1, 40, 40}};
    for (const Case &c : cases) {
      // Both limits of the case before are lifted first. Each limit is held against the other when
      // it is set, so a leftover one could alter the next.
      rux_clist_set_column_max_width(clist, 1, -1);
      rux_clist_set_column_min_width(clist, 1, -1);
      rux_clist_set_column_min_width(clist, 1, c.min);
      rux_clist_set_column_max_width(clist, 1, c.max);
      rux_clist_set_column_width(clist, 1, c.width);
      EXPECT_EQ(clist->column_info[1].width, c.expected) << c.width;
      EXPECT_TRUE(clist->column_info[1].width_set);
    }
    // The limit already set wins over the one being set: with a maximum of 30, a minimum of 50
    // becomes 30, and with a minimum of 20, a maximum of 10 becomes 20. So the minimum does not
    // pass the maximum, in whichever order they are set.
    rux_clist_set_column_min_width(clist, 1, -1);
    rux_clist_set_column_max_width(clist, 1, 30);
    rux_clist_set_column_min_width(clist, 1, 50);
    EXPECT_EQ(clist->column_info[1].min_width, 30);
    rux_clist_set_column_min_width(clist, 1, 20);
    rux_clist_set_column_max_width(clist, 1, 10);
    EXPECT_EQ(clist->column_info[1].max_width, 20);
    // Lifting the maximum leaves the width as it is, at 20.
    rux_clist_set_column_width(clist, 1, 20);
    rux_clist_set_column_max_width(clist, 1, -1);
    EXPECT_EQ(clist->column_info[1].max_width, -1);
    EXPECT_EQ(clist->column_info[1].width, 20);
    EXPECT_EQ(rux_clist_optimal_column_width(clist, 3), 0);
    EXPECT_GT(rux_clist_optimal_column_width(clist, 0), 0);
  });
}

TEST(CList, AutomaticWidthFollowsWidestCell) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(2, RUX_SELECTION_SINGLE, false);
    RuxCList *clist = rows.clist;
    // Automatic width and resizing by hand exclude each other, so turning the first on takes the
    // resizeable mark away.
    rux_clist_set_column_auto_resize(clist, 0, TRUE);
    EXPECT_FALSE(clist->column_info[0].resizeable);
    ilvoint start = clist->column_info[0].width;
    rux_clist_set_text(clist, 1, 0, "a much wider text than before");
    ilvoint wide = clist->column_info[0].width;
    EXPECT_GT(wide, start);
    // The column shrinks again too: when the wide text goes, the width returns to what the
    // remaining cells need.
    rux_clist_set_text(clist, 1, 0, "r1");
    EXPECT_EQ(clist->column_info[0].width, start);
    rux_clist_clear(clist);
    // With no rows and no titles, the column falls back to the smallest width, 5.
    EXPECT_EQ(clist->column_info[0].width, 5);
  });
}

TEST(CList, MovingRowsKeepsSelectionAndFocus) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(8, RUX_SELECTION_MULTIPLE);
    RuxCList *clist = rows.clist;
    // Row 3 lies inside the span the move shifts and row 6 beyond it, so one selected index has to
    // change and the other must not.
    rux_clist_select_row(clist, 3, 0);
    rux_clist_select_row(clist, 6, 0);
    // Written straight into the struct, so that setting the focus does not touch the selection.
    clist->focus_row = 7;
    // The row ends up at index 5, counted after it was taken out. The rows between move up by one:
    // r3 goes from 3 to 2 and its selection with it, while r6 and the focus at 7 stay.
    rux_clist_row_move(clist, 2, 5);
    EXPECT_EQ(rows.order(), "r0 r1 r3 r4 r5 r2 r6 r7");
    EXPECT_EQ(rows.selection(), "2 6");
    EXPECT_EQ(rows.shown(), "..#...#.");
    EXPECT_EQ(clist->focus_row, 7);
    rux_clist_swap_rows(clist, 0, 7);
    EXPECT_EQ(rows.order(), "r7 r1 r3 r4 r5 r2 r6 r0");
    // Row 7 was one of the two swapped, so the last link carries another row now and the tail
    // pointer has to show it.
    EXPECT_EQ(static_cast<RuxCListRow *>(clist->row_list_tail->data),
              static_cast<RuxCListRow *>(ilvo_list_last(clist->row_list)->data));
  });
}

TEST(CList, SortIsStableWithRowData) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(0, RUX_SELECTION_MULTIPLE);
    RuxCList *clist = rows.clist;
    const char *keys[] = {"b", "a", "b", "c", "a"};
    for (int i = 0; i < 5; i++) {
      rows.append(keys[i], "");
      // The data numbers the rows 1 to 5 in the order they were added, which tells equal keys
      // apart after a sort.
      rux_clist_set_row_data(clist, i, ILVO_INT_TO_POINTER(i + 1));
    }
    auto data_order = [&] {
      std::string out;
      for (int i = 0; i < clist->rows; i++)
        out += std::to_string(ILVO_POINTER_TO_INT(rux_clist_get_row_data(clist, i)));
      return out;
    };
    rux_clist_select_row(clist, 3, 0);
    rux_clist_select_row(clist, 1, 0);
    rux_clist_sort(clist);
    // The keys b a b c a sort to a a b b c, with equal keys in their former order: 2 5, then 1 3,
    // then 4.
    EXPECT_EQ(data_order(), "25134");
    // Row 3 was selected before row 1, yet the list reads "0 4": the entries follow their rows to
    // the new places and stand in row order after the sort.
    EXPECT_EQ(rows.selection(), "0 4");
    EXPECT_EQ(rows.shown(), "#...#");
    rux_clist_set_sort_type(clist, RUX_SORT_DESCENDING);
    rux_clist_sort(clist);
    // Descending order keeps equal keys in their order as well: 4, then 1 3, then 2 5. Merely
    // reversing the ascending result would give 43152.
    EXPECT_EQ(data_order(), "41325");
    // The links run both ways after a sort.
    std::string backwards;
    for (IlvoList *link = clist->row_list_tail; link; link = link->prev) {
      ilvopointer data = static_cast<RuxCListRow *>(link->data)->data;
      backwards += std::to_string(ILVO_POINTER_TO_INT(data));
      if (!link->prev) {
        EXPECT_EQ(link, clist->row_list);
      }
    }
    EXPECT_EQ(backwards, "52314");

    // A column the list does not have is ignored and the sort column stays 0.
    rux_clist_set_sort_column(clist, 7);
    EXPECT_EQ(clist->sort_column, 0);
    rux_clist_set_sort_type(clist, RUX_SORT_ASCENDING);
    rux_clist_set_auto_sort(clist, TRUE);
    ilvochar *last[] = {const_cast<ilvochar *>("z"), nullptr, nullptr};
    // With automatic sorting the key decides the place, not the position asked for: "z" sorts
    // after the five others and gets index 5, although 0 was passed.
    EXPECT_EQ(rux_clist_insert(clist, 0, last), 5);
    rux_clist_row_move(clist, 0, 3);
    EXPECT_EQ(rows.text(0), "a");
    EXPECT_EQ(rows.text(5), "z");
  });
}

// The extended selection through the API: ranges, undo and select all.
TEST(CList, ExtendedSelectionWithoutInput) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(6, RUX_SELECTION_EXTENDED);
    RuxCList *clist = rows.clist;
    rux_clist_select_all(clist);
    EXPECT_EQ(rows.shown(), "######");
    EXPECT_EQ(rows.selection(), "0 1 2 3 4 5");
    // Undo brings back the selection from before the select all, which was empty.
    rux_clist_undo_selection(clist);
    EXPECT_EQ(rows.shown(), "......");
    rux_clist_select_row(clist, 2, -1);
    // Making a selected row unselectable also unselects it, and the later attempt to select it has
    // no effect.
    rux_clist_set_selectable(clist, 2, FALSE);
    EXPECT_EQ(rows.shown(), "......");
    rux_clist_select_row(clist, 2, -1);
    EXPECT_EQ(rows.selection(), "");
  });
}

TEST(CList, BrowseKeepsFocusRowSelected) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(0, RUX_SELECTION_BROWSE);
    RuxCList *clist = rows.clist;
    rows.append("first", "");
    EXPECT_EQ(clist->focus_row, 0);
    EXPECT_EQ(rows.selection(), "0");
    rows.append("second", "");
    // Browse mode keeps one row selected, so unselecting all leaves row 0. Removing that row hands
    // the selection to the one that moves into its place.
    rux_clist_unselect_all(clist);
    EXPECT_EQ(rows.selection(), "0");
    rux_clist_remove(clist, 0);
    EXPECT_EQ(rows.selection(), "0");
    EXPECT_EQ(rows.text(0), "second");
  });
}

// A shown list of 40 rows in a 200 x 150 scrolled window.
struct ShownRows : Rows {
  RuxWidget *scrolled;
  // Made on the heap because the constructor body has to build the scrolled window first. Deleting
  // it destroys the window with everything in it, the list included.
  liststest::Shown *shown_window;
  explicit ShownRows(RuxSelectionMode mode, int rows = 40) : Rows(rows, mode) {
    scrolled = rux_scrolled_window_new(nullptr, nullptr);
    rux_widget_set_usize(scrolled, 200, 150);
    rux_container_add(RUX_CONTAINER(scrolled), widget);
    shown_window = new liststest::Shown(scrolled);
    drain();
  }
  ~ShownRows() { delete shown_window; }
  // Puts the pointer in the middle of a visible row.
  void point_at(int row) {
    // The visible row is a precondition: one scrolled away would put the pointer outside the list.
    // Each row takes its height plus a line of 1 pixel above it, and voffset is zero or negative.
    // With a height of 15, row 3 starts at 3 * 16 + 1 = 49, so the pointer goes to 56; scrolled by
    // 32 pixels, to 24.
    ilvoint x = 0, y = 0;
    nox_window_get_origin(clist->list_window, &x, &y);
    int top = row * (clist->row_height + 1) + 1 + clist->voffset;
    windowtest::warp_pointer(x + 20, y + top + clist->row_height / 2);
  }
  // "3" clicks row 3, "s3" Shift-clicks, "c3" Control-clicks, "p1-3"
  // presses on 1 and releases on 3, "k:Down" types a key.
  void run(const std::string &steps) {
    // Steps are separated by spaces and run in turn. Besides the forms above, "kd:shift" holds a
    // key down over the following steps until "ku:shift" lets it go.
    std::istringstream in(steps);
    for (std::string step; in >> step;) {
      // Spaces the steps out, so that "2 2" arrives as two separate clicks on the row.
      xdotool("sleep 0.3");
      if (step.rfind("k:", 0) == 0) {
        xdotool("key " + step.substr(2));
      } else if (step.rfind("kd:", 0) == 0) {
        xdotool("keydown " + step.substr(3));
      } else if (step.rfind("ku:", 0) == 0) {
        xdotool("keyup " + step.substr(3));
      } else if (step[0] == 's' || step[0] == 'c') {
        point_at(std::stoi(step.substr(1)));
        drain();
        const char *key = step[0] == 's' ? "shift" : "ctrl";
        // Key down, click and key up go out in one command, so the modifier covers just this click
        // and is not left held.
        xdotool(std::string("keydown ") + key + " click 1 keyup " + key);
      } else if (step[0] == 'p') {
        // In "p1-3" the dash is at 2, so the start row is the one character after the p and the
        // end row is what follows the dash. Rows of two digits work the same way.
        size_t dash = step.find('-');
        point_at(std::stoi(step.substr(1, dash - 1)));
        drain();
        // Press, move and release are drained one by one, so the list handles the press before the
        // pointer leaves the row.
        xdotool("mousedown 1");
        drain();
        point_at(std::stoi(step.substr(dash + 1)));
        drain();
        xdotool("mouseup 1");
      } else {
        point_at(std::stoi(step));
        drain();
        xdotool("click 1");
      }
      drain();
    }
  }
};

TEST(CListInput, SelectionModesUnderClicksAndKeys) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      RuxSelectionMode mode;
      const char *steps;
      const char *shown;
    };
    // A second click in single mode unselects, and a press released on another row selects
    // nothing. Extended mode selects from the anchor row: "2 s4 c0" is 2 to 4 plus 0, and Escape
    // undoes the Shift range back to row 1. The last two cases differ in the Shift key: held
    // throughout, the range grows from row 0 to 2; released between the arrows, it starts anew at
    // row 1 and gives just 1 and 2.
    const Case cases[] = {
        {RUX_SELECTION_SINGLE, "2", "..#..."},
        {RUX_SELECTION_SINGLE, "2 2", "......"},
        {RUX_SELECTION_SINGLE, "p1-3", "......"},
        {RUX_SELECTION_MULTIPLE, "1 3", ".#.#.."},
        {RUX_SELECTION_BROWSE, "1 k:Down k:Down", "...#.."},
        {RUX_SELECTION_EXTENDED, "2 s5", "..####"},
        {RUX_SELECTION_EXTENDED, "2 s4 c0", "#.###."},
        {RUX_SELECTION_EXTENDED, "1 s3 k:Escape", ".#...."},
        {RUX_SELECTION_EXTENDED, "p1-4", ".####."},
        {RUX_SELECTION_EXTENDED, "0 kd:shift k:Down k:Down ku:shift", "###..."},
          {RUX_SELECTION_EXTENDED, "0 k:shift+Down k:shift+Down", ".##..."},
    };
    for (const Case &c : cases) {
      // A new window for each case, so no selection, focus or anchor carries over.
      ShownRows rows(c.mode, 6);
      rows.run(c.steps);
      EXPECT_EQ(rows.shown(), c.shown) << c.mode << ": " << c.steps;
      EXPECT_FALSE(nox_pointer_is_grabbed()) << c.steps;
    }
  });
}

TEST(CListInput, ScrollingAndVisibility) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownRows rows(RUX_SELECTION_BROWSE);
    RuxCList *clist = rows.clist;
    ASSERT_GT(clist->row_height, 0);
    EXPECT_EQ(rux_clist_row_is_visible(clist, 0), RUX_VISIBILITY_FULL);
    EXPECT_EQ(rux_clist_row_is_visible(clist, 39), RUX_VISIBILITY_NONE);
    // Row 39 cannot be brought to the top, as nothing follows it to fill the page, so the value
    // stops at upper less page_size. voffset is the same amount, negated.
    rux_clist_moveto(clist, 39, -1, 0.0, 0);
    drain();
    RuxAdjustment *v = rux_clist_get_vadjustment(clist);
    EXPECT_FLOAT_EQ(v->value, v->upper - v->page_size);
    EXPECT_EQ(clist->voffset, -ilvoint(v->value));
    EXPECT_NE(rux_clist_row_is_visible(clist, 39), RUX_VISIBILITY_NONE);
    rux_clist_moveto(clist, 20, -1, 0.5, 0);
    drain();
    EXPECT_EQ(rux_clist_row_is_visible(clist, 20), RUX_VISIBILITY_FULL);
    ilvoint row = -1, column = -1;
    EXPECT_FALSE(rux_clist_get_selection_info(clist, 5, 100000, &row, &column));
    // The y counts from the top of the window and not of the list: with row 20 centred, y 5 falls
    // on a row beyond 10. A y below the last row finds nothing.
    EXPECT_TRUE(rux_clist_get_selection_info(clist, 5, 5, &row, &column));
    EXPECT_GT(row, 10);
    EXPECT_EQ(column, 0);
    // Paging down with the keyboard moves the focus and scrolls with it.
    rux_clist_moveto(clist, 0, -1, 0, 0);
    // Row 0 has to be back in view before it can be clicked. In browse mode the selection follows
    // the focus, so after two pages both name the same row.
    rows.run("0 k:Next k:Next");
    EXPECT_GT(clist->focus_row, 5);
    EXPECT_NE(rux_clist_row_is_visible(clist, clist->focus_row), RUX_VISIBILITY_NONE);
    EXPECT_EQ(rows.selection(), std::to_string(clist->focus_row));
  });
}

TEST(CListInput, ReorderDragInsideOneList) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownRows rows(RUX_SELECTION_SINGLE, 6);
    rux_clist_set_reorderable(rows.clist, TRUE);
    rows.point_at(1);
    drain();
    xdotool("mousedown 1");
    drain();
    // Moves in steps of one pixel, each drained, so that motion keeps arriving once the drag has
    // begun. The pointer stays at the top edge of row 4, which means a drop before it: r1 is taken
    // out, r2 and r3 move up, and it lands at index 3.
    for (int step = 0; step < 4; step++) {
      ilvoint x = 0, y = 0;
      nox_window_get_origin(rows.clist->list_window, &x, &y);
      int top = 4 * (rows.clist->row_height + 1) + 1;
      windowtest::warp_pointer(x + 20, y + top + step);
      drain();
    }
    xdotool("mouseup 1");
    // The drop completes some time after the button is released, so the order is awaited before it
    // is compared.
    EXPECT_TRUE(windowtest::settles([&] { return rows.order() != "r0 r1 r2 r3 r4 r5"; }));
    EXPECT_EQ(rows.order(), "r0 r2 r3 r1 r4 r5");
  });
}

TEST(CList, TallListRequestsAtMost32767) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Discarded rows(0, RUX_SELECTION_SINGLE, false);
    rux_clist_set_row_height(rows.clist, 20);
    rux_clist_freeze(rows.clist);
    // 2000 rows of 20 pixels and their lines come to about 42000, more than a signed 16-bit number
    // holds, and the request stops at 32767. The freeze holds updates back until all the rows are
    // in.
    for (int i = 0; i < 2000; i++) rows.append("r", "");
    rux_clist_thaw(rows.clist);
    RuxRequisition requisition;
    rux_widget_size_request(rows.widget, &requisition);
    EXPECT_EQ(requisition.height, 32767);
  });
}

TEST(CList, TitleButtonsCoverColumnsWithoutButtons) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Plain Rows, since the window destroys the list. Declared after it, the window also goes
    // first at the end of the scope.
    Rows rows(2, RUX_SELECTION_SINGLE, false);
    RuxCList *clist = rows.clist;
    rux_clist_set_column_title(clist, 2, "Third");
    rux_clist_column_titles_show(clist);
    for (int i = 0; i < 3; i++) rux_clist_set_column_width(clist, i, 30 + 10 * i);
    liststest::Shown shown(rows.widget);
    drain();
    RuxCListColumn *column = clist->column_info;
    EXPECT_EQ(column[1].button, nullptr);
    // Column 1 has no button, so the one before it stretches over both: for areas of 30 and 40
    // pixels, 30 + 7 + 40 + 7 = 84. The next button starts where this one ends, and column 1 shows
    // no resize handle.
    EXPECT_EQ(column[0].button->allocation.width,
              column[0].area.width + 7 + column[1].area.width + 7);
    EXPECT_TRUE(nox_window_is_visible(column[0].resize_window));
    EXPECT_FALSE(nox_window_is_visible(column[1].resize_window));
    EXPECT_TRUE(nox_window_is_visible(column[2].resize_window));
    EXPECT_EQ(column[2].button->allocation.x, column[0].button->allocation.x +
                                                  column[0].button->allocation.width);
  });
}

std::vector<int> clicked;
void note_click(RuxCList *, ilvoint column, ilvopointer) { clicked.push_back(column); }

TEST(CListInput, PassiveTitlesSwallowClicks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Rows rows(2);
    clicked.clear();
    rux_signal_connect(RUX_OBJECT(rows.widget), "click_column", RUX_SIGNAL_FUNC(note_click),
                       nullptr);
    liststest::Shown shown(rows.widget);
    RuxWidget *button = rows.clist->column_info[1].button;
    // The pointer enters the title anew each time: a passive title never
    // hears of the pointer crossing into it.
    auto click_title = [&] {
      xdotool("sleep 0.3");
      liststest::point_into(rows.clist->column_info[0].button, 5, 5);
      drain();
      liststest::point_into(button, 10, 5);
      drain();
      xdotool("click 1");
      drain();
    };
    // Passive titles neither report clicks nor take the focus. Making column 1 active again
    // restores both for that title, and the single entry in the record shows the earlier click was
    // dropped, not delayed.
    rux_clist_column_titles_passive(rows.clist);
    click_title();
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(RUX_WIDGET_CAN_FOCUS(button));
    rux_clist_column_title_active(rows.clist, 1);
    click_title();
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_TRUE(RUX_WIDGET_CAN_FOCUS(button));
  });
}

TEST(CListInput, RowsDrawTheirStateAndColours) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Rows rows(3, RUX_SELECTION_MULTIPLE);
    RuxCList *clist = rows.clist;
    // The first member is the pixel, left at 0 here. The list works it out for its own copy in the
    // row, which is why the test reads row1 and not this variable.
    NoxColor red = {0, 0xffff, 0, 0};
    rux_clist_set_background(clist, 1, &red);
    rux_clist_set_background(clist, 2, &red);
    // Row 2 has a background of its own and is selected; the selected colour has to win.
    rux_clist_select_row(clist, 2, 0);
    liststest::Shown shown(rows.widget);
    drain();
    auto pixel_in_row = [&](int row) {
      nox_flush();
      // Near the right edge and halfway down the row, clear of the cell texts, so that the pixel
      // shows the background.
      return drawtest::pixel_at(clist->list_window, clist->list_window_width - 3,
                                row * (clist->row_height + 1) + 1 + clist->row_height / 2);
    };
    RuxStyle *style = rows.widget->style;
    EXPECT_EQ(pixel_in_row(0), style->base[RUX_STATE_NORMAL].pixel);
    auto *row1 = static_cast<RuxCListRow *>(clist->row_list->next->data);
    EXPECT_EQ(pixel_in_row(1), row1->background.pixel);
    EXPECT_EQ(row1->background.pixel, 0xff0000u);
    EXPECT_EQ(pixel_in_row(2), style->bg[RUX_STATE_SELECTED].pixel);
    // The line below the last row has the active base colour.
    nox_flush();
    // With a height of 15, row 2 covers y 33 to 47, and 3 * 16 = 48 is the line beneath it.
    EXPECT_EQ(drawtest::pixel_at(clist->list_window, 5, 3 * (clist->row_height + 1)),
              style->base[RUX_STATE_ACTIVE].pixel);
  });
}

TEST(CListInput, AutoScrollTimersEndWithTheWindows) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownRows rows(RUX_SELECTION_EXTENDED);
    RuxCList *clist = rows.clist;
    rows.point_at(2);
    drain();
    xdotool("mousedown 1");
    drain();
    ilvoint x = 0, y = 0;
    nox_window_get_origin(clist->list_window, &x, &y);
    // Dragging 30 pixels below the list starts the timer that scrolls it, as 40 rows leave plenty
    // to scroll.
    windowtest::warp_pointer(x + 20, y + clist->list_window_height + 30);
    EXPECT_TRUE(windowtest::settles([&] { return clist->vscroll_timer != 0; }));
    // Unrealized while the button is still down and the timer runs. Both timers and the pointer
    // grab have to end here, since they would otherwise outlive the windows they work on.
    rux_widget_unrealize(rows.widget);
    EXPECT_EQ(clist->vscroll_timer, 0u);
    EXPECT_EQ(clist->hscroll_timer, 0u);
    EXPECT_FALSE(nox_pointer_is_grabbed());
    // Lets go of the real button, which would otherwise stay pressed on the server.
    xdotool("mouseup 1");
    drain();
  });
}

// Tab walks the titles and then the body; Shift+Tab enters the body first.
TEST(CListInput, FocusMovesBetweenTitlesAndBody) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Rows rows(3, RUX_SELECTION_BROWSE);
    RuxCList *clist = rows.clist;
    liststest::Shown shown(rows.widget);
    RuxContainer *window = RUX_CONTAINER(shown.window);
    auto focused = [&]() -> std::string {
      RuxWidget *focus = reinterpret_cast<RuxWindow *>(shown.window)->focus_widget;
      if (focus == rows.widget) return "body";
      for (int i = 0; i < 3; i++)
        if (focus == clist->column_info[i].button) return "title " + std::to_string(i);
      return focus ? "other" : "none";
    };
    std::vector<std::string> forward;
    for (int i = 0; i < 5; i++) {
      // Zero means the focus found no further place inside the window, which is the fifth step
      // here, after three titles and the body.
      bool moved = rux_container_focus(window, RUX_DIR_TAB_FORWARD) != 0;
      forward.push_back(moved ? focused() : "left");
    }
    EXPECT_EQ(forward,
              (std::vector<std::string>{"title 0", "title 1", "title 2", "body", "left"}));
    EXPECT_EQ(rows.selection(), "0");
  });
  // Starts over in a window where nothing has the focus yet, so that the backward step enters from
  // outside.
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Rows rows(3, RUX_SELECTION_BROWSE);
    liststest::Shown shown(rows.widget);
    EXPECT_NE(rux_container_focus(RUX_CONTAINER(shown.window), RUX_DIR_TAB_BACKWARD), 0);
    EXPECT_EQ(reinterpret_cast<RuxWindow *>(shown.window)->focus_widget, rows.widget);
  });
}

// Dragging a column's resize handle: the width follows the pointer and
// stops at the column's minimum.
TEST(CListInput, ResizeHandleDrag) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Rows rows(3);
    RuxCList *clist = rows.clist;
    rux_clist_set_column_width(clist, 0, 60);
    rux_clist_set_column_min_width(clist, 0, 20);
    liststest::Shown shown(rows.widget);
    auto drag_handle = [&](int dx) {
      xdotool("sleep 0.3");
      ilvoint x = 0, y = 0;
      nox_window_get_origin(clist->column_info[0].resize_window, &x, &y);
      windowtest::warp_pointer(x + 3, y + 3);
      drain();
      xdotool("mousedown 1");
      drain();
      EXPECT_TRUE(clist->flags & RUX_CLIST_RESIZING_COLUMN);
      // Held to 1 at least, so the pointer stays on the screen. With the handle near x 90, a drag
      // by -200 would aim at about -107 and goes to 1 instead, still far enough left to ask for
      // less than the minimum of 20.
      windowtest::warp_pointer(std::max(1, x + 3 + dx), y + 3);
      drain();
      xdotool("mouseup 1");
      drain();
      EXPECT_FALSE(clist->flags & RUX_CLIST_RESIZING_COLUMN);
      EXPECT_FALSE(nox_pointer_is_grabbed());
    };
    drag_handle(30);
    // Starting from 60, a drag by 30 gives 90; one pixel either way is allowed.
    EXPECT_NEAR(clist->column_info[0].width, 90, 1);
    drag_handle(-200);  // to the screen's left edge, past the minimum
    EXPECT_EQ(clist->column_info[0].width, 20);
  });
}

// A list wider than its window scrolls sideways, titles and all.
TEST(CListInput, HorizontalScrollingMovesTheTitles) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ShownRows rows(RUX_SELECTION_BROWSE, 5);
    RuxCList *clist = rows.clist;
    // Three columns of 150 pixels cannot fit into the 200 of the scrolled window.
    for (int i = 0; i < 3; i++) rux_clist_set_column_width(clist, i, 150);
    drain();
    RuxAdjustment *h = rux_clist_get_hadjustment(clist);
    ASSERT_GT(h->upper, h->page_size);
    RuxWidget *last_title = clist->column_info[2].button;
    ilvoint title_x = last_title->allocation.x;
    // Row -1 leaves the vertical position alone. hoffset is negative once scrolled, so adding it
    // to the title's old x gives its new place.
    rux_clist_moveto(clist, -1, 2, 0, 0);
    drain();
    EXPECT_GT(h->value, 0);
    EXPECT_EQ(clist->hoffset, -ilvoint(h->value));
    EXPECT_EQ(last_title->allocation.x, title_x + clist->hoffset);
    // The click gives the list the keyboard focus before Home is typed; End in the next run still
    // relies on it.
    rows.run("1 k:Home");
    EXPECT_EQ(h->value, 0);
    EXPECT_EQ(last_title->allocation.x, title_x);
    rows.run("k:End");
    EXPECT_FLOAT_EQ(h->value, h->upper - h->page_size);
  });
}

}  // namespace
