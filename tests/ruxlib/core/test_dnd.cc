// Drag and drop between widgets with the pointer driven through the server
// (xdotool): a drag over highlighting sites into a third over XDND and over
// Motif, a move into another program over Motif, the drag threshold, a
// refused drop and the slide-back, a drop on the root window, a proxy site
// handing the drag on to a raw X client, raw X clients dropping on us with
// answers that fail or where no site is, and the precondition checks.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "noxlib/test_dnd.h"
#include "noxlib/test_window_peers.h"
#include "support/logcapture.h"
#include "toolkit_child.h"

RUX_TEST_X_SERVER();

namespace {

NoxAtom atom(const char *name) { return nox_atom_intern(name, FALSE); }

// Runs the toolkit's loop (and the step, for a peer) until done() holds;
// FALSE after ten seconds without.
bool pump_until(const std::function<bool()> &done, const std::function<void()> &step = {}) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (step) step();
    if (rux_events_pending())
      rux_main_iteration_do(FALSE);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs the loop for a quarter of a second: round trips through the server
// that nothing observable marks come to an end.
void settle() {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  pump_until([&] { return std::chrono::steady_clock::now() > until; });
}

// The server's pixel of the widget's window.
unsigned long pixel_at(RuxWidget *widget, int x, int y) {
  XImage *image =
      XGetImage(nox_display, noxtest::xid(widget->window), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0ul;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

void move_to(int x, int y) { xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }

// What the signals of the scene's widgets said, in order; a run of
// motions on one widget counts once.
struct Recorder {
  std::vector<std::string> log;
  std::string received;
  int received_x = -1, received_y = -1;
  NoxDragContext *last_context = nullptr;

  void note(const std::string &entry) {
    if (entry.ends_with(":motion") && !log.empty() && log.back() == entry) return;
    log.push_back(entry);
  }
  int count(const std::string &entry) const {
    return int(std::count(log.begin(), log.end(), entry));
  }
  int index(const std::string &entry) const {
    auto at = std::find(log.begin(), log.end(), entry);
    return at == log.end() ? -1 : int(at - log.begin());
  }
  std::string text() const {
    std::string all;
    for (const std::string &entry : log) all += entry + " ";
    return all;
  }
};

Recorder *recorder = nullptr;
std::string name_of(RuxWidget *widget) { return rux_widget_get_name(widget); }

void on_begin(RuxWidget *, NoxDragContext *context, ilvopointer) {
  recorder->note("begin");
  recorder->last_context = context;
}
void on_end(RuxWidget *, NoxDragContext *, ilvopointer) { recorder->note("end"); }
void on_delete(RuxWidget *, NoxDragContext *, ilvopointer) { recorder->note("delete"); }
void on_get(RuxWidget *, NoxDragContext *, RuxSelectionData *data, ilvouint info, ilvouint,
            ilvopointer) {
  recorder->note("get " + std::to_string(info));
  rux_selection_data_set(data, NOX_SELECTION_TYPE_STRING, 8,
                         reinterpret_cast<const ilvouchar *>("hello"), 5);
}
void on_leave(RuxWidget *widget, NoxDragContext *, ilvouint, ilvopointer) {
  recorder->note(name_of(widget) + ":leave");
}
ilvoboolean on_motion(RuxWidget *widget, NoxDragContext *, ilvoint, ilvoint, ilvouint,
                      ilvopointer) {
  recorder->note(name_of(widget) + ":motion");
  return FALSE;
}
ilvoboolean on_drop(RuxWidget *widget, NoxDragContext *, ilvoint, ilvoint, ilvouint, ilvopointer) {
  recorder->note(name_of(widget) + ":drop");
  return FALSE;
}
void on_received(RuxWidget *widget, NoxDragContext *, ilvoint x, ilvoint y, RuxSelectionData *data,
                 ilvouint, ilvouint, ilvopointer) {
  recorder->note(name_of(widget) + ":received");
  recorder->received.assign(reinterpret_cast<char *>(data->data),
                            data->data && data->length > 0 ? size_t(data->length) : 0);
  recorder->received_x = x;
  recorder->received_y = y;
}

RuxTargetEntry entry(const char *target, ilvouint info, ilvouint flags = 0) {
  return {const_cast<ilvochar *>(target), flags, info};
}

// A shown top-level window at the root's origin with a fixed holding
// 50 x 50 drawing areas: the source S at (10, 10), and the sites A (takes
// text/plain as a copy) at (100, 10), B (text/plain, moves only) at
// (200, 10) and C (image/png only) at (300, 10).
struct Scene {
  RuxWidget *window, *fixed, *source, *a, *b, *c;
  Recorder record;

  Scene() {
    recorder = &record;
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    fixed = rux_fixed_new();
    rux_container_add(RUX_CONTAINER(window), fixed);
    source = area("S", 10);
    a = area("A", 100);
    b = area("B", 200);
    c = area("C", 300);
    const RuxTargetEntry offered[] = {entry("text/plain", 7), entry("STRING", 8)};
    rux_drag_source_set(source, NOX_BUTTON1_MASK, offered, 2,
                        NoxDragAction(NOX_ACTION_COPY | NOX_ACTION_MOVE));
    connect(source, "drag_begin", RUX_SIGNAL_FUNC(on_begin));
    connect(source, "drag_end", RUX_SIGNAL_FUNC(on_end));
    connect(source, "drag_data_get", RUX_SIGNAL_FUNC(on_get));
    connect(source, "drag_data_delete", RUX_SIGNAL_FUNC(on_delete));
    const RuxTargetEntry text[] = {entry("text/plain", 1)};
    const RuxTargetEntry png[] = {entry("image/png", 2)};
    rux_drag_dest_set(a, RUX_DEST_DEFAULT_ALL, text, 1, NOX_ACTION_COPY);
    rux_drag_dest_set(b, RUX_DEST_DEFAULT_ALL, text, 1, NOX_ACTION_MOVE);
    rux_drag_dest_set(c, RUX_DEST_DEFAULT_ALL, png, 1, NOX_ACTION_COPY);
    rux_widget_set_uposition(window, 0, 0);
    rux_widget_show_all(window);
    EXPECT_TRUE(
        pump_until([&] { return RUX_WIDGET_MAPPED(c) && nox_window_is_viewable(c->window); }));
  }
  ~Scene() {
    rux_widget_destroy(window);
    recorder = nullptr;
  }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  RuxWidget *area(const char *name, ilvoint16 x) {
    RuxWidget *widget = rux_drawing_area_new();
    rux_widget_set_name(widget, name);
    rux_drawing_area_size(reinterpret_cast<RuxDrawingArea *>(widget), 50, 50);
    rux_fixed_put(reinterpret_cast<RuxFixed *>(fixed), widget, x, 10);
    for (const char *signal : {"drag_leave", "drag_motion", "drag_drop", "drag_data_received"}) {
      RuxSignalFunc func = std::string(signal) == "drag_leave"    ? RUX_SIGNAL_FUNC(on_leave)
                           : std::string(signal) == "drag_motion" ? RUX_SIGNAL_FUNC(on_motion)
                           : std::string(signal) == "drag_drop"   ? RUX_SIGNAL_FUNC(on_drop)
                                                                  : RUX_SIGNAL_FUNC(on_received);
      connect(widget, signal, func);
    }
    return widget;
  }
  static void connect(RuxWidget *widget, const char *signal, RuxSignalFunc func) {
    rux_signal_connect(RUX_OBJECT(widget), signal, func, nullptr);
  }

  Window toplevel_xid() const { return noxtest::xid(window->window); }

  // Presses in the source and starts the drag with a 4-pixel motion.
  void start_drag() {
    move_to(30, 30);
    pump_until([] { return !rux_events_pending(); });
    xdotool("mousedown 1");
    move_to(33, 30);
    pump_until([] { return !rux_events_pending(); });
    EXPECT_EQ(record.count("begin"), 0) << "3 pixels start nothing";
    move_to(34, 30);
    EXPECT_TRUE(pump_until([&] { return record.count("begin") == 1; })) << record.text();
  }
  // Moves the held pointer over the widget's middle until it hears of it.
  void over(RuxWidget *widget, const std::string &heard) {
    ilvoint x = 0, y = 0;
    nox_window_get_origin(widget->window, &x, &y);
    move_to(x + 25, y + 25);
    EXPECT_TRUE(pump_until([&] { return record.count(heard) > 0; }))
        << heard << ": " << record.text();
  }
  void release() {
    xdotool("mouseup 1");
    EXPECT_TRUE(pump_until([&] { return record.count("end") == 1; })) << record.text();
  }
};

// A raw X client on a connection of its own that speaks XDND: as a drop
// target it accepts copies, fetches the data at the drop and finishes; as
// a source it owns XdndSelection and answers as the test tells it.
class XdndPeer {
 public:
  XdndPeer() : display_(XOpenDisplay(ruxtest::XServerEnvironment::display().c_str())) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 600, 400, 50, 50, 0, 0, 0);
    long version = 3;
    XChangeProperty(display_, window_, intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&version), 1);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~XdndPeer() { XCloseDisplay(display_); }
  XdndPeer(const XdndPeer &) = delete;
  XdndPeer &operator=(const XdndPeer &) = delete;

  Window window() const { return window_; }
  Atom intern(const char *name) { return XInternAtom(display_, name, False); }
  void own_selection() {
    XSetSelectionOwner(display_, intern("XdndSelection"), window_, CurrentTime);
    XSync(display_, False);
  }

  // Sends an XDND message from the peer's window.
  void send(Window to, const char *type, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0) {
    XEvent xevent{};
    xevent.xclient.type = ClientMessage;
    xevent.xclient.window = to;
    xevent.xclient.message_type = intern(type);
    xevent.xclient.format = 32;
    long l[5] = {long(window_), l1, l2, l3, l4};
    for (int i = 0; i < 5; i++) xevent.xclient.data.l[i] = l[i];
    XSendEvent(display_, to, False, NoEventMask, &xevent);
    XSync(display_, False);
  }

  // Handles what has come; the pump calls it between iterations.
  void poll() {
    while (XPending(display_)) {
      XEvent xevent;
      XNextEvent(display_, &xevent);
      if (xevent.type == ClientMessage) message(xevent.xclient);
      if (xevent.type == SelectionNotify) notified(xevent.xselection);
      if (xevent.type == SelectionRequest) requested(xevent.xselectionrequest);
    }
  }

  int entered = 0, positions = 0, drops = 0, statuses = 0, accepted = 0, finished = 0;
  Window source = None;
  std::string data;
  bool got_data = false;
  // How the peer as a source answers a request: the reply, or nothing
  // written under the property it names.
  enum Answer { REFUSE, UNWRITTEN, TEXT } answer = TEXT;
  int requests = 0;

 private:
  void message(const XClientMessageEvent &m) {
    Atom type = m.message_type;
    if (type == intern("XdndEnter")) {
      entered++;
      source = Window(m.data.l[0]);
    } else if (type == intern("XdndPosition")) {
      positions++;
      send(source, "XdndStatus", 1, 0, 0, long(intern("XdndActionCopy")));
    } else if (type == intern("XdndDrop")) {
      drops++;
      XConvertSelection(display_, intern("XdndSelection"), intern("text/plain"),
                        intern("PEER_DATA"), window_, Time(m.data.l[2]));
      XSync(display_, False);
    } else if (type == intern("XdndStatus")) {
      statuses++;
      if (m.data.l[1] & 1) accepted++;
    } else if (type == intern("XdndFinished")) {
      finished++;
    }
  }
  void notified(const XSelectionEvent &e) {
    got_data = true;
    if (e.property != None) {
      Atom type;
      int format;
      unsigned long n, after;
      unsigned char *bytes = nullptr;
      XGetWindowProperty(display_, window_, e.property, 0, 1024, True, AnyPropertyType, &type,
                         &format, &n, &after, &bytes);
      if (bytes) {
        data.assign(reinterpret_cast<char *>(bytes), n);
        XFree(bytes);
      }
    }
    send(source, "XdndFinished");
  }
  void requested(const XSelectionRequestEvent &r) {
    requests++;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = answer == REFUSE ? None : r.property;
    if (answer == TEXT)
      XChangeProperty(display_, r.requestor, r.property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>("ok"), 2);
    XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
    XSync(display_, False);
  }

  Display *display_;
  Window window_;
};

TEST(DragAndDrop, DragsBetweenSitesOverBothProtocols) {
  for (bool motif : {false, true}) {
    SCOPED_TRACE(motif ? "Motif" : "XDND");
    ruxtest::in_child([motif] {
      ruxtest::start_toolkit();
      Scene scene;
      // Without XdndAware the window is reached over Motif only.
      if (motif) XDeleteProperty(nox_display, scene.toplevel_xid(), atom("XdndAware"));
      const unsigned long plain = pixel_at(scene.a, 0, 0);
      scene.start_drag();
      Recorder &r = scene.record;
      EXPECT_EQ(rux_drag_get_source_widget(r.last_context), scene.source);
      scene.over(scene.a, "A:motion");
      // A highlights with a frame while the drag is over it.
      EXPECT_TRUE(pump_until([&] { return pixel_at(scene.a, 0, 0) != plain; })) << "highlighted";
      // C is answered with no action, and without a signal.
      scene.over(scene.c, "A:leave");
      scene.over(scene.b, "B:motion");
      scene.release();

      // The leave took the painter off A again.
      EXPECT_EQ(rux_signal_handler_pending(
                    RUX_OBJECT(scene.a), rux_signal_lookup("expose_event", RUX_TYPE_WIDGET), TRUE),
                0u);
      EXPECT_LT(r.index("A:leave"), r.index("B:motion")) << r.text();
      EXPECT_EQ(r.count("C:leave"), 0) << r.text();
      EXPECT_EQ(r.count("C:motion"), 0) << "C takes no offered target: " << r.text();
      EXPECT_EQ(r.count("get 7"), 1) << r.text();
      EXPECT_EQ(r.count("B:received"), 1) << r.text();
      EXPECT_EQ(r.received, "hello");
      EXPECT_EQ(r.received_x, 25);
      EXPECT_EQ(r.received_y, 25);
      EXPECT_EQ(r.count("B:drop"), 1) << r.text();
      // B takes moves only.  A Motif drop start names the source's own
      // choice, a copy, so only XDND deletes.
      if (motif)
        EXPECT_EQ(r.count("delete"), 0) << r.text();
      else
        EXPECT_LT(r.index("get 7"), r.index("delete")) << r.text();
      EXPECT_EQ(r.count("A:received") + r.count("A:drop"), 0) << r.text();
      EXPECT_FALSE(nox_pointer_is_grabbed());
      EXPECT_EQ(rux_grab_get_current(), nullptr);
    });
  }
}

// A second program with one site at (500, 300) that takes text/plain as a
// copy or a move, reached over Motif only.  It says 'r' when it is shown,
// and then, for the drop, the action it was made with and the data.
class DropProgram {
 public:
  DropProgram() {
    int up[2];
    EXPECT_EQ(pipe(up), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      out_ = up[1];
      run();
      std::exit(0);
    }
    close(up[1]);
    in_ = up[0];
  }
  ~DropProgram() {
    close(in_);
    int status = 0;
    waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "drop program: " << status;
  }
  DropProgram(const DropProgram &) = delete;
  DropProgram &operator=(const DropProgram &) = delete;

