// The resource-file parser under libFuzzer.
//
// Each input is parsed twice: as a string, and as the contents of a file
// read by name (the reader takes files through their descriptor, strings
// through memory).  The parser needs no display: it only builds rc styles,
// binding sets and paths, so the object system is started alone.
//
// The parser's own reports are warnings and are dropped; a critical message
// (a failed check inside the toolkit) ends the run as a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <ruxlib/rux.h>

namespace {

std::string rc_path;

void drop_message(const ilvochar *, IlvoLogLevelFlags, const ilvochar *, ilvopointer) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char pattern[] = "/tmp/fuzz_rc-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) std::abort();
  close(fd);
  rc_path = pattern;
  std::atexit([] { unlink(rc_path.c_str()); });

  const auto dropped = IlvoLogLevelFlags(ILVO_LOG_LEVEL_WARNING | ILVO_LOG_LEVEL_MESSAGE);
  for (const char *domain : {static_cast<const char *>(nullptr), "Nox", "Rux"})
    ilvo_log_set_handler(domain, dropped, drop_message, nullptr);
  ilvo_log_set_always_fatal(IlvoLogLevelFlags(ILVO_LOG_FATAL_MASK | ILVO_LOG_LEVEL_CRITICAL));
  rux_type_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  rux_rc_parse_string(text.c_str());

  FILE *file = std::fopen(rc_path.c_str(), "w");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  rux_rc_parse(rc_path.c_str());
  return 0;
}
