// Signals: the registry, handlers and emission with its hooks.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "object_fixture.h"
#include "support/logcapture.h"

using fixture::base_signals;
using fixture::trace;
using Trace = std::vector<std::string>;

namespace {

// Signals, types and emission hooks are registered per process and outlive a test, while the
// object and the trace are renewed for each one. A test must therefore undo process-wide changes
// itself and should not count on being the first to register something.
class SignalTest : public ::testing::Test {
 protected:
  // Releasing the previous test's object leaves entries such as "shutdown" and "finalize" in the
  // shared trace, so it is emptied here before the new object is made.
  void SetUp() override {
    fixture::test_derived_get_type();
    trace.clear();
    object = fixture::new_derived();
  }
  // Drops the reference taken in SetUp. A test that has already given up that reference must set
  // `object` to null, or it would be released twice.
  void TearDown() override {
    if (object) rux_object_unref(object);
  }
  RuxObject *object = nullptr;
};

// Lists a signal made for the tests among TestBase's, so it can be
// connected.
ilvouint add_to_base(ilvouint signal_id) {
  // The class record comes back as an untyped pointer, hence the cast. The id is returned
  // unchanged, so the call can be wrapped round rux_signal_new or stand as an argument of a
  // connect call.
  auto *klass = static_cast<RuxObjectClass *>(rux_type_class(fixture::test_base_get_type()));
  rux_object_class_add_signals(klass, &signal_id, 1);
  return signal_id;
}

// Registers a class that adds no fields of its own: instance and class sizes are those of
// TestBase, which suffice for both parents used here, RuxObject and TestBase. The class_init is
// needed only by a class that sets up signals itself.
RuxType register_plain(RuxType parent, const char *name, RuxClassInitFunc class_init = nullptr) {
  return fixture::register_class(parent, name, sizeof(fixture::TestBase),
                                 sizeof(fixture::TestBaseClass), class_init);
}

// --- registry ------------------------------------------------------------

TEST_F(SignalTest, IdsStartAtOneAndZeroIsNoSignal) {
  // RuxObject's "destroy" is the first signal of the process.
  EXPECT_EQ(rux_signal_lookup("destroy", RUX_TYPE_OBJECT), 1u);
  ruxtest::LogCapture log;
  EXPECT_EQ(rux_signal_query(0), nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `signal_id >= 1' failed"));
  // An id above the range in use gives null just like id 0. The check holds as long as the process
  // has created fewer than 60000 signals.
  EXPECT_EQ(rux_signal_query(60000), nullptr);
  EXPECT_EQ(rux_signal_name(0), nullptr);
}

TEST_F(SignalTest, NamesAreStoredWithHyphensAndFoundEitherWay) {
  RuxType type = fixture::test_derived_get_type();
  EXPECT_STREQ(rux_signal_name(base_signals[fixture::FIRST]), "first-signal");
  EXPECT_EQ(rux_signal_lookup("first_signal", type), base_signals[fixture::FIRST]);
  EXPECT_EQ(rux_signal_lookup("first-signal", type), base_signals[fixture::FIRST]);

  // The name mixes an underscore and a dot to show that both are turned into hyphens. The signal
  // belongs to TestBase but is looked up through TestDerived, so the lookups also have to climb to
  // the parent class.
  ilvouint id = rux_signal_new("button_press.event", RUX_RUN_LAST, fixture::test_base_get_type(),
                               0, rux_marshal_none__none, RUX_TYPE_NONE, 0);
  ASSERT_GT(id, 0u);
  EXPECT_STREQ(rux_signal_name(id), "button-press-event");
  EXPECT_EQ(rux_signal_lookup("button_press_event", type), id);
  EXPECT_EQ(rux_signal_lookup("button-press-event", type), id);
  // Lookup does not normalise what it is given: the pure hyphen and the pure underscore spelling
  // are found, a mixture of the two gives 0.
  EXPECT_EQ(rux_signal_lookup("button_press-event", type), 0u);
}

// Counts the runs of lazy_class_init, so that a class record built twice would show.
int lazy_class_inits = 0;
// Creates the signal while the class record is being set up, so it does not exist before then. The
// type is read from the record itself, which means the library must have filled in `type` before
// it calls this function.
void lazy_class_init(ilvopointer klass) {
  lazy_class_inits++;
  RuxType type = static_cast<RuxObjectClass *>(klass)->type;
  ilvouint id = rux_signal_new("lazy_signal", RUX_RUN_LAST, type, 0, rux_marshal_none__none,
                               RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(static_cast<RuxObjectClass *>(klass), &id, 1);
}

TEST_F(SignalTest, LookupCreatesTheClassRecordOnce) {
  RuxType type = register_plain(fixture::test_base_get_type(), "TestLazy", lazy_class_init);
  // Nothing has asked for the class of TestLazy yet, so this lookup can succeed only by building
  // the record, which runs lazy_class_init and creates the signal.
  ilvouint id = rux_signal_lookup("lazy-signal", type);
  EXPECT_GT(id, 0u);
  EXPECT_EQ(lazy_class_inits, 1);
  EXPECT_EQ(rux_signal_lookup("lazy_signal", type), id);
  // A miss is worth checking too: failing to find a name must not make the library run the class
  // initialiser again, so the count below stays at 1.
  EXPECT_EQ(rux_signal_lookup("no-such-signal", type), 0u);
  EXPECT_EQ(lazy_class_inits, 1);
}

TEST_F(SignalTest, CreationRefusals) {
  RuxType derived = fixture::test_derived_get_type();
  RuxType unrelated = register_plain(RUX_TYPE_OBJECT, "TestUnrelated");
  ruxtest::LogCapture log;

  // A name of the ancestry, in either spelling, is refused below it; an
  // unrelated class may use it.
  EXPECT_EQ(rux_signal_new("last-signal", RUX_RUN_LAST, derived, 0, rux_marshal_none__none,
                           RUX_TYPE_NONE, 0),
            0u);
  // The message spells the name with underscores although it was passed with a hyphen, so the
  // expected text must use "last_signal".
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_newv(): signal \"last_signal\" already exists in the "
                      "`TestDerived' class ancestry"));
  // TestUnrelated descends from RuxObject directly, so TestBase's "last_signal" is not in its
  // ancestry. The new signal gets an id of its own instead of sharing the existing one.
  ilvouint own = rux_signal_new("last_signal", RUX_RUN_LAST, unrelated, 0, rux_marshal_none__none,
                                RUX_TYPE_NONE, 0);
  EXPECT_GT(own, 0u);
  EXPECT_NE(own, base_signals[fixture::LAST]);

  // A result needs a run-last phase to be produced in.
  struct {
    const char *name;
    ilvouint flags;
    // Acceptance depends on the run-last bit alone: RUX_RUN_BOTH contains it and passes, while
    // adding RUX_RUN_NO_HOOKS to RUX_RUN_FIRST does not help.
    bool accepted;
  } results[] = {
      {"result-last", RUX_RUN_LAST, true},
      {"result-first", RUX_RUN_FIRST, false},
      {"result-both", RUX_RUN_BOTH, true},
      {"result-first-no-hooks", RUX_RUN_FIRST | RUX_RUN_NO_HOOKS, false},
  };
  for (const auto &r : results) {
    // A refused creation returns 0, so `id > 0` is the whole test of acceptance. The signals
    // differ only in name and flags; each wants a boolean result.
    ilvouint id = rux_signal_new(r.name, r.flags, unrelated, 0, rux_marshal_bool__none,
                                 RUX_TYPE_BOOL, 0);
    EXPECT_EQ(id > 0, r.accepted) << r.name;
  }
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_newv(): signal \"result_first\" - return value `ilvoboolean' "
                      "incompatible with RUX_RUN_FIRST"));

