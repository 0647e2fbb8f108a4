// Colour contexts on 16- and 24-bit servers: true colour computed from the
// masks, the direct-colour ramp, black and white, palettes with their
// dithering table; and the fatal checks of NULL arguments.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layer_child.h"
#include "noxlib/noxinternal.h"
#include "support/logcapture.h"
#include "support/xserver.h"

namespace {

// Checks the colour contexts where pixels can be predicted as plain numbers. Every test but the
// last starts an X server in the parent and hands its body to in_child, so the layer opens its one
// display in a process that ends with the body. There a context is built, colours are turned into
// pixels through pixel_of, and pixels are queried back and compared through same_rgb, in places
// against the server's own answer. The last test needs no server, since each of its calls has to
// die on its arguments.
Colormap xid(NoxColormap *map) { return reinterpret_cast<NoxColormapPrivate *>(map)->xcolormap; }

// The screen's own visual and map belong together, so the context works in that shared map and
// makes none of its own. The layer must already be started in this process.
NoxColorContext *system_context() {
  return nox_color_context_new(nox_visual_get_system(), nox_colormap_get_system());
}

// The flag starts as TRUE, so the check also catches a call that forgets to clear it. A failure is
// recorded but the pixel is still returned, and the caller's comparison runs as well.
ilvoulong pixel_of(NoxColorContext *cc, const NoxColor &c) {
  ilvoboolean failed = TRUE;
  ilvoulong pixel = nox_color_context_get_pixel(cc, c.red, c.green, c.blue, &failed);
  EXPECT_FALSE(failed);
  return pixel;
}

// The pixel the server gives for the colour in the screen's map.
ilvoulong server_pixel(const NoxColor &c) {
  // XAllocColor rewrites the channels of x with what the hardware can show, so only the pixel is
  // taken from it and the caller's colour stays untouched.
  XColor x{};
  x.red = c.red;
  x.green = c.green;
  x.blue = c.blue;
  EXPECT_TRUE(XAllocColor(nox_display, DefaultColormap(nox_display, nox_screen), &x));
  return x.pixel;
}

::testing::AssertionResult same_rgb(const NoxColor &a, const NoxColor &b) {
  // The pixel member is left out of the comparison, which lets callers write 0 there when they
  // only state the expected channels.
  if (a.red == b.red && a.green == b.green && a.blue == b.blue)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << a.red << "," << a.green << "," << a.blue
                                       << " vs " << b.red << "," << b.green << "," << b.blue;
}

// One screen depth with its expected layout. Shifts and bits are in the order red, green, blue,
// and colour_count is 2 to the sum of the bits: 5 + 6 + 5 = 16 gives 0x10000.
struct TrueCase {
  int depth;
  std::vector<int> shifts, bits;
  ilvoint colour_count;
  NoxColor color;
  ilvoulong pixel;
  // Widening shifts a channel back up and leaves the low bits zero, so the round trip loses them:
  // 0x1234 is cut to 0x12 in eight bits and returns as 0x1200, and full red in five bits returns
  // as 31 << 11 = 63488.
  NoxColor back;  // what the pixel's channels widen to
};

TEST(TrueColour, PixelsFromTheMasksAndBack) {
  const TrueCase cases[] = {
      {16, {11, 5, 0}, {5, 6, 5}, 0x10000, {0, 65535, 0, 0}, 0xf800, {0, 63488, 0, 0}},
      {24, {16, 8, 0}, {8, 8, 8}, 0x1000000, {0, 0x1234, 0xabcd, 0xff00}, 0x12abff,
       {0, 0x1200, 0xab00, 0xff00}},
  };
  for (const TrueCase &c : cases) {
    // The server lives in the parent for one turn of the loop. The child may use it and the case
    // by reference because in_child waits for the child, and the child leaves through exit(),
    // which does not destroy the parent's local objects in its copy.
    ruxtest::XServer server(c.depth);
    ASSERT_TRUE(server.running());
    noxtest::in_child([&] {
      noxtest::start_layer(server.display());
      ruxtest::LogCapture log;
      NoxColorContext *cc = system_context();
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
      EXPECT_EQ(cc->mode, NOX_CC_MODE_TRUE);
      EXPECT_FALSE(cc->owns_colormap);
      // With fixed masks a pixel is computed by shifting, so no table of allocated colours is
      // kept. On direct colour the same mode does have such a table.
      EXPECT_EQ(cc->lookup, nullptr);
      // The extra parentheses keep the commas inside the braces from being read as separate macro
      // arguments.
      EXPECT_EQ((std::vector<int>{cc->red_shift, cc->green_shift, cc->blue_shift}), c.shifts);
      EXPECT_EQ((std::vector<int>{cc->red_bits, cc->green_bits, cc->blue_bits}), c.bits);
      EXPECT_EQ(cc->colour_count, c.colour_count);

      EXPECT_EQ(pixel_of(cc, c.color), c.pixel) << "depth " << c.depth;
      // These probes use only empty and full channels, for which the context and the server agree
      // however either of them rounds the values in between.
      for (NoxColor probe : {NoxColor{0, 0, 0, 0}, NoxColor{0, 0xffff, 0, 0},
                             NoxColor{0, 0, 0xffff, 0xffff}})
        EXPECT_EQ(pixel_of(cc, probe), server_pixel(probe)) << "depth " << c.depth;

      // The query reads the pixel and fills in the channels. They start at 1, a value no check
      // below accepts, so an entry left unfilled is noticed.
      NoxColor colors[3] = {{ilvouint32(c.pixel), 1, 1, 1},
                            {ilvouint32(cc->white_pixel), 1, 1, 1},
                            {ilvouint32(cc->black_pixel), 1, 1, 1}};
      EXPECT_EQ(nox_color_context_query_colors(cc, colors, 3), 1);
      EXPECT_TRUE(same_rgb(colors[0], c.back));
      // White does not come back as 0xffff: five bits reach 0xf800, six reach 0xfc00 and eight
      // reach 0xff00, so the bound is the smallest of these.
      EXPECT_GE(colors[1].red, 0xf800);
      EXPECT_GE(colors[1].green, 0xf800);
      EXPECT_GE(colors[1].blue, 0xf800);
      EXPECT_TRUE(same_rgb(colors[2], {0, 0, 0, 0}));
      nox_color_context_free(cc);
    });
  }
}

// Direct colour on a 24-bit server: a ramp of 255 allocated colours in a
// map of the context's own; what a pixel shows is near the colour asked.
TEST(DirectColour, RampOnAMapOfItsOwn) {
  ruxtest::XServer server(24);
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    NoxVisual *direct = nox_visual_get_best_with_both(24, NOX_VISUAL_DIRECT_COLOR);
    // An ASSERT here only leaves the body. The reporter has already noted the failure, so the
    // child still ends with status 1 and the parent reports it.
    ASSERT_NE(direct, nullptr);
    ruxtest::LogCapture log;
    NoxColorContext *cc = nox_color_context_new(direct, nox_colormap_get_system());
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "nox_color_context_new: non-default visual detected, using private "
                        "colormap"));
    ASSERT_EQ(cc->mode, NOX_CC_MODE_TRUE);
    EXPECT_TRUE(cc->owns_colormap);
    EXPECT_NE(cc->colormap, nox_colormap_get_system());
    EXPECT_EQ(cc->ramp_top, 255u);
    EXPECT_EQ(cc->colour_count, 255);

    const NoxColor wanted[] = {{0, 0xffff, 0xffff, 0xffff}, {0, 0x8000, 0x4000, 0},
                               {0, 0, 0, 0xffff}, {0, 0, 0, 0}};
    for (const NoxColor &w : wanted) {
      NoxColor shown{ilvouint32(pixel_of(cc, w)), 0, 0, 0};
      nox_color_context_query_color(cc, &shown);
      // The context's answer is held against the map on the server, which shows that the ramp it
      // remembers is the one really stored there.
      XColor x{};
      x.pixel = shown.pixel;
      XQueryColor(nox_display, xid(cc->colormap), &x);
      EXPECT_TRUE(same_rgb(shown, {0, x.red, x.green, x.blue}));
      // One ramp step is 257; the ramp stops a step short of full.
      EXPECT_NEAR(shown.red, w.red, 2 * 257) << std::hex << w.red;
      EXPECT_NEAR(shown.green, w.green, 2 * 257) << std::hex << w.green;
      EXPECT_NEAR(shown.blue, w.blue, 2 * 257) << std::hex << w.blue;
    }
    // The id has to be read before the free, because the context and its map are both gone
    // afterwards. The lookup by id then shows that the layer no longer knows the map.
    Colormap own = xid(cc->colormap);
    nox_color_context_free(cc);
    EXPECT_EQ(nox_colormap_lookup(own), nullptr);
  });
}

