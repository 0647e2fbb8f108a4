/* Drag and drop: the record of one drag, and the operations that speak the
 * Motif and XDND protocols and the root-window drop to other clients.
 *
 * One NoxDragContext serves either side of a drag.  The source side (this
 * process started the drag) makes it with nox_drag_begin, finds the window
 * under the pointer with nox_drag_find_window, moves with nox_drag_motion
 * and ends with nox_drag_drop or nox_drag_abort.  On the destination side
 * the layer makes the context when a peer's drag enters one of the
 * windows registered with nox_window_register_dnd, and delivers it in drag
 * events (NOX_DRAG_ENTER ... NOX_DROP_FINISHED); the program answers with
 * nox_drag_status, nox_drop_reply or nox_drop_finish.
 *
 * Contexts are reference-counted; every drag event holds a reference of
 * its own on its context. */
#ifndef NOX_DND_H
#define NOX_DND_H

#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

typedef enum {
  NOX_DRAG_PROTO_MOTIF = 0,
  NOX_DRAG_PROTO_XDND = 1,
  /* The root window, or a virtual-desktop window: no messages at all. */
  NOX_DRAG_PROTO_ROOTWIN = 2,
  NOX_DRAG_PROTO_NONE = 3
} NoxDragProtocol;

typedef enum {
  NOX_ACTION_DEFAULT = 1 << 0,
  NOX_ACTION_COPY = 1 << 1,
  NOX_ACTION_MOVE = 1 << 2,
  NOX_ACTION_LINK = 1 << 3,
  NOX_ACTION_PRIVATE = 1 << 4,
  NOX_ACTION_ASK = 1 << 5
} NoxDragAction;

typedef struct _NoxDragContext NoxDragContext;
struct _NoxDragContext {
  NoxDragProtocol protocol;
  ilvoint is_source;
  /* The window the drag came from; on the destination side a foreign
   * window when the source is another client.  One reference held. */
  NoxWindow *source_window;
  /* Source side: the window that takes the messages (an XDND proxy when
   * the target has one); destination side: the window the drag is over.
   * One reference held, or NULL. */
  NoxWindow *dest_window;
  IlvoList *targets; /* of NoxAtom (ILVO_UINT_TO_POINTER), the source's order */
  NoxDragAction actions;
  NoxDragAction suggested_action;
  NoxDragAction action; /* the destination's choice; 0 refuses */
  ilvouint32 start_time;
};

/* Exported for compatibility; the operations below never read them. */
typedef struct _NoxDndCursorInfo NoxDndCursorInfo;
struct _NoxDndCursorInfo {
  ilvouint32 reserved[7];
};
typedef struct _NoxDndGlobals NoxDndGlobals;
struct _NoxDndGlobals {
  ilvouint32 reserved1[7];
  NoxDndCursorInfo *cursorinfo;
  ilvouint32 reserved2[14];
};
extern NoxDndGlobals nox_dnd;
extern NoxDndCursorInfo nox_dnd_cursorinfo;

/* Start-up calls this: the receivers of both protocols begin to listen. */
void nox_dnd_init(void);

/* A new context with one reference, protocol MOTIF and nothing else set. */
NoxDragContext *nox_drag_context_new(void);
void nox_drag_context_ref(NoxDragContext *context);
void nox_drag_context_unref(NoxDragContext *context);

/* Source side. */

/* A new drag from the window offering the targets (a list of atoms, which
 * is copied). */
NoxDragContext *nox_drag_begin(NoxWindow *window, IlvoList *targets);
/* The X window that takes drop messages for the X window, and the
 * protocol it speaks; 0 and NOX_DRAG_PROTO_NONE when it takes none. */
ilvouint32 nox_drag_get_protocol(ilvouint32 xid, NoxDragProtocol *protocol);
/* The destination under the root position (a new reference for the
 * caller, or NULL) and its protocol.  The drag window, when given, is the
 * drag's icon: the search looks through it. */
void nox_drag_find_window(NoxDragContext *context, NoxWindow *drag_window, ilvoint x_root,
                          ilvoint y_root, NoxWindow **dest_window, NoxDragProtocol *protocol);
/* Moves the drag to the root position over the destination (NULL for
 * none).  TRUE when nothing was sent because the destination has not yet
 * answered an earlier message. */
ilvoboolean nox_drag_motion(NoxDragContext *context, NoxWindow *dest_window,
                            NoxDragProtocol protocol, ilvoint x_root, ilvoint y_root,
                            NoxDragAction suggested_action, NoxDragAction possible_actions,
                            ilvouint32 time);
void nox_drag_drop(NoxDragContext *context, ilvouint32 time);
void nox_drag_abort(NoxDragContext *context, ilvouint32 time);

/* Destination side. */

/* Answers a motion with the chosen action (0 refuses). */
void nox_drag_status(NoxDragContext *context, NoxDragAction action, ilvouint32 time);
/* Answers a Motif drop; nothing for the other protocols. */
void nox_drop_reply(NoxDragContext *context, ilvoboolean ok, ilvouint32 time);
/* Tells an XDND source the drop is over; nothing for the other protocols. */
void nox_drop_finish(NoxDragContext *context, ilvoboolean success, ilvouint32 time);
/* Makes the top-level window a drop site for both protocols. */
void nox_window_register_dnd(NoxWindow *window);
/* The selection the dropped data is fetched through; 0 for the root
 * window's protocol. */
NoxAtom nox_drag_get_selection(NoxDragContext *context);

ILVO_END_DECLS

#endif /* NOX_DND_H */
