// A top-level window's life apart from keys and placement: configure
// events, painting its background, the style record it draws with, the
// window-manager properties, the transient parent, modality, the end of
// its life, and the request to re-read the resource files with its
// forwarding to embedded windows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "window_test.h"

// Drives top-level windows through their public calls and through hand-built events, then checks
// the outcome in three places: the fields of the window structure, the properties and pixels the X
// server holds, and the messages a second X client receives. Each test starts its own toolkit
// inside ruxtest::in_child. Signal handlers report through file-level counters and lists, which
// the test bodies read after the emission has returned. Most checks depend on the steps before
// them, because a window has no X window, and so no properties or pixels, until it is realized.
RUX_TEST_X_SERVER();

namespace {

using namespace windowtest;

// Runs on through the whole test without a reset, so the expected values 0, 1 and 2 are totals
// since the handler was connected.
int allocations = 0;
void count_allocation(RuxWidget *, RuxAllocation *, ilvopointer) { allocations++; }

// Holds copies of the events, so that their fields can be examined after the emission is over.
std::vector<NoxEventExpose> exposures;
ilvoint note_expose(RuxWidget *, NoxEventExpose *event, ilvopointer) {
  // FALSE leaves the event unhandled, so recording it does not stop the window's normal treatment
  // of it.
  exposures.push_back(*event);
  return FALSE;
}

// Tells the toolkit of a size without resizing the X window, so a test can choose any size and
// gets the result synchronously. The window must be realized, since the event names its X window.
// Position stays at 0, 0, and the answer is whether the event was handled.
bool configure(RuxWindow *window, int width, int height) {
  NoxEvent event = {};
  event.configure.type = NOX_CONFIGURE;
  event.configure.window = as_widget(window)->window;
  event.configure.width = ilvoint16(width);
  event.configure.height = ilvoint16(height);
  return rux_widget_event(as_widget(window), &event);
}

// A check_resize from inside the configure handler (as an immediate-mode
// container below would run it) asks the window manager for nothing.
void grow_and_check(RuxWidget *leaf, RuxAllocation *, RuxWindow *window) {
  // Wants far more than the 140 by 90 being configured, so a check that took effect would have a
  // reason to request a larger window.
  reinterpret_cast<TestLeaf *>(leaf)->want = {400, 400};
  rux_container_check_resize(RUX_CONTAINER(window));
}

// The cases build on each other: a configure event is judged by the size the window already has
// and by whether a resize request is still outstanding in resize_count.
TEST(WindowEvents, ConfigureEvents) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow w = leaf_window(100, 50);
    // The border counts on both sides: 100 + 2 * 5 = 110 wide and 50 + 2 * 5 = 60 high.
    rux_container_set_border_width(RUX_CONTAINER(w.window), 5);
    rux_widget_show(as_widget(w.window));
    // Lets the work queued by showing the window finish before the handlers are connected;
    // otherwise its allocations and exposures would be counted too.
    run_idles();
    rux_signal_connect(RUX_OBJECT(w.window), "size_allocate", RUX_SIGNAL_FUNC(count_allocation),
                       nullptr);
    rux_signal_connect(RUX_OBJECT(w.window), "expose_event", RUX_SIGNAL_FUNC(note_expose),
                       nullptr);
    const RuxAllocation &size = as_widget(w.window)->allocation;
    ASSERT_EQ(size.width, 110);
    ASSERT_EQ(size.height, 60);

    // Only moved.
    EXPECT_FALSE(configure(w.window, 110, 60));
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(exposures.empty());

    // The size asked for was the size it had: redrawn all the same.
    w.window->resize_count = 1;
    // With one request outstanding, the same 110 by 60 counts as its answer: the window is
    // allocated once, resize_count falls from 1 to 0, and a single expose covers the whole window.
    EXPECT_FALSE(configure(w.window, 110, 60));
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(w.window->resize_count, 0);
    ASSERT_EQ(exposures.size(), 1u);
    EXPECT_TRUE(exposures[0].send_event);
    EXPECT_EQ(exposures[0].count, 0);
    EXPECT_EQ(exposures[0].area.x, 0);
    EXPECT_EQ(exposures[0].area.width, 110);
    EXPECT_EQ(exposures[0].area.height, 60);

