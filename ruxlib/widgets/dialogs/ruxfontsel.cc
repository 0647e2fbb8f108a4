// The font selection and its dialog, over the process-wide font catalogue.
//
// The "Font" page's three lists depend on each other: choosing a family
// lists its styles and chooses the closest one, choosing a style lists
// its sizes and chooses the closest one, and choosing a size loads the
// font.  Each step stores what it chose before it selects the row, so the
// row's own "select_row" handler finds nothing new and only updates the
// entry above the list.
#include "ruxlib/widgets/dialogs/ruxfontsel.h"

#include <libintl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "noxlib/noxinternal.h"
#include "ruxlib/core/ruxmisc.h"
#include "ruxlib/widgets/basic/ruxalignment.h"
#include "ruxlib/widgets/basic/ruxbox.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxbuttonbox.h"
#include "ruxlib/widgets/basic/ruxcheckbutton.h"
#include "ruxlib/widgets/basic/ruxframe.h"
#include "ruxlib/widgets/basic/ruxhbox.h"
#include "ruxlib/widgets/basic/ruxhbuttonbox.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxradiobutton.h"
#include "ruxlib/widgets/basic/ruxtable.h"
#include "ruxlib/widgets/basic/ruxtogglebutton.h"
#include "ruxlib/widgets/basic/ruxvbox.h"
#include "ruxlib/widgets/dialogs/ruxfontselprivate.h"
#include "ruxlib/widgets/lists/ruxclist.h"
#include "ruxlib/widgets/scrolling/ruxscrolledwindow.h"
#include "ruxlib/widgets/text/ruxentry.h"

using namespace rux_font_catalogue;

