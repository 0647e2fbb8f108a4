// The widget base class: its class record with the signal table and the
// object arguments, creation and argument access, joining and leaving a
// parent, moving to another parent, and the three steps of its end.
#include "ruxlib/core/ruxwidget.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/core/ruxcontainerprivate.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxmain.h"

#include "ruxlib/object/ruxmarshallers.h"

namespace {

// ---------------------------------------------------------------------------
// Signals and arguments

// The signal-array index of each signal, the order rux_widget_event reads.
enum {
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
  ARG_0, ARG_NAME, ARG_PARENT, ARG_X, ARG_Y, ARG_WIDTH, ARG_HEIGHT, ARG_VISIBLE, ARG_SENSITIVE,
  ARG_APP_PAINTABLE, ARG_CAN_FOCUS, ARG_HAS_FOCUS, ARG_CAN_DEFAULT, ARG_HAS_DEFAULT,
  ARG_RECEIVES_DEFAULT, ARG_COMPOSITE_CHILD, ARG_STYLE, ARG_EVENTS, ARG_EXTENSION_EVENTS
};

ilvouint widget_signals[LAST_SIGNAL];
RuxObjectClass *parent_class = nullptr;

// Module state read by the instance initialiser.
IlvoSList *style_stack = nullptr;
RuxStyle *default_style = nullptr;
ilvouint composite_child_count = 0;

IlvoMemChunk *aux_info_mem_chunk = nullptr;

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
  aux_info->x = -1;
  aux_info->y = -1;
  aux_info->width = 0;
  aux_info->height = 0;
  return aux_info;
}

void aux_info_destroy(RuxWidgetAuxInfo *aux_info) {
  ilvo_return_if_fail(aux_info != NULL);
  ilvo_mem_chunk_free(aux_info_mem_chunk, aux_info);
}

RuxWidget *toplevel_of(RuxWidget *widget) {
  while (widget->parent) widget = widget->parent;
  return widget;
}

// ---------------------------------------------------------------------------
// Steps that other facilities carry out.  The container steps call the
// container's own operations; each of the others stands for the public call
// named beside it and keeps to what the widget base needs of it until that
// facility exists.

// rux_accel_group_create_add and rux_accel_group_create_remove.
ilvouint create_add_accelerator_signal(RuxType class_type, ilvouint run, ilvouint offset) {
  return rux_signal_new("add-accelerator", run, class_type, offset,
                        rux_marshal_none__int_pointer_int_int_int, RUX_TYPE_NONE, 5,
                        RUX_TYPE_UINT, RUX_TYPE_ACCEL_GROUP, RUX_TYPE_UINT,
                        RUX_TYPE_NOX_MODIFIER_TYPE, RUX_TYPE_ACCEL_FLAGS);
}
ilvouint create_remove_accelerator_signal(RuxType class_type, ilvouint run, ilvouint offset) {
  return rux_signal_new("remove-accelerator", run, class_type, offset,
                        rux_marshal_none__pointer_int_int, RUX_TYPE_NONE, 3,
                        RUX_TYPE_ACCEL_GROUP, RUX_TYPE_UINT, RUX_TYPE_NOX_MODIFIER_TYPE);
}

bool is_container(RuxWidget *widget) { return RUX_IS_CONTAINER(widget); }

RuxContainer *as_container(RuxWidget *widget) { return reinterpret_cast<RuxContainer *>(widget); }

// A widget given its parent as an argument joins it fully constructed.
void container_add(RuxWidget *container, RuxWidget *widget) {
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
  if (is_container(parent) && as_container(parent)->focus_child == widget)
    rux_container_set_focus_child(as_container(parent), nullptr);
}

// rux_window_set_focus (toplevel, NULL) when the toplevel is a window whose
// focus widget is the widget or inside it, whatever the parent's focus
// child is, so that no focus pointer outlives its widget.
void window_forget_focus_within(RuxWidget *, RuxWidget *) {}

// rux_window_set_default (toplevel, NULL) when the default widget is the
// widget or inside it.
void window_forget_default_within(RuxWidget *, RuxWidget *) {}

// Takes the widget off the redraw queue (defined with the queue below).
void redraw_queue_remove(RuxWidget *widget);

bool is_resize_container(RuxWidget *widget) { return RUX_IS_RESIZE_CONTAINER(widget); }

void clear_own_resize_widgets(RuxWidget *widget) {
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

// rux_widget_ensure_style: resource-file styles come with their own
// facility; until then the style given at creation stays.
void ensure_style(RuxWidget *) {}

// rux_widget_shape_combine_mask (widget, NULL, -1, -1): forgets the shape.
void forget_shape(RuxWidget *widget) {
  rux_object_remove_data(as_object(widget), RUX_WIDGET_KEY_SHAPE_INFO);
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_HAS_SHAPE_MASK);
}

// rux_widget_event for the synthetic expose of "draw": "event" first, then
// "expose_event" when nobody handled it.
void deliver_expose(RuxWidget *widget, NoxEvent *event);

