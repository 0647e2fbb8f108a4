// The widget base class: its class record with the signal table and the
// object arguments, creation and argument access, joining and leaving a
// parent, moving to another parent, and the three steps of its end; then
// state and sensitivity, styles and paths, and the settings a widget's
// window is made from (parent window, events, colour map, visual, shape).
#include "ruxlib/core/ruxwidget.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/core/ruxcontainerprivate.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxwidgetprivate.h"
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxrc.h"
#include "ruxlib/core/ruxselection.h"
#include "ruxlib/core/ruxwidgetaccelprivate.h"
#include "ruxlib/core/ruxwindow.h"

#include "ruxlib/object/ruxmarshallers.h"

namespace {

// ---------------------------------------------------------------------------
// Signals and arguments

// The signal-array index of each signal, the order rux_widget_event reads.
enum {
  // These values index widget_signals, not the order of registration: SELECTION_GET comes before
  // SELECTION_RECEIVED here, but is registered after it in signal_specs. LAST_SIGNAL is the size
  // of the array, so it has to stay last.
  SHOW, HIDE, MAP, UNMAP, REALIZE, UNREALIZE, DRAW, DRAW_FOCUS, DRAW_DEFAULT, SIZE_REQUEST,
  SIZE_ALLOCATE, STATE_CHANGED, PARENT_SET, STYLE_SET, ADD_ACCELERATOR, REMOVE_ACCELERATOR,
  GRAB_FOCUS, EVENT, BUTTON_PRESS_EVENT, BUTTON_RELEASE_EVENT, MOTION_NOTIFY_EVENT, DELETE_EVENT,
  DESTROY_EVENT, EXPOSE_EVENT, KEY_PRESS_EVENT, KEY_RELEASE_EVENT, ENTER_NOTIFY_EVENT,
  LEAVE_NOTIFY_EVENT, CONFIGURE_EVENT, FOCUS_IN_EVENT, FOCUS_OUT_EVENT, MAP_EVENT, UNMAP_EVENT,
  PROPERTY_NOTIFY_EVENT, SELECTION_CLEAR_EVENT, SELECTION_REQUEST_EVENT, SELECTION_NOTIFY_EVENT,
  SELECTION_GET, SELECTION_RECEIVED, PROXIMITY_IN_EVENT, PROXIMITY_OUT_EVENT, DRAG_BEGIN,
  DRAG_END, DRAG_DATA_DELETE, DRAG_LEAVE, DRAG_MOTION, DRAG_DROP, DRAG_DATA_GET,
  DRAG_DATA_RECEIVED, CLIENT_EVENT, NO_EXPOSE_EVENT, VISIBILITY_NOTIFY_EVENT, DEBUG_MSG,
  LAST_SIGNAL
};

enum {
  // ARG_0 takes the value 0, so the real ids start at 1. It has no entry in arg_specs, and the
  // getter and the setter both treat it as an unknown id.
  ARG_0, ARG_NAME, ARG_PARENT, ARG_X, ARG_Y, ARG_WIDTH, ARG_HEIGHT, ARG_VISIBLE, ARG_SENSITIVE,
  ARG_APP_PAINTABLE, ARG_CAN_FOCUS, ARG_HAS_FOCUS, ARG_CAN_DEFAULT, ARG_HAS_DEFAULT,
  ARG_RECEIVES_DEFAULT, ARG_COMPOSITE_CHILD, ARG_STYLE, ARG_EVENTS, ARG_EXTENSION_EVENTS
};

// Filled by widget_class_init; the entries are 0 until then, so nothing may emit through them
// before the class exists.
ilvouint widget_signals[LAST_SIGNAL];
// Set by widget_class_init. The shutdown, destroy and finalize handlers each end by calling the
// same step here.
RuxObjectClass *parent_class = nullptr;

// Module state read by the instance initialiser.
IlvoSList *style_stack = nullptr;
// Holds one reference while it is set. Null means that the next call of
// rux_widget_get_default_style puts the built-in style back.
RuxStyle *default_style = nullptr;
// The depth of nested composite pushes; while it is above 0, widget_init marks each new widget as
// a composite child.
ilvouint composite_child_count = 0;

// Made together with the first forced position or size, so a program that forces none never has
// the chunk.
IlvoMemChunk *aux_info_mem_chunk = nullptr;

// Pops a stack kept as a list, newest first.
IlvoSList *without_top(IlvoSList *stack) {
  // The link is read before the node is freed. The stack must not be empty, which the callers test
  // first. The node's data is left alone: rux_widget_pop_style drops its reference beforehand, and
  // the colour map and visual stacks hold none.
  IlvoSList *rest = stack->next;
  ilvo_slist_free_1(stack);
  return rest;
}

// Looks the key up once and keeps the answer in the caller's static variable; 0 stands for not
// looked up yet. Each key function below has a static of its own, so two keys can't share an id.
IlvoQuark key_id(IlvoQuark &id, const ilvochar *key) {
  if (!id) id = ilvo_quark_from_static_string(key);
  return id;
}
IlvoQuark aux_info_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_AUX_INFO);
}
IlvoQuark event_mask_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_EVENT_MASK);
}
IlvoQuark extension_event_mode_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_EXTENSION_EVENT_MODE);
}
IlvoQuark parent_window_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_PARENT_WINDOW);
}
IlvoQuark saved_default_style_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_SAVED_DEFAULT_STYLE);
}

RuxObject *as_object(RuxWidget *widget) { return reinterpret_cast<RuxObject *>(widget); }

// Null until something has been forced on the widget. Readers take a missing record as nothing
// forced, so they must test for it.
RuxWidgetAuxInfo *aux_info_of(RuxWidget *widget) {
  return static_cast<RuxWidgetAuxInfo *>(rux_object_get_data_by_id(as_object(widget),
                                                                   aux_info_key()));
}

// A new record holds x and y -1 and width and height 0: nothing forced.
RuxWidgetAuxInfo *aux_info_new() {
  if (!aux_info_mem_chunk)
    aux_info_mem_chunk = ilvo_mem_chunk_new("widget aux info mem chunk", sizeof(RuxWidgetAuxInfo),
                                            1024, ILVO_ALLOC_AND_FREE);
  auto *aux_info = static_cast<RuxWidgetAuxInfo *>(ilvo_mem_chunk_alloc(aux_info_mem_chunk));
  // Every field is set here, and the values fit the tests of the readers: rux_widget_size_allocate
  // takes a position other than -1 as forced, rux_widget_get_child_requisition a size above 0. For
  // a size, both 0 and -1 therefore mean not forced.
  aux_info->x = -1;
  aux_info->y = -1;
  aux_info->width = 0;
  aux_info->height = 0;
  return aux_info;
}

void aux_info_destroy(RuxWidgetAuxInfo *aux_info) {
  // The record must come from aux_info_new, since it goes back into that chunk. Take it off its
  // key first, or the widget would keep a pointer to a returned record.
  ilvo_return_if_fail(aux_info != NULL);
  ilvo_mem_chunk_free(aux_info_mem_chunk, aux_info);
}

// A widget without a parent is its own toplevel. rux_widget_unparent has to ask for this before it
// clears the parent link, or the answer would be the widget itself.
RuxWidget *toplevel_of(RuxWidget *widget) {
  while (widget->parent) widget = widget->parent;
  return widget;
}

// ---------------------------------------------------------------------------
// Steps that other facilities carry out.  The container steps call the
// container's own operations; each of the others stands for the public call
// named beside it and keeps to what the widget base needs of it until that
// facility exists.

bool is_container(RuxWidget *widget) { return RUX_IS_CONTAINER(widget); }

RuxContainer *as_container(RuxWidget *widget) { return reinterpret_cast<RuxContainer *>(widget); }

// A widget given its parent as an argument joins it fully constructed.
void container_add(RuxWidget *container, RuxWidget *widget) {
  // This is reached from the "parent" argument while rux_widget_new is still working through its
  // list. rux_widget_new tests the same flag after its loop, so a widget constructed here is not
  // constructed a second time there.
  if (!RUX_OBJECT_CONSTRUCTED(widget)) rux_object_default_construct(as_object(widget));
  rux_container_add(as_container(container), widget);
}
void container_remove(RuxWidget *container, RuxWidget *widget) {
  rux_container_remove(as_container(container), widget);
}

// Every child, internal ones included.
void container_forall(RuxWidget *container, RuxCallback callback, ilvopointer data) {
  rux_container_forall(as_container(container), callback, data);
}

void container_forget_focus_child(RuxWidget *parent, RuxWidget *widget) {
  // The parent's focus child is reset just when it is this very widget; a sibling that holds it
  // keeps it.
  if (is_container(parent) && as_container(parent)->focus_child == widget)
    rux_container_set_focus_child(as_container(parent), nullptr);
}

// Whether the candidate is the widget or one of its descendants.
bool is_within(RuxWidget *candidate, RuxWidget *widget) {
  // Climbs from the candidate to its toplevel, so the cost is the depth and not the size of the
  // subtree. A null candidate answers false at once, which is how a window without a focus or
  // default widget passes through the callers unchanged.
  for (; candidate; candidate = candidate->parent)
    if (candidate == widget) return true;
  return false;
}

// Clears the window's focus when the toplevel is a window whose focus
// widget is the widget or inside it, whatever the parent's focus child is,
// so that no focus pointer outlives its widget.
void window_forget_focus_within(RuxWidget *toplevel, RuxWidget *widget) {
  // The top of a tree need not be a window: a container that has not been added anywhere is its
  // own toplevel and has no focus widget to clear.
  if (!RUX_IS_WINDOW(toplevel)) return;
  auto *window = reinterpret_cast<RuxWindow *>(toplevel);
  if (is_within(window->focus_widget, widget)) rux_window_set_focus(window, nullptr);
}

// Clears the window's default when it is the widget or inside it.
void window_forget_default_within(RuxWidget *toplevel, RuxWidget *widget) {
  if (!RUX_IS_WINDOW(toplevel)) return;
  auto *window = reinterpret_cast<RuxWindow *>(toplevel);
  if (is_within(window->default_widget, widget)) rux_window_set_default(window, nullptr);
}

// Takes the widget off the redraw queue (defined with the queue below).
void redraw_queue_remove(RuxWidget *widget);

bool is_resize_container(RuxWidget *widget) { return RUX_IS_RESIZE_CONTAINER(widget); }

void clear_own_resize_widgets(RuxWidget *widget) {
  // These are the requests that the widget itself collected as a resize container; the lists
  // further up that name this widget are handled by leave_ancestors_resize_lists.
  if (is_resize_container(widget)) rux_container_clear_resize_widgets(as_container(widget));
}

// Takes the widget and its descendants off the resize lists of the parent
// and each of its ancestors, disconnecting the clearing handler of a list
// that empties.
void leave_ancestors_resize_lists(RuxWidget *parent, RuxWidget *widget) {
  for (RuxWidget *ancestor = parent; ancestor; ancestor = ancestor->parent)
    if (RUX_IS_CONTAINER(ancestor))
      rux_container_forget_resize_widgets_within(as_container(ancestor), widget);
}

void container_queue_resize(RuxWidget *container) {
  rux_container_queue_resize(as_container(container));
}

bool is_window(RuxWidget *widget) { return RUX_IS_WINDOW(widget); }

// The one place where a truth value becomes a set or an unset; it sends no signal and queues
// nothing, so callers add what the change needs.
void set_flag(RuxWidget *widget, ilvouint32 flag, bool on) {
  if (on)
    RUX_WIDGET_SET_FLAGS(widget, flag);
  else
    RUX_WIDGET_UNSET_FLAGS(widget, flag);
}

// Stores a forced position or size; -2 keeps a value.
void force_geometry(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  // The record is made on first use, so aux_info_of answers non-null after this call, which
  // rux_widget_set_uposition relies on. Passing -1 takes a forced position back.
  RuxWidgetAuxInfo *aux_info = aux_info_of(widget);
  if (!aux_info) {
    aux_info = aux_info_new();
    rux_object_set_data_by_id(as_object(widget), aux_info_key(), aux_info);
  }
  // Values are kept in 16 bits, so 70000 would be stored as 4464; callers must stay between -32768
  // and 32767. For example x 10 and y -2 on a new record store x 10 and leave y at -1, still not
  // forced.
  if (x > -2) aux_info->x = ilvoint16(x);
  if (y > -2) aux_info->y = ilvoint16(y);
  if (width > -2) aux_info->width = ilvoint16(width);
  if (height > -2) aux_info->height = ilvoint16(height);
}

// ---------------------------------------------------------------------------
// State propagation
//
// A state change travels down the tree in a small record: the state to take,
// whether each widget returns to its saved state instead, whether the parent
// is sensitive, and whether internal children are visited too.  Each
// container hands its children a record of its own, so that what one child
// subtree did never changes what its siblings receive.

struct StateData {
  // Read just while restore is false; with restore set, take_state works from the widget's own
  // state and saved state. propagate_state overwrites it at each level with the state the
  // container ended in.
  RuxStateType state;
  // True for a change of sensitivity, where widgets of one subtree may come back to different
  // states; false when one state is handed down to them.
  bool restore;
  // Whether the widget that receives the record has a sensitive parent, not whether the widget
  // itself is sensitive. It is worked out anew for each container on the way down.
  bool parent_sensitive;
  // Picks rux_container_forall over rux_container_foreach. It passes down unchanged, so the choice
  // made at the top holds for the whole subtree.
  bool all_children;
};

void propagate_state(RuxWidget *widget, ilvopointer data);

void drop_window_focus(RuxWidget *widget) {
  RuxWidget *window = rux_widget_get_ancestor(widget, RUX_TYPE_WINDOW);
  // A widget that is not inside a window has no focus to give up. Otherwise the window's whole
  // focus is cleared, so the caller first tests that this widget holds it.
  if (window) rux_window_set_focus(RUX_WINDOW(window), nullptr);
}

