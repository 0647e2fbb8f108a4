// Client messages: the WM_PROTOCOLS filter, client-message filters, the
// data of each format converted both ways (format-32 items are 32 bits
// here and longs in Xlib), and sending to one window and to every client
// window of the screen.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <cstring>
#include <set>
#include <vector>

#include "test_events.h"

// Drives client messages both ways between the layer and a second X connection. For the incoming
// direction a Peer sends hand-built XEvents and the test compares the records that drain returns;
// for the outgoing one a NoxEvent is filled, sent by the layer and read back from the Peer's
// connection or from the layer's own queue. The items table is shared by the format-32 tests, and
// filter_runs collects which filters ran. The window has to exist before a message can name its
// id, so the tests start the layer and make their windows first.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// The first two items have the top bit set and turn negative as signed 32-bit values, so a
// conversion that forgets to cut a widened long back to 32 bits shows up. The others show a
// swapped order of items or bytes.
const ilvouint32 items[5] = {0xffffffffu, 0x80000000u, 1, 0, 0x12345678u};

// A WM_PROTOCOLS message names its protocol in the first item and carries a time in the second, so
// the two calls below differ only in data.l[0].
XEvent protocols_message(Window xwindow, NoxAtom protocol) {
  XEvent xevent = client_message(xwindow, nox_wm_protocols, 32);
  xevent.xclient.data.l[0] = long(protocol);
  xevent.xclient.data.l[1] = CurrentTime;
  return xevent;
}

TEST(EventClient, DeleteWindowBecomesDeleteOtherProtocolsAreDropped) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    // This message goes first on purpose: the delete request behind it on the same connection does
    // arrive, so a missing first event means it was dropped and not merely late.
    send_from(peer, xid(window), protocols_message(xid(window), nox_wm_take_focus));
    send_from(peer, xid(window), protocols_message(xid(window), nox_wm_delete_window));
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DELETE});
    EXPECT_EQ(events[0]->any.window, window);
    EXPECT_TRUE(events[0]->any.send_event);
  });
}

// Xlib keeps format-32 items in longs; the record in 32-bit units, so an
// item with its top bit set reads back as it was sent.
TEST(EventClient, DataOfEachFormatIsReadItemByItem) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    Window x = xid(window);
    XEvent longs = client_message(x, atom("NOX_TEST_LONGS"), 32);
    // The detour through ilvoint32 extends the sign where long has 64 bits, as Xlib does with
    // items it receives: 0x80000000 is stored as -2147483648.
    for (int i = 0; i < 5; i++) longs.xclient.data.l[i] = long(ilvoint32(items[i]));
    send_from(peer, x, longs);
    XEvent shorts = client_message(x, atom("NOX_TEST_SHORTS"), 16);
    // Even places hold 0, 2000 up to 8000 and odd ones -1 down to -9, so both bytes and the sign
    // of a 16-bit item matter.
    for (int i = 0; i < 10; i++) shorts.xclient.data.s[i] = short(i % 2 ? -i : i * 1000);
    send_from(peer, x, shorts);
    XEvent bytes = client_message(x, atom("NOX_TEST_BYTES"), 8);
    // The text fills the 20 bytes exactly and leaves no room for a terminating zero, which is why
    // it is compared with memcmp.
    std::memcpy(bytes.xclient.data.b, "twenty bytes of text", 20);
    send_from(peer, x, bytes);

    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events),
              (std::vector<int>{NOX_CLIENT_EVENT, NOX_CLIENT_EVENT, NOX_CLIENT_EVENT}));
    const NoxEventClient &l = events[0]->client;
    EXPECT_EQ(l.window, window);
    EXPECT_EQ(l.message_type, NoxAtom(atom("NOX_TEST_LONGS")));
    EXPECT_EQ(l.data_format, 32);
    for (int i = 0; i < 5; i++) EXPECT_EQ(l.data.l[i], items[i]) << i;
    const NoxEventClient &s = events[1]->client;
    EXPECT_EQ(s.data_format, 16);
    for (int i = 0; i < 10; i++) EXPECT_EQ(s.data.s[i], short(i % 2 ? -i : i * 1000)) << i;
    const NoxEventClient &b = events[2]->client;
    EXPECT_EQ(b.data_format, 8);
    EXPECT_EQ(std::memcmp(b.data.b, "twenty bytes of text", 20), 0);
  });
}

// The target window is not set here, because the send call takes it as an argument; the caller
// fills the data to suit the format.
NoxEvent layer_message(NoxAtom type, ilvouint16 format) {
  NoxEvent event{};
  event.client.type = NOX_CLIENT_EVENT;
  event.client.message_type = type;
  event.client.data_format = format;
  return event;
}

