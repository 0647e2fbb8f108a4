// Small widgets for the show, size and redraw tests.
//
// TestLeaf has an X window of its own, created by its "realize" at its
// allocation inside the parent's window (or the root), and asks for the
// size in its "want" field.  TestBox is a container with its own window;
// it maps its visible children and may hold one internal child, visited
// only by forall.  A windowless widget is a plain RuxWidget with
// RUX_NO_WINDOW set.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "toolkit_child.h"

namespace showtest {

struct TestLeaf {
  RuxWidget widget;
  RuxRequisition want;
};

// Creates the widget's own window; shared by both test classes.
inline void realize_own_window(RuxWidget *widget) {
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes{};
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = widget->allocation.width;
  attributes.height = widget->allocation.height;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = widget->parent ? NOX_WINDOW_CHILD : NOX_WINDOW_TOPLEVEL;
  attributes.event_mask = NOX_EXPOSURE_MASK;
  NoxWindow *parent = widget->parent ? widget->parent->window : nullptr;
  widget->window = nox_window_new(parent, &attributes, NOX_WA_X | NOX_WA_Y);
  nox_window_set_user_data(widget->window, widget);
  widget->style = rux_style_attach(widget->style, widget->window);
}

inline void leaf_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  *requisition = reinterpret_cast<TestLeaf *>(widget)->want;
}

inline void leaf_class_init(ilvopointer klass) {
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  widget_class->realize = realize_own_window;
  widget_class->size_request = leaf_size_request;
}

inline RuxType test_leaf_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestLeaf";
    info.object_size = sizeof(TestLeaf);
    info.class_size = sizeof(RuxWidgetClass);
    info.class_init_func = leaf_class_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

struct TestBox {
  RuxContainer container;
  IlvoList *children;
  RuxWidget *internal;
};

inline TestBox *box_of(RuxContainer *container) { return reinterpret_cast<TestBox *>(container); }

inline void box_add(RuxContainer *container, RuxWidget *child) {
  rux_widget_set_parent(child, RUX_WIDGET(container));
  box_of(container)->children = ilvo_list_append(box_of(container)->children, child);
}

inline void box_remove(RuxContainer *container, RuxWidget *child) {
  box_of(container)->children = ilvo_list_remove(box_of(container)->children, child);
  rux_widget_unparent(child);
}

inline void box_forall(RuxContainer *container, ilvoboolean internals, RuxCallback callback,
                       ilvopointer data) {
  TestBox *box = box_of(container);
  if (internals && box->internal) callback(box->internal, data);
  for (IlvoList *node = box->children; node;) {
    auto *child = static_cast<RuxWidget *>(node->data);
    node = node->next;
    callback(child, data);
  }
}

inline void map_child(RuxWidget *child, ilvopointer) {
  if (RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
}

inline void box_map(RuxWidget *widget) {
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  rux_container_forall(RUX_CONTAINER(widget), map_child, nullptr);
  nox_window_show(widget->window);
}

inline void box_class_init(ilvopointer klass) {
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  container_class->add = box_add;
  container_class->remove = box_remove;
  container_class->forall = box_forall;
  container_class->parent_class.realize = realize_own_window;
  container_class->parent_class.map = box_map;
}

inline RuxType test_box_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestBox";
    info.object_size = sizeof(TestBox);
    info.class_size = sizeof(RuxContainerClass);
    info.class_init_func = box_class_init;
    type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return type;
}

inline void place(RuxWidget *widget, ilvoint16 x, ilvoint16 y, ilvouint16 width,
                  ilvouint16 height) {
  widget->allocation = {x, y, width, height};
}

inline RuxWidget *new_box(RuxWidget *parent, ilvoint16 x, ilvoint16 y, ilvouint16 width,
                          ilvouint16 height) {
  RuxWidget *box = rux_widget_new(test_box_get_type(), NULL);
  place(box, x, y, width, height);
  if (parent)
    rux_container_add(RUX_CONTAINER(parent), box);
  else
    RUX_WIDGET_SET_FLAGS(box, RUX_TOPLEVEL);
  return box;
}

inline RuxWidget *new_leaf(RuxWidget *parent, ilvoint16 x, ilvoint16 y, ilvouint16 width,
                           ilvouint16 height) {
  RuxWidget *leaf = rux_widget_new(test_leaf_get_type(), NULL);
  place(leaf, x, y, width, height);
  if (parent) rux_container_add(RUX_CONTAINER(parent), leaf);
  return leaf;
}

inline RuxWidget *new_windowless(RuxWidget *parent, ilvoint16 x, ilvoint16 y, ilvouint16 width,
                                 ilvouint16 height) {
  RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
  RUX_WIDGET_SET_FLAGS(widget, RUX_NO_WINDOW);
  place(widget, x, y, width, height);
  if (parent) rux_container_add(RUX_CONTAINER(parent), widget);
  return widget;
}

// Destroys a widget and drops the creator's floating reference; a
// container takes its children with it.
inline void discard(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

inline void run_idles() {
  while (rux_events_pending()) rux_main_iteration_do(FALSE);
}

// The windows below the root, as the X server lists them.
inline int server_window_count() {
  std::FILE *out = popen("xwininfo -root -tree", "r");
  if (!out) return -1;
  int count = 0;
  char line[1024];
  while (std::fgets(line, sizeof line, out))
    if (std::string(line).find("     0x") != std::string::npos) count++;
  pclose(out);
  return count;
}

}  // namespace showtest
