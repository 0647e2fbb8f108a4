/* Input devices: the device list, extension events of windows and the
 * pointer's motion history.
 *
 * The layer drives only the core pointer, which is always the one device
 * listed.  Extended devices (tablets: pressure, tilt, several pointers)
 * would come from a back end that fills nox_input_vtable; the layer calls
 * its hooks where such a device needs a say and does nothing where a hook
 * is empty.  Out of the box only the pointer-query slot is filled. */
#ifndef NOX_INPUT_H
#define NOX_INPUT_H

#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

/* The device id of the core pointer. */
#define NOX_CORE_POINTER 0xfedc

typedef enum {
  NOX_SOURCE_MOUSE = 0,
  NOX_SOURCE_PEN = 1,
  NOX_SOURCE_ERASER = 2,
  NOX_SOURCE_CURSOR = 3
} NoxInputSource;

typedef enum {
  NOX_MODE_DISABLED = 0,
  NOX_MODE_SCREEN = 1,
  NOX_MODE_WINDOW = 2
} NoxInputMode;

/* What a device axis reports. */
typedef enum {
  NOX_AXIS_IGNORE = 0,
  NOX_AXIS_X = 1,
  NOX_AXIS_Y = 2,
  NOX_AXIS_PRESSURE = 3,
  NOX_AXIS_XTILT = 4,
  NOX_AXIS_YTILT = 5,
  NOX_AXIS_LAST = 6
} NoxAxisUse;

/* Which devices send a window their events: none, all, or only those that
 * move a cursor of their own. */
typedef enum {
  NOX_EXTENSION_EVENTS_NONE = 0,
  NOX_EXTENSION_EVENTS_ALL = 1,
  NOX_EXTENSION_EVENTS_CURSOR = 2
} NoxExtensionMode;

/* The key value and modifiers a device's macro key stands for. */
typedef struct _NoxDeviceKey NoxDeviceKey;
struct _NoxDeviceKey {
  ilvouint keyval;
  NoxModifierType modifiers;
};

typedef struct _NoxDeviceInfo NoxDeviceInfo;
struct _NoxDeviceInfo {
  ilvouint32 deviceid;
  ilvochar *name;
  NoxInputSource source;
  NoxInputMode mode;
  ilvoint has_cursor; /* TRUE when the device moves the visible cursor */
  ilvoint num_axes;
  NoxAxisUse *axes;   /* num_axes entries */
  ilvoint num_keys;
  NoxDeviceKey *keys; /* num_keys entries */
};

/* One sample of a device's motion history. */
typedef struct _NoxTimeCoord NoxTimeCoord;
struct _NoxTimeCoord {
  ilvouint32 time; /* server time */
  ilvodouble x;
  ilvodouble y;
  ilvodouble pressure;
  ilvodouble xtilt;
  ilvodouble ytilt;
};

/* The hooks of an input-device back end.  An empty slot means the back
 * end has nothing to say there. */
typedef struct _NoxInputVTable NoxInputVTable;
struct _NoxInputVTable {
  /* TRUE when the device's mode changed. */
  ilvoint (*set_mode)(ilvouint32 deviceid, NoxInputMode mode);
  void (*set_axes)(ilvouint32 deviceid, NoxAxisUse *axes);
  void (*set_key)(ilvouint32 deviceid, ilvouint index, ilvouint keyval,
                  NoxModifierType modifiers);
  /* A new array of *nevents_return samples, or NULL. */
  NoxTimeCoord *(*motion_events)(NoxWindow *window, ilvouint32 deviceid, ilvouint32 start,
                                 ilvouint32 stop, ilvoint *nevents_return);
  void (*get_pointer)(NoxWindow *window, ilvouint32 deviceid, ilvodouble *x, ilvodouble *y,
                      ilvodouble *pressure, ilvodouble *xtilt, ilvodouble *ytilt,
                      NoxModifierType *mask);
  /* Non-zero when the back end made the grab itself. */
  ilvoint (*grab_pointer)(NoxWindow *window, ilvoint owner_events, NoxEventMask event_mask,
                          NoxWindow *confine_to, ilvouint32 time);
  void (*ungrab_pointer)(ilvouint32 time);
  /* Seen by the event translation for windows with extension events. */
  void (*configure_event)(XConfigureEvent *xevent, NoxWindow *window);
  void (*enter_event)(XCrossingEvent *xevent, NoxWindow *window);
  /* Fills the event; TRUE when it is to be delivered. */
  ilvoint (*other_event)(NoxEvent *event, XEvent *xevent, NoxWindow *window);
  /* For X events that name no window: negative when not handled, else
   * the translation's result. */
  ilvoint (*window_none_event)(NoxEvent *event, XEvent *xevent);
  ilvoint (*enable_window)(NoxWindow *window, NoxDeviceInfo *device);
  ilvoint (*disable_window)(NoxWindow *window, NoxDeviceInfo *device);
};

extern NoxInputVTable nox_input_vtable;

/* The devices, core pointer first; the list and its records belong to the
 * layer. */
IlvoList *nox_input_list_devices(void);
void nox_input_set_source(ilvouint32 deviceid, NoxInputSource source);
/* FALSE when the mode did not change; the core pointer's never does. */
ilvoboolean nox_input_set_mode(ilvouint32 deviceid, NoxInputMode mode);
void nox_input_set_axes(ilvouint32 deviceid, NoxAxisUse *axes);
void nox_input_set_key(ilvouint32 deviceid, ilvouint index, ilvouint keyval,
                       NoxModifierType modifiers);

/* The device's motion between two server times over the window: a new
 * array (free it with ilvo_free) of *nevents_return samples, or NULL when
 * the server keeps no history. */
NoxTimeCoord *nox_input_motion_events(NoxWindow *window, ilvouint32 deviceid,
                                      ilvouint32 start, ilvouint32 stop,
                                      ilvoint *nevents_return);
/* Where the device points in the window; out pointers may be NULL.  The
 * core pointer reports pressure 0.5 and no tilt. */
void nox_input_window_get_pointer(NoxWindow *window, ilvouint32 deviceid, ilvodouble *x,
                                  ilvodouble *y, ilvodouble *pressure, ilvodouble *xtilt,
                                  ilvodouble *ytilt, NoxModifierType *mask);

/* Asks for the devices' events on the window, as mode allows; a zero mask
 * or NOX_EXTENSION_EVENTS_NONE stops them.  Asking again replaces the
 * earlier mask and mode. */
void nox_input_set_extension_events(NoxWindow *window, ilvoint mask, NoxExtensionMode mode);
/* Forgets the extension events of a window that is being destroyed. */
void nox_input_window_destroy(NoxWindow *window);

ILVO_END_DECLS

#endif /* NOX_INPUT_H */
