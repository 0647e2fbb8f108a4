/* Regions: areas made of rectangles, over Xlib's client-side regions.
 *
 * Every call that yields a region makes a new one; free it with
 * nox_region_destroy.  The calls that take a region and change it in place
 * say so. */
#ifndef NOX_REGION_H
#define NOX_REGION_H

#include "noxtypes.h"

ILVO_BEGIN_DECLS

typedef enum {
  NOX_OVERLAP_RECTANGLE_IN = 0,
  NOX_OVERLAP_RECTANGLE_OUT = 1,
  NOX_OVERLAP_RECTANGLE_PART = 2
} NoxOverlapType;

typedef enum { NOX_EVEN_ODD_RULE = 0, NOX_WINDING_RULE = 1 } NoxFillRule;

NoxRegion *nox_region_new(void);
void nox_region_destroy(NoxRegion *region);

ilvoboolean nox_region_empty(NoxRegion *region);
ilvoboolean nox_region_equal(NoxRegion *region1, NoxRegion *region2);
/* The bounding box. */
void nox_region_get_clipbox(NoxRegion *region, NoxRectangle *rectangle);
ilvoboolean nox_region_point_in(NoxRegion *region, int x, int y);
NoxOverlapType nox_region_rect_in(NoxRegion *region, NoxRectangle *rectangle);

NoxRegion *nox_region_polygon(NoxPoint *points, ilvoint npoints, NoxFillRule fill_rule);

/* In place. */
void nox_region_offset(NoxRegion *region, ilvoint dx, ilvoint dy);
void nox_region_shrink(NoxRegion *region, ilvoint dx, ilvoint dy);

NoxRegion *nox_region_union_with_rect(NoxRegion *region, NoxRectangle *rectangle);
NoxRegion *nox_regions_intersect(NoxRegion *source1, NoxRegion *source2);
NoxRegion *nox_regions_union(NoxRegion *source1, NoxRegion *source2);
NoxRegion *nox_regions_subtract(NoxRegion *source1, NoxRegion *source2);
NoxRegion *nox_regions_xor(NoxRegion *source1, NoxRegion *source2);

ILVO_END_DECLS

#endif /* NOX_REGION_H */
