// The file selection and the file-name completion engine beneath it.
//
// The engine resolves typed text against the file system.  It keeps a
// reference directory; a text is split into the directories its complete
// components name (descended one at a time, each component a shell pattern
// matched case-insensitively) and a last component that is matched against
// the entries of the directory reached.  Directory listings are cached by
// the directory's identity (device, inode, modification time), so an
// unchanged directory is read once however often it is completed in; the
// cache is cut back at the start of every completion.  Names that begin
// with "~" resolve through the user database.  Every failure is a NULL or
// FALSE result with the error kept in cmpl_last_error.
#include "ruxlib/widgets/dialogs/ruxfilesel.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <libintl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvoplatform.h>
#include <ilvo/ilvostrfuncs.h>

#include "ruxlib/core/ruxmisc.h"
#include "ruxlib/core/ruxstyle.h"
#include "ruxlib/widgets/basic/ruxbox.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxbuttonbox.h"
#include "ruxlib/widgets/basic/ruxhbox.h"
#include "ruxlib/widgets/basic/ruxhbuttonbox.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxvbox.h"
#include "ruxlib/widgets/dialogs/ruxdialog.h"
#include "ruxlib/widgets/lists/ruxclist.h"
#include "ruxlib/widgets/menus/ruxmenu.h"
#include "ruxlib/widgets/menus/ruxmenuitem.h"
#include "ruxlib/widgets/menus/ruxoptionmenu.h"
#include "ruxlib/widgets/scrolling/ruxscrolledwindow.h"
#include "ruxlib/widgets/text/ruxentry.h"

// ---------------------------------------------------------------------------
// The completion engine.

namespace {

// Names that would not fit a path buffer of this size are refused.
constexpr size_t CMPL_PATH_LIMIT = 260;
// Kept in the same variable as errno values, so cmpl_error_text has to test for it before it hands
// the number to ilvo_strerror.
constexpr ilvoint32 CMPL_NAME_TOO_LONG = 65535;
// Counts listings, not openings. One completion may push the cache past this number; the excess
// goes when the next completion starts.
constexpr size_t CMPL_DIRECTORY_CACHE_SIZE = 11;
constexpr int CMPL_DRIVES = 26;
// Wildcards do not match "/", and case is ignored. FNM_PERIOD is not among the flags, so "*" also
// matches names that begin with a dot, including "." and "..".
constexpr int CMPL_FNMATCH_FLAGS = FNM_PATHNAME | FNM_CASEFOLD;

// Shared by every file selection in the process. Success does not clear it, so it means something
// only right after a call has reported failure.
ilvoint32 cmpl_last_error = 0;

// The name is a bare pointer into the string of the same listing. That string must not change once
// the entries are filled in, and an entry must not be used after its listing is gone.
struct CmplEntry {
  bool is_dir;
  const char *name;  // into the listing's names
};

// One read of a directory, shared by every opening of it.
struct CmplListing {
  // Inode, device and modification time together form the cache key that cmpl_open_dir compares.
  ino_t inode;
  timespec mtime;
  dev_t device;
  std::string names;  // every name, NUL-terminated
  std::vector<CmplEntry> entries;
};

// One opening of a directory: a position in a shared listing plus the name it was reached by. Two
// openings of the same directory can share a listing while each keeps its own index. Openings
// belong to open_dirs in the state, and cmpl_prune_cache frees them all except the reference
// directory, so other pointers to them last until the next completion begins.
struct CmplDir {
  std::shared_ptr<CmplListing> listing;
  std::string full_name;
  CmplDir *parent;   // the directory it was entered from while enumerating
  int index;         // the entry being examined; -1 before the first
  // Borrowed from the string given to cmpl_completion_matches, which must therefore outlive the
  // whole enumeration.
  const char *cmpl_text;  // what remains to be matched here (into the text)
};

// The state holds a single one of these and rewrites it for each match, so callers must take what
// they need before asking for the next. Entries that do not match are returned too, with matches
// false, and the caller skips them.
struct CmplResult {
  std::string text;
  bool matches;
  bool is_dir;
};

struct CmplUser {
  std::string login;
  std::string home;
};

// Directories whose entries are all taken as directories, without asking
// for each one's status (network trees where that is slow).
struct NoStatRoot {
  const char *name;
  // The status beside it is meaningful only when this is true.
  bool exists;
  struct stat status;
};
NoStatRoot cmpl_no_stat_roots[] = {{"/afs", false, {}}, {"/net", false, {}}};

}  // namespace

// Everything one file selection needs for completion. The fields describing a running enumeration
// are reset by cmpl_completion_matches, while the reference directory, the cached listings and the
// user table carry over from one completion to the next.
struct _CmplState {
  // How much of the typed text was understood: for files, the length of the components already
  // descended; for user names, the longest start shared with a login that did not match, plus one
  // for the "~".
  ilvoint32 valid_prefix_len = 0;
  std::string common_text;
  // -1 until a first match arrives. 0 means the matches have nothing in common, and it stays 0 for
  // the rest of the enumeration.
  ilvoint32 common_len = -1;
  bool common_is_dir = false;
  bool users_read = false;
  std::vector<CmplUser> users;
  const char *text = nullptr;
  // The position in the user table. A value of 0 or more tells cmpl_next_match that user names are
  // being enumerated; -1 sends it to the files.
  ilvoint32 user_index = -1;
  // Where the enumeration started. Names of matches found deeper down are given relative to it.
  CmplDir *completion_dir = nullptr;
  // The directory being examined now. It moves down into matching subdirectories and back up
  // through their parents; null ends the enumeration.
  CmplDir *active_dir = nullptr;
  CmplResult result;
  // The directory that relative texts are resolved against. Each completion that reaches a
  // directory makes that one the new reference. It is null when the starting directory could not
  // be opened.
  CmplDir *reference_dir = nullptr;
  std::list<std::unique_ptr<CmplDir>> open_dirs;
  // Newest first, so that cutting the tail drops the listings read longest ago.
  std::list<std::shared_ptr<CmplListing>> listings;
  std::string full_name;  // what cmpl_full_name answers last
};

