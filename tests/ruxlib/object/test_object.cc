// The base object: references, the destroy protocol, weak references,
// keyed data, class records and reference tracing.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <string>
#include <vector>

#include "object_fixture.h"
#include "support/logcapture.h"

using fixture::trace;
using Trace = std::vector<std::string>;

namespace {

class ObjectTest : public ::testing::Test {
 protected:
  // The types are registered before the trace is cleared, so nothing recorded on the way can reach
  // a test's expectations.
  void SetUp() override {
    fixture::test_derived_get_type();
    trace.clear();
  }
};

// The label is the user data given at registration, a string literal in every test here, so it
// stays valid even after the object is gone.
void weak_notify(ilvopointer label) { trace.push_back(std::string("weak ") + (const char *)label); }
void data_notify(ilvopointer label) { trace.push_back(std::string("data ") + (const char *)label); }

TEST_F(ObjectTest, NewObjectFloatsUntilSunk) {
  RuxObject *object = fixture::new_derived();
  EXPECT_EQ(object->ref_count, 1u);
  EXPECT_TRUE(RUX_OBJECT_FLOATING(object));
  EXPECT_TRUE(RUX_OBJECT_CONSTRUCTED(object));
  EXPECT_FALSE(RUX_OBJECT_DESTROYED(object));

  // An owner takes the floating reference over; sinking twice changes
  // nothing.
  rux_object_ref(object);
  // The ref above raised the count to 2. Sinking clears the floating flag and drops the one
  // reference that it stood for, leaving the owner's.
  rux_object_sink(object);
  EXPECT_EQ(object->ref_count, 1u);
  EXPECT_FALSE(RUX_OBJECT_FLOATING(object));
  // With the flag already clear there is no floating reference left to drop; otherwise this would
  // take the owner's.
  rux_object_sink(object);
  EXPECT_EQ(object->ref_count, 1u);
  EXPECT_TRUE(trace.empty());

  rux_object_unref(object);
  EXPECT_EQ(trace, (Trace{"shutdown", "class destroy", "finalize"}));

  // Sinking a fresh object drops its only reference.
  trace.clear();
  // The count goes from 1 to 0, so sinking without a ref first runs the whole destroy protocol.
  rux_object_sink(fixture::new_derived());
  EXPECT_EQ(trace, (Trace{"shutdown", "class destroy", "finalize"}));
}

TEST_F(ObjectTest, LastUnrefRunsTheDestroyProtocolInOrder) {
  RuxObject *object = fixture::new_derived();
  // The two flags ask for connecting after the class handler and for a notifier that is traced
  // when the handler is released.
  fixture::connect_trace(object, "destroy", "handler", false, true);
  fixture::connect_trace(object, "destroy", "after handler", true, true);
  // Weak notifiers run newest first, so B is expected before A.
  rux_object_weakref(object, weak_notify, (ilvopointer) "A");
  rux_object_weakref(object, weak_notify, (ilvopointer) "B");
  rux_object_set_data_full(object, "payload", (ilvopointer) "payload", data_notify);

  // Weak notifiers and data notifiers both run after finalize, so they must not expect a working
  // object; these get only their label.
  rux_object_unref(object);
  // The default destroy releases the handlers during the class phase, so
  // the after handler does not run; its notifier does.
  EXPECT_EQ(trace, (Trace{"shutdown", "handler", "class destroy", "notify after handler",
                          "notify handler", "finalize", "weak B", "weak A", "data payload"}));
}

TEST_F(ObjectTest, DestroyRunsOnceAndKeepsTheObjectWhileReferenced) {
  RuxObject *object = fixture::new_derived();
  fixture::connect_trace(object, "destroy", "handler");
  rux_object_destroy(object);
  // The second call adds nothing to the trace, because the object is already destroyed.
  rux_object_destroy(object);
  EXPECT_EQ(trace, (Trace{"shutdown", "handler", "class destroy"}));
  EXPECT_TRUE(RUX_OBJECT_DESTROYED(object));
  // Destroying releases the handlers, and the flag that marks an object as having some goes with
  // them.
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(object));
  // Destroying does not use up a reference. The caller still has to unref.
  EXPECT_EQ(object->ref_count, 1u);

  rux_object_unref(object);
  EXPECT_EQ(trace.back(), "finalize");
  // Three entries from the destroy plus finalize: the last unref does not repeat the destroy
  // steps.
  EXPECT_EQ(trace.size(), 4u);
}

