// Drag and drop: drag contexts, the lookup of the window under the
// pointer, the Motif and XDND protocols on both sides, and the operations
// the toolkit's drag code calls.
//
// A drag is one reference-counted context per side.  The source side makes
// it with nox_drag_begin; the destination side's receivers make it when a
// peer's enter (or a Motif drop start) arrives, and keep it as the current
// destination context until the leave.  Receivers are client-message
// filters: each turns a peer's message into a drag event or drops it.
//
// Everything a peer sends is outside data: messages are checked for their
// format, version and windows, properties for their type, format and size,
// and every request that names a window of another client runs inside an
// error trap, since the window may be gone by the time the server sees it.
#include "noxlib/noxdndprivate.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

NoxDndGlobals nox_dnd = {{}, &nox_dnd_cursorinfo, {}};
NoxDndCursorInfo nox_dnd_cursorinfo = {};

// A child of the root window as the lookup knows it, relative to the root.
struct NoxRootChild {
  Window xid;
  int x, y, width, height;
  bool mapped;
};

struct NoxRootChildCache {
  std::list<NoxRootChild> children;  // topmost first
  std::unordered_map<Window, std::list<NoxRootChild>::iterator> index;
};

namespace {

using Private = NoxDragContextPrivate;

Private *private_of(NoxDragContext *context) { return nox_drag_context_private(context); }
NoxDragContext *public_of(Private *context) { return &context->context; }

Window xid_of(NoxWindow *window) { return nox_window_private(window)->xwindow; }

Atom atom(const char *name) { return nox_atom_intern(name, FALSE); }

// Action fields as the numbers they hold: C callers may store any bits.
ilvouint bits_of(const NoxDragAction &field) { return ilvouint(nox_enum_value(field)); }
NoxDragAction action_value(ilvouint bits) { return NoxDragAction(bits & 0x3f); }
int protocol_of(const Private *c) { return nox_enum_value(c->context.protocol); }

// ---------------------------------------------------------------------------
// Requests on windows that may belong to other clients

// A property as the X library hands it over, freed with the record.
struct XProperty {
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0;
  unsigned long bytes_after = 0;
  unsigned char *data = nullptr;

