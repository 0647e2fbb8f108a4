// Input devices: the core pointer as the one device, the hooks a back end
// fills, the pointer query, the server's motion history, and the records
// of windows with extension events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/logcapture.h"
#include "test_window_peers.h"

// Checks the input layer against a live X server by standing in for both the X client and the
// device back end. Each test body runs in a child process, so the hooks, devices and flags it
// changes in nox_input_vtable, the device list and nox_input_ignore_core do not reach the next
// test. A body first starts the layer, then puts lambdas in the hook table and makes the public
// calls. The hooks capture nothing, so they leave their results in file-scope variables or in a
// pipe, and the test compares those with what the layer should have passed on.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// The position matters to callers that work out window coordinates from root ones. The flush sends
// the create and map requests on their way before the window is used.
NoxWindow *shown_window(int x, int y) {
  NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, x, y, 200, 200);
  nox_window_show(window);
  nox_flush();
  return window;
}

// An id that is not the core pointer's, so calls with it are meant for the hooks. It shows up as
// the 7 in the recorded strings.
constexpr ilvouint32 TABLET = 7;

// The layer lists one device before a back end adds others, and later tests rely on it being the
// head of the list.
TEST(InputDevices, TheCorePointerIsTheOneDevice) {
  in_child([] {
    start_layer(display());
    IlvoList *devices = nox_input_list_devices();
    ASSERT_EQ(ilvo_list_length(devices), 1u);
    auto *core = static_cast<NoxDeviceInfo *>(devices->data);
    EXPECT_EQ(core->deviceid, 0xFEDCu);
    EXPECT_STREQ(core->name, "Core Pointer");
    EXPECT_EQ(core->source, NOX_SOURCE_MOUSE);
    EXPECT_EQ(core->mode, NOX_MODE_SCREEN);
    EXPECT_TRUE(core->has_cursor);
    ASSERT_EQ(core->num_axes, 2);
    EXPECT_EQ(core->axes[0], NOX_AXIS_X);
    EXPECT_EQ(core->axes[1], NOX_AXIS_Y);
    EXPECT_EQ(core->num_keys, 0);
    EXPECT_EQ(core->keys, nullptr);
    EXPECT_FALSE(nox_input_ignore_core);

    // Of the hooks only the pointer query is there.
    NoxInputVTable empty{};
    // With the one expected hook copied into a zeroed table, the byte comparison fails if any
    // other hook is set, whatever its name.
    empty.get_pointer = nox_input_vtable.get_pointer;
    EXPECT_NE(empty.get_pointer, nullptr);
    EXPECT_EQ(std::memcmp(&empty, &nox_input_vtable, sizeof empty), 0);
  });
}

// What the device hooks were called with.
std::vector<std::string> calls;

