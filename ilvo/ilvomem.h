/* Memory allocation: the allocators never answer NULL for a non-zero size;
 * when memory runs out they log at the error level, which ends the process. */
#ifndef ILVO_MEM_H
#define ILVO_MEM_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

ilvopointer ilvo_malloc(ilvoulong size);
ilvopointer ilvo_malloc0(ilvoulong size);
ilvopointer ilvo_realloc(ilvopointer mem, ilvoulong size);
void ilvo_free(ilvopointer mem);
ilvopointer ilvo_memdup(ilvoconstpointer mem, ilvouint byte_size);

#define ilvo_new(type, count) \
  ((type *)ilvo_malloc((ilvoulong)sizeof(type) * (ilvoulong)(count)))
#define ilvo_new0(type, count) \
  ((type *)ilvo_malloc0((ilvoulong)sizeof(type) * (ilvoulong)(count)))
#define ilvo_renew(type, mem, count) \
  ((type *)ilvo_realloc((mem), (ilvoulong)sizeof(type) * (ilvoulong)(count)))

ILVO_END_DECLS

#endif /* ILVO_MEM_H */
