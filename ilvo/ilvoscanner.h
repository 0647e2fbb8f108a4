/* The lexical scanner: turns a file descriptor or a text into tokens.
 *
 * A scanner is configured by an IlvoScannerConfig (which characters are
 * skipped, which start and continue identifiers, which comments, numbers
 * and strings it knows, and how tokens are delivered), and keeps a table of
 * symbols per scope: an identifier found in the table is delivered as a
 * symbol with the value it was added with.
 *
 * Tokens.  Single characters come back as ILVO_TOKEN_CHAR with v_char, or,
 * with char_2_token, as the token numbered by their code.  A NUL byte in
 * the input always comes back as ILVO_TOKEN_CHAR, since its code would
 * read as the end of input.  Numbers, strings, identifiers and comments
 * come back as the ILVO_TOKEN_ kinds below; the scanner never makes
 * negative numbers ("-" is a character).
 *
 * Lexical rules:
 * - Comments: cpair_comment_single holds the character that starts a
 *   single-line comment and the one that ends it (a missing end character
 *   means a newline); the end of input also ends such a comment.  With
 *   scan_comment_multi, C comments from slash-star to star-slash are
 *   recognised (not nested).  skip_comment_single and skip_comment_multi
 *   skip them; otherwise they are delivered as COMMENT_SINGLE and
 *   COMMENT_MULTI with their text (without the delimiters) in v_comment.
 * - Identifiers (scan_identifier): a character of cset_identifier_first,
 *   then any number of cset_identifier_nth.  Without case_sensitive the
 *   letters A-Z of identifiers are lowered, and symbols are found in any
 *   letter case.  In order: a symbol of the current scope (scan_symbols;
 *   scope 0 too with scope_0_fallback) gives SYMBOL (v_symbol, the value);
 *   "NULL" gives IDENTIFIER_NULL (scan_identifier_NULL); an identifier of
 *   one character is a character token unless scan_identifier_1char; the
 *   rest gives IDENTIFIER (v_identifier), or STRING with
 *   identifier_2_string.
 * - Numbers: decimal digits give INT, with scan_float a fraction (".5",
 *   "1.", "1.5") or an exponent ("1e3", "2.5E-2") gives FLOAT; "0x1F"
 *   (scan_hex) and "$1F" (scan_hex_dollar) give HEX, "0b101" (scan_binary)
 *   gives BINARY, "017" (scan_octal) gives OCTAL.  numbers_2_int delivers
 *   BINARY, OCTAL and HEX as INT, and int_2_float then delivers INT as
 *   FLOAT.  Floating-point numbers are read in the "C" notation whatever
 *   the locale.  Integers are unsigned long.
 * - Strings: 'single quotes' take everything up to the next single quote
 *   as it is (scan_string_sq).  "Double quotes" (scan_string_dq) know the
 *   escapes \n \t \r \b \f \\ \" and one to three octal digits (\101);
 *   a backslash before any other character is kept with it.  Strings may
 *   span lines and be of any length.
 *
 * Bad input gives ILVO_TOKEN_ERROR with the kind of error in v_error, and
 * the bad characters are consumed, so scanning goes on after them: end of
 * input inside a string or a C comment, "0x" or "$" without a digit, a
 * number followed straight by a letter (NON_DIGIT_IN_CONST), "08" or
 * "0b12" (DIGIT_RADIX), "0x1.5" (FLOAT_RADIX), "1.2.3" or "1e"
 * (FLOAT_MALFORMED), an integer above ULONG_MAX or a floating-point number
 * beyond the range of a double (NUMBER_OVERFLOW).
 *
 * Positions.  line counts from 1 and position (the column, in bytes) from
 * 1; both are those of the first character of the token, or, for the end
 * of input, of the place after the last character.
 *
 * Values.  Strings in a token value (v_string, v_identifier, v_comment)
 * belong to the scanner and stay valid until the token stops being the
 * current or the peeked one: a peek leaves the current token's value
 * alone.  A peeked token was scanned with the configuration and scope of
 * the moment of the peek.
 *
 * The configuration given to ilvo_scanner_new is copied, its strings too,
 * into scanner->config, which may be changed between tokens (for instance
 * scan_symbols switched off for a while).  A string pointer stored into it
 * later is used as it is and must outlive the scanner.  The letter case of
 * symbol names follows case_sensitive at the time they are added and
 * looked up, so it should not change while symbols are in the table.
 *
 * Messages.  ilvo_scanner_warn, ilvo_scanner_error and
 * ilvo_scanner_unexp_token hand one formatted message to
 * scanner->msg_handler; ilvo_scanner_error also counts it in
 * parse_errors (max_parse_errors, 1 in a new scanner, is for the parser's
 * own use).  The default handler logs at the warning level, also for
 * errors (bad input must not end the program):
 *     "<input name>:<line>: error: <message>"    (is_error)
 *     "<input name>:<line>: warning: <message>"  (otherwise)
 * with "<input>" when input_name is NULL.  input_name is not copied.
 *
 * The unexpected-token message describes the current token and, unless
 * expected_token is ILVO_TOKEN_NONE, the expected one, then the caller's
 * message:
 *     "unexpected <current>, expected <expected> - <message>"
 * Current tokens read: "end of file", "character `x'" (octal "\015" for
 * unprintable ones), "number `12'", "number `1.5'", "string constant
 * \"text\"", "<identifier_spec> `name'", "<identifier_spec> `NULL'",
 * "<symbol_spec> `name'" (symbol_name, else the text the symbol was read
 * as; just "<symbol_spec>" when neither is known), "comment", "nothing"
 * (no token read yet), and for errors "end of file in string constant",
 * "end of file in comment", "non-digit in number constant", "digit beyond
 * the number's radix", "fraction in a non-decimal number", "malformed
 * floating point number", "out-of-range number", "end of file" and
 * "invalid input".  Expected tokens read: "end of file", "character `x'",
 * "character", "binary number", "octal number", "integer", "hexadecimal
 * number", "floating point number", "string constant", "<identifier_spec>",
 * "<identifier_spec> `NULL'", "<symbol_spec>" and "comment".
 * identifier_spec defaults to "identifier" and symbol_spec to "symbol".
 * Tokens from ILVO_TOKEN_LAST on count as symbols.  Example:
 *     "rc:3: error: unexpected character `:', expected keyword - e.g. `style'"
 *
 * With symbol_2_token a symbol's value is delivered as its token number;
 * such values should be token numbers above ILVO_TOKEN_LAST (and below
 * 512, the range of IlvoTokenType). */
