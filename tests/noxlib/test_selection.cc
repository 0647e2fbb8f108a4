// X selections and text properties: ownership as the server sees it, the
// converted-selection property, notifications to other clients, and the
// text-property conversions.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/logcapture.h"
#include "test_window_peers.h"

// Selection and text-property calls of the layer run against a real X server, and the results are
// checked both through the layer and with plain Xlib requests. Each test works inside in_child and
// calls start_layer before it touches nox_display. Where another client matters, a Peer with its
// own connection plays it, and XSync on that connection orders its requests before the layer's
// next one. The replacement XGetWindowProperty and after_size_read let a test act between the two
// property reads of nox_selection_property_get; read_selection makes that call and keeps its
// answers.
RUX_TEST_X_SERVER();

using namespace noxtest;

// Runs once, right after the next size-only read of a property: the
// moment at which a peer changing the property hurts most.
static std::function<void()> after_size_read;

// Every XGetWindowProperty of the program passes here, the layer's too.
extern "C" __attribute__((visibility("default"))) int XGetWindowProperty(
    Display *display, Window w, Atom property, long offset, long length, Bool del,
    Atom req_type, Atom *actual_type, int *actual_format, unsigned long *nitems,
    unsigned long *bytes_after, unsigned char **prop) {
  using Real = int (*)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *,
                       unsigned long *, unsigned long *, unsigned char **);
  // RTLD_NEXT finds the definition after this one in the search order, which is Xlib's; calling
  // the function by name would recurse into this replacement. The static keeps the lookup to the
  // first call.
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XGetWindowProperty"));
  int answer = real(display, w, property, offset, length, del, req_type, actual_type,
                    actual_format, nitems, bytes_after, prop);
  // A read of length 0 returns no data, only type, format and size, which is how the size read is
  // told apart. The real call has already finished, so its answer describes the property before
  // the change. The hook is cleared before it runs because a moved-from std::function has no
  // specified state, and so that a size read made by the change itself could not start it again.
  if (length == 0 && after_size_read) {
    auto change = std::move(after_size_read);
    after_size_read = nullptr;
    change();
  }
  return answer;
}

namespace {

NoxWindow *new_window() { return make_window(nullptr, NOX_WINDOW_TOPLEVEL); }

// Waits for an event of the type on the window, reading the connection
// directly (nothing runs the layer's event source here).
bool wait_event(Display *xdisplay, Window xwindow, int type, XEvent *event) {
  // The steady clock keeps the ten-second limit independent of changes to the system time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // The round trip brings in the events the server has already sent; False keeps them queued.
    // XCheckTypedWindowEvent then removes just the matching one and does not block, so the
    // deadline is honoured. On a timeout the event is left unwritten.
    XSync(xdisplay, False);
    if (XCheckTypedWindowEvent(xdisplay, xwindow, type, event)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// What nox_selection_property_get answered, with sentinels in the out
// values it did not write.
struct Read {
  // Returned bytes, not items: three items of format 32 give 12. The terminating zero is not
  // counted.
  ilvoint length;
  // Owned by the caller, who releases it with ilvo_free; null when there is no property or it was
  // refused.
  ilvouchar *data;
  NoxAtom type;
  ilvoint format;
};

Read read_selection(NoxWindow *window) {
  // The data sentinel is the address of the local itself: it is not null, so a callee that forgets
  // to write null on an empty answer is caught by the checks for nullptr.
  Read r{0, reinterpret_cast<ilvouchar *>(&r), 0xdead, -7};
  r.length = nox_selection_property_get(window, &r.data, &r.type, &r.format);
  return r;
}

TEST(Selection, OwnershipAsTheServerReportsIt) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();
    EXPECT_TRUE(nox_selection_owner_set(window, XA_PRIMARY, CurrentTime, TRUE));
    EXPECT_EQ(nox_selection_owner_get(XA_PRIMARY), window);
    EXPECT_EQ(XGetSelectionOwner(nox_display, XA_PRIMARY), xid(window));

    // Another client takes it: it is not ours to name.
    Peer peer;
    Window theirs = peer.window(0, 0, 10, 10);
    XSetSelectionOwner(peer.display(), XA_PRIMARY, theirs, CurrentTime);
    // Requests on two connections have no order between them. Without this round trip the layer
    // could ask for the owner before the server has seen the peer take the selection.
    XSync(peer.display(), False);
    EXPECT_EQ(nox_selection_owner_get(XA_PRIMARY), nullptr);

    // Releasing succeeds when nobody owns it afterwards.
    EXPECT_TRUE(nox_selection_owner_set(nullptr, XA_PRIMARY, CurrentTime, FALSE));
    // Asked of the server directly, because a null from nox_selection_owner_get can also mean that
    // another client owns the selection, as just above.
    EXPECT_EQ(XGetSelectionOwner(nox_display, XA_PRIMARY), Window(None));
    EXPECT_EQ(nox_selection_owner_get(XA_PRIMARY), nullptr);

    // A destroyed window asks nothing.
    NoxWindow *gone = new_window();
    // The extra reference keeps the structure valid after the destroy, so that it can still be
    // passed as an owner; it is dropped at the end.
    nox_window_ref(gone);
    nox_window_destroy(gone);
    // Xlib numbers requests in sequence, so an unchanged next number proves that the refused call
    // sent nothing, not even a query.
    unsigned long before = XNextRequest(nox_display);
    EXPECT_FALSE(nox_selection_owner_set(gone, XA_SECONDARY, CurrentTime, FALSE));
    EXPECT_EQ(XNextRequest(nox_display), before);
    nox_window_unref(gone);
  });
}

