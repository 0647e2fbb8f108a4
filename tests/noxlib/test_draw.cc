// Drawing primitives, checked pixel by pixel on a 24-bit pixmap filled
// with a sentinel colour: shapes with their -1 sizes and closed outlines,
// point, segment and line lists, text by font kind, images and copies,
// argument checks, and destroyed drawables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

// Each test starts the layer inside in_child and builds a Canvas after that, since the Canvas
// constructor already creates a pixmap and a GC. Most tests draw, read back the set of pixels that
// lost the sentinel colour, and compare it with a set worked out by hand or with the result of an
// equivalent call. Between drawings clear() restores the sentinel but leaves the GC as the last
// call left it. The last two tests watch the request counter and the log instead, to show that
// refused calls put nothing on the wire.
RUX_TEST_X_SERVER();

using namespace drawtest;
using noxtest::in_child;

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

// The sides differ, so a mix-up of width and height changes the result. The far corner is (19,
// 11), which the scattered points use.
constexpr int kWidth = 20, kHeight = 12;

// The expected value is the complete set of changed pixels, so a stray pixel fails a case just as
// a missing one does.
struct ShapeCase {
  const char *name;
  std::function<void(NoxDrawable *, NoxGC *)> draw;
  Pixels expected;
};

// Both ends are included, hence the + 1: row(1, 1, 5) is the five pixels from x = 1 to x = 5.
Pixels row(int y, int x1, int x2) { return rectangle(x1, y, x2 - x1 + 1, 1); }
Pixels column(int x, int y1, int y2) { return rectangle(x, y1, 1, y2 - y1 + 1); }

// The result is a set, so corners shared by two edges count once. The 4 by 2 outline joins 5 + 5 +
// 3 + 3 pixels but holds 12.
Pixels join(std::initializer_list<Pixels> parts) {
  Pixels out;
  for (const Pixels &p : parts) out.insert(p.begin(), p.end());
  return out;
}

// A right triangle's outline: top edge, hypotenuse and left edge.
Pixels triangle_outline() {
  Pixels out = join({row(2, 2, 8), column(2, 2, 8)});
  // The slope is exactly 45 degrees, which gives one pixel a row: i = 0 is (8,2) and i = 6 is
  // (2,8), both already in the set as ends of the other two edges.
  for (int i = 0; i <= 6; i++) out.insert({8 - i, 2 + i});
  return out;
}

