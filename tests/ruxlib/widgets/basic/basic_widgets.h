// Shared helpers for the basic-widget tests: a windowless leaf that asks
// for a fixed size, and disposal of floating widgets.
#pragma once

#include <gtest/gtest.h>

#include "ruxlib/core/toolkit_child.h"

namespace basictest {

struct FixedLeaf {
  RuxWidget widget;
  RuxRequisition want;
};

inline void fixed_leaf_request(RuxWidget *widget, RuxRequisition *requisition) {
  *requisition = reinterpret_cast<FixedLeaf *>(widget)->want;
}

inline void fixed_leaf_class_init(ilvopointer klass) {
  static_cast<RuxWidgetClass *>(klass)->size_request = fixed_leaf_request;
}

inline void fixed_leaf_init(ilvopointer object, ilvopointer) {
  RUX_WIDGET_SET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
}

inline RuxType fixed_leaf_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "FixedLeaf";
    info.object_size = sizeof(FixedLeaf);
    info.class_size = sizeof(RuxWidgetClass);
    info.class_init_func = fixed_leaf_class_init;
    info.object_init_func = fixed_leaf_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

// A shown windowless widget that asks for width x height.
inline RuxWidget *fixed_leaf(int width, int height) {
  auto *leaf = static_cast<FixedLeaf *>(rux_type_new(fixed_leaf_get_type()));
  leaf->want = {ilvoint16(width), ilvoint16(height)};
  rux_widget_show(&leaf->widget);
  return &leaf->widget;
}

// Destroys a widget that may still be floating.
inline void discard(RuxWidget *widget) {
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

inline RuxRequisition request(RuxWidget *widget) {
  RuxRequisition requisition;
  rux_widget_size_request(widget, &requisition);
  return requisition;
}

}  // namespace basictest
