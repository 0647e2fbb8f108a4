// Operations on existing windows: mapping, geometry with the stored
// values and the resize count, reparenting, size and Motif hints, the
// other window-manager properties, colour-map windows, filters, pointer
// queries, child shapes and static gravity.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdint>
#include <vector>

#include "support/logcapture.h"
#include "test_window_peers.h"

// Tests how window calls change both the library's own records and the state held by the X server.
// Test bodies are handed to in_child and call start_layer before they make windows. Expectations
// then compare up to three views: what the nox_window calls answer, the private record reached
// through priv, and what the server reports through attributes_of or plain Xlib reads. Where
// another client is needed, a Peer with its own display connection supplies windows the library
// did not make. The helpers between the tests turn server properties, filter lists and shapes into
// vectors, so that a single comparison covers content and order.
RUX_TEST_X_SERVER();

// Shapes compare and print as their rectangles.
inline bool operator==(const XRectangle &a, const XRectangle &b) {
  // This operator and PrintTo stay in the global namespace, where XRectangle lives, because
  // std::vector's comparison and the test printer find them by argument-dependent lookup. Inside
  // the unnamed namespace below they would not be found that way.
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Used when a comparison of rectangle lists fails; {10, 15, 35, 10} prints as {10,15 35x10},
// position first and then size.
inline void PrintTo(const XRectangle &r, std::ostream *os) {
  *os << "{" << r.x << "," << r.y << " " << r.width << "x" << r.height << "}";
}

using namespace noxtest;

namespace {

// Visible and viewable are separate answers: visible follows the window's own shown state, while
// viewable also needs its ancestors to be mapped. That is why the child is visible before its
// parent is shown and viewable only afterwards.
TEST(WindowOps, ShowHideAndWithdraw) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD);
    nox_window_show(child);
    EXPECT_TRUE(nox_window_is_visible(child));
    EXPECT_FALSE(nox_window_is_viewable(child));
    nox_window_show(top);
    EXPECT_TRUE(nox_window_is_viewable(child));
    EXPECT_EQ(attributes_of(xid(child)).map_state, IsViewable);
    nox_window_hide(top);
    EXPECT_FALSE(nox_window_is_visible(top));
    EXPECT_FALSE(nox_window_is_viewable(child));
    EXPECT_EQ(attributes_of(xid(top)).map_state, IsUnmapped);

    // Withdrawing unmaps the window on the server but leaves the record's visible state as it was,
    // unlike the hide above, which clears it. Code that needs the real map state after a withdraw
    // cannot rely on nox_window_is_visible.
    nox_window_show(top);
    nox_window_withdraw(top);
    EXPECT_TRUE(nox_window_is_visible(top));
    EXPECT_EQ(attributes_of(xid(top)).map_state, IsUnmapped);
  });
}

// The stored geometry follows two rules. A child's record changes along with the request, whereas
// a top level's record keeps the old values although the server has already moved and resized the
// window.
TEST(WindowOps, ChildStoresItsGeometryAtOnceOthersWait) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 50, 40);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD, 0, 0, 10, 10);
    for (NoxWindow *window : {top, child}) {
      nox_window_move(window, 7, 8);
      // X refuses a window with a zero side, so a requested width of 0 is raised to 1 before it is
      // sent; the height of 25 passes unchanged.
      nox_window_resize(window, 0, 25);
      XWindowAttributes attributes = attributes_of(xid(window));
      EXPECT_EQ(attributes.x, 7);
      EXPECT_EQ(attributes.width, 1);
      EXPECT_EQ(attributes.height, 25);
    }
    // These getters answer from the record, so the child reports 7,8 and 1 x 25, with the raised
    // width stored rather than the requested 0.
    ilvoint x, y, width, height;
    nox_window_get_position(child, &x, &y);
    nox_window_get_size(child, &width, &height);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 25);
    // The top level still reports the 0 and 50 it was made with, although the loop above saw 7 and
    // 1 on the server.
    nox_window_get_position(top, &x, &y);
    nox_window_get_size(top, &width, &height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(width, 50);

    // The lower limit of 1 covers negative sizes and the combined call too: a height of -4 becomes
    // 1 both on the server and in the record.
    nox_window_move_resize(child, 1, 2, 3, -4);
    nox_window_get_geometry(child, &x, &y, &width, &height, nullptr);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(priv(child)->height, 1);
  });
}

// resize_count counts the resizes sent for a top level whose confirmation has not been handled
// yet. A request equal to the stored size may be dropped only while that count is 0.
TEST(WindowOps, ResizeToTheStoredSizeWaitsForTheConfirmation) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 50, 40);
    // Nothing is pending and the size matches the record, so no request is counted.
    nox_window_resize(top, 50, 40);
    EXPECT_EQ(priv(top)->resize_count, 0);
    // The width differs from the stored 50, so the request goes out and the count rises to 1. The
    // record stays at 50 x 40.
    nox_window_resize(top, 60, 40);
    EXPECT_EQ(priv(top)->resize_count, 1);
    // The stored size is still 50 x 40 and a resize to it is pending
    // confirmation, so it is asked for again.
    nox_window_resize(top, 50, 40);
    EXPECT_EQ(priv(top)->resize_count, 2);
    EXPECT_EQ(attributes_of(xid(top)).width, 50);
  });
}

