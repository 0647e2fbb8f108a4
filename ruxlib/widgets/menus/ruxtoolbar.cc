// The tool bar.  Buttons all take the largest requested button size, widget
// elements keep their own size, and spaces take a fixed length along the bar;
// across the bar everything is centred.
#include "ruxlib/widgets/menus/ruxtoolbar.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/widgets/basic/ruxbox.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxradiobutton.h"
#include "ruxlib/widgets/basic/ruxtogglebutton.h"
#include "ruxlib/widgets/basic/ruxvbox.h"
#include "ruxlib/widgets/menus/ruxmenuprivate.h"

namespace {

// Lays out a row or column of elements held in one ordered list, where the type in each record
// decides how it is measured, painted and freed. The append, prepend and insert functions all end
// in rux_toolbar_insert_element, which builds the record and parents its widget.
// toolbar_size_request stores the largest button size, which allocation and the lines in spaces
// rely on, so it has to run before them. Orientation and style change through signals whose class
// handlers do the work. Spaces are records without a widget, so code that walks the list must
// allow for that.
enum { ORIENTATION_CHANGED, STYLE_CHANGED, LAST_SIGNAL };
// Signal ids indexed by the enum above, filled in once when the class is initialised.
ilvouint toolbar_signals[LAST_SIGNAL];
RuxObjectClass *parent_class = nullptr;

// A space also remembers where it was placed, to paint its line there.
struct ToolbarSpace {
  // Has to stay the first member: the list stores its address, which is cast back to ToolbarSpace
  // when the type is RUX_TOOLBAR_CHILD_SPACE.
  RuxToolbarChild child;
  // Top left corner, written by toolbar_size_allocate and read by paint_space_line.
  ilvoint x, y;
};

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxToolbar *as_toolbar(ilvopointer object) { return static_cast<RuxToolbar *>(object); }
RuxToolbarChild *as_child(ilvopointer data) { return static_cast<RuxToolbarChild *>(data); }
ilvoint border_of(RuxToolbar *toolbar) { return ilvoint(toolbar->container.border_width); }

// These types share the common button size, get their widget from make_button and follow the style
// and relief settings. Other elements are left as the caller made them.
bool is_button(RuxToolbarChildType type) {
  return type == RUX_TOOLBAR_CHILD_BUTTON || type == RUX_TOOLBAR_CHILD_TOGGLEBUTTON ||
         type == RUX_TOOLBAR_CHILD_RADIOBUTTON;
}
bool horizontal(RuxToolbar *toolbar) {
  return toolbar->orientation == RUX_ORIENTATION_HORIZONTAL;
}

void set_visible(RuxWidget *widget, bool visible) {
  // A button made without an icon or a text has a null pointer here. Nothing is called when the
  // widget is already as wanted.
  if (!widget || bool(RUX_WIDGET_VISIBLE(widget)) == visible) return;
  if (visible)
    rux_widget_show(widget);
  else
    rux_widget_hide(widget);
}

void paint_space_line(RuxToolbar *toolbar, NoxRectangle *area, ToolbarSpace *space) {
  if (toolbar->space_style != RUX_TOOLBAR_SPACE_LINE) return;
  RuxWidget *widget = as_widget(toolbar);
  RuxStyleClass *k = widget->style->klass;
  // The line runs across the bar from 3/10 to 7/10 of the button size and sits in the middle of
  // the space. For buttons 40 high and a space at y = 10 it goes from 22 to 38; a space 5 wide
  // with thickness 1 puts it 2 pixels in. Multiplying before dividing keeps the fraction from
  // being cut to 0.
  if (horizontal(toolbar))
    rux_paint_vline(widget->style, widget->window, RuxStateType(widget->state), area, widget,
                    "toolbar", space->y + toolbar->button_max_height * 3 / 10,
                    space->y + toolbar->button_max_height * 7 / 10,
                    space->x + (toolbar->space_size - k->xthickness) / 2);
  else
    rux_paint_hline(widget->style, widget->window, RuxStateType(widget->state), area, widget,
                    "toolbar", space->x + toolbar->button_max_width * 3 / 10,
                    space->x + toolbar->button_max_width * 7 / 10,
                    space->y + (toolbar->space_size - k->ythickness) / 2);
}

void toolbar_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (object));
  RuxToolbar *toolbar = as_toolbar(object);
  // Cleared after the unref, so that a second destroy does not release the same reference twice.
  if (toolbar->tooltips) {
    rux_object_unref(reinterpret_cast<RuxObject *>(toolbar->tooltips));
    toolbar->tooltips = nullptr;
  }
  // The list is taken out of the toolbar before any widget is destroyed. Code that reaches the
  // toolbar meanwhile, such as a handler on a dying widget, then finds it empty and not a list
  // whose records are being deleted.
  IlvoList *children = toolbar->children;
  toolbar->children = nullptr;
  toolbar->num_children = 0;
  for (IlvoList *l = children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    if (child->widget) {
      RuxObject *widget_object = reinterpret_cast<RuxObject *>(child->widget);
      // Unparenting can drop the last reference; this temporary one keeps the widget alive until
      // it has been destroyed.
      rux_object_ref(widget_object);
      rux_widget_unparent(child->widget);
      rux_object_destroy(widget_object);
      rux_object_unref(widget_object);
    }
    // A record has to be deleted as the type it was allocated with, and a space was allocated as
    // the larger ToolbarSpace.
    if (child->type == RUX_TOOLBAR_CHILD_SPACE)
      delete reinterpret_cast<ToolbarSpace *>(child);
    else
      delete child;
  }
  ilvo_list_free(children);
  parent_class->destroy(object);
}

