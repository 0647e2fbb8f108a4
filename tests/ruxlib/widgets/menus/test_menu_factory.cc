// The older menu factory: paths built on demand, subfactories, removal,
// lookups, the size limit and its warnings.
#include <gtest/gtest.h>

#include <string>

#include "ruxlib/core/toolkit_child.h"
#include "support/logcapture.h"

#include <ruxlib/rux.h>

// Builds menus from slash-separated paths with a bar factory and a menu factory attached under
// "Tools", then finds and removes them through the outer factory. The entries serve as input and
// output: adding them writes each created widget back into its entry, or leaves null where the
// path is refused. Warnings are part of the expected behaviour, so a LogCapture is in place before
// the calls that log them.
RUX_TEST_X_SERVER();

namespace {

// The last three fields start as null; the final one receives the widget when the entry is added.
RuxMenuEntry menu_entry(const char *path, const char *accel = nullptr) {
  return {const_cast<char *>(path), const_cast<char *>(accel), nullptr, nullptr, nullptr};
}

TEST(MenuFactory, BuildsFindsAndRemovesPaths) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Must precede the first factory, because creating one already logs the deprecation warning
    // checked below.
    ruxtest::LogCapture log;
    RuxMenuFactory *factory = rux_menu_factory_new(RUX_MENU_FACTORY_MENU_BAR);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_menu_factory_new(): RuxMenuFactory is deprecated and will shortly "
                        "vanish"));
    RuxMenuFactory *sub = rux_menu_factory_new(RUX_MENU_FACTORY_MENU);
    // Attached before any entry is added, so that "Tools/Run" goes to sub and does not create a
    // Tools menu in the bar.
    rux_menu_factory_add_subfactory(factory, sub, "Tools");

    // Later checks use these positions: 2 is the separator, 3 the check item and 5 the "<nothing>"
    // entry.
    RuxMenuEntry entries[] = {menu_entry("File/Open", "<Control>o"), menu_entry("File/Close"),
                              menu_entry("File/<separator>"), menu_entry("File/<check>Wrap"),
                              menu_entry("Tools/Run"), menu_entry("File/<nothing>")};
    rux_menu_factory_add_entries(factory, entries, 6);
    ASSERT_TRUE(RUX_IS_MENU_BAR(factory->widget));
    RuxMenuPath *file = rux_menu_factory_find(factory, "File");
    ASSERT_NE(file, nullptr);
    // The widget's user data is the list of top-level paths. It holds File alone: the entries
    // below File reuse it, and Tools belongs to the subfactory.
    EXPECT_EQ(ilvo_list_length(static_cast<IlvoList *>(
                  rux_object_get_user_data(RUX_OBJECT(factory->widget)))),
              1u);  // File made once, reused
    RuxMenuPath *open = rux_menu_factory_find(factory, "File/Open");
    RuxMenuPath *close = rux_menu_factory_find(factory, "File/Close");
    ASSERT_TRUE(open && close);
    EXPECT_EQ(entries[0].widget, open->widget);
    EXPECT_EQ(open->widget->parent, RUX_MENU_ITEM(file->widget)->submenu);
    EXPECT_EQ(close->widget->parent, open->widget->parent);
    EXPECT_NE(rux_widget_accelerator_signal(open->widget, factory->accel_group, 0x6f,
                                            NOX_CONTROL_MASK),
              0u);
    EXPECT_TRUE(RUX_IS_MENU_ITEM(entries[2].widget) && !RUX_BIN(entries[2].widget)->child);
    RuxMenuPath *wrap = rux_menu_factory_find(factory, "File/Wrap");
    ASSERT_NE(wrap, nullptr);
    EXPECT_TRUE(RUX_IS_CHECK_MENU_ITEM(wrap->widget));
    // The type tag is ignored in a lookup, so both spellings return the same record.
    EXPECT_EQ(rux_menu_factory_find(factory, "File/<check>Wrap"), wrap);
    // A check entry is removed by the path it was added with.
    RuxWidget *wrap_item = wrap->widget;
    // The widget was copied out because its path record is gone after the removal. The reference
    // keeps the widget readable for the destroyed check.
    rux_object_ref(RUX_OBJECT(wrap_item));
    rux_menu_factory_remove_entries(factory, &entries[3], 1);
    EXPECT_EQ(rux_menu_factory_find(factory, "File/Wrap"), nullptr);
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(wrap_item));
    rux_object_unref(RUX_OBJECT(wrap_item));
    // "<nothing>" still makes an item, but a hidden one.
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(entries[5].widget));
    // The subfactory's path is built in its own menu.
    ASSERT_TRUE(RUX_IS_MENU(sub->widget));
    // The outer factory passes the lookup on to sub, whose menu holds the item.
    RuxMenuPath *run = rux_menu_factory_find(factory, "Tools/Run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->widget->parent, sub->widget);
    // The subfactory's prefix has no item of its own, so looking it up finds nothing.
    EXPECT_EQ(rux_menu_factory_find(factory, "Tools"), nullptr);

    // Removing File takes its submenu and items with it.
    RuxWidget *item = file->widget;
    RuxWidget *submenu = RUX_MENU_ITEM(item)->submenu;
    rux_object_ref(RUX_OBJECT(item));
    rux_object_ref(RUX_OBJECT(submenu));
    // One path lies in the subfactory and one in the bar, and a single call on the outer factory
    // removes both.
    char *paths[] = {const_cast<char *>("Tools/Run"), const_cast<char *>("File")};
    rux_menu_factory_remove_paths(factory, paths, 2);
    EXPECT_EQ(rux_menu_factory_find(factory, "File"), nullptr);
    EXPECT_EQ(rux_menu_factory_find(factory, "Tools/Run"), nullptr);
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(item));
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(submenu));
    rux_object_unref(RUX_OBJECT(item));
    rux_object_unref(RUX_OBJECT(submenu));

    log.clear();
    rux_menu_factory_remove_subfactory(factory, sub, "Tools");
    // Removing a subfactory does nothing but log this message.
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "FIXME: rux_menu_factory_remove_subfactory"));
    rux_menu_factory_destroy(factory);
  });
}

