// The label: its text in two forms, the underline pattern, the layout of
// words (split, balanced wrap width, justified lines, underlines), the size
// request and the drawing.
//
// A layout is a list of words with their positions relative to the text
// origin.  A label that does not wrap has one word per line and keeps its
// layout until something drops it; a wrapping label splits its text into
// real words and lays them out again at every size request, which is why
// word and underline records are recycled through free lists shared by all
// labels instead of being freed.
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxlabelprivate.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Turns a string into placed words, a size request and drawing. The setters store a new text,
// pattern or mode, drop the layout and queue a resize; the size request then splits the text,
// settles on a line width, places the words and records the requisition; the expose handler paints
// from that result. Positions are relative to a text origin that is worked out from the allocation
// at each expose, so a label that is merely moved keeps its layout. Words point into the wide text
// instead of copying it, so the two have to be replaced together.
enum { ARG_0, ARG_LABEL, ARG_PATTERN, ARG_JUSTIFY };

// Answered by rux_label_parse_uline when no character is marked and also when the string cannot be
// converted; only in the first case has the label's text been replaced.
constexpr ilvouint kNoKey = 0xffffff;

// Set in label_class_init and needed by label_finalize to pass the object on to the parent class.
RuxWidgetClass *parent_class = nullptr;

RuxLabel *as_label(ilvopointer object) { return static_cast<RuxLabel *>(object); }
RuxWidget *as_widget(RuxLabel *label) { return reinterpret_cast<RuxWidget *>(label); }

// Record pools shared by every label.
IlvoMemChunk *word_chunk = nullptr;
IlvoMemChunk *underline_chunk = nullptr;
// Linked through the records' own next fields. drop_layout has already taken the text and
// underlines off a word that lies here.
RuxLabelWord *free_words = nullptr;
RuxLabelUnderline *free_underlines = nullptr;

// Takes a record from the free list, or from the chunk when the list is empty. It is zeroed either
// way: a stale painted_before, for instance, would keep measure_word from making the new word's
// text.
RuxLabelWord *word_new() {
  RuxLabelWord *word = free_words;
  if (word) {
    free_words = word->next;
  } else {
    if (!word_chunk)
      word_chunk = ilvo_mem_chunk_new("RuxLabelWord chunk", sizeof(RuxLabelWord),
                                      32 * sizeof(RuxLabelWord), ILVO_ALLOC_ONLY);
    word = static_cast<RuxLabelWord *>(ilvo_mem_chunk_alloc(word_chunk));
  }
  *word = {};
  return word;
}

RuxLabelUnderline *underline_new() {
  RuxLabelUnderline *underline = free_underlines;
  if (underline) {
    free_underlines = underline->next;
  } else {
    if (!underline_chunk)
      underline_chunk = ilvo_mem_chunk_new("RuxLabelWord chunk", sizeof(RuxLabelUnderline),
                                           32 * sizeof(RuxLabelUnderline), ILVO_ALLOC_ONLY);
    underline = static_cast<RuxLabelUnderline *>(ilvo_mem_chunk_alloc(underline_chunk));
  }
  *underline = {};
  return underline;
}

// Frees each word's text and hands back its underlines while walking to the last word, then puts
// the whole word list in front of the free list in one step. An empty layout returns first,
// because that step needs a last word. The NULL left in word_list is what tells label_size_request
// to lay out a label that does not wrap again.
void drop_layout(RuxLabel *label) {
  RuxLabelWord *word = label->word_list;
  if (!word) return;
  for (;;) {
    ilvo_free(word->text);
    word->text = nullptr;
    if (word->underlines) {
      RuxLabelUnderline *last = word->underlines;
      while (last->next) last = last->next;
      // The last underline is linked to the old head before the head moves, so the records already
      // free stay reachable.
      last->next = free_underlines;
      free_underlines = word->underlines;
      word->underlines = nullptr;
    }
    if (!word->next) break;
    word = word->next;
  }
  word->next = free_words;
  free_words = label->word_list;
  label->word_list = nullptr;
}