void toolbar_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (widget));
  // The toolbar has no window of its own to show, so being mapped is just this flag plus the
  // mapping of its visible elements.
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *l = as_toolbar(widget)->children; l; l = l->next) {
    RuxWidget *child = as_child(l->data)->widget;
    if (child && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
}

void toolbar_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *l = as_toolbar(widget)->children; l; l = l->next) {
    // Mirrors toolbar_map: spaces have no widget, and hidden elements are passed over.
    RuxWidget *child = as_child(l->data)->widget;
    if (child && RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_MAPPED(child)) rux_widget_unmap(child);
  }
}

void toolbar_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxToolbar *toolbar = as_toolbar(widget);
  for (IlvoList *l = toolbar->children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    // A space has a line to paint but no widget, the others the reverse, so each record takes one
    // of the two paths.
    if (child->type == RUX_TOOLBAR_CHILD_SPACE)
      paint_space_line(toolbar, area, reinterpret_cast<ToolbarSpace *>(child));
    else
      rux_menu_draw_child(child->widget, area);
  }
}

ilvoint toolbar_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TOOLBAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  RuxToolbar *toolbar = as_toolbar(widget);
  for (IlvoList *l = toolbar->children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    // The same split as in toolbar_draw, with the event passed on so that each child can handle
    // its own part.
    if (child->type == RUX_TOOLBAR_CHILD_SPACE)
      paint_space_line(toolbar, &event->area, reinterpret_cast<ToolbarSpace *>(child));
    else
      rux_menu_expose_child(child->widget, event);
  }
  return FALSE;
}

