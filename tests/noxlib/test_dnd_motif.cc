// The Motif protocol against a peer client: the layer as the source over
// the peer's receiver (the shared target table on the drag window, the
// initiator info, the messages of each step), the layer as the destination
// of a peer that writes its records in the other byte order, and the
// peer's malformed records and messages.
#include <gtest/gtest.h>

#include "test_dnd.h"

// Both ends of a Motif drag are exercised with raw 20-byte records. As the source, the layer is
// driven by move_to, a lookup followed by a motion, and what it sends is collected with received
// and decoded by motif_messages. As the destination, it is fed records built by the fixture, its
// events come out of drain, and its replies are decoded the same way. The two sides also share X
// properties: the drag window named on the root, the target table on that window, and the
// initiator info on the source window. These must be in place before an enter message refers to
// them.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

const NoxDragAction copy_or_move = NoxDragAction(NOX_ACTION_COPY | NOX_ACTION_MOVE);

// This atom is the type of the initiator info; the property itself is named after the drag's
// selection. The target table and the receiver info use their atom as both name and type.
Atom info_atom() { return atom("_MOTIF_DRAG_INITIATOR_INFO"); }
Atom targets_atom() { return atom("_MOTIF_DRAG_TARGETS"); }
Atom receiver_atom() { return atom("_MOTIF_DRAG_RECEIVER_INFO"); }

// The local byte order of the records the layer writes.
const char local = [] {
  // The value 1 stored in 16 bits has 1 as its first byte on a little-endian host, which gives
  // 'l', and 0 on a big-endian one, which gives 'B'.
  const ilvouint16 probe = 1;
  return *reinterpret_cast<const char *>(&probe) == 1 ? 'l' : 'B';
}();

// The header common to the records, decoded, with the raw bytes kept for the fields that follow
// it. For reason 0x85 the time field means nothing, as that reply carries coordinates in those
// bytes.
struct Message {
  unsigned reason;
  char order;
  unsigned flags;
  unsigned long time;
  std::array<unsigned char, 20> bytes;
};

Message parse(const XClientMessageEvent &m) {
  const unsigned char *b = bytes_of(m);
  // The order is a single byte and can be read as it is; it then decides how the wider fields are
  // read. For example, flag bytes 32 00 under 'l' give 0x0032, and 00 31 under 'B' give 0x0031.
  Message parsed{b[0], char(b[1]), read16(b + 2, char(b[1])), read32(b + 4, char(b[1])), {}};
  std::memcpy(parsed.bytes.data(), b, 20);
  return parsed;
}

// The type and format are checked for each message, so a message of another protocol fails the
// test instead of being decoded as a Motif record.
std::vector<Message> motif_messages(const std::vector<XClientMessageEvent> &messages) {
  std::vector<Message> parsed;
  for (const XClientMessageEvent &m : messages) {
    EXPECT_EQ(name_of(m.message_type), "_MOTIF_DRAG_AND_DROP_MESSAGE");
    EXPECT_EQ(m.format, 8);
    parsed.push_back(parse(m));
  }
  return parsed;
}

std::vector<unsigned> reasons(const std::vector<Message> &messages) {
  std::vector<unsigned> codes;
  for (const Message &m : messages) codes.push_back(m.reason);
  return codes;
}

// The info is written little-endian on every host, so the layer has to go by the record's own
// order byte.
Window peer_receiver(Peer &peer, int x, int y) {
  Window target = peer.window(x, y, 100, 100);
  set_bytes(peer.display(), target, receiver_atom(), receiver_atom(), receiver_info('l'));
  return target;
}

// The caller gets the lookup's reference and must drop it. The result tells only what the lookup
// found: the motion may still have refused the window, and drag->dest_window shows whether it did.
NoxWindow *move_to(NoxDragContext *drag, int x, int y, ilvouint32 time,
                   NoxDragAction suggested = NOX_ACTION_COPY) {
  NoxWindow *dest = nullptr;
  NoxDragProtocol protocol = NOX_DRAG_PROTO_NONE;
  nox_drag_find_window(drag, nullptr, x, y, &dest, &protocol);
  EXPECT_EQ(protocol, NOX_DRAG_PROTO_MOTIF);
  nox_drag_motion(drag, dest, protocol, x, y, suggested, copy_or_move, time);
  return dest;
}

