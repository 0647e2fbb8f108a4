// Start-up, the main loop and event dispatch.
//
// Start-up runs once per process, in an order each step relies on: the
// windowing layer first (it takes its own options out of the vector and
// opens the display), then the toolkit's options and modules, the text
// domain and the object system; the module entries run last, so that they
// find a toolkit that is up (rux_init_check answers TRUE from inside them).
//
// The global lock of the windowing layer is a plain mutex that does not
// know its holder.  A nested iteration started by a thread that holds it
// would block for good in the layer's event source, which takes the lock
// itself.  So the toolkit records the thread it knows to hold the lock -
// the caller of rux_main while init functions and quit handlers run, and
// the event source while it hands an event to rux_main_do_event - and
// iterations started there release the lock for their duration.
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxdnd.h"
#include "ruxlib/core/ruxselection.h"

#include <ilvo/ilvolist.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvomain.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvomodule.h>
#include <ilvo/ilvoplatform.h>
#include <ilvo/ilvostrfuncs.h>
#include <ilvo/ilvothread.h>
#include <libintl.h>
#include <noxlib/nox.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/core/ruxrc.h"
#include "ruxlib/core/ruxwidget.h"
#include "ruxlib/core/ruxwindow.h"
#include "ruxlib/widgets/basic/ruxpreview.h"
#include "ruxlib/widgets/scrolling/ruxrange.h"
#include "ruxlib/widgets/scrolling/ruxscrolledwindow.h"

const ilvouint rux_major_version = RUX_MAJOR_VERSION;
const ilvouint rux_minor_version = RUX_MINOR_VERSION;
const ilvouint rux_micro_version = RUX_MICRO_VERSION;
const ilvouint rux_binary_age = RUX_BINARY_AGE;
const ilvouint rux_interface_age = RUX_INTERFACE_AGE;

namespace {

bool initialized = false;

// ---------------------------------------------------------------------------
// The holder of the global lock

std::atomic<std::thread::id> lock_holder{};

bool holds_global_lock() {
  return ilvo_threads_got_initialized && nox_threads_mutex &&
         lock_holder.load() == std::this_thread::get_id();
}

// While it lives, the calling thread is known to hold the global lock.
class LockHeld {
 public:
  LockHeld() : previous_(lock_holder.exchange(std::this_thread::get_id())) {}
  ~LockHeld() { lock_holder.store(previous_); }
  LockHeld(const LockHeld &) = delete;
  LockHeld &operator=(const LockHeld &) = delete;

 private:
  std::thread::id previous_;
};

// While it lives, the global lock is released, if the calling thread is
// known to hold it; it is taken back afterwards.
class LockReleased {
 public:
  LockReleased() : released_(holds_global_lock()) {
    if (!released_) return;
    lock_holder.store(std::thread::id());
    ilvo_mutex_unlock(nox_threads_mutex);
  }
  ~LockReleased() {
    if (!released_) return;
    ilvo_mutex_lock(nox_threads_mutex);
    lock_holder.store(std::this_thread::get_id());
  }
  LockReleased(const LockReleased &) = delete;
  LockReleased &operator=(const LockReleased &) = delete;

 private:
  bool released_;
};

}  // namespace

RuxGlobalLock::RuxGlobalLock() {
  ilvo_mutex_lock(nox_threads_mutex);
  previous_ = lock_holder.exchange(std::this_thread::get_id());
}

RuxGlobalLock::~RuxGlobalLock() {
  lock_holder.store(previous_);
  ilvo_mutex_unlock(nox_threads_mutex);
}

