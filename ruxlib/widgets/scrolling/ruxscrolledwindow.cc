// The scrolled window: its two scroll bars, the policies that decide which
// are shown, and the placement of the child and the bars.  The child
// scrolls itself through the bars' adjustments.
#include "ruxlib/widgets/scrolling/ruxscrolledwindow.h"

#include <algorithm>
#include <initializer_list>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/scrolling/ruxhscrollbar.h"
#include "ruxlib/widgets/scrolling/ruxviewport.h"
#include "ruxlib/widgets/scrolling/ruxvscrollbar.h"

namespace {

// Each id is registered in scrolled_window_class_init and switched on in sw_set_arg and
// sw_get_arg, so a new argument needs an entry in each place. ARG_0 takes the value 0, which makes
// the real ids start at 1.
enum {
  ARG_0,
  ARG_HADJUSTMENT,
  ARG_VADJUSTMENT,
  ARG_HSCROLLBAR_POLICY,
  ARG_VSCROLLBAR_POLICY,
  ARG_WINDOW_PLACEMENT
};

// An allocation whose child keeps flipping a bar on and off would never
// settle; the last of this many passes shows both bars.
constexpr int MAX_ALLOCATION_PASSES = 4;

// Set once in scrolled_window_class_init; the overrides below reach the bin's own operations
// through it.
RuxContainerClass *parent_class = nullptr;

// Plain pointer casts without a type check. They hold because each struct begins with its parent's
// struct, so the address is the same at each level.
RuxScrolledWindow *as_sw(ilvopointer object) { return static_cast<RuxScrolledWindow *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }
RuxWidget *child_of(RuxScrolledWindow *sw) { return sw->container.child; }
ilvoint border_of(RuxScrolledWindow *sw) { return sw->container.container.border_width; }
// The spacing is read from the object's own class, so a subclass can carry a different value.
ilvoint spacing_of(RuxScrolledWindow *sw) {
  return reinterpret_cast<RuxScrolledWindowClass *>(RUX_OBJECT(sw)->klass)->scrollbar_spacing;
}
// A bar that has not been created yet gives nullptr, which lets callers ask for both adjustments
// before both setters have run.
RuxAdjustment *adjustment_of(RuxWidget *bar) {
  return bar ? rux_range_get_adjustment(reinterpret_cast<RuxRange *>(bar)) : nullptr;
}

// Handler of "changed", also called directly by set_adjustment. A bar is wanted when the span
// exceeds the page: 0 to 300 with a page of 200 wants one, a page of 300 does not, and neither
// does a fresh adjustment, as 0 > 0 is false.
void adjustment_changed(RuxAdjustment *adjustment, ilvopointer data) {
  ilvo_return_if_fail(adjustment != NULL);
  ilvo_return_if_fail(data != NULL);
  RuxScrolledWindow *sw = as_sw(data);
  bool visible = ilvofloat(adjustment->upper - adjustment->lower) > adjustment->page_size;
  // The adjustment's identity tells which bar is meant, so the bar must already hold it when this
  // runs.
  if (adjustment == adjustment_of(sw->hscrollbar)) {
    // Under the other policies sw_size_allocate sets the flag itself, so the page size has no say.
    if (sw->hscrollbar_policy != RUX_POLICY_AUTOMATIC) return;
    bool was = sw->hscrollbar_visible;
    sw->hscrollbar_visible = visible;
    // Only a flip queues a resize; ordinary changes of the range leave the layout alone. The flag
    // is written first, so sw_size_allocate can see a flip that happens while it allocates the
    // child.
    if (was != visible) rux_widget_queue_resize(as_widget(sw));
  } else if (adjustment == adjustment_of(sw->vscrollbar)) {
    if (sw->vscrollbar_policy != RUX_POLICY_AUTOMATIC) return;
    bool was = sw->vscrollbar_visible;
    sw->vscrollbar_visible = visible;
    if (was != visible) rux_widget_queue_resize(as_widget(sw));
  }
}

// The call takes the adjustments as a pair, so both are passed even when only one was replaced.
void hand_adjustments_to_child(RuxScrolledWindow *sw) {
  if (RuxWidget *child = child_of(sw))
    rux_widget_set_scroll_adjustments(child, adjustment_of(sw->hscrollbar),
                                      adjustment_of(sw->vscrollbar));
}

// Shared by both setters: `bar` is the hscrollbar or vscrollbar field.
void set_adjustment(RuxScrolledWindow *sw, RuxWidget *&bar, bool vertical,
                    RuxAdjustment *adjustment) {
  // NULL does not take a bar away: on an existing bar it replaces the current adjustment with a
  // fresh one.
  if (!adjustment)
    adjustment = reinterpret_cast<RuxAdjustment *>(rux_type_new(RUX_TYPE_ADJUSTMENT));
  if (!bar) {
    // The bar is created and named between the push and the pop, which must stay balanced.
    rux_widget_push_composite_child();
    bar = vertical ? rux_vscrollbar_new(adjustment) : rux_hscrollbar_new(adjustment);
    rux_widget_set_composite_name(bar, vertical ? "vscrollbar" : "hscrollbar");
    rux_widget_pop_composite_child();
    rux_widget_set_parent(bar, as_widget(sw));
    // This reference belongs to the window's field and is given back in sw_finalize. It keeps the
    // pointer usable after sw_destroy has unparented the bar.
    rux_widget_ref(bar);
    // The bar starts out shown whatever the policy; the next allocation hides it if it is not
    // wanted.
    rux_widget_show(bar);
  } else {
    RuxAdjustment *old = adjustment_of(bar);
    // Setting the same adjustment again must stop here, or the handler would be connected to it a
    // second time.
    if (old == adjustment) return;
    // Disconnected before the swap, while the bar still holds the old adjustment. Left connected,
    // that adjustment would go on calling with this window as data, and sw_destroy would not find
    // it, as it looks only at the bar's current one.
    rux_signal_disconnect_by_func(as_object(old), RUX_SIGNAL_FUNC(adjustment_changed), sw);
    rux_range_set_adjustment(reinterpret_cast<RuxRange *>(bar), adjustment);
  }
  adjustment = adjustment_of(bar);
  rux_signal_connect(as_object(adjustment), "changed", RUX_SIGNAL_FUNC(adjustment_changed), sw);
  // Connecting reports nothing about the values already there, so the handler is run once by hand
  // to bring the bar's flag up to date.
  adjustment_changed(adjustment, sw);
  hand_adjustments_to_child(sw);
}

// Goes through the public setters, so arguments get the same checks and queued resizes as direct
// calls. An unknown id is ignored.
void sw_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxScrolledWindow *sw = as_sw(object);
  switch (arg_id) {
    case ARG_HADJUSTMENT:
      rux_scrolled_window_set_hadjustment(
          sw, reinterpret_cast<RuxAdjustment *>(RUX_VALUE_POINTER(*arg)));
      break;
    case ARG_VADJUSTMENT:
      rux_scrolled_window_set_vadjustment(
          sw, reinterpret_cast<RuxAdjustment *>(RUX_VALUE_POINTER(*arg)));
      break;
    case ARG_HSCROLLBAR_POLICY:
      // The setter takes both policies, so the one that is not being changed is passed back as it
      // stands.
      rux_scrolled_window_set_policy(sw, RuxPolicyType(RUX_VALUE_ENUM(*arg)),
                                     RuxPolicyType(sw->vscrollbar_policy));
      break;
    case ARG_VSCROLLBAR_POLICY:
      rux_scrolled_window_set_policy(sw, RuxPolicyType(sw->hscrollbar_policy),
                                     RuxPolicyType(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_WINDOW_PLACEMENT:
      rux_scrolled_window_set_placement(sw, RuxCornerType(RUX_VALUE_ENUM(*arg)));
      break;
    default: break;
  }
}

// Reads the policies and the placement straight from the bit-fields. An unknown id is reported by
// marking the argument's type invalid.
void sw_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxScrolledWindow *sw = as_sw(object);
  switch (arg_id) {
    case ARG_HADJUSTMENT: RUX_VALUE_POINTER(*arg) = rux_scrolled_window_get_hadjustment(sw); break;
    case ARG_VADJUSTMENT: RUX_VALUE_POINTER(*arg) = rux_scrolled_window_get_vadjustment(sw); break;
    case ARG_HSCROLLBAR_POLICY: RUX_VALUE_ENUM(*arg) = sw->hscrollbar_policy; break;
    case ARG_VSCROLLBAR_POLICY: RUX_VALUE_ENUM(*arg) = sw->vscrollbar_policy; break;
    case ARG_WINDOW_PLACEMENT: RUX_VALUE_ENUM(*arg) = sw->window_placement; break;
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// Detaches the window from the adjustments, which may outlive it, before the bars go. The bar
// fields stay set, since their references are released only in sw_finalize.
void sw_destroy(RuxObject *object) {
  RuxScrolledWindow *sw = as_sw(object);
  for (RuxWidget *bar : {sw->hscrollbar, sw->vscrollbar}) {
    if (!bar) continue;
    rux_signal_disconnect_by_func(as_object(adjustment_of(bar)),
                                  RUX_SIGNAL_FUNC(adjustment_changed), sw);
    // Unparenting may drop the parent's hold on the bar; the reference taken in set_adjustment
    // keeps it alive for the destroy call that follows.
    if (bar->parent) rux_widget_unparent(bar);
    rux_widget_destroy(bar);
  }
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

// Gives back the references from set_adjustment. The parent's finalize comes last, because the
// fields must not be touched once it has run.
void sw_finalize(RuxObject *object) {
  RuxScrolledWindow *sw = as_sw(object);
  if (sw->hscrollbar) rux_widget_unref(sw->hscrollbar);
  if (sw->vscrollbar) rux_widget_unref(sw->vscrollbar);
  sw->hscrollbar = sw->vscrollbar = nullptr;
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

// The bars sit in the window's own fields and not in the bin's child slot, so they are mapped here
// after the parent's step. A hidden bar is left unmapped, and one already mapped is not mapped
// twice.
void sw_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (widget));
  parent_widget_class()->map(widget);
  RuxScrolledWindow *sw = as_sw(widget);
  for (RuxWidget *bar : {sw->hscrollbar, sw->vscrollbar})
    if (bar && RUX_WIDGET_VISIBLE(bar) && !RUX_WIDGET_MAPPED(bar)) rux_widget_map(bar);
}

// Tests only the mapped flag, unlike sw_map, so a mapped bar is unmapped whatever its visible flag
// says.
void sw_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (widget));
  parent_widget_class()->unmap(widget);
  RuxScrolledWindow *sw = as_sw(widget);
  for (RuxWidget *bar : {sw->hscrollbar, sw->vscrollbar})
    if (bar && RUX_WIDGET_MAPPED(bar)) rux_widget_unmap(bar);
}

// Each visible widget is asked to draw only the part of the area that overlaps it; one that lies
// outside gets no call.
void sw_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (widget));
  ilvo_return_if_fail(area != NULL);
  RuxScrolledWindow *sw = as_sw(widget);
  NoxRectangle part;
  for (RuxWidget *w : {child_of(sw), sw->hscrollbar, sw->vscrollbar})
    if (w && RUX_WIDGET_VISIBLE(w) && rux_widget_intersect(w, area, &part))
      rux_widget_draw(w, &part);
}