// RUX_IS_WINDOW: the top-level window type, once it is registered.
bool is_window(RuxWidget *widget) {
  RuxType window_type = rux_type_from_name("RuxWindow");
  return window_type && rux_type_is_a(RUX_OBJECT_TYPE(widget), window_type);
}

// rux_widget_set_sensitive and rux_widget_set_app_paintable.
void set_flag(RuxWidget *widget, ilvouint32 flag, bool on) {
  if (on)
    RUX_WIDGET_SET_FLAGS(widget, flag);
  else
    RUX_WIDGET_UNSET_FLAGS(widget, flag);
}

// rux_widget_grab_focus and rux_widget_grab_default.
void grab_focus(RuxWidget *) {}
void grab_default(RuxWidget *) {}

// rux_widget_set_name.
void set_name(RuxWidget *widget, const ilvochar *name) {
  ilvo_free(widget->name);
  widget->name = ilvo_strdup(name);
}

// rux_widget_set_style: the widget takes the style, marked as the user's.
void set_style(RuxWidget *widget, RuxStyle *style) {
  if (!style || style == widget->style) return;
  RuxStyle *previous = widget->style;
  widget->style = rux_style_ref(style);
  RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_USER_STYLE);
  rux_signal_emit(as_object(widget), widget_signals[STYLE_SET], previous);
  if (previous) rux_style_unref(previous);
}

// Stores a forced position or size; -2 keeps a value.
void force_geometry(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  RuxWidgetAuxInfo *aux_info = aux_info_of(widget);
  if (!aux_info) {
    aux_info = aux_info_new();
    rux_object_set_data_by_id(as_object(widget), aux_info_key(), aux_info);
  }
  if (x > -2) aux_info->x = ilvoint16(x);
  if (y > -2) aux_info->y = ilvoint16(y);
  if (width > -2) aux_info->width = ilvoint16(width);
  if (height > -2) aux_info->height = ilvoint16(height);
}

// rux_widget_set_events and rux_widget_set_extension_events keep their
// word under the key; 0 removes it.
void store_word(RuxWidget *widget, IlvoQuark key, ilvoint value) {
  auto *word = static_cast<ilvoint *>(rux_object_get_data_by_id(as_object(widget), key));
  if (value == 0) {
    if (word) rux_object_remove_data_by_id(as_object(widget), key);
    ilvo_free(word);
    return;
  }
  if (!word) {
    word = ilvo_new(ilvoint, 1);
    rux_object_set_data_by_id(as_object(widget), key, word);
  }
  *word = value;
}
ilvoint stored_word(RuxWidget *widget, IlvoQuark key) {
  auto *word = static_cast<ilvoint *>(rux_object_get_data_by_id(as_object(widget), key));
  return word ? *word : 0;
}

// rux_widget_get_parent_window: the window set for the children, else the
// parent's own.
NoxWindow *parent_window_of(RuxWidget *widget) {
  auto *window =
      static_cast<NoxWindow *>(rux_object_get_data_by_id(as_object(widget), parent_window_key()));
  if (window) return window;
  return widget->parent ? widget->parent->window : nullptr;
}

// rux_widget_set_parent_window (widget, NULL).
void forget_parent_window(RuxWidget *widget) {
  auto *window =
      static_cast<NoxWindow *>(rux_object_get_data_by_id(as_object(widget), parent_window_key()));
  if (!window) return;
  rux_object_remove_no_notify_by_id(as_object(widget), parent_window_key());
  nox_window_unref(window);
}

// The state propagation from the new parent and the re-application of
// resource-file styles to the widget and its descendants.
void inherit_from_parent(RuxWidget *, RuxWidget *) {}

// A new widget stores the colormap and visual on top of their stacks with
// rux_widget_set_colormap and rux_widget_set_visual when they differ from
// the defaults.
void take_pushed_colormap_and_visual(RuxWidget *) {}

// rux_grab_remove and rux_selection_remove_all.
void grab_remove(RuxWidget *) {}
void selection_remove_all(RuxWidget *) {}

// ---------------------------------------------------------------------------
// The signal table

enum ParamKind { POINTER, EVENT_PTR, DRAG, SELECTION, INT, UINT, STATE, OBJECT, STYLE, STRING };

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
  const ilvochar *name;
  int index;
  ilvouint run;
  ilvouint offset;
  RuxSignalMarshaller marshaller;
  bool boolean_result;
  ilvouint nparams;
  ParamKind params[6];
};

constexpr ilvouint F = RUX_RUN_FIRST;
constexpr ilvouint L = RUX_RUN_LAST;
constexpr ilvouint LA = RUX_RUN_LAST | RUX_RUN_ACTION;

#define SLOT(field) RUX_SIGNAL_OFFSET(RuxWidgetClass, field)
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

static_assert(sizeof(signal_specs) / sizeof(signal_specs[0]) == LAST_SIGNAL);

