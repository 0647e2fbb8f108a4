// Derivation tests and checked casts: every class test and class-specific
// cast of the toolkit runs through these, so they should not depend on how
// deep the hierarchy is.
#include <benchmark/benchmark.h>
#include <ruxlib/rux.h>

#include <string>

namespace {

constexpr int kDepth = 12;

// A chain of kDepth types below a fundamental of its own, and one instance
// of the deepest.
struct Chain {
  RuxType types[kDepth + 1];
  RuxTypeObject *deepest;

  Chain() {
    rux_type_init();
    RuxType parent = 0;
    for (int i = 0; i <= kDepth; i++) {
      std::string name = "BenchLevel" + std::to_string(i);
      RuxTypeInfo info = {};
      info.type_name = name.c_str();
      info.object_size = sizeof(RuxTypeObject);
      info.class_size = sizeof(RuxTypeClass);
      types[i] = parent = rux_type_unique(parent, &info);
    }
    deepest = static_cast<RuxTypeObject *>(rux_type_new(types[kDepth]));
  }
};

const Chain &chain() {
  static const Chain chain;
  return chain;
}

void BM_IsA(benchmark::State &state) {
  const Chain &c = chain();
  RuxType type = c.types[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(rux_type_is_a(type, c.types[1]));
}
BENCHMARK(BM_IsA)->Arg(1)->Arg(4)->Arg(kDepth);

void BM_IsAUnrelated(benchmark::State &state) {
  const Chain &c = chain();
  for (auto _ : state)
    benchmark::DoNotOptimize(rux_type_is_a(c.types[kDepth], RUX_TYPE_STATE_TYPE));
}
BENCHMARK(BM_IsAUnrelated);

void BM_CheckObjectCast(benchmark::State &state) {
  const Chain &c = chain();
  RuxType cast_type = c.types[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(rux_type_check_object_cast(c.deepest, cast_type));
}
BENCHMARK(BM_CheckObjectCast)->Arg(0)->Arg(kDepth / 2)->Arg(kDepth);

void BM_CheckClassCast(benchmark::State &state) {
  const Chain &c = chain();
  for (auto _ : state)
    benchmark::DoNotOptimize(rux_type_check_class_cast(c.deepest->klass, c.types[1]));
}
BENCHMARK(BM_CheckClassCast);

}  // namespace