TEST(Draw, ShapesPixelByPixel) {
  // These arrays are static so that the lambdas in the table can name them without capturing
  // anything.
  static NoxPoint open_triangle[] = {{2, 2}, {8, 2}, {2, 8}};
  static NoxPoint closed_triangle[] = {{2, 2}, {8, 2}, {2, 8}, {2, 2}};
  static NoxPoint box[] = {{2, 2}, {6, 2}, {6, 5}, {2, 5}};
  static NoxPoint scattered[] = {{0, 0}, {5, 7}, {19, 11}};
  static NoxPoint zigzag[] = {{1, 1}, {4, 1}, {4, 3}};
  static NoxSegment segments[] = {{1, 1, 3, 1}, {10, 5, 10, 7}};
  // Outlines and fills of the same numbers cover different pixels. At (2,3) with size 4 by 2 the
  // outline reaches column 6 and row 5, while the fill stops at column 5 and row 4. A filled
  // polygon likewise leaves out its right and bottom edges, so the box with corners (2,2) and
  // (6,5) fills 4 by 3 pixels. A count of zero must draw nothing, even with a valid array.
  const ShapeCase cases[] = {
      {"point", [](auto d, auto gc) { nox_draw_point(d, gc, 3, 4); }, {{3, 4}}},
      {"line", [](auto d, auto gc) { nox_draw_line(d, gc, 1, 1, 5, 1); }, row(1, 1, 5)},
      {"rectangle outline", [](auto d, auto gc) { nox_draw_rectangle(d, gc, FALSE, 2, 3, 4, 2); },
       join({row(3, 2, 6), row(5, 2, 6), column(2, 3, 5), column(6, 3, 5)})},
      {"filled rectangle", [](auto d, auto gc) { nox_draw_rectangle(d, gc, TRUE, 2, 3, 4, 2); },
       rectangle(2, 3, 4, 2)},
      {"filled rectangle of the whole size",
       [](auto d, auto gc) { nox_draw_rectangle(d, gc, TRUE, 0, 0, -1, -1); },
       rectangle(0, 0, kWidth, kHeight)},
      // The outline is width + 1 wide: its right and bottom edges fall
      // just outside the drawable.
      {"outline of the whole size",
       [](auto d, auto gc) { nox_draw_rectangle(d, gc, FALSE, 0, 0, -1, -1); },
       join({row(0, 0, kWidth - 1), column(0, 0, kHeight - 1)})},
      {"height -1 only", [](auto d, auto gc) { nox_draw_rectangle(d, gc, TRUE, 3, 0, 2, -1); },
       rectangle(3, 0, 2, kHeight)},
      {"open polygon outline is closed",
       [](auto d, auto gc) { nox_draw_polygon(d, gc, FALSE, open_triangle, 3); },
       triangle_outline()},
      {"closed polygon outline",
       [](auto d, auto gc) { nox_draw_polygon(d, gc, FALSE, closed_triangle, 4); },
       triangle_outline()},
      {"filled polygon", [](auto d, auto gc) { nox_draw_polygon(d, gc, TRUE, box, 4); },
       rectangle(2, 2, 4, 3)},
      {"points", [](auto d, auto gc) { nox_draw_points(d, gc, scattered, 3); },
       {{0, 0}, {5, 7}, {19, 11}}},
      {"segments", [](auto d, auto gc) { nox_draw_segments(d, gc, segments, 2); },
       join({row(1, 1, 3), column(10, 5, 7)})},
      {"lines", [](auto d, auto gc) { nox_draw_lines(d, gc, zigzag, 3); },
       join({row(1, 1, 4), column(4, 1, 3)})},
      {"no segments", [](auto d, auto gc) { nox_draw_segments(d, gc, segments, 0); }, {}},
      {"no lines", [](auto d, auto gc) { nox_draw_lines(d, gc, zigzag, 0); }, {}},
      {"polygon without points",
       [](auto d, auto gc) { nox_draw_polygon(d, gc, FALSE, open_triangle, 0); }, {}},
  };
  in_child([&] {
    noxtest::start_layer(display());
    Canvas canvas(kWidth, kHeight);
    for (const ShapeCase &c : cases) {
      // One canvas serves all cases, so without this the pixels of the previous shape would count
      // as drawn by the next.
      canvas.clear();
      c.draw(canvas.pixmap(), canvas.gc());
      Pixels drawn = canvas.drawn();
      EXPECT_EQ(drawn, c.expected) << c.name << ": drew " << show(drawn);
      // drawn() tells just that a pixel is no longer the sentinel. This loop also proves that it
      // has the GC's foreground colour.
      for (const Pixel &p : drawn) EXPECT_EQ(canvas.at(p.first, p.second), kInk) << c.name;
    }
  });
}

