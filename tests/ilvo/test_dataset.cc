// Keyed data lists and datasets: notifiers run once, after the change, in
// a known order, and may change the very list they belong to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// Every notifier call is recorded as "<tag>:<value>"; the fixture's
// datalist and location are what the notifiers may reach.
struct Notes {
  // These are static because a notifier receives nothing but the stored value, so it has no way to
  // reach the fixture object.
  static inline std::vector<std::string> log;
  static inline IlvoData *list = nullptr;
  // The address serves as the dataset's key; the number itself is not used.
  static inline int location = 0;

  // The values are small integers packed into the pointer, so nothing here is dereferenced or
  // freed.
  static void note(const char *tag, ilvopointer data) {
    log.push_back(std::string(tag) + ":" + std::to_string(ILVO_POINTER_TO_INT(data)));
  }
  static void plain(ilvopointer data) { note("plain", data); }
  static void other(ilvopointer data) { note("other", data); }
};

struct Dataset : ::testing::Test {
  // The callbacks further down look these two quarks up by their text, so the strings there have
  // to match the ones here.
  IlvoQuark a = ilvo_quark_from_static_string("dataset-test-a");
  IlvoQuark b = ilvo_quark_from_static_string("dataset-test-b");
  void SetUp() override {
    Notes::log.clear();
    ilvo_datalist_init(&Notes::list);
  }
  // The list and the location outlive each test, so whatever a test leaves in them is released
  // here and cannot show up in the next one. Notifiers may still run at this point; SetUp empties
  // the log afterwards.
  void TearDown() override {
    ilvo_datalist_clear(&Notes::list);
    ilvo_dataset_destroy(&Notes::location);
  }
};

using Log = std::vector<std::string>;

TEST_F(Dataset, ReplaceRemoveAndNoNotify) {
  ilvo_datalist_id_set_data_full(&Notes::list, a, ILVO_INT_TO_POINTER(1), Notes::plain);
  EXPECT_EQ(ilvo_datalist_id_get_data(&Notes::list, a), ILVO_INT_TO_POINTER(1));
  // Replacing 1 by 2 calls the notifier that was stored with 1, not the one arriving with 2, hence
  // "plain:1". The new notifier runs when 2 is removed in its turn.
  ilvo_datalist_id_set_data_full(&Notes::list, a, ILVO_INT_TO_POINTER(2), Notes::other);
  EXPECT_EQ(Notes::log, Log{"plain:1"});
  ilvo_datalist_id_set_data(&Notes::list, a, nullptr);  // NULL removes
  EXPECT_EQ(Notes::log, (Log{"plain:1", "other:2"}));
  EXPECT_EQ(ilvo_datalist_id_get_data(&Notes::list, a), nullptr);
  // Removing the last entry brings the list back to its empty state, a NULL head.
  EXPECT_EQ(Notes::list, nullptr);

  ilvo_datalist_id_set_data_full(&Notes::list, b, ILVO_INT_TO_POINTER(3), Notes::plain);
  // The value is handed back to the caller and its notifier is dropped without a call, so the log
  // stays at two entries. A second removal finds nothing and gives NULL.
  EXPECT_EQ(ilvo_datalist_id_remove_no_notify(&Notes::list, b), ILVO_INT_TO_POINTER(3));
  EXPECT_EQ(ilvo_datalist_id_remove_no_notify(&Notes::list, b), nullptr);
  EXPECT_EQ(Notes::log.size(), 2u);
  ilvo_datalist_id_remove_data(&Notes::list, a);  // absent: no notifier
  EXPECT_EQ(Notes::log.size(), 2u);
}

