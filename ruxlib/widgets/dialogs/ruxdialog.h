/* The dialog: a top-level window holding a vertical box, with a row of
 * buttons (the action area) at its bottom and a horizontal separator
 * just above that row.  Contents go into vbox, buttons into
 * action_area, where they share its width equally. */
#ifndef RUX_DIALOG_H
#define RUX_DIALOG_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxwindow.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_DIALOG (rux_dialog_get_type())
#define RUX_DIALOG(obj) RUX_CHECK_CAST((obj), RUX_TYPE_DIALOG, RuxDialog)
#define RUX_DIALOG_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_DIALOG, RuxDialogClass)
#define RUX_IS_DIALOG(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_DIALOG)
#define RUX_IS_DIALOG_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_DIALOG)

typedef struct _RuxDialog RuxDialog;
typedef struct _RuxDialogClass RuxDialogClass;

struct _RuxDialog {
  RuxWindow window;

  /* A vertical box, the dialog's only child. */
  RuxWidget *vbox;
  /* A homogeneous horizontal box packed at the end of vbox. */
  RuxWidget *action_area;
};

struct _RuxDialogClass {
  RuxWindowClass parent_class;
};

RuxType rux_dialog_get_type(void);
RuxWidget *rux_dialog_new(void);

ILVO_END_DECLS

#endif /* RUX_DIALOG_H */
