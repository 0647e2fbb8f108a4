// The container base class: its class record with the signals and object
// arguments, adding, removing and walking children, child arguments,
// border width, focus child and adjustments, composite names, the list of
// top-level containers, the resize queue and the default focus movement.
#include "ruxlib/core/ruxcontainer.h"
#include "ruxlib/core/ruxcontainerprivate.h"
#include "ruxlib/core/ruxmainprivate.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include <ilvo/ilvohash.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/object/ruxmarshallers.h"

namespace {

// The values index container_signals, and LAST_SIGNAL gives both the size of that array and the
// number of ids handed to rux_object_class_add_signals. A new signal goes before LAST_SIGNAL and
// needs its own rux_signal_new call in container_class_init, or an unset id is passed on.
enum { ADD, REMOVE, CHECK_RESIZE, FOCUS, SET_FOCUS_CHILD, LAST_SIGNAL };
// Ids passed to container_set_arg and container_get_arg. ARG_0 only takes up the value zero, so
// that real arguments start at 1.
enum { ARG_0, ARG_BORDER_WIDTH, ARG_RESIZE_MODE, ARG_CHILD };

ilvouint container_signals[LAST_SIGNAL];
// Set in container_class_init and used by container_destroy to chain up to the widget's own
// destroy.
RuxWidgetClass *parent_class = nullptr;

// Shared by every container class; each class serves only its own.
IlvoHashTable *child_arg_info_table = nullptr;
// Keys under which a container's focus adjustments are attached as object data. They are filled in
// by container_class_init, which has run by the time a container instance exists.
IlvoQuark vadjustment_key_id = 0;
IlvoQuark hadjustment_key_id = 0;
// Looked up on the first call of rux_container_child_composite_name, not in the class initialiser.
IlvoQuark composite_name_key_id = 0;

// Resize containers in queue mode waiting for the resize idle, newest first.
IlvoSList *pending_resizes = nullptr;
// Newest first.
IlvoList *toplevel_list = nullptr;

RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidget *as_widget(RuxContainer *container) { return &container->widget; }
// The cast checks nothing and relies on the widget being the first member of RuxContainer. Callers
// must already know that the widget is a container.
RuxContainer *as_container(RuxWidget *widget) { return reinterpret_cast<RuxContainer *>(widget); }
// Reads the class record from the instance, so a derived container's overrides of forall,
// child_type or composite_name are the ones found.
RuxContainerClass *class_of(RuxContainer *container) {
  return reinterpret_cast<RuxContainerClass *>(as_object(container)->klass);
}

void show_all(RuxWidget *widget, ilvopointer) { rux_widget_show_all(widget); }
void hide_all(RuxWidget *widget, ilvopointer) { rux_widget_hide_all(widget); }

// ---------------------------------------------------------------------------
// Class operations

void container_add_unimplemented(RuxContainer *container, RuxWidget *) {
  // Placeholder for container classes that do not override add. It leaves widget->parent unset,
  // which is how rux_container_add_with_args and rux_container_addv notice that the child was not
  // taken.
  ilvo_warning("RuxContainerClass::add not implemented for `%s'",
               rux_type_name(RUX_OBJECT_TYPE(container)));
}

void container_remove_unimplemented(RuxContainer *container, RuxWidget *) {
  ilvo_warning("RuxContainerClass::remove not implemented for `%s'",
               rux_type_name(RUX_OBJECT_TYPE(container)));
}

// Each argument goes through the public setter, so setting it by name gets the same checks, resize
// requests and signal emission as a direct call.
void container_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *container = reinterpret_cast<RuxContainer *>(object);
  switch (arg_id) {
    case ARG_BORDER_WIDTH:
      rux_container_set_border_width(container, ilvouint(RUX_VALUE_ULONG(*arg)));
      break;
    case ARG_RESIZE_MODE:
      rux_container_set_resize_mode(container, RuxResizeMode(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_CHILD:
      rux_container_add(container, reinterpret_cast<RuxWidget *>(RUX_VALUE_OBJECT(*arg)));
      break;
    default: break;
  }
}

// The child argument is write-only and has no case here; like an unknown id, it is answered with
// RUX_TYPE_INVALID.
void container_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *container = reinterpret_cast<RuxContainer *>(object);
  switch (arg_id) {
    case ARG_BORDER_WIDTH: RUX_VALUE_ULONG(*arg) = container->border_width; break;
    case ARG_RESIZE_MODE: RUX_VALUE_ENUM(*arg) = ilvoint(container->resize_mode); break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void destroy_child(RuxWidget *child, ilvopointer) { rux_widget_destroy(child); }

// The order matters. pending_resizes holds plain pointers without references, so the container
// leaves it first, or resize_idle would later use a dead container. The listed descendants are
// unmarked and dropped while they still exist, then the children are destroyed, and the parent
// class finishes the job last.
void container_destroy(RuxObject *object) {
  ilvo_return_if_fail(RUX_IS_CONTAINER (object));
  auto *container = reinterpret_cast<RuxContainer *>(object);
  if (RUX_CONTAINER_RESIZE_PENDING(container)) {
    pending_resizes = ilvo_slist_remove(pending_resizes, container);
    RUX_PRIVATE_UNSET_FLAG(container, PRIVATE_RUX_RESIZE_PENDING);
  }
  rux_container_clear_resize_widgets(container);
  rux_container_foreach(container, destroy_child, nullptr);
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

// Children are shown before the container, so it appears with its contents already in place.
// container_hide_all goes the other way round, so that the children are not seen vanishing one by
// one.
void container_show_all(RuxWidget *widget) {
  ilvo_return_if_fail(RUX_IS_CONTAINER (widget));
  rux_container_foreach(as_container(widget), show_all, nullptr);
  rux_widget_show(widget);
}

void container_hide_all(RuxWidget *widget) {
  ilvo_return_if_fail(RUX_IS_CONTAINER (widget));
  rux_widget_hide(widget);
  rux_container_foreach(as_container(widget), hide_all, nullptr);
}

// ---------------------------------------------------------------------------
// Class and instance

void container_base_class_init(ilvopointer klass) {
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  container_class->n_child_args = 0;
  container_class->set_child_arg = nullptr;
  container_class->get_child_arg = nullptr;
}

void container_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  RuxType type = object_class->type;
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_WIDGET));

  // Must exist before a child argument can be registered or looked up; child_arg_table relies on
  // this class initialiser to create it.
  child_arg_info_table = ilvo_hash_table_new(rux_arg_info_hash, rux_arg_info_equal);
  vadjustment_key_id = ilvo_quark_from_static_string("rux-vadjustment");
  hadjustment_key_id = ilvo_quark_from_static_string("rux-hadjustment");

  rux_object_add_arg_type("RuxContainer::border_width", RUX_TYPE_ULONG, RUX_ARG_READWRITE,
                          ARG_BORDER_WIDTH);
  rux_object_add_arg_type("RuxContainer::resize_mode", RUX_TYPE_RESIZE_MODE, RUX_ARG_READWRITE,
                          ARG_RESIZE_MODE);
  rux_object_add_arg_type("RuxContainer::child", RUX_TYPE_WIDGET, RUX_ARG_WRITABLE, ARG_CHILD);

// Ties a signal to the class field that holds its default handler, so a derived class changes the
// behaviour of "add" or "focus" by assigning that field.
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxContainerClass, field)
  container_signals[ADD] =
      rux_signal_new("add", RUX_RUN_FIRST, type, SLOT(add), rux_marshal_none__pointer,
                     RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
  container_signals[REMOVE] =
      rux_signal_new("remove", RUX_RUN_FIRST, type, SLOT(remove), rux_marshal_none__pointer,
                     RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
  container_signals[CHECK_RESIZE] =
      rux_signal_new("check_resize", RUX_RUN_LAST, type, SLOT(check_resize), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  container_signals[FOCUS] =
      rux_signal_new("focus", RUX_RUN_LAST, type, SLOT(focus), rux_marshal_int__int,
                     RUX_TYPE_DIRECTION_TYPE, 1, RUX_TYPE_DIRECTION_TYPE);
  container_signals[SET_FOCUS_CHILD] =
      rux_signal_new("set-focus-child", RUX_RUN_FIRST, type, SLOT(set_focus_child),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_WIDGET);
#undef SLOT
  rux_object_class_add_signals(object_class, container_signals, LAST_SIGNAL);

  object_class->set_arg = container_set_arg;
  object_class->get_arg = container_get_arg;
  object_class->destroy = container_destroy;
  widget_class->show_all = container_show_all;
  widget_class->hide_all = container_hide_all;
  container_class->add = container_add_unimplemented;
  container_class->remove = container_remove_unimplemented;
  container_class->check_resize = rux_container_real_check_resize;
  container_class->focus = rux_container_real_focus;
  container_class->set_focus_child = rux_container_real_set_focus_child;
  container_class->composite_name = rux_container_default_composite_name;
  // Without a forall, rux_container_forall and rux_container_foreach visit nothing. A class that
  // keeps children has to set it, or they are missed by show_all, by destruction and by focus
  // movement.
  container_class->forall = nullptr;
  container_class->child_type = nullptr;
}

void container_init(ilvopointer instance, ilvopointer) {
  auto *container = static_cast<RuxContainer *>(instance);
  container->focus_child = nullptr;
  container->border_width = 0;
  container->need_resize = 0;
  // The container starts out passing resize requests on to its parents. It handles them itself
  // once rux_container_set_resize_mode selects the queue or immediate mode.
  container->resize_mode = RUX_RESIZE_PARENT;
  container->resize_widgets = nullptr;
}

// ---------------------------------------------------------------------------
// Child arguments

// The class that registered the argument serves it; a class that
// registers child arguments without serving them is a programming error.
RuxContainerClass *serving_class(RuxArgInfo *info) {
  // Uses the type recorded in the info, not the type of the container at hand. An argument
  // registered by a base class is therefore served by the base class's functions, even on an
  // instance of a derived class.
  return static_cast<RuxContainerClass *>(rux_type_class(info->class_type));
}

// The table comes with the container class record.
IlvoHashTable *child_arg_table() {
  // Fetching the class record runs container_class_init, which makes the table. This lets child
  // arguments be queried before the first container has been created.
  if (!child_arg_info_table) rux_type_class(rux_container_get_type());
  return child_arg_info_table;
}

// Fatal: the error-level message of a failed assertion.
void missing_operation(int line, const char *function, const char *expression) {
  ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_ERROR, "file %s: line %d (%s): assertion failed: (%s)",
           __FILE__, line, function, expression);
}

// NULL, with the info looked up (and a warning when it is unknown).
RuxArgInfo *child_arg_info(RuxContainer *container, RuxArg *arg, const ilvochar *caller) {
  RuxArgInfo *info = nullptr;
  ilvochar *error = rux_container_child_arg_get_info(RUX_OBJECT_TYPE(container), arg->name, &info);
  if (error) {
    ilvo_warning("%s(): %s", caller, error);
    ilvo_free(error);
    return nullptr;
  }
  return info;
}

void set_collected(RuxContainer *container, RuxWidget *child, IlvoSList *arg_list,
                   IlvoSList *info_list) {
  // The two lists run in parallel: the nth info belongs to the nth argument. That spares a second
  // lookup by name in rux_container_arg_set. Both lists are consumed here and must not be used
  // afterwards.
  for (IlvoSList *arg = arg_list, *info = info_list; arg; arg = arg->next, info = info->next)
    rux_container_arg_set(container, child, static_cast<RuxArg *>(arg->data),
                          static_cast<RuxArgInfo *>(info->data));
  rux_args_collect_cleanup(arg_list, info_list);
}

// Collects the pairs for the container's type; false, with the warning
// "<caller>(): <error>", when one of them is bad.
bool collect_child_args(RuxContainer *container, IlvoSList **arg_list, IlvoSList **info_list,
                        const ilvochar *first_arg_name, va_list args, const ilvochar *caller) {
  ilvochar *error = rux_container_child_args_collect(RUX_OBJECT_TYPE(container), arg_list,
                                                     info_list, first_arg_name, args);
  if (!error) return true;
  ilvo_warning("%s(): %s", caller, error);
  ilvo_free(error);
  return false;
}

// Default-constructs the widget if needed, then emits "add".
void add_child(RuxContainer *container, RuxWidget *widget) {
  // A widget made without running its constructor is completed first, so handlers of "add" see a
  // fully constructed child.
  if (!RUX_OBJECT_CONSTRUCTED(widget)) rux_object_default_construct(as_object(widget));
  rux_signal_emit(as_object(container), container_signals[ADD], widget);
}

// ---------------------------------------------------------------------------
// Walking children

struct MarshalAdapter {
  RuxContainer *container;
  RuxCallbackMarshal marshal;
  ilvopointer data;
};

// Turns a plain child callback into a marshalled one. args[0] holds the child and args[1] is the
// slot for a result, typed RUX_TYPE_NONE as none is expected; the count passed is 1 because it
// leaves out the result slot.
void call_marshal(RuxWidget *child, ilvopointer data) {
  auto *adapter = static_cast<MarshalAdapter *>(data);
  RuxArg args[2] = {};
  args[0].type = RUX_OBJECT_TYPE(child);
  args[0].name = nullptr;
  RUX_VALUE_OBJECT(args[0]) = as_object(child);
  args[1].type = RUX_TYPE_NONE;
  args[1].name = nullptr;
  adapter->marshal(as_object(adapter->container), adapter->data, 1, args);
}

void prepend_child(RuxWidget *child, ilvopointer data) {
  auto *list = static_cast<IlvoList **>(data);
  *list = ilvo_list_prepend(*list, child);
}

// State of one walk: count goes up with each widget visited, and position keeps the count at which
// child was met. It stays 0 if the walk never meets the child.
struct CompositePosition {
  RuxWidget *child;
  ilvouint count;
  ilvouint position;
};

void count_up_to_child(RuxWidget *widget, ilvopointer data) {
  auto *position = static_cast<CompositePosition *>(data);
  position->count++;
  // The count is raised before the comparison, so positions start at 1. Widgets of other types
  // count as well.
  if (widget == position->child) position->position = position->count;
}

// Asks the adjustment to bring the child's span into its page, if one is attached under the key. A
// child at y 120 with height 30 gives the range 120 to 150. The length is cast to signed before
// the addition, so a start of -10 with length 30 ends at 20 and does not wrap.
void clamp_to_focus_child(RuxContainer *container, IlvoQuark key, ilvoint start, ilvouint length) {
  auto *adjustment =
      static_cast<RuxAdjustment *>(rux_object_get_data_by_id(as_object(container), key));
  if (adjustment)
    rux_adjustment_clamp_page(adjustment, ilvofloat(start), ilvofloat(start + ilvoint(length)));
}

void set_focus_adjustment(RuxContainer *container, IlvoQuark key, RuxAdjustment *adjustment) {
  // The data slot owns this reference and gives it back through rux_object_unref. It is taken
  // before the slot is changed, so that setting the same adjustment again cannot release its last
  // reference in between.
  if (adjustment) rux_object_ref(as_object(adjustment));
  rux_object_set_data_by_id_full(as_object(container), key, adjustment,
                                 reinterpret_cast<IlvoDestroyNotify>(rux_object_unref));
}

// ---------------------------------------------------------------------------
// The resize queue

void clear_resize_widgets_handler(RuxWidget *widget, RuxAllocation *, ilvopointer) {
  rux_container_clear_resize_widgets(as_container(widget));
}
RuxSignalFunc clearing_handler() {
  return reinterpret_cast<RuxSignalFunc>(clear_resize_widgets_handler);
}

// Lists the widget with the resize container, which the next allocation
// of the resize container lets go.
void list_for_resize(RuxContainer *resize_container, RuxWidget *widget) {
  RUX_PRIVATE_SET_FLAG(widget, PRIVATE_RUX_RESIZE_NEEDED);
  if (!resize_container->resize_widgets)
    rux_signal_connect(as_object(resize_container), "size_allocate", clearing_handler(), nullptr);
  resize_container->resize_widgets = ilvo_slist_prepend(resize_container->resize_widgets, widget);
}

// Drains the whole list in one run and returns FALSE so that the idle is not called again.
// rux_container_queue_resize adds a new one when it finds the list empty.
ilvoboolean resize_idle(ilvopointer) {
  RuxGlobalLock lock;
  while (pending_resizes) {
    IlvoSList *node = pending_resizes;
    // The node is unlinked and the pending flag cleared before the check runs, so a resize queued
    // by its handlers can enter the container again. The loop then picks that entry up; an idle
    // added for it meanwhile simply finds the list empty.
    pending_resizes = node->next;
    auto *container = static_cast<RuxContainer *>(node->data);
    ilvo_slist_free_1(node);
    RUX_PRIVATE_UNSET_FLAG(container, PRIVATE_RUX_RESIZE_PENDING);
    rux_container_check_resize(container);
  }
  return FALSE;
}

// The nearest resize container that handles a resize queued on the
// container: the first resize container among the parents that is not
// itself waiting, or else the top of the tree if it is a resize container.
RuxContainer *resize_container_for(RuxContainer *container) {
  RuxWidget *widget = as_widget(container);
  while (widget->parent) {
    widget = widget->parent;
    if (RUX_IS_RESIZE_CONTAINER(widget) && !RUX_WIDGET_RESIZE_NEEDED(widget))
      return as_container(widget);
  }
  return RUX_IS_RESIZE_CONTAINER(widget) ? as_container(widget) : nullptr;
}

// Whether the widget or one of its ancestors is waiting for a resize; the
// waiting one in *waiting.
bool ancestor_waits(RuxWidget *widget, RuxWidget **waiting) {
  for (; widget; widget = widget->parent) {
    if (RUX_WIDGET_RESIZE_NEEDED(widget)) {
      *waiting = widget;
      return true;
    }
  }
  return false;
}

// True when either dimension is too small: an allocation of 100 by 20 for a requisition of 80 by
// 25 has been outgrown because of its height.
bool outgrown(const RuxWidget *widget) {
  return widget->allocation.width < widget->requisition.width ||
         widget->allocation.height < widget->requisition.height;
}

// The widget, or the outermost ancestor below the container that outgrew
// its allocation as well.  A widget that has left the container's tree
// meanwhile stops at the top of its own tree.
RuxWidget *outgrown_subtree(RuxContainer *container, RuxWidget *widget) {
  while (widget->parent && widget->parent != as_widget(container) && outgrown(widget))
    widget = widget->parent;
  return widget;
}

// The outermost marked widget on the way from the widget up to the
// container; the marks below it are cleared.
RuxWidget *outermost_marked(RuxContainer *container, RuxWidget *widget) {
  for (RuxWidget *parent = widget->parent; parent && parent != as_widget(container);
       parent = parent->parent) {
    if (RUX_WIDGET_RESIZE_NEEDED(parent)) {
      RUX_PRIVATE_UNSET_FLAG(widget, PRIVATE_RUX_RESIZE_NEEDED);
      widget = parent;
    }
  }
  return widget;
}

}  // namespace

// ---------------------------------------------------------------------------
// Type

RuxType rux_container_get_type(void) {
  static RuxType container_type = 0;
  // The type is registered on the first call and remembered, so later calls return the same id.
  if (!container_type) {
    RuxTypeInfo container_info = {};
    container_info.type_name = "RuxContainer";
    container_info.object_size = sizeof(RuxContainer);
    container_info.class_size = sizeof(RuxContainerClass);
    container_info.class_init_func = container_class_init;
    container_info.object_init_func = container_init;
    container_info.base_class_init_func = container_base_class_init;
    container_type = rux_type_unique(RUX_TYPE_WIDGET, &container_info);
  }
  return container_type;
}

// ---------------------------------------------------------------------------
// Adding and removing children

void rux_container_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  // A widget has at most one parent; it must be removed from its old container before it can be
  // added to another.
  ilvo_return_if_fail(widget->parent == NULL);
  add_child(container, widget);
}

