// The main loop: levels, init functions, quit handlers, timeouts, idle
// functions, watches and their marshal forms, the order of priorities, and
// the global lock when threads are initialised.  Every case starts the
// toolkit in a child of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/logcapture.h"
#include "toolkit_child.h"

// Registers callbacks with the main loop, runs it through rux_main or single iterations, and
// compares what ran with an expected list. Most callbacks append to the global trace, so order,
// level and destroy notices are checked in one comparison; the marshal forms write to a
// MarshalRecord passed as their data. A level lasts until something calls rux_main_quit, so a case
// that calls rux_main first queues a callback that will quit. The last part repeats the idea with
// the global lock, recording whether it is held or free at each step.
RUX_TEST_X_SERVER();

namespace {

// Global because a callback receives one data pointer, and that is taken up by its name.
std::vector<std::string> trace;

// The names are string literals whose const was cast away to fit the callback type; they must be
// read and never written.
const char *name_of(ilvopointer data) { return static_cast<const char *>(data); }

// Callbacks that record "NAME@LEVEL" and answer FALSE, TRUE, or quit.
ilvoboolean note(ilvopointer name) {
  trace.push_back(std::string(name_of(name)) + "@" + std::to_string(rux_main_level()));
  return FALSE;
}

// TRUE keeps a quit handler registered for the next level that ends, where the FALSE from note
// drops it after one call.
ilvoboolean note_and_keep(ilvopointer name) {
  note(name);
  return TRUE;
}

ilvoboolean note_and_quit(ilvopointer name) {
  note(name);
  rux_main_quit();
  return FALSE;
}

// Receives the same data as the callback it belongs to, so "destroy kept" can be matched with
// "kept@1".
void note_destroy(ilvopointer name) { trace.push_back(std::string("destroy ") + name_of(name)); }

ilvoboolean quit_now(ilvopointer) {
  rux_main_quit();
  return FALSE;
}

// Runs a level that ends at once.
void run_empty_level() {
  // The init function quits before the loop is entered, so the quit handlers run but waiting
  // timeouts and idle functions stay queued.
  rux_init_add(quit_now, nullptr);
  rux_main();
}

// Non-blocking iterations until nothing is ready (at most a bounded number).
void drain() {
  // The bound keeps a source that is always ready from hanging the test, and FALSE keeps an
  // iteration from blocking.
  for (int i = 0; i < 100 && rux_events_pending(); i++) rux_main_iteration_do(FALSE);
}

TEST(Main, InitFunctionsRunOnceNewestFirst) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    EXPECT_EQ(rux_main_level(), 0u);
    rux_init_add(note, const_cast<char *>("older"));
    rux_init_add(note_and_quit, const_cast<char *>("newer quits"));
    rux_quit_add(1, note, const_cast<char *>("quit"));
    // This timeout is passed over by the first rux_main, which has quit before its loop starts. It
    // is still queued for the second, where it runs and ends the level.
    rux_timeout_add(0, note_and_quit, const_cast<char *>("timeout"));
    rux_main();
    EXPECT_EQ(trace, (std::vector<std::string>{"newer quits@1", "older@1", "quit@1"}))
        << "a quit from an init function skips the loop, not the quit handlers";
    EXPECT_EQ(rux_main_level(), 0u);

    trace.clear();
    rux_main();
    EXPECT_EQ(trace, (std::vector<std::string>{"timeout@1"})) << "the init functions are gone";
  });
}

ilvoboolean run_inner_level(ilvopointer) {
  // Level 0 binds a handler to whichever level ends next, while 1 and 2 wait for that level. The
  // handlers are added in an order that differs from the expected one, because they run newest
  // first.
  rux_quit_add(0, note_and_keep, const_cast<char *>("keep"));
  rux_quit_add(2, note, const_cast<char *>("bound2"));
  rux_quit_add(0, note_and_keep, const_cast<char *>("every"));
  rux_quit_add(1, note, const_cast<char *>("bound1"));
  rux_init_add(note_and_quit, const_cast<char *>("inner"));
  rux_main();
  trace.push_back("inner returned");
  // The quit inside the nested rux_main ended level 2 alone; this one ends the outer level that
  // called this timeout.
  rux_main_quit();
  return FALSE;
}

