// The column tree, top to bottom: rows and the structure primitives (link
// and unlink), walks and searches, inserting, removing and moving nodes,
// the n-ary tree conversion, expansion and the tree's cell operations,
// node attributes, selection, sorting, drag to reorder, drawing, and last
// the class with its arguments and constructors.
//
// Every node is an element of one doubly linked chain.  row_list chains
// the viewable nodes in pre-order; a collapsed node's children form a
// chain of their own whose first element points back at the collapsed
// node and whose last element has no next.  Expanding splices that chain
// into the list behind the node, collapsing cuts it out again, so every
// column-list mechanism that counts rows sees exactly what is shown.
#include "ruxlib/widgets/lists/ruxctree.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <ilvo/ilvodataset.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxbindings.h"
#include "ruxlib/core/ruxdnd.h"
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/lists/ruxclistprivate.h"

namespace {

// These values index ctree_signals, and LAST_SIGNAL gives both the size of that array and the
// count handed to rux_object_class_add_signals. A new signal therefore goes before LAST_SIGNAL and
// needs its rux_signal_new call in ctree_class_init.
enum {
  TREE_SELECT_ROW,
  TREE_UNSELECT_ROW,
  TREE_EXPAND,
  TREE_COLLAPSE,
  TREE_MOVE,
  CHANGE_FOCUS_ROW_EXPANSION,
  LAST_SIGNAL
};

// The ids under which ctree_class_init registers the arguments and on which ctree_set_arg and
// ctree_get_arg switch. ARG_0 is not registered; it just keeps the real ids from starting at zero.
enum {
  ARG_0,
  ARG_N_COLUMNS,
  ARG_TREE_COLUMN,
  ARG_INDENT,
  ARG_SPACING,
  ARG_SHOW_STUB,
  ARG_LINE_STYLE,
  ARG_EXPANDER_STYLE
};

// Filled once by ctree_class_init. The emitting helpers below read the ids from here, so nothing
// may emit before the class exists.
ilvouint ctree_signals[LAST_SIGNAL] = {};
// The column list's class, set in ctree_class_init. Overrides chain up through it, for example
// real_clear and, by way of parent_widget_class, the realize and drag handlers.
RuxCListClass *parent_class = nullptr;

// The line between two rows. Rows therefore repeat every row_height + CELL_SPACING pixels, a pitch
// that drawing, scrolling and hit testing must all use alike.
constexpr ilvoint CELL_SPACING = 1;
// Pixels on either side of a column's text area that still belong to its cell: real_draw_row
// paints them with the cell's background and ctree_drag_motion counts them to the column.
constexpr ilvoint COLUMN_INSET = 3;
constexpr ilvoint PM_SIZE = 8;  // the square and circle expanders
// Comes to 14. A tab's rounded end is half of an ellipse 2 * TAB_SIZE wide, and the ancestors' tab
// edges are stepped back from offset + TAB_SIZE.
constexpr ilvoint TAB_SIZE = PM_SIZE + 6;
// How many rows, and how many cell arrays, one block of the memory chunks made in
// rux_ctree_construct holds.
constexpr ilvoint ROW_ELEMENTS = 64;

// Under this key ctree_drag_motion keeps the current drop position on the drag context, where
// ctree_drag_data_received picks it up.
const char *const drag_dest_key = "rux-clist-drag-dest";
// Name of the drag target that marks a reorder inside the list; it is compared as an atom, both in
// the offered targets and in the received data.
const char *const reorder_target = "rux-clist-drag-reorder";
const char *const pending_args_key = "rux-ctree-pending-args";

// These casts check nothing at run time. They rest on the parent struct lying at the start of each
// derived struct, so the type checks belong in the callers.
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxCTree *as_ctree(ilvopointer object) { return static_cast<RuxCTree *>(object); }
// The class of the actual instance, not of RuxCTree. Calls made through it reach the override of a
// derived class.
RuxCListClass *clist_class_of(RuxCList *clist) {
  return reinterpret_cast<RuxCListClass *>(as_object(clist)->klass);
}
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }

// A node and its list element are the same memory, and the element's data is the row. The two
// row_of overloads therefore give the same row, whichever view of the element the caller holds.
RuxCTreeRow *row_of(RuxCTreeNode *node) { return RUX_CTREE_ROW(node); }
RuxCTreeRow *row_of(IlvoList *link) { return static_cast<RuxCTreeRow *>(link->data); }
RuxCTreeNode *node_of(IlvoList *link) { return RUX_CTREE_NODE(link); }
// A null node becomes a null link, which set_next and set_prev rely on when they end a chain.
IlvoList *link_of(RuxCTreeNode *node) { return reinterpret_cast<IlvoList *>(node); }
RuxCTreeNode *next_of(RuxCTreeNode *node) { return RUX_CTREE_NODE_NEXT(node); }
RuxCTreeNode *prev_of(RuxCTreeNode *node) { return RUX_CTREE_NODE_PREV(node); }
// set_next and set_prev each write one direction only. Whoever relinks has to write the opposite
// pointer too, except where a collapsed node's first child points back at a node that does not
// point at it.
void set_next(RuxCTreeNode *node, RuxCTreeNode *next) { node->list.next = link_of(next); }
void set_prev(RuxCTreeNode *node, RuxCTreeNode *prev) { node->list.prev = link_of(prev); }
RuxCTreeNode *first_node(RuxCList *clist) { return node_of(clist->row_list); }

// The flags field has 16 bits, hence the casts back after the bit operations in the two setters
// below.
bool has_flag(RuxCList *clist, ilvouint flag) { return (clist->flags & flag) != 0; }
void set_flag(RuxCList *clist, ilvouint flag) { clist->flags = ilvouint16(clist->flags | flag); }
void unset_flag(RuxCList *clist, ilvouint flag) { clist->flags = ilvouint16(clist->flags & ~flag); }
bool frozen(RuxCList *clist) { return clist->freeze_count > 0; }
bool extended(RuxCList *clist) { return clist->selection_mode == RUX_SELECTION_EXTENDED; }
bool resize_blocked(RuxCList *clist) { return has_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED); }
// Whether a changed cell may alter the column's width now. The column is used as an index
// unchecked, so callers pass one that is in range.
bool may_auto_resize(RuxCList *clist, ilvoint column) {
  return clist->column_info[column].auto_resize && !resize_blocked(clist);
}
bool column_in_tree(RuxCTree *ctree, ilvoint column) {
  return column >= 0 && column < ctree->clist.columns;
}

}  // namespace

// Both macros expand to two statements, so they need a line of their own and cannot be the body of
// an if without braces.
#define RETURN_IF_NOT_CTREE(ctree)     \
  ilvo_return_if_fail(ctree != NULL); \
  ilvo_return_if_fail(RUX_IS_CTREE (ctree))
#define RETURN_VAL_IF_NOT_CTREE(ctree, val)     \
  ilvo_return_val_if_fail(ctree != NULL, val); \
  ilvo_return_val_if_fail(RUX_IS_CTREE (ctree), val)

namespace {

// ---------------------------------------------------------------------------
// Rows

RuxCTreeRow *new_tree_row(RuxCTree *ctree) {
  // The row comes zeroed, so its level is 0 until rux_ctree_link runs set_levels. viewable and
  // real_set_cell_contents read level 0 as "in no tree", which lets the cells be filled before
  // linking without touching column widths.
  RuxCList *clist = &ctree->clist;
  auto *ctree_row = static_cast<RuxCTreeRow *>(ilvo_mem_chunk_alloc0(clist->row_chunk));
  // One element of cell_chunk is an array with a cell for each column, sized in
  // rux_ctree_construct; the column count cannot change while rows exist.
  ctree_row->row.cells = static_cast<RuxCell *>(ilvo_mem_chunk_alloc0(clist->cell_chunk));
  for (ilvoint i = 0; i < clist->columns; i++) ctree_row->row.cells[i].type = RUX_CELL_EMPTY;
  ctree_row->row.state = RUX_STATE_NORMAL;
  ctree_row->row.selectable = TRUE;
  return ctree_row;
}

// Takes a reference on a pixmap and, only with it, on its mask.
void ref_pixmap(NoxPixmap *pixmap, NoxBitmap *mask) {
  if (!pixmap) return;
  nox_pixmap_ref(pixmap);
  if (mask) nox_bitmap_ref(mask);
}

// The counterpart of ref_pixmap, with the same rule for the mask. A stored mask without its pixmap
// would not be counted by either, which is why the setters store a null mask when the pixmap is
// null.
void unref_pixmap(NoxPixmap *pixmap, NoxBitmap *mask) {
  if (!pixmap) return;
  nox_pixmap_unref(pixmap);
  if (mask) nox_bitmap_unref(mask);
}

// Styles are attached only while the widget is realized, so they are detached only then. Detaching
// comes first because the unref may free the style.
void release_style(RuxCList *clist, RuxStyle *style) {
  if (!style) return;
  if (RUX_WIDGET_REALIZED(as_widget(clist))) rux_style_detach(style);
  rux_style_unref(style);
}

// Takes a reference and attaches the style if there is a window to attach it to. Attaching may
// hand back another style than the one passed in, so the caller stores the result and not its
// argument.
RuxStyle *adopt_style(RuxCList *clist, RuxStyle *style) {
  if (!style) return nullptr;
  rux_style_ref(style);
  if (RUX_WIDGET_REALIZED(as_widget(clist))) style = rux_style_attach(style, clist->list_window);
  return style;
}

// Gives back all that the row holds, then the row itself. Emptying a cell of a linked row would
// try to fit its column, so rux_ctree_remove_node and real_clear block automatic resizing before
// they come here.
void free_tree_row(RuxCTree *ctree, RuxCTreeRow *ctree_row) {
  RuxCList *clist = &ctree->clist;
  for (ilvoint i = 0; i < clist->columns; i++) {
    // The class method frees the text and drops the pixmap references, so ownership of cell
    // contents is handled in one place.
    clist_class_of(clist)->set_cell_contents(clist, &ctree_row->row, i, RUX_CELL_EMPTY, nullptr,
                                             0, nullptr, nullptr);
    release_style(clist, ctree_row->row.cells[i].style);
    ctree_row->row.cells[i].style = nullptr;
  }
  release_style(clist, ctree_row->row.style);
  ctree_row->row.style = nullptr;
  unref_pixmap(ctree_row->pixmap_closed, ctree_row->mask_closed);
  unref_pixmap(ctree_row->pixmap_opened, ctree_row->mask_opened);
  // The destroy function runs while the row's memory still exists but after its cells have been
  // emptied.
  if (ctree_row->row.destroy) ctree_row->row.destroy(ctree_row->row.data);
  // The cells go first, because the pointer to them is stored in the row that the next line frees.
  ilvo_mem_chunk_free(clist->cell_chunk, ctree_row->row.cells);
  ilvo_mem_chunk_free(clist->row_chunk, ctree_row);
}

// Frees the one list element without mending its neighbours. The node must already be unlinked, or
// belong to a chain that is thrown away as a whole.
void free_node(RuxCTree *ctree, RuxCTreeNode *node) {
  free_tree_row(ctree, row_of(node));
  ilvo_list_free_1(link_of(node));
}

// Width the cell would ask for with its present contents, style and level. Callers measure before
// and after a change to learn whether the column has to follow.
ilvoint cell_width(RuxCList *clist, RuxCListRow *clist_row, ilvoint column) {
  RuxRequisition requisition;
  clist_class_of(clist)->cell_size_request(clist, clist_row, column, &requisition);
  return requisition.width;
}

// ---------------------------------------------------------------------------
// Structure

// A node is viewable when every ancestor is expanded; a node that was
// never linked (level 0) is in no tree and shows nowhere.
bool viewable(RuxCTreeNode *node) {
  if (row_of(node)->level == 0) return false;
  RuxCTreeNode *work = row_of(node)->parent;
  while (work && row_of(work)->expanded) work = row_of(work)->parent;
  // The walk ends either at the first collapsed ancestor, which hides the node, or at null after a
  // top-level node, which means that nothing hides it.
  return !work;
}

// The node's row number, or -1 when it is not in row_list.
ilvoint position_of(RuxCList *clist, RuxCTreeNode *node) {
  // A search from the head of row_list, so its cost grows with the row number. Nodes in the chain
  // of a collapsed parent are not found.
  return ilvo_list_position(clist->row_list, link_of(node));
}

// The reverse of position_of: null for a row outside the list, such as the focus row -1 of an
// empty tree. Consecutive rows are cheap because the column list remembers its last lookup.
RuxCTreeNode *node_at(RuxCList *clist, ilvoint row) {
  return node_of(rux_clist_row_link(clist, row));
}

// A null parent stands for the invisible root, so the code that walks or links siblings needs no
// separate case for the top level.
RuxCTreeNode *first_child_or_top(RuxCList *clist, RuxCTreeNode *parent) {
  return parent ? row_of(parent)->children : first_node(clist);
}

// Finds the row after which a following sibling must be chained. If A is expanded with children B
// and C, and C is expanded with child D, the answer for A is D; with C collapsed it is C.
RuxCTreeNode *last_viewable_in_subtree(RuxCTreeNode *node) {
  while (row_of(node)->children && row_of(node)->expanded) {
    node = row_of(node)->children;
    while (row_of(node)->sibling) node = row_of(node)->sibling;
  }
  return node;
}

void redraw_node(RuxCTree *ctree, RuxCTreeNode *node) {
  RuxCList *clist = &ctree->clist;
  if (frozen(clist) || !viewable(node)) return;
  // A node that was just unlinked keeps its parent field and can still pass viewable although it
  // is no longer in row_list; position_of then gives -1 and nothing is drawn.
  ilvoint row = position_of(clist, node);
  if (row >= 0 && rux_clist_row_is_visible(clist, row) != RUX_VISIBILITY_NONE)
    clist_class_of(clist)->draw_row(clist, nullptr, row, &row_of(node)->row);
}

// Frees the list elements alone. The nodes they refer to belong to the tree.
void free_undo_lists(RuxCList *clist) {
  ilvo_list_free(clist->undo_selected);
  ilvo_list_free(clist->undo_unselected);
  clist->undo_selected = nullptr;
  clist->undo_unselected = nullptr;
}

// A pending extended range becomes real selection changes before the
// structure changes under it.
void commit_extended_selection(RuxCList *clist) {
  if (!extended(clist)) return;
  // The resync needs anchor and drag_pos to match the present row numbers, so it has to run before
  // rows are added or taken away.
  if (clist->anchor != -1) clist_class_of(clist)->resync_selection(clist, nullptr);
  // The undo lists hold node pointers. After the coming change these may refer to nodes that are
  // gone, so undo does not reach back past a structural change.
  free_undo_lists(clist);
}

// A visitor that derives the level from the parent's, so it must run in pre-order, parents before
// children. Top-level nodes get 1, their children 2.
void set_levels(RuxCTree *, RuxCTreeNode *node, ilvopointer) {
  RuxCTreeNode *parent = row_of(node)->parent;
  row_of(node)->level = ilvouint16(parent ? row_of(parent)->level + 1 : 1);
}

void pre_walk(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeVisitFunc func, ilvopointer data);
void post_walk(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth, RuxCTreeVisitFunc func,
               ilvopointer data);

// Puts node, with whatever chain follows it, under parent before sibling
// (NULL: last).  update_focus keeps the focus row on the same node.
void rux_ctree_link(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *parent,
                    RuxCTreeNode *sibling, bool update_focus) {
  if (sibling) ilvo_return_if_fail(row_of(sibling)->parent == parent);
  ilvo_return_if_fail(node != NULL);
  ilvo_return_if_fail(node != sibling);
  ilvo_return_if_fail(node != parent);
  RuxCList *clist = &ctree->clist;
  // Callers that pass update_focus as false, real_tree_move and the sort, commit the pending
  // selection themselves beforehand and restore the focus row afterwards.
  if (update_focus) commit_extended_selection(clist);

  // A new node is a chain of one. A moved node still has its viewable descendants chained behind
  // it, so an expanded node with three visible rows below it adds four rows.
  ilvoint chain_rows = 0;
  RuxCTreeNode *chain_end = node;
  for (RuxCTreeNode *work = node; work; work = next_of(work)) {
    chain_rows++;
    chain_end = work;
  }
  row_of(node)->parent = parent;
  row_of(node)->sibling = sibling;
  // Row counting and focus apply only when the chain lands in row_list. Under a collapsed or
  // hidden parent it joins a chain of its own.
  bool visible = !parent || (viewable(parent) && row_of(parent)->expanded);
  if (visible) clist->rows += chain_rows;

  // The first existing child, read before node is hooked in. Three cases follow: before a given
  // sibling, after the last one, or as the only child.
  RuxCTreeNode *work = first_child_or_top(clist, parent);
  if (sibling) {
    if (work != sibling) {
      while (row_of(work)->sibling != sibling) work = row_of(work)->sibling;
      // The element before sibling among the children now leads to node. When sibling is the first
      // child there is no such element, and the parent's children pointer or row_list changes
      // instead.
      row_of(work)->sibling = node;
    }
    if (link_of(sibling) == clist->row_list) clist->row_list = link_of(node);
    RuxCTreeNode *before = prev_of(sibling);
    // Before a collapsed node's first child stands that node, whose next leads past its hidden
    // children. Its next is rewritten only if it really leads to sibling.
    if (before && next_of(before) == sibling) set_next(before, node);
    set_prev(node, before);
    set_next(chain_end, sibling);
    set_prev(sibling, chain_end);
    if (parent && row_of(parent)->children == sibling) row_of(parent)->children = node;
  } else if (work) {
    while (row_of(work)->sibling) work = row_of(work)->sibling;
    row_of(work)->sibling = node;
    // The row list runs through all shown descendants, so the new chain goes behind the last shown
    // row of the last sibling's subtree and not directly behind the sibling.
    RuxCTreeNode *after = last_viewable_in_subtree(work);
    RuxCTreeNode *following = next_of(after);
    if (following) set_prev(following, chain_end);
    set_next(chain_end, following);
    set_next(after, node);
    set_prev(node, after);
  } else if (parent) {
    row_of(parent)->children = node;
    set_prev(node, parent);
    // Under an expanded parent the first child is spliced in right after it. Under a collapsed one
    // the chain stands alone: its head points back at the parent and its end has no next, which is
    // the form real_tree_expand expects.
    if (row_of(parent)->expanded) {
      RuxCTreeNode *following = next_of(parent);
      if (following) set_prev(following, chain_end);
      set_next(chain_end, following);
      set_next(parent, node);
    } else {
      set_next(chain_end, nullptr);
    }
  } else {
    clist->row_list = link_of(node);
    set_prev(node, nullptr);
    set_next(chain_end, nullptr);
  }
  // Runs after the parent pointer is set and covers hidden descendants too, so a subtree moved
  // from level 2 to level 4 has all its levels raised by two.
  pre_walk(ctree, node, set_levels, nullptr);
  // The chain was put behind the old last row, or the list was empty; either way its end is now
  // the last row. For a chain added anywhere else the tail stays.
  if (!clist->row_list_tail || clist->row_list_tail->next == link_of(node))
    clist->row_list_tail = link_of(chain_end);
  // The remembered element belongs to the old numbering; a lookup that started from it would
  // return the wrong row.
  rux_clist_forget_row_link(clist);

  if (visible && update_focus) {
    // Rows inserted at or above the focus push it down. With the focus on row 4, two rows linked
    // in at row 3 move it to row 6.
    ilvoint pos = position_of(clist, node);
    if (pos <= clist->focus_row) {
      clist->focus_row += chain_rows;
      clist->undo_focus = clist->focus_row;
    }
  }
}

bool is_ancestor(RuxCTreeNode *node, RuxCTreeNode *child);

// Takes node with its subtree out of the tree; node and its viewable
// descendants stay chained to each other.
void rux_ctree_unlink(RuxCTree *ctree, RuxCTreeNode *node, bool update_focus) {
  // Leaves the parent, sibling and level fields of node as they were; rux_ctree_link overwrites
  // them when the node is put back. With update_focus false the caller must have committed the
  // selection and must set the focus row itself.
  ilvo_return_if_fail(node != NULL);
  RuxCList *clist = &ctree->clist;
  if (update_focus) commit_extended_selection(clist);
  // Read before anything is cut, because rows, tail and focus change only for a node that is in
  // row_list.
  bool visible = viewable(node);
  RuxCTreeRow *ctree_row = row_of(node);
  // The last row disappears if it is the node itself or lies in its subtree. The row before the
  // node becomes the tail.
  if (visible && (!next_of(node) || (ctree_row->children &&
                                     is_ancestor(node, node_of(clist->row_list_tail)))))
    clist->row_list_tail = link_of(prev_of(node));

  ilvoint descendants = 0;
  // Levels mark where the subtree ends in the chain: rows deeper than node belong to it, and work
  // stops on the first one that does not, or on null at the end.
  RuxCTreeNode *work = next_of(node);
  while (work && row_of(work)->level > ctree_row->level) {
    work = next_of(work);
    descendants++;
  }
  if (visible) {
    ilvoint pos = update_focus ? position_of(clist, node) : -1;
    clist->rows -= descendants + 1;
    if (update_focus) {
      // Focus below the removed block moves up by its size: with the block at rows 3 to 5 and the
      // focus on 7, it becomes 4.
      if (pos + descendants < clist->focus_row) {
        clist->focus_row -= descendants + 1;
      } else if (clist->focus_row >= pos) {
        // Focus inside the block goes to the next sibling, which takes over row pos, or else to
        // the row above. The following cap brings it to -1 when no rows are left, since rows was
        // already reduced.
        clist->focus_row = ctree_row->sibling ? pos : std::max(pos - 1, 0);
        clist->focus_row = std::min(clist->focus_row, clist->rows - 1);
      }
      clist->undo_focus = clist->focus_row;
    }
  }
  RuxCTreeNode *before = prev_of(node);
  if (work) {
    // The element before work is the last descendant, or node itself when it has none shown.
    // Ending it there keeps node and its shown descendants as one separate chain, which
    // rux_ctree_link takes as it is.
    set_next(prev_of(work), nullptr);
    set_prev(work, before);
  }
  // For the first child of a collapsed node, before is that node and its next leads elsewhere, so
  // it stays untouched.
  if (before && next_of(before) == node) set_next(before, work);
  set_prev(node, nullptr);

  if (RuxCTreeNode *parent = ctree_row->parent) {
    RuxCTreeRow *parent_row = row_of(parent);
    if (parent_row->children == node) {
      parent_row->children = ctree_row->sibling;
      // An expanded node without children would look open with nothing in it. Collapsing goes
      // through the signal, and with no children left the default handler only flips the flag and
      // the pixmap.
      if (!parent_row->children) rux_ctree_collapse(ctree, parent);
    } else {
      // The sibling pointers form a singly linked list, so the predecessor has to be searched for
      // from the first child.
      RuxCTreeNode *sib = parent_row->children;
      while (row_of(sib)->sibling != node) sib = row_of(sib)->sibling;
      row_of(sib)->sibling = ctree_row->sibling;
    }
  } else if (clist->row_list == link_of(node)) {
    // The node was the first row. Its next sibling becomes the head; its shown descendants were
    // cut out together with it.
    clist->row_list = link_of(ctree_row->sibling);
  } else {
    RuxCTreeNode *sib = first_node(clist);
    while (row_of(sib)->sibling != node) sib = row_of(sib)->sibling;
    row_of(sib)->sibling = ctree_row->sibling;
  }
  rux_clist_forget_row_link(clist);
}

// ---------------------------------------------------------------------------
// Walks and searches

// Post-order over node's subtree (NULL: every top-level subtree), visiting
// levels up to depth (negative: all).  Each sibling is read before its
// subtree is visited, so func may free the node it is given.
void post_walk(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth, RuxCTreeVisitFunc func,
               ilvopointer data) {
  // depth is compared with the absolute level, not with the distance from node. From a level 2
  // node, depth 3 visits the node and its children and nothing below.
  RuxCTreeNode *work = first_child_or_top(&ctree->clist, node);
  // Siblings share one level, so testing the first is enough for the whole run.
  if (work && (depth < 0 || row_of(work)->level <= depth)) {
    while (work) {
      RuxCTreeNode *next = row_of(work)->sibling;
      post_walk(ctree, work, depth, func, data);
      work = next;
    }
  }
  // For a null node there is no row to visit; the walk then covers the top-level subtrees and does
  // not call func for the root.
  if (node && (depth < 0 || row_of(node)->level <= depth)) func(ctree, node, data);
}

void pre_walk_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth,
                       RuxCTreeVisitFunc func, ilvopointer data) {
  // The first child is read before func sees node, so a child that func puts in front of it is not
  // visited.
  RuxCTreeNode *work = first_child_or_top(&ctree->clist, node);
  if (node && (depth < 0 || row_of(node)->level <= depth)) func(ctree, node, data);
  if (work && (depth < 0 || row_of(work)->level <= depth)) {
    while (work) {
      RuxCTreeNode *next = row_of(work)->sibling;
      pre_walk_to_depth(ctree, work, depth, func, data);
      work = next;
    }
  }
}

