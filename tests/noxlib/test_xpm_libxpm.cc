// The XPM reader against an independent one: every well-formed picture in
// the test data, read by the layer and by libXpm on servers of 24, 16 and
// 8 bits, gives the same size, the same mask and the same colour in every
// opaque pixel.  The strings libXpm finds in the file, handed to the array
// reader, give the same picture as the file reader.
//
// On a true-colour visual of fewer than 8 bits a component, the layer
// computes pixels itself and drops the low bits, while libXpm asks the
// server, which takes the nearest value: there each component of a pixel
// may differ by one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

#include <X11/xpm.h>

using noxtest::in_child;

namespace {

const char *const kWellFormed[] = {"comments.xpm", "two_chars.xpm", "palette.xpm", "sprite.xpm"};

std::string data_file(const char *name) {
  const char *dir = std::getenv("RUX_TEST_DATA");
  return std::string(dir ? dir : ".") + "/" + name;
}

// A picture as the server holds it, row by row: the pixels, the colour
// each stands for in the default map (pixel values mean nothing across
// the colour maps of pseudo-colour servers), and the mask.
struct Picture {
  int width = 0, height = 0;
  std::vector<ilvouint32> pixels;
  std::vector<XColor> colours;
  std::vector<ilvouint32> mask;
};

std::vector<ilvouint32> read_drawable(Drawable drawable, int width, int height) {
  XImage *image = XGetImage(nox_display, drawable, 0, 0, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  std::vector<ilvouint32> pixels;
  if (!image) return pixels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) pixels.push_back(ilvouint32(XGetPixel(image, x, y)));
  XDestroyImage(image);
  return pixels;
}

Picture picture_of(Drawable pixmap, Drawable mask, int width, int height) {
  Picture picture{width, height, read_drawable(pixmap, width, height), {}, {}};
  picture.mask = mask ? read_drawable(mask, width, height)
                      : std::vector<ilvouint32>(size_t(width) * size_t(height), 1);
  for (ilvouint32 pixel : picture.pixels) {
    XColor colour{};
    colour.pixel = pixel;
    picture.colours.push_back(colour);
  }
  XQueryColors(nox_display, DefaultColormap(nox_display, nox_screen), picture.colours.data(),
               int(picture.colours.size()));
  return picture;
}

Picture from_layer(NoxPixmap *pixmap, NoxBitmap *mask) {
  Picture picture;
  if (!pixmap || !mask) return picture;
  NoxWindowPrivate *p = nox_window_private(pixmap);
  picture = picture_of(drawtest::xid(pixmap), drawtest::xid(mask), p->width, p->height);
  nox_pixmap_unref(pixmap);
  nox_bitmap_unref(mask);
  return picture;
}

Picture layer_file(const std::string &file) {
  NoxBitmap *mask = nullptr;
  NoxPixmap *pixmap = nox_pixmap_create_from_xpm(nox_window_handle(&nox_root_parent), &mask,
                                                 nullptr, file.c_str());
  return from_layer(pixmap, mask);
}

Picture layer_array(char **data) {
  NoxBitmap *mask = nullptr;
  NoxPixmap *pixmap =
      nox_pixmap_create_from_xpm_d(nox_window_handle(&nox_root_parent), &mask, nullptr, data);
  return from_layer(pixmap, mask);
}

// libXpm gives no mask for a picture without transparent colours.
Picture libxpm_file(const std::string &file) {
  Picture picture;
  Pixmap pixmap = 0, mask = 0;
  XpmAttributes attributes{};
  int status = XpmReadFileToPixmap(nox_display, RootWindow(nox_display, nox_screen),
                                   file.c_str(), &pixmap, &mask, &attributes);
  EXPECT_EQ(status, XpmSuccess) << XpmGetErrorString(status);
  if (status != XpmSuccess) return picture;
  picture = picture_of(pixmap, mask, int(attributes.width), int(attributes.height));
  XFreePixmap(nox_display, pixmap);
  if (mask) XFreePixmap(nox_display, mask);
  XpmFreeAttributes(&attributes);
  return picture;
}

// Whether two pixels stand for the same colour, or on a coarse true-colour
// visual for colours one step apart in each component.
bool same_colour(ilvouint32 a, const XColor &a_colour, ilvouint32 b, const XColor &b_colour) {
  NoxVisual *v = nox_visual_get_system();
  if (v->type != NOX_VISUAL_TRUE_COLOR)
    return a_colour.red == b_colour.red && a_colour.green == b_colour.green &&
           a_colour.blue == b_colour.blue;
  if (std::min({v->red_prec, v->green_prec, v->blue_prec}) >= 8) return a == b;
  for (ilvouint32 mask : {v->red_mask, v->green_mask, v->blue_mask}) {
    int field_a = int((a & mask) / (mask & -mask)), field_b = int((b & mask) / (mask & -mask));
    if (std::abs(field_a - field_b) > 1) return false;
  }
  return true;
}

void expect_same(const Picture &ours, const Picture &theirs) {
  ASSERT_EQ(ours.width, theirs.width);
  ASSERT_EQ(ours.height, theirs.height);
  ASSERT_GT(ours.width, 0);
  EXPECT_EQ(ours.mask, theirs.mask);
  for (size_t i = 0; i < ours.pixels.size(); i++) {
    if (!ours.mask[i]) continue;
    const XColor &a = ours.colours[i], &b = theirs.colours[i];
    EXPECT_TRUE(same_colour(ours.pixels[i], a, theirs.pixels[i], b))
        << "pixel " << i % size_t(ours.width) << "," << i / size_t(ours.width) << ": " << std::hex
        << a.red << " " << a.green << " " << a.blue << " against " << b.red << " " << b.green
        << " " << b.blue;
  }
}

class XpmAgainstLibXpm : public ::testing::TestWithParam<int> {};

TEST_P(XpmAgainstLibXpm, SamePictures) {
  ruxtest::XServer server(GetParam());
  ASSERT_TRUE(server.running());
  in_child([&] {
    noxtest::start_layer(server.display());
    for (const char *name : kWellFormed) {
      SCOPED_TRACE(name);
      const std::string file = data_file(name);
      Picture theirs = libxpm_file(file);
      expect_same(layer_file(file), theirs);

      char **strings = nullptr;
      ASSERT_EQ(XpmReadFileToData(file.c_str(), &strings), XpmSuccess);
      expect_same(layer_array(strings), theirs);
      XpmFree(strings);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Depths, XpmAgainstLibXpm, ::testing::Values(24, 16, 8),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return "Depth" + std::to_string(info.param);
                         });

}  // namespace
