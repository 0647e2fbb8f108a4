// Object arguments: registration, lookup, collection from variable
// arguments, set and get with their refusals, construction, RuxObject's
// own arguments, and a second table like the containers' child arguments.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "object_fixture.h"
#include "support/logcapture.h"

using fixture::trace;
using Trace = std::vector<std::string>;

namespace {

// The classes of these tests:
//
//   TestBase (fixture, with its signals) -> ArgHolder -> ArgBuilt -> ArgBuiltBelow
//   RuxObject -> ArgScratch          (registrations made by the tests)
//   RuxObject -> ChildHost -> ChildHostBelow   (arguments in a second table)
//
// ArgHolder has one argument of each kind the tests need; ArgBuilt has two
// construct-only and two construct arguments, and records every set in
// `trace' as "name=value".

struct ArgHolder {
  // The base comes first, so the same address can be read as ArgHolder, TestBase or RuxObject.
  fixture::TestBase base;
  ilvoint number;
  ilvofloat ratio;
  // Owned by the holder: setting replaces it with a copy, reading hands out another copy, and
  // holder_finalize frees it.
  ilvochar *label;
  ilvoint secret;
  ilvoint state;
  // Borrowed: no reference is taken on set or get, so a test must keep the peer alive for as long
  // as it uses the holder.
  RuxObject *peer;
};
struct ArgHolderClass {
  fixture::TestBaseClass base_class;
};

// The ids start at 1 because registration refuses an id of 0. HOLDER_COUNT has no field behind it.
enum { HOLDER_NUMBER = 1, HOLDER_RATIO, HOLDER_LABEL, HOLDER_SECRET, HOLDER_COUNT, HOLDER_STATE,
       HOLDER_PEER };

// Of the four arguments just alpha is kept; the values of the others show up in the trace alone.
struct ArgBuilt {
  ArgHolder holder;
  ilvoint alpha;
};
struct ArgBuiltClass {
  ArgHolderClass holder_class;
};

// These numbers overlap ArgHolder's, so an id has a meaning only together with the class that
// registered it.
enum { BUILT_FIRST_ONLY = 1, BUILT_SECOND_ONLY, BUILT_ALPHA, BUILT_BETA };

// When set, setting "alpha" ends the construction early.
bool constructed_by_alpha = false;

// Declared ahead because holder_finalize and holder_class_init need the type before the function
// is defined.
RuxType arg_holder_get_type();

// The value is read according to the id without looking at arg->type. That relies on the caller
// having compared the types already, which SetRefusalsLeaveTheObjectAlone checks.
void holder_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *holder = reinterpret_cast<ArgHolder *>(object);
  switch (arg_id) {
    case HOLDER_NUMBER: holder->number = RUX_VALUE_INT(*arg); break;
    case HOLDER_RATIO: holder->ratio = RUX_VALUE_FLOAT(*arg); break;
    case HOLDER_LABEL:
      // The old text is released before the copy takes its place, so setting the label repeatedly
      // does not pile up strings.
      ilvo_free(holder->label);
      holder->label = ilvo_strdup(RUX_VALUE_STRING(*arg));
      break;
    case HOLDER_SECRET: holder->secret = RUX_VALUE_INT(*arg); break;
    case HOLDER_STATE: holder->state = RUX_VALUE_ENUM(*arg); break;
    case HOLDER_PEER: holder->peer = RUX_VALUE_OBJECT(*arg); break;
  }
  // Recorded after the switch, so an entry such as "set number" means that the value is already
  // stored.
  trace.push_back(std::string("set ") + arg->name);
}

// Fills in the value for the id. The type is not set here except to mark an id without a readable
// value as invalid; the tests pass zeroed records and find the type filled in on return.
void holder_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  auto *holder = reinterpret_cast<ArgHolder *>(object);
  switch (arg_id) {
    case HOLDER_NUMBER: RUX_VALUE_INT(*arg) = holder->number; break;
    case HOLDER_RATIO: RUX_VALUE_FLOAT(*arg) = holder->ratio; break;
    // The caller gets a copy of its own and must free it with ilvo_free.
    case HOLDER_LABEL: RUX_VALUE_STRING(*arg) = ilvo_strdup(holder->label); break;
    case HOLDER_COUNT: RUX_VALUE_INT(*arg) = 42; break;
    case HOLDER_STATE: RUX_VALUE_ENUM(*arg) = holder->state; break;
    case HOLDER_PEER: RUX_VALUE_OBJECT(*arg) = holder->peer; break;
    default: arg->type = RUX_TYPE_INVALID;
  }
}

// Frees what this class added and then chains up, so the label is released while the instance is
// still whole.
void holder_finalize(RuxObject *object) {
  ilvo_free(reinterpret_cast<ArgHolder *>(object)->label);
  // The parent is taken from ArgHolder's own type. Going by the object's class would fail for an
  // ArgBuilt instance: its parent class is ArgHolder, and this function would call itself again.
  static_cast<RuxObjectClass *>(rux_type_parent_class(arg_holder_get_type()))->finalize(object);
}

// No class is passed to these calls; the part before "::" selects it and must spell the registered
// type name. The names are literals because an argument info keeps the pointer it was given.
void holder_class_init(ilvopointer klass) {
  rux_object_add_arg_type("ArgHolder::number", RUX_TYPE_INT, RUX_ARG_READWRITE, HOLDER_NUMBER);
  rux_object_add_arg_type("ArgHolder::ratio", RUX_TYPE_FLOAT, RUX_ARG_READWRITE, HOLDER_RATIO);
  rux_object_add_arg_type("ArgHolder::label", RUX_TYPE_STRING, RUX_ARG_READWRITE, HOLDER_LABEL);
  // Secret can be written but not read, and count below is the reverse. The refusal tests for get
  // and set use this pair.
  rux_object_add_arg_type("ArgHolder::secret", RUX_TYPE_INT, RUX_ARG_WRITABLE, HOLDER_SECRET);
  rux_object_add_arg_type("ArgHolder::count", RUX_TYPE_INT, RUX_ARG_READABLE, HOLDER_COUNT);
  rux_object_add_arg_type("ArgHolder::state", RUX_TYPE_ENUM, RUX_ARG_READWRITE, HOLDER_STATE);
  // The argument's type is ArgHolder itself, so another ArgHolder is accepted as peer while a
  // plain TestBase is refused.
  rux_object_add_arg_type("ArgHolder::peer", arg_holder_get_type(), RUX_ARG_READWRITE,
                          HOLDER_PEER);
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  object_class->set_arg = holder_set_arg;
  object_class->get_arg = holder_get_arg;
  object_class->finalize = holder_finalize;
}

