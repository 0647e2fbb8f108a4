// The scroll bar: its four windows, the slider length from the page size,
// the steppers' arrows and the keys of both orientations.
#include "ruxlib/widgets/scrolling/ruxscrollbar.h"

#include <X11/keysym.h>

#include <initializer_list>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/scrolling/ruxscrollbarprivate.h"

namespace {

// Builds and lays out a scroll bar for either direction, with the direction as a template
// parameter. Realizing creates a trough window that holds two steppers and a slider, and a new
// allocation moves them. The slider's length is then derived from the actual stepper positions and
// the adjustment's page size, before the range's default code sets its place. A subclass needs
// both entry points: rux_scrollbar_orientation_class_init for the operations and
// rux_scrollbar_orientation_init for the requisition, on which the trough's thickness depends.
RuxRange *as_range(ilvopointer object) { return static_cast<RuxRange *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
// Stepper size, spacing, slider width and part ids are read from the object's own class, so
// subclass values take effect.
RuxRangeClass *class_of(RuxRange *range) {
  return reinterpret_cast<RuxRangeClass *>(RUX_OBJECT(range)->klass);
}
ilvoint xthickness(RuxWidget *widget) { return widget->style->klass->xthickness; }
ilvoint ythickness(RuxWidget *widget) { return widget->style->klass->ythickness; }

void scrollbar_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  // Id 1 is the adjustment; other ids are ignored here, while the getter marks them invalid.
  if (arg_id == 1)
    rux_range_set_adjustment(as_range(object),
                             reinterpret_cast<RuxAdjustment *>(RUX_VALUE_OBJECT(*arg)));
}

void scrollbar_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == 1)
    RUX_VALUE_OBJECT(*arg) = reinterpret_cast<RuxObject *>(as_range(object)->adjustment);
  else
    arg->type = RUX_TYPE_INVALID;
}

// The trough's place in the parent window: the allocation's length, the
// requisition's thickness, centred across.
NoxRectangle trough_rect(RuxWidget *widget, bool vertical) {
  const RuxAllocation &a = widget->allocation;
  const RuxRequisition &r = widget->requisition;
  // Surplus across is split evenly: a vertical bar requesting 15 in an allocation 20 wide starts 2
  // pixels in. The length is taken from the allocation unchanged.
  if (vertical)
    return {ilvoint16(a.x + (a.width - r.width) / 2), a.y, ilvouint16(r.width), a.height};
  return {a.x, ilvoint16(a.y + (a.height - r.height) / 2), a.width, ilvouint16(r.height)};
}

// The slider's length: the page's share of the track between the
// steppers, at least the minimum; the whole track without a page size.
template <bool V>
void calc_slider_size(RuxRange *range) {
  // The measurements below come from the windows themselves, which do not exist before realizing.
  if (!RUX_WIDGET_REALIZED(as_widget(range))) return;
  ilvoint bx, by, bw, bh, fx, fy;
  nox_window_get_position(range->step_back, &bx, &by);
  nox_window_get_size(range->step_back, &bw, &bh);
  nox_window_get_position(range->step_forw, &fx, &fy);
  ilvoint spacing = class_of(range)->stepper_slider_spacing;
  // The track runs from the end of the back stepper to the start of the forward one, less the
  // spacing at both ends. With a back stepper at 2 and 14 long, a spacing of 1 and the forward
  // stepper at 184, it runs from 17 to 183, so its length is 166.
  ilvoint left = V ? by + bh + spacing : bx + bw + spacing;
  ilvoint right = (V ? fy : fx) - spacing;
  ilvoint length = right - left;
  RuxAdjustment *adj = range->adjustment;
  // Equal bounds would divide by zero below, so in that case, as without a page size, the slider
  // fills the track.
  if (adj->page_size > 0 && adj->lower != adj->upper) {
    // The limit is written back into the adjustment, so others that share it see the reduced page
    // size too. A page of 80 over a span of 50 becomes 50 and the slider fills the track.
    if (adj->page_size > adj->upper - adj->lower) adj->page_size = adj->upper - adj->lower;
    // A page of 20 over 0 to 100 on a track of 166 gives 33.2, cut to 33. The minimum is applied
    // afterwards, so that a tiny page still leaves a slider that can be grabbed.
    length = ilvoint(ilvodouble(adj->page_size) * length / (adj->upper - adj->lower));
    if (length < class_of(range)->min_slider_size) length = class_of(range)->min_slider_size;
  }
  ilvoint sw, sh;
  nox_window_get_size(range->slider, &sw, &sh);
  // Only the length changes; the thickness is passed back as read, and an unchanged length causes
  // no window request.
  if (V && sh != length) nox_window_resize(range->slider, sw, length);
  if (!V && sw != length) nox_window_resize(range->slider, length, sh);
}

