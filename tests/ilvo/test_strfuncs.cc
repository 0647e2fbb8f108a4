// Memory and string helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/logcapture.h"

namespace {

// Checks the helpers for memory, strings, process facts and printing against literal results.
// Strings that a helper allocates go into an Owned, which frees them at the end of its scope; as a
// temporary in an expectation it lives until the statement ends, after str has copied the text. A
// null pointer reads as "(null)", so it fails a comparison instead of crashing it.
struct Owned {
  ilvochar *p;
  explicit Owned(ilvochar *s) : p(s) {}
  ~Owned() { ilvo_free(p); }
  std::string str() const { return p ? p : "(null)"; }
};

TEST(Memory, ZeroSizesAndNull) {
  EXPECT_EQ(ilvo_malloc(0), nullptr);
  EXPECT_EQ(ilvo_malloc0(0), nullptr);
  ilvo_free(nullptr);
  auto *z = static_cast<unsigned char *>(ilvo_malloc0(64));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(z[i], 0);
  // The block may move, so the result replaces z; writing the last byte uses the full new size.
  z = static_cast<unsigned char *>(ilvo_realloc(z, 4096));
  z[4095] = 1;
  // Size zero gives null, and z must not be used afterwards.
  EXPECT_EQ(ilvo_realloc(z, 0), nullptr);
  EXPECT_EQ(ilvo_strdup(nullptr), nullptr);
}

TEST(MemoryDeathTest, ExhaustionIsFatal) {
  EXPECT_DEATH(ilvo_malloc(~0ul >> 1), "could not allocate");
}

TEST(Strings, Formatting) {
  EXPECT_EQ(Owned(ilvo_strdup_printf("%s=%d", "x", 42)).str(), "x=42");
  EXPECT_EQ(Owned(ilvo_strconcat("a", "bc", "", "d", NULL)).str(), "abcd");
  EXPECT_EQ(Owned(ilvo_strndup("abcdef", 3)).str(), "abc");
  EXPECT_EQ(Owned(ilvo_strndup("ab", 10)).str(), "ab");
  char buf[4];
  // The result is the full length, 6, although only three characters and the terminator fit.
  EXPECT_EQ(ilvo_snprintf(buf, sizeof buf, "%s", "abcdef"), 6);
  EXPECT_STREQ(buf, "abc");
  std::string big(10000, 'q');
  EXPECT_EQ(Owned(ilvo_strdup_printf("%s!", big.c_str())).str(), big + "!");
}

TEST(Strings, SplitAndJoin) {
  struct Case {
    const char *in, *delim;
    // 0 means no limit; 2 leaves the rest unsplit, as in "a" and "b;c".
    int max;
    std::vector<std::string> out;
  } cases[] = {
      {"a;b;;c", ";", 0, {"a", "b", "", "c"}},
      {"", ";", 0, {""}},
      {"a;b;c", ";", 2, {"a", "b;c"}},
      {"a::b", "::", 0, {"a", "b"}},
      {";", ";", 0, {"", ""}},
  };
  for (const Case &c : cases) {
    ilvochar **v = ilvo_strsplit(c.in, c.delim, c.max);
    std::vector<std::string> got;
    // The vector ends with a null pointer.
    for (ilvochar **p = v; *p; ++p) got.push_back(*p);
    EXPECT_EQ(got, c.out) << c.in;
    EXPECT_EQ(Owned(ilvo_strjoinv(c.delim, v)).str(), c.max ? std::string(c.in) : c.in);
    ilvo_strfreev(v);
  }
}

TEST(Strings, CaseAndStrip) {
  EXPECT_EQ(ilvo_strcasecmp("ABC", "abc"), 0);
  EXPECT_LT(ilvo_strcasecmp("abc", "abd"), 0);
  EXPECT_EQ(ilvo_strncasecmp("ABCx", "abcy", 3), 0);
  char s[] = "  MiXed \t\n";
  EXPECT_STREQ(ilvo_strdown(ilvo_strstrip(s)), "mixed");
  // s itself now starts with the word, so stripping moved the text to the front of the array.
  EXPECT_STREQ(ilvo_strup(s), "MIXED");
  ruxtest::LogCapture log;
  EXPECT_EQ(ilvo_strcasecmp(nullptr, "a"), 0);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `s1 != NULL' failed."));
}

TEST(Strings, ProcessFacts) {
  EXPECT_STRNE(ilvo_strerror(ENOENT), "");
  EXPECT_NE(std::string(ilvo_strerror(ENOENT)), std::string(ilvo_strerror(EACCES)));
  ilvo_set_prgname("prog");
  EXPECT_STREQ(ilvo_get_prgname(), "prog");
  setenv("HOME", "/home/someone", 1);
  EXPECT_STREQ(ilvo_get_home_dir(), "/home/someone");
}

std::string printed;
void capture_print(const ilvochar *s) { printed += s; }

TEST(Strings, PrintHandler) {
  IlvoPrintFunc old = ilvo_set_print_handler(capture_print);
  ilvo_print("%d-%s", 7, "x");
  // The handler is global, so the old one goes back before the check.
  ilvo_set_print_handler(old);
  EXPECT_EQ(printed, "7-x");
}

}  // namespace
