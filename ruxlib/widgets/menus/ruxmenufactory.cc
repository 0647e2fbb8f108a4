// The menu factory.  Every container it fills (its menu or menu bar and
// each submenu) keeps the list of RuxMenuPath records of its items, most
// recent first, as its object user data.
#include "ruxlib/widgets/menus/ruxmenufactory.h"

#include <cstring>
#include <string>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/widgets/menus/ruxcheckmenuitem.h"
#include "ruxlib/widgets/menus/ruxmenu.h"
#include "ruxlib/widgets/menus/ruxmenubar.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"

namespace {

// Builds, finds and removes menu items by walking a slash-separated path one component at a time,
// going down one submenu for each slash. A single lookup function searches, adds to and deletes
// from a container's records, and the three path walkers differ mainly in the flags they give it.
// A first component without a record is tried as the name of a subfactory, which carries on with
// the rest of the path in its own widget. Widgets and accelerator groups are made on first need,
// so a factory may have neither, and destroying a factory also destroys its subfactories.
constexpr std::size_t kMaxPath = 250;

// With no flag, lookup only searches. kDelete acts on a match and takes precedence over returning
// it, while kCheck matters only together with kCreate.
enum LookupFlags { kCreate = 1 << 0, kDelete = 1 << 1, kCheck = 1 << 2 };

RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }

// The group made here belongs to the factory, which drops its reference in
// rux_menu_factory_destroy.
RuxAccelGroup *ensure_group(RuxMenuFactory *factory) {
  if (!factory->accel_group) factory->accel_group = rux_accel_group_new();
  return factory->accel_group;
}

RuxWidget *make_widget(RuxMenuFactory *factory) {
  switch (factory->type) {
    case RUX_MENU_FACTORY_MENU_BAR:
      return rux_menu_bar_new();
    case RUX_MENU_FACTORY_MENU: {
      RuxWidget *menu = rux_menu_new();
      rux_menu_set_accel_group(RUX_MENU(menu), ensure_group(factory));
      return menu;
    }
    case RUX_MENU_FACTORY_OPTION_MENU:
      // Option menus were never supported by this factory: say so and
      // build nothing, rather than end the program.
      ilvo_warning("not implemented");
      return nullptr;
  }
  return nullptr;
}

bool ensure_widget(RuxMenuFactory *factory) {
  if (!factory->widget) {
    factory->widget = make_widget(factory);
    if (!factory->widget) return false;
    // The factory takes a reference of its own before sinking the new widget, and
    // rux_menu_factory_destroy gives it back.
    rux_object_ref(as_object(factory->widget));
    rux_object_sink(as_object(factory->widget));
  }
  return true;
}

// A container going away takes its records with it (its items go with
// it anyway).
void free_records(RuxObject *container, ilvopointer) {
  auto *list = static_cast<IlvoList *>(rux_object_get_user_data(container));
  for (IlvoList *link = list; link; link = link->next) {
    auto *record = static_cast<RuxMenuPath *>(link->data);
    ilvo_free(record->path);
    ilvo_free(record);
  }
  ilvo_list_free(list);
  // Cleared so that a second run finds an empty list instead of freed records. That can happen,
  // because lookup connects this handler again when it refills a list that had been emptied.
  rux_object_set_user_data(container, nullptr);
}

