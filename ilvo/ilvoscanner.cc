// The lexical scanner.
//
// The public record is the base of a private one that holds copies of the
// configuration's strings, the symbol table, the input and the strings that
// the current and the peeked token own.
//
// Input is a byte buffer with a read index.  A text is copied into it
// whole; a descriptor is read into it block by block, and the consumed
// bytes are dropped before each refill, so the scanner can always look two
// bytes ahead and holds little more than one block of a file.
//
// Scanning a token first skips what the configuration says to skip, then
// decides by the first byte: comment, string, identifier, number or a
// single character.  Every path consumes at least one byte or reports the
// end of input, so no input can make the scanner loop in place.
#include "ilvo/ilvoscanner.h"

#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "ilvo/ilvolog.h"
#include "ilvo/ilvomem.h"
#include "ilvo/ilvostrfuncs.h"

namespace {

// Turns a text or a descriptor's bytes into tokens on demand. get() hands over the token that
// peek() stored, or else calls scan(), which reads through peek_byte() and take_byte() and fills a
// local Token whose fields, with the string it owns, then move into the scanner. Configuration and
// scope are consulted during the scan, so changing them after a peek does not alter the peeked
// token. The exported functions check their arguments and forward to the private Scanner. Messages
// describe the current token and leave through msg_handler.
constexpr size_t kReadBlock = 4096;

// Applies when ilvo_scanner_new gets no template. Hexadecimal and octal numbers are recognised but
// arrive as ILVO_TOKEN_INT because of numbers_2_int. A carriage return is not in the skip set, so
// it comes out as a character token.
const IlvoScannerConfig kDefaultConfig = {
    .cset_skip_characters = " \t\n",
    .cset_identifier_first = ILVO_CSET_a_2_z "_" ILVO_CSET_A_2_Z,
    .cset_identifier_nth = ILVO_CSET_a_2_z "_" ILVO_CSET_A_2_Z ILVO_CSET_DIGITS,
    .cpair_comment_single = "#\n",
    .scan_comment_multi = TRUE,
    .skip_comment_multi = TRUE,
    .skip_comment_single = TRUE,
    .case_sensitive = FALSE,
    .scan_identifier = TRUE,
    .scan_identifier_1char = FALSE,
    .scan_identifier_NULL = FALSE,
    .scan_symbols = TRUE,
    .scan_binary = FALSE,
    .scan_octal = TRUE,
    .scan_float = TRUE,
    .scan_hex = TRUE,
    .scan_hex_dollar = FALSE,
    .scan_string_sq = TRUE,
    .scan_string_dq = TRUE,
    .numbers_2_int = TRUE,
    .int_2_float = FALSE,
    .identifier_2_string = FALSE,
    .char_2_token = TRUE,
    .symbol_2_token = FALSE,
    .scope_0_fallback = FALSE,
};

// The same name may exist in several scopes with different values. The name is stored as
// symbol_key() leaves it, already folded when the scanner ignores case.
struct SymbolKey {
  ilvouint scope;
  std::string name;
  bool operator==(const SymbolKey &o) const { return scope == o.scope && name == o.name; }
};

struct SymbolKeyHash {
  size_t operator()(const SymbolKey &k) const {
    return std::hash<std::string>()(k.name) * 31 + k.scope;
  }
};

// A token as scanned, before it becomes the current or the peeked one.
struct Token {
  // The initial values matter: scan() resets the whole token with Token{}, and a token without a
  // string must leave owned null because the pointer is later passed to ilvo_free.
  IlvoTokenType type = ILVO_TOKEN_NONE;
  IlvoTokenValue value{};
  ilvouint line = 0, position = 0;
  ilvochar *owned = nullptr;  // the string the value points to, if any
  std::string symbol_name;    // the text a symbol was read as
};

// strchr also finds the terminating zero, so without the c > 0 test a zero byte would belong to
// every set. The same test keeps out -1, the end of input; a NULL set holds nothing.
bool in_set(const ilvochar *set, int c) { return c > 0 && set && strchr(set, c); }

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Decides what counts as glued to a number. It is fixed to ASCII and does not follow the
// configured identifier sets.
bool is_word_char(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The value of a digit or letter as a digit of any radix up to 36, -1 for
// other bytes.
int digit_value(int c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// Folds ASCII letters only, whatever the locale, so the same name gives the same key everywhere.
void fold_case(std::string &s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

// Allocates with ilvo_malloc because the scanner releases token strings with ilvo_free. The length
// comes from the std::string, so zero bytes inside are copied too, though a reader of the result
// as a C string stops at the first one.
ilvochar *owned_copy(const std::string &s) {
  auto *p = static_cast<ilvochar *>(ilvo_malloc(s.size() + 1));
  memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

std::string vformat(const ilvochar *format, va_list args) {
  ilvochar *s = ilvo_strdup_vprintf(format, args);
  // A NULL result becomes an empty string, since building a std::string from NULL is undefined.
  std::string out = s ? s : "";
  ilvo_free(s);
  return out;
}

std::string format(const ilvochar *format, ...) ILVO_GNUC_PRINTF(1, 2);
std::string format(const ilvochar *format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformat(format, args);
  va_end(args);
  return out;
}

// Floating-point numbers are written the same way in every locale, so
// they are read in the "C" one.
double parse_c_double(const std::string &text) {
  // Created once, on the first floating-point number, and kept for the life of the process. In a
  // locale with a decimal comma plain strtod would stop at the point and read "1.5" as 1.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

// The line shown is that of the current token, not the place the input has been read to, which may
// be further on after a peek.
void default_msg_handler(IlvoScanner *scanner, ilvochar *message, ilvoboolean is_error) {
  ilvo_warning("%s:%u: %s: %s", scanner->input_name ? scanner->input_name : "<input>",
               scanner->line, is_error ? "error" : "warning", message);
}

struct Number;

// The public record is the base, so a pointer to it can be cast back to Scanner by impl(). Callers
// see the base fields; the rest stays private to the scanner.
struct Scanner : IlvoScanner {
  explicit Scanner(const IlvoScannerConfig &templ);
  ~Scanner();
  // A copy would have its config pointing into the source object and would free the same token
  // strings a second time.
  Scanner(const Scanner &) = delete;
  Scanner &operator=(const Scanner &) = delete;

  void set_input(std::string text, int fd);
  IlvoTokenType get();
  IlvoTokenType peek();

  std::string symbol_key(const ilvochar *name) const;
  ilvopointer *find_symbol(ilvouint scope, const std::string &key);
  ilvopointer *find_symbol_in_current_scope(const std::string &key);

  std::string describe_current(const ilvochar *identifier_spec, const ilvochar *symbol_spec,
                               const ilvochar *symbol_name) const;
  void report(std::string message, bool is_error);

  int peek_byte(size_t ahead = 0);
  int take_byte();
  bool refill();

  void scan(Token &t);
  bool scan_single_comment(Token &t);
  bool scan_multi_comment(Token &t);
  void scan_dq_string(Token &t);
  void scan_sq_string(Token &t);
  void scan_identifier(Token &t, int first);
  bool starts_number(int first);
  void scan_number(Token &t, int first);
  void read_radix_prefix(Number &n, int first);
  void read_integer_digits(Number &n, int first);
  void read_fraction_and_exponent(Number &n, int first);
  void deliver_number(Token &t, const Number &n);
  void deliver_char(Token &t, int c);
  void deliver_string(Token &t, IlvoTokenType type, const std::string &s);

  IlvoScannerConfig own_config;
  // Storage behind the string pointers in own_config. These strings must not be changed or moved
  // while own_config points into them.
  std::string skip_chars, identifier_first, identifier_nth, comment_pair;
  std::unordered_map<SymbolKey, ilvopointer, SymbolKeyHash> symbols;

  // Bytes before input_pos are consumed; those from input_pos on are read but not yet taken.
  // refill() erases the consumed ones, so an index into this buffer does not survive a call to
  // peek_byte() or take_byte().
  std::string input;
  size_t input_pos = 0;
  int input_fd = -1;  // -1 for a text, and once the descriptor is used up
  ilvouint input_line = 1, input_column = 1;  // where the next byte is

  // The string that value points to, or null. A string obtained from the current token is
  // therefore valid until the next get() or a new input.
  ilvochar *cur_owned = nullptr;
  std::string cur_symbol;
  // Tells whether the next_ fields hold a token. next_token cannot serve for this by itself, as it
  // is also reset to ILVO_TOKEN_NONE when there is nothing peeked.
  bool has_peeked = false;
  ilvochar *next_owned = nullptr;
  std::string next_symbol;
};

// NULL stays NULL rather than becoming an empty string, so an unset comment pair or character set
// remains recognisable as unset.
const ilvochar *keep_copy(std::string &store, const ilvochar *s) {
  if (!s) return nullptr;
  store = s;
  return store.c_str();
}

// own_config starts as a plain copy whose pointers still lead to the template's strings; the four
// assignments redirect them to the scanner's own copies. After that the caller may release the
// template and its strings.
Scanner::Scanner(const IlvoScannerConfig &templ) : IlvoScanner{}, own_config(templ) {
  own_config.cset_skip_characters = keep_copy(skip_chars, templ.cset_skip_characters);
  own_config.cset_identifier_first = keep_copy(identifier_first, templ.cset_identifier_first);
  own_config.cset_identifier_nth = keep_copy(identifier_nth, templ.cset_identifier_nth);
  own_config.cpair_comment_single = keep_copy(comment_pair, templ.cpair_comment_single);
  config = &own_config;
  max_parse_errors = 1;
  // No input is set yet, and input_fd is -1, so asking for a token now gives ILVO_TOKEN_EOF.
  token = next_token = ILVO_TOKEN_NONE;
  line = 1;
  msg_handler = default_msg_handler;
}

// Releases the strings of both token slots. An input descriptor is not closed; it remains the
// caller's.
Scanner::~Scanner() {
  ilvo_free(cur_owned);
  ilvo_free(next_owned);
}

void Scanner::set_input(std::string text, int fd) {
  input = std::move(text);
  input_pos = 0;
  input_fd = fd;
  input_line = input_column = 1;
  ilvo_free(cur_owned);
  ilvo_free(next_owned);
  cur_owned = next_owned = nullptr;
  cur_symbol.clear();
  next_symbol.clear();
  has_peeked = false;
  token = next_token = ILVO_TOKEN_NONE;
  value = next_value = IlvoTokenValue{};
  line = 1;
  position = 0;
}

// --- Input ---------------------------------------------------------------

bool Scanner::refill() {
  if (input_fd < 0) return false;
  // Dropping the consumed bytes moves the unread ones to the front, so input_pos must go back to 0
  // with it.
  input.erase(0, input_pos);
  input_pos = 0;
  char block[kReadBlock];
  ssize_t n;
  // A read interrupted by a signal is tried again; otherwise the signal would look like the end of
  // the file.
  do n = read(input_fd, block, sizeof block);
  while (n < 0 && errno == EINTR);
  // A read error ends the input just as the end of the file does. Setting input_fd to -1 makes
  // this final: later calls do not read again.
  if (n <= 0) {
    input_fd = -1;
    return false;
  }
  input.append(block, size_t(n));
  return true;
}

// The byte `ahead` places after the next unread one, -1 past the end.
int Scanner::peek_byte(size_t ahead) {
  // The index is worked out anew each round because refill() changes input_pos. With 4096 bytes
  // buffered, input_pos at 4095 and ahead 1, refill() keeps the one unread byte and appends the
  // next block, and the wanted byte is then at index 1. A loop is needed because a read may bring
  // fewer bytes than asked for.
  while (input_pos + ahead >= input.size() && refill()) {
  }
  // The cast to unsigned char keeps bytes from 128 up positive, so that byte 255 is not mistaken
  // for the -1 that marks the end.
  return input_pos + ahead < input.size() ? static_cast<unsigned char>(input[input_pos + ahead])
                                          : -1;
}

// Consumes one byte and keeps the line and column in step. All consumption must go through here,
// or token positions drift. Columns count bytes: a tab counts as one and a two-byte UTF-8
// character as two.
int Scanner::take_byte() {
  int c = peek_byte();
  if (c < 0) return c;
  ++input_pos;
  if (c == '\n') {
    ++input_line;
    input_column = 1;
  } else {
    ++input_column;
  }
  return c;
}

// --- Tokens --------------------------------------------------------------

void fail(Token &t, IlvoErrorType error) {
  t.type = ILVO_TOKEN_ERROR;
  t.value.v_error = error;
}

void Scanner::deliver_char(Token &t, int c) {
  // The byte is stored in v_char even when the type itself carries it, so '=' can be read either
  // way. A zero byte is always delivered as ILVO_TOKEN_CHAR and never used as a token type.
  t.value.v_char = ilvouchar(c);
  t.type = config->char_2_token && c != 0 ? IlvoTokenType(c) : ILVO_TOKEN_CHAR;
}

void Scanner::deliver_string(Token &t, IlvoTokenType type, const std::string &s) {
  t.type = type;
  // The value and owned share one allocation. Whoever takes the token must take owned with it, as
  // get() and peek() do.
  t.owned = owned_copy(s);
  t.value.v_string = t.owned;
}

void Scanner::scan(Token &t) {
  t = Token{};
  for (;;) {
    int c = peek_byte();
    // Taken again on each round, after blanks and skipped comments, so the position is where the
    // token itself begins. An unfinished string is thus reported at its opening quote.
    t.line = input_line;
    t.position = input_column;
    if (c < 0) {
      t.type = ILVO_TOKEN_EOF;
      return;
    }
    if (in_set(config->cset_skip_characters, c)) {
      take_byte();
      continue;
    }
    if (c == '/' && config->scan_comment_multi && peek_byte(1) == '*') {
      if (scan_multi_comment(t)) return;
      continue;
    }
    const ilvochar *pair = config->cpair_comment_single;
    // The c != 0 test stops a zero byte in the input from matching a pair that is just a
    // terminator.
    if (pair && c == static_cast<unsigned char>(pair[0]) && c != 0) {
      if (scan_single_comment(t)) return;
      continue;
    }
    // From here on the first byte is consumed and passed along as a value. The comment scanners
    // above are called before this because they take their own opening bytes.
    take_byte();
    if (c == '"' && config->scan_string_dq) return scan_dq_string(t);
    if (c == '\'' && config->scan_string_sq) return scan_sq_string(t);
    // Identifiers are tried before numbers, so a digit or '$' placed in the identifier-first set
    // begins an identifier and not a number.
    if (config->scan_identifier && in_set(config->cset_identifier_first, c))
      return scan_identifier(t, c);
    if (starts_number(c)) return scan_number(t, c);
    return deliver_char(t, c);
  }
}

// Both comment scanners answer whether they made a token; a skipped
// comment makes none.  The end of input ends a single-line comment.
bool Scanner::scan_single_comment(Token &t) {
  const ilvochar *pair = config->cpair_comment_single;
  // A pair of one character has its terminator at index 1; the comment then runs to the end of the
  // line.
  int end = pair[1] ? static_cast<unsigned char>(pair[1]) : '\n';
  take_byte();
  std::string text;
  for (int c = take_byte(); c >= 0 && c != end; c = take_byte()) text += char(c);
  // The closing byte has been consumed with the comment, so a newline that ends it makes no token
  // even when newlines are not skipped. The text passed on contains neither delimiter.
  if (config->skip_comment_single) return false;
  deliver_string(t, ILVO_TOKEN_COMMENT_SINGLE, text);
  return true;
}

bool Scanner::scan_multi_comment(Token &t) {
  take_byte();
  take_byte();
  std::string text;
  for (;;) {
    int c = take_byte();
    if (c < 0) {
      // An unfinished comment is an error even when comments are skipped.
      fail(t, ILVO_ERR_UNEXP_EOF_IN_COMMENT);
      return true;
    }
    if (c == '*' && peek_byte() == '/') {
      take_byte();
      break;
    }
    text += char(c);
  }
  if (config->skip_comment_multi) return false;
  deliver_string(t, ILVO_TOKEN_COMMENT_MULTI, text);
  return true;
}

// Takes everything up to the next single quote literally. Backslashes have no meaning here, so a
// single quote cannot occur inside, and newlines are kept.
void Scanner::scan_sq_string(Token &t) {
  std::string text;
  for (;;) {
    int c = take_byte();
    if (c < 0) return fail(t, ILVO_ERR_UNEXP_EOF_IN_STRING);
    if (c == '\'') break;
    text += char(c);
  }
  deliver_string(t, ILVO_TOKEN_STRING, text);
}

void Scanner::scan_dq_string(Token &t) {
  std::string text;
  for (;;) {
    int c = take_byte();
    if (c < 0) return fail(t, ILVO_ERR_UNEXP_EOF_IN_STRING);
    if (c == '"') break;
    if (c != '\\') {
      text += char(c);
      continue;
    }
    c = take_byte();
    switch (c) {
      case -1:
        return fail(t, ILVO_ERR_UNEXP_EOF_IN_STRING);
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case 'b': text += '\b'; break;
      case 'f': text += '\f'; break;
      case '\\':
      case '"': text += char(c); break;
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
        // Up to three octal digits in all, the first already taken. "\101" gives 1, then 8, then
        // 65, the letter A; "\18" stops after the 1 and leaves the 8 as ordinary text.
        int code = c - '0';
        for (int i = 0; i < 2 && peek_byte() >= '0' && peek_byte() <= '7'; ++i)
          code = code * 8 + take_byte() - '0';
        // Three digits can exceed a byte: "\777" is 511 and is cut to 255.
        text += char(code & 0xff);
        break;
      }
      default:
        // An unknown escape keeps its backslash, so "\q" remains two characters.
        text += '\\';
        text += char(c);
    }
  }
  deliver_string(t, ILVO_TOKEN_STRING, text);
}

void Scanner::scan_identifier(Token &t, int first) {
  std::string name(1, char(first));
  while (in_set(config->cset_identifier_nth, peek_byte())) name += char(take_byte());
  // Must fold exactly as symbol_key() does, or names entered in the table would not be found here.
  if (!config->case_sensitive) fold_case(name);

  if (config->scan_symbols) {
    // Symbols come first, so a symbol named "null" or one of a single letter wins over the rules
    // below. The lookup answers a pointer to the stored value, which tells a symbol whose value is
    // NULL from a name that is absent.
    if (ilvopointer *symbol = find_symbol_in_current_scope(name)) {
      // With symbol_2_token the value stored with the symbol is itself the token number, which
      // lets a parser switch on keywords directly.
      t.type = config->symbol_2_token ? IlvoTokenType(ILVO_POINTER_TO_UINT(*symbol))
                                      : ILVO_TOKEN_SYMBOL;
      t.value.v_symbol = *symbol;
      // Kept because the token type may be arbitrary; describe_current() uses a nonempty name to
      // recognise a symbol.
      t.symbol_name = name;
      return;
    }
  }
  // The name has been folded already unless case matters, so the comparison has to use the
  // matching spelling.
  if (config->scan_identifier_NULL && name == (config->case_sensitive ? "NULL" : "null")) {
    t.type = ILVO_TOKEN_IDENTIFIER_NULL;
    t.value.v_identifier = nullptr;
    return;
  }
  // Passes the byte as read, not the folded name: a lone "A" arrives as 'A' even when case is
  // ignored.
  if (name.size() == 1 && !config->scan_identifier_1char) return deliver_char(t, first);
  deliver_string(t, config->identifier_2_string ? ILVO_TOKEN_STRING : ILVO_TOKEN_IDENTIFIER,
                 name);
}

bool Scanner::starts_number(int first) {
  // The first byte is already consumed, so peek_byte() looks at the one after it. ".5" starts a
  // number, while a dot before anything but a digit is a character.
  return is_digit(first) || (first == '.' && config->scan_float && is_digit(peek_byte())) ||
         (first == '$' && config->scan_hex_dollar);
}

// A number being scanned.  The first error found is the one reported.
struct Number {
  int radix = 10;
  bool needs_digit = false;  // after a prefix: "0x", "0b", "$"
  bool is_float = false;
  std::string text;  // the decimal spelling, for floating-point numbers
  ilvoulong value = 0;
  // Remembered, not reported at once, because the digits may turn out to begin a floating-point
  // number, which is read from text and has a far larger range.
  bool overflow = false;
  bool failed = false;
  IlvoErrorType error = ILVO_ERR_UNKNOWN;

  void fail_with(IlvoErrorType e) {
    // Keeps the first error: "08.5" first meets a digit too big for octal and then a fraction, and
    // the digit is what gets reported.
    if (!failed) error = e;
    failed = true;
  }
  void add_digit(int d) {
    // The builtins store the wrapped result and answer whether it wrapped. The flag is only ever
    // added to, so a later digit cannot clear it. For "0x1F" the value goes 1, then 1 * 16 + 15 =
    // 31.
    overflow |= __builtin_mul_overflow(value, ilvoulong(radix), &value);
    overflow |= __builtin_add_overflow(value, ilvoulong(d), &value);
  }
};

// Numbers: an optional radix prefix, digits, and for decimal numbers an
// optional fraction and exponent.  The rest of a bad number (letters,
// digits and dots glued to it) is consumed with it, so that the next token
// starts after it.
void Scanner::scan_number(Token &t, int first) {
  Number n;
  read_radix_prefix(n, first);
  if (first == '.') {
    n.is_float = true;
    // A leading dot is spelled with a zero before it, so ".5" is converted from "0.5".
    n.text = "0";
  } else {
    read_integer_digits(n, first);
  }
  if (config->scan_float) read_fraction_and_exponent(n, first);
  // Catches what the digit loops refused, such as the 'x' in "12x3", or the 'b' in "0b1" while
  // binary numbers are off.
  if (is_word_char(peek_byte())) n.fail_with(ILVO_ERR_NON_DIGIT_IN_CONST);
  if (n.failed) {
    while (is_word_char(peek_byte()) || peek_byte() == '.') take_byte();
    return fail(t, n.error);
  }
  deliver_number(t, n);
}

void Scanner::read_radix_prefix(Number &n, int first) {
  // '$' is itself the whole prefix, so nothing more is consumed, unlike the two-byte prefixes
  // below.
  if (first == '$') {
    n.radix = 16;
    n.needs_digit = true;
    return;
  }
  if (first != '0') return;
  int next = peek_byte();
  if (config->scan_hex && (next == 'x' || next == 'X')) {
    n.radix = 16;
    n.needs_digit = true;
  } else if (config->scan_binary && (next == 'b' || next == 'B')) {
    n.radix = 2;
    n.needs_digit = true;
  } else if (config->scan_octal && is_digit(next)) {
    // The leading zero of an octal number counts as a digit, so no digit is demanded and nothing
    // is taken. A lone "0" and "0.5" stay decimal because no digit follows the zero.
    n.radix = 8;
  }
  // Takes the 'x' or 'b'; the digits start after it.
  if (n.needs_digit) take_byte();
}

// Digits too big for the radix ("08") still belong to the number.
void Scanner::read_integer_digits(Number &n, int first) {
  // Letters are accepted only for hexadecimal, which keeps the 'e' of "1e5" for the exponent,
  // while in "0x1e5" it is the digit 14.
  int accepted = n.radix == 16 ? 16 : 10;
  int n_digits = 0;
  if (!n.needs_digit) {
    n.add_digit(first - '0');
    n.text += char(first);
    ++n_digits;
  }
  for (int d = digit_value(peek_byte()); d >= 0 && d < accepted; d = digit_value(peek_byte())) {
    n.text += char(take_byte());
    if (d >= n.radix) n.fail_with(ILVO_ERR_DIGIT_RADIX);
    n.add_digit(d);
    ++n_digits;
  }
  // Reached with nothing after a prefix, as in "0x" or a lone '$'.
  if (n_digits == 0) n.fail_with(ILVO_ERR_NON_DIGIT_IN_CONST);
}

void Scanner::read_fraction_and_exponent(Number &n, int first) {
  if (n.is_float || peek_byte() == '.') {
    if (n.radix != 10) {
      n.fail_with(ILVO_ERR_FLOAT_RADIX);
      return;
    }
    n.is_float = true;
    // When the number began with the dot, scan() has consumed it already. "1." is accepted, since
    // no digit is required after the point.
    if (first != '.') take_byte();
    n.text += '.';
    while (is_digit(peek_byte())) n.text += char(take_byte());
  }
  int next = peek_byte();
  if (n.radix == 10 && (next == 'e' || next == 'E')) {
    n.is_float = true;
    n.text += char(take_byte());
    next = peek_byte();
    if (next == '+' || next == '-') n.text += char(take_byte());
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" fail.
    if (!is_digit(peek_byte())) n.fail_with(ILVO_ERR_FLOAT_MALFORMED);
    while (is_digit(peek_byte())) n.text += char(take_byte());
  }
  // A second point, as in "1.2.3", spoils the number; scan_number() then takes the remainder
  // along.
  if (n.is_float && peek_byte() == '.') n.fail_with(ILVO_ERR_FLOAT_MALFORMED);
}

// Called only for numbers without a recorded error. "1.5e3" was gathered as text and converts to
// 1500; integers use the value built up digit by digit.
void Scanner::deliver_number(Token &t, const Number &n) {
  if (n.is_float) {
    double v = parse_c_double(n.text);
    // Only numbers too large become an error. Ones too small come out as zero or close to it.
    if (std::isinf(v)) return fail(t, ILVO_ERR_NUMBER_OVERFLOW);
    t.type = ILVO_TOKEN_FLOAT;
    t.value.v_float = v;
    return;
  }
  if (n.overflow) return fail(t, ILVO_ERR_NUMBER_OVERFLOW);
  switch (n.radix) {
    case 2: t.type = ILVO_TOKEN_BINARY; break;
    case 8: t.type = ILVO_TOKEN_OCTAL; break;
    case 16: t.type = ILVO_TOKEN_HEX; break;
    default: t.type = ILVO_TOKEN_INT;
  }
  t.value.v_int = n.value;
  // The order of these two steps counts: with both options on, "0x10" becomes an integer and then
  // the float 16. With int_2_float alone it stays ILVO_TOKEN_HEX, and only decimal numbers turn
  // into floats.
  if (config->numbers_2_int) t.type = ILVO_TOKEN_INT;
  if (config->int_2_float && t.type == ILVO_TOKEN_INT) {
    t.type = ILVO_TOKEN_FLOAT;
    t.value.v_float = double(n.value);
  }
}

IlvoTokenType Scanner::get() {
  // The previous token's string goes first, so callers must have copied what they want to keep.
  ilvo_free(cur_owned);
  if (has_peeked) {
    token = next_token;
    value = next_value;
    line = next_line;
    position = next_position;
    // Ownership moves without a copy, so a string pointer obtained from the peeked token is still
    // good once that token is current. next_owned must be cleared, or the string would be freed
    // twice.
    cur_owned = next_owned;
    cur_symbol = std::move(next_symbol);
    next_owned = nullptr;
    next_symbol.clear();
    next_token = ILVO_TOKEN_NONE;
    next_value = IlvoTokenValue{};
    has_peeked = false;
    return token;
  }
  Token t;
  scan(t);
  token = t.type;
  value = t.value;
  line = t.line;
  position = t.position;
  cur_owned = t.owned;
  cur_symbol = std::move(t.symbol_name);
  return token;
}

IlvoTokenType Scanner::peek() {
  // Peeking again answers the same token and reads nothing; there is one slot, so the lookahead is
  // a single token.
  if (has_peeked) return next_token;
  Token t;
  // The current token's fields and string are left alone, so they may still be used after a peek.
  scan(t);
  next_token = t.type;
  next_value = t.value;
  next_line = t.line;
  next_position = t.position;
  next_owned = t.owned;
  next_symbol = std::move(t.symbol_name);
  has_peeked = true;
  return next_token;
}

// --- Symbols -------------------------------------------------------------

std::string Scanner::symbol_key(const ilvochar *name) const {
  std::string key = name;
  // Entering, removing and looking up symbols all pass through this folding. Changing
  // case_sensitive while symbols exist would leave the old keys in their former spelling.
  if (!config->case_sensitive) fold_case(key);
  return key;
}

// The pointer leads into the table and holds until that symbol is removed; adding others does not
// move it.
ilvopointer *Scanner::find_symbol(ilvouint scope, const std::string &key) {
  auto it = symbols.find(SymbolKey{scope, key});
  return it == symbols.end() ? nullptr : &it->second;
}

ilvopointer *Scanner::find_symbol_in_current_scope(const std::string &key) {
  ilvopointer *found = find_symbol(scope_id, key);
  // The current scope hides scope 0. The fallback happens only when the option is on and the
  // current scope is not already 0.
  if (!found && scope_id != 0 && config->scope_0_fallback) found = find_symbol(0, key);
  return found;
}

// --- Messages ------------------------------------------------------------

std::string quoted_char(int c) {
  // Printable ASCII is shown as itself; others as three octal digits, so a newline reads `\012'.
  if (c >= 32 && c < 127) return format("`%c'", c);
  return format("`\\%03o'", c & 0xff);
}

const ilvochar *error_text(ilvouint error) {
  switch (error) {
    case ILVO_ERR_UNEXP_EOF: return "end of file";
    case ILVO_ERR_UNEXP_EOF_IN_STRING: return "end of file in string constant";
    case ILVO_ERR_UNEXP_EOF_IN_COMMENT: return "end of file in comment";
    case ILVO_ERR_NON_DIGIT_IN_CONST: return "non-digit in number constant";
    case ILVO_ERR_DIGIT_RADIX: return "digit beyond the number's radix";
    case ILVO_ERR_FLOAT_RADIX: return "fraction in a non-decimal number";
    case ILVO_ERR_FLOAT_MALFORMED: return "malformed floating point number";
    case ILVO_ERR_NUMBER_OVERFLOW: return "out-of-range number";
    default: return "invalid input";
  }
}

std::string Scanner::describe_current(const ilvochar *identifier_spec,
                                      const ilvochar *symbol_spec,
                                      const ilvochar *symbol_name) const {
  // A symbol may be delivered under any token number, so it is told by
  // what it was read from, not by its number.
  if (!cur_symbol.empty() || token >= ILVO_TOKEN_LAST) {
    const ilvochar *name = symbol_name ? symbol_name
                           : cur_symbol.empty() ? nullptr
                                                : cur_symbol.c_str();
    // An explicit symbol_name takes precedence over the name read from the input. With neither,
    // the general term stands alone.
    return name ? format("%s `%s'", symbol_spec, name) : std::string(symbol_spec);
  }
  // Tested before the character range below, so the end of input is never described as a
  // character.
  if (token == ILVO_TOKEN_EOF) return "end of file";
  if (token < ILVO_TOKEN_NONE) return "character " + quoted_char(token);
  const ilvochar *text = cur_owned ? cur_owned : "";
  switch (token) {
    case ILVO_TOKEN_CHAR: return "character " + quoted_char(value.v_char);
    case ILVO_TOKEN_ERROR: return error_text(value.v_error);
    case ILVO_TOKEN_BINARY:
    case ILVO_TOKEN_OCTAL:
    case ILVO_TOKEN_INT:
    // Numbers print in decimal whatever their radix: 0x1F is shown as 31 when delivered as an
    // integer type.
    case ILVO_TOKEN_HEX: return format("number `%lu'", value.v_int);
    case ILVO_TOKEN_FLOAT: return format("number `%g'", value.v_float);
    case ILVO_TOKEN_STRING: return format("string constant \"%s\"", text);
    case ILVO_TOKEN_IDENTIFIER: return format("%s `%s'", identifier_spec, text);
    case ILVO_TOKEN_IDENTIFIER_NULL: return format("%s `NULL'", identifier_spec);
    case ILVO_TOKEN_COMMENT_SINGLE:
    case ILVO_TOKEN_COMMENT_MULTI: return "comment";
    default: return "nothing";
  }
}

// The description of an expected token; empty when nothing is expected.
std::string describe_expected(IlvoTokenType expected, const ilvochar *identifier_spec,
                              const ilvochar *symbol_spec) {
  if (expected >= ILVO_TOKEN_LAST) return symbol_spec;
  if (expected == ILVO_TOKEN_EOF) return "end of file";
  if (expected < ILVO_TOKEN_NONE) return "character " + quoted_char(expected);
  switch (expected) {
    case ILVO_TOKEN_CHAR: return "character";
    case ILVO_TOKEN_BINARY: return "binary number";
    case ILVO_TOKEN_OCTAL: return "octal number";
    case ILVO_TOKEN_INT: return "integer";
    case ILVO_TOKEN_HEX: return "hexadecimal number";
    case ILVO_TOKEN_FLOAT: return "floating point number";
    case ILVO_TOKEN_STRING: return "string constant";
    case ILVO_TOKEN_SYMBOL: return symbol_spec;
    case ILVO_TOKEN_IDENTIFIER: return identifier_spec;
    case ILVO_TOKEN_IDENTIFIER_NULL: return format("%s `NULL'", identifier_spec);
    case ILVO_TOKEN_COMMENT_SINGLE:
    case ILVO_TOKEN_COMMENT_MULTI: return "comment";
    default: return "";
  }
}

void Scanner::report(std::string message, bool is_error) {
  // Counted before the handler runs, so a handler that reads parse_errors sees this error
  // included. Warnings are not counted, and errors count even without a handler.
  if (is_error) ++parse_errors;
  // The handler may write to the message but must not keep the pointer, since the string ends with
  // this call.
  if (msg_handler) msg_handler(this, message.data(), is_error);
}

// Valid only for scanners made by ilvo_scanner_new, which really are Scanner objects.
Scanner *impl(IlvoScanner *scanner) { return static_cast<Scanner *>(scanner); }

void report_formatted(IlvoScanner *scanner, bool is_error, const ilvochar *format,
                      va_list args) {
  impl(scanner)->report(vformat(format, args), is_error);
}

}  // namespace

IlvoScanner *ilvo_scanner_new(const IlvoScannerConfig *config_templ) {
  return new Scanner(config_templ ? *config_templ : kDefaultConfig);
}

void ilvo_scanner_destroy(IlvoScanner *scanner) {
  ilvo_return_if_fail(scanner != NULL);
  // Deleted as the private type, so that its strings and symbol table are released along with the
  // record.
  delete impl(scanner);
}

void ilvo_scanner_input_file(IlvoScanner *scanner, ilvoint input_fd) {
  ilvo_return_if_fail(scanner != NULL);
  ilvo_return_if_fail(input_fd >= 0);
  // Nothing is read until the first token is requested. Reading goes by blocks, so the
  // descriptor's offset may lie beyond the last token delivered, and the descriptor must stay open
  // while scanning.
  impl(scanner)->set_input(std::string(), input_fd);
}

void ilvo_scanner_input_text(IlvoScanner *scanner, const ilvochar *text, ilvouint text_len) {
  ilvo_return_if_fail(scanner != NULL);
  ilvo_return_if_fail(text != NULL || text_len == 0);
  // The text is copied by length: it needs no terminator, may contain zero bytes, and can be
  // released by the caller right away.
  impl(scanner)->set_input(text ? std::string(text, text_len) : std::string(), -1);
}

IlvoTokenType ilvo_scanner_get_next_token(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, ILVO_TOKEN_EOF);
  return impl(scanner)->get();
}

IlvoTokenType ilvo_scanner_peek_next_token(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, ILVO_TOKEN_EOF);
  return impl(scanner)->peek();
}

IlvoTokenType ilvo_scanner_cur_token(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, ILVO_TOKEN_EOF);
  return scanner->token;
}

IlvoTokenValue ilvo_scanner_cur_value(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, IlvoTokenValue{});
  return scanner->value;
}

