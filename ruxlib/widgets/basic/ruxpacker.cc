// The packer: packing records and their defaults, reordering, the object
// and child arguments, the container work (adding, removing, walking,
// mapping, drawing, exposure) and the cavity layout.
//
// The layout keeps the cavity, the part of the inner area no child has
// taken yet.  Each visible child in packing order cuts its parcel from
// one side of the cavity: as deep as its full size (request, border twice,
// outer and inner padding once), and deeper when it expands, by as much
// as it can take without starving the expanding children after it.  The
// child is then sized and anchored inside its parcel.
#include "ruxlib/widgets/basic/ruxpacker.h"

#include <algorithm>
#include <cstring>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// The ids tie the names registered in packer_class_init to the cases of packer_set_arg and
// packer_get_arg. ARG_0 takes the value 0, so the registered ids start at 1.
enum {
  ARG_0,
  ARG_SPACING,
  ARG_DEFAULT_BORDER_WIDTH,
  ARG_DEFAULT_PAD_X,
  ARG_DEFAULT_PAD_Y,
  ARG_DEFAULT_IPAD_X,
  ARG_DEFAULT_IPAD_Y
};
// Ids of the per-child arguments. They overlap in number with the object's own ids (both sets
// start their real entries at 1), but each set reaches its own pair of handlers, so the two must
// not be mixed.
enum {
  CHILD_ARG_0,
  CHILD_ARG_SIDE,
  CHILD_ARG_ANCHOR,
  CHILD_ARG_EXPAND,
  CHILD_ARG_FILL_X,
  CHILD_ARG_FILL_Y,
  CHILD_ARG_USE_DEFAULT,
  CHILD_ARG_BORDER_WIDTH,
  CHILD_ARG_PAD_X,
  CHILD_ARG_PAD_Y,
  CHILD_ARG_I_PAD_X,
  CHILD_ARG_I_PAD_Y,
  CHILD_ARG_POSITION
};

// An unchecked cast: it trusts the pointer to be the start of a packer instance. It works for
// object, widget and container pointers alike because the parent structure is the packer's first
// part.
RuxPacker *as_packer(ilvopointer object) { return static_cast<RuxPacker *>(object); }
RuxWidget *as_widget(RuxPacker *packer) { return reinterpret_cast<RuxWidget *>(packer); }
RuxPackerChild *record_of(IlvoList *node) { return static_cast<RuxPackerChild *>(node->data); }

// A linear search of the packing list by widget. It answers the list node rather than the record
// because removal, reordering and the position argument need the node itself.
IlvoList *node_of(RuxPacker *packer, RuxWidget *widget) {
  for (IlvoList *node = packer->children; node; node = node->next)
    if (record_of(node)->widget == widget) return node;
  return nullptr;
}

// NULL when the widget is not packed here; callers must test for it before touching the record.
RuxPackerChild *child_record(RuxPacker *packer, RuxWidget *widget) {
  IlvoList *node = node_of(packer, widget);
  return node ? record_of(node) : nullptr;
}

// The record's enumeration fields may hold any number a program or a
// child argument put there, beyond the values C++ lets such a type hold;
// they are read as the integers they are.
template <typename Enum>
ilvoint raw(const Enum &field) {
  // The copy below fills exactly one ilvoint, so an enumeration of another size would be read
  // short or past its end. The build stops instead.
  static_assert(sizeof(Enum) == sizeof(ilvoint));
  ilvoint value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

void queue_child_resize(RuxPacker *packer, RuxWidget *child) {
  // A hidden child takes no space in the layout, and a hidden packer has none to share out, so a
  // resize is asked for only when both are visible.
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(as_widget(packer)))
    rux_widget_queue_resize(child);
}

// The record's sizes are 16 bits wide, so larger values keep their low 16 bits: 65537 is stored as
// 1.
void set_sizes(RuxPackerChild *record, ilvouint border_width, ilvouint pad_x, ilvouint pad_y,
               ilvouint ipad_x, ilvouint ipad_y) {
  record->border_width = ilvouint16(border_width);
  record->pad_x = ilvouint16(pad_x);
  record->pad_y = ilvouint16(pad_y);
  record->ipad_x = ilvouint16(ipad_x);
  record->ipad_y = ilvouint16(ipad_y);
}

// The defaults are copied into the record rather than looked up during layout, so the layout reads
// the same fields for every child. The price is that each change of a default must be carried over
// by apply_defaults.
void copy_defaults(RuxPacker *packer, RuxPackerChild *record) {
  set_sizes(record, packer->default_border_width, packer->default_pad_x, packer->default_pad_y,
            packer->default_ipad_x, packer->default_ipad_y);
}

