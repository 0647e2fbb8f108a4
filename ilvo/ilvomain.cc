// The main loop: the process-wide sources and poll records, and the
// iteration that serves them.
//
// One iteration works on a snapshot of the sources it may enter (each held
// by a reference, so that a source removed meanwhile stays readable):
//   1. prepare them in priority order, stopping after the first priority at
//      which one is ready, and note the shortest timeout they ask for;
//   2. poll the records of the priorities still in play (without waiting
//      when something is ready already);
//   3. check the sources of those priorities that were not ready yet;
//   4. dispatch the ready sources of the lowest ready priority, passing
//      over those removed or dispatched elsewhere since the snapshot.
// Every callback runs with the context lock released, so it may add and
// remove sources and run nested iterations.
#include "ilvo/ilvomain.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "ilvo/ilvoiochannel.h"
#include "ilvo/ilvolog.h"
#include "ilvo/ilvostrfuncs.h"
#include "ilvo/ilvothread.h"

static_assert(ILVO_IO_IN == POLLIN && ILVO_IO_PRI == POLLPRI && ILVO_IO_OUT == POLLOUT &&
                  ILVO_IO_ERR == POLLERR && ILVO_IO_HUP == POLLHUP && ILVO_IO_NVAL == POLLNVAL,
              "poll records hand their bits to poll unchanged");

struct _IlvoMainLoop {
  std::atomic<bool> running;
};

