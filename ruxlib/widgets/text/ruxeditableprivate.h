// Operations of the editable base shared with its subclasses.
#ifndef RUX_EDITABLE_PRIVATE_H
#define RUX_EDITABLE_PRIVATE_H

#include "ruxlib/widgets/text/ruxeditable.h"

void rux_editable_update_text(RuxEditable *editable, ilvoint start, ilvoint end);
void rux_editable_set_selection(RuxEditable *editable, ilvoint start, ilvoint end);
// A new string: the characters, or as many '*' when the text is hidden.
ilvochar *rux_editable_get_shown_chars(RuxEditable *editable, ilvoint start, ilvoint end);
// The time of the event being dispatched; 0 (the current time) when none.
ilvouint32 rux_editable_event_time(RuxEditable *editable);

#endif
