// Caches of shared values: one map from key to entry (value and user
// count) and one from value back to its stored key, so that a value can be
// released without its key.
#include "ilvocache.h"

#include <unordered_map>

#include "ilvohash.h"
#include "ilvolog.h"

namespace {

// One stored value with its number of users. The count starts at 1 when the entry is made, and the
// entry is erased as soon as it reaches 0, so a stored count is never 0.
struct Entry {
  ilvopointer value;
  ilvouint users;
};

// Builds the map type for both directions of the cache, with the caller's function pointers held
// inside the hasher and the comparison. Keys that compare equal must also hash equal, or a lookup
// can miss a stored entry.
template <typename Value>
struct Map {
  struct Hash {
    IlvoHashFunc func;
    size_t operator()(void *p) const { return func(p); }
  };
  struct Equal {
    IlvoEqualFunc func;
    bool operator()(void *a, void *b) const { return func(a, b) != FALSE; }
  };
  using type = std::unordered_map<void *, Value, Hash, Equal>;
  static type make(IlvoHashFunc hash, IlvoEqualFunc equal) {
    // 16 is the least number of buckets to start with, not a limit. A null function falls back to
    // hashing or comparing the pointer itself.
    return type(16, Hash{hash ? hash : ilvo_direct_hash}, Equal{equal ? equal : ilvo_direct_equal});
  }
};

}  // namespace

// The two maps describe the same entries and change together: by_key holds the value under the
// stored key copy, and key_of_value leads from that value back to the same copy.
struct _IlvoCache {
  IlvoCacheNewFunc value_new_func;
  IlvoCacheDestroyFunc value_destroy_func;
  IlvoCacheDupFunc key_dup_func;
  IlvoCacheDestroyFunc key_destroy_func;
  Map<Entry>::type by_key;
  Map<ilvopointer>::type key_of_value;
};

IlvoCache *ilvo_cache_new(IlvoCacheNewFunc value_new_func, IlvoCacheDestroyFunc value_destroy_func,
                          IlvoCacheDupFunc key_dup_func, IlvoCacheDestroyFunc key_destroy_func,
                          IlvoHashFunc hash_key_func, IlvoHashFunc hash_value_func,
                          IlvoEqualFunc key_compare_func) {
  ilvo_return_val_if_fail(value_new_func != nullptr, nullptr);
  ilvo_return_val_if_fail(value_destroy_func != nullptr, nullptr);
  ilvo_return_val_if_fail(key_dup_func != nullptr, nullptr);
  ilvo_return_val_if_fail(key_destroy_func != nullptr, nullptr);
  ilvo_return_val_if_fail(hash_key_func != nullptr, nullptr);
  ilvo_return_val_if_fail(hash_value_func != nullptr, nullptr);
  ilvo_return_val_if_fail(key_compare_func != nullptr, nullptr);
  // Values are compared by address whatever hash_value_func computes, so a hash taken from a
  // value's contents must stay the same while the cache holds it.
  return new IlvoCache{value_new_func,
                       value_destroy_func,
                       key_dup_func,
                       key_destroy_func,
                       Map<Entry>::make(hash_key_func, key_compare_func),
                       Map<ilvopointer>::make(hash_value_func, ilvo_direct_equal)};
}

void ilvo_cache_destroy(IlvoCache *cache) {
  ilvo_return_if_fail(cache != nullptr);
  delete cache;
}

ilvopointer ilvo_cache_insert(IlvoCache *cache, ilvopointer key) {
  ilvo_return_val_if_fail(cache != nullptr, nullptr);
  auto it = cache->by_key.find(key);
  if (it != cache->by_key.end()) {
    ++it->second.users;
    return it->second.value;
  }
  // The copy is made first because value_new_func receives the copy and both maps keep it. The
  // caller's own key is used only for the lookup above.
  ilvopointer stored_key = cache->key_dup_func(key);
  ilvopointer value = cache->value_new_func(stored_key);
  cache->by_key.emplace(stored_key, Entry{value, 1});
  cache->key_of_value[value] = stored_key;
  return value;
}

// The entry leaves both maps before the destroy functions run, so they
// may use the cache.
void ilvo_cache_remove(IlvoCache *cache, ilvopointer value) {
  ilvo_return_if_fail(cache != nullptr);
  auto back = cache->key_of_value.find(value);
  if (back == cache->key_of_value.end()) {
    ilvo_warning("ilvo_cache_remove(): %p is not a value of the cache", value);
    return;
  }
  // Copied out now, since erasing back further down ends its use while the key is still needed for
  // key_destroy_func.
  ilvopointer key = back->second;
  auto it = cache->by_key.find(key);
  // After two inserts of one key users is 2: the first removal leaves 1 and returns here, the
  // second reaches 0 and goes on to destroy the value and the key.
  if (--it->second.users > 0) return;
  cache->by_key.erase(it);
  cache->key_of_value.erase(back);
  cache->value_destroy_func(value);
  cache->key_destroy_func(key);
}

// Visits entries in no defined order. func must not insert new keys or remove entries, since the
// loop is walking the map itself.
void ilvo_cache_key_foreach(IlvoCache *cache, IlvoHFunc func, ilvopointer user_data) {
  ilvo_return_if_fail(cache != nullptr);
  ilvo_return_if_fail(func != nullptr);
  for (auto &[key, entry] : cache->by_key) func(key, entry.value, user_data);
}

void ilvo_cache_value_foreach(IlvoCache *cache, IlvoHFunc func, ilvopointer user_data) {
  ilvo_return_if_fail(cache != nullptr);
  ilvo_return_if_fail(func != nullptr);
  for (auto &[value, key] : cache->key_of_value) func(value, key, user_data);
}
