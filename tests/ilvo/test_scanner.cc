// The lexical scanner: token streams under the configurations the toolkit
// uses, scopes, peeking, descriptor input and bad input.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/logcapture.h"

namespace {

// How resource files configure their scanner.
IlvoScannerConfig rc_config() {
  // The braces zero the whole struct, so each option not set below is off. scan_identifier_1char
  // is one of those, which is why a lone "a" comes out as the character 'a' and not as ID(a).
  IlvoScannerConfig c{};
  c.cset_skip_characters = " \t\n";
  c.cset_identifier_first = ILVO_CSET_a_2_z "_" ILVO_CSET_A_2_Z;
  // The "-" is in this set but not in the first-character set, so "x_y-z9" is one identifier while
  // "-5" splits into '-' and INT(5).
  c.cset_identifier_nth = ILVO_CSET_a_2_z "_-" ILVO_CSET_DIGITS ILVO_CSET_A_2_Z;
  // The first character opens a comment and the second ends it. The end of input also ends one: "#
  // only a comment" gives a plain EOF, not an error.
  c.cpair_comment_single = "#\n";
  c.scan_comment_multi = TRUE;
  c.skip_comment_multi = TRUE;
  c.skip_comment_single = TRUE;
  c.case_sensitive = TRUE;
  c.scan_identifier = TRUE;
  c.scan_symbols = TRUE;
  c.scan_binary = TRUE;
  c.scan_octal = TRUE;
  c.scan_float = TRUE;
  c.scan_hex = TRUE;
  c.scan_hex_dollar = TRUE;
  c.scan_string_sq = TRUE;
  c.scan_string_dq = TRUE;
  // Binary, octal and hex numbers all become ILVO_TOKEN_INT, so a parser tests for one type: "0x1F
  // 017 0b101" gives INT(31) INT(15) INT(5).
  c.numbers_2_int = TRUE;
  // A single character is its own token type, so a parser can compare with '{' directly. A zero
  // byte is the exception and stays CHAR(\000).
  c.char_2_token = TRUE;
  // The number registered for a keyword becomes the token type itself: "style" yields 285, not
  // ILVO_TOKEN_SYMBOL.
  c.symbol_2_token = TRUE;
  return c;
}

const struct {
  const char *name;
  // Because symbol_2_token hands these numbers out as token types, they must stay clear of byte
  // values and of the scanner's own types; otherwise token_text could not tell a keyword from a
  // character.
  int token;
} kRcKeywords[] = {{"NORMAL", 272}, {"fg", 277}, {"style", 285}, {"binding", 286}, {"bind", 287}};

// How accelerator files configure theirs: keywords in any letter case,
// with "-", "+" and Latin-1 letters, and ";" comments.
IlvoScannerConfig accel_config() {
  // case_sensitive stays off, so "MENU-Path" finds the symbol "menu-path", and plain identifiers
  // are handed out in lower case. symbol_2_token stays off too, so symbols arrive as
  // ILVO_TOKEN_SYMBOL with their number in the value.
  IlvoScannerConfig c{};
  c.cset_skip_characters = " \t\n";
  c.cset_identifier_first = ILVO_CSET_a_2_z "_" ILVO_CSET_A_2_Z;
  // The "-" is needed for "menu-path" to be read as one word; without it the symbol would never
  // match.
  c.cset_identifier_nth = ILVO_CSET_a_2_z "-+_0123456789" ILVO_CSET_A_2_Z
      "\300\301\302\303\304\305\306\307\310\311\312\313\314\315\316\317\320\321\322\323\324\325\326"
      "\330\331\332\333\334\335\336\337\340\341\342\343\344\345\346\347\350\351\352\353\354\355\356"
      "\357\360\361\362\363\364\365\366\370\371\372\373\374\375\376\377";
  c.cpair_comment_single = ";\n";
  c.scan_comment_multi = TRUE;
  c.skip_comment_multi = TRUE;
  c.skip_comment_single = TRUE;
  c.scan_identifier = TRUE;
  c.scan_symbols = TRUE;
  c.scan_octal = TRUE;
  c.scan_float = TRUE;
  c.scan_hex = TRUE;
  c.scan_string_sq = TRUE;
  c.scan_string_dq = TRUE;
  c.numbers_2_int = TRUE;
  c.char_2_token = TRUE;
  return c;
}

enum class Kind { Default, Rc, Accel };

// The caller must destroy the result, normally through a ScannerPtr. The local configurations end
// with this call while the scanner lives on; tests that change an option later do so through the
// scanner's config pointer.
IlvoScanner *make_scanner(Kind kind) {
  IlvoScannerConfig rc = rc_config(), accel = accel_config();
  switch (kind) {
    case Kind::Rc: {
      IlvoScanner *s = ilvo_scanner_new(&rc);
      // Scope 0 is the one a new scanner starts in, so the keywords are found without a call to
      // ilvo_scanner_set_scope.
      for (const auto &k : kRcKeywords)
        ilvo_scanner_scope_add_symbol(s, 0, k.name, ILVO_INT_TO_POINTER(k.token));
      return s;
    }
    case Kind::Accel: {
      IlvoScanner *s = ilvo_scanner_new(&accel);
      ilvo_scanner_scope_add_symbol(s, 0, "menu-path", ILVO_INT_TO_POINTER(7));
      return s;
    }
    default:
      // A null configuration selects the library's defaults, the base from which the single-option
      // cases each change a setting or two.
      return ilvo_scanner_new(nullptr);
  }
}

// Owns one scanner and destroys it at the end of the scope, also when a failed ASSERT leaves the
// test early. The conversion operator lets it be passed straight to the C functions. Do not copy
// it, since each copy's destructor would destroy the same scanner.
struct ScannerPtr {
  IlvoScanner *s;
  explicit ScannerPtr(IlvoScanner *scanner) : s(scanner) {}
  ~ScannerPtr() { ilvo_scanner_destroy(s); }
  IlvoScanner *operator->() const { return s; }
  operator IlvoScanner *() const { return s; }
};

void set_text(IlvoScanner *s, const std::string &text) {
  // The explicit length lets zero bytes inside the text through: three bytes a, NUL, b are scanned
  // as 'a' CHAR(\000) 'b'.
  ilvo_scanner_input_text(s, text.data(), ilvouint(text.size()));
}

std::string printable(int c) {
  if (c >= 32 && c < 127) return std::string(1, char(c));
  char buf[8];
  // The mask keeps a negative char to three octal digits, so -1 prints as \377 and 13 as \015.
  // Backslash, digits and terminator take five of the eight bytes.
  snprintf(buf, sizeof buf, "\\%03o", c & 0xff);
  return buf;
}

const char *error_name(ilvouint e) {
  // The scanner's error number is the index, so the order here must follow the order of the error
  // codes.
  static const char *const names[] = {
      "UNKNOWN",     "EOF",         "EOF_IN_STRING",   "EOF_IN_COMMENT", "NON_DIGIT",
      "DIGIT_RADIX", "FLOAT_RADIX", "FLOAT_MALFORMED", "OVERFLOW"};
  return e < ILVO_N_ELEMENTS(names) ? names[e] : "?";
}

// The current token in a compact form, such as ID(name) or '{'.
std::string token_text(IlvoScanner *s) {
  // The value is a union: the token type says which member holds something, so each case reads
  // just the member that belongs to its type.
  IlvoTokenValue v = s->value;
  char buf[64];
  switch (s->token) {
    case ILVO_TOKEN_EOF: return "EOF";
    case ILVO_TOKEN_CHAR: return "CHAR(" + printable(v.v_char) + ")";
    case ILVO_TOKEN_ERROR: return std::string("ERR(") + error_name(v.v_error) + ")";
    case ILVO_TOKEN_BINARY: return "BIN(" + std::to_string(v.v_binary) + ")";
    case ILVO_TOKEN_OCTAL: return "OCT(" + std::to_string(v.v_octal) + ")";
    case ILVO_TOKEN_INT: return "INT(" + std::to_string(v.v_int) + ")";
    case ILVO_TOKEN_HEX: return "HEX(" + std::to_string(v.v_hex) + ")";
    // %g drops trailing zeros, so the expected strings have FLOAT(1) for 1.0 and FLOAT(250) for
    // 2.5e2.
    case ILVO_TOKEN_FLOAT: snprintf(buf, sizeof buf, "FLOAT(%g)", v.v_float); return buf;
    case ILVO_TOKEN_STRING: return std::string("STR(") + v.v_string + ")";
    case ILVO_TOKEN_SYMBOL: return "SYM(" + std::to_string(ILVO_POINTER_TO_INT(v.v_symbol)) + ")";
    case ILVO_TOKEN_IDENTIFIER: return std::string("ID(") + v.v_identifier + ")";
    case ILVO_TOKEN_IDENTIFIER_NULL: return "NULL";
    case ILVO_TOKEN_COMMENT_SINGLE: return std::string("COMMENT(") + v.v_comment + ")";
    case ILVO_TOKEN_COMMENT_MULTI: return std::string("MCOMMENT(") + v.v_comment + ")";
    default:
      // Types below ILVO_TOKEN_NONE are plain byte values, quoted here. What reaches the last line
      // is a keyword number from symbol_2_token, such as TOK(285).
      if (s->token < ILVO_TOKEN_NONE) return "'" + printable(s->token) + "'";
      return "TOK(" + std::to_string(s->token) + ")";
  }
}

// Every token up to the end of input; the scanner must get there within
// one token per input byte.
std::string stream(IlvoScanner *s, size_t input_len) {
  std::string out;
  // The limit turns a scanner that never reaches the end into a failed comparison instead of a
  // hang. For 3 bytes there are at most five reads: three tokens, the EOF and one spare.
  for (size_t i = 0; i <= input_len + 1; ++i) {
    ilvo_scanner_get_next_token(s);
    if (!out.empty()) out += ' ';
    out += token_text(s);
    // EOF is added to the text before this check, so each complete result ends in "EOF" and an
    // expected string must include it.
    if (s->token == ILVO_TOKEN_EOF) return out;
  }
  return out + " (no end)";
}

using Tweak = void (*)(IlvoScannerConfig &);

// One scan: the scanner to build, an optional change to its configuration (null for none), the
// input, and the tokens in token_text's notation. The text is a std::string so that it can hold
// zero bytes.
struct StreamCase {
  Kind kind;
  Tweak tweak;
  std::string text;
  std::string expected;
};

// Each case builds its own scanner, so a tweak or leftover input cannot affect the next one.
TEST(ScannerStream, TokensUnderEachConfiguration) {
  const StreamCase cases[] = {
      // Resource files.
      {Kind::Rc, nullptr, "style \"default\" { fg[NORMAL] = \"#fff\" }",
       "TOK(285) STR(default) '{' TOK(277) '[' TOK(272) ']' '=' STR(#fff) '}' EOF"},
      {Kind::Rc, nullptr, "# comment\n/* multi\nline */ bg = { 1.0, 0.5, 0 }",
       "ID(bg) '=' '{' FLOAT(1) ',' FLOAT(0.5) ',' INT(0) '}' EOF"},
      {Kind::Rc, nullptr, "a x_y-z9 Style", "'a' ID(x_y-z9) ID(Style) EOF"},
      {Kind::Rc, nullptr, "0x1F $ff 017 0b101 12 0 .5 1. 2.5e2 1E-1",
       "INT(31) INT(255) INT(15) INT(5) INT(12) INT(0) FLOAT(0.5) FLOAT(1) FLOAT(250) FLOAT(0.1) "
       "EOF"},
      {Kind::Rc, nullptr, R"('a\nb' "q\"\\\t\101\x" "")",
       "STR(a\\nb) STR(q\"\\\tA\\x) STR() EOF"},
      {Kind::Rc, nullptr, "\"two\nlines\"", "STR(two\nlines) EOF"},
      {Kind::Rc, nullptr, "a\rb -5", "'a' '\\015' 'b' '-' INT(5) EOF"},
      {Kind::Rc, nullptr, std::string("a\0b", 3), "'a' CHAR(\\000) 'b' EOF"},
      {Kind::Rc, nullptr, "18446744073709551615 1e-400",
       "INT(18446744073709551615) FLOAT(0) EOF"},
      {Kind::Rc, nullptr, "", "EOF"},
      {Kind::Rc, nullptr, "# only a comment", "EOF"},
      {Kind::Rc, [](IlvoScannerConfig &c) { c.scan_symbols = FALSE; }, "style bind",
       "ID(style) ID(bind) EOF"},
      // Accelerator files.
      {Kind::Accel, nullptr,
       "; RuxItemFactory rc-file\n(menu-path \"<main>/File/Open\" \"<control>o\")\n"
       "; (menu-path \"<main>/File/Quit\" \"\")\n",
       "'(' SYM(7) STR(<main>/File/Open) STR(<control>o) ')' EOF"},
      {Kind::Accel, nullptr, "(MENU-Path 'x' \"\") /* note */",
       "'(' SYM(7) STR(x) STR() ')' EOF"},
      {Kind::Accel, nullptr, "_M\xe9nu+x", "ID(_m\xe9nu+x) EOF"},
      // The defaults and each option on its own.
      {Kind::Default, nullptr, "Foo BAR x 0x1F", "ID(foo) ID(bar) 'x' INT(31) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.numbers_2_int = FALSE, c.scan_binary = TRUE; },
       "0x1F 017 0b11 9", "HEX(31) OCT(15) BIN(3) INT(9) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.int_2_float = TRUE; }, "3 0x10",
       "FLOAT(3) FLOAT(16) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.identifier_2_string = TRUE; }, "abc",
       "STR(abc) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.char_2_token = FALSE; }, "( x",
       "CHAR(() CHAR(x) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.scan_identifier_1char = TRUE; }, "x",
       "ID(x) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.scan_identifier_NULL = TRUE; }, "NULL null",
       "NULL NULL EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.scan_identifier = FALSE; }, "ab",
       "'a' 'b' EOF"},
      {Kind::Default,
       [](IlvoScannerConfig &c) { c.skip_comment_single = FALSE, c.skip_comment_multi = FALSE; },
       "# one\n/* two */", "COMMENT( one) MCOMMENT( two ) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.scan_comment_multi = FALSE; }, "/* y */",
       "'/' '*' 'y' '*' '/' EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.cpair_comment_single = nullptr; }, "# y",
       "'#' 'y' EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.scan_string_dq = FALSE; }, "\"y\"",
       "'\"' 'y' '\"' EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.scan_float = FALSE; }, "1.5",
       "INT(1) '.' INT(5) EOF"},
      {Kind::Default, [](IlvoScannerConfig &c) { c.scan_octal = FALSE; }, "017",
       "INT(17) EOF"},
  };
  for (const StreamCase &c : cases) {
    ScannerPtr s(make_scanner(c.kind));
    // The change goes into the live scanner's configuration, after its symbols were added and
    // before it gets input.
    if (c.tweak) c.tweak(*s->config);
    set_text(s, c.text);
    EXPECT_EQ(stream(s, c.text.size()), c.expected) << "input: " << c.text;
  }
}

// An error token must swallow the whole bad word, so that reading resumes at the next one: "08 yy"
// gives one DIGIT_RADIX and then ID(yy), and "12ab" leaves no "ab" behind. A separator is not
// swallowed, so the comma in "0x," is still its own token. An unclosed string or comment takes
// everything up to the end.
TEST(ScannerStream, BadInputGivesErrorsAndScanningGoesOn) {
  // The overflow cases sit just past the limit: 18446744073709551616 is 2 to the power 64, one
  // more than the largest integer that the good-input cases accept. 1e400 and 400 nines are both
  // beyond what a double can hold.
  const std::pair<std::string, std::string> cases[] = {
      {"\"abc", "ERR(EOF_IN_STRING) EOF"},
      {"'abc\n", "ERR(EOF_IN_STRING) EOF"},
      {"\"ab\\", "ERR(EOF_IN_STRING) EOF"},
      {"x /* never closed", "'x' ERR(EOF_IN_COMMENT) EOF"},
      {"08 yy", "ERR(DIGIT_RADIX) ID(yy) EOF"},
      {"0b12", "ERR(DIGIT_RADIX) EOF"},
      {"0x, $", "ERR(NON_DIGIT) ',' ERR(NON_DIGIT) EOF"},
      {"0x1.5 yy", "ERR(FLOAT_RADIX) ID(yy) EOF"},
      {"1.2.3 yy", "ERR(FLOAT_MALFORMED) ID(yy) EOF"},
      {"1e 1e+ 1e+x", "ERR(FLOAT_MALFORMED) ERR(FLOAT_MALFORMED) ERR(FLOAT_MALFORMED) EOF"},
      {"12ab 0x1g", "ERR(NON_DIGIT) ERR(NON_DIGIT) EOF"},
      {"18446744073709551616 0x10000000000000000",
       "ERR(OVERFLOW) ERR(OVERFLOW) EOF"},
      {"1e400 " + std::string(400, '9') + ".0", "ERR(OVERFLOW) ERR(OVERFLOW) EOF"},
  };
  for (const auto &[text, expected] : cases) {
    ScannerPtr s(make_scanner(Kind::Rc));
    set_text(s, text);
    EXPECT_EQ(stream(s, text.size()), expected) << "input: " << text;
  }
}

TEST(ScannerStream, StringsAndIdentifiersOfAnyLength) {
  // The sizes are far above what a token buffer of ordinary fixed size would hold, so the scanner
  // has to grow its storage without cutting a token short.
  std::string ident(100000, 'q'), body(200000, 'z');
  std::string text = ident + " \"" + body + "\" '" + body + "'";
  ScannerPtr s(make_scanner(Kind::Rc));
  set_text(s, text);
  ASSERT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_IDENTIFIER);
  EXPECT_EQ(s->value.v_identifier, ident);
  // The first pass reads the double-quoted copy, the second the single-quoted one.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_STRING);
    EXPECT_EQ(s->value.v_string, body);
  }
  EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_EOF);
}

