// The scale: the value text and its width, the trough's place beside it,
// and the sizing, realizing, drawing and keys of both orientations.
#include "ruxlib/widgets/scrolling/ruxscale.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include <ilvo/ilvolog.h>

#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/scrolling/ruxscaleprivate.h"

namespace {

// Implements what horizontal and vertical value sliders share, with the orientation as a template
// parameter picked once in rux_scale_orientation_class_init. Placing, drawing and clearing start
// from two rectangles: trough_rect leaves room for text as wide as rux_scale_get_value_width
// reports, and value_rect is the part left for the text. A repaint reaches the text through the
// range's draw_background operation, which calls rux_scale_draw_value and from there the class's
// draw_value. Setters that change the room for the text queue a resize, and a new allocation moves
// the trough window before the slider is updated.
enum { ARG_0, ARG_DIGITS, ARG_DRAW_VALUE, ARG_VALUE_POS };

// Integer digits of the widest bound; beyond this a float has no more.
constexpr ilvoint MAX_INTEGER_DIGITS = 13;
constexpr ilvoint MAX_DIGITS = 16;

RuxScale *as_scale(ilvopointer object) { return static_cast<RuxScale *>(object); }
RuxRange *as_range(ilvopointer object) { return static_cast<RuxRange *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
// The object's own class record, so a subclass that changes slider_length, value_spacing or
// draw_value is respected by the shared code.
RuxScaleClass *class_of(RuxScale *scale) {
  return reinterpret_cast<RuxScaleClass *>(RUX_OBJECT(scale)->klass);
}
RuxRangeClass *range_class_of(RuxScale *scale) {
  return reinterpret_cast<RuxRangeClass *>(RUX_OBJECT(scale)->klass);
}
ilvoint font_height(RuxWidget *widget) {
  return widget->style->font->ascent + widget->style->font->descent;
}
bool shows_value(RuxScale *scale) { return scale->draw_value; }

RuxWidgetClass *parent_class = nullptr;

// Goes through the public setters, so values set as arguments get the same clamping, normalising
// and resize requests as direct calls.
void scale_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxScale *scale = as_scale(object);
  switch (arg_id) {
    case ARG_DIGITS: rux_scale_set_digits(scale, RUX_VALUE_INT(*arg)); break;
    case ARG_DRAW_VALUE: rux_scale_set_draw_value(scale, RUX_VALUE_BOOL(*arg)); break;
    case ARG_VALUE_POS:
      rux_scale_set_value_pos(scale, RuxPositionType(RUX_VALUE_ENUM(*arg)));
      break;
    default: break;
  }
}

void scale_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxScale *scale = as_scale(object);
  switch (arg_id) {
    case ARG_DIGITS: RUX_VALUE_INT(*arg) = scale->range.digits; break;
    case ARG_DRAW_VALUE: RUX_VALUE_BOOL(*arg) = scale->draw_value; break;
    case ARG_VALUE_POS: RUX_VALUE_ENUM(*arg) = scale->value_pos; break;
    // Marking the type invalid tells the caller that no value was stored for this id.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void scale_map(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (widget));
  RUX_WIDGET_SET_FLAGS(widget, RUX_MAPPED);
  // Only the trough needs showing: the slider is its child and was already shown by scale_realize.
  nox_window_show(as_range(widget)->trough);
}

void scale_unmap(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (widget));
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_MAPPED);
  // Hiding the trough takes the slider with it but not the value text, which lies on the parent's
  // window; the clear asks for that area to be wiped.
  rux_widget_queue_clear(widget);
  nox_window_hide(as_range(widget)->trough);
}

// To the range, the value text is the background, so drawing the background means drawing the
// text.
void scale_draw_background(RuxRange *range) { rux_scale_draw_value(as_scale(range)); }

void scale_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *range_class = static_cast<RuxRangeClass *>(klass);
  auto *scale_class = static_cast<RuxScaleClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_RANGE));
  rux_object_add_arg_type("RuxScale::digits", RUX_TYPE_INT, RUX_ARG_READWRITE, ARG_DIGITS);
  rux_object_add_arg_type("RuxScale::draw_value", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_DRAW_VALUE);
  rux_object_add_arg_type("RuxScale::value_pos", RUX_TYPE_POSITION_TYPE, RUX_ARG_READWRITE,
                          ARG_VALUE_POS);
  object_class->set_arg = scale_set_arg;
  object_class->get_arg = scale_get_arg;
  widget_class->map = scale_map;
  widget_class->unmap = scale_unmap;
  range_class->draw_background = scale_draw_background;
  // Class defaults that the size request, the trough placement and the slider window read through
  // class_of.
  scale_class->slider_length = 31;
  scale_class->value_spacing = 2;
}

