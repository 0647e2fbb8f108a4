// The font catalogue: an index of the fonts an X server offers, built from
// its list of X logical font description (XLFD) names, and the functions
// that cut such a name into fields and build one from parts.  Not
// installed.
//
// An XLFD name has 14 dashes and 13 fields (the last, the charset, is the
// registry and the encoding together):
//   -foundry-family-weight-slant-setwidth-addstyle-pixels-points-resx-resy-spacing-avgwidth-registry-encoding
// The catalogue groups the names into families (one per family name and
// foundry, sorted by both) and each family into styles (one per weight,
// slant, set width, spacing and charset).  A style records the kinds of
// font met for it and, for bitmap fonts, the ascending runs of its pixel
// and point sizes in two arrays shared by all styles.  Property values are
// interned into six tables of lower-case strings, each starting with "*",
// so that styles and filters hold small indices.
//
// Names from the server are outside data: every field is read with its
// length checked, the size fields must be decimal numbers that fit the
// 16-bit size arrays, and a name that fails is skipped.
#pragma once

#include <X11/Xlib.h>
#include <libintl.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/widgets/dialogs/ruxfontsel.h"

namespace rux_font_catalogue {

enum Field {
  FIELD_FOUNDRY,
  FIELD_FAMILY,
  FIELD_WEIGHT,
  FIELD_SLANT,
  FIELD_SET_WIDTH,
  FIELD_ADD_STYLE,
  FIELD_PIXEL_SIZE,
  FIELD_POINT_SIZE,
  FIELD_RESOLUTION_X,
  FIELD_RESOLUTION_Y,
  FIELD_SPACING,
  FIELD_AVERAGE_WIDTH,
  FIELD_CHARSET
};

// The labels of the fields, translated when shown.
inline const char *const field_labels[RUX_NUM_FONT_FIELDS] = {
    "Foundry:",     "Family:",       "Weight:",       "Slant:",       "Set Width:",
    "Add Style:",   "Pixel Size:",   "Point Size:",   "Resolution X:", "Resolution Y:",
    "Spacing:",     "Average Width:", "Charset:"};

enum Property { WEIGHT, SLANT, SET_WIDTH, SPACING, CHARSET, FOUNDRY };

// The field each property is read from.
inline constexpr int property_fields[RUX_NUM_FONT_PROPERTIES] = {
    FIELD_WEIGHT, FIELD_SLANT, FIELD_SET_WIDTH, FIELD_SPACING, FIELD_CHARSET, FIELD_FOUNDRY};

// The longest field a name may have, and the buffer a readable field
// (one character shorter) is copied into.
inline constexpr size_t FIELD_MAX = 64;
inline constexpr int MAX_FONTS = 32767;

// A scratch bit of FontStyleEntry::font_types: the style is left out of
// the style list being built.
inline constexpr ilvouint8 STYLE_NOT_LISTED = 0x80;

struct FontFamilyEntry {
  const char *family; // shared by the entries of one family name
  ilvouint16 foundry; // index into the foundry table
  ilvoint32 first_style;
  ilvouint16 style_count;
};

struct FontStyleEntry {
  ilvouint16 properties[RUX_NUM_STYLE_PROPERTIES];
  ilvoint32 first_pixel_size;
  ilvouint16 pixel_size_count;
  ilvoint32 first_point_size; // tenths of a point
  ilvouint16 point_size_count;
  ilvouint8 font_types; // RuxFontType bits, and STYLE_NOT_LISTED
};

struct FontCatalogue {
  std::vector<FontFamilyEntry> families;
  std::vector<FontStyleEntry> styles;
  std::vector<ilvouint16> pixel_sizes;
  std::vector<ilvouint16> point_sizes;
  // Per property, the distinct values met; entry 0 is "*".
  std::vector<const char *> values[RUX_NUM_FONT_PROPERTIES];
  // Where the family names and values live; a deque never moves them.
  std::deque<std::string> strings;

  FontCatalogue() {
    for (auto &table : values) table.push_back("*");
  }
  FontCatalogue(const FontCatalogue &) = delete;
  FontCatalogue &operator=(const FontCatalogue &) = delete;