// Records each set in the order the library makes it, so the trace shows which values were given
// and which were defaults, for example "alpha=3" or "beta=(null)".
void built_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  std::string value;
  // Beta is the one string argument. Its default is a null pointer, from which no std::string may
  // be built, hence the written-out "(null)".
  if (arg_id == BUILT_BETA)
    value = RUX_VALUE_STRING(*arg) ? RUX_VALUE_STRING(*arg) : "(null)";
  else
    value = std::to_string(RUX_VALUE_INT(*arg));
  trace.push_back(std::string(arg->name) + "=" + value);
  if (arg_id == BUILT_ALPHA) {
    reinterpret_cast<ArgBuilt *>(object)->alpha = RUX_VALUE_INT(*arg);
    // Marks the object constructed from inside its own set_arg, while the library is still working
    // through the defaults. The arguments that would follow alpha are then left unset.
    if (constructed_by_alpha) rux_object_constructed(object);
  }
}

// Alpha is the one value stored, so other ids are answered with an invalid type.
void built_get_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id == BUILT_ALPHA)
    RUX_VALUE_INT(*arg) = reinterpret_cast<ArgBuilt *>(object)->alpha;
  else
    arg->type = RUX_TYPE_INVALID;
}

// The order of these registrations is part of what the tests check. Construct-only defaults are
// applied newest first, so second_only comes before first_only, while alpha and beta follow in the
// order written. Swapping two calls changes the expected traces.
void built_class_init(ilvopointer klass) {
  rux_object_add_arg_type("ArgBuilt::first_only", RUX_TYPE_INT,
                          RUX_ARG_WRITABLE | RUX_ARG_CONSTRUCT_ONLY, BUILT_FIRST_ONLY);
  rux_object_add_arg_type("ArgBuilt::second_only", RUX_TYPE_INT,
                          RUX_ARG_WRITABLE | RUX_ARG_CONSTRUCT_ONLY, BUILT_SECOND_ONLY);
  // RUX_ARG_CONSTRUCT requires both read and write access, whereas the construct-only arguments
  // above need just write access.
  rux_object_add_arg_type("ArgBuilt::alpha", RUX_TYPE_INT, RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT,
                          BUILT_ALPHA);
  rux_object_add_arg_type("ArgBuilt::beta", RUX_TYPE_STRING,
                          RUX_ARG_READWRITE | RUX_ARG_CONSTRUCT, BUILT_BETA);
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  object_class->set_arg = built_set_arg;
  object_class->get_arg = built_get_arg;
}

RuxType arg_holder_get_type() {
  return fixture::register_class(fixture::test_base_get_type(), "ArgHolder", sizeof(ArgHolder),
                                 sizeof(ArgHolderClass), holder_class_init);
}
// Registers ArgHolder, and through it TestBase, before ArgBuilt.
RuxType arg_built_get_type() {
  return fixture::register_class(arg_holder_get_type(), "ArgBuilt", sizeof(ArgBuilt),
                                 sizeof(ArgBuiltClass), built_class_init);
}
// Has no class init and adds no arguments, so it shows what a subclass inherits by lookup and what
// it does not: its own query is empty and its construction applies no defaults.
RuxType arg_built_below_get_type() {
  return fixture::register_class(arg_built_get_type(), "ArgBuiltBelow", sizeof(ArgBuilt),
                                 sizeof(ArgBuiltClass), nullptr);
}
// Starts without arguments of its own. What a test registers here stays for the rest of the
// process, so tests compare counts with the value they found at the start.
RuxType arg_scratch_get_type() {
  return fixture::register_class(RUX_TYPE_OBJECT, "ArgScratch", sizeof(RuxObject),
                                 sizeof(RuxObjectClass), nullptr);
}

ArgHolder *as_holder(RuxObject *object) { return reinterpret_cast<ArgHolder *>(object); }
RuxObjectClass *class_of(RuxType type) {
  return static_cast<RuxObjectClass *>(rux_type_class(type));
}

// For tests that care just about the info: the error text is freed and a failed lookup yields
// null.
RuxArgInfo *info_of(RuxType type, const char *name) {
  RuxArgInfo *info = nullptr;
  ilvochar *error = rux_object_arg_get_info(type, name, &info);
  ilvo_free(error);
  return info;
}

// Each test gets a new fixture object and so a new log, but the registered types, their arguments
// and the globals outlive it.
class ArgsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asking for the lowest class registers the whole chain up to TestBase. Tests that refer to
    // these classes by name alone, such as the one for rux_arg_name_strip_type, depend on this.
    arg_built_below_get_type();
    // The trace and the flag below are globals, so what an earlier test left in them has to be
    // reset.
    trace.clear();
    constructed_by_alpha = false;
  }
  ruxtest::LogCapture log;
};

// --- lookup ---------------------------------------------------------------

TEST_F(ArgsTest, LookupFollowsTheAncestryAndTheClassPart) {
  RuxType holder = arg_holder_get_type();
  RuxType built = arg_built_get_type();
  // A name of exactly the maximum length passes the size check and fails just because no such
  // argument exists; one character more is refused for its size.
  std::string longest(RUX_MAX_ARG_NAME_LENGTH, 'x');
  std::string too_long(RUX_MAX_ARG_NAME_LENGTH + 1, 'x');
  // A name with a class part is found only if that class is the given type or one of its
  // ancestors, so ArgBuilt::alpha is missing from ArgHolder although it exists below it. For
  // signal arguments the text after "signal::" does not take part in the match:
  // "signal::first_signal" finds RuxObject::signal.
  struct Case {
    RuxType type;
    const char *name;
    const char *found;  // full name of the info, or null
    std::string error;  // when not found
  } cases[] = {
      {holder, "ArgHolder::number", "ArgHolder::number", ""},
      {holder, "number", "ArgHolder::number", ""},
      {built, "number", "ArgHolder::number", ""},
      {built, "ArgHolder::number", "ArgHolder::number", ""},
      {holder, "RuxObject::user_data", "RuxObject::user_data", ""},
      {holder, "user_data", "RuxObject::user_data", ""},
      {holder, "signal::first_signal", "RuxObject::signal", ""},
      {holder, "RuxObject::signal_after::first_signal", "RuxObject::signal_after", ""},
      {holder, "ArgBuilt::alpha", nullptr,
       "could not find argument \"ArgBuilt::alpha\" in the `ArgHolder' class ancestry"},
      {holder, "alpha", nullptr,
       "could not find argument \"alpha\" in the `ArgHolder' class ancestry"},
      {holder, "NoSuchClass::number", nullptr,
       "could not find argument \"NoSuchClass::number\" in the `ArgHolder' class ancestry"},
      {holder, "ArgHolder:number", nullptr, "invalid argument syntax: \"ArgHolder:number\""},
      {holder, "ArgHolder::signal:x", nullptr,
       "invalid argument syntax: \"ArgHolder::signal:x\""},
      {holder, nullptr, nullptr, "argument name exceeds maximum size."},
      {holder, longest.c_str(), nullptr,
       "could not find argument \"" + longest + "\" in the `ArgHolder' class ancestry"},
      {holder, too_long.c_str(), nullptr, "argument name exceeds maximum size."},
  };
  for (const Case &c : cases) {
    // Shortens the names that are at the size limit, and keeps the null name from reaching
    // std::string.
    SCOPED_TRACE(c.name ? std::string(c.name).substr(0, 40) : "(null)");
    RuxArgInfo *info = reinterpret_cast<RuxArgInfo *>(&cases);  // must be cleared
    ilvochar *error = rux_object_arg_get_info(c.type, c.name, &info);
    if (c.found) {
      // The error is streamed only when the check fails, which is when it is not null.
      EXPECT_EQ(error, nullptr) << error;
      ASSERT_NE(info, nullptr);
      EXPECT_STREQ(info->full_name, c.found);
    } else {
      EXPECT_EQ(info, nullptr);
      ASSERT_NE(error, nullptr);
      // One side is a std::string, so this compares the text and not the pointers.
      EXPECT_EQ(error, c.error);
    }
    // The error text belongs to the caller.
    ilvo_free(error);
  }
}

