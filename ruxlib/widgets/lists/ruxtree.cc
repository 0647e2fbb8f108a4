// The tree: its items and their subtrees laid out one per line, the
// nesting's selection kept on the root tree, and the mouse buttons that
// select, expand and collapse.
#include "ruxlib/widgets/lists/ruxtree.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmiscprivate.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/widgets/lists/ruxtreeitem.h"

namespace {

// Indexes into tree_signals; LAST_SIGNAL gives the array its size and must stay last.
enum { SELECTION_CHANGED, SELECT_CHILD, UNSELECT_CHILD, LAST_SIGNAL };

ilvouint tree_signals[LAST_SIGNAL];
// Set in tree_class_init and needed by tree_destroy to pass the destruction on to the container
// class.
RuxContainerClass *parent_class = nullptr;

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxTree *as_tree(ilvopointer object) { return static_cast<RuxTree *>(object); }
RuxTreeItem *as_item(ilvopointer object) { return static_cast<RuxTreeItem *>(object); }

// A tree that was never mapped acts as its own root.
RuxTree *root_of(RuxTree *tree) { return tree->root_tree ? tree->root_tree : tree; }

ilvoint border_of(RuxTree *tree) { return tree->container.border_width; }

// Null both for an item without a subtree and for one whose subtree is hidden, so the callers that
// measure, place, map and draw need only one test.
RuxWidget *visible_subtree(RuxWidget *item) {
  RuxWidget *subtree = as_item(item)->subtree;
  return subtree && RUX_WIDGET_VISIBLE(subtree) ? subtree : nullptr;
}

// Takes the item out of the selection list, with the list's reference,
// when it is there.
bool drop_from_selection(RuxTree *holder, RuxWidget *item) {
  // The link is taken out before the reference goes, since the unref may be the last one and free
  // the item. Callers that still need the item afterwards must hold a reference of their own.
  IlvoList *link = ilvo_list_find(holder->selection, item);
  if (!link) return false;
  holder->selection = ilvo_list_remove_link(holder->selection, link);
  ilvo_list_free_1(link);
  rux_widget_unref(item);
  return true;
}

// Puts the newest item first and takes the reference that drop_from_selection gives back. It does
// not look for duplicates: real_select_child calls it only for an item whose state was normal.
void add_to_selection(RuxTree *root, RuxWidget *item) {
  root->selection = ilvo_list_prepend(root->selection, item);
  rux_widget_ref(item);
}

// The handlers run inside this call, so it comes after the selection list and the item states are
// up to date.
void emit_selection_changed(RuxTree *root) {
  rux_signal_emit(as_object(root), tree_signals[SELECTION_CHANGED]);
}

// Parents a new item and brings it to the tree's realized and mapped state.
void adopt(RuxTree *tree, RuxWidget *item) {
  RuxWidget *widget = as_widget(tree);
  rux_widget_set_parent(item, widget);
  if (!RUX_WIDGET_VISIBLE(widget)) return;
  if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(item)) rux_widget_realize(item);
  if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(item)) rux_widget_map(item);
}

// The items of the nesting below tree that the root's selection holds.
void collect_selected(RuxTree *root, RuxTree *tree, IlvoList **selected) {
  for (IlvoList *link = tree->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (ilvo_list_find(root->selection, item) && !ilvo_list_find(*selected, item))
      *selected = ilvo_list_prepend(*selected, item);
    if (RuxWidget *subtree = as_item(item)->subtree)
      collect_selected(root, as_tree(subtree), selected);
  }
}

// An item's depth is the level of the tree holding it, and 0 without such a parent. Levels 1 for a
// and 3 for b give 3 - 1 = 2, and the positive result sorts b first. The level is cast to a signed
// type so that the difference can be negative.
ilvoint deepest_first(ilvoconstpointer a, ilvoconstpointer b) {
  auto level = [](ilvoconstpointer item) {
    RuxWidget *parent = static_cast<const RuxWidget *>(item)->parent;
    return parent && RUX_IS_TREE(parent) ? ilvoint(as_tree(parent)->level) : 0;
  };
  return level(b) - level(a);
}