  int family_count() const { return int(families.size()); }
  int style_count() const { return int(styles.size()); }
  const char *intern(const char *text) { return strings.emplace_back(text).c_str(); }
};

// TRUE when the name has exactly 14 dashes and no field before a dash is
// longer than FIELD_MAX.
inline bool font_name_is_xlfd(const char *name) {
  int dashes = 0;
  size_t length = 0;
  for (const char *p = name; *p; p++) {
    if (*p == '-') {
      if (length > FIELD_MAX) return false;
      dashes++;
      length = 0;
    } else {
      length++;
    }
  }
  return dashes == 14;
}

// Copies field 0 to 12 of the name into the buffer, lower-cased; an empty
// field reads "(nil)".  NULL for a NULL name, a field the name does not
// have, or a field that does not fit.
inline char *font_name_field(const char *name, int field, char buffer[FIELD_MAX]) {
  if (!name || field < 0 || field >= RUX_NUM_FONT_FIELDS) return nullptr;
  const char *start = name;
  for (int dash = 0; dash <= field; dash++) {
    start = std::strchr(start, '-');
    if (!start) return nullptr;
    start++;
  }
  const char *end = std::strchr(start, '-');
  if (end && field == FIELD_CHARSET) end = std::strchr(end + 1, '-');
  size_t length = end ? size_t(end - start) : std::strlen(start);
  if (length >= FIELD_MAX) return nullptr;
  if (length == 0) {
    std::strcpy(buffer, "(nil)");
    return buffer;
  }
  for (size_t i = 0; i < length; i++)
    buffer[i] = char(std::tolower(static_cast<unsigned char>(start[i])));
  buffer[length] = '\0';
  return buffer;
}

// A size or resolution field as a number that fits 16 bits; -1 when the
// field is missing, not a plain decimal number, or too large.
inline int font_name_number(const char *name, int field) {
  char buffer[FIELD_MAX];
  const char *text = font_name_field(name, field, buffer);
  if (!text || !*text) return -1;
  int value = 0;
  for (const char *p = text; *p; p++) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    if (value > 0xFFFF) return -1;
  }
  return value;
}

// The sizes and the kind of font a name stands for.
struct FontNameSizes {
  int pixels;
  int points;
  RuxFontType kind;
};

// FALSE when one of the four number fields is malformed.
inline bool font_name_sizes(const char *name, FontNameSizes *sizes) {
  int pixels = font_name_number(name, FIELD_PIXEL_SIZE);
  int points = font_name_number(name, FIELD_POINT_SIZE);
  int res_x = font_name_number(name, FIELD_RESOLUTION_X);
  int res_y = font_name_number(name, FIELD_RESOLUTION_Y);
  if (pixels < 0 || points < 0 || res_x < 0 || res_y < 0) return false;
  sizes->pixels = pixels;
  sizes->points = points;
  if (pixels || points)
    sizes->kind = RUX_FONT_BITMAP;
  else if (res_x == 0 && res_y == 0)
    sizes->kind = RUX_FONT_SCALABLE;
  else
    sizes->kind = RUX_FONT_SCALABLE_BITMAP;
  return true;
}

// The first index of the table whose string equals text; 0 when none.
inline int font_catalogue_find_value(const std::vector<const char *> &table, const char *text) {
  for (size_t i = 0; i < table.size(); i++)
    if (std::strcmp(table[i], text) == 0) return int(i);
  return 0;
}

// The index of the name's value of the property, added to its table when
// new; 0 when the field cannot be read.
inline ilvouint16 font_catalogue_value_index(FontCatalogue &catalogue, int property,
                                            const char *name) {
  char buffer[FIELD_MAX];
  const char *value = font_name_field(name, property_fields[property], buffer);
  if (!value) return 0;
  std::vector<const char *> &table = catalogue.values[property];
  for (size_t i = 0; i < table.size(); i++)
    if (std::strcmp(table[i], value) == 0) return ilvouint16(i);
  if (table.size() > 0xFFFF) return 0;
  table.push_back(catalogue.intern(value));
  return ilvouint16(table.size() - 1);
}