void apply_defaults(RuxPacker *packer) {
  for (IlvoList *node = packer->children; node; node = node->next) {
    RuxPackerChild *record = record_of(node);
    // Children packed with sizes of their own keep them when a default changes.
    if (!record->use_default) continue;
    copy_defaults(packer, record);
    rux_widget_queue_resize(record->widget);
  }
}

// A widget that already has a parent is refused, as adopting it would be.
bool orphan(RuxWidget *widget) {
  // The adding functions run this test before a record is allocated or the list is touched, so a
  // refusal leaves nothing to undo.
  ilvo_return_val_if_fail(widget->parent == NULL, false);
  return true;
}

RuxPackerChild *new_record(RuxWidget *child, RuxSideType side, RuxAnchorType anchor,
                           RuxPackerOptions options) {
  // The packer owns the record from the moment adopt puts it in the list, and packer_remove frees
  // it. It is cleared before the fields are set, so use_default starts out false and the sizes
  // start at 0.
  auto *record = ilvo_new(RuxPackerChild, 1);
  *record = {};
  record->widget = child;
  record->side = side;
  record->anchor = anchor;
  record->options = options;
  return record;
}

// Appends the record and makes its widget the packer's child.
void adopt(RuxPacker *packer, RuxPackerChild *record) {
  // The record goes into the list before the widget gets its parent, so anything that walks the
  // children during the steps below already finds it.
  packer->children = ilvo_list_append(packer->children, record);
  RuxWidget *widget = as_widget(packer), *child = record->widget;
  rux_widget_set_parent(child, widget);
  if (RUX_WIDGET_VISIBLE(widget)) {
    // A child added to a packer that is already on screen has to catch up with it. It is realized
    // even while hidden, but mapped only when it is visible, and realizing comes before mapping.
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(widget) && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child))
      rux_widget_map(child);
  }
  queue_child_resize(packer, child);
}

// ---------------------------------------------------------------------------
// Arguments

void packer_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxPacker *packer = as_packer(object);
  // All the object arguments are registered as RUX_TYPE_UINT, so one read serves every case.
  ilvouint value = RUX_VALUE_UINT(*arg);
  switch (arg_id) {
    case ARG_SPACING: rux_packer_set_spacing(packer, value); break;
    case ARG_DEFAULT_BORDER_WIDTH: rux_packer_set_default_border_width(packer, value); break;
    // The setter takes both axes at once, so the other axis is passed back at its present value.
    // Going through the public setters also carries the new default over to the children that
    // follow it.
    case ARG_DEFAULT_PAD_X: rux_packer_set_default_pad(packer, value, packer->default_pad_y); break;
    case ARG_DEFAULT_PAD_Y: rux_packer_set_default_pad(packer, packer->default_pad_x, value); break;
    case ARG_DEFAULT_IPAD_X:
      rux_packer_set_default_ipad(packer, value, packer->default_ipad_y);
      break;
    case ARG_DEFAULT_IPAD_Y:
      rux_packer_set_default_ipad(packer, packer->default_ipad_x, value);
      break;
    default: break;
  }
}

void packer_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxPacker *packer = as_packer(object);
  switch (arg_id) {
    case ARG_SPACING: RUX_VALUE_UINT(*arg) = packer->spacing; break;
    case ARG_DEFAULT_BORDER_WIDTH: RUX_VALUE_UINT(*arg) = packer->default_border_width; break;
    case ARG_DEFAULT_PAD_X: RUX_VALUE_UINT(*arg) = packer->default_pad_x; break;
    case ARG_DEFAULT_PAD_Y: RUX_VALUE_UINT(*arg) = packer->default_pad_y; break;
    case ARG_DEFAULT_IPAD_X: RUX_VALUE_UINT(*arg) = packer->default_ipad_x; break;
    case ARG_DEFAULT_IPAD_Y: RUX_VALUE_UINT(*arg) = packer->default_ipad_y; break;
    // An unknown id is reported to the caller by marking the argument invalid, since there is no
    // other return value.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void set_option(RuxPackerChild *record, RuxPackerOptions option, bool on) {
  // The bits are worked on as an unsigned integer, so switching one option leaves the others as
  // they were, including bits that have no name here.
  ilvouint options = ilvouint(raw(record->options));
  record->options = RuxPackerOptions(on ? options | option : options & ~ilvouint(option));
}

// The explicit sizes are the child's own only while it ignores the
// defaults.
void set_own_size(RuxPackerChild *record, ilvouint16 RuxPackerChild::*size, ilvouint value) {
  if (!record->use_default) record->*size = ilvouint16(value);
}

