// Progress and progress bar: the label's format expansion, values,
// fractions and their checks, the discrete style's blocks, the activity
// block's bounce, the request that fits the text, and the bar's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrolling_test.h"
#include "support/logcapture.h"

// Drives a progress bar through its public calls and checks what comes out at four places: the
// expanded text, the adjustment's value and its signal count, the size request, and the pixels of
// a shown window. The value lives in the adjustment, and the fraction, the label and the moving
// block are all worked out from it or from its changes. Drawing is deferred to idle time, so the
// pixel tests run the idles or wait before they read the window. Block and activity positions are
// checked by fixed numbers that hold for the window widths chosen here.
RUX_TEST_X_SERVER();

namespace {

using scrolltest::adjustment;
using scrolltest::ValueWatch;

RuxProgress *as_progress(RuxWidget *widget) { return RUX_PROGRESS(widget); }
RuxProgressBar *as_pbar(RuxWidget *widget) { return RUX_PROGRESS_BAR(widget); }

// Takes ownership of the text and frees it after copying, so a call can be wrapped directly in an
// expectation. A null result becomes a visible string instead of undefined behaviour in the
// std::string constructor.
std::string text_of(ilvochar *text) {
  std::string copy = text ? text : "(null)";
  ilvo_free(text);
  return copy;
}

TEST(Progress, FormatExpansion) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_progress_bar_new();
    RuxProgress *progress = as_progress(widget);
    struct Case {
      const char *format;
      float value, lower, upper;
      const char *text;
    };
    // A digit after the percent sign sets the decimals, as 3.14159 with 2 gives 3.14, and 1 of
    // 0..3 with 1 gives 33.3. An unusable sequence loses only its percent sign, so %5P leaves 5P
    // and %x leaves x, while a percent sign at the very end yields nothing.
    const std::vector<Case> cases = {
        {"%P %%", 42.4f, 0, 100, "42 %"},
        {"%2v of %u", 3.14159f, 0, 10, "3.14 of 10"},
        {"%5P", 50, 0, 100, "5P"},  // 5 is no decimal count
        {"100%%", 0, 0, 100, "100%"},
        {"%1%", 0, 0, 100, "%"},
        {"%1p%% (%l..%U)", 1, 0, 3, "33.3% (0..3)"},
        {"%x%", 0, 0, 1, "x"},
        {"", 0, 0, 1, ""},
    };
    for (const Case &c : cases) {
      rux_progress_set_format_string(progress, c.format);
      rux_progress_configure(progress, c.value, c.lower, c.upper);
      EXPECT_EQ(text_of(rux_progress_get_current_text(progress)), c.text) << c.format;
    }
    // The last case left the empty format in place, so that is what must still be there.
    rux_progress_set_format_string(progress, nullptr);
    EXPECT_STREQ(progress->format, "") << "a NULL format changes nothing";
    // Long formats are not cut at any fixed length.
    std::string longer(600, 'a');
    rux_progress_set_format_string(progress, (longer + "%%").c_str());
    EXPECT_EQ(text_of(rux_progress_get_current_text(progress)), longer + "%");
    // The text for another value uses that value's fraction, 0 outside.
    rux_progress_set_format_string(progress, "%p/%v");
    rux_progress_configure(progress, 0, 0, 200);
    // 50 of 0..200 is 25 percent. 300 lies above the bound, so its percentage falls to 0, yet the
    // value itself is still printed as given.
    EXPECT_EQ(text_of(rux_progress_get_text_from_value(progress, 50)), "25/50");
    EXPECT_EQ(text_of(rux_progress_get_text_from_value(progress, 300)), "0/300");
    scrolltest::discard(widget);
  });
}