// A change that shows: clear the old drawing and ask for the new size.
void queue_relayout(RuxLabel *label) {
  RuxWidget *widget = as_widget(label);
  if (!RUX_WIDGET_VISIBLE(widget)) return;
  if (RUX_WIDGET_MAPPED(widget)) rux_widget_queue_clear(widget);
  rux_widget_queue_resize(widget);
}

// Takes over both forms of the text.
void install_text(RuxLabel *label, ilvochar *text, NoxWChar *wide_text) {
  // Both strings now belong to the label and must be memory that ilvo_free can release, here at
  // the next change or in label_finalize.
  ilvo_free(label->label);
  ilvo_free(label->wide_text);
  label->label = text;
  label->wide_text = wide_text;
  // The words still point into the wide text freed above, so they must go before anything reads
  // them. Dropping them touches only the records and their own texts.
  drop_layout(label);
  queue_relayout(label);
}

// The runtime library's white space, for the characters it knows.
bool is_white(NoxWChar character) { return character <= 255 && isspace(int(character)); }

NoxFont *font_of(RuxLabel *label) { return as_widget(label)->style->font; }

// Appends words in text order.
struct WordAppender {
  RuxLabel *label;
  // The link that receives the next word: word_list at first, then the next field of the word
  // added last. The list has to be empty beforehand, since the first add overwrites word_list.
  RuxLabelWord **tail;
  explicit WordAppender(RuxLabel *l) : label(l), tail(&l->word_list) {}
  RuxLabelWord *add(NoxWChar *start, ilvoint length, ilvoint space_before) {
    RuxLabelWord *word = word_new();
    word->start = start;
    word->length = length;
    word->space_before = space_before;
    // Measured with the style's font of this moment, so a change of font makes the whole layout
    // stale.
    word->width = nox_text_width_wc(font_of(label), start, length);
    *tail = word;
    tail = &word->next;
    return word;
  }
};

// One word per line; answers the widest line.
ilvoint split_text(RuxLabel *label) {
  ilvo_return_val_if_fail(RUX_WIDGET (label)->style->font != NULL, 0);
  drop_layout(label);
  if (!label->label) return 0;
  WordAppender words(label);
  ilvoint widest = 0;
  NoxWChar *str = label->wide_text;
  // For "ab\ncd\n" the loop adds the lines "ab" and "cd", and the check after it adds the empty
  // third line.
  while (*str) {
    NoxWChar *begin = str;
    while (*str && *str != '\n') str++;
    widest = std::max(widest, words.add(begin, ilvoint(str - begin), 0)->width);
    if (*str) str++;
  }
  // An empty text, or one ending in a newline, ends with an empty line.
  if (str == label->wide_text || str[-1] == '\n') words.add(str, 0, 0);
  return widest;
}

// Real words with the space before each; answers the width of the widest
// paragraph laid on one line.
ilvoint split_text_wrapped(RuxLabel *label) {
  ilvo_return_val_if_fail(RUX_WIDGET (label)->style->font != NULL, 0);
  drop_layout(label);
  if (!label->label) return 0;
  WordAppender words(label);
  ilvoint space_width = nox_string_width(font_of(label), " ");
  ilvoint widest = 0;
  ilvoint line_width = 0;
  NoxWChar *str = label->wide_text;
  while (*str) {
    // Zero marks the first word of a paragraph: pick_width and finalize_lines_wrap start a new
    // line wherever they meet it.
    ilvoint space_before;
    if (str == label->wide_text || str[-1] == '\n') {
      space_before = 0;
      // A paragraph's width is taken into account when the next one starts, and that of the last
      // paragraph at the return.
      widest = std::max(widest, line_width);
      line_width = 0;
    } else if (*str == ' ') {
      ilvoint n = 0;
      while (*str == ' ') {
        str++;
        n++;
      }
      space_before =
          label->justify == RUX_JUSTIFY_FILL ? (3 * space_width + 1) / 2 : n * space_width;
    } else {
      space_before = space_width;
    }
    NoxWChar *begin = str;
    while (*str && !is_white(*str)) str++;
    RuxLabelWord *word = words.add(begin, ilvoint(str - begin), space_before);
    // Skips just the one white character that ended the word. If it was a newline, the next turn
    // still sees it as str[-1] and starts a paragraph.
    if (*str) str++;
    line_width += word->space_before + word->width;
  }
  return std::max(widest, line_width);
}