// An insensitive widget is drawn insensitive and keeps the state to come
// back to: the one it leaves when restoring (so that a widget losing its
// own sensitivity returns to it), else the one it is given.
void take_state(RuxWidget *widget, const StateData &data) {
  // This goes before the sensitivity test, which depends on the parent's sensitivity as well as on
  // the widget's own flag. Tested first, the widget would be judged by its former parent state.
  set_flag(widget, RUX_PARENT_SENSITIVE, data.parent_sensitive);
  if (RUX_WIDGET_IS_SENSITIVE(widget)) {
    widget->state = data.restore ? widget->saved_state : ilvouint8(data.state);
    return;
  }
  // An active widget that loses its sensitivity keeps ACTIVE as saved state and shows INSENSITIVE;
  // when it gains sensitivity again, the branch above copies ACTIVE back. With restore false the
  // given state is saved instead, so a state set on an insensitive widget shows up later.
  ilvouint8 kept = data.restore ? widget->state : ilvouint8(data.state);
  // INSENSITIVE is not saved. When a widget that is already insensitive also loses its parent's
  // sensitivity, its current state is INSENSITIVE, and saving that would wipe out the state it is
  // to return to.
  if (kept != RUX_STATE_INSENSITIVE) widget->saved_state = kept;
  widget->state = RUX_STATE_INSENSITIVE;
}

void propagate_state(RuxWidget *widget, ilvopointer data) {
  // The record is shared with the siblings of this widget, so it is read here and not changed; the
  // children get the copy made further down.
  const StateData &given = *static_cast<StateData *>(data);
  auto old_state = RuxStateType(widget->state);
  take_state(widget, given);
  // This stands before the early return, so that a widget without sensitivity gives up the focus
  // even when its state did not change.
  if (RUX_WIDGET_HAS_FOCUS(widget) && !RUX_WIDGET_IS_SENSITIVE(widget)) drop_window_focus(widget);
  // An unchanged state ends the descent: no signal goes out and the children are not visited. The
  // parent-sensitive flag has been brought up to date by take_state all the same.
  if (widget->state == old_state) return;

  // A "state_changed" handler may drop the last outside reference, and the widget is still used
  // below.
  rux_widget_ref(widget);
  rux_signal_emit(as_object(widget), widget_signals[STATE_CHANGED], old_state);
  if (is_container(widget)) {
    // The children follow what this container ended up as, not what it was given. If it was handed
    // ACTIVE but is insensitive itself, its children receive INSENSITIVE together with an
    // insensitive parent.
    StateData inner = given;
    inner.parent_sensitive = RUX_WIDGET_IS_SENSITIVE(widget);
    inner.state = RuxStateType(widget->state);
    if (inner.all_children)
      rux_container_forall(as_container(widget), propagate_state, &inner);
    else
      rux_container_foreach(as_container(widget), propagate_state, &inner);
  }
  rux_widget_unref(widget);
}

bool parent_is_sensitive(RuxWidget *widget) {
  // A toplevel has nothing above it to switch it off, so it counts as having a sensitive parent.
  return !widget->parent || RUX_WIDGET_IS_SENSITIVE(widget->parent);
}

// ---------------------------------------------------------------------------
// Styles
//
// A widget's style has one of three origins: the one it was created with
// (no flag), resource files (RUX_RC_STYLE) or the application
// (PRIVATE_RUX_USER_STYLE).  While either flag is set the creation style
// may be kept, referenced, under "rux-saved-default-style".

RuxStyle *saved_style_of(RuxWidget *widget) {
  // The pointer is borrowed from the key; take_saved_style is the call that hands the reference
  // over.
  return static_cast<RuxStyle *>(
      rux_object_get_data_by_id(as_object(widget), saved_default_style_key()));
}

void save_current_style(RuxWidget *widget) {
  // The first save wins. Going from an application style to a resource style and back leaves the
  // creation style under the key. This has to run before set_style_internal puts another style
  // into the widget.
  if (saved_style_of(widget) || !widget->style) return;
  rux_style_ref(widget->style);
  // The key has no destroy function, so the reference is released by hand: by those who call
  // take_saved_style, or else by widget_destroy.
  rux_object_set_data_by_id(as_object(widget), saved_default_style_key(), widget->style);
}

// Answers the saved style with the reference the key held.
RuxStyle *take_saved_style(RuxWidget *widget) {
  RuxStyle *saved = saved_style_of(widget);
  // Removing without notice leaves the reference with the caller, who must release it once the
  // style is installed.
  if (saved) rux_object_remove_no_notify_by_id(as_object(widget), saved_default_style_key());
  return saved;
}

bool style_chosen(RuxWidget *widget) {
  // False means that neither a lookup nor the application has picked a style yet; callers then
  // announce the next one as the widget's first.
  return RUX_WIDGET_RC_STYLE(widget) || RUX_WIDGET_USER_STYLE(widget);
}

// Installs the style.  "initial" announces a widget's first style: then
// "style_set" passes no previous style and no new size is asked for.
void set_style_internal(RuxWidget *widget, RuxStyle *style, bool initial) {
  ilvo_return_if_fail(style != NULL);
  // The test compares records, not contents. For the same record nothing is detached or measured
  // again, but a first style must still be announced, since handlers of "style_set" do their setup
  // there.
  if (style == widget->style) {
    if (initial) rux_signal_emit(as_object(widget), widget_signals[STYLE_SET], NULL);
    return;
  }
  // Just a realized widget with a window has its style attached, so just then is there something
  // to detach and to attach again.
  bool attached = RUX_WIDGET_REALIZED(widget) && widget->window;
  if (attached) {
    // Both steps belong to the old style and have to run while widget->style still names it.
    // rux_widget_reset_shapes also insists on a realized widget, which the condition grants.
    rux_widget_reset_shapes(widget);
    rux_style_detach(widget->style);
  }
  RuxStyle *previous = widget->style;
  // The new style is referenced now and the previous one released after the signal, so handlers
  // can still look at the style they are passed. Attaching may then replace widget->style with
  // another record, so the parameter need not equal it any longer.
  widget->style = rux_style_ref(style);
  if (attached) rux_widget_attach_style(widget);
  rux_signal_emit(as_object(widget), widget_signals[STYLE_SET], initial ? nullptr : previous);
  if (previous) rux_style_unref(previous);

  if (widget->parent && !initial) {
    // A copy is needed because the size request writes its result into widget->requisition. If a
    // font change turns 80 x 20 into 90 x 20, the parent has to lay out again; with equal sizes a
    // repaint is enough.
    RuxRequisition before = widget->requisition;
    rux_widget_size_request(widget, nullptr);
    if (before.width != widget->requisition.width || before.height != widget->requisition.height)
      rux_widget_queue_resize(widget);
    else if (RUX_WIDGET_DRAWABLE(widget))
      rux_widget_queue_clear(widget);
  }
}

// Resource-file styles depend on the widget path, which changes with the
// parent: the subtree's widgets that carry one look theirs up again.
void reapply_rc_styles(RuxWidget *widget, ilvopointer) {
  // A widget with an application style keeps it, and one without any style yet is left for
  // rux_widget_ensure_style. The descent goes on below both, since their children may carry
  // resource styles.
  if (RUX_WIDGET_RC_STYLE(widget)) rux_widget_set_rc_style(widget);
  if (is_container(widget)) rux_container_forall(as_container(widget), reapply_rc_styles, nullptr);
}

// Joining a parent: the widget takes the parent's state unless that is
// normal, and its sensitivity; all children are visited when the
// sensitivity changes.
void inherit_from_parent(RuxWidget *widget, RuxWidget *parent) {
  StateData data;
  // A widget that joins an active parent becomes active; under a parent in the normal state it
  // keeps the state it had.
  data.state = parent->state != RUX_STATE_NORMAL ? RuxStateType(parent->state)
                                                 : RuxStateType(widget->state);
  data.restore = false;
  data.parent_sensitive = RUX_WIDGET_IS_SENSITIVE(parent);
  // Compared before propagate_state changes the widget's parent-sensitive flag; afterwards the two
  // would mostly agree and internal children would be passed over.
  data.all_children = RUX_WIDGET_IS_SENSITIVE(parent) != RUX_WIDGET_IS_SENSITIVE(widget);
  propagate_state(widget, &data);
  // The caller has set widget->parent by now, so the lookup sees the new path.
  reapply_rc_styles(widget, nullptr);
}

void style_set_background(RuxWidget *widget, RuxStyle *) {
  // A windowless widget draws into a window that belongs to another widget, whose background is
  // not its to change.
  if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_NO_WINDOW(widget))
    rux_style_set_background(widget->style, widget->window, RuxStateType(widget->state));
}

// ---------------------------------------------------------------------------
// Window settings

// Process-wide: the stacks hold no references; the default colour map
// holds one.
IlvoSList *colormap_stack = nullptr;
// The top entry is read while a widget is being made. Whoever pushes a visual must keep it alive
// until the matching pop.
IlvoSList *visual_stack = nullptr;
// Null until first asked for or after a reset; rux_widget_get_default_colormap then fetches the
// system's colour map and references it.
NoxColormap *default_colormap = nullptr;
// Held without a reference, unlike the default colour map. Null makes the getter ask for the
// system's visual.
NoxVisual *default_visual = nullptr;

// The event mask and the extension-event mode live in heap words under
// their keys.
ilvoint stored_word(RuxWidget *widget, IlvoQuark key) {
  // A missing word reads as 0, so callers can't tell it from a stored 0.
  auto *word = static_cast<ilvoint *>(rux_object_get_data_by_id(as_object(widget), key));
  return word ? *word : 0;
}

// Makes the word on first use and answers a pointer that may be written through; it stays valid
// until free_word. No destroy function is registered for the key, so whoever stores a word here
// relies on widget_finalize to free it.
ilvoint *word_of(RuxWidget *widget, IlvoQuark key) {
  auto *word = static_cast<ilvoint *>(rux_object_get_data_by_id(as_object(widget), key));
  if (!word) {
    word = ilvo_new(ilvoint, 1);
    *word = 0;
    rux_object_set_data_by_id(as_object(widget), key, word);
  }
  return word;
}

void free_word(RuxObject *object, IlvoQuark key) {
  // The word leaves the object before it is freed, so that no key is left pointing at freed
  // memory; a missing word is no error.
  if (ilvopointer word = rux_object_get_data_by_id(object, key)) {
    rux_object_remove_no_notify_by_id(object, key);
    ilvo_free(word);
  }
}

// A new widget stores only a pushed colour map or visual that differs from
// the default, so that an unchanged default is not copied into every
// widget.
void take_pushed_colormap_and_visual(RuxWidget *widget) {
  // Called from the instance initialiser, where the widget is not yet realized, as both setters
  // require. The comparison is made against the default of that moment: a widget that stored
  // nothing follows a later change of the default.
  if (colormap_stack) {
    auto *colormap = static_cast<NoxColormap *>(colormap_stack->data);
    if (colormap != rux_widget_get_default_colormap()) rux_widget_set_colormap(widget, colormap);
  }
  if (visual_stack) {
    auto *visual = static_cast<NoxVisual *>(visual_stack->data);
    if (visual != rux_widget_get_default_visual()) rux_widget_set_visual(widget, visual);
  }
}

// The record holds a reference on its mask; the key's destroy function
// releases both.
void shape_info_destroy(ilvopointer data) {
  // Runs when the key is removed or the object's data goes, so callers drop a shape by removing
  // the key and free nothing themselves.
  auto *shape_info = static_cast<RuxWidgetShapeInfo *>(data);
  if (shape_info->shape_mask) nox_bitmap_unref(shape_info->shape_mask);
  ilvo_free(shape_info);
}

RuxWidgetShapeInfo *shape_info_of(RuxWidget *widget) {
  return static_cast<RuxWidgetShapeInfo *>(
      rux_object_get_data(as_object(widget), RUX_WIDGET_KEY_SHAPE_INFO));
}

// Removes the shape from the widget's windows, down to the first window
// that belongs to another widget.
void reset_shapes_below(RuxWidget *widget, NoxWindow *window) {
  // A window's user data names the widget it belongs to. Starting from null makes a window without
  // user data count as foreign, so neither it nor what lies below it is touched.
  ilvopointer owner = nullptr;
  nox_window_get_user_data(window, &owner);
  if (owner != widget) return;
  nox_window_shape_combine_mask(window, nullptr, 0, 0);
  // The list belongs to the caller and is freed after the loop; the windows in it are not released
  // here.
  IlvoList *children = nox_window_get_children(window);
  for (IlvoList *node = children; node; node = node->next)
    reset_shapes_below(widget, static_cast<NoxWindow *>(node->data));
  ilvo_list_free(children);
}

// ---------------------------------------------------------------------------
// The signal table

enum ParamKind { POINTER, EVENT_PTR, DRAG, SELECTION, INT, UINT, STATE, OBJECT, STYLE, STRING };

// Turns the table's own kinds into type ids at registration, so the constant table needs none.
// Each kind in the enum has a case; the return at the end answers for a value outside it. A new
// kind needs a case here.
RuxType param_type(ParamKind kind) {
  switch (kind) {
    case POINTER: return RUX_TYPE_POINTER;
    case EVENT_PTR: return RUX_TYPE_NOX_EVENT;
    case DRAG: return RUX_TYPE_NOX_DRAG_CONTEXT;
    case SELECTION: return RUX_TYPE_SELECTION_DATA;
    case INT: return RUX_TYPE_INT;
    case UINT: return RUX_TYPE_UINT;
    case STATE: return RUX_TYPE_STATE_TYPE;
    case OBJECT: return RUX_TYPE_OBJECT;
    case STYLE: return RUX_TYPE_STYLE;
    case STRING: return RUX_TYPE_STRING;
  }
  return RUX_TYPE_INVALID;
}

struct SignalSpec {
  // Null for the two accelerator signals, which register_signal picks out by index before the name
  // would be used.
  const ilvochar *name;
  // Where the id goes in widget_signals; it need not match the position in the table.
  int index;
  ilvouint run;
  // The place of the class handler's pointer inside RuxWidgetClass, so a subclass changes the
  // default handling by overwriting that field.
  ilvouint offset;
  // Has to agree with params and boolean_result, as it decides how the arguments reach a handler:
  // one pointer and a truth value for the events, six arguments for "drag_data_received".
  RuxSignalMarshaller marshaller;
  bool boolean_result;
  // How many entries of params count, at most 6. "drag_data_received" uses all six; a longer
  // signal needs this array and the one in register_signal enlarged.
  ilvouint nparams;
  ParamKind params[6];
};

constexpr ilvouint F = RUX_RUN_FIRST;
constexpr ilvouint L = RUX_RUN_LAST;
constexpr ilvouint LA = RUX_RUN_LAST | RUX_RUN_ACTION;