void packer_set_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                          ilvouint arg_id) {
  RuxPacker *packer = as_packer(container);
  // Position is not a field of the record but the child's place in the list. It is handled apart,
  // and the reorder function does its own lookup and asks for the resize itself.
  if (arg_id == CHILD_ARG_POSITION) {
    rux_packer_reorder_child(packer, child, ilvoint(RUX_VALUE_LONG(*arg)));
    return;
  }
  RuxPackerChild *record = child_record(packer, child);
  // For a widget that is not packed here the argument is dropped without a message and no resize
  // is queued.
  if (!record) return;
  switch (arg_id) {
    case CHILD_ARG_SIDE: record->side = RuxSideType(RUX_VALUE_ENUM(*arg)); break;
    case CHILD_ARG_ANCHOR: record->anchor = RuxAnchorType(RUX_VALUE_ENUM(*arg)); break;
    case CHILD_ARG_EXPAND: set_option(record, RUX_PACK_EXPAND, RUX_VALUE_BOOL(*arg)); break;
    case CHILD_ARG_FILL_X: set_option(record, RUX_FILL_X, RUX_VALUE_BOOL(*arg)); break;
    case CHILD_ARG_FILL_Y: set_option(record, RUX_FILL_Y, RUX_VALUE_BOOL(*arg)); break;
    // The comparison turns any nonzero value into a plain 1, so the flag is stored correctly
    // however narrow its field is.
    case CHILD_ARG_USE_DEFAULT: record->use_default = RUX_VALUE_BOOL(*arg) != FALSE; break;
    case CHILD_ARG_BORDER_WIDTH:
      // The member pointer lets one helper serve all five sizes. While the child follows the
      // defaults the value is ignored, because the next change of a default would overwrite it
      // anyway.
      set_own_size(record, &RuxPackerChild::border_width, RUX_VALUE_UINT(*arg));
      break;
    case CHILD_ARG_PAD_X: set_own_size(record, &RuxPackerChild::pad_x, RUX_VALUE_UINT(*arg)); break;
    case CHILD_ARG_PAD_Y: set_own_size(record, &RuxPackerChild::pad_y, RUX_VALUE_UINT(*arg)); break;
    case CHILD_ARG_I_PAD_X:
      set_own_size(record, &RuxPackerChild::ipad_x, RUX_VALUE_UINT(*arg));
      break;
    case CHILD_ARG_I_PAD_Y:
      set_own_size(record, &RuxPackerChild::ipad_y, RUX_VALUE_UINT(*arg));
      break;
    default: break;
  }
  // Reached for each id other than position, so one call covers every packing change made above.
  queue_child_resize(packer, child);
}

