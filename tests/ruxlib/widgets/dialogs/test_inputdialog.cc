// The input device dialog: with the core pointer alone, and with devices
// of a test back end that the windowing layer lists and whose hooks record
// what the dialog passes on: the device menu, modes, axes and keys, and a
// device that goes away while the dialog is open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs_test.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using Journal = std::vector<std::string>;
Journal journal;
bool refuse_modes = false;

NoxDeviceInfo *listed(ilvouint32 deviceid) {
  for (IlvoList *link = nox_input_list_devices(); link; link = link->next) {
    auto *device = static_cast<NoxDeviceInfo *>(link->data);
    if (device->deviceid == deviceid) return device;
  }
  return nullptr;
}

// The test back end: it keeps its devices' records up to date, as a real
// one would, and writes each call down.
ilvoint backend_set_mode(ilvouint32 deviceid, NoxInputMode mode) {
  journal.push_back("mode " + std::to_string(deviceid) + " " + std::to_string(mode));
  NoxDeviceInfo *device = listed(deviceid);
  if (refuse_modes || !device) return FALSE;
  device->mode = mode;
  return TRUE;
}

void backend_set_axes(ilvouint32 deviceid, NoxAxisUse *axes) {
  NoxDeviceInfo *device = listed(deviceid);
  std::string entry = "axes " + std::to_string(deviceid);
  for (int i = 0; device && i < device->num_axes; i++) {
    entry += " " + std::to_string(axes[i]);
    device->axes[i] = axes[i];
  }
  journal.push_back(entry);
}

void backend_set_key(ilvouint32 deviceid, ilvouint index, ilvouint keyval,
                     NoxModifierType modifiers) {
  journal.push_back("key " + std::to_string(deviceid) + " " + std::to_string(index) + " " +
                    std::to_string(keyval) + " " + std::to_string(modifiers));
  if (NoxDeviceInfo *device = listed(deviceid)) {
    device->keys[index].keyval = keyval;
    device->keys[index].modifiers = modifiers;
  }
}

constexpr ilvouint32 TABLET = 7, PEN = 8;

// Records as the layer frees them at its exit.
NoxDeviceInfo *add_device(ilvouint32 id, const char *name, NoxInputMode mode,
                          std::vector<NoxAxisUse> axes, std::vector<NoxDeviceKey> keys) {
  auto *device = ilvo_new(NoxDeviceInfo, 1);
  *device = {};
  device->deviceid = id;
  device->name = ilvo_strdup(name);
  device->source = NOX_SOURCE_PEN;
  device->mode = mode;
  device->num_axes = int(axes.size());
  device->axes = ilvo_new(NoxAxisUse, axes.size());
  std::copy(axes.begin(), axes.end(), device->axes);
  device->num_keys = int(keys.size());
  device->keys = ilvo_new(NoxDeviceKey, std::max<size_t>(keys.size(), 1));
  std::copy(keys.begin(), keys.end(), device->keys);
  ilvo_list_append(nox_input_list_devices(), device);
  return device;
}

void remove_device(NoxDeviceInfo *device) {
  ilvo_list_remove(nox_input_list_devices(), device);
  ilvo_free(device->name);
  ilvo_free(device->axes);
  ilvo_free(device->keys);
  ilvo_free(device);
}

void start_backend() {
  ruxtest::start_toolkit();
  nox_input_vtable.set_mode = backend_set_mode;
  nox_input_vtable.set_axes = backend_set_axes;
  nox_input_vtable.set_key = backend_set_key;
  add_device(TABLET, "Tablet", NOX_MODE_DISABLED,
             {NOX_AXIS_X, NOX_AXIS_Y, NOX_AXIS_PRESSURE, NOX_AXIS_XTILT, NOX_AXIS_YTILT},
             {{'a', NoxModifierType(NOX_SHIFT_MASK | NOX_CONTROL_MASK)},
              {0, NoxModifierType(0)},
              {0x233, NoxModifierType(0)},
              {'q', NOX_MOD1_MASK}});
  add_device(PEN, "Pen", NOX_MODE_SCREEN, {NOX_AXIS_X, NOX_AXIS_Y, NOX_AXIS_IGNORE}, {});
  journal.clear();
}

// The item at an index of the option menu's menu.
RuxWidget *item_of(RuxWidget *option_menu, int index) {
  RuxWidget *menu = rux_option_menu_get_menu(RUX_OPTION_MENU(option_menu));
  return static_cast<RuxWidget *>(
      ilvo_list_nth_data(RUX_MENU_SHELL(menu)->children, ilvouint(index)));
}

