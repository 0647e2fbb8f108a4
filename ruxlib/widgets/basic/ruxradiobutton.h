/* The radio button: a check button in a group in which exactly one member
 * is active.  Clicking an inactive member activates it and deactivates the
 * one that was active; clicking the active one changes nothing.  Every
 * member holds the same list head, rewritten in all of them whenever the
 * membership changes. */
#ifndef RUX_RADIO_BUTTON_H
#define RUX_RADIO_BUTTON_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/widgets/basic/ruxcheckbutton.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_RADIO_BUTTON (rux_radio_button_get_type())
#define RUX_RADIO_BUTTON(obj) RUX_CHECK_CAST((obj), RUX_TYPE_RADIO_BUTTON, RuxRadioButton)
#define RUX_RADIO_BUTTON_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_RADIO_BUTTON, RuxRadioButtonClass)
#define RUX_IS_RADIO_BUTTON(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_RADIO_BUTTON)
#define RUX_IS_RADIO_BUTTON_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_RADIO_BUTTON)

typedef struct _RuxRadioButton RuxRadioButton;
typedef struct _RuxRadioButtonClass RuxRadioButtonClass;

struct _RuxRadioButton {
  RuxCheckButton check_button;

  /* The members, this one included; shared by all of them. */
  IlvoSList *group;
};

struct _RuxRadioButtonClass {
  RuxCheckButtonClass parent_class;
};

RuxType rux_radio_button_get_type(void);
/* A NULL group makes a group of its own, in which the button is active;
 * a button that joins a group starts inactive. */
RuxWidget *rux_radio_button_new(IlvoSList *group);
RuxWidget *rux_radio_button_new_from_widget(RuxRadioButton *group);
RuxWidget *rux_radio_button_new_with_label(IlvoSList *group, const ilvochar *label);
RuxWidget *rux_radio_button_new_with_label_from_widget(RuxRadioButton *group,
                                                       const ilvochar *label);
/* The shared list itself, not a copy. */
IlvoSList *rux_radio_button_group(RuxRadioButton *radio_button);
void rux_radio_button_set_group(RuxRadioButton *radio_button, IlvoSList *group);

ILVO_END_DECLS

#endif /* RUX_RADIO_BUTTON_H */
