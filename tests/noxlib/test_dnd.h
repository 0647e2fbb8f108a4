// What the drag-and-drop tests share: a peer client that plays the other
// side of a drag with raw Xlib (its windows, properties and the messages it
// sends and receives), and the layer's drag events.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <array>
#include <string>
#include <vector>

#include "noxlib/noxdndprivate.h"
#include "support/logcapture.h"
#include "test_events.h"

namespace noxtest {

inline NoxDragContextPrivate *priv(NoxDragContext *context) {
  return nox_drag_context_private(context);
}

// Owns one reference on a context.
struct ContextUnref {
  void operator()(NoxDragContext *context) const { nox_drag_context_unref(context); }
};
using ContextPtr = std::unique_ptr<NoxDragContext, ContextUnref>;

inline IlvoList *atom_list(const std::vector<Atom> &atoms) {
  IlvoList *list = nullptr;
  for (auto it = atoms.rbegin(); it != atoms.rend(); ++it)
    list = ilvo_list_prepend(list, ILVO_UINT_TO_POINTER(ilvouint(*it)));
  return list;
}

inline std::vector<Atom> atoms_of(IlvoList *list) {
  std::vector<Atom> atoms;
  for (; list; list = list->next) atoms.push_back(Atom(ILVO_POINTER_TO_UINT(list->data)));
  return atoms;
}

// A source-side drag from the window offering the targets.
inline ContextPtr begin_drag(NoxWindow *window, const std::vector<Atom> &targets) {
  IlvoList *list = atom_list(targets);
  ContextPtr context(nox_drag_begin(window, list));
  ilvo_list_free(list);
  return context;
}

// A shown top-level window of the layer's that is a drop site; the events
// of its showing are consumed.
inline NoxWindow *drop_site(int x, int y, int width = 100, int height = 100) {
  NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, x, y, width, height);
  nox_window_register_dnd(window);
  nox_window_show(window);
  drain();
  return window;
}

inline void set_property(Display *display, Window xwindow, const char *name, Atom type,
                         const std::vector<long> &items) {
  XChangeProperty(display, xwindow, XInternAtom(display, name, False), type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(items.data()), int(items.size()));
  XSync(display, False);
}

inline void set_bytes(Display *display, Window xwindow, Atom property, Atom type,
                      const std::vector<unsigned char> &bytes) {
  XChangeProperty(display, xwindow, property, type, 8, PropModeReplace, bytes.data(),
                  int(bytes.size()));
  XSync(display, False);
}

// The property as format-32 items; empty when absent or of another format.
inline std::vector<long> items_of(Window xwindow, const char *name) {
  Atom type;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  nox_flush();
  XGetWindowProperty(nox_display, xwindow, atom(name), 0, 1024, False, AnyPropertyType, &type,
                     &format, &n, &after, &data);
  std::vector<long> items;
  if (data && format == 32)
    items.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + n);
  if (data) XFree(data);
  return items;
}

inline std::vector<unsigned char> bytes_of(Window xwindow, Atom property) {
  Atom type;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  nox_flush();
  XGetWindowProperty(nox_display, xwindow, property, 0, 1024, False, AnyPropertyType, &type,
                     &format, &n, &after, &data);
  std::vector<unsigned char> bytes;
  if (data && format == 8) bytes.assign(data, data + n);
  if (data) XFree(data);
  return bytes;
}

// The client messages the peer has received so far, oldest first; other
// events are dropped.
inline std::vector<XClientMessageEvent> received(Peer &peer) {
  nox_flush();
  XSync(peer.display(), False);
  std::vector<XClientMessageEvent> messages;
  while (XPending(peer.display())) {
    XEvent xevent;
    XNextEvent(peer.display(), &xevent);
    if (xevent.type == ClientMessage) messages.push_back(xevent.xclient);
  }
  return messages;
}

inline std::string name_of(Atom message_type) {
  char *name = XGetAtomName(nox_display, message_type);
  std::string text = name ? name : "?";
  if (name) XFree(name);
  return text;
}

inline std::vector<std::string> names_of(const std::vector<XClientMessageEvent> &messages) {
  std::vector<std::string> names;
  for (const XClientMessageEvent &m : messages) names.push_back(name_of(m.message_type));
  return names;
}