// Counts how often the class record of ArgLazy is built.
int lazy_class_inits = 0;
void lazy_class_init(ilvopointer) {
  lazy_class_inits++;
  rux_object_add_arg_type("ArgLazy::lazy", RUX_TYPE_INT, RUX_ARG_READWRITE, 1);
}

// A class registers its arguments when its class record is built; a
// lookup by type builds it, as a signal lookup does.
TEST_F(ArgsTest, LookupBuildsTheClassRecord) {
  // Registering the type does not run its class init, so the count is still 0 on the next line and
  // becomes 1 through the lookup. No other test may use ArgLazy, or the first expectation would no
  // longer hold.
  RuxType lazy = fixture::register_class(RUX_TYPE_OBJECT, "ArgLazy", sizeof(RuxObject),
                                         sizeof(RuxObjectClass), lazy_class_init);
  EXPECT_EQ(lazy_class_inits, 0);
  RuxArgInfo *info = info_of(lazy, "lazy");
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->full_name, "ArgLazy::lazy");
  EXPECT_EQ(lazy_class_inits, 1);
}

TEST_F(ArgsTest, StripTypeRemovesOnlyAKnownClassPart) {
  std::string too_long(RUX_MAX_ARG_NAME_LENGTH + 1, 'x');
  // The part before "::" is removed when it names a registered type. Neither "NoSuchClass" nor
  // "signal" does, so those names come back whole, and a name with nothing behind the class part
  // is refused.
  struct Case {
    const char *name;
    const char *stripped;  // null: refused
  } cases[] = {
      {"number", "number"},
      {"ArgHolder::number", "number"},
      {"RuxObject::signal::clicked", "signal::clicked"},
      {"NoSuchClass::number", "NoSuchClass::number"},
      {"signal::clicked", "signal::clicked"},
      {"ArgHolder:number", nullptr},
      {"ArgHolder::", nullptr},
      {nullptr, nullptr},
      {too_long.c_str(), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name ? std::string(c.name).substr(0, 40) : "(null)");
    const ilvochar *stripped = rux_arg_name_strip_type(c.name);
    if (!c.stripped) {
      EXPECT_EQ(stripped, nullptr);
      continue;
    }
    ASSERT_NE(stripped, nullptr);
    EXPECT_STREQ(stripped, c.stripped);
    // A pointer into the given name, not a copy.
    EXPECT_GE(stripped, c.name);
    // The result lies strictly inside the name, so at least one character is left.
    EXPECT_LT(stripped, c.name + strlen(c.name));
  }
}

// --- registration ---------------------------------------------------------

TEST_F(ArgsTest, RegistrationNumbersTheClassArguments) {
  RuxType scratch = arg_scratch_get_type();
  RuxObjectClass *klass = class_of(scratch);
  // Other registrations on ArgScratch may have come first, so the numbers below are relative: with
  // 0 arguments before, the first gets seq_id 1 and its replacement 2.
  ilvouint before = klass->n_args;
  // Static because the info keeps this pointer after the test has ended. A named array also allows
  // the address comparison below.
  static const char one[] = "ArgScratch::one";
  // The extra bit 0x100 must not survive: the info is expected to hold RUX_ARG_READWRITE alone.
  rux_object_add_arg_type(one, RUX_TYPE_INT, RUX_ARG_READWRITE | 0x100, 7);
  RuxArgInfo *info = info_of(scratch, "one");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->class_type, scratch);
  EXPECT_STREQ(info->name, "one");
  EXPECT_EQ(info->full_name, one);  // kept, not copied
  EXPECT_EQ(info->type, (RuxType)RUX_TYPE_INT);
  EXPECT_EQ(info->arg_flags, (ilvouint)RUX_ARG_READWRITE);
  EXPECT_EQ(info->arg_id, 7u);
  EXPECT_EQ(info->seq_id, before + 1);
  EXPECT_EQ(klass->n_args, before + 1);
  // The argument has no construct flag, so it must not enter the class's list of construct
  // arguments.
  EXPECT_EQ(klass->construct_args, nullptr);

  // The same name again counts again and replaces the earlier info.
  rux_object_add_arg_type("ArgScratch::one", RUX_TYPE_UINT, RUX_ARG_READABLE, 8);
  // Looked up afresh, because the second registration has replaced the info that the earlier
  // pointer referred to.
  RuxArgInfo *again = info_of(scratch, "one");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->arg_id, 8u);
  EXPECT_EQ(again->seq_id, before + 2);
  EXPECT_EQ(klass->n_args, before + 2);
  EXPECT_TRUE(log.entries().empty()) << log.dump();
}

