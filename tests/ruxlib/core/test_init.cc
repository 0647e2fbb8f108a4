// Toolkit start-up: the options taken out of the vector, the modules
// loaded from the environment and the options, what is up by the time the
// module entries run, the version check and a missing display.
#include <gtest/gtest.h>
#include <libintl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/logcapture.h"
#include "toolkit_child.h"

// Runs rux_init_check and rux_init with prepared argument vectors and environments, then looks at
// what is left of the vector, which module entries ran and what was warned about. Start-up takes
// effect once per process and also depends on environment variables, so these cases run in child
// processes or death tests. Module entries report through the RUX_FIXTURE_LOG variable, which the
// test reads back after the call. The version answers are plain comparisons and are checked in the
// test process itself.
RUX_TEST_X_SERVER();

namespace {

const std::string modules = RUX_TEST_MODULES;

std::string module(const std::string &name) { return modules + "/" + name; }

// Each entry that runs adds "NAME:ARGC:TYPES:UP;" (fixtures/module_entry_fixture.c).
std::string entry(const std::string &name, int argc) {
  // For example entry("foo", 2) is "foo:2:1:1;": the module saw two arguments, and both flags must
  // be set.
  return name + ":" + std::to_string(argc) + ":1:1;";
}

// Keeps the order of the log and drops other levels, so that an unrelated message cannot shift the
// comparison by index.
std::vector<std::string> warnings(const ruxtest::LogCapture &log) {
  std::vector<std::string> out;
  for (const ruxtest::LogEntry &e : log.entries())
    if (e.level == ILVO_LOG_LEVEL_WARNING) out.push_back(e.message);
  return out;
}

struct StartCase {
  const char *what;
  const char *environment;  // RUX_MODULES, NULL: unset
  std::vector<std::string> args;
  // Compared as written, whereas an '@' in environment, args and warnings is first replaced by the
  // module directory.
  std::vector<std::string> remaining;
  std::string entries;                // what the module entries logged, in order
  std::vector<std::string> warnings;  // the start of each warning, in order
};

TEST(Init, OptionsAndModules) {
  // Expected warnings stop after the module's name, so the loader's reason is not compared here.
  const std::string failed = "Failed to load module \"";
  // The argument count in an entry shows when it ran: the first case starts with five arguments
  // and every module sees 2, so the options are taken out before any entry runs, those of the
  // environment included. Empty names differ by source: the gaps in "@env1;;@env2" and ";;" are
  // skipped silently, while an empty "--rux-module=" is tried as ".dll" and warns.
  const StartCase cases[] = {
      {"environment modules first, then the options in order",
       "@env1;;@env2",
       {"prog", "--rux-module", "@foo", "--rux-module=@bar.DLL", "x"},
       {"prog", "x"},
       entry("env1", 2) + entry("env2", 2) + entry("foo", 2) + entry("bar", 2),
       {}},
      {"a module named twice runs once",
       "@foo",
       {"prog", "--rux-module=@foo.dll", "--rux-module", "@foo"},
       {"prog"},
       entry("foo", 1),
       {}},
      {"the layer's options go too, the others stay in order",
       nullptr,
       {"prog", "a", "--sync", "--rux-module=@env1", "--rux-modulex", "b"},
       {"prog", "a", "--rux-modulex", "b"},
       entry("env1", 4),
       {}},
      {"the separate form takes the next argument whatever it is",
       nullptr,
       {"prog", "--rux-module", "--sync2", "c"},
       {"prog", "c"},
       "",
       {failed + "--sync2.dll\": "}},
      {"a trailing option names no module",
       nullptr,
       {"prog", "a", "--rux-module"},
       {"prog", "a"},
       "",
       {}},
      {"missing, entry-less and empty names warn in order",
       ";;",
       {"prog", "--rux-module=@missing", "--rux-module=@noentry", "--rux-module=", "z"},
       {"prog", "z"},
       "",
       {failed + "@missing.dll\": ", failed + "@noentry.dll\": ", failed + ".dll\": "}},
  };
  auto expand = [](std::string s) {
    // The search starts over after each replacement, so the module directory must not contain an
    // '@' itself or the loop would not end.
    for (size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, modules + "/");
    return s;
  };
  for (const StartCase &c : cases) {
    SCOPED_TRACE(c.what);
    ruxtest::in_child([&] {
      if (c.environment)
        setenv("RUX_MODULES", expand(c.environment).c_str(), 1);
      else
        unsetenv("RUX_MODULES");
      // Clears a value inherited from the parent, which would otherwise stand in front of the
      // expected entries.
      unsetenv("RUX_FIXTURE_LOG");
      std::vector<std::string> args;
      for (const std::string &a : c.args) args.push_back(expand(a));
      ruxtest::Args vector(args);
      // The capture must exist before start-up, since module warnings are raised inside
      // rux_init_check.
      ruxtest::LogCapture log;
      ASSERT_TRUE(rux_init_check(&vector.argc, &vector.argv));
      EXPECT_EQ(vector.remaining(), c.remaining);
      // The shortened vector must still end in a null pointer, as callers of main's argv may rely
      // on.
      EXPECT_EQ(vector.argv[vector.argc], nullptr);
      const char *logged = getenv("RUX_FIXTURE_LOG");
      EXPECT_EQ(logged ? logged : "", c.entries);
      std::vector<std::string> seen = warnings(log);
      // An assertion and not an expectation, because the loop below uses the same index for both
      // lists.
      ASSERT_EQ(seen.size(), c.warnings.size()) << log.dump();
      // rfind with position 0 can match at the start alone, so this is a prefix test.
      for (size_t i = 0; i < seen.size(); i++)
        EXPECT_EQ(seen[i].rfind(expand(c.warnings[i]), 0), 0u) << seen[i];
    });
  }
}

TEST(Init, WarningsTellWhyAModuleFailed) {
  ruxtest::in_child([] {
    ruxtest::LogCapture log;
    // The module without an entry must be reported with the symbol that was looked up, the absent
    // one with the system's text for a missing file.
    ruxtest::start_toolkit(
        {"prog", "--rux-module=" + module("noentry"), "--rux-module=" + module("missing")});
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "noentry.dll\": ")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_module_init")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "No such file")) << log.dump();
  });
}

