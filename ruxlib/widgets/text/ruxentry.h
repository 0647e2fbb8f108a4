/* The entry: a one-line text field in a sunken frame, with mouse
 * selection, keyboard editing, a length limit and a hidden mode. */
#ifndef RUX_ENTRY_H
#define RUX_ENTRY_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/widgets/text/ruxeditable.h>

/* Declares the entry widget: its instance and class structs, the cast and check macros built on
   rux_entry_get_type, and the calls that change or read its text, selection and limits. Both
   structs begin with the RuxEditable ones, so an entry pointer can be used where an editable is
   expected. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_ENTRY (rux_entry_get_type())
#define RUX_ENTRY(obj) RUX_CHECK_CAST((obj), RUX_TYPE_ENTRY, RuxEntry)
#define RUX_ENTRY_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ENTRY, RuxEntryClass)
#define RUX_IS_ENTRY(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_ENTRY)
#define RUX_IS_ENTRY_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ENTRY)

typedef struct _RuxEntry RuxEntry;
typedef struct _RuxEntryClass RuxEntryClass;

struct _RuxEntry {
  /* Has to stay the first member, since casts between entry and editable reinterpret the same
     address. */
  RuxEditable editable;

  NoxWindow *text_area;
  NoxPixmap *backing_pixmap;
  NoxCursor *cursor;
  NoxWChar *text;
  ilvouint16 text_size;
  /* Counts the wide characters held in text, not bytes; being 16 bits wide, it cannot count past
     65535. */
  ilvouint16 text_length;
  ilvouint16 text_max_length;
  ilvoint32 scroll_offset;
  ilvouint visible : 1;
  ilvouint32 timer;
  ilvouint32 button;
  ilvoint32 *char_offset;
  ilvochar *text_mbs;
  ilvouint text_mbs_stale : 1;
  ilvouint use_wchar : 1;
};

struct _RuxEntryClass {
  RuxEditableClass parent_class;
};

RuxType rux_entry_get_type(void);
RuxWidget *rux_entry_new(void);
RuxWidget *rux_entry_new_with_max_length(ilvouint16 max);
void rux_entry_set_text(RuxEntry *entry, const ilvochar *text);
void rux_entry_append_text(RuxEntry *entry, const ilvochar *text);
void rux_entry_prepend_text(RuxEntry *entry, const ilvochar *text);
void rux_entry_set_position(RuxEntry *entry, ilvoint position);
const ilvochar *rux_entry_get_text(RuxEntry *entry);
void rux_entry_select_region(RuxEntry *entry, ilvoint start, ilvoint end);
void rux_entry_set_visibility(RuxEntry *entry, ilvoboolean visible);
void rux_entry_set_editable(RuxEntry *entry, ilvoboolean editable);
void rux_entry_set_max_length(RuxEntry *entry, ilvouint16 max);

ILVO_END_DECLS

#endif /* RUX_ENTRY_H */