namespace {

// Returns false so that a bool function can record an error and leave in one statement. Functions
// that return pointers call it and then return nullptr.
bool fail(ilvoint32 error) {
  cmpl_last_error = error;
  return false;
}

// An inode number is unique only within its device, so both must agree.
bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

bool ends_with(const std::string &s, const char *tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A drive's pseudo entry: "[", the letter, ":", "]".
bool is_drive_entry(const char *name) {
  // The tests run left to right and each one rules out an early end of the string, so a short name
  // is not read past its terminator.
  return name[0] == '[' && name[1] && name[2] == ':' && name[3] == ']' && !name[4];
}

// Joins a directory and a name below it; a root already ends in "/".
std::string join(const std::string &dir, const char *name) {
  // For example "/" and "etc" give "/etc", "/home" and "ann" give "/home/ann", and an empty
  // directory leaves the name alone.
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A malformed pattern makes fnmatch return an error, which counts here as no match.
bool matches(const std::string &pattern, const char *name) {
  return fnmatch(pattern.c_str(), name, CMPL_FNMATCH_FLAGS) == 0;
}

// -1 when a is exhausted first, otherwise the index where a and b differ
// case-insensitively or where b ends.
int cmpl_first_difference(const char *a, const char *b) {
  // The end of a is tested first, so equal strings give -1. "read" against "README" gives -1,
  // "reader" against "Readme" gives 4, and "abc" against "ab" gives 2.
  for (int i = 0;; i++) {
    if (!a[i]) return -1;
    if (!b[i] || std::tolower(static_cast<unsigned char>(a[i])) !=
                     std::tolower(static_cast<unsigned char>(b[i])))
      return i;
  }
}

// The roots are examined once per process, on the first call, so one that appears later is not
// noticed. The comparison is with the directory itself: entries directly inside a root are taken
// as directories, while those of its subdirectories are examined as usual.
bool stat_each_entry(const struct stat &dir_status) {
  static bool filled = false;
  if (!filled) {
    filled = true;
    for (NoStatRoot &root : cmpl_no_stat_roots)
      root.exists = stat(root.name, &root.status) == 0;
  }
  for (const NoStatRoot &root : cmpl_no_stat_roots)
    if (root.exists && same_file(root.status, dir_status)) return false;
  return true;
}

// Reads a directory in one pass, so that entries appearing or vanishing
// while it is read cannot outgrow what was sized for them.
std::shared_ptr<CmplListing> cmpl_read_listing(const std::string &name, bool stat_entries,
                                               const struct stat &status) {
  // Tested before opening, so an overlong name costs no system call.
  if (name.size() > CMPL_PATH_LIMIT) {
    fail(CMPL_NAME_TOO_LONG);
    return nullptr;
  }
  DIR *directory = opendir(name.c_str());
  if (!directory) {
    fail(errno);
    return nullptr;
  }
  auto listing = std::make_shared<CmplListing>();
  // The identity comes from the status taken before the read. If the directory changes during the
  // read and its modification time moves, the next lookup misses this listing and reads again.
  listing->inode = status.st_ino;
  listing->mtime = status.st_mtim;
  listing->device = status.st_dev;
  // Offsets are kept instead of pointers because names may be reallocated each time it grows.
  std::vector<std::pair<size_t, bool>> found;  // offset into names, is_dir
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared in every round because the stat below may have set it.
    errno = 0;
    const dirent *entry = readdir(directory);
    if (!entry) break;
    size_t length = std::strlen(entry->d_name);
    // The 2 allows for the separating slash and the terminator. With a directory name of 200
    // characters, an entry of 57 still fits (259) and one of 58 does not. One such entry fails the
    // whole directory.
    if (length + name.size() + 2 > CMPL_PATH_LIMIT - 1) {
      closedir(directory);
      fail(CMPL_NAME_TOO_LONG);
      return nullptr;
    }
    bool is_dir = true;
    // ".." is taken as a directory without asking. stat follows symbolic links, so a link to a
    // directory counts as a directory, while a link to nothing counts as a file.
    if (stat_entries && std::strcmp(entry->d_name, "..") != 0) {
      struct stat entry_status;
      is_dir = stat(join(name, entry->d_name).c_str(), &entry_status) == 0 &&
               S_ISDIR(entry_status.st_mode);
    }
    found.emplace_back(listing->names.size(), is_dir);
    // The extra character copies the terminator, which is what separates the names in the string.
    listing->names.append(entry->d_name, length + 1);
  }
  // Saved before closedir, which may change errno.
  int read_error = errno;
  closedir(directory);
  if (read_error) {
    fail(read_error);
    return nullptr;
  }

  // Marks where the real entries end. The drive entries added after it are left out of the sort,
  // so they stay at the end in letter order.
  size_t named = found.size();
  ilvouint current = 0;
  ilvoulong drives = 0;
  if (ilvo_platform_query_drives(&current, &drives))
    for (int drive = 0; drive < CMPL_DRIVES; drive++)
      if (drives & (1ul << drive)) {
        // Bit 0 of the mask stands for A, so bit 2 gives "[C:]". The size of 5 includes the
        // terminator.
        char pseudo[5] = {'[', char('A' + drive), ':', ']', '\0'};
        found.emplace_back(listing->names.size(), true);
        listing->names.append(pseudo, 5);
      }

  // names has its final size now, so pointers into it can be taken.
  for (const auto &[offset, is_dir] : found)
    listing->entries.push_back({is_dir, listing->names.data() + offset});
  std::sort(listing->entries.begin(), listing->entries.begin() + long(named),
            [](const CmplEntry &a, const CmplEntry &b) { return strcasecmp(a.name, b.name) < 0; });
  return listing;
}

// Makes a new opening on a listing that may be shared. The pointer returned is not owned by the
// caller: open_dirs holds the object.
CmplDir *cmpl_attach_dir(std::shared_ptr<CmplListing> listing, const std::string &name,
                         CmplState *state) {
  auto dir = std::make_unique<CmplDir>();
  dir->listing = std::move(listing);
  dir->full_name = name;
  dir->parent = nullptr;
  dir->index = -1;
  dir->cmpl_text = nullptr;
  state->open_dirs.push_front(std::move(dir));
  return state->open_dirs.front().get();
}

CmplDir *cmpl_open_dir(const std::string &name, CmplState *state) {
  struct stat status;
  // The status is asked for on every opening, even of a cached directory, because it supplies the
  // identity to look up.
  if (stat(name.c_str(), &status) != 0) {
    fail(errno);
    return nullptr;
  }
  if (!S_ISDIR(status.st_mode)) {
    fail(ENOTDIR);
    return nullptr;
  }
  // A hit keeps its place in the list, so listings age by when they were read and not by when they
  // were last used. The new opening takes the name given here, which may differ from the one the
  // listing was read under.
  for (const std::shared_ptr<CmplListing> &listing : state->listings)
    if (listing->inode == status.st_ino && listing->device == status.st_dev &&
        listing->mtime.tv_sec == status.st_mtim.tv_sec &&
        listing->mtime.tv_nsec == status.st_mtim.tv_nsec)
      return cmpl_attach_dir(listing, name, state);
  // A failed read leaves nothing in the cache, so the next attempt tries the disk again.
  std::shared_ptr<CmplListing> listing = cmpl_read_listing(name, stat_each_entry(status), status);
  if (!listing) return nullptr;
  state->listings.push_front(listing);
  return cmpl_attach_dir(std::move(listing), name, state);
}

CmplDir *cmpl_open_subdir(CmplDir *dir, const char *name, CmplState *state) {
  // The same bound that cmpl_read_listing applies to entries. It is needed here as well because
  // the name may be typed text that is in no listing.
  if (dir->full_name.size() + std::strlen(name) + 2 > CMPL_PATH_LIMIT - 1) {
    fail(CMPL_NAME_TOO_LONG);
    return nullptr;
  }
  return cmpl_open_dir(join(dir->full_name, name), state);
}

// The home directory a text beginning with "~" names: the current user's
// for "~" or "~/...", the named user's otherwise.
bool user_home(const char *text, std::string &home) {
  ilvo_assert(text && text[0] == '~');
  const char *slash = std::strchr(text, '/');
  // "~ann/src" gives "ann"; "~" and "~/src" give an empty name, which means the current user.
  std::string user(text + 1, slash ? slash : text + std::strlen(text));
  if (user.empty()) {
    const char *own = ilvo_get_home_dir();
    if (!own) return fail(ENOENT);
    home = own;
    return true;
  }
  // getpwnam also returns null for an unknown user, and then it may leave errno untouched.
  // Clearing it first lets that case be reported as ENOENT.
  errno = 0;
  const passwd *entry = getpwnam(user.c_str());
  if (!entry || !entry->pw_dir) return fail(errno ? errno : ENOENT);
  home = entry->pw_dir;
  return true;
}

CmplDir *open_user_dir(const char *text, CmplState *state) {
  std::string home;
  if (!user_home(text, home)) return nullptr;
  return cmpl_open_dir(home, state);
}

// Opens the directory where the text starts and points *remaining at what is still to be resolved
// below it. An absolute text starts at its root and a relative one at the reference directory.
CmplDir *cmpl_open_start_dir(const char *text, const char **remaining, CmplState *state) {
  CmplDir *dir;
  if (ilvouint root = ilvo_platform_path_root_length(text)) {
    dir = cmpl_open_dir(std::string(text, root), state);
    *remaining = text + root;
  } else if (!state->reference_dir) {
    dir = cmpl_open_dir(ilvo_platform_current_root(), state);
    *remaining = text;
  } else if (text[0] == '~') {
    // "~ann/src/ma" opens ann's home directory and leaves "src/ma". Without a slash nothing
    // remains.
    dir = open_user_dir(text, state);
    const char *slash = std::strchr(text, '/');
    *remaining = slash ? slash + 1 : text + std::strlen(text);
  } else {
    // Opened again by name instead of reusing the object, so a directory that has changed since
    // then gets a new listing.
    dir = cmpl_open_dir(state->reference_dir->full_name, state);
    *remaining = text;
  }
  if (dir) {
    dir->index = -1;
    dir->parent = nullptr;
  }
  return dir;
}

// The parent of "<dir>/..": its textual parent when the system's ".." is
// that directory, otherwise (a symbolic link was followed) the system's
// own name for it.
bool cmpl_parent_name(const std::string &dotdot, std::string &parent) {
  // This is what the system reaches through "..", against which the textual parent is checked. For
  // "/home/ann/.." the textual parent is "/home", and it is kept if both are the same directory.
  struct stat real;
  if (stat(dotdot.c_str(), &real) != 0) return fail(errno);
  std::string dir = dotdot.substr(0, dotdot.size() - 3);
  size_t slash = dir.rfind('/');
  if (slash != std::string::npos) {
    // A slash at position 0 means that the parent is the root, where cutting before the slash
    // would leave nothing.
    std::string textual = slash == 0 ? std::string("/") : dir.substr(0, slash);
    struct stat status;
    if (stat(textual.c_str(), &status) == 0 && same_file(status, real)) {
      parent = textual;
      return true;
    }
  }
  // With a null buffer realpath allocates the result, which has to go back through free and not
  // ilvo_free.
  char *resolved = realpath(dotdot.c_str(), nullptr);
  if (!resolved) return fail(errno);
  parent = resolved;
  std::free(resolved);
  if (parent.size() > CMPL_PATH_LIMIT - 1) return fail(CMPL_NAME_TOO_LONG);
  return true;
}

// Takes a final "." or ".." component out of a directory's name.
bool cmpl_normalise_dir_name(CmplDir *dir) {
  std::string &name = dir->full_name;
  // A single trailing slash is dropped first so that "/./" and "/../" meet the tests below; other
  // names keep theirs.
  if (name.size() > 1 && (ends_with(name, "/./") || ends_with(name, "/../"))) name.pop_back();
  if (ends_with(name, "/.")) {
    name = name.size() == 2 ? std::string("/") : name.substr(0, name.size() - 2);
  } else if (ends_with(name, "/..")) {
    std::string head = name.substr(0, name.size() - 3);
    // There is nothing above a root, so ".." there leads to the root itself.
    if (head.empty() || ilvo_platform_path_is_root(head.c_str())) {
      name = ilvo_platform_current_root();
    } else {
      std::string parent;
      if (!cmpl_parent_name(name, parent)) return false;
      name = parent;
    }
  }
  return true;
}

// Follows the complete components of the text, advancing *remaining past
// each.  A component that matches two subdirectories stops the descent
// there: the enumeration then enters each of them.
CmplDir *cmpl_descend(CmplDir *dir, const char **remaining, CmplState *state) {
  // Each round consumes one component that ends in a slash; the text after the last slash is left
  // for the enumeration. On failure *remaining stays at the component that could not be entered,
  // which tells the caller how far the text was good.
  while (const char *slash = std::strchr(*remaining, '/')) {
    std::string pattern(*remaining, slash);
    const char *match = nullptr;
    for (const CmplEntry &entry : dir->listing->entries) {
      if (!entry.is_dir || !matches(pattern, entry.name)) continue;
      // *remaining still points at the ambiguous component, so attempt_file_completion sees its
      // slash and tries each directory that fits.
      if (match) return dir;
      match = entry.name;
    }
    // When nothing in the listing fits, the typed text is opened literally. Usually that fails,
    // and the attempt supplies the error to report.
    CmplDir *next = cmpl_open_subdir(dir, match ? match : pattern.c_str(), state);
    if (!next) return nullptr;
    next->parent = dir;
    // "." and ".." are entries of the listing like any other, so a typed "../" is descended into
    // as a name and turned into the real parent here.
    if (!cmpl_normalise_dir_name(next)) return nullptr;
    dir = next;
    *remaining = slash + 1;
  }
  return dir;
}

// Only matching results take part in the common prefix.
void cmpl_update_common(CmplState *state, const CmplResult &result) {
  if (!result.matches) return;
  // The first match becomes the prefix, with its own spelling and its directory flag. Later
  // matches can only shorten it.
  if (state->common_len == -1) {
    state->common_text = result.text;
    state->common_len = ilvoint32(result.text.size());
    state->common_is_dir = result.is_dir;
    return;
  }
  // With a second match there is no longer a single directory that could be entered.
  state->common_is_dir = false;
  if (state->common_len == 0) return;
  // "Makefile" followed by "main.c" differs at index 2 and leaves "Ma". A result of -1 means the
  // prefix fits the new name entirely and stays as it is.
  int difference = cmpl_first_difference(state->common_text.c_str(), result.text.c_str());
  if (difference >= 0) {
    state->common_text.resize(size_t(difference));
    state->common_len = difference;
  }
}

// Produces the next entry of a depth-first walk that is suspended between calls. Its position is
// active_dir together with the index of each directory on the way up through parent. Null means
// the end, or a subdirectory that could not be opened.
CmplResult *attempt_file_completion(CmplState *state) {
  for (;;) {
    CmplDir *dir = state->active_dir;
    if (!dir) return nullptr;
    // The index is raised before use, which is why openings start at -1.
    if (++dir->index >= int(dir->listing->entries.size())) {
      // The parent's index still stands on the entry that was just finished, so the next round
      // goes on to the one after it.
      state->active_dir = dir->parent;
      if (!dir->parent) return nullptr;
      continue;
    }
    ilvo_assert(dir->cmpl_text);
    const CmplEntry &entry = dir->listing->entries[size_t(dir->index)];

    // While a slash remains, entries serve only as ways down: a directory that fits is entered
    // with the text after the slash, and everything else is passed over.
    if (const char *slash = std::strchr(dir->cmpl_text, '/')) {
      if (entry.is_dir && matches(std::string(dir->cmpl_text, slash), entry.name)) {
        CmplDir *sub = cmpl_open_subdir(dir, entry.name, state);
        if (!sub) return nullptr;
        sub->parent = dir;
        sub->index = -1;
        sub->cmpl_text = slash + 1;
        state->active_dir = sub;
      }
      continue;
    }

    CmplResult &result = state->result;
    result.text.clear();
    // Below the starting directory the name gets its relative path in front. With "/home/ann" as
    // the start and "/home/ann/src" active, 10 characters are skipped and "main.c" becomes
    // "src/main.c".
    if (dir->parent) {
      const std::string &top = state->completion_dir->full_name;
      size_t skip = top.size() + (top.empty() || top.back() == '/' ? 0 : 1);
      if (dir->full_name.size() > skip) result.text = dir->full_name.substr(skip) + "/";
    }
    result.text += entry.name;
    // The slash marks a directory in the lists, and when the text is completed again it makes the
    // engine descend into it.
    if (entry.is_dir && !is_drive_entry(entry.name)) result.text += "/";
    // The added "*" turns the typed text into a prefix, so "ma" finds "main.c"; wildcards typed by
    // the user keep working in front of it.
    result.matches = matches(std::string(dir->cmpl_text) + "*", entry.name);
    result.is_dir = entry.is_dir;
    return &result;
  }
}

// The user table, read in one pass.
bool cmpl_read_users(CmplState *state) {
  state->users.clear();
  setpwent();
  for (;;) {
    errno = 0;
    const passwd *entry = getpwent();
    if (!entry) break;
    // Copied at once, because the next getpwent may overwrite the entry.
    if (entry->pw_name && entry->pw_dir) state->users.push_back({entry->pw_name, entry->pw_dir});
  }
  int error = errno;
  endpwent();
  // ENOENT at the end of the table is not treated as a failure. After a real one users_read stays
  // false, so the next completion of a user name reads the table again.
  if (error && error != ENOENT) {
    state->users.clear();
    return fail(error);
  }
  std::sort(state->users.begin(), state->users.end(), [](const CmplUser &a, const CmplUser &b) {
    return strcasecmp(a.login.c_str(), b.login.c_str()) < 0;
  });
  state->users_read = true;
  return true;
}

// Returns the next login that begins with the typed text and resumes from user_index on each call.
// The table is read at the first use and then kept for the life of the state.
CmplResult *cmpl_complete_user(CmplState *state) {
  if (!state->users_read && !cmpl_read_users(state)) return nullptr;
  const char *typed = state->text + 1;
  size_t typed_length = std::strlen(typed);
  int count = int(state->users.size());
  CmplResult &result = state->result;
  while (++state->user_index < count) {
    const CmplUser &user = state->users[size_t(state->user_index)];
    if (strncasecmp(user.login.c_str(), typed, typed_length) == 0) {
      result.text = "~" + user.login + "/";
      result.matches = result.is_dir = true;
      return &result;
    }
    // For "~anx" the login "anna" differs at index 2, so 3 characters ("~an") count as valid.
    // populate uses this to put the cursor in front of the part that went wrong.
    int difference = cmpl_first_difference(typed, user.login.c_str());
    state->valid_prefix_len = std::max(state->valid_prefix_len, difference + 1);
  }
  // A bare "~" gets one more match after the last login, the current user's own home. The
  // following call moves the index past count, so it is offered once.
  if (state->user_index == count && std::strcmp(state->text, "~") == 0) {
    result.text = "~/";
    result.matches = result.is_dir = true;
    return &result;
  }
  state->user_index = -1;
  return nullptr;
}

// Keeps the newest listings and the reference directory; a listing still
// used by the reference directory outlives its place in the cache.
void cmpl_prune_cache(CmplState *state) {
  // Dropping a listing from the cache only gives up one reference to it; an opening that still
  // holds it keeps it alive.
  if (state->listings.size() > CMPL_DIRECTORY_CACHE_SIZE)
    state->listings.resize(CMPL_DIRECTORY_CACHE_SIZE);
  // This leaves completion_dir and active_dir pointing at freed objects, so the caller must reset
  // them before they are used.
  state->open_dirs.remove_if(
      [state](const std::unique_ptr<CmplDir> &dir) { return dir.get() != state->reference_dir; });
}

// Every result passes through here on its way out, so the common prefix is final only when the
// caller has fetched matches until null.
CmplResult *cmpl_fold(CmplState *state, CmplResult *result) {
  if (result) cmpl_update_common(state, *result);
  return result;
}

CmplState *cmpl_state_new() {
  auto *state = new CmplState();
  state->common_text.reserve(CMPL_PATH_LIMIT);
  state->result.text.reserve(CMPL_PATH_LIMIT);
  char buffer[CMPL_PATH_LIMIT];
  // getcwd fails when the path does not fit the buffer or the directory is gone; the root takes
  // its place.
  const char *current = getcwd(buffer, sizeof buffer) ? buffer : ilvo_platform_current_root();
  state->reference_dir = cmpl_open_dir(current, state);
  // If the root cannot be opened either, the reference directory stays null and cmpl_state_ok
  // reports it.
  if (!state->reference_dir)
    state->reference_dir = cmpl_open_dir(ilvo_platform_current_root(), state);
  return state;
}

void cmpl_state_free(CmplState *state) { delete state; }

// Starts a completion and returns its first entry; cmpl_next_match gives the others. The text is
// borrowed and must stay unchanged until the enumeration ends. A null result can mean failure or
// just nothing to list, so callers check cmpl_state_ok to learn whether there is still a directory
// to work in.
CmplResult *cmpl_completion_matches(const char *text_to_complete, const char **remaining_text,
                                    CmplState *state) {
  ilvo_assert(text_to_complete != NULL);
  cmpl_prune_cache(state);
  state->user_index = -1;
  state->text = text_to_complete;
  state->result.text.clear();
  state->valid_prefix_len = 0;
  state->common_len = -1;
  state->common_text.clear();
  state->common_is_dir = false;
  state->completion_dir = state->active_dir = nullptr;
  *remaining_text = text_to_complete;

  // "~an" is still the beginning of a user name. Once a slash follows, the name is complete and
  // the text is resolved as a path through that home directory.
  if (text_to_complete[0] == '~' && !std::strchr(text_to_complete, '/')) {
    state->user_index = -1;
    return cmpl_fold(state, cmpl_complete_user(state));
  }

  state->reference_dir = cmpl_open_start_dir(text_to_complete, remaining_text, state);
  if (!state->reference_dir) return nullptr;
  CmplDir *dir = cmpl_descend(state->reference_dir, remaining_text, state);
  // Recorded before the null test, so a failed descent also tells how much of the text was good.
  state->valid_prefix_len = ilvoint32(*remaining_text - text_to_complete);
  if (!dir) return nullptr;
  dir->index = -1;
  // cmpl_descend linked this directory to the one above it. Cutting the link makes the enumeration
  // end here instead of climbing up and listing the directories passed on the way.
  dir->parent = nullptr;
  dir->cmpl_text = *remaining_text;
  // The directory reached becomes the reference, so completing "src/" also moves the file
  // selection into src.
  state->completion_dir = state->active_dir = state->reference_dir = dir;
  return cmpl_fold(state, attempt_file_completion(state));
}

CmplResult *cmpl_next_match(CmplState *state) {
  if (state->user_index >= 0) return cmpl_fold(state, cmpl_complete_user(state));
  return cmpl_fold(state, attempt_file_completion(state));
}

const char *cmpl_result_text(CmplResult *result) { return result->text.c_str(); }
bool cmpl_result_matches(CmplResult *result) { return result->matches; }
bool cmpl_result_is_dir(CmplResult *result) { return result->is_dir; }
const char *cmpl_common_text(CmplState *state) { return state->common_text.c_str(); }
bool cmpl_common_is_dir(CmplState *state) { return state->common_is_dir; }
ilvoint32 cmpl_valid_prefix_len(CmplState *state) { return state->valid_prefix_len; }
bool cmpl_state_ok(CmplState *state) { return state && state->reference_dir; }

// Needs a reference directory, so cmpl_state_ok must have been true.
const char *cmpl_reference_path(CmplState *state) {
  return state->reference_dir->full_name.c_str();
}

const char *cmpl_error_text(ilvoint32 error) {
  return error == CMPL_NAME_TOO_LONG ? "Name too long" : ilvo_strerror(error);
}

ilvoint32 cmpl_error() { return cmpl_last_error; }

// The absolute name for a text: absolute names stand, "~" names go through
// the user's home, the rest lies in the reference directory.
const char *cmpl_full_name(const char *text, CmplState *state) {
  if (!cmpl_state_ok(state)) return "";
  std::string home;
  if (ilvo_platform_path_root_length(text)) {
    state->full_name = text;
  } else if (text[0] == '~') {
    const char *slash = std::strchr(text, '/');
    // With a home of "/home/ann", "~ann/x" becomes "/home/ann/x". A user that cannot be found
    // leaves the text as typed.
    state->full_name = user_home(text, home) ? home + (slash ? slash : "") : std::string(text);
  } else {
    state->full_name = join(state->reference_dir->full_name, text);
  }
  return state->full_name.c_str();
}

// ---------------------------------------------------------------------------
// The file selection.

const char *translated(const char *text) { return dgettext("rux+", text); }

// Saved when the class is set up, so that file_selection_destroy can pass control on to the window
// class.
RuxObjectClass *parent_class = nullptr;

// One item of the history menu: the text populated when it is chosen.
struct HistoryEntry {
  // Owned by the entry and released in free_history. The menu item beside it belongs to the menu
  // and is not freed with the entry.
  ilvochar *directory;
  RuxWidget *menu_item;
};

// Declared early because the two depend on each other: populate rebuilds the history menu, and
// choosing an item in that menu calls populate.
void populate(RuxFileSelection *fs, const char *text, bool try_complete);

void show_directory_error(RuxFileSelection *fs) {
  if (!fs->selection_entry) return;
  char *message = ilvo_strdup_printf(translated("Directory unreadable: %s"),
                                     cmpl_error_text(cmpl_error()));
  rux_label_set_text(RUX_LABEL(fs->selection_label), message);
  ilvo_free(message);
}

void free_history(RuxFileSelection *fs) {
  for (IlvoList *link = fs->history_list; link; link = link->next) {
    auto *entry = static_cast<HistoryEntry *>(link->data);
    ilvo_free(entry->directory);
    delete entry;
  }
  ilvo_list_free(fs->history_list);
  fs->history_list = nullptr;
}

void history_activated(RuxWidget *menu_item, RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  for (IlvoList *link = fs->history_list; link; link = link->next) {
    auto *entry = static_cast<HistoryEntry *>(link->data);
    if (entry->menu_item != menu_item) continue;
    // populate rebuilds the history and frees this entry on the way, so it works on a copy. For
    // the same reason the loop must return afterwards and not follow link->next.
    std::string directory = entry->directory;
    populate(fs, directory.c_str(), false);
    return;
  }
}

// The current directory first, then each ancestor up to the root.
void rux_file_selection_update_history_menu(RuxFileSelection *fs,
                                            const char *current_directory) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  ilvo_return_if_fail(current_directory != NULL);
  free_history(fs);
  if (fs->history_menu) rux_widget_destroy(fs->history_menu);
  fs->history_menu = rux_menu_new();

  std::string directory = current_directory;
  // Counts down from the length to 0 without letting the unsigned index wrap. "/home/ann" yields
  // the whole name at 9, "/home/" at 5 and "/" at 0.
  for (size_t position = directory.size() + 1; position-- > 0;) {
    std::string label, text;
    if (position == directory.size()) {
      // A root ends in a slash, so the branch below adds it; adding it here too would list it
      // twice.
      if (ilvo_platform_path_is_root(current_directory)) continue;
      label = directory;
    } else if (directory[position] == '/') {
      label = text = directory.substr(0, position + 1);
    } else {
      continue;
    }
    RuxWidget *item = rux_menu_item_new_with_label(label.c_str());
    rux_signal_connect(RUX_OBJECT(item), "activate", RUX_SIGNAL_FUNC(history_activated), fs);
    rux_menu_append(RUX_MENU(fs->history_menu), item);
    rux_widget_show(item);
    fs->history_list =
        ilvo_list_append(fs->history_list, new HistoryEntry{ilvo_strdup(text.c_str()), item});
  }
  rux_option_menu_set_menu(RUX_OPTION_MENU(fs->history_option_menu), fs->history_menu);
}

ilvoint text_width(RuxWidget *list, const char *text) {
  return nox_string_width(list->style->font, text);
}

// The caller keeps the running maximum in *width, so the column grows to fit the widest name added
// since the list was cleared.
void append_name(RuxWidget *list, const char *name, ilvoint *width) {
  ilvochar *texts[1] = {const_cast<ilvochar *>(name)};
  rux_clist_append(RUX_CLIST(list), texts);
  *width = std::max(*width, text_width(list, name));
  rux_clist_set_column_width(RUX_CLIST(list), 0, *width);
}

// Lists what the text names and, with completion, puts the longest common
// prefix of the matches into the entry; a single directory is entered.
void populate(RuxFileSelection *fs, const char *rel_path, bool try_complete) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  CmplState *state = fs->cmpl_state;
  // The engine keeps pointers into this string during the loop below, and remaining points into it
  // as well, so a local copy has to hold it.
  std::string text = rel_path;
  // At the root both names lead back to the root, so neither is followed.
  if (cmpl_state_ok(state) && ilvo_platform_path_is_root(cmpl_reference_path(state)) &&
      (text == "../" || text == "./")) {
    text.clear();
    try_complete = false;
  }

