// Widget accelerators: entries of accelerator groups that emit a named
// signal on the widget, the lock that freezes a widget's accelerators, and
// the default key handlers, which hand unhandled keys to the key bindings.
//
// The lock is a pair of ordinary handlers of "add-accelerator" and
// "remove-accelerator" that stop the emission.  Both signals run their
// class handlers last, so a stopped emission never reaches the handler that
// would create or drop the entry.
#include "ruxlib/core/ruxwidgetaccelprivate.h"

#include <ilvo/ilvolist.h>
#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxaccelgroup.h"
#include "ruxlib/core/ruxbindings.h"

namespace {

// Reinterprets the pointer without a type check, which works only while a widget's struct begins
// with its object part. The public functions below therefore run RUX_IS_WIDGET before they use it.
RuxObject *as_object(RuxWidget *widget) { return reinterpret_cast<RuxObject *>(widget); }

// Only the widget is declared here because the handler needs none of the signal's other arguments.
// It has to run during an "add-accelerator" emission on this same widget, as that is the emission
// it halts.
void rux_widget_stop_add_accelerator(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  rux_signal_emit_stop(as_object(widget),
                       rux_signal_lookup("add-accelerator", RUX_OBJECT_TYPE(widget)));
}

// The removal half of the lock. With additions alone stopped, a locked widget could still lose the
// entries it has.
void rux_widget_stop_remove_accelerator(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  rux_signal_emit_stop(as_object(widget),
                       rux_signal_lookup("remove-accelerator", RUX_OBJECT_TYPE(widget)));
}

// The group arrives as an untyped pointer and the flags as a plain integer, so both casts must
// agree with what the emission passes.
void widget_real_add_accelerator(RuxWidget *widget, ilvouint accel_signal_id,
                                 ilvopointer accel_group, ilvouint accel_key,
                                 NoxModifierType accel_mods, ilvouint accel_flags) {
  rux_accel_group_handle_add(as_object(widget), accel_signal_id,
                             static_cast<RuxAccelGroup *>(accel_group), accel_key, accel_mods,
                             RuxAccelFlags(accel_flags));
}

void widget_real_remove_accelerator(RuxWidget *widget, ilvopointer accel_group,
                                    ilvouint accel_key, NoxModifierType accel_mods) {
  rux_accel_group_handle_remove(as_object(widget), static_cast<RuxAccelGroup *>(accel_group),
                                accel_key, accel_mods);
}

}  // namespace

// These slots are shared by every widget of the class, while the lock connects its handlers to a
// single object. Locking one widget thus leaves the others free to change their accelerators.
void rux_widget_accel_class_init(RuxWidgetClass *widget_class) {
  widget_class->add_accelerator = widget_real_add_accelerator;
  widget_class->remove_accelerator = widget_real_remove_accelerator;
  widget_class->key_press_event = rux_widget_real_key_press_event;
  widget_class->key_release_event = rux_widget_real_key_release_event;
}

void rux_widget_add_accelerator(RuxWidget *widget, const ilvochar *accel_signal,
                                RuxAccelGroup *accel_group, ilvouint accel_key,
                                NoxModifierType accel_mods, RuxAccelFlags accel_flags) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(accel_group != NULL);
  // The lock is not tested here and nothing is returned, so a caller who needs to know whether the
  // addition can take effect has to ask rux_widget_accelerators_locked first.
  rux_accel_group_add(accel_group, accel_key, accel_mods, accel_flags, as_object(widget),
                      accel_signal);
}

void rux_widget_remove_accelerator(RuxWidget *widget, RuxAccelGroup *accel_group,
                                   ilvouint accel_key, NoxModifierType accel_mods) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(accel_group != NULL);
  rux_accel_group_remove(accel_group, accel_key, accel_mods, as_object(widget));
}

