// The drag-and-drop operations: which protocol a window speaks, the
// root-window drop, the lookup that asks each window once, and drags whose
// source and destination are both this process, where each side's
// messages become the other side's events.
#include <gtest/gtest.h>

#include <functional>

#include "test_dnd.h"

// Drives the layer through its public drag calls and judges it by their results, by the events
// that drain() hands back and by the fields of the drag contexts. The usual path is begin_drag,
// then nox_drag_find_window for a destination and a protocol, then nox_drag_motion with both, then
// nox_drag_drop. start_layer comes first in each test, and a Peer with its own display connection
// plays the other client where one is needed. When the peer destroys a window or deletes a
// property, XSync follows, so that the server has done it before the layer asks over its own
// connection.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

const NoxDragAction copy_or_move = NoxDragAction(NOX_ACTION_COPY | NOX_ACTION_MOVE);

// A table of windows, each prepared by its row and then put to nox_drag_get_protocol. Two things
// are checked per row: the protocol written through the pointer, and the returned window, which
// says who is to be addressed.
TEST(DndOps, ProtocolOfAWindow) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Display *d = peer.display();
    Atom receiver = atom("_MOTIF_DRAG_RECEIVER_INFO");
    // A new window per call keeps the properties set for one row from showing in another.
    auto window = [&] { return peer.window(0, 0, 10, 10); };
    // A proxy names itself in its own XdndProxy.
    auto make_proxy = [&] {
      Window w = window();
      set_property(d, w, "XdndProxy", XA_WINDOW, {long(w)});
      return w;
    };
    Window proxy = make_proxy();
    set_property(d, proxy, "XdndAware", XA_ATOM, {3});
    // The stray window is aware but has no XdndProxy of its own, so it differs from the valid
    // proxy in just the point that the later rows test.
    Window stray = window();
    set_property(d, stray, "XdndAware", XA_ATOM, {3});
    Window gone = window();
    XDestroyWindow(d, gone);
    // Without the sync the destroy request could still sit in the peer's buffer when the layer
    // looks, and the window would seem alive.
    XSync(d, False);
    NoxWindow *ours = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_register_dnd(ours);

    struct Row {
      const char *what;
      // Not called when the row sets asked, so those rows pass an empty function.
      std::function<void(Window)> prepare;  // of a new window, the one asked
      NoxDragProtocol protocol;
      bool answers_proxy = false;
      Window asked = None;  // another window to ask instead
    };
    auto nothing = [](Window) {};
    auto receiver_of = [&](std::vector<unsigned char> info) {
      // The bytes are captured by value because the parameter is gone by the time the row runs;
      // the display and the atom outlive the table and are captured by reference.
      return [&, info](Window w) { set_bytes(d, w, receiver, receiver, info); };
    };
    std::vector<unsigned char> short_info = receiver_info('l');
    short_info.resize(12);
    const Row rows[] = {
        {"XdndAware 3", [&](Window w) { set_property(d, w, "XdndAware", XA_ATOM, {3}); },
         NOX_DRAG_PROTO_XDND},
        {"XdndAware 4", [&](Window w) { set_property(d, w, "XdndAware", XA_ATOM, {4}); },
         NOX_DRAG_PROTO_NONE},
        {"XdndAware in format 8",
         [&](Window w) {
           // These four bytes are a little-endian 3, the same number as in the accepted row, so
           // what the row tests is the property's format and not its value.
           set_bytes(d, w, atom("XdndAware"), XA_ATOM, {3, 0, 0, 0});
         },
         NOX_DRAG_PROTO_NONE},
        {"proxy that is aware",
         [&](Window w) { set_property(d, w, "XdndProxy", XA_WINDOW, {long(proxy)}); },
         NOX_DRAG_PROTO_XDND, true},
        {"proxy that is not aware, over an aware window",
         [&](Window w) {
           // A proxy that names itself takes the window's place entirely. It is not aware, so the
           // answer is no protocol, although the window asked is aware itself.
           set_property(d, w, "XdndProxy", XA_WINDOW, {long(make_proxy())});
           set_property(d, w, "XdndAware", XA_ATOM, {3});
         },
         NOX_DRAG_PROTO_NONE},
        // Without its own XdndProxy a window is no proxy: the window asked
        // answers for itself.
        {"aware window that names no proxy of its own, over an aware window",
         [&](Window w) {
           set_property(d, w, "XdndProxy", XA_WINDOW, {long(stray)});
           set_property(d, w, "XdndAware", XA_ATOM, {3});
         },
         NOX_DRAG_PROTO_XDND},
        {"aware window that names no proxy of its own, over a window that is not aware",
         [&](Window w) { set_property(d, w, "XdndProxy", XA_WINDOW, {long(stray)}); },
         NOX_DRAG_PROTO_NONE},
        {"proxy that is gone, over an aware window",
         [&](Window w) {
           set_property(d, w, "XdndProxy", XA_WINDOW, {long(gone)});
           set_property(d, w, "XdndAware", XA_ATOM, {3});
         },
         NOX_DRAG_PROTO_XDND},
        {"Motif receiver", receiver_of(receiver_info('l')), NOX_DRAG_PROTO_MOTIF},
        {"Motif receiver, big-endian, style 2", receiver_of(receiver_info('B', 0, 2)),
         NOX_DRAG_PROTO_MOTIF},
        {"Motif receiver of style 3", receiver_of(receiver_info('l', 0, 3)), NOX_DRAG_PROTO_NONE},
        {"Motif receiver of version 1", receiver_of(receiver_info('l', 1)), NOX_DRAG_PROTO_NONE},
        {"Motif receiver of 12 bytes", receiver_of(short_info), NOX_DRAG_PROTO_NONE},
        {"virtual desktop",
         [&](Window w) { set_property(d, w, "ENLIGHTENMENT_DESKTOP", XA_CARDINAL, {0}); },
         NOX_DRAG_PROTO_ROOTWIN},
        {"no property", nothing, NOX_DRAG_PROTO_NONE},
        {"drop site of ours, both protocols", nothing, NOX_DRAG_PROTO_XDND, false, xid(ours)},
        {"the root", nothing, NOX_DRAG_PROTO_ROOTWIN, false, peer.root()},
        {"a window that is gone", nothing, NOX_DRAG_PROTO_NONE, false, gone},
    };
    for (const Row &row : rows) {
      Window asked = row.asked;
      if (!asked) {
        asked = window();
        row.prepare(asked);
      }
      // Starting from a value other than NOX_DRAG_PROTO_NONE means that a row expecting NONE
      // passes only if the call really writes it.
      NoxDragProtocol protocol = NOX_DRAG_PROTO_MOTIF;
      ilvouint32 answer = nox_drag_get_protocol(ilvouint32(asked), &protocol);
      EXPECT_EQ(protocol, row.protocol) << row.what;
      // No protocol goes with no window. For "proxy that is aware" the answer is the proxy's id
      // although another window was asked; in the remaining rows a window answers with its own id.
      Window expected = row.protocol == NOX_DRAG_PROTO_NONE ? None
                        : row.answers_proxy                 ? proxy
                                                            : asked;
      EXPECT_EQ(answer, expected) << row.what;
    }
  });
}

