// Client-side images: the three creation requests with shared memory
// allowed and not, on servers with and without the MIT-SHM extension and
// on one that cannot reach our segments; the segments' mode and removal;
// 1-bit images over caller data; reading back; pixel put and get; both put
// operations; and the release of shared images at exit.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

// The tests create images through the layer, check their fields and pixel bytes, draw them on a
// Canvas and read that back from the X server. The test bodies run through in_child, where
// start_layer connects to a display and nox_set_use_xshm switches shared memory on, so segments
// can be counted by the calling process's id. fill_pattern and expect_pattern_at share one pixel
// formula, while own_segments and mapped_here ask the kernel, not the layer, what shared memory is
// left. Two tests start a server of their own, to see what happens when shared memory is missing
// or refused.
RUX_TEST_X_SERVER();

using namespace drawtest;
using noxtest::in_child;

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

XShmSegmentInfo *segment_of(NoxImage *image) { return nox_image_private(image)->x_shm_info; }

// The System V segments this process created that still exist.
std::vector<int> own_segments() {
  // SHM_INFO returns the highest used index of the system-wide segment table, and SHM_STAT takes
  // such an index, not an id, and returns the id. Unused slots answer -1 and are passed over.
  // Segments of other processes are in the table too, hence the comparison with the creator's pid.
  std::vector<int> ids;
  shm_info info;
  int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
  for (int index = 0; index <= highest; index++) {
    shmid_ds ds;
    int id = shmctl(index, SHM_STAT, &ds);
    if (id >= 0 && ds.shm_cpid == getpid()) ids.push_back(id);
  }
  return ids;
}

// True only if a mapping begins exactly at the address, which holds for the address a segment was
// attached at. A line of the maps file starts with "start-end" in hex, so the dash in the searched
// prefix keeps a shorter address from matching a longer one.
bool mapped_here(const void *address) {
  std::ifstream maps("/proc/self/maps");
  char start[32];
  std::snprintf(start, sizeof start, "%lx-", reinterpret_cast<unsigned long>(address));
  for (std::string line; std::getline(maps, line);)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// Red, green and blue grow by 3, 2 and 1 per column and blue by 0x10 per row, so swapped channels
// or a shifted row show up. Pixel (4, 2) is 0x0f0a05 + 0x20 = 0x0f0a25. The images here are small
// enough that no channel carries into the next.
void fill_pattern(NoxImage *image) {
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++)
      nox_image_put_pixel(image, x, y, ilvouint32(0x030201 * (x + 1) + 0x10 * y));
}

// x0 and y0 say where the image's top left pixel landed on the canvas. The formula must stay the
// same as in fill_pattern.
void expect_pattern_at(const Canvas &canvas, NoxImage *image, int x0, int y0) {
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++)
      EXPECT_EQ(canvas.at(x0 + x, y0 + y), ilvouint32(0x030201 * (x + 1) + 0x10 * y))
          << x << "," << y;
}

TEST(Image, NormalImagesOnTheTrueColourVisual) {
  in_child([] {
    noxtest::start_layer(display());
    NoxVisual *visual = nox_visual_get_system();
    NoxImage *image = nox_image_new(NOX_IMAGE_NORMAL, visual, 5, 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, NOX_IMAGE_NORMAL);
    EXPECT_EQ(image->visual, visual);
    EXPECT_EQ(image->depth, 24);
    EXPECT_EQ(image->bpp, 4) << "the server keeps 24-bit pixels in 32 bits";
    EXPECT_EQ(image->bpl, 20);
    EXPECT_NE(image->mem, nullptr);

    fill_pattern(image);
    EXPECT_EQ(nox_image_get_pixel(image, 4, 2), 0x030201u * 5 + 0x20);
    // The pixels are where bpl and bpp say.
    const auto *row = static_cast<const ilvouint8 *>(image->mem) + 2 * image->bpl;
    // Pixel (4, 2) starts at byte 2 * 20 + 4 * 4 = 56. Only the low 24 bits are compared, since
    // the fourth byte is padding at this depth.
    ilvouint32 stored;
    std::memcpy(&stored, row + 4 * 4, 4);
    EXPECT_EQ(stored & 0xffffff, 0x030201u * 5 + 0x20);

    Canvas canvas(10, 6);
    // A width and height of -1 stand for the whole image, here 5 by 3.
    nox_draw_image(canvas.pixmap(), canvas.gc(), image, 0, 0, 2, 1, -1, -1);
    expect_pattern_at(canvas, image, 2, 1);
    EXPECT_EQ(canvas.drawn(), rectangle(2, 1, 5, 3));
    nox_image_destroy(image);

    // A zero width, a negative height and a width beyond the 16 bits of an X request each give no
    // image.
    for (auto size : {std::pair{0, 3}, std::pair{4, -1}, std::pair{70000, 1}})
      EXPECT_EQ(nox_image_new(NOX_IMAGE_NORMAL, visual, size.first, size.second), nullptr);
  });
}