TEST(MenuFactory, PathLengthLimitAndUnsupportedType) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxMenuFactory *factory = rux_menu_factory_new(RUX_MENU_FACTORY_MENU);
    ruxtest::LogCapture log;
    // The two sides of the limit: 249 characters are accepted and 250 refused.
    std::string ok(249, 'a'), too_long(250, 'b');
    RuxMenuEntry entries[] = {menu_entry(ok.c_str()), menu_entry(too_long.c_str())};
    rux_menu_factory_add_entries(factory, entries, 2);
    EXPECT_NE(entries[0].widget, nullptr);
    // The refusal concerns this entry alone; the one before it is built.
    EXPECT_EQ(entries[1].widget, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_menu_factory_create(): argument `path' exceeds maximum size."));
    EXPECT_NE(rux_menu_factory_find(factory, ok.c_str()), nullptr);
    EXPECT_EQ(rux_menu_factory_find(factory, too_long.c_str()), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_menu_factory_find_recurse(): argument `path' exceeds maximum size."));
    // Removal takes writable strings, hence data() on the string. Adding, finding and removing
    // each make their own length check with their own message.
    char *paths[] = {too_long.data()};
    rux_menu_factory_remove_paths(factory, paths, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_menu_factory_remove(): argument `path' exceeds maximum size."));
    rux_menu_factory_destroy(factory);

    // Option menus are not built by this factory: a warning, nothing made,
    // and the program goes on.
    RuxMenuFactory *option = rux_menu_factory_new(RUX_MENU_FACTORY_OPTION_MENU);
    // Drops the deprecation warning from creating the option factory, so what follows comes from
    // adding the entry.
    log.clear();
    rux_menu_factory_add_entries(option, entries, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "not implemented")) << log.dump();
    // The unsupported type ends in an ordinary warning, without running on into calls on a missing
    // widget.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_EQ(option->widget, nullptr);
    rux_menu_factory_destroy(option);
  });
}

}  // namespace
