// The table: the grid of rows and columns, attaching children, spacings,
// the object and child arguments, the container work (adding, removing,
// walking, mapping, drawing, exposure) and the grid layout.
//
// The layout runs the same steps along both axes, one after the other:
// the columns with the children's widths, the rows with their heights.
// A size request first sizes each column to its single-column children,
// then lets children that span several columns widen their columns from
// left to right, and applies the homogeneous rule after each step.  An
// allocation marks which columns may expand and which may shrink, hands
// the extra or the missing space to them, and places each child in its
// cells.
#include "ruxlib/widgets/basic/ruxtable.h"

#include <algorithm>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// These ids are registered in table_class_init and come back as arg_id in table_set_arg and
// table_get_arg. ARG_0 only takes up the value 0, so the real ids start at 1.
enum { ARG_0, ARG_N_ROWS, ARG_N_COLUMNS, ARG_COLUMN_SPACING, ARG_ROW_SPACING, ARG_HOMOGENEOUS };
// Child argument ids are numbered separately from the table's own. The values overlap, which is
// harmless because they travel through table_set_child_arg and table_get_child_arg instead.
enum {
  CHILD_ARG_0,
  CHILD_ARG_LEFT_ATTACH,
  CHILD_ARG_RIGHT_ATTACH,
  CHILD_ARG_TOP_ATTACH,
  CHILD_ARG_BOTTOM_ATTACH,
  CHILD_ARG_X_OPTIONS,
  CHILD_ARG_Y_OPTIONS,
  CHILD_ARG_X_PADDING,
  CHILD_ARG_Y_PADDING
};

// Filled in by table_class_init and used by table_finalize to chain up to the container class.
RuxContainerClass *parent_class = nullptr;

// An unchecked cast, so the entry points test RUX_IS_TABLE themselves where they need to.
RuxTable *as_table(ilvopointer object) { return static_cast<RuxTable *>(object); }
// Relies on the widget part lying at the very start of the table structure.
RuxWidget *as_widget(RuxTable *table) { return reinterpret_cast<RuxWidget *>(table); }
RuxTableChild *record_of(IlvoList *node) { return static_cast<RuxTableChild *>(node->data); }

// A linear search by widget pointer. It answers null for a widget that is not attached, and both
// table_remove and child_record depend on that.
IlvoList *node_of(RuxTable *table, RuxWidget *widget) {
  for (IlvoList *node = table->children; node; node = node->next)
    if (record_of(node)->widget == widget) return node;
  return nullptr;
}

// Null means the widget is not a child of this table; the child argument functions then return
// without doing anything.
RuxTableChild *child_record(RuxTable *table, RuxWidget *widget) {
  IlvoList *node = node_of(table, widget);
  return node ? record_of(node) : nullptr;
}

// Decides which children take part in the layout. A hidden child claims no space, yet its record
// still counts in resize_grid, so its cells are there when it is shown again.
bool visible(const RuxTableChild *record) { return RUX_WIDGET_VISIBLE(record->widget); }

// Nothing is queued while either the child or the table is hidden, since the change would not
// alter what is laid out. The request starts at the child, so the child must already have its
// parent.
void queue_child_resize(RuxTable *table, RuxWidget *child) {
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(as_widget(table)))
    rux_widget_queue_resize(child);
}

// Splits two option masks into separate flags, each stored as exactly 0 or 1. Both axes are
// overwritten, so a caller that changes one must pass the other's current options back in.
void set_options(RuxTableChild *record, ilvouint xoptions, ilvouint yoptions) {
  record->xexpand = (xoptions & RUX_EXPAND) != 0;
  record->xshrink = (xoptions & RUX_SHRINK) != 0;
  record->xfill = (xoptions & RUX_FILL) != 0;
  record->yexpand = (yoptions & RUX_EXPAND) != 0;
  record->yshrink = (yoptions & RUX_SHRINK) != 0;
  record->yfill = (yoptions & RUX_FILL) != 0;
}

// The inverse of set_options for one axis. Only the three known bits are rebuilt; others in the
// original mask were not kept.
ilvouint options_of(bool expand, bool shrink, bool fill) {
  return (expand ? RUX_EXPAND : 0) | (shrink ? RUX_SHRINK : 0) | (fill ? RUX_FILL : 0);
}

// ---------------------------------------------------------------------------
// The grid

// Grows or cuts one array of rows or columns; new entries carry the
// table's default spacing.
void resize_lines(RuxTableRowCol *&lines, ilvouint16 &count, ilvouint wanted,
                  ilvouint16 spacing) {
  // Cutting drops the lines at the end together with their spacings; growing keeps the existing
  // ones as they are.
  if (wanted == count) return;
  // The array may move here, so an Axis or a line reference taken earlier must not be used after a
  // resize.
  lines = ilvo_renew(RuxTableRowCol, lines, wanted);
  // The new memory holds no defined values, so each added line is cleared before it gets its
  // spacing. The loop starts at the old count, which is why count is updated last.
  for (ilvouint i = count; i < wanted; i++) {
    lines[i] = {};
    lines[i].spacing = spacing;
  }
  count = ilvouint16(wanted);
}

