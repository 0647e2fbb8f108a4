// The plug: its window made inside the socket's, its focus handed over by
// request, and the keys that leave it forwarded to the socket.
#include "ruxlib/core/ruxplug.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxplugprivate.h"

namespace {

// X keysym values, compared with event->keyval. Return and the keypad's Enter are different
// keysyms, so both need a case wherever Return counts.
enum : ilvouint {
  KEY_SPACE = 0x20,
  KEY_ISO_LEFT_TAB = 0xfe20,
  KEY_TAB = 0xff09,
  KEY_RETURN = 0xff0d,
  KEY_LEFT = 0xff51,
  KEY_UP = 0xff52,
  KEY_RIGHT = 0xff53,
  KEY_DOWN = 0xff54,
  KEY_KP_ENTER = 0xff8d
};

// Set in plug_class_init, before any plug exists; plug_finalize chains up through it.
RuxWindowClass *parent_class = nullptr;

// These casts check nothing at run time. They hold because a RuxPlug begins with its RuxWindow, so
// one address serves as plug, window and widget; the event handlers test RUX_IS_PLUG before they
// use them.
RuxPlug *as_plug(ilvopointer object) { return static_cast<RuxPlug *>(object); }
RuxWindow *as_window(ilvopointer object) { return static_cast<RuxWindow *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }

// A made-up focus change for a widget of the plug.
void send_focus_change(RuxWidget *widget, bool in) {
  NoxEvent event = {};
  event.focus_change.type = NOX_FOCUS_CHANGE;
  // The event holds a reference of its own while it is dispatched, so a handler that unrealizes
  // the widget cannot leave it with a freed window. An unrealized widget gets the event with a
  // null window.
  event.focus_change.window = widget->window ? nox_window_ref(widget->window) : nullptr;
  event.focus_change.send_event = FALSE;
  event.focus_change.in = in;
  rux_widget_event(widget, &event);
  if (event.focus_change.window) nox_window_unref(event.focus_change.window);
}

// The key as the socket's program should see it.
void forward_key(RuxPlug *plug, NoxEventKey *event) {
  // Without a socket there is nobody to forward to, and the key is dropped.
  if (!plug->socket_window) return;
  Window socket = rux_plug_xid(plug->socket_window);
  // The keysym travels as a keycode: rux_plug_send_key looks it up in the current keyboard map,
  // and the receiver turns it back into a keysym with the modifiers in state.
  rux_plug_send_key(socket, event->time, event->state, event->keyval);
}

// Makes the window inside parent, or in the root when that fails. The socket belongs to another
// program and may vanish between rux_plug_construct and realization, so the X error must be caught
// here rather than end the program. The flush comes before the pop so that the error is counted in
// this trap.
NoxWindow *create_window(NoxWindow *parent, NoxWindowAttr *attributes, ilvoint mask) {
  nox_error_trap_push();
  NoxWindow *window = nox_window_new(parent, attributes, mask);
  nox_flush();
  if (nox_error_trap_pop() == 0 && window) return window;
  if (window) {
    // The half-made window is destroyed in a second trap, because its X side may not exist and
    // destroying it may fail in turn.
    nox_error_trap_push();
    nox_window_destroy(window);
    nox_flush();
    nox_error_trap_pop();
  }
  return nox_window_new(nullptr, attributes, mask);
}

void plug_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PLUG (widget));
  RuxPlug *plug = as_plug(widget);
  RuxWindow *window = as_window(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);

  NoxWindowAttr attributes = {};
  // Created as a child because the parent is the socket's window and not the root; the record's
  // type is changed once the window exists.
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.title = window->title;
  attributes.wmclass_name = window->wmclass_name;
  attributes.wmclass_class = window->wmclass_class;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Key releases are left unselected, as for every top-level window.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | NOX_KEY_PRESS_MASK |
                          NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK | NOX_FOCUS_CHANGE_MASK |
                          NOX_STRUCTURE_MASK;
  // Title and class are flagged only when set, so that null strings in attributes are not read.
  ilvoint mask = NOX_WA_VISUAL | NOX_WA_COLORMAP;
  if (window->title) mask |= NOX_WA_TITLE;
  if (window->wmclass_name) mask |= NOX_WA_WMCLASS;
  widget->window = create_window(plug->socket_window, &attributes, mask);
  // Its size comes from configure events, as a top level's does, though
  // its parent is another program's window.
  nox_window_private(widget->window)->window_type = NOX_WINDOW_TOPLEVEL;

  nox_window_set_user_data(widget->window, widget);
  // Attaching needs the finished window and may answer with another style, so the widget keeps the
  // result.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
}