void scale_init(ilvopointer object, ilvopointer) {
  RuxScale *scale = as_scale(object);
  // Without a window of its own, the widget works in the parent window's coordinates, which is why
  // the allocation's x and y are added throughout the geometry below.
  RUX_WIDGET_SET_FLAGS(as_widget(object), RUX_CAN_FOCUS | RUX_NO_WINDOW);
  scale->range.digits = 1;
  scale->draw_value = TRUE;
  scale->value_pos = RUX_POS_TOP;
}

// ---------------------------------------------------------------------------
// Geometry of one orientation, in the parent window's coordinates

NoxRectangle make_rect(ilvoint x, ilvoint y, ilvoint w, ilvoint h) {
  // Negative sizes become 0 before the unsigned conversion; a width of -4 would otherwise turn
  // into 65532.
  return {ilvoint16(x), ilvoint16(y), ilvouint16(std::max(w, 0)), ilvouint16(std::max(h, 0))};
}

NoxRectangle trough_rect(RuxScale *scale, bool vertical) {
  RuxWidget *widget = as_widget(scale);
  // The requisition is used beside the allocation because surplus space is split around the
  // requested block, so it has to match the present text and position settings.
  const RuxAllocation &a = widget->allocation;
  const RuxRequisition &r = widget->requisition;
  RuxStyle *style = widget->style;
  ilvoint slider_width = range_class_of(scale)->slider_width;
  ilvoint value_width = rux_scale_get_value_width(scale);
  ilvoint spacing = class_of(scale)->value_spacing;
  ilvoint fh = font_height(widget);
  ilvoint x, y, w, h;
  if (!vertical) {
    w = a.width;
    h = slider_width + 2 * style->klass->ythickness;
    x = 0;
    y = (a.height - h) / 2;
    if (shows_value(scale)) {
      switch (scale->value_pos) {
        case RUX_POS_LEFT:
          // Text on the left shifts the trough and shortens it by the same amount. With an
          // allocation 200 wide, a value width of 30 and a spacing of 2, x is 32 and w is 168; the
          // inset below makes them 33 and 166.
          x = value_width + spacing;
          w -= x;
          break;
        case RUX_POS_RIGHT: w -= value_width + spacing; break;
        // Text row and trough are centred as one block. With an allocated height of 60, a
        // requested height of 30 and a font height of 12, the block starts at 15 and the trough at
        // 27.
        case RUX_POS_TOP: y = fh + (a.height - r.height) / 2; break;
        default: y = (a.height - r.height) / 2; break;
      }
    }
    // One pixel stays free at each end of the trough's length, while its thickness is left as
    // computed.
    x += 1;
    w -= 2;
  } else {
    w = slider_width + 2 * style->klass->xthickness;
    h = a.height;
    x = (a.width - w) / 2;
    y = 0;
    if (shows_value(scale)) {
      switch (scale->value_pos) {
        // Beside a vertical trough the text takes width, not length, so the trough keeps the full
        // height and only the block of text and trough is centred across.
        case RUX_POS_LEFT: x = value_width + spacing + (a.width - r.width) / 2; break;
        case RUX_POS_RIGHT: x = (a.width - r.width) / 2; break;
        case RUX_POS_TOP:
          // Above or below a vertical trough the text costs length: one font height is taken off,
          // and for the top position the trough also starts that much lower.
          y = fh;
          h -= fh;
          break;
        default: h -= fh; break;
      }
    }
    y += 1;
    h -= 2;
  }
  return make_rect(x + a.x, y + a.y, w, h);
}

