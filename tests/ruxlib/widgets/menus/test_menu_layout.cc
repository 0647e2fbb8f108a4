// Menus without input: sizes and placement of bars, menus and items, the
// selection moves of "move_current", check and radio items, the current
// choice, attachment and the refused arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/widgets/basic/basic_widgets.h"
#include "support/logcapture.h"

// Builds small bars, menus and items, calls the toolkit directly and compares requests,
// allocations and state with arithmetic on the style's thickness. That thickness is read at run
// time, so the expected numbers follow the style in use. Each test passes its body to in_child and
// calls start_toolkit before it creates a widget. Signals that matter are recorded as text in a
// shared journal through watch and note, and refused calls are checked through captured log
// messages. A layout check requests first and allocates afterwards, and what the test still owns
// at the end goes to discard.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

// Entries have the form "name:signal" and stay until cleared, so a test must empty the journal
// before it expects silence.
std::vector<std::string> journal;

// The second argument is the data pointer given at connection, here the signal's name, so one
// handler serves several signals.
void note(RuxWidget *widget, ilvopointer signal) {
  journal.push_back(std::string(widget->name ? widget->name : "?") + ":" +
                    static_cast<const char *>(signal));
}

// The name of the signal doubles as callback data and no copy is made here, so it must live as
// long as the connection. String literals meet this; the const_cast is harmless because note only
// reads it.
void watch(RuxWidget *widget, const char *name, const char *signal) {
  rux_widget_set_name(widget, name);
  rux_signal_connect(RUX_OBJECT(widget), signal, RUX_SIGNAL_FUNC(note), const_cast<char *>(signal));
}

// An item holding a windowless leaf of the given size.
RuxWidget *sized_item(int width, int height) {
  RuxWidget *item = rux_menu_item_new();
  rux_container_add(RUX_CONTAINER(item), fixed_leaf(width, height));
  rux_widget_show(item);
  return item;
}

// The bar and menu tests apply the container's thickness to the items as well, so both need styles
// of equal thickness.
int thickness_x(RuxWidget *widget) { return widget->style->klass->xthickness; }
int thickness_y(RuxWidget *widget) { return widget->style->klass->ythickness; }

TEST(MenuLayout, ItemRequests) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *separator = rux_menu_item_new();
    int xt = thickness_x(separator), yt = thickness_y(separator);
    RuxRequisition size = request(separator);
    // With a thickness of 2 both ways, an item without a child is 2 * 2 + 6 = 10 wide and 4 high.
    // A border of 2 then makes it (2 + 2) * 2 + 6 = 14 wide.
    EXPECT_EQ(size.width, xt * 2 + 6);
    EXPECT_EQ(size.height, yt * 2);
    rux_container_set_border_width(RUX_CONTAINER(separator), 2);
    size = request(separator);
    EXPECT_EQ(size.width, (2 + xt) * 2 + 6);
    discard(separator);

    // The submenu arrow takes 21 pixels of the request and of the child.
    RuxWidget *item = sized_item(40, 10);
    // Having a submenu does not widen the item; the request grows only once show_submenu_indicator
    // is set, which the test does by hand as no parent menu is involved.
    rux_menu_item_set_submenu(RUX_MENU_ITEM(item), rux_menu_new());
    size = request(item);
    EXPECT_EQ(size.width, xt * 2 + 6 + 40);
    RUX_MENU_ITEM(item)->show_submenu_indicator = TRUE;
    size = request(item);
    EXPECT_EQ(size.width, xt * 2 + 6 + 40 + 21);
    // The toggle space moves the child right and narrows it. With a thickness of 2 the leaf starts
    // at 2 + 3 + 12 = 17 and is 200 - 10 - 12 - 21 = 157 wide.
    RUX_MENU_ITEM(item)->toggle_size = 12;
    RuxAllocation area = {0, 0, 200, 30};
    rux_widget_size_allocate(item, &area);
    RuxWidget *leaf = RUX_BIN(item)->child;
    EXPECT_EQ(leaf->allocation.x, xt + 3 + 12);
    EXPECT_EQ(leaf->allocation.width, 200 - 2 * (xt + 3) - 12 - 21);
    EXPECT_EQ(leaf->allocation.height, 30 - 2 * yt);
    discard(item);
  });
}

