// The top-level window: its class and arguments, the focus and default
// widgets, the keys it handles itself, the transient parent, placement and
// sizing against the window manager, realization, the window manager's
// configure events and the request to re-read the resource files.
#include "ruxlib/core/ruxwindow.h"

#include <algorithm>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxrc.h"
#include "ruxlib/core/ruxwidgetprivate.h"
#include "ruxlib/object/ruxmarshallers.h"

namespace {

// Runs a top-level window widget derived from the bin, from hidden to placed on the screen and
// back. Showing it sets the visible flag and checks its size; move_resize then weighs the request,
// the default size and the current size, and mapping sends the hints and shows the system window.
// A size asked for without allocating is counted in resize_count, and window_configure_event
// completes it with the allocation. The flag use_uposition says that a placement is still due;
// move_resize, rux_window_set_hints and window_unmap share it. The focus and default widgets are
// held without references, so each pointer and its "destroy" handler must change together.
enum { SET_FOCUS, LAST_SIGNAL };

// These ids tie the argument names registered in window_class_init to the cases of window_set_arg
// and window_get_arg, so a new argument needs an entry in all three. ARG_0 takes the zero, and
// real arguments start at 1.
enum {
  ARG_0,
  ARG_TYPE,
  ARG_TITLE,
  ARG_AUTO_SHRINK,
  ARG_ALLOW_SHRINK,
  ARG_ALLOW_GROW,
  ARG_MODAL,
  ARG_WIN_POS
};

// The key symbols the window handles itself.
enum : ilvouint {
  KEY_SPACE = 0x20,
  // The second Tab symbol goes through the same case as KEY_TAB in window_own_key, where the shift
  // state and not the symbol picks the direction.
  KEY_ISO_LEFT_TAB = 0xfe20,
  KEY_TAB = 0xff09,
  KEY_RETURN = 0xff0d,
  KEY_LEFT = 0xff51,
  KEY_UP = 0xff52,
  KEY_RIGHT = 0xff53,
  KEY_DOWN = 0xff54,
  KEY_KP_ENTER = 0xff8d
};

// Filled by window_class_init; rux_window_set_focus emits through this id, so the class must be
// initialized first.
ilvouint window_signals[LAST_SIGNAL];
// The bin's class, seen as a widget class. The handlers here chain up through it, testing those
// slots that may be empty.
RuxWidgetClass *parent_class = nullptr;

// The window's placement record, "rux-window-geometry": made by the first
// call that sets hints or a default size, read without being made by the
// placement code.
struct GeometryInfo {
  // Only the fields named by the mask count. The sizes are those of the geometry widget when there
  // is one, not those of the whole window.
  NoxGeometry geometry;
  NoxWindowHints mask;
  // Not referenced; its "destroy" resets the field.
  RuxWidget *widget;
  // The default size; 0 or less is unset.
  ilvoint width;
  // Each axis is judged separately: 400 by -1 gives a width of 400 and takes the height from the
  // request.
  ilvoint height;
  // The size the default-size logic compared with last time.
  ilvoint last_width;
  // Both start at -1, which no request equals, so the first placement with a default size counts
  // as a change of size.
  ilvoint last_height;
};

const ilvochar geometry_key[] = "rux-window-geometry";
const ilvochar embedded_key[] = "rux-embedded";

// These casts do no checking. They rely on each object structure beginning with its parent's
// structure, and public entry points test the type before using them.
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxWindow *as_window(ilvopointer object) { return static_cast<RuxWindow *>(object); }
RuxContainer *as_container(ilvopointer object) { return static_cast<RuxContainer *>(object); }

// This handler is always connected with the address of a pointer field as its data, and clears
// that field. Disconnecting must pass the same address, so the record holding the field must not
// move while connected.
RuxSignalFunc destroyed_handler() { return RUX_SIGNAL_FUNC(rux_widget_destroyed); }

// Zero means not looked up yet, so each key is turned into a quark once. The key must live as long
// as the program, since the static variant keeps the string itself and not a copy.
IlvoQuark key_quark(IlvoQuark &id, const ilvochar *key) {
  if (!id) id = ilvo_quark_from_static_string(key);
  return id;
}
IlvoQuark geometry_quark() {
  static IlvoQuark id = 0;
  return key_quark(id, geometry_key);
}
IlvoQuark embedded_quark() {
  static IlvoQuark id = 0;
  return key_quark(id, embedded_key);
}

// ---------------------------------------------------------------------------
// Small steps

// A synthetic focus change for a widget of this window.  A window never
// sends one to itself: its own focus handlers would pass it on again.
void send_focus_change(RuxWindow *window, RuxWidget *widget, bool in) {
  if (widget == as_widget(window)) return;
  NoxEvent event = {};
  event.focus_change.type = NOX_FOCUS_CHANGE;
  // The event holds its own reference, as a handler may destroy the widget and with it
  // widget->window while the event is still in use.
  event.focus_change.window = widget->window ? nox_window_ref(widget->window) : nullptr;
  event.focus_change.send_event = TRUE;
  event.focus_change.in = in;
  rux_widget_event(widget, &event);
  // Released through the event's pointer and not through widget->window, which the handlers may
  // have changed.
  if (event.focus_change.window) nox_window_unref(event.focus_change.window);
}

// The focus and default widgets are not referenced and need not be inside
// the window, so leaving the window does not always clear them: the window
// also forgets either one when that widget is destroyed.
void focus_widget_destroyed(RuxWidget *, RuxWindow *window) {
  // Going through the setter emits "set_focus" and lets the class handler restore the default
  // marking and disconnect this handler.
  rux_window_set_focus(window, nullptr);
}

// Kept apart from focus_widget_destroyed because one widget can be both focus and default. With a
// shared function and the same data, disconnecting one role could not be told from disconnecting
// the other.
void default_widget_destroyed(RuxWidget *, RuxWindow *window) {
  rux_window_set_default(window, nullptr);
}

// Replaces *field with the widget, moving the window's "destroy" handler
// from the widget it held to the new one.
void watch_and_store(RuxWindow *window, RuxWidget **field, RuxWidget *widget,
                     RuxSignalFunc destroyed) {
  // Storing the same widget again must change nothing, or a second handler would be connected to
  // it.
  if (*field == widget) return;
  // The handler carries the window as its data. Left on the old widget, it would later clear a
  // field that by then names another widget, or run after the window is gone.
  if (*field) rux_signal_disconnect_by_func(as_object(*field), destroyed, window);
  *field = widget;
  if (widget) rux_signal_connect(as_object(widget), "destroy", destroyed, window);
}

// Changes the flag only. Callers redraw the widget themselves where the look has to follow.
void set_has_default(RuxWidget *widget, bool on) {
  if (on)
    RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_DEFAULT);
  else
    RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_DEFAULT);
}

