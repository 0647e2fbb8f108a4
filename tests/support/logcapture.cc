/*
 * Gathers log messages in memory while a LogCapture lives: the constructor sets a handler on each
 * domain, they all append to one list in order of arrival, the queries read that list, and the
 * destructor removes the handlers.
 */
#include "support/logcapture.h"

namespace ruxtest {

// Error level is left out, so these handlers do not record such messages.
static constexpr int kCapturedLevels =
    ILVO_LOG_LEVEL_CRITICAL | ILVO_LOG_LEVEL_WARNING | ILVO_LOG_LEVEL_MESSAGE |
    ILVO_LOG_LEVEL_INFO | ILVO_LOG_LEVEL_DEBUG;

LogCapture::LogCapture() : LogCapture({nullptr, "Nox", "Rux"}) {}

LogCapture::LogCapture(std::vector<const char *> domains) {
  // Removal needs the domain as well as the id. The handlers keep this, so the object must not
  // move while they are set.
  for (const char *d : domains)
    handlers_.emplace_back(d, ilvo_log_set_handler(d, IlvoLogLevelFlags(kCapturedLevels),
                                                   handler, this));
}

LogCapture::~LogCapture() {
  for (auto &[domain, id] : handlers_) ilvo_log_remove_handler(domain, id);
}

void LogCapture::handler(const ilvochar *domain, IlvoLogLevelFlags level,
                         const ilvochar *message, ilvopointer data) {
  auto *self = static_cast<LogCapture *>(data);
  // The mask drops flag bits that are not levels; a null string becomes empty, as std::string
  // cannot take null.
  self->entries_.push_back(
      {domain ? domain : "", int(level & ILVO_LOG_LEVEL_MASK), message ? message : ""});
}

bool LogCapture::has(int level, const std::string &text) const {
  // One shared bit is enough: WARNING | CRITICAL finds either, and an empty text fits any message.
  for (const LogEntry &e : entries_)
    if ((e.level & level) && e.message.find(text) != std::string::npos) return true;
  return false;
}

size_t LogCapture::count(int level) const {
  size_t n = 0;
  for (const LogEntry &e : entries_) n += (e.level & level) != 0;
  return n;
}

std::string LogCapture::dump() const {
  std::string out;
  // An entry without a domain shows as "-".
  for (const LogEntry &e : entries_)
    out += (e.domain.empty() ? "-" : e.domain) + " [" + std::to_string(e.level) + "] " +
           e.message + "\n";
  return out;
}

}  // namespace ruxtest