void packer_get_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                          ilvouint arg_id) {
  RuxPacker *packer = as_packer(container);
  IlvoList *node = node_of(packer, child);
  if (arg_id == CHILD_ARG_POSITION) {
    // A widget that is not packed here answers -1, whereas the other child arguments answer with
    // an invalid type.
    RUX_VALUE_LONG(*arg) = node ? ilvo_list_position(packer->children, node) : -1;
    return;
  }
  if (!node) {
    arg->type = RUX_TYPE_INVALID;
    return;
  }
  RuxPackerChild *record = record_of(node);
  ilvoint options = raw(record->options);
  switch (arg_id) {
    case CHILD_ARG_SIDE: RUX_VALUE_ENUM(*arg) = raw(record->side); break;
    case CHILD_ARG_ANCHOR: RUX_VALUE_ENUM(*arg) = raw(record->anchor); break;
    case CHILD_ARG_EXPAND: RUX_VALUE_BOOL(*arg) = (options & RUX_PACK_EXPAND) != 0; break;
    case CHILD_ARG_FILL_X: RUX_VALUE_BOOL(*arg) = (options & RUX_FILL_X) != 0; break;
    case CHILD_ARG_FILL_Y: RUX_VALUE_BOOL(*arg) = (options & RUX_FILL_Y) != 0; break;
    case CHILD_ARG_USE_DEFAULT: RUX_VALUE_BOOL(*arg) = record->use_default; break;
    case CHILD_ARG_BORDER_WIDTH: RUX_VALUE_UINT(*arg) = record->border_width; break;
    case CHILD_ARG_PAD_X: RUX_VALUE_UINT(*arg) = record->pad_x; break;
    case CHILD_ARG_PAD_Y: RUX_VALUE_UINT(*arg) = record->pad_y; break;
    case CHILD_ARG_I_PAD_X: RUX_VALUE_UINT(*arg) = record->ipad_x; break;
    case CHILD_ARG_I_PAD_Y: RUX_VALUE_UINT(*arg) = record->ipad_y; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// ---------------------------------------------------------------------------
// The layout

bool vertical(const RuxPackerChild *record) {
  // Every other value, even one that is no side at all, counts as horizontal; cut_parcel then
  // treats whatever is not left as right.
  return raw(record->side) == RUX_SIDE_TOP || raw(record->side) == RUX_SIDE_BOTTOM;
}

bool expands(const RuxPackerChild *record) {
  return (raw(record->options) & RUX_PACK_EXPAND) != 0;
}

// The child's full size: its request, its border twice, its outer and
// inner padding once.
struct Full {
  // Computed in plain ilvoint, so that adding the 16-bit sizes does not wrap around.
  ilvoint width, height;
};

Full full_size(const RuxPackerChild *record, const RuxRequisition &r) {
  // A request 40 wide with border 2, outer padding 6 and inner padding 4 gives 40 + 4 + 6 + 4 =
  // 54. The paddings are totals for both sides together, while the border is given per side and so
  // counts twice.
  return {r.width + 2 * record->border_width + record->pad_x + record->ipad_x,
          r.height + 2 * record->border_width + record->pad_y + record->ipad_y};
}

// Reads the stored requisition instead of asking the child again. This form serves expansion,
// which measures the children still to come; the callers that already hold a requisition pass it
// to the other form.
Full full_size(const RuxPackerChild *record) {
  RuxRequisition r;
  rux_widget_get_child_requisition(record->widget, &r);
  return full_size(record, r);
}

// The largest extra depth the expanding child at node may take from a
// cavity of the given depth (height for a top or bottom child, width for
// a left or right one) while every later expanding child on the same
// axis gets as much, and every later child across the axis still fits.
ilvoint expansion(IlvoList *node, ilvoint depth) {
  // The axis is set by the first child and stays fixed for the walk; the later ones are sorted
  // into along and across by comparing with it.
  bool along_y = vertical(record_of(node));
  // n counts the expanding children met so far and is a divisor below. The node passed in must
  // therefore be visible and expanding, which makes n 1 before the first division; cut_parcel and
  // packer_size_allocate see to both.
  ilvoint min_expand = depth, n = 0, left = depth;
  for (; node; node = node->next) {
    RuxPackerChild *record = record_of(node);
    if (!RUX_WIDGET_VISIBLE(record->widget)) continue;
    Full full = full_size(record);
    ilvoint need = along_y ? full.height : full.width;
    if (vertical(record) == along_y) {
      // Two expanding top children, each 20 high, in a depth of 100 leave 60, and 60 / 2 gives the
      // first an extra 30. Its parcel is 50, and when the second is cut from the other 50 it finds
      // 30 left for itself alone and also ends at 50.
      left -= need;
      if (expands(record)) n++;
    } else {
      // A child across the axis needs its full size out of what remains at its turn, after the n
      // expanding children before it have each taken their extra. With a depth of 100, an
      // expanding top child 20 high and then a left child 70 high, the extra is at most (80 - 70)
      // / 1 = 10.
      min_expand = std::min(min_expand, (left - need) / n);
    }
  }
  // What is left after all the children is shared equally by the expanding ones. The division
  // rounds down, and the remainder goes to later children, since each call starts afresh from the
  // cavity as it then is.
  min_expand = std::min(min_expand, left / n);
  // When the children need more than the cavity has, the share comes out negative; the child then
  // keeps its plain full size, and cut_parcel trims it to what there is.
  return std::max(min_expand, 0);
}

// Also used for the parcel cut from it. Both are in the same coordinates as the packer's
// allocation.
struct Cavity {
  ilvoint x, y, width, height;
};

// Cuts the child's parcel from the cavity.
Cavity cut_parcel(IlvoList *node, Cavity &cavity, const Full &full) {
  RuxPackerChild *record = record_of(node);
  // The parcel starts at the cavity's top left corner, which is already right for top and left
  // children; the other two sides are moved once the depth is known.
  Cavity frame = {cavity.x, cavity.y, 0, 0};
  if (vertical(record)) {
    // A top or bottom child gets the whole remaining width, whatever it asked for. This is why the
    // packing order decides which child owns a corner.
    frame.width = cavity.width;
    frame.height = full.height;
    if (expands(record)) frame.height += expansion(node, cavity.height);
    cavity.height -= frame.height;
    // Too little room: the parcel gives back what it took beyond the cavity. With 30 left and a
    // parcel of 50, the height falls to -20, the parcel shrinks to 30 and the cavity ends empty,
    // so later children on this axis find nothing.
    if (cavity.height < 0) {
      frame.height += cavity.height;
      cavity.height = 0;
    }
    // A top parcel pushes the cavity's origin down. A bottom one leaves the origin alone and sits
    // just below what remains: from a cavity at 0 with height 100, a parcel of 20 leaves 80 and
    // starts at 80.
    if (raw(record->side) == RUX_SIDE_TOP)
      cavity.y += frame.height;
    else
      frame.y = cavity.y + cavity.height;
  } else {
    // The same steps with the axes exchanged; a change to one branch must be made in the other as
    // well.
    frame.height = cavity.height;
    frame.width = full.width;
    if (expands(record)) frame.width += expansion(node, cavity.width);
    cavity.width -= frame.width;
    if (cavity.width < 0) {
      frame.width += cavity.width;
      cavity.width = 0;
    }
    if (raw(record->side) == RUX_SIDE_LEFT)
      cavity.x += frame.width;
    else
      frame.x = cavity.x + cavity.width;
  }
  return frame;
}

// Places a child of the given size in its parcel by its anchor; half is
// half the border and outer padding on each axis.  False for an anchor
// that is none of the nine.
bool anchor_in(ilvoint anchor, const Cavity &f, ilvoint width, ilvoint height,
               ilvoint half_x, ilvoint half_y, ilvoint &x, ilvoint &y) {
  // In a parcel at 0 that is 100 wide, a child 40 wide with a half of 5 gets left 5, centre 30 and
  // right 55. Centring ignores the padding, which is the same on both sides.
  ilvoint left = f.x + half_x, centre_x = f.x + (f.width - width) / 2,
          right = f.x + f.width - width - half_x;
  ilvoint top = f.y + half_y, centre_y = f.y + (f.height - height) / 2,
          bottom = f.y + f.height - height - half_y;
  switch (anchor) {
    case RUX_ANCHOR_CENTER: x = centre_x, y = centre_y; break;
    case RUX_ANCHOR_NORTH: x = centre_x, y = top; break;
    case RUX_ANCHOR_NORTH_WEST: x = left, y = top; break;
    case RUX_ANCHOR_NORTH_EAST: x = right, y = top; break;
    case RUX_ANCHOR_SOUTH: x = centre_x, y = bottom; break;
    case RUX_ANCHOR_SOUTH_WEST: x = left, y = bottom; break;
    case RUX_ANCHOR_SOUTH_EAST: x = right, y = bottom; break;
    case RUX_ANCHOR_WEST: x = left, y = centre_y; break;
    case RUX_ANCHOR_EAST: x = right, y = centre_y; break;
    // x and y are left untouched here, and packer_size_allocate relies on that for its fallback
    // position.
    default: return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Widget and container operations

void packer_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (widget));
  // The packer has no window of its own to show, so mapping it means setting the flag and mapping
  // the visible children one by one.
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = as_packer(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
}

void packer_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (widget));
  // With no window to hide, each mapped child must be taken off the screen in turn; clearing the
  // packer's flag alone would leave them showing.
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = as_packer(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_MAPPED(child)) rux_widget_unmap(child);
  }
}

