// The progress: its adjustment, the label's format expansion and the
// off-screen pixmap that its subclass paints and exposures copy.
#include "ruxlib/widgets/scrolling/ruxprogress.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/object/ruxtypebuiltins.h"

namespace {

// Turns changes of an adjustment into repaints of a pixmap, and its value and bounds into label
// text. Setting a value goes to the adjustment, whose "value_changed" signal comes back through
// value_changed to the subclass's update. Realizing or allocating the widget rebuilds the pixmap
// and calls the subclass's paint, and exposures copy from the result. Changes to the label or the
// mode queue a resize while the widget is drawable. Initialization sets no adjustment, so one has
// to be set before the calls that read the value, bounds or text.
enum { ARG_0, ARG_ACTIVITY_MODE, ARG_SHOW_TEXT, ARG_TEXT_XALIGN, ARG_TEXT_YALIGN };

// Values closer than this count as equal.
constexpr ilvofloat EPSILON = 0.00001f;

// Saved in progress_class_init so that destroy and finalize can chain to the widget class.
RuxWidgetClass *parent_class = nullptr;

RuxProgress *as_progress(ilvopointer object) { return static_cast<RuxProgress *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
// Goes through the object's own class pointer, so that paint, update and act_mode_enter reach the
// subclass's functions.
RuxProgressClass *class_of(RuxProgress *progress) {
  return reinterpret_cast<RuxProgressClass *>(RUX_OBJECT(progress)->klass);
}

void queue_resize_if_drawable(RuxProgress *progress) {
  if (RUX_WIDGET_DRAWABLE(as_widget(progress))) rux_widget_queue_resize(as_widget(progress));
}

// Maps a value linearly onto the bounds: 75 between 50 and 150 gives 25 / 100 = 0.25. Equal bounds
// give 0 instead of a division by zero. The result is not clamped, so a value outside the bounds
// gives a fraction outside 0 to 1.
ilvofloat fraction_of(RuxAdjustment *adj, ilvofloat value) {
  if (adj->upper == adj->lower) return 0;
  return (value - adj->lower) / (adj->upper - adj->lower);
}

void append_number(std::string &out, ilvodouble number, int decimals) {
  char buffer[64];
  // The number is rounded to the given decimals, and snprintf cuts it at 63 characters rather than
  // overrun the buffer.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
  out += buffer;
}

// The format with its directives expanded; the result grows as far as
// the format asks.
ilvochar *build_string(RuxProgress *progress, ilvofloat value, ilvofloat fraction) {
  std::string out;
  RuxAdjustment *adj = progress->adjustment;
  // A null format yields an empty string, not a null result.
  for (const ilvochar *p = progress->format; p && *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    int decimals = 0;
    // Moves onto the digit, so that p[1] is the directive letter with or without one. For "%1p"
    // and a fraction of 0.425, decimals becomes 1 and the output is "42.5". A digit from 3 up is
    // not taken as a precision and falls to the default case, so "%3p" comes out as "3p".
    if (p[1] >= '0' && p[1] <= '2') decimals = *++p - '0';
    // Ends the whole loop when the format stops after "%" or "%2"; the unfinished directive is
    // dropped, and the step to the next character can't pass the terminator.
    if (!p[1]) break;
    switch (*++p) {
      case '%': out += '%'; break;
      case 'p':
      case 'P': append_number(out, fraction * 100.0, decimals); break;
      case 'v':
      case 'V': append_number(out, value, decimals); break;
      case 'l':
      case 'L': append_number(out, adj->lower, decimals); break;
      case 'u':
      case 'U': append_number(out, adj->upper, decimals); break;
      // An unknown directive keeps its character and loses the percent sign.
      default: out += *p; break;
    }
  }
  return ilvo_strdup(out.c_str());
}

// Connected with the progress as its data, so each emission by the adjustment leads to the update
// of that one widget.
void value_changed(RuxAdjustment *, ilvopointer data) {
  RuxProgress *progress = as_progress(data);
  class_of(progress)->update(progress);
}

// Replaces the pixmap with one of the current allocation and has the subclass fill it. It needs
// the widget's window, so before realization it does nothing; progress_realize calls it again once
// the window exists.
void create_pixmap(RuxProgress *progress) {
  RuxWidget *widget = as_widget(progress);
  if (!RUX_WIDGET_REALIZED(widget)) return;
  if (progress->offscreen_pixmap) nox_pixmap_unref(progress->offscreen_pixmap);
  // Cleared because the next step may create nothing: with a zero width or height the pointer
  // would otherwise still name the released pixmap.
  progress->offscreen_pixmap = nullptr;
  if (widget->allocation.width && widget->allocation.height)
    progress->offscreen_pixmap = nox_pixmap_new(widget->window, widget->allocation.width,
                                                widget->allocation.height, -1);
  // Runs even when no pixmap was made, so a subclass's paint must expect a null offscreen_pixmap.
  class_of(progress)->paint(progress);
}

void progress_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxProgress *progress = as_progress(object);
  switch (arg_id) {
    case ARG_ACTIVITY_MODE: rux_progress_set_activity_mode(progress, RUX_VALUE_BOOL(*arg)); break;
    case ARG_SHOW_TEXT: rux_progress_set_show_text(progress, RUX_VALUE_BOOL(*arg)); break;
    case ARG_TEXT_XALIGN:
      // The setter takes both alignments, so the current value of the other axis is passed back to
      // leave it unchanged. Its 0 to 1 range check applies here too.
      rux_progress_set_text_alignment(progress, RUX_VALUE_FLOAT(*arg), progress->text_yalign);
      break;
    case ARG_TEXT_YALIGN:
      rux_progress_set_text_alignment(progress, progress->text_xalign, RUX_VALUE_FLOAT(*arg));
      break;
    default: break;
  }
}

void progress_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxProgress *progress = as_progress(object);
  switch (arg_id) {
    case ARG_ACTIVITY_MODE: RUX_VALUE_BOOL(*arg) = progress->activity_mode; break;
    case ARG_SHOW_TEXT: RUX_VALUE_BOOL(*arg) = progress->show_text; break;
    case ARG_TEXT_XALIGN: RUX_VALUE_FLOAT(*arg) = progress->text_xalign; break;
    case ARG_TEXT_YALIGN: RUX_VALUE_FLOAT(*arg) = progress->text_yalign; break;
    // An unknown id is reported through the argument's type, as there is no return value to carry
    // it.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

void progress_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (object));
  RuxProgress *progress = as_progress(object);
  // Stops the adjustment's signals from reaching a destroyed widget. The reference itself is kept
  // until progress_finalize.
  if (progress->adjustment)
    rux_signal_disconnect_by_data(as_object(progress->adjustment), progress);
  RUX_OBJECT_CLASS(parent_class)->destroy(object);
}

