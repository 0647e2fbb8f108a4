// Resource files: where they are found and when they are read, their
// grammar, the rc styles they define and how widgets find their style.
//
// Loading.  Every file read gets a record (its name, its canonical name,
// the modification time seen last, and whether rux_rc_reparse_all reads it
// again), kept for the whole process.  The canonical name is the absolute
// name, resolved once, so that a change of working directory does not hide
// a file's changes from rux_rc_reparse_all; a file being read is known by
// its real path, so that an include that comes back to it under another
// name is skipped too.  Only regular files are read: opening a FIFO or a
// device would block or never end.
//
// Parsing.  A recursive-descent parser over the utility library's scanner:
// each statement routine answers ILVO_TOKEN_NONE on success or the token it
// expected, and the first failing statement ends its input with one
// unexpected-token report (at the warning level, with the input's name and
// line); what was parsed before it keeps its effect.
//
// Lookup.  rux_rc_get_style collects the rc styles that apply to a widget,
// highest precedence first, and merges them so that the first one to set a
// field decides it.  The style made from a collection is cached under the
// collection (the rc style pointers in order), so that widgets matched the
// same way share one style.
#include "ruxlib/core/ruxrc.h"

#include <fcntl.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvoplatform.h>
#include <ilvo/ilvostrfuncs.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ruxlib/core/ruxbindings.h"
#include "ruxlib/core/ruxthemes.h"
#include "ruxlib/core/ruxwidget.h"

