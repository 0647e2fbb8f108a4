// Pixels per second through the RGB renderer: an RGB picture drawn into a
// pixmap, with and without dithering, flushed to the server each time so
// that the conversion, the puts and the server's work all count.  The
// benchmark starts a private Xvfb of depth 24, or of the depth named by
// RUX_BENCH_RGB_DEPTH (16 and 8 exercise the dithering converters).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

std::string server_depth() {
  const char *depth = std::getenv("RUX_BENCH_RGB_DEPTH");
  return depth && *depth ? depth : "24";
}

// The display name of a fresh Xvfb that ends with this process; empty when
// none could start.
std::string start_private_server() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  std::string screen = "1024x768x" + server_depth();
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
           "-screen", "0", screen.c_str(), static_cast<char *>(nullptr));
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

struct Setup {
  NoxPixmap *pixmap;
  NoxGC *gc;
};

constexpr int kSize = 512;

Setup *make_setup() {
  static std::string display = start_private_server();
  if (display.empty()) return nullptr;
  static std::string option = "--display";
  static char *argv_storage[] = {const_cast<char *>("bench_rgb"), option.data(), display.data(),
                                 nullptr};
  int argc = 3;
  char **argv = argv_storage;
  if (!nox_init_check(&argc, &argv)) return nullptr;
  nox_rgb_init();
  auto *setup = new Setup;
  setup->pixmap = nox_pixmap_new(nullptr, kSize, kSize, nox_rgb_get_visual()->depth);
  setup->gc = nox_gc_new(setup->pixmap);
  return setup;
}

void draw(benchmark::State &state, NoxRgbDither dither) {
  static Setup *setup = make_setup();
  if (!setup) {
    state.SkipWithError("no X server");
    return;
  }
  const int side = int(state.range(0));
  std::vector<ilvouchar> picture(size_t(side * side * 3));
  for (size_t i = 0; i < picture.size(); i++) picture[i] = ilvouchar(i * 7 + i / 1536);
  for (auto _ : state) {
    nox_draw_rgb_image(setup->pixmap, setup->gc, 0, 0, side, side, dither, picture.data(),
                       side * 3);
    nox_flush();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_DrawRgb(benchmark::State &state) { draw(state, NOX_RGB_DITHER_NONE); }
void BM_DrawRgbDithered(benchmark::State &state) { draw(state, NOX_RGB_DITHER_MAX); }
BENCHMARK(BM_DrawRgb)->Arg(32)->Arg(256)->Arg(kSize);
BENCHMARK(BM_DrawRgbDithered)->Arg(32)->Arg(256)->Arg(kSize);

}  // namespace