    // Leaves the list empty, so that the next case can show that a real change of size brings no
    // expose made by the toolkit.
    exposures.clear();
    rux_signal_connect(RUX_OBJECT(w.leaf), "size_allocate", RUX_SIGNAL_FUNC(grow_and_check),
                       w.window);
    // The new size is allocated even though no request was outstanding. The leaf keeps its offset
    // of 5 and gets 140 - 10 = 130 by 90 - 10 = 80.
    EXPECT_FALSE(configure(w.window, 140, 90));
    EXPECT_EQ(allocations, 2);
    EXPECT_TRUE(exposures.empty());
    EXPECT_EQ(w.leaf->allocation.x, 5);
    EXPECT_EQ(w.leaf->allocation.y, 5);
    EXPECT_EQ(w.leaf->allocation.width, 130);
    EXPECT_EQ(w.leaf->allocation.height, 80);
    // A request to the window manager would have raised the count above 0.
    EXPECT_EQ(w.window->resize_count, 0) << "check_resize ran inside the handler";
    EXPECT_FALSE(w.window->handling_resize);
    // Disconnected before the next configure, which allocates the leaf again and would run the
    // handler once more.
    rux_signal_disconnect_by_func(RUX_OBJECT(w.leaf), RUX_SIGNAL_FUNC(grow_and_check), w.window);

    // A window narrower than its borders gives its child no room at all.
    EXPECT_FALSE(configure(w.window, 6, 6));
    // 6 - 2 * 5 is -4, which must be clamped to 0 rather than stored as a negative or wrapped
    // size.
    EXPECT_EQ(w.leaf->allocation.width, 0);
    EXPECT_EQ(w.leaf->allocation.height, 0);
    rux_widget_destroy(as_widget(w.window));
  });
}

// The pixel at (2, 2), in the window's border where the child does not
// cover it.
unsigned long border_pixel(RuxWindow *window) {
  // XGetImage is a round trip on the connection that did the drawing, so requests made earlier are
  // carried out before the pixel is read. The window must be viewable, or the server answers with
  // an error instead of an image.
  nox_flush();
  XImage *image = XGetImage(nox_display, xid(window), 2, 2, 1, 1, AllPlanes, ZPixmap);
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

// Paints with plain Xlib, so the toolkit does not know its background was overwritten and has no
// cause to repaint by itself. The 10 by 10 square includes the pixel that border_pixel reads.
void blacken_border(RuxWindow *window) {
  GC gc = XCreateGC(nox_display, xid(window), 0, nullptr);
  XSetForeground(nox_display, gc, BlackPixel(nox_display, DefaultScreen(nox_display)));
  XFillRectangle(nox_display, xid(window), gc, 0, 0, 10, 10);
  XFreeGC(nox_display, gc);
}

// Draw and expose are separate ways into the painting code, so both are tried with the flag off
// and on.
TEST(WindowEvents, BackgroundUnlessAppPaintable) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow w = leaf_window(40, 40);
    // A border of 8 keeps the child away from the sampled pixel at (2, 2).
    rux_container_set_border_width(RUX_CONTAINER(w.window), 8);
    rux_widget_show(as_widget(w.window));
    run_idles();
    unsigned long background = as_widget(w.window)->style->bg[RUX_STATE_NORMAL].pixel;
    unsigned long black = BlackPixel(nox_display, DefaultScreen(nox_display));
    // If the two colours were equal, a painted and an unpainted border could not be told apart.
    ASSERT_NE(background, black);
    ASSERT_EQ(border_pixel(w.window), background);

    NoxEvent expose = {};
    expose.expose.type = NOX_EXPOSE;
    expose.expose.window = as_widget(w.window)->window;
    expose.expose.area = {0, 0, 20, 20};
    for (bool paintable : {false, true}) {
      rux_widget_set_app_paintable(as_widget(w.window), paintable);
      blacken_border(w.window);
      rux_widget_draw(as_widget(w.window), nullptr);
      EXPECT_EQ(border_pixel(w.window), paintable ? black : background) << "draw " << paintable;
      // Blackened again, because the draw just before may have restored the background and the
      // expose would then pass without painting anything.
      blacken_border(w.window);
      rux_widget_event(as_widget(w.window), &expose);
      EXPECT_EQ(border_pixel(w.window), paintable ? black : background)
          << "expose " << paintable;
    }
    rux_widget_destroy(as_widget(w.window));
  });
}

