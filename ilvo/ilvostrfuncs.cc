// String helpers.
#include "ilvo/ilvostrfuncs.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ilvo/ilvolog.h"
#include "ilvo/ilvomem.h"

// Builds strings in ilvo_malloc memory and keeps a few process-wide texts. The joining and
// splitting functions gather their result in std::string objects first and then hand out copies
// made by ilvo_strdup, while the formatted ones all go through ilvo_strdup_vprintf, which measures
// before it allocates. The program name, home directory and error text are instead returned as
// pointers into static strings, which the caller must not free. The print handler, program name
// and home directory are shared by all threads without a lock.
ilvochar *ilvo_strdup(const ilvochar *str) {
  if (!str) return nullptr;
  size_t n = std::strlen(str) + 1;
  auto *copy = static_cast<ilvochar *>(ilvo_malloc(n));
  std::memcpy(copy, str, n);
  return copy;
}

ilvochar *ilvo_strndup(const ilvochar *str, ilvouint n) {
  if (!str) return nullptr;
  // strnlen looks at no more than n bytes, so str needs no terminator within them. With n = 3,
  // "abcdef" gives "abc"; with n = 5, "ab" gives "ab" in a block of 3 bytes.
  size_t len = strnlen(str, n);
  auto *copy = static_cast<ilvochar *>(ilvo_malloc(len + 1));
  std::memcpy(copy, str, len);
  copy[len] = '\0';
  return copy;
}

ilvochar *ilvo_strdup_vprintf(const ilvochar *format, va_list args) {
  // Formatting uses up a va_list, so the measuring pass runs on a copy and args stays fresh for
  // the writing pass. Afterwards the caller may only va_end its args.
  va_list copy;
  va_copy(copy, args);
  int len = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A formatting failure still gives an allocated, empty string, so callers can free the result as
  // usual.
  if (len < 0) return ilvo_strdup("");
  auto *buf = static_cast<ilvochar *>(ilvo_malloc(size_t(len) + 1));
  std::vsnprintf(buf, size_t(len) + 1, format, args);
  return buf;
}

ilvochar *ilvo_strdup_printf(const ilvochar *format, ...) {
  va_list args;
  va_start(args, format);
  ilvochar *s = ilvo_strdup_vprintf(format, args);
  va_end(args);
  return s;
}

ilvochar *ilvo_strconcat(const ilvochar *string1, ...) {
  ilvo_return_val_if_fail(string1 != NULL, NULL);
  std::string out = string1;
  va_list args;
  va_start(args, string1);
  while (const char *s = va_arg(args, const char *)) out += s;
  va_end(args);
  return ilvo_strdup(out.c_str());
}

ilvochar *ilvo_strjoinv(const ilvochar *separator, ilvochar **str_array) {
  ilvo_return_val_if_fail(str_array != NULL, NULL);
  std::string out;
  for (ilvochar **p = str_array; *p; ++p) {
    // The separator goes before every piece but the first, so an empty vector gives "" and one
    // piece comes back without a separator.
    if (p != str_array && separator) out += separator;
    out += *p;
  }
  return ilvo_strdup(out.c_str());
}

ilvochar **ilvo_strsplit(const ilvochar *string, const ilvochar *delimiter,
                         ilvoint max_tokens) {
  ilvo_return_val_if_fail(string != NULL, NULL);
  ilvo_return_val_if_fail(delimiter != NULL && *delimiter, NULL);
  size_t dlen = std::strlen(delimiter);
  std::string rest = string;
  std::vector<std::string> pieces;
  size_t pos = 0;
  for (;;) {
    // Stops one piece early to leave room for the rest: "a,b,c" split at "," with max_tokens 2
    // gives "a" and "b,c". With max_tokens 1 the whole string is the single piece.
    if (max_tokens > 0 && pieces.size() + 1 == size_t(max_tokens)) break;
    size_t hit = rest.find(delimiter, pos);
    if (hit == std::string::npos) break;
    pieces.push_back(rest.substr(pos, hit - pos));
    pos = hit + dlen;
  }
  // The rest is added even when empty, so "a," gives "a" and "", and an empty string gives one
  // empty piece.
  pieces.push_back(rest.substr(pos));
  auto **v = ilvo_new(ilvochar *, pieces.size() + 1);
  for (size_t i = 0; i < pieces.size(); ++i) v[i] = ilvo_strdup(pieces[i].c_str());
  v[pieces.size()] = nullptr;
  return v;
}

void ilvo_strfreev(ilvochar **str_array) {
  if (!str_array) return;
  for (ilvochar **p = str_array; *p; ++p) ilvo_free(*p);
  ilvo_free(str_array);
}