void packer_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  for (IlvoList *node = as_packer(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    NoxRectangle child_area;
    // Each child is asked to draw only the part of the area that overlaps it, and children outside
    // the area are skipped.
    if (rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
  }
}

ilvoint packer_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PACKER (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  // Children with windows of their own get their own exposures; hidden
  // ones, and those unmapped for lack of room, paint nothing.
  NoxEventExpose child_event = *event;
  // One copy of the event serves all the children: its area is rewritten for each from the
  // untouched area of the original, so one child's clipping does not narrow the next one's.
  for (IlvoList *node = as_packer(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_DRAWABLE(child) && RUX_WIDGET_NO_WINDOW(child) &&
        rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  return FALSE;
}

void packer_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxPacker *packer = as_packer(widget);
  // width and height add up the parcels already cut from the sides and from the top or bottom. The
  // two maxima hold the largest extent any child needs across its own axis.
  ilvoint width = 0, height = 0, max_width = 0, max_height = 0;
  for (IlvoList *node = packer->children; node; node = node->next) {
    RuxPackerChild *record = record_of(node);
    if (!RUX_WIDGET_VISIBLE(record->widget)) continue;
    RuxRequisition r;
    // The children are asked for their request afresh here; the allocation later works from the
    // stored requisition.
    rux_widget_size_request(record->widget, &r);
    Full full = full_size(record, r);
    if (vertical(record)) {
      // A top or bottom child lies beside the left and right children packed before it, so it
      // needs its width on top of theirs. A left child of 30 by 80 followed by a top child of 50
      // by 20 gives 80 by 80; packed the other way round, the same two give 50 by 100.
      max_width = std::max(max_width, full.width + width);
      height += full.height;
    } else {
      max_height = std::max(max_height, full.height + height);
      width += full.width;
    }
  }
  ilvoint bw = packer->container.border_width;
  // Either the widest single demand or the plain sum of the side children decides, and the
  // container's border is then added on both sides.
  requisition->width = ilvoint16(std::max(max_width, width) + 2 * bw);
  requisition->height = ilvoint16(std::max(max_height, height) + 2 * bw);
}

void packer_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxPacker *packer = as_packer(widget);
  widget->allocation = *allocation;
  ilvoint bw = packer->container.border_width;
  // The children are placed in the coordinates of the packer's own allocation because the packer
  // has no window with an origin of its own. An allocation smaller than the two borders gives a
  // negative cavity, whose children then fail the room test below.
  Cavity cavity = {allocation->x + bw, allocation->y + bw, allocation->width - 2 * bw,
                   allocation->height - 2 * bw};
  // A bad anchor leaves the child where the one before it went.
  ilvoint x = 0, y = 0;
  for (IlvoList *node = packer->children; node; node = node->next) {
    RuxPackerChild *record = record_of(node);
    if (!RUX_WIDGET_VISIBLE(record->widget)) continue;
    RuxRequisition r;
    rux_widget_get_child_requisition(record->widget, &r);
    Cavity frame = cut_parcel(node, cavity, full_size(record, r));

    // The part of the parcel kept clear of the child. With the figures request 40, border 2, outer
    // padding 6 and inner padding 4 it is 10.
    ilvoint border_x = record->pad_x + 2 * record->border_width;
    ilvoint border_y = record->pad_y + 2 * record->border_width;
    // Those same figures ask for 40 + 4 + 4 = 48. A parcel of exactly the full size, 54, allows 54
    // - 10 = 44, so the child gets 44; a parcel of 58 or more gives it the 48, or more if it
    // fills.
    ilvoint width = r.width + 2 * record->border_width + record->ipad_x;
    if ((raw(record->options) & RUX_FILL_X) || width > frame.width - border_x)
      width = frame.width - border_x;
    ilvoint height = r.height + 2 * record->border_width + record->ipad_y;
    if ((raw(record->options) & RUX_FILL_Y) || height > frame.height - border_y)
      height = frame.height - border_y;
    // The child's size is settled before this call because the right, bottom and centre positions
    // depend on it. The halves round down, so an odd padding puts its spare pixel on the far side
    // of the child.
    if (!anchor_in(raw(record->anchor), frame, width, height, border_x / 2, border_y / 2, x, y))
      ilvo_warning("rux_packer_size_allocate(): bad anchor type: %d", raw(record->anchor));

    // A child without room is taken off the screen until a later
    // allocation has room for it again.
    if (width <= 0 || height <= 0) {
      rux_widget_unmap(record->widget);
      continue;
    }
    RuxAllocation child = {ilvoint16(x), ilvoint16(y), ilvouint16(width), ilvouint16(height)};
    rux_widget_size_allocate(record->widget, &child);
    // Brings back a child that an earlier allocation unmapped. It is given its size first, so it
    // appears in its new place, and while the packer itself is unmapped this is left to
    // packer_map.
    if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(record->widget))
      rux_widget_map(record->widget);
  }
}

