// The cost of one main-loop iteration that dispatches an idle function or
// an expired timeout.
#include <benchmark/benchmark.h>
#include <ilvo/ilvo.h>

namespace {

ilvoboolean keep(ilvopointer data) {
  ++*static_cast<long *>(data);
  return TRUE;
}

void run_iterations(benchmark::State &state, ilvouint id, const long &calls) {
  for (auto _ : state) benchmark::DoNotOptimize(ilvo_main_iteration(FALSE));
  ilvo_source_remove(id);
  if (calls != long(state.iterations())) state.SkipWithError("a dispatch was missed");
}

void BM_IdleDispatch(benchmark::State &state) {
  long calls = 0;
  run_iterations(state, ilvo_idle_add(keep, &calls), calls);
}
BENCHMARK(BM_IdleDispatch);

// An interval of 0 makes the timeout expired on every iteration, so each
// one measures a whole timeout dispatch, clock readings included.
void BM_TimeoutDispatch(benchmark::State &state) {
  long calls = 0;
  run_iterations(state, ilvo_timeout_add(0, keep, &calls), calls);
}
BENCHMARK(BM_TimeoutDispatch);

}  // namespace
