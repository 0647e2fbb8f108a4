// Events: the translation of X events into NoxEvent records, the queue
// they wait in, and the main-loop source that hands them to the event
// handler one at a time.
//
// The source reads the connection only until one event is ready, so each
// dispatch delivers one event and the loop regains control after it.  An X
// event is first offered to the input method (XFilterEvent), then appended
// to the queue as a pending record and translated in place.  Events the
// translation makes on the side (a double click, a second exposure area, a
// filter's result) are appended behind it, ready; the queue hands out the
// first record that is no longer pending, so they follow the event that
// made them.
//
// Translation first finds the event's window in the id table and runs its
// filters (the default filters for X windows without a record); a filter
// may settle the event there.  What is left is translated by type.
#include "noxlib/noxevents.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// The wire-to-event hook; this header defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

#include "noxlib/noxinternal.h"

NoxEventHooks nox_event_hooks = {};

namespace {

// ---------------------------------------------------------------------------
// Event records

// A queued event, and whether it is still being translated.
struct NoxEventPrivate {
  NoxEvent event;
  ilvouint32 flags;
};
constexpr ilvouint32 NOX_EVENT_PENDING = 1;

// Made on the first allocation and kept for the life of the process.
IlvoMemChunk *event_chunk = nullptr;

NoxEventPrivate *new_record() {
  if (!event_chunk)
    event_chunk = ilvo_mem_chunk_new("events", sizeof(NoxEventPrivate), 4096, ILVO_ALLOC_AND_FREE);
  return ilvo_chunk_new0(NoxEventPrivate, event_chunk);
}

// A record to translate the X event into, as translation expects it.
NoxEventPrivate *new_record_for(const XEvent &xevent) {
  NoxEventPrivate *record = new_record();
  record->event.any.type = NOX_NOTHING;
  record->event.any.send_event = xevent.xany.send_event ? TRUE : FALSE;
  return record;
}

int type_of(const NoxEvent *event) { return nox_enum_value(event->type); }

bool is_drag_type(int type) { return type >= NOX_DRAG_ENTER && type <= NOX_DROP_FINISHED; }

bool is_key_type(int type) { return type == NOX_KEY_PRESS || type == NOX_KEY_RELEASE; }

bool is_crossing_type(int type) { return type == NOX_ENTER_NOTIFY || type == NOX_LEAVE_NOTIFY; }

// An event owns a reference on its window, on a crossing event's
// subwindow and on a drag event's context, and its key text.
void hold_contents(NoxEvent *event) {
  int type = type_of(event);
  if (event->any.window) nox_window_ref(event->any.window);
  if (is_key_type(type)) event->key.string = ilvo_strdup(event->key.string);
  if (is_crossing_type(type) && event->crossing.subwindow)
    nox_window_ref(event->crossing.subwindow);
  if (is_drag_type(type) && event->dnd.context && nox_event_hooks.drag_context_ref)
    nox_event_hooks.drag_context_ref(event->dnd.context);
}

void release_contents(NoxEvent *event) {
  int type = type_of(event);
  if (event->any.window) nox_window_unref(event->any.window);
  if (is_key_type(type)) ilvo_free(event->key.string);
  if (is_crossing_type(type) && event->crossing.subwindow)
    nox_window_unref(event->crossing.subwindow);
  if (is_drag_type(type) && event->dnd.context && nox_event_hooks.drag_context_unref)
    nox_event_hooks.drag_context_unref(event->dnd.context);
}

// Values an X event carries for an enumeration field, stored as the
// number they are: a client may send any number there.
template <typename Enum>
void store_enum(Enum &field, int value) {
  static_assert(sizeof(Enum) == sizeof(int));
  std::memcpy(&field, &value, sizeof value);
}

// ---------------------------------------------------------------------------
// The queue

std::list<NoxEventPrivate *> queue;

bool is_ready(const NoxEventPrivate *record) { return !(record->flags & NOX_EVENT_PENDING); }

std::list<NoxEventPrivate *>::iterator first_ready() {
  return std::find_if(queue.begin(), queue.end(), is_ready);
}

bool ready_event_queued() { return first_ready() != queue.end(); }

NoxEvent *take_first_ready() {
  auto found = first_ready();
  if (found == queue.end()) return nullptr;
  NoxEventPrivate *record = *found;
  queue.erase(found);
  return &record->event;
}

// Events Xlib has queued already answer without XPending, which flushes
// and reads the connection each time.
bool event_ready() {
  return ready_event_queued() || XQLength(nox_display) > 0 || XPending(nox_display) > 0;
}

// ---------------------------------------------------------------------------
// Filters

IlvoList **filters_of(NoxWindow *window) {
  return window ? &nox_window_private(window)->filters : &nox_default_filters;
}

bool still_listed(const IlvoList *filters, const NoxEventFilter &filter) {
  for (const IlvoList *link = filters; link; link = link->next) {
    auto *listed = static_cast<const NoxEventFilter *>(link->data);
    if (listed->function == filter.function && listed->data == filter.data) return true;
  }
  return false;
}

// Runs the filters in list order until one answers other than CONTINUE.
// A filter may add or remove filters, or destroy the window and with it
// the list: each filter runs only while it is still listed.
NoxFilterReturn run_filters(IlvoList **filters, XEvent *xevent, NoxEvent *event) {
  std::vector<NoxEventFilter> snapshot;
  for (IlvoList *link = *filters; link; link = link->next)
    snapshot.push_back(*static_cast<NoxEventFilter *>(link->data));
  for (const NoxEventFilter &filter : snapshot) {
    if (!still_listed(*filters, filter)) continue;
    NoxFilterReturn result = filter.function(xevent, event, filter.data);
    if (result != NOX_FILTER_CONTINUE) return result;
  }
  return NOX_FILTER_CONTINUE;
}

// A filter's answer as the translation's result: none for CONTINUE.
std::optional<bool> settled_by(NoxFilterReturn result) {
  if (result == NOX_FILTER_CONTINUE) return std::nullopt;
  return result == NOX_FILTER_TRANSLATE;
}

std::optional<bool> filtered(XEvent *xevent, NoxEvent *event) {
  return settled_by(run_filters(filters_of(event->any.window), xevent, event));
}

// ---------------------------------------------------------------------------
// Before translation: the window, its filters, the input-method window

bool has_extension_events(NoxWindow *window) {
  return window && !nox_window_destroyed(window) &&
         nox_window_private(window)->extension_events != 0;
}

// The event's window, holding the reference the event owns.
void set_window(NoxEvent *event, NoxWindow *window) {
  NoxWindow *old = event->any.window;
  event->any.window = window ? nox_window_ref(window) : nullptr;
  if (old) nox_window_unref(old);
}

// Settles the event when the back end, a filter or a destroyed window
// decides it; nothing when translation goes on.
std::optional<bool> before_translation(NoxEvent *event, XEvent *xevent) {
  // Keyboard-map events belong to no window: the map is refreshed and the
  // events go no further.
  if (xevent->type == MappingNotify) {
    XRefreshKeyboardMapping(&xevent->xmapping);
    return false;
  }
  if (xevent->type == KeymapNotify) return false;

  NoxInputVTable *input = nox_event_hooks.input;
  if (xevent->xany.window == None && input && input->window_none_event) {
    ilvoint answer = input->window_none_event(event, xevent);
    if (answer >= 0) return answer != 0;
  }

  NoxWindow *window = nox_window_lookup(ilvouint32(xevent->xany.window));
  set_window(event, window);
  event->any.send_event = xevent->xany.send_event ? TRUE : FALSE;

  // A destroyed window hears only of its DestroyNotify, which still has
  // to take it out of the id table.
  if (window && nox_window_destroyed(window)) {
    if (xevent->type == DestroyNotify) return std::nullopt;
    return false;
  }
  if (std::optional<bool> settled = filtered(xevent, event)) return settled;

  // A key press for an X window without a record (one of the input
  // method's own, say) goes to the window that has the input method.
  if (!window && nox_xim_window && xevent->type == KeyPress &&
      !nox_window_destroyed(nox_xim_window)) {
    set_window(event, nox_xim_window);
    if (std::optional<bool> settled = filtered(xevent, event)) return settled;
  }
  if (!event->any.window)
    ilvo_message("Got event for unknown window: %#lx\n",
                 static_cast<unsigned long>(xevent->xany.window));
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Keys

// The text of key presses: grown by doubling as an input method asks,
// never shrunk, and never beyond max_key_text.
constexpr size_t first_key_text = 128;
constexpr size_t max_key_text = size_t(1) << 20;
std::vector<char> key_text;
XComposeStatus compose_status;

// The length of the text the input context gives for the key, or nothing
// when the key is to be dropped: the input method consumed it, or its
// text would outgrow the buffer's bound.
std::optional<int> lookup_with_input_context(XIC xic, XKeyEvent *xkey, KeySym *keysym) {
  Status status = XLookupNone;
  int n = XmbLookupString(xic, xkey, key_text.data(), int(key_text.size() - 1), keysym, &status);
  while (status == XBufferOverflow) {
    if (n < 0 || size_t(n) > max_key_text) {
      ilvo_warning("key press with %d bytes of text dropped: more than the %zu bytes allowed", n,
                   max_key_text);
      return std::nullopt;
    }
    size_t size = key_text.size() * 2;
    while (size <= size_t(n)) size *= 2;
    key_text.resize(size);
    n = XmbLookupString(xic, xkey, key_text.data(), int(key_text.size() - 1), keysym, &status);
  }
  if (status == XLookupNone) return std::nullopt;
  return std::max(n, 0);
}

XIC focused_input_context() {
  if (!nox_xim_ic || !nox_event_hooks.input_context_xic) return nullptr;
  return nox_event_hooks.input_context_xic(nox_xim_ic);
}

bool translate_key_press(NoxEvent *event, XKeyEvent *xkey) {
  if (key_text.empty()) key_text.resize(first_key_text);
  KeySym keysym = XK_VoidSymbol;
  int n;
  if (XIC xic = focused_input_context()) {
    std::optional<int> looked_up = lookup_with_input_context(xic, xkey, &keysym);
    if (!looked_up) return false;
    n = *looked_up;
  } else {
    n = XLookupString(xkey, key_text.data(), int(key_text.size() - 1), &keysym, &compose_status);
  }
  if (n > 0 && key_text[size_t(n) - 1] == '\0')
    n--;
  else
    key_text[size_t(n)] = '\0';

  NoxEventKey *key = &event->key;
  key->type = NOX_KEY_PRESS;
  key->time = ilvouint32(xkey->time);
  key->state = xkey->state;
  key->keyval = ilvouint(keysym);
  key->length = n;
  key->string = ilvo_strdup(key_text.data());
  return true;
}

void translate_key_release(NoxEvent *event, XKeyEvent *xkey) {
  char text[16];
  KeySym keysym = NoSymbol;
  XLookupString(xkey, text, sizeof text, &keysym, nullptr);
  NoxEventKey *key = &event->key;
  key->type = NOX_KEY_RELEASE;
  key->time = ilvouint32(xkey->time);
  key->state = xkey->state;
  key->keyval = keysym == NoSymbol ? XK_VoidSymbol : ilvouint(keysym);
  key->length = 0;
  key->string = nullptr;
}

// ---------------------------------------------------------------------------
// Pointer events and clicks

// The core pointer's events come from the back end instead on windows
// whose extension events it handles.
bool core_pointer_ignored(NoxWindow *window) {
  return nox_input_ignore_core && has_extension_events(window);
}

// The fields button and motion events share; the core pointer has no
// pressure sensor and no tilt.
template <typename Record, typename XRecord>
void set_pointer_fields(Record *record, NoxEventType type, const XRecord *xrecord) {
  record->type = type;
  record->time = ilvouint32(xrecord->time);
  record->x = xrecord->x;
  record->y = xrecord->y;
  record->pressure = 0.5;
  record->xtilt = 0;
  record->ytilt = 0;
  record->state = xrecord->state;
  record->source = NOX_SOURCE_MOUSE;
  record->deviceid = NOX_CORE_POINTER;
  record->x_root = xrecord->x_root;
  record->y_root = xrecord->y_root;
}

// The last two presses, latest first.  Windows are only compared.
struct Press {
  ilvouint32 time;
  NoxWindow *window;
  ilvoint button;
};
constexpr Press no_press = {0, nullptr, -1};
Press presses[2] = {no_press, no_press};

constexpr ilvouint32 double_click_time = 250;
constexpr ilvouint32 triple_click_time = 500;

// Server time wraps at 32 bits; the time since the earlier press is what
// counts, and a press stamped before it continues nothing.
bool continues(const Press &earlier, const NoxEventButton &press, ilvouint32 within) {
  return ilvouint32(press.time - earlier.time) < within && press.window == earlier.window &&
         ilvoint(press.button) == earlier.button;
}

void queue_as(const NoxEvent *event, NoxEventType type) {
  NoxEvent copy = *event;
  copy.type = type;
  nox_event_put(&copy);
}

// A press of the same button in the same window soon after the one before
// makes a double click, and a third soon after the first a triple click;
// the made-up event follows the press.
void detect_clicks(NoxEvent *event) {
  const NoxEventButton &press = event->button;
  Press latest = {press.time, press.window, ilvoint(press.button)};
  if (continues(presses[1], press, triple_click_time)) {
    queue_as(event, NOX_3BUTTON_PRESS);
    presses[0] = presses[1] = no_press;
  } else if (continues(presses[0], press, double_click_time)) {
    queue_as(event, NOX_2BUTTON_PRESS);
    presses[1] = presses[0];
    presses[0] = latest;
  } else {
    presses[1] = no_press;
    presses[0] = latest;
  }
}

void set_crossing(NoxEvent *event, NoxEventType type, const XCrossingEvent *xcrossing) {
  NoxEventCrossing *crossing = &event->crossing;
  crossing->type = type;
  NoxWindow *subwindow =
      xcrossing->subwindow != None ? nox_window_lookup(ilvouint32(xcrossing->subwindow)) : nullptr;
  crossing->subwindow = subwindow ? nox_window_ref(subwindow) : nullptr;
  crossing->time = ilvouint32(xcrossing->time);
  crossing->x = xcrossing->x;
  crossing->y = xcrossing->y;
  crossing->x_root = xcrossing->x_root;
  crossing->y_root = xcrossing->y_root;
  store_enum(crossing->mode, xcrossing->mode);
  bool known_detail =
      xcrossing->detail >= NotifyAncestor && xcrossing->detail <= NotifyNonlinearVirtual;
  store_enum(crossing->detail, known_detail ? xcrossing->detail : int(NOX_NOTIFY_UNKNOWN));
  crossing->focus = xcrossing->focus ? TRUE : FALSE;
  crossing->state = xcrossing->state;
}

void call_enter_hook(NoxEvent *event, XCrossingEvent *xcrossing) {
  NoxInputVTable *input = nox_event_hooks.input;
  if (has_extension_events(event->any.window) && input && input->enter_event)
    input->enter_event(xcrossing, event->any.window);
}

// Focus moving within a window's own tree, and focus changes that a grab
// causes, are no news to the program.
bool translate_focus(NoxEvent *event, const XFocusChangeEvent *xfocus) {
  if (xfocus->detail != NotifyAncestor && xfocus->detail != NotifyInferior &&
      xfocus->detail != NotifyNonlinear)
    return false;
  if (xfocus->mode == NotifyGrab || xfocus->mode == NotifyUngrab) {
    event->type = NOX_NOTHING;
    return true;
  }
  event->focus_change.type = NOX_FOCUS_CHANGE;
  event->focus_change.in = xfocus->type == FocusIn;
  return true;
}

// ---------------------------------------------------------------------------
// Exposures

void set_expose(NoxEvent *event, int x, int y, int width, int height, int count) {
  NoxEventExpose *expose = &event->expose;
  expose->type = NOX_EXPOSE;
  expose->area = {ilvoint16(x), ilvoint16(y), ilvouint16(width), ilvouint16(height)};
  expose->count = count;
}

NoxRectangle rectangle_of(const XExposeEvent &xexpose) {
  return {ilvoint16(xexpose.x), ilvoint16(xexpose.y), ilvouint16(xexpose.width),
          ilvouint16(xexpose.height)};
}

long long area_of(const NoxRectangle &r) { return (long long)r.width * r.height; }

NoxRectangle union_of(NoxRectangle a, NoxRectangle b) {
  NoxRectangle u;
  nox_rectangle_union(&a, &b, &u);
  return u;
}

// Folds a third area into two: of the three ways to replace two of them
// by their bounding box, the one that covers the least area in all wins.
void fold_in(NoxRectangle &r1, NoxRectangle &r2, const NoxRectangle &r3) {
  long long c12 = area_of(union_of(r1, r2)) + area_of(r3);
  long long c13 = area_of(union_of(r1, r3)) + area_of(r2);
  long long c23 = area_of(union_of(r2, r3)) + area_of(r1);
  if (c12 < c13 && c12 < c23) {
    r1 = union_of(r1, r2);
    r2 = r3;
  } else if (c12 >= c13 && c13 < c23) {
    r1 = union_of(r1, r3);
  } else {
    r2 = union_of(r2, r3);
  }
}

// Selects the queued exposures of one window up to the first event of
// another kind: merging never reaches past an event the program must see
// first.  Exposures of other windows and gravity notices are passed over.
struct ExposureSearch {
  Window window;
  bool passed_other_kind;
};

// How many exposures of each X window wait in the X library's queue.  The
// library counts them in as it reads them off the connection (through the
// wire-to-event hook for Expose); they are counted out as the event source
// or the merging takes them.  Merging asks the library's queue only when
// the window has some: XCheckIfEvent walks the whole queue on every call,
// so asking for every exposure of a window with none left would make a
// long run of exposures cost its square.  Events taken by other means are
// never counted out, which only costs a needless search.
class ExposureLedger {
 public:
  using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);

  void install(Display *display) {
    std::lock_guard<std::mutex> hold(lock_);
    if (display_ == display) return;
    display_ = display;
    counts_.clear();
    chained_ = XESetWireToEvent(display, Expose, count_in);
  }

  void taken(Window window) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = counts_.find(window);
    if (found == counts_.end()) return;
    if (--found->second == 0) counts_.erase(found);
  }