TEST_F(ArgsTest, RegistrationRefusals) {
  RuxType scratch = arg_scratch_get_type();
  ilvouint before = class_of(scratch)->n_args;
  // One character more than the class part that ClassPartAtTheLimitIsAccepted uses.
  std::string long_class(256, 'C');
  std::string long_name = long_class + "::x";
  // Bad flags, types, ids and a null name break a precondition and are logged as critical. A name
  // that cannot be split, or whose class is not an object class, is logged as a warning. Several
  // messages are just a fragment of the logged line.
  struct Case {
    const char *name;
    RuxType type;
    ilvouint flags;
    ilvouint id;
    int level;
    std::string message;
  } cases[] = {
      {"ArgScratch::bad", RUX_TYPE_INT, RUX_ARG_READWRITE | RUX_ARG_CHILD_ARG, 1,
       ILVO_LOG_LEVEL_CRITICAL, "(arg_flags & RUX_ARG_CHILD_ARG) == 0"},
      {"ArgScratch::bad", RUX_TYPE_INT, RUX_ARG_WRITABLE | RUX_ARG_CONSTRUCT, 1,
       ILVO_LOG_LEVEL_CRITICAL, "(arg_flags & RUX_ARG_READWRITE) == RUX_ARG_READWRITE"},
      {"ArgScratch::bad", RUX_TYPE_INT, 0, 1, ILVO_LOG_LEVEL_CRITICAL,
       "(arg_flags & RUX_ARG_READWRITE) != 0"},
      {"ArgScratch::bad", RUX_TYPE_INT, RUX_ARG_READABLE | RUX_ARG_CONSTRUCT_ONLY, 1,
       ILVO_LOG_LEVEL_CRITICAL, "(arg_flags & RUX_ARG_WRITABLE) != 0"},
      {"ArgScratch::bad", RUX_TYPE_NONE, RUX_ARG_READWRITE, 1, ILVO_LOG_LEVEL_CRITICAL,
       "arg_type > RUX_TYPE_NONE"},
      {"ArgScratch::bad", RUX_TYPE_INT, RUX_ARG_READWRITE, 0, ILVO_LOG_LEVEL_CRITICAL,
       "arg_id > 0"},
      {nullptr, RUX_TYPE_INT, RUX_ARG_READWRITE, 1, ILVO_LOG_LEVEL_CRITICAL, "arg_name != NULL"},
      {"bad", RUX_TYPE_INT, RUX_ARG_READWRITE, 1, ILVO_LOG_LEVEL_WARNING,
       "rux_arg_type_new(): invalid arg name: \"bad\"\n"},
      {"NoSuchClass::bad", RUX_TYPE_INT, RUX_ARG_READWRITE, 1, ILVO_LOG_LEVEL_WARNING,
       "rux_arg_type_new(): argument class in \"NoSuchClass::bad\" is not in the `RuxObject' "
       "ancestry"},
      {"ilvoint::bad", RUX_TYPE_INT, RUX_ARG_READWRITE, 1, ILVO_LOG_LEVEL_WARNING,
       "argument class in \"ilvoint::bad\" is not in the `RuxObject' ancestry"},
      // A class part longer than any lookup could take is refused unread.
      {long_name.c_str(), RUX_TYPE_INT, RUX_ARG_READWRITE, 1, ILVO_LOG_LEVEL_WARNING,
       "rux_arg_type_new(): invalid arg name: \"" + long_name + "\"\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    log.clear();
    rux_object_add_arg_type(c.name, c.type, c.flags, c.id);
    EXPECT_TRUE(log.has(c.level, c.message)) << log.dump();
  }
  // A refused registration must neither count as an argument nor leave an entry that a lookup
  // could find.
  EXPECT_EQ(class_of(scratch)->n_args, before);
  EXPECT_EQ(info_of(scratch, "bad"), nullptr);
}

// The class part fits when it is at most 255 characters.
TEST_F(ArgsTest, ClassPartAtTheLimitIsAccepted) {
  // 255 characters is the longest class part accepted; 256 is refused in the test above.
  std::string class_name(255, 'K');
  RuxType type = fixture::register_class(RUX_TYPE_OBJECT, class_name.c_str(), sizeof(RuxObject),
                                         sizeof(RuxObjectClass), nullptr);
  // Static because the registered info keeps pointing at this text after the test returns.
  static std::string full_name = class_name + "::fits";
  rux_object_add_arg_type(full_name.c_str(), RUX_TYPE_INT, RUX_ARG_READWRITE, 1);
  // The class is registered in this test alone, so the count can be exact.
  EXPECT_EQ(class_of(type)->n_args, 1u);
  EXPECT_TRUE(log.entries().empty()) << log.dump();
}

// --- query ----------------------------------------------------------------

TEST_F(ArgsTest, QueryListsTheClassOwnArgumentsInOrder) {
  ilvouint32 *flags = nullptr;
  ilvouint n = 0;
  // The arguments and flags come back as two parallel arrays of n entries, which the caller frees
  // separately.
  RuxArg *args = rux_object_query_args(RUX_TYPE_OBJECT, &flags, &n);
  ASSERT_EQ(n, 5u);
  const char *object_names[] = {"RuxObject::user_data", "RuxObject::signal",
                                "RuxObject::signal_after", "RuxObject::object_signal",
                                "RuxObject::object_signal_after"};
  for (ilvouint i = 0; i < n; i++) {
    EXPECT_STREQ(args[i].name, object_names[i]);
    // The first entry is user_data, a plain pointer that can be read and written. The other four
    // are signal arguments, which can just be written, because setting one makes a connection.
    EXPECT_EQ(args[i].type, i == 0 ? (RuxType)RUX_TYPE_POINTER : (RuxType)RUX_TYPE_SIGNAL);
    EXPECT_EQ(flags[i], i == 0 ? (ilvouint)RUX_ARG_READWRITE : (ilvouint)RUX_ARG_WRITABLE);
  }
  ilvo_free(args);
  ilvo_free(flags);

  // Ancestors' arguments are not listed; without a flags array the
  // arguments alone come back.
  args = rux_object_query_args(arg_built_get_type(), nullptr, &n);
  // Four are ArgBuilt's own; the seven of ArgHolder and the five of RuxObject would have shown up
  // as a larger count.
  ASSERT_EQ(n, 4u);
  EXPECT_STREQ(args[0].name, "ArgBuilt::first_only");
  EXPECT_STREQ(args[3].name, "ArgBuilt::beta");
  EXPECT_EQ(args[3].type, (RuxType)RUX_TYPE_STRING);
  ilvo_free(args);

  // Points flags at something that is not null, and n still holds 4 from the query before, so the
  // checks below prove that an empty result resets both.
  flags = reinterpret_cast<ilvouint32 *>(&n);
  EXPECT_EQ(rux_object_query_args(arg_built_below_get_type(), &flags, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(flags, nullptr);

  // An ilvoint is not an object type, so the query refuses it with a critical message instead of
  // returning an empty list.
  EXPECT_EQ(rux_object_query_args(RUX_TYPE_INT, nullptr, &n), nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                      "assertion `RUX_FUNDAMENTAL_TYPE (class_type) == RUX_TYPE_OBJECT' failed"));
  // The count is required, whereas the flags array may be left out, as the query of ArgBuilt does.
  EXPECT_EQ(rux_object_query_args(RUX_TYPE_OBJECT, nullptr, nullptr), nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `n_args != NULL' failed"));
}

// --- set and get ----------------------------------------------------------

TEST_F(ArgsTest, ValuesAreReadByTheirCPromotion) {
  // ArgHolder has no construct arguments, so creating the peer adds nothing to the trace checked
  // below.
  RuxObject *peer = rux_object_new(arg_holder_get_type(), nullptr);
  // The float travels as a double, the enum as an int.
  RuxObject *object = rux_object_new(arg_holder_get_type(), "number", -7, "ratio", 0.1, "label",
                                     "hello", "state", 2, "peer", peer, nullptr);
  ASSERT_NE(object, nullptr);
  ArgHolder *holder = as_holder(object);
  EXPECT_EQ(holder->number, -7);
  // The double 0.1 is narrowed to ilvofloat on the way in, so it is compared with 0.1f; the double
  // 0.1 would not be equal.
  EXPECT_EQ(holder->ratio, 0.1f);
  EXPECT_STREQ(holder->label, "hello");
  EXPECT_EQ(holder->state, 2);
  EXPECT_EQ(holder->peer, peer);
  // The values are set in the order in which the call lists them.
  EXPECT_EQ(trace, (Trace{"set number", "set ratio", "set label", "set state", "set peer"}));
  EXPECT_TRUE(RUX_OBJECT_CONSTRUCTED(object));
  EXPECT_TRUE(RUX_OBJECT_FLOATING(object));

  // Only the names are filled in. The types start at zero and must be supplied by rux_object_getv.
  RuxArg args[5] = {};
  const char *names[] = {"number", "ArgHolder::ratio", "label", "count", "peer"};
  for (int i = 0; i < 5; i++) args[i].name = const_cast<ilvochar *>(names[i]);
  rux_object_getv(object, 5, args);
  EXPECT_EQ(args[0].type, (RuxType)RUX_TYPE_INT);
  EXPECT_EQ(RUX_VALUE_INT(args[0]), -7);
  EXPECT_EQ(args[1].type, (RuxType)RUX_TYPE_FLOAT);
  EXPECT_EQ(RUX_VALUE_FLOAT(args[1]), 0.1f);
  EXPECT_STREQ(RUX_VALUE_STRING(args[2]), "hello");
  // Reading a string argument returned a copy, which is released here.
  ilvo_free(RUX_VALUE_STRING(args[2]));
  EXPECT_EQ(RUX_VALUE_INT(args[3]), 42);
  EXPECT_EQ(args[4].type, arg_holder_get_type());
  EXPECT_EQ(RUX_VALUE_OBJECT(args[4]), peer);

  RuxArg number = {};
  // When setting from a record, the caller has to state the type itself, and it must match the
  // registered one exactly.
  number.type = RUX_TYPE_INT;
  number.name = const_cast<ilvochar *>("ArgHolder::number");
  RUX_VALUE_INT(number) = 11;
  rux_object_setv(object, 1, &number);
  EXPECT_EQ(holder->number, 11);
  EXPECT_TRUE(log.entries().empty()) << log.dump();
  rux_object_unref(object);
  rux_object_unref(peer);
}

TEST_F(ArgsTest, SetRefusalsLeaveTheObjectAlone) {
  // The 5 differs from the 99 that each case tries to write, so a write that got through would
  // show.
  RuxObject *object = rux_object_new(arg_holder_get_type(), "number", 5, nullptr);
  struct Case {
    const char *name;
    RuxType type;
    std::string message;
  } cases[] = {
      {"count", RUX_TYPE_INT,
       "rux_object_arg_set(): argument \"ArgHolder::count\" is not writable"},
      {"number", RUX_TYPE_UINT,
       "rux_object_arg_set(): argument \"ArgHolder::number\" has invalid type `ilvouint'"},
      // Exact types only: an enumeration derived from RuxEnum is not RuxEnum.
      {"state", RUX_TYPE_STATE_TYPE,
       "rux_object_arg_set(): argument \"ArgHolder::state\" has invalid type `RuxStateType'"},
      {"nonesuch", RUX_TYPE_INT,
       "rux_object_arg_set(): could not find argument \"nonesuch\" in the `ArgHolder' class "
       "ancestry"},
      {"ArgHolder:number", RUX_TYPE_INT,
       "rux_object_arg_set(): invalid argument syntax: \"ArgHolder:number\""},
      {"ArgBuilt::alpha", RUX_TYPE_INT,
       "rux_object_arg_set(): could not find argument \"ArgBuilt::alpha\""},
  };
  // Creating the object has already recorded "set number".
  trace.clear();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    RuxArg arg = {};
    arg.type = c.type;
    arg.name = const_cast<ilvochar *>(c.name);
    RUX_VALUE_INT(arg) = 99;
    rux_object_arg_set(object, &arg, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.message)) << log.dump();
  }
  EXPECT_EQ(as_holder(object)->number, 5);
  EXPECT_EQ(as_holder(object)->state, 0);
  // An empty trace shows that set_arg was not reached, which the unchanged fields alone could not
  // prove.
  EXPECT_TRUE(trace.empty());

  log.clear();
  // A null record is a broken precondition and logged as critical, unlike the bad names and types
  // above, which give warnings.
  rux_object_arg_set(object, nullptr, nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `arg != NULL' failed"));
  rux_object_setv(object, 1, nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `args != NULL' failed"));
  rux_object_unref(object);
}

TEST_F(ArgsTest, GetRefusalsMarkTheArgumentInvalid) {
  RuxObject *object = rux_object_new(arg_holder_get_type(), nullptr);
  struct Case {
    const char *name;
    std::string message;
  } cases[] = {
      {"secret", "rux_object_arg_get(): argument \"ArgHolder::secret\" is not readable"},
      {"RuxObject::signal", "rux_object_arg_get(): argument \"RuxObject::signal\" is not readable"},
      {"nonesuch",
       "rux_object_arg_get(): could not find argument \"nonesuch\" in the `ArgHolder' class "
       "ancestry"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    RuxArg arg = {};
    // Starts out as a valid type, so the invalid type found afterwards must have been written by
    // the refused get.
    arg.type = RUX_TYPE_INT;
    arg.name = const_cast<ilvochar *>(c.name);
    rux_object_arg_get(object, &arg, nullptr);
    EXPECT_EQ(arg.type, (RuxType)RUX_TYPE_INVALID);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.message)) << log.dump();
  }
  rux_object_unref(object);
}