TEST(Selection, PropertyIsCopiedWithATerminatingZero) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();

    // The window has no such property yet: all four answers must be zero or null, with no sentinel
    // left over.
    Read none = read_selection(window);
    EXPECT_EQ(none.length, 0);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.type, 0u);
    EXPECT_EQ(none.format, 0);

    XChangeProperty(nox_display, xid(window), nox_selection_property, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>("0123456789"), 10);
    Read text = read_selection(window);
    EXPECT_EQ(text.length, 10);
    EXPECT_EQ(text.type, NoxAtom(XA_STRING));
    EXPECT_EQ(text.format, 8);
    ASSERT_NE(text.data, nullptr);
    // Eleven bytes are compared: the ten of the text and the zero that follows them.
    EXPECT_EQ(std::memcmp(text.data, "0123456789", 11), 0);
    ilvo_free(text.data);

    // Format 32 comes back as packed 32-bit units, 4 bytes an item.
    const long items[] = {1, 0xffffffffL, 3};
    XChangeProperty(nox_display, xid(window), nox_selection_property, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(items), 3);
    Read units = read_selection(window);
    EXPECT_EQ(units.length, 12);
    EXPECT_EQ(units.format, 32);
    ASSERT_NE(units.data, nullptr);
    ilvouint32 got[3];
    std::memcpy(got, units.data, sizeof got);
    EXPECT_EQ(got[0], 1u);
    EXPECT_EQ(got[1], 0xffffffffu);
    EXPECT_EQ(got[2], 3u);
    ilvo_free(units.data);

    // The property is left for the caller to delete.
    Atom type = None;
    int format = 0;
    unsigned long nitems = 0, after = 0;
    unsigned char *value = nullptr;
    // A read of length 0 reports the type without fetching data; a deleted property would give
    // None. The call passes through the replacement above, where no hook is set.
    XGetWindowProperty(nox_display, xid(window), nox_selection_property, 0, 0, False,
                       AnyPropertyType, &type, &format, &nitems, &after, &value);
    if (value) XFree(value);
    EXPECT_EQ(type, Atom(XA_ATOM));
  });
}

// The owner changes the property between the size read and the data read:
// what is reported is the second answer, cut to the size first read.
TEST(Selection, PropertyChangedBetweenTheTwoReads) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();
    Peer peer;
    // Both helpers write through the peer's connection and wait for the server, so the change is
    // in place before the hook returns and the layer sends its second read.
    auto put = [&](Atom type, int format, const void *items, int count) {
      XChangeProperty(peer.display(), xid(window), nox_selection_property, type, format,
                      PropModeReplace, static_cast<const unsigned char *>(items), count);
      XSync(peer.display(), False);
    };
    auto remove = [&] {
      XDeleteProperty(peer.display(), xid(window), nox_selection_property);
      XSync(peer.display(), False);
    };
    const long atoms[] = {XA_ATOM, XA_STRING, XA_INTEGER};
    const short shorts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string longer(1000, 'x');
    // X measures property reads in 32-bit units, so the first 10 bytes round up to 3 units, a
    // limit of 12 bytes. Three 32-bit items fill it exactly; nine 16-bit items are 18 bytes and
    // are cut to 12, which is six items; 1000 characters are cut to 12; "ab" stays at 2.
    struct Case {
      const char *what;
      std::function<void()> change;
      NoxAtom type;
      int format;
      int length;
    } cases[] = {
        {"became 32-bit items", [&] { put(XA_ATOM, 32, atoms, 3); }, XA_ATOM, 32, 12},
        {"became 16-bit items", [&] { put(XA_INTEGER, 16, shorts, 9); }, XA_INTEGER, 16, 12},
        {"was deleted", remove, None, 0, 0},
        {"grew", [&] { put(XA_STRING, 8, longer.data(), int(longer.size())); }, XA_STRING, 8, 12},
        {"shrank", [&] { put(XA_STRING, 8, "ab", 2); }, XA_STRING, 8, 2},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      put(XA_STRING, 8, "0123456789", 10);
      // Armed only after the initial value is in place, right before the read it is meant to
      // disturb.
      after_size_read = c.change;
      Read r = read_selection(window);
      // An empty hook shows that the size read took place and the change ran; otherwise the case
      // would have tested an undisturbed property.
      EXPECT_EQ(after_size_read, nullptr);
      EXPECT_EQ(r.type, c.type);
      EXPECT_EQ(r.format, c.format);
      EXPECT_EQ(r.length, c.length);
      if (c.type == None) {
        EXPECT_EQ(r.data, nullptr);
      } else {
        ASSERT_NE(r.data, nullptr);
        // The zero must follow the bytes actually returned, also when the value was cut or became
        // shorter than first announced.
        EXPECT_EQ(r.data[r.length], 0);
        ilvo_free(r.data);
      }
    }
  });
}

