// The socket: its window, which intercepts what the embedded window's
// program asks of the server (creation, mapping, sizes), the size it
// passes on, the focus it hands over and the embedded window's end.
#include "ruxlib/core/ruxsocket.h"

#include <X11/Xutil.h>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxdnd.h"
#include "ruxlib/core/ruxplugprivate.h"
#include "ruxlib/core/ruxwindow.h"

namespace {

RuxWidgetClass *parent_class = nullptr;

RuxSocket *as_socket(ilvopointer object) { return static_cast<RuxSocket *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }

NoxFilterReturn socket_filter(XEvent *xevent, NoxEvent *event, ilvopointer data);

// The top-level window, when the socket sits in one.
RuxWindow *toplevel_window(RuxSocket *socket) {
  RuxWidget *toplevel = rux_widget_get_toplevel(as_widget(socket));
  return RUX_IS_WINDOW(toplevel) ? reinterpret_cast<RuxWindow *>(toplevel) : nullptr;
}

Window plug_xid(RuxSocket *socket) { return rux_plug_xid(socket->plug_window); }

// Drops the embedded window: its filter, and the socket's reference.
void release_plug(RuxSocket *socket) {
  NoxWindow *plug = socket->plug_window;
  if (!plug) return;
  socket->plug_window = nullptr;
  nox_window_remove_filter(plug, socket_filter, socket);
  nox_window_unref(plug);
}

// Tells the embedded window its real size when it gets no configure event
// of its own: its size did not change, or it only asked to move.
void send_size_notice(RuxSocket *socket) {
  ilvo_return_if_fail(socket->plug_window != NULL);
  const RuxAllocation &allocation = as_widget(socket)->allocation;
  XEvent event = {};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.display = nox_display;
  event.xconfigure.event = plug_xid(socket);
  event.xconfigure.window = plug_xid(socket);
  event.xconfigure.width = allocation.width;
  event.xconfigure.height = allocation.height;
  event.xconfigure.override_redirect = False;
  rux_plug_send_event(plug_xid(socket), &event);
}

void update_drag_proxy(RuxSocket *socket) {
  NoxDragProtocol protocol = NOX_DRAG_PROTO_NONE;
  nox_error_trap_push();
  if (nox_drag_get_protocol(ilvouint32(plug_xid(socket)), &protocol))
    rux_drag_dest_set_proxy(as_widget(socket), socket->plug_window, protocol, TRUE);
  nox_flush();
  nox_error_trap_pop();
}

// Takes a child window of the socket's window as the embedded one.
void adopt(RuxSocket *socket, Window id) {
  if (auto *own = static_cast<NoxWindow *>(nox_xid_table_lookup(ilvouint32(id)))) {
    // A window of this program hears of its own structure changes.
    socket->plug_window = nox_window_ref(own);
    socket->same_app = TRUE;
    return;
  }
  socket->plug_window = nox_window_foreign_new(ilvouint32(id));
  if (!socket->plug_window) return;
  socket->same_app = FALSE;

  nox_error_trap_push();
  XSelectInput(nox_display, id, PropertyChangeMask | StructureNotifyMask);
  nox_flush();
  nox_error_trap_pop();
  update_drag_proxy(socket);
  nox_window_add_filter(socket->plug_window, socket_filter, socket);
  if (RuxWindow *toplevel = toplevel_window(socket))
    rux_window_add_embedded_xid(toplevel, ilvouint32(id));
}

void claim_focus(RuxSocket *socket) {
  RuxWidget *widget = as_widget(socket);
  socket->focus_in = TRUE;
  // Focusable only for this moment: the ordinary focus chain passes the
  // socket by and reaches the plug through its container focus.
  RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_FOCUS);
  rux_widget_grab_focus(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_CAN_FOCUS);
  if (socket->plug_window) rux_plug_set_input_focus(plug_xid(socket), CurrentTime);
}