// The widest line when lines are broken once they reach min_width or
// would pass max_width.
ilvoint pick_width(RuxLabel *label, ilvoint min_width, ilvoint max_width) {
  ilvo_return_val_if_fail(RUX_WIDGET (label)->style->font != NULL, 0);
  ilvo_return_val_if_fail(label->wrap, 0);
  ilvoint widest = 0;
  ilvoint line = 0;
  for (RuxLabelWord *word = label->word_list; word; word = word->next) {
    // Take words 40 wide with spaces of 5, min_width 70 and max_width 100: the second word brings
    // the line to 85, which is past 70, so the third starts a new line and the answer is 85.
    if (word->space_before == 0 ||
        (line > 0 && (line >= min_width || line + word->space_before + word->width > max_width))) {
      widest = std::max(widest, line);
      line = word->width;
    } else {
      line += word->space_before + word->width;
    }
  }
  return std::max(widest, line);
}

void set_requisition(RuxLabel *label, ilvoint width, ilvoint height) {
  // layout_width leaves out the padding, as label_expose aligns the bare block of text with it.
  // The requisition includes it on both sides: a width of 100 with an xpad of 3 asks for 106.
  label->layout_width = ilvouint(width) & 0xffff;
  as_widget(label)->requisition.width = ilvoint16(width + 2 * label->misc.xpad);
  as_widget(label)->requisition.height = ilvoint16(height + 2 * label->misc.ypad);
}

// Underlines the line's segments that the pattern marks; answers the
// room the underlines need below the line.
ilvoint underline_word(RuxLabel *label, RuxLabelWord *word, const ilvochar *pattern) {
  NoxFont *font = font_of(label);
  ilvoint extra = 0;
  ilvoint i = 0;
  while (i < word->length && pattern[i]) {
    if (pattern[i] != '_') {
      i++;
      continue;
    }
    ilvoint j = i + 1;
    while (j < word->length && pattern[j] && pattern[j] != ' ') j++;
    // The segment starts after the width of the word's text before it, counted from the word's own
    // x. The caller must therefore have set x and y of the word already.
    ilvoint offset = nox_text_width_wc(font, word->start, i);
    ilvoint lbearing = 0, rbearing = 0, width = 0, descent = 0;
    nox_text_extents_wc(font, word->start + i, j - i, &lbearing, &rbearing, &width, nullptr,
                        &descent);
    RuxLabelUnderline *underline = underline_new();
    underline->x1 = offset + word->x + lbearing - 1;
    underline->x2 = offset + word->x + rbearing;
    underline->y = word->y + descent + 2;
    underline->next = word->underlines;
    word->underlines = underline;
    // The same distance below the baseline at which the line is drawn. finalize_lines adds it to
    // the line's height, so that the next line of text stays clear of the underline.
    extra = std::max(extra, descent + 2);
    i = j;
  }
  return extra;
}

