/* The widget: the base class of every visible element of the toolkit.
 *
 * A widget is an object with a name, a state, a style, the size it asked
 * for, the area it was given, the X window it draws into, a parent and a
 * set of flags kept in the object's flag word.  A new widget is floating,
 * parent-less, invisible, unrealized and sensitive, with the allocation
 * {-1, -1, 1, 1}.  A container adopts it with rux_widget_set_parent, which
 * sinks the floating reference into the parent's, and lets it go with
 * rux_widget_unparent, which drops that reference again.
 *
 * Destruction runs in three steps: shutdown (leave the parent, hide,
 * unrealize, then "destroy" is emitted), the "destroy" class handler (drop
 * the grab, the selections and the style) and, when the last reference
 * goes, finalize (free the name and the keyed records). */
#ifndef RUX_WIDGET_H
#define RUX_WIDGET_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/object/ruxobject.h>
#include <ruxlib/object/ruxsignal.h>
#include <ruxlib/object/ruxadjustment.h>
#include <ruxlib/core/ruxaccelgroup.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxstyle.h>

ILVO_BEGIN_DECLS

/* Kept in the object's flag word, above RuxObject's own four bits. */
typedef enum {
  RUX_TOPLEVEL = 1 << 4,
  RUX_NO_WINDOW = 1 << 5,
  RUX_REALIZED = 1 << 6,
  RUX_MAPPED = 1 << 7,
  RUX_VISIBLE = 1 << 8,
  RUX_SENSITIVE = 1 << 9,
  RUX_PARENT_SENSITIVE = 1 << 10,
  RUX_CAN_FOCUS = 1 << 11,
  RUX_HAS_FOCUS = 1 << 12,
  RUX_CAN_DEFAULT = 1 << 13,
  RUX_HAS_DEFAULT = 1 << 14,
  RUX_HAS_GRAB = 1 << 15,
  RUX_RC_STYLE = 1 << 16,
  RUX_COMPOSITE_CHILD = 1 << 17,
  RUX_NO_REPARENT = 1 << 18, /* for subclasses; the widget base ignores it */
  RUX_APP_PAINTABLE = 1 << 19,
  RUX_RECEIVES_DEFAULT = 1 << 20
} RuxWidgetFlags;

/* Kept in the widget's private_flags. */
typedef enum {
  PRIVATE_RUX_USER_STYLE = 1 << 0,
  PRIVATE_RUX_REDRAW_PENDING = 1 << 1,
  PRIVATE_RUX_RESIZE_PENDING = 1 << 2,
  PRIVATE_RUX_RESIZE_NEEDED = 1 << 3,
  PRIVATE_RUX_LEAVE_PENDING = 1 << 4,
  PRIVATE_RUX_HAS_SHAPE_MASK = 1 << 5,
  PRIVATE_RUX_IN_REPARENT = 1 << 6,
  /* The widget and its descendants queue no redraws or clears. */
  PRIVATE_RUX_IS_OFFSCREEN = 1 << 7
} RuxPrivateFlags;

#define RUX_TYPE_WIDGET (rux_widget_get_type())
#define RUX_WIDGET(obj) RUX_CHECK_CAST((obj), RUX_TYPE_WIDGET, RuxWidget)
#define RUX_WIDGET_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_WIDGET, RuxWidgetClass)
#define RUX_IS_WIDGET(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_WIDGET)
#define RUX_IS_WIDGET_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_WIDGET)

#define RUX_WIDGET_TYPE(wid) (RUX_OBJECT_TYPE(wid))
#define RUX_WIDGET_STATE(wid) (RUX_WIDGET(wid)->state)
#define RUX_WIDGET_SAVED_STATE(wid) (RUX_WIDGET(wid)->saved_state)

