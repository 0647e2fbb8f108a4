// Window records: creation of each type with its X attributes and the
// window-manager properties of top-level windows, foreign windows, the
// reference counts and the id table, destruction, and the event masks.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

#include "support/logcapture.h"
#include "test_events.h"
#include "test_window_peers.h"

// Follows window records from creation to their last reference and compares them with what the
// server, xprop and xwininfo say of the same X window. A new record has two references:
// nox_window_destroy() drops one, and nox_window_destroy_notify(), often called by hand here in
// place of the event, drops the other and clears the id table entry. Most tests vary that order or
// leave a step out. The foreign-window tests add a Peer, a second client that owns the X window
// being wrapped.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

TEST(WindowId, TableBeforeStartUpIsEmptyAndKeysByTheStoredId) {
  in_child([] {
    EXPECT_EQ(nox_xid_table_lookup(0x1234), nullptr);
    // Insertion takes a pointer to the id, lookup and removal take the number itself. The entry is
    // keyed by the value behind the pointer, so a plain 0x1234 finds it.
    ilvouint32 id = 0x1234;
    // The table stores untyped pointers and does not look into them, so the address of an int can
    // stand as a record.
    int record = 0;
    nox_xid_table_insert(&id, &record);
    EXPECT_EQ(nox_xid_table_lookup(0x1234), &record);
    nox_xid_table_remove(0x1234);
    EXPECT_EQ(nox_xid_table_lookup(0x1234), nullptr);

    ruxtest::LogCapture log;
    nox_xid_table_insert(nullptr, &record);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "xid != NULL")) << log.dump();
  });
}

TEST(Window, RootRecordIsRegistered) {
  in_child([] {
    start_layer(display());
    NoxWindow *root = nox_window_handle(&nox_root_parent);
    EXPECT_EQ(nox_xid_table_lookup(nox_root_window), root);
    EXPECT_EQ(nox_window_get_type(root), NOX_WINDOW_ROOT);
    EXPECT_EQ(nox_root_parent.parent, nullptr);
    // The size of the test server's screen; starting that server with another screen means
    // changing these numbers too.
    EXPECT_EQ(nox_root_parent.width, 1024);
    EXPECT_EQ(nox_root_parent.height, 768);
    // One reference, where a created window has two: the root is not made or destroyed through the
    // window calls.
    EXPECT_EQ(nox_root_parent.ref_count, 1);
  });
}

TEST(Window, NewHasTwoReferencesAndIsFreedAfterDestroyAndItsNotify) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    ASSERT_NE(window, nullptr);
    // One reference belongs to the caller, the other stands for the X window and lasts until its
    // DestroyNotify.
    EXPECT_EQ(priv(window)->ref_count, 2);
    EXPECT_EQ(nox_xid_table_lookup(xid(window)), window);
    EXPECT_EQ(nox_window_get_parent(window), nox_window_handle(&nox_root_parent));
    // Kept aside because the record may not be read once the notify has dropped the last
    // reference.
    Window x = xid(window);

    nox_window_destroy(window);
    // Reading the record is still allowed here, as the X window's reference holds it.
    EXPECT_EQ(priv(window)->ref_count, 1);
    EXPECT_TRUE(nox_window_destroyed(window));
    // Still registered: its DestroyNotify is yet to come.
    EXPECT_EQ(nox_xid_table_lookup(x), window);
    nox_window_destroy_notify(window);
    // The record is gone by now, so this check uses the saved id and does not touch window.
    EXPECT_EQ(nox_xid_table_lookup(x), nullptr);
  });
}

TEST(Window, SizesBelowOneBecomeOne) {
  in_child([] {
    start_layer(display());
    // X refuses a window of width 0, and -5 passed on as an unsigned size would be huge, so both
    // are raised to 1 before the request. The position 3, 4 has no such limit and passes
    // unchanged.
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_CHILD, 3, 4, 0, -5);
    EXPECT_EQ(priv(window)->width, 1);
    EXPECT_EQ(priv(window)->height, 1);
    // The server is asked as well, so that record and X window cannot disagree about the corrected
    // size.
    XWindowAttributes attributes = attributes_of(xid(window));
    EXPECT_EQ(attributes.width, 1);
    EXPECT_EQ(attributes.height, 1);
    EXPECT_EQ(attributes.x, 3);
    EXPECT_EQ(attributes.y, 4);
  });
}