  // FALSE only when no exposure of the window can be queued; always TRUE
  // before the hook is in place.
  bool may_hold(Display *display, Window window) {
    std::lock_guard<std::mutex> hold(lock_);
    return display != display_ || counts_.count(window) != 0;
  }

 private:
  static Bool count_in(Display *display, XEvent *xevent, xEvent *wire);

  std::mutex lock_;
  Display *display_ = nullptr;
  WireToEvent chained_ = nullptr;
  std::unordered_map<Window, unsigned> counts_;
};

ExposureLedger &exposure_ledger() {
  static ExposureLedger *ledger = new ExposureLedger;  // lives as long as the process
  return *ledger;
}

Bool ExposureLedger::count_in(Display *display, XEvent *xevent, xEvent *wire) {
  ExposureLedger &ledger = exposure_ledger();
  WireToEvent chained;
  {
    std::lock_guard<std::mutex> hold(ledger.lock_);
    chained = ledger.chained_;
  }
  Bool queued = chained(display, xevent, wire);
  if (queued && xevent->type == Expose) {
    std::lock_guard<std::mutex> hold(ledger.lock_);
    if (display == ledger.display_) ++ledger.counts_[xevent->xexpose.window];
  }
  return queued;
}

Bool next_exposure(Display *, XEvent *xevent, XPointer arg) {
  auto *search = reinterpret_cast<ExposureSearch *>(arg);
  if (xevent->type != Expose && xevent->type != GravityNotify) search->passed_other_kind = true;
  return !search->passed_other_kind && xevent->type == Expose &&
         xevent->xexpose.window == search->window;
}

