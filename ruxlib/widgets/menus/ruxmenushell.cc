// The menu shell: item list, selection, menu mode and the event handlers
// that let a chain of shells (bar, menu, submenu) act as one unit.
#include "ruxlib/widgets/menus/ruxmenushell.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxbindings.h"
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmiscprivate.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"

namespace {

// Indexes into shell_signals; LAST_SIGNAL is both the array size and the count handed to the
// object class, so new signals go before it.
enum { DEACTIVATE, SELECTION_DONE, MOVE_CURRENT, ACTIVATE_CURRENT, CANCEL, LAST_SIGNAL };

ilvouint shell_signals[LAST_SIGNAL];

// A release this soon after the pop-up is the end of the click that opened it.
constexpr ilvouint32 kClickTime = 500;

constexpr ilvouint kKeyEscape = 0xff1b, kKeyReturn = 0xff0d, kKeySpace = 0x20;

// These casts check nothing at run time. They rely on the base record being the first member, and
// on the caller having tested the type or taken the pointer from a list that holds such objects.
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxMenuShell *as_shell(ilvopointer object) { return static_cast<RuxMenuShell *>(object); }
// Reads the class of the actual object, so a value or handler set by a derived class is the one
// found.
RuxMenuShellClass *class_of(RuxMenuShell *shell) {
  return reinterpret_cast<RuxMenuShellClass *>(RUX_OBJECT(shell)->klass);
}
RuxMenuItem *as_item(RuxWidget *widget) { return reinterpret_cast<RuxMenuItem *>(widget); }

void emit(RuxMenuShell *shell, int signal) {
  rux_signal_emit(RUX_OBJECT(shell), shell_signals[signal]);
}

// Leaves menu mode first and reports the end of the selection second, the same order that
// rux_menu_shell_activate_item keeps around the item's own handlers.
void close_chain(RuxMenuShell *shell) {
  rux_menu_shell_deactivate(shell);
  emit(shell, SELECTION_DONE);
}

ilvoint forward_to_parent(RuxMenuShell *shell, NoxEvent *event) {
  return shell->parent_menu_shell ? rux_widget_event(shell->parent_menu_shell, event) : FALSE;
}

// Climbs from the child's shell through the shells that opened it. With a bar that opened a menu,
// an item of the menu belongs to both the menu and the bar, while an item of the bar does not
// belong to the menu.
bool is_item(RuxMenuShell *shell, RuxWidget *child) {
  RuxWidget *parent = child->parent;
  while (parent && RUX_IS_MENU_SHELL(parent)) {
    if (parent == as_widget(shell)) return true;
    parent = as_shell(parent)->parent_menu_shell;
  }
  return false;
}

// The item under the event, when it belongs to this shell or its submenus.
RuxWidget *get_item(RuxMenuShell *shell, NoxEvent *event) {
  // The event may land on a widget inside the item, such as its label, so the search climbs to the
  // nearest enclosing menu item.
  RuxWidget *widget = rux_get_event_widget(event);
  while (widget && !RUX_IS_MENU_ITEM(widget)) widget = widget->parent;
  return widget && is_item(shell, widget) ? widget : nullptr;
}

void shell_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *l = as_shell(widget)->children; l; l = l->next) {
    RuxWidget *child = as_widget(l->data);
    if (RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
  // The window is shown after the children are mapped, so it comes up with its items in place.
  nox_window_show(widget->window);
}

void shell_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (widget));
  // The mask names the events that the handlers below serve; a handler for another kind of event
  // needs its bit here too.
  rux_misc_realize_child_window(widget, NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                                            NOX_KEY_PRESS_MASK | NOX_ENTER_NOTIFY_MASK |
                                            NOX_LEAVE_NOTIFY_MASK);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
}