TEST(Window, PopUpOnAChildParentGoesOnTheRootWithOverrideRedirect) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD);
    NoxWindow *popup = make_window(child, NOX_WINDOW_TEMP, 5, 6);
    // The two parents differ on purpose. In X the pop-up is a child of the root, so the child
    // window does not clip it; in the layer its parent stays the window it was made for.
    EXPECT_EQ(x_parent(nox_display, xid(popup)), nox_root_window);
    EXPECT_EQ(nox_window_get_parent(popup), child);
    std::string info = xwininfo(xid(popup), "-all");
    // Override redirect tells the window manager to leave the window alone, and save under asks
    // the server to keep what the pop-up covers.
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    EXPECT_NE(info.find("Save Under State: yes"), std::string::npos) << info;
    // The top level made on the child's window also sits on the root.
    EXPECT_EQ(x_parent(nox_display, xid(top)), nox_root_window);
    EXPECT_EQ(x_parent(nox_display, xid(child)), xid(top));
  });
}

TEST(Window, ToplevelCarriesTheWindowManagerProperties) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 120, 80);
    Window x = xid(window);
    std::string props = xprop(x, "");
    EXPECT_NE(props.find("WM_NAME(STRING) = \"noxtest\""), std::string::npos) << props;
    EXPECT_NE(props.find("WM_ICON_NAME(STRING) = \"noxtest\""), std::string::npos) << props;
    // A top level gets a WM_CLASS of its own when the attributes give one, as the next test does;
    // otherwise the class is found on the leader window.
    EXPECT_EQ(props.find("WM_CLASS"), std::string::npos) << props;
    EXPECT_NE(props.find("WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW, WM_TAKE_FOCUS"),
              std::string::npos)
        << props;
    EXPECT_NE(props.find("WM_CLIENT_LEADER(WINDOW): window id # " + hex(nox_leader_window)),
              std::string::npos)
        << props;
    // The leader appears twice: in WM_CLIENT_LEADER above and here as the group leader inside
    // WM_HINTS.
    EXPECT_NE(props.find("window id # of group leader: " + hex(nox_leader_window)),
              std::string::npos)
        << props;
    EXPECT_EQ(props.find("WM_TRANSIENT_FOR"), std::string::npos) << props;

    XSizeHints size_hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(nox_display, x, &size_hints, &supplied));
    // PSize alone marks the size as the program's choice. No position flag is set, so the window
    // manager is free to place the window.
    EXPECT_EQ(size_hints.flags, PSize);
    EXPECT_EQ(size_hints.width, 120);
    EXPECT_EQ(size_hints.height, 80);
    XWMHints *wm_hints = XGetWMHints(nox_display, x);
    ASSERT_NE(wm_hints, nullptr);
    // 67 is InputHint (1) + StateHint (2) + WindowGroupHint (64), so the three fields are valid
    // and no others are.
    EXPECT_EQ(wm_hints->flags, 67);
    EXPECT_TRUE(wm_hints->input);
    EXPECT_EQ(wm_hints->initial_state, NormalState);
    XFree(wm_hints);
  });
}

TEST(Window, TitleAndClassComeFromTheAttributes) {
  in_child([] {
    start_layer(display());
    NoxWindowAttr attributes{};
    attributes.title = const_cast<char *>("Editor window");
    attributes.width = attributes.height = 30;
    attributes.window_type = NOX_WINDOW_DIALOG;
    attributes.wmclass_name = const_cast<char *>("edit");
    attributes.wmclass_class = const_cast<char *>("Edit");
    // The mask says which optional fields are filled in; without its bit a title or class would
    // not count. Size and window type need no bit, as the tests that pass 0 show.
    NoxWindow *window = nox_window_new(nullptr, &attributes, NOX_WA_TITLE | NOX_WA_WMCLASS);
    std::string props = xprop(xid(window), "");
    EXPECT_NE(props.find("WM_NAME(STRING) = \"Editor window\""), std::string::npos) << props;
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"edit\", \"Edit\""), std::string::npos) << props;
    // A dialog is transient for the root.
    EXPECT_NE(props.find("WM_TRANSIENT_FOR(WINDOW): window id # " + hex(nox_root_window)),
              std::string::npos)
        << props;
  });
}