TEST(Image, SharedImagesNeedThePermission) {
  in_child([] {
    noxtest::start_layer(display());
    NoxVisual *visual = nox_visual_get_system();
    ASSERT_FALSE(nox_get_use_xshm()) << "shared memory starts switched off";
    EXPECT_EQ(nox_image_new(NOX_IMAGE_SHARED, visual, 4, 4), nullptr);
    // NOX_IMAGE_FASTEST falls back to a normal image where NOX_IMAGE_SHARED gives up.
    NoxImage *fastest = nox_image_new(NOX_IMAGE_FASTEST, visual, 4, 4);
    ASSERT_NE(fastest, nullptr);
    EXPECT_EQ(fastest->type, NOX_IMAGE_NORMAL);
    nox_image_destroy(fastest);
    EXPECT_TRUE(own_segments().empty());
  });
  // The command-line option gets a child of its own, because the layer is already started in the
  // first one.
  in_child([] {
    noxtest::start_layer(display(), {"--no-xshm"});
    nox_flush();
    EXPECT_EQ(nox_image_new(NOX_IMAGE_SHARED, nox_visual_get_system(), 4, 4), nullptr);
  });
}

TEST(Image, SharedImagesInPrivateSegments) {
  in_child([] {
    noxtest::start_layer(display());
    nox_set_use_xshm(TRUE);
    NoxVisual *visual = nox_visual_get_system();
    ruxtest::LogCapture log;
    NoxImage *image = nox_image_new(NOX_IMAGE_FASTEST, visual, 6, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, NOX_IMAGE_SHARED);
    EXPECT_EQ(image->bpp, 4);
    EXPECT_EQ(image->bpl, 24);
    XShmSegmentInfo *segment = segment_of(image);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(image->mem, segment->shmaddr);

    // Only this user may reach it, and it is already marked for removal:
    // it goes when the last side detaches.
    shmid_ds ds;
    ASSERT_EQ(shmctl(segment->shmid, IPC_STAT, &ds), 0);
    // The mode field also carries status flags such as SHM_DEST, so the permission bits are masked
    // out first.
    EXPECT_EQ(ds.shm_perm.mode & 0777, 0600u);
    EXPECT_TRUE(ds.shm_perm.mode & SHM_DEST);
    EXPECT_EQ(ds.shm_nattch, 2u) << "we and the server";
    EXPECT_GE(ds.shm_segsz, size_t(24 * 4));

    fill_pattern(image);
    Canvas canvas(8, 6);
    // The source starts at (1, 1), so canvas (0, 0) shows image pixel (1, 1), factor 2 plus 0x10,
    // and canvas (2, 1) shows image pixel (3, 2), factor 4 plus 0x20.
    nox_draw_image(canvas.pixmap(), canvas.gc(), image, 1, 1, 0, 0, 3, 2);
    EXPECT_EQ(canvas.drawn(), rectangle(0, 0, 3, 2));
    EXPECT_EQ(canvas.at(0, 0), 0x030201u * 2 + 0x10);
    EXPECT_EQ(canvas.at(2, 1), 0x030201u * 4 + 0x20);

    NoxImage *shared = nox_image_new(NOX_IMAGE_SHARED, visual, 2, 2);
    ASSERT_NE(shared, nullptr);
    // The id is copied out first, since the image's segment record is not to be used once the
    // image is destroyed.
    int shmid = segment_of(shared)->shmid;
    nox_image_destroy(shared);
    nox_image_destroy(image);
    // A segment marked for removal lives until its last detach, so the server has to have handled
    // its own before the kernel is asked.
    nox_flush();
    EXPECT_NE(shmctl(shmid, IPC_STAT, &ds), 0) << "the segment is gone";
    EXPECT_TRUE(own_segments().empty());
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
  });
}

