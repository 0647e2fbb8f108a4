// The column list, top to bottom: geometry helpers and the row lookup,
// rows and cells, columns and title buttons, selection, windows and
// scrolling, the pointer and the keyboard, sorting, drag to reorder,
// drawing, and last the class with its arguments and the public calls.
//
// Rows live in a doubly linked list.  Looking a row up by index walks
// from the nearest of the head, the tail and the element found last, so
// that the usual accesses (appending, drawing a page, stepping the focus)
// cost a few steps each however long the list is.
#include "ruxlib/widgets/lists/ruxclist.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvodataset.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxbindings.h"
#include "ruxlib/core/ruxdnd.h"
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxselection.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/basic/ruxalignment.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/lists/ruxclistprivate.h"
#include "ruxlib/widgets/lists/ruxlistitemprivate.h"

namespace {

// These values index clist_signals, and LAST_SIGNAL gives its length. The ids are filled in by
// clist_class_init.
enum {
  SELECT_ROW,
  UNSELECT_ROW,
  ROW_MOVE,
  CLICK_COLUMN,
  RESIZE_COLUMN,
  TOGGLE_FOCUS_ROW,
  SELECT_ALL,
  UNSELECT_ALL,
  UNDO_SELECTION,
  START_SELECTION,
  END_SELECTION,
  TOGGLE_ADD_MODE,
  EXTEND_SELECTION,
  SCROLL_VERTICAL,
  SCROLL_HORIZONTAL,
  ABORT_COLUMN_RESIZE,
  SET_SCROLL_ADJUSTMENTS,
  LAST_SIGNAL
};

// Ids of the object arguments, registered in clist_class_init and told apart in clist_set_arg and
// clist_get_arg. ARG_0 just keeps zero out of use.
enum {
  ARG_0,
  ARG_N_COLUMNS,
  ARG_SHADOW_TYPE,
  ARG_SELECTION_MODE,
  ARG_ROW_HEIGHT,
  ARG_TITLES_ACTIVE,
  ARG_REORDERABLE,
  ARG_USE_DRAG_ICONS
};

ilvouint clist_signals[LAST_SIGNAL] = {};
// Set by clist_class_init. The overrides below chain up through it; parent_widget_class looks at
// the same record as a widget class.
RuxContainerClass *parent_class = nullptr;

// The one-pixel line between rows and between columns. pitch adds it to the row height, and
// list_height adds one more for the line after the last row.
constexpr ilvoint CELL_SPACING = 1;
constexpr ilvoint COLUMN_INSET = 3;
constexpr ilvoint COLUMN_MIN_WIDTH = 5;
// A cell is its text width plus the inset and the spacing on the left and
// the inset on the right.
constexpr ilvoint COLUMN_PADDING = COLUMN_INSET + CELL_SPACING + COLUMN_INSET;
constexpr ilvouint32 SCROLL_TIME = 100;
// Width in pixels of the input window over a column's right edge, by which it is resized.
// place_resize_window centres it on the edge.
constexpr ilvoint DRAG_WIDTH = 6;

// The first two keys name data hung on a drag context, so it belongs to that drag. site_key is
// looked up on the list itself, to find out whether it is a drag source and to block those
// handlers.
const char *const drag_source_key = "rux-clist-drag-source";
const char *const drag_dest_key = "rux-clist-drag-dest";
const char *const site_key = "rux-site-data";
// Offered by the list's own row drags and accepted by the list as a destination. The handlers
// compare it as an atom to tell a row drag from other drags.
const char *const reorder_target = "rux-clist-drag-reorder";
const RuxTargetEntry reorder_targets[] = {{const_cast<ilvochar *>(reorder_target), 0, 0}};

RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxCList *as_clist(ilvopointer object) { return static_cast<RuxCList *>(object); }
// Calls go through the object's own class record, not straight to the real_ functions, so that a
// derived class that overrides a slot is obeyed here too.
RuxCListClass *class_of(RuxCList *clist) {
  return reinterpret_cast<RuxCListClass *>(as_object(clist)->klass);
}
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }
RuxCListRow *row_of(IlvoList *link) { return static_cast<RuxCListRow *>(link->data); }
ilvoint index_of(IlvoList *link) { return ILVO_POINTER_TO_INT(link->data); }

bool has_flag(RuxCList *clist, ilvouint flag) { return (clist->flags & flag) != 0; }
// The arithmetic is done in a wider type, so the result is narrowed back to the 16 bits of the
// field.
void set_flag(RuxCList *clist, ilvouint flag) { clist->flags = ilvouint16(clist->flags | flag); }
void unset_flag(RuxCList *clist, ilvouint flag) { clist->flags = ilvouint16(clist->flags & ~flag); }
// Freezes nest: drawing stays off until the count is back at zero, when rux_clist_thaw refreshes
// the list.
bool frozen(RuxCList *clist) { return clist->freeze_count > 0; }
bool drawable(RuxCList *clist) { return RUX_WIDGET_DRAWABLE(as_widget(clist)); }
bool add_mode(RuxCList *clist) { return has_flag(clist, RUX_CLIST_ADD_MODE); }
bool extended(RuxCList *clist) { return clist->selection_mode == RUX_SELECTION_EXTENDED; }
ilvoint xthickness(RuxCList *clist) { return as_widget(clist)->style->klass->xthickness; }
ilvoint ythickness(RuxCList *clist) { return as_widget(clist)->style->klass->ythickness; }
ilvoint border_of(RuxCList *clist) { return ilvoint(clist->container.border_width); }

// A mouse selection or a column resize holds the pointer.
bool has_pointer_grab(RuxCList *clist) {
  return nox_pointer_is_grabbed() && RUX_WIDGET_HAS_GRAB(as_widget(clist));
}

// The body, not a title button, holds the keyboard focus.
bool body_has_focus(RuxCList *clist) {
  return RUX_WIDGET_HAS_FOCUS(as_widget(clist)) && !has_flag(clist, RUX_CLIST_FOCUS_AWAY);
}

// ---------------------------------------------------------------------------
// Geometry

ilvoint pitch(RuxCList *clist) { return clist->row_height + CELL_SPACING; }
// In list window coordinates; voffset is zero or negative once scrolled. With pitch 16 and voffset
// -40, row 3 starts at 3 * 16 + 1 - 40 = 9.
ilvoint row_top(RuxCList *clist, ilvoint row) {
  return row * pitch(clist) + CELL_SPACING + clist->voffset;
}
// The reverse of row_top, with the spacing line above a row counted as part of it: with pitch 16
// and voffset -40, both y 8 and y 9 give row 3. Division rounds towards zero, so points just above
// the first row also give 0; callers that care test the sign first.
ilvoint row_from_y(RuxCList *clist, ilvoint y) { return (y - clist->voffset) / pitch(clist); }
// Three rows with pitch 16 take 49 pixels: the lines between them, one above the first and one
// below the last.
ilvoint list_height(RuxCList *clist) { return clist->rows * pitch(clist) + CELL_SPACING; }
// The left edge of the cell's contents in list window coordinates, after the inset. column_info
// keeps it unscrolled, and hoffset moves it.
ilvoint column_left(RuxCList *clist, ilvoint column) {
  return clist->column_info[column].area.x + clist->hoffset;
}

// The last visible column is treated apart in many places: it takes up spare width and has the
// closing spacing line. The result is -1 when no column is visible.
ilvoint last_visible_column(RuxCList *clist) {
  for (ilvoint i = clist->columns - 1; i >= 0; i--)
    if (clist->column_info[i].visible) return i;
  return -1;
}

ilvoint list_width(RuxCList *clist) {
  ilvoint last = last_visible_column(clist);
  if (last < 0) return 0;
  const NoxRectangle &area = clist->column_info[last].area;
  return area.x + area.width + COLUMN_INSET + CELL_SPACING;
}

// A column owns its inset and spacing as well as its text. The pixel where two neighbours meet
// fits both tests and goes to the left one, which is tried first. Beyond the last column the
// result is -1.
ilvoint column_from_x(RuxCList *clist, ilvoint x) {
  for (ilvoint i = 0; i < clist->columns; i++) {
    if (!clist->column_info[i].visible) continue;
    ilvoint left = column_left(clist, i);
    if (x >= left - COLUMN_INSET - CELL_SPACING &&
        x <= left + clist->column_info[i].area.width + COLUMN_INSET)
      return i;
  }
  return -1;
}

bool titles_shown(RuxCList *clist) { return has_flag(clist, RUX_CLIST_SHOW_TITLES); }

ilvoint button_request_width(RuxWidget *button) {
  RuxRequisition requisition;
  rux_widget_size_request(button, &requisition);
  return requisition.width;
}

// The title's share of an automatic width: the button's width less the
// cell's padding, when the titles are shown.
ilvoint title_width(RuxCList *clist, ilvoint column) {
  // A button asking for 60 pixels leaves 53 for the cell width, since 7 are padding that
  // size_allocate_columns adds again.
  RuxCListColumn &info = clist->column_info[column];
  if (!titles_shown(clist) || !info.button) return 0;
  return button_request_width(info.button) - COLUMN_PADDING;
}

// ---------------------------------------------------------------------------
// Finding rows by index

struct RowCursor {
  // Remembers the row found last, so that the next search can start from there. It is kept as
  // object data of the list. A null link means nothing is remembered.
  ilvoint row = -1;
  IlvoList *link = nullptr;
};

IlvoQuark row_cursor_key = 0;

RowCursor *row_cursor(RuxCList *clist) {
  return static_cast<RowCursor *>(rux_object_get_data_by_id(as_object(clist), row_cursor_key));
}

void free_row_cursor(ilvopointer cursor) { delete static_cast<RowCursor *>(cursor); }

}  // namespace

IlvoList *rux_clist_row_link(RuxCList *clist, ilvoint row) {
  // Gives the list element of a row, or null outside the list. The search also moves the cursor,
  // so calls for neighbouring rows cost a step or so each.
  if (row < 0 || row >= clist->rows) return nullptr;
  RowCursor *cursor = row_cursor(clist);
  // Start from whichever known element lies nearest.
  ilvoint from = 0;
  IlvoList *link = clist->row_list;
  // Starts at the tail when that is nearer than the head.
  if (clist->rows - 1 - row < row - from) {
    from = clist->rows - 1;
    link = clist->row_list_tail;
  }
  // The cursor is used only if it beats both ends. With 1000 rows, row 500 and the cursor at 498,
  // two steps replace 499 from the tail.
  if (cursor && cursor->link && cursor->row < clist->rows &&
      std::abs(cursor->row - row) < std::abs(from - row)) {
    from = cursor->row;
    link = cursor->link;
  }
  for (; from < row && link; from++) link = link->next;
  for (; from > row && link; from--) link = link->prev;
  // A search that ran off the list leaves the cursor as it was, so it does not record a null
  // element.
  if (cursor && link) {
    cursor->row = row;
    cursor->link = link;
  }
  return link;
}

// Must be called after a change that gives elements other indexes: inserting before the end,
// removing, moving, sorting, clearing. Otherwise the next lookup would start from a wrong or freed
// element. Appending keeps the indexes, so it needs no call.
void rux_clist_forget_row_link(RuxCList *clist) {
  if (RowCursor *cursor = row_cursor(clist)) *cursor = RowCursor{};
}

namespace {

// Null for an index outside the list, which many callers use as their range check.
RuxCListRow *row_at(RuxCList *clist, ilvoint row) {
  IlvoList *link = rux_clist_row_link(clist, row);
  return link ? row_of(link) : nullptr;
}

bool row_in_list(RuxCList *clist, ilvoint row) { return row >= 0 && row < clist->rows; }
bool column_in_list(RuxCList *clist, ilvoint column) {
  return column >= 0 && column < clist->columns;
}

// ---------------------------------------------------------------------------
// Redrawing

void draw_rows(RuxCList *clist, NoxRectangle *area);
void draw_focus_rect(RuxCList *clist);
void adjust_adjustments(RuxCList *clist, bool block_resize);

// Skipped while frozen, because the refresh on thaw draws all the rows in view anyway. A null area
// asks draw_row for the whole row.
void redraw_row(RuxCList *clist, ilvoint row, RuxCListRow *clist_row) {
  if (frozen(clist) || rux_clist_row_is_visible(clist, row) == RUX_VISIBILITY_NONE) return;
  class_of(clist)->draw_row(clist, nullptr, row, clist_row);
}

// The focus rectangle while the body shows it; drawn twice it vanishes.
void toggle_focus_rect(RuxCList *clist) {
  if (body_has_focus(clist)) draw_focus_rect(clist);
}

void set_focus_row(RuxCList *clist, ilvoint row) {
  if (row == clist->focus_row) return;
  // The rectangle is drawn with XOR, so it has to be erased at the old row before focus_row
  // changes and drawn afterwards at the new one. Changing focus_row alone would leave a stale
  // rectangle.
  toggle_focus_rect(clist);
  clist->focus_row = row;
  toggle_focus_rect(clist);
}

// ---------------------------------------------------------------------------
// The selection list

// Links an element of a list kept with its tail in front of `before`
// (NULL: at the end).
void link_before(IlvoList *&head, IlvoList *&tail, IlvoList *link, IlvoList *before) {
  // Both neighbours are read before either is patched. In an empty list the tail is null, so the
  // element becomes head and tail at once.
  link->next = before;
  link->prev = before ? before->prev : tail;
  if (link->prev)
    link->prev->next = link;
  else
    head = link;
  if (before)
    before->prev = link;
  else
    tail = link;
}

// The elements hold row indexes, not records, so freeing the list elements is enough.
void free_undo_lists(RuxCList *clist) {
  ilvo_list_free(clist->undo_selected);
  ilvo_list_free(clist->undo_unselected);
  clist->undo_selected = nullptr;
  clist->undo_unselected = nullptr;
}

// Appends through selection_tail, so adding to a long selection does not walk it. The tail must
// therefore be kept right wherever the selection changes.
void append_selected(RuxCList *clist, ilvoint row) {
  IlvoList *link = ilvo_list_alloc();
  link->data = ILVO_INT_TO_POINTER(row);
  link_before(clist->selection, clist->selection_tail, link, nullptr);
}

void unlink_selected(RuxCList *clist, IlvoList *link) {
  // The tail is moved back first, while the element still knows its predecessor.
  if (link == clist->selection_tail) clist->selection_tail = link->prev;
  clist->selection = ilvo_list_remove_link(clist->selection, link);
  ilvo_list_free_1(link);
}

// The default search walks the selection. It has no use for the row's element, but the slot passes
// it so that an override can use it.
IlvoList *real_find_selected(RuxCList *clist, ilvoint row, IlvoList *) {
  return row_in_list(clist, row) ? ilvo_list_find(clist->selection, ILVO_INT_TO_POINTER(row))
                                 : nullptr;
}

// Answers whether rows are in the committed selection.  With the default
// search it marks the selection once, so a range of n rows costs n steps
// rather than n searches of the selection.
class SelectedRows {
 public:
  explicit SelectedRows(RuxCList *clist) : clist_(clist) {
    // A class with its own search may define membership differently, so the marks are not used for
    // it and contains asks the class for each row.
    if (class_of(clist)->find_selected != real_find_selected) return;
    marks_.assign(size_t(std::max(clist->rows, 0)), false);
    // The marks are a snapshot of the selection at this moment. Later changes do not show, so an
    // object is made just before the walk that needs it.
    for (IlvoList *link = clist->selection; link; link = link->next)
      if (row_in_list(clist, index_of(link))) marks_[size_t(index_of(link))] = true;
    marked_ = true;
  }
  // Takes the element as well as the index because an overriding search may want it; with marks,
  // the index alone decides.
  bool contains(ilvoint row, IlvoList *row_link) const {
    if (marked_) return row_in_list(clist_, row) && marks_[size_t(row)];
    return class_of(clist_)->find_selected(clist_, row, row_link) != nullptr;
  }

 private:
  RuxCList *clist_;
  std::vector<bool> marks_;
  bool marked_ = false;
};

// Releases the pointer grab and the auto-scroll timers of a mouse
// selection.
void release_grab_and_timers(RuxCList *clist) {
  // Called wherever a mouse selection ends or is broken off. It does nothing when no grab is held
  // and no timer runs, so it can be called without checking.
  RuxWidget *widget = as_widget(clist);
  if (RUX_WIDGET_HAS_GRAB(widget)) {
    rux_grab_remove(widget);
    // The server grab may have ended already, so it is released only if it is still there.
    if (nox_pointer_is_grabbed()) nox_pointer_ungrab(0);
  }
  if (clist->hscroll_timer) {
    rux_timeout_remove(clist->hscroll_timer);
    // Zero means no timer runs, which clist_motion tests before it starts one.
    clist->hscroll_timer = 0;
  }
  if (clist->vscroll_timer) {
    rux_timeout_remove(clist->vscroll_timer);
    clist->vscroll_timer = 0;
  }
}

// The change itself is made by the class handler, by default real_select_row. The signal runs it
// first, so the application's handlers find the row already selected.
void emit_select(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *event) {
  rux_signal_emit(as_object(clist), clist_signals[SELECT_ROW], row, column, event);
}
void emit_unselect(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *event) {
  rux_signal_emit(as_object(clist), clist_signals[UNSELECT_ROW], row, column, event);
}

// Keeps the selection, the focus row and the undo state right after a row
// was inserted (delta +1) or removed (delta -1) at the index.
void shift_selection(RuxCList *clist, ilvoint row, ilvoint delta) {
  // A focus row at or after an inserted row moves down with its row. When the focus row itself is
  // removed, its index stays and now names the row that followed; if there is none, it is cut back
  // to the last row.
  if (clist->focus_row >= row) {
    if (delta > 0 || clist->focus_row > row) clist->focus_row += delta;
    if (clist->focus_row == -1 && clist->rows > 0)
      clist->focus_row = 0;
    else if (clist->focus_row >= clist->rows)
      clist->focus_row = clist->rows - 1;
  }
  if (extended(clist) && clist->anchor >= 0) class_of(clist)->resync_selection(clist, nullptr);
  // The undo lists hold row indexes that no longer fit, so the last selection change cannot be
  // undone after rows come or go.
  free_undo_lists(clist);
  clist->anchor = -1;
  clist->drag_pos = -1;
  clist->undo_focus = clist->focus_row;
  // Selected rows from the changed index on get their new index. real_remove_row has already
  // unselected the removed row, so its own index is no longer in the list.
  for (IlvoList *link = clist->selection; link; link = link->next)
    if (index_of(link) >= row) link->data = ILVO_INT_TO_POINTER(index_of(link) + delta);
}

// ---------------------------------------------------------------------------
// Cells

RuxStyle *cell_style(RuxCList *clist, RuxCListRow *clist_row, ilvoint column) {
  // The nearest style wins: the cell's, then the row's, then the widget's. Measuring and drawing
  // both use this, so they agree on the font.
  if (RuxStyle *style = clist_row->cells[column].style) return style;
  if (clist_row->style) return clist_row->style;
  return as_widget(clist)->style;
}

// Releases the list's reference on a cell or row style.
void release_style(RuxCList *clist, RuxStyle *style) {
  if (!style) return;
  // Detaching undoes the attaching done by adopt_style or attach_row_styles, which happens just
  // while the list is realized.
  if (RUX_WIDGET_REALIZED(as_widget(clist))) rux_style_detach(style);
  rux_style_unref(style);
}

// Takes a reference on a new cell or row style, attached while realized.
RuxStyle *adopt_style(RuxCList *clist, RuxStyle *style) {
  // The caller must store the returned pointer and not the one it passed in, because attaching can
  // answer with a different style.
  if (!style) return nullptr;
  rux_style_ref(style);
  if (RUX_WIDGET_REALIZED(as_widget(clist))) style = rux_style_attach(style, clist->list_window);
  return style;
}

// Asks through the class slot, so a derived class that lays its cells out differently also decides
// their width.
ilvoint cell_width(RuxCList *clist, RuxCListRow *clist_row, ilvoint column) {
  RuxRequisition requisition;
  class_of(clist)->cell_size_request(clist, clist_row, column, &requisition);
  return requisition.width;
}

// The blocking flag is set while many cells change at once, as in real_clear, so that a column is
// not measured again for each of them.
bool may_auto_resize(RuxCList *clist, ilvoint column) {
  return clist->column_info[column].auto_resize &&
         !has_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
}

// Fits an automatic-width column after one of its cells changed from
// old_width to its present size (no row: the column lost a cell).
void column_auto_resize(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                        ilvoint old_width) {
  if (!may_auto_resize(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  ilvoint width = clist_row ? cell_width(clist, clist_row, column) : 0;
  // A cell wider than the column settles it at once: nothing else needs measuring.
  if (width > info.width) {
    rux_clist_set_column_width(clist, column, width);
    return;
  }
  // Nothing to do if the cell did not shrink, or if it was not the one that set the column's
  // width.
  if (width >= old_width || old_width != info.width) return;
  // The widest cell shrank: look for the new widest.
  width = title_width(clist, column);
  // The walk stops as soon as another cell is found to need the present width. Example: the column
  // is 80, the cell shrinks from 80 to 50, the title needs 40 and the widest other cell 65, so the
  // column becomes 65.
  for (IlvoList *link = clist->row_list; link; link = link->next) {
    width = std::max(width, cell_width(clist, row_of(link), column));
    if (width == info.width) return;
  }
  // min_width is -1 when no minimum was set, so the maximum leaves the width alone then.
  if (width < info.width)
    rux_clist_set_column_width(clist, column, std::max(width, info.min_width));
}

// Replaces the contents of a cell. Text is copied, but a pixmap and its mask are taken over with
// the caller's references; set_contents takes those references before it calls.
void real_set_cell_contents(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                            RuxCellType type, const ilvochar *text, ilvouint8 spacing,
                            NoxPixmap *pixmap, NoxBitmap *mask) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  ilvo_return_if_fail(clist_row != NULL);
  bool fit = may_auto_resize(clist, column);
  // Measured before the old contents are released, since column_auto_resize needs to know whether
  // this cell was the widest.
  ilvoint old_width = fit ? cell_width(clist, clist_row, column) : 0;

  RuxCell &cell = clist_row->cells[column];
  // Releases what the old type owned. The union has to be read by the cell's present type, before
  // that is changed.
  switch (cell.type) {
    case RUX_CELL_TEXT: ilvo_free(cell.contents.text); break;
    case RUX_CELL_PIXMAP:
      nox_pixmap_unref(cell.contents.pixmap.pixmap);
      if (cell.contents.pixmap.mask) nox_bitmap_unref(cell.contents.pixmap.mask);
      break;
    case RUX_CELL_PIXTEXT:
      ilvo_free(cell.contents.pixtext.text);
      nox_pixmap_unref(cell.contents.pixtext.pixmap);
      if (cell.contents.pixtext.mask) nox_bitmap_unref(cell.contents.pixtext.mask);
      break;
    default: break;
  }
  // The cell is made a valid empty cell first. If the new contents lack a needed part, such as
  // null text for a text cell, it simply stays empty.
  cell.type = RUX_CELL_EMPTY;
  std::memset(&cell.contents, 0, sizeof cell.contents);

  switch (type) {
    case RUX_CELL_TEXT:
      if (text) {
        cell.type = RUX_CELL_TEXT;
        cell.contents.text = ilvo_strdup(text);
      }
      break;
    case RUX_CELL_PIXMAP:
      if (pixmap) {
        cell.type = RUX_CELL_PIXMAP;
        cell.contents.pixmap.pixmap = pixmap;
        cell.contents.pixmap.mask = mask;
      }
      break;
    case RUX_CELL_PIXTEXT:
      if (text && pixmap) {
        cell.type = RUX_CELL_PIXTEXT;
        cell.contents.pixtext.text = ilvo_strdup(text);
        cell.contents.pixtext.spacing = spacing;
        cell.contents.pixtext.pixmap = pixmap;
        cell.contents.pixtext.mask = mask;
      }
      break;
    default: break;
  }
  if (fit) column_auto_resize(clist, clist_row, column, old_width);
}

// The size of the contents alone, without the column's padding. An empty cell asks for nothing but
// its shift.
void real_cell_size_request(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                            RuxRequisition *requisition) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  ilvo_return_if_fail(requisition != NULL);
  RuxStyle *style = cell_style(clist, clist_row, column);
  NoxFont *font = style->font;
  const RuxCell &cell = clist_row->cells[column];
  ilvoint width = 0, height = 0;
  ilvoint pixmap_width = 0, pixmap_height = 0;
  switch (cell.type) {
    case RUX_CELL_TEXT:
      width = nox_string_width(font, cell.contents.text);
      height = font->ascent + font->descent;
      break;
    case RUX_CELL_PIXMAP:
      nox_window_get_size(cell.contents.pixmap.pixmap, &pixmap_width, &pixmap_height);
      width = pixmap_width;
      height = pixmap_height;
      break;
    case RUX_CELL_PIXTEXT:
      nox_window_get_size(cell.contents.pixtext.pixmap, &pixmap_width, &pixmap_height);
      // A 16-pixel pixmap, spacing 4 and 50 pixels of text make 70; a horizontal shift of 2 added
      // below makes 72.
      width = pixmap_width + cell.contents.pixtext.spacing +
              nox_string_width(font, cell.contents.pixtext.text);
      height = std::max(pixmap_height, font->ascent + font->descent);
      break;
    default: break;
  }
  // The shift set by rux_clist_set_shift counts as part of the size, so a shifted cell still fits
  // an automatic column.
  requisition->width = ilvoint16(width + cell.horizontal);
  requisition->height = ilvoint16(height + cell.vertical);
}

// ---------------------------------------------------------------------------
// Rows

RuxCListRow *new_row(RuxCList *clist) {
  // Both blocks come zeroed, so style, data and destroy start out null. The cell block was sized
  // for the column count when the list was constructed, which is why that count stays fixed.
  auto *clist_row = static_cast<RuxCListRow *>(ilvo_mem_chunk_alloc0(clist->row_chunk));
  clist_row->cells = static_cast<RuxCell *>(ilvo_mem_chunk_alloc0(clist->cell_chunk));
  for (ilvoint i = 0; i < clist->columns; i++) clist_row->cells[i].type = RUX_CELL_EMPTY;
  clist_row->state = RUX_STATE_NORMAL;
  clist_row->selectable = TRUE;
  return clist_row;
}

// Frees a row that has already been taken out of row_list. That order matters: emptying a cell may
// refit its column, and the search for the widest cell must not meet this row.
void delete_row(RuxCList *clist, RuxCListRow *clist_row) {
  for (ilvoint i = 0; i < clist->columns; i++) {
    // Emptying the cells through the class slot releases their text and pixmaps.
    class_of(clist)->set_cell_contents(clist, clist_row, i, RUX_CELL_EMPTY, nullptr, 0, nullptr,
                                       nullptr);
    release_style(clist, clist_row->cells[i].style);
    clist_row->cells[i].style = nullptr;
  }
  release_style(clist, clist_row->style);
  clist_row->style = nullptr;
  // The application's data is released after the cells and styles, while the row record still
  // exists.
  if (clist_row->destroy) clist_row->destroy(clist_row->data);
  ilvo_mem_chunk_free(clist->cell_chunk, clist_row->cells);
  ilvo_mem_chunk_free(clist->row_chunk, clist_row);
}

ilvoint sorted_position(RuxCList *clist, RuxCListRow *clist_row);

// Links a new element holding the row before `before` (NULL: at the end).
void link_row(RuxCList *clist, RuxCListRow *clist_row, IlvoList *before) {
  // Touches neither the row count nor the cursor; the caller brings both up to date.
  IlvoList *link = ilvo_list_alloc();
  link->data = clist_row;
  link_before(clist->row_list, clist->row_list_tail, link, before);
}

// Takes the element out but does not free it, because real_row_move links the same one in again.
// Count and cursor are left to the caller.
void unlink_row(RuxCList *clist, IlvoList *link) {
  if (link == clist->row_list) clist->row_list = link->next;
  if (link == clist->row_list_tail) clist->row_list_tail = link->prev;
  if (link->prev) link->prev->next = link->next;
  if (link->next) link->next->prev = link->prev;
  link->next = link->prev = nullptr;
}

ilvoint real_insert_row(RuxCList *clist, ilvoint row, ilvochar *text[]) {
  ilvo_return_val_if_fail(clist != NULL, -1);
  ilvo_return_val_if_fail(RUX_IS_CLIST (clist), -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  // The row count itself is a valid index here and means appending.
  if (row < 0 || row > clist->rows) return -1;

  RuxCListRow *clist_row = new_row(clist);
  // The array must have an entry for each column; a null entry leaves its cell empty.
  for (ilvoint i = 0; i < clist->columns; i++)
    if (text[i])
      class_of(clist)->set_cell_contents(clist, clist_row, i, RUX_CELL_TEXT, text[i], 0, nullptr,
                                         nullptr);
  if (!clist->rows) {
    row = 0;
    link_row(clist, clist_row, nullptr);
  } else {
    // While the list keeps itself sorted, the row asked for is ignored and the comparison decides.
    // The index returned tells where the row went.
    if (has_flag(clist, RUX_CLIST_AUTO_SORT)) row = sorted_position(clist, clist_row);
    // An append moves no other row, so the cursor can stay. Inserting further up gives the later
    // elements new indexes, and the lookup has just placed the cursor on one of them, so it is
    // forgotten.
    if (row == clist->rows) {
      link_row(clist, clist_row, nullptr);
    } else {
      link_row(clist, clist_row, rux_clist_row_link(clist, row));
      rux_clist_forget_row_link(clist);
    }
  }
  clist->rows++;
  // A row inserted above the visible part would push the visible rows down. With pitch 16 and
  // voffset -160 the first row in view is 10; inserting at 4 makes voffset -176, so the same rows
  // stay on screen.
  if (clist->row_height && row < (0 - clist->voffset) / pitch(clist))
    clist->voffset -= pitch(clist);

  // Comes after the count has gone up, because shift_selection checks the focus row against the
  // new count.
  shift_selection(clist, row, 1);
  // The first row gets the focus row, and in browse mode it is selected too, since that mode keeps
  // a row selected.
  if (clist->rows == 1) {
    clist->focus_row = 0;
    if (clist->selection_mode == RUX_SELECTION_BROWSE) rux_clist_select_row(clist, 0, -1);
  }
  if (!frozen(clist)) {
    // The adjustments learn the new height even if the row is out of sight, so the scrollbar stays
    // right.
    adjust_adjustments(clist, false);
    if (rux_clist_row_is_visible(clist, row) != RUX_VISIBILITY_NONE) draw_rows(clist, nullptr);
  }
  return row;
}

void real_remove_row(RuxCList *clist, ilvoint row) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // A row outside the list is no fault of the list's: nothing to remove.
  if (!row_in_list(clist, row)) return;
  // Asked now, because after the removal the index names a different row.
  bool was_visible = rux_clist_row_is_visible(clist, row) != RUX_VISIBILITY_NONE;
  IlvoList *link = rux_clist_row_link(clist, row);
  RuxCListRow *clist_row = row_of(link);
  // The signal goes out while the row is still in the list, so a handler can read its cells and
  // data.
  if (clist_row->state == RUX_STATE_SELECTED) emit_unselect(clist, row, -1, nullptr);

  clist->rows--;
  unlink_row(clist, link);
  ilvo_list_free_1(link);
  rux_clist_forget_row_link(clist);
  // The reverse of the shift on insertion: removing a row above the visible part pulls voffset
  // back by one pitch, so that the visible rows do not move.
  if (clist->row_height && row < (0 - clist->voffset) / pitch(clist))
    clist->voffset += pitch(clist);

  shift_selection(clist, row, -1);
  // Browse mode keeps one row selected, so the row that now has the focus takes over from a
  // removed selection.
  if (clist->selection_mode == RUX_SELECTION_BROWSE && !clist->selection &&
      clist->focus_row >= 0)
    emit_select(clist, clist->focus_row, -1, nullptr);
  // The record is freed once the list is consistent again, so the application's destroy function
  // can look at the list.
  delete_row(clist, clist_row);

  if (!frozen(clist)) {
    adjust_adjustments(clist, false);
    if (was_visible) draw_rows(clist, nullptr);
  }
}

void real_clear(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // The selection is dropped as a whole; no "unselect_row" is sent for its rows.
  ilvo_list_free(clist->selection);
  clist->selection = nullptr;
  clist->selection_tail = nullptr;
  free_undo_lists(clist);
  clist->voffset = 0;
  clist->focus_row = -1;
  clist->anchor = -1;
  clist->undo_focus = -1;
  clist->drag_pos = -1;
  clist->anchor_state = RUX_STATE_SELECTED;

  // Each emptied cell would otherwise refit its column. The columns are fitted once below instead.
  set_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
  // The rows are detached before they are freed, so a destroy function that looks at the list
  // finds it empty and not half gone.
  IlvoList *rows = clist->row_list;
  clist->row_list = nullptr;
  clist->row_list_tail = nullptr;
  clist->rows = 0;
  rux_clist_forget_row_link(clist);
  for (IlvoList *link = rows; link; link = link->next) delete_row(clist, row_of(link));
  ilvo_list_free(rows);
  unset_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);

