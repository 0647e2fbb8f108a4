// The notebook: pages added, removed and reordered with their default
// labels, the current page and "switch_page", the tab strip's geometry on
// all four sides, tab clicks and the scroll arrows through the server, and
// the pop-up menu of page names.
#include <gtest/gtest.h>

#include <X11/extensions/shape.h>
#include <libintl.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "scrolling_test.h"

// Each test hands a lambda to ruxtest::in_child, starts the toolkit there, builds a notebook and
// then reads both its public calls and its fields, such as pages, current_page, focused_tab and
// repeat_timer. Tests of page bookkeeping call the notebook directly, while tests of geometry and
// input first wrap it in showntest::Shown, which gives it a window and a fixed size. Pointer input
// is sent with xdotool, so its effect arrives later as an event and is awaited through settles
// before anything that depends on it is read. Switches and FocusMoves record signal emissions, and
// where one is connected decides which emissions a test counts.
RUX_TEST_X_SERVER();

namespace {

using scrolltest::point_into;
using scrolltest::xdotool;
using windowtest::settles;

RuxNotebook *nb_of(RuxWidget *w) { return RUX_NOTEBOOK(w); }

// Records the page number of each "switch_page" emission, in order. The handler is given the
// address of this object, so the recorder must stay where it was built for as long as the notebook
// can emit. Emissions from before the constructor ran are not in the list.
struct Switches {
  std::vector<unsigned> numbers;
  explicit Switches(RuxNotebook *nb) {
    rux_signal_connect(reinterpret_cast<RuxObject *>(nb), "switch_page",
                       RUX_SIGNAL_FUNC(+[](RuxNotebook *, RuxNotebookPage *, ilvouint num,
                                           ilvopointer data) {
                         static_cast<Switches *>(data)->numbers.push_back(num);
                       }),
                       this);
  }
};

// The label has to be shown because it also serves as a page child here, and a page whose child is
// hidden cannot become current.
RuxWidget *shown_label(const char *text) {
  RuxWidget *label = rux_label_new(text);
  rux_widget_show(label);
  return label;
}

// The tab texts in list order ("" for a tab label that is no label).
std::string tab_texts(RuxNotebook *nb) {
  std::string out;
  for (IlvoList *node = nb->pages; node; node = node->next) {
    // The list data is the notebook's own page record, so this reads the labels as they are now,
    // including default ones that were renumbered after an insert or a move.
    auto *page = static_cast<RuxNotebookPage *>(node->data);
    if (!out.empty()) out += ",";
    if (page->tab_label && RUX_IS_LABEL(page->tab_label)) out += RUX_LABEL(page->tab_label)->label;
  }
  return out;
}

TEST(Notebook, PagesAndDefaultLabels) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *w = rux_notebook_new();
    RuxNotebook *nb = nb_of(w);
    // Taking a reference and then sinking the floating one leaves the test as owner, so w stays
    // valid after rux_widget_destroy until the final unref.
    rux_widget_ref(w);
    rux_object_sink(RUX_OBJECT(w));
    Switches switches(nb);
    RuxWidget *a = shown_label("a"), *b = shown_label("b"), *c = shown_label("c"),
              *d = shown_label("d");
    rux_notebook_append_page(nb, a, nullptr);
    EXPECT_EQ(switches.numbers, std::vector<unsigned>{0}) << "the first page becomes current";
    EXPECT_EQ(rux_notebook_get_current_page(nb), 0);
    rux_notebook_insert_page(nb, b, nullptr, 99);  // past the end: appended
    rux_notebook_insert_page(nb, c, nullptr, -1);
    // The list is now d, a, b, c. Default labels follow the position and not the order of
    // creation, so a, which was page 1, now reads "Page 2", while d keeps the label it was given.
    rux_notebook_prepend_page(nb, d, shown_label("Dee"));
    EXPECT_EQ(rux_notebook_page_num(nb, d), 0);
    EXPECT_EQ(rux_notebook_page_num(nb, c), 3);
    EXPECT_EQ(tab_texts(nb), "Dee,Page 2,Page 3,Page 4");
    // Still only the emission for the very first page: inserting pages around the current one
    // moves its index from 0 to 1 without a switch.
    EXPECT_EQ(switches.numbers.size(), 1u);

