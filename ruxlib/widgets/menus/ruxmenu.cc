// The pop-up menu: its pop-up and tear-off windows, attachment to its
// owner, placement, the grabs that hold a chain of open menus, and
// accelerator editing while it is up.
#include "ruxlib/widgets/menus/ruxmenu.h"

#include <algorithm>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxbindings.h"
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmiscprivate.h"
#include "ruxlib/core/ruxwindow.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"
#include "ruxlib/widgets/menus/ruxmenuprivate.h"

namespace {

// Set in menu_class_init to the menu shell class. menu_key_press and menu_destroy chain through
// it, so it has to be in place before a menu exists.
RuxWidgetClass *parent_class = nullptr;

// Object-data keys. Each is used for both storing and reading, so the setter and the getter of a
// value have to share the same constant.
constexpr const char *kAttachDataKey = "rux-menu-attach-data";
constexpr const char *kTitleKey = "rux-menu-title";
constexpr const char *kUlineGroupKey = "RuxMenu-uline-accel-group";

// These are X keysym values. The function keys form one unbroken run, 0xffbe to 0xffe0, which is
// 35 codes, so is_function_key can test them as a range.
constexpr ilvouint kKeyUp = 0xff52, kKeyDown = 0xff54, kKeyLeft = 0xff51, kKeyRight = 0xff53;
constexpr ilvouint kKeyBackSpace = 0xff08, kKeyDelete = 0xffff, kKeyKpDelete = 0xff9f;
constexpr ilvouint kKeyF1 = 0xffbe, kKeyF35 = 0xffe0;

// The record of one attachment. It is stored as object data on the menu, which owns it and frees
// it through free_attach_data; its presence is what marks a menu as attached.
struct AttachData {
  // Borrowed: attaching takes no reference on this widget. The reference runs the other way, with
  // the attachment holding one on the menu.
  RuxWidget *attach_widget;
  RuxMenuDetachFunc detacher;
};

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxMenu *as_menu(ilvopointer object) { return static_cast<RuxMenu *>(object); }
RuxMenuShell *as_shell(ilvopointer object) { return static_cast<RuxMenuShell *>(object); }
RuxMenuItem *as_item(ilvopointer object) { return static_cast<RuxMenuItem *>(object); }
// Null while the menu is not attached; callers use that as the test.
AttachData *attach_data(RuxMenu *menu) {
  return static_cast<AttachData *>(rux_object_get_data(RUX_OBJECT(menu), kAttachDataKey));
}

// Key presses and releases in the menu's windows go to the menu, which has
// no keyboard focus of its own.
ilvoint forward_keys(RuxWidget *window, NoxEvent *event, ilvopointer data) {
  if (event->type != NOX_KEY_PRESS && event->type != NOX_KEY_RELEASE) return FALSE;
  RuxWidget *menu = as_widget(data);
  // Both references last through the dispatch, because a key handler may destroy the menu and,
  // with it, the window that is still delivering this event.
  rux_widget_ref(window);
  rux_widget_ref(menu);
  rux_widget_event(menu, event);
  rux_widget_unref(menu);
  rux_widget_unref(window);
  // Key events are reported as handled whatever the menu made of them, so the window does not
  // process them a second time. Other event types return FALSE above and go on as usual.
  return TRUE;
}

// Moves the menu into another window without losing its floating state.
// The floating mark of a menu attached to nothing stands for the reference
// its window holds (see menu_init), so it is lifted for the move, or the
// new window would sink it and drop that reference; our own reference
// keeps the menu alive while it is out of both windows.
void move_into(RuxMenu *menu, RuxWidget *window, bool reparent) {
  RuxWidget *widget = as_widget(menu);
  bool floating = RUX_OBJECT_FLOATING(menu);
  // Without this reference, removing the menu from its old window could drop the last one before
  // the new window takes its own.
  rux_widget_ref(widget);
  RUX_OBJECT_UNSET_FLAGS(menu, RUX_FLOATING);
  // The reparent path is for a menu that stays on show or returns to its other window. The
  // remove-and-add path takes the menu right out of its parent first, which popup uses after the
  // old window has been given a picture to show.
  if (reparent) {
    rux_widget_reparent(widget, window);
  } else {
    if (widget->parent) rux_container_remove(RUX_CONTAINER(widget->parent), widget);
    rux_container_add(RUX_CONTAINER(window), widget);
  }
  // The mark goes back on so that a later attach can still sink the menu and take over the
  // window's reference.
  if (floating) RUX_OBJECT_SET_FLAGS(menu, RUX_FLOATING);
  rux_widget_unref(widget);
}

// Works out the root-window origin of the menu and moves the window that holds it. The caller must
// have set shell->active, position_func and position_func_data first, since all three decide the
// outcome.
void position(RuxMenu *menu) {
  RuxWidget *widget = as_widget(menu);
  ilvoint x = 0, y = 0;
  nox_window_get_pointer(nullptr, &x, &y, nullptr);
  RuxRequisition requisition;
  // Asked for anew at each placement, as the edge test below needs the current width and height,
  // and items may have changed since the last time.
  rux_widget_size_request(widget, &requisition);
  if (menu->position_func) {
    // A position function gets the pointer position as its starting point and has the last word:
    // its result is not fitted to the screen here.
    menu->position_func(menu, &x, &y, menu->position_func_data);
  } else {
    ilvoint sw = nox_screen_width(), sh = nox_screen_height();
    x -= 2;
    y -= 2;
    // A menu that would run past the right edge is pushed back to end at it. On a screen 1024
    // wide, with the pointer at 1000 and a menu 100 wide, x is 998, 1098 is too far, and x becomes
    // 924. A menu wider than the screen starts at 0, so its beginning stays in view.
    if (x + requisition.width > sw) x = std::max(sw - requisition.width, 0);
    if (y + requisition.height > sh) y = std::max(sh - requisition.height, 0);
  }
  // An active menu is popped up and sits in toplevel; an inactive one is being placed as a
  // torn-off menu. tearoff_window may still be null, hence the test that follows.
  RuxWidget *window = as_shell(menu)->active ? menu->toplevel : menu->tearoff_window;
  if (window) rux_widget_set_uposition(window, x, y);
}

// A widget can be mapped while a window around it is not, so the whole parent chain is checked. X
// refuses a grab on a window that is not viewable.
bool viewable(RuxWidget *widget) {
  for (; widget; widget = widget->parent)
    if (!RUX_WIDGET_MAPPED(widget)) return false;
  return true;
}

// Finds the shell that should hold the grabs by walking from this menu up through
// parent_menu_shell. Each viewable shell replaces the one found before, so the outermost wins: for
// a submenu opened from a menu on a visible menu bar, that is the bar. It must run after the
// pop-up is shown, or a menu with no parent shell would not be viewable yet.
void take_xgrabs(RuxMenu *menu, ilvouint32 activate_time) {
  RuxWidget *grab_shell = nullptr;
  for (RuxWidget *shell = as_widget(menu); shell; shell = as_shell(shell)->parent_menu_shell)
    if (viewable(shell)) grab_shell = shell;
  // When the outermost shell already holds the grabs, the menus opened below it share them and no
  // new grab is made.
  if (!grab_shell || as_shell(grab_shell)->have_xgrab) return;
  NoxCursor *cursor = nox_cursor_new(NOX_ARROW);
  const NoxEventMask mask = NoxEventMask(NOX_POINTER_MOTION_MASK | NOX_BUTTON_PRESS_MASK |
                                         NOX_BUTTON_RELEASE_MASK | NOX_ENTER_NOTIFY_MASK |
                                         NOX_LEAVE_NOTIFY_MASK);
  // A result of 0 means the grab was granted. Owner events are on, so events over this program's
  // own windows are still reported to those windows, and items in any menu of the chain can react.
  if (nox_pointer_grab(grab_shell->window, TRUE, mask, nullptr, cursor, activate_time) == 0) {
    // The two grabs are held together or not at all.
    if (nox_keyboard_grab(grab_shell->window, TRUE, activate_time) == 0)
      as_shell(grab_shell)->have_xgrab = TRUE;
    else
      nox_pointer_ungrab(activate_time);
  }
  // The server keeps the cursor for as long as the grab uses it, so our handle can go whether or
  // not the grab succeeded.
  nox_cursor_destroy(cursor);
}

// Leaves a picture of the torn-off menu in its window while the menu
// itself is away in the pop-up.
void freeze_tearoff_picture(RuxMenu *menu) {
  RuxWidget *widget = as_widget(menu);
  RuxWidget *tearoff = menu->tearoff_window;
  // Both windows must exist: the menu's to copy from and the tear-off window to receive the
  // picture. The call therefore has to come before the menu is moved out.
  if (!widget->window || !tearoff || !tearoff->window) return;
  ilvoint width = widget->requisition.width, height = widget->requisition.height;
  if (width <= 0 || height <= 0) return;
  NoxPixmap *pixmap = nox_pixmap_new(widget->window, width, height, -1);
  NoxGC *gc = nox_gc_new(pixmap);
  // The items draw in child windows. Without this mode the copy would leave them out and show only
  // the menu's background.
  nox_gc_set_subwindow(gc, NOX_INCLUDE_INFERIORS);
  nox_draw_pixmap(pixmap, gc, widget->window, 0, 0, 0, 0, -1, -1);
  nox_gc_unref(gc);
  // The window is about to lose its only child, and with it the size it follows, so the size is
  // fixed to match the picture.
  rux_widget_set_usize(tearoff, width, height);
  nox_window_set_back_pixmap(tearoff->window, pixmap, FALSE);
  nox_pixmap_unref(pixmap);
}

void menu_paint(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  rux_paint_box(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, area, widget,
                "menu", 0, 0, -1, -1);
}

void menu_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (widget));
  rux_misc_realize_child_window(widget, NOX_KEY_PRESS_MASK);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);
  NoxRectangle all = {0, 0, widget->allocation.width, widget->allocation.height};
  menu_paint(widget, &all);
}