void rux_container_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(widget->parent == RUX_WIDGET (container));
  // The actual removal is left to the class's remove handler. The parent check above keeps a
  // container from being asked to remove another one's child.
  rux_signal_emit(as_object(container), container_signals[REMOVE], widget);
}

void rux_container_add_with_args(RuxContainer *container, RuxWidget *widget,
                                 const ilvochar *first_arg_name, ...) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(widget->parent == NULL);

  // Handlers of "add" can run arbitrary code and drop references. Both objects are held until the
  // arguments have been set.
  rux_object_ref(as_object(container));
  rux_object_ref(as_object(widget));
  add_child(container, widget);
  // The parent is set only if the class accepted the child. Without it there is nothing the child
  // arguments could apply to, so they are skipped.
  if (widget->parent) {
    IlvoSList *arg_list = nullptr;
    IlvoSList *info_list = nullptr;
    va_list args;
    va_start(args, first_arg_name);
    bool collected = collect_child_args(container, &arg_list, &info_list, first_arg_name, args,
                                        "rux_container_add_with_args");
    va_end(args);
    if (collected) set_collected(container, widget, arg_list, info_list);
  }
  rux_object_unref(as_object(widget));
  rux_object_unref(as_object(container));
}

void rux_container_addv(RuxContainer *container, RuxWidget *widget, ilvouint n_args, RuxArg *args) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  ilvo_return_if_fail(widget->parent == NULL);

  rux_object_ref(as_object(container));
  rux_object_ref(as_object(widget));
  add_child(container, widget);
  // The arguments are looked up and set one at a time, so a bad one gives a warning and the others
  // still take effect. This differs from rux_container_add_with_args, where one bad argument keeps
  // the whole set from being applied.
  if (widget->parent)
    for (ilvouint i = 0; i < n_args; i++) rux_container_arg_set(container, widget, &args[i], NULL);
  rux_object_unref(as_object(widget));
  rux_object_unref(as_object(container));
}