// Title and class may both be set before the window exists on the server. Afterwards the title can
// still change, while the class is fixed at realization.
TEST(WindowEvents, TitleClassAndType) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit({"ruxtest"});
    LeafWindow plain = leaf_window(30, 30);
    rux_widget_show(as_widget(plain.window));
    // WM_CLASS holds two strings, the instance name and the class. Without explicit ones they come
    // from the program name given at start, the class with its first letter in upper case.
    EXPECT_NE(noxtest::xprop(xid(plain.window), "WM_CLASS").find("\"ruxtest\", \"Ruxtest\""),
              std::string::npos)
        << noxtest::xprop(xid(plain.window), "WM_CLASS");

    LeafWindow w = leaf_window(30, 30);
    rux_window_set_title(w.window, "First");
    rux_window_set_wmclass(w.window, "name", "Class");
    rux_widget_show(as_widget(w.window));
    EXPECT_NE(noxtest::xprop(xid(w.window), "WM_NAME").find("\"First\""), std::string::npos);
    EXPECT_NE(noxtest::xprop(xid(w.window), "WM_CLASS").find("\"name\", \"Class\""),
              std::string::npos);

    rux_window_set_title(w.window, "Second");
    EXPECT_NE(noxtest::xprop(xid(w.window), "WM_NAME").find("\"Second\""), std::string::npos);
    ruxtest::LogCapture log;
    rux_window_set_wmclass(w.window, "late", "Late");
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "shouldn't set wmclass after window is realized!"))
        << log.dump();
    // The late call still stores the new name in the structure after the warning; only the
    // property on the server keeps the old pair.
    EXPECT_STREQ(w.window->wmclass_name, "late");
    EXPECT_NE(noxtest::xprop(xid(w.window), "WM_CLASS").find("\"name\", \"Class\""),
              std::string::npos);

    LeafWindow popup = leaf_window(30, 30, RUX_WINDOW_POPUP);
    rux_widget_show(as_widget(popup.window));
    // Override redirect tells the server to map the window without asking the window manager.
    EXPECT_NE(noxtest::xwininfo(xid(popup.window), "").find("Override Redirect State: yes"),
              std::string::npos);

    for (LeafWindow x : {plain, w, popup}) rux_widget_destroy(as_widget(x.window));
  });
}