void pre_walk(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeVisitFunc func, ilvopointer data) {
  pre_walk_to_depth(ctree, node, -1, func, data);
}

// Whether child is node, one of its following siblings or one of their
// descendants.
bool find_in(RuxCTreeNode *node, RuxCTreeNode *child) {
  // Follows the children and sibling pointers and not the row chain, so nodes under collapsed
  // parents are found as well.
  for (; node; node = row_of(node)->sibling) {
    if (node == child) return true;
    if (row_of(node)->children && find_in(row_of(node)->children, child)) return true;
  }
  return false;
}

// A node does not count as its own ancestor, and a null child gives false. rux_ctree_unlink
// depends on the latter when the list has no tail.
bool is_ancestor(RuxCTreeNode *node, RuxCTreeNode *child) {
  return child && row_of(node)->children && find_in(row_of(node)->children, child);
}

// Pre-order over node, its following siblings and their descendants;
// stops at the first match unless all is set.
template <typename Match>
void find_matches(RuxCTreeNode *node, Match match, bool all, IlvoList **found) {
  // found must point at a null list at the start. Matches are put in front, which is cheap but
  // leaves them in reverse order; find_all turns them round.
  for (; node; node = row_of(node)->sibling) {
    if (match(row_of(node)->row.data)) {
      *found = ilvo_list_prepend(*found, node);
      if (!all) return;
    }
    if (row_of(node)->children) {
      find_matches(row_of(node)->children, match, all, found);
      // A match found below also ends the search here, so the recursion unwinds without looking at
      // further siblings.
      if (*found && !all) return;
    }
  }
}

template <typename Match>
RuxCTreeNode *find_first(RuxCTree *ctree, RuxCTreeNode *node, Match match) {
  // A null node searches the whole tree. A given node is searched along with its following
  // siblings and all their descendants, not just its own subtree.
  IlvoList *found = nullptr;
  find_matches(node ? node : first_node(&ctree->clist), match, false, &found);
  RuxCTreeNode *first = found ? static_cast<RuxCTreeNode *>(found->data) : nullptr;
  ilvo_list_free(found);
  return first;
}

template <typename Match>
IlvoList *find_all(RuxCTree *ctree, RuxCTreeNode *node, Match match) {
  // Gives the matches in pre-order. The caller frees the returned list; the nodes in it stay the
  // tree's.
  IlvoList *found = nullptr;
  find_matches(node ? node : first_node(&ctree->clist), match, true, &found);
  return ilvo_list_reverse(found);
}

}  // namespace

// Children come before their parent and each sibling is read ahead, so func can release the node
// it is handed, as the removing code in this tree does.
void rux_ctree_post_recursive(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeVisitFunc func,
                              ilvopointer data) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(func != NULL);
  post_walk(ctree, node, -1, func, data);
}

void rux_ctree_post_recursive_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth,
                                       RuxCTreeVisitFunc func, ilvopointer data) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(func != NULL);
  post_walk(ctree, node, depth, func, data);
}

// Parents come before their children, the order needed when a node's value depends on its
// parent's, as with the levels.
void rux_ctree_pre_recursive(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeVisitFunc func,
                             ilvopointer data) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(func != NULL);
  pre_walk(ctree, node, func, data);
}

void rux_ctree_pre_recursive_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth,
                                      RuxCTreeVisitFunc func, ilvopointer data) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(func != NULL);
  pre_walk_to_depth(ctree, node, depth, func, data);
}

ilvoboolean rux_ctree_is_viewable(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvo_return_val_if_fail(node != NULL, FALSE);
  return viewable(node);
}

// The last node of the pre-order walk that starts at node and its siblings, expanded or not: go to
// the last sibling, descend to its children and repeat until there are none.
RuxCTreeNode *rux_ctree_last(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  if (!node) return nullptr;
  for (;;) {
    while (row_of(node)->sibling) node = row_of(node)->sibling;
    if (!row_of(node)->children) return node;
    node = row_of(node)->children;
  }
}

// Rows carry no pointer to their node, so the children of the row's parent are searched. A row
// that is not linked anywhere gives null.
RuxCTreeNode *rux_ctree_find_node_ptr(RuxCTree *ctree, RuxCTreeRow *ctree_row) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  ilvo_return_val_if_fail(ctree_row != NULL, nullptr);
  RuxCTreeNode *node = first_child_or_top(&ctree->clist, ctree_row->parent);
  while (node && row_of(node) != ctree_row) node = row_of(node)->sibling;
  return node;
}

// Counts shown rows, the same numbering the column list uses; hidden nodes have no number and
// cannot be reached this way.
RuxCTreeNode *rux_ctree_node_nth(RuxCTree *ctree, ilvoint row) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  return node_at(&ctree->clist, row);
}

// Like find_in, this looks through node, its later siblings and their descendants; a null node
// means the whole tree.
ilvoboolean rux_ctree_find(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *child) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  if (!child) return FALSE;
  return find_in(node ? node : first_node(&ctree->clist), child);
}

ilvoboolean rux_ctree_is_ancestor(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *child) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvo_return_val_if_fail(node != NULL, FALSE);
  return is_ancestor(node, child);
}

// Compares the stored pointers themselves, not what they refer to, and returns the first match in
// pre-order.
RuxCTreeNode *rux_ctree_find_by_row_data(RuxCTree *ctree, RuxCTreeNode *node,
                                         ilvopointer data) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  return find_first(ctree, node, [data](ilvopointer row_data) { return row_data == data; });
}

IlvoList *rux_ctree_find_all_by_row_data(RuxCTree *ctree, RuxCTreeNode *node,
                                         ilvopointer data) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  return find_all(ctree, node, [data](ilvopointer row_data) { return row_data == data; });
}

// func gets the row's data first and the searched data second, and a result of 0 counts as a
// match.
RuxCTreeNode *rux_ctree_find_by_row_data_custom(RuxCTree *ctree, RuxCTreeNode *node,
                                                ilvopointer data,
                                                IlvoCompareFunc func) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  ilvo_return_val_if_fail(func != NULL, nullptr);
  return find_first(ctree, node,
                    [data, func](ilvopointer row_data) { return func(row_data, data) == 0; });
}

IlvoList *rux_ctree_find_all_by_row_data_custom(RuxCTree *ctree, RuxCTreeNode *node,
                                                ilvopointer data,
                                                IlvoCompareFunc func) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  ilvo_return_val_if_fail(func != NULL, nullptr);
  return find_all(ctree, node,
                  [data, func](ilvopointer row_data) { return func(row_data, data) == 0; });
}

// ---------------------------------------------------------------------------
// Inserting, removing and moving nodes

namespace {

void apply_node_info(RuxCTree *ctree, RuxCTreeNode *node, const ilvochar *text,
                     ilvouint8 spacing, NoxPixmap *pixmap_closed, NoxBitmap *mask_closed,
                     NoxPixmap *pixmap_opened, NoxBitmap *mask_opened, bool is_leaf,
                     bool expanded);
void fit_all_columns(RuxCTree *ctree);

// Where a row goes among parent's children while the tree keeps itself
// sorted: before the first sibling it does not sort after, in the sort
// order.
RuxCTreeNode *sorted_sibling(RuxCTree *ctree, RuxCTreeNode *parent, RuxCTreeRow *ctree_row) {
  // Stopping at equality puts a new row before its equals: adding 20 to children sorted ascending
  // as 10, 20, 30 places it ahead of the old 20. Running off the end returns null, which
  // rux_ctree_link reads as "last".
  RuxCList *clist = &ctree->clist;
  RuxCTreeNode *sibling = first_child_or_top(clist, parent);
  while (sibling) {
    ilvoint result = clist->compare_func(clist, ctree_row, row_of(sibling));
    if (clist->sort_type == RUX_SORT_ASCENDING ? result <= 0 : result >= 0) break;
    sibling = row_of(sibling)->sibling;
  }
  return sibling;
}

// The unselect signal takes the node out of the selection list before its memory goes; otherwise
// that list would keep a pointer to a freed node.
void delete_node(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  if (row_of(node)->row.state == RUX_STATE_SELECTED)
    rux_signal_emit(as_object(ctree), ctree_signals[TREE_UNSELECT_ROW], node, -1);
  free_node(ctree, node);
}

// Frees without any unselect signal, for real_clear, where the whole list goes at once.
void free_node_quietly(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  free_node(ctree, node);
}

// The new row had no width before, so 0 is passed as the old one. A hidden row has no influence on
// the columns.
void fit_new_row(RuxCTree *ctree, RuxCTreeNode *node) {
  RuxCList *clist = &ctree->clist;
  if (resize_blocked(clist) || !viewable(node)) return;
  for (ilvoint i = 0; i < clist->columns; i++)
    if (clist->column_info[i].auto_resize) rux_clist_fit_column(clist, &row_of(node)->row, i, 0);
}

}  // namespace

// Builds the row apart from the tree, links it, and only then fits columns and focus. A null
// parent means top level and a null sibling the last place; with automatic sorting the given
// sibling is replaced. Returns null when the parent is a leaf.
RuxCTreeNode *rux_ctree_insert_node(RuxCTree *ctree, RuxCTreeNode *parent,
                                    RuxCTreeNode *sibling, ilvochar *text[], ilvouint8 spacing,
                                    NoxPixmap *pixmap_closed, NoxBitmap *mask_closed,
                                    NoxPixmap *pixmap_opened, NoxBitmap *mask_opened,
                                    ilvoboolean is_leaf, ilvoboolean expanded) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  if (sibling) ilvo_return_val_if_fail(RUX_CTREE_ROW (sibling)->parent == parent, nullptr);
  if (parent && row_of(parent)->is_leaf) return nullptr;
  RuxCList *clist = &ctree->clist;

  RuxCTreeRow *ctree_row = new_tree_row(ctree);
  IlvoList *link = ilvo_list_alloc();
  link->data = ctree_row;
  RuxCTreeNode *node = node_of(link);
  // Null texts leave their cells empty. The tree column is skipped because its text shares a cell
  // with the node's pixmap, which apply_node_info fills.
  if (text)
    for (ilvoint i = 0; i < clist->columns; i++)
      if (text[i] && i != ctree->tree_column)
        clist_class_of(clist)->set_cell_contents(clist, &ctree_row->row, i, RUX_CELL_TEXT,
                                                 text[i], 0, nullptr, nullptr);
  apply_node_info(ctree, node, text ? text[ctree->tree_column] : nullptr, spacing, pixmap_closed,
                  mask_closed, pixmap_opened, mask_opened, is_leaf, expanded);
  // Comes after the cells are filled, because the compare function needs their contents to find
  // the place.
  if (has_flag(clist, RUX_CLIST_AUTO_SORT)) sibling = sorted_sibling(ctree, parent, ctree_row);
  rux_ctree_link(ctree, node, parent, sibling, true);
  fit_new_row(ctree, node);
  // The first row of an empty list takes the focus, and in BROWSE mode it is selected at once,
  // since that mode keeps a row selected.
  if (clist->rows == 1) {
    clist->focus_row = 0;
    if (clist->selection_mode == RUX_SELECTION_BROWSE) rux_ctree_select(ctree, node);
  }
  if (!frozen(clist)) clist_class_of(clist)->refresh(clist);
  return node;
}

// Takes out the node with its whole subtree. A null node clears the entire list, so callers that
// look a node up should test it first, as real_remove_row does.
void rux_ctree_remove_node(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  RuxCList *clist = &ctree->clist;
  rux_clist_freeze(clist);
  if (node) {
    // The node is cut out first and its rows freed afterwards, so the unselect handlers run by
    // delete_node already meet a consistent row list.
    rux_ctree_unlink(ctree, node, true);
    // The rows leave the list before they are freed: no column follows
    // them one by one, all are fitted once at the end.
    bool was_blocked = resize_blocked(clist);
    set_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
    post_walk(ctree, node, -1, delete_node, nullptr);
    // The block is lifted only if it was set here, so a caller that had blocked resizing keeps its
    // block.
    if (!was_blocked) unset_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
    // If the selected row was in the removed subtree, BROWSE mode selects the row that inherited
    // the focus. An emptied list has focus row -1 and stays without a selection.
    if (clist->selection_mode == RUX_SELECTION_BROWSE && !clist->selection &&
        clist->focus_row >= 0)
      rux_clist_select_row(clist, clist->focus_row, -1);
    fit_all_columns(ctree);
  } else {
    rux_clist_clear(clist);
  }
  rux_clist_thaw(clist);
}

// Only asks for the move by emitting the signal; the conditions are checked and the work is done
// in real_tree_move, which runs after connected handlers. A null new_parent means the top level, a
// null new_sibling the last place.
void rux_ctree_move(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *new_parent,
                    RuxCTreeNode *new_sibling) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  rux_signal_emit(as_object(ctree), ctree_signals[TREE_MOVE], node, new_parent, new_sibling);
}

namespace {

void real_tree_move(RuxCTree *ctree, RuxCTreeNode *node, RuxCTreeNode *new_parent,
                    RuxCTreeNode *new_sibling) {
  ilvo_return_if_fail(ctree != NULL);
  ilvo_return_if_fail(node != NULL);
  if (new_sibling) ilvo_return_if_fail(RUX_CTREE_ROW (new_sibling)->parent == new_parent);
  RuxCList *clist = &ctree->clist;
  RuxCTreeRow *ctree_row = row_of(node);
  // Requests that cannot be carried out are dropped silently: a leaf takes no children, and a node
  // placed under itself or its own descendant would cut its subtree off from the tree.
  if (new_parent && row_of(new_parent)->is_leaf) return;
  for (RuxCTreeNode *work = new_parent; work; work = row_of(work)->parent)
    if (work == node) return;
  // Placing a node before itself would leave it nowhere.
  if (new_sibling == node) return;
  bool was_visible = viewable(node);
  commit_extended_selection(clist);
  // In a sorted tree the place among siblings follows from the contents, so a move within the same
  // parent changes nothing and one to another parent ignores the sibling asked for.
  if (has_flag(clist, RUX_CLIST_AUTO_SORT)) {
    if (new_parent == ctree_row->parent) return;
    new_sibling = sorted_sibling(ctree, new_parent, ctree_row);
  }
  if (new_parent == ctree_row->parent && new_sibling == ctree_row->sibling) return;

  rux_clist_freeze(clist);
  // Linking and unlinking run with the focus update off. The focused node is remembered instead
  // and its row number looked up again afterwards, so the focus travels with the node.
  RuxCTreeNode *focus_node = nullptr;
  if (was_visible || (new_sibling && viewable(new_sibling)))
    focus_node = node_at(clist, clist->focus_row);
  rux_ctree_unlink(ctree, node, false);
  rux_ctree_link(ctree, node, new_parent, new_sibling, false);
  // The focused node may have ended under a collapsed parent. The focus then climbs to the nearest
  // ancestor that is still shown.
  if (focus_node) {
    while (focus_node && !viewable(focus_node)) focus_node = row_of(focus_node)->parent;
    clist->focus_row = focus_node ? position_of(clist, focus_node) : -1;
    clist->undo_focus = clist->focus_row;
  }
  // A change of level shifts the tree cells of the whole subtree by the indentation, so the
  // column's best width is worked out anew.
  ilvoint tree_column = ctree->tree_column;
  if (may_auto_resize(clist, tree_column) && (was_visible || viewable(node)))
    rux_clist_set_column_width(clist, tree_column,
                               rux_clist_optimal_column_width(clist, tree_column));
  rux_clist_thaw(clist);
}

void real_clear(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  RuxCTree *ctree = as_ctree(clist);
  RuxCTreeNode *work = first_node(clist);
  // The list is empty from here on, so code reached while the nodes are freed finds no half-freed
  // rows in it.
  clist->row_list = nullptr;
  clist->row_list_tail = nullptr;
  rux_clist_forget_row_link(clist);
  // Freeing a row empties its cells, and each emptied cell would otherwise ask for its column to
  // be fitted.
  set_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
  while (work) {
    // The sibling pointer lives in the row that the walk is about to free, so it is read first.
    RuxCTreeNode *next = row_of(work)->sibling;
    post_walk(ctree, work, -1, free_node_quietly, nullptr);
    work = next;
  }
  unset_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
  parent_class->clear(clist);
}

// Inserts through the column list's interface: the new node becomes a leaf sibling of the node now
// at row, under the same parent. A row outside the list appends at the top level.
ilvoint real_insert_row(RuxCList *clist, ilvoint row, ilvochar *text[]) {
  ilvo_return_val_if_fail(clist != NULL, -1);
  ilvo_return_val_if_fail(RUX_IS_CTREE (clist), -1);
  RuxCTree *ctree = as_ctree(clist);
  RuxCTreeNode *sibling = node_at(clist, row);
  RuxCTreeNode *parent = sibling ? row_of(sibling)->parent : nullptr;
  RuxCTreeNode *node = rux_ctree_insert_node(ctree, parent, sibling, text, 5, nullptr, nullptr,
                                             nullptr, nullptr, TRUE, FALSE);
  if (!node) return -1;
  // Sorting or appending can put the node anywhere, so its row is looked up. Otherwise it pushed
  // the old node down and has exactly the row asked for.
  if (has_flag(clist, RUX_CLIST_AUTO_SORT) || !sibling) return position_of(clist, node);
  return row;
}

// The test for a node matters: rux_ctree_remove_node takes null as an order to clear the list,
// while a row out of range should do nothing. The node's descendants go with it.
void real_remove_row(RuxCList *clist, ilvoint row) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  if (RuxCTreeNode *node = node_at(clist, row)) rux_ctree_remove_node(as_ctree(clist), node);
}