ilvouint register_signal(const SignalSpec &spec, RuxType widget_type) {
  if (spec.index == ADD_ACCELERATOR)
    return create_add_accelerator_signal(widget_type, spec.run, spec.offset);
  if (spec.index == REMOVE_ACCELERATOR)
    return create_remove_accelerator_signal(widget_type, spec.run, spec.offset);
  RuxType params[6];
  for (ilvouint i = 0; i < spec.nparams; i++) params[i] = param_type(spec.params[i]);
  return rux_signal_newv(spec.name, spec.run, widget_type, spec.offset, spec.marshaller,
                         spec.boolean_result ? RUX_TYPE_BOOL : RUX_TYPE_NONE, spec.nparams,
                         params);
}

// ---------------------------------------------------------------------------
// Object arguments

struct ArgSpec {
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
  ilvouint32 before = RUX_WIDGET_FLAGS(widget);
  set_flag(widget, flag, on);
  if (RUX_WIDGET_FLAGS(widget) != before) rux_widget_queue_resize(widget);
}

void widget_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  bool on = RUX_VALUE_BOOL(*arg) != FALSE;
  switch (arg_id) {
    case ARG_NAME: set_name(widget, RUX_VALUE_STRING(*arg)); break;
    case ARG_PARENT:
      container_add(reinterpret_cast<RuxWidget *>(RUX_VALUE_OBJECT(*arg)), widget);
      break;
    case ARG_X: rux_widget_set_uposition(widget, RUX_VALUE_INT(*arg), -2); break;
    case ARG_Y: rux_widget_set_uposition(widget, -2, RUX_VALUE_INT(*arg)); break;
    case ARG_WIDTH: rux_widget_set_usize(widget, RUX_VALUE_INT(*arg), -2); break;
    case ARG_HEIGHT: rux_widget_set_usize(widget, -2, RUX_VALUE_INT(*arg)); break;
    case ARG_VISIBLE: on ? rux_widget_show(widget) : rux_widget_hide(widget); break;
    case ARG_SENSITIVE: set_flag(widget, RUX_SENSITIVE, on); break;
    case ARG_APP_PAINTABLE: set_flag(widget, RUX_APP_PAINTABLE, on); break;
    case ARG_CAN_FOCUS: set_layout_flag(widget, RUX_CAN_FOCUS, on); break;
    case ARG_HAS_FOCUS:
      if (on) grab_focus(widget);
      break;
    case ARG_CAN_DEFAULT: set_layout_flag(widget, RUX_CAN_DEFAULT, on); break;
    case ARG_HAS_DEFAULT:
      if (on) grab_default(widget);
      break;
    case ARG_RECEIVES_DEFAULT: set_flag(widget, RUX_RECEIVES_DEFAULT, on); break;
    case ARG_COMPOSITE_CHILD: set_flag(widget, RUX_COMPOSITE_CHILD, on); break;
    case ARG_STYLE: set_style(widget, static_cast<RuxStyle *>(RUX_VALUE_BOXED(*arg))); break;
    case ARG_EVENTS:
      if (!RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_NO_WINDOW(widget))
        store_word(widget, event_mask_key(), RUX_VALUE_FLAGS(*arg));
      break;
    case ARG_EXTENSION_EVENTS:
      store_word(widget, extension_event_mode_key(), RUX_VALUE_FLAGS(*arg));
      break;
    default: break;
  }
}

ilvoint aux_value(RuxWidget *widget, ilvoint16 RuxWidgetAuxInfo::*field) {
  RuxWidgetAuxInfo *aux_info = aux_info_of(widget);
  return aux_info ? aux_info->*field : -1;
}

void widget_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  auto flag = [widget](ilvouint32 bit) { return (RUX_WIDGET_FLAGS(widget) & bit) ? 1 : 0; };
  switch (arg_id) {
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
    case ARG_STYLE: RUX_VALUE_BOXED(*arg) = widget->style; break;
    case ARG_EVENTS: RUX_VALUE_FLAGS(*arg) = stored_word(widget, event_mask_key()); break;
    case ARG_EXTENSION_EVENTS:
      RUX_VALUE_FLAGS(*arg) = stored_word(widget, extension_event_mode_key());
      break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// ---------------------------------------------------------------------------
// The end of a widget

void widget_shutdown(RuxObject *object) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  if (widget->parent) container_remove(widget->parent, widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_VISIBLE);
  if (RUX_WIDGET_REALIZED(widget)) rux_widget_unrealize(widget);
  parent_class->shutdown(object);
}

void widget_destroy(RuxObject *object) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
  grab_remove(widget);
  selection_remove_all(widget);
  if (auto *saved = static_cast<RuxStyle *>(
          rux_object_get_data_by_id(object, saved_default_style_key()))) {
    rux_object_remove_no_notify_by_id(object, saved_default_style_key());
    rux_style_unref(saved);
  }
  if (widget->style) rux_style_unref(widget->style);
  widget->style = nullptr;
  parent_class->destroy(object);
}

