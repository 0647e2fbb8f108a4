// The tree item: its expander box with the shared plus and minus
// pictures, the connecting lines of its level, its subtree, and the
// selection it routes through its tree.
#include "ruxlib/widgets/lists/ruxtreeitem.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/basic/ruxeventbox.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxpixmap.h"

namespace {

// Positions in tree_item_signals. LAST_SIGNAL sizes that array and is the count passed when the
// class adds its signals, so a new signal goes before it.
enum { EXPAND, COLLAPSE, LAST_SIGNAL };

ilvouint tree_item_signals[LAST_SIGNAL];
// Filled in by tree_item_class_init. The realize and destroy handlers chain up through it.
RuxItemClass *parent_class = nullptr;

// The gap after the expander box, and the length of the connector line.
constexpr ilvoint CONNECTOR_GAP = 9;
constexpr ilvoint CONNECTOR_LENGTH = 11;

// XPM data: the first string gives a 9 by 9 picture with two colours, so each pixel row must stay
// nine characters long. The expander box takes its size from these pictures, and draw_lines works
// out its positions from the box width.
const char *minus_xpm[] = {
    "9 9 2 1",   ". c #000000", "# c #f8fcf8", ".........", ".#######.", ".#######.",
    ".#######.", ".#.....#.",   ".#######.",   ".#######.", ".#######.", ".........",
};

const char *plus_xpm[] = {
    "9 9 2 1",   ". c #000000", "# c #f8fcf8", ".........", ".#######.", ".###.###.",
    ".###.###.", ".#.....#.",   ".###.###.",   ".###.###.", ".#######.", ".........",
};

// One entry of the expander-picture cache: the pictures made for one
// colour map, shared by the refcount items that use it.
struct PixmapsEntry {
  ilvouint refcount;
  NoxColormap *colormap;
  NoxPixmap *pixmap_plus;
  NoxPixmap *pixmap_minus;
  NoxBitmap *mask_plus;
  NoxBitmap *mask_minus;
};

// Each item keeps a pointer to its list link, not to the entry. New entries are prepended, which
// leaves existing links valid, and a link is freed only when its last item lets go.
IlvoList *pixmaps_cache = nullptr;

// These helpers cast without a run-time check. They rely on each object structure starting with
// its parent structure, so that one address serves for every level; callers must know the type
// already.
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxTreeItem *as_item(ilvopointer object) { return static_cast<RuxTreeItem *>(object); }
RuxContainer *as_container(RuxWidget *widget) { return reinterpret_cast<RuxContainer *>(widget); }
RuxWidget *child_of(RuxWidget *item) { return reinterpret_cast<RuxBin *>(item)->child; }
ilvoint border_of(RuxWidget *item) {
  return reinterpret_cast<RuxBin *>(item)->container.border_width;
}

// Gives the tree that directly holds the item, or null when the item has no parent or a parent of
// another type. Callers must handle null.
RuxTree *tree_of(RuxWidget *item) {
  return item->parent && RUX_IS_TREE(item->parent) ? reinterpret_cast<RuxTree *>(item->parent)
                                                   : nullptr;
}

ilvoint indent_of(RuxWidget *item) {
  RuxTree *tree = tree_of(item);
  return tree ? ilvoint(tree->current_indent) : 0;
}

// A null root_tree counts as root, which covers a tree that has not been mapped yet.
bool is_root(RuxTree *tree) { return !tree->root_tree || tree->root_tree == tree; }

bool is_last_item(RuxTree *tree, ilvopointer item) {
  IlvoList *last = ilvo_list_last(tree->children);
  return last && last->data == item;
}

// ---------------------------------------------------------------------------
// The expander box

void box_background(RuxWidget *box, ilvopointer) {
  // Without a window there is nothing to colour yet. The handler connected after "realize" calls
  // this again once the window exists.
  if (!RUX_WIDGET_VISIBLE(box) || !box->window) return;
  RuxStyle *style = box->style;
  if (box->state == RUX_STATE_NORMAL)
    nox_window_set_background(box->window, &style->base[RUX_STATE_NORMAL]);
  else
    nox_window_set_background(box->window, &style->bg[box->state]);
  // Setting a background does not repaint what is already on screen, so a mapped box is cleared to
  // bring the new colour up.
  if (RUX_WIDGET_MAPPED(box)) nox_window_clear(box->window);
}

void box_state_changed(RuxWidget *box, ilvoint, ilvopointer data) { box_background(box, data); }

// A click on the expander only expands or collapses: it is handled here
// and does not select the item.
ilvoint box_click(RuxWidget *box, NoxEventButton *event, ilvopointer) {
  // tree_item_init stored the owning item as the box's user data. Each path returns TRUE, even for
  // an insensitive item or another event type, so the event ends at the box.
  auto *item = static_cast<RuxWidget *>(rux_object_get_user_data(as_object(box)));
  if (event->type != NOX_BUTTON_PRESS || !item || !RUX_IS_TREE_ITEM(item)) return TRUE;
  if (!RUX_WIDGET_IS_SENSITIVE(item)) return TRUE;
  if (as_item(item)->expanded)
    rux_tree_item_collapse(as_item(item));
  else
    rux_tree_item_expand(as_item(item));
  return TRUE;
}

// The box holds one child, so the old picture has to leave before the new one goes in. Removing it
// does not free it, because the item keeps its own reference from new_picture. The parent checks
// make a repeated call harmless.
void show_picture(RuxTreeItem *item, RuxWidget *shown, RuxWidget *hidden) {
  RuxContainer *box = as_container(item->pixmaps_box);
  if (hidden->parent) rux_container_remove(box, hidden);
  if (!shown->parent) rux_container_add(box, shown);
}

// ---------------------------------------------------------------------------
// The expander-picture cache

void add_pixmaps(RuxTreeItem *item) {
  // An item joins the cache once and stays until it is destroyed, so realizing it a second time
  // must not count it again.
  if (item->pixmaps) return;
  RuxWidget *widget = as_widget(item);
  NoxColormap *colormap = rux_widget_get_colormap(widget);
  // Entries are matched by colour map pointer. If 200 items share one colour map, the first
  // creates the entry with refcount 1 and the others raise it to 200, with a single pair of
  // pictures between them.
  IlvoList *link = pixmaps_cache;
  while (link && static_cast<PixmapsEntry *>(link->data)->colormap != colormap) link = link->next;
  if (link) {
    static_cast<PixmapsEntry *>(link->data)->refcount++;
  } else {
    auto *entry = ilvo_new0(PixmapsEntry, 1);
    entry->refcount = 1;
    // The reference keeps the colour map alive as long as the entry, so its address cannot be
    // reused by another colour map and match by mistake.
    entry->colormap = nox_colormap_ref(colormap);
    // Creating the pictures needs the item's window, which is why add_pixmaps runs only after the
    // parent class has realized the item.
    entry->pixmap_plus = nox_pixmap_create_from_xpm_d(widget->window, &entry->mask_plus, nullptr,
                                                      const_cast<ilvochar **>(plus_xpm));
    entry->pixmap_minus = nox_pixmap_create_from_xpm_d(
        widget->window, &entry->mask_minus, nullptr, const_cast<ilvochar **>(minus_xpm));
    pixmaps_cache = ilvo_list_prepend(pixmaps_cache, entry);
    link = pixmaps_cache;
  }
  item->pixmaps = link;
  auto *entry = static_cast<PixmapsEntry *>(link->data);
  rux_pixmap_set(RUX_PIXMAP(item->plus_pix_widget), entry->pixmap_plus, entry->mask_plus);
  rux_pixmap_set(RUX_PIXMAP(item->minus_pix_widget), entry->pixmap_minus, entry->mask_minus);
}

void remove_pixmaps(RuxTreeItem *item) {
  if (!item->pixmaps) return;
  IlvoList *link = item->pixmaps;
  // Cleared first, so that a second destroy returns at the top and does not lower the count twice.
  item->pixmaps = nullptr;
  auto *entry = static_cast<PixmapsEntry *>(link->data);
  ilvo_assert(entry->refcount > 0);
  // Other items still use the pictures. Only the step from 1 to 0 goes on to release the colour
  // map, pictures and masks and to take the entry out of the cache.
  if (--entry->refcount > 0) return;
  nox_colormap_unref(entry->colormap);
  if (entry->pixmap_plus) nox_pixmap_unref(entry->pixmap_plus);
  if (entry->pixmap_minus) nox_pixmap_unref(entry->pixmap_minus);
  if (entry->mask_plus) nox_bitmap_unref(entry->mask_plus);
  if (entry->mask_minus) nox_bitmap_unref(entry->mask_minus);
  pixmaps_cache = ilvo_list_remove_link(pixmaps_cache, link);
  ilvo_list_free_1(link);
  ilvo_free(entry);
}

// ---------------------------------------------------------------------------
// Drawing

void draw_lines(RuxWidget *widget) {
  RuxTree *tree = tree_of(widget);
  if (!tree) return;
  RuxTreeItem *item = as_item(widget);
  NoxGC *gc = widget->style->black_gc;
  ilvoint box_width = item->pixmaps_box->allocation.width;
  ilvoint height = widget->allocation.height;
  // Half the height, rounded up: 21 gives 21 - 10 = 11. The horizontal connector sits at this
  // height.
  ilvoint half = height - height / 2;
  // The x of this level's vertical line, near the middle of the expander box. With an indentation
  // of 9, a box 9 wide and no border it is 9 + 1 + (9 - 4) + 0 = 15.
  ilvoint lx = ilvoint(tree->current_indent) + 1 + (box_width - box_width / 2) + border_of(widget);
  // The last item's line stops at its connector, forming a corner; other items carry it on to the
  // bottom edge, where the next line of the tree continues it. Items of the root tree get no
  // vertical line.
  ilvoint ly = is_last_item(tree, item) ? half : height;
  if (!is_root(tree)) nox_draw_line(widget->window, gc, lx, 0, lx, ly);
  ly = half;
  // An expanded item starts the line that leads down into its subtree. It lies 9 pixels to the
  // right, which meets the subtree's own line when that level is indented by 9 and has the same
  // box width and border.
  if (item->subtree && item->expanded)
    nox_draw_line(widget->window, gc, lx + CONNECTOR_GAP, ly, lx + CONNECTOR_GAP, height);
  nox_draw_line(widget->window, gc, lx, ly, lx + CONNECTOR_LENGTH, ly);
  if (is_root(tree)) return;
  // The lines of the levels above, where their owner items have siblings
  // below them.
  RuxTreeItem *owner = tree->tree_owner;
  // A subtree's parent widget is the tree holding its owner item, so owner and above climb
  // together, one level a turn. With indentations 0, 9 and 18, a box 9 wide and no border, an item
  // at 18 has lx 24. The first turn moves x to 15 and draws there unless the owner is its tree's
  // last item; the next turn meets the root tree and stops.
  RuxWidget *above = as_widget(tree)->parent;
  ilvoint x = lx;
  while (owner && above && RUX_IS_TREE(above)) {
    auto *level = reinterpret_cast<RuxTree *>(above);
    if (is_root(level)) break;
    x -= ilvoint(level->indent_value);
    if (!is_last_item(level, owner)) nox_draw_line(widget->window, gc, x, 0, x, height);
    owner = level->tree_owner;
    above = above->parent;
  }
}

// Shared by the draw and expose handlers. It paints the background, the lines, the expander box
// and the focus frame, in that order; the item's child is left to the caller.
void paint(RuxWidget *widget, NoxRectangle *area) {
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxTreeItem *item = as_item(widget);
  if (widget->state == RUX_STATE_NORMAL) {
    nox_window_set_back_pixmap(widget->window, nullptr, TRUE);
    nox_window_clear_area(widget->window, area->x, area->y, area->width, area->height);
  } else {
    rux_paint_flat_box(widget->style, widget->window, RuxStateType(widget->state),
                       RUX_SHADOW_ETCHED_OUT, area, widget, "treeitem", 0, 0, -1, -1);
  }
  RuxWidget *box = item->pixmaps_box;
  // The strip at the left that holds lines and box. With an indentation of 9 and a box 9 wide it
  // is 9 + 9 + 11 = 29 pixels, and a redraw that lies wholly to its right skips this work.
  NoxRectangle lines = {0, 0,
                        ilvouint16(indent_of(widget) + box->allocation.width + CONNECTOR_LENGTH),
                        widget->allocation.height};
  NoxRectangle common;
  if (nox_rectangle_intersect(area, &lines, &common)) {
    draw_lines(widget);
    NoxRectangle box_area;
    // The box is drawn after the lines because they run through its area and would otherwise cross
    // the picture.
    if (RUX_WIDGET_VISIBLE(box) && rux_widget_intersect(box, area, &box_area))
      rux_widget_draw(box, &box_area);
  }
  if (RUX_WIDGET_HAS_FOCUS(widget))
    rux_paint_focus(widget->style, widget->window, nullptr, widget, "treeitem", 0, 0,
                    widget->allocation.width - 1, widget->allocation.height - 1);
}

// ---------------------------------------------------------------------------
// The widget and item operations

void tree_item_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  // Must come first: it creates the window that the next two steps use.
  reinterpret_cast<RuxWidgetClass *>(parent_class)->realize(widget);
  nox_window_set_background(widget->window, &widget->style->base[RUX_STATE_NORMAL]);
  add_pixmaps(as_item(widget));
}

