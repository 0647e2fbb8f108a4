// The main loop: priorities, removal, nesting, timeouts and poll records.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The loop is process-wide: each test removes whatever it left, so that no
// source of one test runs in the next.  Data that a source left behind
// still points at is made with make(), which keeps it until then.
class MainLoopTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so what make() returned is still alive when
  // the notifiers run. Ids of sources that have already gone only answer FALSE.
  void TearDown() override {
    for (ilvouint id : ids_) ilvo_source_remove(id);
  }
  // Hands the id back so that a call which adds a source can be wrapped in place.
  ilvouint track(ilvouint id) {
    ids_.push_back(id);
    return id;
  }
  template <class T>
  T &make() {
    // Stored as shared_ptr<void>, which still destroys the object as a T, so one vector can hold
    // different types. Growth of the vector moves the pointers and not the objects, so the
    // returned reference stays valid.
    auto held = std::make_shared<T>();
    held_.push_back(held);
    return *held;
  }

 private:
  std::vector<ilvouint> ids_;
  std::vector<std::shared_ptr<void>> held_;
};

// An idle or timeout that appends its name to a shared log.
struct Named {
  std::vector<std::string> *log;
  std::string name;
  int runs_left = 1;  // answers TRUE until this reaches 0
  int notified = 0;
};

// With runs_left at 3 the answers are TRUE, TRUE, FALSE, which makes three calls. The default of 1
// gives a single call.
ilvoboolean log_name(ilvopointer data) {
  auto *n = static_cast<Named *>(data);
  n->log->push_back(n->name);
  return --n->runs_left > 0;
}

void count_notify(ilvopointer data) { ++static_cast<Named *>(data)->notified; }

// What each iteration dispatched, until one dispatches nothing.
std::vector<std::string> iterations(std::vector<std::string> &log) {
  // Clears the log before each iteration, so a round holds only what that iteration ran. Names
  // from one iteration are joined with "+", as in "default-a+default-b". The guard ends the loop
  // after 100 rounds if a source does not finish.
  std::vector<std::string> rounds;
  for (int guard = 0; guard < 100; ++guard) {
    log.clear();
    if (!ilvo_main_iteration(FALSE)) break;
    std::string round;
    for (const std::string &name : log) round += (round.empty() ? "" : "+") + name;
    rounds.push_back(round);
  }
  return rounds;
}

TEST_F(MainLoopTest, OnlyTheLowestReadyPriorityIsServed) {
  std::vector<std::string> log;
  struct {
    const char *name;
    ilvoint priority;
  } table[] = {{"low", ILVO_PRIORITY_LOW},
               {"idle", ILVO_PRIORITY_DEFAULT_IDLE},
               {"redraw", 120},
               {"default-a", ILVO_PRIORITY_DEFAULT},
               {"resize", 110},
               {"high", ILVO_PRIORITY_HIGH},
               {"default-b", ILVO_PRIORITY_DEFAULT},
               {"high-idle", ILVO_PRIORITY_HIGH_IDLE}};
  std::vector<Named> named;
  // The sources keep the address of their element. Without the reservation a later push_back could
  // move the elements and leave those addresses dangling.
  named.reserve(ILVO_N_ELEMENTS(table));
  for (auto &row : table) {
    named.push_back({&log, row.name});
    track(ilvo_idle_add_full(row.priority, log_name, &named.back(), count_notify));
  }
  // Lower numbers go first, so 110 runs before 120. Eight sources give seven rounds, because only
  // the two at the default priority share an iteration.
  std::vector<std::string> expected = {
      "high", "default-a+default-b", "high-idle", "resize", "redraw", "idle", "low"};
  EXPECT_EQ(iterations(log), expected);
  for (Named &n : named) EXPECT_EQ(n.notified, 1) << n.name;
}

// The idle function is added first, yet the timeout runs first. With an interval of 0 both are
// ready at once, so only their default priorities decide.
TEST_F(MainLoopTest, DefaultPrioritiesOfIdleAndTimeout) {
  std::vector<std::string> log;
  Named idle{&log, "idle"}, timeout{&log, "timeout"};
  track(ilvo_idle_add(log_name, &idle));
  track(ilvo_timeout_add(0, log_name, &timeout));
  std::vector<std::string> expected = {"timeout", "idle"};
  EXPECT_EQ(iterations(log), expected);
}