// ---------------------------------------------------------------------------
// Child arguments

void rux_container_add_child_arg_type(const ilvochar *arg_name, RuxType arg_type,
                                      ilvouint arg_flags, ilvouint arg_id) {
  ilvo_return_if_fail(arg_name != NULL);
  ilvo_return_if_fail(arg_type > RUX_TYPE_NONE);
  ilvo_return_if_fail(arg_id > 0);
  // A child argument must be both readable and writable, so the class that registers it needs both
  // set_child_arg and get_child_arg.
  ilvo_return_if_fail((arg_flags & RUX_ARG_READWRITE) == RUX_ARG_READWRITE);
  // The child flag added here is what rux_container_arg_set and rux_container_arg_get test for.
  // The offset of n_child_args tells the argument code which class field belongs to child
  // arguments, apart from ordinary object arguments.
  rux_arg_type_new_static(RUX_TYPE_CONTAINER, arg_name,
                          ILVO_STRUCT_OFFSET(RuxContainerClass, n_child_args), child_arg_table(),
                          arg_type, (arg_flags & RUX_ARG_MASK) | RUX_ARG_CHILD_ARG, arg_id);
}

ilvochar *rux_container_child_args_collect(RuxType object_type, IlvoSList **arg_list_p,
                                           IlvoSList **info_list_p, const ilvochar *first_arg_name,
                                           va_list args) {
  return rux_args_collect(object_type, child_arg_table(), arg_list_p, info_list_p, first_arg_name,
                          args);
}

