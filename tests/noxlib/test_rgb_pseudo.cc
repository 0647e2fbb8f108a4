// The RGB renderer on an 8-bit pseudo-colour display: the colour cube it
// allocates (shared with the system map, or in a map of its own when the
// shared one is too full), and cube and dithered drawing checked against
// the colours the server holds in the map.
#include <gtest/gtest.h>

#include <set>

#include "support/xserver.h"
#include "test_rgb_support.h"

RUX_TEST_X_SERVER(8);

namespace {

using rgbtest::Picture;
using rgbtest::Rgb;
using rgbtest::Target;

std::string display() { return ruxtest::XServerEnvironment::display(); }

// The colour the X map holds in the cell, 8 bits a channel.
Rgb map_colour(NoxColormap *map, uint32_t pixel) {
  XColor x{};
  x.pixel = pixel;
  XQueryColor(nox_display, reinterpret_cast<NoxColormapPrivate *>(map)->xcolormap, &x);
  return {unsigned(x.red >> 8), unsigned(x.green >> 8), unsigned(x.blue >> 8)};
}

uint32_t rgb_word(Rgb c) { return c.r << 16 | c.g << 8 | c.b; }

// The cube's shades per channel, as the set-up reports them.
struct Cube {
  unsigned n[3];
  // The exact colour of the cube cell with these levels.
  uint32_t colour(const unsigned level[3]) const {
    uint32_t word = 0;
    for (int i = 0; i < 3; i++) word = word << 8 | level[i] * 255 / (n[i] - 1);
    return word;
  }
};

// Starts the renderer in verbose mode and reads the cube's size from what
// it printed; {0, 0, 0} when it printed none.
Cube start_renderer() {
  rgbtest::capture_prints();
  nox_rgb_set_verbose(TRUE);
  nox_rgb_init();
  Cube cube{};
  size_t at = rgbtest::printed.find("color cube: ");
  if (at != std::string::npos)
    sscanf(rgbtest::printed.c_str() + at, "color cube: %u x %u x %u", &cube.n[0], &cube.n[1],
           &cube.n[2]);
  return cube;
}

unsigned channel(Rgb c, int i) { return i == 0 ? c.r : i == 1 ? c.g : c.b; }

// The cell nearest to a colour by the high four bits of each channel.
uint32_t cube_pixel(const Cube &cube, Rgb c) {
  unsigned level[3];
  for (int i = 0; i < 3; i++) level[i] = ((channel(c, i) >> 4) * 17 * (cube.n[i] - 1) + 128) >> 8;
  return nox_rgb_xpixel_from_rgb(cube.colour(level));
}

// Ordered dithering between the two cube levels around each channel
// (green against the opposite threshold).
uint32_t dithered_pixel(const Cube &cube, Rgb c, int x, int y) {
  unsigned t = rgbtest::dither_at(x, y) << 2 | 7;
  unsigned level[3];
  for (int i = 0; i < 3; i++)
    level[i] = (channel(c, i) * (cube.n[i] - 1) + (i == 1 ? 262 - t : t)) >> 8;
  return nox_rgb_xpixel_from_rgb(cube.colour(level));
}

// A second client that takes all but `left` free cells of the default
// map, so the renderer finds it crowded.
class Crowd {
 public:
  explicit Crowd(int left) {
    peer_ = XOpenDisplay(display().c_str());
    Colormap map = DefaultColormap(peer_, DefaultScreen(peer_));
    for (unsigned long pixel; XAllocColorCells(peer_, map, False, nullptr, 0, &pixel, 1);)
      cells_.push_back(pixel);
    XFreeColors(peer_, map, cells_.data() + cells_.size() - size_t(left), left, 0);
    XSync(peer_, False);
  }
  ~Crowd() { XCloseDisplay(peer_); }

 private:
  Display *peer_;
  std::vector<unsigned long> cells_;
};

// The server's default map holds colours of its own, among them a
// 4 x 4 x 4 cube whose corners the renderer's cube shares; the rest of
// the renderer's cube takes free cells, as many as there are room for.
TEST(RgbPseudoColour, CubeSharesTheSystemMap) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    Cube cube = start_renderer();
    ASSERT_GE(cube.n[0] * cube.n[1] * cube.n[2], 125u) << rgbtest::printed;
    NoxColormap *map = nox_rgb_get_cmap();
    EXPECT_EQ(map, nox_colormap_get_system());
    EXPECT_TRUE(nox_rgb_ditherable());
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0x000000), uint32_t(BlackPixel(nox_display, nox_screen)));
    EXPECT_EQ(nox_rgb_xpixel_from_rgb(0xffffff), uint32_t(WhitePixel(nox_display, nox_screen)));
    // Every cube colour has a cell of its own holding exactly that colour.
    std::set<uint32_t> pixels;
    unsigned level[3];
    for (level[0] = 0; level[0] < cube.n[0]; level[0]++)
      for (level[1] = 0; level[1] < cube.n[1]; level[1]++)
        for (level[2] = 0; level[2] < cube.n[2]; level[2]++) {
          uint32_t colour = cube.colour(level);
          uint32_t pixel = nox_rgb_xpixel_from_rgb(colour);
          pixels.insert(pixel);
          EXPECT_EQ(rgb_word(map_colour(map, pixel)), colour) << "pixel " << pixel;
        }
    EXPECT_EQ(pixels.size(), size_t(cube.n[0] * cube.n[1] * cube.n[2]));
  });
}