void menu_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  menu_paint(widget, area);
  // The items are drawn after the box, which would otherwise paint over them.
  for (IlvoList *l = as_shell(widget)->children; l; l = l->next)
    rux_menu_draw_child(as_widget(l->data), area);
}

ilvoint menu_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  menu_paint(widget, &event->area);
  for (IlvoList *l = as_shell(widget)->children; l; l = l->next)
    rux_menu_expose_child(as_widget(l->data), event);
  return FALSE;
}

// The widest item, the widest toggle column and the widest accelerator column are found separately
// and then added, so the columns line up even when they come from different items. Hidden items
// count for nothing.
void menu_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint width = 0, height = 0;
  ilvouint toggle = 0, accel = 0;
  IlvoList *children = as_shell(widget)->children;
  for (IlvoList *l = children; l; l = l->next) {
    RuxWidget *child = as_widget(l->data);
    if (!RUX_WIDGET_VISIBLE(child)) continue;
    RuxMenuItem *item = as_item(child);
    // Set before the item is asked for its size, so that the request is made with the flag in
    // place.
    item->show_submenu_indicator = TRUE;
    RuxRequisition child_requisition;
    rux_widget_size_request(child, &child_requisition);
    width = std::max(width, ilvoint(child_requisition.width));
    height += child_requisition.height;
    toggle = std::max(toggle, reinterpret_cast<RuxMenuItemClass *>(RUX_OBJECT(child)->klass)
                                  ->toggle_size);
    accel = std::max(accel, ilvouint(item->accelerator_width));
  }
  RuxMenuFrame f = rux_menu_frame(widget);
  // With items 80 and 120 wide, toggle sizes 0 and 12, accelerator widths 0 and 40, f.border 0 and
  // f.xt 2, the width is 120 + 12 + 40 + 4 = 176. Two items 20 high with f.yt 2 give a height of
  // 44.
  requisition->width = ilvoint16(width + ilvoint(toggle + accel) + (f.border + f.xt) * 2);
  requisition->height = ilvoint16(height + (f.border + f.yt) * 2);
  // Every item gets the common toggle size, hidden ones included, so that labels start at the same
  // column.
  for (IlvoList *l = children; l; l = l->next) as_item(l->data)->toggle_size = ilvouint16(toggle);
}