inline std::array<ilvouint32, 5> words(const XClientMessageEvent &m) {
  std::array<ilvouint32, 5> l;
  for (int i = 0; i < 5; i++) l[size_t(i)] = ilvouint32(m.data.l[i]);
  return l;
}

// An XDND message from the peer as it would send it.
inline XEvent xdnd(const char *type, Window window_field, std::array<long, 5> l, int format = 32) {
  XEvent xevent = client_message(window_field, atom(type), format);
  for (int i = 0; i < 5; i++) xevent.xclient.data.l[i] = l[size_t(i)];
  return xevent;
}

// Byte records of the Motif protocol in either byte order.
class MotifRecord {
 public:
  explicit MotifRecord(char order) : big_(order == 'B') {}
  MotifRecord &u8(unsigned v) {
    bytes_.push_back((unsigned char)v);
    return *this;
  }
  MotifRecord &u16(unsigned v) {
    if (big_)
      u8(v >> 8).u8(v & 0xff);
    else
      u8(v & 0xff).u8(v >> 8);
    return *this;
  }
  MotifRecord &u32(unsigned long v) {
    if (big_)
      u16(unsigned(v >> 16) & 0xffff).u16(unsigned(v) & 0xffff);
    else
      u16(unsigned(v) & 0xffff).u16(unsigned(v >> 16) & 0xffff);
    return *this;
  }
  const std::vector<unsigned char> &bytes() const { return bytes_; }

 private:
  bool big_;
  std::vector<unsigned char> bytes_;
};

inline unsigned read16(const unsigned char *p, char order) {
  return order == 'B' ? unsigned(p[0] << 8 | p[1]) : unsigned(p[1] << 8 | p[0]);
}

inline unsigned long read32(const unsigned char *p, char order) {
  unsigned long high = read16(p + (order == 'B' ? 0 : 2), order);
  unsigned long low = read16(p + (order == 'B' ? 2 : 0), order);
  return high << 16 | low;
}

// A Motif message to the layer's window: the 20 bytes of the record.
inline XEvent motif(Window to, const MotifRecord &record, int format = 8) {
  XEvent xevent = client_message(to, atom("_MOTIF_DRAG_AND_DROP_MESSAGE"), format);
  std::vector<unsigned char> bytes = record.bytes();
  bytes.resize(20);
  std::memcpy(xevent.xclient.data.b, bytes.data(), 20);
  return xevent;
}

inline const unsigned char *bytes_of(const XClientMessageEvent &m) {
  return reinterpret_cast<const unsigned char *>(m.data.b);
}

// The receiver info that makes a window a Motif drop site.
inline std::vector<unsigned char> receiver_info(char order, unsigned version = 0,
                                                unsigned style = 5) {
  return MotifRecord(order)
      .u8(ilvouchar(order))
      .u8(version)
      .u8(style)
      .u8(0)
      .u32(0)
      .u16(0)
      .u16(0)
      .u32(16)
      .bytes();
}

// A target table: the header and the lists, in the byte order.
inline std::vector<unsigned char> target_table(char order,
                                               const std::vector<std::vector<Atom>> &lists) {
  unsigned long total = 8;
  for (const auto &list : lists) total += 2 + 4 * list.size();
  MotifRecord r(order);
  r.u8(ilvouchar(order)).u8(0).u16(unsigned(lists.size())).u32(total);
  for (const auto &list : lists) {
    r.u16(unsigned(list.size()));
    for (Atom a : list) r.u32(a);
  }
  return r.bytes();
}

inline Window motif_drag_window() {
  std::vector<long> items = items_of(DefaultRootWindow(nox_display), "_MOTIF_DRAG_WINDOW");
  return items.size() == 1 ? Window(items[0]) : None;
}

// The tests of one program share a server, and with it the drag window
// that an earlier test's drag left there: a test that needs a fresh table
// starts without one.
inline void forget_motif_drag_window() {
  XDeleteProperty(nox_display, DefaultRootWindow(nox_display), atom("_MOTIF_DRAG_WINDOW"));
  nox_flush();
}

inline std::vector<EventPtr> drag_events(std::vector<EventPtr> events) {
  std::vector<EventPtr> kept;
  for (EventPtr &event : events)
    if (event->type >= NOX_DRAG_ENTER && event->type <= NOX_DROP_FINISHED)
      kept.push_back(std::move(event));
  return kept;
}

}  // namespace noxtest
