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

ILVO_END_DECLS

#endif /* RUX_ENUMS_H */