namespace {

const char *tr(const char *text) { return dgettext("rux+", text); }

// Set in font_selection_class_init; font_selection_destroy passes the object on to the notebook's
// own destroy through it.
RuxObjectClass *parent_class = nullptr;
// Built with the class and never freed: it reflects the server's fonts at
// that moment.
FontCatalogue *catalogue = nullptr;

// Ascending order matters: list_sizes merges this array with a style's bitmap sizes. The numbers
// are whole units, read as points or pixels. Index 6 is 14, the row build_font_page selects at the
// start, so a size added before it moves that row.
const int standard_sizes[] = {8,  9,  10, 11, 12, 13, 14, 16, 18, 20, 22,
                              24, 26, 28, 32, 36, 40, 48, 56, 64, 72};
// What a user filter starts with and is reset to. build_filter_page switches on the same two
// toggles by hand, so a change here needs the same change there.
const ilvouint32 DEFAULT_USER_TYPES = RUX_FONT_BITMAP | RUX_FONT_SCALABLE;
const ilvouint32 SCALING_TYPES = RUX_FONT_SCALABLE | RUX_FONT_SCALABLE_BITMAP;
// Follows the order in which font_selection_init builds the pages: font 0, information 1, filter
// 2. page_switched relies on these numbers.
const int INFO_PAGE = 1;
const char *const FILTER_PROPERTY_KEY = "_RuxFontSelectionProperty";
// The row data of a charset header row in the style list.
const ilvoint HEADER_ROW = -1;

// Set while the selection changes the rows of a filter list itself, so
// that their handlers leave the change alone.
int filter_lists_busy = 0;

RuxCList *clist(RuxWidget *widget) { return RUX_CLIST(widget); }

// The meaning of the number depends on the list: a catalogue index for a family, an index within
// the family (or HEADER_ROW) for a style, and a value index for a filter list. Row numbers cannot
// stand in for it, because filtered entries get no row.
int row_data(RuxWidget *list, int row) {
  return ILVO_POINTER_TO_INT(rux_clist_get_row_data(clist(list), row));
}

// Gives the first selected row, or -1 when nothing is selected. centre_row ignores negative rows,
// so the result can be passed to it unchecked.
int selected_row(RuxWidget *list) {
  IlvoList *selection = clist(list)->selection;
  return selection ? ILVO_POINTER_TO_INT(selection->data) : -1;
}

std::string row_text(RuxWidget *list, int row, int column = 0) {
  ilvochar *text = nullptr;
  if (!rux_clist_get_text(clist(list), row, column, &text) || !text) return "";
  return text;
}

void centre_row(RuxWidget *list, int row) {
  if (row >= 0 && rux_clist_row_is_visible(clist(list), row) != RUX_VISIBILITY_FULL)
    rux_clist_moveto(clist(list), row, -1, 0.5f, 0.0f);
}

// For lists of one column: the array handed to the append has a single element.
void append_row(RuxWidget *list, const std::string &text, int data) {
  ilvochar *texts[1] = {const_cast<ilvochar *>(text.c_str())};
  int row = rux_clist_append(clist(list), texts);
  rux_clist_set_row_data(clist(list), row, ILVO_INT_TO_POINTER(data));
}

// family_index must be 0 or more. The value -1, meaning no family is chosen, would become a huge
// index here, so callers test for it first.
const FontFamilyEntry &chosen_family(RuxFontSelection *fontsel) {
  return catalogue->families[size_t(fontsel->family_index)];
}

// Styles of all families share one array, and a style number counts from the family's first. With
// first_style 40, style 2 is styles[42]. style_index and the style list's row data hold the small
// number.
const FontStyleEntry &family_style(const FontFamilyEntry &family, int style) {
  return catalogue->styles[size_t(family.first_style + style)];
}

// Value 0 is what rux_font_selection_set_font_name stores for a field the name lacks, and the
// Filter page leaves it out of its lists. The text "(nil)" stands for no value and is handled
// specially wherever values are shown or put in a font name.
const char *value_of(int property, int index) {
  return catalogue->values[property][size_t(index)];
}

// Filters.

bool filter_lists_value(const RuxFontFilter &filter, int property, int value) {
  // An unrestricted property has a count of 0 and so gives false here, while filter_allows gives
  // true for it. show_filters needs this difference to decide between selecting value rows and
  // selecting "*".
  for (int i = 0; i < filter.value_counts[property]; i++)
    if (filter.values[property][i] == value) return true;
  return false;
}

// FALSE when the filter restricts the property and leaves the value out.
bool filter_allows(const RuxFontFilter &filter, int property, int value) {
  return filter.value_counts[property] == 0 || filter_lists_value(filter, property, value);
}

// The user filter can only narrow the base filter. If the base lists foundries 3 and 5 and the
// user lists 5 and 7, only 5 passes.
bool filters_allow(RuxFontSelection *fontsel, int property, int value) {
  return filter_allows(fontsel->filters[RUX_FONT_FILTER_BASE], property, value) &&
         filter_allows(fontsel->filters[RUX_FONT_FILTER_USER], property, value);
}

bool style_passes(RuxFontSelection *fontsel, const FontStyleEntry &style) {
  // The style must share a type with both filters at once. Masking with RUX_FONT_ALL keeps out
  // STYLE_NOT_LISTED, a mark that list_styles stores in the same byte as the type bits.
  ilvouint32 types = fontsel->filters[RUX_FONT_FILTER_BASE].font_types &
                     fontsel->filters[RUX_FONT_FILTER_USER].font_types & style.font_types &
                     RUX_FONT_ALL;
  if (!types) return false;
  // The foundry is not tested here, since it belongs to the family and not to the style;
  // list_families checks it before it looks at the styles.
  for (int p = 0; p < RUX_NUM_STYLE_PROPERTIES; p++)
    if (!filters_allow(fontsel, p, style.properties[p])) return false;
  return true;
}

// Sizes other than the bitmap ones are offered for a style that can be
// scaled, when both filters allow its kind of scaling.
bool style_scales(RuxFontSelection *fontsel, const FontStyleEntry &style) {
  return (style.font_types & fontsel->filters[RUX_FONT_FILTER_BASE].font_types &
          fontsel->filters[RUX_FONT_FILTER_USER].font_types & SCALING_TYPES) != 0;
}

// Leaves every property unrestricted: a null array with a count of 0. Clearing the pointers also
// means that a second call, as from a repeated destroy, does not free the arrays twice.
void free_filter_values(RuxFontFilter &filter) {
  for (int p = 0; p < RUX_NUM_FONT_PROPERTIES; p++) {
    ilvo_free(filter.values[p]);
    filter.values[p] = nullptr;
    filter.value_counts[p] = 0;
  }
}

// The filter owns its array, so the old one is freed and the new values are copied in. An empty
// vector is stored as null with a count of 0, which filter_allows reads as no restriction.
void set_filter_values(RuxFontFilter &filter, int property, const std::vector<ilvouint16> &values) {
  ilvo_free(filter.values[property]);
  filter.values[property] = nullptr;
  filter.value_counts[property] = ilvouint16(values.size());
  if (values.empty()) return;
  filter.values[property] = ilvo_new(ilvouint16, values.size());
  std::copy(values.begin(), values.end(), filter.values[property]);
}

bool user_filter_is_default(RuxFontSelection *fontsel) {
  const RuxFontFilter &user = fontsel->filters[RUX_FONT_FILTER_USER];
  if (user.font_types != DEFAULT_USER_TYPES) return false;
  for (int p = 0; p < RUX_NUM_FONT_PROPERTIES; p++)
    if (user.value_counts[p]) return false;
  return true;
}

// Keeps the reset button and the label over the family list in step with the user filter. Nothing
// watches the filter, so code that changes it must call this afterwards.
void show_filter_state(RuxFontSelection *fontsel) {
  bool is_default = user_filter_is_default(fontsel);
  rux_widget_set_sensitive(fontsel->clear_filter_button, !is_default);
  rux_label_set_text(RUX_LABEL(fontsel->font_label),
                     is_default ? tr("Font:") : tr("Font: (Filter Applied)"));
}

// The Font page.

void load_font(RuxFontSelection *fontsel);
void list_styles(RuxFontSelection *fontsel);
void select_best_style(RuxFontSelection *fontsel, bool use_first);

// The selection owns one reference to its font. Setting the pointer to null lets this run again
// without a second unref, and makes rux_font_selection_get_font return null until another font is
// loaded.
void release_font(RuxFontSelection *fontsel) {
  if (fontsel->font) nox_font_unref(fontsel->font);
  fontsel->font = nullptr;
}

// Rebuilds the family list for the current filters, then restores the chosen family or drops it.
// Every filter change ends here, and so does setting a font name, which stores the wanted family
// index first and lets this function select it.
void list_families(RuxFontSelection *fontsel) {
  RuxWidget *list = fontsel->family_list;
  rux_clist_freeze(clist(list));
  rux_clist_clear(clist(list));
  int chosen_row = -1;
  for (int f = 0; f < catalogue->family_count(); f++) {
    const FontFamilyEntry &family = catalogue->families[size_t(f)];
    if (!filters_allow(fontsel, FOUNDRY, family.foundry)) continue;
    bool passes = false;
    // One passing style is enough to list the family. This also ensures that a listed family has
    // at least one row in the style list, which select_best_style depends on.
    for (int s = 0; s < family.style_count && !passes; s++)
      passes = style_passes(fontsel, family_style(family, s));
    if (!passes) continue;
    // Only the neighbours are compared, which finds every duplicate as long as the catalogue keeps
    // equal family names next to each other. The filters play no part: two entries named "fixed"
    // from foundries "a" and "b" show as "fixed (a)" and "fixed (b)", and the first keeps its
    // suffix when the second is filtered out.
    auto same_name = [&](int other) {
      return other >= 0 && other < catalogue->family_count() &&
             std::strcmp(catalogue->families[size_t(other)].family, family.family) == 0;
    };
    std::string text = family.family;
    if (same_name(f - 1) || same_name(f + 1))
      text += std::string(" (") + value_of(FOUNDRY, family.foundry) + ")";
    append_row(list, text, f);
    if (f == fontsel->family_index) chosen_row = clist(list)->rows - 1;
  }
  rux_clist_thaw(clist(list));

  if (chosen_row >= 0) {
    // family_index already equals this row's family, so family_selected only fills the entry and
    // returns. The styles must therefore be listed here. The closest style is chosen instead of
    // the first, so a filter change keeps as much of the user's choice as it can.
    rux_clist_select_row(clist(list), chosen_row, 0);
    centre_row(list, chosen_row);
    list_styles(fontsel);
    select_best_style(fontsel, false);
    return;
  }
  // The chosen family is filtered out, or none was chosen. The size, its list and the wanted style
  // properties stay as they are; rux_font_selection_get_font_name returns null until another
  // family is chosen.
  fontsel->family_index = -1;
  fontsel->style_index = -1;
  release_font(fontsel);
  rux_entry_set_text(RUX_ENTRY(fontsel->family_entry), "");
  rux_entry_set_text(RUX_ENTRY(fontsel->style_entry), "");
  rux_clist_clear(clist(fontsel->style_list));
}

// Charset header rows show in the list's insensitive colours; the colours
// need the list's window, so they are set again each time it is realized.
void paint_header_rows(RuxWidget *list) {
  // Before the list has a window there is nothing to paint. style_list_realized calls this again
  // once it has one, so rows appended earlier still get their colours.
  if (!RUX_WIDGET_REALIZED(list)) return;
  for (int row = 0; row < clist(list)->rows; row++) {
    if (row_data(list, row) != HEADER_ROW) continue;
    rux_clist_set_foreground(clist(list), row, &list->style->fg[RUX_STATE_INSENSITIVE]);
    rux_clist_set_background(clist(list), row, &list->style->bg[RUX_STATE_INSENSITIVE]);
  }
}

// Names only what departs from a plain style: an upright slant, a normal width and proportional
// spacing are left out. Untranslated, weight "bold", slant "r", width "condensed" and spacing "m"
// give "bold condensed [M]", while a style with no weight starts with "regular".
std::string style_text(const FontStyleEntry &style) {
  std::string text = value_of(WEIGHT, style.properties[WEIGHT]);
  if (text == "(nil)") text = tr("regular");
  const char *slant = value_of(SLANT, style.properties[SLANT]);
  if (std::strcmp(slant, "r") != 0 && std::strcmp(slant, "(nil)") != 0)
    text += std::string(" ") + font_slant_name(slant);
  const char *set_width = value_of(SET_WIDTH, style.properties[SET_WIDTH]);
  if (std::strcmp(set_width, "normal") != 0 && std::strcmp(set_width, "(nil)") != 0)
    text += std::string(" ") + set_width;
  const char *spacing = value_of(SPACING, style.properties[SPACING]);
  if (std::strcmp(spacing, "m") == 0)
    text += std::string(" ") + tr("[M]");
  else if (std::strcmp(spacing, "c") == 0)
    text += std::string(" ") + tr("[C]");
  else if (std::strcmp(spacing, "p") != 0 && std::strcmp(spacing, "(nil)") != 0)
    text += std::string(" ") + spacing;
  return text;
}

// Works in two passes over the chosen family's styles. The first marks the styles the filters
// reject and collects the charsets of the others; the second appends the unmarked styles one
// charset at a time. A family must be chosen.
void list_styles(RuxFontSelection *fontsel) {
  RuxWidget *list = fontsel->style_list;
  rux_clist_freeze(clist(list));
  rux_clist_clear(clist(list));
  const FontFamilyEntry &family = chosen_family(fontsel);
  std::vector<int> charsets; // in order of first appearance
  for (int s = 0; s < family.style_count; s++) {
    FontStyleEntry &style = catalogue->styles[size_t(family.first_style + s)];
    if (style_passes(fontsel, style)) {
      // The mark lives in the process-wide catalogue, which every font selection shares. It is
      // valid only until the next call of this function, so each call sets or clears it for every
      // style of the family.
      style.font_types &= ilvouint8(~STYLE_NOT_LISTED);
      int charset = style.properties[CHARSET];
      if (std::find(charsets.begin(), charsets.end(), charset) == charsets.end())
        charsets.push_back(charset);
    } else {
      style.font_types |= STYLE_NOT_LISTED;
    }
  }
  // Headers appear only when there is more than one charset to tell apart. Three styles with
  // charsets A, B, A give the rows A, style 0, style 2, B, style 1, whose row data are -1, 0, 2,
  // -1, 1.
  bool grouped = charsets.size() > 1;
  for (int charset : charsets) {
    if (grouped) append_row(list, value_of(CHARSET, charset), HEADER_ROW);
    for (int s = 0; s < family.style_count; s++) {
      const FontStyleEntry &style = family_style(family, s);
      if ((style.font_types & STYLE_NOT_LISTED) || style.properties[CHARSET] != charset) continue;
      append_row(list, style_text(style), s);
      if (grouped) rux_clist_set_shift(clist(list), clist(list)->rows - 1, 0, 0, 4);
    }
  }
  paint_header_rows(list);
  rux_clist_thaw(clist(list));
}

// Sizes as the size list shows them: "%i", with " *" where a bitmap font
// of that size exists; points in whole points unless a tenth is needed.
std::string size_text(int size, bool points, bool bitmap) {
  char text[32];
  // Point sizes count tenths: 105 gives "10.5" and 120 gives "12", or "12 *" with a bitmap font.
  // Pixel sizes are printed as they are. select_best_size reads these texts back with read_size,
  // so the two formats must stay in step.
  if (points && size % 10)
    std::snprintf(text, sizeof text, "%i.%i", size / 10, size % 10);
  else
    std::snprintf(text, sizeof text, "%i", points ? size / 10 : size);
  return std::string(text) + (bitmap ? " *" : "");
}

// Merges the standard sizes with the style's bitmap sizes, both ascending, into one ascending
// list. In points, standard 80, 90, 100, 110 and bitmap 80, 100, 105 give "8 *", "9", "10 *",
// "10.5 *", "11". Both a family and a style must be chosen.
void list_sizes(RuxFontSelection *fontsel) {
  RuxWidget *list = fontsel->size_list;
  rux_clist_freeze(clist(list));
  rux_clist_clear(clist(list));
  const FontStyleEntry &style = family_style(chosen_family(fontsel), fontsel->style_index);
  bool points = fontsel->metric == RUX_FONT_METRIC_POINTS;
  // The bitmap sizes of all styles share one array for each metric. The style's first index and
  // count pick out its own part, so the pointer and the count must come from the same metric.
  const ilvouint16 *bitmap = points ? catalogue->point_sizes.data() : catalogue->pixel_sizes.data();
  bitmap += points ? style.first_point_size : style.first_pixel_size;
  size_t bitmap_count = points ? style.point_size_count : style.pixel_size_count;
  // A style that cannot be scaled, or whose kind of scaling the filters forbid, offers its bitmap
  // sizes alone.
  size_t standard_count = style_scales(fontsel, style) ? std::size(standard_sizes) : 0;
  // Standard sizes are whole units; point sizes count tenths.
  int unit = points ? 10 : 1;
  size_t i = 0, j = 0;
  while (i < standard_count || j < bitmap_count) {
    // A value of -1 marks a sequence that has run out; the tests below then take the rest of the
    // other one.
    int standard = i < standard_count ? standard_sizes[i] * unit : -1;
    int size = j < bitmap_count ? bitmap[j] : -1;
    // A size found in both sequences gets one row, marked as a bitmap size, and both move on.
    if (standard >= 0 && standard == size) {
      append_row(list, size_text(size, points, true), 0);
      i++;
      j++;
    } else if (standard >= 0 && (size < 0 || standard < size)) {
      append_row(list, size_text(standard, points, false), 0);
      i++;
    } else {
      append_row(list, size_text(size, points, true), 0);
      j++;
    }
  }
  rux_clist_thaw(clist(list));
}

// A size as the user wrote it or a row shows it, "%i" or "%i.%i": pixels,
// or tenths of a point.  Numbers beyond any font size are cut to it.
int read_size(const std::string &text, bool points) {
  // Reading stops at the first character that does not fit, which skips the " *" of a bitmap row.
  // In points "10.5 *" gives 105, "12" gives 120 and "10.57" gives 105, since one decimal is kept.
  // Text without a leading digit gives 0. The limit is applied at each digit, so a long number
  // cannot overflow.
  int whole = 0, tenth = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++)
    whole = std::min(whole * 10 + (text[i] - '0'), 0xFFFF);
  if (!points) return whole;
  if (i + 1 < text.size() && text[i] == '.' &&
      std::isdigit(static_cast<unsigned char>(text[i + 1])))
    tenth = text[i + 1] - '0';
  return whole * 10 + tenth;
}

