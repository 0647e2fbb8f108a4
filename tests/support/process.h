// Ending the helper processes a test starts (X servers, window managers,
// input-method servers).
#ifndef RUX_TEST_SUPPORT_PROCESS_H
#define RUX_TEST_SUPPORT_PROCESS_H

#include <sys/types.h>

namespace ruxtest {

// Sends SIGTERM and reaps the process; one still running after two seconds
// is killed.  A server may take the signal just before it goes to sleep in
// its poll and then sleep on until its next timer, minutes away.
void end_process(pid_t pid);

}  // namespace ruxtest

#endif
