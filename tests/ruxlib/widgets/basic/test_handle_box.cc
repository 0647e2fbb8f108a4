// Handle boxes: the request and the child's place for each handle side,
// attached and detached; presses in and out of the handle; and, with the
// pointer driven through the server, tearing the child off and docking it
// by dragging, a double click on a floating handle, and the float window
// closed by its window manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basic_widgets.h"
#include "ruxlib/core/window_test.h"
#include "shown_widget.h"
#include "support/logcapture.h"

// Checks a container whose child can be torn off into a float window and docked again. The first
// two tests set fields and sizes by hand without showing anything. The others build a Scene, which
// shows a box and records its signals, and drive the real pointer through the server with warps
// and xdotool. Input therefore arrives some time after it is sent, so the tests wait for a state
// with settles() before they go on. A drag runs from press through motion to release, and
// tear_off() packs one up for the tests that start with a floating child.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

RuxHandleBox *as_hb(RuxWidget *widget) { return RUX_HANDLE_BOX(widget); }

TEST(HandleBox, RequestsAndPlacesTheChild) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      const char *name;
      RuxPositionType handle;
      int border;
      bool child, detached, shrink;
      RuxRequisition wanted;
      RuxAllocation area, placed;  // placed: in bin_window, unless detached
    };
    const RuxPositionType L = RUX_POS_LEFT, R = RUX_POS_RIGHT, T = RUX_POS_TOP,
                          B = RUX_POS_BOTTOM;
    // The handle adds 10 pixels on its side and the border counts twice: 30 + 2 * 2 + 10 = 44 by
    // 20 + 2 * 2 = 24 for the left handle. Places count from bin_window, so the area's 5, 5 does
    // not appear: the child starts at 10 + 2 = 12 and gets 60 - 4 - 10 = 46. While detached, the
    // child gets its own request, 30 x 20, whatever the area; the box then asks for the handle's
    // 10 by 2, or by the child's other side when it does not shrink.
    const std::vector<Case> cases = {
        {"no child: 25 square and the handle", L, 0, false, false, true, {35, 25}, {}, {}},
        {"no child, top handle, border", T, 2, false, false, true, {29, 39}, {}, {}},
        {"left handle", L, 2, true, false, true, {44, 24}, {5, 5, 60, 40}, {12, 2, 46, 36}},
        {"right handle", R, 2, true, false, true, {44, 24}, {5, 5, 60, 40}, {2, 2, 46, 36}},
        {"top handle", T, 0, true, false, true, {30, 30}, {5, 5, 50, 50}, {0, 10, 50, 40}},
        {"bottom handle", B, 1, true, false, true, {32, 32}, {5, 5, 50, 50}, {1, 1, 48, 38}},
        {"too small: a pixel for the child", L, 2, true, false, true, {44, 24}, {0, 0, 8, 8},
         {12, 2, 1, 4}},
        {"detached, shrinking: a thin strip", L, 4, true, true, true, {10, 2}, {0, 0, 10, 2},
         {14, 4, 30, 20}},
        {"detached, shrinking, top handle", T, 4, true, true, true, {2, 10}, {0, 0, 2, 10},
         {4, 14, 30, 20}},
        {"detached without shrinking keeps the child's height", L, 0, true, true, false,
         {10, 20}, {0, 0, 10, 20}, {10, 0, 30, 20}},
        {"detached without shrinking, top handle", T, 0, true, true, false, {30, 10},
         {0, 0, 30, 10}, {0, 10, 30, 20}},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = rux_handle_box_new();
      rux_handle_box_set_handle_position(as_hb(widget), c.handle);
      rux_container_set_border_width(RUX_CONTAINER(widget), ilvouint(c.border));
      RuxWidget *child = nullptr;
      // The assignment inside the call leaves child null in the cases without one, and the check
      // further down relies on that.
      if (c.child) rux_container_add(RUX_CONTAINER(widget), child = fixed_leaf(30, 20));
      // Set directly, without a drag, so that the size code can be tried without any window on the
      // screen.
      as_hb(widget)->child_detached = c.detached;
      as_hb(widget)->shrink_on_detach = c.shrink;
      RuxRequisition size = request(widget);
      EXPECT_EQ(size.width, c.wanted.width) << c.name;
      EXPECT_EQ(size.height, c.wanted.height) << c.name;
      if (child) {
        RuxAllocation area = c.area;
        rux_widget_size_allocate(widget, &area);
        const RuxAllocation &a = child->allocation;
        EXPECT_EQ(a.x, c.placed.x) << c.name;
        EXPECT_EQ(a.y, c.placed.y) << c.name;
        EXPECT_EQ(a.width, c.placed.width) << c.name;
        EXPECT_EQ(a.height, c.placed.height) << c.name;
      }
      // The flag was only set by hand, so it is taken back before the box is torn down.
      as_hb(widget)->child_detached = FALSE;
      discard(widget);
    }
  });
}

