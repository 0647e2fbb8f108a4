// Fonts and font sets: loading and sharing through the id table, ref and
// unref, ids and equality, and every width, extents, measure and height
// call for single-byte fonts, two-byte fonts and font sets.  Core-font
// metrics are checked against what xlsfonts reports for the installed
// fonts.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "layer_child.h"
#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

// Checks the layer's font calls against two references: the metrics xlsfonts prints for a font
// and, for font sets, the same text measured with a core font. Where a Listing is used, list_font
// fills it before in_child is entered, and the body captures it by reference. Each in_child body
// calls start_layer before it loads a font, since loading needs the layer's display connection,
// and gives back what it loaded with nox_font_unref. Calls that should be refused run under a
// LogCapture, which shows the message they log.
RUX_TEST_X_SERVER();

using noxtest::in_child;

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

constexpr const char *kSymbol = "-adobe-symbol-medium-r-normal--12-120-75-75-p-74-adobe-fontspecific";
constexpr const char *kKorean = "-daewoo-gothic-medium-r-normal--16-120-100-100-c-160-ksc5601.1987-0";
constexpr const char *kLatin1 = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";

// The field order is that of the columns list_font reads, because it fills the struct by position.
// The layer's extents calls hand out their values in another order, the left bearing first and the
// width third.
struct Metrics {
  int width, lbearing, rbearing, ascent, descent;
};

// Compares all five fields. Besides the checks, the single-byte test uses it against an all-zero
// Metrics to find characters that have no glyph.
bool operator==(const Metrics &a, const Metrics &b) {
  return a.width == b.width && a.lbearing == b.lbearing && a.rbearing == b.rbearing &&
         a.ascent == b.ascent && a.descent == b.descent;
}

// Lets a failed EXPECT_EQ print the five numbers by name instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Metrics &m) {
  return os << "{w " << m.width << " l " << m.lbearing << " r " << m.rbearing << " a "
            << m.ascent << " d " << m.descent << "}";
}

// What xlsfonts says of a font: its ascent and descent and the metrics of
// every character, by code.
struct Listing {
  int ascent = 0, descent = 0, default_char = 0;
  // The key of a two-byte character is its row and column together, so row 0x21 and column 0x3a
  // give 0x213a. Reading a missing code with [] adds it with zero metrics, which is why the tests
  // check that the listing holds what they rely on.
  std::map<int, Metrics> chars;
};

// Runs xlsfonts and picks the numbers out of its text. The name stands in single quotes for the
// shell, so it must not hold a single quote itself. If the pipe can't be opened the listing comes
// back empty, with no error of its own.
Listing list_font(const std::string &name) {
  Listing listing;
  std::string command = "xlsfonts -display " + display() + " -lll -fn '" + name + "'";
  std::FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return listing;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    int code, w, l, r, a, d;
    // Each line is tried against all four patterns, and one that does not fit changes nothing in
    // the listing. The blank that opens a pattern matches an indent of whatever length.
    if (std::sscanf(line, " ascent: %d", &a) == 1) listing.ascent = a;
    if (std::sscanf(line, " descent: %d", &d) == 1) listing.descent = d;
    if (std::sscanf(line, " default char: %x", &code) == 1) listing.default_char = code;
    // The decimal code in parentheses is read past with %*d and not counted, so a full match is
    // six: the code and its five metrics.
    if (std::sscanf(line, " 0x%x (%*d) %d %d %d %d %d", &code, &w, &l, &r, &a, &d) == 6)
      listing.chars[code] = {w, l, r, a, d};
  }
  pclose(pipe);
  return listing;
}

// Passes the addresses in the layer's order, not that of the fields. The metrics start at zero, so
// a call that writes nothing yields an all-zero result. The length counts bytes: 2 is one
// character in a two-byte font.
Metrics extents_of(NoxFont *font, const char *text, int length) {
  Metrics m{};
  nox_text_extents(font, text, length, &m.lbearing, &m.rbearing, &m.width, &m.ascent,
                   &m.descent);
  return m;
}