// The filters see each exposure that is taken for merging; one they
// settle is not merged.
bool merge_allowed(XEvent *xevent, NoxWindow *window) {
  NoxEvent scratch{};
  scratch.any.type = NOX_NOTHING;
  scratch.any.window = window;
  scratch.any.send_event = xevent->xany.send_event ? TRUE : FALSE;
  NoxFilterReturn result = run_filters(filters_of(window), xevent, &scratch);
  if (result == NOX_FILTER_TRANSLATE) nox_event_put(&scratch);
  scratch.any.window = nullptr;  // never owned by the scratch record
  release_contents(&scratch);
  return result == NOX_FILTER_CONTINUE;
}

// ---------------------------------------------------------------------------
// Structure notifications

// The X window a structure notification is about.  It is not the window
// the event reached when that window selected its children's structure
// events.
Window structure_subject(const XEvent *xevent) {
  switch (xevent->type) {
    case DestroyNotify:
      return xevent->xdestroywindow.window;
    case UnmapNotify:
      return xevent->xunmap.window;
    case MapNotify:
      return xevent->xmap.window;
    default:
      return xevent->xconfigure.window;
  }
}

// A notification that reached a parent for one of its children concerns
// the child.  The windows made here select their own structure events and
// act on their own copy; a foreign child's record may have no copy of its
// own, so this one is translated for it.  Anything else is dropped.
bool retarget_to_subject(NoxEvent *event, const XEvent *xevent) {
  NoxWindow *child = nox_window_lookup(ilvouint32(structure_subject(xevent)));
  if (!child || nox_window_private(child)->window_type != NOX_WINDOW_FOREIGN) return false;
  if (nox_window_destroyed(child) && xevent->type != DestroyNotify) return false;
  set_window(event, child);
  return true;
}

