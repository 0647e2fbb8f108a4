// Start-up and shut-down of the windowing layer, its command-line options,
// the X error handlers and error traps, and small display-wide services.
//
// Start-up takes the layer's options out of the argument vector, opens the
// display, makes the hidden client-leader window that carries the program's
// class and command line, interns the window-manager atoms and then starts
// the facilities in dependency order.  The exit handler it registers closes
// the display when the process ends.
#include <sys/time.h>

#include <X11/Xatom.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

bool initialized = false;
bool exit_handler_ran = false;
timeval start_time{};

// The layer only keeps the timer; nothing in it fires.
struct {
  ilvouint32 milliseconds = 0;
  timeval interval{};
  bool enabled = false;
} timer;

int auto_repeat_at_start = AutoRepeatModeOn;

// ---------------------------------------------------------------------------
// Options

// The input styles "--xim-preedit" and "--xim-status" name, with their
// style bits.  The styles asked for are kept for the input method, which
// limits itself to them when it opens.
struct ImStyleName {
  const char *name;
  ilvouint style;
};
constexpr ImStyleName preedit_style_names[] = {
    {"none", 0x10}, {"nothing", 0x8}, {"area", 0x1}, {"position", 0x4}, {"callbacks", 0x2}};
constexpr ImStyleName status_style_names[] = {
    {"none", 0x800}, {"nothing", 0x400}, {"area", 0x100}, {"callbacks", 0x200}};

ilvouint im_preedit_style = 0;
ilvouint im_status_style = 0;

// A word that names no style leaves the earlier choice alone.
void take_im_style(const char *word, std::span<const ImStyleName> names, ilvouint *style) {
  for (const ImStyleName &n : names)
    if (std::strcmp(word, n.name) == 0) *style = n.style;
}

bool option_is(const char *arg, const char *option) { return std::strcmp(arg, option) == 0; }

// Takes the layer's options out of argv[1 .. *argc - 1], consumed entries
// first becoming NULL.  Answers whether "--sync" was among them.
bool take_options(int argc, char **argv) {
  bool sync = false;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (!arg) continue;
    char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (option_is(arg, "--display")) {
      argv[i] = nullptr;
      if (value) {
        ilvo_free(nox_display_name);
        nox_display_name = ilvo_strdup(value);
        argv[++i] = nullptr;
      }
      continue;
    }
    if (option_is(arg, "--sync")) {
      argv[i] = nullptr;
      sync = true;
      continue;
    }
    if (option_is(arg, "--no-xshm")) {
      argv[i] = nullptr;
      nox_use_xshm = FALSE;
      continue;
    }
    // The options below take a value; without one they stay in the vector.
    if (!value) continue;
    if (option_is(arg, "--name"))
      ilvo_set_prgname(value);
    else if (option_is(arg, "--class"))
      nox_progclass = value;
    else if (option_is(arg, "--xim-preedit"))
      take_im_style(value, preedit_style_names, &im_preedit_style);
    else if (option_is(arg, "--xim-status"))
      take_im_style(value, status_style_names, &im_status_style);
    else
      continue;
    argv[i] = nullptr;
    argv[++i] = nullptr;
  }
  return sync;
}

// Closes up the NULL entries from position 1 on.  The entries freed at the
// end become NULL, so argv[*argc] terminates the vector.
void close_up(int *argc, char **argv) {
  if (*argc < 2) return;
  int kept = 1;
  for (int i = 1; i < *argc; i++)
    if (argv[i]) argv[kept++] = argv[i];
  for (int i = kept; i < *argc; i++) argv[i] = nullptr;
  *argc = kept;
}

void set_prgname_from(const char *argv0) {
  const char *slash = std::strrchr(argv0, '/');
  ilvo_set_prgname(slash ? slash + 1 : argv0);
}

// ---------------------------------------------------------------------------
// X errors

// An open trap: the state it replaced, and whether an X error reached it
// while it was the innermost one.  That flag keeps the error on record
// even when a call inside the trap clears nox_error_code for its own use.
struct ErrorTrap {
  ilvoint warnings;
  ilvoint code;
  bool saw_error;
};
std::vector<ErrorTrap> error_traps;