// Places the lines of a label that does not wrap in a width.
void finalize_lines(RuxLabel *label, ilvoint line_width) {
  ilvo_return_if_fail(RUX_WIDGET (label)->style->font != NULL);
  ilvo_return_if_fail(!label->wrap);
  NoxFont *font = font_of(label);
  // With an ascent of 10 and a descent of 3 the skip is 15, and the baselines of two lines without
  // underlines fall at 11 and 26.
  ilvoint baseline_skip = font->ascent + font->descent + 2;
  ilvoint y = 0;
  const ilvochar *pattern = label->pattern;
  for (RuxLabelWord *word = label->word_list; word; word = word->next) {
    switch (label->justify) {
      case RUX_JUSTIFY_CENTER: word->x = (line_width - word->width) / 2; break;
      case RUX_JUSTIFY_RIGHT: word->x = line_width - word->width; break;
      default: word->x = 0; break;
    }
    word->y = y + font->ascent + 1;
    ilvoint extra = 0;
    if (pattern && *pattern) {
      extra = underline_word(label, word, pattern);
      // The pattern has one mark for each character of the whole text, newlines included, so a
      // line uses up its length plus one. For the text "ab\ncd" and the pattern "_  _" three marks
      // are passed and the last one falls on the c. Once the pattern runs out, the remaining lines
      // stay plain.
      if (strlen(pattern) > size_t(word->length))
        pattern += word->length + 1;
      else
        pattern = nullptr;
    }
    y += baseline_skip + extra;
  }
  set_requisition(label, line_width, y);
}

// Fills lines of words up to a width; with FILL every line but the last
// of its paragraph is stretched to the full width.
void finalize_lines_wrap(RuxLabel *label, ilvoint line_width) {
  ilvo_return_if_fail(RUX_WIDGET (label)->style->font != NULL);
  ilvo_return_if_fail(label->wrap);
  // The pattern is not read here and the split words carry no underlines, so a wrapping label
  // shows none.
  NoxFont *font = font_of(label);
  ilvoint baseline_skip = font->ascent + font->descent + 1;
  ilvoint y = 0;
  RuxLabelWord *first = label->word_list;
  while (first) {
    // What is left of the line after its first word, which is taken even if it is wider than the
    // line. The rest is then negative, no other word fits, and the outer loop still moves on by
    // one word.
    ilvoint extra = line_width - first->width;
    ilvoint total_space = 0;
    RuxLabelWord *last = first;
    for (RuxLabelWord *next = first->next;
         next && next->space_before != 0 && next->space_before + next->width <= extra;
         next = next->next) {
      extra -= next->space_before + next->width;
      total_space += next->space_before;
      last = next;
    }
    // If the next line does not begin a paragraph, this one was broken for lack of room, and only
    // such lines are stretched.
    bool stretch = label->justify == RUX_JUSTIFY_FILL && last->next &&
                   last->next->space_before != 0;
    first->x = 0;
    first->y = y + font->ascent + 1;
    for (RuxLabelWord *prev = first; prev != last; prev = prev->next) {
      RuxLabelWord *word = prev->next;
      ilvoint gap = 0;
      if (stretch && total_space > 0) {
        // Each gap takes its rounded share of the rest, and the rest shrinks with it, so the gaps
        // add up exactly. Seven pixels over three spaces of 5 give 42 / 15 = 2, then 30 / 10 = 3,
        // then 12 / 5 = 2.
        gap = (extra * word->space_before + total_space / 2) / total_space;
        extra -= gap;
        total_space -= word->space_before;
      }
      word->x = prev->x + prev->width + word->space_before + gap;
      word->y = first->y;
    }
    y += baseline_skip;
    first = last->next;
  }
  set_requisition(label, line_width, y + 1);
}