void packer_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (container));
  ilvo_return_if_fail(widget != NULL);
  // The generic container call carries no packing details, so the child goes to the top, centred,
  // without filling or expanding, and follows the packer's defaults.
  rux_packer_add_defaults(as_packer(container), widget, RUX_SIDE_TOP, RUX_ANCHOR_CENTER,
                          RuxPackerOptions(0));
}

void packer_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(widget != NULL);
  RuxPacker *packer = as_packer(container);
  IlvoList *node = node_of(packer, widget);
  // A widget that is not packed here is ignored, so it is not unparented from whatever holds it.
  if (!node) return;
  // Read before the unparenting, so that the widget itself is not needed again afterwards.
  bool was_visible = RUX_WIDGET_VISIBLE(widget);
  rux_widget_unparent(widget);
  packer->children = ilvo_list_remove_link(packer->children, node);
  // The record and its list node are separate allocations, and the record has to go first because
  // it is reached through the node.
  ilvo_free(node->data);
  ilvo_list_free_1(node);
  if (was_visible && RUX_WIDGET_VISIBLE(as_widget(packer)))
    rux_widget_queue_resize(as_widget(packer));
}

// Packing order; each successor is read before the callback runs, so
// that it may remove the current child.
void packer_forall(RuxContainer *container, ilvoboolean, RuxCallback callback,
                   ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (container));
  ilvo_return_if_fail(callback != NULL);
  for (IlvoList *node = as_packer(container)->children; node;) {
    RuxWidget *child = record_of(node)->widget;
    // The callback may remove the child it is given, but not the one after it, whose node is
    // already held here.
    node = node->next;
    callback(child, data);
  }
}

RuxType packer_child_type(RuxContainer *) { return RUX_TYPE_WIDGET; }