// The same for wide text, where the length counts NoxWChar elements and not bytes.
Metrics extents_of_wc(NoxFont *font, const NoxWChar *text, int length) {
  Metrics m{};
  nox_text_extents_wc(font, text, length, &m.lbearing, &m.rbearing, &m.width, &m.ascent,
                      &m.descent);
  return m;
}

TEST(Font, SingleByteMetricsMatchTheServer) {
  for (const char *name : {"fixed", kSymbol}) {
    Listing listing = list_font(name);
    // Without this check an empty listing would let the loop over its characters pass with nothing
    // compared.
    ASSERT_FALSE(listing.chars.empty()) << name;
    in_child([&] {
      noxtest::start_layer(display());
      NoxFont *font = nox_font_load(name);
      ASSERT_NE(font, nullptr) << name;
      EXPECT_EQ(font->type, NOX_FONT_FONT);
      EXPECT_EQ(font->ascent, listing.ascent);
      EXPECT_EQ(font->descent, listing.descent);
      for (const auto &[code, m] : listing.chars) {
        // A char holds one byte, so a code such as 0x141 would be cut to 0x41 and compared with
        // the wrong metrics.
        if (code > 0xff) continue;
        char c = char(code);
        EXPECT_EQ(nox_char_width(font, c), m.width) << name << " " << code;
        // The bits above the low byte must not count: for 'A' the call gets 0x4241 and must still
        // give the width of 0x41.
        EXPECT_EQ(nox_char_width_wc(font, NoxWChar(0x4200 | code)), m.width) << code;
        // Text made of a character the font lacks shows its default one.
        if (m == Metrics{}) continue;
        EXPECT_EQ(extents_of(font, &c, 1), m) << name << " " << code;
        EXPECT_EQ(nox_char_measure(font, c), m.rbearing);
        EXPECT_EQ(nox_char_height(font, c), m.ascent + m.descent);
      }
      // A string: advances add up, the ink spans from the first character's
      // left bearing to the last one's right edge.
      const char *text = "AB!";
      Metrics a = listing.chars['A'], b = listing.chars['B'], bang = listing.chars['!'];
      int width = a.width + b.width + bang.width;
      EXPECT_EQ(nox_string_width(font, text), width);
      EXPECT_EQ(nox_text_width(font, "AB!zzz", 3), width);
      const NoxWChar wide[] = {'A', 'B', '!'};
      EXPECT_EQ(nox_text_width_wc(font, wide, 3), width);
      Metrics whole = extents_of(font, text, 3);
      EXPECT_EQ(whole.width, width);
      EXPECT_EQ(whole.lbearing, a.lbearing);
      // With advances of 6 and 6 and a last right bearing of 4, the ink would end at 16. The sum
      // holds only while no earlier character reaches farther right than the last one.
      EXPECT_EQ(whole.rbearing, a.width + b.width + bang.rbearing);
      EXPECT_EQ(whole.ascent, std::max({a.ascent, b.ascent, bang.ascent}));
      EXPECT_EQ(extents_of_wc(font, wide, 3), whole);
      Metrics by_string{};
      nox_string_extents(font, text, &by_string.lbearing, &by_string.rbearing, &by_string.width,
                         &by_string.ascent, &by_string.descent);
      EXPECT_EQ(by_string, whole);
      EXPECT_EQ(nox_string_measure(font, text), whole.rbearing);
      EXPECT_EQ(nox_text_measure(font, text, 3), whole.rbearing);
      EXPECT_EQ(nox_string_height(font, text), whole.ascent + whole.descent);
      EXPECT_EQ(nox_text_height(font, text, 3), whole.ascent + whole.descent);
      nox_font_unref(font);
    });
  }
}