int x_error_handler(Display *display, XErrorEvent *error) {
  if (nox_error_warnings) {
    char text[64];
    XGetErrorText(display, error->error_code, text, sizeof text);
    ilvo_error("%s\n  serial %ld error_code %d request_code %d minor_code %d\n", text,
               long(error->serial), error->error_code, error->request_code, error->minor_code);
  }
  if (!error_traps.empty()) error_traps.back().saw_error = true;
  nox_error_code = -1;
  return 0;
}

int x_io_error_handler(Display *) {
  // The connection is gone; nothing may talk to it again, the exit handler
  // included.  The error level ends the program with abort, so the exit
  // handlers do not run at all.
  initialized = false;
  ilvo_error("an x io error occurred");
  return 0;
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

// Each facility starts here in its place: events, visuals, windows, images,
// input devices, drag and drop, and last the input method.
void start_facilities() {
  nox_events_init();
  nox_visual_init();
  nox_window_init();
  nox_image_init();
  nox_input_init();
  nox_dnd_init();
  if (im_preedit_style) nox_im_set_best_style(NoxIMStyle(im_preedit_style));
  if (im_status_style) nox_im_set_best_style(NoxIMStyle(im_status_style));
  nox_im_open_at_first_use();
}

// Runs once, at process exit.  The facilities that hold server resources
// (input contexts and method, shared-memory images, input devices) release
// them before the keyboard is restored and the display closed.
void exit_handler() {
  if (exit_handler_ran) return;
  exit_handler_ran = true;
  if (!initialized) return;
  nox_im_exit();
  nox_image_exit();
  nox_input_exit();
  nox_key_repeat_restore();
  XCloseDisplay(nox_display);
  initialized = false;
}

// Class hint and command line go on the leader window, where the window
// manager finds them for every top-level window of the program.
void make_leader_window(std::vector<std::string> &command) {
  nox_leader_window = ilvouint32(XCreateSimpleWindow(nox_display, nox_root_window, 10, 10, 10,
                                                     10, 0, 0, 0));
  const char *prgname = ilvo_get_prgname();
  if (!nox_progclass) {
    nox_progclass = ilvo_strdup(prgname);
    unsigned char first = static_cast<unsigned char>(nox_progclass[0]);
    if (std::islower(first)) nox_progclass[0] = char(std::toupper(first));
  }
  XClassHint class_hint;
  class_hint.res_name = const_cast<char *>(prgname);
  class_hint.res_class = nox_progclass;
  std::vector<char *> command_argv;
  for (std::string &arg : command) command_argv.push_back(arg.data());
  command_argv.push_back(nullptr);
  XmbSetWMProperties(nox_display, nox_leader_window, nullptr, nullptr,
                     command.empty() ? nullptr : command_argv.data(), int(command.size()),
                     nullptr, nullptr, &class_hint);
}

// The window-manager atoms are made if need be: on a server where no
// window manager ran yet they do not exist, and a top-level window's
// protocols must still name them.
void intern_atoms() {
  nox_wm_delete_window = NoxAtom(XInternAtom(nox_display, "WM_DELETE_WINDOW", False));
  nox_wm_take_focus = NoxAtom(XInternAtom(nox_display, "WM_TAKE_FOCUS", False));
  nox_wm_protocols = NoxAtom(XInternAtom(nox_display, "WM_PROTOCOLS", False));
  nox_wm_window_protocols[0] = nox_wm_delete_window;
  nox_wm_window_protocols[1] = nox_wm_take_focus;
  nox_selection_property = NoxAtom(XInternAtom(nox_display, "NOX_SELECTION", False));
}

}  // namespace

ilvoboolean nox_init_check(int *argc, char ***argv) {
  if (initialized) return TRUE;
  if (ilvo_threads_got_initialized && !nox_threads_mutex) nox_threads_mutex = ilvo_mutex_new();

  const bool have_vector = argc && argv && *argv;
  std::vector<std::string> command;
  if (have_vector)
    for (int i = 0; i < *argc; i++) command.emplace_back((*argv)[i] ? (*argv)[i] : "");

  gettimeofday(&start_time, nullptr);

  ilvo_free(nox_display_name);
  nox_display_name = nullptr;
  XSetErrorHandler(x_error_handler);
  XSetIOErrorHandler(x_io_error_handler);

  bool sync = false;
  if (have_vector) {
    if (*argc > 0 && (*argv)[0]) set_prgname_from((*argv)[0]);
    sync = take_options(*argc, *argv);
    close_up(argc, *argv);
  } else {
    ilvo_set_prgname("<unknown>");
  }
  if (!ilvo_get_prgname()) ilvo_set_prgname("<unknown>");

  nox_display = XOpenDisplay(nox_display_name);
  if (!nox_display) return FALSE;
  if (sync) XSynchronize(nox_display, True);

  nox_screen = DefaultScreen(nox_display);
  nox_root_window = ilvouint32(RootWindow(nox_display, nox_screen));
  make_leader_window(command);
  intern_atoms();

  XKeyboardState keyboard;
  XGetKeyboardControl(nox_display, &keyboard);
  auto_repeat_at_start = keyboard.global_auto_repeat;

  nox_timer_set(0);
  nox_timer_disable();
  ilvo_atexit(exit_handler);

  start_facilities();
  initialized = true;
  return TRUE;
}

