// Selection transfers: widgets owning selections and answering other
// clients (xclip, and a raw Xlib peer for what xclip cannot show: exact
// property contents, MULTIPLE, chunked answers and malformed messages),
// widgets asking for selections, transfers inside the program, timeouts,
// and target lists.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "noxlib/noxinternal.h"
#include "support/logcapture.h"
#include "toolkit_child.h"

// Moves selection data between toolkit widgets and other X clients and checks both ends. The
// toolkit and the raw peer share one thread, so each wait goes through pump_until, which keeps the
// toolkit answering; a plain blocking wait would stop the side that has to reply. Owner widgets
// made by new_owner answer from the shared map answers, and receivers write what arrives into a
// Received that the test polls. RawPeer plays either role by hand, as requestor with convert and
// take, or as owner with put and notify. Each body runs through in_child and starts the toolkit
// first.
RUX_TEST_X_SERVER();

extern char **environ;

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

// FALSE asks for the atom to be made when the server does not know it yet.
NoxAtom atom(const char *name) { return nox_atom_intern(name, FALSE); }

// Runs the toolkit's loop until done() holds; FALSE after 20 s without.
bool pump_until(const std::function<bool()> &done, int seconds = 20) {
  // A steady clock, so setting the system time neither shortens nor stretches the wait. The
  // condition is tested before the deadline, so one that already holds returns at once without
  // running the loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration must not block, since done() may depend on something the toolkit gets no event
    // for, such as a child process or the peer's connection. The short sleep keeps the wait from
    // using up the processor.
    if (rux_events_pending())
      rux_main_iteration_do(FALSE);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs the loop for a quarter of a second: for events that, when all is
// well, change nothing observable.
void settle() {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  // The condition is the clock itself, so the loop runs for the full time.
  pump_until([&] { return std::chrono::steady_clock::now() > end; });
}

// Runs a shell command on the test's display while the toolkit's loop
// answers it; its standard output, and its exit status in *status.
std::string run_peer(const std::string &command, int *status = nullptr) {
  // The output goes to a file, not a pipe. A peer that stays behind in the background would keep a
  // pipe open, and reading to its end would then wait for that peer.
  char path[] = "/tmp/ruxtest-selection-XXXXXX";
  int fd = mkstemp(path);
  // Only the name is needed: the shell opens the file again for its redirection.
  close(fd);
  std::string line = "DISPLAY=" + display() + " " + command + " >" + path + " 2>/dev/null";
  const char *argv[] = {"sh", "-c", line.c_str(), nullptr};
  pid_t pid = 0;
  posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), environ);
  int exit_status = -1;
  // Polls with WNOHANG so that the loop keeps serving the peer, which may be waiting for this very
  // process to answer.
  bool ended = pump_until([&] {
    int wstatus = 0;
    if (waitpid(pid, &wstatus, WNOHANG) != pid) return false;
    // An end by signal has no exit status and is reported as -1, like a peer that never ended.
    exit_status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return true;
  });
  // Kills and collects the shell so that no process is left, marks the test as failed and still
  // returns what was written.
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "the peer did not end: " << command;
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream out;
  out << file.rdbuf();
  unlink(path);
  if (status) *status = exit_status;
  return out.str();
}

// ---------------------------------------------------------------------------
// The widget side

// What "selection_get" answers, by the target's info: the text, or a
// refusal for infos without one.
std::map<ilvouint, std::string> answers;

void answer_get(RuxWidget *, RuxSelectionData *data, ilvouint info, ilvouint, ilvopointer) {
  auto found = answers.find(info);
  // Returning without setting any data is how a handler refuses the target.
  if (found == answers.end()) return;
  // The type is STRING for every info, also for a request of UTF8_STRING. The length is passed in
  // bytes, which is the unit count for format 8.
  rux_selection_data_set(data, NOX_SELECTION_TYPE_STRING, 8,
                         reinterpret_cast<const ilvouchar *>(found->second.data()),
                         ilvoint(found->second.size()));
}

// The last answer a receiver got and the number of answers so far. A length of -1 marks a failed
// retrieval, while 0 would be an empty one, so length is kept apart from bytes.
struct Received {
  int count = 0;
  NoxAtom selection = 0, target = 0, type = 0;
  ilvoint format = 0;
  ilvoint length = 0;
  std::string bytes;
};

// The user pointer is the Received given to new_receiver, which has to live as long as the widget
// can get signals.
void note_received(RuxWidget *, RuxSelectionData *data, ilvouint, ilvopointer user) {
  auto *received = static_cast<Received *>(user);
  received->count++;
  received->selection = data->selection;
  received->target = data->target;
  received->type = data->type;
  received->format = data->format;
  received->length = data->length;
  // On failure data may be null or length negative; the count is then 0 and bytes becomes empty.
  received->bytes.assign(reinterpret_cast<char *>(data->data),
                         data->data && data->length > 0 ? size_t(data->length) : 0);
}

// Makes a widget that owns the selection and offers infos 1, 2 and 99. Tests put texts under 1 and
// 2 only, so NOXTEST_REFUSED is offered but never answered. A failed claim is noted with EXPECT,
// because ASSERT cannot be used in a function that returns a value.
RuxWidget *new_owner(NoxAtom selection) {
  RuxWidget *widget = rux_invisible_new();
  rux_signal_connect(RUX_OBJECT(widget), "selection_get", RUX_SIGNAL_FUNC(answer_get), nullptr);
  const RuxTargetEntry targets[] = {
      {const_cast<char *>("STRING"), 0, 1},
      {const_cast<char *>("UTF8_STRING"), 0, 2},
      {const_cast<char *>("NOXTEST_REFUSED"), 0, 99},
  };
  rux_selection_add_targets(widget, selection, targets, 3);
  EXPECT_TRUE(rux_selection_owner_set(widget, selection, CurrentTime));
  return widget;
}

RuxWidget *new_receiver(Received *received) {
  RuxWidget *widget = rux_invisible_new();
  rux_signal_connect(RUX_OBJECT(widget), "selection_received", RUX_SIGNAL_FUNC(note_received),
                     received);
  return widget;
}