TEST(Image, ServerWithoutTheExtension) {
  ruxtest::XServer server(
      ruxtest::XServerOptions(24, 640, 480).arguments({"-extension", "MIT-SHM"}));
  ASSERT_FALSE(server.display().empty());
  in_child([&] {
    // Set before start-up on purpose: start_layer has to turn the wish back to false when the
    // server lacks the extension.
    nox_set_use_xshm(TRUE);
    noxtest::start_layer(server.display());
    EXPECT_FALSE(nox_get_use_xshm()) << "start-up finds no shared memory";
    // Switching it on later does not make the extension appear.
    nox_set_use_xshm(TRUE);
    NoxVisual *visual = nox_visual_get_system();
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_image_new(NOX_IMAGE_SHARED, visual, 4, 4), nullptr);
    NoxImage *image = nox_image_new(NOX_IMAGE_FASTEST, visual, 4, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, NOX_IMAGE_NORMAL);
    nox_image_destroy(image);
    EXPECT_TRUE(own_segments().empty());
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
  });
}

TEST(Image, ServerThatCannotAttachFallsBack) {
  // A server in an IPC namespace of its own cannot reach our segments.
  ruxtest::XServer server(ruxtest::XServerOptions(24, 640, 480).prefix({"unshare", "-i"}));
  if (server.display().empty()) GTEST_SKIP() << "no server in an IPC namespace of its own";
  in_child([&] {
    noxtest::start_layer(server.display());
    nox_set_use_xshm(TRUE);
    NoxVisual *visual = nox_visual_get_system();

    int opcode, event, error;
    // The extension is announced here, so the fallback below comes from the refused attach and not
    // from a missing extension.
    ASSERT_TRUE(XQueryExtension(nox_display, "MIT-SHM", &opcode, &event, &error));

    // The application's own trap around the call stays in force and sees
    // nothing of the refused attach, which has no message of its own.
    ruxtest::LogCapture log;
    nox_error_trap_push();
    EXPECT_EQ(nox_image_new(NOX_IMAGE_SHARED, visual, 4, 4), nullptr);
    EXPECT_FALSE(nox_get_use_xshm()) << "shared memory is off for good";
    EXPECT_TRUE(own_segments().empty()) << "the segment was removed";
    EXPECT_EQ(nox_error_warnings, FALSE);
    // Errors arrive asynchronously; the flush lets a late one reach the trap before it is popped,
    // so that 0 means none came.
    nox_flush();
    EXPECT_EQ(nox_error_trap_pop(), 0);
    nox_error_trap_push();
    // No pixmap has this id, so the server answers with an error that the new trap must record.
    XFreePixmap(nox_display, 0x1fffffff);
    nox_flush();
    EXPECT_EQ(nox_error_trap_pop(), -1) << "the trap still records";
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    NoxImage *image = nox_image_new(NOX_IMAGE_FASTEST, visual, 4, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, NOX_IMAGE_NORMAL);
    nox_image_destroy(image);
  });
}

// Checked after the layer's exit handler, which runs first: the shared
// image left alive is detached from this process.
const void *left_segment = nullptr;

