/* Start-up and the main loop.
 *
 * rux_init starts the windowing layer, takes the toolkit's own options out
 * of the argument vector ("--rux-module NAME", "--rux-module=NAME",
 * "--ilvo-fatal-warnings"), loads the application modules named there and
 * in RUX_MODULES (";" between names), binds the text domain and starts the
 * object system.  Each module's entry "rux_module_init" runs last, with
 * the argument vector.
 *
 * rux_main runs one level of a nesting stack of main loops until
 * rux_main_quit; modal dialogs run an inner level while the outer waits.
 * Around each level the toolkit runs the one-shot init functions and, as
 * the level ends, the quit handlers registered for it.  Timeouts run at
 * priority 0, idle functions at RUX_PRIORITY_DEFAULT unless told
 * otherwise; lower numbers run first, and only the ready sources of the
 * lowest ready priority are dispatched in one iteration.
 *
 * The global lock of the windowing layer (nox_threads_mutex, made only
 * when the utility library's threads were initialised before start-up) is
 * held by the thread that calls rux_main and released while its loop
 * waits and runs, so the application's timeouts, idle functions and
 * watches run without it.  rux_main_iteration and rux_events_pending,
 * called from where the toolkit holds the lock (event handlers, init
 * functions, quit handlers), release it around the iteration and take it
 * back afterwards. */
#ifndef RUX_MAIN_H
#define RUX_MAIN_H

#include <ilvo/ilvotypes.h>
#include <noxlib/noxevents.h>
#include <ruxlib/object/ruxarg.h>
#include <ruxlib/object/ruxobject.h>

ILVO_BEGIN_DECLS

#define RUX_MAJOR_VERSION 1
#define RUX_MINOR_VERSION 2
#define RUX_MICRO_VERSION 1
#define RUX_BINARY_AGE 1
#define RUX_INTERFACE_AGE 0

/* The version of the library the program runs with. */
extern const ilvouint rux_major_version;
extern const ilvouint rux_minor_version;
extern const ilvouint rux_micro_version;
extern const ilvouint rux_binary_age;
extern const ilvouint rux_interface_age;

/* The toolkit's own idle functions: the resize idle runs before the
 * redraw idle, and both before the application's idle functions. */
#define RUX_PRIORITY_RESIZE 110
#define RUX_PRIORITY_REDRAW 120
#define RUX_PRIORITY_DEFAULT 200

/* An application module's entry, called at the end of start-up. */
typedef void (*RuxModuleInitFunc)(int *argc, char ***argv);

/* NULL when the library is compatible with the version asked for, else a
 * static message saying why not. */
const ilvochar *rux_check_version(ilvouint required_major, ilvouint required_minor,
                                  ilvouint required_micro);

/* Sets the locale from the environment and answers its name; call it
 * before rux_init. */
ilvochar *rux_set_locale(void);
/* TRUE once the toolkit runs, also when it already did; FALSE when the
 * display cannot be opened.  Either argument may be NULL. */
ilvoboolean rux_init_check(int *argc, char ***argv);
/* As rux_init_check; a display that cannot be opened ends the program
 * with "cannot open display: %s" and exit status 1. */
void rux_init(int *argc, char ***argv);
/* Ends the process; the exit handlers run. */
void rux_exit(ilvoint error_code) ILVO_GNUC_NORETURN;

#ifndef RUX_WIDGET_TYPE_DECLARED
#define RUX_WIDGET_TYPE_DECLARED
typedef struct _RuxWidget RuxWidget;
#endif

/* The event handler that start-up installs in the windowing layer.  It is
 * called with the global lock held, as the layer's event source does.
 *
 * The widget of an event is the user data of its window.  Pointer and key
 * events start at that widget, or, while a widget holds a toolkit grab, at
 * the grabbing widget unless the event's widget is a sensitive descendant
 * of it; they travel up the parents until one handles them.  Key events
 * pass the key snoopers first and then go to the top-level window, which
 * hands them to its focus widget.  Exposures, configuration, mapping,
 * property, selection and client events always go to their own widget.
 * An enter immediately followed by a leave of the same window (or the
 * reverse) is dropped as a pair.  The wheel buttons 4 and 5 scroll the
 * range they are turned over, or the vertical scroll bar of the nearest
 * scrolled window, by half a page. */
void rux_main_do_event(NoxEvent *event);

/* The widget that owns the event's window, or NULL. */
RuxWidget *rux_get_event_widget(NoxEvent *event);
/* A copy of the innermost event being dispatched, for the caller to free
 * with nox_event_free; NULL outside dispatch. */
