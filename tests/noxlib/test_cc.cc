// Colour contexts on the colour-map, grey and direct-colour visuals of an
// 8-bit server: colours allocated on demand, grey ramps, the black-and-white
// fallback and the passes that find a pixel when the map has no room.
//
// Maps that "have no room" are filled by another client's writeable cells,
// which the server will not share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_child.h"
#include "noxlib/noxinternal.h"
#include "support/logcapture.h"
#include "support/xserver.h"

RUX_TEST_X_SERVER(8);

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

Colormap xid(NoxColormap *map) { return reinterpret_cast<NoxColormapPrivate *>(map)->xcolormap; }

ilvouint uses(NoxColormap *map, ilvoulong pixel) {
  return reinterpret_cast<NoxColormapPrivate *>(map)->info[pixel].ref_count;
}

NoxVisual *visual_of(NoxVisualType type) {
  NoxVisual *visual = nox_visual_get_best_with_type(type);
  EXPECT_NE(visual, nullptr) << "visual type " << type;
  return visual;
}

NoxColor server_color(NoxColormap *map, ilvoulong pixel) {
  XColor x{};
  x.pixel = pixel;
  XQueryColor(nox_display, xid(map), &x);
  return NoxColor{ilvouint32(pixel), x.red, x.green, x.blue};
}

NoxColor queried(NoxColorContext *cc, ilvoulong pixel) {
  NoxColor c{ilvouint32(pixel), 1, 2, 3};
  EXPECT_EQ(nox_color_context_query_color(cc, &c), 1);
  return c;
}

::testing::AssertionResult same_rgb(const NoxColor &a, const NoxColor &b) {
  if (a.red == b.red && a.green == b.green && a.blue == b.blue)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << a.red << "," << a.green << "," << a.blue
                                       << " vs " << b.red << "," << b.green << "," << b.blue;
}

size_t occurrences(const ruxtest::LogCapture &log, const std::string &text) {
  size_t n = 0;
  for (const ruxtest::LogEntry &e : log.entries()) n += e.message.find(text) != std::string::npos;
  return n;
}

const char kNonDefault[] = "nox_color_context_new: non-default visual detected, using private colormap";
const char kFallback[] = "init_bw: failed to allocate colors, falling back to black and white";

// Another client holding cells of a map writeable, each with a colour.
class Peer {
 public:
  Peer() : display_(XOpenDisplay(DisplayString(nox_display))) { EXPECT_NE(display_, nullptr); }
  ~Peer() { XCloseDisplay(display_); }
  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;

  std::vector<unsigned long> take(NoxColormap *map, int n, NoxColor color) {
    nox_flush();
    std::vector<unsigned long> pixels(static_cast<size_t>(n));
    EXPECT_TRUE(XAllocColorCells(display_, xid(map), False, nullptr, 0, pixels.data(), unsigned(n)));
    for (unsigned long pixel : pixels) store(map, pixel, color);
    XSync(display_, False);
    return pixels;
  }
  void store(NoxColormap *map, unsigned long pixel, NoxColor color) {
    XColor x{};
    x.pixel = pixel;
    x.red = color.red;
    x.green = color.green;
    x.blue = color.blue;
    x.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(display_, xid(map), &x);
    XSync(display_, False);
  }

 private:
  Display *display_;
};

const NoxColor kGrey{0, 0x7000, 0x7000, 0x7000};

