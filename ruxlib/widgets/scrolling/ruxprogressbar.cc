// The progress bar: its size, the painting of the trough, the bar, the
// blocks, the activity block and the text, and the activity block's
// movement.
#include "ruxlib/widgets/scrolling/ruxprogressbar.h"

#include <algorithm>
#include <cstring>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Draws a progress bar into the offscreen pixmap of its base object and keeps the state that the
// drawing needs. An update first moves the activity block or works out the last filled discrete
// block, then repaints the pixmap and queues a draw. The painter lays down the trough first and
// puts the bar, the blocks or the activity block on it, with the text on top. Entering activity
// mode sets the start place and direction from which later updates move the block. The property
// handlers go through the public setters, which check their input and ask for a new size where the
// change can affect it.
enum {
  ARG_0,
  ARG_ADJUSTMENT,
  ARG_ORIENTATION,
  ARG_BAR_STYLE,
  ARG_ACTIVITY_STEP,
  ARG_ACTIVITY_BLOCKS,
  ARG_DISCRETE_BLOCKS
};

// The request without text: horizontal, then vertical.
constexpr ilvoint HORIZONTAL_WIDTH = 150, HORIZONTAL_HEIGHT = 20;
constexpr ilvoint VERTICAL_WIDTH = 22, VERTICAL_HEIGHT = 80;
// Room around the text inside the frame.
constexpr ilvoint TEXT_PADDING = 7;