// Lengths add up along the bar, while the largest size counts across it. A horizontal bar with
// border 2, three buttons of at most 40x30, a 100x24 widget and a 5 pixel space asks for 4 + 120 +
// 100 + 5 = 229 by 4 + 30 = 34.
void toolbar_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxToolbar *toolbar = as_toolbar(widget);
  const bool horiz = horizontal(toolbar);
  ilvoint width = 2 * border_of(toolbar), height = width;
  ilvoint buttons = 0, button_w = 0, button_h = 0, widget_w = 0, widget_h = 0;
  for (IlvoList *l = toolbar->children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    if (child->type == RUX_TOOLBAR_CHILD_SPACE) {
      (horiz ? width : height) += toolbar->space_size;
      continue;
    }
    // Hidden elements take no room, and a hidden button does not affect the common button size
    // either.
    if (!RUX_WIDGET_VISIBLE(child->widget)) continue;
    RuxRequisition r;
    rux_widget_size_request(child->widget, &r);
    if (is_button(child->type)) {
      // Buttons are only counted here, because their common size is not known until all of them
      // have been asked.
      ++buttons;
      button_w = std::max(button_w, ilvoint(r.width));
      button_h = std::max(button_h, ilvoint(r.height));
    } else {
      (horiz ? width : height) += horiz ? r.width : r.height;
      widget_w = std::max(widget_w, ilvoint(r.width));
      widget_h = std::max(widget_h, ilvoint(r.height));
    }
  }
  if (horiz) {
    width += buttons * button_w;
    height += std::max(button_h, widget_h);
  } else {
    width += std::max(button_w, widget_w);
    height += buttons * button_h;
  }
  // Kept for toolbar_size_allocate and paint_space_line. With no visible button both are 0, and
  // the lines in spaces shrink to nothing.
  toolbar->button_max_width = button_w;
  toolbar->button_max_height = button_h;
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
}

void toolbar_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  RuxToolbar *toolbar = as_toolbar(widget);
  const bool horiz = horizontal(toolbar);
  const ilvoint ax = allocation->x, ay = allocation->y;
  const ilvoint aw = allocation->width, ah = allocation->height;
  // Positions include the allocation's own origin, since a widget without a window shares its
  // parent's coordinates.
  ilvoint pos = (horiz ? ax : ay) + border_of(toolbar);
  // Places an element of the given size at the running position, centred
  // across the bar, and moves the position past it.
  auto place = [&](ilvoint w, ilvoint h, ilvoint *x, ilvoint *y) {
    *x = horiz ? pos : ax + (aw - w) / 2;
    *y = horiz ? ay + (ah - h) / 2 : pos;
    // Only the length along the bar moves the position; the size across it merely affects the
    // centring above.
    pos += horiz ? w : h;
  };
  for (IlvoList *l = toolbar->children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    ilvoint x, y;
    if (child->type == RUX_TOOLBAR_CHILD_SPACE) {
      auto *space = reinterpret_cast<ToolbarSpace *>(child);
      ilvoint along = toolbar->space_size;
      // Across the bar a space takes the button size, so it is centred just like the buttons and
      // its line matches them: in a bar 34 high with 30 pixel buttons it starts 2 pixels down.
      place(horiz ? along : toolbar->button_max_width, horiz ? toolbar->button_max_height : along,
            &space->x, &space->y);
      continue;
    }
    if (!RUX_WIDGET_VISIBLE(child->widget)) continue;
    // A button gets the common size whatever it asked for itself; the other widgets replace it
    // with their own request below.
    ilvoint w = toolbar->button_max_width, h = toolbar->button_max_height;
    if (!is_button(child->type)) {
      RuxRequisition r;
      // Reads the request of the child without starting another round of measuring.
      rux_widget_get_child_requisition(child->widget, &r);
      w = r.width;
      h = r.height;
    }
    place(w, h, &x, &y);
    // The allocation's sizes are unsigned, so a negative value is raised to 0 before the
    // conversion.
    RuxAllocation a = {ilvoint16(x), ilvoint16(y), ilvouint16(std::max(w, 0)),
                       ilvouint16(std::max(h, 0))};
    rux_widget_size_allocate(child->widget, &a);
  }
}

void toolbar_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (container));
  ilvo_return_if_fail(widget != NULL);
  // Generic container code can only append, and such an element has no tooltip.
  rux_toolbar_append_widget(as_toolbar(container), widget, NULL, NULL);
}

