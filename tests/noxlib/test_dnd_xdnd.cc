// The XDND protocol against a peer client: the layer as the source of a
// drag over the peer's aware windows (and their proxies, and the root),
// the layer as the destination of the peer's drag, and the peer's
// malformed messages, which must leave the drag as it was.
#include <gtest/gtest.h>

#include "test_dnd.h"

// Plays the other end of the protocol by hand. As a source, the layer is driven by nox_drag_motion
// and nox_drag_drop, and received() shows the client messages that reached the peer, whose replies
// go back through send_from. As a destination, it is fed messages by the XdndDestination fixture,
// and drain() shows the events they became. Message words are compared in raw form, so the tests
// pin the layout on the wire as well as the behaviour. Sending, draining and checking alternate,
// because the layer acts on a message only when its queue is drained.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

const NoxDragAction copy_or_move = NoxDragAction(NOX_ACTION_COPY | NOX_ACTION_MOVE);

// There are five names and n is not checked, so it must be at most 5. Three targets fit into an
// XdndEnter message; four is the smallest number that needs the type list.
std::vector<Atom> some_targets(size_t n) {
  const char *names[] = {"text/plain", "STRING", "UTF8_STRING", "text/uri-list", "TEXT"};
  std::vector<Atom> targets;
  for (size_t i = 0; i < n; i++) targets.push_back(atom(names[i]));
  return targets;
}

// Finds the destination at the point and moves there.
NoxWindow *move_to(NoxDragContext *drag, int x, int y, ilvouint32 time,
                   NoxDragAction suggested = NOX_ACTION_COPY) {
  NoxWindow *dest = nullptr;
  NoxDragProtocol protocol = NOX_DRAG_PROTO_NONE;
  nox_drag_find_window(drag, nullptr, x, y, &dest, &protocol);
  nox_drag_motion(drag, dest, protocol, x, y, suggested, copy_or_move, time);
  // The reference from the lookup passes to the caller, who has to unref it. With no window found
  // this is null, and the motion was made with no destination.
  return dest;
}

