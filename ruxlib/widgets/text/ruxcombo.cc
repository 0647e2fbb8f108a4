// The combo box: the entry and the list kept in step, matching and
// completion of the text, the Up and Down keys, the placement of the
// pop-up list, and opening and closing it with its grabs.
#include "ruxlib/widgets/text/ruxcombo.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

#include <ilvo/ilvocompletion.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxwindow.h"
#include "ruxlib/widgets/basic/ruxarrow.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxeventbox.h"
#include "ruxlib/widgets/basic/ruxframe.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/lists/ruxlist.h"
#include "ruxlib/widgets/lists/ruxlistitem.h"
#include "ruxlib/widgets/scrolling/ruxscrolledwindow.h"
#include "ruxlib/widgets/text/ruxentry.h"

// Joins an entry, an arrow button and a pop-up list into one widget and keeps the text and the
// selected item equal. Building the object creates the child widgets and connects the handlers,
// which get the RuxCombo as their last argument. Typed text runs through the entry's change
// handler to select an item, and a selection runs through the list's handler back into the entry;
// each blocks itself meanwhile, so the round trip ends. The pop-up is placed and shown before it
// takes grabs, since the pointer grab works on its window. current_button and the grabs tell the
// handlers whether the list was opened by a press still held on the arrow or stands open by
// itself.
const ilvochar *rux_combo_string_key = "rux-combo-string-value";

