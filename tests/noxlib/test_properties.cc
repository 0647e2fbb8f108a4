// Atoms and window properties: the atom cache, atom names, and properties
// of every format written and read with xprop as the other side.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/logcapture.h"
#include "test_window_peers.h"

// Checks atoms and window properties of the nox layer against a real X server, with each test body
// run inside in_child after start_layer. Results are judged from return and out values, from
// captured log messages, and from what a second client, xprop or Peer, sees on the same server.
// read_property wraps nox_property_get and hands back a Read, whose data the test frees with
// ilvo_free. Where a call must stay local, the test compares XNextRequest before and after it.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// What nox_property_get answered, with the out values it left.
struct Read {
  ilvoboolean ok;
  NoxAtom type;
  ilvoint format;
  ilvoint length;
  // Belongs to the test after a successful read and goes back through ilvo_free; it stays null
  // when the read fails.
  ilvouchar *data;
  // length counts bytes, not items, so the same range holds for formats 8, 16 and 32. The null
  // check matters because length can still be the sentinel -7 when no data came back.
  std::vector<ilvouchar> bytes() const { return {data, data + (data ? length : 0)}; }
};

// Type 0 accepts a property of whatever type it has. The default length is in bytes and larger
// than the properties these tests write, so a plain call reads the whole value.
Read read_property(NoxWindow *window, NoxAtom property, NoxAtom type = 0, ilvoulong offset = 0,
                   ilvoulong length = 1000, ilvoint pdelete = FALSE) {
  // Sentinels show which out values were written.
  Read r{FALSE, 0xdead, -7, -7, nullptr};
  r.ok = nox_property_get(window, property, type, offset, length, pdelete, &r.type, &r.format,
                          &r.length, &r.data);
  return r;
}

// Copies the items in host byte order, which is how packed property data is laid out on the client
// side. Three ilvouint16 items give 6 bytes, three ilvouint32 items give 12.
template <typename T>
std::vector<ilvouchar> bytes_of(std::initializer_list<T> items) {
  std::vector<ilvouchar> bytes(items.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(items), bytes.size());
  return bytes;
}

NoxWindow *new_window() { return make_window(nullptr, NOX_WINDOW_TOPLEVEL); }

TEST(Atom, InternAsksTheServerOnceAndHonoursOnlyIfExists) {
  in_child([] {
    start_layer(display());
    // Has to come before the creating call: with only-if-exists set, a name the server does not
    // know yet gives 0 and is not created.
    EXPECT_EQ(nox_atom_intern("NOXTEST_NEW_ATOM", TRUE), 0u);
    NoxAtom atom = nox_atom_intern("NOXTEST_NEW_ATOM", FALSE);
    ASSERT_NE(atom, 0u);

    // XNextRequest is the serial number the next request will get, so an unchanged value proves
    // that both lookups were answered without the server.
    unsigned long before = XNextRequest(nox_display);
    EXPECT_EQ(nox_atom_intern("NOXTEST_NEW_ATOM", FALSE), atom);
    EXPECT_EQ(nox_atom_intern("NOXTEST_NEW_ATOM", TRUE), atom);
    EXPECT_EQ(XNextRequest(nox_display), before);

    Peer peer;
    // With True, XInternAtom finds only existing names, so a match shows that the server itself
    // holds the atom.
    EXPECT_EQ(XInternAtom(peer.display(), "NOXTEST_NEW_ATOM", True), Atom(atom));
  });
}

TEST(Atom, NameOfKnownAndUnknownAtoms) {
  in_child([] {
    start_layer(display());
    ilvochar *name = nox_atom_name(XA_WM_NAME);
    EXPECT_STREQ(name, "WM_NAME");
    ilvo_free(name);

    ruxtest::LogCapture log;
    // The server has no atom with this number, so the lookup fails with an X error. That must end
    // in a null name, with error warnings switched on afterwards and nothing logged.
    EXPECT_EQ(nox_atom_name(0x3ffffff), nullptr);
    EXPECT_TRUE(nox_error_warnings);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
  });
}