TEST(MenuLayout, BarRequestAndRightJustifiedItem) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *bar = rux_menu_bar_new();
    EXPECT_EQ(request(bar).width, 0) << "a hidden bar asks for nothing";
    rux_widget_show(bar);
    int xt = thickness_x(bar), yt = thickness_y(bar);
    RuxWidget *items[3] = {sized_item(30, 10), sized_item(20, 14), sized_item(25, 12)};
    for (RuxWidget *item : items) rux_menu_bar_append(RUX_MENU_BAR(bar), item);
    RuxWidget *hidden = sized_item(99, 99);
    rux_widget_hide(hidden);
    // The hidden item sits between shown ones and is larger than all of them, so counting it by
    // mistake would change both the width and the height.
    rux_menu_bar_insert(RUX_MENU_BAR(bar), hidden, 1);
    int item_extra = xt * 2 + 6;
    int widths = 30 + 20 + 25 + 3 * item_extra;
    RuxRequisition size = request(bar);
    // The 12 equals two gaps of 6 between three shown items, the same gap that the x of items[1]
    // shows below. With a thickness of 2 the width is 75 + 30 + 4 + 12 = 121.
    EXPECT_EQ(size.width, widths + 2 * xt + 12);
    EXPECT_EQ(size.height, 14 + 2 * yt + 2 * yt);

    // Only the last item is pushed to the right end.
    rux_menu_item_right_justify(RUX_MENU_ITEM(items[1]));
    // Justifying a middle item leaves the request alone, while justifying the last one adds 3
    // pixels, which reappear below as the space kept at the right end.
    EXPECT_EQ(request(bar).width, size.width);
    rux_menu_item_right_justify(RUX_MENU_ITEM(items[2]));
    EXPECT_EQ(request(bar).width, size.width + 3);
    RuxAllocation area = {0, 0, 400, 40};
    rux_widget_size_allocate(bar, &area);
    EXPECT_EQ(items[0]->allocation.x, xt);
    EXPECT_EQ(items[1]->allocation.x, xt + 30 + item_extra + 6);
    EXPECT_EQ(items[2]->allocation.x + items[2]->allocation.width, 400 - 3 - xt);
    EXPECT_EQ(items[0]->allocation.height, 40 - 2 * yt);
    discard(bar);
  });
}

TEST(MenuLayout, MenuStacksItemsAndSharesTheToggleSize) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *menu = rux_menu_new();
    RuxWidget *plain = sized_item(50, 10);
    RuxWidget *check = rux_check_menu_item_new();
    rux_container_add(RUX_CONTAINER(check), fixed_leaf(20, 16));
    rux_widget_show(check);
    rux_menu_append(RUX_MENU(menu), plain);
    rux_menu_append(RUX_MENU(menu), check);
    int xt = thickness_x(menu), yt = thickness_y(menu);
    int item_x = xt * 2 + 6, item_y = yt * 2;
    RuxRequisition size = request(menu);
    // The plain item is the widest, yet it also pays the 12 pixels that the check item brings in.
    // With a thickness of 2 the menu is 50 + 10 + 12 + 4 = 76 wide and 10 + 16 + 8 + 4 = 38 high.
    EXPECT_EQ(size.width, 50 + item_x + 12 + 2 * xt);
    EXPECT_EQ(size.height, 10 + 16 + 2 * item_y + 2 * yt);
    EXPECT_EQ(RUX_MENU_ITEM(plain)->toggle_size, 12) << "every item lines up with the check";
    RuxAllocation area = {0, 0, ilvouint16(size.width), ilvouint16(size.height)};
    rux_widget_size_allocate(menu, &area);
    EXPECT_EQ(plain->allocation.y, yt);
    EXPECT_EQ(check->allocation.y, yt + 10 + item_y);
    // The narrower check item is stretched to the full inner width, 72 of the 76 pixels in that
    // example.
    EXPECT_EQ(check->allocation.width, size.width - 2 * xt);
    discard(menu);
  });
}

TEST(MenuLayout, MoveCurrentWrapsAndSkipsUnusableItems) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *menu = rux_menu_new();
    RuxWidget *items[4];
    for (int i = 0; i < 4; i++) {
      items[i] = sized_item(10, 10);
      rux_menu_append(RUX_MENU(menu), items[i]);
    }
    // One item is insensitive and one hidden, so both reasons for skipping are covered and only 0
    // and 3 can be selected.
    rux_widget_set_sensitive(items[1], FALSE);
    rux_widget_hide(items[2]);
    RuxMenuShell *shell = RUX_MENU_SHELL(menu);
    // Emits the signal as a key binding would and returns the selection it leaves behind, so every
    // call starts from the result of the one before.
    auto move = [&](RuxMenuDirectionType direction) {
      rux_signal_emit_by_name(RUX_OBJECT(menu), "move_current", direction);
      return shell->active_menu_item;
    };
    struct Step {
      RuxMenuDirectionType direction;
      int expected;
    };
    // The steps build on each other. NEXT takes 0 from no selection, jumps over 1 and 2 to 3 and
    // wraps to 0; PREV wraps back to 3 and then jumps to 0.
    const Step steps[] = {{RUX_MENU_DIR_NEXT, 0}, {RUX_MENU_DIR_NEXT, 3}, {RUX_MENU_DIR_NEXT, 0},
                          {RUX_MENU_DIR_PREV, 3}, {RUX_MENU_DIR_PREV, 0}};
    for (const Step &s : steps) EXPECT_EQ(move(s.direction), items[s.expected]);
    rux_menu_shell_deselect(shell);
    EXPECT_EQ(move(RUX_MENU_DIR_PREV), items[3]) << "PREV without a selection takes the last";
    discard(menu);
  });
}