TEST(Init, WithoutToolkitOptionsTheVectorIsNotWritten) {
  ruxtest::in_child([] {
    unsetenv("RUX_MODULES");
    ruxtest::Args args({"prog", "one", "two"});
    // Keeps the pointers and not the strings, so that moving or copying an argument would be
    // noticed even with equal text.
    char *const before[] = {args.argv[0], args.argv[1], args.argv[2]};
    ASSERT_TRUE(rux_init_check(&args.argc, &args.argv));
    EXPECT_EQ(args.argc, 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(args.argv[i], before[i]);
  });
}

TEST(Init, SecondCallDoesNothing) {
  ruxtest::in_child([] {
    unsetenv("RUX_FIXTURE_LOG");
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    // Both options would leave a mark if they were parsed again: the module would set
    // RUX_FIXTURE_LOG and the other option would make the warning below end the child.
    ruxtest::Args again({"prog", "--rux-module=" + module("env1"), "--ilvo-fatal-warnings"});
    EXPECT_TRUE(rux_init_check(&again.argc, &again.argv));
    rux_init(&again.argc, &again.argv);
    EXPECT_EQ(again.argc, 3) << "the options stay where they are";
    EXPECT_EQ(getenv("RUX_FIXTURE_LOG"), nullptr);
    ilvo_warning("still not fatal");
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u);
  });
}