namespace {

// An empty list still gets this much room when the pop-up is placed.
constexpr ilvoint kEmptyListHeight = 15;
// Event mask for the time the pop-up stands open with no button held: presses are needed to notice
// a click outside, releases to notice a choice.
constexpr NoxEventMask kPopupGrabMask =
    NoxEventMask(NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK | NOX_POINTER_MOTION_MASK);
// Event mask for a drag that began on the arrow. Presses are left out because the button is
// already down, and the motion hint lets the X server report fewer motion events.
constexpr NoxEventMask kListGrabMask = NoxEventMask(
    NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON1_MOTION_MASK | NOX_BUTTON_RELEASE_MASK);

// Set in combo_class_init; the overridden destroy and size_allocate chain up through it.
RuxHBoxClass *parent_class = nullptr;

RuxCombo *as_combo(ilvopointer object) { return static_cast<RuxCombo *>(object); }
RuxWidget *as_widget(RuxCombo *combo) { return reinterpret_cast<RuxWidget *>(combo); }
RuxObject *as_object(RuxWidget *widget) { return reinterpret_cast<RuxObject *>(widget); }
RuxList *list_of(RuxCombo *combo) { return RUX_LIST(combo->list); }
RuxEntry *entry_of(RuxCombo *combo) { return RUX_ENTRY(combo->entry); }

// ---------------------------------------------------------------------------
// Items and their strings

// The item's string: its stored text, else the text of its label.
ilvochar *item_text(ilvopointer data) {
  // A stored string wins even when it is empty, because only a null pointer falls through to the
  // label. The result is borrowed from the item or its label, so callers must not free it, and it
  // is null for an item whose child is no label.
  auto *item = static_cast<RuxObject *>(data);
  if (auto *text = static_cast<ilvochar *>(rux_object_get_data(item, rux_combo_string_key)))
    return text;
  RuxWidget *child = RUX_BIN(item)->child;
  if (!child || !RUX_IS_LABEL(child)) return nullptr;
  ilvochar *text = nullptr;
  rux_label_get(RUX_LABEL(child), &text);
  return text;
}

// Linear search for the first item whose string equals the entry's text, so of two items with the
// same string the later one is never found. Items without a string are skipped. It returns the
// list node rather than the widget because on_entry_key needs the neighbours.
IlvoList *find_node(RuxCombo *combo) {
  const ilvochar *text = rux_entry_get_text(entry_of(combo));
  for (IlvoList *node = list_of(combo)->children; node && node->data; node = node->next) {
    const ilvochar *candidate = item_text(node->data);
    if (!candidate) continue;
    // The whole string has to match, not a prefix: with case_sensitive off "Red" matches "red",
    // but "re" matches neither.
    bool equal = combo->case_sensitive ? std::strcmp(candidate, text) == 0
                                       : ilvo_strcasecmp(candidate, text) == 0;
    if (equal) return node;
  }
  return nullptr;
}

// The same search for callers that need only the widget; null means that the text belongs to no
// item.
RuxWidget *find_item(RuxCombo *combo) {
  IlvoList *node = find_node(combo);
  return node ? static_cast<RuxWidget *>(node->data) : nullptr;
}

// ---------------------------------------------------------------------------
// Entry and list in step

void on_entry_changed(RuxEditable *, RuxCombo *combo) {
  // Ends the grab that on_entry_focus_out may have taken; new text gives the user another chance
  // to leave.
  rux_grab_remove(as_widget(combo));
  RuxObject *entry = as_object(combo->entry);
  // Selecting an item below runs on_list_selection, which writes the item's string into the entry
  // and would bring the change signal back here. The block must stay until the selection is done.
  // A match that ignores case thereby also gives the text the item's own spelling.
  rux_signal_handler_block(entry, combo->entry_change_id);
  RuxList *list = list_of(combo);
  // The old item is unselected first, so that text matching no item leaves the list without a
  // selection.
  if (list->selection)
    rux_list_unselect_child(list, static_cast<RuxWidget *>(list->selection->data));
  if (RuxWidget *item = find_item(combo)) rux_list_select_child(list, item);
  rux_signal_handler_unblock(entry, combo->entry_change_id);
}

// The other direction, from list to entry. It runs for clicks, for the arrow keys through
// on_entry_key, and for selections made by on_entry_changed.
void on_list_selection(RuxList *list, RuxCombo *combo) {
  rux_grab_remove(as_widget(combo));
  // Setting the entry's text can run on_entry_changed, which unselects and reselects in this same
  // list. Without the block those changes would call this handler again.
  rux_signal_handler_block(as_object(combo->list), combo->list_change_id);
  // With nothing selected the entry is left alone, so that typing a text no item has does not wipe
  // it out.
  if (list->selection) {
    const ilvochar *text = item_text(list->selection->data);
    rux_entry_set_text(entry_of(combo), text ? text : "");
  }
  rux_signal_handler_unblock(as_object(combo->list), combo->list_change_id);
}

// Runs once from the main loop: returning FALSE removes the idle, and its notifier unref_widget
// then drops the reference taken in on_entry_focus_out. The lock is taken here because the
// callback enters the library from outside its event handlers.
ilvoboolean refocus_idle(ilvopointer data) {
  RuxGlobalLock lock;
  auto *entry = static_cast<RuxWidget *>(data);
  // The reference keeps the memory alive but does not stop the entry from being destroyed in the
  // meantime, hence the test.
  if (!RUX_OBJECT_DESTROYED(entry)) rux_widget_grab_focus(entry);
  return FALSE;
}

void unref_widget(ilvopointer data) { rux_object_unref(static_cast<RuxObject *>(data)); }

// Leaving a text that no item has keeps the user in the combo box: its
// grab lasts until the text or the selection changes.
ilvoint on_entry_focus_out(RuxWidget *, NoxEventFocus *, RuxCombo *combo) {
  // FALSE lets the focus go. Without value_in_list the test ends before the list is searched.
  if (!combo->value_in_list || find_item(combo)) return FALSE;
  if (combo->ok_if_empty && !*rux_entry_get_text(entry_of(combo))) return FALSE;
  // The grab sends input to the combo box while the text is wrong. on_entry_changed and
  // on_list_selection are the places that remove it.
  rux_grab_add(as_widget(combo));
  // The idle holds a reference, so that a combo box destroyed first is
  // never touched.
  rux_object_ref(as_object(combo->entry));
  // The focus is given back later from an idle, after the handling of the present focus change has
  // ended.
  rux_idle_add_full(ILVO_PRIORITY_DEFAULT_IDLE, refocus_idle, nullptr, combo->entry,
                    unref_widget);
  return TRUE;
}

// Alt+Tab extends the text before the cursor as far as the items that
// begin with it agree.
void complete_text(RuxCombo *combo) {
  // With the items "apple pie" and "apple tart" and "ap" before the cursor, the common beginning
  // is "apple ", 6 bytes long. have is 2, so the 4 bytes "ple " go in at position 2 and the cursor
  // ends at 6. Text after the cursor is kept.
  RuxEditable *editable = RUX_EDITABLE(combo->entry);
  // item_text serves as the function that turns an item into a string, so completion compares the
  // same strings as find_node.
  IlvoCompletion *completion = ilvo_completion_new(item_text);
  ilvo_completion_add_items(completion, list_of(combo)->children);
  ilvoint cursor = rux_editable_get_position(editable);
  ilvochar *prefix = rux_editable_get_chars(editable, 0, cursor);
  ilvochar *extended = nullptr;
  ilvo_completion_complete(completion, prefix ? prefix : "", &extended);
  size_t have = prefix ? std::strlen(prefix) : 0;
  // extended stays null when no item begins with the prefix, and it is no longer than the prefix
  // when the items differ right after it; in both cases the entry stays as it is.
  if (extended && std::strlen(extended) > have) {
    ilvoint position = cursor;
    // The insertion moves position past the new text, and this value becomes the cursor below.
    rux_editable_insert_text(editable, extended + have, ilvoint(std::strlen(extended) - have),
                             &position);
    rux_editable_set_position(editable, position);
  }
  ilvo_free(extended);
  ilvo_free(prefix);
  ilvo_completion_free(completion);
}

// Returns TRUE for a key it has used and FALSE to let others see it. The emission is stopped by
// name as well, so that the entry does not act on the same key.
ilvoint on_entry_key(RuxWidget *entry, NoxEventKey *event, RuxCombo *combo) {
  RuxList *list = list_of(combo);
  bool alt = (event->state & NOX_MOD1_MASK) != 0;
  ilvouint key = event->keyval;
  if (key == XK_Tab && alt) {
    // Without items Alt+Tab is passed on. With items it counts as used even if the completion adds
    // nothing.
    if (!list->children) return FALSE;
    rux_signal_emit_stop_by_name(as_object(entry), "key_press_event");
    complete_text(combo);
    return TRUE;
  }
  if (!combo->use_arrows || !list->children) return FALSE;
  bool previous = key == XK_Up || key == XK_KP_Up || (alt && (key == 'p' || key == 'P'));
  bool next = key == XK_Down || key == XK_KP_Down || (alt && (key == 'n' || key == 'N'));
  if (!previous && !next) return FALSE;
  // The step starts from the item that matches the text, not from the list's selection. If the
  // text matches no item, there is no current node and no neighbour.
  IlvoList *current = find_node(combo);
  IlvoList *target = current ? (previous ? current->prev : current->next) : nullptr;
  // Wrapping also covers text that matches nothing: with items A, B and C, Down on C or on unknown
  // text goes to A, and Up on A or on unknown text goes to C. Without use_arrows_always these
  // cases leave the key unused.
  if (!target && combo->use_arrows_always)
    target = previous ? ilvo_list_last(list->children) : list->children;
  if (!target) return FALSE;
  // Only the list is changed here; on_list_selection then copies the string into the entry.
  rux_list_select_child(list, static_cast<RuxWidget *>(target->data));
  rux_signal_emit_stop_by_name(as_object(entry), "key_press_event");
  return TRUE;
}

// ---------------------------------------------------------------------------
// The pop-up

struct Placement {
  ilvoint x, y, width, height;
};

// Below the entry when the list fits there or there is no more room
// above; with scroll bars when it fits neither way.
Placement place_popup(RuxCombo *combo) {
  RuxWidget *entry = combo->entry;
  auto *scrolled = RUX_SCROLLED_WINDOW(combo->popup);
  // These lookups depend on the nesting made in build_popup: window, event box, frame, scrolled
  // window, viewport, list. Another layer there has to be followed here.
  RuxWidget *frame = RUX_BIN(RUX_BIN(combo->popwin)->child)->child;
  RuxWidget *viewport = RUX_BIN(combo->popup)->child;
  Placement p = {};
  nox_window_get_origin(entry->window, &p.x, &p.y);
  ilvoint real_height = std::min<ilvoint>(entry->requisition.height, entry->allocation.height);
  // p.y is now the lower edge of the entry, and avail_height is the room from there to the bottom
  // of the screen.
  p.y += real_height;
  ilvoint avail_height = nox_screen_height() - p.y;

  RuxRequisition list_requisition;
  rux_widget_size_request(combo->list, &list_requisition);
  ilvoint list_height = list_requisition.height;
  // The least height worth showing: that of a vertical scroll bar, or of the whole list if it is
  // shorter.
  ilvoint min_height = std::min<ilvoint>(list_height, scrolled->vscrollbar->requisition.height);
  if (!list_of(combo)->children) list_height += kEmptyListHeight;

  ilvoint borders = RUX_CONTAINER(frame)->border_width + RUX_CONTAINER(scrolled)->border_width +
                    RUX_CONTAINER(viewport)->border_width;
  ilvoint frame_x = frame->style->klass->xthickness, frame_y = frame->style->klass->ythickness;
  ilvoint viewport_x = viewport->style->klass->xthickness;
  // The room left for the items inside the borders, given that the pop-up is as wide as the combo
  // box. frame_height is the height taken by everything but the items.
  ilvoint list_width = as_widget(combo)->allocation.width - 2 * (frame_x + borders + viewport_x);
  ilvoint frame_height = 2 * (frame_y + borders + viewport_x);
  ilvoint spacing =
      reinterpret_cast<RuxScrolledWindowClass *>(RUX_OBJECT(scrolled)->klass)->scrollbar_spacing;

  // Each bar takes room from the other direction, so adding one can make the other necessary. Each
  // flag is set at most once, which ends the loop after three passes at the latest.
  bool hbar = false, vbar = false, changed = true;
  while (changed) {
    changed = false;
    if (!hbar && list_width < list_requisition.width) {
      frame_height += scrolled->hscrollbar->requisition.height + spacing;
      hbar = changed = true;
    }
    if (!vbar && frame_height + list_height > avail_height) {
      // Take a screen 768 high, an entry from y 700 to 725, a list of 200, frame_height 10 and
      // min_height 40. Below there are 43, less than 10 + 40, and above there are 700. So p.y
      // becomes 725 - (10 + 200 + 25) = 490, and the pop-up of 210 ends at 700, the entry's top
      // edge.
      if (frame_height + min_height > avail_height && p.y - real_height > avail_height) {
        p.y -= frame_height + list_height + real_height;
        break;
      }
      list_width -= scrolled->vscrollbar->requisition.width + spacing;
      vbar = changed = true;
    }
  }
  p.width = as_widget(combo)->allocation.width;
  // With a vertical bar the pop-up fills the room below the entry: a list of 500 with 300
  // available gets 300. Otherwise it is as high as its content, also when placed above.
  p.height = vbar ? avail_height : frame_height + list_height;
  p.x = std::max(p.x, 0);
  return p;
}

// Shows the pop-up but takes no grab; which grab follows depends on the caller.
void show_popup(RuxCombo *combo) {
  RuxWidget *popwin = combo->popwin;
  ilvoint old_width = popwin->allocation.width, old_height = popwin->allocation.height;
  Placement p = place_popup(combo);
  // The scrolled window shows the bars again as the new size needs them.
  if (p.width != old_width || p.height != old_height) {
    auto *scrolled = RUX_SCROLLED_WINDOW(combo->popup);
    rux_widget_hide(scrolled->hscrollbar);
    rux_widget_hide(scrolled->vscrollbar);
  }
  rux_widget_set_uposition(popwin, p.x, p.y);
  rux_widget_set_usize(popwin, p.width, p.height);
  // nox_window_resize needs the X window, which may not exist before the first showing, so the
  // widget is realized first.
  rux_widget_realize(popwin);
  nox_window_resize(popwin->window, p.width, p.height);
  rux_widget_show(popwin);
  // With the focus on the pop-up window its key presses reach on_popup_key, which handles Escape.
  rux_widget_grab_focus(popwin);
}

// Takes the library's grab and the X pointer grab as a pair, undone by release_popup_grab. With
// owner events on, presses in the application's own windows keep their window, and others are
// reported to popwin. The window must already be shown, as X refuses a pointer grab on one that is
// not viewable.
void grab_popup(RuxCombo *combo, ilvouint32 time) {
  rux_grab_add(combo->popwin);
  nox_pointer_grab(combo->popwin->window, TRUE, kPopupGrabMask, nullptr, nullptr, time);
}

void release_popup_grab(RuxCombo *combo, ilvouint32 time) {
  rux_grab_remove(combo->popwin);
  nox_pointer_ungrab(time);
}

// Opening from the keyboard: no button is held, so the pop-up gets its own grab at once. The
// signal brings no event, hence the time 0.
void on_entry_activate(RuxEditable *, RuxCombo *combo) {
  show_popup(combo);
  if (!RUX_WIDGET_HAS_FOCUS(combo->entry)) rux_widget_grab_focus(combo->entry);
  grab_popup(combo, 0);
}

ilvoint on_arrow_press(RuxWidget *, NoxEventButton *event, RuxCombo *combo) {
  if (!RUX_WIDGET_HAS_FOCUS(combo->entry)) rux_widget_grab_focus(combo->entry);
  // Only a first press of button 1 opens the list; current_button is still the old value here and
  // must be set afterwards.
  if (!combo->current_button && event->button == 1) show_popup(combo);
  combo->current_button = ilvouint16(event->button);
  // Makes the list act as if a drag selection were under way, so the user can press the arrow,
  // drag to an item and release. The grabs below send that motion and release to the list, so
  // on_list_release ends the gesture.
  list_of(combo)->drag_selection = TRUE;
  nox_pointer_grab(combo->list->window, TRUE, kListGrabMask, nullptr, nullptr, event->time);
  rux_grab_add(combo->list);
  return FALSE;
}

// While the arrow holds the pointer it keeps its pressed look.
ilvoint on_arrow_leave(RuxWidget *button, NoxEventCrossing *, RuxCombo *combo) {
  if (!combo->current_button) return FALSE;
  rux_signal_emit_stop_by_name(as_object(button), "leave_notify_event");
  return TRUE;
}

// The pointer entered the list with the arrow still held: the list starts
// its drag selection as if pressed there.
ilvoint on_arrow_enter(RuxWidget *, NoxEventCrossing *event, RuxCombo *combo) {
  RuxWidget *list = combo->list;
  // Goes on only if the event is meant for the list, a button is still held from the arrow, and
  // the list has no grab yet. Otherwise a second drag would be started.
  if (rux_get_event_widget(reinterpret_cast<NoxEvent *>(event)) != list ||
      !combo->current_button || RUX_WIDGET_HAS_GRAB(list))
    return FALSE;
  rux_grab_remove(combo->popwin);
  ilvoint x = 0, y = 0;
  NoxModifierType state = NoxModifierType(0);
  // The made-up press needs coordinates relative to the list's window, so the pointer is asked for
  // afresh instead of using those of the crossing event.
  nox_window_get_pointer(list->window, &x, &y, &state);
  NoxEvent press = {};
  press.button.type = NOX_BUTTON_PRESS;
  press.button.window = list->window;
  press.button.send_event = TRUE;
  press.button.time = 0;
  press.button.x = x;
  press.button.y = y;
  press.button.button = combo->current_button;
  press.button.state = ilvouint(state);
  rux_widget_event(list, &press);
  return FALSE;
}

// Hides the window and nothing more: grabs have to be released by the caller, and the items and
// selection survive for the next opening.
void popdown(RuxCombo *combo) { rux_widget_hide(combo->popwin); }

ilvoint on_list_release(RuxWidget *, NoxEventButton *event, RuxCombo *combo) {
  auto *any = reinterpret_cast<NoxEvent *>(event);
  // The main loop took the wheel's presses to scroll the list: their
  // releases choose nothing and keep the list open.
  if (event->button == 4 || event->button == 5) return FALSE;
  if (combo->current_button && event->button == 1) {
    // Has to be cleared before the leave event below is sent, because on_arrow_leave stops leave
    // events while current_button is set and the arrow would keep its pressed look.
    combo->current_button = 0;
    RuxWidget *button = combo->button;
    // The grab brought the release to the list; the button that was
    // pressed has to hear of it too.
    rux_widget_event(button, any);
    NoxEvent leave = {};
    leave.crossing.type = NOX_LEAVE_NOTIFY;
    leave.crossing.window = button->window;
    leave.crossing.send_event = TRUE;
    leave.crossing.subwindow = nullptr;
    leave.crossing.detail = NOX_NOTIFY_ANCESTOR;
    rux_widget_event(button, &leave);
    // Released on the arrow: the list stays open for a second click.
    if (rux_get_event_widget(any) == button) {
      // The drag is over but the list stays, so it changes to the grab used for a standing pop-up;
      // the next release then takes the other branch.
      grab_popup(combo, 0);
      return FALSE;
    }
  } else if (RUX_WIDGET_HAS_GRAB(combo->popwin)) {
    release_popup_grab(combo, event->time);
  }
  popdown(combo);
  return TRUE;
}

// A press outside the pop-up (outside the application too, which the
// pointer grab reports to the pop-up window itself) closes it.
ilvoint on_popup_press(RuxWidget *popwin, NoxEventButton *event, RuxCombo *combo) {
  RuxWidget *child = rux_get_event_widget(reinterpret_cast<NoxEvent *>(event));
  // A press on something inside the pop-up is left to that widget. popwin itself is counted as
  // outside, since the grab reports foreign presses there.
  if (child && child != popwin && rux_widget_is_ancestor(child, popwin)) return FALSE;
  popdown(combo);
  release_popup_grab(combo, event->time);
  return TRUE;
}

ilvoint on_popup_key(RuxWidget *, NoxEventKey *event, RuxCombo *combo) {
  if (event->keyval != XK_Escape) return FALSE;
  // Which grab is held tells how the list was opened: its own for a standing pop-up, the list's
  // for a drag.
  if (RUX_WIDGET_HAS_GRAB(combo->popwin))
    release_popup_grab(combo, 0);
  else if (RUX_WIDGET_HAS_GRAB(combo->list))
    rux_list_end_drag_selection(list_of(combo));
  popdown(combo);
  // If the arrow still holds its grab, the button is reset by hand. pointer_inside is cleared
  // before the release, so that it is treated as one outside the button.
  if (RUX_WIDGET_HAS_GRAB(combo->button)) {
    combo->current_button = 0;
    RUX_BUTTON(combo->button)->pointer_inside = FALSE;
    rux_button_released(RUX_BUTTON(combo->button));
    rux_grab_remove(combo->button);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Widget

void combo_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(allocation != NULL);
  // The parent must lay out entry and button first; the correction below starts from their
  // allocations.
  RUX_WIDGET_CLASS(parent_class)->size_allocate(widget, allocation);
  RuxCombo *combo = as_combo(widget);
  RuxWidget *entry = combo->entry;
  // A tall box keeps the button as high as the entry's text field.
  if (entry->allocation.height > entry->requisition.height) {
    // Works on a copy, so x and width stay as the box gave them. An entry at y 10 with height 60
    // that asked for 24 gives a button of height 24 at y 10 + (60 - 24) / 2 = 28.
    RuxAllocation button = combo->button->allocation;
    button.height = ilvouint16(entry->requisition.height);
    button.y = ilvoint16(entry->allocation.y +
                         (entry->allocation.height - entry->requisition.height) / 2);
    rux_widget_size_allocate(combo->button, &button);
  }
}

void combo_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  RuxCombo *combo = as_combo(object);
  // The pop-up is a window of its own and not a child of the box, so the parent's destroy would
  // not reach it. Clearing the pointer makes a second destroy skip this part.
  if (combo->popwin) {
    rux_widget_destroy(combo->popwin);
    rux_object_unref(as_object(combo->popwin));
    combo->popwin = nullptr;
  }
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

void combo_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  parent_class = static_cast<RuxHBoxClass *>(rux_type_class(RUX_TYPE_HBOX));
  object_class->destroy = combo_destroy;
  widget_class->size_allocate = combo_size_allocate;
}

void build_popup(RuxCombo *combo) {
  combo->popwin = rux_window_new(RUX_WINDOW_POPUP);
  // This is the reference that combo_destroy gives back.
  rux_object_ref(as_object(combo->popwin));
  rux_window_set_policy(RUX_WINDOW(combo->popwin), TRUE, TRUE, FALSE);
  rux_widget_set_events(combo->popwin, NOX_KEY_PRESS_MASK);

  RuxWidget *event_box = rux_event_box_new();
  rux_container_add(RUX_CONTAINER(combo->popwin), event_box);
  rux_widget_show(event_box);
  // The cursor belongs to an X window, so the event box has to be realized before it can be set.
  // The handle may be destroyed right afterwards, since the window keeps the cursor in use.
  rux_widget_realize(event_box);
  NoxCursor *cursor = nox_cursor_new(NOX_TOP_LEFT_ARROW);
  nox_window_set_cursor(event_box->window, cursor);
  nox_cursor_destroy(cursor);

  RuxWidget *frame = rux_frame_new(nullptr);
  rux_container_add(RUX_CONTAINER(event_box), frame);
  rux_frame_set_shadow_type(RUX_FRAME(frame), RUX_SHADOW_OUT);
  rux_widget_show(frame);

  combo->popup = rux_scrolled_window_new(nullptr, nullptr);
  auto *scrolled = RUX_SCROLLED_WINDOW(combo->popup);
  rux_scrolled_window_set_policy(scrolled, RUX_POLICY_AUTOMATIC, RUX_POLICY_AUTOMATIC);
  // Neither scroll bar may take the keyboard focus away from the list and the entry.
  RUX_WIDGET_UNSET_FLAGS(scrolled->hscrollbar, RUX_CAN_FOCUS);
  RUX_WIDGET_UNSET_FLAGS(scrolled->vscrollbar, RUX_CAN_FOCUS);
  rux_container_add(RUX_CONTAINER(frame), combo->popup);
  rux_widget_show(combo->popup);

  combo->list = rux_list_new();
  rux_widget_set_events(combo->list, NOX_ENTER_NOTIFY_MASK);
  rux_list_set_selection_mode(list_of(combo), RUX_SELECTION_BROWSE);
  rux_scrolled_window_add_with_viewport(scrolled, combo->list);
  // Ties the focused item to the scrolling: when the focus moves to an item out of view, the list
  // scrolls to it.
  rux_container_set_focus_vadjustment(RUX_CONTAINER(combo->list),
                                      rux_scrolled_window_get_vadjustment(scrolled));
  rux_container_set_focus_hadjustment(RUX_CONTAINER(combo->list),
                                      rux_scrolled_window_get_hadjustment(scrolled));
  rux_widget_show(combo->list);
}

// Returns the handler's id, which is needed to block or disconnect it later.
template <typename Handler>
ilvouint connect(RuxWidget *widget, const char *signal, Handler handler, RuxCombo *combo) {
  return rux_signal_connect(as_object(widget), signal, RUX_SIGNAL_FUNC(handler), combo);
}

// For handlers that must see the widget's own handling finished: the button has taken its press,
// or the list its release, before the combo box reacts.
template <typename Handler>
void connect_after(RuxWidget *widget, const char *signal, Handler handler, RuxCombo *combo) {
  rux_signal_connect_after(as_object(widget), signal, RUX_SIGNAL_FUNC(handler), combo);
}

void combo_init(ilvopointer object, ilvopointer) {
  RuxCombo *combo = as_combo(object);
  combo->ok_if_empty = TRUE;
  combo->use_arrows = TRUE;
  combo->entry = rux_entry_new();
  combo->button = rux_button_new();
  combo->current_button = 0;
  RuxWidget *arrow = rux_arrow_new(RUX_ARROW_DOWN, RUX_SHADOW_OUT);
  rux_widget_show(arrow);
  rux_container_add(RUX_CONTAINER(combo->button), arrow);
  rux_box_pack_start(RUX_BOX(combo), combo->entry, TRUE, TRUE, 0);
  rux_box_pack_end(RUX_BOX(combo), combo->button, FALSE, FALSE, 0);
  RUX_WIDGET_UNSET_FLAGS(combo->button, RUX_CAN_FOCUS);
  rux_widget_show(combo->entry);
  rux_widget_show(combo->button);

  combo->entry_change_id = connect(combo->entry, "changed", on_entry_changed, combo);
  connect(combo->entry, "key_press_event", on_entry_key, combo);
  connect_after(combo->entry, "focus_out_event", on_entry_focus_out, combo);
  combo->activate_id = connect(combo->entry, "activate", on_entry_activate, combo);
  connect_after(combo->button, "button_press_event", on_arrow_press, combo);
  connect(combo->button, "leave_notify_event", on_arrow_leave, combo);

  // Creates the list and the pop-up window, so it must come before the handlers connected to them.
  build_popup(combo);

  combo->list_change_id = connect(combo->list, "selection_changed", on_list_selection, combo);
  connect(combo->popwin, "key_press_event", on_popup_key, combo);
  connect(combo->popwin, "button_press_event", on_popup_press, combo);
  connect_after(combo->list, "button_release_event", on_list_release, combo);
  // The list's enter events arrive at the button, which holds the grab
  // while the arrow is pressed.
  connect(combo->button, "enter_notify_event", on_arrow_enter, combo);
}

}  // namespace

