/*
 * Ends a child by polling for its exit, so a quick one costs little waiting.
 */
#include "support/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ruxtest {

void end_process(pid_t pid) {
  // kill() takes -1, the pid of an XServer that failed to start, as every process it may signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int waited_ms = 0; waited_ms < 2000; waited_ms += 10) {
    pid_t ended = waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || ended < 0) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace ruxtest
