// The greyed copy of an insensitive pixmap where pixels cannot be
// computed from colours (a colour-map visual): the picture with every
// other pixel, a checkerboard, in the normal background.
#include <gtest/gtest.h>

#include <string>

#include "basic_widgets.h"
#include "shown_widget.h"

// Draws a picture of raw colour-map indices, shows it insensitive, and compares the window's
// pixels with the background where x + y is even and with the picture elsewhere. Pixel values are
// compared directly, not as colours, so the match has to be exact.
RUX_TEST_X_SERVER(8);

namespace {

constexpr int kWidth = 7, kHeight = 5;

// Runs from 1 at (0,0) to 63 at (6,4), so it fits 8 bits without wrapping, and no two points share
// a value.
unsigned long picture_pixel(int x, int y) { return ilvouint(1 + x * 3 + y * 11) & 0xff; }

TEST(PixmapOnAColourMap, InsensitiveCopyIsACheckerboardOfTheBackground) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxPixmap *pixmap = nox_pixmap_new(nullptr, kWidth, kHeight, nox_visual_get_system()->depth);
    NoxImage *image = nox_image_new(NOX_IMAGE_NORMAL, nox_visual_get_system(), kWidth, kHeight);
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
        nox_image_put_pixel(image, x, y, ilvouint32(picture_pixel(x, y)));
    NoxGC *gc = nox_gc_new(pixmap);
    nox_draw_image(pixmap, gc, image, 0, 0, 0, 0, kWidth, kHeight);
    nox_gc_unref(gc);
    nox_image_destroy(image);

    RuxWidget *widget = rux_pixmap_new(pixmap, nullptr);
    showntest::Shown shown(widget, kWidth, kHeight);
    rux_widget_set_sensitive(widget, FALSE);
    showntest::Pixels pixels = shown.redraw();
    unsigned long background = widget->style->bg[RUX_STATE_NORMAL].pixel;
    std::string wrong;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) {
        // (0,0) and (1,1) take the background, while (1,0) keeps its 4.
        unsigned long want = (x + y) % 2 == 0 ? background : picture_pixel(x, y);
        if (pixels.at(x, y) != want) wrong += " " + std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_EQ(wrong, "");
    nox_pixmap_unref(pixmap);
  });
}

}  // namespace