// Destroying ends the widget's work; the reference held by the test has to be dropped as well.
void discard(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

// ---------------------------------------------------------------------------
// A raw client on a connection of its own, in this process: the loop of
// pump_until runs the toolkit while the peer waits for its events.

class RawPeer {
 public:
  // To the server this connection is another client, though it lives in the same process. Only
  // property changes need to be selected, since selection events are delivered without a mask. The
  // sync makes sure that the window exists before its id is handed to the toolkit.
  RawPeer() : xdisplay_(XOpenDisplay(display().c_str())) {
    window_ = XCreateSimpleWindow(xdisplay_, DefaultRootWindow(xdisplay_), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(xdisplay_, window_, PropertyChangeMask);
    XSync(xdisplay_, False);
  }
  // Closing the connection also destroys the window and ends the peer's ownership of selections.
  ~RawPeer() { XCloseDisplay(xdisplay_); }
  // A copy would close the same connection twice.
  RawPeer(const RawPeer &) = delete;
  RawPeer &operator=(const RawPeer &) = delete;

  Display *xdisplay() const { return xdisplay_; }
  Window window() const { return window_; }

  // The next event of the type on the window, with the toolkit running
  // meanwhile; FALSE when none came.
  bool next(int type, XEvent *event, Window on = None, int seconds = 20) {
    // Events of other types or windows stay in Xlib's queue for a later call. For a window other
    // than the peer's own, the test must first have selected the events it wants there.
    return pump_until(
        [&] {
          XSync(xdisplay_, False);
          return XCheckTypedWindowEvent(xdisplay_, on ? on : window_, type, event) != 0;
        },
        seconds);
  }

  // Drops the events of the type that have come so far.
  void drain(int type) {
    // The sync brings in events that the server has already sent, so they are dropped as well.
    XSync(xdisplay_, False);
    XEvent event;
    while (XCheckTypedWindowEvent(xdisplay_, window_, type, &event)) {
    }
  }

  // A property change notification of the state on the atom.
  bool next_property(Atom property, int state, Window on = None) {
    XEvent event;
    // Notifications for other atoms or the other state are consumed and lost. The time limit
    // applies to each event waited for, not to the whole search.
    while (next(PropertyNotify, &event, on)) {
      if (event.xproperty.atom == property && event.xproperty.state == state) return true;
    }
    return false;
  }

  // Asks for a conversion into the property; the SelectionNotify's
  // property, or a value that is no atom when none came.
  Atom convert(Atom selection, Atom target, Atom property) {
    // A refusal comes back as None, so a missing answer needs a value that differs from it.
    XConvertSelection(xdisplay_, selection, target, property, window_, CurrentTime);
    XEvent event;
    if (!next(SelectionNotify, &event)) return Atom(~0ul);
    return event.xselection.property;
  }

  // A property as it was read. A property that does not exist gives type None, format 0 and no
  // bytes.
  struct Value {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;  // format 32 as longs, as Xlib gives it
    // Xlib hands out each 32-bit item as a long, so the byte count is divided by the size of a
    // long, not by 4.
    std::vector<long> longs() const {
      std::vector<long> out(bytes.size() / sizeof(long));
      std::memcpy(out.data(), bytes.data(), out.size() * sizeof(long));
      return out;
    }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
  };

  // Reads the whole property and by default deletes it. In a chunked transfer that deletion is the
  // signal for the owner to send the next piece, so pass false to look without moving the transfer
  // on.
  Value take(Atom property, Window on = None, bool del = true) {
    Value value;
    unsigned long nitems = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(xdisplay_, on ? on : window_, property, 0, 0x1000000, del, AnyPropertyType,
                       &value.type, &value.format, &nitems, &after, &data);
    // The size of one item in memory: a long for format 32, otherwise the format's bytes. For an
    // absent property it is 0.
    size_t unit = value.format == 32 ? sizeof(long) : size_t(value.format / 8);
    if (data) value.bytes.assign(data, data + nitems * unit);
    if (data) XFree(data);
    // Sends the deletion on its way and waits until the server has handled it.
    XSync(xdisplay_, False);
    return value;
  }

  // Replaces the property. For format 32 the data must be an array of long, as Xlib expects.
  void put(Window on, Atom property, Atom type, int format, const void *data, int nitems) {
    XChangeProperty(xdisplay_, on, property, type, format, PropModeReplace,
                    static_cast<const unsigned char *>(data), nitems);
    XSync(xdisplay_, False);
  }

  // Sends the owner's reply to a request. The fields are copied from the request so that the
  // requestor can recognise it. The property is given separately, so that a test can refuse with
  // None or name a wrong one.
  void notify(const XSelectionRequestEvent &request, Atom property) {
    XEvent event{};
    event.xselection.type = SelectionNotify;
    event.xselection.requestor = request.requestor;
    event.xselection.selection = request.selection;
    event.xselection.target = request.target;
    event.xselection.property = property;
    event.xselection.time = request.time;
    // With an event mask of 0 the event goes to the client that created the requestor window.
    XSendEvent(xdisplay_, request.requestor, False, 0, &event);
    XSync(xdisplay_, False);
  }

  // The server's time now, from a property change of our own.
  Time now() {
    Atom stamp = XInternAtom(xdisplay_, "NOXTEST_STAMP", False);
    // Writing no bytes is enough: the server still sends a property change carrying its time.
    put(window_, stamp, XA_STRING, 8, "", 0);
    XEvent event;
    next(PropertyNotify, &event);
    return event.xproperty.time;
  }

 private:
  Display *xdisplay_;
  Window window_;
};

// ---------------------------------------------------------------------------
// Answering other clients

TEST(SelectionOwner, AnswersXclipForEachTarget) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The last literal is split because a hex escape takes every hex digit that follows, and "e"
    // is one.
    answers = {{1, "plain text"}, {2, "gr\xc3\xbc\xc3\x9f" "e"}};
    RuxWidget *primary = new_owner(NOX_SELECTION_PRIMARY);
    RuxWidget *clipboard = new_owner(atom("CLIPBOARD"));

    struct Case {
      const char *arguments;
      std::string output;
      int status;
    };
    // TARGETS lists three targets of the toolkit's own before those of the widget, in the order
    // they were added. NOXTEST_REFUSED is listed there although asking for it fails, and for xclip
    // it looks the same as a target that was never offered.
    const std::vector<Case> cases = {
        {"-selection primary -t STRING", "plain text", 0},
        {"-selection clipboard -t UTF8_STRING", "gr\xc3\xbc\xc3\x9f" "e", 0},
        {"-selection primary -t TARGETS",
         "TIMESTAMP\nTARGETS\nMULTIPLE\nSTRING\nUTF8_STRING\nNOXTEST_REFUSED\n", 0},
        {"-selection primary -t NOXTEST_REFUSED", "", 1},
        {"-selection primary -t NOXTEST_UNLISTED", "", 1},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.arguments);
      int status = -1;
      EXPECT_EQ(run_peer(std::string("xclip -o ") + c.arguments, &status), c.output);
      EXPECT_EQ(status, c.status);
    }
    discard(primary);
    discard(clipboard);
  });
}

