// The list: its container side (sizes, windows, adding, removing, focus),
// the selection kept through its items' signals, the pointer with its drag
// selection and auto-scroll timeouts, the pending extended selection with
// its undo lists, and the keyboard operations its items' bindings reach.
//
// An extended selection is pending from the moment an anchor is set until
// rux_list_end_selection: meanwhile the rows between anchor and drag_pos
// only show anchor_state, and the selection list is left alone (in normal
// mode its items, with their references, wait in undo_selection).  Ending
// turns the shown states into real selections and leaves in the two undo
// lists, without references, what an undo reverts.
#include "ruxlib/widgets/lists/ruxlist.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxmiscprivate.h"
#include "ruxlib/object/ruxmarshallers.h"

namespace {

// These values index list_signals, and LAST_SIGNAL, being last, is both the size of that array and
// the count handed to rux_object_class_add_signals. A new signal goes before it.
enum { SELECTION_CHANGED, SELECT_CHILD, UNSELECT_CHILD, LAST_SIGNAL };

ilvouint list_signals[LAST_SIGNAL];
// Set in list_class_init; list_shutdown and list_focus chain up through it.
RuxContainerClass *parent_class = nullptr;
// Keys under which an enclosing view may attach its adjustments to the list object. Both are
// looked up through focus_adjustment, and list_class_init fills them in before the first list
// exists.
IlvoQuark vadjustment_key_id = 0;
IlvoQuark hadjustment_key_id = 0;

// Interval of both auto-scroll timers. They are one-shot: the callback answers FALSE, and the
// motion handler it reruns arms a new timer while one is still needed.
constexpr ilvouint32 SCROLL_TIME = 100;
// What the pointer grab of a drag selection asks for. Motion comes as hints, which is why
// list_motion_notify reads the real position with nox_window_get_pointer.
constexpr NoxEventMask DRAG_SELECTION_EVENTS =
    NoxEventMask(NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON1_MOTION_MASK | NOX_BUTTON_RELEASE_MASK);

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxContainer *as_container(RuxList *list) { return reinterpret_cast<RuxContainer *>(list); }
RuxList *as_list(ilvopointer object) { return static_cast<RuxList *>(object); }
RuxWidget *focus_item(RuxList *list) { return list->container.focus_child; }
RuxSelectionMode mode_of(RuxList *list) { return RuxSelectionMode(list->selection_mode); }

// Null when nothing was attached under the key. Each caller handles that case: paging then jumps
// to the first or last row, and sideways scrolling does nothing.
RuxAdjustment *focus_adjustment(RuxList *list, IlvoQuark key) {
  return static_cast<RuxAdjustment *>(rux_object_get_data_by_id(as_object(list), key));
}

// The list has the grab while a button-1 drag selection holds the pointer.
bool has_grab(RuxList *list) {
  // Both tests are needed, since either grab can exist without the other. While this holds, the
  // keyboard operations return early and rux_list_end_selection refuses to run, so code that wants
  // to end a selection calls rux_list_end_drag_selection first.
  return nox_pointer_is_grabbed() && RUX_WIDGET_HAS_GRAB(as_widget(list));
}

// A linear search that gives -1 for a widget that is not a row. Row numbers shift when rows come
// or go, so the ones kept in anchor and drag_pos are given up before the children change.
ilvoint row_of(RuxList *list, RuxWidget *item) { return ilvo_list_index(list->children, item); }

// The sign is tested before the cast to unsigned, so an unset anchor of -1 gives null instead of a
// huge index. A row past the end gives null too.
RuxWidget *item_at(RuxList *list, ilvoint row) {
  return row < 0 ? nullptr : as_widget(ilvo_list_nth_data(list->children, ilvouint(row)));
}

// Changes what the item shows without going through the item's select and deselect calls, so the
// handlers below don't touch the selection list. The pending range is drawn this way.
void set_state(RuxWidget *item, RuxStateType state) { rux_widget_set_state(item, state); }

bool in_selection(RuxList *list, RuxWidget *item) {
  return ilvo_list_find(list->selection, item) != nullptr;
}

// Frees the cells but drops no reference on the items. That fits the lists an ended selection
// leaves behind. During a pending range undo_selection holds references, so callers end the range
// before they come here.
void free_undo_lists(RuxList *list) {
  ilvo_list_free(list->undo_selection);
  ilvo_list_free(list->undo_unselection);
  list->undo_selection = nullptr;
  list->undo_unselection = nullptr;
}

// Walks a copy, so that the callback may change the list it came from.
template <typename Visit>
void for_each_copy(IlvoList *items, Visit visit) {
  IlvoList *copy = ilvo_list_copy(items);
  for (IlvoList *link = copy; link; link = link->next) visit(as_widget(link->data));
  ilvo_list_free(copy);
}

// The nearest list item at or above the widget.
RuxWidget *list_item_of(RuxWidget *widget) {
  while (widget && !RUX_IS_LIST_ITEM(widget)) widget = widget->parent;
  // The result may be null, or an item of another list nested inside a row. That is why the button
  // handlers also compare the item's parent with their own list.
  return widget;
}

// ---------------------------------------------------------------------------
// The pending extended selection

void preview_toggle_row(RuxList *list, RuxWidget *item) {
  // The row flips, and anchor_state takes the new state, so the rest of the range copies what
  // happened to the anchor. Starting on a selected row 4 and dragging to row 6 makes rows 4 to 6
  // show as normal, and ending the range deselects those that were selected. The selection list
  // stays in place, with undo_selection empty.
  if (item->state == RUX_STATE_NORMAL) {
    list->anchor_state = RUX_STATE_SELECTED;
    set_state(item, RUX_STATE_SELECTED);
  } else {
    list->anchor_state = RUX_STATE_NORMAL;
    set_state(item, RUX_STATE_NORMAL);
  }
}

// Shows the item alone as selected; the selection, with its references,
// waits in undo_selection until the selection ends.
void preview_unselect_all(RuxList *list, RuxWidget *item) {
  if (item && item->state == RUX_STATE_NORMAL) set_state(item, RUX_STATE_SELECTED);
  // The whole list moves over with its references, so nothing is reffed or unreffed here, and
  // rux_list_end_selection swaps it back. The old undo_selection is overwritten, so it has to be
  // freed before this call. The loop skips the item itself, which would otherwise lose the
  // selected look it was just given.
  list->undo_selection = list->selection;
  list->selection = nullptr;
  for (IlvoList *link = list->undo_selection; link; link = link->next)
    if (link->data != item) set_state(as_widget(link->data), RUX_STATE_NORMAL);
}

void set_anchor(RuxList *list, bool add_mode, ilvoint anchor, RuxWidget *undo_item) {
  // A range that is already pending keeps its anchor. This lets rux_list_extend_selection call
  // here on every key press: the first one sets the anchor and the later ones only move the far
  // end.
  if (mode_of(list) != RUX_SELECTION_EXTENDED || list->anchor >= 0) return;
  free_undo_lists(list);
  if (RuxWidget *item = item_at(list, anchor)) {
    if (add_mode) {
      preview_toggle_row(list, item);
    } else {
      preview_unselect_all(list, item);
      // Set explicitly because an earlier toggle may have left anchor_state at normal.
      list->anchor_state = RUX_STATE_SELECTED;
    }
  }
  // The range starts as the single anchor row, with both ends equal. From here until the anchor
  // returns to -1, item_selected leaves the selection list alone in extended mode.
  list->anchor = anchor;
  list->drag_pos = anchor;
  list->undo_focus_child = undo_item;
}

// Moves the far end of the pending range to row: rows the range leaves go
// back to what the selection says, rows it gains show anchor_state.
void update_extended_selection(RuxList *list, ilvoint row) {
  if (mode_of(list) != RUX_SELECTION_EXTENDED) return;
  ilvoint length = ilvoint(ilvo_list_length(list->children));
  if (length == 0) return;
  // Callers may pass a row outside the list. rux_list_select_all passes the row count itself,
  // which becomes the last row.
  row = std::clamp(row, 0, length - 1);
  // Here a is the fixed anchor and d the old far end. Rows s1 to e1 leave the range and rows s2 to
  // e2 join it; -1 means no such rows. The anchor row is in neither span, and when row equals d
  // nothing changes.
  ilvoint a = list->anchor, d = list->drag_pos;
  ilvoint s1 = -1, e1 = -1, s2 = -1, e2 = -1;
  // Growing away from the anchor only adds rows: with a = 2, d = 4 and row = 6, rows 5 and 6 join.
  // The next branch mirrors this upwards.
  if (row > d && a <= d) {
    s2 = d + 1;
    e2 = row;
  } else if (row < d && a >= d) {
    s2 = row;
    e2 = d - 1;
  } else if (row < d && a < d) {
    // The end moves back up from below the anchor. With a = 2, d = 6 and row = 4, rows 5 and 6
    // leave. With row = 0 the range crosses the anchor: rows 3 to 6 leave and rows 0 and 1 join.
    e1 = d;
    if (row >= a) {
      s1 = row + 1;
    } else {
      s1 = a + 1;
      s2 = row;
      e2 = a - 1;
    }
  } else if (row > d && a > d) {
    // The same from above the anchor. With a = 5, d = 2 and row = 4, rows 2 and 3 leave; with row
    // = 7, rows 2 to 4 leave and rows 6 and 7 join.
    s1 = d;
    if (row <= a) {
      e1 = row - 1;
    } else {
      e1 = a - 1;
      s2 = a + 1;
      e2 = row;
    }
  }
  list->drag_pos = row;
  // In add mode the selection list still holds the old selection, so a row that leaves regains its
  // former look. In normal mode that list was moved to undo_selection, so leaving rows turn
  // normal.
  if (s1 >= 0)
    for (ilvoint i = s1; i <= e1; i++)
      if (RuxWidget *item = item_at(list, i))
        set_state(item, in_selection(list, item) ? RUX_STATE_SELECTED : RUX_STATE_NORMAL);
  if (s2 >= 0)
    for (ilvoint i = s2; i <= e2; i++)
      if (RuxWidget *item = item_at(list, i); item && item->state != list->anchor_state)
        set_state(item, list->anchor_state);
}

// Forgets what an undo would revert and makes the present focus item the one to return to. No
// range may be pending, since free_undo_lists would then lose the references held for the old
// selection.
void reset_extended_selection(RuxList *list) {
  free_undo_lists(list);
  list->anchor = -1;
  list->drag_pos = -1;
  list->undo_focus_child = focus_item(list);
}

// ---------------------------------------------------------------------------
// The selection list, kept by the items' "select", "deselect" and "toggle"

void item_selected(RuxWidget *item, RuxList *list) {
  // Reached after an item's "select" or "toggle". An item that does not show as selected, whatever
  // the signal said, stays out of the list.
  if (item->state != RUX_STATE_SELECTED) return;
  switch (mode_of(list)) {
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_BROWSE:
      // Each deselection comes back through item_deselected, which unlinks a cell of the very list
      // being walked, hence the copy. Each one also emits "selection_changed", ahead of the
      // emission for the new item.
      for_each_copy(list->selection, [&](RuxWidget *other) {
        if (other != item) rux_list_item_deselect(RUX_LIST_ITEM(other));
      });
      // An item that is already selected is not added twice and gets no second reference, though
      // in these two modes "selection_changed" is still emitted.
      if (!in_selection(list, item)) {
        list->selection = ilvo_list_prepend(list->selection, item);
        rux_widget_ref(item);
      }
      rux_signal_emit(as_object(list), list_signals[SELECTION_CHANGED]);
      break;
    case RUX_SELECTION_EXTENDED:
      // While a range is pending the selection list must stay as it was, because
      // rux_list_end_selection compares it with the shown states to work out the changes.
      if (list->anchor >= 0) return;
      [[fallthrough]];
    case RUX_SELECTION_MULTIPLE:
      if (in_selection(list, item)) return;
      list->selection = ilvo_list_prepend(list->selection, item);
      rux_widget_ref(item);
      rux_signal_emit(as_object(list), list_signals[SELECTION_CHANGED]);
      break;
  }
}

// The counterpart of item_selected: it unlinks the cell and drops the reference taken there before
// telling the listeners. An item that is not in the list, such as one that was only shown as
// selected, changes nothing and emits nothing.
void item_deselected(RuxWidget *item, RuxList *list) {
  if (item->state != RUX_STATE_NORMAL) return;
  IlvoList *link = ilvo_list_find(list->selection, item);
  if (!link) return;
  list->selection = ilvo_list_remove_link(list->selection, link);
  ilvo_list_free_1(link);
  rux_widget_unref(item);
  rux_signal_emit(as_object(list), list_signals[SELECTION_CHANGED]);
}

// The relays from the items' signals; the data must be the list.
bool relay_ok(ilvopointer item, ilvopointer list) {
  ilvo_return_val_if_fail(item != NULL && RUX_IS_LIST_ITEM (item), false);
  ilvo_return_val_if_fail(list != NULL && RUX_IS_LIST (list), false);
  return true;
}

void signal_item_select(RuxWidget *item, ilvopointer list) {
  if (relay_ok(item, list)) item_selected(item, as_list(list));
}

void signal_item_deselect(RuxWidget *item, ilvopointer list) {
  if (relay_ok(item, list)) item_deselected(item, as_list(list));
}

// The item's state is taken as the outcome of the toggle: normal means it has just been
// deselected, selected means it has just been selected. Other states are ignored.
void signal_item_toggle(RuxWidget *item, ilvopointer list) {
  if (!relay_ok(item, list)) return;
  if (item->state == RUX_STATE_NORMAL)
    item_deselected(item, as_list(list));
  else if (item->state == RUX_STATE_SELECTED)
    item_selected(item, as_list(list));
}

// Turns a list operation without arguments into a handler for an item signal. The operation is a
// template argument, so each one gets its own function address to connect, and the item serves
// only for the check.
template <void (*operation)(RuxList *)>
void relay(RuxWidget *item, ilvopointer list) {
  if (relay_ok(item, list)) operation(as_list(list));
}

void relay_extend_selection(RuxWidget *item, ilvoint scroll_type, ilvofloat position,
                            ilvoboolean auto_start, ilvopointer list) {
  if (relay_ok(item, list))
    rux_list_extend_selection(as_list(list), RuxScrollType(scroll_type), position, auto_start);
}

void relay_scroll_horizontal(RuxWidget *item, ilvoint scroll_type, ilvofloat position,
                             ilvopointer list) {
  if (relay_ok(item, list))
    rux_list_scroll_horizontal(as_list(list), RuxScrollType(scroll_type), position);
}

void relay_scroll_vertical(RuxWidget *item, ilvoint scroll_type, ilvofloat position,
                           ilvopointer list) {
  if (relay_ok(item, list))
    rux_list_scroll_vertical(as_list(list), RuxScrollType(scroll_type), position);
}

void list_drag_begin(RuxWidget *widget, NoxDragContext *context);

void relay_drag_begin(RuxWidget *item, NoxDragContext *context, ilvopointer list) {
  if (relay_ok(item, list)) list_drag_begin(as_widget(list), context);
}

void connect_item(RuxList *list, RuxWidget *item) {
  // Every handler is connected with the list as its data. unparent_item relies on this to drop
  // them all with one rux_signal_disconnect_by_data call, so a handler added here needs no
  // separate removal.
  struct Relay {
    const char *signal;
    RuxSignalFunc handler;
  };
  const Relay relays[] = {
      {"drag_begin", RUX_SIGNAL_FUNC(relay_drag_begin)},
      {"toggle_focus_row", RUX_SIGNAL_FUNC(relay<rux_list_toggle_focus_row>)},
      {"select_all", RUX_SIGNAL_FUNC(relay<rux_list_select_all>)},
      {"unselect_all", RUX_SIGNAL_FUNC(relay<rux_list_unselect_all>)},
      {"undo_selection", RUX_SIGNAL_FUNC(relay<rux_list_undo_selection>)},
      {"start_selection", RUX_SIGNAL_FUNC(relay<rux_list_start_selection>)},
      {"end_selection", RUX_SIGNAL_FUNC(relay<rux_list_end_selection>)},
      {"extend_selection", RUX_SIGNAL_FUNC(relay_extend_selection)},
      {"scroll_horizontal", RUX_SIGNAL_FUNC(relay_scroll_horizontal)},
      {"scroll_vertical", RUX_SIGNAL_FUNC(relay_scroll_vertical)},
      {"toggle_add_mode", RUX_SIGNAL_FUNC(relay<rux_list_toggle_add_mode>)},
      {"select", RUX_SIGNAL_FUNC(signal_item_select)},
      {"deselect", RUX_SIGNAL_FUNC(signal_item_deselect)},
      {"toggle", RUX_SIGNAL_FUNC(signal_item_toggle)},
  };
  for (const Relay &r : relays) rux_signal_connect(as_object(item), r.signal, r.handler, list);
}

// What every row that leaves the list goes through, selected or not: its
// handlers go, it is unparented (which may finalize it), and the records
// that name it forget it.  Unparenting clears the focus child, which makes
// the item the last focus child again: that record is cleared after it.
void unparent_item(RuxList *list, RuxWidget *item) {
  // The undo lists hold bare pointers, so the item is taken out of them before the unparenting
  // below can finalize it. The handlers go before it as well, so that nothing the item emits on
  // its way out reaches the list.
  list->undo_selection = ilvo_list_remove(list->undo_selection, item);
  list->undo_unselection = ilvo_list_remove(list->undo_unselection, item);
  rux_signal_disconnect_by_data(as_object(item), list);
  rux_widget_unparent(item);
  if (list->undo_focus_child == item) list->undo_focus_child = nullptr;
  if (list->last_focus_child == item) list->last_focus_child = nullptr;
}

// Insertions and removals end a drag selection and a pending range.
void end_pending_work(RuxList *list, bool reset) {
  // The drag goes first, because rux_list_end_selection does nothing while the list has the grab.
  // The range has to end because anchor and drag_pos are row numbers. Insertions pass reset as
  // false: the undo lists name widgets, not rows, and stay valid. Removals pass true and start
  // afresh.
  rux_list_end_drag_selection(list);
  if (mode_of(list) != RUX_SELECTION_EXTENDED) return;
  if (list->anchor >= 0) rux_list_end_selection(list);
  if (reset) reset_extended_selection(list);
}

// A new focus item after rows left the list.
void refocus(RuxList *list, RuxWidget *new_focus, bool had_focus, bool select_in_extended) {
  // Takes the keyboard focus only if the removed row had it; otherwise at most the container's
  // focus child changes. new_focus must not be null.
  if (had_focus)
    rux_widget_grab_focus(new_focus);
  else if (focus_item(list))
    rux_container_set_focus_child(as_container(list), new_focus);
  RuxSelectionMode mode = mode_of(list);
  // Tested after the focus moved, because in browse mode moving the focus may already have
  // selected the row. Browse mode wants a selected row again, while in extended mode only
  // rux_list_clear_items asks for one.
  if (!list->selection &&
      (mode == RUX_SELECTION_BROWSE || (select_in_extended && mode == RUX_SELECTION_EXTENDED))) {
    list->last_focus_child = new_focus;
    rux_list_select_child(list, new_focus);
  }
}

void remove_items_internal(RuxList *list, IlvoList *items, bool no_unref) {
  if (!items) return;
  end_pending_work(list, true);
  // The selected rows are deselected in a pass of their own, while every item is still a connected
  // child. This keeps the selection list right and drops its references before any row is
  // unparented. Items of other parents are left alone.
  for (IlvoList *link = items; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (item->parent == as_widget(list) && item->state == RUX_STATE_SELECTED)
      rux_list_unselect_child(list, item);
  }
  RuxWidget *old_focus = focus_item(list);
  bool had_focus = old_focus && RUX_WIDGET_HAS_FOCUS(old_focus);
  // The row that should end up with the focus. Without a focus item the last one that had it is
  // followed instead.
  RuxWidget *new_focus = old_focus ? old_focus : list->last_focus_child;
  for (IlvoList *link = items; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    IlvoList *row = ilvo_list_find(list->children, item);
    // Skips items that are not rows here, including the second mention of an item named twice,
    // which the first one already removed.
    if (!row || item->parent != as_widget(list)) continue;
    // Taken before the unparenting, so the item outlives its removal; the caller of the no_unref
    // form ends up owning this reference.
    if (no_unref) rux_widget_ref(item);
    // The candidate moves to the next row, or to the previous one at the end, each time it is
    // itself removed. With rows A B C D, the focus on B and B and C removed in that order, it goes
    // from B to C to D.
    if (item == new_focus) {
      if (row->next)
        new_focus = as_widget(row->next->data);
      else if (row->prev)
        new_focus = as_widget(row->prev->data);
      else
        new_focus = nullptr;
    }
    list->children = ilvo_list_remove_link(list->children, row);
    ilvo_list_free_1(row);
    unparent_item(list, item);
  }
  // Nothing to do when the focus row survived or when no row is left.
  if (new_focus && new_focus != old_focus) refocus(list, new_focus, had_focus, false);
  if (RUX_WIDGET_VISIBLE(as_widget(list))) rux_widget_queue_resize(as_widget(list));
}

// ---------------------------------------------------------------------------
// Moving the focus by the keys

// The item whose band [top, top + height) holds y, searched from link in
// the direction; none found gives the last one looked at.
IlvoList *search_band(IlvoList *link, ilvoint y, bool backward, bool *found) {
  // The band includes its top edge but not its bottom, so a y on the border of two adjoining rows
  // belongs to the lower one. With a non-null starting link the result is never null, which lets
  // the callers use it even when found is false.
  IlvoList *last = link;
  *found = false;
  for (; link; link = backward ? link->prev : link->next) {
    last = link;
    RuxWidget *item = as_widget(link->data);
    if (item->allocation.y <= y && item->allocation.y + item->allocation.height > y) {
      *found = true;
      return link;
    }
  }
  return last;
}

void move_focus_child(RuxList *list, RuxScrollType scroll_type, ilvofloat position) {
  if (!list->children) return;
  // With no focus item the first row counts as the current one. The moves below go through
  // rux_widget_grab_focus, and list_set_focus_child then scrolls the row into view and, in browse
  // mode, selects it.
  IlvoList *work = focus_item(list) ? ilvo_list_find(list->children, focus_item(list)) : nullptr;
  if (!work) work = list->children;
  RuxWidget *item = as_widget(work->data);
  RuxAdjustment *adj = focus_adjustment(list, vadjustment_key_id);
  switch (scroll_type) {
    case RUX_SCROLL_STEP_BACKWARD:
      if (work->prev) rux_widget_grab_focus(as_widget(work->prev->data));
      break;
    case RUX_SCROLL_STEP_FORWARD:
      if (work->next) rux_widget_grab_focus(as_widget(work->next->data));
      break;
    case RUX_SCROLL_PAGE_BACKWARD: {
      if (!work->prev) break;
      if (!adj) {
        rux_widget_grab_focus(as_widget(list->children->data));
        break;
      }
      bool correct = false;
      // The first press goes to the row at the top of the view. Once the focus row is at or above
      // that edge, the target moves up so that one page ends at the bottom of the focus row, but
      // not past the adjustment's lower bound.
      ilvoint target = ilvoint(adj->value);
      if (item->allocation.y <= adj->value) {
        target = ilvoint(std::max(ilvofloat(item->allocation.y + item->allocation.height) -
                                      adj->page_size,
                                  adj->lower));
        correct = true;
      }
      bool found;
      IlvoList *link = search_band(work, target, item->allocation.y > target, &found);
      RuxWidget *choice = as_widget(link->data);
      // A row cut by the page's top edge is passed over for the next one. With rows 30 high, a
      // page of 100 and the focus row at 210, the target is 140. The row at 120 holds it but
      // starts above it, so the row at 150 is chosen, and 150 to 240 fits the page.
      if (correct && found && link->next && choice->allocation.y < target)
        choice = as_widget(link->next->data);
      rux_widget_grab_focus(choice);
      break;
    }
    case RUX_SCROLL_PAGE_FORWARD: {
      if (!work->next) break;
      if (!adj) {
        rux_widget_grab_focus(as_widget(ilvo_list_last(list->children)->data));
        break;
      }
      bool correct = false;
      // The mirror of paging back: first the row at the bottom of the view, then, when the focus
      // row reaches that edge, one page measured from its top. The target stops at upper, where no
      // row may match and the search yields the last one.
      ilvofloat base = ilvofloat(ilvoint(adj->value));
      if (adj->value + adj->page_size <= item->allocation.y + item->allocation.height) {
        base = item->allocation.y;
        correct = true;
      }
      ilvoint target = ilvoint(std::min(base + adj->page_size, adj->upper));
      bool found;
      IlvoList *link = search_band(work, target, item->allocation.y > target, &found);
      RuxWidget *choice = as_widget(link->data);
      // With rows 30 high, a page of 100 and the focus row at 90, the target is 190. The row at
      // 180 holds it but ends at 210, so the row at 150 is taken, and 90 to 180 fits the page.
      if (correct && found && link->prev &&
          choice->allocation.y + choice->allocation.height - 1 > target)
        choice = as_widget(link->prev->data);
      rux_widget_grab_focus(choice);
      break;
    }
    case RUX_SCROLL_JUMP: {
      ilvofloat where = std::clamp(position, 0.0f, 1.0f);
      // The position is a fraction of the list's whole height: 0.5 of 400 looks for the row at
      // 200. At 1.0 the target lies past the rows, and search_band answers the last one.
      ilvoint target = ilvoint(as_widget(list)->allocation.height * where);
      bool found;
      IlvoList *link = search_band(list->children, target, false, &found);
      rux_widget_grab_focus(as_widget(link->data));
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The pointer

ilvoint horizontal_timeout(ilvopointer data);
ilvoint vertical_timeout(ilvopointer data);
ilvoint list_motion_notify(RuxWidget *widget, NoxEventMotion *event);

// Starts the drag selection on a single press and sets up what the release will finish. Single and
// multiple modes act on release, browse mode through the focus change, and extended mode opens or
// moves a pending range.
ilvoint list_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->button != 1) return FALSE;
  RuxList *list = as_list(widget);
  RuxWidget *item = list_item_of(rux_get_event_widget(reinterpret_cast<NoxEvent *>(event)));
  if (!item || item->parent != widget) return FALSE;
  bool single_press = event->type == NOX_BUTTON_PRESS;
  if (single_press) {
    // The grab keeps motion and the release coming to the list when the pointer leaves it. If it
    // is refused, nothing has been changed yet and the press is dropped.
    if (nox_pointer_grab(widget->window, TRUE, DRAG_SELECTION_EVENTS, nullptr, nullptr,
                         event->time) != 0)
      return FALSE;
    rux_grab_add(widget);
    list->drag_selection = TRUE;
  } else if (has_grab(list)) {
    // Any other press type is a repeated click. The drag the earlier press began is ended, which
    // also lets rux_list_end_selection run further down.
    rux_list_end_drag_selection(list);
  }
  // When the focus moves from another row, list_set_focus_child records that row as
  // last_focus_child. The extended case below uses it as the start of a shift range, so the order
  // matters.
  if (!RUX_WIDGET_HAS_FOCUS(item)) rux_widget_grab_focus(item);
  if (list->add_mode) {
    list->add_mode = FALSE;
    rux_widget_queue_draw(item);
  }
  switch (mode_of(list)) {
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE:
      // A single press only notes the row. list_button_release toggles it if the pointer is still
      // on the same row, so sliding off before letting go cancels the click. A repeated click
      // selects at once.
      if (single_press)
        list->undo_focus_child = item;
      else
        rux_list_select_child(list, item);
      break;
    case RUX_SELECTION_BROWSE:
      break;
    case RUX_SELECTION_EXTENDED: {
      ilvoint focus_row = row_of(list, item);
      ilvoint last_row;
      if (!list->last_focus_child) {
        list->last_focus_child = item;
        last_row = focus_row;
      } else {
        last_row = row_of(list, list->last_focus_child);
      }
      bool control = (event->state & NOX_CONTROL_MASK) != 0;
      bool shift = (event->state & NOX_SHIFT_MASK) != 0;
      // A repeated click moves a pending range to this row, makes it real, and then makes sure the
      // row itself is selected.
      if (!single_press) {
        if (list->anchor >= 0) {
          update_extended_selection(list, focus_row);
          rux_list_end_selection(list);
        }
        rux_list_select_child(list, item);
      } else if (control && shift) {
        // Control with shift extends the last operation: the anchor goes on the previous focus row
        // without changing it, and anchor_state keeps its old value. After a control click
        // selected row 2, a control-shift click on row 5 adds rows 3 to 5 to the selection.
        if (list->anchor < 0) {
          free_undo_lists(list);
          list->anchor = last_row;
          list->drag_pos = last_row;
          list->undo_focus_child = list->last_focus_child;
        }
        update_extended_selection(list, focus_row);
      } else if (control) {
        if (list->anchor < 0)
          set_anchor(list, true, focus_row, list->last_focus_child);
        else
          update_extended_selection(list, focus_row);
      } else if (shift) {
        // Does nothing if a range is pending, so repeated shift clicks move the far end around the
        // same anchor. Otherwise the old selection is set aside and the range runs from the
        // previous focus row to this one.
        set_anchor(list, false, last_row, list->last_focus_child);
        update_extended_selection(list, focus_row);
      } else if (list->anchor < 0) {
        set_anchor(list, false, focus_row, list->last_focus_child);
      } else {
        update_extended_selection(list, focus_row);
      }
      break;
    }
  }
  return FALSE;
}

// Completes what the press began. Releases of other buttons, or without a drag selection of this
// list, are ignored.
ilvoint list_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxList *list = as_list(widget);
  if (event->button != 1 || !list->drag_selection) return FALSE;
  // Drops the grab before anything else, since rux_list_end_selection would return at once while
  // it is held.
  rux_list_end_drag_selection(list);
  RuxWidget *item = list_item_of(rux_get_event_widget(reinterpret_cast<NoxEvent *>(event)));
  switch (mode_of(list)) {
    case RUX_SELECTION_EXTENDED:
      // With shift held the range stays pending, so the next shift click can still move its far
      // end.
      if (!(event->state & NOX_SHIFT_MASK)) rux_list_end_selection(list);
      break;
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE:
      if (item && item->parent == widget && item == list->undo_focus_child)
        rux_list_toggle_row(list, item);
      list->undo_focus_child = nullptr;
      break;
    case RUX_SELECTION_BROWSE:
      break;
  }
  return FALSE;
}

// Scrolls the horizontal focus adjustment half the way to a pointer that
// left the view sideways; FALSE when the next step must wait for the timer.
bool scroll_towards(RuxList *list, ilvoint x) {
  RuxAdjustment *adj = focus_adjustment(list, hadjustment_key_id);
  // With no adjustment, or a page at least as wide as the list, there is nothing to scroll, and
  // the caller goes on with the vertical part.
  if (!adj || adj->page_size >= as_widget(list)->allocation.width) return true;
  if (x >= adj->value && x < adj->value + adj->page_size) return true;
  if (list->htimer) return false;
  list->htimer = rux_timeout_add(SCROLL_TIME, horizontal_timeout, list);
  bool left = x < adj->value;
  if ((left && adj->value <= 0) || (!left && adj->value >= adj->upper - adj->page_size))
    return true;
  // With value 100 and a page of 200, a pointer at 340 lies 40 past the right edge and gives 100 +
  // 1 + 20 = 121; one at 60 gives 100 - 20 - 1 = 79. The extra 1 keeps the view moving when the
  // pointer is barely outside.
  ilvofloat value = left ? adj->value + (x - adj->value) / 2 - 1
                         : adj->value + 1 + (x - adj->value - adj->page_size) / 2;
  rux_adjustment_set_value(adj, std::clamp(value, 0.0f, adj->upper - adj->page_size));
  return true;
}

ilvoint list_motion_notify(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxList *list = as_list(widget);
  if (!list->drag_selection || !list->children) return FALSE;
  ilvoint x = ilvoint(event->x), y = ilvoint(event->y);
  // Hints carry no final position, and coordinates from another window are not relative to the
  // list, so in both cases the pointer is read again. The event built by rerun_motion has a null
  // window and takes this path too.
  if (event->is_hint || event->window != widget->window)
    nox_window_get_pointer(widget->window, &x, &y, nullptr);
  if (!scroll_towards(list, x)) return FALSE;

  ilvoint length = ilvoint(ilvo_list_length(list->children));
  ilvoint row = length - 1;
  ilvoint index = 0;
  // Finds the first row whose bottom is below the pointer. A pointer above the list gives row 0,
  // and one below every row keeps the last row set beforehand.
  for (IlvoList *link = list->children; link; link = link->next, index++) {
    RuxWidget *item = as_widget(link->data);
    if (item->allocation.y + item->allocation.height > y) {
      row = index;
      break;
    }
  }
  ilvoint focus_row = focus_item(list) ? row_of(list, focus_item(list)) : 0;
  // While the timer runs, further motion is ignored, which limits how fast the focus moves over
  // the rows.
  if (list->vtimer) return FALSE;
  // The timer is armed even when the pointer rests, because giving a row the focus may scroll the
  // list beneath it and bring another row there. It is left off when the pointer is past an end
  // that already has the focus, as nothing more could change.
  if (!((y < 0 && focus_row == 0) || (y > widget->allocation.height && focus_row == length - 1)))
    list->vtimer = rux_timeout_add(SCROLL_TIME, vertical_timeout, list);
  if (row != focus_row) {
    RuxWidget *item = item_at(list, row);
    // The focus moves first, which scrolls the row into view; then the selection follows it. In
    // single and multiple mode only the focus moves.
    rux_widget_grab_focus(item);
    if (mode_of(list) == RUX_SELECTION_BROWSE)
      rux_list_select_child(list, item);
    else if (mode_of(list) == RUX_SELECTION_EXTENDED)
      update_extended_selection(list, row);
  }
  return FALSE;
}

// A motion event of no window, so that the handler reads the pointer.
void rerun_motion(RuxList *list) {
  NoxEventMotion event = {};
  event.type = NOX_MOTION_NOTIFY;
  event.send_event = TRUE;
  list_motion_notify(as_widget(list), &event);
}

ilvoint horizontal_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  RuxList *list = as_list(data);
  // Cleared before the rerun, because scroll_towards takes a nonzero id as a running timer and
  // would neither scroll nor arm the next one. vertical_timeout clears its own id for the same
  // reason.
  list->htimer = 0;
  rerun_motion(list);
  return FALSE;
}

