// The button box: its settings and the process-wide defaults, the common
// cell size, and the cell layout both subclasses use.
#include "ruxlib/widgets/basic/ruxbuttonbox.h"
#include "ruxlib/widgets/basic/ruxbuttonboxprivate.h"

#include <algorithm>

#include <ilvo/ilvolog.h>

namespace {

// These four are read afresh at each size calculation, not copied into a box, so a changed default
// also reaches existing boxes whose own setting is still -1.
ilvoint default_child_width = 85;
ilvoint default_child_height = 27;
ilvoint default_child_ipad_x = 7;
ilvoint default_child_ipad_y = 0;

// The plain cast relies on the parent struct being the first member at each level, so box and
// widget share one address.
RuxWidget *as_widget(RuxButtonBox *box) { return reinterpret_cast<RuxWidget *>(box); }

// Only -1 means unset: 0 and other negative numbers pass through as real values, so a spacing of 0
// is not replaced by the subclass's default.
ilvoint or_default(ilvoint value, ilvoint fallback) { return value == -1 ? fallback : value; }

// Zero would count as a set value, so each number has to start at -1 for a new box to follow the
// defaults.
void button_box_init(ilvopointer object, ilvopointer) {
  auto *box = static_cast<RuxButtonBox *>(object);
  box->spacing = -1;
  box->child_min_width = -1;
  box->child_min_height = -1;
  box->child_ipad_x = -1;
  box->child_ipad_y = -1;
  box->layout_style = RUX_BUTTONBOX_DEFAULT_STYLE;
}

struct Settings {
  ilvoint spacing;
  RuxButtonBoxStyle layout;
};

// When neither the box nor its subclass names a layout, the cells sit
// against the edges, as they do by default.
Settings effective(RuxButtonBox *box, const RuxButtonBoxDefaults &defaults) {
  RuxButtonBoxStyle layout = box->layout_style;
  if (layout == RUX_BUTTONBOX_DEFAULT_STYLE) layout = defaults.layout;
  if (layout == RUX_BUTTONBOX_DEFAULT_STYLE) layout = RUX_BUTTONBOX_EDGE;
  return {or_default(box->spacing, defaults.spacing), layout};
}

// The cell's size and the number of cells, each given along the line and
// across it.
struct Cells {
  ilvoint count, along, across;
};

// Swaps width and height for a vertical box: three visible children with 85 x 27 cells give along
// 85, across 27 horizontally, but along 27, across 85 vertically. Both the request and the
// allocation come through here, so they work from the same rule for the cell.
Cells cells_of(RuxButtonBox *box, bool horizontal) {
  ilvoint nvis = 0, width = 0, height = 0;
  rux_button_box_child_requisition(as_widget(box), &nvis, &width, &height);
  return horizontal ? Cells{nvis, width, height} : Cells{nvis, height, width};
}

}  // namespace

// SPREAD has a gap at both ends too, hence one more gap than cells; the other layouts have one
// fewer. Three 85 x 27 cells in a horizontal box with spacing 10 and border 5 ask for 3 * 85 + 2 *
// 10 + 10 = 285 by 37, or 305 by 37 with SPREAD.
void rux_button_box_request_along(RuxButtonBox *box, RuxRequisition *requisition,
                                  RuxBoxAxis axis, const RuxButtonBoxDefaults &defaults) {
  bool horizontal = axis == RuxBoxAxis::HORIZONTAL;
  Settings settings = effective(box, defaults);
  Cells cells = cells_of(box, horizontal);
  ilvoint16 along = 0, across = 0;
  // The cell has its minimum size even when no child is visible, so without this test an empty box
  // would ask for more than its border.
  if (cells.count > 0) {
    ilvoint gaps = settings.layout == RUX_BUTTONBOX_SPREAD ? cells.count + 1 : cells.count - 1;
    along = ilvoint16(cells.count * cells.along + gaps * settings.spacing);
    across = ilvoint16(cells.across);
  }
  ilvoint bw = box->box.container.border_width;
  along = ilvoint16(along + 2 * bw);
  across = ilvoint16(across + 2 * bw);
  requisition->width = horizontal ? along : across;
  requisition->height = horizontal ? across : along;
}