// The text has no " *", even for a bitmap size, because the user may edit it and press Return.
void show_size(RuxFontSelection *fontsel) {
  rux_entry_set_text(RUX_ENTRY(fontsel->size_entry),
                     size_text(fontsel->size, fontsel->metric == RUX_FONT_METRIC_POINTS, false)
                         .c_str());
}

// Picks the size closest to requested_size, the last size the user or the application asked for,
// and then loads the font. It does not change requested_size. With 13 points requested, a style
// that has only 12 and 14 gets 12, and a scalable style chosen next gets 13 again.
void select_best_size(RuxFontSelection *fontsel) {
  RuxWidget *list = fontsel->size_list;
  bool points = fontsel->metric == RUX_FONT_METRIC_POINTS;
  int best = -1, best_size = 0;
  for (int row = 0; row < clist(list)->rows; row++) {
    int size = read_size(row_text(list, row), points);
    // The comparison is strict, so of two equally close sizes the earlier and smaller one wins: a
    // request for 130 between rows of 120 and 140 takes 120.
    if (best < 0 ||
        std::abs(size - fontsel->requested_size) < std::abs(best_size - fontsel->requested_size)) {
      best = row;
      best_size = size;
    }
    if (size == fontsel->requested_size) break;
  }
  const FontStyleEntry &style = family_style(chosen_family(fontsel), fontsel->style_index);
  // The row is taken when it matches exactly or when the style has no other sizes to offer. A
  // scalable style keeps the requested size even though no row shows it.
  if (best >= 0 && (best_size == fontsel->requested_size || !style_scales(fontsel, style))) {
    // Must be stored before the row is selected. Otherwise size_selected would see a new size, put
    // it into requested_size and load the font a second time.
    fontsel->size = best_size;
    rux_clist_select_row(clist(list), best, 0);
    centre_row(list, best);
  } else {
    fontsel->size = fontsel->requested_size;
    // No row stands for this size, so the old highlight is removed and the entry alone shows the
    // size. The nearest row is still scrolled into view.
    int selected = selected_row(list);
    if (selected >= 0) rux_clist_unselect_row(clist(list), selected, 0);
    centre_row(list, best);
    show_size(fontsel);
  }
  load_font(fontsel);
}

// Scores each listed style by how many of its properties equal the wanted ones and takes the first
// with the highest score. For wanted values 2 1 1 1 1, a style with 2 3 1 1 1 scores 4 and beats
// one with 5 1 1 1 2, which scores 3. With use_first the search ends at the first row that is not
// a header.
void select_best_style(RuxFontSelection *fontsel, bool use_first) {
  RuxWidget *list = fontsel->style_list;
  const FontFamilyEntry &family = chosen_family(fontsel);
  int best_style = -1, best_row = -1, best_matches = -1;
  for (int row = 0; row < clist(list)->rows; row++) {
    int s = row_data(list, row);
    if (s == HEADER_ROW) continue;
    const FontStyleEntry &style = family_style(family, s);
    int matches = 0;
    for (int p = 0; p < RUX_NUM_STYLE_PROPERTIES; p++)
      matches += style.properties[p] == fontsel->property_values[p];
    if (matches > best_matches) {
      best_style = s;
      best_row = row;
      best_matches = matches;
    }
    if (use_first) break;
  }
  ilvo_return_if_fail(best_style != -1);
  // The index and the properties are stored before the row is selected, so that style_selected
  // only updates the entry. The wanted properties become those of the style found, and
  // rux_font_selection_get_font_name builds the name from them.
  fontsel->style_index = best_style;
  const FontStyleEntry &style = family_style(family, best_style);
  std::copy(style.properties, style.properties + RUX_NUM_STYLE_PROPERTIES,
            fontsel->property_values);
  rux_clist_select_row(clist(list), best_row, 0);
  centre_row(list, best_row);
  list_sizes(fontsel);
  select_best_size(fontsel);
}

void set_message(RuxFontSelection *fontsel, const char *text) {
  rux_label_set_text(RUX_LABEL(fontsel->message_label), text);
}

// The preview entry shows its text in the loaded font, with room for it.
void update_preview(RuxFontSelection *fontsel) {
  RuxWidget *entry = fontsel->preview_entry;
  // The font is changed in a copy of the style, because a style may be shared with other widgets
  // that must keep their font.
  RuxStyle *style = rux_style_copy(entry->style);
  // The copied style gives up its reference to the old font and takes one of its own to the new
  // font. It does not use up the reference the selection holds.
  if (style->font) nox_font_unref(style->font);
  style->font = nox_font_ref(fontsel->font);
  rux_widget_set_style(entry, style);
  rux_style_unref(style);

  int text_height = fontsel->font->ascent + fontsel->font->descent;
  RuxRequisition requisition;
  rux_widget_size_request(entry, &requisition);
  // The height is left alone while it is 10 to 40 above the text height, so that similar fonts do
  // not make the window jump. A text height of 60 in an entry of 44 sets 80; a following font of
  // 45 accepts 55 to 85 and keeps the 80. The limit of 300 stops a huge font from filling the
  // screen.
  if (requisition.height < text_height + 10 || requisition.height > text_height + 40)
    rux_widget_set_usize(entry, -2, std::clamp(text_height + 20, 44, 300));

  // The sample text is used only when the entry is empty, so text typed by the user or set by the
  // application survives a font change.
  if (!*rux_entry_get_text(RUX_ENTRY(entry)))
    rux_entry_set_text(RUX_ENTRY(entry), "abcdefghijk ABCDEFGHIJK");
  rux_entry_set_position(RUX_ENTRY(entry), 0);

  // Only a plain font has the single X font structure examined here; a font set does not.
  if (nox_font_type(fontsel->font) == NOX_FONT_FONT &&
      nox_font_is_two_byte(nox_font_xfont(fontsel->font)))
    set_message(fontsel, tr("This is a 2-byte font and may not be displayed correctly."));
}

// Loads the font for the current family, properties and size. The old font is released first, so
// after any failure the selection holds no font, and the message label says why.
void load_font(RuxFontSelection *fontsel) {
  release_font(fontsel);
  if (fontsel->family_index < 0) return;
  ilvochar *name = rux_font_selection_get_font_name(fontsel);
  if (!name) {
    set_message(fontsel, tr("The selected font is not a valid font."));
    return;
  }
  fontsel->font = nox_font_load(name);
  ilvo_free(name);
  if (!fontsel->font) {
    set_message(fontsel, tr("The selected font is not available."));
    return;
  }
  // Clears an old error before the preview is updated, not after, because update_preview may put
  // its own two-byte warning in the same label.
  if (*RUX_LABEL(fontsel->message_label)->label) set_message(fontsel, "");
  update_preview(fontsel);
}

// Handlers of the Font page.

void family_selected(RuxWidget *list, ilvoint row, ilvoint, NoxEvent *event,
                     RuxFontSelection *fontsel) {
  // The focus follows a mouse click, so that the Up and Down keys then reach list_key. The event
  // is tested for null before it is read.
  if (event && event->type == NOX_BUTTON_PRESS && !RUX_WIDGET_HAS_FOCUS(list))
    rux_widget_grab_focus(list);
  int f = row_data(list, row);
  if (f < 0 || f >= catalogue->family_count()) return;
  // Done before the test for an unchanged family, because list_families relies on this handler to
  // fill the entry for a family it has already stored.
  rux_entry_set_text(RUX_ENTRY(fontsel->family_entry), catalogue->families[size_t(f)].family);
  if (f == fontsel->family_index) return;
  fontsel->family_index = f;
  list_styles(fontsel);
  // A family picked by hand starts with its first listed style. The size carries over through
  // requested_size.
  select_best_style(fontsel, true);
}

void style_selected(RuxWidget *list, ilvoint row, ilvoint, NoxEvent *,
                    RuxFontSelection *fontsel) {
  int s = row_data(list, row);
  // A header cannot be chosen: its highlight is removed and the style in use stays. Without this,
  // HEADER_ROW would be used as a style index further down.
  if (s == HEADER_ROW) {
    rux_clist_unselect_row(clist(list), row, 0);
    return;
  }
  if (fontsel->family_index < 0) return;
  rux_entry_set_text(RUX_ENTRY(fontsel->style_entry), row_text(list, row).c_str());
  const FontStyleEntry &style = family_style(chosen_family(fontsel), s);
  std::copy(style.properties, style.properties + RUX_NUM_STYLE_PROPERTIES,
            fontsel->property_values);
  // select_best_style has already stored this style and lists the sizes itself; going on here
  // would do that work twice.
  if (s == fontsel->style_index) return;
  fontsel->style_index = s;
  list_sizes(fontsel);
  select_best_size(fontsel);
}

void size_selected(RuxWidget *list, ilvoint row, ilvoint, NoxEvent *, RuxFontSelection *fontsel) {
  std::string text = row_text(list, row);
  size_t length = 0;
  // Keeps the leading digits and dots, so that the " *" of a bitmap size stays out of the entry.
  while (length < text.size() && length < 15 &&
         (std::isdigit(static_cast<unsigned char>(text[length])) || text[length] == '.'))
    length++;
  text.resize(length);
  rux_entry_set_text(RUX_ENTRY(fontsel->size_entry), text.c_str());
  int size = read_size(text, fontsel->metric == RUX_FONT_METRIC_POINTS);
  // The size is already in use when select_best_size selected the row. A different size means that
  // the user picked it, so it also becomes the requested size that later styles try to match.
  if (size == fontsel->size) return;
  fontsel->size = size;
  fontsel->requested_size = size;
  load_font(fontsel);
}