// A locale with a decimal comma, built for the test where the system's
// locale sources allow it.
TEST(ScannerInput, LocaleDoesNotChangeFloats) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array; dir
  // holds the real path from then on.
  char dir[] = "/tmp/ilvo_scanner_locale_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string build = std::string("localedef -i de_DE -f UTF-8 ") + dir +
                      "/de_DE.UTF-8 >/dev/null 2>&1";
  // The C library looks in LOCPATH for compiled locales, so it must be set before setlocale is
  // called.
  setenv("LOCPATH", dir, 1);
  // The order matters: setlocale is tried only once localedef has built the locale. Only number
  // formatting is switched.
  bool have_locale = system(build.c_str()) == 0 && setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (have_locale) {
    // Shows that the comma is really in force; without that, reading 2.5 correctly would prove
    // nothing.
    EXPECT_STREQ(localeconv()->decimal_point, ",");
    ScannerPtr s(make_scanner(Kind::Rc));
    set_text(s, "2.5");
    EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_FLOAT);
    // A conversion that followed the locale would stop at the point and give 2.
    EXPECT_EQ(s->value.v_float, 2.5);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    setlocale(LC_NUMERIC, "C");
  }
  unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
  // GTEST_SKIP returns from the test, so it has to come after the cleanup.
  if (!have_locale) GTEST_SKIP() << "cannot build a de_DE locale";
}