TEST(SelectionOwner, LargeDataReachesXclipInChunks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    std::string large;
    // Counting numbers make each stretch of the text different, so a lost, doubled or swapped
    // chunk changes the result.
    for (int i = 0; large.size() < 100000; i++) large += std::to_string(i) + ",";
    answers = {{1, large}};
    RuxWidget *owner = new_owner(NOX_SELECTION_PRIMARY);
    EXPECT_EQ(run_peer("xclip -o -selection primary -t STRING"), large);
    discard(owner);
  });
}

TEST(SelectionOwner, TimestampAndTargetsAsTheyAreWritten) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RawPeer peer;
    // The claim is made with a known server time rather than CurrentTime, so that the answer to
    // TIMESTAMP can be compared exactly.
    Time claim = peer.now();
    RuxWidget *owner = rux_invisible_new();
    // No "selection_get" handler is connected: both TARGETS and TIMESTAMP are answered without
    // one.
    rux_selection_add_target(owner, NOX_SELECTION_PRIMARY, atom("NOXTEST_A"), 1);
    rux_selection_add_target(owner, NOX_SELECTION_PRIMARY, atom("NOXTEST_B"), 2);
    ASSERT_TRUE(rux_selection_owner_set(owner, NOX_SELECTION_PRIMARY, ilvouint32(claim)));
    Atom property = XInternAtom(peer.xdisplay(), "NOXTEST_ANSWER", False);

    ASSERT_EQ(peer.convert(XA_PRIMARY, atom("TARGETS"), property), property);
    RawPeer::Value targets = peer.take(property);
    EXPECT_EQ(targets.type, Atom(XA_ATOM));
    EXPECT_EQ(targets.format, 32);
    EXPECT_EQ(targets.longs(),
              (std::vector<long>{long(atom("TIMESTAMP")), long(atom("TARGETS")),
                                 long(atom("MULTIPLE")), long(atom("NOXTEST_A")),
                                 long(atom("NOXTEST_B"))}));

    ASSERT_EQ(peer.convert(XA_PRIMARY, atom("TIMESTAMP"), property), property);
    RawPeer::Value stamp = peer.take(property);
    EXPECT_EQ(stamp.type, Atom(XA_INTEGER));
    EXPECT_EQ(stamp.longs(), (std::vector<long>{long(claim)}));

    // An old requestor that names no property gets the target's name.
    EXPECT_EQ(peer.convert(XA_PRIMARY, atom("TIMESTAMP"), None), Atom(atom("TIMESTAMP")));
    EXPECT_EQ(peer.take(atom("TIMESTAMP")).longs(), (std::vector<long>{long(claim)}));
    discard(owner);
  });
}

// Data up to 4000 bytes goes in one property; longer data is announced as
// INCR with its size and follows in 4000-byte chunks, each after the
// requestor deleted the one before, closed by an empty chunk.
TEST(SelectionOwner, ChunksAfterFourThousandBytes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // One text exactly at the limit and one a single byte above it, so both sides of the boundary
    // are covered.
    std::string exact(4000, 'x');
    std::string over = std::string(4000, 'y') + "z";
    answers = {{1, exact}, {2, over}};
    RuxWidget *owner = new_owner(NOX_SELECTION_PRIMARY);
    RawPeer peer;
    Atom property = XInternAtom(peer.xdisplay(), "NOXTEST_ANSWER", False);
    Atom incr = XInternAtom(peer.xdisplay(), "INCR", False);

    ASSERT_EQ(peer.convert(XA_PRIMARY, XA_STRING, property), property);
    RawPeer::Value whole = peer.take(property);
    EXPECT_EQ(whole.type, Atom(XA_STRING));
    EXPECT_EQ(whole.text(), exact);

    ASSERT_EQ(peer.convert(XA_PRIMARY, atom("UTF8_STRING"), property), property);
    // Read without deleting, because deleting starts the transfer and the old notifications have
    // to be dropped first.
    RawPeer::Value announcement = peer.take(property, None, false);
    EXPECT_EQ(announcement.type, incr);
    EXPECT_EQ(announcement.longs(), (std::vector<long>{4001}));
    // Deleting the announcement asks for the first chunk; the notice of
    // the announcement's own writing is no chunk.
    peer.drain(PropertyNotify);
    peer.take(property);
    std::vector<std::string> chunks;
    // Three values are expected, the last one empty. The limit of four lets a surplus chunk show
    // up in the comparison without looping on.
    while (chunks.size() < 4 && peer.next_property(property, PropertyNewValue)) {
      // Taking the chunk deletes it, which asks for the next.
      RawPeer::Value chunk = peer.take(property);
      EXPECT_EQ(chunk.type, Atom(XA_STRING));
      chunks.push_back(chunk.text());
      if (chunk.bytes.empty()) break;
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{std::string(4000, 'y'), "z", ""}));
    discard(owner);
  });
}