  for (ilvoint i = 0; i < clist->columns; i++)
    if (clist->column_info[i].auto_resize)
      rux_clist_set_column_width(clist, i, title_width(clist, i));

  // A scrolled list goes back to the top and redraws in place. Without a vertical adjustment the
  // list's own height follows its rows, so it has to ask for a new size.
  if (clist->vadjustment) {
    rux_adjustment_set_value(clist->vadjustment, 0.0);
    if (!frozen(clist)) class_of(clist)->refresh(clist);
  } else {
    rux_widget_queue_resize(as_widget(clist));
  }
}

void real_row_move(RuxCList *clist, ilvoint source_row, ilvoint dest_row) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // rux_clist_row_move makes the same checks, but the signal can also be emitted directly, so they
  // are repeated here.
  if (has_flag(clist, RUX_CLIST_AUTO_SORT) || source_row == dest_row ||
      !row_in_list(clist, source_row) || !row_in_list(clist, dest_row))
    return;
  rux_clist_freeze(clist);
  IlvoList *link = rux_clist_row_link(clist, source_row);
  unlink_row(clist, link);
  rux_clist_forget_row_link(clist);
  // The count goes down for a moment so that lookups fit the shortened list. Moving row 0 of A B C
  // D to 2: the list is B C D, A goes in before index 2, and B C A D has it at 2. A destination
  // equal to the shortened count means the end.
  clist->rows--;
  link_before(clist->row_list, clist->row_list_tail, link,
              dest_row == clist->rows ? nullptr : rux_clist_row_link(clist, dest_row));
  rux_clist_forget_row_link(clist);
  clist->rows++;

  ilvoint first = std::min(source_row, dest_row), last = std::max(source_row, dest_row);
  // Rows between the two places close the gap: they move down one when the row travels up, and up
  // one when it travels down.
  ilvoint d = dest_row < source_row ? 1 : -1;
  // Maps an old index to the new one. With source 0 and destination 2, 0 becomes 2, 1 becomes 0
  // and 2 becomes 1. Indexes outside the span, -1 among them, stay as they are.
  auto moved = [&](ilvoint row) {
    if (row == source_row) return dest_row;
    if (row >= first && row <= last) return row + d;
    return row;
  };
  for (IlvoList *sel = clist->selection; sel; sel = sel->next)
    sel->data = ILVO_INT_TO_POINTER(moved(index_of(sel)));
  // The focus stays with its row and not with its index.
  clist->focus_row = moved(clist->focus_row);
  rux_clist_thaw(clist);
}

}  // namespace

// ---------------------------------------------------------------------------
// Columns and title buttons

#define RETURN_IF_NOT_CLIST(clist)     \
  ilvo_return_if_fail(clist != NULL); \
  ilvo_return_if_fail(RUX_IS_CLIST (clist))
#define RETURN_VAL_IF_NOT_CLIST(clist, val)     \
  ilvo_return_val_if_fail(clist != NULL, val); \
  ilvo_return_val_if_fail(RUX_IS_CLIST (clist), val)

namespace {

void column_button_clicked(RuxWidget *button, ilvopointer data) {
  RuxCList *clist = as_clist(data);
  // The button does not carry its column, so the column is looked up by the button.
  ilvoint column = 0;
  while (column < clist->columns && clist->column_info[column].button != button) column++;
  rux_signal_emit(as_object(clist), clist_signals[CLICK_COLUMN], column);
}

// A passive title swallows the pointer but lets keys through.
ilvoint passive_title_filter(RuxWidget *, NoxEvent *event, ilvopointer) {
  ilvo_return_val_if_fail(event != NULL, FALSE);
  switch (event->type) {
    case NOX_MOTION_NOTIFY:
    case NOX_BUTTON_PRESS:
    case NOX_2BUTTON_PRESS:
    case NOX_3BUTTON_PRESS:
    case NOX_BUTTON_RELEASE:
    case NOX_ENTER_NOTIFY:
    case NOX_LEAVE_NOTIFY: return TRUE;
    default: return FALSE;
  }
}

// The button is created between push and pop so that it is marked as an internal part of the list;
// the pop follows at once, so widgets made later are not marked.
void create_title_button(RuxCList *clist, ilvoint column) {
  rux_widget_push_composite_child();
  RuxWidget *button = rux_button_new();
  rux_widget_pop_composite_child();
  clist->column_info[column].button = button;
  // On an unrealized list there is no title window yet; clist_realize then gives its buttons their
  // parent window.
  if (RUX_WIDGET_REALIZED(as_widget(clist)) && clist->title_window)
    rux_widget_set_parent_window(button, clist->title_window);
  rux_widget_set_parent(button, as_widget(clist));
  rux_signal_connect(as_object(button), "clicked", RUX_SIGNAL_FUNC(column_button_clicked), clist);
  rux_widget_show(button);
}

ilvofloat justification_xalign(RuxJustification justification) {
  switch (justification) {
    case RUX_JUSTIFY_LEFT: return 0.0f;
    case RUX_JUSTIFY_RIGHT: return 1.0f;
    default: return 0.5f;
  }
}

void remove_button_child(RuxWidget *button) {
  if (RuxWidget *child = reinterpret_cast<RuxBin *>(button)->child)
    rux_container_remove(RUX_CONTAINER(button), child);
}

void size_allocate_title_buttons(RuxCList *clist);

// Places the columns in the row area.  With raise, automatic widths grow
// to a title button that became wider.
void size_allocate_columns(RuxCList *clist, bool raise) {
  ilvoint last = last_visible_column(clist);
  if (last < 0) return;
  // x is the left edge of the next column's text. Columns of widths 50 and 60 get the left edges 4
  // and 61, since 7 pixels of padding lie between them.
  ilvoint x = COLUMN_INSET + CELL_SPACING;
  for (ilvoint i = 0; i <= last; i++) {
    RuxCListColumn &info = clist->column_info[i];
    if (!info.visible) continue;
    info.area.x = ilvoint16(x);
    if (info.width_set) {
      // Setting the width emits "resize_column", and its default handler comes back here with
      // raise false. That is what ends the recursion.
      if (raise && titles_shown(clist) && info.auto_resize && info.button) {
        ilvoint wanted = button_request_width(info.button) - COLUMN_PADDING;
        if (wanted > info.width) rux_clist_set_column_width(clist, i, wanted);
      }
      info.area.width = ilvouint16(info.width);
      x += info.width + COLUMN_PADDING;
    } else if (titles_shown(clist) && info.button) {
      ilvoint width = button_request_width(info.button);
      info.area.width = ilvouint16(std::max(0, width - COLUMN_PADDING));
      x += width;
    }
  }
  // The last visible column fills the rest of the window. With widths 50 and 60, x ends at 128; in
  // a window 200 wide, grow is 75 and the last area becomes 135. info.width keeps the 60, so the
  // stretch is not taken for a chosen width.
  ilvoint grow = clist->list_window_width - (x - COLUMN_INSET);
  if (grow >= 0) {
    NoxRectangle &area = clist->column_info[last].area;
    area.width = ilvouint16(area.width + grow);
  }
}

ilvoint columns_request_width(RuxCList *clist) {
  // Adds up the set widths and not the areas, because the last area may be stretched and the list
  // would then keep asking for its present size.
  ilvoint width = CELL_SPACING;
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxCListColumn &info = clist->column_info[i];
    if (!info.visible) continue;
    if (info.width_set)
      width += info.width + COLUMN_PADDING;
    else if (titles_shown(clist) && info.button)
      width += button_request_width(info.button);
  }
  return width;
}

void place_resize_window(RuxCList *clist, ilvoint column, ilvoint x) {
  NoxWindow *handle = clist->column_info[column].resize_window;
  // Handles exist just while the list is realized, so a null one is skipped.
  if (!handle) return;
  nox_window_show(handle);
  nox_window_move_resize(handle, x - DRAG_WIDTH / 2, 0, DRAG_WIDTH,
                         std::max<ilvoint>(1, clist->title_area.height));
}

void hide_resize_window(RuxCList *clist, ilvoint column) {
  if (NoxWindow *handle = clist->column_info[column].resize_window) nox_window_hide(handle);
}

// Title buttons cover their column and every following column that has
// no button; a resize handle sits on the right edge of each group.
void size_allocate_title_buttons(RuxCList *clist) {
  if (!RUX_WIDGET_REALIZED(as_widget(clist))) return;
  // allocation.x starts at hoffset, so the buttons follow the horizontal scrolling of the cells
  // below them.
  RuxAllocation allocation = {ilvoint16(clist->hoffset), 0, 0,
                              ilvouint16(clist->title_area.height)};
  // head is the column whose button covers the group being measured, and width adds up the group
  // so far.
  ilvoint head = 0;
  ilvoint last = last_visible_column(clist);
  if (last < 0) return;
  ilvoint width = 0;
  for (ilvoint i = 0; i < last; i++) {
    RuxCListColumn &info = clist->column_info[i];
    if (!info.visible) {
      hide_resize_window(clist, i);
      head = i + 1;
      continue;
    }
    width += info.area.width + COLUMN_PADDING;
    // A button on the next column closes the group. With widths 50, 60 and 70 and buttons on
    // columns 0 and 2, the first button is 57 + 67 = 124 wide.
    if (clist->column_info[i + 1].button) {
      allocation.width = ilvouint16(width);
      if (RuxWidget *button = clist->column_info[head].button)
        rux_widget_size_allocate(button, &allocation);
      allocation.x = ilvoint16(allocation.x + width);
      width = 0;
      if (clist->column_info[head].resizeable)
        place_resize_window(clist, head, allocation.x);
      else
        hide_resize_window(clist, head);
      head = i + 1;
    } else {
      hide_resize_window(clist, i);
    }
  }
  // The last group also covers the closing spacing line, hence the extra pixel.
  width += clist->column_info[last].area.width + COLUMN_PADDING + 1;
  allocation.width = ilvouint16(width);
  if (RuxWidget *button = clist->column_info[head].button)
    rux_widget_size_allocate(button, &allocation);
  if (clist->column_info[head].resizeable) {
    allocation.x = ilvoint16(allocation.x + width);
    place_resize_window(clist, head, allocation.x);
  } else {
    hide_resize_window(clist, head);
  }
}

void real_resize_column(RuxCList *clist, ilvoint column, ilvoint width) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  // The minimum is applied first and the maximum after it, so the maximum wins if they conflict.
  // Without limits, a request for 2 becomes COLUMN_MIN_WIDTH, 5.
  width = std::max(width, std::max(COLUMN_MIN_WIDTH, info.min_width));
  if (info.max_width >= 0 && width > info.max_width) width = info.max_width;
  info.width = width;
  // From now on the column keeps this width and no longer takes its button's.
  info.width_set = TRUE;
  // Columns come before title buttons, because the buttons are sized from the column areas. raise
  // is false, since growing columns here could call this handler again.
  size_allocate_columns(clist, false);
  size_allocate_title_buttons(clist);
  if (!frozen(clist)) class_of(clist)->refresh(clist);
}

// XOR drawing: the same call draws the line and, repeated at the same x, erases it. Before
// resize_line_x changes, the line has to be erased. It goes on the widget's window and crosses
// both the titles and the rows.
void draw_resize_line(RuxCList *clist) {
  RuxWidget *widget = as_widget(clist);
  nox_draw_line(widget->window, clist->xor_gc, clist->resize_line_x, ythickness(clist),
                clist->resize_line_x,
                clist->title_area.height + clist->list_window_height + 1);
}

// xor_gc is shared by the focus rectangle and the resize line. Dashes mark add mode; a resize
// switches to solid lines and back again.
void set_dashed_lines(RuxCList *clist, bool dashed) {
  if (!clist->xor_gc) return;
  if (dashed) {
    ilvochar dashes[] = {4, 4};
    nox_gc_set_line_attributes(clist->xor_gc, 1, NOX_LINE_ON_OFF_DASH, NOX_CAP_NOT_LAST,
                               NOX_JOIN_MITER);
    nox_gc_set_dashes(clist->xor_gc, 0, dashes, 2);
  } else {
    nox_gc_set_line_attributes(clist->xor_gc, 1, NOX_LINE_SOLID, NOX_CAP_NOT_LAST,
                               NOX_JOIN_MITER);
  }
}

// The width the column being resized gets for a pointer at x of the
// widget window; x moves to where the line is drawn, -1 for no line.
ilvoint new_column_width(RuxCList *clist, ilvoint column, ilvoint *x) {
  RuxCListColumn &info = clist->column_info[column];
  ilvoint cx = *x - xthickness(clist);
  // With a frame 2 thick, the text at 4 and a column that is not the last, offset is 4 + 3 + 1 =
  // 8; the pointer at 60 gives cx 58 and width 50.
  ilvoint offset = column_left(clist, column) + COLUMN_INSET +
                   (column != last_visible_column(clist) ? 1 : 0);
  ilvoint width = cx - offset;
  ilvoint least = std::max(COLUMN_MIN_WIDTH, info.min_width);
  if (width < least) {
    width = least;
    // The line stops at the least width even if the pointer goes on, so it shows what will really
    // be set.
    cx = offset + width;
    *x = xthickness(clist) + cx;
  } else if (info.max_width >= COLUMN_MIN_WIDTH && width > info.max_width) {
    width = info.max_width;
    cx = offset + width;
    *x = xthickness(clist) + cx;
  }
  // -1 means that the line would lie outside the row area and is not drawn. The width is still
  // valid.
  if (cx < 0 || cx > clist->list_window_width) *x = -1;
  return width;
}

// The handlers are found by the site data they were connected with. A list that is no drag source
// has no such data, and nothing happens.
void unblock_drag_source(RuxCList *clist) {
  if (ilvopointer site = rux_object_get_data(as_object(clist), site_key))
    rux_signal_handler_unblock_by_data(as_object(clist), site);
}

// Dragging a column edge must not start a drag of the list's contents, so those handlers rest for
// the duration of the resize. Each block needs its matching unblock.
void block_drag_source(RuxCList *clist) {
  if (ilvopointer site = rux_object_get_data(as_object(clist), site_key))
    rux_signal_handler_block_by_data(as_object(clist), site);
}

void real_abort_column_resize(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // Escape emits this signal whether or not a resize is going on.
  if (!has_flag(clist, RUX_CLIST_RESIZING_COLUMN)) return;
  unset_flag(clist, RUX_CLIST_RESIZING_COLUMN);
  unblock_drag_source(clist);
  rux_grab_remove(as_widget(clist));
  nox_pointer_ungrab(0);
  clist->drag_pos = -1;
  // Erases the line if it is on screen. This must happen before the dashes return, since XOR
  // erases a line just when the same pattern is drawn.
  if (clist->resize_line_x >= 0 && clist->resize_line_x <= clist->list_window_width - 1)
    draw_resize_line(clist);
  if (add_mode(clist)) set_dashed_lines(clist, true);
}

}  // namespace

void rux_clist_column_titles_show(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  if (titles_shown(clist)) return;
  set_flag(clist, RUX_CLIST_SHOW_TITLES);
  if (clist->title_window) nox_window_show(clist->title_window);
  // The title height is computed in clist_size_request and is zero while the titles are hidden, so
  // showing or hiding them needs a new size.
  rux_widget_queue_resize(as_widget(clist));
}

void rux_clist_column_titles_hide(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  if (!titles_shown(clist)) return;
  unset_flag(clist, RUX_CLIST_SHOW_TITLES);
  if (clist->title_window) nox_window_hide(clist->title_window);
  rux_widget_queue_resize(as_widget(clist));
}

void rux_clist_column_title_active(RuxCList *clist, ilvoint column) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  // The passive flag keeps exactly one filter connected, however often a title is made passive or
  // active.
  if (!info.button || !info.button_passive) return;
  info.button_passive = FALSE;
  rux_signal_disconnect_by_func(as_object(info.button), RUX_SIGNAL_FUNC(passive_title_filter),
                                nullptr);
  RUX_WIDGET_SET_FLAGS(info.button, RUX_CAN_FOCUS);
  if (RUX_WIDGET_VISIBLE(as_widget(clist))) rux_widget_queue_draw(info.button);
}

void rux_clist_column_title_passive(RuxCList *clist, ilvoint column) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  if (!info.button || info.button_passive) return;
  info.button_passive = TRUE;
  RuxButton *button = reinterpret_cast<RuxButton *>(info.button);
  // The filter connected below swallows the release and leave events, so the button is released
  // and left by hand first. Otherwise it would stay drawn as pressed or lit.
  if (button->button_held) rux_button_released(button);
  if (button->pointer_inside) rux_button_leave(button);
  rux_signal_connect(as_object(info.button), "event", RUX_SIGNAL_FUNC(passive_title_filter),
                     nullptr);
  // A passive title is also passed over when the keyboard focus moves along the titles.
  RUX_WIDGET_UNSET_FLAGS(info.button, RUX_CAN_FOCUS);
  if (RUX_WIDGET_VISIBLE(as_widget(clist))) rux_widget_queue_draw(info.button);
}

void rux_clist_column_titles_active(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  // Does nothing while the titles are hidden; the call for a single column has no such condition.
  if (!titles_shown(clist)) return;
  for (ilvoint i = 0; i < clist->columns; i++) rux_clist_column_title_active(clist, i);
}

void rux_clist_column_titles_passive(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  if (!titles_shown(clist)) return;
  for (ilvoint i = 0; i < clist->columns; i++) rux_clist_column_title_passive(clist, i);
}

// Replaces the title of a column with a text and creates its button if there was none. The list
// keeps its own copy of the string.
void rux_clist_set_column_title(RuxCList *clist, ilvoint column, const ilvochar *title) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  bool created = !info.button;
  if (created) create_title_button(clist, column);
  ilvo_free(info.title);
  info.title = title ? ilvo_strdup(title) : nullptr;
  remove_button_child(info.button);

  // The label sits in an alignment that fills the button, so that the column's justification can
  // move it. A null title leaves the alignment empty.
  RuxWidget *alignment =
      rux_alignment_new(justification_xalign(info.justification), 0.5f, 0.0f, 0.0f);
  if (info.title) {
    rux_widget_push_composite_child();
    RuxWidget *label = rux_label_new(info.title);
    rux_widget_pop_composite_child();
    rux_container_add(RUX_CONTAINER(alignment), label);
    rux_widget_show(label);
  }
  rux_container_add(RUX_CONTAINER(info.button), alignment);
  rux_widget_show(alignment);
  // A new button splits the group that covered its column until now, so the buttons are placed
  // again.
  if (created && RUX_WIDGET_VISIBLE(as_widget(clist))) size_allocate_title_buttons(clist);
}

ilvochar *rux_clist_get_column_title(RuxCList *clist, ilvoint column) {
  RETURN_VAL_IF_NOT_CLIST(clist, nullptr);
  if (!column_in_list(clist, column)) return nullptr;
  // The string belongs to the list and lives until the title is next changed.
  return clist->column_info[column].title;
}

void rux_clist_set_column_widget(RuxCList *clist, ilvoint column, RuxWidget *widget) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  bool created = !info.button;
  if (created) create_title_button(clist, column);
  ilvo_free(info.title);
  // With no title text, rux_clist_get_column_title answers null, and changing the justification
  // leaves the widget where it is.
  info.title = nullptr;
  remove_button_child(info.button);
  if (widget) {
    rux_container_add(RUX_CONTAINER(info.button), widget);
    rux_widget_show(widget);
  }
  if (created && RUX_WIDGET_VISIBLE(as_widget(clist))) size_allocate_title_buttons(clist);
}

