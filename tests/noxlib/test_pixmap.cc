// Pixmaps and bitmaps: empty ones of a given or the window's depth, ones
// made from X bitmap data, wrappings of another client's pixmaps, and
// their references, id-table entries and attached data.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layer_child.h"
#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

// Creates pixmaps in three ways, empty, from bitmap data and by wrapping an existing X id, and
// compares the layer's record with what the server says about the same id. Each test runs in a
// child that starts the layer first. Pixels are read back to check contents, and geometry_of tells
// whether the X pixmap still exists. Requests that free something are flushed before the server is
// asked, as the question may come over another connection.
RUX_TEST_X_SERVER();

using namespace drawtest;
using noxtest::in_child;

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

// What the server knows of a drawable; the sizes mean something only when exists is true.
struct Geometry {
  Window root = 0;
  unsigned width = 0, height = 0, depth = 0;
  bool exists = false;
};

// The connection is a parameter so that another client's view can be asked for too. Xlib's error
// handler serves the whole process, so the layer's trap also catches errors on that connection,
// and a missing drawable gives exists false instead of an X error report.
Geometry geometry_of(Display *display, Drawable drawable) {
  Geometry g;
  int x, y;
  unsigned border;
  nox_error_trap_push();
  Status ok = XGetGeometry(display, drawable, &g.root, &x, &y, &g.width, &g.height, &border,
                           &g.depth);
  // The pop stands on the left of the && so that it runs whether or not the request succeeded; the
  // other way round a failure would leave the trap pushed.
  g.exists = nox_error_trap_pop() == 0 && ok;
  return g;
}

// A pixmap shares the window's private record, so the fields that only windows use have to hold
// neutral values.
TEST(Pixmap, NewPixmapsAndTheirRecords) {
  in_child([] {
    noxtest::start_layer(display());
    NoxBitmap *bitmap = nox_pixmap_new(NULL, 10, 7, 1);
    ASSERT_NE(bitmap, nullptr);
    NoxWindowPrivate *p = nox_window_private(bitmap);
    EXPECT_EQ(p->window_type, NOX_WINDOW_PIXMAP);
    EXPECT_EQ(p->parent, nullptr);
    EXPECT_EQ(p->colormap, nullptr);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->width, 10);
    EXPECT_EQ(p->height, 7);
    EXPECT_EQ(p->ref_count, 1);
    EXPECT_EQ(p->destroyed, 0u);
    EXPECT_EQ(p->xdisplay, nox_display);
    EXPECT_EQ(nox_xid_table_lookup(p->xwindow), bitmap);
    Geometry g = geometry_of(nox_display, p->xwindow);
    EXPECT_EQ(g.depth, 1u);
    // With no window given, the pixmap is made on the root window's screen.
    EXPECT_EQ(g.root, Window(nox_root_window));
    EXPECT_EQ(g.width, 10u);

    // -1 takes the depth of the window's visual.
    NoxWindow *window = new_window(4, 4);
    NoxPixmap *deep = nox_pixmap_new(window, 3, 2, -1);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(geometry_of(nox_display, xid(deep)).depth, 24u);

    {
      ruxtest::LogCapture log;
      EXPECT_EQ(nox_pixmap_new(NULL, 10, 10, -1), nullptr);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`(window != NULL) || (depth != -1)'"));
      EXPECT_EQ(nox_pixmap_new(window, 0, 10, -1), nullptr);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`(width != 0) && (height != 0)'"));
      // The last check counts all entries, so the two expected messages have to go first.
      log.clear();
      nox_window_destroy(window);
      // The record is still there because destroying has not freed it. The depth makes no
      // difference: with -1 or 24 a destroyed window gives null without a message.
      EXPECT_EQ(nox_pixmap_new(window, 3, 3, -1), nullptr);
      EXPECT_EQ(nox_pixmap_new(window, 3, 3, 24), nullptr);
      EXPECT_EQ(log.entries().size(), 0u) << "a destroyed window is no error: " << log.dump();
    }
    nox_pixmap_unref(deep);
    nox_bitmap_unref(bitmap);
  });
}