#ifndef ILVO_SCANNER_H
#define ILVO_SCANNER_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

#define ILVO_CSET_A_2_Z "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
#define ILVO_CSET_a_2_z "abcdefghijklmnopqrstuvwxyz"
#define ILVO_CSET_DIGITS "0123456789"

typedef enum {
  ILVO_ERR_UNKNOWN,
  ILVO_ERR_UNEXP_EOF,
  ILVO_ERR_UNEXP_EOF_IN_STRING,
  ILVO_ERR_UNEXP_EOF_IN_COMMENT,
  ILVO_ERR_NON_DIGIT_IN_CONST,
  ILVO_ERR_DIGIT_RADIX,
  ILVO_ERR_FLOAT_RADIX,
  ILVO_ERR_FLOAT_MALFORMED,
  ILVO_ERR_NUMBER_OVERFLOW
} IlvoErrorType;

typedef enum {
  ILVO_TOKEN_EOF = 0,

  ILVO_TOKEN_LEFT_PAREN = '(',
  ILVO_TOKEN_RIGHT_PAREN = ')',
  ILVO_TOKEN_LEFT_CURLY = '{',
  ILVO_TOKEN_RIGHT_CURLY = '}',
  ILVO_TOKEN_LEFT_BRACE = '[',
  ILVO_TOKEN_RIGHT_BRACE = ']',
  ILVO_TOKEN_EQUAL_SIGN = '=',
  ILVO_TOKEN_COMMA = ',',

  ILVO_TOKEN_NONE = 256,
  ILVO_TOKEN_ERROR = 257,
  ILVO_TOKEN_CHAR = 258,
  ILVO_TOKEN_BINARY = 259,
  ILVO_TOKEN_OCTAL = 260,
  ILVO_TOKEN_INT = 261,
  ILVO_TOKEN_HEX = 262,
  ILVO_TOKEN_FLOAT = 263,
  ILVO_TOKEN_STRING = 264,
  ILVO_TOKEN_SYMBOL = 265,
  ILVO_TOKEN_IDENTIFIER = 266,
  ILVO_TOKEN_IDENTIFIER_NULL = 267,
  ILVO_TOKEN_COMMENT_SINGLE = 268,
  ILVO_TOKEN_COMMENT_MULTI = 269,
  ILVO_TOKEN_LAST = 270
} IlvoTokenType;