void free_word(RuxObject *object, IlvoQuark key) {
  if (ilvopointer word = rux_object_get_data_by_id(object, key)) {
    rux_object_remove_no_notify_by_id(object, key);
    ilvo_free(word);
  }
}

void widget_finalize(RuxObject *object) {
  auto *widget = reinterpret_cast<RuxWidget *>(object);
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
  if (widget->parent && RUX_WIDGET_MAPPED(widget->parent)) rux_widget_map(widget);
}

void widget_real_hide(RuxWidget *widget) {
  if (!RUX_WIDGET_VISIBLE(widget)) return;
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_VISIBLE);
  if (RUX_WIDGET_MAPPED(widget)) rux_widget_unmap(widget);
}

void widget_real_map(RuxWidget *widget) {
  if (!RUX_WIDGET_REALIZED(widget) || RUX_WIDGET_MAPPED(widget)) return;
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  if (!RUX_WIDGET_NO_WINDOW(widget)) nox_window_show(widget->window);
}

void widget_real_unmap(RuxWidget *widget) {
  if (!RUX_WIDGET_MAPPED(widget)) return;
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  if (!RUX_WIDGET_NO_WINDOW(widget)) nox_window_hide(widget->window);
}

// The widget keeps its one reference on the record it draws with, which
// may be a copy made for the window.
void attach_style(RuxWidget *widget) {
  RuxStyle *attached = rux_style_attach(widget->style, widget->window);
  if (attached == widget->style) return;
  rux_style_ref(attached);
  rux_style_unref(widget->style);
  widget->style = attached;
}

// Only windowless widgets may rely on it: they draw into the parent's window.
void widget_real_realize(RuxWidget *widget) {
  ilvo_return_if_fail(RUX_WIDGET_NO_WINDOW (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  if (widget->parent) {
    widget->window = parent_window_of(widget);
    if (widget->window) nox_window_ref(widget->window);
  }
  if (widget->window) attach_style(widget);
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
    rux_style_detach(widget->style);
    if (RUX_WIDGET_NO_WINDOW(widget)) {
      nox_window_unref(widget->window);
    } else {
      nox_window_set_user_data(widget->window, nullptr);
      nox_window_destroy(widget->window);
    }
  }
  widget->window = nullptr;
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_REALIZED);
}

// The stored shape goes to the new window.
void apply_shape(RuxWidget *widget) {
  if (!RUX_WIDGET_HAS_SHAPE_MASK(widget) || !widget->window) return;
  auto *shape = static_cast<RuxWidgetShapeInfo *>(
      rux_object_get_data(as_object(widget), RUX_WIDGET_KEY_SHAPE_INFO));
  if (shape)
    nox_window_shape_combine_mask(widget->window, shape->shape_mask, shape->offset_x,
                                  shape->offset_y);
}

void apply_extension_events(RuxWidget *widget) {
  if (RUX_WIDGET_NO_WINDOW(widget) || !widget->window) return;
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
  event.expose.window = nox_window_ref(widget->window);
  event.expose.send_event = TRUE;
  event.expose.area = *area;
  event.expose.count = 0;
  deliver_expose(widget, &event);
  nox_window_unref(event.expose.window);
}

void deliver_expose(RuxWidget *widget, NoxEvent *event) {
  ilvoint handled = FALSE;
  rux_signal_emit(as_object(widget), widget_signals[EVENT], event, &handled);
  if (!handled && !RUX_OBJECT_DESTROYED(widget))
    rux_signal_emit(as_object(widget), widget_signals[EXPOSE_EVENT], event, &handled);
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
  NoxWindow *window;
};

IlvoMemChunk *draw_data_mem_chunk = nullptr;
IlvoSList *draw_data_free_list = nullptr;
IlvoSList *redraw_queue = nullptr;

IlvoQuark draw_data_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_DRAW_DATA);
}
IlvoQuark draw_data_tmp_key() {
  static IlvoQuark id = 0;
  return key_id(id, RUX_WIDGET_KEY_DRAW_DATA_TMP);
}

DrawData *draw_data(IlvoSList *node) { return static_cast<DrawData *>(node->data); }

IlvoSList *draw_list(RuxWidget *widget, IlvoQuark key) {
  return static_cast<IlvoSList *>(rux_object_get_data_by_id(as_object(widget), key));
}

void set_draw_list(RuxWidget *widget, IlvoQuark key, IlvoSList *list) {
  if (list)
    rux_object_set_data_by_id(as_object(widget), key, list);
  else
    rux_object_remove_no_notify_by_id(as_object(widget), key);
}

// A node with its record, from the free list when it has one.
IlvoSList *take_draw_node() {
  if (IlvoSList *node = draw_data_free_list) {
    draw_data_free_list = node->next;
    node->next = nullptr;
    return node;
  }
  if (!draw_data_mem_chunk)
    draw_data_mem_chunk = ilvo_mem_chunk_new("RuxDrawData mem chunks (64)", sizeof(DrawData),
                                             64 * sizeof(DrawData), ILVO_ALLOC_ONLY);
  IlvoSList *node = ilvo_slist_alloc();
  node->data = ilvo_mem_chunk_alloc(draw_data_mem_chunk);
  return node;
}