// A press travels up to the shell that has no parent, and that one starts or continues menu mode
// for the chain. There the press opens menu mode, resumes it when no button is held, or, with
// another button still held, closes the menus if it hit the shell itself and is swallowed
// otherwise.
ilvoint shell_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU_SHELL (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->type != NOX_BUTTON_PRESS) return FALSE;
  RuxMenuShell *shell = as_shell(widget);
  NoxEvent *any = reinterpret_cast<NoxEvent *>(event);
  if (shell->parent_menu_shell) return rux_widget_event(shell->parent_menu_shell, any);
  if (!shell->active) {
    // The grab and have_grab are set together, because real_deactivate removes the grab on the
    // strength of that flag.
    rux_grab_add(widget);
    shell->active = TRUE;
    shell->have_grab = TRUE;
    // The field is two bits wide, hence the mask; buttons 1 to 3 keep their number and 0 stands
    // for no button held. The release handler compares against the same masked value.
    shell->button = event->button & 3;
  } else if (shell->button == 0) {
    shell->button = event->button & 3;
  } else {
    if (rux_get_event_widget(any) == widget) close_chain(shell);
    return TRUE;
  }
  RuxWidget *item = get_item(shell, any);
  // get_item also accepts items of open submenus, so the parent test keeps this shell from
  // selecting an item it does not hold. Leaving out the current item avoids a needless deselect
  // and select, which would disturb its open submenu.
  if (item && RUX_WIDGET_IS_SENSITIVE(item) && item->parent == widget &&
      item != shell->active_menu_item)
    rux_menu_shell_select_item(shell, item);
  return TRUE;
}

// Decides whether a release chooses an item, leaves the menus open or closes them. A late release
// on the selected, sensitive item activates it if it has no submenu; a late release elsewhere
// climbs the chain, and the top shell closes the menus unless its own selected item was hit.
ilvoint shell_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU_SHELL (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxMenuShell *shell = as_shell(widget);
  if (!shell->active) return TRUE;
  NoxEvent *any = reinterpret_cast<NoxEvent *>(event);
  // A release of a button other than the remembered one chooses nothing: this shell forgets its
  // button and lets its parent do its own check.
  if (shell->button && shell->button != (event->button & 3)) {
    shell->button = 0;
    forward_to_parent(shell, any);
    return TRUE;
  }
  shell->button = 0;
  RuxWidget *item = get_item(shell, any);
  bool keep = true;
  // Unsigned 32-bit subtraction stays right when the clock wraps: opened at 4294967200 and
  // released at 400, the difference is 496, still within the click. A difference of exactly 500
  // counts as the click too.
  if (ilvouint32(event->time - shell->activate_time) > kClickTime) {
    keep = false;
    if (item && item == shell->active_menu_item && RUX_WIDGET_IS_SENSITIVE(item)) {
      // An item with a submenu is not activated here; control falls to the test below, which keeps
      // the menus open.
      if (!as_item(item)->submenu) {
        rux_menu_shell_activate_item(shell, item, TRUE);
        return TRUE;
      }
    } else if (shell->parent_menu_shell) {
      shell->active = TRUE;
      // The parent repeats the whole test with its own activate_time and selected item, so a
      // release over an item further up the chain can still choose it.
      rux_widget_event(shell->parent_menu_shell, any);
      return TRUE;
    }
  }
  // The menus stay open without a held button, so the next leave event from an item is to be
  // swallowed once; otherwise it could clear the selection.
  if (keep || (item && item == shell->active_menu_item))
    shell->ignore_leave = TRUE;
  else
    close_chain(shell);
  return TRUE;
}

// Selects the item the pointer enters if it sits directly in this shell. Other sensitive targets
// go to the parent, so dragging from an open menu back over the bar lets the bar change its
// selection.
ilvoint shell_enter_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU_SHELL (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxMenuShell *shell = as_shell(widget);
  if (!shell->active || shell->ignore_enter) return TRUE;
  NoxEvent *any = reinterpret_cast<NoxEvent *>(event);
  RuxWidget *target = rux_get_event_widget(any);
  if (!target || !RUX_WIDGET_IS_SENSITIVE(target)) return TRUE;
  if (target->parent == widget && target != shell->active_menu_item &&
      RUX_IS_MENU_ITEM(target)) {
    // An inferior crossing means the pointer came back from a child window of the item and had
    // never left it. A prelit item is already highlighted.
    if (event->detail != NOX_NOTIFY_INFERIOR && target->state != RUX_STATE_PRELIGHT)
      rux_menu_shell_select_item(shell, target);
  } else {
    forward_to_parent(shell, any);
  }
  return TRUE;
}