// Names are compared whole and case-sensitively. A match is returned before kCreate is looked at,
// so one container never gets two records of the same name through here. After kDelete the result
// is null whether or not something was removed.
RuxMenuPath *lookup(RuxWidget *container, const char *name, int flags) {
  auto *list = static_cast<IlvoList *>(rux_object_get_user_data(as_object(container)));
  for (IlvoList *link = list; link; link = link->next) {
    auto *record = static_cast<RuxMenuPath *>(link->data);
    if (std::strcmp(record->path, name) != 0) continue;
    if (!(flags & kDelete)) return record;
    // The link may have been the head, so the new head is stored back. This is done before the
    // widget is destroyed, so that handlers run by the destruction no longer meet the record.
    list = ilvo_list_remove_link(list, link);
    ilvo_list_free_1(link);
    rux_object_set_user_data(as_object(container), list);
    rux_widget_destroy(record->widget);
    ilvo_free(record->path);
    ilvo_free(record);
    return nullptr;
  }
  if (!(flags & kCreate)) return nullptr;
  auto *record = ilvo_new(RuxMenuPath, 1);
  // The record owns this copy of the name; it is freed on kDelete or along with the container.
  record->path = ilvo_strdup(name);
  record->widget = (flags & kCheck) ? rux_check_menu_item_new_with_label(name)
                                    : rux_menu_item_new_with_label(name);
  rux_container_add(RUX_CONTAINER(container), record->widget);
  rux_object_set_user_data(as_object(record->widget), nullptr);
  rux_widget_show(record->widget);
  // An empty list means that no record is there to be freed yet, so the handler is connected with
  // the first one and not once per item.
  if (!list)
    rux_signal_connect(as_object(container), "destroy", RUX_SIGNAL_FUNC(free_records), nullptr);
  rux_object_set_user_data(as_object(container), ilvo_list_prepend(list, record));
  return record;
}

// The name comes from first_component and holds no slash, so a subfactory is reached only if its
// own path is a single component. Among equal names the one added first wins.
RuxMenuFactory *subfactory_named(RuxMenuFactory *factory, const char *name) {
  for (IlvoList *link = factory->subfactories; link; link = link->next) {
    auto *sub = static_cast<RuxMenuFactory *>(link->data);
    if (sub->path && std::strcmp(sub->path, name) == 0) return sub;
  }
  return nullptr;
}

constexpr char kCheckMark[] = "<check>";
// sizeof counts the terminating zero as well, so one is taken off, which leaves 7.
constexpr std::size_t kCheckMarkLength = sizeof kCheckMark - 1;

bool is_check(const char *component) {
  return std::strncmp(component, kCheckMark, kCheckMarkLength) == 0;
}

// A check item's record is named without its mark, so that removing and
// finding the path as it was added reach it.
const char *record_name(const char *component) {
  return is_check(component) ? component + kCheckMarkLength : component;
}

// The path must contain a slash, which callers check beforehand. "File/Open/Recent" gives "File"
// and leaves rest at "Open/Recent".
std::string first_component(const char *path, const char **rest) {
  const char *slash = std::strchr(path, '/');
  *rest = slash + 1;
  return std::string(path, std::size_t(slash - path));
}

