// Tables: the request and the allocation along both axes (single-cell and
// spanning children, the homogeneous rule, expanding, shrinking and empty
// columns, spacing, padding, the border), growing and cutting the grid,
// child and object arguments, and the checks of the public functions.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "support/logcapture.h"

// Lays out tables of fixed-size children and checks requests, positions, grid counts and logged
// checks. The layouts in grids() are written along one axis only; check_grids() attaches them as
// columns or as rows, so both directions are held to the same numbers. The other tests drive the
// public calls and the child and object arguments, then read the table's fields: the grid follows
// the children's end lines, and refused values must leave it as it was. Each test starts the
// toolkit inside ruxtest::in_child() before it makes a widget.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

// Plain ints, since E | F is an int in C++ anyway; check_grids() casts the result back to
// RuxAttachOptions.
constexpr int E = RUX_EXPAND, S = RUX_SHRINK, F = RUX_FILL;

// A child as seen along the axis under test; across it, each child sits
// in the lines given and asks for 10, filling without expanding.
struct Cell {
  // Lines count from 0 and bound the columns: a child from 0 to 3 covers columns 0, 1 and 2.
  int start, end;  // lines along the axis
  int across_start, across_end;
  // want leaves out the padding, which is added on both sides: 4 with padding 3 asks for 4 + 2 * 3
  // = 10.
  int want, options, padding;
  bool visible;
};

// Measured from the table's own corner, so the border counts in pos: border 3 and padding 2 put
// the first child at 5.
struct Place {
  int pos, size;
};

struct Grid {
  const char *name;
  // Gives the columns one common size. A child of 30 over two columns needs 15 from each, so a
  // third column that asked for 4 becomes 15 too and the request is 45.
  bool homogeneous;
  // Spacing sits between neighbouring columns, beside an empty one as well: 10 + 5 + 0 + 5 + 10 =
  // 30.
  int spacing, border;
  std::vector<Cell> cells;
  // Leaves out the border, which check_grids() adds twice: 14 + 4 + 10 = 28 with a border of 3
  // makes a request of 34.
  int requested;
  // Includes the border. The difference from the request goes to columns that may expand or
  // shrink; where none may, sizes stay as requested, even past the end as with 100 asked and 60
  // given.
  int length;                 // the allocation along the axis
  std::vector<Place> places;  // of the visible cells, in the order given
};

