// Drag contexts and the lookup of the window under the pointer: the
// reference count and what others attach to a context, the preconditions
// of the operations, and the copy of the root's children that the root's
// structure events keep current.
#include <gtest/gtest.h>

#include <functional>

#include "test_dnd.h"

// The tests here act as the layer's drag source over windows a peer client makes on its own
// connection, and read the outcome from the context, its private part and the root window. Except
// for the precondition table, each body runs through in_child and calls start_layer before it
// touches a window. nox_drag_find_window hands back a destination with a reference the caller must
// drop, and records the window it found in dest_xid. nox_drag_motion is what then makes a
// destination the context's own, so several tests do a lookup first and pass its result on.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// The top-level window the lookup finds at the point, through the icon
// when one is given.
Window found_at(NoxDragContext *drag, NoxWindow *icon, int x, int y) {
  // The answer is read from dest_xid and not from dest, because dest stays null for a window that
  // speaks no drag protocol while dest_xid still names it. The reference on a non-null dest is
  // dropped at once, since only the id is wanted.
  NoxWindow *dest = nullptr;
  nox_drag_find_window(drag, icon, x, y, &dest, nullptr);
  if (dest) nox_window_unref(dest);
  return priv(drag)->dest_xid;
}

// your_event_mask holds what this connection alone selected, so a peer that selects events on the
// root does not disturb the result.
long root_event_mask() {
  XWindowAttributes attributes{};
  XGetWindowAttributes(nox_display, DefaultRootWindow(nox_display), &attributes);
  return attributes.your_event_mask;
}

TEST(DndContext, LastUnrefDestroysTheContext) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window target = peer.window(300, 300, 100, 100);
    // Without this property the lookup would answer a null destination, and the motion below would
    // have no window to take.
    set_property(peer.display(), target, "XdndAware", XA_ATOM, {3});
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // release() takes the reference out of the smart pointer, so the test itself decides when the
    // count goes from 1 to 0.
    NoxDragContext *drag = begin_drag(source, {XA_STRING}).release();
    EXPECT_EQ(priv(drag)->ref_count, 1u);
    EXPECT_TRUE(drag->is_source);
    EXPECT_EQ(atoms_of(drag->targets), std::vector<Atom>{XA_STRING});

    static int destroyed = 0;
    // The destroy function gets the address of the counter as its data, so the counter rises when
    // the data attached to the context is torn down.
    ilvo_dataset_set_data_full(drag, "rux-info", &destroyed,
                               [](ilvopointer count) { ++*static_cast<int *>(count); });
    NoxWindow *dest = nullptr;
    NoxDragProtocol protocol;
    nox_drag_find_window(drag, nullptr, 350, 350, &dest, &protocol);
    nox_drag_motion(drag, dest, protocol, 350, 350, NOX_ACTION_COPY, NOX_ACTION_COPY, 1);
    nox_window_unref(dest);
    drain();
    // While a drag is under way the layer listens to the root's children, which is how its copy of
    // them stays current.
    EXPECT_NE(root_event_mask() & SubstructureNotifyMask, 0);

    // The count goes 1, 2, 1 here, so nothing may be torn down yet.
    nox_drag_context_ref(drag);
    nox_drag_context_unref(drag);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(priv(drag)->ref_count, 1u);
    // Read just before the last unref, because the context holds one reference on its source
    // window and must give back exactly that one.
    int source_refs = priv(source)->ref_count;
    nox_drag_context_unref(drag);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(priv(source)->ref_count, source_refs - 1);
    EXPECT_EQ(root_event_mask() & SubstructureNotifyMask, 0);

    // The peer's late answer finds no drag any more.
    send_from(
        peer, xid(source),
        xdnd("XdndStatus", xid(source), {long(target), 3, 0, 0, long(atom("XdndActionCopy"))}));
    EXPECT_TRUE(drag_events(drain()).empty());
  });
}

