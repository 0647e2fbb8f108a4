// The pixmap and image widgets: their sizes, how a new picture is taken,
// where the picture lands through its mask, the greyed copy of an
// insensitive pixmap, and an image drawn only where it was exposed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "basic_widgets.h"
#include "noxlib/noxinternal.h"
#include "shown_widget.h"
#include "support/logcapture.h"

// Shows a small picture with known pixels through the pixmap and image widgets and compares
// requests, window pixels, reference counts and logged checks with values worked out by hand.
// picture_pixel() and opaque() are the models: the image, the pixmap and the mask are filled to
// match them, and the tests call them again for the pixel they expect. Tests that read pixels put
// the widget in a Shown window, draw it, and compare in window coordinates. Pictures and masks
// belong to the test, which releases them last.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::request;
using showntest::Pixels;
using showntest::Shown;

constexpr int kWidth = 8, kHeight = 4;

// A different 24-bit colour at each point, with channels on both sides of
// any background grey.
unsigned long picture_pixel(int x, int y) {
  unsigned long red = x % 2 ? 0xff : 0x10;
  // The mask keeps green inside its own byte: at (7,3) the sum is 270, which becomes 14, and the
  // pixel is 0xff0e00. Points that share a green, such as (2,0) and (0,3) with 60, still differ in
  // blue.
  unsigned long green = ilvouint(x * 30 + y * 20) & 0xff;
  unsigned long blue = y % 2 ? 0x00 : 0xe0;
  return red << 16 | green << 8 | blue;
}

// The caller owns the image. Pixel values go in as they are, with no colour lookup, so they mean
// red, green and blue only on a visual with 8 bits a channel in that order.
NoxImage *new_picture_image() {
  NoxImage *image = nox_image_new(NOX_IMAGE_NORMAL, nox_visual_get_system(), kWidth, kHeight);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++)
      nox_image_put_pixel(image, x, y, ilvouint32(picture_pixel(x, y)));
  return image;
}

// A size above the picture's leaves the extra part undrawn, with undefined contents, so such a
// pixmap is of use for its size only. The caller owns the reference returned.
NoxPixmap *new_picture_pixmap(int width = kWidth, int height = kHeight) {
  NoxPixmap *pixmap = nox_pixmap_new(nullptr, width, height, nox_visual_get_system()->depth);
  NoxImage *image = new_picture_image();
  NoxGC *gc = nox_gc_new(pixmap);
  nox_draw_image(pixmap, gc, image, 0, 0, 0, 0, std::min(width, kWidth), std::min(height, kHeight));
  nox_gc_unref(gc);
  nox_image_destroy(image);
  return pixmap;
}

// Opaque on the left half of each row, and on the whole last row.
bool opaque(int x, int y) { return x < kWidth / 2 || y == kHeight - 1; }

NoxBitmap *new_mask() {
  // One byte a row, lowest bit leftmost: 0x0f sets x 0 to 3 and 0xff sets 0 to 7, the same points
  // as opaque(). The cast is there because 0xff does not fit a signed char and braces refuse to
  // narrow it.
  const char bits[kHeight] = {0x0f, 0x0f, 0x0f, char(0xff)};
  return nox_bitmap_create_from_data(nullptr, bits, kWidth, kHeight);
}

std::string point_text(int x, int y) {
  return " (" + std::to_string(x) + "," + std::to_string(y) + ")";
}

int references(NoxWindow *window) { return nox_window_private(window)->ref_count; }

