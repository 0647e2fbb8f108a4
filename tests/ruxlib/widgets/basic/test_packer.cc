// Packers: the request and the cavity allocation (sides, expansion
// shares, fill, anchors, border and padding, hidden children), children
// unmapped for lack of room and mapped again, the defaults and the
// children that follow them, child arguments, reordering, and the checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "support/logcapture.h"

// Packs leaves of fixed size into packers, allocates an area and compares the children's places,
// sizes and mapped state with values worked out by hand. The geometry cases live in one table that
// a single test runs through, requesting a size before it allocates. The other tests follow the
// child records: how sizes copied from the defaults stay in step with them, how child arguments
// read and change a record, and how reordering moves it. Most of them need no window; the mapping
// test does, because children are mapped only inside a shown one.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

// Short names keep the table rows readable. They are plain ints, so they share a column with 0 and
// are cast to the option type where the child is packed.
constexpr int EX = RUX_PACK_EXPAND, FX = RUX_FILL_X, FY = RUX_FILL_Y;

// One child of a table row. The fields from side to ipad_y stand in the order in which
// rux_packer_add takes them.
struct Packed {
  int width, height;
  RuxSideType side;
  RuxAnchorType anchor;
  int options;
  int border, pad_x, pad_y, ipad_x, ipad_y;
  bool visible;
};

// One table row: the children in packing order, the size the packer must request, and the places
// after allocation. A hidden child has an entry in children but none in places, so the two lists
// can differ in length.
struct Layout {
  const char *name;
  int border;  // the packer's
  std::vector<Packed> children;
  int requested_width, requested_height;
  std::vector<RuxAllocation> places;  // of the visible children, from (0, 0) of a 100 x 100 packer
};

constexpr auto TOP = RUX_SIDE_TOP, BOTTOM = RUX_SIDE_BOTTOM, LEFT = RUX_SIDE_LEFT,
               RIGHT = RUX_SIDE_RIGHT;
constexpr auto C = RUX_ANCHOR_CENTER;

// Children are served in order, and each cuts a parcel from the side of the cavity it is packed
// on; the next child sees what is left. A 40 wide child at the left leaves a cavity 60 wide from x
// 40, so a 30 wide child on top is centred at 40 + (60 - 30) / 2 = 55.
const std::vector<Layout> &layouts() {
  // An expanding child gets the spare room after later children have theirs. Two children 10 high
  // leave 80 spare, 40 for each, so the parcels are 50 high and the children sit at 20 and 50 + 20
  // = 70. With a later left child 30 high, the expanding one gets a parcel of 100 - 30 = 70 and
  // sits at 30.
  static const std::vector<Layout> cases = {
      {"two top children stack and centre", 0,
       {{50, 20, TOP, C, 0, 0, 0, 0, 0, 0, true}, {30, 10, TOP, C, 0, 0, 0, 0, 0, 0, true}},
       50, 30, {{25, 0, 50, 20}, {35, 20, 30, 10}}},
      {"an expanding child takes the rest of the cavity", 0,
       {{50, 20, TOP, C, 0, 0, 0, 0, 0, 0, true}, {30, 10, TOP, C, EX, 0, 0, 0, 0, 0, true}},
       50, 30, {{25, 0, 50, 20}, {35, 55, 30, 10}}},
      {"two expanding children share the spare height", 0,
       {{10, 10, TOP, C, EX, 0, 0, 0, 0, 0, true}, {10, 10, TOP, C, EX, 0, 0, 0, 0, 0, true}},
       10, 20, {{45, 20, 10, 10}, {45, 70, 10, 10}}},
      {"expansion leaves room for a later child across the axis", 0,
       {{10, 10, TOP, C, EX, 0, 0, 0, 0, 0, true}, {10, 30, LEFT, C, 0, 0, 0, 0, 0, 0, true}},
       10, 40, {{45, 30, 10, 10}, {0, 70, 10, 30}}},
      {"a left child beside a top child", 0,
       {{40, 20, LEFT, C, 0, 0, 0, 0, 0, 0, true}, {30, 10, TOP, C, 0, 0, 0, 0, 0, 0, true}},
       70, 20, {{0, 40, 40, 20}, {55, 0, 30, 10}}},
      {"bottom and right parcels come from the far sides", 0,
       {{10, 10, BOTTOM, C, 0, 0, 0, 0, 0, 0, true}, {10, 10, RIGHT, C, 0, 0, 0, 0, 0, 0, true}},
       10, 20, {{45, 90, 10, 10}, {90, 40, 10, 10}}},
      {"border, outer and inner padding; the height is cut to the parcel", 0,
       {{20, 10, TOP, RUX_ANCHOR_NORTH_WEST, 0, 2, 4, 6, 2, 0, true}},
       30, 20, {{4, 5, 26, 10}}},
      {"south-east anchor keeps half the border and padding free", 0,
       {{20, 10, TOP, RUX_ANCHOR_SOUTH_EAST, 0, 2, 4, 6, 2, 0, true}},
       30, 20, {{70, 5, 26, 10}}},
      {"fill in x covers the parcel but its border and padding", 0,
       {{20, 10, TOP, C, FX, 2, 4, 6, 2, 0, true}},
       30, 20, {{4, 5, 92, 10}}},
      {"fill in y on a left child", 0,
       {{20, 10, LEFT, RUX_ANCHOR_EAST, FY, 0, 0, 0, 0, 0, true}},
       20, 10, {{0, 0, 20, 100}}},
      {"the packer's border shrinks the cavity", 5,
       {{10, 10, TOP, RUX_ANCHOR_WEST, 0, 0, 0, 0, 0, 0, true}},
       20, 20, {{5, 5, 10, 10}}},
      {"a hidden child takes no room", 0,
       {{50, 50, TOP, C, EX, 0, 0, 0, 0, 0, false},
        {10, 10, TOP, RUX_ANCHOR_N, 0, 0, 0, 0, 0, 0, true}},
       10, 10, {{45, 0, 10, 10}}},
  };
  // The border counts on both sides, while pad and ipad are totals. With border 2, pad 4 and 6,
  // and ipad 2 and 0, a 20 x 10 child requests 20 + 4 + 4 + 2 = 30 by 10 + 4 + 6 + 0 = 20. The
  // child itself would be 26 x 14, but the parcel leaves only 20 - 2 * (2 + 3) = 10 of height, and
  // it starts at (2 + 2, 2 + 3).
  return cases;
}

