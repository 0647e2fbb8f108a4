// The toolkit's hold on the windowing layer's global lock.  Not installed.
#pragma once

#include <thread>

// Takes the global lock (when it exists and threads are initialised) and
// records this thread as its holder, so that a nested main-loop iteration
// run meanwhile releases it; gives it back, with the previous holder
// record, when it goes.  The toolkit's own idle and timeout callbacks run
// inside one.
class RuxGlobalLock {
 public:
  RuxGlobalLock();
  ~RuxGlobalLock();
  RuxGlobalLock(const RuxGlobalLock &) = delete;
  RuxGlobalLock &operator=(const RuxGlobalLock &) = delete;

 private:
  std::thread::id previous_;
};