// Binary search by family name, then foundry name.  The result is the
// entry's index when found; otherwise -1, with *insert the place a new
// entry goes and *same_name a family string of that name met on the way
// (or NULL).
inline int font_catalogue_search(const FontCatalogue &catalogue, const char *family,
                                 ilvouint16 foundry, int *insert, const char **same_name,
                                 int *last_same) {
  const char *foundry_name = catalogue.values[FOUNDRY][foundry];
  int lower = 0, upper = catalogue.family_count() - 1;
  *same_name = nullptr;
  *last_same = -1;
  while (lower <= upper) {
    int middle = (lower + upper) / 2;
    const FontFamilyEntry &entry = catalogue.families[size_t(middle)];
    int order = std::strcmp(family, entry.family);
    if (order == 0) {
      *same_name = entry.family;
      *last_same = middle;
      order = std::strcmp(foundry_name, catalogue.values[FOUNDRY][entry.foundry]);
    }
    if (order == 0) {
      *insert = middle;
      return middle;
    }
    if (order < 0)
      upper = middle - 1;
    else
      lower = middle + 1;
  }
  *insert = lower;
  return -1;
}

// The family of that name and foundry; when the name exists under other
// foundries only, the last entry of that name the search met; else -1.
inline int font_catalogue_find_family(const FontCatalogue &catalogue, const char *family,
                                      ilvouint16 foundry) {
  int insert, last_same;
  const char *same_name;
  int found = font_catalogue_search(catalogue, family, foundry, &insert, &same_name, &last_same);
  return found >= 0 ? found : last_same;
}

// Puts the value into the ascending run of the size array when it is not
// there yet, and moves the runs of the styles after the given one.
inline void font_catalogue_add_size(FontCatalogue &catalogue, size_t style, bool pixels,
                                    ilvouint16 value) {
  std::vector<ilvouint16> &sizes = pixels ? catalogue.pixel_sizes : catalogue.point_sizes;
  FontStyleEntry &entry = catalogue.styles[style];
  ilvoint32 first = pixels ? entry.first_pixel_size : entry.first_point_size;
  ilvouint16 &count = pixels ? entry.pixel_size_count : entry.point_size_count;
  ilvoint32 place = first;
  while (place < first + count && sizes[size_t(place)] < value) place++;
  if (place < first + count && sizes[size_t(place)] == value) return;
  sizes.insert(sizes.begin() + place, value);
  count++;
  for (size_t later = style + 1; later < catalogue.styles.size(); later++)
    (pixels ? catalogue.styles[later].first_pixel_size
            : catalogue.styles[later].first_point_size)++;
}

// Files one name of a family as a style of that family (the family's
// styles are the last of the catalogue while it is built).
inline void font_catalogue_add_style(FontCatalogue &catalogue, size_t first_style,
                                     const char *name) {
  FontNameSizes sizes;
  if (!font_name_sizes(name, &sizes)) return;
  FontStyleEntry style = {};
  for (int p = 0; p < RUX_NUM_STYLE_PROPERTIES; p++)
    style.properties[p] = font_catalogue_value_index(catalogue, p, name);
  bool bitmap = sizes.kind == RUX_FONT_BITMAP;
  for (size_t s = first_style; s < catalogue.styles.size(); s++) {
    FontStyleEntry &old = catalogue.styles[s];
    if (std::memcmp(old.properties, style.properties, sizeof style.properties) != 0) continue;
    old.font_types |= ilvouint8(sizes.kind);
    if (bitmap) {
      font_catalogue_add_size(catalogue, s, true, ilvouint16(sizes.pixels));
      font_catalogue_add_size(catalogue, s, false, ilvouint16(sizes.points));
    }
    return;
  }
  style.font_types = ilvouint8(sizes.kind);
  style.first_pixel_size = ilvoint32(catalogue.pixel_sizes.size());
  style.first_point_size = ilvoint32(catalogue.point_sizes.size());
  if (bitmap) {
    catalogue.pixel_sizes.push_back(ilvouint16(sizes.pixels));
    catalogue.point_sizes.push_back(ilvouint16(sizes.points));
    style.pixel_size_count = 1;
    style.point_size_count = 1;
  }
  catalogue.styles.push_back(style);
}