// Null when no hints or default size were ever set, and callers must be ready for that.
GeometryInfo *geometry_of(RuxWindow *window) {
  return static_cast<GeometryInfo *>(rux_object_get_data_by_id(as_object(window),
                                                               geometry_quark()));
}

// Run by the object data when the record is dropped. The geometry widget may outlive the window,
// so its handler has to go first: it would otherwise write into freed memory.
void geometry_info_free(ilvopointer data) {
  auto *info = static_cast<GeometryInfo *>(data);
  if (info->widget)
    rux_signal_disconnect_by_func(as_object(info->widget), destroyed_handler(), &info->widget);
  ilvo_free(info);
}

// The record belongs to the window's object data once stored. It starts zeroed, so the mask names
// no hints and there is no geometry widget; the sizes are set to -1 to read as unset.
GeometryInfo *ensure_geometry(RuxWindow *window) {
  GeometryInfo *info = geometry_of(window);
  if (info) return info;
  info = ilvo_new0(GeometryInfo, 1);
  info->width = -1;
  info->height = -1;
  info->last_width = -1;
  info->last_height = -1;
  rux_object_set_data_by_id_full(as_object(window), geometry_quark(), info, geometry_info_free);
  return info;
}

// The record holds the position asked for by the application. It may be absent, and -1 in either
// coordinate means no position.
RuxWidgetAuxInfo *aux_info_of(RuxWidget *widget) {
  return static_cast<RuxWidgetAuxInfo *>(
      rux_object_get_data(as_object(widget), RUX_WIDGET_KEY_AUX_INFO));
}

// The list nodes hold window ids packed into the data pointers, so there is nothing to free but
// the nodes.
IlvoList *embedded_of(RuxWindow *window) {
  return static_cast<IlvoList *>(rux_object_get_data_by_id(as_object(window), embedded_quark()));
}

void embedded_free(ilvopointer list) { ilvo_list_free(static_cast<IlvoList *>(list)); }

// Stores the list as the window's "rux-embedded"; an empty one as nothing.
void store_embedded(RuxWindow *window, IlvoList *list) {
  // An empty list leaves the entry as it is, so callers must have taken the old entry away before.
  // A later lookup then finds nothing, which reads as an empty list.
  if (list)
    rux_object_set_data_by_id_full(as_object(window), embedded_quark(), list, embedded_free);
}

// Interned on first use and kept. FALSE asks for the atom to be created when it does not exist
// yet.
NoxAtom read_rcfiles_atom() {
  static NoxAtom atom = 0;
  if (!atom) atom = nox_atom_intern("_RUX_READ_RCFILES", FALSE);
  return atom;
}

// ---------------------------------------------------------------------------
// Transient parent

void delete_transient_hint(RuxWindow *window) {
  nox_property_delete(as_widget(window)->window, nox_atom_intern("WM_TRANSIENT_FOR", FALSE));
}

// Covers a parent realized after the window was. When the window is realized second,
// window_realize sets the hint instead, so the order of the two does not matter.
void transient_parent_realized(RuxWidget *parent, RuxWindow *window) {
  if (RUX_WIDGET_REALIZED(window))
    nox_window_set_transient_for(as_widget(window)->window, parent->window);
}

// The parent's system window is about to go, so the hint naming it is deleted. The
// transient_parent field stays, and the hint returns if the parent is realized again.
void transient_parent_unrealized(RuxWidget *, RuxWindow *window) {
  if (RUX_WIDGET_REALIZED(window)) delete_transient_hint(window);
}

// Requires a parent. The three disconnects mirror the three connections in
// rux_window_set_transient_for, function and data alike; a handler missed here would keep a
// pointer into this window. A destroyed parent has already cleared the field, so callers then have
// no need to come here.
void disconnect_transient_parent(RuxWindow *window) {
  RuxObject *parent = as_object(window->transient_parent);
  rux_signal_disconnect_by_func(parent, RUX_SIGNAL_FUNC(transient_parent_realized), window);
  rux_signal_disconnect_by_func(parent, RUX_SIGNAL_FUNC(transient_parent_unrealized), window);
  rux_signal_disconnect_by_func(parent, destroyed_handler(), &window->transient_parent);
  window->transient_parent = nullptr;
}

// ---------------------------------------------------------------------------
// Size hints and placement

