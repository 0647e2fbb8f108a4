/* Start-up, redraw and resize benchmark: a window with n labelled buttons,
 * 40 to a row (rows of hboxes in a vbox), shown and run until it is fully
 * drawn; then, by scenario, nothing more (startup), the window covered and
 * uncovered by another window (redraw), or resized ten times (resize), each
 * time run until laid out and drawn.  Then it quits.
 *
 *   bench_startup [n [startup|redraw|resize]]     (default 1 startup)
 *
 * Prints the number of buttons, the scenario, the process's CPU time (user
 * and system, in seconds), the wall time from the start of main and the
 * peak resident size (KiB).  bench/peers/ holds the same program written
 * with other toolkits and with raw Xlib; bench/startup.sh runs them all. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <X11/Xlib.h>
#include <ruxlib/rux.h>

#define PER_ROW 40

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* Runs the toolkit until the server has answered everything asked of it
 * and nothing is left to do: the window is laid out and drawn. */
static void settle(void) {
  for (;;) {
    while (rux_events_pending()) rux_main_iteration();
    XSync(nox_display, False);
    if (!rux_events_pending()) return;
  }
}

/* Maps a plain window over the whole of the given one, then takes it
 * away, so that every button is exposed again. */
static void cover_and_uncover(RuxWidget *window) {
  XSetWindowAttributes attributes;
  Window cover;
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(nox_display, DefaultScreen(nox_display));
  cover = XCreateWindow(nox_display, DefaultRootWindow(nox_display), 0, 0,
                        window->allocation.width, window->allocation.height, 0, CopyFromParent,
                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(nox_display, cover);
  XSync(nox_display, False);
  XDestroyWindow(nox_display, cover);
  settle();
}

static void resize_ten_times(RuxWidget *window) {
  int width = window->allocation.width, height = window->allocation.height, i;
  for (i = 0; i < 10; i++) {
    int quarter = i % 2 == 0; /* smaller by a quarter, then back */
    nox_window_resize(window->window, width - quarter * width / 4, height - quarter * height / 4);
    settle();
  }
}

int main(int argc, char **argv) {
  double start = now();
  RuxWidget *window, *rows, *row = NULL;
  struct rusage usage;
  const char *scenario = "startup";
  long n = 1, i;
  char text[32];

  rux_set_locale();
  rux_init(&argc, &argv);
  if (argc > 1) n = strtol(argv[1], NULL, 10);
  if (argc > 2) scenario = argv[2];
  if (n < 1 || (strcmp(scenario, "startup") && strcmp(scenario, "redraw") &&
                strcmp(scenario, "resize"))) {
    fprintf(stderr, "usage: %s [number of buttons, at least 1 [startup|redraw|resize]]\n",
            argv[0]);
    return 2;
  }

  window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_window_set_title(RUX_WINDOW(window), "Rux+ start-up benchmark");
  rows = rux_vbox_new(FALSE, 0);
  rux_container_add(RUX_CONTAINER(window), rows);
  for (i = 0; i < n; i++) {
    if (i % PER_ROW == 0) {
      row = rux_hbox_new(FALSE, 0);
      rux_box_pack_start(RUX_BOX(rows), row, FALSE, FALSE, 0);
    }
    snprintf(text, sizeof text, "Button %ld", i + 1);
    rux_box_pack_start(RUX_BOX(row), rux_button_new_with_label(text), FALSE, FALSE, 0);
  }
  rux_widget_show_all(window);
  settle();
  if (!strcmp(scenario, "redraw")) cover_and_uncover(window);
  if (!strcmp(scenario, "resize")) resize_ten_times(window);
  rux_widget_destroy(window);

  getrusage(RUSAGE_SELF, &usage);
  printf("buttons %ld %s: cpu %.4f s (user %.4f, system %.4f), wall %.4f s, peak rss %ld KiB\n",
         n, scenario,
         usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
         usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
         usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6, now() - start, usage.ru_maxrss);
  return 0;
}