TEST_F(ObjectTest, WeakUnrefRemovesTheNewestMatchOnly) {
  RuxObject *object = fixture::new_base();
  rux_object_weakref(object, weak_notify, (ilvopointer) "A");
  rux_object_weakref(object, weak_notify, (ilvopointer) "B");
  rux_object_weakref(object, weak_notify, (ilvopointer) "A");
  // The list is A, B, A from newest to oldest, and this takes the first. Had the oldest gone
  // instead, the trace below would read "weak A", "weak B".
  rux_object_weakunref(object, weak_notify, (ilvopointer) "A");
  // No entry has this data, so nothing is removed.
  rux_object_weakunref(object, weak_notify, (ilvopointer) "C");
  rux_object_unref(object);
  EXPECT_EQ(trace, (Trace{"weak B", "weak A"}));
}

TEST_F(ObjectTest, KeyedData) {
  RuxObject *object = fixture::new_base();
  rux_object_set_data_full(object, "key", (ilvopointer) "one", data_notify);
  EXPECT_STREQ((const char *)rux_object_get_data(object, "key"), "one");

  // Replacing notifies the old value; the id and string calls meet.
  IlvoQuark key = ilvo_quark_try_string("key");
  rux_object_set_data_by_id_full(object, key, (ilvopointer) "two", data_notify);
  EXPECT_EQ(trace, (Trace{"data one"}));
  EXPECT_STREQ((const char *)rux_object_get_data_by_id(object, key), "two");

  // Takes the value out without telling its notifier, so the trace keeps its single entry.
  rux_object_remove_no_notify(object, "key");
  EXPECT_EQ(rux_object_get_data(object, "key"), nullptr);
  EXPECT_EQ(trace.size(), 1u);

  rux_object_set_data_full(object, "key", (ilvopointer) "three", data_notify);
  // Storing null removes the entry and notifies the old value, as an explicit removal does.
  rux_object_set_data(object, "key", nullptr);
  EXPECT_EQ(trace, (Trace{"data one", "data three"}));
  rux_object_set_data_full(object, "key", (ilvopointer) "four", data_notify);
  rux_object_remove_data(object, "key");
  EXPECT_EQ(trace.back(), "data four");

  // Reading or removing under a key nobody interned does not intern it.
  const char *unknown = "object-test-key-never-interned";
  EXPECT_EQ(rux_object_get_data(object, unknown), nullptr);
  rux_object_remove_data(object, unknown);
  rux_object_remove_no_notify(object, unknown);
  // The try variant only looks up and gives 0 for an unknown string. The plain interning call
  // would create the quark and defeat the check.
  EXPECT_EQ(ilvo_quark_try_string(unknown), 0u);

  rux_object_set_user_data(object, object);
  EXPECT_EQ(rux_object_get_user_data(object), object);
  // User data is ordinary keyed data under this name, so a caller's own "user_data" key would
  // share the slot.
  EXPECT_EQ(rux_object_get_data(object, "user_data"), object);
  rux_object_unref(object);
}

TEST_F(ObjectTest, ClassRecordsStartWithoutSignalsButInheritOperations) {
  auto *object_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_OBJECT));
  auto *base_class = static_cast<RuxObjectClass *>(rux_type_class(fixture::test_base_get_type()));
  auto *derived_class =
      static_cast<RuxObjectClass *>(rux_type_class(fixture::test_derived_get_type()));
  EXPECT_EQ(object_class->nsignals, 1u);
  EXPECT_EQ(base_class->nsignals, (ilvouint)fixture::N_SIGNALS);
  // The derived record starts as a copy of the base's, so these counts and lists have to be reset
  // for each class. Otherwise the subclass would share its parent's signal list.
  EXPECT_EQ(derived_class->nsignals, 0u);
  EXPECT_EQ(derived_class->signals, nullptr);
  EXPECT_EQ(derived_class->n_args, 0u);
  EXPECT_EQ(derived_class->construct_args, nullptr);
  // Operations, in contrast, are kept from the copy, so a class that sets none runs the inherited
  // function.
  EXPECT_EQ(base_class->shutdown, object_class->shutdown);
  EXPECT_EQ(base_class->destroy, object_class->destroy);
  EXPECT_EQ(base_class->finalize, object_class->finalize);
  EXPECT_NE(derived_class->destroy, base_class->destroy);
  // The subclass's own record keeps the parent's class handlers.
  EXPECT_EQ(((fixture::TestBaseClass *)derived_class)->last,
            ((fixture::TestBaseClass *)base_class)->last);
}

// Has the shape that rux_marshal_none__pointer calls: one pointer between the object and the user
// data.
void note_handler(RuxObject *, ilvopointer note, ilvopointer data) {
  trace.push_back(std::string((const char *)data) + " " + (const char *)note);
}

