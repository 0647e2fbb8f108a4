/* Events: the records every X event is translated into, the queue they
 * wait in, the main-loop source that hands them to the program's event
 * handler, client messages, and watches on file descriptors.
 *
 * NoxEvent is a plain union that callers may build on the stack: every
 * variant begins with the type, the window and the send-event flag, so
 * those three can be read through any variant.  An event that came from
 * the queue (nox_event_get, nox_event_copy) holds one reference on its
 * window, and on what its variant points at (a crossing event's subwindow,
 * a drag event's context); its key text is its own.  nox_event_free gives
 * all of that back. */
#ifndef NOX_EVENTS_H
#define NOX_EVENTS_H

#include "noxinput.h"
#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

typedef enum {
  NOX_NOTHING = -1,
  NOX_DELETE = 0,
  NOX_DESTROY = 1,
  NOX_EXPOSE = 2,
  NOX_MOTION_NOTIFY = 3,
  NOX_BUTTON_PRESS = 4,
  NOX_2BUTTON_PRESS = 5,
  NOX_3BUTTON_PRESS = 6,
  NOX_BUTTON_RELEASE = 7,
  NOX_KEY_PRESS = 8,
  NOX_KEY_RELEASE = 9,
  NOX_ENTER_NOTIFY = 10,
  NOX_LEAVE_NOTIFY = 11,
  NOX_FOCUS_CHANGE = 12,
  NOX_CONFIGURE = 13,
  NOX_MAP = 14,
  NOX_UNMAP = 15,
  NOX_PROPERTY_NOTIFY = 16,
  NOX_SELECTION_CLEAR = 17,
  NOX_SELECTION_REQUEST = 18,
  NOX_SELECTION_NOTIFY = 19,
  NOX_PROXIMITY_IN = 20,
  NOX_PROXIMITY_OUT = 21,
  NOX_DRAG_ENTER = 22,
  NOX_DRAG_LEAVE = 23,
  NOX_DRAG_MOTION = 24,
  NOX_DRAG_STATUS = 25,
  NOX_DROP_START = 26,
  NOX_DROP_FINISHED = 27,
  NOX_CLIENT_EVENT = 28,
  NOX_VISIBILITY_NOTIFY = 29,
  NOX_NO_EXPOSE = 30
} NoxEventType;

typedef enum {
  NOX_VISIBILITY_UNOBSCURED = 0,
  NOX_VISIBILITY_PARTIAL = 1,
  NOX_VISIBILITY_FULLY_OBSCURED = 2
} NoxVisibilityState;

typedef enum {
  NOX_CROSSING_NORMAL = 0,
  NOX_CROSSING_GRAB = 1,
  NOX_CROSSING_UNGRAB = 2
} NoxCrossingMode;

typedef enum {
  NOX_NOTIFY_ANCESTOR = 0,
  NOX_NOTIFY_VIRTUAL = 1,
  NOX_NOTIFY_INFERIOR = 2,
  NOX_NOTIFY_NONLINEAR = 3,
  NOX_NOTIFY_NONLINEAR_VIRTUAL = 4,
  NOX_NOTIFY_UNKNOWN = 5
} NoxNotifyType;

typedef enum { NOX_PROPERTY_NEW_VALUE = 0, NOX_PROPERTY_DELETE = 1 } NoxPropertyState;

/* The conditions a descriptor watch waits for. */
typedef enum {
  NOX_INPUT_READ = 1 << 0,
  NOX_INPUT_WRITE = 1 << 1,
  NOX_INPUT_EXCEPTION = 1 << 2
} NoxInputCondition;

/* The record of one drag (drag and drop); events only point at it. */
struct _NoxDragContext;

/* The common prefix.  NOX_NOTHING, NOX_DELETE, NOX_DESTROY, NOX_MAP and
 * NOX_UNMAP carry nothing else. */
typedef struct _NoxEventAny NoxEventAny;
struct _NoxEventAny {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event; /* non-zero when another client sent the X event */
};

typedef struct _NoxEventExpose NoxEventExpose;
struct _NoxEventExpose {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  NoxRectangle area;
  ilvoint count; /* exposures of the window that still follow */
};