// The allocation without the trough's extent on the trough's side.
NoxRectangle value_rect(RuxScale *scale, bool vertical) {
  const RuxAllocation &a = as_widget(scale)->allocation;
  NoxRectangle t = trough_rect(scale, vertical);
  ilvoint x = a.x, y = a.y, w = a.width, h = a.height;
  // Only the trough's size is subtracted, not its position, so surplus space around the centred
  // block counts as text area. With a height of 60, a trough 18 high at y 27 and text on top, the
  // result spans 0 to 42 and may overlap the trough.
  switch (scale->value_pos) {
    case RUX_POS_LEFT: w -= t.width; break;
    case RUX_POS_RIGHT:
      x += t.width;
      w -= t.width;
      break;
    case RUX_POS_TOP: h -= t.height; break;
    default:
      y += t.height;
      h -= t.height;
      break;
  }
  return make_rect(x, y, w, h);
}

template <bool V>
void scale_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxScale *scale = as_scale(widget);
  RuxStyle *style = widget->style;
  // Room along the trough for two slider lengths with the frame. With the default length of 31 and
  // an xthickness of 2 this is 66.
  ilvoint length = (class_of(scale)->slider_length + style->klass->xthickness) * 2;
  ilvoint across = range_class_of(scale)->slider_width + 2 * style->klass->ythickness;
  ilvoint w = V ? across : length, h = V ? length : across;
  if (shows_value(scale)) {
    ilvoint value_width = rux_scale_get_value_width(scale);
    ilvoint fh = font_height(widget);
    if (scale->value_pos == RUX_POS_LEFT || scale->value_pos == RUX_POS_RIGHT) {
      // Text at the side adds to the width, while the height only has to fit the taller of the
      // two. A horizontal scale 66 long with a value width of 30 and a spacing of 2 asks for 98.
      w += value_width + class_of(scale)->value_spacing;
      h = std::max(h, fh);
    } else {
      // Text above or below adds one line to the height and widens the request only when it is
      // wider than the trough.
      w = std::max(w, value_width);
      h += fh;
    }
  }
  requisition->width = ilvoint16(w);
  requisition->height = ilvoint16(h);
}

template <bool V>
void scale_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (widget));
  ilvo_return_if_fail(allocation != NULL);
  // Stored even before realizing, since scale_realize later computes the trough's place from it.
  widget->allocation = *allocation;
  if (!RUX_WIDGET_REALIZED(widget)) return;
  NoxRectangle t = trough_rect(as_scale(widget), V);
  nox_window_move_resize(as_range(widget)->trough, t.x, t.y, t.width, t.height);
  // Must follow the move, because the slider's place depends on the trough's new size.
  rux_range_slider_update(as_range(widget));
}

template <bool V>
void scale_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (widget));
  RuxScale *scale = as_scale(widget);
  RuxRange *range = as_range(widget);
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  // The window belongs to the parent, so the widget takes a reference of its own before keeping
  // the pointer.
  widget->window = nox_window_ref(rux_widget_get_parent_window(widget));
  NoxRectangle t = trough_rect(scale, V);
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
  range->trough = nox_window_new(widget->window, &attributes, mask);

  ilvoint length = class_of(scale)->slider_length;
  ilvoint across = range_class_of(scale)->slider_width;
  attributes.x = 0;
  attributes.y = 0;
  attributes.width = ilvoint16(V ? across : length);
  attributes.height = ilvoint16(V ? length : across);
  // Added after the trough was created, so only the slider reports motion while a button is held.
  // The hint mask reduces the number of motion events during a drag.
  attributes.event_mask |= NOX_POINTER_MOTION_HINT_MASK | NOX_BUTTON_MOTION_MASK;
  // A child of the trough, so its position is relative to the trough; scale_draw_value has to
  // allow for that.
  range->slider = nox_window_new(range->trough, &attributes, mask);

  widget->style = rux_style_attach(widget->style, widget->window);
  // Both windows carry the widget as user data, which links events on them back to this scale.
  nox_window_set_user_data(range->trough, widget);
  nox_window_set_user_data(range->slider, widget);
  rux_style_set_background(widget->style, range->trough, RUX_STATE_ACTIVE);
  rux_style_set_background(widget->style, range->slider, RUX_STATE_NORMAL);
  rux_range_slider_update(range);
  nox_window_show(range->slider);
}

