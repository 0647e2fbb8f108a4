/* The editable base: what every text editor shares (cursor, selection
 * bounds, the editable and visible switches, the input context) and the
 * PRIMARY and "CLIPBOARD" selections, implemented once for all editors. */
#ifndef RUX_EDITABLE_H
#define RUX_EDITABLE_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxwidget.h>

/* Splits a text editor into an instance struct, which holds the state its handlers work on, and a
   class table, which a subclass fills with handlers for its own text storage. The entry installs
   such handlers and also reads and writes the cursor and selection fields directly. Positions
   count characters, not bytes, and the entry's handlers take a negative end as the end of the
   text. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_EDITABLE (rux_editable_get_type())
#define RUX_EDITABLE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_EDITABLE, RuxEditable)
#define RUX_EDITABLE_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_EDITABLE, RuxEditableClass)
#define RUX_IS_EDITABLE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_EDITABLE)
#define RUX_IS_EDITABLE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_EDITABLE)

typedef struct _RuxEditable RuxEditable;
typedef struct _RuxEditableClass RuxEditableClass;

struct _RuxEditable {
  RuxWidget widget;

  /* Index of the character the cursor stands before, from 0 to the text length inclusive. The
     entry uses it unchecked as an index into its pixel offsets. */
  ilvouint32 current_pos;
  /* The selection lies between these two bounds and is empty when they are equal. A backward drag
     leaves start above end, so code that needs a range must order them first. */
  ilvouint32 selection_start_pos;
  ilvouint32 selection_end_pos;
  /* In the entry this picks the colours of the selected text: SELECTED when set, ACTIVE when
     clear. */
  ilvouint has_selection : 1;
  ilvouint editable : 1;
  ilvouint visible : 1;
  NoxIC *ic;
  NoxICAttr *ic_attr;
  ilvochar *clipboard_text;
};

struct _RuxEditableClass {
  RuxWidgetClass parent_class;

  void (*changed)(RuxEditable *editable);
  /* The entry takes a negative length as a terminated string and moves *position past what it
     really inserted. */
  void (*insert_text)(RuxEditable *editable, const ilvochar *text, ilvoint length,
                      ilvoint *position);
  void (*delete_text)(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos);
  void (*activate)(RuxEditable *editable);
  void (*set_editable)(RuxEditable *editable, ilvoint is_editable);
  void (*move_cursor)(RuxEditable *editable, ilvoint x, ilvoint y);
  void (*move_word)(RuxEditable *editable, ilvoint n);
  void (*move_page)(RuxEditable *editable, ilvoint x, ilvoint y);
  void (*move_to_row)(RuxEditable *editable, ilvoint row);
  void (*move_to_column)(RuxEditable *editable, ilvoint column);
  void (*kill_char)(RuxEditable *editable, ilvoint direction);
  void (*kill_word)(RuxEditable *editable, ilvoint direction);
  void (*kill_line)(RuxEditable *editable, ilvoint direction);
  void (*cut_clipboard)(RuxEditable *editable);
  void (*copy_clipboard)(RuxEditable *editable);
  void (*paste_clipboard)(RuxEditable *editable);

  void (*update_text)(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos);
  /* The entry returns a new string, or null when no valid range is left. */
  ilvochar *(*get_chars)(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos);
  void (*set_selection)(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos);
  void (*set_position)(RuxEditable *editable, ilvoint position);
};

RuxType rux_editable_get_type(void);
void rux_editable_insert_text(RuxEditable *editable, const ilvochar *new_text,
                              ilvoint new_text_length, ilvoint *position);
void rux_editable_delete_text(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos);
ilvochar *rux_editable_get_chars(RuxEditable *editable, ilvoint start_pos, ilvoint end_pos);
void rux_editable_set_position(RuxEditable *editable, ilvoint position);
ilvoint rux_editable_get_position(RuxEditable *editable);
void rux_editable_select_region(RuxEditable *editable, ilvoint start, ilvoint end);
void rux_editable_claim_selection(RuxEditable *editable, ilvoboolean claim, ilvouint32 time);
void rux_editable_delete_selection(RuxEditable *editable);
void rux_editable_cut_clipboard(RuxEditable *editable);
void rux_editable_copy_clipboard(RuxEditable *editable);
void rux_editable_paste_clipboard(RuxEditable *editable);
void rux_editable_set_editable(RuxEditable *editable, ilvoboolean is_editable);
void rux_editable_changed(RuxEditable *editable);

ILVO_END_DECLS

#endif /* RUX_EDITABLE_H */
