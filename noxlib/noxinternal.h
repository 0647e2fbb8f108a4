// Records and calls that the windowing layer's sources share among
// themselves.  Not installed; C++ only.
#pragma once

#include <algorithm>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <vector>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "noxlib/nox.h"
#include "noxlib/noxrecords.h"

// Start-up of the facilities, in the order nox_init_check runs them.
void nox_visual_init();
void nox_window_init();

// Colours by their components, as the colour hash of a map compares them.
struct NoxColorHashByValue {
  size_t operator()(const NoxColor &color) const { return nox_color_hash(&color); }
};
struct NoxColorEqualByValue {
  bool operator()(const NoxColor &a, const NoxColor &b) const { return nox_color_equal(&a, &b); }
};
// From a colour to the cell that holds it for this client.
struct _NoxColorCells
    : std::unordered_map<NoxColor, ilvoulong, NoxColorHashByValue, NoxColorEqualByValue> {};

struct NoxRegionPrivate {
  NoxRegion region;
  Region xregion;
};

// One event filter of a window, or of nox_default_filters.
struct NoxEventFilter {
  NoxFilterFunc function;
  ilvopointer data;
};

// The root's record stands in wherever a NULL window means the root.
inline NoxWindowPrivate *nox_window_or_root(NoxWindow *window) {
  return window ? nox_window_private(window) : &nox_root_parent;
}

// A destroyed window or pixmap is never passed to the server.
inline bool nox_window_destroyed(NoxWindow *window) {
  return nox_window_private(window)->destroyed != 0;
}

// What an id-table entry holds: a window, pixmap or bitmap record, or a
// font record.
enum NoxXidKind { NOX_XID_DRAWABLE, NOX_XID_FONT };
void nox_xid_table_insert_kind(ilvouint32 xid, ilvopointer data, NoxXidKind kind);
// NULL unless the id holds a record of that kind.
ilvopointer nox_xid_table_lookup_kind(ilvouint32 xid, NoxXidKind kind);

inline NoxWindow *nox_window_lookup(ilvouint32 xwindow) {
  return static_cast<NoxWindow *>(nox_xid_table_lookup_kind(xwindow, NOX_XID_DRAWABLE));
}

// ---------------------------------------------------------------------------
// Graphics contexts, fonts, images and pixmaps

// The number an enumeration field holds, read as the int it is.  Callers
// in C may store any number there; reading it as the enumeration would be
// undefined for numbers outside it.
template <typename Enum>
inline int nox_enum_value(const Enum &field) {
  static_assert(sizeof(Enum) == sizeof(int));
  int value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

inline int nox_font_type(const NoxFont *font) { return nox_enum_value(font->type); }

inline XFontStruct *nox_font_xfont(NoxFont *font) {
  return static_cast<XFontStruct *>(nox_font_private(font)->xfont);
}

inline XFontSet nox_font_xfontset(NoxFont *font) {
  return static_cast<XFontSet>(nox_font_private(font)->xfont);
}

// A core font whose text is read as pairs of bytes.
inline bool nox_font_is_two_byte(const XFontStruct *xfont) {
  return xfont->min_byte1 != 0 || xfont->max_byte1 != 0;
}

// Wide text as the X library's wide characters, and as its low bytes (the
// way core fonts take wide text).
inline std::vector<wchar_t> nox_wide_to_xwide(const NoxWChar *text, ilvoint length) {
  return std::vector<wchar_t>(text, text + std::max(length, 0));
}

inline std::vector<char> nox_wide_to_bytes(const NoxWChar *text, ilvoint length) {
  std::vector<char> bytes(size_t(std::max(length, 0)));
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(text[i] & 0xff);
  return bytes;
}

// Start-up and exit of the images: the server's shared-memory support is
// asked once, and the shared images still alive at exit are released.
void nox_image_init();
void nox_image_exit();

// Start-up and exit of the input devices: the device list with the core
// pointer and the hooks' defaults; at exit every device and extension-event
// record is released.
void nox_input_init();
void nox_input_exit();

// Start-up's open of the input method: the state nox_im_open sets, the
// method itself opened when first asked for.
void nox_im_open_at_first_use();

// Exit of the input method: every input context is destroyed and the
// method closed, after it has heard of the events still queued for it.
void nox_im_exit();

// The colour cells a picture read from XPM holds in a grey-scale or
// pseudo-colour map, given back with its pixmap: only cells that were
// actually allocated are listed.
struct NoxXpmPixels {
  ilvoint ncolors;
  NoxColormap *colormap;  // one reference held
  ilvouint32 *pixels;
};

// ---------------------------------------------------------------------------
// Events

// Start-up of the event queue, its main-loop source and the poll record on
// the connection; the first facility to start.
void nox_events_init();

// The calls the event translation makes into facilities that start after
// it.  Each facility fills its slots when it starts; an empty slot is
// passed over.
struct NoxEventHooks {
  // The input-device back end: the input facility points this at
  // nox_input_vtable, whose configure, enter, other-event and no-window
  // slots the translation calls for windows with extension events.
  NoxInputVTable *input;
  // The X input context of an input context, NULL when it has none; key
  // presses are looked up through the focused one (nox_xim_ic).
  XIC (*input_context_xic)(NoxIC *ic);
  // The reference an event copy holds on a drag event's context.
  void (*drag_context_ref)(struct _NoxDragContext *context);
  void (*drag_context_unref)(struct _NoxDragContext *context);
};
extern NoxEventHooks nox_event_hooks;