// Three rounds come from the answers TRUE, TRUE and FALSE. The notifier runs on the last one, and
// removing the id afterwards must not run it again.
TEST_F(MainLoopTest, TrueKeepsASourceAndFalseRemovesItOnce) {
  std::vector<std::string> log;
  Named n{&log, "n", 3};
  ilvouint id = track(ilvo_idle_add_full(ILVO_PRIORITY_DEFAULT_IDLE, log_name, &n, count_notify));
  EXPECT_EQ(iterations(log).size(), 3u);
  EXPECT_EQ(n.notified, 1);
  EXPECT_FALSE(ilvo_source_remove(id));
  EXPECT_EQ(n.notified, 1);
}

// An id that was removed, the id 0 and one not yet given out are all answered with FALSE and
// without a log message. A later source gets a higher id, so an old id does not come to name a new
// source.
TEST_F(MainLoopTest, IdsGrowAndGoneIdsAreHarmless) {
  ruxtest::LogCapture captured;
  std::vector<std::string> log;
  Named n{&log, "n"};
  ilvouint first = ilvo_idle_add_full(0, log_name, &n, count_notify);
  EXPECT_TRUE(ilvo_source_remove(first));
  EXPECT_FALSE(ilvo_source_remove(first));
  EXPECT_FALSE(ilvo_source_remove(0));
  EXPECT_FALSE(ilvo_source_remove(first + 100000));
  EXPECT_EQ(n.notified, 1);
  ilvouint second = track(ilvo_idle_add(log_name, &n));
  EXPECT_GT(second, first);
  EXPECT_EQ(captured.count(ILVO_LOG_LEVEL_CRITICAL | ILVO_LOG_LEVEL_WARNING), 0u)
      << captured.dump();
}

