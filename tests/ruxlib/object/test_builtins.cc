// The built-in enumeration, flags and boxed types, value lookup by name and
// nick, and the registration of enumeration and flags types.
#include <gtest/gtest.h>
#include <ruxlib/rux.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/logcapture.h"

namespace {

// Checks the type system's built-in value types against the list they are generated from, then its
// lookup and registration calls against fixed expectations. The list is parsed into records, and
// each record's name is resolved to a type id whose sequence number, parent and value table are
// compared with what the record implies. Later tests look up values by name and nick, provoke the
// logged failures, and register application tables. The type system is process-wide state, so it
// has to be initialised before an id is read, and types registered by one test stay for the rest
// of the process.
struct BuiltinRecord {
  std::string kind;  // "enum", "flags" or "boxed"
  std::string name;
};

// The records of the list the library's table is generated from, in order.
std::vector<BuiltinRecord> read_builtin_list() {
  // A list that cannot be opened gives no records, which the size assertion in the first test
  // turns into a failure before front() and back() are used.
  std::ifstream list(RUX_TYPE_BUILTINS_LIST);
  std::vector<BuiltinRecord> records;
  for (std::string line; std::getline(list, line);) {
    // Only lines starting with a lowercase letter are records, so blank lines, indented lines and
    // those opening with punctuation are skipped. The cast is needed because islower() is
    // undefined for negative char values.
    if (line.empty() || !std::islower(static_cast<unsigned char>(line[0]))) continue;
    std::istringstream words(line);
    BuiltinRecord record;
    // Only the first two words are taken; anything further on the line is ignored.
    words >> record.kind >> record.name;
    records.push_back(record);
  }
  return records;
}

// A kind other than "enum" or "flags" counts as boxed, so a misspelt kind shows up as a mismatch
// in the fundamental type checks.
RuxType fundamental_of(const std::string &kind) {
  if (kind == "enum") return RUX_TYPE_ENUM;
  if (kind == "flags") return RUX_TYPE_FLAGS;
  return RUX_TYPE_BOXED;
}

class BuiltinTypes : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, which lets the test bodies read the RUX_TYPE_
  // ids straight away.
  static void SetUpTestSuite() { rux_type_init(); }
};

TEST_F(BuiltinTypes, RegisteredInTableOrderAfterTheFundamentals) {
  std::vector<BuiltinRecord> records = read_builtin_list();
  ASSERT_EQ(records.size(), 121u);
  size_t counts[3] = {};
  for (size_t i = 0; i < records.size(); i++) {
    SCOPED_TRACE(records[i].name);
    RuxType type = rux_type_from_name(records[i].name.c_str());
    RuxType fundamental = fundamental_of(records[i].kind);
    // Sequence numbers follow list order, starting at 33: the first record gets 33 and the last,
    // at index 120, gets 153. Inserting a record therefore shifts the ids of those after it.
    EXPECT_EQ(RUX_TYPE_SEQNO(type), 33 + i);
    EXPECT_EQ(RUX_FUNDAMENTAL_TYPE(type), fundamental);
    EXPECT_EQ(rux_type_parent(type), fundamental);
    // The index relies on the enum, flags and boxed fundamentals having consecutive ids in that
    // order, giving 0, 1 and 2.
    counts[fundamental - RUX_TYPE_ENUM]++;
  }
  EXPECT_EQ(counts[0], 84u);
  EXPECT_EQ(counts[1], 26u);
  EXPECT_EQ(counts[2], 11u);
  EXPECT_EQ(records.front().name, "RuxAccelFlags");
  EXPECT_EQ(records.back().name, "NoxColor");
}

