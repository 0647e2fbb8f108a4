// Memory chunks: the two modes, what reset and destroy free, and a free
// that does not belong to the chunk.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "support/logcapture.h"

namespace {

// Drives chunks of fixed-size atoms through creation, allocation, free, reset and destroy, and
// reads the effect back mainly through the count of live atoms. In ILVO_ALLOC_AND_FREE mode a free
// lowers that count; in ILVO_ALLOC_ONLY mode it holds until a reset. The tests make their own
// chunks and destroy them at the end, so none relies on another. Where a refusal is provoked, a
// LogCapture is set up first and then searched for the message.
struct Record {
  int a;
  double b;
  char name[20];
};

TEST(MemChunk, KeepsNameSizesAndMode) {
  // The 4 bytes asked for cannot hold a Record, whose name alone takes 20, so the area size is
  // raised to exactly sizeof(Record).
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("records", sizeof(Record), 4, ILVO_ALLOC_AND_FREE);
  EXPECT_STREQ(ilvo_mem_chunk_name(chunk), "records");
  EXPECT_EQ(ilvo_mem_chunk_atom_size(chunk), (ilvoint)sizeof(Record));
  EXPECT_EQ(ilvo_mem_chunk_area_size(chunk), sizeof(Record));  // at least one atom
  EXPECT_EQ(ilvo_mem_chunk_type(chunk), ILVO_ALLOC_AND_FREE);
  ilvo_mem_chunk_destroy(chunk);
}

TEST(MemChunk, AllocateAndFree) {
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("rec", sizeof(Record), 1024, ILVO_ALLOC_AND_FREE);
  Record *zeroed = ilvo_chunk_new0(Record, chunk);
  EXPECT_EQ(zeroed->a, 0);
  EXPECT_EQ(zeroed->name[19], 0);
  Record *plain = ilvo_chunk_new(Record, chunk);
  std::strcpy(plain->name, "written in full");
  EXPECT_NE(plain, zeroed);
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 2u);
  ilvo_chunk_free(zeroed, chunk);
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 1u);
  // Destroy frees what is still out (the sanitizer build sees a leak otherwise).
  ilvo_mem_chunk_destroy(chunk);
}

TEST(MemChunk, AllocateOnlyKeepsAtomsUntilReset) {
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("only", 16, 160, ILVO_ALLOC_ONLY);
  void *a = ilvo_mem_chunk_alloc(chunk);
  ilvo_mem_chunk_alloc(chunk);
  ilvo_mem_chunk_free(chunk, a);
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 2u);
  ilvo_mem_chunk_clean(chunk);
  ilvo_mem_chunk_reset(chunk);
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 0u);
  ilvo_mem_chunk_alloc0(chunk);  // still usable after reset
  ilvo_mem_chunk_destroy(chunk);
}

TEST(MemChunk, BadArgumentsAreRefused) {
  ruxtest::LogCapture log;
  // A zero atom size and an unknown mode each give null, and the two calls together log exactly 2
  // critical messages.
  EXPECT_EQ(ilvo_mem_chunk_new("zero", 0, 100, ILVO_ALLOC_ONLY), nullptr);
  EXPECT_EQ(ilvo_mem_chunk_new("mode", 8, 100, 3), nullptr);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();

  IlvoMemChunk *chunk = ilvo_mem_chunk_new("mine", 8, 64, ILVO_ALLOC_AND_FREE);
  int stranger;
  ilvo_mem_chunk_free(chunk, &stranger);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "is not an atom of the memory chunk \"mine\""))
      << log.dump();
  ilvo_mem_chunk_destroy(chunk);
}