    // END-packed tabs are numbered after the START-packed ones.
    rux_notebook_set_tab_label_packing(nb, a, FALSE, TRUE, RUX_PACK_END);
    // The list order stays d, a, b, c, but the numbers are handed out in packing order: d takes 1,
    // b takes 2, c takes 3, and a, the only END-packed tab, takes 4.
    EXPECT_EQ(tab_texts(nb), "Dee,Page 4,Page 2,Page 3");

    // The child arguments: a default tab label reads as none.
    RuxArg arg = {};
    // The name is qualified with the class, and the cast is needed because the field is not const.
    // The same arg is reused for both reads, with only its value changing.
    arg.name = const_cast<ilvochar *>("RuxNotebook::tab_label");
    rux_container_arg_get(RUX_CONTAINER(nb), b, &arg, nullptr);
    EXPECT_EQ(RUX_VALUE_STRING(arg), nullptr);
    rux_container_arg_get(RUX_CONTAINER(nb), d, &arg, nullptr);
    EXPECT_STREQ(RUX_VALUE_STRING(arg), "Dee");
    // The string read from the argument belongs to the caller. The first read gave null, so only
    // this one has something to free.
    ilvo_free(RUX_VALUE_STRING(arg));

    // Reordering keeps the page records and renumbers.
    rux_notebook_set_tab_label_packing(nb, a, FALSE, TRUE, RUX_PACK_START);
    // From d, a, b, c the list becomes c, d, a, b. The labels are then counted afresh: c is 1, d
    // uses up number 2 without showing it, a is 3 and b is 4.
    rux_notebook_reorder_child(nb, c, 0);
    EXPECT_EQ(rux_notebook_get_nth_page(nb, 0), c);
    EXPECT_EQ(rux_notebook_get_nth_page(nb, 2), a);
    EXPECT_EQ(tab_texts(nb), "Page 1,Dee,Page 3,Page 4");

    // set_page(-1) is the last page with its index; a hidden page is
    // skipped by next_page and refused by the class handler.
    rux_notebook_set_page(nb, -1);
    // The signal carries the resolved index: -1 was passed in, but with four pages the handler
    // sees 3.
    EXPECT_EQ(switches.numbers.back(), 3u);
    EXPECT_EQ(nb->current_page->child, b);
    rux_notebook_set_page(nb, 1);  // d
    rux_widget_hide(a);
    // The current page is d at index 1 and a at index 2 is hidden, so the step lands on b at index
    // 3.
    rux_notebook_next_page(nb);
    EXPECT_EQ(nb->current_page->child, b);
    rux_notebook_set_page(nb, 2);
    EXPECT_EQ(nb->current_page->child, b) << "a hidden page cannot become current";
    rux_widget_show(a);

    // Removing the current page moves to the previous visible tab, or to
    // the next one when it was the first.
    rux_notebook_set_page(nb, 2);  // a, after d
    // The list is c, d, a, b with a current. Removing a falls back to d, the visible tab before
    // it, and not to b after it.
    rux_notebook_remove_page(nb, 2);
    EXPECT_EQ(nb->current_page->child, d);
    rux_notebook_set_page(nb, 0);  // c
    // c is both first and current, so there is no earlier tab and the notebook moves on to d.
    rux_notebook_remove_page(nb, 0);
    EXPECT_EQ(nb->current_page->child, d);
    // Index -1 stands for the last page here as well, so this drops b. The next call drops d,
    // after which the current page is null and its index reads -1.
    rux_notebook_remove_page(nb, -1);
    rux_notebook_remove_page(nb, 0);
    EXPECT_EQ(nb->current_page, nullptr);
    EXPECT_EQ(rux_notebook_get_current_page(nb), -1);
    EXPECT_EQ(nb->pages, nullptr);
    rux_widget_destroy(w);
    rux_widget_unref(w);
  });
}

