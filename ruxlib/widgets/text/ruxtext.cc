// The text widget: its class and arguments, the two windows, drawing of
// the display lines with their fonts, colours, selection and wrap glyphs,
// the cursor, the mouse (placing the cursor, dragging a selection, words
// and lines, pasting, scrolling while dragging outside), the keys and the
// editable operations that the base class calls.
//
// The cursor is a vertical bar, hidden and shown in nested pairs; it is
// erased by repainting one pixel column and the character under it, never
// its whole line.
#include "ruxlib/widgets/text/ruxtext.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <ilvo/ilvomem.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxselection.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/text/ruxeditableprivate.h"
#include "ruxlib/widgets/text/ruxtextprivate.h"

using namespace ruxtext;

namespace {

enum { ARG_0, ARG_HADJUSTMENT, ARG_VADJUSTMENT, ARG_LINE_WRAP, ARG_WORD_WRAP };
enum { SET_SCROLL_ADJUSTMENTS, LAST_SIGNAL };

// Between the shadow and the text window on every side.
constexpr ilvoint kBorderRoom = 1;
// The two bitmaps below hold one byte for each row of six pixels, nine rows in all, so a change of
// these sizes needs new tables of matching length. The same numbers size the rectangle that
// draw_wrap_glyph fills.
constexpr ilvoint kGlyphWidth = 6, kGlyphHeight = 9;
constexpr ilvoint kRequestChars = 20, kRequestLines = 10;
constexpr ilvouint32 kDragScrollDelay = 100;
constexpr ilvoint kReadOnlyStep = 10;

const ilvochar kWrapBits[] = {0x1e, 0x3e, 0x30, 0x30, 0x39, 0x1f, 0x0f, 0x0f, 0x1f};
const ilvochar kCutBits[] = {0x00, 0x00, 0x04, 0x0c, 0x18, 0x3f, 0x18, 0x0c, 0x04};

ilvouint text_signals[LAST_SIGNAL] = {};
RuxEditableClass *parent_class = nullptr;
// Interned on the first button press and kept for the process; zero means not asked for yet.
NoxAtom ctext_atom = 0;

RuxText *as_text(ilvopointer object) { return static_cast<RuxText *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }

// The two selection fields keep the order in which they were set, so a backward drag leaves the
// start above the end. After a drag from 12 to 5 they hold 12 and 5, and these helpers give 5 and
// 12. Code that needs an ordered range must go through them.
ilvouint32 selection_min(RuxText *text) {
  RuxEditable *e = as_editable(text);
  return std::min(e->selection_start_pos, e->selection_end_pos);
}
ilvouint32 selection_max(RuxText *text) {
  RuxEditable *e = as_editable(text);
  return std::max(e->selection_start_pos, e->selection_end_pos);
}
// The range is half open: with bounds 5 and 12, index 5 is selected and 12 is not. Equal bounds
// therefore select nothing.
bool selected(RuxText *text, ilvouint32 index) {
  return index >= selection_min(text) && index < selection_max(text);
}
// A range can stay marked while has_selection is FALSE, for instance after button 3 or when the
// primary selection could not be taken. It is then drawn in the active colours instead of the
// selected ones.
RuxStateType selected_state(RuxText *text) {
  return as_editable(text)->has_selection ? RUX_STATE_SELECTED : RUX_STATE_ACTIVE;
}
bool owns_primary(RuxText *text) {
  RuxWidget *widget = as_widget(text);
  // The window is tested first because it is null before realizing, and a null window must not
  // compare equal to a null owner.
  return widget->window && nox_selection_owner_get(NOX_SELECTION_PRIMARY) == widget->window;
}

// Drawing.

void draw_run_background(RuxText *text, const RuxTextMark &mark, ilvoint x, ilvoint y,
                         ilvoint width, ilvoint height, bool cleared) {
  // The mark's index alone decides the fill of the whole rectangle, so callers must not pass a run
  // that crosses a selection bound or a property's end. The order of choice is selection, the
  // property's own background, the tile, then the plain window background. That last one is
  // skipped when the caller says the area is already cleared.
  if (width <= 0 || height <= 0) return;
  RuxWidget *widget = as_widget(text);
  RuxStyle *style = widget->style;
  if (selected(text, mark.index)) {
    rux_paint_flat_box(style, text->text_window, selected_state(text), RUX_SHADOW_NONE, nullptr,
                       widget, "text", x, y, width, height);
    return;
  }
  NoxColor *background = mark_background(text, mark);
  if (!nox_color_equal(background, &style->base[RUX_STATE_NORMAL])) {
    nox_gc_set_foreground(text->text_gc, background);
    nox_draw_rectangle(text->text_window, text->text_gc, TRUE, x, y, width, height);
  } else if (text->tile_gc) {
    nox_draw_rectangle(text->text_window, text->tile_gc, TRUE, x, y, width, height);
  } else if (!cleared) {
    nox_window_clear_area(text->text_window, x, y, width, height);
  }
}

// The characters of a display line: in place, or copied out when the gap
// lies among them.
struct LineChars {
  const ilvouchar *ch = nullptr;
  // Set only when the text holds wide characters; it then views the same memory as ch, which stays
  // the byte pointer.
  const NoxWChar *wc = nullptr;
};

// Indexes count characters as if the gap were not there, so a slot at or after gap_start lies
// gap_length further on. With the gap at 10 and 100 long, five characters from 12 are read in
// place at slot 112. Five characters from 8 straddle the gap: two are copied from slot 8 and three
// from slot 110. A copied result lives in the shared line_copy buffer and lasts only until the
// next line that straddles the gap.
LineChars line_chars(RuxText *text, ilvouint32 start, ilvouint32 count) {
  LineChars chars;
  size_t size = text->wide_chars ? sizeof(NoxWChar) : 1;
  const ilvouchar *base = text->text.ch;
  if (start >= text->gap_start || start + count <= text->gap_start) {
    ilvouint32 slot = start < text->gap_start ? start : start + text->gap_length;
    chars.ch = base + slot * size;
  } else {
    // The capacity counts characters, not bytes, and grows to the first power of two above count:
    // 5 gives 8, and 8 gives 16. The buffer is kept between calls and never shrinks here.
    if (text->line_copy_capacity <= count) {
      ilvouint32 capacity = 1;
      while (capacity <= count) capacity *= 2;
      text->line_copy.ch = static_cast<ilvouchar *>(ilvo_realloc(text->line_copy.ch, capacity * size));
      text->line_copy_capacity = capacity;
    }
    ilvouint32 before = text->gap_start - start;
    std::memcpy(text->line_copy.ch, base + start * size, before * size);
    std::memcpy(text->line_copy.ch + before * size,
                base + (text->gap_start + text->gap_length) * size, (count - before) * size);
    chars.ch = text->line_copy.ch;
  }
  if (text->wide_chars) chars.wc = reinterpret_cast<const NoxWChar *>(chars.ch);
  return chars;
}

// Both at and count are in characters; choosing the pointer by wide_chars makes the offset step by
// the right element size.
void draw_chars(RuxText *text, NoxFont *font, NoxGC *gc, ilvoint x, ilvoint baseline,
                const LineChars &chars, ilvouint32 at, ilvouint32 count) {
  if (text->wide_chars)
    nox_draw_text_wc(text->text_window, font, gc, x, baseline, chars.wc + at, ilvoint(count));
  else
    nox_draw_text(text->text_window, font, gc, x, baseline,
                  reinterpret_cast<const ilvochar *>(chars.ch + at), ilvoint(count));
}

ilvoint chars_width(RuxText *text, NoxFont *font, const LineChars &chars, ilvouint32 at,
                    ilvouint32 count) {
  if (text->wide_chars) return nox_text_width_wc(font, chars.wc + at, ilvoint(count));
  return nox_text_width(font, reinterpret_cast<const ilvochar *>(chars.ch + at), ilvoint(count));
}

// The length of the run that starts at the mark: it ends at a tab, at the
// end of its property, at a selection bound and at the end of the line.
ilvouint32 run_length(RuxText *text, const RuxTextMark &mark, const LineChars &chars,
                      ilvouint32 at, ilvouint32 left) {
  // The mark must lie inside its property, with offset below the length. A run of zero would leave
  // draw_display_line at the same place for ever.
  ilvouint32 run = std::min(left, mark_property(mark)->length - mark.offset);
  // Only a bound after the mark can cut the run. With a selection from 5 to 12, a mark at 3 gets
  // at most 2 characters, and a mark at 5 gets at most 7. Each run is thus wholly selected or
  // wholly not.
  for (ilvouint32 bound : {selection_min(text), selection_max(text)})
    if (bound > mark.index && bound - mark.index < run) run = bound - mark.index;
  // The scan begins at the second character because the caller has already dealt with a tab in the
  // first. For "ab", a tab and "c", the run is 2.
  for (ilvouint32 i = 1; i < run; i++) {
    NoxWChar c = text->wide_chars ? chars.wc[at + i] : chars.ch[at + i];
    if (c == '\t') return i;
  }
  return run;
}

// Draws one display line from left to right, with y as its top edge. It alternates between tabs,
// which paint only background, and runs that share one font, one colour and one selection state.
// It counts on redraw_area having filled the area first, which is why its backgrounds are drawn as
// already cleared.
void draw_display_line(RuxText *text, ilvoint y, const LineParams *line) {
  RuxWidget *widget = as_widget(text);
  LineChars chars = line_chars(text, line->start.index, line->shown_chars);
  ilvoint height = line_height(line);
  ilvoint baseline = y + ilvoint(line->ascent);
  ilvoint x = line->tab_in.carried_pixels;
  // The line may begin with pixels left over from a tab, ahead of its first character. They take
  // the background of the line's first mark, so a selection or a coloured property has no hole
  // there.
  if (x > 0) draw_run_background(text, line->start, 0, y, x, height, true);
  RuxTextMark mark = line->start;
  TabMark tab = line->tab_in.tab;
  ilvoint window_width = text_window_width(text);
  for (ilvouint32 at = 0; at < line->shown_chars;) {
    NoxWChar c = text->wide_chars ? chars.wc[at] : chars.ch[at];
    if (c == '\t') {
      ilvoint space = space_width(text, mark);
      // The painted part of a tab stops before the room kept for the wrap glyph, but x moves on by
      // the full tab. With spaces 6 wide, 8 columns left and 20 pixels available, 3 spaces or 18
      // pixels are painted while x advances by 48. The test on space avoids a division by zero for
      // a font without a space width.
      ilvoint available = std::max(0, window_width - (kGlyphRoom + x));
      ilvoint spaces = space > 0 ? std::min(tab.columns_left, available / space) : 0;
      draw_run_background(text, mark, x, y, spaces * space, height, true);
      x += space * tab.columns_left;
      tab_pass(text, tab, c);
      mark_next(mark);
      at++;
      continue;
    }
    ilvouint32 run = run_length(text, mark, chars, at, line->shown_chars - at);
    NoxFont *font = mark_font(text, mark);
    ilvoint width = chars_width(text, font, chars, at, run);
    draw_run_background(text, mark, x, y, width, height, true);
    NoxGC *gc;
    if (selected(text, mark.index)) {
      gc = widget->style->fg_gc[selected_state(text)];
    } else {
      // text_gc is shared by all drawing here, so its foreground has to be set for each run; the
      // selected case uses a style GC whose colour is already right.
      gc = text->text_gc;
      nox_gc_set_foreground(gc, mark_foreground(text, mark));
    }
    draw_chars(text, font, gc, x, baseline, chars, at, run);
    x += width;
    // Ordinary characters also use up columns of the current tab stop, so each one goes through
    // tab_pass. Skipping them would give the next tab on the line a wrong width.
    for (ilvouint32 i = 0; i < run; i++)
      tab_pass(text, tab, text->wide_chars ? chars.wc[at + i] : chars.ch[at + i]);
    advance_mark_n(mark, run);
    at += run;
  }
}

void draw_wrap_glyph(RuxText *text, ilvoint baseline) {
  RuxStyle *style = as_widget(text)->style;
  // The glyph sits in the strip at the right that text does not use. Being 9 high and starting 10
  // above the baseline, it covers the rows from baseline - 10 to baseline - 2.
  ilvoint x = text_window_width(text) - kGlyphRoom + 1, y = baseline - 10;
  nox_gc_set_stipple(text->text_gc, text->line_wrap ? text->wrap_glyph : text->cut_glyph);
  nox_gc_set_fill(text->text_gc, NOX_STIPPLED);
  nox_gc_set_foreground(text->text_gc, &style->text[RUX_STATE_NORMAL]);
  // A stipple repeats from the GC's origin, not from the rectangle, so the origin is moved to the
  // glyph's corner to show the bitmap whole and unshifted.
  nox_gc_set_ts_origin(text->text_gc, x, y);
  nox_draw_rectangle(text->text_window, text->text_gc, TRUE, x, y, kGlyphWidth, kGlyphHeight);
  // The origin and the solid fill are put back because text_gc also draws text and backgrounds,
  // which would otherwise come out stippled.
  nox_gc_set_ts_origin(text->text_gc, 0, 0);
  nox_gc_set_fill(text->text_gc, NOX_SOLID);
}

// The remainder of a negative value is negative in C++, so the size is added and the remainder
// taken again: -7 with size 5 goes -2, 3, 3. A size of zero yields 0 instead of a division by
// zero.
ilvoint modulo(ilvoint value, ilvoint size) { return size > 0 ? ((value % size) + size) % size : 0; }

// Takes the offset at which the pattern should start and reduces it to one tile. Callers pass the
// negated scroll position, so the tiles move with the text.
void set_tile_origin(RuxText *text, ilvoint x, ilvoint y) {
  ilvoint width = 0, height = 0;
  nox_window_get_size(as_widget(text)->style->bg_pixmap[RUX_STATE_NORMAL], &width, &height);
  nox_gc_set_ts_origin(text->tile_gc, modulo(x, width), modulo(y, height));
}

// The cursor.

NoxFont *cursor_font(RuxText *text) { return mark_font(text, text->cursor_mark); }
// cursor_y is the bottom edge of the cursor's line, not its top: a bottom of 40 with a descent of
// 4 puts the baseline at 36.
ilvoint cursor_baseline(RuxText *text) { return text->cursor_y - text->cursor_descent; }

// The bar is shown only while the selection is empty. Code that changes the bounds must therefore
// undraw the cursor before the change, while this still answers for the old state.
bool cursor_drawable(RuxText *text) {
  return selection_min(text) == selection_max(text) && RUX_WIDGET_DRAWABLE(as_widget(text)) &&
         cache_live(text);
}

void paint_cursor(RuxText *text) {
  ilvo_assert(text->cursor_mark.property);
  RuxStyle *style = as_widget(text)->style;
  nox_gc_set_foreground(text->text_gc, &style->text[RUX_STATE_NORMAL]);
  ilvoint baseline = cursor_baseline(text);
  // The line includes both ends and so covers ascent + 1 pixels; erase_cursor clears the same
  // height.
  nox_draw_line(text->text_window, text->text_gc, text->cursor_x, baseline, text->cursor_x,
                baseline - cursor_font(text)->ascent);
}

// Works wholly from the stored cursor_x, cursor_y, descent, mark and character. It has to run
// before any of them changes, or the old bar would stay on the screen; hence the fixed order of
// undraw, move, place_cursor, draw used by the callers.
void erase_cursor(RuxText *text) {
  ilvo_assert(text->cursor_mark.property);
  NoxFont *font = cursor_font(text);
  ilvoint baseline = cursor_baseline(text);
  // Nothing has cleared this column beforehand, so cleared is false and a plain background is
  // really repainted.
  draw_run_background(text, text->cursor_mark, text->cursor_x, baseline - font->ascent, 1,
                      font->ascent + 1, false);
  if (text->char_under_cursor == 0) return;
  nox_gc_set_foreground(text->text_gc, mark_foreground(text, text->cursor_mark));
  if (text->wide_chars) {
    nox_draw_text_wc(text->text_window, font, text->text_gc, text->cursor_x, baseline,
                     &text->char_under_cursor, 1);
  } else {
    ilvochar c = ilvochar(text->char_under_cursor);
    nox_gc_set_font(text->text_gc, font);
    nox_draw_text(text->text_window, font, text->text_gc, text->cursor_x, baseline, &c, 1);
  }
}

void measure_cursor(RuxText *text, const LineParams *line, ilvoint y, RuxTextMark mark,
                    ilvoint x) {
  // Stores all that paint_cursor and erase_cursor need, then reports the place to the input
  // method. It draws nothing itself, so the old cursor must already be undrawn.
  RuxWidget *widget = as_widget(text);
  text->cursor_x = x;
  text->cursor_y = y;
  text->cursor_descent = ilvoint8(line->descent);
  text->cursor_mark = mark;
  NoxWChar c = char_at_mark(text, mark);
  // Zero stands for white space, where repainting the background is enough and erase_cursor draws
  // no character.
  text->char_under_cursor = is_space(c) ? 0 : c;
  RuxEditable *editable = as_editable(text);
  // Only a focused widget whose input context places its preedit text at the cursor needs the
  // spot. The attributes follow the cursor's own position, colours and font, so composed text
  // blends in with the text around it.
  if (!RUX_WIDGET_HAS_FOCUS(widget) || !nox_im_ready() || !editable->ic ||
      !(nox_ic_get_style(editable->ic) & NOX_IM_PREEDIT_POSITION))
    return;
  NoxICAttr *attr = editable->ic_attr;
  NoxICAttributesType mask =
      NoxICAttributesType(NOX_IC_SPOT_LOCATION | NOX_IC_PREEDIT_FOREGROUND | NOX_IC_PREEDIT_BACKGROUND);
  attr->spot_location.x = ilvoint16(text->cursor_x);
  attr->spot_location.y = ilvoint16(cursor_baseline(text));
  attr->preedit_foreground = *mark_foreground(text, mark);
  attr->preedit_background = *mark_background(text, mark);
  NoxFont *font = mark_font(text, mark);
  // The fontset attribute accepts only a font set; with a plain font the mask leaves it out and
  // the context keeps what it has.
  if (font->type == NOX_FONT_FONTSET) {
    attr->preedit_fontset = font;
    mask = NoxICAttributesType(mask | NOX_IC_PREEDIT_FONTSET);
  }
  nox_ic_set_attr(editable->ic, attr, mask);
}

// Moves a mark with its tab state over the characters of a line up to the
// index; the pixels walked.
ilvoint walk_line(RuxText *text, const LineParams *line, ilvouint32 index, RuxTextMark &mark) {
  // The walk has to start at the line's beginning, since the width of a tab depends on the columns
  // before it. It stops at the text's end even if the index lies beyond.
  mark = line->start;
  TabMark tab = line->tab_in.tab;
  ilvoint x = line->tab_in.carried_pixels;
  while (mark.index < index && mark.index < text_length(text)) {
    x += char_width_at(text, mark, tab);
    tab_pass(text, tab, char_at(text, mark.index));
    mark_next(mark);
  }
  return x;
}

// Cursor motion.

void cursor_move_to(RuxText *text, ilvouint32 index) {
  // The common path of the cursor moves: erase at the old place, change the mark, measure and
  // scroll to the new place, then paint. The current mark is handed on as the starting point of
  // the search for the new one.
  undraw_cursor(text, false);
  text->cursor_mark = mark_at_near(text, index, text->cursor_mark);
  place_cursor(text, true);
  draw_cursor(text, false);
}

void cursor_move_chars(RuxText *text, ilvoint n) {
  // The sum is made in 64 bits so that a step back from index 0 becomes -1 and is refused instead
  // of wrapping. A move that would leave the text is dropped whole, not cut short.
  ilvoint64 target = ilvoint64(text->cursor_mark.index) + n;
  if (n == 0 || target < 0 || target > text_length(text)) return;
  text->cursor_goal_column = 0;
  cursor_move_to(text, ilvouint32(target));
}

ilvouint32 text_line_start(RuxText *text, ilvouint32 index) {
  return line_start_mark(text, index, text->cursor_mark).index;
}

// The index of the newline that ends the text line holding index, or the
// text's end.
ilvouint32 text_line_end(RuxText *text, ilvouint32 index) {
  ilvouint32 length = text_length(text);
  while (index < length && char_at(text, index) != '\n') index++;
  return index;
}

// Moves by text lines, ended by newlines, not by wrapped display lines. Columns are counted in
// characters, so a tab counts as one.
void cursor_move_lines(RuxText *text, ilvoint direction) {
  ilvouint32 index = text->cursor_mark.index;
  ilvouint32 start = text_line_start(text, index);
  // The goal remembers the widest column across several vertical moves. From column 20, a line of
  // 5 characters puts the cursor at 5, but the goal stays 20 and the next longer line gets the
  // cursor back at 20. Horizontal moves such as cursor_move_chars and cursor_word set it to zero.
  text->cursor_goal_column = std::max(text->cursor_goal_column, ilvoint32(index - start));
  ilvouint32 target;
  if (direction < 0) {
    if (start == 0) return;
    target = text_line_start(text, start - 1);
  } else {
    ilvouint32 end = text_line_end(text, index);
    // On the last line there is no newline to step over, so the cursor stays where it is, as it
    // does on the first line when moving up.
    if (end >= text_length(text)) return;
    target = end + 1;
  }
  ilvouint32 line_end = text_line_end(text, target);
  target = std::min<ilvouint32>(target + ilvouint32(text->cursor_goal_column), line_end);
  cursor_move_to(text, target);
}

void cursor_page(RuxText *text, ilvoint direction) {
  scroll_by(text, direction * ilvoint(text->vadj->page_increment));
}

void cursor_to_buffer_edge(RuxText *text, ilvoint direction) {
  // The cursor is erased before scrolling, while its stored position still matches the screen.
  undraw_cursor(text, false);
  ilvouint32 target;
  if (direction > 0) {
    scroll_by(text, ilvoint(text->vadj->upper));
    // Towards the end, the target is the start of the last text line, not the last character: in
    // "ab", a newline and "cd" it is index 3, not 5.
    target = text_line_start(text, text_length(text));
  } else {
    scroll_by(text, -ilvoint(text->vadj->value));
    target = 0;
  }
  text->cursor_mark = mark_at_near(text, target, text->cursor_mark);
  place_cursor(text, true);
  draw_cursor(text, false);
}

// Skips what is not a word first, then the word itself, and so lands just after a word. In "foo,
// bar", index 3 goes past the comma and the space and ends at 8. Without a further word it ends at
// the text's length.
ilvouint32 word_forward_from(RuxText *text, ilvouint32 index) {
  ilvouint32 length = text_length(text);
  while (index < length && !is_word_char(char_at(text, index))) index++;
  while (index < length && is_word_char(char_at(text, index))) index++;
  return index;
}

// The mirror of the forward search, looking at the character before the index and landing on a
// word's first letter. In "foo, bar", 8 goes to 5 and 5 goes to 0.
ilvouint32 word_backward_from(RuxText *text, ilvouint32 index) {
  while (index > 0 && !is_word_char(char_at(text, index - 1))) index--;
  while (index > 0 && is_word_char(char_at(text, index - 1))) index--;
  return index;
}

void cursor_word(RuxText *text, bool forward) {
  text->cursor_goal_column = 0;
  ilvouint32 index = text->cursor_mark.index;
  cursor_move_to(text, forward ? word_forward_from(text, index) : word_backward_from(text, index));
}

void cursor_to_line_edge(RuxText *text, bool end) {
  ilvouint32 index = text->cursor_mark.index;
  text->cursor_goal_column = 0;
  cursor_move_to(text, end ? text_line_end(text, index) : text_line_start(text, index));
}

void select_range(RuxText *text, ilvouint32 start, ilvouint32 end, ilvouint32 time) {
  RuxEditable *editable = as_editable(text);
  // Set before the range is, because the repaint that follows picks its colours by this flag. An
  // empty range is stored but claims no ownership.
  editable->has_selection = TRUE;
  rux_editable_set_selection(editable, ilvoint(start), ilvoint(end));
  if (start != end) rux_editable_claim_selection(editable, TRUE, time);
}

// Finds the word by moving the real cursor back and then forward, and leaves it at the word's end.
// In "foo bar" with the cursor at 5, the range becomes 4 to 7.
void select_word_at_cursor(RuxText *text, ilvouint32 time) {
  cursor_word(text, false);
  ilvouint32 start = text->cursor_mark.index;
  cursor_word(text, true);
  select_range(text, start, text->cursor_mark.index, time);
}

void select_line_at_cursor(RuxText *text, ilvouint32 time) {
  cursor_to_line_edge(text, false);
  ilvouint32 start = text->cursor_mark.index;
  cursor_to_line_edge(text, true);
  // Takes the newline into the selection. On the last line the step would leave the text, so
  // cursor_move_chars refuses it and the range ends with the text.
  cursor_move_chars(text, 1);
  select_range(text, start, text->cursor_mark.index, time);
}

// Editable operations.

void text_insert_text(RuxEditable *editable, const ilvochar *chars, ilvoint length,
                      ilvoint *position) {
  // The base class's insert operation. The position is clamped to the text, and the new characters
  // take the font and colours of the property found there; a colour is passed only if the
  // property's flags say it has one. On return the position holds the point after the insertion,
  // for a caller that goes on inserting.
  RuxText *text = as_text(editable);
  ilvoint at = std::clamp(*position, 0, ilvoint(text_length(text)));
  text->point = mark_at(text, ilvouint32(at));
  RuxTextProperty *prop = mark_property(text->point);
  rux_text_insert(text, prop->font ? prop->font->font : nullptr,
                  prop->flags & RUX_TEXT_PROPERTY_FORE ? &prop->foreground : nullptr,
                  prop->flags & RUX_TEXT_PROPERTY_BACK ? &prop->background : nullptr, chars,
                  length);
  *position = ilvoint(text->point.index);
}

// A negative end means the text's end. An empty or reversed range deletes nothing, yet the point
// has already moved to the start by then; insert_at_point reads that point.
void text_delete_text(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos) {
  ilvo_return_if_fail(start_pos >= 0);
  RuxText *text = as_text(editable);
  ilvoint length = ilvoint(text_length(text));
  if (start_pos > length) return;
  text->point = mark_at(text, ilvouint32(start_pos));
  if (end_pos < 0) end_pos = length;
  if (start_pos < end_pos) rux_text_forward_delete(text, ilvouint(end_pos - start_pos));
}

void text_set_position(RuxEditable *editable, ilvoint position) {
  RuxText *text = as_text(editable);
  ilvoint length = ilvoint(text_length(text));
  // An index outside the text, such as -1, means the end. The selection is dropped last, through
  // the base class.
  if (position < 0 || position > length) position = length;
  undraw_cursor(text, false);
  text->cursor_mark = mark_at(text, ilvouint32(position));
  place_cursor(text, true);
  draw_cursor(text, false);
  rux_editable_select_region(editable, 0, 0);
}

// Repaints whole display lines that touch the range from start up to end, in one rectangle of full
// width. With lines at 0 to 9, 10 to 19 and 20 to 29, the range 12 to 15 repaints only the second.
// A negative end means the text's end.
void text_update_text(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxText *text = as_text(editable);
  if (end < 0) end = ilvoint(text_length(text));
  if (end < start || !cache_live(text) || !RUX_WIDGET_DRAWABLE(as_widget(text))) return;
  ilvoint height = text_window_height(text);
  ilvoint y = -ilvoint(text->first_line_hidden);
  ilvoint top = -1, bottom = -1;
  for (IlvoList *node = text->line_start_cache; node && y < height; node = node->next) {
    LineParams *line = line_of(node);
    if (line->start.index >= ilvouint32(end)) break;
    if (line->end.index >= ilvouint32(std::max(start, 0))) {
      if (top < 0) top = std::max(0, y);
      bottom = y + line_height(line);
    }
    y += line_height(line);
    // The cache may reach no further than the lines needed so far. Adding one line at its last
    // node lets the walk go on to the bottom of the window.
    if (!node->next) cache_extend_down(text, node, 1);
  }
  if (top >= 0 && bottom > top)
    redraw_area(text, 0, top, text_window_width(text), bottom - top, true);
}

void text_set_selection(RuxEditable *editable, ilvoint start, ilvoint end) {
  RuxText *text = as_text(editable);
  if (end < 0) end = ilvoint(text_length(text));
  ilvoint old_start = ilvoint(selection_min(text)), old_end = ilvoint(selection_max(text));
  ilvoint new_start = std::min(start, end), new_end = std::max(start, end);
  // Old and new ranges are put in order of their starts, and only the parts that lie in one but
  // not the other are repainted. Going from 5..10 to 5..14 repaints 10..14; going from 5..10 to
  // 7..8 repaints 5..7 and 8..10. Two separate ranges, 2..4 and 8..10, are each repainted while
  // the text between is left alone.
  ilvoint first_start = old_start, first_end = old_end, second_start = new_start,
          second_end = new_end;
  if (new_start < old_start) {
    std::swap(first_start, second_start);
    std::swap(first_end, second_end);
  }
  undraw_cursor(text, false);
  // The bounds are stored as given, not sorted, because a drag keeps its anchor in the start field
  // and moves only the end.
  editable->selection_start_pos = ilvouint32(start);
  editable->selection_end_pos = ilvouint32(end);
  draw_cursor(text, false);
  if (first_start < second_start)
    text_update_text(editable, first_start, std::min(first_end, second_start));
  if (second_end > first_end)
    text_update_text(editable, std::max(first_end, second_start), second_end);
  else if (second_end < first_end)
    text_update_text(editable, second_end, first_end);
}

void text_real_set_editable(RuxEditable *editable, ilvoint is_editable) {
  RuxText *text = as_text(editable);
  // The flag is stored before drawing, as draw_cursor paints only in an editable text. The
  // absolute calls reset the nesting count, whatever it was.
  editable->editable = is_editable != FALSE;
  if (is_editable)
    draw_cursor(text, true);
  else
    undraw_cursor(text, true);
}

// Goes one step at a time, so a long move stops at the text's edge: -5 from index 3 takes three
// steps to 0, and the other two are refused. A single call with -5 would not move at all.
void text_move_cursor(RuxEditable *editable, ilvoint x, ilvoint y) {
  RuxText *text = as_text(editable);
  for (ilvoint i = 0; i < std::abs(x); i++) cursor_move_chars(text, x > 0 ? 1 : -1);
  for (ilvoint i = 0; i < std::abs(y); i++) cursor_move_lines(text, y > 0 ? 1 : -1);
}

void text_move_word(RuxEditable *editable, ilvoint n) {
  for (ilvoint i = 0; i < std::abs(n); i++) cursor_word(as_text(editable), n > 0);
}

void text_move_page(RuxEditable *editable, ilvoint, ilvoint y) {
  if (y != 0) cursor_page(as_text(editable), y);
}

void text_move_to_row(RuxEditable *, ilvoint) {}

void text_move_to_column(RuxEditable *editable, ilvoint column) {
  RuxText *text = as_text(editable);
  ilvouint32 index = text->cursor_mark.index;
  ilvouint32 start = text_line_start(text, index), end = text_line_end(text, index);
  // A negative column means the line's end, and one past the end is cut to it: column 30 on a line
  // of 12 characters gives 12.
  ilvouint32 target = column < 0 ? end : std::min<ilvouint32>(start + ilvouint32(column), end);
  text->cursor_goal_column = 0;
  cursor_move_to(text, target);
}

bool has_selection_range(RuxText *text) { return selection_min(text) != selection_max(text); }

// Deletes what lies between the cursor's old and present index, in either direction. The kill
// operations first move the cursor to find the range, then call this; if the cursor did not move,
// nothing is deleted.
void delete_from(RuxText *text, ilvouint32 old_index) {
  ilvouint32 index = text->cursor_mark.index;
  if (index != old_index)
    rux_editable_delete_text(as_editable(text), ilvoint(std::min(index, old_index)),
                             ilvoint(std::max(index, old_index)));
}

void text_kill_char(RuxEditable *editable, ilvoint direction) {
  RuxText *text = as_text(editable);
  // A selected range takes the place of the single character, whichever direction was asked for. A
  // direction of zero counts as forward.
  if (has_selection_range(text)) {
    rux_editable_delete_selection(editable);
    return;
  }
  ilvouint32 index = text->cursor_mark.index;
  if (direction >= 0) {
    if (index < text_length(text)) rux_editable_delete_text(editable, ilvoint(index), ilvoint(index + 1));
  } else if (index > 0) {
    rux_editable_delete_text(editable, ilvoint(index - 1), ilvoint(index));
  }
}

void text_kill_word(RuxEditable *editable, ilvoint direction) {
  RuxText *text = as_text(editable);
  if (has_selection_range(text)) {
    rux_editable_delete_selection(editable);
    return;
  }
  ilvouint32 old_index = text->cursor_mark.index;
  cursor_word(text, direction >= 0);
  delete_from(text, old_index);
}

// Unlike the other two kills, this one pays no heed to the selection. The newline is not part of
// the range, so a forward kill at the line's end deletes nothing.
void text_kill_line(RuxEditable *editable, ilvoint direction) {
  RuxText *text = as_text(editable);
  ilvouint32 old_index = text->cursor_mark.index;
  cursor_to_line_edge(text, direction >= 0);
  delete_from(text, old_index);
}

// Windows, size, style.

ilvoint inset_x(RuxWidget *widget) { return widget->style->klass->xthickness + kBorderRoom; }
ilvoint inset_y(RuxWidget *widget) { return widget->style->klass->ythickness + kBorderRoom; }
// At least one pixel is kept even when the allocation is smaller than the borders, since X refuses
// windows of zero or negative size.
ilvoint inner_width(RuxWidget *widget) {
  return std::max(1, widget->allocation.width - 2 * inset_x(widget));
}
ilvoint inner_height(RuxWidget *widget) {
  return std::max(1, widget->allocation.height - 2 * inset_y(widget));
}

void set_backgrounds(RuxText *text) {
  RuxWidget *widget = as_widget(text);
  nox_window_set_background(widget->window, &widget->style->base[RUX_STATE_NORMAL]);
  nox_window_set_background(text->text_window, &widget->style->base[RUX_STATE_NORMAL]);
}

// Run at realizing and at each style change while realized, so an earlier GC is destroyed first. A
// null tile_gc means a plain background, and the drawing code tests for just that. The
// parent-relative value is a marker, not a pixmap, and must not be used as a tile.
void make_tile_gc(RuxText *text) {
  if (text->tile_gc) {
    nox_gc_destroy(text->tile_gc);
    text->tile_gc = nullptr;
  }
  NoxPixmap *pixmap = as_widget(text)->style->bg_pixmap[RUX_STATE_NORMAL];
  if (!pixmap || pixmap == reinterpret_cast<NoxPixmap *>(RUX_PARENT_RELATIVE_BG)) return;
  NoxGCValues values = {};
  values.tile = pixmap;
  values.fill = NOX_TILED;
  text->tile_gc = nox_gc_new_with_values(text->text_window, &values,
                                         NoxGCValuesMask(NOX_GC_TILE | NOX_GC_FILL));
}

void make_input_context(RuxText *text) {
  RuxWidget *widget = as_widget(text);
  RuxEditable *editable = as_editable(text);
  if (!nox_im_ready()) return;
  NoxFont *font = widget->style->font;
  bool fontset = font->type == NOX_FONT_FONTSET;
  // Preedit at the cursor is offered only when the style's font is a font set, because that style
  // needs one for its preedit text.
  ilvouint supported = NOX_IM_PREEDIT_NONE | NOX_IM_PREEDIT_NOTHING | NOX_IM_STATUS_NONE |
                       NOX_IM_STATUS_NOTHING;
  if (fontset) supported |= NOX_IM_PREEDIT_POSITION;
  NoxICAttr *attr = nox_ic_attr_new();
  editable->ic_attr = attr;
  attr->style = nox_im_decide_style(NoxIMStyle(supported));
  attr->client_window = text->text_window;
  ilvouint mask = NOX_IC_STYLE | NOX_IC_CLIENT_WINDOW;
  NoxColormap *colormap = rux_widget_get_colormap(widget);
  if (colormap != nox_colormap_get_system()) {
    attr->preedit_colormap = colormap;
    mask |= NOX_IC_PREEDIT_COLORMAP;
  }
  if (attr->style & NOX_IM_PREEDIT_POSITION) {
    if (!fontset) {
      ilvo_warning("over-the-spot style requires fontset");
    } else {
      ilvoint width = text_window_width(text), height = text_window_height(text);
      attr->preedit_area = {0, 0, ilvouint16(width), ilvouint16(height)};
      attr->spot_location = {0, ilvoint16(height)};
      attr->preedit_fontset = font;
      mask |= NOX_IC_PREEDIT_POSITION_REQ;
    }
  }
  editable->ic = nox_ic_new(attr, NoxICAttributesType(mask));
  if (!editable->ic) {
    ilvo_warning("Can't create input context.");
    return;
  }
  // The input method names the events it must see; they are added to the text window's own, not
  // put in their place.
  nox_window_set_events(text->text_window, NoxEventMask(nox_window_get_events(text->text_window) |
                                                        nox_ic_get_events(editable->ic)));
  // If the focus is already here, text_focus_in has passed by without a context, so the context is
  // started now.
  if (RUX_WIDGET_HAS_FOCUS(widget)) nox_im_begin(editable->ic, text->text_window);
}

void text_realize(RuxWidget *widget) {
  RuxText *text = as_text(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  attributes.event_mask = NoxEventMask(
      rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | NOX_BUTTON_PRESS_MASK |
      NOX_BUTTON_RELEASE_MASK | NOX_BUTTON_MOTION_MASK | NOX_ENTER_NOTIFY_MASK |
      NOX_LEAVE_NOTIFY_MASK | NOX_KEY_PRESS_MASK);
  ilvoint mask = NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes, mask);
  nox_window_set_user_data(widget->window, text);
  // The inner window's position is relative to the widget's own window, so only the insets count.
  // Both windows carry the widget as user data, and text_expose tells them apart by the event's
  // window.
  attributes.x = ilvoint16(inset_x(widget));
  attributes.y = ilvoint16(inset_y(widget));
  attributes.width = ilvoint16(inner_width(widget));
  attributes.height = ilvoint16(inner_height(widget));
  text->text_window = nox_window_new(widget->window, &attributes, mask);
  nox_window_set_user_data(text->text_window, text);
  // The windows must exist before the style is attached, and the style must be attached before its
  // colours and pixmaps are used for the backgrounds and GCs.
  widget->style = rux_style_attach(widget->style, widget->window);
  set_backgrounds(text);
  make_tile_gc(text);
  text->wrap_glyph = nox_bitmap_create_from_data(text->text_window, kWrapBits, kGlyphWidth, kGlyphHeight);
  text->cut_glyph = nox_bitmap_create_from_data(text->text_window, kCutBits, kGlyphWidth, kGlyphHeight);
  NoxGCValues values = {};
  // Asks the server to report the parts of a copied area whose source was hidden, so that they can
  // be redrawn.
  values.graphics_exposures = TRUE;
  text->text_gc = nox_gc_new_with_values(text->text_window, &values, NOX_GC_EXPOSURES);
  nox_gc_set_foreground(text->text_gc, &widget->style->text[RUX_STATE_NORMAL]);
  make_input_context(text);
  properties_alloc_colors(text);
  nox_window_show(text->text_window);
  RuxEditable *editable = as_editable(text);
  // A range selected before there was a window could not own the selection, so it is claimed here.
  if (editable->selection_start_pos != editable->selection_end_pos)
    rux_editable_claim_selection(editable, TRUE, 0);
  // Comes last, since laying out needs the window's size and the drawing needs the GCs.
  relayout(text);
}

void text_unrealize(RuxWidget *widget) {
  RuxText *text = as_text(widget);
  RuxEditable *editable = as_editable(text);
  // The context goes first because it names the text window as its client window.
  if (editable->ic) {
    nox_ic_destroy(editable->ic);
    editable->ic = nullptr;
  }
  if (editable->ic_attr) {
    nox_ic_attr_destroy(editable->ic_attr);
    editable->ic_attr = nullptr;
  }
  nox_window_set_user_data(text->text_window, nullptr);
  nox_window_destroy(text->text_window);
  text->text_window = nullptr;
  nox_gc_destroy(text->text_gc);
  text->text_gc = nullptr;
  if (text->tile_gc) nox_gc_destroy(text->tile_gc);
  text->tile_gc = nullptr;
  nox_bitmap_unref(text->wrap_glyph);
  nox_bitmap_unref(text->cut_glyph);
  text->wrap_glyph = text->cut_glyph = nullptr;
  properties_free_colors(text);
  // The cached lines are dropped with the windows; text_realize lays the text out afresh.
  cache_clear(text);
  parent_widget_class()->unrealize(widget);
}

void text_style_set(RuxWidget *widget, RuxStyle *) {
  RuxText *text = as_text(widget);
  // The metrics belong to the old font and are replaced even before realizing. The rest needs the
  // windows, so it waits for text_realize in that case.
  if (text->style_metrics) font_metrics_release(text->style_metrics);
  text->style_metrics = font_metrics_get(widget->style->font);
  if (!RUX_WIDGET_REALIZED(widget)) return;
  set_backgrounds(text);
  make_tile_gc(text);
  relayout(text);
}

void text_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  NoxFont *font = widget->style->font;
  // Uses the mean width of the capital letters: a string 208 pixels wide gives 8, so 20 characters
  // ask for 160 pixels plus the insets.
  ilvoint average = nox_string_width(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") / 26;
  requisition->width = ilvoint16(kRequestChars * average + 2 * inset_x(widget));
  requisition->height =
      ilvoint16(kRequestLines * (font->ascent + font->descent) + 2 * inset_y(widget));
}

void text_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  RuxText *text = as_text(widget);
  // Stored even when not realized, because text_realize takes the window's size and place from it.
  widget->allocation = *allocation;
  if (!RUX_WIDGET_REALIZED(widget)) return;
  nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                         allocation->height);
  nox_window_move_resize(text->text_window, inset_x(widget), inset_y(widget), inner_width(widget),
                         inner_height(widget));
  RuxEditable *editable = as_editable(text);
  // The area given to the input method must match the new inner size, but it matters only for the
  // style that draws its preedit text in the window.
  if (editable->ic && (nox_ic_get_style(editable->ic) & NOX_IM_PREEDIT_POSITION)) {
    editable->ic_attr->preedit_area = {0, 0, ilvouint16(inner_width(widget)),
                                       ilvouint16(inner_height(widget))};
    nox_ic_set_attr(editable->ic, editable->ic_attr, NOX_IC_PREEDIT_AREA);
  }
  relayout(text);
}