// Black and white by luminance: 0.30 red, 0.59 green, 0.11 blue, white
// above one half.
TEST(BlackAndWhite, Mono) {
  ruxtest::XServer server(24);
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    ruxtest::LogCapture log;
    NoxColorContext *cc =
        nox_color_context_new_mono(nox_visual_get_system(), nox_colormap_get_system());
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "init_bw: failed to allocate colors, falling back to black and white"));
    EXPECT_EQ(cc->mode, NOX_CC_MODE_BW);
    EXPECT_EQ(cc->colour_count, 2);
    EXPECT_EQ(cc->black_pixel, 0u);
    EXPECT_EQ(cc->white_pixel, 0xffffffu);
    // The first two greys sit just either side of one half: 0x8080 is 32896 and 0x7f7f is 32639,
    // against 32767.5. Green alone weighs 0.59 and is white, while red and blue together reach
    // only 0.41 and stay black.
    struct {
      NoxColor color;
      bool white;
    } cases[] = {{{0, 0x8080, 0x8080, 0x8080}, true}, {{0, 0x7f7f, 0x7f7f, 0x7f7f}, false},
                 {{0, 0, 0xffff, 0}, true},           {{0, 0xffff, 0, 0xffff}, false},
                 {{0, 0xffff, 0xffff, 0}, true},      {{0, 0, 0, 0}, false}};
    for (const auto &c : cases)
      EXPECT_EQ(pixel_of(cc, c.color), c.white ? cc->white_pixel : cc->black_pixel)
          << std::hex << c.color.red << "," << c.color.green << "," << c.color.blue;
    // The second pixel is neither of the context's two, and is expected to read back as black.
    NoxColor colors[2] = {{ilvouint32(cc->white_pixel), 1, 1, 1}, {0x123456, 1, 1, 1}};
    nox_color_context_query_colors(cc, colors, 2);
    EXPECT_TRUE(same_rgb(colors[0], {0, 0xffff, 0xffff, 0xffff}));
    EXPECT_TRUE(same_rgb(colors[1], {0, 0, 0, 0}));
    nox_color_context_free(cc);
  });
}