// One bad pair abandons the whole call: neither the pairs before nor
// those after it are set.
TEST_F(ArgsTest, CollectionErrorsSetNothing) {
  // Number starts at 1 and every call below asks for 2, so a partly applied call would be visible.
  RuxObject *object = rux_object_new(arg_holder_get_type(), "number", 1, nullptr);
  // TestBase is an ancestor of ArgHolder, not an ArgHolder, so it may not be used as a peer.
  RuxObject *stranger = fixture::new_base();
  // Zeroed memory has no class pointer, which is the case the third message reports. It lives on
  // the stack and is not an object to unref.
  RuxObject unclassed = {};
  struct Case {
    const char *second;
    RuxObject *peer;
    std::string message;
  } cases[] = {
      {"nubmer", nullptr,
       "rux_object_set(): could not find argument \"nubmer\" in the `ArgHolder' class ancestry"},
      {"peer", stranger,
       "rux_object_set(): invalid object `TestBase' for argument type `ArgHolder'"},
      {"peer", &unclassed,
       "rux_object_set(): invalid unclassed object pointer for argument type `ArgHolder'"},
  };
  trace.clear();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    log.clear();
    // The faulty pair stands between two good ones, "number" and "label", so that both sides of it
    // are tested.
    rux_object_set(object, "number", 2, c.second, c.peer, "label", "x", nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.message)) << log.dump();
  }
  EXPECT_EQ(as_holder(object)->number, 1);
  EXPECT_EQ(as_holder(object)->peer, nullptr);
  EXPECT_EQ(as_holder(object)->label, nullptr);
  EXPECT_TRUE(trace.empty());

  // The new object comes back all the same, constructed with defaults.
  log.clear();
  // Alpha is given as 1 but must come out as 0 in the trace, because the unknown "omega" discards
  // the given pairs before the defaults are applied.
  RuxObject *built = rux_object_new(arg_built_get_type(), "alpha", 1, "omega", 2, nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_object_new(): could not find argument \"omega\" in the `ArgBuilt' "
                      "class ancestry"));
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(RUX_OBJECT_CONSTRUCTED(built));
  EXPECT_EQ(trace, (Trace{"second_only=0", "first_only=0", "alpha=0", "beta=(null)"}));
  rux_object_unref(built);
  rux_object_unref(stranger);
  rux_object_unref(object);
}