namespace {

// ---------------------------------------------------------------------------
// Options and modules

// Takes "--rux-module" (with the next argument or "=" and a name) and
// "--ilvo-fatal-warnings" out of the vector, keeping the other arguments
// in order; answers the modules named, in order.
std::vector<std::string> take_toolkit_options(int *argc, char ***argv) {
  std::vector<std::string> modules;
  if (!argc || !argv || !*argv || *argc <= 0) return modules;
  static const char module_option[] = "--rux-module";
  const size_t option_length = sizeof module_option - 1;
  char **args = *argv;
  const int n = *argc;
  std::vector<bool> taken(size_t(n), false);
  bool any_taken = false;
  for (int i = 1; i < n; i++) {
    const char *arg = args[i];
    if (!arg || taken[size_t(i)]) continue;
    if (std::strncmp(arg, module_option, option_length) == 0 &&
        (arg[option_length] == '\0' || arg[option_length] == '=')) {
      if (arg[option_length] == '=') {
        modules.emplace_back(arg + option_length + 1);
      } else if (i + 1 < n && args[i + 1]) {
        modules.emplace_back(args[i + 1]);
        taken[size_t(i + 1)] = true;
      }
    } else if (std::strcmp(arg, "--ilvo-fatal-warnings") == 0) {
      ilvo_log_set_fatal_warnings();
    } else {
      continue;
    }
    taken[size_t(i)] = true;
    any_taken = true;
  }
  if (!any_taken) return modules;
  int kept = 0;
  for (int i = 0; i < n; i++)
    if (!taken[size_t(i)]) args[kept++] = args[i];
  args[kept] = nullptr;
  *argc = kept;
  return modules;
}

// The non-empty names of RUX_MODULES, which separates them with ";".
std::vector<std::string> environment_modules() {
  std::vector<std::string> modules;
  const char *list = ilvo_getenv("RUX_MODULES");
  if (!list) return modules;
  std::string name;
  for (const char *p = list;; p++) {
    if (*p != ';' && *p != '\0') {
      name += *p;
      continue;
    }
    if (!name.empty()) modules.push_back(name);
    name.clear();
    if (*p == '\0') break;
  }
  return modules;
}

// Modules are named as ".dll" files; the suffix may be left out.
std::string module_file_name(std::string name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || ilvo_strcasecmp(name.c_str() + dot, ".dll") != 0) name += ".dll";
  return name;
}

// Opens each module and answers the entries found, each once.  The
// modules that have one stay loaded for good.
std::vector<RuxModuleInitFunc> load_module_entries(const std::vector<std::string> &names) {
  std::vector<RuxModuleInitFunc> entries;
  for (const std::string &given : names) {
    std::string name = module_file_name(given);
    IlvoModule *module =
        ilvo_module_supported() ? ilvo_module_open(name.c_str(), ILVO_MODULE_BIND_LAZY) : nullptr;
    ilvopointer symbol = nullptr;
    if (module && ilvo_module_symbol(module, "rux_module_init", &symbol) && symbol) {
      auto entry = reinterpret_cast<RuxModuleInitFunc>(symbol);
      if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
        ilvo_module_close(module);  // the same module named again
      } else {
        ilvo_module_make_resident(module);
        entries.push_back(entry);
      }
      continue;
    }
    const char *why =
        ilvo_module_supported() ? ilvo_module_error() : "loadable modules are not supported";
    ilvo_warning("Failed to load module \"%s\": %s",
                 module ? ilvo_module_name(module) : name.c_str(),
                 why ? why : "its entry \"rux_module_init\" is NULL");
    if (module) ilvo_module_close(module);
  }
  return entries;
}

void bind_text_domain() {
  ilvochar *directory = ilvo_platform_rewrite_root_path("/XFree86/lib/X11/locale");
  bindtextdomain("rux+", directory);
  ilvo_free(directory);
}

void exit_handler() {
  if (!initialized) return;
  initialized = false;
  rux_preview_uninit();
}

void handle_event(NoxEvent *event, ilvopointer) { rux_main_do_event(event); }

// ---------------------------------------------------------------------------
// Levels and init functions

ilvouint current_level = 0;
IlvoSList *main_loops = nullptr;  // innermost first

struct InitFunction {
  RuxFunction function;
  ilvopointer data;
};
std::vector<InitFunction> init_functions;  // oldest first

void run_init_functions() {
  std::vector<InitFunction> pending;
  pending.swap(init_functions);
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) it->function(it->data);
}

// Calls a marshal the way timeouts, idle functions and quit handlers are
// called, and answers its boolean result.
ilvoboolean call_bool_marshal(RuxCallbackMarshal marshal, ilvopointer data) {
  ilvoboolean result = FALSE;
  RuxArg arg = {};
  arg.type = RUX_TYPE_BOOL;
  RUX_VALUE_POINTER(arg) = &result;
  marshal(nullptr, data, 0, &arg);
  return result;
}

