// The thread-function table and the library's own POSIX mutexes.
#include "ilvo/ilvothread.h"

#include <pthread.h>

#include "ilvo/ilvolog.h"
#include "ilvo/ilvomem.h"

// Fills the global table that the mutex macros call through, once, with either the caller's
// functions or the POSIX ones here. This layout belongs to the POSIX functions alone; a caller's
// table may pass its own kind of mutex behind the same pointer type.
struct _IlvoMutex {
  pthread_mutex_t mutex;
};

static IlvoMutex *posix_mutex_new() {
  auto *m = ilvo_new(IlvoMutex, 1);
  pthread_mutex_init(&m->mutex, nullptr);
  return m;
}
static void posix_mutex_lock(IlvoMutex *m) { pthread_mutex_lock(&m->mutex); }
static ilvoboolean posix_mutex_trylock(IlvoMutex *m) {
  return pthread_mutex_trylock(&m->mutex) == 0;
}
static void posix_mutex_unlock(IlvoMutex *m) { pthread_mutex_unlock(&m->mutex); }
static void posix_mutex_free(IlvoMutex *m) {
  pthread_mutex_destroy(&m->mutex);
  ilvo_free(m);
}

// A caller's table without a trylock gets one that waits for the lock:
// the POSIX trylock cannot run on the caller's own mutexes.
static ilvoboolean waiting_trylock(IlvoMutex *m) {
  // Goes through the installed table to reach the caller's own lock function, so this trylock can
  // block and never answers FALSE.
  ilvo_thread_functions_for_ilvo_mutex.mutex_lock(m);
  return TRUE;
}

static const IlvoThreadFunctions posix_functions = {
    posix_mutex_new, posix_mutex_lock, posix_mutex_trylock, posix_mutex_unlock,
    posix_mutex_free};

IlvoThreadFunctions ilvo_thread_functions_for_ilvo_mutex = {nullptr, nullptr, nullptr,
                                                            nullptr, nullptr};
ilvoboolean ilvo_threads_got_initialized = FALSE;

void ilvo_thread_init(IlvoThreadFunctions *vtable) {
  if (ilvo_threads_got_initialized) {
    ilvo_warning("the thread system is already initialized");
    return;
  }
  if (vtable) {
    // mutex_trylock is left out of this check because a missing one is filled in below.
    ilvo_return_if_fail(vtable->mutex_new && vtable->mutex_lock && vtable->mutex_unlock &&
                        vtable->mutex_free);
    // The table is copied, so the caller's structure need not outlive the call.
    ilvo_thread_functions_for_ilvo_mutex = *vtable;
    if (!ilvo_thread_functions_for_ilvo_mutex.mutex_trylock)
      ilvo_thread_functions_for_ilvo_mutex.mutex_trylock = waiting_trylock;
  } else {
    ilvo_thread_functions_for_ilvo_mutex = posix_functions;
  }
  // Raised last, since the macros call through the table as soon as they see the flag.
  ilvo_threads_got_initialized = TRUE;
}
