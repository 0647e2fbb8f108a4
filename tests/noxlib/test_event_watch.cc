// Descriptor watches on pipes: the function runs from the main loop while
// its descriptor is in a condition it asked for, with the conditions seen,
// and the destroy notifier runs once when the watch is removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include <noxlib/nox.h>

namespace {

struct Call {
  ilvopointer data;
  ilvoint source;
  int condition;
};

struct Watch {
  std::vector<Call> calls;
  int destroyed = 0;
  bool drain = false;  // read what is there, so the pipe empties
};

void record(ilvopointer data, ilvoint source, NoxInputCondition condition) {
  auto *watch = static_cast<Watch *>(data);
  watch->calls.push_back({data, source, condition});
  char byte;
  if (watch->drain) (void)!read(source, &byte, 1);
}

void count_destroy(ilvopointer data) { static_cast<Watch *>(data)->destroyed++; }

void iterate(int times) {
  for (int i = 0; i < times; i++) ilvo_main_iteration(FALSE);
}

class Pipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  void close_write_end() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(Pipe, ReadWatchRunsWhileDataIsReadable) {
  Watch watch;
  watch.drain = true;
  ilvoint tag = nox_input_add_full(read_end(), NOX_INPUT_READ, record, &watch, count_destroy);
  EXPECT_GT(tag, 0);
  iterate(3);
  EXPECT_TRUE(watch.calls.empty());

  ASSERT_EQ(write(write_end(), "xy", 2), 2);
  iterate(5);
  ASSERT_EQ(watch.calls.size(), 2u);  // one byte each time, then empty
  for (const Call &call : watch.calls) {
    EXPECT_EQ(call.data, &watch);
    EXPECT_EQ(call.source, read_end());
    EXPECT_EQ(call.condition, NOX_INPUT_READ);
  }

  nox_input_remove(tag);
  EXPECT_EQ(watch.destroyed, 1);
  ASSERT_EQ(write(write_end(), "z", 1), 1);
  iterate(3);
  EXPECT_EQ(watch.calls.size(), 2u);
  EXPECT_EQ(watch.destroyed, 1);
}

TEST_F(Pipe, WriteWatchRunsWhileWritable) {
  Watch watch;
  ilvoint tag = nox_input_add(write_end(), NOX_INPUT_WRITE, record, &watch);
  iterate(2);
  ASSERT_EQ(watch.calls.size(), 2u);
  EXPECT_EQ(watch.calls[0].source, write_end());
  EXPECT_EQ(watch.calls[0].condition, NOX_INPUT_WRITE);
  nox_input_remove(tag);
  iterate(2);
  EXPECT_EQ(watch.calls.size(), 2u);
}

// A hung-up pipe is an exception.
TEST_F(Pipe, HangUpIsAnException) {
  Watch watch;
  ilvoint tag = nox_input_add_full(read_end(), NOX_INPUT_EXCEPTION, record, &watch, count_destroy);
  iterate(2);
  EXPECT_TRUE(watch.calls.empty());
  close_write_end();
  iterate(1);
  ASSERT_EQ(watch.calls.size(), 1u);
  EXPECT_EQ(watch.calls[0].condition, NOX_INPUT_EXCEPTION);
  nox_input_remove(tag);
  EXPECT_EQ(watch.destroyed, 1);
}

}  // namespace