// Shares are whole numbers: a column takes what is left divided by the columns still to be served.
// An extra 5 over two columns is 2 then 3; over three it is 1, 2, 2. A missing 40 takes 20 from
// each of two columns: 50 becomes 30, but 10 stops at 1, and the 11 it could not give is not asked
// of the other. In the border case 60 - 6 - 28 leaves 26 for the second column, which is then 36
// wide from 21, and its child of 10 sits at 21 + 13 = 34.
const std::vector<Grid> &grids() {
  static const std::vector<Grid> cases = {
      {"expanding columns share the extra, the last takes the rest", false, 0, 0,
       {{0, 1, 0, 1, 10, E | F, 0, true}, {1, 2, 0, 1, 10, E | F, 0, true}},
       20, 25, {{0, 12}, {12, 13}}},
      {"a spanning child widens its columns from the left, the rest collecting late", false, 0,
       0,
       {{0, 1, 0, 1, 10, F, 0, true}, {1, 2, 0, 1, 10, F, 0, true}, {2, 3, 0, 1, 10, F, 0, true},
        {0, 3, 1, 2, 35, F, 0, true}},
       35, 35, {{0, 11}, {11, 12}, {23, 12}, {0, 35}}},
      {"shrinkable columns give up the missing space evenly", false, 0, 0,
       {{0, 1, 0, 1, 50, S | F, 0, true}, {1, 2, 0, 1, 50, S | F, 0, true}},
       100, 60, {{0, 30}, {30, 30}}},
      {"a column bottoms out at 1 and does not pass its share on", false, 0, 0,
       {{0, 1, 0, 1, 10, S | F, 0, true}, {1, 2, 0, 1, 50, S | F, 0, true}},
       60, 20, {{0, 1}, {1, 30}}},
      {"a spanning child that may not shrink keeps its columns", false, 0, 0,
       {{0, 1, 0, 1, 50, S | F, 0, true}, {1, 2, 0, 1, 50, S | F, 0, true},
        {0, 2, 1, 2, 10, F, 0, true}},
       100, 60, {{0, 50}, {50, 50}, {0, 100}}},
      {"a spanning expanding child makes columns without expanders expand", false, 0, 0,
       {{0, 1, 0, 1, 10, F, 0, true}, {1, 2, 0, 1, 10, F, 0, true},
        {0, 2, 1, 2, 10, E | F, 0, true}},
       20, 40, {{0, 20}, {20, 20}, {0, 40}}},
      {"homogeneous without an expanding column keeps the common size", true, 0, 0,
       {{0, 1, 0, 1, 10, F, 0, true}, {1, 2, 0, 1, 30, F, 0, true}},
       60, 200, {{0, 30}, {30, 30}}},
      {"homogeneous with an expanding column splits the whole width", true, 0, 0,
       {{0, 1, 0, 1, 5, E | F, 0, true}, {1, 2, 0, 1, 5, F, 0, true},
        {2, 3, 0, 1, 5, F, 0, true}},
       15, 100, {{0, 33}, {33, 33}, {66, 34}}},
      {"homogeneous shares spanning growth among all columns", true, 0, 0,
       {{0, 1, 0, 1, 4, F, 0, true}, {1, 3, 1, 2, 30, F, 0, true}},
       45, 45, {{0, 15}, {15, 30}}},
      {"spacing, border and padding; an unfilled child is centred at its request", false, 4, 3,
       {{0, 1, 0, 1, 10, F, 2, true}, {1, 2, 0, 1, 10, E, 0, true}},
       28, 60, {{5, 10}, {34, 10}}},
      {"an empty column neither expands nor shrinks but keeps its spacing", false, 5, 0,
       {{0, 1, 0, 1, 10, E | F, 0, true}, {2, 3, 0, 1, 10, E | F, 0, true}},
       30, 50, {{0, 20}, {30, 20}}},
      {"a hidden child takes no room", false, 0, 0,
       {{0, 1, 0, 1, 99, E | F, 0, false}, {1, 2, 0, 1, 10, F, 0, true}},
       10, 10, {{0, 10}}},
      {"a filled child with too much padding still gets 1", false, 0, 0,
       {{0, 1, 0, 1, 4, S | F, 3, true}},
       10, 4, {{1, 1}}},
  };
  return cases;
}