void text_draw_focus(RuxWidget *widget) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxText *text = as_text(widget);
  RuxStyle *style = widget->style;
  ilvoint width = widget->allocation.width, height = widget->allocation.height;
  ilvoint x = 0, y = 0;
  bool focus = RUX_WIDGET_HAS_FOCUS(widget);
  // The focus ring takes the outermost pixel on all sides, so the shadow moves in by one and loses
  // two in width and height.
  if (focus) {
    rux_paint_focus(style, widget->window, nullptr, widget, "text", 0, 0, width - 1, height - 1);
    x = y = 1;
    width -= 2;
    height -= 2;
  }
  rux_paint_shadow(style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_IN, nullptr, widget,
                   "text", x, y, width, height);
  if (!text->tile_gc || focus) return;
  // The border room inside the shadow, in the text's own tiling.
  ilvoint ix = style->klass->xthickness, iy = style->klass->ythickness;
  ilvoint inner_w = inner_width(widget), inner_h = inner_height(widget);
  NoxGCValues values = {};
  values.tile = style->bg_pixmap[RUX_STATE_NORMAL];
  values.fill = NOX_TILED;
  NoxGC *gc = nox_gc_new_with_values(widget->window, &values, NoxGCValuesMask(NOX_GC_TILE | NOX_GC_FILL));
  ilvoint pw = 0, ph = 0;
  nox_window_get_size(values.tile, &pw, &ph);
  // The origin is chosen so that the pattern runs on without a seam into the text window, which
  // starts at the inset and scrolls by left_pixel and top_pixel. With a tile 32 wide, a thickness
  // of 2, a room of 1 and 10 pixels scrolled, 3 - 10 = -7 becomes 25.
  nox_gc_set_ts_origin(gc, modulo(ix + kBorderRoom - ilvoint(text->left_pixel), pw),
                       modulo(iy + kBorderRoom - ilvoint(text->top_pixel), ph));
  ilvoint outer_w = inner_w + 2 * kBorderRoom;
  // Four strips make a frame: top and bottom span the full width with the corners, and the sides
  // fill only the height between them.
  nox_draw_rectangle(widget->window, gc, TRUE, ix, iy, outer_w, kBorderRoom);
  nox_draw_rectangle(widget->window, gc, TRUE, ix, iy + kBorderRoom, kBorderRoom, inner_h);
  nox_draw_rectangle(widget->window, gc, TRUE, ix + kBorderRoom + inner_w, iy + kBorderRoom,
                     kBorderRoom, inner_h);
  nox_draw_rectangle(widget->window, gc, TRUE, ix, iy + kBorderRoom + inner_h, outer_w, kBorderRoom);
  nox_gc_destroy(gc);
}

