// The font catalogue: cutting and building font names, and the catalogue
// built from the fixture server's list of names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fontsel_test.h"
#include "ruxlib/widgets/dialogs/ruxfontselprivate.h"

// Font names are tested from the single string up to the whole catalogue. The FontNames tests cut
// fields out of a name, count its dashes and build names from parts. The FontCatalogue tests then
// load a catalogue, once from the server's list and once from a fixed array, and read it back
// through its flat arrays: a family points at a run of styles, a style at runs of pixel and point
// sizes, and both hold indexes into the value tables. Those indexes and runs must agree for any
// row to read correctly.
RUX_TEST_FONT_SERVER();

namespace {

using namespace rux_font_catalogue;

// These sit on the length limits: 64 characters is the longest inner field a valid name may have,
// 63 the longest that can be read out. The case table in Fields keeps a pointer into f63, so the
// string must outlive it.
const std::string x64(64, 'x');
const std::string f63(63, 'f');

TEST(FontNames, Fields) {
  const std::string name = "-Adobe-Times-Bold-I-Normal--14-140-75-75-P-77-ISO8859-1";
  struct Case {
    std::string name;
    int field;
    const char *text; // nullptr: unreadable
  };
  // Fields count from 0 and come back in lower case, an empty one as "(nil)". The charset is field
  // 12 and keeps its inner dash, "iso8859-1", so 13 is already out of range. "-a-b" ends after
  // field 1 and therefore has no weight.
  const Case cases[] = {
      {name, FIELD_FOUNDRY, "adobe"},
      {name, FIELD_FAMILY, "times"},
      {name, FIELD_SLANT, "i"},
      {name, FIELD_ADD_STYLE, "(nil)"},
      {name, FIELD_POINT_SIZE, "140"},
      {name, FIELD_AVERAGE_WIDTH, "77"},
      {name, FIELD_CHARSET, "iso8859-1"},
      {name, -1, nullptr},
      {name, 13, nullptr},
      {"-a-b", FIELD_WEIGHT, nullptr},
      {"-a-" + std::string(64, 'f') + "-c", FIELD_FAMILY, nullptr},
      {"-a-" + f63 + "-c", FIELD_FAMILY, f63.c_str()},
  };
  for (const Case &c : cases) {
    char buffer[FIELD_MAX];
    const char *text = font_name_field(c.name.c_str(), c.field, buffer);
    if (!c.text)
      EXPECT_EQ(text, nullptr) << c.name << " " << c.field;
    else
      EXPECT_STREQ(text, c.text) << c.name << " " << c.field;
  }
  char buffer[FIELD_MAX];
  // A field that is too long spoils only itself: field 1 is unreadable in this name, yet field 2
  // behind it still reads as "c".
  EXPECT_STREQ(font_name_field(("-a-" + std::string(64, 'f') + "-c").c_str(), 2, buffer), "c");
  EXPECT_EQ(font_name_field(nullptr, 0, buffer), nullptr);

  struct Xlfd {
    std::string name;
    bool is_xlfd;
  };
  // A valid name has exactly 14 dashes: a to m gives 13 and a to o gives 15, and both fail. An
  // inner field may have 64 characters but not 65, while the text after the last dash may be
  // longer. A name can thus be valid and still hold a field that font_name_field refuses.
  const Xlfd names[] = {
      {name, true},
      {"fixed", false},
      {"-a-b-c-d-e-f-g-h-i-j-k-l-m", false},
      {"-a-b-c-d-e-f-g-h-i-j-k-l-m-n-o", false},
      {"-a-" + x64 + "-c-d-e-f-g-h-i-j-k-l-m-n", true},
      {"-a-" + x64 + "x-c-d-e-f-g-h-i-j-k-l-m-n", false},
      {"-a-b-c-d-e-f-g-h-i-j-k-l-m-" + x64 + "x", true},
  };
  for (const Xlfd &n : names) EXPECT_EQ(font_name_is_xlfd(n.name.c_str()), n.is_xlfd) << n.name;
}

TEST(FontNames, BuildAndLongNames) {
  // The built name belongs to the caller and is freed after copying. A null result becomes
  // "(none)", so refusals compare like any other string.
  auto built = [](int size, int metric, const std::string &family) {
    char *name = font_name_build(size, metric, "adobe", family.c_str(), "bold", "i", "normal",
                                 "p", "iso8859-1");
    std::string result = name ? name : "(none)";
    ilvo_free(name);
    return result;
  };
  // The metric decides which slot takes the size: 140 goes into the point slot, which counts
  // tenths of a point, and 14 below goes into the pixel slot. The other size slot, the resolutions
  // and the average width stay "*".
  EXPECT_EQ(built(140, RUX_FONT_METRIC_POINTS, "times"),
            "-adobe-times-bold-i-normal-*-*-140-*-*-p-*-iso8859-1");
  EXPECT_EQ(built(14, RUX_FONT_METRIC_PIXELS, "times"),
            "-adobe-times-bold-i-normal-*-14-*-*-*-p-*-iso8859-1");
  // Zero and negative sizes give no name at all, whichever metric is used.
  EXPECT_EQ(built(0, RUX_FONT_METRIC_POINTS, "times"), "(none)");
  EXPECT_EQ(built(-3, RUX_FONT_METRIC_PIXELS, "times"), "(none)");
  // However long the parts, the whole name comes back.
  const std::string family(5000, 'f');
  EXPECT_EQ(built(2147483647, RUX_FONT_METRIC_PIXELS, family),
            "-adobe-" + family + "-bold-i-normal-*-2147483647-*-*-*-p-*-iso8859-1");

  // The lookup ignores case, and a code it does not know comes back unchanged, as "x" and "(nil)"
  // do.
  EXPECT_STREQ(font_slant_name("R"), "roman");
  EXPECT_STREQ(font_slant_name("ri"), "reverse italic");
  EXPECT_STREQ(font_slant_name("ot"), "other");
  EXPECT_STREQ(font_slant_name("x"), "x");
  EXPECT_STREQ(font_spacing_name("c"), "char cell");
  EXPECT_STREQ(font_spacing_name("M"), "monospaced");
  EXPECT_STREQ(font_spacing_name("(nil)"), "(nil)");
}

// One row of the expected catalogue: a family with its styles, each with
// its kinds and sizes.
struct StyleRow {
  // The order must follow the catalogue's style property indexes, because the actual row is filled
  // by counting p up from 0.
  std::vector<std::string> properties; // weight, slant, set width, spacing, charset
  // A mask of RUX_FONT_ bits, since one style can be available in several kinds.
  int font_types;
  std::vector<int> pixels, points;
};
struct FamilyRow {
  std::string family, foundry;
  std::vector<StyleRow> styles;
};

// A value table in byte order: how far each value is from the start
// depends on the order of the server's list.
std::string describe(const StyleRow &row) {
  // Flattening a row into one string lets whole styles be sorted and compared at once, and a
  // mismatch prints readably, for example "medium r normal c koi8-r" followed by its types,
  // "pixels 13 points 120".
  std::string text;
  for (const std::string &p : row.properties) text += p + " ";
  text += "types " + std::to_string(row.font_types) + " pixels";
  for (int size : row.pixels) text += " " + std::to_string(size);
  text += " points";
  for (int size : row.points) text += " " + std::to_string(size);
  return text;
}

std::vector<std::string> table(const FontCatalogue &catalogue, int property) {
  std::vector<std::string> values(catalogue.values[property].begin(),
                                  catalogue.values[property].end());
  // This must run before the sort: it checks that index 0 itself is "*", the value that stands in
  // for an unreadable property. Sorting would bring "*" to the front wherever it had been.
  EXPECT_EQ(values[0], "*");
  std::sort(values.begin(), values.end());
  return values;
}

// The fixture fonts (see fonts/fonts.dir), the scaled-bitmap names the
// server adds for each bitmap font, and the server's built-in font.
TEST(FontCatalogue, FromTheServersNames) {
  Display *display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  FontCatalogue catalogue;
  font_catalogue_load(catalogue, display);
  // Everything below reads the catalogue after the connection is closed, so its strings and sizes
  // must not depend on the display.
  XCloseDisplay(display);

  EXPECT_EQ(table(catalogue, FOUNDRY), (std::vector<std::string>{"*", "misc", "other", "test"}));
  EXPECT_EQ(table(catalogue, WEIGHT), (std::vector<std::string>{"*", "bold", "medium"}));
  EXPECT_EQ(table(catalogue, SLANT), (std::vector<std::string>{"*", "o", "r"}));
  EXPECT_EQ(table(catalogue, SET_WIDTH),
            (std::vector<std::string>{"*", "normal", "semicondensed"}));
  EXPECT_EQ(table(catalogue, SPACING), (std::vector<std::string>{"*", "c", "p"}));
  EXPECT_EQ(table(catalogue, CHARSET), (std::vector<std::string>{"*", "iso8859-1", "jisx0208.1983-0", "koi8-r"}));

  // Pixel and point sizes are collected separately and need not pair up: "alpha" from "test" has
  // pixels 12 and 13 but only 120 points, while "fixed" has one pixel size and two point sizes.
  const int B = RUX_FONT_BITMAP, S = RUX_FONT_SCALABLE, SB = RUX_FONT_SCALABLE_BITMAP;
  // Not listed: "odd" and "huge" at 99999 pixels (sizes that are no
  // numbers of 16 bits), "short" (13 dashes), the 65-character family (no
  // XLFD name) and the 64-character one (an unreadable family).  The
  // 64-character weight of "gamma" reads as "*".
  const std::vector<FamilyRow> expected = {
      {"alpha", "other", {{{"medium", "r", "normal", "c", "iso8859-1"}, B | SB, {13}, {120}}}},
      {"alpha",
       "test",
       {{{"medium", "r", "normal", "c", "iso8859-1"}, B | SB, {12, 13}, {120}},
        {{"medium", "r", "normal", "c", "koi8-r"}, B | SB, {13}, {120}},
        {{"bold", "r", "normal", "p", "iso8859-1"}, B | SB, {14}, {140}}}},
      {"beta",
       "test",
       {{{"medium", "r", "normal", "p", "iso8859-1"}, S, {}, {}},
        {{"medium", "o", "normal", "p", "iso8859-1"}, S, {}, {}}}},
      {"fixed",
       "misc",
       {{{"medium", "r", "semicondensed", "c", "iso8859-1"}, B | SB, {13}, {100, 120}}}},
      {"gamma", "test", {{{"*", "r", "normal", "c", "iso8859-1"}, B | SB, {12}, {120}}}},
      {"huge", "test", {{{"medium", "r", "normal", "c", "iso8859-1"}, SB, {}, {}}}},
      {"kanji", "test", {{{"medium", "r", "normal", "c", "jisx0208.1983-0"}, B | SB, {13}, {120}}}},
  };
  // Stops here on a wrong count, since the loop indexes families by the expected rows. Those rows
  // are sorted by family, then foundry.
  ASSERT_EQ(catalogue.family_count(), int(expected.size()));
  int style_total = 0;
  for (size_t f = 0; f < expected.size(); f++) {
    const FontFamilyEntry &family = catalogue.families[f];
    const FamilyRow &want = expected[f];
    EXPECT_STREQ(family.family, want.family.c_str()) << f;
    EXPECT_STREQ(catalogue.values[FOUNDRY][family.foundry], want.foundry.c_str()) << f;
    // Styles of all families lie in one array without gaps, so each family starts where the
    // previous ones end. With 1, 3 and 2 styles in the first three, "fixed" must start at 6.
    EXPECT_EQ(family.first_style, style_total) << f;
    // The styles of a family come in the order of the server's list.
    std::vector<std::string> styles, wanted;
    for (int s = 0; s < family.style_count; s++, style_total++) {
      const FontStyleEntry &style = catalogue.styles[size_t(style_total)];
      StyleRow row;
      for (int p = 0; p < RUX_NUM_STYLE_PROPERTIES; p++)
        row.properties.push_back(catalogue.values[p][style.properties[p]]);
      row.font_types = style.font_types;
      // Sizes of all styles share one array per unit, and a style owns only the run given by its
      // first index and count.
      row.pixels.assign(catalogue.pixel_sizes.begin() + style.first_pixel_size,
                        catalogue.pixel_sizes.begin() + style.first_pixel_size +
                            style.pixel_size_count);
      row.points.assign(catalogue.point_sizes.begin() + style.first_point_size,
                        catalogue.point_sizes.begin() + style.first_point_size +
                            style.point_size_count);
      styles.push_back(describe(row));
    }
    for (const StyleRow &row : want.styles) wanted.push_back(describe(row));
    std::sort(styles.begin(), styles.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(styles, wanted) << want.family << " (" << want.foundry << ")";
  }
  // Ten styles are counted over the seven families, so this also catches styles that belong to no
  // family.
  EXPECT_EQ(catalogue.style_count(), style_total);
  // The two entries of one family name share its string.
  EXPECT_EQ(catalogue.families[0].family, catalogue.families[1].family);

  struct Find {
    const char *family, *foundry;
    // -1 means not found. -2 is this table's own mark for "either alpha entry": "misc" is a known
    // foundry but has no "alpha", so the search falls back to the family name, and which entry it
    // picks is left open.
    int index;
  };
  const Find finds[] = {{"alpha", "other", 0}, {"alpha", "test", 1}, {"fixed", "misc", 3},
                        {"huge", "test", 5},   {"alpha", "misc", -2}, {"zeta", "test", -1},
                        {"fixed", "*", 3}};
  for (const Find &find : finds) {
    int foundry = font_catalogue_find_value(catalogue.values[FOUNDRY], find.foundry);
    int index = font_catalogue_find_family(catalogue, find.family, ilvouint16(foundry));
    if (find.index == -2)
      EXPECT_TRUE(index == 0 || index == 1) << find.family << " " << find.foundry;
    else
      EXPECT_EQ(index, find.index) << find.family << " " << find.foundry;
  }
}

// Names given straight to the builder: a family from two foundries, sizes
// filed out of order and twice, both scalable kinds.
TEST(FontCatalogue, FromAList) {
  // Only 12 and 14 count as pixel sizes: "014" reads as a second 14, 65536 does not fit 16 bits,
  // and an empty field is no number. Zero sizes mark a scalable font, and with resolutions of 100
  // rather than 0 a scalable bitmap.
  const char *names[] = {
      "-b-face-medium-r-normal--14-140-75-75-p-80-iso8859-1",
      "-a-face-medium-r-normal--14-140-75-75-p-80-iso8859-1",
      "-b-face-medium-r-normal--12-120-75-75-p-70-iso8859-1",
      "-b-face-medium-r-normal--14-140-75-75-p-80-iso8859-1",
      "-b-face-medium-r-normal--0-0-0-0-p-0-iso8859-1",
      "-b-face-medium-i-normal--0-0-100-100-p-0-iso8859-1",
      "-b-face-medium-r-normal--014-140-75-75-p-80-iso8859-1",
      "-b-face-medium-r-normal--65536-140-75-75-p-80-iso8859-1",
      "-b-face-medium-r-normal---140-75-75-p-80-iso8859-1",
      nullptr,
  };
  FontCatalogue catalogue;
  // The count includes the closing nullptr, so the builder is handed a null entry and has to pass
  // over it.
  font_catalogue_build(catalogue, names, int(std::size(names)));
  ASSERT_EQ(catalogue.family_count(), 2);
  // Foundry "a" comes first although the list opens with "b": families are sorted, while the
  // styles within one keep list order.
  EXPECT_STREQ(catalogue.values[FOUNDRY][catalogue.families[0].foundry], "a");
  EXPECT_STREQ(catalogue.values[FOUNDRY][catalogue.families[1].foundry], "b");
  const FontFamilyEntry &b = catalogue.families[1];
  ASSERT_EQ(b.style_count, 2);
  const FontStyleEntry &roman = catalogue.styles[size_t(b.first_style)];
  const FontStyleEntry &italic = catalogue.styles[size_t(b.first_style + 1)];
  // Separate names add their kinds to one style: the sized names give the bitmap bit, the all-zero
  // one the scalable bit.
  EXPECT_EQ(roman.font_types, RUX_FONT_BITMAP | RUX_FONT_SCALABLE);
  EXPECT_EQ(italic.font_types, RUX_FONT_SCALABLE_BITMAP);
  ASSERT_EQ(roman.pixel_size_count, 2);
  // The list gives 14 before 12, so ascending order here shows the sizes were sorted as well as
  // stripped of repeats.
  EXPECT_EQ(catalogue.pixel_sizes[size_t(roman.first_pixel_size)], 12);
  EXPECT_EQ(catalogue.pixel_sizes[size_t(roman.first_pixel_size) + 1], 14);
  ASSERT_EQ(roman.point_size_count, 2);
  EXPECT_EQ(catalogue.point_sizes[size_t(roman.first_point_size)], 120);
  EXPECT_EQ(catalogue.point_sizes[size_t(roman.first_point_size) + 1], 140);
  // The zero in a scalable name sets only the kind and is never filed as a size.
  EXPECT_EQ(italic.pixel_size_count, 0);
}

}  // namespace
