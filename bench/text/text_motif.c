/* Text benchmark, Motif side: the same steps on a scrolled XmText of the
 * same size (see text_rux.c). */
#include <Xm/Text.h>
#include <Xm/Xm.h>

#include "text_lines.h"

/* Times three steps on a Motif text widget, inserting, scrolling and typing, each followed by
   settle so that the clock stops after the server has caught up. The application context, set when
   the shell opens, is what settle polls for events. */
static XtAppContext app;

static void settle(Widget top) {
  do {
    XmUpdateDisplay(top);
    XSync(XtDisplay(top), False);
    while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
  } while (XtAppPending(app));
}

int main(int argc, char **argv) {
  Widget top, text;
  long lines = 20000, i;
  size_t bytes;
  char *chars;
  double start;
  short rows = 0;
  XmTextPosition position;

  top = XtVaOpenApplication(&app, "TextBench", NULL, 0, &argc, argv, NULL,
                            sessionShellWidgetClass, NULL);
  /* Read after the toolkit has taken its own options out of argv. */
  if (argc > 1) lines = strtol(argv[1], NULL, 10);
  if (lines < 1) return 2;
  chars = bench_text_lines(lines, &bytes);
  text = XmCreateScrolledText(top, "text", NULL, 0);
  XtVaSetValues(text, XmNeditMode, XmMULTI_LINE_EDIT, XmNwidth, BENCH_TEXT_WIDTH, XmNheight,
                BENCH_TEXT_HEIGHT, NULL);
  XtManageChild(text);
  XtRealizeWidget(top);
  settle(top);

  start = bench_now();
  XmTextInsert(text, 0, chars);
  settle(top);
  bench_report("motif", lines, bytes, "insert", start);

  XmTextSetTopCharacter(text, 0);
  XtVaGetValues(text, XmNrows, &rows, NULL);
  /* Keeps the step, rows - 1, at 1 or more; 25 rows scroll by 24, leaving one line of overlap. */
  if (rows < 2) rows = 2;
  settle(top);
  start = bench_now();
  for (i = 0; i < lines; i += rows - 1) {
    XmTextScroll(text, rows - 1);
    settle(top);
  }
  bench_report("motif", lines, bytes, "scroll", start);

  position = XmTextGetLastPosition(text) / 2;
  XmTextSetInsertionPosition(text, position);
  settle(top);
  start = bench_now();
  for (i = 0; i < BENCH_TYPED; i++) {
    XmTextInsert(text, position, "x");
    /* Moves past the new character, so the next one follows it. */
    position++;
    XmTextSetInsertionPosition(text, position);
    settle(top);
  }
  bench_report("motif", lines, bytes, "type", start);
  free(chars);
  return 0;
}
