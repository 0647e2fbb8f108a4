// What the horizontal and vertical rulers share with their base: the
// ticks, the marker and the pointer tracking of one orientation.
#pragma once

#include "ruxlib/widgets/scrolling/ruxruler.h"

// Fills the motion handler and the ruler operations of a subclass.
void rux_ruler_orientation_class_init(RuxRulerClass *klass, bool vertical);
// Sets the requisition: the 14-pixel strip and the style's frame.
void rux_ruler_orientation_init(RuxRuler *ruler, bool vertical);
