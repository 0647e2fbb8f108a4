// Rectangle arithmetic.  Edges are computed in int, so that rectangles
// reaching past 32767 do not wrap; a size too large for the 16-bit fields
// is held at 65535.
#include <algorithm>

#include "noxlib/noxinternal.h"

namespace {

ilvouint16 extent(int from, int to) { return ilvouint16(std::clamp(to - from, 0, 65535)); }

int right_edge(const NoxRectangle *r) { return int(r->x) + int(r->width); }

int bottom_edge(const NoxRectangle *r) { return int(r->y) + int(r->height); }

}  // namespace

void nox_rectangle_union(NoxRectangle *src1, NoxRectangle *src2, NoxRectangle *dest) {
  ilvo_return_if_fail(src1 != NULL);
  ilvo_return_if_fail(src2 != NULL);
  ilvo_return_if_fail(dest != NULL);
  int x = std::min(src1->x, src2->x);
  int y = std::min(src1->y, src2->y);
  int right = std::max(right_edge(src1), right_edge(src2));
  int bottom = std::max(bottom_edge(src1), bottom_edge(src2));
  dest->x = ilvoint16(x);
  dest->y = ilvoint16(y);
  dest->width = extent(x, right);
  dest->height = extent(y, bottom);
}

// On each axis the rectangle that starts later gives the start; the two
// share nothing when it starts at or past the other one's end.  dest holds
// what was found up to the axis that failed.
ilvoboolean nox_rectangle_intersect(NoxRectangle *src1, NoxRectangle *src2,
                                    NoxRectangle *dest) {
  ilvo_return_val_if_fail(src1 != NULL, FALSE);
  ilvo_return_val_if_fail(src2 != NULL, FALSE);
  ilvo_return_val_if_fail(dest != NULL, FALSE);
  // dest may be one of the sources: work from copies.
  const NoxRectangle a = *src1, b = *src2;
  const NoxRectangle *left = b.x < a.x ? &b : &a;
  const NoxRectangle *right = left == &a ? &b : &a;
  dest->x = right->x;
  if (right->x >= right_edge(left)) return FALSE;
  dest->width = extent(dest->x, std::min(right_edge(left), right_edge(right)));

  const NoxRectangle *top = b.y < a.y ? &b : &a;
  const NoxRectangle *bottom = top == &a ? &b : &a;
  dest->y = bottom->y;
  if (bottom->y >= bottom_edge(top)) return FALSE;
  dest->height = extent(dest->y, std::min(bottom_edge(top), bottom_edge(bottom)));

  return dest->width != 0 && dest->height != 0;
}
