/* Windows, pixmaps and the window-id table.
 *
 * Every X window the program deals with has one reference-counted record
 * behind its NoxWindow handle: the windows made here, the root window
 * (nox_root_parent), windows of other clients wrapped as foreign windows,
 * and pixmaps and bitmaps, which are windows of the pixmap type.  A table
 * from X ids to records lets an incoming event find its window.
 *
 * A window lives from nox_window_new (two references: the caller's and the
 * id table's) until the caller has dropped its reference (nox_window_destroy
 * does that) and the server's DestroyNotify has taken it out of the table.
 * Once destroyed, every operation on it does nothing and answers 0, NULL or
 * FALSE; the few calls that read stored values say so. */
#ifndef NOX_WINDOW_H
#define NOX_WINDOW_H

#include "noxtypes.h"

ILVO_BEGIN_DECLS

/* Pixmaps and bitmaps share the window record; drawing calls take any of
 * the three. */
typedef NoxWindow NoxPixmap;
typedef NoxWindow NoxBitmap;
typedef NoxWindow NoxDrawable;

/* Records of other facilities that window calls take by pointer. */
typedef struct _NoxGC NoxGC;
typedef union _NoxEvent NoxEvent;

/* A pointer cursor (noxcursor.h). */
typedef struct _NoxCursor NoxCursor;

typedef enum {
  NOX_WINDOW_ROOT = 0,
  NOX_WINDOW_TOPLEVEL = 1,
  NOX_WINDOW_CHILD = 2,
  /* A top-level window transient for the root. */
  NOX_WINDOW_DIALOG = 3,
  /* A pop-up: override-redirect with save-under, always on the root. */
  NOX_WINDOW_TEMP = 4,
  NOX_WINDOW_PIXMAP = 5,
  NOX_WINDOW_FOREIGN = 6
} NoxWindowType;

typedef enum { NOX_INPUT_OUTPUT = 0, NOX_INPUT_ONLY = 1 } NoxWindowClass;

/* The optional fields of NoxWindowAttr; bit value 1 has no meaning. */
typedef enum {
  NOX_WA_TITLE = 1 << 1,
  NOX_WA_X = 1 << 2,
  NOX_WA_Y = 1 << 3,
  NOX_WA_CURSOR = 1 << 4,
  NOX_WA_COLORMAP = 1 << 5,
  NOX_WA_VISUAL = 1 << 6,
  NOX_WA_WMCLASS = 1 << 7,
  NOX_WA_NOREDIR = 1 << 8
} NoxWindowAttributesType;

/* The layer's event mask: bit i + 1 stands for entry i of
 * nox_event_mask_table.  Bit value 1 has no meaning. */
typedef enum {
  NOX_EXPOSURE_MASK = 1 << 1,
  NOX_POINTER_MOTION_MASK = 1 << 2,
  NOX_POINTER_MOTION_HINT_MASK = 1 << 3,
  NOX_BUTTON_MOTION_MASK = 1 << 4,
  NOX_BUTTON1_MOTION_MASK = 1 << 5,
  NOX_BUTTON2_MOTION_MASK = 1 << 6,
  NOX_BUTTON3_MOTION_MASK = 1 << 7,
  NOX_BUTTON_PRESS_MASK = 1 << 8,
  NOX_BUTTON_RELEASE_MASK = 1 << 9,
  NOX_KEY_PRESS_MASK = 1 << 10,
  NOX_KEY_RELEASE_MASK = 1 << 11,
  NOX_ENTER_NOTIFY_MASK = 1 << 12,
  NOX_LEAVE_NOTIFY_MASK = 1 << 13,
  NOX_FOCUS_CHANGE_MASK = 1 << 14,
  NOX_STRUCTURE_MASK = 1 << 15,
  NOX_PROPERTY_CHANGE_MASK = 1 << 16,
  NOX_VISIBILITY_NOTIFY_MASK = 1 << 17,
  NOX_PROXIMITY_IN_MASK = 1 << 18,
  NOX_PROXIMITY_OUT_MASK = 1 << 19,
  NOX_SUBSTRUCTURE_MASK = 1 << 20,
  NOX_ALL_EVENTS_MASK = 0xFFFFF
} NoxEventMask;

/* The X event masks of the layer's event-mask bits, and their number (20).
 * The proximity entries are 0: only input devices report proximity. */
extern const ilvoint nox_event_mask_table[];
extern const ilvoint nox_nevent_masks;

