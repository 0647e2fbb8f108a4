// Rectangle arithmetic and regions (client-side: no X server needed).
#include <gtest/gtest.h>

#include <noxlib/nox.h>

#include "support/logcapture.h"

namespace {

// Checks rectangle union and intersection from tables of cases, and regions through their clip
// box, point and rectangle tests. The rectangle tables are run in both argument orders, as neither
// result may depend on it. Regions are held in OwnedRegion, which destroys them at the end of the
// scope, since the set operations return a new region and leave their sources alone; offset and
// shrink change the region they are given. Calls with null arguments are expected to log a
// critical assertion and return a harmless value.
bool same(const NoxRectangle &a, const NoxRectangle &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string show(const NoxRectangle &r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
         "," + std::to_string(r.height) + ")";
}

struct UnionCase {
  NoxRectangle a, b, expected;
};

TEST(Rectangle, Union) {
  // The result is the smallest box around both: in the first case the right edge is max(10, 25) =
  // 25 and the bottom max(10, 10) = 10. In the last, the edges run from -32768 to 92000, a span of
  // 124768, and the width is held at 65535.
  const UnionCase cases[] = {
      {{0, 0, 10, 10}, {20, 5, 5, 5}, {0, 0, 25, 10}},
      {{5, 5, 1, 1}, {0, 0, 2, 2}, {0, 0, 6, 6}},
      {{-10, -10, 5, 5}, {0, 0, 5, 5}, {-10, -10, 15, 15}},
      // Edges past 32767 do not wrap.
      {{30000, 30000, 5000, 5000}, {0, 0, 10, 10}, {0, 0, 35000, 35000}},
      {{-32768, 0, 10, 10}, {32000, 0, 60000, 10}, {-32768, 0, 65535, 10}},
  };
  for (const UnionCase &c : cases) {
    for (bool swapped : {false, true}) {
      NoxRectangle a = swapped ? c.b : c.a, b = swapped ? c.a : c.b, dest{};
      nox_rectangle_union(&a, &b, &dest);
      EXPECT_TRUE(same(dest, c.expected)) << show(a) << " u " << show(b) << " = " << show(dest);
    }
  }
}

struct IntersectCase {
  NoxRectangle a, b;
  bool overlap;
  // Left empty for pairs that do not overlap, because the content of the destination is not
  // checked then.
  NoxRectangle expected;  // compared when they overlap
};

TEST(Rectangle, Intersect) {
  // Right and bottom edges are exclusive: a box at 0 with width 10 ends at 9, so one starting at
  // 10 shares nothing with it. In the last case the overlap ends at 32768, one past the signed
  // 16-bit range, and must still come out with width 1.
  const IntersectCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {}},  // they only touch
      {{0, 0, 10, 10}, {0, 10, 5, 5}, false, {}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {3, 3, 0, 4}, false, {}},  // no width
      {{0, 0, 10, 10}, {50, 50, 5, 5}, false, {}},
      {{30000, 30000, 5000, 5000}, {32000, 32000, 500, 500}, true, {32000, 32000, 500, 500}},
      {{30000, 0, 5000, 10}, {32767, 0, 1, 10}, true, {32767, 0, 1, 10}},
  };
  for (const IntersectCase &c : cases) {
    for (bool swapped : {false, true}) {
      NoxRectangle a = swapped ? c.b : c.a, b = swapped ? c.a : c.b, dest{};
      ilvoboolean overlap = nox_rectangle_intersect(&a, &b, &dest);
      EXPECT_EQ(bool(overlap), c.overlap) << show(a) << " n " << show(b);
      if (c.overlap) {
        EXPECT_TRUE(same(dest, c.expected)) << show(a) << " n " << show(b) << " = " << show(dest);
      }
      // In place: the result may overwrite either source.
      NoxRectangle in_place = a;
      // The first source is also the destination, so the function must not store a field it still
      // has to read.
      EXPECT_EQ(bool(nox_rectangle_intersect(&in_place, &b, &in_place)), c.overlap);
      if (c.overlap) {
        EXPECT_TRUE(same(in_place, c.expected)) << show(a) << " n= " << show(b);
      }
      // Reloaded from b, since the call above may have overwritten the copy; now the second source
      // doubles as the destination.
      in_place = b;
      EXPECT_EQ(bool(nox_rectangle_intersect(&a, &in_place, &in_place)), c.overlap);
      if (c.overlap) {
        EXPECT_TRUE(same(in_place, c.expected)) << show(a) << " n= " << show(b);
      }
    }
  }
}

