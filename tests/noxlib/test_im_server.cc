// Input contexts with and without a real input-method server: contexts
// made while no method runs get their X contexts when the server starts,
// lose them when it stops and get them back when it starts again; key
// presses of the focused context are looked up through it.
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "../support/logcapture.h"
#include "im_server.h"
#include "test_events.h"

RUX_TEST_X_SERVER();

#ifdef __SANITIZE_ADDRESS__
// When its server goes away the X library keeps the method's record and
// the name of the instantiate callback's modifier: they are its own, and
// nothing the layer could free.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:_XimOpenIM\nleak:_XimRegisterIMInstantiateCallback\n";
}
#endif

using namespace noxtest;

namespace {

// The text of the last key press the layer delivered.
std::string key_text;

// Runs the layer's event processing (the input method's messages pass
// its filter) until the condition holds; FALSE after a few seconds.
bool pump_until(const std::function<bool()> &condition) {
  for (int i = 0; i < 500; i++) {
    XSync(nox_display, False);
    while (NoxEvent *event = nox_event_get()) {
      if (event->type == NOX_KEY_PRESS && event->key.string) key_text = event->key.string;
      nox_event_free(event);
    }
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

NoxIC *simple_context(NoxWindow *client) {
  NoxICAttr *attr = nox_ic_attr_new();
  attr->style = NoxIMStyle(NOX_IM_PREEDIT_NOTHING | NOX_IM_STATUS_NOTHING);
  attr->client_window = client;
  attr->line_spacing = 14;
  NoxIC *ic = nox_ic_new(attr, NoxICAttributesType(NOX_IC_ALL_REQ | NOX_IC_LINE_SPACING));
  nox_ic_attr_destroy(attr);
  return ic;
}

// Without a method the contexts keep their attributes themselves; every
// refusal leaves a warning and a bit in the answer.
TEST(InputContext, AttributesWithoutAMethod) {
  in_child([] {
    use_the_server_locale();
    nox_set_locale();
    start_layer(display());
    EXPECT_FALSE(nox_im_ready());
    NoxWindow *client = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxWindow *focus = make_window(client, NOX_WINDOW_CHILD);
    ruxtest::LogCapture log;

    NoxICAttr *attr = nox_ic_attr_new();
    attr->style = NoxIMStyle(NOX_IM_PREEDIT_POSITION | NOX_IM_STATUS_NOTHING);
    attr->client_window = client;
    EXPECT_EQ(nox_ic_new(attr, NOX_IC_ALL_REQ), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "IC attribute is not enough")) << log.dump();
    attr->style = NOX_IM_STATUS_NOTHING;
    EXPECT_EQ(nox_ic_new(attr, NOX_IC_ALL_REQ), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "preedit style is not specified.")) << log.dump();
    nox_ic_attr_destroy(attr);

    NoxIC *ic = simple_context(client);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->xic, nullptr);
    EXPECT_EQ(nox_ic_get_style(ic), NOX_IM_PREEDIT_NOTHING | NOX_IM_STATUS_NOTHING);

    NoxICAttr *change = nox_ic_attr_new();
    change->focus_window = focus;
    change->spot_location = {3, 4};
    EXPECT_EQ(nox_ic_set_attr(ic, change,
                              NoxICAttributesType(NOX_IC_FOCUS_WINDOW | NOX_IC_SPOT_LOCATION)),
              0);
    change->focus_window = nullptr;
    change->preedit_area_needed = {0, 0, 10, 0};
    change->preedit_fontset = nullptr;
    const ilvouint refused = NOX_IC_STYLE | NOX_IC_CLIENT_WINDOW | NOX_IC_FILTER_EVENTS |
                             NOX_IC_FOCUS_WINDOW | NOX_IC_PREEDIT_AREA_NEEDED |
                             NOX_IC_PREEDIT_FONTSET;
    EXPECT_EQ(ilvouint(nox_ic_set_attr(ic, change, NoxICAttributesType(refused))), refused);
    for (const char *warning :
         {"input style can be specified only", "client window can be specified only",
          "filter events is read only", "specified focus_window is invalid.",
          "width and height of preedit_area_needed must be non 0.", "not a fontset"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, warning)) << warning << log.dump();

    // The old focus window stays; what the context never held is missing.
    NoxICAttr *read = nox_ic_attr_new();
    const ilvouint asked =
        NOX_IC_FOCUS_WINDOW | NOX_IC_LINE_SPACING | NOX_IC_CURSOR | NOX_IC_SPOT_LOCATION;
    EXPECT_EQ(ilvouint(nox_ic_get_attr(ic, read, NoxICAttributesType(asked))),
              ilvouint(NOX_IC_CURSOR));
    EXPECT_EQ(read->focus_window, focus);
    EXPECT_EQ(read->line_spacing, 14);
    EXPECT_EQ(read->spot_location.x, 3);
    EXPECT_EQ(nox_ic_get_events(ic), 0);

    nox_im_begin(ic, focus);
    EXPECT_EQ(nox_xim_ic, ic);
    EXPECT_EQ(nox_xim_window, focus);
    nox_ic_destroy(ic);
    EXPECT_EQ(nox_xim_ic, nullptr);
    EXPECT_EQ(nox_xim_window, nullptr);
    nox_ic_attr_destroy(read);
    nox_ic_attr_destroy(change);
    // The context let its references go: the windows' last ones go now.
    nox_window_destroy(focus);
    nox_window_destroy(client);
  });
}