NoxEvent *rux_get_current_event(void);
/* Offers the event to the widget and its parents until one handles it;
 * insensitive widgets swallow it.  Key events go to the nearest top-level
 * window instead, when there is one. */
void rux_propagate_event(RuxWidget *widget, NoxEvent *event);

/* The toolkit's grab stack: while it is not empty, pointer and key events
 * outside the top widget go to it.  The stack holds a reference on each
 * widget and marks it RUX_HAS_GRAB; a widget is on it at most once. */
void rux_grab_add(RuxWidget *widget);
void rux_grab_remove(RuxWidget *widget);
RuxWidget *rux_grab_get_current(void);

/* Sees every key event before any widget, newest snooper first, with the
 * widget the event would go to; TRUE stops the event. */
typedef ilvoint (*RuxKeySnoopFunc)(RuxWidget *grab_widget, NoxEventKey *event,
                                   ilvopointer func_data);
ilvouint rux_key_snooper_install(RuxKeySnoopFunc snooper, ilvopointer func_data);
void rux_key_snooper_remove(ilvouint snooper_handler_id);

void rux_main(void);
/* The number of rux_main calls running, 0 outside. */
ilvouint rux_main_level(void);
/* Makes the innermost rux_main return. */
void rux_main_quit(void);
/* One iteration, waiting until something is dispatched (or, with
 * rux_main_iteration_do (FALSE), only when something is ready).  TRUE when
 * no rux_main runs or the innermost one has been told to quit. */
ilvoboolean rux_main_iteration(void);
ilvoboolean rux_main_iteration_do(ilvoboolean blocking);
/* Whether any source of the main loop is ready; nothing is dispatched. */
ilvoboolean rux_events_pending(void);

ilvoboolean rux_true(void);
ilvoboolean rux_false(void);

/* Runs function (data) once, at the start of the next rux_main. */
void rux_init_add(RuxFunction function, ilvopointer data);

/* Quit handlers run when a level ends: those bound to that level, and
 * those bound to level 0 at the end of every level; handlers of other
 * levels wait.  A handler that runs stays for a later level end while it
 * answers TRUE.  The marshal form is called with no object, the data, no
 * parameters and one RUX_TYPE_BOOL result entry.  The answers are ids for
 * rux_quit_remove. */
ilvouint rux_quit_add_full(ilvouint main_level, RuxFunction function, RuxCallbackMarshal marshal,
                           ilvopointer data, IlvoDestroyNotify destroy);
ilvouint rux_quit_add(ilvouint main_level, RuxFunction function, ilvopointer data);
/* Destroys the object when the level ends, unless it died before. */
ilvouint rux_quit_add_destroy(ilvouint main_level, RuxObject *object);
/* Removing a handler runs its notifier. */
void rux_quit_remove(ilvouint quit_handler_id);
void rux_quit_remove_by_data(ilvopointer data);

/* Timeouts, idle functions and descriptor watches.  With a marshal, the
 * function is not used: the marshal is called with no object and the data,
 * and answers in a RUX_TYPE_BOOL result entry whether to stay (a watch's
 * marshal gets the descriptor as a RUX_TYPE_INT and the conditions as a
 * RUX_TYPE_NOX_INPUT_CONDITION parameter, and always stays).  destroy
 * (data) runs when the source goes.  The answers are source ids. */
ilvouint rux_timeout_add_full(ilvouint32 interval, RuxFunction function, RuxCallbackMarshal marshal,
                              ilvopointer data, IlvoDestroyNotify destroy);
ilvouint rux_timeout_add(ilvouint32 interval, RuxFunction function, ilvopointer data);
void rux_timeout_remove(ilvouint timeout_handler_id);

ilvouint rux_idle_add_full(ilvoint priority, RuxFunction function, RuxCallbackMarshal marshal,
                           ilvopointer data, IlvoDestroyNotify destroy);
ilvouint rux_idle_add(RuxFunction function, ilvopointer data);
ilvouint rux_idle_add_priority(ilvoint priority, RuxFunction function, ilvopointer data);
void rux_idle_remove(ilvouint idle_handler_id);
/* Removes the first idle function added with that data; warns when there
 * is none. */
void rux_idle_remove_by_data(ilvopointer data);

ilvouint rux_input_add_full(ilvoint source, NoxInputCondition condition, NoxInputFunction function,
                            RuxCallbackMarshal marshal, ilvopointer data,
                            IlvoDestroyNotify destroy);
void rux_input_remove(ilvouint input_handler_id);

ILVO_END_DECLS

#endif /* RUX_MAIN_H */
