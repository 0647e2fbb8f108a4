// Windows: the root record, creation with the window-manager properties of
// top-level windows, foreign windows, destruction and reference counting,
// and every operation on an existing window.
//
// A record is made with two references, the caller's and the id table's.
// Destroying marks it destroyed (the X window goes at once; the children's
// X windows go with it on the server) and drops the caller's reference;
// the table's goes when the translation sees the DestroyNotify.  In between
// a destroyed record is never passed to the server.
//
// Requests that name another client's window may fail at any moment, since
// that client can destroy it; they run inside error traps.
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "noxlib/noxinternal.h"

// Keeps a client-side record for each X window the layer works with, and turns calls on its handle
// into Xlib requests. A typical call gets the record from the handle, returns early if it is
// marked destroyed, sends its request, and updates the fields the layer tracks itself. Shared
// state is the id table, which leads from X ids back to records, the root record at the top of the
// tree of children, and the global error trap. nox_window_init has to run before windows are made,
// because a null parent stands for the root record.
const ilvoint nox_event_mask_table[] = {
    ExposureMask,
    PointerMotionMask,
    PointerMotionHintMask,
    ButtonMotionMask,
    Button1MotionMask,
    Button2MotionMask,
    Button3MotionMask,
    ButtonPressMask | OwnerGrabButtonMask,
    ButtonReleaseMask | OwnerGrabButtonMask,
    KeyPressMask,
    KeyReleaseMask,
    EnterWindowMask,
    LeaveWindowMask,
    FocusChangeMask,
    StructureNotifyMask,
    PropertyChangeMask,
    VisibilityChangeMask,
    0,  // proximity in
    0,  // proximity out
    SubstructureNotifyMask,
};
// Both mask conversions loop up to this count, so a table entry appended later also claims the
// next higher bit of the layer's event mask.
const ilvoint nox_nevent_masks = sizeof nox_event_mask_table / sizeof nox_event_mask_table[0];

namespace {

// ---------------------------------------------------------------------------
// Helpers

NoxWindowPrivate *private_of(NoxWindow *window) { return nox_window_private(window); }

// Foreign windows are those adopted by nox_window_foreign_new. Their type decides whether requests
// are trapped and how destruction proceeds.
bool is_foreign(const NoxWindowPrivate *w) { return w->window_type == NOX_WINDOW_FOREIGN; }

// Whether an optional window or pixmap argument is one that is gone.
bool gone(NoxWindow *drawable) { return drawable && nox_window_destroyed(drawable); }

// The cast works only while the public colour map is the leading part of the private record.
Colormap xcolormap_of(NoxColormap *colormap) {
  return reinterpret_cast<NoxColormapPrivate *>(colormap)->xcolormap;
}

// Atoms the window calls need, interned once (made if need be, since a
// window manager may not have run on the server yet).
Atom cached_atom(Atom &slot, const char *name) {
  // Each caller passes its own static slot, so the server is asked on the first call only. An
  // answer of None is not remembered and is asked for again.
  if (slot == None) slot = XInternAtom(nox_display, name, False);
  return slot;
}
Atom client_leader_atom() {
  static Atom atom = None;
  return cached_atom(atom, "WM_CLIENT_LEADER");
}
Atom motif_hints_atom() {
  static Atom atom = None;
  return cached_atom(atom, "_MOTIF_WM_HINTS");
}
Atom desktop_atom() {
  static Atom atom = None;
  return cached_atom(atom, "ENLIGHTENMENT_DESKTOP");
}
Atom role_atom() {
  static Atom atom = None;
  return cached_atom(atom, "WM_WINDOW_ROLE");
}

// Runs requests inside an error trap: TRUE when none of them failed.  The
// requests must end with one that waits for the server's answer, so that
// their errors have arrived when the trap closes.
template <typename Requests>
bool without_errors(Requests requests) {
  nox_error_trap_push();
  // A return inside the passed lambda ends only the lambda, so the trap is still popped below.
  // Callers rely on this when they give up halfway through a walk.
  requests();
  return nox_error_trap_pop() == 0;
}

// One-way requests on a foreign window: trapped, and synchronised before
// the trap closes so that their errors are counted there and dropped.
class ForeignTrap {
 public:
  // For a window of our own the constructor and destructor both do nothing: its requests stay
  // asynchronous, without the cost of a round trip, and its errors reach the normal error
  // handling.
  explicit ForeignTrap(const NoxWindowPrivate *window) : active_(is_foreign(window)) {
    if (active_) nox_error_trap_push();
  }
  ~ForeignTrap() {
    if (!active_) return;
    // False keeps the events that are already queued; True would throw them away.
    XSync(nox_display, False);
    nox_error_trap_pop();
  }
  // A copy would pop the same trap a second time, so copying is ruled out.
  ForeignTrap(const ForeignTrap &) = delete;
  ForeignTrap &operator=(const ForeignTrap &) = delete;

