/* The item: the base of selectable entries of lists, trees and menus; a
 * bin with its own window and the signals "select", "deselect" and
 * "toggle".  Activating an item toggles it. */
#ifndef RUX_ITEM_H
#define RUX_ITEM_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxbin.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_ITEM (rux_item_get_type())
#define RUX_ITEM(obj) RUX_CHECK_CAST((obj), RUX_TYPE_ITEM, RuxItem)
#define RUX_ITEM_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ITEM, RuxItemClass)
#define RUX_IS_ITEM(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_ITEM)
#define RUX_IS_ITEM_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ITEM)

typedef struct _RuxItem RuxItem;
typedef struct _RuxItemClass RuxItemClass;

struct _RuxItem {
  RuxBin bin;
};

struct _RuxItemClass {
  RuxBinClass parent_class;

  void (*select)(RuxItem *item);
  void (*deselect)(RuxItem *item);
  void (*toggle)(RuxItem *item);
};

RuxType rux_item_get_type(void);
void rux_item_select(RuxItem *item);
void rux_item_deselect(RuxItem *item);
void rux_item_toggle(RuxItem *item);

ILVO_END_DECLS

#endif /* RUX_ITEM_H */
