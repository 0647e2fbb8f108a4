/* The column list workload on Motif's XmList, whose items hold three
 * tab-separated columns.  The list has no sort of its own: the program
 * sorts the texts and gives the list the sorted items, and it has no
 * freeze either, so the rows go in as one batch. */
#include <X11/Intrinsic.h>
#include <Xm/List.h>
#include <Xm/Xm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static double since;
static int rows;

static void lap(const char *step) {
  double now = now_ms();
  printf("%-6s %7d rows  %-7s %10.2f ms\n", "motif", rows, step, now - since);
  fflush(stdout);
  since = now;
}

static void settle(XtAppContext app, Widget top) {
  XmUpdateDisplay(top);
  XSync(XtDisplay(top), False);
  while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
}

static int by_text(const void *a, const void *b) {
  return strcmp(*(char *const *)a, *(char *const *)b);
}

int main(int argc, char **argv) {
  rows = argc > 1 ? atoi(argv[1]) : 100000;
  if (rows <= 0) rows = 100000;
  XtAppContext app;
  Widget top = XtVaOpenApplication(&app, "MotifWorkload", NULL, 0, &argc, argv, NULL,
                                   sessionShellWidgetClass, XmNwidth, 400, XmNheight, 300, NULL);
  Widget list = XmCreateScrolledList(top, "list", NULL, 0);
  XtVaSetValues(list, XmNvisibleItemCount, 18, NULL);
  XtManageChild(list);
  XtRealizeWidget(top);
  settle(app, top);

  char **texts = malloc(sizeof(char *) * (size_t)rows);
  XmString *items = malloc(sizeof(XmString) * (size_t)rows);
  since = now_ms();
  for (int i = 0; i < rows; i++) {
    char line[64];
    snprintf(line, sizeof line, "row %010u\t%d\tfile", (unsigned)i * 2654435761u, i);
    texts[i] = strdup(line);
    items[i] = XmStringCreateLocalized(texts[i]);
  }
  XmListAddItemsUnselected(list, items, rows, 0);
  lap("append");
  qsort(texts, (size_t)rows, sizeof(char *), by_text);
  for (int i = 0; i < rows; i++) {
    XmStringFree(items[i]);
    items[i] = XmStringCreateLocalized(texts[i]);
  }
  XmListReplaceItemsPosUnselected(list, items, rows, 1);
  lap("sort");
  lap("thaw");
  settle(app, top);
  lap("draw");
  int visible = 0;
  XtVaGetValues(list, XmNvisibleItemCount, &visible, NULL);
  if (visible < 1) visible = 1;
  for (int pos = 1; pos <= rows; pos += visible) {
    XmListSetPos(list, pos);
    settle(app, top);
  }
  lap("scroll");
  return 0;
}