  // 30 parameters are the most a signal takes.
  RuxType params[31];
  // One array serves both calls below: the first passes 30 of its entries, the second 31, so the
  // array must hold at least 31.
  for (RuxType &p : params) p = RUX_TYPE_INT;
  EXPECT_GT(rux_signal_newv("thirty", RUX_RUN_LAST, unrelated, 0, rux_marshal_none__none,
                            RUX_TYPE_NONE, 30, params),
            0u);
  EXPECT_EQ(rux_signal_newv("thirty-one", RUX_RUN_LAST, unrelated, 0, rux_marshal_none__none,
                            RUX_TYPE_NONE, 31, params),
            0u);
  // The comparison is strict, so the limit constant is one more than the largest count allowed: 30
  // < 31 passes and 31 < 31 fails.
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `nparams < MAX_SIGNAL_PARAMS' failed"));
  EXPECT_EQ(rux_signal_new(nullptr, RUX_RUN_LAST, unrelated, 0, rux_marshal_none__none,
                           RUX_TYPE_NONE, 0),
            0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `r_name != NULL' failed"));
  EXPECT_EQ(rux_signal_new("no-marshaller", RUX_RUN_LAST, unrelated, 0, nullptr, RUX_TYPE_NONE, 0),
            0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `marshaller != NULL' failed"));
}

TEST_F(SignalTest, Query) {
  RuxSignalQuery *query = rux_signal_query(base_signals[fixture::COMPUTE]);
  // Ends the test on a null result, since the lines below read through the pointer.
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->object_type, fixture::test_base_get_type());
  EXPECT_EQ(query->signal_id, base_signals[fixture::COMPUTE]);
  EXPECT_STREQ(query->signal_name, "compute");
  EXPECT_FALSE(query->is_user_signal);
  EXPECT_EQ(query->signal_flags, RUX_RUN_LAST);
  EXPECT_EQ(query->return_val, (RuxType)RUX_TYPE_INT);
  // Checked with ASSERT because params[0] may be read only if there is a parameter.
  ASSERT_EQ(query->nparams, 1u);
  EXPECT_EQ(query->params[0], (RuxType)RUX_TYPE_INT);
  // The caller owns the query result and has to free it.
  ilvo_free(query);
}

// --- handlers ------------------------------------------------------------

TEST_F(SignalTest, HandlersAreListedByDescendingSignalThenConnectionOrder) {
  // HOOKED was created after LAST, so its handler goes in front; the
  // release order of the list (second to last, then the first) shows it.
  ASSERT_GT(base_signals[fixture::HOOKED], base_signals[fixture::LAST]);
  // The last two arguments of connect_trace choose an after handler and a release notification.
  // With the second one set, freeing the handler adds "notify" and its label to the trace, which
  // makes the release order visible.
  fixture::connect_trace(object, "last_signal", "A", false, true);
  fixture::connect_trace(object, "last_signal", "B", false, true);
  fixture::connect_trace(object, "last_signal", "C", false, true);
  fixture::connect_trace(object, "hooked", "D", false, true);
  rux_signal_emit(object, base_signals[fixture::LAST]);
  EXPECT_EQ(trace, (Trace{"A", "B", "C", "class last"}));
  trace.clear();
  rux_signal_handlers_destroy(object);
  // The list is D, A, B, C. Releasing from the second entry on and the head last gives A, B, C, D.
  // Had the handlers been kept in plain connection order, A would be the head and the release
  // would read B, C, D, A.
  EXPECT_EQ(trace, (Trace{"notify A", "notify B", "notify C", "notify D"}));
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(object));
}

// Handler for the connect_object calls, which swap the arguments: the object given on connecting
// arrives first and the emitter comes as the data. Both are printed by type name, so a missing
// swap would reverse the text.
void swapped_handler(RuxObject *first, ilvopointer data) {
  trace.push_back(std::string(RUX_OBJECT_TYPE_NAME(first)) + " then " +
                  RUX_OBJECT_TYPE_NAME((RuxObject *)data));
}

// Shows the layout a marshal works with: n_args counts the parameters only, and the place for the
// result follows them. For "compute", n_args is 1, args[0] holds the number and args[1] the
// address the result is written to.
void array_marshal(RuxObject *, ilvopointer data, ilvouint n_args, RuxArg *args) {
  trace.push_back(std::string((const char *)data) + " " + std::to_string(n_args) + " " +
                  std::to_string(args[0].value.int_data));
  *RUX_RETLOC_INT(args[1]) = -1;
}

TEST_F(SignalTest, ConnectVariants) {
  // The slot is a TestBase and the emitter a TestDerived, so the two type names in the trace tell
  // which argument was which.
  RuxObject *slot = fixture::new_base();
  rux_signal_connect_object(object, "last_signal", RUX_SIGNAL_FUNC(swapped_handler), slot);
  // The after variant runs behind the class handler, so "class last" stands between the two
  // otherwise equal entries.
  rux_signal_connect_object_after(object, "last_signal", RUX_SIGNAL_FUNC(swapped_handler), slot);
  rux_signal_emit(object, base_signals[fixture::LAST]);
  EXPECT_EQ(trace, (Trace{"TestBase then TestDerived", "class last", "TestBase then TestDerived"}));

  // With a marshal, the handler gets the parameter array.
  trace.clear();
  // The function is null because the marshal does the whole job. The final TRUE makes it an after
  // handler, so its -1 replaces the 40 that the class handler computed from 4.
  rux_signal_connect_full(object, "compute", nullptr, array_marshal, (ilvopointer) "marshal",
                          nullptr, FALSE, TRUE);
  ilvoint result = 0;
  rux_signal_emit(object, base_signals[fixture::COMPUTE], 4, &result);
  EXPECT_EQ(trace, (Trace{"class compute", "marshal 1 4"}));
  EXPECT_EQ(result, -1);
  // The slot is released after the last emission of "last_signal", since both handlers above are
  // handed its pointer.
  rux_object_unref(slot);
}

std::vector<std::string> global_calls;
// Receives the parameter types and the return type along with the arguments, which an ordinary
// marshal does not. It reads types[0] unchecked, so it suits only signals with at least one
// parameter, and it leaves the result alone.
void global_marshal(RuxObject *, ilvopointer data, ilvouint nparams, RuxArg *, RuxType *types,
                    RuxType return_type) {
  global_calls.push_back(std::string("marshal ") + (const char *)data + " " +
                         std::to_string(nparams) + " " + rux_type_name(types[0]) + " " +
                         rux_type_name(return_type));
}
void global_notify(ilvopointer data) {
  global_calls.push_back(std::string("notify ") + (const char *)data);
}

TEST_F(SignalTest, HandlersWithoutAFunctionGoThroughTheGlobalMarshal) {
  // The two functions are set for the whole process. They must be in place before the emission and
  // stay until the handlers are released, because the release is what calls global_notify; only
  // then are they reset for the other tests.
  rux_signal_set_funcs(global_marshal, global_notify);
  // With neither a function nor a marshal the handler has nothing of its own to call, so the
  // global marshal gets it, and the global notify is told of its data on release.
  rux_signal_connect_full(object, "compute", nullptr, nullptr, (ilvopointer) "binding", nullptr,
                          FALSE, FALSE);
  ilvoint result = 0;
  rux_signal_emit(object, base_signals[fixture::COMPUTE], 2, &result);
  rux_signal_handlers_destroy(object);
  rux_signal_set_funcs(nullptr, nullptr);
  EXPECT_EQ(global_calls, (Trace{"marshal binding 1 ilvoint ilvoint", "notify binding"}));
  // The global marshal wrote no result, and the class handler ran after it, so the value is 2 * 10
  // = 20.
  EXPECT_EQ(result, 20);
}

TEST_F(SignalTest, ConnectRefusals) {
  RuxObject *unrelated = static_cast<RuxObject *>(
      rux_type_new(register_plain(RUX_TYPE_OBJECT, "TestUnrelated")));
  ruxtest::LogCapture log;
  EXPECT_EQ(fixture::connect_trace(object, "nope", "x"), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_connect_full(): could not find signal \"nope\" in the "
                      "`TestDerived' class ancestry"));
  // Each connect function puts its own name into the warning, which is why this variant is checked
  // separately.
  EXPECT_EQ(rux_signal_connect_after(object, "nope", RUX_SIGNAL_FUNC(swapped_handler), nullptr),
            0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_connect_after(): could not find signal"));
  // A plain connect insists on a function, unlike rux_signal_connect_full, which accepts null and
  // turns to a marshal instead.
  EXPECT_EQ(rux_signal_connect(object, "last_signal", nullptr, nullptr), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `func != NULL' failed"));

  // The id is valid, but its signal belongs to TestBase, which is no ancestor of TestUnrelated.
  // Connecting by id skips the lookup by name, so the ancestry has to be checked here as well.
  EXPECT_EQ(rux_signal_connect_by_type(unrelated, base_signals[fixture::LAST],
                                       RUX_SIGNAL_FUNC(swapped_handler), nullptr, nullptr, FALSE,
                                       FALSE, FALSE),
            0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_connect_by_type(): could not find signal id (" +
                          std::to_string(base_signals[fixture::LAST]) +
                          ") in the `TestUnrelated' class ancestry"));
  // A refused connection must not leave the object marked as having handlers.
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(unrelated));
  rux_object_unref(unrelated);
}

// The handler needs the id of its own connection, which is known only once the connect call has
// returned, so it is passed through this variable.
ilvouint self_id = 0;
// Traces on both sides of the disconnect, so that a release taking place inside the call would
// show between the two entries.
void disconnect_self(RuxObject *object, ilvopointer) {
  trace.push_back("self before");
  rux_signal_disconnect(object, self_id);
  trace.push_back("self after");
}

TEST_F(SignalTest, AHandlerDisconnectingItselfIsReleasedWhenItReturns) {
  self_id = rux_signal_connect_full(object, "last_signal", RUX_SIGNAL_FUNC(disconnect_self),
                                    nullptr, (ilvopointer) "self", fixture::trace_notify, FALSE,
                                    FALSE);
  fixture::connect_trace(object, "last_signal", "next");
  rux_signal_emit(object, base_signals[fixture::LAST]);
  rux_signal_emit(object, base_signals[fixture::LAST]);
  // The first emission reads "self before", "self after", "notify self", "next", "class last": the
  // handler is freed after it returns, and the emission still finds its way to the next one. The
  // second emission has only "next" and "class last".
  EXPECT_EQ(trace, (Trace{"self before", "self after", "notify self", "next", "class last", "next",
                          "class last"}));
  // TRUE counts blocked handlers as well, so false here means the handler is gone and not merely
  // blocked.
  EXPECT_FALSE(rux_signal_handler_pending_by_id(object, self_id, TRUE));
}

// Adds one more handler on each call, so a second emission would run two of them. The test
// therefore emits once.
void connect_behind(RuxObject *object, ilvopointer) {
  trace.push_back("connecting");
  fixture::connect_trace(object, "last_signal", "connected meanwhile");
}

TEST_F(SignalTest, AHandlerConnectedBehindTheRunningOneRunsInTheSameEmission) {
  // The emission looks for its next handler after the running one has returned, so one appended in
  // the meantime is reached, still ahead of the class handler.
  rux_signal_connect(object, "last_signal", RUX_SIGNAL_FUNC(connect_behind), nullptr);
  rux_signal_emit(object, base_signals[fixture::LAST]);
  EXPECT_EQ(trace, (Trace{"connecting", "connected meanwhile", "class last"}));
}

TEST_F(SignalTest, DisconnectByFuncAndData) {
  fixture::connect_trace(object, "last_signal", "a", false, true);
  fixture::connect_trace(object, "last_signal", "b", false, true);
  fixture::connect_trace(object, "first_signal", "a", false, true);
  // Function and data must both match, but the signal does not matter: the "a" handlers of
  // "last_signal" and "first_signal" both go, while "b" has the same function and stays.
  rux_signal_disconnect_by_func(object, RUX_SIGNAL_FUNC(fixture::trace_handler),
                                (ilvopointer) "a");
  EXPECT_EQ(trace, (Trace{"notify a", "notify a"}));
  rux_signal_disconnect_by_data(object, (ilvopointer) "b");
  EXPECT_EQ(trace.back(), "notify b");
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(object));

  ruxtest::LogCapture log;
  rux_signal_disconnect(object, 12345);
  // The made-up addresses are only compared and printed, not read through. They differ between the
  // two calls so that the warnings can be told apart.
  rux_signal_disconnect_by_data(object, (ilvopointer)0x10);
  rux_signal_disconnect_by_func(object, RUX_SIGNAL_FUNC(fixture::trace_handler),
                                (ilvopointer)0x20);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_disconnect(): could not find handler "
                                              "(12345)"));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_disconnect_by_data(): could not find "
                                              "handler containing data (0x10)"));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "containing data (0x20)"));
}