// For "File/Open" in an empty bar, no record or subfactory is called "File", so an item and a
// submenu are made for it; the call then repeats with "Open" inside that submenu. Existing items
// are reused along the way.
void create(RuxMenuFactory *factory, RuxMenuEntry *entry, RuxWidget *container, const char *path) {
  if (!*path) return;
  if (std::strlen(path) >= kMaxPath) {
    ilvo_warning("rux_menu_factory_create(): argument `path' exceeds maximum size.");
    return;
  }
  if (std::strchr(path, '/')) {
    const char *rest;
    std::string name = first_component(path, &rest);
    RuxMenuPath *record = lookup(container, name.c_str(), 0);
    if (!record) {
      // An item already in the container takes precedence over a subfactory of the same name. The
      // subfactory adds the accelerator to its own group.
      if (RuxMenuFactory *sub = subfactory_named(factory, name.c_str())) {
        if (ensure_widget(sub)) create(sub, entry, sub->widget, rest);
        return;
      }
      record = lookup(container, name.c_str(), kCreate);
    }
    // Overwritten at each deeper level, so the entry ends with its last item. For a path such as
    // "File/", whose rest is empty, it stays the "File" item.
    entry->widget = record->widget;
    RuxMenuItem *item = RUX_MENU_ITEM(record->widget);
    // An item first added as a plain leaf is turned into a submenu's owner here.
    if (!item->submenu) {
      RuxWidget *menu = rux_menu_new();
      rux_menu_set_accel_group(RUX_MENU(menu), ensure_group(factory));
      rux_menu_item_set_submenu(item, menu);
    }
    create(factory, entry, item->submenu, rest);
    return;
  }
  // A separator is an item without a child and gets no record, so it cannot be found or removed by
  // path, and each such entry adds another one.
  if (std::strcmp(path, "<separator>") == 0) {
    RuxWidget *separator = rux_menu_item_new();
    rux_container_add(RUX_CONTAINER(container), separator);
    rux_widget_show(separator);
    entry->widget = separator;
    return;
  }
  // A repeated path yields the existing item, so its callback is connected in addition to the
  // earlier one.
  RuxMenuPath *record =
      lookup(container, record_name(path), is_check(path) ? kCreate | kCheck : kCreate);
  entry->widget = record->widget;
  if (std::strcmp(path, "<nothing>") == 0) rux_widget_hide(record->widget);
  if (entry->accelerator) {
    ilvouint key = 0;
    NoxModifierType mods = NoxModifierType(0);
    rux_accelerator_parse(entry->accelerator, &key, &mods);
    // The key triggers the same "activate" signal that the callback is connected to, so both ways
    // reach it.
    rux_widget_add_accelerator(record->widget, "activate", ensure_group(factory), key, mods,
                               RUX_ACCEL_VISIBLE);
  }
  if (entry->callback)
    rux_signal_connect(as_object(record->widget), "activate", RUX_SIGNAL_FUNC(entry->callback),
                       entry->callback_data);
}

// Only the item named by the last component goes. Items above it stay, even if their submenu is
// now empty, and an unknown name changes nothing.
void remove_path(RuxMenuFactory *factory, RuxWidget *container, const char *path) {
  if (!*path) return;
  if (std::strlen(path) >= kMaxPath) {
    ilvo_warning("rux_menu_factory_remove(): argument `path' exceeds maximum size.");
    return;
  }
  if (!std::strchr(path, '/')) {
    lookup(container, record_name(path), kDelete);
    return;
  }
  const char *rest;
  std::string name = first_component(path, &rest);
  if (RuxMenuPath *record = lookup(container, name.c_str(), 0)) {
    RuxWidget *submenu = RUX_MENU_ITEM(record->widget)->submenu;
    if (submenu) remove_path(factory, submenu, rest);
    return;
  }
  // Unlike creating and finding, this goes on past the first subfactory of that name, until one
  // without a widget ends the search.
  for (IlvoList *link = factory->subfactories; link; link = link->next) {
    auto *sub = static_cast<RuxMenuFactory *>(link->data);
    if (!sub->path || std::strcmp(sub->path, name.c_str()) != 0) continue;
    if (!sub->widget) return;
    remove_path(sub, sub->widget, rest);
  }
}

// Follows the same order as create, records before subfactories, but makes nothing: a missing
// item, submenu or subfactory widget gives null.
RuxMenuPath *find_recurse(RuxMenuFactory *factory, RuxWidget *container, const char *path) {
  if (!*path) return nullptr;
  if (std::strlen(path) >= kMaxPath) {
    ilvo_warning("rux_menu_factory_find_recurse(): argument `path' exceeds maximum size.");
    return nullptr;
  }
  if (!std::strchr(path, '/')) return lookup(container, record_name(path), 0);
  const char *rest;
  std::string name = first_component(path, &rest);
  if (RuxMenuPath *record = lookup(container, name.c_str(), 0)) {
    RuxWidget *submenu = RUX_MENU_ITEM(record->widget)->submenu;
    return submenu ? find_recurse(factory, submenu, rest) : nullptr;
  }
  RuxMenuFactory *sub = subfactory_named(factory, name.c_str());
  if (!sub || !sub->widget) return nullptr;
  return find_recurse(sub, sub->widget, rest);
}

}  // namespace