RuxProgressBar *as_pbar(ilvopointer object) { return static_cast<RuxProgressBar *>(object); }
RuxProgress *as_progress(ilvopointer object) { return static_cast<RuxProgress *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
ilvoint xthickness(RuxWidget *widget) { return widget->style->klass->xthickness; }
ilvoint ythickness(RuxWidget *widget) { return widget->style->klass->ythickness; }

// Every orientation other than the two horizontal ones counts as vertical, so both size and
// movement fall back to the height for an unknown value.
bool horizontal(RuxProgressBar *pbar) {
  return pbar->orientation == RUX_PROGRESS_LEFT_TO_RIGHT ||
         pbar->orientation == RUX_PROGRESS_RIGHT_TO_LEFT;
}

// A bar that is not drawable gets only its field changed; the size request reads the fields afresh
// whenever it runs.
void queue_resize_if_drawable(RuxProgressBar *pbar) {
  if (RUX_WIDGET_DRAWABLE(as_widget(pbar))) rux_widget_queue_resize(as_widget(pbar));
}

// The activity block's length along the bar.
ilvoint activity_size(RuxProgressBar *pbar) {
  // The length is the whole allocation, frame included, and is worked out anew on each call, so a
  // resize or a new block count needs no stored size to be refreshed. A bar 150 wide with 5 blocks
  // gives 150 / 5 = 30. The inner maximum keeps a count of zero from dividing by zero, the outer
  // one keeps the block at least 2 pixels long.
  const RuxAllocation &a = as_widget(pbar)->allocation;
  ilvoint length = horizontal(pbar) ? a.width : a.height;
  return std::max<ilvoint>(length / ilvoint(std::max(pbar->activity_blocks, 1u)), 2);
}

// Values go through the public setters, so a property is held to the same checks as a direct call:
// a discrete block count of 1, for instance, is refused and the old count stays.
void pbar_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxProgressBar *pbar = as_pbar(object);
  switch (arg_id) {
    case ARG_ADJUSTMENT:
      rux_progress_set_adjustment(as_progress(pbar),
                                  reinterpret_cast<RuxAdjustment *>(RUX_VALUE_OBJECT(*arg)));
      break;
    case ARG_ORIENTATION:
      rux_progress_bar_set_orientation(pbar, RuxProgressBarOrientation(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_BAR_STYLE:
      rux_progress_bar_set_bar_style(pbar, RuxProgressBarStyle(RUX_VALUE_ENUM(*arg)));
      break;
    case ARG_ACTIVITY_STEP: rux_progress_bar_set_activity_step(pbar, RUX_VALUE_UINT(*arg)); break;
    case ARG_ACTIVITY_BLOCKS:
      rux_progress_bar_set_activity_blocks(pbar, RUX_VALUE_UINT(*arg));
      break;
    case ARG_DISCRETE_BLOCKS:
      rux_progress_bar_set_discrete_blocks(pbar, RUX_VALUE_UINT(*arg));
      break;
    default: break;
  }
}

void pbar_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxProgressBar *pbar = as_pbar(object);
  switch (arg_id) {
    case ARG_ADJUSTMENT:
      // The pointer is handed out as it is, with no reference added here.
      RUX_VALUE_OBJECT(*arg) = reinterpret_cast<RuxObject *>(pbar->progress.adjustment);
      break;
    case ARG_ORIENTATION: RUX_VALUE_ENUM(*arg) = pbar->orientation; break;
    case ARG_BAR_STYLE: RUX_VALUE_ENUM(*arg) = pbar->bar_style; break;
    case ARG_ACTIVITY_STEP: RUX_VALUE_UINT(*arg) = pbar->activity_step; break;
    case ARG_ACTIVITY_BLOCKS: RUX_VALUE_UINT(*arg) = pbar->activity_blocks; break;
    case ARG_DISCRETE_BLOCKS: RUX_VALUE_UINT(*arg) = pbar->discrete_blocks; break;
    // An unknown id marks the argument invalid, so the caller can tell that no value was stored.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// Starts from the fixed size for the orientation and lets the text only enlarge it, never shrink
// it.
void pbar_size_request(RuxWidget *widget, RuxRequisition *requisition) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (widget));
  ilvo_return_if_fail(requisition != NULL);
  RuxProgressBar *pbar = as_pbar(widget);
  RuxProgress *progress = as_progress(widget);
  bool across = horizontal(pbar);
  ilvoint width = across ? HORIZONTAL_WIDTH : VERTICAL_WIDTH;
  ilvoint height = across ? HORIZONTAL_HEIGHT : VERTICAL_HEIGHT;
  // The discrete style is left out because pbar_paint shows text over a continuous bar only. The
  // text is measured for the upper bound and not for the current value, so the request stays the
  // same while the bar fills. A text 160 wide in a frame 2 thick asks for 160 + 4 + 7 = 171, which
  // beats the default of 150.
  if (progress->show_text && pbar->bar_style != RUX_PROGRESS_DISCRETE) {
    ilvochar *text = rux_progress_get_text_from_value(progress, progress->adjustment->upper);
    NoxFont *font = widget->style->font;
    width = std::max(width, nox_string_width(font, text) + 2 * xthickness(widget) + TEXT_PADDING);
    height =
        std::max(height, nox_string_height(font, text) + 2 * ythickness(widget) + TEXT_PADDING);
    // The text was made for this call and belongs to it, so it must be freed on this path.
    ilvo_free(text);
  }
  requisition->width = ilvoint16(width);
  requisition->height = ilvoint16(height);
}

// The continuous bar, the discrete blocks and the activity block all come through here, so they
// share one look: raised, against the sunken trough.
void paint_bar(RuxWidget *widget, NoxPixmap *pixmap, ilvoint x, ilvoint y, ilvoint w, ilvoint h) {
  rux_paint_box(widget->style, pixmap, RUX_STATE_PRELIGHT, RUX_SHADOW_OUT, nullptr, widget, "bar",
                x, y, w, h);
}

void paint_text(RuxProgressBar *pbar, NoxPixmap *pixmap) {
  RuxWidget *widget = as_widget(pbar);
  RuxProgress *progress = as_progress(pbar);
  const RuxAllocation &a = widget->allocation;
  ilvoint tx = xthickness(widget), ty = ythickness(widget);
  NoxFont *font = widget->style->font;
  ilvochar *text = rux_progress_get_current_text(progress);
  ilvoint tw = nox_string_width(font, text), th = nox_string_height(font, text);
  // The alignment shares out the room left beside the text. With a width of 150, a frame of 2 and
  // a text 40 wide, the free room is 103, and an alignment of 0.5 gives 51.5 + 3, cut to 54.
  ilvoint x = ilvoint(progress->text_xalign * (a.width - 2 * tx - tw - 3) + tx + 1);
  // The text is drawn from its baseline, not from its top, hence the font's ascent in the sum.
  ilvoint y = ilvoint(progress->text_yalign * (a.height - 2 * ty - th - 3) + font->ascent + 1);
  NoxGC *gc = widget->style->fg_gc[widget->state];
  // The sizes are held at zero before they become unsigned: a width of 4 with a frame of 2 would
  // give -3, which turns into 65533 in 16 bits and would clip nothing.
  NoxRectangle clip = {ilvoint16(tx + 1), ilvoint16(ty + 1),
                       ilvouint16(std::max(a.width - 2 * tx - 3, 0)),
                       ilvouint16(std::max(a.height - 2 * ty - 3, 0))};
  nox_gc_set_clip_rectangle(gc, &clip);
  nox_draw_text(pixmap, font, gc, x, y, text, ilvoint(std::strlen(text)));
  // The graphics context belongs to the style and is used by other drawing too, so the clip must
  // be lifted again or it would cut that drawing as well.
  nox_gc_set_clip_rectangle(gc, nullptr);
  ilvo_free(text);
}

void pbar_paint(RuxProgress *progress) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (progress));
  NoxPixmap *pixmap = progress->offscreen_pixmap;
  // Without a pixmap there is nothing to paint into, and the call does nothing.
  if (!pixmap) return;
  RuxProgressBar *pbar = as_pbar(progress);
  RuxWidget *widget = as_widget(progress);
  const RuxAllocation &a = widget->allocation;
  ilvoint tx = xthickness(widget), ty = ythickness(widget);
  bool across = horizontal(pbar);
  ilvoint space = across ? a.width - 2 * tx : a.height - 2 * ty;
  ilvoint inner_w = a.width - 2 * tx, inner_h = a.height - 2 * ty;

  // The trough covers the whole pixmap and so wipes the previous picture; it has to come before
  // everything else.
  rux_paint_box(widget->style, pixmap, RUX_STATE_NORMAL, RUX_SHADOW_IN, nullptr, widget,
                "trough", 0, 0, a.width, a.height);
  if (progress->activity_mode) {
    ilvoint size = activity_size(pbar);
    if (across)
      paint_bar(widget, pixmap, pbar->activity_pos, ty, size, inner_h);
    else
      paint_bar(widget, pixmap, tx, pbar->activity_pos, inner_w, size);
    // Activity mode ends here, so neither the percentage nor the text is shown in it.
    return;
  }
  // The fraction is taken of the length inside the frame and cut to whole pixels: 0.5 of 146 gives
  // 73. A result of zero draws no bar at all.
  ilvoint amount = ilvoint(rux_progress_get_current_percentage(progress) * space);
  if (amount > 0 && pbar->bar_style == RUX_PROGRESS_CONTINUOUS) {
    // Each direction holds one end of the bar to the inner edge of the frame. From right to left,
    // with a width of 150, a frame of 2 and an amount of 73, the bar starts at 150 - 2 - 73 = 75
    // and ends at 148.
    switch (pbar->orientation) {
      case RUX_PROGRESS_LEFT_TO_RIGHT: paint_bar(widget, pixmap, tx, ty, amount, inner_h); break;
      case RUX_PROGRESS_RIGHT_TO_LEFT:
        paint_bar(widget, pixmap, a.width - tx - amount, ty, amount, inner_h);
        break;
      case RUX_PROGRESS_BOTTOM_TO_TOP:
        paint_bar(widget, pixmap, tx, a.height - ty - amount, inner_w, amount);
        break;
      default: paint_bar(widget, pixmap, tx, ty, inner_w, amount); break;
    }
  } else if (amount > 0) {
    ilvouint blocks = pbar->discrete_blocks, uspace = ilvouint(std::max(space, 0));
    bool reversed = pbar->orientation == RUX_PROGRESS_RIGHT_TO_LEFT ||
                    pbar->orientation == RUX_PROGRESS_BOTTOM_TO_TOP;
    // A current block of -1 draws nothing. The test against the count is needed because the count
    // can be lowered while the current block still holds the number from the last update.
    for (ilvoint i = 0; i <= pbar->current_block && ilvouint(i) < blocks; ++i) {
      // Both edges are computed from the block's index instead of adding up a fixed width, so the
      // rounding is spread out and the last block ends exactly at the frame. With a space of 146
      // and 10 blocks, block 1 runs from 14 to 29 and block 9 from 131 to 146.
      ilvoint start = ilvoint(uspace * ilvouint(i) / blocks);
      ilvoint length = ilvoint(uspace * ilvouint(i + 1) / blocks) - start;
      if (across)
        paint_bar(widget, pixmap, reversed ? a.width - tx - start - length : tx + start, ty,
                  length, inner_h);
      else
        paint_bar(widget, pixmap, tx, reversed ? a.height - ty - start - length : ty + start,
                  inner_w, length);
    }
  }
  // The text comes last, or the bar would cover it.
  if (progress->show_text && pbar->bar_style == RUX_PROGRESS_CONTINUOUS) paint_text(pbar, pixmap);
}

