// Memory chunks: the two modes, what reset and destroy free, and a free
// that does not belong to the chunk.
#include <gtest/gtest.h>

#include <cstring>

#include "support/logcapture.h"

namespace {

struct Record {
  int a;
  double b;
  char name[20];
};

TEST(MemChunk, KeepsNameSizesAndMode) {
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

}  // namespace
