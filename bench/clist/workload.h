// What the three column-list workloads share: the rows they fill in, the
// clock and the report line, so that the toolkits' numbers line up.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace workload {

// The row count from the command line (default 100,000).
inline int rows_from(int argc, char **argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  return rows > 0 ? rows : 100000;
}

// The three cells of row i; the first one is scrambled, so that the sort
// has work to do.
inline void cells(int i, char *name, char *number, size_t size) {
  std::snprintf(name, size, "row %010u", unsigned(i) * 2654435761u);
  std::snprintf(number, size, "%d", i);
}

class Steps {
 public:
  explicit Steps(const char *toolkit, int rows) : toolkit_(toolkit), rows_(rows) {}
  void start() { since_ = std::chrono::steady_clock::now(); }
  // Ends the step begun by start() and the next one starts.
  void lap(const char *step) {
    auto now = std::chrono::steady_clock::now();
    std::printf("%-6s %7d rows  %-7s %10.2f ms\n", toolkit_, rows_, step,
                std::chrono::duration<double, std::milli>(now - since_).count());
    std::fflush(stdout);
    since_ = now;
  }

 private:
  const char *toolkit_;
  int rows_;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace workload