TEST(Window, InputOnlyWindowHasNoColormap) {
  in_child([] {
    start_layer(display());
    NoxWindowAttr attributes{};
    attributes.width = attributes.height = 10;
    attributes.wclass = NOX_INPUT_ONLY;
    attributes.window_type = NOX_WINDOW_CHILD;
    NoxWindow *window = nox_window_new(nullptr, &attributes, 0);
    // An input-only window draws nothing, so it has neither pixels nor a colormap; the record and
    // the getter must both say null.
    EXPECT_EQ(priv(window)->colormap, nullptr);
    EXPECT_EQ(attributes_of(xid(window)).c_class, InputOnly);
    EXPECT_EQ(nox_window_get_colormap(window), nullptr);

    // The counterpart: a drawing window that names no visual uses the system visual and shares the
    // system colormap.
    NoxWindow *output = make_window(nullptr, NOX_WINDOW_CHILD);
    EXPECT_EQ(priv(output)->colormap, nox_colormap_get_system());
    EXPECT_EQ(nox_window_get_colormap(output), nox_colormap_get_system());
    EXPECT_EQ(nox_window_get_visual(output), nox_visual_get_system());
  });
}

TEST(Window, ChildOfAnotherVisualIsAColormapWindowOfItsToplevel) {
  in_child([] {
    start_layer(display());
    NoxVisual *direct = nox_visual_get_best_with_type(NOX_VISUAL_DIRECT_COLOR);
    // Whether this visual exists depends on the server, so its absence skips the test instead of
    // failing it.
    if (!direct) GTEST_SKIP() << "no direct-colour visual";
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindowAttr attributes{};
    attributes.width = attributes.height = 10;
    attributes.window_type = NOX_WINDOW_CHILD;
    attributes.visual = direct;
    // X rejects a window whose visual differs from its parent's unless it comes with a colormap
    // for that visual. No colormap is given here, so the layer has to make one.
    NoxWindow *child = nox_window_new(top, &attributes, NOX_WA_VISUAL);
    ASSERT_NE(child, nullptr);
    NoxColormap *colormap = priv(child)->colormap;
    ASSERT_NE(colormap, nullptr);
    EXPECT_EQ(nox_colormap_get_visual(colormap), direct);
    // The window holds the only reference of the map made for it.
    EXPECT_EQ(reinterpret_cast<NoxColormapPrivate *>(colormap)->ref_count, 1);
    EXPECT_EQ(nox_window_get_visual(child), direct);

    // Window managers read this list from the top level to learn which subwindows need their own
    // colormap installed. It holds the child alone, without the top level itself.
    std::vector<Window> listed = colormap_windows(xid(top));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], xid(child));
  });
}