TEST(WindowEvents, Arguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_window_new(RUX_WINDOW_TOPLEVEL);
    // Name and value pairs up to the closing NULL. The type given here differs from the one passed
    // at creation, so the check below proves that the argument was applied.
    rux_widget_set(widget, "RuxWindow::title", "Args", "RuxWindow::type", RUX_WINDOW_DIALOG,
                   "RuxWindow::allow_shrink", TRUE, "RuxWindow::allow_grow", FALSE,
                   "RuxWindow::auto_shrink", TRUE, "RuxWindow::window_position",
                   RUX_WIN_POS_MOUSE, "RuxWindow::modal", TRUE, NULL);
    RuxWindow *window = as_window(widget);
    EXPECT_STREQ(window->title, "Args");
    EXPECT_EQ(window->type, RUX_WINDOW_DIALOG);
    EXPECT_TRUE(window->allow_shrink);
    EXPECT_FALSE(window->allow_grow);
    EXPECT_TRUE(window->auto_shrink);
    EXPECT_EQ(window->position, RUX_WIN_POS_MOUSE);
    EXPECT_TRUE(window->modal);

    // The caller fills in only the name; rux_widget_get looks the argument up by it and stores the
    // value in the same structure.
    RuxArg title = {};
    title.name = const_cast<ilvochar *>("RuxWindow::title");
    rux_widget_get(widget, &title);
    EXPECT_STREQ(RUX_VALUE_STRING(title), "Args");
    EXPECT_NE(RUX_VALUE_STRING(title), window->title) << "a copy";
    // The returned string belongs to the caller, so it is freed separately from the window's own
    // title.
    ilvo_free(RUX_VALUE_STRING(title));
    rux_widget_destroy(widget);
  });
}

// Returns what xprop prints: the parent's window id, or a text with "not found" when the property
// is absent.
std::string transient_for(RuxWindow *window) {
  return noxtest::xprop(xid(window), "WM_TRANSIENT_FOR");
}

TEST(WindowEvents, TransientParent) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow dialog = leaf_window(30, 30), main = leaf_window(60, 60);
    // Set before either exists on the server: the hint comes with them.
    rux_window_set_transient_for(dialog.window, main.window);
    rux_widget_show(as_widget(dialog.window));
    // The parent has no X window yet, so there is no id to put in the property. Realizing the
    // parent later has to fill it in.
    EXPECT_NE(transient_for(dialog.window).find("not found"), std::string::npos);
    rux_widget_show(as_widget(main.window));
    std::string parent = noxtest::hex(xid(main.window));
    EXPECT_NE(transient_for(dialog.window).find(parent), std::string::npos)
        << transient_for(dialog.window);

    // Unrealizing destroys the parent's X window, so the hint must go rather than name a dead id.
    // The transient relation itself survives and takes effect again at the next realization.
    rux_widget_unrealize(as_widget(main.window));
    EXPECT_NE(transient_for(dialog.window).find("not found"), std::string::npos);
    rux_widget_show(as_widget(main.window));
    rux_widget_map(as_widget(main.window));
    // The parent now has a new X window, so its id is read again before comparing.
    parent = noxtest::hex(xid(main.window));
    EXPECT_NE(transient_for(dialog.window).find(parent), std::string::npos);

    rux_window_set_transient_for(dialog.window, nullptr);
    EXPECT_EQ(dialog.window->transient_parent, nullptr);
    EXPECT_NE(transient_for(dialog.window).find("not found"), std::string::npos);

    rux_window_set_transient_for(dialog.window, main.window);
    EXPECT_NE(transient_for(dialog.window).find(parent), std::string::npos);
    // Destroying the parent must clear the dialog's pointer, which would otherwise dangle when the
    // dialog is destroyed next.
    rux_widget_destroy(as_widget(main.window));
    EXPECT_EQ(dialog.window->transient_parent, nullptr);
    rux_widget_destroy(as_widget(dialog.window));

    // A window that goes first leaves nothing connected to its parent.
    LeafWindow other = leaf_window(30, 30), owner = leaf_window(30, 30);
    rux_window_set_transient_for(other.window, owner.window);
    rux_widget_destroy(as_widget(other.window));
    // Realizing and destroying the owner would run any handler still tied to the window that is
    // already gone.
    rux_widget_show(as_widget(owner.window));
    rux_widget_destroy(as_widget(owner.window));
  });
}

