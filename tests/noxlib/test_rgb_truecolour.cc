// The RGB renderer on a 24-bit true-colour display: the visual it picks,
// the tiling of large pictures into scratch images, every input format,
// and the checks of its arguments.
#include <gtest/gtest.h>

#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_rgb_support.h"

RUX_TEST_X_SERVER(24);

namespace {

using rgbtest::Picture;
using rgbtest::Rgb;
using rgbtest::Target;

std::string display() { return ruxtest::XServerEnvironment::display(); }

uint32_t rgb_pixel(Rgb c, int, int) { return c.r << 16 | c.g << 8 | c.b; }

TEST(RgbTrueColour, SetUpKeepsTheSystemVisualAndMap) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    rgbtest::capture_prints();
    nox_rgb_set_verbose(TRUE);
    nox_rgb_init();
    NoxVisual *system = nox_visual_get_system();
    EXPECT_EQ(nox_rgb_get_visual(), system);
    EXPECT_EQ(nox_rgb_get_cmap(), nox_colormap_get_system());
    // Quality 9, usable, system visual, preferred type.
    char score[128];
    snprintf(score, sizeof score,
             "Visual 0x%x, type = true color, depth = 24, ff0000:ff00:ff (system); score=9111",
             unsigned(system->xvisual->visualid));
    EXPECT_NE(rgbtest::printed.find(score), std::string::npos) << rgbtest::printed;
    EXPECT_NE(rgbtest::printed.find("image bpp=32, lsb first"), std::string::npos);
    EXPECT_EQ(rgbtest::printed.find("color cube"), std::string::npos) << "no colour tables";
    EXPECT_FALSE(nox_rgb_ditherable());
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0x12abef), 0x12abefu);

    // A second set-up changes nothing.
    rgbtest::printed.clear();
    nox_rgb_init();
    EXPECT_EQ(rgbtest::printed, "");
    EXPECT_EQ(nox_rgb_get_visual(), system);
  });
}

// 300 x 100 is cut into 256 x 64, 44 x 64, 256 x 36 and 44 x 36 tiles;
// the picture comes back whole wherever it is placed.
TEST(RgbTrueColour, LargePictureIsDrawnInTiles) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    Picture picture(300, 100, rgbtest::ramp);
    Target target(320, 110);
    unsigned long before = NextRequest(nox_display);
    nox_draw_rgb_image(target.pixmap(), target.gc(), 7, 3, 300, 100, NOX_RGB_DITHER_MAX,
                       picture.bytes.data(), picture.rowstride);
    EXPECT_EQ(NextRequest(nox_display) - before, 4u) << "one put a tile";
    target.expect(rgbtest::inside(picture, 7, 3, rgb_pixel));
  });
}

// Six scratch images go out before the renderer waits for the server;
// the seventh tile first synchronises.
TEST(RgbTrueColour, SeventhImageWaitsForTheServer) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    Picture picture(256, 64, rgbtest::ramp);
    Target target(256, 64);
    auto requests_of_one_draw = [&] {
      unsigned long before = NextRequest(nox_display);
      nox_draw_rgb_image(target.pixmap(), target.gc(), 0, 0, 256, 64, NOX_RGB_DITHER_NONE,
                         picture.bytes.data(), picture.rowstride);
      return NextRequest(nox_display) - before;
    };
    for (int i = 0; i < 6; i++) EXPECT_EQ(requests_of_one_draw(), 1u) << "image " << i;
    unsigned long processed = LastKnownRequestProcessed(nox_display);
    EXPECT_EQ(requests_of_one_draw(), 2u) << "a round trip, then the put";
    EXPECT_GT(LastKnownRequestProcessed(nox_display), processed);
    target.expect(rgbtest::inside(picture, 0, 0, rgb_pixel));
  });
}

// Small tiles share scratch images; each lands where it belongs.  With
// shared-memory images the server reads a tile only when the buffered put
// reaches it, so tiles that overlapped in an image, or an image reused
// before the server was done with it, would show.
TEST(RgbTrueColour, SmallTilesShareImages) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_set_use_xshm(TRUE);
    nox_rgb_init();
    if (!nox_get_use_xshm()) GTEST_SKIP() << "no shared memory with the server";
    Picture picture(200, 90, rgbtest::ramp);
    Target target(200, 90);
    // Strips of every packing kind: wide and flat, narrow and tall, small.
    struct Piece {
      int x, y, w, h;
    };
    const Piece pieces[] = {{0, 0, 200, 10},  {0, 10, 200, 20},  {0, 30, 50, 40},
                            {50, 30, 60, 40}, {110, 30, 90, 40}, {0, 70, 30, 20},
                            {30, 70, 33, 20}, {63, 70, 137, 20}};
    for (int round = 0; round < 3; round++)
      for (const Piece &p : pieces)
        nox_draw_rgb_image(target.pixmap(), target.gc(), p.x, p.y, p.w, p.h, NOX_RGB_DITHER_NONE,
                           picture.pixel(p.x, p.y), picture.rowstride);
    target.expect(rgbtest::inside(picture, 0, 0, rgb_pixel));
  });
}

