// Shared pieces of the RGB renderer tests: pictures to draw, a pixmap of
// the renderer's visual read back from the server, and the text the
// renderer prints in verbose mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layer_child.h"
#include "noxlib/noxinternal.h"
#include "noxlib/noxrgbprivate.h"

namespace rgbtest {

// What ilvo_print wrote since capture_prints.
inline std::string printed;

inline void capture_prints() {
  printed.clear();
  ilvo_set_print_handler([](const ilvochar *text) { printed += text; });
}

struct Rgb {
  unsigned r, g, b;
};

// A picture of 3-byte pixels whose colour is a function of the position.
struct Picture {
  Picture(int width, int height, const std::function<Rgb(int, int)> &colour)
      : width(width), height(height), rowstride(width * 3 + 5), bytes(size_t(rowstride * height)) {
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        Rgb c = colour(x, y);
        uint8_t *p = pixel(x, y);
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
      }
  }
  uint8_t *pixel(int x, int y) { return bytes.data() + size_t(y * rowstride + x * 3); }
  Rgb at(int x, int y) const {
    const uint8_t *p = bytes.data() + size_t(y * rowstride + x * 3);
    return {p[0], p[1], p[2]};
  }

  int width, height, rowstride;
  std::vector<uint8_t> bytes;
};

// Every channel runs through all 256 values somewhere in a 300-pixel
// picture, with the three channels out of step.
inline Rgb ramp(int x, int y) {
  return {unsigned(x * 7 + y) & 255, unsigned(x * 3 + y * 5 + 11) & 255,
          unsigned(255 - ((x + y * 3) & 255))};
}

constexpr uint32_t kSentinel = 0x5a;

// A pixmap of the renderer's visual, filled with the sentinel pixel.
class Target {
 public:
  Target(int width, int height) : width_(width), height_(height) {
    pixmap_ = nox_pixmap_new(NULL, width, height, nox_rgb_get_visual()->depth);
    gc_ = nox_gc_new(pixmap_);
    GC plain = XCreateGC(nox_display, xid(), 0, nullptr);
    XSetForeground(nox_display, plain, kSentinel);
    XFillRectangle(nox_display, xid(), plain, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(nox_display, plain);
  }
  ~Target() {
    nox_gc_unref(gc_);
    nox_pixmap_unref(pixmap_);
  }
  Target(const Target &) = delete;
  Target &operator=(const Target &) = delete;

  NoxPixmap *pixmap() const { return pixmap_; }
  NoxGC *gc() const { return gc_; }
  Drawable xid() const { return nox_window_private(pixmap_)->xwindow; }

  // The pixels of the whole pixmap, row by row, as the server holds them.
  std::vector<uint32_t> pixels() const {
    XImage *image = XGetImage(nox_display, xid(), 0, 0, unsigned(width_), unsigned(height_),
                              AllPlanes, ZPixmap);
    std::vector<uint32_t> out;
    if (!image) return out;
    for (int y = 0; y < height_; y++)
      for (int x = 0; x < width_; x++) out.push_back(uint32_t(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return out;
  }

  // Compares every pixel with the expectation (the sentinel outside the
  // drawn area); reports the first few mismatches.
  void expect(const std::function<uint32_t(int, int)> &expected) const {
    std::vector<uint32_t> got = pixels();
    ASSERT_EQ(got.size(), size_t(width_ * height_));
    int wrong = 0;
    for (int y = 0; y < height_; y++)
      for (int x = 0; x < width_; x++) {
        uint32_t want = expected(x, y), have = got[size_t(y * width_ + x)];
        if (want != have && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": 0x" << std::hex << have
                        << ", expected 0x" << want;
      }
    EXPECT_EQ(wrong, 0);
  }

 private:
  int width_, height_;
  NoxPixmap *pixmap_;
  NoxGC *gc_;
};

// The expectation of a picture drawn at x0, y0: f(colour, drawable x, y)
// inside, the sentinel elsewhere.
inline std::function<uint32_t(int, int)> inside(const Picture &picture, int x0, int y0,
                                                std::function<uint32_t(Rgb, int, int)> f) {
  return [&picture, x0, y0, f](int x, int y) {
    int px = x - x0, py = y - y0;
    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return kSentinel;
    return f(picture.at(px, py), x, y);
  };
}

inline unsigned dither_at(int x, int y) { return nox_rgb_dither_matrix[y & 127][x & 127]; }

}  // namespace rgbtest