RuxType rux_combo_get_type(void) {
  static RuxType combo_type = 0;
  // The type is registered on the first call and remembered; later calls return the stored id.
  if (!combo_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxCombo";
    info.object_size = sizeof(RuxCombo);
    info.class_size = sizeof(RuxComboClass);
    info.class_init_func = combo_class_init;
    info.object_init_func = combo_init;
    combo_type = rux_type_unique(RUX_TYPE_HBOX, &info);
  }
  return combo_type;
}

RuxWidget *rux_combo_new(void) { return rux_widget_new(rux_combo_get_type(), NULL); }

void rux_combo_set_value_in_list(RuxCombo *combo, ilvoboolean val, ilvoboolean ok_if_empty) {
  ilvo_return_if_fail(combo != NULL);
  ilvo_return_if_fail(RUX_IS_COMBO (combo));
  // The fields are one bit wide, so the value is reduced to 0 or 1 first: storing 2 directly would
  // leave 0. The present text is not checked until the entry next loses the focus.
  combo->value_in_list = val != FALSE;
  combo->ok_if_empty = ok_if_empty != FALSE;
}

void rux_combo_set_case_sensitive(RuxCombo *combo, ilvoboolean val) {
  ilvo_return_if_fail(combo != NULL);
  ilvo_return_if_fail(RUX_IS_COMBO (combo));
  // Takes effect at the next search; the current selection is not matched again.
  combo->case_sensitive = val != FALSE;
}

