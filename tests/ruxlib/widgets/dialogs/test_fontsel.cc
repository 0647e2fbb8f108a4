// The font selection over the fixture fonts: what its lists offer,
// choosing family, style and size with the pointer and the keys, the font
// it loads, the information page, the filters and the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs_test.h"
#include "fontsel_test.h"

// These tests drive the font selection widget and its dialog against a font server holding the
// fixture fonts, and compare what the lists, entries and loaded font say afterwards. Each test
// runs its body through ruxtest::in_child and starts the toolkit there. The helpers turn lists
// into plain strings, click rows by their text and read names back, so expectations stay readable.
// Steps inside a test build on each other: the requested size, the metric, the chosen family and
// the current page carry over, so moving or removing one step can change the numbers expected
// later.
RUX_TEST_FONT_SERVER();

namespace {

using dialogstest::xdotool;

// Lets the server and the toolkit handle everything sent so far: xdotool's
// clicks and keys, and what the toolkit does about them.
void drain() { windowtest::settle(); }

RuxCList *clist(RuxWidget *widget) { return RUX_CLIST(widget); }

// Destroys a font selection that was never put into a window.
void discard(RuxWidget *widget) {
  // The extra reference keeps the object's memory valid through the destroy; the final unref then
  // lets it go.
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

// A cell without text becomes an empty string instead of being skipped, so an index into the
// result is also the row number. selected() and row_of() depend on that.
std::vector<std::string> rows(RuxWidget *list) {
  std::vector<std::string> texts;
  for (int row = 0; row < clist(list)->rows; row++) {
    ilvochar *text = nullptr;
    rux_clist_get_text(clist(list), row, 0, &text);
    texts.push_back(text ? text : "");
  }
  return texts;
}

// The selected rows' texts, in selection order.
std::vector<std::string> selected(RuxWidget *list) {
  // Each link of the selection carries a row number packed into its data pointer, which is
  // unpacked here to index the texts.
  std::vector<std::string> all = rows(list), texts;
  for (IlvoList *link = clist(list)->selection; link; link = link->next)
    texts.push_back(all[size_t(ILVO_POINTER_TO_INT(link->data))]);
  return texts;
}

// The first match wins, so for a text that occurs twice, such as "medium [C]" under two charsets,
// this is the upper row. A missing text records a failure but does not stop the test, and -1 is
// returned.
int row_of(RuxWidget *list, const std::string &text) {
  std::vector<std::string> all = rows(list);
  for (size_t i = 0; i < all.size(); i++)
    if (all[i] == text) return int(i);
  ADD_FAILURE() << "no row " << text;
  return -1;
}

std::string text_of(RuxWidget *entry) { return rux_entry_get_text(RUX_ENTRY(entry)); }

std::string font_name(RuxFontSelection *fontsel) {
  // The name belongs to the caller, so it is copied into a string before it is freed. Null, which
  // means no font is chosen, reads as "(none)".
  ilvochar *name = rux_font_selection_get_font_name(fontsel);
  std::string result = name ? name : "(none)";
  ilvo_free(name);
  return result;
}

// The server's own name of the loaded font, as the information page
// shows it.
std::string loaded_name(RuxFontSelection *fontsel) {
  // The entry is read while the information page is current. Page 0 is put back afterwards,
  // because the clicks that follow in the tests need the Font page's lists on view.
  rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 1);
  std::string name = text_of(fontsel->actual_name_entry);
  rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 0);
  return name;
}

// Clicks a row of a shown list, scrolling it into view first.
void click_row(RuxWidget *list, const std::string &text) {
  int row = row_of(list, text);
  // A row that is only partly visible is scrolled too, since its middle might lie outside the
  // window. The row goes to the centre, and the drain lets the scrolling finish before voffset is
  // read.
  if (rux_clist_row_is_visible(clist(list), row) != RUX_VISIBILITY_FULL)
    rux_clist_moveto(clist(list), row, -1, 0.5f, 0.0f);
  drain();
  RuxCList *c = clist(list);
  // Rows are one pixel further apart than their height, with one more pixel above the first. With
  // a row height of 15 and no scrolling, row 3 starts at 3 * 16 + 1 = 49 and is clicked at 49 + 7
  // = 56. Adding voffset corrects for scrolling.
  int top = row * (c->row_height + 1) + 1 + c->voffset;
  dialogstest::click_at(c->list_window, 10, top + c->row_height / 2);
  drain();
}

