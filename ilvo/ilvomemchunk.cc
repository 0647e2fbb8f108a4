// Memory chunks.  Each atom is its own heap block, recorded in the chunk so
// that reset and destroy can free what is still out and so that a stray
// free is caught; memory checkers then see every record on its own.
#include "ilvomemchunk.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ilvolog.h"
#include "ilvomem.h"

namespace {

// The atoms out, as an open-addressed set of their addresses (linear
// probing, at most three quarters full): recording an atom allocates
// nothing of its own, where a node-based set allocates a node per atom.
class AtomSet {
 public:
  void insert(void *atom) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    place(atom);
    count_++;
  }

  // Answers whether the atom was there.  The entries behind it in its
  // probe run move up, so that every entry stays reachable from its home.
  bool erase(void *atom) {
    if (slots_.empty()) return false;
    size_t mask = slots_.size() - 1;
    size_t hole = home_of(atom);
    while (slots_[hole] != atom) {
      if (!slots_[hole]) return false;
      hole = (hole + 1) & mask;
    }
    for (size_t next = (hole + 1) & mask; slots_[next]; next = (next + 1) & mask) {
      size_t home = home_of(slots_[next]);
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        slots_[hole] = slots_[next];
        hole = next;
      }
    }
    slots_[hole] = nullptr;
    count_--;
    return true;
  }

  template <typename Visit>
  void for_each(Visit visit) const {
    for (void *atom : slots_)
      if (atom) visit(atom);
  }

  void clear() {
    slots_.clear();
    bits_ = 0;
    count_ = 0;
  }

  size_t size() const { return count_; }

 private:
  size_t home_of(void *atom) const {
    return size_t((uintptr_t(atom) * UINT64_C(0x9E3779B97F4A7C15)) >> (64 - bits_));
  }

  void place(void *atom) {
    size_t mask = slots_.size() - 1;
    size_t slot = home_of(atom);
    while (slots_[slot]) slot = (slot + 1) & mask;
    slots_[slot] = atom;
  }

  void grow() {
    std::vector<void *> old = std::move(slots_);
    bits_ = bits_ ? bits_ + 1 : 4;
    slots_.assign(size_t(1) << bits_, nullptr);
    for (void *atom : old)
      if (atom) place(atom);
  }

  std::vector<void *> slots_;  // 2^bits_ of them, NULL where free
  int bits_ = 0;
  size_t count_ = 0;
};

}  // namespace

struct _IlvoMemChunk {
  std::string name;
  ilvoint atom_size;
  ilvoulong area_size;
  ilvoint type;
  AtomSet atoms;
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
  mem_chunk->atoms.for_each(ilvo_free);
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
  if (!mem_chunk->atoms.erase(mem)) {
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
