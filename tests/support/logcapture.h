// Captures the messages logged to some domains for as long as it lives.
//
//   ruxtest::LogCapture log;                 // domains NULL, "Nox", "Rux"
//   rux_widget_show (NULL);
//   EXPECT_TRUE (log.has (ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL' failed"));
//
// Error-level messages are still fatal; test them with death tests.
#pragma once

#include <ilvo/ilvo.h>

#include <string>
#include <vector>

namespace ruxtest {

struct LogEntry {
  std::string domain;  // "" for the NULL domain
  int level;           // one ILVO_LOG_LEVEL_* bit
  std::string message;
};

class LogCapture {
 public:
  LogCapture();
  explicit LogCapture(std::vector<const char *> domains);
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  const std::vector<LogEntry> &entries() const { return entries_; }
  // Whether a message of the level contains the text.
  bool has(int level, const std::string &text) const;
  size_t count(int level) const;
  void clear() { entries_.clear(); }
  // Every captured message, one a line, for failure output.
  std::string dump() const;

 private:
  static void handler(const ilvochar *domain, IlvoLogLevelFlags level, const ilvochar *message,
                      ilvopointer data);
  std::vector<std::pair<const char *, ilvouint>> handlers_;
  std::vector<LogEntry> entries_;
};

}  // namespace ruxtest