// The default handler of select_child. It works on the root's selection and mode, so choosing an
// item in one subtree also unselects one in another. In SINGLE mode, with a first item selected, a
// click on a second takes out the first and adds the second under one selection_changed; another
// click on the second empties the selection.
void real_select_child(RuxTree *tree, RuxWidget *child) {
  ilvo_return_if_fail(tree != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (tree));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (child));
  RuxTree *root = root_of(tree);
  RuxSelectionMode mode = RuxSelectionMode(root->selection_mode);
  if (mode == RUX_SELECTION_EXTENDED) return;
  if (mode == RUX_SELECTION_SINGLE || mode == RUX_SELECTION_BROWSE) {
    // Walks a copy, because drop_from_selection unlinks entries from the real list on the way.
    IlvoList *others = ilvo_list_copy(root->selection);
    for (IlvoList *link = others; link; link = link->next) {
      RuxWidget *other = as_widget(link->data);
      // The clicked item keeps its state here, so that the switch below can tell a first click
      // from a second one.
      if (other == child) continue;
      // Deselected before it is dropped, as dropping gives up a reference that may be the last.
      rux_tree_item_deselect(as_item(other));
      drop_from_selection(root, other);
    }
    ilvo_list_free(others);
  }
  switch (child->state) {
    case RUX_STATE_NORMAL:
      rux_tree_item_select(as_item(child));
      add_to_selection(root, child);
      break;
    case RUX_STATE_SELECTED:
      // BROWSE keeps an item selected, so clicking the selected one again must not clear it.
      if (mode == RUX_SELECTION_BROWSE) return;
      rux_tree_item_deselect(as_item(child));
      drop_from_selection(root, child);
      break;
    default:
      if (mode != RUX_SELECTION_SINGLE) return;
      break;
  }
  emit_selection_changed(root);
}

void real_unselect_child(RuxTree *tree, RuxWidget *child) {
  ilvo_return_if_fail(tree != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (tree));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (child));
  if (tree->selection_mode == RUX_SELECTION_EXTENDED || child->state != RUX_STATE_SELECTED) return;
  RuxTree *root = root_of(tree);
  // The item's look changes while the selection still holds its reference; the other way round the
  // item might already be gone.
  rux_tree_item_deselect(as_item(child));
  drop_from_selection(root, child);
  emit_selection_changed(root);
}

// ---------------------------------------------------------------------------
// The widget and container operations

void tree_destroy(RuxObject *object) {
  // The items are unhooked from the tree before the first one is destroyed, so code that runs
  // during the destruction finds an empty tree. Both lists are also cleared so that a repeated
  // destroy finds nothing to release twice.
  RuxTree *tree = as_tree(object);
  IlvoList *children = tree->children;
  tree->children = nullptr;
  for (IlvoList *link = children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    // Unparenting gives up the tree's hold on the item; this temporary reference keeps it valid
    // for the destroy call that follows.
    rux_widget_ref(item);
    rux_widget_unparent(item);
    rux_widget_destroy(item);
    rux_widget_unref(item);
  }
  ilvo_list_free(children);
  // A tree that never became part of a nesting may hold a selection too.
  for (IlvoList *link = tree->selection; link; link = link->next)
    rux_widget_unref(as_widget(link->data));
  ilvo_list_free(tree->selection);
  tree->selection = nullptr;
  reinterpret_cast<RuxObjectClass *>(parent_class)->destroy(object);
}

