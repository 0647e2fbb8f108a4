// The item factory: menus built from entry tables, lookups by path and
// action, deleting, accelerators kept in step across the widgets of a
// path, and the accelerator path files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "support/logcapture.h"

#include <ruxlib/rux.h>

// Checks the item factory against live widgets, with the body of each test run through in_child
// after start_toolkit, because registered paths and their accelerators outlive a single call and
// would carry over between tests. Entries built by entry() go to a factory, usually the "<main>"
// bar from main_bar(). The tests then look widgets up by path or action, ask bound() which signal
// a key emits, and read the path table back as text through dump(). Activations reach the shared
// calls vector through record(). A factory from main_bar() is given back with drop() at the end.
RUX_TEST_X_SERVER();

namespace {

// X key values for these Latin letters equal their character codes, so 0x6f is also 'o'; later
// tests pass 'q' directly for the same reason.
constexpr ilvouint kKey_f = 0x66, kKey_o = 0x6f, kKey_p = 0x70, kKey_x = 0x78;

// The arguments of one callback run, in the order the callback receives them.
struct Call {
  ilvopointer data;
  ilvouint action;
  RuxWidget *widget;
};
// Shared because the callback is a plain function with no state of its own. Entries pile up, so a
// test clears the vector just before the activation it wants to count.
std::vector<Call> calls;

// Takes the data first and the widget last, the argument order expected of callbacks from a table
// created by main_bar().
void record(ilvopointer data, ilvouint action, RuxWidget *widget) {
  calls.push_back({data, action, widget});
}

// An entry has one generic callback field whatever the real signature, so the cast drops the
// argument list. The compiler can no longer notice a function that doesn't fit the form in which
// the factory calls it.
RuxItemFactoryCallback cb(void (*f)(ilvopointer, ilvouint, RuxWidget *)) {
  return reinterpret_cast<RuxItemFactoryCallback>(f);
}

// Puts the arguments in the order the tests vary them, which differs from the field order: path,
// accelerator, callback, action, type. The casts are there because the fields are not const. The
// entry holds the caller's pointers, so the strings must live as long as it does; the tests pass
// literals.
RuxItemFactoryEntry entry(const char *path, const char *type = nullptr,
                          const char *accel = nullptr, RuxItemFactoryCallback callback = nullptr,
                          ilvouint action = 0) {
  return {const_cast<char *>(path), const_cast<char *>(accel), callback, action,
          const_cast<char *>(type)};
}

// The signal the combination emits on the widget in the group, or 0.
ilvouint bound(RuxWidget *widget, RuxAccelGroup *group, ilvouint key, ilvouint mods) {
  // Tests compare the result with rux_signal_lookup(), which proves both that the key is bound and
  // that it triggers the intended signal. A result of 0 means the key does nothing for this widget
  // in this group.
  return rux_widget_accelerator_signal(widget, group, key, NoxModifierType(mods));
}

// Returns the dump lines of the registered paths that match the glob. A line that starts with ';'
// is a path whose accelerator is unmodified; a line without it would take effect when read back.
std::vector<std::string> dump(const char *glob) {
  // Static so that the lambda below can reach it without a capture, since a capturing lambda does
  // not convert to a C function pointer. It must be cleared on each call, or lines from the
  // previous dump would be returned again.
  static std::vector<std::string> lines;
  lines.clear();
  RuxPatternSpec pattern;
  rux_pattern_spec_init(&pattern, glob);
  // FALSE asks for unmodified paths as well; with TRUE the commented lines that several tests look
  // for would be missing.
  rux_item_factory_dump_items(
      &pattern, FALSE, [](ilvopointer, ilvochar *line) { lines.push_back(line); }, nullptr);
  rux_pattern_spec_free_segs(&pattern);
  return lines;
}

// Destroys first, which also takes down the factory's widget, then gives up the caller's
// reference. The pointer must not be used afterwards.
void drop(RuxItemFactory *f) {
  rux_object_destroy(RUX_OBJECT(f));
  rux_object_unref(RUX_OBJECT(f));
}

// The fixture most tests share. /View has no entry of its own and is made on demand by
// /View/Small. /View/Large names that radio item's path as its type to join its group, so Small
// has to come earlier in the table. Actions 1 and 2 belong to Open and Small; the other entries
// keep 0.
RuxItemFactory *main_bar() {
  static RuxItemFactoryEntry entries[] = {
      entry("/_File", "<Branch>"),
      entry("/File/_Open", nullptr, "<Control>o", cb(record), 1),
      entry("/File/sep", "<Separator>"),
      entry("/File/tear", "<Tearoff>"),
      entry("/View/Small", "<RadioItem>", nullptr, cb(record), 2),
      entry("/View/Large", "/View/Small"),
      entry("/View/Grid", "<CheckItem>"),
      entry("/View/Heading", "<Title>"),
      entry("/_Help", "<LastBranch>"),
  };
  RuxItemFactory *f = rux_item_factory_new(RUX_TYPE_MENU_BAR, "<main>", nullptr);
  // The pointer is a marker passed as callback data for the whole table. It is compared, not
  // dereferenced, so any recognisable value would do.
  rux_item_factory_create_items(f, sizeof entries / sizeof entries[0], entries,
                                reinterpret_cast<ilvopointer>(0x1234));
  return f;
}

TEST(ItemFactory, BuildsMenusFromEntries) {
  // A failed ASSERT returns from this lambda, skipping the rest of the child's body, drop()
  // included.
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxItemFactory *f = main_bar();
    ASSERT_TRUE(RUX_IS_MENU_BAR(f->widget));
    // /View was made on the way as a branch; the branch path names the menu.
    RuxWidget *view_menu = rux_item_factory_get_widget(f, "/View");
    // The null check comes first in the same condition, so the type test never sees a missing
    // widget.
    ASSERT_TRUE(view_menu && RUX_IS_MENU(view_menu));
    // For a branch the two lookups differ: get_widget gives the menu that holds the children,
    // get_item gives the item in the parent shell that opens it. The next checks tie the two
    // together.
    RuxWidget *view = rux_item_factory_get_item(f, "/View");
    ASSERT_TRUE(view && RUX_IS_MENU_ITEM(view));
    EXPECT_EQ(RUX_MENU_ITEM(view)->submenu, view_menu);
    EXPECT_EQ(view->parent, f->widget);

    RuxWidget *open = rux_item_factory_get_item(f, "/File/Open");
    ASSERT_NE(open, nullptr);
    // A lookup accepts the path with or without the leading factory name. The full form is also
    // what the widget carries as its name.
    EXPECT_EQ(rux_item_factory_get_widget(f, "<main>/File/Open"), open);
    EXPECT_STREQ(rux_item_factory_path_from_widget(open), "<main>/File/Open");
    EXPECT_STREQ(open->name, "<main>/File/Open");
    EXPECT_EQ(rux_item_factory_from_widget(open), f);
    // The "<main>" prefix alone decides here, so the rest of the path need not exist.
    EXPECT_EQ(rux_item_factory_from_path("<main>/anything"), f);
    EXPECT_EQ(rux_item_factory_from_path("<other>/File"), nullptr);
    EXPECT_EQ(rux_item_factory_get_widget_by_action(f, 1), open);
    // /View/Small is a leaf, so its item and its widget are the same object, unlike a branch.
    EXPECT_EQ(rux_item_factory_get_item_by_action(f, 2),
              rux_item_factory_get_widget(f, "/View/Small"));
    EXPECT_EQ(rux_item_factory_get_item(f, "/File/Nothing"), nullptr);

    // Entry accelerator, and mnemonics: Alt in the bar, bare in a menu.
    RuxWidget *file = rux_item_factory_get_item(f, "/File");
    // The entry's own accelerator emits "activate", while the mnemonics below emit
    // "activate_item". Comparing signal ids tells the two kinds apart.
    EXPECT_EQ(bound(open, f->accel_group, kKey_o, NOX_CONTROL_MASK),
              rux_signal_lookup("activate", RUX_OBJECT_TYPE(open)));
    EXPECT_EQ(bound(file, f->accel_group, kKey_f, NOX_MOD1_MASK),
              rux_signal_lookup("activate_item", RUX_OBJECT_TYPE(file)));
    RuxMenu *file_menu = RUX_MENU(rux_item_factory_get_widget(f, "/File"));
    // The bare 'o' comes from the underscore in "_Open" and lives in the menu's separate underline
    // group, so it doesn't collide with Control-o in the factory's group.
    EXPECT_EQ(bound(open, rux_menu_ensure_uline_accel_group(file_menu), kKey_o, 0),
              rux_signal_lookup("activate_item", RUX_OBJECT_TYPE(open)));

    // Item types.
    RuxWidget *sep = rux_item_factory_get_item(f, "/File/sep");
    // A separator is a plain menu item that is insensitive and has no child.
    EXPECT_TRUE(RUX_IS_MENU_ITEM(sep) && !RUX_WIDGET_SENSITIVE(sep));
    EXPECT_EQ(RUX_BIN(sep)->child, nullptr);
    RuxWidget *tear = rux_item_factory_get_item(f, "/File/tear");
    EXPECT_TRUE(RUX_IS_TEAROFF_MENU_ITEM(tear));
    EXPECT_EQ(RUX_BIN(tear)->child, nullptr);
    RuxWidget *small = rux_item_factory_get_item(f, "/View/Small");
    RuxWidget *large = rux_item_factory_get_item(f, "/View/Large");
    ASSERT_TRUE(RUX_IS_RADIO_MENU_ITEM(small) && RUX_IS_RADIO_MENU_ITEM(large));
    // Equal list heads show that both items share one group, and the length of 2 that nothing else
    // slipped into it.
    EXPECT_EQ(rux_radio_menu_item_group(RUX_RADIO_MENU_ITEM(small)),
              rux_radio_menu_item_group(RUX_RADIO_MENU_ITEM(large)));
    EXPECT_EQ(ilvo_slist_length(rux_radio_menu_item_group(RUX_RADIO_MENU_ITEM(large))), 2u);
    RuxWidget *grid = rux_item_factory_get_item(f, "/View/Grid");
    ASSERT_TRUE(RUX_IS_CHECK_MENU_ITEM(grid));
    EXPECT_TRUE(RUX_CHECK_MENU_ITEM(grid)->always_show_toggle);
    EXPECT_FALSE(RUX_WIDGET_SENSITIVE(rux_item_factory_get_item(f, "/View/Heading")));
    EXPECT_TRUE(RUX_MENU_ITEM(rux_item_factory_get_item(f, "/Help"))->right_justify);
    RuxWidget *label = RUX_BIN(open)->child;
    ASSERT_TRUE(label && RUX_IS_ACCEL_LABEL(label));
    // The underscore marks the mnemonic and is stripped from the label, just as it is from the
    // path used for lookups.
    EXPECT_STREQ(RUX_LABEL(label)->label, "Open");

    // An entry /_File made later finds the same item.
    RuxItemFactoryEntry again = entry("/_File/Close");
    rux_item_factory_create_item(f, &again, nullptr, 1);
    // Close landing in the menu fetched earlier proves that "/_File" was matched to the existing
    // "/File" and no second branch was made.
    EXPECT_EQ(rux_item_factory_get_item(f, "/File/Close")->parent, RUX_WIDGET(file_menu));

    // Activation runs the callback in the entry's form.
    calls.clear();
    // Activating the item directly needs no open menu or pointer, so one call must give exactly
    // one record.
    rux_menu_item_activate(RUX_MENU_ITEM(open));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, reinterpret_cast<ilvopointer>(0x1234));
    EXPECT_EQ(calls[0].action, 1u);
    EXPECT_EQ(calls[0].widget, open);
    drop(f);
  });
}

