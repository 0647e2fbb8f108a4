// Pattern specs: how patterns are classified, what they match, and the
// binding-set rule that keeps one pattern per text and match type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/logcapture.h"

#include <ruxlib/rux.h>

namespace {

// Compiles patterns into stack-allocated specs, matches strings against them, and stores patterns
// in a binding set. The table tests walk rows of pattern and expected result, so a failure prints
// the pattern it belongs to. A spec owns the strings that compiling makes, so each one initialised
// here is given back with rux_pattern_spec_free_segs. The binding-set test reads the set's pattern
// lists directly, through nth_pattern.
struct Compiled {
  const char *pattern;
  RuxMatchType type;
  const char *text;  // what remains of the pattern after compiling
};

TEST(PatternSpec, ClassifiesEachForm) {
  // A run of stars at one end only is stripped, so "**x" leaves "x" as a tail. Where wildcards
  // stay in the text, a pattern ending in a star is RUX_MATCH_ALL and one ending in anything else
  // is RUX_MATCH_ALL_TAIL: compare "?*" with "*?".
  const Compiled cases[] = {
      {"*", RUX_MATCH_ALL, "*"},          {"*.Button", RUX_MATCH_TAIL, ".Button"},
      {"window.*", RUX_MATCH_HEAD, "window."}, {"a*b", RUX_MATCH_ALL_TAIL, "a*b"},
      {"*a*", RUX_MATCH_ALL, "*a*"},      {"a", RUX_MATCH_EXACT, "a"},
      {"a?c", RUX_MATCH_ALL_TAIL, "a?c"}, {"", RUX_MATCH_EXACT, ""},
      {"**x", RUX_MATCH_TAIL, "x"},       {"x**", RUX_MATCH_HEAD, "x"},
      {"*?", RUX_MATCH_ALL_TAIL, "*?"},   {"?*", RUX_MATCH_ALL, "?*"},
      {"**", RUX_MATCH_ALL, "**"},
  };
  for (const Compiled &c : cases) {
    RuxPatternSpec pspec;
    rux_pattern_spec_init(&pspec, c.pattern);
    EXPECT_EQ(pspec.match_type, c.type) << c.pattern;
    EXPECT_STREQ(pspec.pattern, c.text) << c.pattern;
    // The reversed copy is of the stripped text: "*.Button" gives "nottuB.".
    std::string reversed(c.text);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(pspec.pattern_reversed, reversed) << c.pattern;
    EXPECT_EQ(pspec.pattern_length, std::string(c.text).size()) << c.pattern;
    // A spec outside a binding set has no place in an order, so its key stays 0.
    EXPECT_EQ(pspec.seq_id, 0u);
    rux_pattern_spec_free_segs(&pspec);
    EXPECT_EQ(pspec.pattern, nullptr);
  }
}

struct Match {
  const char *pattern;
  const char *string;
  bool matches;
};

TEST(PatternSpec, MatchesWholeStrings) {
  // A star may stand for nothing and a question mark needs exactly one character. In "w*.b?x.*"
  // against "win.box.label" the stars take "in" and "label" and the question mark takes "o".
  const Match cases[] = {
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "window.box", true},
      {"*Button", "RuxButton", true},
      {"*Button", "Button", true},
      {"*Button", "ButtonBox", false},
      {"Rux*", "Rux", true},
      {"Rux*", "Ru", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"*.*", "window.box.label", true},
      {"*.*", "window", false},
      {"a*b", "axxb", true},
      {"a*b", "ab", true},
      {"a*b", "axxbc", false},
      {"*?", "", false},
      {"*?", "x", true},
      {"*??", "x", false},
      {"*a*a", "banana", true},
      {"*a*a", "bananas", false},
      {"w*.b?x.*", "win.box.label", true},
      {"exact", "exact", true},
      {"exact", "exacT", false},
      {"exact", "exactly", false},
  };
  for (const Match &c : cases) {
    EXPECT_EQ(bool(rux_pattern_match_simple(c.pattern, c.string)), c.matches)
        << c.pattern << " against " << c.string;
  }
}

