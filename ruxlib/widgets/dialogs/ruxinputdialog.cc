// The input device dialog: the device menu, the mode, the Axes and Keys
// pages, and the handlers that pass each choice to the windowing layer.
//
// The layer owns the device list and may change it at any time (a tablet
// unplugged), so the dialog keeps only the id of the device it shows and
// looks the record up whenever a choice is made.  A choice for a device
// that is gone changes nothing.
#include "ruxlib/widgets/dialogs/ruxinputdialog.h"

#include <libintl.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxhbox.h"
#include "ruxlib/widgets/basic/ruxhseparator.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxtable.h"
#include "ruxlib/widgets/basic/ruxvbox.h"
#include "ruxlib/widgets/menus/ruxmenu.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"
#include "ruxlib/widgets/menus/ruxoptionmenu.h"
#include "ruxlib/widgets/scrolling/ruxnotebook.h"
#include "ruxlib/widgets/scrolling/ruxscrolledwindow.h"
#include "ruxlib/widgets/text/ruxentry.h"

namespace {

// These values index inputd_signals, and LAST_SIGNAL gives its length. mode_chosen picks one of
// the two ids from the mode that was set.
enum { ENABLE_DEVICE, DISABLE_DEVICE, LAST_SIGNAL };
ilvouint inputd_signals[LAST_SIGNAL];

// Indexed by axis use. build_axes starts at NOX_AXIS_X, so entry 0 is never shown. The texts stay
// untranslated here and pass through tr when a label is built.
const char *const axis_labels[NOX_AXIS_LAST] = {"", "X", "Y", "Pressure", "X Tilt", "Y Tilt"};
// Indexed by mode value. build_device_pages appends the menu items in this same order, which lets
// show_history take a mode as the position of its item.
const char *const mode_labels[3] = {"Disabled", "Screen", "Window"};
const char *const KEY_RECORD_KEY = "rux-input-dialog-key";

RuxInputDialog *as_inputd(ilvopointer object) { return static_cast<RuxInputDialog *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
const char *tr(const char *text) { return dgettext("rux+", text); }

// The dialog that a menu item, entry or button of it carries.
RuxInputDialog *dialog_of(RuxWidget *widget) {
  // Finds the dialog through the user data that menu_item stores on the items it makes. The cast
  // is unchecked, so a widget without that data must not come here.
  return as_inputd(rux_object_get_user_data(as_object(widget)));
}

// Walks the layer's current list for the id and gives null once the device has gone. The record
// belongs to the layer, so use it within the handler and keep the id, not the pointer.
NoxDeviceInfo *device_of(ilvouint32 deviceid) {
  for (IlvoList *link = nox_input_list_devices(); link; link = link->next) {
    auto *device = static_cast<NoxDeviceInfo *>(link->data);
    if (device->deviceid == deviceid) return device;
  }
  return nullptr;
}

NoxDeviceInfo *current_device(RuxInputDialog *inputd) {
  return device_of(ilvouint32(inputd->current_device));
}

// Small integers travel inside the data pointer of a signal connection, so nothing is allocated
// for a menu item. from_data is the exact reverse.
ilvopointer as_data(intptr_t value) { return reinterpret_cast<ilvopointer>(value); }
intptr_t from_data(ilvopointer data) { return reinterpret_cast<intptr_t>(data); }

void pack(RuxWidget *box, RuxWidget *child, bool expand, ilvouint padding) {
  rux_box_pack_start(RUX_BOX(box), child, expand, expand, padding);
  rux_widget_show(child);
}

// An item of a menu that carries the dialog and hands its data to the
// handler on "activate".
RuxWidget *menu_item(RuxWidget *menu, const char *label, RuxInputDialog *inputd,
                     RuxSignalFunc handler, ilvopointer data) {
  // The connection's data argument is taken up by the choice itself, so the dialog travels as the
  // item's user data, where dialog_of finds it.
  RuxWidget *item = rux_menu_item_new_with_label(label);
  rux_object_set_user_data(as_object(item), inputd);
  rux_signal_connect(as_object(item), "activate", handler, data);
  rux_menu_append(RUX_MENU(menu), item);
  rux_widget_show(item);
  return item;
}

void show_history(RuxWidget *option_menu, int index) {
  rux_option_menu_set_history(RUX_OPTION_MENU(option_menu), ilvouint(index));
}

// ---------------------------------------------------------------------------
// Modes

void mode_chosen(RuxWidget *item, ilvopointer data) {
  RuxInputDialog *inputd = dialog_of(item);
  NoxDeviceInfo *device = current_device(inputd);
  auto mode = NoxInputMode(from_data(data));
  // Choosing the mode the device already has does nothing, so no signal is sent for it.
  if (!device || mode == device->mode) return;
  // The id and the old mode are copied out before the call below, because that call may change the
  // record they come from.
  ilvouint32 deviceid = device->deviceid;
  NoxInputMode old_mode = device->mode;
  // When the layer refuses the mode, the menu, which already shows the new choice, is put back to
  // the old one and no signal is sent.
  if (!nox_input_set_mode(deviceid, mode)) {
    show_history(inputd->mode_option_menu, old_mode);
    return;
  }
  // Any mode but disabled counts as enabled, so going from Screen to Window sends "enable_device"
  // again.
  int signal = mode == NOX_MODE_DISABLED ? DISABLE_DEVICE : ENABLE_DEVICE;
  rux_signal_emit(as_object(inputd), inputd_signals[signal], ilvoint(deviceid));
}

// ---------------------------------------------------------------------------
// Axes: which axis of the device serves which use

int position_of(const NoxDeviceInfo *device, int use) {
  // The first axis that serves the use wins. The result is -1 when none does, which show_axis
  // turns into item 0, "none".
  for (int i = 0; i < device->num_axes; i++)
    if (device->axes[i] == use) return i;
  return -1;
}

// The menu of a use shows the axis at position (0-based), or "none".
void show_axis(RuxInputDialog *inputd, int use, int position) {
  show_history(inputd->axis_menus[use], position + 1);
}

// Packs the use above bit 16 and the position plus one below it, so that "none" (-1) becomes 0.
// Use 2 with position 0 gives 0x20001, which axis_chosen splits back into 2 and 0.
intptr_t axis_choice(int use, int position) { return intptr_t(use) << 16 | (position + 1); }

// X and Y always need an axis: a choice that would leave either without
// one is refused and its menu shows the old position again.  Otherwise
// the use that held the chosen axis moves to the chosen use's old one.
void axis_chosen(RuxWidget *item, ilvopointer data) {
  RuxInputDialog *inputd = dialog_of(item);
  NoxDeviceInfo *device = current_device(inputd);
  if (!device) return;
  int use = int(from_data(data) >> 16);
  int chosen = int(from_data(data) & 0xffff) - 1;
  // The menu was built from an earlier look at the device, which may report fewer axes by now.
  if (chosen >= device->num_axes) return;
  int old = position_of(device, use);
  if (chosen == old) return;
  // With axes X, Y, Pressure and the first axis chosen for Y: chosen is 0, old is 1 and displaced
  // is X. The result is Y, X, Pressure, and the menu of X moves to the second axis.
  int displaced = chosen >= 0 ? device->axes[chosen] : NOX_AXIS_IGNORE;
  bool needs_axis = use == NOX_AXIS_X || use == NOX_AXIS_Y;
  bool displaces_needed = displaced == NOX_AXIS_X || displaced == NOX_AXIS_Y;
  // The second test covers a use that has no axis and asks for the one serving X or Y: there is no
  // old axis to hand over in exchange.
  if ((chosen < 0 && needs_axis) || (old < 0 && displaces_needed)) {
    show_axis(inputd, use, old);
    return;
  }
  // The change is made on a copy and handed over whole. The layer's own record is left for the
  // layer to update.
  std::vector<NoxAxisUse> axes(device->axes, device->axes + device->num_axes);
  if (chosen >= 0) axes[size_t(chosen)] = NoxAxisUse(use);
  if (old >= 0) axes[size_t(old)] = NoxAxisUse(displaced);
  // The menu of the chosen use already shows the choice, so only the displaced use needs moving.
  // If old is -1, the displaced use falls back to "none".
  if (displaced != NOX_AXIS_IGNORE) show_axis(inputd, displaced, old);
  nox_input_set_axes(device->deviceid, axes.data());
}

// A page's new contents: a table in the scrolled window, on the base
// colour of its style.
RuxWidget *new_page_table(RuxWidget *scrolled_window, ilvouint rows, ilvouint columns) {
  RuxWidget *table = rux_table_new(rows, columns, FALSE);
  rux_scrolled_window_add_with_viewport(RUX_SCROLLED_WINDOW(scrolled_window), table);
  rux_widget_show(table);
  // The table must have its window before the background of that window can be set.
  rux_widget_realize(table);
  nox_window_set_background(table->window, &table->style->base[RUX_STATE_NORMAL]);
  return table;
}

// The viewport that held the old contents goes with them.
void drop_page_table(RuxWidget *&table) {
  // Nothing to drop the first time a page is filled. The field comes in by reference and is
  // cleared at the end, so it does not keep pointing at a destroyed table.
  if (!table) return;
  RuxWidget *viewport = table->parent;
  rux_widget_hide(table);
  rux_widget_destroy(viewport ? viewport : table);
  table = nullptr;
}

void attach(RuxWidget *table, RuxWidget *child, ilvouint column, ilvouint row,
            RuxAttachOptions xoptions = RuxAttachOptions(0)) {
  rux_table_attach(RUX_TABLE(table), child, column, column + 1, row, row + 1, xoptions,
                   RuxAttachOptions(0), 2, 2);
  rux_widget_show(child);
}

// The menus are made anew for each device shown, because the number of items depends on its axes.
// Items are appended as "none", 1, 2 and so on, the order show_axis counts in.
void build_axes(RuxInputDialog *inputd, const NoxDeviceInfo *device) {
  drop_page_table(inputd->axis_table);
  inputd->axis_table = new_page_table(inputd->axis_window, NOX_AXIS_LAST, 2);
  for (int use = NOX_AXIS_X; use < NOX_AXIS_LAST; use++) {
    ilvouint row = ilvouint(use - 1);
    attach(inputd->axis_table, rux_label_new(tr(axis_labels[use])), 0, row);
    RuxWidget *menu = rux_menu_new();
    menu_item(menu, tr("none"), inputd, RUX_SIGNAL_FUNC(axis_chosen),
              as_data(axis_choice(use, -1)));
    for (int position = 0; position < device->num_axes; position++) {
      char label[16];
      std::snprintf(label, sizeof label, "%d", position + 1);
      menu_item(menu, label, inputd, RUX_SIGNAL_FUNC(axis_chosen),
                as_data(axis_choice(use, position)));
    }
    RuxWidget *option_menu = rux_option_menu_new();
    rux_option_menu_set_menu(RUX_OPTION_MENU(option_menu), menu);
    inputd->axis_menus[use] = option_menu;
    show_axis(inputd, use, position_of(device, use));
    attach(inputd->axis_table, option_menu, 1, row);
  }
}

// ---------------------------------------------------------------------------
// Keys: the keystroke each of the device's keys sends

struct KeyRecord {
  // What the two key handlers of a row need. The entry owns the record as object data; the clear
  // button of the same row only borrows it, and both live in the same table.
  ilvouint index;
  RuxWidget *entry;
  RuxInputDialog *inputd;
};

// "Shft+", "Ctl+" and "Alt+" as present, then the key's character; keys
// beyond Latin-1, or that the locale cannot write, are "(unknown)".
std::string keystroke_text(ilvouint keyval, ilvouint modifiers) {
  // A keyval of zero means no keystroke, whatever the modifiers say.
  if (keyval == 0) return tr("(disabled)");
  std::string text;
  if (modifiers & NOX_SHIFT_MASK) text += "Shft+";
  if (modifiers & NOX_CONTROL_MASK) text += "Ctl+";
  if (modifiers & NOX_MOD1_MASK) text += "Alt+";
  char character[MB_LEN_MAX];
  // Keyval 97 with Control gives "Ctl+a". For a keyval above 255 length is -1, and so it is when
  // wctomb cannot write the character in the locale; the modifiers are still shown then.
  int length = keyval >= 32 && keyval <= 255 ? std::wctomb(character, wchar_t(keyval)) : -1;
  if (length <= 0) return text + tr("(unknown)");
  return text + std::string(character, size_t(length));
}

void show_keystroke(RuxWidget *entry, ilvouint keyval, ilvouint modifiers) {
  rux_entry_set_text(RUX_ENTRY(entry), keystroke_text(keyval, modifiers).c_str());
}

// The entry shows the keystroke even if the device has gone; just the call to the layer is left
// out.
void set_key(KeyRecord *record, ilvouint keyval, ilvouint modifiers) {
  show_keystroke(record->entry, keyval, modifiers);
  if (NoxDeviceInfo *device = current_device(record->inputd))
    nox_input_set_key(device->deviceid, record->index, keyval, NoxModifierType(modifiers));
}

// The modifiers are cut down to the three that keystroke_text can show, so lock keys and pressed
// buttons are not stored with the key.
ilvoint key_pressed(RuxWidget *entry, NoxEventKey *event, KeyRecord *record) {
  set_key(record, event->keyval, event->state & (NOX_SHIFT_MASK | NOX_CONTROL_MASK |
                                                 NOX_MOD1_MASK));
  // Stops the key press here, so that the entry does not also edit its text with it.
  rux_signal_emit_stop_by_name(as_object(entry), "key_press_event");
  return TRUE;
}

void key_cleared(RuxWidget *, KeyRecord *record) { set_key(record, 0, 0); }

void build_keys(RuxInputDialog *inputd, const NoxDeviceInfo *device) {
  drop_page_table(inputd->keys_table);
  inputd->keys_table = new_page_table(inputd->keys_window, ilvouint(device->num_keys), 3);
  for (int i = 0; i < device->num_keys; i++) {
    ilvouint row = ilvouint(i);
    char number[16];
    std::snprintf(number, sizeof number, "%d", i + 1);
    attach(inputd->keys_table, rux_label_new(number), 0, row);

    RuxWidget *entry = rux_entry_new();
    auto *record = ilvo_new(KeyRecord, 1);
    *record = {row, entry, inputd};
    // Ties the record's life to the entry: ilvo_free matches the ilvo_new above and runs when the
    // entry's data is released.
    rux_object_set_data_full(as_object(entry), KEY_RECORD_KEY, record, ilvo_free);
    show_keystroke(entry, device->keys[i].keyval, device->keys[i].modifiers);
    rux_signal_connect(as_object(entry), "key_press_event", RUX_SIGNAL_FUNC(key_pressed),
                       record);
    attach(inputd->keys_table, entry, 1, row, RuxAttachOptions(RUX_EXPAND | RUX_FILL));

    RuxWidget *clear = rux_button_new_with_label(tr("clear"));
    rux_signal_connect(as_object(clear), "clicked", RUX_SIGNAL_FUNC(key_cleared), record);
    attach(inputd->keys_table, clear, 2, row);
  }
}

// ---------------------------------------------------------------------------
// Devices

void show_device(RuxInputDialog *inputd, const NoxDeviceInfo *device) {
  // The id is recorded before the pages are built, so the handlers connected below act on the
  // device now shown.
  inputd->current_device = ilvoint32(device->deviceid);
  build_axes(inputd, device);
  build_keys(inputd, device);
  show_history(inputd->mode_option_menu, device->mode);
}

void device_chosen(RuxWidget *item, ilvopointer data) {
  if (NoxDeviceInfo *device = device_of(ilvouint32(from_data(data))))
    show_device(dialog_of(item), device);
}

RuxWidget *new_scrolled_page(RuxWidget *notebook, const char *title, int width, int height) {
  RuxWidget *page = rux_scrolled_window_new(nullptr, nullptr);
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(page), RUX_POLICY_AUTOMATIC,
                                 RUX_POLICY_AUTOMATIC);
  rux_widget_set_usize(page, width, height);
  rux_notebook_append_page(RUX_NOTEBOOK(notebook), page, rux_label_new(tr(title)));
  rux_widget_show(page);
  return page;
}

// The device menu, the mode menu and the two pages; the first device
// after the core pointer is shown.
void build_device_pages(RuxInputDialog *inputd, RuxWidget *vbox) {
  RuxWidget *device_menu = rux_menu_new();
  const NoxDeviceInfo *first = nullptr;
  for (IlvoList *link = nox_input_list_devices(); link; link = link->next) {
    auto *device = static_cast<NoxDeviceInfo *>(link->data);
    if (device->deviceid == NOX_CORE_POINTER) continue;
    // The first device listed is also the first menu item, so the menu and the pages agree without
    // setting the menu.
    if (!first) first = device;
    menu_item(device_menu, device->name, inputd, RUX_SIGNAL_FUNC(device_chosen),
              as_data(intptr_t(device->deviceid)));
  }

  RuxWidget *row = rux_hbox_new(FALSE, 2);
  rux_box_pack_start(RUX_BOX(vbox), row, FALSE, FALSE, 0);
  rux_widget_show(row);
  pack(row, rux_label_new(tr("Device:")), false, 2);
  RuxWidget *devices = rux_option_menu_new();
  rux_option_menu_set_menu(RUX_OPTION_MENU(devices), device_menu);
  pack(row, devices, true, 2);
  pack(row, rux_label_new(tr("Mode: ")), false, 2);
  RuxWidget *mode_menu = rux_menu_new();
  for (int mode = NOX_MODE_DISABLED; mode <= NOX_MODE_WINDOW; mode++)
    menu_item(mode_menu, tr(mode_labels[mode]), inputd, RUX_SIGNAL_FUNC(mode_chosen),
              as_data(mode));
  inputd->mode_option_menu = rux_option_menu_new();
  rux_option_menu_set_menu(RUX_OPTION_MENU(inputd->mode_option_menu), mode_menu);
  pack(row, inputd->mode_option_menu, false, 2);

  RuxWidget *spacer = rux_hbox_new(FALSE, 2);
  rux_box_pack_start(RUX_BOX(vbox), spacer, FALSE, FALSE, 0);
  rux_widget_show(spacer);
  RuxWidget *separator = rux_hseparator_new();
  rux_box_pack_start(RUX_BOX(vbox), separator, FALSE, FALSE, 0);
  rux_widget_show(separator);
  RuxWidget *notebook = rux_notebook_new();
  pack(vbox, notebook, true, 0);
  inputd->axis_window = new_scrolled_page(notebook, "Axes", 160, 175);
  inputd->keys_window = new_scrolled_page(notebook, "Keys", 200, 175);

  rux_object_set_user_data(as_object(inputd), inputd);
  // Comes last because show_device fills the two pages and sets the mode menu, all created above.
  if (first) show_device(inputd, first);
}

RuxWidget *action_button(RuxInputDialog *inputd, const char *label) {
  RuxWidget *button = rux_button_new_with_label(tr(label));
  RUX_WIDGET_SET_FLAGS(button, RUX_CAN_DEFAULT);
  rux_box_pack_start(RUX_BOX(inputd->dialog.action_area), button, TRUE, TRUE, 0);
  rux_widget_show(button);
  return button;
}

// Clears the fields before anything can read them, then builds one of two bodies. Without an
// extended device the pages and menus stay null, and no handler that would use them is connected.
void inputd_init(ilvopointer object, ilvopointer) {
  RuxInputDialog *inputd = as_inputd(object);
  inputd->axis_table = inputd->keys_table = nullptr;
  inputd->axis_window = inputd->keys_window = inputd->mode_option_menu = nullptr;
  for (RuxWidget *&menu : inputd->axis_menus) menu = nullptr;
  inputd->current_device = 0;
  rux_window_set_title(RUX_WINDOW(inputd), tr("Input"));

  RuxWidget *vbox = rux_vbox_new(FALSE, 4);
  rux_container_set_border_width(RUX_CONTAINER(vbox), 5);
  pack(inputd->dialog.vbox, vbox, true, 0);
  // The count includes the core pointer, so more than one entry means there is a device to
  // configure. The same limit decides below whether Save can be pressed.
  ilvouint count = ilvo_list_length(nox_input_list_devices());
  if (count > 1)
    build_device_pages(inputd, vbox);
  else
    pack(vbox, rux_label_new(tr("No input devices")), true, 0);

  inputd->save_button = action_button(inputd, "Save");
  if (count < 2) rux_widget_set_sensitive(inputd->save_button, FALSE);
  inputd->close_button = action_button(inputd, "Close");
  rux_widget_grab_default(inputd->close_button);
}

RuxObjectClass *parent_class = nullptr;

void inputd_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_INPUT_DIALOG (object));
  parent_class->finalize(object);
}