void menu_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  RuxMenuFrame f = rux_menu_frame(widget);
  ilvoint x = f.border + f.xt, y = f.border + f.yt;
  // Never below 1: the values end up in unsigned 16-bit fields, where a negative width would turn
  // into a huge one. An allocation 100 wide with x at 2 leaves 96; one 3 wide gives -1 and so 1.
  ilvoint width = std::max(ilvoint(allocation->width) - 2 * x, 1);
  for (IlvoList *l = as_shell(widget)->children; l; l = l->next) {
    RuxWidget *child = as_widget(l->data);
    if (!RUX_WIDGET_VISIBLE(child)) continue;
    RuxRequisition child_requisition;
    rux_widget_get_child_requisition(child, &child_requisition);
    RuxAllocation child_allocation = {ilvoint16(x), ilvoint16(y), ilvouint16(width),
                                      ilvouint16(child_requisition.height)};
    rux_widget_size_allocate(child, &child_allocation);
    rux_widget_queue_draw(child);
    // Each item gets the height it asked for, stacked from the top. The allocated height is not
    // shared out, and hidden items leave no gap.
    y += child_requisition.height;
  }
}

// Turns pointer motion inside an item's window into a made-up enter event for the menu, so an item
// is picked even if the real enter event was missed or ignored.
ilvoint menu_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxMenuShell *shell = as_shell(widget);
  // popup sets this flag when something other than a click or an enter event opened the menu. The
  // first motion only clears it; selection by pointer starts with the next one.
  if (shell->ignore_enter) {
    shell->ignore_enter = FALSE;
    return FALSE;
  }
  ilvoint width = 0, height = 0;
  nox_window_get_size(event->window, &width, &height);
  // During a grab, motion can be reported relative to a window the pointer has left. Such
  // positions fall outside 0 to width or height and must not select anything.
  if (event->x >= 0 && event->x < width && event->y >= 0 && event->y < height) {
    NoxEvent enter = {};
    enter.crossing.type = NOX_ENTER_NOTIFY;
    enter.crossing.window = event->window;
    enter.crossing.time = event->time;
    enter.crossing.send_event = TRUE;
    rux_widget_event(widget, &enter);
  }
  return FALSE;
}