// A move-resize leaves a top level's stored size stale too, so going back
// to the stored size right after it still reaches the server.
TEST(WindowOps, ResizeBackAfterAMoveResizeIsSent) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 50, 40);
    // The record still says 50 x 40 while the server has 80 x 70. Comparing the next request with
    // the record alone would drop it and leave the window at the larger size.
    nox_window_move_resize(top, 5, 5, 80, 70);
    nox_window_resize(top, 50, 40);
    XWindowAttributes attributes = attributes_of(xid(top));
    EXPECT_EQ(attributes.width, 50);
    EXPECT_EQ(attributes.height, 40);
  });
}

// With static gravity the server keeps the children in place on the screen when their parent's
// origin moves, so their parent-relative positions change without a request for them. The stored
// positions have to be shifted by the same amount or they would go stale.
TEST(WindowOps, MoveResizeWithStaticGravityShiftsTheChildren) {
  in_child([] {
    start_layer(display());
    NoxWindow *parent = make_window(nullptr, NOX_WINDOW_CHILD, 10, 10, 100, 100);
    NoxWindow *child = make_window(parent, NOX_WINDOW_CHILD, 20, 30, 10, 10);
    // Turning it on sets two attributes: the children's window gravity and the parent's own bit
    // gravity, which governs the pixels kept on a resize.
    ASSERT_TRUE(nox_window_set_static_gravities(parent, TRUE));
    EXPECT_EQ(attributes_of(xid(child)).win_gravity, StaticGravity);
    EXPECT_EQ(attributes_of(xid(parent)).bit_gravity, StaticGravity);
    // The parent's origin goes from 10,10 to 0,5, a shift of -10,-5. The child at 20,30 therefore
    // becomes 30,35, and its place on the root stays 30,40.
    nox_window_move_resize(parent, 0, 5, 120, 120);
    ilvoint x, y;
    nox_window_get_position(child, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 35);
    // The server agrees: the child stayed where it was on the screen.
    nox_window_get_geometry(child, &x, &y, nullptr, nullptr, nullptr);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 35);

    // A window reparented into it takes its gravity; leaving for a parent
    // without it loses it again.
    NoxWindow *moved = make_window(nullptr, NOX_WINDOW_CHILD);
    nox_window_reparent(moved, parent, 0, 0);
    EXPECT_EQ(attributes_of(xid(moved)).win_gravity, StaticGravity);
    nox_window_reparent(moved, nullptr, 0, 0);
    EXPECT_EQ(attributes_of(xid(moved)).win_gravity, NorthWestGravity);

    // Switching it off restores the defaults of a new window: NorthWestGravity for the child and
    // ForgetGravity for the parent's contents.
    ASSERT_TRUE(nox_window_set_static_gravities(parent, FALSE));
    EXPECT_EQ(attributes_of(xid(child)).win_gravity, NorthWestGravity);
    EXPECT_EQ(attributes_of(xid(parent)).bit_gravity, ForgetGravity);
    // Asking to turn off what was never on counts as success, so callers need not check the state
    // first.
    NoxWindow *plain = make_window(nullptr, NOX_WINDOW_CHILD);
    EXPECT_TRUE(nox_window_set_static_gravities(plain, FALSE));
  });
}

TEST(WindowOps, ReparentMovesTheRecordBetweenChildLists) {
  in_child([] {
    start_layer(display());
    NoxWindow *a = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *b = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(a, NOX_WINDOW_CHILD);
    // A reparent has to change three things together: the child's parent link, the child lists of
    // both the old and the new parent, and the tree on the server. The checks below take them in
    // that order.
    nox_window_reparent(child, b, 4, 5);
    EXPECT_EQ(nox_window_get_parent(child), b);
    EXPECT_EQ(ilvo_list_find(priv(a)->children, child), nullptr);
    EXPECT_NE(ilvo_list_find(priv(b)->children, child), nullptr);
    EXPECT_EQ(x_parent(nox_display, xid(child)), xid(b));
    EXPECT_EQ(attributes_of(xid(child)).x, 4);

    // The caller owns the returned list and frees its links; the windows it points to are not
    // released by that.
    IlvoList *children = nox_window_get_children(b);
    EXPECT_EQ(ilvo_list_length(children), 1u);
    EXPECT_EQ(children->data, child);
    ilvo_list_free(children);
    EXPECT_EQ(nox_window_get_toplevel(child), b);

    // The toplevels in the order they were made.
    IlvoList *toplevels = nox_window_get_toplevels();
    ASSERT_EQ(ilvo_list_length(toplevels), 2u);
    EXPECT_EQ(toplevels->data, a);
    EXPECT_EQ(toplevels->next->data, b);
    ilvo_list_free(toplevels);
  });
}

