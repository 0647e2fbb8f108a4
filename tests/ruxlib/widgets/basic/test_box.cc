// Boxes: the request and the allocation along both axes (homogeneous
// shares, expanding children, shrinking, filling, centring, padding,
// spacing, the border, end-packed children), reordering, child arguments,
// the walking order and the checks of the packing functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "support/logcapture.h"

// Packs leaves of fixed size into boxes and compares requests, allocations and list positions with
// values worked out by hand. One table of layouts is run through check_layout for both
// orientations, with the axes swapped. The other tests follow the child list itself: reordering,
// reading and writing the packing of a child, and the order of a walk during which a child is
// removed. Values planted beforehand show where a call must leave its target alone.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

// How one leaf is packed, in terms of the box's own direction, so the same entry serves an hbox
// and a vbox.
struct Child {
  int want;  // along the line; 10 across
  bool expand, fill;
  int padding;
  RuxPackType pack;
  // A hidden child is packed like the others but has no entry in the expected places.
  bool visible;
};

// Measured from the start of the box's allocation, with border and padding included in the
// position.
struct Place {
  int pos, size;
};

struct Layout {
  const char *name;
  bool homogeneous;
  int spacing, border, length;
  std::vector<Child> children;
  // Without the border, which check_layout adds twice.
  int requested;  // along the line
  std::vector<Place> places;  // of the visible children, in list order
};

// The same cases run along x in an hbox and along y in a vbox.
const std::vector<Layout> &layouts() {
  // Extra space is the length less the request, divided among the expanding children. 100 - 30 =
  // 70 gives each of two children 35, so 10 and 20 become 45 and 55; at length 20 the extra is -10
  // and they become 5 and 15. At length 2 the first child's share is 10 - 10 = 0: it is given size
  // 1, yet the next one still starts at 0. In the centred case the second share starts at 2 + 18 +
  // 3 = 23 and is 10 + 25 = 35 long, so the child sits at 23 + 12 = 35.
  static const std::vector<Layout> cases = {
      {"homogeneous shares, the last takes the rest", true, 0, 0, 100,
       {{5, 1, 1, 0, RUX_PACK_START, true}, {5, 1, 1, 0, RUX_PACK_START, true},
        {5, 1, 1, 0, RUX_PACK_START, true}},
       15, {{0, 33}, {33, 33}, {66, 34}}},
      {"expanding children share the extra, the last gets the rest", false, 0, 0, 100,
       {{10, 1, 1, 0, RUX_PACK_START, true}, {20, 1, 1, 0, RUX_PACK_START, true}},
       30, {{0, 45}, {45, 55}}},
      {"less than requested shrinks expanding children", false, 0, 0, 20,
       {{10, 1, 1, 0, RUX_PACK_START, true}, {20, 1, 1, 0, RUX_PACK_START, true}},
       30, {{0, 5}, {5, 15}}},
      {"a filled child never gets less than 1", false, 0, 0, 2,
       {{10, 1, 1, 0, RUX_PACK_START, true}, {2, 0, 1, 0, RUX_PACK_START, true}},
       12, {{0, 1}, {0, 2}}},
      {"an end-packed child sits at the far edge though packed first", false, 0, 0, 100,
       {{10, 0, 1, 0, RUX_PACK_END, true}, {20, 0, 1, 0, RUX_PACK_START, true}},
       30, {{90, 10}, {0, 20}}},
      {"end-packed children stack inwards", false, 5, 0, 100,
       {{10, 0, 1, 0, RUX_PACK_END, true}, {20, 0, 1, 0, RUX_PACK_END, true}},
       35, {{90, 10}, {65, 20}}},
      {"padding, spacing, border and a centred child", false, 3, 2, 60,
       {{10, 0, 1, 4, RUX_PACK_START, true}, {10, 1, 0, 0, RUX_PACK_START, true}},
       31, {{6, 10}, {35, 10}}},
      {"hidden children take no room", true, 10, 0, 50,
       {{5, 1, 1, 0, RUX_PACK_START, true}, {99, 1, 1, 0, RUX_PACK_START, false},
        {5, 1, 1, 0, RUX_PACK_START, true}},
       20, {{0, 20}, {30, 20}}},
      {"an end-packed expanding child takes the remainder", true, 0, 0, 100,
       {{5, 1, 1, 0, RUX_PACK_END, true}, {5, 1, 1, 0, RUX_PACK_START, true},
        {5, 1, 1, 0, RUX_PACK_START, true}},
       15, {{66, 34}, {0, 33}, {33, 33}}},
  };
  return cases;
}

