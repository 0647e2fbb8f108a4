// The box: packing records and options, the container work (adding,
// removing, walking, mapping, drawing, exposure), reordering, the object
// and child arguments, and the line layout both subclasses use.
#include "ruxlib/widgets/basic/ruxbox.h"
#include "ruxlib/widgets/basic/ruxboxprivate.h"

#include <algorithm>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Keeps one heap record per child in a single list, and packing, walking, painting and layout read
// that list, so its order and the options in each record decide where a child lands. The public
// packing calls meet in pack(), while the handlers that set arguments go through the public
// setters and so share their resize rules. Layout takes two steps: rux_box_request_along adds up
// what the children want, then rux_box_allocate_along divides the given line by comparing it with
// the requisition recorded for the box, so the request has to come first. Changes to the children
// or options queue a resize rather than laying out on the spot.
enum { ARG_0, ARG_SPACING, ARG_HOMOGENEOUS };
// The ids from expand to pack_type must stay next to each other with these two at the ends, since
// box_set_child_arg tests them as one range. Position lies outside it because it moves a list node
// instead of changing a record.
enum { CHILD_ARG_0, CHILD_ARG_EXPAND, CHILD_ARG_FILL, CHILD_ARG_PADDING, CHILD_ARG_PACK_TYPE,
       CHILD_ARG_POSITION };

// An unchecked cast: the caller must already know that the object is a box.
RuxBox *as_box(ilvopointer object) { return static_cast<RuxBox *>(object); }
RuxWidget *as_widget(RuxBox *box) { return reinterpret_cast<RuxWidget *>(box); }
RuxBoxChild *record_of(IlvoList *node) { return static_cast<RuxBoxChild *>(node->data); }

// Walks the list from its head and compares widget pointers, so the cost grows with the number of
// children. A null result means the widget is not packed here, which the callers treat as a reason
// to do nothing.
IlvoList *node_of(RuxBox *box, RuxWidget *widget) {
  for (IlvoList *node = box->children; node; node = node->next)
    if (record_of(node)->widget == widget) return node;
  return nullptr;
}

RuxBoxChild *child_record(RuxBox *box, RuxWidget *widget) {
  IlvoList *node = node_of(box, widget);
  return node ? record_of(node) : nullptr;
}

// Shared end of the four packing calls, which have already checked that the child has no parent.
// The record joins the list before the child is parented, so the box can already find the child
// while rux_widget_set_parent runs.
void pack(RuxBox *box, RuxWidget *child, ilvoboolean expand, ilvoboolean fill,
          ilvouint padding, RuxPackType pack_type) {
  // The list owns this record from the append below until box_remove frees it. Each field is
  // assigned here, so a new field in RuxBoxChild needs its own line.
  auto *record = ilvo_new(RuxBoxChild, 1);
  record->widget = child;
  // Padding is stored in 16 bits, so values above 65535 lose their high part: 65537 would become
  // 1.
  record->padding = ilvouint16(padding);
  record->expand = expand != FALSE;
  record->fill = fill != FALSE;
  record->pack = pack_type;
  box->children = ilvo_list_append(box->children, record);

  RuxWidget *widget = as_widget(box);
  rux_widget_set_parent(child, widget);
  // A child that joins a box already on screen has to catch up with it, realized first and then
  // mapped. Under a hidden box both steps are skipped, and box_map later maps the visible
  // children.
  if (RUX_WIDGET_VISIBLE(widget)) {
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(widget) && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child))
      rux_widget_map(child);
  }
  // A hidden child takes no room, so adding one leaves the layout as it is and needs no resize.
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(child);
}

void box_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxBox *box = as_box(object);
  switch (arg_id) {
    // Going through the setters keeps their test for an unchanged value and their queued resize;
    // writing the field here would skip both.
    case ARG_SPACING: rux_box_set_spacing(box, RUX_VALUE_INT(*arg)); break;
    case ARG_HOMOGENEOUS: rux_box_set_homogeneous(box, RUX_VALUE_BOOL(*arg)); break;
    default: break;
  }
}

