/* The handle box: a bin whose child can be torn off.
 *
 * The box draws a grip, the handle, along one edge.  Dragging the handle
 * with mouse button 1 moves the child out into a small undecorated
 * top-level window, the float window, that follows the pointer; dragging
 * it back until it lines up with its place in the box (within 5 pixels)
 * docks it again, and so do a double click on the handle of a floating
 * child and closing the float window.  While the child floats the box
 * shows a ghost of its handle and, with shrink_on_detach, asks only for a
 * thin strip.  "child_detached" and "child_attached" announce the
 * changes. */
#ifndef RUX_HANDLE_BOX_H
#define RUX_HANDLE_BOX_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>
#include <ruxlib/core/ruxenums.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_HANDLE_BOX (rux_handle_box_get_type())
#define RUX_HANDLE_BOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_HANDLE_BOX, RuxHandleBox)
#define RUX_HANDLE_BOX_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_HANDLE_BOX, RuxHandleBoxClass)
#define RUX_IS_HANDLE_BOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_HANDLE_BOX)
#define RUX_IS_HANDLE_BOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_HANDLE_BOX)

typedef struct _RuxHandleBox RuxHandleBox;
typedef struct _RuxHandleBoxClass RuxHandleBoxClass;

struct _RuxHandleBox {
  RuxBin bin;

  /* Holds the child and the handle: inside the box's own window while
   * attached, inside float_window while detached. */
  NoxWindow *bin_window;
  /* The top-level window of a detached child. */
  NoxWindow *float_window;
  RuxShadowType shadow_type;
  ilvouint handle_position : 2; /* RuxPositionType */
  ilvouint float_window_mapped : 1;
  ilvouint child_detached : 1;
  ilvouint in_drag : 1;
  ilvouint shrink_on_detach : 1;
  /* A RuxPositionType, or -1: the top edge for a handle at the left or
   * right, the left edge for one at the top or bottom. */
  signed int snap_edge : 3;
  /* bin_window's desktop-relative origin less its root origin, taken when
   * a drag starts (not 0 under virtual desktops). */
  ilvoint deskoff_x;
  ilvoint deskoff_y;
  /* Where the box's window was on the root when the drag started: the
   * place the child docks into. */
  RuxAllocation attach_allocation;
  /* x, y: from the pointer to bin_window's origin when the drag started;
   * width, height: bin_window's size then. */
  RuxAllocation float_allocation;
};

struct _RuxHandleBoxClass {
  RuxBinClass parent_class;

  void (*child_attached)(RuxHandleBox *handle_box, RuxWidget *child);
  void (*child_detached)(RuxHandleBox *handle_box, RuxWidget *child);
};

RuxType rux_handle_box_get_type(void);
RuxWidget *rux_handle_box_new(void);
void rux_handle_box_set_shadow_type(RuxHandleBox *handle_box, RuxShadowType type);
void rux_handle_box_set_handle_position(RuxHandleBox *handle_box, RuxPositionType position);
/* -1 brings back the automatic edge. */
void rux_handle_box_set_snap_edge(RuxHandleBox *handle_box, RuxPositionType edge);

ILVO_END_DECLS

#endif /* RUX_HANDLE_BOX_H */