ilvouint ilvo_scanner_cur_line(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, 0);
  return scanner->line;
}

ilvouint ilvo_scanner_cur_position(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, 0);
  return scanner->position;
}

ilvoboolean ilvo_scanner_eof(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, TRUE);
  // An error token counts as the end too, so a loop on this function stops at the first bad token.
  // It looks at the current token, not a peeked one, and is FALSE before the first token is read.
  return scanner->token == ILVO_TOKEN_EOF || scanner->token == ILVO_TOKEN_ERROR;
}

ilvouint ilvo_scanner_set_scope(IlvoScanner *scanner, ilvouint scope_id) {
  ilvo_return_val_if_fail(scanner != NULL, 0);
  // Answering the old scope lets a caller restore it after a nested section. Switch before
  // peeking: an identifier already peeked was looked up in the old scope.
  ilvouint old = scanner->scope_id;
  scanner->scope_id = scope_id;
  return old;
}

void ilvo_scanner_scope_add_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                   const ilvochar *symbol, ilvopointer value) {
  ilvo_return_if_fail(scanner != NULL);
  ilvo_return_if_fail(symbol != NULL);
  Scanner *s = impl(scanner);
  // Adding a name that the scope already has replaces its value. The name is copied, the value is
  // stored as the bare pointer.
  s->symbols[SymbolKey{scope_id, s->symbol_key(symbol)}] = value;
}

