/* The container: the abstract base of every widget that has children.
 *
 * It defines how generic code adds, removes, walks and focuses children,
 * the child arguments (properties of a child's place in one container,
 * kept in a table of their own), the border width, composite child names,
 * the list of top-level containers and the resize queue.
 *
 * A resize container (resize mode other than RUX_RESIZE_PARENT) collects
 * the descendants whose size must be renegotiated and handles them at
 * once (RUX_RESIZE_IMMEDIATE) or from the resize idle (RUX_RESIZE_QUEUE),
 * through its "check_resize" signal. */
#ifndef RUX_CONTAINER_H
#define RUX_CONTAINER_H

#include <stdarg.h>

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/object/ruxadjustment.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_CONTAINER (rux_container_get_type())
#define RUX_CONTAINER(obj) RUX_CHECK_CAST((obj), RUX_TYPE_CONTAINER, RuxContainer)
#define RUX_CONTAINER_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_CONTAINER, RuxContainerClass)
#define RUX_IS_CONTAINER(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_CONTAINER)
#define RUX_IS_CONTAINER_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_CONTAINER)

/* A resize container handles the resizes queued below it itself. */
#define RUX_IS_RESIZE_CONTAINER(widget) \
  (RUX_IS_CONTAINER(widget) && ((RuxContainer *)(widget))->resize_mode != RUX_RESIZE_PARENT)

typedef struct _RuxContainer RuxContainer;
typedef struct _RuxContainerClass RuxContainerClass;

struct _RuxContainer {
  RuxWidget widget;

  /* The child that holds or contains the focus; one reference held. */
  RuxWidget *focus_child;

  /* Pixels subclasses leave free round their children. */
  ilvouint border_width : 16;
  /* Set by a top-level window whose contents changed while hidden. */
  ilvouint need_resize : 1;
  ilvouint resize_mode : 2; /* RuxResizeMode */

  /* Of a resize container: the descendants waiting for a resize, newest
   * first. */
  IlvoSList *resize_widgets;
};

struct _RuxContainerClass {
  RuxWidgetClass parent_class;

  /* The child arguments this very class registered. */
  ilvouint n_child_args;

  void (*add)(RuxContainer *container, RuxWidget *widget);
  void (*remove)(RuxContainer *container, RuxWidget *widget);
  void (*check_resize)(RuxContainer *container);
  /* Internal children (those the container made for itself) are visited
   * only with include_internals. */
  void (*forall)(RuxContainer *container, ilvoboolean include_internals, RuxCallback callback,
                 ilvopointer callback_data);
  /* Non-zero when the focus moved into or inside the container. */
  RuxDirectionType (*focus)(RuxContainer *container, RuxDirectionType direction);
  void (*set_focus_child)(RuxContainer *container, RuxWidget *widget);
  /* The type of the children the container accepts now. */
  RuxType (*child_type)(RuxContainer *container);
  void (*set_child_arg)(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                        ilvouint arg_id);
  void (*get_child_arg)(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                        ilvouint arg_id);
  /* A newly allocated name. */
  ilvochar *(*composite_name)(RuxContainer *container, RuxWidget *child);

  /* For later extension. */
  RuxFunction pad1;
  RuxFunction pad2;
};

RuxType rux_container_get_type(void);

/* Children */
void rux_container_add(RuxContainer *container, RuxWidget *widget);
void rux_container_remove(RuxContainer *container, RuxWidget *widget);
/* Adds the widget, then sets the child arguments given as name and value
 * pairs up to a NULL name; none are set when the container refused it. */
void rux_container_add_with_args(RuxContainer *container, RuxWidget *widget,
                                 const ilvochar *first_arg_name, ...);
void rux_container_addv(RuxContainer *container, RuxWidget *widget, ilvouint n_args,
                        RuxArg *args);

/* Child arguments */
void rux_container_add_child_arg_type(const ilvochar *arg_name, RuxType arg_type,
                                      ilvouint arg_flags, ilvouint arg_id);