void packer_class_init(ilvopointer klass) {
  // The same class structure seen at three levels; this works because each class structure begins
  // with its parent's.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);

  struct Registered {
    const char *name;
    ilvouint id;
  };
  // Each id here needs a case in both packer_set_arg and packer_get_arg. Without one, setting the
  // argument does nothing and reading it answers an invalid type.
  const Registered args[] = {{"RuxPacker::spacing", ARG_SPACING},
                             {"RuxPacker::default_border_width", ARG_DEFAULT_BORDER_WIDTH},
                             {"RuxPacker::default_pad_x", ARG_DEFAULT_PAD_X},
                             {"RuxPacker::default_pad_y", ARG_DEFAULT_PAD_Y},
                             {"RuxPacker::default_ipad_x", ARG_DEFAULT_IPAD_X},
                             {"RuxPacker::default_ipad_y", ARG_DEFAULT_IPAD_Y}};
  for (const Registered &arg : args)
    rux_object_add_arg_type(arg.name, RUX_TYPE_UINT, RUX_ARG_READWRITE, arg.id);

  struct ChildArg {
    const char *name;
    RuxType type;
    ilvouint id;
  };
  // The types must match the RUX_VALUE accessors used in the child handlers: position is a long,
  // side and anchor are enumerations, the options are booleans and the sizes unsigned.
  const ChildArg child_args[] = {
      {"RuxPacker::side", RUX_TYPE_SIDE_TYPE, CHILD_ARG_SIDE},
      {"RuxPacker::anchor", RUX_TYPE_ANCHOR_TYPE, CHILD_ARG_ANCHOR},
      {"RuxPacker::expand", RUX_TYPE_BOOL, CHILD_ARG_EXPAND},
      {"RuxPacker::fill_x", RUX_TYPE_BOOL, CHILD_ARG_FILL_X},
      {"RuxPacker::fill_y", RUX_TYPE_BOOL, CHILD_ARG_FILL_Y},
      {"RuxPacker::use_default", RUX_TYPE_BOOL, CHILD_ARG_USE_DEFAULT},
      {"RuxPacker::border_width", RUX_TYPE_UINT, CHILD_ARG_BORDER_WIDTH},
      {"RuxPacker::pad_x", RUX_TYPE_UINT, CHILD_ARG_PAD_X},
      {"RuxPacker::pad_y", RUX_TYPE_UINT, CHILD_ARG_PAD_Y},
      {"RuxPacker::ipad_x", RUX_TYPE_UINT, CHILD_ARG_I_PAD_X},
      {"RuxPacker::ipad_y", RUX_TYPE_UINT, CHILD_ARG_I_PAD_Y},
      {"RuxPacker::position", RUX_TYPE_LONG, CHILD_ARG_POSITION}};
  for (const ChildArg &arg : child_args)
    rux_container_add_child_arg_type(arg.name, arg.type, RUX_ARG_READWRITE, arg.id);

  object_class->set_arg = packer_set_arg;
  object_class->get_arg = packer_get_arg;
  widget_class->map = packer_map;
  widget_class->unmap = packer_unmap;
  widget_class->draw = packer_draw;
  widget_class->expose_event = packer_expose;
  widget_class->size_request = packer_size_request;
  widget_class->size_allocate = packer_size_allocate;
  container_class->add = packer_add;
  container_class->remove = packer_remove;
  container_class->forall = packer_forall;
  container_class->child_type = packer_child_type;
  container_class->set_child_arg = packer_set_child_arg;
  container_class->get_child_arg = packer_get_child_arg;
}

void packer_init(ilvopointer object, ilvopointer) {
  RuxPacker *packer = as_packer(object);
  // The layout and drawing code depends on this flag: children are placed in the parent's
  // coordinates, and exposures are passed on to them by hand.
  RUX_WIDGET_SET_FLAGS(as_widget(packer), RUX_NO_WINDOW);
  packer->children = nullptr;
  packer->spacing = 0;
  packer->default_border_width = 0;
  packer->default_pad_x = 0;
  packer->default_pad_y = 0;
  packer->default_ipad_x = 0;
  packer->default_ipad_y = 0;
}

}  // namespace

RuxType rux_packer_get_type(void) {
  static RuxType packer_type = 0;
  // The type is registered on the first call and remembered, so later calls answer the same value.
  if (!packer_type) {
    // Cleared first, so the members not set below are zero rather than stray stack contents.
    RuxTypeInfo packer_info = {};
    packer_info.type_name = "RuxPacker";
    packer_info.object_size = sizeof(RuxPacker);
    packer_info.class_size = sizeof(RuxPackerClass);
    packer_info.class_init_func = packer_class_init;
    packer_info.object_init_func = packer_init;
    packer_type = rux_type_unique(RUX_TYPE_CONTAINER, &packer_info);
  }
  return packer_type;
}

RuxWidget *rux_packer_new(void) {
  return as_widget(as_packer(rux_type_new(rux_packer_get_type())));
}

// A macro and not a function, so that a failed check returns from the adding function itself. It
// expects parameters named packer and child, and ends without a semicolon because the caller
// supplies it.
#define CHECK_ADDING_ARGS()                      \
  ilvo_return_if_fail(packer != NULL);           \
  ilvo_return_if_fail(RUX_IS_PACKER (packer));   \
  ilvo_return_if_fail(child != NULL);            \
  ilvo_return_if_fail(RUX_IS_WIDGET (child));    \
  if (!orphan(child)) return

