// Start-up on a real display: the state it sets, the leader window as other
// clients see it, and the exit handler.  Each start runs in a child of its
// own (the layer starts once per process).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/xserver.h"

// Checks what layer start-up leaves behind: each case starts the layer in a child and compares its
// globals, or the leader window's properties, with what Xlib and xprop answer. The helpers at the
// top read nox_display and nox_leader_window, so they give sense only after a start in the same
// child. Cases about the server itself keep a peer connection in the parent, which outlives the
// child and can see what its exit left.
RUX_TEST_X_SERVER();

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

// Returns what the command writes to standard output; its exit status is dropped. If popen fails
// the result is empty, so the caller's comparison fails instead of crashing.
std::string run(const std::string &command) {
  std::string out;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    // With an item size of 1, fread counts bytes: 1300 bytes of output arrive as 512, 512 and 276,
    // and the 0 at end of file ends the loop.
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// What xprop reports for the leader window.
std::string leader_property(const std::string &name) {
  // Xlib buffers requests in the client, and xprop asks over a connection of its own, so pending
  // property changes have to be sent before it starts.
  nox_flush();
  return run("xprop -display " + display() + " -id " + std::to_string(nox_leader_window) + " " +
             name);
}

bool connection_is_synchronous() {
  // XSynchronize answers the function that ran after each request until
  // now: none unless the connection is synchronous.
  bool synchronous = XSynchronize(nox_display, True) != nullptr;
  // The probe has just switched synchronous mode on; this puts back the mode it found, so asking
  // does not change the connection.
  XSynchronize(nox_display, synchronous);
  return synchronous;
}

TEST(Startup, DisplayAndSyncOptions) {
  noxtest::in_child([] {
    noxtest::Args args({"prog", "--display", display(), "--sync", "x"});
    ASSERT_TRUE(nox_init_check(&args.argc, &args.argv));
    // Five strings go in; both options and the display value come out, which leaves argc at 2 with
    // x moved down to index 1.
    EXPECT_EQ(args.remaining(), (std::vector<std::string>{"prog", "x"}));
    EXPECT_EQ(args.argv[2], nullptr);
    EXPECT_STREQ(nox_display_name, display().c_str());
    EXPECT_STREQ(nox_get_display(), display().c_str());
    EXPECT_TRUE(connection_is_synchronous());
  });
  noxtest::in_child([] {
    noxtest::Args args({"prog"});
    ASSERT_TRUE(nox_init_check(&args.argc, &args.argv)) << "DISPLAY names the server";
    // The name holds what --display gave, so it stays null when the environment picks the server.
    EXPECT_EQ(nox_display_name, nullptr);
    EXPECT_FALSE(connection_is_synchronous());
  });
}

TEST(Startup, GlobalState) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    ASSERT_NE(nox_display, nullptr);
    EXPECT_EQ(nox_screen, DefaultScreen(nox_display));
    EXPECT_EQ(nox_root_window, RootWindow(nox_display, nox_screen));
    EXPECT_NE(nox_leader_window, 0u);
    EXPECT_EQ(nox_error_warnings, TRUE);
    EXPECT_EQ(nox_error_code, 0);
    EXPECT_EQ(nox_threads_mutex, nullptr) << "no lock without thread support";
    EXPECT_NE(nox_visual_get_system(), nullptr) << "visuals start with the layer";

    // The leader carries properties and is not meant to be seen, hence unmapped. Its geometry is
    // asked of the server, not read from a record.
    XWindowAttributes leader;
    ASSERT_TRUE(XGetWindowAttributes(nox_display, nox_leader_window, &leader));
    EXPECT_EQ(leader.map_state, IsUnmapped);
    EXPECT_EQ(leader.x, 10);
    EXPECT_EQ(leader.y, 10);
    EXPECT_EQ(leader.width, 10);
    EXPECT_EQ(leader.height, 10);
  });
}

TEST(Startup, SecondStartDoesNothing) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    Display *first = nox_display;
    // A first start would strip --sync from this vector. That argc is still 4 shows the second
    // call returns before it parses, though it answers TRUE because the layer is running.
    noxtest::Args again({"prog", "--sync", "--class", "Other"});
    EXPECT_TRUE(nox_init_check(&again.argc, &again.argv));
    EXPECT_EQ(again.argc, 4) << "the options stay";
    EXPECT_EQ(nox_display, first);
    EXPECT_STRNE(nox_progclass, "Other");
  });
}

struct LeaderCase {
  std::vector<std::string> argv;
  std::string wm_class;    // as xprop shows it
  std::string wm_command;  // as xprop shows it
};

TEST(Startup, LeaderWindowCarriesClassAndCommand) {
  // WM_CLASS holds a name and a class. The name is the last path part of argv[0] unless --name
  // gives one; the class is that name with a capital first letter unless --class gives one. So
  // /usr/bin/editor yields editor and Editor, while 9lives stays as it is because a digit has no
  // capital.
  const LeaderCase cases[] = {
      {{"/usr/bin/editor", "-x", "file"},
       "WM_CLASS(STRING) = \"editor\", \"Editor\"",
       "WM_COMMAND(STRING) = { \"/usr/bin/editor\", \"-x\", \"file\" }"},
      // The command line is the one the program was given, options and all.
      {{"prog", "--sync", "--name", "alias"},
       "WM_CLASS(STRING) = \"alias\", \"Alias\"",
       "WM_COMMAND(STRING) = { \"prog\", \"--sync\", \"--name\", \"alias\" }"},
      {{"prog", "--class", "Special"},
       "WM_CLASS(STRING) = \"prog\", \"Special\"",
       "WM_COMMAND(STRING) = { \"prog\", \"--class\", \"Special\" }"},
      {{"9lives"}, "WM_CLASS(STRING) = \"9lives\", \"9lives\"",
       "WM_COMMAND(STRING) = { \"9lives\" }"},
  };
  for (const LeaderCase &c : cases) {
    noxtest::in_child([&] {
      noxtest::Args args(c.argv);
      ASSERT_TRUE(nox_init_check(&args.argc, &args.argv));
      EXPECT_EQ(leader_property("WM_CLASS"), c.wm_class + "\n");
      // Start-up strips --sync from the vector, yet the second row still expects it here, so the
      // command has to be recorded before the options are parsed.
      EXPECT_EQ(leader_property("WM_COMMAND"), c.wm_command + "\n");
    });
  }
}

