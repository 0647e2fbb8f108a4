/* The start-up benchmark's window in Motif: rows of 40 push buttons, each
 * row a horizontal XmRowColumn inside a vertical one. */
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include "peer_common.h"

/* Builds and realizes the button grid, optionally forces a redraw or ten resizes, then destroys
   the widgets and reports. The application context and display are kept here for settle(), so both
   must be set before its first call. That function ends each phase: it alternates a server round
   trip with draining Xt's queue until a round trip leaves nothing pending. */
static XtAppContext app;
static Display *display;

static void settle(void) {
  for (;;) {
    XSync(display, False);
    if (!XtAppPending(app)) return;
    while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
  }
}

int main(int argc, char **argv) {
  double start = peer_now();
  const char *scenario;
  long n, i;
  Widget top, rows, row = NULL;
  char text[32];

  top = XtVaAppInitialize(&app, "Bench", NULL, 0, &argc, argv, NULL, NULL);
  /* Comes after the toolkit's start, which removes the X options it knows from argv, so only the
     program's own arguments are left to read by position. */
  peer_arguments(argc, argv, &n, &scenario);
  display = XtDisplay(top);
  rows = XtVaCreateManagedWidget("rows", xmRowColumnWidgetClass, top, XmNorientation,
                                 XmVERTICAL, XmNspacing, 0, XmNmarginWidth, 0, XmNmarginHeight,
                                 0, NULL);
  for (i = 0; i < n; i++) {
    if (i % PER_ROW == 0)
      row = XtVaCreateManagedWidget("row", xmRowColumnWidgetClass, rows, XmNorientation,
                                    XmHORIZONTAL, XmNspacing, 0, XmNmarginWidth, 0,
                                    XmNmarginHeight, 0, NULL);
    snprintf(text, sizeof text, "Button %ld", i + 1);
    /* No label is set, so the button shows its widget name, which is the text just formatted. */
    XtVaCreateManagedWidget(text, xmPushButtonWidgetClass, row, NULL);
  }
  XtRealizeWidget(top);
  settle();
  if (!strcmp(scenario, "redraw")) {
    XSetWindowAttributes attributes;
    Window cover;
    Dimension width, height;
    XtVaGetValues(top, XmNwidth, &width, XmNheight, &height, NULL);
    attributes.override_redirect = True;
    /* Override-redirect keeps a window manager from framing or placing the cover. Destroying it
       exposes the window beneath. */
    cover = XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                          &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    settle();
  }
  if (!strcmp(scenario, "resize")) {
    Dimension width, height;
    XtVaGetValues(top, XmNwidth, &width, XmNheight, &height, NULL);
    for (i = 0; i < 10; i++) {
      int quarter = i % 2 == 0; /* smaller by a quarter, then back */
      /* For a width of 1000, even passes ask for 750 and odd ones for 1000 again, so the tenth
         pass restores the starting size. Settling inside the loop makes the program handle each
         resize separately. */
      XResizeWindow(display, XtWindow(top), width - quarter * width / 4,
                    height - quarter * height / 4);
      settle();
    }
  }
  XtDestroyWidget(top);
  settle();
  peer_report(n, scenario, start);
  return 0;
}
