// The RGB renderer: pixel buffers of 24-bit RGB, 32-bit RGB, grey or
// palette indices drawn on whatever visual the display offers.
//
// Set-up runs once.  It scores every visual and keeps the best, gets a
// colour map for it and, on indexed visuals, fills the tables that turn a
// colour into a pixel: a colour cube indexed by the high four bits of each
// channel, and a small cube of up to 8 levels a channel that the
// dithering converters index.  On pseudo-colour visuals the cube reuses
// the colours the map already holds where they are close to a cube
// colour, so that the renderer and other clients share cells.  Last it
// makes six scratch images and picks, from the first image's layout, one
// converter per kind of input.
//
// Drawing cuts the caller's rectangle into tiles of at most 256 x 64,
// converts each tile into a scratch image and puts it.  Images are handed
// out round-robin and reused only after a flush has made sure the server
// is done with them (shared-memory images are read by the server after
// the put returns); tiles much smaller than an image share one, packed
// in rows or columns.  Dithering indexes a 128 x 128 threshold matrix by
// drawable coordinates, so that a picture drawn in pieces looks the same
// as one drawn whole.
#include "noxlib/noxrgb.h"

#include <array>
#include <cstdlib>

#include "noxlib/noxinternal.h"
#include "noxlib/noxrgbprivate.h"

namespace {

constexpr int kImageWidth = 256;
constexpr int kImageHeight = 64;
constexpr int kImageCount = 6;
constexpr int kStageStride = kImageWidth * 3;

using Converter = void (*)(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
                           const ilvouchar *buf, ilvoint rowstride, ilvoint x_align,
                           ilvoint y_align, NoxRgbCmap *cmap);

struct NoxRgbState {
  NoxVisual *visual;
  NoxColormap *colormap;
  ilvouint red_shades;
  ilvouint green_shades;
  ilvouint blue_shades;
  ilvouint bytes_per_pixel;
  ilvoboolean private_colormap;
  ilvouchar *stage;
  NoxRgbCmap *gray_palette;
  ilvoboolean dither_by_default;
  // Colours come from the eight-colour table, not from a cube.
  ilvoboolean eight_colours;
  ilvoboolean bitmap_mode;
  NoxGC *bitmap_gc;
  Converter convert;
  Converter convert_dither;
  Converter convert_32;
  Converter convert_32_dither;
  Converter convert_gray;
  Converter convert_gray_dither;
  Converter convert_indexed;
  Converter convert_indexed_dither;
};

ilvoboolean verbose = FALSE;
ilvoboolean install = FALSE;
ilvoint min_colors = 125;

NoxRgbState *state = nullptr;

// Pixels by the high four bits of red, green and blue (red in index bits
// 8 to 11, green 4 to 7, blue 0 to 3).
std::array<ilvouchar, 4096> colour_cube;
// Pixels by red, green and blue cube levels of three bits each (red in
// bits 6 to 8, green 3 to 5, blue 0 to 2).
std::array<ilvouchar, 512> colour_cube_dither;

// The dither entry split for the 565 converter: red and blue dither in
// bits 20 to 22 and 0 to 2, green dither in bits 10 and 11, so one add
// dithers all three channels of a pixel packed as r << 20 | g << 10 | b.
ilvouint32 (*dither_matrix_565)[128] = nullptr;

std::array<NoxImage *, kImageCount> images;
// The scratch areas' running positions; each area counts as full until
// it takes an image.
int next_image = 0;
int vertical_position;
int horizontal_position;
int tile_column;
int tile_top;
int tile_bottom;
NoxImage *vertical_image;
NoxImage *horizontal_image;
NoxImage *tile_image;

void mark_areas_full() {
  vertical_position = kImageHeight;
  horizontal_position = kImageWidth;
  tile_column = kImageWidth;
  tile_top = tile_bottom = kImageHeight;
}

bool set_up(const char *function) {
  if (state) return true;
  ilvo_critical("%s: the RGB renderer is not set up; call nox_rgb_init first", function);
  return false;
}

bool is_true_colour(const NoxVisual *visual) {
  return visual->type == NOX_VISUAL_TRUE_COLOR || visual->type == NOX_VISUAL_DIRECT_COLOR;
}

bool is_cube_visual(const NoxVisual *visual) {
  return visual->type == NOX_VISUAL_PSEUDO_COLOR || visual->type == NOX_VISUAL_GRAYSCALE;
}

// Colour visuals of 3 to 7 bits: static ones get the eight-colour table,
// pseudo-colour ones a cube that fits their map (the eight colours when
// none does).
bool is_small_colour(const NoxVisual *visual) {
  return (visual->type == NOX_VISUAL_STATIC_COLOR || visual->type == NOX_VISUAL_PSEUDO_COLOR) &&
         visual->depth >= 3 && visual->depth <= 7;
}

// An 8-bit channel value scaled to a true-colour field.
ilvouint32 channel_field(ilvouint32 value, ilvoint prec, ilvoint shift) {
  ilvouint32 scaled = prec <= 8 ? value >> (8 - prec) : value << (prec - 8);
  return scaled << shift;
}

// ---------------------------------------------------------------------------
// Choosing the visual

int visual_quality(const NoxVisual *visual) {
  switch (visual->type) {
    case NOX_VISUAL_TRUE_COLOR:
    case NOX_VISUAL_DIRECT_COLOR:
      switch (visual->depth) {
        case 24:
          return 9;
        case 16:
          return 8;
        case 15:
          return 7;
        case 8:
          return 4;
        default:
          return 0;
      }
    case NOX_VISUAL_PSEUDO_COLOR:
    case NOX_VISUAL_STATIC_COLOR:
    case NOX_VISUAL_STATIC_GRAY:
    case NOX_VISUAL_GRAYSCALE:
      switch (visual->depth) {
        case 8:
          return 4;
        case 4:
          return 2;
        case 1:
          return 1;
        default:
          return 0;
      }
  }
  return 0;
}

const char *visual_type_name(const NoxVisual *visual) {
  static const char *const names[] = {"static gray",  "grayscale",  "static color",
                                      "pseudo color", "true color", "direct color"};
  int type = nox_enum_value(visual->type);
  return type >= 0 && type < int(ILVO_N_ELEMENTS(names)) ? names[type] : "unknown";
}

int visual_score(NoxVisual *visual) {
  int quality = visual_quality(visual);
  int system = visual == nox_visual_get_system();
  int preferred = visual->type == NOX_VISUAL_PSEUDO_COLOR || visual->type == NOX_VISUAL_TRUE_COLOR;
  // A depth the table does not know still counts for the system visual.
  int score = quality << 12 | 1 << 8 | system << 4 | preferred;
  if (verbose)
    ilvo_print("Visual 0x%x, type = %s, depth = %d, %x:%x:%x%s; score=%x\n",
               unsigned(visual->xvisual->visualid), visual_type_name(visual), visual->depth,
               visual->red_mask, visual->green_mask, visual->blue_mask, system ? " (system)" : "",
               unsigned(score));
  return score;
}

NoxVisual *choose_visual() {
  IlvoList *all = nox_list_visuals();
  NoxVisual *best = nullptr;
  int best_score = -1;
  for (IlvoList *l = all; l; l = l->next) {
    auto *visual = static_cast<NoxVisual *>(l->data);
    int score = visual_score(visual);
    if (score > best_score) {
      best = visual;
      best_score = score;
    }
  }
  ilvo_list_free(all);
  return best;
}

// ---------------------------------------------------------------------------
// Colour tables

constexpr ilvoulong kNoPixel = 256;

// The cube's cells while a size is tried: the pixel of each (kNoPixel
// while empty) and how far its colour is from the cell's own.
struct CubeCells {
  CubeCells(NoxColormap *colormap, int cells)
      : colormap(colormap), pixels(size_t(cells), kNoPixel), distances(size_t(cells), 192) {}

