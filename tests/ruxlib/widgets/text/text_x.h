// What the text widgets' tests on the server share: the main loop run
// until a condition holds, and peers (xdotool, xclip) run while the loop
// keeps answering them.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "ruxlib/core/toolkit_child.h"

extern char **environ;

namespace texttest {

inline std::string display() { return ruxtest::XServerEnvironment::display(); }

// Runs the loop until done() holds; FALSE after the bound.  It is generous:
// the peers (xdotool, xclip, uim-xim) may be slow on a loaded machine.
inline bool pump_until(const std::function<bool()> &done, int seconds = 20) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (rux_events_pending())
      rux_main_iteration_do(FALSE);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs the main loop for the time given.
inline void pump_for(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  pump_until([&] { return std::chrono::steady_clock::now() >= end; });
}

// Runs a peer while the main loop keeps answering it; gives its output.
inline std::string run_peer(const std::string &command) {
  char path[] = "/tmp/ruxtest-text-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  std::string line = "DISPLAY=" + display() + " " + command + " >" + path + " 2>/dev/null";
  const char *argv[] = {"sh", "-c", line.c_str(), nullptr};
  pid_t pid = 0;
  posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), environ);
  bool ended = pump_until([&] { return waitpid(pid, nullptr, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "the peer did not end: " << command;
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream out;
  out << file.rdbuf();
  unlink(path);
  return out.str();
}

}  // namespace texttest
