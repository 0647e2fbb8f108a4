// What the widget needs of the container's resize bookkeeping beyond the
// public calls.  Not installed.
#pragma once

#include "ruxlib/core/ruxcontainer.h"

// Takes the widget and its descendants off the container's list of widgets
// waiting for a resize, clearing their RESIZE_NEEDED flag; a list that this
// empties lets go of its clearing handler.
void rux_container_forget_resize_widgets_within(RuxContainer *container, RuxWidget *widget);