RuxWidget *rux_clist_get_column_widget(RuxCList *clist, ilvoint column) {
  RETURN_VAL_IF_NOT_CLIST(clist, nullptr);
  if (!column_in_list(clist, column) || !clist->column_info[column].button) return nullptr;
  // For a title set as text, this is the alignment around the label and not the label.
  return reinterpret_cast<RuxBin *>(clist->column_info[column].button)->child;
}

void rux_clist_set_column_justification(RuxCList *clist, ilvoint column,
                                        RuxJustification justification) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  info.justification = justification;
  // Only a text title is moved; a widget the application put into the button is left alone.
  if (info.title && info.button) {
    if (RuxWidget *alignment = reinterpret_cast<RuxBin *>(info.button)->child)
      if (RUX_IS_ALIGNMENT(alignment))
        rux_alignment_set(RUX_ALIGNMENT(alignment), justification_xalign(justification), 0.5f,
                          0.0f, 0.0f);
  }
  if (!frozen(clist)) draw_rows(clist, nullptr);
}

void rux_clist_set_column_visibility(RuxCList *clist, ilvoint column, ilvoboolean visible) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  if (bool(info.visible) == bool(visible)) return;
  // The last visible column cannot be hidden: the request is ignored.
  if (!visible) {
    ilvoint shown = 0;
    for (ilvoint i = 0; i < clist->columns; i++) shown += clist->column_info[i].visible;
    if (shown <= 1) return;
  }
  info.visible = visible ? TRUE : FALSE;
  if (info.button) {
    if (visible)
      rux_widget_show(info.button);
    else
      rux_widget_hide(info.button);
  }
  rux_widget_queue_resize(as_widget(clist));
}

void rux_clist_set_column_resizeable(RuxCList *clist, ilvoint column, ilvoboolean resizeable) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  if (bool(info.resizeable) == bool(resizeable)) return;
  info.resizeable = resizeable ? TRUE : FALSE;
  // A column is either resized by the user or sized automatically. Turning on one of the two turns
  // off the other, here and in rux_clist_set_column_auto_resize.
  if (resizeable) info.auto_resize = FALSE;
  if (RUX_WIDGET_VISIBLE(as_widget(clist))) size_allocate_title_buttons(clist);
}

void rux_clist_set_column_auto_resize(RuxCList *clist, ilvoint column,
                                      ilvoboolean auto_resize) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  if (bool(info.auto_resize) == bool(auto_resize)) return;
  info.auto_resize = auto_resize ? TRUE : FALSE;
  if (auto_resize) {
    info.resizeable = FALSE;
    // The column is fitted to its present contents at once; later changes are followed by
    // column_auto_resize.
    if (!has_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED))
      rux_clist_set_column_width(clist, column, rux_clist_optimal_column_width(clist, column));
  }
  if (RUX_WIDGET_VISIBLE(as_widget(clist))) size_allocate_title_buttons(clist);
}

ilvoint rux_clist_columns_autosize(RuxCList *clist) {
  RETURN_VAL_IF_NOT_CLIST(clist, 0);
  // Frozen so that the rows are drawn once at the end and not after each column.
  rux_clist_freeze(clist);
  ilvoint sum = 0;
  for (ilvoint i = 0; i < clist->columns; i++) {
    rux_clist_set_column_width(clist, i, rux_clist_optimal_column_width(clist, i));
    // The width is read back because the limits may have changed what was asked for. The sum
    // leaves out the padding.
    sum += clist->column_info[i].width;
  }
  rux_clist_thaw(clist);
  return sum;
}

ilvoint rux_clist_optimal_column_width(RuxCList *clist, ilvoint column) {
  RETURN_VAL_IF_NOT_CLIST(clist, 0);
  if (!column_in_list(clist, column)) return 0;
  RuxCListColumn &info = clist->column_info[column];
  // The title counts only while titles are shown. Measuring walks the whole column, one size
  // request per row, so it is costly on a long list.
  ilvoint width = titles_shown(clist) && info.button ? button_request_width(info.button) : 0;
  for (IlvoList *link = clist->row_list; link; link = link->next)
    width = std::max(width, cell_width(clist, row_of(link), column));
  return width;
}

void rux_clist_set_column_width(RuxCList *clist, ilvoint column, ilvoint width) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  // Goes through the signal, so the application hears of changes made by the program as well as by
  // the user. The limits are applied in the class handler.
  rux_signal_emit(as_object(clist), clist_signals[RESIZE_COLUMN], column, width);
}

void rux_clist_set_column_min_width(RuxCList *clist, ilvoint column, ilvoint min_width) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  if (info.min_width == min_width) return;
  // A minimum above the maximum is cut down to it: with a maximum of 40, asking for 60 stores 40.
  // A negative maximum means no limit.
  info.min_width =
      info.max_width >= 0 && info.max_width < min_width ? info.max_width : min_width;
  // Widens the column at once if it is now too narrow.
  if (info.area.width < info.min_width) rux_clist_set_column_width(clist, column, info.min_width);
}

void rux_clist_set_column_max_width(RuxCList *clist, ilvoint column, ilvoint max_width) {
  RETURN_IF_NOT_CLIST(clist);
  if (!column_in_list(clist, column)) return;
  RuxCListColumn &info = clist->column_info[column];
  if (info.max_width == max_width) return;
  // The counterpart: a maximum below the minimum is raised to it, and a negative value removes the
  // limit.
  info.max_width =
      info.min_width >= 0 && max_width >= 0 && info.min_width > max_width ? info.min_width
                                                                          : max_width;
  if (info.max_width >= 0 && info.area.width > info.max_width)
    rux_clist_set_column_width(clist, column, info.max_width);
}

// ---------------------------------------------------------------------------
// Selection
//
// In EXTENDED mode a range is provisional from the moment an anchor is
// set: the rows between anchor and drag_pos show anchor_state while
// `selection` still holds the committed rows (without add mode they wait
// in undo_selected).  resync_selection turns the shown states into
// signals and leaves in the undo lists what an undo reverts.

namespace {

void real_select_row(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *event) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  if (!row_in_list(clist, row)) return;
  // These modes hold at most one row, so the others are unselected first, each with its own
  // signal.
  if (clist->selection_mode == RUX_SELECTION_SINGLE ||
      clist->selection_mode == RUX_SELECTION_BROWSE) {
    bool was_selected = false;
    for (IlvoList *link = clist->selection; link;) {
      ilvoint selected = index_of(link);
      // The next element is read before the signal, because the handler unlinks and frees the
      // present one.
      link = link->next;
      if (selected == row)
        was_selected = true;
      else
        emit_unselect(clist, selected, column, event);
    }
    if (was_selected) return;
  }
  RuxCListRow *clist_row = row_at(clist, row);
  // A row already selected or not selectable is left alone. This keeps a row from being in the
  // selection twice.
  if (clist_row->state != RUX_STATE_NORMAL || !clist_row->selectable) return;
  clist_row->state = RUX_STATE_SELECTED;
  append_selected(clist, row);
  redraw_row(clist, row, clist_row);
}

// Acts only on a row whose state is selected. Code that has previewed a row as normal must set it
// back to selected before it emits the signal, as real_resync_selection does.
void real_unselect_row(RuxCList *clist, ilvoint row, ilvoint, NoxEvent *) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  if (!row_in_list(clist, row)) return;
  RuxCListRow *clist_row = row_at(clist, row);
  if (clist_row->state != RUX_STATE_SELECTED) return;
  clist_row->state = RUX_STATE_NORMAL;
  if (IlvoList *link = ilvo_list_find(clist->selection, ILVO_INT_TO_POINTER(row)))
    unlink_selected(clist, link);
  redraw_row(clist, row, clist_row);
}

void toggle_row(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *event) {
  RuxCListRow *clist_row = row_at(clist, row);
  if (!clist_row) return;
  // In browse mode a selected row cannot be toggled off, as that would leave the list without a
  // selection.
  if (clist->selection_mode != RUX_SELECTION_BROWSE && clist_row->state == RUX_STATE_SELECTED)
    emit_unselect(clist, row, column, event);
  else
    emit_select(clist, row, column, event);
}

// Changes what the row shows, without a signal and without touching the selection;
// real_resync_selection makes it real later. anchor_state takes the new state, so a range started
// on a selected row unselects.
void preview_toggle_row(RuxCList *clist, ilvoint row) {
  RuxCListRow *clist_row = row_at(clist, row);
  if (!clist_row || !clist_row->selectable) return;
  clist_row->state =
      clist_row->state == RUX_STATE_NORMAL ? RUX_STATE_SELECTED : RUX_STATE_NORMAL;
  clist->anchor_state = clist_row->state;
  redraw_row(clist, row, clist_row);
}

// Shows the selection as gone while keeping it to hand: the whole list moves to undo_selected.
// Callers must have freed the undo lists before, since the field is overwritten.
void real_preview_unselect_all(RuxCList *clist, ilvoint row) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  RuxCListRow *kept = row_at(clist, row);
  // The row the new range starts from shows as selected at once, even if it was not before.
  if (kept && kept->state == RUX_STATE_NORMAL && kept->selectable) {
    kept->state = RUX_STATE_SELECTED;
    redraw_row(clist, row, kept);
  }
  clist->undo_selected = clist->selection;
  clist->selection = nullptr;
  clist->selection_tail = nullptr;
  for (IlvoList *link = clist->undo_selected; link; link = link->next) {
    ilvoint selected = index_of(link);
    if (selected == row) continue;
    if (RuxCListRow *clist_row = row_at(clist, selected)) {
      clist_row->state = RUX_STATE_NORMAL;
      redraw_row(clist, selected, clist_row);
    }
  }
}

void set_anchor(RuxCList *clist, bool in_add_mode, ilvoint anchor, ilvoint undo_focus) {
  // A range already under way keeps its anchor.
  if (!extended(clist) || clist->anchor >= 0) return;
  free_undo_lists(clist);
  // In add mode the anchor row is toggled and the other rows stay. Otherwise the range replaces
  // the selection.
  if (in_add_mode) {
    preview_toggle_row(clist, anchor);
  } else {
    class_of(clist)->preview_unselect_all(clist, anchor);
    clist->anchor_state = RUX_STATE_SELECTED;
  }
  clist->anchor = anchor;
  clist->drag_pos = anchor;
  clist->undo_focus = undo_focus;
}

// Scrolls so that the focus row shows while a range grows; answers what
// the caller still needs to redraw.
void follow_focus_row(RuxCList *clist, ilvoint first, ilvoint last) {
  ilvoint top = row_top(clist, clist->focus_row);
  ilvoint bottom = top + clist->row_height;
  // The focus row lies wholly above the window. The range is drawn before scrolling, because a
  // scroll copies the pixels on screen to their new place and would carry the old look along.
  if (bottom <= 0) {
    NoxRectangle area = {0, 0, ilvouint16(clist->list_window_width),
                         ilvouint16(std::max(0, row_top(clist, last) + clist->row_height))};
    draw_rows(clist, &area);
    rux_clist_moveto(clist, clist->focus_row, -1, 0, 0);
  } else if (top >= clist->list_window_height) {
    ilvoint y = std::max(0, row_top(clist, first) - 1);
    NoxRectangle area = {0, ilvoint16(y), ilvouint16(clist->list_window_width),
                         ilvouint16(std::max(0, clist->list_window_height - y))};
    draw_rows(clist, &area);
    rux_clist_moveto(clist, clist->focus_row, -1, 1, 0);
  } else if (top < 0) {
    rux_clist_moveto(clist, clist->focus_row, -1, 0, 0);
  } else if (bottom > clist->list_window_height) {
    rux_clist_moveto(clist, clist->focus_row, -1, 1, 0);
  }
}

// Moves the far end of the provisional range to row: rows the range
// leaves go back to what the committed selection says, rows it gains show
// anchor_state.
void update_extended_selection(RuxCList *clist, ilvoint row) {
  if (!extended(clist) || clist->anchor < 0 || clist->rows == 0) return;
  // Callers may pass a row beyond either end, as real_select_all does with the row count.
  row = std::clamp(row, 0, clist->rows - 1);
  ilvoint a = clist->anchor, d = clist->drag_pos;
  // s1 to e1 are the rows that leave the range and s2 to e2 those that join it; -1 means none. The
  // anchor row is in neither, since it is part of any range.
  ilvoint s1 = -1, e1 = -1, s2 = -1, e2 = -1;
  // Growing away from the anchor: with anchor 5 and far end 8, row 10 adds 9 to 10.
  if (row > d && a <= d) {
    s2 = d + 1, e2 = row;
  } else if (row < d && a >= d) {
    s2 = row, e2 = d - 1;
  } else if (row < d && a < d) {
    if (row < a)
      s1 = a + 1, e1 = d, s2 = row, e2 = a - 1;
    else
      s1 = row + 1, e1 = d;
  } else if (row > d && a > d) {
    if (row > a)
      s1 = d, e1 = a - 1, s2 = a + 1, e2 = row;
    else
      s1 = d, e1 = row - 1;
  }
  clist->drag_pos = row;

  ilvoint band1_y = 0, band1_h = 0, band2_y = 0, band2_h = 0;
  if (s1 >= 0 && s1 <= e1) {
    // Without add mode the selection is empty for now, so rows that leave the range become normal.
    // In add mode they get back the state they had before.
    SelectedRows committed(clist);
    IlvoList *link = rux_clist_row_link(clist, s1);
    for (ilvoint i = s1; i <= e1 && link; i++, link = link->next) {
      RuxCListRow *clist_row = row_of(link);
      if (!clist_row->selectable) continue;
      clist_row->state = committed.contains(i, link) ? RUX_STATE_SELECTED : RUX_STATE_NORMAL;
    }
    follow_focus_row(clist, s1, e1);
    // One pixel up, to take in the spacing line above the first row.
    band1_y = row_top(clist, s1) - 1;
    band1_h = (e1 - s1 + 1) * pitch(clist);
  } else {
    s1 = -1;
  }
  if (s2 >= 0 && s2 <= e2) {
    IlvoList *link = rux_clist_row_link(clist, s2);
    for (ilvoint i = s2; i <= e2 && link; i++, link = link->next) {
      RuxCListRow *clist_row = row_of(link);
      // Rows that cannot be selected keep their state, although the range runs across them.
      if (clist_row->selectable && clist_row->state != clist->anchor_state)
        clist_row->state = clist->anchor_state;
    }
    follow_focus_row(clist, s2, e2);
    band2_y = row_top(clist, s2) - 1;
    band2_h = (e2 - s2 + 1) * pitch(clist);
  } else {
    s2 = -1;
  }
  if (s1 < 0 && s2 < 0) return;
  // A single redraw covers both bands, starting at the upper one.
  ilvoint y = s1 >= 0 && s2 >= 0 ? std::min(band1_y, band2_y) : (s1 >= 0 ? band1_y : band2_y);
  if (y < 0 || y > clist->list_window_height) y = 0;
  ilvoint h = std::min(band1_h + band2_h, clist->list_window_height);
  // The anchor row lies between the two bands, so its pitch is added to join them.
  if (s1 >= 0 && s2 >= 0) h += pitch(clist);
  NoxRectangle area = {0, ilvoint16(y), ilvouint16(clist->list_window_width), ilvouint16(h)};
  draw_rows(clist, &area);
}

void real_resync_selection(RuxCList *clist, NoxEvent *event) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // No anchor means no range is open, so callers need not check first.
  if (clist->anchor < 0) return;
  rux_clist_freeze(clist);
  ilvoint first = std::min(clist->anchor, clist->drag_pos);
  ilvoint last = std::max(clist->anchor, clist->drag_pos);

  // The old selection was set aside by preview_unselect_all. It is put back, so that the signals
  // below run against the real selection and the unselect handlers find their elements.
  if (clist->undo_selected) {
    IlvoList *old_selection = clist->selection;
    clist->selection = clist->undo_selected;
    clist->selection_tail = ilvo_list_last(clist->selection);
    clist->undo_selected = old_selection;
    // A copy is walked because each signal removes an element from the selection itself.
    IlvoList *copy = ilvo_list_copy(clist->selection);
    for (IlvoList *link = copy; link; link = link->next) {
      ilvoint row = index_of(link);
      // Rows inside the range are settled by the walk below, so a row that stays selected gets no
      // signal.
      if (row >= first && row <= last) continue;
      RuxCListRow *clist_row = row_at(clist, row);
      if (!clist_row || !clist_row->selectable) continue;
      // The preview set the row to normal, and real_unselect_row ignores rows that are not
      // selected.
      clist_row->state = RUX_STATE_SELECTED;
      emit_unselect(clist, row, -1, event);
      // Remembers the row, so that an undo can select it again.
      clist->undo_selected = ilvo_list_prepend(clist->undo_selected, ILVO_INT_TO_POINTER(row));
    }
    ilvo_list_free(copy);
  }

  // Taken after the old selection is back in place. Example without add mode: rows 3 and 7
  // selected, new range 2 to 4. Row 7 is unselected, 2 and 4 are selected and 3 is left alone, so
  // an undo selects 7 and unselects 2 and 4.
  SelectedRows committed(clist);
  // The walk goes from the anchor to the far end, so the signals arrive in the order in which the
  // range was drawn out.
  bool ascending = clist->anchor < clist->drag_pos;
  IlvoList *link = rux_clist_row_link(clist, ascending ? first : last);
  // Unselecting a row changes only that row's mark, read just before.
  for (ilvoint step = 0; step <= last - first && link; step++) {
    ilvoint row = ascending ? first + step : last - step;
    RuxCListRow *clist_row = row_of(link);
    bool in_selection = committed.contains(row, link);
    // The walk moves on before a signal is sent for this row.
    link = ascending ? link->next : link->prev;
    if (!clist_row->selectable) continue;
    if (in_selection && clist_row->state == RUX_STATE_NORMAL) {
      clist_row->state = RUX_STATE_SELECTED;
      emit_unselect(clist, row, -1, event);
      clist->undo_selected = ilvo_list_prepend(clist->undo_selected, ILVO_INT_TO_POINTER(row));
    } else if (!in_selection && clist_row->state == RUX_STATE_SELECTED) {
      // Set back to normal because real_select_row accepts normal rows only; the emission below
      // selects it for good.
      clist_row->state = RUX_STATE_NORMAL;
      clist->undo_unselected =
          ilvo_list_prepend(clist->undo_unselected, ILVO_INT_TO_POINTER(row));
    }
  }
  // Rows were put in at the front, so reversing restores the order from the anchor. They are
  // selected after all the unselecting is done.
  clist->undo_unselected = ilvo_list_reverse(clist->undo_unselected);
  for (IlvoList *undo = clist->undo_unselected; undo; undo = undo->next)
    emit_select(clist, index_of(undo), -1, event);
  // Cleared at the end, since the walk needs both ends of the range. The undo lists stay for
  // real_undo_selection.
  clist->anchor = -1;
  clist->drag_pos = -1;
  rux_clist_thaw(clist);
}

void real_select_all(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // A selection under way with the mouse is not disturbed.
  if (has_pointer_grab(clist)) return;
  switch (clist->selection_mode) {
    case RUX_SELECTION_MULTIPLE: {
      ilvoint row = 0;
      for (IlvoList *link = clist->row_list; link; link = link->next, row++)
        if (row_of(link)->state == RUX_STATE_NORMAL) emit_select(clist, row, -1, nullptr);
      break;
    }
    // Treated as a range over the whole list, so that the change can be undone in one step. The
    // present selection is not set aside, so selected rows get no second signal.
    case RUX_SELECTION_EXTENDED:
      free_undo_lists(clist);
      if (clist->rows && row_of(clist->row_list)->state != RUX_STATE_SELECTED)
        preview_toggle_row(clist, 0);
      clist->anchor_state = RUX_STATE_SELECTED;
      clist->anchor = 0;
      clist->drag_pos = 0;
      clist->undo_focus = clist->focus_row;
      update_extended_selection(clist, clist->rows);
      class_of(clist)->resync_selection(clist, nullptr);
      break;
    // Modes that hold at most one row have nothing to do here.
    default: break;
  }
}

void real_unselect_all(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  if (has_pointer_grab(clist)) return;
  // Browse mode must keep a row, so the focus row is selected instead; real_select_row then drops
  // the others.
  if (clist->selection_mode == RUX_SELECTION_BROWSE && clist->focus_row >= 0) {
    emit_select(clist, clist->focus_row, -1, nullptr);
    return;
  }
  if (extended(clist)) {
    free_undo_lists(clist);
    // An open range is given up, so its far end cannot come back with a later key press.
    clist->anchor = -1;
    clist->drag_pos = -1;
    clist->undo_focus = clist->focus_row;
  }
  for (IlvoList *link = clist->selection; link;) {
    ilvoint row = index_of(link);
    // Read before the signal, as its handler frees this element.
    link = link->next;
    emit_unselect(clist, row, -1, nullptr);
  }
}

void scroll_focus_row_into_view(RuxCList *clist) {
  // The bottom edge is tested first: a row cut off there is aligned to the bottom and one cut off
  // above to the top, so the list scrolls as little as possible.
  if (row_top(clist, clist->focus_row) + clist->row_height > clist->list_window_height)
    rux_clist_moveto(clist, clist->focus_row, -1, 1, 0);
  else if (row_top(clist, clist->focus_row) < 0)
    rux_clist_moveto(clist, clist->focus_row, -1, 0, 0);
}

void real_undo_selection(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  if (has_pointer_grab(clist) || !extended(clist)) return;
  // An open range is completed first, and then it is this range that is undone.
  if (clist->anchor >= 0) class_of(clist)->resync_selection(clist, nullptr);
  // With nothing recorded, undoing clears the selection.
  if (!clist->undo_selected && !clist->undo_unselected) {
    rux_clist_unselect_all(clist);
    return;
  }
  // The lists are taken off the widget before signals go out, because handlers may change the
  // selection and free or refill the fields.
  IlvoList *reselect = clist->undo_selected;
  IlvoList *unselect = clist->undo_unselected;
  clist->undo_selected = nullptr;
  clist->undo_unselected = nullptr;
  for (IlvoList *link = reselect; link; link = link->next)
    emit_select(clist, index_of(link), -1, nullptr);
  for (IlvoList *link = unselect; link; link = link->next)
    emit_unselect(clist, index_of(link), -1, nullptr);
  ilvo_list_free(reselect);
  ilvo_list_free(unselect);
  // The focus goes back to where it was before the undone change, unless that row no longer
  // exists.
  if (row_in_list(clist, clist->undo_focus)) set_focus_row(clist, clist->undo_focus);
  clist->undo_focus = -1;
  // Clears whatever the handlers recorded, so an undo cannot itself be undone.
  free_undo_lists(clist);
  scroll_focus_row_into_view(clist);
}

// Moves the focus row as a key asks; the focus rectangle follows.
void move_focus_row(RuxCList *clist, RuxScrollType scroll_type, ilvofloat position) {
  // An empty list has no focus row to move. Otherwise the row stays inside the list in each case
  // below.
  if (clist->rows == 0) return;
  ilvoint row = clist->focus_row;
  switch (scroll_type) {
    case RUX_SCROLL_STEP_BACKWARD:
      if (row > 0) row--;
      break;
    case RUX_SCROLL_STEP_FORWARD:
      if (row < clist->rows - 1) row++;
      break;
    case RUX_SCROLL_PAGE_BACKWARD:
    case RUX_SCROLL_PAGE_FORWARD: {
      // A page is a little less than the window, so that some context remains: with height 160,
      // row height 15 and pitch 16 it is (320 - 15 - 1) / 32 = 9 rows of the ten in view.
      ilvoint page = (2 * clist->list_window_height - clist->row_height - CELL_SPACING) /
                     (2 * pitch(clist));
      if (scroll_type == RUX_SCROLL_PAGE_BACKWARD && row > 0) row = std::max(0, row - page);
      if (scroll_type == RUX_SCROLL_PAGE_FORWARD && row < clist->rows - 1)
        row = std::min(clist->rows - 1, row + page);
      break;
    }
    case RUX_SCROLL_JUMP:
      // position runs from 0 at the first row to 1 at the last: 0.5 in a list of 101 rows gives
      // row 50. Values outside that range are ignored.
      if (position >= 0 && position <= 1) row = ilvoint(position * ilvofloat(clist->rows - 1));
      break;
    default: break;
  }
  set_focus_row(clist, row);
}

void real_toggle_focus_row(RuxCList *clist) {
  if (has_pointer_grab(clist) || !row_in_list(clist, clist->focus_row)) return;
  switch (clist->selection_mode) {
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE: toggle_row(clist, clist->focus_row, 0, nullptr); break;
    // Handled as a range of one row that ends at once, so it sends the same signals and can be
    // undone like a longer one.
    case RUX_SELECTION_EXTENDED:
      // Must come before preview_unselect_all, which stores the old selection in undo_selected.
      free_undo_lists(clist);
      clist->anchor = clist->focus_row;
      clist->drag_pos = clist->focus_row;
      clist->undo_focus = clist->focus_row;
      if (add_mode(clist))
        preview_toggle_row(clist, clist->focus_row);
      else
        class_of(clist)->preview_unselect_all(clist, clist->focus_row);
      class_of(clist)->resync_selection(clist, nullptr);
      break;
    default: break;
  }
}

void real_toggle_add_mode(RuxCList *clist) {
  if (has_pointer_grab(clist) || !extended(clist)) return;
  // The focus rectangle is erased in the old line style and drawn again in the new one. Changing
  // the style first would leave traces of the old rectangle.
  toggle_focus_rect(clist);
  if (!add_mode(clist)) {
    set_flag(clist, RUX_CLIST_ADD_MODE);
    set_dashed_lines(clist, true);
  } else {
    unset_flag(clist, RUX_CLIST_ADD_MODE);
    set_dashed_lines(clist, false);
    // Without add mode a range selects, even if the last one in add mode unselected.
    clist->anchor_state = RUX_STATE_SELECTED;
  }
  toggle_focus_rect(clist);
}

void real_start_selection(RuxCList *clist) {
  if (has_pointer_grab(clist)) return;
  // Opens a range of one row at the focus row; set_anchor ignores the call outside extended mode
  // or while a range is open.
  set_anchor(clist, add_mode(clist), clist->focus_row, clist->focus_row);
}