// Runs each layout on a fresh box. Everything along the line is read from x and width when
// horizontal and from y and height otherwise, and the cross direction from the other pair.
void check_layout(bool horizontal) {
  for (const Layout &c : layouts()) {
    RuxWidget *box = horizontal ? rux_hbox_new(c.homogeneous, c.spacing)
                                : rux_vbox_new(c.homogeneous, c.spacing);
    rux_container_set_border_width(RUX_CONTAINER(box), ilvouint(c.border));
    std::vector<RuxWidget *> children;
    for (const Child &child : c.children) {
      RuxWidget *leaf = horizontal ? fixed_leaf(child.want, 10) : fixed_leaf(10, child.want);
      // Hidden before it is packed and before the request, so the box never counts it as visible.
      if (!child.visible) rux_widget_hide(leaf);
      if (child.pack == RUX_PACK_START)
        rux_box_pack_start(RUX_BOX(box), leaf, child.expand, child.fill, ilvouint(child.padding));
      else
        rux_box_pack_end(RUX_BOX(box), leaf, child.expand, child.fill, ilvouint(child.padding));
      // Only visible leaves are kept, which lines this vector up with the expected places index by
      // index.
      if (child.visible) children.push_back(leaf);
    }
    RuxRequisition size = request(box);
    EXPECT_EQ(horizontal ? size.width : size.height, c.requested + 2 * c.border) << c.name;
    EXPECT_EQ(horizontal ? size.height : size.width, 10 + 2 * c.border) << c.name;
    // The origin is not zero and differs between the axes, so a box that ignored its origin or
    // mixed up the axes would fail. The extent across is 30 in both orientations.
    RuxAllocation area = {100, 200, ilvouint16(horizontal ? c.length : 30),
                          ilvouint16(horizontal ? 30 : c.length)};
    rux_widget_size_allocate(box, &area);
    // Has to stop the case on failure, because the loop indexes places with the positions of
    // children.
    ASSERT_EQ(children.size(), c.places.size()) << c.name;
    for (size_t i = 0; i < children.size(); i++) {
      const RuxAllocation &a = children[i]->allocation;
      int pos = horizontal ? a.x - 100 : a.y - 200;
      int size_along = horizontal ? a.width : a.height;
      int across = horizontal ? a.y - 200 : a.x - 100;
      int size_across = horizontal ? a.height : a.width;
      EXPECT_EQ(pos, c.places[i].pos) << c.name << ", child " << i;
      EXPECT_EQ(size_along, c.places[i].size) << c.name << ", child " << i;
      // Across the line the child starts right after the border and fills what is left of the 30,
      // whatever its fill option says.
      EXPECT_EQ(across, c.border) << c.name;
      EXPECT_EQ(size_across, 30 - 2 * c.border) << c.name;
    }
    discard(box);
  }
}

TEST(Box, HorizontalLayouts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_layout(true);
  });
}

TEST(Box, VerticalLayouts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    check_layout(false);
  });
}

TEST(Box, AnEmptyBoxAsksForItsBorderOnly) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *box = rux_hbox_new(TRUE, 7);
    rux_container_set_border_width(RUX_CONTAINER(box), 3);
    RuxWidget *hidden = fixed_leaf(40, 40);
    rux_widget_hide(hidden);
    rux_box_pack_start_defaults(RUX_BOX(box), hidden);
    RuxRequisition size = request(box);
    // 2 * 3 for the border alone: with no visible child neither the spacing of 7 nor the hidden
    // leaf's 40 is added.
    EXPECT_EQ(size.width, 6);
    EXPECT_EQ(size.height, 6);
    RuxAllocation area = {0, 0, 50, 50};
    // Planted so that any allocation of the hidden child would show.
    hidden->allocation = {-1, -1, 1, 1};
    rux_widget_size_allocate(box, &area);
    EXPECT_EQ(hidden->allocation.x, -1) << "nothing is allocated";
    discard(box);
  });
}