struct ConfigureSearch {
  Window event;
  Window window;
};

Bool same_configure(Display *, XEvent *xevent, XPointer arg) {
  auto *search = reinterpret_cast<ConfigureSearch *>(arg);
  return xevent->type == ConfigureNotify && xevent->xconfigure.event == search->event &&
         xevent->xconfigure.window == search->window;
}

// Only the last of a run of queued notifications about one window counts:
// the earlier ones are taken out of Xlib's queue into the X event, each
// offered to the filters on the way.
std::optional<bool> compress_configures(NoxEvent *event, XEvent *xevent) {
  ConfigureSearch search = {xevent->xconfigure.event, xevent->xconfigure.window};
  while (XPending(nox_display) &&
         XCheckIfEvent(nox_display, xevent, same_configure, reinterpret_cast<XPointer>(&search)))
    if (std::optional<bool> settled = filtered(xevent, event)) return settled;
  return std::nullopt;
}

// The position of the window's origin on the root.  A window that has
// gone meanwhile reports 0, 0; its DestroyNotify follows.
void root_position(const NoxWindowPrivate *w, ilvoint16 *x, ilvoint16 *y) {
  int root_x = 0, root_y = 0;
  Window child;
  nox_error_trap_push();
  Bool same_screen = XTranslateCoordinates(w->xdisplay, w->xwindow, nox_root_window, 0, 0, &root_x,
                                           &root_y, &child);
  bool vanished = nox_error_trap_pop() != 0;
  if (vanished || !same_screen) {
    if (!vanished)
      ilvo_warning("NoxWindow %ld doesn't share root windows display?", long(w->xwindow));
    root_x = root_y = 0;
  }
  *x = ilvoint16(root_x);
  *y = ilvoint16(root_y);
}