TEST_F(SignalTest, BlockingNests) {
  ilvouint last = base_signals[fixture::LAST];
  ilvouint id = fixture::connect_trace(object, "last_signal", "h");
  ruxtest::LogCapture log;
  // An unblock without a matching block warns and changes nothing. If it were counted as minus
  // one, the two blocks below would not add up to two.
  rux_signal_handler_unblock(object, id);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_handler_unblock(): handler (" + std::to_string(id) +
                          ") is not blocked"));

  // Blocks are counted per handler, whichever function sets them: one by id and one by data make
  // two, so two unblocks are needed before the handler runs again.
  rux_signal_handler_block(object, id);
  rux_signal_handler_block_by_data(object, (ilvopointer) "h");
  // The pending query returns the id of a handler or 0. FALSE skips blocked handlers, so the same
  // handler is missing here and found on the next line with TRUE.
  EXPECT_EQ(rux_signal_handler_pending(object, last, FALSE), 0u);
  EXPECT_EQ(rux_signal_handler_pending(object, last, TRUE), id);
  EXPECT_FALSE(rux_signal_handler_pending_by_id(object, id, FALSE));
  EXPECT_TRUE(rux_signal_handler_pending_by_id(object, id, TRUE));
  rux_signal_emit(object, last);
  // The count goes from 2 to 1, so the handler is still blocked and the emission below adds just
  // another "class last".
  rux_signal_handler_unblock(object, id);
  rux_signal_emit(object, last);
  EXPECT_EQ(trace, (Trace{"class last", "class last"}));

  rux_signal_handler_unblock_by_func(object, RUX_SIGNAL_FUNC(fixture::trace_handler),
                                     (ilvopointer) "h");
  rux_signal_emit(object, last);
  // Two entries came from the blocked emissions, and this one adds "h" and "class last", which
  // makes four.
  EXPECT_EQ(trace.size(), 4u);
  EXPECT_EQ(rux_signal_handler_pending(object, last, FALSE), id);
  EXPECT_EQ(rux_signal_handler_pending_by_func(object, last, FALSE,
                                               RUX_SIGNAL_FUNC(fixture::trace_handler),
                                               (ilvopointer) "h"),
            id);
  EXPECT_EQ(rux_signal_handler_pending_by_func(object, last, FALSE,
                                               RUX_SIGNAL_FUNC(fixture::trace_handler),
                                               (ilvopointer) "x"),
            0u);

  // The handler is connected but no longer blocked, and the search by data looks for blocked
  // handlers only, so it reports that it found none.
  rux_signal_handler_unblock_by_data(object, (ilvopointer) "h");
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_handler_unblock_by_data(): could not find blocked handler "
                      "containing data"));
  rux_signal_handler_block(object, 999999);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_handler_block(): could not find handler "
                                              "(999999)"));
  EXPECT_EQ(rux_signal_handler_pending(object, base_signals[fixture::FIRST], TRUE), 0u);
}

