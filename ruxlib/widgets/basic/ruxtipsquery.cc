// The tips query: a label whose "event" operation, while a query runs,
// takes every pointer event the toolkit grab sends it and turns crossings
// into "widget_entered" and clicks into "widget_selected".
//
// The widget last reported is kept (referenced) so that moving about
// inside one widget reports it once; the pointer leaving for a window
// without a widget, or for the tips query itself, reports NULL once.
#include "ruxlib/widgets/basic/ruxtipsquery.h"

#include <libintl.h>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmain.h"
#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"
#include "ruxlib/object/ruxtypebuiltins.h"
#include "ruxlib/widgets/basic/ruxtooltips.h"

namespace {

// ARG_0 takes the value 0, so the ids registered in tips_query_class_init start at 1.
enum { ARG_0, ARG_EMIT_ALWAYS, ARG_CALLER, ARG_LABEL_INACTIVE, ARG_LABEL_NO_TIP };
enum { SIGNAL_START_QUERY, SIGNAL_STOP_QUERY, WIDGET_ENTERED, WIDGET_SELECTED, LAST_SIGNAL };

// Signal ids indexed by the enum above; class init fills every slot before handing the array on,
// so a new signal needs both an enum entry and a registration.
ilvouint tips_query_signals[LAST_SIGNAL];
// Set by class init and used to chain up where this class replaces a label operation: event
// outside a query, and destroy.
RuxLabelClass *parent_class = nullptr;

RuxTipsQuery *as_tips_query(ilvopointer object) { return static_cast<RuxTipsQuery *>(object); }
RuxWidget *as_widget(RuxTipsQuery *tips_query) { return reinterpret_cast<RuxWidget *>(tips_query); }
RuxObject *as_object(ilvopointer object) { return static_cast<RuxObject *>(object); }
RuxWidgetClass *parent_widget_class() { return reinterpret_cast<RuxWidgetClass *>(parent_class); }
RuxObjectClass *parent_object_class() { return reinterpret_cast<RuxObjectClass *>(parent_class); }

void set_label_text(RuxTipsQuery *tips_query, const ilvochar *text) {
  rux_label_set_text(&tips_query->label, text);
}

// Default handler of "start_query". It runs before connected handlers, and it uses widget->window,
// which is why rux_tips_query_start_query insists on a realized widget.
void tips_query_real_start_query(RuxTipsQuery *tips_query) {
  ilvo_return_if_fail(tips_query != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (tips_query));
  RuxWidget *widget = as_widget(tips_query);
  tips_query->query_cursor = nox_cursor_new(NOX_QUESTION_ARROW);
  ilvoint failed = nox_pointer_grab(
      widget->window, TRUE,
      NoxEventMask(NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK | NOX_ENTER_NOTIFY_MASK |
                   NOX_LEAVE_NOTIFY_MASK),
      nullptr, tips_query->query_cursor, 0);
  // Another client may hold the pointer: the query goes on with the
  // toolkit grab alone.
  if (failed) {
    // A NULL query_cursor also records that no pointer grab is held, so the stop handler knows not
    // to release one.
    nox_cursor_destroy(tips_query->query_cursor);
    tips_query->query_cursor = nullptr;
  }
  // Added whether or not the pointer grab succeeded; the stop handler removes it just as
  // unconditionally, which keeps the two paired.
  rux_grab_add(widget);
}

// Default handler of "stop_query", undoing what the start handler set up. in_query is still TRUE
// here and in the connected handlers, because rux_tips_query_stop_query clears it only after the
// emission.
void tips_query_real_stop_query(RuxTipsQuery *tips_query) {
  ilvo_return_if_fail(tips_query != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (tips_query));
  rux_grab_remove(as_widget(tips_query));
  if (tips_query->query_cursor) {
    nox_pointer_ungrab(0);
    nox_cursor_destroy(tips_query->query_cursor);
    tips_query->query_cursor = nullptr;
  }
  // This can happen in the middle of report_widget, when a "widget_entered" handler stops the
  // query; that function therefore looks at last_crossed again after each emission.
  if (tips_query->last_crossed) {
    rux_widget_unref(tips_query->last_crossed);
    tips_query->last_crossed = nullptr;
  }
  // Texts given to rux_tips_query_set_labels during the query become visible here.
  set_label_text(tips_query, tips_query->label_inactive);
}

// Default handler of "widget_entered". It runs after the connected handlers, so a label text set
// by one of them is replaced here. A report of NULL carries no tip text and so shows label_no_tip,
// not the inactive text.
void tips_query_widget_entered(RuxTipsQuery *tips_query, RuxWidget *, const ilvochar *tip_text,
                               const ilvochar *) {
  ilvo_return_if_fail(tips_query != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (tips_query));
  set_label_text(tips_query, tip_text ? tip_text : tips_query->label_no_tip);
}

// The texts a report hands its handlers.  They are copies: a handler that
// replaces or clears the widget's tip frees the record's own strings, and
// the handlers after it (the default one too) still read them.
struct TipTexts {
  ilvochar *text = nullptr, *private_text = nullptr;
  explicit TipTexts(const RuxTooltipsData *data) {
    // A widget without tooltip data is reported with both texts NULL.
    if (!data) return;
    text = ilvo_strdup(data->tip_text);
    private_text = ilvo_strdup(data->tip_private);
  }
  ~TipTexts() {
    ilvo_free(text);
    ilvo_free(private_text);
  }
  // A copy would free the same two strings a second time.
  TipTexts(const TipTexts &) = delete;
  TipTexts &operator=(const TipTexts &) = delete;
};

// Reports the widget now under the pointer; NULL and the tips query
// itself stand for none.
void report_widget(RuxTipsQuery *tips_query, RuxWidget *widget) {
  if (widget == as_widget(tips_query)) widget = nullptr;
  RuxObject *object = as_object(tips_query);
  if (!widget) {
    // Nothing was reported before, so there is nothing to take back; repeated moves over empty
    // windows stay silent.
    if (!tips_query->last_crossed) return;
    // last_crossed still names the widget being left while the handlers run; it is let go only
    // afterwards.
    rux_signal_emit(object, tips_query_signals[WIDGET_ENTERED], nullptr, nullptr, nullptr);
    // A handler may have stopped the query, which lets the widget go.
    if (tips_query->last_crossed) {
      rux_widget_unref(tips_query->last_crossed);
      tips_query->last_crossed = nullptr;
    }
    return;
  }
  if (widget == tips_query->last_crossed) return;
  // Taken before the emission so that the widget outlives whatever the handlers do. The same
  // reference is then passed on to last_crossed, or dropped below if the query has ended.
  rux_widget_ref(widget);
  RuxTooltipsData *data = rux_tooltips_data_get(widget);
  // A widget that has no tip, with emit_always off, emits nothing but is still stored as
  // last_crossed. Moving from it to an empty window therefore does emit the NULL report.
  if (data || tips_query->emit_always) {
    TipTexts tip(data);
    rux_signal_emit(object, tips_query_signals[WIDGET_ENTERED], widget, tip.text,
                    tip.private_text);
  }
  // Tested again because a handler that stopped the query has already released the previous widget
  // and cleared the field.
  if (tips_query->last_crossed) rux_widget_unref(tips_query->last_crossed);
  tips_query->last_crossed = widget;
  // A handler that stopped the query has let every crossed widget go.
  if (!tips_query->in_query) {
    rux_widget_unref(widget);
    tips_query->last_crossed = nullptr;
  }
}

// The widget of the window under the pointer inside the widget's window.
RuxWidget *widget_under_pointer(RuxWidget *widget) {
  // A widget without a window has nothing to search in, and counts as no widget under the pointer.
  if (!widget || !widget->window) return nullptr;
  NoxWindow *window = nox_window_get_pointer(widget->window, nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  ilvopointer owner = nullptr;
  // The user data of a window is the widget it belongs to, as toggle_realize in the toggle button
  // sets it. The result stays NULL for a window without an owner.
  nox_window_get_user_data(window, &owner);
  return static_cast<RuxWidget *>(owner);
}

// Handles presses and releases alike. A press normally ends the query, so its release no longer
// gets here; if a handler answers FALSE, the query goes on and the release can be reported as
// well. The event counts as handled in every case.
ilvoint tips_query_click(RuxTipsQuery *tips_query, RuxWidget *event_widget, NoxEvent *event) {
  if (!event_widget) return TRUE;
  // These two clicks end the query without a "widget_selected". A NULL caller cannot match, since
  // event_widget is known to be set by now.
  if (event_widget == as_widget(tips_query) || event_widget == tips_query->caller) {
    rux_tips_query_stop_query(tips_query);
    return TRUE;
  }
  // Starts as TRUE so that a click on a widget without a tip, with emit_always off, ends the query
  // even though no handler is asked.
  ilvoboolean stop = TRUE;
  RuxTooltipsData *data = rux_tooltips_data_get(event_widget);
  if (data || tips_query->emit_always) {
    TipTexts tip(data);
    rux_signal_emit(as_object(tips_query), tips_query_signals[WIDGET_SELECTED], event_widget,
                    tip.text, tip.private_text, event, &stop);
  }
  // A handler may have ended the query itself.
  if (stop && tips_query->in_query) rux_tips_query_stop_query(tips_query);
  return TRUE;
}

ilvoint tips_query_event(RuxWidget *widget, NoxEvent *event) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_TIPS_QUERY (widget), FALSE);
  RuxTipsQuery *tips_query = as_tips_query(widget);
  // Outside a query the widget behaves as a plain label and leaves the event to the parent class,
  // if that has a handler.
  if (!tips_query->in_query)
    return parent_widget_class()->event ? parent_widget_class()->event(widget, event) : FALSE;
  RuxWidget *event_widget = rux_get_event_widget(event);
  switch (event->type) {
    case NOX_BUTTON_PRESS:
    case NOX_BUTTON_RELEASE: return tips_query_click(tips_query, event_widget, event);
    case NOX_ENTER_NOTIFY: report_widget(tips_query, event_widget); return TRUE;
    case NOX_LEAVE_NOTIFY:
      // The event names the widget being left, so the one now under the pointer has to be looked
      // up. Moving from a container into its child thus reports the child at once, and a following
      // enter event for that child is dropped as a repeat.
      report_widget(tips_query, widget_under_pointer(event_widget));
      return TRUE;
    // Other events are answered as unhandled and do not go to the parent's handler while a query
    // runs.
    default: return FALSE;
  }
}