void release_draw_list(IlvoSList *list) {
  if (list) draw_data_free_list = ilvo_slist_concat(list, draw_data_free_list);
}

ilvoint redraw_idle(ilvopointer);

void queue_draw_data(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                     NoxWindow *window) {
  ilvo_return_if_fail(widget != NULL);
  if (width == 0 || height == 0 || !RUX_WIDGET_DRAWABLE(widget)) return;

  bool whole = width < 0 || height < 0;
  IlvoSList *node = take_draw_node();
  *draw_data(node) = {x, y, whole ? 0 : width, whole ? 0 : height, window};

  IlvoSList *list = draw_list(widget, draw_data_key());
  if (whole) {
    release_draw_list(list);
    list = nullptr;
  }
  node->next = list;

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
  ilvo_return_if_fail(RUX_WIDGET_REDRAW_PENDING (widget));
  redraw_queue = ilvo_slist_remove(redraw_queue, widget);
  release_draw_list(draw_list(widget, draw_data_key()));
  set_draw_list(widget, draw_data_key(), nullptr);
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_REDRAW_PENDING);
}

#undef RUX_WIDGET_REDRAW_PENDING

// Neither the widget nor an ancestor asked to be left undrawn, and its
// window is on the screen.
bool may_queue_draw(RuxWidget *widget) {
  if (!widget->window || !nox_window_is_viewable(widget->window)) return false;
  for (RuxWidget *w = widget; w; w = w->parent)
    if (RUX_WIDGET_IS_OFFSCREEN(w)) return false;
  return true;
}

// Cuts a span at 0 and at the limit.
void clip_span(ilvoint &start, ilvoint &length, ilvoint limit) {
  if (start < 0) {
    length = length > -start ? length + start : 0;
    start = 0;
  }
  if (start + length > limit) length = limit > start ? limit - start : 0;
}

void shift(DrawData &area, ilvoint dx, ilvoint dy, ilvoint *x_off, ilvoint *y_off) {
  area.x += dx;
  area.y += dy;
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
  while (window && window != widget->window) {
    ilvoint wx, wy, pw, ph;
    nox_window_get_position(window, &wx, &wy);
    shift(area, wx, wy, x_off, y_off);
    window = nox_window_get_parent(window);
    if (!window) return false;
    nox_window_get_size(window, &pw, &ph);
    clip_span(area.x, area.width, pw);
    clip_span(area.y, area.height, ph);
  }
  if (!window) return false;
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
  bool own = !RUX_WIDGET_NO_WINDOW(widget);
  area.x = own ? 0 : widget->allocation.x;
  area.y = own ? 0 : widget->allocation.y;
  area.width = widget->allocation.width;
  area.height = widget->allocation.height;
}

// Pass 1: every area into its widget's space.
void take_pending_areas(RuxWidget *widget) {
  IlvoSList *list = draw_list(widget, draw_data_key());
  set_draw_list(widget, draw_data_key(), nullptr);
  set_draw_list(widget, draw_data_tmp_key(), list);
  RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_REDRAW_PENDING);
  for (IlvoSList *node = list; node; node = node->next) {
    DrawData &area = *draw_data(node);
    if (area.window) {
      clip_to_widget(widget, area.window, area, nullptr, nullptr);
      area.window = nullptr;
    } else if (area.width == 0 && area.height == 0) {
      whole_widget(widget, area);
    }
  }
}

bool absorbed_by(IlvoSList *candidates, const DrawData &area) {
  for (IlvoSList *node = candidates; node; node = node->next)
    if (merge_into(*draw_data(node), area)) return true;
  return false;
}

// Pass 2 for one area of W: true when a later area of W or an area of a
// queued ancestor took it over.  Otherwise the area ends clipped to what
// the window chain shows of it.
bool merge_upwards(RuxWidget *widget, IlvoSList *node) {
  DrawData &area = *draw_data(node);
  ilvoint x_off = 0, y_off = 0;
  RuxWidget *level = widget;
  IlvoSList *candidates = node->next;
  while (level) {
    if (absorbed_by(candidates, area)) return true;
    RuxWidget *parent = level->parent;
    if (parent && parent->window != level->window) {
      if (!RUX_WIDGET_NO_WINDOW(level)) {
        ilvoint px, py;
        nox_window_get_position(level->window, &px, &py);
        shift(area, -(px - level->allocation.x), -(py - level->allocation.y), &x_off, &y_off);
      }
      if (!clip_to_widget(parent, level->window, area, &x_off, &y_off)) break;
    }
    level = parent;
    candidates = level ? draw_list(level, draw_data_tmp_key()) : nullptr;
  }
  area.x -= x_off;
  area.y -= y_off;
  return false;
}

void merge_areas(RuxWidget *widget) {
  IlvoSList *head = draw_list(widget, draw_data_tmp_key());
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
  set_draw_list(widget, draw_data_tmp_key(), head);
}

