/* The windowing layer's global state, one set for the process.
 *
 * Start-up fills it; the toolkit reads the display, the root window, the
 * selection property, the program class and the global lock directly. */
#ifndef NOX_STATE_H
#define NOX_STATE_H

#include "noxtypes.h"

ILVO_BEGIN_DECLS

/* The display connection, and the "--display" value (NULL: the default). */
extern Display *nox_display;
extern ilvochar *nox_display_name;
extern ilvoint nox_screen;
extern ilvouint32 nox_root_window;
/* The root window's own window record (the record, not a pointer): a
 * NULL window stands for it. */
typedef struct _NoxWindowPrivate NoxWindowPrivate;
extern NoxWindowPrivate nox_root_parent;
/* The hidden client-leader window that carries the class and command. */
extern ilvouint32 nox_leader_window;
/* The "--class" value, else the program name with a capital first letter. */
extern ilvochar *nox_progclass;

extern NoxAtom nox_wm_delete_window;
extern NoxAtom nox_wm_take_focus;
extern NoxAtom nox_wm_protocols;
/* The protocols every top-level window takes part in: delete and focus. */
extern NoxAtom nox_wm_window_protocols[2];
/* "NOX_SELECTION": the property selections are converted into for us. */
extern NoxAtom nox_selection_property;

/* While nox_error_warnings is TRUE every X error ends the program; error
 * traps switch it off and read nox_error_code (0, or -1 after an error). */
extern ilvoint nox_error_code;
extern ilvoint nox_error_warnings;
extern ilvoint nox_null_window_warnings;

extern ilvoint nox_use_xshm;
/* Debug bits; NOX_DEBUG_EVENTS is the "show events" flag. */
extern ilvouint nox_debug_flags;
#define NOX_DEBUG_EVENTS 2

/* The global lock; it exists only when the utility library's threads were
 * initialised before start-up. */
extern IlvoMutex *nox_threads_mutex;

/* Event filters for X windows that have no window record. */
extern IlvoList *nox_default_filters;
/* The window of the pointer grab, NULL when there is none. */
extern NoxWindow *nox_xgrab_window;

/* The input context with the focus, and the window whose X id goes to the
 * input method's event filter. */
extern NoxIC *nox_xim_ic;
extern NoxWindow *nox_xim_window;
extern ilvoint nox_xim_using;

extern ilvoint nox_input_ignore_core;
extern ilvochar *nox_input_auxd_host;
extern ilvoint nox_input_auxd_port;

ILVO_END_DECLS

#endif /* NOX_STATE_H */