#define RUX_WIDGET_FLAGS(wid) (RUX_OBJECT_FLAGS(wid))
#define RUX_WIDGET_TOPLEVEL(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_TOPLEVEL) != 0)
#define RUX_WIDGET_NO_WINDOW(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_NO_WINDOW) != 0)
#define RUX_WIDGET_REALIZED(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_REALIZED) != 0)
#define RUX_WIDGET_MAPPED(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_MAPPED) != 0)
#define RUX_WIDGET_VISIBLE(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_VISIBLE) != 0)
#define RUX_WIDGET_DRAWABLE(wid) (RUX_WIDGET_VISIBLE(wid) && RUX_WIDGET_MAPPED(wid))
#define RUX_WIDGET_SENSITIVE(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_SENSITIVE) != 0)
#define RUX_WIDGET_PARENT_SENSITIVE(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_PARENT_SENSITIVE) != 0)
#define RUX_WIDGET_IS_SENSITIVE(wid) \
  (RUX_WIDGET_SENSITIVE(wid) && RUX_WIDGET_PARENT_SENSITIVE(wid))
#define RUX_WIDGET_CAN_FOCUS(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_CAN_FOCUS) != 0)
#define RUX_WIDGET_HAS_FOCUS(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_HAS_FOCUS) != 0)
#define RUX_WIDGET_CAN_DEFAULT(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_CAN_DEFAULT) != 0)
#define RUX_WIDGET_HAS_DEFAULT(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_HAS_DEFAULT) != 0)
#define RUX_WIDGET_HAS_GRAB(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_HAS_GRAB) != 0)
#define RUX_WIDGET_RC_STYLE(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_RC_STYLE) != 0)
#define RUX_WIDGET_COMPOSITE_CHILD(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_COMPOSITE_CHILD) != 0)
#define RUX_WIDGET_APP_PAINTABLE(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_APP_PAINTABLE) != 0)
#define RUX_WIDGET_RECEIVES_DEFAULT(wid) ((RUX_WIDGET_FLAGS(wid) & RUX_RECEIVES_DEFAULT) != 0)
#define RUX_WIDGET_SET_FLAGS(wid, flag) \
  do {                                  \
    RUX_WIDGET_FLAGS(wid) |= (flag);    \
  } while (0)
#define RUX_WIDGET_UNSET_FLAGS(wid, flag) \
  do {                                    \
    RUX_WIDGET_FLAGS(wid) &= ~(flag);     \
  } while (0)

/* The private flags, for the toolkit's own widgets. */
#define RUX_PRIVATE_FLAGS(wid) (RUX_WIDGET(wid)->private_flags)
#define RUX_WIDGET_USER_STYLE(obj) ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_USER_STYLE) != 0)
#define RUX_CONTAINER_REDRAW_PENDING(obj) \
  ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_REDRAW_PENDING) != 0)
#define RUX_CONTAINER_RESIZE_PENDING(obj) \
  ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_RESIZE_PENDING) != 0)
#define RUX_WIDGET_RESIZE_NEEDED(obj) ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_RESIZE_NEEDED) != 0)
#define RUX_WIDGET_LEAVE_PENDING(obj) ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_LEAVE_PENDING) != 0)
#define RUX_WIDGET_HAS_SHAPE_MASK(obj) \
  ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_HAS_SHAPE_MASK) != 0)
#define RUX_WIDGET_IN_REPARENT(obj) ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_IN_REPARENT) != 0)
#define RUX_WIDGET_IS_OFFSCREEN(obj) ((RUX_PRIVATE_FLAGS(obj) & PRIVATE_RUX_IS_OFFSCREEN) != 0)
#define RUX_PRIVATE_SET_FLAG(obj, flag) \
  do {                                  \
    RUX_PRIVATE_FLAGS(obj) |= (flag);   \
  } while (0)
#define RUX_PRIVATE_UNSET_FLAG(obj, flag) \
  do {                                    \
    RUX_PRIVATE_FLAGS(obj) &= ~(flag);    \
  } while (0)

/* The names of the widget's keyed object data. */
#define RUX_WIDGET_KEY_AUX_INFO "rux-aux-info"
#define RUX_WIDGET_KEY_EVENT_MASK "rux-event-mask"
#define RUX_WIDGET_KEY_EXTENSION_EVENT_MODE "rux-extension-event-mode"
#define RUX_WIDGET_KEY_PARENT_WINDOW "rux-parent-window"
#define RUX_WIDGET_KEY_SAVED_DEFAULT_STYLE "rux-saved-default-style"
#define RUX_WIDGET_KEY_SHAPE_INFO "rux-shape-info"
#define RUX_WIDGET_KEY_COLORMAP "rux-colormap"
#define RUX_WIDGET_KEY_VISUAL "rux-visual"
#define RUX_WIDGET_KEY_RC_STYLE "rux-rc-style"
#define RUX_WIDGET_KEY_COMPOSITE_NAME "rux-composite-name"
#define RUX_WIDGET_KEY_DRAW_DATA "rux-draw-data"
#define RUX_WIDGET_KEY_DRAW_DATA_TMP "rux-draw-data-tmp"