bool translate_configure(NoxEvent *event, XConfigureEvent *xconfigure) {
  NoxWindow *window = event->any.window;
  NoxInputVTable *input = nox_event_hooks.input;
  if (has_extension_events(window) && input && input->configure_event)
    input->configure_event(xconfigure, window);
  // A child window knows its geometry from the calls that set it.
  if (!window || nox_window_private(window)->window_type == NOX_WINDOW_CHILD) return false;

  NoxWindowPrivate *w = nox_window_private(window);
  NoxEventConfigure *configure = &event->configure;
  configure->type = NOX_CONFIGURE;
  configure->width = ilvoint16(xconfigure->width);
  configure->height = ilvoint16(xconfigure->height);
  // A window manager that reparents a top level reports its position in
  // the frame as 0, 0; the program wants its place on the screen.
  if (xconfigure->x == 0 && xconfigure->y == 0 && !w->destroyed) {
    root_position(w, &configure->x, &configure->y);
  } else {
    configure->x = ilvoint16(xconfigure->x);
    configure->y = ilvoint16(xconfigure->y);
  }
  w->x = configure->x;
  w->y = configure->y;
  w->width = ilvouint16(xconfigure->width);
  w->height = ilvouint16(xconfigure->height);
  if (w->resize_count > 1) w->resize_count--;
  return true;
}

// The destroy notification of a window destroyed here is not news to the
// program, but still takes the window out of the id table.
bool translate_destroy(NoxEvent *event) {
  NoxWindow *window = event->any.window;
  event->type = NOX_DESTROY;
  if (!window) return false;
  bool delivered = !nox_window_destroyed(window);
  if (nox_window_private(window)->window_type != NOX_WINDOW_ROOT) nox_window_destroy_notify(window);
  return delivered;
}

bool translate_structure(NoxEvent *event, XEvent *xevent) {
  if (xevent->type == ConfigureNotify)
    if (std::optional<bool> settled = compress_configures(event, xevent)) return *settled;
  if (structure_subject(xevent) != xevent->xany.window && !retarget_to_subject(event, xevent))
    return false;
  switch (xevent->type) {
    case DestroyNotify:
      return translate_destroy(event);
    case UnmapNotify:
      event->type = NOX_UNMAP;
      if (event->any.window && event->any.window == nox_xgrab_window) nox_xgrab_window = nullptr;
      return true;
    case MapNotify:
      event->type = NOX_MAP;
      return true;
    default:
      return translate_configure(event, &xevent->xconfigure);
  }
}

// ---------------------------------------------------------------------------
// Client messages

struct ClientFilter {
  NoxAtom message_type;
  NoxFilterFunc function;
  ilvopointer data;
};
// Oldest first; for each type only the newest runs.
std::vector<ClientFilter> client_filters;

// Format-32 items are longs in Xlib's record and 32-bit units in ours.
void read_client_data(NoxEventClient *client, const XClientMessageEvent *xclient) {
  if (xclient->format == 32)
    for (int i = 0; i < 5; i++) client->data.l[i] = ilvouint32(xclient->data.l[i]);
  else
    std::memcpy(client->data.b, xclient->data.b, sizeof client->data.b);
}

void write_client_data(XClientMessageEvent *xclient, const NoxEventClient *client) {
  if (client->data_format == 32)
    for (int i = 0; i < 5; i++) xclient->data.l[i] = long(client->data.l[i]);
  else
    std::memcpy(xclient->data.b, client->data.b, sizeof client->data.b);
}

bool translate_client_message(NoxEvent *event, XEvent *xevent) {
  const XClientMessageEvent *xclient = &xevent->xclient;
  auto newest =
      std::find_if(client_filters.rbegin(), client_filters.rend(), [&](const ClientFilter &filter) {
        return filter.message_type == NoxAtom(xclient->message_type);
      });
  if (newest != client_filters.rend()) {
    ClientFilter filter = *newest;  // the filter may add filters
    if (std::optional<bool> settled = settled_by(filter.function(xevent, event, filter.data)))
      return *settled;
  }
  NoxEventClient *client = &event->client;
  client->type = NOX_CLIENT_EVENT;
  client->message_type = NoxAtom(xclient->message_type);
  client->data_format = ilvouint16(xclient->format);
  read_client_data(client, xclient);
  return true;
}

XEvent client_message_of(const NoxEventClient *client, Window xwindow) {
  XEvent xevent{};
  xevent.xclient.type = ClientMessage;
  xevent.xclient.display = nox_display;
  xevent.xclient.window = xwindow;
  xevent.xclient.message_type = client->message_type;
  xevent.xclient.format = client->data_format;
  write_client_data(&xevent.xclient, client);
  return xevent;
}

// ---------------------------------------------------------------------------
// Translation by type

bool translate_other(NoxEvent *event, XEvent *xevent) {
  NoxInputVTable *input = nox_event_hooks.input;
  if (has_extension_events(event->any.window) && input && input->other_event)
    return input->other_event(event, xevent, event->any.window) != 0;
  return false;
}

