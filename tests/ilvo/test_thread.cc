// The thread-function table.
#include <gtest/gtest.h>

#include <thread>

#include "support/logcapture.h"

namespace {

// Checks that mutex calls do nothing before ilvo_thread_init, that they go through a table the
// caller supplies, and that the library's own table keeps threads apart. The cases run in child
// processes and report by exit status, 0 for success. The parent never calls the counting
// functions, so these counters start at zero in each child.
int made = 0, locks = 0, unlocks = 0, freed = 0;
IlvoMutex *counting_new() {
  ++made;
  // Any non-null address will do as a handle; the counting functions never look at it.
  return reinterpret_cast<IlvoMutex *>(&made);
}
void counting_lock(IlvoMutex *) { ++locks; }
void counting_unlock(IlvoMutex *) { ++unlocks; }
void counting_free(IlvoMutex *) { ++freed; }

TEST(ThreadDeathTest, NothingIsLockedBeforeInit) {
  // Each case runs in its own process, since initialisation is for good.
  EXPECT_EXIT(
      {
        IlvoMutex *m = ilvo_mutex_new();
        ilvo_mutex_lock(m);
        ilvo_mutex_unlock(m);
        std::exit(m == nullptr && !ilvo_threads_got_initialized ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

void use_caller_table() {
  IlvoThreadFunctions t = {counting_new, counting_lock, nullptr, counting_unlock, counting_free};
  ilvo_thread_init(&t);
  IlvoMutex *m = ilvo_mutex_new();
  ilvo_mutex_lock(m);
  ilvo_mutex_unlock(m);
  // Without a trylock of its own, the table's lock serves.
  ilvoboolean got = ilvo_mutex_trylock(m);
  ilvo_mutex_unlock(m);
  ilvo_mutex_free(m);
  // Two locks, because the trylock counts as one, and an unlock for each.
  std::exit(got && made == 1 && locks == 2 && unlocks == 2 && freed == 1 ? 0 : 1);
}

TEST(ThreadDeathTest, ACallerTableIsUsed) {
  EXPECT_EXIT(use_caller_table(), ::testing::ExitedWithCode(0), "");
}

void use_own_table() {
  ilvo_thread_init(nullptr);
  {
    ruxtest::LogCapture log;
    ilvo_thread_init(nullptr);
    // Status 2 tells a missing warning apart from a failed count.
    if (!log.has(ILVO_LOG_LEVEL_WARNING, "already initialized")) std::exit(2);
  }
  IlvoMutex *m = ilvo_mutex_new();
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 100000; ++i) {
      ilvo_mutex_lock(m);
      // Without exclusion, increments from the two threads would get lost and the sum would fall
      // short of 200000.
      ++counter;
      ilvo_mutex_unlock(m);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  ilvoboolean got = ilvo_mutex_trylock(m);
  ilvo_mutex_unlock(m);
  ilvo_mutex_free(m);
  std::exit(counter == 200000 && got ? 0 : 1);
}

TEST(ThreadDeathTest, TheOwnTableExcludes) {
  EXPECT_EXIT(use_own_table(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
