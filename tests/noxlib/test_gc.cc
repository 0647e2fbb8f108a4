// Graphics contexts: values set at creation and by every setter, read back
// from the X library's view of the context; the raster-operation map both
// ways; clipping, dashes, tiles and stipples checked on the pixels they
// give; copy, ref and unref.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layer_child.h"
#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

// Sets up graphics contexts through the layer and checks them in two ways: by reading their values
// back, from the layer or from the X GC beneath, and by drawing on a small Canvas and comparing
// the pixels. Each in_child body calls start_layer first and then makes a Canvas, whose pixmap is
// the drawable new contexts are created for. The drawing tests mostly use the Canvas's own
// context, and there a setting stays in force until a later call replaces it, so the order of the
// steps matters.
RUX_TEST_X_SERVER();

using namespace drawtest;
using noxtest::in_child;

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

// The values start at zero, so a field the layer leaves alone reads as 0 or NULL. A check for NULL
// through this helper therefore can't tell a field that was cleared from one that was never
// written.
NoxGCValues values_of(NoxGC *gc) {
  NoxGCValues values{};
  nox_gc_get_values(gc, &values);
  return values;
}

// Asks Xlib directly, past the layer's own mapping of values. Only the fields named in the mask
// are filled in, and the others stay zero.
XGCValues x_values_of(NoxGC *gc, unsigned long mask) {
  XGCValues x{};
  XGetGCValues(nox_display, nox_gc_private(gc)->xgc, mask, &x);
  return x;
}

struct FunctionPair {
  NoxFunction function;
  int x_function;
};

// Fifteen pairs, while X has sixteen raster operations: GXnor is the one without a partner here.
// FunctionMapBothWays runs through the table in both directions.
const FunctionPair kFunctions[] = {
    {NOX_COPY, GXcopy},           {NOX_INVERT, GXinvert},         {NOX_XOR, GXxor},
    {NOX_CLEAR, GXclear},         {NOX_AND, GXand},               {NOX_AND_REVERSE, GXandReverse},
    {NOX_AND_INVERT, GXandInverted}, {NOX_NOOP, GXnoop},          {NOX_OR, GXor},
    {NOX_EQUIV, GXequiv},         {NOX_OR_REVERSE, GXorReverse},  {NOX_COPY_INVERT, GXcopyInverted},
    {NOX_OR_INVERT, GXorInverted}, {NOX_NAND, GXnand},            {NOX_SET, GXset},
};

TEST(GC, DefaultsAndExposures) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(4, 4);
    NoxGC *plain = nox_gc_new(canvas.pixmap());
    NoxGCValues v = values_of(plain);
    EXPECT_EQ(v.function, NOX_COPY);
    EXPECT_EQ(v.fill, NOX_SOLID);
    EXPECT_EQ(v.subwindow_mode, NOX_CLIP_BY_CHILDREN);
    // The layer turns these off itself: a GC that X creates with its own defaults has graphics
    // exposures on.
    EXPECT_FALSE(v.graphics_exposures);
    // NoxGCValues is not used for the arc mode, so it is read from the X GC.
    EXPECT_EQ(x_values_of(plain, GCArcMode).arc_mode, ArcPieSlice);
    EXPECT_EQ(v.font, nullptr);
    EXPECT_EQ(v.tile, nullptr);
    EXPECT_EQ(v.clip_mask, nullptr);

    NoxGCValues on{};
    on.graphics_exposures = TRUE;
    NoxGC *exposing = nox_gc_new_with_values(canvas.pixmap(), &on, NOX_GC_EXPOSURES);
    EXPECT_TRUE(values_of(exposing).graphics_exposures);
    // Without its bit the field does not count.
    NoxGC *ignored = nox_gc_new_with_values(canvas.pixmap(), &on, NOX_GC_FOREGROUND);
    EXPECT_FALSE(values_of(ignored).graphics_exposures);

    nox_gc_set_exposures(plain, TRUE);
    EXPECT_TRUE(values_of(plain).graphics_exposures);
    for (NoxGC *gc : {plain, exposing, ignored}) nox_gc_unref(gc);
  });
}

