// What the text widget's three files share: the buffer and its marks
// (ruxtextbuffer.cc), the display lines and their cache (ruxtextlayout.cc),
// and the drawing and cursor of the widget (ruxtext.cc).
#ifndef RUX_TEXT_PRIVATE_H
#define RUX_TEXT_PRIVATE_H

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/widgets/text/ruxtext.h"

namespace ruxtext {

// The buffer.

inline ilvouint32 text_length(const RuxText *text) { return text->slots_used - text->gap_length; }
inline RuxWidget *as_widget(RuxText *text) { return reinterpret_cast<RuxWidget *>(text); }
inline RuxEditable *as_editable(RuxText *text) { return reinterpret_cast<RuxEditable *>(text); }
inline RuxTextProperty *property_of(IlvoList *node) {
  return static_cast<RuxTextProperty *>(node->data);
}
inline RuxTextProperty *mark_property(const RuxTextMark &mark) {
  return property_of(mark.property);
}

inline NoxWChar char_at(const RuxText *text, ilvouint32 index) {
  ilvouint32 slot = index < text->gap_start ? index : index + text->gap_length;
  return text->wide_chars ? text->text.wc[slot] : text->text.ch[slot];
}
// The character at a mark, a newline at the end of the text.
inline NoxWChar char_at_mark(const RuxText *text, const RuxTextMark &mark) {
  return mark.index < text_length(text) ? char_at(text, mark.index) : NoxWChar('\n');
}

// White space and word characters by the runtime's classes; wide
// characters beyond 255 are neither.
bool is_space(NoxWChar c);
bool is_word_char(NoxWChar c);

void buffer_init(RuxText *text);
void buffer_free(RuxText *text);
void place_gap(RuxText *text, ilvouint32 index);
void reserve_gap(RuxText *text, ilvouint32 length);

RuxTextMark mark_at(RuxText *text, ilvouint32 index);
RuxTextMark mark_at_near(RuxText *text, ilvouint32 index, const RuxTextMark &near);
void mark_next(RuxTextMark &mark);
void mark_prev(RuxTextMark &mark);
void advance_mark_n(RuxTextMark &mark, ilvouint32 n);
void decrement_mark_n(RuxTextMark &mark, ilvouint32 n);
void mark_move(RuxTextMark &mark, ilvoint n);
RuxTextMark line_start_mark(RuxText *text, ilvouint32 index, const RuxTextMark &near);

// The run's font and width table: its own, else the style's.
NoxFont *mark_font(RuxText *text, const RuxTextMark &mark);
RuxTextFontMetrics *mark_metrics(RuxText *text, const RuxTextMark &mark);
// The run's colours: its own, else the style's text and base colours of
// the widget's state.
NoxColor *mark_foreground(RuxText *text, const RuxTextMark &mark);
NoxColor *mark_background(RuxText *text, const RuxTextMark &mark);

RuxTextFontMetrics *font_metrics_get(NoxFont *font);
void font_metrics_release(RuxTextFontMetrics *metrics);

// The colours of every property, on realize and on unrealize.
void properties_alloc_colors(RuxText *text);
void properties_free_colors(RuxText *text);

ilvochar *get_chars(RuxEditable *editable, ilvoint start, ilvoint end);

// The layout.

// Room at the right edge of the text window for the wrap glyph.
constexpr ilvoint kGlyphRoom = 8;

struct TabMark {
  IlvoList *stop;          // the listed width counted towards; NULL past the list
  ilvoint32 columns_left;  // characters left to that stop
};

struct TabContinuation {
  ilvoint32 carried_pixels;  // covered already by a tab split at a wrap
  TabMark tab;
};

struct LineParams {
  ilvouint32 ascent;
  ilvouint32 descent;
  ilvouint32 line_width;
  ilvouint32 shown_chars;
  ilvouint wraps : 1;
  TabContinuation tab_in;
  TabContinuation tab_out;
  RuxTextMark start;
  RuxTextMark end;
};

inline LineParams *line_of(IlvoList *node) { return static_cast<LineParams *>(node->data); }
inline ilvoint line_height(const LineParams *line) { return ilvoint(line->ascent + line->descent); }

TabContinuation line_start_tab(RuxText *text);
void tab_pass(RuxText *text, TabMark &tab, NoxWChar c);
ilvoint space_width(RuxText *text, const RuxTextMark &mark);
ilvoint char_width_at(RuxText *text, const RuxTextMark &mark, const TabMark &tab);
ilvoint text_window_width(RuxText *text);
ilvoint text_window_height(RuxText *text);

// Whether the cache may be consulted: it exists and the text is not frozen.
inline bool cache_live(const RuxText *text) {
  return text->line_start_cache && text->freeze_depth == 0;
}
void cache_clear(RuxText *text);
void cache_extend_down(RuxText *text, IlvoList *last, ilvoint n);
void relayout(RuxText *text);
void find_line_containing_point(RuxText *text, ilvouint32 index, bool scroll);
ilvoint lines_height(RuxText *text, IlvoList *line, ilvoint n);
ilvoint line_bottom(RuxText *text, IlvoList *line);
struct Extent {
  ilvoint lines;
  ilvoint pixels;
};
Extent deletion_extent(RuxText *text, ilvouint32 n);
void redisplay_after_insert(RuxText *text, ilvoint old_height, ilvouint32 n, ilvoint new_lines);
void redisplay_after_delete(RuxText *text, ilvouint32 n, Extent old);
void scroll_by(RuxText *text, ilvoint pixels);
ilvoint top_line_bottom(RuxText *text);
ilvoint last_full_line_bottom(RuxText *text);
void flush_graphics_exposes(RuxText *text);
void vadj_clamp(RuxText *text);

// The widget.

void redraw_area(RuxText *text, ilvoint x, ilvoint y, ilvoint width, ilvoint height, bool cursor);
void draw_focus(RuxText *text);
void undraw_cursor(RuxText *text, bool absolute);
void draw_cursor(RuxText *text, bool absolute);
void place_cursor(RuxText *text, bool scroll);
void find_mouse_cursor(RuxText *text, ilvoint x, ilvoint y);

}  // namespace ruxtext

#endif
