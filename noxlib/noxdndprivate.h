// The drag context's own record and the window lookup behind
// nox_drag_find_window.  Not installed; C++ only.
#pragma once

#include "noxlib/noxdnd.h"
#include "noxlib/noxinternal.h"

// What the side of a drag that sent the last message waits for.
enum NoxDragWait {
  DRAG_WAIT_NONE = 0,
  DRAG_WAIT_MOTION = 1,  // the answer to a motion message
  DRAG_WAIT_ACTION = 2   // the answer to a change of the operation
};

// The lookup's copy of the root window's children.
struct NoxRootChildCache;

struct NoxDragContextPrivate {
  NoxDragContext context;
  NoxAtom motif_selection_atom;
  NoxAtom xdnd_selection_atom;
  ilvouint ref_count;
  // The last pointer position, on the root.
  ilvoint16 last_x;
  ilvoint16 last_y;
  // Source side: the suggested action before the last motion; destination
  // side: the action last answered.
  NoxDragAction previous_action;
  NoxDragAction previous_actions;
  // What the XdndActionList property says now.
  NoxDragAction announced_actions;
  // The top-level window last found under the pointer, and the window
  // that takes drop messages for it with its protocol (None and NONE when
  // nothing does).
  Window dest_xid;
  Window dest_recipient;
  NoxDragProtocol dest_protocol;
  // The window the last XDND message to the destination named.
  Window named_xid;
  ilvouint wait_state : 4;  // NoxDragWait
  ilvouint type_list_written : 1;
  ilvouint action_list_written : 1;
  ilvouint action_list_read : 1;
  ilvouint initiator_info_written : 1;
  NoxRootChildCache *child_cache;
};

inline NoxDragContextPrivate *nox_drag_context_private(NoxDragContext *context) {
  return reinterpret_cast<NoxDragContextPrivate *>(context);
}