// Counts are 16-bit: the callers refuse larger ones.
void resize_grid(RuxTable *table, ilvouint rows, ilvouint columns) {
  // A grid has at least one row and one column, so a request for 0 gives 1.
  rows = std::max(rows, 1u);
  columns = std::max(columns, 1u);
  if (rows == table->nrows && columns == table->ncols) return;
  for (IlvoList *node = table->children; node; node = node->next) {
    rows = std::max<ilvouint>(rows, record_of(node)->bottom_attach);
    columns = std::max<ilvouint>(columns, record_of(node)->right_attach);
  }
  resize_lines(table->rows, table->nrows, rows, table->row_spacing);
  resize_lines(table->cols, table->ncols, columns, table->column_spacing);
}

// Makes sure the grid reaches the child's right and bottom lines.
void grow_to(RuxTable *table, const RuxTableChild *record) {
  // When the child ends exactly at the last line, resize_grid gets the size it already has and
  // returns early. The second call reads ncols afresh, so it keeps any columns the first one
  // added.
  if (record->right_attach >= table->ncols)
    resize_grid(table, table->nrows, record->right_attach);
  if (record->bottom_attach >= table->nrows)
    resize_grid(table, record->bottom_attach, table->ncols);
}

// ---------------------------------------------------------------------------
// One axis of the layout: columns with widths or rows with heights.

struct Span {
  ilvoint start, end, padding;
  bool expand, shrink, fill;
  bool single() const { return end == start + 1; }
};

// A view of either the columns or the rows, which lets one set of layout functions serve both. It
// borrows the table's array and copies its length, so it is valid only until the grid is next
// resized.
struct Axis {
  RuxTableRowCol *lines;
  ilvoint count;
  bool x;

  static Axis columns(RuxTable *table) { return {table->cols, table->ncols, true}; }
  static Axis rows(RuxTable *table) { return {table->rows, table->nrows, false}; }

  // Picks the child's fields that belong to this axis, and turns the stored flags into plain
  // bools.
  Span span(const RuxTableChild *c) const {
    if (x) return {c->left_attach, c->right_attach, c->xpadding, !!c->xexpand, !!c->xshrink,
                   !!c->xfill};
    return {c->top_attach, c->bottom_attach, c->ypadding, !!c->yexpand, !!c->yshrink,
            !!c->yfill};
  }
  // The child's wish along this axis, without its padding.
  ilvoint want(const RuxRequisition &r) const { return x ? r.width : r.height; }

  // What the lines start .. end - 1 measure, with the spacings between
  // them.
  ilvoint measure(ilvoint start, ilvoint end, ilvouint16 RuxTableRowCol::*size) const {
    // The spacing after the last line is left out, so n lines count n - 1 spacings. Lines of 10,
    // 20 and 30 with spacings of 5 measure 70 in all, and the first two alone measure 35. The
    // member pointer chooses between requested and allocated sizes.
    ilvoint total = 0;
    for (ilvoint i = start; i < end; i++) {
      total += lines[i].*size;
      if (i + 1 < end) total += lines[i].spacing;
    }
    return total;
  }
  ilvoint measure(const Span &s, ilvouint16 RuxTableRowCol::*size) const {
    return measure(s.start, s.end, size);
  }
  // The full length of the axis, without the container's border, which the size functions handle
  // themselves.
  ilvoint whole(ilvouint16 RuxTableRowCol::*size) const { return measure(0, count, size); }
};

// Used for both requesting and allocating. table_size_request first runs the size request of each
// visible child, so the values read here are current.
RuxRequisition requisition_of(RuxWidget *widget) {
  RuxRequisition r;
  rux_widget_get_child_requisition(widget, &r);
  return r;
}

// Raises each line to the largest request, including lines with no child in them.
void request_homogeneous(const Axis &axis) {
  ilvouint16 largest = 0;
  for (ilvoint i = 0; i < axis.count; i++) largest = std::max(largest, axis.lines[i].requisition);
  for (ilvoint i = 0; i < axis.count; i++) axis.lines[i].requisition = largest;
}