// The width a wrapping label breaks its lines at: the forced width, else
// a comfortable line length, balanced so that the last line is not much
// shorter than the others.
ilvoint wrap_width(RuxLabel *label, ilvoint longest) {
  auto *aux = static_cast<RuxWidgetAuxInfo *>(
      rux_object_get_data(RUX_OBJECT(label), RUX_WIDGET_KEY_AUX_INFO));
  // A forced width counts the padding as part of it. At least one pixel is left for the text,
  // however large the padding.
  if (aux && aux->width > 0) {
    split_text_wrapped(label);
    return std::max(aux->width - 2 * label->misc.xpad, 1);
  }
  ilvoint width =
      nox_string_width(font_of(label), "This is a good enough length for any line to have.");
  width = std::min(width, (nox_screen_width() + 1) / 2);
  width = std::min(width, longest);
  // A text without any width would otherwise lead to a division by zero.
  if (longest > 0 && width > 0) {
    // With longest 1000 and width 400 there are 1399 / 400 = 3 lines, each ideally 1002 / 3 = 334
    // wide. pick_width then closes a line as soon as it has reached 334 and does not let further
    // words take it past 400.
    ilvoint lines = (longest + width - 1) / width;
    ilvoint perfect = (longest + lines - 1) / lines;
    width = pick_width(label, perfect, width);
  }
  return width;
}

void label_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxLabel *label = as_label(widget);
  // While a label that does not wrap has its words, the requisition stored by the last
  // finalize_lines is used as it stands.
  if (label->wrap) {
    ilvoint longest = split_text_wrapped(label);
    finalize_lines_wrap(label, wrap_width(label, longest));
  } else if (!label->word_list) {
    finalize_lines(label, split_text(label));
  }
  // The finalize functions write into the widget's own requisition, so a caller with a separate
  // one gets a copy.
  if (requisition != &widget->requisition) *requisition = widget->requisition;
}

void label_style_set(RuxWidget *widget, RuxStyle *previous_style) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (widget));
  // The font may have changed.
  if (previous_style) drop_layout(as_label(widget));
}

// The word's multibyte text and ink box, made once per layout and font.
void measure_word(RuxLabelWord *word, NoxFont *font) {
  if (!word->painted_before) {
    word->painted_before = true;
    // The conversion reads up to a zero, so the character after the word is overwritten for a
    // moment and then put back. This needs writable wide text that ends in a zero; for the last
    // word that zero is itself the character saved.
    NoxWChar saved = word->start[word->length];
    word->start[word->length] = 0;
    word->text = nox_wcstombs(word->start);
    word->start[word->length] = saved;
  }
  if (word->ink_font == font) return;
  word->ink_font = font;
  ilvoint lbearing = 0, rbearing = 0, width = 0, ascent = 0, descent = 0;
  if (word->text && font)
    nox_string_extents(font, word->text, &lbearing, &rbearing, &width, &ascent, &descent);
  // The box is relative to the word's origin and covers the advance width as well as the ink. The
  // top is negative because y grows downwards.
  word->ink_left = ILVO_MIN(0, lbearing);
  word->ink_right = ILVO_MAX(width, rbearing);
  word->ink_top = -ascent;
  word->ink_bottom = descent;
}

// Draws one word and its underlines at the text origin.
void paint_word(RuxWidget *widget, RuxLabelWord *word, NoxRectangle *area, ilvoint x0,
                ilvoint y0) {
  auto state = RuxStateType(widget->state);
  if (word->text)
    rux_paint_string(widget->style, widget->window, state, area, widget, "label", x0 + word->x,
                     y0 + word->y, word->text);
  for (RuxLabelUnderline *underline = word->underlines; underline; underline = underline->next)
    rux_paint_hline(widget->style, widget->window, state, area, widget, "label",
                    x0 + underline->x1, x0 + underline->x2, y0 + underline->y);
}

