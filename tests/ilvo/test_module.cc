// Loadable modules and the platform services.
#include <gtest/gtest.h>

#include "support/logcapture.h"

namespace {

// Opens the module at MODULE_FIXTURE, fetches a function and a variable from it by name, and
// follows the handle through repeated opens, closes and being made resident. A lookup answers
// through an out pointer, which becomes null on failure, while ilvo_module_error holds text after
// a failure and null after a good open. The Platform tests cover path roots and drive queries.
TEST(Module, OpenLookUpAndClose) {
  IlvoModule *m = ilvo_module_open(MODULE_FIXTURE, ILVO_MODULE_BIND_LAZY);
  ASSERT_NE(m, nullptr) << ilvo_module_error();
  EXPECT_EQ(ilvo_module_error(), nullptr);
  EXPECT_STREQ(ilvo_module_name(m), MODULE_FIXTURE);

  ilvopointer sym = nullptr;
  ASSERT_TRUE(ilvo_module_symbol(m, "module_fixture_answer", &sym));
  // The lookup knows no types, so the cast must match the function's real signature.
  EXPECT_EQ(reinterpret_cast<int (*)()>(sym)(), 42);
  ASSERT_TRUE(ilvo_module_symbol(m, "module_fixture_counter", &sym));
  EXPECT_EQ(*static_cast<int *>(sym), 7);

  EXPECT_FALSE(ilvo_module_symbol(m, "no_such_symbol", &sym));
  // sym still held the counter's address, so null here shows that a failed lookup clears it.
  EXPECT_EQ(sym, nullptr);
  EXPECT_NE(ilvo_module_error(), nullptr);

  // A second open shares the handle; it stays usable until the last close.
  IlvoModule *again = ilvo_module_open(MODULE_FIXTURE, IlvoModuleFlags(0));
  EXPECT_EQ(again, m);
  EXPECT_TRUE(ilvo_module_close(again));
  EXPECT_TRUE(ilvo_module_symbol(m, "module_fixture_answer", &sym));
  EXPECT_TRUE(ilvo_module_close(m));
}

TEST(Module, FailuresAreReported) {
  EXPECT_EQ(ilvo_module_open("/nonexistent/module.dll", ILVO_MODULE_BIND_LAZY), nullptr);
  ASSERT_NE(ilvo_module_error(), nullptr);
  EXPECT_NE(std::string(ilvo_module_error()).find("module.dll"), std::string::npos);

  ruxtest::LogCapture log;
  // Its own address is a handy non-null start, so the null seen below must come from the call.
  ilvopointer sym = &sym;
  EXPECT_FALSE(ilvo_module_symbol(nullptr, "x", &sym));
  EXPECT_EQ(sym, nullptr);
  EXPECT_FALSE(ilvo_module_close(nullptr));
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u);
}

TEST(Module, ResidentModulesStayLoaded) {
  IlvoModule *m = ilvo_module_open(MODULE_FIXTURE, ILVO_MODULE_BIND_LAZY);
  ASSERT_NE(m, nullptr);
  ilvopointer sym = nullptr;
  ASSERT_TRUE(ilvo_module_symbol(m, "module_fixture_counter", &sym));
  *static_cast<int *>(sym) = 99;
  // From here the module and the 99 stay for the rest of the process, so a test that expects the
  // initial 7 has to run earlier.
  ilvo_module_make_resident(m);
  EXPECT_TRUE(ilvo_module_close(m));
  IlvoModule *back = ilvo_module_open(MODULE_FIXTURE, ILVO_MODULE_BIND_LAZY);
  ASSERT_TRUE(ilvo_module_symbol(back, "module_fixture_counter", &sym));
  EXPECT_EQ(*static_cast<int *>(sym), 99);  // not reloaded
}

TEST(Platform, NoDrivesAndIdentityRootPath) {
  ilvochar *p = ilvo_platform_rewrite_root_path("/XFree86/lib/X11/rux/ruxrc");
  EXPECT_STREQ(p, "/XFree86/lib/X11/rux/ruxrc");
  ilvo_free(p);
  EXPECT_EQ(ilvo_platform_rewrite_root_path(nullptr), nullptr);
  ilvouint drive = 9;
  ilvoulong mask = 9;
  EXPECT_FALSE(ilvo_platform_query_drives(&drive, &mask));
  EXPECT_EQ(mask, 0u);
  EXPECT_FALSE(ilvo_platform_drive_ready(1));
}

TEST(Platform, RootsOfNames) {
  struct Case {
    const char *name;
    ilvouint root_length;
    bool is_root;
  };
  // Only a lone "/" is a root: "/usr" and "//" have a root of length 1 but are longer than it.
  // Drive letters, backslashes and "~" give no root.
  const Case cases[] = {{"/", 1, true},       {"/usr", 1, false}, {"//", 1, false},
                        {"usr/lib", 0, false}, {"", 0, false},     {"C:/", 0, false},
                        {"\\x", 0, false},     {"~/", 0, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(ilvo_platform_path_root_length(c.name), c.root_length) << c.name;
    EXPECT_EQ(bool(ilvo_platform_path_is_root(c.name)), c.is_root) << c.name;
  }
  EXPECT_STREQ(ilvo_platform_current_root(), "/");
}

}  // namespace