// Runs the bar's size request and is used in the request phase; a bar not yet created counts as 0
// by 0.
RuxRequisition request_of(RuxWidget *bar) {
  RuxRequisition r = {0, 0};
  if (bar) rux_widget_size_request(bar, &r);
  return r;
}

// The counterpart of request_of for the allocation phase, where the bar's requisition is looked up
// instead of requested anew.
RuxRequisition child_requisition_of(RuxWidget *bar) {
  RuxRequisition r = {0, 0};
  if (bar) rux_widget_get_child_requisition(bar, &r);
  return r;
}

// Tells whether the widget is shown now, while hscrollbar_visible and vscrollbar_visible tell
// whether it is wanted. The two can differ until the next allocation brings them together.
bool bar_shown(RuxWidget *bar) { return bar && RUX_WIDGET_VISIBLE(bar); }

// Adds up the child's share, the room for the bars and the border. With both policies automatic,
// no border, spacing 3, a horizontal bar of 40 by 15 and a vertical one of 15 by 40, each side
// comes to 40 + 3 + 15 = 58.
void sw_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxScrolledWindow *sw = as_sw(widget);
  ilvoint spacing = spacing_of(sw);
  // An extra of 0 means undecided and -1 means the child has a set size, so that a hidden bar adds
  // nothing. With a set width of 200 and a vertical bar 15 wide, the width is 200 while that bar
  // is hidden and 200 + 3 + 15 = 218 while it is shown.
  ilvoint width = 0, height = 0, extra_width = 0, extra_height = 0;
  RuxRequisition hreq = request_of(sw->hscrollbar);
  RuxRequisition vreq = request_of(sw->vscrollbar);
  RuxWidget *child = child_of(sw);
  if (child && RUX_WIDGET_VISIBLE(child)) {
    RuxRequisition creq;
    rux_widget_size_request(child, &creq);
    auto *aux = static_cast<RuxWidgetAuxInfo *>(
        rux_object_get_data(as_object(child), RUX_WIDGET_KEY_AUX_INFO));
    // The horizontal policy governs the width: without a horizontal bar the child cannot be
    // scrolled sideways, so its full width is requested.
    if (sw->hscrollbar_policy == RUX_POLICY_NEVER) {
      width += creq.width;
    } else if (aux && aux->width > 0) {
      width += aux->width;
      extra_width = -1;
    } else {
      // A child that can be scrolled sideways does not force its width on the window; the vertical
      // bar's width serves as a minimum.
      width += vreq.width;
    }
    if (sw->vscrollbar_policy == RUX_POLICY_NEVER) {
      height += creq.height;
    } else if (aux && aux->height > 0) {
      height += aux->height;
      extra_height = -1;
    } else {
      height += hreq.height;
    }
  }
  // An automatic bar counts even while hidden, since it may appear later without a new request
  // being able to make room for it first.
  if (sw->hscrollbar_policy == RUX_POLICY_AUTOMATIC || bar_shown(sw->hscrollbar)) {
    width = std::max<ilvoint>(width, hreq.width);
    // The horizontal bar lies above or below the child, so its thickness adds to the height.
    if (!extra_height || bar_shown(sw->hscrollbar)) extra_height = spacing + hreq.height;
  }
  if (sw->vscrollbar_policy == RUX_POLICY_AUTOMATIC || bar_shown(sw->vscrollbar)) {
    height = std::max<ilvoint>(height, vreq.height);
    if (!extra_width || bar_shown(sw->vscrollbar)) extra_width = spacing + vreq.width;
  }
  ilvoint bw = border_of(sw);
  // The border counts on both sides, and the clamp turns the -1 marker into no extra room.
  requisition->width = ilvoint16(width + 2 * bw + std::max(0, extra_width));
  requisition->height = ilvoint16(height + 2 * bw + std::max(0, extra_height));
}

