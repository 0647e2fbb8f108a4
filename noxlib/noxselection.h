/* X selections and text properties.
 *
 * The X requests of the selection mechanism, without any knowledge of
 * targets, chunking or incremental transfers (the toolkit runs the
 * protocol on top of them), and the conversions between the locale's text
 * and X text properties.  Selections are converted for this client into
 * the one property nox_selection_property ("NOX_SELECTION").
 *
 * Format-32 data is handed over as packed 32-bit units, 4 bytes an item. */
#ifndef NOX_SELECTION_H
#define NOX_SELECTION_H

#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

/* The predefined selections, targets and data types, with X's numbers. */
typedef enum { NOX_SELECTION_PRIMARY = 1, NOX_SELECTION_SECONDARY = 2 } NoxSelection;

typedef enum {
  NOX_TARGET_BITMAP = 5,
  NOX_TARGET_COLORMAP = 7,
  NOX_TARGET_DRAWABLE = 17,
  NOX_TARGET_PIXMAP = 20,
  NOX_TARGET_STRING = 31
} NoxTarget;

typedef enum {
  NOX_SELECTION_TYPE_ATOM = 4,
  NOX_SELECTION_TYPE_BITMAP = 5,
  NOX_SELECTION_TYPE_COLORMAP = 7,
  NOX_SELECTION_TYPE_DRAWABLE = 17,
  NOX_SELECTION_TYPE_INTEGER = 19,
  NOX_SELECTION_TYPE_PIXMAP = 20,
  NOX_SELECTION_TYPE_WINDOW = 33,
  NOX_SELECTION_TYPE_STRING = 31
} NoxSelectionType;

/* Makes the window (none for NULL) the selection's owner.  TRUE when the
 * server names it as the owner afterwards, so releasing answers TRUE when
 * nobody owns the selection.  send_event has no effect. */
ilvoboolean nox_selection_owner_set(NoxWindow *owner, NoxAtom selection, ilvouint32 time,
                                    ilvoint send_event);
/* The owner when it is a window of this client; NULL otherwise. */
NoxWindow *nox_selection_owner_get(NoxAtom selection);
/* Asks the owner to convert the selection to the target into the
 * requestor's "NOX_SELECTION" property. */
void nox_selection_convert(NoxWindow *requestor, NoxAtom selection, NoxAtom target,
                           ilvouint32 time);
/* The byte length of the requestor's "NOX_SELECTION" property, with *data a
 * new copy of it followed by a zero byte (free it with ilvo_free); 0 and
 * *data NULL when there is none.  The type and format are stored whenever
 * the server answered.  The property is not deleted. */
ilvoint nox_selection_property_get(NoxWindow *requestor, ilvouchar **data, NoxAtom *prop_type,
                                   ilvoint *prop_format);
/* Sends SelectionNotify to another client's window; property 0 reports a
 * refusal. */
void nox_selection_send_notify(ilvouint32 requestor, NoxAtom selection, NoxAtom target,
                               NoxAtom property, ilvouint32 time);

/* Converts an X text property (length in items) into the locale's
 * multibyte strings: their number, 0 on failure.  Free the list with
 * nox_free_text_list. */
ilvoint nox_text_property_to_text_list(NoxAtom encoding, ilvoint format, const ilvouchar *text,
                                       ilvoint length, ilvochar ***list);
void nox_free_text_list(ilvochar **list);
/* The locale string as compound text: 0 on success; otherwise the X
 * library's failure or the number of characters it could not convert,
 * and every output is 0 or NULL.  Free the text with
 * nox_free_compound_text. */
ilvoint nox_string_to_compound_text(const ilvochar *str, NoxAtom *encoding, ilvoint *format,
                                    ilvouchar **ctext, ilvoint *length);
void nox_free_compound_text(ilvouchar *ctext);

ILVO_END_DECLS

#endif /* NOX_SELECTION_H */