TEST(Pixmap, SizesArePictureAndPadding) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxPixmap *pixmap = new_picture_pixmap();
    NoxImage *image = new_picture_image();
    struct Case {
      const char *name;
      RuxWidget *widget;
      int xpad, ypad;
      bool empty;
      int width, height;
    };
    // With a picture the request is its size plus the padding on both sides: 8 + 2 * 2 = 12 by 4 +
    // 2 * 1 = 6.
    const Case cases[] = {
        {"pixmap", rux_pixmap_new(pixmap, nullptr), 0, 0, false, 8, 4},
        {"padded pixmap", rux_pixmap_new(pixmap, nullptr), 2, 1, false, 12, 6},
        {"pixmap set to none", rux_pixmap_new(pixmap, nullptr), 2, 1, true, 0, 0},
        {"image", rux_image_new(image, nullptr), 0, 0, false, 8, 4},
        {"padded image", rux_image_new(image, nullptr), 3, 0, false, 14, 4},
        {"image set to none", rux_image_new(image, nullptr), 0, 0, true, 0, 0},
    };
    for (const Case &c : cases) {
      // Padding is set while the picture is still there, so clearing the picture has to take the
      // padding out of the request too.
      rux_misc_set_padding(RUX_MISC(c.widget), c.xpad, c.ypad);
      if (c.empty && RUX_IS_PIXMAP(c.widget))
        rux_pixmap_set(RUX_PIXMAP(c.widget), nullptr, nullptr);
      if (c.empty && RUX_IS_IMAGE(c.widget)) rux_image_set(RUX_IMAGE(c.widget), nullptr, nullptr);
      RuxRequisition size = request(c.widget);
      EXPECT_EQ(size.width, c.width) << c.name;
      EXPECT_EQ(size.height, c.height) << c.name;
      discard(c.widget);
    }
    // Three widgets each held a reference; the one left is the test's own.
    EXPECT_EQ(references(pixmap), 1) << "the widgets gave their references back";
    nox_pixmap_unref(pixmap);
    nox_image_destroy(image);
  });
}

// The same pixmap again only takes the new mask; another pixmap of the
// same size is only redrawn, one of another size asks for a new layout.
TEST(Pixmap, SettingAPixmap) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxPixmap *first = new_picture_pixmap();
    NoxPixmap *same_size = new_picture_pixmap();
    NoxPixmap *larger = new_picture_pixmap(kWidth + 2, kHeight);
    NoxBitmap *mask = new_mask();
    RuxWidget *widget = rux_pixmap_new(first, nullptr);
    RuxPixmap *pixmap = RUX_PIXMAP(widget);
    // One reference is the test's, the other the widget's.
    EXPECT_EQ(references(first), 2);
    Shown shown(widget, 20, 10);
    // Drawing the widget while insensitive is what makes the greyed copy, so the field is read
    // after the redraw.
    rux_widget_set_sensitive(widget, FALSE);
    shown.redraw();
    NoxPixmap *copy = pixmap->insensitive_copy;
    ASSERT_NE(copy, nullptr);

    rux_pixmap_set(pixmap, first, mask);
    EXPECT_EQ(pixmap->mask, mask);
    EXPECT_EQ(references(mask), 2);
    EXPECT_EQ(references(first), 2);
    EXPECT_EQ(pixmap->insensitive_copy, copy) << "the same pixmap keeps its greyed copy";

    struct Case {
      const char *name;
      NoxPixmap *next;
      bool resize;
    };
    const Case cases[] = {{"same size", same_size, false}, {"larger", larger, true}};
    for (const Case &c : cases) {
      // Settles any resize still queued by the showing or by the case before, so that the flag
      // read below comes from this call alone.
      windowtest::run_idles();
      rux_pixmap_set(pixmap, c.next, mask);
      EXPECT_EQ(RUX_CONTAINER_RESIZE_PENDING(shown.window), c.resize) << c.name;
      EXPECT_EQ(pixmap->insensitive_copy, nullptr) << c.name;
      EXPECT_EQ(references(c.next), 2) << c.name;
    }
    EXPECT_EQ(references(first), 1);
    EXPECT_EQ(references(same_size), 1);
    NoxPixmap *shown_pixmap = nullptr;
    NoxBitmap *shown_mask = nullptr;
    rux_pixmap_get(pixmap, &shown_pixmap, &shown_mask);
    EXPECT_EQ(shown_pixmap, larger);
    EXPECT_EQ(shown_mask, mask);
    // Either result may be left out; this call only has to return.
    rux_pixmap_get(pixmap, nullptr, nullptr);
    rux_widget_destroy(shown.window);
    // The window is gone, so shown must not keep a pointer to it.
    shown.window = nullptr;
    windowtest::run_idles();
    EXPECT_EQ(references(larger), 1);
    EXPECT_EQ(references(mask), 1);
    nox_pixmap_unref(first);
    nox_pixmap_unref(same_size);
    nox_pixmap_unref(larger);
    nox_bitmap_unref(mask);
  });
}