// The child's area relative to the allocation's corner.
RuxAllocation relative_allocation(RuxScrolledWindow *sw) {
  // Works from the wanted flags, not from what is shown, so its result changes between the passes
  // of sw_size_allocate. For 200 by 100 with no border, spacing 3 and a vertical bar 15 wide, the
  // child gets a width of 182, at x 0 on the left or x 18 on the right.
  RuxWidget *widget = as_widget(sw);
  ilvoint bw = border_of(sw), spacing = spacing_of(sw);
  ilvoint x = bw, y = bw;
  // The floor of 1 keeps a small allocation from going negative, which would wrap to a huge number
  // in the unsigned 16-bit size: 10 wide with a border of 10 gives -10, and so 1.
  ilvoint width = std::max(1, widget->allocation.width - 2 * bw);
  ilvoint height = std::max(1, widget->allocation.height - 2 * bw);
  if (sw->vscrollbar_visible) {
    RuxRequisition vreq = child_requisition_of(sw->vscrollbar);
    // The placement names the child's corner. A child on the right has the vertical bar on its
    // left and must be moved past it.
    if (sw->window_placement == RUX_CORNER_TOP_RIGHT ||
        sw->window_placement == RUX_CORNER_BOTTOM_RIGHT)
      x += vreq.width + spacing;
    width = std::max(1, width - (vreq.width + spacing));
  }
  if (sw->hscrollbar_visible) {
    RuxRequisition hreq = child_requisition_of(sw->hscrollbar);
    if (sw->window_placement == RUX_CORNER_BOTTOM_LEFT ||
        sw->window_placement == RUX_CORNER_BOTTOM_RIGHT)
      y += hreq.height + spacing;
    height = std::max(1, height - (hreq.height + spacing));
  }
  return {ilvoint16(x), ilvoint16(y), ilvouint16(width), ilvouint16(height)};
}