void progress_finalize(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (object));
  RuxProgress *progress = as_progress(object);
  if (progress->adjustment) rux_object_unref(as_object(progress->adjustment));
  if (progress->offscreen_pixmap) nox_pixmap_unref(progress->offscreen_pixmap);
  ilvo_free(progress->format);
  progress->adjustment = nullptr;
  progress->offscreen_pixmap = nullptr;
  progress->format = nullptr;
  // The parent runs last, after this class has released what it owns and is done with its own
  // fields.
  RUX_OBJECT_CLASS(parent_class)->finalize(object);
}

void progress_realize(RuxWidget *widget) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (widget));
  // create_pixmap returns early without this flag, so it must be set before the call at the end.
  RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
  NoxWindowAttr attributes = {};
  attributes.window_type = NOX_WINDOW_CHILD;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = ilvoint16(widget->allocation.width);
  attributes.height = ilvoint16(widget->allocation.height);
  attributes.visual = rux_widget_get_visual(widget);
  attributes.colormap = rux_widget_get_colormap(widget);
  // Exposure events are added to whatever the widget already asks for, since progress_expose does
  // the copying to the window.
  attributes.event_mask = rux_widget_get_events(widget) | NOX_EXPOSURE_MASK;
  widget->window = nox_window_new(rux_widget_get_parent_window(widget), &attributes,
                                  NOX_WA_X | NOX_WA_Y | NOX_WA_VISUAL | NOX_WA_COLORMAP);
  nox_window_set_user_data(widget->window, widget);
  widget->style = rux_style_attach(widget->style, widget->window);
  rux_style_set_background(widget->style, widget->window, RUX_STATE_ACTIVE);
  create_pixmap(as_progress(widget));
}

void progress_size_allocate(RuxWidget *widget, RuxAllocation *allocation) {
  ilvo_return_if_fail(widget != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (widget));
  ilvo_return_if_fail(allocation != NULL);
  // Stored even before realization, because progress_realize takes the window's position and size
  // from it.
  widget->allocation = *allocation;
  if (!RUX_WIDGET_REALIZED(widget)) return;
  nox_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                         allocation->height);
  // The pixmap has to match the new size, so it is rebuilt and repainted on each allocation of a
  // realized widget, even if only the position changed.
  create_pixmap(as_progress(widget));
}