// The index of the item the option menu shows.
int shown_index(RuxWidget *option_menu) {
  RuxWidget *menu = rux_option_menu_get_menu(RUX_OPTION_MENU(option_menu));
  return ilvo_list_index(RUX_MENU_SHELL(menu)->children, rux_menu_get_active(RUX_MENU(menu)));
}

std::string label_of(RuxWidget *widget) {
  if (RUX_IS_LABEL(widget)) return RUX_LABEL(widget)->label;
  if (RUX_IS_BIN(widget) && RUX_BIN(widget)->child) return label_of(RUX_BIN(widget)->child);
  return "";
}

// The shown item lends its label to the option menu meanwhile.
std::vector<std::string> labels_of(RuxWidget *option_menu) {
  RuxWidget *menu = rux_option_menu_get_menu(RUX_OPTION_MENU(option_menu));
  std::vector<std::string> labels;
  for (IlvoList *link = RUX_MENU_SHELL(menu)->children; link; link = link->next) {
    auto *item = static_cast<RuxWidget *>(link->data);
    labels.push_back(item == RUX_OPTION_MENU(option_menu)->menu_item ? label_of(option_menu)
                                                                     : label_of(item));
  }
  return labels;
}

void choose(RuxWidget *option_menu, int index) {
  rux_menu_item_activate(RUX_MENU_ITEM(item_of(option_menu, index)));
}

// The key entries and "clear" buttons of the Keys page, in key order.
std::vector<RuxWidget *> of_keys_table(RuxInputDialog *inputd, RuxType type) {
  std::vector<RuxWidget *> found;
  for (IlvoList *link = RUX_TABLE(inputd->keys_table)->children; link; link = link->next) {
    auto *child = static_cast<RuxTableChild *>(link->data);
    if (rux_type_is_a(RUX_OBJECT_TYPE(child->widget), type))
      found.insert(found.begin(), child->widget);
  }
  return found;
}

std::string text_of(RuxWidget *entry) { return rux_entry_get_text(RUX_ENTRY(entry)); }

RuxWidget *box_child(RuxWidget *box, int index) {
  auto *child =
      static_cast<RuxBoxChild *>(ilvo_list_nth_data(RUX_BOX(box)->children, ilvouint(index)));
  return child ? child->widget : nullptr;
}

// The device menu stands in the row of the mode menu: "Device:", the
// devices, "Mode: ", the modes.
RuxWidget *device_menu_of(RuxInputDialog *inputd) {
  return box_child(inputd->mode_option_menu->parent, 1);
}

std::vector<int> devices_announced;
void on_enable(RuxInputDialog *, ilvoint deviceid, ilvopointer) {
  devices_announced.push_back(deviceid);
}
void on_disable(RuxInputDialog *, ilvoint deviceid, ilvopointer) {
  devices_announced.push_back(-deviceid);
}

TEST(InputDialog, WithTheCorePointerAloneThereIsNothingToSet) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ASSERT_EQ(ilvo_list_length(nox_input_list_devices()), 1u);
    RuxWidget *widget = rux_input_dialog_new();
    RuxInputDialog *inputd = RUX_INPUT_DIALOG(widget);
    EXPECT_STREQ(RUX_WINDOW(widget)->title, "Input");
    RuxWidget *box = nullptr;
    for (int i = 0; box_child(inputd->dialog.vbox, i); i++)
      if (RUX_IS_VBOX(box_child(inputd->dialog.vbox, i))) box = box_child(inputd->dialog.vbox, i);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(label_of(box_child(box, 0)), "No input devices");
    EXPECT_EQ(box_child(box, 1), nullptr);
    EXPECT_EQ(inputd->axis_window, nullptr);
    EXPECT_EQ(inputd->mode_option_menu, nullptr);
    EXPECT_EQ(label_of(inputd->save_button), "Save");
    EXPECT_FALSE(RUX_WIDGET_SENSITIVE(inputd->save_button));
    EXPECT_EQ(label_of(inputd->close_button), "Close");
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(inputd->close_button));
    rux_widget_show(widget);
    EXPECT_TRUE(windowtest::settles([&] { return RUX_WIDGET_MAPPED(inputd->close_button); }));
    rux_widget_destroy(widget);
  });
}

