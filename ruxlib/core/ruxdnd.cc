// Drag and drop for widgets: drop sites, drag sources and the relays that
// carry the data between them.
//
// The windowing layer speaks the protocols and hands us drag events; this
// file decides which widget a drag is over, answers the peer, and moves the
// data with selection transfers.  Every transfer runs through an invisible
// relay widget taken from a process-wide pool: the source's relay holds the
// pointer grab and owns the drag's selection, a destination's relay asks for
// the selection and hears the answer.
//
// Destination side: one RuxDropInfo per destination context (attached to
// the context, freed with it) remembers the site the drag is over.  Each
// motion or drop searches the widget tree of the top-level window for the
// deepest mapped site under the point, clipping each widget's area by every
// window between it and its parent's window.
//
// Source side: one RuxDragInfo per drag this process runs, attached to the
// context and to its relay.  A proxy site forwards a drag by running a
// second, onward drag of its own; that drag's RuxDragInfo points back at
// the RuxDropInfo it serves.
#include "ruxlib/core/ruxdnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/core/ruxinvisible.h"
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/core/ruxwindow.h"

namespace {

// Keys for data hung on objects. A widget carries its drop site under dest_key and its drag site
// under site_key. info_key is used on relays and on contexts, where it leads to a RuxDropInfo on
// the destination side and a RuxDragInfo on the source side; the casts check nothing, so callers
// must know which side a context belongs to.
const char *const dest_key = "rux-drag-dest";
const char *const site_key = "rux-site-data";
const char *const info_key = "rux-info";
const char *const context_key = "drag-context";

// Infos for the targets a source relay answers itself. relay_selection_get tests for them before
// it looks at the drag's own targets, so a widget's target infos must stay clear of these three
// values.
constexpr ilvouint TRANSFER_SUCCESS_INFO = 0x40000000;
constexpr ilvouint TRANSFER_FAILURE_INFO = 0x40000001;
constexpr ilvouint DELETE_INFO = 0x40000002;
// Five minutes for the destination to report back after a drop.
constexpr ilvouint32 DROP_TIMEOUT_MS = 300000;
constexpr ilvouint32 SLIDE_STEP_MS = 50;
// In pixels on either axis; the pointer has to go beyond it, so a move of 3 is still a click and a
// move of 4 starts the drag.
constexpr ilvoint DRAG_THRESHOLD = 3;
// Icons are placed at the pointer minus the hot spot, so -2 puts the icon two pixels to the right
// of and below the pointer.
constexpr ilvoint DEFAULT_HOT = -2;

// rux_drag_source_handle_event repeats this set in X terms when it changes the cursor of the
// running grab; the two must be kept the same.
const NoxEventMask GRAB_EVENTS =
    NoxEventMask(NOX_POINTER_MOTION_MASK | NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON_RELEASE_MASK);

struct RuxDragInfo;

// What a widget accepts, owned by the widget's data and released by free_drop_site. A proxy site
// has no flags, actions or target list of its own, and the code branches on the proxy bit before
// looking at them.
struct RuxDropSite {
  RuxDestDefaults flags;
  // NULL when the site was set without targets: matching_target then finds nothing, while
  // relay_received passes data of whatever target on with an info of 0.
  RuxTargetList *target_list;
  NoxDragAction actions;
  NoxWindow *proxy_window;
  NoxDragProtocol proxy_protocol;
  ilvouint proxy : 1;
  ilvouint proxy_coords : 1;
  // Used with RUX_DEST_DEFAULT_MOTION: set at the first motion the site accepts and cleared on
  // leave, so the highlight goes on once per visit and a leave is told just to a widget that was
  // told of the drag.
  ilvouint has_drag : 1;
};

struct RuxDropInfo {
  RuxWidget *widget;  // one reference held while set
  NoxDragContext *context;
  // Linked both ways with RuxDragInfo::proxy_drop. Whichever record goes first must clear the
  // other's pointer, which end_drag and free_drop_info do.
  RuxDragInfo *proxy_drag;
  // Borrowed from the selection request being answered, and set just while fetch_for_proxy runs.
  // relay_received takes a non-null value as the sign that the arriving data belongs to the onward
  // drag.
  RuxSelectionData *proxy_data;
  // Set before a drop searches for its site. From then on dest_leave no longer aborts the onward
  // drag, which still has to carry the drop out.
  ilvouint dropped : 1;
  ilvouint32 proxy_drop_time;
  // A drop arrived before there was an onward drag. rux_drag_source_handle_event sends it on at
  // the first status answer, with the time kept in proxy_drop_time.
  ilvouint proxy_drop_pending : 1;
  // Where the drop fell within the site's widget, kept because the data arrives later; data
  // fetched before a drop is reported at 0, 0.
  ilvoint drop_x, drop_y;
  // The proxy's data came in; the nested loop that waits for it runs.
  bool proxy_data_arrived;
  // Tells relay_received whether rux_main_quit has a nested loop to end. Without it, an answer
  // that comes while the request is still being made would quit the application's own loop.
  bool proxy_loop_running;
};

// A widget's standing offer to start drags, owned by the widget's data. The same pointer is the
// handler data of the three event handlers, which is how rux_drag_source_unset finds them.
struct RuxDragSite {
  NoxModifierType start_button_mask;
  RuxTargetList *target_list;
  NoxDragAction actions;
  NoxColormap *colormap;
  NoxPixmap *pixmap;
  NoxBitmap *mask;
  // Buttons pressed on the widget that may start a drag, as modifier bits, so that it can be
  // compared directly with the state of a motion event.
  ilvouint state;
  ilvoint x, y;
};

// One running drag. It holds a reference to the widget, the target list, the context and the icon,
// and has the relay to itself until end_drag releases the lot and deletes the record.
struct RuxDragInfo {
  RuxWidget *widget;
  RuxTargetList *target_list;
  NoxDragAction possible_actions;
  NoxDragContext *context;
  RuxWidget *icon_window;
  RuxWidget *relay;
  NoxCursor *cursor;
  ilvoint hot_x, hot_y;
  ilvoint button;
  // Copy of the newest motion that nox_drag_motion reported as not sent; it is played again when
  // the destination's status arrives.
  NoxEvent *last_event;
  // Where a failed drag's icon slides back to; cur_x and cur_y are the latest pointer position,
  // both in root coordinates.
  ilvoint start_x, start_y;
  ilvoint cur_x, cur_y;
  // Atoms of the selections the relay has claimed for this drag, so that each is claimed once.
  IlvoList *selections;
  RuxDropInfo *proxy_drop;
  ilvouint drop_timeout;
  // Set for popups built by rux_drag_set_icon_pixmap; a widget the caller supplied is merely
  // hidden and released at the end.
  ilvouint destroy_icon : 1;
  // Runs onward for a proxy site; stays set when that site's info goes.
  bool proxy;
};

RuxObject *object_of(RuxWidget *widget) { return reinterpret_cast<RuxObject *>(widget); }

NoxWindow *root_window() { return reinterpret_cast<NoxWindow *>(&nox_root_parent); }

NoxAtom atom(const char *name) { return nox_atom_intern(name, FALSE); }

// Disconnects the handlers of the function and data on the signal, when
// there are any: the signal code warns about a disconnection that finds
// none.
void disconnect(RuxWidget *widget, const char *signal, RuxSignalFunc func, ilvopointer data) {
  ilvouint id = rux_signal_lookup(signal, RUX_TYPE_WIDGET);
  if (rux_signal_handler_pending_by_func(object_of(widget), id, TRUE, func, data))
    rux_signal_disconnect_by_func(object_of(widget), func, data);
}

// ---------------------------------------------------------------------------
// Relays

std::vector<RuxWidget *> &free_relays() {
  // Allocated and not freed, so the list can still be used by code that runs while the process's
  // static objects are being destroyed.
  static auto *relays = new std::vector<RuxWidget *>;
  return *relays;
}

// The relays of the drags this process started (not of proxy drags).
std::vector<RuxWidget *> &source_relays() {
  static auto *relays = new std::vector<RuxWidget *>;
  return *relays;
}

// Hands out the relay returned last, or makes a new one when the pool is empty. The caller has it
// alone until give_back_relay.
RuxWidget *take_relay() {
  auto &pool = free_relays();
  if (!pool.empty()) {
    RuxWidget *relay = pool.back();
    pool.pop_back();
    return relay;
  }
  RuxWidget *relay = rux_invisible_new();
  rux_widget_show(relay);
  return relay;
}

// The relay goes back as it is, so its handlers, data and selections must be removed first;
// otherwise the next transfer to take it would set off the old ones.
void give_back_relay(RuxWidget *relay) { free_relays().push_back(relay); }

// For contexts of drags this process runs. Returns NULL once the drag has ended or its icon has
// started to slide back, and callers take that as the sign to ignore the event.
RuxDragInfo *drag_info_of(NoxDragContext *context) {
  return static_cast<RuxDragInfo *>(ilvo_dataset_get_data(context, info_key));
}

// ---------------------------------------------------------------------------
// Destination: sites and drop infos

RuxDropSite *site_of(RuxWidget *widget) {
  return static_cast<RuxDropSite *>(rux_object_get_data(object_of(widget), dest_key));
}

void free_drop_site(ilvopointer data) {
  auto *site = static_cast<RuxDropSite *>(data);
  if (site->target_list) rux_target_list_unref(site->target_list);
  if (site->proxy_window) nox_window_unref(site->proxy_window);
  delete site;
}

// The new widget is referenced before the old one is released, so setting the same widget again
// cannot drop its last reference.
void set_drop_widget(RuxDropInfo *info, RuxWidget *widget) {
  if (widget) rux_widget_ref(widget);
  if (info->widget) rux_widget_unref(info->widget);
  info->widget = widget;
}

void end_drag(RuxDragInfo *info);

// The context goes: an onward drag still running for it has nobody left to
// report to, so it is left and ended too.
void free_drop_info(ilvopointer data) {
  auto *info = static_cast<RuxDropInfo *>(data);
  if (RuxDragInfo *proxy = info->proxy_drag) {
    // Both links are cut before the abort, so that neither it nor end_drag finds a way back to the
    // record being freed.
    info->proxy_drag = nullptr;
    proxy->proxy_drop = nullptr;
    nox_drag_abort(proxy->context, 0);
    end_drag(proxy);
  }
  set_drop_widget(info, nullptr);
  delete info;
}

// Gives the record of a destination context. With create false the answer may be NULL, which
// happens when no drag event has been handled for the context.
RuxDropInfo *drop_info_of(NoxDragContext *context, bool create) {
  auto *info = static_cast<RuxDropInfo *>(ilvo_dataset_get_data(context, info_key));
  if (!info && create) {
    info = new RuxDropInfo{};
    // No reference is taken: the record is freed with the context, and a reference from it would
    // keep the context alive for good.
    info->context = context;
    ilvo_dataset_set_data_full(context, info_key, info, free_drop_info);
  }
  return info;
}

// The window system reports drags to top-level windows. Before the widget is realized there may be
// no such window; then nothing happens here, and site_realized tries again later.
void register_toplevel(RuxWidget *widget) {
  RuxWidget *toplevel = rux_widget_get_toplevel(widget);
  if (toplevel && toplevel->window) nox_window_register_dnd(toplevel->window);
}

void site_realized(RuxWidget *widget, ilvopointer) { register_toplevel(widget); }

// Takes ownership of the site. The handler is disconnected first, so replacing a site leaves one
// realize handler and not two.
void set_site(RuxWidget *widget, RuxDropSite *site) {
  disconnect(widget, "realize", RUX_SIGNAL_FUNC(site_realized), nullptr);
  rux_object_set_data_full(object_of(widget), dest_key, site, free_drop_site);
  rux_signal_connect(object_of(widget), "realize", RUX_SIGNAL_FUNC(site_realized), nullptr);
  if (RUX_WIDGET_REALIZED(widget)) register_toplevel(widget);
}

// The action a site answers: the suggested one when the site takes it,
// else the lowest action both sides have.
NoxDragAction dest_action(RuxDropSite *site, NoxDragContext *context) {
  ilvouint accepted = ilvouint(site->actions);
  if (accepted & ilvouint(context->suggested_action)) return context->suggested_action;
  // For example, a site taking 0x6 and a drag allowing 0xC with 0x8 suggested: the suggestion is
  // not taken, bits 1 and 2 are not in both, and 0x4 is returned.
  for (ilvouint bit = 1; bit < 0x100; bit <<= 1)
    if (accepted & ilvouint(context->actions) & bit) return NoxDragAction(bit);
  return NoxDragAction(0);
}

// The first of the site's targets that the drag offers and the target's
// flags allow; 0 for none.
NoxAtom matching_target(RuxWidget *widget, RuxDropSite *site, NoxDragContext *context) {
  // A site with RUX_DEST_DEFAULT_MOTION and no target list therefore refuses every drag; such a
  // site needs targets.
  if (!site->target_list) return 0;
  // NULL when the drag comes from another process, and that is what the RUX_TARGET_SAME_APP test
  // below relies on.
  RuxWidget *source = rux_drag_get_source_widget(context);
  // The site's order decides, not the source's: with A, B in the site and B, A offered, the result
  // is A.
  for (IlvoList *link = site->target_list->list; link; link = link->next) {
    auto *pair = static_cast<RuxTargetPair *>(link->data);
    bool offered = false;
    for (IlvoList *t = context->targets; t && !offered; t = t->next)
      offered = ILVO_POINTER_TO_UINT(t->data) == pair->target;
    if (!offered) continue;
    if ((pair->flags & RUX_TARGET_SAME_APP) && !source) continue;
    if ((pair->flags & RUX_TARGET_SAME_WIDGET) && source != widget) continue;
    return pair->target;
  }
  return 0;
}

// What one motion or drop event carries down the widget tree.
struct Find;
using SiteStep = ilvoboolean (*)(RuxWidget *widget, Find *find, ilvoint x, ilvoint y);

// The search hands this down by copy: find_site gives a container's children their own Find with
// shifted coordinates and takes back just the found flag.
struct Find {
  ilvoint x, y;  // relative to the current widget's window
  NoxDragContext *context;
  RuxDropInfo *info;
  // Set when a site has taken the event; it also ends the search, since find_site returns at once
  // when it is set.
  ilvoint found;
  // True for the first widget alone, which is searched even when the point lies outside its area.
  ilvoint toplevel;
  SiteStep callback;
  ilvouint32 time;
  // Root coordinates, unchanged on the way down; a proxy site needs them to move its onward drag.
  ilvoint x_root, y_root;
};

// Tells a site that the drag has gone. The caller clears RuxDropInfo::widget afterwards, so that
// the same visit is not ended twice.
void dest_leave(RuxWidget *widget, NoxDragContext *context, ilvouint32 time) {
  RuxDropSite *site = site_of(widget);
  ilvo_return_if_fail(site != NULL);
  if (site->proxy) {
    RuxDropInfo *info = drop_info_of(context, false);
    if (info && info->proxy_drag && !info->dropped) nox_drag_abort(info->proxy_drag->context, time);
    return;
  }
  // Read before has_drag is cleared. A site that lets the defaults handle motion and refused the
  // drag never got a drag_motion, so it gets no drag_leave either; a site without the default
  // hears the leave in either case.
  bool emit = !(site->flags & RUX_DEST_DEFAULT_MOTION) || site->has_drag;
  site->has_drag = FALSE;
  if (site->flags & RUX_DEST_DEFAULT_HIGHLIGHT) rux_drag_unhighlight(widget);
  if (emit) rux_signal_emit_by_name(object_of(widget), "drag_leave", context, time);
}

void relay_selection_get(RuxWidget *relay, RuxSelectionData *data, ilvouint target_info,
                         ilvouint time, RuxDragInfo *info);
void claim_selection(RuxDragInfo *info, NoxAtom selection, ilvouint32 time);
void source_drop(RuxDragInfo *info, ilvouint32 time);

// The onward drag of a proxy site: from a relay of its own, offering what
// the incoming drag offers.
void make_proxy_drag(RuxWidget *widget, RuxDropInfo *info) {
  auto *proxy = new RuxDragInfo{};
  proxy->proxy = true;
  // This relay is not entered in source_relays, so rux_drag_get_source_widget does not report the
  // proxy's widget as the source of a drag.
  proxy->relay = take_relay();
  proxy->widget = widget;
  rux_widget_ref(widget);
  proxy->context = nox_drag_begin(proxy->relay->window, info->context->targets);
  // The targets get an info of 0, which differs from the relay's own infos, so a request for one
  // of them goes on to fetch_for_proxy.
  proxy->target_list = rux_target_list_new(nullptr, 0);
  for (IlvoList *t = info->context->targets; t; t = t->next)
    rux_target_list_add(proxy->target_list, ILVO_POINTER_TO_UINT(t->data), 0, 0);
  proxy->proxy_drop = info;
  ilvo_dataset_set_data(proxy->context, info_key, proxy);
  rux_object_set_data(object_of(proxy->relay), info_key, proxy);
  rux_signal_connect(object_of(proxy->relay), "selection_get", RUX_SIGNAL_FUNC(relay_selection_get),
                     proxy);
  info->proxy_drag = proxy;
}

// Moves the onward drag to the proxy window, or to whatever window is
// under the pointer when the site names none.
void move_proxy(RuxDropSite *site, RuxDropInfo *info, Find *find) {
  RuxDragInfo *proxy = info->proxy_drag;
  NoxWindow *dest = site->proxy_window;
  NoxDragProtocol protocol = site->proxy_protocol;
  if (!dest)
    nox_drag_find_window(proxy->context, nullptr, find->x_root, find->y_root, &dest, &protocol);
  nox_drag_motion(proxy->context, dest, protocol, find->x_root, find->y_root,
                  find->context->suggested_action, find->context->actions, find->time);
  // A window found by the search comes with a reference to give back; the site's own window stays
  // the site's.
  if (dest && dest != site->proxy_window) nox_window_unref(dest);
  // When the onward drag uses the same selection as the incoming one, claiming it would take it
  // away from the real source, and the data could no longer be fetched from there.
  NoxAtom selection = nox_drag_get_selection(proxy->context);
  if (selection && selection != nox_drag_get_selection(find->context))
    claim_selection(proxy, selection, find->time);
}

// TRUE means that the site has dealt with the motion, and it ends the search; FALSE lets find_site
// go on to the sites further up.
ilvoboolean dest_motion(RuxWidget *widget, Find *find, ilvoint x, ilvoint y) {
  RuxDropSite *site = site_of(widget);
  ilvo_return_val_if_fail(site != NULL, FALSE);
  NoxDragContext *context = find->context;
  if (site->proxy) {
    if (!find->info->proxy_drag) make_proxy_drag(widget, find->info);
    move_proxy(site, find->info, find);
    return TRUE;
  }
  const bool motion = (site->flags & RUX_DEST_DEFAULT_MOTION) != 0;
  if (motion) {
    NoxDragAction action = dest_action(site, context);
    if (!action || !matching_target(widget, site, context)) {
      // A refusal by the defaults still counts as dealt with, so a site higher up is not offered
      // the drag.
      nox_drag_status(context, NoxDragAction(0), find->time);
      return TRUE;
    }
    // Without this test each motion would connect another pair of highlight handlers.
    if (!site->has_drag) {
      site->has_drag = TRUE;
      if (site->flags & RUX_DEST_DEFAULT_HIGHLIGHT) rux_drag_highlight(widget);
    }
    // The answer goes out before the signal, so a status sent by a drag_motion handler comes after
    // it.
    nox_drag_status(context, action, find->time);
  }
  ilvoboolean handled = FALSE;
  rux_signal_emit_by_name(object_of(widget), "drag_motion", context, x, y, find->time, &handled);
  return motion ? TRUE : handled;
}

// The counterpart of dest_motion for a drop, with the same meaning of the result: FALSE leaves the
// drop to a site further up.
ilvoboolean dest_drop(RuxWidget *widget, Find *find, ilvoint x, ilvoint y) {
  RuxDropSite *site = site_of(widget);
  ilvo_return_val_if_fail(site != NULL, FALSE);
  RuxDropInfo *info = find->info;
  ilvo_return_val_if_fail(info != NULL, FALSE);
  NoxDragContext *context = find->context;
  // Stored before anything is requested, because relay_received passes the position on with the
  // data.
  info->drop_x = x;
  info->drop_y = y;
  if (site->proxy) {
    if (info->proxy_drag) {
      // This may end the onward drag at once and free its record, so info->proxy_drag must not be
      // used from an earlier copy afterwards.
      source_drop(info->proxy_drag, find->time);
    } else {
      // The drop goes out when the onward destination first answers.
      make_proxy_drag(widget, info);
      // Set before the onward drag is moved, so that the first status answer finds the drop
      // waiting.
      info->proxy_drop_pending = TRUE;
      info->proxy_drop_time = find->time;
      move_proxy(site, info, find);
    }
    return TRUE;
  }
  const bool drop = (site->flags & RUX_DEST_DEFAULT_DROP) != 0;
  if (drop) {
    NoxAtom target = matching_target(widget, site, context);
    // The widget gets no drag_drop in this case, and the search goes on to its parents.
    if (!target) return FALSE;
    // With the default drop the data is requested here, and relay_received finishes the drag when
    // it arrives. The handler's result below is then not looked at.
    rux_drag_get_data(widget, context, target, find->time);
  }
  ilvoboolean handled = FALSE;
  rux_signal_emit_by_name(object_of(widget), "drag_drop", context, x, y, find->time, &handled);
  return drop ? TRUE : handled;
}

// The deepest mapped site under the point, from the widget down.
void find_site(RuxWidget *widget, ilvopointer data) {
  auto *find = static_cast<Find *>(data);
  // The walk over a container's children does not stop early, so the siblings after the one that
  // took the event come through here and return.
  if (find->found || !RUX_WIDGET_MAPPED(widget)) return;
  ilvoint x = widget->allocation.x, y = widget->allocation.y;
  ilvoint width = widget->allocation.width, height = widget->allocation.height;
  // The allocation is measured in the parent's window. A widget with a window of its own starts
  // the walk below inside that window, where its area begins at 0, 0.
  if (!RUX_WIDGET_NO_WINDOW(widget)) x = y = 0;
  ilvoint x_offset = 0, y_offset = 0;
  if (widget->parent) {
    NoxWindow *stop = widget->parent->window;
    // Works out the visible part of the widget in its parent's window by clipping to each window
    // on the way up. A widget that shares its parent's window skips the loop, its allocation being
    // in the right coordinates already.
    for (NoxWindow *window = widget->window; window && window != stop && window != root_window();
         window = nox_window_get_parent(window)) {
      ilvoint window_width = 0, window_height = 0, window_x = 0, window_y = 0;
      nox_window_get_size(window, &window_width, &window_height);
      // For example, an area at x -10 and 50 wide in a window 30 wide at position 20: the left cut
      // gives x 0 and width 40, the right cut width 30, and the move to the parent x 20.
      if (x < 0) {
        width += x;
        x = 0;
      }
      if (y < 0) {
        height += y;
        y = 0;
      }
      if (x + width > window_width) width = window_width - x;
      if (y + height > window_height) height = window_height - y;
      nox_window_get_position(window, &window_x, &window_y);
      x += window_x;
      y += window_y;
      // Sums the window positions alone, without the clipping, because that is the shift from the
      // parent's window to the one the children are placed in.
      x_offset += window_x;
      y_offset += window_y;
    }
  }
  // The right and bottom edges are outside the area. An area clipped down to a zero or negative
  // size contains no point, so the widget and its children are passed over.
  if (!find->toplevel &&
      !(find->x >= x && find->x < x + width && find->y >= y && find->y < y + height))
    return;

  if (RUX_IS_CONTAINER(widget)) {
    // Children are asked before the widget itself, which is what makes the deepest site win. Their
    // found flag is reset, since this point is reached only while nothing has been found.
    Find inner = *find;
    inner.x -= x_offset;
    inner.y -= y_offset;
    inner.found = FALSE;
    inner.toplevel = FALSE;
    rux_container_forall(RUX_CONTAINER(widget), find_site, &inner);
    find->found = inner.found;
  }
  if (find->found || !site_of(widget)) return;
  // The site the drag was over hears its leave before this one is asked.
  RuxDropInfo *info = find->info;
  if (info->widget && info->widget != widget) {
    dest_leave(info->widget, find->context, find->time);
    // Cleared even if the new site then declines, because the old one has had its leave and must
    // not get a second from rux_drag_dest_handle_event.
    set_drop_widget(info, nullptr);
  }
  find->found = find->callback(widget, find, find->x - x, find->y - y);
  if (find->found) set_drop_widget(info, widget);
}

// ---------------------------------------------------------------------------
// Destination: fetching the data

void relay_received(RuxWidget *relay, RuxSelectionData *data, ilvouint time, RuxWidget *widget);

// Undoes what fetch set up and returns the relay to the pool last, when nothing of this transfer
// is left on it. The widget pointer only identifies the handler here; its reference may already be
// gone.
void finish_relay(RuxWidget *relay, RuxWidget *widget, NoxDragContext *context) {
  disconnect(relay, "selection_received", RUX_SIGNAL_FUNC(relay_received), widget);
  rux_object_remove_data(object_of(relay), context_key);
  nox_drag_context_unref(context);
  give_back_relay(relay);
}

// Asks for the drag's selection in the target through a relay; the answer
// comes to relay_received with the widget (or NULL) as its data.  FALSE
// when the request could not be made: the failure has been handled.
bool fetch(RuxWidget *widget, NoxDragContext *context, NoxAtom target, ilvouint32 time) {
  // Each request has a relay to itself, so several can be under way for one context without their
  // answers being mixed up.
  RuxWidget *relay = take_relay();
  // This reference and the widget's keep both alive until the answer comes; relay_received gives
  // them back on the ordinary path and on the failed one.
  nox_drag_context_ref(context);
  if (widget) rux_widget_ref(widget);
  rux_signal_connect(object_of(relay), "selection_received", RUX_SIGNAL_FUNC(relay_received),
                     widget);
  rux_object_set_data(object_of(relay), context_key, context);
  NoxAtom selection = nox_drag_get_selection(context);
  if (rux_selection_convert(relay, selection, target, time)) return true;
  // A request that cannot be made is answered here with a length of -1, the mark of a failed
  // transfer, so the same code cleans up and tells the widget. The relay is back in the pool when
  // that returns.
  RuxSelectionData failed = {selection, target, 0, 0, nullptr, -1};
  relay_received(relay, &failed, time, widget);
  return false;
}

// Takes the answer to a request made by fetch, sorts it by who is waiting for it, then releases
// the request's references and its relay. The widget is NULL for requests that rux_drag_finish
// makes.
void relay_received(RuxWidget *relay, RuxSelectionData *data, ilvouint time, RuxWidget *widget) {
  auto *context = static_cast<NoxDragContext *>(rux_object_get_data(object_of(relay), context_key));
  if (!context) return;
  RuxDropInfo *info = drop_info_of(context, false);

  // Tested first, because the widget here is the proxy site's own and must not be sent the data as
  // if the drop were meant for it.
  if (info && info->proxy_data && info->proxy_data->target == data->target) {
    // Data for the onward drag of a proxy site.
    rux_selection_data_set(info->proxy_data, data->type, data->format, data->data, data->length);
    info->proxy_data_arrived = true;
    if (info->proxy_loop_running) rux_main_quit();
  } else if (data->target == atom("DELETE")) {
    // The source has answered the delete, so the drag is finished as a success, with the delete
    // flag off so that no second request goes out.
    rux_drag_finish(context, TRUE, FALSE, time);
  } else if (data->target == atom("XmTRANSFER_SUCCESS") ||
             data->target == atom("XmTRANSFER_FAILURE")) {
    // The source only needed to hear the request.
  } else if (widget) {
    RuxDropSite *site = site_of(widget);
    const bool drop = site && (site->flags & RUX_DEST_DEFAULT_DROP);
    ilvouint target_info = 0;
    bool emit = true;
    // Data in a target the site did not list is kept from the widget; a site without a list gets
    // everything, with an info of 0.
    if (site && site->target_list &&
        !rux_target_list_find(site->target_list, data->target, &target_info))
      emit = false;
    // Under the default drop a failed transfer is not shown to the widget. Without it, the handler
    // must check for a negative length itself.
    if (drop && data->length < 0) emit = false;
    if (emit)
      rux_signal_emit_by_name(object_of(widget), "drag_data_received", context,
                              info ? info->drop_x : 0, info ? info->drop_y : 0, data, target_info,
                              time);
    // Finishes on the widget's behalf. A move asks the source to delete its copy, but a failed
    // transfer passes success as false, and rux_drag_finish then requests no delete.
    if (drop) rux_drag_finish(context, data->length >= 0, context->action == NOX_ACTION_MOVE, time);
  }
  if (widget) rux_widget_unref(widget);
  finish_relay(relay, widget, context);
}

// ---------------------------------------------------------------------------
// Destination: highlighting

void paint_highlight(RuxWidget *widget) {
  // Draws a raised frame with a black outline around the widget: inside its allocation when it
  // shares a window, or around its own window from 0, 0.
  ilvo_return_if_fail(widget != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget) || !widget->window || !widget->style) return;
  ilvoint x = 0, y = 0, width = 0, height = 0;
  if (RUX_WIDGET_NO_WINDOW(widget)) {
    x = widget->allocation.x;
    y = widget->allocation.y;
    width = widget->allocation.width;
    height = widget->allocation.height;
  } else {
    nox_window_get_size(widget->window, &width, &height);
  }
  rux_draw_shadow(widget->style, widget->window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, x, y, width,
                  height);
  // An unfilled X rectangle reaches one pixel past its width and height, hence the minus one to
  // keep the outline inside the area.
  nox_draw_rectangle(widget->window, widget->style->black_gc, FALSE, x, y, width - 1, height - 1);
}