// One whole drag in order: enter and position, a motion held back while an answer is due, three
// answers, the drop and the finish.
TEST(DndXdnd, SourceDragsOverAnAwarePeer) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window target = peer.window(300, 300, 100, 100);
    set_property(peer.display(), target, "XdndAware", XA_ATOM, {3});
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 50, 50);
    // Three is the most that the message itself can carry, in its words 2 to 4, so this drag does
    // without the type list.
    std::vector<Atom> targets = some_targets(3);
    ContextPtr drag = begin_drag(source, targets);

    NoxWindow *dest = nullptr;
    NoxDragProtocol protocol = NOX_DRAG_PROTO_NONE;
    nox_drag_find_window(drag.get(), nullptr, 320, 330, &dest, &protocol);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(xid(dest), target);
    EXPECT_EQ(protocol, NOX_DRAG_PROTO_XDND);
    // False means the caller need not wait: the messages have gone out. The motion further down
    // returns true because the answer to this one is still due.
    EXPECT_FALSE(
        nox_drag_motion(drag.get(), dest, protocol, 320, 330, NOX_ACTION_COPY, copy_or_move, 1000));
    nox_window_unref(dest);

    // A position message has room for one action, the suggested one, so the full offer is left as
    // a property on the source window for the peer to read.
    EXPECT_EQ(items_of(xid(source), "XdndActionList"),
              (std::vector<long>{long(atom("XdndActionCopy")), long(atom("XdndActionMove"))}));
    std::vector<XClientMessageEvent> messages = received(peer);
    ASSERT_EQ(names_of(messages), (std::vector<std::string>{"XdndEnter", "XdndPosition"}));
    EXPECT_EQ(messages[0].window, target);
    std::array<ilvouint32, 5> enter = words(messages[0]);
    EXPECT_EQ(enter[0], xid(source));
    // The version, 3, sits in the top byte. Bit 0 is clear, which says that the targets are in the
    // message and not in a list.
    EXPECT_EQ(enter[1], 3u << 24);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(enter[2 + i], targets[i]) << i;
    std::array<ilvouint32, 5> position = words(messages[1]);
    EXPECT_EQ(position[0], xid(source));
    // The root x is in the upper 16 bits and y in the lower: 320 and 330 are 0x140 and 0x14A,
    // giving 0x0140014A.
    EXPECT_EQ(position[2], 320u << 16 | 330u);
    EXPECT_EQ(position[3], 1000u);
    EXPECT_EQ(position[4], atom("XdndActionCopy"));

    // Until the peer answers, further motion sends nothing.
    EXPECT_TRUE(nox_drag_motion(drag.get(), drag->dest_window, NOX_DRAG_PROTO_XDND, 325, 335,
                                NOX_ACTION_COPY, copy_or_move, 1010));
    EXPECT_TRUE(received(peer).empty());

    // Entering told the program at once, as a synthetic status.
    std::vector<EventPtr> events = drag_events(drain());
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_STATUS});
    EXPECT_TRUE(events[0]->dnd.send_event);
    EXPECT_EQ(events[0]->dnd.window, source);
    EXPECT_EQ(events[0]->dnd.context, drag.get());

    struct Answer {
      long accept;
      const char *action;
      NoxDragAction expected;
    };
    // A refusal may name an action; it still refuses.
    for (const Answer &answer : {Answer{3, "XdndActionMove", NOX_ACTION_MOVE},
                                 Answer{0, "XdndActionCopy", NoxDragAction(0)},
                                 Answer{1, "XdndActionPrivate", NOX_ACTION_COPY}}) {
      // Bit 0 of the second word accepts the drop, so 3 and 1 accept and 0 refuses. The action
      // word counts only when that bit is set, and an accepted private action is read as a copy.
      send_from(peer, xid(source),
                xdnd("XdndStatus", xid(source),
                     {long(target), answer.accept, 0, 0, long(atom(answer.action))}));
      events = drag_events(drain());
      ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_STATUS}) << answer.action;
      EXPECT_FALSE(events[0]->dnd.send_event);
      EXPECT_EQ(drag->action, answer.expected) << answer.action;
      // An answer ends the waiting even when it refuses; otherwise later motion over this window
      // would stay held back.
      EXPECT_EQ(priv(drag.get())->wait_state, DRAG_WAIT_NONE);
    }

    // The last answer accepted, so the drop goes out. Its time is in word 2, with word 1 left
    // between it and the source.
    nox_drag_drop(drag.get(), 1200);
    messages = received(peer);
    ASSERT_EQ(names_of(messages), std::vector<std::string>{"XdndDrop"});
    EXPECT_EQ(words(messages[0])[0], xid(source));
    EXPECT_EQ(words(messages[0])[2], 1200u);
    // The peer's finish names the target in word 0 and becomes an event on the source's context,
    // which still has its selection afterwards.
    send_from(peer, xid(source), xdnd("XdndFinished", xid(source), {long(target), 0, 0, 0, 0}));
    events = drag_events(drain());
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DROP_FINISHED});
    EXPECT_EQ(events[0]->dnd.context, drag.get());
    EXPECT_EQ(nox_drag_get_selection(drag.get()), atom("XdndSelection"));
  });
}

// More than three targets go into the type list, written once for the
// drag; each change of window leaves the old one, enters the new one and
// tells the program.
TEST(DndXdnd, TypeListAndChangingWindows) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window first = peer.window(100, 400, 100, 100);
    Window second = peer.window(300, 400, 100, 100);
    for (Window w : {first, second}) set_property(peer.display(), w, "XdndAware", XA_ATOM, {3});
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    std::vector<Atom> targets = some_targets(4);
    ContextPtr drag = begin_drag(source, targets);

    nox_window_unref(move_to(drag.get(), 150, 450, 10));
    std::vector<long> listed(targets.begin(), targets.end());
    EXPECT_EQ(items_of(xid(source), "XdndTypeList"), listed);
    std::vector<XClientMessageEvent> messages = received(peer);
    ASSERT_EQ(names_of(messages), (std::vector<std::string>{"XdndEnter", "XdndPosition"}));
    // The version 3 in the top byte plus bit 0 gives 0x03000001. The three target words are zero,
    // since the list on the source window holds them all.
    EXPECT_EQ(words(messages[0]),
              (std::array<ilvouint32, 5>{ilvouint32(xid(source)), 0x03000001u, 0, 0, 0}));
    // Deleting the list makes a second writing visible: if entering the next window wrote it
    // again, the property would be back when it is looked for below.
    XDeleteProperty(nox_display, xid(source), atom("XdndTypeList"));
    // Takes away the status from the first window, so that the one found later belongs to the
    // second.
    drain();

    // The first window has not answered its position yet. That holds back motion over the same
    // window, but not a change to another one.
    nox_window_unref(move_to(drag.get(), 350, 450, 20));
    messages = received(peer);
    // The old window must hear its leave before the new one is entered, so the order matters as
    // well as the addressees.
    ASSERT_EQ(names_of(messages),
              (std::vector<std::string>{"XdndLeave", "XdndEnter", "XdndPosition"}));
    EXPECT_EQ(messages[0].window, first);
    EXPECT_EQ(messages[1].window, second);
    EXPECT_EQ(messages[2].window, second);
    EXPECT_EQ(words(messages[1])[1], 0x03000001u);
    EXPECT_TRUE(items_of(xid(source), "XdndTypeList").empty());
    std::vector<EventPtr> events = drag_events(drain());
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_STATUS});
    EXPECT_TRUE(events[0]->dnd.send_event);

    // Off every window: a leave, and no destination left.
    nox_drag_motion(drag.get(), nullptr, NOX_DRAG_PROTO_NONE, 700, 10, NOX_ACTION_COPY,
                    copy_or_move, 30);
    EXPECT_EQ(names_of(received(peer)), std::vector<std::string>{"XdndLeave"});
    EXPECT_EQ(drag->dest_window, nullptr);
    // Without a destination there is no agreed action either, so none is left over from an earlier
    // window.
    EXPECT_EQ(drag->action, 0);
  });
}

