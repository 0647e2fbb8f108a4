// The accelerator-file reader under libFuzzer.
//
// Each input is read twice: as a string, and as the contents of a file read
// by name (the reader takes files through their descriptor, strings
// through memory).  The reader needs no display: without menus it only
// fills the item factory's table of paths, so the object system is started
// alone.  Paths read stay in that table for the whole run, as they do in a
// program.
//
// The reader reports nothing itself; a critical message (a failed check
// inside the toolkit) ends the run as a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <ruxlib/rux.h>

namespace {

std::string accel_path;

void drop_message(const ilvochar *, IlvoLogLevelFlags, const ilvochar *, ilvopointer) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char pattern[] = "/tmp/fuzz_accel-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) std::abort();
  close(fd);
  accel_path = pattern;
  std::atexit([] { unlink(accel_path.c_str()); });

  const auto dropped = IlvoLogLevelFlags(ILVO_LOG_LEVEL_WARNING | ILVO_LOG_LEVEL_MESSAGE);
  for (const char *domain : {static_cast<const char *>(nullptr), "Nox", "Rux"})
    ilvo_log_set_handler(domain, dropped, drop_message, nullptr);
  ilvo_log_set_always_fatal(IlvoLogLevelFlags(ILVO_LOG_FATAL_MASK | ILVO_LOG_LEVEL_CRITICAL));
  rux_type_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  rux_item_factory_parse_rc_string(text.c_str());

  FILE *file = std::fopen(accel_path.c_str(), "w");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  rux_item_factory_parse_rc(accel_path.c_str());
  return 0;
}