// The box's width is counted even while the box is hidden, so labels line up whether or not an
// item has a subtree. With no border, xthickness 2, a child of 60 by 14, a box of 9 by 9 and an
// indentation of 9, the width is 4 + 60 + 9 + 9 + 9 = 91 and the height max(14, 9) = 14. An item
// without a visible child asks only for its edges.
void tree_item_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint bw = border_of(widget);
  ilvoint width = 2 * (bw + widget->style->klass->xthickness);
  ilvoint height = 2 * bw;
  RuxWidget *child = child_of(widget);
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition child_r, box_r;
    rux_widget_size_request(child, &child_r);
    rux_widget_size_request(as_item(widget)->pixmaps_box, &box_r);
    width += child_r.width + box_r.width + CONNECTOR_GAP + indent_of(widget);
    height += std::max(child_r.height, box_r.height);
  }
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
}

void tree_item_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  RuxWidget *child = child_of(widget);
  // An item without a child gets no further layout, so its box is not placed either.
  if (!child) return;
  ilvoint bw = border_of(widget);
  ilvoint b = bw + widget->style->klass->xthickness;
  RuxWidget *box = as_item(widget)->pixmaps_box;
  RuxRequisition box_r;
  rux_widget_get_child_requisition(box, &box_r);
  // Space left over beside the box's height. It is halved and rounded up to centre the box: a
  // height of 18 and a box of 9 leave 9, which puts the box at y = 5 when there is no border.
  ilvoint d = ilvoint(allocation->height) - box_r.height;
  RuxAllocation box_a = {ilvoint16(b + indent_of(widget)), ilvoint16(bw + (d - d / 2)),
                         ilvouint16(std::max(ilvoint(box_r.width), 0)),
                         ilvouint16(std::max(ilvoint(box_r.height), 0))};
  rux_widget_size_allocate(box, &box_a);
  // The child starts after the box and the gap. In an allocation 200 wide with no border,
  // xthickness 2, an indentation of 9 and a box 9 wide, b is 2, the box is at 11, x is 29 and the
  // child gets 200 - 31 = 169.
  ilvoint x = box_a.x + box_r.width + CONNECTOR_GAP;
  // The sizes are unsigned 16-bit values, so the lower limit of 1 keeps a negative result in a
  // very small item from wrapping to a huge one.
  RuxAllocation child_a = {ilvoint16(x), ilvoint16(bw),
                           ilvouint16(std::max(ilvoint(allocation->width) - (x + b), 1)),
                           ilvouint16(std::max(ilvoint(allocation->height) - 2 * bw, 1))};
  rux_widget_size_allocate(child, &child_a);
}