// The key is sent without naming a widget, so it goes to whatever has the focus. Callers first
// click a list or grab the focus for an entry.
void key(const std::string &name) {
  xdotool("key " + name);
  drain();
}

// The members are initialised in the order they are declared, and each needs the one before it, so
// they must not be reordered. Destroying the window also destroys the selection inside it, so
// discard() is not used here.
struct Shown {
  RuxWidget *widget = rux_font_selection_new();
  RuxFontSelection *fontsel = RUX_FONT_SELECTION(widget);
  RuxWidget *window = dialogstest::show_in_window(widget);
  Shown() { drain(); }
  ~Shown() { rux_widget_destroy(window); }
};

TEST(FontSelection, WhatANewSelectionOffers) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_font_selection_new();
    RuxFontSelection *fontsel = RUX_FONT_SELECTION(widget);
    EXPECT_TRUE(RUX_IS_NOTEBOOK(widget));
    // No family is chosen yet, which is why there is neither a font nor a font name below.
    EXPECT_EQ(fontsel->family_index, -1);
    EXPECT_EQ(fontsel->metric, RUX_FONT_METRIC_POINTS);
    // Point sizes are kept in tenths, so 140 is the "14" shown in the size list and entry.
    EXPECT_EQ(fontsel->size, 140);
    EXPECT_EQ(rux_font_selection_get_font(fontsel), nullptr);
    EXPECT_EQ(font_name(fontsel), "(none)");
    // "huge" has only a scaled bitmap, which the user filter leaves out.
    EXPECT_EQ(rows(fontsel->family_list),
              (std::vector<std::string>{"alpha (other)", "alpha (test)", "beta", "fixed",
                                        "gamma", "kanji"}));
    EXPECT_EQ(rows(fontsel->size_list).size(), 21u);
    EXPECT_EQ(selected(fontsel->size_list), std::vector<std::string>{"14"});
    EXPECT_EQ(text_of(fontsel->size_entry), "14");
    EXPECT_TRUE(RUX_TOGGLE_BUTTON(fontsel->points_button)->active);
    EXPECT_FALSE(RUX_WIDGET_SENSITIVE(fontsel->clear_filter_button));

    // The Filter page lists every value, slants and spacings by name.
    using Rows = std::vector<std::string>;
    // The lists share their index with the filter's value_counts: 0 is weight, 1 is slant, 3 is
    // spacing and 5 is foundry. The "*" row stands for any value and is the one selected while
    // nothing is filtered.
    EXPECT_EQ(rows(fontsel->filter_lists[0]), (Rows{"*", "bold", "medium"}));
    EXPECT_EQ(rows(fontsel->filter_lists[1]), (Rows{"*", "oblique", "roman"}));
    EXPECT_EQ(rows(fontsel->filter_lists[3]), (Rows{"*", "char cell", "proportional"}));
    EXPECT_EQ(rows(fontsel->filter_lists[5]), (Rows{"*", "misc", "other", "test"}));
    for (RuxWidget *list : fontsel->filter_lists) EXPECT_EQ(selected(list), Rows{"*"});
    // A full font name has 14 fields, but the last two share the "Charset:" row, which leaves 13.
    EXPECT_EQ(rows(fontsel->info_list).size(), 13u);
    EXPECT_EQ(rows(fontsel->info_list)[12], "Charset:");
    discard(widget);
  });
}

