// Hash tables: replacement keeps the stored key, the standard hash and
// equality pairs, NULL functions, and removal while walking.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/logcapture.h"

namespace {

// Runs hash tables through insertion, lookup, walking and removal, with different pairs of hash
// and equality functions. The wrapper creates a table and destroys it at the end of the scope,
// also when a failed assertion leaves the test early. Keys and values are pointers to the tests'
// own variables or integers packed into pointers, so the tests have nothing to free but the table.
struct Table {
  IlvoHashTable *t;
  Table(IlvoHashFunc h, IlvoEqualFunc e) : t(ilvo_hash_table_new(h, e)) {}
  ~Table() { ilvo_hash_table_destroy(t); }
};

TEST(HashTable, InsertReplacesTheValueAndKeepsTheKey) {
  Table table(ilvo_str_hash, ilvo_str_equal);
  // Two arrays with the same text have different addresses, so the comparison with the first one
  // shows which key pointer the table kept.
  char first[] = "name", second[] = "name";
  int v1 = 1, v2 = 2;
  ilvo_hash_table_insert(table.t, first, &v1);
  ilvo_hash_table_insert(table.t, second, &v2);
  EXPECT_EQ(ilvo_hash_table_size(table.t), 1u);
  ilvopointer key = nullptr, value = nullptr;
  ASSERT_TRUE(ilvo_hash_table_lookup_extended(table.t, "name", &key, &value));
  EXPECT_EQ(key, first);
  EXPECT_EQ(value, &v2);
  EXPECT_FALSE(ilvo_hash_table_lookup_extended(table.t, "other", &key, &value));
  EXPECT_EQ(ilvo_hash_table_lookup(table.t, "other"), nullptr);

  // A NULL value is stored like any other: lookup_extended tells it apart.
  ilvo_hash_table_insert(table.t, first, nullptr);
  // Both out pointers may be NULL when just the presence of a key is asked for.
  EXPECT_TRUE(ilvo_hash_table_lookup_extended(table.t, "name", nullptr, nullptr));
  ilvo_hash_table_remove(table.t, "name");
  EXPECT_EQ(ilvo_hash_table_size(table.t), 0u);
  ilvo_hash_table_remove(table.t, "name");  // absent: nothing happens
}

TEST(HashTable, KeyKinds) {
  struct Case {
    const char *what;
    IlvoHashFunc hash;
    IlvoEqualFunc equal;
    ilvopointer stored, probe;
    bool found;
  };
  // Two equal ints and two equal strings at different addresses tell comparison by value from
  // comparison by identity.
  static int a = 7, b = 7, c = 8;
  static char s1[] = "abc", s2[] = "abc";
  const Case cases[] = {
      {"ints by value", ilvo_int_hash, ilvo_int_equal, &a, &b, true},
      {"ints differ", ilvo_int_hash, ilvo_int_equal, &a, &c, false},
      {"strings by value", ilvo_str_hash, ilvo_str_equal, s1, s2, true},
      {"direct", ilvo_direct_hash, ilvo_direct_equal, &a, &a, true},
      {"direct is identity", ilvo_direct_hash, ilvo_direct_equal, &a, &b, false},
      {"NULL functions are direct", nullptr, nullptr, s1, s2, false},
      {"NULL equality is identity", ilvo_str_hash, nullptr, s1, s2, false},
      {"NULL functions match integers in pointers", nullptr, nullptr, ILVO_INT_TO_POINTER(5),
       ILVO_INT_TO_POINTER(5), true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Table table(k.hash, k.equal);
    // The stored value is non-NULL, so a NULL from the lookup can only mean that the key was not
    // found.
    ilvo_hash_table_insert(table.t, k.stored, ILVO_INT_TO_POINTER(1));
    EXPECT_EQ(ilvo_hash_table_lookup(table.t, k.probe) != nullptr, k.found);
  }
  EXPECT_EQ(ilvo_str_hash("abc"), ilvo_str_hash(s2));
  EXPECT_EQ(ilvo_int_hash(&a), ilvo_int_hash(&b));
}

TEST(HashTable, ForeachAndForeachRemove) {
  Table table(nullptr, nullptr);
  for (int i = 1; i <= 100; ++i)
    ilvo_hash_table_insert(table.t, ILVO_INT_TO_POINTER(i), ILVO_INT_TO_POINTER(i * 10));

  std::map<int, int> seen;
  ilvo_hash_table_foreach(
      table.t,
      [](ilvopointer k, ilvopointer v, ilvopointer data) {
        (*static_cast<std::map<int, int> *>(data))[ILVO_POINTER_TO_INT(k)] = ILVO_POINTER_TO_INT(v);
      },
      &seen);
  ASSERT_EQ(seen.size(), 100u);
  EXPECT_EQ(seen[42], 420);

  // The lambda captures nothing, as it must to convert to a plain function pointer; the divisor
  // comes in through the data argument.
  IlvoHRFunc multiple_of = [](ilvopointer k, ilvopointer, ilvopointer data) -> ilvoboolean {
    return ILVO_POINTER_TO_INT(k) % *static_cast<int *>(data) == 0;
  };
  // No key from 1 to 100 is a multiple of 101, so the first pass removes nothing.
  int divisor = 101;
  EXPECT_EQ(ilvo_hash_table_foreach_remove(table.t, multiple_of, &divisor), 0u);
  divisor = 3;
  ilvouint removed = ilvo_hash_table_foreach_remove(table.t, multiple_of, &divisor);
  // The multiples of 3 up to 100 are 3 to 99, which makes 33 and leaves 67. 99 is gone, while 98
  // keeps its value 980.
  EXPECT_EQ(removed, 33u);
  EXPECT_EQ(ilvo_hash_table_size(table.t), 67u);
  EXPECT_EQ(ilvo_hash_table_lookup(table.t, ILVO_INT_TO_POINTER(99)), nullptr);
  EXPECT_EQ(ilvo_hash_table_lookup(table.t, ILVO_INT_TO_POINTER(98)), ILVO_INT_TO_POINTER(980));

  ilvo_hash_table_freeze(table.t);
  // 99 was removed above, so this is a new key: an insertion between freeze and thaw counts, and
  // 67 becomes 68.
  ilvo_hash_table_insert(table.t, ILVO_INT_TO_POINTER(99), nullptr);
  ilvo_hash_table_thaw(table.t);
  EXPECT_EQ(ilvo_hash_table_size(table.t), 68u);
}

// Calls on a NULL table return NULL or 0 and log a critical message instead of crashing.
TEST(HashTable, NullTableIsRefused) {
  ruxtest::LogCapture log;
  EXPECT_EQ(ilvo_hash_table_lookup(nullptr, "x"), nullptr);
  ilvo_hash_table_insert(nullptr, nullptr, nullptr);
  EXPECT_EQ(ilvo_hash_table_size(nullptr), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `hash_table != nullptr' failed"))
      << log.dump();
}

}  // namespace