void pbar_real_update(RuxProgress *progress) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (progress));
  RuxProgressBar *pbar = as_pbar(progress);
  RuxWidget *widget = as_widget(progress);
  if (progress->activity_mode) {
    const RuxAllocation &a = widget->allocation;
    bool across = horizontal(pbar);
    ilvoint size = activity_size(pbar);
    // The limits are the inner edges of the frame along the direction of movement.
    ilvoint near_limit = across ? xthickness(widget) : ythickness(widget);
    ilvoint far_limit = across ? a.width - xthickness(widget) : a.height - ythickness(widget);
    if (!pbar->activity_backward) {
      pbar->activity_pos += ilvoint(pbar->activity_step);
      // The block is set flush with the edge it passed, then turns. With a far limit of 148, a
      // size of 30 and a step of 3, a block at 116 moves to 119, where its end at 149 is too far;
      // it is put back to 118.
      if (ilvouint(pbar->activity_pos + size) >= ilvouint(far_limit)) {
        pbar->activity_pos = far_limit - size;
        pbar->activity_backward = TRUE;
      }
    } else {
      pbar->activity_pos -= ilvoint(pbar->activity_step);
      if (pbar->activity_pos <= near_limit) {
        pbar->activity_pos = near_limit;
        pbar->activity_backward = FALSE;
      }
    }
  } else if (pbar->bar_style == RUX_PROGRESS_DISCRETE) {
    ilvofloat fraction = rux_progress_get_current_percentage(progress);
    // The fraction is turned into the index of the last full block: 0.35 of 10 blocks is 3.5, cut
    // to 3, so the index is 2. A fraction of 0 gives -1, no block.
    ilvoint block = ilvoint(fraction * ilvofloat(pbar->discrete_blocks)) - 1;
    // Value changes that stay within the same block cost no painting.
    if (block == pbar->current_block) return;
    pbar->current_block = block;
  }
  // The pixmap must hold the new picture before the draw is queued.
  pbar_paint(progress);
  rux_widget_queue_draw(widget);
}