RuxMenuFactory *rux_menu_factory_new(RuxMenuFactoryType type) {
  ilvo_warning("rux_menu_factory_new(): RuxMenuFactory is deprecated and will shortly vanish");
  // The zeroed record matters: null fields are how ensure_widget and ensure_group tell that
  // nothing has been made yet.
  auto *factory = ilvo_new0(RuxMenuFactory, 1);
  factory->type = type;
  return factory;
}

// Subfactories are destroyed recursively, so a factory that was added to a parent must not be
// destroyed separately or added to a second one. The widget only loses the factory's reference and
// lives on while others hold it; its records stay with it.
void rux_menu_factory_destroy(RuxMenuFactory *factory) {
  ilvo_return_if_fail(factory != NULL);
  ilvo_free(factory->path);
  factory->path = nullptr;
  for (IlvoList *link = factory->subfactories; link; link = link->next)
    rux_menu_factory_destroy(static_cast<RuxMenuFactory *>(link->data));
  // The subfactory records and the list go with their parent.
  ilvo_list_free(factory->subfactories);
  factory->subfactories = nullptr;
  if (factory->accel_group) rux_accel_group_unref(factory->accel_group);
  if (factory->widget) rux_object_unref(as_object(factory->widget));
  ilvo_free(factory);
}

void rux_menu_factory_add_entries(RuxMenuFactory *factory, RuxMenuEntry *entries, int nentries) {
  ilvo_return_if_fail(factory != NULL);
  ilvo_return_if_fail(entries != NULL);
  ilvo_return_if_fail(nentries > 0);
  if (!ensure_widget(factory)) return;
  for (int i = 0; i < nentries; i++)
    if (entries[i].path) create(factory, &entries[i], factory->widget, entries[i].path);
}

// Hands the subfactory over to the parent, which will destroy it. The path is copied, replacing
// any earlier one, and appending keeps the order in which equal names are searched.
void rux_menu_factory_add_subfactory(RuxMenuFactory *factory, RuxMenuFactory *subfactory,
                                     const char *path) {
  ilvo_return_if_fail(factory != NULL);
  ilvo_return_if_fail(subfactory != NULL);
  ilvo_return_if_fail(path != NULL);
  ilvo_free(subfactory->path);
  subfactory->path = ilvo_strdup(path);
  factory->subfactories = ilvo_list_append(factory->subfactories, subfactory);
}

void rux_menu_factory_remove_paths(RuxMenuFactory *factory, char **paths, int npaths) {
  ilvo_return_if_fail(factory != NULL);
  ilvo_return_if_fail(paths != NULL);
  ilvo_return_if_fail(npaths > 0);
  if (!factory->widget) return;
  for (int i = 0; i < npaths; i++)
    if (paths[i]) remove_path(factory, factory->widget, paths[i]);
}

void rux_menu_factory_remove_entries(RuxMenuFactory *factory, RuxMenuEntry *entries,
                                     int nentries) {
  ilvo_return_if_fail(factory != NULL);
  ilvo_return_if_fail(entries != NULL);
  ilvo_return_if_fail(nentries > 0);
  if (!factory->widget) return;
  for (int i = 0; i < nentries; i++)
    if (entries[i].path) remove_path(factory, factory->widget, entries[i].path);
}

void rux_menu_factory_remove_subfactory(RuxMenuFactory *factory, RuxMenuFactory *subfactory,
                                        const char *path) {
  ilvo_return_if_fail(factory != NULL);
  ilvo_return_if_fail(subfactory != NULL);
  ilvo_return_if_fail(path != NULL);
  ilvo_warning("FIXME: rux_menu_factory_remove_subfactory");
}

// The record still belongs to its container. Callers must not free it or keep it past the removal
// of the item.
RuxMenuPath *rux_menu_factory_find(RuxMenuFactory *factory, const char *path) {
  ilvo_return_val_if_fail(factory != NULL, NULL);
  ilvo_return_val_if_fail(path != NULL, NULL);
  if (!factory->widget) return nullptr;
  return find_recurse(factory, factory->widget, path);
}
