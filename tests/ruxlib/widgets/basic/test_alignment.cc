// Alignments: the child's size between its request and the free space,
// its place by the alignments (summed in floating point, then truncated),
// the border, an allocation smaller than the request, setting the values
// (clamped, moving the child at once) and their arguments.
#include <gtest/gtest.h>

#include "basic_widgets.h"
#include "support/logcapture.h"

// Lays out a leaf of known size inside an alignment and compares the resulting allocation with
// values worked out by hand. The first test runs a table of cases through request and allocation.
// The second keeps one alignment and changes it step by step, so its expectations build on the
// values left by earlier calls. Both request before the first allocation, because the child's size
// is computed from what it asked for.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

TEST(Alignment, PlacesAndScalesItsChild) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *name;
      float xalign, yalign, xscale, yscale;
      int border;
      RuxAllocation area;
      int child_width, child_height;
      RuxAllocation expected;
    };
    // Along each axis the size is request * (1 - scale) + free * scale and the offset is align *
    // (free - size). Half the scale gives 20 * 0.5 + 100 * 0.5 = 60, and xalign 1 then puts the
    // child at 100 - 60 = 40. In the truncation case -5 + 0.5 * (10 - 9) = -4.5 becomes -4, where
    // truncating the offset alone would give -5. A border of 3 in a width of 4 leaves -2, which
    // counts as 0.
    const Case cases[] = {
        {"the defaults give the child everything", 0.5f, 0.5f, 1, 1, 0, {0, 0, 100, 50}, 20, 10,
         {0, 0, 100, 50}},
        {"without scaling the child is centred at its request", 0.5f, 0.5f, 0, 0, 0,
         {0, 0, 100, 50}, 20, 10, {40, 20, 20, 10}},
        {"half the scale, aligned right and top", 1, 0, 0.5f, 0, 0, {0, 0, 100, 50}, 20, 10,
         {40, 0, 60, 10}},
        {"too small: exactly the free size at the origin inside the border", 0.5f, 0.5f, 0, 0, 2,
         {7, 9, 10, 5}, 20, 10, {9, 11, 6, 1}},
        {"the position is truncated after adding the origin", 0.5f, 0.5f, 0, 0, 0,
         {-5, 0, 10, 10}, 9, 10, {-4, 0, 9, 10}},
        {"a border wider than the allocation leaves nothing", 0.5f, 0.5f, 1, 1, 3, {0, 0, 4, 4},
         5, 5, {3, 3, 0, 0}},
    };
    for (const Case &c : cases) {
      RuxWidget *alignment = rux_alignment_new(c.xalign, c.yalign, c.xscale, c.yscale);
      rux_container_set_border_width(RUX_CONTAINER(alignment), ilvouint(c.border));
      RuxWidget *child = fixed_leaf(c.child_width, c.child_height);
      rux_container_add(RUX_CONTAINER(alignment), child);
      RuxRequisition size = request(alignment);
      EXPECT_EQ(size.width, c.child_width + 2 * c.border) << c.name;
      EXPECT_EQ(size.height, c.child_height + 2 * c.border) << c.name;
      RuxAllocation area = c.area;
      rux_widget_size_allocate(alignment, &area);
      const RuxAllocation &got = child->allocation;
      EXPECT_EQ(got.x, c.expected.x) << c.name;
      EXPECT_EQ(got.y, c.expected.y) << c.name;
      EXPECT_EQ(got.width, c.expected.width) << c.name;
      EXPECT_EQ(got.height, c.expected.height) << c.name;
      discard(alignment);
    }
  });
}

TEST(Alignment, SettingClampsAndMovesTheChildAtOnce) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_alignment_new(7, -2, 0.25f, 0);
    RuxAlignment *alignment = RUX_ALIGNMENT(widget);
    EXPECT_EQ(alignment->xalign, 1.0f);
    EXPECT_EQ(alignment->yalign, 0.0f);
    RuxWidget *child = fixed_leaf(20, 10);
    rux_container_add(RUX_CONTAINER(widget), child);
    request(widget);
    RuxAllocation area = {0, 0, 100, 50};
    rux_widget_size_allocate(widget, &area);
    EXPECT_EQ(child->allocation.width, 40);  // 20 * 0.75 + 100 * 0.25
    EXPECT_EQ(child->allocation.x, 60);

    // The stored values, even given out of range, change nothing.
    child->allocation = {-1, -1, 1, 1};
    rux_alignment_set(alignment, 3, -1, 0.25f, -9);
    // The planted -1 survives only if no new allocation reached the child, so the clamped values
    // must be what is compared with the stored ones.
    EXPECT_EQ(child->allocation.x, -1);

    // xscale 2 is clamped to 1, so the child takes all 100. With yscale 0 it keeps its height of
    // 10, and yalign 1 puts it at 50 - 10 = 40.
    rux_alignment_set(alignment, 0, 1, 2, 0);
    EXPECT_EQ(alignment->xscale, 1.0f);
    EXPECT_EQ(child->allocation.x, 0);
    EXPECT_EQ(child->allocation.y, 40);
    EXPECT_EQ(child->allocation.width, 100);

    // These must be doubles, the type a float becomes in a variable argument list; a plain 0 would
    // pass an int.
    rux_widget_set(widget, "xscale", 0.0, "yalign", 0.5, NULL);
    EXPECT_EQ(child->allocation.width, 20);
    EXPECT_EQ(child->allocation.y, 20);
    RuxArg arg = {};
    arg.name = const_cast<ilvochar *>("yalign");
    rux_widget_getv(widget, 1, &arg);
    EXPECT_EQ(RUX_VALUE_FLOAT(arg), 0.5f);

    ruxtest::LogCapture log;
    rux_alignment_set(nullptr, 0, 0, 0, 0);
    // The cast passes a leaf under the wrong type, so the setter's own type check has to report
    // it.
    rux_alignment_set(reinterpret_cast<RuxAlignment *>(child), 0, 0, 0, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `alignment != NULL' failed"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `RUX_IS_ALIGNMENT (alignment)' failed"));
    discard(widget);
  });
}

}  // namespace