  const char *remaining = nullptr;
  CmplResult *result = cmpl_completion_matches(text.c_str(), &remaining, state);
  // Tested through the state and not through result, since a null result alone may mean that
  // nothing was found. Returning here leaves the lists and the entry as they were.
  if (!cmpl_state_ok(state)) {
    show_directory_error(fs);
    return;
  }

  RuxCList *dir_list = RUX_CLIST(fs->dir_list);
  RuxCList *file_list = RUX_CLIST(fs->file_list);
  // Frozen while they are refilled, so the lists are not redrawn for every row; each freeze needs
  // its thaw below.
  rux_clist_freeze(dir_list);
  rux_clist_freeze(file_list);
  rux_clist_clear(dir_list);
  rux_clist_clear(file_list);
  ilvoint dir_width = 0, file_width = 1;
  // Both are added by hand so that they head the list, which is why the loop skips them when the
  // engine reports them.
  append_name(fs->dir_list, "./", &dir_width);
  append_name(fs->dir_list, "../", &dir_width);
  rux_clist_set_column_width(file_list, 0, file_width);
  // Has to run to the end even when rows are skipped, because the common prefix tested below is
  // built up as the matches are fetched.
  for (; result; result = cmpl_next_match(state)) {
    if (!cmpl_result_matches(result)) continue;
    const char *name = cmpl_result_text(result);
    if (!cmpl_result_is_dir(result))
      append_name(fs->file_list, name, &file_width);
    else if (std::strcmp(name, "./") != 0 && std::strcmp(name, "../") != 0)
      append_name(fs->dir_list, name, &dir_width);
  }
  rux_clist_thaw(dir_list);
  rux_clist_thaw(file_list);