bool translate_by_type(NoxEvent *event, XEvent *xevent) {
  NoxWindow *window = event->any.window;
  switch (xevent->type) {
    case KeyPress:
      return translate_key_press(event, &xevent->xkey);
    case KeyRelease:
      translate_key_release(event, &xevent->xkey);
      return true;
    case ButtonPress:
      if (core_pointer_ignored(window)) return false;
      set_pointer_fields(&event->button, NOX_BUTTON_PRESS, &xevent->xbutton);
      event->button.button = xevent->xbutton.button;
      detect_clicks(event);
      return true;
    case ButtonRelease:
      if (core_pointer_ignored(window)) return false;
      set_pointer_fields(&event->button, NOX_BUTTON_RELEASE, &xevent->xbutton);
      event->button.button = xevent->xbutton.button;
      return true;
    case MotionNotify:
      if (core_pointer_ignored(window)) return false;
      set_pointer_fields(&event->motion, NOX_MOTION_NOTIFY, &xevent->xmotion);
      event->motion.is_hint = ilvoint16(xevent->xmotion.is_hint);
      return true;
    case EnterNotify:
      call_enter_hook(event, &xevent->xcrossing);
      set_crossing(event, NOX_ENTER_NOTIFY, &xevent->xcrossing);
      return true;
    case LeaveNotify:
      set_crossing(event, NOX_LEAVE_NOTIFY, &xevent->xcrossing);
      return true;
    case FocusIn:
    case FocusOut:
      return translate_focus(event, &xevent->xfocus);
    case ReparentNotify:
    case ColormapNotify:
      return false;
    case Expose: {
      nox_compress_exposures(xevent, window);
      const XExposeEvent &x = xevent->xexpose;
      set_expose(event, x.x, x.y, x.width, x.height, x.count);
      return true;
    }
    case GraphicsExpose: {
      const XGraphicsExposeEvent &x = xevent->xgraphicsexpose;
      set_expose(event, x.x, x.y, x.width, x.height, x.count);
      return true;
    }
    case NoExpose:
      event->type = NOX_NO_EXPOSE;
      return true;
    case VisibilityNotify:
      event->visibility.type = NOX_VISIBILITY_NOTIFY;
      store_enum(event->visibility.state, xevent->xvisibility.state);
      return true;
    case CreateNotify:
      event->type = NOX_NOTHING;
      return true;
    case DestroyNotify:
    case UnmapNotify:
    case MapNotify:
    case ConfigureNotify:
      return translate_structure(event, xevent);
    case PropertyNotify:
      event->property.type = NOX_PROPERTY_NOTIFY;
      event->property.atom = NoxAtom(xevent->xproperty.atom);
      event->property.time = ilvouint32(xevent->xproperty.time);
      event->property.state = ilvouint(xevent->xproperty.state);
      return true;
    case SelectionClear:
      event->selection.type = NOX_SELECTION_CLEAR;
      event->selection.selection = NoxAtom(xevent->xselectionclear.selection);
      event->selection.time = ilvouint32(xevent->xselectionclear.time);
      return true;
    case SelectionRequest: {
      const XSelectionRequestEvent &x = xevent->xselectionrequest;
      NoxEventSelection *selection = &event->selection;
      selection->type = NOX_SELECTION_REQUEST;
      selection->selection = NoxAtom(x.selection);
      selection->target = NoxAtom(x.target);
      selection->property = NoxAtom(x.property);
      selection->requestor = ilvouint32(x.requestor);
      selection->time = ilvouint32(x.time);
      return true;
    }
    case SelectionNotify: {
      const XSelectionEvent &x = xevent->xselection;
      NoxEventSelection *selection = &event->selection;
      selection->type = NOX_SELECTION_NOTIFY;
      selection->selection = NoxAtom(x.selection);
      selection->target = NoxAtom(x.target);
      selection->property = NoxAtom(x.property);
      selection->time = ilvouint32(x.time);
      return true;
    }
    case ClientMessage:
      return translate_client_message(event, xevent);
    default:
      return translate_other(event, xevent);
  }
}

// ---------------------------------------------------------------------------
// The event source

struct {
  NoxEventFunc func = nullptr;
  ilvopointer data = nullptr;
  IlvoDestroyNotify notify = nullptr;
} handler;

IlvoPollFD connection_poll;

// Key and button events go through the input method's filter with the
// window that has it; everything else with none.
Window input_method_window(const XEvent &xevent) {
  if (!nox_xim_window) return None;
  switch (xevent.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
      return nox_window_private(nox_xim_window)->xwindow;
    default:
      return None;
  }
}

// Reads and translates X events until one is ready.
void fill_queue() {
  while (!ready_event_queued() && XPending(nox_display)) {
    XEvent xevent;
    XNextEvent(nox_display, &xevent);
    if (xevent.type == Expose) exposure_ledger().taken(xevent.xexpose.window);
    if (XFilterEvent(&xevent, input_method_window(xevent))) continue;
    NoxEventPrivate *record = new_record_for(xevent);
    record->flags = NOX_EVENT_PENDING;
    auto node = queue.insert(queue.end(), record);
    if (nox_event_translate(&record->event, &xevent)) {
      record->flags &= ~NOX_EVENT_PENDING;
    } else {
      queue.erase(node);
      nox_event_free(&record->event);
    }
  }
}

// Each callback holds the global lock for its whole run; the handler is
// called with it held.
ilvoboolean source_prepare(ilvopointer, IlvoTimeVal *, ilvoint *timeout, ilvopointer) {
  nox_threads_enter();
  *timeout = -1;
  bool ready = event_ready();
  nox_threads_leave();
  return ready;
}

ilvoboolean source_check(ilvopointer, IlvoTimeVal *, ilvopointer) {
  nox_threads_enter();
  bool ready = (connection_poll.revents & ILVO_IO_IN) && event_ready();
  nox_threads_leave();
  return ready;
}

ilvoboolean source_dispatch(ilvopointer, IlvoTimeVal *, ilvopointer) {
  nox_threads_enter();
  fill_queue();
  if (NoxEvent *event = take_first_ready()) {
    if (handler.func) handler.func(event, handler.data);
    nox_event_free(event);
  }
  nox_threads_leave();
  return TRUE;
}

IlvoSourceFuncs event_source_funcs = {source_prepare, source_check, source_dispatch, ilvo_free};

Bool graphics_expose_of(Display *, XEvent *xevent, XPointer arg) {
  Window xwindow = *reinterpret_cast<Window *>(arg);
  return (xevent->type == GraphicsExpose && xevent->xgraphicsexpose.drawable == xwindow) ||
         (xevent->type == NoExpose && xevent->xnoexpose.drawable == xwindow);
}

// ---------------------------------------------------------------------------
// Descriptor watches