typedef union {
  ilvopointer v_symbol;
  ilvochar *v_identifier;
  ilvoulong v_binary;
  ilvoulong v_octal;
  ilvoulong v_int;
  ilvodouble v_float;
  ilvoulong v_hex;
  ilvochar *v_string;
  ilvochar *v_comment;
  ilvouchar v_char;
  ilvouint v_error; /* an IlvoErrorType */
} IlvoTokenValue;

typedef struct _IlvoScannerConfig IlvoScannerConfig;
typedef struct _IlvoScanner IlvoScanner;

typedef void (*IlvoScannerMsgFunc)(IlvoScanner *scanner, ilvochar *message,
                                   ilvoboolean is_error);

/* NULL strings count as empty sets.  Defaults (ilvo_scanner_new (NULL)):
 * skip " \t\n", identifiers of a-z, A-Z and "_" continued by those and
 * digits, comments "#\n"; set: scan_comment_multi, skip_comment_multi,
 * skip_comment_single, scan_identifier, scan_symbols, scan_octal,
 * scan_float, scan_hex, scan_string_sq, scan_string_dq, numbers_2_int,
 * char_2_token; every other flag clear. */
struct _IlvoScannerConfig {
  const ilvochar *cset_skip_characters;
  const ilvochar *cset_identifier_first;
  const ilvochar *cset_identifier_nth;
  const ilvochar *cpair_comment_single;

  ilvouint scan_comment_multi : 1;
  ilvouint skip_comment_multi : 1;
  ilvouint skip_comment_single : 1;
  ilvouint case_sensitive : 1;
  ilvouint scan_identifier : 1;
  ilvouint scan_identifier_1char : 1;
  ilvouint scan_identifier_NULL : 1;
  ilvouint scan_symbols : 1;
  ilvouint scan_binary : 1;
  ilvouint scan_octal : 1;
  ilvouint scan_float : 1;
  ilvouint scan_hex : 1;
  ilvouint scan_hex_dollar : 1;
  ilvouint scan_string_sq : 1;
  ilvouint scan_string_dq : 1;
  ilvouint numbers_2_int : 1;
  ilvouint int_2_float : 1;
  ilvouint identifier_2_string : 1;
  ilvouint char_2_token : 1;
  ilvouint symbol_2_token : 1;
  ilvouint scope_0_fallback : 1;
};

struct _IlvoScanner {
  ilvopointer user_data;
  ilvouint max_parse_errors;
  ilvouint parse_errors;
  const ilvochar *input_name;
  ilvopointer derived_data;

  IlvoScannerConfig *config;

  /* The current token (ILVO_TOKEN_NONE before the first one). */
  IlvoTokenType token;
  IlvoTokenValue value;
  ilvouint line;
  ilvouint position;