TEST(Window, EventMaskTableTranslatesBothWays) {
  in_child([] {
    start_layer(display());
    EXPECT_EQ(nox_nevent_masks, 20);
    // One bit for each of the twenty table entries: 2 to the power 20, less 1, is 1048575.
    EXPECT_EQ(NOX_ALL_EVENTS_MASK, 1048575);
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_CHILD);
    // layer is the mask handed in, x the one the server must then hold, and read_back what
    // translating that X mask back gives. The proximity bits have no X counterpart in the table's
    // result, so they are lost on the way.
    struct Case {
      ilvoint layer;
      long x;
      ilvoint read_back;
    };
    // Structure events are always selected; the button masks share the
    // owner-grab bit, so either reads back as both.
    const Case cases[] = {
        {NOX_PROXIMITY_IN_MASK | NOX_PROXIMITY_OUT_MASK, StructureNotifyMask, NOX_STRUCTURE_MASK},
        {NOX_EXPOSURE_MASK | NOX_KEY_PRESS_MASK, StructureNotifyMask | ExposureMask | KeyPressMask,
         NOX_STRUCTURE_MASK | NOX_EXPOSURE_MASK | NOX_KEY_PRESS_MASK},
        {NOX_BUTTON_PRESS_MASK, StructureNotifyMask | ButtonPressMask | OwnerGrabButtonMask,
         NOX_STRUCTURE_MASK | NOX_BUTTON_PRESS_MASK | NOX_BUTTON_RELEASE_MASK},
        {NOX_SUBSTRUCTURE_MASK | NOX_VISIBILITY_NOTIFY_MASK,
         StructureNotifyMask | SubstructureNotifyMask | VisibilityChangeMask,
         NOX_STRUCTURE_MASK | NOX_SUBSTRUCTURE_MASK | NOX_VISIBILITY_NOTIFY_MASK},
    };
    // The rows share one window, so they also show that setting a mask replaces the old one: the
    // exposure and key bits of the second row are gone in the third.
    for (const Case &c : cases) {
      nox_window_set_events(window, NoxEventMask(c.layer));
      // your_event_mask is this client's own selection; what other clients select on the window
      // does not enter it.
      EXPECT_EQ(attributes_of(xid(window)).your_event_mask, c.x) << c.layer;
      EXPECT_EQ(nox_window_get_events(window), c.read_back) << c.layer;
    }
    // Creation translates the mask on a path of its own, so the added structure bit is checked
    // there too.
    NoxWindow *created = make_window(nullptr, NOX_WINDOW_CHILD, 0, 0, 5, 5,
                                      NOX_PROXIMITY_IN_MASK | NOX_PROXIMITY_OUT_MASK);
    EXPECT_EQ(attributes_of(xid(created)).your_event_mask, StructureNotifyMask);
  });
}

TEST(Window, DestroyingAParentMarksItsChildren) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD);
    NoxWindow *grandchild = make_window(child, NOX_WINDOW_CHILD);
    Window x_child = xid(child), x_grandchild = xid(grandchild);
    // A single destroy request covers the whole tree, but the records below must be marked one by
    // one, or later calls would name X windows that no longer exist.
    nox_window_destroy(top);
    EXPECT_TRUE(nox_window_destroyed(child));
    EXPECT_TRUE(nox_window_destroyed(grandchild));
    EXPECT_EQ(priv(top)->children, nullptr);
    EXPECT_EQ(priv(child)->children, nullptr);
    // Only the caller's reference of the top level went.
    EXPECT_EQ(priv(child)->ref_count, 2);
    // The server took the subwindows with their parent.
    nox_error_trap_push();
    // Asking for a dead window's attributes raises an X error, which would end the program outside
    // the trap; inside it the calls just answer false.
    XWindowAttributes attributes;
    EXPECT_FALSE(XGetWindowAttributes(nox_display, x_child, &attributes));
    EXPECT_FALSE(XGetWindowAttributes(nox_display, x_grandchild, &attributes));
    nox_error_trap_pop();
    EXPECT_EQ(nox_root_parent.children, nullptr);
  });
}

// The parent's list of children stays exact when children leave it from
// anywhere in it: destroyed oldest first, from the middle, or reparented.
TEST(Window, ChildrenListFollowsDestroyAndReparentInAnyOrder) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *other = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    std::vector<NoxWindow *> kids;
    // New children go to the front of the list, so it starts as 5, 4, 3, 2, 1, 0.
    for (int i = 0; i < 6; i++) kids.push_back(make_window(top, NOX_WINDOW_CHILD));
    auto children_of = [](NoxWindow *parent) {
      std::vector<NoxWindow *> list;
      for (IlvoList *link = priv(parent)->children; link; link = link->next)
        list.push_back(static_cast<NoxWindow *>(link->data));
      return list;
    };
    // Takes the last link, then one from the middle, then the first, then the last again: 5 4 3 2
    // 1, then 5 4 2 1, then 4 2 1, then 4 2.
    nox_window_destroy(kids[0]);
    nox_window_destroy(kids[3]);
    nox_window_reparent(kids[5], other, 0, 0);
    nox_window_destroy(kids[1]);
    EXPECT_EQ(children_of(top), (std::vector<NoxWindow *>{kids[4], kids[2]}));
    EXPECT_EQ(children_of(other), (std::vector<NoxWindow *>{kids[5]}));
    // A reparented child joins at the front like a new one, so coming back does not restore an old
    // place in the list; here the two happen to agree.
    nox_window_reparent(kids[5], top, 0, 0);
    EXPECT_EQ(children_of(top), (std::vector<NoxWindow *>{kids[5], kids[4], kids[2]}));
    EXPECT_EQ(children_of(other), std::vector<NoxWindow *>{});
    nox_window_destroy(top);
    // The window has changed parents twice and must be reached through the one it has now.
    EXPECT_TRUE(nox_window_destroyed(kids[5]));
    EXPECT_EQ(priv(top)->children, nullptr);
  });
}

