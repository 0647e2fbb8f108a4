// The locale, the X input method and the layer's input contexts.
//
// Every context keeps a full copy of its attributes, so that its X context
// can be made again at any time: the method may go away (its destroy
// callback fires) and come back (the instantiate callback fires), and the
// contexts then get new X contexts with everything they held.
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

// TRUE outside the "C" and "POSIX" locales: text then goes through the X
// library's multibyte conversions.
bool multibyte = false;
// TRUE in a multibyte locale whose encoding (UTF-8 or ISO 8859) writes
// each ASCII character as its own byte, which the X library's conversions
// turn into the character of the same code and back: text of ASCII alone
// is then converted without them.
bool ascii_is_identity = false;
XIM xim = nullptr;
// Set by start-up: the method is opened at its first use (see
// nox_im_open_at_first_use).
bool open_pending = false;
// Whether input-method servers have been on the display (its XIM_SERVERS
// atom exists), so that the open method may be one; set when it opens.
bool method_may_have_server = false;
XIMStyles *xim_styles = nullptr;
NoxIMStyle allowed_styles = NoxIMStyle(0);
// Every live context, in creation order.
std::vector<NoxIC *> contexts;

// The method is another program that may vanish at any time: requests
// that reach its windows run inside an error trap, so that a server gone
// before its destroy callback ran is no fatal X error.
template <typename Call>
void with_server(const Call &call) {
  nox_error_trap_push();
  call();
  XSync(nox_display, False);
  nox_error_trap_pop();
}

constexpr ilvouint preedit_mask = NOX_IM_PREEDIT_MASK;
constexpr ilvouint status_mask = NOX_IM_STATUS_MASK;

// ---------------------------------------------------------------------------
// Styles

// Each part's styles from the simplest up; the best ones decide a ranking.
constexpr ilvouint preedit_order[] = {NOX_IM_PREEDIT_NONE, NOX_IM_PREEDIT_NOTHING,
                                      NOX_IM_PREEDIT_AREA, NOX_IM_PREEDIT_POSITION,
                                      NOX_IM_PREEDIT_CALLBACKS};
constexpr ilvouint status_order[] = {NOX_IM_STATUS_NONE, NOX_IM_STATUS_NOTHING, NOX_IM_STATUS_AREA,
                                     NOX_IM_STATUS_CALLBACKS};

// Allows the named style of one part and every simpler one.
template <size_t N>
ilvouint allow_up_to(ilvouint allowed, ilvouint style, ilvouint part, const ilvouint (&order)[N]) {
  if (!(style & part)) return allowed;
  allowed &= ~part;
  for (ilvouint s : order) {
    allowed |= s;
    if (style & s) break;
  }
  return allowed;
}

// The styles of each part that decide a ranking, best first.  Preedit
// "none" decides nothing: between it and no preedit style neither wins.
constexpr ilvouint preedit_ranking[] = {NOX_IM_PREEDIT_CALLBACKS, NOX_IM_PREEDIT_POSITION,
                                        NOX_IM_PREEDIT_AREA, NOX_IM_PREEDIT_NOTHING};
constexpr ilvouint status_ranking[] = {NOX_IM_STATUS_CALLBACKS, NOX_IM_STATUS_AREA,
                                       NOX_IM_STATUS_NOTHING, NOX_IM_STATUS_NONE};

// Of the two styles, the one whose part is the best style present in
// either; 0 when no ranked style is present.
template <size_t N>
ilvouint better_part(ilvouint a, ilvouint b, ilvouint part, const ilvouint (&ranking)[N]) {
  const ilvouint present = (a | b) & part;
  for (ilvouint s : ranking)
    if (present & s) return (a & part) == s ? a : b;
  return 0;
}

// The better of two styles; the earlier one (a) when they are alike.
ilvouint better_style(ilvouint a, ilvouint b) {
  if (a == 0) return b;
  const bool same_preedit = (a & preedit_mask) == (b & preedit_mask);
  if (b == 0 || (same_preedit && (a & status_mask) == (b & status_mask))) return a;
  if (!same_preedit) return better_part(a, b, preedit_mask, preedit_ranking);
  return better_part(a, b, status_mask, status_ranking);
}

// ---------------------------------------------------------------------------
// X values of the layer's records

Window xid_of(NoxWindow *window) {
  return window ? Window(nox_window_private(window)->xwindow) : None;
}

Colormap xcolormap_of(NoxColormap *colormap) {
  return colormap ? reinterpret_cast<NoxColormapPrivate *>(colormap)->xcolormap : None;
}

XFontSet xfontset_of(NoxFont *font) { return font ? nox_font_xfontset(font) : nullptr; }

XRectangle xrectangle_of(const NoxRectangle &r) { return {r.x, r.y, r.width, r.height}; }

XPoint xpoint_of(const NoxPoint &p) { return {p.x, p.y}; }

// A nested list freed when it goes out of scope.
struct NestedList {
  XVaNestedList list = nullptr;
  NestedList() = default;
  explicit NestedList(XVaNestedList l) : list(l) {}
  NestedList(const NestedList &) = delete;
  NestedList &operator=(const NestedList &) = delete;
  ~NestedList() {
    if (list) XFree(list);
  }
};

// ---------------------------------------------------------------------------
// Applying attributes to the X context

