// The file selection driven through the X server: typing and Tab, clicks
// and double clicks in its lists, the history menu, and the create, delete
// and rename dialogs with what reaches the disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "dialogs_test.h"
#include "filesel_fixture.h"

RUX_TEST_X_SERVER();

namespace {

using namespace fileseltest;
using dialogstest::count;
using dialogstest::xdotool;

bool mapped(RuxWidget *widget) {
  return widget && RUX_WIDGET_MAPPED(widget) && nox_window_is_viewable(widget->window);
}

// Where a widget lies on the screen: its window's origin, plus its
// allocation when it draws into its parent's window.
void point_into(RuxWidget *widget, int dx, int dy) {
  ilvoint x = 0, y = 0;
  nox_window_get_origin(widget->window, &x, &y);
  if (RUX_WIDGET_NO_WINDOW(widget)) {
    x += widget->allocation.x;
    y += widget->allocation.y;
  }
  windowtest::warp_pointer(x + dx, y + dy);
}

using windowtest::settle;

// Presses of one window closer together than the layer's click times (a
// triple click within 500 ms) make one series; each click of these tests
// starts a series of its own, so it waits out the time since the last one.
void start_series() {
  static std::chrono::steady_clock::time_point last;
  std::this_thread::sleep_until(last + std::chrono::milliseconds(600));
  last = std::chrono::steady_clock::now();
}

void click(RuxWidget *widget) {
  start_series();
  point_into(widget, widget->allocation.width / 2, widget->allocation.height / 2);
  xdotool("click 1");
  settle();
}

void click_row(RuxWidget *list, int row, int clicks) {
  RuxCList *clist = RUX_CLIST(list);
  ilvoint x = 0, y = 0;
  nox_window_get_origin(clist->list_window, &x, &y);
  windowtest::warp_pointer(x + 10, y + row * (clist->row_height + 1) + 1 + clist->voffset +
                                       clist->row_height / 2);
  start_series();
  xdotool(clicks == 1 ? "click 1" : "click --repeat 2 --delay 30 1");
  settle();
}

// Keys go to the window under the pointer, and there to its focus widget;
// a click gives the entry the focus when a button has taken it.
void type_into(RuxWidget *entry, const std::string &keys) {
  point_into(entry, 5, 5);
  if (!RUX_WIDGET_HAS_FOCUS(entry)) {
    start_series();
    xdotool("click 1");
    settle();
  }
  xdotool(keys);
  settle();
}

struct App {
  Tree tree;
  RuxFileSelection *fs = nullptr;
  App() {
    EXPECT_EQ(chdir(tree.root.c_str()), 0);
    ruxtest::start_toolkit();
    fs = RUX_FILE_SELECTION(rux_file_selection_new("Choose"));
    rux_widget_set_uposition(RUX_WIDGET(fs), 0, 0);
    rux_widget_show(RUX_WIDGET(fs));
    EXPECT_TRUE(windowtest::settles([&] { return mapped(fs->selection_entry); }));
    dialogstest::watch(fs->ok_button, {"clicked"});
  }
  ~App() { rux_widget_destroy(RUX_WIDGET(fs)); }
  App(const App &) = delete;
  App &operator=(const App &) = delete;
  std::string label() { return label_text(fs->selection_label); }
  std::string selection(const std::string &below) { return "Selection: " + tree.path(below); }
  bool shows(const std::string &below) {
    return windowtest::settles([&] { return label() == selection(below); });
  }
  // The action button of the open file-operation dialog, then "Cancel".
  RuxWidget *dialog_button(int index) {
    IlvoList *children = RUX_BOX(RUX_DIALOG(fs->fileop_dialog)->action_area)->children;
    return static_cast<RuxBoxChild *>(ilvo_list_nth(children, ilvouint(index))->data)->widget;
  }
  bool dialog_open() {
    return windowtest::settles([&] { return mapped(fs->fileop_dialog); });
  }
  bool dialog_closed() {
    return windowtest::settles([&] { return fs->fileop_dialog == nullptr; });
  }
};

TEST(FileSelection, TabCompletionAndListClicks) {
  ruxtest::in_child([] {
    App app;
    RuxFileSelection *fs = app.fs;
    EXPECT_EQ(app.label(), app.selection(""));

    type_into(fs->selection_entry, "type --delay 20 su");
    type_into(fs->selection_entry, "key Tab");
    EXPECT_TRUE(app.shows("sub"));
    EXPECT_EQ(rows(fs->dir_list), (Names{"./", "../", "deep/"}));
    type_into(fs->selection_entry, "type --delay 20 deep/l");
    type_into(fs->selection_entry, "key Tab");
    EXPECT_TRUE(app.shows("sub/deep"));
    EXPECT_EQ(entry_text(fs), "leaf.c");
    type_into(fs->selection_entry, "key Return");
    EXPECT_EQ(count("clicked"), 1);
    EXPECT_EQ(std::string(rux_file_selection_get_filename(fs)), app.tree.path("sub/deep/leaf.c"));

    // A double click enters a directory, a single click only names it.
    click_row(fs->dir_list, 1, 2);
    EXPECT_TRUE(app.shows("sub"));
    click_row(fs->dir_list, 2, 1);
    EXPECT_EQ(entry_text(fs), "deep/");
    EXPECT_EQ(app.label(), app.selection("sub"));
    click_row(fs->dir_list, 2, 2);
    EXPECT_TRUE(app.shows("sub/deep"));
    click_row(fs->file_list, 0, 1);
    EXPECT_EQ(entry_text(fs), "leaf.c");
    click_row(fs->file_list, 0, 2);
    EXPECT_EQ(count("clicked"), 2);
  });
}

// The history holds the directory and each ancestor; choosing one shows it.
TEST(FileSelection, HistoryMenu) {
  ruxtest::in_child([] {
    App app;
    RuxFileSelection *fs = app.fs;
    rux_file_selection_complete(fs, "sub/deep/");
    const std::string deep = app.tree.path("sub/deep");
    std::vector<std::string> labels;
    // The chosen item's label is shown inside the option menu itself.
    for (IlvoList *child = RUX_MENU_SHELL(fs->history_menu)->children; child; child = child->next) {
      RuxWidget *label = RUX_BIN(child->data)->child;
      labels.push_back(label_text(label ? label : RUX_BIN(fs->history_option_menu)->child));
    }
    std::vector<std::string> expected = {deep, app.tree.path("sub") + "/", app.tree.root + "/"};
    for (size_t slash = app.tree.root.rfind('/'); slash != std::string::npos && slash > 0;
         slash = app.tree.root.rfind('/', slash - 1))
      expected.push_back(app.tree.root.substr(0, slash + 1));
    expected.push_back("/");
    EXPECT_EQ(labels, expected);

    click(fs->history_option_menu);
    ASSERT_TRUE(windowtest::settles([&] { return mapped(fs->history_menu); }));
    usleep(600 * 1000);  // a release this soon after the opening press is no choice
    RuxWidget *top = static_cast<RuxWidget *>(
        ilvo_list_nth(RUX_MENU_SHELL(fs->history_menu)->children, 2)->data);
    point_into(top, 10, 3);
    settle();
    xdotool("click 1");
    EXPECT_TRUE(app.shows(""));
    EXPECT_EQ(rows(fs->file_list).size(), 5u);
  });
}

TEST(FileSelection, CreateDeleteAndRenameReachTheDisk) {
  ruxtest::in_child([] {
    App app;
    RuxFileSelection *fs = app.fs;
    const Tree &tree = app.tree;

    click(fs->create_dir_button);
    ASSERT_TRUE(app.dialog_open());
    EXPECT_STREQ(RUX_WINDOW(fs->fileop_dialog)->title, "Create Directory");
    RuxWidget *create_dialog = fs->fileop_dialog;
    rux_button_clicked(RUX_BUTTON(fs->delete_file_button));  // one dialog at a time
    EXPECT_EQ(fs->fileop_dialog, create_dialog);
    type_into(fs->fileop_entry, "type --delay 20 'made dir'");
    click(app.dialog_button(0));
    ASSERT_TRUE(app.dialog_closed());
    struct stat status;
    ASSERT_EQ(stat(tree.path("made dir").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    Names dirs = rows(fs->dir_list);
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), "made dir/"), dirs.end());

    // Delete and rename need a name; the name shown is the one resolved.
    click(fs->delete_file_button);
    EXPECT_EQ(fs->fileop_dialog, nullptr);
    type_into(fs->selection_entry, "type --delay 20 Beta.txt");
    EXPECT_EQ(entry_text(fs), "Beta.txt");
    click(fs->delete_file_button);
    ASSERT_TRUE(app.dialog_open());
    EXPECT_EQ(std::string(fs->fileop_file), tree.path("Beta.txt"));
    click(app.dialog_button(1));  // Cancel
    ASSERT_TRUE(app.dialog_closed());
    EXPECT_TRUE(tree.exists("Beta.txt"));
    click(fs->delete_file_button);
    ASSERT_TRUE(app.dialog_open());
    click(app.dialog_button(0));
    ASSERT_TRUE(app.dialog_closed());
    EXPECT_FALSE(tree.exists("Beta.txt"));
    EXPECT_EQ(rows(fs->file_list), (Names{"beta2.txt", "loop", "with space.txt", "\xff\xfe"}));

    // The rename entry starts with the whole name selected, so typing
    // replaces it; a relative new name lies in the current directory.
    type_into(fs->selection_entry, "type --delay 20 beta2.txt");
    click(fs->rename_file_button);
    ASSERT_TRUE(app.dialog_open());
    EXPECT_EQ(std::string(rux_entry_get_text(RUX_ENTRY(fs->fileop_entry))), tree.path("beta2.txt"));
    type_into(fs->fileop_entry, "type --delay 20 renamed.txt");
    click(app.dialog_button(0));
    ASSERT_TRUE(app.dialog_closed());
    EXPECT_FALSE(tree.exists("beta2.txt"));
    EXPECT_TRUE(tree.exists("renamed.txt"));

    // Renaming onto an existing name is refused and reported.
    IlvoList *before = ilvo_list_copy(rux_container_get_toplevels());
    type_into(fs->selection_entry, "type --delay 20 renamed.txt");
    click(fs->rename_file_button);
    ASSERT_TRUE(app.dialog_open());
    type_into(fs->fileop_entry, "type --delay 20 'with space.txt'");
    click(app.dialog_button(0));
    ASSERT_TRUE(app.dialog_closed());
    EXPECT_TRUE(tree.exists("renamed.txt"));
    std::ifstream kept(tree.path("with space.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "fixture");
    RuxWidget *error = nullptr;
    for (IlvoList *top = rux_container_get_toplevels(); top; top = top->next)
      if (!ilvo_list_find(before, top->data)) error = static_cast<RuxWidget *>(top->data);
    ilvo_list_free(before);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(RUX_WINDOW(error)->title, "Error");
    // The dialog's own action area and separator come first, then the
    // message's box.
    IlvoList *parts = RUX_BOX(RUX_DIALOG(error)->vbox)->children;
    RuxWidget *box = static_cast<RuxBoxChild *>(ilvo_list_nth(parts, 2)->data)->widget;
    RuxWidget *message = static_cast<RuxBoxChild *>(RUX_BOX(box)->children->data)->widget;
    EXPECT_EQ(label_text(message), "Error renaming file \"with space.txt\":  File exists");
    rux_widget_destroy(error);

    // A failed creation is reported too, and nothing is made.
    click(fs->create_dir_button);
    ASSERT_TRUE(app.dialog_open());
    type_into(fs->fileop_entry, "type --delay 20 'no/such/place'");
    click(app.dialog_button(0));
    ASSERT_TRUE(app.dialog_closed());
    EXPECT_FALSE(tree.exists("no"));
  });
}

}  // namespace