ilvoint progress_expose(RuxWidget *widget, NoxEventExpose *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_PROGRESS (widget), FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  RuxProgress *progress = as_progress(widget);
  if (RUX_WIDGET_DRAWABLE(widget) && progress->offscreen_pixmap) {
    const NoxRectangle &a = event->area;
    // The pixmap has the window's size and origin, so the source and destination coordinates are
    // the same and only the exposed area is copied.
    nox_draw_pixmap(widget->window, widget->style->black_gc, progress->offscreen_pixmap, a.x,
                    a.y, a.x, a.y, a.width, a.height);
  }
  return FALSE;
}

void progress_class_init(ilvopointer klass) {
  // One class pointer is viewed both ways: the object class part and the widget class part start
  // at the same address. The paint, update and act_mode_enter slots are left for the subclass to
  // fill.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  parent_class = static_cast<RuxWidgetClass *>(rux_type_class(RUX_TYPE_WIDGET));
  rux_object_add_arg_type("RuxProgress::activity_mode", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_ACTIVITY_MODE);
  rux_object_add_arg_type("RuxProgress::show_text", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_SHOW_TEXT);
  rux_object_add_arg_type("RuxProgress::text_xalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE,
                          ARG_TEXT_XALIGN);
  rux_object_add_arg_type("RuxProgress::text_yalign", RUX_TYPE_FLOAT, RUX_ARG_READWRITE,
                          ARG_TEXT_YALIGN);
  object_class->set_arg = progress_set_arg;
  object_class->get_arg = progress_get_arg;
  object_class->destroy = progress_destroy;
  object_class->finalize = progress_finalize;
  widget_class->realize = progress_realize;
  widget_class->size_allocate = progress_size_allocate;
  widget_class->expose_event = progress_expose;
}

void progress_init(ilvopointer object, ilvopointer) {
  RuxProgress *progress = as_progress(object);
  // A heap copy rather than the literal, because the format setter and the finalizer free this
  // pointer. With a fraction of 0.42 it expands to "42 %".
  progress->format = ilvo_strdup("%P %%");
  progress->text_xalign = 0.5f;
  progress->text_yalign = 0.5f;
}

}  // namespace

RuxType rux_progress_get_type(void) {
  static RuxType progress_type = 0;
  // The type is registered on the first call; later calls return the stored id.
  if (!progress_type) {
    RuxTypeInfo info = {};
    info.type_name = "RuxProgress";
    info.object_size = sizeof(RuxProgress);
    info.class_size = sizeof(RuxProgressClass);
    info.class_init_func = progress_class_init;
    info.object_init_func = progress_init;
    progress_type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return progress_type;
}

void rux_progress_set_adjustment(RuxProgress *progress, RuxAdjustment *adjustment) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  if (adjustment) {
    ilvo_return_if_fail(RUX_IS_ADJUSTMENT (adjustment));
  } else {
    // A null argument always makes a fresh adjustment, so it replaces the present one rather than
    // keeping it.
    adjustment = reinterpret_cast<RuxAdjustment *>(rux_adjustment_new(0, 0, 100, 0, 0, 0));
  }
  // Setting the same adjustment again must stop here: the release below could otherwise drop its
  // last reference before a new one is taken, and the signal handling would be redone for nothing.
  if (progress->adjustment == adjustment) return;
  if (progress->adjustment) {
    // The old adjustment may live on with other owners, so its handler is removed before the
    // reference is given up.
    rux_signal_disconnect_by_data(as_object(progress->adjustment), progress);
    rux_object_unref(as_object(progress->adjustment));
  }
  progress->adjustment = adjustment;
  // The reference is taken before the sink, so the widget holds one of its own afterwards;
  // progress_finalize or the next replacement gives it back.
  rux_object_ref(as_object(adjustment));
  rux_object_sink(as_object(adjustment));
  rux_signal_connect(as_object(adjustment), "value_changed", RUX_SIGNAL_FUNC(value_changed),
                     progress);
}

void rux_progress_configure(RuxProgress *progress, ilvofloat value, ilvofloat min,
                            ilvofloat max) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  ilvo_return_if_fail(min <= max);
  ilvo_return_if_fail(value >= min && value <= max);
  RuxAdjustment *adj = progress->adjustment;
  // Must be worked out before the fields are overwritten, as it compares the old bounds with the
  // new.
  bool bounds_changed =
      std::fabs(adj->lower - min) > EPSILON || std::fabs(adj->upper - max) > EPSILON;
  adj->value = value;
  adj->lower = min;
  adj->upper = max;
  // Emitted even if the value stayed the same, because new bounds alone move the fraction: 50 goes
  // from 0.5 to 0.25 when 0 to 100 becomes 0 to 200. All three fields are written first, so
  // handlers see a consistent range.
  rux_adjustment_value_changed(adj);
  if (bounds_changed) rux_adjustment_changed(adj);
}