// A window may hand its messages to a proxy; the root takes its messages
// through the event mask ButtonPress, so that a client listening there
// hears them.
TEST(DndXdnd, ProxyAndRoot) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window delegating = peer.window(100, 100, 100, 100);
    Window proxy = peer.window(0, 0, 1, 1);
    set_property(peer.display(), delegating, "XdndProxy", XA_WINDOW, {long(proxy)});
    // The proxy has to name itself, or it would be passed over and the delegating window, which is
    // not aware, would give no destination.
    set_property(peer.display(), proxy, "XdndProxy", XA_WINDOW, {long(proxy)});
    set_property(peer.display(), proxy, "XdndAware", XA_ATOM, {3});
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 600, 600, 10, 10);
    ContextPtr drag = begin_drag(source, some_targets(1));

    NoxWindow *dest = move_to(drag.get(), 150, 150, 10);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(xid(dest), proxy);
    nox_window_unref(dest);
    std::vector<XClientMessageEvent> messages = received(peer);
    ASSERT_EQ(names_of(messages), (std::vector<std::string>{"XdndEnter", "XdndPosition"}));
    // The messages name the window under the pointer, not the proxy.
    EXPECT_EQ(messages[0].window, delegating);
    // Aborting over a window that was entered tells it so with a leave, though its position was
    // never answered.
    nox_drag_abort(drag.get(), 11);
    EXPECT_EQ(names_of(received(peer)), std::vector<std::string>{"XdndLeave"});

    // The selection must be in place before the drag reaches the root, as the server delivers a
    // message sent with this mask only to clients that asked for it.
    XSelectInput(peer.display(), peer.root(), ButtonPressMask);
    // With this property the root is treated as an XDND window and gets messages. Without it the
    // lookup would choose the root-window protocol, which sends nothing.
    set_property(peer.display(), peer.root(), "XdndAware", XA_ATOM, {3});
    ContextPtr over_root = begin_drag(source, some_targets(1));
    dest = move_to(over_root.get(), 900, 20, 20);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(xid(dest), peer.root());
    nox_window_unref(dest);
    EXPECT_EQ(names_of(received(peer)), (std::vector<std::string>{"XdndEnter", "XdndPosition"}));
    // The root outlives the test's own windows, and the property would stay on it, turning later
    // root-window drags on this server into XDND ones. The sync makes sure that the deletion is
    // done before the test ends.
    XDeleteProperty(peer.display(), peer.root(), atom("XdndAware"));
    XSync(peer.display(), False);
  });
}

// Holds what the sending helpers need: the peer, the drop site and the source window. Each test
// fills all three in its body before the first enter() or send(), which use them unchecked.
class XdndDestination : public ::testing::Test {
 protected:
  void enter(std::array<long, 5> l) { send(xdnd("XdndEnter", xid(site), l)); }
  void send(XEvent xevent) { send_from(*peer, xid(site), xevent); }
  std::array<long, 5> enter_words() const {
    // The middle target word is left empty on purpose: the layer must skip it and still take the
    // one after it, so two targets are expected.
    return {long(source), 3L << 24, long(atom("text/plain")), 0, long(atom("STRING"))};
  }

  // Borrowed from a Peer local to the test body, so it is good only while that body runs.
  Peer *peer = nullptr;
  NoxWindow *site = nullptr;
  Window source = None;
};