// A palette on true colour: nearest colours with their errors, the table
// of nearest entries per 5-bit colour, and the palette taken away again.
TEST(Palette, NearestColoursAndDithering) {
  ruxtest::XServer server(24);
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    NoxColorContext *cc = system_context();
    // The entries come in descending order of pixel, so the sorting shows, and with a pixel of 7
    // that has to be replaced by the one really obtained.
    NoxColor palette[3] = {{7, 0xffff, 0xffff, 0xffff}, {7, 0xffff, 0, 0}, {7, 0, 0, 0}};
    ASSERT_EQ(nox_color_context_add_palette(cc, palette, 3), 3);
    EXPECT_EQ(cc->mode, NOX_CC_MODE_PALETTE);
    ASSERT_EQ(cc->palette_size, 3);
    EXPECT_EQ(cc->palette[0].pixel, 0u) << "sorted by pixel";
    EXPECT_EQ(cc->palette[1].pixel, 0xff0000u);
    EXPECT_EQ(cc->palette[2].pixel, 0xffffffu);
    EXPECT_EQ(pixel_of(cc, {0, 0xf000, 0x1000, 0x1000}), 0xff0000u);
    // Grey 0x9000 is 0x6fff from white in each channel but 0x9000 from black. Red is close in one
    // channel and far in two, so white wins.
    EXPECT_EQ(pixel_of(cc, {0, 0x9000, 0x9000, 0x9000}), 0xffffffu);

    ilvoboolean failed = TRUE;
    ilvouint16 r = 0xf000, g = 0x1000, b = 0x1000;
    EXPECT_EQ(nox_color_context_get_pixel_from_palette(cc, &r, &g, &b, &failed), 0xff0000u);
    EXPECT_FALSE(failed);
    // The arguments now hold the distance to the chosen colour, here 0xffff - 0xf000 = 0x0fff for
    // red, so they must be set again before another call. Being unsigned they carry no sign.
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0x0fff, 0x1000, 0x1000}));
    // Differences of a full channel do not overflow the distance.
    r = 0xffff, g = 0xffff, b = 0;
    // Yellow is one full channel from red and from white, and the tie goes to the lower index.
    // Black is two channels away: 2 * 65535 * 65535 wraps in 32 bits to 4294705154, less than the
    // 4294836225 of a single channel, so a 32-bit sum would choose black.
    EXPECT_EQ(nox_color_context_get_pixel_from_palette(cc, &r, &g, &b, &failed), 0xff0000u);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0xffff, 0}));
    ilvoint sr = 0xf000, sg = 0x1000, sb = 0;
    // This variant returns the position in the sorted palette, where red is 1, and signed errors
    // of wanted minus chosen: 0xf000 - 0xffff = -0x0fff.
    EXPECT_EQ(nox_color_context_get_index_from_palette(cc, &sr, &sg, &sb, &failed), 1);
    EXPECT_EQ((std::vector<int>{sr, sg, sb}), (std::vector<int>{-0x0fff, 0x1000, 0}));

    NoxColor black_and_white[2] = {{0, 0, 0, 0}, {0, 0xffff, 0xffff, 0xffff}};
    // The new palette replaces the one in place, and it has to be there before the table is built,
    // as the table stores positions in it: 0 is black and 1 is white.
    ASSERT_EQ(nox_color_context_add_palette(cc, black_and_white, 2), 2);
    nox_color_context_init_dither(cc);
    NoxCcDitherTable *table = cc->dither_table;
    ASSERT_NE(table, nullptr);
    // 5-bit 15 widens to 123, 16 to 132: either side of the middle.
    struct {
      // Errors are in 8-bit units, wanted minus chosen: level 15 takes black and leaves 123 - 0,
      // level 16 takes white and leaves 132 - 255 = -123.
      int level, index, error;
    } cases[] = {{0, 0, 0}, {15, 0, 123}, {16, 1, 132 - 255}, {31, 1, 0}};
    for (const auto &c : cases) {
      int v = c.level;
      EXPECT_EQ(table->index[v][v][v], c.index) << v;
      EXPECT_EQ(table->red_error[v][v][v], c.error) << v;
      EXPECT_EQ(table->blue_error[v][v][v], c.error) << v;
    }
    EXPECT_EQ(table->index[31][0][0], 0) << "pure red is darker than the middle";
    EXPECT_EQ(table->red_error[31][0][0], 255);
    nox_color_context_free_dither(cc);
    EXPECT_EQ(cc->dither_table, nullptr);

    // The table is built once more so that taking the palette away has one to drop. A null palette
    // is accepted with a count of 0; with a count of 2 it is fatal, as the argument test below
    // expects.
    nox_color_context_init_dither(cc);
    EXPECT_EQ(nox_color_context_add_palette(cc, nullptr, 0), 0);
    EXPECT_EQ(cc->mode, NOX_CC_MODE_TRUE);
    EXPECT_EQ(cc->palette, nullptr);
    EXPECT_EQ(cc->dither_table, nullptr);
    EXPECT_EQ(pixel_of(cc, {0, 0x1234, 0xabcd, 0xff00}), 0x12abffu);
    nox_color_context_free(cc);
  });
}