  RuxEntry *entry = RUX_ENTRY(fs->selection_entry);
  ilvoint cursor = -1;
  if (try_complete) {
    // A copy, since the nested call clears the state's common text while it is still reading its
    // argument.
    std::string common = cmpl_common_text(state);
    if (!common.empty() && cmpl_common_is_dir(state)) {
      // If "sr" matches just "src/", the nested call enters src and fills the lists and the entry,
      // so this one has nothing left to do. The common text is relative to the directory already
      // reached, which is now the reference.
      populate(fs, common.c_str(), true);
      return;
    }
    if (!common.empty()) {
      rux_entry_set_text(entry, common.c_str());
    } else {
      // Nothing matched. The part that could be resolved has become the current directory, so the
      // entry keeps just the rest. For "~anx" with a login "anna" the cursor goes to 3, before the
      // "x"; for a file name it goes to 0.
      rux_entry_set_text(entry, remaining);
      cursor = std::max(0, cmpl_valid_prefix_len(state) - ilvoint(remaining - text.c_str()));
    }
  } else {
    rux_entry_set_text(entry, "");
  }
  rux_entry_set_position(entry, cursor);

  std::string selection = std::string(translated("Selection: ")) + cmpl_reference_path(state);
  rux_label_set_text(RUX_LABEL(fs->selection_label), selection.c_str());
  if (fs->history_option_menu)
    rux_file_selection_update_history_menu(fs, cmpl_reference_path(state));
}