TEST_F(SignalTest, ConnectionsWhileAliveGoWithEitherObject) {
  ilvouint destroy = rux_signal_lookup("destroy", RUX_TYPE_OBJECT);
  ilvouint last = base_signals[fixture::LAST];
  // Runs the scenario once with the watched object going first and once with the emitter, because
  // the clean-up has to work from either side.
  for (bool destroy_alive_object : {true, false}) {
    RuxObject *emitter = fixture::new_base();
    RuxObject *alive = fixture::new_base();
    rux_signal_connect_while_alive(emitter, "last_signal", RUX_SIGNAL_FUNC(fixture::trace_handler),
                                   (ilvopointer) "alive", alive);
    // Releasing the objects of the first round adds entries to the trace, so it has to be cleared
    // inside the loop.
    trace.clear();
    rux_signal_emit(emitter, last);
    EXPECT_EQ(trace, (Trace{"alive", "class last"}));
    RuxObject *survivor = destroy_alive_object ? emitter : alive;
    rux_object_unref(destroy_alive_object ? alive : emitter);
    // The link depends on "destroy" handlers placed on the objects, and the survivor must lose its
    // own too. One left behind would still refer to the object that is gone.
    EXPECT_EQ(rux_signal_handler_pending(survivor, destroy, TRUE), 0u);
    EXPECT_EQ(rux_signal_handler_pending(survivor, last, TRUE), 0u);
    EXPECT_FALSE(RUX_OBJECT_CONNECTED(survivor));
    rux_object_unref(survivor);
  }

  // A connection that fails installs nothing.
  ruxtest::LogCapture log;
  RuxObject *alive = fixture::new_base();
  rux_signal_connect_object_while_alive(object, "nope", RUX_SIGNAL_FUNC(swapped_handler), alive);
  EXPECT_TRUE(
      log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_connect_object(): could not find signal"));
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(object));
  // Both objects are checked, since a half-made connection could have left a "destroy" handler on
  // either of them.
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(alive));
  rux_object_unref(alive);
}