  XProperty() = default;
  XProperty(const XProperty &) = delete;
  XProperty &operator=(const XProperty &) = delete;
  ~XProperty() {
    if (data) XFree(data);
  }
  bool exists() const { return type != None; }
  // Item i of a format-32 property; the X library keeps them in longs.
  ilvouint32 item32(size_t i) const { return ilvouint32(reinterpret_cast<const long *>(data)[i]); }
};

// Reads the property; FALSE when the request failed or caused an X error.
bool read_property(Display *display, Window xid, Atom property, long offset, long length, Atom type,
                   XProperty &out) {
  nox_error_trap_push();
  int status = XGetWindowProperty(display, xid, property, offset, length, False, type, &out.type,
                                  &out.format, &out.nitems, &out.bytes_after, &out.data);
  bool refused = nox_error_trap_pop() != 0;
  return status == Success && !refused;
}

// One-way requests on a window of another client: their errors are
// waited for inside the trap and ignored.
template <typename Requests>
void trapped(Display *display, Requests requests) {
  nox_error_trap_push();
  requests();
  XSync(display, False);
  nox_error_trap_pop();
}

// The registered window of the X id (referenced), or a new foreign
// wrapper; NULL when there is no such window.
NoxWindow *window_for_xid(Window xid) {
  if (xid == None) return nullptr;
  if (NoxWindow *window = nox_window_lookup(ilvouint32(xid))) {
    if (nox_window_private(window)->window_type == NOX_WINDOW_PIXMAP) return nullptr;
    return nox_window_ref(window);
  }
  return nox_window_foreign_new(ilvouint32(xid));
}

// ---------------------------------------------------------------------------
// Contexts

std::list<Private *> live_contexts;  // newest first
// The destination-side context of the drag over one of our windows; holds
// one reference.
Private *current_dest = nullptr;

void drop_current_dest() {
  if (!current_dest) return;
  Private *old = current_dest;
  current_dest = nullptr;
  nox_drag_context_unref(public_of(old));
}

Window dest_id_of(const Private *c) {
  if (c->dest_xid) return c->dest_xid;
  return c->context.dest_window ? xid_of(c->context.dest_window) : None;
}

// The newest live context of the side whose source window (when given)
// and destination (when given) are these.
Private *find_context(bool is_source, Window source_xid, Window dest_xid) {
  for (Private *c : live_contexts) {
    if (bool(c->context.is_source) != is_source) continue;
    if (source_xid && (!c->context.source_window || xid_of(c->context.source_window) != source_xid))
      continue;
    if (dest_xid && dest_id_of(c) != dest_xid) continue;
    return c;
  }
  return nullptr;
}

std::vector<NoxAtom> targets_of(const Private *c) {
  std::vector<NoxAtom> targets;
  for (IlvoList *link = c->context.targets; link; link = link->next)
    targets.push_back(NoxAtom(ILVO_POINTER_TO_UINT(link->data)));
  return targets;
}

void set_targets(Private *c, const std::vector<NoxAtom> &targets) {
  ilvo_list_free(c->context.targets);
  c->context.targets = nullptr;
  for (auto it = targets.rbegin(); it != targets.rend(); ++it)
    c->context.targets = ilvo_list_prepend(c->context.targets, ILVO_UINT_TO_POINTER(*it));
}

bool offers_target(const Private *c, Atom target) {
  for (IlvoList *link = c->context.targets; link; link = link->next)
    if (Atom(ILVO_POINTER_TO_UINT(link->data)) == target) return true;
  return false;
}

// A new destination-side context from the source window's X id, over the
// event's window; NULL when either window is missing.
Private *new_dest_context(NoxDragProtocol protocol, Window source_xid, NoxWindow *over) {
  if (!over) return nullptr;
  NoxWindow *source = window_for_xid(source_xid);
  if (!source) return nullptr;
  Private *c = private_of(nox_drag_context_new());
  c->context.protocol = protocol;
  c->context.is_source = FALSE;
  c->context.source_window = source;
  c->context.dest_window = nox_window_ref(over);
  return c;
}

// Fills the drag event; the event owns the reference the caller took.
NoxFilterReturn deliver(NoxEvent *event, NoxEventType type, Private *owned, ilvouint32 time,
                        int x_root, int y_root) {
  NoxEventDND &dnd = event->dnd;
  dnd.type = type;
  dnd.context = public_of(owned);
  dnd.time = time;
  dnd.x_root = ilvoint16(x_root);
  dnd.y_root = ilvoint16(y_root);
  return NOX_FILTER_TRANSLATE;
}

Private *referenced(Private *c) {
  nox_drag_context_ref(public_of(c));
  return c;
}

// A DRAG_STATUS event for the source side, queued behind what is there.
void queue_status(Private *c, bool send_event, ilvouint32 time) {
  NoxEvent event{};
  event.dnd.type = NOX_DRAG_STATUS;
  event.dnd.window = c->context.source_window;
  event.dnd.send_event = send_event ? TRUE : FALSE;
  event.dnd.context = public_of(c);
  event.dnd.time = time;
  nox_event_put(&event);
}

// ---------------------------------------------------------------------------
// The root window's children
//
// The source side looks the window under the pointer up among the root's
// children without asking the server for the whole tree at each motion:
// the first lookup of a drag reads the children once, and the root's
// structure events keep the copy current.  Only the children's client
// windows (those with WM_STATE) are searched on the server each time.
//
// Every cache of every live drag hears the same events, so one filter on
// the root serves them all, and the root's extra event selection stays
// while any cache lives.

std::vector<NoxRootChildCache *> caches;
long saved_root_mask = 0;

NoxWindow *root_handle() { return nox_window_handle(&nox_root_parent); }

using ChildIterator = std::list<NoxRootChild>::iterator;

void restack(NoxRootChildCache *cache, ChildIterator child, Window above) {
  auto &children = cache->children;
  if (above == None) {
    if (std::next(child) != children.end()) children.splice(children.end(), children, child);
    return;
  }
  auto sibling = cache->index.find(above);
  if (sibling == cache->index.end()) return;
  if (std::next(child) == sibling->second) return;
  children.splice(sibling->second, children, child);
}

void update_cache(NoxRootChildCache *cache, const XEvent *xevent) {
  auto indexed = [&](Window xid) -> std::optional<ChildIterator> {
    auto found = cache->index.find(xid);
    if (found == cache->index.end()) return std::nullopt;
    return found->second;
  };
  switch (xevent->type) {
    case CreateNotify: {
      const XCreateWindowEvent &x = xevent->xcreatewindow;
      if (indexed(x.window)) return;
      cache->children.push_front({x.window, x.x, x.y, x.width, x.height, false});
      cache->index[x.window] = cache->children.begin();
      return;
    }
    case DestroyNotify:
      if (auto child = indexed(xevent->xdestroywindow.window)) {
        cache->index.erase((*child)->xid);
        cache->children.erase(*child);
      }
      return;
    case UnmapNotify:
      if (auto child = indexed(xevent->xunmap.window)) (*child)->mapped = false;
      return;
    case MapNotify:
      if (auto child = indexed(xevent->xmap.window)) (*child)->mapped = true;
      return;
    case ConfigureNotify: {
      const XConfigureEvent &x = xevent->xconfigure;
      if (auto child = indexed(x.window)) {
        NoxRootChild &c = **child;
        c.x = x.x;
        c.y = x.y;
        c.width = x.width;
        c.height = x.height;
        restack(cache, *child, x.above);
      }
      return;
    }
  }
}

// The subject of a structure event reported on the root for its child.
std::optional<Window> root_child_subject(const XEvent *xevent) {
  switch (xevent->type) {
    case CreateNotify: return xevent->xcreatewindow.window;
    case DestroyNotify: return xevent->xdestroywindow.window;
    case UnmapNotify: return xevent->xunmap.window;
    case MapNotify: return xevent->xmap.window;
    case ConfigureNotify: return xevent->xconfigure.window;
    case ReparentNotify: return xevent->xreparent.window;
    case CirculateNotify: return xevent->xcirculate.window;
    default: return std::nullopt;
  }
}

NoxFilterReturn root_children_filter(XEvent *xevent, NoxEvent *, ilvopointer) {
  std::optional<Window> subject = root_child_subject(xevent);
  if (!subject || *subject == nox_root_window) return NOX_FILTER_CONTINUE;
  for (NoxRootChildCache *cache : caches) update_cache(cache, xevent);
  return NOX_FILTER_REMOVE;
}

NoxRootChildCache *new_child_cache() {
  if (caches.empty()) {
    XWindowAttributes attributes{};
    trapped(nox_display, [&] { XGetWindowAttributes(nox_display, nox_root_window, &attributes); });
    saved_root_mask = attributes.your_event_mask;
    XSelectInput(nox_display, nox_root_window, saved_root_mask | SubstructureNotifyMask);
    nox_window_add_filter(root_handle(), root_children_filter, nullptr);
  }
  auto *cache = new NoxRootChildCache;
  caches.push_back(cache);

  Window root, parent, *children = nullptr;
  unsigned n = 0;
  nox_error_trap_push();
  Status listed = XQueryTree(nox_display, nox_root_window, &root, &parent, &children, &n);
  nox_error_trap_pop();
  if (!listed) return cache;
  // Bottom-most first: each child goes in front of those below it.
  for (unsigned i = 0; i < n; i++) {
    XWindowAttributes a;
    nox_error_trap_push();
    Status read = XGetWindowAttributes(nox_display, children[i], &a);
    if (nox_error_trap_pop() != 0 || !read) continue;
    cache->children.push_front(
        {children[i], a.x, a.y, a.width, a.height, a.map_state != IsUnmapped});
    cache->index[children[i]] = cache->children.begin();
  }
  if (children) XFree(children);
  return cache;
}

void free_child_cache(NoxRootChildCache *cache) {
  caches.erase(std::find(caches.begin(), caches.end(), cache));
  delete cache;
  if (!caches.empty()) return;
  XSelectInput(nox_display, nox_root_window, saved_root_mask);
  nox_window_remove_filter(root_handle(), root_children_filter, nullptr);
}

// The client window (the one with WM_STATE) at or below the window at the
// point relative to it; 0 when there is none.  The walk goes down one
// viewable input-output child at a time, the topmost that holds the point.
Window find_client(Window xid, int x, int y) {
  const Atom wm_state = atom("WM_STATE");
  while (xid != None) {
    XProperty state;
    if (!read_property(nox_display, xid, wm_state, 0, 0, AnyPropertyType, state)) return None;
    if (state.exists()) return xid;

    Window root, parent, *children = nullptr;
    unsigned n = 0;
    nox_error_trap_push();
    Status listed = XQueryTree(nox_display, xid, &root, &parent, &children, &n);
    if (nox_error_trap_pop() != 0) n = 0;
    if (!listed) return None;
    Window next = None;
    for (unsigned i = n; i-- > 0 && next == None;) {
      XWindowAttributes a;
      nox_error_trap_push();
      Status read = XGetWindowAttributes(nox_display, children[i], &a);
      if (nox_error_trap_pop() != 0 || !read) continue;
      if (a.map_state == IsViewable && a.c_class == InputOutput && x >= a.x && x < a.x + a.width &&
          y >= a.y && y < a.y + a.height) {
        next = children[i];
        x -= a.x;
        y -= a.y;
      }
    }
    if (children) XFree(children);
    xid = next;
  }
  return None;
}

// The X id of the top-level client window under the root position,
// ignoring the child `ignore`; the root window when there is none.
Window search_child_cache(NoxRootChildCache *cache, Window ignore, int x_root, int y_root) {
  for (const NoxRootChild &child : cache->children) {
    if (child.xid == ignore || !child.mapped) continue;
    if (x_root < child.x || x_root >= child.x + child.width || y_root < child.y ||
        y_root >= child.y + child.height)
      continue;
    Window client = find_client(child.xid, x_root - child.x, y_root - child.y);
    return client ? client : child.xid;
  }
  return nox_root_window;
}

// ---------------------------------------------------------------------------
// Motif: byte order and records

char local_byte_order = 0;

bool known_byte_order(char order) { return order == 'l' || order == 'B'; }

ilvouint16 get16(const unsigned char *p, bool swap) {
  ilvouint16 v;
  std::memcpy(&v, p, sizeof v);
  return swap ? ilvouint16((v >> 8) | (v << 8)) : v;
}

ilvouint32 get32(const unsigned char *p, bool swap) {
  ilvouint32 v;
  std::memcpy(&v, p, sizeof v);
  return swap ? __builtin_bswap32(v) : v;
}

void put16(unsigned char *p, ilvouint16 v) { std::memcpy(p, &v, sizeof v); }
void put32(unsigned char *p, ilvouint32 v) { std::memcpy(p, &v, sizeof v); }

Atom motif_drag_window_atom() { return atom("_MOTIF_DRAG_WINDOW"); }
Atom motif_targets_atom() { return atom("_MOTIF_DRAG_TARGETS"); }
Atom motif_receiver_atom() { return atom("_MOTIF_DRAG_RECEIVER_INFO"); }
Atom motif_initiator_atom() { return atom("_MOTIF_DRAG_INITIATOR_INFO"); }
Atom motif_message_atom() { return atom("_MOTIF_DRAG_AND_DROP_MESSAGE"); }

// Message codes; the receiver's messages have the top bit of the reason.
enum MotifCode {
  TOP_LEVEL_ENTER = 0,
  TOP_LEVEL_LEAVE = 1,
  DRAG_MOTION = 2,
  DROP_SITE_ENTER = 3,
  DROP_SITE_LEAVE = 4,
  DROP_START = 5,
  OPERATION_CHANGED = 8
};
constexpr ilvouint8 FROM_RECEIVER = 0x80;

using TargetTable = std::vector<std::vector<NoxAtom>>;

// The drag window holds the target table every client of the display
// shares.  The table is loaded when first needed and follows the
// window's property while it is loaded.
struct {
  Window drag_xid = None;
  NoxWindow *drag_window = nullptr;
  std::optional<TargetTable> table;
} motif;

void read_target_table();

// The table goes with its window: the next drag finds or makes a new one.
void forget_drag_window() {
  NoxWindow *window = motif.drag_window;
  motif.drag_window = nullptr;
  motif.drag_xid = None;
  motif.table.reset();
  if (!window) return;
  nox_window_destroy_notify(window);
  nox_window_unref(window);
}

NoxFilterReturn drag_window_filter(XEvent *xevent, NoxEvent *, ilvopointer) {
  if (xevent->type == DestroyNotify && xevent->xdestroywindow.window == motif.drag_xid) {
    nox_window_remove_filter(motif.drag_window, drag_window_filter, nullptr);
    forget_drag_window();
  } else if (xevent->type == PropertyNotify && xevent->xproperty.atom == motif_targets_atom() &&
             motif.table) {
    read_target_table();
  }
  return NOX_FILTER_REMOVE;
}

// The drag window the root names on the connection, when it exists.
Window drag_window_on(Display *display) {
  XProperty p;
  if (!read_property(display, RootWindow(display, DefaultScreen(display)), motif_drag_window_atom(),
                     0, 1, XA_WINDOW, p))
    return None;
  if (p.format != 32 || p.nitems != 1 || p.bytes_after != 0) return None;
  Window xid = Window(p.item32(0));
  XWindowAttributes attributes;
  nox_error_trap_push();
  Status exists = XGetWindowAttributes(display, xid, &attributes);
  if (nox_error_trap_pop() != 0 || !exists) return None;
  return xid;
}

// Makes the shared drag window on a connection of its own that leaves it
// behind when it closes, so that it outlives this process.
Window make_drag_window() {
  Display *display = XOpenDisplay(DisplayString(nox_display));
  if (!display) return None;
  XSetCloseDownMode(display, RetainPermanent);
  XGrabServer(display);
  Window xid = drag_window_on(display);
  if (!xid) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask;
    xid = XCreateWindow(display, DefaultRootWindow(display), -100, -100, 10, 10, 0, 0, InputOnly,
                        CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    long value = long(xid);
    XChangeProperty(display, DefaultRootWindow(display), motif_drag_window_atom(), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(&value), 1);
  }
  XUngrabServer(display);
  XCloseDisplay(display);
  return xid;
}

Window find_drag_window(bool create) {
  if (motif.drag_xid) return motif.drag_xid;
  Window xid = drag_window_on(nox_display);
  if (!xid && create) xid = make_drag_window();
  if (!xid) return None;
  NoxWindow *window = window_for_xid(xid);
  if (!window) return None;
  motif.drag_xid = xid;
  motif.drag_window = window;
  nox_window_add_filter(window, drag_window_filter, nullptr);
  nox_window_set_events(window, NOX_PROPERTY_CHANGE_MASK);
  return xid;
}

// Any client may write the table; a larger one is taken as malformed.
constexpr ilvouint32 max_target_table_size = 1024 * 1024;

// The table of the drag window's property.  An absent property is an
// empty table; a malformed one gives nothing.
std::optional<TargetTable> parse_target_table(Window drag_xid) {
  const Atom type = motif_targets_atom();
  XProperty header;
  if (!read_property(nox_display, drag_xid, type, 0, 2, type, header)) return std::nullopt;
  if (!header.exists()) return TargetTable{};
  if (header.format != 8 || header.nitems < 8 || !known_byte_order(char(header.data[0])))
    return std::nullopt;
  bool swap = char(header.data[0]) != local_byte_order;
  ilvouint16 count = get16(header.data + 2, swap);
  ilvouint32 total = get32(header.data + 4, swap);
  if (total < 8 || total > max_target_table_size) return std::nullopt;

  XProperty body;
  long rest = long((ilvouint64(total) + 3) / 4 - 2);
  if (!read_property(nox_display, drag_xid, type, 2, rest, type, body)) return std::nullopt;
  if (body.format != 8 || body.bytes_after != 0 || body.nitems != total - 8) return std::nullopt;

  TargetTable table;
  const unsigned char *p = body.data;
  size_t left = body.nitems;
  for (ilvouint i = 0; i < count; i++) {
    if (left < 2) return std::nullopt;
    size_t n = get16(p, swap);
    p += 2;
    left -= 2;
    if (left / 4 < n) return std::nullopt;
    std::vector<NoxAtom> list(n);
    for (size_t j = 0; j < n; j++, p += 4) list[j] = get32(p, swap);
    left -= 4 * n;
    table.push_back(std::move(list));
  }
  return table;
}

void read_target_table() {
  motif.table.reset();
  Window drag_xid = find_drag_window(false);
  if (!drag_xid) return;
  motif.table = parse_target_table(drag_xid);
  if (!motif.table) ilvo_warning("Error reading Motif target table\n");
}

void write_target_table(Window drag_xid, const TargetTable &table) {
  std::vector<unsigned char> bytes(8);
  for (const std::vector<NoxAtom> &list : table) {
    size_t at = bytes.size();
    bytes.resize(at + 2 + 4 * list.size());
    put16(&bytes[at], ilvouint16(list.size()));
    for (size_t j = 0; j < list.size(); j++) put32(&bytes[at + 2 + 4 * j], list[j]);
  }
  bytes[0] = ilvouint8(local_byte_order);
  bytes[1] = 0;
  put16(&bytes[2], ilvouint16(table.size()));
  put32(&bytes[4], ilvouint32(bytes.size()));
  trapped(nox_display, [&] {
    XChangeProperty(nox_display, drag_xid, motif_targets_atom(), motif_targets_atom(), 8,
                    PropModeReplace, bytes.data(), int(bytes.size()));
  });
}

std::optional<size_t> table_index(const std::vector<NoxAtom> &sorted) {
  if (!motif.table) return std::nullopt;
  auto found = std::find(motif.table->begin(), motif.table->end(), sorted);
  if (found == motif.table->end()) return std::nullopt;
  return size_t(found - motif.table->begin());
}

// The index of the drag's targets in the shared table, which gains the
// list when it lacks it.  Lists are kept sorted, so drags that offer the
// same targets in any order share one.
size_t target_list_index(const Private *c) {
  std::vector<NoxAtom> sorted = targets_of(c);
  std::sort(sorted.begin(), sorted.end());
  if (std::optional<size_t> index = table_index(sorted)) return *index;

  Window drag_xid = find_drag_window(true);
  XGrabServer(nox_display);
  read_target_table();
  std::optional<size_t> index = table_index(sorted);
  if (!index) {
    if (!motif.table) motif.table.emplace();
    motif.table->push_back(sorted);
    index = motif.table->size() - 1;
    if (drag_xid) write_target_table(drag_xid, *motif.table);
  }
  XUngrabServer(nox_display);
  XFlush(nox_display);
  return *index;
}

// The initiator info names the drag's targets and the selection its data
// comes through: the first selection of ours that nobody owns.  Each name
// tried is an atom for the server's lifetime, so the search is bounded;
// FALSE when every name is taken.
bool write_initiator_info(Private *c) {
  constexpr int max_selections = 1000;
  Atom selection = None;
  for (int i = 0; i < max_selections && selection == None; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "_NOX_SELECTION_%d", i);
    Atom candidate = atom(name);
    if (XGetSelectionOwner(nox_display, candidate) == None) selection = candidate;
  }
  if (selection == None) {
    ilvo_warning("No free selection for the Motif drag: %d are owned", max_selections);
    return false;
  }
  c->motif_selection_atom = NoxAtom(selection);
  unsigned char info[8];
  info[0] = ilvouint8(local_byte_order);
  info[1] = 0;
  put16(info + 2, ilvouint16(target_list_index(c)));
  put32(info + 4, ilvouint32(selection));
  nox_property_change(c->context.source_window, NoxAtom(selection), NoxAtom(motif_initiator_atom()),
                      8, NOX_PROP_MODE_REPLACE, info, 8);
  c->initiator_info_written = 1;
  return true;
}