/* The X state bits of pointer and key events. */
typedef enum {
  NOX_SHIFT_MASK = 1 << 0,
  NOX_LOCK_MASK = 1 << 1,
  NOX_CONTROL_MASK = 1 << 2,
  NOX_MOD1_MASK = 1 << 3,
  NOX_MOD2_MASK = 1 << 4,
  NOX_MOD3_MASK = 1 << 5,
  NOX_MOD4_MASK = 1 << 6,
  NOX_MOD5_MASK = 1 << 7,
  NOX_BUTTON1_MASK = 1 << 8,
  NOX_BUTTON2_MASK = 1 << 9,
  NOX_BUTTON3_MASK = 1 << 10,
  NOX_BUTTON4_MASK = 1 << 11,
  NOX_BUTTON5_MASK = 1 << 12,
  NOX_RELEASE_MASK = 1 << 13,
  NOX_MODIFIER_MASK = 0x3fff
} NoxModifierType;

/* What an event filter answers: go on, deliver the NoxEvent the filter
 * filled in, or drop the event. */
typedef enum {
  NOX_FILTER_CONTINUE = 0,
  NOX_FILTER_TRANSLATE = 1,
  NOX_FILTER_REMOVE = 2
} NoxFilterReturn;

/* Sees each X event of its window (or of windows without a record) before
 * translation, with the event being built and the filter's data. */
typedef NoxFilterReturn (*NoxFilterFunc)(XEvent *xevent, NoxEvent *event, ilvopointer data);

/* The creation record of nox_window_new.  Fields whose NoxWindowAttributesType
 * bit is absent are not read; width and height below 1 become 1. */
typedef struct _NoxWindowAttr NoxWindowAttr;
struct _NoxWindowAttr {
  ilvochar *title;         /* NOX_WA_TITLE; else the program name */
  ilvoint event_mask;      /* NoxEventMask */
  ilvoint16 x, y;          /* NOX_WA_X, NOX_WA_Y; else 0 */
  ilvoint16 width, height;
  NoxWindowClass wclass;
  NoxVisual *visual;       /* NOX_WA_VISUAL; else the system visual */
  NoxColormap *colormap;   /* NOX_WA_COLORMAP */
  NoxWindowType window_type;
  NoxCursor *cursor;       /* NOX_WA_CURSOR; else the parent's */
  ilvochar *wmclass_name;  /* NOX_WA_WMCLASS; else no class hint */
  ilvochar *wmclass_class;
  ilvoboolean override_redirect; /* NOX_WA_NOREDIR */
};

/* Size hints for the window manager. */
typedef struct _NoxGeometry NoxGeometry;
struct _NoxGeometry {
  ilvoint min_width;
  ilvoint min_height;
  ilvoint max_width;
  ilvoint max_height;
  ilvoint base_width;
  ilvoint base_height;
  ilvoint width_inc;
  ilvoint height_inc;
  ilvodouble min_aspect;
  ilvodouble max_aspect;
};

typedef enum {
  NOX_HINT_POS = 1 << 0,
  NOX_HINT_MIN_SIZE = 1 << 1,
  NOX_HINT_MAX_SIZE = 1 << 2,
  NOX_HINT_BASE_SIZE = 1 << 3,
  NOX_HINT_ASPECT = 1 << 4,
  NOX_HINT_RESIZE_INC = 1 << 5
} NoxWindowHints;

/* Window-manager decorations and functions (the Motif hints).  ALL
 * together with other bits means all but those. */
typedef enum {
  NOX_DECOR_ALL = 1 << 0,
  NOX_DECOR_BORDER = 1 << 1,
  NOX_DECOR_RESIZEH = 1 << 2,
  NOX_DECOR_TITLE = 1 << 3,
  NOX_DECOR_MENU = 1 << 4,
  NOX_DECOR_MINIMIZE = 1 << 5,
  NOX_DECOR_MAXIMIZE = 1 << 6
} NoxWMDecoration;

typedef enum {
  NOX_FUNC_ALL = 1 << 0,
  NOX_FUNC_RESIZE = 1 << 1,
  NOX_FUNC_MOVE = 1 << 2,
  NOX_FUNC_MINIMIZE = 1 << 3,
  NOX_FUNC_MAXIMIZE = 1 << 4,
  NOX_FUNC_CLOSE = 1 << 5
} NoxWMFunction;

/* Creation and lifetime. */

/* A new window with two references; NULL parent means the root.  NULL when
 * the attributes are missing or the parent is destroyed.  Top-level, dialog
 * and pop-up windows are placed on the root and get the window-manager
 * properties: protocols, size and WM hints, client leader, title and,
 * with NOX_WA_WMCLASS, the class hint. */