// 32-bit, grey and indexed input land as the same colours.
TEST(RgbTrueColour, OtherInputFormats) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    const int w = 70, h = 40;
    std::vector<uint8_t> rgb32(size_t(w * h * 4)), grey(size_t(w * h)), indices(size_t(w * h));
    ilvouint32 colours[3] = {0xff0000, 0x00ff80, 0x123456};
    for (int i = 0; i < w * h; i++) {
      Rgb c = rgbtest::ramp(i % w, i / w);
      rgb32[size_t(4 * i)] = uint8_t(c.r);
      rgb32[size_t(4 * i + 1)] = uint8_t(c.g);
      rgb32[size_t(4 * i + 2)] = uint8_t(c.b);
      rgb32[size_t(4 * i + 3)] = 0xee;
      grey[size_t(i)] = uint8_t(i * 13);
      indices[size_t(i)] = uint8_t(i % 3);
    }
    NoxRgbCmap *cmap = nox_rgb_cmap_new(colours, 3);
    Target t32(w, h), tgrey(w, h), tindexed(w, h);
    nox_draw_rgb_32_image(t32.pixmap(), t32.gc(), 0, 0, w, h, NOX_RGB_DITHER_NORMAL, rgb32.data(),
                          w * 4);
    nox_draw_gray_image(tgrey.pixmap(), tgrey.gc(), 0, 0, w, h, NOX_RGB_DITHER_NORMAL, grey.data(),
                        w);
    nox_draw_indexed_image(tindexed.pixmap(), tindexed.gc(), 0, 0, w, h, NOX_RGB_DITHER_NONE,
                           indices.data(), w, cmap);
    t32.expect([&](int x, int y) { return rgb_pixel(rgbtest::ramp(x, y), x, y); });
    tgrey.expect([&](int x, int y) { return grey[size_t(y * w + x)] * 0x010101u; });
    tindexed.expect([&](int x, int y) { return colours[(y * w + x) % 3]; });
    nox_rgb_cmap_free(cmap);
  });
}

TEST(RgbTrueColour, GcColoursAreRendererPixels) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    Target target(4, 1);
    nox_rgb_gc_set_foreground(target.gc(), 0x804020);
    nox_rgb_gc_set_background(target.gc(), 0x0a0b0c);
    nox_draw_rectangle(target.pixmap(), target.gc(), TRUE, 0, 0, 2, 1);
    XGCValues values;
    XGetGCValues(nox_display, nox_gc_private(target.gc())->xgc, GCBackground, &values);
    EXPECT_EQ(values.background, 0x0a0b0cu);
    target.expect([](int x, int) { return x < 2 ? 0x804020u : rgbtest::kSentinel; });
  });
}

TEST(RgbTrueColour, ArgumentChecks) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    ruxtest::LogCapture log;
    // Before the set-up the calls that need it say so and do nothing.
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0xffffff), 0u);
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_CRITICAL, "nox_rgb_xpixel_from_rgb: the RGB renderer is not set up"))
        << log.dump();
    nox_rgb_init();
    log.clear();

    ilvouint32 colours[257] = {};
    NoxRgbCmap *full = nox_rgb_cmap_new(colours, 256);
    EXPECT_NE(full, nullptr);
    nox_rgb_cmap_free(full);
    EXPECT_EQ(nox_rgb_cmap_new(colours, 257), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `n_colors <= 256' failed"));
    EXPECT_EQ(nox_rgb_cmap_new(colours, -1), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `n_colors >= 0' failed"));
    EXPECT_EQ(log.entries()[0].domain, "Nox");
    log.clear();

    Target target(8, 8);
    uint8_t pixels[8 * 8 * 3] = {};
    nox_draw_rgb_image(nullptr, target.gc(), 0, 0, 8, 8, NOX_RGB_DITHER_NONE, pixels, 24);
    nox_draw_rgb_image(target.pixmap(), target.gc(), 0, 0, 8, 8, NOX_RGB_DITHER_NONE, nullptr, 24);
    nox_draw_indexed_image(target.pixmap(), target.gc(), 0, 0, 8, 8, NOX_RGB_DITHER_NONE, pixels, 8,
                           nullptr);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u) << log.dump();
    // Empty and negative sizes draw nothing.
    nox_draw_rgb_image(target.pixmap(), target.gc(), 0, 0, 0, 8, NOX_RGB_DITHER_NONE, pixels, 24);
    nox_draw_rgb_image(target.pixmap(), target.gc(), 0, 0, 8, -3, NOX_RGB_DITHER_NONE, pixels, 24);
    target.expect([](int, int) { return rgbtest::kSentinel; });
  });
}

}  // namespace