ilvochar *rux_container_child_arg_get_info(RuxType object_type, const ilvochar *arg_name,
                                           RuxArgInfo **info_p) {
  return rux_arg_get_info(object_type, child_arg_table(), arg_name, info_p);
}

RuxArg *rux_container_query_child_args(RuxType class_type, ilvouint32 **arg_flags,
                                       ilvouint *n_args) {
  // The count is zeroed before the type is checked, so a caller that passes a type which is no
  // container reads zero together with the null result.
  ilvo_return_val_if_fail(n_args != NULL, NULL);
  *n_args = 0;
  ilvo_return_val_if_fail(rux_type_is_a (class_type, RUX_TYPE_CONTAINER), NULL);
  return rux_args_query(class_type, child_arg_table(), arg_flags, n_args);
}

void rux_container_arg_set(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                           RuxArgInfo *info) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  ilvo_return_if_fail(arg != NULL);
  // Callers that have collected the infos pass them in; with NULL the argument is looked up by its
  // name, and an unknown name ends the call after a warning.
  if (!info && !(info = child_arg_info(container, arg, "rux_container_arg_set"))) return;
  ilvo_return_if_fail(info->arg_flags & RUX_ARG_CHILD_ARG);
  if (!(info->arg_flags & RUX_ARG_WRITABLE)) {
    ilvo_warning("rux_container_arg_set(): argument \"%s\" is not writable", info->full_name);
    return;
  }
  // The types have to be identical; no conversion is tried and a related type is refused as well.
  if (info->type != arg->type) {
    ilvo_warning("rux_container_arg_set(): argument \"%s\" has invalid type `%s'", info->full_name,
                 rux_type_name(arg->type));
    return;
  }
  RuxContainerClass *klass = serving_class(info);
  // An argument registered by a class that has no function to serve it cannot be handled in any
  // sensible way, so this ends in the fatal message.
  if (!klass->set_child_arg) missing_operation(__LINE__, __func__, "class->set_child_arg != NULL");
  klass->set_child_arg(container, child, arg, info->arg_id);
}

void rux_container_arg_get(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                           RuxArgInfo *info) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  ilvo_return_if_fail(arg != NULL);
  if (!info && !(info = child_arg_info(container, arg, "rux_container_arg_get"))) {
    // The caller recognises an unknown or unreadable argument by this type, so the value must not
    // be read without looking at the type first.
    arg->type = RUX_TYPE_INVALID;
    return;
  }
  ilvo_return_if_fail(info->arg_flags & RUX_ARG_CHILD_ARG);
  if (!(info->arg_flags & RUX_ARG_READABLE)) {
    ilvo_warning("rux_container_arg_get(): argument \"%s\" is not readable", info->full_name);
    arg->type = RUX_TYPE_INVALID;
    return;
  }
  // Set before the class is called, so that get_child_arg knows which type is wanted and can still
  // change it.
  arg->type = info->type;
  RuxContainerClass *klass = serving_class(info);
  if (!klass->get_child_arg) missing_operation(__LINE__, __func__, "class->get_child_arg != NULL");
  klass->get_child_arg(container, child, arg, info->arg_id);
}