ilvoint shell_leave_notify(RuxWidget *widget, NoxEventCrossing *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU_SHELL (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_VISIBLE(widget)) return TRUE;
  RuxMenuShell *shell = as_shell(widget);
  NoxEvent *any = reinterpret_cast<NoxEvent *>(event);
  RuxWidget *target = rux_get_event_widget(any);
  if (!target || !RUX_IS_MENU_ITEM(target)) return TRUE;
  // The flag is spent before sensitivity is looked at, so leaving an insensitive item uses it up
  // as well.
  if (shell->ignore_leave) {
    shell->ignore_leave = FALSE;
    return TRUE;
  }
  if (!RUX_WIDGET_IS_SENSITIVE(target)) return TRUE;
  // An active item with a submenu stays selected so the pointer can travel
  // into the submenu.
  if (target == shell->active_menu_item && !as_item(target)->submenu) {
    // Moving into a child window of the item is not a real leave, and an item in the normal state
    // has no highlight to clear.
    if (event->detail != NOX_NOTIFY_INFERIOR && target->state != RUX_STATE_NORMAL)
      rux_menu_shell_deselect(shell);
  } else {
    forward_to_parent(shell, any);
  }
  return TRUE;
}

ilvoint shell_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU_SHELL (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxMenuShell *shell = as_shell(widget);
  // A submenu with nothing selected lets the shell that opened it handle the key, so the arrow
  // keys go on working there until the user steps into the submenu.
  if (!shell->active_menu_item && shell->parent_menu_shell)
    return rux_widget_event(shell->parent_menu_shell, reinterpret_cast<NoxEvent *>(event));
  NoxModifierType mods = NoxModifierType(event->state);
  // Bindings come before accelerators: a key bound by the class, such as Escape, does not reach an
  // accelerator on the same key.
  if (rux_bindings_activate(RUX_OBJECT(widget), event->keyval, mods)) return TRUE;
  return rux_accel_groups_activate(RUX_OBJECT(widget), event->keyval, mods);
}

void shell_add(RuxContainer *container, RuxWidget *widget) {
  rux_menu_shell_append(as_shell(container), widget);
}

void shell_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (container));
  ilvo_return_if_fail(widget != NULL);
  RuxMenuShell *shell = as_shell(container);
  // A widget that is not directly in this shell's list is ignored, including an item of one of its
  // submenus.
  if (!ilvo_list_find(shell->children, widget)) return;
  // A selected item going away is deselected first, so that its highlight
  // and its open submenu (and that submenu's place on the grab stack) go
  // with it.
  if (shell->active_menu_item == widget) rux_menu_shell_deselect(shell);
  // Visibility is read while the shell still holds the child; nothing touches the widget after the
  // unparent. A hidden child took up no room, so its removal needs no resize.
  bool was_visible = RUX_WIDGET_VISIBLE(widget);
  shell->children = ilvo_list_remove(shell->children, widget);
  rux_widget_unparent(widget);
  if (was_visible) rux_widget_queue_resize(as_widget(container));
}

void shell_forall(RuxContainer *container, ilvoboolean, RuxCallback callback,
                  ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (container));
  ilvo_return_if_fail(callback != NULL);
  for (IlvoList *l = as_shell(container)->children; l;) {
    RuxWidget *child = as_widget(l->data);
    // The next cell is fetched before the callback runs, so the callback may remove the current
    // child and free its cell.
    l = l->next;
    callback(child, data);
  }
}

RuxType shell_child_type(RuxContainer *) { return RUX_TYPE_MENU_ITEM; }