// One preedit or status attribute; TRUE when the method took it.  The X
// library reads every value as a pointer-sized word, so numbers go as longs.
template <typename Value>
bool set_nested(XIC xic, const char *part, const char *name, Value value) {
  NestedList list(XVaCreateNestedList(0, name, value, nullptr));
  return XSetICValues(xic, part, list.list, nullptr) == nullptr;
}

// The X side of one part (preedit or status): which bit holds which field.
struct PartBits {
  const char *part;
  ilvouint fontset, area, area_needed, foreground, background, pixmap, colormap;
};
constexpr PartBits preedit_bits = {XNPreeditAttributes,       NOX_IC_PREEDIT_FONTSET,
                                   NOX_IC_PREEDIT_AREA,       NOX_IC_PREEDIT_AREA_NEEDED,
                                   NOX_IC_PREEDIT_FOREGROUND, NOX_IC_PREEDIT_BACKGROUND,
                                   NOX_IC_PREEDIT_PIXMAP,     NOX_IC_PREEDIT_COLORMAP};
constexpr PartBits status_bits = {XNStatusAttributes,       NOX_IC_STATUS_FONTSET,
                                  NOX_IC_STATUS_AREA,       NOX_IC_STATUS_AREA_NEEDED,
                                  NOX_IC_STATUS_FOREGROUND, NOX_IC_STATUS_BACKGROUND,
                                  NOX_IC_STATUS_PIXMAP,     NOX_IC_STATUS_COLORMAP};

// The fields of one part in the attribute record.
struct PartFields {
  NoxFont *fontset;
  NoxRectangle area, area_needed;
  NoxColor foreground, background;
  NoxPixmap *pixmap;
  NoxColormap *colormap;
};
PartFields preedit_fields(const NoxICAttr *a) {
  return {a->preedit_fontset,    a->preedit_area,   a->preedit_area_needed, a->preedit_foreground,
          a->preedit_background, a->preedit_pixmap, a->preedit_colormap};
}
PartFields status_fields(const NoxICAttr *a) {
  return {a->status_fontset,    a->status_area,   a->status_area_needed, a->status_foreground,
          a->status_background, a->status_pixmap, a->status_colormap};
}

// Applies the attributes of one part that mask selects; the failed bits.
ilvouint apply_part(NoxIC *ic, ilvouint mask, const PartBits &bits, const PartFields &f) {
  XIC xic = ic->xic;
  ilvouint failed = 0;
  auto attempt = [&](ilvouint bit, auto set) {
    if ((mask & bit) && !set()) failed |= bit;
  };
  attempt(bits.fontset,
          [&] { return set_nested(xic, bits.part, XNFontSet, xfontset_of(f.fontset)); });
  XRectangle area = xrectangle_of(f.area);
  attempt(bits.area, [&] { return set_nested(xic, bits.part, XNArea, &area); });
  XRectangle needed = xrectangle_of(f.area_needed);
  if (mask & bits.area_needed) {
    // Once the method has the wish it answers with what it actually needs.
    if (set_nested(xic, bits.part, XNAreaNeeded, &needed))
      ic->mask = NoxICAttributesType(ic->mask & ~bits.area_needed);
    else
      failed |= bits.area_needed;
  }
  attempt(bits.foreground, [&] {
    return set_nested(xic, bits.part, XNForeground, static_cast<unsigned long>(f.foreground.pixel));
  });
  attempt(bits.background, [&] {
    return set_nested(xic, bits.part, XNBackground, static_cast<unsigned long>(f.background.pixel));
  });
  attempt(bits.pixmap,
          [&] { return set_nested(xic, bits.part, XNBackgroundPixmap, Pixmap(xid_of(f.pixmap))); });
  attempt(bits.colormap,
          [&] { return set_nested(xic, bits.part, XNColormap, xcolormap_of(f.colormap)); });
  return failed;
}

// Applies the attributes of mask, one X call each; the bits that failed.
ilvouint apply_attributes_now(NoxIC *ic, ilvouint mask) {
  XIC xic = ic->xic;
  const NoxICAttr *a = ic->attr;
  ilvouint failed = 0;
  if ((mask & NOX_IC_FOCUS_WINDOW) &&
      XSetICValues(xic, XNFocusWindow, xid_of(a->focus_window), nullptr) != nullptr)
    failed |= NOX_IC_FOCUS_WINDOW;
  XPoint spot = xpoint_of(a->spot_location);
  if ((mask & NOX_IC_SPOT_LOCATION) && !set_nested(xic, XNPreeditAttributes, XNSpotLocation, &spot))
    failed |= NOX_IC_SPOT_LOCATION;
  if ((mask & NOX_IC_LINE_SPACING) &&
      !set_nested(xic, XNPreeditAttributes, XNLineSpace, static_cast<long>(a->line_spacing)))
    failed |= NOX_IC_LINE_SPACING;
  if ((mask & NOX_IC_CURSOR) &&
      XSetICValues(xic, XNCursor, a->cursor ? a->cursor->xcursor : Cursor(None), nullptr) !=
          nullptr)
    failed |= NOX_IC_CURSOR;
  failed |= apply_part(ic, mask, preedit_bits, preedit_fields(a));
  failed |= apply_part(ic, mask, status_bits, status_fields(a));
  return failed;
}

