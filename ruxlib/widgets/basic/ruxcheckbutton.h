/* The check button: a toggle button in indicator mode that draws a check
 * box to the left of its child. */
#ifndef RUX_CHECK_BUTTON_H
#define RUX_CHECK_BUTTON_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxtogglebutton.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_CHECK_BUTTON (rux_check_button_get_type())
#define RUX_CHECK_BUTTON(obj) RUX_CHECK_CAST((obj), RUX_TYPE_CHECK_BUTTON, RuxCheckButton)
#define RUX_CHECK_BUTTON_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_CHECK_BUTTON, RuxCheckButtonClass)
#define RUX_IS_CHECK_BUTTON(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_CHECK_BUTTON)
#define RUX_IS_CHECK_BUTTON_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_CHECK_BUTTON)

typedef struct _RuxCheckButton RuxCheckButton;
typedef struct _RuxCheckButtonClass RuxCheckButtonClass;

struct _RuxCheckButton {
  RuxToggleButton toggle_button;
};

struct _RuxCheckButtonClass {
  RuxToggleButtonClass parent_class;

  /* The indicator's side and the space round it, in pixels. */
  ilvouint16 indicator_extent;
  ilvouint16 indicator_margin;
  /* Draws the indicator (the area is in the parent window's coordinates). */
  void (*draw_indicator)(RuxCheckButton *check_button, NoxRectangle *area);
};

RuxType rux_check_button_get_type(void);
RuxWidget *rux_check_button_new(void);
RuxWidget *rux_check_button_new_with_label(const ilvochar *label);

ILVO_END_DECLS

#endif /* RUX_CHECK_BUTTON_H */