// Takes out the record whose widget is given and frees it; a widget that is not in the toolbar is
// ignored. Spaces cannot be removed this way, as they have no widget to name them by.
void toolbar_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (container));
  ilvo_return_if_fail(widget != NULL);
  RuxToolbar *toolbar = as_toolbar(container);
  for (IlvoList *l = toolbar->children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    if (child->type == RUX_TOOLBAR_CHILD_SPACE || child->widget != widget) continue;
    // Read before unparenting, which may free the widget.
    const bool was_visible = RUX_WIDGET_VISIBLE(widget);
    rux_widget_unparent(widget);
    // The link is taken out and freed by hand since the loop already has it. Returning straight
    // after is what permits this, because l is no longer valid.
    toolbar->children = ilvo_list_remove_link(toolbar->children, l);
    ilvo_list_free(l);
    delete child;
    --toolbar->num_children;
    // Taking out a hidden element changes no sizes, so no resize is queued for it.
    if (was_visible && RUX_WIDGET_VISIBLE(as_widget(toolbar)))
      rux_widget_queue_resize(as_widget(toolbar));
    return;
  }
}

void toolbar_forall(RuxContainer *container, ilvoboolean, RuxCallback callback,
                    ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (container));
  ilvo_return_if_fail(callback != NULL);
  // The callback may remove the element it is given.
  for (IlvoList *l = as_toolbar(container)->children; l;) {
    RuxToolbarChild *child = as_child(l->data);
    l = l->next;
    // Spaces are passed over: there is no widget to hand to the callback.
    if (child->widget) callback(child->widget, data);
  }
}

// Class handler of "orientation_changed", reached through rux_toolbar_set_orientation. Only the
// field and a resize are needed, because the layout functions look at the orientation each time
// they run.
void toolbar_real_orientation_changed(RuxToolbar *toolbar, RuxOrientation orientation) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  if (toolbar->orientation == orientation) return;
  toolbar->orientation = orientation;
  rux_widget_queue_resize(as_widget(toolbar));
}

void toolbar_real_style_changed(RuxToolbar *toolbar, RuxToolbarStyle style) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  // A repeated style ends here; otherwise each call would walk all buttons and queue a resize.
  if (toolbar->style == style) return;
  toolbar->style = style;
  for (IlvoList *l = toolbar->children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    if (!is_button(child->type)) continue;
    // ICONS leaves only the icon showing, TEXT only the label, and the remaining style both.
    // Elements added by rux_toolbar_append_widget are not touched.
    set_visible(child->icon, style != RUX_TOOLBAR_TEXT);
    set_visible(child->label, style != RUX_TOOLBAR_ICONS);
  }
  // Showing or hiding a label changes what the buttons request, and with it the common button
  // size.
  rux_widget_queue_resize(as_widget(toolbar));
}

void toolbar_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *toolbar_class = static_cast<RuxToolbarClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_CONTAINER));
  RuxType type = object_class->type;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxToolbarClass, field)
  // RUX_RUN_FIRST makes the class handler run before connected ones, so those already see the new
  // orientation in the toolbar. Style changes work the same way.
  toolbar_signals[ORIENTATION_CHANGED] =
      rux_signal_new("orientation_changed", RUX_RUN_FIRST, type, SLOT(orientation_changed),
                     rux_marshal_none__int, RUX_TYPE_NONE, 1, RUX_TYPE_INT);
  toolbar_signals[STYLE_CHANGED] =
      rux_signal_new("style_changed", RUX_RUN_FIRST, type, SLOT(style_changed),
                     rux_marshal_none__int, RUX_TYPE_NONE, 1, RUX_TYPE_INT);
#undef SLOT
  rux_object_class_add_signals(object_class, toolbar_signals, LAST_SIGNAL);
  object_class->destroy = toolbar_destroy;
  widget_class->map = toolbar_map;
  widget_class->unmap = toolbar_unmap;
  widget_class->draw = toolbar_draw;
  widget_class->expose_event = toolbar_expose;
  widget_class->size_request = toolbar_size_request;
  widget_class->size_allocate = toolbar_size_allocate;
  container_class->add = toolbar_add;
  container_class->remove = toolbar_remove;
  container_class->forall = toolbar_forall;
  // Drops the focus handling inherited from the container class; make_button also takes
  // RUX_CAN_FOCUS away from each button.
  container_class->focus = nullptr;
  toolbar_class->orientation_changed = toolbar_real_orientation_changed;
  toolbar_class->style_changed = toolbar_real_style_changed;
}

