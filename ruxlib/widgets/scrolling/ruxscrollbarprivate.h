// What the horizontal and vertical scroll bars share with their base: the
// class operations and the fixed size request of one orientation.
#pragma once

#include "ruxlib/widgets/scrolling/ruxscrollbar.h"

// Fills the object, widget and range operations of a scroll-bar subclass;
// the object operations serve its "adjustment" argument (id 1).
void rux_scrollbar_orientation_class_init(RuxScrollbarClass *klass, bool vertical);
// Sets the requisition, which no size request changes later.
void rux_scrollbar_orientation_init(RuxScrollbar *scrollbar, bool vertical);