// Too few free cells for a big cube: with a low minimum, the 4 x 4 x 4
// cube fits the shared map without a new cell, as the server's own cube
// is reused whole; with 216 only 6x6x6 will do, and the renderer makes a
// map of its own for it.
TEST(RgbPseudoColour, MinimumCubeSize) {
  struct Case {
    int min_colors;
    const char *cube;
    bool own_map;
  };
  for (const Case &c :
       {Case{8, "color cube: 4 x 4 x 4\n", false}, Case{216, "color cube: 6 x 6 x 6\n", true}}) {
    noxtest::in_child([c] {
      noxtest::start_layer(display());
      Crowd crowd(30);
      rgbtest::capture_prints();
      nox_rgb_set_verbose(TRUE);
      nox_rgb_set_min_colors(c.min_colors);
      nox_rgb_init();
      EXPECT_NE(rgbtest::printed.find(c.cube), std::string::npos) << rgbtest::printed;
      EXPECT_EQ(nox_rgb_get_cmap() != nox_colormap_get_system(), c.own_map);
      // The cube's corners hold their colours.
      for (uint32_t corner : {0x000000u, 0xff0000u, 0x00ff00u, 0x0000ffu, 0xffffffu})
        EXPECT_EQ(rgb_word(map_colour(nox_rgb_get_cmap(), nox_rgb_xpixel_from_rgb(corner))),
                  corner);
    });
  }
}

TEST(RgbPseudoColour, InstallAlwaysTakesAMapOfItsOwn) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_set_install(TRUE);
    nox_rgb_init();
    EXPECT_NE(nox_rgb_get_cmap(), nox_colormap_get_system());
    EXPECT_EQ(rgb_word(map_colour(nox_rgb_get_cmap(), nox_rgb_xpixel_from_rgb(0x33cc99))),
              0x33cc99u);
  });
}

// Here NORMAL dithers like MAX; NONE picks the nearest cube colour.
TEST(RgbPseudoColour, DrawingWithAndWithoutDither) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    Cube cube = start_renderer();
    Picture picture(300, 70, rgbtest::ramp);
    Target plain(300, 70);
    nox_draw_rgb_image(plain.pixmap(), plain.gc(), 0, 0, 300, 70, NOX_RGB_DITHER_NONE,
                       picture.bytes.data(), picture.rowstride);
    plain.expect(
        rgbtest::inside(picture, 0, 0, [&](Rgb c, int, int) { return cube_pixel(cube, c); }));
    for (NoxRgbDither mode : {NOX_RGB_DITHER_NORMAL, NOX_RGB_DITHER_MAX}) {
      Target dithered(310, 80);
      nox_draw_rgb_image(dithered.pixmap(), dithered.gc(), 9, 4, 300, 70, mode,
                         picture.bytes.data(), picture.rowstride);
      dithered.expect(rgbtest::inside(
          picture, 9, 4, [&](Rgb c, int x, int y) { return dithered_pixel(cube, c, x, y); }));
    }
  });
}

// Grey and palette input match the same colours drawn as RGB.
TEST(RgbPseudoColour, GreyAndIndexedInput) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    nox_rgb_init();
    const int w = 64, h = 40;
    ilvouint32 colours[256];
    for (int i = 0; i < 256; i++) colours[i] = ilvouint32(i * 0x030507) & 0xffffff;
    NoxRgbCmap *cmap = nox_rgb_cmap_new(colours, 256);
    std::vector<uint8_t> bytes(size_t(w * h));
    for (int i = 0; i < w * h; i++) bytes[size_t(i)] = uint8_t(i * 11);
    Picture as_grey(w, h, [&](int x, int y) {
      unsigned v = bytes[size_t(y * w + x)];
      return Rgb{v, v, v};
    });
    Picture as_palette(w, h, [&](int x, int y) {
      ilvouint32 c = colours[bytes[size_t(y * w + x)]];
      return Rgb{c >> 16, (c >> 8) & 255, c & 255};
    });
    for (NoxRgbDither mode : {NOX_RGB_DITHER_NONE, NOX_RGB_DITHER_NORMAL}) {
      Target grey(w, h), grey_rgb(w, h), indexed(w, h), indexed_rgb(w, h);
      nox_draw_gray_image(grey.pixmap(), grey.gc(), 0, 0, w, h, mode, bytes.data(), w);
      nox_draw_rgb_image(grey_rgb.pixmap(), grey_rgb.gc(), 0, 0, w, h, mode, as_grey.bytes.data(),
                         as_grey.rowstride);
      nox_draw_indexed_image(indexed.pixmap(), indexed.gc(), 0, 0, w, h, mode, bytes.data(), w,
                             cmap);
      nox_draw_rgb_image(indexed_rgb.pixmap(), indexed_rgb.gc(), 0, 0, w, h, mode,
                         as_palette.bytes.data(), as_palette.rowstride);
      EXPECT_EQ(grey.pixels(), grey_rgb.pixels()) << "mode " << mode;
      EXPECT_EQ(indexed.pixels(), indexed_rgb.pixels()) << "mode " << mode;
    }
    nox_rgb_cmap_free(cmap);
  });
}

}  // namespace