 private:
  bool active_;
};

// Table entry i belongs to bit i + 1 of the layer's mask, and bit 0 has no entry. So 2 (1 << 1)
// gives ExposureMask, and 256 (1 << 8) gives the button-press entry, which also carries
// OwnerGrabButtonMask.
long x_event_mask(ilvoint event_mask) {
  long xmask = 0;
  for (int i = 0; i < nox_nevent_masks; i++)
    if (event_mask & (1 << (i + 1))) xmask |= nox_event_mask_table[i];
  return xmask;
}

// An entry counts as selected when at least one of its bits is set. Both button entries contain
// OwnerGrabButtonMask, so a mask with either of them reads back as press and release together. The
// two zero proximity entries never match.
NoxEventMask layer_event_mask(long xmask) {
  ilvoint event_mask = 0;
  for (int i = 0; i < nox_nevent_masks; i++)
    if (xmask & nox_event_mask_table[i]) event_mask |= 1 << (i + 1);
  return NoxEventMask(event_mask);
}

// X rejects a window with a width or height of 0, so requested sizes pass through here before they
// reach the server.
ilvoint at_least_1(ilvoint size) { return size < 1 ? 1 : size; }

// The query can fail through a trapped X error or through a zero status; *attributes may be read
// only when the answer is true.
bool attributes_of(const NoxWindowPrivate *w, XWindowAttributes *attributes) {
  Status status = 0;
  bool fine = without_errors(
      [&] { status = XGetWindowAttributes(w->xdisplay, w->xwindow, attributes); });
  return fine && status;
}

// Window gravity decides how a child moves when its parent is resized, so it is set on the
// children of a window with static gravity. NorthWestGravity is X's default and undoes it.
void set_window_gravity(NoxWindowPrivate *w, bool use_static) {
  if (w->destroyed) return;
  // Xlib reads only the member named by the value mask, so the others can stay unset.
  XSetWindowAttributes xattributes;
  xattributes.win_gravity = use_static ? StaticGravity : NorthWestGravity;
  ForeignTrap trap(w);
  XChangeWindowAttributes(w->xdisplay, w->xwindow, CWWinGravity, &xattributes);
}

// Bit gravity concerns the window's own contents on a resize: static keeps the pixels at their
// place on the screen, while X's default, ForgetGravity, discards them.
void set_bit_gravity(NoxWindowPrivate *w, bool use_static) {
  if (w->destroyed) return;
  XSetWindowAttributes xattributes;
  xattributes.bit_gravity = use_static ? StaticGravity : ForgetGravity;
  ForeignTrap trap(w);
  XChangeWindowAttributes(w->xdisplay, w->xwindow, CWBitGravity, &xattributes);
}

// The filter records are owned by the list, so they are freed first and the list cells after them.
void free_filters(IlvoList *filters) {
  for (IlvoList *link = filters; link; link = link->next)
    ilvo_free(static_cast<NoxEventFilter *>(link->data));
  ilvo_list_free(filters);
}

// ---------------------------------------------------------------------------
// Creation

NoxColormap *creation_colormap(NoxWindowAttr *attributes, ilvoint mask, NoxVisual *visual,
                               bool *made_here) {
  *made_here = false;
  // The caller's map is returned without a new reference; nox_window_new adds one for the window
  // once it exists.
  if (mask & NOX_WA_COLORMAP) return attributes->colormap;
  // X refuses a window whose colour map belongs to another visual, so the system map can be shared
  // only by windows with the system visual. For other visuals a new map is made, and its creation
  // reference becomes the window's.
  if (visual->xvisual == nox_visual_get_system()->xvisual) return nox_colormap_get_system();
  *made_here = true;
  return nox_colormap_new(visual, FALSE);
}

// The properties through which the window manager handles a top-level
// window: it belongs to the program's leader window, takes part in the
// delete and focus protocols, and carries a title.
void set_toplevel_properties(NoxWindowPrivate *w, NoxWindowAttr *attributes, ilvoint mask) {
  // The layer stores atoms as 32-bit values but Xlib's Atom is an unsigned long, so the array is
  // converted item by item instead of being cast.
  Atom protocols[2] = {nox_wm_window_protocols[0], nox_wm_window_protocols[1]};
  XSetWMProtocols(w->xdisplay, w->xwindow, protocols, 2);

  XSizeHints size_hints{};
  size_hints.flags = PSize;
  size_hints.width = w->width;
  size_hints.height = w->height;
  XSetWMNormalHints(w->xdisplay, w->xwindow, &size_hints);

  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint | WindowGroupHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  wm_hints.window_group = nox_leader_window;
  XSetWMHints(w->xdisplay, w->xwindow, &wm_hints);

  // Xlib takes format-32 property data as an array of long, even where a long has 64 bits, so the
  // 32-bit id must be widened before its address is passed.
  long leader = long(nox_leader_window);
  XChangeProperty(w->xdisplay, w->xwindow, client_leader_atom(), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<unsigned char *>(&leader), 1);

  const char *title = (mask & NOX_WA_TITLE) ? attributes->title : ilvo_get_prgname();
  // The title serves as both the window name and the icon name. Null size and WM hints leave the
  // hints set above as they are.
  XmbSetWMProperties(w->xdisplay, w->xwindow, title, title, nullptr, 0, nullptr, nullptr,
                     nullptr);

  if (mask & NOX_WA_WMCLASS) {
    // XFree releases only the structure; both name strings still belong to the caller.
    XClassHint *class_hint = XAllocClassHint();
    class_hint->res_name = attributes->wmclass_name;
    class_hint->res_class = attributes->wmclass_class;
    XSetClassHint(w->xdisplay, w->xwindow, class_hint);
    XFree(class_hint);
  }
}

// A child window whose colour map differs from its top level's is listed
// there, so that the window manager installs its map when it has the focus.
void list_child_colormap(NoxWindowPrivate *w) {
  NoxWindow *window = nox_window_handle(w);
  NoxWindow *toplevel = nox_window_get_toplevel(window);
  if (w->colormap != nox_colormap_get_system() &&
      w->colormap != nox_window_get_colormap(toplevel))
    nox_window_add_colormap_windows(window);
}

// The zeroed record starts unmapped, without children, filters or colour map. Its one reference is
// the caller's; the creating function adds the table's when it registers the X id.
NoxWindowPrivate *new_record(NoxWindow *parent, ilvouint32 xwindow, ilvouint8 type) {
  auto *w = ilvo_new0(NoxWindowPrivate, 1);
  w->parent = parent;
  w->xwindow = xwindow;
  w->xdisplay = nox_display;
  w->window_type = type;
  w->ref_count = 1;
  return w;
}

// ---------------------------------------------------------------------------
// Destruction

void destroy_window(NoxWindowPrivate *w, bool xdestroy, bool our_destroy);

// Puts the window at the front of its parent's children.
void join_children(NoxWindowPrivate *parent, NoxWindowPrivate *w) {
  parent->children = ilvo_list_prepend(parent->children, nox_window_handle(w));
  // The new head cell is remembered, so leave_children can unlink the window later without
  // searching the list. A null sibling_link means that the window is in no list.
  w->sibling_link = parent->children;
}

void leave_children(NoxWindowPrivate *parent, NoxWindowPrivate *w) {
  if (!w->sibling_link) return;
  parent->children = ilvo_list_remove_link(parent->children, w->sibling_link);
  ilvo_list_free_1(w->sibling_link);
  w->sibling_link = nullptr;
}

void destroy_children(NoxWindowPrivate *w, bool our_destroy) {
  IlvoList *children = w->children;
  // The list is taken off the record first, so that nothing done for a child below can change it
  // during the walk.
  w->children = nullptr;
  // The server destroys X subwindows together with their parent.
  for (IlvoList *link = children; link; link = link->next) {
    NoxWindowPrivate *child = private_of(static_cast<NoxWindow *>(link->data));
    // With the link cleared, leave_children does nothing for this child. Otherwise destroy_window
    // would free the very cell this loop is standing on.
    child->sibling_link = nullptr;
    // The false flag spares a request per child. A foreign child is not governed by it: when
    // our_destroy is set, it goes through close_foreign.
    destroy_window(child, false, our_destroy);
  }
  ilvo_list_free(children);
}

// A foreign window is not ours to destroy: it is handed back to the root
// and its owner asked to close it.  The record's lists are left alone, as
// the record is on its way out.
void close_foreign(NoxWindowPrivate *w) {
  nox_error_trap_push();
  XUnmapWindow(w->xdisplay, w->xwindow);
  // Moved to the root, the window is no longer inside our window and so survives when the server
  // destroys that window's subtree.
  XReparentWindow(w->xdisplay, w->xwindow, nox_root_window, 0, 0);
  XEvent xevent{};
  xevent.xclient.type = ClientMessage;
  xevent.xclient.window = w->xwindow;
  xevent.xclient.message_type = nox_wm_protocols;
  xevent.xclient.format = 32;
  // A window-manager protocol message carries the protocol's atom in the first item and a time in
  // the second.
  xevent.xclient.data.l[0] = long(nox_wm_delete_window);
  xevent.xclient.data.l[1] = CurrentTime;
  // With an event mask of 0 the server delivers the event to the client that created the window,
  // whatever events that client selected.
  XSendEvent(w->xdisplay, w->xwindow, False, 0, &xevent);
  nox_flush();
  nox_error_trap_pop();
}

// Marks the record destroyed and releases what it holds, but drops no window reference; that is
// left to the callers. xdestroy says whether to send XDestroyWindow, and our_destroy whether this
// program asked for the destruction, as opposed to having been told of it.
void destroy_window(NoxWindowPrivate *w, bool xdestroy, bool our_destroy) {
  if (w->window_type == NOX_WINDOW_ROOT) ilvo_error("attempted to destroy root window");
  if (w->window_type == NOX_WINDOW_PIXMAP)
    ilvo_error("called nox_window_destroy on a pixmap (use nox_pixmap_unref)");
  // A window can be reached twice, for example through its parent and then by its own
  // nox_window_destroy call, so the second pass must change nothing.
  if (w->destroyed) return;

  NoxWindow *window = nox_window_handle(w);
  if (w->parent) leave_children(private_of(w->parent), w);
  // Children go before the window's own XDestroyWindow, so that a foreign child has been moved to
  // the root by the time the server destroys the subtree.
  if (!is_foreign(w)) destroy_children(w, our_destroy);
  if (w->extension_events != 0) nox_input_window_destroy(window);

  free_filters(w->filters);
  w->filters = nullptr;

  if (is_foreign(w)) {
    // When the window is already gone our_destroy is false and there is nobody to ask. A foreign
    // window without a known parent is simply forgotten.
    if (our_destroy && w->parent) close_foreign(w);
  } else if (xdestroy) {
    XDestroyWindow(w->xdisplay, w->xwindow);
  }

  if (w->colormap) nox_colormap_unref(w->colormap);
  w->colormap = nullptr;
  // The X id stays in the record, because the id table still holds it until DestroyNotify arrives.
  w->destroyed = 1;
  w->mapped = 0;
}

// A window that loses its last reference before it was destroyed leaves
// everything that still points at it: its parent's children and its
// children's parent.
void detach_undestroyed(NoxWindowPrivate *w) {
  if (w->parent) leave_children(private_of(w->parent), w);
  for (IlvoList *link = w->children; link; link = link->next) {
    NoxWindowPrivate *child = private_of(static_cast<NoxWindow *>(link->data));
    // The children live on as records without a parent. Leaving the old pointer would make later
    // walks up the tree read freed memory.
    child->parent = nullptr;
    child->sibling_link = nullptr;
  }
  // This frees the list cells only; the child records belong to whoever holds their references.
  ilvo_list_free(w->children);
  free_filters(w->filters);
  if (w->colormap) nox_colormap_unref(w->colormap);
}

}  // namespace

void nox_window_init() {
  Window root;
  int x, y;
  unsigned width, height, border_width, depth;
  // The geometry reply names the root window along with its size, and that id is what the global
  // then keeps.
  XGetGeometry(nox_display, nox_root_window, &root, &x, &y, &width, &height, &border_width,
               &depth);
  nox_root_window = ilvouint32(root);

  NoxWindowPrivate &r = nox_root_parent;
  r = NoxWindowPrivate{};
  r.xwindow = nox_root_window;
  r.xdisplay = nox_display;
  r.window_type = NOX_WINDOW_ROOT;
  r.width = ilvouint16(width);
  r.height = ilvouint16(height);
  r.ref_count = 1;
  // With the root in the table, looking up the X parent of an adopted window finds this record
  // when that parent is the root.
  nox_xid_table_insert(&nox_root_window, &nox_root_parent);
}

