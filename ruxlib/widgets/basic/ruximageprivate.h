// Where the image and pixmap widgets put their picture.
#pragma once

#include "ruxlib/core/ruxmisc.h"

// The corner at which the misc alignment places the picture in the
// allocation.  The picture's size is the requisition less the padding, so
// at alignment 0 it starts at the allocation's corner: the padding only
// enlarges the request.
inline NoxPoint rux_image_place(RuxMisc *misc) {
  const RuxWidget &widget = misc->widget;
  const RuxAllocation &allocation = widget.allocation;
  auto along = [](ilvoint start, ilvoint size, ilvoint requested, ilvoint pad, double align) {
    return ilvoint(start * (1.0 - align) + (start + size - (requested - 2 * pad)) * align + 0.5);
  };
  NoxPoint corner;
  corner.x = ilvoint16(
      along(allocation.x, allocation.width, widget.requisition.width, misc->xpad, misc->xalign));
  corner.y = ilvoint16(
      along(allocation.y, allocation.height, widget.requisition.height, misc->ypad, misc->yalign));
  return corner;
}