TEST_F(BuiltinTypes, ExportedWordsHoldTheIds) {
  // Holds addresses of the exported variables rather than copies, so the loop reads the variables
  // themselves.
  const struct {
    const RuxType *word;
    const char *name;
  } words[] = {
      {&RUX_TYPE_ACCEL_FLAGS, "RuxAccelFlags"},
      {&RUX_TYPE_CLIST_DRAG_POS, "RuxCListDragPos"},
      {&RUX_TYPE_CTREE_EXPANSION_TYPE, "RuxCTreeExpansionType"},
      {&RUX_TYPE_STATE_TYPE, "RuxStateType"},
      {&RUX_TYPE_SPIN_BUTTON_UPDATE_POLICY, "RuxSpinButtonUpdatePolicy"},
      {&RUX_TYPE_FUNDAMENTAL_TYPE, "RuxFundamentalType"},
      {&RUX_TYPE_NOX_WINDOW_TYPE, "NoxWindowType"},
      {&RUX_TYPE_NOX_GC_VALUES_MASK, "NoxGCValuesMask"},
      {&RUX_TYPE_NOX_IC_ATTRIBUTES_TYPE, "NoxICAttributesType"},
      {&RUX_TYPE_NOX_WM_DECORATION, "NoxWMDecoration"},
      {&RUX_TYPE_NOX_RGB_DITHER, "NoxRgbDither"},
      {&RUX_TYPE_CTREE_NODE, "RuxCTreeNode"},
      {&RUX_TYPE_NOX_COLOR, "NoxColor"},
  };
  for (const auto &w : words) {
    SCOPED_TRACE(w.name);
    // Rules out a variable that was never filled in, which could otherwise compare equal to a
    // failed lookup.
    EXPECT_NE(*w.word, 0u);
    EXPECT_EQ(*w.word, rux_type_from_name(w.name));
  }
  // An id keeps its sequence number above the low byte and its fundamental type in it: 0x210D is
  // 33 << 8 with 0x0D for flags.
  EXPECT_EQ(RUX_TYPE_ACCEL_FLAGS, 0x210Du);
  EXPECT_EQ(RUX_TYPE_NOX_COLOR, (153u << 8) | RUX_TYPE_BOXED);
}

// The prefix shared by all names of a table, up to and with its last '_'.
std::string common_prefix(const RuxEnumValue *values) {
  // Needs at least one named entry, since a string cannot be built from the terminator's null
  // name.
  std::string prefix = values[0].value_name;
  for (const RuxEnumValue *v = values + 1; v->value_name; v++) {
    size_t n = 0;
    while (n < prefix.size() && prefix[n] == v->value_name[n]) n++;
    prefix.resize(n);
  }
  // Cutting back to the last '_' drops letters that the values merely happen to share: APP_RED and
  // APP_ROSE share "APP_R", which becomes "APP_". Without any '_', rfind() gives npos, npos + 1
  // wraps to 0 and the prefix is empty.
  return prefix.substr(0, prefix.rfind('_') + 1);
}

// Drops the prefix, lowers the case and turns '_' into '-', so NOX_2BUTTON_PRESS with prefix NOX_
// becomes "2button-press". The name must be at least as long as the prefix, or substr() throws.
std::string nick_of(const std::string &name, const std::string &prefix) {
  std::string nick = name.substr(prefix.size());
  for (char &c : nick) c = c == '_' ? '-' : static_cast<char>(std::tolower(c));
  return nick;
}

TEST_F(BuiltinTypes, EveryValueTableIsTerminatedAndItsNicksFollowThePrefixRule) {
  for (const BuiltinRecord &record : read_builtin_list()) {
    SCOPED_TRACE(record.name);
    RuxType type = rux_type_from_name(record.name.c_str());
    if (record.kind == "boxed") {
      // Asking a boxed type for values logs a warning, so a capture is in place around the call.
      ruxtest::LogCapture log;
      EXPECT_EQ(rux_type_enum_get_values(type), nullptr);
      continue;
    }
    const RuxEnumValue *values = rux_type_enum_get_values(type);
    ASSERT_NE(values, nullptr);
    // The bound of 200 ends the scan of a table that lacks its terminator, so the assertion below
    // can report it.
    size_t n = 0;
    while (n < 200 && values[n].value_name) n++;
    ASSERT_LT(n, 200u) << "no terminating entry";
    EXPECT_GT(n, 1u);
    EXPECT_EQ(values[n].value_nick, nullptr);

    std::string prefix = common_prefix(values);
    // The nick of RUX_TARGET_SAME_WIDGET is "same-widget", so the prefix must stop before SAME
    // even if the names share more.
    if (record.name == "RuxTargetFlags") prefix = "RUX_TARGET_";
    for (const RuxEnumValue *v = values; v->value_name; v++) {
      std::string name = v->value_name;
      std::string value_prefix = prefix;
      // This table mixes RUX_PACK_ and RUX_FILL_ names, which share only "RUX_". RUX_PACK_EXPAND
      // has the nick "expand", not "pack-expand", so its longer prefix is set here; RUX_FILL_Y
      // keeps "fill-y".
      if (record.name == "RuxPackerOptions" && name.starts_with("RUX_PACK_"))
        value_prefix = "RUX_PACK_";
      ASSERT_NE(v->value_nick, nullptr) << name;
      EXPECT_EQ(v->value_nick, nick_of(name, value_prefix)) << name;
    }
  }
}