// Works in a fixed order: fill the record, collect the X attributes by class and type, create the
// X window, register its id, join the parent's children, then set the window-manager properties.
// The last three steps need the X id that only XCreateWindow supplies, or a record that is
// complete.
NoxWindow *nox_window_new(NoxWindow *parent, NoxWindowAttr *attributes,
                          ilvoint attributes_mask) {
  ilvo_return_val_if_fail(attributes != NULL, NULL);
  NoxWindowPrivate *parent_private = nox_window_or_root(parent);
  if (parent_private->destroyed) return nullptr;
  NoxWindowType type = attributes->window_type;
  if (type == NOX_WINDOW_ROOT) ilvo_error("cannot make windows of type NOX_WINDOW_ROOT");
  if (type == NOX_WINDOW_PIXMAP)
    ilvo_error("cannot make windows of type NOX_WINDOW_PIXMAP (use nox_pixmap_new)");

  NoxWindowPrivate *w = new_record(nox_window_handle(parent_private), 0, ilvouint8(type));
  w->xdisplay = parent_private->xdisplay;
  if (attributes_mask & NOX_WA_X) w->x = attributes->x;
  if (attributes_mask & NOX_WA_Y) w->y = attributes->y;
  // The mask has no bit for the size, so width and height are read each time. Values below 1
  // become 1.
  w->width = ilvouint16(at_least_1(attributes->width));
  w->height = ilvouint16(at_least_1(attributes->height));

  NoxVisual *visual =
      (attributes_mask & NOX_WA_VISUAL) ? attributes->visual : nox_visual_get_system();
  Window xparent = parent_private->xwindow;

  XSetWindowAttributes xattributes{};
  unsigned long value_mask = CWEventMask;
  // StructureNotifyMask is added whatever the caller asked for, because the DestroyNotify it
  // brings is what releases the id table's reference.
  xattributes.event_mask = StructureNotifyMask | x_event_mask(attributes->event_mask);
  if (attributes_mask & NOX_WA_NOREDIR) {
    xattributes.override_redirect = attributes->override_redirect ? True : False;
    value_mask |= CWOverrideRedirect;
  }
  // The parent's static gravity also covers children made later, so a new child gets it at
  // creation instead of through a second request.
  if (parent_private->static_gravity) {
    xattributes.win_gravity = StaticGravity;
    value_mask |= CWWinGravity;
  }

  // An input-only window must have depth 0 and may have no background, border or colour map, so
  // those are filled in only for the other class.
  unsigned xclass = InputOnly;
  int depth = 0;
  bool colormap_made_here = false;
  if (attributes->wclass == NOX_INPUT_OUTPUT) {
    xclass = InputOutput;
    depth = visual->depth;
    xattributes.background_pixel = BlackPixel(w->xdisplay, nox_screen);
    // X's default border is copied from the parent and fails when the depths differ. An explicit
    // border pixel avoids that error even though the border is 0 wide.
    xattributes.border_pixel = BlackPixel(w->xdisplay, nox_screen);
    value_mask |= CWBackPixel | CWBorderPixel;
    w->colormap = creation_colormap(attributes, attributes_mask, visual, &colormap_made_here);
    switch (type) {
      case NOX_WINDOW_TOPLEVEL:
      case NOX_WINDOW_DIALOG:
        // Only the X parent changes to the root. The record keeps the parent that was passed in,
        // so the two trees can differ for such a window.
        xparent = nox_root_window;
        [[fallthrough]];
      case NOX_WINDOW_CHILD:
        value_mask |= CWColormap;
        break;
      case NOX_WINDOW_TEMP:
        xparent = nox_root_window;
        xattributes.save_under = True;
        // With override-redirect the window manager leaves the window alone, as suits short-lived
        // popups. This also replaces a value given through NOX_WA_NOREDIR.
        xattributes.override_redirect = True;
        value_mask |= CWColormap | CWSaveUnder | CWOverrideRedirect;
        break;
      default:
        break;
    }
    xattributes.colormap = xcolormap_of(w->colormap);
  }

  // A new window has no cursor of its own; one asked for comes with the
  // creation instead of a request of its own.
  if ((attributes_mask & NOX_WA_CURSOR) && attributes->cursor) {
    xattributes.cursor = attributes->cursor->xcursor;
    value_mask |= CWCursor;
  }
  w->xwindow = ilvouint32(XCreateWindow(w->xdisplay, xparent, w->x, w->y, w->width, w->height,
                                        0, depth, xclass, visual->xvisual, value_mask,
                                        &xattributes));
  // This second reference belongs to the id table and is dropped by nox_window_destroy_notify.
  w->ref_count++;
  nox_xid_table_insert(&w->xwindow, w);
  // A map made for this window alone is held by its creation reference.
  if (w->colormap && !colormap_made_here) nox_colormap_ref(w->colormap);

  NoxWindow *window = nox_window_handle(w);
  join_children(parent_private, w);

  switch (type) {
    case NOX_WINDOW_CHILD:
      if (attributes->wclass == NOX_INPUT_OUTPUT) list_child_colormap(w);
      break;
    case NOX_WINDOW_DIALOG:
      // For an input-output dialog xparent is the root here, so the hint marks it as transient
      // without naming a particular window. nox_window_set_transient_for can replace it later.
      XSetTransientForHint(w->xdisplay, w->xwindow, xparent);
      [[fallthrough]];
    case NOX_WINDOW_TOPLEVEL:
    case NOX_WINDOW_TEMP:
      set_toplevel_properties(w, attributes, attributes_mask);
      break;
    default:
      break;
  }
  return window;
}

// Adopts a window by its id after checking that it exists. Both queries wait for an answer inside
// a trap, so an id that is no longer valid gives NULL instead of an X error that ends the program.
NoxWindow *nox_window_foreign_new(ilvouint32 anid) {
  XWindowAttributes attributes;
  Status status = 0;
  if (!without_errors([&] { status = XGetWindowAttributes(nox_display, anid, &attributes); }) ||
      !status)
    return nullptr;

  Window root, xparent;
  Window *xchildren = nullptr;
  unsigned nchildren = 0;
  if (!without_errors([&] {
        status = XQueryTree(nox_display, anid, &root, &xparent, &xchildren, &nchildren);
      }) ||
      !status)
    return nullptr;
  // The query is made for the parent alone; the list of children that comes with it is not used.
  if (xchildren) XFree(xchildren);

  // The result is null when the X parent is not in the id table. The record then has no parent,
  // joins no list, and is not closed when it is destroyed.
  NoxWindow *parent = nox_window_lookup(ilvouint32(xparent));
  NoxWindowPrivate *w = new_record(parent, anid, NOX_WINDOW_FOREIGN);
  NoxWindow *window = nox_window_handle(w);
  if (parent) {
    join_children(private_of(parent), w);
  }
  w->x = ilvoint16(attributes.x);
  w->y = ilvoint16(attributes.y);
  w->width = ilvouint16(attributes.width);
  w->height = ilvouint16(attributes.height);
  // A window that is mapped under an unmapped ancestor reports IsUnviewable, and it counts as
  // mapped here.
  w->mapped = attributes.map_state != IsUnmapped;
  w->ref_count++;
  nox_xid_table_insert(&w->xwindow, w);
  return window;
}

// Uses up the caller's reference, even when the window had been destroyed before, so a caller that
// needs the record afterwards must take a reference of its own first.
void nox_window_destroy(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  destroy_window(private_of(window), true, true);
  nox_window_unref(window);
}

void nox_window_destroy_notify(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  // For our own windows the mark is normally set before the event arrives. For a foreign window
  // this event is the usual way to learn of its end, so the record is destroyed now without any
  // request to the window.
  if (!w->destroyed) {
    if (is_foreign(w))
      destroy_window(w, false, false);
    else
      ilvo_warning("NoxWindow %#lx unexpectedly destroyed", static_cast<unsigned long>(w->xwindow));
  }
  // The table entry goes first, because the unref below may free the record it leads to.
  nox_xid_table_remove(w->xwindow);
  nox_window_unref(window);
}

NoxWindow *nox_window_ref(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  private_of(window)->ref_count++;
  return window;
}

void nox_window_unref(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (--w->ref_count > 0) return;
  // The root record is a variable and lives as long as the process.
  if (w == &nox_root_parent) return;
  if (!w->destroyed) {
    // Dropping the last reference is an ordinary way to let go of a foreign window. For one of our
    // own the X window still exists on the server, hence the warning.
    if (!is_foreign(w)) ilvo_warning("losing last reference to undestroyed window\n");
    detach_undestroyed(w);
  }
  // The table's entry goes with the record, destroyed or not: an event
  // still on its way for the id (a DestroyNotify not yet translated) then
  // finds no window instead of freed memory.
  if (nox_xid_table_lookup(w->xwindow) == window) nox_xid_table_remove(w->xwindow);
  // nox_drawable_set_data attaches data under the record's address, so that data must go before
  // the memory can be given out again.
  ilvo_dataset_destroy(w);
  ilvo_free(w);
}

// ---------------------------------------------------------------------------
// Mapping and stacking

void nox_window_show(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  // The flag follows the request and not the server's MapNotify, so nox_window_is_visible answers
  // TRUE as soon as this call returns.
  w->mapped = 1;
  ForeignTrap trap(w);
  // Raising before mapping lets the window appear on top straight away, instead of showing up
  // below others and then jumping.
  XRaiseWindow(w->xdisplay, w->xwindow);
  XMapWindow(w->xdisplay, w->xwindow);
}

void nox_window_hide(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  w->mapped = 0;
  ForeignTrap trap(w);
  XUnmapWindow(w->xdisplay, w->xwindow);
}

void nox_window_withdraw(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  // Besides unmapping the window, Xlib sends a synthetic UnmapNotify to the root, which tells a
  // window manager to let go of it even when it is iconified. The record's mapped flag is not
  // changed here.
  XWithdrawWindow(w->xdisplay, w->xwindow, 0);
}

void nox_window_raise(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  XRaiseWindow(w->xdisplay, w->xwindow);
}

void nox_window_lower(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  XLowerWindow(w->xdisplay, w->xwindow);
}

// ---------------------------------------------------------------------------
// Position and size

void nox_window_move(NoxWindow *window, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  {
    ForeignTrap trap(w);
    XMoveWindow(w->xdisplay, w->xwindow, x, y);
  }
  // Only a child is sure to end up where it was asked to go. A window manager may alter the
  // request for a top level, so its stored position is left alone here.
  if (w->window_type == NOX_WINDOW_CHILD) {
    w->x = ilvoint16(x);
    w->y = ilvoint16(y);
  }
}

void nox_window_resize(NoxWindow *window, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  width = at_least_1(width);
  height = at_least_1(height);
  // Until the server confirmed the earlier resizes the stored size may be
  // stale, so the request goes out even when it matches.
  if (w->resize_count == 0 && width == w->width && height == w->height) return;
  {
    ForeignTrap trap(w);
    XResizeWindow(w->xdisplay, w->xwindow, unsigned(width), unsigned(height));
  }
  // The count stops at 255 so that it cannot wrap to 0, which would mean confirmed. With a top
  // level stored as 100x100, a resize to 200x200 makes it 1, so a resize back to 100x100 is sent
  // although it matches the stored size.
  if (w->resize_count < 255) w->resize_count++;
  if (w->window_type == NOX_WINDOW_CHILD) {
    w->width = ilvouint16(width);
    w->height = ilvouint16(height);
  }
}

