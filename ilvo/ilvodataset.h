/* Keyed data: values stored under quark keys, each with an optional
 * destroy notifier.
 *
 * A data list (IlvoData) is a list head the caller owns, as a record field
 * or a variable, initialised to NULL.  A dataset stores the same kind of
 * list for any memory location, kept in a table of the library.
 *
 * Replacing or removing a value calls its notifier with the old value,
 * except through the no-notify calls; storing NULL removes.  An entry is
 * unlinked before its notifier runs, so a notifier may store or remove
 * data, even under the same key of the same list; a replaced value's
 * notifier runs once the new value is stored.  Clearing a list (or
 * destroying a dataset) calls each notifier once, newest entry first, and
 * repeats until the list stays empty, so entries that notifiers add are
 * released too. */
#ifndef ILVO_DATASET_H
#define ILVO_DATASET_H

#include "ilvoquark.h"
#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoData IlvoData;

typedef void (*IlvoDataForeachFunc)(IlvoQuark key_id, ilvopointer data, ilvopointer user_data);

void ilvo_datalist_init(IlvoData **datalist);
void ilvo_datalist_clear(IlvoData **datalist);
void ilvo_datalist_id_set_data_full(IlvoData **datalist, IlvoQuark key_id, ilvopointer data,
                                    IlvoDestroyNotify destroy_func);
ilvopointer ilvo_datalist_id_get_data(IlvoData **datalist, IlvoQuark key_id);
/* Removes the entry without calling its notifier; answers its value. */
ilvopointer ilvo_datalist_id_remove_no_notify(IlvoData **datalist, IlvoQuark key_id);
/* func may change the list; entries it removes are not visited. */
void ilvo_datalist_foreach(IlvoData **datalist, IlvoDataForeachFunc func, ilvopointer user_data);

#define ilvo_datalist_id_set_data(dl, q, d) ilvo_datalist_id_set_data_full((dl), (q), (d), NULL)
#define ilvo_datalist_id_remove_data(dl, q) ilvo_datalist_id_set_data((dl), (q), NULL)
#define ilvo_datalist_get_data(dl, k) ilvo_datalist_id_get_data((dl), ilvo_quark_try_string(k))
#define ilvo_datalist_set_data_full(dl, k, d, f) \
  ilvo_datalist_id_set_data_full((dl), ilvo_quark_from_string(k), (d), (f))
#define ilvo_datalist_remove_no_notify(dl, k) \
  ilvo_datalist_id_remove_no_notify((dl), ilvo_quark_try_string(k))
#define ilvo_datalist_set_data(dl, k, d) ilvo_datalist_set_data_full((dl), (k), (d), NULL)
#define ilvo_datalist_remove_data(dl, k) \
  ilvo_datalist_id_set_data((dl), ilvo_quark_try_string(k), NULL)

/* Calls every notifier of the location's data and forgets the location. */
void ilvo_dataset_destroy(ilvoconstpointer dataset_location);
void ilvo_dataset_id_set_data_full(ilvoconstpointer dataset_location, IlvoQuark key_id,
                                   ilvopointer data, IlvoDestroyNotify destroy_func);
ilvopointer ilvo_dataset_id_get_data(ilvoconstpointer dataset_location, IlvoQuark key_id);
ilvopointer ilvo_dataset_id_remove_no_notify(ilvoconstpointer dataset_location, IlvoQuark key_id);
void ilvo_dataset_foreach(ilvoconstpointer dataset_location, IlvoDataForeachFunc func,
                          ilvopointer user_data);

#define ilvo_dataset_id_set_data(l, q, d) ilvo_dataset_id_set_data_full((l), (q), (d), NULL)
#define ilvo_dataset_id_remove_data(l, q) ilvo_dataset_id_set_data((l), (q), NULL)
#define ilvo_dataset_get_data(l, k) ilvo_dataset_id_get_data((l), ilvo_quark_try_string(k))
#define ilvo_dataset_set_data_full(l, k, d, f) \
  ilvo_dataset_id_set_data_full((l), ilvo_quark_from_string(k), (d), (f))
#define ilvo_dataset_remove_no_notify(l, k) \
  ilvo_dataset_id_remove_no_notify((l), ilvo_quark_try_string(k))
#define ilvo_dataset_set_data(l, k, d) ilvo_dataset_set_data_full((l), (k), (d), NULL)
#define ilvo_dataset_remove_data(l, k) ilvo_dataset_id_set_data((l), ilvo_quark_try_string(k), NULL)

ILVO_END_DECLS

#endif /* ILVO_DATASET_H */