// Writes a message catalogue that translates "Page %u" into the text,
// with the header entry that every catalogue starts with.
void write_catalogue(const std::string &path, const std::string &translation) {
  // gettext looks originals up by binary search, so the entries must be in sorted order. The empty
  // header key comes before "Page %u" and has to stay first.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Page %u", translation}};
  const uint32_t n = uint32_t(entries.size());
  // Seven 32-bit words make a head of 28 bytes. Two tables follow with 8 bytes per entry, so for n
  // = 2 the originals start at 28, the translations at 44 and the strings at 60.
  std::vector<uint32_t> head = {0x950412de, 0, n, 28, 28 + 8 * n, 0, 28 + 16 * n};
  std::string strings;
  std::vector<uint32_t> originals, translations;
  uint32_t base = 28 + 16 * n;
  // The strings of side 0 are laid down before those of side 1, and both share one running offset.
  // The originals therefore sit at 60 and 61, and the first translation starts at 69, after the 1
  // and 8 bytes that the originals take with their terminators.
  for (int side = 0; side < 2; side++)
    for (const auto &entry : entries) {
      const std::string &text = side ? entry.second : entry.first;
      auto &table = side ? translations : originals;
      // The length leaves out the terminating zero, although that zero is written and counts
      // towards the next offset.
      table.push_back(uint32_t(text.size()));
      table.push_back(base + uint32_t(strings.size()));
      strings += text;
      strings += '\0';
    }
  std::ofstream out(path, std::ios::binary);
  // The order of writing must match the offsets in the head: head, originals, translations, then
  // the strings. The words go out in the machine's own byte order.
  for (auto *table : {&head, &originals, &translations})
    out.write(reinterpret_cast<const char *>(table->data()), std::streamsize(table->size() * 4));
  out << strings;
}

// The default tab label through translations of "Page %u": one that does
// not hold exactly one %u and no other conversion is not used.
TEST(Notebook, DefaultLabelsThroughATestCatalogue) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // gettext ignores LANGUAGE while the locale is plain "C", so another locale has to be set
    // first. LANGUAGE then selects xx, the folder name used below for every catalogue.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    setenv("LANGUAGE", "xx", 1);
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char base[] = "/tmp/ruxnotebookXXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    struct Case {
      const char *translation, *label;
    };
    // "%%" is accepted because it prints a percent sign and takes no argument. A width or a length
    // modifier, as in "%5u" or "%lu", is refused like a wrong conversion, and the label falls back
    // to the untranslated text. The last case is accepted but cut after 31 characters, which also
    // drops the number.
    const std::vector<Case> cases = {
        {"Seite %u", "Seite 2"},
        {"%u. Seite", "2. Seite"},
        {"100%% Seite %u", "100% Seite 2"},
        {"Seite %s", "Page 2"},
        {"Seite %n", "Page 2"},
        {"Seite %u von %u", "Page 2"},
        {"Seite %lu", "Page 2"},
        {"Seite %5u", "Page 2"},
        {"Seite", "Page 2"},
        {"Seite %", "Page 2"},
        {"Eine sehr lange Bezeichnung der Seite %u", "Eine sehr lange Bezeichnung der"},
    };
    int k = 0;
    for (const Case &c : cases) {
      // A folder of its own for each catalogue: binding it drops what was
      // read from the one before.
      std::string dir = std::string(base) + "/" + std::to_string(k++);
      // mkdir makes one level at a time, so the parents come first. The stream in write_catalogue
      // creates no folders and needs all three to exist.
      for (std::string part : {"", "/xx", "/xx/LC_MESSAGES"}) mkdir((dir + part).c_str(), 0700);
      write_catalogue(dir + "/xx/LC_MESSAGES/rux+.mo", c.translation);
      // The domain name must match the file name before ".mo". The binding comes before the
      // notebook is built, so that the default label is looked up in this catalogue.
      bindtextdomain("rux+", dir.c_str());
      RuxWidget *w = rux_notebook_new();
      rux_widget_ref(w);
      rux_object_sink(RUX_OBJECT(w));
      RuxNotebook *nb = nb_of(w);
      // The first page has a label of its own, so the default label under test is on the second
      // page and always carries the number 2.
      rux_notebook_append_page(nb, shown_label(""), shown_label("first"));
      rux_notebook_append_page(nb, shown_label(""), nullptr);
      EXPECT_EQ(tab_texts(nb), std::string("first,") + c.label) << c.translation;
      rux_widget_destroy(w);
      rux_widget_unref(w);
    }
    std::system((std::string("rm -rf ") + base).c_str());
  });
}