ilvouint apply_attributes(NoxIC *ic, ilvouint mask) {
  ilvouint failed = 0;
  with_server([&] { failed = apply_attributes_now(ic, mask); });
  return failed;
}

// ---------------------------------------------------------------------------
// Making the X context

void create_xic(NoxIC *ic) {
  const NoxICAttr *a = ic->attr;
  const ilvouint style = a->style;
  ilvouint creation_mask = NOX_IC_ALL_REQ;
  XRectangle preedit_area = xrectangle_of(a->preedit_area);
  XRectangle status_area = xrectangle_of(a->status_area);
  XPoint spot = xpoint_of(a->spot_location);

  NestedList preedit;
  if (style & NOX_IM_PREEDIT_AREA) {
    preedit.list = XVaCreateNestedList(0, XNArea, &preedit_area, XNFontSet,
                                       xfontset_of(a->preedit_fontset), nullptr);
    creation_mask |= NOX_IC_PREEDIT_AREA_REQ;
  } else if (style & NOX_IM_PREEDIT_POSITION) {
    preedit.list =
        XVaCreateNestedList(0, XNArea, &preedit_area, XNFontSet, xfontset_of(a->preedit_fontset),
                            XNSpotLocation, &spot, nullptr);
    creation_mask |= NOX_IC_PREEDIT_POSITION_REQ;
  }
  NestedList status;
  if (style & NOX_IM_STATUS_AREA) {
    status.list = XVaCreateNestedList(0, XNArea, &status_area, XNFontSet,
                                      xfontset_of(a->status_fontset), nullptr);
    creation_mask |= NOX_IC_STATUS_AREA_REQ;
  }

  // The lists that exist follow each other; the first missing one ends
  // the argument list.
  const char *first_name = nullptr, *second_name = nullptr;
  XVaNestedList first = nullptr, second = nullptr;
  if (preedit.list) {
    first_name = XNPreeditAttributes;
    first = preedit.list;
  }
  if (status.list) {
    (first_name ? second_name : first_name) = XNStatusAttributes;
    (first ? second : first) = status.list;
  }
  with_server([&] {
    ic->xic = XCreateIC(xim, XNInputStyle, static_cast<XIMStyle>(style), XNClientWindow,
                        xid_of(a->client_window), first_name, first, second_name, second, nullptr);
  });
  if (!ic->xic) {
    ilvo_warning("can not create input context with specified input style.");
    return;
  }
  apply_attributes(ic, ic->mask & ~creation_mask);
  // The context that had the focus before its method went keeps it.
  if (ic == nox_xim_ic) with_server([ic] { XSetICFocus(ic->xic); });
}

XIC context_xic(NoxIC *ic) { return ic->xic; }

// ---------------------------------------------------------------------------
// The method coming and going

void instantiate_callback(Display *display, XPointer client_data, XPointer call_data);

void register_instantiate_callback() {
  XRegisterIMInstantiateCallback(nox_display, nullptr, nullptr, nullptr, instantiate_callback,
                                 nullptr);
}

void free_styles() {
  if (xim_styles) XFree(xim_styles);
  xim_styles = nullptr;
}

Bool note_destroyed_window(Display *, XEvent *event, XPointer arg) {
  if (event->type == DestroyNotify) reinterpret_cast<std::vector<XEvent> *>(arg)->push_back(*event);
  return False;
}

Bool is_event(Display *, XEvent *event, XPointer arg) {
  const XEvent *wanted = reinterpret_cast<const XEvent *>(arg);
  return event->type == wanted->type && event->xany.serial == wanted->xany.serial &&
         event->xdestroywindow.window == wanted->xdestroywindow.window;
}

// A server that went away leaves the destruction of its window among the
// events not read yet, and its method hears of it only when that event is
// filtered: until then any request that waits for the server's answer
// waits for ever.  So before the contexts talk to a method that may have a
// server, everything the X server has sent is read and the method hears
// of every window destroyed; the events it takes leave the queue as the
// event source's filtering would have taken them, the others stay.
void hear_from_method() {
  if (!xim || !method_may_have_server) return;
  XSync(nox_display, False);
  std::vector<XEvent> destroyed;
  XEvent unused;
  XCheckIfEvent(nox_display, &unused, note_destroyed_window, reinterpret_cast<XPointer>(&destroyed));
  for (XEvent &event : destroyed) {
    if (!XFilterEvent(&event, None)) continue;
    XEvent taken;
    XCheckIfEvent(nox_display, &taken, is_event, reinterpret_cast<XPointer>(&event));
  }
}

void destroy_callback(XIM, XPointer, XPointer) {
  xim = nullptr;
  free_styles();
  // The X contexts died with their method.
  for (NoxIC *ic : contexts) ic->xic = nullptr;
  register_instantiate_callback();
}

bool open_method() {
  XIMStyles *styles = nullptr;
  with_server([&] {
    xim = XOpenIM(nox_display, nullptr, nullptr, nullptr);
    if (!xim) return;
    method_may_have_server = XInternAtom(nox_display, "XIM_SERVERS", True) != None;
    XIMCallback destroy = {nullptr, destroy_callback};
    XSetIMValues(xim, XNDestroyCallback, &destroy, nullptr);
    if (XGetIMValues(xim, XNQueryInputStyle, &styles, nullptr) != nullptr) styles = nullptr;
  });
  if (!xim) return false;
  // The list comes from the server: an empty one is kept as no list.
  if (styles && styles->count_styles > 0 && styles->supported_styles)
    xim_styles = styles;
  else if (styles)
    XFree(styles);
  for (NoxIC *ic : contexts)
    if (!ic->xic) create_xic(ic);
  return true;
}

