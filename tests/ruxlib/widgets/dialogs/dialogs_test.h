// What the dialog-widget tests share: a top-level window at the screen's
// origin holding one widget, signal counts, the pointer driven through
// the X server with xdotool, and pixels read back from the server.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <string>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"

namespace dialogstest {

// How often each watched signal ran, by "name".
inline std::map<std::string, int> &counts() {
  static std::map<std::string, int> table;
  return table;
}

inline void count_signal(RuxObject *, ilvopointer name) {
  counts()[static_cast<const char *>(name)]++;
}

inline void watch(RuxWidget *widget, std::initializer_list<const char *> names) {
  for (const char *name : names)
    rux_signal_connect(RUX_OBJECT(widget), name, RUX_SIGNAL_FUNC(count_signal),
                       const_cast<char *>(name));
}

inline int count(const std::string &name) { return counts()[name]; }

// A shown top-level window at 0, 0 whose child is the widget.
inline RuxWidget *show_in_window(RuxWidget *child) {
  RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_container_add(RUX_CONTAINER(window), child);
  rux_widget_set_uposition(window, 0, 0);
  rux_widget_show_all(window);
  EXPECT_TRUE(windowtest::settles(
      [&] { return RUX_WIDGET_MAPPED(child) && nox_window_is_viewable(child->window); }));
  return window;
}

inline void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

// Moves the pointer to x, y inside the window.
inline void point_at(NoxWindow *window, int x, int y) {
  ilvoint ox = 0, oy = 0;
  nox_window_get_origin(window, &ox, &oy);
  windowtest::warp_pointer(ox + x, oy + y);
}

inline void click_at(NoxWindow *window, int x, int y, int clicks = 1) {
  point_at(window, x, y);
  xdotool(clicks == 1 ? "click 1" : "click --repeat 2 --delay 20 1");
}

// Counts the pixels of the window's box whose value is not the given one.
inline int count_other(NoxWindow *window, unsigned long value, int x, int y, int width,
                       int height) {
  nox_flush();
  XImage *image = XGetImage(nox_display, noxtest::xid(window), x, y, unsigned(width),
                            unsigned(height), AllPlanes, ZPixmap);
  if (!image) return -1;
  int n = 0;
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++) n += XGetPixel(image, i, j) != value;
  XDestroyImage(image);
  return n;
}

}  // namespace dialogstest