void show_bar(RuxWidget *bar, RuxAllocation *allocation) {
  // The bar is shown before it is given its place, and one already shown is not shown again at
  // each allocation.
  if (!RUX_WIDGET_VISIBLE(bar)) rux_widget_show(bar);
  rux_widget_size_allocate(bar, allocation);
}

// Blocks or unblocks the handler that follows the bars' adjustments.
void block_bar_handlers(RuxScrolledWindow *sw, bool block) {
  for (RuxWidget *bar : {sw->hscrollbar, sw->vscrollbar}) {
    if (!bar) continue;
    // Blocking and unblocking must pair up on the same adjustments; a handler left blocked would
    // stop an automatic bar from following its range.
    RuxObject *adjustment = as_object(RUX_RANGE(bar)->adjustment);
    if (block)
      rux_signal_handler_block_by_func(adjustment, RUX_SIGNAL_FUNC(adjustment_changed), sw);
    else
      rux_signal_handler_unblock_by_func(adjustment, RUX_SIGNAL_FUNC(adjustment_changed), sw);
  }
}

// Allocates the child until the wanted flags stop changing, then places the bars around it. Take
// 200 by 100, automatic bars 15 thick, spacing 3 and content of 250 by 90 in a child that updates
// its adjustments when allocated. The first pass turns on the horizontal bar; the height falls to
// 82, so the second turns on the vertical one; the third, at 182 by 82, changes nothing.
void sw_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (widget));
  ilvo_return_if_fail(allocation != NULL);
  RuxScrolledWindow *sw = as_sw(widget);
  // Stored first, because relative_allocation reads the size from the widget.
  widget->allocation = *allocation;
  // Always and never fix the flag here; an automatic bar keeps what adjustment_changed last
  // decided.
  if (sw->hscrollbar_policy == RUX_POLICY_ALWAYS) sw->hscrollbar_visible = TRUE;
  else if (sw->hscrollbar_policy == RUX_POLICY_NEVER) sw->hscrollbar_visible = FALSE;
  if (sw->vscrollbar_policy == RUX_POLICY_ALWAYS) sw->vscrollbar_visible = TRUE;
  else if (sw->vscrollbar_policy == RUX_POLICY_NEVER) sw->vscrollbar_visible = FALSE;

  RuxAllocation area;
  RuxWidget *child = child_of(sw);
  if (child && RUX_WIDGET_VISIBLE(child)) {
    bool h_before, v_before;
    // Both bars flipping is ordinary on the first pass, as when the content turns out too large
    // both ways, so the early return below applies only once count is above 0.
    int count = 0;
    do {
      bool last_pass = count == MAX_ALLOCATION_PASSES - 1;
      if (last_pass) {
        // The child never settled: it gets the room left beside both bars,
        // and its answer is not heard, so that no resize is queued again.
        sw->hscrollbar_visible = TRUE;
        sw->vscrollbar_visible = TRUE;
        block_bar_handlers(sw, true);
      }
      area = relative_allocation(sw);
      // The window has no X window of its own, so the child's place is given in the same
      // coordinates as the allocation.
      area.x = ilvoint16(area.x + allocation->x);
      area.y = ilvoint16(area.y + allocation->y);
      // The flags are noted before the child is allocated, since allocating it can run
      // adjustment_changed and flip them.
      h_before = sw->hscrollbar_visible;
      v_before = sw->vscrollbar_visible;
      // The child is given a copy, so area stays intact for placing the bars.
      RuxAllocation child_allocation = area;
      rux_widget_size_allocate(child, &child_allocation);
      if (last_pass) {
        // Unblocked before leaving the loop, so that later changes of the range are heard again.
        block_bar_handlers(sw, false);
        break;
      }
      // Both bars flipping at once means the child fits either way; show
      // both and let the queued resize settle the rest.
      if (count && h_before != bool(sw->hscrollbar_visible) &&
          v_before != bool(sw->vscrollbar_visible)) {
        sw->hscrollbar_visible = TRUE;
        sw->vscrollbar_visible = TRUE;
        // Leaves without placing the bars. The flips have already queued a resize through
        // adjustment_changed, and that allocation starts with both flags set.
        return;
      }
      ++count;
    } while (h_before != bool(sw->hscrollbar_visible) ||
             v_before != bool(sw->vscrollbar_visible));
  } else {
    // With no visible child nothing here can flip a flag, so one computation is enough to place
    // the bars.
    area = relative_allocation(sw);
    area.x = ilvoint16(area.x + allocation->x);
    area.y = ilvoint16(area.y + allocation->y);
  }
  // From here on the area is relative again, as the bars' places are.
  area.x = ilvoint16(area.x - allocation->x);
  area.y = ilvoint16(area.y - allocation->y);
  ilvoint bw = border_of(sw), spacing = spacing_of(sw);
  bool child_on_top = sw->window_placement == RUX_CORNER_TOP_LEFT ||
                      sw->window_placement == RUX_CORNER_TOP_RIGHT;
  bool child_on_left = sw->window_placement == RUX_CORNER_TOP_LEFT ||
                       sw->window_placement == RUX_CORNER_BOTTOM_LEFT;
  if (RuxWidget *bar = sw->hscrollbar) {
    if (sw->hscrollbar_visible) {
      RuxRequisition req = child_requisition_of(bar);
      // The bar goes below the child or at the top border. For an allocation 100 high with no
      // border, spacing 3 and a bar 15 high, the child is 82 high and the bar starts at 85, ending
      // at 100.
      ilvoint y = child_on_top ? area.y + area.height + spacing : bw;
      // The bar is as wide as the child, so the corner where the two bars would meet stays empty.
      RuxAllocation a = {ilvoint16(area.x + allocation->x), ilvoint16(y + allocation->y),
                         area.width, ilvouint16(req.height)};
      show_bar(bar, &a);
    } else if (RUX_WIDGET_VISIBLE(bar)) {
      // This is where a flag cleared by the policy or by adjustment_changed takes the bar off the
      // screen.
      rux_widget_hide(bar);
    }
  }
  if (RuxWidget *bar = sw->vscrollbar) {
    if (sw->vscrollbar_visible) {
      RuxRequisition req = child_requisition_of(bar);
      // The same rule sideways: the bar follows the child's right edge after the spacing, or
      // starts at the left border.
      ilvoint x = child_on_left ? area.x + area.width + spacing : bw;
      RuxAllocation a = {ilvoint16(x + allocation->x), ilvoint16(area.y + allocation->y),
                         ilvouint16(req.width), area.height};
      show_bar(bar, &a);
    } else if (RUX_WIDGET_VISIBLE(bar)) {
      rux_widget_hide(bar);
    }
  }
}

