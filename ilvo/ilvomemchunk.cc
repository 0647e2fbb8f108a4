// Memory chunks.  In release builds atoms are cut from areas of about
// area_size bytes: an alloc pops the free list or takes the next fresh atom
// of the newest area, and a free pushes the atom back.  Areas are kept
// sorted by address and each keeps a bitmap of the atoms out, so that a free
// of anything that is not an atom out of this chunk (a foreign or interior
// pointer, a second free) is caught.  Sanitizer builds instead make each atom
// its own heap block, recorded in a set, so that memory checkers see every
// record on its own.
#include "ilvomemchunk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ilvolog.h"
#include "ilvomem.h"
#include "ilvothread.h"

#if defined(__SANITIZE_ADDRESS__)
#define ILVO_MEM_CHUNK_HEAP_ATOMS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ILVO_MEM_CHUNK_HEAP_ATOMS 1
#endif
#endif

namespace {

#ifdef ILVO_MEM_CHUNK_HEAP_ATOMS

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

// One heap block per atom.
class Atoms {
 public:
  Atoms(size_t atom_size, size_t) : atom_size_(atom_size) {}
  ~Atoms() { reset(); }

  void *alloc() {
    void *atom = ilvo_malloc(atom_size_);
    set_.insert(atom);
    return atom;
  }

  bool free(void *atom) {
    if (!set_.erase(atom)) return false;
    ilvo_free(atom);
    return true;
  }

  void reset() {
    set_.for_each(ilvo_free);
    set_.clear();
  }

  void clean() {}
  size_t size() const { return set_.size(); }

 private:
  size_t atom_size_;
  AtomSet set_;
};

#else

// Atoms cut from areas.  A free atom holds the free list's link and its
// area, so that taking it again needs no search.
class Atoms {
 public:
  Atoms(size_t atom_size, size_t area_size) {
    size_t align = alignof(max_align_t);
    stride_ = (std::max(atom_size, sizeof(FreeAtom)) + align - 1) / align * align;
    per_area_ = std::max<size_t>(1, area_size / stride_);
  }
  ~Atoms() { reset(); }

  void *alloc() {
    Area *area;
    char *atom;
    if (free_list_) {
      area = free_list_->area;
      atom = reinterpret_cast<char *>(free_list_);
      free_list_ = free_list_->next;
    } else {
      if (!fresh_area_ || fresh_area_->fresh == per_area_) fresh_area_ = add_area();
      area = fresh_area_;
      atom = area->base + area->fresh++ * stride_;
    }
    size_t index = size_t(atom - area->base) / stride_;
    area->out[index / 64] |= uint64_t(1) << (index % 64);
    count_++;
    return atom;
  }

  bool free(void *mem) {
    char *atom = static_cast<char *>(mem);
    // The last area starting at or below the atom.
    auto it = std::upper_bound(bases_.begin(), bases_.end(), atom);
    if (it == bases_.begin()) return false;
    Area *area = areas_[size_t(it - bases_.begin()) - 1].get();
    size_t offset = size_t(atom - area->base);
    if (offset % stride_ || offset / stride_ >= area->fresh) return false;
    size_t index = offset / stride_;
    uint64_t bit = uint64_t(1) << (index % 64);
    if (!(area->out[index / 64] & bit)) return false;
    area->out[index / 64] &= ~bit;
    auto *free_atom = reinterpret_cast<FreeAtom *>(atom);
    free_atom->next = free_list_;
    free_atom->area = area;
    free_list_ = free_atom;
    count_--;
    return true;
  }

  void reset() {
    for (auto &area : areas_) ilvo_free(area->base);
    areas_.clear();
    bases_.clear();
    fresh_area_ = nullptr;
    free_list_ = nullptr;
    count_ = 0;
  }

  // Areas are only worth giving back here when nothing is out of any.
  void clean() {
    if (!count_) reset();
  }

  size_t size() const { return count_; }

 private:
  struct Area {
    char *base;
    size_t fresh = 0;           // atoms below this index were handed out at least once
    std::vector<uint64_t> out;  // a bit per atom, set while it is out
  };
  struct FreeAtom {
    FreeAtom *next;
    Area *area;
  };

