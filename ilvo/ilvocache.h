/* Caches of shared values.
 *
 * ilvo_cache_insert answers the one value kept for a key, making it with
 * value_new_func from a copy of the key (key_dup_func) the first time and
 * counting a user each time.  ilvo_cache_remove takes one user away from a
 * value; the last removal destroys the value and the stored key copy.
 * Keys are found with hash_key_func and key_compare_func, values with
 * hash_value_func and pointer identity. */
#ifndef ILVO_CACHE_H
#define ILVO_CACHE_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoCache IlvoCache;

typedef ilvopointer (*IlvoCacheNewFunc)(ilvopointer key);
typedef ilvopointer (*IlvoCacheDupFunc)(ilvopointer value);
typedef void (*IlvoCacheDestroyFunc)(ilvopointer value);

IlvoCache *ilvo_cache_new(IlvoCacheNewFunc value_new_func, IlvoCacheDestroyFunc value_destroy_func,
                          IlvoCacheDupFunc key_dup_func, IlvoCacheDestroyFunc key_destroy_func,
                          IlvoHashFunc hash_key_func, IlvoHashFunc hash_value_func,
                          IlvoEqualFunc key_compare_func);
/* Frees the cache; the values and keys it still holds are not destroyed. */
void ilvo_cache_destroy(IlvoCache *cache);
ilvopointer ilvo_cache_insert(IlvoCache *cache, ilvopointer key);
/* A value the cache does not hold is refused with a warning. */
void ilvo_cache_remove(IlvoCache *cache, ilvopointer value);
/* Calls func (stored key, value, user_data) for each entry. */
void ilvo_cache_key_foreach(IlvoCache *cache, IlvoHFunc func, ilvopointer user_data);
/* Calls func (value, stored key, user_data) for each entry. */
void ilvo_cache_value_foreach(IlvoCache *cache, IlvoHFunc func, ilvopointer user_data);

ILVO_END_DECLS

#endif /* ILVO_CACHE_H */