// Both widgets place the picture by the alignment and show it only where
// the mask is set.
TEST(Pixmap, PictureIsPlacedAndMasked) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxPixmap *pixmap = new_picture_pixmap();
    NoxImage *image = new_picture_image();
    NoxBitmap *mask = new_mask();
    struct Case {
      bool use_image;
      float align;
      int x, y;  // where the picture lands in the 20 x 10 window
    };
    // The picture leaves 20 - 8 = 12 free columns and 10 - 4 = 6 free rows, and the alignment is
    // the share of them put before it: 0.5 gives (6,3).
    const Case cases[] = {{false, 0.0f, 0, 0}, {false, 0.5f, 6, 3}, {false, 1.0f, 12, 6},
                          {true, 0.0f, 0, 0},  {true, 0.5f, 6, 3},  {true, 1.0f, 12, 6}};
    for (const Case &c : cases) {
      RuxWidget *widget =
          c.use_image ? rux_image_new(image, mask) : rux_pixmap_new(pixmap, mask);
      rux_misc_set_alignment(RUX_MISC(widget), c.align, c.align);
      Shown shown(widget, 20, 10);
      Pixels pixels = shown.redraw();
      std::string wrong;
      for (int y = 0; y < 10; y++)
        for (int x = 0; x < 20; x++) {
          // Back to picture coordinates. With the picture at (6,3), window point (10,3) is (4,0),
          // where the mask is clear, so the background is wanted; (10,6) is (4,3), in the opaque
          // last row, and wants the picture.
          int px = x - c.x, py = y - c.y;
          bool inside = px >= 0 && py >= 0 && px < kWidth && py < kHeight && opaque(px, py);
          unsigned long want = inside ? picture_pixel(px, py) : shown.background();
          if (pixels.at(x, y) != want) wrong += point_text(x, y);
        }
      EXPECT_EQ(wrong, "") << (c.use_image ? "image" : "pixmap") << " at " << c.align;
    }
    nox_pixmap_unref(pixmap);
    nox_image_destroy(image);
    nox_bitmap_unref(mask);
  });
}

// An expose of part of the image draws that part only, from the matching
// place of the image.
TEST(Image, DrawsOnlyTheExposedPart) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxImage *image = new_picture_image();
    RuxWidget *widget = rux_image_new(image, nullptr);
    rux_misc_set_alignment(RUX_MISC(widget), 0.5f, 0.5f);
    Shown shown(widget, 20, 10);
    // Wipes what the first showing drew; otherwise picture pixels outside the area would still be
    // there.
    XClearWindow(nox_display, showntest::xid_of(shown.window));
    // Reaches far past the window's right edge, so the drawing has to be cut to the image.
    NoxRectangle area = {9, 4, 30, 2};
    rux_widget_draw(widget, &area);
    Pixels pixels = showntest::read_pixels(shown.window);
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 20; x++) {
        // The centred image covers x 6 to 13 and y 3 to 6, which the area cuts to x 9 to 13 and y
        // 4 to 5. Window point (9,4) shows picture point (3,1).
        bool drawn = x >= 9 && x < 6 + kWidth && y >= 4 && y < 6;
        unsigned long want = drawn ? picture_pixel(x - 6, y - 3) : shown.background();
        EXPECT_EQ(pixels.at(x, y), want) << x << "," << y;
      }
    NoxImage *got = nullptr;
    // Starts non-null, so the null read back must have been written by the call.
    NoxBitmap *got_mask = reinterpret_cast<NoxBitmap *>(1);
    rux_image_get(RUX_IMAGE(widget), &got, &got_mask);
    EXPECT_EQ(got, image);
    EXPECT_EQ(got_mask, nullptr);
    rux_widget_destroy(shown.window);
    shown.window = nullptr;
    nox_image_destroy(image);
  });
}