void rux_container_child_set(RuxContainer *container, RuxWidget *child,
                             const ilvochar *first_arg_name, ...) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  ilvo_return_if_fail(child->parent != NULL);
  IlvoSList *arg_list = nullptr;
  IlvoSList *info_list = nullptr;
  va_list args;
  va_start(args, first_arg_name);
  // The names are resolved before the first value is set, so a mistake in the list leaves the
  // child's arguments as they were.
  bool collected = collect_child_args(container, &arg_list, &info_list, first_arg_name, args,
                                      "rux_container_child_set");
  va_end(args);
  if (collected) set_collected(container, child, arg_list, info_list);
}

void rux_container_child_setv(RuxContainer *container, RuxWidget *child, ilvouint n_args,
                              RuxArg *args) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  ilvo_return_if_fail(child->parent != NULL);
  // A null array is accepted when the count is zero, as the loop then never touches it.
  if (n_args) ilvo_return_if_fail(args != NULL);
  for (ilvouint i = 0; i < n_args; i++) rux_container_arg_set(container, child, &args[i], NULL);
}

void rux_container_child_getv(RuxContainer *container, RuxWidget *child, ilvouint n_args,
                              RuxArg *args) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  ilvo_return_if_fail(child->parent != NULL);
  if (n_args) ilvo_return_if_fail(args != NULL);
  for (ilvouint i = 0; i < n_args; i++) rux_container_arg_get(container, child, &args[i], NULL);
}

// ---------------------------------------------------------------------------
// Walking children

void rux_container_forall(RuxContainer *container, RuxCallback callback,
                          ilvopointer callback_data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(callback != NULL);
  RuxContainerClass *klass = class_of(container);
  // TRUE is the single difference from rux_container_foreach, which passes FALSE. It lets a class
  // report children here that it keeps out of the ordinary walk. Composite names and focus
  // movement use this wider form.
  if (klass->forall) klass->forall(container, TRUE, callback, callback_data);
}

void rux_container_foreach(RuxContainer *container, RuxCallback callback,
                           ilvopointer callback_data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(callback != NULL);
  RuxContainerClass *klass = class_of(container);
  if (klass->forall) klass->forall(container, FALSE, callback, callback_data);
}

void rux_container_foreach_full(RuxContainer *container, RuxCallback callback,
                                RuxCallbackMarshal marshal, ilvopointer callback_data,
                                IlvoDestroyNotify notify) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  // With a marshaller the plain callback is ignored and may be null; without one it is required.
  if (marshal) {
    MarshalAdapter adapter = {container, marshal, callback_data};
    rux_container_foreach(container, call_marshal, &adapter);
  } else {
    ilvo_return_if_fail(callback != NULL);
    rux_container_foreach(container, callback, callback_data);
  }
  // Releases the callback data once the walk is over, also when the container had no children. It
  // is not reached when one of the checks above fails, and the data then stays with the caller.
  if (notify) notify(callback_data);
}

IlvoList *rux_container_children(RuxContainer *container) {
  ilvo_return_val_if_fail(container != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_CONTAINER (container), NULL);
  // Prepending costs the same for each child however long the list is, and the final reversal
  // brings back the order of the walk. The list is newly built for the caller, while the widgets
  // in it carry no extra references.
  IlvoList *children = nullptr;
  rux_container_foreach(container, prepend_child, &children);
  return ilvo_list_reverse(children);
}

RuxType rux_container_child_type(RuxContainer *container) {
  ilvo_return_val_if_fail(container != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_CONTAINER (container), 0);
  RuxContainerClass *klass = class_of(container);
  // RUX_TYPE_NONE is the answer of a class that does not define child_type, while 0 is returned
  // when the argument is no container.
  return klass->child_type ? klass->child_type(container) : RuxType(RUX_TYPE_NONE);
}

// ---------------------------------------------------------------------------
// Border width, focus child and focus adjustments

void rux_container_set_border_width(RuxContainer *container, ilvouint border_width) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  if (container->border_width == border_width) return;
  // Only the low 16 bits are kept. An unrealized container just stores the value, while a realized
  // one has to be laid out again with the new border.
  container->border_width = border_width & 0xffff;
  if (RUX_WIDGET_REALIZED(container)) rux_widget_queue_resize(as_widget(container));
}

void rux_container_set_focus_child(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  if (widget) ilvo_return_if_fail(RUX_IS_WIDGET (widget));
  // Goes through the signal so that a derived class can react or override. The default handler,
  // rux_container_real_set_focus_child, does the storing; a null widget clears the focus child.
  rux_signal_emit(as_object(container), container_signals[SET_FOCUS_CHILD], widget);
}

void rux_container_real_set_focus_child(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  if (child) ilvo_return_if_fail(RUX_IS_WIDGET (child));
  // The container owns a reference to its focus child, so the old one is released and the new one
  // held. With an unchanged child the references stay as they are, but the adjustments below are
  // still clamped, since the child may have been moved or scrolled away.
  if (child != container->focus_child) {
    if (container->focus_child) rux_widget_unref(container->focus_child);
    container->focus_child = child;
    if (child) rux_widget_ref(child);
  }
  RuxWidget *focus = container->focus_child;
  if (!focus) return;
  clamp_to_focus_child(container, vadjustment_key_id, focus->allocation.y,
                       focus->allocation.height);
  clamp_to_focus_child(container, hadjustment_key_id, focus->allocation.x, focus->allocation.width);
}

void rux_container_set_focus_vadjustment(RuxContainer *container, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_focus_adjustment(container, vadjustment_key_id, adjustment);
}

void rux_container_set_focus_hadjustment(RuxContainer *container, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_focus_adjustment(container, hadjustment_key_id, adjustment);
}

RuxDirectionType rux_container_focus(RuxContainer *container, RuxDirectionType direction) {
  ilvo_return_val_if_fail(container != NULL, RuxDirectionType(FALSE));
  ilvo_return_val_if_fail(RUX_IS_CONTAINER (container), RuxDirectionType(FALSE));
  // Stays FALSE if no handler stores a result. The return type names a direction, yet the value is
  // a plain truth value: whether the focus was taken somewhere inside the container.
  ilvoint moved = FALSE;
  rux_signal_emit(as_object(container), container_signals[FOCUS], direction, &moved);
  return RuxDirectionType(moved);
}

// ---------------------------------------------------------------------------
// Composite names

ilvochar *rux_container_child_composite_name(RuxContainer *container, RuxWidget *child) {
  ilvo_return_val_if_fail(container != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_CONTAINER (container), NULL);
  ilvo_return_val_if_fail(child != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (child), NULL);
  ilvo_return_val_if_fail(child->parent == RUX_WIDGET (container), NULL);
  // Ordinary children have no composite name and yield null. For composite children a name stored
  // on the widget comes first, and a copy of it is returned for the caller to free; otherwise the
  // class makes one up.
  if (!RUX_WIDGET_COMPOSITE_CHILD(child)) return nullptr;
  if (!composite_name_key_id)
    composite_name_key_id = ilvo_quark_from_static_string(RUX_WIDGET_KEY_COMPOSITE_NAME);
  auto *name = static_cast<const ilvochar *>(
      rux_object_get_data_by_id(as_object(child), composite_name_key_id));
  if (name) return ilvo_strdup(name);
  RuxContainerClass *klass = class_of(container);
  return klass->composite_name ? klass->composite_name(container, child) : nullptr;
}