TEST(Draw, ArcsTakeTheWholeSizeForMinusOne) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(kWidth, kHeight);
    for (ilvoint filled : {1, 0}) {
      canvas.clear();
      // Angles are in 64ths of a degree, so 360 * 64 is the full ellipse. This drawing with the
      // size spelled out is the reference for the -1 call below.
      nox_draw_arc(canvas.pixmap(), canvas.gc(), filled, 0, 0, kWidth, kHeight, 0, 360 * 64);
      Pixels explicit_size = canvas.drawn();
      canvas.clear();
      nox_draw_arc(canvas.pixmap(), canvas.gc(), filled, 0, 0, -1, -1, 0, 360 * 64);
      EXPECT_EQ(canvas.drawn(), explicit_size) << "filled " << filled;
      // (10,6) is the middle of the 20 by 12 box, inked when the ellipse is filled and blank when
      // it is an outline.
      EXPECT_EQ(explicit_size.count({10, 6}), filled ? 1u : 0u);
      // The top and left extremes are checked because the outline's right and bottom ones fall at
      // x = 20 and y = 12, outside the pixmap.
      EXPECT_TRUE(explicit_size.count({10, 0}) && explicit_size.count({0, 6}));
      EXPECT_FALSE(explicit_size.count({0, 0}) || explicit_size.count({19, 11}));
    }
    // A quarter from three o'clock counter-clockwise: the upper right.
    canvas.clear();
    nox_draw_arc(canvas.pixmap(), canvas.gc(), TRUE, 0, 0, -1, -1, 0, 90 * 64);
    Pixels quarter = canvas.drawn();
    EXPECT_FALSE(quarter.empty());
    // The centre is at (10,6). The bound of 9 leaves one column of slack for rounding at the
    // vertical edge.
    for (const Pixel &p : quarter) EXPECT_TRUE(p.first >= 9 && p.second <= 6) << show({p});
  });
}

// Text is drawn inside the box its extents give, at the baseline.
void expect_inside_extents(const Pixels &drawn, NoxFont *font, const char *text, int length,
                           int x, int y) {
  ilvoint lbearing, rbearing, width, ascent, descent;
  nox_text_extents(font, text, length, &lbearing, &rbearing, &width, &ascent, &descent);
  // An empty drawing would pass the loop below without a single check, so it has to fail here. The
  // assertion leaves this helper but not the test that called it.
  ASSERT_FALSE(drawn.empty());
  for (const Pixel &p : drawn) {
    // The ranges are half open: rbearing and descent are one past the last pixel. Row y itself
    // belongs to the descent, and the ascent covers the rows above it.
    EXPECT_GE(p.first, x + lbearing);
    EXPECT_LT(p.first, x + rbearing);
    EXPECT_GE(p.second, y - ascent);
    EXPECT_LT(p.second, y + descent);
  }
}

// The iso10646-1 encoding makes this a two-byte font, in contrast to "fixed" in the same test.
constexpr const char *kUnicodeFixed = "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1";

TEST(Draw, TextInCoreFonts) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(60, 20);
    NoxFont *fixed = nox_font_load("fixed");
    ASSERT_NE(fixed, nullptr);

    nox_draw_string(canvas.pixmap(), fixed, canvas.gc(), 2, 14, "Hi!");
    Pixels string = canvas.drawn();
    expect_inside_extents(string, fixed, "Hi!", 3, 2, 14);
    NoxGCValues values{};
    // Drawing text changes the GC as a side effect: the test did not set a font itself, yet the
    // one passed to nox_draw_string can be read back.
    nox_gc_get_values(canvas.gc(), &values);
    EXPECT_EQ(values.font, fixed) << "the GC keeps the font";

    canvas.clear();
    // The length ends the text before "xyz", so the result must equal the plain string's.
    nox_draw_text(canvas.pixmap(), fixed, canvas.gc(), 2, 14, "Hi!xyz", 3);
    EXPECT_EQ(canvas.drawn(), string);

    // Wide text in a single-byte font: each character's low byte.
    canvas.clear();
    // 0x100 | 'i' is 0x169, whose low byte 0x69 is 'i' again, so the drawing must match "Hi!".
    const NoxWChar wide[] = {'H', 0x100 | 'i', '!'};
    nox_draw_text_wc(canvas.pixmap(), fixed, canvas.gc(), 2, 14, wide, 3);
    EXPECT_EQ(canvas.drawn(), string);

    // A two-byte font reads pairs of bytes: six bytes are three glyphs.
    NoxFont *unicode = nox_font_load(kUnicodeFixed);
    ASSERT_NE(unicode, nullptr);
    // The high byte of each pair comes first. The zero bytes rule out a terminated string, so the
    // length has to be passed.
    const char pairs[] = {0, 'H', 0, 'i', 0, '!'};
    canvas.clear();
    nox_draw_text(canvas.pixmap(), unicode, canvas.gc(), 2, 14, pairs, 6);
    Pixels three = canvas.drawn();
    expect_inside_extents(three, unicode, pairs, 6, 2, 14);
    canvas.clear();
    // Five bytes hold two whole pairs and one left over. The last glyph must be missing: the
    // result differs from the full text but adds no pixel outside it.
    nox_draw_text(canvas.pixmap(), unicode, canvas.gc(), 2, 14, pairs, 5);
    Pixels two = canvas.drawn();
    EXPECT_NE(two, three);
    for (const Pixel &p : two) EXPECT_TRUE(three.count(p));

    // Wide text in a two-byte font still takes one byte a character.
    canvas.clear();
    // Had the whole value 0x169 been used, this font could pick another character than 'i' and the
    // pixels would differ.
    nox_draw_text_wc(canvas.pixmap(), unicode, canvas.gc(), 2, 14, wide, 3);
    EXPECT_EQ(canvas.drawn(), three);

    nox_font_unref(unicode);
    nox_font_unref(fixed);
  });
}

