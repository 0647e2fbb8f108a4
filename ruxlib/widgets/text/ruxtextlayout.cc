// Display lines and the line-start cache, and vertical scrolling.
//
// The text is broken into display lines only around the view.  The cache
// is a list of laid-out lines in text order; line_start_cache is the line
// at the top of the window, lines before it were laid out while scrolling
// up, lines after it reach as far down as drawing needed.  An edit lays out
// again only the text line it touched and swaps it into the cache; the rest
// of the view moves by the height difference with one copy.  Scrolling
// moves the window's pixels and lays out and draws only the uncovered band.
// The one pass over the whole text is the adjustment's synchronisation
// when the layout is rebuilt, which keeps no lines.
#include <algorithm>
#include <cstdlib>

#include <ilvo/ilvomemchunk.h>

#include "ruxlib/core/ruxwidget.h"
#include "ruxlib/widgets/text/ruxtextprivate.h"

namespace ruxtext {

namespace {

// The vertical adjustment's largest step, and how much of a page stays in
// view when paging.
constexpr ilvofloat kMaxStep = 5;
constexpr ilvoint kPageOverlap = 10;

IlvoMemChunk *line_chunk = nullptr;

enum class Limit { kCount, kPixels };

ilvoint stop_width(RuxText *text, IlvoList *stop) {
  ilvoint width = stop ? ILVO_POINTER_TO_INT(stop->data) : 0;
  return width ? width : text->tab_width_after;
}

// The common case of laying out, in one tight loop: the bytes from the end
// of the line that share its property and its side of the gap, are neither
// newlines nor tabs, and fit.  Adds their width to the line, passes them
// on the tab mark, and gives their number; the caller moves the mark.
ilvouint32 lay_out_fitting_run(RuxText *text, LineParams &lp, TabMark &tab, ilvoint max) {
  const RuxTextMark &end = lp.end;
  RuxTextProperty *prop = mark_property(end);
  ilvouint32 stop = std::min(text_length(text), end.index + (prop->length - end.offset));
  const ilvouchar *slots = text->text.ch;
  if (end.index < text->gap_start)
    stop = std::min(stop, text->gap_start);
  else
    slots += text->gap_length;
  const ilvoint16 *widths = (prop->font ? prop->font : text->style_metrics)->widths;
  ilvoint64 width = lp.line_width;
  ilvouint32 i = end.index;
  for (; i < stop; i++) {
    ilvouchar c = slots[i];
    if (c == '\n' || c == '\t') break;
    ilvoint w = widths[c];
    if (width + w > max && i > lp.start.index) break;
    width += w;
  }
  lp.line_width = ilvouint32(width);
  ilvouint32 count = i - end.index;
  // Each character is one column: whole stops at a time.
  for (ilvouint32 n = count; n > 0;) {
    if (n < ilvouint32(tab.columns_left)) {
      tab.columns_left -= ilvoint32(n);
      break;
    }
    n -= ilvouint32(tab.columns_left);
    tab_pass(text, tab, '\t');
  }
  return count;
}

// Lays out one display line from the mark with the tab state it starts
// with; next receives the state that the following display line starts
// with.
LineParams find_line_params(RuxText *text, const RuxTextMark &mark, const TabContinuation &in,
                            TabContinuation &next) {
  ilvo_assert(mark.property);
  LineParams lp = {};
  lp.tab_in = in;
  lp.start = lp.end = mark;
  lp.line_width = ilvouint32(std::max(0, in.carried_pixels));
  TabMark tab = in.tab;
  next = line_start_tab(text);
  const ilvouint32 length = text_length(text);
  const ilvoint max = std::max(0, text_window_width(text) - kGlyphRoom);
  auto take_font = [&](NoxFont *font) {
    lp.ascent = std::max(lp.ascent, ilvouint32(std::max(0, font->ascent)));
    lp.descent = std::max(lp.descent, ilvouint32(std::max(0, font->descent)));
  };
  while (lp.end.index < length) {
    if (!text->wide_chars) {
      ilvouint32 count = lay_out_fitting_run(text, lp, tab, max);
      if (count > 0) {
        take_font(mark_font(text, lp.end));
        lp.shown_chars += count;
        advance_mark_n(lp.end, count);
        continue;
      }
    }
    NoxWChar c = char_at(text, lp.end.index);
    NoxFont *font = mark_font(text, lp.end);
    if (c == '\n') {
      if (lp.ascent == 0 && lp.descent == 0) take_font(font);
      break;
    }
    ilvoint w = char_width_at(text, lp.end, tab);
    bool fits = ilvoint64(lp.line_width) + w <= max || lp.end.index == lp.start.index;
    if (!fits) {
      lp.wraps = 1;
      if (text->line_wrap) {
        next.tab = tab;
        next.carried_pixels = 0;
        if (c == '\t') {
          ilvoint space = space_width(text, lp.end);
          ilvoint room = std::max(0, max - ilvoint(lp.line_width));
          ilvoint spaces = space > 0 ? room / space : 0;
          if (spaces == 0) {
            mark_prev(lp.end);
          } else {
            next.carried_pixels = space * (tab.columns_left - spaces);
            tab_pass(text, next.tab, c);
            lp.shown_chars++;
            take_font(font);
          }
        } else if (text->word_wrap) {
          RuxTextMark saved_end = lp.end;
          ilvouint32 saved_count = lp.shown_chars;
          lp.shown_chars++;
          while (!is_space(char_at(text, lp.end.index)) && lp.end.index > lp.start.index) {
            mark_prev(lp.end);
            lp.shown_chars--;
          }
          if (lp.end.index == lp.start.index) {
            lp.end = saved_end;
            lp.shown_chars = saved_count;
            mark_prev(lp.end);
          }
        } else {
          mark_prev(lp.end);
        }
        break;
      }
    } else {
      lp.shown_chars++;
    }
    take_font(font);
    lp.line_width += ilvouint32(w);
    mark_next(lp.end);
    tab_pass(text, tab, c);
  }
  if (lp.start.index == length) take_font(mark_font(text, lp.start));
  lp.tab_out = next;
  return lp;
}

LineParams *new_line(const LineParams &lp) {
  if (!line_chunk)
    line_chunk = ilvo_mem_chunk_new("LineParams", sizeof(LineParams), 256 * sizeof(LineParams),
                                    ILVO_ALLOC_AND_FREE);
  auto *line = ilvo_chunk_new(LineParams, line_chunk);
  *line = lp;
  return line;
}

void free_line(IlvoList *node) {
  ilvo_chunk_free(line_of(node), line_chunk);
  ilvo_list_free_1(node);
}

// Frees a list of lines that has left the cache.
void free_lines(RuxText *text, IlvoList *node) {
  while (node) {
    IlvoList *next = node->next;
    if (text->point_line == node) text->point_line = nullptr;
    free_line(node);
    node = next;
  }
}

bool ends_text(RuxText *text, const LineParams *line) {
  return line->end.index == text_length(text);
}

// Whether a line counts as the end of a text line.
bool ends_text_line(RuxText *text, const LineParams *line) {
  return !(text->line_wrap && line->wraps);
}

// A new list of lines from the mark, up to limit text lines or pixels, or
// to the end of the text.
IlvoList *layout_lines(RuxText *text, RuxTextMark mark, const TabContinuation *in, Limit mode,
                       ilvoint limit) {
  TabContinuation tab = in ? *in : line_start_tab(text);
  IlvoList *first = nullptr, *last = nullptr;
  ilvoint sum = 0;
  for (;;) {
    TabContinuation next;
    LineParams lp = find_line_params(text, mark, tab, next);
    IlvoList *node = ilvo_list_alloc();
    node->data = new_line(lp);
    node->prev = last;
    if (last)
      last->next = node;
    else
      first = node;
    last = node;
    if (mode == Limit::kPixels)
      sum += line_height(&lp);
    else if (ends_text_line(text, &lp))
      sum++;
    if (sum >= limit || ends_text(text, &lp)) break;
    mark = lp.end;
    mark_next(mark);
    tab = next;
  }
  return first;
}

IlvoList *list_last(IlvoList *node) {
  while (node->next) node = node->next;
  return node;
}

IlvoList *cache_first(RuxText *text) {
  IlvoList *node = text->line_start_cache;
  while (node->prev) node = node->prev;
  return node;
}

void link_after(IlvoList *node, IlvoList *lines) {
  IlvoList *tail = list_last(lines);
  tail->next = node->next;
  if (node->next) node->next->prev = tail;
  node->next = lines;
  lines->prev = node;
}

void cache_extend_up(RuxText *text) {
  IlvoList *first = cache_first(text);
  LineParams *line = line_of(first);
  if (line->start.index == 0) return;
  RuxTextMark start = line_start_mark(text, line->start.index - 1, line->start);
  IlvoList *lines = layout_lines(text, start, nullptr, Limit::kCount, 1);
  IlvoList *tail = list_last(lines);
  tail->next = first;
  first->prev = tail;
}

// The node after n text lines from node (NULL past the cache).
IlvoList *skip_text_lines(RuxText *text, IlvoList *node, ilvoint n) {
  for (ilvoint i = 0; i < n && node; i++) {
    while (node && !ends_text_line(text, line_of(node))) node = node->next;
    if (node) node = node->next;
  }
  return node;
}

// Replaces n text lines from old by the new lines; the new first line
// becomes the point's line.
void swap_lines(RuxText *text, IlvoList *old, IlvoList *lines, ilvoint n) {
  bool was_top = text->line_start_cache == old;
  IlvoList *before = old->prev;
  if (!was_top) ilvo_assert(old->prev);
  IlvoList *after = skip_text_lines(text, old, n);
  for (IlvoList *node = old; node != after;) {
    IlvoList *next = node->next;
    free_line(node);
    node = next;
  }
  IlvoList *tail = list_last(lines);
  lines->prev = before;
  if (before) before->next = lines;
  tail->next = after;
  if (after) after->prev = tail;
  if (was_top) text->line_start_cache = lines;
  text->point_line = lines;
}

// Gives the marks of the cached lines from node on the index change delta,
// and their places in the property list again, walking forward from the
// point (every one of them lies at or after it).
void rebase_marks(RuxText *text, IlvoList *node, ilvoint delta) {
  RuxTextMark walker = text->point;
  auto rebase = [&](RuxTextMark &mark) {
    ilvouint32 index = ilvouint32(ilvoint64(mark.index) + delta);
    mark_move(walker, ilvoint(ilvoint64(index) - walker.index));
    mark = walker;
  };
  for (; node; node = node->next) {
    rebase(line_of(node)->start);
    rebase(line_of(node)->end);
  }
}

// Frees the cached lines that lie more than a window height above the top
// line (cutting only between text lines, so that the cache still starts
// one) or below the view, so that edits and walks stay local however far
// the view has travelled.
void cache_trim(RuxText *text) {
  ilvoint keep = std::max(1, text_window_height(text));
  ilvoint below = -ilvoint(text->first_line_hidden);
  IlvoList *node = text->line_start_cache;
  for (; node && below < 2 * keep; node = node->next) below += line_height(line_of(node));
  if (node && node->prev) {
    node->prev->next = nullptr;
    free_lines(text, node);
  }
  ilvoint above = 0;
  IlvoList *cut = nullptr;
  for (node = text->line_start_cache->prev; node; node = node->prev) {
    above += line_height(line_of(node));
    if (above > keep && ends_text_line(text, line_of(node))) {
      cut = node;
      break;
    }
  }
  if (cut) {
    cut->next->prev = nullptr;
    cut->next = nullptr;
    while (cut->prev) cut = cut->prev;
    free_lines(text, cut);
  }
}

// Lays out the whole text from its start without keeping the lines; the
// visitor sees each line with the height above it and may stop the walk.
template <typename Visit>
void walk_all_lines(RuxText *text, Visit visit) {
  RuxTextMark mark = {text->properties_first, 0, 0};
  TabContinuation tab = line_start_tab(text);
  ilvoint top = 0;
  for (;;) {
    TabContinuation next;
    LineParams lp = find_line_params(text, mark, tab, next);
    if (!visit(lp, top) || ends_text(text, &lp)) return;
    top += line_height(&lp);
    mark = lp.end;
    mark_next(mark);
    tab = next;
  }
}

void set_increments(RuxText *text) {
  RuxAdjustment *vadj = text->vadj;
  ilvofloat height = ilvofloat(text_window_height(text));
  vadj->step_increment = std::min(vadj->upper, kMaxStep);
  vadj->page_increment = std::max<ilvofloat>(0, std::min(vadj->upper, height - kPageOverlap));
  vadj->page_size = std::min(vadj->upper, height);
  vadj->value = std::max<ilvofloat>(0, std::min(vadj->value, vadj->upper - vadj->page_size));
}

// Brings the vertical adjustment in line with the text and the top line;
// the mark of the top line.
RuxTextMark vscroll_sync(RuxText *text) {
  RuxTextMark top_mark = {text->properties_first, 0, 0};
  ilvoint total = 0;
  bool found = false;
  walk_all_lines(text, [&](const LineParams &lp, ilvoint above) {
    if (!found && (lp.end.index >= text->top_line_start || ends_text(text, &lp))) {
      found = true;
      if (lp.start.index == text->top_line_start) {
        // A new width may have made the line lower than the part hidden.
        text->first_line_hidden =
            std::min(text->first_line_hidden, ilvouint32(std::max(0, line_height(&lp) - 1)));
        text->top_pixel = ilvouint32(above) + text->first_line_hidden;
      } else {
        text->top_pixel = ilvouint32(above);
        text->first_line_hidden = 0;
      }
      top_mark = lp.start;
      text->top_line_start = lp.start.index;
    }
    total = above + line_height(&lp);
    return true;
  });
  RuxAdjustment *vadj = text->vadj;
  vadj->value = ilvofloat(text->top_pixel);
  vadj->upper = ilvofloat(total);
  ilvoint wanted = ilvoint(vadj->value);
  set_increments(text);
  text->last_vadj_value = ilvoint32(vadj->value);
  rux_adjustment_changed(vadj);
  ilvoint value = ilvoint(vadj->value);
  if (value != wanted) {
    walk_all_lines(text, [&](const LineParams &lp, ilvoint above) {
      if (value >= above + line_height(&lp) && !ends_text(text, &lp)) return true;
      text->first_line_hidden = ilvouint32(std::max(0, value - above));
      text->top_pixel = ilvouint32(above);
      text->top_line_start = lp.start.index;
      top_mark = lp.start;
      return false;
    });
  }
  return top_mark;
}

// Moves the view d pixels down: the lines move up in the window and the
// band uncovered at the bottom is drawn.
void scroll_down(RuxText *text, ilvoint d) {
  ilvoint height = text_window_height(text);
  ilvoint width = text_window_width(text);
  text->top_pixel += ilvouint32(d);
  for (ilvoint i = 0; i < d; i++) {
    LineParams *top = line_of(text->line_start_cache);
    if (ilvoint(text->first_line_hidden) < line_height(top) - 1) {
      text->first_line_hidden++;
      continue;
    }
    IlvoList *next = text->line_start_cache->next;
    if (!next) break;
    text->first_line_hidden = 0;
    text->line_start_cache = next;
    text->top_line_start = line_of(next)->start.index;
    if (!next->next && !ends_text(text, line_of(next))) cache_extend_down(text, next, 1);
  }
  if (d < height)
    nox_window_copy_area(text->text_window, text->text_gc, 0, 0, text->text_window, 0, d, width,
                         height - d);
  ilvoint band = std::min(d, height);
  redraw_area(text, 0, height - band, width, band, false);
  draw_focus(text);
  // The cursor moves with the pixels; one that leaves the view comes back
  // on its first line.
  text->cursor_y -= d;
  ilvoint baseline = text->cursor_y - text->cursor_descent;
  if (baseline - mark_font(text, text->cursor_mark)->ascent < 0)
    find_mouse_cursor(text, text->cursor_x, top_line_bottom(text));
  if (d < height) flush_graphics_exposes(text);
}

// Moves the view d pixels up (d > 0 here).
void scroll_up(RuxText *text, ilvoint d) {
  ilvoint height = text_window_height(text);
  ilvoint width = text_window_width(text);
  text->top_pixel -= ilvouint32(std::min<ilvoint64>(d, text->top_pixel));
  for (ilvoint i = 0; i < d; i++) {
    if (text->first_line_hidden == 0) {
      if (!text->line_start_cache->prev) cache_extend_up(text);
      IlvoList *prev = text->line_start_cache->prev;
      if (!prev) break;
      text->line_start_cache = prev;
      text->top_line_start = line_of(prev)->start.index;
      text->first_line_hidden = ilvouint32(line_height(line_of(prev)));
    }
    if (text->first_line_hidden > 0) text->first_line_hidden--;
  }
  if (d < height)
    nox_window_copy_area(text->text_window, text->text_gc, 0, d, text->text_window, 0, 0, width,
                         height - d);
  redraw_area(text, 0, 0, width, std::min(d, height), false);
  draw_focus(text);
  text->cursor_y += d;
  if (text->cursor_y - text->cursor_descent >= height)
    find_mouse_cursor(text, text->cursor_x, last_full_line_bottom(text));
  if (d < height) flush_graphics_exposes(text);
}

// Moves the pixels below the old lines (at y + old) to y + now, and fixes
// the adjustment for the new height of the text; whether pixels were
// copied.
bool shift_below(RuxText *text, ilvoint y, ilvoint old_height, ilvoint new_height) {
  ilvoint height = text_window_height(text);
  ilvoint width = text_window_width(text);
  bool copied = false;
  if (!as_widget(text)->style->bg_pixmap[RUX_STATE_NORMAL]) {
    ilvoint from = y + old_height, to = y + new_height;
    ilvoint rows = height - std::max(from, to);
    if (rows > 0) {
      nox_window_copy_area(text->text_window, text->text_gc, 0, to, text->text_window, 0, from,
                           width, rows);
      copied = true;
    }
  }
  text->vadj->upper += ilvofloat(new_height - old_height);
  vadj_clamp(text);
  return copied;
}

// After the band of the edited lines: the rest of the view, redrawn with a
// background pixmap, else what the copy could not move, and the rows a
// shrinking text left uncovered at the bottom.
void finish_below(RuxText *text, ilvoint band_bottom, ilvoint old_height, ilvoint new_height,
                  bool copied) {
  ilvoint height = text_window_height(text);
  ilvoint width = text_window_width(text);
  if (as_widget(text)->style->bg_pixmap[RUX_STATE_NORMAL]) {
    if (band_bottom < height) redraw_area(text, 0, band_bottom, width, height - band_bottom, true);
    return;
  }
  if (copied) flush_graphics_exposes(text);
  ilvoint uncovered = copied ? old_height - new_height : height - band_bottom;
  if (uncovered > 0) {
    ilvoint top = std::max(band_bottom, height - uncovered);
    redraw_area(text, 0, top, width, height - top, true);
  }
}

void redraw_edited(RuxText *text, ilvoint y, ilvoint old_height, ilvoint new_height) {
  bool copied = new_height != old_height && shift_below(text, y, old_height, new_height);
  redraw_area(text, 0, y, text_window_width(text), new_height, false);
  draw_focus(text);
  text->cursor_mark = text->point;
  place_cursor(text, true);
  draw_cursor(text, false);
  if (new_height != old_height) finish_below(text, y + new_height, old_height, new_height, copied);
}

}  // namespace

TabContinuation line_start_tab(RuxText *text) {
  TabContinuation tab = {};
  tab.tab.stop = text->tab_widths;
  tab.tab.columns_left = stop_width(text, text->tab_widths);
  return tab;
}

void tab_pass(RuxText *text, TabMark &tab, NoxWChar c) {
  if (c == '\t' || tab.columns_left <= 1) {
    tab.stop = tab.stop ? tab.stop->next : nullptr;
    tab.columns_left = tab.stop ? stop_width(text, tab.stop) : text->tab_width_after;
  } else {
    tab.columns_left--;
  }
}

ilvoint space_width(RuxText *text, const RuxTextMark &mark) {
  return mark_metrics(text, mark)->widths[ilvouchar(' ')];
}

ilvoint char_width_at(RuxText *text, const RuxTextMark &mark, const TabMark &tab) {
  if (mark.index >= text_length(text)) return 0;
  NoxWChar c = char_at(text, mark.index);
  if (c == '\t') return tab.columns_left * space_width(text, mark);
  if (c <= 255) return mark_metrics(text, mark)->widths[c];
  return nox_char_width_wc(mark_font(text, mark), c);
}

ilvoint text_window_width(RuxText *text) {
  ilvoint width = 0, height = 0;
  if (text->text_window) nox_window_get_size(text->text_window, &width, &height);
  return width;
}

ilvoint text_window_height(RuxText *text) {
  ilvoint width = 0, height = 0;
  if (text->text_window) nox_window_get_size(text->text_window, &width, &height);
  return height;
}

void cache_clear(RuxText *text) {
  if (text->line_start_cache) free_lines(text, cache_first(text));
  text->line_start_cache = nullptr;
  text->point_line = nullptr;
}

void cache_extend_down(RuxText *text, IlvoList *last, ilvoint n) {
  LineParams *line = line_of(last);
  if (ends_text(text, line)) return;
  RuxTextMark start = line->end;
  mark_next(start);
  link_after(last, layout_lines(text, start, &line->tab_out, Limit::kCount, n));
}

void relayout(RuxText *text) {
  cache_clear(text);
  if (!text->vadj || !text->text_window) return;
  RuxTextMark top = vscroll_sync(text);
  RuxTextMark start = line_start_mark(text, top.index, top);
  IlvoList *lines = layout_lines(text, start, nullptr, Limit::kCount, 1);
  IlvoList *last = list_last(lines);
  if (!ends_text(text, line_of(last))) {
    RuxTextMark after = line_of(last)->end;
    mark_next(after);
    link_after(last, layout_lines(text, after, &line_of(last)->tab_out, Limit::kPixels,
                                  text_window_height(text) + ilvoint(text->first_line_hidden)));
  }
  IlvoList *node = lines;
  while (node->next && line_of(node)->start.index < top.index) node = node->next;
  text->line_start_cache = node;
  place_cursor(text, true);
}

void find_line_containing_point(RuxText *text, ilvouint32 index, bool scroll) {
  ilvo_assert(text->line_start_cache);
  text->point_line = nullptr;
  // Each scroll must move the top line, or the view cannot go further.
  while (index < line_of(text->line_start_cache)->start.index) {
    IlvoList *top = text->line_start_cache;
    ilvouint32 hidden = text->first_line_hidden;
    scroll_by(text, -line_height(line_of(top)));
    if (text->line_start_cache == top && text->first_line_hidden == hidden) break;
  }
  if (scroll && text->first_line_hidden > 0) {
    IlvoList *next = text->line_start_cache->next;
    if (!next || line_of(next)->start.index > index) scroll_by(text, -ilvoint(text->first_line_hidden));
  }
  ilvoint height = text_window_height(text);
  for (IlvoList *node = text->line_start_cache; node; node = node->next) {
    LineParams *line = line_of(node);
    if (line->end.index >= index || ends_text(text, line)) {
      text->point_line = node;
      return;
    }
    if (!node->next) cache_extend_down(text, node, 1);
    IlvoList *next = node->next;
    while (scroll && next && next != text->line_start_cache && line_bottom(text, next) > height) {
      ilvouint32 before = text->top_pixel;
      scroll_by(text, line_height(line_of(next)));
      if (text->top_pixel == before) break;
    }
  }
  ilvo_assert_not_reached();
}

ilvoint lines_height(RuxText *text, IlvoList *line, ilvoint n) {
  ilvoint height = 0;
  for (ilvoint passed = 0; line && passed < n; line = line->next) {
    LineParams *lp = line_of(line);
    height += line_height(lp);
    if (ends_text_line(text, lp)) passed++;
    if (!line->next && passed < n) cache_extend_down(text, line, 1);
  }
  return height;
}

ilvoint line_bottom(RuxText *text, IlvoList *line) {
  ilvoint y = -ilvoint(text->first_line_hidden);
  for (IlvoList *node = text->line_start_cache; node; node = node->next) {
    y += line_height(line_of(node));
    if (node == line) break;
  }
  return y;
}

Extent deletion_extent(RuxText *text, ilvouint32 n) {
  Extent extent = {0, 0};
  ilvoint64 left = n;
  bool first = true;
  for (IlvoList *node = text->point_line; node && left >= 0; node = node->next) {
    LineParams *line = line_of(node);
    extent.pixels += line_height(line);
    left -= ilvoint64(line->end.index) - (first ? text->point.index : line->start.index) + 1;
    first = false;
    if (ends_text_line(text, line))
      extent.lines++;
    else if (left < 0)
      left = 0;
    if (ends_text(text, line)) break;
    if (!node->next) cache_extend_down(text, node, 1);
  }
  return extent;
}

void redisplay_after_insert(RuxText *text, ilvoint old_height, ilvouint32 n, ilvoint new_lines) {
  text->cursor_goal_column = 0;
  undraw_cursor(text, false);
  IlvoList *old = text->point_line;
  LineParams *line = line_of(old);
  // The point's line starts at or before the insertion; its mark is found
  // again from the point, and the later lines move by n.
  ilvouint32 start_index = line->start.index;
  line->start = text->point;
  mark_move(line->start, -ilvoint(text->point.index - start_index));
  rebase_marks(text, old->next, ilvoint(n));
  ilvoint y = line_bottom(text, old) - line_height(line);
  IlvoList *lines = layout_lines(text, line->start, &line->tab_in, Limit::kCount, new_lines);
  swap_lines(text, old, lines, 1);
  ilvoint new_height = lines_height(text, text->point_line, new_lines);
  redraw_edited(text, y, old_height, new_height);
}

void redisplay_after_delete(RuxText *text, ilvouint32 n, Extent old) {
  IlvoList *old_line = text->point_line;
  LineParams *line = line_of(old_line);
  rebase_marks(text, skip_text_lines(text, old_line, old.lines), -ilvoint(n));
  if (line->start.index == text->point.index) line->start = text->point;
  ilvoint y = line_bottom(text, old_line) - line_height(line);
  IlvoList *lines = layout_lines(text, line->start, &line->tab_in, Limit::kCount, 1);
  swap_lines(text, old_line, lines, old.lines);
  ilvoint new_height = lines_height(text, text->point_line, 1);
  undraw_cursor(text, false);
  redraw_edited(text, y, old.pixels, new_height);
}

void vadj_clamp(RuxText *text) {
  set_increments(text);
  rux_adjustment_changed(text->vadj);
}

void scroll_by(RuxText *text, ilvoint pixels) {
  RuxAdjustment *vadj = text->vadj;
  ilvofloat value = vadj->value + ilvofloat(pixels);
  value = std::min(value, vadj->upper - vadj->page_size);
  vadj->value = std::max<ilvofloat>(0, value);
  rux_adjustment_value_changed(vadj);
}

ilvoint top_line_bottom(RuxText *text) {
  if (text->first_line_hidden == 0) return 1;
  return line_bottom(text, text->line_start_cache) + 1;
}

ilvoint last_full_line_bottom(RuxText *text) {
  if (!text->line_start_cache) return 0;
  ilvoint height = text_window_height(text);
  ilvoint y = -ilvoint(text->first_line_hidden), last = 0;
  for (IlvoList *node = text->line_start_cache; node; node = node->next) {
    y += line_height(line_of(node));
    if (y > height) break;
    last = y;
  }
  return last - 1;
}

void flush_graphics_exposes(RuxText *text) {
  while (NoxEvent *event = nox_event_get_graphics_expose(text->text_window)) {
    rux_widget_event(as_widget(text), event);
    ilvoint count = event->expose.count;
    nox_event_free(event);
    if (count == 0) break;
  }
}

}  // namespace ruxtext

