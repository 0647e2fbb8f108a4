// The dialog: the box, separator and action area it builds.
#include <gtest/gtest.h>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"

// A new dialog is inspected twice: first as built, by walking from the window to its vbox and on
// to the vbox's child list, then laid out on the X server with a label added. The first pass
// checks packing flags and order, the second that these give the intended order from top to
// bottom.
RUX_TEST_X_SERVER();

namespace {

TEST(Dialog, BuildsBoxSeparatorAndActionArea) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_dialog_new();
    RuxDialog *dialog = RUX_DIALOG(widget);
    EXPECT_TRUE(RUX_IS_WINDOW(widget));
    EXPECT_EQ(RUX_WINDOW(widget)->type, RUX_WINDOW_TOPLEVEL);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(widget));

    ASSERT_TRUE(RUX_IS_VBOX(dialog->vbox));
    EXPECT_EQ(RUX_BIN(widget)->child, dialog->vbox);
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(dialog->vbox));
    EXPECT_FALSE(RUX_BOX(dialog->vbox)->homogeneous);

    ASSERT_TRUE(RUX_IS_HBOX(dialog->action_area));
    RuxBox *action_area = RUX_BOX(dialog->action_area);
    EXPECT_TRUE(action_area->homogeneous);
    EXPECT_EQ(action_area->spacing, 5);
    EXPECT_EQ(RUX_CONTAINER(action_area)->border_width, 10u);
    EXPECT_EQ(action_area->children, nullptr);

    // Both at the end: the action area first, so the separator lies above.
    IlvoList *children = RUX_BOX(dialog->vbox)->children;
    // The exact count guards the two reads below, which follow children->next without a null
    // check.
    ASSERT_EQ(ilvo_list_length(children), 2u);
    auto *first = static_cast<RuxBoxChild *>(children->data);
    auto *second = static_cast<RuxBoxChild *>(children->next->data);
    EXPECT_EQ(first->widget, dialog->action_area);
    EXPECT_TRUE(RUX_IS_HSEPARATOR(second->widget));
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(second->widget));
    // Neither child expands, so spare height goes to contents packed with expand set, while fill
    // stretches each within its own share.
    for (RuxBoxChild *child : {first, second}) {
      EXPECT_EQ(child->pack, RUX_PACK_END);
      EXPECT_FALSE(child->expand);
      EXPECT_TRUE(child->fill);
      EXPECT_EQ(child->padding, 0);
    }

    // Contents packed at the start lie above the separator.
    RuxWidget *content = rux_label_new("content");
    rux_box_pack_start(RUX_BOX(dialog->vbox), content, TRUE, TRUE, 0);
    // The label is not shown yet, so the whole tree is shown here. Allocations are compared only
    // once the label is mapped, and y grows downwards, so a smaller y means higher up.
    rux_widget_show_all(widget);
    ASSERT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(content); }));
    EXPECT_LT(content->allocation.y, second->widget->allocation.y);
    EXPECT_LT(second->widget->allocation.y, dialog->action_area->allocation.y);
    rux_widget_destroy(widget);
  });
}

}  // namespace