std::string row_text(RuxWidget *list, ilvoint row) {
  ilvochar *text = nullptr;
  rux_clist_get_text(RUX_CLIST(list), row, 0, &text);
  // Returned as a string of its own, so it survives populate clearing the list.
  return text ? text : "";
}

void dir_row_selected(RuxWidget *widget, ilvoint row, ilvoint, NoxEventButton *event,
                      RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  std::string name = row_text(widget, row);
  // A double click enters the directory, while any other selection just puts the name into the
  // entry. The event is tested for null before its type is read.
  if (event && event->type == NOX_2BUTTON_PRESS) {
    populate(fs, name.c_str(), false);
  } else if (is_drive_entry(name.c_str())) {
    // "[C:]" goes into the entry as "C:".
    char drive[3] = {name[1], ':', '\0'};
    rux_entry_set_text(RUX_ENTRY(fs->selection_entry), drive);
  } else {
    rux_entry_set_text(RUX_ENTRY(fs->selection_entry), name.c_str());
  }
}

void file_row_selected(RuxWidget *widget, ilvoint row, ilvoint, NoxEventButton *event,
                       RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  ilvo_return_if_fail(RUX_IS_CLIST (widget));
  std::string name = row_text(widget, row);
  // A double click presses OK without touching the entry, so the name used is the one the entry
  // already holds.
  if (event && event->type == NOX_2BUTTON_PRESS)
    rux_button_clicked(RUX_BUTTON(fs->ok_button));
  else
    rux_entry_set_text(RUX_ENTRY(fs->selection_entry), name.c_str());
}