TEST(WindowOps, ClearAreaWithExposuresReportsTheArea) {
  in_child([] {
    start_layer(display());
    NoxWindow *window =
        make_window(nullptr, NOX_WINDOW_CHILD, 0, 0, 50, 50, NOX_EXPOSURE_MASK);
    nox_window_show(window);
    nox_flush();
    XEvent event;
    // Showing the window can itself queue Expose events. They are drained here, since a leftover
    // one would fail the check after the plain clear or be mistaken for the reported area.
    while (XCheckTypedWindowEvent(nox_display, xid(window), Expose, &event)) {
    }
    // The plain clear repaints the background silently; only the _e variant asks the server to
    // report the cleared area, even though both windows select exposure events.
    nox_window_clear_area(window, 0, 0, 10, 10);
    nox_flush();
    EXPECT_FALSE(XCheckTypedWindowEvent(nox_display, xid(window), Expose, &event));
    nox_window_clear_area_e(window, 2, 3, 10, 11);
    nox_flush();
    ASSERT_TRUE(XCheckTypedWindowEvent(nox_display, xid(window), Expose, &event));
    EXPECT_EQ(event.xexpose.x, 2);
    EXPECT_EQ(event.xexpose.y, 3);
    EXPECT_EQ(event.xexpose.width, 10);
    EXPECT_EQ(event.xexpose.height, 11);
  });
}

TEST(WindowOps, CopyAreaCopiesPixelsWithinAndBetweenWindows) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TEMP, 0, 0, 60, 60);
    NoxWindow *other = make_window(nullptr, NOX_WINDOW_TEMP, 100, 0, 60, 60);
    // XGetImage fails on a window that is not viewable, so both windows are shown before their
    // pixels are read back.
    nox_window_show(window);
    nox_window_show(other);
    NoxGC *gc = nox_gc_new(window);
    GC xgc = nox_gc_private(gc)->xgc;
    XSetForeground(nox_display, xgc, 0xff0000);
    XFillRectangle(nox_display, xid(window), xgc, 0, 0, 10, 10);
    // A null source means the destination window itself. The red square at 0..9 lands at x 20..29
    // and y 30..39, so 25,35 is red and 31,35 lies just outside.
    nox_window_copy_area(window, gc, 20, 30, nullptr, 0, 0, 10, 10);
    // Copying from 5,5 takes in only the lower right quarter of the red square. Source pixels 5..9
    // land on 40..44, which makes 44,44 the last red pixel and 45,45 background.
    nox_window_copy_area(other, gc, 40, 40, window, 5, 5, 10, 10);
    auto pixel = [](NoxWindow *w, int x, int y) {
      XImage *image = XGetImage(nox_display, xid(w), x, y, 1, 1, AllPlanes, ZPixmap);
      unsigned long value = XGetPixel(image, 0, 0);
      XDestroyImage(image);
      return value;
    };
    EXPECT_EQ(pixel(window, 25, 35), 0xff0000u);
    EXPECT_EQ(pixel(window, 31, 35), 0u);
    EXPECT_EQ(pixel(other, 44, 44), 0xff0000u);
    EXPECT_EQ(pixel(other, 45, 45), 0u);

    ruxtest::LogCapture log;
    // A null graphics context is rejected with a logged critical message instead of reaching Xlib.
    nox_window_copy_area(window, nullptr, 0, 0, nullptr, 0, 0, 1, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "gc != NULL")) << log.dump();
    nox_window_destroy(other);
    // The source has been destroyed by now. No pixels are checked; the call and the flush after it
    // just have to complete.
    nox_window_copy_area(window, gc, 0, 0, other, 0, 0, 1, 1);
    nox_flush();
    nox_gc_unref(gc);
  });
}

TEST(WindowOps, RaiseAndLowerChangeTheStackingOrder) {
  in_child([] {
    start_layer(display());
    NoxWindow *parent = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *a = make_window(parent, NOX_WINDOW_CHILD);
    NoxWindow *b = make_window(parent, NOX_WINDOW_CHILD);
    // The child list runs from the top of the stack down, so its first entry is the topmost child.
    // The parent must have at least one child, as an empty list would be a null pointer here.
    auto topmost = [&] {
      IlvoList *children = nox_window_get_children(parent);
      auto *first = static_cast<NoxWindow *>(children->data);
      ilvo_list_free(children);
      return first;
    };
    // A new child starts on top of its older siblings, so b leads until a is raised.
    EXPECT_EQ(topmost(), b);
    nox_window_raise(a);
    EXPECT_EQ(topmost(), a);
    nox_window_lower(a);
    EXPECT_EQ(topmost(), b);
  });
}

// ---------------------------------------------------------------------------
// Size hints

XSizeHints normal_hints(NoxWindow *window) {
  // The result of the read is ignored. Starting from zeros means that a window without the
  // property yields flags of 0 rather than stray values.
  XSizeHints hints{};
  long supplied;
  XGetWMNormalHints(nox_display, xid(window), &hints, &supplied);
  return hints;
}

