// Logging, the precondition macros and the fatal mask.
#include <gtest/gtest.h>

#include "support/logcapture.h"

namespace {

// An odd n makes the macro log and return -1 before the division. The log message quotes both this
// function's name and the condition as written, so changing either breaks the test below.
int checked_half(int n) {
  ilvo_return_val_if_fail(n % 2 == 0, -1);
  return n / 2;
}

// Does nothing but check its argument. The condition's spelling with NULL is part of the expected
// message.
void checked_nothing(const char *p) { ilvo_return_if_fail(p != NULL); }

TEST(Log, PreconditionLogsCriticalAndReturns) {
  ruxtest::LogCapture log;
  EXPECT_EQ(checked_half(4), 2);
  EXPECT_EQ(log.entries().size(), 0u);
  EXPECT_EQ(checked_half(3), -1);
  checked_nothing(nullptr);
  ASSERT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
  const std::string &m = log.entries()[0].message;
  EXPECT_EQ(m.rfind("file ", 0), 0u);
  EXPECT_NE(m.find("(checked_half): assertion `n % 2 == 0' failed."), std::string::npos) << m;
  EXPECT_NE(log.entries()[1].message.find("assertion `p != NULL' failed."), std::string::npos);
}

// Masking leaves the level without flag bits. A warning has the value 16, so "w1" is stored as
// "16:w1".
void recording(const ilvochar *, IlvoLogLevelFlags level, const ilvochar *msg, ilvopointer d) {
  static_cast<std::vector<std::string> *>(d)->push_back(std::to_string(level & ILVO_LOG_LEVEL_MASK) +
                                                        ":" + msg);
}

// Two handlers cover the same domain and level. The one added last takes w1 alone; once it is
// removed, the older one takes w2.
TEST(Log, HandlersArePerDomainNewestFirstAndRemovable) {
  std::vector<std::string> a, b;
  ilvouint ha = ilvo_log_set_handler("Dom", ILVO_LOG_LEVEL_WARNING, recording, &a);
  ilvouint hb = ilvo_log_set_handler("Dom", ILVO_LOG_LEVEL_WARNING, recording, &b);
  EXPECT_NE(ha, 0u);
  EXPECT_NE(ha, hb);
  ilvo_log("Dom", ILVO_LOG_LEVEL_WARNING, "w%d", 1);
  ilvo_log_remove_handler("Dom", hb);
  ilvo_log("Dom", ILVO_LOG_LEVEL_WARNING, "w%d", 2);
  {
    ruxtest::LogCapture other({"Other"});
    ilvo_log("Other", ILVO_LOG_LEVEL_MESSAGE, "m");
    EXPECT_TRUE(other.has(ILVO_LOG_LEVEL_MESSAGE, "m"));
  }
  ilvo_log_remove_handler("Dom", ha);
  EXPECT_EQ(b, std::vector<std::string>{"16:w1"});
  EXPECT_EQ(a, std::vector<std::string>{"16:w2"});

  ruxtest::LogCapture log;
  // A second removal of the same id must only log a warning, which the capture then finds.
  ilvo_log_remove_handler("Dom", ha);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "could not find handler"));
}

using LogDeathTest = ::testing::Test;

// Each statement runs in a child process that has to die, and the pattern is matched against what
// the child wrote to stderr.
TEST_F(LogDeathTest, ErrorLevelAndAssertionsAbort) {
  EXPECT_DEATH(ilvo_log("Rux", ILVO_LOG_LEVEL_ERROR, "gone"), "Rux-ERROR \\*\\*: gone");
  EXPECT_DEATH(ilvo_assert(1 + 1 == 3), "assertion failed: \\(1 \\+ 1 == 3\\)");
  EXPECT_DEATH(ilvo_assert_not_reached(), "should not be reached");
}

TEST_F(LogDeathTest, FatalWarningsMakeWarningsAndCriticalsFatal) {
  // First the default: warnings and messages are not fatal. Exit code 3 proves that the child got
  // past both calls.
  EXPECT_EXIT(
      {
        ilvo_log("Rux", ILVO_LOG_LEVEL_WARNING, "survives");
        ilvo_log("Rux", ILVO_LOG_LEVEL_MESSAGE, "survives too");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  // The mask is changed in the child only, so the test process and later tests keep theirs.
  EXPECT_DEATH(
      {
        ilvo_log_set_fatal_warnings();
        ilvo_log("Rux", ILVO_LOG_LEVEL_MESSAGE, "still fine");
        ilvo_log("Rux", ILVO_LOG_LEVEL_WARNING, "now fatal");
      },
      "still fine(.|\n)*Rux-WARNING \\*\\*: now fatal");
  EXPECT_DEATH(
      {
        ilvo_log_set_fatal_warnings();
        checked_nothing(nullptr);
      },
      "CRITICAL \\*\\*: file .*assertion `p != NULL' failed.");
  // The error level stays fatal whatever mask is set.
  EXPECT_DEATH(
      {
        ilvo_log_set_always_fatal(IlvoLogLevelFlags(0));
        ilvo_log(nullptr, ILVO_LOG_LEVEL_ERROR, "still fatal");
      },
      "ERROR \\*\\*: still fatal");
}

// Logs once more from inside the handler, unless the level carries the recursion flag. That check
// stops an endless loop if the handler is entered again.
void relogging(const ilvochar *, IlvoLogLevelFlags level, const ilvochar *, ilvopointer d) {
  ++*static_cast<int *>(d);
  if (!(level & ILVO_LOG_FLAG_RECURSION)) ilvo_log("Loop", ILVO_LOG_LEVEL_MESSAGE, "again");
}

TEST(Log, AHandlerThatLogsDoesNotLoop) {
  int calls = 0;
  ilvouint id = ilvo_log_set_handler("Loop", ILVO_LOG_LEVEL_MESSAGE, relogging, &calls);
  testing::internal::CaptureStderr();
  ilvo_log("Loop", ILVO_LOG_LEVEL_MESSAGE, "first");
  std::string err = testing::internal::GetCapturedStderr();
  ilvo_log_remove_handler("Loop", id);
  // The inner message does not reach the handler a second time; it goes to stderr instead.
  EXPECT_EQ(calls, 1);
  EXPECT_NE(err.find("Loop-Message: again"), std::string::npos) << err;
}

}  // namespace
