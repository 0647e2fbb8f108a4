/* A C99 application's view of the public headers. */
#include <ilvo/ilvo.h>
#ifdef HAVE_NOXLIB
#include <noxlib/nox.h>
#endif
#ifdef HAVE_RUXLIB
#include <ruxlib/rux.h>
#endif

#include <string.h>

/* Exercises a formatted string and, with HAVE_NOXLIB, a rectangle intersection; exit status 0
   means every compiled-in check held. */
int main(void) {
  ilvochar *s = ilvo_strdup_printf("%s-%d", "c", 99);
  int ok = strcmp(s, "c-99") == 0;
  ilvo_free(s);
#ifdef HAVE_NOXLIB
  {
    NoxRectangle a = {0, 0, 10, 10}, b = {5, 5, 10, 10}, both;
    /* Along x, a covers 0 to 10 and b covers 5 to 15, leaving 5 shared. */
    ok = ok && nox_rectangle_intersect(&a, &b, &both) && both.width == 5;
  }
#endif
  return ok ? 0 : 1;
}
