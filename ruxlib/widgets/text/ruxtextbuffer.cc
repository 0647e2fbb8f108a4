// The text's storage: a gap buffer of bytes or wide characters, the list of
// properties that formats every position, marks that address a position
// both by index and by its place in that list, the shared font width
// tables, and the insert and delete calls built on them.
//
// The gap sits where the last edit happened, so typing moves no text; it
// grows by twice each request and the buffer by powers of two.  Marks step
// over whole properties, and are found from the nearer of the text's start
// and the point.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include <ilvo/ilvohash.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/widgets/text/ruxeditableprivate.h"
#include "ruxlib/widgets/text/ruxtextprivate.h"

namespace ruxtext {

namespace {

// Both sizes count slots, not bytes, so a wide buffer starts with the same number of characters.
// kMinimumGrowth only adds room to the capacity that reserve_gap asks for; the gap itself grows by
// the request alone.
constexpr ilvouint32 kInitialCapacity = 1024;
constexpr ilvouint32 kMinimumGrowth = 256;
// Edits larger than this redisplay once, as if frozen.
constexpr ilvouint32 kLargeEdit = 1024;

IlvoMemChunk *property_chunk = nullptr;
// One record per distinct font, created on first use. Records are counted by their users and leave
// the table when the last one lets go.
IlvoHashTable *font_metrics_table = nullptr;

size_t slot_size(const RuxText *text) { return text->wide_chars ? sizeof(NoxWChar) : 1; }
// Both members of the union are pointers to the same block, so the byte pointer addresses wide
// slots too, provided each offset is multiplied by slot_size.
ilvouchar *slot_bytes(RuxText *text) { return text->text.ch; }

// The hash must agree with font_equal: two fonts that compare equal need the same id, or the table
// would hold a second record for one font and property_matches would see two formats.
ilvouint font_hash(ilvoconstpointer key) {
  return ilvouint(nox_font_id(static_cast<NoxFont *>(const_cast<void *>(key))));
}
ilvoboolean font_equal(ilvoconstpointer a, ilvoconstpointer b) {
  return nox_font_equal(static_cast<NoxFont *>(const_cast<void *>(a)),
                        static_cast<NoxFont *>(const_cast<void *>(b))) != 0;
}

NoxColormap *colormap_of(RuxText *text) { return rux_widget_get_colormap(as_widget(text)); }

// Only colours the property sets itself are allocated; the others are taken from the style when
// drawing. The flags must not change between this call and free_colors, or the two would no longer
// balance.
void alloc_colors(RuxText *text, RuxTextProperty *prop) {
  if (prop->flags & RUX_TEXT_PROPERTY_FORE)
    nox_colormap_alloc_color(colormap_of(text), &prop->foreground, FALSE, FALSE);
  if (prop->flags & RUX_TEXT_PROPERTY_BACK)
    nox_colormap_alloc_color(colormap_of(text), &prop->background, FALSE, FALSE);
}

void free_colors(RuxText *text, RuxTextProperty *prop) {
  if (prop->flags & RUX_TEXT_PROPERTY_FORE)
    nox_colormap_free_colors(colormap_of(text), &prop->foreground, 1);
  if (prop->flags & RUX_TEXT_PROPERTY_BACK)
    nox_colormap_free_colors(colormap_of(text), &prop->background, 1);
}

// A new property with its own reference on the font record and its own
// colours, allocated at once on a realized widget.
RuxTextProperty *new_property(RuxText *text, RuxTextFontMetrics *font, const NoxColor *fore,
                              const NoxColor *back, ilvouint32 length) {
  // The chunk is shared by all text widgets and made with the first property. Freeing a widget
  // returns its properties to the chunk but leaves the chunk in place.
  if (!property_chunk)
    property_chunk = ilvo_mem_chunk_new("text property mem chunk", sizeof(RuxTextProperty),
                                        1024 * sizeof(RuxTextProperty), ILVO_ALLOC_AND_FREE);
  auto *prop = ilvo_chunk_new0(RuxTextProperty, property_chunk);
  if (font) {
    prop->font = font;
    font->ref_count++;
    prop->flags |= RUX_TEXT_PROPERTY_FONT;
  }
  if (fore) {
    prop->foreground = *fore;
    prop->flags |= RUX_TEXT_PROPERTY_FORE;
  }
  if (back) {
    prop->background = *back;
    prop->flags |= RUX_TEXT_PROPERTY_BACK;
  }
  prop->length = length;
  if (RUX_WIDGET_REALIZED(as_widget(text))) alloc_colors(text, prop);
  return prop;
}

// The copy allocates its colours and counts its font again, so the two halves of a split run can
// later be released independently.
RuxTextProperty *copy_property(RuxText *text, const RuxTextProperty *from, ilvouint32 length) {
  return new_property(text, from->font, from->flags & RUX_TEXT_PROPERTY_FORE ? &from->foreground : nullptr,
                      from->flags & RUX_TEXT_PROPERTY_BACK ? &from->background : nullptr, length);
}

// Mirrors new_property: colours are given back only while the widget is realized. Properties that
// outlive the realized state need properties_free_colors before the flag is cleared.
void release_property(RuxText *text, RuxTextProperty *prop) {
  if (RUX_WIDGET_REALIZED(as_widget(text))) free_colors(text, prop);
  if (prop->font) font_metrics_release(prop->font);
  ilvo_chunk_free(prop, property_chunk);
}

// An unset colour matches only a NULL request. A colour set explicitly never matches NULL, even if
// it equals the style's, because it would not follow a later change of style.
bool same_color(const NoxColor *set, ilvouint32 flags, ilvouint32 flag, const NoxColor &own) {
  if (!(flags & flag)) return set == nullptr;
  return set && nox_color_equal(set, &own);
}

bool property_matches(const RuxTextProperty *prop, RuxTextFontMetrics *font,
                      const NoxColor *fore, const NoxColor *back) {
  // Comparing font records by pointer is enough, since the table keeps a single record for each
  // font. NULL stands for the style's font on both sides.
  return prop->font == font && same_color(fore, prop->flags, RUX_TEXT_PROPERTY_FORE, prop->foreground) &&
         same_color(back, prop->flags, RUX_TEXT_PROPERTY_BACK, prop->background);
}

// Neither link function updates properties_first or properties_last; property_insert calls
// fix_property_ends once its links are in place.
IlvoList *link_after(IlvoList *node, RuxTextProperty *prop) {
  IlvoList *link = ilvo_list_alloc();
  link->data = prop;
  link->prev = node;
  link->next = node->next;
  if (node->next) node->next->prev = link;
  node->next = link;
  return link;
}

IlvoList *link_before(IlvoList *node, RuxTextProperty *prop) {
  IlvoList *link = ilvo_list_alloc();
  link->data = prop;
  link->next = node;
  link->prev = node->prev;
  if (node->prev) node->prev->next = link;
  node->prev = link;
  return link;
}

// The node and its property are freed here, so the caller must first move the point off them or do
// so without reading the node again. The list must keep at least one other property.
void unlink_property(RuxText *text, IlvoList *node) {
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (text->properties_first == node) text->properties_first = node->next;
  if (text->properties_last == node) text->properties_last = node->prev;
  release_property(text, property_of(node));
  ilvo_list_free_1(node);
}

void fix_property_ends(RuxText *text) {
  while (text->properties_first->prev) text->properties_first = text->properties_first->prev;
  while (text->properties_last->next) text->properties_last = text->properties_last->next;
}

// Accounts len new characters at the point, which ends up on the first of
// them.
void property_insert(RuxText *text, NoxFont *nox_font, const NoxColor *fore, const NoxColor *back,
                     ilvouint32 len) {
  // This takes a reference for the length of the call. A new property adds its own, so the release
  // at the end leaves the count right in every branch, including those that only lengthen a run.
  RuxTextFontMetrics *font = nox_font ? font_metrics_get(nox_font) : nullptr;
  IlvoList *node = text->point.property;
  RuxTextProperty *prop = property_of(node);
  ilvouint32 offset = text->point.offset;
  if (property_matches(prop, font, fore, back)) {
    prop->length += len;
  } else if (offset > 0) {
    // Inside a run, the run is split in three. With a run of 10, the point at offset 4 and 3 new
    // characters, the lengths become 4, 3 and 6, and the point stands at offset 0 of the middle
    // one.
    if (node->next || prop->length != offset + 1) {
      RuxTextProperty *rest = copy_property(text, prop, prop->length - offset);
      prop->length = offset;
      IlvoList *inserted = link_after(node, new_property(text, font, fore, back, len));
      link_after(inserted, rest);
      text->point.property = inserted;
    } else {
      // Here the point is on the end position, the last slot of the last run. That position passes
      // to the new run, hence len + 1: a run of 6 with the point at offset 5 and 3 new characters
      // becomes 5 and 4.
      prop->length = offset;
      text->point.property = link_after(node, new_property(text, font, fore, back, len + 1));
    }
    text->point.offset = 0;
  } else if (node->prev && property_matches(property_of(node->prev), font, fore, back)) {
    // At a run's start the characters can join the run before. The point must move there as well,
    // to the old length of that run, since that is now the place of the first new character.
    RuxTextProperty *before = property_of(node->prev);
    text->point.property = node->prev;
    text->point.offset = before->length;
    before->length += len;
  } else if (node->next || prop->length != 1) {
    text->point.property = link_before(node, new_property(text, font, fore, back, len));
  } else {
    // The last property holds only the end position: it takes the new
    // formatting itself.
    bool realized = RUX_WIDGET_REALIZED(as_widget(text));
    if (realized) free_colors(text, prop);
    if (prop->font) font_metrics_release(prop->font);
    // The replacement keeps the same list node, so the point, already at offset 0 of it, remains
    // valid. Its length is the end position plus the new characters.
    RuxTextProperty *fresh = new_property(text, font, fore, back, 0);
    fresh->length = prop->length + len;
    node->data = fresh;
    ilvo_chunk_free(prop, property_chunk);
  }
  if (font) font_metrics_release(font);
  fix_property_ends(text);
}

// Removes n positions at the point from the property list.
void delete_text_property(RuxText *text, ilvouint32 n) {
  for (ilvouint32 i = 0; i < n; i++) {
    IlvoList *node = text->point.property;
    RuxTextProperty *prop = property_of(node);
    prop->length--;
    if (prop->length == 0) {
      text->point.property = node->next;
      text->point.offset = 0;
      unlink_property(text, node);
      prop = mark_property(text->point);
      ilvo_assert(prop->length != 0);
    } else if (prop->length == text->point.offset) {
      text->point.property = node->next;
      text->point.offset = 0;
    }
  }
  // A property left holding only the end position joins the one before, so
  // the end takes the formatting of the last character.
  IlvoList *node = text->point.property;
  // This test needs the text length after the deletion, so the gap must already have swallowed the
  // characters. With runs of 2 and 2, deleting the third and last character leaves 2 and 1; they
  // join as 3, with the point at offset 2.
  if (text->point.index == text_length(text) && text->point.offset == 0 && node->prev) {
    RuxTextProperty *before = property_of(node->prev);
    before->length++;
    text->point.property = node->prev;
    text->point.offset = before->length - 1;
    unlink_property(text, node);
  }
}

// Marks that the text keeps by index only need their place again after an
// edit: the properties they pointed into may be gone.
void rebuild_cursor_mark(RuxText *text) {
  // The search may start from the point, so the point must already be correct for the edited text.
  // The index is clamped because a deletion may have shortened the text below it.
  text->cursor_mark = mark_at(text, std::min(text->cursor_mark.index, text_length(text)));
}

// Call this only on an empty text: the old block is dropped without converting anything. Without a
// font set in the style the buffer stays in bytes, and the next insert into an empty text tries
// again.
void switch_to_wide(RuxText *text) {
  RuxWidget *widget = as_widget(text);
  rux_widget_ensure_style(widget);
  if (!widget->style || widget->style->font->type != NOX_FONT_FONTSET) return;
  text->wide_chars = TRUE;
  ilvo_free(text->text.ch);
  text->text.wc = static_cast<NoxWChar *>(ilvo_malloc(kInitialCapacity * sizeof(NoxWChar)));
  text->text_capacity = kInitialCapacity;
  text->gap_start = text->gap_length = text->slots_used = 0;
  // The line copy was sized in byte slots, so it is dropped along with its capacity rather than
  // reused for wide characters.
  ilvo_free(text->line_copy.ch);
  text->line_copy.ch = nullptr;
  text->line_copy_capacity = 0;
}

// Puts the characters into the gap; the number of characters they made.
ilvouint32 fill_gap(RuxText *text, const ilvochar *chars, ilvouint32 length) {
  if (!text->wide_chars) {
    std::memcpy(text->text.ch + text->gap_start, chars, length);
    return length;
  }
  // The conversion reads up to a NUL, which a caller passing an explicit length need not supply.
  std::string terminated(chars, length);
  ilvoint count = nox_mbstowcs(text->text.wc + text->gap_start, terminated.c_str(), ilvoint(length));
  return count > 0 ? ilvouint32(count) : 0;
}

// Gives the number of lines the range touches, one more than its newlines: "a\nb" gives 2.
ilvoint count_new_lines(RuxText *text, ilvouint32 from, ilvouint32 count) {
  ilvoint lines = 1;
  for (ilvouint32 i = from; i < from + count; i++)
    if (char_at(text, i) == '\n') lines++;
  return lines;
}

// An index equal to the point stays put. With a selection of 5 to 8 and 3 characters inserted,
// inserting at 5 gives 5 to 11, at 8 leaves 5 to 8, and at 4 gives 8 to 11.
void shift_if_after(ilvouint32 point, ilvouint32 &index, ilvouint32 count) {
  if (point < index) index += count;
}

// Freezes a live text for the length of one large edit.
struct LargeEditFreeze {
  RuxText *text;
  bool held;
  LargeEditFreeze(RuxText *t, ilvouint32 size) : text(t), held(t->freeze_depth == 0 && size > kLargeEdit) {
    if (held) rux_text_freeze(text);
  }
  ~LargeEditFreeze() {
    if (held) rux_text_thaw(text);
  }
  LargeEditFreeze(const LargeEditFreeze &) = delete;
  LargeEditFreeze &operator=(const LargeEditFreeze &) = delete;
};

}  // namespace

// The range check comes first because the C classification functions are defined only for unsigned
// char values and EOF. Characters above 255 count as neither space nor word.
bool is_space(NoxWChar c) { return c <= 255 && std::isspace(int(c)); }
bool is_word_char(NoxWChar c) { return c <= 255 && std::isalnum(int(c)); }

void buffer_init(RuxText *text) {
  text->text.ch = static_cast<ilvouchar *>(ilvo_malloc(kInitialCapacity));
  text->text_capacity = kInitialCapacity;
  IlvoList *node = ilvo_list_alloc();
  // Even an empty text has one run of length 1 for the end position, so a mark always has a
  // property to point into.
  node->data = new_property(text, nullptr, nullptr, nullptr, 1);
  text->properties_first = text->properties_last = node;
  text->point = {node, 0, 0};
  text->cursor_mark = text->point;
}

// The point and the cursor mark still refer to the freed list nodes afterwards and must not be
// followed.
void buffer_free(RuxText *text) {
  ilvo_free(text->text.ch);
  text->text.ch = nullptr;
  for (IlvoList *node = text->properties_first; node; node = node->next)
    release_property(text, property_of(node));
  ilvo_list_free(text->properties_first);
  text->properties_first = text->properties_last = nullptr;
  ilvo_free(text->line_copy.ch);
  text->line_copy.ch = nullptr;
  text->line_copy_capacity = 0;
}

// Only the characters between the old and the new gap move, and the gap keeps its length. With the
// gap at 3, 4 slots long, and index 5, slots 7 and 8 move to 3 and 4. Source and target can
// overlap, hence memmove.
void place_gap(RuxText *text, ilvouint32 index) {
  ilvouchar *bytes = slot_bytes(text);
  size_t size = slot_size(text);
  if (index > text->gap_start) {
    std::memmove(bytes + text->gap_start * size,
                 bytes + (text->gap_start + text->gap_length) * size,
                 (index - text->gap_start) * size);
  } else if (index < text->gap_start) {
    std::memmove(bytes + (index + text->gap_length) * size, bytes + index * size,
                 (text->gap_start - index) * size);
  }
  text->gap_start = index;
}

// Makes the gap at least length slots long, at its present place. On an empty new buffer a request
// for 600 needs 1200 slots, so the capacity goes from 1024 to 2048 and the gap becomes 1200. The
// block may move, so pointers into it must be fetched again.
void reserve_gap(RuxText *text, ilvouint32 length) {
  if (text->gap_length >= length) return;
  size_t size = slot_size(text);
  // The sums are in 64 bits so that doubling a large request cannot wrap before the assertion
  // checks the capacity.
  ilvouint64 growth = 2 * ilvouint64(length);
  ilvouint64 needed = std::max<ilvouint64>(growth, kMinimumGrowth) + text->slots_used;
  if (text->text_capacity <= needed) {
    ilvouint64 capacity = 1;
    while (capacity <= needed) capacity *= 2;
    ilvo_assert(capacity <= 0xffffffffu);
    text->text.ch = static_cast<ilvouchar *>(ilvo_realloc(text->text.ch, capacity * size));
    text->text_capacity = ilvouint32(capacity);
  }
  ilvouint32 after_gap = text->gap_start + text->gap_length;
  ilvouchar *bytes = slot_bytes(text);
  std::memmove(bytes + (after_gap + growth) * size, bytes + after_gap * size,
               (text->slots_used - after_gap) * size);
  text->slots_used += ilvouint32(growth);
  text->gap_length += ilvouint32(growth);
}

// From the end position this leaves the mark with a NULL property, which may not be followed or
// stepped again.
void mark_next(RuxTextMark &mark) {
  mark.index++;
  if (mark.offset + 1 < mark_property(mark)->length) {
    mark.offset++;
  } else {
    mark.property = mark.property->next;
    mark.offset = 0;
  }
}

void mark_prev(RuxTextMark &mark) {
  mark.index--;
  if (mark.offset > 0) {
    mark.offset--;
  } else {
    mark.property = mark.property->prev;
    mark.offset = mark_property(mark)->length - 1;
  }
}

// Rewinds to the start of the run, then skips whole runs. With runs of 4, 3 and 6, going 5 on from
// offset 2 makes n 7, then 3, then 0: offset 0 of the third run, index 7. The target may be the
// end position but nothing beyond it.
void advance_mark_n(RuxTextMark &mark, ilvouint32 n) {
  ilvo_assert(n > 0);
  n += mark.offset;
  mark.index -= mark.offset;
  mark.offset = 0;
  while (n >= mark_property(mark)->length) {
    ilvouint32 length = mark_property(mark)->length;
    n -= length;
    mark.index += length;
    mark.property = mark.property->next;
  }
  mark.offset = n;
  mark.index += n;
}

void decrement_mark_n(RuxTextMark &mark, ilvouint32 n) {
  ilvo_assert(n > 0);
  // Each round goes to the last position of the previous run, which costs offset + 1 steps. From
  // offset 1, going back 4 with a previous run of 3 leaves n at 2 and offset 2, so the mark ends
  // at offset 0. n must not exceed the mark's index.
  while (mark.offset < n) {
    n -= mark.offset + 1;
    mark.index -= mark.offset + 1;
    mark.property = mark.property->prev;
    mark.offset = mark_property(mark)->length - 1;
  }
  mark.offset -= n;
  mark.index -= n;
}

void mark_move(RuxTextMark &mark, ilvoint n) {
  if (n > 0)
    advance_mark_n(mark, ilvouint32(n));
  else if (n < 0)
    decrement_mark_n(mark, ilvouint32(-n));
}

RuxTextMark mark_at_near(RuxText *text, ilvouint32 index, const RuxTextMark &near) {
  ilvouint32 distance = index > near.index ? index - near.index : near.index - index;
  RuxTextMark mark;
  // Starts from whichever end is nearer. With near at 100, index 30 is reached from the start,
  // while index 60 is only 40 away and is reached backwards from near. The property and offset in
  // near must be current.
  if (index < distance) {
    mark = {text->properties_first, 0, 0};
    if (index > 0) advance_mark_n(mark, index);
  } else {
    mark = near;
    mark_move(mark, ilvoint(ilvoint64(index) - near.index));
  }
  return mark;
}

RuxTextMark mark_at(RuxText *text, ilvouint32 index) {
  return mark_at_near(text, index, text->point);
}

RuxTextMark line_start_mark(RuxText *text, ilvouint32 index, const RuxTextMark &near) {
  RuxTextMark mark = mark_at_near(text, index, near);
  while (mark.index > 0 && char_at(text, mark.index - 1) != '\n') mark_prev(mark);
  return mark;
}

NoxFont *mark_font(RuxText *text, const RuxTextMark &mark) {
  RuxTextProperty *prop = mark_property(mark);
  return prop->font ? prop->font->font : as_widget(text)->style->font;
}

RuxTextFontMetrics *mark_metrics(RuxText *text, const RuxTextMark &mark) {
  RuxTextProperty *prop = mark_property(mark);
  return prop->font ? prop->font : text->style_metrics;
}

// The result points into the property or the style and belongs to it; an edit that releases the
// property ends its life.
NoxColor *mark_foreground(RuxText *text, const RuxTextMark &mark) {
  RuxTextProperty *prop = mark_property(mark);
  RuxWidget *widget = as_widget(text);
  return prop->flags & RUX_TEXT_PROPERTY_FORE ? &prop->foreground
                                              : &widget->style->text[widget->state];
}

NoxColor *mark_background(RuxText *text, const RuxTextMark &mark) {
  RuxTextProperty *prop = mark_property(mark);
  RuxWidget *widget = as_widget(text);
  return prop->flags & RUX_TEXT_PROPERTY_BACK ? &prop->background
                                              : &widget->style->base[widget->state];
}

RuxTextFontMetrics *font_metrics_get(NoxFont *font) {
  if (!font_metrics_table) font_metrics_table = ilvo_hash_table_new(font_hash, font_equal);
  auto *metrics = static_cast<RuxTextFontMetrics *>(ilvo_hash_table_lookup(font_metrics_table, font));
  if (metrics) {
    metrics->ref_count++;
    return metrics;
  }
  metrics = static_cast<RuxTextFontMetrics *>(ilvo_malloc0(sizeof(RuxTextFontMetrics)));
  metrics->font = nox_font_ref(font);
  metrics->ref_count = 1;
  for (int c = 0; c < 256; c++)
    metrics->widths[c] = ilvoint16(nox_char_width(font, ilvochar(c)));
  // The key is the font the record itself holds a reference on, so it lives as long as the entry.
  ilvo_hash_table_insert(font_metrics_table, metrics->font, metrics);
  return metrics;
}

void font_metrics_release(RuxTextFontMetrics *metrics) {
  if (--metrics->ref_count > 0) return;
  // The entry must go before the font is released, because the lookup hashes the key through the
  // font.
  ilvo_hash_table_remove(font_metrics_table, metrics->font);
  nox_font_unref(metrics->font);
  ilvo_free(metrics);
}

// Catches up on properties made while the widget was not realized, which new_property leaves
// unallocated. It must run once per realization, as free_colors gives each colour back once.
void properties_alloc_colors(RuxText *text) {
  for (IlvoList *node = text->properties_first; node; node = node->next)
    alloc_colors(text, property_of(node));
}

void properties_free_colors(RuxText *text) {
  for (IlvoList *node = text->properties_first; node; node = node->next)
    free_colors(text, property_of(node));
}

ilvochar *get_chars(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxText *text = reinterpret_cast<RuxText *>(editable);
  ilvoint64 length = text_length(text);
  if (end < 0) end = ilvoint(length);
  if (start < 0 || end > length || end < start) return nullptr;
  // With the gap at the end, character indexes equal slot indexes and the range is one contiguous
  // piece.
  place_gap(text, ilvouint32(length));
  reserve_gap(text, 1);
  if (!text->wide_chars) return ilvo_strndup(reinterpret_cast<ilvochar *>(text->text.ch) + start, ilvouint(end - start));
  // The terminator temporarily replaces the character at end. When end is the text's length, that
  // slot belongs to the gap, which is why at least one gap slot was reserved above.
  NoxWChar saved = text->text.wc[end];
  text->text.wc[end] = 0;
  ilvochar *result = nox_wcstombs(text->text.wc + start);
  text->text.wc[end] = saved;
  return result;
}

}  // namespace ruxtext