// ---------------------------------------------------------------------------
// Quit handlers

struct QuitHandler {
  ilvouint id;
  ilvouint main_level;  // 0: the end of every level
  RuxCallbackMarshal marshal;
  RuxFunction function;
  ilvopointer data;
  IlvoDestroyNotify destroy;
};

IlvoMemChunk *quit_chunk = nullptr;
ilvouint quit_id_counter = 1;
std::list<QuitHandler *> quit_handlers;  // newest first

// A level end takes the handlers off the list one at a time.  Those it
// keeps and the one it runs are still registered, so removals look for
// them here as well; a running handler that is removed goes once it
// returns.
struct QuitPass {
  std::vector<QuitHandler *> kept;
  QuitHandler *running = nullptr;
  bool running_removed = false;
};
std::vector<QuitPass *> quit_passes;  // the level ends in progress, innermost last

void destroy_quit_handler(QuitHandler *handler) {
  if (handler->destroy) handler->destroy(handler->data);
  ilvo_mem_chunk_free(quit_chunk, handler);
}

template <class Match>
void remove_quit_handler(Match match) {
  auto found = std::find_if(quit_handlers.begin(), quit_handlers.end(), match);
  if (found != quit_handlers.end()) {
    QuitHandler *handler = *found;
    quit_handlers.erase(found);
    destroy_quit_handler(handler);
    return;
  }
  for (QuitPass *pass : quit_passes) {
    auto kept = std::find_if(pass->kept.begin(), pass->kept.end(), match);
    if (kept != pass->kept.end()) {
      QuitHandler *handler = *kept;
      pass->kept.erase(kept);
      destroy_quit_handler(handler);
      return;
    }
    if (pass->running && !pass->running_removed && match(pass->running)) {
      pass->running_removed = true;
      return;
    }
  }
}

ilvoboolean invoke_quit_handler(QuitHandler *handler) {
  if (handler->marshal) return call_bool_marshal(handler->marshal, handler->data);
  return handler->function(handler->data);
}

// Runs the handlers of the level that ends, including those added
// meanwhile; the ones kept are registered again in their former order.
void run_quit_handlers() {
  if (quit_handlers.empty()) return;
  QuitPass pass;
  quit_passes.push_back(&pass);
  while (!quit_handlers.empty()) {
    QuitHandler *handler = quit_handlers.front();
    quit_handlers.pop_front();
    if (handler->main_level != 0 && handler->main_level != current_level) {
      pass.kept.push_back(handler);
      continue;
    }
    pass.running = handler;
    pass.running_removed = false;
    bool keep = invoke_quit_handler(handler);
    pass.running = nullptr;
    if (keep && !pass.running_removed)
      pass.kept.push_back(handler);
    else
      destroy_quit_handler(handler);
  }
  quit_passes.pop_back();
  quit_handlers.insert(quit_handlers.begin(), pass.kept.begin(), pass.kept.end());
  nox_flush();
}

// rux_quit_add_destroy keeps its object in a cell that the object's
// "destroy" empties, so that a level end never destroys a dead object.
void clear_object_cell(RuxObject *, ilvopointer cell) {
  *static_cast<RuxObject **>(cell) = nullptr;
}

ilvoboolean destroy_object_in_cell(ilvopointer cell) {
  if (RuxObject *object = *static_cast<RuxObject **>(cell)) rux_object_destroy(object);
  return FALSE;
}

// The handler's notifier: an object still alive (its handler was removed
// before the level ended) must not empty the cell once it is freed.
void free_object_cell(ilvopointer cell) {
  if (RuxObject *object = *static_cast<RuxObject **>(cell))
    rux_signal_disconnect_by_data(object, cell);
  ilvo_free(cell);
}

// ---------------------------------------------------------------------------
// Marshal forms of timeouts, idle functions and watches

struct MarshalClosure {
  RuxCallbackMarshal marshal;
  ilvopointer data;
  IlvoDestroyNotify destroy;
};

MarshalClosure *new_closure(RuxCallbackMarshal marshal, ilvopointer data,
                            IlvoDestroyNotify destroy) {
  auto *closure = ilvo_new(MarshalClosure, 1);
  *closure = {marshal, data, destroy};
  return closure;
}