// The geometry widget is not referenced: either it or the window may go
// first.
TEST(WindowEvents, GeometryWidgetMayGoFirstOrLast) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxGeometry geometry = {};
    for (bool widget_first : {true, false}) {
      RuxWidget *outside = showtest::new_leaf(nullptr, 0, 0, 10, 10);
      // Taking a reference and then sinking the floating one leaves the test as sole owner, so
      // destroying the widget does not free it until the unref at the end of the round.
      rux_widget_ref(outside);
      rux_object_sink(RUX_OBJECT(outside));
      LeafWindow w = leaf_window(30, 30);
      rux_window_set_geometry_hints(w.window, outside, &geometry, NOX_HINT_MIN_SIZE);
      if (widget_first) {
        rux_widget_destroy(outside);
        // Showing works out the window's size hints after the geometry widget is gone, so a
        // pointer kept to it would be used here.
        rux_widget_show(as_widget(w.window));
        rux_widget_destroy(as_widget(w.window));
      } else {
        rux_widget_destroy(as_widget(w.window));
        rux_widget_destroy(outside);
      }
      rux_widget_unref(outside);
    }
  });
}

// A rejected call must log the failed condition and leave the window as it was. The table holds
// the condition's exact text, which is why both "window != NULL" and "window != 0" occur.
TEST(WindowEvents, Preconditions) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *leaf = showtest::new_leaf(nullptr, 0, 0, 10, 10);
    RuxWindow *not_window = as_window(leaf);
    RuxWindow *window = as_window(rux_window_new(RUX_WINDOW_TOPLEVEL));
    // An adjustment is a toolkit object but no widget, so it gets past a null check and fails only
    // the type check.
    auto *object = static_cast<RuxObject *>(rux_type_new(rux_adjustment_get_type()));
    struct Case {
      const char *failed;
      std::function<void()> call;
    } cases[] = {
        {"window != NULL", [] { rux_window_set_title(nullptr, "x"); }},
        {"RUX_IS_WINDOW (window)", [&] { rux_window_set_title(not_window, "x"); }},
        {"RUX_IS_WINDOW (window)", [&] { rux_window_set_focus(not_window, nullptr); }},
        {"window != 0", [] { rux_window_set_transient_for(nullptr, nullptr); }},
        {"window != NULL", [] { rux_window_set_default_size(nullptr, 1, 1); }},
        {"window != NULL", [] { rux_window_set_geometry_hints(nullptr, nullptr, nullptr,
                                                              NoxWindowHints(0)); }},
        {"accel_group != NULL", [&] { rux_window_add_accel_group(window, nullptr); }},
        {"requisition != NULL", [&] { rux_window_set_hints(window, nullptr); }},
        {"RUX_IS_WIDGET (focus)",
         [&] { rux_window_set_focus(window, reinterpret_cast<RuxWidget *>(object)); }},
    };
    for (const Case &c : cases) {
      // A fresh capture for each case, so that an earlier message with the same text cannot
      // satisfy a later one.
      ruxtest::LogCapture log;
      c.call();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + c.failed + "' failed"))
          << c.failed << "\n" << log.dump();
    }
    EXPECT_EQ(window->focus_widget, nullptr);
    rux_widget_destroy(as_widget(window));
    showtest::discard(leaf);
    // A new object starts with a floating reference; sinking it with no other owner frees it.
    rux_object_sink(object);
  });
}

// The grab needs both conditions, modal and visible, and changing either one must take or release
// it at once. Destroying the visible modal window has to release it too.
TEST(WindowEvents, ModalWindowHoldsAGrabWhileVisible) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    LeafWindow w = leaf_window(30, 30);
    RuxWidget *widget = as_widget(w.window);
    rux_window_set_modal(w.window, TRUE);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    rux_widget_show(widget);
    EXPECT_EQ(rux_grab_get_current(), widget);
    rux_widget_hide(widget);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    rux_widget_show(widget);
    EXPECT_EQ(rux_grab_get_current(), widget);
    rux_window_set_modal(w.window, FALSE);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
    rux_window_set_modal(w.window, TRUE);
    EXPECT_EQ(rux_grab_get_current(), widget);
    rux_widget_destroy(widget);
    EXPECT_EQ(rux_grab_get_current(), nullptr);
  });
}