void text_draw(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxText *text = as_text(widget);
  // The area comes in the widget window's coordinates and is shifted by the insets into those of
  // the text window.
  redraw_area(text, area->x - inset_x(widget), area->y - inset_y(widget), area->width,
              area->height, true);
  draw_focus(text);
}

ilvoint text_expose(RuxWidget *widget, NoxEventExpose *event) {
  RuxText *text = as_text(widget);
  if (event->window == text->text_window)
    redraw_area(text, event->area.x, event->area.y, event->area.width, event->area.height, true);
  else if (event->count == 0)
    draw_focus(text);
  return FALSE;
}

// The mouse.

void place_at_pointer(RuxText *text, ilvoint x, ilvoint y) {
  undraw_cursor(text, false);
  find_mouse_cursor(text, x, y);
  draw_cursor(text, false);
}

// Puts both bounds at the cursor. The start then serves as the anchor from which drag_to extends
// the range.
void empty_selection_at_cursor(RuxText *text) {
  ilvoint at = ilvoint(text->cursor_mark.index);
  rux_editable_set_selection(as_editable(text), at, at);
}

ilvoint text_button_press(RuxWidget *widget, NoxEventButton *event) {
  RuxText *text = as_text(widget);
  RuxEditable *editable = as_editable(text);
  if (!ctext_atom) ctext_atom = nox_atom_intern("COMPOUND_TEXT", FALSE);
  // While one button is held, presses of another are ignored until text_button_release clears the
  // field.
  if (text->pressed_button && text->pressed_button != event->button) return FALSE;
  text->pressed_button = event->button;
  if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);
  if (!cache_live(text)) return FALSE;
  ilvoint x = ilvoint(event->x), y = ilvoint(event->y);
  if (event->button == 1) {
    if (event->type == NOX_BUTTON_PRESS) {
      rux_grab_add(widget);
      place_at_pointer(text, x, y);
      // Set before the drag begins, so the range is painted in the selected colours as it grows.
      // Ownership is settled only on release.
      editable->has_selection = TRUE;
      empty_selection_at_cursor(text);
    } else if (event->type == NOX_2BUTTON_PRESS) {
      select_word_at_cursor(text, event->time);
    } else if (event->type == NOX_3BUTTON_PRESS) {
      select_line_at_cursor(text, event->time);
    }
    return FALSE;
  }
  if (event->type != NOX_BUTTON_PRESS) return FALSE;
  if (event->button == 2 && editable->editable) {
    // The cursor goes to the pointer unless a range is marked that is no longer the active
    // selection; in that case it stays put. The conversion is only a request, and the text arrives
    // later.
    if (!has_selection_range(text) || editable->has_selection) place_at_pointer(text, x, y);
    rux_selection_convert(widget, NOX_SELECTION_PRIMARY, ctext_atom, event->time);
    return FALSE;
  }
  // Reached by the remaining buttons, and by button 2 when the text is read-only. It starts a drag
  // in the active colours and gives up the primary selection if this widget held it.
  rux_grab_add(widget);
  place_at_pointer(text, x, y);
  empty_selection_at_cursor(text);
  editable->has_selection = FALSE;
  if (owns_primary(text)) rux_selection_owner_set(nullptr, NOX_SELECTION_PRIMARY, event->time);
  return FALSE;
}