void highlight_after_draw(RuxWidget *widget, NoxRectangle *, ilvopointer) {
  paint_highlight(widget);
}

ilvoint highlight_expose(RuxWidget *widget, NoxEventExpose *, ilvopointer) {
  paint_highlight(widget);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Source: cursors and the default icon

// Cursor images: '#' black, '.' white, ' ' clear.  An arrow, with a mark
// in its lower right corner that tells the action.
constexpr const char *arrow_art[16] = {
    "#.              ", "##.             ", "#.#.            ", "#..#.           ",
    "#...#.          ", "#....#.         ", "#.....#.        ", "#......#.       ",
    "#....####.      ", "#..#.#.         ", "#.#.#..#.       ", "##. .#.#.       ",
    "#.   .##.       ", "      ..        ", "                ", "                ",
};

// A 7 by 7 picture laid over rows and columns 9 to 15 of the arrow; a space lets the arrow show
// through.
struct Mark {
  const char *rows[7];
};
constexpr Mark ask_mark = {
    {" ..... ", ".#####.", "....#..", "  .##. ", "  .#.  ", "  ...  ", "  .#.  "}};
constexpr Mark copy_mark = {
    {"  ...  ", "  .#.  ", "...#...", ".#####.", "...#...", "  .#.  ", "  ...  "}};
// Blank, so a move shows the plain arrow.
constexpr Mark move_mark = {
    {"       ", "       ", "       ", "       ", "       ", "       ", "       "}};
constexpr Mark link_mark = {
    {"       ", ".......", ".##.##.", ".#.#.#.", ".##.##.", ".......", "       "}};
constexpr Mark none_mark = {
    {" ..... ", ".#####.", ".##..#.", ".#.#.#.", ".#..##.", ".#####.", " ..... "}};

// Turns the art into two bitmaps: '#' sets a bit in both and comes out black, '.' sets it in the
// mask alone and comes out white, and a space sets neither and stays clear.
NoxCursor *make_cursor(const Mark &mark) {
  char source[32] = {}, mask[32] = {};
  for (int row = 0; row < 16; row++) {
    for (int col = 0; col < 16; col++) {
      char c = arrow_art[row][col];
      if (row >= 9 && col >= 9) {
        char m = mark.rows[row - 9][col - 9];
        if (m != ' ') c = m;
      }
      // Two bytes to a row, with the lowest bit leftmost. Row 9, column 10 lands in byte 19 with
      // bit value 4.
      int byte = row * 2 + col / 8;
      char bit = char(1 << (col % 8));
      if (c == '#') source[byte] = char(source[byte] | bit);
      if (c != ' ') mask[byte] = char(mask[byte] | bit);
    }
  }
  NoxBitmap *source_bitmap = nox_bitmap_create_from_data(nullptr, source, 16, 16);
  NoxBitmap *mask_bitmap = nox_bitmap_create_from_data(nullptr, mask, 16, 16);
  NoxColor black = {0, 0, 0, 0};
  NoxColor white = {0, 0xffff, 0xffff, 0xffff};
  // The hot spot 0, 0 is the tip of the arrow.
  NoxCursor *cursor = nox_cursor_new_from_pixmap(source_bitmap, mask_bitmap, &black, &white, 0, 0);
  nox_bitmap_unref(source_bitmap);
  nox_bitmap_unref(mask_bitmap);
  return cursor;
}

// Made once each, kept for the process.
NoxCursor *action_cursor(NoxDragAction action) {
  // The shared pointers also let rux_drag_source_handle_event see a change of cursor by comparing
  // them. The last slot serves no action and whatever else the switch does not name.
  static NoxCursor *cursors[5] = {};
  int index = 4;
  const Mark *mark = &none_mark;
  switch (action) {
    case NOX_ACTION_ASK:
      index = 0, mark = &ask_mark;
      break;
    case NOX_ACTION_COPY:
      index = 1, mark = &copy_mark;
      break;
    case NOX_ACTION_MOVE:
      index = 2, mark = &move_mark;
      break;
    case NOX_ACTION_LINK:
      index = 3, mark = &link_mark;
      break;
    default:
      break;
  }
  if (!cursors[index]) cursors[index] = make_cursor(*mark);
  return cursors[index];
}

// XPM data: 32 by 32, three colours, one character per pixel. The blank is transparent, and the
// mask made along with the pixmap comes from it.
const char *default_icon_xpm[] = {
    "32 32 3 1",
    "  c None",
    ". c #000000",
    "X c #FFFFFF",
    "                                ",
    "                                ",
    "                                ",
    "      ..............            ",
    "      .XXXXXXXXXXXX..           ",
    "      .XXXXXXXXXXXX.X.          ",
    "      .XXXXXXXXXXXX.XX.         ",
    "      .XXXXXXXXXXXX.XXX.        ",
    "      .XXXXXXXXXXXX.XXXX.       ",
    "      .XXXXXXXXXXXX.......      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXX............XXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXX............XXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXX............XXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXX............XXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXX............XXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      .XXXXXXXXXXXXXXXXXX.      ",
    "      ....................      ",
    "                                ",
    "                                ",
    "                                ",
};

struct DefaultIcon {
  NoxColormap *colormap;
  NoxPixmap *pixmap;
  NoxBitmap *mask;
  ilvoint hot_x, hot_y;
};
// Empty until rux_drag_set_default_icon sets it or rux_drag_set_icon_default first needs it. It
// keeps its own references.
DefaultIcon default_icon;

// ---------------------------------------------------------------------------
// Source: actions and motion

ilvouint modifier_state(NoxEvent *event) {
  // The modifier state sits in a different member for each kind of event. Kinds not listed give 0,
  // which choose_actions reads as no modifier held.
  switch (event->type) {
    case NOX_MOTION_NOTIFY:
      return event->motion.state;
    case NOX_BUTTON_PRESS:
    case NOX_2BUTTON_PRESS:
    case NOX_3BUTTON_PRESS:
    case NOX_BUTTON_RELEASE:
      return event->button.state;
    case NOX_KEY_PRESS:
    case NOX_KEY_RELEASE:
      return event->key.state;
    case NOX_ENTER_NOTIFY:
    case NOX_LEAVE_NOTIFY:
      return event->crossing.state;
    default:
      return 0;
  }
}

// The suggested and possible actions of a drag from the modifiers held.
void choose_actions(NoxEvent *event, ilvoint button, ilvouint offered, NoxDragAction *suggested,
                    NoxDragAction *possible) {
  // Both stay 0 without an event, and also when the modifiers ask for an action the source does
  // not offer.
  ilvouint suggest = 0, allow = 0;
  if (event) {
    ilvouint state = modifier_state(event);
    const bool shift = state & NOX_SHIFT_MASK, control = state & NOX_CONTROL_MASK;
    // Dragging with the second or third button asks the user, provided the source offers that.
    if ((button == 2 || button == 3) && (offered & NOX_ACTION_ASK)) {
      suggest = NOX_ACTION_ASK;
      allow = offered;
    } else if (!shift && !control) {
      allow = offered;
      if ((state & NOX_MOD1_MASK) && (offered & NOX_ACTION_ASK))
        suggest = NOX_ACTION_ASK;
      else
        for (ilvouint action : {NOX_ACTION_COPY, NOX_ACTION_MOVE, NOX_ACTION_LINK})
          if (offered & action) {
            suggest = action;
            break;
          }
    } else {
      // Shift, Control or both narrow the drag to one action. With copy and move offered, Control
      // leaves copy alone, while Control with Shift means link, which is not offered, so nothing
      // is allowed.
      ilvouint only = shift && control ? NOX_ACTION_LINK
                      : control        ? NOX_ACTION_COPY
                                       : NOX_ACTION_MOVE;
      if (offered & only) suggest = allow = only;
    }
  }
  *suggested = NoxDragAction(suggest);
  *possible = NoxDragAction(allow);
}

// The relay owns the drag's selection, once, for every offered target and
// the drag's own ones.
void claim_selection(RuxDragInfo *info, NoxAtom selection, ilvouint32 time) {
  // Called after each motion, since the selection is known only when the context has a protocol; a
  // selection already on the list is left as it is.
  for (IlvoList *link = info->selections; link; link = link->next)
    if (ILVO_POINTER_TO_UINT(link->data) == selection) return;
  rux_selection_owner_set(info->relay, selection, time);
  info->selections = ilvo_list_prepend(info->selections, ILVO_UINT_TO_POINTER(selection));
  for (IlvoList *link = info->target_list->list; link; link = link->next) {
    auto *pair = static_cast<RuxTargetPair *>(link->data);
    rux_selection_add_target(info->relay, selection, pair->target, pair->info);
  }
  // Motif destinations report the outcome of a drop by requesting one of these two targets;
  // relay_selection_get turns the request into the end of the drag.
  if (info->context->protocol == NOX_DRAG_PROTO_MOTIF) {
    rux_selection_add_target(info->relay, selection, atom("XmTRANSFER_SUCCESS"),
                             TRANSFER_SUCCESS_INFO);
    rux_selection_add_target(info->relay, selection, atom("XmTRANSFER_FAILURE"),
                             TRANSFER_FAILURE_INFO);
  }
  rux_selection_add_target(info->relay, selection, atom("DELETE"), DELETE_INFO);
}

// Follows the pointer: moves the icon, finds the window below, tells it of the motion and claims
// the selection. It serves live motions, the one that starts a drag and the one kept in
// last_event.
void drag_motion(RuxDragInfo *info, NoxEventMotion *event) {
  ilvodouble x_root = event->x_root, y_root = event->y_root;
  // A hint does not carry a position to rely on, and the X server holds back further hints until
  // the pointer is queried, so the query also keeps the motions coming.
  if (event->is_hint) {
    ilvoint x = 0, y = 0;
    nox_window_get_pointer(nullptr, &x, &y, nullptr);
    x_root = x;
    y_root = y;
  }
  NoxDragAction suggested, possible;
  choose_actions(reinterpret_cast<NoxEvent *>(event), info->button, info->possible_actions,
                 &suggested, &possible);
  info->cur_x = ilvoint(std::trunc(x_root));
  info->cur_y = ilvoint(std::trunc(y_root));

  NoxWindow *drag_window = nullptr;
  if (RuxWidget *icon = info->icon_window) {
    if (icon->window) nox_window_raise(icon->window);
    rux_widget_set_uposition(icon, info->cur_x - info->hot_x, info->cur_y - info->hot_y);
    drag_window = icon->window;
  }
  NoxWindow *dest = nullptr;
  NoxDragProtocol protocol = NOX_DRAG_PROTO_NONE;
  nox_drag_find_window(info->context, drag_window, info->cur_x, info->cur_y, &dest, &protocol);
  if (nox_drag_motion(info->context, dest, protocol, info->cur_x, info->cur_y, suggested, possible,
                      event->time)) {
    // Only the newest unsent motion is kept; those in between would be out of date by the time the
    // destination answers.
    if (info->last_event) nox_event_free(info->last_event);
    info->last_event = nox_event_copy(reinterpret_cast<NoxEvent *>(event));
  }
  if (dest) nox_window_unref(dest);
  if (NoxAtom selection = nox_drag_get_selection(info->context))
    claim_selection(info, selection, event->time);
}

ilvoint relay_motion(RuxWidget *, NoxEventMotion *event, RuxDragInfo *info) {
  drag_motion(info, event);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Source: the end of a drag

void remove_icon(RuxDragInfo *info) {
  // The pointer is cleared before the widget is hidden or destroyed, so a handler that comes back
  // here finds no icon. The unref matches the reference taken in set_icon.
  RuxWidget *icon = info->icon_window;
  if (!icon) return;
  info->icon_window = nullptr;
  rux_widget_hide(icon);
  if (info->destroy_icon) rux_widget_destroy(icon);
  rux_widget_unref(icon);
}

ilvoint relay_release(RuxWidget *relay, NoxEventButton *event, RuxDragInfo *info);

// Ends the drag and deletes the record, so callers must not touch info afterwards. It copes with
// whatever is left, whether the grab, the icon or the timeout has already gone or not.
void end_drag(RuxDragInfo *info) {
  RuxWidget *relay = info->relay;
  remove_icon(info);
  // A proxy's widget did not start the drag, so it hears no drag_end.
  if (!info->proxy) rux_signal_emit_by_name(object_of(info->widget), "drag_end", info->context);
  rux_widget_unref(info->widget);
  // A destination may finish before the button is let go.
  if (RUX_WIDGET_HAS_GRAB(relay)) {
    rux_grab_remove(relay);
    nox_pointer_ungrab(0);
  }
  disconnect(relay, "selection_get", RUX_SIGNAL_FUNC(relay_selection_get), info);
  disconnect(relay, "button_release_event", RUX_SIGNAL_FUNC(relay_release), info);
  disconnect(relay, "motion_notify_event", RUX_SIGNAL_FUNC(relay_motion), info);
  // The relay is stripped completely and taken off source_relays before it goes back to the pool,
  // where the next drag may pick it up.
  rux_selection_remove_all(relay);
  rux_object_remove_data(object_of(relay), info_key);
  auto &mine = source_relays();
  mine.erase(std::remove(mine.begin(), mine.end(), relay), mine.end());
  give_back_relay(relay);
  rux_target_list_unref(info->target_list);
  ilvo_dataset_remove_data(info->context, info_key);
  if (info->proxy_drop) info->proxy_drop->proxy_drag = nullptr;
  nox_drag_context_unref(info->context);
  // A timeout left running would later be called with the deleted record.
  if (info->drop_timeout) rux_timeout_remove(info->drop_timeout);
  if (info->last_event) nox_event_free(info->last_event);
  ilvo_list_free(info->selections);
  delete info;
}

struct Slide {
  RuxDragInfo *info;
  ilvoint step, steps;
};

ilvoboolean slide_step(ilvopointer data) {
  RuxGlobalLock lock;
  auto *slide = static_cast<Slide *>(data);
  RuxDragInfo *info = slide->info;
  if (slide->step < slide->steps) {
    // With n 5, a start at 0 and the pointer at 100, the positions are 80, 60, 40, 20 and 0 before
    // the hot spot is taken off. The icon is thus exactly at the start after the last step, and
    // the next call ends the drag.
    ilvoint k = slide->step++, n = slide->steps;
    if (info->icon_window)
      rux_widget_set_uposition(
          info->icon_window,
          ((k + 1) * info->start_x + (n - k - 1) * info->cur_x) / n - info->hot_x,
          ((k + 1) * info->start_y + (n - k - 1) * info->cur_y) / n - info->hot_y);
    return TRUE;
  }
  // The widget hears drag_end from here, once the slide is over.
  end_drag(info);
  delete slide;
  return FALSE;
}

// The icon goes back to where the drag started; later events of the drag
// find no record and are ignored.
void slide_back(RuxDragInfo *info) {
  // The bounds of 5 and 10 steps keep the slide between a quarter and half a second.
  ilvoint steps =
      std::clamp(std::max(info->cur_x - info->start_x, info->cur_y - info->start_y) / 50, 5, 10);
  if (RuxWidget *icon = info->icon_window) {
    // source_drop hid the icon when it sent the drop, so it has to be shown again.
    rux_widget_show(icon);
    if (icon->window) nox_window_raise(icon->window);
  }
  ilvo_dataset_remove_data(info->context, info_key);
  if (info->drop_timeout) {
    rux_timeout_remove(info->drop_timeout);
    info->drop_timeout = 0;
  }
  rux_timeout_add(SLIDE_STEP_MS, slide_step, new Slide{info, 0, steps});
}

// The common end of a drag, whether from the destination's report, a timeout or a release over
// nothing. The record may be deleted on return; after a failure it lives on until the slide is
// over.
void drop_finished(RuxDragInfo *info, bool success, ilvouint32 time) {
  for (IlvoList *link = info->selections; link; link = link->next) {
    NoxAtom selection = ILVO_POINTER_TO_UINT(link->data);
    // Another client may have taken the selection meanwhile; giving up its ownership is not this
    // drag's business.
    if (nox_selection_owner_get(selection) == info->relay->window)
      rux_selection_owner_set(nullptr, selection, time);
  }
  ilvo_list_free(info->selections);
  info->selections = nullptr;
  if (RuxDropInfo *drop = info->proxy_drop) {
    // The result of the onward drag is passed back to the incoming one. There is no icon to slide,
    // so the onward drag ends at once in either case.
    rux_drag_finish(drop->context, success, FALSE, drop->proxy_drop_time);
    end_drag(info);
  } else if (success || info->proxy) {
    end_drag(info);
  } else {
    slide_back(info);
  }
}

ilvoboolean drop_timed_out(ilvopointer data) {
  RuxGlobalLock lock;
  auto *info = static_cast<RuxDragInfo *>(data);
  // This timeout ends by returning FALSE, so the id is cleared first; otherwise end_drag or
  // slide_back would try to remove it from inside its own call.
  info->drop_timeout = 0;
  drop_finished(info, false, info->proxy_drop ? info->proxy_drop->proxy_drop_time : 0);
  return FALSE;
}

void set_empty_reply(RuxSelectionData *data) {
  // An answer of zero length, as opposed to none: the peer learns that its request was carried out
  // though there is no data to hand over.
  rux_selection_data_set(data, atom("NULL"), 8, nullptr, 0);
}

// Sends the drop.  A destination that never answers ends it as failed.
void source_drop(RuxDragInfo *info, ilvouint32 time) {
  // Callers must not use info after this, because the root window and unreachable cases finish the
  // drag before returning.
  NoxDragContext *context = info->context;
  if (context->protocol == NOX_DRAG_PROTO_ROOTWIN) {
    // The root window has no peer to request data, so the source widget is asked for this one
    // target directly and does the work itself. Without that target the drop counts as failed.
    NoxAtom rootwin = atom("application/x-rootwin-drop");
    ilvouint target_info = 0;
    if (rux_target_list_find(info->target_list, rootwin, &target_info)) {
      RuxSelectionData data = {0, rootwin, 0, 0, nullptr, -1};
      rux_signal_emit_by_name(object_of(info->widget), "drag_data_get", context, &data, target_info,
                              time);
      // The handler's data has no receiver, so its buffer is freed here.
      ilvo_free(data.data);
      drop_finished(info, true, time);
    } else {
      drop_finished(info, false, time);
    }
    return;
  }
  // An onward drag that reached nothing cannot be dropped anywhere.
  if (info->proxy && !context->dest_window) {
    drop_finished(info, false, time);
    return;
  }
  if (info->icon_window) rux_widget_hide(info->icon_window);
  nox_drag_drop(context, time);
  info->drop_timeout = rux_timeout_add(DROP_TIMEOUT_MS, drop_timed_out, info);
}

ilvoint relay_release(RuxWidget *relay, NoxEventButton *event, RuxDragInfo *info) {
  // Other buttons may be pressed and released during the drag without ending it.
  if (ilvoint(event->button) != info->button) return FALSE;
  const ilvouint32 time = event->time;
  nox_pointer_ungrab(time);
  rux_grab_remove(relay);
  disconnect(relay, "button_release_event", RUX_SIGNAL_FUNC(relay_release), info);
  disconnect(relay, "motion_notify_event", RUX_SIGNAL_FUNC(relay_motion), info);
  // A motion held back for the destination's answer must not follow the drop.
  if (info->last_event) {
    nox_event_free(info->last_event);
    info->last_event = nullptr;
  }
  // The drag may end at once; the source hears the release after it.
  RuxWidget *source = info->widget;
  // The drop may delete info and release its reference to the widget, which is still needed for
  // the event below.
  rux_widget_ref(source);
  NoxDragContext *context = info->context;
  // A drop takes both a window under the pointer and an action it has agreed to; without either
  // the drag is aborted and handled as failed.
  if (context->action && context->dest_window) {
    source_drop(info, time);
  } else {
    nox_drag_abort(context, time);
    drop_finished(info, false, time);
  }
  // The relay's grab kept the real release from the source widget, which saw the press. This
  // made-up one lets the widget finish its own handling of the button.
  NoxEvent release = {};
  release.button.type = NOX_BUTTON_RELEASE;
  release.button.window = root_window();
  release.button.send_event = TRUE;
  release.button.time = time;
  release.button.state = event->state;
  release.button.button = event->button;
  release.button.source = NOX_SOURCE_PEN;
  release.button.deviceid = NOX_CORE_POINTER;
  rux_propagate_event(source, &release);
  rux_widget_unref(source);
  return TRUE;
}

// Waits for a proxy site's data from the real source; the answer ends the
// nested loop (relay_received).
void fetch_for_proxy(RuxDragInfo *info, RuxSelectionData *data, ilvouint32 time) {
  // Runs inside a selection request for the onward drag, which must be answered before it returns;
  // hence the nested loop that waits for the incoming drag's data.
  RuxDropInfo *drop = info->proxy_drop;
  // One fetch at a time: a request that arrives while the loop below waits returns with its data
  // untouched.
  if (drop->proxy_data) return;
  NoxDragContext *context = drop->context;
  // Other events run in the nested loop and may let go of the context, and drop is freed with it.
  // The reference keeps both valid for the lines after the loop, which for the same reason do not
  // touch info.
  nox_drag_context_ref(context);
  drop->proxy_data = data;
  drop->proxy_data_arrived = false;
  // The answer may come before fetch returns, and a failed request has been handled already. In
  // both cases a loop started now would have nothing to end it.
  if (fetch(info->widget, context, data->target, time) && !drop->proxy_data_arrived) {
    drop->proxy_loop_running = true;
    rux_main();
    drop->proxy_loop_running = false;
  }
  drop->proxy_data = nullptr;
  nox_drag_context_unref(context);
}

// Answers requests for the drag's selection: first the relay's own targets, then an onward drag's
// by fetching from the real source, and last the widget's through drag_data_get.
void relay_selection_get(RuxWidget *, RuxSelectionData *data, ilvouint target_info, ilvouint time,
                         RuxDragInfo *info) {
  switch (target_info) {
    case TRANSFER_SUCCESS_INFO:
    case TRANSFER_FAILURE_INFO:
      // This may delete info, so just the reply is written after it.
      drop_finished(info, target_info == TRANSFER_SUCCESS_INFO, time);
      set_empty_reply(data);
      return;
    case DELETE_INFO:
      rux_signal_emit_by_name(object_of(info->widget), "drag_data_delete", info->context);
      set_empty_reply(data);
      return;
    default:
      break;
  }
  if (info->proxy_drop) {
    fetch_for_proxy(info, data, time);
    return;
  }
  // A target missing from the drag's list is left unanswered.
  ilvouint listed_info = 0;
  if (rux_target_list_find(info->target_list, data->target, &listed_info))
    rux_signal_emit_by_name(object_of(info->widget), "drag_data_get", info->context, data,
                            listed_info, time);
}

// ---------------------------------------------------------------------------
// Source: sites

RuxDragSite *drag_site_of(RuxWidget *widget) {
  return static_cast<RuxDragSite *>(rux_object_get_data(object_of(widget), site_key));
}

void free_drag_site(ilvopointer data) {
  auto *site = static_cast<RuxDragSite *>(data);
  if (site->target_list) rux_target_list_unref(site->target_list);
  if (site->colormap) nox_colormap_unref(site->colormap);
  if (site->pixmap) nox_pixmap_unref(site->pixmap);
  if (site->mask) nox_bitmap_unref(site->mask);
  delete site;
}

// The modifier bit X reports for a held button: 1 gives 0x100 and 3 gives 0x400. Numbers outside 1
// to 5 give 0, which matches no mask.
ilvouint button_bit(ilvouint button) {
  return button >= 1 && button <= 5 ? 0x100u << (button - 1) : 0;
}

// Watches the widget for a press followed by enough motion. Presses and releases are just noted
// and passed on, so the widget still handles its clicks.
ilvoint source_site_event(RuxWidget *widget, NoxEvent *event, RuxDragSite *site) {
  switch (event->type) {
    case NOX_BUTTON_PRESS: {
      ilvouint bit = button_bit(event->button.button);
      if (!(bit & ilvouint(site->start_button_mask))) break;
      site->state |= bit;
      site->x = ilvoint(std::trunc(event->button.x));
      site->y = ilvoint(std::trunc(event->button.y));
      break;
    }
    case NOX_BUTTON_RELEASE:
      site->state &= ~button_bit(event->button.button);
      break;
    case NOX_MOTION_NOTIFY: {
      // A button counts when its press was seen here and the event says it is still down, so a
      // release that went elsewhere does not leave a drag armed.
      ilvouint held = site->state & event->motion.state;
      ilvoint button = 1;
      while (button <= 5 && !(held & button_bit(ilvouint(button)))) button++;
      if (button > 5) break;
      ilvoint dx = std::abs(site->x - ilvoint(std::trunc(event->motion.x)));
      ilvoint dy = std::abs(site->y - ilvoint(std::trunc(event->motion.y)));
      // With a press at 10, 10, a motion to 13, 12 is still ignored, and one to 14, 10 starts the
      // drag.
      if (std::max(dx, dy) <= DRAG_THRESHOLD) break;
      // Disarmed before the drag begins, so later motions cannot start a second one from the same
      // press.
      site->state = 0;
      NoxDragContext *context =
          rux_drag_begin(widget, site->target_list, site->actions, button, event);
      RuxDragInfo *info = context ? drag_info_of(context) : nullptr;
      // An icon set by a drag_begin handler is kept; otherwise the site's pixmap is used, or the
      // default icon if it has none.
      if (info && !info->icon_window) {
        // The "drag_begin" handlers may have changed the site.
        RuxDragSite *now = drag_site_of(widget);
        if (now && now->pixmap)
          rux_drag_set_icon_pixmap(context, now->colormap, now->pixmap, now->mask, DEFAULT_HOT,
                                   DEFAULT_HOT);
        else
          rux_drag_set_icon_default(context);
      }
      return TRUE;
    }
    default:
      break;
  }
  return FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Destination

void rux_drag_dest_set(RuxWidget *widget, RuxDestDefaults flags, const RuxTargetEntry *targets,
                       ilvouint ntargets, NoxDragAction actions) {
  ilvo_return_if_fail(widget != NULL);
  auto *site = new RuxDropSite{};
  site->flags = flags;
  site->target_list = targets ? rux_target_list_new(targets, ntargets) : nullptr;
  site->actions = actions;
  set_site(widget, site);
}

void rux_drag_dest_set_proxy(RuxWidget *widget, NoxWindow *proxy_window, NoxDragProtocol protocol,
                             ilvoboolean use_coordinates) {
  ilvo_return_if_fail(widget != NULL);
  auto *site = new RuxDropSite{};
  site->flags = RuxDestDefaults(0);
  site->actions = NoxDragAction(0);
  // The site keeps its own reference to the window, given back in free_drop_site. NULL makes the
  // onward drag follow the pointer instead.
  site->proxy_window = proxy_window ? nox_window_ref(proxy_window) : nullptr;
  site->proxy_protocol = protocol;
  site->proxy = TRUE;
  site->proxy_coords = use_coordinates != FALSE;
  set_site(widget, site);
}

void rux_drag_dest_unset(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  disconnect(widget, "realize", RUX_SIGNAL_FUNC(site_realized), nullptr);
  rux_object_remove_data(object_of(widget), dest_key);
}

// Entry point for events from the windowing layer to a destination's top-level window. Motions and
// drops run the same search and differ in the step each site is asked with; what the search leaves
// in find.found then decides the answer to the peer.
void rux_drag_dest_handle_event(RuxWidget *toplevel, NoxEvent *event) {
  ilvo_return_if_fail(toplevel != NULL);
  ilvo_return_if_fail(event != NULL);
  const NoxEventType type = event->type;
  if (type != NOX_DRAG_ENTER && type != NOX_DRAG_LEAVE && type != NOX_DRAG_MOTION &&
      type != NOX_DROP_START) {
    ilvo_assert_not_reached();
    return;
  }
  NoxDragContext *context = event->dnd.context;
  if (!context) return;
  // An enter event does no more than create this record; sites hear of the drag with the first
  // motion.
  RuxDropInfo *info = drop_info_of(context, true);
  const ilvouint32 time = event->dnd.time;

  if (type == NOX_DRAG_ENTER) return;
  if (type == NOX_DRAG_LEAVE) {
    if (RuxWidget *widget = info->widget) {
      dest_leave(widget, context, time);
      set_drop_widget(info, nullptr);
    }
    return;
  }

  const bool drop = type == NOX_DROP_START;
  // Must come before the search, whose leave calls look at it.
  if (drop) info->dropped = TRUE;
  ilvoint origin_x = 0, origin_y = 0;
  if (toplevel->window) nox_window_get_origin(toplevel->window, &origin_x, &origin_y);
  Find find = {event->dnd.x_root - origin_x,
               event->dnd.y_root - origin_y,
               context,
               info,
               FALSE,
               TRUE,
               drop ? dest_drop : dest_motion,
               time,
               event->dnd.x_root,
               event->dnd.y_root};
  find_site(toplevel, &find);

  // After a drop the site gets a drag_leave as well, following its drag_drop. After a motion this
  // happens when no site took it, so the one visited before learns that the drag has moved off.
  if (info->widget && (drop || !find.found)) {
    dest_leave(info->widget, context, time);
    set_drop_widget(info, nullptr);
  }
  if (!drop) {
    if (!find.found) nox_drag_status(context, NoxDragAction(0), time);
    return;
  }
  nox_drop_reply(context, find.found, time);
  // Nobody will fetch data or finish this drop, so the Motif source is sent its failure from here.
  if (context->protocol == NOX_DRAG_PROTO_MOTIF && !find.found)
    rux_drag_finish(context, FALSE, FALSE, time);
}

// Returns before the data is there as a rule; the widget gets it through drag_data_received, with
// a negative length if the transfer failed.
void rux_drag_get_data(RuxWidget *widget, NoxDragContext *context, NoxAtom target,
                       ilvouint32 time) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(context != NULL);
  fetch(widget, context, target, time);
}

// Tells the source how the drop ended. With del set, a successful drop first requests DELETE, and
// the answer brings relay_received back here with del off, which sends the actual finish.
void rux_drag_finish(NoxDragContext *context, ilvoboolean success, ilvoboolean del,
                     ilvouint32 time) {
  ilvo_return_if_fail(context != NULL);
  NoxAtom target = 0;
  if (success && del)
    target = atom("DELETE");
  else if (context->protocol == NOX_DRAG_PROTO_MOTIF)
    target = atom(success ? "XmTRANSFER_SUCCESS" : "XmTRANSFER_FAILURE");
  const bool deleting = success && del;
  if (target) fetch(nullptr, context, target, time);
  // After a delete the finish goes out with the source's answer.
  if (!deleting) nox_drop_finish(context, success, time);
}

void rux_drag_highlight(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  // Connected after the widget's own drawing so that the frame lies on top of it. The handlers add
  // up, so each call needs one matching rux_drag_unhighlight.
  rux_signal_connect_after(object_of(widget), "draw", RUX_SIGNAL_FUNC(highlight_after_draw),
                           nullptr);
  rux_signal_connect(object_of(widget), "expose_event", RUX_SIGNAL_FUNC(highlight_expose), nullptr);
  rux_widget_queue_draw(widget);
}

void rux_drag_unhighlight(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  disconnect(widget, "draw", RUX_SIGNAL_FUNC(highlight_after_draw), nullptr);
  disconnect(widget, "expose_event", RUX_SIGNAL_FUNC(highlight_expose), nullptr);
  rux_widget_queue_clear(widget);
}

// ---------------------------------------------------------------------------
// Source

void rux_drag_source_set(RuxWidget *widget, NoxModifierType start_button_mask,
                         const RuxTargetEntry *targets, ilvouint ntargets, NoxDragAction actions) {
  ilvo_return_if_fail(widget != NULL);
  // A widget without a window cannot select events for itself.
  if (!RUX_WIDGET_NO_WINDOW(widget))
    rux_widget_add_events(widget, NoxEventMask(NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                                               NOX_BUTTON_MOTION_MASK));
  RuxDragSite *site = drag_site_of(widget);
  // Calling this again keeps the handlers and the icon and replaces the buttons, targets and
  // actions.
  if (site) {
    rux_target_list_unref(site->target_list);
  } else {
    site = new RuxDragSite{};
    for (const char *signal : {"button_press_event", "button_release_event", "motion_notify_event"})
      rux_signal_connect(object_of(widget), signal, RUX_SIGNAL_FUNC(source_site_event), site);
    rux_object_set_data_full(object_of(widget), site_key, site, free_drag_site);
  }
  site->start_button_mask = start_button_mask;
  site->target_list = rux_target_list_new(targets, ntargets);
  site->actions = actions;
}

void rux_drag_source_unset(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  RuxDragSite *site = drag_site_of(widget);
  if (!site) return;
  // The handlers carry the site as their data, so they must be gone before the next line frees it.
  rux_signal_disconnect_by_data(object_of(widget), site);
  rux_object_remove_data(object_of(widget), site_key);
}

void rux_drag_source_set_icon(RuxWidget *widget, NoxColormap *colormap, NoxPixmap *pixmap,
                              NoxBitmap *mask) {
  ilvo_return_if_fail(widget != NULL);
  RuxDragSite *site = drag_site_of(widget);
  ilvo_return_if_fail(site != NULL);
  // The new objects are referenced before the old are released, so passing the current pixmap
  // again does not destroy it.
  if (colormap) nox_colormap_ref(colormap);
  if (pixmap) nox_pixmap_ref(pixmap);
  if (mask) nox_bitmap_ref(mask);
  if (site->colormap) nox_colormap_unref(site->colormap);
  if (site->pixmap) nox_pixmap_unref(site->pixmap);
  if (site->mask) nox_bitmap_unref(site->mask);
  site->colormap = colormap;
  site->pixmap = pixmap;
  site->mask = mask;
}

// Starts a drag and returns its context, which belongs to the drag's record and is released in
// end_drag; a caller that needs it longer takes a reference. The widget must be realized.
NoxDragContext *rux_drag_begin(RuxWidget *widget, RuxTargetList *target_list, NoxDragAction actions,
                               ilvoint button, NoxEvent *event) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_WIDGET_REALIZED (widget), NULL);
  ilvo_return_val_if_fail(target_list != NULL, NULL);
  const ilvouint32 time = event ? nox_event_get_time(event) : 0;

  auto *info = new RuxDragInfo{};
  info->relay = take_relay();
  source_relays().push_back(info->relay);
  rux_object_set_data(object_of(info->relay), info_key, info);
  IlvoList *targets = nullptr;
  // Prepending and then reversing keeps the list's order, which tells the destination the source's
  // preference, without walking to the tail for each target.
  for (IlvoList *link = target_list->list; link; link = link->next)
    targets = ilvo_list_prepend(
        targets, ILVO_UINT_TO_POINTER(static_cast<RuxTargetPair *>(link->data)->target));
  targets = ilvo_list_reverse(targets);
  info->context = nox_drag_begin(info->relay->window, targets);
  ilvo_list_free(targets);
  ilvo_dataset_set_data(info->context, info_key, info);
  info->widget = widget;
  rux_widget_ref(widget);
  info->target_list = target_list;
  rux_target_list_ref(target_list);
  info->possible_actions = actions;
  info->button = button;

  NoxDragAction suggested, possible;
  choose_actions(event, button, actions, &suggested, &possible);
  // A drag started without an event has no cursor yet; the first status answer from a destination
  // sets one.
  if (event) info->cursor = action_cursor(suggested);
  const bool motion = event && event->type == NOX_MOTION_NOTIFY;
  if (motion) {
    info->cur_x = ilvoint(std::trunc(event->motion.x_root));
    info->cur_y = ilvoint(std::trunc(event->motion.y_root));
  } else {
    nox_window_get_pointer(nullptr, &info->cur_x, &info->cur_y, nullptr);
  }
  NoxDragContext *context = info->context;
  // Emitted before the grab, with the pointer position already known, so a handler can set an icon
  // and have it appear in the right place.
  rux_signal_emit_by_name(object_of(widget), "drag_begin", context);

  rux_grab_add(info->relay);
  nox_pointer_grab(info->relay->window, FALSE, GRAB_EVENTS, nullptr, info->cursor, time);
  // The motion that started the drag is handled at once, so the window under the pointer hears of
  // it without waiting for another.
  if (motion) drag_motion(info, &event->motion);
  info->start_x = info->cur_x;
  info->start_y = info->cur_y;
  RuxObject *relay = object_of(info->relay);
  rux_signal_connect(relay, "button_release_event", RUX_SIGNAL_FUNC(relay_release), info);
  rux_signal_connect(relay, "motion_notify_event", RUX_SIGNAL_FUNC(relay_motion), info);
  rux_signal_connect(relay, "selection_get", RUX_SIGNAL_FUNC(relay_selection_get), info);
  return context;
}