// The cells keep their common size whatever the allocation: only the
// gaps between them and the place of the first one depend on it.
void rux_button_box_allocate_along(RuxButtonBox *box, RuxAllocation *allocation,
                                   RuxBoxAxis axis, const RuxButtonBoxDefaults &defaults) {
  bool horizontal = axis == RuxBoxAxis::HORIZONTAL;
  Settings settings = effective(box, defaults);
  Cells cells = cells_of(box, horizontal);
  as_widget(box)->allocation = *allocation;
  ilvoint bw = box->box.container.border_width;
  // Positions start from the allocation's own origin, so the children's cells are in the same
  // coordinates as the box's allocation.
  ilvoint start = horizontal ? allocation->x : allocation->y;
  ilvoint length = horizontal ? allocation->width : allocation->height;
  ilvoint cross_start = horizontal ? allocation->y : allocation->x;
  ilvoint cross_length = horizontal ? allocation->height : allocation->width;
  // In a box smaller than its request the computed gaps go negative and the cells overlap instead
  // of shrinking: with SPREAD, room 200 and three cells of 85 give (200 - 255) / 4 = -13.
  ilvoint room = length - 2 * bw;
  ilvoint n = cells.count;

  ilvoint gap = 0, pos = start + bw;
  switch (settings.layout) {
    case RUX_BUTTONBOX_SPREAD:
      // The configured spacing only shapes the request here; the real gap comes from the room.
      // Room 400 with three cells of 85 gives 145 / 4 = 36, and the odd pixel is left after the
      // last cell.
      gap = (room - n * cells.along) / (n + 1);
      pos = start + bw + gap;
      break;
    case RUX_BUTTONBOX_START: gap = settings.spacing; break;
    case RUX_BUTTONBOX_END:
      gap = settings.spacing;
      // Counts back from the far edge: start 0, length 400, border 5, spacing 10 and three cells
      // of 85 give 400 - 255 - 20 - 5 = 120, so the last cell ends at 395, just inside the border.
      pos = start + length - n * cells.along - (n - 1) * settings.spacing - bw;
      break;
    // EDGE arrives here, since effective() has already replaced the default style. The test for
    // two cells also keeps the division from having a zero divisor: room 390 with three cells of
    // 85 gives 135 / 2 = 67.
    default:
      // A single cell is centred in the whole allocation.
      if (n >= 2)
        gap = (room - n * cells.along) / (n - 1);
      else
        pos = start + (length - cells.along) / 2;
      break;
  }
  // The border is left out because it is equal on both sides and cancels when centring.
  ilvoint cross = cross_start + (cross_length - cells.across) / 2;

  for (IlvoList *node = box->box.children; node; node = node->next) {
    RuxWidget *child = static_cast<RuxBoxChild *>(node->data)->widget;
    // This must stay the same test as in rux_button_box_child_requisition(), whose count set the
    // gaps; a hidden child takes neither a cell nor a gap.
    if (!RUX_WIDGET_VISIBLE(child)) continue;
    RuxAllocation cell;
    cell.x = ilvoint16(horizontal ? pos : cross);
    cell.y = ilvoint16(horizontal ? cross : pos);
    cell.width = ilvouint16(horizontal ? cells.along : cells.across);
    cell.height = ilvouint16(horizontal ? cells.across : cells.along);
    rux_widget_size_allocate(child, &cell);
    pos += gap + cells.along;
  }
}

// The first call registers the type and later calls return the stored id.
RuxType rux_button_box_get_type(void) {
  static RuxType button_box_type = 0;
  if (!button_box_type) {
    RuxTypeInfo button_box_info = {};
    button_box_info.type_name = "RuxButtonBox";
    button_box_info.object_size = sizeof(RuxButtonBox);
    button_box_info.class_size = sizeof(RuxButtonBoxClass);
    button_box_info.object_init_func = button_box_init;
    button_box_type = rux_type_unique(RUX_TYPE_BOX, &button_box_info);
  }
  return button_box_type;
}

void rux_button_box_set_child_size_default(ilvoint width, ilvoint height) {
  default_child_width = width;
  default_child_height = height;
}

// Both pointers are checked before either is written, so a null one leaves the other's target
// untouched.
void rux_button_box_get_child_size_default(ilvoint *width, ilvoint *height) {
  ilvo_return_if_fail(width != NULL);
  ilvo_return_if_fail(height != NULL);
  *width = default_child_width;
  *height = default_child_height;
}

void rux_button_box_set_child_ipadding_default(ilvoint ipad_x, ilvoint ipad_y) {
  default_child_ipad_x = ipad_x;
  default_child_ipad_y = ipad_y;
}

void rux_button_box_get_child_ipadding_default(ilvoint *ipad_x, ilvoint *ipad_y) {
  ilvo_return_if_fail(ipad_x != NULL);
  ilvo_return_if_fail(ipad_y != NULL);
  *ipad_x = default_child_ipad_x;
  *ipad_y = default_child_ipad_y;
}