TEST(HandleBox, SettersAndArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_handle_box_new();
    RuxHandleBox *hb = as_hb(widget);
    EXPECT_FALSE(RUX_WIDGET_NO_WINDOW(widget));
    EXPECT_EQ(hb->shadow_type, RUX_SHADOW_OUT);
    // The field is unsigned, hence the cast; the snap edge has to be signed because -1 stands for
    // automatic.
    EXPECT_EQ(hb->handle_position, ilvouint(RUX_POS_LEFT));
    EXPECT_EQ(hb->snap_edge, -1);
    EXPECT_TRUE(hb->shrink_on_detach);
    rux_handle_box_set_snap_edge(hb, RUX_POS_BOTTOM);
    EXPECT_EQ(hb->snap_edge, RUX_POS_BOTTOM);
    rux_handle_box_set_snap_edge(hb, RuxPositionType(-1));
    EXPECT_EQ(hb->snap_edge, -1) << "back to automatic";
    // Adding 4 leaves the low two bits as they are, so the result is the top position again.
    rux_handle_box_set_handle_position(hb, RuxPositionType(4 + RUX_POS_TOP));
    EXPECT_EQ(hb->handle_position, ilvouint(RUX_POS_TOP)) << "the low two bits";
    rux_object_set(RUX_OBJECT(widget), "RuxHandleBox::shadow", RUX_SHADOW_ETCHED_IN, NULL);
    EXPECT_EQ(hb->shadow_type, RUX_SHADOW_ETCHED_IN);
    RuxArg arg = {};
    arg.name = const_cast<ilvochar *>("RuxHandleBox::shadow");
    rux_object_getv(RUX_OBJECT(widget), 1, &arg);
    EXPECT_EQ(RUX_VALUE_ENUM(arg), RUX_SHADOW_ETCHED_IN);

    ruxtest::LogCapture log;
    rux_handle_box_set_shadow_type(nullptr, RUX_SHADOW_IN);
    RuxWidget *stranger = fixed_leaf(1, 1);
    rux_handle_box_set_snap_edge(reinterpret_cast<RuxHandleBox *>(stranger), RUX_POS_TOP);
    rux_container_add(RUX_CONTAINER(widget), fixed_leaf(1, 1));
    RuxWidget *second = fixed_leaf(1, 1);
    // The box takes one child, so this one is refused. It stays without a parent and has to be
    // discarded on its own, unlike the first, which belongs to the box.
    rux_container_add(RUX_CONTAINER(widget), second);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`handle_box != NULL'")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`RUX_IS_HANDLE_BOX (handle_box)'"))
        << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`RUX_BIN (container)->child == NULL'"))
        << log.dump();
    EXPECT_EQ(second->parent, nullptr);
    discard(second);
    discard(stranger);
    discard(widget);
  });
}

// A shown window at the root's origin holding a handle box whose child
// asks for 100 x 40, and a record of the box's signals.
struct Scene {
  RuxWidget *window, *box, *child;
  std::vector<std::string> signals;

  explicit Scene(RuxPositionType handle = RUX_POS_LEFT) {
    window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    box = rux_handle_box_new();
    rux_handle_box_set_handle_position(as_hb(box), handle);
    child = fixed_leaf(100, 40);
    rux_container_add(RUX_CONTAINER(box), child);
    rux_container_add(RUX_CONTAINER(window), box);
    rux_signal_connect(RUX_OBJECT(box), "child_attached", RUX_SIGNAL_FUNC(note_attached), this);
    rux_signal_connect(RUX_OBJECT(box), "child_detached", RUX_SIGNAL_FUNC(note_detached), this);
    rux_widget_set_uposition(window, 0, 0);
    rux_widget_show_all(window);
    EXPECT_TRUE(windowtest::settles(
        [&] { return RUX_WIDGET_MAPPED(child) && nox_window_is_viewable(hb()->bin_window); }));
  }
  // The members outlive this body, so a signal sent while the window is destroyed can still be
  // recorded.
  ~Scene() { rux_widget_destroy(window); }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  RuxHandleBox *hb() const { return as_hb(box); }

  // Where a point of bin_window is on the root.
  std::pair<int, int> on_root(int x, int y) const {
    ilvoint ox = 0, oy = 0;
    nox_window_get_origin(hb()->bin_window, &ox, &oy);
    return {ox + x, oy + y};
  }
  void point_at(int x, int y) const {
    auto [rx, ry] = on_root(x, y);
    windowtest::warp_pointer(rx, ry);
  }
  // Moves the held pointer and lets the box see the motion.
  void drag_to(int x, int y) const {
    windowtest::warp_pointer(x, y);
    ilvoint px = -1, py = -1;
    windowtest::settles([&] {
      nox_window_get_pointer(nullptr, &px, &py, nullptr);
      return px == x && py == y;
    });
    windowtest::run_idles();
  }
  int count(const std::string &name) const {
    int n = 0;
    for (const std::string &s : signals) n += s == name;
    return n;
  }

  // Stores the hyphenated spelling passed by the handlers, not the underscored name used to
  // connect, so the expected lists must use hyphens.
  void note(RuxWidget *with, const char *name) {
    EXPECT_EQ(with, child) << name;
    signals.push_back(name);
  }
  // Static because the toolkit calls it as a plain function; the scene comes back through the data
  // pointer given when connecting.
  static void note_attached(RuxObject *, RuxWidget *child, ilvopointer scene) {
    static_cast<Scene *>(scene)->note(child, "child-attached");
  }
  static void note_detached(RuxObject *, RuxWidget *child, ilvopointer scene) {
    static_cast<Scene *>(scene)->note(child, "child-detached");
  }
};

// The resulting events reach the toolkit through the server, so a caller has to wait for their
// effect.
void xdotool(const std::string &action) { noxtest::output_of("xdotool " + action); }

TEST(HandleBox, PressesInTheHandleStartADrag) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      RuxPositionType handle;
      int x, y;
      bool drags;
    };
    // The child is 100 x 40; no border.
    const Case cases[] = {
        {RUX_POS_LEFT, 9, 20, true},   {RUX_POS_LEFT, 10, 20, false},
        {RUX_POS_TOP, 50, 9, true},    {RUX_POS_TOP, 50, 10, false},
        {RUX_POS_RIGHT, 101, 20, true}, {RUX_POS_RIGHT, 100, 20, false},
        {RUX_POS_BOTTOM, 50, 41, true}, {RUX_POS_BOTTOM, 50, 40, false},
    };
    for (const Case &c : cases) {
      Scene scene(c.handle);
      scene.point_at(c.x, c.y);
      xdotool("mousedown 1");
      // The press starts a drag, or none, as it is handled.
      windowtest::settle();
      // In half of the cases nothing is to happen, and there is no state to wait for; the loop
      // therefore lets everything settle first and looks once.
      EXPECT_EQ(scene.hb()->in_drag != 0, c.drags)
          << "handle " << c.handle << " at " << c.x << ", " << c.y;
      EXPECT_EQ(nox_pointer_is_grabbed(), c.drags);
      xdotool("mouseup 1");
      // The release must end both the drag and the grab before the scene goes, so that the next
      // case starts with a free pointer.
      EXPECT_TRUE(windowtest::settles([&] { return !scene.hb()->in_drag; }));
      EXPECT_TRUE(windowtest::settles([] { return !nox_pointer_is_grabbed(); }));
      EXPECT_FALSE(scene.hb()->child_detached) << "a press alone tears nothing off";
    }
  });
}

TEST(HandleBox, DraggingTearsOffAndDocks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    RuxHandleBox *hb = scene.hb();
    // A point in the middle of the left handle. It is worked out once, while the box is docked,
    // and all later drags are measured from it.
    auto [x0, y0] = scene.on_root(5, 20);
    // The docked origin, kept because bin_window's own origin no longer gives it once the child
    // floats.
    ilvoint box_x = 0, box_y = 0;
    nox_window_get_origin(hb->bin_window, &box_x, &box_y);
    const unsigned long bg = scene.window->style->bg[RUX_STATE_NORMAL].pixel;
    // This strip crosses the middle of the child's place. It is empty now and is read again after
    // the tear-off, when the groove has to show in it.
    EXPECT_EQ(showntest::read_pixels(scene.window).count_other(bg, 20, 18, 100, 23), 0)
        << "the box's face is plain where the child draws nothing";
    windowtest::warp_pointer(x0, y0);
    xdotool("mousedown 1");
    ASSERT_TRUE(windowtest::settles([&] { return hb->in_drag != 0; }));

    // Less than 5 pixels either way stays docked.
    scene.drag_to(x0 + 4, y0 - 4);
    EXPECT_FALSE(hb->child_detached);
    EXPECT_TRUE(scene.signals.empty());

    // Far enough: the child floats with the grip under the pointer.
    scene.drag_to(x0 + 5, y0);
    // Five pixels in one direction are enough, while 4 in both directions were not.
    ASSERT_TRUE(hb->child_detached);
    EXPECT_EQ(scene.signals, std::vector<std::string>{"child-detached"});
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(hb->float_window); }));
    scene.drag_to(x0 + 60, y0 + 200);
    ilvoint fx = 0, fy = 0;
    // The float window keeps the grabbed point under the pointer, so it has moved from the docked
    // origin by the same 60 and 200 as the pointer.
    EXPECT_TRUE(windowtest::settles([&] {
      nox_window_get_origin(hb->float_window, &fx, &fy);
      return fx == box_x + 60 && fy == box_y + 200;
    })) << fx << ", " << fy;
    // The next allocation adds the handle to the float window.
    ilvoint fw = 0, fh = 0;
    EXPECT_TRUE(windowtest::settles([&] {
      nox_window_get_size(hb->float_window, &fw, &fh);
      return fw == 110 && fh == 40;
    })) << fw << " x " << fh;
    // Asks the server itself as well, so that the size is not just the toolkit's idea of it.
    EXPECT_EQ(noxtest::attributes_of(noxtest::xid(hb->float_window)).width, 110);
    EXPECT_EQ(request(scene.box).width, 10);
    EXPECT_EQ(request(scene.box).height, 2) << "a thin strip in its place";
    // Further motion while floating must not report the tear-off again.
    EXPECT_EQ(scene.count("child-detached"), 1);
    // The ghost: a groove along the middle of the place the child left.
    windowtest::run_idles();
    EXPECT_GT(showntest::read_pixels(scene.window).count_other(bg, 20, 18, 100, 23), 50);

    // Back into line with its place: docked, the float window hidden.
    scene.drag_to(x0 + 2, y0 - 3);
    // Only 2 and 3 pixels away from where the drag began, which is close enough to dock without
    // letting go.
    EXPECT_FALSE(hb->child_detached);
    EXPECT_EQ(scene.signals, (std::vector<std::string>{"child-detached", "child-attached"}));
    EXPECT_TRUE(windowtest::settles([&] { return !nox_window_is_viewable(hb->float_window); }));
    EXPECT_TRUE(windowtest::settles([&] { return nox_window_is_viewable(hb->bin_window); }));
    EXPECT_TRUE(hb->in_drag) << "the drag goes on until the release";
    xdotool("mouseup 1");
    EXPECT_TRUE(windowtest::settles([&] { return !hb->in_drag; }));
    EXPECT_TRUE(windowtest::settles([&] { return scene.child->allocation.width == 100; }));
  });
}

// Tears the child off and lets go, leaving it floating.
void tear_off(Scene &scene) {
  auto [x0, y0] = scene.on_root(5, 20);
  windowtest::warp_pointer(x0, y0);
  xdotool("mousedown 1");
  ASSERT_TRUE(windowtest::settles([&] { return scene.hb()->in_drag != 0; }));
  scene.drag_to(x0 + 100, y0 + 150);
  xdotool("mouseup 1");
  ASSERT_TRUE(windowtest::settles([&] { return !scene.hb()->in_drag; }));
  ASSERT_TRUE(scene.hb()->child_detached);
  ASSERT_TRUE(
      windowtest::settles([&] { return nox_window_is_viewable(scene.hb()->float_window); }));
  scene.signals.clear();
}

TEST(HandleBox, DoubleClickOnAFloatingHandleDocks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    tear_off(scene);
    // Far enough apart from the press that tore it off not to make a
    // double click with it.
    usleep(600 * 1000);
    // A single click neither moves nor docks it.
    scene.point_at(5, 20);
    xdotool("click 1");
    windowtest::run_idles();
    EXPECT_TRUE(windowtest::settles([&] { return !scene.hb()->in_drag; }));
    EXPECT_TRUE(scene.hb()->child_detached);
    // Two clicks 20 milliseconds apart are meant to count as a double click.
    xdotool("click --repeat 2 --delay 20 1");
    EXPECT_TRUE(windowtest::settles([&] { return !scene.hb()->child_detached; }));
    windowtest::run_idles();
    // Exactly one signal: docking is reported once, and neither the single click nor the double
    // one tore the child off again.
    EXPECT_EQ(scene.signals, std::vector<std::string>{"child-attached"});
    EXPECT_FALSE(scene.hb()->in_drag);
    EXPECT_TRUE(windowtest::settles([] { return !nox_pointer_is_grabbed(); }));
    EXPECT_TRUE(windowtest::settles(
        [&] { return !nox_window_is_viewable(scene.hb()->float_window); }));
  });
}

TEST(HandleBox, ClosingTheFloatWindowDocks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Scene scene;
    tear_off(scene);
    // What a window manager sends when the user closes the window.
    noxtest::Peer wm;
    Window xfloat = noxtest::xid(scene.hb()->float_window);
    // Zeroed first, so that the fields not set below hold nothing random.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xfloat;
    // The message that asks a window to close is of type WM_PROTOCOLS with WM_DELETE_WINDOW as its
    // first value. Atoms are shared by all clients of a server, so those made on this second
    // connection are the ones the toolkit knows.
    close.xclient.message_type = XInternAtom(wm.display(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(wm.display(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the toolkit under test.
    XSendEvent(wm.display(), xfloat, False, NoEventMask, &close);
    // Waits until the server has handled the request; without it the event could still sit in this
    // connection's buffer while the test waits for its effect.
    XSync(wm.display(), False);
    EXPECT_TRUE(windowtest::settles([&] { return !scene.hb()->child_detached; }));
    EXPECT_EQ(scene.signals, std::vector<std::string>{"child-attached"});
    EXPECT_FALSE(RUX_OBJECT_DESTROYED(scene.box));
    EXPECT_FALSE(RUX_OBJECT_DESTROYED(scene.window));
    // Has to stop the test when null, because the next check uses the window.
    ASSERT_NE(scene.hb()->float_window, nullptr);
    EXPECT_FALSE(nox_window_destroyed(scene.hb()->float_window)) << "hidden, not destroyed";
    EXPECT_TRUE(windowtest::settles([&] { return scene.child->allocation.width == 100; }));
  });
}

}  // namespace

namespace {

// The float window goes with the box, also while it shows the child.
TEST(HandleBox, DestroyedWhileFloating) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Held by pointer so that the scene can be destroyed in the middle of the test.
    auto scene = std::make_unique<Scene>();
    tear_off(*scene);
    // Fetched beforehand, since the box that knows the float window is gone after the reset.
    Window xfloat = noxtest::xid(scene->hb()->float_window);
    scene.reset();
    windowtest::run_idles();
    XWindowAttributes attributes;
    // Asking about a window that no longer exists raises an X error, which would end the process
    // by default. Inside the trap the call just returns 0, and that is the proof that the float
    // window is gone.
    nox_error_trap_push();
    EXPECT_EQ(XGetWindowAttributes(nox_display, xfloat, &attributes), 0);
    nox_error_trap_pop();
  });
}

}  // namespace