// The same three calls are made for the core pointer and for TABLET with the same hooks in place,
// so the empty record of the first round shows that the hooks were passed over, not that they were
// missing.
TEST(InputDevices, SettingsOfTheCorePointerChangeNothing) {
  in_child([] {
    start_layer(display());
    nox_input_vtable.set_mode = [](ilvouint32 id, NoxInputMode mode) -> ilvoint {
      calls.push_back("mode " + std::to_string(id) + " " + std::to_string(mode));
      return TRUE;
    };
    nox_input_vtable.set_axes = [](ilvouint32 id, NoxAxisUse *axes) {
      calls.push_back("axes " + std::to_string(id) + " " + std::to_string(axes[0]));
    };
    nox_input_vtable.set_key = [](ilvouint32 id, ilvouint index, ilvouint keyval,
                                  NoxModifierType modifiers) {
      calls.push_back("key " + std::to_string(id) + " " + std::to_string(index) + " " +
                      std::to_string(keyval) + " " + std::to_string(modifiers));
    };
    // The axes hook records the first entry alone, and NOX_AXIS_PRESSURE prints as 3.
    NoxAxisUse axes[] = {NOX_AXIS_PRESSURE, NOX_AXIS_X};
    EXPECT_FALSE(nox_input_set_mode(NOX_CORE_POINTER, NOX_MODE_WINDOW));
    nox_input_set_axes(NOX_CORE_POINTER, axes);
    nox_input_set_key(NOX_CORE_POINTER, 0, 'a', NOX_SHIFT_MASK);
    EXPECT_TRUE(calls.empty());
    auto *core = static_cast<NoxDeviceInfo *>(nox_input_list_devices()->data);
    EXPECT_EQ(core->mode, NOX_MODE_SCREEN);

    EXPECT_TRUE(nox_input_set_mode(TABLET, NOX_MODE_WINDOW));
    nox_input_set_axes(TABLET, axes);
    nox_input_set_key(TABLET, 2, 'a', NOX_SHIFT_MASK);
    // Read as device 7 set to mode 2 (NOX_MODE_WINDOW), axis use 3 first, then key index 2 given
    // keyval 97, which is 'a', with modifier 1, the shift mask.
    EXPECT_EQ(calls, (std::vector<std::string>{"mode 7 2", "axes 7 3", "key 7 2 97 1"}));

    // A hook may be absent: the setter then reports failure instead of calling through a null
    // pointer.
    nox_input_vtable.set_mode = nullptr;
    EXPECT_FALSE(nox_input_set_mode(TABLET, NOX_MODE_WINDOW));

    // The source, unlike the mode, can be changed for the core pointer. It is written to the
    // record in the device list, which is why the pointer fetched earlier sees it.
    nox_input_set_source(NOX_CORE_POINTER, NOX_SOURCE_PEN);
    EXPECT_EQ(core->source, NOX_SOURCE_PEN);
    ruxtest::LogCapture log;
    // TABLET has hooks here but no record in the device list, so there is nothing to store the
    // source in and the lookup ends in a critical message.
    nox_input_set_source(TABLET, NOX_SOURCE_PEN);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "noxdev != NULL")) << log.dump();
  });
}

TEST(InputDevices, CorePointerQueryReportsAMouse) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = shown_window(100, 100);
    // The window's origin is at 100,100 on the root, so root position 130,150 is 30,50 inside the
    // window.
    XWarpPointer(nox_display, None, nox_root_window, 0, 0, 0, 0, 130, 150);
    nox_flush();
    // The outputs start with values the query must not give back, and the mask with its bits set,
    // so one left unwritten fails its check.
    ilvodouble x = -1, y = -1, pressure = -1, xtilt = -1, ytilt = -1;
    NoxModifierType mask = NOX_MODIFIER_MASK;
    nox_input_window_get_pointer(window, NOX_CORE_POINTER, &x, &y, &pressure, &xtilt, &ytilt,
                                 &mask);
    EXPECT_EQ(x, 30.0);
    EXPECT_EQ(y, 50.0);
    // A core mouse measures neither pressure nor tilt, so callers get the constants 0.5 and 0 for
    // them.
    EXPECT_EQ(pressure, 0.5);
    EXPECT_EQ(xtilt, 0.0);
    EXPECT_EQ(ytilt, 0.0);
    EXPECT_EQ(mask, 0);
    // Each output is optional; a caller passes null for what it does not want.
    nox_input_window_get_pointer(window, NOX_CORE_POINTER, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
  });
}

// xdotool moves the pointer by warping, which the server keeps no history
// of: these are the answers without samples.
TEST(InputDevices, CorePointerHistoryWithoutSamplesIsNull) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = shown_window(100, 100);
    output_of("xdotool mousemove 150 160 mousemove 170 180");
    ilvoint count = -1;
    // The count must be written as well as the null returned, so that a caller may loop over the
    // count without testing the pointer. Starting at -1 shows that it was written.
    EXPECT_EQ(nox_input_motion_events(window, NOX_CORE_POINTER, 0, 1, &count), nullptr);
    EXPECT_EQ(count, 0);

    // A window of another client that is gone is refused, not fatal.
    Peer peer;
    Window theirs = peer.window(0, 0, 10, 10);
    NoxWindow *foreign = nox_window_foreign_new(ilvouint32(theirs));
    ASSERT_NE(foreign, nullptr);
    XDestroyWindow(peer.display(), theirs);
    // The two connections are independent, so the server could serve the layer's query before the
    // peer's destroy. Waiting for the peer's requests to finish makes sure the window is gone by
    // then.
    XSync(peer.display(), False);
    count = -1;
    EXPECT_EQ(nox_input_motion_events(foreign, NOX_CORE_POINTER, 0, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    // Error warnings must be on again after the refused request, or later X errors would go
    // unreported.
    EXPECT_TRUE(nox_error_warnings);
  });
}