  /* The peeked token, ILVO_TOKEN_NONE when nothing was peeked. */
  IlvoTokenType next_token;
  IlvoTokenValue next_value;
  ilvouint next_line;
  ilvouint next_position;

  ilvouint scope_id;
  IlvoScannerMsgFunc msg_handler;
};

/* A new scanner configured like config_templ (NULL: the defaults), without
 * input: it answers the end of input until one is given. */
IlvoScanner *ilvo_scanner_new(const IlvoScannerConfig *config_templ);
void ilvo_scanner_destroy(IlvoScanner *scanner);

/* Give the scanner new input and forget the current and peeked tokens;
 * line and position start again.  The descriptor is read in blocks
 * (interrupted reads are repeated; a read error ends the input) and is not
 * closed.  The text is copied; it may hold NUL bytes. */
void ilvo_scanner_input_file(IlvoScanner *scanner, ilvoint input_fd);
void ilvo_scanner_input_text(IlvoScanner *scanner, const ilvochar *text, ilvouint text_len);

/* The next token becomes the current one (the peeked one if there is). */
IlvoTokenType ilvo_scanner_get_next_token(IlvoScanner *scanner);
/* Looks at the next token without making it current; peeking again
 * answers the same token. */
IlvoTokenType ilvo_scanner_peek_next_token(IlvoScanner *scanner);

IlvoTokenType ilvo_scanner_cur_token(IlvoScanner *scanner);
IlvoTokenValue ilvo_scanner_cur_value(IlvoScanner *scanner);
ilvouint ilvo_scanner_cur_line(IlvoScanner *scanner);
ilvouint ilvo_scanner_cur_position(IlvoScanner *scanner);
/* TRUE when the current token is the end of input or an error. */
ilvoboolean ilvo_scanner_eof(IlvoScanner *scanner);

/* Symbols are found in the current scope; answers the previous scope. */
ilvouint ilvo_scanner_set_scope(IlvoScanner *scanner, ilvouint scope_id);
/* Adds the symbol, or gives an existing one the new value. */
void ilvo_scanner_scope_add_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                   const ilvochar *symbol, ilvopointer value);
void ilvo_scanner_scope_remove_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                      const ilvochar *symbol);
/* The symbol's value, NULL when it is not in the scope (or was added with
 * the value NULL). */
ilvopointer ilvo_scanner_scope_lookup_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                             const ilvochar *symbol);
/* Calls func (name, value, user_data) for each symbol of the scope, in no
 * particular order; func may add and remove symbols. */
void ilvo_scanner_scope_foreach_symbol(IlvoScanner *scanner, ilvouint scope_id,
                                       IlvoHFunc func, ilvopointer user_data);
/* Looks in the current scope, then in scope 0 with scope_0_fallback. */
ilvopointer ilvo_scanner_lookup_symbol(IlvoScanner *scanner, const ilvochar *symbol);
/* The table needs no freezing; kept for callers that bracket bulk adds. */
void ilvo_scanner_freeze_symbol_table(IlvoScanner *scanner);
void ilvo_scanner_thaw_symbol_table(IlvoScanner *scanner);

/* Reports the current token as unexpected (see the head of this file). */
void ilvo_scanner_unexp_token(IlvoScanner *scanner, IlvoTokenType expected_token,
                              const ilvochar *identifier_spec, const ilvochar *symbol_spec,
                              const ilvochar *symbol_name, const ilvochar *message,
                              ilvoint is_error);
void ilvo_scanner_warn(IlvoScanner *scanner, const ilvochar *format, ...)
    ILVO_GNUC_PRINTF(2, 3);
void ilvo_scanner_error(IlvoScanner *scanner, const ilvochar *format, ...)
    ILVO_GNUC_PRINTF(2, 3);

/* The st_mode of the file, 0 when it cannot be stat'ed. */
ilvouint ilvo_scanner_stat_mode(const ilvochar *filename);

ILVO_END_DECLS

#endif /* ILVO_SCANNER_H */
