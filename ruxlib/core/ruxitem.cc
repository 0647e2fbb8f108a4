// The item base: its signals, its own window and the crossing events it
// hands to its parent.
#include "ruxlib/core/ruxitem.h"
#include "ruxlib/core/ruxmiscprivate.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"

namespace {

// Registers a bin with a window of its own and three signals without arguments. Class set-up fills
// a table of signal ids, and the public functions check their argument and then emit through that
// table, using these constants as indexes. Mapping, realizing and pointer crossings are overridden
// too, and crossings are passed up to the parent. No selected state is stored here: what a
// selection means is left to class handlers of derived types and to connected handlers.
enum { SELECT, DESELECT, TOGGLE, LAST_SIGNAL };

// Filled by item_class_init, so the ids are there by the time an instance exists to emit on.
ilvouint item_signals[LAST_SIGNAL];

RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }

void item_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM (widget));
  RuxBin *bin = reinterpret_cast<RuxBin *>(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  // The child is mapped before the window is shown, so the item does not appear first without it.
  // After item_unmap the child is still flagged as mapped, and this test then skips it.
  if (bin->child && RUX_WIDGET_VISIBLE(bin->child) && !RUX_WIDGET_MAPPED(bin->child))
    rux_widget_map(bin->child);
  nox_window_show(widget->window);
}

// The child stays mapped inside the hidden window.
void item_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  nox_window_hide(widget->window);
}

void item_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM (widget));
  rux_misc_realize_child_window(widget, NOX_POINTER_MOTION_MASK | NOX_BUTTON_PRESS_MASK |
                                            NOX_BUTTON_RELEASE_MASK | NOX_ENTER_NOTIFY_MASK |
                                            NOX_LEAVE_NOTIFY_MASK);
  // Needs the window, so it has to follow the call that realizes it.
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
}

// Containers such as lists track the pointer through their items.
ilvoint item_crossing(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // Dispatch gives enter and leave events to one widget and does not propagate them, so without
  // this call the parent would not hear of them. The event goes up unchanged, its window still the
  // item's, which lets the parent tell which item was crossed.
  return widget->parent ? rux_widget_event(widget->parent, reinterpret_cast<NoxEvent *>(event))
                        : FALSE;
}

void item_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *item_class = static_cast<RuxItemClass *>(klass);
  RuxType type = object_class->type;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxItemClass, field)
  item_signals[SELECT] = rux_signal_new("select", RUX_RUN_FIRST, type, SLOT(select),
                                        rux_marshal_none__none, RUX_TYPE_NONE, 0);
  item_signals[DESELECT] = rux_signal_new("deselect", RUX_RUN_FIRST, type, SLOT(deselect),
                                          rux_marshal_none__none, RUX_TYPE_NONE, 0);
  item_signals[TOGGLE] = rux_signal_new("toggle", RUX_RUN_FIRST, type, SLOT(toggle),
                                        rux_marshal_none__none, RUX_TYPE_NONE, 0);
#undef SLOT
  rux_object_class_add_signals(object_class, item_signals, LAST_SIGNAL);
  // Has to follow the creation of "toggle", since it copies the id from the table.
  widget_class->activate_signal = item_signals[TOGGLE];
  widget_class->map = item_map;
  widget_class->unmap = item_unmap;
  widget_class->realize = item_realize;
  widget_class->enter_notify_event = item_crossing;
  widget_class->leave_notify_event = item_crossing;
  item_class->select = nullptr;
  item_class->deselect = nullptr;
  item_class->toggle = nullptr;
}

void item_init(ilvopointer object, ilvopointer) {
  // Cleared at creation because item_realize gives each item its own window.
  RUX_WIDGET_UNSET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
}

// Takes one of the enumeration constants, not a signal id.
void emit(RuxItem *item, int signal) { rux_signal_emit(as_object(item), item_signals[signal]); }

}  // namespace

RuxType rux_item_get_type(void) {
  static RuxType item_type = 0;
  if (!item_type) {
    RuxTypeInfo item_info = {};
    item_info.type_name = "RuxItem";
    item_info.object_size = sizeof(RuxItem);
    item_info.class_size = sizeof(RuxItemClass);
    item_info.class_init_func = item_class_init;
    item_info.object_init_func = item_init;
    item_type = rux_type_unique(RUX_TYPE_BIN, &item_info);
  }
  return item_type;
}

// Calling this twice emits twice, as nothing records that the item is already selected.
void rux_item_select(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM (item));
  emit(item, SELECT);
}

void rux_item_deselect(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM (item));
  emit(item, DESELECT);
}

// Emits the same signal as activation, and does not itself emit "select" or "deselect".
void rux_item_toggle(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_ITEM (item));
  emit(item, TOGGLE);
}