// Walks a copy of the entry list: a "remove-accelerator" handler may drop
// other entries of the widget too, so each entry is acted on only while
// the widget still has it.
void rux_widget_remove_accelerators(RuxWidget *widget, const ilvochar *accel_signal,
                                    ilvoboolean /*visible_only*/) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(accel_signal != NULL);
  ilvouint signal_id = rux_signal_lookup(accel_signal, RUX_OBJECT_TYPE(widget));
  ilvo_return_if_fail(signal_id != 0);
  // Only the list nodes are copied; the entries are still those of the live list. On a locked
  // widget the removals below are stopped and the entries stay, yet the loop ends, because it
  // walks the copy rather than waiting for the live list to empty.
  IlvoSList *entries = ilvo_slist_copy(rux_accel_group_entries_from_object(as_object(widget)));
  for (IlvoSList *node = entries; node; node = node->next) {
    // This compares pointers without reading the entry, so it must come before the entry's fields
    // are used: the entry may already be gone. With entries A, B and C, if removing A also drops
    // B, B is skipped here and C is still handled. The live list is fetched again each time
    // because a removal can change its head.
    if (!ilvo_slist_find(rux_accel_group_entries_from_object(as_object(widget)), node->data))
      continue;
    auto *entry = static_cast<RuxAccelEntry *>(node->data);
    if ((entry->accel_flags & RUX_ACCEL_VISIBLE) && entry->signal_id == signal_id)
      rux_widget_remove_accelerator(widget, entry->accel_group, entry->accelerator_key,
                                    entry->accelerator_mods);
  }
  ilvo_slist_free(entries);
}

ilvouint rux_widget_accelerator_signal(RuxWidget *widget, RuxAccelGroup *accel_group,
                                       ilvouint accel_key, NoxModifierType accel_mods) {
  ilvo_return_val_if_fail(widget != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), 0);
  ilvo_return_val_if_fail(accel_group != NULL, 0);
  RuxAccelEntry *entry = rux_accel_group_get_entry(accel_group, accel_key, accel_mods);
  // The group finds an entry by key and modifiers alone, so it may belong to another object. If a
  // key is bound to widget A, asking about widget B gives 0, the same answer as for a key with no
  // entry.
  return entry && entry->object == as_object(widget) ? entry->signal_id : 0;
}

// Locks do not nest: a second call changes nothing, so lock, lock, unlock leaves the widget
// unlocked.
void rux_widget_lock_accelerators(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  if (rux_widget_accelerators_locked(widget)) return;
  // The names are spelled with underscores here and with hyphens in the lookups, so the lock
  // relies on both spellings meaning the same signal.
  rux_signal_connect(as_object(widget), "add_accelerator",
                     RUX_SIGNAL_FUNC(rux_widget_stop_add_accelerator), nullptr);
  rux_signal_connect(as_object(widget), "remove_accelerator",
                     RUX_SIGNAL_FUNC(rux_widget_stop_remove_accelerator), nullptr);
}

void rux_widget_unlock_accelerators(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  if (!rux_widget_accelerators_locked(widget)) return;
  // The function and the null data must match those given when the lock connected its handlers, or
  // the handler would not be found.
  rux_signal_disconnect_by_func(as_object(widget), RUX_SIGNAL_FUNC(rux_widget_stop_add_accelerator),
                                nullptr);
  rux_signal_disconnect_by_func(as_object(widget),
                                RUX_SIGNAL_FUNC(rux_widget_stop_remove_accelerator), nullptr);
}

ilvoboolean rux_widget_accelerators_locked(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  // Checking the add handler is enough, since locking and unlocking connect and disconnect the two
  // handlers together. Code that changed just one of them would make this answer wrong.
  ilvouint add_id = rux_signal_lookup("add-accelerator", RUX_OBJECT_TYPE(widget));
  return rux_signal_handler_pending_by_func(as_object(widget), add_id, TRUE,
                                            RUX_SIGNAL_FUNC(rux_widget_stop_add_accelerator),
                                            nullptr) != 0;
}

// The result becomes the key signal's return value, which rux_widget_event passes back to its
// caller as whether the event was handled.
ilvoint rux_widget_real_key_press_event(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  return rux_bindings_activate(as_object(widget), event->keyval, NoxModifierType(event->state));
}

ilvoint rux_widget_real_key_release_event(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // The added mask keeps releases apart from presses. Without it, pressing and releasing a key
  // with the same state would look up the same binding twice and could fire it both times.
  return rux_bindings_activate(as_object(widget), event->keyval,
                               NoxModifierType(event->state | NOX_RELEASE_MASK));
}