void box_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxBox *box = as_box(object);
  switch (arg_id) {
    case ARG_SPACING: RUX_VALUE_INT(*arg) = box->spacing; break;
    case ARG_HOMOGENEOUS: RUX_VALUE_BOOL(*arg) = box->homogeneous; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void box_set_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                       ilvouint arg_id) {
  RuxBox *box = as_box(container);
  // Position is a place in the list, not part of the packing options, so it goes straight to the
  // reordering, where a negative value means the end.
  if (arg_id == CHILD_ARG_POSITION) {
    rux_box_reorder_child(box, child, ilvoint(RUX_VALUE_LONG(*arg)));
    return;
  }
  if (arg_id < CHILD_ARG_EXPAND || arg_id > CHILD_ARG_PACK_TYPE) return;
  // The setter takes the four options together, so the current ones are read first, one is
  // replaced and the whole set is written back. For a widget that is not a child, the query leaves
  // these defaults alone and the setter then ignores the call.
  ilvoboolean expand = FALSE, fill = FALSE;
  ilvouint padding = 0;
  RuxPackType pack_type = RUX_PACK_START;
  rux_box_query_child_packing(box, child, &expand, &fill, &padding, &pack_type);
  switch (arg_id) {
    case CHILD_ARG_EXPAND: expand = RUX_VALUE_BOOL(*arg); break;
    case CHILD_ARG_FILL: fill = RUX_VALUE_BOOL(*arg); break;
    case CHILD_ARG_PADDING: padding = ilvouint(RUX_VALUE_ULONG(*arg)); break;
    default: pack_type = RuxPackType(RUX_VALUE_ENUM(*arg)); break;
  }
  rux_box_set_child_packing(box, child, expand, fill, padding, pack_type);
}

void box_get_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                       ilvouint arg_id) {
  RuxBox *box = as_box(container);
  if (arg_id == CHILD_ARG_POSITION) {
    IlvoList *node = node_of(box, child);
    // The index counts children of both pack types together, the same numbering
    // rux_box_reorder_child takes. A widget that is not in the box reads as -1.
    RUX_VALUE_LONG(*arg) = node ? ilvo_list_position(box->children, node) : -1;
    return;
  }
  // These starting values are also the answer for a widget that is not a child, since the query
  // then writes nothing.
  ilvoboolean expand = FALSE, fill = FALSE;
  ilvouint padding = 0;
  RuxPackType pack_type = RUX_PACK_START;
  rux_box_query_child_packing(box, child, &expand, &fill, &padding, &pack_type);
  switch (arg_id) {
    case CHILD_ARG_EXPAND: RUX_VALUE_BOOL(*arg) = expand; break;
    case CHILD_ARG_FILL: RUX_VALUE_BOOL(*arg) = fill; break;
    case CHILD_ARG_PADDING: RUX_VALUE_ULONG(*arg) = padding; break;
    case CHILD_ARG_PACK_TYPE: RUX_VALUE_ENUM(*arg) = pack_type; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void box_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (widget));
  // With no window of its own to show, the box has just its flag to set; what appears on screen
  // comes from the children.
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = as_box(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
}

void box_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = as_box(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_MAPPED(child)) rux_widget_unmap(child);
  }
}

void box_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (widget));
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  for (IlvoList *node = as_box(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    // Receives the part of the area that overlaps this child, so a child outside the area is
    // skipped and the others repaint no more than they need to.
    NoxRectangle child_area;
    if (RUX_WIDGET_DRAWABLE(child) && rux_widget_intersect(child, area, &child_area))
      rux_widget_draw(child, &child_area);
  }
}