void real_deactivate(RuxMenuShell *shell) {
  ilvo_return_if_fail(shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (shell));
  // A second deactivate on an idle shell does nothing, and because the flag drops before the
  // clean-up starts, a nested call made during it returns here as well.
  if (!shell->active) return;
  shell->active = FALSE;
  shell->button = 0;
  if (shell->active_menu_item) {
    rux_menu_item_deselect(as_item(shell->active_menu_item));
    shell->active_menu_item = nullptr;
  }
  // Undoes just what was taken: have_grab stands for the toolkit grab, have_xgrab for the pointer
  // and keyboard grabs as a pair. The flags are cleared before the release calls.
  if (shell->have_grab) {
    shell->have_grab = FALSE;
    rux_grab_remove(as_widget(shell));
  }
  if (shell->have_xgrab) {
    shell->have_xgrab = FALSE;
    nox_pointer_ungrab(0);
    nox_keyboard_ungrab(0);
  }
}

// Selects the next (distance > 0) or previous visible, sensitive item,
// wrapping round the list.
void move_selected(RuxMenuShell *shell, int distance) {
  if (!shell->active_menu_item) return;
  IlvoList *start = ilvo_list_find(shell->children, shell->active_menu_item);
  if (!start) return;
  IlvoList *cell = start;
  for (;;) {
    cell = distance > 0 ? (cell->next ? cell->next : shell->children)
                        : (cell->prev ? cell->prev : ilvo_list_last(shell->children));
    // Back at the start, no other item qualifies and the selection stays as it was. With A, B and
    // C where B is insensitive and A is selected, a step forward skips B and takes C; the next
    // step wraps to A.
    if (cell == start) return;
    RuxWidget *child = as_widget(cell->data);
    if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_IS_SENSITIVE(child)) {
      rux_menu_shell_select_item(shell, child);
      return;
    }
  }
}

ilvouint placement_of(RuxWidget *shell) { return class_of(as_shell(shell))->submenu_placement; }

// Compares placements to tell a step within nested menus from a step along the bar: a parent with
// a different placement is laid out the other way, so leaving this shell moves the parent's
// selection.
void real_move_current(RuxMenuShell *shell, RuxMenuDirectionType direction) {
  ilvo_return_if_fail(shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (shell));
  RuxWidget *self = as_widget(shell);
  RuxWidget *parent = shell->parent_menu_shell;
  bool had_active = shell->active_menu_item != nullptr;
  switch (direction) {
    case RUX_MENU_DIR_PARENT:
      if (!parent) break;
      // In the same-placement case, clearing the selection here is enough to go back, since
      // shell_key_press then passes further keys to the parent.
      if (placement_of(parent) != placement_of(self))
        move_selected(as_shell(parent), -1);
      else
        rux_menu_shell_deselect(shell);
      break;
    case RUX_MENU_DIR_CHILD: {
      RuxWidget *active = shell->active_menu_item;
      RuxWidget *submenu = active ? as_item(active)->submenu : nullptr;
      // An item without a child draws as a separator and is not entered. An empty submenu leaves
      // the selection where it is.
      if (active && reinterpret_cast<RuxBin *>(active)->child && submenu) {
        IlvoList *first = as_shell(submenu)->children;
        if (first) rux_menu_shell_select_item(as_shell(submenu), as_widget(first->data));
        break;
      }
      // With a submenu inside a menu inside a bar, where the bar alone has another placement, the
      // climb from the submenu passes the menu and stops at the bar, whose selection moves on by
      // one. Without such a shell the key has no effect.
      while (parent && placement_of(parent) == placement_of(self))
        parent = as_shell(parent)->parent_menu_shell;
      if (parent) move_selected(as_shell(parent), 1);
      break;
    }
    case RUX_MENU_DIR_NEXT:
      move_selected(shell, 1);
      // move_selected needs a current item to start from, so with no selection at entry the first
      // item is taken; going backwards, the last.
      if (!had_active && !shell->active_menu_item && shell->children)
        rux_menu_shell_select_item(shell, as_widget(shell->children->data));
      break;
    case RUX_MENU_DIR_PREV:
      move_selected(shell, -1);
      if (!had_active && !shell->active_menu_item && shell->children)
        rux_menu_shell_select_item(shell, as_widget(ilvo_list_last(shell->children)->data));
      break;
  }
}