// The embedded window is gone; so is the socket.
void plug_destroyed(RuxSocket *socket) {
  Window id = plug_xid(socket);
  if (RuxWindow *toplevel = toplevel_window(socket))
    rux_window_remove_embedded_xid(toplevel, ilvouint32(id));
  // A window of this program leaves the id table through its own
  // notification, and so does a foreign one without the socket's filter
  // (a stolen window) when its own DestroyNotify came first: the table's
  // reference is dropped only while the table still holds it.
  if (!socket->same_app && nox_xid_table_lookup(ilvouint32(id)) == socket->plug_window)
    nox_window_destroy_notify(socket->plug_window);
  release_plug(socket);
  rux_widget_destroy(as_widget(socket));
}

bool is_plug(RuxSocket *socket, Window id) {
  return socket->plug_window && plug_xid(socket) == id;
}

NoxFilterReturn socket_filter(XEvent *xevent, NoxEvent *, ilvopointer data) {
  RuxSocket *socket = as_socket(data);
  RuxWidget *widget = as_widget(socket);
  switch (xevent->type) {
    case FocusIn:
      // Anyone may send the request; only an embedded window is given
      // the focus.
      if (xevent->xfocus.mode == RUX_PLUG_FOCUS_REQUEST_MODE && socket->plug_window)
        claim_focus(socket);
      return NOX_FILTER_REMOVE;
    case FocusOut:
      return NOX_FILTER_REMOVE;
    case CreateNotify: {
      if (socket->plug_window) return NOX_FILTER_REMOVE;
      const XCreateWindowEvent &created = xevent->xcreatewindow;
      adopt(socket, created.window);
      if (socket->plug_window) {
        nox_error_trap_push();
        nox_window_move_resize(socket->plug_window, 0, 0, widget->allocation.width,
                               widget->allocation.height);
        nox_flush();
        nox_error_trap_pop();
        socket->request_width = ilvouint16(created.width);
        socket->request_height = ilvouint16(created.height);
        socket->have_size = TRUE;
        rux_widget_queue_resize(widget);
      }
      return NOX_FILTER_REMOVE;
    }
    case DestroyNotify:
      if (!is_plug(socket, xevent->xdestroywindow.window)) return NOX_FILTER_CONTINUE;
      plug_destroyed(socket);
      return NOX_FILTER_REMOVE;
    case MapRequest:
      if (!socket->plug_window) adopt(socket, xevent->xmaprequest.window);
      if (!is_plug(socket, xevent->xmaprequest.window)) return NOX_FILTER_CONTINUE;
      nox_error_trap_push();
      nox_window_show(socket->plug_window);
      nox_flush();
      nox_error_trap_pop();
      return NOX_FILTER_REMOVE;
    case ConfigureRequest: {
      const XConfigureRequestEvent &request = xevent->xconfigurerequest;
      if (!socket->plug_window) adopt(socket, request.window);
      if (!is_plug(socket, request.window)) return NOX_FILTER_CONTINUE;
      // The socket decides the embedded window's geometry; a request only
      // tells what it would like.
      if (request.value_mask & (CWWidth | CWHeight)) {
        socket->request_width = ilvouint16(request.width);
        socket->request_height = ilvouint16(request.height);
        socket->have_size = TRUE;
        rux_widget_queue_resize(widget);
      } else if (request.value_mask & (CWX | CWY)) {
        send_size_notice(socket);
      }
      return NOX_FILTER_REMOVE;
    }
    case PropertyNotify: {
      if (!is_plug(socket, xevent->xproperty.window)) return NOX_FILTER_CONTINUE;
      NoxAtom atom = NoxAtom(xevent->xproperty.atom);
      if (atom == nox_atom_intern("XdndAware", FALSE) ||
          atom == nox_atom_intern("_MOTIF_DRAG_RECEIVER_INFO", FALSE))
        update_drag_proxy(socket);
      return NOX_FILTER_REMOVE;
    }
    default:
      return NOX_FILTER_CONTINUE;
  }
}