void free_closure(ilvopointer data) {
  auto *closure = static_cast<MarshalClosure *>(data);
  if (closure->destroy) closure->destroy(closure->data);
  ilvo_free(closure);
}

ilvoboolean invoke_closure(ilvopointer data) {
  auto *closure = static_cast<MarshalClosure *>(data);
  return call_bool_marshal(closure->marshal, closure->data);
}

void invoke_input_closure(ilvopointer data, ilvoint source, NoxInputCondition condition) {
  auto *closure = static_cast<MarshalClosure *>(data);
  RuxArg args[3] = {};
  args[0].type = RUX_TYPE_INT;
  RUX_VALUE_INT(args[0]) = source;
  args[1].type = RUX_TYPE_NOX_INPUT_CONDITION;
  RUX_VALUE_FLAGS(args[1]) = ilvouint(condition);
  args[2].type = RUX_TYPE_NONE;
  closure->marshal(nullptr, closure->data, 2, args);
}

// What a timeout or idle source is given: the function as it is, or the
// marshal wrapped in a closure.
struct SourceCallback {
  IlvoSourceFunc function;
  ilvopointer data;
  IlvoDestroyNotify destroy;
};

SourceCallback source_callback(RuxFunction function, RuxCallbackMarshal marshal, ilvopointer data,
                               IlvoDestroyNotify destroy) {
  if (!marshal) return {function, data, destroy};
  return {invoke_closure, new_closure(marshal, data, destroy), free_closure};
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up

const ilvochar *rux_check_version(ilvouint required_major, ilvouint required_minor,
                                  ilvouint required_micro) {
  if (required_major > rux_major_version) return "Rux+ version too old (major mismatch)";
  if (required_major < rux_major_version) return "Rux+ version too new (major mismatch)";
  if (required_minor > rux_minor_version) return "Rux+ version too old (minor mismatch)";
  if (required_minor < rux_minor_version) return "Rux+ version too new (minor mismatch)";
  if (ilvoint64(required_micro) < ilvoint64(rux_micro_version) - ilvoint64(rux_binary_age))
    return "Rux+ version too new (micro mismatch)";
  if (required_micro > rux_micro_version) return "Rux+ version too old (micro mismatch)";
  return nullptr;
}

ilvochar *rux_set_locale(void) { return nox_set_locale(); }

ilvoboolean rux_init_check(int *argc, char ***argv) {
  if (initialized) return TRUE;
  if (!nox_init_check(argc, argv)) return FALSE;
  nox_event_handler_set(handle_event, nullptr, nullptr);

  std::vector<std::string> modules = environment_modules();
  std::vector<std::string> named = take_toolkit_options(argc, argv);
  modules.insert(modules.end(), named.begin(), named.end());
  std::vector<RuxModuleInitFunc> entries = load_module_entries(modules);

  bind_text_domain();
  rux_type_init();
  rux_object_post_arg_parsing_init();
  rux_signal_init();
  rux_rc_init();
  ilvo_atexit(exit_handler);
  initialized = true;

  for (RuxModuleInitFunc entry : entries) entry(argc, argv);
  return TRUE;
}

void rux_init(int *argc, char ***argv) {
  if (rux_init_check(argc, argv)) return;
  ilvo_warning("cannot open display: %s", nox_get_display());
  std::exit(1);
}

void rux_exit(ilvoint error_code) { nox_exit(error_code); }

// ---------------------------------------------------------------------------
// The main loop

void rux_main(void) {
  current_level++;
  IlvoMainLoop *loop = ilvo_main_new(TRUE);
  main_loops = ilvo_slist_prepend(main_loops, loop);
  {
    LockHeld held;  // by the caller of rux_main
    run_init_functions();
    if (ilvo_main_is_running(loop)) {
      {
        LockReleased released;
        ilvo_main_run(loop);
      }
      nox_flush();
    }
    run_quit_handlers();
  }
  main_loops = ilvo_slist_remove(main_loops, loop);
  ilvo_main_destroy(loop);
  current_level--;
}

ilvouint rux_main_level(void) { return current_level; }

void rux_main_quit(void) {
  ilvo_return_if_fail(main_loops != NULL);
  ilvo_main_quit(static_cast<IlvoMainLoop *>(main_loops->data));
}

ilvoboolean rux_main_iteration(void) { return rux_main_iteration_do(TRUE); }

ilvoboolean rux_main_iteration_do(ilvoboolean blocking) {
  {
    LockReleased released;
    ilvo_main_iteration(blocking);
  }
  return !main_loops || !ilvo_main_is_running(static_cast<IlvoMainLoop *>(main_loops->data));
}

ilvoboolean rux_events_pending(void) {
  LockReleased released;
  return ilvo_main_pending();
}

ilvoboolean rux_true(void) { return TRUE; }

ilvoboolean rux_false(void) { return FALSE; }

void rux_init_add(RuxFunction function, ilvopointer data) {
  init_functions.push_back({function, data});
}

// ---------------------------------------------------------------------------
// Quit handlers

ilvouint rux_quit_add_full(ilvouint main_level, RuxFunction function, RuxCallbackMarshal marshal,
                           ilvopointer data, IlvoDestroyNotify destroy) {
  ilvo_return_val_if_fail((function != NULL) || (marshal != NULL), 0);
  if (!quit_chunk)
    quit_chunk =
        ilvo_mem_chunk_new("quit mem chunk", sizeof(QuitHandler), 512, ILVO_ALLOC_AND_FREE);
  auto *handler = static_cast<QuitHandler *>(ilvo_mem_chunk_alloc(quit_chunk));
  *handler = {quit_id_counter++, main_level, marshal, function, data, destroy};
  quit_handlers.push_front(handler);
  return handler->id;
}

ilvouint rux_quit_add(ilvouint main_level, RuxFunction function, ilvopointer data) {
  return rux_quit_add_full(main_level, function, nullptr, data, nullptr);
}

ilvouint rux_quit_add_destroy(ilvouint main_level, RuxObject *object) {
  ilvo_return_val_if_fail(main_level > 0, 0);
  ilvo_return_val_if_fail(object != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), 0);
  auto **cell = ilvo_new(RuxObject *, 1);
  *cell = object;
  rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(clear_object_cell), cell);
  return rux_quit_add_full(main_level, destroy_object_in_cell, nullptr, cell, free_object_cell);
}