typedef struct _NoxEventNoExpose NoxEventNoExpose;
struct _NoxEventNoExpose {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
};

typedef struct _NoxEventVisibility NoxEventVisibility;
struct _NoxEventVisibility {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  NoxVisibilityState state;
};

/* Pointer positions are relative to the window, the root positions to the
 * root window; time is the server's, in milliseconds. */
typedef struct _NoxEventMotion NoxEventMotion;
struct _NoxEventMotion {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  ilvouint32 time;
  ilvodouble x;
  ilvodouble y;
  ilvodouble pressure;
  ilvodouble xtilt;
  ilvodouble ytilt;
  ilvouint state; /* NoxModifierType bits */
  ilvoint16 is_hint;
  NoxInputSource source;
  ilvouint32 deviceid;
  ilvodouble x_root;
  ilvodouble y_root;
};

typedef struct _NoxEventButton NoxEventButton;
struct _NoxEventButton {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  ilvouint32 time;
  ilvodouble x;
  ilvodouble y;
  ilvodouble pressure;
  ilvodouble xtilt;
  ilvodouble ytilt;
  ilvouint state;
  ilvouint button; /* 1 is the first button */
  NoxInputSource source;
  ilvouint32 deviceid;
  ilvodouble x_root;
  ilvodouble y_root;
};

typedef struct _NoxEventKey NoxEventKey;
struct _NoxEventKey {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  ilvouint32 time;
  ilvouint state;
  ilvouint keyval;  /* the key symbol */
  ilvoint length;   /* bytes of string without its terminator */
  ilvochar *string; /* the key's text, or NULL */
};

typedef struct _NoxEventCrossing NoxEventCrossing;
struct _NoxEventCrossing {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  NoxWindow *subwindow; /* the child crossed, or NULL */
  ilvouint32 time;
  ilvodouble x;
  ilvodouble y;
  ilvodouble x_root;
  ilvodouble y_root;
  NoxCrossingMode mode;
  NoxNotifyType detail;
  ilvoboolean focus;
  ilvouint state;
};

typedef struct _NoxEventFocus NoxEventFocus;
struct _NoxEventFocus {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  ilvoint16 in; /* TRUE for focus in */
};

typedef struct _NoxEventConfigure NoxEventConfigure;
struct _NoxEventConfigure {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  ilvoint16 x;
  ilvoint16 y;
  ilvoint16 width;
  ilvoint16 height;
};

typedef struct _NoxEventProperty NoxEventProperty;
struct _NoxEventProperty {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  NoxAtom atom;
  ilvouint32 time;
  ilvouint state; /* NoxPropertyState */
};

typedef struct _NoxEventSelection NoxEventSelection;
struct _NoxEventSelection {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  NoxAtom selection;
  NoxAtom target;
  NoxAtom property;
  ilvouint32 requestor; /* the X window asking for the selection */
  ilvouint32 time;
};

/* Only an input-device back end makes proximity events. */
typedef struct _NoxEventProximity NoxEventProximity;
struct _NoxEventProximity {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  ilvouint32 time;
  NoxInputSource source;
  ilvouint32 deviceid;
};

/* A client message carries 20 bytes, read as bytes, 16-bit or 32-bit items
 * as data_format says.  Format-32 items are 32 bits here, whatever the
 * size of a long. */
typedef struct _NoxEventClient NoxEventClient;
struct _NoxEventClient {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  NoxAtom message_type;
  ilvouint16 data_format;
  union {
    ilvochar b[20];
    ilvoint16 s[10];
    ilvouint32 l[5];
  } data;
};

/* Made by the drag-and-drop protocols. */
typedef struct _NoxEventDND NoxEventDND;
struct _NoxEventDND {
  NoxEventType type;
  NoxWindow *window;
  ilvoint8 send_event;
  struct _NoxDragContext *context;
  ilvouint32 time;
  ilvoint16 x_root;
  ilvoint16 y_root;
};

union _NoxEvent {
  NoxEventType type;
  NoxEventAny any;
  NoxEventExpose expose;
  NoxEventNoExpose no_expose;
  NoxEventVisibility visibility;
  NoxEventMotion motion;
  NoxEventButton button;
  NoxEventKey key;
  NoxEventCrossing crossing;
  NoxEventFocus focus_change;
  NoxEventConfigure configure;
  NoxEventProperty property;
  NoxEventSelection selection;
  NoxEventProximity proximity;
  NoxEventClient client;
  NoxEventDND dnd;
};