ilvoint box_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_BOX (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  // Children with windows of their own get their own exposures.
  NoxEventExpose child_event = *event;
  for (IlvoList *node = as_box(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    // The one event copy serves each child in turn: the intersection overwrites its area, while
    // the caller's event stays untouched for the next test.
    if (RUX_WIDGET_DRAWABLE(child) && RUX_WIDGET_NO_WINDOW(child) &&
        rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  return FALSE;
}

void box_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (container));
  ilvo_return_if_fail(widget != NULL);
  // A plain container add therefore means packed at the start, expanding, filling and without
  // padding.
  rux_box_pack_start_defaults(as_box(container), widget);
}

void box_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (container));
  ilvo_return_if_fail(widget != NULL);
  RuxBox *box = as_box(container);
  IlvoList *node = node_of(box, widget);
  if (!node) return;
  // Visibility is read before unparenting because the widget is not touched afterwards: dropping
  // the parent may release the last reference to it.
  bool was_visible = RUX_WIDGET_VISIBLE(widget);
  rux_widget_unparent(widget);
  // Unlinking frees neither the node nor its record, so both are released by hand, the record
  // first because it is reached through the node.
  box->children = ilvo_list_remove_link(box->children, node);
  ilvo_free(node->data);
  ilvo_list_free_1(node);
  // The resize is queued on the box, as the removed widget no longer has this parent to pass it
  // on.
  if (was_visible) rux_widget_queue_resize(as_widget(box));
}

// Start-packed children in order, then end-packed ones from the last
// backwards: the order they sit in on screen.  Each neighbour is read
// before the callback runs, so that it may remove the current child.
void box_forall(RuxContainer *container, ilvoboolean, RuxCallback callback, ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (container));
  ilvo_return_if_fail(callback != NULL);
  RuxBox *box = as_box(container);
  // Two walks split the mixed list by pack type. With A and C packed at the start and B and D at
  // the end, in the order A, B, C, D, the callback sees A, C, D, B. The callback must not remove
  // the neighbour already held in node.
  for (IlvoList *node = box->children; node;) {
    RuxBoxChild *record = record_of(node);
    node = node->next;
    if (record->pack == RUX_PACK_START) callback(record->widget, data);
  }
  for (IlvoList *node = ilvo_list_last(box->children); node;) {
    RuxBoxChild *record = record_of(node);
    node = node->prev;
    if (record->pack == RUX_PACK_END) callback(record->widget, data);
  }
}

RuxType box_child_type(RuxContainer *) { return RUX_TYPE_WIDGET; }

// Ties the argument names to the ids that the four argument handlers switch on, then fills the
// class slots. The size request and allocation slots are not set here, since the two layout
// functions below need an axis that a plain box does not have.
void box_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  rux_object_add_arg_type("RuxBox::spacing", RUX_TYPE_INT, RUX_ARG_READWRITE, ARG_SPACING);
  rux_object_add_arg_type("RuxBox::homogeneous", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_HOMOGENEOUS);
  rux_container_add_child_arg_type("RuxBox::expand", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                                   CHILD_ARG_EXPAND);
  rux_container_add_child_arg_type("RuxBox::fill", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                                   CHILD_ARG_FILL);
  rux_container_add_child_arg_type("RuxBox::padding", RUX_TYPE_ULONG, RUX_ARG_READWRITE,
                                   CHILD_ARG_PADDING);
  rux_container_add_child_arg_type("RuxBox::pack_type", RUX_TYPE_PACK_TYPE, RUX_ARG_READWRITE,
                                   CHILD_ARG_PACK_TYPE);
  rux_container_add_child_arg_type("RuxBox::position", RUX_TYPE_LONG, RUX_ARG_READWRITE,
                                   CHILD_ARG_POSITION);
  object_class->set_arg = box_set_arg;
  object_class->get_arg = box_get_arg;
  widget_class->map = box_map;
  widget_class->unmap = box_unmap;
  widget_class->draw = box_draw;
  widget_class->expose_event = box_expose;
  container_class->add = box_add;
  container_class->remove = box_remove;
  container_class->forall = box_forall;
  container_class->child_type = box_child_type;
  container_class->set_child_arg = box_set_child_arg;
  container_class->get_child_arg = box_get_child_arg;
}

void box_init(ilvopointer object, ilvopointer) {
  RuxBox *box = as_box(object);
  // Without a window the children's positions are given in the same coordinates as the box's own
  // allocation, which is why the layout below starts from allocation->x and y.
  RUX_WIDGET_SET_FLAGS(as_widget(box), RUX_NO_WINDOW);
  box->children = nullptr;
  box->spacing = 0;
  box->homogeneous = FALSE;
}

