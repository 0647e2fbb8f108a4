/* The toggle button: a button with an active state that each "clicked"
 * flips and "toggled" announces.
 *
 * It looks like a push button that stays pressed in while active, or, in
 * indicator mode, has no window of its own (an input-only window catches
 * the pointer) and leaves the drawing of an indicator beside its child to
 * a subclass such as the check button. */
#ifndef RUX_TOGGLE_BUTTON_H
#define RUX_TOGGLE_BUTTON_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxbutton.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TOGGLE_BUTTON (rux_toggle_button_get_type())
#define RUX_TOGGLE_BUTTON(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TOGGLE_BUTTON, RuxToggleButton)
#define RUX_TOGGLE_BUTTON_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TOGGLE_BUTTON, RuxToggleButtonClass)
#define RUX_IS_TOGGLE_BUTTON(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TOGGLE_BUTTON)
#define RUX_IS_TOGGLE_BUTTON_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TOGGLE_BUTTON)

typedef struct _RuxToggleButton RuxToggleButton;
typedef struct _RuxToggleButtonClass RuxToggleButtonClass;

struct _RuxToggleButton {
  RuxButton button;

  ilvouint active : 1;
  /* Indicator mode. */
  ilvouint draw_indicator : 1;
  /* Over the allocation while realized in indicator mode, else NULL. */
  NoxWindow *input_window;
};

struct _RuxToggleButtonClass {
  RuxButtonClass parent_class;

  void (*toggled)(RuxToggleButton *toggle_button);
};

RuxType rux_toggle_button_get_type(void);
RuxWidget *rux_toggle_button_new(void);
RuxWidget *rux_toggle_button_new_with_label(const ilvochar *label);
/* TRUE for indicator mode; a realized button gets new windows. */
void rux_toggle_button_set_mode(RuxToggleButton *toggle_button, ilvoboolean draw_indicator);
/* Emits "clicked" when the state must change. */
void rux_toggle_button_set_active(RuxToggleButton *toggle_button, ilvoboolean is_active);
ilvoboolean rux_toggle_button_get_active(RuxToggleButton *toggle_button);
void rux_toggle_button_toggled(RuxToggleButton *toggle_button);

ILVO_END_DECLS

#endif /* RUX_TOGGLE_BUTTON_H */
