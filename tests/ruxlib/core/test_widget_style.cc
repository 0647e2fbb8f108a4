// Where a widget's style comes from: the style stack and the default style
// at creation, an explicit style, the resource-file style with the
// widget's own rc style, and the way back to the creation style; and what
// a realized widget does when its style changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noxlib/test_draw_pixels.h"
#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

std::vector<RuxStyle *> previous_styles;

void note_style_set(RuxWidget *, RuxStyle *previous, ilvopointer) {
  previous_styles.push_back(previous);
}

void watch_style(RuxWidget *widget) {
  rux_signal_connect(RUX_OBJECT(widget), "style_set", RUX_SIGNAL_FUNC(note_style_set), nullptr);
}

RuxStyle *saved_style(RuxWidget *widget) {
  return static_cast<RuxStyle *>(
      rux_object_get_data(RUX_OBJECT(widget), "rux-saved-default-style"));
}

TEST(WidgetStyle, NewWidgetsTakeTheTopOfTheStyleStack) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStyle *pushed = rux_style_new();
    RuxStyle *other_default = rux_style_new();
    RuxStyle *first_default = rux_widget_get_default_style();
    EXPECT_EQ(rux_widget_get_default_style(), first_default);

    rux_widget_push_style(pushed);
    RuxWidget *with_pushed = new_leaf(nullptr, 0, 0, 1, 1);
    rux_widget_pop_style();
    rux_widget_pop_style();  // empty: nothing happens
    RuxWidget *with_default = new_leaf(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(with_pushed->style, pushed);
    EXPECT_EQ(with_default->style, first_default);

    rux_widget_set_default_style(other_default);
    rux_style_unref(other_default);
    RuxWidget *with_other = new_leaf(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(with_other->style, other_default);
    EXPECT_EQ(rux_widget_get_default_style(), other_default);

    rux_style_unref(pushed);
    for (RuxWidget *widget : {with_pushed, with_default, with_other}) discard(widget);
  });
}

TEST(WidgetStyle, AnExplicitStyleAndTheWayBack) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = new_leaf(nullptr, 0, 0, 10, 10);
    RuxStyle *creation = widget->style;
    RuxStyle *first = rux_style_new();
    RuxStyle *second = rux_style_new();
    watch_style(widget);

    rux_widget_set_style(widget, first);
    rux_widget_set_style(widget, second);
    EXPECT_TRUE(RUX_WIDGET_USER_STYLE(widget));
    EXPECT_EQ(widget->style, second);
    EXPECT_EQ(saved_style(widget), creation);
    // The first install announces the widget's first style.
    EXPECT_EQ(previous_styles, (std::vector<RuxStyle *>{nullptr, first}));

    // A name looks up no resource-file style over an explicit one.
    rux_widget_set_name(widget, "named");
    EXPECT_EQ(widget->style, second);
    EXPECT_FALSE(RUX_WIDGET_RC_STYLE(widget));

    previous_styles.clear();
    rux_widget_restore_default_style(widget);
    EXPECT_EQ(widget->style, creation);
    EXPECT_EQ(saved_style(widget), nullptr);
    EXPECT_FALSE(RUX_WIDGET_USER_STYLE(widget));
    EXPECT_EQ(previous_styles, (std::vector<RuxStyle *>{second}));
    rux_widget_restore_default_style(widget);
    EXPECT_EQ(previous_styles.size(), 1u);

    rux_style_unref(first);
    rux_style_unref(second);
    discard(widget);
  });
}

// Without any resource-file style the first lookup keeps the creation
// style and announces it once.
TEST(WidgetStyle, EnsureStyleAnnouncesTheCreationStyle) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = new_leaf(nullptr, 0, 0, 10, 10);
    RuxStyle *creation = widget->style;
    watch_style(widget);
    rux_widget_ensure_style(widget);
    rux_widget_ensure_style(widget);
    EXPECT_TRUE(RUX_WIDGET_RC_STYLE(widget));
    EXPECT_EQ(widget->style, creation);
    EXPECT_EQ(saved_style(widget), nullptr);
    EXPECT_EQ(previous_styles, (std::vector<RuxStyle *>{nullptr}));
    discard(widget);
  });
}

RuxRcStyle *red_background() {
  RuxRcStyle *rc_style = rux_rc_style_new();
  rc_style->color_flags[RUX_STATE_NORMAL] = RUX_RC_BG;
  rc_style->bg[RUX_STATE_NORMAL] = {0, 0xffff, 0, 0};
  return rc_style;
}

// The widget's own rc style decides its resource-file style; dropping it
// brings the creation style back.
TEST(WidgetStyle, TheWidgetsOwnRcStyle) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = new_leaf(nullptr, 0, 0, 10, 10);
    RuxStyle *creation = widget->style;
    RuxRcStyle *red = red_background();
    RuxRcStyle *other = rux_rc_style_new();
    rux_rc_style_ref(red);

    rux_widget_modify_style(widget, red);
    rux_widget_modify_style(widget, red);
    EXPECT_EQ(red->ref_count, 2);
    EXPECT_EQ(widget->style, creation);  // nothing applied yet

    rux_widget_set_rc_style(widget);
    EXPECT_EQ(widget->style->bg[RUX_STATE_NORMAL].red, 0xffff);
    EXPECT_EQ(saved_style(widget), creation);

    rux_widget_modify_style(widget, other);
    EXPECT_EQ(red->ref_count, 1);
    rux_widget_modify_style(widget, nullptr);
    rux_widget_reset_rc_styles(widget);
    EXPECT_EQ(widget->style, creation);
    EXPECT_EQ(saved_style(widget), nullptr);
    EXPECT_TRUE(RUX_WIDGET_RC_STYLE(widget));

    ruxtest::LogCapture log;
    rux_widget_modify_style(nullptr, red);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL' failed"));
    EXPECT_EQ(red->ref_count, 1);
    rux_rc_style_unref(red);
    discard(widget);
  });
}

// A realized widget draws with a record attached to its window, takes the
// new background at once and lets go of the old record.
TEST(WidgetStyle, ARealizedWidgetAttachesItsNewStyle) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 40, 40);
    RuxWidget *leaf = new_leaf(top, 5, 5, 20, 20);
    rux_widget_show(leaf);
    rux_widget_show(top);
    rux_widget_map(top);
    RuxStyle *before = leaf->style;
    ASSERT_GT(before->attach_count, 0);

    RuxStyle *green = rux_style_new();
    green->bg[RUX_STATE_NORMAL] = {0, 0, 0xffff, 0};
    rux_widget_set_style(leaf, green);
    EXPECT_GT(leaf->style->attach_count, 0);
    EXPECT_EQ(saved_style(leaf), before);
    nox_window_clear(leaf->window);
    EXPECT_EQ(drawtest::pixel_at(leaf->window, 3, 3), 0x00ff00u);

    rux_widget_restore_default_style(leaf);
    EXPECT_EQ(green->attach_count, 0);
    rux_style_unref(green);
    discard(top);
  });
}

TEST(WidgetStyle, StylesAreChecked) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = new_leaf(nullptr, 0, 0, 10, 10);
    RuxStyle *creation = widget->style;
    ruxtest::LogCapture log;
    rux_widget_set_style(widget, nullptr);
    rux_widget_push_style(nullptr);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `style != NULL' failed"));
    EXPECT_EQ(widget->style, creation);
    EXPECT_FALSE(RUX_WIDGET_USER_STYLE(widget));
    discard(widget);
  });
}

}  // namespace