// The same name may stand in several scopes with different values. Lookups and scanning use the
// current scope, and scope 0 is consulted as well only when scope_0_fallback is on.
TEST(ScannerSymbols, ScopesAndFallback) {
  ScannerPtr s(ilvo_scanner_new(nullptr));
  ilvo_scanner_scope_add_symbol(s, 0, "alpha", ILVO_INT_TO_POINTER(1));
  ilvo_scanner_scope_add_symbol(s, 1, "beta", ILVO_INT_TO_POINTER(2));
  ilvo_scanner_scope_add_symbol(s, 1, "alpha", ILVO_INT_TO_POINTER(3));
  EXPECT_EQ(ilvo_scanner_lookup_symbol(s, "alpha"), ILVO_INT_TO_POINTER(1));
  // "beta" exists in scope 1 only, and the current scope is still 0.
  EXPECT_EQ(ilvo_scanner_lookup_symbol(s, "beta"), nullptr);

  // The return value is the scope that was current before, which lets a caller restore it later.
  EXPECT_EQ(ilvo_scanner_set_scope(s, 1), 0u);
  EXPECT_EQ(ilvo_scanner_lookup_symbol(s, "alpha"), ILVO_INT_TO_POINTER(3));
  ilvo_scanner_scope_remove_symbol(s, 1, "alpha");
  // Scope 0 still holds "alpha", but without the fallback a miss in scope 1 is final.
  EXPECT_EQ(ilvo_scanner_lookup_symbol(s, "alpha"), nullptr);
  // Naming a scope explicitly disregards the current one, which is 1 here.
  EXPECT_EQ(ilvo_scanner_scope_lookup_symbol(s, 0, "alpha"), ILVO_INT_TO_POINTER(1));
  EXPECT_EQ(ilvo_scanner_scope_lookup_symbol(s, 0, "beta"), nullptr);

  set_text(s, "alpha beta gamma");
  // 16 is the length of the text, which stream needs for its limit. The defaults leave
  // symbol_2_token off, so "beta" shows as SYM(2).
  EXPECT_EQ(stream(s, 16), "ID(alpha) SYM(2) ID(gamma) EOF");
  // From here a miss in scope 1 goes on to scope 0: "alpha" gives 1 again, and "gamma", in neither
  // scope, stays an identifier.
  s->config->scope_0_fallback = TRUE;
  EXPECT_EQ(ilvo_scanner_lookup_symbol(s, "alpha"), ILVO_INT_TO_POINTER(1));
  set_text(s, "alpha beta gamma");
  EXPECT_EQ(stream(s, 16), "SYM(1) SYM(2) ID(gamma) EOF");
  EXPECT_EQ(ilvo_scanner_set_scope(s, 0), 1u);
  set_text(s, "alpha beta");
  EXPECT_EQ(stream(s, 10), "SYM(1) ID(beta) EOF");
}

