// What the fuzz targets of the toolkit's text readers share: each input is
// read twice, as a string and as the contents of a file read by name (the
// readers take files through their descriptor, strings through memory).
// The readers need no display, so the object system is started alone.
// Their own reports (warnings, messages) are dropped; a critical message (a
// failed check inside the toolkit) ends the run as a crash.
#ifndef RUX_FUZZ_TEXT_READER_H
#define RUX_FUZZ_TEXT_READER_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <ruxlib/rux.h>

namespace fuzz {

inline std::string &scratch_path() {
  static std::string path;
  return path;
}

inline void drop_message(const ilvochar *, IlvoLogLevelFlags, const ilvochar *, ilvopointer) {}

// Makes the scratch file /tmp/<name>-XXXXXX (gone at exit) and starts the
// object system with messages dropped and criticals fatal.
inline void start(const char *name) {
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) std::abort();
  close(fd);
  scratch_path() = pattern;
  std::atexit([] { unlink(scratch_path().c_str()); });

  const auto dropped = IlvoLogLevelFlags(ILVO_LOG_LEVEL_WARNING | ILVO_LOG_LEVEL_MESSAGE);
  for (const char *domain : {static_cast<const char *>(nullptr), "Nox", "Rux"})
    ilvo_log_set_handler(domain, dropped, drop_message, nullptr);
  ilvo_log_set_always_fatal(IlvoLogLevelFlags(ILVO_LOG_FATAL_MASK | ILVO_LOG_LEVEL_CRITICAL));
  rux_type_init();
}

// Hands the input to the reader as a string, then as a file.
inline void read_both_ways(const uint8_t *data, size_t size, void (*read_string)(const ilvochar *),
                           void (*read_file)(const ilvochar *)) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  read_string(text.c_str());

  FILE *file = std::fopen(scratch_path().c_str(), "w");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  read_file(scratch_path().c_str());
}

}  // namespace fuzz

#endif