// The placement of a visible window, run by its check_resize.  It works
// out the size the window should have (the request, or the default size
// where one is set) and whether that changed since the last placement,
// sends new size hints when it did, applies a centred or pointer
// placement that is still due, and then either asks the window manager
// for a new size (when the current one is below the minimum, or differs
// from the request of an auto-shrinking window), or re-allocates the whole
// window (when its contents changed while it was hidden), or re-allocates
// only the parts inside that asked for it.  A window manager's answer to a
// new size comes back as a configure event, which allocates.
void move_resize(RuxWindow *window) {
  RuxWidget *widget = as_widget(window);
  RuxContainer *container = as_container(window);
  GeometryInfo *info = geometry_of(window);

  // Before any default-size placement, the old size is the request stored by the previous one. It
  // is read here because the new request overwrites widget->requisition below.
  ilvoint old_width = info && info->last_width > 0 ? info->last_width : widget->requisition.width;
  ilvoint old_height =
      info && info->last_height > 0 ? info->last_height : widget->requisition.height;

  bool size_changed = false;
  RuxRequisition requisition;
  rux_widget_size_request(widget, &requisition);
  if (requisition.width != widget->requisition.width ||
      requisition.height != widget->requisition.height)
    size_changed = true;
  widget->requisition = requisition;

  ilvoint new_width, new_height;
  // With a default width, the change test fires on the first placement, when last_width is still
  // -1. Once a positive last_width is recorded, old_width is read from it and the two agree, so
  // only a changed request sets size_changed.
  if (info && info->width > 0) {
    size_changed |= old_width != info->last_width;
    info->last_width = old_width;
    new_width = info->width;
  } else {
    // Without a default width the new request is used directly. Should a default have been
    // recorded earlier, the old width still comes from last_width.
    size_changed |= old_width != requisition.width;
    new_width = requisition.width;
  }
  if (info && info->height > 0) {
    size_changed |= old_height != info->last_height;
    info->last_height = old_height;
    new_height = info->height;
  } else {
    size_changed |= old_height != requisition.height;
    new_height = requisition.height;
  }

  // The minimum is the request unless the geometry hints give one, a minimum size being preferred
  // to a base size.
  ilvoint min_width = requisition.width, min_height = requisition.height;
  if (info && (info->mask & (NOX_HINT_MIN_SIZE | NOX_HINT_BASE_SIZE))) {
    bool by_min = info->mask & NOX_HINT_MIN_SIZE;
    min_width = by_min ? info->geometry.min_width : info->geometry.base_width;
    min_height = by_min ? info->geometry.min_height : info->geometry.base_height;
    // The hints measure the geometry widget, so the space around it is added. With a minimum width
    // of 100, a window request of 150 and a geometry widget request of 120, the window needs 100 +
    // 30 = 130.
    if (info->widget) {
      min_width += requisition.width - info->widget->requisition.width;
      min_height += requisition.height - info->widget->requisition.height;
    }
  }

  if (size_changed) {
    // The placement below decides whether the position is still to come.
    ilvouint use_uposition = window->use_uposition;
    // Sending hints can move the window and clear use_uposition. The flag is put back so that the
    // centred or pointer placement below, which needs the new size, still takes place.
    rux_window_set_hints(window, &widget->requisition);
    window->use_uposition = use_uposition;
  }

  ilvoint x = -1, y = -1;
  if (window->use_uposition) {
    ilvoint screen_width = nox_screen_width(), screen_height = nox_screen_height();
    switch (window->position) {
      case RUX_WIN_POS_CENTER:
        // A 400 by 300 window on a 1024 by 768 screen goes to x = 624 / 2 = 312 and y = 468 / 2 =
        // 234.
        x = (screen_width - new_width) / 2;
        y = (screen_height - new_height) / 2;
        rux_widget_set_uposition(widget, x, y);
        break;
      case RUX_WIN_POS_MOUSE: {
        nox_window_get_pointer(nullptr, &x, &y, nullptr);
        x -= new_width / 2;
        y -= new_height / 2;
        // The window is centred on the pointer, then kept on the screen. For a 400 by 300 window
        // on a 1024 by 768 screen with the pointer at 1000, 50, x is 800 and is cut to 624, and y
        // is -100 and becomes 0.
        x = x < 0 ? 0 : std::min(x, screen_width - new_width);
        y = y < 0 ? 0 : std::min(y, screen_height - new_height);
        rux_widget_set_uposition(widget, x, y);
        break;
      }
      default: break;
    }
  }

  // The flag is taken and cleared before anything is allocated, so a request for a resize made
  // during the allocation is kept for the next check.
  bool need_resize = container->need_resize;
  container->need_resize = FALSE;

  // A window with nothing in it may request no size at all. One zero side is enough to replace
  // both, so 0 by 50 also becomes 200 by 200.
  if (new_width == 0 || new_height == 0) {
    new_width = 200;
    new_height = 200;
  }

  RuxAllocation allocation = {0, 0, ilvouint16(new_width), ilvouint16(new_height)};
  // There is no system window to resize yet. The allocation stored here is the size window_realize
  // creates the window with.
  if (!RUX_WIDGET_REALIZED(widget)) {
    rux_widget_size_allocate(widget, &allocation);
    return;
  }

  // The comparison uses the size the system window has now, which the user may have changed, and
  // not the stored allocation.
  ilvoint current_width = 0, current_height = 0;
  nox_window_get_geometry(widget->window, nullptr, nullptr, &current_width, &current_height,
                          nullptr);

  bool placed = x != -1 && y != -1;
  if (size_changed &&
      ((window->auto_shrink && (current_width != new_width || current_height != new_height)) ||
       current_width < min_width || current_height < min_height)) {
    // The allocation follows with the window manager's configure event.
    window->resize_count++;
    // Without auto-shrink the window grows on the axes that are too small and keeps the rest. At
    // 300 by 200 with a minimum of 250 by 240 it asks for 300 by 240.
    if (!window->auto_shrink) {
      new_width = std::max(current_width, min_width);
      new_height = std::max(current_height, min_height);
    }
    if (placed)
      nox_window_move_resize(widget->window, x, y, new_width, new_height);
    else
      nox_window_resize(widget->window, new_width, new_height);
  } else if (need_resize) {
    // Allocates at once and leaves resize_count alone. A configure event that reports this same
    // size then matches the allocation, and is dropped while no other request is pending.
    rux_widget_size_allocate(widget, &allocation);
    nox_window_resize(widget->window, new_width, new_height);
  } else {
    if (placed) nox_window_move(widget->window, x, y);
    // The window keeps its size, so only the children that asked for a resize are handled.
    rux_container_resize_children(container);
  }
}

// ---------------------------------------------------------------------------
// Object operations

void window_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxWindow *window = as_window(object);
  switch (arg_id) {
    // Only stored: the type is read when the window is realized, so a change after that does not
    // alter the existing system window.
    case ARG_TYPE: window->type = RuxWindowType(RUX_VALUE_ENUM(*arg)); break;
    case ARG_TITLE: rux_window_set_title(window, RUX_VALUE_STRING(*arg)); break;
    case ARG_AUTO_SHRINK:
      // The three policy arguments refresh the hints at once, as the window manager enforces them.
      // Before realization the refresh does nothing, and window_map sends the hints later.
      window->auto_shrink = RUX_VALUE_BOOL(*arg) != FALSE;
      rux_window_set_hints(window, &as_widget(window)->requisition);
      break;
    case ARG_ALLOW_SHRINK:
      window->allow_shrink = RUX_VALUE_BOOL(*arg) != FALSE;
      rux_window_set_hints(window, &as_widget(window)->requisition);
      break;
    case ARG_ALLOW_GROW:
      window->allow_grow = RUX_VALUE_BOOL(*arg) != FALSE;
      rux_window_set_hints(window, &as_widget(window)->requisition);
      break;
    case ARG_MODAL: rux_window_set_modal(window, RUX_VALUE_BOOL(*arg)); break;
    case ARG_WIN_POS:
      rux_window_set_position(window, RuxWindowPosition(RUX_VALUE_ENUM(*arg)));
      break;
    default: break;
  }
}

void window_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxWindow *window = as_window(object);
  switch (arg_id) {
    case ARG_TYPE: RUX_VALUE_ENUM(*arg) = window->type; break;
    // The caller gets its own copy of the title and must free it.
    case ARG_TITLE: RUX_VALUE_STRING(*arg) = ilvo_strdup(window->title); break;
    case ARG_AUTO_SHRINK: RUX_VALUE_BOOL(*arg) = window->auto_shrink; break;
    case ARG_ALLOW_SHRINK: RUX_VALUE_BOOL(*arg) = window->allow_shrink; break;
    case ARG_ALLOW_GROW: RUX_VALUE_BOOL(*arg) = window->allow_grow; break;
    case ARG_MODAL: RUX_VALUE_BOOL(*arg) = window->modal; break;
    case ARG_WIN_POS: RUX_VALUE_ENUM(*arg) = window->position; break;
    // An invalid type tells the caller that the id is not an argument of this class.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void window_shutdown(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (object));
  // Cleared through the setters, which disconnect the "destroy" handlers from both widgets. Those
  // handlers carry this window as data and must not outlive it. This comes before the parent's
  // shutdown, while the children can still be sent their focus change.
  rux_window_set_focus(as_window(object), nullptr);
  rux_window_set_default(as_window(object), nullptr);
  RUX_OBJECT_CLASS(parent_class)->shutdown(object);
}