// Takes no argument because atexit passes none, hence the global. It stays null if the child ended
// before making its image, and then there is nothing to check.
void check_released() {
  if (!left_segment) return;
  EXPECT_FALSE(mapped_here(left_segment)) << "still attached at exit";
}

TEST(Image, SharedImagesAreReleasedAtExit) {
  in_child([] {
    // Exit handlers run in reverse order of registration, so this one must be registered before
    // start_layer for the layer's to run first.
    std::atexit(check_released);
    noxtest::start_layer(display());
    nox_set_use_xshm(TRUE);
    // Deliberately not destroyed: releasing it is left to the exit handler.
    NoxImage *image = nox_image_new(NOX_IMAGE_SHARED, nox_visual_get_system(), 3, 3);
    ASSERT_NE(image, nullptr);
    left_segment = segment_of(image)->shmaddr;
    ASSERT_TRUE(mapped_here(left_segment));
  });
}

TEST(Image, BitmapOverCallerData) {
  in_child([] {
    noxtest::start_layer(display());
    // Rows of 10 pixels take 2 bytes, most significant bit first.
    auto *data = static_cast<unsigned char *>(std::malloc(6));
    // Row 0 has pixels 0 and 9 set, row 1 none, and row 2 all ten, its last six bits being
    // padding.
    const unsigned char rows[6] = {0x80, 0x40, 0x00, 0x00, 0xff, 0xc0};
    std::memcpy(data, rows, 6);
    NoxImage *image = nox_image_new_bitmap(nox_visual_get_system(), data, 10, 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, NOX_IMAGE_NORMAL);
    EXPECT_EQ(image->depth, 1);
    EXPECT_EQ(image->bpp, 1);
    EXPECT_EQ(image->bpl, 2);
    EXPECT_EQ(image->byte_order, NOX_MSB_FIRST);
    EXPECT_EQ(image->mem, data);
    EXPECT_EQ(nox_image_get_pixel(image, 0, 0), 1u);
    EXPECT_EQ(nox_image_get_pixel(image, 9, 0), 1u);
    EXPECT_EQ(nox_image_get_pixel(image, 1, 0), 0u);
    // Row 1 starts at byte 2, and pixel 3 is bit 0x80 >> 3 = 0x10 of it.
    nox_image_put_pixel(image, 3, 1, 1);
    EXPECT_EQ(data[2], 0x10);

    // Drawn in the GC's foreground where a bit is set, background elsewhere.
    Canvas canvas(10, 3);
    NoxColor bg{0x0000ff, 0, 0, 0};
    nox_gc_set_background(canvas.gc(), &bg);
    nox_draw_image(canvas.pixmap(), canvas.gc(), image, 0, 0, 0, 0, -1, -1);
    EXPECT_EQ(canvas.at(0, 0), kInk);
    EXPECT_EQ(canvas.at(1, 0), 0x0000ffu);
    EXPECT_EQ(canvas.at(3, 1), kInk);
    EXPECT_EQ(canvas.at(9, 2), kInk);
    nox_image_destroy(image);  // frees the data
  });
}