// Colour-map visuals: a colour is allocated on first use and then served
// from the context's own memory; the context's view of the map follows.
TEST(ColourMapVisuals, AllocatedOnceRememberedAndGivenBack) {
  for (NoxVisualType type : {NOX_VISUAL_PSEUDO_COLOR, NOX_VISUAL_STATIC_COLOR}) {
    noxtest::in_child([type] {
      noxtest::start_layer(display());
      ruxtest::LogCapture log;
      NoxVisual *visual = visual_of(type);
      NoxColorContext *cc = nox_color_context_new(visual, nox_colormap_get_system());
      bool own_map = visual != nox_visual_get_system();
      EXPECT_EQ(occurrences(log, kNonDefault), own_map ? 1u : 0u) << log.dump();
      EXPECT_EQ(bool(cc->owns_colormap), own_map);
      EXPECT_EQ(cc->mode, NOX_CC_MODE_STD_CMAP);
      EXPECT_EQ(cc->colour_count, 256);
      EXPECT_NE(cc->colour_hash, nullptr);
      // The largest cube in 256 cells is 6 x 6 x 6.
      EXPECT_EQ(cc->standard_map.red_max, 5u);
      EXPECT_EQ(cc->standard_map.red_mult, 36u);
      EXPECT_EQ(cc->standard_map.green_mult, 6u);
      EXPECT_EQ(cc->standard_map.blue_mult, 1u);

      ilvoboolean failed = TRUE;
      ilvoulong pixel = nox_color_context_get_pixel(cc, 0x1234, 0x5678, 0x9abc, &failed);
      EXPECT_FALSE(failed);
      unsigned long before = NextRequest(nox_display);
      EXPECT_EQ(nox_color_context_get_pixel(cc, 0x1234, 0x5678, 0x9abc, &failed), pixel);
      EXPECT_EQ(NextRequest(nox_display), before) << "the second answer asks nothing of X";
      EXPECT_EQ(cc->allocated_count, 1);
      EXPECT_EQ(cc->lookup[0], pixel);

      NoxColor colors[3] = {{ilvouint32(cc->black_pixel), 9, 9, 9},
                            {ilvouint32(pixel), 9, 9, 9},
                            {ilvouint32(cc->white_pixel), 9, 9, 9}};
      EXPECT_EQ(nox_color_context_query_colors(cc, colors, 3), 1);
      for (const NoxColor &c : colors)
        EXPECT_TRUE(same_rgb(c, server_color(cc->colormap, c.pixel))) << "pixel " << c.pixel;
      if (!own_map) {
        EXPECT_TRUE(same_rgb(colors[0], {0, 0, 0, 0}));
        EXPECT_TRUE(same_rgb(colors[2], {0, 0xffff, 0xffff, 0xffff}));
      }

      NoxColormap *map = cc->colormap;
      if (type == NOX_VISUAL_PSEUDO_COLOR) {
        EXPECT_EQ(uses(map, pixel), 1u);
        nox_color_context_free(cc);
        EXPECT_EQ(uses(map, pixel), 0u) << "the context gives its colours back";
      } else {
        Colormap own = xid(map);
        nox_color_context_free(cc);
        EXPECT_EQ(nox_colormap_lookup(own), nullptr) << "the context's own map goes with it";
      }
    });
  }
}