// The edges are exclusive: a rectangle covering 0 to 10 does not meet one starting at 10. The sums
// are done in int, so they do not wrap at 16 bits.
bool intersects(const NoxRectangle &a, const NoxRectangle &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

template <bool V>
void scale_draw(RuxWidget *widget, NoxRectangle *area) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (widget));
  ilvo_return_if_fail(area != NULL);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  RuxScale *scale = as_scale(widget);
  RuxRange *range = as_range(widget);
  // The two parts are tested separately, so an exposed area that misses the trough does not
  // repaint the slider, and one that misses the text does not redraw the string.
  if (intersects(*area, value_rect(scale, V))) rux_range_draw_background(range);
  if (intersects(*area, trough_rect(scale, V))) {
    rux_range_draw_trough(range);
    rux_range_draw_slider(range);
    rux_range_draw_step_forw(range);
    rux_range_draw_step_back(range);
  }
}

template <bool V>
void scale_draw_slider(RuxRange *range) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (range));
  if (!range->slider) return;
  RuxWidget *widget = as_widget(range);
  ilvouint slider_id = range_class_of(as_scale(range))->slider_id;
  // The pressed test keeps the slider highlighted during a drag even when the pointer has left it.
  RuxStateType state = range->hover_part == slider_id || range->pressed_part == slider_id
                           ? RUX_STATE_PRELIGHT
                           : RUX_STATE_NORMAL;
  rux_paint_slider(widget->style, range->slider, state, RUX_SHADOW_OUT, nullptr, widget,
                   V ? "vscale" : "hscale", 0, 0, -1, -1,
                   V ? RUX_ORIENTATION_VERTICAL : RUX_ORIENTATION_HORIZONTAL);
}

template <bool V>
void scale_clear_background(RuxRange *range) {
  ilvo_return_if_fail(range != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (range));
  // Clears the whole text area, not just the current string, because the previous text may have
  // been wider or, beside a moving slider, elsewhere.
  NoxRectangle r = value_rect(as_scale(range), V);
  rux_widget_queue_clear_area(as_widget(range), r.x, r.y, r.width, r.height);
}

std::string value_text(RuxScale *scale) {
  // Large enough for any finite float: up to 39 integer digits, a sign, a point and the 16
  // decimals that rux_scale_set_digits permits make 57 characters.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%0.*f", scale->range.digits,
                ilvodouble(scale->range.adjustment->value));
  return buffer;
}

template <bool V>
void scale_draw_value(RuxScale *scale) {
  ilvo_return_if_fail(scale != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (scale));
  RuxRange *range = &scale->range;
  // The windows exist only once realized, and the positions below are read from them.
  if (!scale->draw_value || !range->trough || !range->slider) return;
  RuxWidget *widget = as_widget(scale);
  const RuxAllocation &a = widget->allocation;
  std::string text = value_text(scale);
  // Measures the current text, which can be narrower than the width reserved for the bounds; the
  // surplus stays on the side away from the trough.
  ilvoint w = nox_string_measure(widget->style->font, text.c_str());
  ilvoint A = widget->style->font->ascent, D = widget->style->font->descent;
  ilvoint tx, ty, tw, th, sx, sy, sw, sh;
  nox_window_get_position(range->trough, &tx, &ty);
  nox_window_get_size(range->trough, &tw, &th);
  nox_window_get_position(range->slider, &sx, &sy);
  nox_window_get_size(range->slider, &sw, &sh);
  ilvoint spacing = class_of(scale)->value_spacing;
  ilvoint x = 0, y = 0;
  // A baseline, not a top edge. A vertical scale centres the text on the slider so that it travels
  // along, a horizontal one on the trough. With a slider 31 high, an ascent of 10 and a descent of
  // 3, the baseline is 9 + 10 = 19 below the slider's top.
  ilvoint side_y = V ? a.y + sy + (sh - (A + D)) / 2 + A : ty + (th - (A + D)) / 2 + A;
  // The text is centred on the slider. In a horizontal scale it is then held inside the
  // allocation, so wide text does not stick out when the slider is at an end; if it is wider than
  // the allocation, the left edge wins.
  ilvoint along_x = V ? tx + (sw - w) / 2
                      : std::max<ilvoint>(a.x, std::min<ilvoint>(a.x + sx + (sw - w) / 2,
                                                                 a.x + a.width - w));
  switch (scale->value_pos) {
    case RUX_POS_LEFT:
      x = tx - w - spacing;
      y = side_y;
      break;
    case RUX_POS_RIGHT:
      x = tx + tw + spacing;
      y = side_y;
      break;
    case RUX_POS_TOP:
      x = along_x;
      // Puts the bottom of the descenders on the trough's top edge; the bottom position likewise
      // adds the ascent so that the text's top touches the trough's lower edge.
      y = ty - D;
      break;
    default:
      x = along_x;
      y = ty + th + A;
      break;
  }
  RuxStateType state = RUX_WIDGET_IS_SENSITIVE(widget) ? RUX_STATE_NORMAL : RUX_STATE_INSENSITIVE;
  rux_paint_string(widget->style, widget->window, state, nullptr, widget,
                   V ? "vscale" : "hscale", x, y, text.c_str());
}

