/* The push button: a bin with a window of its own that turns a press and
 * release of mouse button 1 inside it into "clicked".
 *
 * The widget state follows the pointer: NORMAL outside, PRELIGHT inside,
 * ACTIVE while pressed inside.  While button 1 is held the button is on
 * the toolkit's grab stack, so it sees the release even outside.  A button
 * that can be the default of its window keeps room for the frame that
 * marks the default. */
#ifndef RUX_BUTTON_H
#define RUX_BUTTON_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_BUTTON (rux_button_get_type())
#define RUX_BUTTON(obj) RUX_CHECK_CAST((obj), RUX_TYPE_BUTTON, RuxButton)
#define RUX_BUTTON_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_BUTTON, RuxButtonClass)
#define RUX_IS_BUTTON(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_BUTTON)
#define RUX_IS_BUTTON_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_BUTTON)

typedef struct _RuxButton RuxButton;
typedef struct _RuxButtonClass RuxButtonClass;

struct _RuxButton {
  RuxBin bin;

  /* The bin's child, kept equal to it after every add and remove. */
  RuxWidget *mirrored_child;
  ilvouint pointer_inside : 1;
  /* Between "pressed" and "released". */
  ilvouint button_held : 1;
  ilvouint relief : 2; /* RuxReliefStyle */
};

struct _RuxButtonClass {
  RuxBinClass parent_class;

  void (*pressed)(RuxButton *button);
  void (*released)(RuxButton *button);
  void (*clicked)(RuxButton *button);
  void (*enter)(RuxButton *button);
  void (*leave)(RuxButton *button);
};

RuxType rux_button_get_type(void);
RuxWidget *rux_button_new(void);
/* Holds a shown, centred label. */
RuxWidget *rux_button_new_with_label(const ilvochar *label);
void rux_button_pressed(RuxButton *button);
void rux_button_released(RuxButton *button);
/* Also a ready-made signal handler. */
void rux_button_clicked(RuxButton *button);
void rux_button_enter(RuxButton *button);
void rux_button_leave(RuxButton *button);
/* Keeps the low two bits of the value. */
void rux_button_set_relief(RuxButton *button, RuxReliefStyle newstyle);
RuxReliefStyle rux_button_get_relief(RuxButton *button);

ILVO_END_DECLS

#endif /* RUX_BUTTON_H */