TEST(ScannerSymbols, LetterCaseReplaceAndForeach) {
  ScannerPtr folded(ilvo_scanner_new(nullptr));
  ilvo_scanner_scope_add_symbol(folded, 0, "MixedCase", ILVO_INT_TO_POINTER(1));
  ilvo_scanner_scope_add_symbol(folded, 0, "MIXEDCASE", ILVO_INT_TO_POINTER(2));
  // Without case_sensitive both spellings are one name, so the second call replaced the value 1 by
  // 2.
  EXPECT_EQ(ilvo_scanner_lookup_symbol(folded, "mixedcase"), ILVO_INT_TO_POINTER(2));

  ScannerPtr exact(make_scanner(Kind::Rc));
  EXPECT_EQ(ilvo_scanner_lookup_symbol(exact, "style"), ILVO_INT_TO_POINTER(285));
  EXPECT_EQ(ilvo_scanner_lookup_symbol(exact, "Style"), nullptr);

  // Save, replace and restore a symbol, as a parser borrowing a scanner
  // does; the callback may change the table while it runs.
  ilvo_scanner_scope_add_symbol(exact, 3, "one", ILVO_INT_TO_POINTER(1));
  ilvo_scanner_scope_add_symbol(exact, 3, "two", ILVO_INT_TO_POINTER(2));
  // The callback is a plain function pointer and cannot capture, so the scanner and the result
  // list travel through the data argument.
  struct Seen {
    IlvoScanner *s;
    std::vector<std::pair<std::string, int>> items;
  } seen{exact, {}};
  ilvo_scanner_scope_foreach_symbol(
      exact, 3,
      [](ilvopointer key, ilvopointer value, ilvopointer data) {
        auto *seen = static_cast<Seen *>(data);
        // The name is copied into a std::string before the removal below, because the key may not
        // outlive its table entry.
        seen->items.emplace_back(static_cast<char *>(key), ILVO_POINTER_TO_INT(value));
        ilvo_scanner_scope_remove_symbol(seen->s, 3, static_cast<char *>(key));
      },
      &seen);
  // Sorting keeps the test independent of the order in which the table is walked.
  std::sort(seen.items.begin(), seen.items.end());
  EXPECT_EQ(seen.items, (std::vector<std::pair<std::string, int>>{{"one", 1}, {"two", 2}}));
  EXPECT_EQ(ilvo_scanner_scope_lookup_symbol(exact, 3, "one"), nullptr);
  ilvo_scanner_freeze_symbol_table(exact);
  ilvo_scanner_thaw_symbol_table(exact);
}

