// Atoms and window properties.
//
// Interned atoms are cached by name for the life of the process, so the
// atoms of the X conventions cost one round trip each.  Property data
// crosses the interface as the toolkit keeps it: format-32 items are packed
// 32-bit units, widened to the X library's longs on the way out and
// narrowed on the way in.
//
// Reading waits for the server's answer anyway, so it runs inside an error
// trap and a window or atom the server refuses just gives FALSE: the
// window may well belong to a client that is gone.  Writes to windows of
// other clients are trapped too, and synchronised so the errors arrive
// inside the trap.
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

// Name to atom.  Entries are never removed; a cached 0 (an atom that did
// not exist when asked with only_if_exists) counts as absent.
std::unordered_map<std::string, NoxAtom> &atom_cache() {
  static auto *cache = new std::unordered_map<std::string, NoxAtom>;
  return *cache;
}

bool is_foreign(const NoxWindowPrivate *w) { return w->window_type == NOX_WINDOW_FOREIGN; }

// Runs a request that answers nothing on the window.  A foreign window
// can vanish at any moment, so its requests are trapped and waited for.
template <typename Request>
void request_on(NoxWindowPrivate *w, Request request) {
  if (!is_foreign(w)) {
    request();
    return;
  }
  nox_error_trap_push();
  request();
  XSync(w->xdisplay, False);
  nox_error_trap_pop();
}

// The atom's name for a message; never NULL.
std::string name_for_message(NoxAtom atom) {
  ilvochar *name = nox_atom_name(atom);
  std::string text = name ? name : "(unknown atom)";
  ilvo_free(name);
  return text;
}

size_t item_size(int format) {
  switch (format) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 4;
    default: return 0;
  }
}

// A copy of the X library's items as the toolkit keeps them: longs become
// packed 32-bit units.  NULL for no items.
ilvouchar *copy_items(const unsigned char *xdata, int format, size_t nitems) {
  if (nitems == 0) return nullptr;
  if (format != 32)
    return static_cast<ilvouchar *>(ilvo_memdup(xdata, ilvouint(nitems * item_size(format))));
  const long *longs = reinterpret_cast<const long *>(xdata);
  auto *units = static_cast<ilvouint32 *>(ilvo_malloc(nitems * sizeof(ilvouint32)));
  for (size_t i = 0; i < nitems; i++) units[i] = ilvouint32(longs[i]);
  return reinterpret_cast<ilvouchar *>(units);
}

}  // namespace

NoxAtom nox_atom_intern(const ilvochar *atom_name, ilvoint only_if_exists) {
  ilvo_return_val_if_fail(atom_name != NULL, 0);
  NoxAtom &cached = atom_cache()[atom_name];
  if (cached == 0) cached = NoxAtom(XInternAtom(nox_display, atom_name, only_if_exists));
  return cached;
}

ilvochar *nox_atom_name(NoxAtom atom) {
  nox_error_trap_push();
  char *text = XGetAtomName(nox_display, atom);
  bool refused = nox_error_trap_pop() != 0;
  ilvochar *name = text && !refused ? ilvo_strdup(text) : nullptr;
  if (text) XFree(text);
  return name;
}

ilvoboolean nox_property_get(NoxWindow *window, NoxAtom property, NoxAtom type,
                             ilvoulong offset, ilvoulong length, ilvoint pdelete,
                             NoxAtom *actual_property_type, ilvoint *actual_format,
                             ilvoint *actual_length, ilvouchar **data) {
  NoxWindowPrivate *w = nox_window_or_root(window);
  if (w->destroyed) return FALSE;

  Atom ret_type = None;
  int ret_format = 0;
  unsigned long nitems = 0, bytes_after = 0;
  unsigned char *ret_data = nullptr;
  const long units = long(length / 4 + (length % 4 != 0 ? 1 : 0));
  nox_error_trap_push();
  int status = XGetWindowProperty(w->xdisplay, w->xwindow, property, long(offset), units,
                                  pdelete ? True : False, type ? type : AnyPropertyType,
                                  &ret_type, &ret_format, &nitems, &bytes_after, &ret_data);
  bool refused = nox_error_trap_pop() != 0;
  struct XData {
    unsigned char *data;
    ~XData() {
      if (data) XFree(data);
    }
  } held{ret_data};

  if (status != Success || refused) return FALSE;
  if (ret_type == None && ret_format == 0) return FALSE;

  if (actual_property_type) *actual_property_type = NoxAtom(ret_type);
  if (actual_format) *actual_format = ret_format;

  if (type != 0 && ret_type != type) {
    ilvo_warning("Couldn't match property type %s to %s\n",
                 name_for_message(NoxAtom(ret_type)).c_str(), name_for_message(type).c_str());
    return FALSE;
  }

  if (data) {
    size_t size = item_size(ret_format);
    if (size == 0) {
      ilvo_warning("unknown property return format: %d", ret_format);
      return FALSE;
    }
    if (nitems > size_t(INT_MAX) / size) return FALSE;
    *data = copy_items(ret_data, ret_format, nitems);
    if (actual_length) *actual_length = ilvoint(nitems * size);
  }
  return TRUE;
}

void nox_property_change(NoxWindow *window, NoxAtom property, NoxAtom type, ilvoint format,
                         NoxPropMode mode, const ilvouchar *data, ilvoint nelements) {
  ilvo_return_if_fail(format == 8 || format == 16 || format == 32);
  ilvo_return_if_fail(nelements >= 0);
  ilvo_return_if_fail(data != NULL || nelements == 0);
  NoxWindowPrivate *w = nox_window_or_root(window);
  if (w->destroyed) return;

  // The X library reads format-32 items as longs.
  std::vector<long> longs;
  const unsigned char *xdata = data;
  if (format == 32) {
    longs.resize(size_t(nelements));
    for (size_t i = 0; i < longs.size(); i++) {
      ilvouint32 unit;
      std::memcpy(&unit, data + 4 * i, sizeof unit);
      longs[i] = long(unit);
    }
    xdata = reinterpret_cast<const unsigned char *>(longs.data());
  }
  request_on(w, [&] {
    XChangeProperty(w->xdisplay, w->xwindow, property, type, format, int(mode), xdata,
                    nelements);
  });
}

void nox_property_delete(NoxWindow *window, NoxAtom property) {
  NoxWindowPrivate *w = nox_window_or_root(window);
  if (w->destroyed) return;
  request_on(w, [&] { XDeleteProperty(w->xdisplay, w->xwindow, property); });
}
