/* The plug: a top-level window whose X window lives inside a window of
 * another program, the socket (ruxsocket.h) that program shows.  The two
 * programs meet only through X: the socket sees the plug's window made,
 * mapped, resized and destroyed, tells it the size it really got, and the
 * keyboard focus passes between them through synthetic events.
 *
 * The host hands the X id of its socket's window over by any means of its
 * own; rux_plug_new takes it.  An id that names no window makes the plug
 * an ordinary window of the root. */
#ifndef RUX_PLUG_H
#define RUX_PLUG_H

#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxwindow.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_PLUG (rux_plug_get_type())
#define RUX_PLUG(obj) RUX_CHECK_CAST((obj), RUX_TYPE_PLUG, RuxPlug)
#define RUX_PLUG_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_PLUG, RuxPlugClass)
#define RUX_IS_PLUG(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_PLUG)
#define RUX_IS_PLUG_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_PLUG)

typedef struct _RuxPlug RuxPlug;
typedef struct _RuxPlugClass RuxPlugClass;

struct _RuxPlug {
  RuxWindow window;

  /* The socket's window: this program's own record when the socket lives
   * here, else a foreign one; NULL when the id named no window.  One
   * reference held. */
  NoxWindow *socket_window;
  ilvoboolean same_app;
};

struct _RuxPlugClass {
  RuxWindowClass parent_class;
};

RuxType rux_plug_get_type(void);
void rux_plug_construct(RuxPlug *plug, ilvouint32 socket_id);
RuxWidget *rux_plug_new(ilvouint32 socket_id);

ILVO_END_DECLS

#endif /* RUX_PLUG_H */