TEST(ItemFactory, RefusalsAndWarnings) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxItemFactory *f = main_bar();
    // Starts after main_bar(), so nothing logged while the fixture is built can satisfy a check
    // below.
    ruxtest::LogCapture log;
    // Each case pairs an entry with the warning it must cause. Odd2 names an existing path as its
    // type, but /File/Open is a plain item without a radio group to join, so that type is as
    // invalid as an unknown tag.
    struct Case {
      RuxItemFactoryEntry e;
      const char *message;
    } cases[] = {
        {entry("/File/Odd", "<Bogus>"),
         "RuxItemFactory: entry path `/File/Odd' has invalid type `<Bogus>'"},
        {entry("/File/Odd2", "/File/Open"),
         "RuxItemFactory: entry path `/File/Odd2' has invalid type `/File/Open'"},
        {entry("/Tools", "<Branch>", nullptr, cb(record)),
         "rux_item_factory_create_item(): Can't specify a callback on a branch: \"/Tools\""},
    };
    for (auto &c : cases) {
      // Cleared per case, so a message left by the previous entry cannot make this one pass.
      log.clear();
      rux_item_factory_create_item(f, &c.e, nullptr, 1);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.message)) << log.dump();
    }
    EXPECT_EQ(rux_item_factory_get_widget(f, "/File/Odd"), nullptr);
    EXPECT_EQ(rux_item_factory_get_widget(f, "/File/Odd2"), nullptr);
    // The branch is still built, without the callback.
    EXPECT_TRUE(RUX_IS_MENU(rux_item_factory_get_widget(f, "/Tools")));

    RuxItemFactoryEntry ok = entry("/File/New");
    // 3 is not a callback form the factory knows. The call is refused before anything is
    // registered, even though the entry itself is valid and has no callback.
    rux_item_factory_create_item(f, &ok, nullptr, 3);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "callback_type"));
    EXPECT_EQ(rux_item_factory_get_widget(f, "/File/New"), nullptr);

    log.clear();
    // Creation and construction are split here so the test still holds the object after construct
    // refuses the path, which lacks the angle brackets. No widget is made, and giving up the
    // reference is all the cleanup needed.
    RuxItemFactory *bad = RUX_ITEM_FACTORY(rux_type_new(rux_item_factory_get_type()));
    rux_item_factory_construct(bad, RUX_TYPE_MENU, "main", nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "RuxItemFactory: invalid factory path `main'"));
    EXPECT_EQ(bad->widget, nullptr);
    rux_object_unref(RUX_OBJECT(bad));

    log.clear();
    // The older entry layout ends with a widget field that the call fills in. The factory name is
    // part of the path, and a type tag such as "<check>" stands before the last component:
    // "<main>/File/<check>Wrap" is registered as /File/Wrap.
    RuxMenuEntry old[] = {{const_cast<char *>("<nowhere>/File/Quit"), nullptr, nullptr, nullptr,
                           nullptr},
                          {const_cast<char *>("<main>/File/<check>Wrap"), nullptr, nullptr,
                           nullptr, nullptr}};
    rux_item_factory_create_menu_entries(2, old);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_item_factory_create_menu_entries(): entry[0] refers to unknown "
                        "item factory: \"<nowhere>/File/Quit\""));
    // The unknown factory leaves this entry's widget null but does not stop the next entry from
    // being built.
    EXPECT_EQ(old[0].widget, nullptr);
    ASSERT_NE(old[1].widget, nullptr);
    EXPECT_TRUE(RUX_IS_CHECK_MENU_ITEM(old[1].widget));
    EXPECT_EQ(rux_item_factory_get_widget(f, "/File/Wrap"), old[1].widget);
    drop(f);
  });
}