// The width is that of the widest line and the height the sum of all lines, a visible subtree
// counting as one line below its item. With a border of 2, an item of 80 by 16 and its subtree of
// 100 by 32 need 100 + 4 = 104 by 16 + 32 + 4 = 52. An empty tree without a border still asks for
// 1 by 1.
void tree_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint width = 0, height = 0;
  auto take = [&](RuxWidget *child) {
    RuxRequisition r;
    rux_widget_size_request(child, &r);
    width = std::max(width, ilvoint(r.width));
    height += r.height;
  };
  for (IlvoList *link = as_tree(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    // The subtree of a hidden item is passed over with it, here and in tree_size_allocate. The two
    // loops must visit the same widgets, or the lines would not fit the requested height.
    if (!RUX_WIDGET_VISIBLE(item)) continue;
    take(item);
    if (RuxWidget *subtree = visible_subtree(item)) take(subtree);
  }
  ilvoint border = 2 * border_of(as_tree(widget));
  requisition->width = ilvoint16(std::max(width + border, 1));
  requisition->height = ilvoint16(std::max(height + border, 1));
}

void tree_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  ilvoint border = border_of(as_tree(widget));
  // The coordinates are relative to the tree's own window, so they start at the border. Each line
  // gets the full inner width, at least 1, and its height is filled in by place.
  RuxAllocation child = {ilvoint16(border), ilvoint16(border),
                         ilvouint16(std::max(ilvoint(allocation->width) - 2 * border, 1)), 0};
  // Gives a line the height it asked for and moves y down by it. With a border of 2, an item 16
  // high goes to y 2, its subtree 32 high to y 18, and the next item to y 50. The tree's own
  // allocated height is not consulted.
  auto place = [&](RuxWidget *line) {
    RuxRequisition r;
    rux_widget_get_child_requisition(line, &r);
    child.height = ilvouint16(std::max(ilvoint(r.height), 0));
    rux_widget_size_allocate(line, &child);
    child.y = ilvoint16(child.y + child.height);
  };
  for (IlvoList *link = as_tree(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (!RUX_WIDGET_VISIBLE(item)) continue;
    place(item);
    if (RuxWidget *subtree = visible_subtree(item)) place(subtree);
  }
}

void tree_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (widget));
  rux_misc_realize_child_window(widget, 0);
  nox_window_set_background(widget->window, &widget->style->base[RUX_STATE_NORMAL]);
}

void tree_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (widget));
  RuxTree *tree = as_tree(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  // A subtree's parent widget is the tree around it, not the item it belongs to. Its place in the
  // nesting is worked out anew at each mapping, so view settings changed on the outer tree arrive
  // when the subtree is next mapped.
  if (widget->parent && RUX_IS_TREE(widget->parent)) {
    RuxTree *parent = as_tree(widget->parent);
    tree->root_tree = root_of(parent);
    tree->level = parent->level + 1;
    tree->indent_value = parent->indent_value;
    // Each level adds one indent. With an indent_value of 9 and a root at 0, the first subtree is
    // indented by 9 and the one inside it by 18.
    tree->current_indent = parent->indent_value + parent->current_indent;
    tree->view_mode = parent->view_mode;
    tree->view_line = parent->view_line;
  } else {
    tree->root_tree = tree;
  }
  // Has to follow the block above, because mapping a subtree makes it read root, level and indent
  // from this tree.
  for (IlvoList *link = tree->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (!RUX_WIDGET_VISIBLE(item) || RUX_WIDGET_MAPPED(item)) continue;
    rux_widget_map(item);
    RuxWidget *subtree = visible_subtree(item);
    if (subtree && !RUX_WIDGET_MAPPED(subtree)) rux_widget_map(subtree);
  }
  // Shown after the items are mapped, so that the tree comes up with its lines in place.
  nox_window_show(widget->window);
}

// Hiding the tree's window takes the windows inside it off the screen too, so the items are not
// unmapped one by one and keep their mapped flags.
void tree_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  nox_window_hide(widget->window);
}

void tree_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  // Subtrees are drawn from here as well, since they are laid out as lines of this tree and not
  // inside their items.
  for (IlvoList *link = as_tree(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    NoxRectangle part;
    if (rux_widget_intersect(item, area, &part)) rux_widget_draw(item, &part);
    RuxWidget *subtree = visible_subtree(item);
    if (subtree && rux_widget_intersect(subtree, area, &part)) rux_widget_draw(subtree, &part);
  }
}