TEST(Notebook, TabsOnEachSide) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      RuxPositionType pos;
      bool homogeneous;
    };
    // Both orientations are also run with homogeneous tabs. The names differ widely in length, so
    // that equal sizes cannot come about by chance on a horizontal strip.
    const std::vector<Case> cases = {{RUX_POS_TOP, false},   {RUX_POS_BOTTOM, false},
                                     {RUX_POS_LEFT, false},  {RUX_POS_RIGHT, false},
                                     {RUX_POS_TOP, true},    {RUX_POS_LEFT, true}};
    const char *names[] = {"a", "a much longer name", "mid"};
    for (const Case &c : cases) {
      std::string what = "pos " + std::to_string(c.pos) + (c.homogeneous ? " homogeneous" : "");
      RuxWidget *w = rux_notebook_new();
      RuxNotebook *nb = nb_of(w);
      rux_notebook_set_tab_pos(nb, c.pos);
      rux_notebook_set_homogeneous_tabs(nb, c.homogeneous);
      rux_container_set_border_width(RUX_CONTAINER(nb), 3);
      std::vector<RuxWidget *> tabs;
      for (const char *name : names) {
        tabs.push_back(shown_label(name));
        rux_notebook_append_page(nb, shown_label(""), tabs.back());
      }
      showntest::Shown shown(w, 300, 200);
      RuxStyle *style = w->style;
      int xt = style->klass->xthickness, yt = style->klass->ythickness;
      bool horiz = c.pos == RUX_POS_TOP || c.pos == RUX_POS_BOTTOM;
      // Sizes are worked out along the strip: widths for tabs at the top or bottom, heights for
      // tabs at the left or right.
      int max_along = 0, sum_along = 0;
      for (RuxWidget *t : tabs) {
        // A tab's extent is its label's request, the style's thickness on both ends and 6 pixels
        // more. A label 40 wide with a thickness of 2 gives 40 + 4 + 4 + 2 = 50.
        int along = horiz ? t->requisition.width + 2 * xt + 2 * 2 + 2
                          : t->requisition.height + 2 * yt + 2 * 2 + 2;
        max_along = std::max(max_along, along);
        sum_along += along;
      }
      RuxRequisition req;
      // The notebook's own request, not the forced size.
      RUX_WIDGET_CLASS(RUX_OBJECT(w)->klass)->size_request(w, &req);
      // The last term is the border width of 3 on both ends. Extents of 50, 120 and 60 would ask
      // for 230 + 2 + 6 = 238, or 360 + 2 + 6 = 368 when every tab takes the largest extent.
      int want = (c.homogeneous ? 3 * max_along : sum_along) + 2 + 2 * 3;
      EXPECT_EQ(horiz ? req.width : req.height, want) << what;

      int k = 0;
      for (IlvoList *node = nb->pages; node; node = node->next, k++) {
        auto *page = static_cast<RuxNotebookPage *>(node->data);
        RuxAllocation &t = page->tab_allocation;
        bool current = page == nb->current_page;
        int across = horiz ? t.height : t.width;
        int full = horiz ? page->tab_requisition.height : page->tab_requisition.width;
        EXPECT_EQ(across, full - (current ? 0 : (horiz ? yt : xt)))
            << what << " tab " << k << ": non-current tabs are one thickness smaller";
        if (c.homogeneous) {
          EXPECT_EQ(horiz ? t.width : t.height, max_along + 2) << what;
        }
        // Distance from the tab's outer edge to the notebook's edge on the side that holds the
        // strip. For bottom and right it is measured back from the forced size of 300 by 200, so a
        // change to that size must be made here too.
        int side = c.pos == RUX_POS_TOP      ? t.y
                   : c.pos == RUX_POS_LEFT   ? t.x
                   : c.pos == RUX_POS_BOTTOM ? 200 - (t.y + t.height)
                                             : 300 - (t.x + t.width);
        // The current tab touches the border of 3 and the others start one thickness further in.
        // As they are also one thickness smaller, the inner edges of all tabs line up against the
        // page.
        EXPECT_EQ(side, current ? 3 : 3 + (horiz ? yt : xt)) << what << " tab " << k;
      }
    }
  });
}

