// The frame's painting, which the aspect frame shares with the area it
// draws its border around in place of the allocation.
#pragma once

#include "ruxlib/widgets/basic/ruxframe.h"

// Paints the border and the label of a frame whose border surrounds
// `around` (the allocation, for a plain frame), clipped to the area.
void rux_frame_paint_around(RuxWidget *widget, NoxRectangle *area, const RuxAllocation &around);
// The frame's draw and expose, painting around that area.
void rux_frame_draw_around(RuxWidget *widget, NoxRectangle *area, const RuxAllocation &around);
ilvoint rux_frame_expose_around(RuxWidget *widget, NoxEventExpose *event,
                                const RuxAllocation &around);