void toolbar_init(ilvopointer object, ilvopointer) {
  RuxToolbar *toolbar = as_toolbar(object);
  // Without a window the toolbar paints into its parent's and its elements are placed in those
  // coordinates.
  RUX_WIDGET_SET_FLAGS(as_widget(object), RUX_NO_WINDOW);
  RUX_WIDGET_UNSET_FLAGS(as_widget(object), RUX_CAN_FOCUS);
  toolbar->space_size = 5;
  toolbar->space_style = RUX_TOOLBAR_SPACE_EMPTY;
  toolbar->relief = RUX_RELIEF_NORMAL;
  toolbar->tooltips = rux_tooltips_new();
  // A new tooltips object starts with a floating reference. Taking one and then sinking the
  // floating one leaves the toolbar with a single reference of its own, which toolbar_destroy
  // releases.
  rux_object_ref(reinterpret_cast<RuxObject *>(toolbar->tooltips));
  rux_object_sink(reinterpret_cast<RuxObject *>(toolbar->tooltips));
}

// Makes the button of a button element: an icon above a text in a box.
RuxWidget *make_button(RuxToolbar *toolbar, RuxToolbarChild *child, RuxWidget *group,
                       const ilvochar *text, RuxWidget *icon, RuxSignalFunc callback,
                       ilvopointer user_data) {
  RuxWidget *button;
  if (child->type == RUX_TOOLBAR_CHILD_BUTTON) {
    button = rux_button_new();
  } else if (child->type == RUX_TOOLBAR_CHILD_TOGGLEBUTTON) {
    button = rux_toggle_button_new();
    // With the mode off the button is drawn as an ordinary one that stays pressed in, without a
    // separate check mark. The radio button below is treated alike.
    rux_toggle_button_set_mode(RUX_TOGGLE_BUTTON(button), FALSE);
  } else {
    // The group is given as any radio button already in it; null starts a new group.
    button = rux_radio_button_new(group ? rux_radio_button_group(RUX_RADIO_BUTTON(group)) : NULL);
    rux_toggle_button_set_mode(RUX_TOGGLE_BUTTON(button), FALSE);
  }
  rux_button_set_relief(RUX_BUTTON(button), toolbar->relief);
  RUX_WIDGET_UNSET_FLAGS(button, RUX_CAN_FOCUS);
  // Toggle and radio buttons report through "clicked" too, so the callback also runs when one is
  // switched off.
  if (callback)
    rux_signal_connect(reinterpret_cast<RuxObject *>(button), "clicked", callback, user_data);
  RuxWidget *vbox = rux_vbox_new(FALSE, 0);
  rux_container_add(RUX_CONTAINER(button), vbox);
  rux_widget_show(vbox);
  if (text) {
    child->label = rux_label_new(text);
    // Packing from the end fills the box from the bottom up: the label goes in first and ends up
    // lowest, with the icon above it.
    rux_box_pack_end(RUX_BOX(vbox), child->label, FALSE, FALSE, 0);
    // Follows the same rule as toolbar_real_style_changed. The label is made even when the style
    // hides it, so that a later change of style can show it.
    if (toolbar->style != RUX_TOOLBAR_ICONS) rux_widget_show(child->label);
  }
  if (icon) {
    // Stored in the record for the same purpose; an icon that is not wanted now still goes into
    // the box.
    child->icon = icon;
    rux_box_pack_end(RUX_BOX(vbox), icon, FALSE, FALSE, 0);
    if (toolbar->style != RUX_TOOLBAR_TEXT) rux_widget_show(icon);
  }
  rux_widget_show(button);
  return button;
}

}  // namespace

