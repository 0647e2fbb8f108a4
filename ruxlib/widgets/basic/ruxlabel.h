/* The label: one or more lines of text in the style's font, drawn into the
 * parent's window.
 *
 * The text is laid out once into positioned words and kept until the text,
 * the pattern, the wrapping, the justification or the style changes.  A
 * wrapping label breaks long paragraphs at a balanced width; a pattern
 * (one byte per character, '_' under the characters to underline) marks
 * mnemonics, which rux_label_parse_uline takes from a string such as
 * "_File". */
#ifndef RUX_LABEL_H
#define RUX_LABEL_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxmisc.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_LABEL (rux_label_get_type())
#define RUX_LABEL(obj) RUX_CHECK_CAST((obj), RUX_TYPE_LABEL, RuxLabel)
#define RUX_LABEL_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_LABEL, RuxLabelClass)
#define RUX_IS_LABEL(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_LABEL)
#define RUX_IS_LABEL_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_LABEL)

typedef struct _RuxLabel RuxLabel;
typedef struct _RuxLabelClass RuxLabelClass;
/* A positioned word of the layout; private to the label. */
typedef struct _RuxLabelWord RuxLabelWord;

struct _RuxLabel {
  RuxMisc misc;

  /* The text as given, and the same as wide characters; both owned. */
  ilvochar *label;
  NoxWChar *wide_text;
  /* Owned, or NULL: one byte per character of the text (a newline
   * included), '_' for the characters to underline. */
  ilvochar *pattern;

  /* The layout, or NULL when it must be made again. */
  RuxLabelWord *word_list;
  /* The width the layout was made for. */
  ilvouint layout_width : 16;
  ilvouint justify : 2; /* RuxJustification */
  ilvoboolean wrap;
};

struct _RuxLabelClass {
  RuxMiscClass parent_class;
};

RuxType rux_label_get_type(void);
RuxWidget *rux_label_new(const ilvochar *str);
/* Nothing happens for the text shown already, or for a text that is not
 * valid in the locale. */
void rux_label_set_text(RuxLabel *label, const ilvochar *str);
void rux_label_set_pattern(RuxLabel *label, const ilvochar *pattern);
void rux_label_set_justify(RuxLabel *label, RuxJustification jtype);
void rux_label_set_line_wrap(RuxLabel *label, ilvoboolean wrap);
/* Stores the label's own text (not a copy) in *str. */
void rux_label_get(RuxLabel *label, ilvochar **str);
/* Shows the string without its single underscores and underlines the
 * character after each; "__" shows one underscore.  Answers the first
 * underlined character as a lower-case key value, or 0xffffff when
 * there is none. */
ilvouint rux_label_parse_uline(RuxLabel *label, const ilvochar *string);

ILVO_END_DECLS

#endif /* RUX_LABEL_H */