TEST_F(Dataset, StringKeys) {
  ilvo_datalist_set_data_full(&Notes::list, "dataset-test-fresh-key", ILVO_INT_TO_POINTER(4),
                              Notes::plain);
  EXPECT_EQ(ilvo_datalist_get_data(&Notes::list, "dataset-test-fresh-key"), ILVO_INT_TO_POINTER(4));
  // Asking for a string that was never used as a key gives NULL.
  EXPECT_EQ(ilvo_datalist_get_data(&Notes::list, "dataset-test-never-set"), nullptr);
  ilvo_datalist_remove_data(&Notes::list, "dataset-test-fresh-key");
  EXPECT_EQ(Notes::log, Log{"plain:4"});

  ilvo_dataset_set_data(&Notes::location, "dataset-test-fresh-key", ILVO_INT_TO_POINTER(5));
  EXPECT_EQ(ilvo_dataset_get_data(&Notes::location, "dataset-test-fresh-key"),
            ILVO_INT_TO_POINTER(5));
  // Taking the value out here also leaves the location empty for TearDown.
  EXPECT_EQ(ilvo_dataset_remove_no_notify(&Notes::location, "dataset-test-fresh-key"),
            ILVO_INT_TO_POINTER(5));
}

// A replaced value's notifier sees the new value already stored, and may
// store yet another value under the same key.
void store_99_under_a(ilvopointer data) {
  Notes::note("replacer", data);
  // The value 2 must already be in place while the notifier of 1 runs; a list that called the
  // notifier before storing would fail here.
  EXPECT_EQ(ilvo_datalist_id_get_data(&Notes::list, ilvo_quark_try_string("dataset-test-a")),
            ILVO_INT_TO_POINTER(2));
  // This replaces 2 from inside the call that stored it, so the notifier of 2 runs nested in this
  // one. 99 has no notifier and leaves no trace in the log.
  ilvo_datalist_id_set_data(&Notes::list, ilvo_quark_try_string("dataset-test-a"),
                            ILVO_INT_TO_POINTER(99));
}

TEST_F(Dataset, NotifierStoresUnderItsOwnKey) {
  ilvo_datalist_id_set_data_full(&Notes::list, b, ILVO_INT_TO_POINTER(7), Notes::plain);
  ilvo_datalist_id_set_data_full(&Notes::list, a, ILVO_INT_TO_POINTER(1), store_99_under_a);
  ilvo_datalist_id_set_data_full(&Notes::list, a, ILVO_INT_TO_POINTER(2), Notes::other);
  // Storing 2 releases 1, whose notifier stores 99, which releases 2. The entry under the other
  // key is untouched by this.
  EXPECT_EQ(Notes::log, (Log{"replacer:1", "other:2"}));
  EXPECT_EQ(ilvo_datalist_id_get_data(&Notes::list, a), ILVO_INT_TO_POINTER(99));
  EXPECT_EQ(ilvo_datalist_id_get_data(&Notes::list, b), ILVO_INT_TO_POINTER(7));
}

// While the list is cleared, a notifier adds an entry: it is released too.
void add_b_to_the_list(ilvopointer data) {
  Notes::note("adder", data);
  ilvo_datalist_id_set_data_full(&Notes::list, ilvo_quark_try_string("dataset-test-b"),
                                 ILVO_INT_TO_POINTER(8), Notes::plain);
}

// The entry stored last goes first: 3, then 1. The notifier of 1 adds 8 to the list being cleared,
// and the same clear releases it, which gives "plain:8" at the end.
TEST_F(Dataset, ClearRunsEachNotifierOnceNewestFirst) {
  ilvo_datalist_id_set_data_full(&Notes::list, a, ILVO_INT_TO_POINTER(1), add_b_to_the_list);
  ilvo_datalist_set_data_full(&Notes::list, "dataset-test-c", ILVO_INT_TO_POINTER(3), Notes::other);
  ilvo_datalist_clear(&Notes::list);
  EXPECT_EQ(Notes::log, (Log{"other:3", "adder:1", "plain:8"}));
  EXPECT_EQ(Notes::list, nullptr);
}

void remove_b_while_walking(IlvoQuark key, ilvopointer data, ilvopointer seen) {
  static_cast<std::vector<int> *>(seen)->push_back(ILVO_POINTER_TO_INT(data));
  (void)key;
  // Removes an entry the walk has not reached yet, so the walk must not hold on to a next entry
  // found before the callback ran.
  ilvo_datalist_id_remove_data(&Notes::list, ilvo_quark_try_string("dataset-test-b"));
}