ilvoint entry_key_pressed(RuxWidget *widget, NoxEventKey *event, RuxFileSelection *fs) {
  ilvo_return_val_if_fail(widget != NULL, FALSE);
  ilvo_return_val_if_fail(event != NULL, FALSE);
  if (event->keyval != XK_Tab) return FALSE;
  // Copied because populate writes to the entry this text comes from.
  std::string text = rux_entry_get_text(RUX_ENTRY(fs->selection_entry));
  populate(fs, text.c_str(), true);
  // Stops the key from reaching further handlers, so Tab completes the text instead of going on to
  // other key handling.
  rux_signal_emit_stop_by_name(RUX_OBJECT(widget), "key_press_event");
  return TRUE;
}

void entry_focused(RuxWidget *, NoxEvent *, RuxFileSelection *fs) {
  rux_widget_grab_default(fs->ok_button);
}

void entry_activated(RuxWidget *, RuxFileSelection *fs) {
  rux_button_clicked(RUX_BUTTON(fs->ok_button));
}

// A label packed at the start of a dialog, left and top aligned.
void pack_dialog_label(RuxWidget *vbox, const char *text) {
  RuxWidget *label = rux_label_new(text);
  rux_misc_set_alignment(RUX_MISC(label), 0.0f, 0.0f);
  rux_box_pack_start(RUX_BOX(vbox), label, FALSE, FALSE, 5);
  rux_widget_show(label);
}

// The button can take the default only because the flag is set here; the callers grab the default
// afterwards.
RuxWidget *dialog_button(RuxWidget *dialog, const char *label) {
  RuxWidget *button = rux_button_new_with_label(label);
  RUX_WIDGET_SET_FLAGS(button, RUX_CAN_DEFAULT);
  rux_box_pack_start(RUX_BOX(RUX_DIALOG(dialog)->action_area), button, TRUE, TRUE, 0);
  rux_widget_show(button);
  return button;
}

// The message is owned by the dialog, which frees it once its label holds
// it.
void rux_file_selection_fileop_error(RuxFileSelection *fs, char *error_message) {
  ilvo_return_if_fail(error_message != NULL);
  RuxWidget *dialog = rux_dialog_new();
  rux_window_set_title(RUX_WINDOW(dialog), translated("Error"));
  rux_window_set_position(RUX_WINDOW(dialog), RUX_WIN_POS_MOUSE);
  // A modal file selection would otherwise hold back input from this dialog, and it could not be
  // closed.
  if (RUX_WINDOW(fs)->modal) rux_window_set_modal(RUX_WINDOW(dialog), TRUE);
  RuxWidget *vbox = rux_vbox_new(FALSE, 0);
  rux_container_set_border_width(RUX_CONTAINER(vbox), 8);
  rux_box_pack_start(RUX_BOX(RUX_DIALOG(dialog)->vbox), vbox, FALSE, FALSE, 0);
  rux_widget_show(vbox);
  pack_dialog_label(vbox, error_message);
  ilvo_free(error_message);
  RuxWidget *close = dialog_button(dialog, translated("Close"));
  // The object form passes the dialog as the handler's first argument, so the click destroys the
  // dialog and not the button.
  rux_signal_connect_object(RUX_OBJECT(close), "clicked", RUX_SIGNAL_FUNC(rux_widget_destroy),
                            RUX_OBJECT(dialog));
  rux_widget_grab_default(close);
  rux_widget_show(dialog);
}

void report_failure(RuxFileSelection *fs, const char *what, const std::string &name,
                    ilvoint32 error) {
  std::string message = std::string(what) + "\"" + name + "\":  " + cmpl_error_text(error);
  // Duplicated because the callee frees the message it is given.
  rux_file_selection_fileop_error(fs, ilvo_strdup(message.c_str()));
}

// Runs however the dialog is closed. Without it the buttons would take a closed dialog for an open
// one and refuse to start another operation.
void fileop_dialog_destroyed(RuxWidget *, RuxFileSelection *fs) { fs->fileop_dialog = nullptr; }

// Ends a file operation: the dialog goes and the lists show what is on the
// disk now.
void fileop_finished(RuxFileSelection *fs) {
  if (fs->fileop_dialog) rux_widget_destroy(fs->fileop_dialog);
  // A successful operation in this directory moves its modification time, so the cached listing no
  // longer fits and the directory is read again.
  populate(fs, "", false);
}

// A file-operation dialog with its label, an optional name entry, its
// action button and "Cancel"; the action's handler gets the file selection.
RuxWidget *open_fileop_dialog(RuxFileSelection *fs, const char *title, const char *label,
                              bool with_entry, const char *action, RuxSignalFunc confirm) {
  RuxWidget *dialog = rux_dialog_new();
  // Doubles as the mark that an operation is in progress; the three button handlers do nothing
  // while it is set.
  fs->fileop_dialog = dialog;
  rux_signal_connect(RUX_OBJECT(dialog), "destroy", RUX_SIGNAL_FUNC(fileop_dialog_destroyed), fs);
  rux_window_set_title(RUX_WINDOW(dialog), title);
  rux_window_set_position(RUX_WINDOW(dialog), RUX_WIN_POS_MOUSE);
  if (RUX_WINDOW(fs)->modal) rux_window_set_modal(RUX_WINDOW(dialog), TRUE);

  RuxWidget *vbox = rux_vbox_new(FALSE, 0);
  rux_container_set_border_width(RUX_CONTAINER(vbox), 8);
  rux_box_pack_start(RUX_BOX(RUX_DIALOG(dialog)->vbox), vbox, FALSE, FALSE, 0);
  rux_widget_show(vbox);
  pack_dialog_label(vbox, label);
  if (with_entry) {
    // Belongs to the dialog. It may be read until the dialog is destroyed, so the confirm handlers
    // take its text before they call fileop_finished.
    fs->fileop_entry = rux_entry_new();
    rux_box_pack_start(RUX_BOX(vbox), fs->fileop_entry, TRUE, TRUE, 5);
    RUX_WIDGET_SET_FLAGS(fs->fileop_entry, RUX_CAN_DEFAULT);
    rux_widget_show(fs->fileop_entry);
  }

  RuxWidget *button = dialog_button(dialog, action);
  rux_signal_connect(RUX_OBJECT(button), "clicked", confirm, fs);
  RuxWidget *cancel = dialog_button(dialog, translated("Cancel"));
  rux_signal_connect_object(RUX_OBJECT(cancel), "clicked", RUX_SIGNAL_FUNC(rux_widget_destroy),
                            RUX_OBJECT(dialog));
  // Cancel holds the default, so the action has to be chosen through its own button.
  rux_widget_grab_default(cancel);
  if (with_entry) rux_widget_grab_focus(fs->fileop_entry);
  rux_widget_show(dialog);
  return dialog;
}

// A name inside the reference directory, refused when it would not fit.
bool name_in_reference_dir(RuxFileSelection *fs, const char *name, std::string &path) {
  // The name is joined as typed: unlike the target of a rename, it does not go through
  // cmpl_full_name. The path is filled in even when the answer is false.
  path = join(cmpl_reference_path(fs->cmpl_state), name);
  return path.size() < CMPL_PATH_LIMIT;
}