TEST(Atom, PreconditionsOfInternAndChange) {
  in_child([] {
    start_layer(display());
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_atom_intern(nullptr, FALSE), 0u);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "atom_name != NULL")) << log.dump();

    NoxWindow *window = new_window();
    const ilvouchar byte = 1;
    // Only the format is wrong here; the data pointer and count are valid, so the logged assertion
    // can be tied to the 7.
    nox_property_change(window, XA_WM_NAME, XA_STRING, 7, NOX_PROP_MODE_REPLACE, &byte, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "format == 8")) << log.dump();
    // Null data is refused here together with a count of 3, while the format is now a valid one.
    nox_property_change(window, XA_WM_NAME, XA_STRING, 8, NOX_PROP_MODE_REPLACE, nullptr, 3);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "data != NULL")) << log.dump();
  });
}

// One property of each format, written by one side and read by the other.
struct FormatCase {
  const char *name;
  ilvoint format;
  Atom type;
  std::vector<ilvouchar> packed;  // as the toolkit hands it over
  // Counts items, not bytes: NOXTEST_F16 has 3 items in 6 packed bytes.
  ilvoint nelements;
  // Item size and display letter for xprop's -f option, which tells it how to encode the value
  // given to -set.
  const char *xprop_format;
  const char *xprop_value;        // how xprop writes it
  const char *xprop_shows;        // and how it prints it
};

TEST(Property, EveryFormatRoundTripsWithXprop) {
  // xprop prints INTEGER items as signed, so the 16-bit item 65535 is expected back as -1, while
  // the CARDINAL 4294967295 prints unsigned.
  const std::vector<FormatCase> cases = {
      {"NOXTEST_F8", 8, XA_STRING, bytes_of<char>({'h', 'e', 'l', 'l', 'o'}), 5, "8s",
       "hello", "NOXTEST_F8(STRING) = \"hello\""},
      {"NOXTEST_F16", 16, XA_INTEGER, bytes_of<ilvouint16>({1, 2, 65535}), 3, "16i", "1,2,65535",
       "NOXTEST_F16(INTEGER) = 1, 2, -1"},
      // The high bit of a 32-bit item survives the widening to long.
      {"NOXTEST_F32", 32, XA_CARDINAL, bytes_of<ilvouint32>({1, 4294967295u, 3}), 3, "32c",
       "1,4294967295,3", "NOXTEST_F32(CARDINAL) = 1, 4294967295, 3"},
  };
  in_child([&] {
    start_layer(display());
    NoxWindow *window = new_window();
    for (const FormatCase &c : cases) {
      SCOPED_TRACE(c.name);
      NoxAtom ours = nox_atom_intern(c.name, FALSE);
      nox_property_change(window, ours, NoxAtom(c.type), c.format, NOX_PROP_MODE_REPLACE,
                          c.packed.data(), c.nelements);
      EXPECT_NE(xprop(xid(window), c.name).find(c.xprop_shows), std::string::npos)
          << xprop(xid(window), c.name);

      // The peer writes under a name of its own, so the read below cannot succeed on the value the
      // layer wrote just before.
      std::string theirs = std::string(c.name) + "_PEER";
      output_of("xprop -id " + hex(xid(window)) + " -f " + theirs + " " + c.xprop_format +
                " -set " + theirs + " " + c.xprop_value);
      Read r = read_property(window, nox_atom_intern(theirs.c_str(), FALSE));
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.type, c.type);
      EXPECT_EQ(r.format, c.format);
      // The length is that of the packed bytes: three 32-bit items give 12, even where Xlib hands
      // each one over in an 8-byte long.
      EXPECT_EQ(r.length, ilvoint(c.packed.size()));
      EXPECT_EQ(r.bytes(), c.packed);
      ilvo_free(r.data);
    }
  });
}