TEST(MainLoopDeathTest, TheFirstIdIsOne) {
  // A fresh process, so that no earlier test has taken ids.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto first_id = [] {
    return ilvo_idle_add([](ilvopointer) -> ilvoboolean { return FALSE; }, nullptr);
  };
  // The result travels as an exit code, because an expectation that failed in the child would not
  // be counted in this process.
  EXPECT_EXIT(std::exit(first_id() == 1 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Sources that act on each other from inside their callbacks.
struct Actor {
  ilvouint id = 0;
  ilvouint victim = 0;  // removed by this actor's callback when set
  bool remove_self = false;
  ilvoboolean answer = TRUE;
  int calls = 0;
  int notified = 0;
  // Holds the notifier count as seen from inside the callback; -1 means that the callback did not
  // run.
  int notified_during_call = -1;
};

// The count is copied after the removals, so a notifier that ran too early, while this callback
// still uses its data, shows up as 1 instead of 0.
ilvoboolean act(ilvopointer data) {
  auto *a = static_cast<Actor *>(data);
  ++a->calls;
  if (a->victim) ilvo_source_remove(a->victim);
  if (a->remove_self) {
    EXPECT_TRUE(ilvo_source_remove(a->id));
  }
  a->notified_during_call = a->notified;
  return a->answer;
}

void actor_notify(ilvopointer data) { ++static_cast<Actor *>(data)->notified; }

// Keeps the new id in the actor, since remove_self needs it and other actors name their victim by
// it.
ilvouint add_actor(Actor &a, ilvoint priority = ILVO_PRIORITY_DEFAULT_IDLE) {
  a.id = ilvo_idle_add_full(priority, act, &a, actor_notify);
  return a.id;
}

TEST_F(MainLoopTest, ASourceRemovedByAnotherIsNotDispatched) {
  Actor &first = make<Actor>(), &second = make<Actor>(), &third = make<Actor>();
  track(add_actor(first));
  track(add_actor(second));
  track(add_actor(third));
  // The victim can be set only now, as its id exists once it has been added. All three are ready
  // at the same priority, so second is removed while it waits for its turn in the same iteration.
  first.victim = second.id;
  EXPECT_TRUE(ilvo_main_iteration(FALSE));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(second.notified, 1);
  EXPECT_EQ(third.calls, 1);
}

TEST_F(MainLoopTest, SelfRemovalNotifiesOnceAfterTheCallback) {
  // Whichever answer the callback gives after removing itself, the source must go and be notified
  // once. FALSE asks for a removal that has already happened, and TRUE must not bring the source
  // back.
  for (ilvoboolean answer : {ilvoboolean(TRUE), ilvoboolean(FALSE)}) {
    Actor a;
    a.remove_self = true;
    a.answer = answer;
    track(add_actor(a));
    EXPECT_TRUE(ilvo_main_iteration(FALSE));
    EXPECT_EQ(a.notified_during_call, 0) << "data freed under the running callback";
    EXPECT_EQ(a.notified, 1) << "answer " << answer;
    EXPECT_FALSE(ilvo_main_iteration(FALSE));
    EXPECT_EQ(a.calls, 1);
  }
}

TEST_F(MainLoopTest, ANestedIterationTakesOverAReadySource) {
  // The second idle, dispatched by the nested iteration, is not dispatched
  // again by the outer iteration on its stale readiness.
  Actor nested;
  // Runs one iteration from inside the callback. This source is still in its own call and is not
  // entered again, so its count stays at 1.
  auto nest = [](ilvopointer data) -> ilvoboolean {
    ++static_cast<Actor *>(data)->calls;
    ilvo_main_iteration(FALSE);
    return FALSE;
  };
  track(ilvo_idle_add(nest, &nested));
  // Answers TRUE and so stays in the loop after the nested iteration has run it. A count of 2
  // would mean that the outer iteration ran it again.
  Actor &other = make<Actor>();
  track(add_actor(other));
  EXPECT_TRUE(ilvo_main_iteration(FALSE));
  EXPECT_EQ(nested.calls, 1);
  EXPECT_EQ(other.calls, 1);
}

// One address is the data of an idle function and of a timeout, so each kind of removal has to
// choose between them. No iteration runs here, and the sources go by removal alone.
TEST_F(MainLoopTest, RemovalByData) {
  int shared = 0;
  auto keep = [](ilvopointer) -> ilvoboolean { return TRUE; };
  ilvouint idle = track(ilvo_idle_add(keep, &shared));
  ilvouint timeout = track(ilvo_timeout_add(100000, keep, &shared));
  // Only idle functions count for the idle call.
  EXPECT_TRUE(ilvo_idle_remove_by_data(&shared));
  EXPECT_FALSE(ilvo_idle_remove_by_data(&shared));
  EXPECT_FALSE(ilvo_source_remove(idle));
  // The first source in priority order goes: the timeout at 0, not the
  // later idle at 200.
  ilvouint idle2 = track(ilvo_idle_add(keep, &shared));
  EXPECT_TRUE(ilvo_source_remove_by_user_data(&shared));
  EXPECT_FALSE(ilvo_source_remove(timeout));
  EXPECT_TRUE(ilvo_source_remove(idle2));
  EXPECT_FALSE(ilvo_source_remove_by_user_data(&shared));
}

// A custom source that is always ready and records its notifiers.
struct Custom {
  int dispatches = 0;
  int depth = 0;
  int reentries = 0;
  int source_destroyed = 0;
  int user_notified = 0;
  IlvoMainLoop *inner = nullptr;
};

// Reports readiness without touching the time-out argument, so a source using it is ready whenever
// the loop asks.
ilvoboolean always_ready(ilvopointer, IlvoTimeVal *, ilvoint *, ilvopointer) { return TRUE; }
ilvoboolean always_check(ilvopointer, IlvoTimeVal *, ilvopointer) { return TRUE; }
void custom_destroy(ilvopointer source_data) {
  ++static_cast<Custom *>(source_data)->source_destroyed;
}
void custom_notify(ilvopointer user_data) { ++static_cast<Custom *>(user_data)->user_notified; }

// Counts on the source data and answers TRUE, so the source stays until a test removes it.
ilvoboolean count_dispatch(ilvopointer source_data, IlvoTimeVal *, ilvopointer) {
  ++static_cast<Custom *>(source_data)->dispatches;
  return TRUE;
}

TEST_F(MainLoopTest, ACustomSourceRunsBothNotifiersOnRemovalBySourceData) {
  // The table lives on the stack, so the source must be gone before the test returns; the removal
  // by source data sees to that.
  IlvoSourceFuncs funcs = {always_ready, always_check, count_dispatch, custom_destroy};
  Custom source_side, user_side;
  track(ilvo_source_add(0, FALSE, &funcs, &source_side, &user_side, custom_notify));
  EXPECT_TRUE(ilvo_main_pending());
  EXPECT_EQ(source_side.dispatches, 0) << "pending dispatches nothing";
  EXPECT_TRUE(ilvo_main_iteration(FALSE));
  EXPECT_EQ(source_side.dispatches, 1);
  // The user data is not accepted as source data. The call must find nothing and leave the source
  // for the next line.
  EXPECT_FALSE(ilvo_source_remove_by_source_data(&user_side));
  EXPECT_TRUE(ilvo_source_remove_by_source_data(&source_side));
  EXPECT_EQ(source_side.source_destroyed, 1);
  EXPECT_EQ(user_side.user_notified, 1);
  // Each notifier got its own pointer: had they been swapped, one of these two counters would be
  // above 0.
  EXPECT_EQ(source_side.user_notified + user_side.source_destroyed, 0);
  EXPECT_FALSE(ilvo_main_pending());
  EXPECT_FALSE(ilvo_main_iteration(FALSE));
}

// Dispatch runs an inner loop the first time; later calls only count
// themselves as re-entries.
ilvoboolean nesting_dispatch(ilvopointer source_data, IlvoTimeVal *, ilvopointer) {
  auto *c = static_cast<Custom *>(source_data);
  // A depth above 0 means that the inner loop below is running and has entered this source again.
  // TRUE keeps the source alive while its first call is still on the stack.
  if (c->depth > 0) {
    ++c->reentries;
    return TRUE;
  }
  ++c->depth;
  // Returns once another source quits the inner loop. Only then does the depth fall back to 0, and
  // FALSE removes the source.
  ilvo_main_run(c->inner);
  --c->depth;
  return FALSE;
}

TEST_F(MainLoopTest, NestedLoopsReenterOnlySourcesThatMayRecurse) {
  // In both rounds the inner loop ends on its first iteration through quit_inner. A source that
  // may recurse shares that iteration and counts one re-entry; one that may not is passed over and
  // counts none.
  for (ilvoboolean can_recurse : {ilvoboolean(FALSE), ilvoboolean(TRUE)}) {
    IlvoSourceFuncs funcs = {always_ready, always_check, nesting_dispatch, custom_destroy};
    Custom c;
    c.inner = ilvo_main_new(FALSE);
    track(ilvo_source_add(0, can_recurse, &funcs, &c, nullptr, nullptr));
    auto quit_inner = [](ilvopointer loop) -> ilvoboolean {
      ilvo_main_quit(static_cast<IlvoMainLoop *>(loop));
      return FALSE;
    };
    track(ilvo_idle_add_full(0, quit_inner, c.inner, nullptr));
    EXPECT_TRUE(ilvo_main_iteration(FALSE));
    EXPECT_FALSE(ilvo_main_is_running(c.inner));
    EXPECT_EQ(c.reentries, can_recurse ? 1 : 0) << "can_recurse " << can_recurse;
    // The source must be gone before this round ends, because its data and its function table are
    // locals of the loop body.
    EXPECT_EQ(c.source_destroyed, 1);
    EXPECT_FALSE(ilvo_main_iteration(FALSE));
    ilvo_main_destroy(c.inner);
  }
}

TEST_F(MainLoopTest, QuittingAnInnerLoopLeavesTheOuterRunning) {
  struct Loops {
    IlvoMainLoop *outer, *inner;
    std::vector<std::string> steps;
  } loops{ilvo_main_new(TRUE), ilvo_main_new(FALSE), {}};
  // The argument of ilvo_main_new sets the running state from the start, so outer counts as
  // running before ilvo_main_run is called on it.
  EXPECT_TRUE(ilvo_main_is_running(loops.outer));
  EXPECT_FALSE(ilvo_main_is_running(loops.inner));
  auto run_inner = [](ilvopointer data) -> ilvoboolean {
    auto *l = static_cast<Loops *>(data);
    l->steps.push_back("inner starts");
    ilvo_main_run(l->inner);
    l->steps.push_back(ilvo_main_is_running(l->outer) ? "outer still running" : "outer stopped");
    ilvo_main_quit(l->outer);
    return FALSE;
  };
  auto quit_inner = [](ilvopointer data) -> ilvoboolean {
    auto *l = static_cast<Loops *>(data);
    l->steps.push_back("quit inner");
    ilvo_main_quit(l->inner);
    return FALSE;
  };
  // The first idle stays inside its callback while the inner loop runs and is not entered again.
  // That lets the inner loop get to the idle at 10, which quits it.
  track(ilvo_idle_add_full(0, run_inner, &loops, nullptr));
  track(ilvo_idle_add_full(10, quit_inner, &loops, nullptr));
  ilvo_main_run(loops.outer);
  std::vector<std::string> expected = {"inner starts", "quit inner", "outer still running"};
  // The third step is written after the inner loop has returned, so it shows that quitting inner
  // did not stop outer. The callback then quits outer itself, which lets ilvo_main_run return.
  EXPECT_EQ(loops.steps, expected);
  EXPECT_FALSE(ilvo_main_is_running(loops.outer));
  ilvo_main_destroy(loops.inner);
  ilvo_main_destroy(loops.outer);
}

// A timeout that notes when it fired, and quits the loop after the last.
struct Timed {
  std::vector<std::string> *log;
  std::string name;
  ilvouint32 interval;
  Clock::time_point added;
  std::vector<Clock::time_point> fired;
  int runs_left = 1;
  // Left null by tests that drive the loop with single iterations and have nothing to quit.
  IlvoMainLoop *quit_after = nullptr;
  int notified = 0;
};

void timed_notify(ilvopointer data) { ++static_cast<Timed *>(data)->notified; }

// The time is taken first, so that the logging does not add to it. The loop is quit only on the
// last run, when runs_left reaches 0.
ilvoboolean note_time(ilvopointer data) {
  auto *t = static_cast<Timed *>(data);
  t->fired.push_back(Clock::now());
  t->log->push_back(t->name);
  bool again = --t->runs_left > 0;
  if (!again && t->quit_after) ilvo_main_quit(t->quit_after);
  return again;
}

std::chrono::milliseconds ms(ilvouint32 n) { return std::chrono::milliseconds(n); }

TEST_F(MainLoopTest, TimeoutsFireInTheOrderOfTheirIntervalsAndNeverEarly) {
  IlvoMainLoop *loop = ilvo_main_new(TRUE);
  std::vector<std::string> log;
  Timed table[] = {{&log, "30", 30, {}, {}}, {&log, "10", 10, {}, {}}, {&log, "20", 20, {}, {}}};
  // The longest interval quits the loop, so the two shorter ones have fired by then. The table is
  // added as 30, 10, 20, which differs from the expected order.
  table[0].quit_after = loop;
  for (Timed &t : table) {
    // Taken before the timeout is added, so the measured span cannot be shorter than the real one.
    // Only lower bounds are checked, since a busy machine may run a timeout late.
    t.added = Clock::now();
    track(ilvo_timeout_add(t.interval, note_time, &t));
  }
  ilvo_main_run(loop);
  std::vector<std::string> expected = {"10", "20", "30"};
  EXPECT_EQ(log, expected);
  for (Timed &t : table) {
    ASSERT_EQ(t.fired.size(), 1u);
    EXPECT_GE(t.fired[0] - t.added, ms(t.interval)) << t.name;
  }
  ilvo_main_destroy(loop);
}

TEST_F(MainLoopTest, ARepeatingTimeoutWaitsItsIntervalEachTime) {
  IlvoMainLoop *loop = ilvo_main_new(TRUE);
  std::vector<std::string> log;
  // Three runs 15 ms apart. Each gap is measured from the previous callback, so a run that came
  // late must not shorten the wait for the next one.
  Timed t{&log, "r", 15, Clock::now(), {}};
  t.runs_left = 3;
  t.quit_after = loop;
  track(ilvo_timeout_add_full(0, t.interval, note_time, &t, timed_notify));
  ilvo_main_run(loop);
  ASSERT_EQ(t.fired.size(), 3u);
  EXPECT_GE(t.fired[0] - t.added, ms(t.interval));
  for (size_t i = 1; i < t.fired.size(); ++i)
    EXPECT_GE(t.fired[i] - t.fired[i - 1], ms(t.interval));
  // The notifier waits for the final FALSE and does not run after each firing.
  EXPECT_EQ(t.notified, 1);
  ilvo_main_destroy(loop);
}

TEST_F(MainLoopTest, ABlockingIterationWaitsForTheNextTimeout) {
  std::vector<std::string> log;
  Timed t{&log, "t", 20, Clock::now(), {}};
  track(ilvo_timeout_add(t.interval, note_time, &t));
  // The non-blocking iteration comes well within the 20 ms and has nothing to dispatch. The
  // blocking one sleeps until the timeout is due and then runs it.
  EXPECT_FALSE(ilvo_main_iteration(FALSE));
  EXPECT_TRUE(ilvo_main_iteration(TRUE));
  ASSERT_EQ(t.fired.size(), 1u);
  EXPECT_GE(t.fired[0] - t.added, ms(t.interval));
}

// An empty handler is needed: an ignored signal would not interrupt poll, and the default action
// of SIGALRM ends the process.
void ignore_signal(int) {}

TEST_F(MainLoopTest, AnInterruptedPollIsResumed) {
  struct sigaction action = {}, saved;
  action.sa_handler = ignore_signal;  // no SA_RESTART: poll fails with EINTR
  sigaction(SIGALRM, &action, &saved);
  // The second number is in microseconds, so a signal arrives about every 2 ms and interrupts a 40
  // ms wait many times. The iteration must go on waiting for the rest of the time.
  itimerval every_2ms = {{0, 2000}, {0, 2000}}, off = {};
  setitimer(ITIMER_REAL, &every_2ms, nullptr);

  std::vector<std::string> log;
  Timed t{&log, "t", 40, Clock::now(), {}};
  track(ilvo_timeout_add(t.interval, note_time, &t));
  // The answer is stored and checked later, so that the timer and the handler are put back before
  // an assertion can leave the test.
  bool dispatched = ilvo_main_iteration(TRUE);

  // The timer stops before the old handler returns; in the other order a late signal could meet
  // the default action and end the process.
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &saved, nullptr);
  EXPECT_TRUE(dispatched);
  ASSERT_EQ(t.fired.size(), 1u);
  EXPECT_GE(t.fired[0] - t.added, ms(t.interval));
}

// A pipe and a source at a chosen priority that is ready while its poll
// record reports input.
class PollRecordTest : public MainLoopTest {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    // The sources go first, while the descriptors they poll are still open.
    MainLoopTest::TearDown();
    close(fds_[0]);
    close(fds_[1]);
  }
  // Writes one byte, which matches the one byte that consume reads, so each feed accounts for one
  // dispatch.
  void feed() { ASSERT_EQ(write(fds_[1], "x", 1), 1); }
  int reader() const { return fds_[0]; }

 private:
  int fds_[2];
};

