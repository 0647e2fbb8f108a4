// Window embedding: a socket in this program and a plug in a second one on
// the same display, meeting only through X.  The socket takes in the
// plug's window, asks for its size, gives it its allocation and lets the
// socket go when the plug ends; the focus passes into the plug by request
// or by Tab and leaves it by Tab; keys that reach an unfocused plug go to
// the host.  Also a plain window of another client embedded or stolen
// (and its client ending), focus requests to an empty socket and a hidden
// host, a plug of this same program, and the socket destroyed first.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>

#include "support/logcapture.h"
#include "window_test.h"

RUX_TEST_X_SERVER();

namespace {

using windowtest::settles;

Window xid_of(RuxWidget *widget) { return noxtest::xid(widget->window); }
Window plug_xid(RuxSocket *socket) { return noxtest::xid(socket->plug_window); }

// One end of the pipes between the two programs: single letters that say
// how far a side has come.
struct Channel {
  int in = -1, out = -1;
  void send(char letter) const { EXPECT_EQ(write(out, &letter, 1), 1); }
  // Runs this side's main loop until the letter comes (at most five
  // seconds).
  bool await(char letter) const {
    for (int i = 0; i < 500; i++) {
      showtest::run_idles();
      pollfd ready = {in, POLLIN, 0};
      if (poll(&ready, 1, 10) == 1) {
        char got = 0;
        if (read(in, &got, 1) != 1) return false;
        EXPECT_EQ(got, letter);
        return got == letter;
      }
    }
    ADD_FAILURE() << "no '" << letter << "' from the other program";
    return false;
  }
};

// The plug's program: forked before this one starts its toolkit, it waits
// for the socket's id, starts a toolkit of its own and runs the body.  Its
// failed checks reach the test through the child's report pipe.
class PlugProgram {
 public:
  explicit PlugProgram(std::function<void(ilvouint32, const Channel &)> body) {
    int down[2], up[2];
    EXPECT_EQ(pipe(down), 0);
    EXPECT_EQ(pipe(up), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      Channel channel{down[0], up[1]};
      ilvouint32 id = 0;
      if (read(channel.in, &id, sizeof id) != ssize_t(sizeof id)) std::exit(1);
      ruxtest::start_toolkit({"plugtest"});
      body(id, channel);
      std::exit(0);
    }
    close(down[0]);
    close(up[1]);
    channel_ = {up[0], down[1]};
  }
  ~PlugProgram() {
    close(channel_.out);
    int status = 0;
    waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "plug program: " << status;
    close(channel_.in);
  }
  void start(RuxWidget *socket) const {
    ilvouint32 id = ilvouint32(xid_of(socket));
    EXPECT_EQ(write(channel_.out, &id, sizeof id), ssize_t(sizeof id));
  }
  const Channel &channel() const { return channel_; }

