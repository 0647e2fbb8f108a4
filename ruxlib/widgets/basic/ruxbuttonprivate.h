// What the push button shares with the toggle buttons built on it.
#pragma once

#include "ruxlib/widgets/basic/ruxbutton.h"

// Paints a button-look button into its own window; the area is in that
// window's coordinates.
using RuxButtonPaint = void (*)(RuxWidget *widget, NoxRectangle *area);

// The bevel, the default frame and the focus line of a button-look button
// with the given shadow and details.
void rux_button_paint_with(RuxWidget *widget, NoxRectangle *area, RuxShadowType shadow,
                           const ilvochar *default_detail, const ilvochar *detail);
// Draw (area in the parent window's coordinates) and expose of a
// button-look button with its own paint.
void rux_button_draw_with(RuxWidget *widget, NoxRectangle *area, RuxButtonPaint paint);
ilvoint rux_button_expose_with(RuxWidget *widget, NoxEventExpose *event, RuxButtonPaint paint);
// The attributes of the button's window at its allocation inside the
// border, listening to the widget's events and the button's own.
void rux_button_window_attributes(RuxWidget *widget, NoxWindowAttr *attributes);
// Hands a copy of an exposure, cut to the child, to a windowless child.
void rux_button_expose_child(RuxWidget *child, NoxEventExpose *event);
// Sets the widget state when it differs.
void rux_button_change_state(RuxWidget *widget, RuxStateType state);
