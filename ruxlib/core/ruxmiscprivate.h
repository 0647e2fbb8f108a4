// What the misc and the item share inside the library.
#pragma once

#include "ruxlib/core/ruxwidget.h"

// Realizes a widget with a child window of its own at its allocation in
// the parent window, listening to the widget's events and extra_events,
// with the style attached.
void rux_misc_realize_child_window(RuxWidget *widget, ilvoint extra_events);

// Attaches the style to the widget's window.  The window's colour map or
// depth may call for another record of the style; the widget then holds
// its one reference on that record, since the style's list of records
// keeps only the reference it was made with.
void rux_misc_attach_style(RuxWidget *widget);
