/* Memory chunks: named pools of equal-sized records.
 *
 * A chunk hands out atoms of one size.  In ILVO_ALLOC_ONLY mode atoms are
 * never given back one by one: ilvo_mem_chunk_free does nothing and the
 * memory returns at ilvo_mem_chunk_reset or ilvo_mem_chunk_destroy.  In
 * ILVO_ALLOC_AND_FREE mode each atom may be freed on its own.  Atoms are
 * cut from areas of area_size bytes and aligned for any type; sanitizer
 * builds make each atom a heap block of its own, so that memory checkers
 * see each record. */
#ifndef ILVO_MEMCHUNK_H
#define ILVO_MEMCHUNK_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

#define ILVO_ALLOC_ONLY 1
#define ILVO_ALLOC_AND_FREE 2

typedef struct _IlvoMemChunk IlvoMemChunk;

/* The name is copied.  atom_size must be positive; area_size is raised to
 * at least one atom. */
IlvoMemChunk *ilvo_mem_chunk_new(const ilvochar *name, ilvoint atom_size, ilvoulong area_size,
                                 ilvoint type);
/* Frees the chunk and every atom still allocated from it. */
void ilvo_mem_chunk_destroy(IlvoMemChunk *mem_chunk);
ilvopointer ilvo_mem_chunk_alloc(IlvoMemChunk *mem_chunk);
ilvopointer ilvo_mem_chunk_alloc0(IlvoMemChunk *mem_chunk);
/* Returns one atom (ILVO_ALLOC_AND_FREE only; a no-op otherwise).  An atom
 * this chunk did not hand out is refused with a warning. */
void ilvo_mem_chunk_free(IlvoMemChunk *mem_chunk, ilvopointer mem);
/* Frees every atom; the chunk stays usable. */
void ilvo_mem_chunk_reset(IlvoMemChunk *mem_chunk);
/* Gives the areas back to the system when no atom is out. */
void ilvo_mem_chunk_clean(IlvoMemChunk *mem_chunk);

const ilvochar *ilvo_mem_chunk_name(IlvoMemChunk *mem_chunk);
ilvoint ilvo_mem_chunk_atom_size(IlvoMemChunk *mem_chunk);
ilvoulong ilvo_mem_chunk_area_size(IlvoMemChunk *mem_chunk);
ilvoint ilvo_mem_chunk_type(IlvoMemChunk *mem_chunk);
/* The number of atoms allocated and not yet freed. */
ilvouint ilvo_mem_chunk_n_atoms(IlvoMemChunk *mem_chunk);

#define ilvo_chunk_new(type, chunk) ((type *)ilvo_mem_chunk_alloc(chunk))
#define ilvo_chunk_new0(type, chunk) ((type *)ilvo_mem_chunk_alloc0(chunk))
#define ilvo_chunk_free(mem, mem_chunk) ilvo_mem_chunk_free((mem_chunk), (mem))

ILVO_END_DECLS

#endif /* ILVO_MEMCHUNK_H */