#define SLOT(field) RUX_SIGNAL_OFFSET(RuxWidgetClass, field)
// The event signals share one form: run last, one event pointer as parameter and a truth value as
// answer. The macro keeps their entries from drifting apart.
#define EVENT_SIGNAL(name, index, field) \
  {name, index, L, SLOT(field), rux_marshal_bool__pointer, true, 1, {EVENT_PTR}}

// In registration order, which fixes the ids.  The two accelerator
// signals come from the accelerator groups and have no entry here.
const SignalSpec signal_specs[] = {
    {"show", SHOW, F, SLOT(show), rux_marshal_none__none, false, 0, {}},
    {"hide", HIDE, F, SLOT(hide), rux_marshal_none__none, false, 0, {}},
    {"map", MAP, F, SLOT(map), rux_marshal_none__none, false, 0, {}},
    {"unmap", UNMAP, F, SLOT(unmap), rux_marshal_none__none, false, 0, {}},
    {"realize", REALIZE, F, SLOT(realize), rux_marshal_none__none, false, 0, {}},
    {"unrealize", UNREALIZE, F, SLOT(unrealize), rux_marshal_none__none, false, 0, {}},
    {"draw", DRAW, F, SLOT(draw), rux_marshal_none__pointer, false, 1, {POINTER}},
    {"draw_focus", DRAW_FOCUS, F, SLOT(draw_focus), rux_marshal_none__none, false, 0, {}},
    {"draw_default", DRAW_DEFAULT, F, SLOT(draw_default), rux_marshal_none__none, false, 0, {}},
    {"size_request", SIZE_REQUEST, F, SLOT(size_request), rux_marshal_none__pointer, false, 1,
     {POINTER}},
    {"size_allocate", SIZE_ALLOCATE, F, SLOT(size_allocate), rux_marshal_none__pointer, false, 1,
     {POINTER}},
    {"state_changed", STATE_CHANGED, F, SLOT(state_changed), rux_marshal_none__int, false, 1,
     {STATE}},
    {"parent_set", PARENT_SET, F, SLOT(parent_set), rux_marshal_none__pointer, false, 1,
     {OBJECT}},
    {"style_set", STYLE_SET, F, SLOT(style_set), rux_marshal_none__pointer, false, 1, {STYLE}},
    {nullptr, ADD_ACCELERATOR, L, SLOT(add_accelerator), nullptr, false, 0, {}},
    {nullptr, REMOVE_ACCELERATOR, L, SLOT(remove_accelerator), nullptr, false, 0, {}},
    {"grab_focus", GRAB_FOCUS, LA, SLOT(grab_focus), rux_marshal_none__none, false, 0, {}},
    EVENT_SIGNAL("event", EVENT, event),
    EVENT_SIGNAL("button_press_event", BUTTON_PRESS_EVENT, button_press_event),
    EVENT_SIGNAL("button_release_event", BUTTON_RELEASE_EVENT, button_release_event),
    EVENT_SIGNAL("motion_notify_event", MOTION_NOTIFY_EVENT, motion_notify_event),
    EVENT_SIGNAL("delete_event", DELETE_EVENT, delete_event),
    EVENT_SIGNAL("destroy_event", DESTROY_EVENT, destroy_event),
    EVENT_SIGNAL("expose_event", EXPOSE_EVENT, expose_event),
    EVENT_SIGNAL("key_press_event", KEY_PRESS_EVENT, key_press_event),
    EVENT_SIGNAL("key_release_event", KEY_RELEASE_EVENT, key_release_event),
    EVENT_SIGNAL("enter_notify_event", ENTER_NOTIFY_EVENT, enter_notify_event),
    EVENT_SIGNAL("leave_notify_event", LEAVE_NOTIFY_EVENT, leave_notify_event),
    EVENT_SIGNAL("configure_event", CONFIGURE_EVENT, configure_event),
    EVENT_SIGNAL("focus_in_event", FOCUS_IN_EVENT, focus_in_event),
    EVENT_SIGNAL("focus_out_event", FOCUS_OUT_EVENT, focus_out_event),
    EVENT_SIGNAL("map_event", MAP_EVENT, map_event),
    EVENT_SIGNAL("unmap_event", UNMAP_EVENT, unmap_event),
    EVENT_SIGNAL("property_notify_event", PROPERTY_NOTIFY_EVENT, property_notify_event),
    EVENT_SIGNAL("selection_clear_event", SELECTION_CLEAR_EVENT, selection_clear_event),
    EVENT_SIGNAL("selection_request_event", SELECTION_REQUEST_EVENT, selection_request_event),
    EVENT_SIGNAL("selection_notify_event", SELECTION_NOTIFY_EVENT, selection_notify_event),
    {"selection_received", SELECTION_RECEIVED, L, SLOT(selection_received),
     rux_marshal_none__pointer_int, false, 2, {SELECTION, UINT}},
    {"selection_get", SELECTION_GET, L, SLOT(selection_get), rux_marshal_none__pointer_int_int,
     false, 3, {SELECTION, UINT, UINT}},
    EVENT_SIGNAL("proximity_in_event", PROXIMITY_IN_EVENT, proximity_in_event),
    EVENT_SIGNAL("proximity_out_event", PROXIMITY_OUT_EVENT, proximity_out_event),
    {"drag_leave", DRAG_LEAVE, L, SLOT(drag_leave), rux_marshal_none__pointer_int, false, 2,
     {DRAG, UINT}},
    {"drag_begin", DRAG_BEGIN, L, SLOT(drag_begin), rux_marshal_none__pointer, false, 1, {DRAG}},
    {"drag_end", DRAG_END, L, SLOT(drag_end), rux_marshal_none__pointer, false, 1, {DRAG}},
    {"drag_data_delete", DRAG_DATA_DELETE, L, SLOT(drag_data_delete), rux_marshal_none__pointer,
     false, 1, {DRAG}},
    {"drag_motion", DRAG_MOTION, L, SLOT(drag_motion), rux_marshal_bool__pointer_int_int_int,
     true, 4, {DRAG, INT, INT, UINT}},
    {"drag_drop", DRAG_DROP, L, SLOT(drag_drop), rux_marshal_bool__pointer_int_int_int, true, 4,
     {DRAG, INT, INT, UINT}},
    {"drag_data_get", DRAG_DATA_GET, L, SLOT(drag_data_get),
     rux_marshal_none__pointer_pointer_int_int, false, 4, {DRAG, SELECTION, UINT, UINT}},
    {"drag_data_received", DRAG_DATA_RECEIVED, L, SLOT(drag_data_received),
     rux_marshal_none__pointer_int_int_pointer_int_int, false, 6,
     {DRAG, INT, INT, SELECTION, UINT, UINT}},
    EVENT_SIGNAL("visibility_notify_event", VISIBILITY_NOTIFY_EVENT, visibility_notify_event),
    EVENT_SIGNAL("client_event", CLIENT_EVENT, client_event),
    EVENT_SIGNAL("no_expose_event", NO_EXPOSE_EVENT, no_expose_event),
    {"debug_msg", DEBUG_MSG, LA, SLOT(debug_msg), rux_marshal_none__pointer, false, 1, {STRING}},
};

#undef EVENT_SIGNAL
#undef SLOT

// A signal added to the enum without an entry, or an entry without a value, does not compile. The
// check is on the count alone; that no index appears twice has to be seen by eye.
static_assert(sizeof(signal_specs) / sizeof(signal_specs[0]) == LAST_SIGNAL);

ilvouint register_signal(const SignalSpec &spec, RuxType widget_type) {
  // The accelerator groups make these two signals themselves, so just the run type and the offset
  // are taken from the entry. Both calls answer the signal id like the general case.
  if (spec.index == ADD_ACCELERATOR)
    return rux_accel_group_create_add(widget_type, RuxSignalRunType(spec.run), spec.offset);
  if (spec.index == REMOVE_ACCELERATOR)
    return rux_accel_group_create_remove(widget_type, RuxSignalRunType(spec.run), spec.offset);
  // The first nparams entries are filled and the rest stay unset, so the count passed along with
  // the array must be the same nparams.
  RuxType params[6];
  for (ilvouint i = 0; i < spec.nparams; i++) params[i] = param_type(spec.params[i]);
  return rux_signal_newv(spec.name, spec.run, widget_type, spec.offset, spec.marshaller,
                         spec.boolean_result ? RUX_TYPE_BOOL : RUX_TYPE_NONE, spec.nparams,
                         params);
}

// ---------------------------------------------------------------------------
// Object arguments

struct ArgSpec {
  // The part before "::" names the class that owns the argument, the rest is what a caller writes.
  const ilvochar *name;
  ilvouint id;
};

const ArgSpec arg_specs[] = {
    {"RuxWidget::name", ARG_NAME},
    {"RuxWidget::parent", ARG_PARENT},
    {"RuxWidget::x", ARG_X},
    {"RuxWidget::y", ARG_Y},
    {"RuxWidget::width", ARG_WIDTH},
    {"RuxWidget::height", ARG_HEIGHT},
    {"RuxWidget::visible", ARG_VISIBLE},
    {"RuxWidget::sensitive", ARG_SENSITIVE},
    {"RuxWidget::app_paintable", ARG_APP_PAINTABLE},
    {"RuxWidget::can_focus", ARG_CAN_FOCUS},
    {"RuxWidget::has_focus", ARG_HAS_FOCUS},
    {"RuxWidget::can_default", ARG_CAN_DEFAULT},
    {"RuxWidget::has_default", ARG_HAS_DEFAULT},
    {"RuxWidget::receives_default", ARG_RECEIVES_DEFAULT},
    {"RuxWidget::composite_child", ARG_COMPOSITE_CHILD},
    {"RuxWidget::style", ARG_STYLE},
    {"RuxWidget::events", ARG_EVENTS},
    {"RuxWidget::extension_events", ARG_EXTENSION_EVENTS},
};

// Must agree with the value macros in widget_set_arg and widget_get_arg: an id listed as a string
// is read and written there as a string. The default covers the flags from "visible" to
// "composite_child", so a new argument of another type needs a case of its own.
RuxType arg_type(ilvouint id) {
  switch (id) {
    case ARG_NAME: return RUX_TYPE_STRING;
    case ARG_PARENT: return rux_container_get_type();
    case ARG_X:
    case ARG_Y:
    case ARG_WIDTH:
    case ARG_HEIGHT: return RUX_TYPE_INT;
    case ARG_STYLE: return RUX_TYPE_STYLE;
    case ARG_EVENTS:
    case ARG_EXTENSION_EVENTS: return RUX_TYPE_NOX_EVENT_MASK;
    default: return RUX_TYPE_BOOL;
  }
}

// Sets or clears a flag that only affects layout, queueing a resize when
// the flag word changes.
void set_layout_flag(RuxWidget *widget, ilvouint32 flag, bool on) {
  // Comparing the whole word before and after means that setting a flag to the value it already
  // has queues no resize.
  ilvouint32 before = RUX_WIDGET_FLAGS(widget);
  set_flag(widget, flag, on);
  if (RUX_WIDGET_FLAGS(widget) != before) rux_widget_queue_resize(widget);
}

void widget_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  // Read for whatever argument arrives, but just the cases with truth values use it; for the
  // others it has no meaning.
  bool on = RUX_VALUE_BOOL(*arg) != FALSE;
  switch (arg_id) {
    case ARG_NAME: rux_widget_set_name(widget, RUX_VALUE_STRING(*arg)); break;
    case ARG_PARENT:
      // The parent is reached through the container's add and not through rux_widget_set_parent,
      // so that the container knows of its new child.
      container_add(reinterpret_cast<RuxWidget *>(RUX_VALUE_OBJECT(*arg)), widget);
      break;
    // The -2 leaves the other coordinate as it was, so x and y can be set one at a time in either
    // order.
    case ARG_X: rux_widget_set_uposition(widget, RUX_VALUE_INT(*arg), -2); break;
    case ARG_Y: rux_widget_set_uposition(widget, -2, RUX_VALUE_INT(*arg)); break;
    case ARG_WIDTH: rux_widget_set_usize(widget, RUX_VALUE_INT(*arg), -2); break;
    case ARG_HEIGHT: rux_widget_set_usize(widget, -2, RUX_VALUE_INT(*arg)); break;
    case ARG_VISIBLE: on ? rux_widget_show(widget) : rux_widget_hide(widget); break;
    case ARG_SENSITIVE: rux_widget_set_sensitive(widget, on); break;
    case ARG_APP_PAINTABLE: rux_widget_set_app_paintable(widget, on); break;
    case ARG_CAN_FOCUS: set_layout_flag(widget, RUX_CAN_FOCUS, on); break;
    // FALSE is accepted and does nothing: the focus is given up when another widget takes it, not
    // by writing this argument. "has_default" works the same way.
    case ARG_HAS_FOCUS:
      if (on) rux_widget_grab_focus(widget);
      break;
    case ARG_CAN_DEFAULT: set_layout_flag(widget, RUX_CAN_DEFAULT, on); break;
    case ARG_HAS_DEFAULT:
      if (on) rux_widget_grab_default(widget);
      break;
    case ARG_RECEIVES_DEFAULT: set_flag(widget, RUX_RECEIVES_DEFAULT, on); break;
    case ARG_COMPOSITE_CHILD: set_flag(widget, RUX_COMPOSITE_CHILD, on); break;
    case ARG_STYLE:
      rux_widget_set_style(widget, static_cast<RuxStyle *>(RUX_VALUE_BOXED(*arg)));
      break;
    case ARG_EVENTS:
      // rux_widget_set_events refuses a realized or windowless widget with a message; here the
      // same case is passed over quietly, so a list of arguments can hold "events" whatever the
      // widget is.
      if (!RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_NO_WINDOW(widget))
        rux_widget_set_events(widget, NoxEventMask(RUX_VALUE_FLAGS(*arg)));
      break;
    case ARG_EXTENSION_EVENTS:
      rux_widget_set_extension_events(widget, NoxExtensionMode(RUX_VALUE_FLAGS(*arg)));
      break;
    default: break;
  }
}

ilvoint aux_value(RuxWidget *widget, ilvoint16 RuxWidgetAuxInfo::*field) {
  RuxWidgetAuxInfo *aux_info = aux_info_of(widget);
  // Without a record the answer is -1 for sizes too. A record made by forcing just a position
  // holds 0 for them, so a width that is not forced may read as -1 or as 0.
  return aux_info ? aux_info->*field : -1;
}