using namespace ruxtext;

#define TEXT_LENGTH(text) text_length(text)
#define CHECK_TEXT(text, ...)                     \
  ilvo_return_val_if_fail(text != NULL, __VA_ARGS__); \
  ilvo_return_val_if_fail(RUX_IS_TEXT (text), __VA_ARGS__)

void rux_text_set_point(RuxText *text, ilvouint index) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  ilvo_return_if_fail(index <= TEXT_LENGTH (text));
  text->point = mark_at(text, index);
}

ilvouint rux_text_get_point(RuxText *text) {
  CHECK_TEXT(text, 0);
  return text->point.index;
}

ilvouint rux_text_get_length(RuxText *text) {
  CHECK_TEXT(text, 0);
  return text_length(text);
}

void rux_text_freeze(RuxText *text) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  text->freeze_depth++;
}

void rux_text_thaw(RuxText *text) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  // A thaw without a matching freeze is ignored. Freezes nest, and only the outermost thaw lays
  // the text out again.
  if (text->freeze_depth == 0) return;
  if (--text->freeze_depth == 0 && RUX_WIDGET_REALIZED(as_widget(text))) {
    relayout(text);
    rux_widget_queue_draw(as_widget(text));
  }
}

void rux_text_insert(RuxText *text, NoxFont *font, NoxColor *fore, NoxColor *back,
                     const ilvochar *chars, ilvoint length) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  if (!chars) return;
  if (length < 0) length = ilvoint(std::strlen(chars));
  if (length == 0) return;
  LargeEditFreeze freeze(text, ilvouint32(length));
  ilvoint old_height = 0;
  if (cache_live(text)) {
    // The height has to be measured before the buffer changes, so that the redisplay can compare
    // the old line with the new ones.
    find_line_containing_point(text, text->point.index, true);
    old_height = lines_height(text, text->point_line, 1);
  }
  // A gap that fills all used slots means there are no characters, the only state in which the
  // slot type can change.
  if (text->gap_length == text->slots_used && !text->wide_chars) switch_to_wide(text);
  place_gap(text, text->point.index);
  reserve_gap(text, ilvouint32(length));
  ilvouint32 count = fill_gap(text, chars, ilvouint32(length));
  if (count == 0) return;
  // The count of characters, not of bytes, is taken from the gap: a multibyte string yields fewer
  // slots than length, and the rest stays in the gap.
  text->gap_length -= count;
  text->gap_start += count;
  ilvoint new_lines = cache_live(text) ? count_new_lines(text, text->point.index, count) : 1;
  property_insert(text, font, fore, back, count);
  ilvouint32 point = text->point.index;
  RuxEditable *editable = as_editable(text);
  shift_if_after(point, text->top_line_start, count);
  shift_if_after(point, editable->selection_start_pos, count);
  shift_if_after(point, editable->selection_end_pos, count);
  shift_if_after(point, text->cursor_mark.index, count);
  // property_insert left the point on the first new character; this moves it behind the last one,
  // and the cursor mark is rebuilt from there.
  advance_mark_n(text->point, count);
  rebuild_cursor_mark(text);
  if (cache_live(text)) redisplay_after_insert(text, old_height, count, new_lines);
}