TEST(Init, TextDomainAndObjectSystem) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // A null directory asks for the current binding of the domain and does not change it.
    const char *directory = bindtextdomain("rux+", nullptr);
    ASSERT_NE(directory, nullptr);
    EXPECT_STREQ(directory, "/XFree86/lib/X11/locale");
    EXPECT_EQ(rux_type_from_name("RuxObject"), ilvouint(RUX_TYPE_OBJECT));
    EXPECT_NE(RUX_TYPE_NOX_INPUT_CONDITION, 0u) << "the built-in types are registered";
    EXPECT_NE(rux_signal_lookup("destroy", RUX_TYPE_OBJECT), 0u);
  });
}

TEST(InitDeathTest, FatalWarningsOption) {
  // The test fails if the block runs to its end, so the warning itself has to end the process. The
  // pattern also wants the printed line first: the option is gone, leaving "prog" and "x".
  EXPECT_DEATH(
      {
        ruxtest::Args args({"prog", "--ilvo-fatal-warnings", "x"});
        rux_init_check(&args.argc, &args.argv);
        std::fprintf(stderr, "argc %d: %s %s\n", args.argc, args.argv[0], args.argv[1]);
        ilvo_warning("the next warning");
        std::fprintf(stderr, "survived\n");
      },
      "argc 2: prog x\n.*the next warning");
}

TEST(InitDeathTest, NoDisplay) {
  // A display with no server behind it: the check fails before the
  // toolkit's options are looked at, and rux_init ends the program.
  ruxtest::in_child([] {
    setenv("DISPLAY", ":999", 1);
    ruxtest::Args args({"prog", "--rux-module=" + module("env1")});
    EXPECT_FALSE(rux_init_check(&args.argc, &args.argv));
    // Both arguments are still there, so the module option was not consumed by the failed start.
    EXPECT_EQ(args.argc, 2);
  });
  EXPECT_EXIT(
      {
        setenv("DISPLAY", ":999", 1);
        ruxtest::Args args({"prog"});
        rux_init(&args.argc, &args.argv);
      },
      ::testing::ExitedWithCode(1), "cannot open display: :999");
}

// The three numbers are what a caller asks for; the library itself is 1.2.1, as the last checks of
// the test show.
struct VersionCase {
  ilvouint major, minor, micro;
  const char *answer;  // NULL: compatible
};

TEST(Version, Answers) {
  // The first number that differs decides: 1.1.9 is a minor mismatch although 9 is above the
  // library's micro of 1. Micro 0 and 1 both pass. The last row guards the unsigned comparison,
  // since 0xffffffff read as a signed number would be -1 and no longer too high.
  const VersionCase cases[] = {
      {1, 2, 1, nullptr},
      {1, 2, 0, nullptr},
      {1, 2, 2, "Rux+ version too old (micro mismatch)"},
      {1, 1, 9, "Rux+ version too new (minor mismatch)"},
      {1, 3, 0, "Rux+ version too old (minor mismatch)"},
      {2, 0, 0, "Rux+ version too old (major mismatch)"},
      {0, 9, 9, "Rux+ version too new (major mismatch)"},
      {1, 2, 0xffffffffu, "Rux+ version too old (micro mismatch)"},
  };
  for (const VersionCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." +
                 std::to_string(c.micro));
    const char *answer = rux_check_version(c.major, c.minor, c.micro);
    if (c.answer)
      EXPECT_STREQ(answer, c.answer);
    else
      EXPECT_EQ(answer, nullptr) << answer;
  }
  EXPECT_EQ(rux_major_version, 1u);
  EXPECT_EQ(rux_minor_version, 2u);
  EXPECT_EQ(rux_micro_version, 1u);
  EXPECT_EQ(rux_binary_age, 1u);
  EXPECT_EQ(rux_interface_age, 0u);
}

TEST(Version, SetLocaleFollowsTheEnvironment) {
  ruxtest::in_child([] {
    // LC_ALL outranks the other locale variables, so the answer does not depend on the machine
    // running the test.
    setenv("LC_ALL", "C", 1);
    EXPECT_STREQ(rux_set_locale(), "C");
  });
}

}  // namespace