/* NULL, or an error text for the caller to free. */
ilvochar *rux_container_child_args_collect(RuxType object_type, IlvoSList **arg_list_p,
                                           IlvoSList **info_list_p,
                                           const ilvochar *first_arg_name, va_list args);
ilvochar *rux_container_child_arg_get_info(RuxType object_type, const ilvochar *arg_name,
                                           RuxArgInfo **info_p);
/* The child arguments the class itself registered; free with ilvo_free. */
RuxArg *rux_container_query_child_args(RuxType class_type, ilvouint32 **arg_flags,
                                       ilvouint *n_args);
/* With a NULL info the argument is looked up by its name. */
void rux_container_arg_set(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                           RuxArgInfo *info);
void rux_container_arg_get(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                           RuxArgInfo *info);
/* One bad pair sets none. */
void rux_container_child_set(RuxContainer *container, RuxWidget *child,
                             const ilvochar *first_arg_name, ...);
void rux_container_child_setv(RuxContainer *container, RuxWidget *child, ilvouint n_args,
                              RuxArg *args);
void rux_container_child_getv(RuxContainer *container, RuxWidget *child, ilvouint n_args,
                              RuxArg *args);

/* Walking children: forall includes the internal ones, foreach not. */
void rux_container_forall(RuxContainer *container, RuxCallback callback,
                          ilvopointer callback_data);
void rux_container_foreach(RuxContainer *container, RuxCallback callback,
                           ilvopointer callback_data);
/* With a marshal, it is called as (container, data, 1, {child, none}). */
void rux_container_foreach_full(RuxContainer *container, RuxCallback callback,
                                RuxCallbackMarshal marshal, ilvopointer callback_data,
                                IlvoDestroyNotify notify);
/* A new list of the ordinary children; the caller frees the cells. */
IlvoList *rux_container_children(RuxContainer *container);
/* RUX_TYPE_NONE when the class does not say. */
RuxType rux_container_child_type(RuxContainer *container);

/* Border width, focus child and focus adjustments */
void rux_container_set_border_width(RuxContainer *container, ilvouint border_width);
void rux_container_set_focus_child(RuxContainer *container, RuxWidget *widget);
void rux_container_set_focus_vadjustment(RuxContainer *container, RuxAdjustment *adjustment);
void rux_container_set_focus_hadjustment(RuxContainer *container, RuxAdjustment *adjustment);
RuxDirectionType rux_container_focus(RuxContainer *container, RuxDirectionType direction);

/* Composite names: newly allocated, or NULL for an ordinary child. */
ilvochar *rux_container_child_composite_name(RuxContainer *container, RuxWidget *child);

/* The top-level list owns the only reference of a registered container. */
void rux_container_register_toplevel(RuxContainer *container);
void rux_container_unregister_toplevel(RuxContainer *container);
/* The list itself; callers must not change it. */
IlvoList *rux_container_get_toplevels(void);

/* The resize queue */
/* A top-level container is never given RUX_RESIZE_PARENT. */
void rux_container_set_resize_mode(RuxContainer *container, RuxResizeMode resize_mode);
void rux_container_queue_resize(RuxContainer *container);
void rux_container_clear_resize_widgets(RuxContainer *container);
void rux_container_check_resize(RuxContainer *container);
/* Re-allocates the subtrees below the container that outgrew their
 * allocation. */
void rux_container_resize_children(RuxContainer *container);

/* The default operations, for subclasses to chain to. */
void rux_container_real_check_resize(RuxContainer *container);
void rux_container_real_set_focus_child(RuxContainer *container, RuxWidget *child);
/* Moves the focus to the next child in the direction that can take it,
 * ordered by the children's allocations; non-zero when it moved. */
RuxDirectionType rux_container_real_focus(RuxContainer *container, RuxDirectionType direction);
ilvochar *rux_container_default_composite_name(RuxContainer *container, RuxWidget *child);

ILVO_END_DECLS

#endif /* RUX_CONTAINER_H */