RuxType rux_toolbar_get_type(void) {
  // The type is registered on the first call, and later calls return the stored id.
  static RuxType toolbar_type = 0;
  if (!toolbar_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxToolbar";
    info.object_size = sizeof(RuxToolbar);
    info.class_size = sizeof(RuxToolbarClass);
    info.class_init_func = toolbar_class_init;
    info.object_init_func = toolbar_init;
    toolbar_type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return toolbar_type;
}

RuxWidget *rux_toolbar_new(RuxOrientation orientation, RuxToolbarStyle style) {
  RuxWidget *widget = rux_widget_new(rux_toolbar_get_type(), NULL);
  // Written directly and not through the setters: there are no elements to adapt yet, and no
  // signal is emitted for the starting values.
  as_toolbar(widget)->orientation = orientation;
  as_toolbar(widget)->style = style;
  return widget;
}

// What widget means depends on the type: the element itself for RUX_TOOLBAR_CHILD_WIDGET, a member
// of the group to join or null for a radio button, and null for all others. The text, icon and
// callback matter only for button types. Returns the widget now in the toolbar, which is null for
// a space and when a check fails.
RuxWidget *rux_toolbar_insert_element(RuxToolbar *toolbar, RuxToolbarChildType type,
                                      RuxWidget *widget, const ilvochar *text,
                                      const ilvochar *tooltip_text,
                                      const ilvochar *tooltip_private_text, RuxWidget *icon,
                                      RuxSignalFunc callback, ilvopointer user_data,
                                      ilvoint position) {
  ilvo_return_val_if_fail(toolbar != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_TOOLBAR (toolbar), NULL);
  // Relies on the order of the enumerators, with the space first and the plain widget last.
  ilvo_return_val_if_fail(type >= RUX_TOOLBAR_CHILD_SPACE && type <= RUX_TOOLBAR_CHILD_WIDGET,
                          NULL);
  if (type == RUX_TOOLBAR_CHILD_WIDGET) {
    ilvo_return_val_if_fail(widget != NULL, NULL);
    ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  } else if (type == RUX_TOOLBAR_CHILD_RADIOBUTTON) {
    if (widget) ilvo_return_val_if_fail(RUX_IS_RADIO_BUTTON (widget), NULL);
  } else {
    ilvo_return_val_if_fail(widget == NULL, NULL);
  }
  // The braces zero the record, so widget, icon and label are null unless set below. For a space
  // the address of the first member is taken, which equals that of the whole ToolbarSpace.
  RuxToolbarChild *child =
      type == RUX_TOOLBAR_CHILD_SPACE ? &(new ToolbarSpace{})->child : new RuxToolbarChild{};
  child->type = type;
  if (is_button(type))
    child->widget = make_button(toolbar, child, widget, text, icon, callback, user_data);
  else if (type == RUX_TOOLBAR_CHILD_WIDGET)
    child->widget = widget;
  // A space has nothing for a tooltip to belong to, so its text would be ignored.
  if (child->widget && tooltip_text)
    rux_tooltips_set_tip(toolbar->tooltips, child->widget, tooltip_text, tooltip_private_text);
  // The position counts every record, spaces and hidden elements included.
  toolbar->children = ilvo_list_insert(toolbar->children, child, position);
  ++toolbar->num_children;
  RuxWidget *self = as_widget(toolbar);
  if (child->widget) {
    // Comes after the record is in the list; toolbar_remove and toolbar_destroy undo it by
    // unparenting.
    rux_widget_set_parent(child->widget, self);
    if (RUX_WIDGET_VISIBLE(self)) {
      // A toolbar that is already on the screen has been realized and mapped before this element
      // came, so the element catches up here. Realizing comes first, as mapping needs what it
      // creates.
      if (RUX_WIDGET_REALIZED(self) && !RUX_WIDGET_REALIZED(child->widget))
        rux_widget_realize(child->widget);
      if (RUX_WIDGET_MAPPED(self) && !RUX_WIDGET_MAPPED(child->widget))
        rux_widget_map(child->widget);
    }
  }
  // A space takes up room at once, whereas a hidden widget changes nothing until it is shown.
  if (RUX_WIDGET_VISIBLE(self) && (!child->widget || RUX_WIDGET_VISIBLE(child->widget)))
    rux_widget_queue_resize(self);
  return child->widget;
}

RuxWidget *rux_toolbar_append_element(RuxToolbar *toolbar, RuxToolbarChildType type,
                                      RuxWidget *widget, const ilvochar *text,
                                      const ilvochar *tooltip_text,
                                      const ilvochar *tooltip_private_text, RuxWidget *icon,
                                      RuxSignalFunc callback, ilvopointer user_data) {
  // Checked here as well as in the insert function, because num_children is read from the toolbar
  // before that function is entered.
  ilvo_return_val_if_fail(toolbar != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_TOOLBAR (toolbar), NULL);
  // The number of records is the position just past the last one.
  return rux_toolbar_insert_element(toolbar, type, widget, text, tooltip_text,
                                    tooltip_private_text, icon, callback, user_data,
                                    toolbar->num_children);
}

RuxWidget *rux_toolbar_prepend_element(RuxToolbar *toolbar, RuxToolbarChildType type,
                                       RuxWidget *widget, const ilvochar *text,
                                       const ilvochar *tooltip_text,
                                       const ilvochar *tooltip_private_text, RuxWidget *icon,
                                       RuxSignalFunc callback, ilvopointer user_data) {
  // Reads nothing from the toolbar itself, so the checks in rux_toolbar_insert_element are enough.
  return rux_toolbar_insert_element(toolbar, type, widget, text, tooltip_text,
                                    tooltip_private_text, icon, callback, user_data, 0);
}

RuxWidget *rux_toolbar_append_item(RuxToolbar *toolbar, const ilvochar *text,
                                   const ilvochar *tooltip_text,
                                   const ilvochar *tooltip_private_text, RuxWidget *icon,
                                   RuxSignalFunc callback, ilvopointer user_data) {
  // An item is a plain button, for which the widget argument has to be null.
  return rux_toolbar_append_element(toolbar, RUX_TOOLBAR_CHILD_BUTTON, NULL, text, tooltip_text,
                                    tooltip_private_text, icon, callback, user_data);
}

RuxWidget *rux_toolbar_prepend_item(RuxToolbar *toolbar, const ilvochar *text,
                                    const ilvochar *tooltip_text,
                                    const ilvochar *tooltip_private_text, RuxWidget *icon,
                                    RuxSignalFunc callback, ilvopointer user_data) {
  return rux_toolbar_insert_element(toolbar, RUX_TOOLBAR_CHILD_BUTTON, NULL, text, tooltip_text,
                                    tooltip_private_text, icon, callback, user_data, 0);
}

RuxWidget *rux_toolbar_insert_item(RuxToolbar *toolbar, const ilvochar *text,
                                   const ilvochar *tooltip_text,
                                   const ilvochar *tooltip_private_text, RuxWidget *icon,
                                   RuxSignalFunc callback, ilvopointer user_data,
                                   ilvoint position) {
  return rux_toolbar_insert_element(toolbar, RUX_TOOLBAR_CHILD_BUTTON, NULL, text, tooltip_text,
                                    tooltip_private_text, icon, callback, user_data, position);
}

void rux_toolbar_append_space(RuxToolbar *toolbar) {
  // The call returns null for a space, so there is no result to pass on.
  rux_toolbar_append_element(toolbar, RUX_TOOLBAR_CHILD_SPACE, NULL, NULL, NULL, NULL, NULL,
                             NULL, NULL);
}

void rux_toolbar_prepend_space(RuxToolbar *toolbar) { rux_toolbar_insert_space(toolbar, 0); }

void rux_toolbar_insert_space(RuxToolbar *toolbar, ilvoint position) {
  rux_toolbar_insert_element(toolbar, RUX_TOOLBAR_CHILD_SPACE, NULL, NULL, NULL, NULL, NULL, NULL,
                             NULL, position);
}

void rux_toolbar_append_widget(RuxToolbar *toolbar, RuxWidget *widget,
                               const ilvochar *tooltip_text,
                               const ilvochar *tooltip_private_text) {
  // The tooltip is the only extra a caller's widget can have; text, icon and callback would be
  // ignored for this type.
  rux_toolbar_append_element(toolbar, RUX_TOOLBAR_CHILD_WIDGET, widget, NULL, tooltip_text,
                             tooltip_private_text, NULL, NULL, NULL);
}

void rux_toolbar_prepend_widget(RuxToolbar *toolbar, RuxWidget *widget,
                                const ilvochar *tooltip_text,
                                const ilvochar *tooltip_private_text) {
  rux_toolbar_insert_widget(toolbar, widget, tooltip_text, tooltip_private_text, 0);
}

void rux_toolbar_insert_widget(RuxToolbar *toolbar, RuxWidget *widget,
                               const ilvochar *tooltip_text,
                               const ilvochar *tooltip_private_text, ilvoint position) {
  rux_toolbar_insert_element(toolbar, RUX_TOOLBAR_CHILD_WIDGET, widget, NULL, tooltip_text,
                             tooltip_private_text, NULL, NULL, NULL, position);
}

// Only emits the signal; comparing and storing are left to toolbar_real_orientation_changed.
// Connected handlers therefore run even when the orientation is the one already set.
void rux_toolbar_set_orientation(RuxToolbar *toolbar, RuxOrientation orientation) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  rux_signal_emit(reinterpret_cast<RuxObject *>(toolbar), toolbar_signals[ORIENTATION_CHANGED],
                  int(orientation));
}

