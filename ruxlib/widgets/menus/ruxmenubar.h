/* The menu bar: a horizontal menu shell inside an application window whose
 * items' submenus open below them. */
#ifndef RUX_MENU_BAR_H
#define RUX_MENU_BAR_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/menus/ruxmenushell.h>

/* Declares the bar as a subclass of the menu shell that adds one field, the shadow of its box.
   Children are added through the append, prepend and insert calls, which work on the embedded
   shell. */
ILVO_BEGIN_DECLS

#define RUX_TYPE_MENU_BAR (rux_menu_bar_get_type())
#define RUX_MENU_BAR(obj) RUX_CHECK_CAST((obj), RUX_TYPE_MENU_BAR, RuxMenuBar)
#define RUX_MENU_BAR_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_MENU_BAR, RuxMenuBarClass)
#define RUX_IS_MENU_BAR(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_MENU_BAR)
#define RUX_IS_MENU_BAR_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_MENU_BAR)

typedef struct _RuxMenuBar RuxMenuBar;
typedef struct _RuxMenuBarClass RuxMenuBarClass;

struct _RuxMenuBar {
  /* Has to stay the first member: the implementation casts a bar's pointer straight to
     RuxMenuShell, and the class struct follows the same layout. */
  RuxMenuShell menu_shell;

  RuxShadowType shadow_type;
};

struct _RuxMenuBarClass {
  RuxMenuShellClass parent_class;
};

RuxType rux_menu_bar_get_type(void);
RuxWidget *rux_menu_bar_new(void);
void rux_menu_bar_append(RuxMenuBar *menu_bar, RuxWidget *child);
void rux_menu_bar_prepend(RuxMenuBar *menu_bar, RuxWidget *child);
void rux_menu_bar_insert(RuxMenuBar *menu_bar, RuxWidget *child, ilvoint position);
void rux_menu_bar_set_shadow_type(RuxMenuBar *menu_bar, RuxShadowType type);

ILVO_END_DECLS

#endif /* RUX_MENU_BAR_H */