void tips_query_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxTipsQuery *tips_query = as_tips_query(object);
  switch (arg_id) {
    // emit_always is a single bit: storing a raw 2 would keep only its lowest bit and read as 0,
    // while the comparison turns any nonzero value into 1.
    case ARG_EMIT_ALWAYS: tips_query->emit_always = RUX_VALUE_BOOL(*arg) != FALSE; break;
    case ARG_CALLER:
      // Goes through the setter for its reference counting, and so is refused while a query runs.
      rux_tips_query_set_caller(tips_query,
                                reinterpret_cast<RuxWidget *>(RUX_VALUE_OBJECT(*arg)));
      break;
    case ARG_LABEL_INACTIVE:
      // Passes the other label's own string back in unchanged, which works because the setter
      // copies both texts before it frees the old ones. A NULL string is rejected there and
      // changes neither label.
      rux_tips_query_set_labels(tips_query, RUX_VALUE_STRING(*arg), tips_query->label_no_tip);
      break;
    case ARG_LABEL_NO_TIP:
      rux_tips_query_set_labels(tips_query, tips_query->label_inactive, RUX_VALUE_STRING(*arg));
      break;
    default: break;
  }
}

void tips_query_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  RuxTipsQuery *tips_query = as_tips_query(object);
  switch (arg_id) {
    case ARG_EMIT_ALWAYS: RUX_VALUE_BOOL(*arg) = tips_query->emit_always; break;
    // The caller is handed out without an added reference, whereas the two labels below are
    // returned as fresh copies.
    case ARG_CALLER: RUX_VALUE_OBJECT(*arg) = as_object(tips_query->caller); break;
    case ARG_LABEL_INACTIVE:
      RUX_VALUE_STRING(*arg) = ilvo_strdup(tips_query->label_inactive);
      break;
    case ARG_LABEL_NO_TIP: RUX_VALUE_STRING(*arg) = ilvo_strdup(tips_query->label_no_tip); break;
    // Marks the argument as invalid so that the reader can tell an unknown id from a real value.
    default: arg->type = RUX_TYPE_INVALID; break;
  }
}