// Meant for the movement keys listed in plug_key_press_event: whatever is not matched here counts
// as Right. Tab with Shift held gives TAB_BACKWARD, the same as ISO_Left_Tab.
RuxDirectionType key_direction(NoxEventKey *event) {
  switch (event->keyval) {
    case KEY_TAB:
      return (event->state & NOX_SHIFT_MASK) ? RUX_DIR_TAB_BACKWARD : RUX_DIR_TAB_FORWARD;
    case KEY_ISO_LEFT_TAB: return RUX_DIR_TAB_BACKWARD;
    case KEY_UP: return RUX_DIR_UP;
    case KEY_DOWN: return RUX_DIR_DOWN;
    case KEY_LEFT: return RUX_DIR_LEFT;
    default: return RUX_DIR_RIGHT;
  }
}

// Offers the key to the focus widget first, then treats it as activation or focus movement. TRUE
// means the key is used up, which includes keys passed on to the socket.
ilvoint plug_key_press_event(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PLUG (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxPlug *plug = as_plug(widget);
  RuxWindow *window = as_window(widget);
  // A key that arrives while the plug lacks the focus is not meant for its widgets, so it goes to
  // the socket.
  if (!RUX_WIDGET_HAS_FOCUS(widget)) {
    forward_key(plug, event);
    return TRUE;
  }
  RuxWidget *focus = window->focus_widget;
  if (focus && rux_widget_event(focus, reinterpret_cast<NoxEvent *>(event))) return TRUE;

  switch (event->keyval) {
    case KEY_RETURN:
    case KEY_KP_ENTER:
      // Return goes to the default widget unless the focus widget takes the default role itself.
      // Otherwise it falls through and acts like Space, activating the focus widget.
      if (window->default_widget && !(focus && RUX_WIDGET_RECEIVES_DEFAULT(focus))) {
        rux_widget_activate(window->default_widget);
        return TRUE;
      }
      [[fallthrough]];
    case KEY_SPACE:
      if (!focus) return FALSE;
      rux_widget_activate(focus);
      return TRUE;
    // Shift+Tab, the socket's key for backward movement, comes as
    // ISO_Left_Tab where the keyboard map says so.
    case KEY_TAB:
    case KEY_ISO_LEFT_TAB:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_LEFT:
    case KEY_RIGHT: {
      RuxContainer *container = reinterpret_cast<RuxContainer *>(widget);
      rux_container_focus(container, key_direction(event));
      // A focus_child after the move means that the focus landed on a widget inside the plug, so
      // the key has done its work.
      if (container->focus_child) return TRUE;
      // The focus went past the plug's last (or first) widget: the host
      // moves its own focus on past the socket when it gets the key.
      rux_window_set_focus(window, nullptr);
      // The X focus is handed over before the key is sent, so the host already has the focus when
      // it handles the key.
      if (plug->socket_window)
        rux_plug_set_input_focus(rux_plug_xid(plug->socket_window), event->time);
      forward_key(plug, event);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The plug's own flag is set first, then the focus widget is told, but not if it already believes
// it has the focus, as after plug_set_focus; this avoids a second focus-in.
ilvoint plug_focus_in_event(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PLUG (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_VISIBLE(widget)) return FALSE;
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  RuxWidget *focus = as_window(widget)->focus_widget;
  if (focus && !RUX_WIDGET_HAS_FOCUS(focus)) send_focus_change(focus, true);
  return FALSE;
}

// The mirror of plug_focus_in_event, but without its visibility test: a plug that was hidden
// meanwhile must still lose its flag.
ilvoint plug_focus_out_event(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PLUG (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  RuxWidget *focus = as_window(widget)->focus_widget;
  if (focus && RUX_WIDGET_HAS_FOCUS(focus)) send_focus_change(focus, false);
  return FALSE;
}

// The focus widget is not referenced: a destroyed one is forgotten.
void focus_widget_destroyed(RuxWidget *, RuxWindow *window) {
  rux_window_set_focus(window, nullptr);
}

// Moves the window's focus to another widget, or to none when focus is null. A widget that cannot
// take the focus leaves everything as it was.
void plug_set_focus(RuxWindow *window, RuxWidget *focus) {
  ilvo_return_if_fail(window != NULL);
  ilvo_return_if_fail(RUX_IS_PLUG (window));
  if (focus && !RUX_WIDGET_CAN_FOCUS(focus)) return;
  if (focus != window->focus_widget) {
    RuxSignalFunc destroyed = RUX_SIGNAL_FUNC(focus_widget_destroyed);
    if (RuxWidget *old = window->focus_widget) {
      send_focus_change(old, false);
      // Without the disconnect, destroying the old widget later would clear the focus of the new
      // one.
      rux_signal_disconnect_by_func(RUX_OBJECT(old), destroyed, window);
    }
    window->focus_widget = focus;
    if (focus) {
      rux_signal_connect(RUX_OBJECT(focus), "destroy", destroyed, window);
      send_focus_change(focus, true);
    }
  }
  // This runs even when the focus widget stays the same: clicking the current entry of a plug
  // without the X focus must still ask for it.
  RuxPlug *plug = as_plug(window);
  if (focus && !RUX_WIDGET_HAS_FOCUS(window) && plug->socket_window) {
    // The socket answers by giving the plug's window the X focus.
    XEvent event = {};
    // An ordinary focus-in has a mode from 0 to 3, so the request mode 20 cannot be mistaken for a
    // real change of focus.
    event.xfocus.type = FocusIn;
    event.xfocus.display = nox_display;
    event.xfocus.window = rux_plug_xid(plug->socket_window);
    event.xfocus.mode = RUX_PLUG_FOCUS_REQUEST_MODE;
    event.xfocus.detail = 0;
    rux_plug_send_event(event.xfocus.window, &event);
  }
}

// Gives back the reference taken in rux_plug_construct, then lets the window class free the rest.
void plug_finalize(RuxObject *object) {
  RuxPlug *plug = as_plug(object);
  if (plug->socket_window) nox_window_unref(plug->socket_window);
  plug->socket_window = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void plug_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *window_class = static_cast<RuxWindowClass *>(klass);
  parent_class = static_cast<RuxWindowClass *>(rux_type_class(RUX_TYPE_WINDOW));
  object_class->finalize = plug_finalize;
  widget_class->realize = plug_realize;
  widget_class->key_press_event = plug_key_press_event;
  widget_class->focus_in_event = plug_focus_in_event;
  widget_class->focus_out_event = plug_focus_out_event;
  window_class->set_focus = plug_set_focus;
}

// The null socket_window lets rux_plug_construct and plug_finalize tell whether there is a
// reference to drop.
void plug_init(ilvopointer object, ilvopointer) {
  RuxWindow *window = as_window(object);
  window->type = RUX_WINDOW_TOPLEVEL;
  window->auto_shrink = TRUE;
  as_plug(object)->socket_window = nullptr;
  as_plug(object)->same_app = FALSE;
}

}  // namespace

// Registers the type on the first call; later calls return the stored id.
RuxType rux_plug_get_type(void) {
  static RuxType plug_type = 0;
  if (!plug_type) {
    RuxTypeInfo plug_info = {};
    plug_info.type_name = "RuxPlug";
    plug_info.object_size = sizeof(RuxPlug);
    plug_info.class_size = sizeof(RuxPlugClass);
    plug_info.class_init_func = plug_class_init;
    plug_info.object_init_func = plug_init;
    plug_type = rux_type_unique(RUX_TYPE_WINDOW, &plug_info);
  }
  return plug_type;
}

// Must run before the plug is realized, since plug_realize takes socket_window as the parent. A
// second call drops the reference to the earlier socket.
void rux_plug_construct(RuxPlug *plug, ilvouint32 socket_id) {
  ilvo_return_if_fail(plug != NULL);
  ilvo_return_if_fail(RUX_IS_PLUG (plug));
  if (plug->socket_window) nox_window_unref(plug->socket_window);
  // A record found in the table is borrowed, so a reference is added; the one made by
  // nox_window_foreign_new is kept as it comes.
  plug->socket_window = static_cast<NoxWindow *>(nox_xid_table_lookup(socket_id));
  if (plug->socket_window) {
    nox_window_ref(plug->socket_window);
    plug->same_app = TRUE;
  } else {
    plug->socket_window = nox_window_foreign_new(socket_id);
    plug->same_app = FALSE;
  }
}

RuxWidget *rux_plug_new(ilvouint32 socket_id) {
  RuxPlug *plug = as_plug(rux_type_new(rux_plug_get_type()));
  rux_plug_construct(plug, socket_id);
  return as_widget(plug);
}
