// Core fonts and font sets in reference-counted records, and text
// measurement in them.
//
// Each text call has three paths: a single-byte core font reads one byte a
// character; a two-byte core font (first-byte range not zero) reads pairs
// of bytes, so a length in bytes is halved; a font set reads multibyte
// text of the locale, or wide characters.  Wide text in a single-byte core
// font is taken by each character's low byte.
//
// Core fonts are entered in the id table under their X font id, so that a
// load the server answers with an id already known shares the record.
#include <cstring>

#include "noxlib/noxinternal.h"

namespace {

// The overall metrics of text in a core font.
XCharStruct core_extents(XFontStruct *xfont, const char *text, int length) {
  // Xlib insists on storing the direction and the font-wide ascent and descent, but these three
  // are dropped: the caller gets the metrics of this text alone.
  int direction, ascent, descent;
  XCharStruct overall{};
  // The division rounds down, so 5 bytes of two-byte text measure as 2 characters and the odd last
  // byte is ignored.
  if (nox_font_is_two_byte(xfont))
    XTextExtents16(xfont, reinterpret_cast<const XChar2b *>(text), length / 2, &direction,
                   &ascent, &descent, &overall);
  else
    XTextExtents(xfont, text, length, &direction, &ascent, &descent, &overall);
  return overall;
}

// Both rectangles are relative to the text's origin, with y growing downwards from the baseline.
// Ink at x 1, y -9, 6 wide and 11 high therefore becomes left bearing 1, right bearing 1 + 6 = 7,
// ascent 9 and descent -9 + 11 = 2.
struct FontSetExtents {
  XRectangle ink{};
  XRectangle logical{};
};

FontSetExtents fontset_extents(XFontSet fontset, const char *text, int length) {
  FontSetExtents extents;
  XmbTextExtents(fontset, text, length, &extents.ink, &extents.logical);
  return extents;
}

FontSetExtents fontset_extents_wc(XFontSet fontset, const NoxWChar *text, int length) {
  FontSetExtents extents;
  // Xlib wants wchar_t, so the text is converted first, and the count passed on is that of the
  // converted vector rather than the caller's length.
  std::vector<wchar_t> wide = nox_wide_to_xwide(text, length);
  XwcTextExtents(fontset, wide.data(), int(wide.size()), &extents.ink, &extents.logical);
  return extents;
}

// Every out pointer may be NULL.
struct ExtentsOut {
  ilvoint *lbearing, *rbearing, *width, *ascent, *descent;

  void set(int l, int r, int w, int a, int d) const {
    if (lbearing) *lbearing = l;
    if (rbearing) *rbearing = r;
    if (width) *width = w;
    if (ascent) *ascent = a;
    if (descent) *descent = d;
  }
  // A core font's overall metrics already are distances from the origin and baseline, so they pass
  // through without the arithmetic a font set needs.
  void set(const XCharStruct &overall) const {
    set(overall.lbearing, overall.rbearing, overall.width, overall.ascent, overall.descent);
  }
  // The ink rectangle gives the bearings and the vertical extent, the
  // logical one the advance.
  void set(const FontSetExtents &e) const {
    set(e.ink.x, e.ink.x + e.ink.width, e.logical.width, -e.ink.y, e.ink.y + e.ink.height);
  }
};

// What the measure and height calls read of a text: a core font's right
// bearing and ink height, a font set's logical rectangle.
struct TextBox {
  ilvoint measure = 0;
  ilvoint height = 0;
};

// One measurement serves both the measure and the height calls, each of which picks its own field.
TextBox text_box(NoxFont *font, const char *text, int length) {
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT: {
      XCharStruct overall = core_extents(nox_font_xfont(font), text, length);
      // The right bearing is where the ink ends, not where the next character starts, so it can
      // differ from the width. The height is that of this text's ink: ascent 9 and descent 2 give
      // 11, and a text without descenders can give less in the same font.
      return {overall.rbearing, overall.ascent + overall.descent};
    }
    case NOX_FONT_FONTSET: {
      XRectangle logical = fontset_extents(nox_font_xfontset(font), text, length).logical;
      return {logical.width, logical.height};
    }
  }
  // A font of neither type measures 0 by 0, which stays distinct from the -1 callers answer for
  // NULL.
  return {};
}

