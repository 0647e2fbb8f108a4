/* The socket: a widget whose window takes in the window of a plug
 * (ruxplug.h) of another program, or any window it is given with
 * rux_socket_steal.  It asks for the size the embedded window wants, gives
 * it its own allocation, passes the keyboard focus into it and out again,
 * and forwards drags over it to the embedded program's drop sites.
 *
 * Realize the socket and hand the X id of its window to the other
 * program.  When the embedded window is destroyed the socket is
 * destroyed too. */
#ifndef RUX_SOCKET_H
#define RUX_SOCKET_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_SOCKET (rux_socket_get_type())
#define RUX_SOCKET(obj) RUX_CHECK_CAST((obj), RUX_TYPE_SOCKET, RuxSocket)
#define RUX_SOCKET_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_SOCKET, RuxSocketClass)
#define RUX_IS_SOCKET(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_SOCKET)
#define RUX_IS_SOCKET_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_SOCKET)

typedef struct _RuxSocket RuxSocket;
typedef struct _RuxSocketClass RuxSocketClass;

struct _RuxSocket {
  RuxContainer container;

  /* What the embedded window asks for, and what it was last given. */
  ilvouint16 request_width;
  ilvouint16 request_height;
  ilvouint16 current_width;
  ilvouint16 current_height;

  /* The embedded window, or NULL; one reference held. */
  NoxWindow *plug_window;
  /* It belongs to this program. */
  ilvouint same_app : 1;
  /* The X focus was handed into it. */
  ilvouint focus_in : 1;
  /* request_width and request_height are known. */
  ilvouint have_size : 1;
  /* It is shown at the next size allocation. */
  ilvouint need_map : 1;
};

struct _RuxSocketClass {
  RuxContainerClass parent_class;
};

RuxType rux_socket_get_type(void);
RuxWidget *rux_socket_new(void);
/* Takes an existing window into the realized socket. */
void rux_socket_steal(RuxSocket *socket, ilvouint32 id);

ILVO_END_DECLS

#endif /* RUX_SOCKET_H */