struct InputClosure {
  NoxInputFunction function;
  ilvoint condition;  // NoxInputCondition bits
  IlvoDestroyNotify destroy;
  ilvopointer data;
};

IlvoIOCondition io_condition_of(ilvoint condition) {
  int io = 0;
  if (condition & NOX_INPUT_READ) io |= ILVO_IO_IN | ILVO_IO_PRI;
  if (condition & NOX_INPUT_WRITE) io |= ILVO_IO_OUT;
  if (condition & NOX_INPUT_EXCEPTION) io |= ILVO_IO_ERR | ILVO_IO_HUP | ILVO_IO_NVAL;
  return IlvoIOCondition(io);
}

ilvoint input_condition_of(IlvoIOCondition io) {
  ilvoint condition = 0;
  if (io & (ILVO_IO_IN | ILVO_IO_PRI)) condition |= NOX_INPUT_READ;
  if (io & ILVO_IO_OUT) condition |= NOX_INPUT_WRITE;
  if (io & (ILVO_IO_ERR | ILVO_IO_HUP | ILVO_IO_NVAL)) condition |= NOX_INPUT_EXCEPTION;
  return condition;
}

// The watch stays until it is removed.
ilvoboolean input_watch(IlvoIOChannel *channel, IlvoIOCondition io, ilvopointer data) {
  auto *closure = static_cast<InputClosure *>(data);
  ilvoint condition = input_condition_of(io);
  if (condition & closure->condition)
    closure->function(closure->data, ilvo_io_channel_unix_get_fd(channel),
                      NoxInputCondition(condition));
  return TRUE;
}

void free_input_closure(ilvopointer data) {
  auto *closure = static_cast<InputClosure *>(data);
  if (closure->destroy) closure->destroy(closure->data);
  ilvo_free(closure);
}

}  // namespace

// ---------------------------------------------------------------------------

void nox_events_init() {
  ilvo_source_add(ILVO_PRIORITY_DEFAULT, TRUE, &event_source_funcs, nullptr, nullptr, nullptr);
  exposure_ledger().install(nox_display);
  connection_poll = {ConnectionNumber(nox_display), ILVO_IO_IN, 0};
  ilvo_main_add_poll(&connection_poll, ILVO_PRIORITY_DEFAULT);
  presses[0] = presses[1] = no_press;
  nox_add_client_message_filter(nox_wm_protocols, nox_wm_protocols_filter, nullptr);
}

ilvoboolean nox_event_translate(NoxEvent *event, XEvent *xevent) {
  ilvo_return_val_if_fail(event != NULL, FALSE);
  ilvo_return_val_if_fail(xevent != NULL, FALSE);
  std::optional<bool> settled = before_translation(event, xevent);
  bool delivered = settled ? *settled : translate_by_type(event, xevent);
  if (!delivered) {
    release_contents(event);
    event->any.type = NOX_NOTHING;
    event->any.window = nullptr;
  }
  return delivered;
}

void nox_compress_exposures(XEvent *xevent, NoxWindow *window) {
  ilvo_return_if_fail(xevent != NULL);
  NoxRectangle areas[2] = {rectangle_of(xevent->xexpose), {}};
  int n = 1;
  // Only exposures already queued are merged: those the server announced
  // by a count may never come, and waiting for them could block forever.
  ExposureSearch search = {xevent->xexpose.window, false};
  XEvent next;
  while (exposure_ledger().may_hold(nox_display, search.window) &&
         XCheckIfEvent(nox_display, &next, next_exposure, reinterpret_cast<XPointer>(&search))) {
    exposure_ledger().taken(search.window);
    if (!merge_allowed(&next, window)) continue;
    NoxRectangle area = rectangle_of(next.xexpose);
    if (n == 1)
      areas[n++] = area;
    else
      fold_in(areas[0], areas[1], area);
  }
  if (n == 2) {
    NoxRectangle both = union_of(areas[0], areas[1]);
    if (area_of(both) < 2 * (area_of(areas[0]) + area_of(areas[1]))) {
      areas[0] = both;
      n = 1;
    }
  }
  if (n == 2) {
    NoxEvent second{};
    second.any.window = window;
    set_expose(&second, areas[1].x, areas[1].y, areas[1].width, areas[1].height, 0);
    nox_event_put(&second);
  }
  XExposeEvent &merged = xevent->xexpose;
  merged.x = areas[0].x;
  merged.y = areas[0].y;
  merged.width = areas[0].width;
  merged.height = areas[0].height;
  merged.count = n - 1;
}