TEST(SelectionOwner, MultipleAnswersEachPairAndRefusesSome) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    answers = {{1, "one"}};
    RuxWidget *owner = new_owner(NOX_SELECTION_PRIMARY);
    RawPeer peer;
    Display *x = peer.xdisplay();
    Atom list = XInternAtom(x, "NOXTEST_LIST", False);
    Atom p1 = XInternAtom(x, "NOXTEST_P1", False), p2 = XInternAtom(x, "NOXTEST_P2", False);
    Atom refused = XInternAtom(x, "NOXTEST_REFUSED", False);

    // Pairs of target and property: STRING into p1, and the refused target into p2.
    const long pairs[] = {long(XA_STRING), long(p1), long(refused), long(p2)};
    peer.put(peer.window(), list, XA_ATOM, 32, pairs, 4);
    EXPECT_EQ(peer.convert(XA_PRIMARY, atom("MULTIPLE"), list), list);
    // The owner writes the list back with the failed pair's property set to None, and the request
    // as a whole still succeeds.
    EXPECT_EQ(peer.take(list).longs(), (std::vector<long>{long(XA_STRING), long(p1),
                                                          long(refused), long(None)}));
    EXPECT_EQ(peer.take(p1).text(), "one");
    // Nothing was written for the refused pair.
    EXPECT_EQ(peer.take(p2).type, Atom(None));

    // A single refused target is answered with no property.
    EXPECT_EQ(peer.convert(XA_PRIMARY, refused, p2), Atom(None));

    // Lists that are no lists of atoms are refused as a whole.
    peer.put(peer.window(), list, XA_STRING, 8, "abcdefgh", 8);
    // Eight bytes of text would have the size of two atoms, but type and format are wrong.
    EXPECT_EQ(peer.convert(XA_PRIMARY, atom("MULTIPLE"), list), Atom(None));
    // Without a property there is no list to read the pairs from.
    EXPECT_EQ(peer.convert(XA_PRIMARY, atom("MULTIPLE"), None), Atom(None));
    discard(owner);
  });
}

// Requests forged with XSendEvent that name no window of the requestor,
// or one of ours that is no window, are dropped.
TEST(SelectionOwner, ForgedRequestsAreDropped) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    answers = {{1, "text"}};
    RuxWidget *owner = new_owner(NOX_SELECTION_PRIMARY);
    RawPeer peer;
    NoxPixmap *pixmap = nox_pixmap_new(nullptr, 4, 4, 24);
    // In turn an id that names no window, a pixmap of the toolkit's own, and no id at all.
    Window ids[] = {Window(0x3ffffff), Window(nox_window_private(pixmap)->xwindow), None};
    for (Window id : ids) {
      XEvent event{};
      event.xselectionrequest.type = SelectionRequest;
      // The event is sent straight to the owner's window, past the checks the server makes for a
      // real conversion.
      event.xselectionrequest.owner = Window(nox_window_private(owner->window)->xwindow);
      event.xselectionrequest.requestor = id;
      event.xselectionrequest.selection = XA_PRIMARY;
      event.xselectionrequest.target = XA_STRING;
      event.xselectionrequest.property = XA_CUT_BUFFER0;
      XSendEvent(peer.xdisplay(), event.xselectionrequest.owner, False, 0, &event);
    }
    // Puts the forged events ahead of the real request below, so its answer shows that the toolkit
    // got past them.
    XSync(peer.xdisplay(), False);
    // The toolkit is still there and answers a real request afterwards.
    Atom property = XInternAtom(peer.xdisplay(), "NOXTEST_ANSWER", False);
    EXPECT_EQ(peer.convert(XA_PRIMARY, XA_STRING, property), property);
    EXPECT_EQ(peer.take(property).text(), "text");
    nox_pixmap_unref(pixmap);
    discard(owner);
  });
}

// A handler that answers a format X cannot carry is refused with a
// notification of property none, alone and inside MULTIPLE, so the
// requestor always hears; a request for a selection the widget does not
// own is refused the same way.
TEST(SelectionOwner, UnsendableAnswersAndSelectionsNotOwnedAreRefused) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *owner = rux_invisible_new();
    // The target's info is the format answered.
    auto odd = [](RuxWidget *, RuxSelectionData *data, ilvouint format, ilvouint, ilvopointer) {
      const ilvouchar bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      rux_selection_data_set(data, NOX_SELECTION_TYPE_INTEGER, ilvoint(format), bytes, 8);
    };
    using GetHandler = void (*)(RuxWidget *, RuxSelectionData *, ilvouint, ilvouint, ilvopointer);
    // A lambda without captures converts to a plain function pointer; the cast makes that happen
    // before the macro takes it.
    rux_signal_connect(RUX_OBJECT(owner), "selection_get",
                       RUX_SIGNAL_FUNC(static_cast<GetHandler>(odd)), nullptr);
    // 8 is the one format in the list that can be sent. It shows that the handler works and that
    // the refusals are due to the format.
    for (ilvouint format : {0u, 8u, 12u, 24u, 64u}) {
      std::string name = "NOXTEST_F" + std::to_string(format);
      rux_selection_add_target(owner, NOX_SELECTION_PRIMARY, atom(name.c_str()), format);
    }
    ASSERT_TRUE(rux_selection_owner_set(owner, NOX_SELECTION_PRIMARY, CurrentTime));
    RawPeer peer;
    Display *x = peer.xdisplay();
    Atom property = XInternAtom(x, "NOXTEST_ANSWER", False);
    // The formats that must be refused, so without 8.
    for (unsigned format : {0u, 12u, 24u, 64u}) {
      SCOPED_TRACE(format);
      std::string name = "NOXTEST_F" + std::to_string(format);
      ruxtest::LogCapture log;
      EXPECT_EQ(peer.convert(XA_PRIMARY, atom(name.c_str()), property), Atom(None));
      // The refusal must not leave a half-written property behind.
      EXPECT_EQ(peer.take(property).type, Atom(None));
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "answered format " + std::to_string(format)))
          << log.dump();
    }
    EXPECT_EQ(peer.convert(XA_PRIMARY, atom("NOXTEST_F8"), property), property);
    EXPECT_EQ(peer.take(property).bytes.size(), 8u);

    Atom list = XInternAtom(x, "NOXTEST_LIST", False);
    Atom p1 = XInternAtom(x, "NOXTEST_P1", False), p2 = XInternAtom(x, "NOXTEST_P2", False);
    // The unsendable target comes first, so the second pair shows that its failure does not stop
    // the rest.
    const long pairs[] = {long(atom("NOXTEST_F24")), long(p1), long(atom("NOXTEST_F8")), long(p2)};
    peer.put(peer.window(), list, XA_ATOM, 32, pairs, 4);
    {
      // Takes the critical message that the F24 half of the request is expected to log.
      ruxtest::LogCapture log;
      EXPECT_EQ(peer.convert(XA_PRIMARY, atom("MULTIPLE"), list), list);
    }
    // Only the failed pair's property becomes None; both targets and p2 stay as they were.
    EXPECT_EQ(peer.take(list).longs(),
              (std::vector<long>{pairs[0], long(None), pairs[2], long(p2)}));
    EXPECT_EQ(peer.take(p1).type, Atom(None));
    EXPECT_EQ(peer.take(p2).bytes.size(), 8u);

    // xclip hears the refusal at once instead of waiting for its time-out.
    int status = -1;
    {
      ruxtest::LogCapture log;
      EXPECT_EQ(run_peer("timeout 5 xclip -o -selection primary -t NOXTEST_F12", &status), "");
    }
    // The timeout command would exit with 124 if it had to stop xclip, so 1 means that xclip ended
    // by itself.
    EXPECT_EQ(status, 1);

    // The request reaches the widget's window, but SECONDARY is not its.
    XEvent event{};
    // Sent by hand, because for a real conversion the server turns to the owner of SECONDARY and
    // would never ask this widget.
    event.xselectionrequest.type = SelectionRequest;
    event.xselectionrequest.owner = Window(nox_window_private(owner->window)->xwindow);
    event.xselectionrequest.requestor = peer.window();
    event.xselectionrequest.selection = XA_SECONDARY;
    event.xselectionrequest.target = XA_STRING;
    event.xselectionrequest.property = property;
    XSendEvent(x, event.xselectionrequest.owner, False, 0, &event);
    XSync(x, False);
    XEvent answer;
    ASSERT_TRUE(peer.next(SelectionNotify, &answer));
    // The refusal repeats selection and target, by which a requestor tells which of its requests
    // is meant.
    EXPECT_EQ(answer.xselection.selection, Atom(XA_SECONDARY));
    EXPECT_EQ(answer.xselection.target, Atom(XA_STRING));
    EXPECT_EQ(answer.xselection.property, Atom(None));
    discard(owner);
  });
}