void socket_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SOCKET (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  attributes.event_mask = NOX_FOCUS_CHANGE_MASK;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, widget);
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);

  // The children's creation, mapping, sizes and end come to this program,
  // and their map and configure requests are only reported to it.
  Window xwindow = rux_plug_xid(widget->window);
  XWindowAttributes current;
  XGetWindowAttributes(nox_display, xwindow, &current);
  XSelectInput(nox_display, xwindow,
               current.your_event_mask | SubstructureNotifyMask | SubstructureRedirectMask);
  nox_window_add_filter(widget->window, socket_filter, widget);
  nox_flush();
}

void socket_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SOCKET (widget));
  RuxSocket *socket = as_socket(widget);
  if (socket->plug_window) {
    if (RuxWindow *toplevel = toplevel_window(socket))
      rux_window_remove_embedded_xid(toplevel, ilvouint32(plug_xid(socket)));
    release_plug(socket);
  }
  // The window's own DestroyNotify still comes, when the socket may be
  // gone.
  nox_window_remove_filter(widget->window, socket_filter, widget);
  if (parent_class->unrealize) parent_class->unrealize(widget);
}

void socket_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SOCKET (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxSocket *socket = as_socket(widget);
  if (!socket->have_size && socket->plug_window) {
    XSizeHints hints = {};
    long supplied = 0;
    nox_error_trap_push();
    Status status = XGetWMNormalHints(nox_display, plug_xid(socket), &hints, &supplied);
    nox_error_trap_pop();
    if (status) {
      if (hints.flags & (USSize | PSize)) {
        socket->request_width = ilvouint16(hints.width);
        socket->request_height = ilvouint16(hints.height);
      } else if (hints.flags & PMinSize) {
        socket->request_width = ilvouint16(hints.min_width);
        socket->request_height = ilvouint16(hints.min_height);
      } else if (hints.flags & PBaseSize) {
        socket->request_width = ilvouint16(hints.base_width);
        socket->request_height = ilvouint16(hints.base_height);
      }
    }
    socket->have_size = TRUE;
  }
  requisition->width = ilvoint16(socket->request_width);
  requisition->height = ilvoint16(socket->request_height);
}

void socket_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SOCKET (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (!RUX_WIDGET_REALIZED(widget)) return;
  nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                         allocation->height);
  RuxSocket *socket = as_socket(widget);
  if (!socket->plug_window) return;
  nox_error_trap_push();
  if (socket->need_map || allocation->width != socket->current_width ||
      allocation->height != socket->current_height) {
    nox_window_move_resize(socket->plug_window, 0, 0, allocation->width, allocation->height);
    socket->current_width = allocation->width;
    socket->current_height = allocation->height;
  } else {
    send_size_notice(socket);
  }
  if (socket->need_map) {
    nox_window_show(socket->plug_window);
    socket->need_map = FALSE;
  }
  nox_flush();
  nox_error_trap_pop();
}