// Whether everything the words draw lies inside the area: their ink, the
// underlines (with the two-pixel lines of the default drawing) and, when
// insensitive, the shadow one pixel down and right.
bool ink_inside(RuxLabel *label, const NoxRectangle &area, ilvoint x0, ilvoint y0, bool shadow) {
  ilvoint left = area.x, top = area.y, right = area.x + area.width, bottom = area.y + area.height;
  ilvoint grow = shadow ? 1 : 0;
  auto inside = [&](ilvoint x1, ilvoint y1, ilvoint x2, ilvoint y2) {
    // The shadow falls to the right and below, so just these two edges are moved out by it.
    return x1 >= left && y1 >= top && x2 + grow <= right && y2 + grow <= bottom;
  };
  for (RuxLabelWord *word = label->word_list; word; word = word->next) {
    ilvoint x = x0 + word->x, y = y0 + word->y;
    if (word->text && !inside(x + word->ink_left, y + word->ink_top, x + word->ink_right,
                              y + word->ink_bottom))
      return false;
    for (RuxLabelUnderline *u = word->underlines; u; u = u->next)
      if (!inside(x0 + ILVO_MIN(u->x1, u->x2), y0 + u->y - 1, x0 + ILVO_MAX(u->x1, u->x2) + 1,
                  y0 + u->y + 2))
        return false;
  }
  return true;
}

ilvoint label_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LABEL (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxLabel *label = as_label(widget);
  // An empty text is left alone. A layout that was dropped and not yet built again has no words
  // either, and the loops below then draw nothing until the queued resize has run.
  if (!RUX_WIDGET_DRAWABLE(widget) || !label->label || !label->label[0]) return TRUE;
  RuxStyle *style = widget->style;
  RuxMisc *misc = &label->misc;
  // Alignment shares out the room that text and padding leave free: x 10, width 100, layout_width
  // 60, xpad 5 and xalign 0.5 give 10 + 5 + 30 * 0.5 = 30. Using floor keeps the rounding the same
  // when the text is wider than its allocation and the value turns negative.
  ilvoint x0 = ilvoint(floor(widget->allocation.x + misc->xpad +
                             (ilvoint(widget->allocation.width) - ilvoint(label->layout_width) -
                              2 * misc->xpad) * misc->xalign + 0.5));
  // requisition.height already contains the padding, so it is not subtracted a second time as in
  // the line for x.
  ilvoint y0 = ilvoint(floor(widget->allocation.y + misc->ypad +
                             (ilvoint(widget->allocation.height) - widget->requisition.height) *
                                 misc->yalign + 0.5));
  // This must come before ink_inside, which reads the ink boxes, and before paint_word, which
  // skips a word without a text.
  for (RuxLabelWord *word = label->word_list; word; word = word->next)
    measure_word(word, style->font);
  // The clip to the area cuts nothing when all the ink lies inside it.
  NoxGC *white = style->white_gc;
  NoxGC *foreground = style->fg_gc[widget->state];
  bool clip = !ink_inside(label, event->area, x0, y0, widget->state == RUX_STATE_INSENSITIVE);
  if (clip) {
    nox_gc_set_clip_rectangle(white, &event->area);
    nox_gc_set_clip_rectangle(foreground, &event->area);
  }
  for (RuxLabelWord *word = label->word_list; word; word = word->next)
    paint_word(widget, word, &event->area, x0, y0);
  if (clip) {
    // Both GCs belong to the style and are used beyond this expose, so the clip must not stay on
    // them.
    nox_gc_set_clip_mask(white, nullptr);
    nox_gc_set_clip_mask(foreground, nullptr);
  }
  return TRUE;
}

void label_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxLabel *label = as_label(object);
  switch (arg_id) {
    case ARG_LABEL: {
      // rux_label_set_text refuses NULL, so a NULL argument is turned into the empty text.
      const ilvochar *text = RUX_VALUE_STRING(*arg);
      rux_label_set_text(label, text ? text : "");
      break;
    }
    case ARG_PATTERN: rux_label_set_pattern(label, RUX_VALUE_STRING(*arg)); break;
    case ARG_JUSTIFY: rux_label_set_justify(label, RuxJustification(RUX_VALUE_ENUM(*arg))); break;
    default: break;
  }
}