// Destroying the handlers from inside one of them: the running emission
// still holds that handler.  It must count as gone at once (no second
// call, no second release through a disconnect) and be freed exactly once
// when the emission lets go.
ilvouint destroying_id = 0;
// The nested emission would reach the handler again if it were still listed, and this count would
// go above 1.
int destroying_calls = 0;
// The order matters: the handlers are destroyed first, and the query, the disconnect and the
// nested emission then each try to reach a handler that is still running but should already count
// as removed.
void destroy_handlers_from_inside(RuxObject *object, ilvopointer) {
  destroying_calls++;
  rux_signal_handlers_destroy(object);
  EXPECT_FALSE(rux_signal_handler_pending_by_id(object, destroying_id, TRUE));
  rux_signal_disconnect(object, destroying_id);
  rux_signal_emit(object, base_signals[fixture::LAST]);
}

TEST_F(SignalTest, HandlersDestroyedWhileOneRunsAreNeverCalledOrReleasedAgain) {
  destroying_id = rux_signal_connect_full(object, "last_signal",
                                          RUX_SIGNAL_FUNC(destroy_handlers_from_inside), nullptr,
                                          (ilvopointer) "destroying", fixture::trace_notify, FALSE,
                                          FALSE);
  fixture::connect_trace(object, "last_signal", "later", false, true);
  ruxtest::LogCapture log;
  // "later" is released at once by the destroy call. The nested emission adds "class last", the
  // running handler is freed on its return as "notify destroying", and the outer emission ends
  // with its own "class last".
  rux_signal_emit(object, base_signals[fixture::LAST]);
  EXPECT_EQ(destroying_calls, 1);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_disconnect(): could not find handler"));
  // This text would appear if the handler were released once more after its last reference had
  // gone.
  EXPECT_FALSE(log.has(ILVO_LOG_LEVEL_WARNING, "ref_count==0"));
  // The nested emission ran only the class handler; the later handler was
  // released before it could run.
  EXPECT_EQ(trace, (Trace{"notify later", "class last", "notify destroying", "class last"}));
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(object));
}

// --- emission ------------------------------------------------------------

TEST_F(SignalTest, PhasesRunInOrderForEachRunFlag) {
  struct {
    const char *signal;
    fixture::Signal id;
    Trace expected;
  } cases[] = {
      {"first_signal", fixture::FIRST, {"class first", "H1", "H2"}},
      {"last_signal", fixture::LAST, {"H1", "class last", "H2"}},
      {"both_signal", fixture::BOTH, {"class both", "H1", "class both", "H2"}},
  };
  for (const auto &c : cases) {
    trace.clear();
    // The after handler is connected first on purpose: H1 still runs before H2, so the order comes
    // from the after flag and not from the order of connection. Handlers of earlier rounds sit on
    // other signals and do not interfere.
    fixture::connect_trace(object, c.signal, "H2", true);
    fixture::connect_trace(object, c.signal, "H1", false);
    rux_signal_emit_by_name(object, c.signal);
    EXPECT_EQ(trace, c.expected) << c.signal;
  }
}

// Stops the emission before returning, so the 7 has to be stored even though the emission has
// already been told to end.
ilvoint stop_after_seven(RuxObject *object, ilvoint, ilvopointer) {
  trace.push_back("stopper");
  rux_signal_emit_stop_by_name(object, "compute");
  return 7;
}
ilvoint return_seven(RuxObject *, ilvoint, ilvopointer) { return 7; }

TEST_F(SignalTest, ResultsAreWhatTheLastCallLeft) {
  ilvouint compute = base_signals[fixture::COMPUTE];
  ilvoint result = 0;
  // With no handlers connected, the result comes from the class handler alone: 3 * 10 = 30.
  rux_signal_emit(object, compute, 3, &result);
  EXPECT_EQ(result, 30);

  // The 7 is written first and then overwritten by the class handler, so the caller sees 30.
  // Connected as an after handler below, the same function has the last word and the caller sees
  // 7.
  ilvouint plain = rux_signal_connect(object, "compute", RUX_SIGNAL_FUNC(return_seven), nullptr);
  rux_signal_emit(object, compute, 3, &result);
  EXPECT_EQ(result, 30);
  rux_signal_disconnect(object, plain);
  rux_signal_connect_after(object, "compute", RUX_SIGNAL_FUNC(return_seven), nullptr);
  rux_signal_emit(object, compute, 3, &result);
  EXPECT_EQ(result, 7);

  // Stopped by the first handler: neither the class handler nor the after
  // handler runs, and the stopper's result stays.
  rux_signal_handlers_destroy(object);
  rux_signal_connect(object, "compute", RUX_SIGNAL_FUNC(stop_after_seven), nullptr);
  rux_signal_connect_after(object, "compute", RUX_SIGNAL_FUNC(fixture::trace_handler),
                           (ilvopointer) "after");
  trace.clear();
  // The previous emission left 7 here, so without the reset the check below could pass on the old
  // value.
  result = 0;
  rux_signal_emit(object, compute, 3, &result);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(trace, (Trace{"stopper"}));

  // emitv takes the same array the marshallers read.
  RuxArg params[2];
  params[0].type = RUX_TYPE_INT;
  params[0].value.int_data = 5;
  // The entry behind the parameters describes the result: its type, and the address the value is
  // written to. Leaving it out would have the emission read past the array.
  params[1].type = RUX_TYPE_INT;
  params[1].value.pointer_data = &result;
  // Removes the stopper, which would otherwise end the emission with 7 before the class handler
  // could compute 5 * 10.
  rux_signal_handlers_destroy(object);
  rux_signal_emitv(object, compute, params);
  EXPECT_EQ(result, 50);
  rux_signal_emitv_by_name(object, "compute", params);
  EXPECT_EQ(result, 50);
}

