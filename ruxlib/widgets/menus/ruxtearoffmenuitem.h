/* The tear-off menu item: a dashed line that tears its menu off into a
 * window of its own, and puts it back. */
#ifndef RUX_TEAROFF_MENU_ITEM_H
#define RUX_TEAROFF_MENU_ITEM_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/widgets/menus/ruxmenuitem.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TEAROFF_MENU_ITEM (rux_tearoff_menu_item_get_type())
#define RUX_TEAROFF_MENU_ITEM(obj) \
  RUX_CHECK_CAST((obj), RUX_TYPE_TEAROFF_MENU_ITEM, RuxTearoffMenuItem)
#define RUX_TEAROFF_MENU_ITEM_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TEAROFF_MENU_ITEM, RuxTearoffMenuItemClass)
#define RUX_IS_TEAROFF_MENU_ITEM(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TEAROFF_MENU_ITEM)
#define RUX_IS_TEAROFF_MENU_ITEM_CLASS(klass) \
  RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TEAROFF_MENU_ITEM)

typedef struct _RuxTearoffMenuItem RuxTearoffMenuItem;
typedef struct _RuxTearoffMenuItemClass RuxTearoffMenuItemClass;

struct _RuxTearoffMenuItem {
  RuxMenuItem menu_item;

  ilvouint torn_off : 1;
};

struct _RuxTearoffMenuItemClass {
  RuxMenuItemClass parent_class;
};

RuxType rux_tearoff_menu_item_get_type(void);
RuxWidget *rux_tearoff_menu_item_new(void);

ILVO_END_DECLS

#endif /* RUX_TEAROFF_MENU_ITEM_H */