ilvochar *rux_container_default_composite_name(RuxContainer *container, RuxWidget *child) {
  ilvo_return_val_if_fail(container != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_CONTAINER (container), NULL);
  ilvo_return_val_if_fail(child != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_WIDGET (child), NULL);
  CompositePosition position = {child, 0, 0};
  rux_container_forall(container, count_up_to_child, &position);
  // The number is the child's place among all widgets visited: a RuxLabel met third is called
  // "RuxLabel-3", even if it is the first label. Adding or removing an earlier child therefore
  // changes the name.
  return ilvo_strdup_printf("%s-%u", rux_type_name(RUX_OBJECT_TYPE(child)), position.position);
}

// ---------------------------------------------------------------------------
// Top-level containers

void rux_container_register_toplevel(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  // The list has its own reference to the container, taken below and given back by
  // rux_container_unregister_toplevel. Nothing checks for duplicates, so each registration needs
  // its own removal.
  toplevel_list = ilvo_list_prepend(toplevel_list, container);
  rux_object_ref(as_object(container));
  rux_object_sink(as_object(container));
}

void rux_container_unregister_toplevel(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  IlvoList *node = ilvo_list_find(toplevel_list, container);
  ilvo_return_if_fail(node != NULL);
  toplevel_list = ilvo_list_remove_link(toplevel_list, node);
  ilvo_list_free_1(node);
  // Comes last because it may release the final reference; by then the list no longer points to
  // the container.
  rux_object_unref(as_object(container));
}

// Hands out the list itself, not a copy. Callers must not change or free it, and registering or
// unregistering a container while walking it alters it under their feet.
IlvoList *rux_container_get_toplevels(void) { return toplevel_list; }

// ---------------------------------------------------------------------------
// The resize queue

void rux_container_set_resize_mode(RuxContainer *container, RuxResizeMode resize_mode) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  ilvo_return_if_fail(resize_mode <= RUX_RESIZE_IMMEDIATE);
  // A top-level has no parent to pass requests to, so parent mode becomes queue mode. The
  // substitution comes before the comparison, so a top-level already in queue mode returns without
  // any work.
  if (RUX_WIDGET_TOPLEVEL(container) && resize_mode == RUX_RESIZE_PARENT)
    resize_mode = RUX_RESIZE_QUEUE;
  if (container->resize_mode == ilvouint(resize_mode)) return;
  container->resize_mode = resize_mode;
  if (resize_mode == RUX_RESIZE_IMMEDIATE) {
    // Widgets already listed are dealt with by this check, so the list is kept. In the other modes
    // it is cleared and the container asks for a new size as a whole.
    rux_container_check_resize(container);
    return;
  }
  rux_container_clear_resize_widgets(container);
  rux_widget_queue_resize(as_widget(container));
}

void rux_container_queue_resize(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  // A marked container is already in some resize container's list. Returning here prevents a
  // second entry, which list_for_resize would not notice.
  if (RUX_OBJECT_DESTROYED(container) || RUX_WIDGET_RESIZE_NEEDED(container)) return;
  // The request covers the whole container, so the smaller requests collected for its descendants
  // are dropped in favour of it.
  if (RUX_IS_RESIZE_CONTAINER(container)) rux_container_clear_resize_widgets(container);

  RuxContainer *resize_container = resize_container_for(container);
  if (!resize_container) return;
  if (!RUX_WIDGET_VISIBLE(resize_container)) {
    // A hidden top-level learns at once that its contents changed.
    if (RUX_WIDGET_TOPLEVEL(resize_container)) rux_container_check_resize(resize_container);
    return;
  }
  switch (resize_container->resize_mode) {
    case RUX_RESIZE_QUEUE:
      if (!RUX_CONTAINER_RESIZE_PENDING(resize_container)) {
        RUX_PRIVATE_SET_FLAG(resize_container, PRIVATE_RUX_RESIZE_PENDING);
        // One idle serves the entire list, so it is added only on the change from empty to
        // non-empty. The pending flag likewise keeps a container from being entered twice.
        if (!pending_resizes) rux_idle_add_priority(RUX_PRIORITY_RESIZE, resize_idle, nullptr);
        pending_resizes = ilvo_slist_prepend(pending_resizes, resize_container);
      }
      list_for_resize(resize_container, as_widget(container));
      break;
    case RUX_RESIZE_IMMEDIATE:
      // The widget is listed before the check, because rux_container_resize_children takes its
      // work from that list.
      list_for_resize(resize_container, as_widget(container));
      rux_container_check_resize(resize_container);
      break;
    default: break;
  }
}

void rux_container_clear_resize_widgets(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  if (container->resize_widgets) {
    // Disconnects the handler together with emptying the list, which keeps the two in step for the
    // next list_for_resize.
    rux_signal_disconnect_by_func(as_object(container), clearing_handler(), nullptr);
    for (IlvoSList *node = container->resize_widgets; node; node = node->next)
      RUX_PRIVATE_UNSET_FLAG(static_cast<RuxWidget *>(node->data), PRIVATE_RUX_RESIZE_NEEDED);
  }
  ilvo_slist_free(container->resize_widgets);
  container->resize_widgets = nullptr;
}

// Drops the entries that are the given widget or lie below it, and leaves the others waiting. The
// early return for an empty list matters for the end: the handler is disconnected there only if
// this call removed the last entry.
void rux_container_forget_resize_widgets_within(RuxContainer *container, RuxWidget *widget) {
  if (!container->resize_widgets) return;
  auto within = [widget](RuxWidget *entry) {
    for (RuxWidget *w = entry; w; w = w->parent)
      if (w == widget) return true;
    return false;
  };
  // link points at the pointer that leads to the current node, so removing the first node needs no
  // special case. After a removal link stays where it is, since it already leads to the next node.
  IlvoSList **link = &container->resize_widgets;
  while (*link) {
    auto *entry = static_cast<RuxWidget *>((*link)->data);
    if (within(entry)) {
      RUX_PRIVATE_UNSET_FLAG(entry, PRIVATE_RUX_RESIZE_NEEDED);
      IlvoSList *gone = *link;
      *link = gone->next;
      ilvo_slist_free_1(gone);
    } else {
      link = &(*link)->next;
    }
  }
  if (!container->resize_widgets)
    rux_signal_disconnect_by_func(as_object(container), clearing_handler(), nullptr);
}

