// Logging.  Handlers are kept per domain, newest first; the lookup of a
// message walks the domain's handlers for the first that covers its level.
// A handler that logs again is served by the default handler, flagged as
// recursion, so that a faulty handler cannot loop.
#include "ilvo/ilvolog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ilvo/ilvomem.h"
#include "ilvo/ilvostrfuncs.h"

namespace {

// Routes each log message to a handler picked by domain and level. ilvo_log wraps its variable
// arguments for ilvo_logv, which formats the text once, then for each level bit picks a function
// under log_lock and calls it with the lock released. The domain table, id counter and fatal mask
// are shared under that lock, while the nesting depth belongs to each thread.
struct Handler {
  ilvouint id;
  IlvoLogLevelFlags levels;
  IlvoLogFunc func;
  ilvopointer data;
};

struct Domain {
  std::string name;  // "" is the NULL domain
  bool null_domain;
  std::vector<Handler> handlers;  // oldest first
};

std::mutex log_lock;
std::vector<Domain> domains;
ilvouint handler_seq = 0;
int always_fatal = ILVO_LOG_FATAL_MASK;
// Nonzero while this thread is inside a handler; other threads logging at that moment still reach
// their own handlers.
thread_local int depth = 0;

// Call with log_lock held. The pointer aims into domains, so adding a domain may invalidate it.
// The flag keeps NULL apart from a domain named "", as both store an empty name.
Domain *find_domain(const ilvochar *name) {
  for (Domain &d : domains) {
    if (name ? (!d.null_domain && d.name == name) : d.null_domain) return &d;
  }
  return nullptr;
}

const char *level_name(int level) {
  // x & -x isolates the lowest level bit once the flags are masked off: WARNING | DEBUG | FATAL is
  // 146, masked 144, giving 16, "WARNING".
  switch (level & ILVO_LOG_LEVEL_MASK & -(level & ILVO_LOG_LEVEL_MASK)) {
    case ILVO_LOG_LEVEL_ERROR: return "ERROR";
    case ILVO_LOG_LEVEL_CRITICAL: return "CRITICAL";
    case ILVO_LOG_LEVEL_WARNING: return "WARNING";
    case ILVO_LOG_LEVEL_MESSAGE: return "Message";
    case ILVO_LOG_LEVEL_INFO: return "INFO";
    case ILVO_LOG_LEVEL_DEBUG: return "DEBUG";
    default: return "LOG";
  }
}

}  // namespace

ilvouint ilvo_log_set_handler(const ilvochar *log_domain, IlvoLogLevelFlags log_levels,
                              IlvoLogFunc log_func, ilvopointer user_data) {
  ilvo_return_val_if_fail((log_levels & ILVO_LOG_LEVEL_MASK) != 0, 0);
  ilvo_return_val_if_fail(log_func != NULL, 0);
  // Taken only after the checks, because a failed check logs and ilvo_logv locks this same
  // non-recursive mutex.
  std::lock_guard<std::mutex> guard(log_lock);
  Domain *d = find_domain(log_domain);
  if (!d) {
    domains.push_back({log_domain ? log_domain : "", log_domain == nullptr, {}});
    d = &domains.back();
  }
  d->handlers.push_back({++handler_seq, log_levels, log_func, user_data});
  return handler_seq;
}

void ilvo_log_remove_handler(const ilvochar *log_domain, ilvouint handler_id) {
  ilvo_return_if_fail(handler_id > 0);
  {
    std::lock_guard<std::mutex> guard(log_lock);
    if (Domain *d = find_domain(log_domain)) {
      for (auto it = d->handlers.begin(); it != d->handlers.end(); ++it) {
        if (it->id == handler_id) {
          d->handlers.erase(it);
          return;
        }
      }
    }
  }
  // Logged outside the block above, since ilvo_logv takes log_lock itself.
  ilvo_warning("%s: could not find handler with id `%u' for domain \"%s\"", __func__,
               handler_id, log_domain ? log_domain : "");
}

IlvoLogLevelFlags ilvo_log_set_always_fatal(IlvoLogLevelFlags fatal_mask) {
  std::lock_guard<std::mutex> guard(log_lock);
  int old = always_fatal;
  // Flag bits from the caller are dropped and the error level is put back: a mask of WARNING (16)
  // stores 16 | 5 = 21.
  always_fatal = (fatal_mask & ILVO_LOG_LEVEL_MASK) | ILVO_LOG_FATAL_MASK;
  return IlvoLogLevelFlags(old);
}

void ilvo_log_set_fatal_warnings(void) {
  std::lock_guard<std::mutex> guard(log_lock);
  always_fatal |= ILVO_LOG_LEVEL_WARNING | ILVO_LOG_LEVEL_CRITICAL;
}

void ilvo_log_default_handler(const ilvochar *log_domain, IlvoLogLevelFlags log_level,
                              const ilvochar *message, ilvopointer) {
  std::string line;
  // Builds, for example, "(demo:42): Nox-WARNING **: text", and writes it in one call so that
  // lines from several threads do not mix.
  if (const char *prg = ilvo_get_prgname()) line = std::string("(") + prg + ":" +
                                                   std::to_string(getpid()) + "): ";
  if (log_domain) line += std::string(log_domain) + "-";
  line += level_name(log_level);
  line += (log_level & (ILVO_LOG_LEVEL_MESSAGE | ILVO_LOG_LEVEL_INFO | ILVO_LOG_LEVEL_DEBUG))
              ? ": "
              : " **: ";
  line += message ? message : "(NULL) message";
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ilvo_logv(const ilvochar *log_domain, IlvoLogLevelFlags log_level,
               const ilvochar *format, va_list args) {
  int level = log_level & ILVO_LOG_LEVEL_MASK;
  if (!level) return;
  ilvochar *message = ilvo_strdup_vprintf(format, args);

  // Each level bit is delivered on its own, lowest first.
  for (int bit = 1 << 2; bit & ILVO_LOG_LEVEL_MASK; bit <<= 1) {
    if (!(level & bit)) continue;
    IlvoLogFunc func = ilvo_log_default_handler;
    ilvopointer data = nullptr;
    bool fatal;
    {
      // Function and data are copied out so that the handler runs unlocked and may itself log or
      // change handlers.
      std::lock_guard<std::mutex> guard(log_lock);
      fatal = (always_fatal & bit) || (log_level & ILVO_LOG_FLAG_FATAL);
      if (depth == 0) {
        if (Domain *d = find_domain(log_domain)) {
          for (auto it = d->handlers.rbegin(); it != d->handlers.rend(); ++it) {
            if (it->levels & bit) {
              func = it->func;
              data = it->data;
              break;
            }
          }
        }
      }
    }
    int flags = bit | (fatal ? ILVO_LOG_FLAG_FATAL : 0) | (depth ? ILVO_LOG_FLAG_RECURSION : 0);
    ++depth;
    func(log_domain, IlvoLogLevelFlags(flags), message, data);
    --depth;
    // Stops before any higher bits: ERROR | WARNING delivers only the error.
    if (fatal) std::abort();
  }
  ilvo_free(message);
}

void ilvo_log(const ilvochar *log_domain, IlvoLogLevelFlags log_level,
              const ilvochar *format, ...) {
  va_list args;
  va_start(args, format);
  ilvo_logv(log_domain, log_level, format, args);
  va_end(args);
}