struct Reader {
  // The loop is given this record's address and writes revents into it, so the record must stay in
  // place until ilvo_main_remove_poll.
  IlvoPollFD record;
  int dispatches = 0;
};

// Claims no readiness before the poll, which leaves the decision to has_input. That one looks at
// revents after the poll has filled it in.
ilvoboolean never_ready(ilvopointer, IlvoTimeVal *, ilvoint *, ilvopointer) { return FALSE; }
ilvoboolean has_input(ilvopointer data, IlvoTimeVal *, ilvopointer) {
  return (static_cast<Reader *>(data)->record.revents & ILVO_IO_IN) != 0;
}
// The read would block on an empty pipe, so this must run only when input is really there. TRUE
// keeps the source for the next byte.
ilvoboolean consume(ilvopointer data, IlvoTimeVal *, ilvopointer) {
  auto *r = static_cast<Reader *>(data);
  char c;
  EXPECT_EQ(read(r->record.fd, &c, 1), 1);
  ++r->dispatches;
  return TRUE;
}
IlvoSourceFuncs reader_funcs = {never_ready, has_input, consume, nullptr};

TEST_F(PollRecordTest, ARecordWakesItsSource) {
  Reader r{{reader(), ILVO_IO_IN, 0}};
  // The record and the source are registered separately. The record makes the loop poll the
  // descriptor, and the source reads the outcome from revents.
  ilvo_main_add_poll(&r.record, 0);
  track(ilvo_source_add(0, FALSE, &reader_funcs, &r, nullptr, nullptr));
  EXPECT_FALSE(ilvo_main_iteration(FALSE));
  EXPECT_EQ(r.record.revents, 0);
  feed();
  EXPECT_TRUE(ilvo_main_iteration(TRUE));
  EXPECT_EQ(r.dispatches, 1);
  EXPECT_FALSE(ilvo_main_iteration(FALSE));

  ilvo_main_remove_poll(&r.record);
  feed();
  // Cleared by hand, so that a value other than 0 after the iteration could only come from the
  // loop still polling the record.
  r.record.revents = 0;
  EXPECT_FALSE(ilvo_main_iteration(FALSE)) << "a removed record is not polled";
  EXPECT_EQ(r.record.revents, 0);
}