void window_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (object));
  RuxWindow *window = as_window(object);
  // Undoes the registration of window_init, so a request to re-read the resource files no longer
  // reaches this window.
  rux_container_unregister_toplevel(as_container(window));
  // The parent may live on, and its handlers point at this window and at its transient_parent
  // field.
  if (window->transient_parent) disconnect_transient_parent(window);
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

void window_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (object));
  RuxWindow *window = as_window(object);
  // These strings are the window's own copies, and the setters replace them under the same rule.
  ilvo_free(window->title);
  ilvo_free(window->wmclass_name);
  ilvo_free(window->wmclass_class);
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

// ---------------------------------------------------------------------------
// Showing, mapping and realizing

void window_show(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  // The flag has to be set before the size check: window_check_resize only notes the need for a
  // hidden window, and places a visible one. The check in turn precedes mapping, so the window has
  // its size and position before it appears.
  RUX_WIDGET_SET_FLAGS(widget, RUX_VISIBLE);
  rux_container_check_resize(as_container(widget));
  rux_widget_map(widget);
  // The grab follows visibility: a modal window takes it here and gives it up in window_hide. A
  // window made modal while hidden gets it at this point.
  if (as_window(widget)->modal) rux_grab_add(widget);
}

void window_hide(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_VISIBLE);
  rux_widget_unmap(widget);
  if (as_window(widget)->modal) rux_grab_remove(widget);
}

void window_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  RuxWidget *child = reinterpret_cast<RuxBin *>(widget)->child;
  // The child is mapped before the window is shown, so that the window comes up with its contents.
  // A hidden child is left to be mapped when it is shown.
  if (child && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  // Hints go out before the window is shown, so the window manager can use them for its first
  // placement. This call also makes the move that use_uposition still has due.
  rux_window_set_hints(as_window(widget), &widget->requisition);
  nox_window_show(widget->window);
}

void window_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  nox_window_hide(widget->window);
  // Shown again, the window is placed again.
  as_window(widget)->use_uposition = TRUE;
}

// Drawing and exposure skip this for a widget the application paints itself, while window_realize
// calls it in either case.
void window_paint(RuxWidget *widget, NoxRectangle *area) {
  rux_paint_flat_box(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_NONE, area,
                     widget, "base", 0, 0, -1, -1);
}

// Pop-ups become temporary windows, which the window manager leaves alone. Values not listed fall
// back to an ordinary top-level window.
NoxWindowType nox_type_of(RuxWindowType type) {
  switch (type) {
    case RUX_WINDOW_DIALOG: return NOX_WINDOW_DIALOG;
    case RUX_WINDOW_POPUP: return NOX_WINDOW_TEMP;
    default: return NOX_WINDOW_TOPLEVEL;
  }
}

void window_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  RuxWindow *window = as_window(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);

  NoxWindowAttr attributes = {};
  attributes.title = window->title;
  attributes.wmclass_name = window->wmclass_name;
  attributes.wmclass_class = window->wmclass_class;
  // The size comes from the allocation made by move_resize while the window was still unrealized.
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  attributes.window_type = nox_type_of(window->type);
  // Key releases are left unselected: the toolkit acts on presses.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | NOX_KEY_PRESS_MASK |
                          NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK | NOX_FOCUS_CHANGE_MASK |
                          NOX_STRUCTURE_MASK;
  // The visual and colour map are always passed. The title and class join only when they are set,
  // since the mask tells which attributes to read.
  ilvoint mask = NOX_WA_VISUAL | NOX_WA_COLORMAP;
  if (window->title) mask |= NOX_WA_TITLE;
  if (window->wmclass_name) mask |= NOX_WA_WMCLASS;
  widget->window = nox_window_new(nullptr, &attributes, mask);
  // Lets the toolkit find the widget again from the system window that an event names.
  nox_window_set_user_data(widget->window, widget);

  // Has to come before the next two calls: attaching may replace widget->style, and the background
  // must be set with the record that fits this window.
  rux_widget_attach_style(widget);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  window_paint(widget, nullptr);

  // A parent not yet realized has no window to name; transient_parent_realized sets the hint when
  // it gets one.
  if (window->transient_parent && RUX_WIDGET_REALIZED(window->transient_parent))
    nox_window_set_transient_for(widget->window, as_widget(window->transient_parent)->window);
}

// ---------------------------------------------------------------------------
// Drawing and events

void window_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  // The background is painted first, and the parent class then draws the child over it.
  if (!RUX_WIDGET_APP_PAINTABLE(widget)) window_paint(widget, area);
  if (parent_class->draw) parent_class->draw(widget, area);
}

ilvoint window_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_APP_PAINTABLE(widget)) window_paint(widget, &event->area);
  return parent_class->expose_event ? parent_class->expose_event(widget, event) : FALSE;
}