TEST(Packer, Layouts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (const Layout &c : layouts()) {
      RuxWidget *packer = rux_packer_new();
      rux_container_set_border_width(RUX_CONTAINER(packer), ilvouint(c.border));
      // Holds the visible leaves in packing order, so that index i matches entry i of the expected
      // places.
      std::vector<RuxWidget *> shown;
      for (const Packed &p : c.children) {
        RuxWidget *leaf = fixed_leaf(p.width, p.height);
        // Hidden before it is packed, the leaf still gets a record in the packer but must count
        // neither in the request nor in the sharing of spare room.
        if (!p.visible) rux_widget_hide(leaf);
        rux_packer_add(RUX_PACKER(packer), leaf, p.side, p.anchor, RuxPackerOptions(p.options),
                       ilvouint(p.border), ilvouint(p.pad_x), ilvouint(p.pad_y),
                       ilvouint(p.ipad_x), ilvouint(p.ipad_y));
        if (p.visible) shown.push_back(leaf);
      }
      // The request has to come before the allocation, since the parcels are cut according to the
      // sizes the children ask for.
      RuxRequisition size = request(packer);
      EXPECT_EQ(size.width, c.requested_width) << c.name;
      EXPECT_EQ(size.height, c.requested_height) << c.name;
      // Larger than any size requested in the table, so there is spare room for expansion, fill
      // and anchors to show their effect.
      RuxAllocation area = {0, 0, 100, 100};
      rux_widget_size_allocate(packer, &area);
      // Stops before the loop if a row's places do not match its visible children, as the loop
      // indexes both lists with the same i.
      ASSERT_EQ(shown.size(), c.places.size()) << c.name;
      for (size_t i = 0; i < shown.size(); i++) {
        const RuxAllocation &got = shown[i]->allocation, &want = c.places[i];
        EXPECT_EQ(got.x, want.x) << c.name << ", child " << i;
        EXPECT_EQ(got.y, want.y) << c.name << ", child " << i;
        EXPECT_EQ(got.width, want.width) << c.name << ", child " << i;
        EXPECT_EQ(got.height, want.height) << c.name << ", child " << i;
      }
      discard(packer);
    }
  });
}

