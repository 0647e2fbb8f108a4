// The gamma curve: its layout, the pictures its buttons load, the type
// buttons kept in step with the curve, and the gamma-value dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs_test.h"

// These tests work the gamma curve through its five buttons and, for the gamma value, through the
// dialog that the fourth one opens. Buttons 0 to 2 choose spline, linear and free, button 3 asks
// for a gamma and button 4 resets the curve. The curve and its buttons must agree whichever side
// changes first. The dialog and its entry are held in the widget's value_dialog and value_entry
// only while it is open, so a null value_dialog is the sign that it has closed.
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
      // The three type buttons are toggles because one of them stays pressed; the other two only
      // trigger an action. Each carries its index as a pointer-sized number in its object data.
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

    // This collects every pressed type button, so comparing with a single index also proves that
    // the other two are up.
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
    // The gamma is set on the curve itself, not through a button, so button 2 can only have
    // followed the curve's change to free.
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

// The dialog's parts: its entry, and its "OK" and "Cancel" buttons.
struct ValueDialog {
  // These pointers are only good while this dialog is open. After it closes, value_dialog_of() has
  // to be called again for the next one.
  RuxWidget *window, *entry, *ok, *cancel;
};

ValueDialog value_dialog_of(RuxGammaCurve *gamma) {
  RuxDialog *dialog = RUX_DIALOG(gamma->value_dialog);
  // The list of children is the caller's to free, but the buttons in it are not. "OK" comes first
  // and "Cancel" second.
  IlvoList *buttons = rux_container_children(RUX_CONTAINER(dialog->action_area));
  ValueDialog parts = {gamma->value_dialog, gamma->value_entry,
                       static_cast<RuxWidget *>(ilvo_list_nth_data(buttons, 0)),
                       static_cast<RuxWidget *>(ilvo_list_nth_data(buttons, 1))};
  ilvo_list_free(buttons);
  return parts;
}

std::string button_text(RuxWidget *button) { return RUX_LABEL(RUX_BIN(button)->child)->label; }

// With 100 samples over a range of 0 to 99, as set in the test below, the index equals x. Another
// range would break that match.
float sample_at(RuxGammaCurve *gamma, int index) {
  std::vector<float> v(100);
  rux_curve_get_vector(RUX_CURVE(gamma->curve), 100, v.data());
  return v[size_t(index)];
}

TEST(GammaCurve, TheGammaButtonAsksForAValueThatReshapesTheCurve) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_gamma_curve_new();
    RuxGammaCurve *gamma = RUX_GAMMA_CURVE(widget);
    rux_curve_set_range(RUX_CURVE(gamma->curve), 0, 99, 0, 99);
    RuxWidget *window = dialogstest::show_in_window(widget);
    RuxCurve *curve = RUX_CURVE(gamma->curve);
    ASSERT_TRUE(windowtest::settles([&] { return curve->backing_pixmap != nullptr; }));

    // A click on the gamma button opens the dialog, a second one no other.
    dialogstest::click_at(gamma->buttons[3]->window, 4, 4);
    ASSERT_TRUE(windowtest::settles([&] { return gamma->value_dialog != nullptr; }));
    RuxWidget *first = gamma->value_dialog;
    rux_button_clicked(RUX_BUTTON(gamma->buttons[3]));
    EXPECT_EQ(gamma->value_dialog, first);
    ValueDialog d = value_dialog_of(gamma);
    EXPECT_STREQ(RUX_WINDOW(d.window)->title, "Gamma");
    EXPECT_STREQ(rux_entry_get_text(RUX_ENTRY(d.entry)), "1");
    EXPECT_EQ(button_text(d.ok), "OK");
    EXPECT_EQ(button_text(d.cancel), "Cancel");
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(d.ok));
    ASSERT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(d.ok->window); }));

    // "OK" through the X server: gamma 2 bends the curve to 99 sqrt(x / 99).
    rux_entry_set_text(RUX_ENTRY(d.entry), "2");
    dialogstest::click_at(d.ok->window, 4, 4);
    ASSERT_TRUE(windowtest::settles([&] { return gamma->value_dialog == nullptr; }));
    EXPECT_EQ(gamma->value_entry, nullptr);
    EXPECT_FLOAT_EQ(gamma->gamma, 2.0f);
    EXPECT_EQ(curve->curve_type, RUX_CURVE_TYPE_FREE);
    EXPECT_TRUE(RUX_TOGGLE_BUTTON(gamma->buttons[2])->active);
    // At x = 25 the expected height is 99 * sqrt(25 / 99), about 49.7, where a straight line would
    // give 25. The tolerance lets the curve be off by one unit.
    EXPECT_NEAR(sample_at(gamma, 25), 99 * std::sqrt(25 / 99.0f), 1.01f);

    // Text that is no number, or not above 0, applies the gamma kept.
    for (const char *refused : {"abc", "0", "-2", ""}) {
      // The reset makes the curve a spline again, so finding it free afterwards proves that "OK"
      // applied the kept gamma of 2 once more.
      rux_curve_reset(curve);
      rux_button_clicked(RUX_BUTTON(gamma->buttons[3]));
      d = value_dialog_of(gamma);
      EXPECT_STREQ(rux_entry_get_text(RUX_ENTRY(d.entry)), "2");
      rux_entry_set_text(RUX_ENTRY(d.entry), refused);
      rux_button_clicked(RUX_BUTTON(d.ok));
      EXPECT_FLOAT_EQ(gamma->gamma, 2.0f) << refused;
      EXPECT_EQ(curve->curve_type, RUX_CURVE_TYPE_FREE) << "applied again: " << refused;
      EXPECT_NEAR(sample_at(gamma, 25), 99 * std::sqrt(25 / 99.0f), 1.01f) << refused;
    }

    // "Cancel" changes nothing; "0.5e0" is read as a number.
    rux_button_clicked(RUX_BUTTON(gamma->buttons[3]));
    d = value_dialog_of(gamma);
    rux_entry_set_text(RUX_ENTRY(d.entry), "9");
    rux_button_clicked(RUX_BUTTON(d.cancel));
    EXPECT_EQ(gamma->value_dialog, nullptr);
    EXPECT_FLOAT_EQ(gamma->gamma, 2.0f);
    rux_button_clicked(RUX_BUTTON(gamma->buttons[3]));
    // The number at the start counts and the trailing "x" is ignored, so this gives 0.5.
    rux_entry_set_text(RUX_ENTRY(gamma->value_entry), "0.5e0x");
    rux_button_clicked(RUX_BUTTON(value_dialog_of(gamma).ok));
    EXPECT_FLOAT_EQ(gamma->gamma, 0.5f);

    // A dialog closed from outside (the window manager) is forgotten, so
    // the button opens a new one; one still open goes with the curve.
    rux_button_clicked(RUX_BUTTON(gamma->buttons[3]));
    rux_widget_destroy(gamma->value_dialog);
    EXPECT_EQ(gamma->value_dialog, nullptr);
    rux_button_clicked(RUX_BUTTON(gamma->buttons[3]));
    ASSERT_NE(gamma->value_dialog, nullptr);
    RuxWidget *open = gamma->value_dialog;
    // The reference keeps the dialog's memory valid after the window is destroyed, so its
    // destroyed flag can still be read. The unref below gives it up.
    rux_widget_ref(open);
    rux_widget_destroy(window);
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(open));
    rux_widget_unref(open);
  });
}

}  // namespace