TEST(ScannerSymbols, SymbolsAsTokensOrValues) {
  ScannerPtr s(make_scanner(Kind::Rc));
  set_text(s, "binding");
  EXPECT_EQ(int(ilvo_scanner_get_next_token(s)), 286);
  // The number is in the value as well as in the token type.
  EXPECT_EQ(s->value.v_symbol, ILVO_INT_TO_POINTER(286));

  // Changing the option also affects symbols registered earlier: "binding" now comes as
  // ILVO_TOKEN_SYMBOL, with 286 in the value only.
  s->config->symbol_2_token = FALSE;
  // With symbol_2_token off, the value may be any pointer; a variable's address shows that it
  // comes back unchanged.
  static int marker;
  ilvo_scanner_scope_add_symbol(s, 0, "fn", &marker);
  set_text(s, "fn binding");
  EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_SYMBOL);
  EXPECT_EQ(s->value.v_symbol, &marker);
  EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_SYMBOL);
  EXPECT_EQ(s->value.v_symbol, ILVO_INT_TO_POINTER(286));
}

// Peeking fills next_token, next_value, next_line and next_position, and leaves token, value and
// line as they were. The following get takes over the peeked token.
TEST(ScannerPeek, PeekLeavesTheCurrentTokenAlone) {
  ScannerPtr s(ilvo_scanner_new(nullptr));
  set_text(s, "first\n  \"two\nlines\" 3\n\n  x4");
  EXPECT_EQ(s->token, ILVO_TOKEN_NONE);
  EXPECT_EQ(ilvo_scanner_peek_next_token(s), ILVO_TOKEN_IDENTIFIER);
  // A second peek returns the same token and does not read on.
  EXPECT_EQ(ilvo_scanner_peek_next_token(s), ILVO_TOKEN_IDENTIFIER);
  EXPECT_EQ(s->next_line, 1u);
  EXPECT_EQ(s->next_position, 1u);
  EXPECT_EQ(ilvo_scanner_cur_token(s), ILVO_TOKEN_NONE);

  EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_IDENTIFIER);
  EXPECT_STREQ(ilvo_scanner_cur_value(s).v_identifier, "first");
  // ILVO_TOKEN_NONE here means that nothing is waiting, so the next call has to scan again.
  EXPECT_EQ(s->next_token, ILVO_TOKEN_NONE);

  EXPECT_EQ(ilvo_scanner_peek_next_token(s), ILVO_TOKEN_STRING);
  // The identifier must survive the scan of the string behind it, so the current and the peeked
  // value cannot share one buffer.
  EXPECT_STREQ(s->value.v_identifier, "first");
  EXPECT_STREQ(s->next_value.v_string, "two\nlines");
  EXPECT_EQ(ilvo_scanner_cur_line(s), 1u);

  struct Expect {
    IlvoTokenType token;
    ilvouint line, position;
  } rest[] = {{ILVO_TOKEN_STRING, 2, 3},
              {ILVO_TOKEN_INT, 3, 8},
              {ILVO_TOKEN_IDENTIFIER, 5, 3},
              {ILVO_TOKEN_EOF, 5, 5},
              {ILVO_TOKEN_EOF, 5, 5}};
  for (const Expect &e : rest) {
    EXPECT_EQ(ilvo_scanner_get_next_token(s), e.token);
    EXPECT_EQ(ilvo_scanner_cur_line(s), e.line);
    EXPECT_EQ(ilvo_scanner_cur_position(s), e.position);
  }
  EXPECT_TRUE(ilvo_scanner_eof(s));
  EXPECT_EQ(ilvo_scanner_peek_next_token(s), ILVO_TOKEN_EOF);

  // New input starts over and forgets a peeked token.
  set_text(s, "a b");
  // This leaves 'a' waiting, so the replacement of the input below has something to forget.
  EXPECT_EQ(ilvo_scanner_peek_next_token(s), IlvoTokenType('a'));
  set_text(s, "zz");
  EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_IDENTIFIER);
  EXPECT_STREQ(s->value.v_identifier, "zz");
  EXPECT_EQ(s->line, 1u);
  // All bytes have been read, but the current token is "zz"; the end counts as reached only once
  // the EOF token itself has been read.
  EXPECT_FALSE(ilvo_scanner_eof(s));
}