// Runs the layouts along x or along y by swapping the two axes in the calls. The table starts at 1
// by 1, so attaching the cells is also what makes the further rows and columns.
void check_grids(bool along_x) {
  for (const Grid &g : grids()) {
    auto *table = RUX_TABLE(rux_table_new(1, 1, g.homogeneous));
    rux_container_set_border_width(RUX_CONTAINER(table), ilvouint(g.border));
    std::vector<RuxWidget *> shown;
    for (const Cell &c : g.cells) {
      RuxWidget *leaf = along_x ? fixed_leaf(c.want, 10) : fixed_leaf(10, c.want);
      if (!c.visible) rux_widget_hide(leaf);
      auto along = RuxAttachOptions(c.options), across = RuxAttachOptions(RUX_FILL);
      ilvouint pad = ilvouint(c.padding);
      if (along_x)
        rux_table_attach(table, leaf, ilvouint(c.start), ilvouint(c.end),
                         ilvouint(c.across_start), ilvouint(c.across_end), along, across, pad, 0);
      else
        rux_table_attach(table, leaf, ilvouint(c.across_start), ilvouint(c.across_end),
                         ilvouint(c.start), ilvouint(c.end), across, along, 0, pad);
      // Hidden cells have no entry in places, so they are left out here to keep the two lists in
      // step.
      if (c.visible) shown.push_back(leaf);
    }
    if (along_x)
      rux_table_set_col_spacings(table, ilvouint(g.spacing));
    else
      rux_table_set_row_spacings(table, ilvouint(g.spacing));
    RuxWidget *widget = RUX_WIDGET(table);
    RuxRequisition size = request(widget);
    EXPECT_EQ(along_x ? size.width : size.height, g.requested + 2 * g.border) << g.name;
    // The origins differ and are not 0, so a position that ignored its origin or used the other
    // axis would show.
    RuxAllocation area = {100, 200, ilvouint16(along_x ? g.length : 300),
                          ilvouint16(along_x ? 300 : g.length)};
    rux_widget_size_allocate(widget, &area);
    // Stops before the indexing below could run past places; the grids after this one are then not
    // checked.
    ASSERT_EQ(shown.size(), g.places.size()) << g.name;
    for (size_t i = 0; i < shown.size(); i++) {
      const RuxAllocation &a = shown[i]->allocation;
      EXPECT_EQ(along_x ? a.x - 100 : a.y - 200, g.places[i].pos) << g.name << ", child " << i;
      EXPECT_EQ(along_x ? a.width : a.height, g.places[i].size) << g.name << ", child " << i;
    }
    discard(widget);
  }
}

TEST(Table, ColumnLayouts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_grids(true);
  });
}

TEST(Table, RowLayouts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_grids(false);
  });
}

TEST(Table, TheGridGrowsForChildrenAndNeverCutsThem) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // A count of 0 is raised to 1.
    auto *table = RUX_TABLE(rux_table_new(0, 0, FALSE));
    EXPECT_EQ(table->nrows, 1);
    EXPECT_EQ(table->ncols, 1);
    rux_table_set_col_spacings(table, 7);
    rux_table_attach_defaults(table, fixed_leaf(1, 1), 3, 5, 0, 4);
    EXPECT_EQ(table->ncols, 5);
    EXPECT_EQ(table->nrows, 4);
    // The spacing reaches the columns made later; the one that was last
    // when it was set kept its own.
    EXPECT_EQ(table->cols[0].spacing, 0);
    // Column 4 has the spacing too, though it is the last one now.
    for (int i = 1; i < 5; i++) EXPECT_EQ(table->cols[i].spacing, 7) << "column " << i;

    rux_table_resize(table, 1, 1);
    EXPECT_EQ(table->nrows, 4) << "the child still needs its rows";
    EXPECT_EQ(table->ncols, 5);
    rux_table_resize(table, 6, 5);
    EXPECT_EQ(table->nrows, 6);
    // No row spacing has been set so far, so new rows start with 0.
    EXPECT_EQ(table->rows[5].spacing, 0);

    // The object arguments go through the same calls.
    rux_widget_set(RUX_WIDGET(table), "n_columns", 8u, "row_spacing", 3u, "homogeneous", TRUE,
                   NULL);
    EXPECT_EQ(table->ncols, 8);
    EXPECT_EQ(table->rows[0].spacing, 3);
    EXPECT_EQ(table->rows[5].spacing, 0) << "the last row keeps its own";
    EXPECT_EQ(table->homogeneous, 1u);
    RuxArg args[2] = {};
    args[0].name = const_cast<ilvochar *>("n_rows");
    args[1].name = const_cast<ilvochar *>("column_spacing");
    rux_widget_getv(RUX_WIDGET(table), 2, args);
    EXPECT_EQ(RUX_VALUE_UINT(args[0]), 6u);
    // This is the spacing last set for the whole table, although column 0 itself has 0.
    EXPECT_EQ(RUX_VALUE_UINT(args[1]), 7u);
    discard(RUX_WIDGET(table));
  });
}

