// The toolkit's hold on the windowing layer's global lock.  Not installed.
#pragma once

#include <thread>

// Takes the global lock (when it exists and threads are initialised) and
// records this thread as its holder, so that a nested main-loop iteration
// run meanwhile releases it; gives it back, with the previous holder
// record, when it goes.  The toolkit's own idle and timeout callbacks run
// inside one.
class RuxGlobalLock {
 public:
  RuxGlobalLock();
  ~RuxGlobalLock();
  RuxGlobalLock(const RuxGlobalLock &) = delete;
  RuxGlobalLock &operator=(const RuxGlobalLock &) = delete;

 private:
  std::thread::id previous_;
};

struct _RuxWidget;
union _NoxEvent;
struct _NoxWindow;

// Where the event dispatcher hands what the selection and drag facilities
// handle: a property change of a window without a widget (an incremental
// selection transfer watches other clients' windows), and the drag events
// of a destination and of a source.
void rux_main_foreign_property_event(struct _NoxWindow *window, union _NoxEvent *event);
void rux_main_drag_dest_event(struct _RuxWidget *widget, union _NoxEvent *event);
void rux_main_drag_source_event(struct _RuxWidget *widget, union _NoxEvent *event);