// One record of the descriptor input; a scanner reading it back checks
// every token.
std::string record(int i) {
  // For 7 the line is "entry 7 \"q\"" 7 name_7 1.5 followed by a comment: a string with escaped
  // quotes, an integer, an identifier, a float and something to skip. It holds exactly one
  // newline.
  return "\"entry " + std::to_string(i) + " \\\"q\\\"\" " + std::to_string(i) + " name_" +
         std::to_string(i) + " 1.5 # trailing comment\n";
}

// Expects n records, then long_ident, then the end. A failed ASSERT returns from this helper only,
// so the calling test still gets to its cleanup.
void expect_records(IlvoScanner *s, int n, const std::string &long_ident) {
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_STRING) << "record " << i;
    ASSERT_EQ(std::string(s->value.v_string), "entry " + std::to_string(i) + " \"q\"");
    ASSERT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_INT);
    ASSERT_EQ(s->value.v_int, ilvoulong(i));
    ASSERT_EQ(s->line, ilvouint(i + 1));
    ASSERT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_IDENTIFIER);
    ASSERT_EQ(std::string(s->value.v_identifier), "name_" + std::to_string(i));
    ASSERT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_FLOAT);
  }
  // No newline follows this word, so the end of the input has to finish it.
  ASSERT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_IDENTIFIER);
  EXPECT_EQ(s->value.v_identifier, long_ident);
  EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_EOF);
}

// Owns both ends of a pipe. Whoever closes the write end early must then set fds[1] to -1, or the
// destructor closes that number a second time, by when it may belong to another file.
struct Pipe {
  int fds[2];
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
};

// Writes the data in pieces of chunk bytes, the last one shorter: 200 bytes in chunks of 97 go out
// as 97, 97 and 6. With pause set it sleeps after each piece, so that the reader catches up and
// has to wait.
void write_all(int fd, const std::string &data, size_t chunk, bool pause) {
  for (size_t off = 0; off < data.size(); off += chunk) {
    size_t n = std::min(chunk, data.size() - off);
    ASSERT_EQ(write(fd, data.data() + off, n), ssize_t(n));
    if (pause) usleep(200);
  }
}

TEST(ScannerInput, LargeInputThroughAPipe) {
  const int n = 20000;
  std::string data, long_ident(50000, 'k');
  // The records come to over a megabyte, more than a pipe usually holds. The writing therefore
  // needs its own thread; writing it all before the first read would block for good.
  for (int i = 0; i < n; ++i) data += record(i);
  data += long_ident;

  Pipe p;
  std::thread writer([&] {
    // The chunk length is no multiple of a record's length, so the pieces end at shifting places,
    // often inside a token.
    write_all(p.fds[1], data, 4093, false);
    // A reader sees the end only when the write end is closed; without this the last read would
    // wait for ever.
    close(p.fds[1]);
  });
  ScannerPtr s(ilvo_scanner_new(nullptr));
  ilvo_scanner_input_file(s, p.fds[0]);
  expect_records(s, n, long_ident);
  // The writer uses fds[1] until it finishes, so the join has to come before the mark below.
  writer.join();
  p.fds[1] = -1;
}

TEST(ScannerInput, InterruptedReadsAreRepeated) {
  struct sigaction sa {}, old {};
  // An empty handler is needed: the default action of SIGALRM ends the process, and an ignored
  // signal would not interrupt a read.
  sa.sa_handler = [](int) {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: reads fail with EINTR
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);

  const int n = 300;
  std::string data;
  for (int i = 0; i < n; ++i) data += record(i);
  data += "end";

  // Only the reading thread takes the timer's signals.
  sigset_t alarm_set, saved;
  sigemptyset(&alarm_set);
  sigaddset(&alarm_set, SIGALRM);
  // A new thread inherits the signal mask, so the signal is blocked before the writer starts and
  // unblocked in this thread afterwards. The writer's own calls are then never interrupted.
  pthread_sigmask(SIG_BLOCK, &alarm_set, &saved);
  Pipe p;
  std::thread writer([&] {
    // Some 160 pieces with a pause of at least 200 microseconds each make more than 30
    // milliseconds, enough for many timer ticks while the reader waits.
    write_all(p.fds[1], data, 97, true);
    close(p.fds[1]);
  });
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  // The values are seconds and microseconds: the first signal after one millisecond, then one each
  // millisecond.
  itimerval every_ms{{0, 1000}, {0, 1000}}, off{};
  setitimer(ITIMER_REAL, &every_ms, nullptr);

  ScannerPtr s(ilvo_scanner_new(nullptr));
  ilvo_scanner_input_file(s, p.fds[0]);
  expect_records(s, n, "end");

  // The timer stops before the old action returns; a late tick under the default action would end
  // the process.
  setitimer(ITIMER_REAL, &off, nullptr);
  writer.join();
  p.fds[1] = -1;
  sigaction(SIGALRM, &old, nullptr);
}

