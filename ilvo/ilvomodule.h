/* Loadable modules. */
#ifndef ILVO_MODULE_H
#define ILVO_MODULE_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoModule IlvoModule;

typedef enum {
  ILVO_MODULE_BIND_LAZY = 1 << 0
} IlvoModuleFlags;

ilvoboolean ilvo_module_supported(void);
/* Opens a shared object by path (NULL: the program itself).  Opening one
 * that is open already answers the same handle with one more use.  NULL
 * on failure; ilvo_module_error then tells why. */
IlvoModule *ilvo_module_open(const ilvochar *file_name, IlvoModuleFlags flags);
/* Drops one use; the last closes the object unless it was made resident. */
ilvoboolean ilvo_module_close(IlvoModule *module);
void ilvo_module_make_resident(IlvoModule *module);
/* The text of the last failure on this thread, or NULL. */
const ilvochar *ilvo_module_error(void);
ilvoboolean ilvo_module_symbol(IlvoModule *module, const ilvochar *symbol_name,
                               ilvopointer *symbol);
const ilvochar *ilvo_module_name(IlvoModule *module);

ILVO_END_DECLS

#endif /* ILVO_MODULE_H */