// Takes a single child; a second one is refused before anything is changed.
void sw_add(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (container));
  ilvo_return_if_fail(child != NULL);
  RuxScrolledWindow *sw = as_sw(container);
  RuxBin *bin = &sw->container;
  ilvo_return_if_fail(bin->child == NULL);
  RuxWidget *widget = as_widget(sw);
  bin->child = child;
  rux_widget_set_parent(child, widget);
  // A child that does not accept the adjustments only causes a warning: it stays in the window but
  // does not follow the bars.
  if (!rux_widget_set_scroll_adjustments(child, adjustment_of(sw->hscrollbar),
                                         adjustment_of(sw->vscrollbar)))
    ilvo_warning("rux_scrolled_window_add(): cannot add non scrollable widget "
                 "use rux_scrolled_window_add_with_viewport() instead");
  // A child added to a window already on screen has to catch up with its state, realized first and
  // then mapped.
  if (RUX_WIDGET_VISIBLE(widget)) {
    if (RUX_WIDGET_REALIZED(widget) && !RUX_WIDGET_REALIZED(child)) rux_widget_realize(child);
    if (RUX_WIDGET_MAPPED(widget) && !RUX_WIDGET_MAPPED(child)) rux_widget_map(child);
  }
  if (RUX_WIDGET_VISIBLE(child) && RUX_WIDGET_VISIBLE(widget)) rux_widget_queue_resize(child);
}

