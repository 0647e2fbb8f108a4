// The RGB renderer on the other visuals a server can default to: 15-bit
// 555, 30-bit, 8-bit true colour with uneven channels, 8-bit grey scales,
// an 8-bit static-colour visual for which it has no converter, and small
// pseudo-colour maps.  Each test starts a server of its own.
#include <gtest/gtest.h>

#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_rgb_support.h"

namespace {

using rgbtest::Picture;
using rgbtest::Rgb;
using rgbtest::Target;

// A server whose default visual has the depth and, at depth 8, the class.
ruxtest::XServerOptions server_options(int depth, int visual_class = -1) {
  ruxtest::XServerOptions options(depth, 320, 200);
  if (visual_class >= 0) options.arguments({"-cc", std::to_string(visual_class)});
  return options;
}

// Draws the ramp picture with each dither mode and checks the pixels.
void expect_drawing(const std::function<uint32_t(Rgb, int, int)> &plain,
                    const std::function<uint32_t(Rgb, int, int)> &dithered) {
  Picture picture(280, 70, rgbtest::ramp);
  for (NoxRgbDither mode : {NOX_RGB_DITHER_NONE, NOX_RGB_DITHER_MAX}) {
    Target target(290, 75);
    nox_draw_rgb_image(target.pixmap(), target.gc(), 6, 2, 280, 70, mode, picture.bytes.data(),
                       picture.rowstride);
    target.expect(rgbtest::inside(picture, 6, 2, mode == NOX_RGB_DITHER_MAX ? dithered : plain));
  }
}

TEST(RgbVisuals, Depth15) {
  ruxtest::XServer server(server_options(15));
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    nox_rgb_init();
    EXPECT_EQ(nox_rgb_get_visual()->depth, 15);
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0xff0000), 0x7c00u);
    EXPECT_FALSE(nox_rgb_ditherable());
    auto pixel_555 = [](Rgb c, int, int) {
      return (c.r & 0xf8) << 7 | (c.g & 0xf8) << 2 | c.b >> 3;
    };
    expect_drawing(pixel_555, pixel_555);
  });
}

// Red in bits 0 to 2, green 3 to 5, blue 6 and 7: the general true-colour
// converters, plain and dithered.  A direct-colour visual draws the same
// pixels, into a map of the renderer's own that holds the ramps.
TEST(RgbVisuals, TrueAndDirectColourDepth8) {
  for (int visual_class : {TrueColor, DirectColor}) {
    ruxtest::XServer server(server_options(8, visual_class));
    ASSERT_TRUE(server.running());
    noxtest::in_child([&] {
      noxtest::start_layer(server.display());
      nox_rgb_init();
      NoxVisual *v = nox_rgb_get_visual();
      ASSERT_EQ(int(v->type), visual_class);
      ASSERT_EQ(v->red_mask, 0x07u);
      ASSERT_EQ(v->blue_mask, 0xc0u);
      NoxColormap *map = nox_rgb_get_cmap();
      EXPECT_EQ(map == nox_colormap_get_system(), visual_class == TrueColor);
      EXPECT_TRUE(nox_rgb_ditherable());
      EXPECT_EQ(nox_rgb_xpixel_from_rgb(0xff0000), 0x07u);
      EXPECT_EQ(nox_rgb_xpixel_from_rgb(0x0000ff), 0xc0u);
      XColor white{};
      white.pixel = nox_rgb_xpixel_from_rgb(0xffffff);
      XQueryColor(nox_display, reinterpret_cast<NoxColormapPrivate *>(map)->xcolormap, &white);
      EXPECT_EQ(white.red & white.green & white.blue, 0xffff);
      auto plain = [](Rgb c, int, int) { return c.r >> 5 | (c.g >> 5) << 3 | (c.b >> 6) << 6; };
      auto dithered = [](Rgb c, int x, int y) {
        unsigned t = rgbtest::dither_at(x, y) << 2;
        auto field = [](unsigned c1, int prec) { return (c1 - (c1 >> prec)) >> (8 - prec); };
        return field(c.r + (t >> 3), 3) | field(c.g + ((252 - t) >> 3), 3) << 3 |
               field(c.b + (t >> 2), 2) << 6;
      };
      expect_drawing(plain, dithered);
    });
  }
}