TEST(Window, DestroyedWindowAnswersNothingAndSendsNoRequest) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *other = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // Keeps the record readable through the long run of calls below even if its DestroyNotify were
    // handled meanwhile; the last line gives the reference back.
    nox_window_ref(window);
    nox_window_destroy(window);
    // Any request naming the gone X window would end the program.
    nox_window_show(window);
    nox_window_hide(window);
    nox_window_withdraw(window);
    nox_window_move(window, 1, 2);
    nox_window_resize(window, 3, 4);
    nox_window_move_resize(window, 1, 2, 3, 4);
    nox_window_reparent(window, other, 0, 0);
    // A destroyed window must be refused as the other argument too, not just as the window acted
    // on; the transient and group calls below are also tried both ways.
    nox_window_reparent(other, window, 0, 0);
    nox_window_clear(window);
    nox_window_clear_area_e(window, 0, 0, 1, 1);
    nox_window_raise(window);
    nox_window_lower(window);
    nox_window_set_hints(window, 0, 0, 1, 1, 2, 2, NOX_HINT_MIN_SIZE);
    NoxGeometry geometry{};
    nox_window_set_geometry_hints(window, &geometry, NOX_HINT_MIN_SIZE);
    nox_window_set_title(window, "gone");
    nox_window_set_role(window, "gone");
    nox_window_set_transient_for(window, other);
    nox_window_set_transient_for(other, window);
    nox_window_set_icon_name(window, "gone");
    nox_window_set_group(window, other);
    nox_window_set_group(other, window);
    nox_window_set_decorations(window, NOX_DECOR_ALL);
    nox_window_set_functions(window, NOX_FUNC_ALL);
    nox_window_set_override_redirect(window, TRUE);
    NoxColor black{};
    nox_window_set_background(window, &black);
    nox_window_set_back_pixmap(window, nullptr, TRUE);
    nox_window_set_cursor(window, nullptr);
    nox_window_set_colormap(window, nox_colormap_get_system());
    nox_window_add_colormap_windows(window);
    nox_window_set_events(window, NOX_ALL_EVENTS_MASK);
    nox_window_shape_combine_mask(window, nullptr, 0, 0);
    nox_window_set_child_shapes(window);
    nox_window_merge_child_shapes(window);
    // The filter must not be stored: a record that gets no more events would keep it for nothing.
    nox_window_add_filter(window, [](XEvent *, NoxEvent *, ilvopointer) {
      return NOX_FILTER_CONTINUE;
    }, nullptr);
    EXPECT_EQ(priv(window)->filters, nullptr);
    EXPECT_FALSE(nox_window_set_static_gravities(window, TRUE));
    EXPECT_EQ(nox_window_get_events(window), 0);
    EXPECT_EQ(nox_window_get_visual(window), nullptr);
    EXPECT_EQ(nox_window_get_colormap(window), nullptr);
    EXPECT_EQ(nox_window_get_children(window), nullptr);
    EXPECT_EQ(nox_window_get_parent(window), nullptr);
    EXPECT_EQ(nox_window_get_toplevel(window), nullptr);
    EXPECT_FALSE(nox_window_is_viewable(window));
    // The 7s tell an output that was written from one left alone. The three calls differ:
    // get_origin and get_root_origin write zeros, get_deskrelative_origin answers false and writes
    // nothing.
    ilvoint x = 7, y = 7;
    EXPECT_EQ(nox_window_get_origin(window, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = 7;
    EXPECT_FALSE(nox_window_get_deskrelative_origin(window, &x, &y));
    EXPECT_EQ(x, 7);
    nox_window_get_root_origin(window, &x, &y);
    EXPECT_EQ(x, 0);
    // The geometry call leaves its outputs untouched, so a caller has to initialise them. Null is
    // accepted for values it does not want.
    ilvoint width = 9;
    nox_window_get_geometry(window, nullptr, nullptr, &width, nullptr, nullptr);
    EXPECT_EQ(width, 9);
    EXPECT_EQ(nox_window_get_pointer(window, &x, &y, nullptr), nullptr);
    // Sends anything still queued, so a stray request would reach the server within this test.
    nox_flush();
    // The other window did not adopt the destroyed one.
    EXPECT_EQ(priv(other)->children, nullptr);
    nox_window_unref(window);
  });
}

