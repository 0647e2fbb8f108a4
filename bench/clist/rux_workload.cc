// The column list workload on this toolkit: append the rows of three
// columns while frozen, sort, thaw, draw, and scroll from the top to the
// bottom a page at a time.  Runs on $DISPLAY (bench/clist.sh starts a
// private Xvfb).
#include <ruxlib/rux.h>

#include "workload.h"

namespace {

// Handles everything the server and the toolkit have pending.
void settle() {
  nox_flush();
  while (rux_events_pending()) rux_main_iteration_do(FALSE);
  nox_flush();
}

}  // namespace

int main(int argc, char **argv) {
  int rows = workload::rows_from(argc, argv);
  if (!rux_init_check(&argc, &argv)) return 1;
  RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  RuxWidget *scrolled = rux_scrolled_window_new(nullptr, nullptr);
  rux_widget_set_usize(scrolled, 400, 300);
  const char *titles[] = {"Name", "Number", "Kind"};
  RuxWidget *widget = rux_clist_new_with_titles(3, const_cast<ilvochar **>(titles));
  RuxCList *clist = RUX_CLIST(widget);
  rux_clist_set_column_width(clist, 0, 150);
  rux_clist_set_column_width(clist, 1, 80);
  rux_container_add(RUX_CONTAINER(scrolled), widget);
  rux_container_add(RUX_CONTAINER(window), scrolled);
  rux_widget_show_all(window);
  settle();

  workload::Steps steps("rux+", rows);
  steps.start();
  rux_clist_freeze(clist);
  char name[32], number[32];
  ilvochar *text[] = {name, number, const_cast<ilvochar *>("file")};
  for (int i = 0; i < rows; i++) {
    workload::cells(i, name, number, sizeof name);
    rux_clist_append(clist, text);
  }
  steps.lap("append");
  rux_clist_sort(clist);
  steps.lap("sort");
  rux_clist_thaw(clist);
  steps.lap("thaw");
  rux_widget_draw(widget, nullptr);
  settle();
  steps.lap("draw");
  RuxAdjustment *v = rux_clist_get_vadjustment(clist);
  for (ilvofloat value = 0; value < v->upper - v->page_size; value += v->page_size) {
    rux_adjustment_set_value(v, value);
    settle();
  }
  steps.lap("scroll");
  rux_widget_destroy(window);
  return 0;
}
