// Memory chunks.  Each atom is its own heap block, recorded in the chunk so
// that reset and destroy can free what is still out and so that a stray
// free is caught; memory checkers then see every record on its own.
#include "ilvomemchunk.h"

#include <mutex>
#include <string>
#include <unordered_set>

#include "ilvolog.h"
#include "ilvomem.h"

struct _IlvoMemChunk {
  std::string name;
  ilvoint atom_size;
  ilvoulong area_size;
  ilvoint type;
  std::unordered_set<void *> atoms;
  std::mutex lock;  // chunks may be shared by threads, like the heap
};

IlvoMemChunk *ilvo_mem_chunk_new(const ilvochar *name, ilvoint atom_size, ilvoulong area_size,
                                 ilvoint type) {
  ilvo_return_val_if_fail(atom_size > 0, nullptr);
  ilvo_return_val_if_fail(type == ILVO_ALLOC_ONLY || type == ILVO_ALLOC_AND_FREE, nullptr);
  auto *chunk = new IlvoMemChunk;
  chunk->name = name ? name : "";
  chunk->atom_size = atom_size;
  chunk->area_size = ILVO_MAX(area_size, (ilvoulong)atom_size);
  chunk->type = type;
  return chunk;
}

void ilvo_mem_chunk_reset(IlvoMemChunk *mem_chunk) {
  ilvo_return_if_fail(mem_chunk != nullptr);
  std::lock_guard<std::mutex> guard(mem_chunk->lock);
  for (void *atom : mem_chunk->atoms) ilvo_free(atom);
  mem_chunk->atoms.clear();
}

void ilvo_mem_chunk_destroy(IlvoMemChunk *mem_chunk) {
  ilvo_return_if_fail(mem_chunk != nullptr);
  ilvo_mem_chunk_reset(mem_chunk);
  delete mem_chunk;
}

static ilvopointer chunk_alloc(IlvoMemChunk *mem_chunk, bool zeroed) {
  void *atom = zeroed ? ilvo_malloc0(mem_chunk->atom_size) : ilvo_malloc(mem_chunk->atom_size);
  std::lock_guard<std::mutex> guard(mem_chunk->lock);
  mem_chunk->atoms.insert(atom);
  return atom;
}

ilvopointer ilvo_mem_chunk_alloc(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, nullptr);
  return chunk_alloc(mem_chunk, false);
}

ilvopointer ilvo_mem_chunk_alloc0(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, nullptr);
  return chunk_alloc(mem_chunk, true);
}

void ilvo_mem_chunk_free(IlvoMemChunk *mem_chunk, ilvopointer mem) {
  ilvo_return_if_fail(mem_chunk != nullptr);
  ilvo_return_if_fail(mem != nullptr);
  if (mem_chunk->type != ILVO_ALLOC_AND_FREE) return;
  std::unique_lock<std::mutex> guard(mem_chunk->lock);
  if (mem_chunk->atoms.erase(mem) == 0) {
    guard.unlock();
    ilvo_warning("ilvo_mem_chunk_free(): %p is not an atom of the memory chunk \"%s\"", mem,
                 mem_chunk->name.c_str());
    return;
  }
  guard.unlock();
  ilvo_free(mem);
}

void ilvo_mem_chunk_clean(IlvoMemChunk *mem_chunk) { ilvo_return_if_fail(mem_chunk != nullptr); }

const ilvochar *ilvo_mem_chunk_name(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, nullptr);
  return mem_chunk->name.c_str();
}

ilvoint ilvo_mem_chunk_atom_size(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, 0);
  return mem_chunk->atom_size;
}

ilvoulong ilvo_mem_chunk_area_size(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, 0);
  return mem_chunk->area_size;
}

ilvoint ilvo_mem_chunk_type(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, 0);
  return mem_chunk->type;
}

ilvouint ilvo_mem_chunk_n_atoms(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, 0);
  std::lock_guard<std::mutex> guard(mem_chunk->lock);
  return (ilvouint)mem_chunk->atoms.size();
}