// A receiver's answer, as the peer sends it to the source window.
XEvent answer(Window to, unsigned reason, unsigned flags, char order = 'l') {
  // The time is fixed at 99 so that the tests can recognize it in the event. Only these eight
  // bytes are set here; motif() fills the rest with zeros.
  return motif(to, MotifRecord(order).u8(reason).u8(ilvouchar(order)).u16(flags).u32(99));
}

TEST(DndMotif, SourceDragsOverAReceiver) {
  in_child([] {
    start_layer(display());
    // The table is compared as a whole below, so lists from an earlier drag would make it differ.
    forget_motif_drag_window();
    Peer peer;
    Window target = peer_receiver(peer, 300, 300);
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL, 0, 0, 50, 50);
    // XA_STRING is a predefined atom with a low value, so it is listed last here but sorts first,
    // which makes the sorting visible.
    std::vector<Atom> targets = {atom("TEXT"), atom("COMPOUND_TEXT"), XA_STRING};
    ContextPtr drag = begin_drag(source, targets);
    NoxWindow *dest = move_to(drag.get(), 320, 330, 1000);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(xid(dest), target);
    nox_window_unref(dest);

    // The table on the shared drag window holds the targets sorted; the
    // initiator info names that list and the selection.
    Window drag_window = motif_drag_window();
    ASSERT_NE(drag_window, None);
    std::vector<Atom> sorted = targets;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(bytes_of(drag_window, targets_atom()), target_table(local, {sorted}));
    Atom selection = atom("_NOX_SELECTION_0");
    EXPECT_EQ(nox_drag_get_selection(drag.get()), selection);
    // The info has eight bytes: order, a zero, the index of the list in the table, and the
    // selection. The index is 0 because the table holds just one list.
    EXPECT_EQ(bytes_of(xid(source), selection),
              MotifRecord(local).u8(ilvouchar(local)).u8(0).u16(0).u32(selection).bytes());

    std::vector<Message> sent = motif_messages(received(peer));
    // The first motion over a new receiver sends an enter, code 0, and then the motion itself,
    // code 2.
    ASSERT_EQ(reasons(sent), (std::vector<unsigned>{0, 2}));
    for (const Message &m : sent) {
      EXPECT_EQ(m.order, local);
      EXPECT_EQ(m.time, 1000u);
    }
    EXPECT_EQ(sent[0].flags, 0u);
    // The enter record names the source window and the atom of the property where the receiver
    // finds the initiator info.
    EXPECT_EQ(read32(sent[0].bytes.data() + 8, local), xid(source));
    EXPECT_EQ(read32(sent[0].bytes.data() + 12, local), selection);
    // Copy suggested, copy and move offered.
    EXPECT_EQ(sent[1].flags, 0x0302u);
    EXPECT_EQ(read16(sent[1].bytes.data() + 8, local), 320u);
    EXPECT_EQ(read16(sent[1].bytes.data() + 10, local), 330u);

    // The peer has not answered the first motion yet, so this one is held back: the call returns
    // true and no message goes out.
    EXPECT_TRUE(nox_drag_motion(drag.get(), drag->dest_window, NOX_DRAG_PROTO_MOTIF, 321, 331,
                                NOX_ACTION_COPY, copy_or_move, 1001));
    EXPECT_TRUE(received(peer).empty());
    drain();

    struct Answer {
      const char *what;
      unsigned reason, flags;
      char order;
      NoxDragAction expected;
    };
    // In the flags, the low digit is the operation (1 move, 2 copy, 4 link) and the next digit
    // tells whether there is a valid site (3) or none (1). So 0x0032 accepts a copy and 0x0012
    // refuses although it names one. The order of the rows matters: the unknown operation 3 must
    // leave the move set by the row before it. The last row clears the action by its reason,
    // although its flags alone would accept a copy.
    const Answer answers[] = {
        {"valid site, copy", 0x82, 0x0032, 'l', NOX_ACTION_COPY},
        {"valid site, move, big-endian", 0x83, 0x0031, 'B', NOX_ACTION_MOVE},
        {"valid site, unknown operation keeps the action", 0x82, 0x0033, 'l', NOX_ACTION_MOVE},
        {"no drop site", 0x82, 0x0012, 'l', NoxDragAction(0)},
        {"valid site, link", 0x88, 0x0034, 'l', NOX_ACTION_LINK},
        {"drop-site leave", 0x84, 0x0032, 'l', NoxDragAction(0)},
    };
    for (const Answer &a : answers) {
      // No motion is sent between the rows and each answer ends the wait, so the waiting state is
      // put back by hand.
      priv(drag.get())->wait_state = DRAG_WAIT_MOTION;
      send_from(peer, xid(source), answer(xid(source), a.reason, a.flags, a.order));
      std::vector<EventPtr> events = drag_events(drain());
      ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_STATUS}) << a.what;
      // The answer arrives as a sent client message, but the status event is the layer's own and
      // is not marked as sent.
      EXPECT_FALSE(events[0]->dnd.send_event) << a.what;
      EXPECT_EQ(events[0]->dnd.time, 99u) << a.what;
      EXPECT_EQ(drag->action, a.expected) << a.what;
      EXPECT_EQ(priv(drag.get())->wait_state, DRAG_WAIT_NONE) << a.what;
    }

    // A new suggested action is announced as an operation change.
    nox_drag_motion(drag.get(), drag->dest_window, NOX_DRAG_PROTO_MOTIF, 322, 332, NOX_ACTION_MOVE,
                    copy_or_move, 1002);
    sent = motif_messages(received(peer));
    // The operation change takes the place of a plain motion and is the only message; the new
    // position is remembered for the drop.
    ASSERT_EQ(reasons(sent), std::vector<unsigned>{8});
    // The low byte 1 suggests a move; the high byte 3 offers copy, 2, together with move, 1.
    EXPECT_EQ(sent[0].flags, 0x0301u);

    nox_drag_drop(drag.get(), 1100);
    sent = motif_messages(received(peer));
    // The receiver gets a leave before the drop start, in this order.
    ASSERT_EQ(reasons(sent), (std::vector<unsigned>{1, 5}));
    EXPECT_EQ(read32(sent[0].bytes.data() + 8, local), xid(source));
    EXPECT_EQ(sent[1].time, 1100u);
    // nox_drag_drop takes no position, so the record carries that of the last motion, 322,332.
    EXPECT_EQ(read16(sent[1].bytes.data() + 8, local), 322u);
    EXPECT_EQ(read16(sent[1].bytes.data() + 10, local), 332u);
    EXPECT_EQ(read32(sent[1].bytes.data() + 12, local), selection);
    EXPECT_EQ(read32(sent[1].bytes.data() + 16, local), xid(source));
  });
}

