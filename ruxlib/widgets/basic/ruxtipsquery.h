/* The tips query: a label that lets the user ask what a widget is for.
 *
 * While a query runs, the tips query holds the toolkit grab (and, when it
 * can, a pointer grab with a question-arrow cursor).  Each widget the
 * pointer moves over is reported by "widget_entered" with its tooltip
 * texts, and the label shows the tip text by default; a click on a
 * widget is reported by "widget_selected" and ends the query unless a
 * handler answers FALSE.  A click on the tips query itself or on its
 * caller (the widget that started the query, such as a help button) ends
 * the query too.  Outside a query the label shows the inactive text.
 *
 * Widgets without a tip are reported only when emit_always is set; the
 * label then shows the no-tip text. */
#ifndef RUX_TIPS_QUERY_H
#define RUX_TIPS_QUERY_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxlabel.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TIPS_QUERY (rux_tips_query_get_type())
#define RUX_TIPS_QUERY(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TIPS_QUERY, RuxTipsQuery)
#define RUX_TIPS_QUERY_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TIPS_QUERY, RuxTipsQueryClass)
#define RUX_IS_TIPS_QUERY(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TIPS_QUERY)
#define RUX_IS_TIPS_QUERY_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TIPS_QUERY)

typedef struct _RuxTipsQuery RuxTipsQuery;
typedef struct _RuxTipsQueryClass RuxTipsQueryClass;

struct _RuxTipsQuery {
  RuxLabel label;

  ilvouint emit_always : 1;
  ilvouint in_query : 1;
  /* Owned: shown outside a query, and for a widget without a tip. */
  ilvochar *label_inactive;
  ilvochar *label_no_tip;
  /* Referenced, or NULL. */
  RuxWidget *caller;
  /* The widget "widget_entered" reported last (referenced), or NULL. */
  RuxWidget *last_crossed;
  /* The cursor of the pointer grab, or NULL without one. */
  NoxCursor *query_cursor;
};

struct _RuxTipsQueryClass {
  RuxLabelClass parent_class;

  void (*start_query)(RuxTipsQuery *tips_query);
  void (*stop_query)(RuxTipsQuery *tips_query);
  void (*widget_entered)(RuxTipsQuery *tips_query, RuxWidget *widget, const ilvochar *tip_text,
                         const ilvochar *tip_private);
  ilvoint (*widget_selected)(RuxTipsQuery *tips_query, RuxWidget *widget,
                             const ilvochar *tip_text, const ilvochar *tip_private,
                             NoxEvent *event);
};

RuxType rux_tips_query_get_type(void);
RuxWidget *rux_tips_query_new(void);
/* Needs a realized tips query that is not querying already. */
void rux_tips_query_start_query(RuxTipsQuery *tips_query);
void rux_tips_query_stop_query(RuxTipsQuery *tips_query);
/* Not while a query runs; NULL clears the caller. */
void rux_tips_query_set_caller(RuxTipsQuery *tips_query, RuxWidget *caller);
/* The new texts count from the next stop and the next widget without a
 * tip; the label is not changed now. */
void rux_tips_query_set_labels(RuxTipsQuery *tips_query, const ilvochar *label_inactive,
                               const ilvochar *label_no_tip);

ILVO_END_DECLS

#endif /* RUX_TIPS_QUERY_H */
