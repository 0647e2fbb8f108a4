// What the misc and the item share inside the library.
#pragma once

#include "ruxlib/core/ruxwidget.h"

// Realizes a widget with a child window of its own at its allocation in
// the parent window, listening to the widget's events and extra_events,
// with the style attached.
void rux_misc_realize_child_window(RuxWidget *widget, ilvoint extra_events);