bool finalized = false;
void note_finalized(ilvopointer) { finalized = true; }

// Destroying and freeing are separate steps: the window leaves the top-level list at once, but it
// is finalized only when the last reference goes. Without an extra reference both happen within
// the destroy call.
TEST(WindowEvents, DestroyingEndsTheWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    for (bool held : {false, true}) {
      finalized = false;
      RuxWidget *widget = rux_window_new(RUX_WINDOW_TOPLEVEL);
      EXPECT_FALSE(RUX_OBJECT_FLOATING(widget)) << "owned by the top-level list";
      EXPECT_NE(ilvo_list_find(rux_container_get_toplevels(), widget), nullptr);
      rux_object_weakref(RUX_OBJECT(widget), note_finalized, nullptr);
      if (held) rux_widget_ref(widget);
      rux_widget_destroy(widget);
      EXPECT_EQ(ilvo_list_find(rux_container_get_toplevels(), widget), nullptr);
      EXPECT_EQ(finalized, !held);
      if (held) rux_widget_unref(widget);
      EXPECT_TRUE(finalized);
    }
  });
}

// A window on a colour map of its own draws with the style record made for
// that map, and holds its one reference on that record rather than on the
// one it was given.
TEST(WindowEvents, AWindowWithItsOwnColormapTakesTheStyleRecordMadeForIt) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxColormap *colormap = nox_colormap_new(nox_visual_get_system(), FALSE);
    // Stays realized through both rounds, so the shared style remains in use and its reference
    // count can serve as a baseline.
    RuxWidget *first = rux_window_new(RUX_WINDOW_TOPLEVEL);
    rux_widget_show(first);
    RuxStyle *shared = first->style;
    ilvoint32 shared_refs = shared->ref_count;
    // The second round meets whatever the first left behind, such as a style record kept for the
    // same colour map.
    for (int round = 0; round < 2; round++) {
      SCOPED_TRACE(round);
      RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
      // Must come before the window is shown, because realizing it creates the X window with this
      // map and attaches the style to it.
      rux_widget_set_colormap(window, colormap);
      rux_widget_show(window);
      ASSERT_TRUE(RUX_WIDGET_REALIZED(window));
      EXPECT_NE(window->style, shared);
      EXPECT_EQ(window->style->colormap, colormap);
      rux_widget_destroy(window);
    }
    EXPECT_EQ(first->style, shared);
    // Each window took a reference on the shared style at creation; an unchanged count shows that
    // it was given back on the switch to the other record.
    EXPECT_EQ(shared->ref_count, shared_refs);
    rux_widget_destroy(first);
    nox_colormap_unref(colormap);
  });
}

// The client messages of one type that the peer's window received.
int messages_to(noxtest::Peer &peer, Window xwindow, Atom type) {
  // The sync brings in what the server has already sent, and False keeps it in the queue. The loop
  // then removes every client message for that window, so each call counts only those since the
  // last one.
  XSync(peer.display(), False);
  int n = 0;
  XEvent event;
  while (XCheckTypedWindowEvent(peer.display(), xwindow, ClientMessage, &event))
    if (event.xclient.message_type == type) n++;
  return n;
}

void send_read_rcfiles(noxtest::Peer &peer, RuxWindow *window, int format) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid(window);
  event.xclient.message_type = XInternAtom(peer.display(), "_RUX_READ_RCFILES", False);
  event.xclient.format = format;
  // With no event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  XSendEvent(peer.display(), xid(window), False, NoEventMask, &event);
  XSync(peer.display(), False);
}

int styles_set = 0;
void count_style_set(RuxWidget *, RuxStyle *, ilvopointer) { styles_set++; }