TEST(InputDialog, DevicesModesAxesAndKeysGoToTheLayer) {
  ruxtest::in_child([] {
    start_backend();
    RuxWidget *widget = rux_input_dialog_new();
    RuxInputDialog *inputd = RUX_INPUT_DIALOG(widget);
    rux_signal_connect(RUX_OBJECT(widget), "enable_device", RUX_SIGNAL_FUNC(on_enable), nullptr);
    rux_signal_connect(RUX_OBJECT(widget), "disable_device", RUX_SIGNAL_FUNC(on_disable), nullptr);
    rux_widget_show(widget);
    EXPECT_TRUE(RUX_WIDGET_SENSITIVE(inputd->save_button));
    EXPECT_EQ(inputd->current_device, ilvoint32(TABLET)) << "the first device besides the pointer";
    EXPECT_EQ(labels_of(inputd->mode_option_menu),
              (std::vector<std::string>{"Disabled", "Screen", "Window"}));
    EXPECT_EQ(shown_index(inputd->mode_option_menu), NOX_MODE_DISABLED);

    // Each use shows the position of its axis; the menus offer "none" and
    // the positions.
    EXPECT_EQ(labels_of(inputd->axis_menus[NOX_AXIS_X]),
              (std::vector<std::string>{"none", "1", "2", "3", "4", "5"}));
    for (int use = NOX_AXIS_X; use <= NOX_AXIS_YTILT; use++)
      EXPECT_EQ(shown_index(inputd->axis_menus[use]), use) << use;

    // Modes: on and off are announced; a refused change shows the old mode.
    choose(inputd->mode_option_menu, NOX_MODE_WINDOW);
    choose(inputd->mode_option_menu, NOX_MODE_WINDOW);
    choose(inputd->mode_option_menu, NOX_MODE_DISABLED);
    EXPECT_EQ(journal, (Journal{"mode 7 2", "mode 7 0"})) << "the same mode twice is one call";
    EXPECT_EQ(devices_announced, (std::vector<int>{int(TABLET), -int(TABLET)}));
    refuse_modes = true;
    choose(inputd->mode_option_menu, NOX_MODE_SCREEN);
    EXPECT_EQ(shown_index(inputd->mode_option_menu), NOX_MODE_DISABLED);
    EXPECT_EQ(devices_announced.size(), 2u);
    refuse_modes = false;
    journal.clear();

    // X and Y keep an axis.
    choose(inputd->axis_menus[NOX_AXIS_X], 0);
    EXPECT_EQ(shown_index(inputd->axis_menus[NOX_AXIS_X]), 1);
    EXPECT_EQ(journal, Journal{});
    // Pressure onto Y tilt's axis: Y tilt moves to pressure's old one.
    choose(inputd->axis_menus[NOX_AXIS_PRESSURE], 5);
    EXPECT_EQ(journal, Journal{"axes 7 1 2 5 4 3"});
    EXPECT_EQ(shown_index(inputd->axis_menus[NOX_AXIS_YTILT]), 3);
    // X onto Y's axis swaps them; X tilt to none leaves its axis unused.
    choose(inputd->axis_menus[NOX_AXIS_X], 2);
    choose(inputd->axis_menus[NOX_AXIS_XTILT], 0);
    EXPECT_EQ(journal, (Journal{"axes 7 1 2 5 4 3", "axes 7 2 1 5 4 3", "axes 7 2 1 5 0 3"}));
    EXPECT_EQ(shown_index(inputd->axis_menus[NOX_AXIS_Y]), 1);
    // X tilt has no axis now, so it may not take X's.
    journal.clear();
    choose(inputd->axis_menus[NOX_AXIS_XTILT], 2);
    EXPECT_EQ(journal, Journal{});
    EXPECT_EQ(shown_index(inputd->axis_menus[NOX_AXIS_XTILT]), 0);
    choose(inputd->axis_menus[NOX_AXIS_XTILT], 4);
    EXPECT_EQ(journal, Journal{"axes 7 2 1 5 4 3"});

    // Keys: what each sends, then a keystroke pressed in an entry.
    std::vector<RuxWidget *> entries = of_keys_table(inputd, RUX_TYPE_ENTRY);
    std::vector<RuxWidget *> clears = of_keys_table(inputd, RUX_TYPE_BUTTON);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(text_of(entries[0]), "Shft+Ctl+a");
    EXPECT_EQ(text_of(entries[1]), "(disabled)");
    EXPECT_EQ(text_of(entries[2]), "(unknown)") << "beyond Latin-1";
    EXPECT_EQ(text_of(entries[3]), "Alt+q");
    EXPECT_EQ(label_of(clears[0]), "clear");
    journal.clear();
    NoxEvent press = {};
    press.key.type = NOX_KEY_PRESS;
    press.key.window = entries[1]->window;
    press.key.keyval = 'z';
    press.key.state = NOX_CONTROL_MASK | NOX_SHIFT_MASK | NOX_BUTTON1_MASK;
    rux_widget_event(entries[1], &press);
    EXPECT_EQ(text_of(entries[1]), "Shft+Ctl+z") << "the key is not typed into the entry";
    rux_button_clicked(RUX_BUTTON(clears[0]));
    EXPECT_EQ(text_of(entries[0]), "(disabled)");
    EXPECT_EQ(journal, (Journal{"key 7 1 122 5", "key 7 0 0 0"}));

    // Another device from the device menu rebuilds both pages for it.
    RuxWidget *devices = device_menu_of(inputd);
    EXPECT_EQ(labels_of(devices), (std::vector<std::string>{"Tablet", "Pen"}));
    RuxWidget *old_table = inputd->axis_table;
    rux_widget_ref(old_table);
    choose(devices, 1);
    EXPECT_EQ(inputd->current_device, ilvoint32(PEN));
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(old_table));
    rux_widget_unref(old_table);
    EXPECT_EQ(shown_index(inputd->mode_option_menu), NOX_MODE_SCREEN);
    EXPECT_EQ(labels_of(inputd->axis_menus[NOX_AXIS_PRESSURE]),
              (std::vector<std::string>{"none", "1", "2", "3"}));
    EXPECT_EQ(shown_index(inputd->axis_menus[NOX_AXIS_PRESSURE]), 0);
    EXPECT_TRUE(of_keys_table(inputd, RUX_TYPE_ENTRY).empty());
    // Y tilt onto the axis pressure took: pressure had none, so now has none.
    journal.clear();
    choose(inputd->axis_menus[NOX_AXIS_PRESSURE], 3);
    choose(inputd->axis_menus[NOX_AXIS_YTILT], 3);
    EXPECT_EQ(journal, (Journal{"axes 8 1 2 3", "axes 8 1 2 5"}));
    EXPECT_EQ(shown_index(inputd->axis_menus[NOX_AXIS_PRESSURE]), 0);
    rux_widget_destroy(widget);
  });
}

