// The dialog: a window that builds its box, separator and action area
// when it is made.
#include "ruxlib/widgets/dialogs/ruxdialog.h"

#include "ruxlib/widgets/basic/ruxbox.h"
#include "ruxlib/widgets/basic/ruxhbox.h"
#include "ruxlib/widgets/basic/ruxhseparator.h"
#include "ruxlib/widgets/basic/ruxvbox.h"

namespace {

// Both are packed at the end, the separator last, so that it lies just
// above the action area whatever the caller packs at the start.
void dialog_init(ilvopointer object, ilvopointer) {
  auto *dialog = static_cast<RuxDialog *>(object);
  dialog->vbox = rux_vbox_new(FALSE, 0);
  rux_container_add(RUX_CONTAINER(dialog), dialog->vbox);
  rux_widget_show(dialog->vbox);

  dialog->action_area = rux_hbox_new(TRUE, 5);
  rux_container_set_border_width(RUX_CONTAINER(dialog->action_area), 10);
  rux_box_pack_end(RUX_BOX(dialog->vbox), dialog->action_area, FALSE, TRUE, 0);
  rux_widget_show(dialog->action_area);

  RuxWidget *separator = rux_hseparator_new();
  rux_box_pack_end(RUX_BOX(dialog->vbox), separator, FALSE, TRUE, 0);
  rux_widget_show(separator);
}

}  // namespace

RuxType rux_dialog_get_type(void) {
  static RuxType dialog_type = 0;
  if (!dialog_type) {
    RuxTypeInfo dialog_info = {};
    dialog_info.type_name = "RuxDialog";
    dialog_info.object_size = sizeof(RuxDialog);
    dialog_info.class_size = sizeof(RuxDialogClass);
    dialog_info.object_init_func = dialog_init;
    dialog_type = rux_type_unique(rux_window_get_type(), &dialog_info);
  }
  return dialog_type;
}

RuxWidget *rux_dialog_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_dialog_get_type()));
}