void rux_toolbar_set_style(RuxToolbar *toolbar, RuxToolbarStyle style) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  // A value out of range would equal neither TEXT nor ICONS, and the class handler would then show
  // both parts.
  ilvo_return_if_fail(style >= RUX_TOOLBAR_ICONS && style <= RUX_TOOLBAR_BOTH);
  rux_signal_emit(reinterpret_cast<RuxObject *>(toolbar), toolbar_signals[STYLE_CHANGED],
                  int(style));
}

void rux_toolbar_set_space_size(RuxToolbar *toolbar, ilvoint space_size) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  if (toolbar->space_size == space_size) return;
  toolbar->space_size = space_size;
  // The size counts once for each space in the request, so the toolbar's own length changes with
  // it.
  rux_widget_queue_resize(as_widget(toolbar));
}

void rux_toolbar_set_space_style(RuxToolbar *toolbar, RuxToolbarSpaceStyle space_style) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  // The style decides only whether paint_space_line draws; the length of the spaces stays the
  // same.
  if (toolbar->space_style == space_style) return;
  toolbar->space_style = space_style;
  rux_widget_queue_resize(as_widget(toolbar));
}

// Switches the toolbar's whole set of tooltips at once; the texts given to the elements are not
// removed.
void rux_toolbar_set_tooltips(RuxToolbar *toolbar, ilvoint enable) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  if (enable)
    rux_tooltips_enable(toolbar->tooltips);
  else
    rux_tooltips_disable(toolbar->tooltips);
}

void rux_toolbar_set_button_relief(RuxToolbar *toolbar, RuxReliefStyle relief) {
  ilvo_return_if_fail(toolbar != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLBAR (toolbar));
  if (toolbar->relief == relief) return;
  // Stored as well as applied to the existing buttons, because make_button reads it for buttons
  // added later.
  toolbar->relief = relief;
  for (IlvoList *l = toolbar->children; l; l = l->next) {
    RuxToolbarChild *child = as_child(l->data);
    if (is_button(child->type)) rux_button_set_relief(RUX_BUTTON(child->widget), relief);
  }
  rux_widget_queue_resize(as_widget(toolbar));
}

RuxReliefStyle rux_toolbar_get_button_relief(RuxToolbar *toolbar) {
  // A failed check yields the same value that toolbar_init sets, so a caller cannot tell the two
  // apart.
  ilvo_return_val_if_fail(toolbar != NULL, RUX_RELIEF_NORMAL);
  ilvo_return_val_if_fail(RUX_IS_TOOLBAR (toolbar), RUX_RELIEF_NORMAL);
  return toolbar->relief;
}
