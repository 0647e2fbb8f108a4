/* The colour selection: a colour picked in two models at once.  A hue and
 * saturation wheel, a value bar, a sample showing the previous colour
 * beside the current one, and a row per channel (hue, saturation, value,
 * red, green, blue and, optionally, opacity) with a scale and an entry.
 * Every control follows the others; the colour can be dragged out of the
 * sample and dropped onto it as "application/x-color".
 *
 * The colour selection dialog is a top-level window holding one colour
 * selection above "OK", "Cancel" and "Help"; the application connects
 * the buttons. */
#ifndef RUX_COLORSEL_H
#define RUX_COLORSEL_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxwindow.h>
#include <ruxlib/widgets/basic/ruxvbox.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_COLOR_SELECTION (rux_color_selection_get_type())
#define RUX_COLOR_SELECTION(obj) \
  RUX_CHECK_CAST((obj), RUX_TYPE_COLOR_SELECTION, RuxColorSelection)
#define RUX_COLOR_SELECTION_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_COLOR_SELECTION, RuxColorSelectionClass)
#define RUX_IS_COLOR_SELECTION(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_COLOR_SELECTION)
#define RUX_IS_COLOR_SELECTION_CLASS(klass) \
  RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_COLOR_SELECTION)

#define RUX_TYPE_COLOR_SELECTION_DIALOG (rux_color_selection_dialog_get_type())
#define RUX_COLOR_SELECTION_DIALOG(obj) \
  RUX_CHECK_CAST((obj), RUX_TYPE_COLOR_SELECTION_DIALOG, RuxColorSelectionDialog)
#define RUX_COLOR_SELECTION_DIALOG_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_COLOR_SELECTION_DIALOG, RuxColorSelectionDialogClass)
#define RUX_IS_COLOR_SELECTION_DIALOG(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_COLOR_SELECTION_DIALOG)
#define RUX_IS_COLOR_SELECTION_DIALOG_CLASS(klass) \
  RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_COLOR_SELECTION_DIALOG)

typedef struct _RuxColorSelection RuxColorSelection;
typedef struct _RuxColorSelectionClass RuxColorSelectionClass;
typedef struct _RuxColorSelectionDialog RuxColorSelectionDialog;
typedef struct _RuxColorSelectionDialogClass RuxColorSelectionDialogClass;

struct _RuxColorSelection {
  RuxVBox vbox;

  /* Colour previews: the hue and saturation wheel, the value bar, and the
   * sample (old colour left, current right), which is also the drag
   * source and drop site. */
  RuxWidget *wheel_area;
  RuxWidget *value_area;
  RuxWidget *sample_area;
  /* One horizontal scale and one entry per channel, in the order of
   * values. */
  RuxWidget *scales[7];
  RuxWidget *entries[7];
  RuxWidget *opacity_label;

  /* Made on first use for each area's window, released on unrealize. */
  NoxGC *wheel_gc;
  NoxGC *value_gc;
  NoxGC *sample_gc;

  /* When drags on the wheel and the value bar take effect. */
  RuxUpdateType policy;
  ilvoint use_opacity;
  /* The delayed-update timer of a drag under RUX_UPDATE_DELAYED. */
  ilvoint timer_active;
  ilvouint32 timer_tag;

  /* The colour by channel: hue, saturation, value, red, green, blue,
   * opacity.  Hue runs from 0 to 360 degrees, -1 standing for none (a
   * grey); the others from 0 to 1.  old_values holds the colour before
   * the last rux_color_selection_set_color. */
  ilvodouble values[7];
  ilvodouble old_values[7];

  /* One RGB row of each area. */
  ilvouchar *wheel_buffer;
  ilvouchar *value_buffer;
  ilvouchar *sample_buffer;
};

struct _RuxColorSelectionClass {
  RuxVBoxClass parent_class;

  void (*color_changed)(RuxColorSelection *colorsel);
};

struct _RuxColorSelectionDialog {
  RuxWindow window;

  RuxWidget *colorsel;
  RuxWidget *main_vbox;
  RuxWidget *ok_button;
  RuxWidget *extra_button; /* never set */
  RuxWidget *cancel_button;
  RuxWidget *help_button;
};

struct _RuxColorSelectionDialogClass {
  RuxWindowClass parent_class;
};

RuxType rux_color_selection_get_type(void);
RuxWidget *rux_color_selection_new(void);
void rux_color_selection_set_update_policy(RuxColorSelection *colorsel, RuxUpdateType policy);
/* color holds red, green, blue and opacity, 0 to 1; the opacity is taken
 * only while the opacity row is on.  Emits nothing. */
void rux_color_selection_set_color(RuxColorSelection *colorsel, ilvodouble *color);
/* Writes red, green, blue and, while the opacity row is on, the opacity;
 * color[3] is left alone otherwise. */
void rux_color_selection_get_color(RuxColorSelection *colorsel, ilvodouble *color);
void rux_color_selection_set_opacity(RuxColorSelection *colorsel, ilvoint use_opacity);

RuxType rux_color_selection_dialog_get_type(void);
RuxWidget *rux_color_selection_dialog_new(const ilvochar *title);

ILVO_END_DECLS

#endif /* RUX_COLORSEL_H */