TEST(Image, ReadingBack) {
  in_child([] {
    noxtest::start_layer(display());
    Canvas canvas(6, 5);
    // Fills canvas pixels (2, 1) to (3, 2). The image is read from (1, 1), so they appear in it at
    // (1, 0) to (2, 1), with untouched pixels around them.
    nox_draw_rectangle(canvas.pixmap(), canvas.gc(), TRUE, 2, 1, 2, 2);
    NoxImage *image = nox_image_get(canvas.pixmap(), 1, 1, 4, 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, NOX_IMAGE_NORMAL);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->depth, 24);
    EXPECT_EQ(image->bpp, 4);
    EXPECT_EQ(image->bpl, 16);
    EXPECT_EQ(nox_image_get_pixel(image, 0, 0), kSentinel);
    EXPECT_EQ(nox_image_get_pixel(image, 1, 0), kInk);
    EXPECT_EQ(nox_image_get_pixel(image, 2, 1), kInk);
    EXPECT_EQ(nox_image_get_pixel(image, 3, 2), kSentinel);

    // What was read back draws back the same.
    Canvas copy(6, 5);
    // Drawn at the position it was read from; the rectangle lies wholly inside that area, so the
    // two canvases must match everywhere.
    nox_draw_image(copy.pixmap(), copy.gc(), image, 0, 0, 1, 1, -1, -1);
    EXPECT_EQ(copy.pixels(), canvas.pixels());
    nox_image_destroy(image);

    NoxWindow *window = new_window(8, 8);
    EXPECT_EQ(nox_image_get(window, 0, 0, 2, 2), nullptr) << "not viewable";
    nox_window_show(window);
    nox_flush();
    NoxImage *of_window = nox_image_get(window, 0, 0, 2, 2);
    ASSERT_NE(of_window, nullptr);
    EXPECT_EQ(of_window->visual, nox_visual_get_system());
    nox_image_destroy(of_window);
    // Columns 4 to 8 and rows 4 to 8 reach past the 6 by 5 pixmap.
    EXPECT_EQ(nox_image_get(canvas.pixmap(), 4, 4, 5, 5), nullptr) << "off the pixmap";
    nox_window_destroy(window);
    EXPECT_EQ(nox_image_get(window, 0, 0, 2, 2), nullptr) << "destroyed";

    ruxtest::LogCapture log;
    EXPECT_EQ(nox_image_get(NULL, 0, 0, 1, 1), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`window != NULL'"));
    nox_image_destroy(NULL);
    EXPECT_EQ(nox_image_get_pixel(NULL, 0, 0), 0u);
    nox_image_put_pixel(NULL, 0, 0, 0);
    // One message for each of the four calls given NULL: get, destroy, get_pixel and put_pixel.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 4u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`image != NULL'"));
  });
}

TEST(Image, PutOperationsCheckTheType) {
  in_child([] {
    noxtest::start_layer(display());
    nox_set_use_xshm(TRUE);
    NoxVisual *visual = nox_visual_get_system();
    NoxImage *normal = nox_image_new(NOX_IMAGE_NORMAL, visual, 2, 2);
    NoxImage *shared = nox_image_new(NOX_IMAGE_SHARED, visual, 2, 2);
    ASSERT_TRUE(normal && shared);
    Canvas canvas(2, 2);
    // Each image's put belongs to its type; swapped, they refuse.
    std::swap(nox_image_private(normal)->image_put, nox_image_private(shared)->image_put);
    ruxtest::LogCapture log;
    nox_draw_image(canvas.pixmap(), canvas.gc(), normal, 0, 0, 0, 0, -1, -1);
    nox_draw_image(canvas.pixmap(), canvas.gc(), shared, 0, 0, 0, 0, -1, -1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`image->type == NOX_IMAGE_SHARED'"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`image->type == NOX_IMAGE_NORMAL'"));
    EXPECT_TRUE(canvas.drawn().empty());
    // Put back before the draws and destroys below, so that each image is again handled by the
    // function for its type.
    std::swap(nox_image_private(normal)->image_put, nox_image_private(shared)->image_put);

    // A destroyed drawable takes nothing from either.
    NoxWindow *window = new_window(4, 4);
    NoxGC *gc = nox_gc_new(window);
    nox_window_destroy(window);
    nox_flush();
    // Xlib numbers every request it queues, so an unchanged next number proves that neither draw
    // sent one. It is read after the destroy and the flush, whose own requests would otherwise
    // count.
    unsigned long before = NextRequest(nox_display);
    nox_draw_image(window, gc, normal, 0, 0, 0, 0, -1, -1);
    nox_draw_image(window, gc, shared, 0, 0, 0, 0, -1, -1);
    EXPECT_EQ(NextRequest(nox_display), before);
    nox_gc_unref(gc);
    nox_image_destroy(normal);
    nox_image_destroy(shared);
  });
}

}  // namespace
