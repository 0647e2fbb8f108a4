// Tooltips: the per-widget records, the enter-delay-show cycle driven by
// the widgets' own events, and the pop-up window that shows one tip.
//
// Each record listens to its widget ("event" after the default handlers,
// "unmap", "unrealize", "destroy") with itself as the handler data, so
// that removing the record disconnects everything by that data.  The
// record of the widget under the pointer is the tooltips' active one; an
// enter makes it active and starts the delay timeout, which shows the tip
// if the widget is still drawable.  Any other event of the widget (a
// click, a key, the leave) drops it and hides the tip.
//
// Text layout: each paragraph is cut at blanks to a wrap width that the
// first line fixes (its own width, at most a quarter of the screen); a
// word that does not fit widens the wrap width for the lines after it.
#include "ruxlib/widgets/basic/ruxtooltips.h"

#include <string.h>

#include <algorithm>
#include <string>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include <noxlib/nox.h>
#include "ruxlib/core/ruxmain.h"
#include "ruxlib/core/ruxmainprivate.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/core/ruxwindow.h"
#include "ruxlib/object/ruxsignal.h"

namespace {

constexpr const char kDataKey[] = "_RuxTooltipsData";
constexpr ilvouint kDefaultDelay = 500;
// Room around the text: 4 pixels on each side.
constexpr ilvoint kPadding = 4;

RuxObjectClass *parent_class = nullptr;

RuxTooltips *as_tooltips(ilvopointer object) { return static_cast<RuxTooltips *>(object); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }

void tooltips_widget_hidden(RuxWidget *widget, ilvopointer data);

// Drops the active record, hiding its tip and cancelling its delay;
// with a widget, makes that widget's record active when it is drawable.
void set_active(RuxTooltips *tooltips, RuxWidget *widget) {
  if (tooltips->tip_window) rux_widget_hide(tooltips->tip_window);
  if (tooltips->timer_id) {
    rux_timeout_remove(tooltips->timer_id);
    tooltips->timer_id = 0;
  }
  tooltips->active_data = nullptr;
  if (!widget) return;
  for (IlvoList *link = tooltips->data_list; link; link = link->next) {
    auto *data = static_cast<RuxTooltipsData *>(link->data);
    if (data->widget == widget && RUX_WIDGET_DRAWABLE(widget)) {
      tooltips->active_data = data;
      break;
    }
  }
}

void free_lines(RuxTooltipsData *data) {
  for (IlvoList *link = data->lines; link; link = link->next) ilvo_free(link->data);
  ilvo_list_free(data->lines);
  data->lines = nullptr;
}

void set_font(RuxTooltipsData *data, NoxFont *font) {
  if (font) nox_font_ref(font);
  if (data->font) nox_font_unref(data->font);
  data->font = font;
}

// Lays the tip text out in the tip window's font (see the file comment).
void wrap_text(RuxTooltips *tooltips, RuxTooltipsData *data) {
  rux_tooltips_force_window(tooltips);
  free_lines(data);
  set_font(data, tooltips->tip_window->style->font);
  data->width = 0;
  if (!data->tip_text) return;
  NoxFont *font = data->font;
  ilvoint quarter_screen = nox_screen_width() / 4;
  ilvoint wrap_width = 0;
  const ilvochar *text = data->tip_text;
  while (*text) {
    std::string row(text, strcspn(text, "\n"));
    ilvoint row_width;
    for (;;) {
      row_width = nox_string_width(font, row.c_str());
      if (wrap_width == 0) wrap_width = std::min(row_width, quarter_screen);
      if (row_width <= wrap_width) break;
      if (row.find(' ') == std::string::npos) {
        wrap_width = row_width;
        break;
      }
      // Guess from the average character width where the row reaches
      // the wrap width, and cut at the blank there.
      ilvoint average = row_width / ilvoint(row.size());
      size_t guess = std::min(size_t(average ? wrap_width / average : wrap_width), row.size());
      size_t cut = row.find(' ', guess);
      if (cut == std::string::npos) cut = row.rfind(' ', guess);
      row.resize(cut);
    }
    data->width = std::max(data->width, row_width);
    data->lines = ilvo_list_append(data->lines, ilvo_strdup(row.c_str()));
    text += row.size();
    if (!*text) break;
    if (*text == '\n' && text[1]) data->lines = ilvo_list_append(data->lines, nullptr);
    text++;
  }
  data->width += 2 * kPadding;
}

struct LineMetrics {
  ilvoint gap;
  ilvoint step;
};

LineMetrics line_metrics(NoxFont *font) {
  ilvoint font_height = font->ascent + font->descent;
  ilvoint gap = std::max(font_height / 4, 2);
  return {gap, font_height + gap};
}

void show_tip(RuxTooltips *tooltips) {
  if (!tooltips->tip_window)
    rux_tooltips_force_window(tooltips);
  else if (RUX_WIDGET_VISIBLE(tooltips->tip_window))
    rux_widget_hide(tooltips->tip_window);
  RuxTooltipsData *data = tooltips->active_data;
  RuxWidget *widget = data->widget;
  RuxStyle *style = tooltips->tip_window->style;
  if (data->font != style->font) wrap_text(tooltips, data);
  LineMetrics metrics = line_metrics(style->font);
  ilvoint width = data->width;
  ilvoint height = 2 * kPadding - metrics.gap;
  for (IlvoList *link = data->lines; link; link = link->next)
    height += link->data ? metrics.step : metrics.step / 2;
  height = std::max(height, 2 * kPadding);

  ilvoint screen_width = nox_screen_width();
  ilvoint screen_height = nox_screen_height();
  ilvoint x = 0, y = 0;
  nox_window_get_pointer(nullptr, &x, nullptr, nullptr);
  x -= kPadding + width / 2;
  if (x + width > screen_width)
    x = screen_width - width;
  else if (x < 0)
    x = 0;
  nox_window_get_origin(widget->window, nullptr, &y);
  if (RUX_WIDGET_NO_WINDOW(widget)) y += widget->allocation.y;
  // Below the widget, unless the tip would pass the bottom of the screen.
  ilvoint widget_height = widget->allocation.height;
  if (y + height + widget_height + 4 > screen_height)
    y -= height + 4;
  else
    y += widget_height + 4;
  rux_widget_set_usize(tooltips->tip_window, width, height);
  rux_widget_popup(tooltips->tip_window, x, y);
}

// One-shot: its id is dead once it has run, so it is forgotten here and
// a later removal cannot hit another source.
ilvoint delay_expired(ilvopointer data) {
  RuxGlobalLock lock;
  RuxTooltips *tooltips = as_tooltips(data);
  tooltips->timer_id = 0;
  RuxTooltipsData *active = tooltips->active_data;
  if (active && RUX_WIDGET_VISIBLE(active->widget) && RUX_WIDGET_MAPPED(active->widget))
    show_tip(tooltips);
  return FALSE;
}

ilvoint paint_tip(RuxTooltips *tooltips, NoxEvent *, ilvopointer) {
  RuxTooltipsData *data = tooltips->active_data;
  if (!data) return FALSE;
  RuxWidget *window = tooltips->tip_window;
  RuxStyle *style = window->style;
  LineMetrics metrics = line_metrics(style->font);
  rux_paint_flat_box(style, window->window, RUX_STATE_NORMAL, RUX_SHADOW_OUT, nullptr, window,
                     "tooltip", 0, 0, -1, -1);
  ilvoint y = style->font->ascent + kPadding;
  for (IlvoList *link = data->lines; link; link = link->next) {
    if (link->data) {
      rux_paint_string(style, window->window, RUX_STATE_NORMAL, nullptr, window, "tooltip",
                       kPadding, y, static_cast<const ilvochar *>(link->data));
      y += metrics.step;
    } else {
      y += metrics.step / 2;
    }
  }
  return FALSE;
}

// Removes the widget's record; also the record's "destroy" handler.
void tooltips_widget_gone(RuxWidget *widget, ilvopointer data) {
  auto *record = static_cast<RuxTooltipsData *>(data);
  RuxTooltips *tooltips = record->tooltips;
  tooltips_widget_hidden(widget, record);
  tooltips->data_list = ilvo_list_remove(tooltips->data_list, record);
  ilvo_free(record->tip_text);
  ilvo_free(record->tip_private);
  free_lines(record);
  set_font(record, nullptr);
  rux_signal_disconnect_by_data(as_object(widget), record);
  rux_object_remove_data(as_object(widget), kDataKey);
  rux_widget_unref(widget);
  ilvo_free(record);
}

void tooltips_widget_hidden(RuxWidget *widget, ilvopointer data) {
  RuxTooltips *tooltips = static_cast<RuxTooltipsData *>(data)->tooltips;
  if (tooltips->active_data && tooltips->active_data->widget == widget)
    set_active(tooltips, nullptr);
}

ilvoint tooltips_widget_event(RuxWidget *widget, NoxEvent *event, ilvopointer data) {
  if ((event->type == NOX_ENTER_NOTIFY || event->type == NOX_LEAVE_NOTIFY) &&
      event->crossing.detail == NOX_NOTIFY_INFERIOR)
    return FALSE;
  if (rux_get_event_widget(event) != widget) return FALSE;
  RuxTooltips *tooltips = static_cast<RuxTooltipsData *>(data)->tooltips;
  switch (event->type) {
    case NOX_EXPOSE:
    case NOX_MOTION_NOTIFY: break;
    case NOX_ENTER_NOTIFY:
      if (tooltips->enabled &&
          (!tooltips->active_data || tooltips->active_data->widget != widget)) {
        set_active(tooltips, widget);
        tooltips->timer_id = rux_timeout_add(tooltips->delay, delay_expired, tooltips);
      }
      break;
    default: set_active(tooltips, nullptr); break;
  }
  return FALSE;
}

void tooltips_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_TOOLTIPS (object));
  RuxTooltips *tooltips = as_tooltips(object);
  if (tooltips->timer_id) {
    rux_timeout_remove(tooltips->timer_id);
    tooltips->timer_id = 0;
  }
  while (tooltips->data_list) {
    auto *record = static_cast<RuxTooltipsData *>(tooltips->data_list->data);
    tooltips_widget_gone(record->widget, record);
  }
  if (tooltips->tip_window) rux_widget_destroy(tooltips->tip_window);
  if (tooltips->gc) {
    nox_gc_unref(tooltips->gc);
    tooltips->gc = nullptr;
  }
  parent_class->destroy(object);
}