// When the map has nothing to give, a colour takes the pixel of the map's
// nearest colour if the context can have that one, and else the nearest
// colour obtained in the same call, or black.  The context here still
// remembers a colour whose cell it gave back, and another client holds
// every cell, one of them with that colour.
TEST(ColourMapVisuals, GetPixelsWhenTheMapIsFull) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxVisual *pseudo = visual_of(NOX_VISUAL_PSEUDO_COLOR);
    NoxColormap *map = nox_colormap_new(pseudo, FALSE);
    Peer peer;
    peer.take(map, 1, kGrey);
    NoxColorContext *cc = nox_color_context_new(pseudo, map);
    const NoxColor remembered{0, 0x8080, 0, 0};  // kept exactly by the server
    ilvoboolean failed;
    NoxColor held{0, remembered.red, remembered.green, remembered.blue};
    held.pixel = ilvouint32(nox_color_context_get_pixel(cc, held.red, held.green, held.blue, &failed));
    ASSERT_FALSE(failed);
    ASSERT_NE(held.pixel, cc->black_pixel);
    nox_colormap_free_colors(map, &held, 1);
    std::vector<unsigned long> rest = peer.take(map, 255, kGrey);
    peer.store(map, rest[100], remembered);

    struct Entry {
      const char *what;
      NoxColor color;
      ilvoint used;
      ilvoulong pixel_in;
      ilvoulong pixel_out;
    };
    const Entry entries[] = {
        {"remembered", remembered, 1, 0, held.pixel},
        {"nearest map colour is remembered", {0, 0x7800, 0x0800, 0}, 1, 0, held.pixel},
        {"nearest colour of the call", {0, 0x7070, 0x7070, 0x9000}, 1, 0, held.pixel},
        {"done before", {0, 0x7070, 0x7070, 0x9000}, 1, 42, 42},
        {"not used", remembered, 0, 0, 0},
    };
    std::vector<ilvouint16> reds, greens, blues;
    std::vector<ilvoint> used;
    std::vector<ilvoulong> pixels;
    for (const Entry &e : entries) {
      reds.push_back(e.color.red);
      greens.push_back(e.color.green);
      blues.push_back(e.color.blue);
      used.push_back(e.used);
      pixels.push_back(e.pixel_in);
    }
    ilvoint nallocated = 5;
    nox_color_context_get_pixels_incremental(cc, reds.data(), greens.data(), blues.data(), 5,
                                             used.data(), pixels.data(), &nallocated);
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(pixels[i], entries[i].pixel_out) << entries[i].what;
    EXPECT_EQ(nallocated, 7) << "the last resort does not count";

    // A context that remembers nothing gets black.
    NoxColorContext *fresh = nox_color_context_new(pseudo, map);
    ilvoulong pixel = 0;
    nallocated = 0;
    nox_color_context_get_pixels(fresh, &reds[1], &greens[1], &blues[1], 1, &pixel, &nallocated);
    EXPECT_EQ(pixel, fresh->black_pixel);
    EXPECT_EQ(nallocated, 0);
    nox_color_context_get_pixel(fresh, 0x1000, 0x2000, 0x3000, &failed);
    EXPECT_TRUE(failed);

    // Nor can a palette be had there.
    NoxColor palette[2] = {{0, 0xffff, 0, 0}, {0, 0, 0, 0xffff}};
    EXPECT_EQ(nox_color_context_add_palette(fresh, palette, 2), 0);
    EXPECT_EQ(fresh->mode, NOX_CC_MODE_PALETTE);
    EXPECT_EQ(fresh->palette_size, 0);
    nox_color_context_get_pixel(fresh, 0xffff, 0, 0, &failed);
    EXPECT_TRUE(failed);
    ilvouint16 r = 0x1111, g = 0x2222, b = 0x3333;
    EXPECT_EQ(nox_color_context_get_pixel_from_palette(fresh, &r, &g, &b, &failed), 0u);
    EXPECT_TRUE(failed);
    EXPECT_EQ(r, 0x1111);
    ilvoint sr = 5, sg = 6, sb = 7;
    EXPECT_EQ(nox_color_context_get_index_from_palette(fresh, &sr, &sg, &sb, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(sr, 5);

    nox_color_context_free(fresh);
    nox_color_context_free(cc);
    nox_colormap_unref(map);
  });
}

