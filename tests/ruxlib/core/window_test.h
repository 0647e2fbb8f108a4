// What the top-level window tests share: a window holding one TestLeaf
// whose request the test sets, the window's X geometry and properties as
// xwininfo and xprop report them, and the main loop run until a condition
// holds.
#pragma once

#include "noxlib/test_window_peers.h"
#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

namespace windowtest {

using noxtest::eventually;
using noxtest::kWatch;
using noxtest::output_of;
using showtest::run_idles;
using showtest::TestLeaf;

inline RuxWindow *as_window(RuxWidget *widget) { return reinterpret_cast<RuxWindow *>(widget); }
inline RuxWidget *as_widget(RuxWindow *window) { return reinterpret_cast<RuxWidget *>(window); }

// A top-level window whose visible child asks for width x height.
struct LeafWindow {
  RuxWindow *window;
  RuxWidget *leaf;
};

inline LeafWindow leaf_window(ilvoint16 width, ilvoint16 height,
                              RuxWindowType type = RUX_WINDOW_TOPLEVEL) {
  RuxWidget *window = rux_window_new(type);
  RuxWidget *leaf = showtest::new_leaf(window, 0, 0, 1, 1);
  reinterpret_cast<TestLeaf *>(leaf)->want = {width, height};
  rux_widget_show(leaf);
  return {as_window(window), leaf};
}

inline void want(RuxWidget *leaf, ilvoint16 width, ilvoint16 height) {
  reinterpret_cast<TestLeaf *>(leaf)->want = {width, height};
  rux_widget_queue_resize(leaf);
}

inline Window xid(RuxWindow *window) { return noxtest::xid(as_widget(window)->window); }

// Runs the main loop until the condition holds, at most the bound; true when
// it held.  A check that something does not happen passes kWatch.
template <typename Condition>
bool settles(Condition condition, std::chrono::milliseconds bound = noxtest::kPatience) {
  return eventually(
      [&] {
        run_idles();
        return condition();
      },
      bound);
}

// Runs the main loop until the server has handled every request sent so far
// and the toolkit every event and idle that came of them, including those
// of the requests it sent in turn.  A peer such as xdotool has ended before
// this is called, and its ending syncs its own connection, so what it did
// has reached the server too.
inline void settle() {
  for (int round = 0; round < 1000; round++) {
    XSync(nox_display, False);
    if (!rux_events_pending()) return;
    run_idles();
  }
  ADD_FAILURE() << "the main loop does not settle";
}

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
  bool operator==(const Geometry &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Geometry &g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// The number after the label in xwininfo's report.
inline int field(const std::string &report, const std::string &label) {
  size_t at = report.find(label);
  return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + label.size());
}

// Where the server has the window on the root.
inline Geometry geometry_of(RuxWindow *window) {
  std::string report = noxtest::xwininfo(xid(window), "");
  return {field(report, "Absolute upper-left X:"), field(report, "Absolute upper-left Y:"),
          field(report, "Width:"), field(report, "Height:")};
}

inline std::string normal_hints(RuxWindow *window) {
  return noxtest::xprop(xid(window), "WM_NORMAL_HINTS");
}

inline void warp_pointer(int x, int y) {
  output_of("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

}  // namespace windowtest