Window motif_receiver(Window xid) {
  XProperty p;
  if (!read_property(nox_display, xid, motif_receiver_atom(), 0, 4, AnyPropertyType, p))
    return None;
  if (p.format != 8 || p.nitems != 16 || p.data[1] != 0) return None;
  unsigned style = p.data[2];
  return style == 2 || style == 4 || style == 5 ? xid : None;
}

void write_receiver_info(NoxWindow *window) {
  unsigned char info[16] = {};
  info[0] = ilvouint8(local_byte_order);
  info[1] = 0;
  info[2] = 5;  // dynamic: the receiver answers every motion itself
  put32(info + 4, 0);
  put16(info + 8, 0);
  put32(info + 12, 16);
  nox_property_change(window, NoxAtom(motif_receiver_atom()), NoxAtom(motif_receiver_atom()), 8,
                      NOX_PROP_MODE_REPLACE, info, 16);
}

// ---------------------------------------------------------------------------
// Motif: messages

ilvouint16 motif_operation(ilvouint action) {
  switch (action) {
    case NOX_ACTION_MOVE: return 1;
    case NOX_ACTION_COPY: return 2;
    case NOX_ACTION_LINK: return 4;
    default: return 0;
  }
}

ilvouint16 motif_operations(ilvouint actions) {
  ilvouint16 operations = 0;
  if (actions & NOX_ACTION_MOVE) operations |= 1;
  if (actions & NOX_ACTION_COPY) operations |= 2;
  if (actions & NOX_ACTION_LINK) operations |= 4;
  return operations;
}