TEST_F(Dataset, ForeachSkipsWhatItsCallbackRemoves) {
  // The order of these two stores matters: the walk meets the newer entry, 1, first, and its
  // callback removes 2 before the walk gets there. Stored the other way round, 2 would be seen as
  // well.
  ilvo_datalist_id_set_data_full(&Notes::list, b, ILVO_INT_TO_POINTER(2), Notes::plain);
  ilvo_datalist_id_set_data(&Notes::list, a, ILVO_INT_TO_POINTER(1));
  std::vector<int> seen;
  ilvo_datalist_foreach(&Notes::list, remove_b_while_walking, &seen);
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_EQ(Notes::log, Log{"plain:2"});
}

void store_again_at_location(ilvopointer data) {
  Notes::note("again", data);
  // The limit ends the chain: 1 stores 2, 2 stores 3, and 3 stores nothing. Without it the destroy
  // that triggers these calls would always find a new value.
  if (ILVO_POINTER_TO_INT(data) < 3)
    ilvo_dataset_id_set_data_full(&Notes::location, ilvo_quark_try_string("dataset-test-a"),
                                  ILVO_INT_TO_POINTER(ILVO_POINTER_TO_INT(data) + 1),
                                  store_again_at_location);
}

TEST_F(Dataset, LocationsAreIndependentAndDestroyLoops) {
  // A second address makes a second dataset under the same key. TearDown does not know this one,
  // so the test destroys it itself before the variable goes out of scope.
  int elsewhere = 0;
  ilvo_dataset_id_set_data_full(&Notes::location, a, ILVO_INT_TO_POINTER(1),
                                store_again_at_location);
  ilvo_dataset_id_set_data_full(&elsewhere, a, ILVO_INT_TO_POINTER(5), Notes::plain);
  EXPECT_EQ(ilvo_dataset_id_get_data(&Notes::location, a), ILVO_INT_TO_POINTER(1));
  EXPECT_EQ(ilvo_dataset_id_get_data(&elsewhere, a), ILVO_INT_TO_POINTER(5));
  EXPECT_EQ(ilvo_dataset_id_get_data(&Notes::location, b), nullptr);

  std::vector<int> seen;
  ilvo_dataset_foreach(
      &elsewhere,
      [](IlvoQuark, ilvopointer data, ilvopointer out) {
        static_cast<std::vector<int> *>(out)->push_back(ILVO_POINTER_TO_INT(data));
      },
      &seen);
  EXPECT_EQ(seen, std::vector<int>{5});

  // Each notifier stores a new value at the location it is destroying.
  ilvo_dataset_destroy(&Notes::location);
  // One destroy call goes on until the location is empty, so the values stored by the notifiers
  // are released too.
  EXPECT_EQ(Notes::log, (Log{"again:1", "again:2", "again:3"}));
  EXPECT_EQ(ilvo_dataset_id_get_data(&Notes::location, a), nullptr);
  EXPECT_EQ(ilvo_dataset_id_get_data(&elsewhere, a), ILVO_INT_TO_POINTER(5));
  ilvo_dataset_destroy(&elsewhere);
  EXPECT_EQ(Notes::log.back(), "plain:5");
}

TEST_F(Dataset, BadArgumentsAreRefused) {
  ruxtest::LogCapture log;
  // Zero is not a valid key. The call is refused with a critical message and stores nothing, which
  // the NULL head confirms below.
  ilvo_datalist_id_set_data(&Notes::list, 0, ILVO_INT_TO_POINTER(1));
  ilvo_dataset_id_set_data(nullptr, a, ILVO_INT_TO_POINTER(1));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `key_id > 0' failed")) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `dataset_location != nullptr' failed"))
      << log.dump();
  EXPECT_EQ(Notes::list, nullptr);
  EXPECT_EQ(ilvo_datalist_id_get_data(&Notes::list, 0), nullptr);
}

}  // namespace