// Builds the catalogue from a list of names; names that are not XLFD
// names, or whose family or number fields cannot be read, are skipped.
inline void font_catalogue_build(FontCatalogue &catalogue, const char *const *names,
                                 int count) {
  // The names of each family, in the order they were filed.
  std::vector<std::vector<const char *>> family_names;
  for (int i = 0; i < count; i++) {
    const char *name = names[i];
    char buffer[FIELD_MAX];
    FontNameSizes sizes;
    if (!name || !font_name_is_xlfd(name)) continue;
    const char *family = font_name_field(name, FIELD_FAMILY, buffer);
    if (!family || !font_name_sizes(name, &sizes)) continue;
    ilvouint16 foundry = font_catalogue_value_index(catalogue, FOUNDRY, name);
    int insert, last_same;
    const char *same_name;
    int found =
        font_catalogue_search(catalogue, family, foundry, &insert, &same_name, &last_same);
    if (found < 0) {
      FontFamilyEntry entry = {same_name ? same_name : catalogue.intern(family), foundry, 0, 0};
      catalogue.families.insert(catalogue.families.begin() + insert, entry);
      family_names.insert(family_names.begin() + insert, std::vector<const char *>());
      found = insert;
    }
    family_names[size_t(found)].push_back(name);
  }
  // The last name filed goes first.
  for (size_t f = 0; f < catalogue.families.size(); f++) {
    FontFamilyEntry &entry = catalogue.families[f];
    size_t first_style = catalogue.styles.size();
    entry.first_style = ilvoint32(first_style);
    const std::vector<const char *> &filed = family_names[f];
    for (auto name = filed.rbegin(); name != filed.rend(); ++name)
      font_catalogue_add_style(catalogue, first_style, *name);
    entry.style_count = ilvouint16(catalogue.styles.size() - first_style);
  }
}

// Builds the catalogue from the names the server of the display offers.
inline void font_catalogue_load(FontCatalogue &catalogue, Display *display) {
  int count = 0;
  char **names = XListFonts(display, "-*", MAX_FONTS, &count);
  if (count == MAX_FONTS)
    ilvo_warning("%s", dgettext("rux+", "MAX_FONTS exceeded. Some fonts may be missing."));
  font_catalogue_build(catalogue, names, names ? count : 0);
  if (names) XFreeFontNames(names);
}

// A name for the parts (empty strings stand for "(nil)"), as a new string;
// NULL for a size below 1.  metric 0 gives the size as pixels, 1 as
// tenths of a point.
inline char *font_name_build(int size, int metric, const char *foundry, const char *family,
                             const char *weight, const char *slant, const char *set_width,
                             const char *spacing, const char *charset) {
  if (size < 1) return nullptr;
  std::string number = std::to_string(size);
  const char *pixels = metric == RUX_FONT_METRIC_PIXELS ? number.c_str() : "*";
  const char *points = metric == RUX_FONT_METRIC_PIXELS ? "*" : number.c_str();
  return ilvo_strdup_printf("-%s-%s-%s-%s-%s-*-%s-%s-*-*-%s-*-%s", foundry, family, weight,
                            slant, set_width, pixels, points, spacing, charset);
}

// The long name of a code from a table of code and name pairs; any other
// code stands as it is.
inline const char *font_code_name(const char *const table[][2], size_t size, const char *code) {
  for (size_t i = 0; i < size; i++)
    if (strcasecmp(code, table[i][0]) == 0) return dgettext("rux+", table[i][1]);
  return code;
}

inline const char *font_slant_name(const char *slant) {
  static const char *const names[][2] = {{"r", "roman"},          {"i", "italic"},
                                         {"o", "oblique"},        {"ri", "reverse italic"},
                                         {"ro", "reverse oblique"}, {"ot", "other"}};
  return font_code_name(names, sizeof names / sizeof names[0], slant);
}

inline const char *font_spacing_name(const char *spacing) {
  static const char *const names[][2] = {
      {"p", "proportional"}, {"m", "monospaced"}, {"c", "char cell"}};
  return font_code_name(names, sizeof names / sizeof names[0], spacing);
}

}  // namespace rux_font_catalogue