ilvoint vertical_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  RuxList *list = as_list(data);
  list->vtimer = 0;
  rerun_motion(list);
  return FALSE;
}

// A drag and drop starts from a row, so the drag selection gives way to it. A pending range
// becomes real first, and in single and multiple mode the noted row is forgotten so that it is not
// toggled.
void list_drag_begin(RuxWidget *widget, NoxDragContext *) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  RuxList *list = as_list(widget);
  rux_list_end_drag_selection(list);
  switch (mode_of(list)) {
    case RUX_SELECTION_EXTENDED:
      rux_list_end_selection(list);
      break;
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE:
      list->undo_focus_child = nullptr;
      break;
    case RUX_SELECTION_BROWSE:
      break;
  }
}

// ---------------------------------------------------------------------------
// The widget and container operations

void list_shutdown(RuxObject *object) {
  RuxList *list = as_list(object);
  // Releases the grab and removes the timers, whose callbacks hold a plain pointer to the list,
  // before the rows go and the parent class shuts down. The end of -1 below stands for the row
  // count, so every row is removed.
  rux_list_end_drag_selection(list);
  rux_list_clear_items(list, 0, -1);
  reinterpret_cast<RuxObjectClass *>(parent_class)->shutdown(object);
}

// Asks for the widest visible row and the sum of the visible heights, plus the border on both
// sides, and for at least 1 by 1. This also has every visible item work out its own request, which
// list_size_allocate reads back.
void list_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  ilvo_return_if_fail(requisition != NULL);
  ilvoint width = 0, height = 0;
  for (IlvoList *link = as_list(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (!RUX_WIDGET_VISIBLE(item)) continue;
    RuxRequisition r;
    rux_widget_size_request(item, &r);
    width = std::max(width, ilvoint(r.width));
    height += r.height;
  }
  ilvoint border = 2 * as_list(widget)->container.border_width;
  requisition->width = ilvoint16(std::max(width + border, 1));
  requisition->height = ilvoint16(std::max(height + border, 1));
}

