// Quarks: identity of static and copied strings, and the 0 answers.
#include <gtest/gtest.h>
#include <ilvo/ilvo.h>

#include <cstring>
#include <string>

namespace {

// Interns strings as quarks and reads them back, comparing pointers where identity matters and
// text where only the contents do. The static call keeps the caller's own pointer and the other
// stores a copy, yet equal text gives the same quark through either. Nothing interned is removed,
// so the tests use texts of their own.
TEST(Quark, StaticStringsAreNotCopied) {
  static const char name[] = "quark-test-static";
  // Has to precede the interning: a try only looks up and answers 0 for unknown text.
  EXPECT_EQ(ilvo_quark_try_string(name), 0u);
  IlvoQuark q = ilvo_quark_from_static_string(name);
  EXPECT_NE(q, 0u);
  EXPECT_EQ(ilvo_quark_to_string(q), name);
  // The same text from another buffer finds the same quark and the first
  // interned string.
  std::string other = name;
  EXPECT_EQ(ilvo_quark_from_string(other.c_str()), q);
  EXPECT_EQ(ilvo_quark_try_string(other.c_str()), q);
  EXPECT_EQ(ilvo_quark_to_string(q), name);
}

TEST(Quark, StringsAreCopied) {
  char buffer[] = "quark-test-copied";
  IlvoQuark q = ilvo_quark_from_string(buffer);
  EXPECT_NE(q, 0u);
  const char *stored = ilvo_quark_to_string(q);
  EXPECT_NE(stored, buffer);
  // Overwriting the caller's buffer must leave the stored text as it was.
  buffer[0] = 'Q';
  EXPECT_STREQ(ilvo_quark_to_string(q), "quark-test-copied");
  EXPECT_EQ(ilvo_quark_try_string("quark-test-copied"), q);
  EXPECT_EQ(ilvo_quark_from_static_string("quark-test-copied"), q);
  EXPECT_NE(ilvo_quark_from_string("quark-test-other"), q);
}

TEST(Quark, ZeroAndNull) {
  EXPECT_EQ(ilvo_quark_from_string(nullptr), 0u);
  EXPECT_EQ(ilvo_quark_from_static_string(nullptr), 0u);
  EXPECT_EQ(ilvo_quark_try_string(nullptr), 0u);
  EXPECT_EQ(ilvo_quark_try_string("quark-test-never-interned"), 0u);
  EXPECT_EQ(ilvo_quark_to_string(0), nullptr);
  EXPECT_EQ(ilvo_quark_to_string(4000000000u), nullptr);
  IlvoQuark empty = ilvo_quark_from_string("");
  EXPECT_NE(empty, 0u);
  EXPECT_STREQ(ilvo_quark_to_string(empty), "");
}

}  // namespace