// The column list's reorder: the node lands where row dest_row is, its
// viewable descendants with it.
void real_row_move(RuxCList *clist, ilvoint source_row, ilvoint dest_row) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  if (has_flag(clist, RUX_CLIST_AUTO_SORT) || source_row < 0 || source_row >= clist->rows ||
      dest_row < 0 || dest_row >= clist->rows || source_row == dest_row)
    return;
  RuxCTree *ctree = as_ctree(clist);
  RuxCTreeNode *node = node_at(clist, source_row);
  // Moving down, the target is named in rows before the move, and it must skip the rows that leave
  // with the node. Source 1 with two shown descendants and destination 2 gives 2 + 1 + 2 = 5: the
  // node goes before old row 5, which is row 2 once rows 1 to 3 are gone.
  if (source_row < dest_row) {
    dest_row++;
    // Only rows that move along count; a collapsed node's hidden part is
    // not in the list.
    for (RuxCTreeNode *work = next_of(node); work && row_of(work)->level > row_of(node)->level;
         work = next_of(work))
      dest_row++;
    dest_row = std::min(dest_row, clist->rows);
  }
  if (dest_row >= clist->rows) {
    // Past the last row there is no node to go before, so the node goes to the end of the top
    // level whatever its old parent was.
    rux_ctree_move(ctree, node, nullptr, nullptr);
  } else {
    RuxCTreeNode *target = node_at(clist, dest_row);
    // The node takes over the parent of the row it lands on, so a reorder by row number can change
    // its level.
    rux_ctree_move(ctree, node, row_of(target)->parent, target);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The n-ary tree

RuxCTreeNode *rux_ctree_insert_ilvonode(RuxCTree *ctree, RuxCTreeNode *parent,
                                        RuxCTreeNode *sibling, IlvoNode *ilvonode,
                                        RuxCTreeNodeConvertFunc func, ilvopointer data) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  ilvo_return_val_if_fail(ilvonode != NULL, nullptr);
  ilvo_return_val_if_fail(func != NULL, nullptr);
  if (sibling) ilvo_return_val_if_fail(RUX_CTREE_ROW (sibling)->parent == parent, nullptr);
  // A leaf never gets children, converted or not.
  if (parent && row_of(parent)->is_leaf) return nullptr;
  RuxCList *clist = &ctree->clist;
  // The level the node will have. It is worked out because the node is not linked while func sees
  // it and its own level is still 0.
  ilvouint depth = parent ? row_of(parent)->level + 1u : 1u;

  RuxCTreeRow *ctree_row = new_tree_row(ctree);
  IlvoList *link = ilvo_list_alloc();
  link->data = ctree_row;
  RuxCTreeNode *node = node_of(link);
  rux_clist_freeze(clist);
  // func receives a leaf with empty text and no pixmaps. It has to turn the node into a non-leaf
  // for children to be accepted; otherwise each recursive call returns null at the leaf test
  // above.
  apply_node_info(ctree, node, "", 0, nullptr, nullptr, nullptr, nullptr, true, false);
  if (!func(ctree, depth, ilvonode, node, data)) {
    // A refusal drops the node and everything below it. The node was not linked yet, so freeing it
    // is enough.
    free_node(ctree, node);
    rux_clist_thaw(clist);
    return nullptr;
  }
  // The place is chosen after func because sorting compares the cells that func has just filled.
  if (has_flag(clist, RUX_CLIST_AUTO_SORT)) sibling = sorted_sibling(ctree, parent, ctree_row);
  rux_ctree_link(ctree, node, parent, sibling, true);
  RuxCTreeNode *child_sibling = nullptr;
  // Children go in from last to first, each before the one made previously. This keeps their order
  // and lets rux_ctree_link find the place at the first child. A refused child leaves
  // child_sibling as it was, so the next one still lands correctly.
  for (IlvoNode *child = ilvo_node_last_child(ilvonode); child; child = child->prev)
    if (RuxCTreeNode *made =
            rux_ctree_insert_ilvonode(ctree, node, child_sibling, child, func, data))
      child_sibling = made;
  rux_clist_thaw(clist);
  return node;
}

// Copies node and its descendants, shown or hidden, into an n-ary tree, with func filling each new
// element. A null parent makes a new root, which the caller then owns; a sibling needs a parent.
IlvoNode *rux_ctree_export_to_ilvonode(RuxCTree *ctree, IlvoNode *parent, IlvoNode *sibling,
                                       RuxCTreeNode *node, RuxCTreeNodeConvertFunc func,
                                       ilvopointer data) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  ilvo_return_val_if_fail(node != NULL, nullptr);
  ilvo_return_val_if_fail(func != NULL, nullptr);
  if (sibling) {
    ilvo_return_val_if_fail(parent != NULL, nullptr);
    ilvo_return_val_if_fail(sibling->parent == parent, nullptr);
  }
  IlvoNode *made = ilvo_node_new(nullptr);
  // Counted in the n-ary tree and not in the column tree: exporting a level 4 node without a
  // parent hands func depth 1.
  ilvouint depth = parent ? ilvo_node_depth(parent) + 1 : 1;
  // func runs before the new element is hooked in, so a refusal leaves the target tree unchanged
  // and skips the node's children too.
  if (!func(ctree, depth, made, node, data)) {
    ilvo_node_destroy(made);
    return nullptr;
  }
  if (parent) ilvo_node_insert_before(parent, sibling, made);
  // Children are appended in their order; a refused one leaves no gap.
  if (!row_of(node)->is_leaf)
    for (RuxCTreeNode *child = row_of(node)->children; child; child = row_of(child)->sibling)
      rux_ctree_export_to_ilvonode(ctree, made, nullptr, child, func, data);
  return made;
}

// ---------------------------------------------------------------------------
// Expansion and the tree's cells

namespace {

// The horizontal room an expander takes: 9 pixels for square and circle, 11 for the triangle.
// real_cell_size_request adds it to the width and draw_expander moves on by the same amount, so
// the two must stay in step.
ilvoint expander_advance(ilvouint expander_style) {
  switch (expander_style) {
    case RUX_CTREE_EXPANDER_SQUARE:
    case RUX_CTREE_EXPANDER_CIRCULAR: return PM_SIZE + 1;
    case RUX_CTREE_EXPANDER_TRIANGLE: return PM_SIZE + 3;
    default: return 0;
  }
}

void fit_all_columns(RuxCTree *ctree) {
  RuxCList *clist = &ctree->clist;
  // Each column's present width is given as the old width, as if the widest cell had gone, so a
  // column that has become too wide can shrink.
  if (resize_blocked(clist)) return;
  for (ilvoint i = 0; i < clist->columns; i++)
    rux_clist_fit_column(clist, nullptr, i, clist->column_info[i].width);
}

// Sets every automatic-width column to its optimal width.
void reset_auto_columns(RuxCList *clist) {
  for (ilvoint i = 0; i < clist->columns; i++)
    if (clist->column_info[i].auto_resize)
      rux_clist_set_column_width(clist, i, rux_clist_optimal_column_width(clist, i));
}

// Shows the other pixmap of the node in its tree cell.
void show_tree_pixmap(RuxCTree *ctree, RuxCTreeRow *ctree_row, NoxPixmap *pixmap,
                      NoxBitmap *mask) {
  // The pixmap pointers of the row and of its cell count references separately: the row keeps both
  // pictures for good, the cell holds one more on the picture shown.
  RuxCell &cell = ctree_row->row.cells[ctree->tree_column];
  if (cell.type != RUX_CELL_PIXTEXT) return;
  // Referenced before the old one is released, because the open and closed pictures can be the
  // same pixmap.
  ref_pixmap(pixmap, mask);
  unref_pixmap(cell.contents.pixtext.pixmap, cell.contents.pixtext.mask);
  cell.contents.pixtext.pixmap = pixmap;
  cell.contents.pixtext.mask = pixmap ? mask : nullptr;
}

// Default handler of the expand signal: swaps the picture, splices the hidden child chain in
// behind the node and then brings columns, focus and row count up to date. Already expanded nodes
// and leaves are left alone.
void real_tree_expand(RuxCTree *ctree, RuxCTreeNode *node) {
  ilvo_return_if_fail(ctree != NULL);
  if (!node) return;
  RuxCTreeRow *ctree_row = row_of(node);
  if (ctree_row->expanded || ctree_row->is_leaf) return;
  RuxCList *clist = &ctree->clist;
  // A pending extended range is stored as row numbers, which are about to shift, so it is turned
  // into real selections first.
  if (extended(clist) && clist->anchor >= 0)
    clist_class_of(clist)->resync_selection(clist, nullptr);
  ctree_row->expanded = TRUE;
  bool visible = viewable(node);
  ilvoint tree_column = ctree->tree_column;
  bool fit_tree = visible && may_auto_resize(clist, tree_column);
  // Measured before the picture changes, since the opened pixmap can be wider than the closed one.
  ilvoint old_width = fit_tree ? cell_width(clist, &ctree_row->row, tree_column) : 0;
  show_tree_pixmap(ctree, ctree_row, ctree_row->pixmap_opened, ctree_row->mask_opened);

  // Without children no rows appear; just the picture's width can affect the column.
  if (!ctree_row->children) {
    if (fit_tree) rux_clist_fit_column(clist, &ctree_row->row, tree_column, old_width);
    return;
  }
  bool measure = visible && !resize_blocked(clist);
  // Collects for each automatic column the widest cell among the rows that appear, so that each
  // column is widened once at most and not row by row.
  std::vector<ilvoint> widths;
  if (measure) {
    widths.assign(size_t(clist->columns), 0);
    if (clist->column_info[tree_column].auto_resize) widths[size_t(tree_column)] = old_width;
  }
  ilvoint shown = 0;
  RuxCTreeNode *last = nullptr;
  // The children's chain holds exactly the rows that will show, including those under descendants
  // that were left expanded, and it ends in null. This is both the count and the way to its last
  // element.
  for (RuxCTreeNode *work = ctree_row->children; work; work = next_of(work)) {
    if (measure)
      for (ilvoint i = 0; i < clist->columns; i++)
        if (clist->column_info[i].auto_resize)
          widths[size_t(i)] = std::max(widths[size_t(i)], cell_width(clist, &row_of(work)->row, i));
    shown++;
    last = work;
  }
  RuxCTreeNode *following = next_of(node);
  // Just three joints need writing: the chain's end to the following row and back, and the node to
  // its first child. The first child's prev already points at the node from the collapsed state.
  set_next(last, following);
  if (following)
    set_prev(following, last);
  else if (visible)
    clist->row_list_tail = link_of(last);
  set_next(node, ctree_row->children);
  rux_clist_forget_row_link(clist);
  // Under a collapsed ancestor the splice took place in that ancestor's own chain, so row count,
  // focus and columns of the visible list are unaffected.
  if (!visible) return;
  if (measure)
    for (ilvoint i = 0; i < clist->columns; i++)
      if (clist->column_info[i].auto_resize && clist->column_info[i].width < widths[size_t(i)])
        rux_clist_set_column_width(clist, i, widths[size_t(i)]);
  // Rows below the node move down. With the node at row 2, three new rows turn focus row 5 into 8;
  // a focus on the node itself stays.
  if (position_of(clist, node) < clist->focus_row) clist->focus_row += shown;
  clist->rows += shown;
  if (!frozen(clist)) clist_class_of(clist)->refresh(clist);
}

// The reverse of expanding: the shown descendants are cut out of the list as one chain that the
// node keeps. Descendants keep their own expanded flags, so expanding again shows the same rows as
// before.
void real_tree_collapse(RuxCTree *ctree, RuxCTreeNode *node) {
  ilvo_return_if_fail(ctree != NULL);
  if (!node) return;
  RuxCTreeRow *ctree_row = row_of(node);
  if (!ctree_row->expanded || ctree_row->is_leaf) return;
  RuxCList *clist = &ctree->clist;
  if (extended(clist) && clist->anchor >= 0)
    clist_class_of(clist)->resync_selection(clist, nullptr);
  ctree_row->expanded = FALSE;
  bool visible = viewable(node);
  ilvoint tree_column = ctree->tree_column;
  bool fit_tree = visible && may_auto_resize(clist, tree_column);
  ilvoint old_width = fit_tree ? cell_width(clist, &ctree_row->row, tree_column) : 0;
  show_tree_pixmap(ctree, ctree_row, ctree_row->pixmap_closed, ctree_row->mask_closed);

  if (!ctree_row->children) {
    if (fit_tree) rux_clist_fit_column(clist, &ctree_row->row, tree_column, old_width);
    return;
  }
  ilvoint hidden = 0;
  // The chain is followed by level, since rows of expanded descendants belong to the hidden part
  // too; work ends on the first row outside the subtree.
  RuxCTreeNode *work = ctree_row->children;
  while (work && row_of(work)->level > ctree_row->level) {
    work = next_of(work);
    hidden++;
  }
  if (work) {
    // The order matters: the last hidden row is reached through work's prev, which the third line
    // then redirects to the node.
    set_next(node, work);
    set_next(prev_of(work), nullptr);
    set_prev(work, node);
  } else {
    set_next(node, nullptr);
    // The hidden part reached to the end of the list, so the node itself is now the last row.
    if (visible) clist->row_list_tail = link_of(node);
  }
  rux_clist_forget_row_link(clist);
  if (!visible) return;
  // Wide cells may have vanished, so every automatic column gets the chance to shrink.
  fit_all_columns(ctree);
  // With the node at row 2 and three rows hidden, focus 8 becomes 5, while focus 4 would become 1
  // and is raised to 2, the node.
  ilvoint pos = position_of(clist, node);
  // A focus row inside the hidden part goes to the node itself.
  if (pos < clist->focus_row) clist->focus_row = std::max(pos, clist->focus_row - hidden);
  clist->rows -= hidden;
  if (!frozen(clist)) clist_class_of(clist)->refresh(clist);
}

// The visitors emit the signals and do not call the handlers directly, so connected handlers hear
// of each node that changes during a recursive call.
void expand_visit(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  if (!row_of(node)->expanded && !row_of(node)->is_leaf)
    rux_signal_emit(as_object(ctree), ctree_signals[TREE_EXPAND], node);
}

void collapse_visit(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  if (row_of(node)->expanded && !row_of(node)->is_leaf)
    rux_signal_emit(as_object(ctree), ctree_signals[TREE_COLLAPSE], node);
}

// Decides for each node by its own state, so a partly open subtree comes out inverted and not
// uniform.
void toggle_visit(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  if (!row_of(node)->is_leaf) rux_ctree_toggle_expansion(ctree, node);
}

// The walk is limited to depth, so this looks for nodes at exactly that level and folds each of
// them with its whole subtree. Nodes above that level keep their state.
void collapse_at_depth_visit(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data) {
  if (row_of(node)->level == ILVO_POINTER_TO_INT(data))
    post_walk(ctree, node, -1, collapse_visit, nullptr);
}

// Runs a walk over node's subtree for the recursive expansion calls:
// nothing under a leaf, and one redraw at the end when the walk shows.
void expansion_walk(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth, RuxCTreeVisitFunc visit,
                    ilvopointer data, bool collapsing) {
  if (node && row_of(node)->is_leaf) return;
  RuxCList *clist = &ctree->clist;
  // A subtree that is hidden changes nothing on screen, so it needs no freeze; an already frozen
  // list is left to its owner to thaw.
  bool batch = !frozen(clist) && (!node || viewable(node));
  if (batch) rux_clist_freeze(clist);
  bool was_blocked = resize_blocked(clist);
  // Collapsing could shrink the columns at every node. Fitting is held back during the walk and
  // the automatic columns are measured once at the end.
  if (collapsing) set_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
  post_walk(ctree, node, depth, visit, data);
  if (collapsing) {
    if (!was_blocked) unset_flag(clist, RUX_CLIST_AUTO_RESIZE_BLOCKED);
    reset_auto_columns(clist);
  }
  if (batch) rux_clist_thaw(clist);
}

// Handles the keys bound in add_bindings. Nodes without children have nothing to open or close and
// are passed over.
void real_change_focus_row_expansion(RuxCTree *ctree, RuxCTreeExpansionType action) {
  ilvo_return_if_fail(ctree != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (ctree));
  RuxCList *clist = &ctree->clist;
  // While the widget holds a pointer grab, a mouse selection or drag is under way and works with
  // row numbers, so the keys must not change the rows under it.
  if (nox_pointer_is_grabbed() && RUX_WIDGET_HAS_GRAB(as_widget(ctree))) return;
  RuxCTreeNode *node = node_at(clist, clist->focus_row);
  if (!node || row_of(node)->is_leaf || !row_of(node)->children) return;
  switch (action) {
    case RUX_CTREE_EXPANSION_EXPAND: rux_ctree_expand(ctree, node); break;
    case RUX_CTREE_EXPANSION_EXPAND_RECURSIVE: rux_ctree_expand_recursive(ctree, node); break;
    case RUX_CTREE_EXPANSION_COLLAPSE: rux_ctree_collapse(ctree, node); break;
    case RUX_CTREE_EXPANSION_COLLAPSE_RECURSIVE: rux_ctree_collapse_recursive(ctree, node); break;
    case RUX_CTREE_EXPANSION_TOGGLE: rux_ctree_toggle_expansion(ctree, node); break;
    case RUX_CTREE_EXPANSION_TOGGLE_RECURSIVE:
      rux_ctree_toggle_expansion_recursive(ctree, node);
      break;
  }
}

// Replaces a cell's contents. The cell takes its own copy of text, but pixmap and mask must arrive
// with a reference already taken for it, as set_node_cell does; this method keeps or drops that
// reference.
void real_set_cell_contents(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                            RuxCellType type, const ilvochar *text, ilvouint8 spacing,
                            NoxPixmap *pixmap, NoxBitmap *mask) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  ilvo_return_if_fail(clist_row != NULL);
  RuxCTree *ctree = as_ctree(clist);
  auto *ctree_row = reinterpret_cast<RuxCTreeRow *>(clist_row);
  RuxCTreeNode *parent = ctree_row->parent;
  // Columns follow only rows that are linked and shown. A new row has level 0, and a row under a
  // collapsed parent has no influence on widths until it is expanded.
  bool fit = may_auto_resize(clist, column) && ctree_row->level > 0 &&
             (!parent || (row_of(parent)->expanded && viewable(parent)));
  ilvoint old_width = fit ? cell_width(clist, clist_row, column) : 0;
  // The new text may be the old one, which is freed below.
  ilvochar *copy = text ? ilvo_strdup(text) : nullptr;

  RuxCell &cell = clist_row->cells[column];
  switch (cell.type) {
    case RUX_CELL_TEXT: ilvo_free(cell.contents.text); break;
    case RUX_CELL_PIXMAP:
      unref_pixmap(cell.contents.pixmap.pixmap, cell.contents.pixmap.mask);
      break;
    case RUX_CELL_PIXTEXT:
      ilvo_free(cell.contents.pixtext.text);
      unref_pixmap(cell.contents.pixtext.pixmap, cell.contents.pixtext.mask);
      break;
    default: break;
  }
  cell.type = RUX_CELL_EMPTY;
  // Cleared so that an empty cell reads as null pointers and zero spacing, which
  // rux_ctree_get_node_info relies on, as it reads the tree cell without asking for its type.
  std::memset(&cell.contents, 0, sizeof cell.contents);
  // The tree column always holds the combined kind or nothing, so the expander, pixmap and text
  // code need not handle other kinds there.
  if (column == ctree->tree_column && type != RUX_CELL_EMPTY) type = RUX_CELL_PIXTEXT;

  // The pixmap reference the caller handed over goes to the cell, or is
  // dropped when the cell does not keep it.
  bool kept = false;
  switch (type) {
    case RUX_CELL_TEXT:
      // With a null text the cell just stays empty. Taking the copy leaves null behind, so the
      // free at the end does not hit the text the cell now owns.
      if (copy) {
        cell.type = RUX_CELL_TEXT;
        cell.contents.text = std::exchange(copy, nullptr);
      }
      break;
    case RUX_CELL_PIXMAP:
      if (pixmap) {
        cell.type = RUX_CELL_PIXMAP;
        cell.contents.pixmap.pixmap = pixmap;
        cell.contents.pixmap.mask = mask;
        kept = true;
      }
      break;
    case RUX_CELL_PIXTEXT:
      // The tree cell may lack its text, its pixmap or both, since a node can be shown by its
      // lines and expander alone. In other columns the combined kind needs both parts and
      // otherwise leaves the cell empty.
      if (column == ctree->tree_column) {
        cell.type = RUX_CELL_PIXTEXT;
        cell.contents.pixtext.spacing = spacing;
        cell.contents.pixtext.text = std::exchange(copy, nullptr);
        cell.contents.pixtext.pixmap = pixmap;
        cell.contents.pixtext.mask = pixmap ? mask : nullptr;
        kept = true;
      } else if (copy && pixmap) {
        cell.type = RUX_CELL_PIXTEXT;
        cell.contents.pixtext.text = std::exchange(copy, nullptr);
        cell.contents.pixtext.spacing = spacing;
        cell.contents.pixtext.pixmap = pixmap;
        cell.contents.pixtext.mask = mask;
        kept = true;
      }
      break;
    default: break;
  }
  if (!kept) unref_pixmap(pixmap, mask);
  ilvo_free(copy);
  if (fit) rux_clist_fit_column(clist, clist_row, column, old_width);
}

