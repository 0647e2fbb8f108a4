/* The drawing area: a widget with a window of its own for the
 * application to draw on.  It asks for the size set with
 * rux_drawing_area_size and reports every size it is given, the first
 * one at realization included, as a synthetic "configure_event". */
#ifndef RUX_DRAWING_AREA_H
#define RUX_DRAWING_AREA_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_DRAWING_AREA (rux_drawing_area_get_type())
#define RUX_DRAWING_AREA(obj) RUX_CHECK_CAST((obj), RUX_TYPE_DRAWING_AREA, RuxDrawingArea)
#define RUX_DRAWING_AREA_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_DRAWING_AREA, RuxDrawingAreaClass)
#define RUX_IS_DRAWING_AREA(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_DRAWING_AREA)
#define RUX_IS_DRAWING_AREA_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_DRAWING_AREA)

typedef struct _RuxDrawingArea RuxDrawingArea;
typedef struct _RuxDrawingAreaClass RuxDrawingAreaClass;

struct _RuxDrawingArea {
  RuxWidget widget;

  /* The application's; the widget never reads it. */
  ilvopointer client_data;
};

struct _RuxDrawingAreaClass {
  RuxWidgetClass parent_class;
};

RuxType rux_drawing_area_get_type(void);
RuxWidget *rux_drawing_area_new(void);
/* Sets the size the area asks for; the caller queues the resize. */
void rux_drawing_area_size(RuxDrawingArea *darea, ilvoint width, ilvoint height);

ILVO_END_DECLS

#endif /* RUX_DRAWING_AREA_H */