// Return takes the typed size; a number beyond any font size is cut.
ilvoint size_entry_key(RuxWidget *entry, NoxEventKey *event, RuxFontSelection *fontsel) {
  if (event->keyval != 0xFF0D) return FALSE;
  // Text that is not a number gives 0 and so ends up at the minimum. The value is limited while
  // still a double, since converting one outside the range of int is undefined.
  double typed = std::strtod(rux_entry_get_text(RUX_ENTRY(entry)), nullptr);
  if (!std::isfinite(typed)) typed = 0;
  typed = std::clamp(typed, 0.0, double(0xFFFF));
  // The minimum is 2 pixels or 2 points. In points "10.5" gives 105 and "1" gives 20; in pixels
  // "1" gives 2.
  int size = fontsel->metric == RUX_FONT_METRIC_PIXELS ? std::max(int(typed), 2)
                                                       : std::max(int(typed * 10), 20);
  fontsel->requested_size = size;
  if (size != fontsel->size) {
    fontsel->size = size;
    // Both indices are needed because select_best_size looks up the style. Without a family the
    // size is only stored, ready for the next choice.
    if (fontsel->family_index >= 0 && fontsel->style_index >= 0) select_best_size(fontsel);
  }
  return TRUE;
}

// Up and Down move the selection of the list one row, over header rows.
ilvoint list_key(RuxWidget *list, NoxEventKey *event, RuxFontSelection *) {
  // The two key values are those of the Up and Down keys; any other key goes on to the list's
  // usual handling.
  int step = event->keyval == 0xFF52 ? -1 : event->keyval == 0xFF54 ? 1 : 0;
  if (!step) return FALSE;
  int current = selected_row(list);
  if (current < 0) return FALSE;
  int row = current + step;
  while (row >= 0 && row < clist(list)->rows && row_data(list, row) == HEADER_ROW) row += step;
  // Stops the list's own key handling, which would otherwise move as well. This comes before the
  // range test, so the key is also swallowed at the ends: Up on the first style under the top
  // header steps past the header to row -1 and changes nothing.
  rux_signal_emit_stop_by_name(RUX_OBJECT(list), "key_press_event");
  if (row < 0 || row >= clist(list)->rows) return TRUE;
  // A row out of view is brought in at the edge it comes from, the top for Up and the bottom for
  // Down, so the list scrolls one row at a time instead of jumping.
  if (rux_clist_row_is_visible(clist(list), row) != RUX_VISIBILITY_FULL)
    rux_clist_moveto(clist(list), row, -1, step < 0 ? 0.0f : 1.0f, 0.0f);
  rux_clist_select_row(clist(list), row, 0);
  return TRUE;
}

// Brings the selected rows of all three lists into view whenever the family list is drawn, which
// covers rows selected before the widget was on screen. Rows already fully visible are not moved.
ilvoint family_list_exposed(RuxWidget *, NoxEventExpose *, RuxFontSelection *fontsel) {
  for (RuxWidget *list : {fontsel->family_list, fontsel->style_list, fontsel->size_list})
    centre_row(list, selected_row(list));
  return FALSE;
}

void style_list_realized(RuxWidget *list, RuxFontSelection *) { paint_header_rows(list); }

void metric_toggled(RuxWidget *button, RuxFontSelection *fontsel) {
  // Switching between the two radio buttons toggles both of them; only the one that became active
  // is acted on.
  if (!RUX_TOGGLE_BUTTON(button)->active) return;
  ilvoint32 metric = button == fontsel->points_button ? RUX_FONT_METRIC_POINTS
                                                      : RUX_FONT_METRIC_PIXELS;
  if (metric == fontsel->metric) return;
  fontsel->metric = metric;
  // The number is kept and only its unit changes, without regard to the screen's resolution: 14
  // points become 14 pixels. Tenths are rounded, so 10.5 points (105) become 11 pixels, and going
  // back gives 11 points.
  if (metric == RUX_FONT_METRIC_PIXELS) {
    fontsel->size = (fontsel->size + 5) / 10;
    fontsel->requested_size = (fontsel->requested_size + 5) / 10;
  } else {
    fontsel->size *= 10;
    fontsel->requested_size *= 10;
  }
  // The rows still show sizes in the old unit, so they are listed again before the closest one is
  // sought.
  if (fontsel->family_index >= 0 && fontsel->style_index >= 0) {
    list_sizes(fontsel);
    select_best_size(fontsel);
  }
}

// The Filter page.

int filter_property(RuxWidget *list) {
  return ILVO_POINTER_TO_INT(rux_object_get_data(RUX_OBJECT(list), FILTER_PROPERTY_KEY));
}

// Meant for value rows only. Row 0 is "*", which stands for no value, and the callers leave it
// out.
bool base_allows_row(RuxFontSelection *fontsel, int property, int row) {
  return filter_allows(fontsel->filters[RUX_FONT_FILTER_BASE], property,
                       row_data(fontsel->filter_lists[property], row));
}

void filter_value_selected(RuxWidget *list, ilvoint row, ilvoint, NoxEvent *,
                           RuxFontSelection *fontsel) {
  // Together with filter_value_unselected this keeps one rule: either "*" is selected alone, or
  // some values are selected without it.
  if (filter_lists_busy) return;
  if (row == 0) {
    // Choosing "*" drops all the values. Without the busy count, each row unselected here would
    // run filter_value_unselected, which reacts to changes made by the user.
    filter_lists_busy++;
    for (int other = 1; other < clist(list)->rows; other++)
      rux_clist_unselect_row(clist(list), other, 0);
    filter_lists_busy--;
    return;
  }
  // A greyed value cannot be chosen, so its selection is undone. The busy count is not raised, so
  // filter_value_unselected still sees the change and can select "*" if nothing is left.
  if (!base_allows_row(fontsel, filter_property(list), row)) {
    rux_clist_unselect_row(clist(list), row, 0);
    return;
  }
  filter_lists_busy++;
  rux_clist_unselect_row(clist(list), 0, 0);
  filter_lists_busy--;
}

void filter_value_unselected(RuxWidget *list, ilvoint row, ilvoint, NoxEvent *,
                             RuxFontSelection *fontsel) {
  if (filter_lists_busy) return;
  filter_lists_busy++;
  // Taking "*" away selects every value the base filter allows, from which the user can then
  // remove some. Removing the last value brings "*" back.
  if (row == 0) {
    int property = filter_property(list);
    for (int other = 1; other < clist(list)->rows; other++)
      if (base_allows_row(fontsel, property, other)) rux_clist_select_row(clist(list), other, 0);
  } else if (!clist(list)->selection) {
    rux_clist_select_row(clist(list), 0, 0);
  }
  filter_lists_busy--;
}

// The order must match toggle_types, since the loops over both use one index for a toggle and its
// type bit.
std::array<RuxWidget *, 3> type_toggles(RuxFontSelection *fontsel) {
  return {fontsel->bitmap_toggle, fontsel->scalable_toggle, fontsel->scaled_bitmap_toggle};
}

const ilvouint32 toggle_types[3] = {RUX_FONT_BITMAP, RUX_FONT_SCALABLE,
                                    RUX_FONT_SCALABLE_BITMAP};

// Shows the user's types on the toggles the base filter allows.
void show_user_types(RuxFontSelection *fontsel) {
  // Toggles for types the base filter forbids are left alone. Setting a toggle has no further
  // effect, because none of the three has a handler; apply_filter_page reads them later.
  std::array<RuxWidget *, 3> toggles = type_toggles(fontsel);
  for (int t = 0; t < 3; t++)
    if (fontsel->filters[RUX_FONT_FILTER_BASE].font_types & toggle_types[t])
      rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(toggles[t]),
                                   (fontsel->filters[RUX_FONT_FILTER_USER].font_types &
                                    toggle_types[t]) != 0);
}

// Puts the Filter page back to its starting state. The user filter's value arrays are not touched:
// clear_user_filter frees them beforehand, and after a click on the page's own button
// apply_filter_page compares them with the lists.
void reset_filter_page(RuxFontSelection *fontsel) {
  fontsel->filters[RUX_FONT_FILTER_USER].font_types = DEFAULT_USER_TYPES;
  show_user_types(fontsel);
  // With the handlers active, unselecting the rows would make them select others in turn.
  filter_lists_busy++;
  for (RuxWidget *list : fontsel->filter_lists) {
    rux_clist_unselect_all(clist(list));
    rux_clist_select_row(clist(list), 0, 0);
  }
  filter_lists_busy--;
}

// The stored values must be gone before the families are listed, because list_families reads the
// filters and not the page. The base filter stays in force.
void clear_user_filter(RuxFontSelection *fontsel) {
  free_filter_values(fontsel->filters[RUX_FONT_FILTER_USER]);
  reset_filter_page(fontsel);
  show_filter_state(fontsel);
  list_families(fontsel);
}

void clear_filter_clicked(RuxWidget *, RuxFontSelection *fontsel) { clear_user_filter(fontsel); }

void reset_filter_page_clicked(RuxWidget *, RuxFontSelection *fontsel) {
  reset_filter_page(fontsel);
}

// The values the list's selection names, in selection order; none when
// only "*" is selected.
std::vector<ilvouint16> selected_values(RuxWidget *list) {
  // Row 0 adds nothing, so a selection of "*" gives an empty vector, the form set_filter_values
  // stores as unrestricted. The numbers are catalogue indices from the row data, not rows, because
  // the rows are sorted by text.
  std::vector<ilvouint16> values;
  for (IlvoList *link = clist(list)->selection; link; link = link->next) {
    int row = ILVO_POINTER_TO_INT(link->data);
    if (row != 0) values.push_back(ilvouint16(row_data(list, row)));
  }
  return values;
}

// Moves the state of the Filter page into the user filter. It runs on every switch to the Font
// page, so it first finds out whether anything differs and avoids listing the families again for
// nothing.
void apply_filter_page(RuxFontSelection *fontsel) {
  RuxFontFilter &user = fontsel->filters[RUX_FONT_FILTER_USER];
  ilvouint32 types = user.font_types;
  std::array<RuxWidget *, 3> toggles = type_toggles(fontsel);
  for (int t = 0; t < 3; t++) {
    // The toggle for a type the base filter forbids says nothing about the user's wish, so the
    // user's bit for it is kept.
    if (!(fontsel->filters[RUX_FONT_FILTER_BASE].font_types & toggle_types[t])) continue;
    if (RUX_TOGGLE_BUTTON(toggles[t])->active)
      types |= toggle_types[t];
    else
      types &= ~toggle_types[t];
  }
  bool changed = types != user.font_types;
  std::vector<ilvouint16> values[RUX_NUM_FONT_PROPERTIES];
  for (int p = 0; p < RUX_NUM_FONT_PROPERTIES; p++) {
    values[p] = selected_values(fontsel->filter_lists[p]);
    // The lengths are compared as well as the elements. So is the order: the same values selected
    // in another order count as a change, which costs one extra listing but gives the same result.
    changed = changed || !std::equal(values[p].begin(), values[p].end(), user.values[p],
                                     user.values[p] + user.value_counts[p]);
  }
  if (!changed) return;
  user.font_types = types;
  for (int p = 0; p < RUX_NUM_FONT_PROPERTIES; p++) set_filter_values(user, p, values[p]);
  show_filter_state(fontsel);
  list_families(fontsel);
}