// Over the root the drag is accepted exactly when it offers the root's
// target; nothing is sent, the program hears of it by queued events.
TEST(DndOps, RootWindowDrop) {
  in_child([] {
    start_layer(display());
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // The two passes differ only in the extra target, so the difference in drag->action at the end
    // comes from the offer alone.
    for (bool offered : {true, false}) {
      std::vector<Atom> targets = {XA_STRING};
      if (offered) targets.push_back(atom("application/x-rootwin-drop"));
      ContextPtr drag = begin_drag(source, targets);
      NoxWindow *dest = nullptr;
      NoxDragProtocol protocol = NOX_DRAG_PROTO_NONE;
      nox_drag_find_window(drag.get(), nullptr, 900, 700, &dest, &protocol);
      ASSERT_NE(dest, nullptr);
      EXPECT_EQ(xid(dest), DefaultRootWindow(nox_display));
      EXPECT_EQ(protocol, NOX_DRAG_PROTO_ROOTWIN);
      EXPECT_FALSE(
          nox_drag_motion(drag.get(), dest, protocol, 900, 700, NOX_ACTION_MOVE, copy_or_move, 10));
      nox_window_unref(dest);
      std::vector<EventPtr> events = drag_events(drain());
      // One motion queues two statuses. The first is synthetic and marks the entering of the root;
      // the second, with send_event false, carries the answer and the motion's time, 10.
      ASSERT_EQ(types_of(events), (std::vector<int>{NOX_DRAG_STATUS, NOX_DRAG_STATUS}));
      EXPECT_TRUE(events[0]->dnd.send_event);
      EXPECT_FALSE(events[1]->dnd.send_event);
      EXPECT_EQ(events[1]->dnd.window, source);
      EXPECT_EQ(events[1]->dnd.time, 10u);
      // With the target offered the suggested move is taken as it stands; without it the action is
      // 0, which is a refusal.
      EXPECT_EQ(drag->action, offered ? NOX_ACTION_MOVE : NoxDragAction(0)) << offered;
      EXPECT_EQ(nox_drag_get_selection(drag.get()), 0u);

      // The capture has to exist before the drop, since it is the drop that logs the warning.
      ruxtest::LogCapture log;
      nox_drag_drop(drag.get(), 11);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                          "Drops for NOX_DRAG_PROTO_ROOTWIN must be handled internally"));
    }

    // A window given with no protocol is a mistake of the caller's.
    NoxWindow *other = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    ContextPtr drag = begin_drag(source, {XA_STRING});
    ruxtest::LogCapture log;
    // Motion and drop each have their own warning, so both calls are made under one capture and
    // each text is looked for separately.
    nox_drag_motion(drag.get(), other, NOX_DRAG_PROTO_NONE, 1, 1, NOX_ACTION_COPY, NOX_ACTION_COPY,
                    1);
    nox_drag_drop(drag.get(), 2);
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_WARNING, "NOX_DRAG_PROTO_NONE is not valid in nox_drag_motion()"));
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_WARNING, "NOX_DRAG_PROTO_NONE is not valid in nox_drag_drop()"));
    drain();
  });
}

