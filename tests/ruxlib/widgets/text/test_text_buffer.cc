// The text's storage without a window: the gap buffer and its growth, the
// property runs that edits split, extend and fold, deletions at the edges,
// the bounds and marks that edits move, and wide characters.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "support/logcapture.h"

// Edits text widgets that are never shown and checks their storage from two sides: the characters
// as the public calls return them, and the list of property runs as the widget keeps it. The run
// lengths add up to the text's length plus one, because the position behind the last character
// belongs to the last run. Point and cursor are marks that name a run and an offset in it, so an
// edit that splits or removes runs has to correct them too. Tables of small edits cover single
// rules, and a long random sequence is compared with a std::string.
RUX_TEST_X_SERVER();

namespace {

// Texts that no container owns are sunk, so that destroying them frees them.
RuxText *new_text() {
  RuxWidget *widget = rux_text_new(nullptr, nullptr);
  // A new object starts with a floating reference, which the sink drops. The reference has to be
  // taken first, or the sink would free the text. The caller is left with one reference, given
  // back in destroy().
  rux_object_ref(RUX_OBJECT(widget));
  rux_object_sink(RUX_OBJECT(widget));
  return RUX_TEXT(widget);
}
// Destroying comes first because the unref drops the reference from new_text() and may free the
// object.
void destroy(RuxText *text) {
  rux_widget_destroy(RUX_WIDGET(text));
  rux_object_unref(RUX_OBJECT(text));
}
RuxEditable *ed(RuxText *text) { return RUX_EDITABLE(text); }

// An end of -1 reads to the end of the text. The result belongs to the caller and is freed here; a
// null result becomes "<null>", so that a refused read can't pass for an empty text.
std::string contents(RuxText *text) {
  ilvochar *chars = rux_editable_get_chars(ed(text), 0, -1);
  std::string result = chars ? chars : "<null>";
  ilvo_free(chars);
  return result;
}

// The runs as "length" for plain runs and "length:fore" for coloured ones.
std::string runs(RuxText *text) {
  std::string out;
  for (IlvoList *node = text->properties_first; node; node = node->next) {
    auto *prop = static_cast<RuxTextProperty *>(node->data);
    if (!out.empty()) out += " ";
    out += std::to_string(prop->length);
    // Colour channels have 16 bits and the shift keeps the upper 8: red's 0xff00 prints as 255,
    // blue's red channel 0x0100 as 1.
    if (prop->flags & RUX_TEXT_PROPERTY_FORE) out += ":" + std::to_string(prop->foreground.red >> 8);
  }
  return out;
}

// Whether a mark addresses its index through its property and offset.
bool mark_valid(RuxText *text, const RuxTextMark &mark) {
  ilvouint32 before = 0;
  for (IlvoList *node = text->properties_first; node; node = node->next) {
    auto *prop = static_cast<RuxTextProperty *>(node->data);
    // The offset must be below the run's length, so a position on the border of two runs belongs
    // to the start of the later one. With runs "2 2:255 4", index 3 is offset 1 in the second run,
    // as 2 + 1 = 3.
    if (node == mark.property) return mark.offset < prop->length && before + mark.offset == mark.index;
    before += prop->length;
  }
  // The mark's run is not in the list, as happens when an edit removes a run but leaves a mark
  // pointing to it.
  return false;
}

NoxColor red = {0, 0xff00, 0, 0};
NoxColor blue = {0, 0x0100, 0, 0xff00};

// Point and delete steps use the value, insert steps the characters; the other field is ignored.
struct Step {
  char op;  // 'p' set point, 'i' insert plain, 'r' insert red, 'b' insert blue, 'f' / 'k' delete forward / back
  ilvoint value;
  const char *chars;
};

struct RunCase {
  const char *name;
  std::vector<Step> steps;
  const char *text;
  const char *runs;
};

// Inserts and deletions work at the point, and an insert leaves the point behind the new
// characters, so consecutive inserts append. The length of -1 takes the string up to its
// terminator.
void apply(RuxText *text, const Step &step) {
  switch (step.op) {
    case 'p': rux_text_set_point(text, ilvouint(step.value)); break;
    case 'i': rux_text_insert(text, nullptr, nullptr, nullptr, step.chars, -1); break;
    case 'r': rux_text_insert(text, nullptr, &red, nullptr, step.chars, -1); break;
    case 'b': rux_text_insert(text, nullptr, &blue, nullptr, step.chars, -1); break;
    case 'f': rux_text_forward_delete(text, ilvouint(step.value)); break;
    case 'k': rux_text_backward_delete(text, ilvouint(step.value)); break;
  }
}

}  // namespace