void list_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
  ilvoint border = as_list(widget)->container.border_width;
  // Items lie in the list's own window, so they start at the border and not at the allocation's x
  // and y. Rows are stacked by adding each height to y, and the resulting allocations are what the
  // pointer and paging searches compare against.
  RuxAllocation child = {ilvoint16(border), ilvoint16(border),
                         ilvouint16(std::max(ilvoint(allocation->width) - 2 * border, 1)), 0};
  for (IlvoList *link = as_list(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (!RUX_WIDGET_VISIBLE(item)) continue;
    RuxRequisition r;
    rux_widget_get_child_requisition(item, &r);
    child.height = ilvouint16(std::max(ilvoint(r.height), 0));
    rux_widget_size_allocate(item, &child);
    child.y = ilvoint16(child.y + child.height);
  }
}

void list_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  rux_misc_realize_child_window(widget, 0);
  nox_window_set_background(widget->window, &widget->style->base[RUX_STATE_NORMAL]);
}

void list_style_set(RuxWidget *widget, RuxStyle *) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  if (RUX_WIDGET_REALIZED(widget))
    nox_window_set_background(widget->window, &widget->style->base[widget->state]);
}

// The items are mapped before the list's window is shown, so they are in place when it appears.
void list_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *link = as_list(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (RUX_WIDGET_VISIBLE(item) && !RUX_WIDGET_MAPPED(item)) rux_widget_map(item);
  }
  nox_window_show(widget->window);
}