void real_activate_current(RuxMenuShell *shell, ilvoboolean force_hide) {
  ilvo_return_if_fail(shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (shell));
  RuxWidget *item = shell->active_menu_item;
  // An item with a submenu was already activated when it was selected, so the key leaves it alone.
  if (item && RUX_WIDGET_IS_SENSITIVE(item) && !as_item(item)->submenu)
    rux_menu_shell_activate_item(shell, item, force_hide);
}

void real_cancel(RuxMenuShell *shell) {
  ilvo_return_if_fail(shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (shell));
  // Cancelling also emits selection-done, so code waiting for the menus to finish hears of it even
  // though no item was activated.
  close_chain(shell);
}

void add_bindings(ilvopointer klass) {
  RuxBindingSet *set = rux_binding_set_by_class(klass);
  const NoxModifierType none = NoxModifierType(0);
  rux_binding_entry_add_signal(set, kKeyEscape, none, "cancel", 0);
  // The argument is force_hide: Return closes the menus whatever the item's class says, while
  // Space leaves that to hide_on_activate.
  rux_binding_entry_add_signal(set, kKeyReturn, none, "activate_current", 1, RUX_TYPE_BOOL, TRUE);
  rux_binding_entry_add_signal(set, kKeySpace, none, "activate_current", 1, RUX_TYPE_BOOL,
                               FALSE);
}

// Bindings name signals by string, so the names here and in add_bindings must match. The
// key-driven signals run last, letting connected handlers go before the class one; the action flag
// marks them as open to emission from outside, as bindings do.
void shell_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *shell_class = static_cast<RuxMenuShellClass *>(klass);
  RuxType type = object_class->type;
  const ilvouint action_last = RUX_RUN_LAST | RUX_RUN_ACTION;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxMenuShellClass, field)
  shell_signals[DEACTIVATE] = rux_signal_new("deactivate", RUX_RUN_FIRST, type, SLOT(deactivate),
                                             rux_marshal_none__none, RUX_TYPE_NONE, 0);
  shell_signals[SELECTION_DONE] =
      rux_signal_new("selection-done", RUX_RUN_FIRST, type, SLOT(selection_done),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  shell_signals[MOVE_CURRENT] =
      rux_signal_new("move_current", action_last, type, SLOT(move_current),
                     rux_marshal_none__int, RUX_TYPE_NONE, 1, RUX_TYPE_MENU_DIRECTION_TYPE);
  shell_signals[ACTIVATE_CURRENT] =
      rux_signal_new("activate_current", action_last, type, SLOT(activate_current),
                     rux_marshal_none__bool, RUX_TYPE_NONE, 1, RUX_TYPE_BOOL);
  shell_signals[CANCEL] = rux_signal_new("cancel", action_last, type, SLOT(cancel),
                                         rux_marshal_none__none, RUX_TYPE_NONE, 0);
#undef SLOT
  rux_object_class_add_signals(object_class, shell_signals, LAST_SIGNAL);
  widget_class->map = shell_map;
  widget_class->realize = shell_realize;
  widget_class->button_press_event = shell_button_press;
  widget_class->button_release_event = shell_button_release;
  widget_class->key_press_event = shell_key_press;
  widget_class->enter_notify_event = shell_enter_notify;
  widget_class->leave_notify_event = shell_leave_notify;
  container_class->add = shell_add;
  container_class->remove = shell_remove;
  container_class->forall = shell_forall;
  container_class->child_type = shell_child_type;
  // Just a default: a derived class can set its own placement, and class_of will find it.
  shell_class->submenu_placement = RUX_TOP_BOTTOM;
  shell_class->deactivate = real_deactivate;
  shell_class->selection_done = nullptr;
  shell_class->move_current = real_move_current;
  shell_class->activate_current = real_activate_current;
  shell_class->cancel = real_cancel;
  add_bindings(klass);
}

}  // namespace

RuxType rux_menu_shell_get_type(void) {
  static RuxType shell_type = 0;
  // Zero marks the type as not yet registered; later calls return the cached id.
  if (!shell_type) {
    RuxTypeInfo shell_info = {};
    shell_info.type_name = "RuxMenuShell";
    shell_info.object_size = sizeof(RuxMenuShell);
    shell_info.class_size = sizeof(RuxMenuShellClass);
    shell_info.class_init_func = shell_class_init;
    shell_type = rux_type_unique(RUX_TYPE_CONTAINER, &shell_info);
  }
  return shell_type;
}