TEST(InputDevices, MotionHistoryOfOtherDevicesAndBadWindows) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = shown_window(0, 0);
    ilvoint count = -1;
    // No motion_events hook is set yet, so a device other than the core pointer has no history.
    EXPECT_EQ(nox_input_motion_events(window, TABLET, 0, 0, &count), nullptr);
    EXPECT_EQ(count, 0);

    // Static, because the hook below captures nothing and can use the sample only if it has static
    // storage.
    static NoxTimeCoord sample{5, 1, 2, 0.25, 0.1, 0.2};
    nox_input_vtable.motion_events = [](NoxWindow *, ilvouint32 id, ilvouint32, ilvouint32,
                                        ilvoint *n) -> NoxTimeCoord * {
      if (id != TABLET) return nullptr;
      *n = 1;
      // The caller releases the history with ilvo_free, so the hook must hand out a heap copy and
      // not the static sample itself.
      return static_cast<NoxTimeCoord *>(ilvo_memdup(&sample, sizeof sample));
    };
    NoxTimeCoord *coords = nox_input_motion_events(window, TABLET, 0, 0, &count);
    ASSERT_NE(coords, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(coords[0].pressure, 0.25);
    ilvo_free(coords);

    ruxtest::LogCapture log;
    EXPECT_EQ(nox_input_motion_events(nullptr, NOX_CORE_POINTER, 0, 0, &count), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "window != NULL")) << log.dump();
    // Destroying would otherwise drop the last reference; the extra one keeps the record readable,
    // so the query can be tried on a window that is destroyed but not yet freed.
    nox_window_ref(window);
    nox_window_destroy(window);
    EXPECT_EQ(nox_input_motion_events(window, NOX_CORE_POINTER, 0, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
    nox_window_unref(window);
  });
}

// Asks the server which events this connection has selected on the window. A failed query leaves
// the zeroed structure, so the result is then 0.
long x_event_mask(NoxWindow *window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(nox_display, xid(window), &attributes);
  return attributes.your_event_mask;
}

// The records cannot be seen directly. The test finds them through nox_input_window_destroy, which
// is silent when it removes a record and logs a critical message when the window has none.
TEST(ExtensionEvents, OneRecordPerWindowUntilTheMaskIsZero) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = shown_window(0, 0);
    ruxtest::LogCapture log;

    nox_input_set_extension_events(window, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL);
    EXPECT_EQ(priv(window)->extension_events, NOX_BUTTON_PRESS_MASK);
    // Enter events have to be selected besides the button presses asked for, both in the layer's
    // answer and in the mask held by the server.
    EXPECT_TRUE(nox_window_get_events(window) & NOX_ENTER_NOTIFY_MASK);
    EXPECT_TRUE(x_event_mask(window) & EnterWindowMask);

    // Asked again: the record is updated, not doubled.
    nox_input_set_extension_events(window, NOX_POINTER_MOTION_MASK, NOX_EXTENSION_EVENTS_CURSOR);
    EXPECT_EQ(priv(window)->extension_events, NOX_POINTER_MOTION_MASK);
    nox_input_window_destroy(window);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 0u) << log.dump();
    // The first removal was silent and this one finds nothing. Had the repeated call added a
    // second record, this removal would have succeeded too.
    nox_input_window_destroy(window);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "input_window != NULL")) << log.dump();

    // A zero mask, and the mode NONE with any mask, take the record away.
    for (auto [mask, mode] : {std::pair{0, NOX_EXTENSION_EVENTS_ALL},
                              std::pair{int(NOX_BUTTON_PRESS_MASK), NOX_EXTENSION_EVENTS_NONE}}) {
      // The same message was logged by the step before, so an old entry would satisfy the check
      // below if it stayed.
      log.clear();
      // Puts a record in place first, so that its absence afterwards is the work of the second
      // call.
      nox_input_set_extension_events(window, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL);
      nox_input_set_extension_events(window, mask, mode);
      EXPECT_EQ(priv(window)->extension_events, 0);
      nox_input_window_destroy(window);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "input_window != NULL")) << log.dump();
    }

    // Destroying the window takes its record away too.
    NoxWindow *doomed = shown_window(0, 0);
    nox_input_set_extension_events(doomed, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL);
    // The reference keeps the window's structure alive past its destruction, since its address is
    // still needed to look for the record.
    nox_window_ref(doomed);
    nox_window_destroy(doomed);
    log.clear();
    nox_input_window_destroy(doomed);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "input_window != NULL")) << log.dump();
    nox_window_unref(doomed);

    log.clear();
    nox_input_set_extension_events(nullptr, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "window != NULL")) << log.dump();
    nox_window_ref(window);
    nox_window_destroy(window);
    // On a destroyed window the request is ignored and the mask stays 0.
    nox_input_set_extension_events(window, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL);
    EXPECT_EQ(priv(window)->extension_events, 0);
    nox_window_unref(window);
  });
}

