/* The spin button: an entry that shows the value of an adjustment with a
 * fixed number of decimals, and a panel of two arrows on its right.  The
 * arrows, the Up, Down, Page Up and Page Down keys and the mouse buttons
 * step the value, repeating and speeding up while an arrow is held; typed
 * text is parsed back into the value on Return, on leaving the field and
 * before a step.  The spin button holds one reference on its adjustment. */
#ifndef RUX_SPIN_BUTTON_H
#define RUX_SPIN_BUTTON_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/object/ruxadjustment.h>
#include <ruxlib/widgets/text/ruxentry.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_SPIN_BUTTON (rux_spin_button_get_type())
#define RUX_SPIN_BUTTON(obj) RUX_CHECK_CAST((obj), RUX_TYPE_SPIN_BUTTON, RuxSpinButton)
#define RUX_SPIN_BUTTON_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_SPIN_BUTTON, RuxSpinButtonClass)
#define RUX_IS_SPIN_BUTTON(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_SPIN_BUTTON)
#define RUX_IS_SPIN_BUTTON_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_SPIN_BUTTON)

/* How typed text is taken: clamped into the bounds, or only when it is a
 * number within them. */
typedef enum { RUX_UPDATE_ALWAYS = 0, RUX_UPDATE_IF_VALID = 1 } RuxSpinButtonUpdatePolicy;

typedef enum {
  RUX_SPIN_STEP_FORWARD,
  RUX_SPIN_STEP_BACKWARD,
  RUX_SPIN_PAGE_FORWARD,
  RUX_SPIN_PAGE_BACKWARD,
  RUX_SPIN_HOME,
  RUX_SPIN_END,
  RUX_SPIN_USER_DEFINED
} RuxSpinType;

typedef struct _RuxSpinButton RuxSpinButton;
typedef struct _RuxSpinButtonClass RuxSpinButtonClass;

struct _RuxSpinButton {
  RuxEntry entry;

  RuxAdjustment *adjustment;
  /* The arrow panel; NULL while not realized. */
  NoxWindow *panel;
  RuxShadowType shadow_type;
  ilvouint32 repeat_timer;
  /* The time of the last key release: a press at the same time is the
   * keyboard's auto-repeat. */
  ilvouint32 ev_time;
  ilvofloat climb_rate;
  ilvofloat timer_step;
  RuxSpinButtonUpdatePolicy update_policy;

  /* The arrow under the pointer and the one pressed: RUX_ARROW_UP,
   * RUX_ARROW_DOWN or 2 for none. */
  ilvouint in_child : 2;
  ilvouint click_child : 2;
  /* The mouse button pressing an arrow, 0 for none. */
  ilvouint click_button : 2;
  /* The slow first repetition has yet to hand over to the fast one. */
  ilvouint need_timer : 1;
  ilvouint timer_calls : 3;
  ilvouint digits : 3;
  ilvouint numeric : 1;
  ilvouint wrap : 1;
  ilvouint snap_to_ticks : 1;
};

struct _RuxSpinButtonClass {
  RuxEntryClass parent_class;
};

RuxType rux_spin_button_get_type(void);
RuxWidget *rux_spin_button_new(RuxAdjustment *adjustment, ilvofloat climb_rate, ilvouint digits);
void rux_spin_button_configure(RuxSpinButton *spin_button, RuxAdjustment *adjustment,
                               ilvofloat climb_rate, ilvouint digits);
void rux_spin_button_set_adjustment(RuxSpinButton *spin_button, RuxAdjustment *adjustment);
RuxAdjustment *rux_spin_button_get_adjustment(RuxSpinButton *spin_button);
void rux_spin_button_set_digits(RuxSpinButton *spin_button, ilvouint digits);
ilvofloat rux_spin_button_get_value_as_float(RuxSpinButton *spin_button);
ilvoint rux_spin_button_get_value_as_int(RuxSpinButton *spin_button);
void rux_spin_button_set_value(RuxSpinButton *spin_button, ilvofloat value);
void rux_spin_button_set_update_policy(RuxSpinButton *spin_button,
                                       RuxSpinButtonUpdatePolicy policy);
void rux_spin_button_set_numeric(RuxSpinButton *spin_button, ilvoboolean numeric);
void rux_spin_button_set_wrap(RuxSpinButton *spin_button, ilvoboolean wrap);
void rux_spin_button_set_shadow_type(RuxSpinButton *spin_button, RuxShadowType shadow_type);
void rux_spin_button_set_snap_to_ticks(RuxSpinButton *spin_button, ilvoboolean snap_to_ticks);
void rux_spin_button_spin(RuxSpinButton *spin_button, RuxSpinType direction,
                          ilvofloat increment);
void rux_spin_button_update(RuxSpinButton *spin_button);

ILVO_END_DECLS

#endif /* RUX_SPIN_BUTTON_H */