void widget_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  // Reduces the bit to exactly 1 or 0, whatever its place in the flag word.
  auto flag = [widget](ilvouint32 bit) { return (RUX_WIDGET_FLAGS(widget) & bit) ? 1 : 0; };
  switch (arg_id) {
    // The caller gets a copy to free, and an unnamed widget reads as an empty string rather than
    // as its type name, which rux_widget_get_name would give.
    case ARG_NAME: RUX_VALUE_STRING(*arg) = ilvo_strdup(widget->name ? widget->name : ""); break;
    case ARG_PARENT: RUX_VALUE_OBJECT(*arg) = as_object(widget->parent); break;
    case ARG_X: RUX_VALUE_INT(*arg) = aux_value(widget, &RuxWidgetAuxInfo::x); break;
    case ARG_Y: RUX_VALUE_INT(*arg) = aux_value(widget, &RuxWidgetAuxInfo::y); break;
    case ARG_WIDTH: RUX_VALUE_INT(*arg) = aux_value(widget, &RuxWidgetAuxInfo::width); break;
    case ARG_HEIGHT: RUX_VALUE_INT(*arg) = aux_value(widget, &RuxWidgetAuxInfo::height); break;
    case ARG_VISIBLE: RUX_VALUE_BOOL(*arg) = flag(RUX_VISIBLE); break;
    case ARG_SENSITIVE: RUX_VALUE_BOOL(*arg) = flag(RUX_SENSITIVE); break;
    case ARG_APP_PAINTABLE: RUX_VALUE_BOOL(*arg) = flag(RUX_APP_PAINTABLE); break;
    case ARG_CAN_FOCUS: RUX_VALUE_BOOL(*arg) = flag(RUX_CAN_FOCUS); break;
    case ARG_HAS_FOCUS: RUX_VALUE_BOOL(*arg) = flag(RUX_HAS_FOCUS); break;
    case ARG_CAN_DEFAULT: RUX_VALUE_BOOL(*arg) = flag(RUX_CAN_DEFAULT); break;
    case ARG_HAS_DEFAULT: RUX_VALUE_BOOL(*arg) = flag(RUX_HAS_DEFAULT); break;
    case ARG_RECEIVES_DEFAULT: RUX_VALUE_BOOL(*arg) = flag(RUX_RECEIVES_DEFAULT); break;
    case ARG_COMPOSITE_CHILD: RUX_VALUE_BOOL(*arg) = flag(RUX_COMPOSITE_CHILD); break;
    // The widget's own record, with no reference added; a caller that keeps it must take one.
    case ARG_STYLE: RUX_VALUE_BOXED(*arg) = widget->style; break;
    case ARG_EVENTS: RUX_VALUE_FLAGS(*arg) = stored_word(widget, event_mask_key()); break;
    case ARG_EXTENSION_EVENTS:
      RUX_VALUE_FLAGS(*arg) = stored_word(widget, extension_event_mode_key());
      break;
    // Marks the argument as unanswered, so that the caller does not read a value nobody wrote.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// ---------------------------------------------------------------------------
// The end of a widget

void widget_shutdown(RuxObject *object) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  // Leaving the parent comes first, because unparenting clears the focus, default, redraw and
  // resize entries that name the widget and unrealizes it while the parent link still exists. What
  // follows serves a toplevel, or a widget that is realized in spite of that.
  if (widget->parent) container_remove(widget->parent, widget);
  // The flag is cleared directly, so no "hide" signal goes out for a widget that is being shut
  // down.
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_VISIBLE);
  if (RUX_WIDGET_REALIZED(widget)) rux_widget_unrealize(widget);
  parent_class->shutdown(object);
}

void widget_destroy(RuxObject *object) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  // Grabs and selections name the widget from outside, so they go while it is still a whole widget
  // and before its style is released.
  rux_grab_remove(widget);
  rux_selection_remove_all(widget);
  if (auto *saved = static_cast<RuxStyle *>(
          rux_object_get_data_by_id(object, saved_default_style_key()))) {
    // This key was stored without a destroy function, so its reference has to be dropped by hand.
    rux_object_remove_no_notify_by_id(object, saved_default_style_key());
    rux_style_unref(saved);
  }
  if (widget->style) rux_style_unref(widget->style);
  // The null keeps a second run from releasing the style again, and the style functions above test
  // for it. From here until the finalizer the widget exists without a style.
  widget->style = nullptr;
  parent_class->destroy(object);
}

void widget_finalize(RuxObject *object) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  // The name and the forced geometry last until the final reference is gone, so code that still
  // holds a reference to a destroyed widget can read both.
  ilvo_free(widget->name);
  widget->name = nullptr;
  if (RuxWidgetAuxInfo *aux_info = aux_info_of(widget)) {
    rux_object_remove_no_notify_by_id(object, aux_info_key());
    aux_info_destroy(aux_info);
  }
  free_word(object, event_mask_key());
  free_word(object, extension_event_mode_key());
  parent_class->finalize(object);
}

// ---------------------------------------------------------------------------
// Default handlers of showing, mapping and realizing

void widget_real_show(RuxWidget *widget) {
  if (RUX_WIDGET_VISIBLE(widget)) return;
  RUX_WIDGET_SET_FLAGS(widget, RUX_VISIBLE);
  // A child appears at once when its parent is on the screen; otherwise it carries just the flag.
  // A widget without a parent is not mapped here, so a toplevel class has to do that in its own
  // handler.
  if (widget->parent && RUX_WIDGET_MAPPED(widget->parent)) rux_widget_map(widget);
}

void widget_real_hide(RuxWidget *widget) {
  if (!RUX_WIDGET_VISIBLE(widget)) return;
  // Cleared before the unmapping, so that "unmap" handlers already see the widget as hidden.
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_VISIBLE);
  if (RUX_WIDGET_MAPPED(widget)) rux_widget_unmap(widget);
}

void widget_real_map(RuxWidget *widget) {
  // Mapping needs the window made by realizing; rux_widget_map sees to that before it emits. A
  // second call does nothing.
  if (!RUX_WIDGET_REALIZED(widget) || RUX_WIDGET_MAPPED(widget)) return;
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  if (!RUX_WIDGET_NO_WINDOW(widget)) nox_window_show(widget->window);
}

void widget_real_unmap(RuxWidget *widget) {
  if (!RUX_WIDGET_MAPPED(widget)) return;
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  if (!RUX_WIDGET_NO_WINDOW(widget)) nox_window_hide(widget->window);
}

// Only windowless widgets may rely on it: they draw into the parent's window.
void widget_real_realize(RuxWidget *widget) {
  // A class with a window of its own has to replace this handler and make the window there.
  ilvo_return_if_fail(RUX_WIDGET_NO_WINDOW (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  if (widget->parent) {
    widget->window = rux_widget_get_parent_window(widget);
    // This reference is the one widget_real_unrealize gives back for a windowless widget. The
    // window itself stays with its owner.
    if (widget->window) nox_window_ref(widget->window);
  }
  // Attaching needs a window, and a widget without a parent has none here. The unrealize handler
  // tests the window in the same way, so attaching and detaching stay in pairs.
  if (widget->window) rux_widget_attach_style(widget);
}

void unrealize_child(RuxWidget *child, ilvopointer) { rux_widget_unrealize(child); }

// The children go before the container's own window, internal children
// included, so that none keeps the realized flag with its window gone.
void widget_real_unrealize(RuxWidget *widget) {
  if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_NO_WINDOW(widget))
    nox_window_hide(widget->window);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  if (is_container(widget)) container_forall(widget, unrealize_child, nullptr);
  if (widget->window) {
    // Goes before the window is released, while the style and the window it was attached for are
    // both still there.
    rux_style_detach(widget->style);
    if (RUX_WIDGET_NO_WINDOW(widget)) {
      nox_window_unref(widget->window);
    } else {
      // The user data is how a window leads back to its widget; cleared first, the window names no
      // widget while it is destroyed.
      nox_window_set_user_data(widget->window, nullptr);
      nox_window_destroy(widget->window);
    }
  }
  // Both kinds of window end as null, so that later tests on widget->window, as in
  // set_style_internal, don't meet a window that is gone.
  widget->window = nullptr;
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_REALIZED);
}

// The stored shape goes to the new window.
void apply_shape(RuxWidget *widget) {
  // A mask may be set before there is a window; rux_widget_shape_combine_mask then just stores it,
  // and this step, run after the "realize" signal, puts it on the window.
  if (!RUX_WIDGET_HAS_SHAPE_MASK(widget) || !widget->window) return;
  auto *shape = static_cast<RuxWidgetShapeInfo *>(
      rux_object_get_data(as_object(widget), RUX_WIDGET_KEY_SHAPE_INFO));
  if (shape)
    nox_window_shape_combine_mask(widget->window, shape->shape_mask, shape->offset_x,
                                  shape->offset_y);
}

void apply_extension_events(RuxWidget *widget) {
  if (RUX_WIDGET_NO_WINDOW(widget) || !widget->window) return;
  // A mode of 0, stored or missing, asks for nothing. The ordinary event mask goes along, so it
  // has to be set before the widget is realized to count here.
  ilvoint mode = stored_word(widget, extension_event_mode_key());
  if (mode)
    nox_input_set_extension_events(widget->window, stored_word(widget, event_mask_key()),
                                   NoxExtensionMode(mode));
}

// ---------------------------------------------------------------------------
// Default handlers of sizing and drawing

// The signal passes the widget's own requisition, which stays as it was.
void widget_real_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  *requisition = widget->requisition;
}

void widget_real_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  // The allocation is taken before anything is realized, so a later realize handler can make its
  // window from it. A windowless widget has no window to move: its allocation is a place in the
  // window it borrows.
  widget->allocation = *allocation;
  if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_NO_WINDOW(widget))
    nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
}

// Turns the area into a synthetic expose of the widget's window.
void widget_real_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  NoxEvent event = {};
  event.expose.type = NOX_EXPOSE;
  // A handler of the event might unrealize the widget and so drop its window. The reference keeps
  // the window for the length of the event, and it is released through the event's own pointer, as
  // widget->window may have changed by then.
  event.expose.window = nox_window_ref(widget->window);
  // Marks the event as made by the program and not sent by the window system.
  event.expose.send_event = TRUE;
  event.expose.area = *area;
  event.expose.count = 0;
  rux_widget_event(widget, &event);
  nox_window_unref(event.expose.window);
}

// ---------------------------------------------------------------------------
// The redraw queue
//
// Each queued widget keeps its pending areas, newest first, under
// "rux-draw-data".  Areas with a window are in that window's coordinates;
// one of 0 x 0 without a window stands for the whole widget.  Records and
// their list nodes are recycled through a free list and never freed.

struct DrawData {
  ilvoint x;
  ilvoint y;
  ilvoint width;
  ilvoint height;
  // The window whose coordinates x and y are in until pass 1 has run; that pass clears it once the
  // area is in the widget's space. No reference is held.
  NoxWindow *window;
};

// Set up for allocation alone, which fits records that are recycled and not given back.
IlvoMemChunk *draw_data_mem_chunk = nullptr;
// Its nodes still carry their records, so taking one gives both without an allocation.
IlvoSList *draw_data_free_list = nullptr;
// Holds no references: unrealizing or unparenting a widget takes it off. As long as the queue is
// not empty, an idle handler is already waiting, which is why queue_draw_data adds one just for
// the first widget.
IlvoSList *redraw_queue = nullptr;

IlvoQuark draw_data_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_DRAW_DATA);
}
// The lists being merged and drawn live under this second key, so areas that a draw handler queues
// go into a fresh list and are not mixed with those in work.
IlvoQuark draw_data_tmp_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_DRAW_DATA_TMP);
}

DrawData *draw_data(IlvoSList *node) { return static_cast<DrawData *>(node->data); }

IlvoSList *draw_list(RuxWidget *widget, IlvoQuark key) {
  return static_cast<IlvoSList *>(rux_object_get_data_by_id(as_object(widget), key));
}

void set_draw_list(RuxWidget *widget, IlvoQuark key, IlvoSList *list) {
  // An empty list removes the key instead of storing null. Removal without notice suits both
  // cases, as the old nodes have by then been handed on or recycled.
  if (list)
    rux_object_set_data_by_id(as_object(widget), key, list);
  else
    rux_object_remove_no_notify_by_id(as_object(widget), key);
}

// A node with its record, from the free list when it has one.
IlvoSList *take_draw_node() {
  if (IlvoSList *node = draw_data_free_list) {
    draw_data_free_list = node->next;
    // The link still leads into the free list; left in place, the rest of the free list would hang
    // on to the widget's areas.
    node->next = nullptr;
    return node;
  }
  if (!draw_data_mem_chunk)
    draw_data_mem_chunk = ilvo_mem_chunk_new("RuxDrawData mem chunks (64)", sizeof(DrawData),
                                             64 * sizeof(DrawData), ILVO_ALLOC_ONLY);
  IlvoSList *node = ilvo_slist_alloc();
  // Node and record are joined for good: later users overwrite the record's fields and leave the
  // data pointer as it is.
  node->data = ilvo_mem_chunk_alloc(draw_data_mem_chunk);
  return node;
}

void release_draw_list(IlvoSList *list) {
  // The list goes in front of the free list, found by walking to its end, so the cost grows with
  // the list that is released.
  if (list) draw_data_free_list = ilvo_slist_concat(list, draw_data_free_list);
}

ilvoint redraw_idle(ilvopointer);

void queue_draw_data(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                     NoxWindow *window) {
  ilvo_return_if_fail(widget != NULL);
  // A size of 0 leaves nothing to draw, while a negative one asks for the whole widget, so the two
  // must not be confused by callers that clip.
  if (width == 0 || height == 0 || !RUX_WIDGET_DRAWABLE(widget)) return;

  // rux_widget_queue_draw passes -1 x -1 without a window, which is stored as 0 x 0 and so becomes
  // the mark for the whole widget. A plain 0 from a caller can't be mistaken for it, since the
  // line above has turned it away.
  bool whole = width < 0 || height < 0;
  IlvoSList *node = take_draw_node();
  *draw_data(node) = {x, y, whole ? 0 : width, whole ? 0 : height, window};

  IlvoSList *list = draw_list(widget, draw_data_key());
  if (whole) {
    // A whole redraw covers the older areas, so their nodes go back to the free list and this one
    // stands alone.
    release_draw_list(list);
    list = nullptr;
  }
  node->next = list;

  // The flag says that the widget is on the queue already, so it is listed once however many areas
  // it gathers. The idle handler has to be added before the prepend, while an empty queue can
  // still be seen.
  if (!RUX_CONTAINER_REDRAW_PENDING(widget)) {
    RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_REDRAW_PENDING);
    if (!redraw_queue) rux_idle_add_priority(RUX_PRIORITY_REDRAW, redraw_idle, nullptr);
    redraw_queue = ilvo_slist_prepend(redraw_queue, widget);
  }
  set_draw_list(widget, draw_data_key(), node);
}