// The size a cell wants, including its shifts. draw_tree_cell and draw_other_cell place things by
// the same sums, so a change to one side must be made to the other.
void real_cell_size_request(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                            RuxRequisition *requisition) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  ilvo_return_if_fail(requisition != NULL);
  RuxCTree *ctree = as_ctree(clist);
  // The cell's own style wins over the row's, and the row's over the widget's.
  RuxStyle *style = clist_row->cells[column].style;
  if (!style) style = clist_row->style ? clist_row->style : as_widget(clist)->style;
  NoxFont *font = style->font;
  const RuxCell &cell = clist_row->cells[column];
  ilvoint width = 0, height = 0, pixmap_width = 0, pixmap_height = 0;
  switch (cell.type) {
    case RUX_CELL_TEXT:
      width = nox_string_width(font, cell.contents.text);
      height = font->ascent + font->descent;
      break;
    case RUX_CELL_PIXMAP:
      nox_window_get_size(cell.contents.pixmap.pixmap, &width, &height);
      break;
    case RUX_CELL_PIXTEXT:
      if (cell.contents.pixtext.pixmap) {
        nox_window_get_size(cell.contents.pixtext.pixmap, &pixmap_width, &pixmap_height);
        // The spacing counts with the pixmap alone, so a text without a pixmap starts without a
        // gap.
        width = pixmap_width + cell.contents.pixtext.spacing;
      }
      height = pixmap_height;
      if (cell.contents.pixtext.text) {
        width += nox_string_width(font, cell.contents.pixtext.text);
        height = std::max(font->ascent + font->descent, pixmap_height);
      }
      if (column == ctree->tree_column) {
        const auto *ctree_row = reinterpret_cast<const RuxCTreeRow *>(clist_row);
        // At level 3 with an indentation of 20, spacing 5 and the square expander, this adds 5 +
        // 40 + 9 = 54 pixels to pixmap and text.
        width += ctree->tree_spacing + ctree->tree_indent * (ctree_row->level - 1) +
                 expander_advance(ctree->expander_style);
        // Tabbed lines start the expander three pixels further in; draw_lines_tabbed returns its
        // offset with the same shift.
        if (ctree->line_style == RUX_CTREE_LINES_TABBED) width += 3;
      }
      break;
    default: break;
  }
  requisition->width = ilvoint16(width + cell.horizontal);
  requisition->height = ilvoint16(height + cell.vertical);
}

}  // namespace

// Emits the signal for any node that is not a leaf, even one already expanded; the default handler
// then does nothing, but connected handlers are still called.
void rux_ctree_expand(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  if (!row_of(node)->is_leaf)
    rux_signal_emit(as_object(ctree), ctree_signals[TREE_EXPAND], node);
}

void rux_ctree_collapse(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  if (!row_of(node)->is_leaf)
    rux_signal_emit(as_object(ctree), ctree_signals[TREE_COLLAPSE], node);
}

// Reads the flag once and sends the opposite request, so a handler that blocks the change leaves
// the node as it was.
void rux_ctree_toggle_expansion(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  if (row_of(node)->is_leaf) return;
  rux_signal_emit(as_object(ctree),
                  ctree_signals[row_of(node)->expanded ? TREE_COLLAPSE : TREE_EXPAND], node);
}

// A null node stands for the whole tree here and in the four calls below. The walk is post-order,
// so inner nodes open while their parents may still be closed.
void rux_ctree_expand_recursive(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  expansion_walk(ctree, node, -1, expand_visit, nullptr, false);
}

// depth is a level counted from the top of the tree. Depth 2 expands the nodes on levels 1 and 2,
// which brings level 3 into view; a negative depth expands everything.
void rux_ctree_expand_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth) {
  RETURN_IF_NOT_CTREE(ctree);
  expansion_walk(ctree, node, depth, expand_visit, nullptr, false);
}

void rux_ctree_collapse_recursive(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  expansion_walk(ctree, node, -1, collapse_visit, nullptr, true);
}

// With depth 2 every level 2 node is collapsed together with all below it, while level 1 stays
// open. The depth travels to the visitor packed into the data pointer.
void rux_ctree_collapse_to_depth(RuxCTree *ctree, RuxCTreeNode *node, ilvoint depth) {
  RETURN_IF_NOT_CTREE(ctree);
  expansion_walk(ctree, node, depth, collapse_at_depth_visit, ILVO_INT_TO_POINTER(depth), true);
}

void rux_ctree_toggle_expansion_recursive(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  expansion_walk(ctree, node, -1, toggle_visit, nullptr, false);
}

// ---------------------------------------------------------------------------
// Node attributes

namespace {

// The node's row when node and column are given and in range.
RuxCTreeRow *cell_row(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column) {
  return node && column_in_tree(ctree, column) ? row_of(node) : nullptr;
}

// The common path of the cell setters. A column out of range returns before any reference is
// taken, so none can be left over.
void set_node_cell(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column, RuxCellType type,
                   const ilvochar *text, ilvouint8 spacing, NoxPixmap *pixmap, NoxBitmap *mask) {
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  if (!ctree_row) return;
  // This reference is the one set_cell_contents hands to the cell. Taking it first also keeps a
  // pixmap alive that is set again on the cell already showing it.
  ref_pixmap(pixmap, mask);
  RuxCList *clist = &ctree->clist;
  clist_class_of(clist)->set_cell_contents(clist, &ctree_row->row, column, type, text, spacing,
                                           pixmap, pixmap ? mask : nullptr);
  redraw_node(ctree, node);
}

void apply_node_info(RuxCTree *ctree, RuxCTreeNode *node, const ilvochar *text,
                     ilvouint8 spacing, NoxPixmap *pixmap_closed, NoxBitmap *mask_closed,
                     NoxPixmap *pixmap_opened, NoxBitmap *mask_opened, bool is_leaf,
                     bool expanded) {
  RuxCTreeRow *ctree_row = row_of(node);
  // New references first: the old pixmaps may be the same ones.
  ref_pixmap(pixmap_closed, mask_closed);
  ref_pixmap(pixmap_opened, mask_opened);
  unref_pixmap(ctree_row->pixmap_opened, ctree_row->mask_opened);
  unref_pixmap(ctree_row->pixmap_closed, ctree_row->mask_closed);
  // The row keeps both pictures whatever is shown now, so expanding and collapsing can swap them
  // without asking the caller again.
  ctree_row->pixmap_closed = pixmap_closed;
  ctree_row->mask_closed = pixmap_closed ? mask_closed : nullptr;
  ctree_row->pixmap_opened = pixmap_opened;
  ctree_row->mask_opened = pixmap_opened ? mask_opened : nullptr;
  ctree_row->is_leaf = is_leaf;
  // This sets the flag and does not splice any rows. It is enough for a node without children; for
  // one that has them, rux_ctree_set_node_info puts the flag back and goes through expand or
  // collapse.
  ctree_row->expanded = is_leaf ? FALSE : expanded;
  if (ctree_row->expanded)
    set_node_cell(ctree, node, ctree->tree_column, RUX_CELL_PIXTEXT, text, spacing,
                  ctree_row->pixmap_opened, ctree_row->mask_opened);
  else
    set_node_cell(ctree, node, ctree->tree_column, RUX_CELL_PIXTEXT, text, spacing,
                  ctree_row->pixmap_closed, ctree_row->mask_closed);
}

// Each removal moves the children pointer on to the next sibling, so the loop ends when the last
// child is gone.
void remove_child_subtrees(RuxCTree *ctree, RuxCTreeNode *node) {
  while (RuxCTreeNode *child = row_of(node)->children) rux_ctree_remove_node(ctree, child);
}

// A null colour just clears the flag and leaves the stored colour unused. The node is redrawn in
// either case.
void set_node_color(RuxCTree *ctree, RuxCTreeNode *node, NoxColor *color, bool foreground) {
  RuxCListRow &row = row_of(node)->row;
  if (color) {
    NoxColor &slot = foreground ? row.foreground : row.background;
    slot = *color;
    // Colours need a colormap entry, which is requested here only when the widget is realized. For
    // hidden nodes coloured earlier, attach_node_styles asks for it when the widget is realized.
    if (RUX_WIDGET_REALIZED(as_widget(ctree)))
      nox_color_alloc(rux_widget_get_colormap(as_widget(ctree)), &slot);
  }
  if (foreground)
    row.fg_set = color != nullptr;
  else
    row.bg_set = color != nullptr;
  redraw_node(ctree, node);
}

}  // namespace

// On the tree column the cell stays a combined one, so setting just a text takes the pixmap off
// and sets the spacing to 0. rux_ctree_set_node_info or rux_ctree_node_set_pixtext sets both
// parts.
void rux_ctree_node_set_text(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                             const ilvochar *text) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  set_node_cell(ctree, node, column, RUX_CELL_TEXT, text, 0, nullptr, nullptr);
}

// Used on the tree column, this leaves the node without text, since the whole cell is replaced.
void rux_ctree_node_set_pixmap(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                               NoxPixmap *pixmap, NoxBitmap *mask) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  ilvo_return_if_fail(pixmap != NULL);
  set_node_cell(ctree, node, column, RUX_CELL_PIXMAP, nullptr, 0, pixmap, mask);
}

// A pixmap is required except in the tree column, the one place where the combined kind may go
// without.
void rux_ctree_node_set_pixtext(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                const ilvochar *text, ilvouint8 spacing, NoxPixmap *pixmap,
                                NoxBitmap *mask) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  if (column != ctree->tree_column) ilvo_return_if_fail(pixmap != NULL);
  set_node_cell(ctree, node, column, RUX_CELL_PIXTEXT, text, spacing, pixmap, mask);
}

// Changes text, pictures, leaf state and expansion together. Making a node a leaf deletes its
// whole subtree first, because a leaf has no children.
void rux_ctree_set_node_info(RuxCTree *ctree, RuxCTreeNode *node, const ilvochar *text,
                             ilvouint8 spacing, NoxPixmap *pixmap_closed, NoxBitmap *mask_closed,
                             NoxPixmap *pixmap_opened, NoxBitmap *mask_opened,
                             ilvoboolean is_leaf, ilvoboolean expanded) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  RuxCTreeRow *ctree_row = row_of(node);
  bool old_leaf = ctree_row->is_leaf, old_expanded = ctree_row->expanded;
  if (is_leaf) remove_child_subtrees(ctree, node);
  apply_node_info(ctree, node, text, spacing, pixmap_closed, mask_closed, pixmap_opened,
                  mask_opened, is_leaf, expanded);
  if (!is_leaf && !old_leaf) {
    // apply_node_info wrote the wanted flag, but expand and collapse return early when the flag
    // already says so. The old value is put back so that they really move the rows.
    ctree_row->expanded = old_expanded;
    if (expanded && !old_expanded)
      rux_ctree_expand(ctree, node);
    else if (!expanded && old_expanded)
      rux_ctree_collapse(ctree, node);
  }
  ctree_row->expanded = !is_leaf && expanded;
  redraw_node(ctree, node);
}

// Each output pointer may be null when that value is not wanted. Text and pixmaps remain the
// node's own: no copy and no reference is made for the caller, and the next change of the cell may
// release them.
ilvoboolean rux_ctree_get_node_info(RuxCTree *ctree, RuxCTreeNode *node, ilvochar **text,
                                    ilvouint8 *spacing, NoxPixmap **pixmap_closed,
                                    NoxBitmap **mask_closed, NoxPixmap **pixmap_opened,
                                    NoxBitmap **mask_opened, ilvoboolean *is_leaf,
                                    ilvoboolean *expanded) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvo_return_val_if_fail(node != NULL, FALSE);
  RuxCTreeRow *ctree_row = row_of(node);
  const RuxCell &cell = ctree_row->row.cells[ctree->tree_column];
  if (text) *text = cell.contents.pixtext.text;
  if (spacing) *spacing = cell.contents.pixtext.spacing;
  if (pixmap_closed) *pixmap_closed = ctree_row->pixmap_closed;
  if (mask_closed) *mask_closed = ctree_row->mask_closed;
  if (pixmap_opened) *pixmap_opened = ctree_row->pixmap_opened;
  if (mask_opened) *mask_opened = ctree_row->mask_opened;
  if (is_leaf) *is_leaf = ctree_row->is_leaf;
  if (expanded) *expanded = ctree_row->expanded;
  return TRUE;
}

// The horizontal shift counts towards the cell's width and can therefore widen the column. The
// vertical one moves the drawing inside the row; the row height is not changed here.
void rux_ctree_node_set_shift(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                              ilvoint vertical, ilvoint horizontal) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  if (!ctree_row) return;
  RuxCList *clist = &ctree->clist;
  bool fit = may_auto_resize(clist, column) && viewable(node);
  ilvoint old_width = fit ? cell_width(clist, &ctree_row->row, column) : 0;
  ctree_row->row.cells[column].vertical = ilvoint16(vertical);
  ctree_row->row.cells[column].horizontal = ilvoint16(horizontal);
  if (fit) rux_clist_fit_column(clist, &ctree_row->row, column, old_width);
  redraw_node(ctree, node);
}

void rux_ctree_node_set_selectable(RuxCTree *ctree, RuxCTreeNode *node, ilvoboolean selectable) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  RuxCTreeRow *ctree_row = row_of(node);
  // Both sides are reduced to bool, because callers may pass any non-zero value for true.
  if (bool(selectable) == bool(ctree_row->row.selectable)) return;
  ctree_row->row.selectable = selectable ? TRUE : FALSE;
  if (selectable || ctree_row->row.state != RUX_STATE_SELECTED) return;
  RuxCList *clist = &ctree->clist;
  // The node may be part of a range still being dragged out. That selection is ended and made real
  // first, so the unselect below acts on the final state.
  if (extended(clist) && clist->anchor >= 0) {
    rux_clist_cancel_pointer(clist);
    clist_class_of(clist)->resync_selection(clist, nullptr);
  }
  rux_ctree_unselect(ctree, node);
}

ilvoboolean rux_ctree_node_get_selectable(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvo_return_val_if_fail(node != NULL, FALSE);
  return row_of(node)->row.selectable;
}

// A column out of range gives -1, which is no cell type; compare with that before using the
// result.
RuxCellType rux_ctree_node_get_cell_type(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column) {
  RETURN_VAL_IF_NOT_CTREE(ctree, RuxCellType(-1));
  ilvo_return_val_if_fail(node != NULL, RuxCellType(-1));
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  return ctree_row ? ctree_row->row.cells[column].type : RuxCellType(-1);
}

// Succeeds for plain text cells. The tree column holds the combined kind, so its text is read with
// rux_ctree_node_get_pixtext or rux_ctree_get_node_info. The returned text still belongs to the
// cell.
ilvoboolean rux_ctree_node_get_text(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                    ilvochar **text) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvo_return_val_if_fail(node != NULL, FALSE);
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  if (!ctree_row || ctree_row->row.cells[column].type != RUX_CELL_TEXT) return FALSE;
  if (text) *text = ctree_row->row.cells[column].contents.text;
  return TRUE;
}

ilvoboolean rux_ctree_node_get_pixmap(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                      NoxPixmap **pixmap, NoxBitmap **mask) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvo_return_val_if_fail(node != NULL, FALSE);
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  if (!ctree_row || ctree_row->row.cells[column].type != RUX_CELL_PIXMAP) return FALSE;
  if (pixmap) *pixmap = ctree_row->row.cells[column].contents.pixmap.pixmap;
  if (mask) *mask = ctree_row->row.cells[column].contents.pixmap.mask;
  return TRUE;
}

// In the tree column the text and the pixmap can each be null although the call returns TRUE.
ilvoboolean rux_ctree_node_get_pixtext(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                       ilvochar **text, ilvouint8 *spacing, NoxPixmap **pixmap,
                                       NoxBitmap **mask) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvo_return_val_if_fail(node != NULL, FALSE);
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  if (!ctree_row || ctree_row->row.cells[column].type != RUX_CELL_PIXTEXT) return FALSE;
  const RuxCell &cell = ctree_row->row.cells[column];
  if (text) *text = cell.contents.pixtext.text;
  if (spacing) *spacing = cell.contents.pixtext.spacing;
  if (pixmap) *pixmap = cell.contents.pixtext.pixmap;
  if (mask) *mask = cell.contents.pixtext.mask;
  return TRUE;
}

// Setting the style the cell already has returns early. This is also what allows the old style to
// be released before the new one is referenced.
void rux_ctree_node_set_cell_style(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                                   RuxStyle *style) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  if (!ctree_row || ctree_row->row.cells[column].style == style) return;
  RuxCList *clist = &ctree->clist;
  // A hidden node's style changes no column width now; the cell is measured when the node is
  // expanded.
  bool fit = may_auto_resize(clist, column) && viewable(node);
  ilvoint old_width = fit ? cell_width(clist, &ctree_row->row, column) : 0;
  release_style(clist, ctree_row->row.cells[column].style);
  ctree_row->row.cells[column].style = adopt_style(clist, style);
  if (fit) rux_clist_fit_column(clist, &ctree_row->row, column, old_width);
  redraw_node(ctree, node);
}

// The cell's own style, or null when it draws with the row's or the widget's.
RuxStyle *rux_ctree_node_get_cell_style(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  ilvo_return_val_if_fail(node != NULL, nullptr);
  RuxCTreeRow *ctree_row = cell_row(ctree, node, column);
  return ctree_row ? ctree_row->row.cells[column].style : nullptr;
}

// The row style reaches each cell that has none of its own, so all automatic columns are measured
// before and after.
void rux_ctree_node_set_row_style(RuxCTree *ctree, RuxCTreeNode *node, RuxStyle *style) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  RuxCTreeRow *ctree_row = row_of(node);
  if (ctree_row->row.style == style) return;
  RuxCList *clist = &ctree->clist;
  bool fit = !resize_blocked(clist) && viewable(node);
  std::vector<ilvoint> old_widths(size_t(clist->columns), 0);
  if (fit)
    for (ilvoint i = 0; i < clist->columns; i++)
      if (clist->column_info[i].auto_resize)
        old_widths[size_t(i)] = cell_width(clist, &ctree_row->row, i);
  release_style(clist, ctree_row->row.style);
  ctree_row->row.style = adopt_style(clist, style);
  if (fit)
    for (ilvoint i = 0; i < clist->columns; i++)
      rux_clist_fit_column(clist, &ctree_row->row, i, old_widths[size_t(i)]);
  redraw_node(ctree, node);
}

RuxStyle *rux_ctree_node_get_row_style(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  ilvo_return_val_if_fail(node != NULL, nullptr);
  return row_of(node)->row.style;
}

void rux_ctree_node_set_foreground(RuxCTree *ctree, RuxCTreeNode *node, NoxColor *color) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  set_node_color(ctree, node, color, true);
}

void rux_ctree_node_set_background(RuxCTree *ctree, RuxCTreeNode *node, NoxColor *color) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  set_node_color(ctree, node, color, false);
}

void rux_ctree_node_set_row_data(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data) {
  rux_ctree_node_set_row_data_full(ctree, node, data, nullptr);
}

// destroy is called with data when the row is freed, whether by removal or by clearing the list.
// The short form above passes no destroy function.
void rux_ctree_node_set_row_data_full(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data,
                                      IlvoDestroyNotify destroy) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  row_of(node)->row.data = data;
  row_of(node)->row.destroy = destroy;
}

ilvopointer rux_ctree_node_get_row_data(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_VAL_IF_NOT_CTREE(ctree, nullptr);
  return node ? row_of(node)->row.data : nullptr;
}

// A hidden node cannot be scrolled to, so its nearest shown ancestor takes its place. A null node
// passes row -1 to the column list.
void rux_ctree_node_moveto(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                           ilvofloat row_align, ilvofloat col_align) {
  RETURN_IF_NOT_CTREE(ctree);
  RuxCList *clist = &ctree->clist;
  while (node && !viewable(node)) node = row_of(node)->parent;
  ilvoint row = node ? position_of(clist, node) : -1;
  rux_clist_moveto(clist, row, column, row_align, col_align);
}

RuxVisibility rux_ctree_node_is_visible(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_VAL_IF_NOT_CTREE(ctree, RUX_VISIBILITY_NONE);
  ilvo_return_val_if_fail(node != NULL, RUX_VISIBILITY_NONE);
  return rux_clist_row_is_visible(&ctree->clist, position_of(&ctree->clist, node));
}

// ---------------------------------------------------------------------------
// Selection: the selection and undo lists hold nodes