// Over the same top-level window the lookup answers from what it found
// before, without reading the window's properties again.
TEST(DndOps, LookupAsksEachWindowOnce) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window target = peer.window(300, 300, 100, 100);
    set_property(peer.display(), target, "XdndAware", XA_ATOM, {3});
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    ContextPtr drag = begin_drag(source, {XA_STRING});
    auto find = [&](int x, int y, NoxDragProtocol *protocol) {
      NoxWindow *dest = nullptr;
      nox_drag_find_window(drag.get(), nullptr, x, y, &dest, protocol);
      return dest;
    };
    NoxDragProtocol protocol;
    NoxWindow *first = find(310, 310, &protocol);
    ASSERT_NE(first, nullptr);
    nox_drag_motion(drag.get(), first, protocol, 310, 310, NOX_ACTION_COPY, NOX_ACTION_COPY, 1);
    // From here on a fresh reading of the window would find no protocol. If the next lookup still
    // says XDND, the answer was remembered.
    XDeleteProperty(peer.display(), target, atom("XdndAware"));
    XSync(peer.display(), False);

    int refs = priv(first)->ref_count;
    // The point has moved by 80 in both directions but is still inside the window, which spans 300
    // to 399, so the same window is found.
    NoxWindow *again = find(390, 390, &protocol);
    EXPECT_EQ(again, first);
    EXPECT_EQ(protocol, NOX_DRAG_PROTO_XDND);
    // A remembered answer must hand out a new reference just as a fresh one does, or the caller's
    // unref would take away a reference held elsewhere.
    EXPECT_EQ(priv(first)->ref_count, refs + 1);
    nox_window_unref(again);

    // Elsewhere and back, the window is asked anew.
    nox_window_unref(find(900, 700, &protocol));
    EXPECT_EQ(protocol, NOX_DRAG_PROTO_ROOTWIN);
    EXPECT_EQ(find(310, 310, &protocol), nullptr);
    EXPECT_EQ(protocol, NOX_DRAG_PROTO_NONE);
    nox_window_unref(first);
    drain();
  });
}

// Both sides in this process: the drag leaves through the server and
// comes back as the destination's events, and the answers as the
// source's.
class SelfDrag : public ::testing::TestWithParam<NoxDragProtocol> {};