TEST(Notebook, SpareSpaceGoesToExpandingTabs) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *w = rux_notebook_new();
    RuxNotebook *nb = nb_of(w);
    std::vector<RuxWidget *> children;
    for (const char *name : {"one", "two", "three"}) {
      children.push_back(shown_label(""));
      rux_notebook_append_page(nb, children.back(), shown_label(name));
    }
    // Only the first and third tabs expand. The middle one keeps the default packing and must get
    // no share of the spare width.
    rux_notebook_set_tab_label_packing(nb, children[0], TRUE, TRUE, RUX_PACK_START);
    rux_notebook_set_tab_label_packing(nb, children[2], TRUE, TRUE, RUX_PACK_START);
    showntest::Shown shown(w, 301, 100);
    int sum_req = 0, sum_alloc = 0;
    for (IlvoList *node = nb->pages; node; node = node->next) {
      auto *page = static_cast<RuxNotebookPage *>(node->data);
      sum_req += page->tab_requisition.width;
      // Each allocation holds 2 pixels beyond the tab's own share, the same 2 that the middle tab
      // shows below, so they are taken off before comparing with the requests.
      sum_alloc += page->tab_allocation.width - 2;
    }
    auto *middle = static_cast<RuxNotebookPage *>(nb->pages->next->data);
    EXPECT_EQ(middle->tab_allocation.width, middle->tab_requisition.width + 2);
    // If the requests came to 120, the spare space would be 301 - 120 - 2 = 179. Two tabs cannot
    // split that evenly, so the odd pixel must go to one of them and not be lost.
    EXPECT_EQ(sum_alloc - sum_req, 301 - sum_req - 2) << "the shares add up to the spare space";
  });
}