// Fetches one child argument through the container's generic call and reads it as unsigned without
// looking at its type, which suits the line, option and padding arguments used below.
ilvouint child_uint(RuxTable *table, RuxWidget *child, const char *name) {
  RuxArg arg = {};
  arg.name = const_cast<ilvochar *>(name);
  rux_container_child_getv(RUX_CONTAINER(table), child, 1, &arg);
  return RUX_VALUE_UINT(arg);
}

TEST(Table, ChildArgumentsMoveLinesAndKeepSpansValid) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    auto *table = RUX_TABLE(rux_table_new(2, 2, FALSE));
    RuxWidget *child = fixed_leaf(1, 1);
    rux_table_attach(table, child, 0, 1, 0, 1, RUX_FILL, RuxAttachOptions(RUX_EXPAND | RUX_SHRINK),
                     1, 2);
    RuxContainer *container = RUX_CONTAINER(table);

    rux_container_child_set(container, child, "left_attach", 6u, NULL);
    EXPECT_EQ(child_uint(table, child, "left_attach"), 6u);
    EXPECT_EQ(child_uint(table, child, "right_attach"), 7u) << "pushed to the far side";
    EXPECT_EQ(table->ncols, 7);
    EXPECT_EQ(table->nrows, 2) << "rows stay";

    // An end line of 0 would leave no line for the start.
    rux_container_child_set(container, child, "right_attach", 0u, "bottom_attach", 0u, NULL);
    EXPECT_EQ(child_uint(table, child, "right_attach"), 7u) << "0 is ignored";
    EXPECT_EQ(child_uint(table, child, "bottom_attach"), 1u);

    // The right line at 3 falls below the left one at 6, so the left moves to 3 - 1 = 2. The top
    // line at 0 is already before 4 and stays. Columns are not cut back: the table still has 7
    // further down.
    rux_container_child_set(container, child, "right_attach", 3u, "bottom_attach", 4u, NULL);
    EXPECT_EQ(child_uint(table, child, "left_attach"), 2u) << "pulled before the right line";
    EXPECT_EQ(child_uint(table, child, "top_attach"), 0u);
    EXPECT_EQ(table->nrows, 4);

    // Passes the bottom line at 4, which moves to 10 and takes the row count with it.
    rux_container_child_set(container, child, "top_attach", 9u, NULL);
    EXPECT_EQ(child_uint(table, child, "bottom_attach"), 10u);
    EXPECT_EQ(table->nrows, 10);

    // Grid lines are 16-bit: a line past 65535 (or a start line that
    // leaves no room for its end) is refused and the table stays as it was.
    {
      ruxtest::LogCapture log;
      struct Refused {
        const char *name;
        ilvouint line;
        // A start line needs one more line for its end, so 65535 is already too far for it, while
        // an end line may be 65535 itself.
        const char *check;
      } refused[] = {{"left_attach", 65535u, "line < 0xffff"},
                     {"top_attach", 70000u, "line < 0xffff"},
                     {"right_attach", 65536u, "line <= 0xffff"},
                     {"bottom_attach", 0xffffffffu, "line <= 0xffff"}};
      for (const Refused &r : refused) {
        // Two pairs of cases share a message, so an entry from an earlier round must not satisfy
        // this one.
        log.clear();
        rux_container_child_set(container, child, r.name, r.line, NULL);
        EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + r.check + "' failed"))
            << r.name << log.dump();
      }
      EXPECT_EQ(child_uint(table, child, "left_attach"), 2u);
      EXPECT_EQ(child_uint(table, child, "right_attach"), 3u);
      EXPECT_EQ(child_uint(table, child, "top_attach"), 9u);
      EXPECT_EQ(child_uint(table, child, "bottom_attach"), 10u);
      EXPECT_EQ(table->ncols, 7);
      EXPECT_EQ(table->nrows, 10);
    }

    EXPECT_EQ(child_uint(table, child, "x_options"), ilvouint(RUX_FILL));
    EXPECT_EQ(child_uint(table, child, "y_options"), ilvouint(RUX_EXPAND | RUX_SHRINK));
    // Of 0x10005 only the low 16 bits are kept, which is 5.
    rux_container_child_set(container, child, "y_options", RUX_FILL, "x_padding", 0x10005u,
                            NULL);
    EXPECT_EQ(child_uint(table, child, "y_options"), ilvouint(RUX_FILL));
    EXPECT_EQ(child_uint(table, child, "x_options"), ilvouint(RUX_FILL)) << "the other axis stays";
    EXPECT_EQ(child_uint(table, child, "x_padding"), 5u);
    EXPECT_EQ(child_uint(table, child, "y_padding"), 2u);

    // A stranger is neither read nor written.
    RuxWidget *stranger = fixed_leaf(1, 1);
    // The class methods are called directly, to hand them a child that is not in this table and an
    // argument id they do not know.
    auto *klass = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_TABLE));
    RuxArg arg = {};
    // A real type and a marker value, so that the checks below show whether either was written.
    arg.type = RUX_TYPE_UINT;
    RUX_VALUE_UINT(arg) = 77;
    klass->get_child_arg(container, stranger, &arg, 1);
    EXPECT_EQ(RUX_VALUE_UINT(arg), 77u);
    klass->set_child_arg(container, stranger, &arg, 1);
    // The child is a real one this time, so it is the unknown id that turns the type invalid.
    klass->get_child_arg(container, child, &arg, 99);
    EXPECT_EQ(arg.type, RUX_TYPE_INVALID);
    discard(stranger);
    discard(RUX_WIDGET(table));
  });
}