TEST(FontSelection, ChoosingWithThePointerAndTheKeys) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxFontSelection *fontsel = shown.fontsel;

    // A family whose styles use two charsets: header rows group them, and
    // its first style is chosen at the size closest to 14 points.
    click_row(fontsel->family_list, "alpha (test)");
    // The foundry in brackets only tells the two alphas apart in the list; the entry shows the
    // bare family name.
    EXPECT_EQ(text_of(fontsel->family_entry), "alpha");
    EXPECT_EQ(rows(fontsel->style_list),
              (std::vector<std::string>{"iso8859-1", "medium [C]", "bold", "koi8-r",
                                        "medium [C]"}));
    // Row 0 is the "iso8859-1" header, so the first style that can be chosen is in row 1.
    EXPECT_EQ(selected(fontsel->style_list), std::vector<std::string>{"medium [C]"});
    EXPECT_EQ(text_of(fontsel->style_entry), "medium [C]");
    EXPECT_EQ(rows(fontsel->size_list), std::vector<std::string>{"12 *"});
    // Only 12 points exist for this bitmap style, so size falls back to 120 while requested_size
    // stays at 140. Keeping the two apart lets the next style return to 14 points when it has
    // them.
    EXPECT_EQ(fontsel->size, 120);
    EXPECT_EQ(fontsel->requested_size, 140);
    // With the point metric the size goes into the point field and the pixel field stays "*". The
    // pixel metric does the reverse, as the names further down show.
    EXPECT_EQ(font_name(fontsel), "-test-alpha-medium-r-normal-*-*-120-*-*-c-*-iso8859-1");
    ASSERT_NE(rux_font_selection_get_font(fontsel), nullptr);
    EXPECT_EQ(text_of(fontsel->preview_entry), "abcdefghijk ABCDEFGHIJK");
    EXPECT_EQ(fontsel->preview_entry->style->font, fontsel->font);

    // Down goes to the next style and over the header row; at the end
    // nothing moves.
    click_row(fontsel->style_list, "bold");
    EXPECT_EQ(fontsel->size, 140) << "the size asked for exists";
    // The server names the font after the file behind the fixture's name.
    EXPECT_EQ(loaded_name(fontsel), "-Bitstream-Charter-Bold-R-Normal--15-140-75-75-P-94-ISO8859-1");
    // The click gave the style list the focus. From row 2 the selection passes the "koi8-r" header
    // in row 3 and lands on row 4.
    key("Down");
    EXPECT_EQ(selected(fontsel->style_list), std::vector<std::string>{"medium [C]"});
    // The text alone would not prove the move, because row 1 reads "medium [C]" as well. The row
    // number does.
    EXPECT_EQ(clist(fontsel->style_list)->selection->data, ILVO_INT_TO_POINTER(4));
    EXPECT_EQ(font_name(fontsel), "-test-alpha-medium-r-normal-*-*-120-*-*-c-*-koi8-r");
    EXPECT_EQ(loaded_name(fontsel), "-Misc-Fixed-Medium-R-Normal--13-120-75-75-C-70-ISO8859-1");
    key("Down");
    EXPECT_EQ(clist(fontsel->style_list)->selection->data, ILVO_INT_TO_POINTER(4));
    key("Up");
    EXPECT_EQ(selected(fontsel->style_list), std::vector<std::string>{"bold"});
    // A header row cannot be chosen.
    rux_clist_select_row(clist(fontsel->style_list), 0, 0);
    // The list's selection and the chosen style part company here: the header leaves nothing
    // selected, yet style_index still names a style.
    EXPECT_TRUE(selected(fontsel->style_list).empty());
    EXPECT_EQ(fontsel->style_index, 2);

    // Bitmap only: the size closest to the one asked for is taken.
    click_row(fontsel->style_list, "medium [C]");
    // Pixel sizes are whole numbers, so the switch rounds the requested tenths: 145 / 10 gives 14.
    // Of the sizes 12 and 13 the latter is closer. The conversion starts from the requested size,
    // not from the 12 points in use.
    rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->pixels_button), TRUE);
    EXPECT_EQ(rows(fontsel->size_list), (std::vector<std::string>{"12 *", "13 *"}));
    EXPECT_EQ(fontsel->requested_size, 14) << "(140 + 5) / 10";
    EXPECT_EQ(fontsel->size, 13);
    EXPECT_EQ(selected(fontsel->size_list), std::vector<std::string>{"13 *"});
    // Choosing a size row is a new request, so requested_size changes too, unlike when the widget
    // falls back to a nearby size by itself.
    click_row(fontsel->size_list, "12 *");
    EXPECT_EQ(fontsel->size, 12);
    EXPECT_EQ(fontsel->requested_size, 12);
    EXPECT_EQ(text_of(fontsel->size_entry), "12");
    EXPECT_EQ(loaded_name(fontsel), "-Misc-Fixed-Medium-R-SemiCondensed--12-110-75-75-C-60-ISO8859-1");
    key("Down");
    EXPECT_EQ(fontsel->size, 13);
    EXPECT_EQ(fontsel->requested_size, 13);
    // Return has to reach the entry, and the typed text is taken up by that key. The request of 20
    // is kept although 13 is the largest bitmap on offer.
    rux_widget_grab_focus(fontsel->size_entry);
    rux_entry_set_text(RUX_ENTRY(fontsel->size_entry), "20");
    key("Return");
    EXPECT_EQ(fontsel->requested_size, 20);
    EXPECT_EQ(fontsel->size, 13);
    EXPECT_EQ(selected(fontsel->size_list), std::vector<std::string>{"13 *"});
    // A number beyond any size is cut to the largest one.
    rux_entry_set_text(RUX_ENTRY(fontsel->size_entry), "1e99");
    key("Return");
    EXPECT_EQ(fontsel->requested_size, 65535);
    EXPECT_EQ(fontsel->size, 13);
    // This restores the request of 20 pixels after the cut to 65535. The section below relies on
    // it: switched to points, 20 becomes the 200 expected for "beta".
    rux_entry_set_text(RUX_ENTRY(fontsel->size_entry), "20");
    key("Return");

    // Scalable: the standard sizes, and a typed size is used as typed.
    rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->points_button), TRUE);
    click_row(fontsel->family_list, "beta");
    EXPECT_EQ(rows(fontsel->style_list),
              (std::vector<std::string>{"medium", "medium oblique"}));
    EXPECT_EQ(rows(fontsel->size_list).size(), 21u);
    EXPECT_EQ(fontsel->size, 200);
    rux_widget_grab_focus(fontsel->size_entry);
    // Typed points are stored in tenths, so 12.5 becomes 125. No standard size matches it, so no
    // row is selected, but the entry keeps the typed text.
    rux_entry_set_text(RUX_ENTRY(fontsel->size_entry), "12.5");
    key("Return");
    EXPECT_EQ(fontsel->size, 125);
    EXPECT_TRUE(selected(fontsel->size_list).empty());
    EXPECT_EQ(text_of(fontsel->size_entry), "12.5");
    EXPECT_EQ(font_name(fontsel), "-test-beta-medium-r-normal-*-*-125-*-*-p-*-iso8859-1");
    EXPECT_NE(rux_font_selection_get_font(fontsel), nullptr);
    rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->pixels_button), TRUE);
    EXPECT_EQ(fontsel->size, 13) << "(125 + 5) / 10";
    EXPECT_EQ(font_name(fontsel), "-test-beta-medium-r-normal-*-13-*-*-*-p-*-iso8859-1");
    // The server fills in the fields that were left open. At 100 dots per inch, 13 pixels are
    // about 9.4 points, hence the 94.
    EXPECT_EQ(loaded_name(fontsel), "-test-beta-medium-r-normal--13-94-100-100-p-79-iso8859-1");

    // Another family keeps the style closest to the chosen one.
    click_row(fontsel->style_list, "medium oblique");
    click_row(fontsel->family_list, "alpha (other)");
    EXPECT_EQ(selected(fontsel->style_list), std::vector<std::string>{"medium [C]"});
  });
}

