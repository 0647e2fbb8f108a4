// Events per second from the X server to the layer's event handler: a
// second connection sends a batch of client messages to a window of the
// layer's, and the main loop runs until the handler has seen them all.
// The benchmark starts a private Xvfb, so it never touches the user's
// display.
#include <X11/Xatom.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>

#include "noxlib/noxinternal.h"

namespace {

// The display name of a fresh Xvfb that ends with this process; empty when
// none could start.
std::string start_private_server() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
           "-screen", "0", "1024x768x24", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  for (char c; pid > 0 && poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n';)
    number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

long handled = 0;

void count_event(NoxEvent *, ilvopointer) { ++handled; }

struct Setup {
  Display *peer = nullptr;
  Window target = None;
};

Setup *make_setup() {
  static std::string display = start_private_server();
  if (display.empty()) return nullptr;
  static std::string option = "--display";
  static char *argv_storage[] = {const_cast<char *>("bench_events"), option.data(), display.data(),
                                 nullptr};
  int argc = 3;
  char **argv = argv_storage;
  if (!nox_init_check(&argc, &argv)) return nullptr;
  NoxWindowAttr attributes{};
  attributes.width = attributes.height = 10;
  attributes.window_type = NOX_WINDOW_TOPLEVEL;
  NoxWindow *window = nox_window_new(nullptr, &attributes, 0);
  nox_event_handler_set(count_event, nullptr, nullptr);
  nox_flush();
  auto *setup = new Setup;
  setup->peer = XOpenDisplay(display.c_str());
  setup->target = nox_window_private(window)->xwindow;
  return setup->peer ? setup : nullptr;
}

void BM_ServerToHandler(benchmark::State &state) {
  static Setup *setup = make_setup();
  if (!setup) {
    state.SkipWithError("no X server");
    return;
  }
  const long batch = state.range(0);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = setup->target;
  message.xclient.message_type = XA_STRING;
  message.xclient.format = 32;
  for (auto _ : state) {
    handled = 0;
    for (long i = 0; i < batch; i++)
      XSendEvent(setup->peer, setup->target, False, NoEventMask, &message);
    XFlush(setup->peer);
    while (handled < batch) ilvo_main_iteration(TRUE);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ServerToHandler)->Arg(1)->Arg(64)->Arg(1024);

}  // namespace
