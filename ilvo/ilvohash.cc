// Hash tables over std::unordered_map, with the caller's hash and equality
// functions wrapped as the map's hasher and key comparison.
#include "ilvohash.h"

#include <cstring>
#include <unordered_map>

#include "ilvolog.h"

namespace {

// Adapts the caller's hash function to the map. It must give equal results for keys that KeyEqual
// treats as equal, and a key's hash must not change while the key is in a table.
struct KeyHash {
  IlvoHashFunc func;
  size_t operator()(void *key) const { return func(key); }
};

struct KeyEqual {
  IlvoEqualFunc func;
  bool operator()(void *a, void *b) const { return func(a, b) != FALSE; }
};

using Table = std::unordered_map<void *, void *, KeyHash, KeyEqual>;

}  // namespace

// Holds bare pointers: the table neither copies nor frees keys and values, so a key must stay
// valid for as long as its entry is stored.
struct _IlvoHashTable {
  Table entries;
};

IlvoHashTable *ilvo_hash_table_new(IlvoHashFunc hash_func, IlvoEqualFunc key_equal_func) {
  KeyHash hash{hash_func ? hash_func : ilvo_direct_hash};
  KeyEqual equal{key_equal_func ? key_equal_func : ilvo_direct_equal};
  return new IlvoHashTable{Table(16, hash, equal)};
}

void ilvo_hash_table_destroy(IlvoHashTable *hash_table) {
  ilvo_return_if_fail(hash_table != nullptr);
  delete hash_table;
}

// When an equal key is already present only the value is replaced; the table keeps the first key
// pointer. Inserting a second "a" from another address therefore leaves the old address as the
// stored key.
void ilvo_hash_table_insert(IlvoHashTable *hash_table, ilvopointer key, ilvopointer value) {
  ilvo_return_if_fail(hash_table != nullptr);
  hash_table->entries[key] = value;
}

void ilvo_hash_table_remove(IlvoHashTable *hash_table, ilvoconstpointer key) {
  ilvo_return_if_fail(hash_table != nullptr);
  hash_table->entries.erase(const_cast<void *>(key));
}

// Answers NULL both for an absent key and for a stored NULL value; ilvo_hash_table_lookup_extended
// tells the two apart.
ilvopointer ilvo_hash_table_lookup(IlvoHashTable *hash_table, ilvoconstpointer key) {
  ilvo_return_val_if_fail(hash_table != nullptr, nullptr);
  auto it = hash_table->entries.find(const_cast<void *>(key));
  return it == hash_table->entries.end() ? nullptr : it->second;
}

// Either output may be NULL when it is not wanted, and neither is written when the key is absent.
// orig_key receives the stored pointer, which can differ from lookup_key.
ilvoboolean ilvo_hash_table_lookup_extended(IlvoHashTable *hash_table, ilvoconstpointer lookup_key,
                                            ilvopointer *orig_key, ilvopointer *value) {
  ilvo_return_val_if_fail(hash_table != nullptr, FALSE);
  auto it = hash_table->entries.find(const_cast<void *>(lookup_key));
  if (it == hash_table->entries.end()) return FALSE;
  if (orig_key) *orig_key = it->first;
  if (value) *value = it->second;
  return TRUE;
}

// Freezing and thawing only check the argument; they change nothing in how the table behaves.
void ilvo_hash_table_freeze(IlvoHashTable *hash_table) {
  ilvo_return_if_fail(hash_table != nullptr);
}

void ilvo_hash_table_thaw(IlvoHashTable *hash_table) { ilvo_return_if_fail(hash_table != nullptr); }

// func must not add or remove entries during the walk; ilvo_hash_table_foreach_remove is the way
// to drop entries while visiting them.
void ilvo_hash_table_foreach(IlvoHashTable *hash_table, IlvoHFunc func, ilvopointer user_data) {
  ilvo_return_if_fail(hash_table != nullptr);
  ilvo_return_if_fail(func != nullptr);
  for (auto &[key, value] : hash_table->entries) func(key, value, user_data);
}

ilvouint ilvo_hash_table_foreach_remove(IlvoHashTable *hash_table, IlvoHRFunc func,
                                        ilvopointer user_data) {
  ilvo_return_val_if_fail(hash_table != nullptr, 0);
  ilvo_return_val_if_fail(func != nullptr, 0);
  ilvouint removed = 0;
  for (auto it = hash_table->entries.begin(); it != hash_table->entries.end();) {
    if (func(it->first, it->second, user_data)) {
      // erase answers the entry after the removed one, so the loop must not advance again on this
      // branch.
      it = hash_table->entries.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

ilvouint ilvo_hash_table_size(IlvoHashTable *hash_table) {
  ilvo_return_val_if_fail(hash_table != nullptr, 0);
  return (ilvouint)hash_table->entries.size();
}

// The classic multiply-by-31 string hash: cheap, and good enough for the
// short names tables are keyed by.
ilvouint ilvo_str_hash(ilvoconstpointer key) {
  ilvouint h = 0;
  // Bytes are read as unsigned so that the result does not depend on whether char is signed.
  // Shifting by 5 and subtracting h multiplies by 31: "ab" gives 97 * 31 + 98 = 3105. Long strings
  // wrap around, which is well defined for unsigned arithmetic.
  for (const unsigned char *p = static_cast<const unsigned char *>(key); *p; ++p)
    h = (h << 5) - h + *p;
  return h;
}

ilvoboolean ilvo_str_equal(ilvoconstpointer a, ilvoconstpointer b) {
  return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b)) == 0;
}

// Hashes the integer that key points to, not the pointer, so it pairs with ilvo_int_equal.
ilvouint ilvo_int_hash(ilvoconstpointer key) {
  return static_cast<ilvouint>(*static_cast<const ilvoint *>(key));
}

ilvoboolean ilvo_int_equal(ilvoconstpointer a, ilvoconstpointer b) {
  return *static_cast<const ilvoint *>(a) == *static_cast<const ilvoint *>(b);
}

// Where pointers are wider than ilvouint the upper bits are dropped. Such keys may collide, but
// ilvo_direct_equal compares the whole pointer and keeps them apart.
ilvouint ilvo_direct_hash(ilvoconstpointer key) {
  return static_cast<ilvouint>(reinterpret_cast<uintptr_t>(key));
}

ilvoboolean ilvo_direct_equal(ilvoconstpointer a, ilvoconstpointer b) { return a == b; }