template <bool V>
void scrollbar_slider_update(RuxRange *range) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLBAR (range));
  // The length comes first, because the default placement has to work with the slider's new size.
  calc_slider_size<V>(range);
  if (V)
    rux_range_default_vslider_update(range);
  else
    rux_range_default_hslider_update(range);
}

template <bool V>
void scrollbar_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLBAR (widget));
  RuxRange *range = as_range(widget);
  RuxRangeClass *klass = class_of(range);
  // Set early because calc_slider_size returns at once for a widget that is not flagged as
  // realized.
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxRectangle t = trough_rect(widget, V);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.x = t.x;
  attributes.y = t.y;
  attributes.width = ilvoint16(t.width);
  attributes.height = ilvoint16(t.height);
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK |
                          NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK |
                          NOX_ENTER_NOTIFY_MASK | NOX_LEAVE_NOTIFY_MASK;
  const ilvoint mask = NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes, mask);
  // Widget window and trough are the same window, held under two references so that each field can
  // be released on its own.
  range->trough = nox_window_ref(widget->window);

  ilvoint tx = xthickness(widget), ty = ythickness(widget), size = klass->stepper_size;
  // The back stepper sits just inside the frame; the forward one differs only along the bar, where
  // it is measured from the far end. For a length of 200, a frame of 2 and a stepper of 14 it
  // starts at 184.
  attributes.x = tx;
  attributes.y = ty;
  attributes.width = ilvoint16(size);
  attributes.height = ilvoint16(size);
  range->step_back = nox_window_new(range->trough, &attributes, mask);
  if (V)
    attributes.y = ilvoint16(t.height - ty - size);
  else
    attributes.x = ilvoint16(t.width - tx - size);
  range->step_forw = nox_window_new(range->trough, &attributes, mask);

  attributes.x = ilvoint16(V ? tx : 0);
  attributes.y = ilvoint16(V ? 0 : ty);
  // Starts at the minimum length; the real length needs both steppers in place and is set by the
  // calls below.
  attributes.width = ilvoint16(V ? klass->slider_width : klass->min_slider_size);
  attributes.height = ilvoint16(V ? klass->min_slider_size : klass->slider_width);
  // Only the slider, created last, gets motion events during a drag; the trough and the steppers
  // were made with the smaller mask.
  attributes.event_mask |= NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON_MOTION_MASK;
  range->slider = nox_window_new(range->trough, &attributes, mask);

  // Has to come after all three child windows are created, since it reads the steppers and resizes
  // the slider.
  calc_slider_size<V>(range);
  rux_range_slider_update(range);

  // Attaching needs the widget's window, and the backgrounds below need the attached style.
  widget->style = rux_style_attach(widget->style, widget->window);
  for (NoxWindow *window : {range->trough, range->slider, range->step_forw, range->step_back})
    nox_window_set_user_data(window, widget);
  rux_style_set_background(widget->style, range->trough, RUX_STATE_ACTIVE);
  rux_style_set_background(widget->style, range->slider, RUX_STATE_NORMAL);
  rux_style_set_background(widget->style, range->step_forw, RUX_STATE_ACTIVE);
  rux_style_set_background(widget->style, range->step_back, RUX_STATE_ACTIVE);
  // The children are shown here but the trough is not, so nothing appears until the trough itself
  // is shown.
  nox_window_show(range->slider);
  nox_window_show(range->step_forw);
  nox_window_show(range->step_back);
}

