// The widget's internal operations shared between its sources.  Not
// installed.
#pragma once

#include "ruxlib/core/ruxwidget.h"

// The default "grab_focus" handler (ruxwidgetevent.cc).
void rux_widget_real_grab_focus(RuxWidget *focus_widget);

// Attaches the style to the widget's window.  The window's colour map or
// depth may call for another record of the style; the widget then holds
// its one reference on that record instead.
void rux_widget_attach_style(RuxWidget *widget);