// Reads the width straight from the font's table where it can. The character must arrive unsigned,
// since a negative value would fail the range check.
ilvoint single_byte_char_width(XFontStruct *xfont, unsigned char character) {
  if (character >= xfont->min_char_or_byte2 && character <= xfont->max_char_or_byte2) {
    // Without a per-character table all glyphs share the same metrics, so the minimum bounds hold
    // the width of each one.
    if (!xfont->per_char) return xfont->min_bounds.width;
    // The table starts at the font's first character: with a first character of 32, character 65
    // is entry 33.
    return xfont->per_char[character - xfont->min_char_or_byte2].width;
  }
  // Characters outside the font's range have no table entry; Xlib decides what they measure, using
  // the font's default character if it has one.
  char byte = char(character);
  return XTextWidth(xfont, &byte, 1);
}

ilvoint core_char_width(XFontStruct *xfont, char character) {
  // A two-byte font's table is laid out in rows by first byte, which the plain index of
  // single_byte_char_width does not handle, so Xlib does the lookup.
  if (nox_font_is_two_byte(xfont)) return XTextWidth(xfont, &character, 1);
  return single_byte_char_width(xfont, static_cast<unsigned char>(character));
}

// The font set's ascent and descent are the largest of its fonts.
void take_fontset_metrics(NoxFontPrivate *p, XFontSet fontset) {
  XFontStruct **fonts;
  char **names;
  // Both lists belong to the font set and must not be freed here.
  int count = XFontsOfFontSet(fontset, &fonts, &names);
  p->font.ascent = p->font.descent = 0;
  for (int i = 0; i < count; i++) {
    // The two maxima are taken separately: fonts of 11 over 3 and 9 over 4 give 11 over 4, a line
    // taller than either font needs alone.
    p->font.ascent = std::max(p->font.ascent, ilvoint(fonts[i]->ascent));
    p->font.descent = std::max(p->font.descent, ilvoint(fonts[i]->descent));
  }
}

}  // namespace

// The caller owns one reference on the result and gives it back with nox_font_unref. NULL means
// the name could not be loaded.
NoxFont *nox_font_load(const ilvochar *font_name) {
  ilvo_return_val_if_fail(font_name != NULL, NULL);
  XFontStruct *xfont = XLoadQueryFont(nox_display, font_name);
  if (!xfont) return nullptr;

  auto *known =
      static_cast<NoxFont *>(nox_xid_table_lookup_kind(ilvouint32(xfont->fid), NOX_XID_FONT));
  if (known) {
    // The server font is the record's: only the new client-side copy of
    // its description goes.
    if (nox_font_xfont(known) != xfont) XFreeFontInfo(nullptr, xfont, 1);
    // A shared record gains a reference, so every successful load is matched by one unref
    // whichever way it went.
    return nox_font_ref(known);
  }

  auto *p = ilvo_new0(NoxFontPrivate, 1);
  p->font.type = NOX_FONT_FONT;
  p->font.ascent = xfont->ascent;
  p->font.descent = xfont->descent;
  p->xfont = xfont;
  p->xdisplay = nox_display;
  p->ref_count = 1;
  p->xid = ilvouint32(xfont->fid);
  // The table holds the private record's address, and the lookup above reads it back as a NoxFont,
  // so font has to remain the first member of NoxFontPrivate.
  nox_xid_table_insert_kind(p->xid, p, NOX_XID_FONT);
  return &p->font;
}

// Unlike core fonts, sets are not entered in the id table: each call creates a new set and a new
// record with one reference.
NoxFont *nox_fontset_load(const ilvochar *fontset_name) {
  ilvo_return_val_if_fail(fontset_name != NULL, NULL);
  char **missing = nullptr;
  int missing_count = 0;
  char *default_string = nullptr;
  XFontSet fontset =
      XCreateFontSet(nox_display, fontset_name, &missing, &missing_count, &default_string);
  // Missing charsets only cause warnings, as a set can still be created without them; failure is
  // judged by the set itself below.
  if (missing_count > 0) {
    ilvo_warning("Missing charsets in FontSet creation\n");
    for (int i = 0; i < missing_count; i++) ilvo_warning("    %s\n", missing[i]);
  }
  // The list is the caller's to free, and this happens before the failure return so that neither
  // outcome leaks it. The default string remains Xlib's.
  if (missing) XFreeStringList(missing);
  if (!fontset) return nullptr;

  auto *p = ilvo_new0(NoxFontPrivate, 1);
  p->font.type = NOX_FONT_FONTSET;
  // The same field holds an XFontStruct for a core font and an XFontSet here; only font.type tells
  // them apart, so the type must be checked before the field is read.
  p->xfont = fontset;
  p->xdisplay = nox_display;
  p->ref_count = 1;
  take_fontset_metrics(p, fontset);
  return &p->font;
}