// The operation, no site status and the offered operations.
ilvouint16 source_flags(const Private *c) {
  return ilvouint16(motif_operation(bits_of(c->context.suggested_action)) |
                    motif_operations(bits_of(c->context.actions)) << 8);
}

XEvent motif_message(Window to, ilvouint8 reason, ilvouint16 flags) {
  XEvent xevent{};
  XClientMessageEvent &m = xevent.xclient;
  m.type = ClientMessage;
  m.display = nox_display;
  m.window = to;
  m.message_type = motif_message_atom();
  m.format = 8;
  m.data.b[0] = char(reason);
  m.data.b[1] = local_byte_order;
  put16(reinterpret_cast<unsigned char *>(m.data.b + 2), flags);
  return xevent;
}

unsigned char *bytes_of(XEvent &xevent) {
  return reinterpret_cast<unsigned char *>(xevent.xclient.data.b);
}

void send_motif(XEvent &xevent) {
  nox_send_xevent(ilvouint32(xevent.xclient.window), FALSE, 0, &xevent);
}

Window source_xid(const Private *c) { return xid_of(c->context.source_window); }
Window dest_window_xid(const Private *c) { return xid_of(c->context.dest_window); }

// Without initiator info the destination could not take the drop: the
// destination is dropped, as after a refused message.
void motif_send_enter(Private *c, ilvouint32 time) {
  if (!c->initiator_info_written && !write_initiator_info(c)) {
    nox_window_unref(c->context.dest_window);
    c->context.dest_window = nullptr;
    return;
  }
  XEvent xevent = motif_message(dest_window_xid(c), TOP_LEVEL_ENTER, 0);
  put32(bytes_of(xevent) + 4, time);
  put32(bytes_of(xevent) + 8, ilvouint32(source_xid(c)));
  put32(bytes_of(xevent) + 12, c->motif_selection_atom);
  send_motif(xevent);
}

void motif_send_leave(Private *c, ilvouint32 time) {
  XEvent xevent = motif_message(dest_window_xid(c), TOP_LEVEL_LEAVE, 0);
  put32(bytes_of(xevent) + 4, time);
  put32(bytes_of(xevent) + 8, ilvouint32(source_xid(c)));
  send_motif(xevent);
}

// A motion that keeps the operations is a drag motion, awaiting its answer;
// otherwise the destination hears of the change first.
void motif_send_motion(Private *c, int x_root, int y_root, ilvouint32 time) {
  bool unchanged = bits_of(c->context.suggested_action) == bits_of(c->previous_action) &&
                   bits_of(c->context.actions) == bits_of(c->previous_actions);
  XEvent xevent = motif_message(dest_window_xid(c), unchanged ? DRAG_MOTION : OPERATION_CHANGED,
                                source_flags(c));
  put32(bytes_of(xevent) + 4, time);
  if (unchanged) {
    put16(bytes_of(xevent) + 8, ilvouint16(x_root));
    put16(bytes_of(xevent) + 10, ilvouint16(y_root));
    c->wait_state = DRAG_WAIT_MOTION;
  }
  send_motif(xevent);
}

void motif_send_drop(Private *c, ilvouint32 time) {
  XEvent xevent = motif_message(dest_window_xid(c), DROP_START, source_flags(c));
  put32(bytes_of(xevent) + 4, time);
  put16(bytes_of(xevent) + 8, ilvouint16(c->last_x));
  put16(bytes_of(xevent) + 10, ilvouint16(c->last_y));
  put32(bytes_of(xevent) + 12, c->motif_selection_atom);
  put32(bytes_of(xevent) + 16, ilvouint32(source_xid(c)));
  send_motif(xevent);
}

void motif_send_status(Private *c, ilvouint32 time) {
  ilvouint action = bits_of(c->context.action);
  ilvouint8 reason;
  if (c->wait_state == DRAG_WAIT_ACTION)
    reason = FROM_RECEIVER | OPERATION_CHANGED;
  else if ((action != 0) == (bits_of(c->previous_action) != 0))
    reason = FROM_RECEIVER | DRAG_MOTION;
  else
    reason = FROM_RECEIVER | (action ? DROP_SITE_ENTER : DROP_SITE_LEAVE);
  ilvouint16 flags = ilvouint16(motif_operation(action) | (action ? 0x30 : 0x10));
  XEvent xevent = motif_message(source_xid(c), reason, flags);
  put32(bytes_of(xevent) + 4, time);
  put16(bytes_of(xevent) + 8, ilvouint16(c->last_x));
  put16(bytes_of(xevent) + 10, ilvouint16(c->last_y));
  send_motif(xevent);
}

void motif_send_drop_reply(Private *c, bool ok) {
  XEvent xevent = motif_message(source_xid(c), FROM_RECEIVER | DROP_START, ok ? 0x0032 : 0x2010);
  put16(bytes_of(xevent) + 4, ilvouint16(c->last_x));
  put16(bytes_of(xevent) + 6, ilvouint16(c->last_y));
  send_motif(xevent);
}

// What a received message says, its values in our byte order.
struct MotifMessage {
  ilvouint code;
  bool from_receiver;
  bool swap;
  ilvouint16 flags;
  ilvouint32 time;
  const unsigned char *bytes;

  ilvouint32 word(size_t offset) const { return get32(bytes + offset, swap); }
  int coordinate(size_t offset) const { return ilvoint16(get16(bytes + offset, swap)); }
};