 private:
  pid_t pid_ = -1;
  Channel channel_;
};

// A shown host window holding the socket, and after it the widget, if any.
RuxWidget *host_window(RuxWidget *socket, RuxWidget *after = nullptr) {
  RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  RuxWidget *box = rux_hbox_new(FALSE, 0);
  rux_container_add(RUX_CONTAINER(window), box);
  rux_box_pack_start(RUX_BOX(box), socket, FALSE, FALSE, 0);
  if (after) rux_box_pack_start(RUX_BOX(box), after, FALSE, FALSE, 0);
  rux_widget_show_all(window);
  EXPECT_TRUE(settles([&] { return RUX_WIDGET_MAPPED(socket); }));
  return window;
}

IlvoList *embedded(RuxWidget *window) {
  return static_cast<IlvoList *>(rux_object_get_data(RUX_OBJECT(window), "rux-embedded"));
}

bool viewable(Window xwindow) {
  XWindowAttributes attributes{};
  nox_error_trap_push();
  Status ok = XGetWindowAttributes(nox_display, xwindow, &attributes);
  bool failed = nox_error_trap_pop() != 0;
  return ok && !failed && attributes.map_state == IsViewable;
}

void note_destroyed(RuxObject *, bool *flag) { *flag = true; }

bool *watch_destroy(RuxWidget *widget) {
  static bool flags[4];
  static int next = 0;
  bool *flag = &flags[next++ % 4];
  *flag = false;
  rux_signal_connect(RUX_OBJECT(widget), "destroy", RUX_SIGNAL_FUNC(note_destroyed), flag);
  return flag;
}

int sent_configures = 0;
ilvoint count_sent_configure(RuxWidget *, NoxEventConfigure *event, ilvopointer) {
  if (event->send_event) sent_configures++;
  return FALSE;
}

TEST(PlugSocket, EmbedSizeAndEnd) {
  ruxtest::in_child([] {
    PlugProgram plug_program([](ilvouint32 id, const Channel &channel) {
      RuxWidget *plug = rux_plug_new(id);
      EXPECT_FALSE(RUX_PLUG(plug)->same_app);
      EXPECT_NE(RUX_PLUG(plug)->socket_window, nullptr);
      RuxWidget *leaf = showtest::new_leaf(plug, 0, 0, 1, 1);
      reinterpret_cast<showtest::TestLeaf *>(leaf)->want = {60, 40};
      rux_signal_connect(RUX_OBJECT(plug), "configure_event",
                         RUX_SIGNAL_FUNC(count_sent_configure), nullptr);
      rux_widget_show_all(plug);
      // Key presses are selected, releases not.
      XWindowAttributes attributes = noxtest::attributes_of(xid_of(plug));
      EXPECT_TRUE(attributes.your_event_mask & KeyPressMask);
      EXPECT_FALSE(attributes.your_event_mask & KeyReleaseMask);
      EXPECT_EQ(noxtest::x_parent(nox_display, xid_of(plug)), Window(id));

      channel.await('r');
      EXPECT_TRUE(settles([&] { return plug->allocation.width == 100; }))
          << plug->allocation.width;
      EXPECT_EQ(leaf->allocation.width, 100);
      sent_configures = 0;
      channel.send('R');

      // The same size again comes as one synthetic notice.
      channel.await('n');
      EXPECT_TRUE(settles([&] { return sent_configures == 1; })) << sent_configures;
      EXPECT_EQ(plug->allocation.width, 100);
      rux_widget_destroy(plug);
      nox_flush();
      channel.send('d');
    });
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *socket_widget = rux_socket_new();
    RuxSocket *socket = RUX_SOCKET(socket_widget);
    RuxWidget *window = host_window(socket_widget);
    EXPECT_EQ(socket_widget->requisition.width, 0) << "nothing embedded yet";
    bool *socket_destroyed = watch_destroy(socket_widget);
    plug_program.start(socket_widget);

    ASSERT_TRUE(settles([&] {
      return socket->plug_window && socket_widget->allocation.width == 60 &&
             viewable(plug_xid(socket));
    })) << socket_widget->allocation.width;
    EXPECT_EQ(socket->request_height, 40);
    EXPECT_FALSE(socket->same_app);
    EXPECT_TRUE(socket->have_size);
    IlvoList *listed = embedded(window);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(ILVO_POINTER_TO_UINT(listed->data), plug_xid(socket));

    rux_widget_set_usize(socket_widget, 100, 70);
    ASSERT_TRUE(settles([&] { return socket->current_width == 100; }));
    ilvoint x, y, width = 0, height = 0, depth;
    nox_window_get_geometry(socket->plug_window, &x, &y, &width, &height, &depth);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, socket_widget->allocation.height);
    plug_program.channel().send('r');
    plug_program.channel().await('R');

    RuxAllocation same = socket_widget->allocation;
    rux_widget_size_allocate(socket_widget, &same);
    plug_program.channel().send('n');
    plug_program.channel().await('d');
    EXPECT_TRUE(settles([&] { return *socket_destroyed; }));
    EXPECT_EQ(embedded(window), nullptr);
    EXPECT_EQ(log.count(16) + log.count(8), 0u) << log.dump();
    rux_widget_destroy(window);
  });
}

ilvouint host_keyval = 0, host_state = 0;
ilvoint record_host_key(RuxWidget *, NoxEventKey *event, ilvopointer) {
  host_keyval = event->keyval;
  host_state = event->state;
  return FALSE;
}

Window x_focus() {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(nox_display, &focus, &revert);
  return focus;
}