TEST(GC, CreationValuesReadBack) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(4, 4);
    NoxFont *font = nox_font_load("fixed");
    // X wants a tile of the same depth as the drawable and a stipple of depth 1, hence 24 and 1.
    NoxPixmap *tile = nox_pixmap_new(canvas.pixmap(), 2, 2, 24);
    NoxBitmap *stipple = nox_pixmap_new(canvas.pixmap(), 2, 2, 1);
    NoxGCValues in{};
    in.foreground.pixel = 0x00ff00;
    in.background.pixel = 0x0000ff;
    in.font = font;
    in.function = NOX_XOR;
    in.fill = NOX_OPAQUE_STIPPLED;
    in.tile = tile;
    in.stipple = stipple;
    in.subwindow_mode = NOX_INCLUDE_INFERIORS;
    in.ts_x_origin = 3;
    in.ts_y_origin = -4;
    in.clip_x_origin = 5;
    in.clip_y_origin = 6;
    in.graphics_exposures = TRUE;
    in.line_width = 7;
    in.line_style = NOX_LINE_DOUBLE_DASH;
    in.cap_style = NOX_CAP_PROJECTING;
    in.join_style = NOX_JOIN_BEVEL;
    // The mask has its low eighteen bits set, so the fields filled in above count together. Fields
    // not filled in, such as clip_mask, go in as zero.
    NoxGC *gc = nox_gc_new_with_values(canvas.pixmap(), &in, NoxGCValuesMask(0x3ffff));
    ASSERT_NE(gc, nullptr);

    NoxGCValues out{};
    // Marks the colour with 1, 2 and 3 beforehand, to show that reading back replaces the pixel
    // and nothing else in it.
    out.foreground = {0, 1, 2, 3};
    // Set to a pointer that is not NULL, so that the NULL found below must have been written by
    // the call.
    out.clip_mask = tile;
    nox_gc_get_values(gc, &out);
    EXPECT_EQ(out.foreground.pixel, 0x00ff00u);
    EXPECT_EQ(out.foreground.red, 1);
    EXPECT_EQ(out.foreground.green, 2) << "red, green and blue stay as they were";
    EXPECT_EQ(out.foreground.blue, 3);
    EXPECT_EQ(out.background.pixel, 0x0000ffu);
    EXPECT_EQ(out.font, font);
    EXPECT_EQ(out.function, NOX_XOR);
    EXPECT_EQ(out.fill, NOX_OPAQUE_STIPPLED);
    EXPECT_EQ(out.tile, tile);
    EXPECT_EQ(out.stipple, stipple);
    EXPECT_EQ(out.clip_mask, nullptr);
    EXPECT_EQ(out.subwindow_mode, NOX_INCLUDE_INFERIORS);
    EXPECT_EQ(out.ts_x_origin, 3);
    EXPECT_EQ(out.ts_y_origin, -4);
    EXPECT_EQ(out.clip_x_origin, 5);
    EXPECT_EQ(out.clip_y_origin, 6);
    EXPECT_TRUE(out.graphics_exposures);
    EXPECT_EQ(out.line_width, 7);
    EXPECT_EQ(out.line_style, NOX_LINE_DOUBLE_DASH);
    EXPECT_EQ(out.cap_style, NOX_CAP_PROJECTING);
    EXPECT_EQ(out.join_style, NOX_JOIN_BEVEL);

    // Values outside the enumerations fall back; a font set adds no font.
    NoxFont *set = nox_fontset_load("fixed");
    ASSERT_NE(set, nullptr);
    NoxGCValues odd{};
    odd.font = set;
    odd.function = NoxFunction(99);
    odd.fill = NoxFill(-1);
    odd.line_style = NoxLineStyle(5);
    odd.cap_style = NoxCapStyle(9);
    odd.join_style = NoxJoinStyle(3);
    // At creation a value outside its enumeration is replaced by a default, so function 99 becomes
    // NOX_COPY. The setters for function and fill differ: they keep the value the context already
    // has.
    NoxGC *fallback = nox_gc_new_with_values(
        canvas.pixmap(), &odd,
        NoxGCValuesMask(NOX_GC_FONT | NOX_GC_FUNCTION | NOX_GC_FILL | NOX_GC_LINE_STYLE |
                        NOX_GC_CAP_STYLE | NOX_GC_JOIN_STYLE));
    NoxGCValues f = values_of(fallback);
    EXPECT_EQ(f.font, nullptr);
    EXPECT_EQ(f.function, NOX_COPY);
    EXPECT_EQ(f.fill, NOX_SOLID);
    EXPECT_EQ(f.line_style, NOX_LINE_SOLID);
    EXPECT_EQ(f.cap_style, NOX_CAP_NOT_LAST);
    EXPECT_EQ(f.join_style, NOX_JOIN_MITER);

    for (NoxGC *g : {gc, fallback}) nox_gc_unref(g);
    nox_pixmap_unref(tile);
    nox_pixmap_unref(stipple);
    nox_font_unref(set);
    nox_font_unref(font);
  });
}

