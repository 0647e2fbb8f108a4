// File-name completion as the file selection shows it: what a completed
// text lists, where it leaves the reference directory, what it puts into
// the entry and what absolute name it gives, over a fixture tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "filesel_fixture.h"

RUX_TEST_X_SERVER();

namespace {

using namespace fileseltest;

struct Case {
  const char *text;
  const char *directory;  // the reference directory afterwards, below the tree
  Names dirs;             // the directory list past "./" and "../"
  Names files;
  const char *entry;
};

// One file selection made inside the tree; completes each case's text in
// turn from the tree's top.
void check_cases(const Tree &tree, const std::vector<Case> &cases) {
  RuxFileSelection *fs = RUX_FILE_SELECTION(rux_file_selection_new("cases"));
  for (const Case &c : cases) {
    rux_file_selection_complete(fs, (tree.root + "/").c_str());
    rux_file_selection_complete(fs, c.text);
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(label_text(fs->selection_label), "Selection: " + tree.path(c.directory));
    Names dirs = rows(fs->dir_list);
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], "./");
    EXPECT_EQ(dirs[1], "../");
    EXPECT_EQ(Names(dirs.begin() + 2, dirs.end()), c.dirs);
    EXPECT_EQ(rows(fs->file_list), c.files);
    EXPECT_EQ(entry_text(fs), c.entry);
  }
  rux_widget_destroy(RUX_WIDGET(fs));
}

TEST(FileCompletion, NamesPatternsAndDirectories) {
  ruxtest::in_child([] {
    Tree tree;
    ASSERT_EQ(chdir(tree.root.c_str()), 0);
    ruxtest::start_toolkit();
    const std::string deep = tree.path("sub/deep");
    check_cases(tree, {
        // The whole directory, sorted without regard to case; the loop is
        // not a directory, "up" is.  Nothing in common: the entry stays empty.
        {"", "",
         {"alpha/", "alphabet/", "caf\xc3\xa9/", "link/", "locked/", "longs/", "sub/", "up/"},
         {"Beta.txt", "beta2.txt", "loop", "with space.txt", "\xff\xfe"}, ""},
        // The common prefix of the matches only, spelled as the first match.
        {"al", "", {"alpha/", "alphabet/"}, {}, "alpha"},
        {"AL", "", {"alpha/", "alphabet/"}, {}, "alpha"},
        {"bE", "", {}, {"Beta.txt", "beta2.txt"}, "Beta"},
        {"with", "", {}, {"with space.txt"}, "with space.txt"},
        {"\xff", "", {}, {"\xff\xfe"}, "\xff\xfe"},
        // A single directory is entered and listed.
        {"su", "sub", {"deep/"}, {}, ""},
        {"caf", "caf\xc3\xa9", {}, {}, "."},  // "./" and "../" have "." in common
        {"sub/deep/l", "sub/deep", {}, {"leaf.c"}, "leaf.c"},
        {"SUB/DEEP/", "sub/deep", {}, {"leaf.c"}, ""},
        {"sub/../al", "", {"alpha/", "alphabet/"}, {}, "alpha"},
        {"sub/deep/../../sub/./deep/", "sub/deep", {}, {"leaf.c"}, ""},
        {(deep + "/le").c_str(), "sub/deep", {}, {"leaf.c"}, "leaf.c"},
        {"up/up/up/sub/", "up/up/up/sub", {"deep/"}, {}, ""},
        // Patterns: a component matching two directories is followed into
        // both; the last component is a pattern too.
        {"alph*/?1", "", {}, {"alpha/a1.txt"}, "alpha/a1.txt"},
        {"*.txt", "", {}, {"Beta.txt", "beta2.txt", "with space.txt"}, "*.txt"},
        // A component that cannot be followed lists nothing more.
        {"loop/", "", {}, {}, "loop/"},
        {"nothing/x", "", {}, {}, "nothing/x"},
    });
  });
}

// ".." below a symbolic link is the link target's parent, as the system
// resolves it; at the root ".." stays at the root.
TEST(FileCompletion, ParentsThroughLinksAndAtTheRoot) {
  ruxtest::in_child([] {
    Tree tree;
    ASSERT_EQ(chdir(tree.root.c_str()), 0);
    ruxtest::start_toolkit();
    check_cases(tree, {{"link/../", "sub", {"deep/"}, {}, ""},
                       {"link/../deep/l", "sub/deep", {}, {"leaf.c"}, "leaf.c"}});

    RuxFileSelection *fs = RUX_FILE_SELECTION(rux_file_selection_new("root"));
    for (const char *text : {"/../", "/..//", "/./"}) {
      rux_file_selection_complete(fs, text);
      EXPECT_EQ(label_text(fs->selection_label), "Selection: /") << text;
    }
    rux_widget_destroy(RUX_WIDGET(fs));
  });
}