// Pass 3; a widget destroyed by an earlier draw is skipped.
void draw_areas(RuxWidget *widget) {
  IlvoSList *list = draw_list(widget, draw_data_tmp_key());
  set_draw_list(widget, draw_data_tmp_key(), nullptr);
  for (IlvoSList *node = list; node && !RUX_OBJECT_DESTROYED(widget); node = node->next) {
    const DrawData &area = *draw_data(node);
    if (area.width <= 0 || area.height <= 0) continue;
    NoxRectangle rectangle = {ilvoint16(area.x), ilvoint16(area.y), ilvouint16(area.width),
                              ilvouint16(area.height)};
    rux_widget_draw(widget, &rectangle);
  }
  release_draw_list(list);
}

// Holds a reference on each widget it took off the queue until it has
// drawn it, since a draw may destroy other queued widgets.
ilvoint redraw_idle(ilvopointer) {
  RuxGlobalLock lock;
  IlvoSList *queue = redraw_queue;
  redraw_queue = nullptr;
  for (IlvoSList *node = queue; node; node = node->next) {
    rux_widget_ref(static_cast<RuxWidget *>(node->data));
    take_pending_areas(static_cast<RuxWidget *>(node->data));
  }
  for (IlvoSList *node = queue; node; node = node->next)
    merge_areas(static_cast<RuxWidget *>(node->data));
  for (IlvoSList *node = queue; node; node = node->next)
    draw_areas(static_cast<RuxWidget *>(node->data));
  for (IlvoSList *node = queue; node; node = node->next)
    rux_widget_unref(static_cast<RuxWidget *>(node->data));
  ilvo_slist_free(queue);
  return FALSE;
}

// ---------------------------------------------------------------------------
// Class and instance

void widget_real_debug_msg(RuxWidget *, const ilvochar *string) {
  std::fprintf(stderr, "Rux-DEBUG: %s\n", string);
}

void widget_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_OBJECT));

  for (const ArgSpec &spec : arg_specs)
    rux_object_add_arg_type(spec.name, arg_type(spec.id), RUX_ARG_READWRITE, spec.id);
  for (const SignalSpec &spec : signal_specs)
    widget_signals[spec.index] = register_signal(spec, object_class->type);
  rux_object_class_add_signals(object_class, widget_signals, LAST_SIGNAL);

  object_class->set_arg = widget_set_arg;
  object_class->get_arg = widget_get_arg;
  object_class->shutdown = widget_shutdown;
  object_class->destroy = widget_destroy;
  object_class->finalize = widget_finalize;

  // Styles, accelerators, key bindings and selections come with their own
  // facilities; until then their slots stay empty.
  widget_class->activate_signal = 0;
  widget_class->set_scroll_adjustments_signal = 0;
  widget_class->show = widget_real_show;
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
  widget_class->debug_msg = widget_real_debug_msg;
}

RuxStyle *style_for_new_widget() {
  if (style_stack) return static_cast<RuxStyle *>(style_stack->data);
  if (!default_style) default_style = rux_style_new();
  return default_style;
}

void widget_init(ilvopointer instance, ilvopointer) {
  auto *widget = static_cast<RuxWidget *>(instance);
  widget->private_flags = 0;
  widget->state = RUX_STATE_NORMAL;
  widget->saved_state = RUX_STATE_NORMAL;
  widget->name = nullptr;
  widget->requisition = {0, 0};
  widget->allocation = {-1, -1, 1, 1};
  widget->window = nullptr;
  widget->parent = nullptr;

  RUX_WIDGET_SET_FLAGS(widget, RUX_SENSITIVE | RUX_PARENT_SENSITIVE);
  if (composite_child_count > 0) RUX_WIDGET_SET_FLAGS(widget, RUX_COMPOSITE_CHILD);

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
    nox_window_reparent(widget->window, window, 0, 0);
    return;
  }
  if (widget->window) nox_window_unref(widget->window);
  widget->window = window ? nox_window_ref(window) : nullptr;
  if (is_container(widget) && window) container_forall(widget, reparent_container_child, window);
}

}  // namespace

RuxType rux_widget_get_type(void) {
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
  auto *object = static_cast<RuxObject *>(rux_type_new(widget_type));
  if (first_arg_name) {
    IlvoSList *arg_list;
    IlvoSList *info_list;
    va_list var_args;
    va_start(var_args, first_arg_name);
    ilvochar *error =
        rux_object_args_collect(widget_type, &arg_list, &info_list, first_arg_name, var_args);
    va_end(var_args);
    if (error) {
      ilvo_warning("rux_widget_new(): %s", error);
      ilvo_free(error);
    } else {
      for (IlvoSList *arg = arg_list, *info = info_list; arg; arg = arg->next, info = info->next)
        rux_object_arg_set(object, static_cast<RuxArg *>(arg->data),
                           static_cast<RuxArgInfo *>(info->data));
      rux_args_collect_cleanup(arg_list, info_list);
    }
  }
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
  ilvo_return_if_fail(RUX_OBJECT_CONSTRUCTED (widget));
  rux_object_destroy(as_object(widget));
}

