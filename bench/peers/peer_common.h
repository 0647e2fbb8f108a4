/* What every peer program shares with bench/startup.c: the arguments, the
 * clock and the closing line. */
#ifndef BENCH_PEER_COMMON_H
#define BENCH_PEER_COMMON_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

/* Helpers compiled into each program that includes them. A program takes peer_now() first, reads
   its arguments, does its work and hands that first reading to peer_report(), so the wall time
   includes starting the toolkit. */
#define PER_ROW 40

static double peer_now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* Reads [n [startup|redraw|resize]]; exits with a usage line on bad ones. */
static void peer_arguments(int argc, char **argv, long *n, const char **scenario) {
  *n = argc > 1 ? strtol(argv[1], NULL, 10) : 1;
  *scenario = argc > 2 ? argv[2] : "startup";
  /* strtol yields 0 for text without leading digits, so "abc" is refused like 0 or -3, while "12x"
     passes as 12. */
  if (*n < 1 || (strcmp(*scenario, "startup") && strcmp(*scenario, "redraw") &&
                 strcmp(*scenario, "resize"))) {
    fprintf(stderr, "usage: %s [number of buttons, at least 1 [startup|redraw|resize]]\n",
            argv[0]);
    exit(2);
  }
}

/* RUSAGE_SELF leaves out the X server's CPU time; that work shows only in the wall time. */
static void peer_report(long n, const char *scenario, double start) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  printf("buttons %ld %s: cpu %.4f s (user %.4f, system %.4f), wall %.4f s, peak rss %ld KiB\n",
         n, scenario,
         usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
         usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
         usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6, peer_now() - start,
         usage.ru_maxrss);
}

#endif