void rux_progress_set_percentage(RuxProgress *progress, ilvofloat percentage) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  ilvo_return_if_fail(percentage >= 0 && percentage <= 1.0);
  RuxAdjustment *adj = progress->adjustment;
  // The inverse of fraction_of: 0.25 between 50 and 150 sets the value 75.
  rux_progress_set_value(progress, adj->lower + percentage * (adj->upper - adj->lower));
}

ilvofloat rux_progress_get_current_percentage(RuxProgress *progress) {
  ilvo_return_val_if_fail(progress != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_PROGRESS (progress), 0);
  return fraction_of(progress->adjustment, progress->adjustment->value);
}

ilvofloat rux_progress_get_percentage_from_value(RuxProgress *progress, ilvofloat value) {
  ilvo_return_val_if_fail(progress != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_PROGRESS (progress), 0);
  RuxAdjustment *adj = progress->adjustment;
  // Both sides give 0, so a value above the upper bound reads as 0 and not as 1.
  if (value < adj->lower || value > adj->upper) return 0;
  return fraction_of(adj, value);
}

void rux_progress_set_value(RuxProgress *progress, ilvofloat value) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  // A change within EPSILON is dropped, which spares an emission and the update that follows it.
  if (std::fabs(progress->adjustment->value - value) > EPSILON)
    rux_adjustment_set_value(progress->adjustment, value);
}

ilvofloat rux_progress_get_value(RuxProgress *progress) {
  ilvo_return_val_if_fail(progress != NULL, 0);
  ilvo_return_val_if_fail(RUX_IS_PROGRESS (progress), 0);
  return progress->adjustment->value;
}

void rux_progress_set_show_text(RuxProgress *progress, ilvoboolean show_text) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  // Reduced to 0 or 1 because the field is a single bit: a true value of 2 stored directly would
  // become 0.
  ilvouint normal = show_text != FALSE;
  if (progress->show_text == normal) return;
  progress->show_text = normal;
  queue_resize_if_drawable(progress);
}

void rux_progress_set_text_alignment(RuxProgress *progress, ilvofloat x_align,
                                     ilvofloat y_align) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  ilvo_return_if_fail(x_align >= 0.0 && x_align <= 1.0);
  ilvo_return_if_fail(y_align >= 0.0 && y_align <= 1.0);
  // Exact comparison is enough here, since it only detects the same values being set again.
  if (progress->text_xalign == x_align && progress->text_yalign == y_align) return;
  progress->text_xalign = x_align;
  progress->text_yalign = y_align;
  queue_resize_if_drawable(progress);
}

void rux_progress_set_format_string(RuxProgress *progress, const ilvochar *format) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  // A null format leaves the current one in place.
  if (!format) return;
  ilvo_free(progress->format);
  progress->format = ilvo_strdup(format);
  queue_resize_if_drawable(progress);
}

ilvochar *rux_progress_get_current_text(RuxProgress *progress) {
  ilvo_return_val_if_fail(progress != NULL, nullptr);
  ilvo_return_val_if_fail(RUX_IS_PROGRESS (progress), nullptr);
  return build_string(progress, progress->adjustment->value,
                      rux_progress_get_current_percentage(progress));
}

ilvochar *rux_progress_get_text_from_value(RuxProgress *progress, ilvofloat value) {
  ilvo_return_val_if_fail(progress != NULL, nullptr);
  ilvo_return_val_if_fail(RUX_IS_PROGRESS (progress), nullptr);
  // Outside the bounds the two parts differ: for 150 between 0 and 100, "%v" prints 150 while "%p"
  // prints 0.
  return build_string(progress, value, rux_progress_get_percentage_from_value(progress, value));
}

void rux_progress_set_activity_mode(RuxProgress *progress, ilvoboolean activity_mode) {
  ilvo_return_if_fail(progress != NULL);
  ilvo_return_if_fail(RUX_IS_PROGRESS (progress));
  ilvouint normal = activity_mode != 0;
  if (progress->activity_mode == normal) return;
  progress->activity_mode = normal;
  // The hook runs only when the mode is turned on, and after the field is set, so the subclass
  // already sees the new mode. Turning it off just queues the resize.
  if (normal) class_of(progress)->act_mode_enter(progress);
  queue_resize_if_drawable(progress);
}