void nox_init(int *argc, char ***argv) {
  if (nox_init_check(argc, argv)) return;
  ilvo_warning("cannot open display: %s", nox_get_display());
  std::exit(1);
}

void nox_exit(int error_code) { std::exit(error_code); }

ilvochar *nox_get_display(void) { return XDisplayName(nox_display_name); }

void nox_set_use_xshm(ilvoboolean use_xshm) { nox_use_xshm = use_xshm; }

ilvoboolean nox_get_use_xshm(void) { return nox_use_xshm; }

ilvouint32 nox_time_get(void) {
  timeval now;
  gettimeofday(&now, nullptr);
  long seconds = now.tv_sec - start_time.tv_sec;
  long microseconds = now.tv_usec - start_time.tv_usec;
  if (microseconds < 0) {
    microseconds += 1000000;
    seconds -= 1;
  }
  return ilvouint32(seconds * 1000 + microseconds / 1000);
}

void nox_timer_set(ilvouint32 milliseconds) {
  timer.milliseconds = milliseconds;
  timer.interval.tv_sec = milliseconds / 1000;
  timer.interval.tv_usec = (milliseconds % 1000) * 1000;
}

ilvouint32 nox_timer_get(void) { return timer.milliseconds; }

void nox_timer_enable(void) { timer.enabled = true; }

void nox_timer_disable(void) { timer.enabled = false; }

void nox_set_show_events(ilvoboolean show_events) {
  if (show_events)
    nox_debug_flags |= NOX_DEBUG_EVENTS;
  else
    nox_debug_flags &= ~ilvouint(NOX_DEBUG_EVENTS);
}

ilvoint nox_get_show_events(void) { return ilvoint(nox_debug_flags & NOX_DEBUG_EVENTS); }

void nox_threads_enter(void) { ilvo_mutex_lock(nox_threads_mutex); }

void nox_threads_leave(void) { ilvo_mutex_unlock(nox_threads_mutex); }

void nox_flush(void) { XSync(nox_display, False); }

void nox_key_repeat_disable(void) { XAutoRepeatOff(nox_display); }

void nox_key_repeat_restore(void) {
  if (auto_repeat_at_start)
    XAutoRepeatOn(nox_display);
  else
    XAutoRepeatOff(nox_display);
}

// ---------------------------------------------------------------------------
// Grabs, screen, keyboard and other display services

ilvoint nox_pointer_grab(NoxWindow *window, ilvoint owner_events, NoxEventMask event_mask,
                         NoxWindow *confine_to, NoxCursor *cursor, ilvouint32 time) {
  ilvo_return_val_if_fail(window != NULL, 0);
  Window xconfine = None;
  if (confine_to && !nox_window_destroyed(confine_to))
    xconfine = nox_window_private(confine_to)->xwindow;
  Cursor xcursor = cursor ? cursor->xcursor : None;
  long xevent_mask = 0;
  for (int i = 0; i < nox_nevent_masks; i++)
    if (ilvouint(event_mask) & (1u << (i + 1))) xevent_mask |= nox_event_mask_table[i];

  // An input-device back end may take the grab over.
  if (nox_input_vtable.grab_pointer) {
    ilvoint grabbed =
        nox_input_vtable.grab_pointer(window, owner_events, event_mask, confine_to, time);
    if (grabbed) return grabbed;
  }
  if (nox_window_destroyed(window)) return AlreadyGrabbed;

  NoxWindowPrivate *w = nox_window_private(window);
  int status = XGrabPointer(w->xdisplay, w->xwindow, owner_events, unsigned(xevent_mask),
                            GrabModeAsync, GrabModeAsync, xconfine, xcursor, time);
  if (status == GrabSuccess) nox_xgrab_window = window;
  return status;
}

