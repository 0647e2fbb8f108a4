/* The windowing layer: the umbrella header, and the interface of start-up,
 * shut-down, the X error traps and the small display-wide services.
 *
 * An application that uses the layer on its own calls nox_init with its
 * argument vector before anything else; the toolkit's start-up does that
 * for its programs. */
#ifndef NOX_H
#define NOX_H

#include "noxtypes.h"
#include "noxstate.h"
#include "noxvisuals.h"
#include "noxcolor.h"
#include "noxcc.h"
#include "noxrectangle.h"
#include "noxregion.h"
#include "noxwindow.h"
#include "noxevents.h"
#include "noxfont.h"
#include "noxgc.h"
#include "noximage.h"
#include "noxdraw.h"
#include "noxpixmap.h"
#include "noxrgb.h"
#include "noxproperties.h"
#include "noxselection.h"
#include "noxdnd.h"
#include "noxcursor.h"
#include "noxinput.h"
#include "noxim.h"

ILVO_BEGIN_DECLS

/* Takes the layer's options out of the vector (argv[*argc] is NULL
 * afterwards whenever any were taken) and opens the display.  TRUE when the
 * layer is ready, also when it already was; FALSE when the display cannot
 * be opened.  Either argument may be NULL: then no option is read. */
ilvoboolean nox_init_check(int *argc, char ***argv);
/* As nox_init_check; a display that cannot be opened ends the program
 * with "cannot open display: %s" and exit status 1. */
void nox_init(int *argc, char ***argv);
/* Ends the process; the layer's exit handler closes the display. */
void nox_exit(int error_code) ILVO_GNUC_NORETURN;

/* The display name as Xlib expands the "--display" value. */
ilvochar *nox_get_display(void);

void nox_set_use_xshm(ilvoboolean use_xshm);
ilvoboolean nox_get_use_xshm(void);

/* Milliseconds since start-up, wrapping at 32 bits. */
ilvouint32 nox_time_get(void);
void nox_timer_set(ilvouint32 milliseconds);
ilvouint32 nox_timer_get(void);
void nox_timer_enable(void);
void nox_timer_disable(void);

void nox_set_show_events(ilvoboolean show_events);
/* NOX_DEBUG_EVENTS or 0. */
ilvoint nox_get_show_events(void);

/* Take and release the global lock; nothing without thread support. */
void nox_threads_enter(void);
void nox_threads_leave(void);

/* Sends every buffered request and waits until the server handled them. */
void nox_flush(void);

/* Pointer and keyboard grabs answer X's grab status: 0 (GrabSuccess) when
 * granted, 1 for a destroyed window.  A successful pointer grab is kept in
 * nox_xgrab_window until the ungrab or the window's unmapping. */
ilvoint nox_pointer_grab(NoxWindow *window, ilvoint owner_events, NoxEventMask event_mask,
                         NoxWindow *confine_to, NoxCursor *cursor, ilvouint32 time);
void nox_pointer_ungrab(ilvouint32 time);
ilvoboolean nox_pointer_is_grabbed(void);
ilvoint nox_keyboard_grab(NoxWindow *window, ilvoint owner_events, ilvouint32 time);
void nox_keyboard_ungrab(ilvouint32 time);

/* The default screen's size in pixels and in millimetres. */
ilvoint nox_screen_width(void);
ilvoint nox_screen_height(void);
ilvoint nox_screen_width_mm(void);
ilvoint nox_screen_height_mm(void);

/* The session manager's client id on the client-leader window; NULL or ""
 * removes it. */
void nox_set_sm_client_id(const ilvochar *sm_client_id);

void nox_key_repeat_disable(void);
/* Puts keyboard auto-repeat back as it was at start-up. */
void nox_key_repeat_restore(void);

void nox_beep(void);

/* Key values are X keysyms; 0 is no key.  The name belongs to the X
 * library; NULL for a value without one.  An unknown name gives 0. */
ilvochar *nox_keyval_name(ilvouint keyval);
ilvouint nox_keyval_from_name(const ilvochar *keyval_name);
/* A key without letter case is its own upper and lower case. */
ilvouint nox_keyval_to_upper(ilvouint keyval);
ilvouint nox_keyval_to_lower(ilvouint keyval);
ilvoboolean nox_keyval_is_upper(ilvouint keyval);
ilvoboolean nox_keyval_is_lower(ilvouint keyval);

/* Error traps: between a push and its pop X errors are only recorded.
 * The pop answers -1 when an X error reached the trap, else 0.  Errors
 * count only once the server has answered: flush before popping. */
void nox_error_trap_push(void);
ilvoint nox_error_trap_pop(void);

/* XSendEvent with errors recorded, not fatal: TRUE when it was sent and
 * the server reported no error. */
ilvoboolean nox_send_xevent(ilvouint32 window, ilvoboolean propagate, long event_mask,
                            XEvent *event_send);

ILVO_END_DECLS

#endif /* NOX_H */