void real_end_selection(RuxCList *clist) {
  if (nox_pointer_is_grabbed() && RUX_WIDGET_HAS_FOCUS(as_widget(clist))) return;
  // Bound to the release of Shift: the range that grew while the key was down now becomes real.
  if (clist->anchor >= 0) class_of(clist)->resync_selection(clist, nullptr);
}

void real_extend_selection(RuxCList *clist, RuxScrollType scroll_type, ilvofloat position,
                           ilvoboolean auto_start_selection) {
  if (has_pointer_grab(clist) || !extended(clist)) return;
  // Without automatic start, the key extends a range that is already open and does nothing else.
  if (auto_start_selection)
    set_anchor(clist, add_mode(clist), clist->focus_row, clist->focus_row);
  else if (clist->anchor < 0)
    return;
  // The order matters: the focus row moves first, then the list scrolls to it, and then the range
  // is drawn out to it at its final place.
  move_focus_row(clist, scroll_type, position);
  scroll_focus_row_into_view(clist);
  update_extended_selection(clist, clist->focus_row);
}

// Moving back puts the row at the top, moving forward at the bottom, and a jump in the middle.
// scrolls is false for other kinds, when the list must stay as it is.
ilvofloat align_for(RuxScrollType scroll_type, bool *scrolls) {
  *scrolls = true;
  switch (scroll_type) {
    case RUX_SCROLL_STEP_BACKWARD:
    case RUX_SCROLL_PAGE_BACKWARD: return 0.0f;
    case RUX_SCROLL_STEP_FORWARD:
    case RUX_SCROLL_PAGE_FORWARD: return 1.0f;
    case RUX_SCROLL_JUMP: return 0.5f;
    default: *scrolls = false; return 0.0f;
  }
}

void real_scroll_vertical(RuxCList *clist, RuxScrollType scroll_type, ilvofloat position) {
  if (has_pointer_grab(clist)) return;
  // While a range is open the plain movement keys do not move the focus.
  if (extended(clist) && clist->anchor >= 0) return;
  // In these modes the selection follows the focus row, except in add mode, where the focus moves
  // alone.
  if (clist->selection_mode == RUX_SELECTION_BROWSE || extended(clist)) {
    ilvoint old = clist->focus_row;
    move_focus_row(clist, scroll_type, position);
    bool changed = old != clist->focus_row;
    if (changed) {
      if (clist->selection_mode == RUX_SELECTION_BROWSE) {
        emit_unselect(clist, old, -1, nullptr);
      } else if (!add_mode(clist)) {
        rux_clist_unselect_all(clist);
        // Set after the call, because unselecting records the present focus row, which has already
        // moved.
        clist->undo_focus = old;
      }
    }
    bool selects = changed && !(extended(clist) && add_mode(clist));
    bool scrolls;
    ilvofloat align = align_for(scroll_type, &scrolls);
    switch (rux_clist_row_is_visible(clist, clist->focus_row)) {
      case RUX_VISIBILITY_NONE:
        // Out of sight, the row can be selected first without being drawn; the scroll that follows
        // shows it in its new state.
        if (selects) emit_select(clist, clist->focus_row, -1, nullptr);
        if (scrolls) rux_clist_moveto(clist, clist->focus_row, -1, align, 0);
        break;
      case RUX_VISIBILITY_PARTIAL:
        // Partly in sight, the scroll comes first, so that the selected row is drawn once and
        // whole.
        if (scrolls) rux_clist_moveto(clist, clist->focus_row, -1, align, 0);
        if (selects) emit_select(clist, clist->focus_row, -1, nullptr);
        break;
      case RUX_VISIBILITY_FULL:
        if (selects) emit_select(clist, clist->focus_row, -1, nullptr);
        break;
    }
    return;
  }
  // In single and multiple mode the keys move the focus and leave the selection alone.
  move_focus_row(clist, scroll_type, position);
  scroll_focus_row_into_view(clist);
}

}  // namespace

void rux_clist_set_selection_mode(RuxCList *clist, RuxSelectionMode mode) {
  RETURN_IF_NOT_CLIST(clist);
  if (mode == clist->selection_mode) return;
  clist->selection_mode = mode;
  clist->anchor = -1;
  clist->anchor_state = RUX_STATE_SELECTED;
  clist->drag_pos = -1;
  clist->undo_focus = clist->focus_row;
  free_undo_lists(clist);
  // The modes with at most one row give up the old selection. Browse mode keeps the focus row, as
  // real_unselect_all selects it.
  if (mode == RUX_SELECTION_SINGLE || mode == RUX_SELECTION_BROWSE) rux_clist_unselect_all(clist);
}

void rux_clist_select_row(RuxCList *clist, ilvoint row, ilvoint column) {
  RETURN_IF_NOT_CLIST(clist);
  // Column -1 is allowed and means that the row was not chosen through a particular column.
  if (!row_in_list(clist, row) || column < -1 || column >= clist->columns) return;
  emit_select(clist, row, column, nullptr);
}

void rux_clist_unselect_row(RuxCList *clist, ilvoint row, ilvoint column) {
  RETURN_IF_NOT_CLIST(clist);
  if (!row_in_list(clist, row) || column < -1 || column >= clist->columns) return;
  emit_unselect(clist, row, column, nullptr);
}

void rux_clist_select_all(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  // Calls the class slot directly, so handlers connected to the "select_all" signal do not run.
  // rux_clist_unselect_all works alike.
  class_of(clist)->select_all(clist);
}

void rux_clist_unselect_all(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  class_of(clist)->unselect_all(clist);
}

void rux_clist_undo_selection(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  // Does nothing without a recorded change, whereas Escape reaches real_undo_selection directly
  // and then clears the selection.
  if (extended(clist) && (clist->undo_selected || clist->undo_unselected))
    rux_signal_emit(as_object(clist), clist_signals[UNDO_SELECTION]);
}

void rux_clist_set_button_actions(RuxCList *clist, ilvouint button, ilvouint8 button_actions) {
  RETURN_IF_NOT_CLIST(clist);
  // Buttons count from 0 here, while events count from 1; action_of makes the conversion.
  if (button >= 5) return;
  // A press under way was begun under the old action, so it is broken off before the action
  // changes.
  if (nox_pointer_is_grabbed() || RUX_WIDGET_HAS_GRAB(as_widget(clist))) {
    release_grab_and_timers(clist);
    clist->pressed_button = 0;
  }
  if (extended(clist) && clist->anchor >= 0) class_of(clist)->resync_selection(clist, nullptr);
  clist->button_actions[button] = button_actions;
}

// ---------------------------------------------------------------------------
// Windows, size and scrolling

namespace {

// The row height and text baseline follow the font unless the
// application set the height.
void compute_row_height(RuxCList *clist) {
  NoxFont *font = as_widget(clist)->style->font;
  // With ascent 11 and descent 3 the row is 15 high and the baseline lies 12 below its top.
  if (!has_flag(clist, RUX_CLIST_ROW_HEIGHT_SET)) {
    clist->row_height = font->ascent + font->descent + 1;
    clist->text_baseline = font->ascent + 1;
  } else {
    // Centres the text in a height that was set: with height 20, ascent 11 and descent 3 this is
    // 1.5 + 13 = 14.5, cut to 14.
    clist->text_baseline =
        ilvoint(1.5 + (clist->row_height + font->ascent - font->descent - 1) / 2);
  }
}

// Whoever asks for a height beyond what the server's 16-bit geometry can
// hold gets the largest it can.
ilvoint16 clamp_request(ilvoint size) { return ilvoint16(std::min(size, 32767)); }

void clist_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxCList *clist = as_clist(widget);
  // Starts from zero and grows to the tallest button, so it stays zero while the titles are
  // hidden. The allocation and drawing code reads the height from here.
  clist->title_area.height = 0;
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxWidget *button = clist->column_info[i].button;
    if (!button) continue;
    RuxRequisition child;
    // Buttons are asked for their size even while the titles are hidden; just the title height
    // ignores the answer.
    rux_widget_size_request(button, &child);
    if (titles_shown(clist))
      clist->title_area.height = std::max(clist->title_area.height, ilvouint16(child.height));
  }
  ilvoint frame_x = 2 * (border_of(clist) + xthickness(clist));
  ilvoint frame_y = 2 * (border_of(clist) + ythickness(clist));
  requisition->width = clamp_request(frame_x + columns_request_width(clist));
  requisition->height =
      clamp_request(frame_y + clist->title_area.height + list_height(clist));
}

// Divides the allocation into frame, titles and rows. An allocation of 200 by 150 with no border,
// a frame 2 thick and titles 20 high leaves a list window of 196 by 126.
void clist_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxCList *clist = as_clist(widget);
  widget->allocation = *allocation;
  ilvoint bw = border_of(clist);
  bool realized = RUX_WIDGET_REALIZED(widget);
  if (realized)
    nox_window_move_resize(widget->window, allocation->x + bw, allocation->y + bw,
                           allocation->width - 2 * bw, allocation->height - 2 * bw);
  clist->inner_area.x = 0;
  clist->inner_area.y = 0;
  // Sizes are kept at 1 or more, because a window cannot be empty.
  clist->inner_area.width = ilvouint16(std::max(1, allocation->width - 2 * bw));
  clist->inner_area.height = ilvouint16(std::max(1, allocation->height - 2 * bw));

  ilvoint xt = xthickness(clist), yt = ythickness(clist);
  clist->list_window_width = std::max(1, clist->inner_area.width - 2 * xt);
  clist->list_window_height =
      std::max(1, clist->inner_area.height - 2 * yt - clist->title_area.height);
  if (realized)
    nox_window_move_resize(clist->list_window, xt, yt + clist->title_area.height,
                           clist->list_window_width, clist->list_window_height);
  clist->title_area.x = ilvoint16(xt);
  clist->title_area.y = ilvoint16(yt);
  clist->title_area.width = ilvouint16(clist->list_window_width);
  if (realized)
    nox_window_move_resize(clist->title_window, clist->title_area.x, clist->title_area.y,
                           clist->title_area.width, std::max<ilvoint>(1, clist->title_area.height));
  // The order matters: columns may grow to their titles first, the buttons are then sized from the
  // columns, and the adjustments last learn the resulting width. Resizing is blocked, as the list
  // is being given its size at this moment.
  size_allocate_columns(clist, true);
  size_allocate_title_buttons(clist);
  adjust_adjustments(clist, true);
}

// Tells the scrollbars the size of the list and of the window. block_resize keeps a caller that is
// already handling a size, or just redrawing, from asking for another.
void adjust_adjustments(RuxCList *clist, bool block_resize) {
  if (RuxAdjustment *v = clist->vadjustment) {
    v->page_size = ilvofloat(clist->list_window_height);
    v->page_increment = ilvofloat(clist->list_window_height / 2);
    v->step_increment = ilvofloat(clist->row_height);
    v->lower = 0;
    v->upper = ilvofloat(list_height(clist));
    // The view would reach beyond the end after the list shrank or the window grew. With window
    // 100, list 160 and voffset -80 the value goes back to 60. "value_changed" then makes the
    // handler below move the rows.
    if (clist->list_window_height - clist->voffset > list_height(clist)) {
      v->value = ilvofloat(std::max(0, list_height(clist) - clist->list_window_height));
      rux_signal_emit_by_name(as_object(v), "value_changed");
    }
    rux_signal_emit_by_name(as_object(v), "changed");
  }
  if (RuxAdjustment *h = clist->hadjustment) {
    h->page_size = ilvofloat(clist->list_window_width);
    h->page_increment = ilvofloat(clist->list_window_width / 2);
    h->step_increment = 10;
    h->lower = 0;
    h->upper = ilvofloat(list_width(clist));
    // The same correction sideways.
    if (clist->list_window_width - clist->hoffset > list_width(clist)) {
      h->value = ilvofloat(std::max(0, list_width(clist) - clist->list_window_width));
      rux_signal_emit_by_name(as_object(h), "value_changed");
    }
    rux_signal_emit_by_name(as_object(h), "changed");
  }
  // In a direction without an adjustment the list shows all its contents, so a change of size
  // there means asking for a new allocation.
  if (block_resize || (clist->vadjustment && clist->hadjustment)) return;
  RuxWidget *widget = as_widget(clist);
  RuxRequisition requisition;
  rux_widget_size_request(widget, &requisition);
  if ((!clist->hadjustment && requisition.width != widget->allocation.width) ||
      (!clist->vadjustment && requisition.height != widget->allocation.height))
    rux_widget_queue_resize(widget);
}

void real_refresh(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // Nothing is lost while frozen: rux_clist_thaw calls this when the count gets back to zero.
  if (frozen(clist)) return;
  adjust_adjustments(clist, true);
  draw_rows(clist, nullptr);
}

NoxWindow *new_child_window(RuxCList *clist, NoxWindow *parent, const NoxRectangle &place,
                            NoxWindowClass wclass, ilvoint event_mask, NoxCursor *cursor) {
  RuxWidget *widget = as_widget(clist);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = wclass;
  attributes.x = place.x;
  attributes.y = place.y;
  // The places may still be empty before the first allocation, but a window needs at least one
  // pixel each way.
  attributes.width = ilvoint16(std::max<ilvoint>(1, place.width));
  attributes.height = ilvoint16(std::max<ilvoint>(1, place.height));
  attributes.event_mask = event_mask;
  attributes.cursor = cursor;
  ilvoint mask = NOX_WA_X | NOX_WA_Y | (cursor ? NOX_WA_CURSOR : 0);
  // An input-only window has no pixels, so a visual and a colormap would be wrong for it.
  if (wclass == NOX_INPUT_OUTPUT) {
    attributes.visual = rux_widget_get_visual(widget);
    attributes.colormap = rux_widget_get_colormap(widget);
    mask |= NOX_WA_VISUAL | NOX_WA_COLORMAP;
  }
  NoxWindow *window = nox_window_new(parent, &attributes, mask);
  // The user data tells the toolkit which widget gets the window's events.
  nox_window_set_user_data(window, widget);
  return window;
}

// Attaches the row and cell styles to the list window (or detaches them)
// and allocates the rows' own colours.
void attach_row_styles(RuxCList *clist, bool attach) {
  NoxColormap *colormap = rux_widget_get_colormap(as_widget(clist));
  for (IlvoList *link = clist->row_list; link; link = link->next) {
    RuxCListRow *clist_row = row_of(link);
    // Takes the pointer by reference, because attaching may answer with another style that must be
    // stored in its place.
    auto attach_style = [&](RuxStyle *&style) {
      if (!style) return;
      if (attach)
        style = rux_style_attach(style, clist->list_window);
      else
        rux_style_detach(style);
    };
    attach_style(clist_row->style);
    for (ilvoint i = 0; i < clist->columns; i++) attach_style(clist_row->cells[i].style);
    // A colour set before the list was realized has no entry in the colormap yet; set_row_color
    // leaves the allocation to this point.
    if (attach && clist_row->fg_set) nox_color_alloc(colormap, &clist_row->foreground);
    if (attach && clist_row->bg_set) nox_color_alloc(colormap, &clist_row->background);
  }
}

// Creates the windows from the outside in: the widget's window, the title and list windows inside
// it, and the resize handles inside the title window. Graphics contexts and row styles follow,
// since they need those windows.
void clist_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  RuxCList *clist = as_clist(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  ilvoint bw = border_of(clist);
  ilvoint events = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK | NOX_BUTTON_PRESS_MASK |
                   NOX_BUTTON_RELEASE_MASK | NOX_KEY_PRESS_MASK | NOX_KEY_RELEASE_MASK;
  NoxRectangle place = {ilvoint16(widget->allocation.x + bw), ilvoint16(widget->allocation.y + bw),
                        ilvouint16(std::max(1, widget->allocation.width - 2 * bw)),
                        ilvouint16(std::max(1, widget->allocation.height - 2 * bw))};
  widget->window = new_child_window(clist, rux_widget_get_parent_window(widget), place,
                                    NOX_INPUT_OUTPUT, events, nullptr);
  // The style is attached as soon as there is a window; the lines below use its colours for the
  // backgrounds.
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_NORMAL);

  NoxRectangle title_place = clist->title_area;
  clist->title_window = new_child_window(clist, widget->window, title_place, NOX_INPUT_OUTPUT,
                                         events, nullptr);
  rux_style_set_background(widget->style, clist->title_window, RUX_STATE_NORMAL);
  nox_window_show(clist->title_window);
  for (ilvoint i = 0; i < clist->columns; i++)
    if (RuxWidget *button = clist->column_info[i].button)
      rux_widget_set_parent_window(button, clist->title_window);

  NoxRectangle list_place = {
      ilvoint16(clist->inner_area.x + xthickness(clist)),
      ilvoint16(clist->inner_area.y + ythickness(clist) + clist->title_area.height),
      ilvouint16(clist->list_window_width), ilvouint16(clist->list_window_height)};
  clist->list_window =
      new_child_window(clist, widget->window, list_place, NOX_INPUT_OUTPUT, events, nullptr);
  nox_window_set_background(clist->list_window, &widget->style->base[RUX_STATE_NORMAL]);
  nox_window_show(clist->list_window);
  nox_window_get_size(clist->list_window, &clist->list_window_width,
                      &clist->list_window_height);

  clist->resize_cursor = nox_cursor_new(NOX_SB_H_DOUBLE_ARROW);
  ilvoint handle_events = NOX_POINTER_MOTION_MASK | NOX_POINTER_MOTION_HINT_MASK |
                          NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK | NOX_KEY_PRESS_MASK;
  for (ilvoint i = 0; i < clist->columns; i++) {
    // Handles start out tiny; size_allocate_title_buttons below puts them in place or hides them.
    NoxRectangle handle = {0, 0, 1, 1};
    clist->column_info[i].resize_window = new_child_window(
        clist, clist->title_window, handle, NOX_INPUT_ONLY, handle_events, clist->resize_cursor);
  }
  size_allocate_title_buttons(clist);

  clist->fg_gc = nox_gc_new(widget->window);
  clist->bg_gc = nox_gc_new(widget->window);
  // Scrolling copies pixels with this context. Exposures must be on, since wait_for_copy_exposures
  // collects the events they produce.
  nox_gc_set_exposures(clist->fg_gc, TRUE);
  NoxGCValues values = {};
  values.foreground = widget->style->white;
  // XOR lets the focus rectangle, the resize line and the drop mark be erased by drawing them
  // again. Including inferiors lets the resize line cross the child windows.
  values.function = NOX_XOR;
  values.subwindow_mode = NOX_INCLUDE_INFERIORS;
  clist->xor_gc = nox_gc_new_with_values(
      widget->window, &values,
      NoxGCValuesMask(NOX_GC_FOREGROUND | NOX_GC_FUNCTION | NOX_GC_SUBWINDOW));
  if (add_mode(clist)) set_dashed_lines(clist, true);
  // Needs the list window, to which the row and cell styles are attached.
  attach_row_styles(clist, true);
  compute_row_height(clist);
}

void clist_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  RuxCList *clist = as_clist(widget);
  // Drawing is stopped first, because some of the calls below could otherwise redraw into windows
  // that are going away. clist_map lifts the freeze.
  clist->freeze_count++;
  if (RUX_WIDGET_MAPPED(widget)) rux_widget_unmap(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  // Timers that fire after this would act on windows that are gone.
  release_grab_and_timers(clist);
  // The styles stay with their rows and are attached again when the list is next realized.
  if (RUX_WIDGET_REALIZED(widget)) attach_row_styles(clist, false);
  nox_cursor_destroy(clist->resize_cursor);
  nox_gc_unref(clist->xor_gc);
  nox_gc_unref(clist->fg_gc);
  nox_gc_unref(clist->bg_gc);
  clist->resize_cursor = nullptr;
  clist->xor_gc = clist->fg_gc = clist->bg_gc = nullptr;
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxCListColumn &info = clist->column_info[i];
    // The buttons live in the title window, so they give up their windows before it is destroyed.
    if (info.button) rux_widget_unrealize(info.button);
    if (info.resize_window) {
      // The user data is cleared before each window is destroyed, so that an event still on its
      // way does not reach the list.
      nox_window_set_user_data(info.resize_window, nullptr);
      nox_window_destroy(info.resize_window);
      info.resize_window = nullptr;
    }
  }
  nox_window_set_user_data(clist->list_window, nullptr);
  nox_window_destroy(clist->list_window);
  clist->list_window = nullptr;
  nox_window_set_user_data(clist->title_window, nullptr);
  nox_window_destroy(clist->title_window);
  clist->title_window = nullptr;
  if (parent_widget_class()->unrealize) parent_widget_class()->unrealize(widget);
}

void clist_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  RuxCList *clist = as_clist(widget);
  if (RUX_WIDGET_MAPPED(widget)) return;
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  // The buttons are mapped here because the list, as their container, does not report them as
  // ordinary children in clist_forall.
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxWidget *button = clist->column_info[i].button;
    if (button && RUX_WIDGET_VISIBLE(button) && !RUX_WIDGET_MAPPED(button))
      rux_widget_map(button);
  }
  for (ilvoint i = 0; i < clist->columns; i++) {
    NoxWindow *handle = clist->column_info[i].resize_window;
    if (handle && clist->column_info[i].button) {
      // Handles are raised above the buttons they overlap, or the buttons would get the pointer.
      // The call after this loop hides those that do not apply.
      nox_window_raise(handle);
      nox_window_show(handle);
    }
  }
  size_allocate_title_buttons(clist);
  if (titles_shown(clist)) nox_window_show(clist->title_window);
  nox_window_show(clist->list_window);
  // The outer window is shown last, so that its contents appear together with it.
  nox_window_show(widget->window);
  // Set to zero and not counted down, because clist_unmap and clist_unrealize may both have added
  // one.
  clist->freeze_count = 0;
}

void clist_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  RuxCList *clist = as_clist(widget);
  if (!RUX_WIDGET_MAPPED(widget)) return;
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  // A list that disappears during a mouse selection will not see the button release, so the
  // selection is completed here.
  if (has_pointer_grab(clist)) {
    release_grab_and_timers(clist);
    if (extended(clist) && clist->anchor >= 0) class_of(clist)->resync_selection(clist, nullptr);
    clist->pressed_cell.row = clist->pressed_cell.column = -1;
    clist->pressed_button = 0;
    // The grab is already gone, so what is left of a column resize is its flag and the blocked
    // drag source.
    if (has_flag(clist, RUX_CLIST_RESIZING_COLUMN)) {
      unset_flag(clist, RUX_CLIST_RESIZING_COLUMN);
      unblock_drag_source(clist);
    }
  }
  for (ilvoint i = 0; i < clist->columns; i++)
    if (clist->column_info[i].resize_window) nox_window_hide(clist->column_info[i].resize_window);
  nox_window_hide(clist->list_window);
  nox_window_hide(clist->title_window);
  nox_window_hide(widget->window);
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxWidget *button = clist->column_info[i].button;
    if (button && RUX_WIDGET_MAPPED(button)) rux_widget_unmap(button);
  }
  clist->freeze_count++;
}

void clist_style_set(RuxWidget *widget, RuxStyle *previous_style) {
  RuxCList *clist = as_clist(widget);
  if (parent_widget_class()->style_set) parent_widget_class()->style_set(widget, previous_style);
  if (RUX_WIDGET_REALIZED(widget)) {
    rux_style_set_background(widget->style, widget->window, RuxStateType(widget->state));
    rux_style_set_background(widget->style, clist->title_window, RUX_STATE_SELECTED);
    nox_window_set_background(clist->list_window, &widget->style->base[RUX_STATE_NORMAL]);
  }
  // Another font changes the row height, and below it the widths of the automatic columns.
  compute_row_height(clist);
  // Measuring a column walks its rows, so this is left out while automatic widths are blocked.
  if (has_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED)) return;
  for (ilvoint i = 0; i < clist->columns; i++) {
    if (!clist->column_info[i].auto_resize) continue;
    ilvoint width = rux_clist_optimal_column_width(clist, i);
    if (width != clist->column_info[i].width) rux_clist_set_column_width(clist, i, width);
  }
}

// Hands the graphics exposures that a copy produced to the widget, so
// that the parts the copy could not fill are drawn before anything else.
void wait_for_copy_exposures(RuxCList *clist) {
  // The events of one copy count down; count 0 marks the last. Without one waiting, the loop ends
  // at once.
  while (NoxEvent *event = nox_event_get_graphics_expose(clist->list_window)) {
    rux_widget_event(as_widget(clist), event);
    bool last = event->expose.count == 0;
    nox_event_free(event);
    if (last) break;
  }
}

// Moves the rows by copying the part that stays in view and drawing the strip that comes in.
// voffset is the negative of the adjustment's value.
void vadjustment_value_changed(RuxAdjustment *adjustment, ilvopointer data) {
  RuxCList *clist = as_clist(data);
  if (!drawable(clist) || adjustment != clist->vadjustment) return;
  ilvoint value = ilvoint(adjustment->value);
  ilvoint height = clist->list_window_height;
  NoxRectangle area = {0, 0, ilvouint16(clist->list_window_width), 0};
  ilvoint diff;
  // Scrolling down: with height 100, voffset -20 and value 50, diff is 30. The lower 70 pixels
  // move up by 30 and the strip from y 70 is drawn.
  if (value > -clist->voffset) {
    diff = value + clist->voffset;
    // Nothing of the old view remains, so a copy would be useless and the whole window is drawn.
    if (diff >= height) {
      clist->voffset = -value;
      draw_rows(clist, nullptr);
      return;
    }
    if (diff != 0)
      nox_window_copy_area(clist->list_window, clist->fg_gc, 0, 0, clist->list_window, 0, diff,
                           clist->list_window_width, height - diff);
    area.y = ilvoint16(height - diff);
  } else {
    // Scrolling up: the upper part moves down by diff and the strip at the top is drawn.
    diff = -clist->voffset - value;
    if (diff >= height) {
      clist->voffset = -value;
      draw_rows(clist, nullptr);
      return;
    }
    if (diff != 0)
      nox_window_copy_area(clist->list_window, clist->fg_gc, 0, diff, clist->list_window, 0, 0,
                           clist->list_window_width, height - diff);
    area.y = 0;
  }
  area.height = ilvouint16(diff);
  // The new offset must be set before the exposures are handled and the strip is drawn, because
  // both compute their rows from it. The copy itself works on pixels and comes before.
  clist->voffset = -value;
  if (diff != 0) {
    wait_for_copy_exposures(clist);
    draw_rows(clist, &area);
  }
}

