// The label: mnemonic parsing, the layout of lines and wrapped words,
// underlines under the pattern, which changes make a new layout, and the
// checks of its public functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "ruxlib/widgets/basic/ruxlabelprivate.h"
#include "support/logcapture.h"

// Builds labels through the toolkit's public calls, asks for their size, and compares the
// resulting word list and underline list with positions worked out from the label's own font. The
// helpers at the top walk those lists, so most tests go the same way: change the label, request,
// read the lists again. The request step matters because a change can leave a label with no layout
// until the next one. The last two tests go further and read pixels back from the X server, to tie
// the layout's coordinates to what is drawn.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::request;

RuxLabel *new_label(const char *text) { return RUX_LABEL(rux_label_new(text)); }
RuxWidget *widget_of(RuxLabel *label) { return RUX_WIDGET(label); }
NoxFont *font_of(RuxLabel *label) { return widget_of(label)->style->font; }
// Expected widths are measured in the font the label itself uses, so the tests hold whatever font
// the style picks and need no fixed pixel numbers.
int text_width(RuxLabel *label, const char *text) {
  return nox_string_width(font_of(label), text);
}

// For a label that does not wrap, an entry is a whole line; for one that wraps, it is a word. The
// pointers belong to the label's layout, so a test must collect them again after a change and a
// new request.
std::vector<RuxLabelWord *> words_of(RuxLabel *label) {
  std::vector<RuxLabelWord *> words;
  for (RuxLabelWord *word = label->word_list; word; word = word->next) words.push_back(word);
  return words;
}

// Keeps the list's own order, which is not left to right: segments further along the text come
// first.
std::vector<RuxLabelUnderline *> underlines_of(RuxLabelWord *word) {
  std::vector<RuxLabelUnderline *> underlines;
  for (RuxLabelUnderline *u = word->underlines; u; u = u->next) underlines.push_back(u);
  return underlines;
}

// The pattern comes out with one byte for each character of the resulting text: '_' under a marked
// character, ' ' elsewhere. The return value is the marked character in lower case, or 0xffffff
// when nothing is marked.
TEST(Label, ParseUlineTakesSingleUnderscoresAsMarks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *string, *text, *pattern;
      ilvouint key;
    };
    // In "___X" the first two underscores give one literal '_' with a ' ' in the pattern, and the
    // third marks X, hence "_X", " _" and 'x'. An underscore at the end of the string has nothing
    // to mark and is dropped, so "x_" gives plain "x". In "S_ave _As" both marked characters give
    // 'a', so that case does not tell which mark supplies the key.
    const Case cases[] = {
        {"_File", "File", "_   ", 'f'},
        {"a__b", "a_b", "   ", 0xffffff},
        {"_", "", "", 0xffffff},
        {"x_", "x", " ", 0xffffff},
        {"S_ave _As", "Save As", " _   _ ", 'a'},
        {"___X", "_X", " _", 'x'},
    };
    for (const Case &c : cases) {
      // The label starts with other text, so a parse that failed to store its result would leave
      // "old" behind and fail the text check.
      RuxLabel *label = new_label("old");
      EXPECT_EQ(rux_label_parse_uline(label, c.string), c.key) << c.string;
      EXPECT_STREQ(label->label, c.text) << c.string;
      EXPECT_STREQ(label->pattern, c.pattern) << c.string;
      discard(widget_of(label));
    }
  });
}