template <bool V>
void scrollbar_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLBAR (widget));
  ilvo_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  // Before realizing, storing the allocation is enough, because scrollbar_realize computes the
  // layout from it.
  if (!RUX_WIDGET_REALIZED(widget)) return;
  RuxRange *range = as_range(widget);
  RuxRangeClass *klass = class_of(range);
  NoxRectangle t = trough_rect(widget, V);
  nox_window_move_resize(range->trough, t.x, t.y, t.width, t.height);
  ilvoint tx = xthickness(widget), ty = ythickness(widget), size = klass->stepper_size;
  if (V) {
    // The thickness comes from the requisition, not the allocation, to match trough_rect. With the
    // requisition from rux_scrollbar_orientation_init this gives slider_width again.
    ilvoint across = widget->requisition.width - 2 * tx;
    nox_window_move_resize(range->step_back, tx, ty, across, size);
    nox_window_move_resize(range->step_forw, tx, t.height - ty - size, across, size);
    // The length is only provisional; the update at the end replaces it. That update reads the
    // steppers' positions, so they must have been moved by then.
    nox_window_resize(range->slider, across, klass->min_slider_size);
  } else {
    ilvoint across = widget->requisition.height - 2 * ty;
    nox_window_move_resize(range->step_back, tx, ty, size, across);
    nox_window_move_resize(range->step_forw, t.width - tx - size, ty, size, across);
    nox_window_resize(range->slider, klass->min_slider_size, across);
  }
  rux_range_slider_update(range);
}

void draw_stepper(RuxRange *range, NoxWindow *window, ilvouint part, RuxArrowType arrow,
                  const char *detail) {
  RuxWidget *widget = as_widget(range);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  bool pressed = range->pressed_part == part, hovered = range->hover_part == part;
  // While a stepper is held and the pointer has moved off it, the state returns to normal but the
  // shadow stays in, which shows that the press is still active.
  RuxStateType state = hovered ? (pressed ? RUX_STATE_ACTIVE : RUX_STATE_PRELIGHT)
                               : RUX_STATE_NORMAL;
  rux_paint_arrow(widget->style, window, state, pressed ? RUX_SHADOW_IN : RUX_SHADOW_OUT,
                  nullptr, widget, detail, arrow, TRUE, 0, 0, -1, -1);
}

template <bool V>
void scrollbar_draw_step_forw(RuxRange *range) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLBAR (range));
  draw_stepper(range, range->step_forw, class_of(range)->step_forw_id,
               V ? RUX_ARROW_DOWN : RUX_ARROW_RIGHT, V ? "vscrollbar" : "hscrollbar");
}

template <bool V>
void scrollbar_draw_step_back(RuxRange *range) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_SCROLLBAR (range));
  draw_stepper(range, range->step_back, class_of(range)->step_back_id,
               V ? RUX_ARROW_UP : RUX_ARROW_LEFT, V ? "vscrollbar" : "hscrollbar");
}

// Returns TRUE for handled keys and writes either scroll or pos, never both. Home and End jump to
// the ends and with Control move by a page, since the page keys are not handled in this direction.
ilvoboolean hscrollbar_trough_keys(RuxRange *, NoxEventKey *key, RuxScrollType *scroll,
                                   RuxTroughType *pos) {
  bool control = key->state & NOX_CONTROL_MASK;
  switch (key->keyval) {
    case XK_Left: *scroll = RUX_SCROLL_STEP_BACKWARD; return TRUE;
    case XK_Right: *scroll = RUX_SCROLL_STEP_FORWARD; return TRUE;
    case XK_Home:
      if (control)
        *scroll = RUX_SCROLL_PAGE_BACKWARD;
      else
        *pos = RUX_TROUGH_START;
      return TRUE;
    case XK_End:
      if (control)
        *scroll = RUX_SCROLL_PAGE_FORWARD;
      else
        *pos = RUX_TROUGH_END;
      return TRUE;
    default: return FALSE;
  }
}