TEST(Rectangle, NullArgumentsAreRefused) {
  ruxtest::LogCapture log;
  NoxRectangle r{0, 0, 1, 1};
  nox_rectangle_union(nullptr, &r, &r);
  EXPECT_FALSE(nox_rectangle_intersect(&r, &r, nullptr));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `src1 != NULL' failed")) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `dest != NULL' failed")) << log.dump();
}

// A region owned by the test.
struct OwnedRegion {
  NoxRegion *r;
  explicit OwnedRegion(NoxRegion *region) : r(region) {}
  // A null pointer, which a refused call returns, is skipped.
  ~OwnedRegion() {
    if (r) nox_region_destroy(r);
  }
  // Copying is ruled out because two owners would destroy the same region twice.
  OwnedRegion(const OwnedRegion &) = delete;
  OwnedRegion &operator=(const OwnedRegion &) = delete;
};

// Returns a region that covers just rect. The empty starting region is destroyed on return, which
// is fine because the union is a separate region; the result is built directly in the caller, so
// the deleted copy constructor is not needed.
OwnedRegion rect_region(NoxRectangle rect) {
  OwnedRegion empty(nox_region_new());
  return OwnedRegion(nox_region_union_with_rect(empty.r, &rect));
}

TEST(Region, UnionWithRectLeavesTheSourceAlone) {
  OwnedRegion empty(nox_region_new());
  EXPECT_TRUE(nox_region_empty(empty.r));
  NoxRectangle rect{10, 20, 30, 40};
  OwnedRegion made(nox_region_union_with_rect(empty.r, &rect));
  // The source must still be empty after the union, which shows that the rectangle went into the
  // new region only.
  EXPECT_TRUE(nox_region_empty(empty.r));
  EXPECT_FALSE(nox_region_empty(made.r));
  NoxRectangle box{};
  nox_region_get_clipbox(made.r, &box);
  EXPECT_TRUE(same(box, rect)) << show(box);
  OwnedRegion again = rect_region(rect);
  // Two regions built separately compare equal, so equality goes by the area covered and not by
  // the pointer.
  EXPECT_TRUE(nox_region_equal(made.r, again.r));
}

TEST(Region, PointsAndRectangles) {
  OwnedRegion region = rect_region({0, 0, 10, 10});
  EXPECT_TRUE(nox_region_point_in(region.r, 0, 0));
  // The last point inside is 9, 9; a region 10 wide and 10 high does not contain 10, 10.
  EXPECT_TRUE(nox_region_point_in(region.r, 9, 9));
  EXPECT_FALSE(nox_region_point_in(region.r, 10, 10));
  // half covers 5 to 14 on both axes, so only its 5 to 9 part lies within the region.
  NoxRectangle inside{2, 2, 3, 3}, half{5, 5, 10, 10}, outside{20, 20, 3, 3};
  EXPECT_EQ(nox_region_rect_in(region.r, &inside), NOX_OVERLAP_RECTANGLE_IN);
  EXPECT_EQ(nox_region_rect_in(region.r, &half), NOX_OVERLAP_RECTANGLE_PART);
  EXPECT_EQ(nox_region_rect_in(region.r, &outside), NOX_OVERLAP_RECTANGLE_OUT);
}