void hadjustment_value_changed(RuxAdjustment *adjustment, ilvopointer data) {
  RuxCList *clist = as_clist(data);
  if (!drawable(clist) || adjustment != clist->hadjustment) return;
  ilvoint value = ilvoint(adjustment->value);
  ilvoint width = clist->list_window_width;
  // What the title buttons move by: with hoffset -10 and value 30 it is -20, that is, to the left.
  ilvoint shift = -(value + clist->hoffset);
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxCListColumn &info = clist->column_info[i];
    if (!info.button) continue;
    // The buttons and handles are moved directly, without a new allocation, since their sizes do
    // not change.
    info.button->allocation.x = ilvoint16(info.button->allocation.x + shift);
    if (info.button->window && !RUX_WIDGET_NO_WINDOW(info.button))
      nox_window_move(info.button->window, info.button->allocation.x, info.button->allocation.y);
    if (info.resize_window)
      nox_window_move(info.resize_window,
                      info.button->allocation.x + info.button->allocation.width - DRAG_WIDTH / 2,
                      0);
  }
  // A dashed focus rectangle cannot be patched after a copy, because its dashes would no longer
  // line up. It is erased before the copy and drawn whole afterwards.
  bool dashed_focus = body_has_focus(clist) && add_mode(clist);
  NoxRectangle area = {0, 0, 0, ilvouint16(clist->list_window_height)};
  ilvoint dx;
  if (value > -clist->hoffset) {
    dx = value + clist->hoffset;
    clist->hoffset = -value;
    if (dx >= width) {
      draw_rows(clist, nullptr);
      return;
    }
    if (dashed_focus) draw_focus_rect(clist);
    nox_window_copy_area(clist->list_window, clist->fg_gc, 0, 0, clist->list_window, dx, 0,
                         width - dx, clist->list_window_height);
    area.x = ilvoint16(width - dx);
  } else {
    dx = -clist->hoffset - value;
    // No change, so neither a copy nor a strip is needed.
    if (dx == 0) return;
    clist->hoffset = -value;
    if (dx >= width) {
      draw_rows(clist, nullptr);
      return;
    }
    if (dashed_focus) draw_focus_rect(clist);
    nox_window_copy_area(clist->list_window, clist->fg_gc, dx, 0, clist->list_window, 0, 0,
                         width - dx, clist->list_window_height);
    area.x = 0;
  }
  area.width = ilvouint16(dx);
  wait_for_copy_exposures(clist);

  if (RUX_WIDGET_CAN_FOCUS(as_widget(clist)) && body_has_focus(clist) &&
      row_in_list(clist, clist->focus_row)) {
    if (dashed_focus) {
      ilvoint focus_row = clist->focus_row;
      // With no focus row the strip is drawn without its piece of the rectangle; the whole dashed
      // rectangle then follows in one go.
      clist->focus_row = -1;
      draw_rows(clist, &area);
      clist->focus_row = focus_row;
      draw_focus_rect(clist);
      return;
    }
    // The copied solid rectangle's side edges moved with it: erase them.
    ilvoint top = row_top(clist, clist->focus_row);
    // x1 is where the copy carried one side edge, which XOR erases. x0 is the window edge whose
    // line was pushed out of view, and there the same XOR draws it again. Scrolling right by 20 in
    // a width of 200 gives x1 179 and x0 0.
    ilvoint x0, x1;
    if (area.x == 0) {
      x0 = clist->list_window_width - 1;
      x1 = dx;
    } else {
      x0 = 0;
      x1 = area.x - 1;
    }
    // The line leaves out the top and bottom rows of pixels, which belong to the horizontal edges
    // and are still right.
    nox_draw_line(clist->list_window, clist->xor_gc, x0, top + 1, x0,
                  top + clist->row_height - 2);
    nox_draw_line(clist->list_window, clist->xor_gc, x1, top + 1, x1,
                  top + clist->row_height - 2);
  }
  draw_rows(clist, &area);
}

void adjustment_changed(RuxAdjustment *, ilvopointer) {}

void set_adjustment(RuxCList *clist, RuxAdjustment *&slot, RuxAdjustment *adjustment,
                    RuxSignalFunc value_changed) {
  if (slot == adjustment) return;
  RuxAdjustment *old = slot;
  if (old) {
    // The handlers were connected with the list as their data, which identifies them here. Other
    // users of the adjustment keep theirs.
    rux_signal_disconnect_by_data(as_object(old), clist);
    rux_object_unref(as_object(old));
  }
  slot = adjustment;
  if (adjustment) {
    // Takes a reference and then sinks the object, so the list becomes an owner of a freshly made
    // adjustment instead of sharing its floating reference.
    rux_object_ref(as_object(adjustment));
    rux_object_sink(as_object(adjustment));
    rux_signal_connect(as_object(adjustment), "changed", RUX_SIGNAL_FUNC(adjustment_changed),
                       clist);
    rux_signal_connect(as_object(adjustment), "value_changed", value_changed, clist);
  }
  // Gaining or losing an adjustment changes whether the list asks for room for its whole contents.
  // Replacing one by another does not.
  if (!old || !adjustment) rux_widget_queue_resize(as_widget(clist));
}

void real_set_scroll_adjustments(RuxCList *clist, RuxAdjustment *hadjustment,
                                 RuxAdjustment *vadjustment) {
  if (clist->hadjustment != hadjustment) rux_clist_set_hadjustment(clist, hadjustment);
  if (clist->vadjustment != vadjustment) rux_clist_set_vadjustment(clist, vadjustment);
}

void move_vertical(RuxCList *clist, ilvoint row, ilvofloat align) {
  RuxAdjustment *v = clist->vadjustment;
  if (!v) return;
  // align 0 puts the row at the top with the spacing line above it, align 1 at the bottom with the
  // line below. With pitch 16, row height 15 and height 160, row 20 gives 320 or 177; at 177 the
  // row covers y 144 to 158.
  ilvofloat value = ilvofloat(row * pitch(clist) + CELL_SPACING) -
                    align * ilvofloat(clist->list_window_height - clist->row_height) +
                    (2 * align - 1);
  // Keeps the view from going past the end of the list.
  if (value + v->page_size > v->upper) value = v->upper - v->page_size;
  rux_adjustment_set_value(v, value);
}

void move_horizontal(RuxCList *clist, ilvoint delta) {
  RuxAdjustment *h = clist->hadjustment;
  if (!h) return;
  ilvofloat value = std::min(h->value + ilvofloat(delta), h->upper - h->page_size);
  // The lower limit is applied last, since a list narrower than the window makes the upper one
  // negative.
  rux_adjustment_set_value(h, std::max(0.0f, value));
}

// Brings a column into view: its left edge, or its right edge when it
// sticks out on the right.
void show_column(RuxCList *clist, ilvoint column) {
  ilvoint left = column_left(clist, column);
  // An unscrolled first column has its text at COLUMN_INSET + CELL_SPACING, so this test means
  // that the column is cut off on the left.
  if (left <= COLUMN_INSET)
    rux_clist_moveto(clist, -1, column, 0, 0);
  else if (left + clist->column_info[column].area.width > clist->list_window_width)
    rux_clist_moveto(clist, -1, column, 0, column == last_visible_column(clist) ? 0.0f : 1.0f);
}

void real_scroll_horizontal(RuxCList *clist, RuxScrollType scroll_type, ilvofloat position) {
  if (has_pointer_grab(clist)) return;
  ilvoint column = 0;
  ilvoint last = last_visible_column(clist);
  switch (scroll_type) {
    case RUX_SCROLL_STEP_BACKWARD:
      column = column_from_x(clist, 0);
      if (column < 0) return;
      // If the leftmost column in view is already whole, the one before it is shown; if it is cut
      // off, it is first brought fully into view.
      if (column_left(clist, column) - COLUMN_INSET - CELL_SPACING >= 0 && column > 0) column--;
      break;
    case RUX_SCROLL_STEP_FORWARD:
      column = column_from_x(clist, clist->list_window_width);
      if (column < 0) return;
      // The same on the right: a column cut off there is shown whole before the next one gets its
      // turn.
      if (column_left(clist, column) + clist->column_info[column].area.width + COLUMN_INSET <
              clist->list_window_width &&
          column < last)
        column++;
      break;
    case RUX_SCROLL_JUMP: {
      if (position < 0 || position > 1) return;
      ilvoint visible = 0;
      for (ilvoint i = 0; i < clist->columns; i++) visible += clist->column_info[i].visible;
      // Counts visible columns only: of 4, position 0.5 gives n 2, and the loop stops at the
      // third. Position 1 runs on to the last visible column.
      ilvoint n = ilvoint(position * ilvofloat(visible));
      for (column = 0; column < last; column++)
        if (clist->column_info[column].visible && n-- <= 0) break;
      column = std::min(column, std::max(last, 0));
      break;
    }
    case RUX_SCROLL_PAGE_BACKWARD:
    // There are no sideways pages, so these leave the list where it is.
    case RUX_SCROLL_PAGE_FORWARD: return;
    default: break;
  }
  if (column_in_list(clist, column)) show_column(clist, column);
}

}  // namespace

void rux_clist_set_hadjustment(RuxCList *clist, RuxAdjustment *adjustment) {
  RETURN_IF_NOT_CLIST(clist);
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_adjustment(clist, clist->hadjustment, adjustment,
                 RUX_SIGNAL_FUNC(hadjustment_value_changed));
}

void rux_clist_set_vadjustment(RuxCList *clist, RuxAdjustment *adjustment) {
  RETURN_IF_NOT_CLIST(clist);
  if (adjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  set_adjustment(clist, clist->vadjustment, adjustment,
                 RUX_SIGNAL_FUNC(vadjustment_value_changed));
}

RuxAdjustment *rux_clist_get_hadjustment(RuxCList *clist) {
  RETURN_VAL_IF_NOT_CLIST(clist, nullptr);
  return clist->hadjustment;
}

RuxAdjustment *rux_clist_get_vadjustment(RuxCList *clist) {
  RETURN_VAL_IF_NOT_CLIST(clist, nullptr);
  return clist->vadjustment;
}

void rux_clist_set_row_height(RuxCList *clist, ilvouint height) {
  RETURN_IF_NOT_CLIST(clist);
  if (height == 0) {
    unset_flag(clist, RUX_CLIST_ROW_HEIGHT_SET);
    // Zero means that the height follows the font. It stays zero until compute_row_height runs,
    // here or on realizing, and until then rows count as invisible and are not drawn.
    clist->row_height = 0;
  } else {
    set_flag(clist, RUX_CLIST_ROW_HEIGHT_SET);
    // Larger values would not fit the 16-bit geometry used for drawing.
    clist->row_height = ilvoint(std::min<ilvouint>(height, 32767));
  }
  if (RUX_WIDGET_REALIZED(as_widget(clist))) compute_row_height(clist);
  if (!frozen(clist)) class_of(clist)->refresh(clist);
}

void rux_clist_moveto(RuxCList *clist, ilvoint row, ilvoint column, ilvofloat row_align,
                      ilvofloat col_align) {
  RETURN_IF_NOT_CLIST(clist);
  // -1 for the row or the column leaves that direction alone.
  if (row < -1 || row >= clist->rows || column < -1 || column >= clist->columns) return;
  row_align = std::clamp(row_align, 0.0f, 1.0f);
  col_align = std::clamp(col_align, 0.0f, 1.0f);
  if (column >= 0 && clist->hadjustment) {
    const NoxRectangle &area = clist->column_info[column].area;
    // slack is the room beside the column. In a window of 200 a column 50 wide leaves 143; with
    // its text at 304 and align 1, x is 304 - 4 - 143 = 157, and the column ends exactly at the
    // right edge.
    ilvoint slack = clist->list_window_width - area.width - COLUMN_PADDING;
    ilvoint x = area.x - COLUMN_INSET - CELL_SPACING - ilvoint(col_align * ilvofloat(slack));
    if (x < 0)
      x = 0;
    else if (x > list_width(clist) - clist->list_window_width)
      x = list_width(clist) - clist->list_window_width;
    // The limit above is negative when the list is narrower than the window, hence the final
    // maximum.
    rux_adjustment_set_value(clist->hadjustment, ilvofloat(std::max(0, x)));
  }
  if (row >= 0) move_vertical(clist, row, row_align);
}

// Works from the offsets and not from the screen. A row whose bottom reaches the window's edge
// counts as partial, and without a row height no row is visible.
RuxVisibility rux_clist_row_is_visible(RuxCList *clist, ilvoint row) {
  RETURN_VAL_IF_NOT_CLIST(clist, RUX_VISIBILITY_NONE);
  if (!row_in_list(clist, row) || clist->row_height == 0) return RUX_VISIBILITY_NONE;
  if (row < row_from_y(clist, 0) || row > row_from_y(clist, clist->list_window_height))
    return RUX_VISIBILITY_NONE;
  ilvoint top = row_top(clist, row);
  if (top < 0 || top + clist->row_height >= clist->list_window_height)
    return RUX_VISIBILITY_PARTIAL;
  return RUX_VISIBILITY_FULL;
}

ilvoint rux_clist_get_selection_info(RuxCList *clist, ilvoint x, ilvoint y, ilvoint *row,
                                     ilvoint *column) {
  RETURN_VAL_IF_NOT_CLIST(clist, 0);
  if (clist->row_height == 0) return FALSE;
  ilvoint r = row_from_y(clist, y);
  // The sign is tested on the distance itself, because the division would turn a point slightly
  // above the first row into row 0.
  if (y - clist->voffset < 0 || r < 0 || r >= clist->rows) return FALSE;
  if (row) *row = r;
  ilvoint c = column_from_x(clist, x);
  if (c >= clist->columns) return FALSE;
  // To the right of the last column the row still counts as hit, with column -1. Both results are
  // optional.
  if (column) *column = c;
  return TRUE;
}

// ---------------------------------------------------------------------------
// The pointer and the keyboard

namespace {

// With hints the server sends one motion event and waits, so clist_motion asks for the pointer's
// place itself.
constexpr ilvoint SELECTION_EVENTS_BASE = NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON_RELEASE_MASK;

// Events count buttons from 1 and the table from 0. Buttons beyond the fifth have no action.
ilvouint8 action_of(RuxCList *clist, ilvouint button) {
  return button >= 1 && button <= 5 ? clist->button_actions[button - 1] : 0;
}

// Does what real_toggle_add_mode does to switch off, but that one refuses while the pointer is
// grabbed, and a button press has just grabbed it.
void leave_add_mode(RuxCList *clist) {
  toggle_focus_rect(clist);
  unset_flag(clist, RUX_CLIST_ADD_MODE);
  set_dashed_lines(clist, false);
  clist->anchor_state = RUX_STATE_SELECTED;
  toggle_focus_rect(clist);
}

// True means that the event fell on a resize handle, even if the pointer could not be grabbed and
// no resize began.
bool start_column_resize(RuxCList *clist, NoxEventButton *event) {
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxCListColumn &info = clist->column_info[i];
    if (!info.resizeable || event->window != info.resize_window) continue;
    NoxEventMask mask = NoxEventMask(NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON1_MOTION_MASK |
                                     NOX_BUTTON_RELEASE_MASK);
    if (nox_pointer_grab(info.resize_window, FALSE, mask, nullptr, nullptr, event->time) != 0)
      return true;
    rux_grab_add(as_widget(clist));
    set_flag(clist, RUX_CLIST_RESIZING_COLUMN);
    // The list's drag source rests until end_column_resize or an abort wakes it again.
    block_drag_source(clist);
    if (!RUX_WIDGET_HAS_FOCUS(as_widget(clist))) rux_widget_grab_focus(as_widget(clist));
    // During a resize, drag_pos holds the column and not the far end of a range.
    clist->drag_pos = i;
    clist->resize_line_x = column_left(clist, i) + info.area.width + COLUMN_INSET + CELL_SPACING;
    // The resize line is solid; the dashes of add mode come back when the resize ends.
    if (add_mode(clist)) set_dashed_lines(clist, false);
    draw_resize_line(clist);
    return true;
  }
  return false;
}

ilvoint clist_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCList *clist = as_clist(widget);
  ilvouint8 action = action_of(clist, event->button);
  if (action == RUX_BUTTON_IGNORED) return FALSE;
  // A press outside the row area can only be for a resize handle here.
  if (event->window != clist->list_window) {
    start_column_resize(clist, event);
    return FALSE;
  }
  ilvoint x = ilvoint(event->x), y = ilvoint(event->y);
  ilvoint row = -1, column = -1;
  if (!rux_clist_get_selection_info(clist, x, y, &row, &column)) return FALSE;
  // The focus row from before the press is kept, since a Shift range starts from it and an undo
  // returns to it. If there was none, the pressed row stands in.
  ilvoint old = clist->focus_row >= 0 ? clist->focus_row : row;
  bool single = event->type == NOX_BUTTON_PRESS;
  NoxEvent *as_event = reinterpret_cast<NoxEvent *>(event);
  if (single) {
    // The motion mask of the first button, shifted by the button number, gives that of the pressed
    // one, so motion is reported for this button alone.
    NoxEventMask mask = NoxEventMask((NOX_BUTTON1_MOTION_MASK << (event->button - 1)) |
                                     SELECTION_EVENTS_BASE);
    if (nox_pointer_grab(clist->list_window, FALSE, mask, nullptr, nullptr, event->time) != 0)
      return FALSE;
    rux_grab_add(widget);
    clist->pressed_cell.row = row;
    clist->pressed_cell.column = column;
    clist->pressed_button = ilvouint8(event->button);
  } else {
    // The second press of a double click ends the mouse selection the first one began.
    clist->pressed_cell.row = clist->pressed_cell.column = -1;
    clist->pressed_button = 0;
    release_grab_and_timers(clist);
  }
  // Tested after the grab, so that a button which only drags still gets its motion events.
  if (!(action & RUX_BUTTON_SELECTS)) return FALSE;

  // A click leaves add mode. The focus rectangle has to change its line style before it moves to
  // the new row.
  if (add_mode(clist)) {
    leave_add_mode(clist);
    set_focus_row(clist, row);
  } else if (row != clist->focus_row) {
    set_focus_row(clist, row);
  }
  if (!RUX_WIDGET_HAS_FOCUS(widget)) rux_widget_grab_focus(widget);

  switch (clist->selection_mode) {
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE:
      // A single press only notes the row. clist_button_release toggles it if the button comes up
      // on the same row, so sliding off cancels the click.
      if (single)
        clist->anchor = row;
      else
        emit_select(clist, row, column, as_event);
      break;
    case RUX_SELECTION_BROWSE: emit_select(clist, row, column, as_event); break;
    case RUX_SELECTION_EXTENDED: {
      // A double click completes any open range and makes sure that the row ends up selected,
      // which passes the event on to the application.
      if (!single) {
        if (clist->anchor >= 0) {
          update_extended_selection(clist, clist->focus_row);
          class_of(clist)->resync_selection(clist, as_event);
        }
        emit_select(clist, row, column, as_event);
        break;
      }
      bool shift = event->state & NOX_SHIFT_MASK, control = event->state & NOX_CONTROL_MASK;
      // Control with Shift extends from the old focus row and keeps the rest of the selection,
      // since the anchor is set without clearing anything.
      if (control && shift) {
        if (clist->anchor < 0) {
          free_undo_lists(clist);
          clist->anchor = clist->drag_pos = clist->undo_focus = old;
        }
        update_extended_selection(clist, clist->focus_row);
      } else if (control) {
        if (clist->anchor < 0)
          set_anchor(clist, true, row, old);
        else
          update_extended_selection(clist, clist->focus_row);
      } else if (shift) {
        set_anchor(clist, false, old, old);
        update_extended_selection(clist, clist->focus_row);
      } else if (clist->anchor < 0) {
        set_anchor(clist, false, row, old);
      } else {
        update_extended_selection(clist, clist->focus_row);
      }
      break;
    }
  }
  return FALSE;
}

void end_column_resize(RuxCList *clist, NoxEventButton *event) {
  ilvoint column = clist->drag_pos;
  clist->drag_pos = -1;
  unblock_drag_source(clist);
  unset_flag(clist, RUX_CLIST_RESIZING_COLUMN);
  ilvoint x = 0;
  // The last position of the pointer decides the width, even if the final motion event did not
  // arrive.
  rux_widget_get_pointer(as_widget(clist), &x, nullptr);
  rux_grab_remove(as_widget(clist));
  nox_pointer_ungrab(event->time);
  // Erased while the line style is still the one it was drawn in; the dashes come back on the next
  // line.
  if (clist->resize_line_x >= 0) draw_resize_line(clist);
  if (add_mode(clist)) set_dashed_lines(clist, true);
  ilvoint width = new_column_width(clist, column, &x);
  // The width goes through the signal and is limited once more by the class handler.
  rux_clist_set_column_width(clist, column, width);
}

ilvoint clist_button_release(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCList *clist = as_clist(widget);
  ilvouint8 action = action_of(clist, event->button);
  if (action == RUX_BUTTON_IGNORED) return FALSE;
  if (has_flag(clist, RUX_CLIST_RESIZING_COLUMN)) {
    end_column_resize(clist, event);
    return FALSE;
  }
  // Another button released meanwhile does not end the selection.
  if (clist->pressed_button != event->button) return FALSE;
  // The press is over before any signal goes out, so handlers find no grab and may change the
  // selection.
  clist->pressed_button = 0;
  clist->pressed_cell.row = clist->pressed_cell.column = -1;
  release_grab_and_timers(clist);
  if (!(action & RUX_BUTTON_SELECTS)) return FALSE;
  NoxEvent *as_event = reinterpret_cast<NoxEvent *>(event);
  switch (clist->selection_mode) {
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE: {
      ilvoint row = -1, column = -1;
      if (event->window == clist->list_window &&
          rux_clist_get_selection_info(clist, ilvoint(event->x), ilvoint(event->y), &row,
                                       &column) &&
          row == clist->anchor)
        toggle_row(clist, row, column, as_event);
      clist->anchor = -1;
      break;
    }
    case RUX_SELECTION_EXTENDED:
      // Without Shift the range is complete. With Shift down it stays open, to be extended
      // further, until the key is released; outside the list window it is completed at once.
      if (!(event->state & NOX_SHIFT_MASK)) {
        class_of(clist)->resync_selection(clist, as_event);
      } else {
        ilvoint x = ilvoint(event->x), y = ilvoint(event->y);
        if (event->window != clist->list_window || x < 0 || x >= clist->list_window_width ||
            y < 0 || y >= clist->list_window_height)
          class_of(clist)->resync_selection(clist, as_event);
      }
      break;
    default: break;
  }
  return FALSE;
}

ilvoint hscroll_timeout(ilvopointer data);
ilvoint vscroll_timeout(ilvopointer data);
void maybe_start_row_drag(RuxCList *clist, NoxEventMotion *event, ilvoint x, ilvoint y);

void motion_during_resize(RuxCList *clist, NoxEventMotion *event) {
  RuxWidget *widget = as_widget(clist);
  ilvoint x = 0;
  if (!event->is_hint && event->window == widget->window)
    x = ilvoint(event->x);
  else
    rux_widget_get_pointer(widget, &x, nullptr);
  ilvoint column = clist->drag_pos;
  ilvoint width = new_column_width(clist, column, &x);
  // The line is touched only when it moves, to keep it from flickering. Old and new place may each
  // be -1, which means no line there.
  if (x != clist->resize_line_x) {
    if (clist->resize_line_x >= 0) draw_resize_line(clist);
    clist->resize_line_x = x;
    if (x >= 0) draw_resize_line(clist);
  }
  RuxCListColumn &info = clist->column_info[column];
  ilvoint left = column_left(clist, column);
  // The line has left the window because the column begins to the left of it, so the list scrolls
  // back to show the column.
  if (width <= std::max(info.min_width + 1, 6) && left < 0 && x == -1)
    rux_clist_moveto(clist, -1, column, 0, 0);
  else if (info.max_width >= COLUMN_MIN_WIDTH && width >= info.max_width &&
           left + width > clist->list_window_width && x == -1)
    move_horizontal(clist, left + width - clist->list_window_width + COLUMN_INSET + 1);
}

ilvoint clist_motion(RuxWidget *widget, NoxEventMotion *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  RuxCList *clist = as_clist(widget);
  // Motion matters only during a press that the list itself has grabbed.
  if (!has_pointer_grab(clist)) return FALSE;
  ilvouint8 action = clist->pressed_button ? action_of(clist, clist->pressed_button) : 0;
  if (has_flag(clist, RUX_CLIST_RESIZING_COLUMN)) {
    motion_during_resize(clist, event);
    return FALSE;
  }
  ilvoint x = 0, y = 0;
  if (!event->is_hint && event->window == clist->list_window) {
    x = ilvoint(event->x);
    y = ilvoint(event->y);
  } else {
    nox_window_get_pointer(clist->list_window, &x, &y, nullptr);
  }
  // Where rows can be dragged with this button, motion starts a drag and does not extend the
  // selection.
  if (has_flag(clist, RUX_CLIST_REORDERABLE) && (action & RUX_BUTTON_DRAGS)) {
    maybe_start_row_drag(clist, event, x, y);
    return TRUE;
  }

  if (clist->hadjustment && list_width(clist) > clist->list_window_width &&
      (x < 0 || x >= clist->list_window_width)) {
    // While the timer runs, further motion is ignored, so the speed of scrolling does not depend
    // on how often the pointer moves.
    if (clist->hscroll_timer) return FALSE;
    clist->hscroll_timer = rux_timeout_add(SCROLL_TIME, hscroll_timeout, clist);
    ilvofloat value = clist->hadjustment->value;
    // At either end there is nowhere to scroll to, but the timer still goes on watching the
    // pointer.
    bool at_end = x < 0 ? value == 0
                        : value == ilvofloat(list_width(clist) - clist->list_window_width);
    if (!at_end)
      move_horizontal(clist, x < 0 ? x / 2 - 1 : (x - clist->list_window_width) / 2 + 1);
  }

  ilvoint row = row_from_y(clist, y);
  // The pointer is on the spacing line at the very bottom. The row below it is not in view, and
  // taking it would make the list scroll.
  if (y == clist->list_window_height - 1 && y == row_top(clist, row) - 1) return FALSE;

  if (list_height(clist) > clist->list_window_height &&
      (y < 0 || y >= clist->list_window_height)) {
    // The timer sets the pace downwards and upwards too. The scrolling itself is done at the end,
    // where the row under the pointer is brought into view.
    if (clist->vscroll_timer) return FALSE;
    clist->vscroll_timer = rux_timeout_add(SCROLL_TIME, vscroll_timeout, clist);
    // The focus row is already at the end the pointer pulls towards, so there is nothing more to
    // select.
    if (clist->pressed_button &&
        ((y < 0 && clist->focus_row == 0) ||
         (y >= clist->list_window_height && clist->focus_row == clist->rows - 1)))
      return FALSE;
  }
  if (clist->rows == 0) return FALSE;
  // Outside the rows the nearest end counts, so a range can be drawn to the first or last row.
  row = std::clamp(row, 0, clist->rows - 1);

  // If the list is a drag source, moving the pointer belongs to the drag and leaves the selection
  // alone.
  if ((action & RUX_BUTTON_SELECTS) && !rux_object_get_data(as_object(clist), site_key)) {
    if (row == clist->focus_row) return FALSE;
    toggle_focus_rect(clist);
    clist->focus_row = row;
    toggle_focus_rect(clist);
    if (clist->selection_mode == RUX_SELECTION_BROWSE)
      emit_select(clist, clist->focus_row, -1, reinterpret_cast<NoxEvent *>(event));
    else if (extended(clist))
      update_extended_selection(clist, clist->focus_row);
  }
  // Brings a row that sticks out into view with the least scrolling.
  if (row_top(clist, row) < 0)
    move_vertical(clist, row, 0);
  else if (row_top(clist, row) + clist->row_height > clist->list_window_height)
    move_vertical(clist, row, 1);
  return FALSE;
}

