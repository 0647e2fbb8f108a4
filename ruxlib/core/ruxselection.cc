// Selection transfers: the selection protocol between widgets and other
// clients.
//
// Three process-wide lists hold the state.  The owned selections say which
// widget holds which selection since when.  The pending retrievals are this
// program's own requests waiting for an answer (and, for incremental
// transfers, collecting chunks).  The outgoing transfers are answers to
// other clients too large for one property: they are sent in chunks of
// CHUNK_SIZE bytes, each written when the requestor deletes the previous
// one.
//
// Every retrieval and outgoing transfer has a timeout that ticks once a
// second.  A record that leaves its list is not freed there but by its
// timeout's next tick, so a timeout never meets a freed record; a transfer
// that sees no progress for IDLE_LIMIT ticks is abandoned.
#include "ruxlib/core/ruxselection.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <X11/Xlib.h>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"

namespace {

constexpr ilvoint CHUNK_SIZE = 4000;
// The longest MULTIPLE list read: 500 pairs of atoms.
constexpr ilvoulong MULTIPLE_LIMIT = 4000;
constexpr ilvouint32 TICK_MS = 1000;
constexpr ilvouint IDLE_LIMIT = 5;

constexpr NoxAtom ATOM_TYPE = NOX_SELECTION_TYPE_ATOM;
constexpr NoxAtom INTEGER_TYPE = NOX_SELECTION_TYPE_INTEGER;

const char *const handlers_key = "rux-selection-handlers";

struct ConventionAtoms {
  NoxAtom incr;
  NoxAtom multiple;
  NoxAtom targets;
  NoxAtom timestamp;
};

ConventionAtoms atoms;

void intern_atoms() {
  atoms.incr = nox_atom_intern("INCR", FALSE);
  atoms.multiple = nox_atom_intern("MULTIPLE", FALSE);
  atoms.targets = nox_atom_intern("TARGETS", FALSE);
  atoms.timestamp = nox_atom_intern("TIMESTAMP", FALSE);
}

struct OwnedSelection {
  NoxAtom selection;
  RuxWidget *widget;
  ilvouint32 time;  // of the claim
};

struct Retrieval {
  RuxWidget *widget;
  NoxAtom selection;
  NoxAtom target;
  ilvouint idle_count;
  ilvouchar *buffer;  // the chunks so far, with a zero byte after them
  // -1 while no incremental transfer runs, else the bytes received.
  ilvoint offset;
  ilvouint32 notify_time;  // of the SelectionNotify that began the chunks
};

// Offsets of a transfer item besides the next byte to send.
constexpr ilvoint ITEM_DONE = -1;
constexpr ilvoint ITEM_CLOSING = -2;  // the empty closing chunk is due

struct TransferItem {
  NoxAtom target;
  NoxAtom property;
  RuxSelectionData data;
  ilvoint offset;
};

struct OutgoingTransfer {
  RuxWidget *widget;
  NoxWindow *requestor;  // one reference held
  NoxAtom selection;
  std::vector<TransferItem> items;
  ilvoint incr_count;  // items still sending chunks
  ilvouint idle_count;
};

// A widget's targets for one selection.
struct SelectionTargets {
  NoxAtom selection;
  RuxTargetList *list;
};

std::vector<OwnedSelection> &owned() {
  static auto *list = new std::vector<OwnedSelection>;
  return *list;
}

std::vector<Retrieval *> &pending() {
  static auto *list = new std::vector<Retrieval *>;
  return *list;
}

std::vector<OutgoingTransfer *> &outgoing() {
  static auto *list = new std::vector<OutgoingTransfer *>;
  return *list;
}

template <typename T, typename Pred>
auto find_in(std::vector<T> &list, Pred pred) {
  return std::find_if(list.begin(), list.end(), pred);
}

template <typename T>
bool take_out(std::vector<T *> &list, T *record) {
  auto found = std::find(list.begin(), list.end(), record);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

// Units of format bits in length bytes, a partial unit counted whole.
ilvoint units_of(ilvoint length, ilvoint format) {
  ilvoint unit = format / 8;
  return (length + unit - 1) / unit;
}

// Writes length bytes as whole units of the format.  A partial last unit
// is padded with zero bytes rather than read past the end of the data.
void write_units(NoxWindow *window, NoxAtom property, NoxAtom type, ilvoint format,
                 const ilvouchar *bytes, ilvoint length) {
  ilvoint units = units_of(length, format);
  size_t whole = size_t(units) * size_t(format / 8);
  std::vector<ilvouchar> padded;
  if (whole != size_t(length)) {
    padded.assign(whole, 0);
    std::memcpy(padded.data(), bytes, size_t(length));
    bytes = padded.data();
  }
  nox_property_change(window, property, type, format, NOX_PROP_MODE_REPLACE, bytes, units);
}

// ---------------------------------------------------------------------------
// Per-widget target lists

void free_handlers(ilvopointer data) {
  auto *handlers = static_cast<IlvoList *>(data);
  for (IlvoList *link = handlers; link; link = link->next) {
    auto *targets = static_cast<SelectionTargets *>(link->data);
    rux_target_list_unref(targets->list);
    delete targets;
  }
  ilvo_list_free(handlers);
}

// The widget's list for the selection, made empty when there is none.
RuxTargetList *target_list_of(RuxWidget *widget, NoxAtom selection) {
  RuxObject *object = RUX_OBJECT(widget);
  auto *handlers = static_cast<IlvoList *>(rux_object_get_data(object, handlers_key));
  for (IlvoList *link = handlers; link; link = link->next) {
    auto *targets = static_cast<SelectionTargets *>(link->data);
    if (targets->selection == selection) return targets->list;
  }
  auto *targets = new SelectionTargets{selection, rux_target_list_new(nullptr, 0)};
  // The list head changes: take the old one back without freeing it.
  if (handlers) rux_object_remove_no_notify(object, handlers_key);
  handlers = ilvo_list_prepend(handlers, targets);
  rux_object_set_data_full(object, handlers_key, handlers, free_handlers);
  return targets->list;
}

// ---------------------------------------------------------------------------
// Filling and reporting data

void invoke_handler(RuxWidget *widget, RuxSelectionData *data, ilvouint32 time) {
  ilvo_return_if_fail(widget != NULL);
  RuxTargetList *list = target_list_of(widget, data->selection);
  ilvouint info = 0;
  if (rux_target_list_find(list, data->target, &info)) {
    rux_signal_emit_by_name(RUX_OBJECT(widget), "selection_get", data, info, time);
    return;
  }
  // What the widget did not list itself.
  if (data->target == atoms.timestamp) {
    auto claim = find_in(owned(), [&](const OwnedSelection &entry) {
      return entry.widget == widget && entry.selection == data->selection;
    });
    if (claim == owned().end()) return;
    ilvouint32 stamp = claim->time;
    rux_selection_data_set(data, INTEGER_TYPE, 32, reinterpret_cast<ilvouchar *>(&stamp), 4);
  } else if (data->target == atoms.targets) {
    std::vector<ilvouint32> offered = {atoms.timestamp, atoms.targets, atoms.multiple};
    for (IlvoList *link = list->list; link; link = link->next)
      offered.push_back(static_cast<RuxTargetPair *>(link->data)->target);
    rux_selection_data_set(data, ATOM_TYPE, 32, reinterpret_cast<ilvouchar *>(offered.data()),
                           ilvoint(offered.size() * 4));
  }
}

void report(Retrieval *retrieval, NoxAtom type, ilvoint format, ilvouchar *bytes,
            ilvoint length, ilvouint32 time) {
  RuxSelectionData data = {retrieval->selection, retrieval->target, type, format, bytes, length};
  rux_signal_emit_by_name(RUX_OBJECT(retrieval->widget), "selection_received", &data, time);
}

void report_failure(Retrieval *retrieval, ilvouint32 time) {
  report(retrieval, 0, 0, nullptr, -1, time);
}

void free_retrieval(Retrieval *retrieval) {
  ilvo_free(retrieval->buffer);
  delete retrieval;
}

ilvoboolean retrieval_tick(ilvopointer data) {
  RuxGlobalLock lock;
  auto *retrieval = static_cast<Retrieval *>(data);
  auto &list = pending();
  auto found = std::find(list.begin(), list.end(), retrieval);
  if (found == list.end()) {
    free_retrieval(retrieval);
    return FALSE;
  }
  if (retrieval->idle_count < IDLE_LIMIT) {
    retrieval->idle_count++;
    return TRUE;
  }
  list.erase(found);
  report_failure(retrieval, 0);
  free_retrieval(retrieval);
  return FALSE;
}

Retrieval *pending_of(RuxWidget *widget) {
  auto found = find_in(pending(), [&](Retrieval *r) { return r->widget == widget; });
  return found == pending().end() ? nullptr : *found;
}

// ---------------------------------------------------------------------------
// Answers to other clients

// Bytes already sent are freed and cleared as they go out; what is left
// is still the transfer's.
void free_transfer(OutgoingTransfer *transfer) {
  for (TransferItem &item : transfer->items) ilvo_free(item.data.data);
  if (transfer->requestor) nox_window_unref(transfer->requestor);
  delete transfer;
}

ilvoboolean transfer_tick(ilvopointer data) {
  RuxGlobalLock lock;
  auto *transfer = static_cast<OutgoingTransfer *>(data);
  auto &list = outgoing();
  auto found = std::find(list.begin(), list.end(), transfer);
  if (found != list.end() && transfer->idle_count < IDLE_LIMIT) {
    transfer->idle_count++;
    return TRUE;
  }
  if (found != list.end()) list.erase(found);
  free_transfer(transfer);
  return FALSE;
}

// Whether the id names a window at the server.  Request events can be
// forged with XSendEvent, and an id of one of our pixmaps or fonts must not
// be taken for a window.
bool names_window(ilvouint32 xid) {
  XWindowAttributes attributes;
  nox_error_trap_push();
  Status status = XGetWindowAttributes(nox_display, xid, &attributes);
  return nox_error_trap_pop() == 0 && status != 0;
}

// The requestor's window with one reference for the caller; NULL when the
// id names no window.  A wrapper made here watches the window's structure,
// so that it goes when the requestor's window does.
NoxWindow *requestor_window(ilvouint32 xid) {
  if (!names_window(xid)) return nullptr;
  if (auto *known = static_cast<NoxWindow *>(nox_xid_table_lookup(xid)))
    return nox_window_ref(known);
  NoxWindow *window = nox_window_foreign_new(xid);
  if (window) nox_window_set_events(window, NoxEventMask(0));
  return window;
}

// The targets and properties a MULTIPLE request lists; FALSE when the
// list cannot be read.
bool read_multiple(NoxWindow *requestor, NoxAtom property, std::vector<TransferItem> &items) {
  NoxAtom type = 0;
  ilvoint format = 0, length = 0;
  ilvouchar *pairs = nullptr;
  if (!nox_property_get(requestor, property, 0, 0, MULTIPLE_LIMIT, FALSE, &type, &format,
                        &length, &pairs))
    return false;
  bool atoms_read = format == 32;
  if (atoms_read) {
    for (ilvoint i = 0; i + 8 <= length; i += 8) {
      ilvouint32 pair[2];
      std::memcpy(pair, pairs + i, sizeof pair);
      items.push_back({pair[0], pair[1], {}, ITEM_DONE});
    }
  }
  ilvo_free(pairs);
  return atoms_read;
}

bool sendable_format(ilvoint format) { return format == 8 || format == 16 || format == 32; }

// Writes the item's answer, or the announcement of its chunks.  A refused
// conversion, or data in a format X cannot carry, leaves the item's
// property none, so that the requestor hears of the refusal.
void answer_item(OutgoingTransfer *transfer, TransferItem &item) {
  RuxSelectionData &data = item.data;
  if (data.length >= 0 && !sendable_format(data.format))
    ilvo_critical("rux_selection_request: selection_get answered format %d; only 8, 16 and 32 "
                  "can be sent",
                  data.format);
  if (data.length < 0 || !sendable_format(data.format)) {
    item.property = 0;
    ilvo_free(data.data);
    data.data = nullptr;
    return;
  }
  ilvoint units = units_of(data.length, data.format);
  if (data.length > CHUNK_SIZE) {
    item.offset = 0;
    transfer->incr_count++;
    ilvouint32 size = ilvouint32(units);
    nox_property_change(transfer->requestor, item.property, atoms.incr, 32,
                        NOX_PROP_MODE_REPLACE, reinterpret_cast<ilvouchar *>(&size), 1);
    return;
  }
  item.offset = ITEM_DONE;
  write_units(transfer->requestor, item.property, data.type, data.format, data.data,
              data.length);
  ilvo_free(data.data);
  data.data = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Target lists

RuxTargetList *rux_target_list_new(const RuxTargetEntry *targets, ilvouint ntargets) {
  auto *list = ilvo_new0(RuxTargetList, 1);
  list->ref_count = 1;
  if (targets) rux_target_list_add_table(list, targets, ntargets);
  return list;
}

void rux_target_list_ref(RuxTargetList *list) {
  ilvo_return_if_fail(list != NULL);
  list->ref_count++;
}

void rux_target_list_unref(RuxTargetList *list) {
  ilvo_return_if_fail(list != NULL);
  if (--list->ref_count > 0) return;
  for (IlvoList *link = list->list; link; link = link->next) ilvo_free(link->data);
  ilvo_list_free(list->list);
  ilvo_free(list);
}

void rux_target_list_add(RuxTargetList *list, NoxAtom target, ilvouint flags, ilvouint info) {
  ilvo_return_if_fail(list != NULL);
  auto *pair = ilvo_new0(RuxTargetPair, 1);
  *pair = {target, flags, info};
  list->list = ilvo_list_append(list->list, pair);
}

void rux_target_list_add_table(RuxTargetList *list, const RuxTargetEntry *targets,
                               ilvouint ntargets) {
  ilvo_return_if_fail(list != NULL);
  ilvo_return_if_fail(targets != NULL || ntargets == 0);
  for (ilvouint i = ntargets; i-- > 0;) {
    auto *pair = ilvo_new0(RuxTargetPair, 1);
    *pair = {nox_atom_intern(targets[i].target, FALSE), targets[i].flags, targets[i].info};
    list->list = ilvo_list_prepend(list->list, pair);
  }
}

void rux_target_list_remove(RuxTargetList *list, NoxAtom target) {
  ilvo_return_if_fail(list != NULL);
  for (IlvoList *link = list->list; link; link = link->next) {
    auto *pair = static_cast<RuxTargetPair *>(link->data);
    if (pair->target != target) continue;
    ilvo_free(pair);
    list->list = ilvo_list_remove_link(list->list, link);
    ilvo_list_free_1(link);
    return;
  }
}

ilvoboolean rux_target_list_find(RuxTargetList *list, NoxAtom target, ilvouint *info) {
  ilvo_return_val_if_fail(list != NULL, FALSE);
  for (IlvoList *link = list->list; link; link = link->next) {
    auto *pair = static_cast<RuxTargetPair *>(link->data);
    if (pair->target != target) continue;
    if (info) *info = pair->info;
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// Owning selections

ilvoboolean rux_selection_owner_set(RuxWidget *widget, NoxAtom selection, ilvouint32 time) {
  NoxWindow *window = nullptr;
  if (widget) {
    if (!RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
    window = widget->window;
    // Without a window the claim would release the selection instead.
    if (!window) return FALSE;
  }
  auto &list = owned();
  auto entry = find_in(list, [&](const OwnedSelection &e) { return e.selection == selection; });
  if (widget && entry != list.end() && entry->widget == widget) return TRUE;
  if (!nox_selection_owner_set(window, selection, time, TRUE)) return FALSE;

  RuxWidget *former = nullptr;
  if (!widget) {
    if (entry != list.end()) list.erase(entry);
  } else if (entry != list.end()) {
    former = entry->widget;
    entry->widget = widget;
    entry->time = time;
  } else {
    list.push_back({selection, widget, time});
  }

  if (former) {
    NoxEvent event = {};
    event.selection.type = NOX_SELECTION_CLEAR;
    event.selection.window = former->window;
    event.selection.send_event = TRUE;
    event.selection.selection = selection;
    event.selection.time = time;
    rux_widget_event(former, &event);
  }
  return TRUE;
}

void rux_selection_add_target(RuxWidget *widget, NoxAtom selection, NoxAtom target,
                              ilvouint info) {
  ilvo_return_if_fail(widget != NULL);
  rux_target_list_add(target_list_of(widget, selection), target, 0, info);
}

void rux_selection_add_targets(RuxWidget *widget, NoxAtom selection,
                               const RuxTargetEntry *targets, ilvouint ntargets) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(targets != NULL);
  rux_target_list_add_table(target_list_of(widget, selection), targets, ntargets);
}

void rux_selection_remove_all(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  // The timeouts free what leaves the first two lists.
  auto &transfers = outgoing();
  transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                 [&](OutgoingTransfer *t) { return t->widget == widget; }),
                  transfers.end());
  auto &retrievals = pending();
  retrievals.erase(std::remove_if(retrievals.begin(), retrievals.end(),
                                  [&](Retrieval *r) { return r->widget == widget; }),
                   retrievals.end());
  auto &claims = owned();
  for (auto entry = claims.begin(); entry != claims.end();) {
    if (entry->widget != widget) {
      ++entry;
      continue;
    }
    // At the claim's time, so that a claim another client made since
    // is not undone.
    nox_selection_owner_set(nullptr, entry->selection, entry->time, FALSE);
    entry = claims.erase(entry);
  }
  rux_object_remove_data(RUX_OBJECT(widget), handlers_key);
}

ilvoint rux_selection_clear(RuxWidget *widget, NoxEventSelection *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  auto &list = owned();
  auto entry = find_in(list, [&](const OwnedSelection &e) {
    return e.selection == event->selection && e.widget == widget;
  });
  if (entry == list.end()) return TRUE;
  if (entry->time > event->time) return FALSE;
  list.erase(entry);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Asking for selections

ilvoint rux_selection_convert(RuxWidget *widget, NoxAtom selection, NoxAtom target,
                              ilvouint32 time) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  intern_atoms();
  if (!RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
  if (pending_of(widget) || !widget->window) return FALSE;

  auto *retrieval = new Retrieval{widget, selection, target, 0, nullptr, -1, 0};

  // A widget of this program answers at once, without a round trip.
  ilvopointer owner = nullptr;
  if (NoxWindow *owner_window = nox_selection_owner_get(selection))
    nox_window_get_user_data(owner_window, &owner);
  if (owner) {
    RuxSelectionData data = {selection, target, 0, 0, nullptr, -1};
    invoke_handler(static_cast<RuxWidget *>(owner), &data, time);
    report(retrieval, data.type, data.format, data.data, data.length, time);
    ilvo_free(data.data);
    free_retrieval(retrieval);
    return TRUE;
  }

  pending().push_back(retrieval);
  nox_selection_convert(widget->window, selection, target, time);
  rux_timeout_add(TICK_MS, retrieval_tick, retrieval);
  return TRUE;
}

ilvoint rux_selection_notify(RuxWidget *widget, NoxEventSelection *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  auto &list = pending();
  // The answer names our request: its selection and target, and the
  // property it was asked into (none for a refusal).
  if (event->property != 0 && event->property != nox_selection_property) return FALSE;
  auto found = find_in(list, [&](Retrieval *r) {
    return r->widget == widget && r->selection == event->selection &&
           r->target == event->target;
  });
  if (found == list.end()) return FALSE;
  Retrieval *retrieval = *found;

  if (event->property == 0) {
    list.erase(found);
    report_failure(retrieval, event->time);
    return TRUE;
  }

  ilvouchar *bytes = nullptr;
  NoxAtom type = 0;
  ilvoint format = 0;
  ilvoint length = nox_selection_property_get(widget->window, &bytes, &type, &format);
  // Deleting the property before anything else is done with the answer
  // keeps a conversion asked for meanwhile from being deleted unread; for
  // INCR it asks the owner for the first chunk.
  if (type == atoms.incr) {
    retrieval->notify_time = event->time;
    retrieval->idle_count = 0;
    retrieval->offset = 0;
    nox_window_set_events(widget->window,
                          NoxEventMask(nox_window_get_events(widget->window) |
                                       NOX_PROPERTY_CHANGE_MASK));
    nox_property_delete(widget->window, nox_selection_property);
  } else {
    nox_property_delete(widget->window, nox_selection_property);
    list.erase(found);
    retrieval->offset = length;
    // A notification naming a property the owner never wrote is a failure,
    // not empty data.
    if (type == 0)
      report_failure(retrieval, event->time);
    else
      report(retrieval, type, format, bytes, length, event->time);
  }
  ilvo_free(bytes);
  return TRUE;
}

ilvoint rux_selection_property_notify(RuxWidget *widget, NoxEventProperty *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->state != NOX_PROPERTY_NEW_VALUE || event->atom != nox_selection_property)
    return FALSE;
  Retrieval *retrieval = pending_of(widget);
  if (!retrieval || retrieval->offset < 0) return FALSE;

  retrieval->idle_count = 0;
  ilvouchar *bytes = nullptr;
  NoxAtom type = 0;
  ilvoint format = 0;
  ilvoint length = nox_selection_property_get(widget->window, &bytes, &type, &format);
  nox_property_delete(widget->window, nox_selection_property);

  if (length == 0 || type == 0) {
    take_out(pending(), retrieval);
    if (type != 0)
      report(retrieval, type, format, retrieval->buffer, retrieval->offset,
             retrieval->notify_time);
    else
      report(retrieval, type, format, nullptr, -1, retrieval->notify_time);
  } else if (length > INT_MAX - 1 - retrieval->offset) {
    ilvo_warning("selection transfer larger than %d bytes abandoned", INT_MAX - 1);
    take_out(pending(), retrieval);
    report_failure(retrieval, retrieval->notify_time);
  } else if (!retrieval->buffer) {
    retrieval->buffer = bytes;
    retrieval->offset = length;
    bytes = nullptr;
  } else {
    size_t total = size_t(retrieval->offset) + size_t(length);
    retrieval->buffer = static_cast<ilvouchar *>(ilvo_realloc(retrieval->buffer, total + 1));
    std::memcpy(retrieval->buffer + retrieval->offset, bytes, size_t(length) + 1);
    retrieval->offset = ilvoint(total);
  }
  ilvo_free(bytes);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Answering other clients

ilvoint rux_selection_request(RuxWidget *widget, NoxEventSelection *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  intern_atoms();
  auto &claims = owned();
  // A request for a selection this widget does not own is refused, when
  // there is a window to hear it.
  if (find_in(claims, [&](const OwnedSelection &e) {
        return e.selection == event->selection && e.widget == widget;
      }) == claims.end()) {
    if (!names_window(event->requestor)) return FALSE;
    nox_selection_send_notify(event->requestor, event->selection, event->target, 0, event->time);
    return TRUE;
  }

  NoxWindow *requestor = requestor_window(event->requestor);
  if (!requestor) return FALSE;
  auto *transfer = new OutgoingTransfer{widget, requestor, event->selection, {}, 0, 0};

  const bool multiple = event->target == atoms.multiple;
  if (multiple) {
    if (!read_multiple(requestor, event->property, transfer->items)) {
      nox_selection_send_notify(event->requestor, event->selection, atoms.multiple, 0,
                                event->time);
      free_transfer(transfer);
      return TRUE;
    }
  } else {
    // A requestor that names no property wants the target's name used.
    NoxAtom property = event->property ? event->property : event->target;
    transfer->items.push_back({event->target, property, {}, ITEM_DONE});
  }

  for (TransferItem &item : transfer->items) {
    item.data = {event->selection, item.target, 0, 0, nullptr, -1};
    invoke_handler(widget, &item.data, event->time);
    answer_item(transfer, item);
  }

  if (multiple) {
    std::vector<ilvouint32> pairs;
    for (const TransferItem &item : transfer->items) {
      pairs.push_back(item.target);
      pairs.push_back(item.property);
    }
    nox_property_change(requestor, event->property, ATOM_TYPE, 32, NOX_PROP_MODE_REPLACE,
                        reinterpret_cast<ilvouchar *>(pairs.data()), ilvoint(pairs.size()));
  }

  NoxAtom answered = event->property ? event->property : event->target;
  if (!multiple && transfer->items[0].property == 0) answered = 0;
  if (transfer->incr_count > 0) {
    nox_window_set_events(requestor, NoxEventMask(nox_window_get_events(requestor) |
                                                  NOX_PROPERTY_CHANGE_MASK));
    outgoing().push_back(transfer);
    rux_timeout_add(TICK_MS, transfer_tick, transfer);
  }
  nox_selection_send_notify(event->requestor, event->selection, event->target, answered,
                            event->time);
  if (transfer->incr_count == 0) free_transfer(transfer);
  return TRUE;
}

ilvoint rux_selection_incr_event(NoxWindow *window, NoxEventProperty *event) {
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->state != NOX_PROPERTY_DELETE) return FALSE;
  auto &list = outgoing();
  auto to_requestor = [&](OutgoingTransfer *t) { return t->requestor == window; };
  if (find_in(list, to_requestor) == list.end()) return FALSE;

  // One requestor may take several answers at once, each in a property of
  // its own: the deleted property names the item whose chunk is due.
  OutgoingTransfer *transfer = nullptr;
  TransferItem *item = nullptr;
  for (OutgoingTransfer *candidate : list) {
    if (!to_requestor(candidate)) continue;
    for (TransferItem &i : candidate->items) {
      if (i.property != event->atom || i.offset == ITEM_DONE) continue;
      transfer = candidate;
      item = &i;
      break;
    }
    if (item) break;
  }
  if (!item) return TRUE;

  transfer->idle_count = 0;
  RuxSelectionData &data = item->data;
  const ilvouchar *chunk = nullptr;
  ilvoint size = 0;
  if (item->offset != ITEM_CLOSING) {
    chunk = data.data + item->offset;
    size = data.length - item->offset;
    if (size > CHUNK_SIZE) {
      size = CHUNK_SIZE;
      item->offset += CHUNK_SIZE;
    } else {
      item->offset = ITEM_CLOSING;
    }
  }
  write_units(transfer->requestor, item->property, data.type, data.format, chunk, size);
  if (size == 0) {
    transfer->incr_count--;
    item->offset = ITEM_DONE;
  } else if (item->offset == ITEM_CLOSING) {
    ilvo_free(data.data);
    data.data = nullptr;
  }
  if (transfer->incr_count == 0) take_out(list, transfer);
  return TRUE;
}

void rux_selection_data_set(RuxSelectionData *selection_data, NoxAtom type, ilvoint format,
                            const ilvouchar *data, ilvoint length) {
  ilvo_return_if_fail(selection_data != NULL);
  if (!data) ilvo_return_if_fail(length <= 0);
  ilvo_free(selection_data->data);
  selection_data->type = type;
  selection_data->format = format;
  // A negative length means no data, whatever bytes come with it.
  if (length < 0) {
    selection_data->data = nullptr;
    selection_data->length = -1;
    return;
  }
  auto *copy = static_cast<ilvouchar *>(ilvo_malloc(ilvoulong(length) + 1));
  if (length > 0) std::memcpy(copy, data, size_t(length));
  copy[length] = 0;
  selection_data->data = copy;
  selection_data->length = length;
}

RuxSelectionData *rux_selection_data_copy(RuxSelectionData *data) {
  ilvo_return_val_if_fail(data != NULL, NULL);
  auto *copy = ilvo_new0(RuxSelectionData, 1);
  *copy = *data;
  return copy;
}

void rux_selection_data_free(RuxSelectionData *data) {
  ilvo_return_if_fail(data != NULL);
  ilvo_free(data);
}