// Each row passes null as the object the function works on. The test never calls start_layer, so
// the check has to come before any use of the layer's state.
TEST(DndContext, PreconditionsLogAndReturn) {
  struct Row {
    const char *function;
    const char *expression;
    std::function<void()> call;
  };
  const Row rows[] = {
      {"nox_drag_context_ref", "context != NULL", [] { nox_drag_context_ref(nullptr); }},
      {"nox_drag_context_unref", "context != NULL", [] { nox_drag_context_unref(nullptr); }},
      {"nox_drag_begin", "window != NULL",
       [] { EXPECT_EQ(nox_drag_begin(nullptr, nullptr), nullptr); }},
      {"nox_drag_find_window", "context != NULL",
       [] {
         NoxWindow *dest = reinterpret_cast<NoxWindow *>(1);
         nox_drag_find_window(nullptr, nullptr, 0, 0, &dest, nullptr);
       }},
      {"nox_drag_motion", "context != NULL",
       [] {
         EXPECT_FALSE(nox_drag_motion(nullptr, nullptr, NOX_DRAG_PROTO_NONE, 0, 0, NOX_ACTION_COPY,
                                      NOX_ACTION_COPY, 0));
       }},
      {"nox_drag_drop", "context != NULL", [] { nox_drag_drop(nullptr, 0); }},
      {"nox_drag_abort", "context != NULL", [] { nox_drag_abort(nullptr, 0); }},
      {"nox_drag_status", "context != NULL", [] { nox_drag_status(nullptr, NOX_ACTION_COPY, 0); }},
      {"nox_drop_reply", "context != NULL", [] { nox_drop_reply(nullptr, TRUE, 0); }},
      {"nox_drop_finish", "context != NULL", [] { nox_drop_finish(nullptr, TRUE, 0); }},
      {"nox_drag_get_selection", "context != NULL",
       [] { EXPECT_EQ(nox_drag_get_selection(nullptr), 0u); }},
      {"nox_window_register_dnd", "window != NULL", [] { nox_window_register_dnd(nullptr); }},
  };
  for (const Row &row : rows) {
    ruxtest::LogCapture log;
    row.call();
    // Exactly one critical means the function returned at its first failed check. The capture is
    // made anew for each row, so earlier rows do not count.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << row.function << log.dump();
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_CRITICAL,
                std::string("(") + row.function + "): assertion `" + row.expression + "' failed"))
        << log.dump();
  }
}

// A context made bare has no windows: the operations that would talk to a
// peer have nobody to name and do nothing.
TEST(DndContext, BareContextSendsNothing) {
  in_child([] {
    start_layer(display());
    ContextPtr bare(nox_drag_context_new());
    // A new context already reports Motif before any lookup has chosen a protocol, so the protocol
    // field does not tell whether there is a peer.
    EXPECT_EQ(bare->protocol, NOX_DRAG_PROTO_MOTIF);
    EXPECT_EQ(bare->source_window, nullptr);
    NoxWindow *site = drop_site(100, 100);
    EXPECT_FALSE(nox_drag_motion(bare.get(), site, NOX_DRAG_PROTO_XDND, 150, 150, NOX_ACTION_COPY,
                                 NOX_ACTION_COPY, 1));
    nox_drag_status(bare.get(), NOX_ACTION_COPY, 2);
    nox_drag_drop(bare.get(), 3);
    // With no source window to carry it, the action list must not end up on the root window
    // instead.
    EXPECT_TRUE(items_of(nox_root_window, "XdndActionList").empty());
    EXPECT_TRUE(drain().empty());
  });
}

// The lookup over a tree the peer made before the drag began.
TEST(DndLookup, ClientWindowUnderThePoint) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window frame = peer.window(100, 100, 200, 200);
    // The client sits at 10,10 inside a frame at 100,100, so it begins at 110,110 on the root: the
    // point 150,150 hits it and 105,105 hits only the frame.
    Window client = peer.window(10, 10, 100, 100, 0, frame);
    set_property(peer.display(), client, "WM_STATE", XA_INTEGER, {1, 0});
    Window bare_frame = peer.window(400, 100, 100, 100);
    peer.window(0, 0, 50, 50, 0, bare_frame);
    Window input_only_frame = peer.window(600, 100, 100, 100);
    Window input_only = XCreateWindow(peer.display(), input_only_frame, 0, 0, 100, 100, 0, 0,
                                      InputOnly, CopyFromParent, 0, nullptr);
    XMapWindow(peer.display(), input_only);
    // This child carries WM_STATE like a real client, so its input-only class is the one thing
    // that can rule it out.
    set_property(peer.display(), input_only, "WM_STATE", XA_INTEGER, {1, 0});
    // The icon covers 410 to 429 in both directions of a frame that begins at 400,100. The point
    // 415,115 therefore meets the icon first and the frame once the icon is skipped.
    NoxWindow *icon = make_window(nullptr, NOX_WINDOW_TEMP, 410, 110, 20, 20);
    nox_window_show(icon);
    nox_flush();

    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    ContextPtr drag = begin_drag(source, {XA_STRING});

    struct Row {
      const char *what;
      int x, y;
      NoxWindow *icon;
      Window expected;
    };
    const Row rows[] = {
        {"over no window", 900, 700, nullptr, DefaultRootWindow(nox_display)},
        {"frame whose child holds WM_STATE", 150, 150, nullptr, client},
        {"frame outside its client", 105, 105, nullptr, frame},
        {"frame whose children hold nothing", 460, 160, nullptr, bare_frame},
        {"input-only child does not count", 650, 150, nullptr, input_only_frame},
        {"the drag icon on top", 415, 115, nullptr, xid(icon)},
        {"through the drag icon", 415, 115, icon, bare_frame},
    };
    // One context serves all rows, and neighbouring rows expect different windows, so an answer
    // left over from the row before would show.
    for (const Row &row : rows)
      EXPECT_EQ(found_at(drag.get(), row.icon, row.x, row.y), row.expected) << row.what;

    // A window that speaks no protocol is no destination.
    NoxWindow *dest = nullptr;
    // Starting from another value proves that the lookup itself writes NONE.
    NoxDragProtocol protocol = NOX_DRAG_PROTO_MOTIF;
    nox_drag_find_window(drag.get(), nullptr, 150, 150, &dest, &protocol);
    EXPECT_EQ(dest, nullptr);
    EXPECT_EQ(protocol, NOX_DRAG_PROTO_NONE);
  });
}