ilvoint drag_scroll_timeout(ilvopointer data);

void drag_to(RuxText *text, ilvoint x, ilvoint y) {
  ilvoint height = text_window_height(text);
  // Outside the window, one scroll is made for each timer period. The first call arms the timer
  // and scrolls by half the distance: 40 pixels above scrolls by -20, and y of 360 with a height
  // of 300 by 30. Further motion is ignored while the timer is pending, so shaking the mouse does
  // not scroll faster.
  if (y < 0 || y > height) {
    if (text->scroll_timer) return;
    text->scroll_timer = rux_timeout_add(kDragScrollDelay, drag_scroll_timeout, text);
    scroll_by(text, y < 0 ? y / 2 : (y - height) / 2);
  }
  place_at_pointer(text, x, y);
  // The start stays as the anchor and only the end follows the cursor, even to its left.
  rux_editable_set_selection(as_editable(text), ilvoint(as_editable(text)->selection_start_pos),
                             ilvoint(text->cursor_mark.index));
}

bool dragging(ilvouint state) { return state & (NOX_BUTTON1_MASK | NOX_BUTTON3_MASK); }

ilvoint drag_scroll_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  RuxText *text = as_text(data);
  // Cleared first, since drag_to arms a new timer only when none is set. This one ends by
  // returning FALSE, so scrolling goes on only while the pointer is still outside with a button
  // down.
  text->scroll_timer = 0;
  ilvoint x = 0, y = 0;
  NoxModifierType state = NoxModifierType(0);
  nox_window_get_pointer(text->text_window, &x, &y, &state);
  if (text->pressed_button && dragging(state) && cache_live(text)) drag_to(text, x, y);
  return FALSE;
}