// --- construction ---------------------------------------------------------

// Construct-only arguments first, the newest registration first; then
// construct arguments in registration order; each only if not given.
TEST_F(ArgsTest, ConstructionSetsWhatWasNotGivenInOrder) {
  // Given values are set first, in the order given, and the missing ones follow. With beta and
  // first_only given, the defaults left are second_only and then alpha.
  struct Case {
    const char *label;
    RuxObject *(*make)();
    Trace expected;
  } cases[] = {
      {"none given", [] { return rux_object_new(arg_built_get_type(), nullptr); },
       {"second_only=0", "first_only=0", "alpha=0", "beta=(null)"}},
      {"some given",
       [] {
         return rux_object_new(arg_built_get_type(), "beta", "given", "first_only", 7, nullptr);
       },
       {"beta=given", "first_only=7", "second_only=0", "alpha=0"}},
      {"from an array",
       [] {
         // The array form skips the collection step, so the record carries its type and value
         // directly.
         RuxArg alpha = {};
         alpha.type = RUX_TYPE_INT;
         alpha.name = const_cast<ilvochar *>("alpha");
         RUX_VALUE_INT(alpha) = 3;
         return rux_object_newv(arg_built_get_type(), 1, &alpha);
       },
       {"alpha=3", "second_only=0", "first_only=0", "beta=(null)"}},
      // A subclass constructs with its own construct arguments only.
      {"subclass", [] { return rux_object_new(arg_built_below_get_type(), nullptr); }, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Cleared for each case, so the trace holds just what this construction set.
    trace.clear();
    RuxObject *object = c.make();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(trace, c.expected);
    EXPECT_TRUE(RUX_OBJECT_CONSTRUCTED(object));
    // The list of arguments already given is needed until the defaults have been applied and must
    // be gone from the object afterwards.
    EXPECT_EQ(rux_object_get_data(object, "rux-construct-arg-history"), nullptr);
    rux_object_unref(object);
  }
  EXPECT_TRUE(log.entries().empty()) << log.dump();
}

TEST_F(ArgsTest, ConstructOnlyArgumentsAreRefusedOnceConstructed) {
  // rux_type_new creates the object without applying the defaults, which leaves the stage between
  // creation and construction open for the test.
  RuxObject *object = static_cast<RuxObject *>(rux_type_new(arg_built_get_type()));
  EXPECT_FALSE(RUX_OBJECT_CONSTRUCTED(object));
  // Before construction ends, a construct-only argument can still be set, and both names are
  // remembered as given.
  rux_object_set(object, "first_only", 1, "alpha", 2, nullptr);
  EXPECT_NE(rux_object_get_data(object, "rux-construct-arg-history"), nullptr);
  // What was set is skipped; the constructed object forgets it.
  trace.clear();
  rux_object_default_construct(object);
  // First_only and alpha were given above, so just the other two receive defaults.
  EXPECT_EQ(trace, (Trace{"second_only=0", "beta=(null)"}));
  EXPECT_EQ(rux_object_get_data(object, "rux-construct-arg-history"), nullptr);

  trace.clear();
  // Unlike an error while collecting, this refusal comes when the single argument is set, so alpha
  // behind it is still stored.
  rux_object_set(object, "first_only", 3, "alpha", 4, nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_object_arg_set(): cannot set argument \"ArgBuilt::first_only\" for "
                      "constructed object"));
  EXPECT_EQ(trace, (Trace{"alpha=4"}));

  // Constructing twice does nothing; marking constructed twice is refused.
  trace.clear();
  rux_object_default_construct(object);
  EXPECT_TRUE(trace.empty());
  rux_object_constructed(object);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                      "assertion `RUX_OBJECT_CONSTRUCTED (object) == FALSE' failed"));
  rux_object_unref(object);
}

// A set_arg that ends the construction stops the defaults behind it.
TEST_F(ArgsTest, ConstructionStopsOnceConstructed) {
  // Makes built_set_arg end the construction when alpha gets its default. SetUp resets the flag
  // for the next test.
  constructed_by_alpha = true;
  RuxObject *object = rux_object_new(arg_built_get_type(), nullptr);
  // Beta would have come next and is missing from the trace.
  EXPECT_EQ(trace, (Trace{"second_only=0", "first_only=0", "alpha=0"}));
  EXPECT_TRUE(RUX_OBJECT_CONSTRUCTED(object));
  rux_object_unref(object);
}

