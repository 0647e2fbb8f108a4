// The widget's internal operations shared between its sources.  Not
// installed.
#pragma once

#include "ruxlib/core/ruxwidget.h"

// The default "grab_focus" handler (ruxwidgetevent.cc).
void rux_widget_real_grab_focus(RuxWidget *focus_widget);