// Drags offering the same targets in any order share one list of the
// table; a selection someone owns is not taken; the table follows what
// other clients write to the drag window.
TEST(DndMotif, SharedTargetTableAndSelection) {
  in_child([] {
    start_layer(display());
    forget_motif_drag_window();
    Peer peer;
    Window target = peer_receiver(peer, 300, 300);
    Window owner = peer.window(0, 0, 1, 1);
    // The peer owns the first name the search would try, which moves the layer on to
    // _NOX_SELECTION_1.
    XSetSelectionOwner(peer.display(), atom("_NOX_SELECTION_0"), owner, CurrentTime);
    XSync(peer.display(), False);
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    Atom x = atom("NOX_TEST_X"), y = atom("NOX_TEST_Y"), z = atom("NOX_TEST_Z");

    ContextPtr first = begin_drag(source, {x, y});
    nox_window_unref(move_to(first.get(), 350, 350, 10));
    // The same two targets the other way round must lead to the list already there and not add a
    // second one.
    ContextPtr second = begin_drag(source, {y, x});
    nox_window_unref(move_to(second.get(), 350, 350, 20));
    Atom selection = atom("_NOX_SELECTION_1");
    EXPECT_EQ(nox_drag_get_selection(first.get()), selection);
    Window drag_window = motif_drag_window();
    std::vector<Atom> sorted = {std::min(x, y), std::max(x, y)};
    EXPECT_EQ(bytes_of(drag_window, targets_atom()), target_table(local, {sorted}));
    EXPECT_EQ(bytes_of(xid(source), selection),
              MotifRecord(local).u8(ilvouchar(local)).u8(0).u16(0).u32(selection).bytes());

    // Another client puts z first; a drag of z finds it there.
    set_bytes(peer.display(), drag_window, targets_atom(), targets_atom(),
              target_table('B', {{z}, sorted}));
    // Lets the layer see that the property changed before the next drag looks for its list;
    // otherwise it would search the table it remembers.
    drain();
    ContextPtr third = begin_drag(source, {z});
    nox_window_unref(move_to(third.get(), 350, 350, 30));
    // The index is 0 again, but now stands for the list of z that the other client put first.
    EXPECT_EQ(bytes_of(xid(source), selection),
              MotifRecord(local).u8(ilvouchar(local)).u8(0).u16(0).u32(selection).bytes());
    // A drag that finds its list leaves the table alone, so it keeps the peer's byte order.
    EXPECT_EQ(bytes_of(drag_window, targets_atom()), target_table('B', {{z}, sorted}));

    // When the drag window goes, the next drag makes a new one.
    XDestroyWindow(peer.display(), drag_window);
    XSync(peer.display(), False);
    // The layer learns here that its drag window is gone. Without this step the next drag would
    // still rely on the destroyed one.
    drain();
    ContextPtr fourth = begin_drag(source, {z});
    nox_window_unref(move_to(fourth.get(), 350, 350, 40));
    Window new_drag_window = motif_drag_window();
    EXPECT_NE(new_drag_window, drag_window);
    // The new table starts afresh in the local order and holds only the list of the drag that made
    // it.
    EXPECT_EQ(bytes_of(new_drag_window, targets_atom()), target_table(local, {{z}}));
    (void)target;
  });
}