void pbar_act_mode_enter(RuxProgress *progress) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (progress));
  RuxProgressBar *pbar = as_pbar(progress);
  RuxWidget *widget = as_widget(progress);
  const RuxAllocation &a = widget->allocation;
  ilvoint tx = xthickness(widget), ty = ythickness(widget);
  // Only position and direction are set here, nothing is painted. The block sets out in the
  // direction in which the bar would fill, so the two reversed orientations begin by moving
  // backward.
  switch (pbar->orientation) {
    case RUX_PROGRESS_LEFT_TO_RIGHT:
      pbar->activity_pos = tx;
      pbar->activity_backward = FALSE;
      break;
    case RUX_PROGRESS_RIGHT_TO_LEFT:
      pbar->activity_pos = a.width - tx - (a.height - 2 * ty);
      pbar->activity_backward = TRUE;
      break;
    case RUX_PROGRESS_TOP_TO_BOTTOM:
      pbar->activity_pos = ty;
      pbar->activity_backward = FALSE;
      break;
    default:
      pbar->activity_pos = a.height - ty - (a.width - 2 * tx);
      pbar->activity_backward = TRUE;
      break;
  }
}

// One class record is filled through three views of it, one for each level of the class chain
// whose operations are replaced.
void pbar_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *progress_class = static_cast<RuxProgressClass *>(klass);
  rux_object_add_arg_type("RuxProgressBar::adjustment", RUX_TYPE_ADJUSTMENT,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, ARG_ADJUSTMENT);
  rux_object_add_arg_type("RuxProgressBar::orientation", RUX_TYPE_PROGRESS_BAR_ORIENTATION,
                          RUX_ARG_READWRITE, ARG_ORIENTATION);
  rux_object_add_arg_type("RuxProgressBar::bar_style", RUX_TYPE_PROGRESS_BAR_STYLE,
                          RUX_ARG_READWRITE, ARG_BAR_STYLE);
  rux_object_add_arg_type("RuxProgressBar::activity_step", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_ACTIVITY_STEP);
  rux_object_add_arg_type("RuxProgressBar::activity_blocks", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_ACTIVITY_BLOCKS);
  rux_object_add_arg_type("RuxProgressBar::discrete_blocks", RUX_TYPE_UINT, RUX_ARG_READWRITE,
                          ARG_DISCRETE_BLOCKS);
  object_class->set_arg = pbar_set_arg;
  object_class->get_arg = pbar_get_arg;
  widget_class->size_request = pbar_size_request;
  progress_class->paint = pbar_paint;
  progress_class->update = pbar_real_update;
  progress_class->act_mode_enter = pbar_act_mode_enter;
}

