// Test bodies that run in a child process of their own.
//
// The layer opens one display per process and keeps it until the process
// ends, so a test that starts the layer runs in a fresh child: the parent
// forks without ever starting the layer, the child runs the body with the
// usual checks and ends with exit() (so the layer's exit handler runs as
// in a real program), and every failed check of the child is reported in
// the parent.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <noxlib/nox.h>

namespace noxtest {

class PipeReporter : public ::testing::EmptyTestEventListener {
 public:
  explicit PipeReporter(int fd) : fd_(fd) {}
  void OnTestPartResult(const ::testing::TestPartResult &result) override {
    if (!result.failed()) return;
    failed_ = true;
    std::string line = std::string(result.file_name() ? result.file_name() : "?") + ":" +
                       std::to_string(result.line_number()) + ": " + result.message() + "\n";
    for (size_t done = 0; done < line.size();) {
      ssize_t n = write(fd_, line.data() + done, line.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

// How a child ends: after the layer's exit handler (registered later, so
// run first) and before the test framework tears down its objects, which in
// a child would only show up as leaks of the parent's harness.  Under the
// leak checker the check runs here, while those objects are still
// reachable.
inline int child_status = 0;

inline void end_child() {
  std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
  if (__lsan_do_recoverable_leak_check() && child_status == 0) child_status = 23;
#endif
  _exit(child_status);
}

inline void in_child(const std::function<void()> &body) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    auto &listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    auto *reporter = new PipeReporter(fds[1]);
    listeners.Append(reporter);
    std::atexit(end_child);
    body();
    child_status = reporter->failed() ? 1 : 0;
    std::exit(child_status);
  }
  close(fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!report.empty())
    ADD_FAILURE() << "in the child:\n" << report;
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ADD_FAILURE() << "the child ended with status " << status << " (signal "
                  << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
}

// An argument vector the layer may rearrange: the strings live as long as
// the vector, argv[argc] is NULL.
class Args {
 public:
  explicit Args(std::vector<std::string> args) : strings_(std::move(args)) {
    for (std::string &s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
    argc = int(strings_.size());
    argv = pointers_.data();
  }
  Args(const Args &) = delete;
  Args &operator=(const Args &) = delete;

  std::vector<std::string> remaining() const {
    std::vector<std::string> out;
    for (int i = 0; i < argc; i++) out.push_back(argv[i] ? argv[i] : "(null)");
    return out;
  }
  // The string the vector held at position i before the layer moved it.
  char *original(size_t i) { return strings_[i].data(); }

  int argc;
  char **argv;

 private:
  std::vector<std::string> strings_;
  std::vector<char *> pointers_;
};

// Starts the layer on the display; a failure ends the child.
inline void start_layer(const std::string &display, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"noxtest", "--display", display};
  args.insert(args.end(), extra.begin(), extra.end());
  static Args *kept = nullptr;  // the layer may keep pointers into it
  kept = new Args(args);
  if (!nox_init_check(&kept->argc, &kept->argv)) {
    ADD_FAILURE() << "cannot start the layer on " << display;
    child_status = 1;
    std::exit(1);
  }
}

}  // namespace noxtest