// The action of the operation in a message's flags: 0 for none, nothing
// for an operation the protocol does not know.
std::optional<NoxDragAction> motif_action(ilvouint16 flags) {
  switch (flags & 0xf) {
    case 0: return action_value(0);
    case 1: return NOX_ACTION_MOVE;
    case 2: return NOX_ACTION_COPY;
    case 4: return NOX_ACTION_LINK;
    default: return std::nullopt;
  }
}

void apply_flags(Private *c, ilvouint16 flags) {
  ilvouint operation = flags & 0xf;
  c->context.suggested_action = operation == 1   ? NOX_ACTION_MOVE
                                : operation == 4 ? NOX_ACTION_LINK
                                                 : NOX_ACTION_COPY;
  ilvouint actions = 0;
  if (flags & 0x100) actions |= NOX_ACTION_MOVE;
  if (flags & 0x200) actions |= NOX_ACTION_COPY;
  if (flags & 0x400) actions |= NOX_ACTION_LINK;
  c->context.actions = action_value(actions);
}

// The targets and selection of a Motif drag, from the source's initiator
// info and the shared table; FALSE when they cannot be read.
bool read_initiator_info(Private *c, Atom property) {
  XProperty info;
  bool read =
      read_property(nox_display, source_xid(c), property, 0, 8, motif_initiator_atom(), info);
  if (!read || info.format != 8 || info.nitems != 8 || info.bytes_after != 0 ||
      !known_byte_order(char(info.data[0]))) {
    ilvo_warning("Error reading initiator info\n");
    return false;
  }
  read_target_table();
  bool swap = char(info.data[0]) != local_byte_order;
  size_t index = get16(info.data + 2, swap);
  if (!motif.table || index >= motif.table->size()) {
    ilvo_warning("Invalid target index in TOP_LEVEL_ENTER MESSAGE");
    return false;
  }
  set_targets(c, (*motif.table)[index]);
  c->motif_selection_atom = get32(info.data + 4, swap);
  return true;
}

// A new current destination context for an enter or a drop start; NULL
// when the message is stale or its drag cannot be read.
Private *motif_dest_context(NoxEvent *event, const MotifMessage &m, Window source, Atom property) {
  if (current_dest) {
    if (current_dest->context.start_time > m.time) return nullptr;
    drop_current_dest();
  }
  Private *c = new_dest_context(NOX_DRAG_PROTO_MOTIF, source, event->any.window);
  if (!c) return nullptr;
  c->context.start_time = m.time;
  if (!read_initiator_info(c, property)) {
    nox_drag_context_unref(public_of(c));
    return nullptr;
  }
  return c;
}

// The current context when the message belongs to its drag.
Private *motif_current(const MotifMessage &m) {
  if (!current_dest || protocol_of(current_dest) != NOX_DRAG_PROTO_MOTIF) return nullptr;
  if (current_dest->context.start_time > m.time) return nullptr;
  return current_dest;
}

// A receiver's answer reaches the source side's context.
NoxFilterReturn motif_status(XEvent *xevent, NoxEvent *event, const MotifMessage &m,
                             ilvouint16 flags) {
  Private *c = find_context(true, xevent->xclient.window, None);
  if (!c) return NOX_FILTER_REMOVE;
  c->wait_state = DRAG_WAIT_NONE;
  if (((flags >> 4) & 0xf) != 3)
    c->context.action = action_value(0);
  else if (std::optional<NoxDragAction> action = motif_action(flags))
    c->context.action = *action;
  event->dnd.send_event = FALSE;
  return deliver(event, NOX_DRAG_STATUS, referenced(c), m.time, 0, 0);
}

NoxFilterReturn motif_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  const XClientMessageEvent &x = xevent->xclient;
  if (x.format != 8) return NOX_FILTER_REMOVE;
  const auto *bytes = reinterpret_cast<const unsigned char *>(x.data.b);
  if (!known_byte_order(char(bytes[1]))) return NOX_FILTER_REMOVE;
  MotifMessage m;
  m.code = bytes[0] & 0x7f;
  m.from_receiver = (bytes[0] & FROM_RECEIVER) != 0;
  m.swap = char(bytes[1]) != local_byte_order;
  m.flags = get16(bytes + 2, m.swap);
  m.time = get32(bytes + 4, m.swap);
  m.bytes = bytes;

  switch (m.code) {
    case TOP_LEVEL_ENTER: {
      Private *c = motif_dest_context(event, m, m.word(8), m.word(12));
      if (!c) return NOX_FILTER_REMOVE;
      current_dest = c;
      return deliver(event, NOX_DRAG_ENTER, referenced(c), 0, 0, 0);
    }
    case TOP_LEVEL_LEAVE: {
      // Only the drag's own source ends it.
      Private *c = motif_current(m);
      if (!c || !c->context.source_window || source_xid(c) != m.word(8))
        return NOX_FILTER_REMOVE;
      current_dest = nullptr;
      return deliver(event, NOX_DRAG_LEAVE, c, m.time, 0, 0);
    }
    case DRAG_MOTION: {
      if (m.from_receiver) return motif_status(xevent, event, m, m.flags);
      Private *c = motif_current(m);
      if (!c) return NOX_FILTER_REMOVE;
      apply_flags(c, m.flags);
      c->last_x = ilvoint16(m.coordinate(8));
      c->last_y = ilvoint16(m.coordinate(10));
      c->wait_state = DRAG_WAIT_MOTION;
      return deliver(event, NOX_DRAG_MOTION, referenced(c), m.time, c->last_x, c->last_y);
    }
    case DROP_SITE_ENTER: return motif_status(xevent, event, m, m.flags);
    case DROP_SITE_LEAVE: return motif_status(xevent, event, m, 0x0100);
    case DROP_START: {
      if (m.from_receiver) return NOX_FILTER_REMOVE;
      Private *c = motif_dest_context(event, m, m.word(16), m.word(12));
      if (!c) return NOX_FILTER_REMOVE;
      apply_flags(c, m.flags);
      // The drop is made with the operation its flags name: a move is
      // finished by deleting the source's data.
      c->context.action = motif_action(m.flags).value_or(action_value(0));
      // The reply names the position of the drop.
      c->last_x = ilvoint16(m.coordinate(8));
      c->last_y = ilvoint16(m.coordinate(10));
      current_dest = c;
      return deliver(event, NOX_DROP_START, referenced(c), m.time, c->last_x, c->last_y);
    }
    case OPERATION_CHANGED: {
      if (m.from_receiver) return motif_status(xevent, event, m, m.flags);
      Private *c = motif_current(m);
      if (!c) return NOX_FILTER_REMOVE;
      apply_flags(c, m.flags);
      c->wait_state = DRAG_WAIT_ACTION;
      event->dnd.send_event = FALSE;
      return deliver(event, NOX_DRAG_MOTION, referenced(c), m.time, c->last_x, c->last_y);
    }
    default: return NOX_FILTER_REMOVE;
  }
}

// ---------------------------------------------------------------------------
// XDND

constexpr ilvouint32 XDND_VERSION = 3;

struct XdndAction {
  const char *name;
  NoxDragAction action;
};
// PRIVATE has no atom of its own: a peer's private action reads as a copy.
constexpr std::array<XdndAction, 5> xdnd_actions = {{
    {"XdndActionCopy", NOX_ACTION_COPY},
    {"XdndActionMove", NOX_ACTION_MOVE},
    {"XdndActionLink", NOX_ACTION_LINK},
    {"XdndActionAsk", NOX_ACTION_ASK},
    {"XdndActionPrivate", NOX_ACTION_COPY},
}};