// Returns TRUE for a key it handles and then writes exactly one of scroll and pos, leaving the
// other as the caller set it. Arrow keys across the scale's direction are refused, so they remain
// available to others.
template <bool V>
ilvoboolean scale_trough_keys(RuxRange *range, NoxEventKey *key, RuxScrollType *scroll,
                              RuxTroughType *pos) {
  // Control turns a step into a page for Left and Right only; a vertical scale has the page keys
  // for that.
  bool control = key->state & NOX_CONTROL_MASK;
  switch (key->keyval) {
    case XK_Left:
      if (V) return FALSE;
      *scroll = control ? RUX_SCROLL_PAGE_BACKWARD : RUX_SCROLL_STEP_BACKWARD;
      return TRUE;
    case XK_Right:
      if (V) return FALSE;
      *scroll = control ? RUX_SCROLL_PAGE_FORWARD : RUX_SCROLL_STEP_FORWARD;
      return TRUE;
    case XK_Up:
      if (!V) return FALSE;
      *scroll = RUX_SCROLL_STEP_BACKWARD;
      return TRUE;
    case XK_Down:
      if (!V) return FALSE;
      *scroll = RUX_SCROLL_STEP_FORWARD;
      return TRUE;
    case XK_Page_Up:
      if (!V) return FALSE;
      *scroll = RUX_SCROLL_PAGE_BACKWARD;
      return TRUE;
    case XK_Page_Down:
      if (!V) return FALSE;
      *scroll = RUX_SCROLL_PAGE_FORWARD;
      return TRUE;
    case XK_Home: *pos = RUX_TROUGH_START; return TRUE;
    case XK_End: *pos = RUX_TROUGH_END; return TRUE;
    default: (void)range; return FALSE;
  }
}

template <bool V>
void orientation_class_init(RuxScaleClass *klass) {
  auto *widget_class = reinterpret_cast<RuxWidgetClass *>(klass);
  auto *range_class = reinterpret_cast<RuxRangeClass *>(klass);
  widget_class->realize = scale_realize<V>;
  widget_class->size_request = scale_size_request<V>;
  widget_class->size_allocate = scale_size_allocate<V>;
  widget_class->draw = scale_draw<V>;
  // Position, click and drag arithmetic comes from the range's defaults for the same direction;
  // mixing directions here would make the slider follow the wrong axis.
  range_class->slider_update =
      V ? rux_range_default_vslider_update : rux_range_default_hslider_update;
  range_class->trough_click =
      V ? rux_range_default_vtrough_click : rux_range_default_htrough_click;
  range_class->motion = V ? rux_range_default_vmotion : rux_range_default_hmotion;
  range_class->draw_slider = scale_draw_slider<V>;
  range_class->trough_keys = scale_trough_keys<V>;
  range_class->clear_background = scale_clear_background<V>;
  klass->draw_value = scale_draw_value<V>;
}

}  // namespace

// Turns the run-time flag into the template parameter, so both sets of functions are instantiated
// here and the orientation is not stored in the object.
void rux_scale_orientation_class_init(RuxScaleClass *klass, bool vertical) {
  if (vertical)
    orientation_class_init<true>(klass);
  else
    orientation_class_init<false>(klass);
}

void rux_scale_set_adjustment_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  // Id 1 is counted per class: in scale_set_arg the same number means ARG_DIGITS, so this handler
  // fits only a class that registers its own argument under 1.
  if (arg_id == 1)
    rux_range_set_adjustment(as_range(object),
                             reinterpret_cast<RuxAdjustment *>(RUX_VALUE_OBJECT(*arg)));
}