// The message names the flag as its users know it.
#define RUX_WIDGET_REDRAW_PENDING(widget) RUX_CONTAINER_REDRAW_PENDING(widget)

void redraw_queue_remove(RuxWidget *widget) {
  // Callers test the flag first; a widget that is not queued here would be a mistake in their
  // bookkeeping.
  ilvo_return_if_fail(RUX_WIDGET_REDRAW_PENDING (widget));
  redraw_queue = ilvo_slist_remove(redraw_queue, widget);
  // The areas are recycled before their key is cleared, because the key is the one way to reach
  // them. The flag goes last, and from then on the widget can be queued anew.
  release_draw_list(draw_list(widget, draw_data_key()));
  set_draw_list(widget, draw_data_key(), nullptr);
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_REDRAW_PENDING);
}

#undef RUX_WIDGET_REDRAW_PENDING

// Neither the widget nor an ancestor asked to be left undrawn, and its
// window is on the screen.
bool may_queue_draw(RuxWidget *widget) {
  if (!widget->window || !nox_window_is_viewable(widget->window)) return false;
  // One offscreen ancestor is enough to refuse, so a subtree is kept from drawing by marking its
  // top.
  for (RuxWidget *w = widget; w; w = w->parent)
    if (RUX_WIDGET_IS_OFFSCREEN(w)) return false;
  return true;
}

// Cuts a span at 0 and at the limit.
void clip_span(ilvoint &start, ilvoint &length, ilvoint limit) {
  // A start of -3 with length 10 and limit 5 becomes start 0, length 7, then length 5. A length of
  // 2 at -3 lies wholly before 0 and ends as 0, and so does a span that starts at or past the
  // limit.
  if (start < 0) {
    length = length > -start ? length + start : 0;
    start = 0;
  }
  if (start + length > limit) length = limit > start ? limit - start : 0;
}

void shift(DrawData &area, ilvoint dx, ilvoint dy, ilvoint *x_off, ilvoint *y_off) {
  area.x += dx;
  area.y += dy;
  // The two offsets come together or not at all, so testing the first one is enough.
  if (x_off) {
    *x_off += dx;
    *y_off += dy;
  }
}

// Brings an area in the window's coordinates up the window chain into the
// widget's window, clipped to each window on the way; false when the chain
// does not lead there.  The offsets, when given, add up the translation.
bool clip_to_widget(RuxWidget *widget, NoxWindow *window, DrawData &area, ilvoint *x_off,
                    ilvoint *y_off) {
  // An area at x 5, 20 wide, in a window placed at x 10 of a parent window 25 wide moves to x 15
  // and is cut to width 10. The loop repeats this until it reaches the widget's own window; if it
  // starts there, nothing is cut.
  while (window && window != widget->window) {
    ilvoint wx, wy, pw, ph;
    nox_window_get_position(window, &wx, &wy);
    shift(area, wx, wy, x_off, y_off);
    window = nox_window_get_parent(window);
    // The top of the window chain was passed without meeting the widget's window. The area has
    // been moved by then, so a caller has to undo it through the offsets.
    if (!window) return false;
    nox_window_get_size(window, &pw, &ph);
    clip_span(area.x, area.width, pw);
    clip_span(area.y, area.height, ph);
  }
  if (!window) return false;
  // A widget's window need not lie at the corner of its allocation. With the window at 12, 8 and
  // the allocation at 10, 5, the area moves by 2, 3 into widget space. A toplevel's window is left
  // out, having no parent window to be placed in.
  if (!RUX_WIDGET_NO_WINDOW(widget) && nox_window_get_toplevel(window) != window) {
    ilvoint wx, wy;
    nox_window_get_position(window, &wx, &wy);
    shift(area, wx - widget->allocation.x, wy - widget->allocation.y, x_off, y_off);
  }
  return true;
}

// A becomes the bounding box of both unless they are apart; touching
// areas merge.
bool merge_into(DrawData &a, const DrawData &b) {
  // The far edges are worked out before A changes, because its x and y are overwritten before the
  // new size is taken. With A from 0 to 10, an area starting at 10 merges and one at 11 does not.
  // Two 10 x 10 areas that meet at a corner become 20 x 20, more than either covered.
  ilvoint a_right = a.x + a.width, b_right = b.x + b.width;
  ilvoint a_bottom = a.y + a.height, b_bottom = b.y + b.height;
  if (b.x > a_right || a.x > b_right || b.y > a_bottom || a.y > b_bottom) return false;
  a.x = std::min(a.x, b.x);
  a.y = std::min(a.y, b.y);
  a.width = std::max(a_right, b_right) - a.x;
  a.height = std::max(a_bottom, b_bottom) - a.y;
  return true;
}

void whole_widget(RuxWidget *widget, DrawData &area) {
  // With its own window the widget begins at 0, 0; without one it begins where its allocation lies
  // in the borrowed window.
  bool own = !RUX_WIDGET_NO_WINDOW(widget);
  area.x = own ? 0 : widget->allocation.x;
  area.y = own ? 0 : widget->allocation.y;
  area.width = widget->allocation.width;
  area.height = widget->allocation.height;
}

// Pass 1: every area into its widget's space.
void take_pending_areas(RuxWidget *widget) {
  IlvoSList *list = draw_list(widget, draw_data_key());
  // The areas change from the pending key to the working key, and the flag is cleared with them. A
  // draw handler that queues this widget again therefore puts it on the new queue.
  set_draw_list(widget, draw_data_key(), nullptr);
  set_draw_list(widget, draw_data_tmp_key(), list);
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_REDRAW_PENDING);
  for (IlvoSList *node = list; node; node = node->next) {
    DrawData &area = *draw_data(node);
    if (area.window) {
      clip_to_widget(widget, area.window, area, nullptr, nullptr);
      // From here the coordinates are in the widget's space, and no later pass looks at the
      // window.
      area.window = nullptr;
    } else if (area.width == 0 && area.height == 0) {
      // This gives the mark its real size just before drawing, so an allocation that arrived after
      // the queueing is the one that counts.
      whole_widget(widget, area);
    }
  }
}

bool absorbed_by(IlvoSList *candidates, const DrawData &area) {
  // The first candidate that touches the area grows to hold it, and the search ends. The grown
  // candidate is not compared with the rest here; it gets its own turn when the merging reaches
  // it.
  for (IlvoSList *node = candidates; node; node = node->next)
    if (merge_into(*draw_data(node), area)) return true;
  return false;
}

// Pass 2 for one area of W: true when a later area of W or an area of a
// queued ancestor took it over.  Otherwise the area ends clipped to what
// the window chain shows of it.
bool merge_upwards(RuxWidget *widget, IlvoSList *node) {
  DrawData &area = *draw_data(node);
  // The sum of the moves made while climbing, needed to bring the area back if nobody takes it.
  ilvoint x_off = 0, y_off = 0;
  RuxWidget *level = widget;
  // Just the areas after this one are tried. An area then never merges into one already passed
  // over, and two areas can't each vanish into the other.
  IlvoSList *candidates = node->next;
  while (level) {
    if (absorbed_by(candidates, area)) return true;
    RuxWidget *parent = level->parent;
    // A level that shares its parent's window also shares its coordinates, so the area can be
    // compared with the parent's list as it is.
    if (parent && parent->window != level->window) {
      if (!RUX_WIDGET_NO_WINDOW(level)) {
        ilvoint px, py;
        nox_window_get_position(level->window, &px, &py);
        // Undoes the last step of clip_to_widget: the area goes from the level's own space back
        // into its window's coordinates, from where the window chain can be climbed.
        shift(area, -(px - level->allocation.x), -(py - level->allocation.y), &x_off, &y_off);
      }
      // If the level's window does not lead to the parent's, no ancestor can be compared and the
      // area stays with its widget.
      if (!clip_to_widget(parent, level->window, area, &x_off, &y_off)) break;
    }
    level = parent;
    // An ancestor has areas under this key just when it was queued too; for the others the list is
    // empty and the climb goes on.
    candidates = level ? draw_list(level, draw_data_tmp_key()) : nullptr;
  }
  // The moves are taken back but the clipping stays. An area at x -15, 30 wide, moved by 10 lies
  // at -5 and is cut to start 0, width 25; taken back by 10 it starts at -10, so the 5 hidden
  // columns are gone.
  area.x -= x_off;
  area.y -= y_off;
  return false;
}

void merge_areas(RuxWidget *widget) {
  IlvoSList *head = draw_list(widget, draw_data_tmp_key());
  // Walking by the address of each link lets the first node and the later ones be taken out in the
  // same way. The link is moved on before node->next is overwritten for the free list.
  for (IlvoSList **link = &head; *link;) {
    IlvoSList *node = *link;
    if (merge_upwards(widget, node)) {
      *link = node->next;
      node->next = draw_data_free_list;
      draw_data_free_list = node;
    } else {
      link = &node->next;
    }
  }
  // The first node may have been taken out, and the key would then lead into the free list.
  // Descendants merged later also read this list, and so must find the new head.
  set_draw_list(widget, draw_data_tmp_key(), head);
}

// Pass 3; a widget destroyed by an earlier draw is skipped.
void draw_areas(RuxWidget *widget) {
  IlvoSList *list = draw_list(widget, draw_data_tmp_key());
  // The list leaves the widget before the first draw, so a handler that runs now can't reach areas
  // that are still being walked.
  set_draw_list(widget, draw_data_tmp_key(), nullptr);
  for (IlvoSList *node = list; node && !RUX_OBJECT_DESTROYED(widget); node = node->next) {
    const DrawData &area = *draw_data(node);
    // Clipping may have left nothing of an area; such records are passed over rather than sent out
    // as empty draws.
    if (area.width <= 0 || area.height <= 0) continue;
    NoxRectangle rectangle = {ilvoint16(area.x), ilvoint16(area.y), ilvouint16(area.width),
                              ilvouint16(area.height)};
    rux_widget_draw(widget, &rectangle);
  }
  // Reached also when a handler destroyed the widget half way, so the nodes that were not drawn
  // are recycled too.
  release_draw_list(list);
}

// Holds a reference on each widget it took off the queue until it has
// drawn it, since a draw may destroy other queued widgets.
ilvoint redraw_idle(ilvopointer) {
  RuxGlobalLock lock;
  // The queue is taken over and emptied first. A widget queued by one of the draws below meets an
  // empty queue and so adds a new idle handler for the next round.
  IlvoSList *queue = redraw_queue;
  redraw_queue = nullptr;
  for (IlvoSList *node = queue; node; node = node->next) {
    rux_widget_ref(static_cast<RuxWidget *>(node->data));
    take_pending_areas(static_cast<RuxWidget *>(node->data));
  }
  // This pass waits until each widget's areas are in place, since a merge looks into the lists of
  // ancestors anywhere in the queue. Drawing waits in turn for the merging, or an area might be
  // drawn that an ancestor is about to cover.
  for (IlvoSList *node = queue; node; node = node->next)
    merge_areas(static_cast<RuxWidget *>(node->data));
  for (IlvoSList *node = queue; node; node = node->next)
    draw_areas(static_cast<RuxWidget *>(node->data));
  for (IlvoSList *node = queue; node; node = node->next)
    rux_widget_unref(static_cast<RuxWidget *>(node->data));
  ilvo_slist_free(queue);
  // Ends this idle handler; queue_draw_data adds another when it is needed.
  return FALSE;
}

// ---------------------------------------------------------------------------
// Class and instance

void widget_real_debug_msg(RuxWidget *, const ilvochar *string) {
  std::fprintf(stderr, "Rux-DEBUG: %s\n", string);
}

void widget_class_init(ilvopointer klass) {
  // The class record begins with the object part, so the same pointer serves for both views.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_OBJECT));

  for (const ArgSpec &spec : arg_specs)
    rux_object_add_arg_type(spec.name, arg_type(spec.id), RUX_ARG_READWRITE, spec.id);
  // The table's order gives the order of registration, while each id is stored under the enum's
  // index. The whole array has to be filled before it is handed to the object class below.
  for (const SignalSpec &spec : signal_specs)
    widget_signals[spec.index] = register_signal(spec, object_class->type);
  rux_object_class_add_signals(object_class, widget_signals, LAST_SIGNAL);

  object_class->set_arg = widget_set_arg;
  object_class->get_arg = widget_get_arg;
  object_class->shutdown = widget_shutdown;
  object_class->destroy = widget_destroy;
  object_class->finalize = widget_finalize;

  widget_class->activate_signal = 0;
  widget_class->set_scroll_adjustments_signal = 0;
  widget_class->show = widget_real_show;
  // By default "all" means the widget alone; a class with children has to put in a function that
  // visits them.
  widget_class->show_all = rux_widget_show;
  widget_class->hide = widget_real_hide;
  widget_class->hide_all = rux_widget_hide;
  widget_class->map = widget_real_map;
  widget_class->unmap = widget_real_unmap;
  widget_class->realize = widget_real_realize;
  widget_class->unrealize = widget_real_unrealize;
  widget_class->draw = widget_real_draw;
  widget_class->size_request = widget_real_size_request;
  widget_class->size_allocate = widget_real_size_allocate;
  widget_class->style_set = style_set_background;
  widget_class->grab_focus = rux_widget_real_grab_focus;
  widget_class->debug_msg = widget_real_debug_msg;
  // The four selection events are answered by the selection code for every widget, unless a
  // subclass puts its own handler in.
  widget_class->property_notify_event = rux_selection_property_notify;
  widget_class->selection_clear_event = rux_selection_clear;
  widget_class->selection_request_event = rux_selection_request;
  widget_class->selection_notify_event = rux_selection_notify;
  // Fills in the remaining accelerator parts and is given a record whose other handlers are
  // already set.
  rux_widget_accel_class_init(widget_class);
}

RuxStyle *style_for_new_widget() {
  // The answer is borrowed from the stack or from the default; widget_init adds the reference that
  // the widget keeps.
  if (style_stack) return static_cast<RuxStyle *>(style_stack->data);
  return rux_widget_get_default_style();
}

