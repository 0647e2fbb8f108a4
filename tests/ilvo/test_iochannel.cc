// I/O channels and descriptor watches on pipes and socket pairs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// What a watch saw: each call's condition, and what it read.
struct Seen {
  std::vector<int> conditions;
  std::string data;
  // Starts at -2 because -1 is a real answer: a closed channel reports -1 as its descriptor. A
  // test can so tell a watch that did not run from one that ran on a closed channel.
  int fd_in_call = -2;
  // What note returns to the loop. TRUE keeps the watch; FALSE makes this its last call, after
  // which seen_notify runs.
  ilvoboolean answer = TRUE;
  int notified = 0;
};

// A pair of connected descriptors (a pipe: [0] reads, [1] writes), closed
// at the end unless a test closed them, the watches to remove, and what
// they saw (kept until the watches are gone).
class WatchTest : public ::testing::Test {
 protected:
  // The watches go before the descriptors are closed, so the loop is not left polling closed
  // numbers. An id whose watch has already gone only answers FALSE.
  void TearDown() override {
    for (ilvouint id : ids_) ilvo_source_remove(id);
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  void make_pipe() { ASSERT_EQ(pipe(fds_), 0); }
  void make_socketpair() { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  // Storing -1 keeps TearDown from closing the same number again, when it may belong to another
  // descriptor.
  void hang_up(int end) {
    close(fds_[end]);
    fds_[end] = -1;
  }
  // A short write counts as a failure. The terminating zero is not sent, so put(1, "abc") makes
  // exactly three bytes readable.
  void put(int end, const char *text) {
    ASSERT_EQ(write(fds_[end], text, strlen(text)), ssize_t(strlen(text)));
  }
  ilvouint track(ilvouint id) {
    ids_.push_back(id);
    return id;
  }
  // A deque keeps references to its elements valid when it grows at the end. The watches hold
  // these addresses, and a vector could move the records away from under them.
  Seen &record() { return seen_.emplace_back(); }
  int fds_[2] = {-1, -1};

 private:
  std::vector<ilvouint> ids_;
  std::deque<Seen> seen_;
};

// Reads only when input is reported, at most 64 bytes a call. At end of file the read still
// answers ILVO_IO_ERROR_NONE with n at 0, so data stays as it was.
ilvoboolean note(IlvoIOChannel *channel, IlvoIOCondition condition, ilvopointer data) {
  auto *s = static_cast<Seen *>(data);
  s->conditions.push_back(condition);
  s->fd_in_call = ilvo_io_channel_unix_get_fd(channel);
  if (condition & ILVO_IO_IN) {
    char buf[64];
    ilvouint n = 0;
    EXPECT_EQ(ilvo_io_channel_read(channel, buf, sizeof buf, &n), ILVO_IO_ERROR_NONE);
    s->data.append(buf, n);
  }
  return s->answer;
}

void seen_notify(ilvopointer data) { ++static_cast<Seen *>(data)->notified; }

// The address of seen is the user data of both note and seen_notify, so it must outlive the watch.
// It is also the key by which ilvo_source_remove_by_user_data finds the watch.
ilvouint watch(int fd, int condition, Seen &seen, ilvoint priority = ILVO_PRIORITY_DEFAULT) {
  IlvoIOChannel *channel = ilvo_io_channel_unix_new(fd);
  ilvouint id = ilvo_io_add_watch_full(channel, priority, IlvoIOCondition(condition), note, &seen,
                                       seen_notify);
  ilvo_io_channel_unref(channel);  // the watch keeps its own reference
  return id;
}

// The iterations before and after the write must both dispatch nothing: the first because the pipe
// is empty, the last because note has drained it.
TEST_F(WatchTest, APipeWatchReadsWhatArrives) {
  make_pipe();
  Seen &seen = record();
  track(watch(fds_[0], ILVO_IO_IN, seen));
  EXPECT_FALSE(ilvo_main_iteration(FALSE));
  put(1, "abc");
  EXPECT_TRUE(ilvo_main_iteration(TRUE));
  EXPECT_EQ(seen.conditions, std::vector<int>{ILVO_IO_IN});
  EXPECT_EQ(seen.data, "abc");
  EXPECT_EQ(seen.fd_in_call, fds_[0]);
  EXPECT_FALSE(ilvo_main_iteration(FALSE));
}

TEST_F(WatchTest, AHungUpPipeIsReportedToEveryKindOfWatch) {
  // A watch for input alone still hears of the end, as a readable
  // descriptor whose read answers end of file.
  struct {
    // The conditions requested and those the callback should get. The last row asks for five and
    // gets two, as no urgent data, error or invalid descriptor is involved.
    int asked;
    int seen;
  } table[] = {{ILVO_IO_IN | ILVO_IO_HUP, ILVO_IO_IN | ILVO_IO_HUP},
               {ILVO_IO_HUP, ILVO_IO_HUP},
               {ILVO_IO_IN, ILVO_IO_IN},
               {ILVO_IO_IN | ILVO_IO_PRI | ILVO_IO_ERR | ILVO_IO_HUP | ILVO_IO_NVAL,
                ILVO_IO_IN | ILVO_IO_HUP}};
  for (auto &row : table) {
    make_pipe();
    Seen &seen = record();
    // One call ends the watch, so the next row starts with no source left over. The failing
    // removal by id below confirms it.
    seen.answer = FALSE;
    ilvouint id = watch(fds_[0], row.asked, seen);
    hang_up(1);
    EXPECT_TRUE(ilvo_main_iteration(TRUE));
    EXPECT_EQ(seen.conditions, std::vector<int>{row.seen}) << "asked " << row.asked;
    EXPECT_EQ(seen.data, "");
    EXPECT_EQ(seen.notified, 1);
    EXPECT_FALSE(ilvo_source_remove(id));
    // The reading end is closed by hand because make_pipe overwrites both descriptors in the next
    // row.
    hang_up(0);
  }
}

TEST_F(WatchTest, ASocketPairWritesReadsAndHangsUp) {
  make_socketpair();
  Seen &writable = record(), &readable = record();
  // An idle socket stays writable, so a lasting watch for output would satisfy the later blocking
  // iterations by itself. Answering FALSE removes it after one report.
  writable.answer = FALSE;
  track(watch(fds_[0], ILVO_IO_OUT, writable));
  track(watch(fds_[1], ILVO_IO_IN | ILVO_IO_HUP, readable));
  EXPECT_TRUE(ilvo_main_iteration(FALSE));
  EXPECT_EQ(writable.conditions, std::vector<int>{ILVO_IO_OUT});
  EXPECT_TRUE(readable.conditions.empty());

  put(0, "hello");
  EXPECT_TRUE(ilvo_main_iteration(TRUE));
  EXPECT_EQ(readable.conditions, std::vector<int>{ILVO_IO_IN});
  EXPECT_EQ(readable.data, "hello");

  hang_up(0);
  EXPECT_TRUE(ilvo_main_iteration(TRUE));
  ASSERT_EQ(readable.conditions.size(), 2u);
  EXPECT_EQ(readable.conditions[1], ILVO_IO_IN | ILVO_IO_HUP);
}

// Both watches share one descriptor but have their own records, so removing the first by id must
// leave the second for removal by data.
TEST_F(WatchTest, RemovalRunsTheNotifierOnce) {
  make_pipe();
  Seen &by_id = record(), &by_data = record();
  ilvouint id = watch(fds_[0], ILVO_IO_IN, by_id);
  track(watch(fds_[0], ILVO_IO_IN, by_data));
  EXPECT_TRUE(ilvo_source_remove(id));
  EXPECT_FALSE(ilvo_source_remove(id));
  EXPECT_EQ(by_id.notified, 1);
  EXPECT_TRUE(ilvo_source_remove_by_user_data(&by_data));
  EXPECT_EQ(by_data.notified, 1);
  put(1, "x");
  EXPECT_FALSE(ilvo_main_iteration(FALSE)) << "no watch is left";
  EXPECT_TRUE(by_id.conditions.empty() && by_data.conditions.empty());
}

// Input is pending from the start, yet the idle function goes first. It answers TRUE at count 1
// and FALSE at count 2, so the watch gets the third iteration.
TEST_F(WatchTest, AWatchWaitsForItsPriority) {
  make_pipe();
  Seen &seen = record();
  track(watch(fds_[0], ILVO_IO_IN, seen, ILVO_PRIORITY_LOW));
  int idle_runs = 0;
  track(ilvo_idle_add(
      [](ilvopointer data) -> ilvoboolean { return ++*static_cast<int *>(data) < 2; }, &idle_runs));
  put(1, "x");
  EXPECT_TRUE(ilvo_main_iteration(FALSE));
  EXPECT_TRUE(ilvo_main_iteration(FALSE));
  EXPECT_EQ(idle_runs, 2);
  EXPECT_TRUE(seen.conditions.empty());
  EXPECT_TRUE(ilvo_main_iteration(FALSE));
  EXPECT_EQ(seen.data, "x");
}

TEST_F(WatchTest, ClosingAWatchedChannelReportsItInvalid) {
  make_pipe();
  IlvoIOChannel *channel = ilvo_io_channel_unix_new(fds_[0]);
  Seen &seen = record();
  seen.answer = FALSE;
  track(ilvo_io_add_watch(channel, IlvoIOCondition(ILVO_IO_HUP | ILVO_IO_NVAL), note, &seen));
  ilvo_io_channel_close(channel);
  // Closing the channel has closed the descriptor too, so TearDown must not close it again.
  fds_[0] = -1;
  EXPECT_TRUE(ilvo_main_iteration(TRUE));
  EXPECT_EQ(seen.conditions, std::vector<int>{ILVO_IO_NVAL});
  EXPECT_EQ(seen.fd_in_call, -1);
  ilvo_io_channel_unref(channel);
}

TEST_F(WatchTest, ReadWriteAndClose) {
  make_pipe();
  // Without this the first read, on an empty pipe with its writer open, would block instead of
  // answering ILVO_IO_ERROR_AGAIN.
  fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  IlvoIOChannel *in = ilvo_io_channel_unix_new(fds_[0]);
  IlvoIOChannel *out = ilvo_io_channel_unix_new(fds_[1]);
  char buf[8];
  // A value no read here could give, to show that the failing read sets the count to 0.
  ilvouint n = 99;
  EXPECT_EQ(ilvo_io_channel_read(in, buf, sizeof buf, &n), ILVO_IO_ERROR_AGAIN);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ilvo_io_channel_write(out, "xy", 2, &n), ILVO_IO_ERROR_NONE);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(ilvo_io_channel_read(in, buf, sizeof buf, &n), ILVO_IO_ERROR_NONE);
  EXPECT_EQ(std::string(buf, n), "xy");

  // Two references now exist. The unref after the close drops one, so out can still be queried and
  // written to before the last unref.
  ilvo_io_channel_ref(out);
  ilvo_io_channel_close(out);
  ilvo_io_channel_unref(out);
  EXPECT_EQ(fcntl(fds_[1], F_GETFD), -1) << "the descriptor is closed";
  fds_[1] = -1;
  EXPECT_EQ(ilvo_io_channel_unix_get_fd(out), -1);
  EXPECT_EQ(ilvo_io_channel_write(out, "z", 1, &n), ILVO_IO_ERROR_INVAL);
  ilvo_io_channel_unref(out);

  // With the writer closed, an empty pipe means end of file: no error and a count of 0, where the
  // first read answered ILVO_IO_ERROR_AGAIN.
  EXPECT_EQ(ilvo_io_channel_read(in, buf, sizeof buf, &n), ILVO_IO_ERROR_NONE);
  EXPECT_EQ(n, 0u) << "end of file";
  ilvo_io_channel_unref(in);
  EXPECT_NE(fcntl(fds_[0], F_GETFD), -1) << "the last unref leaves the descriptor open";
}

// The four criticals come from a negative descriptor, a null channel, a null callback and a null
// buffer. The closing iteration shows that no refused call left a source behind.
TEST_F(WatchTest, PreconditionsAreReported) {
  ruxtest::LogCapture captured;
  EXPECT_EQ(ilvo_io_channel_unix_new(-1), nullptr);
  EXPECT_EQ(ilvo_io_add_watch(nullptr, ILVO_IO_IN, note, nullptr), 0u);
  make_pipe();
  IlvoIOChannel *channel = ilvo_io_channel_unix_new(fds_[0]);
  EXPECT_EQ(ilvo_io_add_watch(channel, ILVO_IO_IN, nullptr, nullptr), 0u);
  EXPECT_EQ(ilvo_io_channel_read(channel, nullptr, 4, nullptr), ILVO_IO_ERROR_INVAL);
  ilvo_io_channel_unref(channel);
  EXPECT_EQ(captured.count(ILVO_LOG_LEVEL_CRITICAL), 4u) << captured.dump();
  EXPECT_FALSE(ilvo_main_iteration(FALSE));
}

}  // namespace