void rux_menu_shell_append(RuxMenuShell *menu_shell, RuxWidget *child) {
  rux_menu_shell_insert(menu_shell, child, -1);
}

void rux_menu_shell_prepend(RuxMenuShell *menu_shell, RuxWidget *child) {
  rux_menu_shell_insert(menu_shell, child, 0);
}

// Position 0 puts the child first and -1 puts it last, as the two wrappers above use it.
void rux_menu_shell_insert(RuxMenuShell *menu_shell, RuxWidget *child, ilvoint position) {
  ilvo_return_if_fail(menu_shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (menu_shell));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (child));
  RuxWidget *shell = as_widget(menu_shell);
  // The parent link comes before realizing, because a child's window is made inside its parent's,
  // and realizing comes before mapping. The child thus catches up with a shell already on screen.
  rux_widget_set_parent(child, shell);
  if (RUX_WIDGET_VISIBLE(shell)) {
    if (RUX_WIDGET_REALIZED(shell) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(shell) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
  menu_shell->children = ilvo_list_insert(menu_shell->children, child, position);
  if (RUX_WIDGET_VISIBLE(shell)) rux_widget_queue_resize(shell);
}

void rux_menu_shell_deactivate(RuxMenuShell *menu_shell) {
  ilvo_return_if_fail(menu_shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (menu_shell));
  // The work is done by the class handler, real_deactivate unless a derived class replaces it.
  emit(menu_shell, DEACTIVATE);
}

void rux_menu_shell_select_item(RuxMenuShell *menu_shell, RuxWidget *menu_item) {
  ilvo_return_if_fail(menu_shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (menu_shell));
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  // Runs even if the same item is selected again, so the old highlight and submenu are put away
  // before anything is set up.
  rux_menu_shell_deselect(menu_shell);
  menu_shell->active_menu_item = menu_item;
  // Placement must be known before the item is selected and activated, as those steps open the
  // submenu.
  rux_menu_item_set_placement(as_item(menu_item),
                              RuxSubmenuPlacement(class_of(menu_shell)->submenu_placement));
  rux_menu_item_select(as_item(menu_item));
  if (as_item(menu_item)->submenu) rux_widget_activate(menu_item);
}

void rux_menu_shell_deselect(RuxMenuShell *menu_shell) {
  ilvo_return_if_fail(menu_shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (menu_shell));
  if (!menu_shell->active_menu_item) return;
  RuxWidget *item = menu_shell->active_menu_item;
  // The field is cleared before the item is told, so code that runs during its deselection sees a
  // shell with no selection.
  menu_shell->active_menu_item = nullptr;
  rux_menu_item_deselect(as_item(item));
}

void rux_menu_shell_activate_item(RuxMenuShell *menu_shell, RuxWidget *menu_item,
                                  ilvoboolean force_deactivate) {
  ilvo_return_if_fail(menu_shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_SHELL (menu_shell));
  ilvo_return_if_fail(menu_item != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (menu_item));
  auto *item_class = reinterpret_cast<RuxMenuItemClass *>(RUX_OBJECT(menu_item)->klass);
  bool deactivate = force_deactivate || item_class->hide_on_activate;
  // The menus disappear before the item's handlers run.
  if (deactivate) {
    rux_menu_shell_deactivate(menu_shell);
    // Pushes the queued window requests out, so the menus leave the screen even if the item's
    // handler takes long.
    nox_flush();
  }
  // Item handlers may destroy the menu; the references keep the item alive through its activation
  // and the shell through the last signal.
  rux_widget_ref(as_widget(menu_shell));
  rux_widget_ref(menu_item);
  rux_widget_activate(menu_item);
  rux_widget_unref(menu_item);
  // If the menus stayed open, the selection is still going on and no end is reported.
  if (deactivate) emit(menu_shell, SELECTION_DONE);
  rux_widget_unref(as_widget(menu_shell));
}