namespace {

bool is_selected(RuxCTreeNode *node) { return row_of(node)->row.state == RUX_STATE_SELECTED; }
bool is_selectable(RuxCTreeNode *node) { return row_of(node)->row.selectable; }
// Changes the flag alone. The selection list is separate, and the preview and resync code below
// let the two differ on purpose until the range is settled.
void set_state(RuxCTreeNode *node, RuxStateType state) { row_of(node)->row.state = state; }

// The select and unselect signals run their default handlers first, so connected handlers find the
// state and the selection list already updated.
void emit_tree_select(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column) {
  rux_signal_emit(as_object(ctree), ctree_signals[TREE_SELECT_ROW], node, column);
}
void emit_tree_unselect(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column) {
  rux_signal_emit(as_object(ctree), ctree_signals[TREE_UNSELECT_ROW], node, column);
}

// Here the element's data is the node. In row_list the element itself is the node and its data is
// the row, so node_of must not be used on the selection or undo lists.
RuxCTreeNode *node_in(IlvoList *link) { return static_cast<RuxCTreeNode *>(link->data); }

// The column list selects by row number; this override turns the number into a node and passes the
// request on as the tree's own signal.
void real_select_row(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  RuxCTreeNode *node = node_at(clist, row);
  if (node && is_selectable(node)) emit_tree_select(as_ctree(clist), node, column);
}

void real_unselect_row(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  if (RuxCTreeNode *node = node_at(clist, row)) emit_tree_unselect(as_ctree(clist), node, column);
}

// The row number is looked up only when no link is given. The element of the selection list is
// returned, not the node.
IlvoList *real_find_selected(RuxCList *clist, ilvoint row, IlvoList *row_link) {
  RuxCTreeNode *node = row_link ? node_of(row_link) : node_at(clist, row);
  return node ? ilvo_list_find(clist->selection, node) : nullptr;
}

// Default handler of the select signal. In the single-choice modes the other nodes are unselected
// first, each through its own signal, before node joins the list.
void real_tree_select_row(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column) {
  ilvo_return_if_fail(ctree != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (ctree));
  if (!node || is_selected(node) || !is_selectable(node)) return;
  RuxCList *clist = &ctree->clist;
  if (clist->selection_mode == RUX_SELECTION_SINGLE ||
      clist->selection_mode == RUX_SELECTION_BROWSE) {
    bool found = false;
    for (IlvoList *link = clist->selection; link;) {
      RuxCTreeNode *other = node_in(link);
      // Moved on before emitting, because unselecting frees the element the loop stands on.
      link = link->next;
      if (other == node)
        found = true;
      else
        emit_tree_unselect(ctree, other, column);
    }
    if (found) return;
  }
  set_state(node, RUX_STATE_SELECTED);
  // Appended at the remembered tail, so the list keeps the order of selection without a walk to
  // its end.
  IlvoList *link = ilvo_list_alloc();
  link->data = node;
  link->prev = clist->selection_tail;
  if (clist->selection_tail)
    clist->selection_tail->next = link;
  else
    clist->selection = link;
  clist->selection_tail = link;
  redraw_node(ctree, node);
}

void real_tree_unselect_row(RuxCTree *ctree, RuxCTreeNode *node, ilvoint) {
  ilvo_return_if_fail(ctree != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (ctree));
  if (!node || !is_selected(node)) return;
  RuxCList *clist = &ctree->clist;
  // Stepped back before the removal, which frees the element the tail points at.
  if (clist->selection_tail && clist->selection_tail->data == node)
    clist->selection_tail = clist->selection_tail->prev;
  clist->selection = ilvo_list_remove(clist->selection, node);
  set_state(node, RUX_STATE_NORMAL);
  redraw_node(ctree, node);
}

// Testing the state first avoids signals for nodes that would not change.
void select_visit(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  if (is_selectable(node) && !is_selected(node)) emit_tree_select(ctree, node, -1);
}

void unselect_visit(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  if (is_selected(node)) emit_tree_unselect(ctree, node, -1);
}

// Selects what select-all selects in EXTENDED mode, remembering it for
// undo.
void select_for_undo(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  if (!is_selectable(node) || is_selected(node)) return;
  RuxCList *clist = &ctree->clist;
  // Recorded in undo_unselected, the list whose nodes real_undo_selection unselects again.
  clist->undo_unselected = ilvo_list_prepend(clist->undo_unselected, node);
  rux_ctree_select(ctree, node);
}

// Selects hidden nodes too, since both branches walk the tree and not the rows. The single-choice
// modes do nothing.
void real_select_all(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  RuxCTree *ctree = as_ctree(clist);
  switch (clist->selection_mode) {
    case RUX_SELECTION_MULTIPLE: rux_ctree_select_recursive(ctree, nullptr); break;
    case RUX_SELECTION_EXTENDED:
      rux_clist_freeze(clist);
      free_undo_lists(clist);
      clist->anchor_state = RUX_STATE_SELECTED;
      // Ends any pending range, so that a later resync finds no anchor and leaves the new
      // selection alone.
      clist->anchor = -1;
      clist->drag_pos = -1;
      clist->undo_focus = clist->focus_row;
      pre_walk(ctree, nullptr, select_for_undo, nullptr);
      rux_clist_thaw(clist);
      break;
    default: break;
  }
}

void real_unselect_all(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  RuxCTree *ctree = as_ctree(clist);
  // BROWSE mode keeps one row selected, so "none" comes down to the focus row being the selected
  // one.
  if (clist->selection_mode == RUX_SELECTION_BROWSE) {
    if (RuxCTreeNode *node = node_at(clist, clist->focus_row)) rux_ctree_select(ctree, node);
    return;
  }
  if (extended(clist)) {
    free_undo_lists(clist);
    clist->anchor = -1;
    clist->drag_pos = -1;
    clist->undo_focus = clist->focus_row;
  }
  for (IlvoList *link = clist->selection; link;) {
    RuxCTreeNode *node = node_in(link);
    link = link->next;
    rux_ctree_unselect(ctree, node);
  }
}

// Shows how the selection would look if only row were selected, while a range is being dragged.
// Just flags and drawing change and no signals go out; real_resync_selection settles the real
// state later.
void real_preview_unselect_all(RuxCList *clist, ilvoint row) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  RuxCTree *ctree = as_ctree(clist);
  RuxCTreeNode *kept = node_at(clist, row);
  if (kept && !is_selected(kept) && is_selectable(kept)) {
    set_state(kept, RUX_STATE_SELECTED);
    if (!frozen(clist) && rux_clist_row_is_visible(clist, row) != RUX_VISIBILITY_NONE)
      clist_class_of(clist)->draw_row(clist, nullptr, row, &row_of(kept)->row);
  }
  // The whole list is handed over to undo_selected, not copied. It still names the nodes that are
  // really selected, which the resync needs.
  clist->undo_selected = clist->selection;
  clist->selection = nullptr;
  clist->selection_tail = nullptr;
  for (IlvoList *link = clist->undo_selected; link; link = link->next) {
    RuxCTreeNode *node = node_in(link);
    if (node == kept) continue;
    set_state(node, RUX_STATE_NORMAL);
    redraw_node(ctree, node);
  }
}

// Turns the dragged range into real selection changes. During the drag the state flags show the
// wanted result and the lists the old one; where they differ, a signal is emitted and the node is
// recorded for undo.
void real_resync_selection(RuxCList *clist, NoxEvent *) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  if (clist->anchor < 0) return;
  RuxCTree *ctree = as_ctree(clist);
  // Holds drawing back by raising the count directly, as the flags are flipped back and forth
  // below; the matching decrement at the end does not go below zero.
  clist->freeze_count++;
  ilvoint first = std::min(clist->anchor, clist->drag_pos);
  ilvoint last = std::max(clist->anchor, clist->drag_pos);

  if (clist->undo_selected) {
    // Brings the real selection back from where the preview put it. undo_selected then starts with
    // what was in selection and collects the nodes unselected here.
    std::swap(clist->selection, clist->undo_selected);
    clist->selection_tail = ilvo_list_last(clist->selection);
    for (IlvoList *link = clist->selection; link;) {
      RuxCTreeNode *node = node_in(link);
      link = link->next;
      // A hidden node counts as row -1 and so lies outside each range; like other rows outside, it
      // is unselected.
      ilvoint row = viewable(node) ? position_of(clist, node) : -1;
      if ((row >= first && row <= last) || !is_selectable(node)) continue;
      // The preview had already cleared this flag, and the unselect handler ignores nodes that are
      // not selected, so the flag is set back first.
      set_state(node, RUX_STATE_SELECTED);
      rux_ctree_unselect(ctree, node);
      clist->undo_selected = ilvo_list_prepend(clist->undo_selected, node);
    }
  }

  bool ascending = clist->anchor < clist->drag_pos;
  // Starts at the anchor and goes towards the drag position. With anchor 5 and drag position 2 the
  // rows visited are 5, 4, 3, 2.
  RuxCTreeNode *node = node_at(clist, ascending ? first : last);
  for (ilvoint step = 0; step <= last - first && node; step++) {
    RuxCTreeNode *next = ascending ? next_of(node) : prev_of(node);
    if (is_selectable(node)) {
      bool in_selection = ilvo_list_find(clist->selection, node) != nullptr;
      if (in_selection && !is_selected(node)) {
        set_state(node, RUX_STATE_SELECTED);
        rux_ctree_unselect(ctree, node);
        clist->undo_selected = ilvo_list_prepend(clist->undo_selected, node);
      } else if (!in_selection && is_selected(node)) {
        // The node is shown as selected but is not in the list. The flag is cleared so that the
        // select handler does not skip it below.
        set_state(node, RUX_STATE_NORMAL);
        clist->undo_unselected = ilvo_list_prepend(clist->undo_unselected, node);
      }
    }
    node = next;
  }
  // The nodes were put in front one by one; reversing makes the select signals run from the anchor
  // outwards.
  clist->undo_unselected = ilvo_list_reverse(clist->undo_unselected);
  for (IlvoList *link = clist->undo_unselected; link; link = link->next)
    rux_ctree_select(ctree, node_in(link));
  clist->anchor = -1;
  clist->drag_pos = -1;
  if (clist->freeze_count > 0) clist->freeze_count--;
}

void real_undo_selection(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  if (!extended(clist)) return;
  // Nothing was recorded, so there is no earlier state to return to, and everything is unselected
  // instead.
  if (!clist->undo_selected && !clist->undo_unselected) {
    rux_clist_unselect_all(clist);
    return;
  }
  RuxCTree *ctree = as_ctree(clist);
  // Both lists are replayed the opposite way round: what the last change unselected is selected
  // again and the other way about. The nodes' present selectable flag is respected.
  for (IlvoList *link = clist->undo_selected; link; link = link->next)
    if (is_selectable(node_in(link))) rux_ctree_select(ctree, node_in(link));
  for (IlvoList *link = clist->undo_unselected; link; link = link->next)
    if (is_selectable(node_in(link))) rux_ctree_unselect(ctree, node_in(link));
  RuxWidget *widget = as_widget(clist);
  bool shows_focus = RUX_WIDGET_HAS_FOCUS(widget) && clist->focus_row != clist->undo_focus &&
                     RUX_WIDGET_DRAWABLE(widget) && clist->xor_gc;
  // Drawn with the xor context, so drawing the same rectangle twice removes it. The first call
  // wipes the old focus outline, the second shows the new one.
  auto focus_outline = [&] {
    if (!shows_focus || clist->focus_row < 0) return;
    ilvoint top = clist->focus_row * (clist->row_height + CELL_SPACING) + CELL_SPACING +
                  clist->voffset;
    nox_draw_rectangle(clist->list_window, clist->xor_gc, FALSE, 0, top,
                       clist->list_window_width - 1, clist->row_height - 1);
  };
  focus_outline();
  clist->focus_row = clist->undo_focus;
  focus_outline();
  clist->undo_focus = -1;
  free_undo_lists(clist);
  ilvoint top = clist->focus_row * (clist->row_height + CELL_SPACING) + CELL_SPACING +
                clist->voffset;
  // If the focus row reaches past the lower edge, it is scrolled to the bottom of the window; if
  // it starts above the upper edge, to the top.
  if (top + clist->row_height >= clist->list_window_height)
    rux_clist_moveto(clist, clist->focus_row, -1, 1, 0);
  else if (top < 0)
    rux_clist_moveto(clist, clist->focus_row, -1, 0, 0);
}

}  // namespace

// Column -1 tells handlers that no particular column was involved. Nodes that cannot be selected
// produce no signal.
void rux_ctree_select(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  if (is_selectable(node)) emit_tree_select(ctree, node, -1);
}

void rux_ctree_unselect(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(node != NULL);
  emit_tree_unselect(ctree, node, -1);
}

void rux_ctree_select_recursive(RuxCTree *ctree, RuxCTreeNode *node) {
  rux_ctree_real_select_recursive(ctree, node, TRUE);
}

void rux_ctree_unselect_recursive(RuxCTree *ctree, RuxCTreeNode *node) {
  rux_ctree_real_select_recursive(ctree, node, FALSE);
}

// A null node means the whole tree, and the node itself is included. Modes that allow one selected
// row refuse to select many, and BROWSE also refuses to unselect, as it would be left with none.
void rux_ctree_real_select_recursive(RuxCTree *ctree, RuxCTreeNode *node, ilvoint state) {
  RETURN_IF_NOT_CTREE(ctree);
  RuxCList *clist = &ctree->clist;
  RuxSelectionMode mode = clist->selection_mode;
  if ((state && (mode == RUX_SELECTION_SINGLE || mode == RUX_SELECTION_BROWSE)) ||
      (!state && mode == RUX_SELECTION_BROWSE))
    return;
  bool batch = !frozen(clist) && (!node || viewable(node));
  if (batch) rux_clist_freeze(clist);
  // A pending range is settled before the walk, or a later resync would undo part of the result.
  commit_extended_selection(clist);
  post_walk(ctree, node, -1, state ? select_visit : unselect_visit, nullptr);
  if (batch) rux_clist_thaw(clist);
}

// ---------------------------------------------------------------------------
// Sorting

namespace {

// Sorts one run of siblings by selection sort, which keeps equal ones in
// their order; subtrees move with their nodes.
void sort_children(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer) {
  // Sorting 3, 1, 2 upwards: start is 3, 1 is moved before it, then 2 is moved before it, and only
  // when 3 is itself the best choice does start advance. The comparisons grow with the square of
  // the number of siblings.
  RuxCList *clist = &ctree->clist;
  RuxCTreeNode *start = first_child_or_top(clist, node);
  while (start) {
    RuxCTreeNode *choice = start;
    for (RuxCTreeNode *work = row_of(start)->sibling; work; work = row_of(work)->sibling) {
      ilvoint result = clist->compare_func(clist, row_of(work), row_of(choice));
      // The strict comparison keeps the first of several equals as the choice, which is what
      // preserves their order.
      if (clist->sort_type == RUX_SORT_ASCENDING ? result < 0 : result > 0) choice = work;
    }
    if (choice == start) {
      start = row_of(start)->sibling;
    } else {
      // start stays linked meanwhile, so the parent always has a child left and rux_ctree_unlink
      // does not collapse it.
      rux_ctree_unlink(ctree, choice, false);
      rux_ctree_link(ctree, choice, node, start, false);
    }
  }
}

// Sorts node's children (one_level) or every level of its subtree, with
// the focus row kept on its node.
void sort_keeping_focus(RuxCTree *ctree, RuxCTreeNode *node, bool one_level) {
  RuxCList *clist = &ctree->clist;
  rux_clist_freeze(clist);
  commit_extended_selection(clist);
  // Sorting below a hidden node cannot move any shown row, so the focus row needs no correction
  // then.
  RuxCTreeNode *focus_node = !node || viewable(node) ? node_at(clist, clist->focus_row) : nullptr;
  if (one_level) {
    sort_children(ctree, node, nullptr);
  } else {
    post_walk(ctree, node, -1, sort_children, nullptr);
    // The walk does not call the visitor for the null root, so the top level gets its own pass.
    if (!node) sort_children(ctree, nullptr, nullptr);
  }
  if (focus_node) {
    clist->focus_row = position_of(clist, focus_node);
    clist->undo_focus = clist->focus_row;
  }
  rux_clist_thaw(clist);
}

void real_sort_list(RuxCList *clist) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (clist));
  rux_ctree_sort_recursive(as_ctree(clist), nullptr);
}

}  // namespace

// Sorts the direct children of node, or the top level for a null node. Their subtrees travel along
// but keep their inner order.
void rux_ctree_sort_node(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  sort_keeping_focus(ctree, node, true);
}

void rux_ctree_sort_recursive(RuxCTree *ctree, RuxCTreeNode *node) {
  RETURN_IF_NOT_CTREE(ctree);
  sort_keeping_focus(ctree, node, false);
}

// ---------------------------------------------------------------------------
// Drag to reorder: a node goes before, into or after the node under the
// pointer

namespace {

// The quark is looked up on the first call and kept for the rest of the program.
IlvoQuark drag_dest_id() {
  static IlvoQuark id = ilvo_quark_from_static_string(drag_dest_key);
  return id;
}

// Null until the first motion over the widget has stored a position on this drag context.
RuxCListDestInfo *drag_dest_of(NoxDragContext *context) {
  return static_cast<RuxCListDestInfo *>(ilvo_dataset_id_get_data(context, drag_dest_id()));
}

bool offers_reorder(NoxDragContext *context) {
  NoxAtom atom = nox_atom_intern(reorder_target, FALSE);
  // The target list stores atoms in the data pointers themselves, so they are converted back and
  // not dereferenced.
  for (IlvoList *link = context->targets; link; link = link->next)
    if (NoxAtom(ILVO_POINTER_TO_UINT(link->data)) == atom) return true;
  return false;
}

// Refuses drops that would change nothing or break the tree. The same test runs during the motion,
// for the highlight, and again at the drop.
bool check_drag(RuxCTree *ctree, RuxCTreeNode *source, RuxCTreeNode *target,
                RuxCListDragPos position) {
  if (!source || !target || source == target) return false;
  // A node cannot go into its own subtree, whether that part is shown or not.
  if (row_of(source)->children && is_ancestor(source, target)) return false;
  RuxCTreeRow *target_row = row_of(target);
  // The application's function, if set, is asked with the parent and next sibling the node would
  // get, the same pair the drop later passes to rux_ctree_move.
  auto allowed = [&](RuxCTreeNode *parent, RuxCTreeNode *sibling) {
    return !ctree->drag_compare || ctree->drag_compare(ctree, source, parent, sibling);
  };
  switch (position) {
    case RUX_CLIST_DRAG_BEFORE:
      // Each case also refuses the place the node already has: directly before the target, as its
      // first child, or directly after it.
      return row_of(source)->sibling != target && allowed(target_row->parent, target);
    case RUX_CLIST_DRAG_INTO:
      return !target_row->is_leaf && target_row->children != source &&
             allowed(target, target_row->children);
    case RUX_CLIST_DRAG_AFTER:
      return target_row->sibling != source && allowed(target_row->parent, target_row->sibling);
    default: return false;
  }
}

void ctree_drag_begin(RuxWidget *widget, NoxDragContext *context) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (widget));
  ilvo_return_if_fail(context != NULL);
  RuxCTree *ctree = as_ctree(widget);
  RuxCList *clist = &ctree->clist;
  bool use_icons = has_flag(clist, RUX_CLIST_USE_DRAG_ICONS);
  // The flag is taken away while the parent handler runs, so that it does not choose an icon by
  // it, and is put back before this method sets the icon itself.
  unset_flag(clist, RUX_CLIST_USE_DRAG_ICONS);
  parent_widget_class()->drag_begin(widget, context);
  if (!use_icons) return;
  set_flag(clist, RUX_CLIST_USE_DRAG_ICONS);
  // The dragged node is the one under the pressed cell. If its tree cell shows a pixmap, that
  // becomes the icon; otherwise the default icon is used.
  RuxCTreeNode *node = node_at(clist, clist->pressed_cell.row);
  if (node) {
    const RuxCell &cell = row_of(node)->row.cells[ctree->tree_column];
    if (cell.type == RUX_CELL_PIXTEXT && cell.contents.pixtext.pixmap) {
      rux_drag_set_icon_pixmap(context, rux_widget_get_colormap(widget),
                               cell.contents.pixtext.pixmap, cell.contents.pixtext.mask, -2, -2);
      return;
    }
  }
  rux_drag_set_icon_default(context);
}