ilvoint tree_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  for (IlvoList *link = as_tree(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    // Items with a window receive their own expose events. Subtrees need nothing either, because
    // each tree has a window.
    if (!RUX_WIDGET_NO_WINDOW(item)) continue;
    NoxEventExpose item_event = *event;
    if (rux_widget_intersect(item, &event->area, &item_event.area))
      rux_widget_event(item, reinterpret_cast<NoxEvent *>(&item_event));
  }
  return FALSE;
}

ilvoint tree_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxWidget *item = rux_get_event_widget(reinterpret_cast<NoxEvent *>(event));
  while (item && !RUX_IS_TREE_ITEM(item)) item = item->parent;
  // An item of a nested tree is refused here; its own tree is the one whose parent test succeeds.
  // A press on empty space finds no item and is left unconsumed too.
  if (!item || item->parent != widget) return FALSE;
  switch (event->button) {
    case 1:
      rux_tree_select_child(as_tree(widget), item);
      break;
    case 2:
      // An item without a subtree has nothing to open or close, yet the press still counts as
      // handled.
      if (as_item(item)->subtree) rux_tree_item_expand(as_item(item));
      break;
    case 3:
      if (as_item(item)->subtree) rux_tree_item_collapse(as_item(item));
      break;
    default:
      break;
  }
  return TRUE;
}

// Selecting happens on the press, so the release is only consumed.
ilvoint tree_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return TRUE;
}

ilvoint tree_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TREE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return FALSE;
}

void tree_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (widget));
  RuxTree *tree = as_tree(container);
  adopt(tree, widget);
  tree->children = ilvo_list_append(tree->children, widget);
  // In BROWSE mode an item should be selected whenever there is one, so the first item added is
  // selected at once.
  if (!tree->selection && tree->selection_mode == RUX_SELECTION_BROWSE)
    rux_tree_select_child(tree, widget);
  if (RUX_WIDGET_VISIBLE(widget) && RUX_WIDGET_VISIBLE(as_widget(tree)))
    rux_widget_queue_resize(widget);
}

// Shares the path of the explicit removal, so that an item taken out through the container
// interface also leaves the selection.
void tree_remove(RuxContainer *container, RuxWidget *widget) {
  rux_tree_remove_item(as_tree(container), widget);
}

void tree_forall(RuxContainer *container, ilvoboolean, RuxCallback callback, ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TREE (container));
  ilvo_return_if_fail(callback != NULL);
  IlvoList *link = as_tree(container)->children;
  // The next link is read before the callback, which may remove the item and free its link. Only
  // the tree's own items are passed on, not their subtrees.
  while (link) {
    RuxWidget *item = as_widget(link->data);
    link = link->next;
    callback(item, data);
  }
}

RuxType tree_child_type(RuxContainer *) { return RUX_TYPE_TREE_ITEM; }