TEST_F(SignalTest, RefusedEmissions) {
  RuxObject *unrelated = static_cast<RuxObject *>(
      rux_type_new(register_plain(RUX_TYPE_OBJECT, "TestUnrelated")));
  ruxtest::LogCapture log;
  // "compute" yields a value, so the caller must give a place for it; with null the emission is
  // refused before anything runs.
  rux_signal_emit(object, base_signals[fixture::COMPUTE], 3, nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_collect_params(): invalid NULL pointer for return argument type "
                      "`ilvoint'"));
  rux_signal_emit(unrelated, base_signals[fixture::LAST]);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                      "assertion `rux_type_is_a (RUX_OBJECT_TYPE (object), "
                      "signal->object_type)' failed"));
  rux_signal_emit_by_name(object, "nope");
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_emit_by_name(): could not find signal \"nope\" in the "
                      "`TestDerived' class ancestry"));
  // The signal has neither parameters nor a result, yet the array pointer must still not be null.
  rux_signal_emitv_by_name(object, "last_signal", nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `params != NULL' failed"));
  rux_signal_emit_stop(object, base_signals[fixture::LAST]);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_emit_stop(): no current emission (" +
                          std::to_string(base_signals[fixture::LAST]) +
                          ") for object `TestDerived'"));
  // An unknown name gives 0, the same answer as a known signal that is not running, so only the
  // warning tells them apart.
  EXPECT_EQ(rux_signal_n_emissions_by_name(object, "nope"), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_n_emissions_by_name(): could not find"));
  // The class handlers of "compute" and "last_signal" write to the trace, so an empty trace shows
  // that no refused emission got as far as running one.
  EXPECT_TRUE(trace.empty());
  rux_object_unref(unrelated);
}

int again_calls = 0;
// Emits again on its first call only; doing so on every call would restart the emission without
// end. The depth is recorded to show that the second emission does not nest.
void emit_again_once(RuxObject *object, ilvopointer) {
  ilvouint depth = rux_signal_n_emissions(object, base_signals[fixture::AGAIN]);
  trace.push_back("H1 depth " + std::to_string(depth));
  if (again_calls++ == 0) {
    rux_signal_emit(object, base_signals[fixture::AGAIN]);
    trace.push_back("nested returned");
  }
}

TEST_F(SignalTest, NoRecurseSignalsRestartInsteadOfNesting) {
  // Reset so that the test can run more than once in a process.
  again_calls = 0;
  rux_signal_connect(object, "again", RUX_SIGNAL_FUNC(emit_again_once), nullptr);
  fixture::connect_trace(object, "again", "after", true);
  rux_signal_emit(object, base_signals[fixture::AGAIN]);
  // The inner emit returns at once and merely asks for a restart, so "nested returned" comes
  // before the second "H1". The depth stays 1, and the class and after handlers run once, since
  // the restart came before they were reached.
  EXPECT_EQ(trace, (Trace{"H1 depth 1", "nested returned", "H1 depth 1", "class again", "after"}));
  EXPECT_EQ(rux_signal_n_emissions(object, base_signals[fixture::AGAIN]), 0u);
}

int nest_calls = 0;
// The first call emits the same signal again, and the second, now at depth 2, stops it. Both
// emissions are of one signal on one object, so the stop has to pick between them.
void nest_then_stop(RuxObject *object, ilvopointer) {
  ilvouint last = base_signals[fixture::LAST];
  if (nest_calls++ == 0) {
    trace.push_back("outer H1");
    rux_signal_emit(object, last);
  } else {
    trace.push_back("inner H1 depth " + std::to_string(rux_signal_n_emissions(object, last)));
    rux_signal_emit_stop(object, last);
  }
}

TEST_F(SignalTest, StopEndsOnlyTheInnermostEmission) {
  nest_calls = 0;
  rux_signal_connect(object, "last_signal", RUX_SIGNAL_FUNC(nest_then_stop), nullptr);
  fixture::connect_trace(object, "last_signal", "H2", true);
  rux_signal_emit(object, base_signals[fixture::LAST]);
  // The inner emission ends at its stop, so it adds no "class last" and no "H2". The single pair
  // at the end belongs to the outer emission, which went on undisturbed.
  EXPECT_EQ(trace, (Trace{"outer H1", "inner H1 depth 2", "class last", "H2"}));
}

// The return value decides whether a hook lives on: TRUE keeps it installed, FALSE removes it
// after the call.
ilvoboolean keep_hook(RuxObject *, ilvouint signal_id, ilvouint, RuxArg *, ilvopointer label) {
  trace.push_back(std::string((const char *)label) + " " + rux_signal_name(signal_id));
  return TRUE;
}
// Traces through keep_hook but drops its result, because returning FALSE is what makes the hook go
// after one emission.
ilvoboolean once_hook(RuxObject *object, ilvouint signal_id, ilvouint nparams, RuxArg *params,
                      ilvopointer label) {
  keep_hook(object, signal_id, nparams, params, label);
  return FALSE;
}
// Tries what a hook is not allowed to do, a stop and a restart of the emission it is called from.
// Both are refused with a warning, and the emission carries on.
ilvoboolean stopping_hook(RuxObject *object, ilvouint signal_id, ilvouint, RuxArg *, ilvopointer) {
  rux_signal_emit_stop(object, signal_id);
  rux_signal_emit(object, base_signals[fixture::AGAIN]);
  return TRUE;
}

TEST_F(SignalTest, EmissionHooks) {
  ilvouint hooked = base_signals[fixture::HOOKED];
  ilvouint first = rux_signal_add_emission_hook_full(hooked, keep_hook, (ilvopointer) "keep",
                                                     fixture::trace_notify);
  ilvouint second = rux_signal_add_emission_hook(hooked, once_hook, (ilvopointer) "once");
  ilvouint other = rux_signal_add_emission_hook(base_signals[fixture::BOTH], keep_hook,
                                                (ilvopointer) "both");
  // Hook ids rise across signals: `other` belongs to a different signal and still gets a higher id
  // than the two before it.
  EXPECT_GT(second, first);
  EXPECT_GT(other, second);
  fixture::connect_trace(object, "hooked", "handler");

  // Newest first, after a run-first class handler and before the handlers.
  rux_signal_emit(object, hooked);
  rux_signal_emit(object, hooked);
  rux_signal_emit(object, base_signals[fixture::BOTH]);
  // The first emission runs both hooks, "once" ahead of "keep" since it was added later. It then
  // removes itself, so the second shows "keep" alone. For "both_signal" the hook falls between the
  // two runs of the class handler.
  EXPECT_EQ(trace, (Trace{"once hooked", "keep hooked", "handler", "class hooked", "keep hooked",
                          "handler", "class hooked", "class both", "both both-signal",
                          "class both"}));

  // Not for destroyed objects.
  trace.clear();
  RuxObject *doomed = fixture::new_base();
  // The extra reference keeps the object usable after its destruction. It and the one from
  // creation are given back separately below.
  rux_object_ref(doomed);
  rux_object_destroy(doomed);
  rux_signal_emit(doomed, hooked);
  // The "keep" hook is still installed at this point and would have shown up. The handler labelled
  // "handler" is missing because it was connected to another object.
  EXPECT_EQ(trace, (Trace{"class hooked"}));
  rux_object_unref(doomed);
  rux_object_unref(doomed);

  trace.clear();
  // Removing a hook calls its notify with its data, just as releasing a handler does.
  rux_signal_remove_emission_hook(hooked, first);
  EXPECT_EQ(trace, (Trace{"notify keep"}));
  ruxtest::LogCapture log;
  rux_signal_remove_emission_hook(hooked, first);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_remove_emission_hook(): could not find "
                                              "hook (" + std::to_string(first) + ")"));
  EXPECT_EQ(rux_signal_add_emission_hook(rux_signal_lookup("destroy", RUX_TYPE_OBJECT), keep_hook,
                                         nullptr),
            0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_add_emission_hook_full(): signal "
                                              "\"destroy\" does not support emission hooks"));

  // From a hook an emission can neither be stopped nor restarted.
  rux_signal_remove_emission_hook(base_signals[fixture::BOTH], other);
  ilvouint again_hook = rux_signal_add_emission_hook(base_signals[fixture::AGAIN], stopping_hook,
                                                     nullptr);
  trace.clear();
  rux_signal_emit(object, base_signals[fixture::AGAIN]);
  EXPECT_EQ(trace, (Trace{"class again"}));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "cannot be stopped from emission hook"));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_real_emit(): emission (" +
                          std::to_string(base_signals[fixture::AGAIN]) +
                          ") for object `TestDerived' cannot be restarted from emission hook"));
  // A hook belongs to the signal and not to an object, so one left in place would also run when
  // other tests emit "again".
  rux_signal_remove_emission_hook(base_signals[fixture::AGAIN], again_hook);
}