// "--xim-preedit area" allows preedit none, nothing and area only; of the
// server's styles (preedit nothing, position and callbacks, each with
// status nothing) that leaves preedit nothing.
TEST(InputMethod, TheOptionsLimitTheStyleChoice) {
  SKIP_WITHOUT_SERVER();
  in_child([] {
    use_the_server_locale();
    nox_set_locale();
    ImServer server;
    start_layer(display(), {"--xim-preedit", "area"});
    ASSERT_TRUE(pump_until([] { return nox_im_ready() != FALSE; }));
    EXPECT_EQ(nox_im_decide_style(NoxIMStyle(0xFFF)), 0x408);
    EXPECT_EQ(nox_im_decide_style(NoxIMStyle(NOX_IM_PREEDIT_AREA | NOX_IM_STATUS_AREA)), 0);
    nox_im_set_best_style(NOX_IM_PREEDIT_CALLBACKS);
    EXPECT_EQ(nox_im_decide_style(NoxIMStyle(0xFFF)), 0x402);
    EXPECT_EQ(nox_im_decide_style(NoxIMStyle(0x40C)), 0x404);
    server.stop();
    EXPECT_TRUE(pump_until([] { return !nox_im_ready(); }));
  });
}

// A free key code made to carry the symbol, seen by every connection
// opened from now on.
KeyCode map_spare_key(KeySym keysym) {
  Display *display = XOpenDisplay(noxtest::display().c_str());
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(display, &min, &max);
  KeySym *map = XGetKeyboardMapping(display, KeyCode(min), max - min + 1, &per);
  KeyCode spare = 0;
  for (int code = max; code >= min && !spare; code--)
    if (map[(code - min) * per] == NoSymbol) spare = KeyCode(code);
  XFree(map);
  if (spare) XChangeKeyboardMapping(display, spare, 1, &keysym, 1);
  XSync(display, False);
  XCloseDisplay(display);
  return spare;
}

TEST(InputMethod, ContextsFollowTheServerAndLookKeysUp) {
  SKIP_WITHOUT_SERVER();
  in_child([] {
    const KeyCode eacute = map_spare_key(XK_eacute);
    ASSERT_NE(eacute, 0);
    use_the_server_locale();
    nox_set_locale();
    start_layer(display());
    EXPECT_FALSE(nox_im_ready());
    NoxWindow *client = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxIC *ic = simple_context(client);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->xic, nullptr);
    nox_im_begin(ic, client);

    // The server comes after the client: the instantiate callback builds
    // the context with what it held.
    {
      ImServer server;
      ASSERT_TRUE(pump_until([&] { return ic->xic != nullptr; }));
      EXPECT_TRUE(nox_im_ready());
      NoxICAttr *read = nox_ic_attr_new();
      EXPECT_EQ(nox_ic_get_attr(ic, read, NOX_IC_LINE_SPACING), 0);
      EXPECT_EQ(read->line_spacing, 14);
      nox_ic_attr_destroy(read);
      EXPECT_TRUE(nox_ic_get_events(ic) & NOX_KEY_PRESS_MASK);

      // The key is looked up in the locale's encoding, which only the
      // context does: the plain lookup gives Latin-1.
      Peer peer;
      XEvent press = key_event(KeyPress, xid(client), 0);
      press.xkey.keycode = eacute;
      send_from(peer, xid(client), press);
      EXPECT_TRUE(pump_until([] { return !key_text.empty(); }));
      EXPECT_EQ(key_text, "\xC3\xA9");
    }
    // The server went away: the context lost its X context, not itself.
    ASSERT_TRUE(pump_until([&] { return !nox_im_ready(); }));
    EXPECT_EQ(ic->xic, nullptr);
    EXPECT_EQ(nox_xim_ic, ic);
    {
      ImServer server;
      ASSERT_TRUE(pump_until([&] { return ic->xic != nullptr; }));
      EXPECT_TRUE(nox_im_ready());
    }
    // Gone again before the exit handler, which would talk to it.
    EXPECT_TRUE(pump_until([&] { return !nox_im_ready(); }));
  });
}