ilvoboolean ctree_drag_motion(RuxWidget *widget, NoxDragContext *context, ilvoint x, ilvoint y,
                              ilvouint time) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CTREE (widget), FALSE);
  ilvo_return_val_if_fail(context != NULL, FALSE);
  RuxCTree *ctree = as_ctree(widget);
  RuxCList *clist = &ctree->clist;
  ilvoint border = ilvoint(clist->container.border_width);
  ilvoint pitch = clist->row_height + CELL_SPACING;
  // The event counts from the widget's corner. Taking off border, frame and title row gives
  // coordinates in the list window.
  y -= border + widget->style->klass->ythickness + clist->title_area.height;
  ilvoint row = (y - clist->voffset) / pitch;
  // Below the last row the pointer is treated as standing on that row's lower edge, which the band
  // test below reads as "after". The node can thus be dropped at the end of the list.
  if (row >= clist->rows) {
    row = clist->rows - 1;
    y = row * pitch + CELL_SPACING + clist->voffset + clist->row_height;
  }
  if (row < -1) row = -1;
  x -= border + widget->style->klass->xthickness;
  ilvoint column = -1;
  // Finds the visible column under the pointer, counting the inset and the spacing to it; -1
  // remains when there is none.
  for (ilvoint i = 0; i < clist->columns && column < 0; i++) {
    if (!clist->column_info[i].visible) continue;
    ilvoint left = clist->column_info[i].area.x + clist->hoffset;
    if (x >= left - COLUMN_INSET - CELL_SPACING &&
        x <= left + clist->column_info[i].area.width + COLUMN_INSET)
      column = i;
  }

  RuxCListDragPos pos = RUX_CLIST_DRAG_NONE;
  if (row >= 0) {
    // With both flags and a row height of 20 the band is 5: offsets 0 to 4 mean before, 16 and up
    // after, the middle into. With the line flag alone the band is 10 and the row splits in two;
    // with the rectangle flag alone it is always into.
    ilvoint band = 0;
    if (has_flag(clist, RUX_CLIST_DRAW_DRAG_RECT)) {
      pos = RUX_CLIST_DRAG_INTO;
      band = clist->row_height / 4;
    } else if (has_flag(clist, RUX_CLIST_DRAW_DRAG_LINE)) {
      pos = RUX_CLIST_DRAG_BEFORE;
      band = clist->row_height / 2;
    }
    if (has_flag(clist, RUX_CLIST_DRAW_DRAG_LINE)) {
      ilvoint y_in_row = y - (row * pitch + CELL_SPACING + clist->voffset);
      if (y_in_row < band)
        pos = RUX_CLIST_DRAG_BEFORE;
      else if (clist->row_height - y_in_row < band)
        pos = RUX_CLIST_DRAG_AFTER;
    }
  }

  RuxCListDestInfo *dest = drag_dest_of(context);
  if (!dest) {
    // One record per drag. It belongs to the drag context, which frees it with ilvo_free. Row -1
    // says that no highlight has been drawn yet.
    dest = static_cast<RuxCListDestInfo *>(ilvo_malloc(sizeof(RuxCListDestInfo)));
    dest->cell.row = dest->cell.column = -1;
    dest->insert_pos = RUX_CLIST_DRAG_NONE;
    ilvo_dataset_id_set_data_full(context, drag_dest_id(), dest, ilvo_free);
  }
  if (!has_flag(clist, RUX_CLIST_REORDERABLE) || !offers_reorder(context)) {
    // Not a reorder: the position is just recorded, and no highlight or status is given here.
    dest->cell.row = row;
    dest->cell.column = column;
    dest->insert_pos = pos;
    return TRUE;
  }
  RuxCTreeNode *source = node_at(clist, clist->pressed_cell.row);
  RuxCTreeNode *target = node_at(clist, row);
  if (rux_drag_get_source_widget(context) != widget || !check_drag(ctree, source, target, pos)) {
    // The new position is not allowed. If an allowed one was found earlier, it stays valid
    // together with its highlight; otherwise the drag is turned down here.
    if (dest->cell.row < 0) {
      nox_drag_status(context, NOX_ACTION_DEFAULT, time);
      return FALSE;
    }
    return TRUE;
  }
  // Drawing the same highlight again would erase it, as it is drawn with xor, so an unchanged
  // position must leave early.
  if (row == dest->cell.row && pos == dest->insert_pos) return TRUE;
  // This second drawing at the old place removes the old highlight. It must happen before the
  // record is overwritten, because it needs the old row and position.
  if (dest->cell.row >= 0)
    clist_class_of(clist)->draw_drag_highlight(
        clist, &row_of(node_at(clist, dest->cell.row))->row, dest->cell.row, dest->insert_pos);
  dest->cell.row = row;
  dest->cell.column = column;
  dest->insert_pos = pos;
  clist_class_of(clist)->draw_drag_highlight(clist, &row_of(target)->row, row, pos);
  nox_drag_status(context, context->suggested_action, time);
  return TRUE;
}

void ctree_drag_data_received(RuxWidget *widget, NoxDragContext *context, ilvoint, ilvoint,
                              RuxSelectionData *selection_data, ilvouint, ilvouint) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (widget));
  ilvo_return_if_fail(context != NULL);
  ilvo_return_if_fail(selection_data != NULL);
  RuxCTree *ctree = as_ctree(widget);
  RuxCList *clist = &ctree->clist;
  if (!has_flag(clist, RUX_CLIST_REORDERABLE) || rux_drag_get_source_widget(context) != widget ||
      selection_data->target != nox_atom_intern(reorder_target, FALSE) ||
      selection_data->format != 15 || selection_data->length != 8 || !selection_data->data)
    return;
  RuxCListDestInfo *dest = drag_dest_of(context);
  if (!dest || dest->insert_pos == RUX_CLIST_DRAG_NONE) return;
  // Copied out because the received bytes need not be aligned for integers. The first number is
  // used as the source row.
  ilvoint32 payload[2];
  std::memcpy(payload, selection_data->data, sizeof payload);
  RuxCTreeNode *source = node_at(clist, payload[0]);
  RuxCTreeNode *target = node_at(clist, dest->cell.row);
  // Tested again because the tree may have changed since the last motion event; rows that no
  // longer exist come back as null and are refused.
  if (!check_drag(ctree, source, target, dest->insert_pos)) return;
  RuxCTreeRow *target_row = row_of(target);
  switch (dest->insert_pos) {
    // Parent and sibling match the pairs tested in check_drag. Dropping into a node makes the
    // source its first child.
    case RUX_CLIST_DRAG_BEFORE: rux_ctree_move(ctree, source, target_row->parent, target); break;
    case RUX_CLIST_DRAG_INTO: rux_ctree_move(ctree, source, target, target_row->children); break;
    default: rux_ctree_move(ctree, source, target_row->parent, target_row->sibling); break;
  }
  // Replacing the record with null lets the dataset free it, so dest must not be used after this.
  ilvo_dataset_id_set_data_full(context, drag_dest_id(), nullptr, nullptr);
}

}  // namespace