void instantiate_callback(Display *display, XPointer, XPointer) {
  if (display != nox_display) return;
  if (!xim) open_method();
  if (xim)
    XUnregisterIMInstantiateCallback(nox_display, nullptr, nullptr, nullptr, instantiate_callback,
                                     nullptr);
}

// ---------------------------------------------------------------------------
// Setting attributes

// Replaces a referenced field when the value differs: the old value's
// reference (held while its bit was set) goes, the new one is taken.
template <typename T>
bool replace(T *&field, T *value, bool held, T *(*ref)(T *), void (*unref)(T *)) {
  if (field == value) return false;
  if (held && field) unref(field);
  field = value ? ref(value) : nullptr;
  return true;
}

bool is_fontset(const NoxFont *font) { return font && nox_font_type(font) == NOX_FONT_FONTSET; }

struct Changes {
  ilvouint marked = 0;
  ilvouint failed = 0;
};

void set_fontset(NoxIC *ic, NoxFont *&field, NoxFont *value, ilvouint bit, Changes &c) {
  if (!is_fontset(value)) {
    ilvo_warning("nox_font is NULL or not a fontset.\n");
    c.failed |= bit;
    return;
  }
  if (replace(field, value, ic->mask & bit, nox_font_ref, nox_font_unref)) c.marked |= bit;
}

void set_area_needed(NoxRectangle &field, const NoxRectangle &value, ilvouint bit,
                     const char *refusal, Changes &c) {
  if (value.width == 0 || value.height == 0) {
    ilvo_warning("%s", refusal);
    c.failed |= bit;
    return;
  }
  field = value;
  c.marked |= bit;
}

void set_pixmap(NoxIC *ic, NoxPixmap *&field, NoxPixmap *value, ilvouint bit, const char *refusal,
                Changes &c) {
  if (value && nox_window_destroyed(value)) {
    if (refusal) ilvo_warning("%s", refusal);
    c.failed |= bit;
    return;
  }
  if (replace(field, value, ic->mask & bit, nox_pixmap_ref, nox_pixmap_unref)) c.marked |= bit;
}

void set_colormap(NoxIC *ic, NoxColormap *&field, NoxColormap *value, ilvouint bit, Changes &c) {
  if (replace(field, value, ic->mask & bit, nox_colormap_ref, nox_colormap_unref)) c.marked |= bit;
}

// Releases the references the context's mask records.
void release_references(NoxIC *ic) {
  NoxICAttr *a = ic->attr;
  const ilvouint m = ic->mask;
  auto window = [&](NoxWindow *w, ilvouint bit) {
    if ((m & bit) && w) nox_window_unref(w);
  };
  auto font = [&](NoxFont *f, ilvouint bit) {
    if ((m & bit) && f) nox_font_unref(f);
  };
  auto colormap = [&](NoxColormap *c, ilvouint bit) {
    if ((m & bit) && c) nox_colormap_unref(c);
  };
  window(a->client_window, NOX_IC_CLIENT_WINDOW);
  window(a->focus_window, NOX_IC_FOCUS_WINDOW);
  font(a->preedit_fontset, NOX_IC_PREEDIT_FONTSET);
  font(a->status_fontset, NOX_IC_STATUS_FONTSET);
  window(a->preedit_pixmap, NOX_IC_PREEDIT_PIXMAP);
  window(a->status_pixmap, NOX_IC_STATUS_PIXMAP);
  colormap(a->preedit_colormap, NOX_IC_PREEDIT_COLORMAP);
  colormap(a->status_colormap, NOX_IC_STATUS_COLORMAP);
}

// ---------------------------------------------------------------------------
// Reading attributes from the method

// Reads one preedit or status attribute the method allocates for its
// answer; TRUE with the value copied out.
template <typename Value>
bool get_nested(XIC xic, const char *part, const char *name, Value *out) {
  Value *answer = nullptr;
  NestedList list(XVaCreateNestedList(0, name, &answer, nullptr));
  bool ok = false;
  with_server([&] { ok = XGetICValues(xic, part, list.list, nullptr) == nullptr && answer; });
  if (ok) *out = *answer;
  if (answer) XFree(answer);
  return ok;
}

bool read_area_needed(NoxIC *ic, const char *part, NoxRectangle &stored, ilvouint bit) {
  XRectangle r;
  if (!get_nested(ic->xic, part, XNAreaNeeded, &r)) return false;
  stored = {r.x, r.y, r.width, r.height};
  ic->mask = NoxICAttributesType(ic->mask | bit);
  return true;
}