// The order matters. Stopping comes first, because it shows label_inactive, which is freed below,
// and because the caller cannot be changed while in_query is set. The parent's destroy comes last.
void tips_query_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (object));
  RuxTipsQuery *tips_query = as_tips_query(object);
  if (tips_query->in_query) rux_tips_query_stop_query(tips_query);
  rux_tips_query_set_caller(tips_query, nullptr);
  ilvo_free(tips_query->label_inactive);
  ilvo_free(tips_query->label_no_tip);
  // Cleared so that a second destroy does not free the same strings again.
  tips_query->label_inactive = nullptr;
  tips_query->label_no_tip = nullptr;
  parent_object_class()->destroy(object);
}

void tips_query_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *widget_class = static_cast<RuxWidgetClass *>(klass);
  auto *tips_query_class = static_cast<RuxTipsQueryClass *>(klass);
  parent_class = static_cast<RuxLabelClass *>(rux_type_class(RUX_TYPE_LABEL));

  rux_object_add_arg_type("RuxTipsQuery::emit_always", RUX_TYPE_BOOL, RUX_ARG_READWRITE,
                          ARG_EMIT_ALWAYS);
  rux_object_add_arg_type("RuxTipsQuery::caller", RUX_TYPE_WIDGET, RUX_ARG_READWRITE,
                          ARG_CALLER);
  rux_object_add_arg_type("RuxTipsQuery::label_inactive", RUX_TYPE_STRING, RUX_ARG_READWRITE,
                          ARG_LABEL_INACTIVE);
  rux_object_add_arg_type("RuxTipsQuery::label_no_tip", RUX_TYPE_STRING, RUX_ARG_READWRITE,
                          ARG_LABEL_NO_TIP);

  RuxType type = object_class->type;
  // Running first, the default handlers have taken or released the grabs by the time connected
  // handlers of these two signals are called.
  tips_query_signals[SIGNAL_START_QUERY] =
      rux_signal_new("start_query", RUX_RUN_FIRST, type,
                     RUX_SIGNAL_OFFSET(RuxTipsQueryClass, start_query), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  tips_query_signals[SIGNAL_STOP_QUERY] =
      rux_signal_new("stop_query", RUX_RUN_FIRST, type,
                     RUX_SIGNAL_OFFSET(RuxTipsQueryClass, stop_query), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  // Running last lets connected handlers see the report before the default one changes the label.
  tips_query_signals[WIDGET_ENTERED] =
      rux_signal_new("widget_entered", RUX_RUN_LAST, type,
                     RUX_SIGNAL_OFFSET(RuxTipsQueryClass, widget_entered),
                     rux_marshal_none__pointer_pointer_pointer, RUX_TYPE_NONE, 3, RUX_TYPE_WIDGET,
                     RUX_TYPE_STRING, RUX_TYPE_STRING);
  tips_query_signals[WIDGET_SELECTED] =
      rux_signal_new("widget_selected", RUX_RUN_LAST, type,
                     RUX_SIGNAL_OFFSET(RuxTipsQueryClass, widget_selected),
                     rux_marshal_bool__pointer_pointer_pointer_pointer, RUX_TYPE_BOOL, 4,
                     RUX_TYPE_WIDGET, RUX_TYPE_STRING, RUX_TYPE_STRING, RUX_TYPE_NOX_EVENT);
  rux_object_class_add_signals(object_class, tips_query_signals, LAST_SIGNAL);

  object_class->set_arg = tips_query_set_arg;
  object_class->get_arg = tips_query_get_arg;
  object_class->destroy = tips_query_destroy;
  widget_class->event = tips_query_event;
  tips_query_class->start_query = tips_query_real_start_query;
  tips_query_class->stop_query = tips_query_real_stop_query;
  tips_query_class->widget_entered = tips_query_widget_entered;
  // No default answer to a click: the class only emits the signal and reads the result in
  // tips_query_click.
  tips_query_class->widget_selected = nullptr;
}

void tips_query_init(ilvopointer object, ilvopointer) {
  RuxTipsQuery *tips_query = as_tips_query(object);
  tips_query->emit_always = FALSE;
  tips_query->in_query = FALSE;
  // Copied even though it is a literal, because the setter and destroy free both label fields.
  tips_query->label_inactive = ilvo_strdup("");
  tips_query->label_no_tip = ilvo_strdup(dgettext("rux+", "--- No Tip ---"));
  tips_query->caller = nullptr;
  tips_query->last_crossed = nullptr;
  tips_query->query_cursor = nullptr;
  set_label_text(tips_query, tips_query->label_inactive);
}

}  // namespace

