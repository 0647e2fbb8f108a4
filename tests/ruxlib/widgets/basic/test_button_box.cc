// Button boxes: the common cell, each layout's request and placement
// along both axes, the settings falling back on the process-wide and the
// subclass defaults, the layout checks, and setters that leave the
// current layout alone until something else asks for a new size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "support/logcapture.h"

// Runs tables of children, settings and allocations through real button boxes and compares the
// requested size and the visible cells with fixed numbers. check_cases builds a fresh box for each
// row, asks for its size, then allocates it and reads the children's allocations. The other tests
// change the defaults, pass layouts out of range and alter a box already on screen, reading the
// outcome from getters, requests, allocations or the log. Many figures rest on the built-in
// defaults: cells of 85 by 27, inner padding 7 and 0, spacing 30 across and 10 down.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

// The size a leaf asks for by itself. The cell adds the inner padding on both sides, so a width of
// 40 with padding 7 counts as 54.
struct Kid {
  int width, height;
  bool visible = true;
};

struct Rect {
  int x, y, width, height;
};

// One box to build and the outcome to expect. The request includes border and gaps, while cells
// has one rectangle for each visible kid, in packing order.
struct Case {
  const char *name;
  RuxButtonBoxStyle layout;
  int spacing;                // -1: the subclass default
  int min_width, min_height;  // -1: the process-wide default
  int ipad_x, ipad_y;
  int border;
  std::vector<Kid> kids;
  int alloc_width, alloc_height;
  int request_width, request_height;
  std::vector<Rect> cells;  // of the visible kids, relative to the allocation
};

const RuxButtonBoxStyle SPREAD = RUX_BUTTONBOX_SPREAD, EDGE = RUX_BUTTONBOX_EDGE,
                        START = RUX_BUTTONBOX_START, END = RUX_BUTTONBOX_END;
// Small enough for the default minimum to decide: 40 + 2 * 7 = 54 is below 85, and 15 is below 27.
const std::vector<Kid> three_small = {{40, 15}, {40, 15}, {40, 15}};

// Edge has one gap fewer than cells: three ask for 3 * 85 + 2 * 30 = 315, and at 415 each gap
// grows to (415 - 255) / 2 = 80. Spread adds a gap at both ends: 255 + 4 * 30 = 375, and at 415
// each is 160 / 4 = 40. Start and end keep the set spacing and leave the surplus on one side, so
// the last end cell starts at 400 - 3 - 85 = 312. At 200 the edge gap is -55 / 2 = -27, which puts
// the second cell at 58, not 57.
const std::vector<Case> horizontal_cases = {
    {"edge: the minimum cell wins, first and last against the edges", EDGE, -1, -1, -1, -1, -1,
     0, three_small, 415, 27, 315, 27, {{0, 0, 85, 27}, {165, 0, 85, 27}, {330, 0, 85, 27}}},
    {"spread: equal gaps around the cells, centred across", SPREAD, -1, -1, -1, -1, -1, 0,
     three_small, 415, 47, 375, 27, {{40, 10, 85, 27}, {165, 10, 85, 27}, {290, 10, 85, 27}}},
    {"start: the spacing and the border", START, 5, -1, -1, -1, -1, 3, three_small, 400, 40,
     271, 33, {{3, 6, 85, 27}, {93, 6, 85, 27}, {183, 6, 85, 27}}},
    {"end: the row ends at the far border", END, 5, -1, -1, -1, -1, 3, three_small, 400, 40,
     271, 33, {{132, 6, 85, 27}, {222, 6, 85, 27}, {312, 6, 85, 27}}},
    {"edge: a single cell is centred in the whole allocation", EDGE, -1, -1, -1, -1, -1, 4,
     {{40, 15}}, 200, 27, 93, 35, {{57, 0, 85, 27}}},
    {"the largest child plus its inner padding sets the cell", EDGE, -1, -1, -1, 5, 4, 0,
     {{100, 20}, {10, 10}}, 250, 28, 250, 28, {{0, 0, 110, 28}, {140, 0, 110, 28}}},
    {"a hidden child neither takes a cell nor widens it", EDGE, -1, -1, -1, -1, -1, 0,
     {{40, 15}, {200, 200, false}, {40, 15}}, 200, 27, 200, 27,
     {{0, 0, 85, 27}, {115, 0, 85, 27}}},
    {"the box's own minimum size", EDGE, -1, 50, 20, -1, -1, 0, {{10, 10}, {10, 10}}, 150, 20,
     130, 20, {{0, 0, 50, 20}, {100, 0, 50, 20}}},
    {"too narrow: the gaps turn negative, truncated toward zero", EDGE, -1, -1, -1, -1, -1, 0,
     three_small, 200, 27, 315, 27, {{0, 0, 85, 27}, {58, 0, 85, 27}, {116, 0, 85, 27}}},
    {"no visible child asks for the border only", EDGE, -1, -1, -1, -1, -1, 4,
     {{40, 15, false}}, 100, 30, 8, 8, {}},
};