void rux_widget_destroyed(RuxWidget *, RuxWidget **widget_pointer) {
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

  rux_widget_ref(widget);
  rux_object_sink(as_object(widget));
  widget->parent = parent;
  inherit_from_parent(widget, parent);
  rux_signal_emit(as_object(widget), widget_signals[PARENT_SET], NULL);
}

void rux_widget_unparent(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  RuxWidget *parent = widget->parent;
  if (!parent) return;

  RuxWidget *toplevel = toplevel_of(widget);
  container_forget_focus_child(parent, widget);
  window_forget_focus_within(toplevel, widget);
  window_forget_default_within(toplevel, widget);
  if (RUX_CONTAINER_REDRAW_PENDING(widget)) redraw_queue_remove(widget);
  clear_own_resize_widgets(widget);
  leave_ancestors_resize_lists(parent, widget);
  if (RUX_WIDGET_DRAWABLE(parent) && !RUX_WIDGET_IS_OFFSCREEN(widget))
    rux_widget_queue_clear_area(parent, widget->allocation.x, widget->allocation.y,
                                widget->allocation.width, widget->allocation.height);

  // A later parent must allocate the widget anew.
  widget->allocation.width = 1;
  widget->allocation.height = 1;

  if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_IN_REPARENT(widget)) rux_widget_unrealize(widget);
  widget->parent = nullptr;
  forget_parent_window(widget);
  rux_signal_emit(as_object(widget), widget_signals[PARENT_SET], parent);
  rux_widget_unref(widget);
}

void rux_widget_reparent(RuxWidget *widget, RuxWidget *new_parent) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(new_parent != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (new_parent));
  ilvo_return_if_fail(widget->parent != NULL);
  if (widget->parent == new_parent) return;

  // With both sides realized the windows are kept and moved below.
  if (RUX_WIDGET_REALIZED(widget) && RUX_WIDGET_REALIZED(new_parent))
    RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_IN_REPARENT);

  rux_widget_ref(widget);
  container_remove(widget->parent, widget);
  container_add(new_parent, widget);
  rux_widget_unref(widget);

  if (RUX_WIDGET_IN_REPARENT(widget)) {
    RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_IN_REPARENT);
    move_windows(widget, parent_window_of(widget));
  }
}

// ---------------------------------------------------------------------------
// Showing, mapping and realizing

#define RUX_RETURN_IF_NOT_WIDGET(widget) \
  ilvo_return_if_fail(widget != NULL);   \
  ilvo_return_if_fail(RUX_IS_WIDGET (widget))

void rux_widget_show(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (RUX_WIDGET_VISIBLE(widget)) return;
  rux_widget_queue_resize(widget);
  rux_signal_emit(as_object(widget), widget_signals[SHOW]);
}

namespace {

void show_now_stop(RuxObject *, ilvopointer data) { *static_cast<bool *>(data) = true; }

ilvoint show_now_mapped(RuxObject *, NoxEvent *, ilvopointer data) {
  *static_cast<bool *>(data) = true;
  return FALSE;
}

}  // namespace

// The wait also ends when the widget is hidden or destroyed before its
// window was mapped, and every handler goes on each way out.
void rux_widget_show_now(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (RUX_WIDGET_MAPPED(widget) || !RUX_WIDGET_TOPLEVEL(widget)) {
    rux_widget_show(widget);
    return;
  }
  bool done = false;
  RuxObject *object = as_object(widget);
  rux_widget_ref(widget);
  const ilvouint handlers[] = {
      rux_signal_connect(object, "map_event", RUX_SIGNAL_FUNC(show_now_mapped), &done),
      rux_signal_connect(object, "hide", RUX_SIGNAL_FUNC(show_now_stop), &done),
      rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(show_now_stop), &done)};
  rux_widget_show(widget);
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
  rux_widget_queue_resize(widget);
}

ilvoint rux_widget_hide_on_delete(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (widget), FALSE);
  rux_widget_hide(widget);
  return TRUE;
}

void rux_widget_show_all(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  auto *klass = RUX_WIDGET_CLASS(RUX_OBJECT(widget)->klass);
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
  if (!RUX_WIDGET_REALIZED(widget)) rux_widget_realize(widget);
  rux_signal_emit(as_object(widget), widget_signals[MAP]);
  if (RUX_WIDGET_NO_WINDOW(widget)) rux_widget_queue_draw(widget);
}

void rux_widget_unmap(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (!RUX_WIDGET_MAPPED(widget)) return;
  RuxWidget *parent = widget->parent;
  if (RUX_WIDGET_NO_WINDOW(widget) && parent && RUX_WIDGET_DRAWABLE(parent) &&
      !RUX_WIDGET_IS_OFFSCREEN(widget))
    rux_widget_queue_clear_area(parent, widget->allocation.x, widget->allocation.y,
                                widget->allocation.width, widget->allocation.height);
  rux_signal_emit(as_object(widget), widget_signals[UNMAP]);
}