TEST(Main, QuitHandlersByLevel) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    rux_timeout_add(0, run_inner_level, nullptr);
    rux_main();
    // By now the bound handlers have run and are gone, so a further level end shows just the two
    // that answered TRUE.
    run_empty_level();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"inner@2", "every@2", "bound2@2", "keep@2",  // bound1 waits
                                        "inner returned", "bound1@1", "every@1",
                                        "keep@1",  // kept ones in their order
                                        "every@1", "keep@1"}));
  });
}

ilvoboolean add_another(ilvopointer) {
  trace.push_back("adder");
  // Registers a handler while the handlers are being run, and the pass under way must still pick
  // it up.
  rux_quit_add(0, note, const_cast<char *>("added"));
  return FALSE;
}

// Filled in by the test before the level ends, so that the remover can name both handlers, itself
// included.
ilvouint kept_id, remover_id;

ilvoboolean remove_kept_and_self(ilvopointer) {
  trace.push_back("remover");
  rux_quit_remove(kept_id);
  rux_quit_remove(remover_id);
  // The handler has already removed itself, and this TRUE must not bring it back.
  return TRUE;
}

TEST(Main, QuitHandlersAddedAndRemovedDuringALevelEnd) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Newest first makes the running order kept, remover, adder. So kept runs once before it is
    // removed, and the new handler comes last.
    rux_quit_add(0, add_another, nullptr);
    remover_id = rux_quit_add_full(0, remove_kept_and_self, nullptr, const_cast<char *>("remover"),
                                   note_destroy);
    kept_id =
        rux_quit_add_full(0, note_and_keep, nullptr, const_cast<char *>("kept"), note_destroy);
    run_empty_level();
    // Adds nothing to the trace: two handlers were removed and the other two answered FALSE.
    run_empty_level();
    EXPECT_EQ(trace, (std::vector<std::string>{"kept@1", "remover", "destroy kept",
                                               "destroy remover", "adder", "added@1"}))
        << "a handler added meanwhile runs in the same pass; removed ones never again";
  });
}

TEST(Main, QuitRemoval) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ilvouint by_id = rux_quit_add_full(0, note, nullptr, const_cast<char *>("by id"), note_destroy);
    // Removal by data compares the pointer, so this handler gets an array of its own with an
    // address no other handler uses.
    static char shared[] = "by data";
    rux_quit_add_full(0, note, nullptr, shared, note_destroy);
    rux_quit_add_full(0, note, nullptr, const_cast<char *>("stays"), note_destroy);
    EXPECT_NE(by_id, 0u);
    rux_quit_remove(by_id);
    // Removing an id twice, or one that was not given out, must do nothing; a second "destroy by
    // id" in the trace would show otherwise.
    rux_quit_remove(by_id);
    rux_quit_remove(by_id + 1000);
    rux_quit_remove_by_data(shared);
    EXPECT_EQ(trace, (std::vector<std::string>{"destroy by id", "destroy by data"}));
    trace.clear();
    run_empty_level();
    EXPECT_EQ(trace, (std::vector<std::string>{"stays@1", "destroy stays"}));
  });
}

struct MarshalRecord {
  std::vector<std::string> calls;
  int keep_for = 0;  // answers TRUE this many times
};

// A marshal receives its arguments first and the slot for the answer after them. A function
// without arguments therefore has the slot at args[0], and it must hold FALSE beforehand. With
// keep_for at 1 the first call stores TRUE and the second FALSE, so the source is called twice and
// then destroyed.
void bool_marshal(RuxObject *object, ilvopointer data, ilvouint n_args, RuxArg *args) {
  auto *record = static_cast<MarshalRecord *>(data);
  bool shaped = object == nullptr && n_args == 0 && args[0].type == RUX_TYPE_BOOL &&
                *RUX_RETLOC_BOOL(args[0]) == FALSE;
  record->calls.push_back(shaped ? "call" : "misshapen call");
  *RUX_RETLOC_BOOL(args[0]) = record->keep_for-- > 0;
}