TEST(WindowHints, PositionAndSizeLimits) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 50, 40);
    // Limits are passed but no bit selects them, so they are not advertised and only PSize is set.
    nox_window_set_hints(window, 5, 6, 10, 11, 200, 201, 0);
    EXPECT_EQ(normal_hints(window).flags, PSize);
    // The new flags replace the old set rather than adding to it: PSize is gone once the position
    // and limit bits are given.
    nox_window_set_hints(window, 5, 6, 10, 11, 200, 201,
                         NOX_HINT_POS | NOX_HINT_MIN_SIZE | NOX_HINT_MAX_SIZE);
    XSizeHints hints = normal_hints(window);
    EXPECT_EQ(hints.flags, PPosition | PMinSize | PMaxSize);
    EXPECT_EQ(hints.x, 5);
    EXPECT_EQ(hints.y, 6);
    EXPECT_EQ(hints.min_width, 10);
    EXPECT_EQ(hints.max_height, 201);
  });
}

TEST(WindowHints, GeometryHintsWithAspectFractions) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // The maximum of 0 and -3 is deliberately out of range. Both are raised to 1 below, while the
    // minimum and base values pass through unchanged.
    NoxGeometry geometry{};
    geometry.min_width = 10;
    geometry.min_height = 20;
    geometry.max_width = 0;
    geometry.max_height = -3;
    geometry.base_width = 4;
    geometry.base_height = 5;
    geometry.width_inc = 6;
    geometry.height_inc = 7;
    geometry.min_aspect = 0.5;
    geometry.max_aspect = 2.0;
    nox_window_set_geometry_hints(
        window, &geometry,
        NoxWindowHints(NOX_HINT_POS | NOX_HINT_MIN_SIZE | NOX_HINT_MAX_SIZE | NOX_HINT_BASE_SIZE |
                       NOX_HINT_ASPECT | NOX_HINT_RESIZE_INC));
    XSizeHints hints = normal_hints(window);
    EXPECT_EQ(hints.flags, PPosition | PMinSize | PMaxSize | PBaseSize | PAspect | PResizeInc);
    EXPECT_EQ(hints.min_width, 10);
    EXPECT_EQ(hints.min_height, 20);
    EXPECT_EQ(hints.max_width, 1);
    EXPECT_EQ(hints.max_height, 1);
    EXPECT_EQ(hints.base_width, 4);
    EXPECT_EQ(hints.height_inc, 7);
    // An aspect ratio travels as a fraction whose larger term is the greatest 32-bit integer,
    // 2147483647. For 0.5 the smaller term is 2147483647 * 0.5, cut down to 1073741823, over the
    // full value; for 2.0 the two terms change places.
    EXPECT_EQ(hints.min_aspect.x, 1073741823);
    EXPECT_EQ(hints.min_aspect.y, 2147483647);
    EXPECT_EQ(hints.max_aspect.x, 2147483647);
    EXPECT_EQ(hints.max_aspect.y, 1073741823);

    // No bit, no request: the hints stay.
    nox_window_set_geometry_hints(window, &geometry, NoxWindowHints(0));
    EXPECT_EQ(normal_hints(window).min_width, 10);
  });
}

// ---------------------------------------------------------------------------
// Motif hints

std::vector<long> motif_hints(Display *display, Window xwindow, int *format = nullptr) {
  // Reads up to ten items, twice the five that the library writes, so surplus items left behind
  // would show up in the result. A missing property or one of another format gives an empty
  // vector, and the optional format output tells those cases apart.
  Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False), type;
  int actual_format;
  unsigned long nitems, after;
  unsigned char *data = nullptr;
  XGetWindowProperty(display, xwindow, atom, 0, 10, False, AnyPropertyType, &type,
                     &actual_format, &nitems, &after, &data);
  // Xlib hands back format-32 data as an array of longs, even where a long has 64 bits, so the
  // cast is valid for that format alone.
  std::vector<long> items;
  if (actual_format == 32)
    items.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + nitems);
  if (data) XFree(data);
  if (format) *format = actual_format;
  return items;
}

void write_motif_hints(Window xwindow, int format, const std::vector<long> &items) {
  Atom atom = XInternAtom(nox_display, "_MOTIF_WM_HINTS", False);
  // Xlib takes format-32 items as longs, format-16 ones as shorts.
  std::vector<unsigned char> bytes(items.begin(), items.end());
  // Both narrowed copies are made whatever the format is, and the pointer below picks the matching
  // one. They are locals of the function so that the data outlives the XChangeProperty call, whose
  // last argument counts items, not bytes.
  std::vector<short> shorts(items.begin(), items.end());
  const unsigned char *data = bytes.data();
  if (format == 32) data = reinterpret_cast<const unsigned char *>(items.data());
  if (format == 16) data = reinterpret_cast<const unsigned char *>(shorts.data());
  XChangeProperty(nox_display, xwindow, atom, atom, format, PropModeReplace, data,
                  int(items.size()));
}

