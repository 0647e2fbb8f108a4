/* What the three text benchmarks share: the text, the widget's size, the
 * clock and the report line. */
#ifndef BENCH_TEXT_LINES_H
#define BENCH_TEXT_LINES_H

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define BENCH_TEXT_WIDTH 600
#define BENCH_TEXT_HEIGHT 400
#define BENCH_TYPED 1000

/* lines lines of 52 bytes each, newline included, NUL-terminated. */
static inline char *bench_text_lines(long lines, size_t *bytes) {
  char *chars = (char *)malloc((size_t)lines * 52 + 1);
  long i;
  if (!chars) exit(1);
  for (i = 0; i < lines; i++)
    snprintf(chars + i * 52, 53, "line %06d: the quick brown fox jumps over a lazy.\n",
             (int)(i % 1000000));
  *bytes = (size_t)lines * 52;
  return chars;
}

static inline double bench_now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static inline void bench_report(const char *toolkit, long lines, size_t bytes, const char *step,
                                double start) {
  printf("%-6s %6ld lines %8zu bytes  %-6s %9.1f ms\n", toolkit, lines, bytes, step,
         bench_now() - start);
  fflush(stdout);
}

#endif
