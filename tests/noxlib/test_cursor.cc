// Cursors from the cursor font and from bitmaps: their records, their use
// on a window and in a grab, and the types and arguments refused.
#include <gtest/gtest.h>

#include "support/logcapture.h"
#include "test_window_peers.h"

// Cursors are made in both ways the layer offers, and their records are compared with what was
// asked for. Good cursors are then set on a real window and destroyed with a flush after it, so
// that the server gets to see the requests. Bad arguments must give a null pointer and a critical
// log message, which LogCapture collects.
RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

TEST(Cursor, FontCursorKeepsItsGlyphAndWorksOnAWindow) {
  in_child([] {
    start_layer(display());
    NoxCursor *cursor = nox_cursor_new(NOX_XTERM);
    ASSERT_NE(cursor, nullptr);
    // The type is the glyph's number in the X cursor font, kept in the record as it was passed.
    EXPECT_EQ(cursor->type, 152);
    EXPECT_NE(cursor->xcursor, Cursor(None));
    EXPECT_EQ(cursor->xdisplay, nox_display);

    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_set_cursor(window, cursor);
    nox_flush();
    // The window lets go of the cursor before it is destroyed.
    nox_window_set_cursor(window, nullptr);
    nox_cursor_destroy(cursor);
    nox_flush();
  });
}

TEST(Cursor, TypesOutsideTheFontAreRefusedWithoutARequest) {
  in_child([] {
    start_layer(display());
    // The last glyph is 152, so 153 is the first value past the end. The message is the same for
    // values that are too low and too high.
    for (int type : {-1, -5, 153, 154, 1000}) {
      SCOPED_TRACE(type);
      ruxtest::LogCapture log;
      unsigned long before = XNextRequest(nox_display);
      EXPECT_EQ(nox_cursor_new(NoxCursorType(type)), nullptr);
      EXPECT_EQ(XNextRequest(nox_display), before);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "cursor_type >= 0")) << log.dump();
    }
    // Glyph 0 is the lowest type accepted, so the check must not refuse it.
    NoxCursor *first = nox_cursor_new(NOX_X_CURSOR);
    ASSERT_NE(first, nullptr);
    nox_cursor_destroy(first);
  });
}

TEST(Cursor, PixmapCursorFromTwoBitmaps) {
  in_child([] {
    start_layer(display());
    const ilvochar bits[] = {'\xff', '\x81', '\x81', '\x81', '\x81', '\x81', '\x81', '\xff'};
    NoxBitmap *source = nox_bitmap_create_from_data(nullptr, bits, 8, 8);
    NoxBitmap *mask = nox_bitmap_create_from_data(nullptr, bits, 8, 8);
    NoxColor black{}, white{0, 65535, 65535, 65535};
    NoxCursor *cursor = nox_cursor_new_from_pixmap(source, mask, &black, &white, 1, 1);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->type, NOX_CURSOR_IS_PIXMAP);
    // The mark lies outside the font's range, so it cannot be mistaken for a glyph.
    EXPECT_EQ(cursor->type, -1);
    nox_bitmap_unref(source);
    nox_bitmap_unref(mask);

    // The X cursor outlives its bitmaps.
    NoxWindow *window = make_window(nullptr, NOX_WINDOW_TOPLEVEL);
    nox_window_set_cursor(window, cursor);
    nox_flush();
    nox_cursor_destroy(cursor);
    nox_flush();
  });
}

TEST(Cursor, MissingArgumentsAreRefused) {
  in_child([] {
    start_layer(display());
    const ilvochar bits[] = {'\x01'};
    NoxBitmap *bitmap = nox_bitmap_create_from_data(nullptr, bits, 1, 1);
    NoxColor color{};
    // One capture spans all three calls, so the final count of 3 shows that each refusal logged
    // exactly once.
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_cursor_new_from_pixmap(nullptr, bitmap, &color, &color, 0, 0), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "source != NULL")) << log.dump();
    EXPECT_EQ(nox_cursor_new_from_pixmap(bitmap, nullptr, &color, &color, 0, 0), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "mask != NULL")) << log.dump();
    nox_cursor_destroy(nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "cursor != NULL")) << log.dump();
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u);
    nox_bitmap_unref(bitmap);
  });
}

}  // namespace
