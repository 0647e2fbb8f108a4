// The curve: sampling linear, spline and freehand curves, control points
// added, moved and removed by dragging through the X server, gamma curves
// and vectors, and what it draws.
//
// The tests use ranges 0 to 99 on both axes, so that the graph is 100
// pixels square and a value is its own pixel column: value x lies at
// window x + 3, value y at window row 103 - y.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs_test.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using dialogstest::count;
using dialogstest::xdotool;

std::vector<float> vector_of(RuxWidget *curve, int n) {
  std::vector<float> v(size_t(n), -1.0f);
  rux_curve_get_vector(RUX_CURVE(curve), n, v.data());
  return v;
}

struct Sample {
  int index;
  float value;
};

void expect_samples(RuxWidget *curve, std::initializer_list<Sample> samples,
                    float tolerance = 0.01f) {
  std::vector<float> v = vector_of(curve, 100);
  for (const Sample &s : samples) EXPECT_NEAR(v[size_t(s.index)], s.value, tolerance) << s.index;
}

struct Shown {
  RuxWidget *curve = rux_curve_new();
  RuxWidget *window = nullptr;
  Shown() {
    rux_curve_set_range(RUX_CURVE(curve), 0, 99, 0, 99);
    dialogstest::watch(curve, {"curve_type_changed"});
    window = dialogstest::show_in_window(curve);
    EXPECT_TRUE(windowtest::settles([&] { return RUX_CURVE(curve)->backing_pixmap != nullptr; }));
    dialogstest::counts().clear();
  }
  ~Shown() { rux_widget_destroy(window); }
  RuxCurve *operator->() const { return RUX_CURVE(curve); }

  // The pointer at graph value x, y (y may lie outside the graph).
  void point(int x, int y) { dialogstest::point_at(curve->window, x + 3, 103 - y); }
  void press(int x, int y) {
    point(x, y);
    xdotool("mousedown 1");
    EXPECT_TRUE(windowtest::settles([&] { return RUX_CURVE(curve)->grabbed != -1; }));
  }
  template <typename Condition>
  void move(int x, int y, Condition condition) {
    point(x, y);
    EXPECT_TRUE(windowtest::settles(condition));
  }
  void release() {
    xdotool("mouseup 1");
    EXPECT_TRUE(windowtest::settles([&] { return RUX_CURVE(curve)->grabbed == -1; }));
  }
};

TEST(Curve, NewCurveAndTypesBeforeRealizing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *curve = rux_curve_new();
    EXPECT_EQ(RUX_CURVE(curve)->curve_type, RUX_CURVE_TYPE_SPLINE);
    EXPECT_EQ(vector_of(curve, 3), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    rux_curve_set_curve_type(RUX_CURVE(curve), RUX_CURVE_TYPE_LINEAR);
    EXPECT_EQ(vector_of(curve, 3), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    rux_curve_set_curve_type(RUX_CURVE(curve), RUX_CURVE_TYPE_FREE);
    EXPECT_EQ(vector_of(curve, 2), (std::vector<float>{0.0f, 0.0f})) << "no freehand points yet";

    rux_widget_ref(curve);
    rux_object_sink(RUX_OBJECT(curve));
    rux_widget_destroy(curve);
    rux_widget_unref(curve);
  });
}