namespace {

// Loading: module state.

constexpr size_t kMaxPathEntries = 127;
// Includes nest at most this deep, whatever names the files go by.
constexpr int kMaxIncludeDepth = 32;

// Directories searched in order, first match first. Each holds at most kMaxPathEntries entries.
std::vector<std::string> pixmap_path;
std::vector<std::string> module_path;
// NULL-terminated, for rux_rc_get_default_files.  Like the tables below,
// never destroyed: what it holds lives as long as the process, and exit
// handlers may still ask for it.
std::vector<ilvochar *> &default_files = *new std::vector<ilvochar *>{nullptr};
// Set once the default list has been built or replaced, so that make_default_files does not build
// it again over later changes.
bool default_files_made = false;

// One per file name. A missing file keeps mtime 0, so its later appearance looks like a change to
// rux_rc_reparse_all.
struct RcFile {
  time_t mtime = 0;
  std::string name;
  std::string canonical_name;  // empty until first resolved
  bool reload = false;
};
std::deque<RcFile> rc_files;  // in the order first seen
// Real paths of the files being read, outermost first.
std::vector<std::string> files_being_read;

// Replaces the XPM loader of rux_rc_load_image when not null.
RuxImageLoader image_loader = nullptr;

// Rc styles and patterns.

std::unordered_map<std::string, RuxRcStyle *> &rc_style_table =
    *new std::unordered_map<std::string, RuxRcStyle *>;

// A pattern and the rc style it selects. The style pointer is bare, so the style has to outlive
// the set; clear_rc_state empties the sets together with the table.
struct RcSet {
  RuxPatternSpec pspec;
  RuxRcStyle *rc_style;  // not referenced
};
// Newest first.
std::deque<RcSet> widget_sets, widget_class_sets, class_sets;

// Holds one reference to each style. The keys are bare pointers, compared by address and order:
// {A, B} and {B, A} are two entries, as they may merge differently.
std::map<std::vector<RuxRcStyle *>, RuxStyle *> &style_cache =
    *new std::map<std::vector<RuxRcStyle *>, RuxStyle *>;

// A leading backslash counts as absolute too.
bool is_absolute(const std::string &path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

std::string rewritten(const std::string &path) {
  ilvochar *copy = ilvo_platform_rewrite_root_path(path.c_str());
  std::string result = copy ? copy : path;
  ilvo_free(copy);
  return result;
}

// The variable's value (or "/XFree86") + suffix, rewritten when absolute.
std::string prefixed(const char *variable, const char *suffix) {
  // With the variable unset, the suffix "/share/themes" gives "/XFree86/share/themes", which is
  // then rewritten.
  const char *prefix = getenv(variable);
  std::string path = std::string(prefix ? prefix : "/XFree86") + suffix;
  return is_absolute(path) ? rewritten(path) : path;
}

// Entries beyond the limit are dropped without a report, so the earliest ones win.
void append_limited(std::vector<std::string> &path, const std::string &entry) {
  if (path.size() < kMaxPathEntries) path.push_back(entry);
}

void append_default_pixmap_entry() {
  append_limited(pixmap_path, prefixed("RUX_DATA_PREFIX", "/share/rux/themes"));
}

void append_default_module_entries() {
  append_limited(module_path, prefixed("RUX_EXE_PREFIX", "/lib/rux/themes/engines"));
  if (const char *home = getenv("HOME"))
    append_limited(module_path, std::string(home) + "/.rux/lib/themes/engines");
}

void add_default_file(const ilvochar *filename) {
  // The size includes the closing null: with 127 files it is 128, and the next file is refused.
  if (default_files.size() > kMaxPathEntries) return;
  // The new name takes the place of the closing null and a fresh null follows, so the array stays
  // terminated.
  default_files.back() = ilvo_strdup(filename);
  default_files.push_back(nullptr);
}

void clear_default_files() {
  for (ilvochar *file : default_files) ilvo_free(file);
  default_files.assign(1, nullptr);
}

// Builds the list on first use, from RUX_RC_FILES when that is set, else from the system file and
// then the user's. A set variable replaces both built-in files.
void make_default_files() {
  if (default_files_made) return;
  default_files_made = true;
  clear_default_files();
  if (const char *files = getenv("RUX_RC_FILES")) {
    ilvochar **pieces = ilvo_strsplit(files, ";", kMaxPathEntries + 1);
    for (ilvochar **piece = pieces; *piece; piece++) add_default_file(*piece);
    ilvo_strfreev(pieces);
    return;
  }
  add_default_file(rewritten("/XFree86/lib/X11/rux/ruxrc").c_str());
  if (ilvochar *home = ilvo_get_home_dir())
    add_default_file((std::string(home) + "/.ruxrc").c_str());
}

// The file opened read-only when it is a regular file, else -1.
int open_regular(const std::string &path) {
  // O_NONBLOCK keeps the open itself from waiting on a FIFO. The type is checked on the open
  // descriptor, so the file tested is the file that will be read.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Returns the first readable regular file as a new string for the caller to free, or null. The
// name is appended to each entry even if it is absolute itself.
ilvochar *find_in_path(const std::vector<std::string> &path, const ilvochar *file) {
  for (const std::string &entry : path) {
    std::string candidate = entry + "/" + file;
    int fd = open_regular(candidate);
    if (fd >= 0) {
      close(fd);
      return ilvo_strdup(candidate.c_str());
    }
  }
  return nullptr;
}

// The locale's variants, longest first: de_DE.ISO8859-1 gives
// de_DE.ISO8859-1, de_DE and de.
std::vector<std::string> locale_variants(const std::string &locale) {
  std::vector<std::string> variants;
  if (locale.empty() || locale == "C" || locale == "POSIX") return variants;
  // An "@" modifier is cut off first; without one, find gives npos and min picks the full length.
  // For de_DE@euro n is 5, there is no dot, and the result is de_DE and de.
  size_t n = std::min(locale.find('@'), locale.size());
  size_t dot = locale.find('.');
  if (dot != std::string::npos) {
    variants.push_back(locale.substr(0, n));
    n = dot;
  }
  size_t underscore = locale.find('_');
  if (underscore != std::string::npos) {
    variants.push_back(locale.substr(0, n));
    n = underscore;
  }
  variants.push_back(locale.substr(0, n));
  return variants;
}

// Answers with an absolute name. A relative one is joined to the working directory of this moment,
// which is why the caller stores the result.
std::string canonical_name_of(RcFile &record) {
  std::string name = record.name;
  std::string canonical;
  if (is_absolute(name)) {
    struct stat info;
    // An absolute name that does not exist as written is rewritten, and the record takes the new
    // name as well.
    if (stat(name.c_str(), &info) != 0) {
      record.name = rewritten(name);
      name = record.name;
    }
    canonical = name;
  } else {
    char *cwd = getcwd(nullptr, 0);
    canonical = std::string(cwd ? cwd : ".") + "/" + name;
    free(cwd);
  }
  return canonical;
}

// The name that tells two names of one file apart from two files.
std::string identity_of(const std::string &canonical) {
  std::string identity = canonical;
  // When realpath fails, the canonical name itself serves as the identity.
  if (char *resolved = realpath(canonical.c_str(), nullptr)) {
    identity = resolved;
    free(resolved);
  }
  return identity;
}

void rux_rc_parse_any(const ilvochar *input_name, ilvoint input_fd, const ilvochar *input_string);

// Reads one file, making its record on first sight; reload is stored only then. A missing or
// unreadable file is passed over silently, since most default files and locale variants are
// optional.
void rux_rc_parse_file(const ilvochar *filename, bool reload) {
  auto record = std::find_if(rc_files.begin(), rc_files.end(),
                             [&](const RcFile &file) { return file.name == filename; });
  if (record == rc_files.end()) {
    rc_files.push_back(RcFile{});
    record = rc_files.end() - 1;
    record->name = filename;
    record->reload = reload;
  }
  if (record->canonical_name.empty()) record->canonical_name = canonical_name_of(*record);
  // Copied because an include parsed below may append to rc_files, which invalidates the record
  // iterator.
  const std::string canonical = record->canonical_name;

  struct stat info;
  if (stat(canonical.c_str(), &info) != 0) return;
  // Noted before parsing, so that a change made to the file while it is read still shows up at the
  // next check.
  record->mtime = info.st_mtime;
  int fd = open_regular(canonical);
  if (fd < 0) return;

  const std::string identity = identity_of(canonical);
  // The stack holds the files open right now, so including a file twice in a row is allowed and
  // only a cycle is refused.
  if (std::find(files_being_read.begin(), files_being_read.end(), identity) !=
      files_being_read.end()) {
    ilvo_warning("resource file \"%s\" includes itself; the include is skipped", filename);
  } else if (files_being_read.size() >= kMaxIncludeDepth) {
    ilvo_warning("resource file \"%s\" is included too deeply; the include is skipped", filename);
  } else {
    size_t slash = canonical.find_last_of("/\\");
    // The file's own directory joins the pixmap path, so that images beside it are found by bare
    // name: /a/b/ruxrc adds /a/b/. It goes to the end, behind the directories already there.
    append_limited(pixmap_path, canonical.substr(0, slash + 1));
    files_being_read.push_back(identity);
    rux_rc_parse_any(filename, fd, NULL);
    files_being_read.pop_back();
  }
  close(fd);
}

// Rc styles.

RuxRcStyle *find_rc_style(const std::string &name) {
  auto found = rc_style_table.find(name);
  return found == rc_style_table.end() ? nullptr : found->second;
}

void replace_string(ilvochar **field, const ilvochar *value) {
  // Copied before the old string is freed, so value may be the field's own string.
  ilvochar *copy = ilvo_strdup(value);
  ilvo_free(*field);
  *field = copy;
}

// The engine's data goes with the engine it belongs to.
void set_engine(RuxRcStyle *rc_style, RuxThemeEngine *engine) {
  if (RuxThemeEngine *old = rc_style->engine) {
    // The engine's hook runs while engine_data is still in place, since it has to free it. The new
    // engine's reference is taken over from the caller; null just removes the old engine.
    if (old->destroy_rc_style) old->destroy_rc_style(rc_style);
    rc_style->engine = nullptr;
    rc_style->engine_data = nullptr;
    rux_theme_engine_unref(old);
  }
  rc_style->engine = engine;
}

void clear_sets(std::deque<RcSet> &sets) {
  for (RcSet &set : sets) rux_pattern_spec_free_segs(&set.pspec);
  sets.clear();
}

// Puts the set in front, so a later rule is found before an earlier one. The copy in the deque
// owns the pattern's segments, which clear_sets frees.
void add_set(std::deque<RcSet> &sets, RuxRcStyle *rc_style, const ilvochar *pattern) {
  RcSet set{};
  rux_pattern_spec_init(&set.pspec, pattern);
  set.rc_style = rc_style;
  sets.push_front(set);
}

// All five containers go together. Sets and cache keys hold bare rc style pointers, and a key left
// behind could match a new rc style that happens to get the same address.
void clear_rc_state() {
  for (auto &entry : rc_style_table) rux_rc_style_unref(entry.second);
  rc_style_table.clear();
  for (auto &entry : style_cache) rux_style_unref(entry.second);
  style_cache.clear();
  clear_sets(widget_sets);
  clear_sets(widget_class_sets);
  clear_sets(class_sets);
}

// Appends the rc style of each matching set, in the list's order; one that matches through several
// patterns appears several times, which does no harm as merging takes the first value.
void collect(const std::deque<RcSet> &sets, ilvouint length, const char *path,
             const char *path_reversed, std::vector<RuxRcStyle *> &found) {
  for (const RcSet &set : sets)
    if (rux_pattern_match(const_cast<RuxPatternSpec *>(&set.pspec), length, path, path_reversed))
      found.push_back(set.rc_style);
}

using WidgetPathFunc = void (*)(RuxWidget *, ilvouint *, ilvochar **, ilvochar **);

void collect_by_path(const std::deque<RcSet> &sets, WidgetPathFunc path_of, RuxWidget *widget,
                     std::vector<RuxRcStyle *> &found) {
  // Spares building the widget's path when no pattern could match it.
  if (sets.empty()) return;
  ilvouint length = 0;
  ilvochar *path = nullptr, *path_reversed = nullptr;
  path_of(widget, &length, &path, &path_reversed);
  collect(sets, length, path, path_reversed, found);
  ilvo_free(path);
  ilvo_free(path_reversed);
}

// The three tables share one index (fg, bg, text, base) and must keep the same order, or a colour
// would be stored under another colour's flag.
constexpr ilvouint32 color_bits[] = {RUX_RC_FG, RUX_RC_BG, RUX_RC_TEXT, RUX_RC_BASE};
NoxColor (RuxRcStyle::*const rc_colors[])[5] = {&RuxRcStyle::fg, &RuxRcStyle::bg,
                                                &RuxRcStyle::text, &RuxRcStyle::base};
NoxColor (RuxStyle::*const style_colors[])[5] = {&RuxStyle::fg, &RuxStyle::bg, &RuxStyle::text,
                                                 &RuxStyle::base};

// Merges the collection, highest precedence first, into a new rc style.
RuxRcStyle *merged(const std::vector<RuxRcStyle *> &found) {
  RuxRcStyle *proto = rux_rc_style_new();
  // If A sets fg and B sets fg and bg for the same state, the list {A, B} gives the fg of A and
  // the bg of B.
  for (RuxRcStyle *rc : found) {
    for (int state = 0; state < 5; state++) {
      if (!proto->bg_pixmap_name[state] && rc->bg_pixmap_name[state])
        proto->bg_pixmap_name[state] = ilvo_strdup(rc->bg_pixmap_name[state]);
      for (int kind = 0; kind < 4; kind++) {
        ilvouint32 bit = color_bits[kind];
        if (!(proto->color_flags[state] & bit) && (rc->color_flags[state] & bit)) {
          (proto->*rc_colors[kind])[state] = (rc->*rc_colors[kind])[state];
          proto->color_flags[state] |= bit;
        }
      }
    }
    if (!proto->font_name && rc->font_name) proto->font_name = ilvo_strdup(rc->font_name);
    if (!proto->fontset_name && rc->fontset_name)
      proto->fontset_name = ilvo_strdup(rc->fontset_name);
    if (!proto->engine && rc->engine) {
      // The merged style needs its own reference, because freeing it drops one through set_engine.
      proto->engine = rc->engine;
      rux_theme_engine_ref(proto->engine);
    }
  }
  // Engine data is merged in a second pass, once the winning engine is known. Rc styles with
  // another engine are left out, as their data has a different form.
  if (RuxThemeEngine *engine = proto->engine)
    for (RuxRcStyle *rc : found)
      if (rc->engine == engine && engine->merge_rc_style) engine->merge_rc_style(proto, rc);
  for (ilvochar *&name : proto->bg_pixmap_name) {
    if (name && strcmp(name, "<none>") == 0) {
      ilvo_free(name);
      name = nullptr;
    }
  }
  return proto;
}

// A style made from the merged rc style, which it takes over.
RuxStyle *rux_rc_style_to_style(RuxRcStyle *rc_style) {
  RuxStyle *style = rux_style_new();
  style->rc_style = rc_style;
  NoxFont *font = nullptr;
  if (rc_style->fontset_name)
    font = nox_fontset_load(rc_style->fontset_name);
  else if (rc_style->font_name)
    font = nox_font_load(rc_style->font_name);
  // A font that fails to load leaves the new style's default font in place.
  if (font) {
    nox_font_unref(style->font);
    style->font = font;
  }
  for (int state = 0; state < 5; state++)
    for (int kind = 0; kind < 4; kind++)
      if (rc_style->color_flags[state] & color_bits[kind])
        (style->*style_colors[kind])[state] = (rc_style->*rc_colors[kind])[state];
  if (RuxThemeEngine *engine = rc_style->engine) {
    rux_theme_engine_ref(engine);
    style->engine = engine;
    // Called last, so the engine sees the colours and the font already filled in.
    if (engine->rc_style_to_style) engine->rc_style_to_style(style, rc_style);
  }
  return style;
}

// The grammar.

struct Keyword {
  const char *name;
  ilvouint token;
};
// Used both ways: the scanner turns the names into tokens, and keyword_name turns tokens back into
// names for error reports.
constexpr Keyword keywords[] = {
    {"include", RUX_RC_TOKEN_INCLUDE},
    {"NORMAL", RUX_RC_TOKEN_NORMAL},
    {"ACTIVE", RUX_RC_TOKEN_ACTIVE},
    {"PRELIGHT", RUX_RC_TOKEN_PRELIGHT},
    {"SELECTED", RUX_RC_TOKEN_SELECTED},
    {"INSENSITIVE", RUX_RC_TOKEN_INSENSITIVE},
    {"fg", RUX_RC_TOKEN_FG},
    {"bg", RUX_RC_TOKEN_BG},
    {"base", RUX_RC_TOKEN_BASE},
    {"text", RUX_RC_TOKEN_TEXT},
    {"font", RUX_RC_TOKEN_FONT},
    {"fontset", RUX_RC_TOKEN_FONTSET},
    {"bg_pixmap", RUX_RC_TOKEN_BG_PIXMAP},
    {"pixmap_path", RUX_RC_TOKEN_PIXMAP_PATH},
    {"style", RUX_RC_TOKEN_STYLE},
    {"binding", RUX_RC_TOKEN_BINDING},
    {"bind", RUX_RC_TOKEN_BIND},
    {"widget", RUX_RC_TOKEN_WIDGET},
    {"widget_class", RUX_RC_TOKEN_WIDGET_CLASS},
    {"class", RUX_RC_TOKEN_CLASS},
    {"lowest", RUX_RC_TOKEN_LOWEST},
    {"rux", RUX_RC_TOKEN_RUX},
    {"application", RUX_RC_TOKEN_APPLICATION},
    {"rc", RUX_RC_TOKEN_RC},
    {"highest", RUX_RC_TOKEN_HIGHEST},
    {"engine", RUX_RC_TOKEN_ENGINE},
    {"module_path", RUX_RC_TOKEN_MODULE_PATH},
};

const char *keyword_name(ilvouint token) {
  for (const Keyword &keyword : keywords)
    if (keyword.token == token) return keyword.name;
  return nullptr;
}

// Numbers in binary, octal and hexadecimal all arrive as ILVO_TOKEN_INT, keywords as their own
// token values and single characters as their codes, so the parser can compare directly with '{'
// or '='. A bare "#" starts a comment, so hex colours must be quoted.
IlvoScannerConfig scanner_config() {
  IlvoScannerConfig config{};
  config.cset_skip_characters = " \t\n";
  config.cset_identifier_first = ILVO_CSET_a_2_z "_" ILVO_CSET_A_2_Z;
  config.cset_identifier_nth = ILVO_CSET_a_2_z "_-" ILVO_CSET_DIGITS ILVO_CSET_A_2_Z;
  config.cpair_comment_single = "#\n";
  config.scan_comment_multi = TRUE;
  config.skip_comment_multi = TRUE;
  config.skip_comment_single = TRUE;
  config.case_sensitive = TRUE;
  config.scan_identifier = TRUE;
  config.scan_symbols = TRUE;
  config.scan_binary = TRUE;
  config.scan_octal = TRUE;
  config.scan_float = TRUE;
  config.scan_hex = TRUE;
  config.scan_hex_dollar = TRUE;
  config.scan_string_sq = TRUE;
  config.scan_string_dq = TRUE;
  config.numbers_2_int = TRUE;
  config.char_2_token = TRUE;
  config.symbol_2_token = TRUE;
  return config;
}

ilvouint next(IlvoScanner *scanner) { return ilvo_scanner_get_next_token(scanner); }
ilvouint peek(IlvoScanner *scanner) { return ilvo_scanner_peek_next_token(scanner); }

// "include" string.
ilvouint parse_include(IlvoScanner *scanner) {
  // Consumes the keyword that parse_statement only peeked at.
  next(scanner);
  if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  std::string filename = scanner->value.v_string;
  // Not marked for reloading, since reading the including file again brings it in. A missing file
  // is no syntax error. A relative name is resolved against the working directory, not against the
  // including file.
  rux_rc_parse_file(filename.c_str(), false);
  return ILVO_TOKEN_NONE;
}

// "pixmap_path" or "module_path" and a string of directories separated by
// ";", which replace the path; the defaults come after them.
ilvouint parse_path_list(IlvoScanner *scanner, std::vector<std::string> &path,
                         void (*append_defaults)()) {
  next(scanner);
  if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  std::string list = scanner->value.v_string;
  // This also drops the directories added for files read so far, the current one included.
  path.clear();
  for (size_t start = 0;;) {
    size_t end = list.find(';', start);
    // "/a;/b" gives /a and then /b; the last piece has no ";" after it and ends the loop.
    append_limited(path, list.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  append_defaults();
  return ILVO_TOKEN_NONE;
}

// One colour component: an integer as it is, a fraction of 1 scaled, with
// an optional "-", clamped to 0..65535.
ilvouint parse_component(IlvoScanner *scanner, ilvouint16 *component) {
  // The written form matters: 1.0 becomes 65535 but 1 stays 1, nearly black. 0.5 becomes 32767,
  // and anything negative ends as 0.
  ilvouint token = next(scanner);
  bool negative = token == '-';
  if (negative) token = next(scanner);
  double value;
  if (token == ILVO_TOKEN_INT)
    value = double(scanner->value.v_int);
  else if (token == ILVO_TOKEN_FLOAT)
    value = scanner->value.v_float * 65535.0;
  else
    return ILVO_TOKEN_FLOAT;
  if (negative) value = -value;
  *component = ilvouint16(std::clamp(value, 0.0, 65535.0));
  return ILVO_TOKEN_NONE;
}

// "#" and 3, 6, 9 or 12 hexadecimal digits.
bool parse_hex_color(const char *text, NoxColor *color) {
  if (text[0] != '#') return false;
  size_t digits = strlen(text + 1);
  // 4 digits, as in "#ffff", cannot be split into three equal parts and are refused.
  if (digits == 0 || digits > 12 || digits % 3 != 0) return false;
  for (size_t i = 1; i <= digits; i++)
    if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
  size_t width = digits / 3;
  ilvouint16 *components[] = {&color->red, &color->green, &color->blue};
  for (size_t part = 0; part < 3; part++) {
    std::string hex(text + 1 + part * width, width);
    unsigned long value = strtoul(hex.c_str(), nullptr, 16);
    // Short components are spread over 16 bits: f becomes ffff, 80 becomes 8080 and abc becomes
    // abc0. Four digits are used as they are.
    switch (width) {
      case 1:
        value *= 0x1111;
        break;
      case 2:
        value *= 0x101;
        break;
      case 3:
        value <<= 4;
        break;
      default:
        break;
    }
    *components[part] = ilvouint16(value);
  }
  return true;
}

// ("fg" | "bg" | "base" | "text") state "=" colour.
ilvouint parse_color_item(IlvoScanner *scanner, RuxRcStyle *rc_style) {
  ilvouint token = next(scanner);
  RuxStateType state;
  ilvouint expected = rux_rc_parse_state(scanner, &state);
  if (expected != ILVO_TOKEN_NONE) return expected;
  if (next(scanner) != '=') return ILVO_TOKEN_EQUAL_SIGN;
  NoxColor *color;
  switch (token) {
    case RUX_RC_TOKEN_FG:
      rc_style->color_flags[state] |= RUX_RC_FG;
      color = &rc_style->fg[state];
      break;
    case RUX_RC_TOKEN_BG:
      rc_style->color_flags[state] |= RUX_RC_BG;
      color = &rc_style->bg[state];
      break;
    case RUX_RC_TOKEN_TEXT:
      rc_style->color_flags[state] |= RUX_RC_TEXT;
      color = &rc_style->text[state];
      break;
    // The caller lets four tokens through, so what remains here is "base".
    default:
      rc_style->color_flags[state] |= RUX_RC_BASE;
      color = &rc_style->base[state];
      break;
  }
  return rux_rc_parse_color(scanner, color);
}

// ("font" | "fontset") "=" string.
ilvouint parse_font_item(IlvoScanner *scanner, RuxRcStyle *rc_style) {
  ilvouint token = next(scanner);
  if (next(scanner) != '=') return ILVO_TOKEN_EQUAL_SIGN;
  if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  replace_string(token == RUX_RC_TOKEN_FONT ? &rc_style->font_name : &rc_style->fontset_name,
                 scanner->value.v_string);
  return ILVO_TOKEN_NONE;
}

// "bg_pixmap" state "=" string.
ilvouint parse_bg_pixmap_item(IlvoScanner *scanner, RuxRcStyle *rc_style) {
  next(scanner);
  RuxStateType state;
  ilvouint expected = rux_rc_parse_state(scanner, &state);
  if (expected != ILVO_TOKEN_NONE) return expected;
  if (next(scanner) != '=') return ILVO_TOKEN_EQUAL_SIGN;
  if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  const char *name = scanner->value.v_string;
  if (strcmp(name, "<parent>") == 0 || strcmp(name, "<none>") == 0) {
    replace_string(&rc_style->bg_pixmap_name[state], name);
  } else if (ilvochar *path = rux_rc_find_pixmap_in_path(scanner, name)) {
    ilvo_free(rc_style->bg_pixmap_name[state]);
    // The path is already a new string, so the style takes it without a copy.
    rc_style->bg_pixmap_name[state] = path;
  }
  return ILVO_TOKEN_NONE;
}

// Skips an engine block nobody parses, up to its matching "}".
ilvouint skip_block(IlvoScanner *scanner) {
  // Depth starts at 1 because parse_engine_item has read the opening "{". In "a { b } }" it goes
  // to 2, back to 1, and reaches 0 at the last brace.
  for (int depth = 1; depth > 0;) {
    ilvouint token = next(scanner);
    if (token == '{')
      depth++;
    else if (token == '}')
      depth--;
    else if (token == ILVO_TOKEN_EOF || ilvo_scanner_eof(scanner))
      return ILVO_TOKEN_RIGHT_CURLY;
  }
  return ILVO_TOKEN_NONE;
}

// "engine" string "{" block "}".
ilvouint parse_engine_item(IlvoScanner *scanner, RuxRcStyle *rc_style) {
  next(scanner);
  if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  // Replaces an engine set earlier, and its data with it.
  set_engine(rc_style, rux_theme_engine_get(scanner->value.v_string));
  if (next(scanner) != '{') return ILVO_TOKEN_LEFT_CURLY;
  RuxThemeEngine *engine = rc_style->engine;
  // The engine's parser must read through the closing "}", since parse_style_items goes on with
  // the next item right after it. With no engine available the block is skipped and the rest of
  // the file still counts.
  if (engine && engine->parse_rc_style) return engine->parse_rc_style(scanner, rc_style);
  return skip_block(scanner);
}

// Copies what a parent gives a style: colours, pixmap names, the font.
void inherit(RuxRcStyle *rc_style, const RuxRcStyle *parent) {
  // Overwrites whatever the style had. The engine is not inherited.
  for (int state = 0; state < 5; state++) {
    rc_style->color_flags[state] = parent->color_flags[state];
    rc_style->fg[state] = parent->fg[state];
    rc_style->bg[state] = parent->bg[state];
    rc_style->text[state] = parent->text[state];
    rc_style->base[state] = parent->base[state];
    replace_string(&rc_style->bg_pixmap_name[state], parent->bg_pixmap_name[state]);
  }
  if (parent->fontset_name)
    replace_string(&rc_style->fontset_name, parent->fontset_name);
  else if (parent->font_name)
    replace_string(&rc_style->font_name, parent->font_name);
}

// The parent is copied before the items are read, so the items override it. Later changes to the
// parent do not reach this style.
ilvouint parse_style_items(IlvoScanner *scanner, RuxRcStyle *rc_style) {
  if (peek(scanner) == '=') {
    next(scanner);
    if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
    RuxRcStyle *parent = find_rc_style(scanner->value.v_string);
    // An unknown parent is ignored without an error; a style naming itself has nothing to copy.
    if (parent && parent != rc_style) inherit(rc_style, parent);
  }
  if (next(scanner) != '{') return ILVO_TOKEN_LEFT_CURLY;
  for (;;) {
    ilvouint expected;
    switch (peek(scanner)) {
      case '}':
        next(scanner);
        return ILVO_TOKEN_NONE;
      case RUX_RC_TOKEN_FG:
      case RUX_RC_TOKEN_BG:
      case RUX_RC_TOKEN_BASE:
      case RUX_RC_TOKEN_TEXT:
        expected = parse_color_item(scanner, rc_style);
        break;
      case RUX_RC_TOKEN_FONT:
      case RUX_RC_TOKEN_FONTSET:
        expected = parse_font_item(scanner, rc_style);
        break;
      case RUX_RC_TOKEN_BG_PIXMAP:
        expected = parse_bg_pixmap_item(scanner, rc_style);
        break;
      case RUX_RC_TOKEN_ENGINE:
        expected = parse_engine_item(scanner, rc_style);
        break;
      default:
        // Consumes the unexpected token so that the report names it.
        next(scanner);
        expected = ILVO_TOKEN_RIGHT_CURLY;
        break;
    }
    if (expected != ILVO_TOKEN_NONE) return expected;
  }
}

// "style" name ["=" parent] "{" items "}".
ilvouint parse_style(IlvoScanner *scanner) {
  if (next(scanner) != RUX_RC_TOKEN_STYLE) return RUX_RC_TOKEN_STYLE;
  if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  // Copied, because the next token replaces scanner->value.
  std::string name = scanner->value.v_string;
  // A second block with a known name adds to the existing style instead of replacing it.
  RuxRcStyle *rc_style = find_rc_style(name);
  bool is_new = !rc_style;
  if (is_new) {
    rc_style = rux_rc_style_new();
    rc_style->name = ilvo_strdup(name.c_str());
  }
  ilvouint expected = parse_style_items(scanner, rc_style);
  if (expected != ILVO_TOKEN_NONE) {
    // A new style that fails to parse is dropped before anyone can find it; an existing one keeps
    // the items read so far.
    if (is_new) rux_rc_style_unref(rc_style);
    return expected;
  }
  if (is_new) rc_style_table[name] = rc_style;
  return ILVO_TOKEN_NONE;
}

// ("widget" | "widget_class" | "class") pattern, then "style" name or
// "binding" [":" priority] name.
ilvouint parse_path_statement(IlvoScanner *scanner) {
  RuxPathType path_type;
  switch (next(scanner)) {
    case RUX_RC_TOKEN_WIDGET:
      path_type = RUX_PATH_WIDGET;
      break;
    case RUX_RC_TOKEN_WIDGET_CLASS:
      path_type = RUX_PATH_WIDGET_CLASS;
      break;
    case RUX_RC_TOKEN_CLASS:
      path_type = RUX_PATH_CLASS;
      break;
    default:
      return RUX_RC_TOKEN_WIDGET_CLASS;
  }
  if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  std::string pattern = scanner->value.v_string;

  ilvouint token = next(scanner);
  if (token == RUX_RC_TOKEN_STYLE) {
    if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
    RuxRcStyle *rc_style = find_rc_style(scanner->value.v_string);
    // The style must be defined before the pattern that uses it; the binding set below follows the
    // same rule.
    if (!rc_style) return ILVO_TOKEN_STRING;
    // Indexed by path_type, so the order must follow the values of RuxPathType.
    std::deque<RcSet> *lists[] = {&widget_sets, &widget_class_sets, &class_sets};
    add_set(*lists[path_type], rc_style, pattern.c_str());
    return ILVO_TOKEN_NONE;
  }
  if (token == RUX_RC_TOKEN_BINDING) {
    RuxPathPriorityType priority;
    ilvouint expected = rux_rc_parse_priority(scanner, &priority);
    if (expected != ILVO_TOKEN_NONE) return expected;
    if (next(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
    RuxBindingSet *set = rux_binding_set_find(scanner->value.v_string);
    if (!set) return ILVO_TOKEN_STRING;
    rux_binding_set_add_path(set, path_type, pattern.c_str(), priority);
    return ILVO_TOKEN_NONE;
  }
  return RUX_RC_TOKEN_STYLE;
}

// Chooses by peeking, so each routine reads its own keyword. An unknown token is consumed here for
// the report.
ilvouint parse_statement(IlvoScanner *scanner) {
  switch (peek(scanner)) {
    case RUX_RC_TOKEN_INCLUDE:
      return parse_include(scanner);
    case RUX_RC_TOKEN_PIXMAP_PATH:
      return parse_path_list(scanner, pixmap_path, append_default_pixmap_entry);
    case RUX_RC_TOKEN_MODULE_PATH:
      return parse_path_list(scanner, module_path, append_default_module_entries);
    case RUX_RC_TOKEN_STYLE:
      return parse_style(scanner);
    case RUX_RC_TOKEN_BINDING:
      return rux_binding_parse_binding(scanner);
    case RUX_RC_TOKEN_WIDGET:
    case RUX_RC_TOKEN_WIDGET_CLASS:
    case RUX_RC_TOKEN_CLASS:
      return parse_path_statement(scanner);
    default:
      next(scanner);
      return RUX_RC_TOKEN_STYLE;
  }
}

void report(IlvoScanner *scanner, ilvouint expected) {
  const char *symbol_name = nullptr;
  std::string message;
  // The keywords belong to scope 0. In another scope, such as an engine's own, the same number may
  // mean something else, so no name is given.
  if (scanner->scope_id == 0) {
    symbol_name = keyword_name(scanner->token);
    if (const char *name = keyword_name(expected)) message = std::string("e.g. `") + name + "'";
  }
  ilvo_scanner_unexp_token(scanner, IlvoTokenType(expected), NULL, "keyword", symbol_name,
                           message.empty() ? nullptr : message.c_str(), TRUE);
}

// Parses a file (input_fd >= 0) or a text, one statement after another,
// up to the end or the first statement that fails.
void rux_rc_parse_any(const ilvochar *input_name, ilvoint input_fd, const ilvochar *input_string) {
  // Exactly one of the two inputs must be given.
  if (input_fd >= 0)
    ilvo_assert(input_string == NULL);
  else
    ilvo_assert(input_string != NULL);
  IlvoScannerConfig config = scanner_config();
  IlvoScanner *scanner = ilvo_scanner_new(&config);
  scanner->input_name = input_name;
  if (input_fd >= 0)
    ilvo_scanner_input_file(scanner, input_fd);
  else
    ilvo_scanner_input_text(scanner, input_string, ilvouint(strlen(input_string)));
  // Each scanner has its own symbol table, so the keywords are added anew for every input, with
  // the token value stored as the symbol's pointer.
  for (const Keyword &keyword : keywords)
    ilvo_scanner_scope_add_symbol(scanner, 0, keyword.name,
                                  reinterpret_cast<ilvopointer>(uintptr_t(keyword.token)));
  while (peek(scanner) != ILVO_TOKEN_EOF) {
    ilvouint expected = parse_statement(scanner);
    if (expected != ILVO_TOKEN_NONE) {
      report(scanner, expected);
      break;
    }
  }
  ilvo_scanner_destroy(scanner);
}

}  // namespace

// Loading.

void rux_rc_init(void) {
  // Only queries the locale, so a program that wants variants has to set its locale first. "C"
  // gives none.
  const char *locale = setlocale(LC_CTYPE, NULL);
  std::vector<std::string> variants = locale_variants(locale ? locale : "C");

  // The paths are reset before any file is read, since the files may change them.
  pixmap_path.clear();
  append_default_pixmap_entry();
  module_path.clear();
  append_default_module_entries();
  make_default_files();

  // Names are copied so that a change to the default list during parsing cannot disturb the loop.
  std::vector<std::string> files;
  for (ilvochar **file = default_files.data(); *file; file++) files.push_back(*file);
  for (const std::string &file : files) {
    // Shortest variant first: ruxrc.de, then ruxrc.de_DE, then the plain ruxrc. As newer sets go
    // to the front, a pattern in the plain file takes precedence over the same one in a variant.
    for (auto variant = variants.rbegin(); variant != variants.rend(); ++variant)
      rux_rc_parse((file + "." + *variant).c_str());
    rux_rc_parse(file.c_str());
  }
}

void rux_rc_parse(const ilvochar *filename) {
  ilvo_return_if_fail(filename != NULL);
  rux_rc_parse_file(filename, true);
}

// Leaves no file record, so what the text defined is lost when rux_rc_reparse_all clears the
// state.
void rux_rc_parse_string(const ilvochar *rc_string) {
  ilvo_return_if_fail(rc_string != NULL);
  rux_rc_parse_any("-", -1, rc_string);
}

// Rereads everything when at least one known file is newer than when last read, and tells whether
// it did. A deleted file does not count as a change.
ilvoboolean rux_rc_reparse_all(void) {
  bool changed = false;
  for (const RcFile &file : rc_files) {
    const std::string &name = file.canonical_name.empty() ? file.name : file.canonical_name;
    struct stat info;
    if (stat(name.c_str(), &info) == 0 &&
        static_cast<unsigned long>(info.st_mtime) > static_cast<unsigned long>(file.mtime)) {
      changed = true;
      break;
    }
  }
  if (!changed) return FALSE;

  clear_rc_state();
  rux_rc_init();
  // Gathered first because parsing may append to rc_files, which would invalidate the loop's
  // iterators.
  std::vector<std::string> reloaded;
  for (const RcFile &file : rc_files)
    if (file.reload) reloaded.push_back(file.name);
  for (const std::string &name : reloaded) rux_rc_parse_file(name.c_str(), false);
  return TRUE;
}

void rux_rc_add_default_file(const ilvochar *filename) {
  ilvo_return_if_fail(filename != NULL);
  // Building the list first keeps the built-in files ahead of this one; built later, it would
  // clear the addition.
  make_default_files();
  add_default_file(filename);
}

void rux_rc_set_default_files(ilvochar **filenames) {
  ilvo_return_if_fail(filenames != NULL);
  // Marks the list as made, so rux_rc_init keeps the caller's choice. The null-terminated array
  // must be the caller's own, as the current list is freed before it is read.
  make_default_files();
  clear_default_files();
  for (ilvochar **file = filenames; *file; file++) add_default_file(*file);
}

// The array and its strings stay with this module, and the pointer holds until the list next
// changes.
ilvochar **rux_rc_get_default_files(void) {
  make_default_files();
  return default_files.data();
}

ilvochar *rux_rc_get_theme_dir(void) {
  return ilvo_strdup(prefixed("RUX_DATA_PREFIX", "/share/themes").c_str());
}

ilvochar *rux_rc_get_module_dir(void) {
  return ilvo_strdup(prefixed("RUX_EXE_PREFIX", "/lib/rux/themes/engines").c_str());
}

// The scanner serves only to add a line number to the warning and may be null. The caller frees
// the result.
ilvochar *rux_rc_find_pixmap_in_path(IlvoScanner *scanner, const ilvochar *pixmap_file) {
  ilvo_return_val_if_fail(pixmap_file != NULL, NULL);
  if (ilvochar *path = find_in_path(pixmap_path, pixmap_file)) return path;
  if (scanner)
    ilvo_warning(dgettext("rux+", "Unable to locate image file in pixmap_path: \"%s\" line %d"),
                 pixmap_file, ilvoint(ilvo_scanner_cur_line(scanner)));
  else
    ilvo_warning(dgettext("rux+", "Unable to locate image file in pixmap_path: \"%s\""),
                 pixmap_file);
  return nullptr;
}

// Unlike the pixmap search it gives no warning, so the caller must handle null.
ilvochar *rux_rc_find_module_in_path(const ilvochar *module_file) {
  ilvo_return_val_if_fail(module_file != NULL, NULL);
  return find_in_path(module_path, module_file);
}

void rux_rc_set_image_loader(RuxImageLoader loader) { image_loader = loader; }

NoxPixmap *rux_rc_load_image(NoxColormap *colormap, NoxColor *transparent_color,
                             const ilvochar *filename) {
  ilvo_return_val_if_fail(filename != NULL, NULL);
  // Answered before any loader runs, as "<parent>" names no file.
  if (strcmp(filename, "<parent>") == 0) return RUX_PARENT_RELATIVE_BG;
  if (image_loader) return image_loader(NULL, colormap, NULL, transparent_color, filename);
  return nox_pixmap_colormap_create_from_xpm(NULL, colormap, NULL, transparent_color, filename);
}

// Parsing helpers.

ilvouint rux_rc_parse_state(IlvoScanner *scanner, RuxStateType *state) {
  ilvo_return_val_if_fail(scanner != NULL, ILVO_TOKEN_ERROR);
  ilvo_return_val_if_fail(state != NULL, ILVO_TOKEN_ERROR);
  // Engine parsers may call this from a scope of their own, where "NORMAL" is no keyword; the old
  // scope is restored on success and on failure.
  ilvouint old_scope = ilvo_scanner_set_scope(scanner, 0);
  ilvouint expected = ILVO_TOKEN_NONE;
  if (next(scanner) != '[') {
    expected = ILVO_TOKEN_LEFT_BRACE;
  } else {
    ilvouint token = next(scanner);
    // Relies on the five tokens running without gaps in the order of RuxStateType: PRELIGHT is
    // NORMAL + 2 and gives state 2.
    if (token >= RUX_RC_TOKEN_NORMAL && token <= RUX_RC_TOKEN_INSENSITIVE)
      *state = RuxStateType(token - RUX_RC_TOKEN_NORMAL);
    else
      expected = RUX_RC_TOKEN_NORMAL;
    if (expected == ILVO_TOKEN_NONE && next(scanner) != ']') expected = ILVO_TOKEN_RIGHT_BRACE;
  }
  ilvo_scanner_set_scope(scanner, old_scope);
  return expected;
}

// Accepts { red, green, blue } or a quoted hex string. Components are written as they are read, so
// a failure midway may leave the colour partly changed.
ilvouint rux_rc_parse_color(IlvoScanner *scanner, NoxColor *color) {
  ilvo_return_val_if_fail(scanner != NULL, ILVO_TOKEN_ERROR);
  ilvo_return_val_if_fail(color != NULL, ILVO_TOKEN_ERROR);
  ilvouint token = next(scanner);
  if (token == '{') {
    ilvouint16 *components[] = {&color->red, &color->green, &color->blue};
    for (int i = 0; i < 3; i++) {
      if (i > 0 && next(scanner) != ',') return ILVO_TOKEN_COMMA;
      ilvouint expected = parse_component(scanner, components[i]);
      if (expected != ILVO_TOKEN_NONE) return expected;
    }
    return next(scanner) == '}' ? ILVO_TOKEN_NONE : ILVO_TOKEN_RIGHT_CURLY;
  }
  if (token == ILVO_TOKEN_STRING && parse_hex_color(scanner->value.v_string, color))
    return ILVO_TOKEN_NONE;
  return ILVO_TOKEN_STRING;
}

ilvouint rux_rc_parse_priority(IlvoScanner *scanner, RuxPathPriorityType *priority) {
  ilvo_return_val_if_fail(scanner != NULL, ILVO_TOKEN_ERROR);
  ilvo_return_val_if_fail(priority != NULL, ILVO_TOKEN_ERROR);
  *priority = RUX_PATH_PRIO_RC;
  // Peeked, because without a ":" the next token is the binding's name, which the caller reads;
  // the priority is then RC.
  if (peek(scanner) != ':') return ILVO_TOKEN_NONE;
  next(scanner);
  switch (next(scanner)) {
    case RUX_RC_TOKEN_LOWEST:
      *priority = RUX_PATH_PRIO_LOWEST;
      return ILVO_TOKEN_NONE;
    case RUX_RC_TOKEN_RUX:
      *priority = RUX_PATH_PRIO_RUX;
      return ILVO_TOKEN_NONE;
    case RUX_RC_TOKEN_APPLICATION:
      *priority = RUX_PATH_PRIO_APPLICATION;
      return ILVO_TOKEN_NONE;
    case RUX_RC_TOKEN_RC:
      *priority = RUX_PATH_PRIO_RC;
      return ILVO_TOKEN_NONE;
    case RUX_RC_TOKEN_HIGHEST:
      *priority = RUX_PATH_PRIO_HIGHEST;
      return ILVO_TOKEN_NONE;
    default:
      return RUX_RC_TOKEN_APPLICATION;
  }
}

// Rc styles.

RuxRcStyle *rux_rc_style_new(void) {
  auto *rc_style = ilvo_new0(RuxRcStyle, 1);
  // Zeroed memory means that no colour, font, pixmap or engine is set. The single reference is the
  // caller's.
  rc_style->ref_count = 1;
  return rc_style;
}

void rux_rc_style_ref(RuxRcStyle *rc_style) {
  ilvo_return_if_fail(rc_style != NULL);
  rc_style->ref_count += 1;
}

void rux_rc_style_unref(RuxRcStyle *rc_style) {
  ilvo_return_if_fail(rc_style != NULL);
  ilvo_return_if_fail(rc_style->ref_count > 0);
  rc_style->ref_count -= 1;
  if (rc_style->ref_count > 0) return;
  // The engine goes first, while the style is still whole for its destroy hook.
  set_engine(rc_style, nullptr);
  ilvo_free(rc_style->name);
  ilvo_free(rc_style->fontset_name);
  ilvo_free(rc_style->font_name);
  for (ilvochar *name : rc_style->bg_pixmap_name) ilvo_free(name);
  ilvo_free(rc_style);
}

// Takes no reference: the caller keeps the rc style alive while the set exists, which is until a
// reparse empties the lists. The same holds for the two functions below.
void rux_rc_add_widget_name_style(RuxRcStyle *rc_style, const ilvochar *pattern) {
  ilvo_return_if_fail(rc_style != NULL);
  ilvo_return_if_fail(pattern != NULL);
  add_set(widget_sets, rc_style, pattern);
}

void rux_rc_add_widget_class_style(RuxRcStyle *rc_style, const ilvochar *pattern) {
  ilvo_return_if_fail(rc_style != NULL);
  ilvo_return_if_fail(pattern != NULL);
  add_set(widget_class_sets, rc_style, pattern);
}

void rux_rc_add_class_style(RuxRcStyle *rc_style, const ilvochar *pattern) {
  ilvo_return_if_fail(rc_style != NULL);
  ilvo_return_if_fail(pattern != NULL);
  add_set(class_sets, rc_style, pattern);
}

// The order of collection is the precedence: the widget's own rc style, patterns on its name path,
// on its class path, then on its type. The returned style belongs to the cache and carries no new
// reference; null means that nothing applies.
RuxStyle *rux_rc_get_style(RuxWidget *widget) {
  ilvo_return_val_if_fail(widget != NULL, NULL);
  std::vector<RuxRcStyle *> found;
  if (auto *own = static_cast<RuxRcStyle *>(rux_object_get_data(RUX_OBJECT(widget), "rux-rc-style")))
    found.push_back(own);
  collect_by_path(widget_sets, rux_widget_path, widget, found);
  collect_by_path(widget_class_sets, rux_widget_class_path, widget, found);
  if (!class_sets.empty()) {
    // Walks from the widget's type up to its ancestors, so a rule for the type itself beats one
    // for a parent type, whatever their age.
    for (RuxType type = RUX_OBJECT_TYPE(widget); type; type = rux_type_parent(type)) {
      const char *name = rux_type_name(type);
      std::string name_reversed(name);
      std::reverse(name_reversed.begin(), name_reversed.end());
      collect(class_sets, ilvouint(strlen(name)), name, name_reversed.c_str(), found);
    }
  }
  if (found.empty()) return nullptr;

  auto cached = style_cache.find(found);
  if (cached != style_cache.end()) return cached->second;
  // The merged rc style passes to the new style, and the style's first reference to the cache.
  RuxStyle *style = rux_rc_style_to_style(merged(found));
  style_cache[found] = style;
  return style;
}