TEST(FontSelection, FontNamesAndTheInformationPage) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxFontSelection *fontsel = shown.fontsel;
    // The name holds both 14 pixels and 140 tenths of a point. The selection stays with points and
    // takes the 140.
    EXPECT_TRUE(rux_font_selection_set_font_name(
        fontsel, "-test-alpha-bold-r-normal--14-140-75-75-p-88-iso8859-1"));
    // Index 1 is the second family in the unfiltered order, after "alpha (other)".
    EXPECT_EQ(fontsel->family_index, 1);
    EXPECT_EQ(selected(fontsel->family_list), std::vector<std::string>{"alpha (test)"});
    EXPECT_EQ(selected(fontsel->style_list), std::vector<std::string>{"bold"});
    EXPECT_EQ(fontsel->size, 140);
    // The name is built anew from the choice, so the resolutions and the average width given above
    // come back as "*".
    EXPECT_EQ(font_name(fontsel), "-test-alpha-bold-r-normal-*-*-140-*-*-p-*-iso8859-1");

    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 1);
    EXPECT_EQ(text_of(fontsel->requested_name_entry), font_name(fontsel));
    EXPECT_EQ(text_of(fontsel->actual_name_entry),
              "-Bitstream-Charter-Bold-R-Normal--15-140-75-75-P-94-ISO8859-1");
    // Column 1 holds the field of the requested name and column 2 that of the font the server
    // loaded. Row 6 shows the difference: the request was in points, so its pixel size is "*",
    // while the loaded font has 15.
    auto cell = [&](int row, int column) {
      ilvochar *text = nullptr;
      rux_clist_get_text(clist(fontsel->info_list), row, column, &text);
      return std::string(text ? text : "");
    };
    EXPECT_EQ(cell(3, 1), "roman");
    EXPECT_EQ(cell(6, 1), "*");
    EXPECT_EQ(cell(6, 2), "15");
    EXPECT_EQ(cell(10, 2), "proportional");
    EXPECT_EQ(cell(12, 2), "iso8859-1");
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 0);

    // A pixel size chooses the pixel metric; an unknown foundry falls
    // back to another of the family's.
    EXPECT_TRUE(rux_font_selection_set_font_name(
        fontsel, "-nobody-fixed-medium-r-semicondensed--13-*-*-*-c-*-iso8859-1"));
    EXPECT_EQ(fontsel->metric, RUX_FONT_METRIC_PIXELS);
    EXPECT_TRUE(RUX_TOGGLE_BUTTON(fontsel->pixels_button)->active);
    EXPECT_EQ(fontsel->size, 13);
    EXPECT_EQ(loaded_name(fontsel), "-Misc-Fixed-Medium-R-SemiCondensed--13-120-75-75-C-60-ISO8859-1");

    // These fail for different reasons: "fixed" is a short name without fields, no "zeta" family
    // exists, and the last name lacks its charset. A refused name must leave the earlier choice
    // alone, which the size 13 and family 3, "fixed", confirm.
    for (const char *name : {"fixed", "-test-zeta-medium-r-normal--14-140-75-75-p-88-iso8859-1",
                             "-test-alpha-bold-r-normal--14-140-75-75-p-88"})
      EXPECT_FALSE(rux_font_selection_set_font_name(fontsel, name)) << name;
    EXPECT_EQ(fontsel->size, 13);
    EXPECT_EQ(fontsel->family_index, 3);

    // A two-byte font is shown with a warning, which the next font clears.
    auto message = [&] {
      ilvochar *text = nullptr;
      rux_label_get(RUX_LABEL(fontsel->message_label), &text);
      return std::string(text ? text : "");
    };
    EXPECT_TRUE(rux_font_selection_set_font_name(
        fontsel, "-test-kanji-medium-r-normal--13-120-75-75-c-120-jisx0208.1983-0"));
    EXPECT_NE(rux_font_selection_get_font(fontsel), nullptr);
    EXPECT_EQ(message(), "This is a 2-byte font and may not be displayed correctly.");
    click_row(fontsel->family_list, "fixed");
    EXPECT_EQ(message(), "");
  });
}