// Format-32 data whose length is no multiple of 4 goes out padded.
TEST(SelectionOwner, PartialUnitsArePadded) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *owner = rux_invisible_new();
    auto odd = [](RuxWidget *, RuxSelectionData *data, ilvouint, ilvouint, ilvopointer) {
      // Six bytes for format 32: one full unit, 1, and half of a second one.
      const ilvouchar bytes[] = {1, 0, 0, 0, 2, 3};
      rux_selection_data_set(data, NOX_SELECTION_TYPE_INTEGER, 32, bytes, 6);
    };
    using GetHandler = void (*)(RuxWidget *, RuxSelectionData *, ilvouint, ilvouint, ilvopointer);
    rux_signal_connect(RUX_OBJECT(owner), "selection_get",
                       RUX_SIGNAL_FUNC(static_cast<GetHandler>(odd)), nullptr);
    rux_selection_add_target(owner, NOX_SELECTION_PRIMARY, atom("NOXTEST_ODD"), 1);
    ASSERT_TRUE(rux_selection_owner_set(owner, NOX_SELECTION_PRIMARY, CurrentTime));
    RawPeer peer;
    Atom property = XInternAtom(peer.xdisplay(), "NOXTEST_ANSWER", False);
    ASSERT_EQ(peer.convert(XA_PRIMARY, atom("NOXTEST_ODD"), property), property);
    // The half unit 2, 3 is filled with two zero bytes, which in little-endian order reads as
    // 0x0302.
    EXPECT_EQ(peer.take(property).longs(), (std::vector<long>{1, 0x0302}));
    discard(owner);
  });
}

// Destruction releases what the widget still holds, but not a claim that
// another client made since.
TEST(SelectionOwner, DestroyingTheOwnerReleasesTheSelection) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *owner = new_owner(atom("CLIPBOARD"));
    // Asks the server itself rather than the toolkit's records.
    EXPECT_NE(XGetSelectionOwner(nox_display, atom("CLIPBOARD")), Window(None));
    discard(owner);
    EXPECT_EQ(XGetSelectionOwner(nox_display, atom("CLIPBOARD")), Window(None));

    RawPeer peer;
    owner = rux_invisible_new();
    // Both claims carry explicit server times, so the order of the two is certain.
    Time claim = peer.now();
    ASSERT_TRUE(rux_selection_owner_set(owner, NOX_SELECTION_PRIMARY, ilvouint32(claim)));
    // The server counts milliseconds: the peer's claim must come later.
    Time later = claim;
    while (later == claim) later = peer.now();
    XSetSelectionOwner(peer.xdisplay(), XA_PRIMARY, peer.window(), later);
    XSync(peer.xdisplay(), False);
    // The toolkit's loop has not run since the peer's claim, so the widget is destroyed before it
    // has handled the loss.
    discard(owner);
    EXPECT_EQ(XGetSelectionOwner(nox_display, XA_PRIMARY), peer.window());
  });
}

// ---------------------------------------------------------------------------
// Asking other clients

