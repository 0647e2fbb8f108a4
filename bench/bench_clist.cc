// The column list under a large load: rows of three columns appended while
// frozen, sorted, thawed, drawn, and scrolled from the top to the bottom a
// page at a time.  Each step's time is reported as a counter, for 10,000
// and 100,000 rows, so that growth can be read off (it should be linear).
// The benchmark starts a private Xvfb, so it never touches the user's
// display.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <ruxlib/rux.h>

namespace {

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
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
           "1024x768x24", static_cast<char *>(nullptr));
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

bool start_toolkit() {
  static std::string display = start_private_server();
  if (display.empty()) return false;
  static std::string option = "--display";
  static char *argv_storage[] = {const_cast<char *>("bench_clist"), option.data(),
                                 display.data(), nullptr};
  static int argc = 3;
  static char **argv = argv_storage;
  static bool started = rux_init_check(&argc, &argv);
  return started;
}

void settle() {
  nox_flush();
  while (rux_events_pending()) rux_main_iteration_do(FALSE);
}

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

void BM_CListWorkload(benchmark::State &state) {
  if (!start_toolkit()) {
    state.SkipWithError("no X server");
    return;
  }
  const int rows = int(state.range(0));
  for (auto _ : state) {
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *scrolled = rux_scrolled_window_new(nullptr, nullptr);
    rux_widget_set_usize(scrolled, 400, 300);
    const char *titles[] = {"Name", "Number", "Kind"};
    RuxWidget *widget = rux_clist_new_with_titles(3, const_cast<ilvochar **>(titles));
    RuxCList *clist = reinterpret_cast<RuxCList *>(widget);
    rux_container_add(RUX_CONTAINER(scrolled), widget);
    rux_container_add(RUX_CONTAINER(window), scrolled);
    rux_widget_show_all(window);
    settle();

    auto t = std::chrono::steady_clock::now();
    rux_clist_freeze(clist);
    char name[32], number[32];
    ilvochar *text[] = {name, number, const_cast<ilvochar *>("file")};
    for (int i = 0; i < rows; i++) {
      // A scrambled key, so that the sort has work to do.
      snprintf(name, sizeof name, "row %08u", unsigned(i) * 2654435761u);
      snprintf(number, sizeof number, "%d", i);
      rux_clist_append(clist, text);
    }
    state.counters["append_ms"] = elapsed_ms(t);

    t = std::chrono::steady_clock::now();
    rux_clist_sort(clist);
    state.counters["sort_ms"] = elapsed_ms(t);

    t = std::chrono::steady_clock::now();
    rux_clist_thaw(clist);
    settle();
    state.counters["thaw_ms"] = elapsed_ms(t);

    t = std::chrono::steady_clock::now();
    rux_widget_queue_draw(widget);
    settle();
    state.counters["draw_ms"] = elapsed_ms(t);

    t = std::chrono::steady_clock::now();
    RuxAdjustment *v = rux_clist_get_vadjustment(clist);
    for (ilvofloat value = 0; value < v->upper - v->page_size; value += v->page_size) {
      rux_adjustment_set_value(v, value);
      settle();
    }
    state.counters["scroll_ms"] = elapsed_ms(t);
    rux_widget_destroy(window);
    settle();
  }
}

BENCHMARK(BM_CListWorkload)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
