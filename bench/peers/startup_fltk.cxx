// The start-up benchmark's window in FLTK: rows of 40 buttons, each row a
// horizontal Fl_Pack inside a vertical one, each button as wide as its
// label.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

extern "C" {
#include "peer_common.h"
}

// Builds the button grid, shows it, optionally forces a redraw or ten resizes, then deletes the
// window and reports. Each phase ends in settle(), which flushes FLTK's drawing, waits for the
// server with XSync and handles what came back. It repeats because handling events can cause more
// drawing, and returns only when nothing is ready after a round trip.
static void settle() {
  for (;;) {
    Fl::flush();
    XSync(fl_display, False);
    if (!Fl::ready()) return;
    while (Fl::ready()) Fl::check();
  }
}

int main(int argc, char **argv) {
  double start = peer_now();
  const char *scenario;
  long n;
  peer_arguments(argc, argv, &n, &scenario);
  fl_open_display();
  // fl_measure() below measures in the current font, so one must be set before any label is sized.
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);

  const int height = 24;
  // Rounds up so that a partial row gets its height: 41 buttons give 80 / 40 = 2 rows.
  int rows_count = int((n + PER_ROW - 1) / PER_ROW);
  Fl_Window *window = new Fl_Window(2400, rows_count * height, "FLTK start-up benchmark");
  Fl_Pack *rows = new Fl_Pack(0, 0, 2400, rows_count * height);
  rows->type(Fl_Pack::VERTICAL);
  Fl_Pack *row = nullptr;
  for (long i = 0; i < n; i++) {
    if (i % PER_ROW == 0) {
      // A new group becomes the current parent, so without this end() the next row would nest
      // inside the previous one.
      if (row) row->end();
      row = new Fl_Pack(0, 0, 2400, height);
      row->type(Fl_Pack::HORIZONTAL);
    }
    char text[32];
    snprintf(text, sizeof text, "Button %ld", i + 1);
    // A width of 0 on entry tells fl_measure() not to wrap the label.
    int w = 0, h = 0;
    fl_measure(text, w, h);
    Fl_Button *button = new Fl_Button(0, 0, w + 12, height);
    button->copy_label(text);
  }
  if (row) row->end();
  rows->end();
  window->resizable(rows);
  window->end();
  window->show();
  settle();
  if (!strcmp(scenario, "redraw")) {
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    Window cover = XCreateWindow(fl_display, DefaultRootWindow(fl_display), 0, 0, window->w(),
                                 window->h(), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect, &attributes);
    XMapRaised(fl_display, cover);
    XSync(fl_display, False);
    XDestroyWindow(fl_display, cover);
    settle();
  }
  if (!strcmp(scenario, "resize")) {
    int w = window->w(), h = window->h();
    for (int i = 0; i < 10; i++) {
      int quarter = i % 2 == 0;  // smaller by a quarter, then back
      XResizeWindow(fl_display, fl_xid(window), w - quarter * w / 4, h - quarter * h / 4);
      settle();
    }
  }
  delete window;
  peer_report(n, scenario, start);
  return 0;
}