TEST(Font, CharacterOutsideTheRangeTakesTheDefault) {
  Listing listing = list_font(kSymbol);
  // Without the default character in the listing, the lookup below would quietly expect a width of
  // 0.
  ASSERT_TRUE(listing.chars.count(listing.default_char));
  in_child([&] {
    noxtest::start_layer(display());
    NoxFont *font = nox_font_load(kSymbol);
    ASSERT_NE(font, nullptr);
    // The font starts at 0x20: 0x10 is drawn as its default character.
    EXPECT_EQ(nox_char_width(font, 0x10), listing.chars[listing.default_char].width);
    nox_font_unref(font);
  });
}

TEST(Font, TwoByteFontsReadPairs) {
  Listing listing = list_font(kKorean);
  ASSERT_TRUE(listing.chars.count(0x213a));
  in_child([&] {
    noxtest::start_layer(display());
    NoxFont *font = nox_font_load(kKorean);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->ascent, listing.ascent);
    // Each pair is the row byte and then the column byte, so these six bytes are 0x213a, 0x213b
    // and 0x213c.
    const char pairs[] = {0x21, 0x3a, 0x21, 0x3b, 0x21, 0x3c};
    int width = 0;
    for (int code : {0x213a, 0x213b, 0x213c}) width += listing.chars[code].width;
    EXPECT_EQ(nox_text_width(font, pairs, 6), width) << "six bytes are three characters";
    // Five bytes make two whole pairs, and the odd byte at the end adds no width.
    EXPECT_EQ(nox_text_width(font, pairs, 5), width - listing.chars[0x213c].width);
    Metrics one = extents_of(font, pairs, 2);
    EXPECT_EQ(one, listing.chars[0x213a]);
    EXPECT_EQ(nox_text_measure(font, pairs, 2), listing.chars[0x213a].rbearing);
    EXPECT_EQ(nox_text_height(font, pairs, 2),
              listing.chars[0x213a].ascent + listing.chars[0x213a].descent);

    // Wide text has no width in a two-byte font, and no extents.
    const NoxWChar wide[] = {0x213a};
    EXPECT_EQ(nox_text_width_wc(font, wide, 1), 0);
    ruxtest::LogCapture log;
    // Filled with -7 rather than 0, so that an output the call wrote as zero can be told from one
    // it never touched.
    Metrics untouched{-7, -7, -7, -7, -7};
    Metrics got = untouched;
    nox_text_extents_wc(font, wide, 1, &got.lbearing, &got.rbearing, &got.width, &got.ascent,
                        &got.descent);
    EXPECT_EQ(got, untouched);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "`(xfont->min_byte1 == 0) && (xfont->max_byte1 == 0)'"))
        << log.dump();
    // A single byte is measured as a character of row 0, which this font
    // lacks: the default character.
    int default_width = listing.chars[listing.default_char].width;
    EXPECT_EQ(nox_char_width(font, 'A'), default_width);
    EXPECT_EQ(nox_char_width_wc(font, 0x2141), default_width);
    nox_font_unref(font);
  });
}

