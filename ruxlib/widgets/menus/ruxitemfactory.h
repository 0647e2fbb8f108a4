/* The item factory: builds a menu bar, a pop-up menu or an option menu
 * from a table of entries such as { "/File/_Open", "<Control>o", callback,
 * action, NULL }.  Missing parent branches are made on the way; every path
 * is remembered in one process-wide table of items shared by all
 * factories, which keeps the accelerators of all widgets of a path in step
 * and which accelerator path files dump and read back. */
#ifndef RUX_ITEM_FACTORY_H
#define RUX_ITEM_FACTORY_H

#include <stdio.h>

#include <ilvo/ilvohash.h>
#include <ilvo/ilvolist.h>
#include <ilvo/ilvoscanner.h>
#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxaccelgroup.h>
#include <ruxlib/core/ruxbindings.h>
#include <ruxlib/core/ruxwidget.h>
#include <ruxlib/object/ruxobject.h>
#include <ruxlib/widgets/menus/ruxmenufactory.h>

ILVO_BEGIN_DECLS

typedef void (*RuxPrintFunc)(ilvopointer func_data, ilvochar *str);
typedef ilvochar *(*RuxTranslateFunc)(const ilvochar *path, ilvopointer func_data);
typedef void (*RuxItemFactoryCallback)(void);
/* Callback type 1. */
typedef void (*RuxItemFactoryCallback1)(ilvopointer callback_data, ilvouint callback_action,
                                        RuxWidget *widget);
/* Callback type 2. */
typedef void (*RuxItemFactoryCallback2)(RuxWidget *widget, ilvopointer callback_data,
                                        ilvouint callback_action);

#define RUX_TYPE_ITEM_FACTORY (rux_item_factory_get_type())
#define RUX_ITEM_FACTORY(object) \
  RUX_CHECK_CAST((object), RUX_TYPE_ITEM_FACTORY, RuxItemFactory)
#define RUX_ITEM_FACTORY_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_ITEM_FACTORY, RuxItemFactoryClass)
#define RUX_IS_ITEM_FACTORY(object) RUX_CHECK_TYPE((object), RUX_TYPE_ITEM_FACTORY)
#define RUX_IS_ITEM_FACTORY_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_ITEM_FACTORY)

typedef struct _RuxItemFactory RuxItemFactory;
typedef struct _RuxItemFactoryClass RuxItemFactoryClass;
typedef struct _RuxItemFactoryEntry RuxItemFactoryEntry;
typedef struct _RuxItemFactoryItem RuxItemFactoryItem;

struct _RuxItemFactory {
  RuxObject object;

  ilvochar *path;
  RuxAccelGroup *accel_group;
  RuxWidget *widget; /* cleared when the widget is destroyed */
  IlvoSList *items;  /* of RuxItemFactoryItem, no duplicates */

  RuxTranslateFunc translate_func;
  ilvopointer translate_data;
  IlvoDestroyNotify translate_notify;
};

struct _RuxItemFactoryClass {
  RuxObjectClass object_class;

  ilvochar *comment_pair; /* comment start, then comment end */
  IlvoHashTable *item_table; /* full path -> RuxItemFactoryItem */
  ilvopointer reserved;
};

struct _RuxItemFactoryEntry {
  ilvochar *path;
  ilvochar *accelerator;
  RuxItemFactoryCallback callback;
  ilvouint callback_action;
  /* NULL, "", "<Item>", "<Title>", "<CheckItem>", "<ToggleItem>",
   * "<RadioItem>", the path of a radio item to join, "<Tearoff>",
   * "<Separator>", "<Branch>" or "<LastBranch>". */
  ilvochar *item_type;
};

struct _RuxItemFactoryItem {
  ilvochar *path; /* full path, without underscores */
  ilvouint accelerator_key;
  ilvouint accelerator_mods;
  ilvouint modified : 1;
  ilvouint in_propagation : 1;
  ilvopointer reserved;
  IlvoSList *widgets;
};