TEST(Pixmap, FromBitmapData) {
  in_child([] {
    noxtest::start_layer(display());
    // Least significant bit first, rows padded to whole bytes.
    const char bits[] = {0x05, 0x02, 0x00, 0x03};
    // Three pixels fit in one byte, so each row uses one and the last two bytes are not read. 0x05
    // is binary 101, giving 1, 0, 1, and 0x02 is 010, giving 0, 1, 0.
    NoxBitmap *bitmap = nox_bitmap_create_from_data(NULL, bits, 3, 2);
    ASSERT_NE(bitmap, nullptr);
    std::vector<ilvouint32> pixels = read_pixels(bitmap, 3, 2);
    EXPECT_EQ(pixels, (std::vector<ilvouint32>{1, 0, 1, 0, 1, 0}));

    // Only the pixel member is filled in; it is what gets drawn, and the red, green and blue
    // values play no part.
    NoxColor fg{0x00ff00, 0, 0, 0}, bg{0x0000ff, 0, 0, 0};
    NoxWindow *window = new_window(4, 4);
    NoxPixmap *pixmap = nox_pixmap_create_from_data(window, bits, 9, 2, -1, &fg, &bg);
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(geometry_of(nox_display, xid(pixmap)).depth, 24u);
    // Row 0 is 0x05 0x02: x 0, 2 and 9 would be set; x 9 is past the width.
    pixels = read_pixels(pixmap, 9, 2);
    // At width 9 a row takes two bytes. Row 1 is 0x00 0x03: the first byte clears x 0 to 7, the
    // low bit of the second sets x 8, and its next bit would be x 9, past the width.
    const ilvouint32 G = 0x00ff00, B = 0x0000ff;
    EXPECT_EQ(pixels, (std::vector<ilvouint32>{G, B, G, B, B, B, B, B, B,  //
                                               B, B, B, B, B, B, B, B, G}));

    ruxtest::LogCapture log;
    struct Check {
      std::function<void()> call;
      const char *expression;
    };
    // Each call breaks one precondition and keeps the others, so the message shows which check
    // fired.
    const Check checks[] = {
        {[] { nox_bitmap_create_from_data(NULL, NULL, 1, 1); }, "data != NULL"},
        {[&] { nox_bitmap_create_from_data(NULL, bits, 0, 1); }, "(width != 0) && (height != 0)"},
        {[&] { nox_pixmap_create_from_data(NULL, NULL, 1, 1, 24, &fg, &bg); }, "data != NULL"},
        {[&] { nox_pixmap_create_from_data(NULL, bits, 1, 1, 24, NULL, &bg); }, "fg != NULL"},
        {[&] { nox_pixmap_create_from_data(NULL, bits, 1, 1, 24, &fg, NULL); }, "bg != NULL"},
        {[&] { nox_pixmap_create_from_data(NULL, bits, 1, 1, -1, &fg, &bg); },
         "(window != NULL) || (depth != -1)"},
        {[&] { nox_pixmap_create_from_data(NULL, bits, 1, 0, 24, &fg, &bg); },
         "(width != 0) && (height != 0)"},
    };
    for (const Check &c : checks) {
      // Cleared for each call, so the count of 1 covers that call alone.
      log.clear();
      c.call();
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 1u) << c.expression << log.dump();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + c.expression + "'"))
          << log.dump();
    }
    nox_pixmap_unref(pixmap);
    nox_bitmap_unref(bitmap);
    nox_window_destroy(window);
  });
}