#ifndef RUX_WIDGET_TYPE_DECLARED
#define RUX_WIDGET_TYPE_DECLARED
typedef struct _RuxWidget RuxWidget;
#endif
typedef struct _RuxWidgetClass RuxWidgetClass;
typedef struct _RuxRequisition RuxRequisition;
typedef struct _RuxAllocation RuxAllocation;
typedef struct _RuxWidgetAuxInfo RuxWidgetAuxInfo;
typedef struct _RuxWidgetShapeInfo RuxWidgetShapeInfo;
#ifndef RUX_SELECTION_DATA_TYPE_DECLARED
#define RUX_SELECTION_DATA_TYPE_DECLARED
typedef struct _RuxSelectionData RuxSelectionData;
#endif

/* Visits one widget; the data is the caller's. */
typedef void (*RuxCallback)(RuxWidget *widget, ilvopointer data);

struct _RuxRequisition {
  ilvoint16 width;
  ilvoint16 height;
};

/* For a widget with its own window, x and y place that window in its
 * parent window; for a RUX_NO_WINDOW widget, they place the widget in the
 * window it draws into. */
struct _RuxAllocation {
  ilvoint16 x;
  ilvoint16 y;
  ilvouint16 width;
  ilvouint16 height;
};

/* A forced position and size: x and y -1 and width and height 0 while
 * not forced. */
struct _RuxWidgetAuxInfo {
  ilvoint16 x;
  ilvoint16 y;
  ilvoint16 width;
  ilvoint16 height;
};

/* The widget holds a reference on the shape mask while the record keeps
 * it. */
struct _RuxWidgetShapeInfo {
  ilvoint16 offset_x;
  ilvoint16 offset_y;
  NoxBitmap *shape_mask;
};

struct _RuxWidget {
  RuxObject object;
  ilvouint16 private_flags; /* RuxPrivateFlags */
  ilvouint8 state;          /* RuxStateType it is drawn in */
  /* The state to return to when the widget becomes sensitive again. */
  ilvouint8 saved_state;
  /* Owned; NULL stands for the type name. */
  ilvochar *name;
  /* One reference held. */
  RuxStyle *style;
  RuxRequisition requisition;
  RuxAllocation allocation;
  /* Its own window, or for a RUX_NO_WINDOW widget a referenced borrowed
   * one; NULL while unrealized. */
  NoxWindow *window;
  RuxWidget *parent;
};

/* The slots of signals are their class handlers; the boolean ones answer
 * TRUE when they handled the event. */
struct _RuxWidgetClass {
  RuxObjectClass parent_class;

  /* Signal ids a subclass sets: emitted by rux_widget_activate and
   * rux_widget_set_scroll_adjustments. */
  ilvouint activate_signal;
  ilvouint set_scroll_adjustments_signal;

  void (*show)(RuxWidget *widget);
  void (*show_all)(RuxWidget *widget);
  void (*hide)(RuxWidget *widget);
  void (*hide_all)(RuxWidget *widget);
  void (*map)(RuxWidget *widget);
  void (*unmap)(RuxWidget *widget);
  void (*realize)(RuxWidget *widget);
  void (*unrealize)(RuxWidget *widget);
  void (*draw)(RuxWidget *widget, NoxRectangle *area);
  void (*draw_focus)(RuxWidget *widget);
  void (*draw_default)(RuxWidget *widget);
  void (*size_request)(RuxWidget *widget, RuxRequisition *requisition);
  void (*size_allocate)(RuxWidget *widget, RuxAllocation *allocation);
  void (*state_changed)(RuxWidget *widget, RuxStateType previous_state);
  void (*parent_set)(RuxWidget *widget, RuxWidget *previous_parent);
  void (*style_set)(RuxWidget *widget, RuxStyle *previous_style);