TEST(Packer, ABadAnchorIsReportedAndKeepsThePreviousPlace) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *packer = rux_packer_new();
    RuxWidget *first = fixed_leaf(10, 10), *second = fixed_leaf(10, 10);
    rux_packer_add_defaults(RUX_PACKER(packer), first, RUX_SIDE_TOP, RUX_ANCHOR_SE,
                            RuxPackerOptions(0));
    rux_packer_add_defaults(RUX_PACKER(packer), second, RUX_SIDE_TOP, RUX_ANCHOR_N,
                            RuxPackerOptions(0));
    // A child argument takes any integer, which is how a value outside the anchor type gets into
    // the record.
    rux_container_child_set(RUX_CONTAINER(packer), second, "anchor", 42, NULL);
    request(packer);
    // Capturing starts after the request, so the warning found must come from the allocation.
    ruxtest::LogCapture log;
    RuxAllocation area = {0, 0, 100, 100};
    rux_widget_size_allocate(packer, &area);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_packer_size_allocate(): bad anchor type: 42"));
    EXPECT_EQ(first->allocation.x, 90);
    // The first child, anchored south-east, sits at (100 - 10, 0). With no valid anchor the second
    // keeps that place, x and y alike; with its former north anchor it would be at (45, 10).
    EXPECT_EQ(second->allocation.x, 90);
    EXPECT_EQ(second->allocation.y, 0);
    discard(packer);
  });
}

TEST(Packer, AChildWithoutRoomIsUnmappedUntilThereIsRoom) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *packer = rux_packer_new();
    // The window is needed because the test watches the mapped flag, and a child is mapped only
    // when its parents are.
    rux_container_add(RUX_CONTAINER(window), packer);
    RuxWidget *roomy = fixed_leaf(10, 10), *squeezed = fixed_leaf(10, 10);
    rux_packer_add_defaults(RUX_PACKER(packer), roomy, RUX_SIDE_TOP, RUX_ANCHOR_CENTER,
                            RuxPackerOptions(0));
    rux_packer_add(RUX_PACKER(packer), squeezed, RUX_SIDE_TOP, RUX_ANCHOR_CENTER,
                   RuxPackerOptions(0), 4, 0, 0, 0, 0);
    rux_widget_show_all(window);
    // Starts from a mapped child; otherwise finding it unmapped after the small allocation would
    // prove nothing.
    ASSERT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(squeezed); }));

    // 12 pixels leave 2 for a parcel that needs 8 for its border alone.
    RuxAllocation small = {0, 0, 50, 12};
    // Allocating the packer directly sets an exact size without asking the window to resize.
    rux_widget_size_allocate(packer, &small);
    EXPECT_TRUE(RUX_WIDGET_MAPPED(roomy));
    EXPECT_FALSE(RUX_WIDGET_MAPPED(squeezed));
    // The child is unmapped but not hidden. It stays visible, so it still counts when space is
    // shared out and can come back without being shown again.
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(squeezed));

    RuxAllocation large = {0, 0, 50, 40};
    rux_widget_size_allocate(packer, &large);
    // Nothing but the larger allocation happened in between, so the allocation itself maps the
    // child again.
    EXPECT_TRUE(RUX_WIDGET_MAPPED(squeezed));
    // Its parcel is 18 high: the request plus twice the border, and the
    // child is cut to the 10 left inside, centred.
    EXPECT_EQ(squeezed->allocation.y, 10 + (18 - 10) / 2);
    EXPECT_EQ(squeezed->allocation.height, 10);
    rux_widget_destroy(window);
  });
}

// The five sizes a child can take from the packer's defaults, gathered so that one comparison
// covers them all and a failure shows them together.
struct Sizes {
  int border, pad_x, pad_y, ipad_x, ipad_y;
  bool operator==(const Sizes &) const = default;
};

// Lets the test library print the numbers when a comparison fails, in the order of the fields.
std::ostream &operator<<(std::ostream &out, const Sizes &s) {
  return out << s.border << " " << s.pad_x << " " << s.pad_y << " " << s.ipad_x << " " << s.ipad_y;
}

// Reads the packer's own record directly, because the test is about what is stored there. For a
// widget without a record it gives -1 in every field, which matches no expected size.
Sizes sizes_of(RuxWidget *packer, RuxWidget *child) {
  for (IlvoList *node = RUX_PACKER(packer)->children; node; node = node->next) {
    auto *record = static_cast<RuxPackerChild *>(node->data);
    if (record->widget == child)
      return {record->border_width, record->pad_x, record->pad_y, record->ipad_x, record->ipad_y};
  }
  return {-1, -1, -1, -1, -1};
}