TEST(Region, SetOperations) {
  OwnedRegion a = rect_region({0, 0, 10, 10});
  // a covers x from 0 to 9 and b from 5 to 14, with the same rows, so the overlap is x 5 to 9 and
  // the results below differ only in x and width.
  OwnedRegion b = rect_region({5, 0, 10, 10});
  NoxRectangle box{};

  OwnedRegion both(nox_regions_intersect(a.r, b.r));
  nox_region_get_clipbox(both.r, &box);
  EXPECT_TRUE(same(box, {5, 0, 5, 10})) << show(box);

  OwnedRegion either(nox_regions_union(a.r, b.r));
  nox_region_get_clipbox(either.r, &box);
  EXPECT_TRUE(same(box, {0, 0, 15, 10})) << show(box);

  OwnedRegion only_a(nox_regions_subtract(a.r, b.r));
  nox_region_get_clipbox(only_a.r, &box);
  EXPECT_TRUE(same(box, {0, 0, 5, 10})) << show(box);

  OwnedRegion one_of(nox_regions_xor(a.r, b.r));
  // Points are tested here because the clip box would be the same as for the union: x 7 lies in
  // both sources and drops out, while 2 and 12 lie in one each.
  EXPECT_TRUE(nox_region_point_in(one_of.r, 2, 2));
  EXPECT_FALSE(nox_region_point_in(one_of.r, 7, 2));
  EXPECT_TRUE(nox_region_point_in(one_of.r, 12, 2));

  EXPECT_FALSE(nox_region_empty(a.r)) << "the sources stay";
  nox_region_get_clipbox(a.r, &box);
  EXPECT_TRUE(same(box, {0, 0, 10, 10})) << show(box);
}

TEST(Region, OffsetAndShrinkInPlace) {
  OwnedRegion region = rect_region({0, 0, 10, 10});
  nox_region_offset(region.r, 5, -5);
  NoxRectangle box{};
  nox_region_get_clipbox(region.r, &box);
  EXPECT_TRUE(same(box, {5, -5, 10, 10})) << show(box);
  // Shrinking takes the amount off each side: x goes from 5 to 7 and y from -5 to -2, while the
  // width loses 2 * 2 and the height 2 * 3, giving 6 by 4.
  nox_region_shrink(region.r, 2, 3);
  nox_region_get_clipbox(region.r, &box);
  EXPECT_TRUE(same(box, {7, -2, 6, 4})) << show(box);
}

TEST(Region, PolygonFillRules) {
  // A square drawn twice around: the winding rule fills it, even-odd
  // leaves it empty where the two passes overlap.
  NoxPoint twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                      {10, 0}, {10, 10}, {0, 10}};
  // The outline is closed from the last point back to the first, which completes the second pass.
  // The point 5, 5 is then circled twice: a nonzero winding number, but an even number of
  // crossings.
  OwnedRegion winding(nox_region_polygon(twice, 8, NOX_WINDING_RULE));
  EXPECT_TRUE(nox_region_point_in(winding.r, 5, 5));
  OwnedRegion even_odd(nox_region_polygon(twice, 8, NOX_EVEN_ODD_RULE));
  EXPECT_FALSE(nox_region_point_in(even_odd.r, 5, 5));

  // The slanted side runs along x + y = 20, so 2, 2 lies inside and 15, 15, with a sum of 30,
  // outside.
  NoxPoint triangle[] = {{0, 0}, {20, 0}, {0, 20}};
  OwnedRegion t(nox_region_polygon(triangle, 3, NOX_EVEN_ODD_RULE));
  EXPECT_TRUE(nox_region_point_in(t.r, 2, 2));
  EXPECT_FALSE(nox_region_point_in(t.r, 15, 15));
}

TEST(Region, NullArgumentsAreRefused) {
  ruxtest::LogCapture log;
  EXPECT_EQ(nox_region_polygon(nullptr, 3, NOX_EVEN_ODD_RULE), nullptr);
  NoxPoint p{0, 0};
  // The pointer is valid here, so the refusal comes from the zero count alone.
  EXPECT_EQ(nox_region_polygon(&p, 0, NOX_EVEN_ODD_RULE), nullptr);
  EXPECT_EQ(nox_regions_union(nullptr, nullptr), nullptr);
  // A null region gives FALSE, so this answer alone does not prove that a region exists.
  EXPECT_FALSE(nox_region_empty(nullptr));
  nox_region_destroy(nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `points != NULL' failed")) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `npoints != 0' failed")) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `source1 != NULL' failed")) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `region != NULL' failed")) << log.dump();
}

}  // namespace