TEST(Draw, TextInAFontSet) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(60, 20);
    const char *name = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";
    NoxFont *set = nox_fontset_load(name);
    // The same font name is loaded a second time as a core font, whose drawing is the reference
    // for all three font set calls.
    NoxFont *core = nox_font_load(name);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(core, nullptr);

    nox_draw_string(canvas.pixmap(), core, canvas.gc(), 2, 14, "Set");
    Pixels by_core = canvas.drawn();
    canvas.clear();
    nox_draw_string(canvas.pixmap(), set, canvas.gc(), 2, 14, "Set");
    EXPECT_EQ(canvas.drawn(), by_core);
    canvas.clear();
    nox_draw_text(canvas.pixmap(), set, canvas.gc(), 2, 14, "Setter", 3);
    EXPECT_EQ(canvas.drawn(), by_core);
    canvas.clear();
    const NoxWChar wide[] = {'S', 'e', 't'};
    nox_draw_text_wc(canvas.pixmap(), set, canvas.gc(), 2, 14, wide, 3);
    EXPECT_EQ(canvas.drawn(), by_core);

    nox_font_unref(core);
    nox_font_unref(set);
  });
}

TEST(Draw, ImagesAndCopies) {
  in_child([] {
    noxtest::start_layer(display());
    NoxVisual *visual = nox_visual_get_system();
    NoxImage *image = nox_image_new(NOX_IMAGE_NORMAL, visual, 4, 3);
    ASSERT_NE(image, nullptr);
    // Each pixel encodes its own position, x in the red byte and y in the lowest: (3,2) holds
    // 0x030002. A shifted or transposed copy therefore shows up in the values, and none of them
    // equals the sentinel.
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 4; x++) nox_image_put_pixel(image, x, y, ilvouint32(0x010000 * x + y));

    Canvas canvas(10, 8);
    nox_draw_image(canvas.pixmap(), canvas.gc(), image, 0, 0, 5, 4, -1, -1);
    EXPECT_EQ(canvas.drawn(), rectangle(5, 4, 4, 3));
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 4; x++) EXPECT_EQ(canvas.at(5 + x, 4 + y), ilvouint32(0x010000 * x + y));

    canvas.clear();
    // The source starts at (1,2), so image pixels (1,2) and (2,2) land on (0,0) and (1,0).
    nox_draw_image(canvas.pixmap(), canvas.gc(), image, 1, 2, 0, 0, 2, 1);
    EXPECT_EQ(canvas.drawn(), rectangle(0, 0, 2, 1));
    EXPECT_EQ(canvas.at(0, 0), 0x010002u);
    EXPECT_EQ(canvas.at(1, 0), 0x020002u);

    // A copy with -1 takes the source's size.
    Canvas target(14, 12);
    // The whole 10 by 8 source is copied, but all except two of its pixels hold the sentinel,
    // which both canvases share. Just those two show up as drawn, moved by (3,2): source (1,0)
    // arrives at (4,2).
    nox_draw_pixmap(target.pixmap(), target.gc(), canvas.pixmap(), 0, 0, 3, 2, -1, -1);
    EXPECT_EQ(target.drawn(), rectangle(3, 2, 2, 1));
    EXPECT_EQ(target.at(4, 2), 0x020002u);
    target.clear();
    // Width and height are resolved separately: one column is taken at the source's full height,
    // and its rows below the first hold the sentinel.
    nox_draw_pixmap(target.pixmap(), target.gc(), canvas.pixmap(), 1, 0, 0, 0, 1, -1);
    EXPECT_EQ(target.drawn(), rectangle(0, 0, 1, 1));
    nox_image_destroy(image);
  });
}