TEST(Packer, ChildrenPackedWithTheDefaultsFollowThem) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *packer = rux_packer_new();
    RuxPacker *p = RUX_PACKER(packer);
    // Set before the follower is packed, so its first check shows that the defaults are copied
    // into the record at packing time.
    rux_packer_set_default_pad(p, 5, 5);
    RuxWidget *follower = fixed_leaf(1, 1), *own = fixed_leaf(1, 1);
    rux_packer_add_defaults(p, follower, RUX_SIDE_LEFT, RUX_ANCHOR_CENTER, RuxPackerOptions(0));
    rux_packer_add(p, own, RUX_SIDE_LEFT, RUX_ANCHOR_CENTER, RuxPackerOptions(0), 1, 2, 3, 4, 5);
    EXPECT_EQ(sizes_of(packer, follower), (Sizes{0, 5, 5, 0, 0}));

    rux_packer_set_default_border_width(p, 2);
    rux_packer_set_default_ipad(p, 7, 8);
    // The value travels through a variable argument list, where nothing converts it, so it must be
    // written as unsigned. Setting a default as an argument has to reach the followers just as the
    // setter functions do.
    rux_widget_set(packer, "default_pad_y", 9u, NULL);
    EXPECT_EQ(sizes_of(packer, follower), (Sizes{2, 5, 9, 7, 8}));
    // The child packed with sizes of its own keeps them through all the changes of the defaults.
    EXPECT_EQ(sizes_of(packer, own), (Sizes{1, 2, 3, 4, 5}));

    // A follower's own sizes are not set; "use_default" copies nothing
    // until a default changes.
    RuxContainer *container = RUX_CONTAINER(packer);
    rux_container_child_set(container, follower, "pad_x", 40u, NULL);
    EXPECT_EQ(sizes_of(packer, follower), (Sizes{2, 5, 9, 7, 8}));
    // The arguments are applied in order: "use_default" is on by the time "pad_x" arrives, so the
    // 40 is ignored as it was for the follower.
    rux_container_child_set(container, own, "use_default", TRUE, "pad_x", 40u, NULL);
    EXPECT_EQ(sizes_of(packer, own), (Sizes{1, 2, 3, 4, 5}));
    rux_packer_set_default_pad(p, 6, 9);
    // Only the padding was changed, yet the border and inner padding follow too: a changed default
    // copies all five sizes into the followers' records.
    EXPECT_EQ(sizes_of(packer, own), (Sizes{2, 6, 9, 7, 8}));

    // Explicit packing ends following.
    rux_packer_set_child_packing(p, follower, RUX_SIDE_TOP, RUX_ANCHOR_N, RUX_FILL_X, 0, 0, 0, 0,
                                 0);
    rux_packer_set_default_pad(p, 1, 1);
    // All zeros after the defaults went to 1 show that the child no longer follows; a follower
    // would have 1 for its outer padding.
    EXPECT_EQ(sizes_of(packer, follower), (Sizes{0, 0, 0, 0, 0}));

    RuxArg args[2] = {};
    args[0].name = const_cast<ilvochar *>("default_ipad_y");
    args[1].name = const_cast<ilvochar *>("spacing");
    rux_packer_set_spacing(p, 12);
    rux_widget_getv(packer, 2, args);
    EXPECT_EQ(RUX_VALUE_UINT(args[0]), 8u);
    EXPECT_EQ(RUX_VALUE_UINT(args[1]), 12u);
    discard(packer);
  });
}

// Uses the full argument name, with the class in front. The value is a long, so it must be read
// with the matching macro.
long position_of(RuxWidget *packer, RuxWidget *child) {
  RuxArg arg = {};
  arg.name = const_cast<ilvochar *>("RuxPacker::position");
  rux_container_child_getv(RUX_CONTAINER(packer), child, 1, &arg);
  return RUX_VALUE_LONG(arg);
}