// The fields of the caller's record that the mask selects, copied from the
// context's own.
void copy_fields(NoxICAttr *to, const NoxICAttr *from, ilvouint mask) {
  auto copy = [&](ilvouint bit, auto member) {
    if (mask & bit) to->*member = from->*member;
  };
  copy(NOX_IC_STYLE, &NoxICAttr::style);
  copy(NOX_IC_CLIENT_WINDOW, &NoxICAttr::client_window);
  copy(NOX_IC_FOCUS_WINDOW, &NoxICAttr::focus_window);
  copy(NOX_IC_FILTER_EVENTS, &NoxICAttr::filter_events);
  copy(NOX_IC_SPOT_LOCATION, &NoxICAttr::spot_location);
  copy(NOX_IC_LINE_SPACING, &NoxICAttr::line_spacing);
  copy(NOX_IC_CURSOR, &NoxICAttr::cursor);
  copy(NOX_IC_PREEDIT_FONTSET, &NoxICAttr::preedit_fontset);
  copy(NOX_IC_PREEDIT_AREA, &NoxICAttr::preedit_area);
  copy(NOX_IC_PREEDIT_AREA_NEEDED, &NoxICAttr::preedit_area_needed);
  copy(NOX_IC_PREEDIT_FOREGROUND, &NoxICAttr::preedit_foreground);
  copy(NOX_IC_PREEDIT_BACKGROUND, &NoxICAttr::preedit_background);
  copy(NOX_IC_PREEDIT_PIXMAP, &NoxICAttr::preedit_pixmap);
  copy(NOX_IC_PREEDIT_COLORMAP, &NoxICAttr::preedit_colormap);
  copy(NOX_IC_STATUS_FONTSET, &NoxICAttr::status_fontset);
  copy(NOX_IC_STATUS_AREA, &NoxICAttr::status_area);
  copy(NOX_IC_STATUS_AREA_NEEDED, &NoxICAttr::status_area_needed);
  copy(NOX_IC_STATUS_FOREGROUND, &NoxICAttr::status_foreground);
  copy(NOX_IC_STATUS_BACKGROUND, &NoxICAttr::status_background);
  copy(NOX_IC_STATUS_PIXMAP, &NoxICAttr::status_pixmap);
  copy(NOX_IC_STATUS_COLORMAP, &NoxICAttr::status_colormap);
}

// ---------------------------------------------------------------------------
// Creating contexts

// Whether the attributes of mask carry what the style needs; logs why not.
bool style_is_complete(ilvouint style, ilvouint mask) {
  bool specified = true;
  bool enough = true;
  const ilvouint preedit = style & preedit_mask;
  if (!preedit) {
    ilvo_warning("preedit style is not specified.\n");
    specified = false;
  } else if ((preedit & NOX_IM_PREEDIT_AREA) &&
             (mask & NOX_IC_PREEDIT_AREA_REQ) != NOX_IC_PREEDIT_AREA_REQ) {
    enough = false;
  } else if ((preedit & NOX_IM_PREEDIT_POSITION) &&
             (mask & NOX_IC_PREEDIT_POSITION_REQ) != NOX_IC_PREEDIT_POSITION_REQ) {
    enough = false;
  }
  const ilvouint status = style & status_mask;
  if (!status) {
    ilvo_warning("status style is not specified.\n");
    specified = false;
  } else if ((status & NOX_IM_STATUS_AREA) &&
             (mask & NOX_IC_STATUS_AREA_REQ) != NOX_IC_STATUS_AREA_REQ) {
    enough = false;
  }
  if (!enough) ilvo_warning("IC attribute is not enough to required input style.\n");
  return specified && enough;
}

// The attributes without which the style cannot work.
ilvouint essential_attributes(ilvouint style) {
  ilvouint essential = 0;
  if (style & NOX_IM_PREEDIT_AREA) essential |= NOX_IC_PREEDIT_AREA_REQ;
  if (style & NOX_IM_PREEDIT_POSITION) essential |= NOX_IC_PREEDIT_POSITION_REQ;
  if (style & NOX_IM_STATUS_AREA) essential |= NOX_IC_STATUS_AREA_REQ;
  return essential;
}

}  // namespace

// ---------------------------------------------------------------------------
// Locale

ilvochar *nox_set_locale(void) {
  multibyte = false;
  if (!std::setlocale(LC_ALL, "")) ilvo_warning("locale not supported by C library");
  if (!XSupportsLocale()) {
    ilvo_warning("locale not supported by Xlib, locale set to C");
    std::setlocale(LC_ALL, "C");
  }
  if (!XSetLocaleModifiers("")) ilvo_warning("can not set locale modifiers");
  char *name = std::setlocale(LC_ALL, nullptr);
  if (name && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0) multibyte = true;
  const char *codeset = multibyte ? nl_langinfo(CODESET) : nullptr;
  ascii_is_identity = codeset && (std::strcmp(codeset, "UTF-8") == 0 ||
                                  std::strncmp(codeset, "ISO-8859-", 9) == 0);
  return name;
}

// ---------------------------------------------------------------------------
// The input method

namespace {

void reset_method() {
  nox_event_hooks.input_context_xic = context_xic;
  nox_xim_ic = nullptr;
  nox_xim_window = nullptr;
  xim = nullptr;
  xim_styles = nullptr;
  open_pending = false;
  if (!(allowed_styles & preedit_mask)) nox_im_set_best_style(NOX_IM_PREEDIT_CALLBACKS);
  if (!(allowed_styles & status_mask)) nox_im_set_best_style(NOX_IM_STATUS_CALLBACKS);
}

bool open_or_wait() {
  if (open_method()) return true;
  register_instantiate_callback();
  return false;
}

// The open that start-up left for the first use.
void open_if_pending() {
  if (!open_pending) return;
  open_pending = false;
  open_or_wait();
}

}  // namespace