// A peer decides the size of the property; past 16 MiB it is refused.
TEST(Selection, PropertyAboveTheCapIsRefused) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();
    const size_t cap = 16u << 20, piece = 1u << 20;
    std::vector<unsigned char> bytes(piece, 'y');
    // The limit is inclusive: 16777216 bytes are accepted and one more is refused.
    struct Case {
      size_t size;
      bool accepted;
    } cases[] = {{cap, true}, {cap + 1, false}, {cap + 64 * 1024, false}};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.size);
      // In pieces: one request cannot carry 16 MiB.
      XDeleteProperty(nox_display, xid(window), nox_selection_property);
      // Pieces are appended, so the delete before the loop is needed to drop the previous case's
      // bytes. For cap + 1 the loop sends sixteen full pieces and a seventeenth of one byte.
      for (size_t done = 0; done < c.size; done += piece)
        XChangeProperty(nox_display, xid(window), nox_selection_property, XA_STRING, 8,
                        PropModeAppend, bytes.data(), int(std::min(piece, c.size - done)));
      // A capture for each case, so that the accepted size can be checked for zero warnings
      // independently of the refused ones.
      ruxtest::LogCapture log;
      Read r = read_selection(window);
      if (c.accepted) {
        EXPECT_EQ(r.length, ilvoint(c.size));
        ASSERT_NE(r.data, nullptr);
        EXPECT_EQ(r.data[c.size - 1], 'y');
        ilvo_free(r.data);
        EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
      } else {
        EXPECT_EQ(r.length, 0);
        EXPECT_EQ(r.data, nullptr);
        EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "larger than")) << log.dump();
      }
    }
  });
}

TEST(Selection, ConvertsFromAnotherClientAndNotifiesOne) {
  in_child([] {
    start_layer(display());
    // xclip owns the clipboard until it has answered once.
    output_of("printf 'from xclip' | xclip -i -selection clipboard -loops 1 >/dev/null &");
    NoxAtom clipboard = nox_atom_intern("CLIPBOARD", FALSE);
    // xclip starts in the background and takes the selection at some later moment. A conversion
    // requested while nobody owns it would be answered with property None, so ownership is polled
    // for up to 500 * 10 ms, 5 seconds.
    for (int i = 0; i < 500 && XGetSelectionOwner(nox_display, clipboard) == None; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));

    NoxWindow *window = new_window();
    nox_selection_convert(window, clipboard, XA_STRING, CurrentTime);
    XEvent event;
    // The conversion is asynchronous: the owner stores the property first and then sends
    // SelectionNotify, so the property may be read only after this event.
    ASSERT_TRUE(wait_event(nox_display, xid(window), SelectionNotify, &event));
    EXPECT_EQ(event.xselection.property, Atom(nox_selection_property));
    Read r = read_selection(window);
    EXPECT_EQ(r.length, 10);
    EXPECT_STREQ(reinterpret_cast<char *>(r.data), "from xclip");
    ilvo_free(r.data);

    Peer peer;
    Window theirs = peer.window(0, 0, 10, 10);
    nox_selection_send_notify(ilvouint32(theirs), XA_PRIMARY, XA_STRING, XA_CUT_BUFFER0, 1234);
    XEvent notify;
    ASSERT_TRUE(wait_event(peer.display(), theirs, SelectionNotify, &notify));
    // The server sets this flag on events that a client sent, which tells this notification from
    // one the server generated.
    EXPECT_TRUE(notify.xselection.send_event);
    EXPECT_EQ(notify.xselection.requestor, theirs);
    EXPECT_EQ(notify.xselection.selection, Atom(XA_PRIMARY));
    EXPECT_EQ(notify.xselection.target, Atom(XA_STRING));
    EXPECT_EQ(notify.xselection.property, Atom(XA_CUT_BUFFER0));
    EXPECT_EQ(notify.xselection.time, 1234u);

    // A requestor that is gone by now is no error of ours.
    XDestroyWindow(peer.display(), theirs);
    // Makes sure the window is really gone before the layer addresses it; otherwise the
    // notification could still reach a live window.
    XSync(peer.display(), False);
    nox_selection_send_notify(ilvouint32(theirs), XA_PRIMARY, XA_STRING, None, 0);
    nox_flush();
  });
}