void rux_widget_realize(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (RUX_WIDGET_REALIZED(widget)) return;
  if (widget->parent && !RUX_WIDGET_REALIZED(widget->parent)) rux_widget_realize(widget->parent);
  ensure_style(widget);
  rux_signal_emit(as_object(widget), widget_signals[REALIZE]);
  apply_shape(widget);
  apply_extension_events(widget);
}

void rux_widget_unrealize(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (RUX_CONTAINER_REDRAW_PENDING(widget)) redraw_queue_remove(widget);
  if (RUX_WIDGET_HAS_SHAPE_MASK(widget)) forget_shape(widget);
  if (!RUX_WIDGET_REALIZED(widget)) return;
  rux_signal_emit(as_object(widget), widget_signals[UNREALIZE]);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_REALIZED | RUX_MAPPED);
}

// ---------------------------------------------------------------------------
// Drawing

void rux_widget_queue_draw_area(RuxWidget *widget, ilvoint x, ilvoint y, ilvoint width,
                                ilvoint height) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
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
    RuxWidget *owner = widget;
    while (owner && RUX_WIDGET_NO_WINDOW(owner)) owner = owner->parent;
    if (owner) queue_draw_data(owner, x, y, width, height, widget->window);
    return;
  }
  if (widget->parent) {
    ilvoint wx, wy, ww, wh;
    nox_window_get_position(widget->window, &wx, &wy);
    nox_window_get_size(widget->window, &ww, &wh);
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
    if (width <= 0 || height <= 0) return;
  }
  queue_draw_data(widget, x, y, width, height, widget->window);
}

void rux_widget_queue_clear(RuxWidget *widget) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  const RuxAllocation &area = widget->allocation;
  if (area.width == 0 && area.height == 0) return;
  bool windowless = RUX_WIDGET_NO_WINDOW(widget);
  rux_widget_queue_clear_area(widget, windowless ? area.x : 0, windowless ? area.y : 0,
                              area.width, area.height);
}

void rux_widget_draw(RuxWidget *widget, NoxRectangle *area) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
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
  rux_widget_ref(widget);
  ensure_style(widget);
  rux_signal_emit(as_object(widget), widget_signals[SIZE_REQUEST], &widget->requisition);
  if (requisition) rux_widget_get_child_requisition(widget, requisition);
  rux_widget_unref(widget);
}

void rux_widget_get_child_requisition(RuxWidget *widget, RuxRequisition *requisition) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(requisition != NULL);
  *requisition = widget->requisition;
  if (RuxWidgetAuxInfo *aux_info = aux_info_of(widget)) {
    if (aux_info->width > 0) requisition->width = aux_info->width;
    if (aux_info->height > 0) requisition->height = aux_info->height;
  }
}

void rux_widget_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  ilvo_return_if_fail(allocation != NULL);
  RuxAllocation real = *allocation;
  if (RuxWidgetAuxInfo *aux_info = aux_info_of(widget)) {
    if (aux_info->x != -1) real.x = aux_info->x;
    if (aux_info->y != -1) real.y = aux_info->y;
  }
  const RuxAllocation &old = widget->allocation;
  bool resized = old.width != real.width || old.height != real.height;
  bool needs_draw = resized;
  if (RUX_WIDGET_NO_WINDOW(widget)) {
    needs_draw = resized || old.x != real.x || old.y != real.y;
    RuxWidget *parent = widget->parent;
    if (needs_draw && parent && RUX_WIDGET_DRAWABLE(parent) && !RUX_WIDGET_IS_OFFSCREEN(widget))
      rux_widget_queue_clear_area(parent, old.x, old.y, old.width, old.height);
  }
  rux_signal_emit(as_object(widget), widget_signals[SIZE_ALLOCATE], &real);
  if (needs_draw) rux_widget_queue_draw(widget);
}

void rux_widget_set_uposition(RuxWidget *widget, ilvoint x, ilvoint y) {
  RUX_RETURN_IF_NOT_WIDGET(widget);
  force_geometry(widget, x, y, -2, -2);
  const RuxWidgetAuxInfo &aux_info = *aux_info_of(widget);
  if (RUX_WIDGET_REALIZED(widget) && is_window(widget) && aux_info.x != -1 && aux_info.y != -1) {
    nox_window_set_hints(widget->window, aux_info.x, aux_info.y, 0, 0, 0, 0, NOX_HINT_POS);
    nox_window_move(widget->window, aux_info.x, aux_info.y);
  }
  if (RUX_WIDGET_VISIBLE(widget) && widget->parent) {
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
  clear_own_resize_widgets(widget);
  if (RUX_WIDGET_DRAWABLE(widget)) rux_widget_queue_clear(widget);
  if (widget->parent)
    container_queue_resize(widget->parent);
  else if (RUX_WIDGET_TOPLEVEL(widget))
    container_queue_resize(widget);
}