void rux_container_check_resize(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  rux_signal_emit(as_object(container), container_signals[CHECK_RESIZE]);
}

void rux_container_real_check_resize(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  RuxWidget *widget = as_widget(container);
  RuxRequisition requisition;
  rux_widget_size_request(widget, &requisition);
  // Growth in either direction counts. With 200 by 100 allocated, a request of 180 by 120 is too
  // tall: a resize container then lays itself out again within the space it has, while another
  // container passes the request upwards. A request that fits goes on to the listed children
  // alone.
  if (requisition.width > ilvoint(widget->allocation.width) ||
      requisition.height > ilvoint(widget->allocation.height)) {
    if (RUX_IS_RESIZE_CONTAINER(container))
      rux_widget_size_allocate(widget, &widget->allocation);
    else
      rux_widget_queue_resize(widget);
    return;
  }
  rux_container_resize_children(container);
}

void rux_container_resize_children(RuxContainer *container) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CONTAINER (container));
  RuxWidget *widget = as_widget(container);

  RuxWidget *waiting = nullptr;
  // While the container or an ancestor is waiting, its own allocation may still change, so laying
  // out the listed children now would be wasted. The request is queued instead, or the container
  // is allocated again at once if the waiting widget is the top of the tree.
  if (ancestor_waits(widget, &waiting)) {
    if (waiting->parent)
      rux_container_queue_resize(container);
    else
      rux_widget_size_allocate(widget, &widget->allocation);
    return;
  }

  IlvoSList *work_list = container->resize_widgets;
  // The list is detached and its handler removed before the allocations start. Otherwise the
  // handler would free nodes this function still walks, and resizes queued by handlers would mix
  // with the current work.
  if (work_list) rux_signal_disconnect_by_func(as_object(container), clearing_handler(), nullptr);
  container->resize_widgets = nullptr;

  // First pass: each entry is replaced by the subtree that really needs a new layout, and the mark
  // moves with it. Two entries may end up at the same subtree; the following pass takes care of
  // that.
  for (IlvoSList *node = work_list; node; node = node->next) {
    auto *listed = static_cast<RuxWidget *>(node->data);
    RUX_PRIVATE_UNSET_FLAG(listed, PRIVATE_RUX_RESIZE_NEEDED);
    RuxWidget *subtree = outgrown_subtree(container, listed);
    RUX_PRIVATE_SET_FLAG(subtree, PRIVATE_RUX_RESIZE_NEEDED);
    node->data = subtree;
  }

  IlvoSList *to_allocate = nullptr;
  for (IlvoSList *node = work_list; node; node = node->next) {
    auto *listed = static_cast<RuxWidget *>(node->data);
    // The mark is missing when an earlier turn of this loop found a marked widget further out,
    // whose allocation covers this one too.
    if (!RUX_WIDGET_RESIZE_NEEDED(listed)) continue;
    RuxWidget *outer = outermost_marked(container, listed);
    // Guards against allocating a subtree twice when several entries lead to it. The reference
    // taken with the new entry keeps the widget alive, as handlers run by one allocation may
    // destroy the widgets still to come.
    if (!ilvo_slist_find(to_allocate, outer)) {
      to_allocate = ilvo_slist_prepend(to_allocate, outer);
      rux_widget_ref(outer);
    }
  }
  ilvo_slist_free(work_list);

  for (IlvoSList *node = to_allocate; node; node = node->next) {
    auto *subtree = static_cast<RuxWidget *>(node->data);
    // Cleared before the allocation, so that a resize queued by the widget while it is being
    // allocated is not refused as already waiting.
    RUX_PRIVATE_UNSET_FLAG(subtree, PRIVATE_RUX_RESIZE_NEEDED);
    rux_widget_size_allocate(subtree, &subtree->allocation);
    rux_widget_unref(subtree);
  }
  ilvo_slist_free(to_allocate);
}

// ---------------------------------------------------------------------------
// Focus movement
//
// The default "focus" handler orders the children that can take part by
// their allocations and offers the focus to the children after the current
// focus child in that order, descending into child containers.  Tab runs
// through rows of equal y from top to bottom, each row from left to right.
// Up and down order the children by how far each one's horizontal centre
// lies from a reference line (the focus child's centre, or an edge of the
// container) and keep those on the side the move goes to; left and right
// do the same with the axes exchanged.  Every sort is an insertion sort
// that moves an element only past predecessors it strictly beats, so ties
// keep the order in which forall visits the children.