TEST_F(BuiltinTypes, ValueTablesHoldTheirValues) {
  // The ids are copied when the array is built, so it has to be local: at namespace scope it would
  // be filled before rux_type_init() ran. First and last are the values at the table's ends, not
  // its smallest and largest, as the cursor table running from 154 to -1 shows.
  const struct {
    RuxType type;
    size_t count;
    int first, last;
  } tables[] = {
      {RUX_TYPE_ACCEL_FLAGS, 4, 1, 7},
      {RUX_TYPE_SIGNAL_RUN_TYPE, 6, 1, 16},
      {RUX_TYPE_ANCHOR_TYPE, 17, 0, 8},
      {RUX_TYPE_RC_TOKEN_TYPE, 29, 270, 298},
      {RUX_TYPE_FUNDAMENTAL_TYPE, 22, 0, 21},
      {RUX_TYPE_WIDGET_FLAGS, 17, 0x10, 0x100000},
      {RUX_TYPE_NOX_CURSOR_TYPE, 80, 154, -1},
      {RUX_TYPE_NOX_EVENT_TYPE, 32, -1, 30},
      {RUX_TYPE_NOX_EVENT_MASK, 21, 2, 0xfffff},
      {RUX_TYPE_NOX_STATUS, 5, 0, -4},
      {RUX_TYPE_NOX_SELECTION_TYPE, 8, 4, 31},
      {RUX_TYPE_NOX_IM_STYLE, 11, 1, 0xf00},
      {RUX_TYPE_NOX_IC_ATTRIBUTES_TYPE, 29, 1, 0x200000},
  };
  for (const auto &t : tables) {
    SCOPED_TRACE(rux_type_name(t.type));
    const RuxEnumValue *values = rux_type_enum_get_values(t.type);
    ASSERT_NE(values, nullptr);
    size_t n = 0;
    while (values[n].value_name) n++;
    // Must stop the test on a mismatch: the expected counts are all above zero, which keeps
    // values[n - 1] inside the table.
    ASSERT_EQ(n, t.count);
    EXPECT_EQ(values[0].value, t.first);
    EXPECT_EQ(values[n - 1].value, t.last);
  }
}