ilvoint text_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  RuxText *text = as_text(widget);
  ilvoint x = ilvoint(event->x), y = ilvoint(event->y);
  ilvouint state = event->state;
  // A hint carries no final position, and an event on the outer window has other coordinates. In
  // both cases the pointer is asked for again relative to the text window.
  if (event->is_hint || event->window != text->text_window) {
    NoxModifierType mask = NoxModifierType(0);
    nox_window_get_pointer(text->text_window, &x, &y, &mask);
    state = mask;
  }
  if (!text->pressed_button || !dragging(state) || !cache_live(text)) return FALSE;
  drag_to(text, x, y);
  return FALSE;
}

// Also called from text_destroy, because the timer holds a bare pointer to the widget.
void stop_drag_scroll(RuxText *text) {
  if (text->scroll_timer) rux_timeout_remove(text->scroll_timer);
  text->scroll_timer = 0;
}

ilvoint text_button_release(RuxWidget *widget, NoxEventButton *event) {
  RuxText *text = as_text(widget);
  RuxEditable *editable = as_editable(text);
  rux_grab_remove(widget);
  if (text->pressed_button != event->button) return FALSE;
  text->pressed_button = 0;
  stop_drag_scroll(text);
  if (event->button == 1) {
    // Assumes no ownership until the claim succeeds. If the claim fails, the range stays marked
    // but is repainted, since its colours change with this flag.
    editable->has_selection = FALSE;
    if (!has_selection_range(text)) {
      if (owns_primary(text)) rux_selection_owner_set(nullptr, NOX_SELECTION_PRIMARY, event->time);
    } else if (rux_selection_owner_set(widget, NOX_SELECTION_PRIMARY, event->time)) {
      editable->has_selection = TRUE;
    } else {
      text_update_text(editable, ilvoint(selection_min(text)), ilvoint(selection_max(text)));
    }
  } else if (event->button == 3) {
    rux_grab_remove(widget);
  }
  undraw_cursor(text, false);
  place_cursor(text, true);
  draw_cursor(text, false);
  return FALSE;
}