// Here the page keys do both jobs: alone they move by a page, with Control they jump to an end.
// Home and End are left unhandled, unlike in the horizontal version.
ilvoboolean vscrollbar_trough_keys(RuxRange *, NoxEventKey *key, RuxScrollType *scroll,
                                   RuxTroughType *pos) {
  bool control = key->state & NOX_CONTROL_MASK;
  switch (key->keyval) {
    case XK_Up: *scroll = RUX_SCROLL_STEP_BACKWARD; return TRUE;
    case XK_Down: *scroll = RUX_SCROLL_STEP_FORWARD; return TRUE;
    case XK_Page_Up:
      if (control)
        *pos = RUX_TROUGH_START;
      else
        *scroll = RUX_SCROLL_PAGE_BACKWARD;
      return TRUE;
    case XK_Page_Down:
      if (control)
        *pos = RUX_TROUGH_END;
      else
        *scroll = RUX_SCROLL_PAGE_FORWARD;
      return TRUE;
    default: return FALSE;
  }
}

template <bool V>
void orientation_class_init(RuxScrollbarClass *klass) {
  auto *object_class = reinterpret_cast<RuxObjectClass *>(klass);
  auto *widget_class = reinterpret_cast<RuxWidgetClass *>(klass);
  auto *range_class = reinterpret_cast<RuxRangeClass *>(klass);
  object_class->set_arg = scrollbar_set_arg;
  object_class->get_arg = scrollbar_get_arg;
  // No size request is installed here, because the requisition is computed once per object in
  // rux_scrollbar_orientation_init.
  widget_class->realize = scrollbar_realize<V>;
  widget_class->size_allocate = scrollbar_size_allocate<V>;
  range_class->draw_step_forw = scrollbar_draw_step_forw<V>;
  range_class->draw_step_back = scrollbar_draw_step_back<V>;
  range_class->slider_update = scrollbar_slider_update<V>;
  range_class->trough_click = V ? rux_range_default_vtrough_click : rux_range_default_htrough_click;
  range_class->trough_keys = V ? vscrollbar_trough_keys : hscrollbar_trough_keys;
  range_class->motion = V ? rux_range_default_vmotion : rux_range_default_hmotion;
}

}  // namespace

// Chooses the template instance once per class, so the drawing and layout code does not test the
// orientation through the object.
void rux_scrollbar_orientation_class_init(RuxScrollbarClass *klass, bool vertical) {
  if (vertical)
    orientation_class_init<true>(klass);
  else
    orientation_class_init<false>(klass);
}

void rux_scrollbar_orientation_init(RuxScrollbar *scrollbar, bool vertical) {
  RuxWidget *widget = as_widget(scrollbar);
  RuxRangeClass *klass = class_of(as_range(scrollbar));
  // Reads the style's thickness, so the widget must already have a style when this is called.
  ilvoint tx = xthickness(widget), ty = ythickness(widget);
  // Half of the requested length without the frame. With a minimum slider of 7, a stepper of 14, a
  // spacing of 1 and a frame of 2, the total is (22 + 2) * 2 = 48, which leaves a track of 14,
  // twice the minimum slider.
  ilvoint ends = klass->min_slider_size + klass->stepper_size + klass->stepper_slider_spacing;
  if (vertical) {
    widget->requisition.width = ilvoint16(klass->slider_width + 2 * tx);
    widget->requisition.height = ilvoint16((ends + ty) * 2);
  } else {
    widget->requisition.width = ilvoint16((ends + tx) * 2);
    widget->requisition.height = ilvoint16(klass->slider_width + 2 * ty);
  }
}

RuxType rux_scrollbar_get_type(void) {
  static RuxType scrollbar_type = 0;
  if (!scrollbar_type) {
    // No init functions are given: the operations and the size depend on the orientation, so the
    // subclasses set them through the two functions above.
    RuxTypeInfo info = {};
    info.type_name = "RuxScrollbar";
    info.object_size = sizeof(RuxScrollbar);
    info.class_size = sizeof(RuxScrollbarClass);
    scrollbar_type = rux_type_unique(RUX_TYPE_RANGE, &info);
  }
  return scrollbar_type;
}