void tree_item_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  paint(widget, area);
  RuxWidget *child = child_of(widget);
  NoxRectangle child_area;
  if (child && rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
}

void tree_item_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  rux_widget_draw(widget, nullptr);
}

ilvoint tree_item_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  paint(widget, &event->area);
  RuxWidget *child = child_of(widget);
  // A child without a window of its own gets no expose event from the window system, so it is sent
  // a copy of this one, cut down to the part of the area it covers.
  if (child && RUX_WIDGET_DRAWABLE(child) && RUX_WIDGET_NO_WINDOW(child)) {
    NoxEventExpose child_event = *event;
    if (rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  return FALSE;
}

ilvoint tree_item_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // Only takes the focus. Returning FALSE leaves the press unhandled, so that it can still be
  // acted on elsewhere; selection is not done here.
  if (event->type == NOX_BUTTON_PRESS && RUX_WIDGET_IS_SENSITIVE(widget) &&
      !RUX_WIDGET_HAS_FOCUS(widget))
    rux_widget_grab_focus(widget);
  return FALSE;
}

ilvoint tree_item_focus_in(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

ilvoint tree_item_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE_ITEM (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  rux_widget_draw_focus(widget);
  return FALSE;
}

void tree_item_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  // The box and child are mapped before the item's window is shown, so they appear together with
  // it. The subtree is not mapped here, since its parent is the tree and not the item.
  RuxWidget *box = as_item(widget)->pixmaps_box;
  if (RUX_WIDGET_VISIBLE(box) && !RUX_WIDGET_MAPPED(box)) rux_widget_map(box);
  RuxWidget *child = child_of(widget);
  if (child && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  nox_window_show(widget->window);
}

void tree_item_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  // The reverse of mapping: hiding the item's window first takes everything in it off the screen
  // at once.
  nox_window_hide(widget->window);
  RuxWidget *box = as_item(widget)->pixmaps_box;
  if (RUX_WIDGET_VISIBLE(box) && RUX_WIDGET_MAPPED(box)) rux_widget_unmap(box);
  RuxWidget *child = child_of(widget);
  if (child && RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_MAPPED(child)) rux_widget_unmap(child);
}