// The plug asks for the focus; Tab moves it through the plug's widgets and
// out past the socket; Shift+Tab from the host enters the plug at its last
// widget; a key reaching the plug without the focus goes to the host; and
// the socket destroyed first takes the plug with it.
TEST(PlugSocket, FocusAndKeys) {
  ruxtest::in_child([] {
    PlugProgram plug_program([](ilvouint32 id, const Channel &channel) {
      RuxWidget *plug = rux_plug_new(id);
      RuxWidget *box = rux_vbox_new(FALSE, 0);
      RuxWidget *first = rux_button_new_with_label("first");
      RuxWidget *second = rux_button_new_with_label("second");
      rux_container_add(RUX_CONTAINER(plug), box);
      rux_box_pack_start(RUX_BOX(box), first, FALSE, FALSE, 0);
      rux_box_pack_start(RUX_BOX(box), second, FALSE, FALSE, 0);
      bool *plug_destroyed = watch_destroy(plug);
      rux_widget_show_all(plug);
      EXPECT_TRUE(settles([&] { return RUX_WIDGET_MAPPED(first); }));
      channel.send('m');

      channel.await('f');
      rux_widget_grab_focus(first);
      EXPECT_TRUE(settles([&] { return RUX_WIDGET_HAS_FOCUS(plug); }));
      EXPECT_TRUE(RUX_WIDGET_HAS_FOCUS(first));
      channel.send('F');

      channel.await('t');
      noxtest::output_of("xdotool key Tab");
      EXPECT_TRUE(settles([&] { return RUX_WIDGET_HAS_FOCUS(second); }));
      noxtest::output_of("xdotool key Tab");
      EXPECT_TRUE(settles([&] { return RUX_WINDOW(plug)->focus_widget == nullptr; }));
      channel.send('T');

      channel.await('b');
      EXPECT_TRUE(settles([&] {
        return RUX_WINDOW(plug)->focus_widget == second && RUX_WIDGET_HAS_FOCUS(plug);
      }));
      channel.send('B');

      channel.await('k');
      EXPECT_TRUE(settles([&] { return !RUX_WIDGET_HAS_FOCUS(plug); }));
      XEvent key = {};
      key.xkey.type = KeyPress;
      key.xkey.display = nox_display;
      key.xkey.window = xid_of(plug);
      key.xkey.root = nox_root_window;
      key.xkey.state = ControlMask;
      key.xkey.keycode = XKeysymToKeycode(nox_display, XK_a);
      key.xkey.same_screen = True;
      XSendEvent(nox_display, xid_of(plug), False, NoEventMask, &key);
      nox_flush();
      channel.send('K');

      channel.await('x');
      EXPECT_TRUE(settles([&] { return *plug_destroyed; }));
    });
    ruxtest::start_toolkit();
    RuxWidget *socket_widget = rux_socket_new();
    RuxSocket *socket = RUX_SOCKET(socket_widget);
    RuxWidget *button = rux_button_new_with_label("host");
    RuxWidget *window = host_window(socket_widget, button);
    rux_signal_connect(RUX_OBJECT(window), "key_press_event", RUX_SIGNAL_FUNC(record_host_key),
                       nullptr);
    plug_program.start(socket_widget);
    const Channel &channel = plug_program.channel();
    channel.await('m');
    ASSERT_TRUE(settles([&] { return socket->plug_window && viewable(plug_xid(socket)); }));

    // The focus request.
    channel.send('f');
    channel.await('F');
    EXPECT_EQ(RUX_WINDOW(window)->focus_widget, socket_widget);
    EXPECT_TRUE(socket->focus_in);
    EXPECT_EQ(x_focus(), plug_xid(socket));

    // Tab past the plug's last widget: the host moves on past the socket,
    // whose container focus declines while the focus is inside.
    channel.send('t');
    channel.await('T');
    EXPECT_TRUE(settles([&] { return RUX_WINDOW(window)->focus_widget == button; }));
    EXPECT_FALSE(socket->focus_in);
    EXPECT_EQ(x_focus(), xid_of(window));

    // Shift+Tab into the socket.
    EXPECT_TRUE(rux_container_focus(RUX_CONTAINER(window), RUX_DIR_TAB_BACKWARD));
    EXPECT_EQ(RUX_WINDOW(window)->focus_widget, socket_widget);
    EXPECT_TRUE(socket->focus_in);
    channel.send('b');
    channel.await('B');

    // A key reaching the unfocused plug comes here unchanged.
    rux_widget_grab_focus(button);
    EXPECT_FALSE(socket->focus_in);
    channel.send('k');
    channel.await('K');
    EXPECT_TRUE(settles([&] { return host_keyval == XK_a; })) << host_keyval;
    EXPECT_EQ(host_state, unsigned(ControlMask));

    rux_widget_destroy(window);
    nox_flush();
    channel.send('x');
  });
}

