// The class hierarchy the object and signal tests share:
//
//   RuxObject -> TestBase -> TestDerived
//
// TestBase declares one signal per run-flag combination the tests need,
// each with a class handler that records itself in `trace'.  TestDerived
// overrides shutdown, destroy and finalize to record the destroy protocol
// and chains up from each.
#pragma once

#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <string>
#include <vector>

namespace fixture {

// The RuxObject comes first, so one address serves as TestBase and as RuxObject, and the casts
// between them hold.
struct TestBase {
  RuxObject object;
  ilvoint value;
};

// Each function pointer is the class handler of one signal, reached by its offset in this record.
// Its signature must match the marshaller given at registration: compute takes and returns an
// ilvoint, as rux_marshal_int__int expects.
struct TestBaseClass {
  RuxObjectClass object_class;
  void (*first)(TestBase *base);
  void (*last)(TestBase *base);
  void (*both)(TestBase *base);
  void (*again)(TestBase *base);
  ilvoint (*compute)(TestBase *base, ilvoint operand);
  void (*hooked)(TestBase *base);
};

struct TestDerived {
  TestBase base;
};

struct TestDerivedClass {
  TestBaseClass base_class;
};

// Indexes base_signals. N_SIGNALS stays last, because it sizes that array and is the count handed
// to rux_object_class_add_signals.
enum Signal { FIRST, LAST, BOTH, AGAIN, COMPUTE, HOOKED, N_SIGNALS };
// Holds zeros until base_class_init runs, so an id is usable once the class record exists.
inline ilvouint base_signals[N_SIGNALS];

// Shared by the whole test program and not cleared here. A test clears it just before the action
// whose order it checks.
inline std::vector<std::string> trace;

inline void base_first(TestBase *) { trace.push_back("class first"); }
inline void base_last(TestBase *) { trace.push_back("class last"); }
inline void base_both(TestBase *) { trace.push_back("class both"); }
inline void base_again(TestBase *) { trace.push_back("class again"); }
// An operand of 4 returns 40.
inline ilvoint base_compute(TestBase *, ilvoint operand) {
  trace.push_back("class compute");
  return operand * 10;
}
inline void base_hooked(TestBase *) { trace.push_back("class hooked"); }

// The type is read from the class record being filled, so the signals attach to the class that is
// under construction.
inline void base_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *base_class = static_cast<TestBaseClass *>(klass);
  RuxType type = object_class->type;
  base_signals[FIRST] =
      rux_signal_new("first_signal", RUX_RUN_FIRST, type, RUX_SIGNAL_OFFSET(TestBaseClass, first),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  base_signals[LAST] =
      rux_signal_new("last_signal", RUX_RUN_LAST, type, RUX_SIGNAL_OFFSET(TestBaseClass, last),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  base_signals[BOTH] =
      rux_signal_new("both_signal", RUX_RUN_BOTH, type, RUX_SIGNAL_OFFSET(TestBaseClass, both),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  // With RUX_RUN_NO_RECURSE, emitting the signal from one of its own handlers restarts the running
  // emission instead of nesting a second one.
  base_signals[AGAIN] = rux_signal_new("again", RUX_RUN_LAST | RUX_RUN_NO_RECURSE, type,
                                       RUX_SIGNAL_OFFSET(TestBaseClass, again),
                                       rux_marshal_none__none, RUX_TYPE_NONE, 0);
  base_signals[COMPUTE] =
      rux_signal_new("compute", RUX_RUN_LAST, type, RUX_SIGNAL_OFFSET(TestBaseClass, compute),
                     rux_marshal_int__int, RUX_TYPE_INT, 1, RUX_TYPE_INT);
  base_signals[HOOKED] =
      rux_signal_new("hooked", RUX_RUN_LAST, type, RUX_SIGNAL_OFFSET(TestBaseClass, hooked),
                     rux_marshal_none__none, RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, base_signals, N_SIGNALS);
  base_class->first = base_first;
  base_class->last = base_last;
  base_class->both = base_both;
  base_class->again = base_again;
  base_class->compute = base_compute;
  base_class->hooked = base_hooked;
}

// Looks the class up by its fixed name, not from the object. For an instance of a subclass, the
// parent of the object's class would be TestDerived again, and chaining up would recurse without
// end.
inline RuxObjectClass *derived_parent_class() {
  return static_cast<RuxObjectClass *>(rux_type_class(rux_type_parent(
      rux_type_from_name("TestDerived"))));
}

// The label is recorded before chaining up, so it precedes whatever the parent's handler adds to
// the trace; destroy and finalize do the same.
inline void derived_shutdown(RuxObject *object) {
  trace.push_back("shutdown");
  derived_parent_class()->shutdown(object);
}
inline void derived_destroy(RuxObject *object) {
  trace.push_back("class destroy");
  derived_parent_class()->destroy(object);
}
inline void derived_finalize(RuxObject *object) {
  trace.push_back("finalize");
  derived_parent_class()->finalize(object);
}

inline void derived_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  object_class->shutdown = derived_shutdown;
  object_class->destroy = derived_destroy;
  object_class->finalize = derived_finalize;
}

// Registers a class once and afterwards returns the known type. A later call under the same name
// ignores its sizes and its class_init, so each name must belong to one class.
inline RuxType register_class(RuxType parent, const char *name, ilvouint32 object_size,
                              ilvouint32 class_size, RuxClassInitFunc class_init) {
  rux_type_init();
  if (RuxType known = rux_type_from_name(name)) return known;
  RuxTypeInfo info = {};
  info.type_name = name;
  info.object_size = object_size;
  info.class_size = class_size;
  info.class_init_func = class_init;
  return rux_type_unique(parent, &info);
}

inline RuxType test_base_get_type() {
  return register_class(RUX_TYPE_OBJECT, "TestBase", sizeof(TestBase), sizeof(TestBaseClass),
                        base_class_init);
}

// The parent's type is an argument of the call, so TestBase is registered before TestDerived
// whichever is asked for first.
inline RuxType test_derived_get_type() {
  return register_class(test_base_get_type(), "TestDerived", sizeof(TestDerived),
                        sizeof(TestDerivedClass), derived_class_init);
}

inline RuxObject *new_base() {
  return static_cast<RuxObject *>(rux_type_new(test_base_get_type()));
}
inline RuxObject *new_derived() {
  return static_cast<RuxObject *>(rux_type_new(test_derived_get_type()));
}

// Handlers and notifiers that record a label passed as their data.
inline void trace_handler(RuxObject *, ilvopointer label) {
  // The label must be a non-null C string, since a std::string is built from it.
  trace.push_back(static_cast<const char *>(label));
}
inline void trace_notify(ilvopointer label) {
  trace.push_back(std::string("notify ") + static_cast<const char *>(label));
}

// A handler of `signal' that records `label'; with_notify, its release
// records "notify <label>".
inline ilvouint connect_trace(RuxObject *object, const char *signal, const char *label,
                              bool after = false, bool with_notify = false) {
  // The connection keeps the label's pointer, not its text, so the label must live as long as the
  // connection; string literals do.
  return rux_signal_connect_full(object, signal, RUX_SIGNAL_FUNC(trace_handler), nullptr,
                                 const_cast<char *>(label), with_notify ? trace_notify : nullptr,
                                 FALSE, after);
}

}  // namespace fixture