// The adjustments are taken from the child before the parent's remove, while it is still held
// here. Otherwise it would stay tied to this window's bars.
void sw_remove(RuxContainer *container, RuxWidget *child) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (container));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_BIN (container)->child == child);
  rux_widget_set_scroll_adjustments(child, nullptr, nullptr);
  parent_class->remove(container, child);
}

// Ordinary callers see only what the bin itself reports; the bars are internal and are visited
// only on request, after it.
void sw_forall(RuxContainer *container, ilvoboolean include_internals, RuxCallback callback,
               ilvopointer data) {
  ilvo_return_if_fail(container != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (container));
  ilvo_return_if_fail(callback != NULL);
  parent_class->forall(container, include_internals, callback, data);
  if (!include_internals) return;
  RuxScrolledWindow *sw = as_sw(container);
  if (sw->vscrollbar) callback(sw->vscrollbar, data);
  if (sw->hscrollbar) callback(sw->hscrollbar, data);
}

// The draw, size and add operations replace the bin's outright, while destroy, finalize, map,
// unmap, remove and forall also call the parent's version.
void scrolled_window_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *container_class = static_cast<RuxContainerClass *>(klass);
  parent_class = static_cast<RuxContainerClass *>(rux_type_class(RUX_TYPE_BIN));
  // The two adjustments carry the construct flag because setting them is what creates the bars;
  // the policies and the placement have usable defaults from scrolled_window_init.
  rux_object_add_arg_type("RuxScrolledWindow::hadjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, ARG_HADJUSTMENT);
  rux_object_add_arg_type("RuxScrolledWindow::vadjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, ARG_VADJUSTMENT);
  rux_object_add_arg_type("RuxScrolledWindow::hscrollbar_policy", RUX_TYPE_POLICY_TYPE,
                          RUX_ARG_READWRITE, ARG_HSCROLLBAR_POLICY);
  rux_object_add_arg_type("RuxScrolledWindow::vscrollbar_policy", RUX_TYPE_POLICY_TYPE,
                          RUX_ARG_READWRITE, ARG_VSCROLLBAR_POLICY);
  rux_object_add_arg_type("RuxScrolledWindow::window_placement", RUX_TYPE_CORNER_TYPE,
                          RUX_ARG_READWRITE, ARG_WINDOW_PLACEMENT);
  object_class->set_arg = sw_set_arg;
  object_class->get_arg = sw_get_arg;
  object_class->destroy = sw_destroy;
  object_class->finalize = sw_finalize;
  widget_class->map = sw_map;
  widget_class->unmap = sw_unmap;
  widget_class->draw = sw_draw;
  widget_class->size_request = sw_size_request;
  widget_class->size_allocate = sw_size_allocate;
  container_class->add = sw_add;
  container_class->remove = sw_remove;
  container_class->forall = sw_forall;
  static_cast<RuxScrolledWindowClass *>(klass)->scrollbar_spacing = 3;
}

// Leaves an object without bars, which the adjustment setters then create. As both policies start
// as always, adjustment_changed decides nothing until one becomes automatic.
void scrolled_window_init(ilvopointer instance, ilvopointer) {
  auto *scrolled_window = static_cast<RuxScrolledWindow *>(instance);
  RUX_WIDGET_SET_FLAGS(scrolled_window, RUX_NO_WINDOW);
  rux_container_set_resize_mode(RUX_CONTAINER(scrolled_window), RUX_RESIZE_QUEUE);
  scrolled_window->hscrollbar = nullptr;
  scrolled_window->vscrollbar = nullptr;
  scrolled_window->hscrollbar_policy = RUX_POLICY_ALWAYS;
  scrolled_window->vscrollbar_policy = RUX_POLICY_ALWAYS;
  // The flags start false and become true at the first allocation if the policy is still always.
  scrolled_window->hscrollbar_visible = FALSE;
  scrolled_window->vscrollbar_visible = FALSE;
  scrolled_window->window_placement = RUX_CORNER_TOP_LEFT;
}

}  // namespace