  Area *add_area() {
    auto area = std::make_unique<Area>();
    area->base = static_cast<char *>(ilvo_malloc(per_area_ * stride_));
    area->out.assign((per_area_ + 63) / 64, 0);
    size_t at = size_t(std::upper_bound(bases_.begin(), bases_.end(), area->base) - bases_.begin());
    bases_.insert(bases_.begin() + ptrdiff_t(at), area->base);
    return areas_.insert(areas_.begin() + ptrdiff_t(at), std::move(area))->get();
  }

  size_t stride_;
  size_t per_area_;
  std::vector<std::unique_ptr<Area>> areas_;  // sorted by address
  std::vector<char *> bases_;                 // their addresses, for the search
  Area *fresh_area_ = nullptr;                // the newest area, whose fresh atoms come next
  FreeAtom *free_list_ = nullptr;
  size_t count_ = 0;
};

#endif

// Chunks may be shared by threads, like the heap; until threads are
// initialised there is only one, and no lock is taken.
class ChunkLock {
 public:
  explicit ChunkLock(std::mutex &mutex) : mutex_(ilvo_threads_got_initialized ? &mutex : nullptr) {
    if (mutex_) mutex_->lock();
  }
  ~ChunkLock() {
    if (mutex_) mutex_->unlock();
  }
  ChunkLock(const ChunkLock &) = delete;
  ChunkLock &operator=(const ChunkLock &) = delete;

 private:
  std::mutex *mutex_;
};

}  // namespace

struct _IlvoMemChunk {
  _IlvoMemChunk(size_t atom_size, size_t area_size) : atoms(atom_size, area_size) {}
  std::string name;
  ilvoint atom_size;
  ilvoulong area_size;
  ilvoint type;
  Atoms atoms;
  std::mutex lock;
};

IlvoMemChunk *ilvo_mem_chunk_new(const ilvochar *name, ilvoint atom_size, ilvoulong area_size,
                                 ilvoint type) {
  ilvo_return_val_if_fail(atom_size > 0, nullptr);
  ilvo_return_val_if_fail(type == ILVO_ALLOC_ONLY || type == ILVO_ALLOC_AND_FREE, nullptr);
  area_size = ILVO_MAX(area_size, (ilvoulong)atom_size);
  auto *chunk = new IlvoMemChunk(size_t(atom_size), size_t(area_size));
  chunk->name = name ? name : "";
  chunk->atom_size = atom_size;
  chunk->area_size = area_size;
  chunk->type = type;
  return chunk;
}

void ilvo_mem_chunk_reset(IlvoMemChunk *mem_chunk) {
  ilvo_return_if_fail(mem_chunk != nullptr);
  ChunkLock guard(mem_chunk->lock);
  mem_chunk->atoms.reset();
}

void ilvo_mem_chunk_destroy(IlvoMemChunk *mem_chunk) {
  ilvo_return_if_fail(mem_chunk != nullptr);
  delete mem_chunk;
}

ilvopointer ilvo_mem_chunk_alloc(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, nullptr);
  ChunkLock guard(mem_chunk->lock);
  return mem_chunk->atoms.alloc();
}

ilvopointer ilvo_mem_chunk_alloc0(IlvoMemChunk *mem_chunk) {
  ilvo_return_val_if_fail(mem_chunk != nullptr, nullptr);
  void *atom;
  {
    ChunkLock guard(mem_chunk->lock);
    atom = mem_chunk->atoms.alloc();
  }
  std::memset(atom, 0, size_t(mem_chunk->atom_size));
  return atom;
}

void ilvo_mem_chunk_free(IlvoMemChunk *mem_chunk, ilvopointer mem) {
  ilvo_return_if_fail(mem_chunk != nullptr);
  ilvo_return_if_fail(mem != nullptr);
  if (mem_chunk->type != ILVO_ALLOC_AND_FREE) return;
  bool freed;
  {
    ChunkLock guard(mem_chunk->lock);
    freed = mem_chunk->atoms.free(mem);
  }
  if (!freed)
    ilvo_warning("ilvo_mem_chunk_free(): %p is not an atom of the memory chunk \"%s\"", mem,
                 mem_chunk->name.c_str());
}

void ilvo_mem_chunk_clean(IlvoMemChunk *mem_chunk) {
  ilvo_return_if_fail(mem_chunk != nullptr);
  ChunkLock guard(mem_chunk->lock);
  mem_chunk->atoms.clean();
}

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
  ChunkLock guard(mem_chunk->lock);
  return (ilvouint)mem_chunk->atoms.size();
}