TEST(Progress, ValuesFractionsAndChecks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_progress_bar_new();
    RuxProgress *progress = as_progress(widget);
    RuxAdjustment *adj = progress->adjustment;
    ASSERT_NE(adj, nullptr);
    EXPECT_EQ(adj->upper, 100) << "the default adjustment runs to 100";
    ValueWatch watch(adj);
    rux_progress_set_value(progress, 40);
    EXPECT_EQ(watch.count, 1);
    // The float nearest to 40.000005 differs from 40 by about 0.000004, which is under the
    // threshold.
    rux_progress_set_value(progress, 40.000005f);
    EXPECT_EQ(watch.count, 1) << "a change within 0.00001 emits nothing";
    EXPECT_FLOAT_EQ(rux_progress_get_current_percentage(progress), 0.4f);
    rux_progress_set_percentage(progress, 0.25f);
    EXPECT_FLOAT_EQ(rux_progress_get_value(progress), 25);
    // Values outside the bounds give 0 on both sides; 101 is not clamped to a fraction of 1.
    EXPECT_EQ(rux_progress_get_percentage_from_value(progress, -1), 0);
    EXPECT_EQ(rux_progress_get_percentage_from_value(progress, 101), 0);
    {
      // Six calls, one critical message apiece: a fraction above 1, bounds in reverse order, a
      // value above its upper bound, an alignment above 1, and two block counts below their
      // minimum.
      ruxtest::LogCapture log;
      rux_progress_set_percentage(progress, 1.5f);
      rux_progress_configure(progress, 5, 10, 0);
      rux_progress_configure(progress, 50, 0, 10);
      rux_progress_set_text_alignment(progress, 0.5f, 2);
      rux_progress_bar_set_discrete_blocks(as_pbar(widget), 1);
      rux_progress_bar_set_activity_blocks(as_pbar(widget), 0);
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 6u);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "percentage >= 0 && percentage <= 1.0"));
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "blocks > 1"));
    }
    // The rejected calls must leave the earlier state whole: the value 25 set above and the
    // default block counts.
    EXPECT_FLOAT_EQ(rux_progress_get_value(progress), 25);
    EXPECT_EQ(as_pbar(widget)->discrete_blocks, 10u);
    EXPECT_EQ(as_pbar(widget)->activity_blocks, 5u);
    // Equal bounds: the fraction is 0 rather than a division by zero.
    rux_progress_configure(progress, 3, 3, 3);
    EXPECT_EQ(rux_progress_get_current_percentage(progress), 0);
    {
      ruxtest::LogCapture log;
      EXPECT_EQ(rux_progress_bar_new_with_adjustment(nullptr), nullptr);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "adjustment != NULL"));
    }
    scrolltest::discard(widget);
  });
}

TEST(ProgressBar, RequestFitsTheTextForTheUpperBound) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_progress_bar_new();
    RuxProgress *progress = as_progress(widget);
    RuxRequisition r;
    rux_widget_size_request(widget, &r);
    EXPECT_EQ(r.width, 150);
    EXPECT_EQ(r.height, 20);
    rux_progress_bar_set_orientation(as_pbar(widget), RUX_PROGRESS_BOTTOM_TO_TOP);
    rux_widget_size_request(widget, &r);
    EXPECT_EQ(r.width, 22);
    EXPECT_EQ(r.height, 80);
    rux_progress_bar_set_orientation(as_pbar(widget), RUX_PROGRESS_LEFT_TO_RIGHT);
    rux_progress_set_show_text(progress, TRUE);
    const char *format = "processing item %v of %u, please wait";
    rux_progress_set_format_string(progress, format);
    rux_widget_size_request(widget, &r);
    NoxFont *font = widget->style->font;
    int text_width = nox_string_width(font, "processing item 100 of 100, please wait");
    // The text has to need more than the minimum width of 150, or the next check would see the
    // minimum and prove nothing about the text. The current value is 0, so the 100 in the sample
    // shows that the upper bound is measured.
    ASSERT_GT(text_width + 4 + 7, 150);
    EXPECT_EQ(r.width, text_width + 4 + 7);
    rux_progress_bar_set_bar_style(as_pbar(widget), RUX_PROGRESS_DISCRETE);
    rux_widget_size_request(widget, &r);
    EXPECT_EQ(r.width, 150) << "the discrete style shows no text";
    scrolltest::discard(widget);
  });
}

