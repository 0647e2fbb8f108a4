// What the preview tests share: a shown preview filled with a few colours,
// and its pixels as the server holds them, compared with the renderer's
// pixels for those colours.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "shown_widget.h"

namespace previewtest {

inline RuxPreview *as_preview(RuxWidget *widget) { return reinterpret_cast<RuxPreview *>(widget); }

// The pixels of the preview's own window.
inline showntest::Pixels window_pixels(RuxWidget *widget) {
  showntest::Pixels pixels;
  ilvoint width = 0, height = 0;
  nox_window_get_size(widget->window, &width, &height);
  pixels.width = width;
  pixels.height = height;
  nox_flush();
  XImage *image = XGetImage(nox_display, showntest::xid_of(widget), 0, 0, unsigned(width),
                            unsigned(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) pixels.data.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

// A colour preview of 6 x 4 whose left half is red and right half blue,
// and a grey one whose rows are black then white, put on the screen and
// read back: every pixel is the renderer's for its colour.
inline void check_rows_drawn() {
  RuxWidget *colour = rux_preview_new(RUX_PREVIEW_COLOR);
  rux_preview_size(as_preview(colour), 6, 4);
  std::vector<ilvouchar> row;
  for (int x = 0; x < 6; x++) {
    bool red = x < 3;
    row.insert(row.end(), {ilvouchar(red ? 255 : 0), 0, ilvouchar(red ? 0 : 255)});
  }
  for (int y = 0; y < 4; y++) rux_preview_draw_row(as_preview(colour), row.data(), 0, y, 6);

  RuxWidget *grey = rux_preview_new(RUX_PREVIEW_GRAYSCALE);
  rux_preview_size(as_preview(grey), 5, 2);
  std::vector<ilvouchar> black(5, 0), white(5, 255);
  rux_preview_draw_row(as_preview(grey), black.data(), 0, 0, 5);
  rux_preview_draw_row(as_preview(grey), white.data(), 0, 1, 5);

  RuxWidget *box = rux_hbox_new(FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), colour, FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), grey, FALSE, FALSE, 0);
  rux_widget_show(colour);
  rux_widget_show(grey);
  showntest::Shown shown(box, 11, 4);
  shown.redraw();

  const unsigned long red = nox_rgb_xpixel_from_rgb(0xff0000);
  const unsigned long blue = nox_rgb_xpixel_from_rgb(0x0000ff);
  showntest::Pixels c = window_pixels(colour);
  ASSERT_EQ(c.width, 6);
  ASSERT_EQ(c.height, 4);
  EXPECT_EQ(c.count_other(red, 0, 0, 3, 4), 0) << std::hex << c.at(0, 0) << " for " << red;
  EXPECT_EQ(c.count_other(blue, 3, 0, 6, 4), 0) << std::hex << c.at(5, 0) << " for " << blue;

  showntest::Pixels g = window_pixels(grey);
  ASSERT_EQ(g.height, 2);
  EXPECT_EQ(g.count_other(nox_rgb_xpixel_from_rgb(0x000000), 0, 0, 5, 1), 0);
  EXPECT_EQ(g.count_other(nox_rgb_xpixel_from_rgb(0xffffff), 0, 1, 5, 2), 0);
}

}  // namespace previewtest