TEST(Pixmap, ForeignPixmapsOfAnotherClient) {
  in_child([] {
    noxtest::start_layer(display());
    Display *peer = XOpenDisplay(display().c_str());
    ASSERT_NE(peer, nullptr);
    Pixmap theirs = XCreatePixmap(peer, DefaultRootWindow(peer), 6, 4, 24);
    // The pixmap must exist on the server before the layer asks about it over its own connection.
    XSync(peer, False);

    NoxPixmap *wrapped = nox_pixmap_foreign_new(ilvouint32(theirs));
    ASSERT_NE(wrapped, nullptr);
    NoxWindowPrivate *p = nox_window_private(wrapped);
    EXPECT_EQ(p->window_type, NOX_WINDOW_PIXMAP);
    EXPECT_EQ(p->width, 6);
    EXPECT_EQ(p->height, 4);
    EXPECT_EQ(p->xdisplay, nox_display);
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(theirs)), wrapped);

    // It draws like our own.
    NoxGC *gc = nox_gc_new(wrapped);
    NoxColor ink{kInk, 0, 0, 0};
    nox_gc_set_foreground(gc, &ink);
    // A width and height of -1 stand for the drawable's full size. At 6 by 4 the pixel at 5,3 is
    // the far corner, so finding ink there shows that the wrapper knows the right size.
    nox_draw_rectangle(wrapped, gc, TRUE, 0, 0, -1, -1);
    nox_gc_unref(gc);
    nox_flush();
    EXPECT_EQ(pixel_at(wrapped, 5, 3), kInk);

    // The last unref frees the X pixmap, foreign or not.
    nox_pixmap_unref(wrapped);
    nox_flush();
    EXPECT_FALSE(geometry_of(peer, theirs).exists);
    EXPECT_EQ(nox_xid_table_lookup(ilvouint32(theirs)), nullptr);

    ruxtest::LogCapture log;
    EXPECT_EQ(nox_pixmap_foreign_new(ilvouint32(theirs)), nullptr) << "no longer there";
    EXPECT_EQ(nox_pixmap_foreign_new(0), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`(anid != 0)'"));
    // The one entry is from the zero id, a caller's mistake. An id that no longer exists gives
    // null without a message.
    EXPECT_EQ(log.entries().size(), 1u) << log.dump();
    XCloseDisplay(peer);
  });
}

int destroyed_data = 0;

// Adds the attached value instead of counting calls, so the total shows both that the right
// pointer arrived and how often: 5 is one call, 10 would be two.
void count_destroy(ilvopointer data) { destroyed_data += *static_cast<int *>(data); }

TEST(Pixmap, ReferencesAndAttachedData) {
  in_child([] {
    noxtest::start_layer(display());
    NoxPixmap *pixmap = nox_pixmap_new(NULL, 4, 4, 24);
    // Kept aside because the record is gone after the last unref, while the id is still needed to
    // check the table and the server.
    ilvouint32 id = nox_window_private(pixmap)->xwindow;
    static int weight = 5;
    nox_drawable_set_data(pixmap, "test-data", &weight, count_destroy);
    EXPECT_EQ(nox_pixmap_ref(pixmap), pixmap);
    EXPECT_EQ(nox_bitmap_ref(pixmap), pixmap);
    // The pixmap and bitmap calls work on the same count: one from creation and one from each ref.
    // Either kind of unref may therefore drop a reference taken by the other.
    EXPECT_EQ(nox_window_private(pixmap)->ref_count, 3);
    nox_pixmap_unref(pixmap);
    nox_bitmap_unref(pixmap);
    EXPECT_EQ(destroyed_data, 0);
    EXPECT_EQ(nox_xid_table_lookup(id), pixmap);
    EXPECT_TRUE(geometry_of(nox_display, id).exists);

    nox_pixmap_unref(pixmap);
    nox_flush();
    EXPECT_EQ(destroyed_data, 5) << "the data goes with the record";
    EXPECT_EQ(nox_xid_table_lookup(id), nullptr);
    EXPECT_FALSE(geometry_of(nox_display, id).exists);

    ruxtest::LogCapture log;
    EXPECT_EQ(nox_pixmap_ref(NULL), nullptr);
    nox_pixmap_unref(NULL);
    nox_bitmap_unref(NULL);
    EXPECT_EQ(nox_bitmap_ref(NULL), nullptr);
    // One message for each of the four null calls, none of which may crash.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 4u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`pixmap != NULL'"));
  });
}

}  // namespace
