// Starts Xvfb on a display it picks itself (-displayfd), so that any number
// of test programs can run side by side without touching the user's display.
#include "support/xserver.h"

#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ruxtest {

XServer::XServer(int depth, int width, int height)
    : XServer(XServerOptions(depth, width, height)) {}

// The command line of a server that reports its display number on fd.
static std::vector<std::string> server_arguments(const XServerOptions &options, int fd) {
  std::vector<std::string> args = options.command_prefix;
  std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) +
                       "x" + std::to_string(options.depth);
  args.insert(args.end(), {"Xvfb", "-displayfd", std::to_string(fd),
                           options.tcp ? "-listen" : "-nolisten", "tcp", "-screen", "0",
                           screen, "-noreset"});
  args.insert(args.end(), options.extra_arguments.begin(), options.extra_arguments.end());
  return args;
}

XServer::XServer(const XServerOptions &options) {
  int fds[2];
  if (pipe(fds) != 0) return;
  std::vector<std::string> args = server_arguments(options, fds[1]);
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    // The server dies with the test program, even when it crashes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      if (!std::getenv("RUX_TEST_XVFB_VERBOSE")) dup2(devnull, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 30000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  display_ = ":" + number;
}

XServer::~XServer() { end_process(pid_); }

static std::string environment_display;

void XServerEnvironment::SetUp() {
  server_ = new XServer(options_);
  ASSERT_TRUE(server_->running()) << "Xvfb did not start";
  environment_display = server_->display();
  setenv("DISPLAY", environment_display.c_str(), 1);
}

void XServerEnvironment::TearDown() {
  delete server_;
  server_ = nullptr;
  unsetenv("DISPLAY");
}

const std::string &XServerEnvironment::display() { return environment_display; }

}  // namespace ruxtest
