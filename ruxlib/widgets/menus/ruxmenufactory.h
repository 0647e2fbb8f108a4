/* The menu factory: the older, plain-record way of building menus and menu
 * bars from slash-separated paths such as "File/Open".  Kept for old
 * programs; creating one logs that it is deprecated. */
#ifndef RUX_MENU_FACTORY_H
#define RUX_MENU_FACTORY_H

#include <ilvo/ilvolist.h>
#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxaccelgroup.h>
#include <ruxlib/core/ruxwidget.h>

ILVO_BEGIN_DECLS

typedef enum {
  RUX_MENU_FACTORY_MENU,
  RUX_MENU_FACTORY_MENU_BAR,
  RUX_MENU_FACTORY_OPTION_MENU
} RuxMenuFactoryType;

typedef struct _RuxMenuEntry RuxMenuEntry;
typedef struct _RuxMenuPath RuxMenuPath;
typedef struct _RuxMenuFactory RuxMenuFactory;
typedef void (*RuxMenuCallback)(RuxWidget *widget, ilvopointer user_data);

struct _RuxMenuEntry {
  ilvochar *path;
  ilvochar *accelerator;
  RuxMenuCallback callback;
  ilvopointer callback_data;
  RuxWidget *widget; /* output: the item made or found for the entry */
};

struct _RuxMenuPath {
  ilvochar *path;
  RuxWidget *widget;
};

struct _RuxMenuFactory {
  ilvochar *path;
  RuxMenuFactoryType type;
  RuxAccelGroup *accel_group;
  RuxWidget *widget;
  IlvoList *subfactories;
};

RuxMenuFactory *rux_menu_factory_new(RuxMenuFactoryType type);
void rux_menu_factory_destroy(RuxMenuFactory *factory);
void rux_menu_factory_add_entries(RuxMenuFactory *factory, RuxMenuEntry *entries, int nentries);
void rux_menu_factory_add_subfactory(RuxMenuFactory *factory, RuxMenuFactory *subfactory,
                                     const char *path);
void rux_menu_factory_remove_paths(RuxMenuFactory *factory, char **paths, int npaths);
void rux_menu_factory_remove_entries(RuxMenuFactory *factory, RuxMenuEntry *entries,
                                     int nentries);
void rux_menu_factory_remove_subfactory(RuxMenuFactory *factory, RuxMenuFactory *subfactory,
                                        const char *path);
RuxMenuPath *rux_menu_factory_find(RuxMenuFactory *factory, const char *path);

ILVO_END_DECLS

#endif /* RUX_MENU_FACTORY_H */