// The expander box is an internal child too, so that unrealizing the item
// reaches its window.
void tree_item_forall(RuxContainer *container, ilvoboolean include_internals,
                      RuxCallback callback, ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (container));
  ilvo_return_if_fail(callback != NULL);
  RuxTreeItem *item = as_item(container);
  // Callers that do not ask for internals see only the child. The subtree is reported as internal
  // although its parent is the item's tree.
  if (RuxWidget *child = child_of(as_widget(item))) callback(child, data);
  if (!include_internals) return;
  if (item->pixmaps_box) callback(item->pixmaps_box, data);
  if (item->subtree) callback(item->subtree, data);
}

void tree_item_destroy(RuxObject *object) {
  RuxTreeItem *item = as_item(object);
  // Each field is cleared before its widget is destroyed, so code reached from that destruction,
  // such as tree_item_forall, no longer finds it. The extra reference keeps the widget alive after
  // unparenting drops the parent's.
  for (RuxWidget **part : {&item->subtree, &item->pixmaps_box}) {
    RuxWidget *widget = *part;
    if (!widget) continue;
    *part = nullptr;
    rux_widget_ref(widget);
    if (widget->parent) rux_widget_unparent(widget);
    rux_widget_destroy(widget);
    rux_widget_unref(widget);
  }
  // At most one picture sits in the box, so destroying the box cannot take care of both. The item
  // destroys each one and gives back the reference taken in new_picture.
  for (RuxWidget **picture : {&item->plus_pix_widget, &item->minus_pix_widget}) {
    if (!*picture) continue;
    rux_widget_destroy(*picture);
    rux_widget_unref(*picture);
    *picture = nullptr;
  }
  // Comes after the picture widgets are gone, so the shared pictures are not released while this
  // item still shows them.
  remove_pixmaps(item);
  reinterpret_cast<RuxObjectClass *>(parent_class)->destroy(object);
}

