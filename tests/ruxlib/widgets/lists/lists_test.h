// What the list and tree tests share: a shown top-level window at the
// screen's corner holding one widget, real pointer and key input through
// xdotool, and a journal of the signals the widgets emit.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "ruxlib/core/window_test.h"

namespace liststest {

inline std::vector<std::string> journal;

inline void note(RuxObject *, ilvopointer what) {
  journal.push_back(static_cast<const char *>(what));
}

inline int count(const std::string &entry) {
  int n = 0;
  for (const std::string &e : journal) n += e == entry;
  return n;
}

inline void record(RuxWidget *widget, const char *signal, const char *entry) {
  rux_signal_connect(RUX_OBJECT(widget), signal, RUX_SIGNAL_FUNC(note), const_cast<char *>(entry));
}

inline void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

// Puts the pointer at dx, dy inside the widget's own window.
inline void point_into(RuxWidget *widget, int dx, int dy) {
  ilvoint x = 0, y = 0;
  nox_window_get_origin(widget->window, &x, &y);
  windowtest::warp_pointer(x + dx, y + dy);
}

// Lets the server and the toolkit handle everything sent so far: xdotool's
// clicks and keys, and what the toolkit does about them.
inline void drain() { windowtest::settle(); }

// A shown top-level window at (0, 0) whose only child is the widget, with
// the keyboard focus.
struct Shown {
  RuxWidget *window;
  explicit Shown(RuxWidget *child) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    rux_widget_set_uposition(window, 0, 0);
    rux_container_add(RUX_CONTAINER(window), child);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] {
      return RUX_WIDGET_MAPPED(child) && nox_window_is_viewable(child->window);
    }));
    XSetInputFocus(nox_display, noxtest::xid(window->window), RevertToParent, CurrentTime);
    drain();
  }
  ~Shown() { rux_widget_destroy(window); }
  Shown(const Shown &) = delete;
  Shown &operator=(const Shown &) = delete;
};

}  // namespace liststest
