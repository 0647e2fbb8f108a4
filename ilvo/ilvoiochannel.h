/* I/O channels: reference-counted handles on file descriptors, and
 * main-loop watches that call a function when a descriptor is ready.
 *
 * A channel does not own its descriptor: the last unref frees the channel
 * and leaves the descriptor open; ilvo_io_channel_close closes it.  A
 * watch holds a reference on its channel until it is removed, so the
 * caller may drop its own reference right after adding the watch.
 *
 * A watch's function gets the conditions it asked for that poll reported.
 * A descriptor that has failed, hung up or was closed answers any read or
 * write at once (end of file or an error), so such a state also counts as
 * ILVO_IO_IN and ILVO_IO_OUT: a watch that asks only for input still hears
 * of the end of its stream. */
#ifndef ILVO_IOCHANNEL_H
#define ILVO_IOCHANNEL_H

#include "ilvotypes.h"
#include "ilvomain.h"

ILVO_BEGIN_DECLS

typedef struct _IlvoIOChannel IlvoIOChannel;

typedef enum {
  ILVO_IO_IN = 1,   /* data to read */
  ILVO_IO_PRI = 2,  /* urgent data to read */
  ILVO_IO_OUT = 4,  /* writing will not block */
  ILVO_IO_ERR = 8,  /* error */
  ILVO_IO_HUP = 16, /* hung up */
  ILVO_IO_NVAL = 32 /* not an open descriptor */
} IlvoIOCondition;

typedef enum {
  ILVO_IO_ERROR_NONE,
  ILVO_IO_ERROR_AGAIN, /* nothing can be moved without blocking */
  ILVO_IO_ERROR_INVAL, /* the channel is closed, or the call makes no sense */
  ILVO_IO_ERROR_UNKNOWN
} IlvoIOError;

/* A watch function: FALSE removes the watch. */
typedef ilvoboolean (*IlvoIOFunc)(IlvoIOChannel *source, IlvoIOCondition condition,
                                  ilvopointer data);

/* A new channel on the descriptor, with one reference. */
IlvoIOChannel *ilvo_io_channel_unix_new(ilvoint fd);
/* The descriptor, or -1 once the channel is closed. */
ilvoint ilvo_io_channel_unix_get_fd(IlvoIOChannel *channel);
void ilvo_io_channel_ref(IlvoIOChannel *channel);
void ilvo_io_channel_unref(IlvoIOChannel *channel);

/* Read and write what one system call moves (interrupted calls are
 * repeated); the count moved is stored in *bytes_read or *bytes_written
 * (when not NULL), 0 on failure.  A read of 0 bytes without an error is the
 * end of file. */
IlvoIOError ilvo_io_channel_read(IlvoIOChannel *channel, ilvochar *buf, ilvouint count,
                                 ilvouint *bytes_read);
IlvoIOError ilvo_io_channel_write(IlvoIOChannel *channel, const ilvochar *buf, ilvouint count,
                                  ilvouint *bytes_written);
/* Closes the descriptor; the channel lives on until its last unref. */
void ilvo_io_channel_close(IlvoIOChannel *channel);

/* Watches the channel for the conditions; answers the source id. */
ilvouint ilvo_io_add_watch(IlvoIOChannel *channel, IlvoIOCondition condition, IlvoIOFunc func,
                           ilvopointer user_data);
ilvouint ilvo_io_add_watch_full(IlvoIOChannel *channel, ilvoint priority, IlvoIOCondition condition,
                                IlvoIOFunc func, ilvopointer user_data, IlvoDestroyNotify notify);

ILVO_END_DECLS

#endif /* ILVO_IOCHANNEL_H */
