// What the file-selection tests share: a fixture directory tree made for
// each test, a fixture user database seen only by the test's own process,
// and reading the window's lists, entry and label back.
#pragma once

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ruxlib/core/toolkit_child.h"
#include "ruxlib/core/window_test.h"

namespace fileseltest {

namespace fs = std::filesystem;

// The tree:
//   alpha/a1.txt  alphabet/x  Beta.txt  beta2.txt  "with space.txt"
//   caf\xc3\xa9/  "\xff\xfe"  sub/deep/leaf.c  link -> sub/deep
//   loop -> loop  up -> .  locked/ (mode 0)  longs/<240 L's>/
struct Tree {
  std::string root;

  Tree() {
    char pattern[] = "/tmp/rux-filesel-XXXXXX";
    root = mkdtemp(pattern);
    for (const char *dir : {"alpha", "alphabet", "caf\xc3\xa9", "sub/deep", "locked", "longs"})
      fs::create_directories(path(dir));
    for (const char *file : {"alpha/a1.txt", "alphabet/x", "Beta.txt", "beta2.txt",
                             "with space.txt", "\xff\xfe", "sub/deep/leaf.c"})
      write(file, "fixture");
    fs::create_directories(path("longs/" + std::string(240, 'L')));
    fs::create_symlink("sub/deep", path("link"));
    fs::create_symlink("loop", path("loop"));
    fs::create_symlink(".", path("up"));
    chmod(path("locked").c_str(), 0);
  }
  ~Tree() {
    chmod(path("locked").c_str(), 0755);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::remove(root + ".passwd", ignored);
  }
  Tree(const Tree &) = delete;
  Tree &operator=(const Tree &) = delete;

  std::string path(const std::string &name) const { return name.empty() ? root : root + "/" + name; }
  void write(const std::string &name, const std::string &text) const {
    std::ofstream(path(name)) << text;
  }
  bool exists(const std::string &name) const {
    struct stat status;
    return lstat(path(name).c_str(), &status) == 0;
  }
};

// Shows this process (and only it) a user database of the tree's users,
// by mounting a file over the system's in a mount namespace of its own.
// FALSE where the process may not do that.
inline bool use_fixture_users(const Tree &tree) {
  std::string file = tree.root + ".passwd";
  std::ofstream(file) << "zed:x:1001:1001::" << tree.path("sub") << ":/bin/sh\n"
                      << "Alice:x:1002:1002::" << tree.path("alpha") << ":/bin/sh\n"
                      << "bob:x:1003:1003::" << tree.path("alphabet") << ":/bin/sh\n"
                      << "lockeduser:x:1004:1004::" << tree.path("locked") << ":/bin/sh\n"
                      << "longuser:x:1005:1005::" << tree.path("longs") << ":/bin/sh\n";
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(file.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0;
}

// Root reads every directory whatever its mode; without these two
// capabilities a directory of mode 0 really cannot be read.
inline bool drop_file_access_override() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[0].effective &= ~(1u << cap);
  return syscall(SYS_capset, &header, data) == 0;
}

inline std::vector<std::string> rows(RuxWidget *list) {
  std::vector<std::string> out;
  for (ilvoint row = 0; row < RUX_CLIST(list)->rows; row++) {
    ilvochar *text = nullptr;
    rux_clist_get_text(RUX_CLIST(list), row, 0, &text);
    out.push_back(text ? text : "");
  }
  return out;
}

inline std::string label_text(RuxWidget *label) {
  ilvochar *text = nullptr;
  rux_label_get(RUX_LABEL(label), &text);
  return text ? text : "";
}

inline std::string entry_text(RuxFileSelection *fs) {
  return rux_entry_get_text(RUX_ENTRY(fs->selection_entry));
}

using Names = std::vector<std::string>;

}  // namespace fileseltest
