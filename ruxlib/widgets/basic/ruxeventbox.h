/* The event box: a bin with a window of its own, so that a child without
 * one (a label, a pixmap) can receive mouse events and get a background.
 *
 * The window covers the allocation inside the border; the child fills
 * the window. */
#ifndef RUX_EVENT_BOX_H
#define RUX_EVENT_BOX_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_EVENT_BOX (rux_event_box_get_type())
#define RUX_EVENT_BOX(obj) RUX_CHECK_CAST((obj), RUX_TYPE_EVENT_BOX, RuxEventBox)
#define RUX_EVENT_BOX_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_EVENT_BOX, RuxEventBoxClass)
#define RUX_IS_EVENT_BOX(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_EVENT_BOX)
#define RUX_IS_EVENT_BOX_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_EVENT_BOX)

typedef struct _RuxEventBox RuxEventBox;
typedef struct _RuxEventBoxClass RuxEventBoxClass;

struct _RuxEventBox {
  RuxBin bin;
};

struct _RuxEventBoxClass {
  RuxBinClass parent_class;
};

RuxType rux_event_box_get_type(void);
RuxWidget *rux_event_box_new(void);

ILVO_END_DECLS

#endif /* RUX_EVENT_BOX_H */
