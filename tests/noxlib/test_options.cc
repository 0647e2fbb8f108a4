// The layer's options and the start-up work done before the display opens.
//
// No X server runs here: every start fails at the display, which is when
// the options have already been taken out of the vector.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/logcapture.h"

namespace {

// Display numbers no server listens on.
constexpr const char *kNoServer = ":65001";
// Differs from the number in DISPLAY, so a test can tell a display taken from the command line
// from the one in the environment.
constexpr const char *kNoServerEither = ":65002";

// The tests share global settings when they run in one process, so the ones they depend on are put
// back before each.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DISPLAY", kNoServer, 1);
    // A --class value is kept as a pointer into the argument vector that held it, so it must not
    // carry over to a test with another vector.
    nox_progclass = nullptr;
  }
};

// One command line, what should be left of it after the start, and the display name it should set.
struct OptionCase {
  std::vector<std::string> argv;
  std::vector<std::string> remaining;
  const char *display_name;  // nullptr: the default display
};

// The cases pin down uneven rules. A trailing --display without a value is removed, while --class,
// --name and the two --xim options stay in place. The last --display wins. A value is taken
// whatever it looks like, so in "--class --sync" the second word is the class and both go. A bad
// preedit style is dropped along with its option.
const OptionCase option_cases[] = {
    {{"prog", "--display", kNoServerEither, "--sync", "x"}, {"prog", "x"}, kNoServerEither},
    {{"prog", "--display"}, {"prog"}, nullptr},
    {{"prog", "--display", kNoServer, "--display", kNoServerEither}, {"prog"}, kNoServerEither},
    {{"prog", "--class"}, {"prog", "--class"}, nullptr},
    {{"prog", "--name"}, {"prog", "--name"}, nullptr},
    {{"prog", "--xim-preedit"}, {"prog", "--xim-preedit"}, nullptr},
    {{"prog", "--xim-status"}, {"prog", "--xim-status"}, nullptr},
    {{"prog", "--xim-preedit", "bogus", "c"}, {"prog", "c"}, nullptr},
    {{"prog", "--xim-preedit", "position", "--xim-status", "area"}, {"prog"}, nullptr},
    {{"prog", "--no-xshm", "--sync"}, {"prog"}, nullptr},
    {{"prog", "a", "--sync", "b", "--sync", "c"}, {"prog", "a", "b", "c"}, nullptr},
    {{"prog", "--class", "--sync"}, {"prog"}, nullptr},
    // Only whole, case-sensitive matches count.
    {{"prog", "--displayx", "--Sync", "-sync", "--display=:2", "--no-xshm2"},
     {"prog", "--displayx", "--Sync", "-sync", "--display=:2", "--no-xshm2"},
     nullptr},
    {{"prog"}, {"prog"}, nullptr},
};

TEST_F(OptionsTest, TakesItsOptionsOutOfTheVector) {
  for (const OptionCase &c : option_cases) {
    noxtest::Args args(c.argv);
    // Fails for want of a server, but argc and argv have been rewritten by then.
    EXPECT_FALSE(nox_init_check(&args.argc, &args.argv));
    std::string where = ::testing::PrintToString(c.argv);
    EXPECT_EQ(args.remaining(), c.remaining) << where;
    // The shortened vector must still end in a null pointer, as main's does, for code that walks
    // it without the count.
    EXPECT_EQ(args.argv[args.argc], nullptr) << where;
    // The cases run one after another in one process, so a null name also shows that a start
    // forgets the display of the start before it.
    if (c.display_name)
      EXPECT_STREQ(nox_display_name, c.display_name) << where;
    else
      EXPECT_EQ(nox_display_name, nullptr) << where;
  }
}

TEST_F(OptionsTest, NameAndClassValues) {
  noxtest::Args args({"/usr/bin/editor", "--class", "Special", "--name", "alias", "file"});
  // Fetched before the start, which takes the option and its value out of the vector.
  char *class_value = args.original(2);
  EXPECT_FALSE(nox_init_check(&args.argc, &args.argv));
  EXPECT_EQ(args.remaining(), (std::vector<std::string>{"/usr/bin/editor", "file"}));
  EXPECT_EQ(nox_progclass, class_value) << "the class is the vector's own string";
  EXPECT_STREQ(ilvo_get_prgname(), "alias");

  // Without --name the program name is the last part of the path, so "/usr/bin/editor" gives
  // "editor" and replaces the alias set above.
  noxtest::Args plain({"/usr/bin/editor"});
  EXPECT_FALSE(nox_init_check(&plain.argc, &plain.argv));
  EXPECT_STREQ(ilvo_get_prgname(), "editor");
}

TEST_F(OptionsTest, NoVectorMeansUnknownProgram) {
  // Gives the start a name to replace, so the check cannot pass on an unset one.
  ilvo_set_prgname("before");
  EXPECT_FALSE(nox_init_check(nullptr, nullptr));
  EXPECT_STREQ(ilvo_get_prgname(), "<unknown>");
  int argc = 2;
  // A count without a vector is treated like no arguments, and the count is left as it was.
  EXPECT_FALSE(nox_init_check(&argc, nullptr));
  EXPECT_EQ(argc, 2);
}

TEST_F(OptionsTest, NoXshmClearsTheFlag) {
  // Turned on first, so that the option has something to clear.
  nox_set_use_xshm(TRUE);
  EXPECT_TRUE(nox_get_use_xshm());
  noxtest::Args args({"prog", "--no-xshm"});
  nox_init_check(&args.argc, &args.argv);
  EXPECT_FALSE(nox_get_use_xshm());
}