TEST(GC, FunctionMapBothWays) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(2, 2);
    NoxGC *gc = nox_gc_new(canvas.pixmap());
    // Each pair goes through the setter and through creation, since both have to map the function
    // to X, and through nox_gc_get_values, which has to map it back.
    for (const FunctionPair &pair : kFunctions) {
      nox_gc_set_function(gc, pair.function);
      EXPECT_EQ(x_values_of(gc, GCFunction).function, pair.x_function) << pair.function;
      EXPECT_EQ(values_of(gc).function, pair.function);
      NoxGCValues in{};
      in.function = pair.function;
      NoxGC *made = nox_gc_new_with_values(canvas.pixmap(), &in, NOX_GC_FUNCTION);
      EXPECT_EQ(x_values_of(made, GCFunction).function, pair.x_function) << pair.function;
      nox_gc_unref(made);
    }
    // Outside the enumeration: nothing changes.
    nox_gc_set_function(gc, NOX_XOR);
    // NOX_XOR was set first because it is not the default: a fall back to NOX_COPY would show in
    // the check.
    nox_gc_set_function(gc, NoxFunction(15));
    EXPECT_EQ(values_of(gc).function, NOX_XOR);
    // GXnor has no counterpart: the caller's value stays.
    XSetFunction(nox_display, nox_gc_private(gc)->xgc, GXnor);
    NoxGCValues v{};
    // NOX_NAND is neither zeroed memory nor the function last set through the layer, so finding it
    // again shows that the field was left alone.
    v.function = NOX_NAND;
    nox_gc_get_values(gc, &v);
    EXPECT_EQ(v.function, NOX_NAND);
    nox_gc_unref(gc);
  });
}

TEST(GC, Setters) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(2, 2);
    NoxGC *gc = nox_gc_new(canvas.pixmap());
    NoxColor fg{0xabcdef, 0, 0, 0}, bg{0x123456, 0, 0, 0};
    nox_gc_set_foreground(gc, &fg);
    nox_gc_set_background(gc, &bg);
    nox_gc_set_fill(gc, NOX_TILED);
    // Has to be ignored: the check below still expects NOX_TILED from the call before.
    nox_gc_set_fill(gc, NoxFill(4));
    nox_gc_set_ts_origin(gc, -2, 9);
    nox_gc_set_clip_origin(gc, 4, -5);
    nox_gc_set_subwindow(gc, NOX_INCLUDE_INFERIORS);
    nox_gc_set_line_attributes(gc, 3, NOX_LINE_ON_OFF_DASH, NOX_CAP_ROUND, NOX_JOIN_ROUND);
    NoxGCValues v = values_of(gc);
    EXPECT_EQ(v.foreground.pixel, 0xabcdefu);
    EXPECT_EQ(v.background.pixel, 0x123456u);
    EXPECT_EQ(v.fill, NOX_TILED);
    EXPECT_EQ(v.ts_x_origin, -2);
    EXPECT_EQ(v.ts_y_origin, 9);
    EXPECT_EQ(v.clip_x_origin, 4);
    EXPECT_EQ(v.clip_y_origin, -5);
    EXPECT_EQ(v.subwindow_mode, NOX_INCLUDE_INFERIORS);
    EXPECT_EQ(v.line_width, 3);
    EXPECT_EQ(v.line_style, NOX_LINE_ON_OFF_DASH);
    EXPECT_EQ(v.cap_style, NOX_CAP_ROUND);
    EXPECT_EQ(v.join_style, NOX_JOIN_ROUND);

    // Unlike the fill setter, this one does not ignore values outside the enumerations. All three
    // styles set above give way to solid, not-last and miter.
    nox_gc_set_line_attributes(gc, 1, NoxLineStyle(3), NoxCapStyle(-1), NoxJoinStyle(7));
    v = values_of(gc);
    EXPECT_EQ(v.line_style, NOX_LINE_SOLID);
    EXPECT_EQ(v.cap_style, NOX_CAP_NOT_LAST);
    EXPECT_EQ(v.join_style, NOX_JOIN_MITER);

    // A core font becomes the GC's; a font set leaves it alone.
    NoxFont *font = nox_font_load("fixed");
    NoxFont *set = nox_fontset_load("fixed");
    nox_gc_set_font(gc, font);
    nox_gc_set_font(gc, set);
    EXPECT_EQ(values_of(gc).font, font);

    NoxPixmap *tile = nox_pixmap_new(canvas.pixmap(), 2, 2, 24);
    NoxBitmap *stipple = nox_pixmap_new(canvas.pixmap(), 2, 2, 1);
    nox_gc_set_tile(gc, tile);
    nox_gc_set_stipple(gc, stipple);
    // NULL keeps them: X has no "no tile".
    nox_gc_set_tile(gc, NULL);
    nox_gc_set_stipple(gc, NULL);
    nox_flush();
    v = values_of(gc);
    EXPECT_EQ(v.tile, tile);
    EXPECT_EQ(v.stipple, stipple);

    nox_gc_unref(gc);
    nox_pixmap_unref(tile);
    nox_pixmap_unref(stipple);
    nox_font_unref(set);
    nox_font_unref(font);
  });
}

