/* The layer's records as a C99 application sees them: laid out as the C++
 * sources see them, with the widths the records promise, and holding the X
 * objects behind the handles.  Runs on $DISPLAY. */
#include <stdio.h>
#include <string.h>

#include "records_layout.h"

/* Compares a C table of field offsets and sizes with the one the C++ side returns, passes a
   record's bit fields across the language boundary, then creates real objects and asks Xlib about
   the handles in their records. Each mismatch is printed and counted here without stopping the
   run, and a nonzero count becomes exit status 1. The first two steps need no display; the last
   relies on the display having been opened. */
static int failures;

static void check(int ok, const char *what) {
  if (ok) return;
  fprintf(stderr, "c99_records: %s\n", what);
  failures++;
}

/* Entries are compared with the C++ list by index, so both lists must keep the same order, with
   the fields of one record adjacent. */
static const RecordField c_fields[] = {RECORD_FIELDS(RECORD_FIELD_ENTRY)};

/* Every field at the same offset and of the same size in both languages, as
 * wide as promised, and after the field before it. */
static void check_layout(void) {
  size_t count = 0, i;
  const RecordField *cxx = cxx_record_fields(&count);
  char what[160];
  check(count == sizeof c_fields / sizeof c_fields[0], "the C++ list has another length");
  /* A length mismatch is already counted, so the loop stops at the shorter list and reads past
     neither. */
  for (i = 0; i < count && i < sizeof c_fields / sizeof c_fields[0]; i++) {
    const RecordField *c = &c_fields[i];
    /* One message carries all the numbers, since the checks below share it; a field failing
       several of them is printed and counted once for each. */
    snprintf(what, sizeof what, "%s.%s: C offset %zu size %zu, C++ offset %zu size %zu, width %zu",
             c->record, c->field, c->offset, c->size, cxx[i].offset, cxx[i].size, c->width);
    check(c->offset == cxx[i].offset && c->size == cxx[i].size, what);
    check(c->record_size == cxx[i].record_size, what);
    check(c->size == c->width, what);
    /* Within a record a field may start at or after the end of its predecessor, which allows
       padding but no overlap. A change of record name marks a first field, which must sit at
       offset 0. */
    if (i > 0 && strcmp(c_fields[i - 1].record, c->record) == 0)
      check(c->offset >= c_fields[i - 1].offset + c_fields[i - 1].size, what);
    else
      check(c->offset == 0, what);
  }
}

/* The bit fields between ref_count and extension_events, written in C and
 * read in C++. */
static void check_window_flags(void) {
  NoxWindowPrivate record;
  memset(&record, 0, sizeof record);
  record.destroyed = 2;
  record.static_gravity = 1;
  /* The C++ side returns the flags packed: destroyed in the low two bits, mapped at bit 2,
     static_gravity at bit 3. Here that gives 2 + 8 = 10. */
  check(cxx_window_flags(&record) == (2u | 1u << 3), "the window's bit fields differ in C++");
  record.destroyed = 1;
  record.mapped = 1;
  record.static_gravity = 0;
  /* Now 1 + 4 = 5, which also shows that the cleared static_gravity reads back as 0. */
  check(cxx_window_flags(&record) == (1u | 1u << 2), "the window's bit fields differ in C++");
}

/* The X window, GC, font, colour map and image behind real handles. */
static void check_x_objects(void) {
  NoxWindowAttr attributes;
  NoxWindow *window;
  NoxWindowPrivate *window_record;
  NoxGC *gc;
  NoxGCPrivate *gc_record;
  NoxColor color;
  XGCValues values;
  NoxFont *font;
  NoxFontPrivate *font_record;
  XFontStruct *xfont;
  NoxColormapPrivate *colormap_record;
  NoxImage *image;
  NoxImagePrivate *image_record;
  Window root;
  int x, y;
  unsigned width = 0, height = 0, border, depth;

  memset(&attributes, 0, sizeof attributes);
  attributes.width = 40;
  attributes.height = 30;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_TOPLEVEL;
  window = nox_window_new(NULL, &attributes, 0);
  window_record = (NoxWindowPrivate *)window;
  check(window_record->xdisplay == nox_display, "the window's display is not the layer's");
  check(window_record->window_type == NOX_WINDOW_TOPLEVEL, "the window's type");
  /* XGetGeometry fills width and height before && lets them be compared; if it fails, they are not
     looked at. */
  check(XGetGeometry(window_record->xdisplay, window_record->xwindow, &root, &x, &y, &width,
                     &height, &border, &depth) &&
            width == 40 && height == 30,
        "the X window behind the record is not 40x30");

  gc = nox_gc_new(window);
  gc_record = (NoxGCPrivate *)gc;
  color.pixel = 0x123456;
  color.red = color.green = color.blue = 0;
  nox_gc_set_foreground(gc, &color);
  check(gc_record->xdisplay == nox_display, "the GC's display is not the layer's");
  /* A new X GC has foreground 0 by default, so this value can't match by accident. */
  check(XGetGCValues(gc_record->xdisplay, gc_record->xgc, GCForeground, &values) &&
            values.foreground == 0x123456,
        "the X GC behind the record has another foreground");

  font = nox_font_load("fixed");
  check(font != NULL, "no font \"fixed\"");
  /* A missing font counts as one failure and skips only this block, so the later objects are still
     checked. */
  if (font) {
    font_record = (NoxFontPrivate *)font;
    xfont = (XFontStruct *)font_record->xfont;
    check(font->type == NOX_FONT_FONT && font_record->xdisplay == nox_display, "the font record");
    check(xfont->ascent == font->ascent && xfont->descent == font->descent,
          "the font structure behind the record has other metrics");
    check(XTextWidth(xfont, "record", 6) > 0, "the font structure measures nothing");
    nox_font_unref(font);
  }

  colormap_record = (NoxColormapPrivate *)nox_colormap_get_system();
  check(colormap_record->xcolormap == DefaultColormap(nox_display, nox_screen),
        "the system colour map's record names another X colour map");

  image = nox_image_new(NOX_IMAGE_NORMAL, nox_visual_get_system(), 7, 5);
  image_record = (NoxImagePrivate *)image;
  /* Equal data pointers mean that pixels written through image->mem are the ones Xlib reads. */
  check(image_record->ximage->width == 7 && image_record->ximage->height == 5 &&
            image_record->ximage->data == image->mem,
        "the X image behind the record");
  nox_image_destroy(image);

  nox_gc_unref(gc);
  nox_window_destroy(window);
}

int main(int argc, char **argv) {
  check_layout();
  check_window_flags();
  /* This has to precede check_x_objects, which uses nox_display and nox_screen. */
  if (!nox_init_check(&argc, &argv)) {
    fprintf(stderr, "c99_records: cannot open the display\n");
    return 1;
  }
  check_x_objects();
  return failures == 0 ? 0 : 1;
}
