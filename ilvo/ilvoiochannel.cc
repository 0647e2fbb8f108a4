// I/O channels on file descriptors and their main-loop watches.
//
// A watch is a source with a poll record of its own: the record carries
// the watched conditions to poll, and check looks at what came back.
#include "ilvo/ilvoiochannel.h"

#include <errno.h>
#include <unistd.h>

#include <atomic>

#include "ilvo/ilvolog.h"

struct _IlvoIOChannel {
  std::atomic<int> ref_count;
  std::atomic<int> fd;  // -1 once closed
};

namespace {

IlvoIOError error_from_errno(int err) {
  switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return ILVO_IO_ERROR_AGAIN;
    case EBADF:
    case EINVAL:
    case EFAULT:
      return ILVO_IO_ERROR_INVAL;
    default:
      return ILVO_IO_ERROR_UNKNOWN;
  }
}

// One read or write through the channel's descriptor.
template <class Call>
IlvoIOError transfer(IlvoIOChannel *channel, ilvouint *moved, Call call) {
  if (moved) *moved = 0;
  int fd = channel->fd;
  if (fd < 0) return ILVO_IO_ERROR_INVAL;
  ssize_t n;
  do n = call(fd);
  while (n < 0 && errno == EINTR);
  if (n < 0) return error_from_errno(errno);
  if (moved) *moved = ilvouint(n);
  return ILVO_IO_ERROR_NONE;
}

struct Watch {
  IlvoPollFD pollfd;
  IlvoIOChannel *channel;  // one reference, held until the watch goes
  IlvoIOCondition condition;
  IlvoIOFunc func;
};

bool is_closed(const Watch *w) { return w->channel->fd < 0; }

// The watched conditions that hold now.  A dead descriptor answers reads
// and writes at once, so it counts as readable and writable as well.
IlvoIOCondition conditions_met(const Watch *w) {
  unsigned seen = is_closed(w) ? unsigned(ILVO_IO_NVAL) : w->pollfd.revents;
  if (seen & (ILVO_IO_ERR | ILVO_IO_HUP | ILVO_IO_NVAL)) seen |= ILVO_IO_IN | ILVO_IO_OUT;
  return IlvoIOCondition(seen & w->condition);
}

// A closed channel's descriptor number may already name another file, so
// it is no longer polled; the watch reports the closing itself.
ilvoboolean watch_prepare(ilvopointer data, IlvoTimeVal *, ilvoint *, ilvopointer) {
  auto *w = static_cast<Watch *>(data);
  if (!is_closed(w)) return FALSE;
  w->pollfd.fd = -1;
  return conditions_met(w) != 0;
}

ilvoboolean watch_check(ilvopointer data, IlvoTimeVal *, ilvopointer) {
  return conditions_met(static_cast<Watch *>(data)) != 0;
}

ilvoboolean watch_dispatch(ilvopointer data, IlvoTimeVal *, ilvopointer user_data) {
  auto *w = static_cast<Watch *>(data);
  return w->func(w->channel, conditions_met(w), user_data);
}

void watch_destroy(ilvopointer data) {
  auto *w = static_cast<Watch *>(data);
  ilvo_main_remove_poll(&w->pollfd);
  ilvo_io_channel_unref(w->channel);
  delete w;
}

IlvoSourceFuncs watch_funcs = {watch_prepare, watch_check, watch_dispatch, watch_destroy};

}  // namespace

IlvoIOChannel *ilvo_io_channel_unix_new(ilvoint fd) {
  ilvo_return_val_if_fail(fd >= 0, NULL);
  return new IlvoIOChannel{{1}, {fd}};
}

ilvoint ilvo_io_channel_unix_get_fd(IlvoIOChannel *channel) {
  ilvo_return_val_if_fail(channel != NULL, -1);
  return channel->fd;
}

void ilvo_io_channel_ref(IlvoIOChannel *channel) {
  ilvo_return_if_fail(channel != NULL);
  ++channel->ref_count;
}

void ilvo_io_channel_unref(IlvoIOChannel *channel) {
  ilvo_return_if_fail(channel != NULL);
  ilvo_return_if_fail(channel->ref_count > 0);
  if (--channel->ref_count == 0) delete channel;
}

IlvoIOError ilvo_io_channel_read(IlvoIOChannel *channel, ilvochar *buf, ilvouint count,
                                 ilvouint *bytes_read) {
  ilvo_return_val_if_fail(channel != NULL, ILVO_IO_ERROR_INVAL);
  ilvo_return_val_if_fail(buf != NULL || count == 0, ILVO_IO_ERROR_INVAL);
  return transfer(channel, bytes_read, [&](int fd) { return read(fd, buf, count); });
}

IlvoIOError ilvo_io_channel_write(IlvoIOChannel *channel, const ilvochar *buf, ilvouint count,
                                  ilvouint *bytes_written) {
  ilvo_return_val_if_fail(channel != NULL, ILVO_IO_ERROR_INVAL);
  ilvo_return_val_if_fail(buf != NULL || count == 0, ILVO_IO_ERROR_INVAL);
  return transfer(channel, bytes_written, [&](int fd) { return write(fd, buf, count); });
}

void ilvo_io_channel_close(IlvoIOChannel *channel) {
  ilvo_return_if_fail(channel != NULL);
  int fd = channel->fd.exchange(-1);
  // Linux releases the descriptor even when close is interrupted, so it is
  // never repeated.
  if (fd >= 0) close(fd);
}

ilvouint ilvo_io_add_watch(IlvoIOChannel *channel, IlvoIOCondition condition, IlvoIOFunc func,
                           ilvopointer user_data) {
  return ilvo_io_add_watch_full(channel, ILVO_PRIORITY_DEFAULT, condition, func, user_data, NULL);
}

ilvouint ilvo_io_add_watch_full(IlvoIOChannel *channel, ilvoint priority, IlvoIOCondition condition,
                                IlvoIOFunc func, ilvopointer user_data, IlvoDestroyNotify notify) {
  ilvo_return_val_if_fail(channel != NULL, 0);
  ilvo_return_val_if_fail(func != NULL, 0);
  ilvo_io_channel_ref(channel);
  auto *w = new Watch{{channel->fd, ilvoushort(condition), 0}, channel, condition, func};
  ilvo_main_add_poll(&w->pollfd, priority);
  return ilvo_source_add(priority, FALSE, &watch_funcs, w, user_data, notify);
}
