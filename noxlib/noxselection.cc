// X selections and text properties.
//
// The calls here are single X requests or short pairs of them; the
// toolkit decides when to make them.  Data read back crosses the interface
// as the toolkit keeps it: format-32 items are packed 32-bit units, and a
// zero byte follows the copy so that text can be used as a C string.
#include <climits>
#include <cstring>

#include "noxlib/noxinternal.h"
#include "noxlib/noxselection.h"

namespace {

// The largest selection property that is read back.
constexpr unsigned long max_property_size = 16ul * 1024 * 1024;

size_t item_size(int format) {
  switch (format) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 4;
    default: return 0;
  }
}

// The X library's items as a new block of packed units with a zero byte
// after them; its byte length goes to *length.
ilvouchar *copy_with_terminator(const unsigned char *xdata, int format, unsigned long nitems,
                                ilvoint *length) {
  size_t size = item_size(format);
  if (size == 0 || nitems > (size_t(INT_MAX) - 1) / size) return nullptr;
  size_t bytes = size_t(nitems) * size;
  auto *copy = static_cast<ilvouchar *>(ilvo_malloc(bytes + 1));
  if (format == 32) {
    const long *longs = reinterpret_cast<const long *>(xdata);
    for (size_t i = 0; i < nitems; i++) {
      ilvouint32 unit = ilvouint32(longs[i]);
      std::memcpy(copy + 4 * i, &unit, sizeof unit);
    }
  } else if (bytes) {
    std::memcpy(copy, xdata, bytes);
  }
  copy[bytes] = 0;
  *length = ilvoint(bytes);
  return copy;
}

// Frees what the X library returned when it goes out of scope.
struct XReturned {
  unsigned char *data = nullptr;
  ~XReturned() {
    if (data) XFree(data);
  }
};

}  // namespace

ilvoboolean nox_selection_owner_set(NoxWindow *owner, NoxAtom selection, ilvouint32 time,
                                    ilvoint /*send_event*/) {
  Display *xdisplay = nox_display;
  Window xwindow = None;
  if (owner) {
    NoxWindowPrivate *w = nox_window_private(owner);
    if (w->destroyed) return FALSE;
    xdisplay = w->xdisplay;
    xwindow = w->xwindow;
  }
  XSetSelectionOwner(xdisplay, selection, xwindow, time);
  return XGetSelectionOwner(xdisplay, selection) == xwindow;
}

NoxWindow *nox_selection_owner_get(NoxAtom selection) {
  Window xwindow = XGetSelectionOwner(nox_display, selection);
  if (xwindow == None) return nullptr;
  return nox_window_lookup(ilvouint32(xwindow));
}

void nox_selection_convert(NoxWindow *requestor, NoxAtom selection, NoxAtom target,
                           ilvouint32 time) {
  ilvo_return_if_fail(requestor != NULL);
  NoxWindowPrivate *w = nox_window_private(requestor);
  if (w->destroyed) return;
  XConvertSelection(w->xdisplay, selection, target, nox_selection_property, w->xwindow, time);
}

