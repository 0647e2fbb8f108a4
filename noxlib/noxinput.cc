// Input devices: the device list, the back-end hooks, the windows that
// asked for extension events, and the core pointer's motion history.
//
// Only the core pointer is driven here; it is the one device listed and
// its record is static.  Everything a non-core device would need goes
// through nox_input_vtable, whose only filled slot is the core pointer's
// query.  The list of extension-event windows is kept all the same, so that
// a back end finds the windows that want its events.
#include <algorithm>
#include <vector>

#include "noxlib/noxinternal.h"

NoxInputVTable nox_input_vtable{};

namespace {

NoxAxisUse core_pointer_axes[] = {NOX_AXIS_X, NOX_AXIS_Y};

NoxDeviceInfo core_pointer = {
    NOX_CORE_POINTER,  const_cast<ilvochar *>("Core Pointer"), NOX_SOURCE_MOUSE, NOX_MODE_SCREEN,
    TRUE,              2,                                      core_pointer_axes, 0,
    nullptr};

IlvoList *devices = nullptr;

// A window with extension events and the mode it asked for; the words
// after it are a back end's own.
struct InputWindow {
  NoxWindow *window;
  NoxExtensionMode mode;
  ilvoint backend_state[3];
};

std::vector<InputWindow> input_windows;

std::vector<InputWindow>::iterator input_window_of(NoxWindow *window) {
  return std::find_if(input_windows.begin(), input_windows.end(),
                      [&](const InputWindow &input) { return input.window == window; });
}

NoxDeviceInfo *device_of(ilvouint32 deviceid) {
  for (IlvoList *link = devices; link; link = link->next) {
    auto *device = static_cast<NoxDeviceInfo *>(link->data);
    if (device->deviceid == deviceid) return device;
  }
  return nullptr;
}

// The core pointer is the window pointer, with the extras of a mouse.
void core_pointer_query(NoxWindow *window, ilvouint32, ilvodouble *x, ilvodouble *y,
                        ilvodouble *pressure, ilvodouble *xtilt, ilvodouble *ytilt,
                        NoxModifierType *mask) {
  ilvoint wx = 0, wy = 0;
  nox_window_get_pointer(window, &wx, &wy, mask);
  if (x) *x = wx;
  if (y) *y = wy;
  if (pressure) *pressure = 0.5;
  if (xtilt) *xtilt = 0.0;
  if (ytilt) *ytilt = 0.0;
}

// The server's history of the core pointer.  The window may belong to a
// client that is gone, so the request is trapped; it waits for its reply,
// so any error of it arrives inside the trap.
NoxTimeCoord *core_motion_events(NoxWindowPrivate *w, ilvouint32 start, ilvouint32 stop,
                                 ilvoint *nevents) {
  int count = 0;
  nox_error_trap_push();
  XTimeCoord *history = XGetMotionEvents(w->xdisplay, w->xwindow, start, stop, &count);
  bool refused = nox_error_trap_pop() != 0;
  if (!history || refused || count <= 0) {
    if (history) XFree(history);
    return nullptr;
  }
  NoxTimeCoord *coords = ilvo_new(NoxTimeCoord, count);
  for (int i = 0; i < count; i++) {
    coords[i].time = ilvouint32(history[i].time);
    coords[i].x = history[i].x;
    coords[i].y = history[i].y;
    coords[i].pressure = 0.5;
    coords[i].xtilt = 0.0;
    coords[i].ytilt = 0.0;
  }
  XFree(history);
  *nevents = count;
  return coords;
}

void free_device(NoxDeviceInfo *device) {
  ilvo_free(device->name);
  ilvo_free(device->axes);
  ilvo_free(device->keys);
  ilvo_free(device);
}

}  // namespace

void nox_input_init() {
  nox_input_vtable = NoxInputVTable{};
  nox_input_vtable.get_pointer = core_pointer_query;
  // The event translation hands the X events of extension-event windows
  // to the back end through these hooks.
  nox_event_hooks.input = &nox_input_vtable;
  devices = ilvo_list_append(nullptr, &core_pointer);
  nox_input_ignore_core = FALSE;
}