ilvoboolean nox_im_open(void) {
  reset_method();
  return open_or_wait();
}

// Opening a method reads its tables (a locale's compose table runs to
// thousands of lines) or asks its server: a program that never reads text
// should not pay for it.  Everything that answers from the method (its
// readiness, its styles, new contexts) opens it first, so that from then
// on it is as if it had been opened here.
void nox_im_open_at_first_use() {
  reset_method();
  open_pending = true;
}

void nox_im_close(void) {
  open_pending = false;
  if (xim) with_server([] { XCloseIM(xim); });
  xim = nullptr;
  free_styles();
}

ilvoboolean nox_im_ready(void) {
  open_if_pending();
  return xim != nullptr;
}

void nox_im_exit() {
  // A server that went away since the last events were read would leave
  // the goodbyes below waiting for its answer for ever: the method hears
  // first of what is still queued, its server's end among it.  Nothing
  // else reads these events any more.
  if (xim) {
    XSync(nox_display, False);
    XEvent xevent;
    while (XPending(nox_display)) {
      XNextEvent(nox_display, &xevent);
      XFilterEvent(&xevent, None);
    }
  }
  nox_ic_cleanup();
  nox_im_close();
}

NoxIMStyle nox_im_set_best_style(NoxIMStyle style) {
  ilvouint allowed = allowed_styles;
  allowed = allow_up_to(allowed, style, preedit_mask, preedit_order);
  allowed = allow_up_to(allowed, style, status_mask, status_order);
  allowed_styles = NoxIMStyle(allowed);
  return allowed_styles;
}

NoxIMStyle nox_im_decide_style(NoxIMStyle supported) {
  open_if_pending();
  ilvo_return_val_if_fail(xim_styles != NULL, NoxIMStyle(0));
  ilvouint choice = 0;
  for (unsigned short i = 0; i < xim_styles->count_styles; i++) {
    const ilvouint offered = ilvouint(xim_styles->supported_styles[i]);
    if ((offered & ~ilvouint(supported)) || (offered & ~ilvouint(allowed_styles))) continue;
    choice = better_style(choice, offered);
  }
  return NoxIMStyle(choice);
}

void nox_im_begin(NoxIC *ic, NoxWindow *window) {
  ilvo_return_if_fail(ic != NULL);
  NoxICAttr focus{};
  focus.focus_window = window;
  nox_ic_set_attr(ic, &focus, NOX_IC_FOCUS_WINDOW);
  if (ic != nox_xim_ic) {
    nox_im_end();
    if (ic->xic) with_server([ic] { XSetICFocus(ic->xic); });
  }
  nox_xim_ic = ic;
  nox_xim_window = window;
}

void nox_im_end(void) {
  if (nox_xim_ic && nox_xim_ic->xic) hear_from_method();
  if (nox_xim_ic && nox_xim_ic->xic) with_server([] { XUnsetICFocus(nox_xim_ic->xic); });
  nox_xim_ic = nullptr;
  nox_xim_window = nullptr;
}

// ---------------------------------------------------------------------------
// Input contexts

NoxICAttr *nox_ic_attr_new(void) { return ilvo_new0(NoxICAttr, 1); }

void nox_ic_attr_destroy(NoxICAttr *attr) { ilvo_free(attr); }

NoxIC *nox_ic_new(NoxICAttr *attr, NoxICAttributesType mask) {
  ilvo_return_val_if_fail(attr != NULL, nullptr);
  ilvo_return_val_if_fail((mask & NOX_IC_ALL_REQ) == NOX_IC_ALL_REQ, nullptr);
  open_if_pending();
  if (!style_is_complete(attr->style, mask)) return nullptr;
  if (!attr->client_window || nox_window_destroyed(attr->client_window)) {
    ilvo_warning("Client_window is null or already destroyed.\n");
    return nullptr;
  }

  NoxIC *ic = ilvo_new0(NoxIC, 1);
  ic->attr = nox_ic_attr_new();
  ic->attr->client_window = nox_window_ref(attr->client_window);
  ic->attr->style = attr->style;
  ic->mask = NOX_IC_ALL_REQ;
  const ilvouint failed = nox_ic_set_attr(ic, attr, NoxICAttributesType(mask & ~NOX_IC_ALL_REQ));
  if (failed & essential_attributes(attr->style)) {
    ilvo_warning("Essential attributes for required style are invalid.\n");
    nox_ic_destroy(ic);
    return nullptr;
  }
  hear_from_method();
  if (xim) create_xic(ic);
  contexts.push_back(ic);
  return ic;
}

void nox_ic_destroy(NoxIC *ic) {
  ilvo_return_if_fail(ic != NULL);
  if (ic == nox_xim_ic) nox_im_end();
  if (ic->xic) hear_from_method();
  if (ic->xic) with_server([ic] { XDestroyIC(ic->xic); });
  release_references(ic);
  contexts.erase(std::remove(contexts.begin(), contexts.end(), ic), contexts.end());
  nox_ic_attr_destroy(ic->attr);
  ilvo_free(ic);
}

NoxIMStyle nox_ic_get_style(NoxIC *ic) {
  ilvo_return_val_if_fail(ic != NULL, NoxIMStyle(0));
  return ic->attr->style;
}