TEST(MotifHints, DecorationsAndFunctionsReplaceTheirItemAndKeepTheRest) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // The five items are flags, functions, decorations, input mode and status. Move and close give
    // 4 + 32 = 36, and flag 1 says that the functions item is valid.
    nox_window_set_functions(window, NoxWMFunction(NOX_FUNC_MOVE | NOX_FUNC_CLOSE));
    EXPECT_EQ(motif_hints(nox_display, xid(window)), (std::vector<long>{1, 36, 0, 0, 0}));
    // Adding decorations sets flag 2 beside flag 1, making 3, and leaves the 36 alone. All and
    // title combine to 1 + 8 = 9.
    nox_window_set_decorations(window, NoxWMDecoration(NOX_DECOR_ALL | NOX_DECOR_TITLE));
    EXPECT_EQ(motif_hints(nox_display, xid(window)), (std::vector<long>{3, 36, 9, 0, 0}));
    // The item is overwritten, not merged: 9 becomes 2, with no bits left from the earlier call.
    nox_window_set_decorations(window, NOX_DECOR_BORDER);
    EXPECT_EQ(motif_hints(nox_display, xid(window)), (std::vector<long>{3, 36, 2, 0, 0}));
    std::string props = xprop(xid(window), "_MOTIF_WM_HINTS");
    EXPECT_NE(props.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x2, 0x0, 0x0"),
              std::string::npos)
        << props;
  });
}

// The setter reads the present property before it writes, and another client may have left it
// short, long or in a different format. Whatever was there, the result must be five items of
// format 32.
TEST(MotifHints, ShortOrMalformedHintsOfAnotherClientAreReadSafely) {
  in_child([] {
    start_layer(display());
    struct Case {
      int format;
      std::vector<long> theirs;
      std::vector<long> after_decorations;
    };
    const Case cases[] = {
        // Two items: the missing input mode and status read as 0.
        {32, {1, 4}, {3, 4, 8, 0, 0}},
        {32, {0}, {2, 0, 8, 0, 0}},
        {32, {}, {2, 0, 8, 0, 0}},
        // Longer than five: the extra items are not read.
        {32, {1, 2, 3, 4, 5, 6, 7}, {3, 2, 8, 4, 5}},
        // Another format is no Motif hints at all.
        {8, {1, 2, 3, 4, 5}, {2, 0, 8, 0, 0}},
        {16, {1, 2, 3}, {2, 0, 8, 0, 0}},
    };
    for (const Case &c : cases) {
      NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
      // The foreign value is written straight through Xlib, after the window is made and before
      // the setter has to read it.
      write_motif_hints(xid(window), c.format, c.theirs);
      // Title decoration is 8 and turns on flag 2. For the stored {1, 4} this gives flags 1 + 2 =
      // 3, keeps the functions item 4, and fills the rest with zeros.
      nox_window_set_decorations(window, NOX_DECOR_TITLE);
      int format = 0;
      EXPECT_EQ(motif_hints(nox_display, xid(window), &format), c.after_decorations)
          << "format " << c.format << ", " << c.theirs.size() << " items";
      EXPECT_EQ(format, 32);
    }
  });
}

// ---------------------------------------------------------------------------
// Other window-manager properties

TEST(WindowProperties, TitleRoleAndIconName) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_set_title(window, "A title");
    nox_window_set_role(window, "browser");
    nox_window_set_icon_name(window, "icon");
    std::string props = xprop(xid(window), "");
    EXPECT_NE(props.find("WM_NAME(STRING) = \"A title\""), std::string::npos) << props;
    EXPECT_NE(props.find("WM_ICON_NAME(STRING) = \"icon\""), std::string::npos) << props;
    EXPECT_NE(props.find("WM_WINDOW_ROLE(STRING) = \"browser\""), std::string::npos) << props;
    // A null role deletes the property instead of storing an empty string, and xprop then reports
    // it as not found.
    nox_window_set_role(window, nullptr);
    props = xprop(xid(window), "WM_WINDOW_ROLE");
    EXPECT_NE(props.find("not found"), std::string::npos) << props;
  });
}

TEST(WindowProperties, TransientForGroupAndIcon) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *owner = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *icon = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // The stored hint holds the owner's X window id, so it is compared with xid(owner) and not
    // with the library's window pointer.
    nox_window_set_transient_for(window, owner);
    Window transient = None;
    ASSERT_TRUE(XGetTransientForHint(nox_display, xid(window), &transient));
    EXPECT_EQ(transient, xid(owner));

    nox_window_set_group(window, owner);
    nox_window_set_icon(window, icon, nullptr, nullptr);
    XWMHints *hints = XGetWMHints(nox_display, xid(window));
    ASSERT_NE(hints, nullptr);
    // Input and state come from the creation of the top level. The group and icon calls each read
    // the present hints and add their own bit; the null pixmap and mask add none.
    EXPECT_EQ(hints->flags, InputHint | StateHint | WindowGroupHint | IconWindowHint);
    EXPECT_EQ(hints->window_group, xid(owner));
    EXPECT_EQ(hints->icon_window, xid(icon));
    // What was there before stays.
    EXPECT_EQ(hints->initial_state, NormalState);
    XFree(hints);

    // A window without WM hints gets fresh ones.
    NoxWindow *child = make_window(window, NOX_WINDOW_CHILD);
    nox_window_set_group(child, owner);
    hints = XGetWMHints(nox_display, xid(child));
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->flags, WindowGroupHint);
    XFree(hints);
  });
}