// A palette restricts the context to its colours; taking it away again
// brings back allocation on demand, with a fresh memory of colours.
TEST(ColourMapVisuals, PaletteAndBack) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColorContext *cc =
        nox_color_context_new(nox_visual_get_system(), nox_colormap_get_system());
    NoxColor palette[3] = {{0, 0xffff, 0, 0}, {0, 0, 0, 0xffff}, {0, 0, 0x8000, 0}};
    ASSERT_EQ(nox_color_context_add_palette(cc, palette, 3), 3);
    EXPECT_EQ(cc->mode, NOX_CC_MODE_PALETTE);
    EXPECT_EQ(cc->colour_hash, nullptr);
    for (int i = 1; i < 3; i++) EXPECT_LT(cc->palette[i - 1].pixel, cc->palette[i].pixel);
    ilvoboolean failed;
    ilvoulong red = nox_color_context_get_pixel(cc, 0xf000, 0x1000, 0x1000, &failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(same_rgb(server_color(cc->colormap, red), {0, 0xffff, 0, 0}));

    EXPECT_EQ(nox_color_context_add_palette(cc, nullptr, 0), 0);
    EXPECT_EQ(cc->mode, NOX_CC_MODE_STD_CMAP);
    EXPECT_EQ(cc->palette, nullptr);
    ilvoulong green = nox_color_context_get_pixel(cc, 0, 0xffff, 0, &failed);
    EXPECT_FALSE(failed);
    ilvoint allocated = cc->allocated_count;
    EXPECT_EQ(nox_color_context_get_pixel(cc, 0, 0xffff, 0, &failed), green);
    EXPECT_EQ(cc->allocated_count, allocated);
    EXPECT_TRUE(same_rgb(server_color(cc->colormap, green), {0, 0, 0xffff, 0}));
    NoxColormap *map = cc->colormap;
    std::vector<ilvoulong> held(cc->lookup, cc->lookup + cc->allocated_count);
    nox_color_context_free(cc);
    for (ilvoulong pixel : held) EXPECT_EQ(uses(map, pixel), 0u) << "pixel " << pixel;
  });
}

// Grey visuals map a colour's luminance onto a ramp of greys.
TEST(GreyVisuals, Ramp) {
  for (NoxVisualType type : {NOX_VISUAL_GRAYSCALE, NOX_VISUAL_STATIC_GRAY}) {
    noxtest::in_child([type] {
      noxtest::start_layer(display());
      ruxtest::LogCapture log;
      NoxColorContext *cc = nox_color_context_new(visual_of(type), nox_colormap_get_system());
      EXPECT_EQ(occurrences(log, kNonDefault), 1u);
      EXPECT_EQ(occurrences(log, kFallback), 0u);
      ASSERT_EQ(cc->mode, NOX_CC_MODE_MY_GRAY);
      EXPECT_TRUE(cc->owns_colormap);
      EXPECT_EQ(cc->colour_count, 256);
      EXPECT_EQ(cc->standard_map.red_max, 255u);
      EXPECT_EQ(cc->standard_map.colormap, xid(cc->colormap));

      struct Case {
        ilvouint16 red, green, blue;
        int level;  // of 256
      } cases[] = {{0, 0, 0, 0}, {0x8080, 0x8080, 0x8080, 128}, {0xffff, 0, 0, 76},
                   {0, 0xffff, 0, 151}, {0xffff, 0xffff, 0xffff, 255}};
      for (const Case &c : cases) {
        ilvoboolean failed = TRUE;
        ilvoulong pixel = nox_color_context_get_pixel(cc, c.red, c.green, c.blue, &failed);
        EXPECT_FALSE(failed);
        auto grey = ilvouint16(c.level * 257);
        EXPECT_TRUE(same_rgb(queried(cc, pixel), {0, grey, grey, grey})) << c.level;
        EXPECT_TRUE(same_rgb(server_color(cc->colormap, pixel), {0, grey, grey, grey})) << c.level;
      }
      Colormap own = xid(cc->colormap);
      nox_color_context_free(cc);
      EXPECT_EQ(nox_colormap_lookup(own), nullptr);
    });
  }
}