// A newline takes a pattern byte too; a pattern that ends early underlines
// only as far as it reaches, and a ' ' ends a segment.
TEST(Label, UnderlinesFollowThePatternAcrossLines) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxLabel *label = new_label("abcdef\nxyz");
    // With left justification both lines start at x 0, so underline positions can be compared
    // directly with string widths measured from the start of the text.
    rux_label_set_justify(label, RUX_JUSTIFY_LEFT);
    // Bytes 0 and 1 mark "ab", byte 2 is a gap and byte 3 marks "d". The pattern ends there, so
    // "ef" and the whole second line stay without underlines.
    rux_label_set_pattern(label, "__ _");
    RuxRequisition size = request(widget_of(label));
    std::vector<RuxLabelWord *> lines = words_of(label);
    ASSERT_EQ(lines.size(), 2u);
    std::vector<RuxLabelUnderline *> marks = underlines_of(lines[0]);
    ASSERT_EQ(marks.size(), 2u);
    // Prepended: the last segment comes first.
    EXPECT_GE(marks[0]->x1, text_width(label, "abc") - 2);
    // This segment belongs to "d", between the widths of "abc" and "abcd". Starts get two pixels
    // of slack because an underline need not begin exactly where the string width ends.
    EXPECT_LE(marks[0]->x2, text_width(label, "abcd"));
    EXPECT_LE(marks[1]->x1, 0);
    EXPECT_LE(marks[1]->x2, text_width(label, "ab"));
    // Reaching past "a" shows that the two neighbouring '_' bytes were joined into one segment and
    // not cut after the first character.
    EXPECT_GT(marks[1]->x2, text_width(label, "a"));
    EXPECT_GT(marks[0]->y, lines[0]->y);
    EXPECT_TRUE(underlines_of(lines[1]).empty());
    NoxFont *font = font_of(label);
    // A line of a label that does not wrap takes ascent + descent + 2 pixels; with underlines the
    // label must ask for more than two such lines.
    int plain_height = 2 * (font->ascent + font->descent + 2);
    EXPECT_GT(size.height, plain_height);

    // The second line's pattern starts after the newline's byte.
    rux_label_set_pattern(label, "        _");
    // Bytes 0 to 5 stand for "abcdef", 6 for the newline and 7 for "x", so the '_' at byte 8 falls
    // on "y". Its underline therefore starts about one "x" into the second line.
    request(widget_of(label));
    // The new pattern dropped the old layout, so the pointers collected before it must not be used
    // any more.
    lines = words_of(label);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(underlines_of(lines[0]).empty());
    ASSERT_EQ(underlines_of(lines[1]).size(), 1u);
    EXPECT_GE(underlines_of(lines[1])[0]->x1, text_width(label, "x") - 2);
    discard(widget_of(label));
  });
}

// The number of lines is the number of newlines plus one, so empty text still has one line and a
// newline at the end opens another, empty one.
TEST(Label, LinesOfANonWrappingLabel) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *text;
      size_t lines;
      const char *widest;
    };
    const Case cases[] = {
        {"", 1, ""}, {"a\n", 2, "a"}, {"a\nbbb\ncc", 3, "bbb"}, {"\n\n", 3, ""}};
    for (const Case &c : cases) {
      RuxLabel *label = new_label(c.text);
      // Padding counts on both sides: 3 across adds 6 to the width and 4 down adds 8 to the
      // height. For "a\nbbb\ncc" that makes the width of "bbb" + 6, and three line heights + 8.
      rux_misc_set_padding(RUX_MISC(label), 3, 4);
      RuxRequisition size = request(widget_of(label));
      NoxFont *font = font_of(label);
      EXPECT_EQ(words_of(label).size(), c.lines) << c.text;
      EXPECT_EQ(size.width, text_width(label, c.widest) + 6) << c.text;
      EXPECT_EQ(size.height, int(c.lines) * (font->ascent + font->descent + 2) + 8) << c.text;
      discard(widget_of(label));
    }
  });
}

// The widest line sets the width of the layout, and the shorter first line is the one that moves
// within it. FILL acts like LEFT here, since a label that does not wrap has no gaps between words
// to stretch.
TEST(Label, JustificationPlacesLinesInTheWidestLine) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxLabel *label = new_label("a\nlonger line");
    int width = text_width(label, "longer line");
    int short_width = text_width(label, "a");
    struct Case {
      RuxJustification justify;
      int x;
    };
    // If the long line were 60 pixels wide and "a" 6, RIGHT would put "a" at 54 and CENTER at 27.
    const Case cases[] = {{RUX_JUSTIFY_LEFT, 0},
                          {RUX_JUSTIFY_RIGHT, width - short_width},
                          {RUX_JUSTIFY_CENTER, (width - short_width) / 2},
                          {RUX_JUSTIFY_FILL, 0}};
    for (const Case &c : cases) {
      rux_label_set_justify(label, c.justify);
      // The request rebuilds the layout after the change; without it there might be no word list
      // to read x from.
      request(widget_of(label));
      ASSERT_NE(label->word_list, nullptr);
      EXPECT_EQ(label->word_list->x, c.x) << c.justify;
    }
    discard(widget_of(label));
  });
}