void rux_quit_remove(ilvouint quit_handler_id) {
  remove_quit_handler([=](QuitHandler *handler) { return handler->id == quit_handler_id; });
}

void rux_quit_remove_by_data(ilvopointer data) {
  remove_quit_handler([=](QuitHandler *handler) { return handler->data == data; });
}

// ---------------------------------------------------------------------------
// Timeouts, idle functions and watches

ilvouint rux_timeout_add_full(ilvouint32 interval, RuxFunction function, RuxCallbackMarshal marshal,
                              ilvopointer data, IlvoDestroyNotify destroy) {
  SourceCallback callback = source_callback(function, marshal, data, destroy);
  return ilvo_timeout_add_full(ILVO_PRIORITY_DEFAULT, interval, callback.function, callback.data,
                               callback.destroy);
}

ilvouint rux_timeout_add(ilvouint32 interval, RuxFunction function, ilvopointer data) {
  return ilvo_timeout_add_full(ILVO_PRIORITY_DEFAULT, interval, function, data, nullptr);
}

void rux_timeout_remove(ilvouint timeout_handler_id) { ilvo_source_remove(timeout_handler_id); }

ilvouint rux_idle_add_full(ilvoint priority, RuxFunction function, RuxCallbackMarshal marshal,
                           ilvopointer data, IlvoDestroyNotify destroy) {
  SourceCallback callback = source_callback(function, marshal, data, destroy);
  return ilvo_idle_add_full(priority, callback.function, callback.data, callback.destroy);
}

ilvouint rux_idle_add(RuxFunction function, ilvopointer data) {
  return ilvo_idle_add_full(RUX_PRIORITY_DEFAULT, function, data, nullptr);
}

ilvouint rux_idle_add_priority(ilvoint priority, RuxFunction function, ilvopointer data) {
  return ilvo_idle_add_full(priority, function, data, nullptr);
}

void rux_idle_remove(ilvouint idle_handler_id) { ilvo_source_remove(idle_handler_id); }