bool is_function_key(ilvouint keyval) { return keyval >= kKeyF1 && keyval <= kKeyF35; }

// A key pressed over an item gives it that accelerator; BackSpace and the
// delete keys take it away.
ilvoint menu_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // The shell class goes first. A key it handles, such as one bound to moving the selection, stops
  // here and cannot become an accelerator.
  if (parent_class->key_press_event(widget, event)) return TRUE;
  RuxMenu *menu = as_menu(widget);
  ilvouint keyval = event->keyval;
  NoxModifierType mods = NoxModifierType(event->state);
  bool deleting = keyval == kKeyBackSpace || keyval == kKeyDelete || keyval == kKeyKpDelete;
  RuxWidget *item = as_shell(menu)->active_menu_item;
  // Only an item with a child, without a submenu and with unlocked accelerators can be edited. For
  // others the key is still swallowed.
  if (!item || !reinterpret_cast<RuxBin *>(item)->child || as_item(item)->submenu ||
      rux_widget_accelerators_locked(item))
    return TRUE;
  if (!deleting) {
    if (!rux_accelerator_valid(keyval, mods)) return TRUE;
    // When the menu has an underline group, plain keys are left to it: a bare letter is refused,
    // while the same letter with Control, or F5 alone, may be assigned.
    if ((mods & rux_accelerator_get_default_mod_mask()) == 0 &&
        rux_menu_get_uline_accel_group(menu) && !is_function_key(keyval))
      return TRUE;
  }
  RuxAccelGroup *group = menu->accel_group ? menu->accel_group : rux_accel_group_get_default();
  const ilvochar *signal = rux_signal_name(as_item(item)->accelerator_signal);
  // The old accelerator goes before the new one is added, so an item does not gather several. For
  // the delete keys this is the whole job.
  rux_widget_remove_accelerators(item, signal, TRUE);
  if (deleting) return TRUE;
  // A nonzero answer means this item still responds to the key after the removal, so adding it
  // again would only duplicate it.
  if (rux_widget_accelerator_signal(item, group, keyval, mods) != 0) return TRUE;
  // An entry for the same signal may also have survived the removal. In that case the item keeps
  // it and the new key is dropped.
  IlvoSList *entries = rux_accel_group_entries_from_object(RUX_OBJECT(item));
  for (IlvoSList *l = entries; l; l = l->next)
    if (static_cast<RuxAccelEntry *>(l->data)->signal_id == as_item(item)->accelerator_signal)
      return TRUE;
  rux_widget_add_accelerator(item, signal, group, keyval, mods, RUX_ACCEL_VISIBLE);
  return TRUE;
}

// Applies to the items only. The menu itself is left alone, because it comes on screen through
// popup or tear-off.
void menu_show_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (widget));
  rux_container_foreach(RUX_CONTAINER(widget), rux_menu_show_all_callback,
                        nullptr);
}

void menu_hide_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (widget));
  rux_container_foreach(RUX_CONTAINER(widget), rux_menu_hide_all_callback,
                        nullptr);
}

void menu_deactivate(RuxMenuShell *shell) {
  ilvo_return_if_fail(shell != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (shell));
  // Read before the popdown, which clears parent_menu_shell. The closing then climbs from shell to
  // shell until one has no parent, so the whole chain shuts.
  RuxWidget *parent = shell->parent_menu_shell;
  shell->activate_time = 0;
  rux_menu_popdown(as_menu(shell));
  if (parent) rux_menu_shell_deactivate(as_shell(parent));
}