void rux_combo_set_use_arrows(RuxCombo *combo, ilvoboolean val) {
  ilvo_return_if_fail(combo != NULL);
  ilvo_return_if_fail(RUX_IS_COMBO (combo));
  // FALSE also silences use_arrows_always, which on_entry_key consults only after this flag.
  // Alt+Tab is not affected.
  combo->use_arrows = val != FALSE;
}

void rux_combo_set_use_arrows_always(RuxCombo *combo, ilvoboolean val) {
  ilvo_return_if_fail(combo != NULL);
  ilvo_return_if_fail(RUX_IS_COMBO (combo));
  combo->use_arrows_always = val != FALSE;
  // Switches the keys on even if val is FALSE, which then means stepping without wrapping.
  combo->use_arrows = TRUE;
}

void rux_combo_set_popdown_strings(RuxCombo *combo, IlvoList *strings) {
  ilvo_return_if_fail(combo != NULL);
  ilvo_return_if_fail(RUX_IS_COMBO (combo));
  // NULL is the empty list in this library, so it is refused and the old items stay; this call
  // cannot be used to empty the list.
  ilvo_return_if_fail(strings != NULL);
  // From the first item to the end, which -1 stands for. The caller's list and strings are not
  // freed here.
  rux_list_clear_items(list_of(combo), 0, -1);
  for (IlvoList *node = strings; node; node = node->next) {
    RuxWidget *item = rux_list_item_new_with_label(static_cast<const ilvochar *>(node->data));
    rux_widget_show(item);
    rux_container_add(RUX_CONTAINER(combo->list), item);
  }
}

// The string is the item's own data with a free notifier: replacing or
// removing it frees the old copy exactly once, and so does the item's end.
void rux_combo_set_item_string(RuxCombo *combo, RuxItem *item, const ilvochar *value) {
  ilvo_return_if_fail(combo != NULL);
  ilvo_return_if_fail(RUX_IS_COMBO (combo));
  ilvo_return_if_fail(item != NULL);
  // combo is only checked, not changed. The entry's text is not matched again, so a new string
  // counts from the next search on.
  RuxObject *object = RUX_OBJECT(item);
  if (value)
    rux_object_set_data_full(object, rux_combo_string_key, ilvo_strdup(value), ilvo_free);
  else
    rux_object_remove_data(object, rux_combo_string_key);
}

void rux_combo_disable_activate(RuxCombo *combo) {
  ilvo_return_if_fail(combo != NULL);
  ilvo_return_if_fail(RUX_IS_COMBO (combo));
  // Enter in the entry no longer opens the list, while the arrow button still does. The zeroed id
  // makes a second call do nothing.
  if (combo->activate_id) {
    rux_signal_disconnect(as_object(combo->entry), combo->activate_id);
    combo->activate_id = 0;
  }
}