// Sizes along the line and across it.
struct Axis {
  bool horizontal;
  // A request 40 wide and 20 high gives 40 along and 20 across in a horizontal box, and the
  // reverse in a vertical one.
  ilvoint along(const RuxRequisition &r) const { return horizontal ? r.width : r.height; }
  ilvoint across(const RuxRequisition &r) const { return horizontal ? r.height : r.width; }
};

}  // namespace

// Example: two visible children want 30 and 50 along the line with padding 5, spacing is 4 and the
// border 10. Their wishes become 40 and 60, so the line asks for 40 + 60 + 4 + 20 = 124, or 2 * 60
// + 4 + 20 = 144 when homogeneous. The sums are narrowed to 16 bits at each step, so totals have
// to stay within 32767.
void rux_box_request_along(RuxBox *box, RuxRequisition *requisition, RuxBoxAxis axis_kind) {
  Axis axis{axis_kind == RuxBoxAxis::HORIZONTAL};
  ilvoint16 along = 0, across = 0;
  ilvoint nvis = 0;
  for (IlvoList *node = box->children; node; node = node->next) {
    RuxBoxChild *record = record_of(node);
    if (!RUX_WIDGET_VISIBLE(record->widget)) continue;
    RuxRequisition r;
    rux_widget_size_request(record->widget, &r);
    auto wanted = ilvoint16(axis.along(r) + 2 * record->padding);
    // Homogeneous boxes track the largest wish here and multiply it by the child count after the
    // loop; others add the wishes up.
    along = box->homogeneous ? std::max(along, wanted) : ilvoint16(along + wanted);
    across = std::max(across, ilvoint16(axis.across(r)));
    nvis++;
  }
  // With no visible child, nvis - 1 would be -1 and take a gap away from the border, so an empty
  // box asks for its border alone.
  if (nvis > 0) {
    if (box->homogeneous) along = ilvoint16(along * nvis);
    along = ilvoint16(along + (nvis - 1) * box->spacing);
  }
  ilvoint bw = box->container.border_width;
  along = ilvoint16(along + 2 * bw);
  across = ilvoint16(across + 2 * bw);
  requisition->width = axis.horizontal ? along : across;
  requisition->height = axis.horizontal ? across : along;
}

