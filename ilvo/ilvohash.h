/* Hash tables with the caller's hash and equality functions.
 *
 * The table stores the key and value pointers; it never copies or frees
 * what they point at.  A NULL hash function hashes the pointer itself, a
 * NULL equality function compares pointers.  Inserting an equal key
 * replaces the value and keeps the key already stored.
 *
 * While ilvo_hash_table_foreach runs, its callback must neither insert nor
 * remove entries; use ilvo_hash_table_foreach_remove to remove while
 * walking. */
#ifndef ILVO_HASH_H
#define ILVO_HASH_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoHashTable IlvoHashTable;

IlvoHashTable *ilvo_hash_table_new(IlvoHashFunc hash_func, IlvoEqualFunc key_equal_func);
/* Frees the table, neither keys nor values. */
void ilvo_hash_table_destroy(IlvoHashTable *hash_table);
void ilvo_hash_table_insert(IlvoHashTable *hash_table, ilvopointer key, ilvopointer value);
void ilvo_hash_table_remove(IlvoHashTable *hash_table, ilvoconstpointer key);
ilvopointer ilvo_hash_table_lookup(IlvoHashTable *hash_table, ilvoconstpointer key);
/* Answers whether the key is present, and its stored key and value. */
ilvoboolean ilvo_hash_table_lookup_extended(IlvoHashTable *hash_table, ilvoconstpointer lookup_key,
                                            ilvopointer *orig_key, ilvopointer *value);
/* Kept for callers that batch their changes; the table needs neither. */
void ilvo_hash_table_freeze(IlvoHashTable *hash_table);
void ilvo_hash_table_thaw(IlvoHashTable *hash_table);
void ilvo_hash_table_foreach(IlvoHashTable *hash_table, IlvoHFunc func, ilvopointer user_data);
/* Removes each entry for which func answers TRUE; answers how many. */
ilvouint ilvo_hash_table_foreach_remove(IlvoHashTable *hash_table, IlvoHRFunc func,
                                        ilvopointer user_data);
ilvouint ilvo_hash_table_size(IlvoHashTable *hash_table);

/* Keys that are NUL-terminated strings. */
ilvouint ilvo_str_hash(ilvoconstpointer key);
ilvoboolean ilvo_str_equal(ilvoconstpointer a, ilvoconstpointer b);
/* Keys that point at an ilvoint. */
ilvouint ilvo_int_hash(ilvoconstpointer key);
ilvoboolean ilvo_int_equal(ilvoconstpointer a, ilvoconstpointer b);
/* Keys compared as pointers (or integers stored in pointers). */
ilvouint ilvo_direct_hash(ilvoconstpointer key);
ilvoboolean ilvo_direct_equal(ilvoconstpointer a, ilvoconstpointer b);

ILVO_END_DECLS

#endif /* ILVO_HASH_H */