// Expands to two statements that return from the calling function, and expects its parameter to be
// named box. The null test comes first, ahead of the type check.
#define CHECK_BOX()                 \
  ilvo_return_if_fail(box != NULL); \
  ilvo_return_if_fail(RUX_IS_BUTTON_BOX (box))

#define CHECK_BOX_VAL(val)                    \
  ilvo_return_val_if_fail(box != NULL, val); \
  ilvo_return_val_if_fail(RUX_IS_BUTTON_BOX (box), val)

// Passing -1 puts the box back on its subclass's default.
void rux_button_box_set_spacing(RuxButtonBox *box, ilvoint spacing) {
  CHECK_BOX();
  box->spacing = spacing;
}

ilvoint rux_button_box_get_spacing(RuxButtonBox *box) {
  CHECK_BOX_VAL(0);
  return box->spacing;
}

// The two are independent: 120 and -1 fix the width and leave the height on the process-wide
// default.
void rux_button_box_set_child_size(RuxButtonBox *box, ilvoint min_width, ilvoint min_height) {
  CHECK_BOX();
  box->child_min_width = min_width;
  box->child_min_height = min_height;
}

void rux_button_box_get_child_size(RuxButtonBox *box, ilvoint *min_width, ilvoint *min_height) {
  CHECK_BOX();
  ilvo_return_if_fail(min_width != NULL);
  ilvo_return_if_fail(min_height != NULL);
  *min_width = box->child_min_width;
  *min_height = box->child_min_height;
}

void rux_button_box_set_child_ipadding(RuxButtonBox *box, ilvoint ipad_x, ilvoint ipad_y) {
  CHECK_BOX();
  box->child_ipad_x = ipad_x;
  box->child_ipad_y = ipad_y;
}

void rux_button_box_get_child_ipadding(RuxButtonBox *box, ilvoint *ipad_x, ilvoint *ipad_y) {
  CHECK_BOX();
  ilvo_return_if_fail(ipad_x != NULL);
  ilvo_return_if_fail(ipad_y != NULL);
  *ipad_x = box->child_ipad_x;
  *ipad_y = box->child_ipad_y;
}

void rux_button_box_set_layout(RuxButtonBox *box, RuxButtonBoxStyle layout) {
  CHECK_BOX();
  // Compared as a plain integer, so that a negative value fails too.
  ilvoint layout_style = layout;
  // The range test depends on the enum running without holes from the default style to END; a
  // style added after END would be refused. The default style is accepted, which undoes an earlier
  // choice.
  ilvo_return_if_fail(layout_style >= RUX_BUTTONBOX_DEFAULT_STYLE &&
                      layout_style <= RUX_BUTTONBOX_END);
  box->layout_style = layout;
}

RuxButtonBoxStyle rux_button_box_get_layout(RuxButtonBox *box) {
  CHECK_BOX_VAL(RUX_BUTTONBOX_DEFAULT_STYLE);
  return box->layout_style;
}

// Width and height are maximised separately, so they may come from different children. The results
// are written only at the end, and with no visible child they are a count of 0 and the minimum
// size.
void rux_button_box_child_requisition(RuxWidget *widget, ilvoint *nvis_children,
                                      ilvoint *width, ilvoint *height) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_BUTTON_BOX (widget));
  ilvo_return_if_fail(nvis_children != NULL);
  ilvo_return_if_fail(width != NULL);
  ilvo_return_if_fail(height != NULL);
  auto *box = reinterpret_cast<RuxButtonBox *>(widget);
  ilvoint cell_width = or_default(box->child_min_width, default_child_width);
  ilvoint cell_height = or_default(box->child_min_height, default_child_height);
  ilvoint ipad_x = or_default(box->child_ipad_x, default_child_ipad_x);
  ilvoint ipad_y = or_default(box->child_ipad_y, default_child_ipad_y);
  ilvoint nvis = 0;
  for (IlvoList *node = box->box.children; node; node = node->next) {
    RuxWidget *child = static_cast<RuxBoxChild *>(node->data)->widget;
    if (!RUX_WIDGET_VISIBLE(child)) continue;
    nvis++;
    RuxRequisition r;
    rux_widget_size_request(child, &r);
    // Padding counts on both sides: with the initial defaults a child asking for 80 needs 80 + 14
    // = 94 and widens the cell, while one asking for 60 needs 74 and leaves it at 85.
    cell_width = std::max(cell_width, r.width + 2 * ipad_x);
    cell_height = std::max(cell_height, r.height + 2 * ipad_y);
  }
  *nvis_children = nvis;
  *width = cell_width;
  *height = cell_height;
}