// A source that is always ready at the record's priority does not keep
// the record's input from being seen for long, nor is input reported once
// it has been read.
TEST_F(PollRecordTest, InputIsSeenWhileAnotherSourceStaysReady) {
  Reader r{{reader(), ILVO_IO_IN, 0}};
  ilvo_main_add_poll(&r.record, 0);
  track(ilvo_source_add(0, FALSE, &reader_funcs, &r, nullptr, nullptr));
  auto keep = [](ilvopointer) -> ilvoboolean { return TRUE; };
  // An interval of 0 and the answer TRUE keep this timeout ready in each iteration, at the same
  // priority as the record.
  ilvouint busy = ilvo_timeout_add(0, keep, nullptr);
  for (int round = 0; round < 3; round++) {
    feed();
    // The clock bounds the loop that follows: it gives up after 500 ms instead of hanging, while
    // the checks below demand a dispatch within 100 ms.
    auto start = Clock::now();
    while (r.dispatches == round && Clock::now() - start < ms(500)) ilvo_main_iteration(FALSE);
    EXPECT_EQ(r.dispatches, round + 1) << "round " << round;
    EXPECT_LT(Clock::now() - start, ms(100)) << "round " << round;
  }
  // After three feeds and three reads the pipe is empty. A readiness left over from an earlier
  // poll would raise the count or block in consume.
  for (int i = 0; i < 1000; i++) ilvo_main_iteration(FALSE);
  EXPECT_EQ(r.dispatches, 3) << "input is reported once";
  ilvo_source_remove(busy);
  ilvo_main_remove_poll(&r.record);
}