// Unlike nox_window_resize, this sends the request even when nothing differs from the stored
// geometry.
void nox_window_move_resize(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                            ilvoint height) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  width = at_least_1(width);
  height = at_least_1(height);
  {
    ForeignTrap trap(w);
    XMoveResizeWindow(w->xdisplay, w->xwindow, x, y, unsigned(width), unsigned(height));
  }
  // Children with static gravity keep their place on the screen, so their
  // position in the moved window changes by the opposite of the move.
  if (w->static_gravity) {
    // The offsets need the old stored position, so this comes before the update below. Moving from
    // x 50 to x 80 gives dx -30, and a child at 10 is then stored at -20.
    int dx = w->x - x, dy = w->y - y;
    for (IlvoList *link = w->children; link; link = link->next) {
      NoxWindowPrivate *child = private_of(static_cast<NoxWindow *>(link->data));
      child->x = ilvoint16(child->x + dx);
      child->y = ilvoint16(child->y + dy);
    }
  }
  if (w->window_type == NOX_WINDOW_CHILD) {
    w->x = ilvoint16(x);
    w->y = ilvoint16(y);
    w->width = ilvouint16(width);
    w->height = ilvouint16(height);
  } else if (w->resize_count < 255) {
    // The stored size waits for the server's confirmation, as after a
    // plain resize; until then a resize back to it must not be skipped.
    w->resize_count++;
  }
}

// A null new_parent means the root. The X request goes first; then the record leaves the old
// parent's list, has its window gravity adjusted, and joins the new list.
void nox_window_reparent(NoxWindow *window, NoxWindow *new_parent, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  NoxWindowPrivate *parent = nox_window_or_root(new_parent);
  // A destroyed record must not join a child list it would never leave.
  if (w->destroyed || parent->destroyed) return;
  {
    ForeignTrap trap(w);
    XReparentWindow(w->xdisplay, w->xwindow, parent->xwindow, x, y);
  }
  // The old parent is read before the next line overwrites it, because its child list still has to
  // be corrected.
  NoxWindowPrivate *old_parent = w->parent ? private_of(w->parent) : nullptr;
  w->parent = nox_window_handle(parent);
  if (old_parent) {
    // This must come before join_children, which overwrites the sibling link that is needed to
    // find the old list cell.
    leave_children(old_parent, w);
    // The gravity request is sent only when the two parents differ, because the window already
    // carries the old parent's setting.
    if (old_parent->static_gravity != parent->static_gravity)
      set_window_gravity(w, parent->static_gravity);
  } else if (parent->static_gravity) {
    // Without an old parent the window is taken to have the default gravity, so only static
    // gravity needs a request.
    set_window_gravity(w, true);
  }
  join_children(parent, w);
}

// ---------------------------------------------------------------------------
// Clearing and copying

void nox_window_clear(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  XClearWindow(w->xdisplay, w->xwindow);
}

namespace {

void clear_area(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                bool exposures) {
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  // XClearArea reads a width or height of 0 as reaching to the window's right or bottom edge.
  // Negative sizes are raised to 0 and so clear to the edge as well. With exposures set, the
  // server also sends Expose events for the area.
  XClearArea(w->xdisplay, w->xwindow, x, y, unsigned(std::max(width, 0)),
             unsigned(std::max(height, 0)), exposures ? True : False);
}

}  // namespace

void nox_window_clear_area(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                           ilvoint height) {
  ilvo_return_if_fail(window != NULL);
  clear_area(window, x, y, width, height, false);
}

void nox_window_clear_area_e(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                             ilvoint height) {
  ilvo_return_if_fail(window != NULL);
  clear_area(window, x, y, width, height, true);
}

void nox_window_copy_area(NoxWindow *window, NoxGC *gc, ilvoint x, ilvoint y,
                          NoxWindow *source_window, ilvoint source_x, ilvoint source_y,
                          ilvoint width, ilvoint height) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(gc != NULL);
  NoxWindowPrivate *w = private_of(window);
  // A null source means a copy within the window itself, as scrolling needs.
  NoxWindowPrivate *source = source_window ? private_of(source_window) : w;
  if (w->destroyed || source->destroyed) return;
  // Sizes are raised to 0 before the conversion; as an unsigned value, -1 would otherwise become
  // 4294967295.
  XCopyArea(w->xdisplay, source->xwindow, w->xwindow, nox_gc_private(gc)->xgc, source_x,
            source_y, unsigned(std::max(width, 0)), unsigned(std::max(height, 0)), x, y);
}

// ---------------------------------------------------------------------------
// The owner's pointer

void nox_window_set_user_data(NoxWindow *window, ilvopointer user_data) {
  ilvo_return_if_fail(window != NULL);
  window->user_data = user_data;
}

void nox_window_get_user_data(NoxWindow *window, ilvopointer *data) {
  ilvo_return_if_fail(window != NULL);
  *data = window->user_data;
}

// ---------------------------------------------------------------------------
// Window-manager hints and properties

void nox_window_set_hints(NoxWindow *window, ilvoint x, ilvoint y, ilvoint min_width,
                          ilvoint min_height, ilvoint max_width, ilvoint max_height,
                          ilvoint flags) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  // Empty flags leave the property alone; they do not clear it.
  if (w->destroyed || flags == 0) return;
  // The property is written as a whole, so hints from an earlier call are lost, including those of
  // nox_window_set_geometry_hints, unless they are passed again.
  XSizeHints size_hints{};
  if (flags & NOX_HINT_POS) {
    size_hints.flags |= PPosition;
    size_hints.x = x;
    size_hints.y = y;
  }
  if (flags & NOX_HINT_MIN_SIZE) {
    size_hints.flags |= PMinSize;
    size_hints.min_width = min_width;
    size_hints.min_height = min_height;
  }
  if (flags & NOX_HINT_MAX_SIZE) {
    size_hints.flags |= PMaxSize;
    size_hints.max_width = max_width;
    size_hints.max_height = max_height;
  }
  ForeignTrap trap(w);
  XSetWMNormalHints(w->xdisplay, w->xwindow, &size_hints);
}

namespace {

// An aspect ratio as X keeps it: a fraction whose larger term is the
// largest 32-bit number.
void aspect_fraction(ilvodouble aspect, int *numerator, int *denominator) {
  constexpr int most = 2147483647;
  // Dividing for ratios above 1 keeps both terms within an int. An aspect of 0.5 becomes
  // 1073741823 over 2147483647, and 2.0 becomes 2147483647 over 1073741823.
  if (aspect <= 1) {
    *numerator = int(aspect * most);
    *denominator = most;
  } else {
    *numerator = most;
    *denominator = int(most / aspect);
  }
}

}  // namespace

void nox_window_set_geometry_hints(NoxWindow *window, NoxGeometry *geometry,
                                   NoxWindowHints geom_mask) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed || geom_mask == 0) return;
  XSizeHints size_hints{};
  // Only the flag is set, and the position members stay 0: it tells the window manager that the
  // program has chosen where the window is.
  if (geom_mask & NOX_HINT_POS) size_hints.flags |= PPosition;
  if (geom_mask & NOX_HINT_MIN_SIZE) {
    size_hints.flags |= PMinSize;
    size_hints.min_width = geometry->min_width;
    size_hints.min_height = geometry->min_height;
  }
  if (geom_mask & NOX_HINT_MAX_SIZE) {
    size_hints.flags |= PMaxSize;
    // The maximum is raised to at least 1, while the minimum above is passed on as given.
    size_hints.max_width = at_least_1(geometry->max_width);
    size_hints.max_height = at_least_1(geometry->max_height);
  }
  if (geom_mask & NOX_HINT_BASE_SIZE) {
    size_hints.flags |= PBaseSize;
    size_hints.base_width = geometry->base_width;
    size_hints.base_height = geometry->base_height;
  }
  if (geom_mask & NOX_HINT_RESIZE_INC) {
    size_hints.flags |= PResizeInc;
    size_hints.width_inc = geometry->width_inc;
    size_hints.height_inc = geometry->height_inc;
  }
  if (geom_mask & NOX_HINT_ASPECT) {
    size_hints.flags |= PAspect;
    // Both aspect limits are written together because the single PAspect flag covers the pair.
    aspect_fraction(geometry->min_aspect, &size_hints.min_aspect.x, &size_hints.min_aspect.y);
    aspect_fraction(geometry->max_aspect, &size_hints.max_aspect.x, &size_hints.max_aspect.y);
  }
  ForeignTrap trap(w);
  XSetWMNormalHints(w->xdisplay, w->xwindow, &size_hints);
}

void nox_window_set_title(NoxWindow *window, const ilvochar *title) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  // The icon name changes with the title, so nox_window_set_icon_name has to be called afterwards
  // if the two should differ. The null arguments leave the size, WM and class hints as they are.
  XmbSetWMProperties(w->xdisplay, w->xwindow, title, title, nullptr, 0, nullptr, nullptr,
                     nullptr);
}

void nox_window_set_role(NoxWindow *window, const ilvochar *role) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  // A null role removes the property. Otherwise the length counts bytes without the terminating
  // zero, as is usual for text properties.
  if (role)
    XChangeProperty(w->xdisplay, w->xwindow, role_atom(), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(role), int(std::strlen(role)));
  else
    XDeleteProperty(w->xdisplay, w->xwindow, role_atom());
}