TEST_F(XdndDestination, PeersDragBecomesEvents) {
  in_child([this] {
    start_layer(display());
    Peer the_peer;
    peer = &the_peer;
    site = drop_site(100, 100);
    source = peer->window(500, 500, 20, 20);
    set_property(peer->display(), source, "XdndActionList", XA_ATOM,
                 {long(atom("XdndActionMove")), long(atom("XdndActionPrivate"))});

    enter(enter_words());
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_ENTER});
    ContextPtr context(events[0]->dnd.context);
    // The event owns its context and events is replaced below, so a reference is added for
    // ContextPtr to release. The context can then be compared up to the final leave.
    nox_drag_context_ref(context.get());
    EXPECT_EQ(events[0]->dnd.window, site);
    EXPECT_EQ(context->protocol, NOX_DRAG_PROTO_XDND);
    EXPECT_FALSE(context->is_source);
    EXPECT_EQ(xid(context->source_window), source);
    EXPECT_EQ(context->dest_window, site);
    EXPECT_EQ(atoms_of(context->targets), (std::vector<Atom>{atom("text/plain"), atom("STRING")}));
    // The private action reads as a copy.
    EXPECT_EQ(context->actions, copy_or_move);
    EXPECT_EQ(nox_drag_get_selection(context.get()), atom("XdndSelection"));

    // The position suggests a move. That sets suggested_action but does not narrow the actions,
    // which still come from the source's list.
    send(xdnd("XdndPosition", xid(site),
              {long(source), 0, 150L << 16 | 160, 2000, long(atom("XdndActionMove"))}));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_MOTION});
    EXPECT_EQ(events[0]->dnd.time, 2000u);
    EXPECT_EQ(events[0]->dnd.x_root, 150);
    EXPECT_EQ(events[0]->dnd.y_root, 160);
    EXPECT_EQ(context->suggested_action, NOX_ACTION_MOVE);
    EXPECT_EQ(context->actions, copy_or_move);

    // Two answers to one position are both sent, since a destination may change its mind without
    // waiting for the pointer to move.
    nox_drag_status(context.get(), NOX_ACTION_COPY, 2001);
    nox_drag_status(context.get(), NoxDragAction(0), 2002);
    std::vector<XClientMessageEvent> messages = received(*peer);
    ASSERT_EQ(names_of(messages), (std::vector<std::string>{"XdndStatus", "XdndStatus"}));
    EXPECT_EQ(messages[0].window, source);
    // Accepting sends 3, the acceptance bit together with the wish for further positions, and the
    // action chosen. The refusal below has zero in both places.
    EXPECT_EQ(words(messages[0]), (std::array<ilvouint32, 5>{ilvouint32(xid(site)), 3, 0, 0,
                                                             ilvouint32(atom("XdndActionCopy"))}));
    EXPECT_EQ(words(messages[1]), (std::array<ilvouint32, 5>{ilvouint32(xid(site)), 0, 0, 0, 0}));

    // The source changes its offer during the drag.
    set_property(peer->display(), source, "XdndActionList", XA_ATOM,
                 {long(atom("XdndActionLink"))});
    // The property change makes no event for the program, yet draining is what lets the layer
    // notice it, so the actions are read only afterwards.
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(context->actions, NOX_ACTION_LINK);

    // The message carries a time but no position; the event's 150 and 160 are kept from the last
    // XdndPosition.
    send(xdnd("XdndDrop", xid(site), {long(source), 0, 2100, 0, 0}));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DROP_START});
    EXPECT_EQ(events[0]->dnd.time, 2100u);
    EXPECT_EQ(events[0]->dnd.x_root, 150);
    EXPECT_EQ(events[0]->dnd.y_root, 160);
    nox_drop_finish(context.get(), TRUE, 2101);
    nox_drop_reply(context.get(), TRUE, 2101);  // Motif only: nothing
    messages = received(*peer);
    ASSERT_EQ(names_of(messages), std::vector<std::string>{"XdndFinished"});
    EXPECT_EQ(words(messages[0])[0], xid(site));

    // Finishing does not detach the context: a leave that comes after it is still matched to the
    // same drag.
    send(xdnd("XdndLeave", xid(site), {long(source), 0, 0, 0, 0}));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_LEAVE});
    EXPECT_EQ(events[0]->dnd.context, context.get());
  });
}