TEST(MemChunk, FreedAtomsAreReusedAndZeroedAgain) {
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("reuse", sizeof(Record), 1024, ILVO_ALLOC_AND_FREE);
  std::vector<Record *> taken;
  for (int i = 0; i < 8; i++) {
    taken.push_back(ilvo_chunk_new(Record, chunk));
    // Dirties the whole atom, padding included, so that a reused atom handed out without clearing
    // would show 0xA5 in the byte check below.
    std::memset(taken.back(), 0xA5, sizeof(Record));
  }
  // All 8 go back before any new allocation, so the second round can draw on used atoms.
  for (Record *record : taken) ilvo_chunk_free(record, chunk);
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 0u);
  for (int i = 0; i < 8; i++) {
    auto *record = ilvo_chunk_new0(Record, chunk);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(record);
    for (size_t b = 0; b < sizeof(Record); b++) ASSERT_EQ(bytes[b], 0) << "atom " << i;
  }
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 8u);
  ilvo_mem_chunk_destroy(chunk);
}

// An odd atom size and small areas: many areas, every atom distinct, aligned
// for any type and writable in full.
TEST(MemChunk, ManyAtomsAcrossAreasAreDistinctAndAligned) {
  const int atom_size = 13, count = 1000;
  // Taken as asked, an area of 100 bytes holds at most 7 atoms of 13 bytes (91), so 1000 atoms
  // need at least 143 areas.
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("many", atom_size, 100, ILVO_ALLOC_AND_FREE);
  std::set<uintptr_t> seen;
  for (int i = 0; i < count; i++) {
    auto *atom = static_cast<unsigned char *>(ilvo_mem_chunk_alloc(chunk));
    // The mask keeps the fill value within a byte, so atom 256 is filled with 0 again. The values
    // are not read back; what matters is that all 13 bytes are written.
    std::memset(atom, i & 0xFF, atom_size);
    EXPECT_EQ(uintptr_t(atom) % alignof(max_align_t), 0u);
    seen.insert(uintptr_t(atom));
  }
  // The set drops duplicates, so an address handed out twice would leave fewer than 1000.
  EXPECT_EQ(seen.size(), size_t(count));
  // The set is sorted, so comparing neighbours covers every pair: after an atom at 0x1000 the next
  // may start no lower than 0x100D. std::next needs at least one element in the set.
  for (auto atom = seen.begin(), next = std::next(atom); next != seen.end(); atom = next++)
    EXPECT_LE(*atom + atom_size, *next);  // no two overlap
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), unsigned(count));
  ilvo_mem_chunk_reset(chunk);
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 0u);
  void *again = ilvo_mem_chunk_alloc0(chunk);  // reusable after reset
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 1u);
  ilvo_mem_chunk_destroy(chunk);
}

// Anything that is not an atom out of the chunk is refused, and the chunk
// stays as it was.
TEST(MemChunk, StrayFreesWarnAndChangeNothing) {
  ruxtest::LogCapture log;
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("mine", 32, 256, ILVO_ALLOC_AND_FREE);
  IlvoMemChunk *other = ilvo_mem_chunk_new("other", 32, 256, ILVO_ALLOC_AND_FREE);
  // Held as char * so that kept + 8 counts in bytes and lands inside the 32-byte atom, not at its
  // start.
  auto *kept = static_cast<char *>(ilvo_mem_chunk_alloc(chunk));
  void *freed = ilvo_mem_chunk_alloc(chunk);
  ilvo_mem_chunk_free(chunk, freed);
  void *foreign = ilvo_mem_chunk_alloc(other);
  int stranger;
  struct Case {
    const char *what;
    void *mem;
  } cases[] = {
      {"a foreign pointer", &stranger},
      {"a pointer inside an atom", kept + 8},
      {"an atom freed already", freed},
      {"an atom of another chunk", foreign},
  };
  for (const Case &c : cases) {
    // Without this, the warning from an earlier case would satisfy the check for the current one.
    log.clear();
    ilvo_mem_chunk_free(chunk, c.mem);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "is not an atom of the memory chunk \"mine\""))
        << c.what << "\n" << log.dump();
    EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 1u) << c.what;
  }
  // The foreign atom is still counted by its owner, although it was passed to a free on the other
  // chunk.
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(other), 1u);
  ilvo_mem_chunk_free(chunk, kept);  // the real atom still frees
  EXPECT_EQ(ilvo_mem_chunk_n_atoms(chunk), 0u);
  ilvo_mem_chunk_destroy(other);
  ilvo_mem_chunk_destroy(chunk);
}

}  // namespace