void nox_pointer_ungrab(ilvouint32 time) {
  if (nox_input_vtable.ungrab_pointer) nox_input_vtable.ungrab_pointer(time);
  XUngrabPointer(nox_display, time);
  nox_xgrab_window = nullptr;
}

ilvoboolean nox_pointer_is_grabbed(void) { return nox_xgrab_window != nullptr; }

ilvoint nox_keyboard_grab(NoxWindow *window, ilvoint owner_events, ilvouint32 time) {
  ilvo_return_val_if_fail(window != NULL, 0);
  if (nox_window_destroyed(window)) return AlreadyGrabbed;
  NoxWindowPrivate *w = nox_window_private(window);
  return XGrabKeyboard(w->xdisplay, w->xwindow, owner_events, GrabModeAsync, GrabModeAsync,
                       time);
}

void nox_keyboard_ungrab(ilvouint32 time) { XUngrabKeyboard(nox_display, time); }

ilvoint nox_screen_width(void) { return DisplayWidth(nox_display, nox_screen); }

ilvoint nox_screen_height(void) { return DisplayHeight(nox_display, nox_screen); }

ilvoint nox_screen_width_mm(void) { return DisplayWidthMM(nox_display, nox_screen); }

ilvoint nox_screen_height_mm(void) { return DisplayHeightMM(nox_display, nox_screen); }

void nox_set_sm_client_id(const ilvochar *sm_client_id) {
  Atom property = nox_atom_intern("SM_CLIENT_ID", FALSE);
  if (sm_client_id && *sm_client_id)
    XChangeProperty(nox_display, nox_leader_window, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(sm_client_id),
                    int(std::strlen(sm_client_id)));
  else
    XDeleteProperty(nox_display, nox_leader_window, property);
}

void nox_beep(void) { XBell(nox_display, 100); }

ilvochar *nox_keyval_name(ilvouint keyval) { return XKeysymToString(keyval); }

ilvouint nox_keyval_from_name(const ilvochar *keyval_name) {
  ilvo_return_val_if_fail(keyval_name != NULL, 0);
  return ilvouint(XStringToKeysym(keyval_name));
}

namespace {

struct KeyCases {
  KeySym lower;
  KeySym upper;
};

KeyCases cases_of(ilvouint keyval) {
  KeyCases cases{};
  XConvertCase(keyval, &cases.lower, &cases.upper);
  return cases;
}

}  // namespace

ilvouint nox_keyval_to_upper(ilvouint keyval) {
  return keyval ? ilvouint(cases_of(keyval).upper) : 0;
}

ilvouint nox_keyval_to_lower(ilvouint keyval) {
  return keyval ? ilvouint(cases_of(keyval).lower) : 0;
}

ilvoboolean nox_keyval_is_upper(ilvouint keyval) {
  return keyval ? cases_of(keyval).upper == keyval : TRUE;
}

ilvoboolean nox_keyval_is_lower(ilvouint keyval) {
  return keyval ? cases_of(keyval).lower == keyval : TRUE;
}

void nox_error_trap_push(void) {
  error_traps.push_back({nox_error_warnings, nox_error_code, false});
  nox_error_code = 0;
  nox_error_warnings = FALSE;
}

ilvoint nox_error_trap_pop(void) {
  ErrorTrap *nox_error_traps = error_traps.empty() ? nullptr : &error_traps.back();
  ilvo_return_val_if_fail(nox_error_traps != NULL, 0);
  ilvoint result = nox_error_traps->saw_error ? -1 : nox_error_code;
  nox_error_code = nox_error_traps->code;
  nox_error_warnings = nox_error_traps->warnings;
  error_traps.pop_back();
  return result;
}

ilvoboolean nox_send_xevent(ilvouint32 window, ilvoboolean propagate, long event_mask,
                            XEvent *event_send) {
  ilvoint old_warnings = nox_error_warnings;
  nox_error_code = 0;
  nox_error_warnings = FALSE;
  Status sent = XSendEvent(nox_display, window, propagate, event_mask, event_send);
  XSync(nox_display, False);
  nox_error_warnings = old_warnings;
  return sent && nox_error_code != -1;
}
