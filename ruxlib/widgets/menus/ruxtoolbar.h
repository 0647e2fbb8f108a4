/* The tool bar: a window-less row or column of equally sized buttons made
 * from an icon and a text, of arbitrary widgets and of spaces, with its own
 * tooltips and a display style and orientation switchable at run time. */
#ifndef RUX_TOOLBAR_H
#define RUX_TOOLBAR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxcontainer.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/widgets/basic/ruxtooltips.h>

/* Declares a container subclass whose contents are a list of typed child records rather than bare
   widgets, so that a space, which has no widget, can still hold a place in the order. Items,
   spaces and widgets each have append, prepend and insert calls, and the element calls take the
   child type as an argument. The setters work on state held once for the whole bar, and the class
   has a handler slot for a change of orientation and one for a change of style. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_TOOLBAR (rux_toolbar_get_type())
#define RUX_TOOLBAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TOOLBAR, RuxToolbar)
#define RUX_TOOLBAR_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TOOLBAR, RuxToolbarClass)
#define RUX_IS_TOOLBAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TOOLBAR)
#define RUX_IS_TOOLBAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TOOLBAR)

typedef enum {
  /* As the zero value, this is also what a zero-filled child record reads as. */
  RUX_TOOLBAR_CHILD_SPACE = 0,
  RUX_TOOLBAR_CHILD_BUTTON = 1,
  RUX_TOOLBAR_CHILD_TOGGLEBUTTON = 2,
  RUX_TOOLBAR_CHILD_RADIOBUTTON = 3,
  RUX_TOOLBAR_CHILD_WIDGET = 4
} RuxToolbarChildType;

/* Compare these for equality and do not test them as bits: RUX_TOOLBAR_BOTH is 2, while ICONS |
   TEXT gives 1, which is just TEXT. */
typedef enum { RUX_TOOLBAR_ICONS = 0, RUX_TOOLBAR_TEXT = 1, RUX_TOOLBAR_BOTH = 2 } RuxToolbarStyle;

typedef enum { RUX_TOOLBAR_SPACE_EMPTY = 0, RUX_TOOLBAR_SPACE_LINE = 1 } RuxToolbarSpaceStyle;

typedef struct _RuxToolbar RuxToolbar;
typedef struct _RuxToolbarClass RuxToolbarClass;
typedef struct _RuxToolbarChild RuxToolbarChild;

/* One entry of the bar. Check type or widget before using the widget, since a space has a place in
   the list but nothing to show. */
struct _RuxToolbarChild {
  RuxToolbarChildType type;
  RuxWidget *widget; /* NULL for a space */
  /* The icon and label have their own pointers, so the parts of a button can be reached without
     searching the widget tree under it. */
  RuxWidget *icon;
  RuxWidget *label;
};

/* The container comes first, so a pointer to the toolbar is also a valid pointer to its
   RuxContainer part. */
struct _RuxToolbar {
  RuxContainer container;

  /* A count kept beside the list, so code that adds or removes a record has to update both. */
  ilvoint num_children;
  IlvoList *children; /* of RuxToolbarChild */
  RuxOrientation orientation;
  RuxToolbarStyle style;
  ilvoint space_size;
  RuxToolbarSpaceStyle space_style;
  RuxTooltips *tooltips;
  /* With button_max_height, one size shared by the buttons. Width and height are separate maxima:
     requests of 40x20 and 30x25 would give 40x25, which neither button asked for. */
  ilvoint button_max_width;
  ilvoint button_max_height;
  RuxReliefStyle relief;
};

struct _RuxToolbarClass {
  RuxContainerClass parent_class;

  /* Both slots take the toolbar and the value concerned, so a handler need not read it back from
     the struct. */
  void (*orientation_changed)(RuxToolbar *toolbar, RuxOrientation orientation);
  void (*style_changed)(RuxToolbar *toolbar, RuxToolbarStyle style);
};

RuxType rux_toolbar_get_type(void);
RuxWidget *rux_toolbar_new(RuxOrientation orientation, RuxToolbarStyle style);