void list_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  if (!RUX_WIDGET_MAPPED(widget)) return;
  RuxList *list = as_list(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  // Tested before the grab is released, since it decides whether the range belongs to a pointer
  // drag. Such a range is ended here because its release may never arrive; one begun from the
  // keyboard stays pending.
  if (has_grab(list)) {
    rux_list_end_drag_selection(list);
    if (mode_of(list) == RUX_SELECTION_EXTENDED && list->anchor >= 0)
      rux_list_end_selection(list);
  }
  nox_window_hide(widget->window);
}

void list_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  for (IlvoList *link = as_list(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    NoxRectangle item_area;
    if (rux_widget_intersect(item, area, &item_area)) rux_widget_draw(item, &item_area);
  }
}

// Passes the event on to items without a window of their own, each with a copy whose area is cut
// to the item. Items that have a window are skipped.
ilvoint list_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_LIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  for (IlvoList *link = as_list(widget)->children; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    if (!RUX_WIDGET_NO_WINDOW(item)) continue;
    NoxEventExpose item_event = *event;
    if (rux_widget_intersect(item, &event->area, &item_event.area))
      rux_widget_event(item, reinterpret_cast<NoxEvent *>(&item_event));
  }
  return FALSE;
}

void list_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (widget));
  // The new cell becomes part of the children, so it is not freed here, unlike the one in
  // list_remove, which is merely read.
  rux_list_append_items(as_list(container), ilvo_list_prepend(nullptr, widget));
}