void nox_window_set_transient_for(NoxWindow *window, NoxWindow *parent) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(parent != NULL);
  NoxWindowPrivate *w = private_of(window);
  NoxWindowPrivate *p = private_of(parent);
  if (w->destroyed || p->destroyed) return;
  ForeignTrap trap(w);
  XSetTransientForHint(w->xdisplay, w->xwindow, p->xwindow);
}

namespace {

// Changes the WM hints as they stand on the server.
template <typename Change>
void change_wm_hints(NoxWindowPrivate *w, Change change) {
  ForeignTrap trap(w);
  // Hints set by other calls, such as the group or the initial state, share this one property.
  // Reading it back before the change keeps them.
  XWMHints *wm_hints = XGetWMHints(w->xdisplay, w->xwindow);
  // XAllocWMHints returns a zeroed structure, so only the flags that the change sets will count.
  if (!wm_hints) wm_hints = XAllocWMHints();
  change(wm_hints);
  XSetWMHints(w->xdisplay, w->xwindow, wm_hints);
  XFree(wm_hints);
}

}  // namespace

void nox_window_set_icon(NoxWindow *window, NoxWindow *icon_window, NoxPixmap *pixmap,
                         NoxBitmap *mask) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  // Icon arguments are optional, but a destroyed one must not be used: its X id may no longer name
  // anything on the server.
  if (w->destroyed || gone(icon_window) || gone(pixmap) || gone(mask)) return;
  change_wm_hints(w, [&](XWMHints *wm_hints) {
    // A null argument leaves the icon hint that is already there; it does not remove it.
    if (icon_window) {
      wm_hints->flags |= IconWindowHint;
      wm_hints->icon_window = private_of(icon_window)->xwindow;
    }
    if (pixmap) {
      wm_hints->flags |= IconPixmapHint;
      wm_hints->icon_pixmap = private_of(pixmap)->xwindow;
    }
    if (mask) {
      wm_hints->flags |= IconMaskHint;
      wm_hints->icon_mask = private_of(mask)->xwindow;
    }
  });
}

void nox_window_set_icon_name(NoxWindow *window, const ilvochar *name) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  XTextProperty property{};
  char *list[] = {const_cast<char *>(name)};
  int result = XmbTextListToTextProperty(w->xdisplay, list, 1, XStdICCTextStyle, &property);
  // A negative result is a failure. A positive one counts characters that could not be converted,
  // and the name is then still set with substitutes.
  if (result < 0) {
    ilvo_warning("Error converting icon name to text property: %d\n", result);
    return;
  }
  {
    ForeignTrap trap(w);
    XSetWMIconName(w->xdisplay, w->xwindow, &property);
  }
  if (property.value) XFree(property.value);
}

void nox_window_set_group(NoxWindow *window, NoxWindow *leader) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(leader != NULL);
  NoxWindowPrivate *w = private_of(window);
  NoxWindowPrivate *l = private_of(leader);
  if (w->destroyed || l->destroyed) return;
  // Only the group changes. It replaces the leader window that nox_window_new entered for top
  // levels.
  change_wm_hints(w, [&](XWMHints *wm_hints) {
    wm_hints->flags |= WindowGroupHint;
    wm_hints->window_group = l->xwindow;
  });
}

namespace {

// The Motif hints: flags (which of the next two items count), functions,
// decorations, input mode and status.
enum { MOTIF_FUNCTIONS = 1, MOTIF_DECORATIONS = 2, MOTIF_ITEMS = 5 };

// Reads the hints another client may have written.  Anything but format 32
// is ignored, and items missing from a short property read as 0.  FALSE
// when there are no usable hints.
bool read_motif_hints(NoxWindowPrivate *w, ilvouint32 items[MOTIF_ITEMS]) {
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0, bytes_after = 0;
  unsigned char *data = nullptr;
  // The length is counted in 32-bit units, so at most five items come back however long another
  // client made the property.
  int status = XGetWindowProperty(w->xdisplay, w->xwindow, motif_hints_atom(), 0, MOTIF_ITEMS,
                                  False, AnyPropertyType, &type, &format, &nitems,
                                  &bytes_after, &data);
  bool usable = status == Success && type != None && format == 32;
  if (usable) {
    // Xlib unpacks format-32 items into longs. Reading them as 32-bit values would mix up the
    // items wherever a long has 64 bits.
    const long *values = reinterpret_cast<const long *>(data);
    for (unsigned long i = 0; i < MOTIF_ITEMS; i++)
      items[i] = i < nitems ? ilvouint32(values[i]) : 0;
  }
  // Data can be returned in a format that is refused above, so it is freed whether or not the
  // hints were usable.
  if (data) XFree(data);
  return usable;
}

// Replaces the functions or the decorations (as flags says) and keeps the
// other items of the hints already there.
void set_motif_hints(NoxWindowPrivate *w, ilvouint32 flags, ilvouint32 functions,
                     ilvouint32 decorations) {
  ForeignTrap trap(w);
  // These values are written as they stand when no hints exist yet; flags then marks just the one
  // item being set as valid.
  ilvouint32 items[MOTIF_ITEMS] = {flags, functions, decorations, 0, 0};
  ilvouint32 old[MOTIF_ITEMS];
  if (read_motif_hints(w, old)) {
    // With old items {2, 0, 5, 0, 0}, setting the functions to 4 gives {3, 4, 5, 0, 0}: the
    // decorations and their flag survive.
    if (flags & MOTIF_FUNCTIONS) {
      old[0] |= MOTIF_FUNCTIONS;
      old[1] = functions;
    }
    if (flags & MOTIF_DECORATIONS) {
      old[0] |= MOTIF_DECORATIONS;
      old[2] = decorations;
    }
    std::copy(old, old + MOTIF_ITEMS, items);
  }
  // The items are widened again because Xlib expects longs for format 32.
  long wide[MOTIF_ITEMS];
  std::copy(items, items + MOTIF_ITEMS, wide);
  XChangeProperty(w->xdisplay, w->xwindow, motif_hints_atom(), motif_hints_atom(), 32,
                  PropModeReplace, reinterpret_cast<unsigned char *>(wide), MOTIF_ITEMS);
}

}  // namespace

void nox_window_set_decorations(NoxWindow *window, NoxWMDecoration decorations) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  set_motif_hints(w, MOTIF_DECORATIONS, 0, ilvouint32(decorations));
}

void nox_window_set_functions(NoxWindow *window, NoxWMFunction functions) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  set_motif_hints(w, MOTIF_FUNCTIONS, ilvouint32(functions), 0);
}

void nox_window_set_override_redirect(NoxWindow *window, ilvoboolean override_redirect) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  XSetWindowAttributes xattributes;
  xattributes.override_redirect = override_redirect ? True : False;
  ForeignTrap trap(w);
  // The flag matters when a window is mapped or configured, so a window that is already mapped
  // does not leave or enter the window manager's care through this call alone.
  XChangeWindowAttributes(w->xdisplay, w->xwindow, CWOverrideRedirect, &xattributes);
}

// ---------------------------------------------------------------------------
// Background, cursor and colour map

void nox_window_set_background(NoxWindow *window, NoxColor *color) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  // The server uses the new background from the next clear or exposure on; what is already drawn
  // stays until then.
  XSetWindowBackground(w->xdisplay, w->xwindow, color->pixel);
}

void nox_window_set_back_pixmap(NoxWindow *window, NoxPixmap *pixmap,
                                ilvoint parent_relative) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed || gone(pixmap)) return;
  Pixmap xpixmap = None;
  // parent_relative takes precedence over a pixmap. With neither, None removes the background, and
  // the server then no longer paints exposed areas.
  if (parent_relative)
    xpixmap = ParentRelative;
  else if (pixmap)
    xpixmap = private_of(pixmap)->xwindow;
  ForeignTrap trap(w);
  XSetWindowBackgroundPixmap(w->xdisplay, w->xwindow, xpixmap);
}

void nox_window_set_cursor(NoxWindow *window, NoxCursor *cursor) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  // None removes the window's own cursor, so the parent's is shown over it again.
  XDefineCursor(w->xdisplay, w->xwindow, cursor ? cursor->xcursor : None);
}

void nox_window_set_colormap(NoxWindow *window, NoxColormap *colormap) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(colormap != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  {
    ForeignTrap trap(w);
    XSetWindowColormap(w->xdisplay, w->xwindow, xcolormap_of(colormap));
  }
  // The new map is referenced before the old one is released. If both are the same map, the other
  // order could drop its last reference and free it.
  nox_colormap_ref(colormap);
  if (w->colormap) nox_colormap_unref(w->colormap);
  w->colormap = colormap;
  // Window managers watch the map of the top level itself; any other window has to be listed there
  // to have its map installed.
  if (w->window_type != NOX_WINDOW_TOPLEVEL) nox_window_add_colormap_windows(window);
}

void nox_window_add_colormap_windows(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  NoxWindow *toplevel = nox_window_get_toplevel(window);
  // A destroyed window has no top level, so both conditions hold in that case, and nothing is
  // sent.
  if (w->destroyed || !toplevel) return;
  NoxWindowPrivate *top = private_of(toplevel);
  // The trap follows the top level, not the window, because the property read and written below is
  // the top level's.
  ForeignTrap trap(top);
  Window *listed = nullptr;
  int count = 0;
  // A missing property is no failure here; the list then starts out empty.
  if (!XGetWMColormapWindows(top->xdisplay, top->xwindow, &listed, &count)) {
    listed = nullptr;
    count = 0;
  }
  std::vector<Window> windows(listed, listed + count);
  if (listed) XFree(listed);
  // A window that is already listed leaves the property as it is, so repeated colour-map changes
  // do not make it grow. Returning here still closes the trap.
  if (std::find(windows.begin(), windows.end(), Window(w->xwindow)) != windows.end()) return;
  windows.push_back(w->xwindow);
  XSetWMColormapWindows(top->xdisplay, top->xwindow, windows.data(), int(windows.size()));
}