int channel(unsigned long pixel, int shift) { return int(pixel >> shift) & 0xff; }

// Half way to the background, on the 16-bit scale.
int faded(int value8, int background16) {
  int value16 = value8 << 8;
  // A value below the background gives a negative difference, which the shift halves. For 0x10
  // against 0xc000: 0x1000 - 0xc000 = -0xb000, half is -0x5800, and the result is 0x6800.
  return (background16 + ((value16 - background16) >> 1));
}

// An insensitive pixmap shows every pixel half way to the normal
// background, and every other pixel (a checkerboard) a quarter of the way
// from it; unless the greyed copy is turned off.
TEST(Pixmap, InsensitivePixmapIsGreyed) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxPixmap *pixmap = new_picture_pixmap();
    for (bool build : {true, false}) {
      RuxWidget *widget = rux_pixmap_new(pixmap, nullptr);
      rux_misc_set_alignment(RUX_MISC(widget), 0.0f, 0.0f);
      rux_pixmap_set_build_insensitive(RUX_PIXMAP(widget), build);
      Shown shown(widget, kWidth, kHeight);
      rux_widget_set_sensitive(widget, FALSE);
      Pixels pixels = shown.redraw();
      const NoxColor &b = widget->style->bg[RUX_STATE_NORMAL];
      const int background[3] = {b.red, b.green, b.blue};
      std::string wrong;
      for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
          unsigned long original = picture_pixel(x, y), got = pixels.at(x, y);
          for (int i = 0; i < 3; i++) {
            int shift = 16 - 8 * i;
            int want = channel(original, shift);
            if (build) {
              int once = faded(want, background[i]);
              // The second fade starts from the 8-bit result of the first, so the low byte is
              // dropped in between. Against a background of 0xc000, 0x10 becomes 0x68 where x + y
              // is odd and 0x94 where it is even.
              want = ((x + y) % 2 == 0 ? faded(once >> 8, background[i]) : once) >> 8;
            }
            // One step of slack a channel allows for rounding.
            if (std::abs(channel(got, shift) - want) > 1)
              wrong += point_text(x, y);
          }
        }
      EXPECT_EQ(wrong, "") << (build ? "greyed" : "plain");
    }
    nox_pixmap_unref(pixmap);
  });
}

TEST(Pixmap, PublicFunctionsCheckTheirArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *arrow = rux_arrow_new(RUX_ARROW_UP, RUX_SHADOW_IN);
    // Starts after the arrow is made, so only the calls below are counted.
    ruxtest::LogCapture log;
    EXPECT_EQ(rux_pixmap_new(nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `val != NULL' failed"));
    EXPECT_EQ(rux_image_new(nullptr, nullptr), nullptr);
    // The arrow is a live widget of the wrong type; the plain cast takes it past the cast macro to
    // the function's own check.
    rux_pixmap_set(reinterpret_cast<RuxPixmap *>(arrow), nullptr, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_PIXMAP (pixmap)' failed"));
    rux_image_get(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `image != NULL' failed"));
    rux_image_set(reinterpret_cast<RuxImage *>(arrow), nullptr, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_IMAGE (image)' failed"));
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 5u) << log.dump();
    discard(arrow);
  });
}

}  // namespace