TEST(SelectionRequestor, RetrievesFromXclipAndXsel) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Received received;
    RuxWidget *widget = new_receiver(&received);
    // New values of the widget's property after the first answer: chunks.
    int chunks = 0;
    auto count_chunk = [](RuxWidget *, NoxEventProperty *event, ilvopointer data) -> ilvoint {
      // Counts writes to the property through which the toolkit receives answers. Returning FALSE
      // lets the event go on to the toolkit's own handling.
      if (event->atom == nox_selection_property && event->state == NOX_PROPERTY_NEW_VALUE)
        ++*static_cast<int *>(data);
      return FALSE;
    };
    using PropertyHandler = ilvoint (*)(RuxWidget *, NoxEventProperty *, ilvopointer);
    rux_signal_connect(RUX_OBJECT(widget), "property_notify_event",
                       RUX_SIGNAL_FUNC(static_cast<PropertyHandler>(count_chunk)), &chunks);
    struct Case {
      const char *owner;
      NoxAtom selection;
      std::string text;
      bool chunked;
    };
    // 300003 bytes, with a different ending so that a cut at the end is noticed.
    std::string large(300000, 'q');
    large += "end";
    const std::vector<Case> cases = {
        {"xclip -i -selection clipboard -loops 1", atom("CLIPBOARD"), "from xclip", false},
        {"xsel -i -p", NOX_SELECTION_PRIMARY, "from xsel", false},
        {"xsel -i -b", atom("CLIPBOARD"), large, true},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.owner);
      std::string file = "/tmp/ruxtest-selection-input-" + std::to_string(getpid());
      std::ofstream(file, std::ios::binary) << c.text;
      // The peer serves from the background once the shell has ended; an
      // earlier owner may still be on its way out.
      Window before = XGetSelectionOwner(nox_display, c.selection);
      run_peer(std::string(c.owner) + " <" + file);
      unlink(file.c_str());
      ASSERT_TRUE(pump_until([&] {
        Window owner = XGetSelectionOwner(nox_display, c.selection);
        return owner != None && owner != before;
      }));

      // The widget and its Received are used again for each row, so the counter must go back to 0.
      received = Received{};
      ASSERT_TRUE(rux_selection_convert(widget, c.selection, atom("UTF8_STRING"), CurrentTime));
      ASSERT_TRUE(pump_until([&] { return received.count > 0; }));
      // However many chunks arrive, "selection_received" comes once, with the whole text.
      EXPECT_EQ(received.count, 1);
      EXPECT_EQ(received.selection, c.selection);
      EXPECT_EQ(received.target, atom("UTF8_STRING"));
      EXPECT_EQ(received.format, 8);
      EXPECT_EQ(received.length, ilvoint(c.text.size()));
      // Compared inside EXPECT_TRUE so that a failure prints the size and not the whole text.
      EXPECT_TRUE(received.bytes == c.text) << received.bytes.size() << " bytes";
      // xsel sends a value this large in chunks.
      EXPECT_EQ(chunks > 1, c.chunked) << chunks;
      chunks = 0;
    }
    // Clears both selections so that no xsel is left serving in the background.
    run_peer("xsel -c -p; xsel -c -b");
    discard(widget);
  });
}

// A peer that answers in chunks: INCR first, then the chunks, each after
// the requestor deleted the one before.
TEST(SelectionRequestor, CollectsChunks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RawPeer peer;
    Display *x = peer.xdisplay();
    // The peer becomes the owner, so the widget's request arrives as an event on the peer's
    // window.
    XSetSelectionOwner(x, XA_SECONDARY, peer.window(), CurrentTime);
    XSync(x, False);
    Received received;
    RuxWidget *widget = new_receiver(&received);
    ASSERT_TRUE(rux_selection_convert(widget, NOX_SELECTION_SECONDARY, NOX_TARGET_STRING, 0));

    XEvent event;
    ASSERT_TRUE(peer.next(SelectionRequest, &event));
    XSelectionRequestEvent request = event.xselectionrequest;
    // The peer has to see deletions on the toolkit's window. Event selection is kept per client,
    // so this leaves the toolkit's own mask alone. It must be done before the announcement is
    // written, or the first deletion could be missed.
    XSelectInput(x, request.requestor, PropertyChangeMask);
    // The announced size is the sum of the three chunks of 5000 bytes; the empty chunk at the end
    // closes the transfer.
    const long size = 15000;
    peer.put(request.requestor, request.property, XInternAtom(x, "INCR", False), 32, &size, 1);
    peer.notify(request, request.property);
    const std::vector<std::string> chunks = {std::string(5000, 'a'), std::string(5000, 'b'),
                                             std::string(5000, 'c'), ""};
    for (const std::string &chunk : chunks) {
      // The first deletion is that of the INCR announcement, each later one that of the previous
      // chunk. Writing without waiting would replace data that has not been read yet.
      ASSERT_TRUE(peer.next_property(request.property, PropertyDelete, request.requestor));
      peer.put(request.requestor, request.property, XA_STRING, 8, chunk.data(),
               int(chunk.size()));
    }
    ASSERT_TRUE(pump_until([&] { return received.count > 0; }));
    EXPECT_EQ(received.type, NoxAtom(XA_STRING));
    EXPECT_EQ(received.length, 15000);
    // The result holds the chunks joined in order, without the size from the announcement.
    EXPECT_TRUE(received.bytes == chunks[0] + chunks[1] + chunks[2]);
    discard(widget);
  });
}

// Notifications that are not the answer to the widget's request, another
// target's refusal or an answer into another property, are passed by; the
// answer that follows is reported.
TEST(SelectionRequestor, OnlyTheAnswerToTheRequestCounts) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RawPeer peer;
    Display *x = peer.xdisplay();
    XSetSelectionOwner(x, XA_SECONDARY, peer.window(), CurrentTime);
    XSync(x, False);
    Received received;
    RuxWidget *widget = new_receiver(&received);
    ASSERT_TRUE(rux_selection_convert(widget, NOX_SELECTION_SECONDARY, NOX_TARGET_STRING, 0));

    XEvent event;
    ASSERT_TRUE(peer.next(SelectionRequest, &event));
    XSelectionRequestEvent request = event.xselectionrequest;
    XSelectionRequestEvent other_target = request;
    other_target.target = XInternAtom(x, "TARGETS", False);
    // A refusal that would end the retrieval if it were taken for this request: only the target
    // differs.
    peer.notify(other_target, None);
    Atom elsewhere = XInternAtom(x, "NOXTEST_ELSEWHERE", False);
    peer.put(request.requestor, elsewhere, XA_STRING, 8, "wrong", 5);
    // The target is right here, but the answer names a property that the widget did not ask for.
    peer.notify(request, elsewhere);
    // Gives the toolkit time to handle both notifications; without it a count of 0 would prove
    // nothing.
    settle();
    EXPECT_EQ(received.count, 0);

    // The same request is still open and can be answered normally.
    peer.put(request.requestor, request.property, XA_STRING, 8, "right", 5);
    peer.notify(request, request.property);
    ASSERT_TRUE(pump_until([&] { return received.count > 0; }));
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.length, 5);
    EXPECT_EQ(received.bytes, "right");
    discard(widget);
  });
}