// An object dropped before its construction frees its history with it
// (the sanitizer build reports a leak otherwise).
TEST_F(ArgsTest, UnconstructedObjectsReleaseTheirHistory) {
  RuxObject *object = static_cast<RuxObject *>(rux_type_new(arg_built_get_type()));
  // Leaves two names in the history and no call that would complete the construction.
  rux_object_set(object, "first_only", 1, "beta", "b", nullptr);
  EXPECT_NE(rux_object_get_data(object, "rux-construct-arg-history"), nullptr);
  rux_object_unref(object);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u);
}

// --- RuxObject's own arguments -------------------------------------------

RuxObject *emitting_object;
// Set, like the emitter above, by the one test that uses swapped_handler; role_of compares
// addresses with both.
RuxObject *slot_object;

// Turns an object's address into a word, so the trace can be compared with fixed text.
std::string role_of(ilvopointer object) {
  if (object == emitting_object) return "emitter";
  return object == slot_object ? "slot" : "other";
}

// An object-swapped handler gets the slot object first and the emitter
// as its data.
void swapped_handler(RuxObject *first, ilvopointer data) {
  // A swapped handler records "first=slot data=emitter"; with the ordinary argument order the two
  // roles would be exchanged.
  trace.push_back("first=" + role_of(first) + " data=" + role_of(data));
}

TEST_F(ArgsTest, SignalArgumentsConnectInEachForm) {
  emitting_object = rux_object_new(arg_holder_get_type(), nullptr);
  slot_object = fixture::new_base();
  RuxSignalFunc handler = RUX_SIGNAL_FUNC(fixture::trace_handler);
  RuxSignalFunc swapped = RUX_SIGNAL_FUNC(swapped_handler);
  // Each signal argument takes two values, the handler and its data, and the text after the last
  // "::" names the signal. The dash in "last-signal" stands for the same signal as the underscore.
  rux_object_set(emitting_object, "RuxObject::signal_after::last_signal", handler, "after",
                 "signal::last_signal", handler, "before", "object_signal::last-signal", swapped,
                 slot_object, "RuxObject::object_signal_after::last_signal", swapped,
                 slot_object, nullptr);
  EXPECT_TRUE(log.entries().empty()) << log.dump();
  trace.clear();
  rux_signal_emit_by_name(emitting_object, "last_signal");
  // The signal is RUX_RUN_LAST, so the class handler runs between the ordinary and the "after"
  // handlers. Within each group the order of connecting decides: "before" precedes the swapped
  // handler, and "after" precedes the second one.
  EXPECT_EQ(trace, (Trace{"before", "first=slot data=emitter", "class last", "after",
                          "first=slot data=emitter"}));
  // The swapped connections still name the slot object, so last_signal must not be emitted after
  // this.
  rux_object_unref(slot_object);
  rux_object_unref(emitting_object);
}

TEST_F(ArgsTest, MalformedSignalArgumentsWarn) {
  RuxObject *object = rux_object_new(arg_holder_get_type(), nullptr);
  RuxSignalFunc handler = RUX_SIGNAL_FUNC(fixture::trace_handler);
  // The first three names carry no signal name behind the argument and are refused as malformed.
  // The last is well formed, but no such signal exists.
  struct Case {
    const char *name;
    std::string message;
  } cases[] = {
      {"RuxObject::signal",
       "rux_object_set_arg(): invalid signal argument: \"RuxObject::signal\"\n"},
      {"signal_after", "rux_object_set_arg(): invalid signal argument: \"signal_after\"\n"},
      {"object_signal::", "rux_object_set_arg(): invalid signal argument: \"object_signal::\"\n"},
      {"signal::no_such_signal", "could not find signal \"no_such_signal\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // A handler and a label are passed even for the malformed names, since a signal argument
    // consumes two values.
    rux_object_set(object, c.name, handler, "connected", nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.message)) << log.dump();
  }
  // None of the four calls may have left a connection behind.
  EXPECT_FALSE(RUX_OBJECT_CONNECTED(object));
  rux_object_unref(object);
}

TEST_F(ArgsTest, UserDataArgument) {
  // Its address alone matters: the same pointer has to come back from the accessor and from the
  // argument.
  int payload = 0;
  RuxObject *object = rux_object_new(arg_holder_get_type(), "user_data", &payload, nullptr);
  EXPECT_EQ(rux_object_get_user_data(object), &payload);
  RuxArg arg = {};
  arg.name = const_cast<ilvochar *>("RuxObject::user_data");
  rux_object_getv(object, 1, &arg);
  EXPECT_EQ(arg.type, (RuxType)RUX_TYPE_POINTER);
  EXPECT_EQ(RUX_VALUE_POINTER(arg), &payload);
  rux_object_unref(object);
}

// --- a second table -------------------------------------------------------

struct ChildHostClass {
  RuxObjectClass object_class;
  // Counts the arguments in the second table, apart from n_args in the object class, which counts
  // those of the ordinary table.
  ilvouint n_child_args;
};

// Created on first use and kept for the whole process, because the class init registers into it
// and the tests look it up later.
IlvoHashTable *child_table() {
  static IlvoHashTable *table = ilvo_hash_table_new(rux_arg_info_hash, rux_arg_info_equal);
  return table;
}

// Registration is given the counter's place within the class record instead of an address.
const ilvouint child_counter = offsetof(ChildHostClass, n_child_args);

void child_host_class_init(ilvopointer) {
  RuxType host = rux_type_from_name("ChildHost");
  // These go through rux_arg_type_new_static because rux_object_add_arg_type refuses
  // RUX_ARG_CHILD_ARG. Padding is registered first and so gets seq_id 1 and the first place in the
  // query.
  rux_arg_type_new_static(host, "ChildHost::padding", child_counter, child_table(), RUX_TYPE_INT,
                          RUX_ARG_READWRITE | RUX_ARG_CHILD_ARG, 1);
  rux_arg_type_new_static(host, "ChildHost::expand", child_counter, child_table(), RUX_TYPE_BOOL,
                          RUX_ARG_READWRITE | RUX_ARG_CHILD_ARG, 2);
}