NoxWindow *nox_window_new(NoxWindow *parent, NoxWindowAttr *attributes,
                          ilvoint attributes_mask);
/* Wraps a window of another client; NULL when it does not exist. */
NoxWindow *nox_window_foreign_new(ilvouint32 anid);
/* Destroys the window and its children and drops the caller's reference.
 * A foreign window is not destroyed but unmapped, handed back to the root
 * and asked to close with WM_DELETE_WINDOW. */
void nox_window_destroy(NoxWindow *window);
NoxWindow *nox_window_ref(NoxWindow *window);
void nox_window_unref(NoxWindow *window);
/* For the event translation, on the window's DestroyNotify: the record
 * leaves the id table, whose reference is dropped.  A foreign window is
 * marked destroyed; any other that was not warns. */
void nox_window_destroy_notify(NoxWindow *window);

/* The id table: X ids of windows, pixmaps and fonts to their records.  The
 * key is the id stored inside the registered record. */
void nox_xid_table_insert(ilvouint32 *xid, ilvopointer data);
void nox_xid_table_remove(ilvouint32 xid);
/* The record registered under the id, or NULL. */
ilvopointer nox_xid_table_lookup(ilvouint32 xid);

/* Mapping and stacking. */
void nox_window_show(NoxWindow *window);
void nox_window_hide(NoxWindow *window);
void nox_window_withdraw(NoxWindow *window);
void nox_window_raise(NoxWindow *window);
void nox_window_lower(NoxWindow *window);

/* Position and size.  A child window stores the new values at once; the
 * others learn them from the server's ConfigureNotify. */
void nox_window_move(NoxWindow *window, ilvoint x, ilvoint y);
void nox_window_resize(NoxWindow *window, ilvoint width, ilvoint height);
void nox_window_move_resize(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                            ilvoint height);
/* NULL new parent means the root. */
void nox_window_reparent(NoxWindow *window, NoxWindow *new_parent, ilvoint x, ilvoint y);

/* Clearing to the background and copying pixels. */
void nox_window_clear(NoxWindow *window);
void nox_window_clear_area(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                           ilvoint height);
/* As nox_window_clear_area, with expose events for the area. */
void nox_window_clear_area_e(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                             ilvoint height);
/* NULL source means the window itself. */
void nox_window_copy_area(NoxWindow *window, NoxGC *gc, ilvoint x, ilvoint y,
                          NoxWindow *source_window, ilvoint source_x, ilvoint source_y,
                          ilvoint width, ilvoint height);

/* The owner's pointer; also on destroyed windows. */
void nox_window_set_user_data(NoxWindow *window, ilvopointer user_data);
void nox_window_get_user_data(NoxWindow *window, ilvopointer *data);

/* Window-manager hints and properties. */
void nox_window_set_hints(NoxWindow *window, ilvoint x, ilvoint y, ilvoint min_width,
                          ilvoint min_height, ilvoint max_width, ilvoint max_height,
                          ilvoint flags);
void nox_window_set_geometry_hints(NoxWindow *window, NoxGeometry *geometry,
                                   NoxWindowHints geom_mask);
void nox_window_set_title(NoxWindow *window, const ilvochar *title);
/* NULL removes the role. */
void nox_window_set_role(NoxWindow *window, const ilvochar *role);
void nox_window_set_transient_for(NoxWindow *window, NoxWindow *parent);
/* Any argument may be NULL: only the given ones are set. */
void nox_window_set_icon(NoxWindow *window, NoxWindow *icon_window, NoxPixmap *pixmap,
                         NoxBitmap *mask);
void nox_window_set_icon_name(NoxWindow *window, const ilvochar *name);
void nox_window_set_group(NoxWindow *window, NoxWindow *leader);
/* Replace the decorations or the functions of the window's Motif hints and
 * keep the rest. */
void nox_window_set_decorations(NoxWindow *window, NoxWMDecoration decorations);
void nox_window_set_functions(NoxWindow *window, NoxWMFunction functions);
void nox_window_set_override_redirect(NoxWindow *window, ilvoboolean override_redirect);

/* Background, cursor and colour map. */
void nox_window_set_background(NoxWindow *window, NoxColor *color);
/* TRUE parent_relative takes the parent's background; else the pixmap, or
 * none for NULL. */
void nox_window_set_back_pixmap(NoxWindow *window, NoxPixmap *pixmap,
                                ilvoint parent_relative);
