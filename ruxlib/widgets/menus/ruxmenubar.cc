// The menu bar: items side by side with 6 pixels between them, the last
// one optionally pushed to the right end, inside a bevelled box.
#include "ruxlib/widgets/menus/ruxmenubar.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxbindings.h"
#include "ruxlib/object/ruxarg.h"
#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"
#include "ruxlib/widgets/menus/ruxmenuprivate.h"

namespace {

// Sizes, places, paints and key-binds a horizontal row of menu items, on top of a menu shell that
// holds the child list. The size request adds up the visible children, and the allocation pass
// then places them with the same spacing and frame widths, so the two have to change together.
// Painting draws the box first and the children over it. The public functions pass children on to
// the shell or change the shadow, and the first request for the type registers the class with its
// handlers and key bindings.
enum { ARG_0, ARG_SHADOW };

constexpr ilvoint kItemSpacing = 6;
// Counted in the size request and left free to the right of the item in the allocation, so a bar
// given just its requested width still fits.
constexpr ilvoint kRightJustifyGap = 3;
constexpr ilvouint kKeyUp = 0xff52, kKeyDown = 0xff54, kKeyLeft = 0xff51, kKeyRight = 0xff53;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxMenuBar *as_bar(ilvopointer object) { return static_cast<RuxMenuBar *>(object); }
IlvoList *children_of(RuxWidget *widget) {
  return reinterpret_cast<RuxMenuShell *>(widget)->children;
}
// The test goes by list position, not visibility: when the last item is hidden, the visible one
// before it is not pushed to the right.
bool is_right_justified_last(IlvoList *cell) {
  RuxWidget *child = as_widget(cell->data);
  return !cell->next && RUX_IS_MENU_ITEM(child) && RUX_MENU_ITEM(child)->right_justify;
}

void bar_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_SHADOW)
    rux_menu_bar_set_shadow_type(as_bar(object), RuxShadowType(RUX_VALUE_ENUM(*arg)));
}

// An unknown id is answered by marking the argument's type invalid, whereas the setter ignores
// one.
void bar_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == ARG_SHADOW)
    RUX_VALUE_ENUM(*arg) = as_bar(object)->shadow_type;
  else
    arg->type = RUX_TYPE_INVALID;
}

void bar_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_BAR (widget));
  ilvo_return_if_fail(requisition != NULL);
  requisition->width = 0;
  requisition->height = 0;
  if (!RUX_WIDGET_VISIBLE(widget)) return;
  ilvoint width = 0, height = 0, visible = 0;
  for (IlvoList *l = children_of(widget); l; l = l->next) {
    RuxWidget *child = as_widget(l->data);
    if (!RUX_WIDGET_VISIBLE(child)) continue;
    // Cleared before the child is measured, because an item with a submenu adds room for its arrow
    // while this flag is set.
    RUX_MENU_ITEM(child)->show_submenu_indicator = FALSE;
    RuxRequisition child_requisition;
    rux_widget_size_request(child, &child_requisition);
    width += child_requisition.width;
    height = std::max(height, ilvoint(child_requisition.height));
    if (is_right_justified_last(l)) width += kRightJustifyGap;
    ++visible;
  }
  RuxMenuFrame f = rux_menu_frame(widget);
  width += (f.border + f.xt) * 2;
  height += (f.border + f.yt) * 2;
  // Gaps lie only between visible children. With widths 40, 50 and 60, the last right-justified,
  // and a frame of 2 on each side, the width is 150 + 3 + 4 + 2 * 6 = 169.
  if (visible > 0) width += (visible - 1) * kItemSpacing;
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
}

void bar_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_BAR (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  RuxMenuFrame f = rux_menu_frame(widget);
  // Children are placed relative to the bar's own window, so x starts at the frame and not at
  // allocation->x. The height below never drops under 1, however small the allocation.
  ilvoint b = f.border + f.xt, y = f.border + f.yt, x = b;
  ilvoint height = std::max(ilvoint(allocation->height) - 2 * y, 1);
  for (IlvoList *l = children_of(widget); l; l = l->next) {
    RuxWidget *child = as_widget(l->data);
    RuxRequisition child_requisition;
    rux_widget_get_child_requisition(child, &child_requisition);
    // With widths 40, 50 and 60 in the requested 169 pixels and a frame of 2, x is 2, then 48,
    // then 169 - 60 - 3 - 2 = 104, just where the row would have put it. In 300 pixels the last
    // item starts at 235.
    if (is_right_justified_last(l))
      x = ilvoint(allocation->width) - child_requisition.width - kRightJustifyGap - b;
    if (!RUX_WIDGET_VISIBLE(child)) continue;
    RuxAllocation child_allocation = {ilvoint16(x), ilvoint16(y),
                                      ilvouint16(child_requisition.width), ilvouint16(height)};
    rux_widget_size_allocate(child, &child_allocation);
    x += child_requisition.width + kItemSpacing;
  }
}

