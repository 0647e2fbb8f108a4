// Rulers: the unit table, the ticks drawn into the backing pixmap for a
// span (spacing chosen from the label width, fine levels skipped, nothing
// for an empty span), and the marker following the pointer with its old
// place restored from the pixmap.
#include <gtest/gtest.h>

#include <set>

#include "scrolling_test.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

RuxRuler *as_ruler(RuxWidget *widget) { return RUX_RULER(widget); }

// The columns of one row of the drawable that hold the colour.
std::set<int> columns_with(NoxWindow *drawable, int row, int x0, int x1, unsigned long pixel) {
  std::set<int> columns;
  nox_flush();
  XImage *image = XGetImage(nox_display, noxtest::xid(drawable), x0, row, unsigned(x1 - x0), 1,
                            AllPlanes, ZPixmap);
  if (!image) return columns;
  for (int x = x0; x < x1; x++)
    if (XGetPixel(image, x - x0, 0) == pixel) columns.insert(x);
  XDestroyImage(image);
  return columns;
}

TEST(Ruler, UnitsAndTheirChecks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_vruler_new();
    RuxRuler *ruler = as_ruler(widget);
    EXPECT_EQ(widget->requisition.width, 18);
    EXPECT_EQ(widget->requisition.height, 5);
    EXPECT_STREQ(ruler->metric->name, "Pixels");
    rux_ruler_set_metric(ruler, RUX_CENTIMETERS);
    EXPECT_STREQ(ruler->metric->abbrev, "Cn");
    EXPECT_FLOAT_EQ(ruler->metric->pixels_per_unit, 28.35f);
    rux_ruler_set_metric(ruler, RUX_INCHES);
    EXPECT_FLOAT_EQ(ruler->metric->pixels_per_unit, 72.0f);
    EXPECT_EQ(ruler->metric->scales[9], 512);
    {
      ruxtest::LogCapture log;
      rux_ruler_set_metric(ruler, RuxMetricType(7));
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << "no such unit";
    }
    EXPECT_STREQ(ruler->metric->name, "Inches");
    scrolltest::discard(widget);
  });
}

// 500 pixels over 0..1000 pixels with labels up to 1000: labels every 250
// units (125 pixels) for fonts whose 4-digit estimate fits, ticks every 50
// and 25 units too; the 5- and 2.5-unit levels are too dense to draw.
TEST(Ruler, TicksOverTheSpan) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_hruler_new();
    RuxRuler *ruler = as_ruler(widget);
    showntest::Shown shown(widget, 500, 20);
    int ascent = widget->style->font->ascent;
    if (!(8 * ascent + 2 >= 50 && 8 * ascent + 2 < 125)) GTEST_SKIP() << "font ascent " << ascent;
    rux_ruler_set_range(ruler, 0, 1000, 500, 1000);
    windowtest::run_idles();
    unsigned long fg = widget->style->fg[RUX_STATE_NORMAL].pixel;
    const int above_baseline = 20 - 2 - 1;  // the row every tick reaches
    std::set<int> expected;
    for (int k = 0; k <= 40; k++) {
      int pos = int(k * 12.5 + 0.5);
      if (pos >= 3 && pos < 497) expected.insert(pos);
    }
    EXPECT_EQ(columns_with(ruler->backing_pixmap, above_baseline, 3, 497, fg), expected);
    // Coarser levels have longer ticks: 15 pixels every 250 units, 7 every
    // 50, 4 every 25 (from the baseline at row 18).  Probes between the
    // labels.
    struct Probe {
      int row, x;
      bool tick;
    };
    for (Probe p : {Probe{9, 250, true}, Probe{9, 200, false}, Probe{12, 200, true},
                    Probe{12, 213, false}, Probe{15, 213, true}}) {
      EXPECT_EQ(columns_with(ruler->backing_pixmap, p.row, p.x, p.x + 1, fg).size(),
                p.tick ? 1u : 0u)
          << "row " << p.row << " x " << p.x;
    }

    // An empty span: the box and the baseline only.
    rux_ruler_set_range(ruler, 5, 5, 5, 1000);
    windowtest::run_idles();
    EXPECT_TRUE(columns_with(ruler->backing_pixmap, above_baseline, 3, 497, fg).empty());
  });
}

TEST(Ruler, MarkerFollowsThePointer) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_hruler_new();
    RuxRuler *ruler = as_ruler(widget);
    showntest::Shown shown(widget, 400, 20);
    rux_ruler_set_range(ruler, 0, 100, 0, 100);
    windowtest::run_idles();
    scrolltest::point_into(widget->window, 100, 10);
    ASSERT_TRUE(windowtest::settles([&] { return ruler->position == 25; })) << ruler->position;
    int old_x = ruler->marker_x, old_y = ruler->marker_y;
    unsigned long fg = widget->style->fg[RUX_STATE_NORMAL].pixel;
    // The marker's top row: 7 pixels wide (the strip is 16 inside).
    EXPECT_EQ(columns_with(widget->window, old_y, old_x, old_x + 7, fg).size(), 7u);
    scrolltest::point_into(widget->window, 300, 10);
    ASSERT_TRUE(windowtest::settles([&] { return ruler->position == 75; })) << ruler->position;
    EXPECT_GT(ruler->marker_x, old_x);
    EXPECT_EQ(columns_with(widget->window, old_y, old_x, old_x + 7, fg),
              columns_with(ruler->backing_pixmap, old_y, old_x, old_x + 7, fg))
        << "the old place shows the pixmap again";
  });
}

// With equal bounds there is no place for the marker: neither an expose
// nor the pointer draws one, and the window shows the pixmap alone.
TEST(Ruler, NoMarkerOverAnEmptySpan) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_hruler_new();
    RuxRuler *ruler = as_ruler(widget);
    showntest::Shown shown(widget, 400, 20);
    rux_ruler_set_range(ruler, 50, 50, 50, 100);
    unsigned long fg = widget->style->fg[RUX_STATE_NORMAL].pixel;
    auto window_matches_pixmap = [&] {
      for (int row = 0; row < 20; row++)
        if (columns_with(widget->window, row, 0, 400, fg) !=
            columns_with(ruler->backing_pixmap, row, 0, 400, fg))
          return false;
      return true;
    };
    shown.redraw();
    EXPECT_TRUE(window_matches_pixmap()) << "after an expose";
    scrolltest::point_into(widget->window, 100, 10);
    scrolltest::run_for(200);
    EXPECT_TRUE(window_matches_pixmap()) << "after the pointer moved";
  });
}

}  // namespace