// The default spacing is 10 here: three cells ask for 3 * 27 + 2 * 10 = 101, and a height of 121
// widens the gaps to (121 - 81) / 2 = 20, giving 0, 47 and 94. Across, the spare width is halved
// and truncated, (100 - 85) / 2 = 7. With end, the last cell starts at 200 - 2 - 27 = 171 and the
// others step back by 27 + 4. A lone spread cell asks for 27 + 2 * 10 = 47.
const std::vector<Case> vertical_cases = {
    {"edge: cells from top to bottom, centred across", EDGE, -1, -1, -1, -1, -1, 0, three_small,
     100, 121, 85, 101, {{7, 0, 85, 27}, {7, 47, 85, 27}, {7, 94, 85, 27}}},
    {"end: the column ends at the bottom border", END, 4, -1, -1, -1, -1, 2, three_small, 90,
     200, 89, 93, {{2, 109, 85, 27}, {2, 140, 85, 27}, {2, 171, 85, 27}}},
    {"spread: a single cell with a gap above and below", SPREAD, -1, -1, -1, -1, -1, 0,
     {{40, 15}}, 85, 101, 85, 47, {{0, 37, 85, 27}}},
    {"edge: a single cell is centred", EDGE, -1, -1, -1, -1, -1, 0, {{40, 15}}, 85, 60, 85, 27,
     {{0, 16, 85, 27}}},
};

// The constructor is an argument so that the same checks serve rows and columns. The ASSERT on the
// cell count returns from this function and leaves the remaining cases unchecked, while a failed
// EXPECT names its case and goes on.
void check_cases(const std::vector<Case> &cases, RuxWidget *(*make)()) {
  for (const Case &c : cases) {
    RuxWidget *box = make();
    auto *bbox = RUX_BUTTON_BOX(box);
    rux_button_box_set_layout(bbox, c.layout);
    // A new box already reports -1 as its spacing, so the setter is left out for that value; the
    // size and padding setters below are handed the -1 itself.
    if (c.spacing != -1) rux_button_box_set_spacing(bbox, c.spacing);
    rux_button_box_set_child_size(bbox, c.min_width, c.min_height);
    rux_button_box_set_child_ipadding(bbox, c.ipad_x, c.ipad_y);
    rux_container_set_border_width(RUX_CONTAINER(box), ilvouint(c.border));
    std::vector<RuxWidget *> visible;
    // Remembers a single leaf, the last one hidden; no case in the tables has more than one.
    RuxWidget *hidden = nullptr;
    for (const Kid &kid : c.kids) {
      // The cells are compared in packing order, so even with pack_end the first leaf must get the
      // first cell.
      RuxWidget *leaf = fixed_leaf(kid.width, kid.height);
      // Packing options play no part.
      rux_box_pack_end(RUX_BOX(box), leaf, FALSE, FALSE, 9);
      if (kid.visible)
        visible.push_back(leaf);
      else
        rux_widget_hide(hidden = leaf);
    }
    RuxRequisition size = request(box);
    EXPECT_EQ(size.width, c.request_width) << c.name;
    EXPECT_EQ(size.height, c.request_height) << c.name;
    // A marker position outside the area allocated below: an x still at -1 afterwards shows that
    // the box skipped this child.
    if (hidden) hidden->allocation = {-1, -1, 1, 1};
    // The origin is off zero and differs between the axes, so a box that left it out or swapped x
    // and y would miss the expected cells. The loop subtracts it again.
    RuxAllocation area = {10, 20, ilvouint16(c.alloc_width), ilvouint16(c.alloc_height)};
    rux_widget_size_allocate(box, &area);
    ASSERT_EQ(visible.size(), c.cells.size()) << c.name;
    for (size_t i = 0; i < visible.size(); i++) {
      const RuxAllocation &a = visible[i]->allocation;
      const Rect &want = c.cells[i];
      EXPECT_EQ(a.x - 10, want.x) << c.name << ", cell " << i;
      EXPECT_EQ(a.y - 20, want.y) << c.name << ", cell " << i;
      EXPECT_EQ(a.width, want.width) << c.name << ", cell " << i;
      EXPECT_EQ(a.height, want.height) << c.name << ", cell " << i;
    }
    if (hidden) {
      EXPECT_EQ(hidden->allocation.x, -1) << c.name << ": hidden child allocated";
    }
    discard(box);
  }
}