// When every selection name the search may try is owned, the drag finds
// no destination, and no further name is interned.
TEST(DndMotif, NoFreeSelection) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window target = peer_receiver(peer, 300, 300);
    Window owner = peer.window(0, 0, 1, 1);
    // Takes the names from _NOX_SELECTION_0 to _NOX_SELECTION_999, which is the whole range the
    // search covers.
    for (int i = 0; i < 1000; i++) {
      std::string name = "_NOX_SELECTION_" + std::to_string(i);
      XSetSelectionOwner(peer.display(), atom(name.c_str()), owner, CurrentTime);
    }
    XSync(peer.display(), False);
    NoxWindow *source = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    ContextPtr drag = begin_drag(source, {XA_STRING});
    ruxtest::LogCapture log;
    // The lookup still finds the receiver and its protocol, so the check inside move_to holds; it
    // is the motion that fails to take the window as destination.
    nox_window_unref(move_to(drag.get(), 350, 350, 10));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "No free selection")) << log.dump();
    EXPECT_EQ(drag->dest_window, nullptr);
    EXPECT_TRUE(received(peer).empty());
    // With True as its last argument XInternAtom does not create a name, so None proves that the
    // search stopped at 999 and never asked for number 1000.
    EXPECT_EQ(XInternAtom(nox_display, "_NOX_SELECTION_1000", True), Atom(None));

    // Once a name is free again, the next drag goes ahead.
    XSetSelectionOwner(peer.display(), atom("_NOX_SELECTION_500"), None, CurrentTime);
    XSync(peer.display(), False);
    // A new context begins its own search and must pass 500 owned names to reach the free one.
    ContextPtr next = begin_drag(source, {XA_STRING});
    nox_window_unref(move_to(next.get(), 350, 350, 20));
    EXPECT_EQ(nox_drag_get_selection(next.get()), atom("_NOX_SELECTION_500"));
    EXPECT_EQ(reasons(motif_messages(received(peer))), (std::vector<unsigned>{0, 2}));
    (void)target;
  });
}