// ---------------------------------------------------------------------------
// Queries

void nox_window_get_geometry(NoxWindow *window, ilvoint *x, ilvoint *y, ilvoint *width,
                             ilvoint *height, ilvoint *depth) {
  NoxWindowPrivate *w = nox_window_or_root(window);
  if (w->destroyed) return;
  Window root;
  int wx = 0, wy = 0;
  unsigned ww = 0, wh = 0, border_width = 0, wdepth = 0;
  // The result is ignored on purpose: after an error the variables still hold their zeros, and
  // those are reported. For a destroyed window, by contrast, the outputs are not touched at all.
  without_errors([&] {
    XGetGeometry(w->xdisplay, w->xwindow, &root, &wx, &wy, &ww, &wh, &border_width, &wdepth);
  });
  if (x) *x = wx;
  if (y) *y = wy;
  if (width) *width = ilvoint(ww);
  if (height) *height = ilvoint(wh);
  if (depth) *depth = ilvoint(wdepth);
}

// Answers from the record without asking the server, even for a destroyed window. After a move, a
// top level still gives its old position here; nox_window_get_geometry asks the server instead.
void nox_window_get_position(NoxWindow *window, ilvoint *x, ilvoint *y) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (x) *x = w->x;
  if (y) *y = w->y;
}

void nox_window_get_size(NoxWindow *window, ilvoint *width, ilvoint *height) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (width) *width = w->width;
  if (height) *height = w->height;
}

NoxVisual *nox_window_get_visual(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  NoxWindowPrivate *w = private_of(window);
  // A pixmap has no visual of its own, so the search goes up to the first record that is a real
  // window.
  while (w && w->window_type == NOX_WINDOW_PIXMAP)
    w = w->parent ? private_of(w->parent) : nullptr;
  if (!w || w->destroyed) return nullptr;
  if (w->colormap) {
    // The stored colour map answers without a round trip; only if it names no visual is the server
    // asked.
    if (NoxVisual *visual = nox_colormap_get_visual(w->colormap)) return visual;
  }
  XWindowAttributes attributes;
  if (!attributes_of(w, &attributes)) return nullptr;
  return nox_visual_lookup(attributes.visual);
}

NoxColormap *nox_window_get_colormap(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  NoxWindowPrivate *window_private = private_of(window);
  ilvo_return_val_if_fail(window_private->window_type != NOX_WINDOW_PIXMAP, NULL);
  if (window_private->destroyed) return nullptr;
  // The map is returned without a new reference, so a caller that keeps it must take one.
  if (window_private->colormap) return window_private->colormap;
  XWindowAttributes attributes;
  if (!attributes_of(window_private, &attributes)) return nullptr;
  return nox_colormap_lookup(attributes.colormap);
}

NoxWindowType nox_window_get_type(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NoxWindowType(-1));
  return NoxWindowType(private_of(window)->window_type);
}

ilvoint nox_window_get_origin(NoxWindow *window, ilvoint *x, ilvoint *y) {
  ilvo_return_val_if_fail(window != NULL, 0);
  NoxWindowPrivate *w = private_of(window);
  int tx = 0, ty = 0;
  Bool status = False;
  if (!w->destroyed) {
    Window child;
    bool fine = without_errors([&] {
      // Translating the window's own 0, 0 into the root's coordinates gives its origin on the
      // screen, through however many frames lie between.
      status = XTranslateCoordinates(w->xdisplay, w->xwindow, nox_root_window, 0, 0, &tx, &ty,
                                     &child);
    });
    // The call may have stored values before an error was noticed, so the results are reset
    // together.
    if (!fine) status = False, tx = ty = 0;
  }
  if (x) *x = tx;
  if (y) *y = ty;
  return status;
}

namespace {

// TRUE when the window carries the virtual-desktop number a window
// manager puts on the frame of each window it keeps on a desktop.
bool carries_desktop(Display *display, Window xwindow) {
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0, bytes_after = 0;
  unsigned char *data = nullptr;
  // The value itself is not needed. A missing property gives the type None, and one of another
  // type gives that type, so only a real desktop number passes the comparison below.
  XGetWindowProperty(display, xwindow, desktop_atom(), 0, 1, False, XA_CARDINAL, &type,
                     &format, &nitems, &bytes_after, &data);
  if (data) XFree(data);
  return type == XA_CARDINAL;
}

// The X parent of a window: None when the query fails or the window is
// the root.
Window x_parent_of(Display *display, Window xwindow, Window *root) {
  Window parent = None;
  Window *children = nullptr;
  unsigned nchildren = 0;
  if (!XQueryTree(display, xwindow, root, &parent, &children, &nchildren)) return None;
  // Only the parent matters, but Xlib allocates the list of children on each query, and it has to
  // be freed at every level of a walk.
  if (children) XFree(children);
  return parent;
}

}  // namespace

ilvoboolean nox_window_get_deskrelative_origin(NoxWindow *window, ilvoint *x, ilvoint *y) {
  ilvo_return_val_if_fail(window != NULL, FALSE);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return FALSE;
  int tx = 0, ty = 0;
  Bool status = False;
  bool fine = without_errors([&] {
    // Up the window manager's frames to the one that is placed on a
    // desktop, else to the root.
    Window xwindow = w->xwindow, root = None;
    for (;;) {
      Window parent = x_parent_of(w->xdisplay, xwindow, &root);
      // A failed query ends the climb at the last window reached, and the origin is then measured
      // against that one.
      if (parent == None) break;
      xwindow = parent;
      // The test comes after the step up, so the window itself is never taken for its own desktop
      // frame.
      if (xwindow == root || carries_desktop(w->xdisplay, xwindow)) break;
    }
    Window child;
    // The translation runs inside the same trap as the climb, so an ancestor that vanished in
    // between leads to FALSE and 0, 0.
    status = XTranslateCoordinates(w->xdisplay, w->xwindow, xwindow, 0, 0, &tx, &ty, &child);
  });
  if (!fine) status = False, tx = ty = 0;
  if (x) *x = tx;
  if (y) *y = ty;
  return status ? TRUE : FALSE;
}

void nox_window_get_root_origin(NoxWindow *window, ilvoint *x, ilvoint *y) {
  ilvo_return_if_fail(window != NULL);
  // The outputs are set first, so that each early return below leaves 0, 0 behind.
  if (x) *x = 0;
  if (y) *y = 0;
  // Climbs the records to the one just below the root record, which is recognised by having no
  // parent of its own.
  NoxWindowPrivate *w = private_of(window);
  while (w->parent && private_of(w->parent)->parent) w = private_of(w->parent);
  if (w->destroyed) return;
  int fx = 0, fy = 0;
  bool fine = without_errors([&] {
    // The top level's X ancestor just below the root: the window manager's
    // frame, or the top level itself when it is not managed.
    Window frame = w->xwindow, root = None;
    for (Window parent; (parent = x_parent_of(w->xdisplay, frame, &root)) != root;) {
      if (parent == None) return;
      frame = parent;
    }
    unsigned width, height, border_width, depth;
    // The frame's X parent is the root, so its position in the geometry reply is already a
    // position on the screen.
    XGetGeometry(w->xdisplay, frame, &root, &fx, &fy, &width, &height, &border_width, &depth);
  });
  if (!fine) return;
  if (x) *x = fx;
  if (y) *y = fy;
}

NoxWindow *nox_window_get_pointer(NoxWindow *window, ilvoint *x, ilvoint *y,
                                  NoxModifierType *mask) {
  NoxWindowPrivate *w = nox_window_or_root(window);
  NoxWindow *found = nullptr;
  int wx = 0, wy = 0;
  unsigned xmask = 0;
  if (!w->destroyed) {
    Window root, child = None;
    int rx, ry;
    Bool same_screen = False;
    bool fine = without_errors([&] {
      same_screen =
          XQueryPointer(w->xdisplay, w->xwindow, &root, &child, &rx, &ry, &wx, &wy, &xmask);
    });
    // When the pointer is on another screen the coordinates have no meaning for this window, so
    // they are reported as 0 along with an empty mask.
    if (!fine || !same_screen) {
      wx = wy = 0;
      xmask = 0;
    } else if (child != None) {
      // Only the direct child under the pointer is looked up, and one that is not in the id table
      // gives NULL. nox_window_at_pointer goes all the way down.
      found = nox_window_lookup(ilvouint32(child));
    }
  }
  if (x) *x = wx;
  if (y) *y = wy;
  if (mask) *mask = NoxModifierType(xmask);
  return found;
}

namespace {

// The release goes out at once: until the server sees it, every other
// client stands still.
void ungrab_server() {
  XUngrabServer(nox_display);
  XFlush(nox_display);
}

}  // namespace

NoxWindow *nox_window_at_pointer(ilvoint *win_x, ilvoint *win_y) {
  Window xwindow = nox_root_window, deepest = None;
  int wx = 0, wy = 0;
  // With the server grabbed no window can vanish on the way down.
  XGrabServer(nox_display);
  while (xwindow != None) {
    deepest = xwindow;
    Window root;
    int rx, ry;
    unsigned xmask;
    // Each answer puts the next child under the pointer into xwindow, and None ends the loop. The
    // last wx and wy are therefore relative to the deepest window.
    XQueryPointer(nox_display, deepest, &root, &xwindow, &rx, &ry, &wx, &wy, &xmask);
  }
  ungrab_server();
  NoxWindow *window = nox_window_lookup(ilvouint32(deepest));
  // -1 marks coordinates without a window, as when the deepest window under the pointer belongs to
  // another client.
  if (win_x) *win_x = window ? wx : -1;
  if (win_y) *win_y = window ? wy : -1;
  return window;
}