void rux_packer_add_defaults(RuxPacker *packer, RuxWidget *child, RuxSideType side,
                             RuxAnchorType anchor, RuxPackerOptions options) {
  CHECK_ADDING_ARGS();
  RuxPackerChild *record = new_record(child, side, anchor, options);
  // This flag is what makes later changes of the packer's defaults reach the child; the copy below
  // gives it today's values.
  record->use_default = TRUE;
  copy_defaults(packer, record);
  adopt(packer, record);
}

void rux_packer_add(RuxPacker *packer, RuxWidget *child, RuxSideType side, RuxAnchorType anchor,
                    RuxPackerOptions options, ilvouint border_width, ilvouint pad_x,
                    ilvouint pad_y, ilvouint ipad_x, ilvouint ipad_y) {
  CHECK_ADDING_ARGS();
  RuxPackerChild *record = new_record(child, side, anchor, options);
  // use_default stays false from new_record, so these sizes hold until they are set again for this
  // child.
  set_sizes(record, border_width, pad_x, pad_y, ipad_x, ipad_y);
  adopt(packer, record);
}

void rux_packer_set_child_packing(RuxPacker *packer, RuxWidget *child, RuxSideType side,
                                  RuxAnchorType anchor, RuxPackerOptions options,
                                  ilvouint border_width, ilvouint pad_x, ilvouint pad_y,
                                  ilvouint ipad_x, ilvouint ipad_y) {
  ilvo_return_if_fail(packer != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (packer));
  ilvo_return_if_fail(child != NULL);
  RuxPackerChild *record = child_record(packer, child);
  if (!record) {
    ilvo_warning("couldn't find child `%s' amongst the packer's children",
                 RUX_OBJECT_TYPE_NAME(child));
    return;
  }
  record->side = side;
  record->anchor = anchor;
  record->options = options;
  // Explicit sizes end the child's link to the defaults; otherwise the next change of a default
  // would overwrite them.
  record->use_default = FALSE;
  set_sizes(record, border_width, pad_x, pad_y, ipad_x, ipad_y);
  queue_child_resize(packer, child);
}

void rux_packer_reorder_child(RuxPacker *packer, RuxWidget *child, ilvoint position) {
  ilvo_return_if_fail(packer != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (packer));
  ilvo_return_if_fail(child != NULL);
  IlvoList *node = node_of(packer, child);
  // A lone child has nowhere to move. The list cannot be empty at the second test, since the node
  // was found in it.
  if (!node || !packer->children->next) return;
  RuxPackerChild *record = record_of(node);
  // The child leaves the list before it is put back, so position counts among the other children:
  // moving A in A, B, C to position 1 inserts it into B, C.
  packer->children = ilvo_list_remove_link(packer->children, node);
  // Only the link is freed; the record is kept and goes into a new link, so the child's packing
  // survives the move.
  ilvo_list_free_1(node);
  packer->children = ilvo_list_insert(packer->children, record, position);
  queue_child_resize(packer, child);
}

void rux_packer_set_spacing(RuxPacker *packer, ilvouint spacing) {
  ilvo_return_if_fail(packer != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (packer));
  if (spacing == packer->spacing) return;
  packer->spacing = spacing;
  rux_widget_queue_resize(as_widget(packer));
}

void rux_packer_set_default_border_width(RuxPacker *packer, ilvouint border) {
  ilvo_return_if_fail(packer != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (packer));
  if (packer->default_border_width == border) return;
  packer->default_border_width = ilvouint16(border);
  // Updates and resizes just the children that follow the defaults; one with its own sizes is not
  // disturbed.
  apply_defaults(packer);
}

void rux_packer_set_default_pad(RuxPacker *packer, ilvouint pad_x, ilvouint pad_y) {
  ilvo_return_if_fail(packer != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (packer));
  // Both axes must be unchanged to skip the work, since the argument handler changes one while
  // passing the other as it was.
  if (packer->default_pad_x == pad_x && packer->default_pad_y == pad_y) return;
  packer->default_pad_x = ilvouint16(pad_x);
  packer->default_pad_y = ilvouint16(pad_y);
  apply_defaults(packer);
}

void rux_packer_set_default_ipad(RuxPacker *packer, ilvouint ipad_x, ilvouint ipad_y) {
  ilvo_return_if_fail(packer != NULL);
  ilvo_return_if_fail(RUX_IS_PACKER (packer));
  if (packer->default_ipad_x == ipad_x && packer->default_ipad_y == ipad_y) return;
  packer->default_ipad_x = ilvouint16(ipad_x);
  packer->default_ipad_y = ilvouint16(ipad_y);
  apply_defaults(packer);
}