// The keyboard.

void paste(RuxText *text) { rux_editable_paste_clipboard(as_editable(text)); }

// The Control letters; FALSE for an empty entry.
bool control_key(RuxText *text, ilvouint letter) {
  RuxEditable *e = as_editable(text);
  switch (letter) {
    case 'a': cursor_to_line_edge(text, false); return true;
    case 'b': cursor_move_chars(text, -1); return true;
    case 'c': rux_editable_copy_clipboard(e); return true;
    case 'd': text_kill_char(e, 1); return true;
    case 'e': cursor_to_line_edge(text, true); return true;
    case 'f': cursor_move_chars(text, 1); return true;
    case 'h': text_kill_char(e, -1); return true;
    case 'k': text_kill_line(e, 1); return true;
    case 'n': cursor_move_lines(text, 1); return true;
    case 'p': cursor_move_lines(text, -1); return true;
    // Goes to the line's start and kills to its end, which empties the line but keeps its newline.
    case 'u':
      cursor_to_line_edge(text, false);
      text_kill_line(e, 1);
      return true;
    case 'v': paste(text); return true;
    case 'w': text_kill_word(e, -1); return true;
    case 'x': rux_editable_cut_clipboard(e); return true;
    default: return false;
  }
}

bool alt_key(RuxText *text, ilvouint letter) {
  switch (letter) {
    case 'b': cursor_word(text, false); return true;
    case 'd': text_kill_word(as_editable(text), 1); return true;
    case 'f': cursor_word(text, true); return true;
    default: return false;
  }
}

// In a read-only text the keys scroll the view instead of moving the cursor. Home, End and Return
// act only with Control; otherwise FALSE leaves the key to others.
ilvoint read_only_key(RuxText *text, NoxEventKey *event) {
  bool control = event->state & NOX_CONTROL_MASK;
  RuxAdjustment *vadj = text->vadj;
  switch (event->keyval) {
    case XK_Up: scroll_by(text, -kReadOnlyStep); return TRUE;
    case XK_Down: scroll_by(text, kReadOnlyStep); return TRUE;
    case XK_Page_Up: scroll_by(text, -ilvoint(vadj->page_increment)); return TRUE;
    case XK_Page_Down: scroll_by(text, ilvoint(vadj->page_increment)); return TRUE;
    case XK_Home:
      if (!control) return FALSE;
      scroll_by(text, -ilvoint(vadj->value));
      return TRUE;
    case XK_End:
      if (!control) return FALSE;
      scroll_by(text, ilvoint(vadj->upper));
      return TRUE;
    case XK_Return:
      if (!control) return FALSE;
      rux_signal_emit_by_name(as_object(text), "activate");
      return TRUE;
    default: return FALSE;
  }
}