RuxWidget *rux_drag_get_source_widget(NoxDragContext *context) {
  ilvo_return_val_if_fail(context != NULL, NULL);
  // Matches by relay window. Drags from other processes match none, and neither do onward drags,
  // whose relays are not on this list.
  for (RuxWidget *relay : source_relays()) {
    if (relay->window != context->source_window) continue;
    auto *info = static_cast<RuxDragInfo *>(rux_object_get_data(object_of(relay), info_key));
    return info ? info->widget : nullptr;
  }
  return nullptr;
}

namespace {

void set_icon(RuxDragInfo *info, RuxWidget *widget, ilvoint hot_x, ilvoint hot_y, bool destroy) {
  remove_icon(info);
  info->icon_window = widget;
  info->hot_x = hot_x;
  info->hot_y = hot_y;
  info->destroy_icon = destroy;
  // Placed before it is shown, so the icon does not appear somewhere else first.
  rux_widget_set_uposition(widget, info->cur_x - hot_x, info->cur_y - hot_y);
  rux_widget_ref(widget);
  rux_widget_show(widget);
  if (widget->window) nox_window_raise(widget->window);
}

}  // namespace

void rux_drag_set_icon_widget(NoxDragContext *context, RuxWidget *widget, ilvoint hot_x,
                              ilvoint hot_y) {
  ilvo_return_if_fail(context != NULL);
  ilvo_return_if_fail(widget != NULL);
  if (RuxDragInfo *info = drag_info_of(context)) set_icon(info, widget, hot_x, hot_y, false);
}