void widget_init(ilvopointer instance, ilvopointer) {
  auto *widget = static_cast<RuxWidget *>(instance);
  widget->private_flags = 0;
  widget->state = RUX_STATE_NORMAL;
  widget->saved_state = RUX_STATE_NORMAL;
  widget->name = nullptr;
  widget->requisition = {0, 0};
  // The size of 1 x 1 is also what rux_widget_unparent puts back, so a widget looks the same
  // before its first parent and between two parents.
  widget->allocation = {-1, -1, 1, 1};
  widget->window = nullptr;
  widget->parent = nullptr;

  // A new widget has no parent that could switch it off, so both sensitivity flags start set.
  RUX_WIDGET_SET_FLAGS(widget, RUX_SENSITIVE | RUX_PARENT_SENSITIVE);
  if (composite_child_count > 0) RUX_WIDGET_SET_FLAGS(widget, RUX_COMPOSITE_CHILD);

  // Set directly and without a signal. The first "style_set" comes later, when a style is looked
  // up or set, and then passes no previous style even though this one was in place.
  widget->style = rux_style_ref(style_for_new_widget());
  take_pushed_colormap_and_visual(widget);
}

// Moves a widget's windows under the window W: its own window is
// reparented; a borrowed one is replaced by W, down through a container's
// children.
void move_windows(RuxWidget *widget, NoxWindow *window);

void reparent_container_child(RuxWidget *child, ilvopointer client_data) {
  ilvo_return_if_fail(client_data != NULL);
  move_windows(child, static_cast<NoxWindow *>(client_data));
}

void move_windows(RuxWidget *widget, NoxWindow *window) {
  if (!RUX_WIDGET_NO_WINDOW(widget)) {
    // Windows inside this one travel with it, so there is no descent. The position 0, 0 holds
    // until the next allocation moves the window.
    nox_window_reparent(widget->window, window, 0, 0);
    return;
  }
  // A borrowed window was referenced when the widget was realized, so the old reference is given
  // back and one on the new window taken. The children of such a container may borrow the same
  // window, hence the descent.
  if (widget->window) nox_window_unref(widget->window);
  widget->window = window ? nox_window_ref(window) : nullptr;
  if (is_container(widget) && window) container_forall(widget, reparent_container_child, window);
}

}  // namespace

RuxType rux_widget_get_type(void) {
  // The type is registered on the first call and the id kept; 0 stands for not registered yet.
  static RuxType widget_type = 0;
  if (!widget_type) {
    RuxTypeInfo widget_info = {};
    widget_info.type_name = "RuxWidget";
    widget_info.object_size = sizeof(RuxWidget);
    widget_info.class_size = sizeof(RuxWidgetClass);
    widget_info.class_init_func = widget_class_init;
    widget_info.object_init_func = widget_init;
    widget_type = rux_type_unique(RUX_TYPE_OBJECT, &widget_info);
  }
  return widget_type;
}

RuxWidget *rux_widget_new(RuxType widget_type, const ilvochar *first_arg_name, ...) {
  ilvo_return_val_if_fail(rux_type_is_a (widget_type, RUX_TYPE_WIDGET), NULL);
  // The initialiser has run when this returns, so the pushed style, colour map and visual are
  // already in place and the arguments below can replace them.
  auto *object = static_cast<RuxObject *>(rux_type_new(widget_type));
  if (first_arg_name) {
    IlvoSList *arg_list;
    IlvoSList *info_list;
    va_list var_args;
    va_start(var_args, first_arg_name);
    // Collects the whole list before anything is set. On an error none of the arguments is
    // applied, but the widget is still constructed and returned.
    ilvochar *error =
        rux_object_args_collect(widget_type, &arg_list, &info_list, first_arg_name, var_args);
    va_end(var_args);
    if (error) {
      ilvo_warning("rux_widget_new(): %s", error);
      ilvo_free(error);
    } else {
      // The two lists run in step, one value with one description. The arguments are set in the
      // order given, so a "parent" early in the list joins the container before the later ones are
      // applied.
      for (IlvoSList *arg = arg_list, *info = info_list; arg; arg = arg->next, info = info->next)
        rux_object_arg_set(object, static_cast<RuxArg *>(arg->data),
                           static_cast<RuxArgInfo *>(info->data));
      rux_args_collect_cleanup(arg_list, info_list);
    }
  }
  // A "parent" argument may have constructed the object already, in container_add.
  if (!RUX_OBJECT_CONSTRUCTED(object)) rux_object_default_construct(object);
  return reinterpret_cast<RuxWidget *>(object);
}

RuxWidget *rux_widget_newv(RuxType type, ilvouint n_args, RuxArg *args) {
  ilvo_return_val_if_fail(rux_type_is_a (type, RUX_TYPE_WIDGET), NULL);
  return reinterpret_cast<RuxWidget *>(rux_object_newv(type, n_args, args));
}

void rux_widget_get(RuxWidget *widget, RuxArg *arg) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(arg != NULL);
  rux_object_getv(as_object(widget), 1, arg);
}

void rux_widget_getv(RuxWidget *widget, ilvouint n_args, RuxArg *args) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  rux_object_getv(as_object(widget), n_args, args);
}

void rux_widget_set(RuxWidget *widget, const ilvochar *first_arg_name, ...) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  IlvoSList *arg_list;
  IlvoSList *info_list;
  va_list var_args;
  va_start(var_args, first_arg_name);
  // The object's own type is used, so arguments that a subclass added are found as well. On an
  // error nothing has been set.
  ilvochar *error = rux_object_args_collect(RUX_OBJECT_TYPE(widget), &arg_list, &info_list,
                                            first_arg_name, var_args);
  va_end(var_args);
  if (error) {
    ilvo_warning("rux_widget_set(): %s", error);
    ilvo_free(error);
    return;
  }
  for (IlvoSList *arg = arg_list, *info = info_list; arg; arg = arg->next, info = info->next)
    rux_object_arg_set(as_object(widget), static_cast<RuxArg *>(arg->data),
                       static_cast<RuxArgInfo *>(info->data));
  rux_args_collect_cleanup(arg_list, info_list);
}

void rux_widget_setv(RuxWidget *widget, ilvouint n_args, RuxArg *args) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  rux_object_setv(as_object(widget), n_args, args);
}

void rux_widget_ref(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  rux_object_ref(as_object(widget));
}

void rux_widget_unref(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  rux_object_unref(as_object(widget));
}

void rux_widget_destroy(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  // The three steps of the end expect a widget whose construction was finished; a half-made one is
  // refused.
  ilvo_return_if_fail(RUX_OBJECT_CONSTRUCTED (widget));
  rux_object_destroy(as_object(widget));
}

// The widget keeps its one reference on the record it draws with, which
// may be a copy made for the window's colour map or depth: the style's list
// of records keeps only the reference each was made with.
void rux_widget_attach_style(RuxWidget *widget) {
  // After this call widget->style may be a different record, so a style pointer read earlier may
  // no longer be the one the widget draws with.
  RuxStyle *attached = rux_style_attach(widget->style, widget->window);
  if (!attached || attached == widget->style) return;
  rux_style_ref(attached);
  rux_style_unref(widget->style);
  widget->style = attached;
}

void rux_widget_destroyed(RuxWidget *, RuxWidget **widget_pointer) {
  // Has the form of a handler for the "destroy" signal: the data is the address of the caller's
  // own pointer, which is set to null so that it does not outlive the widget.
  if (widget_pointer) *widget_pointer = nullptr;
}

void rux_widget_set_parent(RuxWidget *widget, RuxWidget *parent) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(widget->parent == NULL);
  ilvo_return_if_fail(!RUX_WIDGET_TOPLEVEL (widget));
  ilvo_return_if_fail(parent != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (parent));
  ilvo_return_if_fail(widget != parent);

  // The parent's reference is taken before the floating one of a new widget is sunk. The other way
  // round the count could reach 0 in between. rux_widget_unparent gives this reference back.
  rux_widget_ref(widget);
  rux_object_sink(as_object(widget));
  // Set before the inheriting, because the resource style lookup in it builds the widget's path
  // through this link.
  widget->parent = parent;
  inherit_from_parent(widget, parent);
  rux_signal_emit(as_object(widget), widget_signals[PARENT_SET], NULL);
}

void rux_widget_unparent(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  RuxWidget *parent = widget->parent;
  if (!parent) return;

  // The toplevel and the parent are both noted while the links are whole; the window found here is
  // the one whose focus and default may name the widget or something inside it.
  RuxWidget *toplevel = toplevel_of(widget);
  container_forget_focus_child(parent, widget);
  window_forget_focus_within(toplevel, widget);
  window_forget_default_within(toplevel, widget);
  // The queue and the resize lists hold plain pointers, so the widget has to be off them before
  // the last line can free it.
  if (RUX_CONTAINER_REDRAW_PENDING(widget)) redraw_queue_remove(widget);
  clear_own_resize_widgets(widget);
  leave_ancestors_resize_lists(parent, widget);
  // The parent repaints the place the widget leaves. The old allocation is used here, so this must
  // come before the size is set back to 1 x 1.
  if (RUX_WIDGET_DRAWABLE(parent) && !RUX_WIDGET_IS_OFFSCREEN(widget))
    rux_widget_queue_clear_area(parent, widget->allocation.x, widget->allocation.y,
                                widget->allocation.width, widget->allocation.height);

  // A later parent must allocate the widget anew.
  widget->allocation.width = 1;
  widget->allocation.height = 1;

  // During a move between two realized parents the windows are kept; rux_widget_reparent hangs
  // them under the new parent afterwards.
  if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_IN_REPARENT(widget)) rux_widget_unrealize(widget);
  widget->parent = nullptr;
  // A stored parent window belonged to the old parent. With it gone, the next parent's own window
  // is used unless another one is set.
  rux_widget_set_parent_window(widget, nullptr);
  // The old parent is passed, whereas rux_widget_set_parent passes null; a handler tells joining
  // and leaving apart by that.
  rux_signal_emit(as_object(widget), widget_signals[PARENT_SET], parent);
  // Gives back the reference taken when the parent was set. It may be the last one, so nothing may
  // touch the widget after this.
  rux_widget_unref(widget);
}

void rux_widget_reparent(RuxWidget *widget, RuxWidget *new_parent) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(new_parent != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (new_parent));
  ilvo_return_if_fail(widget->parent != NULL);
  // Without this the widget would be taken out and added again for nothing, losing its place among
  // its siblings.
  if (widget->parent == new_parent) return;

  // With both sides realized the windows are kept and moved below.
  if (RUX_WIDGET_REALIZED(widget) && RUX_WIDGET_REALIZED(new_parent))
    RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_IN_REPARENT);

  // Removal drops the old parent's reference, which may be the only one; this one carries the
  // widget over to the new parent.
  rux_widget_ref(widget);
  container_remove(widget->parent, widget);
  container_add(new_parent, widget);
  rux_widget_unref(widget);

  if (RUX_WIDGET_IN_REPARENT(widget)) {
    RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_IN_REPARENT);
    // Leaving the old parent cleared the stored parent window, so this finds the new parent's
    // window, or one that joining the new parent has set.
    move_windows(widget, rux_widget_get_parent_window(widget));
  }
}

// ---------------------------------------------------------------------------
// Showing, mapping and realizing

#define RUX_RETURN_IF_NOT_WIDGET(widget) \
  ilvo_return_if_fail(widget != NULL);   \
  ilvo_return_if_fail(RUX_IS_WIDGET (widget))

void rux_widget_show(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // A widget that is visible already sends no signal and queues no resize, so handlers see real
  // changes.
  if (RUX_WIDGET_VISIBLE(widget)) return;
  rux_widget_queue_resize(widget);
  rux_signal_emit(as_object(widget), widget_signals[SHOW]);
}

namespace {

void show_now_stop(RuxObject *, ilvopointer data) { *static_cast<bool *>(data) = true; }

ilvoint show_now_mapped(RuxObject *, NoxEvent *, ilvopointer data) {
  *static_cast<bool *>(data) = true;
  // Leaves the event unhandled, so that the widget's other handlers still receive it.
  return FALSE;
}

}  // namespace

// The wait also ends when the widget is hidden or destroyed before its
// window was mapped, and every handler goes on each way out.
void rux_widget_show_now(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Just a toplevel that is not yet on the screen has a map event to wait for; in the other cases
  // waiting could go on without end.
  if (RUX_WIDGET_MAPPED(widget) || !RUX_WIDGET_TOPLEVEL(widget)) {
    rux_widget_show(widget);
    return;
  }
  // The three handlers point at this local variable, so they must all be gone before the function
  // returns.
  bool done = false;
  RuxObject *object = as_object(widget);
  // Keeps the record readable for the tests in the loop, even if a handler destroys the widget
  // while it waits.
  rux_widget_ref(widget);
  const ilvouint handlers[] = {
      rux_signal_connect(object, "map_event", RUX_SIGNAL_FUNC(show_now_mapped), &done),
      rux_signal_connect(object, "hide", RUX_SIGNAL_FUNC(show_now_stop), &done),
      rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(show_now_stop), &done)};
  rux_widget_show(widget);
  // Each turn handles events and may run any handler of the program. The flag ends the wait on
  // mapping, hiding or destruction; the two tests beside it also catch a widget that was hidden or
  // destroyed before the loop began.
  while (!done && !RUX_OBJECT_DESTROYED(widget) && RUX_WIDGET_VISIBLE(widget))
    rux_main_iteration();
  for (ilvouint handler : handlers)
    if (rux_signal_handler_pending_by_id(object, handler, TRUE))
      rux_signal_disconnect(object, handler);
  rux_widget_unref(widget);
}

void rux_widget_hide(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (!RUX_WIDGET_VISIBLE(widget)) return;
  rux_signal_emit(as_object(widget), widget_signals[HIDE]);
  // The resize comes after the signal, so that the parent lays out again with the widget already
  // out of sight.
  rux_widget_queue_resize(widget);
}

ilvoint rux_widget_hide_on_delete(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  rux_widget_hide(widget);
  // The TRUE tells the sender of the "delete_event" that it has been dealt with, so the window is
  // kept hidden and can be shown again.
  return TRUE;
}

void rux_widget_show_all(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  auto *klass = RUX_WIDGET_CLASS(RUX_OBJECT(widget)->klass);
  // Goes straight through the class record, as there is no signal of this kind; a class that
  // clears the field turns the call into nothing.
  if (klass->show_all) klass->show_all(widget);
}

