/* The thread-function table.  The library makes no threads; it only lends
 * callers a mutex through a table that ilvo_thread_init installs.  While
 * ilvo_threads_got_initialized is zero no lock is made, taken or released. */
#ifndef ILVO_THREAD_H
#define ILVO_THREAD_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoMutex IlvoMutex;

typedef struct _IlvoThreadFunctions IlvoThreadFunctions;
struct _IlvoThreadFunctions {
  IlvoMutex *(*mutex_new)(void);
  void (*mutex_lock)(IlvoMutex *mutex);
  ilvoboolean (*mutex_trylock)(IlvoMutex *mutex);
  void (*mutex_unlock)(IlvoMutex *mutex);
  void (*mutex_free)(IlvoMutex *mutex);
};

extern IlvoThreadFunctions ilvo_thread_functions_for_ilvo_mutex;
extern ilvoboolean ilvo_threads_got_initialized;

/* Installs the table (NULL: the library's own, over POSIX mutexes) and
 * raises the flag.  A second call warns and changes nothing. */
void ilvo_thread_init(IlvoThreadFunctions *vtable);

#define ilvo_mutex_new()                                                        \
  (ilvo_threads_got_initialized ? ilvo_thread_functions_for_ilvo_mutex.mutex_new() \
                                : (IlvoMutex *)0)
#define ilvo_mutex_lock(mutex)                                                  \
  do {                                                                          \
    IlvoMutex *ilvo__m = (mutex);                                               \
    if (ilvo_threads_got_initialized && ilvo__m)                                \
      ilvo_thread_functions_for_ilvo_mutex.mutex_lock(ilvo__m);                 \
  } while (0)
#define ilvo_mutex_unlock(mutex)                                                \
  do {                                                                          \
    IlvoMutex *ilvo__m = (mutex);                                               \
    if (ilvo_threads_got_initialized && ilvo__m)                                \
      ilvo_thread_functions_for_ilvo_mutex.mutex_unlock(ilvo__m);               \
  } while (0)
#define ilvo_mutex_trylock(mutex)                                               \
  ((ilvo_threads_got_initialized && (mutex))                                    \
       ? ilvo_thread_functions_for_ilvo_mutex.mutex_trylock(mutex)              \
       : TRUE)
#define ilvo_mutex_free(mutex)                                                  \
  do {                                                                          \
    IlvoMutex *ilvo__m = (mutex);                                               \
    if (ilvo_threads_got_initialized && ilvo__m)                                \
      ilvo_thread_functions_for_ilvo_mutex.mutex_free(ilvo__m);                 \
  } while (0)

ILVO_END_DECLS

#endif /* ILVO_THREAD_H */