  /* The accelerator group is a RuxAccelGroup. */
  void (*add_accelerator)(RuxWidget *widget, ilvouint accel_signal_id, ilvopointer accel_group,
                          ilvouint accel_key, NoxModifierType accel_mods, ilvouint accel_flags);
  void (*remove_accelerator)(RuxWidget *widget, ilvopointer accel_group, ilvouint accel_key,
                             NoxModifierType accel_mods);

  void (*grab_focus)(RuxWidget *widget);

  ilvoint (*event)(RuxWidget *widget, NoxEvent *event);
  ilvoint (*button_press_event)(RuxWidget *widget, NoxEventButton *event);
  ilvoint (*button_release_event)(RuxWidget *widget, NoxEventButton *event);
  ilvoint (*motion_notify_event)(RuxWidget *widget, NoxEventMotion *event);
  ilvoint (*delete_event)(RuxWidget *widget, NoxEventAny *event);
  ilvoint (*destroy_event)(RuxWidget *widget, NoxEventAny *event);
  ilvoint (*expose_event)(RuxWidget *widget, NoxEventExpose *event);
  ilvoint (*key_press_event)(RuxWidget *widget, NoxEventKey *event);
  ilvoint (*key_release_event)(RuxWidget *widget, NoxEventKey *event);
  ilvoint (*enter_notify_event)(RuxWidget *widget, NoxEventCrossing *event);
  ilvoint (*leave_notify_event)(RuxWidget *widget, NoxEventCrossing *event);
  ilvoint (*configure_event)(RuxWidget *widget, NoxEventConfigure *event);
  ilvoint (*focus_in_event)(RuxWidget *widget, NoxEventFocus *event);
  ilvoint (*focus_out_event)(RuxWidget *widget, NoxEventFocus *event);
  ilvoint (*map_event)(RuxWidget *widget, NoxEventAny *event);
  ilvoint (*unmap_event)(RuxWidget *widget, NoxEventAny *event);
  ilvoint (*property_notify_event)(RuxWidget *widget, NoxEventProperty *event);
  ilvoint (*selection_clear_event)(RuxWidget *widget, NoxEventSelection *event);
  ilvoint (*selection_request_event)(RuxWidget *widget, NoxEventSelection *event);
  ilvoint (*selection_notify_event)(RuxWidget *widget, NoxEventSelection *event);
  ilvoint (*proximity_in_event)(RuxWidget *widget, NoxEventProximity *event);
  ilvoint (*proximity_out_event)(RuxWidget *widget, NoxEventProximity *event);
  ilvoint (*visibility_notify_event)(RuxWidget *widget, NoxEventVisibility *event);
  ilvoint (*client_event)(RuxWidget *widget, NoxEventClient *event);
  ilvoint (*no_expose_event)(RuxWidget *widget, NoxEventAny *event);

  void (*selection_get)(RuxWidget *widget, RuxSelectionData *selection_data, ilvouint info,
                        ilvouint time);
  void (*selection_received)(RuxWidget *widget, RuxSelectionData *selection_data,
                             ilvouint time);

  /* The context is the windowing layer's record of one drag. */
  void (*drag_begin)(RuxWidget *widget, struct _NoxDragContext *context);
  void (*drag_end)(RuxWidget *widget, struct _NoxDragContext *context);
  void (*drag_data_get)(RuxWidget *widget, struct _NoxDragContext *context,
                        RuxSelectionData *selection_data, ilvouint info, ilvouint time);
  void (*drag_data_delete)(RuxWidget *widget, struct _NoxDragContext *context);
  void (*drag_leave)(RuxWidget *widget, struct _NoxDragContext *context, ilvouint time);
  ilvoboolean (*drag_motion)(RuxWidget *widget, struct _NoxDragContext *context, ilvoint x,
                             ilvoint y, ilvouint time);
  ilvoboolean (*drag_drop)(RuxWidget *widget, struct _NoxDragContext *context, ilvoint x,
                           ilvoint y, ilvouint time);
  void (*drag_data_received)(RuxWidget *widget, struct _NoxDragContext *context, ilvoint x,
                             ilvoint y, RuxSelectionData *selection_data, ilvouint info,
                             ilvouint time);