TEST(FontSelection, Filters) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxFontSelection *fontsel = shown.fontsel;
    using Rows = std::vector<std::string>;

    // The user picks "oblique" on the Filter page; it applies on the way
    // back to the Font page.
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 2);
    // The Filter page has to be laid out before click_row() can work out where its rows are.
    drain();
    click_row(fontsel->filter_lists[1], "oblique");
    EXPECT_EQ(selected(fontsel->filter_lists[1]), Rows{"oblique"});
    EXPECT_EQ(rows(fontsel->family_list).size(), 6u) << "not applied yet";
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 0);
    // Only "beta" has an oblique style. The style list is filtered as well, so its plain "medium"
    // is missing below.
    EXPECT_EQ(rows(fontsel->family_list), Rows{"beta"});
    EXPECT_TRUE(RUX_WIDGET_SENSITIVE(fontsel->clear_filter_button));
    ilvochar *label = nullptr;
    rux_label_get(RUX_LABEL(fontsel->font_label), &label);
    EXPECT_STREQ(label, "Font: (Filter Applied)");
    click_row(fontsel->family_list, "beta");
    EXPECT_EQ(rows(fontsel->style_list), Rows{"medium oblique"});

    // Setting a font name that the user filter hides clears the filter.
    EXPECT_TRUE(rux_font_selection_set_font_name(
        fontsel, "-test-alpha-bold-r-normal--14-140-75-75-p-88-iso8859-1"));
    EXPECT_EQ(rows(fontsel->family_list).size(), 6u);
    EXPECT_FALSE(RUX_WIDGET_SENSITIVE(fontsel->clear_filter_button));
    EXPECT_EQ(selected(fontsel->filter_lists[1]), Rows{"*"});

    // Scaled bitmaps on: "huge" appears, and bitmap styles scale.
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 2);
    // Like the filter lists, the toggle takes effect when the Font page comes back, so the
    // families are checked only after that switch.
    rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->scaled_bitmap_toggle), TRUE);
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 0);
    EXPECT_EQ(rows(fontsel->family_list).back(), "kanji");
    EXPECT_EQ(rows(fontsel->family_list).end()[-2], "huge");
    EXPECT_EQ(rows(fontsel->size_list).size(), 21u);
    // Scaling makes 14 points available for a bitmap style, so the size asked for is selected
    // itself. The star still marks it as a bitmap size.
    EXPECT_EQ(selected(fontsel->size_list), Rows{"14 *"});
    // The button works at once, without a change of page, and resets the toggles along with the
    // lists.
    rux_button_clicked(RUX_BUTTON(fontsel->clear_filter_button));
    EXPECT_EQ(rows(fontsel->family_list).size(), 6u);
    EXPECT_FALSE(RUX_TOGGLE_BUTTON(fontsel->scaled_bitmap_toggle)->active);

    // The base filter: bold only.  "medium" is greyed and refused.
    ilvochar *bold[] = {const_cast<ilvochar *>("bold"), const_cast<ilvochar *>("nonsense"),
                        nullptr};
    // The value lists are passed with foundries first, then weights, then slants, which is not the
    // order of filter_lists. Each is ended by a null pointer, and a null list sets no limit.
    // "nonsense" is no known weight, so only one value is counted.
    rux_font_selection_set_filter(fontsel, RUX_FONT_FILTER_BASE, RUX_FONT_ALL, nullptr, bold,
                                  nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fontsel->filters[RUX_FONT_FILTER_BASE].value_counts[0], 1);
    EXPECT_EQ(rows(fontsel->family_list), Rows{"alpha (test)"});
    // family_index counts in the full family table, not in the list: "alpha (test)" now sits in
    // row 0 but keeps index 1.
    EXPECT_EQ(fontsel->family_index, 1) << "the chosen family stays";
    EXPECT_EQ(rows(fontsel->style_list), Rows{"bold"});
    RuxWidget *weights = fontsel->filter_lists[0];
    // A row with its own foreground colour has fg_set turned on, which is how a greyed value is
    // told from a normal one.
    auto row_record = [&](int row) {
      return static_cast<RuxCListRow *>(ilvo_list_nth(clist(weights)->row_list, ilvouint(row))->data);
    };
    int medium = row_of(weights, "medium");
    EXPECT_TRUE(row_record(medium)->fg_set);
    EXPECT_FALSE(row_record(row_of(weights, "bold"))->fg_set);
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 2);
    drain();
    click_row(weights, "medium");
    EXPECT_EQ(selected(weights), Rows{"*"});

    // A user filter set by the application; long names count too.
    ilvochar *italic[] = {const_cast<ilvochar *>("oblique"), nullptr};
    // With every list null the base filter limits nothing any more. Otherwise its bold-only rule
    // would still hide the oblique style that the user filter asks for.
    rux_font_selection_set_filter(fontsel, RUX_FONT_FILTER_BASE, RUX_FONT_ALL, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr);
    rux_font_selection_set_filter(fontsel, RUX_FONT_FILTER_USER, RUX_FONT_SCALABLE, nullptr,
                                  nullptr, italic, nullptr, nullptr, nullptr);
    EXPECT_EQ(selected(fontsel->filter_lists[1]), Rows{"oblique"});
    EXPECT_FALSE(RUX_TOGGLE_BUTTON(fontsel->bitmap_toggle)->active);
    EXPECT_TRUE(RUX_WIDGET_SENSITIVE(fontsel->clear_filter_button));
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 0);
    EXPECT_EQ(rows(fontsel->family_list), Rows{"beta"});
  });
}

