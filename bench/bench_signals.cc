// Signal emission and the object life cycle: every widget event is one
// emission, and widgets are created and destroyed by the hundred.
#include <benchmark/benchmark.h>
#include <ruxlib/rux.h>

#ifdef RUX_BENCH_SIGCXX
#include <sigc++/sigc++.h>
#endif

namespace {

struct Emitter {
  RuxObject object;
};

struct EmitterClass {
  RuxObjectClass object_class;
  void (*changed)(Emitter *emitter);
};

ilvouint changed_signal = 0;

void emitter_changed(Emitter *) {}

void emitter_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  changed_signal = rux_signal_new("changed", RUX_RUN_LAST, object_class->type,
                                  RUX_SIGNAL_OFFSET(EmitterClass, changed),
                                  rux_marshal_none__none, RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, &changed_signal, 1);
  static_cast<EmitterClass *>(klass)->changed = emitter_changed;
}

RuxType emitter_get_type() {
  static RuxType type = 0;
  if (!type) {
    rux_type_init();
    RuxTypeInfo info = {};
    info.type_name = "BenchEmitter";
    info.object_size = sizeof(Emitter);
    info.class_size = sizeof(EmitterClass);
    info.class_init_func = emitter_class_init;
    type = rux_type_unique(RUX_TYPE_OBJECT, &info);
  }
  return type;
}

RuxObject *new_emitter() { return static_cast<RuxObject *>(rux_type_new(emitter_get_type())); }

void count_call(RuxObject *, ilvopointer data) { ++*static_cast<long *>(data); }

// A direct call through a function pointer, for scale.
void BM_DirectCall(benchmark::State &state) {
  long calls = 0;
  void (*volatile handler)(RuxObject *, ilvopointer) = count_call;
  for (auto _ : state) handler(nullptr, &calls);
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_DirectCall);

// One emission of a run-last signal with state.range(0) handlers.
void BM_Emit(benchmark::State &state) {
  RuxObject *object = new_emitter();
  long calls = 0;
  for (int i = 0; i < state.range(0); i++)
    rux_signal_connect(object, "changed", RUX_SIGNAL_FUNC(count_call), &calls);
  for (auto _ : state) rux_signal_emit(object, changed_signal);
  benchmark::DoNotOptimize(calls);
  rux_object_unref(object);
}
BENCHMARK(BM_Emit)->Arg(0)->Arg(1)->Arg(4);

#ifdef RUX_BENCH_SIGCXX
// The same emission through libsigc++, as a peer: a signal with
// state.range(0) slots calling the same handler.
void BM_EmitSigcxx(benchmark::State &state) {
  sigc::signal<void(RuxObject *, ilvopointer)> changed;
  long calls = 0;
  for (int i = 0; i < state.range(0); i++) changed.connect(sigc::ptr_fun(count_call));
  for (auto _ : state) changed.emit(nullptr, &calls);
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_EmitSigcxx)->Arg(0)->Arg(1)->Arg(4);
#endif

void BM_EmitByName(benchmark::State &state) {
  RuxObject *object = new_emitter();
  long calls = 0;
  rux_signal_connect(object, "changed", RUX_SIGNAL_FUNC(count_call), &calls);
  for (auto _ : state) rux_signal_emit_by_name(object, "changed");
  benchmark::DoNotOptimize(calls);
  rux_object_unref(object);
}
BENCHMARK(BM_EmitByName);

void BM_ObjectNewAndUnref(benchmark::State &state) {
  emitter_get_type();
  for (auto _ : state) rux_object_unref(new_emitter());
}
BENCHMARK(BM_ObjectNewAndUnref);

// The whole destroy protocol of a connected object: "destroy" with one
// handler, the handlers released, finalize.
void BM_ObjectNewConnectDestroyUnref(benchmark::State &state) {
  emitter_get_type();
  long calls = 0;
  for (auto _ : state) {
    RuxObject *object = new_emitter();
    rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(count_call), &calls);
    rux_object_destroy(object);
    rux_object_unref(object);
  }
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_ObjectNewConnectDestroyUnref);

void BM_ConnectDisconnect(benchmark::State &state) {
  RuxObject *object = new_emitter();
  long calls = 0;
  for (auto _ : state) {
    ilvouint id = rux_signal_connect(object, "changed", RUX_SIGNAL_FUNC(count_call), &calls);
    rux_signal_disconnect(object, id);
  }
  rux_object_unref(object);
}
BENCHMARK(BM_ConnectDisconnect);

}  // namespace