  // The next line the program says, with this side's loop running; empty
  // after ten seconds without.
  std::string next_line() {
    std::string line;
    pump_until([&] {
      pollfd ready = {in_, POLLIN, 0};
      char c = 0;
      while (poll(&ready, 1, 0) == 1 && read(in_, &c, 1) == 1) {
        if (c == '\n') return true;
        line += c;
      }
      return false;
    });
    return line;
  }

 private:
  static void on_received(RuxWidget *, NoxDragContext *context, ilvoint, ilvoint,
                          RuxSelectionData *data, ilvouint, ilvouint, ilvopointer out) {
    std::string said = (context->action == NOX_ACTION_MOVE ? "move " : "other ") +
                       std::string(reinterpret_cast<char *>(data->data), size_t(data->length)) +
                       "\n";
    EXPECT_EQ(write(*static_cast<int *>(out), said.data(), said.size()), ssize_t(said.size()));
  }
  void run() {
    ruxtest::start_toolkit({"droptest"});
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *site = rux_drawing_area_new();
    rux_drawing_area_size(reinterpret_cast<RuxDrawingArea *>(site), 60, 60);
    rux_container_add(RUX_CONTAINER(window), site);
    const RuxTargetEntry text[] = {entry("text/plain", 1)};
    rux_drag_dest_set(site, RUX_DEST_DEFAULT_ALL, text, 1,
                      NoxDragAction(NOX_ACTION_COPY | NOX_ACTION_MOVE));
    rux_signal_connect(RUX_OBJECT(site), "drag_data_received", RUX_SIGNAL_FUNC(on_received),
                       &out_);
    rux_widget_set_uposition(window, 500, 300);
    rux_widget_show_all(window);
    EXPECT_TRUE(pump_until([&] { return site->window && nox_window_is_viewable(site->window); }));
    XDeleteProperty(nox_display, noxtest::xid(window->window), atom("XdndAware"));
    nox_flush();
    EXPECT_EQ(write(out_, "r\n", 2), 2);
    // Until the test program has what it waits for and closes the pipe.
    for (int i = 0; i < 1000; i++) {
      pollfd closed = {out_, 0, 0};
      if (poll(&closed, 1, 0) == 1 && (closed.revents & (POLLERR | POLLHUP))) break;
      settle();
    }
    rux_widget_destroy(window);
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

// A Shift-drag into another program over Motif is a move: the drop is made
// with MOVE, and the source is asked to delete its data.
TEST(DragAndDrop, AMotifMoveIntoAnotherProgramDeletes) {
  ruxtest::in_child([] {
    DropProgram other;
    ruxtest::start_toolkit();
    Scene scene;
    ASSERT_EQ(other.next_line(), "r");
    xdotool("keydown shift");
    scene.start_drag();
    move_to(520, 320);
    move_to(530, 330);
    settle();
    scene.release();
    xdotool("keyup shift");
    EXPECT_EQ(other.next_line(), "move hello");
    Recorder &r = scene.record;
    EXPECT_TRUE(pump_until([&] { return r.count("delete") == 1; })) << r.text();
    EXPECT_LT(r.index("get 7"), r.index("delete")) << r.text();
  });
}

TEST(DragAndDrop, ARefusedDropSlidesTheIconBack) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    RuxWidget *icon = rux_window_new(RUX_WINDOW_POPUP);
    rux_widget_set_usize(icon, 10, 10);
    struct Icon {
      static void set(RuxWidget *, NoxDragContext *context, RuxWidget *icon) {
        rux_drag_set_icon_widget(context, icon, 5, 5);
      }
    };
    rux_signal_connect(RUX_OBJECT(scene.source), "drag_begin", RUX_SIGNAL_FUNC(Icon::set), icon);
    scene.start_drag();
    scene.over(scene.c, "begin");
    settle();
    scene.release();
    Recorder &r = scene.record;
    EXPECT_EQ(r.count("get 7") + r.count("C:drop") + r.count("C:received"), 0) << r.text();
    EXPECT_EQ(r.count("C:motion"), 0) << r.text();
    auto *aux =
        static_cast<RuxWidgetAuxInfo *>(rux_object_get_data(RUX_OBJECT(icon), "rux-aux-info"));
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->x, 34 - 5) << "back where the drag started";
    EXPECT_EQ(aux->y, 30 - 5);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(icon));
    EXPECT_FALSE(RUX_OBJECT_DESTROYED(icon)) << "a widget icon stays the caller's";
    rux_widget_destroy(icon);
  });
}