void menu_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (object));
  RuxMenu *menu = as_menu(object);
  RuxWidget *widget = as_widget(menu);
  // Keeps the menu's memory valid to the end of the function, as detaching and destroying the
  // windows each give up a reference.
  rux_widget_ref(widget);
  if (attach_data(menu)) rux_menu_detach(menu);
  rux_menu_set_accel_group(menu, nullptr);
  if (menu->old_active_menu_item) {
    rux_widget_unref(menu->old_active_menu_item);
    menu->old_active_menu_item = nullptr;
  }
  // Stands in for the reference the pop-up window drops as it goes.
  rux_widget_ref(widget);
  if (menu->toplevel) {
    RuxWidget *toplevel = menu->toplevel;
    // The field is cleared before the window is destroyed, so code reached from that destruction,
    // such as a popdown, finds null and not a dying window. The tear-off window below gets the
    // same treatment.
    menu->toplevel = nullptr;
    rux_widget_destroy(toplevel);
  }
  if (menu->tearoff_window) {
    RuxWidget *tearoff = menu->tearoff_window;
    menu->tearoff_window = nullptr;
    rux_widget_destroy(tearoff);
  }
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
  rux_widget_unref(widget);
}

// Binds the unmodified arrow keys to the shell's move_current signal: Up and Down step between
// items, Left goes back to the parent and Right goes into the submenu.
void add_bindings(ilvopointer klass) {
  RuxBindingSet *set = rux_binding_set_by_class(klass);
  const NoxModifierType none = NoxModifierType(0);
  const struct {
    ilvouint key;
    RuxMenuDirectionType direction;
  } moves[] = {{kKeyUp, RUX_MENU_DIR_PREV},
               {kKeyDown, RUX_MENU_DIR_NEXT},
               {kKeyLeft, RUX_MENU_DIR_PARENT},
               {kKeyRight, RUX_MENU_DIR_CHILD}};
  for (const auto &m : moves)
    rux_binding_entry_add_signal(set, m.key, none, "move_current", 1, RUX_TYPE_ENUM,
                                 int(m.direction));
}

void menu_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *shell_class = static_cast<RuxMenuShellClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_MENU_SHELL));
  object_class->destroy = menu_destroy;
  widget_class->realize = menu_realize;
  widget_class->draw = menu_draw;
  widget_class->size_request = menu_size_request;
  widget_class->size_allocate = menu_size_allocate;
  widget_class->expose_event = menu_expose;
  widget_class->key_press_event = menu_key_press;
  widget_class->motion_notify_event = menu_motion_notify;
  widget_class->show_all = menu_show_all;
  widget_class->hide_all = menu_hide_all;
  shell_class->submenu_placement = RUX_LEFT_RIGHT;
  shell_class->deactivate = menu_deactivate;
  add_bindings(klass);
}

// A new menu starts inside its own hidden pop-up window, so toplevel is set for its whole life
// until menu_destroy. The tear-off window is made only when first needed.
void menu_init(ilvopointer object, ilvopointer) {
  RuxMenu *menu = as_menu(object);
  menu->toplevel = rux_window_new(RUX_WINDOW_POPUP);
  rux_signal_connect(RUX_OBJECT(menu->toplevel), "event", RUX_SIGNAL_FUNC(forward_keys), menu);
  rux_window_set_policy(RUX_WINDOW(menu->toplevel), FALSE, FALSE, TRUE);
  rux_container_add(RUX_CONTAINER(menu->toplevel), as_widget(menu));
  // The pop-up window's reference counts as the floating one, which the
  // attach widget takes over.
  RUX_OBJECT_SET_FLAGS(menu, RUX_FLOATING);
}

void free_title(ilvopointer title) { ilvo_free(title); }
void free_attach_data(ilvopointer data) { delete static_cast<AttachData *>(data); }
void release_group(ilvopointer group) { rux_accel_group_unref(static_cast<RuxAccelGroup *>(group)); }

}  // namespace

RuxType rux_menu_get_type(void) {
  static RuxType menu_type = 0;
  // The type is registered on the first call and the stored id is returned afterwards.
  if (!menu_type) {
    RuxTypeInfo menu_info = {};
    menu_info.type_name = "RuxMenu";
    menu_info.object_size = sizeof(RuxMenu);
    menu_info.class_size = sizeof(RuxMenuClass);
    menu_info.class_init_func = menu_class_init;
    menu_info.object_init_func = menu_init;
    menu_type = rux_type_unique(RUX_TYPE_MENU_SHELL, &menu_info);
  }
  return menu_type;
}

RuxWidget *rux_menu_new(void) { return rux_widget_new(rux_menu_get_type(), NULL); }