using namespace ruxtext;

namespace {

RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }

void adjustment_moved(RuxAdjustment *adjustment, RuxText *text, bool value_changed) {
  if (!text->line_start_cache) return;
  if (adjustment == text->hadj) {
    if (value_changed) ilvo_warning("horizontal scrolling not implemented");
    return;
  }
  if (adjustment != text->vadj || text->freeze_depth > 0) return;
  ilvoint32 value = ilvoint32(adjustment->value);
  ilvoint diff = value - text->last_vadj_value;
  if (diff == 0) return;
  text->last_vadj_value = value;
  undraw_cursor(text, false);
  if (diff > 0)
    scroll_down(text, diff);
  else
    scroll_up(text, -diff);
  draw_cursor(text, false);
  cache_trim(text);
}

void on_changed(RuxAdjustment *adjustment, ilvopointer text) {
  adjustment_moved(adjustment, static_cast<RuxText *>(text), false);
}

void on_value_changed(RuxAdjustment *adjustment, ilvopointer text) {
  adjustment_moved(adjustment, static_cast<RuxText *>(text), true);
}

void on_disconnect(RuxAdjustment *adjustment, ilvopointer data) {
  RuxText *text = static_cast<RuxText *>(data);
  if (adjustment == text->hadj)
    rux_text_set_adjustments(text, nullptr, text->vadj);
  else if (adjustment == text->vadj)
    rux_text_set_adjustments(text, text->hadj, nullptr);
}