namespace {

// Times are microseconds of the monotonic clock.
using Micros = int64_t;

Micros monotonic_now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Micros(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

IlvoTimeVal to_timeval(Micros t) { return {ilvolong(t / 1000000), ilvolong(t % 1000000)}; }

Micros from_timeval(const IlvoTimeVal *t) { return Micros(t->tv_sec) * 1000000 + t->tv_usec; }

// Whole milliseconds from now until the deadline, rounded up so that a wait
// never ends just short of it.
ilvoint millis_until(Micros deadline, Micros now) {
  Micros left = deadline - now;
  if (left <= 0) return 0;
  return ilvoint(std::min<Micros>((left + 999) / 1000, INT_MAX));
}

struct Source {
  ilvouint id;
  ilvoint priority;
  bool can_recurse;
  IlvoSourceFuncs funcs;
  ilvopointer source_data;
  ilvopointer user_data;
  IlvoDestroyNotify notify;
  int refs = 1;         // the source list's, and one per iteration holding it
  int dispatching = 0;  // dispatch calls running now
  ilvouint dispatches = 0;
  bool removed = false;
};

struct PollRecord {
  IlvoPollFD *fd;
  ilvoint priority;
  uint64_t serial;  // tells a record from a later one at the same address
};

struct Candidate {
  Source *source;
  ilvouint dispatches;  // the source's count when the snapshot was taken
  bool ready;
};

// Vectors an iteration works in, kept with their capacity between
// iterations.  Iterations nest (a dispatched function may iterate), so each
// borrows its own, under the context lock, and gives it back emptied.
template <typename T>
class Spares {
 public:
  std::vector<T> borrow() {
    if (spares_.empty()) return {};
    std::vector<T> items = std::move(spares_.back());
    spares_.pop_back();
    return items;
  }
  void give_back(std::vector<T> &items) {
    items.clear();
    spares_.push_back(std::move(items));
  }

 private:
  std::vector<std::vector<T>> spares_;
};

struct Context {
  std::vector<Source *> sources;  // by priority, then by age
  std::vector<PollRecord> polls;  // by priority, then by age
  ilvouint next_id = 1;
  uint64_t next_poll_serial = 1;
  // Iterations between taking their snapshot and returning from poll: a
  // change made meanwhile by another thread must wake them.
  int waiters = 0;
  // Part of every poll set once threads are initialised; written to wake.
  int wake_fd = -1;
  bool wake_fd_failed = false;
  Spares<Candidate> spare_candidates;
  Spares<pollfd> spare_fds;
  Spares<uint64_t> spare_owners;
  // Counts changes of the poll records; with the time and the priority
  // limit of the last poll it tells whether a poll may be left out (see
  // poll_records).
  uint64_t polls_changed = 0;
  uint64_t last_poll_changes = 0;
  bool last_poll_busy = false;
  Micros last_poll = 0;
  ilvoint last_poll_limit = 0;
};

// Never destroyed, so that exit handlers may still remove their sources.
Context &context() {
  static Context *c = new Context;
  return *c;
}

IlvoMutex *context_mutex() {
  if (!ilvo_threads_got_initialized) return nullptr;
  static IlvoMutex *mutex = ilvo_mutex_new();
  return mutex;
}

// Holds the context lock (a no-op before threads are initialised) for its
// lifetime, except while a callback runs through unlocked().
class ContextLock {
 public:
  ContextLock() : mutex_(context_mutex()) { ilvo_mutex_lock(mutex_); }
  ~ContextLock() { ilvo_mutex_unlock(mutex_); }
  ContextLock(const ContextLock &) = delete;
  ContextLock &operator=(const ContextLock &) = delete;

  template <class Call>
  auto unlocked(Call call) {
    struct Relock {
      IlvoMutex *mutex;
      ~Relock() { ilvo_mutex_lock(mutex); }
    } relock{mutex_};
    ilvo_mutex_unlock(mutex_);
    return call();
  }

 private:
  IlvoMutex *mutex_;
};

bool ensure_wake_fd(Context &c) {
  if (c.wake_fd >= 0) return true;
  if (!ilvo_threads_got_initialized || c.wake_fd_failed) return false;
  c.wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (c.wake_fd >= 0) return true;
  c.wake_fd_failed = true;
  ilvo_warning("cannot make the main loop's wake-up descriptor: %s", ilvo_strerror(errno));
  return false;
}

// Makes the next poll return at once, whoever polls.
void post_wake_up(Context &c) {
  if (c.wake_fd < 0) return;
  uint64_t one = 1;
  while (write(c.wake_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// A new snapshot sees every change, so only iterations past theirs need
// waking.
void wake_waiters(Context &c) {
  if (c.waiters > 0) post_wake_up(c);
}

void drain_wake_fd(Context &c) {
  uint64_t count;
  while (read(c.wake_fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void finalize(Source *s) {
  if (s->funcs.destroy) s->funcs.destroy(s->source_data);
  if (s->notify) s->notify(s->user_data);
  delete s;
}

// Drops one reference; the last one runs the notifiers, unlocked.
void release(ContextLock &lock, Source *s) {
  if (--s->refs == 0) lock.unlocked([s] { finalize(s); });
}

void unlink_source(ContextLock &lock, Context &c, Source *s) {
  s->removed = true;
  c.sources.erase(std::find(c.sources.begin(), c.sources.end(), s));
  wake_waiters(c);
  release(lock, s);
}

template <class Matches>
bool remove_first(Matches matches) {
  ContextLock lock;
  Context &c = context();
  auto it = std::find_if(c.sources.begin(), c.sources.end(), matches);
  if (it == c.sources.end()) return false;
  unlink_source(lock, c, *it);
  return true;
}

bool may_enter(const Source *s) { return !s->removed && (s->dispatching == 0 || s->can_recurse); }

// The lowest priority at which a source was found ready; sources and poll
// records of higher numbers cannot be served in this iteration.
struct Readiness {
  bool found = false;
  ilvoint priority = 0;
  bool admits(ilvoint p) const { return !found || p <= priority; }
  void mark(ilvoint p) {
    found = true;
    priority = p;
  }
};

std::vector<Candidate> take_snapshot(Context &c) {
  std::vector<Candidate> candidates = c.spare_candidates.borrow();
  candidates.reserve(c.sources.size());
  for (Source *s : c.sources) {
    if (!may_enter(s)) continue;
    ++s->refs;
    candidates.push_back({s, s->dispatches, false});
  }
  return candidates;
}

void prepare_sources(ContextLock &lock, std::vector<Candidate> &candidates, Micros now,
                     Readiness &ready, ilvoint &timeout) {
  for (Candidate &cand : candidates) {
    Source *s = cand.source;
    if (!ready.admits(s->priority)) break;
    if (s->removed) continue;
    IlvoTimeVal time = to_timeval(now);
    ilvoint wanted = -1;
    bool is_ready = lock.unlocked(
        [&] { return s->funcs.prepare(s->source_data, &time, &wanted, s->user_data); });
    if (is_ready) {
      cand.ready = true;
      ready.mark(s->priority);
    } else if (wanted >= 0 && (timeout < 0 || wanted < timeout)) {
      timeout = wanted;
    }
  }
}

void poll_retrying(std::vector<pollfd> &fds, ilvoint timeout) {
  Micros deadline = monotonic_now() + Micros(std::max(timeout, 0)) * 1000;
  while (poll(fds.data(), fds.size(), timeout) < 0) {
    if (errno != EINTR) {
      ilvo_warning("poll failed: %s", ilvo_strerror(errno));
      for (pollfd &p : fds) p.revents = 0;
      return;
    }
    if (timeout > 0) timeout = millis_until(deadline, monotonic_now());
  }
}

const PollRecord *find_registered(const Context &c, uint64_t serial) {
  auto it = std::find_if(c.polls.begin(), c.polls.end(),
                         [serial](const PollRecord &r) { return r.serial == serial; });
  return it == c.polls.end() ? nullptr : &*it;
}

// Polls the records still in play; from then on a change made elsewhere
// needs no wake-up, since the iteration no longer waits.
//
// While sources keep being ready (a burst of queued X events, say) the poll
// does not wait and only looks for descriptors that became ready meanwhile.
// Within a millisecond of such a poll over the same records, another one
// is left out, the records reading no events, so that a burst costs one
// system call per millisecond instead of one per dispatch.
constexpr Micros kBusyPollInterval = 1000;

void poll_records(ContextLock &lock, Context &c, const Readiness &ready, ilvoint timeout,
                  Micros now) {
  bool busy = ready.found && timeout == 0;
  if (busy && c.last_poll_busy && now - c.last_poll < kBusyPollInterval &&
      c.last_poll_changes == c.polls_changed && c.last_poll_limit == ready.priority) {
    for (PollRecord &r : c.polls) r.fd->revents = 0;
    --c.waiters;
    return;
  }
  c.last_poll_busy = busy;
  c.last_poll = now;
  c.last_poll_changes = c.polls_changed;
  c.last_poll_limit = ready.priority;
  std::vector<pollfd> fds = c.spare_fds.borrow();
  std::vector<uint64_t> owners = c.spare_owners.borrow();
  for (PollRecord &r : c.polls) {
    r.fd->revents = 0;
    if (!ready.admits(r.priority)) continue;
    fds.push_back({r.fd->fd, short(r.fd->events), 0});
    owners.push_back(r.serial);
  }
  bool wakeable = c.wake_fd >= 0;
  if (wakeable) fds.push_back({c.wake_fd, POLLIN, 0});
  if (!fds.empty() || timeout != 0) lock.unlocked([&] { poll_retrying(fds, timeout); });
  --c.waiters;
  for (size_t i = 0; i < owners.size(); ++i)
    if (const PollRecord *r = find_registered(c, owners[i]))
      r->fd->revents = ilvoushort(fds[i].revents);
  if (wakeable && fds.back().revents) drain_wake_fd(c);
  c.spare_fds.give_back(fds);
  c.spare_owners.give_back(owners);
}

void check_sources(ContextLock &lock, std::vector<Candidate> &candidates, Micros now,
                   Readiness &ready) {
  for (Candidate &cand : candidates) {
    Source *s = cand.source;
    if (!ready.admits(s->priority)) break;
    if (s->removed || cand.ready) continue;
    IlvoTimeVal time = to_timeval(now);
    if (lock.unlocked([&] { return s->funcs.check(s->source_data, &time, s->user_data); })) {
      cand.ready = true;
      ready.mark(s->priority);
    }
  }
}

bool dispatch_sources(ContextLock &lock, Context &c, std::vector<Candidate> &candidates, Micros now,
                      const Readiness &ready) {
  bool dispatched = false;
  for (Candidate &cand : candidates) {
    Source *s = cand.source;
    if (!ready.admits(s->priority)) break;
    if (!cand.ready || !may_enter(s) || s->dispatches != cand.dispatches) continue;
    ++s->dispatching;
    ++s->dispatches;
    IlvoTimeVal time = to_timeval(now);
    bool keep =
        lock.unlocked([&] { return s->funcs.dispatch(s->source_data, &time, s->user_data); });
    --s->dispatching;
    dispatched = true;
    if (!keep && !s->removed) unlink_source(lock, c, s);
  }
  return dispatched;
}

bool iterate(bool may_block, bool dispatch) {
  ContextLock lock;
  Context &c = context();
  ensure_wake_fd(c);
  std::vector<Candidate> candidates = take_snapshot(c);
  ++c.waiters;
  Readiness ready;
  ilvoint timeout = may_block ? -1 : 0;
  Micros start = monotonic_now();
  prepare_sources(lock, candidates, start, ready, timeout);
  poll_records(lock, c, ready, ready.found ? 0 : timeout, start);
  Micros now = monotonic_now();
  check_sources(lock, candidates, now, ready);
  bool result = dispatch ? dispatch_sources(lock, c, candidates, now, ready) : ready.found;
  for (Candidate &cand : candidates) release(lock, cand.source);
  c.spare_candidates.give_back(candidates);
  return result;
}

struct Timeout {
  Micros interval;
  Micros expiration;
  IlvoSourceFunc function;
};

ilvoboolean timeout_prepare(ilvopointer data, IlvoTimeVal *now, ilvoint *timeout, ilvopointer) {
  auto *t = static_cast<Timeout *>(data);
  *timeout = millis_until(t->expiration, from_timeval(now));
  return *timeout == 0;
}

ilvoboolean timeout_check(ilvopointer data, IlvoTimeVal *now, ilvopointer) {
  return static_cast<Timeout *>(data)->expiration <= from_timeval(now);
}

ilvoboolean timeout_dispatch(ilvopointer data, IlvoTimeVal *, ilvopointer user_data) {
  auto *t = static_cast<Timeout *>(data);
  if (!t->function(user_data)) return FALSE;
  t->expiration = monotonic_now() + t->interval;
  return TRUE;
}

void timeout_destroy(ilvopointer data) { delete static_cast<Timeout *>(data); }

IlvoSourceFuncs timeout_funcs = {timeout_prepare, timeout_check, timeout_dispatch, timeout_destroy};

struct Idle {
  IlvoSourceFunc function;
};

ilvoboolean idle_prepare(ilvopointer, IlvoTimeVal *, ilvoint *timeout, ilvopointer) {
  *timeout = 0;
  return TRUE;
}

ilvoboolean idle_check(ilvopointer, IlvoTimeVal *, ilvopointer) { return TRUE; }

ilvoboolean idle_dispatch(ilvopointer data, IlvoTimeVal *, ilvopointer user_data) {
  return static_cast<Idle *>(data)->function(user_data);
}

void idle_destroy(ilvopointer data) { delete static_cast<Idle *>(data); }

IlvoSourceFuncs idle_funcs = {idle_prepare, idle_check, idle_dispatch, idle_destroy};

}  // namespace

IlvoMainLoop *ilvo_main_new(ilvoboolean is_running) {
  auto *loop = new IlvoMainLoop;
  loop->running = is_running != FALSE;
  return loop;
}

void ilvo_main_run(IlvoMainLoop *loop) {
  ilvo_return_if_fail(loop != NULL);
  loop->running = true;
  while (loop->running) iterate(true, true);
}

void ilvo_main_quit(IlvoMainLoop *loop) {
  ilvo_return_if_fail(loop != NULL);
  loop->running = false;
  // The loop may have read its flag and be about to take its snapshot, so
  // the wake-up stays posted for its poll.
  ContextLock lock;
  post_wake_up(context());
}

ilvoboolean ilvo_main_is_running(IlvoMainLoop *loop) {
  ilvo_return_val_if_fail(loop != NULL, FALSE);
  return loop->running;
}

void ilvo_main_destroy(IlvoMainLoop *loop) {
  ilvo_return_if_fail(loop != NULL);
  delete loop;
}

ilvoboolean ilvo_main_pending(void) { return iterate(false, false); }

ilvoboolean ilvo_main_iteration(ilvoboolean may_block) { return iterate(may_block, true); }

ilvouint ilvo_source_add(ilvoint priority, ilvoboolean can_recurse, IlvoSourceFuncs *funcs,
                         ilvopointer source_data, ilvopointer user_data, IlvoDestroyNotify notify) {
  ilvo_return_val_if_fail(funcs != NULL, 0);
  ilvo_return_val_if_fail(funcs->prepare && funcs->check && funcs->dispatch, 0);
  ContextLock lock;
  Context &c = context();
  auto *s = new Source{c.next_id++, priority, can_recurse != FALSE, *funcs, source_data,
                       user_data,   notify};
  auto at = std::upper_bound(c.sources.begin(), c.sources.end(), priority,
                             [](ilvoint p, const Source *other) { return p < other->priority; });
  c.sources.insert(at, s);
  wake_waiters(c);
  return s->id;
}

ilvoboolean ilvo_source_remove(ilvouint tag) {
  return remove_first([tag](const Source *s) { return s->id == tag; });
}

ilvoboolean ilvo_source_remove_by_user_data(ilvopointer user_data) {
  return remove_first([user_data](const Source *s) { return s->user_data == user_data; });
}

ilvoboolean ilvo_source_remove_by_source_data(ilvopointer source_data) {
  return remove_first([source_data](const Source *s) { return s->source_data == source_data; });
}

void ilvo_main_add_poll(IlvoPollFD *fd, ilvoint priority) {
  ilvo_return_if_fail(fd != NULL);
  ContextLock lock;
  Context &c = context();
  auto at = std::upper_bound(c.polls.begin(), c.polls.end(), priority,
                             [](ilvoint p, const PollRecord &r) { return p < r.priority; });
  c.polls.insert(at, {fd, priority, c.next_poll_serial++});
  ++c.polls_changed;
  wake_waiters(c);
}

void ilvo_main_remove_poll(IlvoPollFD *fd) {
  ilvo_return_if_fail(fd != NULL);
  ContextLock lock;
  Context &c = context();
  auto it = std::find_if(c.polls.begin(), c.polls.end(),
                         [fd](const PollRecord &r) { return r.fd == fd; });
  if (it == c.polls.end()) return;
  c.polls.erase(it);
  ++c.polls_changed;
  wake_waiters(c);
}

ilvouint ilvo_timeout_add(ilvouint32 interval, IlvoSourceFunc function, ilvopointer data) {
  return ilvo_timeout_add_full(ILVO_PRIORITY_DEFAULT, interval, function, data, NULL);
}

ilvouint ilvo_timeout_add_full(ilvoint priority, ilvouint32 interval, IlvoSourceFunc function,
                               ilvopointer data, IlvoDestroyNotify notify) {
  ilvo_return_val_if_fail(function != NULL, 0);
  Micros period = Micros(interval) * 1000;
  auto *t = new Timeout{period, monotonic_now() + period, function};
  return ilvo_source_add(priority, FALSE, &timeout_funcs, t, data, notify);
}

ilvouint ilvo_idle_add(IlvoSourceFunc function, ilvopointer data) {
  return ilvo_idle_add_full(ILVO_PRIORITY_DEFAULT_IDLE, function, data, NULL);
}

ilvouint ilvo_idle_add_full(ilvoint priority, IlvoSourceFunc function, ilvopointer data,
                            IlvoDestroyNotify notify) {
  ilvo_return_val_if_fail(function != NULL, 0);
  return ilvo_source_add(priority, FALSE, &idle_funcs, new Idle{function}, data, notify);
}

ilvoboolean ilvo_idle_remove_by_data(ilvopointer data) {
  return remove_first([data](const Source *s) {
    return s->funcs.dispatch == idle_dispatch && s->user_data == data;
  });
}