// A peer's drag over a drop site, its records and messages all in the
// other byte order.
class MotifDestination : public ::testing::Test {
 protected:
  // On a little-endian host this differs from the local order, so a field read without regard to
  // the order byte comes out wrong. The layer's replies are still checked against the local order.
  static constexpr char peer_order = 'B';

  // The peer's drag window, target table and initiator info.
  void set_up_peer(Peer &peer) {
    // The site must exist before any record is built, since the messages are addressed to its
    // window.
    site = drop_site(100, 100);
    source = peer.window(500, 500, 20, 20);
    Window drag_window = peer.window(-100, -100, 10, 10);
    // The peer provides the drag window this time, so the layer has to read the table from a
    // window it did not make.
    set_property(peer.display(), peer.root(), "_MOTIF_DRAG_WINDOW", XA_WINDOW, {long(drag_window)});
    set_bytes(
        peer.display(), drag_window, targets_atom(), targets_atom(),
        target_table(peer_order, {{atom("NOX_TEST_A"), atom("NOX_TEST_B")}, {atom("NOX_TEST_C")}}));
    // Index 1 selects the second list of the table, so the drag should offer only NOX_TEST_C.
    set_bytes(peer.display(), source, atom("PEER_SELECTION"), info_atom(), info(1));
  }
  // The selection inside the record defaults to PEER_SELECTION whatever property the record is
  // stored under, so a test can vary the property name alone.
  std::vector<unsigned char> info(unsigned index, Atom selection = None) const {
    if (!selection) selection = atom("PEER_SELECTION");
    return MotifRecord(peer_order).u8(peer_order).u8(0).u16(index).u32(selection).bytes();
  }
  // Builds the eight header bytes; callers append the fields that belong to the code, and motif()
  // pads the result to 20 bytes.
  MotifRecord record(unsigned code, unsigned flags, unsigned long time) const {
    MotifRecord r(peer_order);
    r.u8(code).u8(peer_order).u16(flags).u32(time);
    return r;
  }
  // Code 0 carries the source window and the name of the property holding the initiator info.
  // Another property name points the layer at a different record without changing the message
  // otherwise.
  XEvent enter(unsigned long time, Atom property = None) const {
    if (!property) property = atom("PEER_SELECTION");
    return motif(xid(site), record(0, 0, time).u32(source).u32(property));
  }

  // Both are filled in by set_up_peer, so enter() and the records that name the source need it to
  // have run.
  NoxWindow *site = nullptr;
  Window source = None;
};