// Changes widget states only; the root tree's selection list is not touched here. In the
// RUX_TREE_VIEW_ITEM view the box keeps its normal state, so only the item itself is highlighted.
void tree_item_real_select(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (item));
  RuxWidget *widget = as_widget(item);
  rux_widget_set_state(widget, RUX_STATE_SELECTED);
  RuxTree *tree = tree_of(widget);
  if (!tree || tree->view_mode != RUX_TREE_VIEW_ITEM)
    rux_widget_set_state(as_item(item)->pixmaps_box, RUX_STATE_SELECTED);
}

void tree_item_real_deselect(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (item));
  RuxWidget *widget = as_widget(item);
  rux_widget_set_state(widget, RUX_STATE_NORMAL);
  RuxTree *tree = tree_of(widget);
  if (!tree || tree->view_mode != RUX_TREE_VIEW_ITEM)
    rux_widget_set_state(as_item(item)->pixmaps_box, RUX_STATE_NORMAL);
}

void tree_item_real_toggle(RuxItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (item));
  RuxWidget *widget = as_widget(item);
  if (!RUX_WIDGET_IS_SENSITIVE(widget)) return;
  // Inside a tree the request goes to the tree, which applies its selection mode and keeps the
  // selection. The state is flipped directly only for an item outside a tree.
  if (RuxTree *tree = tree_of(widget)) {
    rux_tree_select_child(tree, widget);
    return;
  }
  rux_widget_set_state(widget, widget->state == RUX_STATE_SELECTED ? RUX_STATE_NORMAL
                                                                   : RUX_STATE_SELECTED);
}