  // Frees every pixel taken so far.
  void release() {
    for (size_t cell = 0; cell < pixels.size(); cell++) forget(cell);
  }

  void forget(size_t cell) {
    if (pixels[cell] != kNoPixel) nox_colors_free(colormap, &pixels[cell], 1, 0);
    pixels[cell] = kNoPixel;
  }

  // Puts the colour into the cell; false when it cannot be allocated.
  bool take(size_t cell, NoxColor colour) {
    if (!nox_color_alloc(colormap, &colour)) return false;
    pixels[cell] = colour.pixel;
    return true;
  }

  int empty_count() const { return int(std::count(pixels.begin(), pixels.end(), kNoPixel)); }

  NoxColormap *colormap;
  std::vector<ilvoulong> pixels;
  std::vector<int> distances;
};

// Takes the colours of the map that lie closest to a cube colour into the
// cube; false when one of them cannot be allocated.
bool reuse_map_colours(NoxColormap *colormap, CubeCells &cells, int nr, int ng, int nb) {
  if (!colormap->colors) return true;
  int entries = ILVO_MIN(256, colormap->size);
  for (int i = 0; i < entries; i++) {
    NoxColor colour = colormap->colors[i];
    int r = colour.red >> 8, g = colour.green >> 8, b = colour.blue >> 8;
    int ri = (r * (nr - 1) + 128) >> 8, gi = (g * (ng - 1) + 128) >> 8,
        bi = (b * (nb - 1) + 128) >> 8;
    int r0 = ri * 255 / (nr - 1), g0 = gi * 255 / (ng - 1), b0 = bi * 255 / (nb - 1);
    int d = (r - r0) * (r - r0) + (g - g0) * (g - g0) + (b - b0) * (b - b0);
    size_t cell = size_t((ri * ng + gi) * nb + bi);
    if (d >= cells.distances[cell]) continue;
    cells.forget(cell);
    if (!cells.take(cell, colour)) return false;
    cells.distances[cell] = d;
  }
  return true;
}

// Whether the map still has that many free cells: they are taken and
// given back at once.
bool map_has_room(NoxColormap *colormap, int count) {
  std::vector<ilvoulong> probe(static_cast<size_t>(count));
  if (!nox_colors_alloc(colormap, FALSE, nullptr, 0, probe.data(), count)) return false;
  nox_colors_free(colormap, probe.data(), count, 0);
  return true;
}

void build_cube_tables(const CubeCells &cells, int nr, int ng, int nb) {
  auto cell_pixel = [&](int ri, int gi, int bi) {
    return ilvouchar(cells.pixels[size_t((ri * ng + gi) * nb + bi)]);
  };
  auto level = [](int v, int n) { return (v * 17 * (n - 1) + 128) >> 8; };
  for (int i = 0; i < 4096; i++)
    colour_cube[size_t(i)] =
        cell_pixel(level(i >> 8, nr), level((i >> 4) & 15, ng), level(i & 15, nb));
  for (int i = 0; i < 512; i++)
    colour_cube_dither[size_t(i)] = cell_pixel(
        ILVO_MIN(nr - 1, i >> 6), ILVO_MIN(ng - 1, (i >> 3) & 7), ILVO_MIN(nb - 1, i & 7));
}

// A cube never has more colours than the visual has cells; a map smaller
// than 256 cells takes a cube of at least half its cells.
bool try_cube(NoxColormap *colormap, int nr, int ng, int nb) {
  int map_cells = ILVO_MIN(256, state->visual->colormap_size);
  int least = map_cells < 256 ? ILVO_MIN(min_colors, map_cells / 2) : min_colors;
  if (nr * ng * nb < least || nr * ng * nb > map_cells) return false;
  CubeCells cells(colormap, nr * ng * nb);
  if (!install && !reuse_map_colours(colormap, cells, nr, ng, nb)) {
    cells.release();
    return false;
  }
  int empty = cells.empty_count();
  if (empty > 0 && !map_has_room(colormap, empty)) {
    cells.release();
    return false;
  }
  for (int r = 0; r < nr; r++)
    for (int g = 0; g < ng; g++)
      for (int b = 0; b < nb; b++) {
        size_t cell = size_t((r * ng + g) * nb + b);
        if (cells.pixels[cell] != kNoPixel) continue;
        NoxColor colour{0, ilvouint16(r * 65535 / (nr - 1)), ilvouint16(g * 65535 / (ng - 1)),
                        ilvouint16(b * 65535 / (nb - 1))};
        if (!cells.take(cell, colour)) {
          cells.release();
          return false;
        }
      }
  state->red_shades = ilvouint(nr);
  state->green_shades = ilvouint(ng);
  state->blue_shades = ilvouint(nb);
  build_cube_tables(cells, nr, ng, nb);
  return true;
}

bool try_cubes(NoxColormap *colormap) {
  static const int sizes[][3] = {{6, 6, 6}, {6, 6, 5}, {6, 6, 4}, {5, 5, 5}, {5, 5, 4},
                                 {4, 4, 4}, {4, 4, 3}, {3, 3, 3}, {2, 2, 2}};
  for (const auto &size : sizes)
    if (try_cube(colormap, size[0], size[1], size[2])) return true;
  return false;
}

void use_new_colormap() {
  if (state->private_colormap) nox_colormap_unref(state->colormap);
  state->colormap = nox_colormap_new(state->visual, FALSE);
  state->private_colormap = TRUE;
}

void set_up_eight_colours() {
  state->eight_colours = TRUE;
  for (int i = 0; i < 8; i++) {
    NoxColor colour{0, ilvouint16(i & 4 ? 65535 : 0), ilvouint16(i & 2 ? 65535 : 0),
                    ilvouint16(i & 1 ? 65535 : 0)};
    nox_color_alloc(state->colormap, &colour);
    colour_cube_dither[size_t((i & 4) << 4 | (i & 2) << 2 | (i & 1))] = ilvouchar(colour.pixel);
  }
}

void set_up_grey_ramp() {
  std::array<ilvouchar, 256> greys;
  for (int i = 0; i < 256; i++) {
    ilvouint16 level = ilvouint16(i * 257);
    NoxColor grey{0, level, level, level};
    nox_color_alloc(state->colormap, &grey);
    greys[size_t(i)] = ilvouchar(grey.pixel);
  }
  for (int i = 0; i < 4096; i++) {
    int r = (i >> 8) * 17, g = ((i >> 4) & 15) * 17, b = (i & 15) * 17;
    colour_cube[size_t(i)] = greys[size_t((g + ((r + b) >> 1)) >> 1)];
  }
}

bool set_up_pseudo_colour() {
  NoxVisual *visual = state->visual;
  if (install || visual != nox_visual_get_system())
    use_new_colormap();
  else
    state->colormap = nox_colormap_get_system();
  bool made = try_cubes(state->colormap);
  if (!made) {
    use_new_colormap();
    made = try_cubes(state->colormap);
  }
  if (verbose)
    ilvo_print("color cube: %d x %d x %d\n", state->red_shades, state->green_shades,
               state->blue_shades);
  if (!made && visual->depth == 8)
    ilvo_warning("nox_rgb_init: no colour cube of at least %d colours fits the colour map",
                 min_colors);
  return made;
}

void set_up_colours() {
  NoxVisual *visual = state->visual;
  if (visual->type == NOX_VISUAL_STATIC_COLOR && is_small_colour(visual)) {
    state->colormap = nox_colormap_get_system();
    set_up_eight_colours();
  } else if (visual->type == NOX_VISUAL_PSEUDO_COLOR) {
    // Without a cube a small map still has the eight corners.
    if (!set_up_pseudo_colour() && is_small_colour(visual)) set_up_eight_colours();
  } else if (visual->type == NOX_VISUAL_GRAYSCALE) {
    use_new_colormap();
    set_up_grey_ramp();
  } else if (visual == nox_visual_get_system() && visual->type != NOX_VISUAL_DIRECT_COLOR) {
    state->colormap = nox_colormap_get_system();
  } else {
    use_new_colormap();
  }
}

bool make_images() {
  for (NoxImage *&image : images) {
    if (state->bitmap_mode) {
      void *bits = std::malloc(kImageWidth / 8 * kImageHeight);
      image = bits ? nox_image_new_bitmap(state->visual, bits, kImageWidth, kImageHeight) : nullptr;
      if (!image) std::free(bits);
    } else {
      image = nox_image_new(NOX_IMAGE_FASTEST, state->visual, kImageWidth, kImageHeight);
    }
    if (!image) return false;
  }
  mark_areas_full();
  return true;
}

// ---------------------------------------------------------------------------
// Converters
//
// Each writes height rows of width pixels into the image from x0, y0; the
// source rows start rowstride bytes apart.  x_align and y_align are the
// tile's position in the dither pattern.

ilvouchar *image_row(NoxImage *image, ilvoint x0, ilvoint y0) {
  return static_cast<ilvouchar *>(image->mem) + ptrdiff_t(y0) * image->bpl +
         ptrdiff_t(x0) * image->bpp;
}

const ilvouint8 *dither_row(ilvoint y, ilvoint y_align) {
  return nox_rgb_dither_matrix[(y + y_align) & 127];
}

void store16(ilvouchar *out, ilvouint16 value) { std::memcpy(out, &value, 2); }

ilvouint16 swap16(ilvouint16 value) { return ilvouint16(value << 8 | value >> 8); }

bool word_aligned(const void *p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// The rows of a converter that writes one pixel from each source pixel of
// 3 bytes: write(out, r, g, b, dither entry) returns the next output byte.
// Where the source and destination rows both start on a word, four pixels
// are read per step with three word loads; the pixels are the same.
// The dither entries come from the matrix given, by default the plain
// threshold matrix.
template <typename Write, typename Entry = ilvouint8>
void each_rgb_pixel(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
                    const ilvouchar *buf, ilvoint rowstride, ilvoint x_align, ilvoint y_align,
                    Write write, const Entry (*matrix)[128] = nox_rgb_dither_matrix) {
  ilvouchar *out_row = image_row(image, x0, y0);
  for (ilvoint y = 0; y < height; y++) {
    const Entry *dither = matrix[(y + y_align) & 127];
    const ilvouchar *in = buf;
    ilvouchar *out = out_row;
    ilvoint x = 0;
    if (word_aligned(in) && word_aligned(out))
      for (; x + 4 <= width; x += 4, in += 12) {
        ilvouint32 w[3];
        std::memcpy(w, in, sizeof w);
        out = write(out, w[0] & 0xff, (w[0] >> 8) & 0xff, (w[0] >> 16) & 0xff,
                    dither[(x + x_align) & 127]);
        out = write(out, w[0] >> 24, w[1] & 0xff, (w[1] >> 8) & 0xff,
                    dither[(x + 1 + x_align) & 127]);
        out = write(out, (w[1] >> 16) & 0xff, w[1] >> 24, w[2] & 0xff,
                    dither[(x + 2 + x_align) & 127]);
        out = write(out, (w[2] >> 8) & 0xff, (w[2] >> 16) & 0xff, w[2] >> 24,
                    dither[(x + 3 + x_align) & 127]);
      }
    for (; x < width; x++, in += 3)
      out = write(out, in[0], in[1], in[2], dither[(x + x_align) & 127]);
    buf += rowstride;
    out_row += image->bpl;
  }
}

// A converter over each_rgb_pixel whose body writes one pixel from r, g,
// b and the dither entry d at out, and returns the next output byte.
#define RGB_CONVERTER(name, body)                                                          \
  void name(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,        \
            const ilvouchar *buf, ilvoint rowstride, ilvoint x_align, ilvoint y_align,     \
            NoxRgbCmap *) {                                                                \
    auto write = [](ilvouchar *out, ilvouint r, ilvouint g, ilvouint b,                    \
                    [[maybe_unused]] ilvouint d) body;                                     \
    each_rgb_pixel(image, x0, y0, width, height, buf, rowstride, x_align, y_align, write); \
  }

RGB_CONVERTER(convert_8_cube, {
  *out = colour_cube[(r & 0xf0) << 4 | (g & 0xf0) | b >> 4];
  return out + 1;
})

RGB_CONVERTER(convert_8_cube_dither, {
  ilvouint t = d << 2 | 7;
  ilvouint rl = (r * (state->red_shades - 1) + t) >> 8;
  ilvouint gl = (g * (state->green_shades - 1) + 262 - t) >> 8;
  ilvouint bl = (b * (state->blue_shades - 1) + t) >> 8;
  *out = colour_cube_dither[rl << 6 | gl << 3 | bl];
  return out + 1;
})

RGB_CONVERTER(convert_8_cube_dither_666, {
  ilvouint t = d << 2 | 7;
  *out = colour_cube_dither[((r * 5 + t) >> 8) << 6 | ((g * 5 + 262 - t) >> 8) << 3 |
                            ((b * 5 + t) >> 8)];
  return out + 1;
})

RGB_CONVERTER(convert_8_grey, {
  *out = ilvouchar((g + ((r + b) >> 1)) >> 1);
  return out + 1;
})

ilvouint16 pixel_565(ilvouint r, ilvouint g, ilvouint b) {
  return ilvouint16((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

ilvouint16 pixel_555(ilvouint r, ilvouint g, ilvouint b) {
  return ilvouint16((r & 0xf8) << 7 | (g & 0xf8) << 2 | b >> 3);
}

RGB_CONVERTER(convert_565, {
  store16(out, pixel_565(r, g, b));
  return out + 2;
})

RGB_CONVERTER(convert_565_swapped, {
  store16(out, swap16(pixel_565(r, g, b)));
  return out + 2;
})

RGB_CONVERTER(convert_555, {
  store16(out, pixel_555(r, g, b));
  return out + 2;
})

RGB_CONVERTER(convert_555_swapped, {
  store16(out, swap16(pixel_555(r, g, b)));
  return out + 2;
})

// All three channels dithered in one word: each channel c becomes
// c' - (c' >> 5) (green: >> 6) after the dither is added, which keeps the
// largest c' inside the field; the added guard bits stop a borrow from
// crossing into the next channel.
ilvouint16 pixel_565_dithered(ilvouint r, ilvouint g, ilvouint b, ilvouint32 dither) {
  ilvouint32 x = (r << 20 | g << 10 | b) + dither;
  x += 0x10040100 - ((x & 0x1e0001e0) >> 5) - ((x & 0x00070000) >> 6);
  return ilvouint16((x & 0x0f800000) >> 12 | (x & 0x0003f000) >> 7 | (x & 0xf8) >> 3);
}

void convert_565_dither(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
                        const ilvouchar *buf, ilvoint rowstride, ilvoint x_align, ilvoint y_align,
                        NoxRgbCmap *) {
  each_rgb_pixel(
      image, x0, y0, width, height, buf, rowstride, x_align, y_align,
      [](ilvouchar *out, ilvouint r, ilvouint g, ilvouint b, ilvouint32 dither) {
        store16(out, pixel_565_dithered(r, g, b, dither));
        return out + 2;
      },
      dither_matrix_565);
}

RGB_CONVERTER(convert_24_copy, {
  out[0] = ilvouchar(r);
  out[1] = ilvouchar(g);
  out[2] = ilvouchar(b);
  return out + 3;
})

RGB_CONVERTER(convert_24_bgr, {
  out[0] = ilvouchar(b);
  out[1] = ilvouchar(g);
  out[2] = ilvouchar(r);
  return out + 3;
})

RGB_CONVERTER(convert_32_0rgb, {
  out[0] = 0;
  out[1] = ilvouchar(r);
  out[2] = ilvouchar(g);
  out[3] = ilvouchar(b);
  return out + 4;
})

RGB_CONVERTER(convert_32_bgr0, {
  out[0] = ilvouchar(b);
  out[1] = ilvouchar(g);
  out[2] = ilvouchar(r);
  out[3] = 0;
  return out + 4;
})

RGB_CONVERTER(convert_32_rgb0, {
  out[0] = ilvouchar(r);
  out[1] = ilvouchar(g);
  out[2] = ilvouchar(b);
  out[3] = 0;
  return out + 4;
})

ilvouchar *store_pixel(ilvouchar *out, ilvouint32 pixel, bool msb_first) {
  int n = int(state->bytes_per_pixel);
  for (int i = 0; i < n; i++) out[i] = ilvouchar(pixel >> (8 * (msb_first ? n - 1 - i : i)));
  return out + n;
}

ilvouint32 true_colour_pixel(ilvouint r, ilvouint g, ilvouint b) {
  const NoxVisual *v = state->visual;
  return channel_field(r, v->red_prec, v->red_shift) |
         channel_field(g, v->green_prec, v->green_shift) |
         channel_field(b, v->blue_prec, v->blue_shift);
}

// A dithered channel: the dither raises c by up to one step of the field,
// and c' - (c' >> prec) keeps the sum inside it.
ilvouint32 dithered_field(ilvouint c, ilvouint t, ilvoint prec, ilvoint shift) {
  if (prec >= 8) return channel_field(c, prec, shift);
  ilvouint c1 = c + (t >> prec);
  return ((c1 - (c1 >> prec)) >> (8 - prec)) << shift;
}

ilvouint32 true_colour_dithered(ilvouint r, ilvouint g, ilvouint b, ilvouint d) {
  const NoxVisual *v = state->visual;
  ilvouint t = d << 2;
  return dithered_field(r, t, v->red_prec, v->red_shift) |
         dithered_field(g, 252 - t, v->green_prec, v->green_shift) |
         dithered_field(b, t, v->blue_prec, v->blue_shift);
}

RGB_CONVERTER(convert_true_lsb, { return store_pixel(out, true_colour_pixel(r, g, b), false); })
RGB_CONVERTER(convert_true_msb, { return store_pixel(out, true_colour_pixel(r, g, b), true); })
RGB_CONVERTER(convert_true_dither_lsb,
              { return store_pixel(out, true_colour_dithered(r, g, b, d), false); })
RGB_CONVERTER(convert_true_dither_msb,
              { return store_pixel(out, true_colour_dithered(r, g, b, d), true); })

RGB_CONVERTER(convert_eight_colours, {
  ilvouint t = d << 2;
  *out = colour_cube_dither[((r + t + 3) & 0x100) >> 2 | ((g + 255 - t) & 0x100) >> 5 |
                            ((b + t + 3) & 0x100) >> 8];
  return out + 1;
})

RGB_CONVERTER(convert_grey_levels, {
  *out = ilvouchar(nox_rgb_grey_level(r, g, b, state->visual->depth));
  return out + 1;
})

RGB_CONVERTER(convert_grey_levels_dither, {
  *out = ilvouchar(nox_rgb_grey_level_dithered(r, g, b, d, state->visual->depth));
  return out + 1;
})

template <bool Dither>
void convert_packed_grey(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
                         const ilvouchar *buf, ilvoint rowstride, ilvoint x_align,
                         ilvoint y_align, NoxRgbCmap *) {
  ilvouchar *out = static_cast<ilvouchar *>(image->mem) + ptrdiff_t(y0) * image->bpl + x0 / 2;
  for (ilvoint y = 0; y < height; y++, buf += rowstride, out += image->bpl)
    nox_rgb_packed_grey_row(buf, width, dither_row(y, y_align), x_align, state->visual->depth,
                            Dither, out);
}

void convert_1(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
               const ilvouchar *buf, ilvoint rowstride, ilvoint x_align, ilvoint y_align,
               NoxRgbCmap *) {
  ilvouchar *out = static_cast<ilvouchar *>(image->mem) + ptrdiff_t(y0) * image->bpl + x0 / 8;
  for (ilvoint y = 0; y < height; y++, buf += rowstride, out += image->bpl)
    nox_rgb_bitmap_row(buf, width, dither_row(y, y_align), x_align, out);
}

// Indexed and grey input whose pixels come straight from a palette's cube
// indices.
void convert_8_indexed(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
                       const ilvouchar *buf, ilvoint rowstride, ilvoint, ilvoint,
                       NoxRgbCmap *cmap) {
  ilvouchar *out_row = image_row(image, x0, y0);
  for (ilvoint y = 0; y < height; y++) {
    for (ilvoint x = 0; x < width; x++) out_row[x] = cmap->cube_index[buf[x]];
    buf += rowstride;
    out_row += image->bpl;
  }
}

void convert_gray_row_copy(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
                           const ilvouchar *buf, ilvoint rowstride, ilvoint, ilvoint,
                           NoxRgbCmap *) {
  ilvouchar *out_row = image_row(image, x0, y0);
  for (ilvoint y = 0; y < height; y++) {
    std::memcpy(out_row, buf, size_t(width));
    buf += rowstride;
    out_row += image->bpl;
  }
}

void convert_gray_565(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,
                      const ilvouchar *buf, ilvoint rowstride, ilvoint, ilvoint, NoxRgbCmap *) {
  ilvouchar *out_row = image_row(image, x0, y0);
  for (ilvoint y = 0; y < height; y++) {
    for (ilvoint x = 0; x < width; x++) store16(out_row + 2 * x, pixel_565(buf[x], buf[x], buf[x]));
    buf += rowstride;
    out_row += image->bpl;
  }
}

// The generic converters: the tile is first made 24-bit RGB in the stage,
// then converted like an RGB buffer.
template <typename Expand>
void convert_through_stage(Converter convert, NoxImage *image, ilvoint x0, ilvoint y0,
                           ilvoint width, ilvoint height, const ilvouchar *buf, ilvoint rowstride,
                           ilvoint x_align, ilvoint y_align, NoxRgbCmap *cmap, Expand expand) {
  if (!state->stage) state->stage = ilvo_new(ilvouchar, kStageStride * kImageHeight);
  for (ilvoint y = 0; y < height; y++) {
    ilvouchar *out = state->stage + y * kStageStride;
    const ilvouchar *in = buf + ptrdiff_t(y) * rowstride;
    for (ilvoint x = 0; x < width; x++, out += 3) expand(out, in, x, cmap);
  }
  convert(image, x0, y0, width, height, state->stage, kStageStride, x_align, y_align, cmap);
}

void expand_32(ilvouchar *out, const ilvouchar *in, ilvoint x, NoxRgbCmap *) {
  std::memcpy(out, in + 4 * x, 3);
}

void expand_gray(ilvouchar *out, const ilvouchar *in, ilvoint x, NoxRgbCmap *) {
  out[0] = out[1] = out[2] = in[x];
}

void expand_indexed(ilvouchar *out, const ilvouchar *in, ilvoint x, NoxRgbCmap *cmap) {
  ilvouint32 colour = cmap->colours[in[x]];
  out[0] = ilvouchar(colour >> 16);
  out[1] = ilvouchar(colour >> 8);
  out[2] = ilvouchar(colour);
}

#define STAGED_CONVERTER(name, slot, expand)                                                  \
  void name(NoxImage *image, ilvoint x0, ilvoint y0, ilvoint width, ilvoint height,           \
            const ilvouchar *buf, ilvoint rowstride, ilvoint x_align, ilvoint y_align,        \
            NoxRgbCmap *cmap) {                                                               \
    convert_through_stage(state->slot, image, x0, y0, width, height, buf, rowstride, x_align, \
                          y_align, cmap, expand);                                             \
  }

STAGED_CONVERTER(convert_32_generic, convert, expand_32)
STAGED_CONVERTER(convert_32_generic_dither, convert_dither, expand_32)
STAGED_CONVERTER(convert_gray_generic, convert, expand_gray)
STAGED_CONVERTER(convert_gray_generic_dither, convert_dither, expand_gray)
STAGED_CONVERTER(convert_indexed_generic, convert, expand_indexed)
STAGED_CONVERTER(convert_indexed_generic_dither, convert_dither, expand_indexed)

void make_dither_matrix_565() {
  if (dither_matrix_565) return;
  dither_matrix_565 = new ilvouint32[128][128];
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      ilvouint32 d = nox_rgb_dither_matrix[y][x] >> 3;
      dither_matrix_565[y][x] = d << 20 | d | ((7 - d) >> 1) << 10;
    }
}

bool masks_are(const NoxVisual *v, ilvouint32 red, ilvouint32 green, ilvouint32 blue) {
  return v->red_mask == red && v->green_mask == green && v->blue_mask == blue;
}

// Fills the converter slots for the visual and the image's layout; the
// first matching case wins.
void select_converters(NoxImage *image) {
  NoxRgbState *s = state;
  const NoxVisual *v = s->visual;
  int bpp = nox_image_private(image)->ximage->bits_per_pixel;
  int depth = v->depth;
  bool true_colour = is_true_colour(v);
  bool msb = image->byte_order == NOX_MSB_FIRST;
  bool rgb = masks_are(v, 0xff0000, 0xff00, 0xff);
  bool bgr = masks_are(v, 0xff, 0xff00, 0xff0000);
  bool is_565 = masks_are(v, 0xf800, 0x7e0, 0x1f);
  bool is_555 = masks_are(v, 0x7c00, 0x3e0, 0x1f);
  bool grey = v->type == NOX_VISUAL_STATIC_GRAY || v->type == NOX_VISUAL_GRAYSCALE;

  if (verbose)
    ilvo_print("Chose visual 0x%x, image bpp=%d, %s first\n", unsigned(v->xvisual->visualid), bpp,
               msb ? "msb" : "lsb");

  s->convert_32 = convert_32_generic;
  s->convert_32_dither = convert_32_generic_dither;
  s->convert_gray = convert_gray_generic;
  s->convert_gray_dither = convert_gray_generic_dither;
  s->convert_indexed = convert_indexed_generic;
  s->convert_indexed_dither = convert_indexed_generic_dither;
  s->dither_by_default = FALSE;

  auto both = [s](Converter c) { s->convert = s->convert_dither = c; };
  auto pair = [s](Converter c, Converter d) {
    s->convert = c;
    s->convert_dither = d;
  };
  if (s->bitmap_mode) {
    both(convert_1);
  } else if (bpp == 16 && depth == 16 && !msb && is_565) {
    pair(convert_565, convert_565_dither);
    s->convert_gray = convert_gray_565;
    make_dither_matrix_565();
  } else if (bpp == 16 && depth == 16 && true_colour && msb && is_565) {
    both(convert_565_swapped);
  } else if (bpp == 16 && depth == 15 && true_colour && !msb && is_555) {
    both(convert_555);
  } else if (bpp == 16 && depth == 15 && true_colour && msb && is_555) {
    both(convert_555_swapped);
  } else if (bpp == 24 && depth == 24 && true_colour && ((rgb && !msb) || (bgr && msb))) {
    both(convert_24_bgr);
  } else if (bpp == 24 && depth == 24 && true_colour && ((rgb && msb) || (bgr && !msb))) {
    both(convert_24_copy);
  } else if (bpp == 32 && depth == 24 && true_colour && rgb && msb) {
    both(convert_32_0rgb);
  } else if (bpp == 32 && depth == 24 && true_colour && rgb && !msb) {
    both(convert_32_bgr0);
  } else if (bpp == 32 && depth == 24 && true_colour && bgr && !msb) {
    both(convert_32_rgb0);
  } else if (true_colour && !msb) {
    pair(convert_true_lsb, convert_true_dither_lsb);
  } else if (true_colour && msb) {
    pair(convert_true_msb, convert_true_dither_msb);
  } else if (bpp == 8 && is_cube_visual(v) && !s->eight_colours &&
             (depth == 8 || v->type == NOX_VISUAL_PSEUDO_COLOR)) {
    if (v->type == NOX_VISUAL_GRAYSCALE)
      both(convert_8_cube);
    else if (s->red_shades == 6 && s->green_shades == 6 && s->blue_shades == 6)
      pair(convert_8_cube, convert_8_cube_dither_666);
    else
      pair(convert_8_cube, convert_8_cube_dither);
    s->convert_indexed = convert_8_indexed;
    s->convert_gray = convert_8_indexed;
    s->dither_by_default = depth == 8;
  } else if (bpp == 8 && depth == 8 && v->type == NOX_VISUAL_STATIC_GRAY) {
    both(convert_8_grey);
    s->convert_gray = convert_gray_row_copy;
  } else if (bpp == 8 && depth >= 2 && depth <= 7 && grey) {
    pair(convert_grey_levels, convert_grey_levels_dither);
  } else if (bpp == 8 && depth >= 3 && depth <= 7) {
    both(convert_eight_colours);
  } else if (bpp == 4 && depth >= 2 && depth <= 4 && grey) {
    pair(convert_packed_grey<false>, convert_packed_grey<true>);
  } else {
    ilvo_warning(
        "nox_rgb_init: no pixel converter for visual 0x%x (%s, depth %d, %d bits a "
        "pixel); RGB drawing does nothing there",
        unsigned(v->xvisual->visualid), visual_type_name(v), depth, bpp);
    s->convert = s->convert_dither = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Drawing

struct ScratchArea {
  NoxImage *image;
  ilvoint x;
  ilvoint y;
};

NoxImage *take_image() {
  if (next_image == kImageCount) {
    nox_flush();
    next_image = 0;
    mark_areas_full();
  }
  return images[size_t(next_image++)];
}

int round_up_8(int value) { return (value + 7) & ~7; }

// Where a w x h tile is converted: large tiles take an image of their
// own, flat and narrow ones are stacked in shared images.
ScratchArea scratch_area(int w, int h) {
  if (w >= kImageWidth / 2 && h >= kImageHeight / 2) return {take_image(), 0, 0};
  if (w >= kImageWidth / 2) {
    if (h + vertical_position > kImageHeight) {
      vertical_image = take_image();
      vertical_position = 0;
    }
    ScratchArea area{vertical_image, 0, vertical_position};
    vertical_position += h;
    return area;
  }
  if (h >= kImageHeight / 2) {
    if (w + horizontal_position > kImageWidth) {
      horizontal_image = take_image();
      horizontal_position = 0;
    }
    ScratchArea area{horizontal_image, horizontal_position, 0};
    horizontal_position += round_up_8(w);
    return area;
  }
  if (w + tile_column > kImageWidth) {
    tile_top = tile_bottom;
    tile_column = 0;
  }
  if (h + tile_top > kImageHeight) {
    tile_image = take_image();
    tile_column = tile_top = tile_bottom = 0;
  }
  tile_bottom = std::max(tile_bottom, tile_top + h);
  ScratchArea area{tile_image, tile_column, tile_top};
  tile_column += round_up_8(w);
  return area;
}

NoxGC *bitmap_gc_for(NoxDrawable *drawable) {
  if (!state->bitmap_gc) {
    state->bitmap_gc = nox_gc_new(drawable);
    NoxColor colour;
    nox_color_white(state->colormap, &colour);
    nox_gc_set_foreground(state->bitmap_gc, &colour);
    nox_color_black(state->colormap, &colour);
    nox_gc_set_background(state->bitmap_gc, &colour);
  }
  return state->bitmap_gc;
}

bool use_dither(NoxRgbDither dith) {
  int mode = nox_enum_value(dith);
  return mode == NOX_RGB_DITHER_MAX || (mode == NOX_RGB_DITHER_NORMAL && state->dither_by_default);
}

struct Buffer {
  const ilvouchar *pixels;
  ilvoint rowstride;
  ilvoint pixel_stride;
};

void draw_buffer(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                 ilvoint height, Converter convert, const Buffer &buf, ilvoint xdith, ilvoint ydith,
                 NoxRgbCmap *cmap) {
  // Without a converter for the visual even the generic ones have
  // nothing to hand the tile to.
  if (!state->convert || nox_window_destroyed(drawable)) return;
  if (state->bitmap_mode) gc = bitmap_gc_for(drawable);
  for (ilvoint y0 = 0; y0 < height; y0 += kImageHeight) {
    ilvoint h1 = ILVO_MIN(kImageHeight, height - y0);
    for (ilvoint x0 = 0; x0 < width; x0 += kImageWidth) {
      ilvoint w1 = ILVO_MIN(kImageWidth, width - x0);
      ScratchArea area = scratch_area(w1, h1);
      const ilvouchar *tile =
          buf.pixels + ptrdiff_t(y0) * buf.rowstride + ptrdiff_t(x0) * buf.pixel_stride;
      convert(area.image, area.x, area.y, w1, h1, tile, buf.rowstride, x + x0 + xdith,
              y + y0 + ydith, cmap);
      nox_draw_image(drawable, gc, area.image, area.x, area.y, x + x0, y + y0, w1, h1);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and the small helpers

void nox_rgb_init(void) {
  const ilvouint32 one = 1;
  ilvouchar first_byte;
  std::memcpy(&first_byte, &one, 1);
  if (first_byte != 1)
    ilvo_error("nox_rgb_init: compiled for little endian, but this is a big endian machine.\n\n");
  if (state) return;
  ilvo_return_if_fail(nox_display != NULL);
  NoxVisual *visual = choose_visual();
  ilvo_return_if_fail(visual != NULL);

  state = ilvo_new0(NoxRgbState, 1);
  state->red_shades = 6;
  state->green_shades = 6;
  state->blue_shades = 4;
  state->visual = visual;
  set_up_colours();
  state->bitmap_mode = visual->depth == 1;
  if (!make_images()) {
    ilvo_warning("nox_rgb_init: cannot make the scratch images; RGB drawing does nothing");
    return;
  }
  state->bytes_per_pixel = images[0]->bpp;
  select_converters(images[0]);
}

void nox_rgb_set_verbose(ilvoboolean verbose_value) { verbose = verbose_value; }

void nox_rgb_set_install(ilvoboolean install_value) { install = install_value; }

void nox_rgb_set_min_colors(ilvoint min_colors_value) { min_colors = min_colors_value; }

ilvouint32 nox_rgb_xpixel_from_rgb(ilvouint32 rgb) {
  if (!set_up(__func__)) return 0;
  ilvouint r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  const NoxVisual *v = state->visual;
  if (state->bitmap_mode) return r + 2 * g + b > 510 ? 1 : 0;
  if (state->eight_colours) return colour_cube_dither[(r >> 7) << 6 | (g >> 7) << 3 | b >> 7];
  if (v->type == NOX_VISUAL_PSEUDO_COLOR)
    return colour_cube[(r >> 4) << 8 | (g >> 4) << 4 | b >> 4];
  if (is_true_colour(v)) return true_colour_pixel(r, g, b);
  if (v->type == NOX_VISUAL_STATIC_GRAY || v->type == NOX_VISUAL_GRAYSCALE)
    return (r + 2 * g + b) >> (10 - v->depth);
  return 0;
}

void nox_rgb_gc_set_foreground(NoxGC *gc, ilvouint32 rgb) {
  ilvo_return_if_fail(gc != NULL);
  if (!set_up(__func__)) return;
  NoxColor colour{nox_rgb_xpixel_from_rgb(rgb), 0, 0, 0};
  nox_gc_set_foreground(gc, &colour);
}

void nox_rgb_gc_set_background(NoxGC *gc, ilvouint32 rgb) {
  ilvo_return_if_fail(gc != NULL);
  if (!set_up(__func__)) return;
  NoxColor colour{nox_rgb_xpixel_from_rgb(rgb), 0, 0, 0};
  nox_gc_set_background(gc, &colour);
}

NoxRgbCmap *nox_rgb_cmap_new(ilvouint32 *colors, ilvoint n_colors) {
  ilvo_return_val_if_fail(n_colors >= 0, NULL);
  ilvo_return_val_if_fail(n_colors <= 256, NULL);
  ilvo_return_val_if_fail(colors != NULL || n_colors == 0, NULL);
  if (!set_up(__func__)) return nullptr;
  NoxRgbCmap *cmap = ilvo_new0(NoxRgbCmap, 1);
  std::copy(colors, colors + n_colors, cmap->colours);
  if (state->bytes_per_pixel == 1 && is_cube_visual(state->visual))
    for (ilvoint i = 0; i < n_colors; i++) {
      ilvouint32 c = colors[i];
      cmap->cube_index[i] = colour_cube[(c & 0xf00000) >> 12 | (c & 0xf000) >> 8 | (c & 0xf0) >> 4];
    }
  return cmap;
}

void nox_rgb_cmap_free(NoxRgbCmap *cmap) { ilvo_free(cmap); }

ilvoboolean nox_rgb_ditherable(void) {
  if (!set_up(__func__)) return FALSE;
  return state->convert_dither != state->convert;
}

NoxColormap *nox_rgb_get_cmap(void) {
  nox_rgb_init();
  return state ? state->colormap : nullptr;
}

NoxVisual *nox_rgb_get_visual(void) {
  nox_rgb_init();
  return state ? state->visual : nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

#define DRAW_PRECONDITIONS(buffer)       \
  ilvo_return_if_fail(drawable != NULL); \
  ilvo_return_if_fail(gc != NULL);       \
  ilvo_return_if_fail(buffer != NULL);   \
  if (!set_up(__func__)) return

void nox_draw_rgb_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height, NoxRgbDither dith, ilvouchar *rgb_buf, ilvoint rowstride) {
  DRAW_PRECONDITIONS(rgb_buf);
  draw_buffer(drawable, gc, x, y, width, height,
              use_dither(dith) ? state->convert_dither : state->convert, {rgb_buf, rowstride, 3}, 0,
              0, nullptr);
}

void nox_draw_rgb_image_dithalign(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y,
                                  ilvoint width, ilvoint height, NoxRgbDither dith,
                                  ilvouchar *rgb_buf, ilvoint rowstride, ilvoint xdith,
                                  ilvoint ydith) {
  DRAW_PRECONDITIONS(rgb_buf);
  draw_buffer(drawable, gc, x, y, width, height,
              use_dither(dith) ? state->convert_dither : state->convert, {rgb_buf, rowstride, 3},
              xdith, ydith, nullptr);
}

void nox_draw_rgb_32_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                           ilvoint height, NoxRgbDither dith, ilvouchar *buf, ilvoint rowstride) {
  DRAW_PRECONDITIONS(buf);
  draw_buffer(drawable, gc, x, y, width, height,
              use_dither(dith) ? state->convert_32_dither : state->convert_32, {buf, rowstride, 4},
              0, 0, nullptr);
}

void nox_draw_gray_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height, NoxRgbDither dith, ilvouchar *buf, ilvoint rowstride) {
  DRAW_PRECONDITIONS(buf);
  if (!state->gray_palette && state->bytes_per_pixel == 1 && is_cube_visual(state->visual)) {
    ilvouint32 greys[256];
    for (ilvouint32 i = 0; i < 256; i++) greys[i] = i << 16 | i << 8 | i;
    state->gray_palette = nox_rgb_cmap_new(greys, 256);
  }
  draw_buffer(drawable, gc, x, y, width, height,
              use_dither(dith) ? state->convert_gray_dither : state->convert_gray,
              {buf, rowstride, 1}, 0, 0, state->gray_palette);
}

void nox_draw_indexed_image(NoxDrawable *drawable, NoxGC *gc, ilvoint x, ilvoint y, ilvoint width,
                            ilvoint height, NoxRgbDither dith, ilvouchar *buf, ilvoint rowstride,
                            NoxRgbCmap *cmap) {
  ilvo_return_if_fail(cmap != NULL);
  DRAW_PRECONDITIONS(buf);
  draw_buffer(drawable, gc, x, y, width, height,
              use_dither(dith) ? state->convert_indexed_dither : state->convert_indexed,
              {buf, rowstride, 1}, 0, 0, cmap);
}
