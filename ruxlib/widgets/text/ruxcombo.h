/* The combo box: an entry with a button that drops down a list of
 * choices.  The list sits in a scrolled window inside a frame inside an
 * event box inside a pop-up window.  Choosing an item writes its string
 * into the entry, and typing selects the item whose string equals the
 * text.  An item's string is the text stored on it under
 * rux_combo_string_key, or else the text of its label child. */
#ifndef RUX_COMBO_H
#define RUX_COMBO_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxitem.h>
#include <ruxlib/widgets/basic/ruxhbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_COMBO (rux_combo_get_type())
#define RUX_COMBO(obj) RUX_CHECK_CAST((obj), RUX_TYPE_COMBO, RuxCombo)
#define RUX_COMBO_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_COMBO, RuxComboClass)
#define RUX_IS_COMBO(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_COMBO)
#define RUX_IS_COMBO_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_COMBO)

typedef struct _RuxCombo RuxCombo;
typedef struct _RuxComboClass RuxComboClass;

struct _RuxCombo {
  RuxHBox hbox;

  RuxWidget *entry;
  /* The arrow button; it cannot take the focus. */
  RuxWidget *button;
  /* The scrolled window holding the list. */
  RuxWidget *popup;
  /* The pop-up window; the combo box holds a reference on it. */
  RuxWidget *popwin;
  RuxWidget *list;

  ilvouint32 entry_change_id;
  ilvouint32 list_change_id;

  /* The text must equal an item's string when the entry loses the focus;
   * with ok_if_empty an empty text passes too. */
  ilvouint value_in_list : 1;
  ilvouint ok_if_empty : 1;
  ilvouint case_sensitive : 1;
  /* Up and Down (Alt+p and Alt+n) step through the items; "always" wraps
   * at either end. */
  ilvouint use_arrows : 1;
  ilvouint use_arrows_always : 1;
  /* The mouse button that opened the list from the arrow, 0 for none. */
  ilvouint16 current_button;
  /* The handler on the entry's "activate", 0 once disabled. */
  ilvouint32 activate_id;
};

struct _RuxComboClass {
  RuxHBoxClass parent_class;
};

/* The object-data key of the items' strings: "rux-combo-string-value". */
extern const ilvochar *rux_combo_string_key;

RuxType rux_combo_get_type(void);
RuxWidget *rux_combo_new(void);
void rux_combo_set_value_in_list(RuxCombo *combo, ilvoboolean val, ilvoboolean ok_if_empty);
void rux_combo_set_case_sensitive(RuxCombo *combo, ilvoboolean val);
void rux_combo_set_use_arrows(RuxCombo *combo, ilvoboolean val);
void rux_combo_set_use_arrows_always(RuxCombo *combo, ilvoboolean val);
/* Replaces the items by one item for each string of the list. */
void rux_combo_set_popdown_strings(RuxCombo *combo, IlvoList *strings);
/* A copy of value becomes the item's string; NULL removes it. */
void rux_combo_set_item_string(RuxCombo *combo, RuxItem *item, const ilvochar *value);
void rux_combo_disable_activate(RuxCombo *combo);

ILVO_END_DECLS

#endif /* RUX_COMBO_H */
