/* The top-level window: a bin whose window is an X top-level window that
 * the window manager manages.  It is the root of every widget tree shown
 * on the screen.
 *
 * Besides its one child it owns the keyboard side of its tree: the focus
 * widget (which receives key events), the default widget (activated by
 * Return), the accelerator groups attached to it and the navigation keys
 * (Tab and the arrows move the focus).  It also carries what the window
 * manager sees: title, class hint, window type, transient parent, size
 * hints and placement.
 *
 * A new window is owned by the toolkit's list of top-level containers: it
 * lives until rux_widget_destroy is called on it, or until the window
 * manager's delete request destroys it. */
#ifndef RUX_WINDOW_H
#define RUX_WINDOW_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxaccelgroup.h>
#include <ruxlib/core/ruxbin.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_WINDOW (rux_window_get_type())
#define RUX_WINDOW(obj) RUX_CHECK_CAST((obj), RUX_TYPE_WINDOW, RuxWindow)
#define RUX_WINDOW_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_WINDOW, RuxWindowClass)
#define RUX_IS_WINDOW(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_WINDOW)
#define RUX_IS_WINDOW_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_WINDOW)

/* At realization a pop-up becomes an override-redirect window with save
 * under, which the window manager leaves alone. */
typedef enum {
  RUX_WINDOW_TOPLEVEL = 0,
  RUX_WINDOW_DIALOG = 1,
  RUX_WINDOW_POPUP = 2
} RuxWindowType;

/* Where a window is placed each time it is shown: where the window
 * manager likes, centred on the screen, or centred under the pointer. */
typedef enum {
  RUX_WIN_POS_NONE = 0,
  RUX_WIN_POS_CENTER = 1,
  RUX_WIN_POS_MOUSE = 2
} RuxWindowPosition;

typedef struct _RuxWindow RuxWindow;
typedef struct _RuxWindowClass RuxWindowClass;

struct _RuxWindow {
  RuxBin bin;

  /* Owned strings; the title may be NULL. */
  ilvochar *title;
  ilvochar *wmclass_name;
  ilvochar *wmclass_class;
  RuxWindowType type;

  /* Not referenced: the widget that receives key events, and the one that
   * Return activates. */
  RuxWidget *focus_widget;
  RuxWidget *default_widget;
  /* Not referenced; cleared when the parent is destroyed. */
  RuxWindow *transient_parent;

  /* Sizes asked of the window manager and not yet answered. */
  ilvouint16 resize_count;
  ilvouint allow_shrink : 1;
  ilvouint allow_grow : 1;
  ilvouint auto_shrink : 1;
  /* Set while a configure event is being handled. */
  ilvouint handling_resize : 1;
  ilvouint position : 2; /* RuxWindowPosition */
  /* The placement still has to be applied. */
  ilvouint use_uposition : 1;
  ilvouint modal : 1;
};

struct _RuxWindowClass {
  RuxBinClass parent_class;

  /* The class handler of "set_focus". */
  void (*set_focus)(RuxWindow *window, RuxWidget *focus);
};

RuxType rux_window_get_type(void);
RuxWidget *rux_window_new(RuxWindowType type);

void rux_window_set_title(RuxWindow *window, const ilvochar *title);
/* Counts only when set before the window is realized. */
void rux_window_set_wmclass(RuxWindow *window, const ilvochar *wmclass_name,
                            const ilvochar *wmclass_class);

/* Focus and default widgets; NULL clears them. */
void rux_window_set_focus(RuxWindow *window, RuxWidget *focus);
void rux_window_set_default(RuxWindow *window, RuxWidget *default_widget);
/* Activate the focus or the default widget; FALSE when there is none. */
ilvoboolean rux_window_activate_focus(RuxWindow *window);
ilvoboolean rux_window_activate_default(RuxWindow *window);

void rux_window_add_accel_group(RuxWindow *window, RuxAccelGroup *accel_group);
void rux_window_remove_accel_group(RuxWindow *window, RuxAccelGroup *accel_group);

/* A modal window holds a toolkit grab exactly while it is visible. */
void rux_window_set_modal(RuxWindow *window, ilvoboolean modal);
/* Keeps the window manager's transient hint in step with both windows'
 * realization; NULL clears it. */
void rux_window_set_transient_for(RuxWindow *window, RuxWindow *parent);

/* Sizing.  By default the user may make a window larger than its request
 * but not smaller, and it does not follow a shrinking request. */
void rux_window_set_policy(RuxWindow *window, ilvoint allow_shrink, ilvoint allow_grow,
                           ilvoint auto_shrink);
/* Used the next time the window is shown. */
void rux_window_set_position(RuxWindow *window, RuxWindowPosition position);
/* The size the window takes in place of its request; 0 or less in one
 * direction leaves that direction to the request.  Counts at the next
 * placement. */
void rux_window_set_default_size(RuxWindow *window, ilvoint width, ilvoint height);
/* The hints describe the geometry widget's size (NULL: the window's); the
 * window adds the space it uses round that widget.  A NULL geometry keeps
 * the values given before. */
void rux_window_set_geometry_hints(RuxWindow *window, RuxWidget *geometry_widget,
                                   NoxGeometry *geometry, NoxWindowHints geom_mask);
/* Sends the window manager the size hints for the requisition; nothing
 * while the window is unrealized. */
void rux_window_set_hints(RuxWindow *window, RuxRequisition *requisition);

/* Foreign windows embedded in this one, which get the window's requests to
 * re-read resource files. */
void rux_window_add_embedded_xid(RuxWindow *window, ilvouint32 xid);
void rux_window_remove_embedded_xid(RuxWindow *window, ilvouint32 xid);

ILVO_END_DECLS

#endif /* RUX_WINDOW_H */