TEST(ScannerInput, RegularFileAndStatMode) {
  // mkstemp fills in the X characters, so path must be writable, and it names the real file
  // afterwards.
  char path[] = "/tmp/ilvo_scanner_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string text = "(menu-path \"<main>/Edit\" \"\")";
  ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  // After the write the file offset is at the end; without going back the scanner would see empty
  // input.
  lseek(fd, 0, SEEK_SET);

  EXPECT_TRUE(S_ISREG(ilvo_scanner_stat_mode(path)));
  EXPECT_TRUE(S_ISDIR(ilvo_scanner_stat_mode("/tmp")));
  // 0 stands for no answer, both for a missing file and for a null path. It has no file type bits,
  // so S_ISREG and S_ISDIR are false for it.
  EXPECT_EQ(ilvo_scanner_stat_mode("/nonexistent/file"), 0u);
  EXPECT_EQ(ilvo_scanner_stat_mode(nullptr), 0u);

  ScannerPtr s(make_scanner(Kind::Accel));
  ilvo_scanner_input_file(s, fd);
  EXPECT_EQ(stream(s, text.size()), "'(' SYM(7) STR(<main>/Edit) STR() ')' EOF");
  // The descriptor stays with the test, which closes it once the scanner has read to the end.
  close(fd);
  unlink(path);
}

// Collects what a scanner reports, with the flag that tells errors from warnings. The handler is
// static to fit the C function pointer and finds its object through the scanner's user_data, which
// must be set before anything is reported.
struct Messages {
  std::vector<std::pair<std::string, bool>> got;
  static void handler(IlvoScanner *s, ilvochar *message, ilvoboolean is_error) {
    static_cast<Messages *>(s->user_data)->got.emplace_back(message, is_error != 0);
  }
};

TEST(ScannerMessages, UnexpectedTokenWording) {
  // gets is how many tokens are read before the report. The fields from expected to message are
  // passed on to ilvo_scanner_unexp_token, where null leaves that part to the default: a null
  // identifier_spec gives the word "identifier", and a null or empty message adds no " - " part.
  struct Case {
    std::string text;
    int gets;
    int expected;
    const char *identifier_spec, *symbol_name, *message;
    std::string wording;
  } cases[] = {
      {"style", 1, ILVO_TOKEN_STRING, nullptr, nullptr, nullptr,
       "unexpected keyword `style', expected string constant"},
      {"style", 1, ILVO_TOKEN_STRING, nullptr, "override", nullptr,
       "unexpected keyword `override', expected string constant"},
      {":", 1, 285, nullptr, nullptr, "e.g. `style'",
       "unexpected character `:', expected keyword - e.g. `style'"},
      {"", 1, '}', nullptr, nullptr, nullptr, "unexpected end of file, expected character `}'"},
      {"\"abc", 1, ILVO_TOKEN_STRING, nullptr, nullptr, nullptr,
       "unexpected end of file in string constant, expected string constant"},
      {"foo", 1, ILVO_TOKEN_INT, "name", nullptr, nullptr,
       "unexpected name `foo', expected integer"},
      {"1.5", 1, ILVO_TOKEN_NONE, nullptr, nullptr, "", "unexpected number `1.5'"},
      {"42", 1, ILVO_TOKEN_FLOAT, nullptr, nullptr, nullptr,
       "unexpected number `42', expected floating point number"},
      {"\"s\"", 1, '{', nullptr, nullptr, nullptr,
       "unexpected string constant \"s\", expected character `{'"},
      {"\r", 1, ILVO_TOKEN_IDENTIFIER, nullptr, nullptr, nullptr,
       "unexpected character `\\015', expected identifier"},
      {"x 0x", 2, ILVO_TOKEN_INT, nullptr, nullptr, nullptr,
       "unexpected non-digit in number constant, expected integer"},
      {"99999999999999999999", 1, ILVO_TOKEN_INT, nullptr, nullptr, nullptr,
       "unexpected out-of-range number, expected integer"},
      {"x", 0, ILVO_TOKEN_SYMBOL, nullptr, nullptr, nullptr,
       "unexpected nothing, expected keyword"},
  };
  for (const Case &c : cases) {
    ScannerPtr s(make_scanner(Kind::Rc));
    Messages m;
    s->user_data = &m;
    s->msg_handler = Messages::handler;
    set_text(s, c.text);
    // Zero reads leave the token at ILVO_TOKEN_NONE, which is worded "nothing". "x 0x" needs two,
    // so that the bad number is the current token.
    for (int i = 0; i < c.gets; ++i) ilvo_scanner_get_next_token(s);
    ilvo_scanner_unexp_token(s, IlvoTokenType(c.expected), c.identifier_spec, "keyword",
                             c.symbol_name, c.message, TRUE);
    // Exactly one message means that scanning a bad token reports nothing by itself; only the
    // explicit call does.
    ASSERT_EQ(m.got.size(), 1u) << c.text;
    EXPECT_EQ(m.got[0].first, c.wording);
    EXPECT_TRUE(m.got[0].second);
    EXPECT_EQ(s->parse_errors, 1u);
  }
}

TEST(ScannerMessages, DefaultHandlerWarnsWithInputNameAndLine) {
  ruxtest::LogCapture log;
  ScannerPtr s(make_scanner(Kind::Rc));
  s->input_name = "test.rc";
  set_text(s, "\n:");
  ilvo_scanner_get_next_token(s);
  ilvo_scanner_unexp_token(s, IlvoTokenType(285), nullptr, "keyword", nullptr, "e.g. `style'",
                           TRUE);
  ilvo_scanner_warn(s, "careful %d", 7);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                      "test.rc:2: error: unexpected character `:', expected keyword - e.g. "
                      "`style'"))
      << log.dump();
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "test.rc:2: warning: careful 7")) << log.dump();
  // The warning is logged but not counted; parse_errors counts errors only.
  EXPECT_EQ(s->parse_errors, 1u);

  // Without a name the message says "<input>" instead.
  s->input_name = nullptr;
  ilvo_scanner_error(s, "%s", "plain");
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "<input>:2: error: plain")) << log.dump();
  EXPECT_EQ(s->parse_errors, 2u);

  // With no handler nothing is printed, yet the error still counts. The log is cleared first
  // because the earlier warnings are in it.
  s->msg_handler = nullptr;
  log.clear();
  ilvo_scanner_error(s, "silent");
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u);
  EXPECT_EQ(s->parse_errors, 3u);
}

