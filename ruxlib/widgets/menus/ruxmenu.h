/* The pop-up menu: a vertical menu shell in its own pop-up window,
 * attached to the widget that owns it, placed by a function or near the
 * pointer, grabbing for its whole chain, and able to be torn off into a
 * window of its own. */
#ifndef RUX_MENU_H
#define RUX_MENU_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxaccelgroup.h>
#include <ruxlib/widgets/menus/ruxmenushell.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_MENU (rux_menu_get_type())
#define RUX_MENU(obj) RUX_CHECK_CAST((obj), RUX_TYPE_MENU, RuxMenu)
#define RUX_MENU_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_MENU, RuxMenuClass)
#define RUX_IS_MENU(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_MENU)
#define RUX_IS_MENU_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_MENU)

typedef struct _RuxMenu RuxMenu;
typedef struct _RuxMenuClass RuxMenuClass;

/* Places the menu: x and y come in as the pointer position and go out as
 * the menu's root-window origin. */
typedef void (*RuxMenuPositionFunc)(RuxMenu *menu, ilvoint *x, ilvoint *y, ilvopointer user_data);
typedef void (*RuxMenuDetachFunc)(RuxWidget *attach_widget, RuxMenu *menu);

struct _RuxMenu {
  RuxMenuShell menu_shell;

  RuxWidget *parent_menu_item;
  RuxWidget *old_active_menu_item;

  RuxAccelGroup *accel_group;
  RuxMenuPositionFunc position_func;
  ilvopointer position_func_data;

  RuxWidget *toplevel;
  RuxWidget *tearoff_window;

  ilvouint torn_off : 1;
};

struct _RuxMenuClass {
  RuxMenuShellClass parent_class;
};

RuxType rux_menu_get_type(void);
RuxWidget *rux_menu_new(void);
void rux_menu_append(RuxMenu *menu, RuxWidget *child);
void rux_menu_prepend(RuxMenu *menu, RuxWidget *child);
void rux_menu_insert(RuxMenu *menu, RuxWidget *child, ilvoint position);
void rux_menu_popup(RuxMenu *menu, RuxWidget *parent_menu_shell, RuxWidget *parent_menu_item,
                    RuxMenuPositionFunc func, ilvopointer data, ilvouint button,
                    ilvouint32 activate_time);
void rux_menu_popdown(RuxMenu *menu);
RuxWidget *rux_menu_get_active(RuxMenu *menu);
void rux_menu_set_active(RuxMenu *menu, ilvouint index);
void rux_menu_set_accel_group(RuxMenu *menu, RuxAccelGroup *accel_group);
RuxAccelGroup *rux_menu_get_accel_group(RuxMenu *menu);
RuxAccelGroup *rux_menu_ensure_uline_accel_group(RuxMenu *menu);
RuxAccelGroup *rux_menu_get_uline_accel_group(RuxMenu *menu);
void rux_menu_reposition(RuxMenu *menu);
void rux_menu_set_tearoff_state(RuxMenu *menu, ilvoboolean torn_off);
void rux_menu_set_title(RuxMenu *menu, const ilvochar *title);
void rux_menu_reorder_child(RuxMenu *menu, RuxWidget *child, ilvoint position);
void rux_menu_attach_to_widget(RuxMenu *menu, RuxWidget *attach_widget,
                               RuxMenuDetachFunc detacher);
RuxWidget *rux_menu_get_attach_widget(RuxMenu *menu);
void rux_menu_detach(RuxMenu *menu);

ILVO_END_DECLS

#endif /* RUX_MENU_H */