// A window of another client made inside the socket is embedded, and its
// later drop registration makes the socket its drag proxy; a top-level
// window of that client is stolen into a second socket.  Destroying the
// sockets first takes the windows with them.
TEST(PlugSocket, ForeignWindowsEmbeddedAndStolen) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    noxtest::Peer peer;
    RuxWidget *socket_widget = rux_socket_new();
    RuxSocket *socket = RUX_SOCKET(socket_widget);
    RuxWidget *stealer_widget = rux_socket_new();
    RuxSocket *stealer = RUX_SOCKET(stealer_widget);
    RuxWidget *window = host_window(socket_widget, stealer_widget);

    Window child = peer.window(5, 5, 30, 20, 0, xid_of(socket_widget));
    ASSERT_TRUE(settles([&] { return socket->plug_window && viewable(child); }));
    EXPECT_EQ(plug_xid(socket), child);
    EXPECT_EQ(socket_widget->allocation.width, 30);
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(socket_widget), "rux-drag-dest"), nullptr);

    // A move alone is answered with the size, never carried out.
    XMoveWindow(peer.display(), child, 9, 9);
    XSync(peer.display(), False);
    windowtest::run_idles();
    XWindowAttributes attributes{};
    XGetWindowAttributes(peer.display(), child, &attributes);
    EXPECT_EQ(attributes.x, 0);

    long version = 3;
    XChangeProperty(peer.display(), child, XInternAtom(peer.display(), "XdndAware", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&version), 1);
    XSync(peer.display(), False);
    EXPECT_TRUE(settles([&] {
      return rux_object_get_data(RUX_OBJECT(socket_widget), "rux-drag-dest") != nullptr;
    }));

    // The stolen window's size comes from its normal hints, here only a
    // minimum size.
    Window loose = peer.window(300, 300, 50, 50);
    XSizeHints hints = {};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = 25;
    hints.min_height = 15;
    hints.base_width = 7;
    hints.base_height = 7;
    XSetWMNormalHints(peer.display(), loose, &hints);
    XSync(peer.display(), False);
    rux_socket_steal(stealer, ilvouint32(loose));
    EXPECT_TRUE(stealer->need_map);
    EXPECT_TRUE(settles([&] { return stealer_widget->allocation.width == 25; }))
        << stealer_widget->allocation.width;
    EXPECT_EQ(stealer->request_height, 15);
    EXPECT_TRUE(settles([&] {
      return noxtest::x_parent(nox_display, loose) == xid_of(stealer_widget) && viewable(loose);
    }));
    EXPECT_FALSE(stealer->need_map);

    rux_widget_destroy(window);
    nox_flush();
    windowtest::run_idles();
    XSync(peer.display(), False);
    EXPECT_FALSE(viewable(child));
    EXPECT_EQ(log.count(8), 0u) << log.dump();
  });
}

// A stolen window whose client ends: the socket sees it go and is
// destroyed, and the host runs on.
TEST(PlugSocket, StolenWindowOfAClientThatEnds) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *socket_widget = rux_socket_new();
    RuxSocket *socket = RUX_SOCKET(socket_widget);
    RuxWidget *other = rux_socket_new();
    RuxWidget *window = host_window(socket_widget, other);
    bool *socket_destroyed = watch_destroy(socket_widget);
    auto peer = std::make_unique<noxtest::Peer>();
    Window loose = peer->window(300, 300, 50, 50);
    rux_socket_steal(socket, ilvouint32(loose));
    ASSERT_TRUE(settles([&] {
      return noxtest::x_parent(nox_display, loose) == xid_of(socket_widget) && viewable(loose);
    }));

    peer.reset();
    EXPECT_TRUE(settles([&] { return *socket_destroyed; }));
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(loose)), nullptr);
    rux_widget_destroy(window);
    windowtest::run_idles();
    EXPECT_EQ(log.count(16) + log.count(8), 0u) << log.dump();
  });
}