void pbar_init(ilvopointer object, ilvopointer) {
  RuxProgressBar *pbar = as_pbar(object);
  pbar->bar_style = RUX_PROGRESS_CONTINUOUS;
  pbar->orientation = RUX_PROGRESS_LEFT_TO_RIGHT;
  pbar->discrete_blocks = 10;
  // This matches what pbar_real_update computes for an empty bar, so a first update at 0 finds
  // nothing to repaint.
  pbar->current_block = -1;
  pbar->activity_step = 3;
  pbar->activity_blocks = 5;
  pbar->activity_backward = TRUE;
}

}  // namespace

// The type is registered on the first call and its id kept, so later calls return the same one.
RuxType rux_progress_bar_get_type(void) {
  static RuxType pbar_type = 0;
  if (!pbar_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxProgressBar";
    info.object_size = sizeof(RuxProgressBar);
    info.class_size = sizeof(RuxProgressBarClass);
    info.class_init_func = pbar_class_init;
    info.object_init_func = pbar_init;
    pbar_type = rux_type_unique(RUX_TYPE_PROGRESS, &info);
  }
  return pbar_type;
}

RuxWidget *rux_progress_bar_new(void) { return rux_widget_new(rux_progress_bar_get_type(), NULL); }

RuxWidget *rux_progress_bar_new_with_adjustment(RuxAdjustment *adjustment) {
  ilvo_return_val_if_fail(adjustment != NULL, nullptr);
  ilvo_return_val_if_fail(RUX_IS_ADJUSTMENT (adjustment), nullptr);
  return rux_widget_new(rux_progress_bar_get_type(), "adjustment", adjustment, NULL);
}

// Only hands the percentage to the base object; no painting is done here.
void rux_progress_bar_update(RuxProgressBar *pbar, ilvofloat percentage) {
  ilvo_return_if_fail(pbar != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (pbar));
  rux_progress_set_percentage(as_progress(pbar), percentage);
}

void rux_progress_bar_set_orientation(RuxProgressBar *pbar,
                                      RuxProgressBarOrientation orientation) {
  ilvo_return_if_fail(pbar != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (pbar));
  if (pbar->orientation == orientation) return;
  pbar->orientation = orientation;
  // The default width and height depend on the orientation, so the old request no longer fits.
  queue_resize_if_drawable(pbar);
}

void rux_progress_bar_set_bar_style(RuxProgressBar *pbar, RuxProgressBarStyle style) {
  ilvo_return_if_fail(pbar != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (pbar));
  if (pbar->bar_style == style) return;
  pbar->bar_style = style;
  // Text counts toward the size in one style and not in the other, so the request may change.
  queue_resize_if_drawable(pbar);
}

void rux_progress_bar_set_discrete_blocks(RuxProgressBar *pbar, ilvouint blocks) {
  ilvo_return_if_fail(pbar != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (pbar));
  // The painter divides by this count, so zero must never get in; a count of 1 is refused as well,
  // and the old count is kept.
  ilvo_return_if_fail(blocks > 1);
  if (pbar->discrete_blocks == blocks) return;
  pbar->discrete_blocks = blocks;
  queue_resize_if_drawable(pbar);
}

void rux_progress_bar_set_activity_step(RuxProgressBar *pbar, ilvouint step) {
  ilvo_return_if_fail(pbar != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (pbar));
  // No repaint is needed: the new step is first used when the next update moves the block.
  pbar->activity_step = step;
}

void rux_progress_bar_set_activity_blocks(RuxProgressBar *pbar, ilvouint blocks) {
  ilvo_return_if_fail(pbar != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS_BAR (pbar));
  // A refused count leaves the old one in force. An accepted one shows at the next paint, which
  // derives the block's size from it.
  ilvo_return_if_fail(blocks > 1);
  pbar->activity_blocks = blocks;
}