TEST_F(MotifDestination, PeersDragInTheOtherByteOrder) {
  in_child([this] {
    start_layer(display());
    Peer peer;
    set_up_peer(peer);

    send_from(peer, xid(site), enter(5000));
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_ENTER});
    ContextPtr context(events[0]->dnd.context);
    // The pointer comes from the event, and the next drain() replaces that event. The smart
    // pointer drops one reference at the end, so one has to be taken for it here.
    nox_drag_context_ref(context.get());
    EXPECT_EQ(context->protocol, NOX_DRAG_PROTO_MOTIF);
    EXPECT_FALSE(context->is_source);
    EXPECT_EQ(xid(context->source_window), source);
    EXPECT_EQ(context->dest_window, site);
    // The time of the enter becomes the start of the drag, against which the age of later messages
    // is judged.
    EXPECT_EQ(context->start_time, 5000u);
    EXPECT_EQ(atoms_of(context->targets), std::vector<Atom>{atom("NOX_TEST_C")});
    EXPECT_EQ(nox_drag_get_selection(context.get()), atom("PEER_SELECTION"));

    // Move suggested; move and link offered.
    send_from(peer, xid(site), motif(xid(site), record(2, 0x0501, 5001).u16(0x123).u16(0x145)));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_MOTION});
    EXPECT_EQ(events[0]->dnd.time, 5001u);
    // 0x123 and 0x145 are 291 and 325, which lie outside the 100 by 100 site at 100,100: the event
    // passes on the coordinates of the message as they are. Their two bytes also differ, so
    // swapped bytes would show.
    EXPECT_EQ(events[0]->dnd.x_root, 0x123);
    EXPECT_EQ(events[0]->dnd.y_root, 0x145);
    EXPECT_EQ(context->suggested_action, NOX_ACTION_MOVE);
    // The flags were 0x0501: the low byte 1 suggests a move, and the high byte 5 offers link, 4,
    // and move, 1.
    EXPECT_EQ(context->actions, NoxDragAction(NOX_ACTION_MOVE | NOX_ACTION_LINK));

    nox_drag_status(context.get(), NOX_ACTION_MOVE, 5002);
    nox_drag_status(context.get(), NOX_ACTION_MOVE, 5003);
    std::vector<Message> replies = motif_messages(received(peer));
    // The first acceptance after the enter is sent as 0x83, and one that follows an acceptance as
    // 0x82, although both calls ask for the same action.
    ASSERT_EQ(reasons(replies), (std::vector<unsigned>{0x83, 0x82}));
    EXPECT_EQ(replies[0].order, local);
    EXPECT_EQ(replies[0].flags, 0x0031u);
    EXPECT_EQ(replies[0].time, 5002u);
    // nox_drag_status takes no position; the reply repeats that of the last motion.
    EXPECT_EQ(read16(replies[0].bytes.data() + 8, local), 0x123u);
    EXPECT_EQ(read16(replies[0].bytes.data() + 10, local), 0x145u);

    // An operation change: link suggested, copy offered, at the last place.
    send_from(peer, xid(site), motif(xid(site), record(8, 0x0204, 5004)));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_MOTION});
    // The operation change has no coordinates of its own, so the layer makes a motion event from
    // the place it remembers.
    EXPECT_FALSE(events[0]->dnd.send_event);
    EXPECT_EQ(events[0]->dnd.x_root, 0x123);
    EXPECT_EQ(context->suggested_action, NOX_ACTION_LINK);
    EXPECT_EQ(context->actions, NOX_ACTION_COPY);
    nox_drag_status(context.get(), NoxDragAction(0), 5005);
    replies = motif_messages(received(peer));
    // While the last message was an operation change, the answer is 0x88, whether it refuses, as
    // here, or accepts, as the next one does. The flags 0x0010 mean no site and no operation.
    ASSERT_EQ(reasons(replies), std::vector<unsigned>{0x88});
    EXPECT_EQ(replies[0].flags, 0x0010u);
    nox_drag_status(context.get(), NOX_ACTION_COPY, 5006);
    send_from(peer, xid(site), motif(xid(site), record(2, 0x0202, 5007).u16(1).u16(2)));
    drain();
    // A copy was accepted before this motion, so refusing now is a change and goes out as 0x84.
    nox_drag_status(context.get(), NoxDragAction(0), 5008);
    EXPECT_EQ(reasons(motif_messages(received(peer))), (std::vector<unsigned>{0x88, 0x84}));

    // An enter older than the drag under way is stale.
    send_from(peer, xid(site), enter(4000));
    EXPECT_TRUE(drain().empty());
    send_from(peer, xid(site), motif(xid(site), record(2, 0x0202, 5009).u16(3).u16(4)));
    // The drag goes on with the same context, which shows that the older enter neither replaced
    // nor ended it.
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_MOTION});
    EXPECT_EQ(events[0]->dnd.context, context.get());

    send_from(
        peer, xid(site),
        motif(xid(site),
              record(5, 0x0202, 5100).u16(10).u16(20).u32(atom("PEER_SELECTION")).u32(source)));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DROP_START});
    // The drop comes with a context of its own, whose targets are filled in again. The pointer is
    // borrowed from the event without a reference, so once events is replaced below it is only
    // compared and no longer followed.
    NoxDragContext *dropped = events[0]->dnd.context;
    EXPECT_NE(dropped, context.get());
    EXPECT_EQ(events[0]->dnd.time, 5100u);
    EXPECT_EQ(events[0]->dnd.x_root, 10);
    EXPECT_EQ(events[0]->dnd.y_root, 20);
    EXPECT_EQ(atoms_of(dropped->targets), std::vector<Atom>{atom("NOX_TEST_C")});
    // The drop is made with the operation of its flags.
    EXPECT_EQ(dropped->action, NOX_ACTION_COPY);
    nox_drop_reply(dropped, TRUE, 5101);
    nox_drop_reply(dropped, FALSE, 5102);
    nox_drop_finish(dropped, TRUE, 5103);  // XDND only: nothing
    replies = motif_messages(received(peer));
    // Only the two replies produced messages; the finish added none.
    ASSERT_EQ(reasons(replies), (std::vector<unsigned>{0x85, 0x85}));
    // The accepted drop reports copy on a valid site. The refused one has 0 as its operation and 1
    // as its site digit, the same as a refused motion, with 0x2000 on top.
    EXPECT_EQ(replies[0].flags, 0x0032u);
    EXPECT_EQ(replies[1].flags, 0x2010u);
    // This reply has no time: the coordinates stand at bytes 4 and 6, directly after the flags.
    EXPECT_EQ(read16(replies[0].bytes.data() + 4, local), 10u);
    EXPECT_EQ(read16(replies[0].bytes.data() + 6, local), 20u);

    send_from(peer, xid(site), motif(xid(site), record(1, 0, 5200).u32(source)));
    events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DRAG_LEAVE});
    // After the drop its context is the current one, so the leave refers to it and not to the
    // context of the enter.
    EXPECT_EQ(events[0]->dnd.context, dropped);
  });
}