// Shares of the line: the homogeneous split, or each child's request plus
// its part of the extra space.  The counters run on across both passes,
// so the last child processed takes the remainder of the division.
void rux_box_allocate_along(RuxBox *box, RuxAllocation *allocation, RuxBoxAxis axis_kind) {
  Axis axis{axis_kind == RuxBoxAxis::HORIZONTAL};
  RuxWidget *widget = as_widget(box);
  // Stored before the early return below, so a box without visible children still records where it
  // is.
  widget->allocation = *allocation;
  ilvoint nvis = 0, nexpand = 0;
  for (IlvoList *node = box->children; node; node = node->next) {
    RuxBoxChild *record = record_of(node);
    if (!RUX_WIDGET_VISIBLE(record->widget)) continue;
    nvis++;
    if (record->expand) nexpand++;
  }
  // Also keeps nvis from being zero in the division of the homogeneous case.
  if (nvis == 0) return;

  ilvoint bw = box->container.border_width;
  ilvoint line_start = axis.horizontal ? allocation->x : allocation->y;
  ilvoint line_length = axis.horizontal ? allocation->width : allocation->height;
  ilvoint width = 0, extra = 0;
  if (box->homogeneous) {
    width = line_length - 2 * bw - (nvis - 1) * box->spacing;
    extra = width / nvis;
  } else if (nexpand > 0) {
    // The requisition already holds requests, padding, gaps and border, so the difference is pure
    // surplus. It is negative when the box gets less than it asked for: 100 given against 120
    // asked leaves -20, and two expanding children each lose 10. With no expanding child the
    // surplus stays empty between the start and end groups.
    width = line_length - axis.along(widget->requisition);
    extra = width / nexpand;
  }
  ilvoint across_pos = (axis.horizontal ? allocation->y : allocation->x) + bw;
  ilvoint across_size = (axis.horizontal ? allocation->height : allocation->width) - 2 * bw;
  if (across_size <= 0) across_size = 1;

  // Uses up the captured counters, so it must run exactly once for each visible child. Dividing
  // 100 among three homogeneous children gives extra = 33 and shares of 33, 33 and 100 - 66 = 34;
  // an expanding child gets its part of the surplus the same way, on top of its request and
  // padding.
  auto share_of = [&](RuxBoxChild *record, ilvoint requested) {
    ilvoint share;
    if (box->homogeneous) {
      share = nvis == 1 ? width : extra;
      nvis--;
      width -= extra;
    } else {
      share = requested + 2 * record->padding;
      if (record->expand) {
        share += nexpand == 1 ? width : extra;
        nexpand--;
        width -= extra;
      }
    }
    return share;
  };
  // Gives the child the full room across the line whatever it requested, since fill governs the
  // line direction alone.
  auto place = [&](RuxBoxChild *record, ilvoint pos, ilvoint size) {
    RuxAllocation child;
    child.x = ilvoint16(axis.horizontal ? pos : across_pos);
    child.y = ilvoint16(axis.horizontal ? across_pos : pos);
    child.width = ilvouint16(axis.horizontal ? size : across_size);
    child.height = ilvouint16(axis.horizontal ? across_size : size);
    rux_widget_size_allocate(record->widget, &child);
  };

  for (int pass = RUX_PACK_START; pass <= RUX_PACK_END; pass++) {
    bool from_end = pass == RUX_PACK_END;
    // Start children advance from the near edge inside the border, end children retreat from the
    // far edge. The first end-packed record therefore sits outermost, and later ones move inwards.
    ilvoint pos = from_end ? line_start + line_length - bw : line_start + bw;
    for (IlvoList *node = box->children; node; node = node->next) {
      RuxBoxChild *record = record_of(node);
      if (!RUX_WIDGET_VISIBLE(record->widget) || record->pack != ilvouint(pass)) continue;
      RuxRequisition r;
      rux_widget_get_child_requisition(record->widget, &r);
      ilvoint requested = axis.along(r);
      ilvoint share = share_of(record, requested);
      ilvoint offset, size;
      // In a share of 50 with padding 5, a filling child gets 40 pixels at offset 5, while one
      // that does not fill and asked for 20 is centred at offset 15. The floor of 1 matters
      // because the size is stored unsigned and a negative one would wrap.
      if (record->fill) {
        size = std::max(share - 2 * record->padding, 1);
        offset = record->padding;
      } else {
        size = requested;
        offset = (share - requested) / 2;
      }
      // For the end group pos is the far edge of the share, so the share is subtracted first: at
      // pos 100 a share of 30 starts at 70, and with spacing 5 the next far edge is 65.
      place(record, from_end ? pos + offset - share : pos + offset, size);
      pos += from_end ? -(share + box->spacing) : share + box->spacing;
    }
  }
}

RuxType rux_box_get_type(void) {
  // Zero stands for not yet registered; the first call registers the type and later ones return
  // the stored id.
  static RuxType box_type = 0;
  if (!box_type) {
    RuxTypeInfo box_info = {};
    box_info.type_name = "RuxBox";
    box_info.object_size = sizeof(RuxBox);
    box_info.class_size = sizeof(RuxBoxClass);
    box_info.class_init_func = box_class_init;
    box_info.object_init_func = box_init;
    box_type = rux_type_unique(RUX_TYPE_CONTAINER, &box_info);
  }
  return box_type;
}

// A macro rather than a function, because each check has to return from the packing call itself.
// It relies on parameters named box and child, and tests child for null before reading its parent.
#define CHECK_PACKING_ARGS()                            \
  ilvo_return_if_fail(box != NULL);                     \
  ilvo_return_if_fail(RUX_IS_BOX (box));                \
  ilvo_return_if_fail(child != NULL);                   \
  ilvo_return_if_fail(child->parent == NULL)

void rux_box_pack_start(RuxBox *box, RuxWidget *child, ilvoboolean expand, ilvoboolean fill,
                        ilvouint padding) {
  CHECK_PACKING_ARGS();
  pack(box, child, expand, fill, padding, RUX_PACK_START);
}