/* The most general insertion: it takes the child type, a widget and a position, which the narrower
   calls leave out in part. The callback gets user_data as an untyped pointer, so what it points to
   has to stay valid as long as the callback can run. */
RuxWidget *rux_toolbar_insert_element(RuxToolbar *toolbar, RuxToolbarChildType type,
                                      RuxWidget *widget, const ilvochar *text,
                                      const ilvochar *tooltip_text,
                                      const ilvochar *tooltip_private_text, RuxWidget *icon,
                                      RuxSignalFunc callback, ilvopointer user_data,
                                      ilvoint position);
RuxWidget *rux_toolbar_append_element(RuxToolbar *toolbar, RuxToolbarChildType type,
                                      RuxWidget *widget, const ilvochar *text,
                                      const ilvochar *tooltip_text,
                                      const ilvochar *tooltip_private_text, RuxWidget *icon,
                                      RuxSignalFunc callback, ilvopointer user_data);
RuxWidget *rux_toolbar_prepend_element(RuxToolbar *toolbar, RuxToolbarChildType type,
                                       RuxWidget *widget, const ilvochar *text,
                                       const ilvochar *tooltip_text,
                                       const ilvochar *tooltip_private_text, RuxWidget *icon,
                                       RuxSignalFunc callback, ilvopointer user_data);

RuxWidget *rux_toolbar_append_item(RuxToolbar *toolbar, const ilvochar *text,
                                   const ilvochar *tooltip_text, const ilvochar *tooltip_private_text,
                                   RuxWidget *icon, RuxSignalFunc callback,
                                   ilvopointer user_data);
RuxWidget *rux_toolbar_prepend_item(RuxToolbar *toolbar, const ilvochar *text,
                                    const ilvochar *tooltip_text, const ilvochar *tooltip_private_text,
                                    RuxWidget *icon, RuxSignalFunc callback,
                                    ilvopointer user_data);
RuxWidget *rux_toolbar_insert_item(RuxToolbar *toolbar, const ilvochar *text,
                                   const ilvochar *tooltip_text, const ilvochar *tooltip_private_text,
                                   RuxWidget *icon, RuxSignalFunc callback,
                                   ilvopointer user_data, ilvoint position);

/* Nothing is returned, unlike the item calls, because a space has no widget to hand back. */
void rux_toolbar_append_space(RuxToolbar *toolbar);
void rux_toolbar_prepend_space(RuxToolbar *toolbar);
void rux_toolbar_insert_space(RuxToolbar *toolbar, ilvoint position);

/* There is no callback argument here; the caller already holds the widget and can connect to its
   signals directly. */
void rux_toolbar_append_widget(RuxToolbar *toolbar, RuxWidget *widget, const ilvochar *tooltip_text,
                               const ilvochar *tooltip_private_text);
void rux_toolbar_prepend_widget(RuxToolbar *toolbar, RuxWidget *widget,
                                const ilvochar *tooltip_text, const ilvochar *tooltip_private_text);
void rux_toolbar_insert_widget(RuxToolbar *toolbar, RuxWidget *widget, const ilvochar *tooltip_text,
                               const ilvochar *tooltip_private_text, ilvoint position);

void rux_toolbar_set_orientation(RuxToolbar *toolbar, RuxOrientation orientation);
void rux_toolbar_set_style(RuxToolbar *toolbar, RuxToolbarStyle style);
void rux_toolbar_set_space_size(RuxToolbar *toolbar, ilvoint space_size);
void rux_toolbar_set_space_style(RuxToolbar *toolbar, RuxToolbarSpaceStyle space_style);
void rux_toolbar_set_tooltips(RuxToolbar *toolbar, ilvoint enable);
void rux_toolbar_set_button_relief(RuxToolbar *toolbar, RuxReliefStyle relief);
RuxReliefStyle rux_toolbar_get_button_relief(RuxToolbar *toolbar);

ILVO_END_DECLS

#endif /* RUX_TOOLBAR_H */