// Each bad record or message is dropped without an event, with the
// warning the row names; a failed enter ends the drag under way.
TEST_F(MotifDestination, MalformedRecordsAndMessages) {
  in_child([this] {
    start_layer(display());
    Peer peer;
    set_up_peer(peer);
    std::vector<unsigned char> short_info = info(0);
    // Four bytes hold the order and the index but lose the selection.
    short_info.resize(4);
    set_bytes(peer.display(), source, atom("INFO_SHORT"), info_atom(), short_info);
    // The table has two lists, so 1 is the highest index it can answer.
    set_bytes(peer.display(), source, atom("INFO_BAD_INDEX"), info_atom(), info(3));
    set_bytes(peer.display(), source, atom("INFO_BAD_ORDER"), info_atom(),
              MotifRecord('l').u8('x').u8(0).u16(0).u32(1).bytes());
    // Two items of 32 bits make the expected eight bytes, so only the format is wrong.
    set_property(peer.display(), source, "INFO_FORMAT_32", info_atom(), {1, 2});
    Window drag_window = Window(items_of(peer.root(), "_MOTIF_DRAG_WINDOW").at(0));
    std::vector<unsigned char> good_table = bytes_of(drag_window, targets_atom());
    // The header still states the full length, 24 bytes, but only 21 remain and the last atom is
    // cut.
    std::vector<unsigned char> truncated(good_table.begin(), good_table.end() - 3);
    std::vector<unsigned char> long_count = good_table;
    // Bytes 8 and 9 are the count of the first list in big-endian order, so it now claims 64 atoms
    // instead of 2.
    long_count[9] = 0x40;  // the first list claims far more atoms than follow
    std::vector<unsigned char> wrong_total = good_table;
    // The total is in bytes 4 to 7, and its low byte goes from 24 to 28 while the property keeps
    // its 24 bytes.
    wrong_total[7] += 4;
    // Well formed, but beyond what a table may take: 60,000 lists of four.
    std::vector<std::vector<Atom>> many(60000, std::vector<Atom>(4, atom("NOX_TEST_C")));
    std::vector<unsigned char> huge = target_table(peer_order, many);
    // Each list takes 2 + 4 * 4 = 18 bytes, so the table has 8 + 60,000 * 18 = 1,080,008 bytes,
    // just above the limit of 1,048,576. The number of lists still fits its 16-bit field.
    ASSERT_GT(huge.size(), 1024u * 1024);
    std::vector<unsigned char> tiny_total = good_table;
    // A total of 4 is less than the 8 bytes of the header that contains it.
    tiny_total[7] = 4;
    // A window that exists but is not the source of the drag, so a leave naming it must not end
    // the drag.
    Window stranger = peer.window(0, 0, 1, 1);

    const std::string bad_info = "Error reading initiator info";
    const std::string bad_index = "Invalid target index in TOP_LEVEL_ENTER MESSAGE";
    const std::string bad_table = "Error reading Motif target table";
    struct Row {
      const char *what;
      XEvent message;
      std::vector<unsigned char> table;  // empty: the good one
      std::string warning;
      bool drag_survives;
    };
    auto message = [&](MotifRecord r, int format = 8) { return motif(xid(site), r, format); };
    const Row rows[] = {
        {"message of format 32", message(record(2, 0x0202, 6000), 32), {}, "", true},
        {"unknown byte order",
         message(MotifRecord('B').u8(2).u8('x').u16(0).u32(6000)),
         {},
         "",
         true},
        {"code 6", message(record(6, 0, 6000)), {}, "", true},
        {"code 9", message(record(9, 0, 6000)), {}, "", true},
        {"drop-start reply", message(record(0x85, 0, 6000)), {}, "", true},
        {"status for no drag of ours", message(record(0x82, 0x32, 6000)), {}, "", true},
        {"motion older than the drag", message(record(2, 0x0202, 10)), {}, "", true},
        {"leave older than the drag", message(record(1, 0, 10).u32(source)), {}, "", true},
        {"leave from another source", message(record(1, 0, 6000).u32(stranger)), {}, "", true},
        {"initiator info missing", enter(6000, atom("INFO_NONE")), {}, bad_info, false},
        {"initiator info short", enter(6000, atom("INFO_SHORT")), {}, bad_info, false},
        {"initiator info of format 32", enter(6000, atom("INFO_FORMAT_32")), {}, bad_info, false},
        {"initiator info of unknown byte order",
         enter(6000, atom("INFO_BAD_ORDER")),
         {},
         bad_info,
         false},
        {"index past the table", enter(6000, atom("INFO_BAD_INDEX")), {}, bad_index, false},
        {"table cut short", enter(6000), truncated, bad_table, false},
        {"list longer than the table", enter(6000), long_count, bad_table, false},
        {"total that does not match", enter(6000), wrong_total, bad_table, false},
        {"total below the header", enter(6000), tiny_total, bad_table, false},
        {"table above 1 MiB", enter(6000), huge, bad_table, false},
        {"enter from a window that is gone",
         message(record(0, 0, 6000).u32(0x7ffffff0).u32(atom("PEER_SELECTION"))),
         {},
         "",
         false},
    };
    for (const Row &row : rows) {
      // Each row begins with a good drag. One that survived the row before also started at 5000,
      // and an enter of the same time is not older, so it is accepted.
      send_from(peer, xid(site), enter(5000));
      ASSERT_EQ(types_of(drain()), std::vector<int>{NOX_DRAG_ENTER}) << row.what;
      // The bad table is written only after the good enter, so the row's own message is the first
      // that has to read it.
      if (!row.table.empty())
        set_bytes(peer.display(), drag_window, targets_atom(), targets_atom(), row.table);
      ruxtest::LogCapture log;
      send_from(peer, xid(site), row.message);
      EXPECT_TRUE(drain().empty()) << row.what;
      // When the table cannot be read there is no list for index 1 either, so the index warning is
      // expected along with that of the table.
      if (row.warning == bad_table) {
        EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, bad_index)) << row.what << log.dump();
      }
      if (!row.warning.empty())
        EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, row.warning)) << row.what << log.dump();
      else
        EXPECT_EQ(log.entries().size(), 0u) << row.what << log.dump();
      // The good table has to be back before the next row, whose first enter depends on it.
      if (!row.table.empty())
        set_bytes(peer.display(), drag_window, targets_atom(), targets_atom(), good_table);

      // A motion later than the good enter serves as a probe: it becomes an event only if a drag
      // is still under way.
      send_from(peer, xid(site), motif(xid(site), record(2, 0x0202, 5001).u16(1).u16(2)));
      std::vector<EventPtr> events = drain();
      if (row.drag_survives)
        EXPECT_EQ(types_of(events), std::vector<int>{NOX_DRAG_MOTION}) << row.what;
      else
        EXPECT_TRUE(events.empty()) << row.what;
    }
  });
}

}  // namespace