TEST(DragAndDrop, AProxySiteHandsTheDragOn) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    XdndPeer peer;
    NoxWindow *proxy = nox_window_foreign_new(ilvouint32(peer.window()));
    ASSERT_NE(proxy, nullptr);
    rux_drag_dest_set_proxy(scene.a, proxy, NOX_DRAG_PROTO_XDND, TRUE);
    nox_window_unref(proxy);
    auto poll = [&] { peer.poll(); };
    scene.start_drag();
    move_to(125, 35);
    EXPECT_TRUE(pump_until([&] { return peer.positions > 0; }, poll));
    EXPECT_NE(peer.source, None);
    settle();
    xdotool("mouseup 1");
    Recorder &r = scene.record;
    EXPECT_TRUE(pump_until([&] { return r.count("end") == 1; }, poll)) << r.text();
    EXPECT_EQ(peer.drops, 1);
    EXPECT_EQ(peer.data, "hello") << "fetched from the source through the proxy";
    EXPECT_EQ(r.count("get 7"), 1) << r.text();
    EXPECT_EQ(r.count("A:motion") + r.count("A:drop") + r.count("A:received"), 0) << r.text();
  });
}

TEST(DragAndDrop, AForeignDropWhoseDataFailsIsFinished) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    XdndPeer peer;
    peer.own_selection();
    auto poll = [&] { peer.poll(); };
    struct Case {
      const char *name;
      XdndPeer::Answer answer;
      bool received;
    };
    const Case cases[] = {
        {"refused", XdndPeer::REFUSE, false},
        {"a property never written", XdndPeer::UNWRITTEN, false},
        {"text", XdndPeer::TEXT, true},
    };
    Window toplevel = scene.toplevel_xid();
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      peer.answer = c.answer;
      int finished = peer.finished, accepted = peer.accepted, requests = peer.requests;
      scene.record.log.clear();
      peer.send(toplevel, "XdndEnter", 3L << 24, long(peer.intern("text/plain")));
      peer.send(toplevel, "XdndPosition", 0, (125L << 16) | 35, 0,
                long(peer.intern("XdndActionCopy")));
      EXPECT_TRUE(pump_until([&] { return peer.accepted > accepted; }, poll));
      peer.send(toplevel, "XdndDrop", 0, 0);
      EXPECT_TRUE(pump_until([&] { return peer.finished > finished; }, poll))
          << scene.record.text();
      EXPECT_EQ(peer.requests, requests + 1);
      EXPECT_EQ(scene.record.count("A:received"), c.received ? 1 : 0) << scene.record.text();
      if (c.received) {
        EXPECT_EQ(scene.record.received, "ok");
      }
    }
  });
}