// The Font Information page.

void fill_info_column(RuxFontSelection *fontsel, int column, const char *name) {
  // A field's number is also its row, because build_info_page appends the rows in field order. A
  // null name blanks the column. The text may lie in the buffer, so it is used before the next
  // field overwrites it.
  for (int field = 0; field < RUX_NUM_FONT_FIELDS; field++) {
    char buffer[FIELD_MAX];
    const char *text = name ? font_name_field(name, field, buffer) : nullptr;
    if (text && field == FIELD_SLANT) text = font_slant_name(text);
    if (text && field == FIELD_SPACING) text = font_spacing_name(text);
    rux_clist_set_text(clist(fontsel->info_list), field, column, text ? text : "");
  }
}

// The server's name of the loaded font, from its "FONT" property; empty
// when it has none.
std::string actual_font_name(RuxFontSelection *fontsel) {
  if (!fontsel->font || nox_font_type(fontsel->font) != NOX_FONT_FONT) return "";
  // Asks only for an existing atom. If the server has never heard of the name, no font can have
  // the property, and None is returned without creating an atom.
  Atom font_atom = XInternAtom(nox_display, "FONT", True);
  unsigned long value = 0;
  if (font_atom == None || !XGetFontProperty(nox_font_xfont(fontsel->font), font_atom, &value))
    return "";
  // The value comes from the server: a bad atom is an error to trap.
  nox_error_trap_push();
  char *name = XGetAtomName(nox_display, Atom(value));
  nox_error_trap_pop();
  std::string result = name ? name : "";
  if (name) XFree(name);
  return result;
}

// Fills the page from the state at this moment. Nothing updates it while it is shown;
// page_switched calls this each time the page is opened.
void fill_info_page(RuxFontSelection *fontsel) {
  ilvochar *requested = rux_font_selection_get_font_name(fontsel);
  rux_entry_set_text(RUX_ENTRY(fontsel->requested_name_entry), requested ? requested : "");
  rux_clist_freeze(clist(fontsel->info_list));
  fill_info_column(fontsel, 1, requested);
  std::string actual = actual_font_name(fontsel);
  if (!actual.empty()) {
    rux_entry_set_text(RUX_ENTRY(fontsel->actual_name_entry), actual.c_str());
    fill_info_column(fontsel, 2, actual.c_str());
  } else {
    // "(unknown)" appears only when a font was requested and its real name could not be found.
    // With nothing chosen, both columns stay blank.
    rux_entry_set_text(RUX_ENTRY(fontsel->actual_name_entry), "");
    for (int field = 0; field < RUX_NUM_FONT_FIELDS; field++)
      rux_clist_set_text(clist(fontsel->info_list), field, 2, requested ? tr("(unknown)") : "");
  }
  rux_clist_thaw(clist(fontsel->info_list));
  ilvo_free(requested);
}

void page_switched(RuxWidget *widget, RuxNotebookPage *, ilvouint page_num,
                   RuxFontSelection *fontsel) {
  if (!RUX_WIDGET_VISIBLE(widget)) return;
  // Any switch to the Font page applies the filter, even one from the information page, where
  // nothing can have changed.
  if (page_num == 0) apply_filter_page(fontsel);
  if (page_num == INFO_PAGE) fill_info_page(fontsel);
}

// Building the widget.

RuxWidget *left_label(const char *text, float yalign = 0.5f) {
  RuxWidget *label = rux_label_new(text);
  rux_misc_set_alignment(RUX_MISC(label), 0.0f, yalign);
  rux_widget_show(label);
  return label;
}

RuxWidget *scrolled(RuxWidget *list, RuxPolicyType hpolicy, RuxPolicyType vpolicy) {
  RuxWidget *window = rux_scrolled_window_new(nullptr, nullptr);
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(window), hpolicy, vpolicy);
  rux_container_add(RUX_CONTAINER(window), list);
  rux_widget_show(list);
  rux_widget_show(window);
  return window;
}

RuxWidget *one_column_list(bool auto_size) {
  RuxWidget *list = rux_clist_new(1);
  rux_clist_column_titles_hide(clist(list));
  if (auto_size) rux_clist_set_column_auto_resize(clist(list), 0, TRUE);
  return list;
}

RuxWidget *shown_entry(bool editable) {
  RuxWidget *entry = rux_entry_new();
  if (!editable) rux_entry_set_editable(RUX_ENTRY(entry), FALSE);
  rux_widget_show(entry);
  return entry;
}

void build_font_page(RuxFontSelection *fontsel) {
  fontsel->font_page = rux_vbox_new(FALSE, 4);
  rux_container_set_border_width(RUX_CONTAINER(fontsel->font_page), 6);
  rux_notebook_append_page(RUX_NOTEBOOK(fontsel), fontsel->font_page, rux_label_new(tr("Font")));
  rux_widget_show(fontsel->font_page);

  RuxWidget *table = rux_table_new(3, 3, FALSE);
  rux_table_set_col_spacings(RUX_TABLE(table), 8);
  rux_box_pack_start(RUX_BOX(fontsel->font_page), table, TRUE, TRUE, 0);
  rux_widget_show(table);
  const auto fill = RUX_FILL, grow = RuxAttachOptions(RUX_EXPAND | RUX_FILL),
             none = RuxAttachOptions(0);

  fontsel->font_label = left_label(tr("Font:"));
  rux_table_attach(RUX_TABLE(table), fontsel->font_label, 0, 1, 0, 1, fill, none, 0, 0);
  rux_table_attach(RUX_TABLE(table), left_label(tr("Font Style:")), 1, 2, 0, 1, fill, none, 0, 0);
  rux_table_attach(RUX_TABLE(table), left_label(tr("Size:")), 2, 3, 0, 1, fill, none, 0, 0);

  fontsel->family_entry = shown_entry(false);
  fontsel->style_entry = shown_entry(false);
  fontsel->size_entry = shown_entry(true);
  RuxWidget *entries[3] = {fontsel->family_entry, fontsel->style_entry, fontsel->size_entry};
  for (ilvouint column = 0; column < 3; column++) {
    // A small width request leaves the column widths to the lists below; the entries are attached
    // with fill and stretch to match them.
    rux_widget_set_usize(entries[column], 20, -2);
    rux_table_attach(RUX_TABLE(table), entries[column], column, column + 1, 1, 2, fill, none, 0,
                     0);
  }

  fontsel->family_list = one_column_list(true);
  RuxWidget *window = scrolled(fontsel->family_list, RUX_POLICY_AUTOMATIC, RUX_POLICY_ALWAYS);
  rux_widget_set_usize(window, 190, 136);
  rux_table_attach(RUX_TABLE(table), window, 0, 1, 2, 3, grow, grow, 0, 0);

  fontsel->style_list = one_column_list(true);
  window = scrolled(fontsel->style_list, RUX_POLICY_AUTOMATIC, RUX_POLICY_ALWAYS);
  rux_widget_set_usize(window, 170, -2);
  rux_table_attach(RUX_TABLE(table), window, 1, 2, 2, 3, grow, grow, 0, 0);

  fontsel->size_list = one_column_list(false);
  rux_clist_set_column_width(clist(fontsel->size_list), 0, 20);
  window = scrolled(fontsel->size_list, RUX_POLICY_AUTOMATIC, RUX_POLICY_ALWAYS);
  rux_widget_set_usize(window, 60, -2);
  rux_table_attach(RUX_TABLE(table), window, 2, 3, 2, 3, fill, fill, 0, 0);

  for (RuxWidget *list : {fontsel->family_list, fontsel->style_list, fontsel->size_list})
    RUX_WIDGET_SET_FLAGS(list, RUX_CAN_FOCUS);

  // No family is chosen yet, so this lists the families and then clears the style list and both
  // entries. Those widgets must therefore exist by now, and font_selection_init must have set up
  // the filters and indices.
  list_families(fontsel);
  // With no style chosen, the plain standard sizes are shown. Row 6 is 14, which agrees with the
  // size of 140 tenths set in font_selection_init. The handlers are not connected yet, so
  // selecting the row loads nothing.
  for (int size : standard_sizes) append_row(fontsel->size_list, size_text(size, false, false), 0);
  rux_clist_select_row(clist(fontsel->size_list), 6, 0);
  rux_entry_set_text(RUX_ENTRY(fontsel->size_entry), "14");

  RuxWidget *row = rux_hbox_new(FALSE, 8);
  rux_box_pack_start(RUX_BOX(fontsel->font_page), row, FALSE, TRUE, 0);
  rux_widget_show(row);
  fontsel->clear_filter_button = rux_button_new_with_label(tr("Reset Filter"));
  rux_misc_set_padding(RUX_MISC(RUX_BIN(fontsel->clear_filter_button)->child), 16, 0);
  rux_widget_set_sensitive(fontsel->clear_filter_button, FALSE);
  rux_box_pack_start(RUX_BOX(row), fontsel->clear_filter_button, FALSE, FALSE, 0);
  rux_widget_show(fontsel->clear_filter_button);

  fontsel->points_button = rux_radio_button_new_with_label(nullptr, tr("Points"));
  fontsel->pixels_button = rux_radio_button_new_with_label_from_widget(
      RUX_RADIO_BUTTON(fontsel->points_button), tr("Pixels"));
  // Agrees with the metric set in font_selection_init. The two must change together.
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->points_button), TRUE);
  rux_box_pack_end(RUX_BOX(row), fontsel->pixels_button, FALSE, TRUE, 0);
  rux_box_pack_end(RUX_BOX(row), fontsel->points_button, FALSE, TRUE, 0);
  rux_box_pack_end(RUX_BOX(row), left_label(tr("Metric:")), FALSE, TRUE, 8);
  rux_widget_show(fontsel->pixels_button);
  rux_widget_show(fontsel->points_button);

  RuxWidget *frame = rux_frame_new(tr("Preview:"));
  rux_frame_set_shadow_type(RUX_FRAME(frame), RUX_SHADOW_ETCHED_IN);
  rux_box_pack_start(RUX_BOX(fontsel->font_page), frame, FALSE, TRUE, 0);
  rux_widget_show(frame);
  RuxWidget *box = rux_hbox_new(FALSE, 0);
  rux_container_set_border_width(RUX_CONTAINER(box), 4);
  rux_container_add(RUX_CONTAINER(frame), box);
  rux_widget_show(box);
  fontsel->preview_entry = shown_entry(true);
  // The same 44 is the smallest height update_preview sets.
  rux_widget_set_usize(fontsel->preview_entry, -2, 44);
  rux_box_pack_start(RUX_BOX(box), fontsel->preview_entry, TRUE, TRUE, 0);

  fontsel->message_label = rux_label_new("");
  rux_box_pack_start(RUX_BOX(fontsel->font_page), fontsel->message_label, FALSE, FALSE, 0);
  rux_widget_show(fontsel->message_label);
}