TEST(ItemFactory, DeletingItems) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxItemFactory *f = main_bar();
    RuxItemFactoryEntry save_as = entry("/File/Save _As");
    rux_item_factory_create_item(f, &save_as, nullptr, 1);
    // "Save _As" is registered without its underscore.
    ASSERT_NE(rux_item_factory_get_widget(f, "/File/Save As"), nullptr);
    // Entries are deleted by their paths as written, mnemonics and all.
    RuxItemFactoryEntry doomed[] = {entry("/File/_Open"), entry("/File/Save _As"),
                                    entry("/_View/Lar_ge")};
    rux_item_factory_delete_entry(f, &doomed[0]);
    EXPECT_EQ(rux_item_factory_get_widget(f, "/File/Open"), nullptr);
    // Deleting must clear the action lookup as well as the path, or the action would lead to a
    // destroyed widget.
    EXPECT_EQ(rux_item_factory_get_widget_by_action(f, 1), nullptr);
    // Covers the last two entries of the array. "/_View/Lar_ge" reduces to /View/Large, which was
    // created without underscores, so the marks need not match those used at creation.
    rux_item_factory_delete_entries(f, 2, doomed + 1);
    EXPECT_EQ(rux_item_factory_get_widget(f, "/File/Save As"), nullptr);
    EXPECT_EQ(rux_item_factory_get_widget(f, "/View/Large"), nullptr);
    // Large had joined Small's radio group; deleting it leaves Small registered.
    EXPECT_NE(rux_item_factory_get_widget(f, "/View/Small"), nullptr);

    // A widget registered by hand under the path goes too.
    RuxWidget *foreign = rux_menu_item_new_with_label("x");
    // The new item has a floating reference. Taking one and sinking the floating one leaves
    // exactly the test's own, which keeps the memory valid so the destroyed flag can be read after
    // the delete.
    rux_object_ref(RUX_OBJECT(foreign));
    rux_object_sink(RUX_OBJECT(foreign));
    rux_item_factory_add_foreign(foreign, "<main>/View/Grid", nullptr, 0, NoxModifierType(0));
    rux_item_factories_path_delete("<main>", "/View/Grid");
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(foreign));
    EXPECT_EQ(rux_item_factory_path_from_widget(foreign), nullptr);
    // The item built from the entry shared this path with the foreign widget, and both are gone.
    EXPECT_EQ(rux_item_factory_get_widget(f, "/View/Grid"), nullptr);
    rux_object_unref(RUX_OBJECT(foreign));

    // Destroying the factory destroys its bar.
    RuxWidget *bar = f->widget;
    // No sink here, since the bar already belongs to the factory. The extra reference just keeps
    // it readable after drop().
    rux_object_ref(RUX_OBJECT(bar));
    drop(f);
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(bar));
    rux_object_unref(RUX_OBJECT(bar));
  });
}