NoxICAttributesType nox_ic_set_attr(NoxIC *ic, NoxICAttr *attr, NoxICAttributesType mask) {
  ilvo_return_val_if_fail(ic != NULL, NoxICAttributesType(0));
  ilvo_return_val_if_fail(attr != NULL, NoxICAttributesType(0));
  NoxICAttr *own = ic->attr;
  Changes c;
  auto refuse = [&](ilvouint bit, const char *warning) {
    if (!(mask & bit)) return;
    ilvo_warning("%s", warning);
    c.failed |= bit;
  };
  refuse(NOX_IC_STYLE, "input style can be specified only when creating new ic.\n");
  refuse(NOX_IC_FILTER_EVENTS, "filter events is read only attributes.\n");
  refuse(NOX_IC_CLIENT_WINDOW, "client window can be specified only when creating new ic.\n");

  if (mask & NOX_IC_FOCUS_WINDOW) {
    if (!attr->focus_window) {
      ilvo_warning("specified focus_window is invalid.\n");
      c.failed |= NOX_IC_FOCUS_WINDOW;
    } else if (replace(own->focus_window, attr->focus_window, ic->mask & NOX_IC_FOCUS_WINDOW,
                       nox_window_ref, nox_window_unref)) {
      c.marked |= NOX_IC_FOCUS_WINDOW;
    }
  }
  auto copy = [&](ilvouint bit, auto member) {
    if (!(mask & bit)) return;
    own->*member = attr->*member;
    c.marked |= bit;
  };
  copy(NOX_IC_SPOT_LOCATION, &NoxICAttr::spot_location);
  copy(NOX_IC_LINE_SPACING, &NoxICAttr::line_spacing);
  copy(NOX_IC_CURSOR, &NoxICAttr::cursor);

  if (mask & NOX_IC_PREEDIT_FONTSET)
    set_fontset(ic, own->preedit_fontset, attr->preedit_fontset, NOX_IC_PREEDIT_FONTSET, c);
  if (mask & NOX_IC_STATUS_FONTSET)
    set_fontset(ic, own->status_fontset, attr->status_fontset, NOX_IC_STATUS_FONTSET, c);

  copy(NOX_IC_PREEDIT_AREA, &NoxICAttr::preedit_area);
  copy(NOX_IC_STATUS_AREA, &NoxICAttr::status_area);
  if (mask & NOX_IC_PREEDIT_AREA_NEEDED)
    set_area_needed(own->preedit_area_needed, attr->preedit_area_needed, NOX_IC_PREEDIT_AREA_NEEDED,
                    "width and height of preedit_area_needed must be non 0.\n", c);
  if (mask & NOX_IC_STATUS_AREA_NEEDED)
    set_area_needed(own->status_area_needed, attr->status_area_needed, NOX_IC_STATUS_AREA_NEEDED,
                    "width and height of status_area_needed must be non 0.\n", c);

  copy(NOX_IC_PREEDIT_FOREGROUND, &NoxICAttr::preedit_foreground);
  copy(NOX_IC_PREEDIT_BACKGROUND, &NoxICAttr::preedit_background);
  copy(NOX_IC_STATUS_FOREGROUND, &NoxICAttr::status_foreground);
  copy(NOX_IC_STATUS_BACKGROUND, &NoxICAttr::status_background);

  if (mask & NOX_IC_PREEDIT_PIXMAP)
    set_pixmap(ic, own->preedit_pixmap, attr->preedit_pixmap, NOX_IC_PREEDIT_PIXMAP,
               "Preedit pixmap is already destroyed.\n", c);
  if (mask & NOX_IC_STATUS_PIXMAP)
    set_pixmap(ic, own->status_pixmap, attr->status_pixmap, NOX_IC_STATUS_PIXMAP, nullptr, c);
  if (mask & NOX_IC_PREEDIT_COLORMAP)
    set_colormap(ic, own->preedit_colormap, attr->preedit_colormap, NOX_IC_PREEDIT_COLORMAP, c);
  if (mask & NOX_IC_STATUS_COLORMAP)
    set_colormap(ic, own->status_colormap, attr->status_colormap, NOX_IC_STATUS_COLORMAP, c);

  ic->mask = NoxICAttributesType(ic->mask | c.marked);
  if (ic->xic) hear_from_method();
  if (ic->xic) c.failed |= apply_attributes(ic, c.marked);
  return NoxICAttributesType(c.failed);
}

