/* The toolkit's enumerations, with the numbers their registered types
 * (ruxlib/object/ruxtypebuiltins.list) give them. */
#ifndef RUX_ENUMS_H
#define RUX_ENUMS_H

#include <ilvo/ilvotypes.h>

ILVO_BEGIN_DECLS

typedef enum {
  RUX_ARROW_UP = 0,
  RUX_ARROW_DOWN = 1,
  RUX_ARROW_LEFT = 2,
  RUX_ARROW_RIGHT = 3
} RuxArrowType;

typedef enum { RUX_ORIENTATION_HORIZONTAL = 0, RUX_ORIENTATION_VERTICAL = 1 } RuxOrientation;

/* How the lines of a text sit in its width. */
typedef enum {
  RUX_JUSTIFY_LEFT = 0,
  RUX_JUSTIFY_RIGHT = 1,
  RUX_JUSTIFY_CENTER = 2,
  RUX_JUSTIFY_FILL = 3
} RuxJustification;

/* Which end of a box a child is packed from. */
typedef enum { RUX_PACK_START = 0, RUX_PACK_END = 1 } RuxPackType;

/* How much of a button's bevel is drawn while the pointer is away. */
typedef enum { RUX_RELIEF_NORMAL = 0, RUX_RELIEF_HALF = 1, RUX_RELIEF_NONE = 2 } RuxReliefStyle;

/* Which side of a rectangle. */
typedef enum {
  RUX_POS_LEFT = 0,
  RUX_POS_RIGHT = 1,
  RUX_POS_TOP = 2,
  RUX_POS_BOTTOM = 3
} RuxPositionType;

/* Bevels: sunken (IN), raised (OUT) and the one-pixel grooves. */
typedef enum {
  RUX_SHADOW_NONE = 0,
  RUX_SHADOW_IN = 1,
  RUX_SHADOW_OUT = 2,
  RUX_SHADOW_ETCHED_IN = 3,
  RUX_SHADOW_ETCHED_OUT = 4
} RuxShadowType;

/* The states a widget draws itself in; styles keep their colours and
 * graphics contexts in arrays indexed by them. */
typedef enum {
  RUX_STATE_NORMAL = 0,
  RUX_STATE_ACTIVE = 1,
  RUX_STATE_PRELIGHT = 2,
  RUX_STATE_SELECTED = 3,
  RUX_STATE_INSENSITIVE = 4
} RuxStateType;

/* Where the focus moves: along the tab chain or towards a side. */
typedef enum {
  RUX_DIR_TAB_FORWARD = 0,
  RUX_DIR_TAB_BACKWARD = 1,
  RUX_DIR_UP = 2,
  RUX_DIR_DOWN = 3,
  RUX_DIR_LEFT = 4,
  RUX_DIR_RIGHT = 5
} RuxDirectionType;

/* How a container handles the resizes queued below it: pass them to the
 * parent, handle them from the resize idle, or handle them at once. */
typedef enum {
  RUX_RESIZE_PARENT = 0,
  RUX_RESIZE_QUEUE = 1,
  RUX_RESIZE_IMMEDIATE = 2
} RuxResizeMode;

/* When a range announces the value its user is changing: at every
 * change, when the user lets go, or after a pause. */
typedef enum {
  RUX_UPDATE_CONTINUOUS = 0,
  RUX_UPDATE_DISCONTINUOUS = 1,
  RUX_UPDATE_DELAYED = 2
} RuxUpdateType;

/* The step a range takes, and repeats while a stepper is held. */
typedef enum {
  RUX_SCROLL_NONE = 0,
  RUX_SCROLL_STEP_BACKWARD = 1,
  RUX_SCROLL_STEP_FORWARD = 2,
  RUX_SCROLL_PAGE_BACKWARD = 3,
  RUX_SCROLL_PAGE_FORWARD = 4,
  RUX_SCROLL_JUMP = 5
} RuxScrollType;

/* How many items of a list or tree may be selected at once, and how the
 * pointer and the keys change the selection. */
typedef enum {
  RUX_SELECTION_SINGLE = 0,
  RUX_SELECTION_BROWSE = 1,
  RUX_SELECTION_MULTIPLE = 2,
  RUX_SELECTION_EXTENDED = 3
} RuxSelectionMode;

/* What a selected tree item highlights: its whole line with the expander,
 * or the item alone. */
typedef enum { RUX_TREE_VIEW_LINE = 0, RUX_TREE_VIEW_ITEM = 1 } RuxTreeViewMode;

/* Where a click in a range's trough landed. */
typedef enum {
  RUX_TROUGH_NONE = 0,
  RUX_TROUGH_START = 1,
  RUX_TROUGH_END = 2,
  RUX_TROUGH_JUMP = 3
} RuxTroughType;

/* When a scroll bar is shown. */
typedef enum {
  RUX_POLICY_ALWAYS = 0,
  RUX_POLICY_AUTOMATIC = 1,
  RUX_POLICY_NEVER = 2
} RuxPolicyType;

/* The corner a scrolled child sits in. */
typedef enum {
  RUX_CORNER_TOP_LEFT = 0,
  RUX_CORNER_BOTTOM_LEFT = 1,
  RUX_CORNER_TOP_RIGHT = 2,
  RUX_CORNER_BOTTOM_RIGHT = 3
} RuxCornerType;

/* Where a key moves the selection in a chain of menus. */
typedef enum {
  RUX_MENU_DIR_PARENT = 0,
  RUX_MENU_DIR_CHILD = 1,
  RUX_MENU_DIR_NEXT = 2,
  RUX_MENU_DIR_PREV = 3
} RuxMenuDirectionType;

/* Where a menu item's submenu opens: below (or above) it, or beside it. */
typedef enum { RUX_TOP_BOTTOM = 0, RUX_LEFT_RIGHT = 1 } RuxSubmenuPlacement;

/* The side on which a submenu placed beside its item opened. */
typedef enum { RUX_DIRECTION_LEFT = 0, RUX_DIRECTION_RIGHT = 1 } RuxSubmenuDirection;

/* The unit a ruler counts in. */
typedef enum {
  RUX_PIXELS = 0,
  RUX_INCHES = 1,
  RUX_CENTIMETERS = 2
} RuxMetricType;

/* A progress bar fills smoothly or block by block. */
typedef enum {
  RUX_PROGRESS_CONTINUOUS = 0,
  RUX_PROGRESS_DISCRETE = 1
} RuxProgressBarStyle;

/* The direction a progress bar fills in; the first two are horizontal. */
typedef enum {
  RUX_PROGRESS_LEFT_TO_RIGHT = 0,
  RUX_PROGRESS_RIGHT_TO_LEFT = 1,
  RUX_PROGRESS_BOTTOM_TO_TOP = 2,
  RUX_PROGRESS_TOP_TO_BOTTOM = 3
} RuxProgressBarOrientation;

ILVO_END_DECLS

#endif /* RUX_ENUMS_H */