TEST(ItemFactory, AcceleratorsKeptInStepAndDumped) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxItemFactory *f = main_bar();
    RuxWidget *open = rux_item_factory_get_item(f, "/File/Open");
    // A group of its own for the foreign widget shows that the path carries the key from one group
    // to another.
    RuxAccelGroup *other = rux_accel_group_new();
    RuxWidget *foreign = rux_menu_item_new_with_label("Open too");
    rux_object_ref(RUX_OBJECT(foreign));
    rux_object_sink(RUX_OBJECT(foreign));
    // An existing path keeps its accelerator; the one given here is ignored.
    rux_item_factory_add_foreign(foreign, "<main>/File/Open", other, kKey_x, NOX_MOD1_MASK);
    ilvouint activate = rux_signal_lookup("activate", RUX_OBJECT_TYPE(open));
    // The foreign item takes over Control-o from the path, in its own group, although it was
    // registered with Alt-x.
    EXPECT_EQ(bound(foreign, other, kKey_o, NOX_CONTROL_MASK), activate);
    EXPECT_EQ(bound(foreign, other, kKey_x, NOX_MOD1_MASK), 0u);

    std::vector<std::string> lines = dump("<main>/File/Open");
    ASSERT_EQ(lines.size(), 1u);
    // The leading ';' marks an accelerator that still has its original value.
    EXPECT_EQ(lines[0], ";(menu-path \"<main>/File/Open\" \"<Control>o\")");

    // A new accelerator on one widget reaches the other and marks the path.
    rux_widget_remove_accelerator(open, f->accel_group, kKey_o, NOX_CONTROL_MASK);
    // The key was removed from open in the factory's group, yet it must vanish from the foreign
    // widget in the other group too.
    EXPECT_EQ(bound(foreign, other, kKey_o, NOX_CONTROL_MASK), 0u);
    rux_widget_add_accelerator(open, "activate", f->accel_group, kKey_p, NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    EXPECT_EQ(bound(foreign, other, kKey_p, NOX_CONTROL_MASK), activate);
    // The glob takes in the whole factory. Open's line must now be live with the new key, and as
    // the rest are untouched, the commented lines number one less than the total.
    lines = dump("<main>*");
    int commented = 0;
    bool found = false;
    for (auto &line : lines) {
      if (line[0] == ';') commented++;
      if (line == "(menu-path \"<main>/File/Open\" \"<Control>p\")") found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(commented, int(lines.size()) - 1);
    EXPECT_TRUE(dump("<other>*").empty());

    // Round trip through a file: unchanged items stay unmodified, and a
    // changed accelerator in the file reaches the widgets at once.
    char name[] = "/tmp/rux-accelsXXXXXX";
    // mkstemp replaces the X's in place, which is why name is a writable array. The descriptor is
    // closed because the dump opens the file again by name.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    // A null pattern means no filter, and FALSE writes unmodified paths too, as comments.
    rux_item_factory_dump_rc(name, nullptr, FALSE);
    FILE *file = std::fopen(name, "r");
    char header[128] = {};
    ASSERT_TRUE(std::fgets(header, sizeof header, file));
    EXPECT_STREQ(header, "; ruxtest RuxItemFactory rc-file         -*- scheme -*-\n");
    std::fclose(file);
    rux_item_factory_parse_rc(name);
    EXPECT_EQ(dump("<main>/File/Grid").size(), 0u);
    // Grid was written as a comment, so reading the file back leaves it unmodified.
    EXPECT_EQ(dump("<main>/View/Grid")[0][0], ';');
    rux_item_factory_parse_rc_string("(menu-path \"<main>/File/Open\" \"<Alt>x\")");
    EXPECT_EQ(bound(foreign, other, kKey_x, NOX_MOD1_MASK), activate);
    EXPECT_EQ(bound(open, f->accel_group, kKey_x, NOX_MOD1_MASK), activate);
    // ... in place of the old one, which stops working and leaves the label.
    EXPECT_EQ(bound(foreign, other, kKey_p, NOX_CONTROL_MASK), 0u);
    EXPECT_EQ(bound(open, f->accel_group, kKey_p, NOX_CONTROL_MASK), 0u);
    RuxAccelLabel *shown = RUX_ACCEL_LABEL(RUX_BIN(open)->child);
    rux_accel_label_refetch(shown);
    const char *joiner = RUX_ACCEL_LABEL_CLASS(RUX_OBJECT(shown)->klass)->entry_joiner;
    // The joiner stands between several accelerators in one label. Its absence after the refetch
    // shows that the old key was dropped and not just joined by the new one.
    EXPECT_EQ(std::string(shown->accel_text).find(joiner), std::string::npos)
        << shown->accel_text;
    EXPECT_EQ(dump("<main>/File/Open")[0], "(menu-path \"<main>/File/Open\" \"<Alt>x\")");
    unlink(name);

    // The widget goes before its accelerator group, and the test's reference is released after the
    // destroy.
    rux_widget_destroy(foreign);
    rux_object_unref(RUX_OBJECT(foreign));
    rux_accel_group_unref(other);
    drop(f);
  });
}

