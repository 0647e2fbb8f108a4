/* The option menu: a button that shows the current choice of an attached
 * menu by borrowing the chosen item's child, and pops the menu up over
 * itself with that choice under the pointer. */
#ifndef RUX_OPTION_MENU_H
#define RUX_OPTION_MENU_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/basic/ruxbutton.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_OPTION_MENU (rux_option_menu_get_type())
#define RUX_OPTION_MENU(obj) RUX_CHECK_CAST((obj), RUX_TYPE_OPTION_MENU, RuxOptionMenu)
#define RUX_OPTION_MENU_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_OPTION_MENU, RuxOptionMenuClass)
#define RUX_IS_OPTION_MENU(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_OPTION_MENU)
#define RUX_IS_OPTION_MENU_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_OPTION_MENU)

typedef struct _RuxOptionMenu RuxOptionMenu;
typedef struct _RuxOptionMenuClass RuxOptionMenuClass;

struct _RuxOptionMenu {
  RuxButton button;

  RuxWidget *menu;
  RuxWidget *menu_item; /* referenced while its child is shown here */
  ilvouint16 width;     /* largest requested size of the menu's visible items */
  ilvouint16 height;
};

struct _RuxOptionMenuClass {
  RuxButtonClass parent_class;
};

RuxType rux_option_menu_get_type(void);
RuxWidget *rux_option_menu_new(void);
RuxWidget *rux_option_menu_get_menu(RuxOptionMenu *option_menu);
void rux_option_menu_set_menu(RuxOptionMenu *option_menu, RuxWidget *menu);
void rux_option_menu_remove_menu(RuxOptionMenu *option_menu);
void rux_option_menu_set_history(RuxOptionMenu *option_menu, ilvouint index);

ILVO_END_DECLS

#endif /* RUX_OPTION_MENU_H */