// The window manager's answer to a size asked for, or a move or resize of
// its own.  Only the size matters.
ilvoint window_configure_event(RuxWidget *widget, NoxEventConfigure *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxWindow *window = as_window(widget);

  bool send_expose = false;
  // The event's size is narrowed to 16 bits to compare like with like, as the allocation is stored
  // that way.
  if (widget->allocation.width == ilvouint16(event->width) &&
      widget->allocation.height == ilvouint16(event->height)) {
    // An equal size with no request pending is a plain move, and nothing has to be laid out again.
    if (window->resize_count == 0) return FALSE;
    // The size asked for was the size it had: the window manager sends no
    // exposure, so the window is redrawn here.
    send_expose = true;
  }

  // While this is set, window_check_resize returns at once. Otherwise a child asking for a resize
  // during the allocation would start a new placement in the middle of this one.
  window->handling_resize = TRUE;
  RuxAllocation allocation = {0, 0, ilvouint16(event->width), ilvouint16(event->height)};
  rux_widget_size_allocate(widget, &allocation);
  RuxWidget *child = reinterpret_cast<RuxBin *>(widget)->child;
  // A child shown but not mapped yet is mapped now that it has its allocation.
  if (child && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  // The window manager also resizes on its own, without a request to match, so the count must not
  // fall below zero.
  if (window->resize_count > 0) window->resize_count--;

  if (send_expose) {
    NoxEvent expose = {};
    expose.expose.type = NOX_EXPOSE;
    // Held for the length of the event, since a handler may destroy the widget.
    expose.expose.window = nox_window_ref(widget->window);
    expose.expose.send_event = TRUE;
    expose.expose.area = {0, 0, ilvouint16(event->width), ilvouint16(event->height)};
    expose.expose.count = 0;
    rux_widget_event(widget, &expose);
    nox_window_unref(expose.expose.window);
  }
  window->handling_resize = FALSE;
  return FALSE;
}

// Does nothing with the pointer entering or leaving, and stands in the class slots in place of the
// parent's handlers.
ilvoint window_crossing_event(RuxWidget *, NoxEventCrossing *) { return FALSE; }

ilvoint window_focus_in_event(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxWindow *window = as_window(widget);
  RuxWidget *focus = window->focus_widget;
  // Passes the window's focus on to its focus widget. The flag test avoids telling a widget twice,
  // for instance after rux_window_set_focus has already sent the change.
  if (RUX_WIDGET_VISIBLE(widget) && focus && !RUX_WIDGET_HAS_FOCUS(focus))
    send_focus_change(window, focus, true);
  return FALSE;
}

ilvoint window_focus_out_event(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxWindow *window = as_window(widget);
  RuxWidget *focus = window->focus_widget;
  // Unlike the focus-in side there is no test for visibility, so a window that loses the focus as
  // it is hidden still takes it from its widget. The focus_widget field stays, and the same widget
  // gets the focus back later.
  if (focus && RUX_WIDGET_HAS_FOCUS(focus)) send_focus_change(window, focus, false);
  return FALSE;
}

// Any program may ask every top-level window of this one to re-read its
// resource files: the request only makes the program read its own files
// again.  Embedded programs hear of it through this window.
void read_rcfiles(RuxWindow *window) {
  if (IlvoList *embedded = embedded_of(window)) {
    NoxEvent event = {};
    event.client.type = NOX_CLIENT_EVENT;
    event.client.message_type = read_rcfiles_atom();
    // The format has to be 32, as window_client_event in the receiving program ignores the message
    // otherwise.
    event.client.data_format = 32;
    for (IlvoList *node = embedded; node; node = node->next)
      nox_event_send_client_message(&event, ILVO_POINTER_TO_UINT(node->data));
  }
  // Styles are reset only when the parser reports that files were read again, and then for all
  // top-level windows of the program, not just the one that got the message.
  if (rux_rc_reparse_all()) {
    for (IlvoList *node = rux_container_get_toplevels(); node; node = node->next)
      rux_widget_reset_rc_styles(as_widget(node->data));
  }
}

ilvoint window_client_event(RuxWidget *widget, NoxEventClient *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->message_type == read_rcfiles_atom() && event->data_format == 32)
    read_rcfiles(as_window(widget));
  return FALSE;
}

// The keys the window handles itself once neither the focus widget nor an
// accelerator took the key.
bool window_own_key(RuxWindow *window, NoxEventKey *event) {
  RuxWidget *focus = window->focus_widget;
  RuxDirectionType direction;
  switch (event->keyval) {
    case KEY_RETURN:
    case KEY_KP_ENTER:
      // With a default widget, Return activates the focus widget if that one receives the default,
      // such as a focused button, and the default widget otherwise. With no default widget, Return
      // acts like the space bar.
      if (window->default_widget) {
        if (focus && RUX_WIDGET_RECEIVES_DEFAULT(focus))
          rux_widget_activate(focus);
        else
          rux_widget_activate(window->default_widget);
        return true;
      }
      [[fallthrough]];
    case KEY_SPACE:
      // With nothing to activate, the key is reported as unhandled and goes on to the parent
      // class.
      if (!focus) return false;
      rux_widget_activate(focus);
      return true;
    case KEY_TAB:
    case KEY_ISO_LEFT_TAB:
      direction = (event->state & NOX_SHIFT_MASK) ? RUX_DIR_TAB_BACKWARD : RUX_DIR_TAB_FORWARD;
      break;
    case KEY_LEFT: direction = RUX_DIR_LEFT; break;
    case KEY_UP: direction = RUX_DIR_UP; break;
    case KEY_RIGHT: direction = RUX_DIR_RIGHT; break;
    case KEY_DOWN: direction = RUX_DIR_DOWN; break;
    default: return false;
  }
  // Success is judged by focus_child afterwards: it is set when the move ended on a widget inside,
  // and null when the focus ran off the end.
  rux_container_focus(as_container(window), direction);
  if (as_container(window)->focus_child) return true;
  // The focus left the end of the tree; the next Tab starts again.
  rux_window_set_focus(window, nullptr);
  return false;
}

ilvoint window_key_press_event(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxWindow *window = as_window(widget);
  RuxWidget *focus = window->focus_widget;
  ilvoint handled = FALSE;
  // A focus widget that is the window itself is skipped, because sending it the event would lead
  // straight back into this handler. An insensitive widget gets no keys.
  if (focus && focus != widget && RUX_WIDGET_IS_SENSITIVE(focus))
    handled = rux_widget_event(focus, reinterpret_cast<NoxEvent *>(event));
  // The order is a rule: a text field gets a letter before an accelerator can claim it, and
  // accelerators go before the window's own Tab, Return and arrow keys.
  if (!handled) handled = rux_accel_groups_activate(as_object(window), event->keyval,
                                                   NoxModifierType(event->state));
  if (!handled) handled = window_own_key(window, event);
  if (!handled && parent_class->key_press_event)
    handled = parent_class->key_press_event(widget, event);
  return handled;
}

ilvoint window_key_release_event(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxWindow *window = as_window(widget);
  RuxWidget *focus = window->focus_widget;
  ilvoint handled = FALSE;
  // A release goes to the focus widget and then to the parent class. Accelerators and the window's
  // own keys act on the press and are not tried here.
  if (focus && focus != widget && RUX_WIDGET_SENSITIVE(focus))
    handled = rux_widget_event(focus, reinterpret_cast<NoxEvent *>(event));
  if (!handled && parent_class->key_release_event)
    handled = parent_class->key_release_event(widget, event);
  return handled;
}

// ---------------------------------------------------------------------------
// Sizes

void window_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxContainer *container = as_container(widget);
  RuxWidget *child = reinterpret_cast<RuxBin *>(widget)->child;
  // The border counts on both sides. With a border of 10 and a child of 200 by 100, the request is
  // 220 by 120.
  requisition->width = ilvoint16(container->border_width * 2);
  requisition->height = ilvoint16(container->border_width * 2);
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition child_requisition;
    rux_widget_size_request(child, &child_requisition);
    requisition->width = ilvoint16(requisition->width + child_requisition.width);
    requisition->height = ilvoint16(requisition->height + child_requisition.height);
  } else if (!RUX_WIDGET_VISIBLE(widget)) {
    // A hidden window with no visible child notes that its contents are out of date, so the next
    // placement takes the branch of move_resize that allocates the whole window.
    container->need_resize = TRUE;
  }
}