TEST(Font, LoadingSharingAndReferences) {
  in_child([] {
    noxtest::start_layer(display());
    EXPECT_EQ(nox_font_load("no-such-font-anywhere"), nullptr);
    NoxFont *a = nox_font_load("fixed");
    NoxFont *b = nox_font_load("fixed");
    ASSERT_TRUE(a && b);
    // The server gives every load its own id: two records, each in the
    // id table under its id.
    EXPECT_NE(nox_font_id(a), nox_font_id(b));
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(nox_font_id(a))), a);
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(nox_font_id(b))), b);
    EXPECT_TRUE(nox_font_equal(a, a));
    EXPECT_FALSE(nox_font_equal(a, b));

    EXPECT_EQ(nox_font_ref(a), a);
    EXPECT_EQ(nox_font_private(a)->ref_count, 2);
    // Taken while the font is still there, because the last unref below ends the record and the
    // table must be asked for the id afterwards.
    ilvouint32 id = ilvouint32(nox_font_id(a));
    // NextRequest is the serial number the next X request will get, so an unchanged value proves
    // that nothing was sent. The load and the ref make two references: the first unref sends
    // nothing, the second closes the font.
    unsigned long before = NextRequest(nox_display);
    nox_font_unref(a);
    EXPECT_EQ(NextRequest(nox_display), before);
    EXPECT_EQ(nox_xid_table_lookup(id), a);
    nox_font_unref(a);
    EXPECT_EQ(NextRequest(nox_display), before + 1) << "one CloseFont";
    EXPECT_EQ(nox_xid_table_lookup(id), nullptr);

    NoxFont *set = nox_fontset_load("fixed");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->type, NOX_FONT_FONTSET);
    // A set stands for several X fonts and has no id of its own, so the layer answers 0.
    EXPECT_EQ(nox_font_id(set), 0);
    EXPECT_TRUE(nox_font_equal(set, set));
    EXPECT_FALSE(nox_font_equal(set, b));
    nox_font_unref(set);
    nox_font_unref(b);
  });
}

TEST(Font, FontSetMeasuresLogically) {
  in_child([] {
    noxtest::start_layer(display());
    NoxFont *set = nox_fontset_load(kLatin1);
    NoxFont *core = nox_font_load(kLatin1);
    ASSERT_TRUE(set && core);
    EXPECT_EQ(set->ascent, core->ascent);
    EXPECT_EQ(set->descent, core->descent);
    const char *text = "Wj.";
    const NoxWChar wide[] = {'W', 'j', '.'};
    // The font name gives a character cell 6 pixels wide (c-60, in tenths of a pixel), so three
    // characters come to 18.
    int width = nox_string_width(core, text);
    EXPECT_EQ(nox_string_width(set, text), width);
    EXPECT_EQ(nox_text_width(set, "Wj.xx", 3), width);
    EXPECT_EQ(nox_text_width_wc(set, wide, 3), width);
    EXPECT_EQ(nox_char_width(set, 'W'), nox_char_width(core, 'W'));
    EXPECT_EQ(nox_char_width_wc(set, 'W'), nox_char_width(core, 'W'));

    // The ink is the core font's; the width and the height are logical.
    Metrics ink = extents_of(core, text, 3);
    EXPECT_EQ(extents_of(set, text, 3), ink);
    EXPECT_EQ(extents_of_wc(set, wide, 3), ink);
    // For a core font measure gives the right edge of the ink, but for a set it gives the advance
    // width.
    EXPECT_EQ(nox_text_measure(set, text, 3), width);
    EXPECT_EQ(nox_string_measure(set, text), width);
    EXPECT_EQ(nox_text_height(set, text, 3), set->ascent + set->descent);
    EXPECT_EQ(nox_char_height(set, '.'), set->ascent + set->descent);
    nox_font_unref(core);
    nox_font_unref(set);
  });
}

TEST(Font, MissingCharsetsAreReported) {
  in_child([] {
    noxtest::start_layer(display());
    {
      // The C locale needs ISO8859-1, which a Korean font lacks: no set.
      ruxtest::LogCapture log;
      EXPECT_EQ(nox_fontset_load(kKorean), nullptr);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "Missing charsets in FontSet creation\n"));
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "    ISO8859-1\n")) << log.dump();
    }
    // In a UTF-8 locale a set is made from what there is, with a warning
    // for each charset nothing covers; its ascent is its fonts' largest.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    // A new capture, so that the messages of the failed load above can't satisfy the checks below.
    ruxtest::LogCapture log;
    NoxFont *set = nox_fontset_load(
        "-misc-fixed-medium-r-normal--13-*,-daewoo-gothic-medium-r-normal--16-*");
    ASSERT_NE(set, nullptr) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "Missing charsets in FontSet creation\n"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "    GB2312.1980-0\n")) << log.dump();
    EXPECT_EQ(set->ascent, 14);
    EXPECT_EQ(set->descent, 2);
    // Multibyte text of the locale: a two-byte UTF-8 character is one
    // character of the 7-pixel font.
    EXPECT_EQ(nox_string_width(set, "\xc3\xa9t\xc3\xa9"), 21);
    const NoxWChar wide[] = {0xe9, 't', 0xe9};
    EXPECT_EQ(nox_text_width_wc(set, wide, 3), 21);
    // The set is released before the locale it was made in is changed back.
    nox_font_unref(set);
    std::setlocale(LC_ALL, "C");
  });
}