TEST(ButtonBox, HorizontalLayouts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_cases(horizontal_cases, rux_hbutton_box_new);
  });
}

TEST(ButtonBox, VerticalLayouts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_cases(vertical_cases, rux_vbutton_box_new);
  });
}

// Follows the lookup of a setting: the box's own value, then the default, and for the layout edge
// as the last resort. The steps build on each other, and the built-in defaults have to be read
// before the setters replace them.
TEST(ButtonBox, SettingsFallBackOnTheDefaults) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *hbox = rux_hbutton_box_new();
    auto *bbox = RUX_BUTTON_BOX(hbox);
    ilvoint a = 0, b = 0;
    EXPECT_EQ(rux_button_box_get_spacing(bbox), -1);
    rux_button_box_get_child_size(bbox, &a, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    rux_button_box_get_child_ipadding(bbox, &a, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(rux_button_box_get_layout(bbox), RUX_BUTTONBOX_DEFAULT_STYLE);
    rux_button_box_get_child_size_default(&a, &b);
    EXPECT_EQ(a, 85);
    EXPECT_EQ(b, 27);
    rux_button_box_get_child_ipadding_default(&a, &b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(rux_hbutton_box_get_spacing_default(), 30);
    EXPECT_EQ(rux_vbutton_box_get_spacing_default(), 10);
    EXPECT_EQ(rux_hbutton_box_get_layout_default(), RUX_BUTTONBOX_EDGE);
    EXPECT_EQ(rux_vbutton_box_get_layout_default(), RUX_BUTTONBOX_EDGE);

    RuxWidget *vbox = rux_vbutton_box_new();
    for (RuxWidget *box : {hbox, vbox})
      for (int i = 0; i < 2; i++) rux_box_pack_start_defaults(RUX_BOX(box), fixed_leaf(40, 15));
    rux_button_box_set_child_size_default(60, 30);
    // Now the child decides the width, 40 + 2 * 12 = 64 against a minimum of 60, but not the
    // height, as 15 + 2 * 1 = 17 stays below 30.
    rux_button_box_set_child_ipadding_default(12, 1);
    rux_hbutton_box_set_spacing_default(4);
    rux_vbutton_box_set_spacing_default(6);
    EXPECT_EQ(request(hbox).width, 2 * 64 + 4) << "edge, one gap";
    EXPECT_EQ(request(hbox).height, 30);
    EXPECT_EQ(request(vbox).height, 2 * 30 + 6);
    rux_hbutton_box_set_layout_default(RUX_BUTTONBOX_SPREAD);
    EXPECT_EQ(request(hbox).width, 2 * 64 + 3 * 4) << "spread, three gaps";
    EXPECT_EQ(request(vbox).height, 2 * 30 + 6) << "the vertical default is its own";
    // The box's own settings win over every default.
    rux_button_box_set_layout(bbox, RUX_BUTTONBOX_START);
    rux_button_box_set_spacing(bbox, 0);
    // Zero counts as a value, not as a call for the default. Without padding the leaf's 40 falls
    // below the minimum again, leaving two cells of 60 and no gap.
    rux_button_box_set_child_ipadding(bbox, 0, 0);
    EXPECT_EQ(request(hbox).width, 2 * 60);
    // With neither the box nor its subclass naming a layout, the cells
    // sit against the edges.
    rux_button_box_set_layout(bbox, RUX_BUTTONBOX_DEFAULT_STYLE);
    rux_hbutton_box_set_layout_default(RUX_BUTTONBOX_DEFAULT_STYLE);
    rux_button_box_set_spacing(bbox, 10);
    // One gap in the sum means edge; spread would ask for 2 * 60 + 3 * 10 = 150.
    EXPECT_EQ(request(hbox).width, 2 * 60 + 10);
    RuxAllocation area = {0, 0, 200, 30};
    rux_widget_size_allocate(hbox, &area);
    // The list holds box child records, not widgets. Its last entry is the second leaf, whose cell
    // must end at the far edge: 200 - 60 = 140.
    auto *last = static_cast<RuxBoxChild *>(ilvo_list_last(RUX_BOX(hbox)->children)->data);
    EXPECT_EQ(last->widget->allocation.x, 140);
    discard(hbox);
    discard(vbox);
  });
}