// Every call of the family on a destroyed window, and the checks of its
// pointers.
std::vector<std::function<void(NoxDrawable *, NoxGC *)>> every_call(NoxFont *font,
                                                                   NoxImage *image,
                                                                   NoxDrawable *other) {
  // Static again, for the lambdas that capture nothing. The font, image and other drawable are
  // captured as plain pointers, so they must outlive the returned list.
  static NoxPoint points[] = {{0, 0}, {3, 3}, {0, 3}};
  static NoxSegment segs[] = {{0, 0, 3, 3}};
  static const NoxWChar wide[] = {'w'};
  // The tested drawable is the destination in all calls but one: the second nox_draw_pixmap uses
  // it as the source, with a live destination.
  return {
      [](auto d, auto gc) { nox_draw_point(d, gc, 1, 1); },
      [](auto d, auto gc) { nox_draw_line(d, gc, 0, 0, 3, 3); },
      [](auto d, auto gc) { nox_draw_rectangle(d, gc, TRUE, 0, 0, -1, -1); },
      [](auto d, auto gc) { nox_draw_arc(d, gc, FALSE, 0, 0, -1, -1, 0, 360 * 64); },
      [](auto d, auto gc) { nox_draw_polygon(d, gc, FALSE, points, 3); },
      [font](auto d, auto gc) { nox_draw_string(d, font, gc, 0, 10, "x"); },
      [font](auto d, auto gc) { nox_draw_text(d, font, gc, 0, 10, "x", 1); },
      [font](auto d, auto gc) { nox_draw_text_wc(d, font, gc, 0, 10, wide, 1); },
      [other](auto d, auto gc) { nox_draw_pixmap(d, gc, other, 0, 0, 0, 0, -1, -1); },
      [other](auto d, auto gc) { nox_draw_pixmap(other, gc, d, 0, 0, 0, 0, 2, 2); },
      [image](auto d, auto gc) { nox_draw_image(d, gc, image, 0, 0, 0, 0, -1, -1); },
      [](auto d, auto gc) { nox_draw_points(d, gc, points, 3); },
      [](auto d, auto gc) { nox_draw_segments(d, gc, segs, 1); },
      [](auto d, auto gc) { nox_draw_lines(d, gc, points, 3); },
  };
}

TEST(Draw, DestroyedWindowSendsNothing) {
  in_child([] {
    noxtest::start_layer(display());
    NoxWindow *window = new_window(30, 30);
    ASSERT_NE(window, nullptr);
    // The GC has to be made while the window still exists, since nox_gc_new returns NULL for a
    // destroyed one, as the end of this test checks.
    NoxGC *gc = nox_gc_new(window);
    NoxFont *font = nox_font_load("fixed");
    NoxImage *image = nox_image_new(NOX_IMAGE_NORMAL, nox_visual_get_system(), 2, 2);
    Canvas other(4, 4);
    nox_window_destroy(window);
    nox_flush();
    for (auto &call : every_call(font, image, other.pixmap())) {
      // NextRequest is the serial number the next request will get. Xlib advances it as soon as a
      // request is queued, so equal values before and after prove that the call issued none,
      // without a flush or round trip.
      unsigned long before = NextRequest(nox_display);
      call(window, gc);
      EXPECT_EQ(NextRequest(nox_display), before);
    }
    EXPECT_EQ(nox_gc_new(window), nullptr);
    nox_image_destroy(image);
    nox_font_unref(font);
    nox_gc_unref(gc);
  });
}