// Set by the configure hook to the window it was given; null means the hook has not run.
NoxWindow *configured = nullptr;

TEST(ExtensionEvents, TranslationHandsTheirEventsToTheBackEnd) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = shown_window(0, 0);
    nox_input_vtable.configure_event = [](XConfigureEvent *, NoxWindow *w) { configured = w; };
    // Builds an X event by hand and passes it straight to the translation, so no server traffic or
    // timing is involved. Returns whether the layer would deliver it.
    auto translated = [&](int type) {
      XEvent xevent{};
      xevent.type = type;
      xevent.xany.window = xid(window);
      xevent.xany.display = nox_display;
      // In a configure event the place of xany.window is taken by the member named event, and
      // window is a field of its own, so both have to be filled.
      if (type == ConfigureNotify) xevent.xconfigure.window = xid(window);
      xevent.xconfigure.width = 10;
      xevent.xconfigure.height = 10;
      NoxEvent event{};
      event.type = NOX_NOTHING;
      bool delivered = nox_event_translate(&event, &xevent);
      // A delivered event holds a reference to its window, which the receiver has to drop.
      if (delivered) nox_window_unref(event.any.window);
      return delivered;
    };

    EXPECT_TRUE(translated(ConfigureNotify));
    // The event is delivered either way; the hook hears of it only once the window has asked for
    // extension events.
    EXPECT_EQ(configured, nullptr);
    nox_input_set_extension_events(window, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL);
    EXPECT_TRUE(translated(ConfigureNotify));
    EXPECT_EQ(configured, window);

    // A back end that reports the buttons itself has the core ones dropped.
    EXPECT_TRUE(translated(ButtonPress));
    nox_input_ignore_core = TRUE;
    EXPECT_FALSE(translated(ButtonPress));
  });
}

// The write end of the pipe the child reports through. It is at file scope because the hook that
// uses it captures nothing and runs again after the test body has returned.
int exit_report_fd = -1;

// A device of a back end, made the way the layer frees it.
NoxDeviceInfo *tablet(NoxInputMode mode) {
  NoxDeviceInfo *device = ilvo_new0(NoxDeviceInfo, 1);
  device->deviceid = TABLET;
  device->name = ilvo_strdup("Tablet");
  device->source = NOX_SOURCE_PEN;
  device->mode = mode;
  device->has_cursor = FALSE;
  device->num_axes = 1;
  device->axes = ilvo_new0(NoxAxisUse, 1);
  device->num_keys = 1;
  device->keys = ilvo_new0(NoxDeviceKey, 1);
  return device;
}