const std::array<Atom, 5> &xdnd_action_atoms() {
  static std::array<Atom, 5> atoms = [] {
    std::array<Atom, 5> interned{};
    for (size_t i = 0; i < xdnd_actions.size(); i++) interned[i] = atom(xdnd_actions[i].name);
    return interned;
  }();
  return atoms;
}

ilvouint action_of_atom(Atom action_atom) {
  if (action_atom == None) return 0;
  const auto &atoms = xdnd_action_atoms();
  for (size_t i = 0; i < atoms.size(); i++)
    if (atoms[i] == action_atom) return xdnd_actions[i].action;
  return 0;
}

Atom atom_of_action(ilvouint action) {
  const auto &atoms = xdnd_action_atoms();
  for (size_t i = 0; i < atoms.size(); i++)
    if (ilvouint(xdnd_actions[i].action) == action) return atoms[i];
  return None;
}

// The window that XdndProxy of the window names, or None.
Window xdnd_proxy_of(Window xid) {
  XProperty p;
  if (read_property(nox_display, xid, atom("XdndProxy"), 0, 1, AnyPropertyType, p) &&
      p.format == 32 && p.nitems == 1)
    return Window(p.item32(0));
  return None;
}

// The window that takes XDND messages for the window: itself or its proxy,
// when that speaks version 3.  A proxy counts only when its own XdndProxy
// names itself: a stale property may name a window that is gone or that
// someone else now owns.
Window xdnd_aware(Window xid) {
  Window proxy = xdnd_proxy_of(xid);
  if (proxy && xdnd_proxy_of(proxy) != proxy) proxy = None;
  Window target = proxy ? proxy : xid;
  XProperty aware;
  if (read_property(nox_display, target, atom("XdndAware"), 0, 1, AnyPropertyType, aware) &&
      aware.exists() && aware.format == 32 && aware.nitems == 1 && aware.item32(0) == XDND_VERSION)
    return target;
  return None;
}

bool send_xdnd(Window to, Window window_field, const char *type,
               const std::array<ilvouint32, 5> &l) {
  XEvent xevent{};
  XClientMessageEvent &m = xevent.xclient;
  m.type = ClientMessage;
  m.display = nox_display;
  m.window = window_field;
  m.message_type = atom(type);
  m.format = 32;
  for (int i = 0; i < 5; i++) m.data.l[i] = long(l[i]);
  return nox_send_xevent(ilvouint32(to), FALSE, to == nox_root_window ? ButtonPressMask : 0,
                         &xevent);
}

// Messages name the window under the pointer, which differs from the
// receiving window when that is a proxy.  A leave names the window the
// destination last heard of: the lookup may already have moved on to the
// next one.  A destination that refuses a message is dropped, so that
// later messages do not go to it.
void xdnd_send_to_dest(Private *c, const char *type, const std::array<ilvouint32, 5> &l,
                       bool leaving = false) {
  Window to = dest_window_xid(c);
  Window named = leaving && c->named_xid ? c->named_xid : c->dest_xid ? c->dest_xid : to;
  c->named_xid = named;
  if (send_xdnd(to, named, type, l)) return;
  nox_window_unref(c->context.dest_window);
  c->context.dest_window = nullptr;
}

void xdnd_send_to_source(Private *c, const char *type, const std::array<ilvouint32, 5> &l) {
  send_xdnd(source_xid(c), source_xid(c), type, l);
}

void write_atom_list(NoxWindow *window, const char *property, const std::vector<NoxAtom> &atoms) {
  nox_property_change(window, NoxAtom(atom(property)), XA_ATOM, 32, NOX_PROP_MODE_REPLACE,
                      reinterpret_cast<const ilvouchar *>(atoms.data()), ilvoint(atoms.size()));
}

void xdnd_write_type_list(Private *c) {
  write_atom_list(c->context.source_window, "XdndTypeList", targets_of(c));
  c->type_list_written = 1;
}

void xdnd_write_action_list(Private *c) {
  std::vector<NoxAtom> atoms;
  ilvouint remaining = bits_of(c->context.actions);
  const auto &action_atoms = xdnd_action_atoms();
  for (size_t i = 0; i < xdnd_actions.size(); i++) {
    if (!(remaining & xdnd_actions[i].action)) continue;
    atoms.push_back(NoxAtom(action_atoms[i]));
    remaining &= ~ilvouint(xdnd_actions[i].action);
  }
  write_atom_list(c->context.source_window, "XdndActionList", atoms);
  c->action_list_written = 1;
  c->announced_actions = c->context.actions;
}

void xdnd_send_enter(Private *c) {
  if (!c->xdnd_selection_atom) c->xdnd_selection_atom = NoxAtom(atom("XdndSelection"));
  std::array<ilvouint32, 5> l = {ilvouint32(source_xid(c)), XDND_VERSION << 24, 0, 0, 0};
  std::vector<NoxAtom> targets = targets_of(c);
  if (targets.size() > 3) {
    if (!c->type_list_written) xdnd_write_type_list(c);
    l[1] |= 1;
  } else {
    std::copy(targets.begin(), targets.end(), l.begin() + 2);
  }
  xdnd_send_to_dest(c, "XdndEnter", l);
}

void xdnd_send_position(Private *c, int x_root, int y_root, ilvouint suggested, ilvouint32 time) {
  ilvouint32 position = ilvouint32(ilvouint16(x_root)) << 16 | ilvouint16(y_root);
  xdnd_send_to_dest(
      c, "XdndPosition",
      {ilvouint32(source_xid(c)), 0, position, time, ilvouint32(atom_of_action(suggested))});
  c->wait_state = DRAG_WAIT_MOTION;
}

void xdnd_send_leave(Private *c) {
  xdnd_send_to_dest(c, "XdndLeave", {ilvouint32(source_xid(c)), 0, 0, 0, 0}, true);
}

void xdnd_send_drop(Private *c, ilvouint32 time) {
  xdnd_send_to_dest(c, "XdndDrop", {ilvouint32(source_xid(c)), 0, time, 0, 0});
}

// The actions the source offers, from its XdndActionList; a list that
// cannot be read leaves them as they were.
void xdnd_read_action_list(Private *c) {
  XProperty list;
  if (!read_property(nox_display, source_xid(c), atom("XdndActionList"), 0, 0x10000, XA_ATOM,
                     list) ||
      list.format != 32 || list.type != XA_ATOM)
    return;
  ilvouint actions = 0;
  for (unsigned long i = 0; i < list.nitems; i++) actions |= action_of_atom(list.item32(i));
  c->context.actions = action_value(actions);
  c->action_list_read = 1;
}

NoxFilterReturn action_list_filter(XEvent *xevent, NoxEvent *, ilvopointer data) {
  if (xevent->type != PropertyNotify || xevent->xproperty.atom != atom("XdndActionList"))
    return NOX_FILTER_CONTINUE;
  xdnd_read_action_list(static_cast<Private *>(data));
  return NOX_FILTER_REMOVE;
}

void watch_action_list(Private *c) {
  NoxWindow *source = c->context.source_window;
  if (nox_window_destroyed(source)) return;
  nox_window_set_events(source,
                        NoxEventMask(nox_window_get_events(source) | NOX_PROPERTY_CHANGE_MASK));
  nox_window_add_filter(source, action_list_filter, c);
}

struct XdndMessage {
  std::array<ilvouint32, 5> l;
};

std::optional<XdndMessage> xdnd_message(const XEvent *xevent) {
  if (xevent->xclient.format != 32) return std::nullopt;
  XdndMessage m;
  for (int i = 0; i < 5; i++) m.l[size_t(i)] = ilvouint32(xevent->xclient.data.l[i]);
  return m;
}