void rux_widget_hide_all(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  auto *klass = RUX_WIDGET_CLASS(RUX_OBJECT(widget)->klass);
  if (klass->hide_all) klass->hide_all(widget);
}

void rux_widget_map(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (RUX_WIDGET_MAPPED(widget)) return;
  // The default "map" handler ignores an unrealized widget, so the window has to be there first.
  if (!RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
  rux_signal_emit(as_object(widget), widget_signals[MAP]);
  // A widget without a window causes no expose of its own when it appears, so its drawing is asked
  // for here.
  if (RUX_WIDGET_NO_WINDOW(widget)) rux_widget_queue_draw(widget);
}

void rux_widget_unmap(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (!RUX_WIDGET_MAPPED(widget)) return;
  RuxWidget *parent = widget->parent;
  // What a windowless widget drew stays on the parent's window when it goes, so the parent is
  // asked to repaint that place. A widget with its own window uncovers the parent by hiding it.
  if (RUX_WIDGET_NO_WINDOW(widget) && parent && RUX_WIDGET_DRAWABLE(parent) &&
      !RUX_WIDGET_IS_OFFSCREEN(widget))
    rux_widget_queue_clear_area(parent, widget->allocation.x, widget->allocation.y,
                                widget->allocation.width, widget->allocation.height);
  rux_signal_emit(as_object(widget), widget_signals[UNMAP]);
}

void rux_widget_realize(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (RUX_WIDGET_REALIZED(widget)) return;
  // Parents come first and recursively, because a child's window is made inside the parent's, or
  // is the parent's.
  if (widget->parent && !RUX_WIDGET_REALIZED(widget->parent)) rux_widget_realize(widget->parent);
  // The "realize" handlers attach the style, so the final one must have been chosen by now.
  rux_widget_ensure_style(widget);
  rux_signal_emit(as_object(widget), widget_signals[REALIZE]);
  // These two wait for the signal, as the window they act on is made by its handlers.
  apply_shape(widget);
  apply_extension_events(widget);
}

void rux_widget_unrealize(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // This and the next step run even for a widget that is not realized, so the queue and the stored
  // shape are dropped in either case.
  if (RUX_CONTAINER_REDRAW_PENDING(widget)) redraw_queue_remove(widget);
  // The stored mask goes with the window: a widget that is realized again has no shape until one
  // is set anew.
  if (RUX_WIDGET_HAS_SHAPE_MASK(widget)) rux_widget_shape_combine_mask(widget, nullptr, -1, -1);
  if (!RUX_WIDGET_REALIZED(widget)) return;
  rux_signal_emit(as_object(widget), widget_signals[UNREALIZE]);
  // Cleared once more, so that the flags hold even if a subclass handler did not go on to the
  // default one.
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_REALIZED | RUX_MAPPED);
}

// ---------------------------------------------------------------------------
// Drawing

void rux_widget_queue_draw_area(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width,
                                ilvoint height) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // The record carries no window, so its coordinates are taken as being in the widget's space
  // already and pass 1 does not move them.
  if (may_queue_draw(widget)) queue_draw_data(widget, x, y, width, height, nullptr);
}

void rux_widget_queue_draw(RuxWidget *widget) { rux_widget_queue_draw_area(widget, 0, 0, -1, -1); }

// The area is in the widget's coordinates; the record carries the window
// it is to be brought up from.
void rux_widget_queue_clear_area(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width,
                                 ilvoint height) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (!may_queue_draw(widget)) return;
  if (RUX_WIDGET_NO_WINDOW(widget)) {
    // The area is handed to the nearest ancestor with a window of its own, so that the background
    // is painted too. It stays in the coordinates of widget->window, which pass 1 then leads up to
    // that ancestor's space.
    RuxWidget *owner = widget;
    while (owner && RUX_WIDGET_NO_WINDOW(owner)) owner = owner->parent;
    if (owner) queue_draw_data(owner, x, y, width, height, widget->window);
    return;
  }
  if (widget->parent) {
    ilvoint wx, wy, ww, wh;
    nox_window_get_position(widget->window, &wx, &wy);
    nox_window_get_size(widget->window, &ww, &wh);
    // Turns widget coordinates into window coordinates and cuts them to the window. With the
    // allocation at 10 and the window at 12, an area from 0, 50 wide, starts at -2 and becomes 0
    // with width 48; in a window 40 wide it ends at 40.
    x += widget->allocation.x - wx;
    y += widget->allocation.y - wy;
    if (x < 0) {
      width += x;
      x = 0;
    }
    if (y < 0) {
      height += y;
      y = 0;
    }
    if (x + width > ww) width = ww - x;
    if (y + height > wh) height = wh - y;
    // A negative size would be read by queue_draw_data as a wish for the whole widget, so an area
    // outside the window has to end here.
    if (width <= 0 || height <= 0) return;
  }
  queue_draw_data(widget, x, y, width, height, widget->window);
}

void rux_widget_queue_clear(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Coordinates follow the two kinds of widget: from 0, 0 with its own window, from the
  // allocation's corner in a borrowed one.
  const RuxAllocation &area = widget->allocation;
  if (area.width == 0 && area.height == 0) return;
  bool windowless = RUX_WIDGET_NO_WINDOW(widget);
  rux_widget_queue_clear_area(widget, windowless ? area.x : 0, windowless ? area.y : 0,
                              area.width, area.height);
}

void rux_widget_draw(RuxWidget *widget, NoxRectangle *area) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  // Declared outside the branch because its address is passed to the signal further down.
  NoxRectangle whole;
  if (!area) {
    bool windowless = RUX_WIDGET_NO_WINDOW(widget);
    whole = {ilvoint16(windowless ? widget->allocation.x : 0),
             ilvoint16(windowless ? widget->allocation.y : 0), widget->allocation.width,
             widget->allocation.height};
    area = &whole;
  }
  rux_signal_emit(as_object(widget), widget_signals[DRAW], area);
}

void rux_widget_draw_focus(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  rux_signal_emit(as_object(widget), widget_signals[DRAW_FOCUS]);
}

void rux_widget_draw_default(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  rux_signal_emit(as_object(widget), widget_signals[DRAW_DEFAULT]);
}

// ---------------------------------------------------------------------------
// Size negotiation

void rux_widget_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Handlers of the request run before the result is read, and one of them might drop the widget.
  rux_widget_ref(widget);
  rux_widget_ensure_style(widget);
  // Handlers write straight into the widget's own requisition, so it holds the size asked for even
  // when the caller passes no place for a result.
  rux_signal_emit(as_object(widget), widget_signals[SIZE_REQUEST], &widget->requisition);
  if (requisition) rux_widget_get_child_requisition(widget, requisition);
  rux_widget_unref(widget);
}

void rux_widget_get_child_requisition(RuxWidget *widget, RuxRequisition *requisition) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(requisition != NULL);
  *requisition = widget->requisition;
  // A widget that asks for 80 x 20 with a forced width of 100 answers 100 x 20. The forced sizes
  // go into the caller's copy alone; widget->requisition keeps what the widget asked for, so
  // taking the force back needs no new request.
  if (RuxWidgetAuxInfo *aux_info = aux_info_of(widget)) {
    if (aux_info->width > 0) requisition->width = aux_info->width;
    if (aux_info->height > 0) requisition->height = aux_info->height;
  }
}

void rux_widget_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(allocation != NULL);
  // A copy, so that a forced position changes neither the caller's record nor what the caller
  // gives to the next child. A forced size is not looked at here, since the parent has already met
  // it in the requisition.
  RuxAllocation real = *allocation;
  if (RuxWidgetAuxInfo *aux_info = aux_info_of(widget)) {
    if (aux_info->x != -1) real.x = aux_info->x;
    if (aux_info->y != -1) real.y = aux_info->y;
  }
  // A reference to the widget's live allocation, which the signal below overwrites. All
  // comparisons and the clearing of the old place therefore stand before the emission.
  const RuxAllocation &old = widget->allocation;
  bool resized = old.width != real.width || old.height != real.height;
  bool needs_draw = resized;
  // A window takes its contents along when it is moved, so a move alone needs no drawing. A
  // windowless widget has to be painted at the new place, and the parent has to repaint the old
  // one.
  if (RUX_WIDGET_NO_WINDOW(widget)) {
    needs_draw = resized || old.x != real.x || old.y != real.y;
    RuxWidget *parent = widget->parent;
    if (needs_draw && parent && RUX_WIDGET_DRAWABLE(parent) && !RUX_WIDGET_IS_OFFSCREEN(widget))
      rux_widget_queue_clear_area(parent, old.x, old.y, old.width, old.height);
  }
  rux_signal_emit(as_object(widget), widget_signals[SIZE_ALLOCATE], &real);
  // After the signal, so that the redraw covers the new allocation.
  if (needs_draw) rux_widget_queue_draw(widget);
}

void rux_widget_set_uposition(RuxWidget *widget, ilvoint x, ilvoint y) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  force_geometry(widget, x, y, -2, -2);
  // force_geometry has just made the record if there was none, so it can be read without a test.
  const RuxWidgetAuxInfo &aux_info = *aux_info_of(widget);
  // A realized window is moved at once, but just when both coordinates are forced; with one still
  // at -1 there is no full position to move to.
  if (RUX_WIDGET_REALIZED(widget) && is_window(widget) && aux_info.x != -1 && aux_info.y != -1) {
    nox_window_set_hints(widget->window, aux_info.x, aux_info.y, 0, 0, 0, 0, NOX_HINT_POS);
    nox_window_move(widget->window, aux_info.x, aux_info.y);
  }
  if (RUX_WIDGET_VISIBLE(widget) && widget->parent) {
    // Giving the widget its present allocation again lets rux_widget_size_allocate put the forced
    // coordinates in. The copy is needed because the original changes during the call.
    RuxAllocation current = widget->allocation;
    rux_widget_size_allocate(widget, &current);
  }
}

void rux_widget_set_usize(RuxWidget *widget, ilvoint width, ilvoint height) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  force_geometry(widget, -2, -2, width, height);
  if (RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(widget);
}

void rux_widget_queue_resize(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Requests that this container gathered are covered by its own new one.
  clear_own_resize_widgets(widget);
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
  // The request goes one step up and the container's code carries it on. A toplevel receives it
  // itself, and a loose widget that is neither asks nobody, since it will be laid out when it
  // joins a parent.
  if (widget->parent)
    container_queue_resize(widget->parent);
  else if (RUX_WIDGET_TOPLEVEL(widget))
    container_queue_resize(widget);
}

// ---------------------------------------------------------------------------
// Names and state

void rux_widget_set_name(RuxWidget *widget, const ilvochar *name) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Copied first: the new name may be the old one.
  ilvochar *copy = ilvo_strdup(name);
  ilvo_free(widget->name);
  widget->name = copy;
  // Resource styles are chosen by the path, of which the name is a part, so a new name may mean a
  // new style. A style set by the application stays.
  if (!RUX_WIDGET_USER_STYLE(widget)) rux_widget_set_rc_style(widget);
}

ilvochar *rux_widget_get_name(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  // The text belongs to the widget or, for an unnamed one, to the type system. Callers must not
  // free it, and the widget's own goes with the next rux_widget_set_name.
  if (widget->name) return widget->name;
  return const_cast<ilvochar *>(rux_type_name(RUX_WIDGET_TYPE(widget)));
}

void rux_widget_set_state(RuxWidget *widget, RuxStateType state) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (state == widget->state) return;
  // Sensitivity lives in a flag as well as in the state, so this state is reached through the call
  // that keeps the two in step.
  if (state == RUX_STATE_INSENSITIVE) {
    rux_widget_set_sensitive(widget, FALSE);
    return;
  }
  // Restoring is off, so the given state is handed down; internal children are left out, as the
  // container draws those itself or sets them on its own. On an insensitive widget the state is
  // just saved and appears when sensitivity returns.
  StateData data = {state, false, parent_is_sensitive(widget), false};
  propagate_state(widget, &data);
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
}

// Losing sensitivity takes the whole subtree, internal children included,
// to the insensitive state; regaining it returns each widget to its saved
// state.
void rux_widget_set_sensitive(RuxWidget *widget, ilvoboolean sensitive) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  bool on = sensitive != FALSE;
  // Compares the widget's own flag, not whether it can be used at the moment: a widget switched
  // off by its parent can still be given or denied its own sensitivity.
  if (on == RUX_WIDGET_SENSITIVE(widget)) return;
  StateData data;
  if (on) {
    RUX_WIDGET_SET_FLAGS(widget, RUX_SENSITIVE);
    data.state = RuxStateType(widget->saved_state);
  } else {
    RUX_WIDGET_UNSET_FLAGS(widget, RUX_SENSITIVE);
    data.state = RuxStateType(widget->state);
  }
  data.restore = true;
  // Under an insensitive parent, getting the own flag back does not wake the widget: take_state
  // keeps it INSENSITIVE until the parent recovers too.
  data.parent_sensitive = parent_is_sensitive(widget);
  data.all_children = true;
  propagate_state(widget, &data);
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
}

void rux_widget_set_app_paintable(RuxWidget *widget, ilvoboolean app_paintable) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  bool on = app_paintable != FALSE;
  if (on == RUX_WIDGET_APP_PAINTABLE(widget)) return;
  set_flag(widget, RUX_APP_PAINTABLE, on);
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
}

// ---------------------------------------------------------------------------
// Styles

void rux_widget_set_style(RuxWidget *widget, RuxStyle *style) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(style != NULL);
  // Asked before the flags change, since they are what tells whether a style was chosen earlier.
  bool initial = !style_chosen(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_RC_STYLE);
  RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_USER_STYLE);
  // Has to come before the new style is installed, or the creation style would be released with no
  // way back to it.
  save_current_style(widget);
  set_style_internal(widget, style, initial);
}

void rux_widget_ensure_style(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (!style_chosen(widget)) rux_widget_set_rc_style(widget);
}

// Without a resource-file style the widget goes back to its creation
// style; a widget that never had another announces that one.
void rux_widget_set_rc_style(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  bool initial = !style_chosen(widget);
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_USER_STYLE);
  // The flag stays set even when no resource style is found, so rux_widget_ensure_style does not
  // look again at each size request.
  RUX_WIDGET_SET_FLAGS(widget, RUX_RC_STYLE);
  if (RuxStyle *rc_style = rux_rc_get_style(widget)) {
    save_current_style(widget);
    set_style_internal(widget, rc_style, initial);
  } else if (RuxStyle *saved = take_saved_style(widget)) {
    // Installing takes a reference of its own, so the one handed over by the key is released right
    // after.
    set_style_internal(widget, saved, initial);
    rux_style_unref(saved);
  } else if (initial && widget->style) {
    set_style_internal(widget, widget->style, true);
  }
}

