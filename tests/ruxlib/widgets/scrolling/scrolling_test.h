// What the value-widget tests share: adjustments, value_changed counting,
// key presses handed to a widget, and the pointer driven through the
// server onto a part window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ruxlib/core/window_test.h"
#include "ruxlib/widgets/basic/shown_widget.h"

namespace scrolltest {

inline RuxAdjustment *adjustment(float value, float lower, float upper, float step, float page,
                                 float page_size) {
  return reinterpret_cast<RuxAdjustment *>(
      rux_adjustment_new(value, lower, upper, step, page, page_size));
}

// Counts the adjustment's "value_changed" emissions.
struct ValueWatch {
  int count = 0;
  explicit ValueWatch(RuxAdjustment *adj) {
    rux_signal_connect(reinterpret_cast<RuxObject *>(adj), "value_changed",
                       RUX_SIGNAL_FUNC(+[](RuxAdjustment *, ilvopointer data) {
                         ++static_cast<ValueWatch *>(data)->count;
                       }),
                       this);
  }
};

inline void press_key(RuxWidget *widget, unsigned keyval, unsigned state = 0) {
  NoxEvent event = {};
  event.key.type = NOX_KEY_PRESS;
  event.key.window = widget->window;
  event.key.keyval = keyval;
  event.key.state = state;
  rux_widget_event(widget, &event);
}

// Destroys a widget that never had a parent.
inline void discard(RuxWidget *widget) {
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

inline void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

// Moves the pointer to (x, y) inside the window.
inline void point_into(NoxWindow *window, int x, int y) {
  ilvoint ox = 0, oy = 0;
  nox_window_get_origin(window, &ox, &oy);
  windowtest::warp_pointer(ox + x, oy + y);
}

// Runs the main loop for a while, whatever happens.
inline void run_for(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    windowtest::run_idles();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline int x_of(NoxWindow *window) {
  ilvoint x = 0, y = 0;
  nox_window_get_position(window, &x, &y);
  return x;
}

}  // namespace scrolltest