void label_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxLabel *label = as_label(object);
  switch (arg_id) {
    // The strings are handed out as copies, so the receiver's string does not change or vanish
    // with the label's.
    case ARG_LABEL: RUX_VALUE_STRING(*arg) = ilvo_strdup(label->label); break;
    case ARG_PATTERN: RUX_VALUE_STRING(*arg) = ilvo_strdup(label->pattern); break;
    case ARG_JUSTIFY: RUX_VALUE_ENUM(*arg) = ilvoint(label->justify); break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void label_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (object));
  RuxLabel *label = as_label(object);
  ilvo_free(label->label);
  ilvo_free(label->wide_text);
  ilvo_free(label->pattern);
  label->label = nullptr;
  label->wide_text = nullptr;
  label->pattern = nullptr;
  drop_layout(label);
  // Comes last, since the label's fields must not be touched once the parent class has finished
  // with the object.
  reinterpret_cast<RuxObjectClass *>(parent_class)->finalize(object);
}

void label_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_MISC));
  rux_object_add_arg_type("RuxLabel::label", RUX_TYPE_STRING, RUX_ARG_READWRITE, ARG_LABEL);
  rux_object_add_arg_type("RuxLabel::pattern", RUX_TYPE_STRING, RUX_ARG_READWRITE, ARG_PATTERN);
  rux_object_add_arg_type("RuxLabel::justify", RUX_TYPE_JUSTIFICATION, RUX_ARG_READWRITE,
                          ARG_JUSTIFY);
  object_class->set_arg = label_set_arg;
  object_class->get_arg = label_get_arg;
  object_class->finalize = label_finalize;
  widget_class->size_request = label_size_request;
  widget_class->style_set = label_style_set;
  widget_class->expose_event = label_expose;
}

void label_init(ilvopointer object, ilvopointer) {
  RuxLabel *label = as_label(object);
  RUX_WIDGET_SET_FLAGS(as_widget(label), RUX_NO_WINDOW);
  // These must be cleared before rux_label_set_text below, which compares with the old text and
  // frees it. With a NULL label even the empty string counts as a change, so both forms of the
  // text get made.
  label->label = nullptr;
  label->wide_text = nullptr;
  label->pattern = nullptr;
  label->word_list = nullptr;
  label->layout_width = 0;
  label->justify = RUX_JUSTIFY_CENTER;
  label->wrap = FALSE;
  rux_label_set_text(label, "");
}

// The wide form of a multibyte text, or NULL when the locale cannot read
// it.
NoxWChar *to_wide(const ilvochar *text) {
  // Each wide character comes from at least one byte, so the byte length plus one holds any result
  // and its zero: four bytes need at most five places.
  ilvoint max = ilvoint(strlen(text)) + 1;
  NoxWChar *wide = ilvo_new(NoxWChar, max);
  ilvoint n = nox_mbstowcs(wide, text, max);
  if (n < 0) {
    ilvo_free(wide);
    return nullptr;
  }
  wide[n] = 0;
  return wide;
}

}  // namespace

RuxType rux_label_get_type(void) {
  static RuxType label_type = 0;
  if (!label_type) {
    RuxTypeInfo label_info = {};
    label_info.type_name = "RuxLabel";
    label_info.object_size = sizeof(RuxLabel);
    label_info.class_size = sizeof(RuxLabelClass);
    label_info.class_init_func = label_class_init;
    label_info.object_init_func = label_init;
    label_type = rux_type_unique(RUX_TYPE_MISC, &label_info);
    rux_type_set_chunk_alloc(label_type, 32);
  }
  return label_type;
}

RuxWidget *rux_label_new(const ilvochar *str) {
  ilvo_return_val_if_fail(str != NULL, NULL);
  RuxLabel *label = as_label(rux_type_new(rux_label_get_type()));
  rux_label_set_text(label, str);
  return as_widget(label);
}