TEST(Table, AttachingToAShownTableMapsTheChildAndLaysItOut) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    auto *table = RUX_TABLE(rux_table_new(1, 1, FALSE));
    rux_container_add(RUX_CONTAINER(window), RUX_WIDGET(table));
    rux_table_attach_defaults(table, fixed_leaf(30, 20), 0, 1, 0, 1);
    rux_widget_show_all(window);
    // The table has to be mapped before the attach calls below, which are expected to realize and
    // map the new children at once.
    ASSERT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(table); }));

    RuxWidget *shown = fixed_leaf(10, 20), *hidden = fixed_leaf(10, 10);
    rux_widget_hide(hidden);
    rux_table_attach(table, shown, 1, 2, 0, 1, RUX_FILL, RUX_FILL, 0, 0);
    rux_table_attach(table, hidden, 2, 3, 0, 1, RUX_FILL, RUX_FILL, 0, 0);
    EXPECT_TRUE(RUX_WIDGET_MAPPED(shown));
    EXPECT_TRUE(RUX_WIDGET_REALIZED(hidden));
    EXPECT_FALSE(RUX_WIDGET_MAPPED(hidden));
    // The first column is 30 wide, so the second starts at 30. The layout follows after the attach
    // call returns and is waited for.
    EXPECT_TRUE(windowtest::settles([&] { return shown->allocation.x == 30; }))
        << shown->allocation.x;
    // 30 + 10; the hidden child in the third column adds nothing.
    EXPECT_EQ(RUX_WIDGET(table)->requisition.width, 40);

    // Removing a visible child gives its room back.
    rux_container_remove(RUX_CONTAINER(table), shown);
    EXPECT_TRUE(windowtest::settles([&] { return RUX_WIDGET(table)->requisition.width == 30; }));
    rux_widget_destroy(window);
  });
}

std::vector<std::string> visited;

void visit(RuxWidget *widget, ilvopointer data) {
  // The name is copied before the removal, which may free the widget.
  visited.push_back(widget->name);
  // A non-null data is the container being walked, from which the current child is removed in
  // mid-walk.
  if (data) rux_container_remove(RUX_CONTAINER(data), widget);
}