// The plug's focus request as anyone may send it.
void send_focus_request(noxtest::Peer &peer, Window socket) {
  XEvent request = {};
  request.xfocus.type = FocusIn;
  request.xfocus.window = socket;
  request.xfocus.mode = 20;
  XSendEvent(peer.display(), socket, False, NoEventMask, &request);
  XSync(peer.display(), False);
}

// A focus request reaches an empty socket in vain; with a window embedded
// the socket takes the focus, and gives it back to a host that has been
// hidden meanwhile without an X error.
TEST(PlugSocket, FocusRequestsAndAHiddenHost) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    noxtest::Peer peer;
    RuxWidget *socket_widget = rux_socket_new();
    RuxSocket *socket = RUX_SOCKET(socket_widget);
    RuxWidget *button = rux_button_new_with_label("host");
    RuxWidget *window = host_window(socket_widget, button);

    send_focus_request(peer, xid_of(socket_widget));
    windowtest::run_idles();
    EXPECT_FALSE(socket->focus_in);
    EXPECT_NE(RUX_WINDOW(window)->focus_widget, socket_widget);

    Window child = peer.window(0, 0, 30, 20, 0, xid_of(socket_widget));
    ASSERT_TRUE(settles([&] { return socket->plug_window && viewable(child); }));
    send_focus_request(peer, xid_of(socket_widget));
    EXPECT_TRUE(settles([&] { return socket->focus_in; }));
    EXPECT_EQ(RUX_WINDOW(window)->focus_widget, socket_widget);

    rux_widget_hide(window);
    rux_widget_grab_focus(button);
    nox_flush();
    windowtest::run_idles();
    EXPECT_FALSE(socket->focus_in);
    rux_widget_destroy(window);
    EXPECT_EQ(log.count(16) + log.count(8), 0u) << log.dump();
  });
}

// A plug of this program: the socket knows it as its own and gives it no
// filter or embedded entry, yet maps and sizes it, and goes with it.
TEST(PlugSocket, PlugOfTheSameProgram) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *socket_widget = rux_socket_new();
    RuxSocket *socket = RUX_SOCKET(socket_widget);
    RuxWidget *window = host_window(socket_widget);
    bool *socket_destroyed = watch_destroy(socket_widget);

    RuxWidget *plug = rux_plug_new(ilvouint32(xid_of(socket_widget)));
    EXPECT_TRUE(RUX_PLUG(plug)->same_app);
    RuxWidget *leaf = showtest::new_leaf(plug, 0, 0, 1, 1);
    reinterpret_cast<showtest::TestLeaf *>(leaf)->want = {35, 25};
    rux_widget_show_all(plug);
    ASSERT_TRUE(settles([&] {
      return socket->plug_window && socket_widget->allocation.width == 35 &&
             viewable(xid_of(plug)) && plug->allocation.width == 35;
    })) << socket_widget->allocation.width << " " << plug->allocation.width;
    EXPECT_TRUE(socket->same_app);
    EXPECT_EQ(socket->plug_window, plug->window);
    EXPECT_EQ(embedded(window), nullptr);

    rux_widget_destroy(plug);
    EXPECT_TRUE(settles([&] { return *socket_destroyed; }));
    EXPECT_EQ(log.count(16) + log.count(8), 0u) << log.dump();
    rux_widget_destroy(window);
  });
}

TEST(PlugSocket, Checks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    // An id that names no window leaves the plug on the root.
    RuxWidget *plug = rux_plug_new(0x7ffffff0);
    EXPECT_EQ(RUX_PLUG(plug)->socket_window, nullptr);
    rux_widget_show(plug);
    EXPECT_EQ(noxtest::x_parent(nox_display, xid_of(plug)), nox_root_window);
    rux_widget_destroy(plug);

    rux_socket_steal(nullptr, 1);
    EXPECT_TRUE(log.has(8, "assertion `socket != NULL' failed")) << log.dump();
    rux_plug_construct(nullptr, 1);
    EXPECT_TRUE(log.has(8, "assertion `plug != NULL' failed")) << log.dump();
  });
}

}  // namespace
