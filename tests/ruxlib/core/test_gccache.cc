// The graphics-context cache: which requests share a context, contexts
// made with the requested values for the requested depth, the count of
// users, and releases of contexts the cache does not hold.
#include <gtest/gtest.h>

#include "style_scene.h"

// Asks rux_gc_get for contexts and compares the returned pointers to see which requests were
// served by the same one. Requests start from base_values and kMask, and a case then alters a
// field, the mask, the colour map or the depth. Two counts matter: the cache's count of users,
// which rux_gc_release lowers, and the reference count of the graphics layer, which gc_refs reads.
// A context from rux_gc_get goes back through rux_gc_release, once for every time it was handed
// out.
RUX_TEST_X_SERVER();

using styletest::with_layer;

namespace {

// Reads the layer's references, not the cache's users: two rux_gc_get calls for one context still
// account for a single reference.
int gc_refs(NoxGC *gc) { return nox_gc_private(gc)->ref_count; }

constexpr NoxGCValuesMask kMask = NoxGCValuesMask(NOX_GC_FOREGROUND | NOX_GC_LINE_WIDTH);

// The background is filled in although kMask leaves it out, so a case can add the background bit
// without touching the values.
NoxGCValues base_values() {
  NoxGCValues values{};
  values.foreground = {0x336699, 1, 2, 3};
  values.background = {0x000001, 0, 0, 0};
  values.line_width = 3;
  return values;
}

TEST(GCCache, RequestsThatShareAContext) {
  with_layer([] {
    NoxColormap *system = nox_colormap_get_system();
    NoxColormap *other = nox_colormap_new(nox_visual_get_system(), FALSE);
    NoxFont *font = nox_font_load("fixed");
    struct Case {
      const char *name;
      std::function<void(NoxGCValues *, NoxGCValuesMask *, NoxColormap **, int *)> change;
      bool shared;
    };
    const Case cases[] = {
        {"the same request", [](auto, auto, auto, auto) {}, true},
        {"the same pixel in other components",
         [](NoxGCValues *v, auto, auto, auto) { v->foreground.red = 999; }, true},
        {"a field the mask leaves out",
         [](NoxGCValues *v, auto, auto, auto) {
           // The background pixel goes from 1 to 7 and the line style changes, but neither bit is
           // in kMask, so the lookup has to ignore both.
           v->background.pixel = 7;
           v->line_style = NOX_LINE_ON_OFF_DASH;
         },
         true},
        {"another foreground pixel",
         [](NoxGCValues *v, auto, auto, auto) { v->foreground.pixel = 0x336698; }, false},
        {"another line width", [](NoxGCValues *v, auto, auto, auto) { v->line_width = 2; },
         false},
        {"another mask",
         [](auto, NoxGCValuesMask *m, auto, auto) { *m = NoxGCValuesMask(*m | NOX_GC_BACKGROUND); },
         false},
        {"another colour map, equal values", [&](auto, auto, NoxColormap **c, auto) { *c = other; },
         false},
        {"another depth", [](auto, auto, auto, int *depth) { *depth = 32; }, false},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      NoxGCValues values = base_values();
      // The first context is still held while the second is requested, so equal pointers mean
      // sharing and not an address used again after a release.
      NoxGC *first = rux_gc_get(24, system, &values, kMask);
      NoxGCValuesMask mask = kMask;
      NoxColormap *colormap = system;
      int depth = 24;
      c.change(&values, &mask, &colormap, &depth);
      NoxGC *second = rux_gc_get(depth, colormap, &values, mask);
      EXPECT_EQ(first == second, c.shared);
      // In a shared case both names are one context, which needs both releases to lose its two
      // users.
      rux_gc_release(second);
      rux_gc_release(first);
    }

    // Fonts count as the same X font.
    NoxGCValues values = base_values();
    values.font = font;
    NoxGCValuesMask with_font = NoxGCValuesMask(kMask | NOX_GC_FONT);
    NoxGC *first = rux_gc_get(24, system, &values, with_font);
    EXPECT_EQ(rux_gc_get(24, system, &values, with_font), first);
    rux_gc_release(first);
    rux_gc_release(first);
    nox_font_unref(font);
    nox_colormap_unref(other);
  });
}

// A context has the requested values and suits drawables of its depth.
TEST(GCCache, ContextsDrawWithTheirValuesAtTheirDepth) {
  with_layer([] {
    NoxGCValues values = base_values();
    NoxGC *gc = rux_gc_get(24, nox_colormap_get_system(), &values, kMask);
    NoxGCValues read;
    nox_gc_get_values(gc, &read);
    EXPECT_EQ(read.foreground.pixel, 0x336699u);
    EXPECT_EQ(read.line_width, 3);
    drawtest::Canvas canvas(8, 8);
    nox_draw_point(canvas.pixmap(), gc, 2, 2);
    EXPECT_EQ(canvas.at(2, 2), 0x336699u);

    // Drawing on a bitmap with a context of another depth would be a
    // fatal X error.
    values.foreground.pixel = 1;
    // Depth 1 matches the bitmap made below, and pixel 1 is a value that a one-bit drawable can
    // hold.
    NoxGC *bitmap_gc = rux_gc_get(1, nox_colormap_get_system(), &values, kMask);
    NoxBitmap *bitmap = nox_pixmap_new(NULL, 4, 4, 1);
    nox_draw_rectangle(bitmap, bitmap_gc, TRUE, 0, 0, 4, 4);
    nox_flush();
    nox_pixmap_unref(bitmap);
    rux_gc_release(bitmap_gc);
    rux_gc_release(gc);
  });
}

TEST(GCCache, TheLastReleaseDestroysTheContext) {
  with_layer([] {
    NoxGCValues values = base_values();
    NoxColormap *system = nox_colormap_get_system();
    NoxGC *gc = rux_gc_get(24, system, &values, kMask);
    EXPECT_EQ(rux_gc_get(24, system, &values, kMask), gc);
    // A reference of our own keeps the record readable after the cache
    // lets go of it.
    nox_gc_ref(gc);
    // Two requests and our own reference make 2, because the cache holds one reference however
    // many users it counts.
    EXPECT_EQ(gc_refs(gc), 2);
    rux_gc_release(gc);
    // One of the two users is left, so the cache keeps its reference and the context must still
    // draw.
    EXPECT_EQ(gc_refs(gc), 2);
    drawtest::Canvas canvas(4, 4);
    nox_draw_point(canvas.pixmap(), gc, 1, 1);
    EXPECT_EQ(canvas.at(1, 1), 0x336699u);
    rux_gc_release(gc);
    EXPECT_EQ(gc_refs(gc), 1);

    // The next request makes a new context.
    NoxGC *again = rux_gc_get(24, system, &values, kMask);
    // Our reference keeps the old X context alive, so its id cannot be handed out again and a
    // different xgc proves a new context.
    EXPECT_NE(nox_gc_private(again)->xgc, nox_gc_private(gc)->xgc);
    rux_gc_release(again);
    nox_gc_unref(gc);
  });
}

TEST(GCCache, ReleasingAForeignContextWarnsAndChangesNothing) {
  with_layer([] {
    NoxGCValues values = base_values();
    NoxGC *cached = rux_gc_get(24, nox_colormap_get_system(), &values, kMask);
    drawtest::Canvas canvas(4, 4);
    NoxGC *foreign = nox_gc_new(canvas.pixmap());
    {
      // The capture spans the release alone, so the single warning can come from nothing else.
      ruxtest::LogCapture log;
      rux_gc_release(foreign);
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << log.dump();
    }
    EXPECT_EQ(gc_refs(foreign), 1);
    EXPECT_EQ(gc_refs(cached), 1);
    nox_gc_unref(foreign);
    rux_gc_release(cached);
  });
}

}  // namespace
