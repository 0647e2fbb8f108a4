// The gamma curve: its layout, the pictures its buttons load, and the
// type buttons kept in step with the curve.
#include <gtest/gtest.h>

#include "dialogs_test.h"

RUX_TEST_X_SERVER();

namespace {

TEST(GammaCurve, TypeButtonsFollowTheCurve) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_gamma_curve_new();
    RuxGammaCurve *gamma = RUX_GAMMA_CURVE(widget);
    EXPECT_FLOAT_EQ(gamma->gamma, 1.0f);
    EXPECT_EQ(gamma->value_dialog, nullptr);
    ASSERT_TRUE(RUX_IS_CURVE(gamma->curve));
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(RUX_IS_TOGGLE_BUTTON(gamma->buttons[i]), i < 3) << i;
      EXPECT_EQ(rux_object_get_data(RUX_OBJECT(gamma->buttons[i]), "_RuxGammaCurveIndex"),
                reinterpret_cast<ilvopointer>(intptr_t(i)));
    }
    RuxWidget *window = dialogstest::show_in_window(widget);
    for (RuxWidget *button : gamma->buttons) {
      RuxWidget *picture = RUX_BIN(button)->child;
      ASSERT_NE(picture, nullptr) << "the picture comes with the button's window";
      EXPECT_TRUE(RUX_IS_PIXMAP(picture));
      EXPECT_TRUE(RUX_WIDGET_VISIBLE(picture));
    }
    EXPECT_LT(gamma->curve->allocation.x, gamma->buttons[0]->allocation.x);

    auto active = [&] {
      std::vector<int> on;
      for (int i = 0; i < 3; i++)
        if (RUX_TOGGLE_BUTTON(gamma->buttons[i])->active) on.push_back(i);
      return on;
    };
    RuxCurve *curve = RUX_CURVE(gamma->curve);
    rux_button_clicked(RUX_BUTTON(gamma->buttons[1]));
    EXPECT_EQ(active(), std::vector<int>{1});
    EXPECT_EQ(curve->curve_type, RUX_CURVE_TYPE_LINEAR);
    rux_button_clicked(RUX_BUTTON(gamma->buttons[0]));
    EXPECT_EQ(active(), std::vector<int>{0});
    EXPECT_EQ(curve->curve_type, RUX_CURVE_TYPE_SPLINE);

    // The curve's own change of type turns its button on.
    ASSERT_TRUE(windowtest::settles([&] { return curve->backing_pixmap != nullptr; }));
    rux_curve_set_gamma(curve, 2.0f);
    EXPECT_EQ(curve->curve_type, RUX_CURVE_TYPE_FREE);
    EXPECT_EQ(active(), std::vector<int>{2});

    rux_button_clicked(RUX_BUTTON(gamma->buttons[4]));
    EXPECT_EQ(curve->curve_type, RUX_CURVE_TYPE_SPLINE);
    EXPECT_EQ(curve->control_count, 2);
    EXPECT_EQ(active(), std::vector<int>{0});

    rux_widget_destroy(window);
  });
}

}  // namespace
