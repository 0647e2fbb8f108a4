// The arrow and the separators: their sizes, where they draw and what,
// read back from the server.
#include <gtest/gtest.h>

#include <algorithm>

#include "basic_widgets.h"
#include "shown_widget.h"
#include "support/logcapture.h"

// Checks drawing by its pixels: a widget is shown in a window of known size, redrawn, and the
// image read back is reduced to the smallest box around everything that is not background. That
// box is compared with the place the layout rules give. Where the bevel matters, the whole image
// is compared with one painted directly into the same window. Requests, arguments and argument
// checks are tested without showing anything.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::request;
using showntest::Pixels;
using showntest::Shown;

// The box around the pixels that differ from the background.
struct Box {
  // The starting corners are inside out, so the first differing pixel replaces all four. The
  // struct has no constructor, which lets the separator cases write their expected boxes in
  // braces.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  // x1 stays at -1 until a pixel is found, and real columns start at 0.
  bool empty() const { return x1 < 0; }
};

// Both corners are inclusive: ink in columns 4 and 5 gives x0 = 4 and x1 = 5.
Box ink_box(const Pixels &pixels, unsigned long background) {
  Box box;
  for (int y = 0; y < pixels.height; y++)
    for (int x = 0; x < pixels.width; x++)
      if (pixels.at(x, y) != background) {
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
      }
  return box;
}

TEST(Arrow, SizesOfArrowsAndSeparators) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStyle *style = rux_widget_get_default_style();
    struct Case {
      const char *name;
      RuxWidget *widget;
      int xpad, ypad;
      int width, height;
    };
    // Padding counts on both sides: 11 + 2 * 2 = 15 wide and 11 + 2 * 3 = 17 high. The separators
    // ask for 1 along their line and the style's thickness across it; their padding of -1 means
    // that none is set.
    const Case cases[] = {
        {"arrow", rux_arrow_new(RUX_ARROW_UP, RUX_SHADOW_IN), 0, 0, 11, 11},
        {"padded arrow", rux_arrow_new(RUX_ARROW_UP, RUX_SHADOW_IN), 2, 3, 15, 17},
        {"hseparator", rux_hseparator_new(), -1, -1, 1, style->klass->ythickness},
        {"vseparator", rux_vseparator_new(), -1, -1, style->klass->xthickness, 1},
    };
    for (const Case &c : cases) {
      if (c.xpad >= 0) rux_misc_set_padding(RUX_MISC(c.widget), c.xpad, c.ypad);
      RuxRequisition size = request(c.widget);
      EXPECT_EQ(size.width, c.width) << c.name;
      EXPECT_EQ(size.height, c.height) << c.name;
      discard(c.widget);
    }
  });
}

// The arrow is square, as large as the smaller side allows, and placed
// along the longer side by the alignment.
TEST(Arrow, DrawsASquarePlacedByTheAlignment) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      float xalign;
      int x;
    };
    // In 30 by 10 the square has a side of 10, which leaves 20 free, so the alignments 0, 0.5 and
    // 1 put it at 0, 10 and 20.
    const Case cases[] = {{0.0f, 0}, {0.5f, 10}, {1.0f, 20}};
    for (const Case &c : cases) {
      RuxWidget *arrow = rux_arrow_new(RUX_ARROW_RIGHT, RUX_SHADOW_OUT);
      rux_misc_set_alignment(RUX_MISC(arrow), c.xalign, 0.5f);
      Shown shown(arrow, 30, 10);
      Box box = ink_box(shown.redraw(), shown.background());
      ASSERT_FALSE(box.empty()) << c.xalign;
      // The ink has to lie within the ten columns of the square but need not touch its edges, so
      // the bounds are limits and not exact places.
      EXPECT_GE(box.x0, c.x) << c.xalign;
      EXPECT_LE(box.x1, c.x + 9) << c.xalign;
      // The corners are inclusive, so a difference of 7 means at least 8 columns. This keeps a
      // stray dot inside the square from passing.
      EXPECT_GE(box.x1 - box.x0, 7) << c.xalign;
      EXPECT_GE(box.y0, 0);
      EXPECT_LE(box.y1, 9);
    }
  });
}

// Padding that leaves no room draws nothing; a size of -1 must not stand
// for the whole window.
TEST(Arrow, PaddingLargerThanTheAllocationDrawsNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The height is 11, so a ypad of 6 leaves 11 - 12 = -1 and a ypad of 10 leaves -9. Both the
    // special value and a plainly negative one are covered.
    for (int ypad : {6, 10}) {
      RuxWidget *arrow = rux_arrow_new(RUX_ARROW_DOWN, RUX_SHADOW_OUT);
      rux_misc_set_padding(RUX_MISC(arrow), 0, ypad);
      Shown shown(arrow, 30, 11);
      EXPECT_TRUE(ink_box(shown.redraw(), shown.background()).empty()) << ypad;
    }
  });
}