// A vector needs two samples, one at each end of the range, and a range
// needs room: what would divide by zero later is refused now, unchanged.
TEST(Curve, RefusesShortVectorsAndEmptyOrInvertedRanges) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_curve_new();
    RuxCurve *curve = RUX_CURVE(widget);
    rux_curve_set_curve_type(curve, RUX_CURVE_TYPE_LINEAR);
    ruxtest::LogCapture log;
    float sample[1] = {7.0f};
    for (int veclen : {1, 0, -3}) {
      log.clear();
      rux_curve_get_vector(curve, veclen, sample);
      rux_curve_set_vector(curve, veclen, sample);
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << veclen;
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `veclen >= 2' failed"));
    }
    EXPECT_EQ(sample[0], 7.0f);
    EXPECT_EQ(curve->curve_type, RUX_CURVE_TYPE_LINEAR);

    struct Range {
      float min_x, max_x, min_y, max_y;
      const char *check;
    } refused[] = {{1, 1, 0, 1, "min_x < max_x"}, {2, 1, 0, 1, "min_x < max_x"},
                   {0, 1, 5, 5, "min_y < max_y"}, {0, 1, 1, -1, "min_y < max_y"},
                   {0, NAN, 0, 1, "min_x < max_x"}};
    for (const Range &r : refused) {
      log.clear();
      rux_curve_set_range(curve, r.min_x, r.max_x, r.min_y, r.max_y);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("assertion `") + r.check +
                                                       "' failed"))
          << log.dump();
    }
    EXPECT_EQ(std::vector<float>({curve->min_x, curve->max_x, curve->min_y, curve->max_y}),
              std::vector<float>({0, 1, 0, 1}));
    EXPECT_EQ(vector_of(widget, 3), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    rux_curve_set_range(curve, -1, 1, 0, 2);
    EXPECT_EQ(vector_of(widget, 2), (std::vector<float>{0.0f, 2.0f}));
    rux_widget_ref(widget);
    rux_object_sink(RUX_OBJECT(widget));
    rux_widget_destroy(widget);
    rux_widget_unref(widget);
  });
}

TEST(Curve, DraggingControlPoints) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    rux_curve_set_curve_type(RUX_CURVE(shown.curve), RUX_CURVE_TYPE_LINEAR);
    EXPECT_EQ(count("curve_type_changed"), 1);

    // Far from both points: a new one between them.
    shown.press(50, 30);
    shown.release();
    ASSERT_EQ(shown->control_count, 3);
    EXPECT_FLOAT_EQ(shown->controls[1][0], 50.0f);
    EXPECT_FLOAT_EQ(shown->controls[1][1], 30.0f);
    expect_samples(shown.curve, {{0, 0}, {25, 15}, {50, 30}, {75, 30 + 25 * 69 / 49.0f}, {99, 99}});

    rux_curve_set_curve_type(RUX_CURVE(shown.curve), RUX_CURVE_TYPE_SPLINE);
    expect_samples(shown.curve, {{0, 0}, {50, 30}, {99, 99}});

    // Within 8 pixels of a point: that point moves.
    shown.press(55, 40);
    shown.release();
    ASSERT_EQ(shown->control_count, 3);
    EXPECT_FLOAT_EQ(shown->controls[1][0], 55.0f);
    EXPECT_FLOAT_EQ(shown->controls[1][1], 40.0f);

    // Dragged onto its left neighbour: gone at the release.
    shown.press(55, 40);
    shown.move(-3, 40, [&] { return shown->controls[1][0] < 0.0f; });
    shown.release();
    EXPECT_EQ(shown->control_count, 2);

    // A linear curve drops to the bottom after its last point.
    rux_curve_set_curve_type(RUX_CURVE(shown.curve), RUX_CURVE_TYPE_LINEAR);
    shown.press(99, 99);
    shown.move(80, 99, [&] { return shown->controls[1][0] == 80.0f; });
    shown.release();
    expect_samples(shown.curve, {{40, 49.5f}, {80, 99}, {81, 0}, {99, 0}});

    // Dragged well below the graph: every point goes, one stays at the
    // bottom left and the curve is flat.
    shown.press(0, 1);
    shown.move(0, -13, [&] { return shown->controls[0][0] < 0.0f; });
    shown.release();
    ASSERT_EQ(shown->control_count, 1);
    shown.press(80, 99);
    shown.move(80, -13, [&] { return shown->controls[0][0] < 0.0f; });
    shown.release();
    ASSERT_EQ(shown->control_count, 1);
    EXPECT_EQ(shown->controls[0][0], 0.0f);
    EXPECT_EQ(shown->controls[0][1], 0.0f);
    expect_samples(shown.curve, {{0, 0}, {50, 0}, {99, 0}});
  });
}