void tooltips_class_init(ilvopointer klass) {
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_DATA));
  static_cast<RuxObjectClass *>(klass)->destroy = tooltips_destroy;
}

void tooltips_init(ilvopointer object, ilvopointer) {
  RuxTooltips *tooltips = as_tooltips(object);
  tooltips->tip_window = nullptr;
  tooltips->active_data = nullptr;
  tooltips->data_list = nullptr;
  tooltips->gc = nullptr;
  tooltips->foreground = nullptr;
  tooltips->background = nullptr;
  tooltips->delay = kDefaultDelay;
  tooltips->enabled = TRUE;
  tooltips->timer_id = 0;
}

}  // namespace

RuxType rux_tooltips_get_type(void) {
  static RuxType tooltips_type = 0;
  if (!tooltips_type) {
    RuxTypeInfo tooltips_info = {};
    tooltips_info.type_name = "RuxTooltips";
    tooltips_info.object_size = sizeof(RuxTooltips);
    tooltips_info.class_size = sizeof(RuxTooltipsClass);
    tooltips_info.class_init_func = tooltips_class_init;
    tooltips_info.object_init_func = tooltips_init;
    tooltips_type = rux_type_unique(RUX_TYPE_DATA, &tooltips_info);
  }
  return tooltips_type;
}