// A window narrower than its two borders gives its child no width rather
// than a wrapped-round one.
ilvouint16 inside(ilvouint16 size, ilvouint border_width) {
  // Computed in signed numbers so that the shortfall can be seen. A size of 220 with a border of
  // 10 leaves 200; a size of 15 gives -5 and becomes 0, where 16 bits would wrap to 65531.
  ilvoint rest = ilvoint(size) - ilvoint(border_width) * 2;
  return ilvouint16(std::max(rest, 0));
}

void window_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (widget));
  ilvo_return_if_fail(allocation != NULL);
  // Records the size and lays out the child, but does not touch the system window; move_resize
  // does that.
  widget->allocation = *allocation;
  RuxWidget *child = reinterpret_cast<RuxBin *>(widget)->child;
  if (!child || !RUX_WIDGET_VISIBLE(child)) return;
  ilvouint border_width = as_container(widget)->border_width;
  // Coordinates are relative to the window, so the child starts at the border whatever position
  // the allocation holds. At 220 by 120 with a border of 10 it gets 200 by 100 at 10, 10.
  RuxAllocation child_allocation = {ilvoint16(border_width), ilvoint16(border_width),
                                    inside(allocation->width, border_width),
                                    inside(allocation->height, border_width)};
  rux_widget_size_allocate(child, &child_allocation);
}

void window_check_resize(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (container));
  RuxWindow *window = as_window(container);
  // A configure event being handled allocates anyway.
  if (window->handling_resize) return;
  // A hidden window only remembers the request. Once window_show has set the flag, its size check
  // does the work.
  if (RUX_WIDGET_VISIBLE(container))
    move_resize(window);
  else
    container->need_resize = TRUE;
}

// ---------------------------------------------------------------------------
// Focus

// Moves the keyboard focus, keeping the default marking in step: a focus
// widget that receives the default (a button) shows itself as the default
// while it has the focus.
void rux_window_real_set_focus(RuxWindow *window, RuxWidget *focus) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  RuxWidget *default_widget = window->default_widget;
  // Remembered so that the default widget is redrawn at the end only if its marking really
  // changed, however often it is switched in between.
  bool had_default = default_widget && RUX_WIDGET_HAS_DEFAULT(default_widget);

  if (RuxWidget *old = window->focus_widget) {
    // The old widget may have borrowed the marking, which goes back to the default widget. With OK
    // as default and the focus on Cancel, leaving Cancel unmarks Cancel and marks OK.
    if (RUX_WIDGET_RECEIVES_DEFAULT(old) && old != default_widget) {
      set_has_default(old, false);
      if (default_widget) set_has_default(default_widget, true);
    }
    // The old widget is told while focus_widget still names it. The new one is told after the
    // field has changed, so its handlers see themselves as the focus widget.
    send_focus_change(window, old, false);
  }

  watch_and_store(window, &window->focus_widget, focus, RUX_SIGNAL_FUNC(focus_widget_destroyed));
  if (focus) {
    if (default_widget) {
      // A focus widget that receives the default takes the marking from the default widget, though
      // default_widget itself stays the same. It is marked only if it can be a default.
      if (RUX_WIDGET_RECEIVES_DEFAULT(focus) && focus != default_widget) {
        if (RUX_WIDGET_CAN_DEFAULT(focus)) set_has_default(focus, true);
        set_has_default(default_widget, false);
      } else {
        set_has_default(default_widget, true);
      }
    }
    send_focus_change(window, focus, true);
  } else if (default_widget) {
    // With no focus widget nobody can borrow the marking, so it belongs to the default widget.
    set_has_default(default_widget, true);
  }

  if (default_widget && had_default != RUX_WIDGET_HAS_DEFAULT(default_widget))
    rux_widget_queue_draw(default_widget);
}

// ---------------------------------------------------------------------------
// Class and instance

void window_class_init(ilvopointer klass) {
  // One class record is viewed at four levels. This works because each class structure begins with
  // its parent's structure.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *window_class = static_cast<RuxWindowClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_BIN));

  rux_object_add_arg_type("RuxWindow::type", RUX_TYPE_WINDOW_TYPE, RUX_ARG_READWRITE, ARG_TYPE);
  rux_object_add_arg_type("RuxWindow::title", RUX_TYPE_STRING, RUX_ARG_READWRITE, ARG_TITLE);
  rux_object_add_arg_type("RuxWindow::auto_shrink", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_AUTO_SHRINK);
  rux_object_add_arg_type("RuxWindow::allow_shrink", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_ALLOW_SHRINK);
  rux_object_add_arg_type("RuxWindow::allow_grow", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_ALLOW_GROW);
  rux_object_add_arg_type("RuxWindow::modal", RUX_TYPE_BOOL, RUX_ARG_READWRITE, ARG_MODAL);
  rux_object_add_arg_type("RuxWindow::window_position", RUX_TYPE_WINDOW_POSITION,
                          RUX_ARG_READWRITE, ARG_WIN_POS);

  // The class handler runs last, so handlers connected in the ordinary way still find the old
  // widget in focus_widget and get the new one as their argument.
  window_signals[SET_FOCUS] = rux_signal_new(
      "set_focus", RUX_RUN_LAST, object_class->type, RUX_SIGNAL_OFFSET(RuxWindowClass, set_focus),
      rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
  rux_object_class_add_signals(object_class, window_signals, LAST_SIGNAL);

  object_class->set_arg = window_set_arg;
  object_class->get_arg = window_get_arg;
  object_class->shutdown = window_shutdown;
  object_class->destroy = window_destroy;
  object_class->finalize = window_finalize;

  widget_class->show = window_show;
  widget_class->hide = window_hide;
  widget_class->map = window_map;
  widget_class->unmap = window_unmap;
  widget_class->realize = window_realize;
  widget_class->draw = window_draw;
  widget_class->expose_event = window_expose;
  widget_class->configure_event = window_configure_event;
  widget_class->enter_notify_event = window_crossing_event;
  widget_class->leave_notify_event = window_crossing_event;
  widget_class->focus_in_event = window_focus_in_event;
  widget_class->focus_out_event = window_focus_out_event;
  widget_class->client_event = window_client_event;
  widget_class->size_request = window_size_request;
  widget_class->size_allocate = window_size_allocate;
  widget_class->key_press_event = window_key_press_event;
  widget_class->key_release_event = window_key_release_event;

  container_class->check_resize = window_check_resize;

  // A derived class may replace this handler. It then has to call it or do its work, since nothing
  // else stores the new focus widget.
  window_class->set_focus = rux_window_real_set_focus;
}

void window_init(ilvopointer object, ilvopointer) {
  RuxWindow *window = as_window(object);
  // The window has a system window of its own, created in window_realize, and is the root of its
  // widget tree.
  RUX_WIDGET_UNSET_FLAGS(as_widget(window), RUX_NO_WINDOW);
  RUX_WIDGET_SET_FLAGS(as_widget(window), RUX_TOPLEVEL);
  rux_container_set_resize_mode(as_container(window), RUX_RESIZE_QUEUE);
  window->title = nullptr;
  // Copied because window_finalize and rux_window_set_wmclass free these strings.
  window->wmclass_name = ilvo_strdup(ilvo_get_prgname());
  window->wmclass_class = ilvo_strdup(nox_progclass);
  window->type = RUX_WINDOW_TOPLEVEL;
  window->focus_widget = nullptr;
  window->default_widget = nullptr;
  window->transient_parent = nullptr;
  window->resize_count = 0;
  window->allow_shrink = FALSE;
  window->allow_grow = TRUE;
  window->auto_shrink = FALSE;
  window->handling_resize = FALSE;
  window->position = RUX_WIN_POS_NONE;
  // A new window is still to be placed; the flag falls once rux_window_set_hints has moved it to a
  // set position.
  window->use_uposition = TRUE;
  window->modal = FALSE;
  // Puts the window on the list that read_rcfiles walks. window_destroy takes it off again.
  rux_container_register_toplevel(as_container(window));
}

}  // namespace