// Leaves the final request of each line in its requisition field. The caller must have set those
// fields to 0 first, because this function only raises them.
void request_axis(RuxTable *table, const Axis &axis) {
  for (IlvoList *node = table->children; node; node = node->next) {
    RuxTableChild *record = record_of(node);
    Span s = axis.span(record);
    // Single-line children go first, so that spanning children add only what these leave
    // uncovered.
    if (!visible(record) || !s.single()) continue;
    ilvoint wanted = axis.want(requisition_of(record->widget)) + 2 * s.padding;
    RuxTableRowCol &line = axis.lines[s.start];
    // The line takes the largest wish among its children, padding included. Children wishing for
    // 20 and 30 with a padding of 2 give 34.
    line.requisition = ilvouint16(std::max<ilvoint>(line.requisition, wanted));
  }
  // Evening out before the spanning pass means that spanning children are measured against the
  // widened lines and may have nothing left to add.
  if (table->homogeneous) request_homogeneous(axis);

  // Spanning children widen their lines: the first lines get the rounded-
  // down share and the remainder collects in the later ones.
  for (IlvoList *node = table->children; node; node = node->next) {
    RuxTableChild *record = record_of(node);
    Span s = axis.span(record);
    if (!visible(record) || s.single()) continue;
    ilvoint wanted = axis.want(requisition_of(record->widget)) + 2 * s.padding;
    // The spacings inside the span count as room for the child, so they reduce what the lines must
    // add. A wish of 100 over two lines of 30 with a spacing of 10 leaves 30 missing.
    ilvoint missing = wanted - axis.measure(s, &RuxTableRowCol::requisition);
    if (missing <= 0) continue;
    // The division is by the number of lines still to serve, so the shares add up exactly: 10 over
    // three lines gives 3, 3 and 4. A later spanning child sees the lines as already widened, so
    // overlapping spans do not add up twice.
    for (ilvoint i = s.start; i < s.end; i++) {
      ilvoint share = missing / (s.end - i);
      axis.lines[i].requisition = ilvouint16(axis.lines[i].requisition + share);
      missing -= share;
    }
  }
  // The spanning pass may have made the lines unequal again, so the rule is applied a second time.
  if (table->homogeneous) request_homogeneous(axis);
}

// Which lines expand and which shrink, from the children that cover them.
void mark_lines(RuxTable *table, const Axis &axis) {
  // Each line starts from its request, and lines that size_lines does not serve keep it. Expanding
  // starts off and one child can turn it on; shrinking starts on and one child can turn it off.
  for (ilvoint i = 0; i < axis.count; i++) {
    RuxTableRowCol &line = axis.lines[i];
    line.allocation = line.requisition;
    line.need_expand = FALSE;
    line.need_shrink = TRUE;
    line.expand = FALSE;
    line.shrink = TRUE;
    line.empty = TRUE;
  }
  for (IlvoList *node = table->children; node; node = node->next) {
    RuxTableChild *record = record_of(node);
    Span s = axis.span(record);
    // Single-line children decide directly. One that expands is enough to make its line expand,
    // and one that may not shrink is enough to hold it.
    if (!visible(record) || !s.single()) continue;
    RuxTableRowCol &line = axis.lines[s.start];
    if (s.expand) line.expand = TRUE;
    if (!s.shrink) line.shrink = FALSE;
    line.empty = FALSE;
  }
  for (IlvoList *node = table->children; node; node = node->next) {
    RuxTableChild *record = record_of(node);
    Span s = axis.span(record);
    if (!visible(record) || s.single()) continue;
    // A spanning child is judged by the marks that single-line children left. Its wishes go to
    // need_expand and need_shrink rather than to expand and shrink, so spanning children do not
    // influence one another and their order in the list does not matter.
    bool any_expand = false, all_shrink = true;
    for (ilvoint i = s.start; i < s.end; i++) {
      axis.lines[i].empty = FALSE;
      any_expand = any_expand || axis.lines[i].expand;
      all_shrink = all_shrink && axis.lines[i].shrink;
    }
    // An expanding child over columns 0 and 1 marks both only if neither expands already; one
    // expanding column is enough for it. Likewise a child that may not shrink holds its lines only
    // if all of them could shrink, since one fixed line already resists for it.
    for (ilvoint i = s.start; i < s.end; i++) {
      if (s.expand && !any_expand) axis.lines[i].need_expand = TRUE;
      if (!s.shrink && all_shrink) axis.lines[i].need_shrink = FALSE;
    }
  }
  for (ilvoint i = 0; i < axis.count; i++) {
    RuxTableRowCol &line = axis.lines[i];
    // A line that no visible child covers neither grows nor shrinks, and so keeps its request.
    if (line.empty) {
      line.expand = FALSE;
      line.shrink = FALSE;
    } else {
      if (line.need_expand) line.expand = TRUE;
      if (!line.need_shrink) line.shrink = FALSE;
    }
  }
}