void list_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(container == RUX_CONTAINER (widget->parent));
  IlvoList *items = ilvo_list_prepend(nullptr, widget);
  rux_list_remove_items(as_list(container), items);
  ilvo_list_free(items);
}

void list_forall(RuxContainer *container, ilvoboolean, RuxCallback callback, ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (container));
  ilvo_return_if_fail(callback != NULL);
  IlvoList *link = as_list(container)->children;
  while (link) {
    RuxWidget *item = as_widget(link->data);
    // The next link is read before the callback runs, so the callback may remove the item it is
    // given.
    link = link->next;
    callback(item, data);
  }
}

RuxType list_child_type(RuxContainer *) { return RUX_TYPE_LIST_ITEM; }

// Besides switching the focus child, this scrolls it into view and applies the mode's selection
// rule. Those steps also run when the child already was the focus child.
void list_set_focus_child(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (container));
  if (child) ilvo_return_if_fail(RUX_IS_WIDGET (child));
  RuxList *list = as_list(container);
  if (child != container->focus_child) {
    if (container->focus_child) {
      // last_focus_child is a plain pointer without a reference, which is why unparent_item clears
      // it. The focus child itself is reffed.
      list->last_focus_child = container->focus_child;
      rux_widget_unref(container->focus_child);
    }
    container->focus_child = child;
    if (child) rux_widget_ref(child);
  }
  if (!child) return;
  if (RuxAdjustment *adj = focus_adjustment(list, vadjustment_key_id))
    rux_adjustment_clamp_page(adj, child->allocation.y,
                              child->allocation.y + child->allocation.height);
  switch (mode_of(list)) {
    case RUX_SELECTION_BROWSE:
      rux_list_select_child(list, child);
      break;
    case RUX_SELECTION_EXTENDED:
      // In extended mode the first row ever to get the focus is selected. After that
      // last_focus_child is set, and moving the focus leaves the selection to the operation that
      // moved it.
      if (!list->last_focus_child && !list->add_mode) {
        list->undo_focus_child = nullptr;
        rux_list_unselect_all(list);
        rux_list_select_child(list, child);
      }
      break;
    default:
      break;
  }
}

