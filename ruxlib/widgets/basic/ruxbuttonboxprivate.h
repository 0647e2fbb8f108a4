// The cell layout the horizontal and the vertical button box share: the
// same request and allocation along either axis, with each subclass's own
// defaults.
#pragma once

#include "ruxlib/widgets/basic/ruxboxprivate.h"
#include "ruxlib/widgets/basic/ruxbuttonbox.h"

// The subclass's fall-backs for the settings a box leaves at default.
struct RuxButtonBoxDefaults {
  ilvoint spacing;
  RuxButtonBoxStyle layout;
};

void rux_button_box_request_along(RuxButtonBox *box, RuxRequisition *requisition,
                                  RuxBoxAxis axis, const RuxButtonBoxDefaults &defaults);
void rux_button_box_allocate_along(RuxButtonBox *box, RuxAllocation *allocation,
                                   RuxBoxAxis axis, const RuxButtonBoxDefaults &defaults);