void insert_at_point(RuxText *text, const ilvochar *chars, ilvoint length) {
  // Reads the point and not the cursor, because deleting a selection just before moves the point
  // to where the typed text belongs.
  ilvoint position = ilvoint(text->point.index);
  rux_editable_insert_text(as_editable(text), chars, length, &position);
}

ilvoint text_key_press(RuxWidget *widget, NoxEventKey *event) {
  RuxText *text = as_text(widget);
  RuxEditable *editable = as_editable(text);
  if (!cache_live(text)) return FALSE;
  if (!editable->editable) return read_only_key(text, event);
  // Kept to see at the end whether the key moved the cursor; only then is the selection touched.
  ilvouint32 old_pos = editable->current_pos;
  text->point = mark_at(text, text->cursor_mark.index);
  bool extend = event->state & NOX_SHIFT_MASK;
  bool control = event->state & NOX_CONTROL_MASK;
  bool alt = event->state & NOX_MOD1_MASK;
  bool extend_start = false;
  if (extend) {
    editable->has_selection = TRUE;
    // An empty selection gets both bounds at the cursor, which makes it the anchor. Writing the
    // fields directly is enough, as nothing visible changes while the range is empty.
    if (editable->selection_start_pos == editable->selection_end_pos) {
      editable->selection_start_pos = editable->selection_end_pos = text->point.index;
    }
    // Remembers, before the move, whether the cursor stands at the start bound. That bound is then
    // the one to move.
    extend_start = text->point.index == editable->selection_start_pos;
  }
  bool handled = true;
  switch (event->keyval) {
    case XK_Home:
      if (control) cursor_to_buffer_edge(text, -1); else cursor_to_line_edge(text, false);
      break;
    case XK_End:
      if (control) cursor_to_buffer_edge(text, 1); else cursor_to_line_edge(text, true);
      break;
    case XK_Page_Up: cursor_page(text, -1); break;
    case XK_Page_Down: cursor_page(text, 1); break;
    case XK_Up: cursor_move_lines(text, -1); break;
    case XK_Down: cursor_move_lines(text, 1); break;
    case XK_Left:
      if (control) cursor_word(text, false); else cursor_move_chars(text, -1);
      break;
    case XK_Right:
      if (control) cursor_word(text, true); else cursor_move_chars(text, 1);
      break;
    case XK_BackSpace:
      if (control) text_kill_word(editable, -1); else text_kill_char(editable, -1);
      break;
    case XK_Clear:
      cursor_to_line_edge(text, false);
      text_kill_line(editable, 1);
      break;
    case XK_Insert:
      if (extend) {
        paste(text);
        // Shift belonged to the key combination here and must not extend the selection over the
        // pasted text; the cut below does the same.
        extend = false;
      } else if (control) {
        rux_editable_copy_clipboard(editable);
      }
      break;
    case XK_Delete:
      if (control) {
        text_kill_word(editable, 1);
      } else if (extend) {
        rux_editable_cut_clipboard(editable);
        extend = false;
      } else {
        text_kill_char(editable, 1);
      }
      break;
    case XK_Tab: insert_at_point(text, "\t", 1); break;
    case XK_Return:
      if (control)
        rux_signal_emit_by_name(as_object(text), "activate");
      else
        insert_at_point(text, "\n", 1);
      break;
    case XK_Escape: return FALSE;
    default:
      handled = false;
      if (control) {
        // Lower case is used so that Control with Shift or Caps Lock finds the same letter.
        ilvouint letter = ilvouint(std::tolower(int(event->keyval & 0xff)));
        handled = letter >= 'a' && letter <= 'z' && control_key(text, letter);
      } else if (alt) {
        ilvouint letter = ilvouint(std::tolower(int(event->keyval & 0xff)));
        handled = letter >= 'a' && letter <= 'z' && alt_key(text, letter);
      } else if (event->length > 0 && event->string) {
        // Shift only made a capital letter here, so the typed text replaces the selection instead
        // of extending it.
        extend = false;
        rux_editable_delete_selection(editable);
        insert_at_point(text, event->string, event->length);
        handled = true;
      }
      break;
  }
  if (handled && editable->current_pos != old_pos) {
    ilvouint32 cursor = text->cursor_mark.index;
    ilvouint32 start = editable->selection_start_pos, end = editable->selection_end_pos;
    // A cursor beyond either bound widens the range to it; inside, the bound it came from is
    // moved. With 5..9 and the cursor at 9, a step left gives 5..8. With the cursor at 5, a step
    // right gives 6..9. A move without Shift drops the range.
    if (extend) {
      if (cursor < start)
        rux_editable_set_selection(editable, ilvoint(cursor), ilvoint(end));
      else if (cursor > end)
        rux_editable_set_selection(editable, ilvoint(start), ilvoint(cursor));
      else if (extend_start)
        rux_editable_set_selection(editable, ilvoint(cursor), ilvoint(end));
      else
        rux_editable_set_selection(editable, ilvoint(start), ilvoint(cursor));
    } else {
      rux_editable_set_selection(editable, 0, 0);
    }
    rux_editable_claim_selection(editable,
                                 editable->selection_start_pos != editable->selection_end_pos,
                                 event->time);
  }
  return handled;
}

ilvoint text_focus_in(RuxWidget *widget, NoxEventFocus *) {
  RuxText *text = as_text(widget);
  // The flag is changed before anything is drawn, because text_draw_focus reads it to decide on
  // the ring.
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  draw_focus(text);
  RuxEditable *editable = as_editable(text);
  if (editable->ic) nox_im_begin(editable->ic, text->text_window);
  draw_cursor(text, true);
  return FALSE;
}

ilvoint text_focus_out(RuxWidget *widget, NoxEventFocus *) {
  RuxText *text = as_text(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  draw_focus(text);
  // Leaves the hide count at 1, so the undraw and draw pairs of later moves return to 1 and paint
  // nothing until an absolute draw_cursor.
  undraw_cursor(text, true);
  nox_im_end();
  return FALSE;
}

// The object.

void text_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxText *text = as_text(object);
  auto *adjustment = static_cast<RuxAdjustment *>(RUX_VALUE_POINTER(*arg));
  switch (arg_id) {
    // The setter takes both adjustments at once, so the one that is not meant is passed back as it
    // stands.
    case ARG_HADJUSTMENT: rux_text_set_adjustments(text, adjustment, text->vadj); break;
    case ARG_VADJUSTMENT: rux_text_set_adjustments(text, text->hadj, adjustment); break;
    case ARG_LINE_WRAP: rux_text_set_line_wrap(text, RUX_VALUE_BOOL(*arg)); break;
    case ARG_WORD_WRAP: rux_text_set_word_wrap(text, RUX_VALUE_BOOL(*arg)); break;
    default: break;
  }
}