// Lets the motion handler run again as if the pointer had moved, so that
// scrolling goes on while the pointer rests outside the window.
void rerun_motion(RuxCList *clist) {
  // The made-up event names no window, so clist_motion does not trust its zero coordinates and
  // asks where the pointer is.
  NoxEvent event = {};
  event.motion.type = NOX_MOTION_NOTIFY;
  event.motion.send_event = 1;
  clist_motion(as_widget(clist), &event.motion);
}

ilvoint hscroll_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  RuxCList *clist = as_clist(data);
  // Cleared before the motion handler runs, so that it can start the next timer. Returning FALSE
  // ends this one.
  clist->hscroll_timer = 0;
  rerun_motion(clist);
  return FALSE;
}

ilvoint vscroll_timeout(ilvopointer data) {
  RuxGlobalLock lock;
  RuxCList *clist = as_clist(data);
  clist->vscroll_timer = 0;
  rerun_motion(clist);
  return FALSE;
}

ilvoint clist_focus_in(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  RuxCList *clist = as_clist(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
  // Must be cleared before anything is drawn, as body_has_focus tests it.
  unset_flag(clist, RUX_CLIST_FOCUS_AWAY);
  RuxCListRow *focus = row_at(clist, clist->focus_row);
  // Browse mode selects the focus row if nothing is selected yet. Drawing the selected row also
  // draws the focus rectangle, so the other branch would erase it again here.
  if (clist->selection_mode == RUX_SELECTION_BROWSE && !clist->selection && focus &&
      focus->selectable)
    emit_select(clist, clist->focus_row, -1, reinterpret_cast<NoxEvent *>(event));
  else
    draw_focus_rect(clist);
  return FALSE;
}

ilvoint clist_focus_out(RuxWidget *widget, NoxEventFocus *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  RuxCList *clist = as_clist(widget);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_HAS_FOCUS);
  set_flag(clist, RUX_CLIST_FOCUS_AWAY);
  // Erases the rectangle by drawing it again. toggle_focus_rect would do nothing now, because the
  // flags already say that the focus is gone.
  draw_focus_rect(clist);
  // A range cannot be extended from the keyboard without the focus, so it is completed.
  if (extended(clist) && clist->anchor >= 0)
    class_of(clist)->resync_selection(clist, reinterpret_cast<NoxEvent *>(event));
  return FALSE;
}

ilvoint clist_key_press(RuxWidget *widget, NoxEventKey *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  // The base class goes first, so key bindings take precedence; Tab is handled here only if
  // nothing else took it.
  if (parent_widget_class()->key_press_event &&
      parent_widget_class()->key_press_event(widget, event))
    return TRUE;
  if (event->keyval == XK_Tab || event->keyval == XK_ISO_Left_Tab) {
    RuxDirectionType direction =
        (event->state & NOX_SHIFT_MASK) ? RUX_DIR_TAB_BACKWARD : RUX_DIR_TAB_FORWARD;
    return rux_container_focus(RUX_CONTAINER(widget), direction) ? TRUE : FALSE;
  }
  return FALSE;
}

void clist_set_focus_child(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (container));
  if (child) {
    ilvo_return_if_fail(RUX_IS_WIDGET (child));
    // The focus goes to a title button, so the body stops showing its rectangle.
    set_flag(as_clist(container), RUX_CLIST_FOCUS_AWAY);
  }
  parent_class->set_focus_child(container, child);
}

bool title_has_focus(RuxCList *clist) {
  RuxWidget *child = clist->container.focus_child;
  if (!child) return false;
  for (ilvoint i = 0; i < clist->columns; i++)
    if (clist->column_info[i].button == child) return true;
  return false;
}

// The column whose button has the container's focus, or -1. The container remembers that button
// even while the focus is elsewhere, which is why focus_titles also looks at the flag.
ilvoint focused_title(RuxCList *clist) {
  RuxWidget *child = clist->container.focus_child;
  for (ilvoint i = 0; child && i < clist->columns; i++)
    if (clist->column_info[i].button == child) return i;
  return -1;
}

// Moves the keyboard focus among the title buttons; false when no title
// takes it.
bool focus_titles(RuxCList *clist, RuxDirectionType direction) {
  if (!titles_shown(clist)) return false;
  ilvoint last = last_visible_column(clist);
  ilvoint focused = focused_title(clist);
  // A title counts as focused only while the body does not have the focus.
  bool inside = focused >= 0 && has_flag(clist, RUX_CLIST_FOCUS_AWAY);
  ilvoint start, step;
  switch (direction) {
    case RUX_DIR_TAB_FORWARD:
      step = 1;
      start = focused >= 0 ? focused + 1 : 0;
      break;
    case RUX_DIR_TAB_BACKWARD:
    case RUX_DIR_UP:
      // Coming in from outside: Up starts at the first column in view and a backward Tab at the
      // last one.
      if (!inside) {
        start = direction == RUX_DIR_UP ? std::max(0, column_from_x(clist, 0)) : last;
        step = 1;
      } else {
        start = focused - 1;
        step = -1;
      }
      break;
    case RUX_DIR_LEFT:
      step = -1;
      start = focused >= 0 ? focused - 1 : last;
      break;
    case RUX_DIR_RIGHT:
      step = 1;
      start = focused >= 0 ? focused + 1 : 0;
      break;
    default: return false;
  }
  // A title may hold a widget of its own that takes the focus. It gets the first chance before the
  // search goes on to the next title.
  if (focused >= 0) {
    RuxWidget *button = clist->column_info[focused].button;
    if (RUX_WIDGET_VISIBLE(button) && RUX_IS_CONTAINER(button) && !RUX_WIDGET_HAS_FOCUS(button)) {
      if (rux_container_focus(RUX_CONTAINER(button), direction)) return true;
      if (direction == RUX_DIR_UP) return false;
    }
  }
  for (ilvoint i = start; i >= 0 && i < clist->columns; i += step) {
    RuxWidget *button = clist->column_info[i].button;
    if (!button || !RUX_WIDGET_VISIBLE(button)) continue;
    bool taken = false;
    // A child that can take the focus is preferred to the button around it.
    if (RUX_IS_CONTAINER(button) && reinterpret_cast<RuxBin *>(button)->child &&
        RUX_WIDGET_CAN_FOCUS(reinterpret_cast<RuxBin *>(button)->child))
      taken = rux_container_focus(RUX_CONTAINER(button), direction) != 0;
    if (!taken && RUX_WIDGET_CAN_FOCUS(button)) {
      rux_widget_grab_focus(button);
      taken = true;
    }
    if (taken) {
      // The title may be scrolled out of sight, so its column is brought into view.
      show_column(clist, i);
      return true;
    }
  }
  return false;
}

bool enter_body(RuxCList *clist) {
  // An empty list has nothing to put the focus on, so the focus moves on.
  if (!clist->rows) return false;
  if (clist->focus_row < 0) {
    clist->focus_row = 0;
    // On the first visit, the modes in which the selection follows the focus also select the first
    // row.
    if ((clist->selection_mode == RUX_SELECTION_BROWSE || extended(clist)) && !clist->selection)
      emit_select(clist, 0, -1, nullptr);
  }
  rux_widget_grab_focus(as_widget(clist));
  return true;
}

// Moves the keyboard focus through the list in one order: title buttons, then the body, then out,
// and backwards the other way. The answer is a truth value in the return type that the class slot
// asks for: true when the list kept the focus.
RuxDirectionType clist_focus(RuxContainer *container, RuxDirectionType direction) {
  ilvo_return_val_if_fail(container != NULL, RuxDirectionType(FALSE));
  ilvo_return_val_if_fail(RUX_IS_CLIST (container), RuxDirectionType(FALSE));
  RuxCList *clist = as_clist(container);
  RuxWidget *widget = as_widget(clist);
  auto answer = [](bool handled) { return RuxDirectionType(handled ? TRUE : FALSE); };
  if (!RUX_WIDGET_IS_SENSITIVE(widget)) return answer(false);
  bool body = !has_flag(clist, RUX_CLIST_FOCUS_AWAY) && RUX_WIDGET_HAS_FOCUS(widget);
  switch (direction) {
    case RUX_DIR_LEFT:
    case RUX_DIR_RIGHT:
      // The body keeps the focus on Left and Right, which scroll it instead of leaving it.
      if (body) {
        rux_widget_grab_focus(widget);
        return answer(true);
      }
      if (focus_titles(clist, direction)) return answer(true);
      rux_container_set_focus_child(container, nullptr);
      return answer(false);
    case RUX_DIR_TAB_FORWARD:
    case RUX_DIR_DOWN:
      // From the body, going forward means leaving the list. The flag is set so that the next
      // entry starts with the titles again.
      if (body) {
        set_flag(clist, RUX_CLIST_FOCUS_AWAY);
        rux_container_set_focus_child(container, nullptr);
        return answer(false);
      }
      // Down from a title goes straight to the body, while Tab visits the remaining titles first.
      if (!(title_has_focus(clist) && direction == RUX_DIR_DOWN) &&
          focus_titles(clist, RUX_DIR_TAB_FORWARD))
        return answer(true);
      if (enter_body(clist)) return answer(true);
      set_flag(clist, RUX_CLIST_FOCUS_AWAY);
      rux_container_set_focus_child(container, nullptr);
      return answer(false);
    case RUX_DIR_TAB_BACKWARD:
    case RUX_DIR_UP:
      // Coming in backwards, the body is reached before the titles. An empty list passes straight
      // on to them.
      if (!title_has_focus(clist) && has_flag(clist, RUX_CLIST_FOCUS_AWAY) && clist->rows) {
        enter_body(clist);
        return answer(true);
      }
      set_flag(clist, RUX_CLIST_FOCUS_AWAY);
      if (focus_titles(clist, direction)) return answer(true);
      rux_container_set_focus_child(container, nullptr);
      return answer(false);
    default:
      rux_container_set_focus_child(container, nullptr);
      return answer(false);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Sorting: a stable top-down merge sort of the linked rows

namespace {

// Compares the text of the sort column byte by byte. Cells without text, pixmaps among them, come
// before those with text and are equal to each other.
ilvoint default_compare(RuxCList *clist, ilvoconstpointer a, ilvoconstpointer b) {
  auto text_of = [clist](ilvoconstpointer row) -> const ilvochar * {
    const RuxCell &cell = static_cast<const RuxCListRow *>(row)->cells[clist->sort_column];
    if (cell.type == RUX_CELL_TEXT) return cell.contents.text;
    if (cell.type == RUX_CELL_PIXTEXT) return cell.contents.pixtext.text;
    return nullptr;
  };
  const ilvochar *text_a = text_of(a), *text_b = text_of(b);
  if (!text_b) return text_a ? 1 : 0;
  if (!text_a) return -1;
  return std::strcmp(text_a, text_b);
}

bool takes_first(RuxCList *clist, IlvoList *a, IlvoList *b) {
  // Equal rows take the one from the first half, in descending order too. That is what makes the
  // sort stable.
  ilvoint result = clist->compare_func(clist, a->data, b->data);
  return clist->sort_type == RUX_SORT_ASCENDING ? result <= 0 : result >= 0;
}

IlvoList *merge(RuxCList *clist, IlvoList *a, IlvoList *b) {
  // A head on the stack spares the special case of the first element; it is cut off again at the
  // end.
  IlvoList head = {};
  IlvoList *last = &head;
  while (a && b) {
    // A reference to whichever list gives up its first element, so advancing taken below advances
    // that list.
    IlvoList *&taken = takes_first(clist, a, b) ? a : b;
    last->next = taken;
    taken->prev = last;
    last = taken;
    taken = taken->next;
  }
  // One list is used up; the rest of the other is already in order and linked, so it is attached
  // whole.
  last->next = a ? a : b;
  if (last->next) last->next->prev = last;
  if (head.next) head.next->prev = nullptr;
  return head.next;
}

// n must be the length of the list. The pieces are cut apart by count, and the elements are
// relinked without copying or allocating.
IlvoList *merge_sort(RuxCList *clist, IlvoList *list, ilvoint n) {
  if (n <= 1) {
    if (list) list->next = list->prev = nullptr;
    return list;
  }
  IlvoList *half = list;
  // n is at least 2, so half moves at least one step and has a predecessor to be cut from.
  for (ilvoint i = 0; i < n / 2; i++) half = half->next;
  half->prev->next = nullptr;
  half->prev = nullptr;
  return merge(clist, merge_sort(clist, list, n / 2), merge_sort(clist, half, n - n / 2));
}

void real_sort_list(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (clist));
  // Not during a mouse selection, whose anchor and pressed row are indexes that sorting would
  // change.
  if (clist->rows <= 1 || has_pointer_grab(clist)) return;
  rux_clist_freeze(clist);
  if (extended(clist) && clist->anchor >= 0) {
    // An open range also consists of indexes, so it is completed first. The undo lists that this
    // leaves behind would no longer fit.
    class_of(clist)->resync_selection(clist, nullptr);
    free_undo_lists(clist);
  }
  clist->row_list = merge_sort(clist, clist->row_list, clist->rows);
  rux_clist_forget_row_link(clist);
  IlvoList *selected = clist->selection;
  ilvoint row = 0;
  for (IlvoList *link = clist->row_list; link; link = link->next, row++) {
    // The selection holds as many elements as there are selected rows, so its elements are reused
    // and given the new indexes in passing. It is in row order afterwards.
    if (row_of(link)->state == RUX_STATE_SELECTED && selected) {
      selected->data = ILVO_INT_TO_POINTER(row);
      selected = selected->next;
    }
    // The merge keeps both links right but not the tail, which is found here.
    if (!link->next) clist->row_list_tail = link;
  }
  rux_clist_thaw(clist);
}

// Where a new row goes while the list keeps itself sorted: before the
// first row it does not sort after.
ilvoint sorted_position(RuxCList *clist, RuxCListRow *clist_row) {
  ilvoint row = 0;
  for (IlvoList *link = clist->row_list; link; link = link->next, row++) {
    ilvoint result = clist->compare_func(clist, clist_row, link->data);
    // A new row goes before rows equal to it. Inserting b into a, b, c gives index 1. The search
    // is linear.
    if (clist->sort_type == RUX_SORT_ASCENDING ? result <= 0 : result >= 0) return row;
  }
  return clist->rows;
}

}  // namespace

void rux_clist_sort(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  class_of(clist)->sort_list(clist);
}

void rux_clist_set_compare_func(RuxCList *clist, RuxCListCompareFunc cmp_func) {
  RETURN_IF_NOT_CLIST(clist);
  // Null brings back the comparison of texts.
  clist->compare_func = cmp_func ? cmp_func : default_compare;
}

void rux_clist_set_auto_sort(RuxCList *clist, ilvoboolean auto_sort) {
  RETURN_IF_NOT_CLIST(clist);
  if (bool(auto_sort) == has_flag(clist, RUX_CLIST_AUTO_SORT)) return;
  if (auto_sort) {
    set_flag(clist, RUX_CLIST_AUTO_SORT);
    // The list is sorted at once, because real_insert_row finds the place of a new row by assuming
    // that the rows are in order.
    rux_clist_sort(clist);
  } else {
    unset_flag(clist, RUX_CLIST_AUTO_SORT);
  }
}

void rux_clist_set_sort_type(RuxCList *clist, RuxSortType sort_type) {
  RETURN_IF_NOT_CLIST(clist);
  // Takes effect at the next sort; the present rows stay where they are. The same holds for the
  // sort column.
  clist->sort_type = sort_type;
}

void rux_clist_set_sort_column(RuxCList *clist, ilvoint column) {
  RETURN_IF_NOT_CLIST(clist);
  if (column_in_list(clist, column)) clist->sort_column = column;
}

// ---------------------------------------------------------------------------
// Drag to reorder

namespace {

IlvoQuark drag_source_id() {
  static IlvoQuark id = ilvo_quark_from_static_string(drag_source_key);
  return id;
}
IlvoQuark drag_dest_id() {
  static IlvoQuark id = ilvo_quark_from_static_string(drag_dest_key);
  return id;
}

RuxCListCellInfo *drag_source_of(NoxDragContext *context) {
  // The source cell is kept with the drag and not in the list, so its life ends with the context.
  return static_cast<RuxCListCellInfo *>(ilvo_dataset_id_get_data(context, drag_source_id()));
}
RuxCListDestInfo *drag_dest_of(NoxDragContext *context) {
  return static_cast<RuxCListDestInfo *>(ilvo_dataset_id_get_data(context, drag_dest_id()));
}

bool offers_reorder(NoxDragContext *context) {
  NoxAtom atom = nox_atom_intern(reorder_target, FALSE);
  // Atoms are stored in the list as numbers inside the pointers.
  for (IlvoList *link = context->targets; link; link = link->next)
    if (NoxAtom(ILVO_POINTER_TO_UINT(link->data)) == atom) return true;
  return false;
}

// Rows can be moved just within their own list: the drag must have started here and offer the
// reorder target.
bool own_reorder_drag(RuxCList *clist, NoxDragContext *context) {
  return has_flag(clist, RUX_CLIST_REORDERABLE) &&
         rux_drag_get_source_widget(context) == as_widget(clist) && offers_reorder(context);
}

void maybe_start_row_drag(RuxCList *clist, NoxEventMotion *event, ilvoint x, ilvoint y) {
  // When the pointer was asked for its place, the event may name another window or none, and no
  // drag is begun from it.
  if (event->window != clist->list_window) return;
  ilvoint row = clist->pressed_cell.row, column = clist->pressed_cell.column;
  if (row < 0 || column < 0) return;
  ilvoint top = row_top(clist, row), left = column_left(clist, column);
  // The drag begins when the pointer leaves the pressed cell, so small movements during a click do
  // not start one.
  bool outside = x < 0 || x >= clist->list_window_width || y < 0 ||
                 y >= clist->list_window_height || y < top || y > top + clist->row_height ||
                 x < left || x > left + clist->column_info[column].area.width;
  if (!outside) return;
  RuxTargetList *targets = rux_target_list_new(reorder_targets, 1);
  rux_drag_begin(as_widget(clist), targets, NOX_ACTION_MOVE, clist->pressed_button,
                 reinterpret_cast<NoxEvent *>(event));
  // Releases the reference held here; the drag was handed the list of targets above.
  rux_target_list_unref(targets);
}

void clist_drag_begin(RuxWidget *widget, NoxDragContext *context) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(context != NULL);
  RuxCList *clist = as_clist(widget);
  // From here on the drag owns the pointer, and the button release will not come to the list. The
  // mouse selection is therefore ended now.
  clist->pressed_button = 0;
  release_grab_and_timers(clist);
  switch (clist->selection_mode) {
    case RUX_SELECTION_SINGLE:
    case RUX_SELECTION_MULTIPLE: clist->anchor = -1; break;
    case RUX_SELECTION_EXTENDED:
      // The range is completed at the focus row, so that no provisional states stay behind during
      // the drag.
      update_extended_selection(clist, clist->focus_row);
      class_of(clist)->resync_selection(clist, nullptr);
      break;
    default: break;
  }
  if (!drag_source_of(context)) {
    // The row may have gone since the press, so the index is brought back into the list.
    clist->pressed_cell.row = std::clamp(clist->pressed_cell.row, 0, std::max(0, clist->rows - 1));
    auto *info = static_cast<RuxCListCellInfo *>(ilvo_malloc(sizeof(RuxCListCellInfo)));
    *info = clist->pressed_cell;
    ilvo_dataset_id_set_data_full(context, drag_source_id(), info, ilvo_free);
  }
  if (has_flag(clist, RUX_CLIST_USE_DRAG_ICONS)) rux_drag_set_icon_default(context);
}

void clist_drag_end(RuxWidget *widget, NoxDragContext *context) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(context != NULL);
  RuxCList *clist = as_clist(widget);
  clist->pressed_cell.row = clist->pressed_cell.column = -1;
}

// The mark is drawn with XOR, so drawing it at the stored place erases it. The place must not
// change before that.
void erase_drop_mark(RuxCList *clist, RuxCListDestInfo *dest) {
  if (dest->cell.row < 0) return;
  class_of(clist)->draw_drag_highlight(clist, row_at(clist, dest->cell.row), dest->cell.row,
                                       dest->insert_pos);
}

void clist_drag_leave(RuxWidget *widget, NoxDragContext *context, ilvouint) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(context != NULL);
  RuxCList *clist = as_clist(widget);
  RuxCListDestInfo *dest = drag_dest_of(context);
  if (!dest) return;
  // A mark was drawn for the list's own drags only; for others there is nothing to erase.
  if (dest->cell.row >= 0 && own_reorder_drag(clist, context)) erase_drop_mark(clist, dest);
  // Forgets the place, so that the drag starts afresh if it comes back.
  ilvo_dataset_id_remove_data(context, drag_dest_id());
}

ilvoboolean clist_drag_motion(RuxWidget *widget, NoxDragContext *context, ilvoint x, ilvoint y,
                              ilvouint time) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  ilvo_return_val_if_fail(context != NULL, FALSE);
  RuxCList *clist = as_clist(widget);
  // The coordinates come relative to the widget. Frame, border and titles are taken off to get to
  // the list window.
  y -= border_of(clist) + ythickness(clist) + clist->title_area.height;
  ilvoint row = row_from_y(clist, y);
  // Below the last row the drop counts as being at the bottom edge of that row, so a row can be
  // moved to the end.
  if (row >= clist->rows) {
    row = clist->rows - 1;
    y = row_top(clist, row) + clist->row_height;
  }
  if (row < -1) row = -1;
  x -= border_of(clist) + xthickness(clist);
  ilvoint column = column_from_x(clist, x);

  RuxCListDragPos pos = RUX_CLIST_DRAG_NONE;
  if (row >= 0) {
    // With lines only and a row height of 20, the upper half means before and the part below y 10
    // after. With the rectangle as well, band is 5: the top and bottom edges mean before and
    // after, and the middle means into.
    ilvoint y_in_row = y - row_top(clist, row);
    ilvoint band = 0;
    if (has_flag(clist, RUX_CLIST_DRAW_DRAG_RECT)) {
      pos = RUX_CLIST_DRAG_INTO;
      band = clist->row_height / 4;
    } else if (has_flag(clist, RUX_CLIST_DRAW_DRAG_LINE)) {
      pos = RUX_CLIST_DRAG_BEFORE;
      band = clist->row_height / 2;
    }
    if (has_flag(clist, RUX_CLIST_DRAW_DRAG_LINE)) {
      if (y_in_row < band)
        pos = RUX_CLIST_DRAG_BEFORE;
      else if (clist->row_height - y_in_row < band)
        pos = RUX_CLIST_DRAG_AFTER;
    }
  }

  RuxCListDestInfo *dest = drag_dest_of(context);
  if (!dest) {
    dest = static_cast<RuxCListDestInfo *>(ilvo_malloc(sizeof(RuxCListDestInfo)));
    // -1 means that no place has been marked yet, which erase_drop_mark and the code below test.
    dest->cell.row = dest->cell.column = -1;
    dest->insert_pos = RUX_CLIST_DRAG_NONE;
    ilvo_dataset_id_set_data_full(context, drag_dest_id(), dest, ilvo_free);
  }
  if (has_flag(clist, RUX_CLIST_REORDERABLE) && offers_reorder(context)) {
    ilvoint dragged = clist->pressed_cell.row;
    // A drop that would leave the row where it is gets no mark: on the row itself, after the one
    // before it or before the one after it.
    bool useful = rux_drag_get_source_widget(context) == widget && pos != RUX_CLIST_DRAG_NONE &&
                  row != dragged && !(row == dragged - 1 && pos == RUX_CLIST_DRAG_AFTER) &&
                  !(row == dragged + 1 && pos == RUX_CLIST_DRAG_BEFORE);
    if (useful) {
      // The mark is already there; drawing it again would erase it.
      if (row == dest->cell.row && pos == dest->insert_pos) return TRUE;
      erase_drop_mark(clist, dest);
      dest->cell.row = row;
      dest->cell.column = column;
      dest->insert_pos = pos;
      class_of(clist)->draw_drag_highlight(clist, row_at(clist, row), row, pos);
      nox_drag_status(context, context->suggested_action, time);
      return TRUE;
    }
    // No useful place has been found so far, so the drag is told that nothing can be dropped.
    // Otherwise the last good mark stays.
    if (dest->cell.row < 0) {
      nox_drag_status(context, NOX_ACTION_DEFAULT, time);
      return FALSE;
    }
    return TRUE;
  }
  // For other drags the place is only recorded, without a mark or a status.
  dest->cell.row = row;
  dest->cell.column = column;
  dest->insert_pos = pos;
  return TRUE;
}