RuxDirectionType list_focus(RuxContainer *container, RuxDirectionType direction) {
  ilvo_return_val_if_fail(container != NULL, RuxDirectionType(FALSE));
  ilvo_return_val_if_fail(RUX_IS_LIST (container), RuxDirectionType(FALSE));
  RuxList *list = as_list(container);
  // When the focus comes in from outside, it resumes at the row that last had it; the parent class
  // then moves on from there.
  if (!container->focus_child || !RUX_WIDGET_HAS_FOCUS(container->focus_child)) {
    if (list->last_focus_child) rux_container_set_focus_child(container, list->last_focus_child);
  }
  RuxDirectionType moved = parent_class->focus(container, direction);
  // The focus is leaving the list: a pending range becomes real, and the current row is remembered
  // for the next time.
  if (!moved) {
    if (mode_of(list) == RUX_SELECTION_EXTENDED && list->anchor >= 0)
      rux_list_end_selection(list);
    if (container->focus_child) list->last_focus_child = container->focus_child;
  }
  return moved;
}

// Default handler of "select_child". It asks the item to select itself, and the item's "select"
// signal leads through signal_item_select to item_selected, which updates the list. An item
// already shown as selected is skipped, so code that previewed it must set it back to normal
// first.
void list_real_select_child(RuxList *list, RuxWidget *child) {
  ilvo_return_if_fail(list != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (list));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (child));
  if (child->state == RUX_STATE_SELECTED || child->state == RUX_STATE_INSENSITIVE) return;
  rux_list_item_select(RUX_LIST_ITEM(child));
}

void list_real_unselect_child(RuxList *list, RuxWidget *child) {
  ilvo_return_if_fail(list != NULL);
  ilvo_return_if_fail(RUX_IS_LIST (list));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (child));
  // The item must show as selected for this to do anything, so rux_list_end_selection restores
  // that state on previewed rows before it deselects them.
  if (child->state == RUX_STATE_SELECTED) rux_list_item_deselect(RUX_LIST_ITEM(child));
}

void list_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *list_class = static_cast<RuxListClass *>(klass);
  // Fetched before any method slot can be used, since some of the handlers call the parent's
  // version.
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_CONTAINER));
  vadjustment_key_id = ilvo_quark_from_static_string("rux-vadjustment");
  hadjustment_key_id = ilvo_quark_from_static_string("rux-hadjustment");
  RuxType type = object_class->type;
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxListClass, field)
  // All three signals run the class handler first, so handlers connected to "select_child" and
  // "unselect_child" see the item after the default has acted. "selection_changed" has no default.
  list_signals[SELECTION_CHANGED] =
      rux_signal_new("selection_changed", RUX_RUN_FIRST, type, SLOT(selection_changed),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  list_signals[SELECT_CHILD] =
      rux_signal_new("select_child", RUX_RUN_FIRST, type, SLOT(select_child),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
  list_signals[UNSELECT_CHILD] =
      rux_signal_new("unselect_child", RUX_RUN_FIRST, type, SLOT(unselect_child),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
#undef SLOT
  rux_object_class_add_signals(object_class, list_signals, LAST_SIGNAL);

  object_class->shutdown = list_shutdown;
  widget_class->map = list_map;
  widget_class->unmap = list_unmap;
  widget_class->style_set = list_style_set;
  widget_class->realize = list_realize;
  widget_class->draw = list_draw;
  widget_class->expose_event = list_expose;
  widget_class->button_press_event = list_button_press;
  widget_class->button_release_event = list_button_release;
  widget_class->motion_notify_event = list_motion_notify;
  widget_class->size_request = list_size_request;
  widget_class->size_allocate = list_size_allocate;
  widget_class->drag_begin = list_drag_begin;
  container_class->add = list_add;
  container_class->remove = list_remove;
  container_class->forall = list_forall;
  container_class->child_type = list_child_type;
  container_class->set_focus_child = list_set_focus_child;
  container_class->focus = list_focus;
  list_class->selection_changed = nullptr;
  list_class->select_child = list_real_select_child;
  list_class->unselect_child = list_real_unselect_child;
}

void list_init(ilvopointer object, ilvopointer) {
  RuxList *list = as_list(object);
  // The list has a window of its own, created in list_realize; item positions and the pointer grab
  // both refer to it.
  RUX_WIDGET_UNSET_FLAGS(as_widget(list), RUX_NO_WINDOW);
  // In both fields -1 means that no range is pending; zero would name the first row.
  list->anchor = -1;
  list->drag_pos = -1;
  list->anchor_state = RUX_STATE_SELECTED;
  list->selection_mode = RUX_SELECTION_SINGLE;
}

}  // namespace

// Expands to two statements, so it has to stand alone at the top of a function that returns
// nothing, not as the body of an if.
#define RETURN_IF_NOT_LIST(list)  \
  ilvo_return_if_fail(list != NULL); \
  ilvo_return_if_fail(RUX_IS_LIST (list))

RuxType rux_list_get_type(void) {
  static RuxType list_type = 0;
  if (!list_type) {
    RuxTypeInfo list_info = {};
    list_info.type_name = "RuxList";
    list_info.object_size = sizeof(RuxList);
    list_info.class_size = sizeof(RuxListClass);
    list_info.class_init_func = list_class_init;
    list_info.object_init_func = list_init;
    list_type = rux_type_unique(RUX_TYPE_CONTAINER, &list_info);
  }
  return list_type;
}

RuxWidget *rux_list_new(void) { return as_widget(rux_type_new(rux_list_get_type())); }

// Splices the caller's cells into the children. If a check fails, nothing has been taken over and
// the cells remain the caller's.
void rux_list_insert_items(RuxList *list, IlvoList *items, ilvoint position) {
  RETURN_IF_NOT_LIST(list);
  if (!items) return;
  // The list takes the cells over only when every item can join it.
  for (IlvoList *link = items; link; link = link->next) {
    ilvo_return_if_fail(RUX_IS_LIST_ITEM (link->data));
    ilvo_return_if_fail(RUX_WIDGET (link->data)->parent == NULL);
  }
  RuxWidget *widget = as_widget(list);
  // Done before the children change, because a pending range is kept as row numbers.
  end_pending_work(list, false);
  for (IlvoList *link = items; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    rux_widget_set_parent(item, widget);
    connect_item(list, item);
    // New items catch up with the list: they are realized and mapped if it already is. Otherwise
    // list_map maps the visible ones later.
    if (RUX_WIDGET_VISIBLE(widget)) {
      if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(item)) rux_widget_realize(item);
      if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(item)) rux_widget_map(item);
    }
  }
  ilvoint length = ilvoint(ilvo_list_length(list->children));
  // A negative or too large position means the end.
  if (position < 0 || position > length) position = length;
  if (position == length) {
    list->children = ilvo_list_concat(list->children, items);
  } else {
    IlvoList *at = ilvo_list_nth(list->children, ilvouint(position));
    IlvoList *last = ilvo_list_last(items);
    // Putting X Y at position 1 of A B links A to X and Y to B and leaves the head alone. At
    // position 0 there is no previous cell, and the head becomes the first new one.
    if (at->prev) {
      at->prev->next = items;
      items->prev = at->prev;
    }
    at->prev = last;
    last->next = at;
    if (at == list->children) list->children = items;
  }
  // Browse mode keeps a row selected, so the first row is selected when nothing is yet.
  if (mode_of(list) == RUX_SELECTION_BROWSE && !list->selection)
    rux_list_select_child(list, as_widget(list->children->data));
  if (RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(widget);
}

void rux_list_append_items(RuxList *list, IlvoList *items) {
  RETURN_IF_NOT_LIST(list);
  rux_list_insert_items(list, items, -1);
}

void rux_list_prepend_items(RuxList *list, IlvoList *items) {
  RETURN_IF_NOT_LIST(list);
  rux_list_insert_items(list, items, 0);
}

void rux_list_remove_items(RuxList *list, IlvoList *items) {
  RETURN_IF_NOT_LIST(list);
  remove_items_internal(list, items, false);
}

// Like rux_list_remove_items, but each item removed carries an extra reference that the caller has
// to release, so it can be put into another list. The cells of items stay the caller's in both
// forms.
void rux_list_remove_items_no_unref(RuxList *list, IlvoList *items) {
  RETURN_IF_NOT_LIST(list);
  remove_items_internal(list, items, true);
}