// A label that does not wrap keeps its layout until something drops it:
// each of these changes must, or the next draw shows the old layout.
TEST(Label, ChangesThatShowMakeANewLayout) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxLabel *label = new_label("File");
    RuxRequisition plain = request(widget_of(label));
    // The address of the first word serves as the layout's identity: it stays while the layout is
    // kept and is null once the layout is dropped.
    RuxLabelWord *layout = label->word_list;
    ASSERT_NE(layout, nullptr);

    rux_label_set_text(label, "File");
    EXPECT_EQ(label->word_list, layout) << "the same text again changes nothing";

    rux_label_set_pattern(label, "_");
    // The layout goes at once, inside the setter, and not at the next request. Checking before the
    // request is what shows that the setter itself dropped it.
    EXPECT_EQ(label->word_list, nullptr);
    RuxRequisition underlined = request(widget_of(label));
    EXPECT_GT(underlined.height, plain.height);
    ASSERT_NE(label->word_list, nullptr);
    EXPECT_EQ(underlines_of(label->word_list).size(), 1u);

    rux_label_set_justify(label, RUX_JUSTIFY_LEFT);
    EXPECT_EQ(label->word_list, nullptr);
    // Builds a layout again, so that the changes below start from a label that has one.
    request(widget_of(label));

    // Back from wrapping: the words of the wrapped layout must not stay.
    rux_label_set_text(label, "one two three four five six seven eight nine ten eleven twelve "
                              "thirteen fourteen fifteen sixteen");
    // A null pattern takes the underline away, leaving plain text for the comparison of wrapped
    // and unwrapped sizes.
    rux_label_set_pattern(label, nullptr);
    RuxRequisition one_line = request(widget_of(label));
    rux_label_set_line_wrap(label, TRUE);
    RuxRequisition wrapped = request(widget_of(label));
    EXPECT_LT(wrapped.width, one_line.width);
    EXPECT_GT(words_of(label).size(), 1u);
    rux_label_set_line_wrap(label, FALSE);
    RuxRequisition unwrapped = request(widget_of(label));
    EXPECT_EQ(unwrapped.width, one_line.width);
    // One entry for the one line of text: had the wrapped layout been reused, there would still be
    // an entry for each word.
    EXPECT_EQ(words_of(label).size(), 1u);
    discard(widget_of(label));
  });
}

// The forced width less the padding is 10 - 2 * 6 = -2, which cannot hold a layout, so the layout
// width is held at 1. The request still reports the forced 10.
TEST(Label, WrapsAtAForcedWidthAtLeastOnePixelWide) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxLabel *label = new_label("one two three");
    rux_label_set_line_wrap(label, TRUE);
    rux_misc_set_padding(RUX_MISC(label), 6, 0);
    // The -1 leaves the height unforced, so the height checked below comes from the wrapped lines.
    rux_widget_set_usize(widget_of(label), 10, -1);
    RuxRequisition size = request(widget_of(label));
    EXPECT_EQ(label->layout_width, 1u);
    EXPECT_EQ(size.width, 10);
    std::vector<RuxLabelWord *> words = words_of(label);
    // No two words fit in one pixel, so the three words land on three lines, and a word wider than
    // the layout still starts at x 0.
    ASSERT_EQ(words.size(), 3u);
    for (size_t i = 0; i < words.size(); i++) {
      EXPECT_EQ(words[i]->x, 0);
      if (i > 0) {
        EXPECT_GT(words[i]->y, words[i - 1]->y);
      }
    }
    NoxFont *font = font_of(label);
    // Wrapped lines are counted differently from unwrapped ones: ascent + descent + 1 for each
    // line, plus one pixel for the whole label. The vertical padding is 0 and adds nothing.
    EXPECT_EQ(size.height, 3 * (font->ascent + font->descent + 1) + 1);
    discard(widget_of(label));
  });
}