void write_rc(const std::string &file, const char *colour, time_t mtime) {
  // The stream is a temporary, closed at the end of this statement. Were it still open at the
  // utime call, its later flush would replace the modification time set there.
  std::ofstream(file) << "style \"test\" { bg[NORMAL] = \"" << colour
                      << "\" }\nwidget_class \"*\" style \"test\"\n";
  // An explicit time makes the second version differ from the first even when both are written
  // within the same second.
  struct utimbuf times = {mtime, mtime};
  utime(file.c_str(), &times);
}

// Any program may ask; the window forwards the request once to each
// embedded window and restyles only when a file changed.
TEST(WindowEvents, ReadRcFilesRequest) {
  ruxtest::in_child([] {
    std::string rc = "/tmp/ruxtest-window-rc-" + std::to_string(getpid());
    write_rc(rc, "#ff0000", 1000000);
    // Set before the toolkit starts, so that this file is among those it reads at the start.
    setenv("RUX_RC_FILES", rc.c_str(), 1);
    ruxtest::start_toolkit();
    noxtest::Peer peer;
    Window first = peer.window(0, 0, 10, 10), second = peer.window(0, 0, 10, 10);
    // An embedded program may end without telling the host.
    Window gone = peer.window(0, 0, 10, 10);
    XDestroyWindow(peer.display(), gone);
    XSync(peer.display(), False);
    Atom type = XInternAtom(peer.display(), "_RUX_READ_RCFILES", False);

    LeafWindow w = leaf_window(30, 30);
    rux_widget_show(as_widget(w.window));
    run_idles();
    // The dead id goes in between the two live ones. With the newest first, a walk along the list
    // meets it before reaching the first window, so an X error there must not end the forwarding.
    rux_window_add_embedded_xid(w.window, ilvouint32(first));
    rux_window_add_embedded_xid(w.window, ilvouint32(gone));
    rux_window_add_embedded_xid(w.window, ilvouint32(second));
    // This id was never added; removing it must leave the other three in place.
    rux_window_remove_embedded_xid(w.window, 0x1234);
    auto *embedded =
        static_cast<IlvoList *>(rux_object_get_data(RUX_OBJECT(w.window), "rux-embedded"));
    ASSERT_EQ(ilvo_list_length(embedded), 3u);
    EXPECT_EQ(ILVO_POINTER_TO_UINT(embedded->data), second) << "newest first";
    rux_signal_connect(RUX_OBJECT(w.leaf), "style_set", RUX_SIGNAL_FUNC(count_style_set),
                       nullptr);

    send_read_rcfiles(peer, w.window, 8);
    run_idles();
    EXPECT_EQ(messages_to(peer, first, type), 0) << "not the request's format";

    send_read_rcfiles(peer, w.window, 32);
    // Polls, because the request travels through the server to the toolkit and the forwarded copy
    // back to the peer. A single call has to find exactly one message.
    EXPECT_TRUE(settles([&] { return messages_to(peer, first, type) == 1; }));
    EXPECT_EQ(messages_to(peer, second, type), 1);
    EXPECT_EQ(styles_set, 0) << "no file changed";

    write_rc(rc, "#00ff00", 2000000);
    send_read_rcfiles(peer, w.window, 32);
    EXPECT_TRUE(settles([&] { return styles_set > 0; }));
    // Again one and not two, since the earlier count took the first message out of the queue.
    EXPECT_EQ(messages_to(peer, first, type), 1);

    rux_window_remove_embedded_xid(w.window, ilvouint32(first));
    rux_window_remove_embedded_xid(w.window, ilvouint32(gone));
    rux_window_remove_embedded_xid(w.window, ilvouint32(second));
    // Removing the last id also drops the object data, rather than leaving a pointer to a freed
    // list.
    EXPECT_EQ(rux_object_get_data(RUX_OBJECT(w.window), "rux-embedded"), nullptr);
    rux_widget_destroy(as_widget(w.window));
    unlink(rc.c_str());
  });
}

}  // namespace