RuxWidget *labelled_entry(RuxWidget *page, const char *label) {
  RuxWidget *row = rux_hbox_new(FALSE, 4);
  rux_box_pack_start(RUX_BOX(row), left_label(label), FALSE, TRUE, 0);
  RuxWidget *entry = shown_entry(false);
  rux_box_pack_start(RUX_BOX(row), entry, TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(page), row, FALSE, TRUE, 0);
  rux_widget_show(row);
  return entry;
}

void build_info_page(RuxFontSelection *fontsel) {
  fontsel->info_page = rux_vbox_new(FALSE, 4);
  rux_container_set_border_width(RUX_CONTAINER(fontsel->info_page), 2);
  rux_notebook_append_page(RUX_NOTEBOOK(fontsel), fontsel->info_page,
                           rux_label_new(tr("Font Information")));
  rux_widget_show(fontsel->info_page);

  ilvochar *titles[3] = {const_cast<ilvochar *>(tr("Font Property")),
                         const_cast<ilvochar *>(tr("Requested Value")),
                         const_cast<ilvochar *>(tr("Actual Value"))};
  fontsel->info_list = rux_clist_new_with_titles(3, titles);
  RuxCList *info = clist(fontsel->info_list);
  rux_clist_column_titles_passive(info);
  rux_widget_set_usize(fontsel->info_list, 390, 150);
  for (int column = 0; column < 3; column++) rux_clist_set_column_width(info, column, 130);
  // One row for each field, in field order, which fill_info_column and fill_info_page use as row
  // numbers. The two value cells stay empty until the page is opened.
  for (int field = 0; field < RUX_NUM_FONT_FIELDS; field++) {
    ilvochar *texts[3] = {const_cast<ilvochar *>(tr(field_labels[field])), nullptr, nullptr};
    int row = rux_clist_append(info, texts);
    for (int column = 0; column < 3; column++) rux_clist_set_shift(info, row, column, 0, 4);
  }
  rux_box_pack_start(RUX_BOX(fontsel->info_page),
                     scrolled(fontsel->info_list, RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC),
                     TRUE, TRUE, 0);

  fontsel->requested_name_entry = labelled_entry(fontsel->info_page, tr("Requested Font Name:"));
  fontsel->actual_name_entry = labelled_entry(fontsel->info_page, tr("Actual Font Name:"));

  char counts[128];
  std::snprintf(counts, sizeof counts, tr("%i fonts available with a total of %i styles."),
                catalogue->family_count(), catalogue->style_count());
  RuxWidget *label = rux_label_new(counts);
  rux_box_pack_start(RUX_BOX(fontsel->info_page), label, FALSE, FALSE, 0);
  rux_widget_show(label);
}

// Where each property's label sits on the Filter page (its list goes in
// the row below), and the list's height.
struct FilterPlace {
  ilvouint column, row;
  int height;
};
// Indexed by property, in the order weight, slant, width, spacing, charset, foundry. The first
// entry puts the weight label in column 1, row 0, and its list in row 1 with a height of 100.
const FilterPlace filter_places[RUX_NUM_FONT_PROPERTIES] = {
    {1, 0, 100}, {0, 2, 70}, {1, 2, 70}, {2, 2, 40}, {2, 0, 100}, {0, 0, 100}};

// Slants and spacings are stored as short codes and shown as words. value_indices uses this too,
// so that a filter can be given in either form.
const char *property_shown_value(int property, const char *value) {
  if (property == SLANT) return font_slant_name(value);
  if (property == SPACING) return font_spacing_name(value);
  return value;
}

void build_filter_page(RuxFontSelection *fontsel) {
  fontsel->filter_page = rux_vbox_new(FALSE, 4);
  rux_container_set_border_width(RUX_CONTAINER(fontsel->filter_page), 2);
  rux_notebook_append_page(RUX_NOTEBOOK(fontsel), fontsel->filter_page,
                           rux_label_new(tr("Filter")));
  rux_widget_show(fontsel->filter_page);

  RuxWidget *frame = rux_frame_new(nullptr);
  rux_box_pack_start(RUX_BOX(fontsel->filter_page), frame, FALSE, TRUE, 0);
  rux_widget_show(frame);
  RuxWidget *row = rux_hbox_new(FALSE, 20);
  rux_container_add(RUX_CONTAINER(frame), row);
  rux_widget_show(row);
  rux_box_pack_start(RUX_BOX(row), left_label(tr("Font Types:")), FALSE, TRUE, 10);
  RuxWidget *toggles = rux_hbox_new(TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), toggles, FALSE, TRUE, 0);
  rux_widget_show(toggles);
  fontsel->bitmap_toggle = rux_check_button_new_with_label(tr("Bitmap"));
  fontsel->scalable_toggle = rux_check_button_new_with_label(tr("Scalable"));
  fontsel->scaled_bitmap_toggle = rux_check_button_new_with_label(tr("Scaled Bitmap"));
  for (RuxWidget *toggle :
       {fontsel->bitmap_toggle, fontsel->scalable_toggle, fontsel->scaled_bitmap_toggle}) {
    rux_box_pack_start(RUX_BOX(toggles), toggle, FALSE, TRUE, 0);
    rux_widget_show(toggle);
  }
  // These two match DEFAULT_USER_TYPES; the scaled bitmap toggle starts off.
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->bitmap_toggle), TRUE);
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->scalable_toggle), TRUE);

  RuxWidget *table = rux_table_new(4, 3, FALSE);
  rux_table_set_col_spacings(RUX_TABLE(table), 2);
  rux_box_pack_start(RUX_BOX(fontsel->filter_page), table, TRUE, TRUE, 0);
  rux_widget_show(table);
  const auto grow = RuxAttachOptions(RUX_EXPAND | RUX_FILL);
  for (int p = 0; p < RUX_NUM_FONT_PROPERTIES; p++) {
    const FilterPlace &place = filter_places[p];
    RuxWidget *label = left_label(tr(field_labels[property_fields[p]]), 1.0f);
    rux_misc_set_padding(RUX_MISC(label), 0, 2);
    rux_table_attach(RUX_TABLE(table), label, place.column, place.column + 1, place.row,
                     place.row + 1, RUX_FILL, RUX_FILL, 0, 0);

    RuxWidget *list = one_column_list(true);
    fontsel->filter_lists[p] = list;
    // Lets one pair of handlers serve all the lists: filter_property reads the number back.
    rux_object_set_data(RUX_OBJECT(list), FILTER_PROPERTY_KEY, ILVO_INT_TO_POINTER(p));
    rux_clist_set_selection_mode(clist(list), RUX_SELECTION_MULTIPLE);
    rux_widget_set_usize(list, 100, place.height);
    std::vector<int> order;
    // Value 0 is skipped, so it cannot be picked as a filter. Sorting moves only the indices, and
    // each row keeps its catalogue index as data, so the catalogue's own order is not disturbed.
    // The order follows the stored text, not the words shown for slants and spacings.
    for (size_t v = 1; v < catalogue->values[p].size(); v++) order.push_back(int(v));
    std::sort(order.begin(), order.end(), [p](int a, int b) {
      return std::strcmp(value_of(p, a), value_of(p, b)) < 0;
    });
    // Must be row 0: the handlers, selected_values and show_filters all recognise "*" by its
    // position.
    append_row(list, "*", 0);
    for (int v : order) append_row(list, property_shown_value(p, value_of(p, v)), v);
    rux_clist_select_row(clist(list), 0, 0);

    RuxWidget *window = scrolled(list, RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC);
    RuxWidget *cell = window;
    // The spacing list is short, and the space under it takes the page's reset button.
    if (p == SPACING) {
      cell = rux_vbox_new(FALSE, 0);
      rux_box_pack_start(RUX_BOX(cell), window, TRUE, TRUE, 0);
      RuxWidget *alignment = rux_alignment_new(0.5f, 0.0f, 0.8f, 0.0f);
      rux_box_pack_start(RUX_BOX(cell), alignment, FALSE, TRUE, 4);
      rux_widget_show(alignment);
      RuxWidget *reset = rux_button_new_with_label(tr("Reset Filter"));
      rux_signal_connect(RUX_OBJECT(reset), "clicked", RUX_SIGNAL_FUNC(reset_filter_page_clicked),
                         fontsel);
      rux_container_add(RUX_CONTAINER(alignment), reset);
      rux_widget_show(reset);
      rux_widget_show(cell);
    }
    rux_table_attach(RUX_TABLE(table), cell, place.column, place.column + 1, place.row + 1,
                     place.row + 2, grow, grow, 0, 0);
  }
}