// A NULL argument is a programming error that ends the program with the
// expression that failed.  The checks come before any use of the display.
TEST(Arguments, NullEndsTheProgram) {
  // Zeroed objects are enough, since only their addresses are looked at before a check fails. The
  // lambdas hold references to them, so they must stay in scope until the last case has run.
  NoxVisual visual{};
  NoxColorContext cc{};
  ilvouint16 c16 = 0;
  ilvoint c = 0;
  ilvoint n = 0;
  ilvoulong pixel = 0;
  ilvoboolean failed;
  NoxColor color{};
  struct Case {
    const char *function;
    const char *expression;
    std::function<void()> call;
  };
  // The function named is the one whose check fires, which need not be the one called:
  // nox_color_context_query_color reports from nox_color_context_query_colors. Where two arguments
  // are null, the first case fixes that the visual is reported.
  const Case cases[] = {
      {"nox_color_context_new", "visual != NULL",
       [&] { nox_color_context_new(nullptr, nullptr); }},
      {"nox_color_context_new", "colormap != NULL",
       [&] { nox_color_context_new(&visual, nullptr); }},
      {"nox_color_context_new_mono", "colormap != NULL",
       [&] { nox_color_context_new_mono(&visual, nullptr); }},
      {"nox_color_context_free", "cc != NULL", [&] { nox_color_context_free(nullptr); }},
      {"nox_color_context_get_pixel", "failed != NULL",
       [&] { nox_color_context_get_pixel(&cc, 0, 0, 0, nullptr); }},
      {"nox_color_context_get_pixels", "greens != NULL",
       [&] { nox_color_context_get_pixels(&cc, &c16, nullptr, &c16, 1, &pixel, &n); }},
      {"nox_color_context_get_pixels", "nallocated != NULL",
       [&] { nox_color_context_get_pixels(&cc, &c16, &c16, &c16, 1, &pixel, nullptr); }},
      {"nox_color_context_get_pixels_incremental", "used != NULL",
       [&] {
         nox_color_context_get_pixels_incremental(&cc, &c16, &c16, &c16, 1, nullptr, &pixel, &n);
       }},
      {"nox_color_context_query_colors", "colors != NULL",
       [&] { nox_color_context_query_colors(&cc, nullptr, 1); }},
      {"nox_color_context_query_colors", "cc != NULL",
       [&] { nox_color_context_query_color(nullptr, &color); }},
      {"nox_color_context_add_palette", "palette != NULL",
       [&] { nox_color_context_add_palette(&cc, nullptr, 2); }},
      {"nox_color_context_init_dither", "cc != NULL",
       [&] { nox_color_context_init_dither(nullptr); }},
      {"nox_color_context_get_pixel_from_palette", "blue != NULL",
       [&] { nox_color_context_get_pixel_from_palette(&cc, &c16, &c16, nullptr, &failed); }},
      {"nox_color_context_get_index_from_palette", "red != NULL",
       [&] { nox_color_context_get_index_from_palette(&cc, nullptr, &c, &c, &failed); }},
  };
  for (const Case &k : cases) {
    // The pattern is a regular expression, so the literal stars, dots and parentheses are escaped.
    // The function and expression are inserted as they are, and a new case must therefore escape
    // any special characters in them.
    std::string pattern = std::string("Nox-ERROR \\*\\*: file .*noxcc\\.cc: line [0-9]+ \\(") +
                          k.function + "\\): assertion failed: \\(" + k.expression + "\\)";
    // The call runs in a child process that must die with a matching message on stderr, so one
    // case ending its process does not keep the others from running.
    EXPECT_DEATH(k.call(), pattern) << k.function << ": " << k.expression;
  }
}

}  // namespace