TEST(ScannerMessages, PreconditionsAreChecked) {
  ruxtest::LogCapture log;
  // Returning EOF for a null scanner means that a loop reading up to the end still stops.
  EXPECT_EQ(ilvo_scanner_get_next_token(nullptr), ILVO_TOKEN_EOF);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `scanner != NULL' failed"));
  ScannerPtr s(ilvo_scanner_new(nullptr));
  ilvo_scanner_input_text(s, nullptr, 5);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `text != NULL || text_len == 0' failed"));
  // Null with length 0 is valid and means empty input; only null with a length is refused.
  ilvo_scanner_input_text(s, nullptr, 0);
  EXPECT_EQ(ilvo_scanner_get_next_token(s), ILVO_TOKEN_EOF);
}

// Random bytes under random configurations: every input ends in EOF within
// one token per byte, and reporting any token works.
TEST(ScannerFuzz, RandomBytesNeverCrashOrHang) {
  // The fixed seed makes each run use the same inputs, so a failing round can be repeated.
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Drops the low 16 bits, which vary least in this kind of generator, and returns 0 to 32767.
    return (seed >> 16) & 0x7fff;
  };
  // Characters that start, join or end tokens. Random bytes alone would seldom form a number,
  // string or comment.
  const char interesting[] = "\"'\\0123456789.eExXbB$/*#;\n\t -+_(){}[]=,aZ";
  for (int round = 0; round < 3000; ++round) {
    IlvoScannerConfig c = rc_config();
    // One draw has 15 bits and 22 are used below, so two draws are joined.
    unsigned bits = next() | (next() << 15);
    c.scan_comment_multi = bits & 1, c.skip_comment_multi = bits >> 1 & 1;
    c.skip_comment_single = bits >> 2 & 1, c.case_sensitive = bits >> 3 & 1;
    c.scan_identifier = bits >> 4 & 1, c.scan_identifier_1char = bits >> 5 & 1;
    c.scan_identifier_NULL = bits >> 6 & 1, c.scan_symbols = bits >> 7 & 1;
    c.scan_binary = bits >> 8 & 1, c.scan_octal = bits >> 9 & 1, c.scan_float = bits >> 10 & 1;
    c.scan_hex = bits >> 11 & 1, c.scan_hex_dollar = bits >> 12 & 1;
    c.scan_string_sq = bits >> 13 & 1, c.scan_string_dq = bits >> 14 & 1;
    c.numbers_2_int = bits >> 15 & 1, c.int_2_float = bits >> 16 & 1;
    c.identifier_2_string = bits >> 17 & 1, c.char_2_token = bits >> 18 & 1;
    c.symbol_2_token = bits >> 19 & 1, c.scope_0_fallback = bits >> 20 & 1;
    if (bits >> 21 & 1) c.cpair_comment_single = ";";
    ScannerPtr s(ilvo_scanner_new(&c));
    // Without this, the reports below would flood the log.
    s->msg_handler = nullptr;
    ilvo_scanner_scope_add_symbol(s, 0, "style", ILVO_INT_TO_POINTER(285));
    ilvo_scanner_scope_add_symbol(s, 0, "a1", ILVO_INT_TO_POINTER(300));

    // Up to 299 bytes; an empty text is possible too.
    std::string text(next() % 300, '\0');
    // About two bytes in three come from the list, without its terminator; the rest may be
    // anything, zero included.
    for (char &ch : text)
      ch = next() % 3 ? interesting[next() % (sizeof interesting - 1)] : char(next() & 0xff);
    set_text(s, text);
    size_t tokens = 0;
    // The count stops a scanner that never ends, and the assertion below then fails because the
    // last token is not EOF.
    while (ilvo_scanner_get_next_token(s) != ILVO_TOKEN_EOF && tokens <= text.size()) {
      ++tokens;
      // Peeking at random mixes both ways of reading; it must not change where the stream ends.
      if (next() % 4 == 0) ilvo_scanner_peek_next_token(s);
      if (next() % 8 == 0)
        ilvo_scanner_unexp_token(s, IlvoTokenType(next() % 300), nullptr, nullptr, nullptr,
                                 "m", next() & 1);
    }
    ASSERT_EQ(s->token, ILVO_TOKEN_EOF) << "round " << round << " did not end";
  }
}

}  // namespace