// With bit 0 the targets come from the source's type list, whatever the
// message's own words say; without an action list the offer is the
// suggested action.
TEST_F(XdndDestination, TypeListOfTheSource) {
  in_child([this] {
    start_layer(display());
    Peer the_peer;
    peer = &the_peer;
    site = drop_site(100, 100);
    source = peer->window(500, 500, 20, 20);
    std::vector<Atom> five = some_targets(5);
    set_property(peer->display(), source, "XdndTypeList", XA_ATOM,
                 std::vector<long>(five.begin(), five.end()));
    // The message names one target while the list has five, so the result shows which of the two
    // was read.
    enter({long(source), 3L << 24 | 1, long(atom("TEXT")), 0, 0});
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_ENTER});
    NoxDragContext *context = events[0]->dnd.context;
    EXPECT_EQ(atoms_of(context->targets), five);
    send(xdnd("XdndPosition", xid(site),
              {long(source), 0, 1L << 16 | 2, 5, long(atom("XdndActionLink"))}));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_MOTION});
    // The source has no XdndActionList, so the link suggested by the position stands as the whole
    // offer.
    EXPECT_EQ(context->actions, NOX_ACTION_LINK);
  });
}

// Each malformed or unexpected message is dropped without an event; the
// drag under way stays as it was unless the row says a new enter ended
// it.
TEST_F(XdndDestination, MalformedMessagesAreDropped) {
  in_child([this] {
    start_layer(display());
    Peer the_peer;
    peer = &the_peer;
    site = drop_site(100, 100);
    source = peer->window(500, 500, 20, 20);
    Window stranger = peer->window(520, 520, 20, 20);
    // The property has four entries, enough for a type list, but is of type integer, so the type
    // is what the layer must object to.
    set_property(peer->display(), stranger, "XdndTypeList", XA_INTEGER, {1, 2, 3, 4});
    Window gone = peer->window(540, 540, 5, 5);
    XDestroyWindow(peer->display(), gone);
    XSync(peer->display(), False);

    struct Row {
      const char *what;
      XEvent message;
      // Whether a valid position from the original source still makes a motion event after the
      // row's message.
      bool drag_survives;
    };
    auto enter_from = [&](Window from, long flags) {
      return xdnd("XdndEnter", xid(site), {long(from), 3L << 24 | flags, 0, 0, 0});
    };
    // An enter of another version or format is turned down before it touches the current drag. An
    // enter of version 3 from a bad window or with a bad list has already ended the old drag when
    // it fails, and no leave event tells of it.
    const Row rows[] = {
        {"enter of version 4", xdnd("XdndEnter", xid(site), {long(source), 4L << 24, 0, 0, 0}),
         true},
        {"enter of version 2", xdnd("XdndEnter", xid(site), {long(source), 2L << 24, 0, 0, 0}),
         true},
        {"enter of format 8", xdnd("XdndEnter", xid(site), enter_words(), 8), true},
        {"enter from a window that is gone", enter_from(gone, 0), false},
        {"enter from no window", enter_from(None, 0), false},
        {"enter whose type list is missing", enter_from(source, 1), false},
        {"enter whose type list is not of atoms", enter_from(stranger, 1), false},
        {"position from another source",
         xdnd("XdndPosition", xid(site), {long(stranger), 0, 0, 0, 0}), true},
        {"position of format 16", xdnd("XdndPosition", xid(site), {long(source), 0, 0, 0, 0}, 16),
         true},
        {"drop from another source", xdnd("XdndDrop", xid(site), {long(stranger), 0, 0, 0, 0}),
         true},
        {"leave from another source", xdnd("XdndLeave", xid(site), {long(stranger), 0, 0, 0, 0}),
         true},
        {"status for no drag of ours", xdnd("XdndStatus", xid(site), {long(source), 3, 0, 0, 0}),
         true},
        {"finished for no drag of ours",
         xdnd("XdndFinished", xid(site), {long(source), 0, 0, 0, 0}), true},
        {"finished of format 8", xdnd("XdndFinished", xid(site), {0, 0, 0, 0, 0}, 8), true},
    };
    for (const Row &row : rows) {
      // A fresh, valid enter opens each row, so no row depends on how the one before it ended.
      enter(enter_words());
      ASSERT_EQ(types_of(drain()), std::vector<int>{NOX_DRAG_ENTER}) << row.what;
      send(row.message);
      EXPECT_TRUE(drain().empty()) << row.what;
      // The probe: silence after the bad message does not tell a kept drag from a lost one, but
      // this position does. It gives a motion if the drag is still there and nothing if it is
      // gone.
      send(xdnd("XdndPosition", xid(site), {long(source), 0, 0, 7, 0}));
      std::vector<EventPtr> events = drain();
      if (row.drag_survives) {
        ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_MOTION}) << row.what;
        // A motion alone would not be enough, as the context must still belong to the original
        // source and not to the window named in the bad message.
        EXPECT_EQ(xid(events[0]->dnd.context->source_window), source) << row.what;
      } else {
        EXPECT_TRUE(events.empty()) << row.what;
      }
    }
  });
}

}  // namespace