void text_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxText *text = as_text(object);
  switch (arg_id) {
    case ARG_HADJUSTMENT: RUX_VALUE_POINTER(*arg) = text->hadj; break;
    case ARG_VADJUSTMENT: RUX_VALUE_POINTER(*arg) = text->vadj; break;
    case ARG_LINE_WRAP: RUX_VALUE_BOOL(*arg) = text->line_wrap; break;
    case ARG_WORD_WRAP: RUX_VALUE_BOOL(*arg) = text->word_wrap; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void text_destroy(RuxObject *object) {
  RuxText *text = as_text(object);
  // The handlers and the timer carry this widget as their data and must be gone before it is. The
  // references themselves are held until text_finalize.
  if (text->hadj) rux_signal_disconnect_by_data(as_object(text->hadj), text);
  if (text->vadj) rux_signal_disconnect_by_data(as_object(text->vadj), text);
  stop_drag_scroll(text);
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

void text_finalize(RuxObject *object) {
  RuxText *text = as_text(object);
  if (text->hadj) rux_object_unref(as_object(text->hadj));
  if (text->vadj) rux_object_unref(as_object(text->vadj));
  text->hadj = text->vadj = nullptr;
  cache_clear(text);
  buffer_free(text);
  if (text->style_metrics) font_metrics_release(text->style_metrics);
  text->style_metrics = nullptr;
  ilvo_list_free(text->tab_widths);
  text->tab_widths = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void text_set_scroll_adjustments(RuxText *text, RuxAdjustment *hadj, RuxAdjustment *vadj) {
  rux_text_set_adjustments(text, hadj, vadj);
}

void text_class_init(ilvopointer klass) {
  // One pointer serves as all four classes, as each class structure begins with that of its
  // parent.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *editable_class = static_cast<RuxEditableClass *>(klass);
  auto *text_class = static_cast<RuxTextClass *>(klass);
  parent_class = static_cast<RuxEditableClass *>(rux_type_class(RUX_TYPE_EDITABLE));
  rux_object_add_arg_type("RuxText::hadjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, ARG_HADJUSTMENT);
  rux_object_add_arg_type("RuxText::vadjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, ARG_VADJUSTMENT);
  rux_object_add_arg_type("RuxText::line_wrap", RUX_TYPE_BOOL, RUX_ARG_READWRITE, ARG_LINE_WRAP);
  rux_object_add_arg_type("RuxText::word_wrap", RUX_TYPE_BOOL, RUX_ARG_READWRITE, ARG_WORD_WRAP);
  // The signal must be created before its id is stored in the widget class further down.
  text_signals[SET_SCROLL_ADJUSTMENTS] = rux_signal_new(
      "set_scroll_adjustments", RUX_RUN_LAST, object_class->type,
      RUX_SIGNAL_OFFSET(RuxTextClass, set_scroll_adjustments), rux_marshal_none__pointer_pointer,
      RUX_TYPE_NONE, 2, RUX_TYPE_ADJUSTMENT, RUX_TYPE_ADJUSTMENT);
  rux_object_class_add_signals(object_class, text_signals, LAST_SIGNAL);
  object_class->set_arg = text_set_arg;
  object_class->get_arg = text_get_arg;
  object_class->destroy = text_destroy;
  object_class->finalize = text_finalize;
  widget_class->realize = text_realize;
  widget_class->unrealize = text_unrealize;
  widget_class->style_set = text_style_set;
  widget_class->draw_focus = text_draw_focus;
  widget_class->size_request = text_size_request;
  widget_class->size_allocate = text_size_allocate;
  widget_class->draw = text_draw;
  widget_class->expose_event = text_expose;
  widget_class->button_press_event = text_button_press;
  widget_class->button_release_event = text_button_release;
  widget_class->motion_notify_event = text_motion_notify;
  widget_class->key_press_event = text_key_press;
  widget_class->focus_in_event = text_focus_in;
  widget_class->focus_out_event = text_focus_out;
  widget_class->set_scroll_adjustments_signal = text_signals[SET_SCROLL_ADJUSTMENTS];
  editable_class->set_editable = text_real_set_editable;
  editable_class->insert_text = text_insert_text;
  editable_class->delete_text = text_delete_text;
  editable_class->move_cursor = text_move_cursor;
  editable_class->move_word = text_move_word;
  editable_class->move_page = text_move_page;
  editable_class->move_to_row = text_move_to_row;
  editable_class->move_to_column = text_move_to_column;
  editable_class->kill_char = text_kill_char;
  editable_class->kill_word = text_kill_word;
  editable_class->kill_line = text_kill_line;
  editable_class->update_text = text_update_text;
  editable_class->get_chars = get_chars;
  editable_class->set_selection = text_set_selection;
  editable_class->set_position = text_set_position;
  text_class->set_scroll_adjustments = text_set_scroll_adjustments;
}

void text_init(ilvopointer object, ilvopointer) {
  RuxText *text = as_text(object);
  RuxWidget *widget = as_widget(text);
  RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_FOCUS);
  // A new text is read-only until rux_text_set_editable is called.
  as_editable(text)->editable = FALSE;
  text->line_wrap = TRUE;
  text->tab_widths = ilvo_list_append(ilvo_list_append(nullptr, ILVO_INT_TO_POINTER(8)),
                                      ILVO_INT_TO_POINTER(8));
  text->tab_width_after = 4;
  // The buffer has to exist before the position is set, because that looks up a mark in the text.
  buffer_init(text);
  rux_editable_set_position(as_editable(text), 0);
}

}  // namespace

// Shared with the layout.

namespace ruxtext {

void redraw_area(RuxText *text, ilvoint x, ilvoint y, ilvoint width, ilvoint height, bool cursor) {
  RuxWidget *widget = as_widget(text);
  // Fills the area with the tile or the plain background, then redraws whole each display line
  // that overlaps it. Without a live layout or a drawable widget it does nothing.
  if (!cache_live(text) || !RUX_WIDGET_DRAWABLE(widget) || width <= 0 || height <= 0) return;
  if (text->tile_gc) {
    set_tile_origin(text, -ilvoint(text->left_pixel), -ilvoint(text->top_pixel));
    nox_draw_rectangle(text->text_window, text->tile_gc, TRUE, x, y, width, height);
  } else {
    nox_window_clear_area(text->text_window, x, y, width, height);
  }
  ilvoint window_height = text_window_height(text);
  ilvoint from = std::max(0, y), to = std::min(y + height, window_height);
  ilvoint line_y = -ilvoint(text->first_line_hidden);
  for (IlvoList *node = text->line_start_cache; node && line_y < window_height;) {
    LineParams *line = line_of(node);
    ilvoint bottom = line_y + line_height(line);
    if (bottom > from && line_y < to) {
      draw_display_line(text, line_y, line);
      if (line->wraps) draw_wrap_glyph(text, line_y + ilvoint(line->ascent));
      ilvouint32 index = text->cursor_mark.index;
      // Repainting the line has covered the bar, so a nested pair restores it, unless it is hidden
      // by an outer undraw. The line's end counts as part of it because the cursor can stand
      // there.
      if (cursor && RUX_WIDGET_HAS_FOCUS(widget) && index >= line->start.index &&
          index <= line->end.index) {
        undraw_cursor(text, false);
        draw_cursor(text, false);
      }
    }
    line_y = bottom;
    if (!node->next) cache_extend_down(text, node, 1);
    node = node->next;
  }
}

void draw_focus(RuxText *text) { rux_widget_draw_focus(as_widget(text)); }

void undraw_cursor(RuxText *text, bool absolute) {
  if (absolute) text->cursor_hide_count = 0;
  // Only the step from 0 to 1 erases, and in draw_cursor only the step back to 0 paints. Two
  // undraws and two draws run 1, 2, 1, 0, with one erase and one paint. An unmatched call would
  // leave the cursor hidden or out of step until an absolute call resets the count.
  if (text->cursor_hide_count++ == 0 && cursor_drawable(text)) erase_cursor(text);
}

void draw_cursor(RuxText *text, bool absolute) {
  if (absolute) text->cursor_hide_count = 1;
  if (--text->cursor_hide_count == 0 && as_editable(text)->editable && cursor_drawable(text))
    paint_cursor(text);
}

void place_cursor(RuxText *text, bool scroll) {
  // Without a layout there is nothing to measure, but the index is still copied to current_pos
  // below, so the base class sees the same position at all times.
  if (RUX_WIDGET_REALIZED(as_widget(text)) && cache_live(text)) {
    // Scrolling to the line may move the cursor into the view on its way;
    // it still goes to the index asked for.
    ilvouint32 index = text->cursor_mark.index;
    find_line_containing_point(text, index, scroll);
    // If no line is found for the index, the old coordinates are kept.
    if (text->point_line) {
      LineParams *line = line_of(text->point_line);
      RuxTextMark mark;
      ilvoint x = walk_line(text, line, index, mark);
      measure_cursor(text, line, line_bottom(text, text->point_line), mark, x);
    }
  }
  as_editable(text)->current_pos = text->cursor_mark.index;
}

void find_mouse_cursor(RuxText *text, ilvoint x, ilvoint y) {
  ilvo_assert(text->line_start_cache);
  IlvoList *node = text->line_start_cache;
  ilvoint bottom = -ilvoint(text->first_line_hidden) + line_height(line_of(node));
  // Stops at the first line whose bottom lies below y. A pointer above the window gets the first
  // line, and one below the cached lines gets the last.
  while (bottom <= y && node->next) {
    node = node->next;
    bottom += line_height(line_of(node));
  }
  LineParams *line = line_of(node);
  RuxTextMark mark = line->start;
  TabMark tab = line->tab_in.tab;
  ilvoint w = char_width_at(text, mark, tab);
  ilvoint middle = line->tab_in.carried_pixels + (w + 1) / 2;
  // Compares x with the middle of each character, so a click goes to the nearer edge. With two
  // characters 10 wide the middles are 5 and 15: x of 7 passes the first but not the second, and
  // the cursor lands at 15 - 5 = 10. The walk never goes past the line's end.
  while (x >= middle && mark.index != line->end.index) {
    tab_pass(text, tab, char_at_mark(text, mark));
    mark_next(mark);
    ilvoint old = w;
    w = char_width_at(text, mark, tab);
    // Half of the old width rounds down and half of the new rounds up, so odd widths lose no
    // pixel. For widths of 7 the middles are 4 and 11, and taking off 4 gives the exact left edge,
    // 7.
    middle += old / 2 + (w + 1) / 2;
  }
  measure_cursor(text, line, bottom, mark, middle - (w + 1) / 2);
  // The mark was set by measure_cursor just above; this call brings current_pos up to date without
  // scrolling.
  place_cursor(text, false);
}

}  // namespace ruxtext

RuxType rux_text_get_type(void) {
  static RuxType text_type = 0;
  // The type is registered on the first call, and the static keeps it for later ones.
  if (!text_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxText";
    info.object_size = sizeof(RuxText);
    info.class_size = sizeof(RuxTextClass);
    info.class_init_func = text_class_init;
    info.object_init_func = text_init;
    text_type = rux_type_unique(RUX_TYPE_EDITABLE, &info);
  }
  return text_type;
}

RuxWidget *rux_text_new(RuxAdjustment *hadj, RuxAdjustment *vadj) {
  // Null is accepted for either adjustment; only a pointer to some other type is refused.
  if (hadj) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (hadj), NULL);
  if (vadj) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (vadj), NULL);
  return rux_widget_new(rux_text_get_type(), "hadjustment", hadj, "vadjustment", vadj, NULL);
}

void rux_text_set_editable(RuxText *text, ilvoboolean editable) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  // Goes through the base class, whose set_editable entry is text_real_set_editable here, so the
  // cursor is shown or hidden along with the flag.
  rux_editable_set_editable(as_editable(text), editable);
}
