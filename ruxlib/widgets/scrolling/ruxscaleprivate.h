// What the horizontal and vertical scales share with their base: the
// class operations of one orientation and the adjustment argument.
#pragma once

#include "ruxlib/widgets/scrolling/ruxscale.h"

// Fills the widget, range and scale operations of a scale subclass.
void rux_scale_orientation_class_init(RuxScaleClass *klass, bool vertical);
// The "adjustment" construction argument of both subclasses.
void rux_scale_set_adjustment_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id);
void rux_scale_get_adjustment_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id);
