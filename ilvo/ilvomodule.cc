// Loadable modules over dlopen.  Handles are shared per dlopen handle and
// counted, so that a module opened twice closes once.
#include "ilvo/ilvomodule.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "ilvo/ilvolog.h"

// Shared objects are opened through dlopen and tracked as records in one process-wide list, each
// holding a handle, a use count and a resident flag. Opening looks for the handle in that list
// before adding a record, and closing counts down and drops the record at the last use. Error text
// is kept per thread; a successful open, close or symbol lookup clears it.
struct _IlvoModule {
  void *handle;
  std::string name;
  int uses;
  bool resident;
};

// Never destroyed: resident modules, and their records, stay for the whole
// process, exit handlers included.
static std::vector<IlvoModule *> &modules = *new std::vector<IlvoModule *>;
static thread_local std::string last_error;
static thread_local bool have_error = false;

static void set_error(const char *text) {
  have_error = text != nullptr;
  last_error = text ? text : "";
}

ilvoboolean ilvo_module_supported(void) { return TRUE; }

IlvoModule *ilvo_module_open(const ilvochar *file_name, IlvoModuleFlags flags) {
  int mode = ((flags & ILVO_MODULE_BIND_LAZY) ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL;
  void *handle = dlopen(file_name, mode);
  if (!handle) {
    const char *err = dlerror();
    set_error(err ? err : "unknown dlopen failure");
    return nullptr;
  }
  for (IlvoModule *m : modules) {
    if (m->handle == handle) {
      dlclose(handle);  // the extra reference dlopen just took
      ++m->uses;
      set_error(nullptr);
      return m;
    }
  }
  auto *m = new IlvoModule{handle, file_name ? file_name : "main", 1, false};
  modules.push_back(m);
  set_error(nullptr);
  return m;
}

ilvoboolean ilvo_module_close(IlvoModule *module) {
  ilvo_return_val_if_fail(module != NULL, FALSE);
  ilvo_return_val_if_fail(module->uses > 0, FALSE);
  // Opened twice, uses is 2 and the first close only lowers it to 1. A resident module's record
  // stays listed even at 0, so a later open finds it and counts up from there.
  if (--module->uses > 0 || module->resident) {
    set_error(nullptr);
    return TRUE;
  }
  // The record must leave the list before it is deleted, or a later open would compare handles
  // through a dangling pointer.
  std::erase(modules, module);
  int rc = dlclose(module->handle);
  set_error(rc == 0 ? nullptr : dlerror());
  delete module;
  return rc == 0;
}

void ilvo_module_make_resident(IlvoModule *module) {
  ilvo_return_if_fail(module != NULL);
  module->resident = true;
}

const ilvochar *ilvo_module_error(void) { return have_error ? last_error.c_str() : nullptr; }

ilvoboolean ilvo_module_symbol(IlvoModule *module, const ilvochar *symbol_name,
                               ilvopointer *symbol) {
  if (symbol) *symbol = nullptr;
  ilvo_return_val_if_fail(module != NULL, FALSE);
  ilvo_return_val_if_fail(symbol_name != NULL, FALSE);
  ilvo_return_val_if_fail(symbol != NULL, FALSE);
  // A symbol's value may itself be NULL, so failure is judged by dlerror, and any stale message
  // has to be cleared first.
  dlerror();
  void *p = dlsym(module->handle, symbol_name);
  if (const char *err = dlerror()) {
    set_error(err);
    return FALSE;
  }
  set_error(nullptr);
  *symbol = p;
  return TRUE;
}

const ilvochar *ilvo_module_name(IlvoModule *module) {
  ilvo_return_val_if_fail(module != NULL, NULL);
  return module->name.c_str();
}