  void (*debug_msg)(RuxWidget *widget, const ilvochar *string);

  /* For later extension. */
  RuxFunction pad1;
  RuxFunction pad2;
  RuxFunction pad3;
  RuxFunction pad4;
};

RuxType rux_widget_get_type(void);

/* A new floating widget of the type, with the name and value pairs (up to
 * a NULL name) set.  A bad pair is warned about and no argument is set;
 * the widget is constructed either way. */
RuxWidget *rux_widget_new(RuxType widget_type, const ilvochar *first_arg_name, ...);
RuxWidget *rux_widget_newv(RuxType type, ilvouint n_args, RuxArg *args);
void rux_widget_get(RuxWidget *widget, RuxArg *arg);
void rux_widget_getv(RuxWidget *widget, ilvouint n_args, RuxArg *args);
/* One bad pair sets none. */
void rux_widget_set(RuxWidget *widget, const ilvochar *first_arg_name, ...);
void rux_widget_setv(RuxWidget *widget, ilvouint n_args, RuxArg *args);
void rux_widget_ref(RuxWidget *widget);
void rux_widget_unref(RuxWidget *widget);
void rux_widget_destroy(RuxWidget *widget);
/* A ready-made "destroy" handler: stores NULL in *widget_pointer. */
void rux_widget_destroyed(RuxWidget *widget, RuxWidget **widget_pointer);

/* For containers: joining takes over the floating reference; leaving
 * drops the parent's reference, which may finalize the widget. */
void rux_widget_set_parent(RuxWidget *widget, RuxWidget *parent);
void rux_widget_unparent(RuxWidget *widget);
/* Moves the widget to another container; its windows survive when both
 * it and the new parent are realized. */
void rux_widget_reparent(RuxWidget *widget, RuxWidget *new_parent);

/* Showing, mapping and realizing.  Visible, realized and mapped are three
 * separate conditions: show and hide change the first, realize creates
 * the window resources, map shows them.  Mapping realizes first;
 * unrealizing a container unrealizes its children, so all of a subtree's
 * windows are gone when rux_widget_unrealize returns. */
void rux_widget_show(RuxWidget *widget);
/* For an unmapped top-level widget: shows it and runs the main loop until
 * its "map_event" arrived, or it was hidden or destroyed meanwhile. */
void rux_widget_show_now(RuxWidget *widget);
void rux_widget_hide(RuxWidget *widget);
/* Hides the widget and answers TRUE: a "delete_event" handler that keeps
 * the window. */
ilvoint rux_widget_hide_on_delete(RuxWidget *widget);
void rux_widget_show_all(RuxWidget *widget);
void rux_widget_hide_all(RuxWidget *widget);
void rux_widget_map(RuxWidget *widget);
void rux_widget_unmap(RuxWidget *widget);
void rux_widget_realize(RuxWidget *widget);
void rux_widget_unrealize(RuxWidget *widget);

/* Drawing.  Queued areas are drawn by one idle at RUX_PRIORITY_REDRAW,
 * after the resize idle; overlapping areas of a widget and of its queued
 * ancestors are merged first, so that each costs one "draw".  Areas are in
 * the coordinates of the window the widget draws into; a width or height
 * of -1 stands for the whole widget. */
void rux_widget_queue_draw_area(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width,
                                ilvoint height);
void rux_widget_queue_draw(RuxWidget *widget);
/* Clears the area to the background and redraws it. */
void rux_widget_queue_clear_area(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width,
                                 ilvoint height);
void rux_widget_queue_clear(RuxWidget *widget);
/* A NULL area stands for the whole widget. */
void rux_widget_draw(RuxWidget *widget, NoxRectangle *area);
void rux_widget_draw_focus(RuxWidget *widget);
void rux_widget_draw_default(RuxWidget *widget);

/* Size negotiation.  A widget reports the size it wants into its
 * requisition; its parent then gives it an allocation.  A forced size
 * (above 0) replaces the requisition, a forced position (other than -1)
 * the place the parent chose; -2 keeps the value stored before. */