// What the layer sends, another client reads as the same items.
TEST(EventClient, SentDataReachesThePeerItemByItem) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window target = peer.window(0, 0, 10, 10);
    NoxEvent longs = layer_message(NoxAtom(atom("NOX_TEST_LONGS")), 32);
    // A plain copy works because the record's items are 32 bits wide: five of them make 20 bytes.
    std::memcpy(longs.client.data.l, items, sizeof items);
    EXPECT_TRUE(nox_event_send_client_message(&longs, ilvouint32(target)));
    NoxEvent bytes = layer_message(NoxAtom(atom("NOX_TEST_BYTES")), 8);
    std::memcpy(bytes.client.data.b, "twenty bytes of text", 20);
    EXPECT_TRUE(nox_event_send_client_message(&bytes, ilvouint32(target)));

    // XCheckTypedWindowEvent does not wait, so a round trip on the peer's own connection must
    // first bring in what the server has sent it.
    XSync(peer.display(), False);
    XEvent received;
    ASSERT_TRUE(XCheckTypedWindowEvent(peer.display(), target, ClientMessage, &received));
    EXPECT_EQ(received.xclient.message_type, atom("NOX_TEST_LONGS"));
    EXPECT_EQ(received.xclient.format, 32);
    // The cast drops the sign extension of a 64-bit long: item 0 arrives as -1 and becomes
    // 0xffffffff again.
    for (int i = 0; i < 5; i++) EXPECT_EQ(ilvouint32(received.xclient.data.l[i]), items[i]) << i;
    ASSERT_TRUE(XCheckTypedWindowEvent(peer.display(), target, ClientMessage, &received));
    EXPECT_EQ(received.xclient.format, 8);
    EXPECT_EQ(std::memcmp(received.xclient.data.b, "twenty bytes of text", 20), 0);

    // A window that does not exist takes nothing, and that is no error of
    // the program's.
    EXPECT_FALSE(nox_event_send_client_message(&longs, 0x7ffffff0));
  });
}

// Sent to one of the layer's own windows, a message comes back as it was.
TEST(EventClient, MessageToOwnWindowComesBackUnchanged) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxEvent sent = layer_message(NoxAtom(atom("NOX_TEST_LONGS")), 32);
    std::memcpy(sent.client.data.l, items, sizeof items);
    ASSERT_TRUE(nox_event_send_client_message(&sent, xid(window)));
    std::vector<EventPtr> events = drain();
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_CLIENT_EVENT});
    // The items went from 32-bit units to longs and back, so one comparison covers both
    // conversions.
    EXPECT_EQ(std::memcmp(events[0]->client.data.l, items, sizeof items), 0);
    EXPECT_EQ(events[0]->client.message_type, sent.client.message_type);
  });
}

// One entry for each filter call, in order: 1 from first_filter, and the number behind its data
// pointer from last_filter.
std::vector<int> filter_runs;

NoxFilterReturn first_filter(XEvent *, NoxEvent *, ilvopointer) {
  filter_runs.push_back(1);
  return NOX_FILTER_CONTINUE;
}

// Settles a message in one of two ways: a zero first item removes it, and otherwise the record is
// filled here and delivered as NOX_DELETE. The data must point to an int that is still alive when
// events are drained.
NoxFilterReturn last_filter(XEvent *xevent, NoxEvent *event, ilvopointer data) {
  filter_runs.push_back(*static_cast<int *>(data));
  if (xevent->xclient.data.l[0] == 0) return NOX_FILTER_REMOVE;
  event->type = NOX_DELETE;
  return NOX_FILTER_TRANSLATE;
}

TEST(EventClient, OnlyTheNewestFilterOfATypeRuns) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    Window x = xid(window);
    static int two = 2;
    NoxAtom type = NoxAtom(atom("NOX_TEST_FILTERED"));
    nox_add_client_message_filter(type, first_filter, nullptr);
    nox_add_client_message_filter(type, last_filter, &two);
    // Registered last but for another type, so it must not displace last_filter: the runs stay {2,
    // 2}.
    nox_add_client_message_filter(NoxAtom(atom("NOX_TEST_OTHER")), first_filter, nullptr);
    XEvent message = client_message(x, type, 32);
    send_from(peer, x, message);
    message.xclient.data.l[0] = 1;
    send_from(peer, x, message);

    std::vector<EventPtr> events = drain();
    EXPECT_EQ(filter_runs, (std::vector<int>{2, 2}));
    ASSERT_EQ(types_of(events), std::vector<int>{NOX_DELETE});
    EXPECT_EQ(events[0]->any.window, window);
  });
}

// The peer's tree:  A (client)   B -> C (client)   D   E -> F
// Client windows carry WM_STATE; a child of the root with no client
// window below it gets the message itself.
TEST(EventClient, MessageToAllReachesEachClientWindow) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Display *d = peer.display();
    Atom wm_state = XInternAtom(d, "WM_STATE", False);
    auto client_window = [&](Window parent) {
      Window w = peer.window(0, 0, 10, 10, 0, parent);
      // Xlib takes format-32 property data as an array of longs, whatever the size of a long.
      long state[2] = {NormalState, None};
      XChangeProperty(d, w, wm_state, wm_state, 32, PropModeReplace,
                      reinterpret_cast<unsigned char *>(state), 2);
      return w;
    };
    Window a = client_window(None);
    Window b = peer.window(0, 0, 10, 10);
    Window c = client_window(b);
    Window dd = peer.window(0, 0, 10, 10);
    Window e = peer.window(0, 0, 10, 10);
    Window f = peer.window(0, 0, 5, 5, 0, e);
    // The layer uses another connection, so the windows and their WM_STATE must be at the server
    // before it looks at the tree.
    XSync(d, False);

    NoxEvent message = layer_message(NoxAtom(atom("NOX_TEST_TOALL")), 32);
    message.client.data.l[0] = 7;
    nox_event_send_clientmessage_toall(&message);
    // The flag must read TRUE once the call is over.
    EXPECT_EQ(nox_error_warnings, TRUE);

    XSync(d, False);
    std::set<Window> reached;
    XEvent received;
    while (XCheckTypedEvent(d, ClientMessage, &received)) {
      EXPECT_EQ(received.xclient.data.l[0], 7);
      EXPECT_TRUE(reached.insert(received.xclient.window).second) << "twice";
    }
    // B is passed over in favour of C below it, while D and E have no client window below them and
    // take the message themselves; F is no child of the root.
    EXPECT_EQ(reached, (std::set<Window>{a, c, dd, e}));
    EXPECT_EQ(reached.count(b) + reached.count(f), 0u);
  });
}

}  // namespace
