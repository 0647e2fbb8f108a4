/* The multi-line text: an editable that holds any amount of text in a gap
 * buffer, gives every run of characters its own font and colours, wraps
 * long lines at the window edge or at white space, and scrolls vertically
 * pixel by pixel through an adjustment. */
#ifndef RUX_TEXT_H
#define RUX_TEXT_H

#include <ilvo/ilvolist.h>
#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/object/ruxadjustment.h>
#include <ruxlib/widgets/text/ruxeditable.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TEXT (rux_text_get_type())
#define RUX_TEXT(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TEXT, RuxText)
#define RUX_TEXT_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TEXT, RuxTextClass)
#define RUX_IS_TEXT(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TEXT)
#define RUX_IS_TEXT_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TEXT)

typedef struct _RuxText RuxText;
typedef struct _RuxTextClass RuxTextClass;
typedef struct _RuxTextFontMetrics RuxTextFontMetrics;
typedef struct _RuxTextProperty RuxTextProperty;
typedef struct _RuxTextMark RuxTextMark;

/* The widths of character codes 0 to 255 in one font, shared by every
 * text widget of the process. */
struct _RuxTextFontMetrics {
  NoxFont *font;
  ilvoint32 ref_count;
  ilvoint16 widths[256];
};

/* The flags of a property: which of its formats it sets itself. */
typedef enum {
  RUX_TEXT_PROPERTY_FONT = 1 << 0,
  RUX_TEXT_PROPERTY_FORE = 1 << 1,
  RUX_TEXT_PROPERTY_BACK = 1 << 2
} RuxTextPropertyFlags;

/* One run of equally formatted characters.  The runs cover the text and one
 * position more at its end, where the cursor stands behind the last
 * character. */
struct _RuxTextProperty {
  RuxTextFontMetrics *font;
  NoxColor background;
  NoxColor foreground;
  ilvouint32 flags;
  ilvouint32 length;
};

/* A character position, both as an index into the text and as a place in
 * the property list (the node and the offset inside its run). */
struct _RuxTextMark {
  IlvoList *property;
  ilvouint32 offset;
  ilvouint32 index;
};

/* The buffer's slots: bytes, or wide characters once the widget has met a
 * font set. */
typedef union {
  ilvouchar *ch;
  NoxWChar *wc;
} RuxTextChars;

struct _RuxText {
  RuxEditable editable;

  NoxWindow *text_window;
  RuxAdjustment *hadj;
  RuxAdjustment *vadj;
  NoxGC *text_gc;
  NoxBitmap *wrap_glyph;
  NoxBitmap *cut_glyph;

  RuxTextChars text;
  ilvouint32 text_capacity;
  ilvouint32 gap_start;
  ilvouint32 gap_length;
  ilvouint32 slots_used;

  IlvoList *line_start_cache;
  ilvouint32 top_line_start;
  ilvouint32 first_line_hidden;
  ilvouint32 left_pixel;
  ilvouint32 top_pixel;

  ilvouint line_wrap : 1;
  ilvouint word_wrap : 1;
  ilvouint wide_chars : 1;

  ilvouint32 freeze_depth;

  IlvoList *properties_first;
  IlvoList *properties_last;
  RuxTextMark point;

  RuxTextChars line_copy;
  ilvouint32 line_copy_capacity;
  ilvoint32 last_vadj_value;

  ilvoint32 cursor_x;
  ilvoint32 cursor_y;
  RuxTextMark cursor_mark;
  NoxWChar char_under_cursor;
  ilvoint8 cursor_descent;
  ilvoint32 cursor_goal_column;
  ilvoint32 cursor_hide_count;

  IlvoList *point_line;
  IlvoList *tab_widths;
  ilvoint32 tab_width_after;
  RuxTextFontMetrics *style_metrics;

  ilvouint32 scroll_timer;
  ilvouint32 pressed_button;
  NoxGC *tile_gc;
};

struct _RuxTextClass {
  RuxEditableClass parent_class;

  void (*set_scroll_adjustments)(RuxText *text, RuxAdjustment *hadj, RuxAdjustment *vadj);
};

RuxType rux_text_get_type(void);
/* A NULL adjustment is replaced by a new one. */
RuxWidget *rux_text_new(RuxAdjustment *hadj, RuxAdjustment *vadj);
void rux_text_set_editable(RuxText *text, ilvoboolean editable);
void rux_text_set_adjustments(RuxText *text, RuxAdjustment *hadj, RuxAdjustment *vadj);
void rux_text_set_line_wrap(RuxText *text, ilvoboolean line_wrap);
void rux_text_set_word_wrap(RuxText *text, ilvoboolean word_wrap);
void rux_text_set_point(RuxText *text, ilvouint index);
ilvouint rux_text_get_point(RuxText *text);
ilvouint rux_text_get_length(RuxText *text);
void rux_text_freeze(RuxText *text);
void rux_text_thaw(RuxText *text);
/* Inserts at the point; NULL font and colours take the style's.  A negative
 * length means up to the terminating NUL. */
void rux_text_insert(RuxText *text, NoxFont *font, NoxColor *fore, NoxColor *back,
                     const ilvochar *chars, ilvoint length);
/* FALSE, and nothing done, when nchars is 0 or runs past the text's end
 * (forward) or its start (backward). */
ilvoboolean rux_text_backward_delete(RuxText *text, ilvouint nchars);
ilvoboolean rux_text_forward_delete(RuxText *text, ilvouint nchars);

ILVO_END_DECLS

#endif /* RUX_TEXT_H */