ilvoboolean rux_text_forward_delete(RuxText *text, ilvouint nchars) {
  CHECK_TEXT(text, FALSE);
  // In 64 bits, so that a huge count cannot wrap past the check.
  if (nchars == 0 || ilvouint64(text->point.index) + nchars > text_length(text)) return FALSE;
  LargeEditFreeze freeze(text, nchars);
  Extent old = {0, 0};
  bool live = cache_live(text);
  if (live) {
    undraw_cursor(text, false);
    find_line_containing_point(text, text->point.index, true);
    // The extent is taken while the doomed characters and their properties still exist.
    old = deletion_extent(text, nchars);
  }
  ilvouint32 point = text->point.index;
  if (point < text->top_line_start) {
    // With the top line at 10 and the point at 4, deleting 3 moves it to 7. Deleting 6 or more
    // reaches the top line's start, so the line holding the point becomes the top one. Its start
    // lies at or before the point, where the deletion changes nothing.
    if (point + nchars < text->top_line_start)
      text->top_line_start -= nchars;
    else
      text->top_line_start = line_start_mark(text, point, text->point).index;
  }
  RuxEditable *editable = as_editable(text);
  // A bound inside the deleted range falls back to the point. Deleting 4 characters at 3 turns a
  // selection of 5 to 12 into 3 to 8.
  for (ilvouint32 *bound : {&editable->selection_start_pos, &editable->selection_end_pos})
    if (*bound > point) *bound -= std::min<ilvouint32>(nchars, *bound - point);
  if (text->cursor_mark.index > point)
    text->cursor_mark.index -= std::min<ilvouint32>(nchars, text->cursor_mark.index - point);
  place_gap(text, point);
  // With the gap at the point, lengthening it swallows the characters that follow; none are moved,
  // and slots_used stays the same.
  text->gap_length += nchars;
  delete_text_property(text, nchars);
  rebuild_cursor_mark(text);
  if (live) {
    redisplay_after_delete(text, nchars, old);
    draw_cursor(text, false);
  }
  return TRUE;
}

ilvoboolean rux_text_backward_delete(RuxText *text, ilvouint nchars) {
  CHECK_TEXT(text, FALSE);
  if (nchars == 0 || nchars > text->point.index) return FALSE;
  // Moving the point back first turns this into a forward deletion, whose range check then holds
  // because the point was at most at the text's end.
  decrement_mark_n(text->point, nchars);
  return rux_text_forward_delete(text, nchars);
}