// Pixels are grey levels themselves; grey input is copied unchanged.
TEST(RgbVisuals, StaticGrey) {
  ruxtest::XServer server(server_options(8, StaticGray));
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    nox_rgb_init();
    ASSERT_EQ(nox_rgb_get_visual()->type, NOX_VISUAL_STATIC_GRAY);
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0x4080c0), (0x40u + 2 * 0x80 + 0xc0) >> 2);
    auto grey = [](Rgb c, int, int) { return (c.g + ((c.r + c.b) >> 1)) >> 1; };
    expect_drawing(grey, grey);
    uint8_t levels[256];
    for (int i = 0; i < 256; i++) levels[i] = uint8_t(255 - i);
    Target target(256, 1);
    nox_draw_gray_image(target.pixmap(), target.gc(), 0, 0, 256, 1, NOX_RGB_DITHER_NORMAL, levels,
                        256);
    target.expect([](int x, int) { return 255u - unsigned(x); });
  });
}

// The renderer makes a grey ramp in a map of its own and draws through
// it: each pixel's cell holds the grey of the colour's high four bits.
TEST(RgbVisuals, GreyScaleRamp) {
  ruxtest::XServer server(server_options(8, GrayScale));
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    nox_rgb_init();
    ASSERT_EQ(nox_rgb_get_visual()->type, NOX_VISUAL_GRAYSCALE);
    NoxColormap *map = nox_rgb_get_cmap();
    EXPECT_NE(map, nox_colormap_get_system());
    EXPECT_FALSE(nox_rgb_ditherable());
    for (uint32_t grey : {0x000000u, 0x404040u, 0xffffffu}) {
      XColor cell{};
      cell.pixel = nox_rgb_xpixel_from_rgb(grey);
      XQueryColor(nox_display, reinterpret_cast<NoxColormapPrivate *>(map)->xcolormap, &cell);
      EXPECT_EQ(cell.red, (grey & 0xff) * 257) << std::hex << grey;
    }
    Picture picture(280, 70, rgbtest::ramp);
    Target target(280, 70);
    nox_draw_rgb_image(target.pixmap(), target.gc(), 0, 0, 280, 70, NOX_RGB_DITHER_NORMAL,
                       picture.bytes.data(), picture.rowstride);
    std::vector<uint32_t> pixels = target.pixels();
    std::vector<XColor> cells(pixels.size());
    for (size_t i = 0; i < pixels.size(); i++) cells[i].pixel = pixels[i];
    XQueryColors(nox_display, reinterpret_cast<NoxColormapPrivate *>(map)->xcolormap, cells.data(),
                 int(cells.size()));
    int wrong = 0;
    for (size_t i = 0; i < cells.size(); i++) {
      Rgb c = picture.at(int(i % 280), int(i / 280));
      unsigned r = (c.r >> 4) * 17, g = (c.g >> 4) * 17, b = (c.b >> 4) * 17;
      unsigned want = ((g + ((r + b) >> 1)) >> 1) * 257;
      if (cells[i].red != want || cells[i].green != want || cells[i].blue != want) wrong++;
    }
    EXPECT_EQ(wrong, 0);
  });
}