// Removes the rows from start up to but not including end. A negative or too large end means the
// row count, and a negative start means 0.
void rux_list_clear_items(RuxList *list, ilvoint start, ilvoint end) {
  RETURN_IF_NOT_LIST(list);
  if (!list->children) return;
  ilvoint length = ilvoint(ilvo_list_length(list->children));
  if (end < 0 || end > length) end = length;
  start = std::max(start, 0);
  if (start >= end) return;
  end_pending_work(list, true);

  IlvoList *first = ilvo_list_nth(list->children, ilvouint(start));
  IlvoList *after = ilvo_list_nth(list->children, ilvouint(end));
  // Cuts the rows out as a chain of their own. Clearing 1 to 3 of A B C D joins A to D and leaves
  // B C ending in null. after->prev still names C when its next is cleared, so that step comes
  // before the link back to A.
  IlvoList *before = first->prev;
  if (before)
    before->next = after;
  else
    list->children = after;
  if (after) {
    after->prev->next = nullptr;
    after->prev = before;
  }
  first->prev = nullptr;

  RuxWidget *old_focus = focus_item(list);
  RuxWidget *new_focus = nullptr;
  bool had_focus = false;
  // When the focus row is among those cleared, the focus goes to the row before the gap, or to the
  // new first row if there is none. Otherwise new_focus stays null and the focus is left alone.
  if (old_focus && ilvo_list_find(first, old_focus)) {
    new_focus = before ? as_widget(before->data)
                       : (list->children ? as_widget(list->children->data) : nullptr);
    had_focus = RUX_WIDGET_HAS_FOCUS(old_focus);
  }
  for (IlvoList *link = first; link; link = link->next) {
    RuxWidget *item = as_widget(link->data);
    // Deselecting works through the item's state and signals, so it does not matter that the item
    // has already left the children. It has to come before unparent_item, which disconnects those
    // signals.
    if (item->state == RUX_STATE_SELECTED) rux_list_unselect_child(list, item);
    unparent_item(list, item);
  }
  ilvo_list_free(first);
  if (new_focus) refocus(list, new_focus, had_focus, true);
  if (RUX_WIDGET_VISIBLE(as_widget(list))) rux_widget_queue_resize(as_widget(list));
}

ilvoint rux_list_child_position(RuxList *list, RuxWidget *child) {
  ilvo_return_val_if_fail(list != NULL, -1);
  ilvo_return_val_if_fail(RUX_IS_LIST (list), -1);
  ilvo_return_val_if_fail(child != NULL, -1);
  return row_of(list, child);
}

void rux_list_select_item(RuxList *list, ilvoint item) {
  RETURN_IF_NOT_LIST(list);
  if (RuxWidget *child = item_at(list, item)) rux_list_select_child(list, child);
}

void rux_list_unselect_item(RuxList *list, ilvoint item) {
  RETURN_IF_NOT_LIST(list);
  if (RuxWidget *child = item_at(list, item)) rux_list_unselect_child(list, child);
}

// Only emits the signal; list_real_select_child and the item's own "select" do the rest. The
// selection list therefore changes in item_selected alone, whether a call or the item itself began
// it.
void rux_list_select_child(RuxList *list, RuxWidget *child) {
  RETURN_IF_NOT_LIST(list);
  rux_signal_emit(as_object(list), list_signals[SELECT_CHILD], child);
}

void rux_list_unselect_child(RuxList *list, RuxWidget *child) {
  RETURN_IF_NOT_LIST(list);
  rux_signal_emit(as_object(list), list_signals[UNSELECT_CHILD], child);
}

void rux_list_set_selection_mode(RuxList *list, RuxSelectionMode mode) {
  RETURN_IF_NOT_LIST(list);
  if (mode_of(list) == mode) return;
  // A pending range keeps the old selection aside; it comes back first.
  if (mode_of(list) == RUX_SELECTION_EXTENDED && list->anchor >= 0 && !has_grab(list))
    rux_list_end_selection(list);
  list->selection_mode = mode & 3;
  // Run with the new mode in place. In browse mode rux_list_unselect_all selects the focus item,
  // which deselects the others; in single mode the selection is emptied.
  if (mode == RUX_SELECTION_SINGLE || mode == RUX_SELECTION_BROWSE) rux_list_unselect_all(list);
}

void rux_list_select_all(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  if (!list->children) return;
  if (has_grab(list)) rux_list_end_drag_selection(list);
  if (mode_of(list) == RUX_SELECTION_EXTENDED && list->anchor >= 0) rux_list_end_selection(list);
  switch (mode_of(list)) {
    // Browse mode allows one selected row, so the focus item is selected rather than all rows.
    case RUX_SELECTION_BROWSE:
      if (focus_item(list)) rux_list_select_child(list, focus_item(list));
      break;
    case RUX_SELECTION_EXTENDED: {
      // Builds a pending range over every row and ends it at once, so that the undo lists get
      // filled. With five rows of which row 1 was selected, undo_unselection ends up with rows 0,
      // 2, 3 and 4, and an undo deselects just those.
      free_undo_lists(list);
      RuxWidget *first = as_widget(list->children->data);
      if (first->state != RUX_STATE_SELECTED) preview_toggle_row(list, first);
      list->anchor_state = RUX_STATE_SELECTED;
      list->anchor = 0;
      list->drag_pos = 0;
      list->undo_focus_child = focus_item(list);
      update_extended_selection(list, ilvoint(ilvo_list_length(list->children)));
      rux_list_end_selection(list);
      break;
    }
    case RUX_SELECTION_MULTIPLE:
      for_each_copy(list->children, [&](RuxWidget *item) {
        if (item->state == RUX_STATE_NORMAL) rux_list_select_child(list, item);
      });
      break;
    case RUX_SELECTION_SINGLE:
      break;
  }
}

// Empties the selection, except in browse mode, where the focus item is selected instead. In
// extended mode the undo records go too, so this step itself cannot be undone.
void rux_list_unselect_all(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  if (!list->children) return;
  if (has_grab(list)) rux_list_end_drag_selection(list);
  if (mode_of(list) == RUX_SELECTION_EXTENDED && list->anchor >= 0) rux_list_end_selection(list);
  switch (mode_of(list)) {
    case RUX_SELECTION_BROWSE:
      if (focus_item(list)) rux_list_select_child(list, focus_item(list));
      return;
    case RUX_SELECTION_EXTENDED:
      reset_extended_selection(list);
      break;
    default:
      break;
  }
  for_each_copy(list->selection, [&](RuxWidget *item) { rux_list_unselect_child(list, item); });
}

void rux_list_extend_selection(RuxList *list, RuxScrollType scroll_type, ilvofloat position,
                               ilvoboolean auto_start_selection) {
  RETURN_IF_NOT_LIST(list);
  if (has_grab(list) || mode_of(list) != RUX_SELECTION_EXTENDED) return;
  RuxWidget *focus = focus_item(list);
  // Starts a range at the focus row if none is pending; in add mode the anchor row is toggled,
  // otherwise it becomes the only one shown as selected. Without auto start and without a pending
  // range the key does nothing.
  if (auto_start_selection && focus) set_anchor(list, list->add_mode, row_of(list, focus), focus);
  if (list->anchor < 0) return;
  // The focus moves first and the far end of the range is then read from it, so paging and jumping
  // extend by however many rows the focus travelled.
  move_focus_child(list, scroll_type, position);
  if (focus_item(list)) update_extended_selection(list, row_of(list, focus_item(list)));
}

// The anchor takes the focus item's row among the children.
void rux_list_start_selection(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  if (has_grab(list)) return;
  RuxWidget *focus = focus_item(list);
  if (focus && focus->state == RUX_STATE_SELECTED)
    set_anchor(list, list->add_mode, row_of(list, focus), focus);
}