void rux_widget_size_request(RuxWidget *widget, RuxRequisition *requisition);
void rux_widget_get_child_requisition(RuxWidget *widget, RuxRequisition *requisition);
void rux_widget_size_allocate(RuxWidget *widget, RuxAllocation *allocation);
void rux_widget_set_uposition(RuxWidget *widget, ilvoint x, ilvoint y);
void rux_widget_set_usize(RuxWidget *widget, ilvoint width, ilvoint height);
/* Hands a new layout to the nearest resize container. */
void rux_widget_queue_resize(RuxWidget *widget);

/* Names and state.  A widget without a name answers its type name.  A
 * widget is drawn RUX_STATE_INSENSITIVE exactly while it or an ancestor is
 * insensitive; it then keeps in saved_state the state it returns to.
 * State and sensitivity changes spread down the subtree, emitting
 * "state_changed" (with the old state) only where the state changed. */
void rux_widget_set_name(RuxWidget *widget, const ilvochar *name);
ilvochar *rux_widget_get_name(RuxWidget *widget);
void rux_widget_set_state(RuxWidget *widget, RuxStateType state);
void rux_widget_set_sensitive(RuxWidget *widget, ilvoboolean sensitive);
void rux_widget_set_app_paintable(RuxWidget *widget, ilvoboolean app_paintable);

/* Styles.  A widget starts with the style on top of the style stack (or
 * the default style); an explicit style (rux_widget_set_style) or one from
 * resource files replaces it, and the creation style is kept aside until
 * rux_widget_restore_default_style brings it back. */
void rux_widget_set_style(RuxWidget *widget, RuxStyle *style);
/* Looks up the resource-file style unless the widget has a style already
 * chosen. */
void rux_widget_ensure_style(RuxWidget *widget);
void rux_widget_set_rc_style(RuxWidget *widget);
void rux_widget_restore_default_style(RuxWidget *widget);
RuxStyle *rux_widget_get_style(RuxWidget *widget);
/* The widget takes over the caller's reference; the rc style is used by
 * the next resource-file lookup. */
void rux_widget_modify_style(RuxWidget *widget, RuxRcStyle *style);
/* Re-applies resource-file styles to the widget and its subtree. */
void rux_widget_reset_rc_styles(RuxWidget *widget);
void rux_widget_set_default_style(RuxStyle *style);
RuxStyle *rux_widget_get_default_style(void);
void rux_widget_push_style(RuxStyle *style);
void rux_widget_pop_style(void);

/* The names (or class names) from the top level down, joined with '.'.
 * Each out pointer may be NULL; the strings are new and the caller frees
 * them.  reversed_path is the same text backwards. */
void rux_widget_path(RuxWidget *widget, ilvouint *path_length, ilvochar **path,
                     ilvochar **path_reversed);
void rux_widget_class_path(RuxWidget *widget, ilvouint *path_length, ilvochar **path,
                           ilvochar **path_reversed);

/* Window settings, made before the widget is realized: the window its
 * window is created in, the event mask, the extension-event mode, the
 * colour map and the visual. */
void rux_widget_set_parent_window(RuxWidget *widget, NoxWindow *parent_window);
NoxWindow *rux_widget_get_parent_window(RuxWidget *widget);
void rux_widget_set_events(RuxWidget *widget, NoxEventMask events);
/* On a realized widget the window's mask grows by the given events. */
void rux_widget_add_events(RuxWidget *widget, NoxEventMask events);
NoxEventMask rux_widget_get_events(RuxWidget *widget);
void rux_widget_set_extension_events(RuxWidget *widget, NoxExtensionMode mode);
NoxExtensionMode rux_widget_get_extension_events(RuxWidget *widget);
void rux_widget_set_colormap(RuxWidget *widget, NoxColormap *colormap);
NoxColormap *rux_widget_get_colormap(RuxWidget *widget);
void rux_widget_set_visual(RuxWidget *widget, NoxVisual *visual);
NoxVisual *rux_widget_get_visual(RuxWidget *widget);

/* New widgets take the colour map and visual on top of these stacks, or
 * the defaults.  The stacks hold no references. */
void rux_widget_push_colormap(NoxColormap *cmap);
void rux_widget_pop_colormap(void);
void rux_widget_push_visual(NoxVisual *visual);
void rux_widget_pop_visual(void);
void rux_widget_set_default_colormap(NoxColormap *colormap);
NoxColormap *rux_widget_get_default_colormap(void);
void rux_widget_set_default_visual(NoxVisual *visual);
NoxVisual *rux_widget_get_default_visual(void);