TEST(WindowProperties, OverrideRedirectAndBackground) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_set_override_redirect(window, TRUE);
    EXPECT_TRUE(attributes_of(xid(window)).override_redirect);
    std::string info = xwininfo(xid(window), "-all");
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    // The attribute must be cleared as well as set, so an implementation that only ever turns it
    // on fails here.
    nox_window_set_override_redirect(window, FALSE);
    EXPECT_FALSE(attributes_of(xid(window)).override_redirect);
  });
}

TEST(WindowProperties, ColormapWindowsListEachWindowOnce) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD);
    NoxWindow *other = make_window(top, NOX_WINDOW_CHILD);
    // The call takes the child but the list is kept on its top level. A second call for the same
    // child changes nothing, and new entries go to the end.
    nox_window_add_colormap_windows(child);
    nox_window_add_colormap_windows(child);
    nox_window_add_colormap_windows(other);
    std::vector<Window> listed = colormap_windows(xid(top));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], xid(child));
    EXPECT_EQ(listed[1], xid(other));

    // A new colour map on a child lists it too and is held by the window.
    NoxColormap *colormap = nox_colormap_new(nox_visual_get_system(), FALSE);
    // The third window is not listed by hand; setting its colour map is what adds it, which brings
    // the list to three.
    NoxWindow *third = make_window(top, NOX_WINDOW_CHILD);
    nox_window_set_colormap(third, colormap);
    EXPECT_EQ(nox_window_get_colormap(third), colormap);
    EXPECT_EQ(attributes_of(xid(third)).colormap,
              reinterpret_cast<NoxColormapPrivate *>(colormap)->xcolormap);
    // One reference belongs to this test and one to the window. Dropping the test's own at the end
    // leaves the window's in place.
    EXPECT_EQ(reinterpret_cast<NoxColormapPrivate *>(colormap)->ref_count, 2);
    EXPECT_EQ(colormap_windows(xid(top)).size(), 3u);
    nox_colormap_unref(colormap);
  });
}

// ---------------------------------------------------------------------------
// Filters

NoxFilterReturn first_filter(XEvent *, NoxEvent *, ilvopointer) { return NOX_FILTER_CONTINUE; }
// The two filters serve as distinct addresses to compare in the lists; their return values play no
// part in the expectations.
NoxFilterReturn second_filter(XEvent *, NoxEvent *, ilvopointer) { return NOX_FILTER_REMOVE; }

// Copies the function and data of each entry in list order, so the order of registration can be
// compared as well. A null list gives an empty vector.
std::vector<std::pair<NoxFilterFunc, ilvopointer>> filters_of(IlvoList *filters) {
  std::vector<std::pair<NoxFilterFunc, ilvopointer>> out;
  for (IlvoList *link = filters; link; link = link->next) {
    auto *filter = static_cast<NoxEventFilter *>(link->data);
    out.emplace_back(filter->function, filter->data);
  }
  return out;
}

TEST(WindowFilters, PairsAreKeptOnceAndInOrder) {
  in_child([] {
    start_layer(display());
    int a = 0, b = 0;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_CHILD);
    // A filter is identified by function and data together. The repeated pair is dropped, while
    // the same function with &b, or another function with &a, counts as a new entry.
    nox_window_add_filter(window, first_filter, &a);
    nox_window_add_filter(window, first_filter, &a);
    nox_window_add_filter(window, first_filter, &b);
    nox_window_add_filter(window, second_filter, &a);
    using List = std::vector<std::pair<NoxFilterFunc, ilvopointer>>;
    EXPECT_EQ(filters_of(priv(window)->filters),
              (List{{first_filter, &a}, {first_filter, &b}, {second_filter, &a}}));

    // A null window selects the global list, which is separate from the list on any window: the
    // window's three entries are still there at the end.
    nox_window_add_filter(nullptr, first_filter, &a);
    nox_window_add_filter(nullptr, second_filter, &a);
    nox_window_add_filter(nullptr, first_filter, &b);
    nox_window_remove_filter(nullptr, second_filter, &a);
    // This pair was never added. Removing it is harmless and must not take out an entry that
    // matches in only one half.
    nox_window_remove_filter(nullptr, second_filter, &b);
    EXPECT_EQ(filters_of(nox_default_filters), (List{{first_filter, &a}, {first_filter, &b}}));
    EXPECT_EQ(filters_of(priv(window)->filters).size(), 3u);
  });
}

// ---------------------------------------------------------------------------
// Origins and the pointer

TEST(WindowPointer, OriginsOfAnUnmanagedWindow) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 100, 50, 200, 200);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD, 10, 20, 50, 50);
    ilvoint x = 0, y = 0;
    // The child's offset is added to its parent's: 100 + 10 and 50 + 20.
    EXPECT_NE(nox_window_get_origin(child, &x, &y), 0);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    // Cleared so that the values left by the previous call cannot satisfy the next checks.
    x = y = 0;
    EXPECT_TRUE(nox_window_get_deskrelative_origin(child, &x, &y));
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    // Gives the position of the outermost window below the root rather than the child's own. No
    // window manager frame is in between here, so that is the top level at 100,50.
    nox_window_get_root_origin(child, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
  });
}

