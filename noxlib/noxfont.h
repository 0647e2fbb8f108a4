/* Fonts and font sets, and text measurement.
 *
 * A NoxFont is either an X core font or an X font set (the fonts that
 * together cover the characters of the current locale).  Core fonts come
 * in two kinds: single-byte fonts, and two-byte fonts, whose first-byte
 * range is not zero and whose text is read as pairs of bytes.  Every text
 * call below works on all three kinds.
 *
 * Fonts are reference counted.  A core font is registered in the id table
 * under its X font id, so that a load that the server answers with an id
 * already known shares the record. */
#ifndef NOX_FONT_H
#define NOX_FONT_H

#include "noxtypes.h"

ILVO_BEGIN_DECLS

/* A 32-bit wide character, as wchar_t is on this platform. */
typedef ilvouint32 NoxWChar;

typedef enum { NOX_FONT_FONT = 0, NOX_FONT_FONTSET = 1 } NoxFontType;

/* The public part of a font; the layer's own record continues behind it.
 * For a font set, ascent and descent are the largest of its fonts. */
typedef struct _NoxFont NoxFont;
struct _NoxFont {
  NoxFontType type;
  ilvoint ascent;
  ilvoint descent;
};

/* NULL when the server has no such font. */
NoxFont *nox_font_load(const ilvochar *font_name);
/* A font set from a comma-separated list of base font names; missing
 * charsets are reported as warnings.  NULL when no set can be made. */
NoxFont *nox_fontset_load(const ilvochar *fontset_name);
NoxFont *nox_font_ref(NoxFont *font);
void nox_font_unref(NoxFont *font);
/* The X font id of a core font; 0 for a font set. */
ilvoint nox_font_id(NoxFont *font);
/* Both the same X font, or both the same X font set. */
ilvoint nox_font_equal(NoxFont *fonta, NoxFont *fontb);

/* Widths in pixels.  Lengths of text are in bytes, of wide text in
 * characters.  Wide text in a single-byte font is measured by each
 * character's low byte; a two-byte font has no width for wide text. */
ilvoint nox_string_width(NoxFont *font, const ilvochar *string);
ilvoint nox_text_width(NoxFont *font, const ilvochar *text, ilvoint text_length);
ilvoint nox_text_width_wc(NoxFont *font, const NoxWChar *text, ilvoint text_length);
ilvoint nox_char_width(NoxFont *font, ilvochar character);
ilvoint nox_char_width_wc(NoxFont *font, NoxWChar character);

/* The ink's left and right bearing, the logical width and the ink's ascent
 * and descent.  Any out pointer may be NULL. */
void nox_text_extents(NoxFont *font, const ilvochar *text, ilvoint text_length,
                      ilvoint *lbearing, ilvoint *rbearing, ilvoint *width, ilvoint *ascent,
                      ilvoint *descent);
void nox_text_extents_wc(NoxFont *font, const NoxWChar *text, ilvoint text_length,
                         ilvoint *lbearing, ilvoint *rbearing, ilvoint *width, ilvoint *ascent,
                         ilvoint *descent);
void nox_string_extents(NoxFont *font, const ilvochar *string, ilvoint *lbearing,
                        ilvoint *rbearing, ilvoint *width, ilvoint *ascent, ilvoint *descent);

/* The right edge of the ink (core fonts) or the logical width (font
 * sets). */
ilvoint nox_string_measure(NoxFont *font, const ilvochar *string);
ilvoint nox_text_measure(NoxFont *font, const ilvochar *text, ilvoint length);
ilvoint nox_char_measure(NoxFont *font, ilvochar character);

/* The ink's ascent plus descent (core fonts) or the logical height (font
 * sets). */
ilvoint nox_string_height(NoxFont *font, const ilvochar *string);
ilvoint nox_text_height(NoxFont *font, const ilvochar *text, ilvoint length);
ilvoint nox_char_height(NoxFont *font, ilvochar character);

ILVO_END_DECLS

#endif /* NOX_FONT_H */