RuxType rux_tips_query_get_type(void) {
  // The type is registered on the first call and its id kept for later ones.
  static RuxType tips_query_type = 0;
  if (!tips_query_type) {
    RuxTypeInfo tips_query_info = {};
    tips_query_info.type_name = "RuxTipsQuery";
    tips_query_info.object_size = sizeof(RuxTipsQuery);
    tips_query_info.class_size = sizeof(RuxTipsQueryClass);
    tips_query_info.class_init_func = tips_query_class_init;
    tips_query_info.object_init_func = tips_query_init;
    tips_query_type = rux_type_unique(RUX_TYPE_LABEL, &tips_query_info);
  }
  return tips_query_type;
}

RuxWidget *rux_tips_query_new(void) {
  return as_widget(as_tips_query(rux_type_new(rux_tips_query_get_type())));
}

void rux_tips_query_start_query(RuxTipsQuery *tips_query) {
  ilvo_return_if_fail(tips_query != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (tips_query));
  ilvo_return_if_fail(tips_query->in_query == FALSE);
  ilvo_return_if_fail(RUX_WIDGET_REALIZED (tips_query));
  // Set before the emission, so the event handler already treats events as part of the query when
  // the grab starts.
  tips_query->in_query = TRUE;
  rux_signal_emit(as_object(tips_query), tips_query_signals[SIGNAL_START_QUERY]);
}