// Spaces between words: one or two give one space width, three give two;
// with FILL a run of two or more gives one and a half; FILL stretches every line but a paragraph's
// last to the full width.
TEST(Label, WrappedWordsAndFilledLines) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxLabel *label = new_label("a b  c   d");
    // Wrapping has to be on for the text to be split at spaces; otherwise the whole string would
    // be a single entry.
    rux_label_set_line_wrap(label, TRUE);
    request(widget_of(label));
    int space = text_width(label, " ");
    std::vector<RuxLabelWord *> words = words_of(label);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0]->space_before, 0);
    EXPECT_EQ(words[1]->space_before, space);
    EXPECT_EQ(words[2]->space_before, space);
    EXPECT_EQ(words[3]->space_before, 2 * space);

    rux_label_set_justify(label, RUX_JUSTIFY_FILL);
    // The first gap has two spaces and the second has one, which gives both spacings under FILL.
    // The newline near the end starts a second paragraph, so a paragraph's last line also occurs
    // before the end of the text.
    rux_label_set_text(label, "aa  bbb c dddd ee f ggg hh iiii j kkk ll m nnnn oo p qqq rr "
                              "sss t uu vvvv w xx\nyy zz");
    rux_widget_set_usize(widget_of(label), 120, -1);
    request(widget_of(label));
    words = words_of(label);
    ASSERT_FALSE(words.empty());
    // The + 1 rounds the half up: a space of 3 pixels gives (9 + 1) / 2 = 5, and one of 4 gives 13
    // / 2 = 6.
    EXPECT_EQ(words[1]->space_before, (3 * space + 1) / 2);
    EXPECT_EQ(words[2]->space_before, space);
    int width = label->layout_width;
    int stretched = 0;
    for (size_t i = 0; i < words.size(); i++) {
      // Words on one line share the same y, so a change of y between neighbours marks the end of a
      // line.
      bool ends_line = i + 1 == words.size() || words[i + 1]->y != words[i]->y;
      bool starts_line = i == 0 || words[i - 1]->y != words[i]->y;
      // Goes on only with the last word of a line that holds at least two words: a word alone on
      // its line has no gap to stretch.
      if (!ends_line || starts_line) continue;
      // The first word of a paragraph has no space before it, while a word moved to a new line by
      // wrapping still records the spaces that preceded it. That tells a paragraph's end from an
      // ordinary line break.
      bool paragraph_last = i + 1 == words.size() || words[i + 1]->space_before == 0;
      int end = words[i]->x + words[i]->width;
      if (paragraph_last) {
        EXPECT_EQ(words[i]->x - words[i - 1]->x - words[i - 1]->width, words[i]->space_before)
            << "a paragraph's last line keeps its spaces";
      } else {
        EXPECT_EQ(end, width) << "word " << i;
        stretched++;
      }
    }
    // Makes sure the loop really met stretched lines; if every line held a single word, its checks
    // would pass without testing anything.
    EXPECT_GT(stretched, 1);
    discard(widget_of(label));
  });
}

// Without a forced width the lines are balanced: never wider than the
// comfortable line, and the last one is not left nearly empty.
TEST(Label, WrapWidthIsBalanced) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxLabel *label = new_label("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll "
                                "mmmm nnnn oooo pppp qqqq");
    rux_label_set_line_wrap(label, TRUE);
    request(widget_of(label));
    // This sentence, measured in the label's font, gives the upper limit for the wrap width when
    // no width is forced.
    int comfortable =
        text_width(label, "This is a good enough length for any line to have.");
    EXPECT_LE(int(label->layout_width), comfortable);
    std::vector<RuxLabelWord *> words = words_of(label);
    int last_line = 0;
    // Words come in text order, so the last assignment comes from the last word of the last line
    // and gives that line's right edge.
    for (RuxLabelWord *word : words)
      if (word->y == words.back()->y) last_line = word->x + word->width;
    EXPECT_GT(last_line, int(label->layout_width) / 2);
    discard(widget_of(label));
  });
}

TEST(Label, PublicFunctionsCheckTheirArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxLabel *label = new_label("kept");
    // A valid widget of another type, needed to get past the null check and reach the type check.
    RuxWidget *other = rux_button_new();
    ruxtest::LogCapture log;
    EXPECT_EQ(rux_label_parse_uline(nullptr, "_x"), 0xffffffu);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `label != NULL' failed"));
    // A plain cast passes the button on unchanged, so that the function's own type check is the
    // one that meets it.
    EXPECT_EQ(rux_label_parse_uline(reinterpret_cast<RuxLabel *>(other), "_x"), 0xffffffu);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_LABEL (label)' failed"));
    EXPECT_EQ(rux_label_parse_uline(label, nullptr), 0xffffffu);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `string != NULL' failed"));
    EXPECT_EQ(rux_label_new(nullptr), nullptr);
    rux_label_set_text(label, nullptr);
    rux_label_get(label, nullptr);
    // The six are the three parse calls above and the three null arguments given to new, set_text
    // and get. None of them may change the text.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 6u) << log.dump();
    EXPECT_STREQ(label->label, "kept");
    ilvochar *text = nullptr;
    rux_label_get(label, &text);
    // This getter hands out the label's own string, not a copy, so the caller must not free it.
    // Reading the "label" argument differs, as the next test shows.
    EXPECT_EQ(text, label->label);
    discard(other);
    discard(widget_of(label));
  });
}

TEST(Label, ArgumentsGiveCopies) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *label = rux_widget_new(RUX_TYPE_LABEL, "label", "Hello", "pattern", "_",
                                      "justify", RUX_JUSTIFY_RIGHT, NULL);
    RuxArg args[3] = {};
    // The name field is not const, so a string literal needs the cast.
    args[0].name = const_cast<ilvochar *>("label");
    args[1].name = const_cast<ilvochar *>("pattern");
    args[2].name = const_cast<ilvochar *>("justify");
    rux_widget_getv(label, 3, args);
    EXPECT_STREQ(RUX_VALUE_STRING(args[0]), "Hello");
    EXPECT_NE(RUX_VALUE_STRING(args[0]), RUX_LABEL(label)->label);
    EXPECT_STREQ(RUX_VALUE_STRING(args[1]), "_");
    EXPECT_EQ(RUX_VALUE_ENUM(args[2]), RUX_JUSTIFY_RIGHT);
    // Strings read through arguments belong to the caller, who must free them.
    ilvo_free(RUX_VALUE_STRING(args[0]));
    ilvo_free(RUX_VALUE_STRING(args[1]));
    // The first NULL is the value of "label" and the second ends the argument list. As an argument
    // a null text gives an empty label, whereas rux_label_set_text refuses null and keeps the old
    // text.
    rux_widget_set(label, "label", NULL, NULL);
    EXPECT_STREQ(RUX_LABEL(label)->label, "");
    discard(label);
  });
}

// Pixels read back from the server: the underline lies under the marked
// character only, and a new justification shows at the next draw.
int ink_in_row(RuxWidget *window, int y, int from, int to) {
  XImage *image = XGetImage(nox_display, noxtest::xid(window->window), 0, y,
                            window->allocation.width, 1, AllPlanes, ZPixmap);
  // The rightmost pixel of the row is taken as the background, so the count means ink only where
  // no text reaches that edge.
  unsigned long background = XGetPixel(image, int(window->allocation.width) - 1, 0);
  int ink = 0;
  // Both ends of the range count, and it is cut to the row, so callers may pass positions beyond
  // the window.
  for (int x = std::max(from, 0); x <= to && x < int(window->allocation.width); x++)
    ink += XGetPixel(image, x, 0) != background;
  XDestroyImage(image);
  return ink;
}

TEST(Label, DrawsTheUnderlineWhereTheLayoutPutsIt) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxLabel *label = new_label("");
    // The second line is the longer one, which leaves the first line room to move when the
    // justification changes.
    rux_label_parse_uline(label, "_File\nOpen a document");
    rux_label_set_justify(label, RUX_JUSTIFY_LEFT);
    // Aligned to the top left with no padding set, the layout's coordinates can be used directly
    // as window coordinates.
    rux_misc_set_alignment(RUX_MISC(label), 0.0f, 0.0f);
    rux_container_add(RUX_CONTAINER(window), widget_of(label));
    rux_widget_show_all(window);
    RuxLabelUnderline *mark = nullptr;
    // Looks the underline up afresh at each call, because a relayout replaces the list. The outer
    // variable is updated too, so the code after the wait sees the current mark.
    auto drawn = [&] {
      mark = label->word_list ? label->word_list->underlines : nullptr;
      return RUX_WIDGET_MAPPED(widget_of(label)) && mark &&
             ink_in_row(window, mark->y, mark->x1 + 1, mark->x2 - 1) > 0;
    };
    ASSERT_TRUE(windowtest::settles(drawn));
    // The numbers are copied out because the change of justification below drops the layout that
    // holds the mark.
    int x1 = mark->x1, x2 = mark->x2, y = mark->y;
    // From x1 + 1 to x2 - 1 inclusive there are x2 - x1 - 1 pixels: with 0 and 6, pixels 1 to 5
    // make 5.
    EXPECT_EQ(ink_in_row(window, y, x1 + 1, x2 - 1), x2 - x1 - 1) << "a solid line under F";
    EXPECT_EQ(ink_in_row(window, y, x2 + 2, int(window->allocation.width)), 0);

    rux_label_set_justify(label, RUX_JUSTIFY_RIGHT);
    // drawn() runs first and refreshes the mark, so the comparison uses the new position. Starting
    // beyond the old x2 means the new line cannot cover the old range checked next.
    ASSERT_TRUE(windowtest::settles([&] { return drawn() && mark->x1 > x2; }));
    EXPECT_EQ(ink_in_row(window, y, x1 + 1, x2 - 1), 0) << "the old line is gone";
    rux_widget_destroy(window);
  });
}

