/* Text benchmark, Rux+ side: a 600 x 400 text widget gets the given number
 * of 52-byte lines in one insert, is scrolled through a page at a time to
 * its end, and then takes 1000 characters typed one at a time in the
 * middle of the text.  Each step runs until the server has drawn it.
 *
 *   bench_text_rux [lines]        (default 20000, about 1 MB)
 *
 * Prints one line per step: toolkit, lines, bytes, step, milliseconds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <ruxlib/rux.h>

#include "text_lines.h"

/* Runs the loop until nothing is queued and the server has answered. */
static void settle(void) {
  do {
    while (rux_events_pending()) rux_main_iteration_do(FALSE);
    nox_flush();
  } while (rux_events_pending());
}

int main(int argc, char **argv) {
  RuxWidget *window, *widget;
  RuxText *text;
  RuxAdjustment *vadj;
  long lines = 20000, i;
  size_t bytes;
  char *chars;
  double start;
  ilvoint position;

  rux_init(&argc, &argv);
  if (argc > 1) lines = strtol(argv[1], NULL, 10);
  if (lines < 1) {
    fprintf(stderr, "usage: %s [number of lines, at least 1]\n", argv[0]);
    return 2;
  }
  chars = bench_text_lines(lines, &bytes);

  window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  widget = rux_text_new(NULL, NULL);
  text = RUX_TEXT(widget);
  rux_widget_set_usize(widget, BENCH_TEXT_WIDTH, BENCH_TEXT_HEIGHT);
  rux_container_add(RUX_CONTAINER(window), widget);
  rux_widget_show_all(window);
  settle();

  start = bench_now();
  rux_text_insert(text, NULL, NULL, NULL, chars, (ilvoint)bytes);
  settle();
  bench_report("rux", lines, bytes, "insert", start);

  vadj = text->vadj;
  rux_adjustment_set_value(vadj, 0);
  settle();
  start = bench_now();
  while (vadj->value < vadj->upper - vadj->page_size) {
    rux_adjustment_set_value(vadj, vadj->value + vadj->page_increment);
    settle();
  }
  bench_report("rux", lines, bytes, "scroll", start);

  rux_text_set_editable(text, TRUE);
  position = (ilvoint)(rux_text_get_length(text) / 2);
  rux_editable_set_position(RUX_EDITABLE(text), position);
  settle();
  start = bench_now();
  for (i = 0; i < BENCH_TYPED; i++) {
    rux_editable_insert_text(RUX_EDITABLE(text), "x", 1, &position);
    settle();
  }
  bench_report("rux", lines, bytes, "type", start);

  rux_widget_destroy(window);
  free(chars);
  return 0;
}
