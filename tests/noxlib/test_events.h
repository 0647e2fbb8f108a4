// What the event tests share: synthetic X events sent from a second
// connection, and the events the layer makes of them.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "test_window_peers.h"

namespace noxtest {

struct EventFree {
  void operator()(NoxEvent *event) const { nox_event_free(event); }
};
using EventPtr = std::unique_ptr<NoxEvent, EventFree>;

// Sends the event to a window of the layer's: with no event mask the
// server hands it to the window's creator, whatever window the event
// itself names.  Answers once the layer's connection holds it.  The
// layer's requests go first, so that the window exists by then.
inline void send_from(Peer &peer, Window destination, XEvent xevent) {
  XSync(nox_display, False);
  XSendEvent(peer.display(), destination, False, NoEventMask, &xevent);
  XSync(peer.display(), False);
  XSync(nox_display, False);
}

// Every event the layer can deliver now, in order.
inline std::vector<EventPtr> drain() {
  XSync(nox_display, False);
  std::vector<EventPtr> events;
  while (NoxEvent *event = nox_event_get()) events.emplace_back(event);
  return events;
}

inline std::vector<int> types_of(const std::vector<EventPtr> &events) {
  std::vector<int> types;
  for (const EventPtr &event : events) types.push_back(event->type);
  return types;
}

// The layer's events, without those of the window manager's doings and
// the layer's own house-keeping: only those of the type.
inline std::vector<EventPtr> only(std::vector<EventPtr> events, NoxEventType type) {
  std::vector<EventPtr> kept;
  for (EventPtr &event : events)
    if (event->type == type) kept.push_back(std::move(event));
  return kept;
}

inline XEvent button_press(Window xwindow, Time time, unsigned button = 1, int x = 5, int y = 6) {
  XEvent xevent{};
  XButtonEvent &b = xevent.xbutton;
  b.type = ButtonPress;
  b.window = xwindow;
  b.root = DefaultRootWindow(nox_display);
  b.time = time;
  b.x = x;
  b.y = y;
  b.x_root = x + 100;
  b.y_root = y + 200;
  b.button = button;
  b.same_screen = True;
  return xevent;
}

inline XEvent key_event(int type, Window xwindow, KeySym keysym, unsigned state = 0,
                        Time time = 77) {
  XEvent xevent{};
  XKeyEvent &k = xevent.xkey;
  k.type = type;
  k.display = nox_display;
  k.window = xwindow;
  k.root = DefaultRootWindow(nox_display);
  k.time = time;
  k.state = state;
  k.keycode = keysym ? XKeysymToKeycode(nox_display, keysym) : 0;
  k.same_screen = True;
  return xevent;
}

inline XEvent expose(Window xwindow, int x, int y, int width, int height, int count = 0) {
  XEvent xevent{};
  XExposeEvent &e = xevent.xexpose;
  e.type = Expose;
  e.window = xwindow;
  e.x = x;
  e.y = y;
  e.width = width;
  e.height = height;
  e.count = count;
  return xevent;
}

inline XEvent client_message(Window xwindow, Atom type, int format) {
  XEvent xevent{};
  XClientMessageEvent &c = xevent.xclient;
  c.type = ClientMessage;
  c.window = xwindow;
  c.message_type = type;
  c.format = format;
  return xevent;
}

inline Atom atom(const char *name) { return XInternAtom(nox_display, name, False); }

}  // namespace noxtest