ilvoint ilvo_strcasecmp(const ilvochar *s1, const ilvochar *s2) {
  ilvo_return_val_if_fail(s1 != NULL, 0);
  ilvo_return_val_if_fail(s2 != NULL, 0);
  return strcasecmp(s1, s2);
}

ilvoint ilvo_strncasecmp(const ilvochar *s1, const ilvochar *s2, ilvouint n) {
  ilvo_return_val_if_fail(s1 != NULL, 0);
  ilvo_return_val_if_fail(s2 != NULL, 0);
  return strncasecmp(s1, s2, n);
}

ilvochar *ilvo_strdown(ilvochar *string) {
  ilvo_return_val_if_fail(string != NULL, NULL);
  // The cast matters where char is signed: tolower is undefined for negative values other than
  // EOF.
  for (ilvochar *p = string; *p; ++p) *p = char(std::tolower((unsigned char)*p));
  return string;
}

ilvochar *ilvo_strup(ilvochar *string) {
  ilvo_return_val_if_fail(string != NULL, NULL);
  for (ilvochar *p = string; *p; ++p) *p = char(std::toupper((unsigned char)*p));
  return string;
}

ilvochar *ilvo_strstrip(ilvochar *string) {
  ilvo_return_val_if_fail(string != NULL, NULL);
  size_t len = std::strlen(string);
  while (len && std::isspace((unsigned char)string[len - 1])) string[--len] = '\0';
  size_t lead = 0;
  while (std::isspace((unsigned char)string[lead])) ++lead;
  // Moves the text to the front instead of returning an inner pointer, so the caller can still
  // free string. The extra byte is the terminator: " a " has len 2 and lead 1 here, so 2 bytes
  // move.
  std::memmove(string, string + lead, len - lead + 1);
  return string;
}

ilvoint ilvo_snprintf(ilvochar *buffer, ilvoulong n, const ilvochar *format, ...) {
  ilvo_return_val_if_fail(buffer != NULL || n == 0, -1);
  va_list args;
  va_start(args, format);
  // The result is the length of the full text, so a value of n or more means that the output was
  // cut.
  int r = std::vsnprintf(buffer, n, format, args);
  va_end(args);
  return r;
}

const ilvochar *ilvo_strerror(ilvoint errnum) {
  // strerror's text may be overwritten by the next call; keep one stable
  // copy per errno value instead.
  static thread_local std::string text;
  char buf[256];
  // The message may lie in buf or elsewhere, so only the returned pointer is used. Copying it to
  // text lets it outlive buf, until the next call on the same thread.
  const char *msg = strerror_r(errnum, buf, sizeof buf);
  text = msg ? msg : "unknown error";
  return text.c_str();
}

static IlvoPrintFunc print_func = nullptr;

IlvoPrintFunc ilvo_set_print_handler(IlvoPrintFunc func) {
  // The old handler is returned so that a caller can put it back; NULL goes back to standard
  // output.
  IlvoPrintFunc old = print_func;
  print_func = func;
  return old;
}

void ilvo_print(const ilvochar *format, ...) {
  ilvo_return_if_fail(format != NULL);
  va_list args;
  va_start(args, format);
  ilvochar *s = ilvo_strdup_vprintf(format, args);
  va_end(args);
  if (print_func) {
    // The string is freed right after the handler returns, so a handler that keeps it must copy
    // it.
    print_func(s);
  } else {
    std::fputs(s, stdout);
    std::fflush(stdout);
  }
  ilvo_free(s);
}

static std::string prgname;
// Tells a name never set, or set to NULL, from an empty one: the getter answers NULL for the first
// two and "" for the last.
static bool prgname_set = false;

ilvochar *ilvo_get_prgname(void) {
  return prgname_set ? prgname.data() : nullptr;
}

void ilvo_set_prgname(const ilvochar *name) {
  prgname_set = name != nullptr;
  prgname = name ? name : "";
}

ilvochar *ilvo_get_home_dir(void) {
  static std::string home;
  static bool known = false;
  if (!known) {
    // Set before the lookup, so a failed search is remembered too, and later changes to HOME have
    // no effect. An empty HOME counts as unset.
    known = true;
    if (const char *env = std::getenv("HOME"); env && *env) {
      home = env;
    } else if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir) {
      home = pw->pw_dir;
    }
  }
  return home.empty() ? nullptr : home.data();
}

ilvochar *ilvo_getenv(const ilvochar *variable) {
  ilvo_return_val_if_fail(variable != NULL, NULL);
  return std::getenv(variable);
}

void ilvo_atexit(IlvoVoidFunc func) {
  ilvo_return_if_fail(func != NULL);
  if (std::atexit(func) != 0)
    ilvo_warning("could not register an exit handler");
}