TEST(MenuLayout, CheckAndRadioItemsToggle) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    journal.clear();
    RuxWidget *check = rux_check_menu_item_new_with_label("Check");
    watch(check, "check", "toggled");
    rux_check_menu_item_set_active(RUX_CHECK_MENU_ITEM(check), FALSE);
    EXPECT_TRUE(journal.empty()) << "the same state changes nothing";
    // A nonzero value other than TRUE must still switch the item on, with a single signal.
    rux_check_menu_item_set_active(RUX_CHECK_MENU_ITEM(check), 7);
    EXPECT_TRUE(RUX_CHECK_MENU_ITEM(check)->active);
    EXPECT_EQ(journal, std::vector<std::string>{"check:toggled"});
    discard(check);

    RuxWidget *a = rux_radio_menu_item_new_with_label(nullptr, "A");
    // The group is fetched again from a member for each addition, because the list pointer can
    // change as members join. Afterwards all members must hold the same pointer.
    RuxWidget *b = rux_radio_menu_item_new_with_label(
        rux_radio_menu_item_group(RUX_RADIO_MENU_ITEM(a)), "B");
    RuxWidget *c = rux_radio_menu_item_new(rux_radio_menu_item_group(RUX_RADIO_MENU_ITEM(b)));
    EXPECT_TRUE(RUX_CHECK_MENU_ITEM(a)->active) << "the first of a group is on";
    EXPECT_FALSE(RUX_CHECK_MENU_ITEM(b)->active);
    EXPECT_EQ(RUX_RADIO_MENU_ITEM(a)->group, RUX_RADIO_MENU_ITEM(c)->group);
    EXPECT_EQ(ilvo_slist_length(RUX_RADIO_MENU_ITEM(a)->group), 3u);
    watch(a, "a", "toggled");
    watch(b, "b", "toggled");
    // The journal still holds "check:toggled" from the first half, which would spoil the check for
    // silence.
    journal.clear();
    rux_menu_item_activate(RUX_MENU_ITEM(a));
    EXPECT_TRUE(RUX_CHECK_MENU_ITEM(a)->active) << "the last active member stays on";
    EXPECT_TRUE(journal.empty());
    rux_menu_item_activate(RUX_MENU_ITEM(b));
    EXPECT_TRUE(RUX_CHECK_MENU_ITEM(b)->active);
    EXPECT_FALSE(RUX_CHECK_MENU_ITEM(a)->active);
    // The order matters: the member being switched off reports before the one that replaces it.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:toggled", "b:toggled"}));

    // Leaving the group updates every remaining member.
    rux_radio_menu_item_set_group(RUX_RADIO_MENU_ITEM(c), nullptr);
    EXPECT_TRUE(RUX_CHECK_MENU_ITEM(c)->active);
    EXPECT_EQ(ilvo_slist_length(RUX_RADIO_MENU_ITEM(c)->group), 1u);
    EXPECT_EQ(RUX_RADIO_MENU_ITEM(a)->group, RUX_RADIO_MENU_ITEM(b)->group);
    EXPECT_EQ(ilvo_slist_length(RUX_RADIO_MENU_ITEM(a)->group), 2u);
    // A destroyed member leaves the others a sound group.
    discard(a);
    EXPECT_EQ(ilvo_slist_length(RUX_RADIO_MENU_ITEM(b)->group), 1u);
    discard(b);
    discard(c);
  });
}

TEST(MenuLayout, CurrentChoiceAttachmentAndRefusals) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The capture has to exist before the first refused call, or its message would be missed.
    ruxtest::LogCapture log;
    RuxWidget *menu = rux_menu_new();
    RuxWidget *separator = rux_menu_item_new();
    RuxWidget *second = rux_menu_item_new_with_label("Second");
    rux_menu_append(RUX_MENU(menu), separator);
    rux_menu_append(RUX_MENU(menu), second);
    EXPECT_EQ(rux_menu_get_active(RUX_MENU(menu)), second) << "separators are skipped";

    RuxWidget *owner = rux_menu_item_new_with_label("Owner");
    rux_menu_item_set_submenu(RUX_MENU_ITEM(owner), menu);
    EXPECT_EQ(rux_menu_get_attach_widget(RUX_MENU(menu)), owner);
    RuxWidget *other = rux_menu_item_new();
    rux_menu_attach_to_widget(RUX_MENU(menu), other, [](RuxWidget *, RuxMenu *) {});
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_menu_attach_to_widget(): menu already attached to RuxMenuItem"));
    // The refused leaf never gets a parent, so the list stays at two children and the test must
    // discard the leaf itself.
    RuxWidget *leaf = fixed_leaf(5, 5);
    rux_menu_shell_append(RUX_MENU_SHELL(menu), leaf);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `RUX_IS_MENU_ITEM (child)' failed"));
    EXPECT_EQ(ilvo_list_length(RUX_MENU_SHELL(menu)->children), 2u);

    // Detaching clears the owner's submenu; the menu goes with it.
    rux_menu_item_remove_submenu(RUX_MENU_ITEM(owner));
    EXPECT_EQ(RUX_MENU_ITEM(owner)->submenu, nullptr);
    RuxWidget *lone = rux_menu_new();
    rux_menu_detach(RUX_MENU(lone));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_menu_detach(): menu is not attached"));
    discard(lone);
    discard(owner);
    discard(other);
    discard(leaf);
  });
}

}  // namespace