TEST(FontSelection, AHiddenNotebookAppliesNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_font_selection_new();
    RuxFontSelection *fontsel = RUX_FONT_SELECTION(widget);
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 2);
    // Row 1 is "oblique", the choice that cut the families to "beta" in the test above. This
    // widget was never shown, so the same page changes leave the user filter's slant count at 0
    // and all six families listed.
    rux_clist_select_row(clist(fontsel->filter_lists[1]), 1, 0);
    rux_notebook_set_page(RUX_NOTEBOOK(fontsel), 0);
    EXPECT_EQ(rows(fontsel->family_list).size(), 6u);
    EXPECT_EQ(fontsel->filters[RUX_FONT_FILTER_USER].value_counts[1], 0);
    discard(widget);
  });
}

TEST(FontSelectionDialog, ButtonsAndForwarding) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // A null title gives the default one checked below. The apply button exists but stays hidden
    // until someone shows it.
    RuxWidget *widget = rux_font_selection_dialog_new(nullptr);
    RuxFontSelectionDialog *fsd = RUX_FONT_SELECTION_DIALOG(widget);
    EXPECT_STREQ(RUX_WINDOW(widget)->title, "Font Selection");
    EXPECT_TRUE(RUX_IS_FONT_SELECTION(fsd->fontsel));
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(fsd->ok_button));
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(fsd->apply_button));
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(fsd->cancel_button));
    EXPECT_EQ(RUX_WINDOW(widget)->default_widget, fsd->ok_button);
    EXPECT_EQ(fsd->dialog_width, -1);
    EXPECT_TRUE(fsd->auto_resize);

    // The first configuration gives the width; another width stops the
    // shrinking with the contents, and the first width brings it back.
    rux_widget_show(widget);
    ASSERT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(widget->window); }));
    Window xwindow = noxtest::xid(widget->window);
    // Moving the window makes the server report its configuration without changing its size, so
    // dialog_width gets the natural width in place of -1.
    XMoveWindow(nox_display, xwindow, 10, 10);
    ASSERT_TRUE(windowtest::settles([&] { return fsd->dialog_width > 0; }));
    int width = fsd->dialog_width, height = widget->allocation.height;
    EXPECT_EQ(width, widget->allocation.width);
    // Only the width differs, by 40 pixels, so it alone must be what turns auto_resize off. Each
    // request is followed by a wait, because the server answers later.
    XResizeWindow(nox_display, xwindow, unsigned(width + 40), unsigned(height));
    EXPECT_TRUE(windowtest::settles([&] { return !fsd->auto_resize; }));
    EXPECT_FALSE(RUX_WINDOW(widget)->auto_shrink);
    XResizeWindow(nox_display, xwindow, unsigned(width), unsigned(height));
    EXPECT_TRUE(windowtest::settles([&] { return fsd->auto_resize; }));
    EXPECT_TRUE(RUX_WINDOW(widget)->auto_shrink);
    EXPECT_TRUE(rux_font_selection_dialog_set_font_name(
        fsd, "-test-alpha-bold-r-normal--14-140-75-75-p-88-iso8859-1"));
    ilvochar *name = rux_font_selection_dialog_get_font_name(fsd);
    EXPECT_STREQ(name, "-test-alpha-bold-r-normal-*-*-140-*-*-p-*-iso8859-1");
    ilvo_free(name);
    // The dialog hands out the very font of the selection inside it, so the pointers are compared
    // and not the names.
    EXPECT_EQ(rux_font_selection_dialog_get_font(fsd),
              rux_font_selection_get_font(RUX_FONT_SELECTION(fsd->fontsel)));
    rux_font_selection_dialog_set_preview_text(fsd, "Sample");
    EXPECT_STREQ(rux_font_selection_dialog_get_preview_text(fsd), "Sample");
    rux_widget_destroy(widget);
  });
}

}  // namespace