RuxType child_host_get_type() {
  return fixture::register_class(RUX_TYPE_OBJECT, "ChildHost", sizeof(RuxObject),
                                 sizeof(ChildHostClass), child_host_class_init);
}
// Registers no child arguments; it shows that lookup and collection reach the parent's, while a
// query does not list them.
RuxType child_host_below_get_type() {
  return fixture::register_class(child_host_get_type(), "ChildHostBelow", sizeof(RuxObject),
                                 sizeof(ChildHostClass), nullptr);
}

// Wraps rux_args_collect, which takes a va_list. The names and values must end with a null
// pointer. Returns null on success, otherwise an error text that the caller frees.
ilvochar *collect_children(RuxType type, IlvoSList **args, IlvoSList **infos, const char *first,
                           ...) {
  va_list var_args;
  va_start(var_args, first);
  // The first name is passed on its own, so the list starts with that name's value.
  ilvochar *error = rux_args_collect(type, child_table(), args, infos, first, var_args);
  va_end(var_args);
  return error;
}

TEST_F(ArgsTest, ChildArgumentsKeepATableAndCounterOfTheirOwn) {
  RuxType host = child_host_get_type();
  RuxType below = child_host_below_get_type();
  auto *host_class = static_cast<ChildHostClass *>(rux_type_class(host));
  // Both registrations were counted in the class's own counter and neither in n_args.
  EXPECT_EQ(host_class->n_child_args, 2u);
  EXPECT_EQ(host_class->object_class.n_args, 0u);

  RuxArgInfo *info = nullptr;
  EXPECT_EQ(rux_arg_get_info(below, child_table(), "padding", &info), nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->arg_flags, (ilvouint)(RUX_ARG_READWRITE | RUX_ARG_CHILD_ARG));
  EXPECT_EQ(info->seq_id, 1u);
  // The same name must not be found through the object's ordinary table, which proves that the two
  // tables are separate.
  ilvochar *error = rux_object_arg_get_info(host, "padding", &info);
  EXPECT_STREQ(error, "could not find argument \"padding\" in the `ChildHost' class ancestry");
  ilvo_free(error);

  // Only classes below the table's base may register in it.
  rux_arg_type_new_static(host, "ArgHolder::padding", child_counter, child_table(), RUX_TYPE_INT,
                          RUX_ARG_READWRITE | RUX_ARG_CHILD_ARG, 3);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "rux_arg_type_new(): argument class in \"ArgHolder::padding\" is not in "
                      "the `ChildHost' ancestry"));

  IlvoSList *args = nullptr;
  IlvoSList *infos = nullptr;
  // Mixes a short and a full name, and asks a subclass for arguments its parent registered.
  EXPECT_EQ(collect_children(below, &args, &infos, "expand", TRUE, "ChildHost::padding", 4,
                             nullptr),
            nullptr);
  // The two lists run in parallel: the first record belongs to the first info, in the order of the
  // call and not of registration.
  ASSERT_EQ(ilvo_slist_length(args), 2u);
  ASSERT_EQ(ilvo_slist_length(infos), 2u);
  auto *expand = static_cast<RuxArg *>(args->data);
  auto *padding = static_cast<RuxArg *>(args->next->data);
  EXPECT_STREQ(expand->name, "expand");
  EXPECT_EQ(RUX_VALUE_BOOL(*expand), TRUE);
  EXPECT_EQ(padding->type, (RuxType)RUX_TYPE_INT);
  EXPECT_EQ(RUX_VALUE_INT(*padding), 4);
  EXPECT_STREQ(static_cast<RuxArgInfo *>(infos->data)->full_name, "ChildHost::expand");
  // Ends the use of both lists. The infos stay registered in the table, as the query further down
  // shows.
  rux_args_collect_cleanup(args, infos);

  // Padding is valid and comes before the unknown spacing, yet both lists must come back null, so
  // after an error just the text has to be freed.
  error = collect_children(host, &args, &infos, "padding", 1, "spacing", 2, nullptr);
  EXPECT_STREQ(error, "could not find argument \"spacing\" in the `ChildHost' class ancestry");
  EXPECT_EQ(args, nullptr);
  EXPECT_EQ(infos, nullptr);
  ilvo_free(error);

  ilvouint32 *flags = nullptr;
  ilvouint n = 0;
  RuxArg *listed = rux_args_query(host, child_table(), &flags, &n);
  ASSERT_EQ(n, 2u);
  EXPECT_STREQ(listed[0].name, "ChildHost::padding");
  EXPECT_STREQ(listed[1].name, "ChildHost::expand");
  EXPECT_EQ(listed[1].type, (RuxType)RUX_TYPE_BOOL);
  EXPECT_EQ(flags[1], (ilvouint)(RUX_ARG_READWRITE | RUX_ARG_CHILD_ARG));
  ilvo_free(listed);
  ilvo_free(flags);
  // The same subclass found padding by lookup above, but a query covers only what the class itself
  // registered.
  EXPECT_EQ(rux_args_query(below, child_table(), nullptr, &n), nullptr);
  EXPECT_EQ(n, 0u);
}

// --- RuxArg records -------------------------------------------------------

TEST_F(ArgsTest, CopiesDuplicateStrings) {
  RuxArg *source = rux_arg_new(RUX_TYPE_STRING);
  EXPECT_EQ(source->name, nullptr);
  // A literal, so the name must not be released with the record; just the string value is owned.
  source->name = const_cast<ilvochar *>("source");
  // Allocated because rux_arg_free with TRUE releases the string along with the record.
  RUX_VALUE_STRING(*source) = ilvo_strdup("text");

  RuxArg *copy = rux_arg_copy(source, nullptr);
  // The name is shared as a pointer, while the string value is duplicated.
  EXPECT_EQ(copy->name, source->name);
  EXPECT_NE(RUX_VALUE_STRING(*copy), RUX_VALUE_STRING(*source));
  EXPECT_STREQ(RUX_VALUE_STRING(*copy), "text");

  RuxArg into = {};
  into.name = const_cast<ilvochar *>("into");
  // Given a target, the copy fills its type and value but leaves its name alone, and returns that
  // same target.
  EXPECT_EQ(rux_arg_copy(source, &into), &into);
  EXPECT_STREQ(into.name, "into");
  EXPECT_EQ(into.type, (RuxType)RUX_TYPE_STRING);
  EXPECT_STREQ(RUX_VALUE_STRING(into), "text");
  // The record itself is on the stack, so just the duplicated string is released.
  ilvo_free(RUX_VALUE_STRING(into));

  // Each record owns its own string, so releasing both with their contents frees no text twice.
  rux_arg_free(copy, TRUE);
  rux_arg_free(source, TRUE);
  EXPECT_EQ(rux_arg_copy(nullptr, nullptr), nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `src_arg != NULL' failed"));
}

}  // namespace
