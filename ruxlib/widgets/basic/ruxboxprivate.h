// The line layout the horizontal and the vertical box share: the same
// request and allocation along either axis.
#pragma once

#include "ruxlib/widgets/basic/ruxbox.h"

enum class RuxBoxAxis { HORIZONTAL, VERTICAL };

void rux_box_request_along(RuxBox *box, RuxRequisition *requisition, RuxBoxAxis axis);
void rux_box_allocate_along(RuxBox *box, RuxAllocation *allocation, RuxBoxAxis axis);