TEST(Selection, Preconditions) {
  in_child([] {
    start_layer(display());
    ruxtest::LogCapture log;
    nox_selection_convert(nullptr, XA_PRIMARY, XA_STRING, 0);
    ilvouchar *data = nullptr;
    EXPECT_EQ(nox_selection_property_get(nullptr, &data, nullptr, nullptr), 0);
    nox_free_text_list(nullptr);
    // One critical for each of the three calls: the null requestor in both selection calls and the
    // null list.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `requestor != NULL' failed"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `list != NULL' failed"));
  });
}

TEST(TextProperty, ConversionsToAndFromTheLocale) {
  in_child([] {
    start_layer(display());
    nox_set_locale();
    NoxAtom compound_text = nox_atom_intern("COMPOUND_TEXT", FALSE);

    NoxAtom encoding = 0;
    ilvoint format = 0, length = 0;
    ilvouchar *ctext = nullptr;
    // Zero means success. The five ASCII characters have the same bytes in compound text, hence
    // the length of 5, and the result serves below as the input of the "compound text" case.
    EXPECT_EQ(nox_string_to_compound_text("hello", &encoding, &format, &ctext, &length), 0);
    EXPECT_EQ(encoding, compound_text);
    EXPECT_EQ(format, 8);
    EXPECT_EQ(length, 5);
    ASSERT_NE(ctext, nullptr);

    struct Case {
      const char *name;
      NoxAtom encoding;
      std::string text;
      std::vector<std::string> strings;  // empty: the conversion fails
    };
    // The string with an embedded zero needs its explicit length of 5, or construction would stop
    // after "ab". The compound text is copied into its case, so the table does not depend on when
    // ctext is freed.
    const std::vector<Case> cases = {
        {"one string", XA_STRING, "abc", {"abc"}},
        {"zero bytes separate strings", XA_STRING, std::string("ab\0cd", 5), {"ab", "cd"}},
        {"compound text", compound_text, std::string(reinterpret_cast<char *>(ctext), 5),
         {"hello"}},
        {"no converter for the encoding", XA_INTEGER, "abc", {}},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      ilvochar **list = nullptr;
      ilvoint count = nox_text_property_to_text_list(
          c.encoding, 8, reinterpret_cast<const ilvouchar *>(c.text.data()),
          ilvoint(c.text.size()), &list);
      ASSERT_EQ(count, ilvoint(c.strings.size()));
      for (ilvoint i = 0; i < count; i++) EXPECT_STREQ(list[i], c.strings[size_t(i)].c_str());
      // The failing case may leave the list null, and nox_free_text_list logs a critical for null.
      if (list) nox_free_text_list(list);
    }
    nox_free_compound_text(ctext);
    nox_free_compound_text(nullptr);

    // There is no terminating zero here; the length argument alone bounds the text. With nowhere
    // to put a list the call must answer 0 without sending a request.
    const ilvouchar abc[] = {'a', 'b', 'c'};
    unsigned long before = XNextRequest(nox_display);
    EXPECT_EQ(nox_text_property_to_text_list(XA_STRING, 8, abc, 3, nullptr), 0);
    EXPECT_EQ(XNextRequest(nox_display), before);
  });
}

// Text that is no valid text of the locale: the conversion reports it and
// hands out nothing.
TEST(TextProperty, UnconvertibleTextLeavesEveryOutputZero) {
  in_child([] {
    // Set before nox_set_locale so that the locale is UTF-8 whatever the environment says; LC_ALL
    // overrides the other locale variables. The bytes 0xff and 0xfe never occur in valid UTF-8, so
    // the text below cannot be converted.
    setenv("LC_ALL", "C.UTF-8", 1);
    start_layer(display());
    nox_set_locale();
    // Every output starts with a value that is neither zero nor null, so the checks show that the
    // failing call cleared them itself.
    NoxAtom encoding = 0xdead;
    ilvoint format = -7, length = -7;
    ilvouchar *ctext = reinterpret_cast<ilvouchar *>(&format);
    EXPECT_NE(nox_string_to_compound_text("\xff\xfe broken", &encoding, &format, &ctext, &length),
              0);
    EXPECT_EQ(encoding, 0u);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ctext, nullptr);
  });
}

}  // namespace