TEST(Property, AbsentPropertyLeavesEveryOutValueAlone) {
  in_child([] {
    start_layer(display());
    // The atom is interned but never set on the window, so the failure comes from the missing
    // property and not from a bad atom.
    Read r = read_property(new_window(), nox_atom_intern("NOXTEST_ABSENT", FALSE));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.type, 0xdeadu);
    EXPECT_EQ(r.format, -7);
    EXPECT_EQ(r.length, -7);
    EXPECT_EQ(r.data, nullptr);
  });
}

TEST(Property, TypeMismatchWarnsAndKeepsTheActualTypeAndFormat) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();
    NoxAtom atom = nox_atom_intern("NOXTEST_TYPED", FALSE);
    const ilvouchar text[] = {'a', 'b'};
    nox_property_change(window, atom, XA_STRING, 8, NOX_PROP_MODE_REPLACE, text, 2);

    ruxtest::LogCapture log;
    // Asking for INTEGER on a STRING property fails, yet type and format are filled in so that a
    // caller can see what is there. Length and data keep their sentinels, so there is nothing to
    // free.
    Read r = read_property(window, atom, XA_INTEGER);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.type, NoxAtom(XA_STRING));
    EXPECT_EQ(r.format, 8);
    EXPECT_EQ(r.length, -7);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "Couldn't match property type STRING to INTEGER"))
        << log.dump();
  });
}

TEST(Property, LengthsAndOffsetsCountWholeUnits) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();
    NoxAtom text = nox_atom_intern("NOXTEST_TEN", FALSE);
    const char ten[] = "0123456789";
    nox_property_change(window, text, XA_STRING, 8, NOX_PROP_MODE_REPLACE,
                        reinterpret_cast<const ilvouchar *>(ten), 10);
    // The offset counts 4-byte units, while the length is in bytes and rounded up to whole units.
    // Length 5 becomes 2 units and yields 8 bytes; offset 1 skips "0123", and the same 2 units
    // then reach past the end, leaving the 6 bytes "456789". Length 0 still succeeds, with no
    // bytes.
    struct {
      ilvoulong offset, length;
      std::string bytes;
    } reads[] = {{0, 5, "01234567"}, {0, 4, "0123"}, {0, 100, "0123456789"}, {1, 5, "456789"},
                 {0, 0, ""}};
    for (const auto &read : reads) {
      Read r = read_property(window, text, XA_STRING, read.offset, read.length);
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(r.length, ilvoint(read.bytes.size()));
      std::vector<ilvouchar> bytes = r.bytes();
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), read.bytes);
      ilvo_free(r.data);
    }

    NoxAtom numbers = nox_atom_intern("NOXTEST_UNITS", FALSE);
    const std::vector<ilvouchar> two = bytes_of<ilvouint32>({2});
    const std::vector<ilvouchar> one = bytes_of<ilvouint32>({1});
    const std::vector<ilvouchar> three = bytes_of<ilvouint32>({3});
    // Starts with the middle value, then prepends 1 and appends 3, so the order 1, 2, 3 comes out
    // only if both modes put their item at the right end.
    nox_property_change(window, numbers, XA_CARDINAL, 32, NOX_PROP_MODE_REPLACE, two.data(), 1);
    nox_property_change(window, numbers, XA_CARDINAL, 32, NOX_PROP_MODE_PREPEND, one.data(), 1);
    nox_property_change(window, numbers, XA_CARDINAL, 32, NOX_PROP_MODE_APPEND, three.data(), 1);
    Read all = read_property(window, numbers);
    EXPECT_EQ(all.length, 12);
    EXPECT_EQ(all.bytes(), bytes_of<ilvouint32>({1, 2, 3}));
    ilvo_free(all.data);
    // Offset 1 skips the first 32-bit item and 4 bytes cover exactly one more, which leaves the 2.
    Read tail = read_property(window, numbers, 0, 1, 4);
    EXPECT_EQ(tail.bytes(), bytes_of<ilvouint32>({2}));
    ilvo_free(tail.data);

    // Without a data pointer the length is not written.
    ilvoint length = -7;
    EXPECT_TRUE(nox_property_get(window, numbers, 0, 0, 12, FALSE, nullptr, nullptr, &length,
                                 nullptr));
    EXPECT_EQ(length, -7);
  });
}