NoxWindow *nox_window_get_parent(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  NoxWindowPrivate *w = private_of(window);
  return w->destroyed ? nullptr : w->parent;
}

// Climbs while the record is of child type, so a child placed directly under the root answers with
// the root window. The record's parents are followed, not the X tree, and window-manager frames
// never appear.
NoxWindow *nox_window_get_toplevel(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return nullptr;
  while (w->window_type == NOX_WINDOW_CHILD && w->parent) w = private_of(w->parent);
  return nox_window_handle(w);
}

IlvoList *nox_window_get_children(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return nullptr;
  Window root, parent;
  Window *xchildren = nullptr;
  unsigned nchildren = 0;
  Status status = 0;
  bool fine = without_errors([&] {
    status = XQueryTree(w->xdisplay, w->xwindow, &root, &parent, &xchildren, &nchildren);
  });
  IlvoList *children = nullptr;
  // X lists children from bottom to top, so prepending puts the topmost first. Children without a
  // record are left out. The caller owns the list, not the windows in it.
  if (fine && status)
    for (unsigned i = 0; i < nchildren; i++)
      if (NoxWindow *child = nox_window_lookup(ilvouint32(xchildren[i])))
        children = ilvo_list_prepend(children, child);
  if (xchildren) XFree(xchildren);
  return children;
}

IlvoList *nox_window_get_toplevels(void) {
  IlvoList *toplevels = nullptr;
  // Windows join at the front of the root record's list, so prepending again returns them in the
  // order they joined. The copy lets a caller destroy windows while walking it.
  for (IlvoList *link = nox_root_parent.children; link; link = link->next)
    toplevels = ilvo_list_prepend(toplevels, link->data);
  return toplevels;
}

ilvoboolean nox_window_is_visible(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, FALSE);
  // This looks at the window's own flag only; nox_window_is_viewable also takes the ancestors into
  // account.
  return private_of(window)->mapped ? TRUE : FALSE;
}

ilvoboolean nox_window_is_viewable(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, FALSE);
  if (nox_window_destroyed(window)) return FALSE;
  // The walk ends at the root record, at a foreign window or where there is no parent, and their
  // mapping is not examined. A foreign window passed in is therefore reported as viewable.
  for (NoxWindowPrivate *w = private_of(window); w && w != &nox_root_parent && !is_foreign(w);
       w = w->parent ? private_of(w->parent) : nullptr)
    if (!w->mapped) return FALSE;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Event masks and filters

NoxEventMask nox_window_get_events(NoxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, NoxEventMask(0));
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return NoxEventMask(0);
  XWindowAttributes attributes;
  if (!attributes_of(w, &attributes)) return NoxEventMask(0);
  // The X attributes also hold the combined mask of all clients; the one used here is this
  // client's own selection.
  return layer_event_mask(attributes.your_event_mask);
}

void nox_window_set_events(NoxWindow *window, NoxEventMask event_mask) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return;
  ForeignTrap trap(w);
  // XSelectInput replaces the whole selection, so events missing from the new mask stop arriving.
  // StructureNotifyMask is kept in it for the sake of DestroyNotify.
  XSelectInput(w->xdisplay, w->xwindow, StructureNotifyMask | x_event_mask(event_mask));
}

namespace {

// Returns the address of the list head, so that callers can store a changed head for either kind
// of list.
IlvoList **filter_list_of(NoxWindow *window) {
  return window ? &private_of(window)->filters : &nox_default_filters;
}

IlvoList *find_filter(IlvoList *filters, NoxFilterFunc function, ilvopointer data) {
  for (IlvoList *link = filters; link; link = link->next) {
    auto *filter = static_cast<NoxEventFilter *>(link->data);
    // A filter is identified by function and data together, so one function may be installed
    // several times with different data.
    if (filter->function == function && filter->data == data) return link;
  }
  return nullptr;
}

}  // namespace

void nox_window_add_filter(NoxWindow *window, NoxFilterFunc function, ilvopointer data) {
  if (window && nox_window_destroyed(window)) return;
  IlvoList **filters = filter_list_of(window);
  if (find_filter(*filters, function, data)) return;
  // New filters are appended, which keeps them in the order in which they were added.
  auto *filter = ilvo_new(NoxEventFilter, 1);
  filter->function = function;
  filter->data = data;
  *filters = ilvo_list_append(*filters, filter);
}

void nox_window_remove_filter(NoxWindow *window, NoxFilterFunc function, ilvopointer data) {
  IlvoList **filters = filter_list_of(window);
  IlvoList *link = find_filter(*filters, function, data);
  // Destroying a window frees its filters and empties the list, so removing one afterwards ends
  // here.
  if (!link) return;
  ilvo_free(link->data);
  *filters = ilvo_list_remove_link(*filters, link);
  ilvo_list_free_1(link);
}

// ---------------------------------------------------------------------------
// Static gravity

namespace {

enum class Support { untested, unsupported, supported };

// Some servers accept static gravity but place the children wrongly.  The
// test moves a parent up while growing it by the same amount, twice: with
// working static gravity its child stays put on the screen, so it ends 20
// pixels above the parent's origin.
bool static_gravity_works() {
  if (std::strcmp(ServerVendor(nox_display), "Sun Microsystems, Inc.") == 0 &&
      VendorRelease(nox_display) == 3400)
    return false;
  NoxWindowAttr attributes{};
  attributes.width = 100;
  attributes.height = 100;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_TEMP;
  NoxWindow *parent = nox_window_new(nullptr, &attributes, NOX_WA_X | NOX_WA_Y);
  attributes.window_type = NOX_WINDOW_CHILD;
  NoxWindow *child = nox_window_new(parent, &attributes, NOX_WA_X | NOX_WA_Y);
  // The gravity is set on the child directly. Going through nox_window_set_static_gravities would
  // start this same test again.
  set_window_gravity(private_of(child), true);
  for (int i = 0; i < 2; i++) {
    nox_window_resize(parent, 100, 110);
    nox_window_move(parent, 0, -10);
    // Growing and moving are separate requests that carry the child along. Only this one moves and
    // resizes together: the parent goes back down by 10 while the child stays on the screen. Its y
    // is -10 after the first round and -20 after the second.
    nox_window_move_resize(parent, 0, 0, 100, 100);
  }
  ilvoint y = 0;
  // The server has to be asked, since the child's record still says 0: the parent's static_gravity
  // flag was not set during the test.
  nox_window_get_geometry(child, nullptr, &y, nullptr, nullptr, nullptr);
  nox_window_destroy(child);
  nox_window_destroy(parent);
  return y == -20;
}

bool static_gravity_supported() {
  static Support support = Support::untested;
  // The test creates windows and waits for the server, so its result is kept for the rest of the
  // process.
  if (support == Support::untested)
    support = static_gravity_works() ? Support::supported : Support::unsupported;
  return support == Support::supported;
}

}  // namespace

ilvoboolean nox_window_set_static_gravities(NoxWindow *window, ilvoboolean use_static) {
  ilvo_return_val_if_fail(window != NULL, FALSE);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed) return FALSE;
  bool on = use_static != FALSE;
  if (on == (w->static_gravity != 0)) return TRUE;
  // Switching off needs no support from the server, so the test runs only when static gravity is
  // turned on.
  if (on && !static_gravity_supported()) return FALSE;
  // The flag outlives this call: nox_window_new and nox_window_reparent read it to treat later
  // children the same way.
  w->static_gravity = on;
  // The window's contents follow its bit gravity, and the children follow their own window
  // gravity, so both have to change together.
  set_bit_gravity(w, on);
  for (IlvoList *link = w->children; link; link = link->next)
    set_window_gravity(private_of(static_cast<NoxWindow *>(link->data)), on);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Attached data

void nox_drawable_set_data(NoxDrawable *drawable, const ilvochar *key, ilvopointer data,
                           IlvoDestroyNotify destroy_func) {
  ilvo_return_if_fail(drawable != NULL);
  ilvo_dataset_id_set_data_full(private_of(drawable), ilvo_quark_from_string(key), data,
                                destroy_func);
}

// ---------------------------------------------------------------------------
// The window under a point

namespace {

bool excluded(IlvoList *excludes, Window xwindow) {
  // The list holds the X ids themselves, stored as pointer values, and not pointers to ids.
  return ilvo_list_find(excludes, reinterpret_cast<ilvopointer>(std::uintptr_t(xwindow)));
}

// Finds the deepest window that contains the point x, y, or None when base does not. bx and by are
// the origin of base's parent in the same coordinates as x and y; each level passes its own origin
// on to the next.
Window xid_at(Window base, int bx, int by, int x, int y, IlvoList *excludes, bool excl_child) {
  Window root, parent;
  int wx, wy;
  unsigned ww, wh, border_width, depth;
  if (!XGetGeometry(nox_display, base, &root, &wx, &wy, &ww, &wh, &border_width, &depth))
    return None;
  wx += bx;
  wy += by;
  // The right and bottom limits are exclusive: a window at x 10 with width 100 covers 10 to 109.
  if (x < wx || y < wy || long(x) >= long(wx) + ww || long(y) >= long(wy) + wh) return None;
  Window *children = nullptr;
  unsigned nchildren = 0;
  // Without a list of children the search cannot go deeper, and base is known to contain the
  // point, so it is the answer.
  if (!XQueryTree(nox_display, base, &root, &parent, &children, &nchildren)) return base;
  Window answer = None;
  // X lists children from bottom to top, so counting down tries the topmost first, and the first
  // hit ends the search.
  for (unsigned i = nchildren; i-- > 0 && answer == None;)
    if (!excl_child || !excluded(excludes, children[i]))
      answer = xid_at(children[i], wx, wy, x, y, excludes, excl_child);
  if (children) XFree(children);
  return answer != None ? answer : base;
}

}  // namespace