// Resizes the whole nesting once the parent tree belongs to one.
void queue_root_resize(RuxWidget *widget) {
  RuxTree *tree = tree_of(widget);
  // Nothing is queued while root_tree is null, that is, before the tree has been mapped.
  if (tree && tree->root_tree) rux_widget_queue_resize(as_widget(tree->root_tree));
}

void tree_item_real_expand(RuxTreeItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (item));
  // Expanding needs a subtree, and a second expand does nothing. As collapsing has the matching
  // check, the flag, the subtree's visibility and the picture change together.
  if (!item->subtree || item->expanded) return;
  rux_widget_show(item->subtree);
  show_picture(item, item->minus_pix_widget, item->plus_pix_widget);
  queue_root_resize(as_widget(item));
  item->expanded = TRUE;
}

void tree_item_real_collapse(RuxTreeItem *item) {
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (item));
  if (!item->subtree || !item->expanded) return;
  rux_widget_hide(item->subtree);
  show_picture(item, item->plus_pix_widget, item->minus_pix_widget);
  queue_root_resize(as_widget(item));
  item->expanded = FALSE;
}

void tree_item_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *item_class = static_cast<RuxItemClass *>(klass);
  auto *tree_item_class = static_cast<RuxTreeItemClass *>(klass);
  parent_class = static_cast<RuxItemClass *>(rux_type_class(RUX_TYPE_ITEM));
  RuxType type = object_class->type;
// Gives the place of a handler in the class structure. Emitting the signal calls whatever that
// field holds, here the functions assigned to expand and collapse further down. With RUX_RUN_FIRST
// they run before handlers connected normally, which therefore see the item already changed.
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxTreeItemClass, field)
  tree_item_signals[EXPAND] = rux_signal_new("expand", RUX_RUN_FIRST, type, SLOT(expand),
                                             rux_marshal_none__none, RUX_TYPE_NONE, 0);
  tree_item_signals[COLLAPSE] = rux_signal_new("collapse", RUX_RUN_FIRST, type, SLOT(collapse),
                                               rux_marshal_none__none, RUX_TYPE_NONE, 0);
