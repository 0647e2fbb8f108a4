// The XPM reader under libFuzzer.
//
// The reader allocates colours and makes pixmaps as it goes, so it runs
// against a private Xvfb started once for the whole run.  Each input is
// read twice: as the contents of a file, and as an array of strings made
// of its lines (each line's text between its first and last double quote
// when it has two, so that the pictures of the seed corpus read the same
// both ways).
//
// The reader's warnings are expected and dropped; a critical message (a
// failed check inside the layer) and an X error (which the layer turns
// into a fatal message) end the run as a crash, as does a mask handed back
// without a picture.

// The test support's header brings in gtest, which must come before Xlib's
// macros.
#include "support/xserver.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

// Both live as long as the process; the server dies with it.
ruxtest::XServer *server = nullptr;
int picture_file = -1;
std::string picture_path;

void drop_message(const ilvochar *, IlvoLogLevelFlags, const ilvochar *, ilvopointer) {}

NoxWindow *root() { return nox_window_handle(&nox_root_parent); }

void check_result(NoxPixmap *pixmap, NoxBitmap *mask) {
  if (!pixmap && mask) __builtin_trap();
  if (pixmap) nox_pixmap_unref(pixmap);
  if (mask) nox_bitmap_unref(mask);
  // Any X error the picture caused shows here, with the input still known.
  nox_flush();
}

void read_as_file(const uint8_t *data, size_t size) {
  if (ftruncate(picture_file, 0) != 0 ||
      pwrite(picture_file, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  NoxBitmap *mask = nullptr;
  NoxPixmap *pixmap = nox_pixmap_create_from_xpm(root(), &mask, NULL, picture_path.c_str());
  check_result(pixmap, mask);
}

std::string string_of_line(std::string line) {
  size_t first = line.find('"'), last = line.rfind('"');
  if (first == std::string::npos || first == last) return line;
  return line.substr(first + 1, last - first - 1);
}

void read_as_array(const uint8_t *data, size_t size) {
  std::vector<std::string> strings;
  const std::string text(reinterpret_cast<const char *>(data), size);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    strings.push_back(string_of_line(text.substr(start, end - start)));
    start = end + 1;
  }
  std::vector<char *> array;
  for (std::string &s : strings) array.push_back(s.data());
  array.push_back(nullptr);
  NoxColor transparent{0, 0, 65535, 0};
  NoxBitmap *mask = nullptr;
  NoxPixmap *pixmap = nox_pixmap_create_from_xpm_d(root(), &mask, &transparent, array.data());
  check_result(pixmap, mask);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  server = new ruxtest::XServer();
  if (!server->running()) {
    std::fputs("fuzz_xpm: Xvfb did not start\n", stderr);
    std::exit(1);
  }
  picture_file = memfd_create("fuzz_xpm", 0);
  if (picture_file < 0) std::abort();
  picture_path = "/proc/self/fd/" + std::to_string(picture_file);

  setenv("DISPLAY", server->display().c_str(), 1);
  static char name[] = "fuzz_xpm";
  static char *args[] = {name, nullptr};
  int argc = 1;
  char **argv = args;
  if (!nox_init_check(&argc, &argv)) {
    std::fputs("fuzz_xpm: cannot start the layer\n", stderr);
    std::exit(1);
  }
  ilvo_log_set_handler("Nox", IlvoLogLevelFlags(ILVO_LOG_LEVEL_WARNING | ILVO_LOG_LEVEL_MESSAGE),
                       drop_message, nullptr);
  ilvo_log_set_always_fatal(IlvoLogLevelFlags(ILVO_LOG_FATAL_MASK | ILVO_LOG_LEVEL_CRITICAL));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  read_as_file(data, size);
  read_as_array(data, size);
  return 0;
}
