// Pixels read back from the server for the drawing, GC, image and pixmap
// tests.
//
// A Canvas is a pixmap of the default (24-bit true-colour) visual filled
// with a sentinel colour; what a call drew is every pixel that no longer
// holds the sentinel, read with XGetImage.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "noxlib/noxinternal.h"

namespace drawtest {

constexpr ilvouint32 kSentinel = 0x123456;
constexpr ilvouint32 kInk = 0xff0000;

using Pixel = std::pair<int, int>;  // x, y
using Pixels = std::set<Pixel>;

inline Drawable xid(NoxDrawable *drawable) { return nox_window_private(drawable)->xwindow; }

// Every pixel of the drawable's area, row by row.
inline std::vector<ilvouint32> read_pixels(NoxDrawable *drawable, int width, int height) {
  XImage *image =
      XGetImage(nox_display, xid(drawable), 0, 0, unsigned(width), unsigned(height), AllPlanes,
                ZPixmap);
  std::vector<ilvouint32> pixels;
  if (!image) return pixels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) pixels.push_back(ilvouint32(XGetPixel(image, x, y)));
  XDestroyImage(image);
  return pixels;
}

inline ilvouint32 pixel_at(NoxDrawable *drawable, int x, int y) {
  XImage *image = XGetImage(nox_display, xid(drawable), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xdeadbeef;
  ilvouint32 pixel = ilvouint32(XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return pixel;
}

inline Pixels rectangle(int x, int y, int width, int height) {
  Pixels out;
  for (int j = y; j < y + height; j++)
    for (int i = x; i < x + width; i++) out.insert({i, j});
  return out;
}

inline std::string show(const Pixels &pixels) {
  std::string out;
  for (const Pixel &p : pixels) out += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
  return out;
}

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    pixmap_ = nox_pixmap_new(NULL, width, height, 24);
    gc_ = nox_gc_new(pixmap_);
    clear();
    set_ink(kInk);
  }
  ~Canvas() {
    nox_gc_unref(gc_);
    nox_pixmap_unref(pixmap_);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  NoxPixmap *pixmap() const { return pixmap_; }
  NoxGC *gc() const { return gc_; }

  void set_ink(ilvouint32 pixel) {
    NoxColor color{pixel, 0, 0, 0};
    nox_gc_set_foreground(gc_, &color);
  }

  // Back to the sentinel everywhere, with the GC untouched.
  void clear() {
    GC plain = XCreateGC(nox_display, xid(pixmap_), 0, nullptr);
    XSetForeground(nox_display, plain, kSentinel);
    XFillRectangle(nox_display, xid(pixmap_), plain, 0, 0, unsigned(width_), unsigned(height_));
    XFreeGC(nox_display, plain);
  }

  std::vector<ilvouint32> pixels() const { return read_pixels(pixmap_, width_, height_); }

  // The pixels that do not hold the sentinel.
  Pixels drawn() const {
    Pixels out;
    std::vector<ilvouint32> all = pixels();
    for (int y = 0; y < height_; y++)
      for (int x = 0; x < width_; x++)
        if (all[size_t(y * width_ + x)] != kSentinel) out.insert({x, y});
    return out;
  }

  ilvouint32 at(int x, int y) const { return pixel_at(pixmap_, x, y); }

 private:
  int width_, height_;
  NoxPixmap *pixmap_;
  NoxGC *gc_;
};

}  // namespace drawtest

namespace drawtest {

// A plain child of the root, for the calls that need a window.
inline NoxWindow *new_window(int width, int height) {
  NoxWindowAttr attributes{};
  attributes.width = ilvoint16(width);
  attributes.height = ilvoint16(height);
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_CHILD;
  return nox_window_new(NULL, &attributes, 0);
}

}  // namespace drawtest