// Turns the shown states of rows i to e into real selections and records the differences for undo.
// It does nothing while a drag has the grab or when no range is pending.
void rux_list_end_selection(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  if (has_grab(list) || list->anchor < 0) return;
  ilvoint i = std::min(list->anchor, list->drag_pos);
  ilvoint e = std::max(list->anchor, list->drag_pos);
  bool top_down = list->anchor < list->drag_pos;
  // Cleared before any row is changed: item_selected ignores selections while an anchor is set,
  // and a handler that calls back here now returns at once.
  list->anchor = -1;
  list->drag_pos = -1;

  if (list->undo_selection) {
    // In normal mode the old selection comes back with its references, and its rows outside the
    // range are deselected and recorded. With rows 1 and 7 selected and a click on row 3, rows 1
    // and 7 go to undo_selection and row 3 later to undo_unselection.
    std::swap(list->selection, list->undo_selection);
    for_each_copy(list->selection, [&](RuxWidget *item) {
      ilvoint row = row_of(list, item);
      if (row >= i && row <= e) return;
      // The preview made the row look normal, and list_real_unselect_child ignores such a row, so
      // the selected look is restored first.
      set_state(item, RUX_STATE_SELECTED);
      rux_list_unselect_child(list, item);
      list->undo_selection = ilvo_list_prepend(list->undo_selection, item);
    });
  }

  // The walk begins at the anchor and goes towards drag_pos, in whichever direction that is.
  IlvoList *link = ilvo_list_nth(list->children, ilvouint(top_down ? i : e));
  for (ilvoint row = i; row <= e && link; row++) {
    RuxWidget *item = as_widget(link->data);
    link = top_down ? link->next : link->prev;
    if (in_selection(list, item)) {
      if (item->state == RUX_STATE_NORMAL) {
        set_state(item, RUX_STATE_SELECTED);
        rux_list_unselect_child(list, item);
        list->undo_selection = ilvo_list_prepend(list->undo_selection, item);
      }
    } else if (item->state == RUX_STATE_SELECTED) {
      // Set back to normal because list_real_select_child skips rows that already look selected.
      // The real selection waits until the walk is over.
      set_state(item, RUX_STATE_NORMAL);
      list->undo_unselection = ilvo_list_prepend(list->undo_unselection, item);
    }
  }
  // The list was built by prepending, so reading it from its tail selects the rows in the order of
  // the walk, the anchor first.
  for (IlvoList *back = ilvo_list_last(list->undo_unselection); back; back = back->prev)
    rux_list_select_child(list, as_widget(back->data));
}

void rux_list_toggle_row(RuxList *list, RuxWidget *item) {
  RETURN_IF_NOT_LIST(list);
  ilvo_return_if_fail(item != NULL);
  ilvo_return_if_fail(RUX_IS_LIST_ITEM (item));
  // In browse mode a selected row is never deselected by a toggle; the call selects it again.
  if (mode_of(list) != RUX_SELECTION_BROWSE && item->state == RUX_STATE_SELECTED)
    rux_list_unselect_child(list, item);
  else
    rux_list_select_child(list, item);
}

void rux_list_toggle_focus_row(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  RuxWidget *focus = focus_item(list);
  if (has_grab(list) || !focus) return;
  switch (mode_of(list)) {
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE:
      rux_list_toggle_row(list, focus);
      break;
    case RUX_SELECTION_EXTENDED: {
      ilvoint row = row_of(list, focus);
      if (row < 0) return;
      // The old selection still waits aside while a range is pending.
      if (list->anchor >= 0) rux_list_end_selection(list);
      // Handled as a range of one row that is ended at once, so that it can be undone like any
      // other. Outside add mode the focus row becomes the sole selected one; in add mode it flips
      // and the others stay.
      free_undo_lists(list);
      list->anchor = row;
      list->drag_pos = row;
      list->undo_focus_child = focus;
      if (list->add_mode)
        preview_toggle_row(list, focus);
      else
        preview_unselect_all(list, focus);
      rux_list_end_selection(list);
      break;
    }
    case RUX_SELECTION_BROWSE:
      break;
  }
}

void rux_list_toggle_add_mode(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  if (has_grab(list) || mode_of(list) != RUX_SELECTION_EXTENDED) return;
  if (list->add_mode) {
    list->add_mode = FALSE;
    // A toggle in add mode may have left anchor_state at normal; later ranges should select again.
    list->anchor_state = RUX_STATE_SELECTED;
  } else {
    list->add_mode = TRUE;
  }
  if (focus_item(list)) rux_widget_queue_draw(focus_item(list));
}

// Reverts the last ended range: what it deselected is selected, what it selected is deselected,
// and the focus returns. The records are used up by this, and with none left an undo clears the
// selection instead.
void rux_list_undo_selection(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  if (mode_of(list) != RUX_SELECTION_EXTENDED || has_grab(list)) return;
  if (list->anchor >= 0) rux_list_end_selection(list);
  if (!list->undo_selection && !list->undo_unselection) {
    rux_list_unselect_all(list);
    return;
  }
  // Taken off the record first: moving the focus may reset it.
  IlvoList *reselect = list->undo_selection;
  IlvoList *unselect = list->undo_unselection;
  RuxWidget *undo_focus = list->undo_focus_child;
  list->undo_selection = nullptr;
  list->undo_unselection = nullptr;
  list->undo_focus_child = nullptr;
  for (IlvoList *link = reselect; link; link = link->next)
    rux_list_select_child(list, as_widget(link->data));
  for (IlvoList *link = unselect; link; link = link->next)
    rux_list_unselect_child(list, as_widget(link->data));
  if (undo_focus) {
    RuxWidget *focus = focus_item(list);
    // The keyboard focus is grabbed only if a row of the list has it now; otherwise just the focus
    // child changes, and the focus stays where the user left it.
    if (focus && RUX_WIDGET_HAS_FOCUS(focus))
      rux_widget_grab_focus(undo_focus);
    else
      rux_container_set_focus_child(as_container(list), undo_focus);
  }
  ilvo_list_free(reselect);
  ilvo_list_free(unselect);
}

void rux_list_scroll_horizontal(RuxList *list, RuxScrollType scroll_type, ilvofloat position) {
  RETURN_IF_NOT_LIST(list);
  if (has_grab(list)) return;
  RuxAdjustment *adj = focus_adjustment(list, hadjustment_key_id);
  if (!adj) return;
  ilvofloat value = adj->value;
  bool moved = true;
  switch (scroll_type) {
    case RUX_SCROLL_STEP_BACKWARD: value -= adj->step_increment; break;
    case RUX_SCROLL_STEP_FORWARD: value += adj->step_increment; break;
    case RUX_SCROLL_PAGE_BACKWARD: value -= adj->page_increment; break;
    case RUX_SCROLL_PAGE_FORWARD: value += adj->page_increment; break;
    // With bounds 0 and 500, a page of 200 and position 0.8, this gives 400, and the check below
    // lowers it to 300, the last value that shows a full page.
    case RUX_SCROLL_JUMP: value = adj->lower + (adj->upper - adj->lower) * position; break;
    default: moved = false; break;
  }
  if (moved) {
    if (value > adj->upper - adj->page_size)
      value = adj->upper - adj->page_size;
    else if (value < adj->lower)
      value = adj->lower;
    adj->value = value;
  }
  // The value was written straight into the adjustment, so the listeners are told by hand.
  rux_adjustment_value_changed(adj);
}

void rux_list_scroll_vertical(RuxList *list, RuxScrollType scroll_type, ilvofloat position) {
  RETURN_IF_NOT_LIST(list);
  if (has_grab(list)) return;
  // In the other modes the focus just moves, and in browse mode the selection follows through
  // list_set_focus_child.
  if (mode_of(list) != RUX_SELECTION_EXTENDED) {
    move_focus_child(list, scroll_type, position);
    return;
  }
  // While a range is pending, plain movement is refused; rux_list_extend_selection is the way to
  // move its far end.
  if (list->anchor >= 0) return;
  RuxWidget *before = focus_item(list);
  list->undo_focus_child = before;
  move_focus_child(list, scroll_type, position);
  RuxWidget *after = focus_item(list);
  // Outside add mode the selection follows the focus, so the new row replaces whatever was
  // selected. In add mode the focus travels alone and the selection stays.
  if (after && after != before && !list->add_mode) {
    rux_list_unselect_all(list);
    rux_list_select_child(list, after);
  }
}

// Ends the pointer's part of a selection and leaves a pending range as it is. Each step checks
// whether it is needed, so it can be called at any time, and callers do so before
// rux_list_end_selection.
void rux_list_end_drag_selection(RuxList *list) {
  RETURN_IF_NOT_LIST(list);
  list->drag_selection = FALSE;
  if (RUX_WIDGET_HAS_GRAB(as_widget(list))) {
    rux_grab_remove(as_widget(list));
    if (nox_pointer_is_grabbed()) nox_pointer_ungrab(0);
  }
  // The timers are removed along with the drag, since a late one would rerun the motion handler
  // for a drag that is over.
  if (list->htimer) {
    rux_timeout_remove(list->htimer);
    list->htimer = 0;
  }
  if (list->vtimer) {
    rux_timeout_remove(list->vtimer);
    list->vtimer = 0;
  }
}