TEST(ButtonBox, LayoutChecksKeepTheOldValue) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *box = rux_hbutton_box_new();
    // END differs from the EDGE defaults, so a box that dropped its own value for a default would
    // be noticed.
    rux_button_box_set_layout(RUX_BUTTON_BOX(box), RUX_BUTTONBOX_END);
    // One value on either side of the accepted range. The log is created inside the loop so that
    // the count of 3 covers a single round.
    for (int bad : {5, -1}) {
      ruxtest::LogCapture log;
      rux_button_box_set_layout(RUX_BUTTON_BOX(box), RuxButtonBoxStyle(bad));
      rux_hbutton_box_set_layout_default(RuxButtonBoxStyle(bad));
      rux_vbutton_box_set_layout_default(RuxButtonBoxStyle(bad));
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                          "assertion `layout_style >= RUX_BUTTONBOX_DEFAULT_STYLE && "
                          "layout_style <= RUX_BUTTONBOX_END' failed"))
          << log.dump();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                          "assertion `layout >= RUX_BUTTONBOX_DEFAULT_STYLE && "
                          "layout <= RUX_BUTTONBOX_END' failed"))
          << log.dump();
      // Two message texts stand for three setters, so has() alone would miss one that stayed
      // silent.
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u) << log.dump();
      EXPECT_EQ(rux_button_box_get_layout(RUX_BUTTON_BOX(box)), RUX_BUTTONBOX_END);
      EXPECT_EQ(rux_hbutton_box_get_layout_default(), RUX_BUTTONBOX_EDGE);
      EXPECT_EQ(rux_vbutton_box_get_layout_default(), RUX_BUTTONBOX_EDGE);
    }
    ruxtest::LogCapture log;
    ilvoint nvis = 0, w = 0, h = 0;
    // The null pointer fails the first check; the leaf passes that one and fails the type check,
    // so each message has its own call.
    rux_button_box_child_requisition(nullptr, &nvis, &w, &h);
    RuxWidget *leaf = fixed_leaf(1, 1);
    rux_button_box_child_requisition(leaf, &nvis, &w, &h);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`widget != NULL'")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`RUX_IS_BUTTON_BOX (widget)'")) << log.dump();
    discard(leaf);
    discard(box);
  });
}

// The setters store the value only; the shown layout changes at the next
// size negotiation something else asks for.
TEST(ButtonBox, SettersWaitForTheNextResize) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *box = rux_hbutton_box_new();
    rux_container_add(RUX_CONTAINER(window), box);
    RuxWidget *ok = rux_button_new_with_label("OK");
    RuxWidget *cancel = rux_button_new_with_label("Cancel");
    rux_container_add(RUX_CONTAINER(box), ok);
    rux_container_add(RUX_CONTAINER(box), cancel);
    rux_widget_show_all(window);
    ASSERT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(cancel); }));
    EXPECT_EQ(ok->allocation.width, 85);
    EXPECT_EQ(cancel->allocation.x - ok->allocation.x, 85 + 30);

    rux_button_box_set_child_size(RUX_BUTTON_BOX(box), 120, 40);
    rux_button_box_set_spacing(RUX_BUTTON_BOX(box), 4);
    rux_button_box_set_layout(RUX_BUTTON_BOX(box), RUX_BUTTONBOX_START);
    // The flag is read before the idles can act on it and the width after they ran, so a queued
    // resize would show in one or the other.
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(window));
    windowtest::run_idles();
    EXPECT_EQ(ok->allocation.width, 85);

    // One request applies the three stored settings together: cells of 120 by 40, with Cancel 120
    // + 4 = 124 after OK instead of 115.
    rux_widget_queue_resize(box);
    EXPECT_TRUE(windowtest::settles([&] { return ok->allocation.width == 120; }));
    EXPECT_EQ(ok->allocation.height, 40);
    EXPECT_EQ(cancel->allocation.x - ok->allocation.x, 124);
    rux_widget_destroy(window);
  });
}

}  // namespace
