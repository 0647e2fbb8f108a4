// Caches: one shared value per equal key, counted users, and the last
// removal destroying the value and the stored key copy.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// Keys are strings compared by text; values are heap ints holding the
// number of the value made.
struct Cache : ::testing::Test {
  static inline std::vector<std::string> events;
  static inline int made = 0;
  IlvoCache *cache = nullptr;

  static ilvopointer value_new(ilvopointer key) {
    events.push_back(std::string("new ") + static_cast<char *>(key));
    return new int(++made);
  }
  static void value_destroy(ilvopointer value) {
    events.push_back("destroy value " + std::to_string(*static_cast<int *>(value)));
    delete static_cast<int *>(value);
  }
  static ilvopointer key_dup(ilvopointer key) { return ilvo_strdup(static_cast<char *>(key)); }
  static void key_destroy(ilvopointer key) {
    events.push_back(std::string("destroy key ") + static_cast<char *>(key));
    ilvo_free(key);
  }

  void SetUp() override {
    events.clear();
    made = 0;
    cache = ilvo_cache_new(value_new, value_destroy, key_dup, key_destroy, ilvo_str_hash,
                           ilvo_direct_hash, ilvo_str_equal);
  }
  void TearDown() override { ilvo_cache_destroy(cache); }
};

using Events = std::vector<std::string>;

TEST_F(Cache, EqualKeysShareOneValue) {
  char key[] = "red";
  ilvopointer v1 = ilvo_cache_insert(cache, key);
  key[0] = 'x';  // the cache keeps its own copy of the key
  ilvopointer v2 = ilvo_cache_insert(cache, (ilvopointer) "red");
  ilvopointer other = ilvo_cache_insert(cache, (ilvopointer) "blue");
  EXPECT_EQ(v1, v2);
  EXPECT_NE(v1, other);
  EXPECT_EQ(events, (Events{"new red", "new blue"}));

  ilvo_cache_remove(cache, v1);
  EXPECT_EQ(events.size(), 2u);  // one user left
  ilvo_cache_remove(cache, v2);
  EXPECT_EQ(events, (Events{"new red", "new blue", "destroy value 1", "destroy key red"}));

  // The key is made anew after its last removal.
  ilvopointer again = ilvo_cache_insert(cache, (ilvopointer) "red");
  EXPECT_EQ(*static_cast<int *>(again), 3);
  ilvo_cache_remove(cache, again);
  ilvo_cache_remove(cache, other);
}

TEST_F(Cache, Foreach) {
  ilvopointer red = ilvo_cache_insert(cache, (ilvopointer) "red");
  ilvopointer blue = ilvo_cache_insert(cache, (ilvopointer) "blue");
  std::map<std::string, ilvopointer> by_key, by_value;
  ilvo_cache_key_foreach(
      cache,
      [](ilvopointer key, ilvopointer value, ilvopointer out) {
        (*static_cast<std::map<std::string, ilvopointer> *>(out))[static_cast<char *>(key)] = value;
      },
      &by_key);
  ilvo_cache_value_foreach(
      cache,
      [](ilvopointer value, ilvopointer key, ilvopointer out) {
        (*static_cast<std::map<std::string, ilvopointer> *>(out))[static_cast<char *>(key)] = value;
      },
      &by_value);
  std::map<std::string, ilvopointer> expected{{"red", red}, {"blue", blue}};
  EXPECT_EQ(by_key, expected);
  EXPECT_EQ(by_value, expected);
  ilvo_cache_remove(cache, red);
  ilvo_cache_remove(cache, blue);
}

TEST_F(Cache, UnknownValueIsRefused) {
  ruxtest::LogCapture log;
  int stranger = 0;
  ilvo_cache_remove(cache, &stranger);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "is not a value of the cache")) << log.dump();
  EXPECT_TRUE(events.empty());
}

}  // namespace