// Every device is switched off before any record is freed: a back end
// may look through the list while it switches one off.
void nox_input_exit() {
  for (IlvoList *link = devices; link; link = link->next) {
    auto *device = static_cast<NoxDeviceInfo *>(link->data);
    if (device != &core_pointer) nox_input_set_mode(device->deviceid, NOX_MODE_DISABLED);
  }
  for (IlvoList *link = devices; link; link = link->next) {
    auto *device = static_cast<NoxDeviceInfo *>(link->data);
    if (device != &core_pointer) free_device(device);
  }
  ilvo_list_free(devices);
  devices = nullptr;
  input_windows.clear();
  input_windows.shrink_to_fit();
}

IlvoList *nox_input_list_devices(void) { return devices; }

void nox_input_set_source(ilvouint32 deviceid, NoxInputSource source) {
  NoxDeviceInfo *noxdev = device_of(deviceid);
  ilvo_return_if_fail(noxdev != NULL);
  noxdev->source = source;
}

ilvoboolean nox_input_set_mode(ilvouint32 deviceid, NoxInputMode mode) {
  if (deviceid == NOX_CORE_POINTER) return FALSE;
  return nox_input_vtable.set_mode ? nox_input_vtable.set_mode(deviceid, mode) : FALSE;
}

void nox_input_set_axes(ilvouint32 deviceid, NoxAxisUse *axes) {
  if (deviceid != NOX_CORE_POINTER && nox_input_vtable.set_axes)
    nox_input_vtable.set_axes(deviceid, axes);
}

void nox_input_set_key(ilvouint32 deviceid, ilvouint index, ilvouint keyval,
                       NoxModifierType modifiers) {
  if (deviceid != NOX_CORE_POINTER && nox_input_vtable.set_key)
    nox_input_vtable.set_key(deviceid, index, keyval, modifiers);
}

NoxTimeCoord *nox_input_motion_events(NoxWindow *window, ilvouint32 deviceid,
                                      ilvouint32 start, ilvouint32 stop,
                                      ilvoint *nevents_return) {
  ilvoint nevents = 0;
  NoxTimeCoord *coords = nullptr;
  if (nevents_return) *nevents_return = 0;
  ilvo_return_val_if_fail(window != NULL, NULL);
  if (nox_window_destroyed(window)) return nullptr;
  if (deviceid == NOX_CORE_POINTER)
    coords = core_motion_events(nox_window_private(window), start, stop, &nevents);
  else if (nox_input_vtable.motion_events)
    coords = nox_input_vtable.motion_events(window, deviceid, start, stop, &nevents);
  if (nevents_return) *nevents_return = coords ? nevents : 0;
  return coords;
}

void nox_input_window_get_pointer(NoxWindow *window, ilvouint32 deviceid, ilvodouble *x,
                                  ilvodouble *y, ilvodouble *pressure, ilvodouble *xtilt,
                                  ilvodouble *ytilt, NoxModifierType *mask) {
  if (nox_input_vtable.get_pointer)
    nox_input_vtable.get_pointer(window, deviceid, x, y, pressure, xtilt, ytilt, mask);
}

void nox_input_set_extension_events(NoxWindow *window, ilvoint mask, NoxExtensionMode mode) {
  ilvo_return_if_fail(window != NULL);
  if (nox_window_destroyed(window)) return;
  const int mode_value = nox_enum_value(mode);
  if (mode_value == NOX_EXTENSION_EVENTS_NONE) mask = 0;

  auto found = input_window_of(window);
  if (mask != 0) {
    // Asking again changes the window's one record.
    if (found != input_windows.end())
      found->mode = mode;
    else
      input_windows.push_back({window, mode, {0, 0, 0}});
    nox_window_private(window)->extension_events = mask;
    nox_window_set_events(window, NoxEventMask(nox_window_get_events(window) |
                                               NOX_ENTER_NOTIFY_MASK));
  } else {
    if (found != input_windows.end()) input_windows.erase(found);
    nox_window_private(window)->extension_events = 0;
  }

  for (IlvoList *link = devices; link; link = link->next) {
    auto *device = static_cast<NoxDeviceInfo *>(link->data);
    if (device == &core_pointer) continue;
    bool wanted = mask != 0 && device->mode != NOX_MODE_DISABLED &&
                  (device->has_cursor || mode_value == NOX_EXTENSION_EVENTS_ALL);
    auto hook = wanted ? nox_input_vtable.enable_window : nox_input_vtable.disable_window;
    if (hook) hook(window, device);
  }
}

void nox_input_window_destroy(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  auto found = input_window_of(window);
  InputWindow *input_window = found != input_windows.end() ? &*found : nullptr;
  ilvo_return_if_fail(input_window != NULL);
  input_windows.erase(found);
}