TEST(DragAndDrop, ADropOnTheRootWindowGetsTheRootTarget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    const RuxTargetEntry offered[] = {entry("text/plain", 7),
                                      entry("application/x-rootwin-drop", 9)};
    rux_drag_source_set(scene.source, NOX_BUTTON1_MASK, offered, 2, NOX_ACTION_COPY);
    scene.start_drag();
    move_to(700, 600);
    settle();
    scene.release();
    EXPECT_EQ(scene.record.log, (std::vector<std::string>{"begin", "get 9", "end"}));
  });
}

TEST(DragAndDrop, PreconditionsAreChecked) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *unrealized = rux_drawing_area_new();
    RuxTargetList *list = rux_target_list_new(nullptr, 0);
    rux_drag_dest_set(nullptr, RUX_DEST_DEFAULT_ALL, nullptr, 0, NOX_ACTION_COPY);
    rux_drag_finish(nullptr, TRUE, FALSE, 0);
    rux_drag_dest_handle_event(unrealized, nullptr);
    EXPECT_EQ(rux_drag_begin(unrealized, list, NOX_ACTION_COPY, 1, nullptr), nullptr);
    EXPECT_EQ(rux_drag_begin(unrealized, nullptr, NOX_ACTION_COPY, 1, nullptr), nullptr);
    rux_drag_source_set_icon(unrealized, nullptr, nullptr, nullptr);
    rux_drag_set_default_icon(nullptr, nullptr, nullptr, 0, 0);
    for (const char *expression :
         {"widget != NULL", "context != NULL", "event != NULL", "RUX_WIDGET_REALIZED (widget)",
          "site != NULL", "colormap != NULL"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + expression + "'"))
          << expression << "\n"
          << log.dump();
    rux_target_list_unref(list);
    rux_object_sink(RUX_OBJECT(unrealized));
  });
}