ilvoboolean clist_drag_drop(RuxWidget *widget, NoxDragContext *context, ilvoint, ilvoint,
                            ilvouint) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  ilvo_return_val_if_fail(context != NULL, FALSE);
  return own_reorder_drag(as_clist(widget), context) ? TRUE : FALSE;
}

void clist_drag_data_get(RuxWidget *widget, NoxDragContext *context,
                         RuxSelectionData *selection_data, ilvouint, ilvouint) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(context != NULL);
  ilvo_return_if_fail(selection_data != NULL);
  // Other targets are left for the application's handler to answer.
  if (selection_data->target != nox_atom_intern(reorder_target, FALSE)) return;
  if (RuxCListCellInfo *info = drag_source_of(context)) {
    // The row and column of the source cell go across as two 32-bit numbers, 8 bytes, the length
    // clist_drag_data_received checks.
    ilvoint32 payload[2] = {info->row, info->column};
    rux_selection_data_set(selection_data, selection_data->target, 15,
                           reinterpret_cast<ilvouchar *>(payload), sizeof payload);
  } else {
    rux_selection_data_set(selection_data, selection_data->target, 15, nullptr, 0);
  }
}

void clist_drag_data_received(RuxWidget *widget, NoxDragContext *context, ilvoint, ilvoint,
                              RuxSelectionData *selection_data, ilvouint, ilvouint) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(context != NULL);
  ilvo_return_if_fail(selection_data != NULL);
  RuxCList *clist = as_clist(widget);
  if (!has_flag(clist, RUX_CLIST_REORDERABLE) || rux_drag_get_source_widget(context) != widget ||
      selection_data->target != nox_atom_intern(reorder_target, FALSE) ||
      selection_data->format != 15 || selection_data->length != 8 || !selection_data->data)
    return;
  RuxCListDestInfo *dest = drag_dest_of(context);
  if (!dest) return;
  ilvoint32 payload[2];
  // Copied out, because the received bytes need not be aligned for integers.
  std::memcpy(payload, selection_data->data, sizeof payload);
  ilvoint source = payload[0];
  // Turns the marked edge into a destination row. Dragging row 1 after row 3 gives 4; since the
  // row leaves a gap above that, 3 is right. Dropping before row 3 gives 2.
  ilvoint target = dest->cell.row + (dest->insert_pos == RUX_CLIST_DRAG_AFTER ? 1 : 0);
  if (source < target) target--;
  if (target != source) rux_clist_row_move(clist, source, target);
  ilvo_dataset_id_remove_data(context, drag_dest_id());
}

// Lines lie in the spacing between rows, at the top or the bottom of the row. XOR drawing makes a
// second call with the same arguments erase the mark.
void real_draw_drag_highlight(RuxCList *clist, RuxCListRow *, ilvoint row, RuxCListDragPos pos) {
  ilvoint top = row_top(clist, row);
  switch (pos) {
    case RUX_CLIST_DRAG_BEFORE:
      nox_draw_line(clist->list_window, clist->xor_gc, 0, top - 1, clist->list_window_width,
                    top - 1);
      break;
    case RUX_CLIST_DRAG_AFTER:
      nox_draw_line(clist->list_window, clist->xor_gc, 0, top + clist->row_height,
                    clist->list_window_width, top + clist->row_height);
      break;
    case RUX_CLIST_DRAG_INTO:
      nox_draw_rectangle(clist->list_window, clist->xor_gc, FALSE, 0, top - 1,
                         clist->list_window_width - 1, clist->row_height);
      break;
    default: break;
  }
}

}  // namespace

void rux_clist_set_reorderable(RuxCList *clist, ilvoboolean reorderable) {
  RETURN_IF_NOT_CLIST(clist);
  if (bool(reorderable) == has_flag(clist, RUX_CLIST_REORDERABLE)) return;
  if (reorderable) {
    set_flag(clist, RUX_CLIST_REORDERABLE);
    // As a drag destination the list accepts its own reorder target, with the toolkit's default
    // handling of motion and drop.
    rux_drag_dest_set(as_widget(clist),
                      RuxDestDefaults(RUX_DEST_DEFAULT_MOTION | RUX_DEST_DEFAULT_DROP),
                      reorder_targets, 1, NOX_ACTION_MOVE);
  } else {
    unset_flag(clist, RUX_CLIST_REORDERABLE);
    rux_drag_dest_unset(as_widget(clist));
  }
}

void rux_clist_set_use_drag_icons(RuxCList *clist, ilvoboolean use_icons) {
  RETURN_IF_NOT_CLIST(clist);
  if (use_icons)
    set_flag(clist, RUX_CLIST_USE_DRAG_ICONS);
  else
    unset_flag(clist, RUX_CLIST_USE_DRAG_ICONS);
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// The style and graphics contexts a cell is drawn with. Nothing here is owned: they belong to the
// style or to the list.
struct CellGCs {
  RuxStyle *style;
  NoxGC *fg;
  NoxGC *bg;
};

CellGCs cell_gcs(RuxCList *clist, RuxCListRow *clist_row, ilvoint column) {
  RuxWidget *widget = as_widget(clist);
  RuxStyle *style = cell_style(clist, clist_row, column);
  RuxStateType state = clist_row->state;
  CellGCs gcs = {style, style->fg_gc[state], style->base_gc[state]};
  if (state == RUX_STATE_NORMAL && widget->state == RUX_STATE_INSENSITIVE)
    gcs.fg = style->fg_gc[RUX_STATE_INSENSITIVE];
  // A selected cell takes the background colour of its style; other cells take the base colour.
  if (state == RUX_STATE_SELECTED) gcs.bg = style->bg_gc[RUX_STATE_SELECTED];
  // The row's own colours apply only if neither the row nor the cell has a style of its own, and
  // not while selected. The shared contexts must have been loaded with this row's colours before,
  // as real_draw_row does.
  if (style == widget->style && state != RUX_STATE_SELECTED) {
    if (clist_row->fg_set) gcs.fg = clist->fg_gc;
    if (clist_row->bg_set) gcs.bg = clist->bg_gc;
  }
  return gcs;
}

// Copies the part of the pixmap that lies inside the clip; the x after it.
ilvoint draw_cell_pixmap(NoxWindow *window, const NoxRectangle &clip, NoxGC *gc,
                         NoxPixmap *pixmap, NoxBitmap *mask, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height) {
  if (mask) {
    // The mask is placed at the unclipped origin, so it still fits the pixmap when the left or top
    // part is cut off.
    nox_gc_set_clip_mask(gc, mask);
    nox_gc_set_clip_origin(gc, x, y);
  }
  ilvoint xsrc = 0, ysrc = 0;
  // Cuts the pixmap at the left: with the clip at 10, x 4 and width 16, the copy starts 6 pixels
  // into the pixmap and is 10 wide. The other sides are cut alike, and nothing is drawn if nothing
  // is left.
  if (x < clip.x) {
    xsrc = clip.x - x;
    width -= xsrc;
    x = clip.x;
  }
  if (x + width > clip.x + clip.width) width = clip.x + clip.width - x;
  if (y < clip.y) {
    ysrc = clip.y - y;
    height -= ysrc;
    y = clip.y;
  }
  if (y + height > clip.y + clip.height) height = clip.y + clip.height - y;
  if (width > 0 && height > 0) nox_draw_pixmap(window, gc, pixmap, xsrc, ysrc, x, y, width, height);
  // The context is shared with other cells, so its clipping is reset before it is used again.
  nox_gc_set_clip_origin(gc, 0, 0);
  if (mask) nox_gc_set_clip_mask(gc, nullptr);
  return x + std::max(width, 0);
}

bool intersect(const NoxRectangle &a, NoxRectangle *area, NoxRectangle *out) {
  NoxRectangle copy = a;
  return nox_rectangle_intersect(&copy, area, out) != 0;
}

ilvoint text_baseline_for(RuxCList *clist, RuxStyle *style) {
  // The list's own style has its baseline worked out already. Another style may have another font,
  // whose text is centred in the same row height.
  if (style == as_widget(clist)->style) return clist->text_baseline;
  NoxFont *font = style->font;
  return ilvoint(1.5 + font->ascent +
                 (clist->row_height - font->ascent - font->descent - 1) / 2);
}

// Draws one row: the spacing line, the cells, then the focus rectangle on top. With an area, only
// what it touches is drawn; null means the whole row.
void real_draw_row(RuxCList *clist, NoxRectangle *area, ilvoint row, RuxCListRow *clist_row) {
  ilvo_return_if_fail(clist != NULL);
  if (!drawable(clist) || !row_in_list(clist, row)) return;
  if (!clist_row) clist_row = row_at(clist, row);
  RuxWidget *widget = as_widget(clist);
  NoxWindow *window = clist->list_window;
  ilvoint top = row_top(clist, row);
  NoxRectangle row_rect = {0, ilvoint16(top), ilvouint16(clist->list_window_width),
                           ilvouint16(clist->row_height)};
  NoxRectangle spacing = {0, ilvoint16(top - 1), ilvouint16(clist->list_window_width), 1};
  if (clist_row->state == RUX_STATE_NORMAL) {
    // fg_gc and bg_gc are shared by the rows, so they are given this row's colours before cell_gcs
    // hands them out.
    if (clist_row->fg_set) nox_gc_set_foreground(clist->fg_gc, &clist_row->foreground);
    if (clist_row->bg_set) nox_gc_set_foreground(clist->bg_gc, &clist_row->background);
  }

  NoxGC *spacing_gc = widget->style->base_gc[RUX_STATE_ACTIVE];
  auto fill = [&](const NoxRectangle &rect) {
    NoxRectangle part;
    if (!area)
      nox_draw_rectangle(window, spacing_gc, TRUE, rect.x, rect.y, rect.width, rect.height);
    else if (intersect(rect, area, &part))
      nox_draw_rectangle(window, spacing_gc, TRUE, part.x, part.y, part.width, part.height);
  };
  fill(spacing);
  // A row draws the line above it. The last one also draws the line below, since no row follows
  // that would do it.
  if (row == clist->rows - 1) {
    NoxRectangle below = spacing;
    below.y = ilvoint16(below.y + pitch(clist));
    fill(below);
  }
  NoxRectangle unused;
  // The area touched just the spacing lines, so the cells are left alone.
  if (area && !intersect(row_rect, area, &unused)) return;

  ilvoint last = last_visible_column(clist);
  for (ilvoint i = 0; i < clist->columns; i++) {
    if (!clist->column_info[i].visible) continue;
    CellGCs gcs = cell_gcs(clist, clist_row, i);
    const RuxCell &cell = clist_row->cells[i];
    NoxRectangle clip = {ilvoint16(column_left(clist, i)), ilvoint16(top),
                         clist->column_info[i].area.width, ilvouint16(clist->row_height)};
    // The background also covers the inset and the spacing around the text, and in the last column
    // the closing pixel.
    NoxRectangle cell_rect = {ilvoint16(clip.x - COLUMN_INSET - CELL_SPACING), clip.y,
                              ilvouint16(clip.width + COLUMN_PADDING + (i == last ? 1 : 0)),
                              clip.height};
    NoxRectangle part = cell_rect;
    if (area && !intersect(cell_rect, area, &part)) continue;
    nox_draw_rectangle(window, gcs.bg, TRUE, part.x, part.y, part.width, part.height);

    NoxFont *font = gcs.style->font;
    ilvoint width = 0, pixmap_width = 0, pixmap_height = 0;
    const ilvochar *text = nullptr;
    NoxPixmap *pixmap = nullptr;
    NoxBitmap *mask = nullptr;
    ilvoint gap = 0;
    switch (cell.type) {
      case RUX_CELL_TEXT:
        text = cell.contents.text;
        width = nox_string_width(font, text);
        break;
      case RUX_CELL_PIXMAP:
        pixmap = cell.contents.pixmap.pixmap;
        mask = cell.contents.pixmap.mask;
        nox_window_get_size(pixmap, &pixmap_width, &pixmap_height);
        width = pixmap_width;
        break;
      case RUX_CELL_PIXTEXT:
        text = cell.contents.pixtext.text;
        pixmap = cell.contents.pixtext.pixmap;
        mask = cell.contents.pixtext.mask;
        gap = cell.contents.pixtext.spacing;
        nox_window_get_size(pixmap, &pixmap_width, &pixmap_height);
        width = pixmap_width + gap + nox_string_width(font, text);
        break;
      // An empty cell is finished once its background is drawn.
      default: continue;
    }
    ilvoint x = clip.x + cell.horizontal;
    switch (clist->column_info[i].justification) {
      case RUX_JUSTIFY_LEFT: break;
      // The text is placed by the width of its contents: in 50 pixels, a text of 30 starts 20 to
      // the right. Contents wider than the column begin to the left of it and are clipped.
      case RUX_JUSTIFY_RIGHT: x += clip.width - width; break;
      default: x += clip.width / 2 - width / 2; break;
    }
    if (pixmap) {
      ilvoint y = clip.y + cell.vertical + (clip.height - pixmap_height) / 2;
      x = draw_cell_pixmap(window, clip, gcs.fg, pixmap, mask, x, y, pixmap_width,
                           pixmap_height) +
          gap;
    }
    if (text) {
      // Long text must not run into the next column. The clip is taken off again because the
      // context is shared.
      nox_gc_set_clip_rectangle(gcs.fg, &clip);
      nox_draw_string(window, font, gcs.fg, x,
                      top + text_baseline_for(clist, gcs.style) + cell.vertical, text);
      nox_gc_set_clip_rectangle(gcs.fg, nullptr);
    }
  }

  if (row == clist->focus_row && RUX_WIDGET_CAN_FOCUS(widget) && RUX_WIDGET_HAS_FOCUS(widget)) {
    // Just the part inside the area was painted over, so just that part of the rectangle may be
    // drawn. XOR would erase the rest, which is still on screen.
    if (area) nox_gc_set_clip_rectangle(clist->xor_gc, area);
    draw_focus_rect(clist);
    if (area) nox_gc_set_clip_rectangle(clist->xor_gc, nullptr);
  }
}

void draw_rows(RuxCList *clist, NoxRectangle *area) {
  if (clist->row_height == 0 || !drawable(clist)) return;
  ilvoint first, last;
  if (area) {
    first = row_from_y(clist, area->y);
    last = row_from_y(clist, area->y + area->height);
  } else {
    first = row_from_y(clist, 0);
    last = row_from_y(clist, clist->list_window_height);
  }
  // The area starts on the line below the last row. That line is drawn by the last row, so the
  // loop goes back to it.
  if (first == clist->rows) first--;
  first = std::max(first, 0);
  IlvoList *link = rux_clist_row_link(clist, first);
  ilvoint row = first;
  // The element is followed along the list, so only the first row needs a lookup.
  for (; link && row <= last; row++, link = link->next)
    class_of(clist)->draw_row(clist, area, row, row_of(link));
  // On a full redraw the space below the last row is cleared, where rows may have been before.
  if (!area && row <= last) {
    nox_window_clear_area(clist->list_window, 0, std::max(0, row_top(clist, row)), 0, 0);
  }
}

void draw_focus_rect(RuxCList *clist) {
  RuxWidget *widget = as_widget(clist);
  // There is no XOR context before realizing or after unrealizing, and no rectangle without a
  // focus row.
  if (!drawable(clist) || !RUX_WIDGET_CAN_FOCUS(widget) || clist->focus_row < 0 ||
      !clist->xor_gc)
    return;
  nox_draw_rectangle(clist->list_window, clist->xor_gc, FALSE, 0,
                     row_top(clist, clist->focus_row), clist->list_window_width - 1,
                     clist->row_height - 1);
}

void draw_frame(RuxCList *clist) {
  RuxWidget *widget = as_widget(clist);
  rux_draw_shadow(widget->style, widget->window, RUX_STATE_NORMAL, clist->shadow_type, 0, 0,
                  clist->list_window_width + 2 * xthickness(clist),
                  clist->list_window_height + 2 * ythickness(clist) + clist->title_area.height);
}

void clist_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  ilvo_return_if_fail(area != NULL);
  RuxCList *clist = as_clist(widget);
  if (!drawable(clist)) return;
  ilvoint bw = border_of(clist);
  nox_window_clear_area(widget->window, area->x - bw, area->y - bw, area->width, area->height);
  draw_frame(clist);
  nox_window_clear(clist->list_window);
  // The list window was cleared as a whole just before, so the rows are drawn without regard to
  // the area.
  draw_rows(clist, nullptr);
  for (ilvoint i = 0; i < clist->columns; i++) {
    RuxWidget *button = clist->column_info[i].button;
    NoxRectangle child_area;
    if (clist->column_info[i].visible && button && rux_widget_intersect(button, area, &child_area))
      rux_widget_draw(button, &child_area);
  }
}

void clist_draw_focus(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  draw_focus_rect(as_clist(widget));
}