NoxICAttributesType nox_ic_get_attr(NoxIC *ic, NoxICAttr *attr, NoxICAttributesType mask) {
  ilvo_return_val_if_fail(ic != NULL, NoxICAttributesType(-1));
  ilvo_return_val_if_fail(attr != NULL, NoxICAttributesType(-1));
  const ilvouint known = mask & ic->mask;
  copy_fields(attr, ic->attr, known);
  if (ic->xic) hear_from_method();
  if (!ic->xic) return NoxICAttributesType(mask & ~known);

  // What the context does not hold is asked of the method; what neither
  // answers counts as failed.
  ilvouint answered = 0;
  const ilvouint missing = mask & ~known;
  if (missing & NOX_IC_FOCUS_WINDOW) {
    attr->focus_window = ic->attr->client_window;
    answered |= NOX_IC_FOCUS_WINDOW;
  }
  if (missing & NOX_IC_FILTER_EVENTS) {
    attr->filter_events = nox_ic_get_events(ic);
    answered |= NOX_IC_FILTER_EVENTS;
  }
  // The spot moves with the method's own drawing: its answer comes first.
  XPoint spot;
  if ((mask & NOX_IC_SPOT_LOCATION) &&
      get_nested(ic->xic, XNPreeditAttributes, XNSpotLocation, &spot)) {
    ic->attr->spot_location = {spot.x, spot.y};
    ic->mask = NoxICAttributesType(ic->mask | NOX_IC_SPOT_LOCATION);
    attr->spot_location = ic->attr->spot_location;
    answered |= NOX_IC_SPOT_LOCATION;
  }
  if ((missing & NOX_IC_PREEDIT_AREA_NEEDED) &&
      read_area_needed(ic, XNPreeditAttributes, ic->attr->preedit_area_needed,
                       NOX_IC_PREEDIT_AREA_NEEDED)) {
    attr->preedit_area_needed = ic->attr->preedit_area_needed;
    answered |= NOX_IC_PREEDIT_AREA_NEEDED;
  }
  if ((missing & NOX_IC_STATUS_AREA_NEEDED) &&
      read_area_needed(ic, XNStatusAttributes, ic->attr->status_area_needed,
                       NOX_IC_STATUS_AREA_NEEDED)) {
    attr->status_area_needed = ic->attr->status_area_needed;
    answered |= NOX_IC_STATUS_AREA_NEEDED;
  }
  return NoxICAttributesType(mask & ~known & ~answered);
}

NoxEventMask nox_ic_get_events(NoxIC *ic) {
  ilvo_return_val_if_fail(ic != NULL, NoxEventMask(0));
  if (ic->mask & NOX_IC_FILTER_EVENTS) return ic->attr->filter_events;
  unsigned long xmask = 0;
  if (ic->xic) hear_from_method();
  if (ic->xic)
    with_server([&] {
      if (XGetICValues(ic->xic, XNFilterEvents, &xmask, nullptr) != nullptr) xmask = 0;
    });
  // The method's wish comes from another program: every bit is checked.
  ilvouint mask = 0;
  for (ilvoint i = 0; i < nox_nevent_masks; i++) {
    const unsigned long bits = static_cast<unsigned long>(ilvouint(nox_event_mask_table[i]));
    if (!(xmask & bits)) continue;
    mask |= 2u << i;
    xmask &= ~bits;
  }
  if (xmask) ilvo_warning("ic requires events not supported by the application (%#04lx)", xmask);
  ic->attr->filter_events = NoxEventMask(mask);
  ic->mask = NoxICAttributesType(ic->mask | NOX_IC_FILTER_EVENTS);
  return ic->attr->filter_events;
}

void nox_ic_cleanup(void) {
  while (!contexts.empty()) nox_ic_destroy(contexts.front());
}

// ---------------------------------------------------------------------------
// Wide and multibyte text

ilvochar *nox_wcstombs(const NoxWChar *src) {
  ilvo_return_val_if_fail(src != NULL, nullptr);
  size_t length = 0;
  while (src[length]) length++;
  if (!multibyte ||
      (ascii_is_identity && std::all_of(src, src + length, [](NoxWChar c) { return c < 0x80; }))) {
    ilvochar *bytes = ilvo_new(ilvochar, length + 1);
    for (size_t i = 0; i <= length; i++) bytes[i] = ilvochar(src[i] & 0xff);
    return bytes;
  }
  std::vector<wchar_t> wide(src, src + length + 1);
  wchar_t *list[] = {wide.data()};
  XTextProperty property{};
  if (XwcTextListToTextProperty(nox_display, list, 1, XTextStyle, &property) != Success) {
    if (property.value) XFree(property.value);
    return nullptr;
  }
  ilvochar *text = ilvo_strndup(reinterpret_cast<const char *>(property.value), property.nitems);
  XFree(property.value);
  return text;
}

ilvoint nox_mbstowcs(NoxWChar *dest, const ilvochar *src, ilvoint dest_max) {
  ilvo_return_val_if_fail(src != NULL, -1);
  ilvo_return_val_if_fail(dest != NULL || dest_max <= 0, -1);
  ilvoint count = 0;
  auto ascii = [](const ilvochar *text) {
    for (; *text; text++)
      if (static_cast<unsigned char>(*text) >= 0x80) return false;
    return true;
  };
  if (!multibyte || (ascii_is_identity && ascii(src))) {
    for (; count < dest_max && src[count]; count++)
      dest[count] = NoxWChar(ilvoint32(static_cast<signed char>(src[count])));
    return count;
  }
  char *list[] = {const_cast<char *>(src)};
  XTextProperty property{};
  if (XmbTextListToTextProperty(nox_display, list, 1, XTextStyle, &property) < Success) {
    if (property.value) XFree(property.value);
    return -1;
  }
  wchar_t **strings = nullptr;
  int n = 0;
  const int status = XwcTextPropertyToTextList(nox_display, &property, &strings, &n);
  XFree(property.value);
  if (status < Success) return -1;
  if (n > 0 && strings && strings[0])
    for (; count < dest_max && strings[0][count]; count++)
      dest[count] = NoxWChar(strings[0][count]);
  if (strings) XwcFreeStringList(strings);
  return count;
}