void rux_tips_query_stop_query(RuxTipsQuery *tips_query) {
  ilvo_return_if_fail(tips_query != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (tips_query));
  ilvo_return_if_fail(tips_query->in_query == TRUE);
  rux_signal_emit(as_object(tips_query), tips_query_signals[SIGNAL_STOP_QUERY]);
  // Cleared last: a "stop_query" handler still sees a running query and cannot change the caller
  // yet.
  tips_query->in_query = FALSE;
}

void rux_tips_query_set_caller(RuxTipsQuery *tips_query, RuxWidget *caller) {
  ilvo_return_if_fail(tips_query != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (tips_query));
  ilvo_return_if_fail(tips_query->in_query == FALSE);
  if (caller) ilvo_return_if_fail(RUX_IS_WIDGET (caller));
  // The new reference is taken before the old one is dropped, so setting the same caller again
  // cannot destroy it in between.
  if (caller) rux_widget_ref(caller);
  if (tips_query->caller) rux_widget_unref(tips_query->caller);
  tips_query->caller = caller;
}

void rux_tips_query_set_labels(RuxTipsQuery *tips_query, const ilvochar *label_inactive,
                               const ilvochar *label_no_tip) {
  ilvo_return_if_fail(tips_query != NULL);
  ilvo_return_if_fail(RUX_IS_TIPS_QUERY (tips_query));
  ilvo_return_if_fail(label_inactive != NULL);
  ilvo_return_if_fail(label_no_tip != NULL);
  // Copied first: either text may be one of ours.
  ilvochar *inactive = ilvo_strdup(label_inactive);
  ilvochar *no_tip = ilvo_strdup(label_no_tip);
  ilvo_free(tips_query->label_inactive);
  ilvo_free(tips_query->label_no_tip);
  tips_query->label_inactive = inactive;
  tips_query->label_no_tip = no_tip;
}