// This and the next two functions pass straight on to the shell and make no type check on the menu
// here.
void rux_menu_append(RuxMenu *menu, RuxWidget *child) {
  rux_menu_shell_append(reinterpret_cast<RuxMenuShell *>(menu), child);
}

void rux_menu_prepend(RuxMenu *menu, RuxWidget *child) {
  rux_menu_shell_prepend(reinterpret_cast<RuxMenuShell *>(menu), child);
}

void rux_menu_insert(RuxMenu *menu, RuxWidget *child, ilvoint position) {
  rux_menu_shell_insert(reinterpret_cast<RuxMenuShell *>(menu), child, position);
}

void rux_menu_popup(RuxMenu *menu, RuxWidget *parent_menu_shell, RuxWidget *parent_menu_item,
                    RuxMenuPositionFunc func, ilvopointer data, ilvouint button,
                    ilvouint32 activate_time) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  RuxMenuShell *shell = as_shell(menu);
  RuxWidget *widget = as_widget(menu);
  // The parent link has to be set before take_xgrabs, which climbs it, and active before position,
  // which uses it to choose the window.
  shell->parent_menu_shell = parent_menu_shell;
  shell->active = TRUE;
  shell->button = button & 3;
  // Not opened by a click or by the pointer: an item that happens to be
  // under the pointer waits for it to move.
  if (NoxEvent *current = rux_get_current_event()) {
    if (current->type != NOX_BUTTON_PRESS && current->type != NOX_ENTER_NOTIFY)
      shell->ignore_enter = TRUE;
    nox_event_free(current);
  }
  // A torn-off menu lives in its tear-off window and has to be fetched back for the pop-up. The
  // picture is taken first, while the menu still has its window there.
  if (menu->torn_off && widget->parent != menu->toplevel) {
    freeze_tearoff_picture(menu);
    move_into(menu, menu->toplevel, false);
  }
  menu->parent_menu_item = parent_menu_item;
  menu->position_func = func;
  menu->position_func_data = data;
  shell->activate_time = activate_time;
  // Placed before it is shown, so it does not flash up at an old position.
  position(menu);
  rux_widget_show(widget);
  rux_widget_show(menu->toplevel);
  take_xgrabs(menu, activate_time);
  // Added last, this sends the program's own events to the menu; popdown takes it off again.
  rux_grab_add(widget);
}

void rux_menu_popdown(RuxMenu *menu) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  RuxMenuShell *shell = as_shell(menu);
  RuxWidget *widget = as_widget(menu);
  shell->parent_menu_shell = nullptr;
  shell->active = FALSE;
  shell->ignore_enter = FALSE;
  // Remembers the chosen item, with a reference, before the deselect below clears it.
  // rux_menu_get_active reports it after the menu has closed.
  if (shell->active_menu_item) {
    if (menu->old_active_menu_item) rux_widget_unref(menu->old_active_menu_item);
    menu->old_active_menu_item = shell->active_menu_item;
    rux_widget_ref(menu->old_active_menu_item);
  }
  rux_menu_shell_deselect(shell);
  // Hiding the pop-up also ends any X grab held on a window inside it, as the server drops grabs
  // on windows that stop being viewable. The pointer may be null here during destruction.
  if (menu->toplevel) rux_widget_hide(menu->toplevel);
  if (!menu->torn_off) {
    rux_widget_hide(widget);
  } else if (widget->parent == menu->toplevel) {
    // Popped up from elsewhere while torn off: the menu goes back to its tear-off window and
    // replaces the picture there.
    if (menu->tearoff_window) move_into(menu, menu->tearoff_window, true);
  } else if (shell->have_xgrab) {
    // Here the menu was used in place in its tear-off window, which stays on screen. Nothing is
    // hidden that would end the grabs, so they are released by hand.
    nox_pointer_ungrab(0);
    nox_keyboard_ungrab(0);
  }
  shell->have_xgrab = FALSE;
  rux_grab_remove(widget);
}

// Returns the item last chosen or set. If there is none, the first item with a child is adopted
// and remembered, so later calls give the same answer. Null comes back when no item has a child.
// The caller gets no reference of its own.
RuxWidget *rux_menu_get_active(RuxMenu *menu) {
  ilvo_return_val_if_fail(menu != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_MENU (menu), NULL);
  if (menu->old_active_menu_item) return menu->old_active_menu_item;
  for (IlvoList *l = as_shell(menu)->children; l; l = l->next) {
    RuxWidget *child = as_widget(l->data);
    if (reinterpret_cast<RuxBin *>(child)->child) {
      menu->old_active_menu_item = child;
      rux_widget_ref(child);
      return child;
    }
  }
  return nullptr;
}