// Hands the extra space to expanding lines or takes the missing space
// from shrinkable ones; the last line served takes the remainder.
void size_lines(RuxTable *table, const Axis &axis, ilvoint real_size) {
  // real_size is the length inside the borders and may be negative for a very small allocation.
  // mark_lines must have run just before, as it sets the flags and the starting allocations used
  // here.
  ilvoint nexpand = 0, nshrink = 0;
  for (ilvoint i = 0; i < axis.count; i++) {
    nexpand += axis.lines[i].expand;
    nshrink += axis.lines[i].shrink;
  }
  if (table->homogeneous) {
    // With no expanding line, a homogeneous table keeps its requested sizes, even if the space is
    // larger or smaller.
    if (nexpand == 0) return;
    ilvoint size = real_size;
    // Spacings are fixed, so only what remains after them is divided among the lines.
    for (ilvoint i = 0; i + 1 < axis.count; i++) size -= axis.lines[i].spacing;
    // One expanding line is enough to make all lines share the space equally, whatever they
    // requested. A length of 100 with three lines and no spacing gives 33, 33 and 34. The floor of
    // 1 keeps a zero or negative share from becoming a huge unsigned size.
    for (ilvoint i = 0; i < axis.count; i++) {
      ilvoint extra = size / (axis.count - i);
      axis.lines[i].allocation = ilvouint16(std::max(extra, 1));
      size -= extra;
    }
    return;
  }
  ilvoint size = axis.whole(&RuxTableRowCol::requisition);
  if (size < real_size && nexpand >= 1) {
    ilvoint extra_total = real_size - size;
    // nexpand counts the expanding lines still to serve, so it is at least 1 whenever the division
    // runs. Extra space of 10 over three such lines gives 3, 3 and 4.
    for (ilvoint i = 0; i < axis.count; i++) {
      if (!axis.lines[i].expand) continue;
      ilvoint extra = extra_total / nexpand;
      axis.lines[i].allocation = ilvouint16(axis.lines[i].allocation + extra);
      extra_total -= extra;
      nexpand--;
    }
  } else if (size > real_size && nshrink >= 1) {
    // A line that bottoms out at 1 does not pass its unmet share on.
    ilvoint missing = size - real_size;
    // Lines of 2 and 20 that must fit into 12 are short of 10, so each is asked for 5. The first
    // stops at 1 and the second becomes 15, which leaves the total at 16.
    for (ilvoint i = 0; i < axis.count; i++) {
      if (!axis.lines[i].shrink) continue;
      ilvoint extra = missing / nshrink;
      axis.lines[i].allocation = ilvouint16(std::max(axis.lines[i].allocation - extra, 1));
      missing -= extra;
      nshrink--;
    }
  }
}

// Where a child sits along the axis and how long it is there.
void place_along(const Axis &axis, const RuxTableChild *record, ilvoint origin,
                 const RuxRequisition &r, ilvoint &pos, ilvoint &length) {
  // Reads the allocations that size_lines produced, so both axes must be sized before any child is
  // placed.
  Span s = axis.span(record);
  pos = origin;
  for (ilvoint i = 0; i < s.start; i++) pos += axis.lines[i].allocation + axis.lines[i].spacing;
  // A spanning child also gets the spacings between its lines as room.
  ilvoint room = axis.measure(s, &RuxTableRowCol::allocation);
  // A filling child takes the room less its padding, but at least 1. Any other child gets its
  // requested length, and its padding shows only in the room requested for it.
  length = s.fill ? std::max(room - 2 * s.padding, 1) : axis.want(r);
  // Centring serves both cases. In a room of 50, a filling child with padding 5 is 40 long and
  // starts at 5, while a non-filling child that wants 20 starts at 15.
  pos += (room - length) / 2;
}

// ---------------------------------------------------------------------------
// Arguments

void table_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  // Goes through the public setters, so their range checks and queued resizes apply here as well.
  // A change to one grid dimension passes the current value of the other.
  RuxTable *table = as_table(object);
  switch (arg_id) {
    case ARG_N_ROWS: rux_table_resize(table, RUX_VALUE_UINT(*arg), table->ncols); break;
    case ARG_N_COLUMNS: rux_table_resize(table, table->nrows, RUX_VALUE_UINT(*arg)); break;
    case ARG_COLUMN_SPACING: rux_table_set_col_spacings(table, RUX_VALUE_UINT(*arg)); break;
    case ARG_ROW_SPACING: rux_table_set_row_spacings(table, RUX_VALUE_UINT(*arg)); break;
    case ARG_HOMOGENEOUS: rux_table_set_homogeneous(table, RUX_VALUE_BOOL(*arg)); break;
    default: break;
  }
}