TEST(Draw, ArgumentChecks) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(4, 4);
    NoxFont *font = nox_font_load("fixed");
    NoxPoint point{1, 1};
    NoxSegment seg{0, 0, 1, 1};
    // The expression is the text of the failed condition, which the log must quote between ` and
    // '.
    struct Check {
      std::function<void()> call;
      const char *expression;
    };
    NoxPixmap *d = canvas.pixmap();
    NoxGC *gc = canvas.gc();
    // The nox_draw_text_wc entry passes both a NULL gc and NULL text and expects the complaint
    // about the gc, which fixes the order of those checks. nox_draw_points treats a count of zero
    // as an error, unlike nox_draw_segments and nox_draw_lines further down.
    const Check checks[] = {
        {[&] { nox_draw_point(NULL, gc, 0, 0); }, "drawable != NULL"},
        {[&] { nox_draw_line(d, NULL, 0, 0, 1, 1); }, "gc != NULL"},
        {[&] { nox_draw_rectangle(NULL, gc, TRUE, 0, 0, 1, 1); }, "drawable != NULL"},
        {[&] { nox_draw_arc(d, NULL, TRUE, 0, 0, 1, 1, 0, 64); }, "gc != NULL"},
        {[&] { nox_draw_polygon(d, gc, TRUE, NULL, 3); }, "points != NULL"},
        {[&] { nox_draw_string(d, NULL, gc, 0, 0, "x"); }, "font != NULL"},
        {[&] { nox_draw_string(d, font, gc, 0, 0, NULL); }, "string != NULL"},
        {[&] { nox_draw_text(d, font, gc, 0, 0, NULL, 1); }, "text != NULL"},
        {[&] { nox_draw_text_wc(d, font, NULL, 0, 0, NULL, 1); }, "gc != NULL"},
        {[&] { nox_draw_pixmap(d, gc, NULL, 0, 0, 0, 0, 1, 1); }, "src != NULL"},
        {[&] { nox_draw_image(d, gc, NULL, 0, 0, 0, 0, 1, 1); }, "image != NULL"},
        {[&] { nox_draw_points(d, gc, NULL, 1); }, "(points != NULL) && (npoints > 0)"},
        {[&] { nox_draw_points(d, gc, &point, 0); }, "(points != NULL) && (npoints > 0)"},
        {[&] { nox_draw_segments(d, gc, NULL, 1); }, "segs != NULL"},
        {[&] { nox_draw_lines(NULL, gc, &point, 1); }, "drawable != NULL"},
    };
    for (const Check &c : checks) {
      // A fresh capture for each check keeps the count of one critical message below limited to
      // this call.
      ruxtest::LogCapture log;
      unsigned long before = NextRequest(nox_display);
      c.call();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + c.expression + "'"))
          << c.expression << "\n" << log.dump();
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << log.dump();
      EXPECT_EQ(NextRequest(nox_display), before) << c.expression;
    }

    // Empty lists return before looking at anything else.
    ruxtest::LogCapture log;
    // Even a NULL drawable and GC pass silently here, so the count must be tested before the
    // pointers.
    nox_draw_lines(NULL, NULL, NULL, 0);
    nox_draw_segments(NULL, NULL, &seg, 0);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    // An image without a put operation is refused.
    NoxImagePrivate bare{};
    bare.image.width = bare.image.height = 1;
    nox_draw_image(d, gc, &bare.image, 0, 0, 0, 0, -1, -1);
    // The capture is the one used for the empty lists. It was just shown to hold no entries, so
    // this message comes from the image call.
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`image_private->image_put != NULL'"));
    nox_font_unref(font);
  });
}

}  // namespace