void rux_box_pack_end(RuxBox *box, RuxWidget *child, ilvoboolean expand, ilvoboolean fill,
                      ilvouint padding) {
  CHECK_PACKING_ARGS();
  pack(box, child, expand, fill, padding, RUX_PACK_END);
}

void rux_box_pack_start_defaults(RuxBox *box, RuxWidget *child) {
  CHECK_PACKING_ARGS();
  pack(box, child, TRUE, TRUE, 0, RUX_PACK_START);
}

void rux_box_pack_end_defaults(RuxBox *box, RuxWidget *child) {
  CHECK_PACKING_ARGS();
  pack(box, child, TRUE, TRUE, 0, RUX_PACK_END);
}

void rux_box_set_homogeneous(RuxBox *box, ilvoboolean homogeneous) {
  ilvo_return_if_fail(box != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (box));
  // Reduced to 0 or 1 before it is compared and stored, as the field is one bit wide and a true
  // value of 2 would otherwise be kept as 0.
  ilvouint wanted = homogeneous != FALSE;
  if (wanted == box->homogeneous) return;
  box->homogeneous = wanted;
  rux_widget_queue_resize(as_widget(box));
}

void rux_box_set_spacing(RuxBox *box, ilvoint spacing) {
  ilvo_return_if_fail(box != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (box));
  if (spacing == box->spacing) return;
  box->spacing = ilvoint16(spacing);
  rux_widget_queue_resize(as_widget(box));
}

void rux_box_reorder_child(RuxBox *box, RuxWidget *child, ilvoint position) {
  ilvo_return_if_fail(box != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (box));
  ilvo_return_if_fail(child != NULL);
  IlvoList *node = node_of(box, child);
  // A lone child has nowhere to move. Leaving here also guarantees that the list is not empty
  // after the unlink, so the walk below can start from its head.
  if (!node || !box->children->next) return;
  box->children = ilvo_list_remove_link(box->children, node);
  IlvoList *at = box->children;
  // Positions count in the list without the child. Moving A to 2 in A, B, C, D walks B, C, D,
  // reaches 0 at D and inserts before it: B, C, A, D. A negative position moves further from 0
  // with each step, so the walk stops at the last node and the child is appended.
  while (position != 0 && at->next) {
    at = at->next;
    position--;
  }
  if (position == 0) {
    node->prev = at->prev;
    node->next = at;
    // Without a predecessor the child becomes the new head, and box->children has to follow.
    if (at->prev)
      at->prev->next = node;
    else
      box->children = node;
    at->prev = node;
  } else {
    at->next = node;
    node->prev = at;
    node->next = nullptr;
  }
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(as_widget(box)))
    rux_widget_queue_resize(child);
}

void rux_box_query_child_packing(RuxBox *box, RuxWidget *child, ilvoboolean *expand,
                                 ilvoboolean *fill, ilvouint *padding, RuxPackType *pack_type) {
  ilvo_return_if_fail(box != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (box));
  ilvo_return_if_fail(child != NULL);
  RuxBoxChild *record = child_record(box, child);
  if (!record) return;
  if (expand) *expand = record->expand;
  if (fill) *fill = record->fill;
  if (padding) *padding = record->padding;
  if (pack_type) *pack_type = RuxPackType(record->pack);
}

void rux_box_set_child_packing(RuxBox *box, RuxWidget *child, ilvoboolean expand,
                               ilvoboolean fill, ilvouint padding, RuxPackType pack_type) {
  ilvo_return_if_fail(box != NULL);
  ilvo_return_if_fail(RUX_IS_BOX (box));
  ilvo_return_if_fail(child != NULL);
  RuxBoxChild *record = child_record(box, child);
  if (!record) return;
  record->expand = expand != FALSE;
  record->fill = fill != FALSE;
  record->padding = ilvouint16(padding);
  // Values other than the end type count as start, so what is stored fits the one-bit field.
  record->pack = pack_type == RUX_PACK_END ? RUX_PACK_END : RUX_PACK_START;
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(as_widget(box)))
    rux_widget_queue_resize(child);
}