ilvoint nox_selection_property_get(NoxWindow *requestor, ilvouchar **data, NoxAtom *prop_type,
                                   ilvoint *prop_format) {
  ilvo_return_val_if_fail(requestor != NULL, 0);
  NoxWindowPrivate *w = nox_window_private(requestor);
  if (w->destroyed) return 0;

  // The first request only learns the type, format and size.
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0, bytes_after = 0;
  XReturned probe;
  XGetWindowProperty(w->xdisplay, w->xwindow, nox_selection_property, 0, 0, False,
                     AnyPropertyType, &type, &format, &nitems, &bytes_after, &probe.data);
  if (type == None) {
    if (prop_type) *prop_type = NoxAtom(type);
    if (prop_format) *prop_format = format;
    if (data) *data = nullptr;
    return 0;
  }
  // Another client decides how large the property is; past the cap it is
  // refused rather than copied.
  if (bytes_after > max_property_size) {
    ilvo_warning("nox_selection_property_get: property of %lu bytes is larger than %lu bytes",
                 bytes_after, max_property_size);
    if (prop_type) *prop_type = None;
    if (prop_format) *prop_format = 0;
    if (data) *data = nullptr;
    return 0;
  }

  // The owner may change the property between the two requests: what the
  // second answer holds is what counts, its type and format included, and
  // never more than the units asked for is copied.
  const long units = long(bytes_after / 4 + (bytes_after % 4 != 0 ? 1 : 0));
  XReturned value;
  XGetWindowProperty(w->xdisplay, w->xwindow, nox_selection_property, 0, units, False,
                     AnyPropertyType, &type, &format, &nitems, &bytes_after, &value.data);
  if (prop_type) *prop_type = NoxAtom(type);
  if (prop_format) *prop_format = format;
  const size_t size = item_size(format);
  if (size != 0 && nitems > size_t(units) * 4 / size) nitems = size_t(units) * 4 / size;
  ilvoint length = 0;
  ilvouchar *copy = type == None ? nullptr
                                 : copy_with_terminator(value.data, format, nitems, &length);
  if (!copy) {
    if (data) *data = nullptr;
    return 0;
  }
  if (data)
    *data = copy;
  else
    ilvo_free(copy);
  return length;
}

void nox_selection_send_notify(ilvouint32 requestor, NoxAtom selection, NoxAtom target,
                               NoxAtom property, ilvouint32 time) {
  XEvent xevent{};
  xevent.xselection.type = SelectionNotify;
  xevent.xselection.serial = 0;
  xevent.xselection.send_event = True;
  xevent.xselection.display = nox_display;
  xevent.xselection.requestor = requestor;
  xevent.xselection.selection = selection;
  xevent.xselection.target = target;
  xevent.xselection.property = property;
  xevent.xselection.time = time;
  // The requestor is another client's window and may be gone already.
  nox_send_xevent(requestor, FALSE, 0, &xevent);
}

ilvoint nox_text_property_to_text_list(NoxAtom encoding, ilvoint format, const ilvouchar *text,
                                       ilvoint length, ilvochar ***list) {
  if (!list) return 0;
  XTextProperty property;
  property.value = const_cast<unsigned char *>(text);
  property.encoding = encoding;
  property.format = format;
  property.nitems = length < 0 ? 0 : (unsigned long)(length);
  int count = 0;
  int answer = XmbTextPropertyToTextList(nox_display, &property, list, &count);
  if (answer == XNoMemory || answer == XLocaleNotSupported || answer == XConverterNotFound) {
    *list = nullptr;
    return 0;
  }
  return count;
}

void nox_free_text_list(ilvochar **list) {
  ilvo_return_if_fail(list != NULL);
  XFreeStringList(list);
}

ilvoint nox_string_to_compound_text(const ilvochar *str, NoxAtom *encoding, ilvoint *format,
                                    ilvouchar **ctext, ilvoint *length) {
  ilvo_return_val_if_fail(str != NULL, XLocaleNotSupported);
  XTextProperty property{};
  char *list[] = {const_cast<char *>(str)};
  int answer = XmbTextListToTextProperty(nox_display, list, 1, XCompoundTextStyle, &property);
  if (answer != Success) {
    // A partial conversion still comes with a value, which nobody else
    // would free.
    if (property.value) XFree(property.value);
    property = XTextProperty{};
  }
  if (ctext)
    *ctext = property.value;
  else if (property.value)
    XFree(property.value);
  if (encoding) *encoding = NoxAtom(property.encoding);
  if (format) *format = property.format;
  if (length) *length = ilvoint(property.nitems);
  return answer;
}

void nox_free_compound_text(ilvouchar *ctext) {
  if (ctext) XFree(ctext);
}