TEST_F(ObjectTest, UserSignalsJoinTheClass) {
  RuxTypeInfo info = {};
  info.type_name = "TestWithUserSignal";
  // The new type adds no fields, so the parent's sizes serve for both records.
  info.object_size = sizeof(fixture::TestBase);
  info.class_size = sizeof(fixture::TestBaseClass);
  RuxType type = rux_type_unique(fixture::test_base_get_type(), &info);
  auto *klass = static_cast<RuxObjectClass *>(rux_type_class(type));

  // The last fixed argument is the parameter count, and exactly that many types must follow it.
  ilvouint note = rux_object_class_user_signal_new(klass, "note", RUX_RUN_LAST,
                                                   rux_marshal_none__pointer, RUX_TYPE_NONE, 1,
                                                   RUX_TYPE_POINTER);
  // 0 is the id that refused declarations return, as the calls further down show.
  ASSERT_GT(note, 0u);
  ASSERT_EQ(klass->nsignals, 1u);
  EXPECT_EQ(klass->signals[0], note);
  RuxSignalQuery *query = rux_signal_query(note);
  EXPECT_TRUE(query->is_user_signal);
  ASSERT_EQ(query->nparams, 1u);
  EXPECT_EQ(query->params[0], (RuxType)RUX_TYPE_POINTER);
  // The query record belongs to the caller.
  ilvo_free(query);

  RuxObject *object = static_cast<RuxObject *>(rux_type_new(type));
  rux_signal_connect(object, "note", RUX_SIGNAL_FUNC(note_handler), (ilvopointer) "got");
  rux_signal_emit(object, note, "hello");
  EXPECT_EQ(trace, (Trace{"got hello"}));

  // A second class cannot declare the name again below this one.
  ruxtest::LogCapture log;
  RuxType params[] = {RUX_TYPE_INT};
  // The different parameter type makes no difference: the name alone is enough for refusal, and
  // the signal count stays at 1.
  EXPECT_EQ(rux_object_class_user_signal_newv(klass, "note", RUX_RUN_LAST, rux_marshal_none__int,
                                              RUX_TYPE_NONE, 1, params),
            0u);
  EXPECT_EQ(klass->nsignals, 1u);
  // One parameter is announced but no array is given to read it from. With a count of 0, null is
  // not what gets refused, as the later call fails on its class.
  EXPECT_EQ(rux_object_class_user_signal_newv(klass, "other", RUX_RUN_LAST,
                                              rux_marshal_none__int, RUX_TYPE_NONE, 1, nullptr),
            0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `params != NULL' failed"));
  rux_object_class_add_signals(nullptr, params, 1);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_OBJECT_CLASS (class)' failed"));
  EXPECT_EQ(rux_object_class_user_signal_newv(nullptr, "x", RUX_RUN_LAST, rux_marshal_none__none,
                                              RUX_TYPE_NONE, 0, nullptr),
            0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `class != NULL' failed"));
  rux_object_unref(object);
}

TEST_F(ObjectTest, SubclassFlagBitsAreTheSubclasses) {
  RuxObject *object = fixture::new_base();
  RUX_OBJECT_SET_FLAGS(object, 0x30);
  EXPECT_EQ(RUX_OBJECT_FLAGS(object) & 0x30, 0x30u);
  RUX_OBJECT_UNSET_FLAGS(object, 0x10);
  // Of 0x10 and 0x20 only the first was cleared. Comparing the whole word also shows that the base
  // object's own two flags survived both operations.
  EXPECT_EQ(RUX_OBJECT_FLAGS(object), (ilvouint32)(RUX_FLOATING | RUX_CONSTRUCTED | 0x20));
  EXPECT_STREQ(RUX_OBJECT_TYPE_NAME(object), "TestBase");
  rux_object_unref(object);
}

TEST_F(ObjectTest, RefusedCalls) {
  ruxtest::LogCapture log;
  rux_object_ref(nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `object != NULL' failed"));
  // An instance whose class pointer is null: the type check must reject it before reading through
  // that pointer.
  RuxTypeObject unclassed = {nullptr};
  rux_object_unref((RuxObject *)&unclassed);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_OBJECT (object)' failed"));
  RuxObject *object = fixture::new_derived();
  rux_object_weakref(object, nullptr, nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `notify != NULL' failed"));

  // Simulates an object whose last reference is gone while its memory is still valid, so that both
  // calls can be refused without touching freed memory.
  object->ref_count = 0;
  rux_object_ref(object);
  rux_object_unref(object);
  // Three refusals above for the null object, the unclassed one and the null notifier, plus ref
  // and unref at a count of 0.
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 5u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `object->ref_count > 0' failed"));
  // Restores a real reference, which the final unref needs to release the object.
  object->ref_count = 1;

  // Not constructed yet: destroy is refused.
  RUX_OBJECT_UNSET_FLAGS(object, RUX_CONSTRUCTED);
  rux_object_destroy(object);
  EXPECT_TRUE(
      log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_OBJECT_CONSTRUCTED (object)' failed"));
  EXPECT_TRUE(trace.empty());
  // The flag is put back so that the last unref goes through the normal destroy steps.
  RUX_OBJECT_SET_FLAGS(object, RUX_CONSTRUCTED);
  rux_object_unref(object);
}

// An object of a class with construct arguments (its own or its
// parent's) waits for them; its last unref finalizes it without the
// destroy steps, and its handlers are still released.
TEST_F(ObjectTest, UnconstructedObjectsAreFinalizedWithoutDestroy) {
  RuxTypeInfo info = {};
  info.type_name = "TestWithConstructArgs";
  info.object_size = sizeof(fixture::TestBase);
  info.class_size = sizeof(fixture::TestBaseClass);
  RuxType type = rux_type_unique(fixture::test_derived_get_type(), &info);
  auto *klass = static_cast<RuxObjectClass *>(rux_type_class(type));
  // A non-empty list is what marks the class as waiting for arguments. The class pointer serves
  // only as an element to put in it. This has to happen before instances are created.
  klass->construct_args = ilvo_slist_prepend(nullptr, klass);
  info.type_name = "TestBelowConstructArgs";
  // Registered with an empty argument list of its own, so only the parent's list can keep its
  // instances unconstructed.
  RuxType below = rux_type_unique(type, &info);
  ruxtest::LogCapture log;

  RuxObject *child = static_cast<RuxObject *>(rux_type_new(below));
  EXPECT_FALSE(RUX_OBJECT_CONSTRUCTED(child));
  rux_object_unref(child);

  RuxObject *object = static_cast<RuxObject *>(rux_type_new(type));
  EXPECT_FALSE(RUX_OBJECT_CONSTRUCTED(object));
  fixture::connect_trace(object, "destroy", "handler", false, true);
  // The child's unref above left its own trace and log entries, which would otherwise satisfy the
  // checks for the second object.
  trace.clear();
  log.clear();
  rux_object_unref(object);
  // The last unref still attempts the destroy, which is refused with this message, and then goes
  // on to finalize.
  EXPECT_TRUE(
      log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_OBJECT_CONSTRUCTED (object)' failed"));
  // The handler itself never runs. Only its notifier does, after finalize, so data tied to a
  // handler is released even without a destroy.
  EXPECT_EQ(trace, (Trace{"finalize", "notify handler"}));
}

// Drops a reference that the handler does not own.
void drop_reference(RuxObject *object, ilvopointer) { rux_object_unref(object); }

// The destroy that the last unref runs drops that last reference itself.
// The nested unref must not finalize the object under the outer one:
// both log, and the object is leaked rather than used after free.
TEST_F(ObjectTest, DestroyHandlerDroppingTheLastReferenceLeaksInsteadOfFreeing) {
  RuxObject *object = fixture::new_derived();
  rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(drop_reference), nullptr);
  ruxtest::LogCapture log;
  rux_object_unref(object);
  // One message from the nested unref and one from the outer, which finds the count already at 0
  // when the destroy returns.
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `object->ref_count > 0' failed"));
  // No finalize entry: the protocol stopped after the destroy steps.
  EXPECT_EQ(trace, (Trace{"shutdown", "class destroy"}));
  EXPECT_EQ(object->ref_count, 0u);
  EXPECT_TRUE(RUX_OBJECT_DESTROYED(object));

  // Still allocated: give it back so the leak checker stays quiet.
  object->ref_count = 1;
  // The object is already destroyed, so this unref goes on to finalize without running shutdown or
  // the handler again.
  rux_object_unref(object);
  EXPECT_EQ(trace.back(), "finalize");
}

TEST_F(ObjectTest, TraceReferencing) {
  RuxObject *object = fixture::new_base();
  ruxtest::LogCapture log;
  // The last argument chooses between taking a reference, TRUE, and dropping one, FALSE. The count
  // changes even while object tracing is off; only the message depends on the debug flag.
  rux_trace_referencing(object, "caller", 0, 12, TRUE);
  EXPECT_EQ(object->ref_count, 2u);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_MESSAGE), 0u);

  // A global of the library, so it is set back to 0 before the test ends to keep other tests' logs
  // free of these messages.
  rux_debug_flags = RUX_DEBUG_OBJECTS;
  rux_trace_referencing(object, "caller", 0, 12, FALSE);
  EXPECT_EQ(object->ref_count, 1u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_MESSAGE, "unref `TestBase'")) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_MESSAGE, "from caller, line 12"));
  // A null object is refused here too, with the same assertion text as rux_object_ref.
  rux_trace_referencing(nullptr, "caller", 0, 13, TRUE);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `object != NULL' failed"));
  rux_debug_flags = 0;
  rux_object_unref(object);
}

}  // namespace