TEST(Table, AddWalkAndRemove) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *table = rux_table_new(1, 1, FALSE);
    for (const char *name : {"a", "b", "c"}) {
      RuxWidget *leaf = fixed_leaf(5, 5);
      rux_widget_set_name(leaf, name);
      rux_container_add(RUX_CONTAINER(table), leaf);
    }
    RuxTableChild *newest = static_cast<RuxTableChild *>(RUX_TABLE(table)->children->data);
    EXPECT_EQ(newest->right_attach, 1);
    EXPECT_TRUE(newest->xexpand && newest->xfill && !newest->xshrink);
    // Newest first, and the walk survives removing the child it is at.
    rux_container_forall(RUX_CONTAINER(table), visit, table);
    EXPECT_EQ(visited, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(RUX_TABLE(table)->children, nullptr);
    discard(table);
  });
}

TEST(Table, FunctionsCheckTheirArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    auto *table = RUX_TABLE(rux_table_new(2, 2, FALSE));
    RuxWidget *other = rux_table_new(1, 1, FALSE);
    RuxWidget *child = fixed_leaf(1, 1);
    // Gives child a parent, which is why the first attach below is refused.
    rux_container_add(RUX_CONTAINER(other), child);
    RuxWidget *loose = fixed_leaf(1, 1);
    ruxtest::LogCapture log;

    rux_table_attach_defaults(table, child, 0, 1, 0, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `child->parent == NULL' failed"));
    // A child covers at least one column, so equal lines are refused just as crossed ones are.
    rux_table_attach_defaults(table, loose, 1, 1, 0, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `left_attach < right_attach' failed"));
    rux_table_attach_defaults(table, loose, 0, 1, 2, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `top_attach < bottom_attach' failed"));
    rux_table_attach_defaults(table, loose, 0, 70000, 0, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `right_attach <= 0xffff' failed"));
    // The refused attaches left neither a child nor a larger grid behind.
    EXPECT_EQ(table->children, nullptr);
    EXPECT_EQ(table->ncols, 2);

    // Counts are 16-bit: more rows or columns are refused, not clamped, by
    // the calls and by the object arguments alike.
    EXPECT_EQ(rux_table_new(65536, 1, FALSE), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `rows <= 0xffff' failed"));
    EXPECT_EQ(rux_table_new(1, 100000, FALSE), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `columns <= 0xffff' failed"));
    rux_table_resize(table, 3, 65536);
    rux_widget_set(RUX_WIDGET(table), "n_rows", 70000u, NULL);
    rux_widget_set(RUX_WIDGET(table), "n_columns", 0xffffffffu, NULL);
    // Four attaches, then two new tables, one resize and two object arguments.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 4u + 5u) << log.dump();
    EXPECT_EQ(table->nrows, 2);
    EXPECT_EQ(table->ncols, 2);
    RuxWidget *widest = rux_table_new(1, 65535, FALSE);
    EXPECT_EQ(RUX_TABLE(widest)->ncols, 65535) << "the largest count is still taken";
    discard(widest);

    // Spacing lies after a row, and row 1 of 2 has no row after it.
    rux_table_set_row_spacing(table, 1, 4);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `row + 1 < table->nrows' failed"));
    // In unsigned int arithmetic UINT_MAX + 1 wraps to 0, which is less than 2, so this column
    // number is refused only if the check does not wrap.
    rux_table_set_col_spacing(table, UINT_MAX, 4);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `column + 1 < table->ncols' failed"));
    EXPECT_EQ(table->rows[1].spacing, 0);
    // Column 0 has a neighbour, so this one is taken and logs nothing.
    rux_table_set_col_spacing(table, 0, 4);
    EXPECT_EQ(table->cols[0].spacing, 4);

    rux_table_resize(reinterpret_cast<RuxTable *>(loose), 2, 2);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_TABLE (table)' failed"));
    rux_table_set_homogeneous(nullptr, TRUE);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `table != NULL' failed"));
    // The nine from above, two spacings and two bad table pointers.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 13u) << log.dump();
    discard(loose);
    discard(other);
    discard(RUX_WIDGET(table));
  });
}

}  // namespace
