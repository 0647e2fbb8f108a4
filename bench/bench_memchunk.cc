// Memory chunks: object instances, events and signal handlers come from
// them, so an alloc/free pair is paid for every one of those records.
#include <benchmark/benchmark.h>
#include <ilvo/ilvo.h>

#include <vector>

namespace {

struct Record {
  void *links[4];
  int fields[10];
};

// One atom taken and given back, the common case of a short-lived event.
void BM_AllocFree(benchmark::State &state) {
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("bench", sizeof(Record), 4096, ILVO_ALLOC_AND_FREE);
  for (auto _ : state) {
    void *atom = ilvo_mem_chunk_alloc0(chunk);
    benchmark::DoNotOptimize(atom);
    ilvo_mem_chunk_free(chunk, atom);
  }
  ilvo_mem_chunk_destroy(chunk);
}
BENCHMARK(BM_AllocFree);

// A redraw's worth of atoms out at once, then all given back: reported per
// alloc/free pair.
void BM_AllocManyThenFree(benchmark::State &state) {
  const int n = int(state.range(0));
  IlvoMemChunk *chunk = ilvo_mem_chunk_new("bench", sizeof(Record), 4096, ILVO_ALLOC_AND_FREE);
  std::vector<void *> atoms(n);
  for (auto _ : state) {
    for (int i = 0; i < n; i++) atoms[i] = ilvo_mem_chunk_alloc0(chunk);
    for (int i = 0; i < n; i++) ilvo_mem_chunk_free(chunk, atoms[i]);
  }
  state.SetItemsProcessed(state.iterations() * n);
  ilvo_mem_chunk_destroy(chunk);
}
BENCHMARK(BM_AllocManyThenFree)->Arg(10000);

}  // namespace
