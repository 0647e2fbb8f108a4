/* The menu shell: the container beneath menus and menu bars.  It keeps the
 * items in order, the selected one, the link to the shell that opened it,
 * and menu mode with its grabs; a chain of shells acts as one. */
#ifndef RUX_MENU_SHELL_H
#define RUX_MENU_SHELL_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxcontainer.h>
#include <ruxlib/core/ruxenums.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_MENU_SHELL (rux_menu_shell_get_type())
#define RUX_MENU_SHELL(obj) RUX_CHECK_CAST((obj), RUX_TYPE_MENU_SHELL, RuxMenuShell)
#define RUX_MENU_SHELL_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_MENU_SHELL, RuxMenuShellClass)
#define RUX_IS_MENU_SHELL(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_MENU_SHELL)
#define RUX_IS_MENU_SHELL_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_MENU_SHELL)

typedef struct _RuxMenuShell RuxMenuShell;
typedef struct _RuxMenuShellClass RuxMenuShellClass;

struct _RuxMenuShell {
  RuxContainer container;

  IlvoList *children;
  RuxWidget *active_menu_item;
  RuxWidget *parent_menu_shell;

  ilvouint active : 1;
  ilvouint have_grab : 1;
  ilvouint have_xgrab : 1;
  ilvouint button : 2;
  ilvouint ignore_leave : 1;
  ilvouint ignore_enter : 1;

  ilvouint32 activate_time;
};

struct _RuxMenuShellClass {
  RuxContainerClass parent_class;

  ilvouint submenu_placement : 1; /* RuxSubmenuPlacement */

  void (*deactivate)(RuxMenuShell *menu_shell);
  void (*selection_done)(RuxMenuShell *menu_shell);
  void (*move_current)(RuxMenuShell *menu_shell, RuxMenuDirectionType direction);
  void (*activate_current)(RuxMenuShell *menu_shell, ilvoboolean force_hide);
  void (*cancel)(RuxMenuShell *menu_shell);
};

RuxType rux_menu_shell_get_type(void);
void rux_menu_shell_append(RuxMenuShell *menu_shell, RuxWidget *child);
void rux_menu_shell_prepend(RuxMenuShell *menu_shell, RuxWidget *child);
void rux_menu_shell_insert(RuxMenuShell *menu_shell, RuxWidget *child, ilvoint position);
void rux_menu_shell_deactivate(RuxMenuShell *menu_shell);
void rux_menu_shell_select_item(RuxMenuShell *menu_shell, RuxWidget *menu_item);
void rux_menu_shell_deselect(RuxMenuShell *menu_shell);
void rux_menu_shell_activate_item(RuxMenuShell *menu_shell, RuxWidget *menu_item,
                                  ilvoboolean force_deactivate);

ILVO_END_DECLS

#endif /* RUX_MENU_SHELL_H */