TEST(Packer, ChildArgumentsAndReordering) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *packer = rux_packer_new();
    std::vector<RuxWidget *> kids;
    for (int i = 0; i < 4; i++) {
      kids.push_back(fixed_leaf(1, 1));
      rux_container_add(RUX_CONTAINER(packer), kids.back());
    }
    struct Move {
      int child, position;
      long expected;
    };
    // The moves build on one another. From 0 1 2 3, moving 0 to 2 gives 1 2 0 3; moving 3 to 0
    // gives 3 1 2 0; -1 puts 1 last, giving 3 2 0 1. A position past the end, such as 99, also
    // means last.
    const Move moves[] = {{0, 2, 2}, {3, 0, 0}, {1, -1, 3}, {2, 3, 3}, {2, 99, 3}};
    for (const Move &m : moves) {
      rux_packer_reorder_child(RUX_PACKER(packer), kids[size_t(m.child)], m.position);
      EXPECT_EQ(position_of(packer, kids[size_t(m.child)]), m.expected)
          << "child " << m.child << " to " << m.position;
    }
    // The position can be set as a child argument too, and it has to be a long. The order goes
    // from 3 0 1 2 to 0 1 3 2.
    rux_container_child_set(RUX_CONTAINER(packer), kids[3], "position", 2L, NULL);
    EXPECT_EQ(position_of(packer, kids[3]), 2);

    RuxWidget *child = kids[0];
    // "use_default" is turned off before "ipad_y" is set, because a child that follows the
    // defaults ignores sizes of its own.
    rux_container_child_set(RUX_CONTAINER(packer), child, "side", RUX_SIDE_RIGHT, "anchor",
                            RUX_ANCHOR_SW, "fill_y", TRUE, "expand", TRUE, "use_default", FALSE,
                            "ipad_y", 3u, NULL);
    auto read = [&](const char *name) {
      RuxArg arg = {};
      arg.name = const_cast<ilvochar *>(name);
      rux_container_child_getv(RUX_CONTAINER(packer), child, 1, &arg);
      return arg;
    };
    EXPECT_EQ(RUX_VALUE_ENUM(read("side")), RUX_SIDE_RIGHT);
    EXPECT_EQ(RUX_VALUE_ENUM(read("anchor")), RUX_ANCHOR_SW);
    EXPECT_EQ(RUX_VALUE_BOOL(read("fill_y")), 1);
    // Setting "fill_y" must not turn on "fill_x": both live in the same set of options but are
    // read and written apart.
    EXPECT_EQ(RUX_VALUE_BOOL(read("fill_x")), 0);
    EXPECT_EQ(RUX_VALUE_BOOL(read("expand")), 1);
    EXPECT_EQ(RUX_VALUE_BOOL(read("use_default")), 0);
    EXPECT_EQ(RUX_VALUE_UINT(read("ipad_y")), 3u);
    rux_container_child_set(RUX_CONTAINER(packer), child, "expand", FALSE, NULL);
    EXPECT_EQ(RUX_VALUE_BOOL(read("expand")), 0);
    EXPECT_EQ(RUX_VALUE_BOOL(read("fill_y")), 1) << "the other options stay";

    // A stranger has no position and no values.
    RuxWidget *stranger = fixed_leaf(1, 1);
    // The class method is called directly, to see the packer's own answer for a widget it does not
    // hold.
    auto *klass = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_PACKER));
    RuxArg arg = {};
    // The type is filled in by hand here, since no argument lookup runs before the method.
    arg.type = RUX_TYPE_LONG;
    klass->get_child_arg(RUX_CONTAINER(packer), stranger, &arg, 12);
    EXPECT_EQ(RUX_VALUE_LONG(arg), -1);
    klass->get_child_arg(RUX_CONTAINER(packer), stranger, &arg, 1);
    // For a value other than the position, the type is set to invalid, so a caller can tell that
    // nothing was read.
    EXPECT_EQ(arg.type, RUX_TYPE_INVALID);
    discard(stranger);
    discard(packer);
  });
}

TEST(Packer, FunctionsCheckTheirArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *packer = rux_packer_new();
    RuxWidget *other = rux_packer_new();
    RuxWidget *child = fixed_leaf(1, 1);
    // Gives the child a parent, so that packing it a second time must be refused.
    rux_container_add(RUX_CONTAINER(other), child);
    RuxWidget *stranger = fixed_leaf(1, 1);
    ruxtest::LogCapture log;

    rux_packer_add_defaults(RUX_PACKER(packer), child, RUX_SIDE_TOP, RUX_ANCHOR_CENTER,
                            RuxPackerOptions(0));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget->parent == NULL' failed"));
    // The check has to come before a record is made. A record left behind would make the packer
    // lay out a widget that belongs to another container.
    EXPECT_EQ(RUX_PACKER(packer)->children, nullptr) << "no record for a refused child";
    EXPECT_EQ(child->parent, other);
    rux_packer_add(RUX_PACKER(packer), nullptr, RUX_SIDE_TOP, RUX_ANCHOR_CENTER,
                   RuxPackerOptions(0), 0, 0, 0, 0, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `child != NULL' failed"));
    // The plain cast lets a leaf reach the function's own type check.
    rux_packer_set_spacing(reinterpret_cast<RuxPacker *>(stranger), 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_PACKER (packer)' failed"));
    // Counted before the next call, which reports its problem as a warning and so is not part of
    // the three.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u) << log.dump();

    // The stranger is a valid widget and passes the argument checks; it is the search through the
    // packer's records that finds nothing.
    rux_packer_set_child_packing(RUX_PACKER(packer), stranger, RUX_SIDE_TOP, RUX_ANCHOR_CENTER,
                                 RuxPackerOptions(0), 0, 0, 0, 0, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "couldn't find child `FixedLeaf' amongst the packer's children"));
    // The stranger was never packed, so it has no container to go with and is discarded by itself.
    discard(stranger);
    discard(other);
    discard(packer);
  });
}

}  // namespace