TEST(FileCompletion, FullNames) {
  ruxtest::in_child([] {
    Tree tree;
    ASSERT_EQ(chdir(tree.root.c_str()), 0);
    setenv("HOME", tree.path("sub").c_str(), 1);
    ruxtest::start_toolkit();
    RuxFileSelection *fs = RUX_FILE_SELECTION(rux_file_selection_new("names"));
    struct Name {
      const char *typed, *full;
    };
    const std::string root = tree.root;
    const Name names[] = {
        {"Beta.txt", "Beta.txt"},           {"sub/deep/leaf.c", "sub/deep/leaf.c"},
        {"with space.txt", "with space.txt"}, {"a\\b", "a\\b"},
        {"~/deep", "sub/deep"},             {"~", "sub"},
    };
    for (const Name &name : names) {
      rux_entry_set_text(RUX_ENTRY(fs->selection_entry), name.typed);
      EXPECT_EQ(std::string(rux_file_selection_get_filename(fs)), tree.path(name.full))
          << name.typed;
    }
    rux_entry_set_text(RUX_ENTRY(fs->selection_entry), "/etc/x");
    EXPECT_STREQ(rux_file_selection_get_filename(fs), "/etc/x");

    // A name without "/" only fills the entry; a directory part is shown.
    rux_file_selection_set_filename(fs, "plain.c");
    EXPECT_EQ(label_text(fs->selection_label), "Selection: " + root);
    EXPECT_EQ(entry_text(fs), "plain.c");
    rux_file_selection_set_filename(fs, (root + "/sub/deep/new.c").c_str());
    EXPECT_EQ(label_text(fs->selection_label), "Selection: " + tree.path("sub/deep"));
    EXPECT_EQ(entry_text(fs), "new.c");
    EXPECT_EQ(std::string(rux_file_selection_get_filename(fs)), tree.path("sub/deep/new.c"));
    rux_widget_destroy(RUX_WIDGET(fs));
  });
}

TEST(FileCompletion, UsersAndUnreadableDirectories) {
  ruxtest::in_child([] {
    Tree tree;
    if (!use_fixture_users(tree)) GTEST_SKIP() << "no mount namespace for a fixture user database";
    if (!drop_file_access_override()) GTEST_SKIP() << "cannot give up the file access override";
    ASSERT_EQ(chdir(tree.root.c_str()), 0);
    setenv("HOME", tree.path("sub").c_str(), 1);
    ruxtest::start_toolkit();
    check_cases(tree, {
        // Every user in order of the login names without regard to case,
        // then the user's own home.
        {"~", "", {"~Alice/", "~bob/", "~lockeduser/", "~longuser/", "~zed/", "~/"}, {}, "~"},
        {"~l", "", {"~lockeduser/", "~longuser/"}, {}, "~lo"},
        {"~A", "alpha", {}, {"a1.txt"}, ""},
        {"~zed/de", "sub/deep", {}, {"leaf.c"}, ""},
        {"~/deep/", "sub/deep", {}, {"leaf.c"}, ""},
        {"~q", "", {}, {}, "~q"},
        {"locked/", "", {}, {}, "locked/"},
    });

    RuxFileSelection *fs = RUX_FILE_SELECTION(rux_file_selection_new("errors"));
    rux_file_selection_complete(fs, "~q");
    EXPECT_EQ(RUX_EDITABLE(fs->selection_entry)->current_pos, 1u);  // "~" is all that is known

    // A start directory that cannot be opened: the error is shown and the
    // lists stay; relative names then start at the root.
    struct Failure {
      const char *text, *message;
    };
    const Failure failures[] = {{"~lockeduser/", "Permission denied"},
                                {"~longuser/", "Name too long"},
                                {"~nobody-here/x", "No such file or directory"}};
    for (const Failure &failure : failures) {
      rux_file_selection_complete(fs, (tree.root + "/").c_str());
      rux_file_selection_complete(fs, "su");
      rux_file_selection_complete(fs, failure.text);
      EXPECT_EQ(label_text(fs->selection_label),
                std::string("Directory unreadable: ") + failure.message)
          << failure.text;
      EXPECT_EQ(rows(fs->dir_list), (Names{"./", "../", "deep/"})) << failure.text;
      rux_file_selection_complete(fs, "");
      EXPECT_EQ(label_text(fs->selection_label), "Selection: /") << failure.text;
    }
    rux_widget_destroy(RUX_WIDGET(fs));
  });
}

}  // namespace