TEST(Startup, ClassOptionIsTheVectorsString) {
  noxtest::in_child([] {
    noxtest::Args args({"prog", "--class", "Special"});
    // Taken before the call, because start-up changes the vector.
    char *value = args.original(2);
    ASSERT_TRUE(nox_init_check(&args.argc, &args.argv));
    // Compares pointers, not text: the class is not copied, so the argument string must outlive
    // every use of nox_progclass.
    EXPECT_EQ(nox_progclass, value);
  });
}

TEST(Startup, NoVectorGivesNoCommand) {
  noxtest::in_child([] {
    // Null pointers are accepted for a program that has no command line to hand over; the program
    // name then falls back to a fixed text.
    ASSERT_TRUE(nox_init_check(nullptr, nullptr));
    EXPECT_STREQ(ilvo_get_prgname(), "<unknown>");
    EXPECT_EQ(leader_property("WM_CLASS"), "WM_CLASS(STRING) = \"<unknown>\", \"<unknown>\"\n");
    EXPECT_EQ(leader_property("WM_COMMAND"), "WM_COMMAND:  not found.\n");
  });
}

// On a server where no window manager ever ran the protocol atoms do not
// exist yet; start-up makes them, so that window protocols can name them.
TEST(Startup, WindowManagerAtomsExistOnAFreshServer) {
  // The shared server will not do here, since earlier tests may have made the atoms and atoms
  // outlast the client that made them.
  ruxtest::XServer fresh;
  ASSERT_TRUE(fresh.running());
  Display *peer = XOpenDisplay(fresh.display().c_str());
  ASSERT_NE(peer, nullptr);
  // With True as its last argument XInternAtom looks the name up without creating it, so the check
  // does not make the atom it tests for.
  EXPECT_EQ(XInternAtom(peer, "WM_PROTOCOLS", True), Atom(None)) << "the server is fresh";
  noxtest::in_child([&] {
    noxtest::start_layer(fresh.display());
    auto name_of = [](NoxAtom atom) -> std::string {
      // Asking the server for the name of atom 0 is an X error, so an unset atom becomes a text
      // that fails the comparison readably.
      if (!atom) return "(none)";
      char *name = XGetAtomName(nox_display, atom);
      std::string s = name;
      XFree(name);
      return s;
    };
    EXPECT_EQ(name_of(nox_wm_protocols), "WM_PROTOCOLS");
    EXPECT_EQ(name_of(nox_wm_delete_window), "WM_DELETE_WINDOW");
    EXPECT_EQ(name_of(nox_wm_take_focus), "WM_TAKE_FOCUS");
    // The order matters: the top-level test in test_window.cc expects WM_PROTOCOLS to list delete
    // before take-focus.
    EXPECT_EQ(nox_wm_window_protocols[0], nox_wm_delete_window);
    EXPECT_EQ(nox_wm_window_protocols[1], nox_wm_take_focus);
    EXPECT_EQ(name_of(nox_selection_property), "NOX_SELECTION");
  });
  XCloseDisplay(peer);
}

TEST(Startup, TimeCountsFromStartUp) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    ilvouint32 at_start = nox_time_get();
    // 300 * 1000 microseconds are 300 of the clock's milliseconds. A loaded machine can sleep
    // longer, so just a lower bound is checked.
    usleep(300 * 1000);
    EXPECT_GE(nox_time_get() - at_start, 300u);
  });
}

// The exit handler puts keyboard auto-repeat back as start-up found it,
// whatever the program did with it meanwhile.
TEST(Startup, ExitRestoresKeyboardAutoRepeat) {
  Display *peer = XOpenDisplay(display().c_str());
  ASSERT_NE(peer, nullptr);
  // Auto-repeat is a setting of the server, not of a connection, so the parent can read what the
  // child changed.
  auto auto_repeat = [peer] {
    XKeyboardState state;
    XGetKeyboardControl(peer, &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
  };
  // Both starting states are tried and the child switches to the opposite one, so an exit handler
  // that simply turned repeat on would fail the second round.
  for (bool at_start : {true, false}) {
    if (at_start)
      XAutoRepeatOn(peer);
    else
      XAutoRepeatOff(peer);
    // Waits until the server has applied the setting; otherwise the child could start up and
    // record the old one.
    XSync(peer, False);
    noxtest::in_child([at_start] {
      noxtest::start_layer(display());
      if (at_start)
        nox_key_repeat_disable();
      else
        XAutoRepeatOn(nox_display);
      nox_flush();
    });
    EXPECT_EQ(auto_repeat(), at_start);
  }
  // The second round ends with repeat off, and later tests share this server.
  XAutoRepeatOn(peer);
  XCloseDisplay(peer);
}

}  // namespace