// Reports the grid's actual size, which can exceed the last size asked for when children reach
// further. The spacings are the table's defaults, not those of a particular line. An unknown id is
// answered with an invalid type.
void table_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxTable *table = as_table(object);
  switch (arg_id) {
    case ARG_N_ROWS: RUX_VALUE_UINT(*arg) = table->nrows; break;
    case ARG_N_COLUMNS: RUX_VALUE_UINT(*arg) = table->ncols; break;
    case ARG_COLUMN_SPACING: RUX_VALUE_UINT(*arg) = table->column_spacing; break;
    case ARG_ROW_SPACING: RUX_VALUE_UINT(*arg) = table->row_spacing; break;
    case ARG_HOMOGENEOUS: RUX_VALUE_BOOL(*arg) = table->homogeneous; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// Moving one line of a child keeps the other on its far side.  Grid lines
// are 16-bit, so a start line must leave room for the end line after it.
void set_start_line(ilvouint16 &start, ilvouint16 &end, ilvouint line) {
  start = ilvouint16(line);
  if (end <= start) end = ilvouint16(start + 1);
}

void set_end_line(ilvouint16 &start, ilvouint16 &end, ilvouint line) {
  if (line == 0) return;
  end = ilvouint16(line);
  if (start >= end) start = ilvouint16(end - 1);
}

bool is_start_line(ilvouint arg_id) {
  return arg_id == CHILD_ARG_LEFT_ATTACH || arg_id == CHILD_ARG_TOP_ATTACH;
}

bool is_end_line(ilvouint arg_id) {
  return arg_id == CHILD_ARG_RIGHT_ATTACH || arg_id == CHILD_ARG_BOTTOM_ATTACH;
}

void table_set_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                         ilvouint arg_id) {
  RuxTable *table = as_table(container);
  RuxTableChild *record = child_record(table, child);
  if (!record) return;
  // Read ahead of the switch for the range checks, but it only has a meaning for the attach
  // arguments. The checks reject a bad line before the record is touched.
  ilvouint line = RUX_VALUE_UINT(*arg);
  if (is_start_line(arg_id)) ilvo_return_if_fail(line < 0xffff);
  if (is_end_line(arg_id)) ilvo_return_if_fail(line <= 0xffff);
  switch (arg_id) {
    case CHILD_ARG_LEFT_ATTACH:
      set_start_line(record->left_attach, record->right_attach, line);
      break;
    case CHILD_ARG_RIGHT_ATTACH:
      set_end_line(record->left_attach, record->right_attach, line);
      break;
    case CHILD_ARG_TOP_ATTACH:
      set_start_line(record->top_attach, record->bottom_attach, line);
      break;
    case CHILD_ARG_BOTTOM_ATTACH:
      set_end_line(record->top_attach, record->bottom_attach, line);
      break;
    // set_options writes both axes, so the unchanged axis is rebuilt from the record and passed
    // back in.
    case CHILD_ARG_X_OPTIONS:
      set_options(record, RUX_VALUE_FLAGS(*arg),
                  options_of(record->yexpand, record->yshrink, record->yfill));
      break;
    case CHILD_ARG_Y_OPTIONS:
      set_options(record, options_of(record->xexpand, record->xshrink, record->xfill),
                  RUX_VALUE_FLAGS(*arg));
      break;
    case CHILD_ARG_X_PADDING: record->xpadding = ilvouint16(RUX_VALUE_UINT(*arg)); break;
    case CHILD_ARG_Y_PADDING: record->ypadding = ilvouint16(RUX_VALUE_UINT(*arg)); break;
    default: break;
  }
  // The grid must cover the new lines before the next layout indexes them. For the other arguments
  // the child already lies inside the grid and this changes nothing.
  grow_to(table, record);
  queue_child_resize(table, child);
}

// An argument for a widget that is not a child is left untouched, while an unknown id for a real
// child is marked invalid.
void table_get_child_arg(RuxContainer *container, RuxWidget *child, RuxArg *arg,
                         ilvouint arg_id) {
  RuxTableChild *record = child_record(as_table(container), child);
  if (!record) return;
  switch (arg_id) {
    case CHILD_ARG_LEFT_ATTACH: RUX_VALUE_UINT(*arg) = record->left_attach; break;
    case CHILD_ARG_RIGHT_ATTACH: RUX_VALUE_UINT(*arg) = record->right_attach; break;
    case CHILD_ARG_TOP_ATTACH: RUX_VALUE_UINT(*arg) = record->top_attach; break;
    case CHILD_ARG_BOTTOM_ATTACH: RUX_VALUE_UINT(*arg) = record->bottom_attach; break;
    case CHILD_ARG_X_OPTIONS:
      RUX_VALUE_FLAGS(*arg) = options_of(record->xexpand, record->xshrink, record->xfill);
      break;
    case CHILD_ARG_Y_OPTIONS:
      RUX_VALUE_FLAGS(*arg) = options_of(record->yexpand, record->yshrink, record->yfill);
      break;
    case CHILD_ARG_X_PADDING: RUX_VALUE_UINT(*arg) = record->xpadding; break;
    case CHILD_ARG_Y_PADDING: RUX_VALUE_UINT(*arg) = record->ypadding; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// ---------------------------------------------------------------------------
// Object, widget and container operations

void table_finalize(RuxObject *object) {
  // The table's own arrays are released before chaining up, and the object is not touched after
  // the parent's finalize. Child records are freed one by one in table_remove.
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (object));
  RuxTable *table = as_table(object);
  ilvo_free(table->rows);
  ilvo_free(table->cols);
  reinterpret_cast<RuxObjectClass *>(parent_class)->finalize(object);
}

void table_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (widget));
  // The table sets the RUX_NO_WINDOW flag in table_init, so there is no window of its own to show;
  // mapping means setting the flag and passing the call on. Hidden children stay unmapped.
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = as_table(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
}

void table_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (widget));
  // The mirror of table_map: only children that are visible and mapped are passed on, so none is
  // unmapped twice.
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  for (IlvoList *node = as_table(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_MAPPED(child)) rux_widget_unmap(child);
  }
}

void table_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  for (IlvoList *node = as_table(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    NoxRectangle child_area;
    // Each child is given only the part of the area that overlaps it, and children outside the
    // area are skipped.
    if (rux_widget_intersect(child, area, &child_area)) rux_widget_draw(child, &child_area);
  }
}

ilvoint table_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TABLE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (!RUX_WIDGET_DRAWABLE(widget)) return FALSE;
  // Children with windows of their own get their own exposures; hidden
  // ones paint nothing.
  NoxEventExpose child_event = *event;
  for (IlvoList *node = as_table(widget)->children; node; node = node->next) {
    RuxWidget *child = record_of(node)->widget;
    // The intersection is written into the copy, while event->area stays as it came. Clipping in
    // place would leave each later child with only what the earlier ones overlapped.
    if (RUX_WIDGET_DRAWABLE(child) && RUX_WIDGET_NO_WINDOW(child) &&
        rux_widget_intersect(child, &event->area, &child_event.area))
      rux_widget_event(child, reinterpret_cast<NoxEvent *>(&child_event));
  }
  return FALSE;
}

