/* The locale, the X input method and input contexts, and the conversion
 * between wide characters and the locale's multibyte text.
 *
 * The input method opens at start-up when one runs; otherwise the layer
 * waits for one and opens it when it appears.  When the method goes away
 * the contexts lose their X contexts but keep every attribute, and they are
 * rebuilt as soon as a method is back.  A text widget uses the calls in
 * this order: nox_im_ready; nox_im_decide_style with the styles it can
 * draw; nox_ic_attr_new, filling style, client_window and what the style
 * needs; nox_ic_new; nox_ic_get_events for the events to select on its
 * window; nox_im_begin on focus in and nox_im_end on focus out;
 * nox_ic_set_attr for the spot location as the cursor moves; nox_ic_destroy
 * and nox_ic_attr_destroy when done. */
#ifndef NOX_IM_H
#define NOX_IM_H

#include "noxcolor.h"
#include "noxcursor.h"
#include "noxfont.h"
#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

/* The X input styles, with X's values. */
typedef enum {
  NOX_IM_PREEDIT_AREA = 0x0001,
  NOX_IM_PREEDIT_CALLBACKS = 0x0002,
  NOX_IM_PREEDIT_POSITION = 0x0004,
  NOX_IM_PREEDIT_NOTHING = 0x0008,
  NOX_IM_PREEDIT_NONE = 0x0010,
  NOX_IM_PREEDIT_MASK = 0x001F,
  NOX_IM_STATUS_AREA = 0x0100,
  NOX_IM_STATUS_CALLBACKS = 0x0200,
  NOX_IM_STATUS_NOTHING = 0x0400,
  NOX_IM_STATUS_NONE = 0x0800,
  NOX_IM_STATUS_MASK = 0x0F00
} NoxIMStyle;

/* One bit per field of NoxICAttr, and the sets of fields a style needs. */
typedef enum {
  NOX_IC_STYLE = 1 << 0,
  NOX_IC_CLIENT_WINDOW = 1 << 1,
  NOX_IC_FOCUS_WINDOW = 1 << 2,
  NOX_IC_FILTER_EVENTS = 1 << 3,
  NOX_IC_SPOT_LOCATION = 1 << 4,
  NOX_IC_LINE_SPACING = 1 << 5,
  NOX_IC_CURSOR = 1 << 6,
  NOX_IC_PREEDIT_FONTSET = 1 << 10,
  NOX_IC_PREEDIT_AREA = 1 << 11,
  NOX_IC_PREEDIT_AREA_NEEDED = 1 << 12,
  NOX_IC_PREEDIT_FOREGROUND = 1 << 13,
  NOX_IC_PREEDIT_BACKGROUND = 1 << 14,
  NOX_IC_PREEDIT_PIXMAP = 1 << 15,
  NOX_IC_PREEDIT_COLORMAP = 1 << 16,
  NOX_IC_STATUS_FONTSET = 1 << 21,
  NOX_IC_STATUS_AREA = 1 << 22,
  NOX_IC_STATUS_AREA_NEEDED = 1 << 23,
  NOX_IC_STATUS_FOREGROUND = 1 << 24,
  NOX_IC_STATUS_BACKGROUND = 1 << 25,
  NOX_IC_STATUS_PIXMAP = 1 << 26,
  NOX_IC_STATUS_COLORMAP = 1 << 27,
  NOX_IC_ALL_REQ = NOX_IC_STYLE | NOX_IC_CLIENT_WINDOW,
  NOX_IC_PREEDIT_AREA_REQ = NOX_IC_PREEDIT_AREA | NOX_IC_PREEDIT_FONTSET,
  NOX_IC_PREEDIT_POSITION_REQ = NOX_IC_PREEDIT_AREA_REQ | NOX_IC_SPOT_LOCATION,
  NOX_IC_STATUS_AREA_REQ = NOX_IC_STATUS_AREA | NOX_IC_STATUS_FONTSET
} NoxICAttributesType;

/* The attributes of an input context.  Font sets are NoxFonts of the type
 * NOX_FONT_FONTSET; colours go to the method as their pixel. */