TEST(Font, ArgumentChecks) {
  in_child([] {
    noxtest::start_layer(display());
    NoxFont *font = nox_font_load("fixed");
    const NoxWChar wide[] = {'a'};
    struct Check {
      std::function<ilvoint()> call;
      const char *expression;
    };
    // Where both pointers are NULL the message about the font is expected, so the font has to be
    // checked before the text.
    const Check checks[] = {
        {[] { return nox_string_width(NULL, "a"); }, "font != NULL"},
        {[&] { return nox_string_width(font, NULL); }, "string != NULL"},
        {[&] { return nox_text_width(font, NULL, 1); }, "text != NULL"},
        {[] { return nox_text_width_wc(NULL, NULL, 1); }, "font != NULL"},
        {[] { return nox_char_width(NULL, 'a'); }, "font != NULL"},
        {[] { return nox_char_width_wc(NULL, 'a'); }, "font != NULL"},
        {[&] { return nox_text_measure(font, NULL, 1); }, "text != NULL"},
        {[] { return nox_string_measure(NULL, "a"); }, "font != NULL"},
        {[] { return nox_char_measure(NULL, 'a'); }, "font != NULL"},
        {[&] { return nox_text_height(font, NULL, 1); }, "text != NULL"},
        {[&] { return nox_string_height(font, NULL); }, "string != NULL"},
        {[] { return nox_char_height(NULL, 'a'); }, "font != NULL"},
    };
    // Each call gets its own capture, so the count of one belongs to that call alone. The answer
    // -1 tells a refused call from text of zero width.
    for (const Check &c : checks) {
      ruxtest::LogCapture log;
      EXPECT_EQ(c.call(), -1) << c.expression;
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << log.dump();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + c.expression + "'"))
          << log.dump();
    }
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_font_load(NULL), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`font_name != NULL'"));
    EXPECT_EQ(nox_font_equal(NULL, font), FALSE);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`fonta != NULL'"));
    EXPECT_EQ(nox_font_equal(font, NULL), FALSE);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`fontb != NULL'"));
    log.clear();
    // Extents with no outputs compute nothing visible and do not fail.
    nox_text_extents(font, "abc", 3, NULL, NULL, NULL, NULL, NULL);
    nox_text_extents_wc(font, wide, 1, NULL, NULL, NULL, NULL, NULL);
    nox_string_extents(font, "abc", NULL, NULL, NULL, NULL, NULL);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
    nox_text_extents(NULL, "abc", 3, NULL, NULL, NULL, NULL, NULL);
    nox_string_extents(font, NULL, NULL, NULL, NULL, NULL, NULL);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
    nox_font_unref(font);
  });
}

TEST(FontDeathTest, UnknownTypeEndsTheProgram) {
  in_child([] {
    noxtest::start_layer(display());
    NoxFont *font = nox_font_load("fixed");
    font->type = NoxFontType(7);
    // EXPECT_DEATH runs the unref in a process of its own, so the font is still held here. The
    // type has to be put back before the real unref, which would otherwise end this process too.
    EXPECT_DEATH(nox_font_unref(font), "unknown font type.");
    font->type = NOX_FONT_FONT;
    nox_font_unref(font);
  });
}

}  // namespace