TEST_F(PollRecordTest, RecordsAboveTheReadyPriorityAreNotPolled) {
  struct {
    // The idle function is ready at 200. A record at the low priority comes after it and is not
    // polled, while records at 200 and at 0 are.
    ilvoint record_priority;
    ilvoushort expected;
  } table[] = {{ILVO_PRIORITY_LOW, 0}, {ILVO_PRIORITY_DEFAULT_IDLE, ILVO_IO_IN}, {0, ILVO_IO_IN}};
  auto keep = [](ilvopointer) -> ilvoboolean { return TRUE; };
  ilvouint idle = ilvo_idle_add(keep, nullptr);
  // This byte is not read by anyone, so input is waiting in all three rows and only the priority
  // can make the results differ.
  feed();
  for (auto &row : table) {
    // Starting from 0xff shows that revents is written either way: the record that is not polled
    // must come back as 0, not with its old value.
    IlvoPollFD record = {reader(), ILVO_IO_IN, 0xff};
    ilvo_main_add_poll(&record, row.record_priority);
    EXPECT_TRUE(ilvo_main_iteration(FALSE));
    EXPECT_EQ(record.revents, row.expected) << "record at " << row.record_priority;
    ilvo_main_remove_poll(&record);
  }
  ilvo_source_remove(idle);
}

TEST_F(MainLoopTest, PreconditionsAreReported) {
  ruxtest::LogCapture captured;
  EXPECT_EQ(ilvo_source_add(0, FALSE, nullptr, nullptr, nullptr, nullptr), 0u);
  EXPECT_TRUE(captured.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `funcs != NULL' failed"));
  // Has no check function, and a source without one must be refused with the id 0.
  IlvoSourceFuncs no_check = {never_ready, nullptr, consume, nullptr};
  EXPECT_EQ(ilvo_source_add(0, FALSE, &no_check, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(ilvo_timeout_add(10, nullptr, nullptr), 0u);
  EXPECT_EQ(ilvo_idle_add(nullptr, nullptr), 0u);
  ilvo_main_run(nullptr);
  EXPECT_TRUE(captured.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `loop != NULL' failed"));
  ilvo_main_add_poll(nullptr, 0);
  // Six refused calls: no function table, a table without check, a timeout and an idle without a
  // callback, a null loop and a null poll record. Nothing may be pending afterwards.
  EXPECT_EQ(captured.count(ILVO_LOG_LEVEL_CRITICAL), 6u) << captured.dump();
  EXPECT_FALSE(ilvo_main_pending());
}

}  // namespace
