// The main loop once threads are initialised: changes made by other
// threads wake a loop that waits in poll, and the loop's state stays whole
// under concurrent additions and removals.
#include <gtest/gtest.h>
#include <ilvo/ilvo.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A loop that would wait for a long time on its own: only its safety
// timeout (long enough to show a missed wake-up plainly) could end it.
class ThreadedLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ilvo_threads_got_initialized) ilvo_thread_init(nullptr);
    loop_ = ilvo_main_new(TRUE);
    safety_ = ilvo_timeout_add(20000, give_up, this);
  }
  void TearDown() override {
    ilvo_source_remove(safety_);
    ilvo_main_destroy(loop_);
  }
  static ilvoboolean give_up(ilvopointer data) {
    auto *self = static_cast<ThreadedLoopTest *>(data);
    self->gave_up_ = true;
    ilvo_main_quit(self->loop_);
    return FALSE;
  }
  IlvoMainLoop *loop_ = nullptr;
  bool gave_up_ = false;

 private:
  ilvouint safety_ = 0;
};

ilvoboolean quit_loop(ilvopointer loop) {
  ilvo_main_quit(static_cast<IlvoMainLoop *>(loop));
  return FALSE;
}

TEST_F(ThreadedLoopTest, ASourceAddedElsewhereWakesTheLoop) {
  using Add = void (*)(IlvoMainLoop *);
  Add table[] = {
      [](IlvoMainLoop *loop) { ilvo_idle_add(quit_loop, loop); },
      [](IlvoMainLoop *loop) { ilvo_timeout_add(10, quit_loop, loop); },
  };
  for (Add add : table) {
    std::thread other([&] {
      std::this_thread::sleep_for(50ms);
      add(loop_);
    });
    ilvo_main_run(loop_);
    other.join();
    EXPECT_FALSE(gave_up_);
  }
}

TEST_F(ThreadedLoopTest, AQuitFromElsewhereWakesTheLoop) {
  // The other thread quits once an idle has shown the loop running; with
  // no pause the quit races the loop on its way back into poll.
  std::vector<std::chrono::milliseconds> pauses(200, 0ms);
  pauses.push_back(50ms);
  for (auto pause : pauses) {
    std::atomic<bool> running{false};
    ilvo_idle_add(
        [](ilvopointer flag) -> ilvoboolean {
          *static_cast<std::atomic<bool> *>(flag) = true;
          return FALSE;
        },
        &running);
    std::thread other([&] {
      while (!running) std::this_thread::yield();
      std::this_thread::sleep_for(pause);
      ilvo_main_quit(loop_);
    });
    ilvo_main_run(loop_);
    other.join();
    ASSERT_FALSE(gave_up_) << "pause " << pause.count() << " ms";
  }
}

// Each source ends exactly once: dispatched once (it answers FALSE) or
// removed by the thread that added it.
struct Ledger {
  std::vector<std::atomic<int>> notified;
  std::atomic<int> total{0};
  explicit Ledger(size_t n) : notified(n) {}
};

struct Entry {
  Ledger *ledger;
  size_t index;
};

void entry_notify(ilvopointer data) {
  std::unique_ptr<Entry> e(static_cast<Entry *>(data));
  ++e->ledger->notified[e->index];
  ++e->ledger->total;
}

TEST_F(ThreadedLoopTest, SourcesComeAndGoFromManyThreads) {
  constexpr size_t kThreads = 4, kEach = 400;
  Ledger ledger(kThreads * kEach);
  auto once = [](ilvopointer) -> ilvoboolean { return FALSE; };
  std::vector<std::thread> workers;
  for (size_t t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (size_t i = 0; i < kEach; ++i) {
        size_t index = t * kEach + i;
        auto *e = new Entry{&ledger, index};
        ilvouint id = (i % 2)
                          ? ilvo_timeout_add_full(0, 1, once, e, entry_notify)
                          : ilvo_idle_add_full(ILVO_PRIORITY_DEFAULT_IDLE, once, e, entry_notify);
        if (i % 3 == 0) ilvo_source_remove(id);
      }
    });
  }
  while (ledger.total < int(kThreads * kEach) && !gave_up_) ilvo_main_iteration(TRUE);
  for (std::thread &w : workers) w.join();
  EXPECT_FALSE(gave_up_);
  for (size_t i = 0; i < ledger.notified.size(); ++i)
    ASSERT_EQ(ledger.notified[i], 1) << "source " << i;
}

}  // namespace