// A Motif source, played by a raw client, drops where no site is: the drop
// start is refused and the transfer is finished as failed.
TEST(DragAndDrop, AMotifDropOnNoSiteIsRefused) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    Display *peer = XOpenDisplay(ruxtest::XServerEnvironment::display().c_str());
    ASSERT_NE(peer, nullptr);
    Window root = DefaultRootWindow(peer);
    Window source = XCreateSimpleWindow(peer, root, 600, 400, 10, 10, 0, 0, 0);
    Window drag_window = XCreateSimpleWindow(peer, root, -100, -100, 10, 10, 0, 0, 0);
    Atom text = XInternAtom(peer, "text/plain", False);
    Atom selection = XInternAtom(peer, "PEER_MOTIF_SELECTION", False);
    noxtest::set_property(peer, root, "_MOTIF_DRAG_WINDOW", XA_WINDOW, {long(drag_window)});
    Atom targets_atom = XInternAtom(peer, "_MOTIF_DRAG_TARGETS", False);
    noxtest::set_bytes(peer, drag_window, targets_atom, targets_atom,
                       noxtest::target_table('l', {{text}}));
    Atom initiator = XInternAtom(peer, "_MOTIF_DRAG_INITIATOR_INFO", False);
    noxtest::set_bytes(peer, source, selection, initiator,
                       noxtest::MotifRecord('l').u8('l').u8(0).u16(0).u32(selection).bytes());
    XSetSelectionOwner(peer, selection, source, CurrentTime);

    // Between S and A: over the window, on no site.
    auto drop = noxtest::MotifRecord('l')
                    .u8(5)
                    .u8('l')
                    .u16(0x0202)
                    .u32(0)
                    .u16(80)
                    .u16(35)
                    .u32(selection)
                    .u32(source);
    XEvent message = noxtest::motif(scene.toplevel_xid(), drop);
    XSendEvent(peer, scene.toplevel_xid(), False, NoEventMask, &message);
    XSync(peer, False);

    bool refused = false, failure_asked = false;
    Atom failure = XInternAtom(peer, "XmTRANSFER_FAILURE", False);
    EXPECT_TRUE(pump_until(
        [&] { return refused && failure_asked; },
        [&] {
          while (XPending(peer)) {
            XEvent xevent;
            XNextEvent(peer, &xevent);
            if (xevent.type == ClientMessage) {
              const unsigned char *bytes = noxtest::bytes_of(xevent.xclient);
              refused |= bytes[0] == 0x85 && noxtest::read16(bytes + 2, char(bytes[1])) == 0x2010;
            } else if (xevent.type == SelectionRequest) {
              failure_asked |= xevent.xselectionrequest.target == failure;
              XEvent reply{};
              reply.xselection.type = SelectionNotify;
              reply.xselection.requestor = xevent.xselectionrequest.requestor;
              reply.xselection.selection = xevent.xselectionrequest.selection;
              reply.xselection.target = xevent.xselectionrequest.target;
              XSendEvent(peer, reply.xselection.requestor, False, NoEventMask, &reply);
              XSync(peer, False);
            }
          }
        }));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(failure_asked);
    EXPECT_EQ(scene.record.log, std::vector<std::string>{}) << scene.record.text();
    XCloseDisplay(peer);
  });
}

}  // namespace