TEST(GC, ClippingOnThePixels) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(8, 6);
    // Fills the whole pixmap, which is what -1 for width and height asks for, and returns the
    // pixels that changed. That set is exactly what the clip lets through. Clearing first keeps
    // the pixels of an earlier call out of the result.
    auto fill_all = [&] {
      canvas.clear();
      nox_draw_rectangle(canvas.pixmap(), canvas.gc(), TRUE, 0, 0, -1, -1);
      return canvas.drawn();
    };
    NoxRectangle r{1, 2, 3, 2};
    nox_gc_set_clip_rectangle(canvas.gc(), &r);
    EXPECT_EQ(fill_all(), rectangle(1, 2, 3, 2));
    // The rectangle is relative to the clip origin, which it resets.
    nox_gc_set_clip_origin(canvas.gc(), 2, 1);
    // Had the origin of 2, 1 stayed in force, the filled area would begin at 3, 3 instead of 1, 2.
    nox_gc_set_clip_rectangle(canvas.gc(), &r);
    EXPECT_EQ(fill_all(), rectangle(1, 2, 3, 2));
    nox_gc_set_clip_rectangle(canvas.gc(), NULL);
    EXPECT_EQ(fill_all(), rectangle(0, 0, 8, 6));

    NoxRectangle a{0, 0, 2, 2}, b{5, 3, 2, 2};
    NoxRegion *region = nox_region_new();
    // The union comes back as a new region and the one passed in still has to be destroyed, so
    // there are three to free at the end.
    NoxRegion *with_a = nox_region_union_with_rect(region, &a);
    NoxRegion *both = nox_region_union_with_rect(with_a, &b);
    // The mask and region clips are placed relative to the clip origin, so it is put at zero
    // before the region is set.
    nox_gc_set_clip_origin(canvas.gc(), 0, 0);
    nox_gc_set_clip_region(canvas.gc(), both);
    Pixels expected = rectangle(0, 0, 2, 2);
    Pixels second = rectangle(5, 3, 2, 2);
    expected.insert(second.begin(), second.end());
    EXPECT_EQ(fill_all(), expected);
    nox_gc_set_clip_region(canvas.gc(), NULL);
    EXPECT_EQ(fill_all(), rectangle(0, 0, 8, 6));
    for (NoxRegion *rg : {region, with_a, both}) nox_region_destroy(rg);

    // A mask bitmap clips to its 1 bits, shifted by the clip origin.
    const char bits[] = {0x05, 0x02};  // rows: x 0 and 2; x 1
    // The lowest bit of a byte is the leftmost pixel and each row starts a new byte: 0x05 sets x 0
    // and 2 in row 0, and 0x02 sets x 1 in row 1.
    NoxBitmap *mask = nox_bitmap_create_from_data(NULL, bits, 3, 2);
    nox_gc_set_clip_mask(canvas.gc(), mask);
    EXPECT_EQ(fill_all(), (Pixels{{0, 0}, {2, 0}, {1, 1}}));
    nox_gc_set_clip_origin(canvas.gc(), 4, 3);
    // Each 1 bit moves by 4, 3, so the one at 2, 0 now lets 6, 3 through.
    EXPECT_EQ(fill_all(), (Pixels{{4, 3}, {6, 3}, {5, 4}}));
    nox_gc_set_clip_mask(canvas.gc(), NULL);
    EXPECT_EQ(fill_all(), rectangle(0, 0, 8, 6));
    nox_bitmap_unref(mask);
  });
}