RuxTooltips *rux_tooltips_new(void) {
  return as_tooltips(rux_type_new(rux_tooltips_get_type()));
}

void rux_tooltips_enable(RuxTooltips *tooltips) {
  ilvo_return_if_fail(tooltips != NULL);
  tooltips->enabled = TRUE;
}

void rux_tooltips_disable(RuxTooltips *tooltips) {
  ilvo_return_if_fail(tooltips != NULL);
  set_active(tooltips, nullptr);
  tooltips->enabled = FALSE;
}

void rux_tooltips_set_delay(RuxTooltips *tooltips, ilvouint delay) {
  ilvo_return_if_fail(tooltips != NULL);
  tooltips->delay = delay & 0x3fffffff;
}

void rux_tooltips_set_colors(RuxTooltips *tooltips, NoxColor *background, NoxColor *foreground) {
  ilvo_return_if_fail(tooltips != NULL);
  if (background) tooltips->background = background;
  if (foreground) tooltips->foreground = foreground;
}

RuxTooltipsData *rux_tooltips_data_get(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  return static_cast<RuxTooltipsData *>(rux_object_get_data(as_object(widget), kDataKey));
}

void rux_tooltips_set_tip(RuxTooltips *tooltips, RuxWidget *widget, const ilvochar *tip_text,
                          const ilvochar *tip_private) {
  ilvo_return_if_fail(RUX_IS_TOOLTIPS (tooltips));
  ilvo_return_if_fail(widget != NULL);
  if (RuxTooltipsData *old = rux_tooltips_data_get(widget)) tooltips_widget_gone(widget, old);
  if (!tip_text) return;
  RuxTooltipsData *data = ilvo_new0(RuxTooltipsData, 1);
  data->tooltips = tooltips;
  data->widget = widget;
  rux_widget_ref(widget);
  data->tip_text = ilvo_strdup(tip_text);
  data->tip_private = ilvo_strdup(tip_private);
  wrap_text(tooltips, data);
  tooltips->data_list = ilvo_list_append(tooltips->data_list, data);
  RuxObject *object = as_object(widget);
  rux_signal_connect_after(object, "event", RUX_SIGNAL_FUNC(tooltips_widget_event), data);
  rux_signal_connect(object, "unmap", RUX_SIGNAL_FUNC(tooltips_widget_hidden), data);
  rux_signal_connect(object, "unrealize", RUX_SIGNAL_FUNC(tooltips_widget_hidden), data);
  rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(tooltips_widget_gone), data);
  rux_object_set_data(object, kDataKey, data);
}

void rux_tooltips_force_window(RuxTooltips *tooltips) {
  ilvo_return_if_fail(RUX_IS_TOOLTIPS (tooltips));
  if (tooltips->tip_window) return;
  RuxWidget *window = rux_window_new(RUX_WINDOW_POPUP);
  tooltips->tip_window = window;
  rux_widget_set_app_paintable(window, TRUE);
  rux_window_set_policy(RUX_WINDOW(window), FALSE, FALSE, TRUE);
  rux_widget_set_name(window, "rux-tooltips");
  rux_signal_connect_object(as_object(window), "expose_event", RUX_SIGNAL_FUNC(paint_tip),
                            as_object(tooltips));
  rux_signal_connect(as_object(window), "destroy", RUX_SIGNAL_FUNC(rux_widget_destroyed),
                     &tooltips->tip_window);
}
