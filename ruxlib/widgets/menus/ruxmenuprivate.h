// What the menu widgets share inside the library.  Not installed.
#pragma once

#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/core/ruxwidget.h"

// Draws the part of the area that meets the child.
inline void rux_menu_draw_child(RuxWidget *child, NoxRectangle *area) {
  NoxRectangle child_area;
  if (child && rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
}

// Hands a windowless child a copy of the expose event cut to it.
inline void rux_menu_expose_child(RuxWidget *child, NoxEventExpose *event) {
  if (!child || !RUX_WIDGET_NO_WINDOW(child)) return;
  NoxEventExpose child_event = *event;
  if (rux_widget_intersect(child, &event->area, &child_event.area))
    rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
}

// The thicknesses of the widget's style and its container border.
struct RuxMenuFrame {
  ilvoint border, xt, yt;
};
inline RuxMenuFrame rux_menu_frame(RuxWidget *widget) {
  return {ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width),
          ilvoint(widget->style->klass->xthickness), ilvoint(widget->style->klass->ythickness)};
}

// Container callbacks that show or hide a whole subtree.
inline void rux_menu_show_all_callback(RuxWidget *widget, ilvopointer) {
  rux_widget_show_all(widget);
}
inline void rux_menu_hide_all_callback(RuxWidget *widget, ilvopointer) {
  rux_widget_hide_all(widget);
}