void rux_idle_remove_by_data(ilvopointer data) {
  if (!ilvo_idle_remove_by_data(data))
    ilvo_warning("rux_idle_remove_by_data(%p): no such idle", data);
}

ilvouint rux_input_add_full(ilvoint source, NoxInputCondition condition, NoxInputFunction function,
                            RuxCallbackMarshal marshal, ilvopointer data,
                            IlvoDestroyNotify destroy) {
  if (marshal)
    return ilvouint(nox_input_add_full(source, condition, invoke_input_closure,
                                       new_closure(marshal, data, destroy), free_closure));
  return ilvouint(nox_input_add_full(source, condition, function, data, destroy));
}

void rux_input_remove(ilvouint input_handler_id) { nox_input_remove(ilvoint(input_handler_id)); }

// ---------------------------------------------------------------------------
// Event dispatch

namespace {

// The events being dispatched, innermost last: handlers may run a nested
// main loop, which dispatches further events.
std::vector<NoxEvent *> current_events;

class CurrentEvent {
 public:
  explicit CurrentEvent(NoxEvent *event) { current_events.push_back(event); }
  ~CurrentEvent() { current_events.pop_back(); }
  CurrentEvent(const CurrentEvent &) = delete;
  CurrentEvent &operator=(const CurrentEvent &) = delete;
};

// The toolkit's grab stack, its top last; it holds a reference on each.
std::vector<RuxWidget *> grabs;

struct KeySnooper {
  RuxKeySnoopFunc function;
  ilvopointer data;
  ilvouint id;
};
std::list<KeySnooper> key_snoopers;  // newest first
ilvouint snooper_id_counter = 1;

bool is_sensitive(RuxWidget *widget) { return RUX_WIDGET_IS_SENSITIVE(widget); }

// Holds a widget for a scope; a handler may destroy it meanwhile.
class WidgetHold {
 public:
  explicit WidgetHold(RuxWidget *widget) : widget_(widget) { rux_widget_ref(widget); }
  ~WidgetHold() { rux_widget_unref(widget_); }
  WidgetHold(const WidgetHold &) = delete;
  WidgetHold &operator=(const WidgetHold &) = delete;

