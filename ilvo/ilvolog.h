/* Logging by domain and level, and the precondition macros.
 *
 * Every message has a domain (NULL for the utility library itself, "Nox"
 * and "Rux" for the toolkit's libraries) and one level.  A handler set for
 * the domain and level receives it; without one the default handler writes
 * it to standard error.  The error level is always fatal; a fatal message
 * ends the process with abort() once its handler has run. */
#ifndef ILVO_LOG_H
#define ILVO_LOG_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef enum {
  ILVO_LOG_FLAG_RECURSION = 1 << 0,
  ILVO_LOG_FLAG_FATAL = 1 << 1,
  ILVO_LOG_LEVEL_ERROR = 1 << 2,
  ILVO_LOG_LEVEL_CRITICAL = 1 << 3,
  ILVO_LOG_LEVEL_WARNING = 1 << 4,
  ILVO_LOG_LEVEL_MESSAGE = 1 << 5,
  ILVO_LOG_LEVEL_INFO = 1 << 6,
  ILVO_LOG_LEVEL_DEBUG = 1 << 7,
  ILVO_LOG_LEVEL_MASK = ~3
} IlvoLogLevelFlags;

#define ILVO_LOG_FATAL_MASK (ILVO_LOG_FLAG_RECURSION | ILVO_LOG_LEVEL_ERROR)

typedef void (*IlvoLogFunc)(const ilvochar *log_domain, IlvoLogLevelFlags log_level,
                            const ilvochar *message, ilvopointer user_data);

/* Installs a handler for the levels in log_levels of one domain (NULL: the
 * utility library's own); answers its id, nonzero.  The newest handler that
 * covers a level wins. */
ilvouint ilvo_log_set_handler(const ilvochar *log_domain, IlvoLogLevelFlags log_levels,
                              IlvoLogFunc log_func, ilvopointer user_data);
void ilvo_log_remove_handler(const ilvochar *log_domain, ilvouint handler_id);
void ilvo_log_default_handler(const ilvochar *log_domain, IlvoLogLevelFlags log_level,
                              const ilvochar *message, ilvopointer unused_data);

/* The levels fatal in every domain; the error level stays fatal whatever
 * the mask.  Answers the previous mask. */
IlvoLogLevelFlags ilvo_log_set_always_fatal(IlvoLogLevelFlags fatal_mask);
/* Makes warnings and critical messages fatal in every domain, as the
 * "--ilvo-fatal-warnings" option asks. */
void ilvo_log_set_fatal_warnings(void);

void ilvo_log(const ilvochar *log_domain, IlvoLogLevelFlags log_level,
              const ilvochar *format, ...) ILVO_GNUC_PRINTF(3, 4);
void ilvo_logv(const ilvochar *log_domain, IlvoLogLevelFlags log_level,
               const ilvochar *format, va_list args);

#ifndef ILVO_LOG_DOMAIN
#define ILVO_LOG_DOMAIN ((ilvochar *)0)
#endif

#define ilvo_error(...) ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_ERROR, __VA_ARGS__)
#define ilvo_critical(...) ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_CRITICAL, __VA_ARGS__)
#define ilvo_warning(...) ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_WARNING, __VA_ARGS__)
#define ilvo_message(...) ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_MESSAGE, __VA_ARGS__)

/* Preconditions: a failed check logs a critical message and returns. */
#define ilvo_return_if_fail(expr)                                              \
  do {                                                                         \
    if (ILVO_LIKELY(expr)) {                                                   \
    } else {                                                                   \
      ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_CRITICAL,                       \
               "file %s: line %d (%s): assertion `%s' failed.", __FILE__,      \
               __LINE__, __func__, #expr);                                     \
      return;                                                                  \
    }                                                                          \
  } while (0)

#define ilvo_return_val_if_fail(expr, val)                                     \
  do {                                                                         \
    if (ILVO_LIKELY(expr)) {                                                   \
    } else {                                                                   \
      ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_CRITICAL,                       \
               "file %s: line %d (%s): assertion `%s' failed.", __FILE__,      \
               __LINE__, __func__, #expr);                                     \
      return (val);                                                            \
    }                                                                          \
  } while (0)

/* Fatal checks: an error-level message, which ends the program. */
#define ilvo_assert(expr)                                                      \
  do {                                                                         \
    if (ILVO_LIKELY(expr)) {                                                   \
    } else {                                                                   \
      ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_ERROR,                          \
               "file %s: line %d (%s): assertion failed: (%s)", __FILE__,      \
               __LINE__, __func__, #expr);                                     \
    }                                                                          \
  } while (0)

#define ilvo_assert_not_reached()                                              \
  ilvo_log(ILVO_LOG_DOMAIN, ILVO_LOG_LEVEL_ERROR,                              \
           "file %s: line %d (%s): should not be reached", __FILE__, __LINE__, \
           __func__)

ILVO_END_DECLS

#endif /* ILVO_LOG_H */