// Returns the child's index in the box's list, counted from 0 over all children, as the child
// argument reports it.
long position_of(RuxWidget *box, RuxWidget *child) {
  RuxArg arg = {};
  arg.name = const_cast<ilvochar *>("RuxBox::position");
  rux_container_child_getv(RUX_CONTAINER(box), child, 1, &arg);
  return RUX_VALUE_LONG(arg);
}

TEST(Box, ReorderMovesAmongAllChildren) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *box = rux_vbox_new(FALSE, 0);
    std::vector<RuxWidget *> kids;
    for (int i = 0; i < 4; i++) {
      kids.push_back(fixed_leaf(1, 1));
      rux_box_pack_start_defaults(RUX_BOX(box), kids.back());
    }
    struct Case {
      int child, position;
      long expected;
    };
    // The cases share one box, so their order matters. From 0 1 2 3 the first move gives 1 2 0 3,
    // the second 3 1 2 0, and -1 sends child 1 to the end: 3 2 0 1. Child 2 then goes last with 4,
    // and 99 leaves it there, giving 3 0 1 2. The last case asks for the place child 0 already
    // has.
    const Case cases[] = {{0, 2, 2}, {3, 0, 0}, {1, -1, 3}, {2, 4, 3}, {2, 99, 3}, {0, 1, 1}};
    for (const Case &c : cases) {
      rux_box_reorder_child(RUX_BOX(box), kids[size_t(c.child)], c.position);
      EXPECT_EQ(position_of(box, kids[size_t(c.child)]), c.expected)
          << "child " << c.child << " to " << c.position;
    }
    // Positions stay a permutation, and a stranger has none.
    std::vector<bool> seen(4);
    for (RuxWidget *kid : kids) seen[size_t(position_of(box, kid))] = true;
    // Two children reporting the same position would leave one of the four entries false.
    EXPECT_EQ(seen, std::vector<bool>(4, true));
    RuxWidget *stranger = fixed_leaf(1, 1);
    RuxArg arg = {};
    // The class's handler is called directly, with the argument's number, instead of going by name
    // through the container as position_of does.
    auto *klass = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_BOX));
    klass->get_child_arg(RUX_CONTAINER(box), stranger, &arg, 5);
    EXPECT_EQ(RUX_VALUE_LONG(arg), -1);
    discard(stranger);
    discard(box);
  });
}

TEST(Box, ChildArgumentsReadAndWritePacking) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *box = rux_hbox_new(FALSE, 0);
    RuxWidget *first = fixed_leaf(1, 1), *second = fixed_leaf(1, 1);
    rux_box_pack_start(RUX_BOX(box), first, FALSE, FALSE, 0);
    rux_box_pack_start(RUX_BOX(box), second, TRUE, TRUE, 0);
    // The types in the list have to match what is read back from it: 70000ul is passed as an
    // unsigned long and the position as a long.
    rux_container_child_set(RUX_CONTAINER(box), first, "RuxBox::expand", TRUE, "RuxBox::padding",
                            70000ul, "RuxBox::pack_type", RUX_PACK_END, "RuxBox::position", 1L,
                            NULL);
    // Each variable starts with a value other than the expected one, so an output that is not
    // written makes the test fail.
    ilvoboolean expand = FALSE, fill = TRUE;
    ilvouint padding = 0;
    RuxPackType pack = RUX_PACK_START;
    rux_box_query_child_packing(RUX_BOX(box), first, &expand, &fill, &padding, &pack);
    EXPECT_TRUE(expand);
    EXPECT_FALSE(fill) << "the other options stay";
    // The padding is kept in 16 bits, so 70000 becomes 70000 - 65536 = 4464.
    EXPECT_EQ(padding, 70000u & 0xffff);
    EXPECT_EQ(pack, RUX_PACK_END);
    EXPECT_EQ(position_of(box, first), 1);

    // A stranger's packing is neither written nor read.
    RuxWidget *stranger = fixed_leaf(1, 1);
    // 7 is neither TRUE nor FALSE, so it can only remain if the query wrote nothing.
    expand = 7;
    rux_box_set_child_packing(RUX_BOX(box), stranger, TRUE, TRUE, 1, RUX_PACK_END);
    rux_box_query_child_packing(RUX_BOX(box), stranger, &expand, nullptr, nullptr, nullptr);
    EXPECT_EQ(expand, 7);
    discard(stranger);

    RuxArg arg = {};
    arg.name = const_cast<ilvochar *>("spacing");
    // The spacing is stored as given, even when negative, while any nonzero value for homogeneous
    // becomes 1.
    rux_widget_set(box, "spacing", -3, "homogeneous", 5, NULL);
    rux_widget_getv(box, 1, &arg);
    EXPECT_EQ(RUX_VALUE_INT(arg), -3);
    EXPECT_EQ(RUX_BOX(box)->homogeneous, 1u);
    discard(box);
  });
}