TEST(GC, DashesTilesAndStipples) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(12, 4);
    nox_gc_set_line_attributes(canvas.gc(), 0, NOX_LINE_ON_OFF_DASH, NOX_CAP_BUTT,
                               NOX_JOIN_MITER);
    ilvochar dashes[] = {2, 2};
    // Two pixels on and two off repeat every four, so x is drawn where x mod 4 is below 2: 0, 1,
    // 4, 5, 8 and 9.
    nox_gc_set_dashes(canvas.gc(), 0, dashes, 2);
    nox_draw_line(canvas.pixmap(), canvas.gc(), 0, 1, 11, 1);
    EXPECT_EQ(canvas.drawn(), (Pixels{{0, 1}, {1, 1}, {4, 1}, {5, 1}, {8, 1}, {9, 1}}));
    canvas.clear();
    // An offset of 1 starts one pixel into the pattern, so x is drawn where (x + 1) mod 4 is below
    // 2. At x 0 that gives 1, drawn, and at x 1 it gives 2, not drawn.
    nox_gc_set_dashes(canvas.gc(), 1, dashes, 2);
    nox_draw_line(canvas.pixmap(), canvas.gc(), 0, 1, 11, 1);
    EXPECT_EQ(canvas.drawn(), (Pixels{{0, 1}, {3, 1}, {4, 1}, {7, 1}, {8, 1}, {11, 1}}));

    // A 2 x 1 tile of two colours, moved by the tile origin.
    Canvas tile(2, 1);
    tile.set_ink(0x0000ff);
    // Only x 1 gets the ink. The other pixel keeps kSentinel, so the checks below compare the full
    // pixel values and not just which pixels were drawn.
    nox_draw_point(tile.pixmap(), tile.gc(), 1, 0);
    Canvas tiled(4, 1);
    nox_gc_set_tile(tiled.gc(), tile.pixmap());
    nox_gc_set_fill(tiled.gc(), NOX_TILED);
    nox_draw_rectangle(tiled.pixmap(), tiled.gc(), TRUE, 0, 0, -1, -1);
    EXPECT_EQ(tiled.pixels(), (std::vector<ilvouint32>{kSentinel, 0xff, kSentinel, 0xff}));
    // With the origin at 1 the pixel at x takes tile column (x - 1) mod 2, so x 0 now shows column
    // 1, the inked one.
    nox_gc_set_ts_origin(tiled.gc(), 1, 0);
    nox_draw_rectangle(tiled.pixmap(), tiled.gc(), TRUE, 0, 0, -1, -1);
    EXPECT_EQ(tiled.pixels(), (std::vector<ilvouint32>{0xff, kSentinel, 0xff, kSentinel}));

    // A stipple draws the foreground on its 1 bits only.
    const char bits[] = {0x01};
    // The stipple is two pixels wide with only its left bit set. Repeated over four pixels it
    // leaves 0 and 2 drawn.
    NoxBitmap *stipple = nox_bitmap_create_from_data(NULL, bits, 2, 1);
    Canvas stippled(4, 1);
    nox_gc_set_stipple(stippled.gc(), stipple);
    nox_gc_set_fill(stippled.gc(), NOX_STIPPLED);
    nox_draw_rectangle(stippled.pixmap(), stippled.gc(), TRUE, 0, 0, -1, -1);
    EXPECT_EQ(stippled.drawn(), (Pixels{{0, 0}, {2, 0}}));
    nox_bitmap_unref(stipple);
  });
}