void create_dir_confirmed(RuxWidget *, RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  std::string name = rux_entry_get_text(RUX_ENTRY(fs->fileop_entry));
  std::string path;
  if (!name_in_reference_dir(fs, name.c_str(), path))
    report_failure(fs, "Error creating directory ", name, CMPL_NAME_TOO_LONG);
  else if (mkdir(path.c_str(), 0755) != 0)
    report_failure(fs, "Error creating directory ", name, errno);
  // Reached after a failure too. The error has a dialog of its own, which stays open when this one
  // goes.
  fileop_finished(fs);
}

// The typed name as the completion rules resolve it.
void take_fileop_file(RuxFileSelection *fs) {
  // The name is fixed when the button is clicked, so later changes to the entry do not alter which
  // file the open dialog acts on.
  ilvo_free(fs->fileop_file);
  fs->fileop_file = ilvo_strdup(
      cmpl_full_name(rux_entry_get_text(RUX_ENTRY(fs->selection_entry)), fs->cmpl_state));
}

bool selection_empty(RuxFileSelection *fs) {
  const char *text = rux_entry_get_text(RUX_ENTRY(fs->selection_entry));
  return !text || !*text;
}

void delete_file_confirmed(RuxWidget *, RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  if (unlink(fs->fileop_file) != 0)
    report_failure(fs, "Error deleting file ", fs->fileop_file, errno);
  fileop_finished(fs);
}

// Moves a file without ever replacing what the new name already holds.
int rename_without_replacing(const char *from, const char *to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // These two errors can mean that the file system or the kernel does not support the flag, so the
  // move is tried another way. Any other error is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat status;
  // lstat does not follow links, so a symbolic link that leads nowhere also counts as an existing
  // name.
  if (lstat(to, &status) == 0) return EEXIST;
  return rename(from, to) == 0 ? 0 : errno;
}

void rename_file_confirmed(RuxWidget *, RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  std::string typed = rux_entry_get_text(RUX_ENTRY(fs->fileop_entry));
  // A relative name lands in the reference directory, while an absolute or "~" name can move the
  // file elsewhere. The result is copied out of the state's buffer.
  std::string target = cmpl_full_name(typed.c_str(), fs->cmpl_state);
  // Zero means success, so the report is made only for a real error or an overlong target.
  if (int error = target.size() < CMPL_PATH_LIMIT
                      ? rename_without_replacing(fs->fileop_file, target.c_str())
                      : CMPL_NAME_TOO_LONG)
    report_failure(fs, "Error renaming file ", typed, error);
  fileop_finished(fs);
}

void create_dir_clicked(RuxWidget *, RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  if (fs->fileop_dialog) return;
  open_fileop_dialog(fs, translated("Create Directory"), translated("Directory name:"), true,
                     translated("Create"), RUX_SIGNAL_FUNC(create_dir_confirmed));
}

void delete_file_clicked(RuxWidget *, RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  if (fs->fileop_dialog || selection_empty(fs)) return;
  take_fileop_file(fs);
  std::string label = std::string("Really delete file \"") + fs->fileop_file + "\" ?";
  open_fileop_dialog(fs, translated("Delete File"), label.c_str(), false, translated("Delete"),
                     RUX_SIGNAL_FUNC(delete_file_confirmed));
}

void rename_file_clicked(RuxWidget *, RuxFileSelection *fs) {
  ilvo_return_if_fail(fs != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (fs));
  if (fs->fileop_dialog || selection_empty(fs)) return;
  take_fileop_file(fs);
  std::string label = std::string("Rename file \"") + fs->fileop_file + "\" to:";
  open_fileop_dialog(fs, translated("Rename File"), label.c_str(), true, translated("Rename"),
                     RUX_SIGNAL_FUNC(rename_file_confirmed));
  // Possible only after the dialog has been opened, which creates the entry. The whole old name is
  // selected, so typing replaces it.
  rux_entry_set_text(RUX_ENTRY(fs->fileop_entry), fs->fileop_file);
  rux_entry_select_region(RUX_ENTRY(fs->fileop_entry), 0, -1);
}

void file_selection_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (object));
  RuxFileSelection *fs = RUX_FILE_SELECTION(object);
  // The dialog goes first, while its destroy handler can still write to this object.
  if (fs->fileop_dialog) rux_widget_destroy(fs->fileop_dialog);
  free_history(fs);
  ilvo_free(fs->fileop_file);
  fs->fileop_file = nullptr;
  if (fs->cmpl_state) cmpl_state_free(fs->cmpl_state);
  // Pointers are cleared as they are released, so a second call finds nothing to free twice.
  fs->cmpl_state = nullptr;
  // Last, because the code above still needs the object's own fields.
  if (parent_class->destroy) parent_class->destroy(object);
}

void file_selection_class_init(ilvopointer klass) {
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(rux_window_get_type()));
  static_cast<RuxObjectClass *>(klass)->destroy = file_selection_destroy;
}

// A one-column list with its title in a scrolled window packed into box.
RuxWidget *add_list(RuxFileSelection *fs, RuxWidget *box, const char *title,
                    RuxSignalFunc selected) {
  ilvochar *titles[1] = {const_cast<ilvochar *>(title)};
  RuxWidget *list = rux_clist_new_with_titles(1, titles);
  rux_widget_set_usize(list, 180, 180);
  rux_signal_connect(RUX_OBJECT(list), "select_row", selected, fs);
  rux_clist_column_titles_passive(RUX_CLIST(list));
  RuxWidget *scrolled = rux_scrolled_window_new(nullptr, nullptr);
  rux_container_add(RUX_CONTAINER(scrolled), list);
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_AUTOMATIC,
                                 RUX_POLICY_ALWAYS);
  rux_container_set_border_width(RUX_CONTAINER(scrolled), 5);
  rux_box_pack_start(RUX_BOX(box), scrolled, TRUE, TRUE, 0);
  rux_widget_show(list);
  rux_widget_show(scrolled);
  return list;
}

RuxWidget *add_default_button(RuxWidget *box, const char *label) {
  RuxWidget *button = rux_button_new_with_label(label);
  RUX_WIDGET_SET_FLAGS(button, RUX_CAN_DEFAULT);
  rux_box_pack_start(RUX_BOX(box), button, TRUE, TRUE, 0);
  rux_widget_show(button);
  return button;
}