// Gives up the fixture's own reference from inside the emission, which leaves the object alive
// only through what the emission itself holds.
void drop_object(RuxObject *object, ilvopointer) {
  trace.push_back("dropper");
  rux_object_unref(object);
}

TEST_F(SignalTest, TheEmissionKeepsItsObjectAlive) {
  rux_signal_connect(object, "last_signal", RUX_SIGNAL_FUNC(drop_object), nullptr);
  rux_signal_emit(object, base_signals[fixture::LAST]);
  // "class last" still runs after the dropper, and the shutdown, destroy and finalize entries
  // follow it: the object goes when the emission lets go of its reference, not when the handler
  // does.
  EXPECT_EQ(trace, (Trace{"dropper", "class last", "shutdown", "class destroy", "finalize"}));
  // The reference is gone, and TearDown must not release it again.
  object = nullptr;
}

// Parameters are read by the C promotion of their fundamental.
struct Collected {
  // A copy of the arguments, so that they can be looked at once the emission has returned.
  std::vector<RuxArg> args;
};
// Copies the n_args parameters and leaves out the result entry behind them. It takes its target
// from the data pointer, which must therefore be a Collected.
void collect_marshal(RuxObject *, ilvopointer data, ilvouint n_args, RuxArg *args) {
  static_cast<Collected *>(data)->args.assign(args, args + n_args);
}
ilvoboolean c_callback(ilvopointer) { return TRUE; }