// Answers that are refusals or broken end the retrieval with length -1,
// and a peer that stops answering ends it at the sixth second's tick.
TEST(SelectionRequestor, FailuresAndTimeoutsReportMinusOne) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RawPeer peer;
    Display *x = peer.xdisplay();
    XSetSelectionOwner(x, XA_SECONDARY, peer.window(), CurrentTime);
    XSync(x, False);
    Received received;
    RuxWidget *widget = new_receiver(&received);

    enum Answer { REFUSE, PROPERTY_NEVER_WRITTEN, SILENCE, STOP_AFTER_INCR };
    // The same widget is used throughout, so each round also shows that a failed retrieval leaves
    // it free to start the next.
    for (Answer answer : {REFUSE, PROPERTY_NEVER_WRITTEN, SILENCE, STOP_AFTER_INCR}) {
      SCOPED_TRACE(answer);
      received = Received{};
      ASSERT_TRUE(rux_selection_convert(widget, NOX_SELECTION_SECONDARY, NOX_TARGET_STRING, 0));
      // One retrieval at a time.
      EXPECT_FALSE(rux_selection_convert(widget, NOX_SELECTION_PRIMARY, NOX_TARGET_STRING, 0));
      XEvent event;
      ASSERT_TRUE(peer.next(SelectionRequest, &event));
      const XSelectionRequestEvent &request = event.xselectionrequest;
      switch (answer) {
        case REFUSE: peer.notify(request, None); break;
        // Claims success, but the property it names was never written.
        case PROPERTY_NEVER_WRITTEN: peer.notify(request, request.property); break;
        case SILENCE: break;
        case STOP_AFTER_INCR: {
          // Announces 100 bytes and sends none, so the wait for the first chunk has to run out.
          const long size = 100;
          peer.put(request.requestor, request.property, XInternAtom(x, "INCR", False), 32,
                   &size, 1);
          peer.notify(request, request.property);
          break;
        }
      }
      // Longer than the usual 20 seconds, with ample room for the toolkit's own time-out to report
      // first.
      ASSERT_TRUE(pump_until([&] { return received.count > 0; }, 30));
      EXPECT_EQ(received.count, 1);
      // A refusal, a broken answer and a time-out all look the same to the receiver.
      EXPECT_EQ(received.length, -1);
      EXPECT_EQ(received.bytes, "");
    }
    discard(widget);
  });
}

// ---------------------------------------------------------------------------
// Inside the program

TEST(SelectionLocal, ConversionAndTakeOver) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    answers = {{1, "local"}};
    RuxWidget *first = new_owner(NOX_SELECTION_PRIMARY);
    Received received;
    RuxWidget *second = new_receiver(&received);

    // A widget of this program answers before the call returns.
    EXPECT_TRUE(rux_selection_convert(second, NOX_SELECTION_PRIMARY, NOX_TARGET_STRING, 7));
    // The loop has not run in between, so the signal was emitted inside the call.
    EXPECT_EQ(received.count, 1);
    EXPECT_EQ(received.bytes, "local");
    EXPECT_EQ(received.type, NoxAtom(NOX_SELECTION_TYPE_STRING));
    // The call returns TRUE since the retrieval did take place; its failure is told only through
    // the signal, with length -1.
    EXPECT_TRUE(rux_selection_convert(second, NOX_SELECTION_PRIMARY, atom("NOXTEST_UNLISTED"), 7));
    EXPECT_EQ(received.count, 2);
    EXPECT_EQ(received.length, -1);

    // Claiming again what the widget holds asks the server nothing.
    unsigned long before = XNextRequest(nox_display);
    EXPECT_TRUE(rux_selection_owner_set(first, NOX_SELECTION_PRIMARY, CurrentTime));
    EXPECT_EQ(XNextRequest(nox_display), before);

    int clears = 0;
    auto count_clear = [](RuxWidget *, NoxEvent *, ilvopointer data) -> ilvoint {
      ++*static_cast<int *>(data);
      return FALSE;
    };
    using ClearHandler = ilvoint (*)(RuxWidget *, NoxEvent *, ilvopointer);
    for (RuxWidget *widget : {first, second})
      rux_signal_connect(RUX_OBJECT(widget), "selection_clear_event",
                         RUX_SIGNAL_FUNC(static_cast<ClearHandler>(count_clear)), &clears);
    EXPECT_TRUE(rux_selection_owner_set(second, NOX_SELECTION_PRIMARY, CurrentTime));
    // The former owner is told at once, without an event from the server; the new owner gets no
    // clear.
    EXPECT_EQ(clears, 1);
    // A null widget gives the selection up. This time no clear event is sent to the widget that
    // held it.
    EXPECT_TRUE(rux_selection_owner_set(nullptr, NOX_SELECTION_PRIMARY, CurrentTime));
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(XGetSelectionOwner(nox_display, XA_PRIMARY), Window(None));
    discard(first);
    discard(second);
  });
}

TEST(SelectionLocal, ClearOlderThanTheClaimIsIgnored) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RawPeer peer;
    // The claim's exact time is needed below to build clears just before it and exactly at it.
    Time claim = peer.now();
    RuxWidget *owner = rux_invisible_new();
    ASSERT_TRUE(rux_selection_owner_set(owner, NOX_SELECTION_PRIMARY, ilvouint32(claim)));
    Received received;
    RuxWidget *asker = new_receiver(&received);
    ilvouint32 stamp = 0;

    NoxEventSelection clear{};
    clear.type = NOX_SELECTION_CLEAR;
    clear.window = owner->window;
    clear.selection = NOX_SELECTION_PRIMARY;
    // One millisecond before the claim: such a clear belongs to an earlier ownership, so it must
    // not end this one.
    clear.time = ilvouint32(claim - 1);
    EXPECT_FALSE(rux_selection_clear(owner, &clear));
    // Still the owner: it answers TIMESTAMP with its claim's time.
    rux_selection_convert(asker, NOX_SELECTION_PRIMARY, atom("TIMESTAMP"), 0);
    // Inside the program the time arrives as four bytes, not as the long that Xlib uses. The
    // length is checked before the copy, which reads four bytes.
    ASSERT_EQ(received.length, 4);
    std::memcpy(&stamp, received.bytes.data(), 4);
    EXPECT_EQ(stamp, ilvouint32(claim));
    EXPECT_EQ(received.type, NoxAtom(NOX_SELECTION_TYPE_INTEGER));

    // The boundary itself counts: a clear with the same time as the claim is accepted.
    clear.time = ilvouint32(claim);
    EXPECT_TRUE(rux_selection_clear(owner, &clear));
    rux_selection_convert(asker, NOX_SELECTION_PRIMARY, atom("TIMESTAMP"), 0);
    // The widget no longer answers for the selection, so the second request fails at once.
    EXPECT_EQ(received.length, -1);
    EXPECT_EQ(received.count, 2);
    discard(owner);
    discard(asker);
  });
}