// The index counts every entry in the list, including those without a child. An index that leads
// to no item, or to one without a child, leaves the present choice alone.
void rux_menu_set_active(RuxMenu *menu, ilvouint index) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  auto *child = as_widget(ilvo_list_nth_data(as_shell(menu)->children, index));
  if (!child || !reinterpret_cast<RuxBin *>(child)->child) return;
  if (menu->old_active_menu_item) rux_widget_unref(menu->old_active_menu_item);
  menu->old_active_menu_item = child;
  rux_widget_ref(child);
}

void rux_menu_set_accel_group(RuxMenu *menu, RuxAccelGroup *accel_group) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  if (menu->accel_group == accel_group) return;
  // The new group is referenced before the old one is let go. Passing null just drops the old
  // group, which is how menu_destroy uses this function.
  if (accel_group) rux_accel_group_ref(accel_group);
  if (menu->accel_group) rux_accel_group_unref(menu->accel_group);
  menu->accel_group = accel_group;
}

RuxAccelGroup *rux_menu_get_accel_group(RuxMenu *menu) {
  ilvo_return_val_if_fail(menu != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_MENU (menu), NULL);
  return menu->accel_group;
}

RuxAccelGroup *rux_menu_ensure_uline_accel_group(RuxMenu *menu) {
  ilvo_return_val_if_fail(menu != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_MENU (menu), NULL);
  RuxAccelGroup *group = rux_menu_get_uline_accel_group(menu);
  if (!group) {
    group = rux_accel_group_new();
    rux_accel_group_attach(group, RUX_OBJECT(menu));
    // The reference from creating the group passes to the object data, and release_group drops it
    // when the data goes. The caller therefore gets a borrowed pointer.
    rux_object_set_data_full(RUX_OBJECT(menu), kUlineGroupKey, group, release_group);
  }
  return group;
}

RuxAccelGroup *rux_menu_get_uline_accel_group(RuxMenu *menu) {
  ilvo_return_val_if_fail(menu != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_MENU (menu), NULL);
  return static_cast<RuxAccelGroup *>(rux_object_get_data(RUX_OBJECT(menu), kUlineGroupKey));
}

// Has an effect only while the menu is drawable and not torn off, so a tear-off window stays where
// the user has put it.
void rux_menu_reposition(RuxMenu *menu) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  if (RUX_WIDGET_DRAWABLE(as_widget(menu)) && !menu->torn_off) position(menu);
}

void rux_menu_set_tearoff_state(RuxMenu *menu, ilvoboolean torn_off) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  RuxWidget *widget = as_widget(menu);
  // Compared as truth values, because torn_off is a single bit while the argument may be any
  // nonzero number.
  if (bool(menu->torn_off) == bool(torn_off)) return;
  // Set before the popdown below, which reads it: with the flag on, popdown does not hide the menu
  // widget itself.
  menu->torn_off = torn_off ? TRUE : FALSE;
  if (!menu->torn_off) {
    if (menu->tearoff_window) rux_widget_hide(menu->tearoff_window);
    move_into(menu, menu->toplevel, true);
    return;
  }
  // Closing the pop-up also clears active, and position then moves the tear-off window instead of
  // the pop-up.
  if (RUX_WIDGET_VISIBLE(widget)) rux_menu_popdown(menu);
  if (!menu->tearoff_window) {
    menu->tearoff_window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    rux_widget_set_app_paintable(menu->tearoff_window, TRUE);
    rux_signal_connect(RUX_OBJECT(menu->tearoff_window), "event", RUX_SIGNAL_FUNC(forward_keys),
                       menu);
    // Realized early because the decoration call below needs the window to exist.
    rux_widget_realize(menu->tearoff_window);
    auto *title = static_cast<const ilvochar *>(rux_object_get_data(RUX_OBJECT(menu), kTitleKey));
    RuxWidget *attach = rux_menu_get_attach_widget(menu);
    // With no title set, the text of the label in the menu item that owns the menu is used. If
    // there is none, the window keeps its default title.
    if (!title && attach && RUX_IS_MENU_ITEM(attach)) {
      RuxWidget *label = reinterpret_cast<RuxBin *>(attach)->child;
      if (label && RUX_IS_LABEL(label)) title = RUX_LABEL(label)->label;
    }
    if (title) rux_window_set_title(RUX_WINDOW(menu->tearoff_window), title);
    nox_window_set_decorations(menu->tearoff_window->window,
                               NoxWMDecoration(NOX_DECOR_ALL | NOX_DECOR_RESIZEH |
                                               NOX_DECOR_MINIMIZE | NOX_DECOR_MAXIMIZE));
    rux_window_set_policy(RUX_WINDOW(menu->tearoff_window), FALSE, FALSE, TRUE);
  }
  move_into(menu, menu->tearoff_window, true);
  // Lifts any fixed size, so the window follows the menu's own request again.
  rux_widget_set_usize(menu->tearoff_window, -1, -1);
  position(menu);
  rux_widget_show(widget);
  rux_widget_show(menu->tearoff_window);
}