TEST(GC, CopyRefAndUnref) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(2, 2);
    NoxGC *src = nox_gc_new(canvas.pixmap());
    NoxGC *dst = nox_gc_new(canvas.pixmap());
    NoxColor fg{0x445566, 0, 0, 0};
    nox_gc_set_foreground(src, &fg);
    nox_gc_set_function(src, NOX_OR);
    nox_gc_set_line_attributes(src, 4, NOX_LINE_DOUBLE_DASH, NOX_CAP_ROUND, NOX_JOIN_BEVEL);
    // The destination comes first. The checks read dst, which was given no values of its own.
    nox_gc_copy(dst, src);
    NoxGCValues v = values_of(dst);
    EXPECT_EQ(v.foreground.pixel, 0x445566u);
    EXPECT_EQ(v.function, NOX_OR);
    EXPECT_EQ(v.line_width, 4);
    EXPECT_EQ(v.join_style, NOX_JOIN_BEVEL);

    // The X GC goes exactly once, with the last reference.
    EXPECT_EQ(nox_gc_ref(dst), dst);
    EXPECT_EQ(nox_gc_private(dst)->ref_count, 2);
    // The serial number of the next X request: the first unref takes the count from 2 to 1 and
    // must leave it as it is. nox_gc_destroy then gives up the last reference, just as an unref
    // would, and sends the one request.
    unsigned long before = NextRequest(nox_display);
    nox_gc_unref(dst);
    EXPECT_EQ(NextRequest(nox_display), before);
    nox_gc_destroy(dst);
    EXPECT_EQ(NextRequest(nox_display), before + 1) << "one FreeGC";
    nox_gc_unref(src);
  });
}

TEST(GC, ArgumentChecksAndDestroyedDrawables) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(2, 2);
    NoxGC *gc = canvas.gc();
    NoxGCValues values{};
    NoxRectangle r{0, 0, 1, 1};
    struct Check {
      std::function<void()> call;
      const char *expression;
    };
    // In the background case both pointers are NULL and the message about the gc is expected, so
    // the context has to be checked before the colour.
    const Check checks[] = {
        {[] { nox_gc_new(NULL); }, "drawable != NULL"},
        {[&] { nox_gc_get_values(NULL, &values); }, "gc != NULL"},
        {[&] { nox_gc_get_values(gc, NULL); }, "values != NULL"},
        {[&] { nox_gc_set_foreground(gc, NULL); }, "color != NULL"},
        {[&] { nox_gc_set_background(NULL, NULL); }, "gc != NULL"},
        {[&] { nox_gc_set_font(gc, NULL); }, "font != NULL"},
        {[&] { nox_gc_set_clip_rectangle(NULL, &r); }, "gc != NULL"},
        {[&] { nox_gc_set_dashes(gc, 0, NULL, 2); }, "dash_list != NULL"},
        {[&] { nox_gc_copy(gc, NULL); }, "src_gc != NULL"},
        {[] { nox_gc_unref(NULL); }, "gc != NULL"},
    };
    for (const Check &c : checks) {
      ruxtest::LogCapture log;
      c.call();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + c.expression + "'"))
          << c.expression << "\n" << log.dump();
    }

    NoxWindow *window = new_window(5, 5);
    NoxBitmap *mask = nox_pixmap_new(NULL, 2, 2, 1);
    NoxGC *mask_gc = nox_gc_new(mask);
    NoxColor zero{0, 0, 0, 0};
    // A new pixmap has undefined contents in X, so the mask is filled with 0 bits by hand. As a
    // clip in force it would let no pixel through.
    nox_gc_set_foreground(mask_gc, &zero);
    nox_draw_rectangle(mask, mask_gc, TRUE, 0, 0, -1, -1);
    nox_gc_unref(mask_gc);
    nox_window_destroy(window);
    EXPECT_EQ(nox_gc_new(window), nullptr);
    // A destroyed clip mask does nothing: the empty mask would clip all.
    nox_window_private(mask)->destroyed = 1;
    nox_gc_set_clip_mask(gc, mask);
    nox_draw_rectangle(canvas.pixmap(), gc, TRUE, 0, 0, -1, -1);
    EXPECT_EQ(canvas.drawn(), rectangle(0, 0, 2, 2));
    // The flag is cleared again before the unref, so that the mask is released as the live pixmap
    // it is.
    nox_window_private(mask)->destroyed = 0;
    nox_bitmap_unref(mask);
  });
}

}  // namespace
