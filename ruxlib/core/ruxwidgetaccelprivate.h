// The widget class's accelerator and key slots.  Not installed.
#pragma once

#include "ruxlib/core/ruxwidget.h"

// Fills the widget class's "add-accelerator" and "remove-accelerator"
// slots with the accelerator groups' entry handlers, and its key slots
// with the default key handlers below.
void rux_widget_accel_class_init(RuxWidgetClass *widget_class);

// The default key handlers: an unhandled key goes to the key bindings, a
// release with NOX_RELEASE_MASK added to its state.  TRUE when a binding
// fired.
ilvoint rux_widget_real_key_press_event(RuxWidget *widget, NoxEventKey *event);
ilvoint rux_widget_real_key_release_event(RuxWidget *widget, NoxEventKey *event);