void ilvo_scanner_scope_remove_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                      const ilvochar *symbol) {
  ilvo_return_if_fail(scanner != NULL);
  ilvo_return_if_fail(symbol != NULL);
  Scanner *s = impl(scanner);
  s->symbols.erase(SymbolKey{scope_id, s->symbol_key(symbol)});
}

ilvopointer ilvo_scanner_scope_lookup_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                             const ilvochar *symbol) {
  ilvo_return_val_if_fail(scanner != NULL, NULL);
  if (!symbol) return NULL;
  Scanner *s = impl(scanner);
  ilvopointer *found = s->find_symbol(scope_id, s->symbol_key(symbol));
  // NULL stands both for a missing symbol and for one stored with a NULL value.
  return found ? *found : NULL;
}

ilvopointer ilvo_scanner_lookup_symbol(IlvoScanner *scanner, const ilvochar *symbol) {
  ilvo_return_val_if_fail(scanner != NULL, NULL);
  if (!symbol) return NULL;
  Scanner *s = impl(scanner);
  ilvopointer *found = s->find_symbol_in_current_scope(s->symbol_key(symbol));
  return found ? *found : NULL;
}

// The scope's symbols are copied first, so that func may change the table.
void ilvo_scanner_scope_foreach_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                       IlvoHFunc func, ilvopointer user_data) {
  ilvo_return_if_fail(scanner != NULL);
  ilvo_return_if_fail(func != NULL);
  std::vector<std::pair<std::string, ilvopointer>> scope;
  for (const auto &[key, value] : impl(scanner)->symbols)
    if (key.scope == scope_id) scope.emplace_back(key.name, value);
  // The order is that of the hash table and not to be relied on. The names are temporary copies,
  // so func must copy one it wants to keep, and writing to it leaves the table unchanged.
  for (auto &[name, value] : scope) func(name.data(), value, user_data);
}