// ---------------------------------------------------------------------------
// Records

TEST(TargetList, TablesGoToTheHeadInOrder) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    const RuxTargetEntry first[] = {{const_cast<char *>("NOXTEST_A"), RUX_TARGET_SAME_APP, 1},
                                    {const_cast<char *>("NOXTEST_B"), 0, 2}};
    const RuxTargetEntry second[] = {{const_cast<char *>("NOXTEST_C"), 0, 3}};
    // Builds A, B from the table. A single target added later goes to the end, a whole table goes
    // in front while keeping its own order, which gives C, A, B, D.
    RuxTargetList *list = rux_target_list_new(first, 2);
    rux_target_list_add(list, atom("NOXTEST_D"), RUX_TARGET_SAME_WIDGET, 4);
    rux_target_list_add_table(list, second, 1);
    std::vector<std::pair<NoxAtom, ilvouint>> order;
    for (IlvoList *link = list->list; link; link = link->next) {
      auto *pair = static_cast<RuxTargetPair *>(link->data);
      order.push_back({pair->target, pair->info});
    }
    EXPECT_EQ(order, (std::vector<std::pair<NoxAtom, ilvouint>>{
                         {atom("NOXTEST_C"), 3},
                         {atom("NOXTEST_A"), 1},
                         {atom("NOXTEST_B"), 2},
                         {atom("NOXTEST_D"), 4}}));

    ilvouint info = 0;
    EXPECT_TRUE(rux_target_list_find(list, atom("NOXTEST_B"), &info));
    EXPECT_EQ(info, 2u);
    rux_target_list_remove(list, atom("NOXTEST_B"));
    // Removing a target that is no longer listed does nothing, and the count below confirms that
    // nothing else was lost.
    rux_target_list_remove(list, atom("NOXTEST_B"));
    EXPECT_FALSE(rux_target_list_find(list, atom("NOXTEST_B"), &info));
    EXPECT_EQ(ilvo_list_length(list->list), 3u);

    rux_target_list_ref(list);
    rux_target_list_unref(list);
    // Taking and dropping a reference leaves the one from the creation, which the last unref gives
    // back.
    EXPECT_EQ(list->ref_count, 1u);
    rux_target_list_unref(list);
  });
}

TEST(SelectionData, SetCopyAndPreconditions) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Zeroed, with length -1 for no data, so that the first set finds nothing to replace.
    RuxSelectionData data{};
    data.length = -1;
    const ilvouchar abc[] = {'a', 'b', 'c'};
    struct Case {
      const char *name;
      const ilvouchar *bytes;
      ilvoint length;
      bool has_data;
      std::string stored;
      ilvoint stored_length;
    };
    // Without bytes, length 0 still stores an empty string, while each negative length stores
    // nothing and is recorded as -1, so -7 comes out as -1.
    const std::vector<Case> cases = {
        {"bytes are copied with a zero after them", abc, 3, true, "abc", 3},
        {"no bytes and length 0 store an empty string", nullptr, 0, true, "", 0},
        {"no bytes and length -1 store nothing", nullptr, -1, false, "", -1},
        {"bytes with length -1 store nothing", abc, -1, false, "", -1},
        {"bytes with length -7 store nothing", abc, -7, false, "", -1},
        {"no bytes and length -7 store nothing", nullptr, -7, false, "", -1},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      // The same record is used for all rows, so each call also has to replace what the one before
      // stored.
      rux_selection_data_set(&data, NOX_SELECTION_TYPE_STRING, 8, c.bytes, c.length);
      EXPECT_EQ(data.length, c.stored_length);
      EXPECT_EQ(data.data != nullptr, c.has_data);
      if (data.data) {
        // Reading the data as a C string relies on the zero that is stored after the bytes and not
        // counted in length.
        EXPECT_STREQ(reinterpret_cast<char *>(data.data), c.stored.c_str());
      }
    }

    rux_selection_data_set(&data, NOX_SELECTION_TYPE_STRING, 8, abc, 3);
    ruxtest::LogCapture log;
    // A positive length without bytes is rejected before anything changes, so type and length keep
    // the values set just above.
    rux_selection_data_set(&data, NOX_SELECTION_TYPE_INTEGER, 32, nullptr, 4);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `length <= 0' failed")) << log.dump();
    EXPECT_EQ(data.type, NoxAtom(NOX_SELECTION_TYPE_STRING));
    EXPECT_EQ(data.length, 3);

    RuxSelectionData *copy = rux_selection_data_copy(&data);
    // The copy is shallow: both records point to the same bytes. Freeing the copy leaves them
    // alone, and they are freed once, through data.
    EXPECT_EQ(copy->data, data.data);
    EXPECT_EQ(copy->length, 3);
    rux_selection_data_free(copy);
    ilvo_free(data.data);

    log.clear();
    EXPECT_EQ(rux_selection_data_copy(nullptr), nullptr);
    rux_selection_data_free(nullptr);
    rux_target_list_add(nullptr, 0, 0, 0);
    rux_target_list_remove(nullptr, 0);
    EXPECT_FALSE(rux_selection_convert(nullptr, NOX_SELECTION_PRIMARY, NOX_TARGET_STRING, 0));
    rux_selection_add_target(nullptr, NOX_SELECTION_PRIMARY, NOX_TARGET_STRING, 0);
    RuxWidget *widget = rux_invisible_new();
    rux_selection_add_targets(widget, NOX_SELECTION_PRIMARY, nullptr, 1);
    EXPECT_FALSE(rux_selection_property_notify(widget, nullptr));
    // Each of the eight calls with a null argument since the clear logs one critical message;
    // creating the widget adds none.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 8u) << log.dump();
    // Several of the calls share an expression, so this list is shorter than the count.
    for (const char *expression : {"data != NULL", "list != NULL", "widget != NULL",
                                   "targets != NULL", "event != NULL"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, expression)) << expression;
    discard(widget);
  });
}

}  // namespace
