/* Start-up benchmark: a window with n labelled buttons, 40 to a row (rows
 * of hboxes in a vbox), shown and run until it is fully drawn, then quit.
 *
 *   bench_startup [n]        (default 1)
 *
 * Prints the number of buttons, the process's CPU time (user and system,
 * in seconds) and its peak resident size (KiB) at the end. */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <ruxlib/rux.h>

#define PER_ROW 40

/* Runs below the toolkit's own redraw and resize idles: once nothing is
 * queued there and the server has sent everything, the window is drawn. */
static ilvoint when_drawn(ilvopointer data) {
  (void)data;
  nox_flush();
  if (nox_events_pending()) return TRUE;
  rux_main_quit();
  return FALSE;
}

static ilvoint on_map(RuxWidget *window, NoxEvent *event, ilvopointer data) {
  (void)window;
  (void)event;
  (void)data;
  rux_idle_add_priority(300, when_drawn, NULL);
  return FALSE;
}

int main(int argc, char **argv) {
  RuxWidget *window, *rows, *row = NULL;
  struct rusage usage;
  long n = 1, i;
  char text[32];

  rux_init(&argc, &argv);
  if (argc > 1) n = strtol(argv[1], NULL, 10);
  if (n < 1) {
    fprintf(stderr, "usage: %s [number of buttons, at least 1]\n", argv[0]);
    return 2;
  }

  window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_window_set_title(RUX_WINDOW(window), "Rux+ start-up benchmark");
  rux_signal_connect_after(RUX_OBJECT(window), "map_event", RUX_SIGNAL_FUNC(on_map), NULL);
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
  rux_main();
  rux_widget_destroy(window);

  getrusage(RUSAGE_SELF, &usage);
  printf("buttons %ld: cpu %.3f s (user %.3f, system %.3f), peak rss %ld KiB\n", n,
         usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
         usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
         usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6, usage.ru_maxrss);
  return 0;
}