void file_selection_init(ilvopointer object, ilvopointer) {
  auto *fs = static_cast<RuxFileSelection *>(object);
  // Created before any widget, because populate at the end of this function needs it.
  fs->cmpl_state = cmpl_state_new();

  fs->main_vbox = rux_vbox_new(FALSE, 10);
  rux_container_set_border_width(RUX_CONTAINER(fs), 10);
  rux_container_add(RUX_CONTAINER(fs), fs->main_vbox);
  rux_widget_show(fs->main_vbox);

  fs->button_area = rux_hbutton_box_new();
  rux_button_box_set_layout(RUX_BUTTON_BOX(fs->button_area), RUX_BUTTONBOX_START);
  rux_button_box_set_spacing(RUX_BUTTON_BOX(fs->button_area), 0);
  rux_box_pack_start(RUX_BOX(fs->main_vbox), fs->button_area, FALSE, FALSE, 0);
  rux_widget_show(fs->button_area);
  // Packs its buttons into button_area, which must exist by now.
  rux_file_selection_show_fileop_buttons(fs);

  RuxWidget *history_box = rux_hbox_new(TRUE, 5);
  rux_box_pack_start(RUX_BOX(fs->main_vbox), history_box, FALSE, FALSE, 0);
  rux_widget_show(history_box);
  fs->history_option_menu = rux_option_menu_new();
  rux_widget_show(fs->history_option_menu);
  rux_box_pack_start(RUX_BOX(history_box), fs->history_option_menu, FALSE, FALSE, 0);

  RuxWidget *lists = rux_hbox_new(FALSE, 5);
  rux_box_pack_start(RUX_BOX(fs->main_vbox), lists, TRUE, TRUE, 0);
  rux_widget_show(lists);
  fs->dir_list = add_list(fs, lists, translated("Directories"), RUX_SIGNAL_FUNC(dir_row_selected));
  fs->file_list = add_list(fs, lists, translated("Files"), RUX_SIGNAL_FUNC(file_row_selected));

  fs->action_area = rux_hbox_new(TRUE, 0);
  rux_box_pack_start(RUX_BOX(fs->main_vbox), fs->action_area, FALSE, FALSE, 0);
  rux_widget_show(fs->action_area);

  RuxWidget *confirm_area = rux_hbutton_box_new();
  rux_button_box_set_layout(RUX_BUTTON_BOX(confirm_area), RUX_BUTTONBOX_END);
  rux_button_box_set_spacing(RUX_BUTTON_BOX(confirm_area), 5);
  // Boxes packed at the end stack upwards, so the OK and Cancel row lies at the bottom and the
  // entry box, packed later, just above it.
  rux_box_pack_end(RUX_BOX(fs->main_vbox), confirm_area, FALSE, FALSE, 0);
  rux_widget_show(confirm_area);
  fs->ok_button = add_default_button(confirm_area, translated("OK"));
  rux_widget_grab_default(fs->ok_button);
  fs->cancel_button = add_default_button(confirm_area, translated("Cancel"));

  RuxWidget *entry_box = rux_vbox_new(FALSE, 2);
  rux_box_pack_end(RUX_BOX(fs->main_vbox), entry_box, FALSE, FALSE, 0);
  rux_widget_show(entry_box);
  fs->selection_label = rux_label_new("");
  rux_misc_set_alignment(RUX_MISC(fs->selection_label), 0.0f, 0.5f);
  rux_box_pack_start(RUX_BOX(entry_box), fs->selection_label, FALSE, FALSE, 0);
  rux_widget_show(fs->selection_label);
  fs->selection_entry = rux_entry_new();
  rux_signal_connect(RUX_OBJECT(fs->selection_entry), "key_press_event",
                     RUX_SIGNAL_FUNC(entry_key_pressed), fs);
  rux_signal_connect(RUX_OBJECT(fs->selection_entry), "focus_in_event",
                     RUX_SIGNAL_FUNC(entry_focused), fs);
  rux_signal_connect(RUX_OBJECT(fs->selection_entry), "activate",
                     RUX_SIGNAL_FUNC(entry_activated), fs);
  rux_box_pack_start(RUX_BOX(entry_box), fs->selection_entry, TRUE, TRUE, 0);
  rux_widget_show(fs->selection_entry);

  // Comes after the widgets are built, because both branches write to the label and populate also
  // fills the lists, the entry and the history menu.
  if (!cmpl_state_ok(fs->cmpl_state))
    show_directory_error(fs);
  else
    populate(fs, "", false);
  rux_widget_grab_focus(fs->selection_entry);
}

}  // namespace

RuxType rux_file_selection_get_type(void) {
  static RuxType file_selection_type = 0;
  // The type is registered on the first call and the same number is returned from then on.
  if (!file_selection_type) {
    RuxTypeInfo file_selection_info = {};
    file_selection_info.type_name = "RuxFileSelection";
    file_selection_info.object_size = sizeof(RuxFileSelection);
    file_selection_info.class_size = sizeof(RuxFileSelectionClass);
    file_selection_info.class_init_func = file_selection_class_init;
    file_selection_info.object_init_func = file_selection_init;
    file_selection_type = rux_type_unique(rux_window_get_type(), &file_selection_info);
  }
  return file_selection_type;
}

RuxWidget *rux_file_selection_new(const ilvochar *title) {
  RuxWidget *widget = static_cast<RuxWidget *>(rux_type_new(rux_file_selection_get_type()));
  rux_window_set_title(RUX_WINDOW(widget), title);
  return widget;
}

void rux_file_selection_set_filename(RuxFileSelection *filesel, const ilvochar *filename) {
  ilvo_return_if_fail(filesel != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (filesel));
  ilvo_return_if_fail(filename != NULL);
  const char *last_slash = std::strrchr(filename, '/');
  // "/home/ann/x.c" splits into "/home/ann/" and "x.c". The slash stays with the directory so that
  // the engine descends into it instead of matching it as a name.
  std::string directory(filename, last_slash ? last_slash + 1 : filename);
  // Refused before anything is changed: the lists, the entry and the current directory stay as
  // they were.
  if (directory.size() >= CMPL_PATH_LIMIT) {
    cmpl_last_error = CMPL_NAME_TOO_LONG;
    show_directory_error(filesel);
    return;
  }
  populate(filesel, directory.c_str(), false);
  // Must follow populate, which clears the entry when it is not completing.
  if (filesel->selection_entry)
    rux_entry_set_text(RUX_ENTRY(filesel->selection_entry), last_slash ? last_slash + 1 : filename);
}

ilvochar *rux_file_selection_get_filename(RuxFileSelection *filesel) {
  // A writable array, because the return type is not const.
  static ilvochar nothing[] = "";
  ilvo_return_val_if_fail(filesel != NULL, nothing);
  ilvo_return_val_if_fail(RUX_IS_FILE_SELECTION (filesel), nothing);
  const char *text = rux_entry_get_text(RUX_ENTRY(filesel->selection_entry));
  if (!text) return nothing;
  // The string belongs to the file selection: callers must not free it, and the next name resolved
  // through the same selection overwrites it.
  return const_cast<ilvochar *>(cmpl_full_name(text, filesel->cmpl_state));
}

void rux_file_selection_complete(RuxFileSelection *filesel, const ilvochar *pattern) {
  ilvo_return_if_fail(filesel != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (filesel));
  ilvo_return_if_fail(pattern != NULL);
  // Set first, so the pattern stays visible if populate gives up before it reaches the entry.
  if (filesel->selection_entry) rux_entry_set_text(RUX_ENTRY(filesel->selection_entry), pattern);
  populate(filesel, pattern, true);
}

void rux_file_selection_show_fileop_buttons(RuxFileSelection *filesel) {
  ilvo_return_if_fail(filesel != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (filesel));
  // Ties each button to the field that remembers it, so one loop can create whichever are absent.
  struct Button {
    RuxWidget **field;
    const char *label;
    RuxSignalFunc clicked;
  };
  const Button buttons[] = {
      {&filesel->create_dir_button, "Create Dir", RUX_SIGNAL_FUNC(create_dir_clicked)},
      {&filesel->delete_file_button, "Delete File", RUX_SIGNAL_FUNC(delete_file_clicked)},
      {&filesel->rename_file_button, "Rename File", RUX_SIGNAL_FUNC(rename_file_clicked)}};
  for (const Button &button : buttons) {
    // A button that already exists is left alone, so calling this again adds no duplicates.
    if (*button.field) continue;
    *button.field = rux_button_new_with_label(translated(button.label));
    rux_signal_connect(RUX_OBJECT(*button.field), "clicked", button.clicked, filesel);
    rux_box_pack_start(RUX_BOX(filesel->button_area), *button.field, TRUE, TRUE, 0);
    rux_widget_show(*button.field);
  }
  rux_widget_queue_resize(RUX_WIDGET(filesel));
}

void rux_file_selection_hide_fileop_buttons(RuxFileSelection *filesel) {
  ilvo_return_if_fail(filesel != NULL);
  ilvo_return_if_fail(RUX_IS_FILE_SELECTION (filesel));
  for (RuxWidget **field : {&filesel->rename_file_button, &filesel->delete_file_button,
                            &filesel->create_dir_button}) {
    // Clearing the field after the destroy is what lets rux_file_selection_show_fileop_buttons
    // create the button again.
    if (*field) rux_widget_destroy(*field);
    *field = nullptr;
  }
}