TEST(Property, DeletingAndTheRootWindow) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();
    NoxAtom atom = nox_atom_intern("NOXTEST_GONE", FALSE);
    const ilvouchar x = 'x';
    nox_property_change(window, atom, XA_STRING, 8, NOX_PROP_MODE_REPLACE, &x, 1);
    // The server deletes on read only when the read reaches the end of the property; 4 bytes are
    // more than enough for the single byte stored.
    Read r = read_property(window, atom, 0, 0, 4, TRUE);
    EXPECT_TRUE(r.ok);
    ilvo_free(r.data);
    EXPECT_NE(xprop(xid(window), "NOXTEST_GONE").find("not found"), std::string::npos);

    // Stored again because the read above removed it, so that the explicit delete has something to
    // act on.
    nox_property_change(window, atom, XA_STRING, 8, NOX_PROP_MODE_REPLACE, &x, 1);
    nox_property_delete(window, atom);
    EXPECT_FALSE(read_property(window, atom).ok);

    // A null window stands for the root window in change, get and delete alike, as xprop -root
    // confirms.
    nox_property_change(nullptr, atom, XA_STRING, 8, NOX_PROP_MODE_REPLACE, &x, 1);
    EXPECT_NE(output_of("xprop -root NOXTEST_GONE").find("NOXTEST_GONE(STRING) = \"x\""),
              std::string::npos);
    Read root = read_property(nullptr, atom);
    EXPECT_TRUE(root.ok);
    ilvo_free(root.data);
    nox_property_delete(nullptr, atom);
    EXPECT_NE(output_of("xprop -root NOXTEST_GONE").find("not found"), std::string::npos);
  });
}

TEST(Property, DestroyedWindowMakesNoRequest) {
  in_child([] {
    start_layer(display());
    NoxWindow *window = new_window();
    // The extra reference keeps the NoxWindow structure alive past its destruction, so the calls
    // below meet a destroyed window and not freed memory. The unref at the end gives it back.
    nox_window_ref(window);
    nox_window_destroy(window);
    // Interned before the request count is taken, since a new name costs a request of its own.
    NoxAtom atom = nox_atom_intern("NOXTEST_DEAD", FALSE);
    const ilvouchar x = 'x';
    unsigned long before = XNextRequest(nox_display);
    EXPECT_FALSE(read_property(window, atom).ok);
    nox_property_change(window, atom, XA_STRING, 8, NOX_PROP_MODE_REPLACE, &x, 1);
    nox_property_delete(window, atom);
    EXPECT_EQ(XNextRequest(nox_display), before);
    nox_window_unref(window);
  });
}

TEST(Property, VanishedWindowOfAnotherClientIsRefusedQuietly) {
  in_child([] {
    start_layer(display());
    Peer peer;
    Window theirs = peer.window(0, 0, 10, 10);
    // Wrapped while the window still exists; the peer destroys it only afterwards, so the layer is
    // left holding a stale id.
    NoxWindow *foreign = nox_window_foreign_new(ilvouint32(theirs));
    ASSERT_NE(foreign, nullptr);
    XDestroyWindow(peer.display(), theirs);
    // Waits until the server has carried out the destruction; otherwise the layer's requests, sent
    // on another connection, could arrive first and find the window.
    XSync(peer.display(), False);

    NoxAtom atom = nox_atom_intern("NOXTEST_FOREIGN", FALSE);
    const ilvouchar x = 'x';
    EXPECT_FALSE(read_property(foreign, atom).ok);
    nox_property_change(foreign, atom, XA_STRING, 8, NOX_PROP_MODE_REPLACE, &x, 1);
    nox_property_delete(foreign, atom);
    // Changing and deleting a property have no reply, so their requests may still sit in the
    // output buffer until flushed.
    nox_flush();
    EXPECT_TRUE(nox_error_warnings);
  });
}

}  // namespace