// Two contexts describe the one drag: drag on the source's side and received on the destination's.
// Calls on one are checked by the events and fields that turn up on the other, with a drain()
// between the steps to let the messages come round.
TEST_P(SelfDrag, RoundTrip) {
  in_child([this] {
    start_layer(display());
    forget_motif_drag_window();
    const NoxDragProtocol protocol = GetParam();
    NoxWindow *site = drop_site(100, 100);
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 600, 600, 10, 10);
    const std::vector<Atom> targets = {atom("text/plain"), XA_STRING};
    ContextPtr drag = begin_drag(source, targets);
    NoxWindow *dest = nullptr;
    NoxDragProtocol found = NOX_DRAG_PROTO_NONE;
    nox_drag_find_window(drag.get(), nullptr, 150, 160, &dest, &found);
    EXPECT_EQ(dest, site);
    EXPECT_EQ(found, NOX_DRAG_PROTO_XDND);
    // The lookup prefers XDND for a window that speaks both protocols, so the Motif run is had by
    // passing the parameter here in place of what was found.
    nox_drag_motion(drag.get(), dest, protocol, 150, 160, NOX_ACTION_COPY, copy_or_move, 10);
    nox_window_unref(dest);

    std::vector<EventPtr> events = drag_events(drain());
    // The source's own status for entering is queued first; the destination's enter and motion
    // follow once the messages have arrived.
    ASSERT_EQ(types_of(events),
              (std::vector<int>{NOX_DRAG_STATUS, NOX_DRAG_ENTER, NOX_DRAG_MOTION}));
    EXPECT_EQ(events[0]->dnd.context, drag.get());
    // No reference is taken, so this pointer is last used in nox_drag_status, before events is
    // filled again. The drop is followed through the context of its own event.
    NoxDragContext *received = events[1]->dnd.context;
    EXPECT_EQ(events[2]->dnd.context, received);
    EXPECT_FALSE(received->is_source);
    EXPECT_EQ(received->protocol, protocol);
    EXPECT_EQ(received->source_window, source);
    EXPECT_EQ(received->dest_window, site);
    EXPECT_EQ(events[1]->dnd.window, site);
    EXPECT_EQ(events[2]->dnd.x_root, 150);
    EXPECT_EQ(events[2]->dnd.y_root, 160);
    EXPECT_EQ(events[2]->dnd.time, 10u);
    EXPECT_EQ(received->suggested_action, NOX_ACTION_COPY);
    EXPECT_EQ(received->actions, copy_or_move);
    std::vector<Atom> expected_targets = targets;
    // Over Motif the targets arrive in ascending order of their atoms, while XDND keeps the order
    // in which the source offered them.
    if (protocol == NOX_DRAG_PROTO_MOTIF)
      std::sort(expected_targets.begin(), expected_targets.end());
    EXPECT_EQ(atoms_of(received->targets), expected_targets);
    EXPECT_EQ(nox_drag_get_selection(received), nox_drag_get_selection(drag.get()));
    // Two unset selections would also be equal, so the value is checked to be a real one.
    EXPECT_NE(nox_drag_get_selection(received), 0u);

    // The answer differs from the suggested copy, so a move in drag->action can only have come
    // from the destination.
    nox_drag_status(received, NOX_ACTION_MOVE, 11);
    events = drag_events(drain());
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_STATUS});
    EXPECT_EQ(events[0]->dnd.context, drag.get());
    EXPECT_EQ(events[0]->dnd.window, source);
    EXPECT_EQ(drag->action, NOX_ACTION_MOVE);

    nox_drag_drop(drag.get(), 12);
    events = drag_events(drain());
    std::vector<int> drop_types = {NOX_DROP_START};
    // A Motif drop is preceded by a leave, so the drop is the last event in both runs and is read
    // with back().
    if (protocol == NOX_DRAG_PROTO_MOTIF) drop_types.insert(drop_types.begin(), NOX_DRAG_LEAVE);
    ASSERT_EQ(types_of(events), drop_types);
    NoxDragContext *dropped = events.back()->dnd.context;
    EXPECT_EQ(events.back()->dnd.time, 12u);
    // The drop call passes only a time; the position is the one of the last motion, 150 and 160.
    EXPECT_EQ(events.back()->dnd.x_root, 150);
    EXPECT_EQ(events.back()->dnd.y_root, 160);
    EXPECT_EQ(dropped->suggested_action, NOX_ACTION_COPY);

    // Both calls are made whatever the protocol, as a destination would that does not look at it.
    // Under XDND one finished event results from the pair.
    nox_drop_finish(dropped, TRUE, 13);
    nox_drop_reply(dropped, TRUE, 13);
    events = drag_events(drain());
    if (protocol == NOX_DRAG_PROTO_XDND) {
      ASSERT_EQ(types_of(events), std::vector<int>{NOX_DROP_FINISHED});
      EXPECT_EQ(events[0]->dnd.context, drag.get());
    } else {
      // The Motif source learns the outcome from the selection, not here.
      EXPECT_TRUE(events.empty());
    }
  });
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, SelfDrag,
                         ::testing::Values(NOX_DRAG_PROTO_XDND, NOX_DRAG_PROTO_MOTIF),
                         [](const ::testing::TestParamInfo<NoxDragProtocol> &info) {
                           // The value becomes part of the test's name, where gtest allows
                           // letters, digits and underscores.
                           return info.param == NOX_DRAG_PROTO_XDND ? std::string("Xdnd")
                                                                    : std::string("Motif");
                         });

}  // namespace