ilvouint32 nox_window_xid_at(ilvouint32 base, ilvoint bx, ilvoint by, ilvoint x, ilvoint y,
                             IlvoList *excludes, ilvoboolean excl_child) {
  Window answer = None;
  // The server is not grabbed here, so a window may vanish during the descent; the trap keeps the
  // resulting errors from ending the program.
  without_errors([&] { answer = xid_at(base, bx, by, x, y, excludes, excl_child); });
  return ilvouint32(answer);
}

ilvouint32 nox_window_xid_at_coords(ilvoint x, ilvoint y, IlvoList *excludes,
                                    ilvoboolean excl_child) {
  // The root is the answer when no child of it qualifies.
  Window answer = nox_root_window;
  // The grab keeps the window tree from changing between the many requests below. Every path out
  // of the lambda leads to the release at the end.
  XGrabServer(nox_display);
  without_errors([&] {
    Window root, parent;
    Window *children = nullptr;
    unsigned nchildren = 0;
    if (!XQueryTree(nox_display, nox_root_window, &root, &parent, &children, &nchildren))
      return;
    for (unsigned i = nchildren; i-- > 0;) {
      if (excl_child && excluded(excludes, children[i])) continue;
      XWindowAttributes attributes;
      // Windows that cannot be seen are passed over, or a hidden one stacked higher would cover
      // the visible one under the point.
      if (!XGetWindowAttributes(nox_display, children[i], &attributes) ||
          attributes.map_state != IsViewable)
        continue;
      Window child = xid_at(children[i], 0, 0, x, y, excludes, excl_child);
      // The hit itself may be on the exclude list even though its ancestors are not. The search
      // then continues with the next lower child of the root.
      if (child != None && !excluded(excludes, child)) {
        answer = child;
        break;
      }
    }
    if (children) XFree(children);
  });
  ungrab_server();
  return ilvouint32(answer);
}

// ---------------------------------------------------------------------------
// Bounding shapes

namespace {

bool have_shape_extension() {
  enum { unknown, absent, present };
  // The answer is kept after the first query, so later shape calls cost no extra round trip.
  static int state = unknown;
  if (state == unknown) {
    int opcode, event, error;
    state = XQueryExtension(nox_display, "SHAPE", &opcode, &event, &error) ? present : absent;
  }
  return state == present;
}

// The area of a shape as one list of spans per scan line.  A row's spans
// are disjoint, sorted and never touch: a new span swallows every span it
// overlaps or borders.
class ScanlineShape {
 public:
  ScanlineShape(int width, int height) : width_(width), rows_(size_t(height)) {}

  // Rectangles in the coordinates of a window at x, y, clipped to the area.
  void add(const XRectangle *rectangles, int count, int x, int y) {
    const int height = int(rows_.size());
    for (int i = 0; i < count; i++) {
      const XRectangle &r = rectangles[i];
      // Both ends are inclusive, hence the - 1. A rectangle at 0 with width 10, in a window at x
      // 5, covers columns 5 to 14, as far as the width allows.
      int left = std::max(x + r.x, 0), right = std::min(x + r.x + r.width - 1, width_ - 1);
      int top = std::max(y + r.y, 0), bottom = std::min(y + r.y + r.height - 1, height - 1);
      // A rectangle wholly outside to the left or right has no columns left. One that lies above
      // or below needs no check, as the row loop then does not run.
      if (left > right) continue;
      for (int row = top; row <= bottom; row++) add_span(rows_[size_t(row)], {left, right});
    }
  }

  // Rectangles in row order, each as tall as the run of rows that hold the
  // very same span; the spans are used up.
  std::vector<XRectangle> rectangles() {
    std::vector<XRectangle> out;
    out.reserve(256);
    for (size_t row = 0; row < rows_.size(); row++) {
      for (const Span &span : rows_[row]) {
        XRectangle r{short(span.start), short(row), ushort(span.end - span.start + 1), 1};
        // The span is removed from each lower row it matches, so it is not emitted again there. A
        // span 0 to 9 in rows 3, 4 and 5 gives one rectangle at y 3 with height 3.
        for (size_t below = row + 1; below < rows_.size() && take_span(rows_[below], span);
             below++)
          r.height++;
        out.push_back(r);
      }
      rows_[row].clear();
    }
    return out;
  }

 private:
  struct Span {
    int start, end;
    bool operator==(const Span &) const = default;
  };
  using Row = std::vector<Span>;

  static void add_span(Row &row, Span span) {
    // Finds the first span that overlaps or borders the new one. With 0 to 4 and 10 to 14 in the
    // row, adding 5 to 9 meets both and leaves the single span 0 to 14.
    auto first = std::find_if(row.begin(), row.end(),
                              [&](const Span &s) { return s.end + 1 >= span.start; });
    auto last = first;
    while (last != row.end() && last->start <= span.end + 1) {
      span.start = std::min(span.start, last->start);
      span.end = std::max(span.end, last->end);
      ++last;
    }
    // erase returns the place where the swallowed spans were, so inserting there keeps the row
    // sorted. When nothing was swallowed, this is a plain insertion.
    row.insert(row.erase(first, last), span);
  }

  static bool take_span(Row &row, const Span &span) {
    // The row is sorted by start, so the search can stop at the first span that begins further
    // right.
    for (auto s = row.begin(); s != row.end() && s->start <= span.start; ++s)
      if (*s == span) {
        row.erase(s);
        return true;
      }
    return false;
  }

  int width_;
  std::vector<Row> rows_;
};

// An unshaped window reports its whole rectangle, so it adds its full area. A failed query adds
// nothing.
void add_bounding_shape(ScanlineShape &shape, Window xwindow, int x, int y) {
  int count = 0, ordering = 0;
  XRectangle *rectangles =
      XShapeGetRectangles(nox_display, xwindow, ShapeBounding, &count, &ordering);
  if (!rectangles) return;
  shape.add(rectangles, count, x, y);
  XFree(rectangles);
}

// The window's shape becomes the union of its mapped children's shapes
// (and, when merging, its own).  The children may belong to other clients.
void propagate_shapes(NoxWindowPrivate *w, bool merge) {
  Window root, parent;
  int x, y;
  unsigned width, height, border_width, depth;
  if (!XGetGeometry(w->xdisplay, w->xwindow, &root, &x, &y, &width, &height, &border_width,
                    &depth) ||
      height == 0)
    return;
  Window *children = nullptr;
  unsigned nchildren = 0;
  // A window without children keeps the shape it has.
  if (!XQueryTree(w->xdisplay, w->xwindow, &root, &parent, &children, &nchildren) || !children)
    return;
  ScanlineShape shape{int(width), int(height)};
  for (unsigned i = 0; i < nchildren; i++) {
    XWindowAttributes attributes;
    // A child may vanish between the listing and this query; it is then skipped like an unmapped
    // one.
    if (!XGetWindowAttributes(w->xdisplay, children[i], &attributes) ||
        attributes.map_state == IsUnmapped)
      continue;
    // The child's position inside the window moves its rectangles, which come in its own
    // coordinates, into the window's.
    add_bounding_shape(shape, children[i], attributes.x, attributes.y);
  }
  XFree(children);
  // The window's own shape is given in its own coordinates.
  if (merge) add_bounding_shape(shape, w->xwindow, 0, 0);
  std::vector<XRectangle> rectangles = shape.rectangles();
  // ShapeSet replaces the old shape, so with no rectangle at all, as when no child is mapped, the
  // window's shape becomes empty. The YXSorted promise holds because rectangles() goes row by row
  // and each row is sorted.
  XShapeCombineRectangles(w->xdisplay, w->xwindow, ShapeBounding, 0, 0, rectangles.data(),
                          int(rectangles.size()), ShapeSet, YXSorted);
}

void child_shapes(NoxWindow *window, bool merge) {
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed || !have_shape_extension()) return;
  // The trap is needed even for a window of our own, because the children queried inside may
  // belong to other clients.
  nox_error_trap_push();
  propagate_shapes(w, merge);
  nox_flush();
  nox_error_trap_pop();
}

}  // namespace

void nox_window_shape_combine_mask(NoxWindow *window, NoxBitmap *shape_mask, ilvoint x,
                                   ilvoint y) {
  ilvo_return_if_fail(window != NULL);
  NoxWindowPrivate *w = private_of(window);
  if (w->destroyed || gone(shape_mask) || !have_shape_extension()) return;
  // Combining with None removes the bounding shape and gives the window its plain rectangle back;
  // the offsets have no meaning then.
  Pixmap xmask = None;
  if (shape_mask)
    xmask = private_of(shape_mask)->xwindow;
  else
    x = y = 0;
  ForeignTrap trap(w);
  XShapeCombineMask(w->xdisplay, w->xwindow, ShapeBounding, x, y, xmask, ShapeSet);
}

void nox_window_set_child_shapes(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  child_shapes(window, false);
}

void nox_window_merge_child_shapes(NoxWindow *window) {
  ilvo_return_if_fail(window != NULL);
  // A window that has no shape of its own counts with its whole rectangle, so merging then yields
  // the full area and not just the children's outline.
  child_shapes(window, true);
}