void rux_scale_get_adjustment_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == 1)
    RUX_VALUE_OBJECT(*arg) = reinterpret_cast<RuxObject *>(as_range(object)->adjustment);
  else
    arg->type = RUX_TYPE_INVALID;
}

RuxType rux_scale_get_type(void) {
  // Registered on the first call and remembered, so later calls return the same type.
  static RuxType scale_type = 0;
  if (!scale_type) {
    RuxTypeInfo scale_info = {};
    scale_info.type_name = "RuxScale";
    scale_info.object_size = sizeof(RuxScale);
    scale_info.class_size = sizeof(RuxScaleClass);
    scale_info.class_init_func = scale_class_init;
    scale_info.object_init_func = scale_init;
    scale_type = rux_type_unique(RUX_TYPE_RANGE, &scale_info);
  }
  return scale_type;
}

void rux_scale_set_digits(RuxScale *scale, ilvoint digits) {
  ilvo_return_if_fail(scale != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (scale));
  // Clamping comes before the comparison, so asking for 20 when 16 is already set changes nothing
  // and queues no resize.
  digits = std::clamp(digits, -1, MAX_DIGITS);
  if (scale->range.digits == digits) return;
  scale->range.digits = ilvoint8(digits);
  rux_widget_queue_resize(as_widget(scale));
}

void rux_scale_set_draw_value(RuxScale *scale, ilvoboolean draw_value) {
  ilvo_return_if_fail(scale != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (scale));
  // Any nonzero value becomes 1, since the field has a single bit and storing 2 directly would
  // leave 0.
  ilvouint normal = draw_value != FALSE;
  if (scale->draw_value == normal) return;
  scale->draw_value = normal;
  rux_widget_queue_resize(as_widget(scale));
}

void rux_scale_set_value_pos(RuxScale *scale, RuxPositionType pos) {
  ilvo_return_if_fail(scale != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (scale));
  if (scale->value_pos == ilvouint(pos)) return;
  // Keeps the low two bits, which is the width of the field.
  scale->value_pos = pos & 3;
  if (RUX_WIDGET_DRAWABLE(as_widget(scale))) rux_widget_queue_resize(as_widget(scale));
}

ilvoint rux_scale_get_value_width(RuxScale *scale) {
  ilvo_return_val_if_fail(scale != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_SCALE (scale), 0);
  if (!scale->draw_value) return 0;
  RuxAdjustment *adj = scale->range.adjustment;
  RuxWidget *widget = as_widget(scale);
  // Without an adjustment there are no bounds to measure, and without a style no font, so no width
  // is reserved.
  if (!adj || !widget->style) return 0;
  ilvoint digits = scale->range.digits;
  ilvoint widest = 0;
  // Both bounds are measured because a minus sign can make the smaller number the wider text.
  // Using the bounds and not the value keeps the trough from shifting as the value changes.
  for (ilvofloat bound : {adj->lower, adj->upper}) {
    ilvodouble magnitude = std::fabs(ilvodouble(bound));
    // The logarithm of 0 is not finite; 1 yields the single digit that 0 needs.
    if (magnitude == 0) magnitude = 1;
    // The integer digit count: 50 gives 1.69 + 1, cut to 2, and 100 gives 3. With bounds of -50
    // and 100 and one decimal, the samples are "-00.0" and "000.0".
    ilvoint n = std::clamp(ilvoint(std::log10(magnitude) + 1), 0, MAX_INTEGER_DIGITS);
    std::string sample = bound < 0 ? "-" : "";
    sample.append(size_t(n), '0');
    if (digits != 0) sample += '.';
    if (digits > 0) sample.append(size_t(digits), '0');
    widest = std::max(widest, nox_string_measure(widget->style->font, sample.c_str()));
  }
  return widest;
}

void rux_scale_draw_value(RuxScale *scale) {
  ilvo_return_if_fail(scale != NULL);
  ilvo_return_if_fail(RUX_IS_SCALE (scale));
  // Only the orientation setup fills this operation, so a class without it draws no text.
  if (class_of(scale)->draw_value) class_of(scale)->draw_value(scale);
}