#undef SLOT
  rux_object_class_add_signals(object_class, tree_item_signals, LAST_SIGNAL);

  object_class->destroy = tree_item_destroy;
  widget_class->realize = tree_item_realize;
  widget_class->size_request = tree_item_size_request;
  widget_class->size_allocate = tree_item_size_allocate;
  widget_class->draw = tree_item_draw;
  widget_class->draw_focus = tree_item_draw_focus;
  widget_class->button_press_event = tree_item_button_press;
  widget_class->expose_event = tree_item_expose;
  widget_class->focus_in_event = tree_item_focus_in;
  widget_class->focus_out_event = tree_item_focus_out;
  widget_class->map = tree_item_map;
  widget_class->unmap = tree_item_unmap;
  container_class->forall = tree_item_forall;
  item_class->select = tree_item_real_select;
  item_class->deselect = tree_item_real_deselect;
  item_class->toggle = tree_item_real_toggle;
  tree_item_class->expand = tree_item_real_expand;
  tree_item_class->collapse = tree_item_real_collapse;
}

RuxWidget *new_picture() {
  RuxWidget *picture = as_widget(rux_type_new(RUX_TYPE_PIXMAP));
  rux_widget_show(picture);
  // Taking a reference and then sinking the floating one leaves the item with a reference of its
  // own, so a picture survives while it is out of the box.
  rux_widget_ref(picture);
  rux_object_sink(as_object(picture));
  return picture;
}

void tree_item_init(ilvopointer object, ilvopointer) {
  RuxTreeItem *item = as_item(object);
  RuxWidget *widget = as_widget(item);
  item->expanded = FALSE;
  item->subtree = nullptr;
  RUX_WIDGET_SET_FLAGS(widget, RUX_CAN_FOCUS);

  // The box is not shown here. rux_tree_item_set_subtree shows it and rux_tree_item_remove_subtree
  // hides it, so only items with a subtree have a visible expander.
  RuxWidget *box = rux_event_box_new();
  rux_widget_set_events(box, NOX_BUTTON_PRESS_MASK);
  rux_object_set_user_data(as_object(box), item);
  rux_signal_connect(as_object(box), "state_changed", RUX_SIGNAL_FUNC(box_state_changed), nullptr);
  // Connected to run after the default handler, because the box has no window before that.
  rux_signal_connect_after(as_object(box), "realize", RUX_SIGNAL_FUNC(box_background), nullptr);
  rux_signal_connect(as_object(box), "button_press_event", RUX_SIGNAL_FUNC(box_click), nullptr);
  item->pixmaps_box = box;
  item->plus_pix_widget = new_picture();
  item->minus_pix_widget = new_picture();
  // A new item is collapsed, so it starts with the plus picture.
  rux_container_add(as_container(box), item->plus_pix_widget);
  rux_widget_set_parent(box, widget);
}

}  // namespace

// Expands to two statements and returns no value, so use it on its own at the top of a void
// function, never as the body of an if without braces.
#define RETURN_IF_NOT_TREE_ITEM(item) \
  ilvo_return_if_fail(item != NULL);  \
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (item))

RuxType rux_tree_item_get_type(void) {
  // Zero means not registered yet. The first call registers the type and later calls return the
  // stored value.
  static RuxType tree_item_type = 0;
  if (!tree_item_type) {
    RuxTypeInfo tree_item_info = {};
    tree_item_info.type_name = "RuxTreeItem";
    tree_item_info.object_size = sizeof(RuxTreeItem);
    tree_item_info.class_size = sizeof(RuxTreeItemClass);
    tree_item_info.class_init_func = tree_item_class_init;
    tree_item_info.object_init_func = tree_item_init;
    tree_item_type = rux_type_unique(RUX_TYPE_ITEM, &tree_item_info);
  }
  return tree_item_type;
}

RuxWidget *rux_tree_item_new(void) { return as_widget(rux_type_new(rux_tree_item_get_type())); }

RuxWidget *rux_tree_item_new_with_label(const ilvochar *label) {
  ilvo_return_val_if_fail(label != NULL, NULL);
  RuxWidget *item = rux_tree_item_new();
  RuxWidget *label_widget = rux_label_new(label);
  // Places the text at the left edge and centres it vertically.
  rux_misc_set_alignment(RUX_MISC(label_widget), 0.0f, 0.5f);
  rux_container_add(RUX_CONTAINER(item), label_widget);
  rux_widget_show(label_widget);
  return item;
}

