// The row converters of visuals with less than a byte a pixel (1-bit and
// packed grey), checked on memory: the test servers offer no such depth,
// so these rows are the only part of those conversions a test can reach.
#include <gtest/gtest.h>

#include <vector>

#include "noxlib/noxrgbprivate.h"

namespace {

constexpr ilvouchar kUntouched = 0xaa;

std::vector<ilvouchar> greys(const std::vector<int> &levels) {
  std::vector<ilvouchar> row;
  for (int v : levels) row.insert(row.end(), {ilvouchar(v), ilvouchar(v), ilvouchar(v)});
  return row;
}

TEST(RgbRows, BitmapRowThresholdsAndPartialByte) {
  // r + 2g + b of a grey v is 4v: above 1016 without dither only for 255.
  const ilvouint8 flat[128] = {};
  std::vector<ilvouchar> row = greys({255, 254, 0, 255, 255, 128, 0, 255, 255, 10, 255});
  std::vector<ilvouchar> out(3, kUntouched);
  nox_rgb_bitmap_row(row.data(), 11, flat, 0, out.data());
  EXPECT_EQ(out[0], 0x99);  // 1001 1001
  EXPECT_EQ(out[1], 0xa0);  // 101 moved to the high bits
  EXPECT_EQ(out[2], kUntouched);

  // With the matrix, pixel x uses the entry x + x_align, wrapping at 128:
  // entry 1 of row 0 is 41, so a grey above 254 - 4 * 41 = 90 turns white,
  // and 90 does not.
  std::vector<ilvouchar> edge = greys({91, 90});
  for (int x_align : {1, 129}) {
    ilvouchar bits = kUntouched;
    nox_rgb_bitmap_row(edge.data(), 1, nox_rgb_dither_matrix[0], x_align, &bits);
    EXPECT_EQ(bits, 0x80) << x_align;
    nox_rgb_bitmap_row(edge.data() + 3, 1, nox_rgb_dither_matrix[0], x_align, &bits);
    EXPECT_EQ(bits, 0x00) << x_align;
  }
}

TEST(RgbRows, PackedGreyOddWidthFillsHalfBytesExactly) {
  const ilvouint8 flat[128] = {};
  std::vector<ilvouchar> row = greys({0, 255, 0x80, 0x10, 0xf0});
  std::vector<ilvouchar> out(4, kUntouched);
  nox_rgb_packed_grey_row(row.data(), 5, flat, 0, 4, false, out.data());
  EXPECT_EQ(out, (std::vector<ilvouchar>{0x0f, 0x81, 0xf0, kUntouched}));

  std::vector<ilvouchar> two_bits(4, kUntouched);
  nox_rgb_packed_grey_row(row.data(), 5, flat, 0, 2, false, two_bits.data());
  EXPECT_EQ(two_bits, (std::vector<ilvouchar>{0x03, 0x20, 0x30, kUntouched}));
}

// Dithering never leaves the depth's range, keeps black black and white
// white, and never makes a lighter grey darker at the same threshold.
TEST(RgbRows, DitheredGreyLevelsStayInRange) {
  for (int depth = 2; depth <= 7; depth++)
    for (ilvouint d = 0; d < 64; d++) {
      ilvouint top = (1u << depth) - 1, previous = 0;
      for (ilvouint v = 0; v < 256; v++) {
        ilvouint level = nox_rgb_grey_level_dithered(v, v, v, d, depth);
        ASSERT_LE(level, top) << "depth " << depth << " grey " << v << " threshold " << d;
        ASSERT_GE(level, previous) << "depth " << depth << " grey " << v << " threshold " << d;
        previous = level;
      }
      EXPECT_EQ(nox_rgb_grey_level_dithered(0, 0, 0, d, depth), 0u);
      EXPECT_EQ(nox_rgb_grey_level_dithered(255, 255, 255, d, depth), top);
    }
}

}  // namespace