// Called last in font_selection_init, so that the rows and toggles set while building do not run
// handlers on a half-built widget.
void connect_handlers(RuxFontSelection *fontsel) {
  auto on = [fontsel](RuxWidget *widget, const char *signal, RuxSignalFunc func) {
    rux_signal_connect(RUX_OBJECT(widget), signal, func, fontsel);
  };
  on(fontsel->family_list, "select_row", RUX_SIGNAL_FUNC(family_selected));
  on(fontsel->style_list, "select_row", RUX_SIGNAL_FUNC(style_selected));
  on(fontsel->size_list, "select_row", RUX_SIGNAL_FUNC(size_selected));
  for (RuxWidget *list : {fontsel->family_list, fontsel->style_list, fontsel->size_list})
    on(list, "key_press_event", RUX_SIGNAL_FUNC(list_key));
  on(fontsel->size_entry, "key_press_event", RUX_SIGNAL_FUNC(size_entry_key));
  // Connected to run after the list's own handling of the signal, as is the "realize" handler
  // below, which needs the window that realizing creates.
  rux_signal_connect_after(RUX_OBJECT(fontsel->family_list), "expose_event",
                           RUX_SIGNAL_FUNC(family_list_exposed), fontsel);
  rux_signal_connect_after(RUX_OBJECT(fontsel->style_list), "realize",
                           RUX_SIGNAL_FUNC(style_list_realized), fontsel);
  on(fontsel->points_button, "toggled", RUX_SIGNAL_FUNC(metric_toggled));
  on(fontsel->pixels_button, "toggled", RUX_SIGNAL_FUNC(metric_toggled));
  on(fontsel->clear_filter_button, "clicked", RUX_SIGNAL_FUNC(clear_filter_clicked));
  for (RuxWidget *list : fontsel->filter_lists) {
    on(list, "select_row", RUX_SIGNAL_FUNC(filter_value_selected));
    on(list, "unselect_row", RUX_SIGNAL_FUNC(filter_value_unselected));
  }
  on(RUX_WIDGET(fontsel), "switch_page", RUX_SIGNAL_FUNC(page_switched));
}

void font_selection_init(ilvopointer object, ilvopointer) {
  auto *fontsel = static_cast<RuxFontSelection *>(object);
  // The fields come before the builders, which read them: list_families uses the filters and the
  // family index. The size of 140 is 14 points in tenths. The base filter starts with every type
  // and no value restrictions, so it hides nothing.
  fontsel->font = nullptr;
  fontsel->family_index = -1;
  fontsel->style_index = -1;
  fontsel->metric = RUX_FONT_METRIC_POINTS;
  fontsel->size = 140;
  fontsel->requested_size = 140;
  std::fill(std::begin(fontsel->property_values), std::end(fontsel->property_values), 0);
  fontsel->filters[RUX_FONT_FILTER_BASE] = RuxFontFilter{RUX_FONT_ALL, {}, {}};
  fontsel->filters[RUX_FONT_FILTER_USER] = RuxFontFilter{DEFAULT_USER_TYPES, {}, {}};

  rux_notebook_set_homogeneous_tabs(RUX_NOTEBOOK(fontsel), TRUE);
  rux_notebook_set_tab_border(RUX_NOTEBOOK(fontsel), 8);
  build_font_page(fontsel);
  build_info_page(fontsel);
  build_filter_page(fontsel);
  connect_handlers(fontsel);
}

// A destroy handler may run more than once for an object. Both helpers leave null pointers behind,
// so a second run finds nothing to free.
void font_selection_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_FONT_SELECTION (object));
  auto *fontsel = RUX_FONT_SELECTION(object);
  release_font(fontsel);
  for (RuxFontFilter &filter : fontsel->filters) free_filter_values(filter);
  if (parent_class->destroy) parent_class->destroy(object);
}

void font_selection_class_init(ilvopointer klass) {
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(rux_notebook_get_type()));
  static_cast<RuxObjectClass *>(klass)->destroy = font_selection_destroy;
  // Loaded once for all font selections, when the first is created. Without an open display the
  // catalogue has no fonts, and the family list stays empty.
  if (!catalogue) {
    catalogue = new FontCatalogue;
    if (nox_display) font_catalogue_load(*catalogue, nox_display);
  }
}

// The value indices the strings name for the property; strings that name
// no value are dropped.
std::vector<ilvouint16> value_indices(int property, ilvochar **strings) {
  std::vector<ilvouint16> indices;
  for (ilvochar **s = strings; s && *s; s++) {
    const std::vector<const char *> &table = catalogue->values[property];
    for (size_t v = 0; v < table.size(); v++) {
      // Slants and spacings match by their stored code or by the word shown for it. The search
      // stops at the first match, so a string adds at most one index. A null list gives no
      // indices, which leaves the property unrestricted.
      if (std::strcmp(*s, table[v]) == 0 ||
          ((property == SLANT || property == SPACING) &&
           std::strcmp(*s, property_shown_value(property, table[v])) == 0)) {
        indices.push_back(ilvouint16(v));
        break;
      }
    }
  }
  return indices;
}

// Shows both filters on the Filter page: values the base filter excludes
// are greyed, and the user's values are selected.
void show_filters(RuxFontSelection *fontsel) {
  // Selecting rows here must not run the handlers, which would change the selection by their own
  // rules before all rows are done.
  filter_lists_busy++;
  for (int p = 0; p < RUX_NUM_FONT_PROPERTIES; p++) {
    RuxWidget *list = fontsel->filter_lists[p];
    RuxCList *values = clist(list);
    rux_clist_freeze(values);
    bool any = false;
    for (int row = 1; row < values->rows; row++) {
      bool allowed = base_allows_row(fontsel, p, row);
      rux_clist_set_foreground(values, row,
                               allowed ? nullptr : &list->style->fg[RUX_STATE_INSENSITIVE]);
      rux_clist_set_background(values, row,
                               allowed ? nullptr : &list->style->bg[RUX_STATE_INSENSITIVE]);
      // A value the user filter names but the base filter forbids is not shown as selected. If no
      // row ends up selected, "*" is.
      bool chosen =
          allowed && filter_lists_value(fontsel->filters[RUX_FONT_FILTER_USER], p,
                                        row_data(list, row));
      if (chosen)
        rux_clist_select_row(values, row, 0);
      else
        rux_clist_unselect_row(values, row, 0);
      any = any || chosen;
    }
    if (any)
      rux_clist_unselect_row(values, 0, 0);
    else
      rux_clist_select_row(values, 0, 0);
    rux_clist_thaw(values);
  }
  filter_lists_busy--;
}

}  // namespace

RuxType rux_font_selection_get_type(void) {
  static RuxType font_selection_type = 0;
  if (!font_selection_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxFontSelection";
    info.object_size = sizeof(RuxFontSelection);
    info.class_size = sizeof(RuxFontSelectionClass);
    info.class_init_func = font_selection_class_init;
    info.object_init_func = font_selection_init;
    font_selection_type = rux_type_unique(rux_notebook_get_type(), &info);
  }
  return font_selection_type;
}

RuxWidget *rux_font_selection_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_font_selection_get_type()));
}

NoxFont *rux_font_selection_get_font(RuxFontSelection *fontsel) {
  ilvo_return_val_if_fail(fontsel != NULL, NULL);
  // The font is borrowed. The selection drops its reference when another font is loaded or the
  // widget is destroyed, so a caller that keeps the font longer must take a reference of its own.
  return fontsel->font;
}

// Returns a new string that the caller frees with ilvo_free, as load_font does, or null when no
// family is chosen. The name is built from property_values and the size in use, whether or not the
// server has such a font.
ilvochar *rux_font_selection_get_font_name(RuxFontSelection *fontsel) {
  ilvo_return_val_if_fail(fontsel != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_FONT_SELECTION (fontsel), NULL);
  if (fontsel->family_index < 0 || fontsel->size < 1) return nullptr;
  const FontFamilyEntry &family = chosen_family(fontsel);
  // A missing value becomes an empty field instead of the catalogue's "(nil)".
  auto part = [](int property, int index) {
    const char *value = value_of(property, index);
    return std::strcmp(value, "(nil)") == 0 ? "" : value;
  };
  const ilvouint16 *values = fontsel->property_values;
  return font_name_build(fontsel->size, fontsel->metric, part(FOUNDRY, family.foundry),
                         family.family, part(WEIGHT, values[WEIGHT]), part(SLANT, values[SLANT]),
                         part(SET_WIDTH, values[SET_WIDTH]), part(SPACING, values[SPACING]),
                         part(CHARSET, values[CHARSET]));
}

// Looks the name up in the catalogue first and changes nothing until the family is found, so a
// false return leaves the selection as it was. True means that the family exists; the base filter
// can still hide it, which leaves nothing chosen.
ilvoboolean rux_font_selection_set_font_name(RuxFontSelection *fontsel,
                                             const ilvochar *fontname) {
  ilvo_return_val_if_fail(fontsel != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_FONT_SELECTION (fontsel), FALSE);
  ilvo_return_val_if_fail(fontname != NULL, FALSE);
  char family[FIELD_MAX], field[FIELD_MAX];
  if (!font_name_is_xlfd(fontname) || !font_name_field(fontname, FIELD_FAMILY, family))
    return FALSE;
  const char *foundry_name = font_name_field(fontname, FIELD_FOUNDRY, field);
  // The foundry's text may lie in the buffer that the property loop below reuses, so it is turned
  // into an index first.
  int foundry = foundry_name ? font_catalogue_find_value(catalogue->values[FOUNDRY], foundry_name)
                             : 0;
  int family_index = font_catalogue_find_family(*catalogue, family, ilvouint16(foundry));
  if (family_index < 0) return FALSE;

  for (int p = 0; p < RUX_NUM_STYLE_PROPERTIES; p++) {
    const char *value = font_name_field(fontname, property_fields[p], field);
    fontsel->property_values[p] =
        ilvouint16(value ? font_catalogue_find_value(catalogue->values[p], value) : 0);
  }
  int points = font_name_number(fontname, FIELD_POINT_SIZE);
  // A point size decides the metric when the name has one: 120 means 12 points. With less than 1
  // there, the pixel size is used, so 0 points and 14 pixels give 14 pixels. The minimums are
  // those of size_entry_key.
  if (points >= 1) {
    fontsel->metric = RUX_FONT_METRIC_POINTS;
    fontsel->size = std::max(points, 20);
  } else {
    fontsel->metric = RUX_FONT_METRIC_PIXELS;
    fontsel->size = std::max(font_name_number(fontname, FIELD_PIXEL_SIZE), 2);
  }
  fontsel->requested_size = fontsel->size;
  // The metric is stored first, so the button's handler finds no change.
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(fontsel->metric == RUX_FONT_METRIC_POINTS
                                                     ? fontsel->points_button
                                                     : fontsel->pixels_button),
                               TRUE);
  show_size(fontsel);

  // Clearing the user filter lists the families again, which selects the
  // chosen one and its closest style and size, and loads the font.
  fontsel->family_index = family_index;
  // The old index counts within the previous family and means nothing in the new one.
  fontsel->style_index = -1;
  clear_user_filter(fontsel);
  return TRUE;
}