// A grey map with no room: the ramp halves down to nothing, black and
// white cannot be had either, and the context starts again on a map of
// its own.
TEST(GreyVisuals, NoRoomThenAMapOfItsOwn) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxVisual *grey = visual_of(NOX_VISUAL_GRAYSCALE);
    NoxColormap *full = nox_colormap_new(grey, FALSE);
    Peer peer;
    peer.take(full, 256, kGrey);
    ruxtest::LogCapture log;
    NoxColorContext *cc = nox_color_context_new(grey, full);
    EXPECT_EQ(occurrences(log, kFallback), 1u) << log.dump();
    EXPECT_EQ(occurrences(log, kNonDefault), 1u) << log.dump();
    EXPECT_EQ(cc->mode, NOX_CC_MODE_MY_GRAY);
    EXPECT_EQ(cc->colour_count, 256);
    ASSERT_NE(cc->colormap, full);
    EXPECT_TRUE(cc->owns_colormap);
    Colormap own = xid(cc->colormap);
    nox_color_context_free(cc);
    EXPECT_EQ(nox_colormap_lookup(own), nullptr);
    EXPECT_EQ(nox_colormap_lookup(xid(full)), full) << "the caller's map stays";
    nox_colormap_unref(full);
  });
}

// A two-entry grey visual, as a one-bit screen offers, is black and white
// from the start, and stays so: there is no deeper map to try.
TEST(GreyVisuals, TwoEntriesAreBlackAndWhite) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxVisual *static_grey = visual_of(NOX_VISUAL_STATIC_GRAY);
    NoxVisual one_bit = *static_grey;
    one_bit.depth = 1;
    one_bit.colormap_size = 2;
    NoxColormap *map = nox_colormap_new(static_grey, FALSE);
    ruxtest::LogCapture log;
    NoxColorContext *cc = nox_color_context_new(&one_bit, map);
    EXPECT_EQ(cc->mode, NOX_CC_MODE_BW);
    EXPECT_EQ(occurrences(log, kFallback), 1u) << log.dump();
    EXPECT_EQ(occurrences(log, kNonDefault), 0u) << log.dump();
    EXPECT_EQ(cc->colormap, map);
    EXPECT_EQ(cc->colour_count, 2);
    EXPECT_NE(cc->black_pixel, cc->white_pixel);
    ilvoboolean failed;
    EXPECT_EQ(nox_color_context_get_pixel(cc, 0xffff, 0xffff, 0xffff, &failed), cc->white_pixel);
    EXPECT_EQ(nox_color_context_get_pixel(cc, 0x2000, 0x2000, 0x2000, &failed), cc->black_pixel);
    EXPECT_TRUE(same_rgb(server_color(map, cc->white_pixel), {0, 0xffff, 0xffff, 0xffff}));
    EXPECT_TRUE(same_rgb(server_color(map, cc->black_pixel), {0, 0, 0, 0}));
    nox_color_context_free(cc);
    nox_colormap_unref(map);
  });
}

// Direct colour with three bits of red and green and two of blue: a ramp
// of 7 allocated colours; full channels take its top entry.
TEST(DirectColour, ShallowRamp) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColorContext *cc =
        nox_color_context_new(visual_of(NOX_VISUAL_DIRECT_COLOR), nox_colormap_get_system());
    EXPECT_TRUE(cc->owns_colormap);
    ASSERT_EQ(cc->mode, NOX_CC_MODE_TRUE);
    ASSERT_NE(cc->lookup, nullptr);
    EXPECT_EQ(cc->ramp_top, 7u);
    EXPECT_EQ(cc->colour_count, 7);
    ilvoboolean failed;
    EXPECT_EQ(nox_color_context_get_pixel(cc, 0, 0, 0, &failed), 0u);
    ilvoulong white = nox_color_context_get_pixel(cc, 0xffff, 0xffff, 0xffff, &failed);
    EXPECT_EQ(white, cc->lookup[6]);
    NoxColor shown = server_color(cc->colormap, white);
    EXPECT_TRUE(same_rgb(queried(cc, white), shown));
    EXPECT_GE(shown.red, 0xc000);
    EXPECT_GE(shown.blue, 0x8000);
    ilvoulong red = nox_color_context_get_pixel(cc, 0xffff, 0, 0, &failed);
    EXPECT_EQ(red, white & cc->red_mask);
    nox_color_context_free(cc);
  });
}

}  // namespace