// The targets of an XDND drag: the source's type list, or the words of the
// message; nothing when the list cannot be read.
std::optional<std::vector<NoxAtom>> xdnd_targets(Private *c, const XdndMessage &m) {
  std::vector<NoxAtom> targets;
  if (!(m.l[1] & 1)) {
    for (size_t i = 2; i < 5; i++)
      if (m.l[i]) targets.push_back(m.l[i]);
    return targets;
  }
  XProperty list;
  if (!read_property(nox_display, source_xid(c), atom("XdndTypeList"), 0, 0x10000, XA_ATOM, list) ||
      list.format != 32 || list.type != XA_ATOM)
    return std::nullopt;
  for (unsigned long i = 0; i < list.nitems; i++) targets.push_back(list.item32(i));
  return targets;
}

NoxFilterReturn xdnd_enter_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  std::optional<XdndMessage> m = xdnd_message(xevent);
  if (!m || m->l[1] >> 24 != XDND_VERSION) return NOX_FILTER_REMOVE;
  drop_current_dest();
  Private *c = new_dest_context(NOX_DRAG_PROTO_XDND, m->l[0], event->any.window);
  if (!c) return NOX_FILTER_REMOVE;
  std::optional<std::vector<NoxAtom>> targets = xdnd_targets(c, *m);
  if (!targets) {
    nox_drag_context_unref(public_of(c));
    return NOX_FILTER_REMOVE;
  }
  set_targets(c, *targets);
  watch_action_list(c);
  xdnd_read_action_list(c);
  c->xdnd_selection_atom = NoxAtom(atom("XdndSelection"));
  current_dest = c;
  return deliver(event, NOX_DRAG_ENTER, referenced(c), 0, 0, 0);
}

// The current context when the message comes from its source.
Private *xdnd_current(const XdndMessage &m) {
  if (!current_dest || protocol_of(current_dest) != NOX_DRAG_PROTO_XDND) return nullptr;
  if (source_xid(current_dest) != Window(m.l[0])) return nullptr;
  return current_dest;
}

NoxFilterReturn xdnd_leave_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  std::optional<XdndMessage> m = xdnd_message(xevent);
  Private *c = m ? xdnd_current(*m) : nullptr;
  if (!c) return NOX_FILTER_REMOVE;
  current_dest = nullptr;
  return deliver(event, NOX_DRAG_LEAVE, c, 0, 0, 0);
}

NoxFilterReturn xdnd_position_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  std::optional<XdndMessage> m = xdnd_message(xevent);
  Private *c = m ? xdnd_current(*m) : nullptr;
  if (!c) return NOX_FILTER_REMOVE;
  c->context.suggested_action = action_value(action_of_atom(m->l[4]));
  if (!c->action_list_read) c->context.actions = c->context.suggested_action;
  c->last_x = ilvoint16(m->l[2] >> 16);
  c->last_y = ilvoint16(m->l[2] & 0xffff);
  return deliver(event, NOX_DRAG_MOTION, referenced(c), m->l[3], c->last_x, c->last_y);
}

NoxFilterReturn xdnd_drop_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  std::optional<XdndMessage> m = xdnd_message(xevent);
  Private *c = m ? xdnd_current(*m) : nullptr;
  if (!c) return NOX_FILTER_REMOVE;
  return deliver(event, NOX_DROP_START, referenced(c), m->l[2], c->last_x, c->last_y);
}

// The source side's context of an answer from the destination l[0].
Private *xdnd_source_context(const XEvent *xevent, const XdndMessage &m) {
  if (m.l[0] == None) return nullptr;
  return find_context(true, xevent->xclient.window, Window(m.l[0]));
}

NoxFilterReturn xdnd_status_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  std::optional<XdndMessage> m = xdnd_message(xevent);
  Private *c = m ? xdnd_source_context(xevent, *m) : nullptr;
  if (!c) return NOX_FILTER_REMOVE;
  if (c->wait_state == DRAG_WAIT_MOTION) c->wait_state = DRAG_WAIT_NONE;
  c->context.action = action_value((m->l[1] & 1) ? action_of_atom(m->l[4]) : 0);
  event->dnd.send_event = FALSE;
  return deliver(event, NOX_DRAG_STATUS, referenced(c), 0, 0, 0);
}

NoxFilterReturn xdnd_finished_filter(XEvent *xevent, NoxEvent *event, ilvopointer) {
  std::optional<XdndMessage> m = xdnd_message(xevent);
  Private *c = m ? xdnd_source_context(xevent, *m) : nullptr;
  if (!c) return NOX_FILTER_REMOVE;
  return deliver(event, NOX_DROP_FINISHED, referenced(c), 0, 0, 0);
}

// ---------------------------------------------------------------------------
// The operations' steps

void leave_destination(Private *c, ilvouint32 time) {
  if (!c->context.dest_window) return;
  switch (protocol_of(c)) {
    case NOX_DRAG_PROTO_XDND: xdnd_send_leave(c); break;
    case NOX_DRAG_PROTO_MOTIF: motif_send_leave(c, time); break;
  }
  if (c->context.dest_window) nox_window_unref(c->context.dest_window);
  c->context.dest_window = nullptr;
}

void enter_destination(Private *c, NoxWindow *dest_window, NoxDragProtocol protocol,
                       ilvouint32 time) {
  c->context.dest_window = nox_window_ref(dest_window);
  c->context.protocol = protocol;
  switch (nox_enum_value(protocol)) {
    case NOX_DRAG_PROTO_XDND: xdnd_send_enter(c); break;
    case NOX_DRAG_PROTO_MOTIF: motif_send_enter(c, time); break;
  }
}

bool rootwin_accepts(const Private *c) {
  return offers_target(c, atom("application/x-rootwin-drop"));
}

bool is_virtual_desktop(Window xid) {
  XProperty p;
  return read_property(nox_display, xid, atom("ENLIGHTENMENT_DESKTOP"), 0, 0, AnyPropertyType, p) &&
         p.exists();
}

void destroy_context(Private *c) {
  ilvo_dataset_destroy(c);
  ilvo_list_free(c->context.targets);
  c->context.targets = nullptr;
  if (NoxWindow *source = c->context.source_window) {
    // The watch of an XDND destination; nothing for the other contexts.
    nox_window_remove_filter(source, action_list_filter, c);
    nox_window_unref(source);
  }
  if (c->context.dest_window) nox_window_unref(c->context.dest_window);
  if (c->child_cache) free_child_cache(c->child_cache);
  live_contexts.remove(c);
  delete c;
}

}  // namespace

// ---------------------------------------------------------------------------

void nox_dnd_init(void) {
  static bool started = false;
  if (started) return;
  started = true;
  const ilvouint16 probe = 1;
  local_byte_order = *reinterpret_cast<const char *>(&probe) == 1 ? 'l' : 'B';
  nox_event_hooks.drag_context_ref = nox_drag_context_ref;
  nox_event_hooks.drag_context_unref = nox_drag_context_unref;

  nox_add_client_message_filter(NoxAtom(motif_message_atom()), motif_filter, nullptr);
  const std::pair<const char *, NoxFilterFunc> xdnd_receivers[] = {
      {"XdndEnter", xdnd_enter_filter},       {"XdndLeave", xdnd_leave_filter},
      {"XdndPosition", xdnd_position_filter}, {"XdndStatus", xdnd_status_filter},
      {"XdndFinished", xdnd_finished_filter}, {"XdndDrop", xdnd_drop_filter},
  };
  for (const auto &[name, filter] : xdnd_receivers)
    nox_add_client_message_filter(NoxAtom(atom(name)), filter, nullptr);
}

NoxDragContext *nox_drag_context_new(void) {
  auto *c = new Private{};
  c->context.protocol = NOX_DRAG_PROTO_MOTIF;
  c->ref_count = 1;
  live_contexts.push_front(c);
  return public_of(c);
}

void nox_drag_context_ref(NoxDragContext *context) {
  ilvo_return_if_fail(context != NULL);
  private_of(context)->ref_count++;
}