void install(RuxText *text, RuxAdjustment *&slot, RuxAdjustment *adjustment) {
  if (slot && slot != adjustment) {
    rux_signal_disconnect_by_data(as_object(slot), text);
    rux_object_unref(as_object(slot));
    slot = nullptr;
  }
  if (!adjustment)
    adjustment = reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 0, 0, 0, 0));
  if (slot == adjustment) return;
  slot = adjustment;
  rux_object_ref(as_object(adjustment));
  rux_object_sink(as_object(adjustment));
  rux_signal_connect(as_object(adjustment), "changed", RUX_SIGNAL_FUNC(on_changed), text);
  rux_signal_connect(as_object(adjustment), "value_changed", RUX_SIGNAL_FUNC(on_value_changed),
                     text);
  rux_signal_connect(as_object(adjustment), "disconnect", RUX_SIGNAL_FUNC(on_disconnect), text);
  on_changed(adjustment, text);
}

void set_wrap(RuxText *text) {
  if (!RUX_WIDGET_REALIZED(as_widget(text))) return;
  relayout(text);
  rux_widget_queue_draw(as_widget(text));
}

}  // namespace

void rux_text_set_adjustments(RuxText *text, RuxAdjustment *hadj, RuxAdjustment *vadj) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  if (hadj) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (hadj));
  if (vadj) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (vadj));
  install(text, text->hadj, hadj);
  install(text, text->vadj, vadj);
}

void rux_text_set_line_wrap(RuxText *text, ilvoboolean line_wrap) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  text->line_wrap = line_wrap != FALSE;
  set_wrap(text);
}

void rux_text_set_word_wrap(RuxText *text, ilvoboolean word_wrap) {
  ilvo_return_if_fail(text != NULL);
  ilvo_return_if_fail(RUX_IS_TEXT (text));
  text->word_wrap = word_wrap != FALSE;
  set_wrap(text);
}