// Registers both signals with one integer argument, the device id. They run last, so an
// application's ordinary handlers come before the class slot.
void inputd_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_DIALOG));
  inputd_signals[ENABLE_DEVICE] = rux_signal_new(
      "enable_device", RUX_RUN_LAST, object_class->type,
      RUX_SIGNAL_OFFSET(RuxInputDialogClass, enable_device), rux_marshal_none__int,
      RUX_TYPE_NONE, 1, RUX_TYPE_INT);
  inputd_signals[DISABLE_DEVICE] = rux_signal_new(
      "disable_device", RUX_RUN_LAST, object_class->type,
      RUX_SIGNAL_OFFSET(RuxInputDialogClass, disable_device), rux_marshal_none__int,
      RUX_TYPE_NONE, 1, RUX_TYPE_INT);
  rux_object_class_add_signals(object_class, inputd_signals, LAST_SIGNAL);
  object_class->finalize = inputd_finalize;
}

}  // namespace

// Registers the type on the first call and returns the stored id from then on.
RuxType rux_input_dialog_get_type(void) {
  static RuxType inputd_type = 0;
  if (!inputd_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxInputDialog";
    info.object_size = sizeof(RuxInputDialog);
    info.class_size = sizeof(RuxInputDialogClass);
    info.class_init_func = inputd_class_init;
    info.object_init_func = inputd_init;
    inputd_type = rux_type_unique(RUX_TYPE_DIALOG, &info);
  }
  return inputd_type;
}

RuxWidget *rux_input_dialog_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_input_dialog_get_type()));
}