 private:
  RuxWidget *widget_;
};

// An enter and a leave of one window back to back: the pointer only
// passed through, and neither is worth delivering.  The second is taken
// off the queue.
bool drop_crossing_pair(NoxEvent *event) {
  NoxEvent *next = nox_event_peek();
  if (!next) return false;
  bool crossing = event->type == NOX_ENTER_NOTIFY || event->type == NOX_LEAVE_NOTIFY;
  bool pair = crossing &&
              (next->type == NOX_ENTER_NOTIFY || next->type == NOX_LEAVE_NOTIFY) &&
              next->type != event->type && next->any.window == event->any.window;
  nox_event_free(next);
  if (pair) nox_event_free(nox_event_get());
  return pair;
}

// Where pointer and key events start: the event's widget, unless a grab
// is active and the widget is not a sensitive descendant of the grabbing
// one.
RuxWidget *grab_widget_for(RuxWidget *event_widget) {
  if (grabs.empty()) return event_widget;
  RuxWidget *top = grabs.back();
  if (is_sensitive(event_widget) && rux_widget_is_ancestor(event_widget, top))
    return event_widget;
  return top;
}

// The range a wheel turned over the widget scrolls: the widget itself, or
// the vertical bar of the scrolled window it is in.
RuxRange *wheel_range(RuxWidget *widget) {
  if (rux_type_is_a(RUX_WIDGET_TYPE(widget), rux_range_get_type()))
    return reinterpret_cast<RuxRange *>(widget);
  RuxWidget *scrolled = rux_widget_get_ancestor(widget, rux_scrolled_window_get_type());
  if (!scrolled) return nullptr;
  RuxWidget *bar = reinterpret_cast<RuxScrolledWindow *>(scrolled)->vscrollbar;
  return bar ? reinterpret_cast<RuxRange *>(bar) : nullptr;
}

// Buttons 4 and 5 move the range half a page up or down.  The double and
// triple presses that fast turns produce are swallowed.  FALSE when there
// is no visible range with an adjustment to move: the press then travels
// as any other.
bool scroll_wheel(RuxWidget *widget, NoxEventButton *event) {
  RuxRange *range = wheel_range(widget);
  if (!range || !RUX_WIDGET_VISIBLE(range) || !range->adjustment) return false;
  if (event->type != NOX_BUTTON_PRESS) return true;
  RuxAdjustment *adjustment = range->adjustment;
  ilvofloat step = adjustment->page_increment / 2;
  ilvofloat value = event->button == 4 ? adjustment->value - step : adjustment->value + step;
  if (value > adjustment->upper - adjustment->page_size)
    value = adjustment->upper - adjustment->page_size;
  if (value < adjustment->lower) value = adjustment->lower;
  rux_adjustment_set_value(adjustment, value);
  return true;
}

// TRUE when a snooper stopped the event.  Snoopers may install and remove
// snoopers while they run: those removed before their turn are skipped.
bool snoop_key(RuxWidget *grab_widget, NoxEventKey *event) {
  std::vector<ilvouint> ids;
  for (const KeySnooper &snooper : key_snoopers) ids.push_back(snooper.id);
  for (ilvouint id : ids) {
    auto found = std::find_if(key_snoopers.begin(), key_snoopers.end(),
                              [id](const KeySnooper &snooper) { return snooper.id == id; });
    if (found == key_snoopers.end()) continue;
    KeySnooper snooper = *found;
    if (snooper.function(grab_widget, event, snooper.data)) return true;
  }
  return false;
}

void route_event(NoxEvent *event, RuxWidget *event_widget, RuxWidget *grab_widget) {
  switch (event->type) {
    case NOX_NOTHING: break;
    case NOX_DELETE:
      // A window whose "delete_event" handlers let it go is destroyed.
      if (!rux_widget_event(event_widget, event) && !RUX_OBJECT_DESTROYED(event_widget))
        rux_widget_destroy(event_widget);
      break;
    case NOX_DESTROY:
      rux_widget_event(event_widget, event);
      if (!RUX_OBJECT_DESTROYED(event_widget)) rux_widget_destroy(event_widget);
      break;
    case NOX_EXPOSE:
    case NOX_NO_EXPOSE:
    case NOX_FOCUS_CHANGE:
    case NOX_CONFIGURE:
    case NOX_MAP:
    case NOX_UNMAP:
    case NOX_PROPERTY_NOTIFY:
    case NOX_SELECTION_CLEAR:
    case NOX_SELECTION_REQUEST:
    case NOX_SELECTION_NOTIFY:
    case NOX_CLIENT_EVENT:
    case NOX_VISIBILITY_NOTIFY: rux_widget_event(event_widget, event); break;
    case NOX_BUTTON_PRESS:
    case NOX_2BUTTON_PRESS:
    case NOX_3BUTTON_PRESS:
      if (grab_widget == event_widget && (event->button.button == 4 || event->button.button == 5) &&
          scroll_wheel(event_widget, &event->button))
        break;
      rux_propagate_event(grab_widget, event);
      break;
    case NOX_KEY_PRESS:
    case NOX_KEY_RELEASE:
      if (snoop_key(grab_widget, &event->key)) break;
      rux_propagate_event(grab_widget, event);
      break;
    case NOX_MOTION_NOTIFY:
    case NOX_BUTTON_RELEASE:
    case NOX_PROXIMITY_IN:
    case NOX_PROXIMITY_OUT: rux_propagate_event(grab_widget, event); break;
    case NOX_ENTER_NOTIFY:
      if (!is_sensitive(grab_widget)) break;
      rux_widget_event(grab_widget, event);
      if (grab_widget == event_widget) RUX_PRIVATE_SET_FLAG(event_widget, PRIVATE_RUX_LEAVE_PENDING);
      break;
    case NOX_LEAVE_NOTIFY:
      // The widget that had the enter gets its leave, even when a grab
      // began in between.
      if (RUX_WIDGET_LEAVE_PENDING(event_widget)) {
        RUX_PRIVATE_UNSET_FLAG(event_widget, PRIVATE_RUX_LEAVE_PENDING);
        rux_widget_event(event_widget, event);
      } else if (is_sensitive(grab_widget)) {
        rux_widget_event(grab_widget, event);
      }
      break;
    case NOX_DRAG_ENTER:
    case NOX_DRAG_LEAVE:
    case NOX_DRAG_MOTION:
    case NOX_DROP_START: rux_main_drag_dest_event(event_widget, event); break;
    case NOX_DRAG_STATUS:
    case NOX_DROP_FINISHED: rux_main_drag_source_event(event_widget, event); break;
    default: break;
  }
}

}  // namespace