// No row of the converter table fits an 8-bit static-colour visual: the
// set-up says so, and drawing leaves the drawable alone.
TEST(RgbVisuals, StaticColourHasNoConverter) {
  ruxtest::XServer server(server_options(8, StaticColor));
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    ruxtest::LogCapture log;
    nox_rgb_init();
    ASSERT_EQ(nox_rgb_get_visual()->type, NOX_VISUAL_STATIC_COLOR);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "no pixel converter")) << log.dump();
    Picture picture(20, 10, rgbtest::ramp);
    Target target(20, 10);
    for (NoxRgbDither mode : {NOX_RGB_DITHER_NONE, NOX_RGB_DITHER_MAX})
      nox_draw_rgb_image(target.pixmap(), target.gc(), 0, 0, 20, 10, mode, picture.bytes.data(),
                         picture.rowstride);
    uint8_t grey[200] = {};
    nox_draw_gray_image(target.pixmap(), target.gc(), 0, 0, 20, 10, NOX_RGB_DITHER_NONE, grey, 20);
    target.expect([](int, int) { return rgbtest::kSentinel; });
  });
}

// On a 30-bit screen the system visual (10 bits a channel) is chosen over
// the 32-bit visuals that follow it, and drawn on with 10-bit fields.
TEST(RgbVisuals, Depth30) {
  ruxtest::XServer server(server_options(30));
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    nox_rgb_init();
    NoxVisual *visual = nox_rgb_get_visual();
    EXPECT_EQ(visual, nox_visual_get_system());
    ASSERT_EQ(visual->depth, 30);
    ASSERT_EQ(visual->red_mask, 0x3ff00000u);
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0xff0000), 0x3fc00000u);
    Picture picture(280, 70, rgbtest::ramp);
    Target target(290, 75);
    nox_draw_rgb_image(target.pixmap(), target.gc(), 6, 2, 280, 70, NOX_RGB_DITHER_NONE,
                       picture.bytes.data(), picture.rowstride);
    target.expect(rgbtest::inside(picture, 6, 2, [](Rgb c, int, int) {
      return uint32_t(c.r << 22 | c.g << 12 | c.b << 2);
    }));
  });
}

// Pseudo-colour visuals of 3 to 7 bits get a colour cube that fills at
// least half of their cells.  The server has no such depth, so its 8-bit
// visuals are made to look like them before the set-up; the images that
// would not fit an 8-bit drawable are never put.
TEST(RgbVisuals, SmallPseudoColourGetsACube) {
  ruxtest::XServer server(server_options(8, PseudoColor));
  ASSERT_TRUE(server.running());
  for (int depth = 3; depth <= 7; depth++) {
    SCOPED_TRACE(depth);
    noxtest::in_child([&] {
      noxtest::start_layer(server.display());
      IlvoList *visuals = nox_list_visuals();
      for (IlvoList *l = visuals; l; l = l->next) {
        auto *visual = static_cast<NoxVisual *>(l->data);
        visual->depth = depth;
        visual->colormap_size = 1 << depth;
      }
      ilvo_list_free(visuals);
      rgbtest::capture_prints();
      nox_rgb_set_verbose(TRUE);
      nox_rgb_init();
      ASSERT_EQ(nox_rgb_get_visual(), nox_visual_get_system());
      unsigned n[3] = {};
      size_t at = rgbtest::printed.find("color cube: ");
      ASSERT_NE(at, std::string::npos) << rgbtest::printed;
      sscanf(rgbtest::printed.c_str() + at, "color cube: %u x %u x %u", &n[0], &n[1], &n[2]);
      unsigned colours = n[0] * n[1] * n[2];
      EXPECT_LE(colours, 1u << depth);
      EXPECT_GE(colours, 1u << (depth - 1));
      // The corners are exact cube colours.
      Colormap map = reinterpret_cast<NoxColormapPrivate *>(nox_rgb_get_cmap())->xcolormap;
      for (uint32_t rgb : {0x000000u, 0xff0000u, 0x00ff00u, 0x0000ffu, 0xffffffu}) {
        XColor x{};
        x.pixel = nox_rgb_xpixel_from_rgb(rgb);
        XQueryColor(nox_display, map, &x);
        EXPECT_EQ(uint32_t((x.red >> 8) << 16 | (x.green >> 8) << 8 | x.blue >> 8), rgb);
      }
    });
  }
}

}  // namespace
