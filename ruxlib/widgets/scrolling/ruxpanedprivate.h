// What the horizontal and vertical paneds share with their base.
#pragma once

#include "ruxlib/widgets/scrolling/ruxpaned.h"

// Fills the sizing, drawing and dragging operations of one axis.
void rux_paned_orientation_class_init(RuxPanedClass *klass, bool vertical);