// A label repaints what an exposure asks for and nothing else: with the
// window painted over and then a part of it exposed, ink appears inside
// the part and every pixel outside it keeps the paint, whether the part
// cuts the text or holds all of it, sensitive or not.
TEST(Label, PaintsOnlyTheExposedArea) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (bool sensitive : {true, false}) {
      RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
      RuxLabel *label = new_label("MMMMMMMMMMMM MMMMMMMMMMMM");
      rux_misc_set_alignment(RUX_MISC(label), 0.0f, 0.0f);
      rux_container_add(RUX_CONTAINER(window), widget_of(label));
      rux_widget_set_sensitive(widget_of(label), sensitive);
      rux_widget_show_all(window);
      ASSERT_TRUE(windowtest::settles([&] {
        // The row two pixels above the word's y cuts through the letters, so ink there shows that
        // the text has been drawn.
        return RUX_WIDGET_MAPPED(widget_of(label)) &&
               ink_in_row(window, label->word_list->y - 2, 0, window->allocation.width) > 0;
      }));
      // Lets outstanding repaints finish first; one arriving late would draw over the paint and be
      // taken for drawing outside the exposed area.
      windowtest::settle();
      Window xwindow = noxtest::xid(window->window);
      int width = window->allocation.width, height = window->allocation.height;
      // Half the width cuts through the text; the full width exposes all of it, leaving no pixels
      // outside, so that round rests on the ink count alone.
      for (int cut : {width / 2, width}) {
        SCOPED_TRACE(testing::Message() << "sensitive " << sensitive << ", area width " << cut);
        const unsigned long paint = 0x123456;
        // Painting goes straight through Xlib, so the toolkit does not know of it and has no
        // reason to repaint until an exposure arrives.
        GC gc = XCreateGC(nox_display, xwindow, 0, nullptr);
        XSetForeground(nox_display, gc, paint);
        XFillRectangle(nox_display, xwindow, gc, 0, 0, width, height);
        XFreeGC(nox_display, gc);
        // The True asks the server to send an Expose event for the cleared rectangle, which is
        // what makes the label draw. The pixels right of the cut are not cleared and keep the
        // paint.
        XClearArea(nox_display, xwindow, 0, 0, cut, height, True);
        windowtest::settle();
        int ink_inside = 0, painted_outside = 0, outside = 0;
        for (int y = 0; y < height; y++) {
          XImage *row = XGetImage(nox_display, xwindow, 0, y, width, 1, AllPlanes, ZPixmap);
          unsigned long background = XGetPixel(row, width - 1, 0);
          for (int x = 0; x < width; x++) {
            unsigned long pixel = XGetPixel(row, x, 0);
            if (x < cut) {
              ink_inside += pixel != paint && pixel != background;
            } else {
              outside++;
              // Outside the cut a single pixel that lost the paint makes this count fall short of
              // the total.
              painted_outside += pixel == paint;
            }
          }
          XDestroyImage(row);
        }
        EXPECT_GT(ink_inside, 0);
        EXPECT_EQ(painted_outside, outside) << "nothing drawn outside the exposed area";
      }
      rux_widget_destroy(window);
    }
  });
}

}  // namespace