void rux_font_selection_set_filter(RuxFontSelection *fontsel, RuxFontFilterType filter_type,
                                   RuxFontType font_type, ilvochar **foundries,
                                   ilvochar **weights, ilvochar **slants, ilvochar **setwidths,
                                   ilvochar **spacings, ilvochar **charsets) {
  ilvo_return_if_fail(fontsel != NULL);
  ilvo_return_if_fail(filter_type == RUX_FONT_FILTER_BASE || filter_type == RUX_FONT_FILTER_USER);
  RuxFontFilter &filter = fontsel->filters[filter_type];
  filter.font_types = ilvouint32(font_type) & RUX_FONT_ALL;
  // The arguments start with the foundries, but the property numbers put the foundry last. This
  // array brings them into property order, which the loop below needs.
  ilvochar **lists[RUX_NUM_FONT_PROPERTIES] = {weights,  slants,   setwidths,
                                              spacings, charsets, foundries};
  for (int p = 0; p < RUX_NUM_FONT_PROPERTIES; p++)
    set_filter_values(filter, p, value_indices(p, lists[p]));

  show_filters(fontsel);
  const ilvouint32 base = fontsel->filters[RUX_FONT_FILTER_BASE].font_types;
  const ilvouint32 user = fontsel->filters[RUX_FONT_FILTER_USER].font_types;
  std::array<RuxWidget *, 3> toggles = type_toggles(fontsel);
  if (filter_type == RUX_FONT_FILTER_USER) {
    show_user_types(fontsel);
    show_filter_state(fontsel);
  } else {
    // A forbidden type's toggle is switched off and made insensitive, but the user filter keeps
    // its bit. With a base of scalable fonts only, the bitmap toggle goes off, and it comes back
    // on when a later base filter allows bitmaps again.
    for (int t = 0; t < 3; t++) {
      rux_widget_set_sensitive(toggles[t], (base & toggle_types[t]) != 0);
      rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(toggles[t]),
                                   (base & user & toggle_types[t]) != 0);
    }
  }
  list_families(fontsel);
}

const ilvochar *rux_font_selection_get_preview_text(RuxFontSelection *fontsel) {
  ilvo_return_val_if_fail(fontsel != NULL, NULL);
  return rux_entry_get_text(RUX_ENTRY(fontsel->preview_entry));
}

void rux_font_selection_set_preview_text(RuxFontSelection *fontsel, const ilvochar *text) {
  ilvo_return_if_fail(fontsel != NULL);
  // An empty text lasts only until the next font is loaded, when update_preview puts its sample
  // text in.
  rux_entry_set_text(RUX_ENTRY(fontsel->preview_entry), text);
}

// The dialog.

namespace {

// The window shrinks with its contents until the user gives it another
// width, and again once the user brings the first width back.
ilvoint dialog_configured(RuxWidget *widget, NoxEventConfigure *event, ilvopointer) {
  auto *fsd = RUX_FONT_SELECTION_DIALOG(widget);
  // The width of -1 means that no size has been reported yet; the first one becomes the reference.
  // With 400 first, a change to 500 turns shrinking off and a return to 400 turns it on again.
  // Height changes have no effect.
  if (fsd->dialog_width == -1) {
    fsd->dialog_width = event->width;
  } else if (fsd->auto_resize && fsd->dialog_width != event->width) {
    fsd->auto_resize = FALSE;
    rux_window_set_policy(RUX_WINDOW(fsd), FALSE, TRUE, FALSE);
  } else if (!fsd->auto_resize && fsd->dialog_width == event->width) {
    fsd->auto_resize = TRUE;
    rux_window_set_policy(RUX_WINDOW(fsd), FALSE, TRUE, TRUE);
  }
  return FALSE;
}

// The button is returned hidden, and the caller decides whether to show it.
RuxWidget *dialog_button(RuxFontSelectionDialog *fsd, const char *label) {
  RuxWidget *button = rux_button_new_with_label(label);
  RUX_WIDGET_SET_FLAGS(button, RUX_CAN_DEFAULT);
  rux_box_pack_start(RUX_BOX(fsd->action_area), button, TRUE, TRUE, 0);
  return button;
}

void font_selection_dialog_init(ilvopointer object, ilvopointer) {
  auto *fsd = static_cast<RuxFontSelectionDialog *>(object);
  fsd->dialog_width = -1;
  fsd->auto_resize = TRUE;
  // Asks for the structure events that dialog_configured depends on.
  rux_widget_set_events(RUX_WIDGET(fsd), NOX_STRUCTURE_MASK);
  rux_signal_connect(RUX_OBJECT(fsd), "configure_event", RUX_SIGNAL_FUNC(dialog_configured),
                     nullptr);
  rux_container_set_border_width(RUX_CONTAINER(fsd), 4);
  rux_window_set_policy(RUX_WINDOW(fsd), FALSE, TRUE, TRUE);

  fsd->main_vbox = rux_vbox_new(FALSE, 4);
  rux_container_add(RUX_CONTAINER(fsd), fsd->main_vbox);
  rux_widget_show(fsd->main_vbox);

  // For the first font selection in the process, this also loads the catalogue.
  fsd->fontsel = rux_font_selection_new();
  rux_box_pack_start(RUX_BOX(fsd->main_vbox), fsd->fontsel, TRUE, TRUE, 0);
  rux_widget_show(fsd->fontsel);

  fsd->action_area = rux_hbutton_box_new();
  rux_button_box_set_layout(RUX_BUTTON_BOX(fsd->action_area), RUX_BUTTONBOX_END);
  rux_button_box_set_spacing(RUX_BUTTON_BOX(fsd->action_area), 5);
  rux_box_pack_start(RUX_BOX(fsd->main_vbox), fsd->action_area, FALSE, FALSE, 0);
  rux_widget_show(fsd->action_area);

  fsd->ok_button = dialog_button(fsd, tr("OK"));
  rux_widget_show(fsd->ok_button);
  rux_widget_grab_default(fsd->ok_button);
  // Never shown here: an application that supports applying a font shows the button itself.
  fsd->apply_button = dialog_button(fsd, tr("Apply"));
  fsd->cancel_button = dialog_button(fsd, tr("Cancel"));
  rux_widget_show(fsd->cancel_button);
}

}  // namespace

RuxType rux_font_selection_dialog_get_type(void) {
  static RuxType dialog_type = 0;
  if (!dialog_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxFontSelectionDialog";
    info.object_size = sizeof(RuxFontSelectionDialog);
    info.class_size = sizeof(RuxFontSelectionDialogClass);
    info.object_init_func = font_selection_dialog_init;
    dialog_type = rux_type_unique(rux_window_get_type(), &info);
  }
  return dialog_type;
}

RuxWidget *rux_font_selection_dialog_new(const ilvochar *title) {
  RuxWidget *dialog = static_cast<RuxWidget *>(rux_type_new(rux_font_selection_dialog_get_type()));
  // A null title selects the translated default.
  rux_window_set_title(RUX_WINDOW(dialog), title ? title : tr("Font Selection"));
  return dialog;
}

// The dialog's calls forward to its font selection.

#define FONTSEL_OF(fsd) RUX_FONT_SELECTION(RUX_FONT_SELECTION_DIALOG(fsd)->fontsel)

// As with the call it forwards to, the caller owns the returned string and frees it.
ilvochar *rux_font_selection_dialog_get_font_name(RuxFontSelectionDialog *fsd) {
  ilvo_return_val_if_fail(fsd != NULL, NULL);
  return rux_font_selection_get_font_name(FONTSEL_OF(fsd));
}

// The returned font still belongs to the font selection inside the dialog.
NoxFont *rux_font_selection_dialog_get_font(RuxFontSelectionDialog *fsd) {
  ilvo_return_val_if_fail(fsd != NULL, NULL);
  return rux_font_selection_get_font(FONTSEL_OF(fsd));
}

ilvoboolean rux_font_selection_dialog_set_font_name(RuxFontSelectionDialog *fsd,
                                                    const ilvochar *fontname) {
  ilvo_return_val_if_fail(fsd != NULL, FALSE);
  return rux_font_selection_set_font_name(FONTSEL_OF(fsd), fontname);
}

void rux_font_selection_dialog_set_filter(RuxFontSelectionDialog *fsd,
                                          RuxFontFilterType filter_type, RuxFontType font_type,
                                          ilvochar **foundries, ilvochar **weights,
                                          ilvochar **slants, ilvochar **setwidths,
                                          ilvochar **spacings, ilvochar **charsets) {
  ilvo_return_if_fail(fsd != NULL);
  rux_font_selection_set_filter(FONTSEL_OF(fsd), filter_type, font_type, foundries, weights,
                                slants, setwidths, spacings, charsets);
}

const ilvochar *rux_font_selection_dialog_get_preview_text(RuxFontSelectionDialog *fsd) {
  ilvo_return_val_if_fail(fsd != NULL, NULL);
  return rux_font_selection_get_preview_text(FONTSEL_OF(fsd));
}

void rux_font_selection_dialog_set_preview_text(RuxFontSelectionDialog *fsd,
                                                const ilvochar *text) {
  ilvo_return_if_fail(fsd != NULL);
  rux_font_selection_set_preview_text(FONTSEL_OF(fsd), text);
}