// A matcher that tries every split of the string at every star takes
// exponential time here; the pattern must still be answered.
TEST(PatternSpec, ManyStarsDoNotExplode) {
  // Forty stars over eighty equal letters can be split in about 10^23 ways, and without a "b" in
  // the string all of them fail.
  std::string pattern, string(80, 'a');
  for (int i = 0; i < 40; i++) pattern += "*a";
  pattern += "*b";
  EXPECT_FALSE(rux_pattern_match_simple(pattern.c_str(), string.c_str()));
  EXPECT_TRUE(rux_pattern_match_simple(pattern.c_str(), (string + "b").c_str()));
}

TEST(PatternSpec, ChecksArguments) {
  ruxtest::LogCapture log;
  RuxPatternSpec pspec;
  rux_pattern_spec_init(&pspec, "a");
  // The reversed string is required even for an exact pattern.
  EXPECT_FALSE(rux_pattern_match(&pspec, 1, "a", NULL));
  EXPECT_FALSE(rux_pattern_match_string(NULL, "a"));
  // Only the type is overwritten; the strings made by the init call remain and are still freed
  // below.
  pspec.match_type = RUX_MATCH_LAST;
  EXPECT_FALSE(rux_pattern_match(&pspec, 1, "a", "a"));
  rux_pattern_spec_free_segs(&pspec);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `string_reversed != NULL' failed"));
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `pspec != NULL' failed"));
  EXPECT_TRUE(
      log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `pspec->match_type < RUX_MATCH_LAST' failed"))
      << log.dump();
}

RuxPatternSpec *nth_pattern(IlvoSList *list, ilvouint n) {
  return static_cast<RuxPatternSpec *>(ilvo_slist_nth_data(list, n));
}

TEST(BindingSetPaths, KeepsOnePatternPerTextAndMatchType) {
  RuxBindingSet *set = rux_binding_set_new("paths");
  rux_binding_set_add_path(set, RUX_PATH_CLASS, "RuxEntry", RUX_PATH_PRIO_RUX);
  rux_binding_set_add_path(set, RUX_PATH_CLASS, "RuxEntry", RUX_PATH_PRIO_HIGHEST);
  ASSERT_EQ(ilvo_slist_length(set->class_branch_pspecs), 1u);
  RuxPatternSpec *kept = nth_pattern(set->class_branch_pspecs, 0);
  // The second add neither made an entry nor raised the priority, which sits in the bits of seq_id
  // from 28 up.
  EXPECT_EQ(kept->seq_id >> 28, ilvouint(RUX_PATH_PRIO_RUX));
  EXPECT_EQ(kept->user_data, set);

  // "*a" compiles to the tail text "a", the same text as the exact "a".
  rux_binding_set_add_path(set, RUX_PATH_WIDGET, "a", RUX_PATH_PRIO_RC);
  rux_binding_set_add_path(set, RUX_PATH_WIDGET, "*a", RUX_PATH_PRIO_RC);
  ASSERT_EQ(ilvo_slist_length(set->widget_path_pspecs), 2u);
  // The newer pattern stands at the front of the list.
  EXPECT_EQ(nth_pattern(set->widget_path_pspecs, 0)->match_type, RUX_MATCH_TAIL);
  EXPECT_EQ(nth_pattern(set->widget_path_pspecs, 1)->match_type, RUX_MATCH_EXACT);
  // Of one priority, the pattern added later has the higher key.
  EXPECT_GT(nth_pattern(set->widget_path_pspecs, 0)->seq_id,
            nth_pattern(set->widget_path_pspecs, 1)->seq_id);
  EXPECT_EQ(rux_binding_set_find("paths"), set);
  EXPECT_EQ(rux_binding_set_find("nothing"), nullptr);
}

}  // namespace