TEST_F(SignalTest, VariableArgumentsAreReadByFundamental) {
  RuxType enum_type = rux_type_from_name("RuxStateType");
  RuxType flags_type = rux_type_from_name("RuxAttachOptions");
  ASSERT_NE(enum_type, 0u);
  ilvouint id = add_to_base(rux_signal_new(
      "all_kinds", RUX_RUN_LAST, fixture::test_base_get_type(), 0, rux_marshal_none__none,
      RUX_TYPE_NONE, 12, RUX_TYPE_CHAR, RUX_TYPE_UCHAR, RUX_TYPE_BOOL, RUX_TYPE_INT, RUX_TYPE_UINT,
      RUX_TYPE_LONG, RUX_TYPE_ULONG, RUX_TYPE_FLOAT, RUX_TYPE_DOUBLE, enum_type, flags_type,
      RUX_TYPE_C_CALLBACK));
  ASSERT_GT(id, 0u);
  Collected collected;
  rux_signal_connect_full(object, "all-kinds", nullptr, collect_marshal, &collected, nullptr,
                          FALSE, FALSE);
  // Held in a variable of type RuxFunction so that the value passed through the variable arguments
  // has exactly the type that is read back.
  RuxFunction func = c_callback;
  // Twelve parameters take thirteen values, because the callback type reads a function and its
  // data. The char, the uchar and the float arrive widened to int and double. Most other values
  // sit at the limits of their type, so a read of the wrong width or sign would show.
  rux_signal_emit(object, id, -1, 0xFF, TRUE, INT_MIN, UINT_MAX, LONG_MIN, ULONG_MAX, 1.5f, DBL_MAX,
                  3, 6u, func, &collected);
  ASSERT_EQ(collected.args.size(), 12u);
  const auto &a = collected.args;
  EXPECT_EQ(a[0].value.char_data, -1);
  EXPECT_EQ(a[1].value.uchar_data, 0xFF);
  EXPECT_EQ(a[2].value.bool_data, TRUE);
  EXPECT_EQ(a[3].value.int_data, INT_MIN);
  EXPECT_EQ(a[4].value.uint_data, UINT_MAX);
  EXPECT_EQ(a[5].value.long_data, LONG_MIN);
  EXPECT_EQ(a[6].value.ulong_data, ULONG_MAX);
  EXPECT_EQ(a[7].value.float_data, 1.5f);
  EXPECT_EQ(a[8].value.double_data, DBL_MAX);
  EXPECT_EQ(a[9].value.int_data, 3);
  EXPECT_EQ(a[10].value.uint_data, 6u);
  EXPECT_EQ(a[11].value.c_callback_data.func, func);
  EXPECT_EQ(a[11].value.c_callback_data.func_data, &collected);
  // The argument keeps the declared enum type, although its value is stored in the field for int.
  EXPECT_EQ(a[9].type, enum_type);
  EXPECT_EQ(a[0].name, nullptr);
}

// An error that consumed its argument lets collection go on (one warning
// per error); one that lost the position ends it at once.
TEST_F(SignalTest, CollectionErrors) {
  RuxType base = fixture::test_base_get_type();
  RuxType derived = fixture::test_derived_get_type();
  Collected collected;
  ilvouint objects = rux_signal_new("two_objects", RUX_RUN_LAST, base, 0, rux_marshal_none__none,
                                    RUX_TYPE_NONE, 3, derived, derived, RUX_TYPE_INT);
  ilvouint untyped = rux_signal_new("untyped", RUX_RUN_LAST, base, 0, rux_marshal_none__none,
                                    RUX_TYPE_NONE, 2, RUX_TYPE_INVALID, derived);
  // A type without a parent is a fundamental of its own. It starts without a varargs type, so the
  // collector does not yet know how to read such an argument.
  RuxTypeInfo info = {};
  info.type_name = "TestForeign";
  RuxType foreign = rux_type_unique(0, &info);
  ASSERT_GT(foreign, (RuxType)RUX_TYPE_OBJECT);
  ilvouint unsupported = rux_signal_new("unsupported", RUX_RUN_LAST, base, 0,
                                        rux_marshal_none__none, RUX_TYPE_NONE, 2, foreign, derived);
  ilvouint odd_result = rux_signal_new("odd_result", RUX_RUN_LAST, base, 0, rux_marshal_none__none,
                                       RUX_TYPE_SIGNAL, 0);
  // A signal has to be listed with the class before it can be connected by id. The last TRUE has
  // the function called directly as a marshal, which is why collect_marshal is cast to the handler
  // type.
  for (ilvouint id : {objects, untyped, unsupported})
    rux_signal_connect_by_type(object, add_to_base(id),
                               reinterpret_cast<RuxSignalFunc>(collect_marshal), &collected,
                               nullptr, FALSE, FALSE, TRUE);

  RuxObject *wrong = fixture::new_base();
  // An object whose class pointer is null, to show that the collector notices it before asking for
  // its type.
  RuxTypeObject unclassed = {nullptr};
  ruxtest::LogCapture log;
  // The first two arguments are wrong, but each has been read as a pointer, so the position of the
  // next is known. Both are reported, which makes two warnings.
  rux_signal_emit(object, objects, wrong, &unclassed, 1);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 2u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_collect_params(): invalid object `TestBase' for argument type "
                      "`TestDerived'"));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_signal_collect_params(): invalid unclassed object pointer for argument "
                      "type `TestDerived'"));

  log.clear();
  // An untyped parameter does not tell how much to read, so collection stops there. `wrong` is a
  // TestBase where TestDerived is asked for and would bring a second warning if it were examined.
  rux_signal_emit(object, untyped, 1, wrong);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_collect_params(): invalid untyped "
                                              "argument"));
  log.clear();
  rux_signal_emit(object, unsupported, 1, wrong);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_collect_params(): unsupported argument "
                                              "type `TestForeign'"));
  log.clear();
  // A real address is passed so that the refusal is due to the type of the result and not to a
  // null location.
  ilvopointer location = nullptr;
  rux_signal_emit(object, odd_result, &location);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_signal_collect_params(): unsupported return "
                                              "argument type `RuxSignal'"));
  EXPECT_TRUE(collected.args.empty());

  // A foreign fundamental with a varargs type is read as that type.
  rux_type_set_varargs_type(foreign, RUX_TYPE_POINTER);
  // The first argument can now be read as a pointer, so collection gets as far as the second,
  // where a null object is accepted, and the handler is called at last.
  rux_signal_emit(object, unsupported, &collected, nullptr);
  ASSERT_EQ(collected.args.size(), 2u);
  EXPECT_EQ(collected.args[0].value.pointer_data, &collected);
  // Only the way of reading follows the varargs type; the argument is still labelled with the
  // foreign type.
  EXPECT_EQ(collected.args[0].type, foreign);
  rux_object_unref(wrong);
}

}  // namespace