// A watch has two arguments, the descriptor and the condition, and returns nothing, so the slot
// after them has the type RUX_TYPE_NONE.
void input_marshal(RuxObject *object, ilvopointer data, ilvouint n_args, RuxArg *args) {
  auto *record = static_cast<MarshalRecord *>(data);
  bool shaped = object == nullptr && n_args == 2 && args[0].type == RUX_TYPE_INT &&
                args[1].type == RUX_TYPE_NOX_INPUT_CONDITION && args[2].type == RUX_TYPE_NONE;
  record->calls.push_back(shaped ? "fd " + std::to_string(RUX_VALUE_INT(args[0])) + " cond " +
                                       std::to_string(RUX_VALUE_FLAGS(args[1]))
                                 : std::string("misshapen call"));
}

void marshal_destroyed(ilvopointer data) {
  static_cast<MarshalRecord *>(data)->calls.push_back("destroyed");
}

// Passed together with a marshal, which must be called in its place.
ilvoboolean never_called(ilvopointer) {
  ADD_FAILURE() << "the function of a marshal form ran";
  return FALSE;
}

void plain_input(ilvopointer data, ilvoint source, NoxInputCondition condition) {
  static_cast<MarshalRecord *>(data)->calls.push_back("plain fd " + std::to_string(source) +
                                                      " cond " + std::to_string(condition));
}

TEST(Main, MarshalForms) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    const std::vector<std::string> twice_then_gone = {"call", "call", "destroyed"};

    MarshalRecord quit{{}, 1};
    EXPECT_NE(rux_quit_add_full(0, nullptr, bool_marshal, &quit, marshal_destroyed), 0u);
    run_empty_level();
    run_empty_level();
    // The handler was dropped after the second level, so a third adds no call and no second
    // destroy notice.
    run_empty_level();
    EXPECT_EQ(quit.calls, twice_then_gone);

    MarshalRecord timeout{{}, 1}, idle{{}, 1};
    rux_timeout_add_full(0, never_called, bool_marshal, &timeout, marshal_destroyed);
    rux_idle_add_full(RUX_PRIORITY_DEFAULT, never_called, bool_marshal, &idle, marshal_destroyed);
    drain();
    EXPECT_EQ(timeout.calls, twice_then_gone);
    EXPECT_EQ(idle.calls, twice_then_gone);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The byte is never read, so the descriptor stays readable and both watches are ready in the
    // same iteration.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    MarshalRecord watch, plain;
    ilvouint marshalled = rux_input_add_full(fds[0], NOX_INPUT_READ, nullptr, input_marshal, &watch,
                                             marshal_destroyed);
    ilvouint direct =
        rux_input_add_full(fds[0], NOX_INPUT_READ, plain_input, nullptr, &plain, marshal_destroyed);
    // Exactly one iteration, since the unread byte would make another one call both watches again.
    rux_main_iteration_do(FALSE);
    // Both watches are removed before the pipe is closed, so the loop never polls a closed
    // descriptor. The removal also brings the destroy notice.
    rux_input_remove(marshalled);
    rux_input_remove(direct);
    const std::string cond = std::to_string(NOX_INPUT_READ);
    EXPECT_EQ(watch.calls, (std::vector<std::string>{
                               "fd " + std::to_string(fds[0]) + " cond " + cond, "destroyed"}));
    EXPECT_EQ(plain.calls,
              (std::vector<std::string>{"plain fd " + std::to_string(fds[0]) + " cond " + cond,
                                        "destroyed"}));
    close(fds[0]);
    close(fds[1]);
  });
}

int redraw_rounds;

// Starting from 3, the counter drops to 2, 1 and 0, so the answers are TRUE, TRUE, FALSE and the
// function runs three times.
ilvoboolean busy_redraw(ilvopointer name) {
  note(name);
  return --redraw_rounds > 0;
}