void ilvo_scanner_freeze_symbol_table(IlvoScanner *scanner) {
  ilvo_return_if_fail(scanner != NULL);
}

void ilvo_scanner_thaw_symbol_table(IlvoScanner *scanner) {
  ilvo_return_if_fail(scanner != NULL);
}

void ilvo_scanner_unexp_token(IlvoScanner *scanner, IlvoTokenType expected_token,
                              const ilvochar *identifier_spec, const ilvochar *symbol_spec,
                              const ilvochar *symbol_name, const ilvochar *message,
                              ilvoint is_error) {
  ilvo_return_if_fail(scanner != NULL);
  if (!identifier_spec) identifier_spec = "identifier";
  if (!symbol_spec) symbol_spec = "symbol";
  Scanner *s = impl(scanner);
  // With the number 42 current and '=' expected, the text is: unexpected number `42', expected
  // character `='.
  std::string text = "unexpected " + s->describe_current(identifier_spec, symbol_spec, symbol_name);
  std::string expected = describe_expected(expected_token, identifier_spec, symbol_spec);
  if (!expected.empty()) text += ", expected " + expected;
  // Appended as it is, not used as a format, so percent signs in it are harmless.
  if (message && *message) text += std::string(" - ") + message;
  s->report(std::move(text), is_error);
}

void ilvo_scanner_warn(IlvoScanner *scanner, const ilvochar *format, ...) {
  ilvo_return_if_fail(scanner != NULL);
  ilvo_return_if_fail(format != NULL);
  va_list args;
  va_start(args, format);
  report_formatted(scanner, false, format, args);
  va_end(args);
}

void ilvo_scanner_error(IlvoScanner *scanner, const ilvochar *format, ...) {
  ilvo_return_if_fail(scanner != NULL);
  ilvo_return_if_fail(format != NULL);
  va_list args;
  va_start(args, format);
  report_formatted(scanner, true, format, args);
  va_end(args);
}

ilvouint ilvo_scanner_stat_mode(const ilvochar *filename) {
  struct stat st;
  // Answers 0 when the name is NULL or stat fails. Symbolic links are followed, so the mode, with
  // its file type bits, is that of the target.
  if (!filename || stat(filename, &st) != 0) return 0;
  return st.st_mode;
}