// A pressed arrow shows the opposite bevel: ACTIVE with OUT looks like
// ACTIVE with IN drawn directly.
TEST(Arrow, ActiveArrowSwapsItsShadow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *arrow = rux_arrow_new(RUX_ARROW_LEFT, RUX_SHADOW_OUT);
    Shown shown(arrow, 16, 16);
    rux_widget_set_state(arrow, RUX_STATE_ACTIVE);
    Pixels drawn = shown.redraw();
    // Paints the reference image into the same window with the same style and state, so only the
    // shadow can make a difference. The window is cleared first, or pixels of the previous arrow
    // would be read back too.
    auto direct = [&](RuxShadowType shadow) {
      XClearWindow(nox_display, showntest::xid_of(shown.window));
      rux_paint_arrow(arrow->style, arrow->window, RUX_STATE_ACTIVE, shadow, nullptr, arrow,
                      "arrow", RUX_ARROW_LEFT, TRUE, 0, 0, 16, 16);
      return showntest::read_pixels(shown.window).data;
    };
    EXPECT_EQ(drawn.data, direct(RUX_SHADOW_IN));
    // Without this check the test would also pass if both shadows looked the same.
    EXPECT_NE(drawn.data, direct(RUX_SHADOW_OUT));

    rux_widget_set(arrow, "shadow_type", RUX_SHADOW_ETCHED_IN, NULL);
    EXPECT_EQ(shown.redraw().data, direct(RUX_SHADOW_ETCHED_OUT));
    // The swap happens only while drawing; the stored shadow keeps the value that was set.
    EXPECT_EQ(RUX_ARROW(arrow)->shadow_type, RUX_SHADOW_ETCHED_IN);
  });
}

TEST(Arrow, ArgumentsAndChecks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *arrow = rux_widget_new(RUX_TYPE_ARROW, "arrow_type", RUX_ARROW_UP, "shadow_type",
                                      RUX_SHADOW_NONE, NULL);
    RuxArg args[2] = {};
    args[0].name = const_cast<ilvochar *>("arrow_type");
    args[1].name = const_cast<ilvochar *>("shadow_type");
    rux_widget_getv(arrow, 2, args);
    EXPECT_EQ(RUX_VALUE_ENUM(args[0]), RUX_ARROW_UP);
    EXPECT_EQ(RUX_VALUE_ENUM(args[1]), RUX_SHADOW_NONE);

    ruxtest::LogCapture log;
    rux_arrow_set(nullptr, RUX_ARROW_UP, RUX_SHADOW_IN);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `arrow != NULL' failed"));
    RuxWidget *separator = rux_hseparator_new();
    // The separator goes in under the wrong type, so the type check inside the function has to
    // catch it.
    rux_arrow_set(reinterpret_cast<RuxArrow *>(separator), RUX_ARROW_UP, RUX_SHADOW_IN);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_ARROW (arrow)' failed"));
    discard(separator);
    discard(arrow);
  });
}

// Each separator draws its line across the whole allocation, centred the
// other way.
TEST(Separator, DrawsACentredLineAcrossTheAllocation) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStyle *style = rux_widget_get_default_style();
    struct Case {
      const char *name;
      RuxWidget *separator;
      Box line;
    };
    int ythickness = style->klass->ythickness, xthickness = style->klass->xthickness;
    // Across an extent of 11 the line starts at (11 - thickness) / 2, rounded down. A thickness of
    // 2 would give 4 and cover rows 4 and 5. Along the line the ink has to reach from 0 to 19, the
    // full length of 20.
    const Case cases[] = {
        {"hseparator", rux_hseparator_new(),
         {0, (11 - ythickness) / 2, 19, (11 - ythickness) / 2 + ythickness - 1}},
        {"vseparator", rux_vseparator_new(),
         {(11 - xthickness) / 2, 0, (11 - xthickness) / 2 + xthickness - 1, 19}},
    };
    for (const Case &c : cases) {
      // The class decides which side of the window is the long one, so one loop serves both
      // separators.
      bool horizontal = RUX_IS_HSEPARATOR(c.separator);
      Shown shown(c.separator, horizontal ? 20 : 11, horizontal ? 11 : 20);
      Pixels pixels = shown.redraw();
      Box box = ink_box(pixels, shown.background());
      EXPECT_EQ(box.x0, c.line.x0) << c.name;
      EXPECT_EQ(box.y0, c.line.y0) << c.name;
      EXPECT_EQ(box.x1, c.line.x1) << c.name;
      EXPECT_EQ(box.y1, c.line.y1) << c.name;
    }
  });
}

}  // namespace
