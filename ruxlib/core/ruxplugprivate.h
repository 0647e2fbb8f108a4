// What the plug and the socket share: the X ids behind window records and
// the synthetic events they send each other.  Not installed.
#pragma once

#include <X11/Xlib.h>

#include "noxlib/noxrecords.h"

// The private focus-in mode by which a plug asks its socket for the focus.
constexpr int RUX_PLUG_FOCUS_REQUEST_MODE = 20;

inline Window rux_plug_xid(NoxWindow *window) {
  return window ? Window(nox_window_private(window)->xwindow) : None;
}

// Sends the event to the client that made the window, inside an error
// trap: the window may belong to another program and be gone already.
inline void rux_plug_send_event(Window target, XEvent *event) {
  nox_error_trap_push();
  XSendEvent(nox_display, target, False, NoEventMask, event);
  nox_flush();
  nox_error_trap_pop();
}

// A key press as one side of the embedding sends it to the other.
inline void rux_plug_send_key(Window target, ilvouint32 time, ilvouint state, ilvouint keyval) {
  XEvent event = {};
  event.xkey.type = KeyPress;
  event.xkey.display = nox_display;
  event.xkey.window = target;
  event.xkey.root = nox_root_window;
  event.xkey.time = time;
  event.xkey.state = state;
  event.xkey.keycode = XKeysymToKeycode(nox_display, keyval) & 0xff;
  event.xkey.same_screen = True;
  rux_plug_send_event(target, &event);
}

// Hands the X focus to the window, which may be another program's.
inline void rux_plug_set_input_focus(Window target, ilvouint32 time) {
  nox_error_trap_push();
  XSetInputFocus(nox_display, target, RevertToParent, time);
  nox_flush();
  nox_error_trap_pop();
}