TEST(WindowPointer, DeskRelativeOriginStopsAtTheDesktopFrame) {
  in_child([] {
    start_layer(display());
    Peer peer;
    // A frame of a virtual-desktop manager, at 300,200 on the root.
    Window frame = peer.window(300, 200, 300, 300);
    // The property is what marks the frame as a desktop. It is declared as a long because Xlib
    // reads format-32 data as longs.
    long desk = 2;
    XChangeProperty(peer.display(), frame, XInternAtom(peer.display(), "ENLIGHTENMENT_DESKTOP", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&desk), 1);
    // Requests on two connections have no fixed order between them. The sync makes sure that the
    // frame and its property exist before the library's connection uses them.
    XSync(peer.display(), False);
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 100, 100);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD, 5, 6, 10, 10);
    // The walk upwards adds 5 + 40 and 6 + 30 and stops at the marked frame, giving 45,36. The
    // full origin goes on to the root and adds the frame's 300,200, giving 345,236.
    nox_window_reparent(top, nox_window_foreign_new(ilvouint32(frame)), 40, 30);
    ilvoint x = 0, y = 0;
    EXPECT_TRUE(nox_window_get_deskrelative_origin(child, &x, &y));
    EXPECT_EQ(x, 45);
    EXPECT_EQ(y, 36);
    EXPECT_NE(nox_window_get_origin(child, &x, &y), 0);
    EXPECT_EQ(x, 345);
    EXPECT_EQ(y, 236);
  });
}

TEST(WindowPointer, PointerQueriesFindRegisteredWindows) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 100, 100, 200, 200);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD, 50, 50, 100, 100);
    nox_window_show(child);
    nox_window_show(top);
    Window theirs = peer.window(500, 500, 100, 100);
    nox_flush();

    // Root position 170,180 is 70,80 inside the top level at 100,100 and 20,30 inside the child at
    // 50,50 within it.
    XWarpPointer(nox_display, None, nox_root_window, 0, 0, 0, 0, 170, 180);
    ilvoint x = 0, y = 0;
    // Starts with a bit set, so the expected 0 proves that the call wrote the mask.
    NoxModifierType mask = NOX_SHIFT_MASK;
    EXPECT_EQ(nox_window_get_pointer(top, &x, &y, &mask), child);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(mask, 0);
    // A null window stands for the root. The pointer query looks one level down and so finds the
    // top level, whereas nox_window_at_pointer descends to the innermost window and returns the
    // child with child-relative coordinates.
    EXPECT_EQ(nox_window_get_pointer(nullptr, &x, &y, nullptr), top);
    EXPECT_EQ(x, 170);
    EXPECT_EQ(nox_window_at_pointer(&x, &y), child);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);

    // The pointer now lies within the peer's window, which the library has no record of. The
    // answer is null, and both coordinates are set to -1 rather than left at their old values.
    XWarpPointer(nox_display, None, nox_root_window, 0, 0, 0, 0, 510, 520);
    EXPECT_EQ(nox_window_at_pointer(&x, &y), nullptr);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    (void)theirs;
  });
}

TEST(WindowPointer, WindowUnderAPoint) {
  in_child([] {
    start_layer(display());
    Peer peer;
    // Stacked from the lowest: low and high overlap at 150..200.
    Window low = peer.window(100, 100, 100, 100);
    Window inner = peer.window(10, 10, 20, 20, 0, low);
    Window high = peer.window(150, 150, 100, 100);
    // Made last and never mapped, it covers 10,10 at the top of the stacking order. The walk must
    // skip it and answer with the root.
    Window unmapped = XCreateSimpleWindow(peer.display(), peer.root(), 0, 0, 50, 50, 0, 0, 0);
    XSync(peer.display(), False);

    // The inner window starts at 110,110 on the root, so 105,105 hits low alone and 115,115 hits
    // inner. At 160,160 low and high overlap, and the higher one wins.
    EXPECT_EQ(nox_window_xid_at_coords(105, 105, nullptr, FALSE), low);
    EXPECT_EQ(nox_window_xid_at_coords(115, 115, nullptr, FALSE), inner);
    EXPECT_EQ(nox_window_xid_at_coords(160, 160, nullptr, FALSE), high);
    EXPECT_EQ(nox_window_xid_at_coords(10, 10, nullptr, FALSE), nox_root_window);
    (void)unmapped;

    // The exclusion list carries the X ids themselves in its data pointers, not pointers to
    // records. The caller frees the list after use.
    auto listed = [](Window xwindow) {
      return ilvo_list_prepend(nullptr, reinterpret_cast<ilvopointer>(std::uintptr_t(xwindow)));
    };
    // With high excluded the search continues to the sibling beneath it. High has no children, so
    // the flag makes no difference here.
    IlvoList *excludes = listed(high);
    EXPECT_EQ(nox_window_xid_at_coords(160, 160, excludes, TRUE), low);
    EXPECT_EQ(nox_window_xid_at_coords(160, 160, excludes, FALSE), low);
    ilvo_list_free(excludes);
    // With the flag the walk goes past an excluded child; without it only
    // the answer is checked, and a window that answers with an excluded
    // child gives way to the windows below it.
    excludes = listed(inner);
    EXPECT_EQ(nox_window_xid_at_coords(115, 115, excludes, TRUE), low);
    EXPECT_EQ(nox_window_xid_at_coords(115, 115, excludes, FALSE), nox_root_window);
    ilvo_list_free(excludes);

    // Starts at a given window instead of the root; 0,0 is the root position of that window's
    // parent. Low therefore covers 100..199, and 50,50 falls outside it, which gives 0.
    EXPECT_EQ(nox_window_xid_at(ilvouint32(low), 0, 0, 115, 115, nullptr, FALSE), inner);
    EXPECT_EQ(nox_window_xid_at(ilvouint32(low), 0, 0, 50, 50, nullptr, FALSE), 0u);
    // Another client can destroy a window at any time. The sync makes the id stale before the
    // query, which then has to answer 0 instead of failing on the X error.
    XDestroyWindow(peer.display(), low);
    XSync(peer.display(), False);
    EXPECT_EQ(nox_window_xid_at(ilvouint32(low), 0, 0, 115, 115, nullptr, FALSE), 0u);
  });
}