void rux_widget_restore_default_style(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Without a saved style the widget keeps the one it has; with one, the change is announced with
  // the previous style, as for any later change.
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_USER_STYLE);
  if (RuxStyle *saved = take_saved_style(widget)) {
    set_style_internal(widget, saved, false);
    rux_style_unref(saved);
  }
}

RuxStyle *rux_widget_get_style(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  return widget->style;
}

namespace {

void rc_style_release(ilvopointer rc_style) {
  rux_rc_style_unref(static_cast<RuxRcStyle *>(rc_style));
}

IlvoQuark rc_style_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_RC_STYLE);
}

}  // namespace

// NULL drops the widget's own rc style.
void rux_widget_modify_style(RuxWidget *widget, RuxRcStyle *style) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Setting the same record again returns early, because replacing it would release the reference
  // the key still lives on.
  if (style == rux_object_get_data_by_id(as_object(widget), rc_style_key())) return;
  // No reference is added here, yet the key's release drops one, so the caller's reference passes
  // to the widget. The style in use stays as it is until the resource styles are looked up again.
  rux_object_set_data_by_id_full(as_object(widget), rc_style_key(), style, rc_style_release);
}

void rux_widget_reset_rc_styles(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  reapply_rc_styles(widget, nullptr);
}

void rux_widget_set_default_style(RuxStyle *style) {
  // With the same style the release below could free the record just before it is referenced
  // again.
  if (style == default_style) return;
  if (default_style) rux_style_unref(default_style);
  default_style = style;
  if (style) rux_style_ref(style);
}

// The style made on first use keeps a reference of its own for good; the
// default comes back to it after being reset.
RuxStyle *rux_widget_get_default_style(void) {
  static RuxStyle *built_in = rux_style_new();
  if (!default_style) default_style = rux_style_ref(built_in);
  return default_style;
}

void rux_widget_push_style(RuxStyle *style) {
  ilvo_return_if_fail(style != NULL);
  // The stack keeps a reference until the pop, so the caller may drop its own straight away.
  style_stack = ilvo_slist_prepend(style_stack, rux_style_ref(style));
}

void rux_widget_pop_style(void) {
  if (!style_stack) return;
  rux_style_unref(static_cast<RuxStyle *>(style_stack->data));
  style_stack = without_top(style_stack);
}

// ---------------------------------------------------------------------------
// Paths
//
// A path is written from the widget up to its toplevel, each name
// backwards, into a buffer kept for the next call; reversing that text
// gives the names from the toplevel down.

namespace {

// One buffer for each kind of path; both keep their memory between calls, and callers get copies,
// so a later call does not change a path given out before.
std::string widget_path_buffer;
std::string class_path_buffer;

const ilvochar *widget_name_of(RuxWidget *widget) { return rux_widget_get_name(widget); }
const ilvochar *class_name_of(RuxWidget *widget) { return rux_type_name(RUX_WIDGET_TYPE(widget)); }

void build_path(RuxWidget *widget, std::string &buffer, const ilvochar *(*name_of)(RuxWidget *),
                ilvouint *path_length, ilvochar **path, ilvochar **path_reversed) {
  buffer.clear();
  for (RuxWidget *level = widget; level; level = level->parent) {
    std::string_view name = name_of(level);
    // For a window "win" holding "box" holding "ok", the text grows to "ko.xob.niw", which is the
    // reversed path. Turning it round gives "win.box.ok"; the length is 10 for both.
    buffer.append(name.rbegin(), name.rend());
    if (level->parent) buffer += '.';
  }
  if (path_length) *path_length = ilvouint(buffer.size());
  // The results are copies that the caller frees; a null pointer for any of the three leaves that
  // result out.
  if (path_reversed) *path_reversed = ilvo_strdup(buffer.c_str());
  if (path) {
    *path = ilvo_strdup(buffer.c_str());
    // Turns the characters alone; the closing zero stays at the end.
    std::reverse(*path, *path + buffer.size());
  }
}

}  // namespace

void rux_widget_path(RuxWidget *widget, ilvouint *path_length, ilvochar **path,
                     ilvochar **path_reversed) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  build_path(widget, widget_path_buffer, widget_name_of, path_length, path, path_reversed);
}

void rux_widget_class_path(RuxWidget *widget, ilvouint *path_length, ilvochar **path,
                           ilvochar **path_reversed) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  build_path(widget, class_path_buffer, class_name_of, path_length, path, path_reversed);
}

// ---------------------------------------------------------------------------
// Parent window and events

namespace {

void window_release(ilvopointer window) { nox_window_unref(static_cast<NoxWindow *>(window)); }

}  // namespace

// The stored window is referenced; the key's destroy function releases it
// when it is replaced, reset or the widget goes.
void rux_widget_set_parent_window(RuxWidget *widget, NoxWindow *parent_window) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // Nothing to do for the window already stored; going on would be a needless change of
  // references.
  if (parent_window == rux_object_get_data_by_id(as_object(widget), parent_window_key())) return;
  // Taken before the key is set, as the old window is released in that call. Null clears the
  // setting, and the parent's window counts again.
  if (parent_window) nox_window_ref(parent_window);
  rux_object_set_data_by_id_full(as_object(widget), parent_window_key(), parent_window,
                                 window_release);
}

NoxWindow *rux_widget_get_parent_window(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  // The answer falls back on the parent's window, so there is no sensible one without a parent.
  ilvo_return_val_if_fail(widget->parent != NULL, NULL);
  auto *window =
      static_cast<NoxWindow *>(rux_object_get_data_by_id(as_object(widget), parent_window_key()));
  return window ? window : widget->parent->window;
}

void rux_widget_set_events(RuxWidget *widget, NoxEventMask events) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(!RUX_WIDGET_NO_WINDOW (widget));
  // The mask is read when the window is made; for a realized widget rux_widget_add_events also
  // changes the live window.
  ilvo_return_if_fail(!RUX_WIDGET_REALIZED (widget));
  if (events)
    *word_of(widget, event_mask_key()) = events;
  else
    free_word(as_object(widget), event_mask_key());
}

void rux_widget_add_events(RuxWidget *widget, NoxEventMask events) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(!RUX_WIDGET_NO_WINDOW (widget));
  if (events)
    *word_of(widget, event_mask_key()) |= events;
  else
    free_word(as_object(widget), event_mask_key());
  // The new bits are added to those the live window has, which may be more than the stored mask
  // holds, since a class can ask for events of its own.
  if (RUX_WIDGET_REALIZED(widget) && widget->window)
    nox_window_set_events(widget->window,
                          NoxEventMask(nox_window_get_events(widget->window) | events));
}

NoxEventMask rux_widget_get_events(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NoxEventMask(0));
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NoxEventMask(0));
  return NoxEventMask(stored_word(widget, event_mask_key()));
}

// Takes effect when the widget is realized.
void rux_widget_set_extension_events(RuxWidget *widget, NoxExtensionMode mode) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  *word_of(widget, extension_event_mode_key()) = mode;
}

NoxExtensionMode rux_widget_get_extension_events(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NoxExtensionMode(0));
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NoxExtensionMode(0));
  return NoxExtensionMode(stored_word(widget, extension_event_mode_key()));
}

// ---------------------------------------------------------------------------
// Colour maps and visuals

void rux_widget_set_colormap(RuxWidget *widget, NoxColormap *colormap) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // A window's colour map is settled when the window is made, so a change afterwards would not be
  // seen.
  ilvo_return_if_fail(!RUX_WIDGET_REALIZED (widget));
  ilvo_return_if_fail(colormap != NULL);
  // Stored without a reference and without a destroy function, so the colour map has to outlive
  // the widget's use of it.
  rux_object_set_data(as_object(widget), RUX_WIDGET_KEY_COLORMAP, colormap);
}

NoxColormap *rux_widget_get_colormap(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  // What the window really uses comes first, then what was set for it, then the default. Before
  // realizing, the answer is thus the colour map the window is going to be made with.
  if (widget->window)
    if (NoxColormap *colormap = nox_window_get_colormap(widget->window)) return colormap;
  if (auto *colormap = static_cast<NoxColormap *>(
          rux_object_get_data(as_object(widget), RUX_WIDGET_KEY_COLORMAP)))
    return colormap;
  return rux_widget_get_default_colormap();
}

void rux_widget_set_visual(RuxWidget *widget, NoxVisual *visual) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(!RUX_WIDGET_REALIZED (widget));
  ilvo_return_if_fail(visual != NULL);
  // Like the colour map, the visual is stored as a plain pointer, and must stay valid as long as
  // the widget may use it.
  rux_object_set_data(as_object(widget), RUX_WIDGET_KEY_VISUAL, visual);
}

NoxVisual *rux_widget_get_visual(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  // The same order as for the colour map: the live window, the stored value, the default.
  if (widget->window)
    if (NoxVisual *visual = nox_window_get_visual(widget->window)) return visual;
  if (auto *visual =
          static_cast<NoxVisual *>(rux_object_get_data(as_object(widget), RUX_WIDGET_KEY_VISUAL)))
    return visual;
  return rux_widget_get_default_visual();
}

void rux_widget_push_colormap(NoxColormap *cmap) {
  ilvo_return_if_fail(cmap != NULL);
  colormap_stack = ilvo_slist_prepend(colormap_stack, cmap);
}

void rux_widget_pop_colormap(void) {
  // Popping an empty stack does nothing. The colour map is not released, as the push took no
  // reference.
  if (colormap_stack) colormap_stack = without_top(colormap_stack);
}

void rux_widget_push_visual(NoxVisual *visual) {
  ilvo_return_if_fail(visual != NULL);
  visual_stack = ilvo_slist_prepend(visual_stack, visual);
}

void rux_widget_pop_visual(void) {
  if (visual_stack) visual_stack = without_top(visual_stack);
}

void rux_widget_set_default_colormap(NoxColormap *colormap) {
  // With the same colour map, the release could be the last one before the new reference is taken.
  if (colormap == default_colormap) return;
  if (default_colormap) nox_colormap_unref(default_colormap);
  default_colormap = colormap;
  if (colormap) nox_colormap_ref(colormap);
}

NoxColormap *rux_widget_get_default_colormap(void) {
  // The reference taken here is the one rux_widget_set_default_colormap gives back later, so the
  // system's colour map and one set by the program are treated alike.
  if (!default_colormap) default_colormap = nox_colormap_ref(nox_colormap_get_system());
  return default_colormap;
}

// Null is allowed and brings the system's visual back at the next question.
void rux_widget_set_default_visual(NoxVisual *visual) { default_visual = visual; }

NoxVisual *rux_widget_get_default_visual(void) {
  if (!default_visual) default_visual = nox_visual_get_system();
  return default_visual;
}

// ---------------------------------------------------------------------------
// Shapes and composite names

void rux_widget_shape_combine_mask(RuxWidget *widget, NoxBitmap *shape_mask, ilvoint offset_x,
                                   ilvoint offset_y) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // A windowless widget would cut the shape into a window that belongs to somebody else.
  ilvo_return_if_fail(!RUX_WIDGET_NO_WINDOW (widget));
  if (!shape_mask) {
    RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_HAS_SHAPE_MASK);
    if (widget->window) nox_window_shape_combine_mask(widget->window, nullptr, 0, 0);
    // The key's destroy function releases the mask and the record. The offsets play no part when a
    // shape is removed.
    rux_object_remove_data(as_object(widget), RUX_WIDGET_KEY_SHAPE_INFO);
    return;
  }
  RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_HAS_SHAPE_MASK);
  RuxWidgetShapeInfo *shape_info = shape_info_of(widget);
  if (!shape_info) {
    shape_info = ilvo_new0(RuxWidgetShapeInfo, 1);
    rux_object_set_data_full(as_object(widget), RUX_WIDGET_KEY_SHAPE_INFO, shape_info,
                             shape_info_destroy);
  }
  // The new mask is referenced before the old one is released, since both may be the same bitmap
  // with moved offsets.
  nox_bitmap_ref(shape_mask);
  if (shape_info->shape_mask) nox_bitmap_unref(shape_info->shape_mask);
  shape_info->shape_mask = shape_mask;
  // The stored offsets keep 16 bits, while the window below gets the full values; the stored ones
  // are used again by apply_shape, so both agree for offsets within that range.
  shape_info->offset_x = ilvoint16(offset_x);
  shape_info->offset_y = ilvoint16(offset_y);
  // Without a window the mask waits in the record until the widget is realized.
  if (widget->window)
    nox_window_shape_combine_mask(widget->window, shape_mask, offset_x, offset_y);
}

void rux_widget_reset_shapes(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(RUX_WIDGET_REALIZED (widget));
  // A shape set through rux_widget_shape_combine_mask stays; what goes are shapes that were put on
  // the windows directly, as a style may do.
  if (!RUX_WIDGET_HAS_SHAPE_MASK(widget) && widget->window)
    reset_shapes_below(widget, widget->window);
}

void rux_widget_push_composite_child(void) { composite_child_count++; }

void rux_widget_pop_composite_child(void) {
  // A pop too many is ignored, so the count can't fall below 0 and swallow the next push.
  if (composite_child_count > 0) composite_child_count--;
}

void rux_widget_set_composite_name(RuxWidget *widget, const ilvochar *name) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  // The name has a meaning just for a part of a composite widget, so other widgets are refused.
  ilvo_return_if_fail(RUX_WIDGET_COMPOSITE_CHILD (widget));
  ilvo_return_if_fail(name != NULL);
  // The object holds its own copy, freed when another name replaces it or the data goes with the
  // widget.
  rux_object_set_data_full(as_object(widget), RUX_WIDGET_KEY_COMPOSITE_NAME, ilvo_strdup(name),
                           ilvo_free);
}

ilvochar *rux_widget_get_composite_name(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), NULL);
  // The name is worked out by the container the widget sits in, so a composite child that has no
  // parent has none to give.
  if (!RUX_WIDGET_COMPOSITE_CHILD(widget) || !widget->parent) return nullptr;
  return rux_container_child_composite_name(as_container(widget->parent), widget);
}