void rux_label_set_text(RuxLabel *label, const ilvochar *str) {
  ilvo_return_if_fail(label != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (label));
  ilvo_return_if_fail(str != NULL);
  if (label->label && strcmp(label->label, str) == 0) return;
  // Converted before anything is changed, so a string the locale cannot read leaves the old text
  // and layout in place.
  NoxWChar *wide = to_wide(str);
  if (!wide) return;
  install_text(label, ilvo_strdup(str), wide);
}

void rux_label_set_pattern(RuxLabel *label, const ilvochar *pattern) {
  ilvo_return_if_fail(label != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (label));
  ilvo_free(label->pattern);
  label->pattern = ilvo_strdup(pattern);
  // A label that does not wrap keeps its layout until it is dropped.
  drop_layout(label);
  queue_relayout(label);
}

void rux_label_set_justify(RuxLabel *label, RuxJustification jtype) {
  ilvo_return_if_fail(label != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (label));
  if (ilvouint(jtype) == label->justify) return;
  // The words' x positions depend on the justification, and so does the space put before a word
  // after repeated blanks.
  drop_layout(label);
  label->justify = ilvouint(jtype) & 3;
  queue_relayout(label);
}

void rux_label_set_line_wrap(RuxLabel *label, ilvoboolean wrap) {
  ilvo_return_if_fail(label != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (label));
  // Reduced to 0 or 1, so that two different nonzero values do not count as a change.
  wrap = wrap != FALSE;
  if (wrap == label->wrap) return;
  queue_relayout(label);
  // A label that stops wrapping would otherwise keep its list of single words, because the size
  // request splits the text again only when there are none.
  drop_layout(label);
  label->wrap = wrap;
}

// Hands out the label's own string, not a copy: the caller must not free it, and it is gone after
// the next change of the text.
void rux_label_get(RuxLabel *label, ilvochar **str) {
  ilvo_return_if_fail(label != NULL);
  ilvo_return_if_fail(RUX_IS_LABEL (label));
  ilvo_return_if_fail(str != NULL);
  *str = label->label;
}

// Reads an underscore as a mark on the character after it and two as a literal one. "_File" gives
// the text "File", the pattern "_   " and the key of a lower-case f; "a__b" gives "a_b" with
// nothing underlined. An underscore at the very end is dropped.
ilvouint rux_label_parse_uline(RuxLabel *label, const ilvochar *string) {
  ilvo_return_val_if_fail(label != NULL, kNoKey);
  ilvo_return_val_if_fail(RUX_IS_LABEL (label), kNoKey);
  ilvo_return_val_if_fail(string != NULL, kNoKey);
  NoxWChar *wide = to_wide(string);
  if (!wide) return kNoKey;
  ilvochar *pattern = ilvo_new(ilvochar, strlen(string) + 1);
  ilvouint key = kNoKey;
  bool after_underscore = false;
  size_t kept = 0;
  for (size_t i = 0; wide[i]; i++) {
    NoxWChar c = wide[i];
    char mark = ' ';
    if (after_underscore) {
      after_underscore = false;
      if (c != '_') {
        mark = '_';
        // The first marked character decides the key; later ones are underlined but do not change
        // it.
        if (key == kNoKey) key = nox_keyval_to_lower(c);
      }
    } else if (c == '_') {
      after_underscore = true;
      continue;
    }
    // The text is compacted in place. kept never passes i, so no character is overwritten before
    // it has been read, and text and pattern stay in step.
    wide[kept] = c;
    pattern[kept] = mark;
    kept++;
  }
  wide[kept] = 0;
  pattern[kept] = '\0';
  ilvochar *text = nox_wcstombs(wide);
  if (!text) {
    ilvo_free(wide);
    ilvo_free(pattern);
    return kNoKey;
  }
  // From here text and wide belong to the label, while the pattern is still this function's to
  // free. On the failure path above nothing has been handed over, so both buffers are freed there.
  install_text(label, text, wide);
  rux_label_set_pattern(label, pattern);
  ilvo_free(pattern);
  return key;
}