// ---------------------------------------------------------------------------
// Shapes

std::vector<XRectangle> bounding_shape(Window xwindow) {
  // The count starts at 0, so a null result makes an empty vector. A window without a shape of its
  // own reports one rectangle of its full size.
  int count = 0, ordering = 0;
  XRectangle *rectangles =
      XShapeGetRectangles(nox_display, xwindow, ShapeBounding, &count, &ordering);
  std::vector<XRectangle> out(rectangles, rectangles + count);
  if (rectangles) XFree(rectangles);
  return out;
}

TEST(WindowShapes, ChildShapesAreUnitedIntoTheParentsShape) {
  in_child([] {
    start_layer(display());
    NoxWindow *parent = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 100, 100);
    NoxWindow *a = make_window(parent, NOX_WINDOW_CHILD, 10, 10, 20, 20);
    NoxWindow *b = make_window(parent, NOX_WINDOW_CHILD, 25, 15, 20, 10);
    NoxWindow *hidden = make_window(parent, NOX_WINDOW_CHILD, 60, 60, 10, 10);
    NoxWindow *clipped = make_window(parent, NOX_WINDOW_CHILD, 90, 95, 20, 20);
    nox_window_show(a);
    nox_window_show(b);
    nox_window_show(clipped);
    (void)hidden;
    // The parent itself is never shown, so a child counts by being mapped, not by being viewable.
    // The hidden child is left out, and the clipped one contributes only 10 x 5, since 90 + 10 and
    // 95 + 5 reach the parent's edges.
    nox_window_set_child_shapes(parent);
    using Rects = std::vector<XRectangle>;
    // Rows 10..14: a alone; 15..24: a and b joined; 25..29: a alone; the
    // clipped child's part inside the parent.
    EXPECT_EQ(bounding_shape(xid(parent)),
              (Rects{{10, 10, 20, 5}, {10, 15, 35, 10}, {10, 25, 20, 5}, {90, 95, 10, 5}}));

    // Merging keeps the parent's own shape in the union.
    XRectangle own{0, 0, 5, 5};
    // ShapeSet discards the union built above and leaves just the 5 x 5 corner, so the children's
    // areas in the next result must come from the merge.
    XShapeCombineRectangles(nox_display, xid(parent), ShapeBounding, 0, 0, &own, 1, ShapeSet,
                            YXSorted);
    nox_window_hide(clipped);
    nox_window_merge_child_shapes(parent);
    EXPECT_EQ(bounding_shape(xid(parent)),
              (Rects{{0, 0, 5, 5}, {10, 10, 20, 5}, {10, 15, 35, 10}, {10, 25, 20, 5}}));
    std::string info = xwininfo(xid(parent), "-shape");
    // The extents are the box around all the pieces: x runs from 0 to 44 and y from 0 to 29, hence
    // 45x30.
    EXPECT_NE(info.find("Window shape extents:  45x30+0+0"), std::string::npos) << info;

    // A bitmap's set bits at the offset; no bitmap, no shape.
    const char bits[] = {0x0f, 0x0f, 0x0f, 0x0f, 0, 0, 0, 0};
    // A hand-filled record on the stack stands in for a pixmap made by the library. It holds just
    // the type, id and display, so the pixmap is freed directly through Xlib at the end.
    NoxWindowPrivate bitmap{};
    bitmap.window_type = NOX_WINDOW_PIXMAP;
    bitmap.xwindow = ilvouint32(XCreateBitmapFromData(nox_display, xid(parent), bits, 8, 8));
    bitmap.xdisplay = nox_display;
    nox_window_shape_combine_mask(parent, nox_window_handle(&bitmap), 2, 3);
    EXPECT_EQ(bounding_shape(xid(parent)), (Rects{{2, 3, 4, 4}}));
    // The offset has no effect without a mask: the shape is removed and the whole 100 x 100 window
    // is reported again.
    nox_window_shape_combine_mask(parent, nullptr, 3, 3);
    EXPECT_EQ(bounding_shape(xid(parent)), (Rects{{0, 0, 100, 100}}));
    XFreePixmap(nox_display, bitmap.xwindow);
  });
}

}  // namespace
