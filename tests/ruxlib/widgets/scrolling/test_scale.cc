// Scales: the value text's width from the bounds and decimals, the
// decimals' limits, the default adjustment, the request beside the value,
// and the value text kept inside the allocation above the trough.
#include <gtest/gtest.h>

#include <vector>

#include "scrolling_test.h"

RUX_TEST_X_SERVER();

namespace {

using scrolltest::adjustment;

RuxScale *as_scale(RuxWidget *widget) { return RUX_SCALE(widget); }

TEST(Scale, ValueWidthFromTheWidestBound) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      float lower, upper;
      int digits;
      const char *lower_sample, *upper_sample;
    };
    const std::vector<Case> cases = {
        {-100, 100, 1, "-000.0", "000.0"},
        {0, 0.5f, 2, "0.00", ".00"},  // zero has one digit, a fraction none
        {0, 10, 0, "0", "00"},
        {0, 5, -1, "0.", "0."},
        {-1e20f, 1, 0, "-0000000000000", "0"},  // at most 13 integer digits
    };
    for (const Case &c : cases) {
      RuxWidget *widget = rux_hscale_new(adjustment(c.lower, c.lower, c.upper, 1, 1, 0));
      rux_scale_set_digits(as_scale(widget), c.digits);
      NoxFont *font = widget->style->font;
      int expected = std::max(nox_string_measure(font, c.lower_sample),
                              nox_string_measure(font, c.upper_sample));
      EXPECT_EQ(rux_scale_get_value_width(as_scale(widget)), expected)
          << c.lower << ".." << c.upper << " digits " << c.digits;
      rux_scale_set_draw_value(as_scale(widget), FALSE);
      EXPECT_EQ(rux_scale_get_value_width(as_scale(widget)), 0);
      scrolltest::discard(widget);
    }
  });
}

TEST(Scale, DigitsAndDefaults) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_vscale_new(nullptr);
    RuxScale *scale = as_scale(widget);
    EXPECT_EQ(scale->range.digits, 1);
    EXPECT_TRUE(scale->draw_value);
    EXPECT_EQ(scale->value_pos, unsigned(RUX_POS_TOP));
    EXPECT_TRUE(RUX_WIDGET_NO_WINDOW(widget));
    RuxAdjustment *adj = scale->range.adjustment;
    ASSERT_NE(adj, nullptr);
    EXPECT_EQ(adj->value, 0);
    EXPECT_EQ(adj->upper, 0);
    EXPECT_EQ(adj->step_increment, 0);
    for (auto [given, stored] : std::vector<std::pair<int, int>>{{20, 16}, {-5, -1}, {3, 3}}) {
      rux_scale_set_digits(scale, given);
      EXPECT_EQ(scale->range.digits, stored) << given;
    }
    rux_object_set(RUX_OBJECT(widget), "digits", 7, "value_pos", RUX_POS_RIGHT, NULL);
    EXPECT_EQ(scale->range.digits, 7);
    EXPECT_EQ(scale->value_pos, unsigned(RUX_POS_RIGHT));
    scrolltest::discard(widget);
  });
}

TEST(Scale, RequestAndTroughBesideTheValue) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_hscale_new(nullptr);
    RuxScale *scale = as_scale(widget);
    NoxFont *font = widget->style->font;
    int text_height = font->ascent + font->descent;
    RuxRequisition r;
    rux_widget_size_request(widget, &r);
    EXPECT_EQ(r.width, 66);
    EXPECT_EQ(r.height, 15 + text_height);
    rux_scale_set_value_pos(scale, RUX_POS_LEFT);
    int value_width = rux_scale_get_value_width(scale);
    rux_widget_size_request(widget, &r);
    EXPECT_EQ(r.width, 66 + value_width + 2);
    {
      // Realized with the all-zero adjustment: the slider at the track's start.
      showntest::Shown shown(widget, 200, 40);
      RuxRange *range = &scale->range;
      ilvoint tx, ty, tw, th;
      nox_window_get_position(range->trough, &tx, &ty);
      nox_window_get_size(range->trough, &tw, &th);
      EXPECT_EQ(tx, value_width + 2 + 1);
      EXPECT_EQ(tw, 200 - (value_width + 2) - 2);
      EXPECT_EQ(th, 15);
      EXPECT_EQ(ty, (40 - 15) / 2);
      EXPECT_EQ(scrolltest::x_of(range->slider), 2);
    }
  });
}

// At the upper bound of a span of 1e8 whose page is 8 short of it, the
// place along the track is 1e8 / 8 times the track's length: far beyond
// any integer, it still ends at the track's far end (600 - 2 - 31 - 2).
TEST(Scale, SliderOfAHugeRatioAtTheFarEnd) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_hscale_new(adjustment(1e8f, 0, 1e8f, 1, 1, 1e8f - 8));
    rux_scale_set_draw_value(as_scale(widget), FALSE);
    showntest::Shown shown(widget, 600, 20);
    EXPECT_EQ(scrolltest::x_of(RUX_RANGE(widget)->slider), 565);
  });
}

// A long value text over the far end of the trough is moved back inside
// the scale's allocation (from 50 to 250 in a 300-pixel window).
TEST(Scale, ValueTextStaysInsideTheAllocation) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *box = rux_hbox_new(FALSE, 0);
    RuxWidget *widget = rux_hscale_new(adjustment(100, 0, 100, 1, 10, 0));
    rux_scale_set_digits(as_scale(widget), 5);
    rux_widget_set_usize(widget, 200, 40);
    rux_box_pack_start(RUX_BOX(box), widget, FALSE, FALSE, 50);
    showntest::Shown shown(box, 300, 40);
    ASSERT_EQ(widget->allocation.x, 50);
    ASSERT_EQ(widget->allocation.width, 200);
    ilvoint tx, ty;
    nox_window_get_position(RUX_RANGE(widget)->trough, &tx, &ty);
    showntest::Pixels pixels = shown.redraw();
    unsigned long bg = shown.background();
    EXPECT_GT(pixels.count_other(bg, 150, 0, 250, ty), 0) << "the value is drawn";
    EXPECT_EQ(pixels.count_other(bg, 250, 0, 300, ty), 0) << "nothing beyond the allocation";
  });
}

}  // namespace