void rux_drag_set_icon_pixmap(NoxDragContext *context, NoxColormap *colormap, NoxPixmap *pixmap,
                              NoxBitmap *mask, ilvoint hot_x, ilvoint hot_y) {
  ilvo_return_if_fail(context != NULL);
  ilvo_return_if_fail(colormap != NULL);
  ilvo_return_if_fail(pixmap != NULL);
  RuxDragInfo *info = drag_info_of(context);
  if (!info) return;
  ilvoint width = 0, height = 0;
  nox_window_get_size(pixmap, &width, &height);
  // The popup has to share the pixmap's visual and colormap for the pixmap to serve as its
  // background. The pushes are undone once the window exists, so other widgets are not affected.
  rux_widget_push_visual(nox_colormap_get_visual(colormap));
  rux_widget_push_colormap(colormap);
  RuxWidget *window = rux_window_new(RUX_WINDOW_POPUP);
  rux_widget_set_events(window, NoxEventMask(NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK));
  rux_widget_set_app_paintable(window, TRUE);
  rux_widget_pop_colormap();
  rux_widget_pop_visual();
  rux_widget_set_usize(window, width, height);
  // Realized early because the background and the shape need an actual window.
  rux_widget_realize(window);
  nox_window_set_back_pixmap(window->window, pixmap, FALSE);
  if (mask) rux_widget_shape_combine_mask(window, mask, 0, 0);
  set_icon(info, window, hot_x, hot_y, true);
}

