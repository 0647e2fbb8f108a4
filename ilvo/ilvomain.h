/* The main loop: one process-wide set of event sources, served by any
 * number of nested IlvoMainLoop runs.
 *
 * An iteration prepares the sources in priority order, polls the
 * registered descriptors, checks the sources, and then dispatches only the
 * ready sources of the numerically lowest priority; everything else waits
 * for a later iteration.  Lower numbers are served first:
 *
 *   ILVO_PRIORITY_HIGH          -100
 *   ILVO_PRIORITY_DEFAULT          0   timeouts, descriptor watches
 *   ILVO_PRIORITY_HIGH_IDLE      100
 *   ILVO_PRIORITY_DEFAULT_IDLE   200   idle functions
 *   ILVO_PRIORITY_LOW            300
 *
 * Sources are named by ids that start at 1 and are never reused; removing
 * an id that has already gone answers FALSE and does nothing else.  A
 * callback that answers FALSE removes its source.  A removed source is
 * never dispatched again, not even later in the iteration that removed it;
 * its destroy notifiers run exactly once, as soon as no callback of the
 * source is running any more.
 *
 * While a source is dispatching, nested iterations (from an inner
 * ilvo_main_run, say) pass it over unless it was added with can_recurse.
 *
 * Once the threads are initialised (ilvo_thread_init), the loop's state is
 * guarded by a lock, and a change made from another thread (a source or
 * descriptor added or removed, a loop told to quit) wakes an iteration
 * blocked in poll.  Callbacks always run without that lock held. */
#ifndef ILVO_MAIN_H
#define ILVO_MAIN_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

#define ILVO_PRIORITY_HIGH (-100)
#define ILVO_PRIORITY_DEFAULT (0)
#define ILVO_PRIORITY_HIGH_IDLE (100)
#define ILVO_PRIORITY_DEFAULT_IDLE (200)
#define ILVO_PRIORITY_LOW (300)

/* A point on the monotonic clock that timeouts are measured on. */
typedef struct _IlvoTimeVal IlvoTimeVal;
struct _IlvoTimeVal {
  ilvolong tv_sec;
  ilvolong tv_usec;
};

typedef struct _IlvoMainLoop IlvoMainLoop;

/* A descriptor to poll.  events and revents hold IlvoIOCondition bits
 * (ilvoiochannel.h); the loop fills revents on every iteration that polls
 * the record (error, hang-up and invalid are reported without being
 * asked for) and clears it on the others.  The caller owns the record and
 * keeps it alive while it is registered. */
typedef struct _IlvoPollFD IlvoPollFD;
struct _IlvoPollFD {
  ilvoint fd;
  ilvoushort events;
  ilvoushort revents;
};

/* A timeout or idle function: TRUE keeps it. */
typedef ilvoboolean (*IlvoSourceFunc)(ilvopointer data);

/* A custom source.  prepare answers whether the source is ready before
 * polling, and may lower *timeout (milliseconds, -1 for none) to the time
 * it next needs a look; check answers whether it is ready after polling;
 * dispatch does its work and answers FALSE to remove the source.  Each
 * gets the time of the iteration.  destroy, when set, is called with the
 * source data when the source goes. */
typedef struct _IlvoSourceFuncs IlvoSourceFuncs;
struct _IlvoSourceFuncs {
  ilvoboolean (*prepare)(ilvopointer source_data, IlvoTimeVal *current_time, ilvoint *timeout,
                         ilvopointer user_data);
  ilvoboolean (*check)(ilvopointer source_data, IlvoTimeVal *current_time, ilvopointer user_data);
  ilvoboolean (*dispatch)(ilvopointer source_data, IlvoTimeVal *current_time,
                          ilvopointer user_data);
  IlvoDestroyNotify destroy;
};

/* Loops.  A loop is only a running flag: ilvo_main_run iterates, blocking,
 * until ilvo_main_quit clears it.  Runs may nest. */
IlvoMainLoop *ilvo_main_new(ilvoboolean is_running);
void ilvo_main_run(IlvoMainLoop *loop);
void ilvo_main_quit(IlvoMainLoop *loop);
ilvoboolean ilvo_main_is_running(IlvoMainLoop *loop);
void ilvo_main_destroy(IlvoMainLoop *loop);

/* Whether any source is ready; nothing is dispatched. */
ilvoboolean ilvo_main_pending(void);
/* One iteration, waiting in poll when may_block and nothing is ready yet.
 * Answers whether a source was dispatched. */
ilvoboolean ilvo_main_iteration(ilvoboolean may_block);

/* Adds a source; the funcs record is copied.  Answers its id. */
ilvouint ilvo_source_add(ilvoint priority, ilvoboolean can_recurse, IlvoSourceFuncs *funcs,
                         ilvopointer source_data, ilvopointer user_data, IlvoDestroyNotify notify);
/* Each removes one source (the first in priority order that matches) and
 * answers whether there was one. */
ilvoboolean ilvo_source_remove(ilvouint tag);
ilvoboolean ilvo_source_remove_by_user_data(ilvopointer user_data);
ilvoboolean ilvo_source_remove_by_source_data(ilvopointer source_data);

/* Poll records are polled on the iterations that look at sources of their
 * priority. */
void ilvo_main_add_poll(IlvoPollFD *fd, ilvoint priority);
void ilvo_main_remove_poll(IlvoPollFD *fd);

/* Calls function(data) every interval milliseconds of the monotonic clock,
 * counted from the end of the previous call, for as long as it answers
 * TRUE. */
ilvouint ilvo_timeout_add(ilvouint32 interval, IlvoSourceFunc function, ilvopointer data);
ilvouint ilvo_timeout_add_full(ilvoint priority, ilvouint32 interval, IlvoSourceFunc function,
                               ilvopointer data, IlvoDestroyNotify notify);

/* Calls function(data) on every iteration that serves its priority
 * (ILVO_PRIORITY_DEFAULT_IDLE for ilvo_idle_add), for as long as it
 * answers TRUE. */
ilvouint ilvo_idle_add(IlvoSourceFunc function, ilvopointer data);
ilvouint ilvo_idle_add_full(ilvoint priority, IlvoSourceFunc function, ilvopointer data,
                            IlvoDestroyNotify notify);
/* Removes the first idle function added with that data. */
ilvoboolean ilvo_idle_remove_by_data(ilvopointer data);

ILVO_END_DECLS

#endif /* ILVO_MAIN_H */