TEST(Main, PrioritiesDecideTheOrder) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The sources are added in the reverse of the expected order, so priority and not age has to
    // sort them. The level in the trace is 0 because iterations outside rux_main do not raise it.
    rux_idle_add(note, const_cast<char *>("idle"));
    rux_idle_add_priority(RUX_PRIORITY_REDRAW, note, const_cast<char *>("redraw"));
    rux_idle_add_priority(RUX_PRIORITY_RESIZE, note, const_cast<char *>("resize"));
    rux_timeout_add(0, note, const_cast<char *>("timeout"));
    drain();
    EXPECT_EQ(trace, (std::vector<std::string>{"timeout@0", "resize@0", "redraw@0", "idle@0"}));

    trace.clear();
    redraw_rounds = 3;
    rux_idle_add(note, const_cast<char *>("idle"));
    rux_idle_add_priority(RUX_PRIORITY_REDRAW, busy_redraw, const_cast<char *>("redraw"));
    drain();
    EXPECT_EQ(trace, (std::vector<std::string>{"redraw@0", "redraw@0", "redraw@0", "idle@0"}))
        << "an idle function waits while a redraw is ready";
    EXPECT_FALSE(rux_events_pending());
  });
}

TEST(Main, RemovingSources) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    static char data[] = "by data";
    rux_idle_remove(rux_idle_add(note, const_cast<char *>("idle")));
    rux_timeout_remove(rux_timeout_add(0, note, const_cast<char *>("timeout")));
    rux_idle_add_priority(RUX_PRIORITY_REDRAW, note, data);
    rux_idle_remove_by_data(data);
    // Removing sources that exist is silent, which the single entry checked at the end depends on
    // as well.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u);
    drain();
    EXPECT_TRUE(trace.empty());

    rux_idle_remove_by_data(data);
    char expected[64];
    // The message contains the address, so the expected text is built at run time from the same
    // pointer.
    std::snprintf(expected, sizeof expected, "rux_idle_remove_by_data(%p): no such idle",
                  static_cast<void *>(data));
    ASSERT_EQ(log.entries().size(), 1u) << log.dump();
    EXPECT_EQ(log.entries()[0].message, expected);
  });
}

ilvoboolean iterate_inside(ilvopointer) {
  // The answer tells whether to stop: FALSE while the level is to go on, TRUE once rux_main_quit
  // was called, and TRUE as well when no level runs.
  EXPECT_FALSE(rux_main_iteration_do(FALSE)) << "the loop still runs";
  rux_main_quit();
  EXPECT_TRUE(rux_main_iteration_do(FALSE));
  // Gives the following iteration something to dispatch, and its trace entry proves that
  // iterations still work after the quit.
  rux_idle_add(note, const_cast<char *>("dispatched"));
  EXPECT_TRUE(rux_main_iteration()) << "told to quit";
  return FALSE;
}

TEST(Main, IterationAnswers) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    EXPECT_TRUE(rux_main_iteration_do(FALSE)) << "no loop runs";
    rux_timeout_add(0, iterate_inside, nullptr);
    rux_main();
    EXPECT_EQ(trace, (std::vector<std::string>{"dispatched@1"}));
    EXPECT_TRUE(rux_true());
    EXPECT_FALSE(rux_false());
  });
}