TEST(TextBuffer, NewTextIsEmptyAndReadOnly) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxText *text = new_text();
    EXPECT_EQ(rux_text_get_length(text), 0u);
    EXPECT_EQ(rux_text_get_point(text), 0u);
    // The single run of length 1 covers the end position, which exists even in an empty text.
    EXPECT_EQ(runs(text), "1");
    EXPECT_EQ(contents(text), "");
    // This flag does not hold back calls from the program: the other tests insert and delete
    // without ever setting it.
    EXPECT_FALSE(ed(text)->editable);
    EXPECT_TRUE(text->line_wrap);
    EXPECT_FALSE(text->word_wrap);
    EXPECT_NE(text->hadj, nullptr);
    EXPECT_NE(text->vadj, nullptr);
    destroy(text);
  });
}

TEST(TextBuffer, EditsSplitExtendAndFoldRuns) {
  // In the split case "plain" is one run of 6, five letters and the end. Red at 2 cuts it into 2
  // and 4 around its own 2. Red typed at the very end takes the end position along, so "ab" plus
  // "R" gives "2 2:255". When the last letter of such a run is deleted, only the end is left in
  // it, and that joins the run before.
  const std::vector<RunCase> cases = {
      {"plain into empty", {{'i', 0, "abc"}}, "abc", "4"},
      {"red inside plain splits in three",
       {{'i', 0, "plain"}, {'p', 2, nullptr}, {'r', 0, "RR"}}, "plRRain", "2 2:255 4"},
      {"red again right after the red run extends it",
       {{'i', 0, "plain"}, {'p', 2, nullptr}, {'r', 0, "RR"}, {'r', 0, "R"}}, "plRRRain",
       "2 3:255 4"},
      {"plain after the red run extends the plain run",
       {{'i', 0, "plain"}, {'p', 2, nullptr}, {'r', 0, "RR"}, {'i', 0, "x"}}, "plRRxain",
       "2 2:255 5"},
      {"red at the end takes over the end position",
       {{'i', 0, "ab"}, {'r', 0, "R"}}, "abR", "2 2:255"},
      {"red into an empty text reuses the only run", {{'r', 0, "RR"}}, "RR", "3:255"},
      {"red before plain", {{'i', 0, "ab"}, {'p', 0, nullptr}, {'r', 0, "R"}}, "Rab",
       "1:255 3"},
      {"deleting a whole run removes it",
       {{'i', 0, "plain"}, {'p', 2, nullptr}, {'r', 0, "RR"}, {'p', 2, nullptr}, {'f', 2, nullptr}},
       "plain", "2 4"},
      {"deleting everything keeps the last run's formatting",
       {{'i', 0, "ab"}, {'r', 0, "RR"}, {'p', 0, nullptr}, {'f', 4, nullptr}}, "", "1:255"},
      {"deleting the end's own run folds the end into the run before",
       {{'i', 0, "ab"}, {'b', 0, "B"}, {'k', 1, nullptr}}, "ab", "3"},
      {"backward delete inside a run", {{'i', 0, "abcdef"}, {'p', 4, nullptr}, {'k', 2, nullptr}},
       "abef", "5"},
      {"two colours side by side",
       {{'r', 0, "R"}, {'b', 0, "B"}, {'i', 0, "p"}}, "RBp", "1:255 1:1 2"},
  };
  ruxtest::in_child([&] {
    ruxtest::start_toolkit();
    for (const RunCase &c : cases) {
      SCOPED_TRACE(c.name);
      RuxText *text = new_text();
      for (const Step &step : c.steps) apply(text, step);
      EXPECT_EQ(contents(text), c.text);
      EXPECT_EQ(runs(text), c.runs);
      // Run lengths alone would not reveal a mark left on a removed or split run, so both marks
      // are checked after the last step.
      EXPECT_TRUE(mark_valid(text, text->point));
      EXPECT_TRUE(mark_valid(text, text->cursor_mark));
      destroy(text);
    }
  });
}