// The item must already be in a tree and have no subtree. The new subtree becomes a child of the
// item's tree, beside the item in the widget hierarchy, while the item keeps a pointer to it.
void rux_tree_item_set_subtree(RuxTreeItem *tree_item, RuxWidget *subtree) {
  RETURN_IF_NOT_TREE_ITEM(tree_item);
  ilvo_return_if_fail(subtree != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (subtree));
  if (tree_item->subtree) {
    ilvo_warning("there is already a subtree for this tree item\n");
    return;
  }
  RuxWidget *widget = as_widget(tree_item);
  // The subtree joins the item's tree; an item without one has no place
  // to put it.
  ilvo_return_if_fail(widget->parent != NULL);
  // Both links are set before the subtree gets its parent and is realized or mapped, so code run
  // by those steps can already find the owner.
  tree_item->subtree = subtree;
  reinterpret_cast<RuxTree *>(subtree)->tree_owner = tree_item;
  rux_widget_show(tree_item->pixmaps_box);
  rux_widget_set_parent(subtree, widget->parent);
  if (RUX_WIDGET_VISIBLE(widget)) {
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(subtree)) rux_widget_realize(subtree);
    if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(subtree)) rux_widget_map(subtree);
  }
  if (tree_item->expanded)
    rux_widget_show(subtree);
  else
    rux_widget_hide(subtree);
  if (RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(widget);
}

void rux_tree_item_remove_subtree(RuxTreeItem *tree_item) {
  RETURN_IF_NOT_TREE_ITEM(tree_item);
  ilvo_return_if_fail(tree_item->subtree != NULL);
  auto *subtree = reinterpret_cast<RuxTree *>(tree_item->subtree);
  // A subtree with items is emptied first. The copy is needed because removing items changes the
  // children list during the walk. The nested call made for the last item does the detaching
  // below, so this call just returns.
  if (subtree->children) {
    // Removing the last item comes back here for the emptied subtree.
    IlvoList *items = ilvo_list_copy(subtree->children);
    rux_tree_remove_items(subtree, items);
    ilvo_list_free(items);
    return;
  }
  RuxWidget *widget = tree_item->subtree;
  if (RUX_WIDGET_MAPPED(widget)) rux_widget_unmap(widget);
  // Both links are cut before unparenting, which may drop the last reference to the subtree;
  // nothing below uses it again.
  tree_item->subtree = nullptr;
  subtree->tree_owner = nullptr;
  rux_widget_unparent(widget);
  rux_widget_hide(tree_item->pixmaps_box);
  // Keeps the rule that an expanded item has a subtree, and puts the plus picture back for a
  // subtree added later. The "collapse" signal is not emitted for this.
  if (tree_item->expanded) {
    tree_item->expanded = FALSE;
    show_picture(tree_item, tree_item->plus_pix_widget, tree_item->minus_pix_widget);
  }
}

void rux_tree_item_select(RuxTreeItem *tree_item) {
  RETURN_IF_NOT_TREE_ITEM(tree_item);
  rux_item_select(reinterpret_cast<RuxItem *>(tree_item));
}

void rux_tree_item_deselect(RuxTreeItem *tree_item) {
  RETURN_IF_NOT_TREE_ITEM(tree_item);
  rux_item_deselect(reinterpret_cast<RuxItem *>(tree_item));
}

// Only emits the signal; tree_item_real_expand does the work. The signal goes out even if the item
// has no subtree or is already expanded, so connected handlers must not assume that something
// changed.
void rux_tree_item_expand(RuxTreeItem *tree_item) {
  RETURN_IF_NOT_TREE_ITEM(tree_item);
  rux_signal_emit(as_object(tree_item), tree_item_signals[EXPAND]);
}

void rux_tree_item_collapse(RuxTreeItem *tree_item) {
  RETURN_IF_NOT_TREE_ITEM(tree_item);
  rux_signal_emit(as_object(tree_item), tree_item_signals[COLLAPSE]);
}