// The three signals run the class handler first, so by the time connected handlers of select_child
// and unselect_child are called, the selection has already changed.
void tree_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *tree_class = static_cast<RuxTreeClass *>(klass);
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_CONTAINER));
  RuxType type = object_class->type;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxTreeClass, field)
  tree_signals[SELECTION_CHANGED] =
      rux_signal_new("selection_changed", RUX_RUN_FIRST, type, SLOT(selection_changed),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  tree_signals[SELECT_CHILD] =
      rux_signal_new("select_child", RUX_RUN_FIRST, type, SLOT(select_child),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
  tree_signals[UNSELECT_CHILD] =
      rux_signal_new("unselect_child", RUX_RUN_FIRST, type, SLOT(unselect_child),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
#undef SLOT
  // Needs the ids stored by the registrations above.
  rux_object_class_add_signals(object_class, tree_signals, LAST_SIGNAL);

  object_class->destroy = tree_destroy;
  widget_class->map = tree_map;
  widget_class->unmap = tree_unmap;
  widget_class->realize = tree_realize;
  widget_class->draw = tree_draw;
  widget_class->expose_event = tree_expose;
  widget_class->motion_notify_event = tree_motion_notify;
  widget_class->button_press_event = tree_button_press;
  widget_class->button_release_event = tree_button_release;
  widget_class->size_request = tree_size_request;
  widget_class->size_allocate = tree_size_allocate;
  container_class->add = tree_add;
  container_class->remove = tree_remove;
  container_class->forall = tree_forall;
  container_class->child_type = tree_child_type;
  // Left empty because the tree itself does nothing on this signal; it exists for connected
  // handlers.
  tree_class->selection_changed = nullptr;
  tree_class->select_child = real_select_child;
  tree_class->unselect_child = real_unselect_child;
}

void tree_init(ilvopointer object, ilvopointer) {
  RuxTree *tree = as_tree(object);
  // The tree creates a window of its own in tree_realize, so it must not be treated as a
  // windowless widget.
  RUX_WIDGET_UNSET_FLAGS(as_widget(tree), RUX_NO_WINDOW);
  tree->indent_value = 9;
  tree->selection_mode = RUX_SELECTION_SINGLE;
  tree->view_mode = RUX_TREE_VIEW_LINE;
  tree->view_line = 1;
}

}  // namespace

// Returns from the calling function, so it fits functions without a result only. It expands to two
// statements and must not be the body of an if without braces.
#define RETURN_IF_NOT_TREE(tree)     \
  ilvo_return_if_fail(tree != NULL); \
  ilvo_return_if_fail(RUX_IS_TREE (tree))

RuxType rux_tree_get_type(void) {
  static RuxType tree_type = 0;
  if (!tree_type) {
    RuxTypeInfo tree_info = {};
    tree_info.type_name = "RuxTree";
    tree_info.object_size = sizeof(RuxTree);
    tree_info.class_size = sizeof(RuxTreeClass);
    tree_info.class_init_func = tree_class_init;
    tree_info.object_init_func = tree_init;
    tree_type = rux_type_unique(RUX_TYPE_CONTAINER, &tree_info);
  }
  return tree_type;
}

RuxWidget *rux_tree_new(void) { return as_widget(rux_type_new(rux_tree_get_type())); }

void rux_tree_append(RuxTree *tree, RuxWidget *tree_item) {
  RETURN_IF_NOT_TREE(tree);
  ilvo_return_if_fail(tree_item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (tree_item));
  rux_tree_insert(tree, tree_item, -1);
}

void rux_tree_prepend(RuxTree *tree, RuxWidget *tree_item) {
  RETURN_IF_NOT_TREE(tree);
  ilvo_return_if_fail(tree_item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (tree_item));
  rux_tree_insert(tree, tree_item, 0);
}

// A negative position or one past the end appends: with three items, both -1 and 7 become 3.
// Position 1 puts the item before the one now in row 1. An item that already has a parent is
// refused, so it must be removed from its old tree first.
void rux_tree_insert(RuxTree *tree, RuxWidget *tree_item, ilvoint position) {
  RETURN_IF_NOT_TREE(tree);
  ilvo_return_if_fail(tree_item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (tree_item));
  ilvo_return_if_fail(tree_item->parent == NULL);
  adopt(tree, tree_item);
  ilvoint length = ilvoint(ilvo_list_length(tree->children));
  if (position < 0 || position > length) position = length;
  tree->children = position == length ? ilvo_list_append(tree->children, tree_item)
                                      : ilvo_list_insert(tree->children, tree_item, position);
  if (RUX_WIDGET_VISIBLE(as_widget(tree))) rux_widget_queue_resize(as_widget(tree));
}

// Takes out items from anywhere in the nesting, not just from this tree's own rows. The selection
// is corrected once at the end, so a removal of many items emits selection_changed at most once.
// The list passed in is only read and stays with the caller.
void rux_tree_remove_items(RuxTree *tree, IlvoList *items) {
  RETURN_IF_NOT_TREE(tree);
  RuxTree *root = tree->root_tree;
  if (!root) {
    // Without a recorded root, the tree climbs through the parents that are trees to the outermost
    // one.
    root = tree;
    while (as_widget(root)->parent && RUX_IS_TREE(as_widget(root)->parent))
      root = as_tree(as_widget(root)->parent);
  }
  IlvoList *sorted = nullptr;
  for (IlvoList *link = items; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    // Entries that are null, of another type or not inside a tree are passed over, and an item
    // listed twice is taken once; a second round would find its parent gone.
    if (item && RUX_IS_TREE_ITEM(item) && item->parent && RUX_IS_TREE(item->parent) &&
        !ilvo_list_find(sorted, item))
      sorted = ilvo_list_insert_sorted(sorted, item, deepest_first);
  }
  IlvoList *selected = nullptr;
  for (IlvoList *link = sorted; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    RuxTree *real_tree = as_tree(item->parent);
    // The reference the root's selection holds keeps a selected item alive
    // past unparenting.  A subtree that was never mapped keeps its own.
    if (item->state == RUX_STATE_SELECTED) {
      if (ilvo_list_find(root->selection, item))
        selected = ilvo_list_prepend(selected, item);
      else if (real_tree != root)
        drop_from_selection(real_tree, item);
    }
    // Done while the item is certainly alive; the unparenting further down may free it, and after
    // that only real_tree is used.
    real_tree->children = ilvo_list_remove(real_tree->children, item);
    RuxTreeItem *tree_item = as_item(item);
    if (RuxWidget *subtree = tree_item->subtree) {
      // Its items go with it: the root's selection must not keep them.
      collect_selected(root, as_tree(subtree), &selected);
      if (RUX_WIDGET_MAPPED(subtree)) rux_widget_unmap(subtree);
      // Both links between item and subtree are cut before the unparenting, which may free the
      // subtree.
      tree_item->subtree = nullptr;
      as_tree(subtree)->tree_owner = nullptr;
      rux_widget_unparent(subtree);
    }
    if (RUX_WIDGET_MAPPED(item)) rux_widget_unmap(item);
    rux_widget_unparent(item);
    // A subtree that has lost its last item is taken off its owner, so no item is left with an
    // empty one to expand. The root is exempt and may stay empty.
    if (!real_tree->children && real_tree != root && real_tree->tree_owner)
      rux_tree_item_remove_subtree(real_tree->tree_owner);
  }
  if (selected) {
    // Gives up the references that kept the removed items alive; the pointers in the selected list
    // must not be followed after this.
    for (IlvoList *link = selected; link; link = link->next)
      drop_from_selection(root, as_widget(link->data));
    emit_selection_changed(root);
  }
  ilvo_list_free(selected);
  ilvo_list_free(sorted);
  // BROWSE needs a selected item as long as there are any, so the first row takes over when the
  // removal emptied the selection.
  if (root->children && !root->selection && root->selection_mode == RUX_SELECTION_BROWSE)
    rux_tree_select_child(root, as_widget(root->children->data));
  // The root is resized, as losing lines in a subtree changes the height of each tree around it.
  if (RUX_WIDGET_VISIBLE(as_widget(root))) rux_widget_queue_resize(as_widget(root));
}

// Unlike rux_tree_remove_items, this accepts direct children only; an item of a subtree fails the
// parent check.
void rux_tree_remove_item(RuxTree *tree, RuxWidget *child) {
  RETURN_IF_NOT_TREE(tree);
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(child->parent == RUX_WIDGET (tree));
  IlvoList *items = ilvo_list_prepend(nullptr, child);
  rux_tree_remove_items(tree, items);
  ilvo_list_free(items);
}

// Removes the rows from start to end - 1, where an end that is negative or too large means the
// length. With five rows, 1 and 3 remove rows 1 and 2, and 3 and -1 remove rows 3 and 4. A
// negative start counts as 0, and an empty range does nothing.
void rux_tree_clear_items(RuxTree *tree, ilvoint start, ilvoint end) {
  RETURN_IF_NOT_TREE(tree);
  if (!tree->children) return;
  ilvoint length = ilvoint(ilvo_list_length(tree->children));
  if (end < 0 || end > length) end = length;
  start = std::max(start, 0);
  if (start >= end) return;
  // The rows are gathered in a list of their own first, because the removal changes children while
  // it runs. Prepending and reversing once avoids a walk to the end of the list for each row.
  IlvoList *doomed = nullptr;
  IlvoList *link = ilvo_list_nth(tree->children, ilvouint(start));
  for (ilvoint row = start; row < end && link; row++, link = link->next)
    doomed = ilvo_list_prepend(doomed, link->data);
  doomed = ilvo_list_reverse(doomed);
  rux_tree_remove_items(tree, doomed);
  ilvo_list_free(doomed);
}

// Counts this tree's own rows only, from 0, without the lines of expanded subtrees between them. A
// failed argument check gives -1.
ilvoint rux_tree_child_position(RuxTree *tree, RuxWidget *child) {
  ilvo_return_val_if_fail(tree != NULL, -1);
  ilvo_return_val_if_fail(RUX_IS_TREE (tree), -1);
  ilvo_return_val_if_fail(child != NULL, -1);
  return ilvo_list_index(tree->children, child);
}

// Only emits the signal; the work is done by real_select_child, so handlers connected to
// select_child also hear of selections made by program.
void rux_tree_select_child(RuxTree *tree, RuxWidget *tree_item) {
  RETURN_IF_NOT_TREE(tree);
  ilvo_return_if_fail(tree_item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (tree_item));
  rux_signal_emit(as_object(tree), tree_signals[SELECT_CHILD], tree_item);
}

void rux_tree_unselect_child(RuxTree *tree, RuxWidget *tree_item) {
  RETURN_IF_NOT_TREE(tree);
  ilvo_return_if_fail(tree_item != NULL);
  ilvo_return_if_fail(RUX_IS_TREE_ITEM (tree_item));
  rux_signal_emit(as_object(tree), tree_signals[UNSELECT_CHILD], tree_item);
}

void rux_tree_select_item(RuxTree *tree, ilvoint item) {
  RETURN_IF_NOT_TREE(tree);
  // Tested before the cast to unsigned, which would turn -1 into a very large row. A row without
  // an item gives null and is ignored.
  if (item < 0) return;
  if (ilvopointer child = ilvo_list_nth_data(tree->children, ilvouint(item)))
    rux_tree_select_child(tree, as_widget(child));
}

void rux_tree_unselect_item(RuxTree *tree, ilvoint item) {
  RETURN_IF_NOT_TREE(tree);
  if (item < 0) return;
  if (ilvopointer child = ilvo_list_nth_data(tree->children, ilvouint(item)))
    rux_tree_unselect_child(tree, as_widget(child));
}

// Keeps the low two bits, enough for four modes. The present selection is not touched, so items
// selected under the old mode stay selected.
void rux_tree_set_selection_mode(RuxTree *tree, RuxSelectionMode mode) {
  RETURN_IF_NOT_TREE(tree);
  tree->selection_mode = mode & 3;
}

void rux_tree_set_view_mode(RuxTree *tree, RuxTreeViewMode mode) {
  RETURN_IF_NOT_TREE(tree);
  tree->view_mode = mode & 1;
}

// Only the lowest bit counts, so pass 0 or 1; a flag of 2 would be stored as 0.
void rux_tree_set_view_lines(RuxTree *tree, ilvouint flag) {
  RETURN_IF_NOT_TREE(tree);
  tree->view_line = flag & 1;
}