void rux_main_foreign_property_event(NoxWindow *window, NoxEvent *event) {
  rux_selection_incr_event(window, &event->property);
}
void rux_main_drag_dest_event(RuxWidget *widget, NoxEvent *event) {
  rux_drag_dest_handle_event(widget, event);
}
void rux_main_drag_source_event(RuxWidget *widget, NoxEvent *event) {
  rux_drag_source_handle_event(widget, event);
}

void rux_main_do_event(NoxEvent *event) {
  ilvo_return_if_fail(event != NULL);
  // The event source holds the global lock while it hands over an event;
  // what the event leads to may start a nested iteration.
  LockHeld held;
  if (drop_crossing_pair(event)) return;

  RuxWidget *event_widget = rux_get_event_widget(event);
  if (!event_widget) {
    if (event->type == NOX_PROPERTY_NOTIFY) rux_main_foreign_property_event(event->any.window, event);
    return;
  }
  // The widget outlives what its handlers do to it until dispatch ends.
  WidgetHold hold(event_widget);
  CurrentEvent current(event);
  route_event(event, event_widget, grab_widget_for(event_widget));
}

RuxWidget *rux_get_event_widget(NoxEvent *event) {
  if (!event || !event->any.window) return nullptr;
  ilvopointer data = nullptr;
  nox_window_get_user_data(event->any.window, &data);
  return static_cast<RuxWidget *>(data);
}

NoxEvent *rux_get_current_event(void) {
  return current_events.empty() ? nullptr : nox_event_copy(current_events.back());
}

void rux_propagate_event(RuxWidget *widget, NoxEvent *event) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(event != NULL);
  if (event->type == NOX_KEY_PRESS || event->type == NOX_KEY_RELEASE) {
    // The top-level window hands keys to its focus widget, its
    // accelerators and its key bindings; they go nowhere else.
    if (RuxWidget *window = rux_widget_get_ancestor(widget, rux_window_get_type())) {
      if (is_sensitive(window)) rux_widget_event(window, event);
      return;
    }
  }
  // An insensitive widget swallows the event.  Each widget is held while
  // it handles it, and its parent before it is let go.
  rux_widget_ref(widget);
  while (widget) {
    bool handled = !is_sensitive(widget) || rux_widget_event(widget, event);
    RuxWidget *parent = handled ? nullptr : widget->parent;
    if (parent) rux_widget_ref(parent);
    rux_widget_unref(widget);
    widget = parent;
  }
}

void rux_grab_add(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  if (RUX_WIDGET_HAS_GRAB(widget)) return;
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_GRAB);
  rux_widget_ref(widget);
  grabs.push_back(widget);
}

void rux_grab_remove(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  if (!RUX_WIDGET_HAS_GRAB(widget)) return;
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_GRAB);
  // A flag set by hand has no place on the stack, nor a reference.
  auto found = std::find(grabs.begin(), grabs.end(), widget);
  if (found == grabs.end()) return;
  grabs.erase(found);
  rux_widget_unref(widget);
}

RuxWidget *rux_grab_get_current(void) { return grabs.empty() ? nullptr : grabs.back(); }

ilvouint rux_key_snooper_install(RuxKeySnoopFunc snooper, ilvopointer func_data) {
  ilvo_return_val_if_fail(snooper != NULL, 0);
  key_snoopers.push_front({snooper, func_data, snooper_id_counter++});
  return key_snoopers.front().id;
}

void rux_key_snooper_remove(ilvouint snooper_handler_id) {
  auto found = std::find_if(key_snoopers.begin(), key_snoopers.end(), [=](const KeySnooper &snooper) {
    return snooper.id == snooper_handler_id;
  });
  if (found != key_snoopers.end()) key_snoopers.erase(found);
}