TEST(ProgressBar, DiscreteBlocks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_progress_bar_new();
    RuxProgressBar *pbar = as_pbar(widget);
    rux_progress_bar_set_bar_style(pbar, RUX_PROGRESS_DISCRETE);
    showntest::Shown shown(widget, 104, 20);
    // current_block is the index of the last full block, counted from 0: 0.35 of 10 blocks is 3
    // full ones, so 2, and 0.41 is 4 full ones, so 3.
    rux_progress_bar_update(pbar, 0.35f);
    EXPECT_EQ(pbar->current_block, 2);
    // Works off the redraw queued so far, so that the pending flag seen after the next update can
    // only come from that update.
    windowtest::run_idles();
    EXPECT_FALSE((RUX_PRIVATE_FLAGS(widget) & PRIVATE_RUX_REDRAW_PENDING));
    rux_progress_bar_update(pbar, 0.38f);
    EXPECT_EQ(pbar->current_block, 2);
    EXPECT_FALSE(RUX_PRIVATE_FLAGS(widget) & PRIVATE_RUX_REDRAW_PENDING)
        << "the same blocks: no redraw";
    rux_progress_bar_update(pbar, 0.41f);
    EXPECT_EQ(pbar->current_block, 3);
    // Four blocks of 10 of the 100 inside pixels from x = 2; their middles
    // are the bar colour inside the blocks' bevels.
    windowtest::run_idles();
    showntest::Pixels pixels = showntest::read_pixels(shown.window);
    unsigned long trough = widget->style->bg[RUX_STATE_NORMAL].pixel;
    unsigned long bar = widget->style->bg[RUX_STATE_PRELIGHT].pixel;
    ASSERT_NE(trough, bar);
    // The blocks start at 2, 12, 22 and 32, so 17 and 37 are the middles of the second and the
    // fourth; the last block ends at 42, which leaves 50 in the trough.
    EXPECT_EQ(pixels.at(17, 10), bar);
    EXPECT_EQ(pixels.at(37, 10), bar);
    EXPECT_EQ(pixels.at(50, 10), trough);
  });
}

TEST(ProgressBar, TextWithoutABarAtZero) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_progress_bar_new();
    showntest::Shown shown(widget, 150, 30);
    unsigned long trough = widget->style->bg[RUX_STATE_NORMAL].pixel;
    EXPECT_TRUE(windowtest::settles([&] {
      return showntest::read_pixels(shown.window).count_other(trough, 3, 3, 147, 27) == 0;
    })) << "an empty trough";
    rux_progress_set_show_text(RUX_PROGRESS(widget), TRUE);
    // The value is 0 already, and setting it to 0 again would count as no change, so it goes by
    // way of 0.5.
    rux_progress_set_value(RUX_PROGRESS(widget), 0.5f);
    rux_progress_set_value(RUX_PROGRESS(widget), 0);
    windowtest::run_idles();
    showntest::Pixels pixels = showntest::read_pixels(shown.window);
    // The text sits in the middle of the 150 pixels while a bar would grow from the left, so the
    // two areas tell them apart.
    EXPECT_GT(pixels.count_other(trough, 50, 3, 100, 27), 0) << "the text \"0 %\" is drawn";
    EXPECT_EQ(pixels.count_other(trough, 3, 3, 40, 27), 0) << "no bar";
  });
}

// 100 wide with a frame of 2: a 20-pixel block from x = 2 to 78 in steps
// of 3, turning at each end.
TEST(ProgressBar, ActivityBlockBounces) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_progress_bar_new();
    RuxProgressBar *pbar = as_pbar(widget);
    RuxProgress *progress = as_progress(widget);
    showntest::Shown shown(widget, 100, 20);
    rux_progress_set_activity_mode(progress, TRUE);
    EXPECT_EQ(pbar->activity_pos, 2);
    std::vector<int> positions;
    // The values serve only as pulses, one step of the block for each change. They must differ
    // from call to call, since an unchanged value emits nothing.
    for (int i = 1; i <= 60; i++) {
      rux_progress_set_value(progress, float(i));
      positions.push_back(pbar->activity_pos);
    }
    EXPECT_EQ(positions[0], 5);
    // 2 + 25 * 3 = 77; a further full step would reach 80, so it is cut to 78, where the block's
    // end meets the frame at 98.
    EXPECT_EQ(positions[24], 77);
    EXPECT_EQ(positions[25], 78) << "stopped at the far end";
    EXPECT_EQ(positions[26], 75) << "and back";
    // Sixty pulses cover both turns: 26 to the far end, 26 back to 2, and 8 more that leave the
    // block at 26.
    int lowest = 100, highest = 0;
    for (int p : positions) {
      lowest = std::min(lowest, p);
      highest = std::max(highest, p);
    }
    EXPECT_EQ(lowest, 2);
    EXPECT_EQ(highest, 78);
    windowtest::run_idles();
    showntest::Pixels pixels = showntest::read_pixels(shown.window);
    unsigned long bar = widget->style->bg[RUX_STATE_PRELIGHT].pixel;
    int x = pbar->activity_pos;
    EXPECT_EQ(pixels.at(x + 10, 10), bar);
    // Probes the trough on the side with room: 10 pixels before the block when it is in the right
    // half, otherwise 10 past its end.
    EXPECT_NE(pixels.at(x > 50 ? x - 10 : x + 30, 10), bar);
  });
}

}  // namespace