namespace {

// A dropped candidate stays as a null entry, which the walk skips.
using Candidates = std::vector<RuxWidget *>;

// One axis of an allocation: where it starts and how long it is.
struct Axis {
  ilvoint16 RuxAllocation::*start;
  ilvouint16 RuxAllocation::*length;
};
constexpr Axis x_axis = {&RuxAllocation::x, &RuxAllocation::width};
constexpr Axis y_axis = {&RuxAllocation::y, &RuxAllocation::height};

ilvoint start_of(RuxWidget *widget, Axis axis) { return widget->allocation.*axis.start; }
ilvoint length_of(RuxWidget *widget, Axis axis) { return widget->allocation.*axis.length; }
// Integer division rounds the half down: start 40 and length 21 give 50. focus_across computes its
// reference in the same way, so the focus child is at distance 0 exactly.
ilvoint centre_of(RuxWidget *widget, Axis axis) {
  return start_of(widget, axis) + length_of(widget, axis) / 2;
}

// Each element in turn moves toward the front past every predecessor for
// which moves (element, predecessor) holds, stopping at the first for
// which it does not.
template <typename Moves>
void insertion_sort(Candidates &list, Moves moves) {
  for (size_t i = 1; i < list.size(); i++) {
    RuxWidget *element = list[i];
    size_t j = i;
    for (; j > 0 && moves(element, list[j - 1]); j--) list[j] = list[j - 1];
    list[j] = element;
  }
}

void collect_candidate(RuxWidget *child, ilvopointer data) {
  static_cast<Candidates *>(data)->push_back(child);
}

// A container takes part even if it cannot hold the focus itself, because one of its descendants
// may.
bool takes_part(RuxWidget *child) {
  return RUX_WIDGET_IS_SENSITIVE(child) && RUX_WIDGET_DRAWABLE(child) &&
         (RUX_IS_CONTAINER(child) || RUX_WIDGET_CAN_FOCUS(child));
}

// Offers the focus along the list, starting after the current focus
// child.  The focus child is cleared first; a widget that takes the focus
// sets the chain again.
bool rux_container_focus_try_children(RuxContainer *container, const Candidates &list,
                                      RuxDirectionType direction) {
  RuxWidget *start = container->focus_child;
  // Clearing the focus child makes the container drop its reference. This one keeps the start
  // widget valid for the comparisons in the loop.
  if (start) rux_widget_ref(start);
  rux_container_set_focus_child(container, nullptr);
  bool moved = false;
  bool passed_start = start == nullptr;
  for (RuxWidget *child : list) {
    if (!child) continue;
    // For the list A, B, C with the focus in B, A is skipped, B may move the focus on within
    // itself, and C is the next to be offered it. A start widget that is not in the list is never
    // passed, so no child is tried and the result is false.
    if (!passed_start) {
      if (child != start) continue;
      passed_start = true;
      // The focus may move on inside the child that holds it.
      if (RUX_WIDGET_DRAWABLE(child) && RUX_IS_CONTAINER(child) && !RUX_WIDGET_HAS_FOCUS(child) &&
          rux_container_focus(as_container(child), direction)) {
        moved = true;
        break;
      }
      continue;
    }
    // Tested again here, because handlers run during the walk may have hidden a child that was
    // drawable when the list was made.
    if (!RUX_WIDGET_DRAWABLE(child)) continue;
    if (RUX_IS_CONTAINER(child)) {
      if (rux_container_focus(as_container(child), direction)) {
        moved = true;
        break;
      }
    } else if (RUX_WIDGET_CAN_FOCUS(child)) {
      rux_widget_grab_focus(child);
      moved = true;
      break;
    }
  }
  if (start) rux_widget_unref(start);
  return moved;
}

void sort_by_start(Candidates &list, Axis axis) {
  insertion_sort(list, [axis](RuxWidget *element, RuxWidget *predecessor) {
    return start_of(element, axis) < start_of(predecessor, axis);
  });
}

bool rux_container_focus_tab_order(RuxContainer *container, Candidates &list,
                                   RuxDirectionType direction) {
  sort_by_start(list, y_axis);
  // Requiring equal y keeps an element within its row. With A at (50, 0), B at (10, 0) and C at
  // (0, 20), B moves past A, while C stays below them, which gives B, A, C. Moving backward then
  // reads C, A, B.
  insertion_sort(list, [](RuxWidget *element, RuxWidget *predecessor) {
    return start_of(element, x_axis) < start_of(predecessor, x_axis) &&
           start_of(element, y_axis) == start_of(predecessor, y_axis);
  });
  if (direction == RUX_DIR_TAB_BACKWARD) std::reverse(list.begin(), list.end());
  return rux_container_focus_try_children(container, list, direction);
}

// The move goes along one axis; the candidates are ordered and chosen by
// the distance of their centres from a reference line on the other.
// toward_start is the move to the top or to the left.
bool focus_across(RuxContainer *container, Candidates &list, RuxDirectionType direction,
                  Axis along, Axis across, bool toward_start) {
  RuxWidget *widget = as_widget(container);
  RuxWidget *focus = container->focus_child;
  ilvoint reference, extent;
  // With a focus child at x 40 and width 21, a vertical move has an extent of 10 and a reference
  // of 50. Without one the reference is the container's near edge, which is 0 for a container with
  // its own window and its allocated start otherwise.
  if (focus) {
    extent = length_of(focus, across) / 2;
    reference = start_of(focus, across) + extent;
  } else {
    extent = length_of(widget, across);
    reference = RUX_WIDGET_NO_WINDOW(widget) ? start_of(widget, across) : 0;
  }
  // The reference is captured by reference, so the change made to it after sorting is seen by the
  // filter below. The sort is not affected, since a common shift does not alter which distance is
  // smaller.
  auto distance = [&reference, across](RuxWidget *child) {
    return centre_of(child, across) - reference;
  };

  sort_by_start(list, along);
  // Because the list is already ordered along the direction of the move, the result runs by signed
  // distance, and equal distances keep that earlier order. A distance of -20 thus comes before 5.
  insertion_sort(list, [&](RuxWidget *element, RuxWidget *predecessor) {
    return distance(element) < distance(predecessor) &&
           start_of(element, along) >= start_of(predecessor, along);
  });

  // Without a focus child a move toward the start measures from the far
  // edge of the container.
  if (!focus && toward_start) reference += extent;
  for (RuxWidget *&child : list)
    if (toward_start ? distance(child) > 0 : distance(child) < 0) child = nullptr;

  // Puts the nearest candidate first: distances -30, -10, 0 become 0, -10, -30, so the walk begins
  // at the focus child and moves away from it.
  if (toward_start) std::reverse(list.begin(), list.end());
  return rux_container_focus_try_children(container, list, direction);
}

bool rux_container_focus_vertical(RuxContainer *container, Candidates &list,
                                  RuxDirectionType direction) {
  return focus_across(container, list, direction, y_axis, x_axis, direction == RUX_DIR_UP);
}

bool rux_container_focus_horizontal(RuxContainer *container, Candidates &list,
                                    RuxDirectionType direction) {
  return focus_across(container, list, direction, x_axis, y_axis, direction == RUX_DIR_LEFT);
}

}  // namespace

RuxDirectionType rux_container_real_focus(RuxContainer *container, RuxDirectionType direction) {
  ilvo_return_val_if_fail(container != NULL, RuxDirectionType(FALSE));
  ilvo_return_val_if_fail(RUX_IS_CONTAINER (container), RuxDirectionType(FALSE));
  RuxWidget *widget = as_widget(container);
  if (!RUX_WIDGET_DRAWABLE(widget) || !RUX_WIDGET_IS_SENSITIVE(widget))
    return RuxDirectionType(FALSE);
  // A container that can hold the focus takes it for itself, and its children are not looked at.
  if (RUX_WIDGET_CAN_FOCUS(widget)) {
    rux_widget_grab_focus(widget);
    return RuxDirectionType(TRUE);
  }

  Candidates list;
  rux_container_forall(container, collect_candidate, &list);
  // Tested before the filter: a container whose children are all unable to take part still reaches
  // the walk, which clears its focus child and reports no move.
  if (list.empty()) return RuxDirectionType(FALSE);
  std::erase_if(list, [](RuxWidget *child) { return !takes_part(child); });

  // Handlers that run while the focus moves may destroy children; each
  // candidate is kept alive until the walk is over.
  const Candidates held = list;
  for (RuxWidget *child : held) rux_widget_ref(child);
  bool moved = false;
  switch (direction) {
    case RUX_DIR_TAB_FORWARD:
    case RUX_DIR_TAB_BACKWARD:
      moved = rux_container_focus_tab_order(container, list, direction);
      break;
    case RUX_DIR_UP:
    case RUX_DIR_DOWN: moved = rux_container_focus_vertical(container, list, direction); break;
    case RUX_DIR_LEFT:
    case RUX_DIR_RIGHT: moved = rux_container_focus_horizontal(container, list, direction); break;
    default: break;
  }
  for (RuxWidget *child : held) rux_widget_unref(child);
  return RuxDirectionType(moved);
}