// A null function removes the restriction, leaving just the built-in tests in check_drag.
void rux_ctree_set_drag_compare_func(RuxCTree *ctree, RuxCTreeDropCheckFunc cmp_func) {
  RETURN_IF_NOT_CTREE(ctree);
  ctree->drag_compare = cmp_func;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// Top pixel of a row's contents in the window; the line at top - 1 is the spacing above it. With a
// row height of 18 and no scrolling, row 2 starts at 2 * 19 + 1 = 39.
ilvoint row_top(RuxCList *clist, ilvoint row) {
  return row * (clist->row_height + CELL_SPACING) + CELL_SPACING + clist->voffset;
}

bool intersect(const NoxRectangle &a, const NoxRectangle *area, NoxRectangle *out) {
  // The library call takes pointers to non-const rectangles, so copies are passed.
  NoxRectangle copy = a, other = *area;
  return nox_rectangle_intersect(&copy, &other, out) != 0;
}

// Without an area the full rectangle is drawn; with one, just the common part, and nothing when
// they do not meet.
void fill(NoxWindow *window, NoxGC *gc, const NoxRectangle &rect, const NoxRectangle *area) {
  NoxRectangle part = rect;
  if (rect.width == 0 || rect.height == 0 || (area && !intersect(rect, area, &part))) return;
  nox_draw_rectangle(window, gc, TRUE, part.x, part.y, part.width, part.height);
}

NoxRectangle rect_of(ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  // Negative sizes become 0. Cast straight to the unsigned 16-bit field, a width of -1 would turn
  // into 65535.
  return {ilvoint16(x), ilvoint16(y), ilvouint16(std::max(width, 0)),
          ilvouint16(std::max(height, 0))};
}

bool tree_right_justified(RuxCTree *ctree) {
  return ctree->clist.column_info[ctree->tree_column].justification == RUX_JUSTIFY_RIGHT;
}

// The background a row's cell draws on, as the column list chooses it but
// for the given state.  With the list's own bg_gc its colour becomes the
// row's background.
NoxGC *background_gc(RuxCList *clist, RuxCTreeRow *ctree_row, ilvoint column,
                     RuxStateType state) {
  RuxStateType own = ctree_row->row.state;
  // The helper picks its contexts by the row's state, so the wanted state is put in for the one
  // call and restored right after.
  ctree_row->row.state = state;
  RuxStyle *style;
  NoxGC *fg_gc, *bg_gc;
  rux_clist_cell_gcs(clist, &ctree_row->row, column, &style, &fg_gc, &bg_gc);
  ctree_row->row.state = own;
  // bg_gc is shared by all rows and still has the colour of its last user. The next call may
  // recolour it, so the result must be used before asking for another row's background.
  if (bg_gc == clist->bg_gc) nox_gc_set_foreground(bg_gc, &ctree_row->row.background);
  return bg_gc;
}

// Where a tree cell is drawn. real_draw_row fills it in for each visible column and the line and
// expander code take their limits from it.
struct CellPlace {
  NoxRectangle clip;    // the column's area in the row
  NoxRectangle cell;    // the cell, grown one pixel upward over the spacing line
  NoxRectangle visible; // the part of the cell being drawn
  // The region to repaint; null when the whole row is drawn.
  const NoxRectangle *area;
};

// jf is 1 for a left-justified tree and -1 for a right-justified one, so the same sums run
// outwards in either direction. The expander starts at offset whether or not lines were drawn.
ilvoint draw_lines_solid(RuxCTree *ctree, RuxCTreeNode *node, const CellPlace &at, ilvoint offset,
                         ilvoint jf) {
  RuxCList *clist = &ctree->clist;
  const NoxRectangle &clip = at.clip;
  ilvoint ycenter = clip.y + clip.height / 2;
  ilvoint xcenter = offset + (PM_SIZE / 2) * jf;
  if (at.area) {
    // The strip that the lines can touch. If the region to repaint misses it, the lines need no
    // drawing.
    NoxRectangle band =
        jf < 0 ? rect_of(xcenter - 6, at.visible.y, clip.x + clip.width - (xcenter - 6),
                         at.visible.height)
               : rect_of(clip.x + 4, at.visible.y, xcenter + 6 - clip.x, at.visible.height);
    NoxRectangle unused;
    if (!intersect(band, at.area, &unused)) return offset;
  }
  ilvoint dx = 1, dy = 0;
  if (ctree->line_style == RUX_CTREE_LINES_DOTTED) {
    // The starting pixel depends on whether the position is odd or even, scroll offset included,
    // so the dots of neighbouring rows and of a scrolled list keep one pattern.
    dx = std::abs((clip.x + clist->hoffset) % 2) + 1;
    dy = std::abs((at.cell.y + clist->voffset) % 2);
  }
  // One pixel taller upwards, so the lines cross the spacing line and join those of the row above.
  NoxRectangle grown = rect_of(clip.x, clip.y - 1, clip.width, clip.height + 1);
  NoxGC *gc = ctree->lines_gc;
  nox_gc_set_clip_rectangle(gc, &grown);
  RuxCTreeRow *ctree_row = row_of(node);
  ilvoint bottom = at.visible.y + at.visible.height;
  // Without the stub, the first row's line begins at its middle, as nothing lies above it to
  // connect to.
  ilvoint y1 = !ctree->show_stub && link_of(node) == clist->row_list ? ycenter : at.cell.y + dy;
  // Goes on to the lower edge only if another sibling follows; for the last child the line ends at
  // the branch.
  ilvoint y2 = ctree_row->sibling ? bottom : ycenter;
  nox_draw_line(clist->list_window, gc, xcenter, y1, xcenter, y2);
  nox_draw_line(clist->list_window, gc, xcenter + jf * dx, ycenter, xcenter + jf * 6, ycenter);
  // Each ancestor with a later sibling needs its line carried through this row. At level 3 with an
  // indentation of 20, the node's line is 44 pixels in, its parent's 24 and its grandparent's 4.
  for (RuxCTreeNode *a = ctree_row->parent; a; a = row_of(a)->parent) {
    xcenter -= jf * ctree->tree_indent;
    if (row_of(a)->sibling)
      nox_draw_line(clist->list_window, gc, xcenter, at.cell.y + dy, xcenter, bottom);
  }
  // The context is shared by all rows, so the clip must not outlast this cell.
  nox_gc_set_clip_rectangle(gc, nullptr);
  return offset;
}

// Draws each level as a folder tab in the background of its node, from the parent outwards, and
// the node's own tab last, on top. The result is offset moved by three pixels, matching the extra
// width asked for in real_cell_size_request.
ilvoint draw_lines_tabbed(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column,
                          RuxStateType state, RuxStyle *style, const CellPlace &at,
                          ilvoint offset, ilvoint jf) {
  RuxCList *clist = &ctree->clist;
  NoxWindow *window = clist->list_window;
  RuxWidget *widget = as_widget(ctree);
  const NoxRectangle &clip = at.clip, &cell = at.cell, &visible = at.visible;
  const NoxRectangle &tree_area = clist->column_info[ctree->tree_column].area;
  // The edges of the whole tree cell, inset and spacing included; tabs of deep levels are cut off
  // there when the column is narrow.
  ilvoint cl = tree_area.x + clist->hoffset - 4;
  ilvoint cr = tree_area.x + clist->hoffset + tree_area.width + 3;
  ilvoint jr = jf < 0 ? 1 : 0;
  ilvoint ycenter = clip.y + clip.height / 2;
  ilvoint xcenter = offset + TAB_SIZE * jf;
  if (at.area) {
    NoxRectangle band = jf < 0 ? rect_of(xcenter, visible.y, cr - xcenter, visible.height)
                               : rect_of(cl, visible.y, xcenter - cl, visible.height);
    NoxRectangle unused;
    if (!intersect(band, at.area, &unused)) return offset + 3 * jf;
  }
  NoxGC *lines = ctree->lines_gc;
  NoxRectangle visible_copy = visible;
  nox_gc_set_clip_rectangle(lines, &visible_copy);
  RuxCTreeRow *ctree_row = row_of(node);
  // The level of the row below decides which tabs end here. A node with a later sibling and no
  // open children is followed by its own level; otherwise the next row is asked, and 0 after the
  // last row closes all tabs.
  ilvoint next_level = ctree_row->level;
  if (!ctree_row->sibling || (ctree_row->children && ctree_row->expanded)) {
    RuxCTreeNode *next = next_of(node);
    next_level = next ? row_of(next)->level : 0;
  }
  ilvoint indent = ctree->tree_indent;
  ilvoint row_height = clist->row_height;
  if (indent > 0) {
    for (RuxCTreeNode *a = ctree_row->parent; a; a = row_of(a)->parent) {
      xcenter -= jf * indent;
      // This ancestor's edge lies outside the column. Others further out may still be inside, so
      // the loop continues.
      if (jf < 0 ? xcenter < cl : xcenter > cr) continue;
      NoxGC *a_gc = background_gc(clist, row_of(a), column, state);
      NoxRectangle band =
          jf < 0 ? rect_of(std::max(xcenter - indent + 1, cl), cell.y,
                           std::min(xcenter - cl, indent), cell.height)
                 : rect_of(xcenter, cell.y, std::min(cr - xcenter, indent), cell.height);
      fill(window, a_gc, band, at.area);
      // The tab goes on below, so its edge is a straight line. For a level 3 node followed by a
      // level 2 row, the level 1 tab passes through here, while the level 2 tab ends with the
      // rounded corner drawn below.
      if (next_level > row_of(a)->level) {
        nox_draw_line(window, lines, xcenter, visible.y, xcenter, visible.y + visible.height);
        continue;
      }
      ilvoint w = std::min(indent, 2 * TAB_SIZE);
      ilvoint h = w - w / 2;
      NoxRectangle corner =
          jf < 0 ? rect_of(std::max(xcenter - h + 1, cl), ycenter, std::min(xcenter - cl + 1, h),
                           cell.y + cell.height - ycenter)
                 : rect_of(xcenter, ycenter, std::min(cr - xcenter, h),
                           cell.y + cell.height - ycenter);
      NoxGC *outer_gc;
      // Behind the rounded corner the next outer tab shows, so the corner is first filled with
      // that node's background, or with the plain base colour outside the top level.
      if (RuxCTreeNode *grand = row_of(a)->parent)
        outer_gc = background_gc(clist, row_of(grand), column, state);
      else if (state == RUX_STATE_SELECTED)
        outer_gc = style->base_gc[state];
      else
        outer_gc = widget->style->base_gc[state];
      fill(window, outer_gc, corner, at.area);
      nox_gc_set_clip_rectangle(a_gc, &visible_copy);
      // Angles are given in sixty-fourths of a degree, counted from three o'clock. The quarter
      // starting at 180 degrees is the lower left, the one at 270 the lower right for a
      // right-justified tree.
      nox_draw_arc(window, a_gc, TRUE, xcenter - jr * w, cell.y, w, row_height,
                   (180 + 90 * jr) * 64, 90 * 64);
      nox_gc_set_clip_rectangle(a_gc, nullptr);
      nox_draw_line(window, lines, xcenter, cell.y, xcenter, ycenter);
      nox_draw_arc(window, lines, FALSE, jf < 0 ? xcenter - w : xcenter, cell.y, w, row_height,
                   (jf < 0 ? 270 : 180) * 64, 90 * 64);
    }
  }
  // Clears the strip outside the outermost tab. A selected row keeps its selection colour there.
  if (state != RUX_STATE_SELECTED) {
    ilvoint width = 4 + std::min(tree_area.width + 3, TAB_SIZE);
    ilvoint x = jf < 0 ? std::max(xcenter + 1, cl) : cl;
    NoxRectangle edge = rect_of(x, clip.y, width, clip.height);
    fill(window, widget->style->base_gc[RUX_STATE_NORMAL], edge, at.area);
  }
  NoxGC *own_gc = background_gc(clist, ctree_row, column, state);
  nox_gc_set_clip_rectangle(own_gc, &visible_copy);
  ilvoint y = cell.y;
  // Leaves get a tab with cut corners, other nodes a half ellipse. Each shape is first filled with
  // the row's background and then outlined.
  if (ctree_row->is_leaf) {
    NoxPoint points[6] = {{ilvoint16(offset + 14 * jf), ilvoint16(y)},
                          {ilvoint16(offset + 10 * jf), ilvoint16(y)},
                          {ilvoint16(offset + 8 * jf), ilvoint16(y + 3)},
                          {ilvoint16(offset + 8 * jf), ilvoint16(y + row_height - 2)},
                          {ilvoint16(offset + 10 * jf), ilvoint16(y + row_height + 1)},
                          {ilvoint16(offset + 14 * jf), ilvoint16(y + row_height + 1)}};
    nox_draw_polygon(window, own_gc, TRUE, points, 6);
    nox_draw_lines(window, lines, points, 6);
  } else {
    ilvoint x = offset - 2 * TAB_SIZE * jr;
    nox_draw_arc(window, own_gc, TRUE, x, y, 2 * TAB_SIZE, row_height, (90 + 180 * jr) * 64,
                 180 * 64);
    nox_draw_arc(window, lines, FALSE, x, y, 2 * TAB_SIZE, row_height, (90 + 180 * jr) * 64,
                 180 * 64);
  }
  nox_gc_set_clip_rectangle(own_gc, nullptr);
  nox_gc_set_clip_rectangle(lines, nullptr);
  return offset + 3 * jf;
}

// Draws the indentation and connecting lines of the node's tree cell; the
// x where the expander starts.
ilvoint draw_tree_lines(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column, RuxStateType state,
                        RuxStyle *style, const CellPlace &at) {
  ilvoint jf = tree_right_justified(ctree) ? -1 : 1;
  // Level 1 is not indented; each further level adds one indentation, so level 3 with 20 starts 40
  // pixels in. A right-justified tree counts the same distance from the right edge.
  ilvoint depth = ctree->tree_indent * (row_of(node)->level - 1);
  ilvoint offset = jf < 0 ? at.clip.x + at.clip.width - 1 - depth : at.clip.x + depth;
  switch (ctree->line_style) {
    case RUX_CTREE_LINES_SOLID:
    case RUX_CTREE_LINES_DOTTED: return draw_lines_solid(ctree, node, at, offset, jf);
    case RUX_CTREE_LINES_TABBED:
      return draw_lines_tabbed(ctree, node, column, state, style, at, offset, jf);
    default: return offset;
  }
}

// Draws the node's expander from x; the x after it.
ilvoint draw_expander(RuxCTree *ctree, RuxCTreeRow *ctree_row, RuxStyle *style,
                      const NoxRectangle &clip, ilvoint x) {
  if (ctree->expander_style == RUX_CTREE_EXPANDER_NONE) return x;
  bool right = tree_right_justified(ctree);
  ilvoint jf = right ? -1 : 1;
  // Centres the 8 pixel box in the row, one pixel higher for even heights: 18 gives 5 - 1 = 4 and
  // 17 gives 4. ctree_is_hot_spot repeats this sum and must agree with it.
  ilvoint y = clip.y + (clip.height - PM_SIZE) / 2 - (clip.height % 2 == 0 ? 1 : 0);
  // Without children nothing is drawn, but the room is kept so that the texts of siblings line up.
  if (!ctree_row->children) return x + expander_advance(ctree->expander_style) * jf;
  NoxWindow *window = ctree->clist.list_window;
  NoxGC *fg = style->fg_gc[RUX_STATE_NORMAL], *base = style->base_gc[RUX_STATE_NORMAL];
  NoxRectangle clip_copy = clip;
  // Both contexts belong to the style and are shared with other drawing, so the clip is set here
  // and taken off again at the end.
  nox_gc_set_clip_rectangle(fg, &clip_copy);
  nox_gc_set_clip_rectangle(base, &clip_copy);
  if (ctree->expander_style == RUX_CTREE_EXPANDER_TRIANGLE) {
    NoxPoint points[3];
    // An expanded node shows a triangle pointing down, a collapsed one a triangle pointing away
    // from the tree's edge; jf mirrors both.
    if (ctree_row->expanded) {
      points[0] = {ilvoint16(x), ilvoint16(y + 1)};
      points[1] = {ilvoint16(x + 10 * jf), ilvoint16(y + 1)};
      points[2] = {ilvoint16(x + 5 * jf), ilvoint16(y + 6)};
    } else {
      points[0] = {ilvoint16(x + 3 * jf), ilvoint16(y - 1)};
      points[1] = {ilvoint16(x + 3 * jf), ilvoint16(y + 9)};
      points[2] = {ilvoint16(x + 8 * jf), ilvoint16(y + 4)};
    }
    nox_draw_polygon(window, base, TRUE, points, 3);
    nox_draw_polygon(window, fg, FALSE, points, 3);
    x += (PM_SIZE + 3) * jf;
  } else {
    // The box is drawn from its left corner, so on the right side the advance is made before
    // drawing, on the left side after it.
    if (right) x -= PM_SIZE + 1;
    if (ctree->expander_style == RUX_CTREE_EXPANDER_SQUARE) {
      nox_draw_rectangle(window, base, TRUE, x, y, PM_SIZE, PM_SIZE);
      nox_draw_rectangle(window, fg, FALSE, x, y, PM_SIZE, PM_SIZE);
    } else {
      nox_draw_arc(window, base, TRUE, x, y, PM_SIZE, PM_SIZE, 0, 360 * 64);
      nox_draw_arc(window, fg, FALSE, x, y, PM_SIZE, PM_SIZE, 0, 360 * 64);
    }
    // The horizontal stroke is always there; the vertical one turns the minus into a plus for a
    // collapsed node.
    nox_draw_line(window, fg, x + 2, y + 4, x + 6, y + 4);
    if (!ctree_row->expanded) nox_draw_line(window, fg, x + 4, y + 2, x + 4, y + 6);
    if (!right) x += PM_SIZE + 1;
  }
  nox_gc_set_clip_rectangle(fg, nullptr);
  nox_gc_set_clip_rectangle(base, nullptr);
  return x;
}

void draw_cell_text(RuxCList *clist, RuxStyle *style, NoxGC *fg_gc, const NoxRectangle &clip,
                    ilvoint x, ilvoint top, const RuxCell &cell, const ilvochar *text) {
  NoxRectangle clip_copy = clip;
  // The clip keeps a text wider than its column out of the next one, and is removed because the
  // context is shared.
  nox_gc_set_clip_rectangle(fg_gc, &clip_copy);
  nox_draw_string(clist->list_window, style->font, fg_gc, x,
                  top + rux_clist_text_baseline(clist, style) + cell.vertical, text);
  nox_gc_set_clip_rectangle(fg_gc, nullptr);
}

// Lines, expander, pixmap and text are placed one after the other, each starting where the one
// before ended. An empty cell still gets its lines and expander.
void draw_tree_cell(RuxCTree *ctree, RuxCTreeNode *node, ilvoint column, RuxStyle *style,
                    NoxGC *fg_gc, const CellPlace &at, ilvoint top) {
  RuxCList *clist = &ctree->clist;
  RuxCTreeRow *ctree_row = row_of(node);
  const RuxCell &cell = ctree_row->row.cells[column];
  bool right = tree_right_justified(ctree);
  ilvoint x = draw_tree_lines(ctree, node, column, ctree_row->row.state, style, at);
  x = draw_expander(ctree, ctree_row, style, at.clip, x);
  NoxPixmap *pixmap = cell.type == RUX_CELL_PIXTEXT ? cell.contents.pixtext.pixmap : nullptr;
  NoxBitmap *mask = pixmap ? cell.contents.pixtext.mask : nullptr;
  const ilvochar *text = cell.type == RUX_CELL_PIXTEXT ? cell.contents.pixtext.text : nullptr;
  ilvoint pixmap_width = 0, pixmap_height = 0;
  if (pixmap) nox_window_get_size(pixmap, &pixmap_width, &pixmap_height);
  // On the right side x runs leftwards, so the pixmap's width is taken off here to get its left
  // corner.
  if (right)
    x -= ctree->tree_spacing + cell.horizontal + pixmap_width;
  else
    x += ctree->tree_spacing + cell.horizontal;
  ilvoint start = x;
  if (pixmap)
    x = rux_clist_draw_cell_pixmap(clist->list_window, at.clip, fg_gc, pixmap, mask, x,
                                   at.clip.y + cell.vertical +
                                       (at.clip.height - pixmap_height) / 2,
                                   pixmap_width, pixmap_height);
  ilvoint text_width = text ? nox_string_width(style->font, text) : 0;
  if (text_width == 0) return;
  ilvoint gap = pixmap ? cell.contents.pixtext.spacing : 0;
  // Right-justified text stands to the left of the pixmap and is measured back from the pixmap's
  // left edge; otherwise it follows the x returned after the pixmap.
  x = right ? start - text_width - gap : x + gap;
  draw_cell_text(clist, style, fg_gc, at.clip, x, top, cell, text);
}

void draw_other_cell(RuxCList *clist, const RuxCell &cell, ilvoint column, RuxStyle *style,
                     NoxGC *fg_gc, const NoxRectangle &clip, ilvoint top) {
  NoxFont *font = style->font;
  const ilvochar *text = nullptr;
  NoxPixmap *pixmap = nullptr;
  NoxBitmap *mask = nullptr;
  ilvoint width = 0, pixmap_width = 0, pixmap_height = 0, gap = 0;
  switch (cell.type) {
    case RUX_CELL_TEXT:
      text = cell.contents.text;
      width = nox_string_width(font, text);
      break;
    case RUX_CELL_PIXMAP:
      pixmap = cell.contents.pixmap.pixmap;
      mask = cell.contents.pixmap.mask;
      break;
    case RUX_CELL_PIXTEXT:
      pixmap = cell.contents.pixtext.pixmap;
      mask = cell.contents.pixtext.mask;
      text = cell.contents.pixtext.text;
      // The gap separates two things, so it is dropped when either is absent.
      gap = pixmap && text ? cell.contents.pixtext.spacing : 0;
      if (text) width = nox_string_width(font, text);
      break;
    default: return;
  }
  if (pixmap) nox_window_get_size(pixmap, &pixmap_width, &pixmap_height);
  width += pixmap_width + gap;
  // With a column 100 wide and contents of 40, the start is 0 for left, 60 for right and 30 for
  // the centred cases, each moved by the horizontal shift.
  ilvoint x = clip.x + cell.horizontal;
  switch (clist->column_info[column].justification) {
    case RUX_JUSTIFY_LEFT: break;
    case RUX_JUSTIFY_RIGHT: x += clip.width - width; break;
    default: x += clip.width / 2 - width / 2; break;
  }
  if (pixmap)
    x = rux_clist_draw_cell_pixmap(clist->list_window, clip, fg_gc, pixmap, mask, x,
                                   clip.y + cell.vertical + (clip.height - pixmap_height) / 2,
                                   pixmap_width, pixmap_height) +
        gap;
  if (text) draw_cell_text(clist, style, fg_gc, clip, x, top, cell, text);
}

// A TABBED separator along the spacing line at y, from the tree column's
// indentation to the far edge.
void draw_tab_separator(RuxCTree *ctree, ilvoint y, ilvoint near_right, ilvoint near_left,
                        ilvoint left, ilvoint right) {
  RuxCList *clist = &ctree->clist;
  if (tree_right_justified(ctree))
    nox_draw_line(clist->list_window, ctree->lines_gc, -1, y, std::max(near_right, left), y);
  else
    nox_draw_line(clist->list_window, ctree->lines_gc, std::min(near_left, right), y,
                  clist->list_window_width, y);
}

// The row passed in is ignored and looked up again by number, which is why rux_ctree_set_show_stub
// can pass null. A null area redraws the whole row.
void real_draw_row(RuxCList *clist, NoxRectangle *area, ilvoint row, RuxCListRow *) {
  ilvo_return_if_fail(clist != NULL);
  RuxCTree *ctree = as_ctree(clist);
  RuxWidget *widget = as_widget(clist);
  if (!RUX_WIDGET_DRAWABLE(widget) || row < 0 || row >= clist->rows) return;
  RuxCTreeNode *node = node_at(clist, row);
  if (!node) return;
  RuxCTreeRow *ctree_row = row_of(node);
  NoxWindow *window = clist->list_window;
  ilvoint top = row_top(clist, row);
  // A row's own colours are loaded into the shared contexts on each drawing, as the last row drawn
  // may have left others in them. They apply in the normal state alone.
  if (ctree_row->row.state == RUX_STATE_NORMAL) {
    if (ctree_row->row.fg_set) nox_gc_set_foreground(clist->fg_gc, &ctree_row->row.foreground);
    if (ctree_row->row.bg_set) nox_gc_set_foreground(clist->bg_gc, &ctree_row->row.background);
  }
  nox_gc_set_foreground(ctree->lines_gc, &widget->style->fg[ctree_row->row.state]);

  bool tabbed = ctree->line_style == RUX_CTREE_LINES_TABBED;
  const NoxRectangle &tree_area = clist->column_info[ctree->tree_column].area;
  ilvoint left = tree_area.x + clist->hoffset - (ctree->tree_column ? 4 : 3);
  ilvoint right = tree_area.x + clist->hoffset + tree_area.width + 3;
  ilvoint depth = ctree->tree_indent * (ctree_row->level - 1);
  NoxGC *spacing_gc = widget->style->base_gc[RUX_STATE_ACTIVE];
  // Each row draws the spacing line above itself. Just the last row also draws the one below,
  // since no further row would do it.
  NoxRectangle above = rect_of(0, top - 1, clist->list_window_width, 1);
  fill(window, spacing_gc, above, area);
  if (tabbed)
    draw_tab_separator(ctree, top - 1, right - 1 - depth - TAB_SIZE, left + depth + TAB_SIZE,
                       left, right);
  if (link_of(node) == clist->row_list_tail) {
    NoxRectangle below = rect_of(0, top + clist->row_height, clist->list_window_width, 1);
    fill(window, spacing_gc, below, area);
    NoxRectangle unused;
    if (tabbed && (!area || intersect(below, area, &unused))) {
      ilvoint m = ctree_row->level > 1 ? std::min(ctree->tree_indent / 2, TAB_SIZE) : 0;
      draw_tab_separator(ctree, top + clist->row_height, right - 18 - m, left + 17 + m, left - 1,
                         right);
    }
  }

  // The last visible column's cell reaches one pixel further, to cover the spacing at the right
  // edge.
  ilvoint last = -1;
  for (ilvoint i = clist->columns - 1; i >= 0 && last < 0; i--)
    if (clist->column_info[i].visible) last = i;
  for (ilvoint i = 0; i < clist->columns; i++) {
    if (!clist->column_info[i].visible) continue;
    RuxStyle *style;
    NoxGC *fg_gc, *bg_gc;
    rux_clist_cell_gcs(clist, &ctree_row->row, i, &style, &fg_gc, &bg_gc);
    CellPlace at;
    at.area = area;
    at.clip = rect_of(clist->column_info[i].area.x + clist->hoffset, top,
                      clist->column_info[i].area.width, clist->row_height);
    // The clip holds the contents; the cell adds insets and spacing. A column at 10 that is 50
    // wide gives a cell from 6 with a width of 57, or 58 if it is the last one.
    at.cell = rect_of(at.clip.x - COLUMN_INSET - CELL_SPACING, top,
                      at.clip.width + 2 * COLUMN_INSET + CELL_SPACING + (i == last ? 1 : 0),
                      clist->row_height);
    at.visible = at.cell;
    bool hits = !area || intersect(at.cell, area, &at.visible);
    if (hits) fill(window, bg_gc, at.cell, area);
    if (i != ctree->tree_column) {
      if (hits) draw_other_cell(clist, ctree_row->row.cells[i], i, style, fg_gc, at.clip, top);
      continue;
    }
    if (bg_gc == clist->bg_gc) nox_gc_set_background(ctree->lines_gc, &ctree_row->row.background);
    // The tree cell grows upwards over the spacing line so that lines and tabs join those of the
    // row above. Its background was filled before, at the normal size.
    at.cell.y = ilvoint16(at.cell.y - 1);
    at.cell.height = ilvouint16(at.cell.height + 1);
    // The added pixel row can touch the area even if the normal cell did not, so the test is made
    // once more.
    if (!hits && !intersect(at.cell, area, &at.visible)) continue;
    draw_tree_cell(ctree, node, i, style, fg_gc, at, top);
  }

  if (row == clist->focus_row && RUX_WIDGET_CAN_FOCUS(widget) && RUX_WIDGET_HAS_FOCUS(widget)) {
    NoxRectangle outline = rect_of(0, top, clist->list_window_width, clist->row_height);
    NoxRectangle part = outline;
    // The outline is xor-drawn. Only the part that was just repainted has lost it, so the drawing
    // is clipped to that part; drawing the rest again would erase it.
    if (area && !intersect(outline, area, &part)) return;
    if (area) nox_gc_set_clip_rectangle(clist->xor_gc, &part);
    nox_draw_rectangle(window, clist->xor_gc, FALSE, 0, top, clist->list_window_width - 1,
                       clist->row_height - 1);
    if (area) nox_gc_set_clip_rectangle(clist->xor_gc, nullptr);
  }
}

// Drawn with the xor context: the same call a second time removes the highlight. ctree_drag_motion
// uses this when the position changes.
void real_draw_drag_highlight(RuxCList *clist, RuxCListRow *target_row, ilvoint row,
                              RuxCListDragPos position) {
  ilvo_return_if_fail(clist != NULL);
  ilvo_return_if_fail(target_row != NULL);
  RuxCTree *ctree = as_ctree(clist);
  NoxWindow *window = clist->list_window;
  NoxGC *gc = clist->xor_gc;
  ilvoint level = reinterpret_cast<RuxCTreeRow *>(target_row)->level;
  ilvoint tc = ctree->tree_column, indent = ctree->tree_indent;
  const RuxCListColumn *columns = clist->column_info;
  ilvoint tl = columns[tc].area.x + clist->hoffset, tw = columns[tc].area.width;
  ilvoint W = clist->list_window_width, top = row_top(clist, row), rh = clist->row_height;
  bool visible = columns[tc].visible, right = tree_right_justified(ctree);
  auto left_of = [&](ilvoint i) { return columns[i].area.x + clist->hoffset; };
  auto right_of = [&](ilvoint i) { return left_of(i) + columns[i].area.width; };
  ilvoint last = clist->columns - 1;
  // Where the mark begins, in line with the target's own level: with indentation 20 and level 2 it
  // is 40 - 6 = 34 pixels into the column.
  ilvoint x0 = right ? tl + tw - indent * level + (indent - PM_SIZE) / 2
                     : tl + indent * level - (indent - PM_SIZE) / 2;
  // Three sides of a frame around the row, open at from. In the tree column the open side lies at
  // the target's indentation, and the columns beyond get a frame of their own.
  auto box = [&](ilvoint from, ilvoint to, ilvoint y) {
    NoxPoint points[4] = {{ilvoint16(from), ilvoint16(y)},
                          {ilvoint16(to), ilvoint16(y)},
                          {ilvoint16(to), ilvoint16(y - rh - 1)},
                          {ilvoint16(from), ilvoint16(y - rh - 1)}};
    nox_draw_lines(window, gc, points, 4);
  };
  switch (position) {
    case RUX_CLIST_DRAG_BEFORE:
    case RUX_CLIST_DRAG_AFTER: {
      ilvoint y = position == RUX_CLIST_DRAG_BEFORE ? top - 1 : top + rh;
      // If the tree column is hidden there is no indentation to show, so the mark spans the whole
      // window.
      if (!visible) {
        nox_draw_line(window, gc, 0, y, W, y);
      } else if (!right) {
        if (tc != 0) nox_draw_line(window, gc, left_of(0), y, right_of(tc - 1), y);
        nox_draw_line(window, gc, x0, y, as_widget(clist)->allocation.width, y);
      } else {
        if (tc < last) nox_draw_line(window, gc, left_of(tc + 1), y, right_of(last), y);
        nox_draw_line(window, gc, 0, y, x0, y);
      }
      break;
    }
    case RUX_CLIST_DRAG_INTO: {
      ilvoint y = top + rh;
      if (!visible) {
        nox_draw_rectangle(window, gc, FALSE, 0, y - rh, W - 1, rh);
      } else if (!right) {
        box(x0, W - 1, y);
        if (tc != 0) box(right_of(tc - 1), 0, y);
      } else {
        box(x0, 0, y);
        if (tc < last) box(left_of(tc + 1), W - 1, y);
      }
      break;
    }
    default: break;
  }
}

// Whether the point lies on the square where the expander is drawn, borders included. It does not
// ask whether the node has children; ctree_button_press tests that itself.
bool ctree_is_hot_spot(RuxCTree *ctree, RuxCTreeNode *node, ilvoint row, ilvoint x, ilvoint y) {
  RuxCList *clist = &ctree->clist;
  const RuxCListColumn &info = clist->column_info[ctree->tree_column];
  if (!info.visible || ctree->expander_style == RUX_CTREE_EXPANDER_NONE) return false;
  ilvoint rh = clist->row_height;
  ilvoint yu = row_top(clist, row) + (rh - PM_SIZE) / 2 - (rh - 1) % 2;
  ilvoint depth = (row_of(node)->level - 1) * ctree->tree_indent;
  bool tabbed = ctree->line_style == RUX_CTREE_LINES_TABBED;
  // Repeats the horizontal placement of draw_tree_lines, with the three extra pixels of the tabbed
  // style, so a change there has to be made here too.
  ilvoint xl = tree_right_justified(ctree)
                   ? info.area.x + info.area.width + clist->hoffset - 1 - depth - PM_SIZE -
                         (tabbed ? 3 : 0)
                   : info.area.x + clist->hoffset + depth + (tabbed ? 3 : 0);
  return x >= xl && x <= xl + PM_SIZE && y >= yu && y <= yu + PM_SIZE;
}

ilvoint ctree_button_press(RuxWidget *widget, NoxEventButton *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_CTREE (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxCTree *ctree = as_ctree(widget);
  RuxCList *clist = &ctree->clist;
  // Buttons beyond the five with an assigned action are ignored and left to other handlers.
  ilvouint8 action = event->button >= 1 && event->button <= 5
                         ? clist->button_actions[event->button - 1]
                         : ilvouint8(RUX_BUTTON_IGNORED);
  if (action == RUX_BUTTON_IGNORED) return FALSE;
  if (event->window == clist->list_window) {
    ilvoint x = ilvoint(event->x), y = ilvoint(event->y), row = -1, column = -1;
    if (!rux_clist_get_selection_info(clist, x, y, &row, &column)) return FALSE;
    RuxCTreeNode *node = node_at(clist, row);
    // Opens or closes on a click on the expander or a double click anywhere in the row. The parent
    // handler is then not called, so such a click does not go through its selection handling.
    if ((action & RUX_BUTTON_EXPANDS) && node && row_of(node)->children &&
        !row_of(node)->is_leaf &&
        (event->type == NOX_2BUTTON_PRESS || ctree_is_hot_spot(ctree, node, row, x, y))) {
      if (row_of(node)->expanded)
        rux_ctree_collapse(ctree, node);
      else
        rux_ctree_expand(ctree, node);
      return FALSE;
    }
  }
  return parent_widget_class()->button_press_event(widget, event);
}

// Needs lines_gc, so callers run it only once the widget is realized. The dotted style uses one
// pixel on and one off; with no lines the context is left as it is.
void set_lines_style(RuxCTree *ctree) {
  if (ctree->line_style == RUX_CTREE_LINES_DOTTED) {
    nox_gc_set_line_attributes(ctree->lines_gc, 1, NOX_LINE_ON_OFF_DASH, NOX_CAP_NOT_LAST,
                               NOX_JOIN_MITER);
    ilvochar dashes[] = {1, 1};
    nox_gc_set_dashes(ctree->lines_gc, 0, dashes, 2);
  } else if (ctree->line_style != RUX_CTREE_LINES_NONE) {
    nox_gc_set_line_attributes(ctree->lines_gc, 1, NOX_LINE_SOLID, NOX_CAP_NOT_LAST,
                               NOX_JOIN_MITER);
  }
}

// The row and cell styles of the nodes hidden under collapsed nodes, which
// the column list's realize does not see.
void attach_node_styles(RuxCTree *ctree, RuxCTreeNode *node, ilvopointer data) {
  RuxCList *clist = &ctree->clist;
  // data serves as a yes or no here: any non-null pointer means attach, null means detach.
  bool attach = data != nullptr;
  RuxCListRow &row = row_of(node)->row;
  auto change = [&](RuxStyle *&style) {
    if (!style) return;
    if (attach)
      style = rux_style_attach(style, clist->list_window);
    else
      rux_style_detach(style);
  };
  change(row.style);
  for (ilvoint i = 0; i < clist->columns; i++) change(row.cells[i].style);
  // Detaching ends here, as the colours need an entry in the colormap only when the widget is
  // being realized.
  if (!attach) return;
  NoxColormap *colormap = rux_widget_get_colormap(as_widget(ctree));
  if (row.fg_set) nox_color_alloc(colormap, &row.foreground);
  if (row.bg_set) nox_color_alloc(colormap, &row.background);
}

void hidden_node_styles(RuxCTree *ctree, bool attach) {
  // Hidden nodes are reached from the collapsed nodes in the row list. The walk below each goes
  // through all levels, and since those nodes are not in row_list none is visited twice.
  for (IlvoList *link = ctree->clist.row_list; link; link = link->next) {
    RuxCTreeRow *ctree_row = row_of(link);
    if (ctree_row->expanded || !ctree_row->children) continue;
    for (RuxCTreeNode *child = ctree_row->children; child; child = row_of(child)->sibling)
      pre_walk(ctree, child, attach_node_styles, attach ? ctree : nullptr);
  }
}

void ctree_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (widget));
  RuxCTree *ctree = as_ctree(widget);
  // The parent goes first because it makes the list window, which the styles and the graphics
  // context below are created for.
  parent_widget_class()->realize(widget);
  hidden_node_styles(ctree, true);
  NoxGCValues values = {};
  values.foreground = widget->style->fg[RUX_STATE_NORMAL];
  values.background = widget->style->base[RUX_STATE_NORMAL];
  values.subwindow_mode = NOX_INCLUDE_INFERIORS;
  values.line_style = NOX_LINE_SOLID;
  ctree->lines_gc = nox_gc_new_with_values(
      ctree->clist.list_window, &values,
      NoxGCValuesMask(NOX_GC_FOREGROUND | NOX_GC_BACKGROUND | NOX_GC_SUBWINDOW |
                      NOX_GC_LINE_STYLE));
  set_lines_style(ctree);
}