RuxType rux_window_get_type(void) {
  static RuxType window_type = 0;
  // Registered on the first call only; later calls return the stored id.
  if (!window_type) {
    RuxTypeInfo window_info = {};
    window_info.type_name = "RuxWindow";
    window_info.object_size = sizeof(RuxWindow);
    window_info.class_size = sizeof(RuxWindowClass);
    window_info.class_init_func = window_class_init;
    window_info.object_init_func = window_init;
    window_type = rux_type_unique(RUX_TYPE_BIN, &window_info);
  }
  return window_type;
}

RuxWidget *rux_window_new(RuxWindowType type) {
  RuxWindow *window = as_window(rux_type_new(rux_window_get_type()));
  // Replaces the type set by window_init, in time for realization, which is where it takes effect.
  window->type = type;
  return as_widget(window);
}

void rux_window_set_title(RuxWindow *window, const ilvochar *title) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  // Copied before the old title is freed, so a caller may pass the window's own title.
  ilvochar *copy = ilvo_strdup(title);
  ilvo_free(window->title);
  window->title = copy;
  if (RUX_WIDGET_REALIZED(window)) nox_window_set_title(as_widget(window)->window, window->title);
}

void rux_window_set_wmclass(RuxWindow *window, const ilvochar *wmclass_name,
                            const ilvochar *wmclass_class) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  // Both copies are made before anything is freed, so the current strings may be passed back in.
  ilvochar *name = ilvo_strdup(wmclass_name);
  ilvochar *klass = ilvo_strdup(wmclass_class);
  ilvo_free(window->wmclass_name);
  ilvo_free(window->wmclass_class);
  window->wmclass_name = name;
  window->wmclass_class = klass;
  // The class is handed to the system window only when that is created. Later values are stored
  // but do not reach it, hence the warning.
  if (RUX_WIDGET_REALIZED(window))
    ilvo_warning("shouldn't set wmclass after window is realized!\n");
}

void rux_window_set_focus(RuxWindow *window, RuxWidget *focus) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  if (focus) {
    ilvo_return_if_fail(RUX_IS_WIDGET (focus));
    ilvo_return_if_fail(RUX_WIDGET_CAN_FOCUS (focus));
  }
  // Clearing an empty focus is a no-op, and so is naming the present focus widget while it has the
  // focus. If that widget has lost its flag, the signal is emitted so that it gets the focus
  // again.
  if (focus == window->focus_widget && (!focus || RUX_WIDGET_HAS_FOCUS(focus))) return;
  // Nothing is stored here: the change happens in the class handler, rux_window_real_set_focus.
  rux_signal_emit(as_object(window), window_signals[SET_FOCUS], focus);
}

void rux_window_set_default(RuxWindow *window, RuxWidget *default_widget) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  if (default_widget) ilvo_return_if_fail(RUX_WIDGET_CAN_DEFAULT (default_widget));
  if (window->default_widget == default_widget) return;
  if (RuxWidget *old = window->default_widget) {
    // The flag changes before each redraw, so the widget is drawn in its new state.
    set_has_default(old, false);
    rux_widget_draw_default(old);
  }
  // The old widget is unmarked above, before its handler is moved, and the new one is marked only
  // once the field names it.
  watch_and_store(window, &window->default_widget, default_widget,
                  RUX_SIGNAL_FUNC(default_widget_destroyed));
  if (default_widget) {
    set_has_default(default_widget, true);
    rux_widget_draw_default(default_widget);
  }
}

// The return value says only that there was a focus widget to activate, not what the activation
// did.
ilvoboolean rux_window_activate_focus(RuxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (window), FALSE);
  if (!window->focus_widget) return FALSE;
  rux_widget_activate(window->focus_widget);
  return TRUE;
}

// Activates the default widget even while another button shows the marking, unlike the Return key,
// which prefers such a focused button.
ilvoboolean rux_window_activate_default(RuxWindow *window) {
  ilvo_return_val_if_fail(window != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WINDOW (window), FALSE);
  if (!window->default_widget) return FALSE;
  rux_widget_activate(window->default_widget);
  return TRUE;
}

void rux_window_add_accel_group(RuxWindow *window, RuxAccelGroup *accel_group) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  ilvo_return_if_fail(accel_group != NULL);
  // Attached to the window's object, which window_key_press_event passes on when it looks for an
  // accelerator.
  rux_accel_group_attach(accel_group, as_object(window));
}

void rux_window_remove_accel_group(RuxWindow *window, RuxAccelGroup *accel_group) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  ilvo_return_if_fail(accel_group != NULL);
  rux_accel_group_detach(accel_group, as_object(window));
}

void rux_window_set_modal(RuxWindow *window, ilvoboolean modal) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  window->modal = modal != FALSE;
  // The grab is held only by a visible modal window. One that is hidden goes to the other branch,
  // and window_show takes the grab when it appears.
  if (RUX_WIDGET_VISIBLE(window) && window->modal)
    rux_grab_add(as_widget(window));
  else
    rux_grab_remove(as_widget(window));
}

void rux_window_set_transient_for(RuxWindow *window, RuxWindow *parent) {
  ilvo_return_if_fail(window != 0);
  if (RuxWindow *old = window->transient_parent) {
    // The old parent's handlers go first, so that its later destruction cannot clear the field
    // once it names the new parent.
    disconnect_transient_parent(window);
    // The hint is deleted only when no realized parent takes over, since setting a new one
    // overwrites it. If the old parent was not realized, there is no hint to delete.
    if (RUX_WIDGET_REALIZED(window) && RUX_WIDGET_REALIZED(old) &&
        (!parent || !RUX_WIDGET_REALIZED(parent)))
      delete_transient_hint(window);
  }
  window->transient_parent = parent;
  if (!parent) return;
  RuxObject *parent_object = as_object(parent);
  // The parent is not referenced; its destruction clears the field. The other two handlers keep
  // the hint in step while the parent is realized and unrealized.
  rux_signal_connect(parent_object, "destroy", destroyed_handler(), &window->transient_parent);
  rux_signal_connect(parent_object, "realize", RUX_SIGNAL_FUNC(transient_parent_realized), window);
  rux_signal_connect(parent_object, "unrealize", RUX_SIGNAL_FUNC(transient_parent_unrealized),
                     window);
  if (RUX_WIDGET_REALIZED(window) && RUX_WIDGET_REALIZED(parent))
    nox_window_set_transient_for(as_widget(window)->window, as_widget(parent)->window);
}