void table_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxTable *table = as_table(widget);
  *requisition = {0, 0};
  // request_axis only ever raises these fields. Without the reset, the table could not ask for
  // less after a child became smaller, was hidden or was removed.
  for (ilvoint i = 0; i < table->nrows; i++) table->rows[i].requisition = 0;
  for (ilvoint i = 0; i < table->ncols; i++) table->cols[i].requisition = 0;
  // The children must work out their wishes before either axis is computed. The result is not
  // wanted here, as requisition_of fetches it later.
  for (IlvoList *node = table->children; node; node = node->next)
    if (visible(record_of(node))) rux_widget_size_request(record_of(node)->widget, nullptr);

  Axis columns = Axis::columns(table), rows = Axis::rows(table);
  request_axis(table, columns);
  request_axis(table, rows);
  // The border lies on both sides, hence twice its width along each axis.
  ilvoint bw = table->container.border_width;
  requisition->width = ilvoint16(columns.whole(&RuxTableRowCol::requisition) + 2 * bw);
  requisition->height = ilvoint16(rows.whole(&RuxTableRowCol::requisition) + 2 * bw);
}

void table_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxTable *table = as_table(widget);
  // Works from the line requests that the last table_size_request left in the arrays; it does not
  // compute them again.
  widget->allocation = *allocation;
  ilvoint bw = table->container.border_width;
  Axis columns = Axis::columns(table), rows = Axis::rows(table);
  mark_lines(table, columns);
  mark_lines(table, rows);
  // The conversion to a signed type lets an allocation smaller than the borders come out negative:
  // a width of 5 with a border of 5 gives -5. Lines that take part in the sizing are then held at
  // 1 or more.
  size_lines(table, columns, ilvoint(allocation->width) - 2 * bw);
  size_lines(table, rows, ilvoint(allocation->height) - 2 * bw);

  for (IlvoList *node = table->children; node; node = node->next) {
    RuxTableChild *record = record_of(node);
    // A hidden child gets no allocation and keeps the one it had.
    if (!visible(record)) continue;
    RuxRequisition r = requisition_of(record->widget);
    ilvoint x, y, width, height;
    // Positions start from the allocation's own corner plus the border, so they are in the same
    // coordinates as the table's allocation and not relative to the table.
    place_along(columns, record, allocation->x + bw, r, x, width);
    place_along(rows, record, allocation->y + bw, r, y, height);
    RuxAllocation child = {ilvoint16(x), ilvoint16(y), ilvouint16(width), ilvouint16(height)};
    rux_widget_size_allocate(record->widget, &child);
  }
}

// Puts the child in the top left cell. Adding several children this way stacks them in that same
// cell, so rux_table_attach is the call for laying out a grid.
void table_add(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (container));
  ilvo_return_if_fail(widget != NULL);
  rux_table_attach_defaults(as_table(container), widget, 0, 1, 0, 1);
}

void table_remove(RuxContainer *container, RuxWidget *widget) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (container));
  ilvo_return_if_fail(widget != NULL);
  RuxTable *table = as_table(container);
  IlvoList *node = node_of(table, widget);
  if (!node) return;
  // Visibility is read before unparenting, and the widget is not used afterwards, so the last test
  // does not depend on what unparenting does to it.
  bool was_visible = RUX_WIDGET_VISIBLE(widget);
  rux_widget_unparent(widget);
  // The link is only detached here; its record and then the node itself are freed in the next
  // steps. The grid keeps its size, even if the removed child was the one that reached furthest.
  table->children = ilvo_list_remove_link(table->children, node);
  ilvo_free(node->data);
  ilvo_list_free_1(node);
  // The resize is queued on the container, because the child is no longer part of it.
  if (was_visible && RUX_WIDGET_VISIBLE(as_widget(table))) rux_container_queue_resize(container);
}

// Newest first; each successor is read before the callback runs, so that
// it may remove the current child.
void table_forall(RuxContainer *container, ilvoboolean, RuxCallback callback,
                  ilvopointer data) {
  // The unnamed flag is ignored, since the table has no internal children to tell apart.
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (container));
  ilvo_return_if_fail(callback != NULL);
  for (IlvoList *node = as_table(container)->children; node;) {
    RuxWidget *child = record_of(node)->widget;
    node = node->next;
    callback(child, data);
  }
}

// Children of any widget type are accepted, and the answer does not depend on how full the table
// is.
RuxType table_child_type(RuxContainer *) { return RUX_TYPE_WIDGET; }

