// A private X server for one test program.
//
// Programs that need X put RUX_TEST_X_SERVER() at file scope (optionally
// with a depth or XServerOptions): the server starts before the first test and stops after
// the last, and DISPLAY names it meanwhile.  Tests that need a second
// server of another depth, or one started in another way, make an XServer
// of their own.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace ruxtest {

// How to start a server; the setters chain, e.g.
// XServerOptions(24, 640, 480).arguments({"-extension", "MIT-SHM"}).
struct XServerOptions {
  explicit XServerOptions(int depth = 24, int width = 1024, int height = 768)
      : depth(depth), width(width), height(height) {}

  XServerOptions &listen_tcp() {
    tcp = true;
    return *this;
  }
  XServerOptions &arguments(std::vector<std::string> extra) {
    extra_arguments = std::move(extra);
    return *this;
  }
  XServerOptions &prefix(std::vector<std::string> command) {
    command_prefix = std::move(command);
    return *this;
  }

  int depth;
  int width;
  int height;
  // Listen on TCP as well as on the local socket ("localhost" + display()).
  bool tcp = false;
  // Added after the usual arguments.
  std::vector<std::string> extra_arguments;
  // A command that runs the server, e.g. {"unshare", "-i"}.
  std::vector<std::string> command_prefix;
};

class XServer {
 public:
  explicit XServer(int depth = 24, int width = 1024, int height = 768);
  explicit XServer(const XServerOptions &options);
  ~XServer();
  XServer(const XServer &) = delete;
  XServer &operator=(const XServer &) = delete;

  // ":N"; empty when the server could not start.
  const std::string &display() const { return display_; }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs the server for the whole program and points DISPLAY at it.
class XServerEnvironment : public ::testing::Environment {
 public:
  explicit XServerEnvironment(int depth = 24) : options_(depth) {}
  explicit XServerEnvironment(const XServerOptions &options) : options_(options) {}
  void SetUp() override;
  void TearDown() override;
  static const std::string &display();

 private:
  XServerOptions options_;
  XServer *server_ = nullptr;
};

}  // namespace ruxtest

#define RUX_TEST_X_SERVER(...)                                           \
  static ::testing::Environment *const rux_test_x_server_environment_ = \
      ::testing::AddGlobalTestEnvironment(new ::ruxtest::XServerEnvironment(__VA_ARGS__))