TEST(TextBuffer, DeletionsPastTheEdgesAreRefused) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxText *text = new_text();
    rux_text_insert(text, nullptr, nullptr, nullptr, "hello", 5);
    rux_text_set_point(text, 1);
    struct {
      bool forward;
      ilvouint n;
    } refused[] = {{true, 0}, {true, 5}, {true, 0xffffffffu}, {false, 0}, {false, 2}};
    // From point 1 in five characters, 4 can be deleted forward and 1 backward, and a larger
    // request is refused whole rather than cut down. 0xffffffff plus the point wraps to 0 in 32
    // bits, so a bounds check on that sum would let it through. A count of 0 also returns false.
    for (auto r : refused) {
      SCOPED_TRACE(r.n);
      EXPECT_FALSE(r.forward ? rux_text_forward_delete(text, r.n)
                             : rux_text_backward_delete(text, r.n));
      EXPECT_EQ(contents(text), "hello");
      EXPECT_EQ(rux_text_get_point(text), 1u);
    }
    rux_text_set_point(text, 5);
    // The end position is counted in the last run but can't be deleted.
    EXPECT_FALSE(rux_text_forward_delete(text, 1));
    EXPECT_TRUE(rux_text_backward_delete(text, 5));
    EXPECT_EQ(contents(text), "");
    EXPECT_EQ(runs(text), "1");
    destroy(text);
  });
}

