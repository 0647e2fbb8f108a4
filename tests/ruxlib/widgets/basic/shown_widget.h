// What the display-widget tests share: a top-level window that shows one
// widget at a forced size, redrawn on demand, and its pixels read back
// from the server.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "ruxlib/core/window_test.h"

namespace showntest {

// The window's pixels, row by row.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned long> data;
  unsigned long at(int x, int y) const { return data[size_t(y * width + x)]; }
  // How many pixels of the box differ from the value.
  int count_other(unsigned long value, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += at(x, y) != value;
    return n;
  }
};

inline Window xid_of(RuxWidget *widget) { return noxtest::xid(widget->window); }

inline Pixels read_pixels(RuxWidget *window) {
  Pixels pixels;
  pixels.width = window->allocation.width;
  pixels.height = window->allocation.height;
  nox_flush();
  XImage *image = XGetImage(nox_display, xid_of(window), 0, 0, unsigned(pixels.width),
                            unsigned(pixels.height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < pixels.height; y++)
    for (int x = 0; x < pixels.width; x++) pixels.data.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

// A shown top-level window whose only child is the widget, forced to
// width x height.
struct Shown {
  RuxWidget *window = nullptr;
  RuxWidget *widget = nullptr;

  Shown(RuxWidget *child, int width, int height) : widget(child) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    rux_widget_set_usize(child, width, height);
    rux_container_add(RUX_CONTAINER(window), child);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles([&] {
      return RUX_WIDGET_MAPPED(child) && child->allocation.width == width &&
             child->allocation.height == height;
    }));
  }
  ~Shown() {
    if (window) rux_widget_destroy(window);
  }
  Shown(const Shown &) = delete;
  Shown &operator=(const Shown &) = delete;

  // Clears the window to its background and draws it again, at once.
  Pixels redraw() {
    windowtest::run_idles();
    XClearWindow(nox_display, xid_of(window));
    rux_widget_draw(window, nullptr);
    return read_pixels(window);
  }
  unsigned long background() const {
    return window->style->bg[RUX_STATE_NORMAL].pixel;
  }
};

}  // namespace showntest
