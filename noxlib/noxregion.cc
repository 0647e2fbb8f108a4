// Regions over Xlib's client-side regions.  Each record wraps one X region;
// the operations that yield a region make a new record.
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

// Undoes what wrap does: the handle is the address of the record's region member, so this cast
// holds only while that member comes first in NoxRegionPrivate.
NoxRegionPrivate *private_of(NoxRegion *region) {
  return reinterpret_cast<NoxRegionPrivate *>(region);
}

Region xregion_of(NoxRegion *region) { return private_of(region)->xregion; }

// Takes over the X region: from here on it belongs to the new record and is freed by
// nox_region_destroy, so a caller must not destroy it too.
NoxRegion *wrap(Region xregion) {
  auto *p = new NoxRegionPrivate{};
  p->xregion = xregion;
  return &p->region;
}

using XRegionOperation = int (*)(Region, Region, Region);

// The result gets an X region of its own, so neither source is changed and both may be the same
// handle. Operand order matters for subtraction.
NoxRegion *combine(NoxRegion *source1, NoxRegion *source2, XRegionOperation operation) {
  NoxRegion *result = nox_region_new();
  operation(xregion_of(source1), xregion_of(source2), xregion_of(result));
  return result;
}

}  // namespace

NoxRegion *nox_region_new(void) { return wrap(XCreateRegion()); }

void nox_region_destroy(NoxRegion *region) {
  ilvo_return_if_fail(region != NULL);
  // The X region goes first, because its pointer is read from the record that the next line
  // deletes.
  XDestroyRegion(xregion_of(region));
  delete private_of(region);
}

// A NULL region also gives FALSE, so FALSE alone does not prove that there is an area.
ilvoboolean nox_region_empty(NoxRegion *region) {
  ilvo_return_val_if_fail(region != NULL, FALSE);
  return XEmptyRegion(xregion_of(region));
}

// Compares the areas covered, position included, not the handles: equal shapes at different
// offsets differ.
ilvoboolean nox_region_equal(NoxRegion *region1, NoxRegion *region2) {
  ilvo_return_val_if_fail(region1 != NULL, FALSE);
  ilvo_return_val_if_fail(region2 != NULL, FALSE);
  return XEqualRegion(xregion_of(region1), xregion_of(region2));
}

void nox_region_get_clipbox(NoxRegion *region, NoxRectangle *rectangle) {
  ilvo_return_if_fail(region != NULL);
  ilvo_return_if_fail(rectangle != NULL);
  XRectangle box;
  XClipBox(xregion_of(region), &box);
  *rectangle = {box.x, box.y, box.width, box.height};
}

// Right and bottom edges are exclusive: a region covering x 0 with width 10 holds x = 9 but not x
// = 10.
ilvoboolean nox_region_point_in(NoxRegion *region, int x, int y) {
  ilvo_return_val_if_fail(region != NULL, FALSE);
  return XPointInRegion(xregion_of(region), x, y);
}

NoxOverlapType nox_region_rect_in(NoxRegion *region, NoxRectangle *rectangle) {
  ilvo_return_val_if_fail(region != NULL, NOX_OVERLAP_RECTANGLE_OUT);
  ilvo_return_val_if_fail(rectangle != NULL, NOX_OVERLAP_RECTANGLE_OUT);
  // The values must be mapped by name: Xlib numbers out as 0 and in as 1, the reverse of
  // NoxOverlapType, so a cast would swap them.
  switch (XRectInRegion(xregion_of(region), rectangle->x, rectangle->y, rectangle->width,
                        rectangle->height)) {
    case RectangleIn:
      return NOX_OVERLAP_RECTANGLE_IN;
    case RectanglePart:
      return NOX_OVERLAP_RECTANGLE_PART;
    default:
      return NOX_OVERLAP_RECTANGLE_OUT;
  }
}

NoxRegion *nox_region_polygon(NoxPoint *points, ilvoint npoints, NoxFillRule fill_rule) {
  ilvo_return_val_if_fail(points != NULL, NULL);
  ilvo_return_val_if_fail(npoints != 0, NULL);
  std::vector<XPoint> xpoints;
  for (ilvoint i = 0; i < npoints; i++) xpoints.push_back({points[i].x, points[i].y});
  // A value other than NOX_WINDING_RULE selects even-odd. The rules differ where outlines overlap:
  // the centre of a five-pointed star drawn in one stroke is inside by winding, outside by
  // even-odd.
  int rule = fill_rule == NOX_WINDING_RULE ? WindingRule : EvenOddRule;
  return wrap(XPolygonRegion(xpoints.data(), npoints, rule));
}

void nox_region_offset(NoxRegion *region, ilvoint dx, ilvoint dy) {
  ilvo_return_if_fail(region != NULL);
  XOffsetRegion(xregion_of(region), dx, dy);
}

// Each side moves inwards, so a width of 10 with dx = 2 becomes 6; negative values grow the
// region.
void nox_region_shrink(NoxRegion *region, ilvoint dx, ilvoint dy) {
  ilvo_return_if_fail(region != NULL);
  XShrinkRegion(xregion_of(region), dx, dy);
}

// The region passed in stays as it was and remains the caller's to free, along with the result.
NoxRegion *nox_region_union_with_rect(NoxRegion *region, NoxRectangle *rectangle) {
  ilvo_return_val_if_fail(region != NULL, NULL);
  ilvo_return_val_if_fail(rectangle != NULL, NULL);
  XRectangle xrect = {rectangle->x, rectangle->y, rectangle->width, rectangle->height};
  NoxRegion *result = nox_region_new();
  XUnionRectWithRegion(&xrect, xregion_of(region), xregion_of(result));
  return result;
}

NoxRegion *nox_regions_intersect(NoxRegion *source1, NoxRegion *source2) {
  ilvo_return_val_if_fail(source1 != NULL, NULL);
  ilvo_return_val_if_fail(source2 != NULL, NULL);
  return combine(source1, source2, XIntersectRegion);
}

NoxRegion *nox_regions_union(NoxRegion *source1, NoxRegion *source2) {
  ilvo_return_val_if_fail(source1 != NULL, NULL);
  ilvo_return_val_if_fail(source2 != NULL, NULL);
  return combine(source1, source2, XUnionRegion);
}

// Keeps what lies in source1 but not in source2; swapping the arguments gives a different region.
NoxRegion *nox_regions_subtract(NoxRegion *source1, NoxRegion *source2) {
  ilvo_return_val_if_fail(source1 != NULL, NULL);
  ilvo_return_val_if_fail(source2 != NULL, NULL);
  return combine(source1, source2, XSubtractRegion);
}

NoxRegion *nox_regions_xor(NoxRegion *source1, NoxRegion *source2) {
  ilvo_return_val_if_fail(source1 != NULL, NULL);
  ilvo_return_val_if_fail(source2 != NULL, NULL);
  return combine(source1, source2, XXorRegion);
}