TEST(InputDialog, SurvivesADeviceThatGoesAway) {
  ruxtest::in_child([] {
    start_backend();
    RuxWidget *widget = rux_input_dialog_new();
    RuxInputDialog *inputd = RUX_INPUT_DIALOG(widget);
    rux_widget_show(widget);
    std::vector<RuxWidget *> entries = of_keys_table(inputd, RUX_TYPE_ENTRY);
    std::vector<RuxWidget *> clears = of_keys_table(inputd, RUX_TYPE_BUTTON);
    ruxtest::LogCapture log;
    remove_device(listed(TABLET));

    choose(inputd->mode_option_menu, NOX_MODE_SCREEN);
    choose(inputd->axis_menus[NOX_AXIS_PRESSURE], 0);
    choose(inputd->axis_menus[NOX_AXIS_X], 5);
    rux_button_clicked(RUX_BUTTON(clears[3]));
    NoxEvent press = {};
    press.key.type = NOX_KEY_PRESS;
    press.key.window = entries[0]->window;
    press.key.keyval = 'k';
    rux_widget_event(entries[0], &press);
    EXPECT_EQ(journal, Journal{}) << "nothing reaches the layer for a device it no longer has";
    EXPECT_EQ(text_of(entries[0]), "k");
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    // Its menu item is stale: choosing it keeps what is shown.  The other
    // device is still there to choose, and works.
    RuxWidget *devices = device_menu_of(inputd);
    choose(devices, 0);
    EXPECT_EQ(inputd->current_device, ilvoint32(TABLET));
    choose(devices, 1);
    EXPECT_EQ(inputd->current_device, ilvoint32(PEN));
    choose(inputd->mode_option_menu, NOX_MODE_WINDOW);
    EXPECT_EQ(journal, Journal{"mode 8 2"});
    rux_widget_destroy(widget);
  });
}

}  // namespace