// Registers the type on the first call and returns the stored id afterwards; 0 stands for not yet
// registered.
RuxType rux_scrolled_window_get_type(void) {
  static RuxType scrolled_window_type = 0;
  if (!scrolled_window_type) {
    RuxTypeInfo scrolled_window_info = {};
    scrolled_window_info.type_name = "RuxScrolledWindow";
    scrolled_window_info.object_size = sizeof(RuxScrolledWindow);
    scrolled_window_info.class_size = sizeof(RuxScrolledWindowClass);
    scrolled_window_info.class_init_func = scrolled_window_class_init;
    scrolled_window_info.object_init_func = scrolled_window_init;
    scrolled_window_type = rux_type_unique(RUX_TYPE_BIN, &scrolled_window_info);
  }
  return scrolled_window_type;
}

// NULL is a valid argument here, so the type checks apply only to a given adjustment. The bars
// come into being through the two named arguments, which lead to sw_set_arg.
RuxWidget *rux_scrolled_window_new(RuxAdjustment *hadjustment, RuxAdjustment *vadjustment) {
  if (hadjustment) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (hadjustment), NULL);
  if (vadjustment) ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (vadjustment), NULL);
  return rux_widget_new(rux_scrolled_window_get_type(), "hadjustment", hadjustment,
                        "vadjustment", vadjustment, NULL);
}

