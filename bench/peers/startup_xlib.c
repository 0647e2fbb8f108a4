/* The start-up benchmark's window in raw Xlib, the floor: n child windows
 * in rows of 40, each drawing its label on exposure.  Nothing is laid out
 * again on a resize. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "peer_common.h"

/* Opens a top-level window full of fixed-size child windows, drains events until the server falls
   quiet, then runs the chosen scenario and reports. settle is the pump: each pass syncs, hands
   what arrived to handle, and repeats because drawing sends new requests. The display and the
   graphics context must exist before settle first runs, since handle draws with them. */
#define BUTTON_WIDTH 80
#define BUTTON_HEIGHT 22

static Display *display;
static GC gc;
static XFontStruct *font;

static void handle(XEvent *event) {
  /* The server may split one exposure into several events; count says how many follow, so the
     label is drawn once, at the last. */
  if (event->type == Expose && event->xexpose.count == 0) {
    char text[32];
    Window w = event->xexpose.window;
    XPointer number;
    if (XFindContext(display, w, 1, &number) != 0) return;
    snprintf(text, sizeof text, "Button %ld", (long)(size_t)number);
    XDrawRectangle(display, w, gc, 0, 0, BUTTON_WIDTH - 1, BUTTON_HEIGHT - 1);
    XDrawString(display, w, gc, 6, 15, text, (int)strlen(text));
  }
}

static void settle(void) {
  XEvent event;
  for (;;) {
    XSync(display, False);
    if (!XPending(display)) return;
    while (XPending(display)) {
      XNextEvent(display, &event);
      handle(&event);
    }
  }
}

int main(int argc, char **argv) {
  double start = peer_now();
  const char *scenario;
  long n, i;
  int screen, rows;
  Window top;
  XGCValues values;

  peer_arguments(argc, argv, &n, &scenario);
  display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  screen = DefaultScreen(display);
  /* Rounds up: 41 buttons give (41 + 39) / 40 = 2 rows. */
  rows = (int)((n + PER_ROW - 1) / PER_ROW);
  top = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                            (n < PER_ROW ? n : PER_ROW) * BUTTON_WIDTH, rows * BUTTON_HEIGHT, 0,
                            BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, top, "Xlib start-up benchmark");
  font = XLoadQueryFont(display, "fixed");
  values.font = font->fid;
  values.foreground = BlackPixel(display, screen);
  gc = XCreateGC(display, top, GCFont | GCForeground, &values);
  for (i = 0; i < n; i++) {
    Window w = XCreateSimpleWindow(display, top, (int)(i % PER_ROW) * BUTTON_WIDTH,
                                   (int)(i / PER_ROW) * BUTTON_HEIGHT, BUTTON_WIDTH,
                                   BUTTON_HEIGHT, 0, 0, WhitePixel(display, screen));
    /* Selected before mapping, so the first Expose is not missed. */
    XSelectInput(display, w, ExposureMask | ButtonPressMask | EnterWindowMask);
    /* Stores i + 1 so that labels count from 1; handle looks it up by window. */
    XSaveContext(display, w, 1, (XPointer)(size_t)(i + 1));
  }
  XSelectInput(display, top, StructureNotifyMask);
  /* The children are mapped while their parent is still hidden, so they appear together with it. */
  XMapSubwindows(display, top);
  XMapWindow(display, top);
  settle();
  if (!strcmp(scenario, "redraw")) {
    XSetWindowAttributes attributes;
    Window cover;
    XWindowAttributes size;
    XGetWindowAttributes(display, top, &size);
    /* Keeps the window manager from reparenting or placing the cover. */
    attributes.override_redirect = True;
    cover = XCreateWindow(display, RootWindow(display, screen), 0, 0, size.width, size.height, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                          &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    settle();
  }
  if (!strcmp(scenario, "resize")) {
    XWindowAttributes size;
    XGetWindowAttributes(display, top, &size);
    for (i = 0; i < 10; i++) {
      int quarter = i % 2 == 0; /* smaller by a quarter, then back */
      /* Even passes shrink and odd ones restore: 80 pixels give 80 - 80 / 4 = 60, then 80 again. */
      XResizeWindow(display, top, size.width - quarter * size.width / 4,
                    size.height - quarter * size.height / 4);
      settle();
    }
  }
  XDestroyWindow(display, top);
  XCloseDisplay(display);
  peer_report(n, scenario, start);
  return 0;
}