RuxType rux_item_factory_get_type(void);
RuxItemFactory *rux_item_factory_new(RuxType container_type, const ilvochar *path,
                                     RuxAccelGroup *accel_group);
void rux_item_factory_construct(RuxItemFactory *ifactory, RuxType container_type,
                                const ilvochar *path, RuxAccelGroup *accel_group);

RuxItemFactory *rux_item_factory_from_path(const ilvochar *path);
RuxItemFactory *rux_item_factory_from_widget(RuxWidget *widget);
ilvochar *rux_item_factory_path_from_widget(RuxWidget *widget);
void rux_item_factory_add_foreign(RuxWidget *accel_widget, const ilvochar *full_path,
                                  RuxAccelGroup *accel_group, ilvouint keyval,
                                  NoxModifierType modifiers);

void rux_item_factory_create_item(RuxItemFactory *ifactory, RuxItemFactoryEntry *entry,
                                  ilvopointer callback_data, ilvouint callback_type);
void rux_item_factory_create_items(RuxItemFactory *ifactory, ilvouint n_entries,
                                   RuxItemFactoryEntry *entries, ilvopointer callback_data);
void rux_item_factory_create_items_ac(RuxItemFactory *ifactory, ilvouint n_entries,
                                      RuxItemFactoryEntry *entries, ilvopointer callback_data,
                                      ilvouint callback_type);
void rux_item_factory_create_menu_entries(ilvouint n_entries, RuxMenuEntry *entries);

RuxWidget *rux_item_factory_get_widget(RuxItemFactory *ifactory, const ilvochar *path);
RuxWidget *rux_item_factory_get_widget_by_action(RuxItemFactory *ifactory, ilvouint action);
RuxWidget *rux_item_factory_get_item(RuxItemFactory *ifactory, const ilvochar *path);
RuxWidget *rux_item_factory_get_item_by_action(RuxItemFactory *ifactory, ilvouint action);

void rux_item_factory_delete_item(RuxItemFactory *ifactory, const ilvochar *path);
void rux_item_factory_delete_entry(RuxItemFactory *ifactory, RuxItemFactoryEntry *entry);
void rux_item_factory_delete_entries(RuxItemFactory *ifactory, ilvouint n_entries,
                                     RuxItemFactoryEntry *entries);
void rux_item_factories_path_delete(const ilvochar *ifactory_path, const ilvochar *path);

void rux_item_factory_popup(RuxItemFactory *ifactory, ilvouint x, ilvouint y,
                            ilvouint mouse_button, ilvouint32 time);
void rux_item_factory_popup_with_data(RuxItemFactory *ifactory, ilvopointer popup_data,
                                      IlvoDestroyNotify destroy, ilvouint x, ilvouint y,
                                      ilvouint mouse_button, ilvouint32 time);
ilvopointer rux_item_factory_popup_data(RuxItemFactory *ifactory);
ilvopointer rux_item_factory_popup_data_from_widget(RuxWidget *widget);
void rux_item_factory_set_translate_func(RuxItemFactory *ifactory, RuxTranslateFunc func,
                                         ilvopointer data, IlvoDestroyNotify notify);

/* Accelerator path files: one statement (menu-path "<main>/File/Open"
 * "<Control>o") per item; items whose accelerator nobody changed are
 * written commented out. */
void rux_item_factory_dump_items(RuxPatternSpec *path_pspec, ilvoboolean unused,
                                 RuxPrintFunc print_func, ilvopointer func_data);
void rux_item_factory_dump_rc(const ilvochar *file_name, RuxPatternSpec *path_pspec,
                              ilvoboolean unused);
void rux_item_factory_print_func(ilvopointer file_pointer, ilvochar *string);
void rux_item_factory_parse_rc(const ilvochar *file_name);
void rux_item_factory_parse_rc_string(const ilvochar *rc_string);
void rux_item_factory_parse_rc_scanner(IlvoScanner *scanner);

ILVO_END_DECLS

#endif /* RUX_ITEM_FACTORY_H */