void bar_paint(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  rux_paint_box(widget->style, widget->window, RUX_STATE_NORMAL, as_bar(widget)->shadow_type,
                area, widget, "menubar", 0, 0, -1, -1);
}

void bar_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_BAR (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  // The box fills the background, so it has to be painted before the children or it would cover
  // them.
  bar_paint(widget, area);
  for (IlvoList *l = children_of(widget); l; l = l->next)
    rux_menu_draw_child(as_widget(l->data), area);
}

ilvoint bar_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_MENU_BAR (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  bar_paint(widget, &event->area);
  for (IlvoList *l = children_of(widget); l; l = l->next)
    rux_menu_expose_child(as_widget(l->data), event);
  return FALSE;
}

void bar_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *shell_class = static_cast<RuxMenuShellClass *>(klass);
  // The id registered here is what bar_set_arg and bar_get_arg receive, so a further argument
  // needs a new id and a branch in both.
  rux_object_add_arg_type("RuxMenuBar::shadow", RUX_TYPE_SHADOW_TYPE, RUX_ARG_READWRITE,
                          ARG_SHADOW);
  object_class->set_arg = bar_set_arg;
  object_class->get_arg = bar_get_arg;
  widget_class->draw = bar_draw;
  widget_class->size_request = bar_size_request;
  widget_class->size_allocate = bar_size_allocate;
  widget_class->expose_event = bar_expose;
  shell_class->submenu_placement = RUX_TOP_BOTTOM;
  RuxBindingSet *set = rux_binding_set_by_class(klass);
  const NoxModifierType none = NoxModifierType(0);
  const struct {
    ilvouint key;
    RuxMenuDirectionType direction;
  } moves[] = {{kKeyLeft, RUX_MENU_DIR_PREV},
               {kKeyRight, RUX_MENU_DIR_NEXT},
               {kKeyUp, RUX_MENU_DIR_PARENT},
               {kKeyDown, RUX_MENU_DIR_CHILD}};
  // Each key emits "move_current" with one enum argument: left and right step between neighbours,
  // up goes to the parent and down into the submenu.
  for (const auto &m : moves)
    rux_binding_entry_add_signal(set, m.key, none, "move_current", 1, RUX_TYPE_ENUM,
                                 int(m.direction));
}

void bar_init(ilvopointer object, ilvopointer) { as_bar(object)->shadow_type = RUX_SHADOW_OUT; }

}  // namespace

// The type is registered on the first call and kept in the static, so later calls return the same
// id.
RuxType rux_menu_bar_get_type(void) {
  static RuxType bar_type = 0;
  if (!bar_type) {
    RuxTypeInfo bar_info = {};
    bar_info.type_name = "RuxMenuBar";
    bar_info.object_size = sizeof(RuxMenuBar);
    bar_info.class_size = sizeof(RuxMenuBarClass);
    bar_info.class_init_func = bar_class_init;
    bar_info.object_init_func = bar_init;
    bar_type = rux_type_unique(RUX_TYPE_MENU_SHELL, &bar_info);
  }
  return bar_type;
}

RuxWidget *rux_menu_bar_new(void) { return rux_widget_new(rux_menu_bar_get_type(), NULL); }

void rux_menu_bar_append(RuxMenuBar *menu_bar, RuxWidget *child) {
  rux_menu_shell_append(reinterpret_cast<RuxMenuShell *>(menu_bar), child);
}

void rux_menu_bar_prepend(RuxMenuBar *menu_bar, RuxWidget *child) {
  rux_menu_shell_prepend(reinterpret_cast<RuxMenuShell *>(menu_bar), child);
}

void rux_menu_bar_insert(RuxMenuBar *menu_bar, RuxWidget *child, ilvoint position) {
  rux_menu_shell_insert(reinterpret_cast<RuxMenuShell *>(menu_bar), child, position);
}

void rux_menu_bar_set_shadow_type(RuxMenuBar *menu_bar, RuxShadowType type) {
  ilvo_return_if_fail(menu_bar != NULL);
  ilvo_return_if_fail(RUX_IS_MENU_BAR (menu_bar));
  if (menu_bar->shadow_type == type) return;
  RuxWidget *widget = as_widget(menu_bar);
  // The field is set before the redraw is queued. The clear is queued only for a drawable bar, the
  // resize in either case.
  menu_bar->shadow_type = type;
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
  rux_widget_queue_resize(widget);
}