// Each lookup answers the window it found and that window's protocol, also
// when it found the same window as the lookup before, with or without a
// motion in between.
TEST(DndLookup, AnswersTheWindowItFound) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window xdnd = peer.window(100, 100, 100, 100);
    set_property(peer.display(), xdnd, "XdndAware", XA_ATOM, {3});
    Window motif = peer.window(300, 100, 100, 100);
    set_bytes(peer.display(), motif, atom("_MOTIF_DRAG_RECEIVER_INFO"),
              atom("_MOTIF_DRAG_RECEIVER_INFO"), receiver_info('l'));
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 600, 600, 10, 10);
    ContextPtr drag = begin_drag(source, {XA_STRING});

    auto lookup = [&](int x, Window expected, NoxDragProtocol expected_protocol) {
      // Both results are reset for each call, so a lookup that takes a shortcut for an unchanged
      // window and leaves them unset would fail.
      NoxWindow *dest = nullptr;
      NoxDragProtocol protocol = NOX_DRAG_PROTO_NONE;
      nox_drag_find_window(drag.get(), nullptr, x, 150, &dest, &protocol);
      EXPECT_EQ(dest ? xid(dest) : None, expected);
      EXPECT_EQ(protocol, expected_protocol);
      // The reference passes to the caller, which is why each call below is wrapped in an unref or
      // kept until after the motion.
      return dest;
    };
    nox_window_unref(lookup(150, xdnd, NOX_DRAG_PROTO_XDND));
    nox_window_unref(lookup(150, xdnd, NOX_DRAG_PROTO_XDND));

    NoxWindow *dest = lookup(150, xdnd, NOX_DRAG_PROTO_XDND);
    nox_drag_motion(drag.get(), dest, NOX_DRAG_PROTO_XDND, 150, 150, NOX_ACTION_COPY,
                    NOX_ACTION_COPY, 10);
    nox_window_unref(dest);
    nox_window_unref(lookup(350, motif, NOX_DRAG_PROTO_MOTIF));
    nox_window_unref(lookup(350, motif, NOX_DRAG_PROTO_MOTIF));
    // Two lookups have found the Motif window since, but the destination is still the one of the
    // last motion: a lookup alone does not change it.
    EXPECT_EQ(xid(drag->dest_window), xdnd);
    nox_window_unref(lookup(900, peer.root(), NOX_DRAG_PROTO_ROOTWIN));
    nox_window_unref(lookup(900, peer.root(), NOX_DRAG_PROTO_ROOTWIN));
  });
}

// Children made, mapped, restacked and destroyed after the copy was made.
TEST(DndLookup, FollowsTheRootsStructureEvents) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window lower = peer.window(100, 400, 100, 100);
    Window upper = peer.window(150, 400, 100, 100);
    // Created but not mapped: it is among the root's children from the start, yet must not be
    // found until it is shown.
    Window hidden = XCreateSimpleWindow(peer.display(), peer.root(), 300, 400, 100, 100, 0, 0, 0);
    XSync(peer.display(), False);

    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    ContextPtr drag = begin_drag(source, {XA_STRING});
    // drain() comes first so that the layer handles the waiting structure events; the lookup would
    // otherwise answer from an outdated copy. The XSync after each change of the peer makes sure
    // the server has already produced those events.
    auto at = [&](int x, int y) {
      drain();
      return found_at(drag.get(), nullptr, x, y);
    };
    const Window root = DefaultRootWindow(nox_display);
    // The two windows overlap from 150 to 199, so x = 160 lies in both and the answer depends on
    // stacking alone.
    EXPECT_EQ(at(160, 410), upper);
    EXPECT_EQ(at(310, 410), root);

    XMapWindow(peer.display(), hidden);
    XSync(peer.display(), False);
    EXPECT_EQ(at(310, 410), hidden);

    XLowerWindow(peer.display(), upper);
    XSync(peer.display(), False);
    EXPECT_EQ(at(160, 410), lower);
    XRaiseWindow(peer.display(), upper);
    XSync(peer.display(), False);
    EXPECT_EQ(at(160, 410), upper);

    XMoveWindow(peer.display(), hidden, 600, 400);
    XSync(peer.display(), False);
    EXPECT_EQ(at(310, 410), root);
    EXPECT_EQ(at(610, 410), hidden);

    // This window did not exist when the drag began, so it can only be found through its creation
    // and map events.
    Window late = peer.window(800, 400, 50, 50);
    EXPECT_EQ(at(810, 410), late);

    XDestroyWindow(peer.display(), upper);
    XSync(peer.display(), False);
    EXPECT_EQ(at(160, 410), lower);
    XUnmapWindow(peer.display(), lower);
    XSync(peer.display(), False);
    EXPECT_EQ(at(160, 410), root);
    // The root's structure events are the lookup's own.
    EXPECT_TRUE(drain().empty());
  });
}

}  // namespace