ilvouint32 nox_event_get_time(NoxEvent *event) {
  if (!event) return 0;
  switch (type_of(event)) {
    case NOX_MOTION_NOTIFY:
      return event->motion.time;
    case NOX_BUTTON_PRESS:
    case NOX_2BUTTON_PRESS:
    case NOX_3BUTTON_PRESS:
    case NOX_BUTTON_RELEASE:
      return event->button.time;
    case NOX_KEY_PRESS:
    case NOX_KEY_RELEASE:
      return event->key.time;
    case NOX_ENTER_NOTIFY:
    case NOX_LEAVE_NOTIFY:
      return event->crossing.time;
    case NOX_PROPERTY_NOTIFY:
      return event->property.time;
    case NOX_SELECTION_CLEAR:
    case NOX_SELECTION_REQUEST:
    case NOX_SELECTION_NOTIFY:
      return event->selection.time;
    case NOX_PROXIMITY_IN:
    case NOX_PROXIMITY_OUT:
      return event->proximity.time;
    case NOX_DRAG_ENTER:
    case NOX_DRAG_LEAVE:
    case NOX_DRAG_MOTION:
    case NOX_DRAG_STATUS:
    case NOX_DROP_START:
    case NOX_DROP_FINISHED:
      return event->dnd.time;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// The queue

ilvoboolean nox_events_pending(void) { return event_ready(); }

NoxEvent *nox_event_get(void) {
  fill_queue();
  return take_first_ready();
}

NoxEvent *nox_event_peek(void) {
  auto found = first_ready();
  return found == queue.end() ? nullptr : nox_event_copy(&(*found)->event);
}

void nox_event_put(NoxEvent *event) {
  ilvo_return_if_fail(event != NULL);
  queue.push_back(reinterpret_cast<NoxEventPrivate *>(nox_event_copy(event)));
}

NoxEvent *nox_event_copy(NoxEvent *event) {
  ilvo_return_val_if_fail(event != NULL, NULL);
  NoxEventPrivate *copy = new_record();
  copy->event = *event;
  hold_contents(&copy->event);
  return &copy->event;
}

void nox_event_free(NoxEvent *event) {
  ilvo_return_if_fail(event != NULL);
  ilvo_assert(event_chunk != NULL);
  release_contents(event);
  ilvo_mem_chunk_free(event_chunk, event);
}

void nox_event_handler_set(NoxEventFunc func, ilvopointer data, IlvoDestroyNotify notify) {
  if (handler.notify) handler.notify(handler.data);
  handler.func = func;
  handler.data = data;
  handler.notify = notify;
}

NoxEvent *nox_event_get_graphics_expose(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  if (nox_window_destroyed(window)) return nullptr;
  Window xwindow = nox_window_private(window)->xwindow;
  XEvent xevent;
  XIfEvent(nox_display, &xevent, graphics_expose_of, reinterpret_cast<XPointer>(&xwindow));
  if (xevent.type == NoExpose) return nullptr;
  NoxEventPrivate *record = new_record_for(xevent);
  if (nox_event_translate(&record->event, &xevent)) return &record->event;
  nox_event_free(&record->event);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Client messages

void nox_add_client_message_filter(NoxAtom message_type, NoxFilterFunc func, ilvopointer data) {
  ilvo_return_if_fail(func != NULL);
  client_filters.push_back({message_type, func, data});
}

NoxFilterReturn nox_wm_protocols_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  ilvo_return_val_if_fail(xevent != NULL, NOX_FILTER_REMOVE);
  ilvo_return_val_if_fail(event != NULL, NOX_FILTER_REMOVE);
  if (NoxAtom(xevent->xclient.data.l[0]) != nox_wm_delete_window) return NOX_FILTER_REMOVE;
  event->any.type = NOX_DELETE;
  return NOX_FILTER_TRANSLATE;
}

ilvoboolean nox_event_send_client_message(NoxEvent *event, ilvouint32 xid) {
  ilvo_return_val_if_fail(event != NULL, FALSE);
  XEvent xevent = client_message_of(&event->client, xid);
  return nox_send_xevent(xid, False, NoEventMask, &xevent);
}

void nox_event_send_clientmessage_toall(NoxEvent *event) {
  ilvo_return_if_fail(event != NULL);
  XEvent xevent = client_message_of(&event->client, None);
  ilvoint old_warnings = nox_error_warnings;
  nox_error_warnings = FALSE;
  nox_event_send_client_message_to_all_recurse(&xevent, nox_root_window, 0);
  nox_error_warnings = old_warnings;
}

// A client window carries WM_STATE.  The walk goes down to the client
// windows; a child of the root with none below it gets the message too.
// Windows may vanish meanwhile: their errors end the walk below them.
ilvoboolean nox_event_send_client_message_to_all_recurse(XEvent *xev, ilvouint32 xid,
                                                         ilvouint level) {
  ilvo_return_val_if_fail(xev != NULL, FALSE);
  static Atom wm_state = None;
  if (wm_state == None) wm_state = XInternAtom(nox_display, "WM_STATE", False);

  nox_error_code = 0;
  Atom type = None;
  int format;
  unsigned long nitems, after;
  unsigned char *data = nullptr;
  XGetWindowProperty(nox_display, xid, wm_state, 0, 0, False, AnyPropertyType, &type, &format,
                     &nitems, &after, &data);
  if (data) XFree(data);
  if (nox_error_code) {
    nox_error_code = 0;
    return FALSE;
  }

  bool is_client = type != None;
  bool found_below = false;
  if (!is_client) {
    Window root, parent, *children = nullptr;
    unsigned nchildren = 0;
    Status status = XQueryTree(nox_display, xid, &root, &parent, &children, &nchildren);
    if (!status || nox_error_code) {
      nox_error_code = 0;
      if (children) XFree(children);
      return FALSE;
    }
    for (unsigned i = 0; i < nchildren; i++)
      if (nox_event_send_client_message_to_all_recurse(xev, ilvouint32(children[i]), level + 1))
        found_below = true;
    if (children) XFree(children);
  }

  if (is_client || (!found_below && level == 1)) {
    xev->xclient.window = xid;
    nox_send_xevent(xid, False, NoEventMask, xev);
  }
  return is_client || found_below;
}

// ---------------------------------------------------------------------------
// Descriptor watches

ilvoint nox_input_add_full(ilvoint source, NoxInputCondition condition, NoxInputFunction function,
                           ilvopointer data, IlvoDestroyNotify destroy) {
  ilvo_return_val_if_fail(function != NULL, 0);
  auto *closure = ilvo_new(InputClosure, 1);
  *closure = {function, nox_enum_value(condition), destroy, data};
  IlvoIOChannel *channel = ilvo_io_channel_unix_new(source);
  ilvouint tag =
      ilvo_io_add_watch_full(channel, ILVO_PRIORITY_DEFAULT, io_condition_of(closure->condition),
                             input_watch, closure, free_input_closure);
  ilvo_io_channel_unref(channel);
  return ilvoint(tag);
}

ilvoint nox_input_add(ilvoint source, NoxInputCondition condition, NoxInputFunction function,
                      ilvopointer data) {
  return nox_input_add_full(source, condition, function, data, nullptr);
}

void nox_input_remove(ilvoint tag) { ilvo_source_remove(ilvouint(tag)); }
