// What the window tests share: making windows, reading them back through
// the X clients xprop and xwininfo, a second connection that plays another
// client, and a window manager on the test's display.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "layer_child.h"
#include "noxlib/noxinternal.h"
#include "support/process.h"
#include "support/xserver.h"

namespace noxtest {

inline std::string display() { return ruxtest::XServerEnvironment::display(); }

inline NoxWindowPrivate *priv(NoxWindow *window) { return nox_window_private(window); }

inline Window xid(NoxWindow *window) { return priv(window)->xwindow; }

inline XWindowAttributes attributes_of(Window xwindow) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(nox_display, xwindow, &attributes);
  return attributes;
}

// The top level's WM_COLORMAP_WINDOWS list; empty when it has none.
inline std::vector<Window> colormap_windows(Window toplevel) {
  Window *listed = nullptr;
  int count = 0;
  if (!XGetWMColormapWindows(nox_display, toplevel, &listed, &count)) return {};
  std::vector<Window> windows(listed, listed + count);
  XFree(listed);
  return windows;
}

inline std::string hex(Window xwindow) {
  char text[32];
  std::snprintf(text, sizeof text, "%#lx", xwindow);
  return text;
}

// A window of the type at x, y; NULL parent is the root.
inline NoxWindow *make_window(NoxWindow *parent, NoxWindowType type, int x = 0, int y = 0,
                              int width = 50, int height = 40, ilvoint event_mask = 0) {
  NoxWindowAttr attributes{};
  attributes.x = ilvoint16(x);
  attributes.y = ilvoint16(y);
  attributes.width = ilvoint16(width);
  attributes.height = ilvoint16(height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = type;
  attributes.event_mask = event_mask;
  return nox_window_new(parent, &attributes, NOX_WA_X | NOX_WA_Y);
}

// The standard output of a command run on the test's display, once the
// server has handled every request the layer made.
inline std::string output_of(const std::string &command) {
  if (nox_display) nox_flush();
  std::string full = "DISPLAY=" + display() + " " + command + " 2>&1";
  std::string out;
  if (FILE *pipe = popen(full.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline std::string xprop(Window xwindow, const std::string &property) {
  return output_of("xprop -id " + hex(xwindow) + " " + property);
}

inline std::string xwininfo(Window xwindow, const std::string &options) {
  return output_of("xwininfo -id " + hex(xwindow) + " " + options);
}

// Another client on the test's display.
class Peer {
 public:
  Peer() : display_(XOpenDisplay(noxtest::display().c_str())) {}
  ~Peer() {
    if (display_) XCloseDisplay(display_);
  }
  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;

  Display *display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // A mapped window of its own, with the masks selected.
  Window window(int x, int y, int width, int height, long event_mask = 0,
                Window parent = None) {
    Window xwindow = XCreateSimpleWindow(display_, parent ? parent : root(), x, y,
                                         unsigned(width), unsigned(height), 0, 0, 0);
    XSelectInput(display_, xwindow, event_mask);
    XMapWindow(display_, xwindow);
    XSync(display_, False);
    return xwindow;
  }

 private:
  Display *display_;
};

// How long a wait for something that must happen may last: a loaded machine
// running the sanitizers may take seconds for a round trip through a peer,
// and only a failing test waits it out.
constexpr std::chrono::milliseconds kPatience{20000};
// How long a check that something does not happen (a timer that must not
// fire, an answer that must not come) watches for it.
constexpr std::chrono::milliseconds kWatch{2000};

// Waits for the condition, at most the bound; true when it held.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = kPatience) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline Window x_parent(Display *display, Window xwindow) {
  Window root, parent = None, *children = nullptr;
  unsigned n = 0;
  XQueryTree(display, xwindow, &root, &parent, &children, &n);
  if (children) XFree(children);
  return parent;
}

// twm on the test's display for as long as the object lives.  It places
// windows where their programs ask, without asking the user.
class WindowManager {
 public:
  WindowManager() {
    config_ = "/tmp/noxtest-twmrc-" + std::to_string(getpid());
    std::ofstream(config_) << "UsePPosition \"on\"\nRandomPlacement\nNoGrabServer\n";
    pid_ = fork();
    if (pid_ == 0) {
      // Its complaints about missing fonts are no business of the tests.
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("twm", "twm", "-display", noxtest::display().c_str(), "-f", config_.c_str(),
             static_cast<char *>(nullptr));
      _exit(127);
    }
    Peer peer;
    running_ = eventually([&] {
      XWindowAttributes attributes;
      XGetWindowAttributes(peer.display(), peer.root(), &attributes);
      return (attributes.all_event_masks & SubstructureRedirectMask) != 0;
    });
  }
  ~WindowManager() {
    ruxtest::end_process(pid_);
    std::remove(config_.c_str());
  }
  WindowManager(const WindowManager &) = delete;
  WindowManager &operator=(const WindowManager &) = delete;

  bool running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
  std::string config_;
};

}  // namespace noxtest