// Filled by visit in walking order. It has to be cleared between walks, or the second would be
// appended to the first.
std::vector<std::string> visited;

// Copies the name before a possible removal, so the record does not depend on the widget outliving
// it. The data is the box to remove from, or null for a walk that changes nothing.
void visit(RuxWidget *widget, ilvopointer data) {
  visited.push_back(widget->name);
  // The walk survives the removal of the child it is at.
  if (data && std::string(widget->name) == "s2")
    rux_container_remove(RUX_CONTAINER(data), widget);
}

TEST(Box, WalksStartChildrenThenEndChildrenFromTheLast) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *box = rux_hbox_new(FALSE, 0);
    // Start and end children alternate in the list, so an order by list position alone would give
    // a different result.
    const char *names[] = {"e1", "s1", "e2", "s2", "s3", "e3"};
    for (const char *name : names) {
      RuxWidget *leaf = fixed_leaf(1, 1);
      rux_widget_set_name(leaf, name);
      if (name[0] == 's')
        rux_box_pack_start_defaults(RUX_BOX(box), leaf);
      else
        rux_box_pack_end_defaults(RUX_BOX(box), leaf);
    }
    // Passing the box makes visit take s2 out during the walk. s3 must still be visited, and the
    // second walk, without data, finds s2 gone.
    rux_container_forall(RUX_CONTAINER(box), visit, box);
    EXPECT_EQ(visited, (std::vector<std::string>{"s1", "s2", "s3", "e3", "e2", "e1"}));
    visited.clear();
    rux_container_forall(RUX_CONTAINER(box), visit, nullptr);
    EXPECT_EQ(visited, (std::vector<std::string>{"s1", "s3", "e3", "e2", "e1"}));
    discard(box);
  });
}

TEST(Box, PackingChecksItsArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *box = rux_hbox_new(FALSE, 0);
    RuxWidget *other = rux_vbox_new(FALSE, 0);
    RuxWidget *child = fixed_leaf(1, 1);
    // The child gets a parent first, which is what makes the next attempt to pack it fail.
    rux_box_pack_start_defaults(RUX_BOX(other), child);
    ruxtest::LogCapture log;
    rux_box_pack_start(RUX_BOX(box), child, TRUE, TRUE, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `child->parent == NULL' failed"));
    EXPECT_EQ(child->parent, other);
    // The refused call must not leave a half-made entry in the second box either.
    EXPECT_EQ(RUX_BOX(box)->children, nullptr);
    rux_box_pack_end(nullptr, child, TRUE, TRUE, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `box != NULL' failed"));
    rux_box_pack_end_defaults(RUX_BOX(box), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `child != NULL' failed"));
    rux_box_set_spacing(reinterpret_cast<RuxBox *>(child), 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_BOX (box)' failed"));
    // One message for each of the four bad calls, so a failed check ends the call and does not set
    // off further ones.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 4u) << log.dump();
    discard(other);
    discard(box);
  });
}

}  // namespace
