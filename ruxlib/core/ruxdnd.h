/* Drag and drop between widgets and other clients.
 *
 * A drop site (rux_drag_dest_set) is found under the pointer while a drag
 * moves over its top-level window and hears "drag_motion", "drag_leave",
 * "drag_drop" and "drag_data_received".  With the RuxDestDefaults bits the
 * toolkit answers the source itself, highlights the site, fetches the data
 * and finishes the drop.  A proxy site forwards every drag to another
 * window instead.
 *
 * A drag source (rux_drag_source_set) starts a drag when one of its start
 * buttons is pressed and the pointer moves more than 3 pixels; a program
 * may also start one with rux_drag_begin.  The source hears "drag_begin",
 * "drag_data_get" (its handlers fill the data), "drag_data_delete" after a
 * move and "drag_end".  A drag that is refused slides its icon back to
 * where it started.
 *
 * Data moves through the selection transfers (ruxselection.h) by way of
 * invisible relay widgets that the toolkit keeps for the purpose. */
#ifndef RUX_DND_H
#define RUX_DND_H

#include <noxlib/nox.h>
#include <ruxlib/core/ruxselection.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

typedef enum {
  RUX_DEST_DEFAULT_MOTION = 1 << 0,    /* answer motion from the targets and actions */
  RUX_DEST_DEFAULT_HIGHLIGHT = 1 << 1, /* highlight while a matching drag is over it */
  RUX_DEST_DEFAULT_DROP = 1 << 2,      /* fetch the data on drop and finish the drop */
  RUX_DEST_DEFAULT_ALL = 0x07
} RuxDestDefaults;

/* Drop sites.  The table may be NULL; a site record set earlier is
 * replaced.  The top-level window is registered when it is realized. */
void rux_drag_dest_set(RuxWidget *widget, RuxDestDefaults flags, const RuxTargetEntry *targets,
                       ilvouint ntargets, NoxDragAction actions);
/* A site that hands every drag on to the proxy window, which speaks the
 * protocol; a NULL window sends it to the window under the pointer. */
void rux_drag_dest_set_proxy(RuxWidget *widget, NoxWindow *proxy_window, NoxDragProtocol protocol,
                             ilvoboolean use_coordinates);
void rux_drag_dest_unset(RuxWidget *widget);
/* The dispatcher's entry for DRAG_ENTER, DRAG_LEAVE, DRAG_MOTION and
 * DROP_START on the top-level window. */
void rux_drag_dest_handle_event(RuxWidget *toplevel, NoxEvent *event);
/* Fetches the dropped data in the target; "drag_data_received" follows. */
void rux_drag_get_data(RuxWidget *widget, NoxDragContext *context, NoxAtom target, ilvouint32 time);
/* Ends a drop; with del (after success) the source is first asked to
 * delete its data. */
void rux_drag_finish(NoxDragContext *context, ilvoboolean success, ilvoboolean del,
                     ilvouint32 time);
void rux_drag_highlight(RuxWidget *widget);
void rux_drag_unhighlight(RuxWidget *widget);

/* Drag sources.  start_button_mask holds NOX_BUTTON1_MASK ...
 * NOX_BUTTON5_MASK bits; the table may be NULL. */
void rux_drag_source_set(RuxWidget *widget, NoxModifierType start_button_mask,
                         const RuxTargetEntry *targets, ilvouint ntargets, NoxDragAction actions);
void rux_drag_source_unset(RuxWidget *widget);
/* The icon the source's drags show; the mask may be NULL. */
void rux_drag_source_set_icon(RuxWidget *widget, NoxColormap *colormap, NoxPixmap *pixmap,
                              NoxBitmap *mask);
/* Starts a drag from a realized widget; the event (or NULL) gives the
 * time, the modifiers that choose the action and the start position. */
NoxDragContext *rux_drag_begin(RuxWidget *widget, RuxTargetList *target_list, NoxDragAction actions,
                               ilvoint button, NoxEvent *event);
/* The widget the drag started from when this program started it, else
 * NULL. */
RuxWidget *rux_drag_get_source_widget(NoxDragContext *context);
/* Icons of a running drag.  A widget icon stays the caller's; a pixmap
 * icon is a window of the toolkit's, destroyed at the end. */
void rux_drag_set_icon_widget(NoxDragContext *context, RuxWidget *widget, ilvoint hot_x,
                              ilvoint hot_y);
void rux_drag_set_icon_pixmap(NoxDragContext *context, NoxColormap *colormap, NoxPixmap *pixmap,
                              NoxBitmap *mask, ilvoint hot_x, ilvoint hot_y);
void rux_drag_set_icon_default(NoxDragContext *context);
/* Replaces the built-in default icon. */
void rux_drag_set_default_icon(NoxColormap *colormap, NoxPixmap *pixmap, NoxBitmap *mask,
                               ilvoint hot_x, ilvoint hot_y);
/* The dispatcher's entry for DRAG_STATUS and DROP_FINISHED on a relay. */
void rux_drag_source_handle_event(RuxWidget *widget, NoxEvent *event);

ILVO_END_DECLS

#endif /* RUX_DND_H */