// Clicks go through the server: a press on a tab switches to its page.
TEST(Notebook, ClickingATabSwitchesAndKeysMoveTheFocus) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *w = rux_notebook_new();
    RuxNotebook *nb = nb_of(w);
    for (const char *name : {"first", "second", "third"})
      rux_notebook_append_page(nb, shown_label(""), shown_label(name));
    showntest::Shown shown(w, 300, 150);
    // Connected only after the pages were added, so the switch to the first page is not recorded
    // and the click must account for the single entry.
    Switches switches(nb);
    auto *second = static_cast<RuxNotebookPage *>(nb->pages->next->data);
    // A copy, since the allocation in the page record changes when the tab becomes current.
    RuxAllocation t = second->tab_allocation;
    point_into(w->window, t.x + t.width / 2, t.y + t.height / 2);
    xdotool("click 1");
    EXPECT_TRUE(settles([&] { return nb->current_page == second; }));
    EXPECT_EQ(switches.numbers, std::vector<unsigned>{1});
    EXPECT_TRUE(settles([&] { return RUX_WIDGET_HAS_FOCUS(w); }));

    // Tabs on top: Right moves the focused tab, Down selects, Up is left
    // to the parent.
    scrolltest::press_key(w, XK_Right);
    EXPECT_EQ(nb->focused_tab, nb->pages->next->next);
    EXPECT_EQ(nb->current_page, second);
    scrolltest::press_key(w, XK_Down);
    EXPECT_EQ(rux_notebook_get_current_page(nb), 2);
    // The event is built by hand and given straight to the class handler because the return value
    // is what matters: FALSE means the key was not used.
    NoxEvent up = {};
    up.key.type = NOX_KEY_PRESS;
    up.key.window = w->window;
    up.key.keyval = XK_Up;
    EXPECT_FALSE(RUX_WIDGET_CLASS(RUX_OBJECT(w)->klass)->key_press_event(w, &up.key));
    scrolltest::press_key(w, XK_Home);
    EXPECT_EQ(nb->focused_tab, nb->pages);
  });
}

TEST(Notebook, ScrollArrowsWhenTabsDoNotFit) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *w = rux_notebook_new();
    RuxNotebook *nb = nb_of(w);
    rux_notebook_set_scrollable(nb, TRUE);
    for (int i = 0; i < 3; i++)
      rux_notebook_append_page(nb, shown_label(""), shown_label("tab"));
    showntest::Shown shown(w, 300, 100);
    EXPECT_FALSE(nox_window_is_viewable(nb->arrow_window)) << "all tabs fit";

    // With these there are 15 tabs, so the last index is 14. They are added while the notebook is
    // on screen, which makes the arrows appear through a new layout and not at the first show.
    for (int i = 0; i < 12; i++)
      rux_notebook_append_page(nb, shown_label(""), shown_label("another tab"));
    EXPECT_TRUE(settles([&] { return nox_window_is_viewable(nb->arrow_window); }));
    auto mapped_tab = [&](int i) {
      auto *page = static_cast<RuxNotebookPage *>(ilvo_list_nth(nb->pages, ilvouint(i))->data);
      // A tab scrolled out of the strip has its label unmapped, so the mapped flag tells which
      // tabs are in view.
      return RUX_WIDGET_MAPPED(page->tab_label);
    };
    EXPECT_TRUE(mapped_tab(0));
    EXPECT_FALSE(mapped_tab(14)) << "the strip is cut at the arrows";

    // Button 3 on the right arrow focuses the last tab and scrolls to it.
    point_into(nb->arrow_window, 18, 6);
    xdotool("click 3");
    EXPECT_TRUE(settles([&] { return nb->focused_tab == ilvo_list_last(nb->pages); }));
    EXPECT_TRUE(settles([&] { return mapped_tab(14) && !mapped_tab(0); }));

    // x = 12 is still the left arrow: button 1 moves the focus one tab left.
    point_into(nb->arrow_window, 12, 6);
    xdotool("click 1");
    EXPECT_TRUE(settles([&] {
      // Waiting for the focus alone would not do: it moves on the press, and the timer is only
      // expected to be gone once the release has been handled too.
      return nb->focused_tab == ilvo_list_nth(nb->pages, 13) && nb->pressed_button == 0;
    }));
    EXPECT_EQ(nb->repeat_timer, 0u) << "release stops the repeat";
  });
}

// Moves of the focus among the tabs ("focus" emissions on the notebook).
struct FocusMoves {
  int count = 0;
  explicit FocusMoves(RuxNotebook *nb) {
    rux_signal_connect(RUX_OBJECT(nb), "focus",
                       RUX_SIGNAL_FUNC(+[](RuxNotebook *, ilvoint, ilvopointer data) {
                         ++static_cast<FocusMoves *>(data)->count;
                       }),
                       this);
  }
};