TEST(ItemFactory, FileReadBeforeMenusWins) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // No factory exists yet, so the path and its key have to be remembered until the menu is
    // built.
    rux_item_factory_parse_rc_string("; comment\n(menu-path \"<main>/File/Open\" \"<Alt>x\")");
    RuxItemFactory *f = main_bar();
    RuxWidget *open = rux_item_factory_get_item(f, "/File/Open");
    ilvouint activate = rux_signal_lookup("activate", RUX_OBJECT_TYPE(open));
    EXPECT_EQ(bound(open, f->accel_group, kKey_x, NOX_MOD1_MASK), activate);
    // The key from the file replaces the entry's Control-o; it is not added beside it.
    EXPECT_EQ(bound(open, f->accel_group, kKey_o, NOX_CONTROL_MASK), 0u);
    drop(f);
  });
}

TEST(ItemFactory, BadAcceleratorFiles) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // An unknown statement is skipped as a unit, nested parentheses included, and reading goes on.
    // A missing accelerator or a numeric path loses that statement alone, while an extra word
    // after the accelerator costs nothing. A bare word outside parentheses ends the reading, so
    // the B after "stray" is not seen. A statement lacking just its closing parenthesis still
    // counts.
    struct Case {
      const char *text;
      const char *a;  // expected line for <t>/A, or null when absent
      const char *b;
    } cases[] = {
        {"(menu-path \"<t>/A\" \"<Control>a\") (wrong \"x\" \"y\") (menu-path \"<t>/B\" \"b\")",
         "(menu-path \"<t>/A\" \"<Control>a\")", "(menu-path \"<t>/B\" \"b\")"},
        {"(menu-path \"<t>/A\") (menu-path \"<t>/B\" \"b\")", nullptr,
         "(menu-path \"<t>/B\" \"b\")"},
        {"(menu-path \"<t>/A\" \"a\" extra) (menu-path \"<t>/B\" \"b\")",
         "(menu-path \"<t>/A\" \"a\")", "(menu-path \"<t>/B\" \"b\")"},
        {"(bad (x (y)) z) (MENU-PATH '<t>/B' \"b\") /* c */", nullptr,
         "(menu-path \"<t>/B\" \"b\")"},
        {"stray (menu-path \"<t>/B\" \"b\")", nullptr, nullptr},
        {"(menu-path \"<t>/A\" \"a\"", "(menu-path \"<t>/A\" \"a\")", nullptr},
        {"(menu-path \"<t>/A", nullptr, nullptr},
        {"(\x01\xff ((( \"", nullptr, nullptr},
        {"(menu-path 12 \"a\") (menu-path \"<t>/B\" 'b')", nullptr,
         "(menu-path \"<t>/B\" \"b\")"},
    };
    for (auto &c : cases) {
      // A child per case keeps paths registered by one text out of the next one's dump.
      ruxtest::in_child([&c] {
        rux_item_factory_parse_rc_string(c.text);
        for (auto [path, want] : {std::pair{"<t>/A", c.a}, std::pair{"<t>/B", c.b}}) {
          std::vector<std::string> lines = dump(path);
          // Null means the path must not be registered at all, which is stricter than a commented
          // line.
          if (!want) {
            EXPECT_TRUE(lines.empty()) << c.text;
          } else {
            ASSERT_EQ(lines.size(), 1u) << c.text;
            EXPECT_EQ(lines[0], want) << c.text;
          }
        }
      });
    }
    // A quote in a path is written escaped, so the line reads back as one
    // statement.
    rux_item_factory_parse_rc_string("(menu-path \"<q>/a\\\" \\\"b\" \"x\")");
    // The text read above holds backslash-quote pairs, so the stored path is a" "b after "<q>/".
    // The dump must put the backslashes back.
    std::vector<std::string> lines = dump("<q>*");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "(menu-path \"<q>/a\\\" \\\"b\" \"x\")");
    // Directories and missing files are skipped.
    ruxtest::LogCapture log;
    rux_item_factory_parse_rc("/tmp");
    rux_item_factory_parse_rc("/nonexistent/accels");
    // Skipped without any message, so a missing accelerator file is a normal condition.
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
  });
}