// Matching is case-sensitive and accepts either the full name or the nick: "prelight" finds value
// 2 while "Prelight" finds nothing.
TEST_F(BuiltinTypes, FindValueByNameThenNick) {
  const struct {
    RuxType type;
    const char *lookup;
    const char *name;  // nullptr: no such value
    int value;
  } cases[] = {
      {RUX_TYPE_STATE_TYPE, "RUX_STATE_PRELIGHT", "RUX_STATE_PRELIGHT", 2},
      {RUX_TYPE_STATE_TYPE, "prelight", "RUX_STATE_PRELIGHT", 2},
      {RUX_TYPE_STATE_TYPE, "Prelight", nullptr, 0},
      {RUX_TYPE_STATE_TYPE, "", nullptr, 0},
      {RUX_TYPE_CTREE_EXPANSION_TYPE, "expand-recursive", "RUX_CTREE_EXPANSION_EXPAND_RECURSIVE", 1},
      {RUX_TYPE_PACKER_OPTIONS, "expand", "RUX_PACK_EXPAND", 1},
      {RUX_TYPE_PACKER_OPTIONS, "RUX_FILL_Y", "RUX_FILL_Y", 4},
      {RUX_TYPE_TARGET_FLAGS, "same-widget", "RUX_TARGET_SAME_WIDGET", 2},
      {RUX_TYPE_FUNDAMENTAL_TYPE, "c-callback", "RUX_TYPE_C_CALLBACK", 19},
      {RUX_TYPE_ANCHOR_TYPE, "nw", "RUX_ANCHOR_NW", 2},
      {RUX_TYPE_NOX_EVENT_TYPE, "2button-press", "NOX_2BUTTON_PRESS", 5},
      {RUX_TYPE_NOX_EVENT_TYPE, "nothing", "NOX_NOTHING", -1},
      {RUX_TYPE_NOX_CURSOR_TYPE, "x-cursor", "NOX_X_CURSOR", 0},
      {RUX_TYPE_NOX_CURSOR_TYPE, "NOX_XTERM", "NOX_XTERM", 152},
      {RUX_TYPE_NOX_CURSOR_TYPE, "cursor-is-pixmap", "NOX_CURSOR_IS_PIXMAP", -1},
      {RUX_TYPE_NOX_STATUS, "error-mem", "NOX_ERROR_MEM", -4},
      {RUX_TYPE_NOX_EVENT_MASK, "all-events-mask", "NOX_ALL_EVENTS_MASK", 0xfffff},
      {RUX_TYPE_NOX_MODIFIER_TYPE, "release-mask", "NOX_RELEASE_MASK", 0x2000},
      {RUX_TYPE_NOX_IM_STYLE, "status-none", "NOX_IM_STATUS_NONE", 0x800},
      {RUX_TYPE_NOX_IC_ATTRIBUTES_TYPE, "preedit-position-req", "NOX_IC_PREEDIT_POSITION_REQ",
       0xc10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(rux_type_name(c.type)) + " " + c.lookup);
    RuxEnumValue *value = rux_type_enum_find_value(c.type, c.lookup);
    // Compares pointers, so both calls must give the very same table entry, or both null,
    // whichever kind the type is.
    EXPECT_EQ(rux_type_flags_find_value(c.type, c.lookup), value);
    if (!c.name) {
      EXPECT_EQ(value, nullptr);
      continue;
    }
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->value_name, c.name);
    EXPECT_EQ(value->value, c.value);
  }
}

// Entries may share a nick, and the lookup then gives the one earliest in the table. The address
// is compared, not just the nick, because the duplicates would be indistinguishable by nick.
TEST_F(BuiltinTypes, RepeatedNickAnswersItsFirstEntry) {
  RuxFlagValue *values = rux_type_flags_get_values(RUX_TYPE_NOX_IC_ATTRIBUTES_TYPE);
  ASSERT_NE(values, nullptr);
  const struct {
    const char *nick;
    size_t first_index, occurrences;
  } cases[] = {{"preedit-fontset", 7, 3}, {"client-window", 1, 2}, {"status-fontset", 14, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nick);
    size_t occurrences = 0;
    for (const RuxFlagValue *v = values; v->value_name; v++)
      occurrences += std::string(v->value_nick) == c.nick;
    EXPECT_EQ(occurrences, c.occurrences);
    EXPECT_EQ(rux_type_flags_find_value(RUX_TYPE_NOX_IC_ATTRIBUTES_TYPE, c.nick),
              &values[c.first_index]);
  }
}

// Both families of calls give the same table pointer for one type, so callers need not know which
// of the two kinds they hold.
TEST_F(BuiltinTypes, FlagsCallsAnswerForEnumerationsToo) {
  EXPECT_EQ(rux_type_flags_get_values(RUX_TYPE_STATE_TYPE),
            rux_type_enum_get_values(RUX_TYPE_STATE_TYPE));
  EXPECT_EQ(rux_type_enum_get_values(RUX_TYPE_ACCEL_FLAGS),
            rux_type_flags_get_values(RUX_TYPE_ACCEL_FLAGS));
}

