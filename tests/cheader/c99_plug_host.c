/* Window embedding from C: this program shows a socket, reads the X id of
 * the socket's window from its window record and starts a second copy of
 * itself that puts a plug into it with that id.  Runs on $DISPLAY.
 *
 *   c99_plug_host                 the host
 *   c99_plug_host --plug ID       the plug, ended by its standard input
 *                                 closing */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <noxlib/noxrecords.h>
#include <ruxlib/rux.h>

static int timed_out;

static ilvoint on_timeout(ilvopointer data) {
  (void)data;
  timed_out = 1;
  return FALSE;
}

static Window x_parent_of(NoxWindow *window) {
  NoxWindowPrivate *record = (NoxWindowPrivate *)window;
  Window root = None, parent = None, *children = NULL;
  unsigned count = 0;
  if (XQueryTree(record->xdisplay, record->xwindow, &root, &parent, &children, &count) &&
      children)
    XFree(children);
  return parent;
}

/* The plug's side: embedded into the window the id names, it checks that
 * its X window sits in that window, then waits for the host to let it go. */
static ilvouint32 socket_id;
static RuxWidget *plug;
static int plug_status = 1;

static void on_input(ilvopointer data, ilvoint source, NoxInputCondition condition) {
  char buffer[16];
  (void)data;
  (void)condition;
  if (read(source, buffer, sizeof buffer) > 0) return;
  if (x_parent_of(RUX_WIDGET(plug)->window) == socket_id) plug_status = 0;
  else fprintf(stderr, "c99_plug_host: the plug's window is not in the socket's\n");
  rux_main_quit();
}

static int run_plug(int argc, char **argv) {
  char *end = NULL;
  socket_id = (ilvouint32)strtoul(argv[2], &end, 0);
  if (!end || *end) return 2;
  rux_init(&argc, &argv);
  plug = rux_plug_new(socket_id);
  rux_container_add(RUX_CONTAINER(plug), rux_label_new("Plugged in from another program"));
  rux_widget_show_all(plug);
  if (!RUX_PLUG(plug)->socket_window) {
    fprintf(stderr, "c99_plug_host: the plug found no window %s\n", argv[2]);
    return 1;
  }
  rux_input_add_full(0, NOX_INPUT_READ, on_input, NULL, NULL, NULL);
  rux_main();
  rux_widget_destroy(plug);
  return plug_status;
}

/* Starts the plug program with the id; its standard input is the pipe
 * whose writing end comes back. */
static int start_plug(const char *self, ilvouint32 id, pid_t *pid) {
  char text[16];
  int fds[2];
  snprintf(text, sizeof text, "%#lx", (unsigned long)id);
  if (pipe(fds) != 0) return -1;
  *pid = fork();
  if (*pid == 0) {
    dup2(fds[0], 0);
    close(fds[0]);
    close(fds[1]);
    execl(self, self, "--plug", text, (char *)NULL);
    _exit(127);
  }
  close(fds[0]);
  if (*pid < 0) {
    close(fds[1]);
    return -1;
  }
  return fds[1];
}

static int run_host(int argc, char **argv) {
  RuxWidget *window, *socket;
  ilvouint32 id;
  pid_t pid;
  int to_plug, status = 0, ok = 1;
  ilvouint timeout;

  rux_init(&argc, &argv);
  window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  socket = rux_socket_new();
  rux_container_add(RUX_CONTAINER(window), socket);
  rux_widget_show_all(window);
  rux_widget_realize(socket);
  id = ((NoxWindowPrivate *)socket->window)->xwindow;
  nox_flush();

  to_plug = start_plug(argv[0], id, &pid);
  if (to_plug < 0) return 1;
  timeout = rux_timeout_add(10000, on_timeout, NULL);
  while (!timed_out && !(RUX_SOCKET(socket)->plug_window && RUX_SOCKET(socket)->have_size))
    rux_main_iteration_do(TRUE);
  if (!timed_out) rux_timeout_remove(timeout);
  if (timed_out) {
    fprintf(stderr, "c99_plug_host: no plug arrived in the socket\n");
    ok = 0;
  } else if (x_parent_of(RUX_SOCKET(socket)->plug_window) != id) {
    fprintf(stderr, "c99_plug_host: the embedded window is not in the socket's\n");
    ok = 0;
  }

  close(to_plug);
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "c99_plug_host: the plug program ended with status %d\n", status);
    ok = 0;
  }
  rux_widget_destroy(window);
  return ok ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "--plug") == 0) return run_plug(argc, argv);
  if (argc != 1) {
    fprintf(stderr, "usage: %s [--plug ID]\n", argv[0]);
    return 2;
  }
  return run_host(argc, argv);
}