TEST(Curve, FreehandStrokeBecomesNineControlPoints) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    rux_curve_set_curve_type(RUX_CURVE(shown.curve), RUX_CURVE_TYPE_FREE);
    expect_samples(shown.curve, {{0, 0}, {50, 50}, {99, 99}}, 1.01f);

    // A level stroke from column 10 to 60 at height 50.
    shown.press(10, 50);
    shown.move(60, 50, [&] { return shown->grabbed == 60; });
    shown.release();
    expect_samples(shown.curve, {{10, 50}, {30, 50}, {60, 50}, {90, 90}}, 1.01f);

    rux_curve_set_curve_type(RUX_CURVE(shown.curve), RUX_CURVE_TYPE_SPLINE);
    ASSERT_EQ(shown->control_count, 9);
    const float xs[9] = {0, 12, 25, 37, 50, 62, 74, 87, 99};
    for (int k = 0; k < 9; k++) EXPECT_FLOAT_EQ(shown->controls[k][0], xs[k]) << k;
    for (int k = 1; k <= 4; k++) EXPECT_FLOAT_EQ(shown->controls[k][1], 50.0f) << k;
    EXPECT_EQ(count("curve_type_changed"), 2);
  });
}

TEST(Curve, GammaAndVectors) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    struct Case {
      float gamma;
      int index;
      float value;
    };
    const Case cases[] = {
        {1.0f, 25, 25}, {1.0f, 75, 75}, {0.0f, 50, 50}, {-2.0f, 50, 50},
        {2.0f, 25, 99 * std::sqrt(25 / 99.0f)}, {0.5f, 50, 99 * std::pow(50 / 99.0f, 2.0f)},
    };
    for (const Case &c : cases) {
      rux_curve_set_gamma(RUX_CURVE(shown.curve), c.gamma);
      EXPECT_NEAR(vector_of(shown.curve, 100)[size_t(c.index)], c.value, 1.01f)
          << c.gamma << " at " << c.index;
    }
    EXPECT_EQ(shown->curve_type, RUX_CURVE_TYPE_FREE);
    EXPECT_EQ(count("curve_type_changed"), 1) << "only the first call changes the type";

    std::vector<float> falling(100);
    for (int i = 0; i < 100; i++) falling[size_t(i)] = float(99 - i);
    falling[0] = 500;  // clamped to the range
    rux_curve_set_vector(RUX_CURVE(shown.curve), 100, falling.data());
    expect_samples(shown.curve, {{0, 99}, {30, 69}, {99, 0}}, 1.01f);

    rux_curve_reset(RUX_CURVE(shown.curve));
    EXPECT_EQ(shown->curve_type, RUX_CURVE_TYPE_SPLINE);
    EXPECT_EQ(shown->control_count, 2);
    EXPECT_EQ(count("curve_type_changed"), 2);
  });
}

TEST(Curve, DrawsTheLineAndItsPoints) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    rux_widget_draw(shown.window, nullptr);
    windowtest::run_idles();
    unsigned long fg = shown.curve->style->fg[RUX_STATE_NORMAL].pixel;
    NoxWindow *window = shown.curve->window;
    // On the diagonal (off the grid lines), and both end dots.
    EXPECT_EQ(dialogstest::count_other(window, fg, 3 + 40, 103 - 40, 1, 1), 0);
    EXPECT_EQ(dialogstest::count_other(window, fg, 3, 103, 1, 1), 0);
    EXPECT_EQ(dialogstest::count_other(window, fg, 102, 4, 1, 1), 0);
    EXPECT_NE(dialogstest::count_other(window, fg, 3 + 40, 103 - 20, 1, 1), 0);
  });
}

}  // namespace
