// The input method's event filter: every X event passes XFilterEvent
// before translation, key and button events with the input method's
// window, and an event the filter consumes never reaches the queue.  This
// program stands in for Xlib's XFilterEvent, as an input method that
// swallows the key presses it composes.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <vector>

#include "test_events.h"

RUX_TEST_X_SERVER();

namespace {

struct FilterCall {
  int type;
  Window window;
};
std::vector<FilterCall> filter_calls;
// The input method composes key presses of this symbol.
KeyCode swallowed_key = 0;

}  // namespace

// Visible, so that the layer's call finds this one before Xlib's.
extern "C" __attribute__((visibility("default"))) Bool XFilterEvent(XEvent *event,
                                                                    Window window) {
  filter_calls.push_back({event->type, window});
  return event->type == KeyPress && event->xkey.keycode == swallowed_key;
}

using namespace noxtest;

namespace {

TEST(EventInputMethodFilter, ConsumedEventsNeverReachTheQueue) {
  in_child([] {
    start_layer(display());
    Peer peer;
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *im_window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    Window x = xid(window);
    swallowed_key = XKeysymToKeycode(nox_display, XK_dead_acute);
    if (!swallowed_key) swallowed_key = XKeysymToKeycode(nox_display, XK_z);
    XEvent property{};
    property.xproperty.type = PropertyNotify;
    property.xproperty.window = x;
    property.xproperty.atom = XA_PRIMARY;

    send_from(peer, x, property);
    std::vector<EventPtr> events = drain();
    nox_xim_window = im_window;
    XEvent swallowed = key_event(KeyPress, x, 0);
    swallowed.xkey.keycode = swallowed_key;
    send_from(peer, x, swallowed);
    send_from(peer, x, key_event(KeyPress, x, XK_e));
    send_from(peer, x, button_press(x, 10));
    send_from(peer, x, property);
    for (EventPtr &event : drain()) events.push_back(std::move(event));

    EXPECT_EQ(types_of(events), (std::vector<int>{NOX_PROPERTY_NOTIFY, NOX_KEY_PRESS,
                                                  NOX_BUTTON_PRESS, NOX_PROPERTY_NOTIFY}));
    EXPECT_STREQ(events[1]->key.string, "e");
    ASSERT_EQ(filter_calls.size(), 5u);
    const Window im = xid(im_window);
    const FilterCall expected[] = {{PropertyNotify, None},
                                   {KeyPress, im},
                                   {KeyPress, im},
                                   {ButtonPress, im},
                                   {PropertyNotify, None}};
    for (size_t i = 0; i < filter_calls.size(); i++) {
      EXPECT_EQ(filter_calls[i].type, expected[i].type) << i;
      EXPECT_EQ(filter_calls[i].window, expected[i].window) << i;
    }
    nox_xim_window = nullptr;
  });
}

}  // namespace