void table_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  // Must be fetched before any table is finalized, since table_finalize calls through it.
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_CONTAINER));

  // The last value of each registration is the id that the handlers later switch on, so an
  // argument added here also needs its cases there.
  rux_object_add_arg_type("RuxTable::n_rows", RUX_TYPE_UINT, RUX_ARG_READWRITE, ARG_N_ROWS);
  rux_object_add_arg_type("RuxTable::n_columns", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_N_COLUMNS);
  rux_object_add_arg_type("RuxTable::row_spacing", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_ROW_SPACING);
  rux_object_add_arg_type("RuxTable::column_spacing", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_COLUMN_SPACING);
  rux_object_add_arg_type("RuxTable::homogeneous", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_HOMOGENEOUS);
  rux_container_add_child_arg_type("RuxTable::left_attach", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                                   CHILD_ARG_LEFT_ATTACH);
  rux_container_add_child_arg_type("RuxTable::right_attach", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                                   CHILD_ARG_RIGHT_ATTACH);
  rux_container_add_child_arg_type("RuxTable::top_attach", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                                   CHILD_ARG_TOP_ATTACH);
  rux_container_add_child_arg_type("RuxTable::bottom_attach", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                                   CHILD_ARG_BOTTOM_ATTACH);
  rux_container_add_child_arg_type("RuxTable::x_options", RUX_TYPE_ATTACH_OPTIONS,
                                   RUX_ARG_READWRITE, CHILD_ARG_X_OPTIONS);
  rux_container_add_child_arg_type("RuxTable::y_options", RUX_TYPE_ATTACH_OPTIONS,
                                   RUX_ARG_READWRITE, CHILD_ARG_Y_OPTIONS);
  rux_container_add_child_arg_type("RuxTable::x_padding", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                                   CHILD_ARG_X_PADDING);
  rux_container_add_child_arg_type("RuxTable::y_padding", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                                   CHILD_ARG_Y_PADDING);

  object_class->set_arg = table_set_arg;
  object_class->get_arg = table_get_arg;
  object_class->finalize = table_finalize;
  widget_class->map = table_map;
  widget_class->unmap = table_unmap;
  widget_class->draw = table_draw;
  widget_class->expose_event = table_expose;
  widget_class->size_request = table_size_request;
  widget_class->size_allocate = table_size_allocate;
  container_class->add = table_add;
  container_class->remove = table_remove;
  container_class->forall = table_forall;
  container_class->child_type = table_child_type;
  container_class->set_child_arg = table_set_child_arg;
  container_class->get_child_arg = table_get_child_arg;
}

void table_init(ilvopointer object, ilvopointer) {
  RuxTable *table = as_table(object);
  // The flag lets parents send their exposures on to the table, which hands them to its own
  // windowless children in table_expose.
  RUX_WIDGET_SET_FLAGS(as_widget(table), RUX_NO_WINDOW);
  table->children = nullptr;
  table->rows = nullptr;
  table->cols = nullptr;
  table->nrows = 0;
  table->ncols = 0;
  table->column_spacing = 0;
  table->row_spacing = 0;
  table->homogeneous = FALSE;
  // Has to come last. resize_grid walks the children, compares against the counts, reallocates the
  // arrays and copies the default spacings, so all of these need their starting values first.
  resize_grid(table, 1, 1);
}

}  // namespace

RuxType rux_table_get_type(void) {
  static RuxType table_type = 0;
  // The type is registered on the first call and the result kept, so later calls answer the same
  // type without registering again.
  if (!table_type) {
    RuxTypeInfo table_info = {};
    table_info.type_name = "RuxTable";
    table_info.object_size = sizeof(RuxTable);
    table_info.class_size = sizeof(RuxTableClass);
    table_info.class_init_func = table_class_init;
    table_info.object_init_func = table_init;
    table_type = rux_type_unique(RUX_TYPE_CONTAINER, &table_info);
  }
  return table_type;
}

RuxWidget *rux_table_new(ilvouint rows, ilvouint columns, ilvoboolean homogeneous) {
  // The sizes are checked before the object is created, so a refused call leaves nothing to
  // release.
  ilvo_return_val_if_fail(rows <= 0xffff, NULL);
  ilvo_return_val_if_fail(columns <= 0xffff, NULL);
  RuxTable *table = as_table(rux_type_new(rux_table_get_type()));
  // Set directly and not through the setter, because a new table has no layout to redo. table_init
  // has already made a grid of one cell, which the resize then grows.
  table->homogeneous = homogeneous != FALSE;
  rux_table_resize(table, rows, columns);
  return as_widget(table);
}

// The outcome can differ from the request: 0 becomes 1, and a size that would cut off attached
// children is raised until they fit.
void rux_table_resize(RuxTable *table, ilvouint rows, ilvouint columns) {
  ilvo_return_if_fail(table != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (table));
  ilvo_return_if_fail(rows <= 0xffff);
  ilvo_return_if_fail(columns <= 0xffff);
  resize_grid(table, rows, columns);
}