// Unlike nox_init_check, nox_init does not return on failure. The exit happens in a process of its
// own, and the message must name the display from the option, not the one in DISPLAY.
TEST_F(OptionsTest, InitEndsTheProgramWithoutADisplay) {
  EXPECT_EXIT(
      {
        noxtest::Args args({"prog", "--display", kNoServerEither});
        nox_init(&args.argc, &args.argv);
      },
      ::testing::ExitedWithCode(1), "cannot open display: :65002");
}

TEST_F(OptionsTest, StartTimeIsTakenBeforeTheDisplayOpens) {
  EXPECT_FALSE(nox_init_check(nullptr, nullptr));
  usleep(300 * 1000);
  // The clock counts milliseconds from the start attempt, even a failed one. Only a lower bound is
  // checked, because a sleep may last longer than asked.
  EXPECT_GE(nox_time_get(), 300u);
}

// Runs in a child: the thread system, once started, stays for the process.
TEST_F(OptionsTest, GlobalLockExistsWithThreads) {
  noxtest::in_child([] {
    EXPECT_EQ(nox_threads_mutex, nullptr);
    nox_threads_enter();  // no lock yet: nothing happens
    nox_threads_leave();
    // The lock is made by a start that finds the thread system running, so this call has to come
    // before the next nox_init_check.
    ilvo_thread_init(nullptr);
    nox_init_check(nullptr, nullptr);
    IlvoMutex *lock = nox_threads_mutex;
    ASSERT_NE(lock, nullptr);
    nox_threads_enter();
    // A held lock refuses trylock even to its own thread, which shows that enter took this very
    // mutex. After leave the same call succeeds and must be undone by hand.
    EXPECT_FALSE(ilvo_mutex_trylock(lock));
    nox_threads_leave();
    EXPECT_TRUE(ilvo_mutex_trylock(lock));
    ilvo_mutex_unlock(lock);
    nox_init_check(nullptr, nullptr);
    EXPECT_EQ(nox_threads_mutex, lock) << "a second attempt keeps the one lock";
  });
}

TEST(LayerSettings, TimerAndShowEvents) {
  EXPECT_EQ(nox_timer_get(), 0u);
  nox_timer_set(1500);
  EXPECT_EQ(nox_timer_get(), 1500u);
  nox_timer_enable();
  nox_timer_disable();

  nox_set_show_events(TRUE);
  // The getter returns the bit from the debug flags, which is 2, and not TRUE; callers may test it
  // for zero but not compare it with TRUE.
  EXPECT_EQ(nox_get_show_events(), 2);
  EXPECT_EQ(nox_debug_flags & 2u, 2u);
  nox_set_show_events(FALSE);
  EXPECT_EQ(nox_get_show_events(), 0);
}

// Before a display is open the visual lookups must answer null, even for a well-formed visual. The
// failed starts of the tests above do not change that.
TEST(LayerSettings, NothingKnownBeforeStartUp) {
  Visual fake{};
  fake.visualid = 0x21;
  EXPECT_EQ(nox_visual_lookup(&fake), nullptr);
  EXPECT_EQ(nox_visual_get_system(), nullptr);
  EXPECT_EQ(noxx_visual_get(0x21), nullptr);
}

// A pop with nothing pushed reports no error code, logs once and leaves error warnings on.
TEST(LayerSettings, ErrorTrapPopWithoutPush) {
  ruxtest::LogCapture log;
  EXPECT_EQ(nox_error_trap_pop(), 0);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                      "(nox_error_trap_pop): assertion `nox_error_traps != NULL' failed."))
      << log.dump();
  EXPECT_TRUE(nox_error_warnings);
}

TEST(LayerSettings, ColorFreeBeforeAnyCopyIsFatal) {
  // A fresh process, whatever copies this one made.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  NoxColor color{};
  // The chunk is created by the first colour copy, so freeing without one ends in an assertion.
  // The parentheses are escaped because the expected text is a regular expression.
  EXPECT_DEATH(nox_color_free(&color), "assertion failed: \\(color_chunk != NULL\\)");
}

TEST(LayerSettings, ColorCopiesAndEquality) {
  NoxColor color{7, 100, 200, 300};
  NoxColor *copy = nox_color_copy(&color);
  EXPECT_EQ(copy->pixel, 7u);
  EXPECT_TRUE(nox_color_equal(copy, &color));
  copy->pixel = 8;
  EXPECT_TRUE(nox_color_equal(copy, &color)) << "the pixel does not count";
  // The pixels are 8 and 7 here. Colours that compare equal must hash alike to work as hash table
  // keys, so the hash has to leave the pixel out as well.
  EXPECT_EQ(nox_color_hash(copy), nox_color_hash(&color));
  copy->blue = 301;
  EXPECT_FALSE(nox_color_equal(copy, &color));
  nox_color_free(copy);
}

TEST(LayerSettings, ColourCallsCheckTheirArguments) {
  ruxtest::LogCapture log;
  NoxColor color{};
  ilvoboolean success = TRUE;
  EXPECT_EQ(nox_colormap_new(nullptr, FALSE), nullptr);
  nox_colormap_unref(nullptr);
  EXPECT_FALSE(nox_color_parse(nullptr, &color));
  EXPECT_EQ(nox_colormap_alloc_colors(nullptr, &color, 1, FALSE, TRUE, &success), 0);
  EXPECT_FALSE(nox_color_equal(&color, nullptr));
  // The messages are looked up after all five calls, one expression per call in the same order.
  for (const char *expression :
       {"visual != NULL", "cmap != NULL", "spec != NULL", "colormap != NULL", "colorb != NULL"})
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("assertion `") + expression))
        << expression << "\n" << log.dump();
}

}  // namespace