// Two things are checked: which hook a change of mask or mode leads to, and what happens to the
// devices when the child exits. The second comes after the body is over, so it is reported through
// a pipe made before the child starts and read by the parent.
TEST(ExtensionEvents, BackEndDevicesAreEnabledAsTheModeSaysAndReleasedAtExit) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  exit_report_fd = report[1];
  in_child([] {
    start_layer(display());
    NoxWindow *window = shown_window(0, 0);
    NoxDeviceInfo *device = tablet(NOX_MODE_SCREEN);
    // Appending keeps the core pointer at the head, so the layer's own list now contains the
    // device without being told of a new head.
    ilvo_list_append(nox_input_list_devices(), device);
    nox_input_vtable.enable_window = [](NoxWindow *, NoxDeviceInfo *d) -> ilvoint {
      calls.push_back("enable " + std::string(d->name));
      return TRUE;
    };
    nox_input_vtable.disable_window = [](NoxWindow *, NoxDeviceInfo *d) -> ilvoint {
      calls.push_back("disable " + std::string(d->name));
      return TRUE;
    };
    // The back end looks through the devices while it switches one off.
    nox_input_vtable.set_mode = [](ilvouint32 id, NoxInputMode mode) -> ilvoint {
      std::string line = "mode " + std::to_string(id) + " " + std::to_string(mode);
      // Starts at the second link to leave out the core pointer. Reading the names here touches
      // each added device, which requires that none has been freed yet.
      for (IlvoList *link = nox_input_list_devices()->next; link; link = link->next)
        line += std::string(" ") + static_cast<NoxDeviceInfo *>(link->data)->name;
      line += "\n";
      EXPECT_EQ(write(exit_report_fd, line.data(), line.size()), ssize_t(line.size()));
      return TRUE;
    };

    // A device is enabled when three things hold: its own mode is not disabled, the mask is not
    // zero, and it has a cursor or the window asks for all devices. The first case meets them and
    // each later one breaks a single condition.
    struct {
      NoxInputMode device_mode;
      int mask;
      NoxExtensionMode mode;
      const char *call;
    } cases[] = {
        {NOX_MODE_SCREEN, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL, "enable Tablet"},
        // Without a cursor of its own the device is left out in cursor mode.
        {NOX_MODE_SCREEN, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_CURSOR, "disable Tablet"},
        {NOX_MODE_DISABLED, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL, "disable Tablet"},
        {NOX_MODE_SCREEN, 0, NOX_EXTENSION_EVENTS_ALL, "disable Tablet"},
    };
    for (const auto &c : cases) {
      calls.clear();
      device->mode = c.device_mode;
      nox_input_set_extension_events(window, c.mask, c.mode);
      // Comparing the whole vector also shows that just one hook call was made for the one added
      // device.
      EXPECT_EQ(calls, std::vector<std::string>{c.call});
    }
    device->mode = NOX_MODE_SCREEN;
    nox_input_set_extension_events(window, NOX_BUTTON_PRESS_MASK, NOX_EXTENSION_EVENTS_ALL);
    // A second device for the exit handler to switch off.
    NoxDeviceInfo *pen = tablet(NOX_MODE_DISABLED);
    // Its own id, 8, and its own name tell its report line from the tablet's. The name made by
    // tablet() is on the heap and belongs to the record, so it is freed before it is replaced.
    pen->deviceid = TABLET + 1;
    ilvo_free(pen->name);
    pen->name = ilvo_strdup("Pen");
    ilvo_list_append(nox_input_list_devices(), pen);
  });
  // The parent's copy of the write end must go first: a pipe reports its end only when no writer
  // is left, and the loop below would otherwise wait forever.
  close(report[1]);
  std::string reported;
  char buffer[256];
  // One read may return part of the report, so pieces are joined until read gives 0. Both names
  // are expected on both lines, which shows that the tablet was still in the list when the pen was
  // switched off. The pen gets its call although its mode is disabled already.
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, size_t(n));
  close(report[0]);
  // The layer's exit handler switched the devices off before freeing them.
  EXPECT_EQ(reported, "mode 7 0 Tablet Pen\nmode 8 0 Tablet Pen\n");
}

}  // namespace