// Holding the right arrow moves the focus on every repeat; the repeat
// ends with the press, and also when the notebook leaves its parent or
// stops scrolling while the arrow is held.
TEST(Notebook, ArrowRepeatEndsWithTheArrows) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    enum Action { RELEASE, TAKE_OUT, STOP_SCROLLING };
    for (Action action : {RELEASE, TAKE_OUT, STOP_SCROLLING}) {
      RuxWidget *w = rux_notebook_new();
      RuxNotebook *nb = nb_of(w);
      // This reference keeps the notebook alive when TAKE_OUT removes it from its window, and
      // keeps its memory in place after the destroy below.
      rux_widget_ref(w);
      rux_notebook_set_scrollable(nb, TRUE);
      for (int i = 0; i < 15; i++)
        rux_notebook_append_page(nb, shown_label(""), shown_label("another tab"));
      showntest::Shown shown(w, 300, 100);
      EXPECT_TRUE(settles([&] { return nox_window_is_viewable(nb->arrow_window); }));
      FocusMoves moves(nb);
      point_into(nb->arrow_window, 18, 6);
      xdotool("mousedown 1");
      // The press accounts for one move, so a count of 2 proves that the timer has fired and is
      // running when the action is taken.
      EXPECT_TRUE(settles([&] { return moves.count >= 2; })) << "the press and a repeat";
      switch (action) {
        case RELEASE:
          xdotool("mouseup 1");
          EXPECT_TRUE(settles([&] { return nb->pressed_button == 0; }));
          break;
        case TAKE_OUT: rux_container_remove(RUX_CONTAINER(shown.window), w); break;
        case STOP_SCROLLING: rux_notebook_set_scrollable(nb, FALSE); break;
      }
      EXPECT_EQ(nb->repeat_timer, 0u) << "action " << action;
      EXPECT_EQ(nb->arrow_pressed, 0u) << "action " << action;
      // The count is taken after the action and compared again after running for a while, so a
      // timeout that was still alive would show up as further moves.
      int moved = moves.count;
      scrolltest::run_for(500);
      EXPECT_EQ(moves.count, moved) << "action " << action;
      // In these cases the button is still down on the server and has to be let go, or the next
      // round would start with it held.
      if (action != RELEASE) xdotool("mouseup 1");
      windowtest::run_idles();
      rux_widget_destroy(w);
      // Removing by user data returns TRUE if it finds a source, so FALSE shows that none is left
      // for this notebook. The reference still held means the address cannot have been reused by
      // another object.
      EXPECT_FALSE(ilvo_source_remove_by_user_data(nb)) << "no timeout outlives the notebook";
      rux_widget_unref(w);
    }
  });
}

// Tells whether any rectangle covers the point. Right and bottom edges are outside: x = 10 with
// width 5 covers 10 to 14.
bool in_shape(const std::vector<XRectangle> &shape, int x, int y) {
  for (const XRectangle &r : shape)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  return false;
}