TEST_F(BuiltinTypes, LookupsOnOtherTypesWarn) {
  const char *not_derived = "' is not derived from `RuxEnum' or `RuxFlags'";
  ruxtest::LogCapture log;
  EXPECT_EQ(rux_type_enum_get_values(RUX_TYPE_INT), nullptr);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      std::string("rux_type_enum_get_values(): type `ilvoint") + not_derived));
  log.clear();
  EXPECT_EQ(rux_type_flags_get_values(RUX_TYPE_NOX_WINDOW), nullptr);
  // The warning names the enum call although the flags call was made, so code matching on these
  // messages has to expect that name.
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      std::string("rux_type_enum_get_values(): type `NoxWindow") + not_derived));
  log.clear();
  EXPECT_EQ(rux_type_enum_find_value(RUX_TYPE_NOX_COLOR, "red"), nullptr);
  EXPECT_EQ(rux_type_flags_find_value(RUX_TYPE_NOX_COLOR, "red"), nullptr);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 2u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      std::string("rux_type_enum_find_value(): type `NoxColor") + not_derived));
  // Cleared so that the emptiness check below sees only what the next call logs.
  log.clear();

  // An enumeration or flags id that names no type answers NULL silently.
  EXPECT_EQ(rux_type_enum_get_values((0xfff0u << 8) | RUX_TYPE_ENUM), nullptr);
  EXPECT_TRUE(log.entries().empty()) << log.dump();

  // A null lookup string is a failed precondition, logged as critical rather than as a warning,
  // even though the type itself is valid.
  EXPECT_EQ(rux_type_enum_find_value(RUX_TYPE_STATE_TYPE, nullptr), nullptr);
  EXPECT_EQ(rux_type_flags_find_value(RUX_TYPE_STATE_TYPE, nullptr), nullptr);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `value_name != NULL' failed"));
}

// The null name ends the table, not the value 0, which the first real entry also has. The library
// keeps pointers to these arrays, so they must outlive the registered types.
RuxEnumValue app_enum_values[] = {
    {0, "APP_COLOR_RED", "red"}, {1, "APP_COLOR_GREEN", "green"}, {0, nullptr, nullptr}};
RuxFlagValue app_flags_values[] = {
    {1, "APP_OPTION_BOLD", "bold"}, {2, "APP_OPTION_WIDE", "wide"}, {0, nullptr, nullptr}};

TEST_F(BuiltinTypes, ApplicationsRegisterTheirOwnTables) {
  // These names must be new to the process, because registering an existing name is refused.
  RuxType colors = rux_type_register_enum("AppColor", app_enum_values);
  RuxType options = rux_type_register_flags("AppOptions", app_flags_values);
  // A null table is accepted: the type exists and simply has no values.
  RuxType no_values = rux_type_register_enum("AppNoValues", nullptr);
  EXPECT_EQ(rux_type_parent(colors), RUX_TYPE_ENUM);
  EXPECT_EQ(rux_type_parent(options), RUX_TYPE_FLAGS);
  // The tables are used in place.
  EXPECT_EQ(rux_type_enum_get_values(colors), app_enum_values);
  EXPECT_EQ(rux_type_flags_get_values(options), app_flags_values);
  EXPECT_EQ(rux_type_enum_get_values(no_values), nullptr);
  EXPECT_EQ(rux_type_enum_find_value(colors, "green"), &app_enum_values[1]);
  EXPECT_EQ(rux_type_flags_find_value(options, "APP_OPTION_WIDE"), &app_flags_values[1]);

  ruxtest::LogCapture log;
  // Names are shared across kinds, so a flags type cannot reuse an enumeration's name. The refused
  // call returns 0 and leaves the first type's table in place, as the check after it shows.
  EXPECT_EQ(rux_type_register_flags("AppColor", app_flags_values), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_type_create(): type `AppColor' already exists."));
  EXPECT_EQ(rux_type_enum_get_values(colors), app_enum_values);
  EXPECT_EQ(rux_type_register_enum(nullptr, app_enum_values), 0u);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `type_name != NULL' failed"));
}

// The last entry has a null name but a nick, and a valid terminator needs both to be null.
RuxEnumValue unterminated_values[] = {{0, "APP_BAD_ONE", "one"}, {1, nullptr, "two"}};

TEST(BuiltinTypesDeathTest, TableWithoutTerminatingEntryIsFatal) {
  // This test does not use the fixture, so it initialises the library itself. GoogleTest runs
  // suites ending in DeathTest first, so the fixture's call comes second in a full run and
  // initialisation has to tolerate being repeated.
  rux_type_init();
  // The registration runs in a child process, so "AppBad" never reaches this process's type
  // system. The brackets are escaped because the expected text is a regular expression.
  EXPECT_DEATH(rux_type_register_enum("AppBad", unterminated_values),
               "values\\[i\\].value_name == NULL && values\\[i\\].value_nick == NULL");
}

}  // namespace