/* The program's event handler; the event stays the caller's. */
typedef void (*NoxEventFunc)(NoxEvent *event, ilvopointer data);
/* A descriptor watch's function: its data, the descriptor and the
 * conditions it is in. */
typedef void (*NoxInputFunction)(ilvopointer data, ilvoint source, NoxInputCondition condition);

/* The queue. */

/* TRUE when an event is ready, in the queue or on the connection. */
ilvoboolean nox_events_pending(void);
/* The next event, read and translated from the connection as needed;
 * NULL when none is there (it does not wait).  Free it with
 * nox_event_free. */
NoxEvent *nox_event_get(void);
/* A copy of the next queued event, which stays queued; NULL when none is
 * queued.  The connection is not read. */
NoxEvent *nox_event_peek(void);
/* Queues a copy of the event after those already queued. */
void nox_event_put(NoxEvent *event);
NoxEvent *nox_event_copy(NoxEvent *event);
/* Frees an event of nox_event_get, nox_event_peek or nox_event_copy. */
void nox_event_free(NoxEvent *event);

/* The one handler the event source calls, with each event in turn.  The
 * previous handler's notify runs with its data. */
void nox_event_handler_set(NoxEventFunc func, ilvopointer data, IlvoDestroyNotify notify);

/* Waits for the server's answer to a copy made with graphics exposures on:
 * a new NOX_EXPOSE event for an area it could not copy, or NULL when all
 * of it was copied. */
NoxEvent *nox_event_get_graphics_expose(NoxWindow *window);

/* The server time of an event, 0 (the current time) for types that carry
 * none and for NULL. */
ilvouint32 nox_event_get_time(NoxEvent *event);

/* Translation, as the queue does it: fills the event (type NOX_NOTHING,
 * window NULL on entry) from the X event.  TRUE when it is to be
 * delivered; when FALSE the caller frees it. */
ilvoboolean nox_event_translate(NoxEvent *event, XEvent *xevent);
/* Merges the exposures of the window that are queued behind the X expose
 * event into it, queueing a second NOX_EXPOSE when two areas stay apart.
 * It never waits for exposures still to come. */
void nox_compress_exposures(XEvent *xevent, NoxWindow *window);

/* Client messages. */

/* Runs for the X client messages of that type before they are translated;
 * only the filter added last for a type runs.  There is no removal. */
void nox_add_client_message_filter(NoxAtom message_type, NoxFilterFunc func, ilvopointer data);
/* The filter of WM_PROTOCOLS: WM_DELETE_WINDOW becomes NOX_DELETE, every
 * other protocol message is dropped. */
NoxFilterReturn nox_wm_protocols_filter(XEvent *xevent, NoxEvent *event, ilvopointer data);
/* Sends the NOX_CLIENT_EVENT to the X window; TRUE when the server took it
 * without an error. */
ilvoboolean nox_event_send_client_message(NoxEvent *event, ilvouint32 xid);
/* Sends it to every client window of the screen (windows with WM_STATE,
 * and children of the root that have none below them). */
void nox_event_send_clientmessage_toall(NoxEvent *event);
/* The walk of the previous call below one window; TRUE when a client
 * window was found at or below it. */
ilvoboolean nox_event_send_client_message_to_all_recurse(XEvent *xev, ilvouint32 xid,
                                                         ilvouint level);

/* Descriptor watches: the function runs from the main loop while the
 * descriptor is in one of the conditions.  The answer is a tag for
 * nox_input_remove, which runs the destroy notifier. */
ilvoint nox_input_add_full(ilvoint source, NoxInputCondition condition, NoxInputFunction function,
                           ilvopointer data, IlvoDestroyNotify destroy);
ilvoint nox_input_add(ilvoint source, NoxInputCondition condition, NoxInputFunction function,
                      ilvopointer data);
void nox_input_remove(ilvoint tag);

ILVO_END_DECLS

#endif /* NOX_EVENTS_H */