void rux_drag_set_icon_default(NoxDragContext *context) {
  ilvo_return_if_fail(context != NULL);
  // Built at first use and kept. If the pixmap cannot be made, this drag goes without an icon and
  // the next call tries again.
  if (!default_icon.pixmap) {
    NoxColormap *colormap = nox_colormap_get_system();
    NoxBitmap *mask = nullptr;
    NoxPixmap *pixmap = nox_pixmap_colormap_create_from_xpm_d(
        nullptr, colormap, &mask, nullptr, const_cast<ilvochar **>(default_icon_xpm));
    if (!pixmap) return;
    default_icon = {nox_colormap_ref(colormap), pixmap, mask, DEFAULT_HOT, DEFAULT_HOT};
  }
  rux_drag_set_icon_pixmap(context, default_icon.colormap, default_icon.pixmap, default_icon.mask,
                           default_icon.hot_x, default_icon.hot_y);
}

void rux_drag_set_default_icon(NoxColormap *colormap, NoxPixmap *pixmap, NoxBitmap *mask,
                               ilvoint hot_x, ilvoint hot_y) {
  ilvo_return_if_fail(colormap != NULL);
  ilvo_return_if_fail(pixmap != NULL);
  // References first, then the release of the old icon, so that setting the same objects again is
  // harmless.
  nox_colormap_ref(colormap);
  nox_pixmap_ref(pixmap);
  if (mask) nox_bitmap_ref(mask);
  if (default_icon.colormap) nox_colormap_unref(default_icon.colormap);
  if (default_icon.pixmap) nox_pixmap_unref(default_icon.pixmap);
  if (default_icon.mask) nox_bitmap_unref(default_icon.mask);
  default_icon = {colormap, pixmap, mask, hot_x, hot_y};
}