ilvoint socket_focus_in_event(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_SOCKET (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxSocket *socket = as_socket(widget);
  if (socket->focus_in && socket->plug_window)
    rux_plug_set_input_focus(plug_xid(socket), CurrentTime);
  return TRUE;
}

ilvoint socket_focus_out_event(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_SOCKET (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // The top level may be unmapped by now, which the server refuses.
  RuxWidget *toplevel = rux_widget_get_ancestor(widget, RUX_TYPE_WINDOW);
  if (toplevel && toplevel->window)
    rux_plug_set_input_focus(rux_plug_xid(toplevel->window), CurrentTime);
  as_socket(widget)->focus_in = FALSE;
  return TRUE;
}

// The key that makes the plug put its focus on its first or last widget.
void send_navigation_key(RuxSocket *socket, RuxDirectionType direction) {
  ilvouint keyval = 0xff09;  // Tab
  ilvouint state = 0;
  switch (direction) {
    case RUX_DIR_TAB_BACKWARD: state = ShiftMask; break;
    case RUX_DIR_UP: keyval = 0xff52; break;
    case RUX_DIR_DOWN: keyval = 0xff54; break;
    case RUX_DIR_LEFT: keyval = 0xff51; break;
    case RUX_DIR_RIGHT: keyval = 0xff53; break;
    default: break;
  }
  rux_plug_send_key(plug_xid(socket), CurrentTime, state, keyval);
}

RuxDirectionType socket_focus(RuxContainer *container, RuxDirectionType direction) {
  ilvo_return_val_if_fail(RUX_IS_SOCKET (container), RuxDirectionType(FALSE));
  RuxSocket *socket = as_socket(container);
  // With the focus inside the plug, it now leaves the socket.
  if (socket->focus_in || !socket->plug_window) return RuxDirectionType(FALSE);
  claim_focus(socket);
  send_navigation_key(socket, direction);
  return RuxDirectionType(TRUE);
}

void socket_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_CONTAINER));
  widget_class->realize = socket_realize;
  widget_class->unrealize = socket_unrealize;
  widget_class->size_request = socket_size_request;
  widget_class->size_allocate = socket_size_allocate;
  widget_class->focus_in_event = socket_focus_in_event;
  widget_class->focus_out_event = socket_focus_out_event;
  container_class->focus = socket_focus;
}

void socket_init(ilvopointer object, ilvopointer) {
  RuxSocket *socket = as_socket(object);
  socket->request_width = 0;
  socket->request_height = 0;
  socket->current_width = 0;
  socket->current_height = 0;
  socket->plug_window = nullptr;
  socket->same_app = FALSE;
  socket->focus_in = FALSE;
  socket->have_size = FALSE;
  socket->need_map = FALSE;
}

}  // namespace

RuxType rux_socket_get_type(void) {
  static RuxType socket_type = 0;
  if (!socket_type) {
    RuxTypeInfo socket_info = {};
    socket_info.type_name = "RuxSocket";
    socket_info.object_size = sizeof(RuxSocket);
    socket_info.class_size = sizeof(RuxSocketClass);
    socket_info.class_init_func = socket_class_init;
    socket_info.object_init_func = socket_init;
    socket_type = rux_type_unique(RUX_TYPE_CONTAINER, &socket_info);
  }
  return socket_type;
}

RuxWidget *rux_socket_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_socket_get_type()));
}

void rux_socket_steal(RuxSocket *socket, ilvouint32 id) {
  ilvo_return_if_fail(socket != NULL);
  ilvo_return_if_fail(RUX_IS_SOCKET (socket));
  ilvo_return_if_fail(RUX_WIDGET_REALIZED (socket));
  // A window stolen before is let go; it stays where it is.
  release_plug(socket);
  auto *own = static_cast<NoxWindow *>(nox_xid_table_lookup(id));
  nox_error_trap_push();
  if (own && own->user_data) {
    ilvo_warning("Stealing from same app not yet implemented");
    socket->plug_window = nox_window_ref(own);
    socket->same_app = TRUE;
  } else {
    // A record this program already keeps for the window serves again.
    socket->plug_window = own ? nox_window_ref(own) : nox_window_foreign_new(id);
    if (!socket->plug_window) {
      nox_error_trap_pop();
      return;
    }
    socket->same_app = FALSE;
    socket->have_size = FALSE;
    XSelectInput(nox_display, id, PropertyChangeMask | StructureNotifyMask);
    rux_widget_queue_resize(as_widget(socket));
  }
  nox_window_hide(socket->plug_window);
  nox_window_reparent(socket->plug_window, as_widget(socket)->window, 0, 0);
  nox_flush();
  nox_error_trap_pop();
  socket->need_map = TRUE;
}