void rux_scrolled_window_set_hadjustment(RuxScrolledWindow *scrolled_window,
                                         RuxAdjustment *hadjustment) {
  ilvo_return_if_fail(scrolled_window != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (scrolled_window));
  if (hadjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (hadjustment));
  // The field is passed by reference, so the shared helper can store a newly created bar in it.
  set_adjustment(scrolled_window, scrolled_window->hscrollbar, false, hadjustment);
}

void rux_scrolled_window_set_vadjustment(RuxScrolledWindow *scrolled_window,
                                         RuxAdjustment *vadjustment) {
  ilvo_return_if_fail(scrolled_window != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (scrolled_window));
  if (vadjustment) ilvo_return_if_fail(RUX_IS_ADJUSTMENT (vadjustment));
  set_adjustment(scrolled_window, scrolled_window->vscrollbar, true, vadjustment);
}

// Returns the adjustment without adding a reference, or NULL while the bar does not exist.
RuxAdjustment *rux_scrolled_window_get_hadjustment(RuxScrolledWindow *scrolled_window) {
  ilvo_return_val_if_fail(scrolled_window != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_SCROLLED_WINDOW (scrolled_window), NULL);
  return adjustment_of(scrolled_window->hscrollbar);
}

RuxAdjustment *rux_scrolled_window_get_vadjustment(RuxScrolledWindow *scrolled_window) {
  ilvo_return_val_if_fail(scrolled_window != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_SCROLLED_WINDOW (scrolled_window), NULL);
  return adjustment_of(scrolled_window->vscrollbar);
}

// Only stores the policies and queues a resize; the next allocation applies always and never to
// the flags and shows or hides the bars.
void rux_scrolled_window_set_policy(RuxScrolledWindow *scrolled_window,
                                    RuxPolicyType hscrollbar_policy,
                                    RuxPolicyType vscrollbar_policy) {
  ilvo_return_if_fail(scrolled_window != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (scrolled_window));
  // The fields are unsigned bit-fields, hence the casts. Unchanged policies cost no resize.
  if (scrolled_window->hscrollbar_policy == ilvouint(hscrollbar_policy) &&
      scrolled_window->vscrollbar_policy == ilvouint(vscrollbar_policy))
    return;
  scrolled_window->hscrollbar_policy = hscrollbar_policy;
  scrolled_window->vscrollbar_policy = vscrollbar_policy;
  rux_widget_queue_resize(as_widget(scrolled_window));
}

void rux_scrolled_window_set_placement(RuxScrolledWindow *scrolled_window,
                                       RuxCornerType window_placement) {
  ilvo_return_if_fail(scrolled_window != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (scrolled_window));
  // The placement matters only when areas are worked out, so a change needs nothing more than the
  // resize queued below.
  if (scrolled_window->window_placement == ilvouint(window_placement)) return;
  scrolled_window->window_placement = window_placement;
  rux_widget_queue_resize(as_widget(scrolled_window));
}

void rux_scrolled_window_add_with_viewport(RuxScrolledWindow *scrolled_window,
                                           RuxWidget *child) {
  ilvo_return_if_fail(scrolled_window != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLED_WINDOW (scrolled_window));
  ilvo_return_if_fail(child != NULL);
  ilvo_return_if_fail(RUX_IS_WIDGET (child));
  // The child must be free of a parent, since it is about to get the viewport as one.
  ilvo_return_if_fail(child->parent == NULL);
  RuxBin *bin = &scrolled_window->container;
  RuxWidget *viewport;
  if (bin->child) {
    // An existing child is acceptable only as an empty viewport; otherwise the call ends with
    // nothing changed.
    ilvo_return_if_fail(RUX_IS_VIEWPORT (bin->child));
    ilvo_return_if_fail(RUX_BIN (bin->child)->child == NULL);
    viewport = bin->child;
  } else {
    // The viewport is built on the bars' own adjustments, so moving a bar scrolls whatever is put
    // inside it.
    viewport = rux_viewport_new(rux_scrolled_window_get_hadjustment(scrolled_window),
                                rux_scrolled_window_get_vadjustment(scrolled_window));
    rux_container_add(RUX_CONTAINER(scrolled_window), viewport);
  }
  // A hidden viewport would be skipped by the size request and the allocation. Only the viewport
  // is shown; showing the child is left to the caller.
  rux_widget_show(viewport);
  rux_container_add(RUX_CONTAINER(viewport), child);
}