// Entry point for the destination's answers to a drag this process runs, its own or an onward one.
void rux_drag_source_handle_event(RuxWidget *widget, NoxEvent *event) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(event != NULL);
  if (event->type != NOX_DRAG_STATUS && event->type != NOX_DROP_FINISHED) {
    ilvo_assert_not_reached();
    return;
  }
  NoxDragContext *context = event->dnd.context;
  RuxDragInfo *info = context ? drag_info_of(context) : nullptr;
  // The drag has ended or its icon is sliding back; a late answer has nothing left to act on.
  if (!info) return;
  const ilvouint32 time = event->dnd.time;

  if (event->type == NOX_DROP_FINISHED) {
    drop_finished(info, true, time);
    return;
  }
  if (RuxDropInfo *drop = info->proxy_drop) {
    if (event->dnd.send_event) return;
    if (drop->proxy_drop_pending) {
      // Cleared before the drop is sent, so the next status does not send it twice.
      drop->proxy_drop_pending = FALSE;
      source_drop(info, drop->proxy_drop_time);
    } else {
      // An onward drag's status is passed to the incoming drag's source, which thus shows the
      // cursor for what the final destination would do.
      nox_drag_status(drop->context, context->action, time);
    }
    return;
  }
  NoxCursor *cursor = action_cursor(context->action);
  if (cursor != info->cursor) {
    // Changes the cursor within the running grab, without letting the pointer go in between.
    XChangeActivePointerGrab(nox_display,
                             PointerMotionMask | PointerMotionHintMask | ButtonReleaseMask,
                             cursor->xcursor, time);
    info->cursor = cursor;
  }
  if (NoxEvent *kept = info->last_event) {
    // Taken out of the record before it is replayed: drag_motion may store a new motion and would
    // free this one while still reading it.
    info->last_event = nullptr;
    drag_motion(info, &kept->motion);
    nox_event_free(kept);
  }
}