typedef struct _NoxICAttr NoxICAttr;
struct _NoxICAttr {
  NoxIMStyle style;
  NoxWindow *client_window;
  NoxWindow *focus_window;
  NoxEventMask filter_events;
  NoxPoint spot_location;
  ilvoint line_spacing;
  NoxCursor *cursor;

  NoxFont *preedit_fontset;
  NoxRectangle preedit_area;
  NoxRectangle preedit_area_needed;
  NoxColor preedit_foreground;
  NoxColor preedit_background;
  NoxPixmap *preedit_pixmap;
  NoxColormap *preedit_colormap;

  NoxFont *status_fontset;
  NoxRectangle status_area;
  NoxRectangle status_area_needed;
  NoxColor status_foreground;
  NoxColor status_background;
  NoxPixmap *status_pixmap;
  NoxColormap *status_colormap;
};

/* An input context: its X context (NULL while no method is open), its own
 * copy of the attributes, and the bits of the attributes it holds.  It
 * holds one reference on each window, font set, pixmap and colour map whose
 * bit is set. */
struct _NoxIC {
  XIC xic;
  NoxICAttr *attr;
  NoxICAttributesType mask;
};

/* Sets the locale from the environment; the locale's name.  A locale the
 * X library cannot handle gives a warning and the "C" locale. */
ilvochar *nox_set_locale(void);

/* Opens the input method; FALSE when none runs, and then the method opens
 * by itself when one appears. */
ilvoboolean nox_im_open(void);
void nox_im_close(void);
ilvoboolean nox_im_ready(void);

/* Naming a preedit (status) style allows it and every simpler one of its
 * part: preedit none < nothing < area < position < callbacks, status
 * none < nothing < area < callbacks.  Answers the allowed styles. */
NoxIMStyle nox_im_set_best_style(NoxIMStyle best_allowed_style);
/* The best style the method offers within the supported and the allowed
 * styles; 0 when there is none. */
NoxIMStyle nox_im_decide_style(NoxIMStyle supported_style);

/* Gives the context the focus for the window, or takes it away from the
 * context that has it. */
void nox_im_begin(NoxIC *ic, NoxWindow *window);
void nox_im_end(void);

/* attr needs at least the style and the client window (NOX_IC_ALL_REQ)
 * and what the style needs; NULL when they are missing or invalid. */
NoxIC *nox_ic_new(NoxICAttr *attr, NoxICAttributesType mask);
void nox_ic_destroy(NoxIC *ic);
NoxIMStyle nox_ic_get_style(NoxIC *ic);
/* Both answer the bits of the attributes that were refused or could not be
 * set (read).  The style, the client window and the filter events cannot
 * be changed. */
NoxICAttributesType nox_ic_set_attr(NoxIC *ic, NoxICAttr *attr, NoxICAttributesType mask);
NoxICAttributesType nox_ic_get_attr(NoxIC *ic, NoxICAttr *attr, NoxICAttributesType mask);
/* The events the input method needs to see on the client window. */
NoxEventMask nox_ic_get_events(NoxIC *ic);

/* A zero-filled record; destroying it releases no reference. */
NoxICAttr *nox_ic_attr_new(void);
void nox_ic_attr_destroy(NoxICAttr *attr);

/* Destroys every context. */
void nox_ic_cleanup(void);

/* Wide text (0-terminated) to the locale's multibyte text, a new string;
 * NULL when it cannot be converted.  In the "C" and "POSIX" locales each
 * character is cut to its low byte. */
ilvochar *nox_wcstombs(const NoxWChar *src);
/* Multibyte text to at most dest_max wide characters, without a
 * terminator; the number stored, -1 when the text cannot be converted.  In
 * the "C" and "POSIX" locales each byte is one character, taken as signed:
 * 0x80 to 0xFF become 0xFFFFFF80 to 0xFFFFFFFF. */
ilvoint nox_mbstowcs(NoxWChar *dest, const ilvochar *src, ilvoint dest_max);

ILVO_END_DECLS

#endif /* NOX_IM_H */