// A context that follows the cursor: made with what its style needs, it
// reads the spot and the area it needs back from the method.
TEST(InputMethod, PositionContextReadsFromTheMethod) {
  SKIP_WITHOUT_SERVER();
  in_child([] {
    use_the_server_locale();
    nox_set_locale();
    ImServer server;
    start_layer(display());
    ASSERT_TRUE(pump_until([] { return nox_im_ready() != FALSE; }));
    ruxtest::LogCapture missing_charsets;
    NoxFont *fontset = nox_fontset_load("-misc-fixed-medium-r-normal--13-*-*-*-*-*-*-*");
    ASSERT_NE(fontset, nullptr);
    NoxWindow *client = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxICAttr *attr = nox_ic_attr_new();
    attr->style = NoxIMStyle(NOX_IM_PREEDIT_POSITION | NOX_IM_STATUS_NOTHING);
    attr->client_window = client;
    attr->preedit_fontset = fontset;
    attr->preedit_area = {0, 0, 100, 20};
    attr->spot_location = {7, 9};
    NoxIC *ic = nox_ic_new(attr, NoxICAttributesType(NOX_IC_ALL_REQ | NOX_IC_PREEDIT_POSITION_REQ));
    ASSERT_NE(ic, nullptr);
    ASSERT_NE(ic->xic, nullptr);

    attr->spot_location = {11, 12};
    EXPECT_EQ(nox_ic_set_attr(ic, attr, NOX_IC_SPOT_LOCATION), 0);
    NoxICAttr *read = nox_ic_attr_new();
    EXPECT_EQ(nox_ic_get_attr(ic, read,
                              NoxICAttributesType(NOX_IC_SPOT_LOCATION | NOX_IC_PREEDIT_FONTSET)),
              0);
    EXPECT_EQ(read->spot_location.x, 11);
    EXPECT_EQ(read->spot_location.y, 12);
    EXPECT_EQ(read->preedit_fontset, fontset);

    nox_ic_destroy(ic);
    nox_ic_attr_destroy(read);
    nox_ic_attr_destroy(attr);
    // The context gave its reference back: this one is the last.
    nox_font_unref(fontset);
    server.stop();
    EXPECT_TRUE(pump_until([] { return !nox_im_ready(); }));
  });
}

// Whether an input-method server owns its selection on the display, as
// another client sees it.
bool a_server_serves() {
  Display *watcher = XOpenDisplay(display().c_str());
  Atom servers = XInternAtom(watcher, "XIM_SERVERS", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  XGetWindowProperty(watcher, DefaultRootWindow(watcher), servers, 0, 64, False, XA_ATOM, &type,
                     &format, &n, &after, &data);
  bool owned = false;
  for (unsigned long i = 0; i < n; i++)
    owned |= XGetSelectionOwner(watcher, reinterpret_cast<Atom *>(data)[i]) != None;
  if (data) XFree(data);
  XCloseDisplay(watcher);
  return owned;
}

// Start-up leaves the method for its first use: a context made before
// anything asked whether a method is ready still gets its X context.
TEST(InputMethod, AContextMadeFirstOpensTheMethod) {
  SKIP_WITHOUT_SERVER();
  in_child([] {
    use_the_server_locale();
    nox_set_locale();
    ImServer server;
    for (int i = 0; i < 500 && !a_server_serves(); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    start_layer(display());
    NoxWindow *client = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxIC *ic = simple_context(client);
    ASSERT_NE(ic, nullptr);
    EXPECT_NE(ic->xic, nullptr);
    EXPECT_TRUE(nox_im_ready());
    nox_ic_destroy(ic);
    server.stop();
    EXPECT_TRUE(pump_until([] { return !nox_im_ready(); }));
  });
}

// A server that is gone before its going has been read: changing or
// reading a context, making a new one and the exit answer without waiting
// for it.
TEST(InputMethod, AServerGoneUnreadDoesNotHoldTheClient) {
  SKIP_WITHOUT_SERVER();
  in_child([] {
    alarm(20);
    use_the_server_locale();
    nox_set_locale();
    ImServer server;
    start_layer(display());
    ASSERT_TRUE(pump_until([] { return nox_im_ready() != FALSE; }));
    NoxWindow *client = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    NoxIC *ic = simple_context(client);
    ASSERT_NE(ic, nullptr);
    ASSERT_NE(ic->xic, nullptr);
    nox_im_begin(ic, client);
    nox_flush();

    // Gone, as the server sees it, before this client reads a thing.
    server.stop();
    for (int i = 0; i < 500 && a_server_serves(); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));

    NoxICAttr *attr = nox_ic_attr_new();
    attr->line_spacing = 20;
    nox_ic_set_attr(ic, attr, NOX_IC_LINE_SPACING);
    nox_ic_get_attr(ic, attr, NOX_IC_LINE_SPACING);
    nox_ic_attr_destroy(attr);
    EXPECT_TRUE(pump_until([] { return !nox_im_ready(); }));
    alarm(0);
  });
}

}  // namespace
