// The RGB renderer on a 16-bit 565 display: exact conversion, dithering
// only when asked for at the maximum, and a dither pattern that stays
// fixed to the drawable.
#include <gtest/gtest.h>

#include "support/xserver.h"
#include "test_rgb_support.h"

RUX_TEST_X_SERVER(16);

namespace {

using rgbtest::Picture;
using rgbtest::Rgb;
using rgbtest::Target;

std::string display() { return ruxtest::XServerEnvironment::display(); }

uint32_t plain_565(Rgb c, int, int) { return (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3; }

// Each channel raised by its share of the dither entry, then scaled so
// that the largest sum still fits the field.
uint32_t field(unsigned c, int prec) { return (c - (c >> prec)) >> (8 - prec); }

uint32_t dithered_565(Rgb c, int x, int y) {
  unsigned d = rgbtest::dither_at(x, y) >> 3;
  return field(c.r + d, 5) << 11 | field(c.g + ((7 - d) >> 1), 6) << 5 | field(c.b + d, 5);
}

TEST(Rgb565, SetUpAndSinglePixels) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    EXPECT_EQ(nox_rgb_get_visual(), nox_visual_get_system());
    EXPECT_EQ(nox_rgb_get_visual()->depth, 16);
    EXPECT_TRUE(nox_rgb_ditherable());
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0xff0000), 0xf800u);
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0x00ff00), 0x07e0u);
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0x0000ff), 0x001fu);
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0x84c21f), plain_565({0x84, 0xc2, 0x1f}, 0, 0));
  });
}

// NORMAL does not dither here, MAX does; a bright picture checks that no
// channel overflows into its neighbour.
TEST(Rgb565, DitherOnlyAtMaximum) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    Picture picture(300, 70, rgbtest::ramp);
    Picture bright(130, 20, [](int x, int y) {
      return Rgb{unsigned(250 + (x % 6)), unsigned(248 + (y % 8)), unsigned(255 - (x % 3))};
    });
    for (NoxRgbDither mode : {NOX_RGB_DITHER_NONE, NOX_RGB_DITHER_NORMAL}) {
      Target target(310, 80);
      nox_draw_rgb_image(target.pixmap(), target.gc(), 5, 9, 300, 70, mode, picture.bytes.data(),
                         picture.rowstride);
      target.expect(rgbtest::inside(picture, 5, 9, plain_565));
    }
    Target target(310, 80);
    nox_draw_rgb_image(target.pixmap(), target.gc(), 5, 9, 300, 70, NOX_RGB_DITHER_MAX,
                       picture.bytes.data(), picture.rowstride);
    target.expect(rgbtest::inside(picture, 5, 9, dithered_565));
    Target light(140, 30);
    nox_draw_rgb_image(light.pixmap(), light.gc(), 3, 2, 130, 20, NOX_RGB_DITHER_MAX,
                       bright.bytes.data(), bright.rowstride);
    light.expect(rgbtest::inside(bright, 3, 2, dithered_565));
  });
}

// A picture drawn in pieces at their own places equals the picture drawn
// whole; the dither offsets move the pattern with the picture.
TEST(Rgb565, DitherPatternFollowsTheDrawable) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    Picture picture(200, 150, rgbtest::ramp);
    Target whole(220, 160), pieces(220, 160), shifted(220, 160);
    nox_draw_rgb_image(whole.pixmap(), whole.gc(), 13, 6, 200, 150, NOX_RGB_DITHER_MAX,
                       picture.bytes.data(), picture.rowstride);
    const int cuts_x[] = {0, 37, 130, 200}, cuts_y[] = {0, 71, 150};
    for (int j = 0; j < 2; j++)
      for (int i = 0; i < 3; i++)
        nox_draw_rgb_image(pieces.pixmap(), pieces.gc(), 13 + cuts_x[i], 6 + cuts_y[j],
                           cuts_x[i + 1] - cuts_x[i], cuts_y[j + 1] - cuts_y[j], NOX_RGB_DITHER_MAX,
                           picture.pixel(cuts_x[i], cuts_y[j]), picture.rowstride);
    EXPECT_EQ(pieces.pixels(), whole.pixels());

    // Drawn at 0, 0 with offsets 13, 6 the pixels are those drawn at 13, 6.
    nox_draw_rgb_image_dithalign(shifted.pixmap(), shifted.gc(), 0, 0, 200, 150, NOX_RGB_DITHER_MAX,
                                 picture.bytes.data(), picture.rowstride, 13, 6);
    shifted.expect(rgbtest::inside(
        picture, 0, 0, [](Rgb c, int x, int y) { return dithered_565(c, x + 13, y + 6); }));
  });
}

TEST(Rgb565, GreyAndIndexedInput) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    const int w = 90, h = 20;
    std::vector<uint8_t> grey(size_t(w * h)), indices(size_t(w * h));
    ilvouint32 colours[256];
    for (int i = 0; i < 256; i++) colours[i] = ilvouint32(i * 0x010203) & 0xffffff;
    for (int i = 0; i < w * h; i++) {
      grey[size_t(i)] = uint8_t(i * 7);
      indices[size_t(i)] = uint8_t(i * 5);
    }
    NoxRgbCmap *cmap = nox_rgb_cmap_new(colours, 256);
    Target tgrey(w, h), tindexed(w, h), tdithered(w, h);
    nox_draw_gray_image(tgrey.pixmap(), tgrey.gc(), 0, 0, w, h, NOX_RGB_DITHER_NONE, grey.data(),
                        w);
    nox_draw_indexed_image(tindexed.pixmap(), tindexed.gc(), 0, 0, w, h, NOX_RGB_DITHER_NONE,
                           indices.data(), w, cmap);
    nox_draw_gray_image(tdithered.pixmap(), tdithered.gc(), 0, 0, w, h, NOX_RGB_DITHER_MAX,
                        grey.data(), w);
    auto grey_rgb = [&](int x, int y) {
      unsigned v = grey[size_t(y * w + x)];
      return Rgb{v, v, v};
    };
    tgrey.expect([&](int x, int y) { return plain_565(grey_rgb(x, y), x, y); });
    tdithered.expect([&](int x, int y) { return dithered_565(grey_rgb(x, y), x, y); });
    tindexed.expect([&](int x, int y) {
      ilvouint32 c = colours[indices[size_t(y * w + x)]];
      return plain_565({c >> 16, (c >> 8) & 255, c & 255}, x, y);
    });
    nox_rgb_cmap_free(cmap);
  });
}

}  // namespace
