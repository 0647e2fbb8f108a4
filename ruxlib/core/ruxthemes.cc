// Theme engines: loaded from the module path on first use, shared by name
// and reference counted.  The module's "theme_init" fills the hooks; its
// "theme_exit" must exist too, though the toolkit never calls it.
#include "ruxlib/core/ruxthemes.h"

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>
#include <libintl.h>

#include <string>
#include <unordered_map>

namespace {

std::unordered_map<std::string, RuxThemeEngine *> &engines() {
  static auto *table = new std::unordered_map<std::string, RuxThemeEngine *>();
  return *table;
}

// "_" + the first seven characters of the name + ".dll", then the same
// without the "_"; NULL when neither is in the module path.
ilvochar *find_module_file(const std::string &name, std::string *plain_file) {
  *plain_file = name.substr(0, 7) + ".dll";
  // The name only picks a file inside the module path's directories.
  if (plain_file->find_first_of("/\\") != std::string::npos) return nullptr;
  if (ilvochar *path = rux_rc_find_module_in_path(("_" + *plain_file).c_str())) return path;
  return rux_rc_find_module_in_path(plain_file->c_str());
}

void warn_module_error() {
  const ilvochar *error = ilvo_module_error();
  ilvo_warning("%s", error ? error : "unknown module error");
}

}  // namespace

RuxThemeEngine *rux_theme_engine_get(const ilvochar *name) {
  ilvo_return_val_if_fail(name != NULL, NULL);
  auto found = engines().find(name);
  if (found != engines().end()) {
    found->second->ref_count += 1;
    return found->second;
  }

  std::string plain_file;
  ilvochar *path = find_module_file(name, &plain_file);
  if (!path) {
    ilvo_warning(dgettext("rux+", "Unable to locate loadable module in module_path: \"%s\","),
                 plain_file.c_str());
    return nullptr;
  }
  IlvoModule *module = ilvo_module_open(path, IlvoModuleFlags(0));
  ilvo_free(path);
  if (!module) {
    warn_module_error();
    return nullptr;
  }

  auto *engine = ilvo_new0(RuxThemeEngine, 1);
  engine->ref_count = 1;
  engine->name = ilvo_strdup(name);
  engine->module = module;
  ilvopointer init = nullptr, exit = nullptr;
  if (!ilvo_module_symbol(module, "theme_init", &init) ||
      !ilvo_module_symbol(module, "theme_exit", &exit)) {
    warn_module_error();
    ilvo_module_close(module);
    ilvo_free(engine->name);
    ilvo_free(engine);
    return nullptr;
  }
  engine->init = reinterpret_cast<void (*)(RuxThemeEngine *)>(init);
  engine->exit = reinterpret_cast<void (*)(RuxThemeEngine *)>(exit);
  engine->init(engine);
  engines()[engine->name] = engine;
  return engine;
}

void rux_theme_engine_ref(RuxThemeEngine *engine) {
  ilvo_return_if_fail(engine != NULL);
  engine->ref_count += 1;
}

void rux_theme_engine_unref(RuxThemeEngine *engine) {
  ilvo_return_if_fail(engine != NULL);
  ilvo_return_if_fail(engine->ref_count > 0);
  engine->ref_count -= 1;
  if (engine->ref_count > 0) return;
  engines().erase(engine->name);
  ilvo_module_close(engine->module);
  ilvo_free(engine->name);
  ilvo_free(engine);
}