TEST(Window, LastReferenceOfAnUndestroyedWindowLeavesTheTable) {
  in_child([] {
    start_layer(display());
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *child = make_window(top, NOX_WINDOW_CHILD);
    Window x = xid(top);
    ruxtest::LogCapture log;
    // Two unrefs use up both references without a destroy. The first is the caller's own; the
    // second takes the one the X window stood for, and that draws the warning.
    nox_window_unref(top);
    nox_window_unref(top);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "losing last reference to undestroyed window"))
        << log.dump();
    // The table and the parent's list hold plain pointers to the record, so both have to drop it
    // when it is freed.
    EXPECT_EQ(nox_xid_table_lookup(x), nullptr);
    EXPECT_EQ(nox_root_parent.children, nullptr);
    // The child outlives its parent's record, so its parent pointer is cleared rather than left
    // pointing at freed memory.
    EXPECT_EQ(priv(child)->parent, nullptr);
  });
}

// A reference too few: the record goes while its DestroyNotify is still on
// the way.  The event must find no window (under ASan, not freed memory).
TEST(Window, LastReferenceOfADestroyedWindowLeavesTheTableBeforeItsNotify) {
  in_child([] {
    start_layer(display());
    // Structure events are selected so that the destruction would be reported if the table still
    // led to a record.
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_CHILD, 0, 0, 50, 40, NOX_STRUCTURE_MASK);
    Window x = xid(window);
    nox_window_destroy(window);
    // After the destroy one reference is left, the one meant for the DestroyNotify; dropping it
    // here frees the record early.
    nox_window_unref(window);
    EXPECT_EQ(nox_xid_table_lookup(x), nullptr);
    for (const EventPtr &event : drain()) EXPECT_NE(event->any.type, NOX_DESTROY);
  });
}

TEST(Window, UnexpectedDestroyNotifyWarns) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_CHILD);
    // A third reference, so that the record can still be read after the notify has dropped one:
    // the count goes from 3 to 2.
    nox_window_ref(window);
    Window x = xid(window);
    ruxtest::LogCapture log;
    nox_window_destroy_notify(window);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "NoxWindow " + hex(x) + " unexpectedly destroyed"))
        << log.dump();
    // The layer did not ask for this destruction, so the record is not marked destroyed. It leaves
    // the table all the same, because the server may hand the id out again.
    EXPECT_FALSE(nox_window_destroyed(window));
    EXPECT_EQ(nox_xid_table_lookup(x), nullptr);
    EXPECT_EQ(priv(window)->ref_count, 2);
  });
}

TEST(Window, DataIsDestroyedWithTheRecord) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_CHILD);
    static int destroyed = 0;
    // The function receives the data pointer itself, so a lambda without captures can count its
    // calls through it.
    nox_drawable_set_data(window, "noxtest-data", &destroyed,
                          [](ilvopointer data) { ++*static_cast<int *>(data); });
    nox_window_destroy(window);
    // Destroying the window does not yet free the data; it goes with the record, when the last
    // reference is dropped. The count of 1 afterwards shows the function ran once.
    EXPECT_EQ(destroyed, 0);
    nox_window_destroy_notify(window);
    EXPECT_EQ(destroyed, 1);
  });
}