std::string contents_of(const char *name) {
  std::string text;
  if (FILE *file = std::fopen(name, "rb")) {
    // The character is kept in an int so that the byte 0xff stays distinct from EOF. An unreadable
    // file gives an empty string, which the line count in the caller then reports.
    for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
    std::fclose(file);
  }
  return text;
}

// Paths and program names that would break the file if written raw: each
// file written reads back, in a fresh process, to exactly the accelerator
// that was dumped, and to nothing else.  Each process starts the toolkit
// on a connection of its own.
TEST(ItemFactory, HostilePathsAndProgramNamesRoundTrip) {
  ruxtest::in_child([] {
    const char *injected = "\n(menu-path \"<t>/injected\" \"<Alt>i\")\n";
    // Written raw, the newline would end the quoted line and the injected text would stand as a
    // statement of its own.
    const std::string statement_after_newline = std::string("<t>/cr\rlf") + injected;
    // The program name goes into the file's leading comment, where a raw newline would end the
    // comment early and let the statement take effect.
    const std::string program_with_statement = std::string("evil") + injected;
    struct Case {
      const char *program;
      // One path is byte 1 followed by the digit 7, since an octal escape takes three digits at
      // most; the digit must not be swallowed by the escape when the file is read. Another mixes a
      // UTF-8 character with a lone high byte.
      std::string path;
      const char *file;  // the exact file, for a path and name that need no escapes
    } cases[] = {
        {"ruxtest", "<t>/File/Save As",
         "; ruxtest RuxItemFactory rc-file         -*- scheme -*-\n"
         "; this file is an automated menu-path dump\n;\n"
         "(menu-path \"<t>/File/Save As\" \"<Control>q\")\n"},
        {"ruxtest", "<t>/tab\there", nullptr},
        {"ruxtest", statement_after_newline, nullptr},
        {"ruxtest", "<t>/\x01\x1f\x7f\b\f", nullptr},
        {"ruxtest", "<t>/\0017 then a digit", nullptr},
        {"ruxtest", "<t>/quote\" back\\slash \\n \\", nullptr},
        {"ruxtest", "<t>/; not a comment /* nor this */ ) (", nullptr},
        {"ruxtest", "<t>/caf\xc3\xa9 \xe9", nullptr},
        {program_with_statement.c_str(), "<t>/plain", nullptr},
        {"evil\r\t\"\\", "<t>/plain", nullptr},
    };
    char name[] = "/tmp/rux-hostileXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.path);
      // The first child writes the file, the parent checks its bytes, and a second child reads it.
      // The reader shares no path table with the writer, so what it finds can come only from the
      // file.
      ruxtest::in_child([&] {
        ruxtest::start_toolkit({c.program});
        RuxAccelGroup *group = rux_accel_group_new();
        RuxWidget *item = rux_menu_item_new_with_label("x");
        // Key 0 registers the path without an accelerator. Adding Control-q to the widget
        // afterwards is a change, so the path is dumped as a live line.
        rux_item_factory_add_foreign(item, c.path.c_str(), group, 0, NoxModifierType(0));
        rux_widget_add_accelerator(item, "activate", group, 'q', NOX_CONTROL_MASK,
                                   RUX_ACCEL_VISIBLE);
        ruxtest::LogCapture log;
        rux_item_factory_dump_rc(name, nullptr, FALSE);
        EXPECT_EQ(log.entries().size(), 0u) << log.dump();
      });
      const std::string text = contents_of(name);
      if (c.file) {
        EXPECT_EQ(text, c.file);
      }
      // A text file of four lines, without other control characters.
      int lines = 0, controls = 0;
      // Unsigned, so bytes from 0x80 up are not taken for negative values below 0x20.
      for (unsigned char ch : text) {
        lines += ch == '\n';
        controls += (ch < 0x20 && ch != '\n') || ch == 0x7f;
      }
      // Three comment lines and one statement. The injected text holds two newlines, so a raw copy
      // would push the count to 6.
      EXPECT_EQ(lines, 4) << text;
      EXPECT_EQ(controls, 0) << text;
      ruxtest::in_child([&] {
        ruxtest::start_toolkit();
        rux_item_factory_parse_rc(name);
        // The glob "*" matches any path, so a second, injected statement would show up as a second
        // line.
        ASSERT_EQ(dump("*").size(), 1u) << text;
        RuxAccelGroup *group = rux_accel_group_new();
        RuxWidget *item = rux_menu_item_new_with_label("x");
        // Key 0 gives the item no accelerator of its own, so a bound Control-q proves that the
        // path was read back byte for byte.
        rux_item_factory_add_foreign(item, c.path.c_str(), group, 0, NoxModifierType(0));
        EXPECT_EQ(bound(item, group, 'q', NOX_CONTROL_MASK),
                  rux_signal_lookup("activate", RUX_OBJECT_TYPE(item)))
            << text;
      });
    }
    unlink(name);
  });
}