ilvoint clist_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CLIST (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCList *clist = as_clist(widget);
  if (!drawable(clist)) return FALSE;
  if (event->window == widget->window) draw_frame(clist);
  if (event->window == clist->list_window) draw_rows(clist, &event->area);
  return FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// The class

namespace {


void add_bindings(RuxBindingSet *set) {
  const NoxModifierType none = NoxModifierType(0);
  const NoxModifierType control = NOX_CONTROL_MASK;
  rux_list_item_add_move_bindings(set);
  // Escape is bound to both signals. Each handler looks at the state itself: undoing does nothing
  // during a grab, and aborting does nothing without a resize.
  rux_binding_entry_add_signal(set, XK_Escape, none, "undo_selection", 0);
  rux_binding_entry_add_signal(set, XK_Escape, none, "abort_column_resize", 0);
  // The range is completed when either Shift key comes up, whether or not Control is still held.
  const NoxModifierType shift_release = NoxModifierType(NOX_SHIFT_MASK | NOX_RELEASE_MASK);
  const NoxModifierType shift_control_release =
      NoxModifierType(NOX_SHIFT_MASK | NOX_CONTROL_MASK | NOX_RELEASE_MASK);
  struct Action {
    ilvouint key;
    NoxModifierType modifiers;
    const char *signal;
  };
  const Action actions[] = {
      {XK_space, none, "toggle_focus_row"},
      {XK_space, control, "toggle_add_mode"},
      {XK_slash, control, "select_all"},
      {XK_backslash, control, "unselect_all"},
      {XK_Shift_L, shift_release, "end_selection"},
      {XK_Shift_R, shift_release, "end_selection"},
      {XK_Shift_L, shift_control_release, "end_selection"},
      {XK_Shift_R, shift_control_release, "end_selection"},
  };
  for (const Action &a : actions)
    rux_binding_entry_add_signal(set, a.key, a.modifiers, a.signal, 0);
}

void clist_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxCList *clist = as_clist(object);
  switch (arg_id) {
    case ARG_N_COLUMNS:
      // The number of columns can be given just at creation, since the row records are laid out
      // for it. At least one is made.
      rux_clist_construct(clist, std::max(1, ilvoint(RUX_VALUE_UINT(*arg))), nullptr);
      break;
    case ARG_SHADOW_TYPE:
      rux_clist_set_shadow_type(clist, RuxShadowType(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_SELECTION_MODE:
      rux_clist_set_selection_mode(clist, RuxSelectionMode(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_ROW_HEIGHT: rux_clist_set_row_height(clist, RUX_VALUE_UINT(*arg)); break;
    case ARG_TITLES_ACTIVE:
      if (RUX_VALUE_BOOL(*arg))
        rux_clist_column_titles_active(clist);
      else
        rux_clist_column_titles_passive(clist);
      break;
    case ARG_REORDERABLE: rux_clist_set_reorderable(clist, RUX_VALUE_BOOL(*arg)); break;
    case ARG_USE_DRAG_ICONS: rux_clist_set_use_drag_icons(clist, RUX_VALUE_BOOL(*arg)); break;
    default: break;
  }
}

void clist_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxCList *clist = as_clist(object);
  switch (arg_id) {
    case ARG_N_COLUMNS: RUX_VALUE_UINT(*arg) = ilvouint(clist->columns); break;
    case ARG_SHADOW_TYPE: RUX_VALUE_ENUM(*arg) = clist->shadow_type; break;
    case ARG_SELECTION_MODE: RUX_VALUE_ENUM(*arg) = clist->selection_mode; break;
    case ARG_ROW_HEIGHT:
      // Zero stands for a height that follows the font, the same value rux_clist_set_row_height
      // takes for it.
      RUX_VALUE_UINT(*arg) =
          has_flag(clist, RUX_CLIST_ROW_HEIGHT_SET) ? ilvouint(clist->row_height) : 0;
      break;
    case ARG_TITLES_ACTIVE: {
      bool active = true;
      for (ilvoint i = 0; i < clist->columns; i++)
        if (clist->column_info[i].button && !RUX_WIDGET_SENSITIVE(clist->column_info[i].button))
          active = false;
      RUX_VALUE_BOOL(*arg) = active;
      break;
    }
    case ARG_REORDERABLE: RUX_VALUE_BOOL(*arg) = has_flag(clist, RUX_CLIST_REORDERABLE); break;
    case ARG_USE_DRAG_ICONS:
      RUX_VALUE_BOOL(*arg) = has_flag(clist, RUX_CLIST_USE_DRAG_ICONS);
      break;
    // An unknown id is reported through the type of the argument.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void clist_forall(RuxContainer *container, ilvoboolean include_internals, RuxCallback callback,
                  ilvopointer callback_data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_CLIST (container));
  ilvo_return_if_fail(callback != NULL);
  // The title buttons are internal parts of the list, so a caller who did not ask for internals
  // sees no children.
  if (!include_internals) return;
  RuxCList *clist = as_clist(container);
  for (ilvoint i = 0; i < clist->columns; i++)
    if (RuxWidget *button = clist->column_info[i].button) callback(button, callback_data);
}

void clist_destroy(RuxObject *object) {
  RuxCList *clist = as_clist(object);
  // Keeps clearing the rows from redrawing a list that is going away.
  clist->freeze_count++;
  rux_clist_clear(clist);
  for (RuxAdjustment **slot : {&clist->hadjustment, &clist->vadjustment}) {
    if (!*slot) continue;
    // An adjustment may outlive the list, so its handlers must go before the reference is dropped.
    rux_signal_disconnect_by_data(as_object(*slot), clist);
    rux_object_unref(as_object(*slot));
    *slot = nullptr;
  }
  release_grab_and_timers(clist);
  for (ilvoint i = 0; i < clist->columns; i++) {
    if (RuxWidget *button = clist->column_info[i].button) {
      rux_widget_unparent(button);
      // The fields are cleared as they are released, so running this twice does no harm to them.
      clist->column_info[i].button = nullptr;
    }
  }
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

// Frees the memory that clist_destroy left in place, because other code may look at the columns
// between the two. The rows are gone by then, so their blocks can be given up whole.
void clist_finalize(RuxObject *object) {
  RuxCList *clist = as_clist(object);
  for (ilvoint i = 0; i < clist->columns; i++) ilvo_free(clist->column_info[i].title);
  ilvo_free(clist->column_info);
  clist->column_info = nullptr;
  if (clist->row_chunk) ilvo_mem_chunk_destroy(clist->row_chunk);
  if (clist->cell_chunk) ilvo_mem_chunk_destroy(clist->cell_chunk);
  clist->row_chunk = clist->cell_chunk = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void clist_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  auto *clist_class = static_cast<RuxCListClass *>(klass);
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_CONTAINER));
  // Must be set before the first list is made, since clist_init stores its cursor under this key.
  row_cursor_key = ilvo_quark_from_static_string("rux-clist-row-cursor");
  RuxType type = object_class->type;

  rux_object_add_arg_type("RuxCList::n_columns", RUX_TYPE_UINT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT_ONLY, ARG_N_COLUMNS);
  rux_object_add_arg_type("RuxCList::shadow_type", RUX_TYPE_SHADOW_TYPE, RUX_ARG_READWRITE,
                          ARG_SHADOW_TYPE);
  rux_object_add_arg_type("RuxCList::selection_mode", RUX_TYPE_SELECTION_MODE,
                          RUX_ARG_READWRITE, ARG_SELECTION_MODE);
  rux_object_add_arg_type("RuxCList::row_height", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_ROW_HEIGHT);
  rux_object_add_arg_type("RuxCList::titles_active", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_TITLES_ACTIVE);
  rux_object_add_arg_type("RuxCList::reorderable", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_REORDERABLE);
  rux_object_add_arg_type("RuxCList::use_drag_icons", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_USE_DRAG_ICONS);

#define SLOT(field) RUX_SIGNAL_OFFSET(RuxCListClass, field)
  clist_signals[SET_SCROLL_ADJUSTMENTS] = rux_signal_new(
      "set_scroll_adjustments", RUX_RUN_LAST, type, SLOT(set_scroll_adjustments),
      rux_marshal_none__pointer_pointer, RUX_TYPE_NONE, 2, RUX_TYPE_ADJUSTMENT,
      RUX_TYPE_ADJUSTMENT);
  // Selecting and unselecting run the class handler first, so the application's handlers see the
  // new state. Moving and resizing run it last, so they are told before the change.
  clist_signals[SELECT_ROW] = rux_signal_new(
      "select_row", RUX_RUN_FIRST, type, SLOT(select_row), rux_marshal_none__int_int_pointer,
      RUX_TYPE_NONE, 3, RUX_TYPE_INT, RUX_TYPE_INT, RUX_TYPE_NOX_EVENT);
  clist_signals[UNSELECT_ROW] = rux_signal_new(
      "unselect_row", RUX_RUN_FIRST, type, SLOT(unselect_row), rux_marshal_none__int_int_pointer,
      RUX_TYPE_NONE, 3, RUX_TYPE_INT, RUX_TYPE_INT, RUX_TYPE_NOX_EVENT);
  clist_signals[ROW_MOVE] =
      rux_signal_new("row_move", RUX_RUN_LAST, type, SLOT(row_move), rux_marshal_none__int_int,
                     RUX_TYPE_NONE, 2, RUX_TYPE_INT, RUX_TYPE_INT);
  clist_signals[CLICK_COLUMN] =
      rux_signal_new("click_column", RUX_RUN_FIRST, type, SLOT(click_column),
                     rux_marshal_none__int, RUX_TYPE_NONE, 1, RUX_TYPE_INT);
  clist_signals[RESIZE_COLUMN] =
      rux_signal_new("resize_column", RUX_RUN_LAST, type, SLOT(resize_column),
                     rux_marshal_none__int_int, RUX_TYPE_NONE, 2, RUX_TYPE_INT, RUX_TYPE_INT);
  // Marks signals that may be emitted from outside, which is how the key bindings reach them.
  const ilvouint action = RUX_RUN_LAST | RUX_RUN_ACTION;
  struct Plain {
    int id;
    const char *name;
    ilvouint offset;
  };
  const Plain plain[] = {
      {TOGGLE_FOCUS_ROW, "toggle_focus_row", SLOT(toggle_focus_row)},
      {SELECT_ALL, "select_all", SLOT(select_all)},
      {UNSELECT_ALL, "unselect_all", SLOT(unselect_all)},
      {UNDO_SELECTION, "undo_selection", SLOT(undo_selection)},
      {START_SELECTION, "start_selection", SLOT(start_selection)},
      {END_SELECTION, "end_selection", SLOT(end_selection)},
      {TOGGLE_ADD_MODE, "toggle_add_mode", SLOT(toggle_add_mode)},
      {ABORT_COLUMN_RESIZE, "abort_column_resize", SLOT(abort_column_resize)},
  };
  // The signals without arguments differ in name and slot only, so they are registered from the
  // table.
  for (const Plain &p : plain)
    clist_signals[p.id] =
        rux_signal_new(p.name, action, type, p.offset, rux_marshal_none__none, RUX_TYPE_NONE, 0);
  clist_signals[EXTEND_SELECTION] = rux_signal_new(
      "extend_selection", action, type, SLOT(extend_selection), rux_marshal_none__int_float_bool,
      RUX_TYPE_NONE, 3, RUX_TYPE_SCROLL_TYPE, RUX_TYPE_FLOAT, RUX_TYPE_BOOL);
  clist_signals[SCROLL_VERTICAL] =
      rux_signal_new("scroll_vertical", action, type, SLOT(scroll_vertical),
                     rux_marshal_none__int_float, RUX_TYPE_NONE, 2, RUX_TYPE_SCROLL_TYPE,
                     RUX_TYPE_FLOAT);
  clist_signals[SCROLL_HORIZONTAL] =
      rux_signal_new("scroll_horizontal", action, type, SLOT(scroll_horizontal),
                     rux_marshal_none__int_float, RUX_TYPE_NONE, 2, RUX_TYPE_SCROLL_TYPE,
                     RUX_TYPE_FLOAT);
#undef SLOT
  rux_object_class_add_signals(object_class, clist_signals, LAST_SIGNAL);

  object_class->set_arg = clist_set_arg;
  object_class->get_arg = clist_get_arg;
  object_class->destroy = clist_destroy;
  object_class->finalize = clist_finalize;

  widget_class->realize = clist_realize;
  widget_class->unrealize = clist_unrealize;
  widget_class->map = clist_map;
  widget_class->unmap = clist_unmap;
  widget_class->draw = clist_draw;
  widget_class->draw_focus = clist_draw_focus;
  widget_class->size_request = clist_size_request;
  widget_class->size_allocate = clist_size_allocate;
  widget_class->style_set = clist_style_set;
  widget_class->button_press_event = clist_button_press;
  widget_class->button_release_event = clist_button_release;
  widget_class->motion_notify_event = clist_motion;
  widget_class->expose_event = clist_expose;
  widget_class->key_press_event = clist_key_press;
  widget_class->focus_in_event = clist_focus_in;
  widget_class->focus_out_event = clist_focus_out;
  widget_class->drag_begin = clist_drag_begin;
  widget_class->drag_end = clist_drag_end;
  widget_class->drag_leave = clist_drag_leave;
  widget_class->drag_motion = clist_drag_motion;
  widget_class->drag_drop = clist_drag_drop;
  widget_class->drag_data_get = clist_drag_data_get;
  widget_class->drag_data_received = clist_drag_data_received;
  // Lets a scrolled window hand its adjustments to the list directly, without a viewport in
  // between.
  widget_class->set_scroll_adjustments_signal = clist_signals[SET_SCROLL_ADJUSTMENTS];

  container_class->forall = clist_forall;
  container_class->focus = clist_focus;
  container_class->set_focus_child = clist_set_focus_child;

  clist_class->set_scroll_adjustments = real_set_scroll_adjustments;
  clist_class->refresh = real_refresh;
  clist_class->select_row = real_select_row;
  clist_class->unselect_row = real_unselect_row;
  clist_class->row_move = real_row_move;
  // Clicking a title has no default action; sorting by the column is left to the application.
  clist_class->click_column = nullptr;
  clist_class->resize_column = real_resize_column;
  clist_class->toggle_focus_row = real_toggle_focus_row;
  clist_class->select_all = real_select_all;
  clist_class->unselect_all = real_unselect_all;
  clist_class->undo_selection = real_undo_selection;
  clist_class->start_selection = real_start_selection;
  clist_class->end_selection = real_end_selection;
  clist_class->extend_selection = real_extend_selection;
  clist_class->scroll_horizontal = real_scroll_horizontal;
  clist_class->scroll_vertical = real_scroll_vertical;
  clist_class->toggle_add_mode = real_toggle_add_mode;
  clist_class->abort_column_resize = real_abort_column_resize;
  clist_class->resync_selection = real_resync_selection;
  clist_class->find_selected = real_find_selected;
  clist_class->draw_row = real_draw_row;
  clist_class->draw_drag_highlight = real_draw_drag_highlight;
  clist_class->clear = real_clear;
  clist_class->preview_unselect_all = real_preview_unselect_all;
  clist_class->sort_list = real_sort_list;
  clist_class->insert_row = real_insert_row;
  clist_class->remove_row = real_remove_row;
  clist_class->set_cell_contents = real_set_cell_contents;
  clist_class->cell_size_request = real_cell_size_request;

  // Comes after the signals, because the bindings refer to them by name.
  add_bindings(rux_binding_set_by_class(klass));
}

void clist_init(ilvopointer object, ilvopointer) {
  RuxCList *clist = as_clist(object);
  // The list has windows of its own, and its body can take the keyboard focus.
  RUX_WIDGET_UNSET_FLAGS(as_widget(object), RUX_NO_WINDOW);
  RUX_WIDGET_SET_FLAGS(as_widget(object), RUX_CAN_FOCUS);
  // The focus starts outside the body. For drags within the list, lines mark the place to drop,
  // and the default icon is shown.
  clist->flags = RUX_CLIST_FOCUS_AWAY | RUX_CLIST_USE_DRAG_ICONS | RUX_CLIST_DRAW_DRAG_LINE;
  clist->title_area = {0, 0, 1, 1};
  clist->list_window_width = 1;
  clist->list_window_height = 1;
  clist->shadow_type = RUX_SHADOW_IN;
  clist->selection_mode = RUX_SELECTION_SINGLE;
  clist->undo_focus = -1;
  // The first button selects and drags. The others have no action until the application gives them
  // one.
  clist->button_actions[0] = RUX_BUTTON_SELECTS | RUX_BUTTON_DRAGS;
  clist->pressed_cell.row = clist->pressed_cell.column = -1;
  clist->focus_row = -1;
  clist->anchor = -1;
  clist->anchor_state = RUX_STATE_SELECTED;
  clist->drag_pos = -1;
  clist->sort_type = RUX_SORT_ASCENDING;
  clist->compare_func = default_compare;
  // Owned by the object and released through free_row_cursor when the object's data goes.
  rux_object_set_data_by_id_full(as_object(clist), row_cursor_key, new RowCursor,
                                 free_row_cursor);
}

}  // namespace

RuxType rux_clist_get_type(void) {
  static RuxType clist_type = 0;
  if (!clist_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxCList";
    info.object_size = sizeof(RuxCList);
    info.class_size = sizeof(RuxCListClass);
    info.class_init_func = clist_class_init;
    info.object_init_func = clist_init;
    clist_type = rux_type_unique(RUX_TYPE_CONTAINER, &info);
  }
  return clist_type;
}

RuxWidget *rux_clist_new(ilvoint columns) { return rux_clist_new_with_titles(columns, nullptr); }

RuxWidget *rux_clist_new_with_titles(ilvoint columns, ilvochar *titles[]) {
  // A list without columns is refused, since a row needs at least one cell.
  ilvo_return_val_if_fail(columns > 0, nullptr);
  auto *widget = static_cast<RuxWidget *>(rux_type_new(rux_clist_get_type()));
  rux_clist_construct(as_clist(widget), columns, titles);
  return widget;
}

void rux_clist_construct(RuxCList *clist, ilvoint columns, ilvochar *titles[]) {
  RETURN_IF_NOT_CLIST(clist);
  ilvo_return_if_fail(columns > 0);
  // Constructing happens once. A second call would lose the column records and put cells of
  // another size into the same blocks.
  ilvo_return_if_fail(RUX_OBJECT_CONSTRUCTED (clist) == FALSE);
  rux_object_constructed(as_object(clist));
  if (!clist->row_chunk)
    clist->row_chunk = ilvo_mem_chunk_new("clist row mem chunk", sizeof(RuxCListRow),
                                          sizeof(RuxCListRow) * 64, ILVO_ALLOC_AND_FREE);
  // A block holds the cells of one row, so its size depends on the column count. Space is taken
  // for 64 rows at a time.
  if (!clist->cell_chunk)
    clist->cell_chunk =
        ilvo_mem_chunk_new("clist cell mem chunk", ilvoint(sizeof(RuxCell)) * columns,
                           sizeof(RuxCell) * ilvoulong(columns) * 64, ILVO_ALLOC_AND_FREE);
  clist->columns = columns;
  clist->column_info =
      static_cast<RuxCListColumn *>(ilvo_malloc0(sizeof(RuxCListColumn) * ilvoulong(columns)));
  for (ilvoint i = 0; i < columns; i++) {
    RuxCListColumn &info = clist->column_info[i];
    info.visible = TRUE;
    info.resizeable = TRUE;
    info.justification = RUX_JUSTIFY_LEFT;
    // -1 means no limit, for the minimum and the maximum alike.
    info.min_width = -1;
    info.max_width = -1;
  }
  // The first column has a button even without titles, and it covers the columns after it that
  // have none.
  create_title_button(clist, 0);
  if (titles) {
    set_flag(clist, RUX_CLIST_SHOW_TITLES);
    // The array must hold an entry for each column; a null entry gives a button without text.
    for (ilvoint i = 0; i < columns; i++) rux_clist_set_column_title(clist, i, titles[i]);
  } else {
    unset_flag(clist, RUX_CLIST_SHOW_TITLES);
  }
}

void rux_clist_freeze(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  // Each freeze needs a thaw. Changes to the list are still made in between; it is the drawing
  // that waits.
  clist->freeze_count++;
}

void rux_clist_thaw(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  // A thaw too many does nothing. The last one brings the scrollbars up to date and draws once.
  if (clist->freeze_count > 0 && --clist->freeze_count == 0) class_of(clist)->refresh(clist);
}

void rux_clist_set_shadow_type(RuxCList *clist, RuxShadowType type) {
  RETURN_IF_NOT_CLIST(clist);
  clist->shadow_type = type;
  if (RUX_WIDGET_VISIBLE(as_widget(clist))) rux_widget_queue_resize(as_widget(clist));
}

ilvoint rux_clist_prepend(RuxCList *clist, ilvochar *text[]) {
  RETURN_VAL_IF_NOT_CLIST(clist, -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  // The answer is the row's real index, which can differ from 0 in a list that keeps itself
  // sorted.
  return class_of(clist)->insert_row(clist, 0, text);
}

ilvoint rux_clist_append(RuxCList *clist, ilvochar *text[]) {
  RETURN_VAL_IF_NOT_CLIST(clist, -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  return class_of(clist)->insert_row(clist, clist->rows, text);
}

ilvoint rux_clist_insert(RuxCList *clist, ilvoint row, ilvochar *text[]) {
  RETURN_VAL_IF_NOT_CLIST(clist, -1);
  ilvo_return_val_if_fail(text != NULL, -1);
  // A row outside the list means the end here, whereas the class slot refuses it.
  if (row < 0 || row > clist->rows) row = clist->rows;
  return class_of(clist)->insert_row(clist, row, text);
}

void rux_clist_remove(RuxCList *clist, ilvoint row) {
  RETURN_IF_NOT_CLIST(clist);
  class_of(clist)->remove_row(clist, row);
}

void rux_clist_clear(RuxCList *clist) {
  RETURN_IF_NOT_CLIST(clist);
  class_of(clist)->clear(clist);
}

void rux_clist_row_move(RuxCList *clist, ilvoint source_row, ilvoint dest_row) {
  RETURN_IF_NOT_CLIST(clist);
  // Checked before the signal, so that "row_move" is sent for real moves only.
  if (has_flag(clist, RUX_CLIST_AUTO_SORT) || !row_in_list(clist, source_row) ||
      !row_in_list(clist, dest_row) || source_row == dest_row)
    return;
  rux_signal_emit(as_object(clist), clist_signals[ROW_MOVE], source_row, dest_row);
}

void rux_clist_swap_rows(RuxCList *clist, ilvoint row1, ilvoint row2) {
  RETURN_IF_NOT_CLIST(clist);
  ilvo_return_if_fail(row1 != row2);
  if (has_flag(clist, RUX_CLIST_AUTO_SORT)) return;
  rux_clist_freeze(clist);
  // Two moves make a swap. With A B C D and rows 0 and 2, moving 2 to 0 gives C A B D, and moving
  // 1 to 2 gives C B A D. For neighbours the second move has nothing left to do.
  ilvoint first = std::min(row1, row2), last = std::max(row1, row2);
  rux_clist_row_move(clist, last, first);
  rux_clist_row_move(clist, first + 1, last);
  rux_clist_thaw(clist);
}

RuxCellType rux_clist_get_cell_type(RuxCList *clist, ilvoint row, ilvoint column) {
  // -1 is no real cell type and stands for a cell outside the list.
  RETURN_VAL_IF_NOT_CLIST(clist, RuxCellType(-1));
  RuxCListRow *clist_row = row_at(clist, row);
  if (!clist_row || !column_in_list(clist, column)) return RuxCellType(-1);
  return clist_row->cells[column].type;
}

namespace {

// The row record when both row and column are in the list.
RuxCListRow *cell_row(RuxCList *clist, ilvoint row, ilvoint column) {
  return column_in_list(clist, column) ? row_at(clist, row) : nullptr;
}

// The common path of the calls that set a cell by row and column. An index outside the list
// changes nothing.
void set_contents(RuxCList *clist, ilvoint row, ilvoint column, RuxCellType type,
                  const ilvochar *text, ilvouint8 spacing, NoxPixmap *pixmap, NoxBitmap *mask) {
  RuxCListRow *clist_row = cell_row(clist, row, column);
  if (!clist_row) return;
  // The class slot takes over these references, so the caller of the public functions keeps its
  // own. A mask without a pixmap is dropped.
  if (pixmap) nox_pixmap_ref(pixmap);
  if (pixmap && mask) nox_bitmap_ref(mask);
  class_of(clist)->set_cell_contents(clist, clist_row, column, type, text, spacing, pixmap,
                                     pixmap ? mask : nullptr);
  redraw_row(clist, row, clist_row);
}

}  // namespace

void rux_clist_set_text(RuxCList *clist, ilvoint row, ilvoint column, const ilvochar *text) {
  RETURN_IF_NOT_CLIST(clist);
  set_contents(clist, row, column, RUX_CELL_TEXT, text, 0, nullptr, nullptr);
}

ilvoboolean rux_clist_get_text(RuxCList *clist, ilvoint row, ilvoint column, ilvochar **text) {
  RETURN_VAL_IF_NOT_CLIST(clist, FALSE);
  RuxCListRow *clist_row = cell_row(clist, row, column);
  // A cell with pixmap and text does not answer here; rux_clist_get_pixtext reads it.
  if (!clist_row || clist_row->cells[column].type != RUX_CELL_TEXT) return FALSE;
  // The string belongs to the cell and lives until its contents change. The caller must neither
  // free nor keep it.
  if (text) *text = clist_row->cells[column].contents.text;
  return TRUE;
}

void rux_clist_set_pixmap(RuxCList *clist, ilvoint row, ilvoint column, NoxPixmap *pixmap,
                          NoxBitmap *mask) {
  RETURN_IF_NOT_CLIST(clist);
  set_contents(clist, row, column, RUX_CELL_PIXMAP, nullptr, 0, pixmap, mask);
}

ilvoboolean rux_clist_get_pixmap(RuxCList *clist, ilvoint row, ilvoint column,
                                 NoxPixmap **pixmap, NoxBitmap **mask) {
  RETURN_VAL_IF_NOT_CLIST(clist, FALSE);
  RuxCListRow *clist_row = cell_row(clist, row, column);
  if (!clist_row || clist_row->cells[column].type != RUX_CELL_PIXMAP) return FALSE;
  // No reference is added for the caller, who must take one to keep the pixmap beyond the cell's
  // next change.
  if (pixmap) *pixmap = clist_row->cells[column].contents.pixmap.pixmap;
  if (mask) *mask = clist_row->cells[column].contents.pixmap.mask;
  return TRUE;
}

void rux_clist_set_pixtext(RuxCList *clist, ilvoint row, ilvoint column, const ilvochar *text,
                           ilvouint8 spacing, NoxPixmap *pixmap, NoxBitmap *mask) {
  RETURN_IF_NOT_CLIST(clist);
  set_contents(clist, row, column, RUX_CELL_PIXTEXT, text, spacing, pixmap, mask);
}

ilvoboolean rux_clist_get_pixtext(RuxCList *clist, ilvoint row, ilvoint column,
                                  ilvochar **text, ilvouint8 *spacing, NoxPixmap **pixmap,
                                  NoxBitmap **mask) {
  RETURN_VAL_IF_NOT_CLIST(clist, FALSE);
  RuxCListRow *clist_row = cell_row(clist, row, column);
  if (!clist_row || clist_row->cells[column].type != RUX_CELL_PIXTEXT) return FALSE;
  const RuxCell &cell = clist_row->cells[column];
  if (text) *text = cell.contents.pixtext.text;
  if (spacing) *spacing = cell.contents.pixtext.spacing;
  if (pixmap) *pixmap = cell.contents.pixtext.pixmap;
  if (mask) *mask = cell.contents.pixtext.mask;
  return TRUE;
}

void rux_clist_set_shift(RuxCList *clist, ilvoint row, ilvoint column, ilvoint vertical,
                         ilvoint horizontal) {
  RETURN_IF_NOT_CLIST(clist);
  RuxCListRow *clist_row = cell_row(clist, row, column);
  if (!clist_row) return;
  bool fit = may_auto_resize(clist, column);
  // Measured before the shift changes, because the shift is part of the cell's width.
  ilvoint old_width = fit ? cell_width(clist, clist_row, column) : 0;
  clist_row->cells[column].vertical = ilvoint16(vertical);
  clist_row->cells[column].horizontal = ilvoint16(horizontal);
  if (fit) column_auto_resize(clist, clist_row, column, old_width);
  redraw_row(clist, row, clist_row);
}

void rux_clist_set_row_data(RuxCList *clist, ilvoint row, ilvopointer data) {
  rux_clist_set_row_data_full(clist, row, data, nullptr);
}

void rux_clist_set_row_data_full(RuxCList *clist, ilvoint row, ilvopointer data,
                                 IlvoDestroyNotify destroy) {
  RETURN_IF_NOT_CLIST(clist);
  RuxCListRow *clist_row = row_at(clist, row);
  if (!clist_row) return;
  clist_row->data = data;
  // Called by delete_row with the data when the row is removed or the list is cleared.
  clist_row->destroy = destroy;
}

ilvopointer rux_clist_get_row_data(RuxCList *clist, ilvoint row) {
  RETURN_VAL_IF_NOT_CLIST(clist, nullptr);
  RuxCListRow *clist_row = row_at(clist, row);
  return clist_row ? clist_row->data : nullptr;
}

ilvoint rux_clist_find_row_from_data(RuxCList *clist, ilvopointer data) {
  RETURN_VAL_IF_NOT_CLIST(clist, -1);
  ilvoint row = 0;
  // Compares pointers and walks from the top, so the first row with this data wins.
  for (IlvoList *link = clist->row_list; link; link = link->next, row++)
    if (row_of(link)->data == data) return row;
  return -1;
}

namespace {

void set_row_color(RuxCList *clist, ilvoint row, NoxColor *color, bool foreground) {
  RuxCListRow *clist_row = row_at(clist, row);
  if (!clist_row) return;
  NoxColor &slot = foreground ? clist_row->foreground : clist_row->background;
  if (color) {
    slot = *color;
    // Before realizing there is no colormap to allocate from; attach_row_styles does it then.
    if (RUX_WIDGET_REALIZED(as_widget(clist)))
      nox_color_alloc(rux_widget_get_colormap(as_widget(clist)), &slot);
  }
  if (foreground)
    clist_row->fg_set = color ? TRUE : FALSE;
  else
    clist_row->bg_set = color ? TRUE : FALSE;
  redraw_row(clist, row, clist_row);
}

}  // namespace

void rux_clist_set_foreground(RuxCList *clist, ilvoint row, NoxColor *color) {
  RETURN_IF_NOT_CLIST(clist);
  set_row_color(clist, row, color, true);
}

void rux_clist_set_background(RuxCList *clist, ilvoint row, NoxColor *color) {
  RETURN_IF_NOT_CLIST(clist);
  set_row_color(clist, row, color, false);
}

void rux_clist_set_cell_style(RuxCList *clist, ilvoint row, ilvoint column, RuxStyle *style) {
  RETURN_IF_NOT_CLIST(clist);
  RuxCListRow *clist_row = cell_row(clist, row, column);
  if (!clist_row || clist_row->cells[column].style == style) return;
  bool fit = may_auto_resize(clist, column);
  // The old width has to be measured with the old style, as another font changes it.
  ilvoint old_width = fit ? cell_width(clist, clist_row, column) : 0;
  release_style(clist, clist_row->cells[column].style);
  // The old style was released first. The check above ensures that it is not the one being set.
  clist_row->cells[column].style = adopt_style(clist, style);
  if (fit) column_auto_resize(clist, clist_row, column, old_width);
  redraw_row(clist, row, clist_row);
}

RuxStyle *rux_clist_get_cell_style(RuxCList *clist, ilvoint row, ilvoint column) {
  RETURN_VAL_IF_NOT_CLIST(clist, nullptr);
  RuxCListRow *clist_row = cell_row(clist, row, column);
  return clist_row ? clist_row->cells[column].style : nullptr;
}

void rux_clist_set_row_style(RuxCList *clist, ilvoint row, RuxStyle *style) {
  RETURN_IF_NOT_CLIST(clist);
  RuxCListRow *clist_row = row_at(clist, row);
  if (!clist_row || clist_row->style == style) return;
  bool measure = !has_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
  // A row style can change the width of each of its cells, so the old widths are kept by column.
  // Columns without automatic width stay 0 and are passed over later.
  std::vector<ilvoint> old_widths(size_t(clist->columns), 0);
  if (measure)
    for (ilvoint i = 0; i < clist->columns; i++)
      if (clist->column_info[i].auto_resize)
        old_widths[size_t(i)] = cell_width(clist, clist_row, i);
  release_style(clist, clist_row->style);
  clist_row->style = adopt_style(clist, style);
  if (measure)
    for (ilvoint i = 0; i < clist->columns; i++)
      column_auto_resize(clist, clist_row, i, old_widths[size_t(i)]);
  redraw_row(clist, row, clist_row);
}

RuxStyle *rux_clist_get_row_style(RuxCList *clist, ilvoint row) {
  RETURN_VAL_IF_NOT_CLIST(clist, nullptr);
  RuxCListRow *clist_row = row_at(clist, row);
  return clist_row ? clist_row->style : nullptr;
}

void rux_clist_set_selectable(RuxCList *clist, ilvoint row, ilvoboolean selectable) {
  RETURN_IF_NOT_CLIST(clist);
  RuxCListRow *clist_row = row_at(clist, row);
  // A call that changes nothing ends here, before it could disturb a mouse selection.
  if (!clist_row || bool(clist_row->selectable) == bool(selectable)) return;
  clist_row->selectable = selectable ? TRUE : FALSE;
  if (selectable || clist_row->state != RUX_STATE_SELECTED) return;
  // The row may be part of an open range. The range is completed first, so that the unselecting
  // below works on the committed selection.
  if (extended(clist) && clist->anchor >= 0) {
    clist->pressed_button = 0;
    release_grab_and_timers(clist);
    class_of(clist)->resync_selection(clist, nullptr);
  }
  // A row that can no longer be selected must not stay in the selection.
  emit_unselect(clist, row, -1, nullptr);
}

ilvoboolean rux_clist_get_selectable(RuxCList *clist, ilvoint row) {
  RETURN_VAL_IF_NOT_CLIST(clist, FALSE);
  RuxCListRow *clist_row = row_at(clist, row);
  return clist_row ? clist_row->selectable : FALSE;
}

// ---------------------------------------------------------------------------
// What the column tree draws and cancels with

void rux_clist_cell_gcs(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                        RuxStyle **style, NoxGC **fg_gc, NoxGC **bg_gc) {
  // Hands out the contexts as cell_gcs finds them. The row's own colours must already be loaded
  // into the shared contexts.
  CellGCs gcs = cell_gcs(clist, clist_row, column);
  *style = gcs.style;
  *fg_gc = gcs.fg;
  *bg_gc = gcs.bg;
}

ilvoint rux_clist_draw_cell_pixmap(NoxWindow *window, const NoxRectangle &clip, NoxGC *gc,
                                   NoxPixmap *pixmap, NoxBitmap *mask, ilvoint x, ilvoint y,
                                   ilvoint width, ilvoint height) {
  return draw_cell_pixmap(window, clip, gc, pixmap, mask, x, y, width, height);
}

ilvoint rux_clist_text_baseline(RuxCList *clist, RuxStyle *style) {
  return text_baseline_for(clist, style);
}

void rux_clist_cancel_pointer(RuxCList *clist) {
  // Clearing the button as well makes clist_button_release ignore the release that still follows.
  clist->pressed_button = 0;
  release_grab_and_timers(clist);
}

void rux_clist_fit_column(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                          ilvoint old_width) {
  // old_width must have been measured before the cell changed. A null row stands for a cell that
  // has gone.
  column_auto_resize(clist, clist_row, column, old_width);
}
