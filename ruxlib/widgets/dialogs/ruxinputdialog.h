/* The input device dialog: configures the extended input devices that the
 * windowing layer reports (tablets and the like).  A menu chooses the
 * device; its mode, which of its axes serve as X, Y, pressure and the two
 * tilts, and the keystroke each of its keys sends are passed to the layer
 * as soon as they are chosen.  Switching a device on or off is announced
 * with "enable_device" and "disable_device", each with the device id.
 * With the core pointer alone the dialog says "No input devices".
 *
 * "Save" and "Close" are the application's to connect. */
#ifndef RUX_INPUTDIALOG_H
#define RUX_INPUTDIALOG_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/dialogs/ruxdialog.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_INPUT_DIALOG (rux_input_dialog_get_type())
#define RUX_INPUT_DIALOG(obj) RUX_CHECK_CAST((obj), RUX_TYPE_INPUT_DIALOG, RuxInputDialog)
#define RUX_INPUT_DIALOG_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_INPUT_DIALOG, RuxInputDialogClass)
#define RUX_IS_INPUT_DIALOG(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_INPUT_DIALOG)
#define RUX_IS_INPUT_DIALOG_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_INPUT_DIALOG)

typedef struct _RuxInputDialog RuxInputDialog;
typedef struct _RuxInputDialogClass RuxInputDialogClass;

struct _RuxInputDialog {
  RuxDialog dialog;

  /* The Axes page and its contents for the shown device (NULL before). */
  RuxWidget *axis_table;
  RuxWidget *axis_window;
  RuxWidget *mode_option_menu;
  RuxWidget *close_button;
  RuxWidget *save_button;
  /* Option menus by axis use, X (1) to Y tilt (5); entry 0 is not used. */
  RuxWidget *axis_menus[6];
  /* The id of the device shown. */
  ilvoint32 current_device;
  /* The Keys page and its contents (NULL before). */
  RuxWidget *keys_table;
  RuxWidget *keys_window;
};

struct _RuxInputDialogClass {
  RuxDialogClass parent_class;

  void (*enable_device)(RuxInputDialog *inputd, ilvouint32 deviceid);
  void (*disable_device)(RuxInputDialog *inputd, ilvouint32 deviceid);
};

RuxType rux_input_dialog_get_type(void);
RuxWidget *rux_input_dialog_new(void);

ILVO_END_DECLS

#endif /* RUX_INPUTDIALOG_H */