/* The shape of the widget's window; the widget holds a reference on the
 * mask while it keeps it.  NULL removes the shape. */
void rux_widget_shape_combine_mask(RuxWidget *widget, NoxBitmap *shape_mask, ilvoint offset_x,
                                   ilvoint offset_y);
/* Removes the shapes from the windows of a realized widget without a
 * shape of its own. */
void rux_widget_reset_shapes(RuxWidget *widget);

/* Widgets created between push and pop are inner parts of a composite
 * widget (RUX_COMPOSITE_CHILD). */
void rux_widget_push_composite_child(void);
void rux_widget_pop_composite_child(void);
void rux_widget_set_composite_name(RuxWidget *widget, const ilvochar *name);
/* A new string, or NULL for a widget that is no composite child. */
ilvochar *rux_widget_get_composite_name(RuxWidget *widget);

/* Events and focus.  rux_widget_event emits "event" and, when no handler
 * answered TRUE, the signal of the event's type; TRUE when the event was
 * handled or the widget was destroyed meanwhile. */
ilvoint rux_widget_event(RuxWidget *widget, NoxEvent *event);
/* Emit the class's activate or set-scroll-adjustments signal; FALSE when
 * the class has none. */
ilvoint rux_widget_activate(RuxWidget *widget);
ilvoint rux_widget_set_scroll_adjustments(RuxWidget *widget, RuxAdjustment *hadjustment,
                                          RuxAdjustment *vadjustment);
/* Shows a hidden widget, its own window moved to (x, y) first. */
void rux_widget_popup(RuxWidget *widget, ilvoint x, ilvoint y);
/* Whether the allocation meets the area; the common part goes to
 * intersection (when given), relative to the widget's own window. */
ilvoint rux_widget_intersect(RuxWidget *widget, NoxRectangle *area, NoxRectangle *intersection);
void rux_widget_grab_focus(RuxWidget *widget);
/* Makes the widget the default of its top-level window. */
void rux_widget_grab_default(RuxWidget *widget);
/* The pointer in the widget's coordinates; -1 and -1 while unrealized. */
void rux_widget_get_pointer(RuxWidget *widget, ilvoint *x, ilvoint *y);
/* A widget is not its own ancestor. */
ilvoint rux_widget_is_ancestor(RuxWidget *widget, RuxWidget *ancestor);
RuxWidget *rux_widget_get_toplevel(RuxWidget *widget);
/* The widget itself or its nearest ancestor of the type, or NULL. */
RuxWidget *rux_widget_get_ancestor(RuxWidget *widget, RuxType widget_type);

/* Accelerators that target the widget: a key pressed in a window the group
 * is attached to emits the named signal on the widget. */
void rux_widget_add_accelerator(RuxWidget *widget, const ilvochar *accel_signal,
                                RuxAccelGroup *accel_group, ilvouint accel_key,
                                NoxModifierType accel_mods, RuxAccelFlags accel_flags);
void rux_widget_remove_accelerator(RuxWidget *widget, RuxAccelGroup *accel_group,
                                   ilvouint accel_key, NoxModifierType accel_mods);
/* Removes the widget's visible (RUX_ACCEL_VISIBLE) accelerators bound to
 * the signal, whatever visible_only says. */
void rux_widget_remove_accelerators(RuxWidget *widget, const ilvochar *accel_signal,
                                    ilvoboolean visible_only);
/* The signal the combination emits on this widget, or 0 when the group's
 * entry for it is missing or targets another object. */
ilvouint rux_widget_accelerator_signal(RuxWidget *widget, RuxAccelGroup *accel_group,
                                       ilvouint accel_key, NoxModifierType accel_mods);
/* While locked, the widget neither gains nor loses accelerators.  Locking
 * does not nest: one unlock undoes any number of locks. */
void rux_widget_lock_accelerators(RuxWidget *widget);
void rux_widget_unlock_accelerators(RuxWidget *widget);
ilvoboolean rux_widget_accelerators_locked(RuxWidget *widget);

ILVO_END_DECLS

#endif /* RUX_WIDGET_H */