// From the first show on, the shape leaves out the band above the lower,
// non-current tabs and the strip beside the last tab.
TEST(Notebook, ShapeFromTheFirstAllocation) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *w = rux_notebook_new();
    RuxNotebook *nb = nb_of(w);
    for (const char *name : {"first", "second", "third"})
      rux_notebook_append_page(nb, shown_label(""), shown_label(name));
    showntest::Shown shown(w, 300, 150);
    windowtest::run_idles();
    nox_flush();
    int count = 0, ordering = 0;
    XRectangle *rectangles = XShapeGetRectangles(nox_display, showntest::xid_of(w),
                                                 ShapeBounding, &count, &ordering);
    // The rectangles are copied so that the list from Xlib can be freed at once. It may be null,
    // in which case the copy is empty and every point counts as outside.
    std::vector<XRectangle> shape(rectangles, rectangles + count);
    if (rectangles) XFree(rectangles);
    auto tab = [&](int i) {
      return static_cast<RuxNotebookPage *>(ilvo_list_nth(nb->pages, ilvouint(i))->data)
          ->tab_allocation;
    };
    RuxAllocation current = tab(0), second = tab(1), last = tab(2);
    EXPECT_TRUE(in_shape(shape, current.x + 5, current.y + 1));
    EXPECT_TRUE(in_shape(shape, second.x + 5, second.y + 1));
    // Non-current tabs start lower than the current one, so one pixel above the second tab lies in
    // the band cut out of the window, while one pixel below its top edge is inside.
    EXPECT_FALSE(in_shape(shape, second.x + 5, second.y - 1)) << "above a non-current tab";
    EXPECT_FALSE(in_shape(shape, last.x + last.width + 5, last.y + 1)) << "beside the last tab";
    EXPECT_TRUE(in_shape(shape, 150, 100)) << "the page";
  });
}

TEST(Notebook, PopupMenuListsThePages) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *w = rux_notebook_new();
    RuxNotebook *nb = nb_of(w);
    RuxWidget *c0 = shown_label(""), *c1 = shown_label(""), *c2 = shown_label("");
    rux_notebook_append_page(nb, c0, shown_label("Alpha"));
    rux_notebook_append_page(nb, c1, nullptr);
    // The third page has both a tab label and a menu label. The menu must show "Menu gamma", while
    // the first page, with no menu label, shows its tab text.
    rux_notebook_append_page_menu(nb, c2, shown_label("Gamma"), rux_label_new("Menu gamma"));
    rux_notebook_popup_enable(nb);
    ASSERT_NE(nb->popup_menu, nullptr);
    std::vector<std::string> texts;
    std::vector<RuxWidget *> items;
    for (IlvoList *node = RUX_MENU_SHELL(nb->popup_menu)->children; node; node = node->next) {
      items.push_back(static_cast<RuxWidget *>(node->data));
      RuxWidget *label = RUX_BIN(items.back())->child;
      texts.push_back(label ? RUX_LABEL(label)->label : "");
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "Page 2", "Menu gamma"}));

    Switches switches(nb);
    // Activating the item switches the page without the notebook or the menu being on screen. The
    // items were collected in page order, so items[2] belongs to c2.
    rux_menu_item_activate(RUX_MENU_ITEM(items[2]));
    EXPECT_EQ(rux_notebook_get_current_page(nb), 2);
    EXPECT_EQ(switches.numbers, std::vector<unsigned>{2});

    // Disabling keeps the application's menu label with the page.
    RuxWidget *given = rux_notebook_get_menu_label(nb, c2);
    rux_notebook_popup_disable(nb);
    EXPECT_EQ(nb->popup_menu, nullptr);
    EXPECT_EQ(rux_notebook_get_menu_label(nb, c2), given);
    // The label has been taken out of the menu item that held it, so enabling the menu again can
    // place it in a new one.
    EXPECT_EQ(given->parent, nullptr);
    rux_notebook_popup_enable(nb);
    rux_notebook_remove_page(nb, 0);
    // The menu is kept in step with the pages while it is enabled: removing a page takes its item
    // away, leaving two of three.
    EXPECT_EQ(ilvo_list_length(RUX_MENU_SHELL(nb->popup_menu)->children), 2u);

    // A button-3 press on the notebook pops the menu up.
    showntest::Shown shown(w, 300, 150);
    // The point lies in the page area, below the tabs, so the menu does not depend on pressing a
    // tab.
    point_into(w->window, 150, 100);
    xdotool("mousedown 3");
    EXPECT_TRUE(settles([&] { return RUX_WIDGET_MAPPED(nb->popup_menu); }));
    xdotool("mouseup 3");
  });
}

}  // namespace