void rux_window_set_policy(RuxWindow *window, ilvoint allow_shrink, ilvoint allow_grow,
                           ilvoint auto_shrink) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  // Reduced to 0 or 1, so that any nonzero argument, such as 2, counts as yes.
  window->allow_shrink = allow_shrink != FALSE;
  window->allow_grow = allow_grow != FALSE;
  window->auto_shrink = auto_shrink != FALSE;
  rux_window_set_hints(window, &as_widget(window)->requisition);
}

void rux_window_set_position(RuxWindow *window, RuxWindowPosition position) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  // Takes effect at the next placement, and only while use_uposition is set. A window already
  // placed stays where it is until it has been hidden and shown again.
  window->position = position;
}

void rux_window_set_default_size(RuxWindow *window, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(window != NULL);
  // Only recorded: nothing is resized here, and move_resize reads the values at its next run.
  GeometryInfo *info = ensure_geometry(window);
  info->width = width;
  info->height = height;
}

void rux_window_set_geometry_hints(RuxWindow *window, RuxWidget *geometry_widget,
                                   NoxGeometry *geometry, NoxWindowHints geom_mask) {
  ilvo_return_if_fail(window != NULL);
  GeometryInfo *info = ensure_geometry(window);
  // The field is about to name another widget, and the old one's handler would clear it when that
  // widget is destroyed.
  if (info->widget)
    rux_signal_disconnect_by_func(as_object(info->widget), destroyed_handler(), &info->widget);
  info->widget = geometry_widget;
  if (geometry_widget)
    rux_signal_connect(as_object(geometry_widget), "destroy", destroyed_handler(), &info->widget);
  // Null keeps the geometry given before, while the mask is replaced in any case. The hints are
  // not sent from here; the next call of rux_window_set_hints uses them.
  if (geometry) info->geometry = *geometry;
  info->mask = geom_mask;
}

// The window manager's normal hints for the requisition: the geometry
// hints, when given, describe the geometry widget, so the space the window
// uses round it is added; limits not given follow the policy.
void rux_window_set_hints(RuxWindow *window, RuxRequisition *requisition) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  ilvo_return_if_fail(requisition != NULL);
  RuxWidget *widget = as_widget(window);
  // Hints are a property of the system window, so before realization there is nothing to set. The
  // settings stay in the window and go out when it is mapped.
  if (!RUX_WIDGET_REALIZED(widget)) return;

  NoxGeometry geometry = {};
  ilvoint mask = 0, extra_width = 0, extra_height = 0;
  if (GeometryInfo *info = geometry_of(window)) {
    // Works on a copy. Adding the extra space to the stored record would make the hints grow with
    // each call.
    geometry = info->geometry;
    mask = info->mask;
    if (info->widget) {
      extra_width = requisition->width - info->widget->requisition.width;
      extra_height = requisition->height - info->widget->requisition.height;
    }
  }

  ilvoint ux = -1, uy = -1;
  if (RuxWidgetAuxInfo *aux_info = aux_info_of(widget)) {
    // Both coordinates must be set for the position to count.
    if (aux_info->x != -1 && aux_info->y != -1) {
      ux = aux_info->x;
      uy = aux_info->y;
      mask |= NOX_HINT_POS;
    }
  }

  // With size steps but neither base nor minimum, the extra space becomes the base, so that steps
  // are counted from the geometry widget's edge. With an extra width of 20 and steps of 8, the
  // widths are 20, 28, 36 and so on.
  if (mask & NOX_HINT_BASE_SIZE) {
    geometry.base_width += extra_width;
    geometry.base_height += extra_height;
  } else if ((mask & NOX_HINT_RESIZE_INC) && !(mask & NOX_HINT_MIN_SIZE) &&
             (extra_width || extra_height)) {
    geometry.base_width = extra_width;
    geometry.base_height = extra_height;
    mask |= NOX_HINT_BASE_SIZE;
  }

  // A given minimum wins over the policy. Otherwise a window that may not shrink gets its request
  // as the minimum; if it may not grow either, the maximum below is the same and the size is
  // fixed.
  if (mask & NOX_HINT_MIN_SIZE) {
    geometry.min_width += extra_width;
    geometry.min_height += extra_height;
  } else if (!window->allow_shrink) {
    geometry.min_width = requisition->width;
    geometry.min_height = requisition->height;
    mask |= NOX_HINT_MIN_SIZE;
  }

  if (mask & NOX_HINT_MAX_SIZE) {
    geometry.max_width += extra_width;
    geometry.max_height += extra_height;
  } else if (!window->allow_grow) {
    geometry.max_width = requisition->width;
    geometry.max_height = requisition->height;
    mask |= NOX_HINT_MAX_SIZE;
  }

  nox_window_set_geometry_hints(widget->window, &geometry, NoxWindowHints(mask));

  if (window->use_uposition && (mask & NOX_HINT_POS)) {
    // The move is made once. Later refreshes of the hints leave the window where the user has put
    // it, until window_unmap sets the flag again.
    window->use_uposition = FALSE;
    nox_window_move(widget->window, ux, uy);
  }
}

void rux_window_add_embedded_xid(RuxWindow *window, ilvouint32 xid) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  IlvoList *embedded = embedded_of(window);
  // Taken out without running embedded_free, because the nodes live on in the new list. Storing
  // over the old entry would free them.
  if (embedded) rux_object_remove_no_notify_by_id(as_object(window), embedded_quark());
  store_embedded(window, ilvo_list_prepend(embedded, ILVO_UINT_TO_POINTER(xid)));
}

void rux_window_remove_embedded_xid(RuxWindow *window, ilvouint32 xid) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_WINDOW (window));
  IlvoList *embedded = embedded_of(window);
  if (embedded) rux_object_remove_no_notify_by_id(as_object(window), embedded_quark());
  // Only the first match is removed, so an id added twice stays once. An unknown id leaves the
  // list as it was, and it is stored back below.
  if (IlvoList *node = ilvo_list_find(embedded, ILVO_UINT_TO_POINTER(xid))) {
    embedded = ilvo_list_remove_link(embedded, node);
    ilvo_list_free_1(node);
  }
  store_embedded(window, embedded);
}
