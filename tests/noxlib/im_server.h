// The input-method server the tests run on their display (uim-xim), and
// whether it can serve there.
#pragma once

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "test_window_peers.h"

namespace noxtest {

// The input-method server on the test's display, in the locale the
// clients use; stopped when it goes out of scope.
class ImServer {
 public:
  ImServer() {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display().c_str(), 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("uim-xim", "uim-xim", static_cast<char *>(nullptr));
      _exit(127);
    }
  }
  ~ImServer() { stop(); }
  ImServer(const ImServer &) = delete;
  ImServer &operator=(const ImServer &) = delete;

  void stop() {
    if (pid_ <= 0) return;
    ruxtest::end_process(pid_);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

inline void use_the_server_locale() {
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("XMODIFIERS", "@im=uim", 1);
}

// Whether the server starts here and a client can open it: it needs a
// locale it supports.
inline bool server_works() {
  pid_t pid = fork();
  if (pid == 0) {
    use_the_server_locale();
    std::setlocale(LC_ALL, "");
    XSetLocaleModifiers("");
    ImServer server;
    Display *display = XOpenDisplay(noxtest::display().c_str());
    bool opened = false;
    for (int i = 0; display && i < 300 && !opened; i++) {
      if (XIM im = XOpenIM(display, nullptr, nullptr, nullptr)) {
        XCloseIM(im);
        opened = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    server.stop();
    _exit(opened ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#define SKIP_WITHOUT_SERVER()                                                      \
  do {                                                                             \
    if (!server_works()) GTEST_SKIP() << "uim-xim cannot serve this display here"; \
  } while (0)

}  // namespace noxtest