/* NULL takes the parent's cursor. */
void nox_window_set_cursor(NoxWindow *window, NoxCursor *cursor);
void nox_window_set_colormap(NoxWindow *window, NoxColormap *colormap);
/* Lists the window in its top level's WM_COLORMAP_WINDOWS, once. */
void nox_window_add_colormap_windows(NoxWindow *window);

/* Queries.  Out pointers may be NULL. */

/* From the server; NULL window means the root. */
void nox_window_get_geometry(NoxWindow *window, ilvoint *x, ilvoint *y, ilvoint *width,
                             ilvoint *height, ilvoint *depth);
/* The stored values, also of destroyed windows. */
void nox_window_get_position(NoxWindow *window, ilvoint *x, ilvoint *y);
void nox_window_get_size(NoxWindow *window, ilvoint *width, ilvoint *height);
NoxVisual *nox_window_get_visual(NoxWindow *window);
NoxColormap *nox_window_get_colormap(NoxWindow *window);
/* -1 for NULL. */
NoxWindowType nox_window_get_type(NoxWindow *window);
/* The window's origin on the root; non-zero on success. */
ilvoint nox_window_get_origin(NoxWindow *window, ilvoint *x, ilvoint *y);
/* The origin relative to the virtual desktop the window manager keeps the
 * window on (the root origin without one). */
ilvoboolean nox_window_get_deskrelative_origin(NoxWindow *window, ilvoint *x, ilvoint *y);
/* The position of the top level's window-manager frame on the root. */
void nox_window_get_root_origin(NoxWindow *window, ilvoint *x, ilvoint *y);
/* The registered child under the pointer, or NULL; NULL window means the
 * root.  x, y relative to the window. */
NoxWindow *nox_window_get_pointer(NoxWindow *window, ilvoint *x, ilvoint *y,
                                  NoxModifierType *mask);
/* The registered window deepest under the pointer, or NULL with -1, -1. */
NoxWindow *nox_window_at_pointer(ilvoint *win_x, ilvoint *win_y);
NoxWindow *nox_window_get_parent(NoxWindow *window);
/* The first ancestor-or-self that is not a child window. */
NoxWindow *nox_window_get_toplevel(NoxWindow *window);
/* New lists: the registered X children, topmost first; the windows made
 * on the root. */
IlvoList *nox_window_get_children(NoxWindow *window);
IlvoList *nox_window_get_toplevels(void);
/* The mapped flag, also of destroyed windows. */
ilvoboolean nox_window_is_visible(NoxWindow *window);
/* Mapped together with every ancestor below the root. */
ilvoboolean nox_window_is_viewable(NoxWindow *window);

/* Event masks and filters. */
NoxEventMask nox_window_get_events(NoxWindow *window);
/* Structure events are always selected. */
void nox_window_set_events(NoxWindow *window, NoxEventMask event_mask);
/* NULL window: the filters of X windows without a record.  A pair already
 * present is not added again. */
void nox_window_add_filter(NoxWindow *window, NoxFilterFunc function, ilvopointer data);
void nox_window_remove_filter(NoxWindow *window, NoxFilterFunc function, ilvopointer data);

/* Bounding shapes; nothing without the SHAPE extension. */
/* NULL mask removes the shape. */
void nox_window_shape_combine_mask(NoxWindow *window, NoxBitmap *shape_mask, ilvoint x,
                                   ilvoint y);
/* The shape becomes the union of the mapped children's shapes; merging
 * keeps the window's own shape in the union. */
void nox_window_set_child_shapes(NoxWindow *window);
void nox_window_merge_child_shapes(NoxWindow *window);

/* Static bit gravity on the window and static window gravity on its
 * children; FALSE when the server has no working static gravity. */
ilvoboolean nox_window_set_static_gravities(NoxWindow *window, ilvoboolean use_static);

/* Data kept with the record and destroyed with it. */
void nox_drawable_set_data(NoxDrawable *drawable, const ilvochar *key, ilvopointer data,
                           IlvoDestroyNotify destroy_func);

/* The X window under a point: x, y on the root, the windows in excludes
 * (X ids stored as pointers) skipped when excl_child is TRUE.  The first
 * looks below one window whose parent's origin is at bx, by; the second
 * below the root, and answers the root when nothing else is there. */
ilvouint32 nox_window_xid_at(ilvouint32 base, ilvoint bx, ilvoint by, ilvoint x, ilvoint y,
                             IlvoList *excludes, ilvoboolean excl_child);
ilvouint32 nox_window_xid_at_coords(ilvoint x, ilvoint y, IlvoList *excludes,
                                    ilvoboolean excl_child);

ILVO_END_DECLS

#endif /* NOX_WINDOW_H */