NoxFont *nox_font_ref(NoxFont *font) {
  ilvo_return_val_if_fail(font != NULL, NULL);
  nox_font_private(font)->ref_count++;
  return font;
}

void nox_font_unref(NoxFont *font) {
  ilvo_return_if_fail(font != NULL);
  NoxFontPrivate *p = nox_font_private(font);
  if (--p->ref_count > 0) return;
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT:
      // The table entry goes before the X font does. If it stayed, a later load answered with the
      // same id would find a freed record.
      nox_xid_table_remove(p->xid);
      XFreeFont(p->xdisplay, nox_font_xfont(font));
      break;
    case NOX_FONT_FONTSET:
      XFreeFontSet(p->xdisplay, nox_font_xfontset(font));
      break;
    default:
      ilvo_error("unknown font type.");
  }
  // The public NoxFont lies inside this block, so the caller's pointer is dead from here on.
  ilvo_free(p);
}

ilvoint nox_font_id(NoxFont *font) {
  ilvo_return_val_if_fail(font != NULL, 0);
  // A font set is made of several fonts and has no single X id to report.
  if (nox_font_type(font) != NOX_FONT_FONT) return 0;
  return ilvoint(nox_font_xfont(font)->fid);
}

ilvoint nox_font_equal(NoxFont *fonta, NoxFont *fontb) {
  ilvo_return_val_if_fail(fonta != NULL, FALSE);
  ilvo_return_val_if_fail(fontb != NULL, FALSE);
  // This comes first because the comparisons below read the shared font field according to one
  // type for both fonts.
  if (nox_font_type(fonta) != nox_font_type(fontb)) return FALSE;
  switch (nox_font_type(fonta)) {
    case NOX_FONT_FONT:
      return nox_font_xfont(fonta)->fid == nox_font_xfont(fontb)->fid;
    case NOX_FONT_FONTSET:
      // Sets compare by handle, so two sets loaded separately from the same name are not equal.
      return nox_font_xfontset(fonta) == nox_font_xfontset(fontb);
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Widths

ilvoint nox_string_width(NoxFont *font, const ilvochar *string) {
  ilvo_return_val_if_fail(font != NULL, -1);
  ilvo_return_val_if_fail(string != NULL, -1);
  // strlen stops at the first zero byte, so two-byte text containing zero bytes has to go to
  // nox_text_width with its length.
  return nox_text_width(font, string, ilvoint(std::strlen(string)));
}

ilvoint nox_text_width(NoxFont *font, const ilvochar *text, ilvoint text_length) {
  ilvo_return_val_if_fail(font != NULL, -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT: {
      XFontStruct *xfont = nox_font_xfont(font);
      if (nox_font_is_two_byte(xfont))
        return XTextWidth16(xfont, reinterpret_cast<const XChar2b *>(text), text_length / 2);
      return XTextWidth(xfont, text, text_length);
    }
    case NOX_FONT_FONTSET:
      // The escapement is the advance to the next text's origin, matching what XTextWidth gives
      // for a core font.
      return XmbTextEscapement(nox_font_xfontset(font), text, text_length);
  }
  return 0;
}

ilvoint nox_text_width_wc(NoxFont *font, const NoxWChar *text, ilvoint text_length) {
  ilvo_return_val_if_fail(font != NULL, -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT: {
      XFontStruct *xfont = nox_font_xfont(font);
      // Wide text is not converted for two-byte fonts; the answer is 0, not the -1 of a NULL
      // argument.
      if (nox_font_is_two_byte(xfont)) return 0;
      std::vector<char> bytes = nox_wide_to_bytes(text, text_length);
      return XTextWidth(xfont, bytes.data(), int(bytes.size()));
    }
    case NOX_FONT_FONTSET: {
      std::vector<wchar_t> wide = nox_wide_to_xwide(text, text_length);
      return XwcTextEscapement(nox_font_xfontset(font), wide.data(), int(wide.size()));
    }
  }
  return 0;
}

ilvoint nox_char_width(NoxFont *font, ilvochar character) {
  ilvo_return_val_if_fail(font != NULL, -1);
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT:
      return core_char_width(nox_font_xfont(font), character);
    case NOX_FONT_FONTSET:
      // The set is given a single byte, so this suits characters that are one byte long in the
      // locale's encoding; nox_char_width_wc takes the others.
      return XmbTextEscapement(nox_font_xfontset(font), &character, 1);
  }
  return 0;
}

ilvoint nox_char_width_wc(NoxFont *font, NoxWChar character) {
  ilvo_return_val_if_fail(font != NULL, -1);
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT:
      // Only the low byte counts, as for wide text: 0x141 gives the width of 0x41.
      return core_char_width(nox_font_xfont(font), char(character & 0xff));
    case NOX_FONT_FONTSET: {
      wchar_t wide = wchar_t(character);
      return XwcTextEscapement(nox_font_xfontset(font), &wide, 1);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Extents, measures and heights

void nox_text_extents(NoxFont *font, const ilvochar *text, ilvoint text_length,
                      ilvoint *lbearing, ilvoint *rbearing, ilvoint *width, ilvoint *ascent,
                      ilvoint *descent) {
  ilvo_return_if_fail(font != NULL);
  ilvo_return_if_fail(text != NULL);
  // Packing the pointers in the order of ExtentsOut's fields lets both font kinds share its set
  // overloads. Nothing is written for a NULL font or text, so callers that may pass one should
  // initialise their variables.
  const ExtentsOut out{lbearing, rbearing, width, ascent, descent};
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT:
      out.set(core_extents(nox_font_xfont(font), text, text_length));
      break;
    case NOX_FONT_FONTSET:
      out.set(fontset_extents(nox_font_xfontset(font), text, text_length));
      break;
  }
}

void nox_text_extents_wc(NoxFont *font, const NoxWChar *text, ilvoint text_length,
                         ilvoint *lbearing, ilvoint *rbearing, ilvoint *width, ilvoint *ascent,
                         ilvoint *descent) {
  ilvo_return_if_fail(font != NULL);
  ilvo_return_if_fail(text != NULL);
  const ExtentsOut out{lbearing, rbearing, width, ascent, descent};
  switch (nox_font_type(font)) {
    case NOX_FONT_FONT: {
      XFontStruct *xfont = nox_font_xfont(font);
      // With a two-byte font the call ends here and leaves the caller's variables untouched, where
      // nox_text_width_wc answers 0.
      ilvo_return_if_fail((xfont->min_byte1 == 0) && (xfont->max_byte1 == 0));
      std::vector<char> bytes = nox_wide_to_bytes(text, text_length);
      out.set(core_extents(xfont, bytes.data(), int(bytes.size())));
      break;
    }
    case NOX_FONT_FONTSET:
      out.set(fontset_extents_wc(nox_font_xfontset(font), text, text_length));
      break;
  }
}

void nox_string_extents(NoxFont *font, const ilvochar *string, ilvoint *lbearing,
                        ilvoint *rbearing, ilvoint *width, ilvoint *ascent, ilvoint *descent) {
  ilvo_return_if_fail(font != NULL);
  ilvo_return_if_fail(string != NULL);
  nox_text_extents(font, string, ilvoint(std::strlen(string)), lbearing, rbearing, width,
                   ascent, descent);
}

// Measures to the right edge of the ink in a core font but gives the logical width in a font set;
// nox_text_width gives the advance in both.
ilvoint nox_text_measure(NoxFont *font, const ilvochar *text, ilvoint length) {
  ilvo_return_val_if_fail(font != NULL, -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  return text_box(font, text, length).measure;
}

ilvoint nox_string_measure(NoxFont *font, const ilvochar *string) {
  ilvo_return_val_if_fail(font != NULL, -1);
  ilvo_return_val_if_fail(string != NULL, -1);
  return nox_text_measure(font, string, ilvoint(std::strlen(string)));
}

ilvoint nox_char_measure(NoxFont *font, ilvochar character) {
  ilvo_return_val_if_fail(font != NULL, -1);
  // The character has no terminator after it, so it goes to the call that takes a length and not
  // to nox_string_measure.
  return nox_text_measure(font, &character, 1);
}

// The height depends on the text in a core font, so line spacing is better taken from the font's
// ascent and descent.
ilvoint nox_text_height(NoxFont *font, const ilvochar *text, ilvoint length) {
  ilvo_return_val_if_fail(font != NULL, -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  return text_box(font, text, length).height;
}

ilvoint nox_string_height(NoxFont *font, const ilvochar *string) {
  ilvo_return_val_if_fail(font != NULL, -1);
  ilvo_return_val_if_fail(string != NULL, -1);
  return nox_text_height(font, string, ilvoint(std::strlen(string)));
}

ilvoint nox_char_height(NoxFont *font, ilvochar character) {
  ilvo_return_val_if_fail(font != NULL, -1);
  return nox_text_height(font, &character, 1);
}