TEST(Window, PreconditionsAnswerNothing) {
  in_child([] {
    start_layer(display());
    // The capture keeps gathering through the whole test, so each check looks for the text that
    // names its own argument.
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_window_new(nullptr, nullptr, 0), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "attributes != NULL")) << log.dump();
    // The getter has no type to report for null, so it answers -1, which is compared as an
    // integer.
    EXPECT_EQ(ilvoint(nox_window_get_type(nullptr)), -1);
    EXPECT_EQ(nox_window_ref(nullptr), nullptr);
    nox_window_show(nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "window != NULL")) << log.dump();
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_CHILD);
    nox_window_set_group(window, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "leader != NULL")) << log.dump();
    nox_window_set_colormap(window, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "colormap != NULL")) << log.dump();

    // These attributes are valid, so the null result below comes from the destroyed parent and
    // nothing else.
    NoxWindowAttr attributes{};
    attributes.width = attributes.height = 5;
    nox_window_destroy(window);
    EXPECT_EQ(nox_window_new(window, &attributes, 0), nullptr);
  });
}

using WindowDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others. EXPECT_DEATH makes a
// child of its own, so start-up happens inside the statement and in_child is not needed.
TEST(WindowDeathTest, RootAndPixmapTypesAreFatal) {
  struct Case {
    NoxWindowType type;
    // Matched as a regular expression, hence the escaped parentheses in the pixmap message.
    const char *message;
  };
  const Case cases[] = {
      {NOX_WINDOW_ROOT, "cannot make windows of type NOX_WINDOW_ROOT"},
      {NOX_WINDOW_PIXMAP, "cannot make windows of type NOX_WINDOW_PIXMAP \\(use nox_pixmap_new\\)"},
  };
  for (const Case &c : cases)
    EXPECT_DEATH(
        {
          start_layer(display());
          make_window(nullptr, c.type);
        },
        c.message);
  // The root record is shared by the whole layer and its X window belongs to the server, so an
  // attempt to destroy it ends the program.
  EXPECT_DEATH(
      {
        start_layer(display());
        nox_window_destroy(nox_window_handle(&nox_root_parent));
      },
      "attempted to destroy root window");
}

// ---------------------------------------------------------------------------
// Foreign windows

TEST(ForeignWindow, WrapsAnotherClientsWindow) {
  in_child([] {
    start_layer(display());
    Peer peer;
    // Four different numbers, so that swapped coordinates or sizes would show up below.
    Window theirs = peer.window(30, 40, 60, 70);
    NoxWindow *window = nox_window_foreign_new(ilvouint32(theirs));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(nox_window_get_type(window), NOX_WINDOW_FOREIGN);
    // Counted like a window of our own, although another client made the X window: one for the
    // caller, one until its DestroyNotify.
    EXPECT_EQ(priv(window)->ref_count, 2);
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(theirs)), window);
    EXPECT_EQ(nox_window_get_parent(window), nox_window_handle(&nox_root_parent));
    // Nothing here mapped the window through the layer, so its visible state has to be taken from
    // the server when it is wrapped.
    EXPECT_TRUE(nox_window_is_visible(window));
    EXPECT_TRUE(nox_window_is_viewable(window));
    EXPECT_EQ(priv(window)->colormap, nullptr);
    ilvoint x, y, width, height;
    nox_window_get_position(window, &x, &y);
    nox_window_get_size(window, &width, &height);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 70);
  });
}

TEST(ForeignWindow, MissingWindowGivesNullWithoutMessage) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window gone = peer.window(0, 0, 5, 5);
    XDestroyWindow(peer.display(), gone);
    // Requests on two connections have no order between them. Waiting for the peer's makes sure
    // the window is gone before the layer asks about it.
    XSync(peer.display(), False);
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_window_foreign_new(ilvouint32(gone)), nullptr);
    EXPECT_EQ(nox_window_foreign_new(0x7ffffff0), nullptr);
    // Looking up a missing window raises X errors, which must be caught without a message. The
    // flag checked next shows that the trap was closed again on the failing path as well.
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
    EXPECT_EQ(nox_error_warnings, TRUE);
  });
}