TEST(TextBuffer, PreconditionsAndReadBack) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxText *text = new_text();
    rux_text_insert(text, nullptr, nullptr, nullptr, "one\ntwo", -1);
    ruxtest::LogCapture log;
    // The text has 7 characters, so 7 is the last valid point and 8 the first refused. The point
    // stays where the insert left it.
    rux_text_set_point(text, 8);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `index <= TEXT_LENGTH (text)' failed"));
    EXPECT_EQ(rux_text_get_point(text), 7u);
    EXPECT_EQ(rux_text_get_length(nullptr), 0u);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `text != NULL' failed"));
    RuxObject *adjustment = rux_adjustment_new(0, 0, 0, 0, 0, 0);
    // The cast gets an object of the wrong type past the compiler, so that the check at run time
    // has to catch it and return 0.
    EXPECT_EQ(rux_text_get_point(reinterpret_cast<RuxText *>(adjustment)), 0u);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_TEXT (text)' failed"));
    EXPECT_EQ(rux_text_new(reinterpret_cast<RuxAdjustment *>(text), nullptr), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_ADJUSTMENT (hadj)' failed"));
    rux_editable_delete_text(ed(text), -1, 2);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `start_pos >= 0' failed"));
    EXPECT_EQ(contents(text), "one\ntwo");
    struct {
      ilvoint start, end;
      const char *want;
    } reads[] = {{0, 3, "one"}, {4, -1, "two"}, {7, 7, ""}, {-1, 3, nullptr}, {0, 8, nullptr},
                 {3, 2, nullptr}};
    // Only the end may be -1; as a start it is refused. An empty range such as 7 to 7 gives an
    // empty string, whereas a range that is reversed or passes the end gives null.
    for (auto r : reads) {
      ilvochar *chars = rux_editable_get_chars(ed(text), r.start, r.end);
      if (r.want)
        EXPECT_STREQ(chars, r.want);
      else
        EXPECT_EQ(chars, nullptr);
      ilvo_free(chars);
    }
    // No widget took this adjustment over, so it still has its floating reference; the sink drops
    // it.
    rux_object_sink(adjustment);
    destroy(text);
  });
}

TEST(TextBuffer, GapGrowsByTwiceTheRequestAndCapacityByPowersOfTwo) {
  // The used slots are the characters plus what is left of the gap. A first insert of 600 makes a
  // gap of 1200 and fills half, so another 600 fits exactly and the count stays 1200. A second
  // insert of 700 does not fit and adds 1400 slots, which gives 2600, of which 1300 hold
  // characters.
  struct {
    std::vector<ilvouint32> inserts;
    ilvouint32 capacity, slots_used;
  } cases[] = {
      {{2}, 1024, 4},            // room for 256 + 0 fits the first block
      {{2000}, 4096, 4000},      // 2 x 2000 + 0 = 4000: the next power of two is 4096
      {{600, 600}, 2048, 1200},  // the second insert still finds room in the gap
      {{600, 700}, 4096, 2600},  // 1400 + 1200 = 2600 needs 4096
      {{1024}, 4096, 2048},      // exactly 2048 needed: strictly above gives 4096
  };
  ruxtest::in_child([&] {
    ruxtest::start_toolkit();
    for (const auto &c : cases) {
      RuxText *text = new_text();
      std::string all;
      for (ilvouint32 n : c.inserts) {
        std::string chars(n, 'x');
        rux_text_insert(text, nullptr, nullptr, nullptr, chars.c_str(), ilvoint(n));
        all += chars;
      }
      SCOPED_TRACE(all.size());
      EXPECT_EQ(text->text_capacity, c.capacity);
      EXPECT_EQ(text->slots_used, c.slots_used);
      EXPECT_EQ(rux_text_get_length(text), all.size());
      EXPECT_EQ(contents(text), all);
      destroy(text);
    }
  });
}

TEST(TextBuffer, EditsMoveTheBoundsAfterThem) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxText *text = new_text();
    rux_text_insert(text, nullptr, nullptr, nullptr, "0123456789", -1);
    RuxEditable *editable = ed(text);
    editable->selection_start_pos = 2;
    editable->selection_end_pos = 6;
    // Only the index is written. The edits that follow have to bring the mark's run and offset
    // into line with it, which mark_valid checks at the end.
    text->cursor_mark.index = 8;
    rux_text_set_point(text, 4);
    // Two characters at 4 push later positions back by 2, so 6 becomes 8 and 8 becomes 10, while 2
    // lies before the insert and stays.
    rux_text_insert(text, nullptr, nullptr, nullptr, "ab", -1);
    EXPECT_EQ(editable->selection_start_pos, 2u);
    EXPECT_EQ(editable->selection_end_pos, 8u);
    EXPECT_EQ(text->cursor_mark.index, 10u);
    // A deletion across a bound pulls it to the deletion's start.
    rux_text_set_point(text, 1);
    // Removes positions 1 to 3. The selection's start at 2 lies inside and falls to 1; its end and
    // the cursor lie behind and move by 3, from 8 to 5 and from 10 to 7.
    EXPECT_TRUE(rux_text_forward_delete(text, 3));
    EXPECT_EQ(editable->selection_start_pos, 1u);
    EXPECT_EQ(editable->selection_end_pos, 5u);
    EXPECT_EQ(text->cursor_mark.index, 7u);
    EXPECT_TRUE(mark_valid(text, text->cursor_mark));
    EXPECT_EQ(contents(text), "0ab456789");
    destroy(text);
  });
}

// Random edits in random colours against a string: the text, the run
// lengths and the two marks stay right after every step.
TEST(TextBuffer, RandomEditsKeepTextRunsAndMarks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxText *text = new_text();
    std::string model;
    // The fixed seed repeats the same sequence on each run, so the round number printed by a
    // failing check can be reached again.
    std::mt19937 random(40);
    NoxColor *colours[] = {nullptr, &red, &blue};
    for (int i = 0; i < 3000; i++) {
      ilvouint point = ilvouint(random() % (model.size() + 1));
      rux_text_set_point(text, point);
      // About two rounds in three insert, and an empty text always gets an insert, so the text
      // tends to grow and deletions have something to work on.
      if (random() % 3 != 0 || model.empty()) {
        std::string chars(random() % 7 + 1, char('a' + random() % 26));
        if (random() % 5 == 0) chars[0] = '\n';
        rux_text_insert(text, nullptr, colours[random() % 3], nullptr, chars.c_str(), -1);
        model.insert(point, chars);
        ASSERT_EQ(rux_text_get_point(text), point + chars.size());
      } else {
        ilvouint n = ilvouint(random() % 5 + 1);
        bool done = rux_text_forward_delete(text, n);
        // A deletion must succeed exactly when it fits behind the point. The string is shortened
        // only on success, since a refused one leaves the text as it was.
        ASSERT_EQ(done, point + n <= model.size());
        if (done) model.erase(point, n);
      }
      ASSERT_TRUE(mark_valid(text, text->point)) << i;
      ASSERT_TRUE(mark_valid(text, text->cursor_mark)) << i;
      ilvouint32 total = 0;
      for (IlvoList *node = text->properties_first; node; node = node->next) {
        ilvouint32 length = static_cast<RuxTextProperty *>(node->data)->length;
        // An emptied run has to leave the list; no mark could have a valid offset in it.
        ASSERT_GT(length, 0u);
        total += length;
        if (!node->next) {
          ASSERT_EQ(node, text->properties_last);
        }
      }
      ASSERT_EQ(total, model.size() + 1);
    }
    // The characters are compared once, after the last round; inside the loop the lengths, runs
    // and marks are checked.
    EXPECT_EQ(contents(text), model);
    destroy(text);
  });
}

TEST(TextBuffer, FontSetStyleSwitchesToWideCharacters) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxText *text = new_text();
    RuxStyle *style = rux_style_new();
    NoxFont *fontset = nox_fontset_load("fixed");
    ASSERT_NE(fontset, nullptr);
    // The style gives up its old font before the field is overwritten. The reference from loading
    // the font set passes to the style, so it is not released here.
    nox_font_unref(style->font);
    style->font = fontset;
    // The style is set while the text is still empty, ahead of the first insert. The widget keeps
    // its own hold on it, so the local reference can go.
    rux_widget_set_style(RUX_WIDGET(text), style);
    rux_style_unref(style);
    rux_text_insert(text, nullptr, nullptr, nullptr, "wide\ttext", 6);
    EXPECT_TRUE(text->wide_chars);
    // The same 1024 as for a small narrow text: the capacity counts characters, not bytes.
    EXPECT_EQ(text->text_capacity, 1024u);
    EXPECT_EQ(rux_text_get_length(text), 6u);
    EXPECT_EQ(contents(text), "wide\tt");
    rux_text_set_point(text, 2);
    rux_text_insert(text, nullptr, nullptr, nullptr, "--", -1);
    EXPECT_EQ(contents(text), "wi--de\tt");
    // Emptied again, the text stays wide.
    rux_text_set_point(text, 0);
    // Eight are the six characters of the first insert plus the two dashes, so the text is empty
    // afterwards.
    EXPECT_TRUE(rux_text_forward_delete(text, 8));
    rux_text_insert(text, nullptr, nullptr, nullptr, "x", -1);
    EXPECT_TRUE(text->wide_chars);
    EXPECT_EQ(contents(text), "x");
    destroy(text);
  });
}
