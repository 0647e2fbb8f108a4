/* The accelerator label: a label that also shows, right-aligned in its
 * allocation, the visible keyboard accelerators of another widget (its
 * accelerator widget, usually the menu item holding it), such as
 * "Ctl+Q / Shft+Ctl+S".
 *
 * The text is rebuilt in an idle after accelerators are added to or
 * removed from that widget.  The label's request does not include it: the
 * widget holding the label adds rux_accel_label_get_accel_width, and the
 * accelerators are shown only when the allocation has room for both. */
#ifndef RUX_ACCEL_LABEL_H
#define RUX_ACCEL_LABEL_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxlabel.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_ACCEL_LABEL (rux_accel_label_get_type())
#define RUX_ACCEL_LABEL(obj) RUX_CHECK_CAST((obj), RUX_TYPE_ACCEL_LABEL, RuxAccelLabel)
#define RUX_ACCEL_LABEL_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ACCEL_LABEL, RuxAccelLabelClass)
#define RUX_IS_ACCEL_LABEL(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_ACCEL_LABEL)
#define RUX_IS_ACCEL_LABEL_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ACCEL_LABEL)

typedef struct _RuxAccelLabel RuxAccelLabel;
typedef struct _RuxAccelLabelClass RuxAccelLabelClass;

struct _RuxAccelLabel {
  RuxLabel label;

  /* The pending idle that rebuilds the text, or 0. */
  ilvouint refetch_idle;
  /* Pixels between the label text and the accelerator text. */
  ilvouint accel_gap;
  /* Referenced, or NULL. */
  RuxWidget *accel_widget;
  /* Owned; NULL only before the first rebuild. */
  ilvochar *accel_text;
  /* Measured at each size request. */
  ilvouint16 accel_text_width;
};

/* The words the text is built from; a subclass may replace them. */
struct _RuxAccelLabelClass {
  RuxLabelClass parent_class;

  ilvochar *signal_open;     /* before a shown signal name */
  ilvochar *signal_close;    /* after it */
  ilvochar *shift_text;      /* the Shift modifier */
  ilvochar *control_text;    /* the Control modifier */
  ilvochar *alt_text;        /* the Mod1 (Alt) modifier */
  ilvochar *modifier_joiner; /* between modifiers, and before the key */
  ilvochar *entry_joiner;    /* between two accelerators */
  /* Latin-1 keys above 128 are shown as the character itself. */
  ilvouint latin1_direct : 1;
};

RuxType rux_accel_label_get_type(void);
RuxWidget *rux_accel_label_new(const ilvochar *string);
/* The room the accelerator text needs beside the label text, the gap
 * included; 0 without accelerator text. */
ilvouint rux_accel_label_get_accel_width(RuxAccelLabel *accel_label);
/* Shows the accelerators of the widget (or none for NULL); the text is
 * rebuilt when they change, or by rux_accel_label_refetch. */
void rux_accel_label_set_accel_widget(RuxAccelLabel *accel_label, RuxWidget *accel_widget);
/* Rebuilds the accelerator text now; answers FALSE. */
ilvoboolean rux_accel_label_refetch(RuxAccelLabel *accel_label);

ILVO_END_DECLS

#endif /* RUX_ACCEL_LABEL_H */