TEST(ForeignWindow, DestroyHandsItBackAndAsksItToClose) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *top = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_show(top);
    // The peer is about to name this window as a parent, so the request that creates it must have
    // been sent from our connection first.
    nox_flush();
    Window theirs = peer.window(5, 5, 20, 20, StructureNotifyMask, xid(top));
    NoxWindow *window = nox_window_foreign_new(ilvouint32(theirs));
    // The parent comes from looking up the X parent's id in the table, so it is our own record and
    // not the root's.
    ASSERT_EQ(nox_window_get_parent(window), top);
    nox_window_destroy(window);
    EXPECT_TRUE(nox_window_destroyed(window));
    EXPECT_EQ(priv(top)->children, nullptr);

    // Without this move the other client's window would be lost together with the top level it
    // sits in.
    EXPECT_EQ(x_parent(peer.display(), theirs), peer.root());
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(peer.display(), theirs, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    XEvent event;
    bool asked = false;
    // Reads through every client message, since others may come first. Atoms are the same for all
    // clients of a server, so the peer can look the name up on its own connection.
    while (XCheckTypedWindowEvent(peer.display(), theirs, ClientMessage, &event))
      asked = asked || (Atom(event.xclient.data.l[0]) ==
                        XInternAtom(peer.display(), "WM_DELETE_WINDOW", False));
    EXPECT_TRUE(asked);
    // Its own DestroyNotify comes when its owner closes it.
    nox_window_destroy_notify(window);
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(theirs)), nullptr);
    // In X the window now sits on the root, but the layer must not list a destroyed record among
    // the root's children.
    EXPECT_EQ(ilvo_list_find(nox_root_parent.children, window), nullptr);
  });
}

TEST(ForeignWindow, ItsDestroyNotifyMarksItQuietly) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window theirs = peer.window(0, 0, 5, 5);
    NoxWindow *window = nox_window_foreign_new(ilvouint32(theirs));
    ruxtest::LogCapture log;
    // Another client may close its window at any time, so no warning is due here, and the record
    // is marked destroyed. A window of our own gets the opposite on both counts in
    // UnexpectedDestroyNotifyWarns.
    nox_window_destroy_notify(window);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
    EXPECT_TRUE(nox_window_destroyed(window));
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(theirs)), nullptr);
    // The other client's window is left alone.
    XWindowAttributes attributes;
    EXPECT_TRUE(XGetWindowAttributes(peer.display(), theirs, &attributes));
    // The notify took the X window's reference; this one is the caller's and frees the record.
    nox_window_unref(window);
  });
}

TEST(ForeignWindow, RequestsOnAVanishedWindowAreNotFatal) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window theirs = peer.window(0, 0, 5, 5);
    NoxWindow *window = nox_window_foreign_new(ilvouint32(theirs));
    // The layer has not handled any notify, so its record still looks alive and the calls below
    // really send requests for a missing window.
    XDestroyWindow(peer.display(), theirs);
    XSync(peer.display(), False);
    nox_window_show(window);
    nox_window_move_resize(window, 1, 1, 9, 9);
    nox_window_set_title(window, "gone");
    nox_window_set_decorations(window, NOX_DECOR_BORDER);
    nox_window_set_events(window, NOX_EXPOSURE_MASK);
    // Set to 5 before each query, to show that the outputs are written. Unlike with a window
    // marked destroyed, get_deskrelative_origin writes zeros here although it answers false.
    ilvoint x = 5, y = 5;
    EXPECT_EQ(nox_window_get_origin(window, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = 5;
    EXPECT_FALSE(nox_window_get_deskrelative_origin(window, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = 5;
    nox_window_get_root_origin(window, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(nox_window_get_events(window), 0);
    EXPECT_EQ(nox_window_get_children(window), nullptr);
    EXPECT_EQ(nox_window_get_pointer(window, &x, &y, nullptr), nullptr);
    nox_flush();
    // Each failed request above must have left the error trap balanced, or warnings would stay off
    // for later errors.
    EXPECT_EQ(nox_error_warnings, TRUE);
  });
}

}  // namespace