void rux_table_attach(RuxTable *table, RuxWidget *child, ilvouint left_attach,
                      ilvouint right_attach, ilvouint top_attach, ilvouint bottom_attach,
                      RuxAttachOptions xoptions, RuxAttachOptions yoptions, ilvouint xpadding,
                      ilvouint ypadding) {
  ilvo_return_if_fail(table != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (table));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  // A widget can have only one parent, so a child must be removed from its old container first.
  ilvo_return_if_fail(child->parent == NULL);
  // Each child covers at least one line on each axis. The layout depends on this when it indexes a
  // span's first line. Together with the upper limits on the end lines, it also makes the start
  // lines fit into 16 bits.
  ilvo_return_if_fail(left_attach < right_attach);
  ilvo_return_if_fail(top_attach < bottom_attach);
  ilvo_return_if_fail(right_attach <= 0xffff);
  ilvo_return_if_fail(bottom_attach <= 0xffff);

  auto *record = ilvo_new(RuxTableChild, 1);
  *record = {};
  record->widget = child;
  record->left_attach = ilvouint16(left_attach);
  record->right_attach = ilvouint16(right_attach);
  record->top_attach = ilvouint16(top_attach);
  record->bottom_attach = ilvouint16(bottom_attach);
  record->xpadding = ilvouint16(xpadding);
  record->ypadding = ilvouint16(ypadding);
  set_options(record, xoptions, yoptions);
  // The record is not in the list yet, so its far lines reach resize_grid as the wanted size.
  // Growing first means that each child in the list always lies inside the grid.
  grow_to(table, record);
  // Prepending puts the newest child first, and this is the order in which all the walks over the
  // children see them.
  table->children = ilvo_list_prepend(table->children, record);

  RuxWidget *widget = as_widget(table);
  rux_widget_set_parent(child, widget);
  // A child added to a table that is already on screen has to catch up with it. Realizing comes
  // before mapping, and a hidden child is realized but not mapped.
  if (RUX_WIDGET_VISIBLE(widget)) {
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(widget) && RUX_WIDGET_VISIBLE(child) && !RUX_WIDGET_MAPPED(child))
      rux_widget_map(child);
  }
  queue_child_resize(table, child);
}

// Lets the child expand and fill in both directions, with no padding.
void rux_table_attach_defaults(RuxTable *table, RuxWidget *widget, ilvouint left_attach,
                               ilvouint right_attach, ilvouint top_attach,
                               ilvouint bottom_attach) {
  rux_table_attach(table, widget, left_attach, right_attach, top_attach, bottom_attach,
                   RuxAttachOptions(RUX_EXPAND | RUX_FILL), RuxAttachOptions(RUX_EXPAND | RUX_FILL),
                   0, 0);
}

// The index is widened so that row + 1 cannot wrap round.
void rux_table_set_row_spacing(RuxTable *table, ilvouint row_index, ilvouint spacing) {
  ilvo_return_if_fail(table != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (table));
  ilvouint64 row = row_index;
  // A row's spacing is the gap below it, so the last row has none to set. A table with 3 rows
  // accepts the indexes 0 and 1.
  ilvo_return_if_fail(row + 1 < table->nrows);
  // An unchanged value returns early and so saves a new layout.
  if (table->rows[row].spacing == spacing) return;
  table->rows[row].spacing = ilvouint16(spacing);
  if (RUX_WIDGET_VISIBLE(as_widget(table))) rux_widget_queue_resize(as_widget(table));
}

void rux_table_set_col_spacing(RuxTable *table, ilvouint column_index, ilvouint spacing) {
  ilvo_return_if_fail(table != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (table));
  ilvouint64 column = column_index;
  // The spacing is the gap to the right of the column, so the last column is refused and a table
  // with one column accepts no index.
  ilvo_return_if_fail(column + 1 < table->ncols);
  if (table->cols[column].spacing == spacing) return;
  table->cols[column].spacing = ilvouint16(spacing);
  if (RUX_WIDGET_VISIBLE(as_widget(table))) rux_widget_queue_resize(as_widget(table));
}

void rux_table_set_row_spacings(RuxTable *table, ilvouint spacing) {
  ilvo_return_if_fail(table != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (table));
  // The default is stored as well, because resize_lines gives it to rows added later. Spacings set
  // for single rows are overwritten.
  table->row_spacing = ilvouint16(spacing);
  for (ilvoint i = 0; i + 1 < table->nrows; i++) table->rows[i].spacing = ilvouint16(spacing);
  if (RUX_WIDGET_VISIBLE(as_widget(table))) rux_widget_queue_resize(as_widget(table));
}

void rux_table_set_col_spacings(RuxTable *table, ilvouint spacing) {
  ilvo_return_if_fail(table != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (table));
  // Works like the row version: it sets the default for columns added later and replaces the gaps
  // between the present ones.
  table->column_spacing = ilvouint16(spacing);
  for (ilvoint i = 0; i + 1 < table->ncols; i++) table->cols[i].spacing = ilvouint16(spacing);
  if (RUX_WIDGET_VISIBLE(as_widget(table))) rux_widget_queue_resize(as_widget(table));
}

void rux_table_set_homogeneous(RuxTable *table, ilvoboolean homogeneous) {
  ilvo_return_if_fail(table != NULL);
  ilvo_return_if_fail(RUX_IS_TABLE (table));
  // Any nonzero value becomes 1 before the comparison, so passing 2 to a table that is already
  // homogeneous counts as no change.
  ilvouint wanted = homogeneous != FALSE;
  if (wanted == table->homogeneous) return;
  table->homogeneous = wanted;
  if (RUX_WIDGET_VISIBLE(as_widget(table))) rux_widget_queue_resize(as_widget(table));
}