// Keeps a copy, so the caller's string may go away. It is read when the tear-off window is first
// made, so it has to be set before that to appear there.
void rux_menu_set_title(RuxMenu *menu, const ilvochar *title) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  rux_object_set_data_full(RUX_OBJECT(menu), kTitleKey, ilvo_strdup(title), free_title);
}

void rux_menu_reorder_child(RuxMenu *menu, RuxWidget *child, ilvoint position) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  ilvo_return_if_fail(RUX_IS_MENU_ITEM (child));
  RuxMenuShell *shell = as_shell(menu);
  if (!ilvo_list_find(shell->children, child)) return;
  shell->children = ilvo_list_remove(shell->children, child);
  // The position counts in the list without the child. Moving A to 2 in A B C D first leaves B C D
  // and then gives B C A D. Only the list changes; no reference is taken or dropped.
  shell->children = ilvo_list_insert(shell->children, child, position);
  if (RUX_WIDGET_VISIBLE(as_widget(menu))) rux_widget_queue_resize(as_widget(menu));
}

void rux_menu_attach_to_widget(RuxMenu *menu, RuxWidget *attach_widget,
                               RuxMenuDetachFunc detacher) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  ilvo_return_if_fail(attach_widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (attach_widget));
  ilvo_return_if_fail(detacher != NULL);
  // One attachment at a time: a second one is refused with a warning and the first stays as it is.
  if (AttachData *data = attach_data(menu)) {
    ilvo_warning("rux_menu_attach_to_widget(): menu already attached to %s",
                 rux_type_name(RUX_OBJECT_TYPE(data->attach_widget)));
    return;
  }
  // The reference comes before the sink so that the count cannot reach zero. A new menu goes from
  // 1 to 2 and back to 1, and the one left belongs to the attachment until rux_menu_detach drops
  // it.
  rux_widget_ref(as_widget(menu));
  rux_object_sink(RUX_OBJECT(menu));
  rux_object_set_data_full(RUX_OBJECT(menu), kAttachDataKey,
                           new AttachData{attach_widget, detacher}, free_attach_data);
  if (as_widget(menu)->state != RUX_STATE_NORMAL)
    rux_widget_set_state(as_widget(menu), RUX_STATE_NORMAL);
}

RuxWidget *rux_menu_get_attach_widget(RuxMenu *menu) {
  ilvo_return_val_if_fail(menu != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_MENU (menu), NULL);
  AttachData *data = attach_data(menu);
  return data ? data->attach_widget : nullptr;
}

void rux_menu_detach(RuxMenu *menu) {
  ilvo_return_if_fail(menu != NULL);
  ilvo_return_if_fail(RUX_IS_MENU (menu));
  AttachData *data = attach_data(menu);
  if (!data) {
    ilvo_warning("rux_menu_detach(): menu is not attached");
    return;
  }
  // Copied first, because removing the data frees the record.
  AttachData record = *data;
  // Removed before the detacher runs, so the menu already counts as unattached inside that
  // callback, and menu_destroy, if reached below, does not detach again.
  rux_object_remove_data(RUX_OBJECT(menu), kAttachDataKey);
  record.detacher(record.attach_widget, menu);
  RuxWidget *widget = as_widget(menu);
  if (RUX_WIDGET_REALIZED(widget)) rux_widget_unrealize(widget);
  // The attach reference is the last one of a menu that is not being
  // destroyed: destroy it so that its pop-up window lets go of it first.
  if (RUX_OBJECT(menu)->ref_count == 1 && !RUX_OBJECT_DESTROYED(menu)) rux_widget_destroy(widget);
  // Drops the attachment's reference. After the destroy above, the count has gone from 1 to 3
  // through the two references in menu_destroy, to 2 as the pop-up window lets go and to 1 at its
  // end, so this brings it to 0. The menu must not be touched afterwards.
  rux_widget_unref(widget);
}