void nox_drag_context_unref(NoxDragContext *context) {
  ilvo_return_if_fail(context != NULL);
  Private *c = private_of(context);
  if (--c->ref_count == 0) destroy_context(c);
}

NoxDragContext *nox_drag_begin(NoxWindow *window, IlvoList *targets) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  Private *c = private_of(nox_drag_context_new());
  c->context.is_source = TRUE;
  c->context.source_window = nox_window_ref(window);
  c->context.targets = ilvo_list_copy(targets);
  c->context.actions = action_value(0);
  return public_of(c);
}

ilvouint32 nox_drag_get_protocol(ilvouint32 xid, NoxDragProtocol *protocol) {
  NoxDragProtocol found = NOX_DRAG_PROTO_NONE;
  Window answer = None;
  if ((answer = xdnd_aware(xid)))
    found = NOX_DRAG_PROTO_XDND;
  else if ((answer = motif_receiver(xid)))
    found = NOX_DRAG_PROTO_MOTIF;
  else if (xid == nox_root_window || is_virtual_desktop(xid)) {
    found = NOX_DRAG_PROTO_ROOTWIN;
    answer = xid;
  }
  if (protocol) *protocol = found;
  return ilvouint32(answer);
}

void nox_drag_find_window(NoxDragContext *context, NoxWindow *drag_window, ilvoint x_root,
                          ilvoint y_root, NoxWindow **dest_window, NoxDragProtocol *protocol) {
  ilvo_return_if_fail(context != NULL);
  Private *c = private_of(context);
  if (!c->child_cache) c->child_cache = new_child_cache();
  Window ignore = drag_window ? xid_of(drag_window) : None;
  Window found = search_child_cache(c->child_cache, ignore, x_root, y_root);

  // The same window as last time is answered from what that lookup found,
  // without reading its properties again.  It is not the context's
  // destination: that one changes only with a motion.
  if (found != c->dest_xid) {
    c->dest_xid = found;
    c->dest_protocol = NOX_DRAG_PROTO_NONE;
    c->dest_recipient = Window(nox_drag_get_protocol(ilvouint32(found), &c->dest_protocol));
  }
  NoxWindow *window = window_for_xid(c->dest_recipient);
  NoxDragProtocol found_protocol = window ? c->dest_protocol : NOX_DRAG_PROTO_NONE;
  if (dest_window)
    *dest_window = window;
  else if (window)
    nox_window_unref(window);
  if (protocol) *protocol = found_protocol;
}

ilvoboolean nox_drag_motion(NoxDragContext *context, NoxWindow *dest_window,
                            NoxDragProtocol protocol, ilvoint x_root, ilvoint y_root,
                            NoxDragAction suggested_action, NoxDragAction possible_actions,
                            ilvouint32 time) {
  ilvo_return_val_if_fail(context != NULL, FALSE);
  Private *c = private_of(context);
  if (!context->source_window) return FALSE;
  c->previous_actions = context->actions;
  context->actions = possible_actions;

  if (nox_enum_value(protocol) == NOX_DRAG_PROTO_XDND &&
      !(c->action_list_written && bits_of(possible_actions) == bits_of(c->announced_actions)))
    xdnd_write_action_list(c);

  if (dest_window == context->dest_window) {
    c->previous_action = context->suggested_action;
    context->suggested_action = suggested_action;
  } else {
    leave_destination(c, time);
    c->wait_state = DRAG_WAIT_NONE;
    if (dest_window) {
      enter_destination(c, dest_window, protocol, time);
      c->previous_action = suggested_action;
      context->suggested_action = suggested_action;
      c->previous_actions = possible_actions;
    } else {
      context->action = action_value(0);
    }
    queue_status(c, true, time);
  }
  c->last_x = ilvoint16(x_root);
  c->last_y = ilvoint16(y_root);

  if (!context->dest_window) return FALSE;
  if (c->wait_state != DRAG_WAIT_NONE) return TRUE;
  switch (protocol_of(c)) {
    case NOX_DRAG_PROTO_MOTIF: motif_send_motion(c, x_root, y_root, time); break;
    case NOX_DRAG_PROTO_XDND:
      xdnd_send_position(c, x_root, y_root, bits_of(context->suggested_action), time);
      break;
    case NOX_DRAG_PROTO_ROOTWIN:
      context->action = rootwin_accepts(c) ? context->suggested_action : action_value(0);
      queue_status(c, false, time);
      break;
    default: ilvo_warning("NOX_DRAG_PROTO_NONE is not valid in nox_drag_motion()"); break;
  }
  return FALSE;
}

void nox_drag_drop(NoxDragContext *context, ilvouint32 time) {
  ilvo_return_if_fail(context != NULL);
  Private *c = private_of(context);
  if (!context->source_window || !context->dest_window) return;
  switch (protocol_of(c)) {
    case NOX_DRAG_PROTO_MOTIF:
      motif_send_leave(c, time);
      motif_send_drop(c, time);
      break;
    case NOX_DRAG_PROTO_XDND: xdnd_send_drop(c, time); break;
    case NOX_DRAG_PROTO_ROOTWIN:
      ilvo_warning("Drops for NOX_DRAG_PROTO_ROOTWIN must be handled internally");
      break;
    default: ilvo_warning("NOX_DRAG_PROTO_NONE is not valid in nox_drag_drop()"); break;
  }
}

void nox_drag_abort(NoxDragContext *context, ilvouint32 time) {
  ilvo_return_if_fail(context != NULL);
  if (!context->source_window) return;
  leave_destination(private_of(context), time);
}

void nox_drag_status(NoxDragContext *context, NoxDragAction action, ilvouint32 time) {
  ilvo_return_if_fail(context != NULL);
  Private *c = private_of(context);
  context->action = action;
  if (!context->source_window) return;
  switch (protocol_of(c)) {
    case NOX_DRAG_PROTO_MOTIF: motif_send_status(c, time); break;
    case NOX_DRAG_PROTO_XDND: {
      ilvouint chosen = bits_of(action);
      Window over = context->dest_window ? dest_window_xid(c) : None;
      xdnd_send_to_source(
          c, "XdndStatus",
          {ilvouint32(over), chosen ? 3u : 0u, 0, 0, ilvouint32(atom_of_action(chosen))});
      break;
    }
  }
  c->previous_action = action;
}

void nox_drop_reply(NoxDragContext *context, ilvoboolean ok, ilvouint32) {
  ilvo_return_if_fail(context != NULL);
  Private *c = private_of(context);
  if (context->source_window && protocol_of(c) == NOX_DRAG_PROTO_MOTIF)
    motif_send_drop_reply(c, ok);
}

void nox_drop_finish(NoxDragContext *context, ilvoboolean, ilvouint32) {
  ilvo_return_if_fail(context != NULL);
  Private *c = private_of(context);
  if (!context->source_window || protocol_of(c) != NOX_DRAG_PROTO_XDND) return;
  Window over = context->dest_window ? dest_window_xid(c) : None;
  xdnd_send_to_source(c, "XdndFinished", {ilvouint32(over), 0, 0, 0, 0});
}

void nox_window_register_dnd(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  if (nox_window_destroyed(window)) return;
  write_receiver_info(window);
  std::vector<NoxAtom> version = {XDND_VERSION};
  write_atom_list(window, "XdndAware", version);
}

NoxAtom nox_drag_get_selection(NoxDragContext *context) {
  ilvo_return_val_if_fail(context != NULL, 0);
  Private *c = private_of(context);
  switch (protocol_of(c)) {
    case NOX_DRAG_PROTO_MOTIF: return c->motif_selection_atom;
    case NOX_DRAG_PROTO_XDND: return c->xdnd_selection_atom;
    default: return 0;
  }
}
