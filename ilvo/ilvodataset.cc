// Keyed data lists and datasets.
//
// A data list is a singly linked list of entries, newest first.  Every
// change is made in two steps: the entry is unlinked (or the whole list
// detached) while nothing else runs, then the notifiers are called.  That
// keeps the list sound whatever a notifier does to it.  Datasets keep one
// such list per location in a process-wide map guarded by a mutex that is
// never held while a notifier runs.
#include "ilvodataset.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "ilvolog.h"
#include "ilvomem.h"

struct _IlvoData {
  IlvoData *next;
  IlvoQuark id;
  ilvopointer data;
  IlvoDestroyNotify destroy;
};

namespace {

IlvoData *find_entry(IlvoData *list, IlvoQuark id) {
  while (list && list->id != id) list = list->next;
  return list;
}

IlvoData *unlink_entry(IlvoData **head, IlvoQuark id) {
  for (IlvoData **link = head; *link; link = &(*link)->next) {
    if ((*link)->id == id) {
      IlvoData *entry = *link;
      *link = entry->next;
      entry->next = nullptr;
      return entry;
    }
  }
  return nullptr;
}

// Stores data under id (NULL data: removes); answers the entry it replaced
// or removed, already unlinked, for the caller to notify.
IlvoData *store(IlvoData **head, IlvoQuark id, ilvopointer data, IlvoDestroyNotify destroy) {
  IlvoData *old = unlink_entry(head, id);
  if (data) {
    IlvoData *entry = ilvo_new(IlvoData, 1);
    *entry = {*head, id, data, destroy};
    *head = entry;
  }
  return old;
}

// Calls the notifier of each entry of a detached list and frees it.
void notify_all(IlvoData *list) {
  while (list) {
    IlvoData *next = list->next;
    if (list->destroy) list->destroy(list->data);
    ilvo_free(list);
    list = next;
  }
}

ilvopointer take_data(IlvoData *entry) {
  ilvopointer data = entry ? entry->data : nullptr;
  ilvo_free(entry);
  return data;
}

std::vector<IlvoQuark> ids_of(IlvoData *list) {
  std::vector<IlvoQuark> ids;
  for (; list; list = list->next) ids.push_back(list->id);
  return ids;
}

// Visits the entries present when the walk began that are still present
// when their turn comes, so func may change the list freely.  Stored data
// is never NULL, so a NULL lookup means the entry has gone.
template <typename Lookup>
void foreach_entry(const std::vector<IlvoQuark> &ids, Lookup lookup, IlvoDataForeachFunc func,
                   ilvopointer user_data) {
  for (IlvoQuark id : ids)
    if (ilvopointer data = lookup(id)) func(id, data, user_data);
}

}  // namespace

void ilvo_datalist_init(IlvoData **datalist) {
  ilvo_return_if_fail(datalist != nullptr);
  *datalist = nullptr;
}

void ilvo_datalist_clear(IlvoData **datalist) {
  ilvo_return_if_fail(datalist != nullptr);
  while (IlvoData *list = *datalist) {
    *datalist = nullptr;
    notify_all(list);
  }
}

void ilvo_datalist_id_set_data_full(IlvoData **datalist, IlvoQuark key_id, ilvopointer data,
                                    IlvoDestroyNotify destroy_func) {
  ilvo_return_if_fail(datalist != nullptr);
  ilvo_return_if_fail(key_id > 0);
  notify_all(store(datalist, key_id, data, destroy_func));
}

ilvopointer ilvo_datalist_id_get_data(IlvoData **datalist, IlvoQuark key_id) {
  ilvo_return_val_if_fail(datalist != nullptr, nullptr);
  IlvoData *entry = find_entry(*datalist, key_id);
  return entry ? entry->data : nullptr;
}

ilvopointer ilvo_datalist_id_remove_no_notify(IlvoData **datalist, IlvoQuark key_id) {
  ilvo_return_val_if_fail(datalist != nullptr, nullptr);
  return take_data(unlink_entry(datalist, key_id));
}

void ilvo_datalist_foreach(IlvoData **datalist, IlvoDataForeachFunc func, ilvopointer user_data) {
  ilvo_return_if_fail(datalist != nullptr);
  ilvo_return_if_fail(func != nullptr);
  foreach_entry(
      ids_of(*datalist),
      [datalist](IlvoQuark id) { return ilvo_datalist_id_get_data(datalist, id); }, func,
      user_data);
}

namespace {

struct Datasets {
  std::mutex lock;
  std::unordered_map<ilvoconstpointer, IlvoData *> lists;

  std::vector<IlvoQuark> ids_at(ilvoconstpointer location) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = lists.find(location);
    return it == lists.end() ? std::vector<IlvoQuark>() : ids_of(it->second);
  }

  // Runs change on the location's list under the lock, drops the location
  // once its list is empty, and answers what change answers.
  template <typename Change>
  IlvoData *edit(ilvoconstpointer location, Change change) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = lists.find(location);
    IlvoData *head = it == lists.end() ? nullptr : it->second;
    IlvoData *detached = change(&head);
    if (head)
      lists[location] = head;
    else if (it != lists.end())
      lists.erase(it);
    return detached;
  }
};

// Never destroyed, so that datasets stay usable from atexit handlers.
Datasets &datasets() {
  static Datasets *d = new Datasets;
  return *d;
}

}  // namespace

void ilvo_dataset_destroy(ilvoconstpointer dataset_location) {
  ilvo_return_if_fail(dataset_location != nullptr);
  auto detach = [](IlvoData **head) {
    IlvoData *list = *head;
    *head = nullptr;
    return list;
  };
  while (IlvoData *list = datasets().edit(dataset_location, detach)) notify_all(list);
}

void ilvo_dataset_id_set_data_full(ilvoconstpointer dataset_location, IlvoQuark key_id,
                                   ilvopointer data, IlvoDestroyNotify destroy_func) {
  ilvo_return_if_fail(dataset_location != nullptr);
  ilvo_return_if_fail(key_id > 0);
  notify_all(datasets().edit(
      dataset_location, [=](IlvoData **head) { return store(head, key_id, data, destroy_func); }));
}

ilvopointer ilvo_dataset_id_get_data(ilvoconstpointer dataset_location, IlvoQuark key_id) {
  ilvo_return_val_if_fail(dataset_location != nullptr, nullptr);
  Datasets &d = datasets();
  std::lock_guard<std::mutex> guard(d.lock);
  auto it = d.lists.find(dataset_location);
  IlvoData *entry = it == d.lists.end() ? nullptr : find_entry(it->second, key_id);
  return entry ? entry->data : nullptr;
}

ilvopointer ilvo_dataset_id_remove_no_notify(ilvoconstpointer dataset_location, IlvoQuark key_id) {
  ilvo_return_val_if_fail(dataset_location != nullptr, nullptr);
  return take_data(datasets().edit(
      dataset_location, [key_id](IlvoData **head) { return unlink_entry(head, key_id); }));
}

void ilvo_dataset_foreach(ilvoconstpointer dataset_location, IlvoDataForeachFunc func,
                          ilvopointer user_data) {
  ilvo_return_if_fail(dataset_location != nullptr);
  ilvo_return_if_fail(func != nullptr);
  foreach_entry(
      datasets().ids_at(dataset_location),
      [dataset_location](IlvoQuark id) { return ilvo_dataset_id_get_data(dataset_location, id); },
      func, user_data);
}