TEST(ItemFactory, DumpWarnsWhenTheFileCannotBeWritten) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    rux_item_factory_parse_rc_string("(menu-path \"<t>/A\" \"<Control>a\")");
    // The failures come at different stages: the first two paths cannot be opened for writing,
    // while /dev/full opens normally and refuses the data, so an error at the write or close has
    // to be noticed as well.
    struct Case {
      const char *file, *reason;
    } cases[] = {
        {"/nonexistent/accels", "No such file or directory"},
        {"/tmp", "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const Case &c : cases) {
      ruxtest::LogCapture log;
      rux_item_factory_dump_rc(c.file, nullptr, FALSE);
      // Exactly one warning per failed dump. It also guards the index below, since an ASSERT
      // failure leaves the lambda first.
      ASSERT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << c.file << log.dump();
      const std::string &message = log.entries()[0].message;
      EXPECT_NE(message.find(std::string("`") + c.file + "'"), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  });
}

TEST(ItemFactory, PopupKeepsDataAndIgnoresAVisibleMenu) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxItemFactory *f = rux_item_factory_new(RUX_TYPE_MENU, "<popup>", nullptr);
    RuxItemFactoryEntry e = entry("/Copy");
    rux_item_factory_create_item(f, &e, nullptr, 1);
    // Their addresses serve as distinct popup data; the values are not used.
    int first = 1, second = 2;
    rux_item_factory_popup_with_data(f, &first, nullptr, 10, 20, 0, 0);
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(f->widget));
    EXPECT_EQ(rux_item_factory_popup_data(f), &first);
    EXPECT_EQ(rux_item_factory_popup_data_from_widget(rux_item_factory_get_item(f, "/Copy")),
              &first);
    // The menu is still up, so this call must leave the data of the first popup in place.
    rux_item_factory_popup_with_data(f, &second, nullptr, 30, 40, 0, 0);
    EXPECT_EQ(rux_item_factory_popup_data(f), &first);
    drop(f);
  });
}

}  // namespace