TEST(Main, ArgumentChecks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    rux_main_quit();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `main_loops != NULL' failed"));
    EXPECT_EQ(rux_quit_add_full(1, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "assertion `(function != NULL) || (marshal != NULL)' failed"));
    RuxObject *object = rux_object_new(RUX_TYPE_DATA, nullptr);
    // Level 0, which means any level for a plain quit handler, is refused for destroying an
    // object. The refusal is a critical message and the id 0.
    EXPECT_EQ(rux_quit_add_destroy(0, object), 0u);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `main_level > 0' failed"));
    EXPECT_EQ(rux_quit_add_destroy(1, nullptr), 0u);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 4u) << log.dump();
    rux_object_sink(object);
  });
}

void note_object_destroyed(RuxObject *, ilvopointer name) {
  trace.push_back(std::string("destroyed ") + name_of(name));
}

RuxObject *owned_object(const char *name) {
  RuxObject *object = rux_object_new(RUX_TYPE_DATA, nullptr);
  // A new object starts with a floating reference. Taking one and then sinking leaves exactly one
  // that belongs to the test, so the object can still be examined after it was destroyed.
  rux_object_ref(object);
  rux_object_sink(object);
  rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(note_object_destroyed),
                     const_cast<char *>(name));
  return object;
}

// Destroys an object whose destruction is also booked for the end of this level; the trace must
// show it destroyed once.
ilvoboolean destroy_early(ilvopointer object) {
  rux_object_destroy(static_cast<RuxObject *>(object));
  rux_main_quit();
  return FALSE;
}

TEST(Main, QuitAddDestroy) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxObject *at_end = owned_object("at end");
    RuxObject *early = owned_object("early");
    RuxObject *removed = owned_object("removed");
    rux_quit_add_destroy(1, at_end);
    rux_quit_add_destroy(1, early);
    // Cancelled by its id, so the object outlives the level and is destroyed by hand further down.
    rux_quit_remove(rux_quit_add_destroy(1, removed));
    rux_init_add(destroy_early, early);
    rux_main();
    EXPECT_EQ(trace, (std::vector<std::string>{"destroyed early", "destroyed at end"}));
    EXPECT_TRUE(RUX_OBJECT_DESTROYED(at_end));
    EXPECT_FALSE(RUX_OBJECT_DESTROYED(removed));
    rux_object_destroy(removed);  // its cell is gone: nothing may write to it
    EXPECT_EQ(trace.back(), "destroyed removed");
    for (RuxObject *object : {at_end, early, removed}) rux_object_unref(object);
  });
}

// With threads initialised, the thread in rux_main holds the global lock
// except while its loop runs; iterations started where it holds the lock
// release it meanwhile.
bool lock_is_free() {
  // The attempt also fails when the calling thread is the holder, so a callback can tell whether
  // its own thread has the lock. A successful attempt is undone at once to leave the state as it
  // was.
  if (!ilvo_mutex_trylock(nox_threads_mutex)) return false;
  ilvo_mutex_unlock(nox_threads_mutex);
  return true;
}

void note_lock(const std::string &where) {
  trace.push_back(where + (lock_is_free() ? " free" : " held"));
}

ilvoboolean note_lock_once(ilvopointer name) {
  note_lock(name_of(name));
  return FALSE;
}

ilvoboolean iterate_nested(ilvopointer name) {
  std::string where = name_of(name);
  note_lock(where);
  // The idle function runs inside the iterations of drain and should find the lock free, between
  // two notes from this function that find it held.
  rux_idle_add(note_lock_once, name);
  EXPECT_TRUE(rux_events_pending());
  drain();
  note_lock(where + " after");
  return FALSE;
}

// Written by the second thread and read by the loop's thread without the lock, hence atomic.
std::atomic<bool> other_thread_had_lock{false};

ilvoboolean quit_once_other_thread_had_lock(ilvopointer) {
  // Answering TRUE repeats the timeout, so the level goes on until the other thread has been
  // through the lock.
  if (!other_thread_had_lock) return TRUE;
  note_lock("timeout");
  rux_main_quit();
  return FALSE;
}

// Started in a callback but joined in the test body, so it has to outlive the callback.
std::thread other_thread;

ilvoboolean start_loop_work(ilvopointer name) {
  iterate_nested(name);
  // The lock is still held here, so the thread waits in nox_threads_enter until the loop releases
  // it.
  other_thread = std::thread([] {
    nox_threads_enter();
    nox_threads_leave();
    other_thread_had_lock = true;
  });
  rux_timeout_add(5, quit_once_other_thread_had_lock, nullptr);
  return FALSE;
}

TEST(MainLock, ReleasedWhileTheLoopRunsAndAroundNestedIterations) {
  ruxtest::in_child([] {
    alarm(30);  // a deadlock ends the child
    // Threads must be initialised before the toolkit starts for the global mutex to exist, which
    // the assertion below checks.
    ilvo_thread_init(nullptr);
    ruxtest::start_toolkit();
    ASSERT_NE(nox_threads_mutex, nullptr);

    // rux_main is entered with the lock held and gives it back in the same state, so the caller
    // pairs this with its own leave.
    nox_threads_enter();
    rux_init_add(start_loop_work, const_cast<char *>("init"));
    rux_quit_add(1, iterate_nested, const_cast<char *>("quit"));
    rux_main();
    EXPECT_FALSE(lock_is_free()) << "rux_main returns with the lock taken again";
    nox_threads_leave();
    // Cannot block for long: the loop ended after the thread had set its flag, which is the last
    // thing it does.
    other_thread.join();

    EXPECT_EQ(trace,
              (std::vector<std::string>{"init held", "init free", "init after held", "timeout free",
                                        "quit held", "quit free", "quit after held"}));
  });
}

}  // namespace