void ctree_unrealize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_CTREE (widget));
  RuxCTree *ctree = as_ctree(widget);
  // Done before the parent's handler, while the widget still counts as realized and its window
  // exists.
  if (RUX_WIDGET_REALIZED(widget)) hidden_node_styles(ctree, false);
  parent_widget_class()->unrealize(widget);
  if (ctree->lines_gc) nox_gc_unref(ctree->lines_gc);
  // Cleared because the widget may be realized again, which makes a new context.
  ctree->lines_gc = nullptr;
}

void refresh_unless_frozen(RuxCList *clist) {
  if (!frozen(clist)) clist_class_of(clist)->refresh(clist);
}

// An automatic-width tree column grows or shrinks by delta.
void widen_tree_column(RuxCTree *ctree, ilvoint delta) {
  // Works without measuring any row, and is right only for changes that alter each tree cell by
  // the same amount, such as spacing, expander size or the tabbed offset.
  RuxCList *clist = &ctree->clist;
  ilvoint tc = ctree->tree_column;
  rux_clist_set_column_width(clist, tc, clist->column_info[tc].width + delta);
}

}  // namespace

ilvoboolean rux_ctree_is_hot_spot(RuxCTree *ctree, ilvoint x, ilvoint y) {
  RETURN_VAL_IF_NOT_CTREE(ctree, FALSE);
  ilvoint row = -1, column = -1;
  if (!rux_clist_get_selection_info(&ctree->clist, x, y, &row, &column)) return FALSE;
  RuxCTreeNode *node = node_at(&ctree->clist, row);
  return node && ctree_is_hot_spot(ctree, node, row, x, y);
}

void rux_ctree_set_indent(RuxCTree *ctree, ilvoint indent) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(indent >= 0);
  if (indent == ctree->tree_indent) return;
  RuxCList *clist = &ctree->clist;
  ctree->tree_indent = indent;
  // Indentation weighs more the deeper a node is, so the change in width cannot be derived from
  // the old one and the best width is measured again.
  ilvoint tc = ctree->tree_column;
  if (may_auto_resize(clist, tc))
    rux_clist_set_column_width(clist, tc, rux_clist_optimal_column_width(clist, tc));
  else
    refresh_unless_frozen(clist);
}

void rux_ctree_set_spacing(RuxCTree *ctree, ilvoint spacing) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvo_return_if_fail(spacing >= 0);
  if (spacing == ctree->tree_spacing) return;
  RuxCList *clist = &ctree->clist;
  ilvoint old = ctree->tree_spacing;
  ctree->tree_spacing = spacing;
  // Each tree cell contains the spacing once: going from 5 to 8 widens the column by 3. Setting
  // the width takes the place of the refresh done otherwise.
  if (may_auto_resize(clist, ctree->tree_column))
    widen_tree_column(ctree, spacing - old);
  else
    refresh_unless_frozen(clist);
}

void rux_ctree_set_show_stub(RuxCTree *ctree, ilvoboolean show_stub) {
  RETURN_IF_NOT_CTREE(ctree);
  ilvouint stub = show_stub ? 1 : 0;
  if (stub == ctree->show_stub) return;
  ctree->show_stub = stub;
  RuxCList *clist = &ctree->clist;
  // The stub belongs to the first row alone, so drawing row 0 again is enough, provided it is in
  // view.
  if (!frozen(clist) && clist->rows && rux_clist_row_is_visible(clist, 0) != RUX_VISIBILITY_NONE)
    clist_class_of(clist)->draw_row(clist, nullptr, 0, nullptr);
}

void rux_ctree_set_line_style(RuxCTree *ctree, RuxCTreeLineStyle line_style) {
  RETURN_IF_NOT_CTREE(ctree);
  if (ilvouint(line_style) == ctree->line_style) return;
  RuxCList *clist = &ctree->clist;
  RuxCTreeLineStyle old = RuxCTreeLineStyle(ctree->line_style);
  ctree->line_style = line_style;
  if (may_auto_resize(clist, ctree->tree_column)) {
    // The tabbed style takes three pixels more than the others, so the width changes on entering
    // or leaving it and not between the other styles.
    if (old == RUX_CTREE_LINES_TABBED) widen_tree_column(ctree, -3);
    if (line_style == RUX_CTREE_LINES_TABBED) widen_tree_column(ctree, 3);
  }
  // Before that there is no context to change; ctree_realize applies the style when it makes one.
  if (RUX_WIDGET_REALIZED(as_widget(ctree))) {
    set_lines_style(ctree);
    refresh_unless_frozen(clist);
  }
}

void rux_ctree_set_expander_style(RuxCTree *ctree, RuxCTreeExpanderStyle expander_style) {
  RETURN_IF_NOT_CTREE(ctree);
  if (ilvouint(expander_style) == ctree->expander_style) return;
  RuxCList *clist = &ctree->clist;
  ilvoint old = expander_advance(ctree->expander_style);
  ctree->expander_style = expander_style;
  // From square to triangle the column grows by 11 - 9 = 2 pixels, and to no expander it shrinks
  // by 9.
  if (may_auto_resize(clist, ctree->tree_column))
    widen_tree_column(ctree, expander_advance(expander_style) - old);
  if (RUX_WIDGET_DRAWABLE(as_widget(ctree))) refresh_unless_frozen(clist);
}

// ---------------------------------------------------------------------------
// The class

namespace {

// The construct arguments given so far, kept until both are known.
struct PendingArgs {
  ilvoint columns = 0;      // 0: not given yet
  ilvoint tree_column = -1; // -1: not given yet
};

IlvoQuark pending_args_id() {
  static IlvoQuark id = ilvo_quark_from_static_string(pending_args_key);
  return id;
}

void free_pending_args(ilvopointer pending) { delete static_cast<PendingArgs *>(pending); }

// Made on first use and tied to the object. It is freed by free_pending_args, either with the
// object or when rux_ctree_construct removes it.
PendingArgs *pending_args(RuxObject *object) {
  auto *pending = static_cast<PendingArgs *>(rux_object_get_data_by_id(object, pending_args_id()));
  if (!pending) {
    pending = new PendingArgs;
    rux_object_set_data_by_id_full(object, pending_args_id(), pending, free_pending_args);
  }
  return pending;
}

// Each key emits change_focus_row_expansion with its action as argument, so
// real_change_focus_row_expansion acts on the focus row. On the keypad, Control selects the
// recursive form.
void add_bindings(RuxBindingSet *set) {
  const NoxModifierType none = NoxModifierType(0);
  struct Binding {
    ilvouint key;
    NoxModifierType modifiers;
    RuxCTreeExpansionType action;
  };
  const Binding bindings[] = {
      {XK_plus, NOX_SHIFT_MASK, RUX_CTREE_EXPANSION_EXPAND},
      {XK_KP_Add, none, RUX_CTREE_EXPANSION_EXPAND},
      {XK_KP_Add, NOX_CONTROL_MASK, RUX_CTREE_EXPANSION_EXPAND_RECURSIVE},
      {XK_minus, none, RUX_CTREE_EXPANSION_COLLAPSE},
      {XK_KP_Subtract, none, RUX_CTREE_EXPANSION_COLLAPSE},
      {XK_KP_Subtract, NOX_CONTROL_MASK, RUX_CTREE_EXPANSION_COLLAPSE_RECURSIVE},
      {XK_equal, none, RUX_CTREE_EXPANSION_TOGGLE},
      {XK_KP_Multiply, none, RUX_CTREE_EXPANSION_TOGGLE},
      {XK_KP_Multiply, NOX_CONTROL_MASK, RUX_CTREE_EXPANSION_TOGGLE_RECURSIVE},
  };
  for (const Binding &b : bindings)
    rux_binding_entry_add_signal(set, b.key, b.modifiers, "change_focus_row_expansion", 1,
                                 RUX_TYPE_ENUM, int(b.action));
}

// The column count and the tree column are construct-only; whichever
// comes second constructs the tree.  A tree column that is not below the
// column count is refused for column 0.
void construct_from_args(RuxCTree *ctree, ilvoint columns, ilvoint tree_column) {
  if (tree_column >= columns) {
    ilvo_warning("RuxCTree: tree column %d refused, the tree has %d columns", tree_column,
                 columns);
    tree_column = 0;
  }
  rux_ctree_construct(ctree, columns, tree_column, nullptr);
}

void ctree_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxCTree *ctree = as_ctree(object);
  switch (arg_id) {
    case ARG_N_COLUMNS:
    case ARG_TREE_COLUMN: {
      PendingArgs *pending = pending_args(object);
      // The argument is unsigned; the cap keeps the conversion from turning a huge value negative.
      // The column count is also raised to at least 1.
      ilvoint value = ilvoint(std::min<ilvouint>(RUX_VALUE_UINT(*arg), 32767));
      if (arg_id == ARG_N_COLUMNS)
        pending->columns = std::max(1, value);
      else
        pending->tree_column = value;
      // Either argument may come first. With the tree column 1 given first, columns is still 0 and
      // nothing happens; the count then completes the pair. Constructing frees pending, so it must
      // not be read afterwards.
      if (pending->columns > 0 && pending->tree_column >= 0)
        construct_from_args(ctree, pending->columns, pending->tree_column);
      break;
    }
    case ARG_INDENT: rux_ctree_set_indent(ctree, ilvoint(RUX_VALUE_UINT(*arg))); break;
    case ARG_SPACING: rux_ctree_set_spacing(ctree, ilvoint(RUX_VALUE_UINT(*arg))); break;
    case ARG_SHOW_STUB: rux_ctree_set_show_stub(ctree, RUX_VALUE_BOOL(*arg)); break;
    case ARG_LINE_STYLE:
      rux_ctree_set_line_style(ctree, RuxCTreeLineStyle(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_EXPANDER_STYLE:
      rux_ctree_set_expander_style(ctree, RuxCTreeExpanderStyle(RUX_VALUE_ENUM(*arg)));
      break;
    default: break;
  }
}

void ctree_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxCTree *ctree = as_ctree(object);
  switch (arg_id) {
    case ARG_N_COLUMNS: RUX_VALUE_UINT(*arg) = ilvouint(ctree->clist.columns); break;
    case ARG_TREE_COLUMN: RUX_VALUE_UINT(*arg) = ilvouint(ctree->tree_column); break;
    case ARG_INDENT: RUX_VALUE_UINT(*arg) = ilvouint(ctree->tree_indent); break;
    case ARG_SPACING: RUX_VALUE_UINT(*arg) = ilvouint(ctree->tree_spacing); break;
    case ARG_SHOW_STUB: RUX_VALUE_BOOL(*arg) = ctree->show_stub; break;
    case ARG_LINE_STYLE: RUX_VALUE_ENUM(*arg) = ilvoint(ctree->line_style); break;
    case ARG_EXPANDER_STYLE: RUX_VALUE_ENUM(*arg) = ilvoint(ctree->expander_style); break;
    // An unknown id is reported to the caller through the type, as there is no value to give.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// Registers arguments and signals and then fills the method tables. The one class pointer is
// viewed as each parent class in turn, since every class struct begins with its parent's.
void ctree_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *clist_class = static_cast<RuxCListClass *>(klass);
  auto *ctree_class = static_cast<RuxCTreeClass *>(klass);
  parent_class = static_cast<RuxCListClass *>(rux_type_class(RUX_TYPE_CLIST));
  RuxType type = object_class->type;

  // These two arguments can be set only while the object is being built, because the cell arrays
  // are sized by the column count.
  const ilvouint construct_only = RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT_ONLY;
  rux_object_add_arg_type("RuxCTree::n_columns", RUX_TYPE_UINT, construct_only, ARG_N_COLUMNS);
  rux_object_add_arg_type("RuxCTree::tree_column", RUX_TYPE_UINT, construct_only,
                          ARG_TREE_COLUMN);
  rux_object_add_arg_type("RuxCTree::indent", RUX_TYPE_UINT, RUX_ARG_READWRITE, ARG_INDENT);
  rux_object_add_arg_type("RuxCTree::spacing", RUX_TYPE_UINT, RUX_ARG_READWRITE, ARG_SPACING);
  rux_object_add_arg_type("RuxCTree::show_stub", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_SHOW_STUB);
  rux_object_add_arg_type("RuxCTree::line_style", RUX_TYPE_CTREE_LINE_STYLE, RUX_ARG_READWRITE,
                          ARG_LINE_STYLE);
  rux_object_add_arg_type("RuxCTree::expander_style", RUX_TYPE_CTREE_EXPANDER_STYLE,
                          RUX_ARG_READWRITE, ARG_EXPANDER_STYLE);

// Gives rux_signal_new the place of the default handler in the class struct, so the handlers
// assigned further down, or by a derived class, are the ones called.
#define SLOT(field) RUX_SIGNAL_OFFSET(RuxCTreeClass, field)
  // Selection signals run the default handler first, so connected handlers see the finished
  // change. Expand, collapse and move run it last, so connected handlers still see the old state.
  ctree_signals[TREE_SELECT_ROW] = rux_signal_new(
      "tree_select_row", RUX_RUN_FIRST, type, SLOT(tree_select_row),
      rux_marshal_none__pointer_int, RUX_TYPE_NONE, 2, RUX_TYPE_CTREE_NODE, RUX_TYPE_INT);
  ctree_signals[TREE_UNSELECT_ROW] = rux_signal_new(
      "tree_unselect_row", RUX_RUN_FIRST, type, SLOT(tree_unselect_row),
      rux_marshal_none__pointer_int, RUX_TYPE_NONE, 2, RUX_TYPE_CTREE_NODE, RUX_TYPE_INT);
  ctree_signals[TREE_EXPAND] =
      rux_signal_new("tree_expand", RUX_RUN_LAST, type, SLOT(tree_expand),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_CTREE_NODE);
  ctree_signals[TREE_COLLAPSE] =
      rux_signal_new("tree_collapse", RUX_RUN_LAST, type, SLOT(tree_collapse),
                     rux_marshal_none__pointer, RUX_TYPE_NONE, 1, RUX_TYPE_CTREE_NODE);
  ctree_signals[TREE_MOVE] = rux_signal_new(
      "tree_move", RUX_RUN_LAST, type, SLOT(tree_move), rux_marshal_none__pointer_pointer_pointer,
      RUX_TYPE_NONE, 3, RUX_TYPE_CTREE_NODE, RUX_TYPE_CTREE_NODE, RUX_TYPE_CTREE_NODE);
  // Marked as an action because the key bindings emit it from outside by name.
  ctree_signals[CHANGE_FOCUS_ROW_EXPANSION] = rux_signal_new(
      "change_focus_row_expansion", RUX_RUN_LAST | RUX_RUN_ACTION, type,
      SLOT(change_focus_row_expansion), rux_marshal_none__int, RUX_TYPE_NONE, 1,
      RUX_TYPE_CTREE_EXPANSION_TYPE);
#undef SLOT
  rux_object_class_add_signals(object_class, ctree_signals, LAST_SIGNAL);

  object_class->set_arg = ctree_set_arg;
  object_class->get_arg = ctree_get_arg;

  widget_class->realize = ctree_realize;
  widget_class->unrealize = ctree_unrealize;
  widget_class->button_press_event = ctree_button_press;
  widget_class->drag_begin = ctree_drag_begin;
  widget_class->drag_motion = ctree_drag_motion;
  widget_class->drag_data_received = ctree_drag_data_received;

  // The column list works through these slots by row number. The overrides turn rows into nodes,
  // so its own mouse and keyboard code also works on the tree.
  clist_class->select_row = real_select_row;
  clist_class->unselect_row = real_unselect_row;
  clist_class->row_move = real_row_move;
  clist_class->undo_selection = real_undo_selection;
  clist_class->resync_selection = real_resync_selection;
  clist_class->click_column = nullptr;
  clist_class->draw_row = real_draw_row;
  clist_class->draw_drag_highlight = real_draw_drag_highlight;
  clist_class->clear = real_clear;
  clist_class->select_all = real_select_all;
  clist_class->unselect_all = real_unselect_all;
  clist_class->preview_unselect_all = real_preview_unselect_all;
  clist_class->find_selected = real_find_selected;
  clist_class->sort_list = real_sort_list;
  clist_class->insert_row = real_insert_row;
  clist_class->remove_row = real_remove_row;
  clist_class->set_cell_contents = real_set_cell_contents;
  clist_class->cell_size_request = real_cell_size_request;

  // The default handlers behind the tree signals; the public functions reach them only by
  // emitting.
  ctree_class->tree_select_row = real_tree_select_row;
  ctree_class->tree_unselect_row = real_tree_unselect_row;
  ctree_class->tree_expand = real_tree_expand;
  ctree_class->tree_collapse = real_tree_collapse;
  ctree_class->tree_move = real_tree_move;
  ctree_class->change_focus_row_expansion = real_change_focus_row_expansion;

  add_bindings(rux_binding_set_by_class(klass));
}

// Sets the defaults and no more. The object has no columns or memory chunks until
// rux_ctree_construct runs.
void ctree_init(ilvopointer object, ilvopointer) {
  RuxCTree *ctree = as_ctree(object);
  RuxCList *clist = &ctree->clist;
  ctree->tree_indent = 20;
  ctree->tree_spacing = 5;
  ctree->tree_column = 0;
  ctree->line_style = RUX_CTREE_LINES_SOLID;
  ctree->expander_style = RUX_CTREE_EXPANDER_SQUARE;
  ctree->show_stub = TRUE;
  ctree->drag_compare = nullptr;
  // With both marks on, a reorder can go before, into or after a row.
  set_flag(clist, RUX_CLIST_DRAW_DRAG_LINE | RUX_CLIST_DRAW_DRAG_RECT);
  // Added to what the first button already does, so clicks elsewhere in the row keep their usual
  // effect.
  clist->button_actions[0] = ilvouint8(clist->button_actions[0] | RUX_BUTTON_EXPANDS);
}

}  // namespace

RuxType rux_ctree_get_type(void) {
  static RuxType ctree_type = 0;
  // The type is registered on the first call and the result kept; later calls return the same id.
  if (!ctree_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxCTree";
    info.object_size = sizeof(RuxCTree);
    info.class_size = sizeof(RuxCTreeClass);
    info.class_init_func = ctree_class_init;
    info.object_init_func = ctree_init;
    ctree_type = rux_type_unique(RUX_TYPE_CLIST, &info);
  }
  return ctree_type;
}

// Checks the column numbers before creating anything, so bad arguments give null and not an object
// left half built.
RuxWidget *rux_ctree_new_with_titles(ilvoint columns, ilvoint tree_column, ilvochar *titles[]) {
  ilvo_return_val_if_fail(columns > 0, nullptr);
  ilvo_return_val_if_fail(tree_column >= 0 && tree_column < columns, nullptr);
  auto *widget = static_cast<RuxWidget *>(rux_type_new(rux_ctree_get_type()));
  rux_ctree_construct(as_ctree(widget), columns, tree_column, titles);
  return widget;
}

RuxWidget *rux_ctree_new(ilvoint columns, ilvoint tree_column) {
  return rux_ctree_new_with_titles(columns, tree_column, nullptr);
}

void rux_ctree_construct(RuxCTree *ctree, ilvoint columns, ilvoint tree_column,
                         ilvochar *titles[]) {
  RETURN_IF_NOT_CTREE(ctree);
  // Constructing again would replace the chunks that existing rows came from, so it is allowed
  // once per object.
  ilvo_return_if_fail(RUX_OBJECT_CONSTRUCTED (ctree) == FALSE);
  ilvo_return_if_fail(columns > 0);
  ilvo_return_if_fail(tree_column >= 0 && tree_column < columns);
  RuxCList *clist = &ctree->clist;
  // The elements hold a RuxCTreeRow, which has the plain list row as its first part, so the column
  // list can use rows from this chunk as its own.
  clist->row_chunk = ilvo_mem_chunk_new("ctree row mem chunk", sizeof(RuxCTreeRow),
                                        sizeof(RuxCTreeRow) * ROW_ELEMENTS, ILVO_ALLOC_AND_FREE);
  // One element is a whole cell array. With 3 columns each row takes 3 cells at a time, and a
  // block holds 64 such arrays.
  clist->cell_chunk = ilvo_mem_chunk_new("ctree cell mem chunk",
                                         ilvoint(sizeof(RuxCell)) * columns,
                                         sizeof(RuxCell) * ilvoulong(columns) * ROW_ELEMENTS,
                                         ILVO_ALLOC_AND_FREE);
  // Stored before the column list is constructed, because the overridden methods look at it as
  // soon as they are called.
  ctree->tree_column = tree_column;
  // Drops the collected construct arguments; from here on the values live in the tree itself.
  rux_object_remove_data_by_id(as_object(ctree), pending_args_id());
  rux_clist_construct(clist, columns, titles);
}
