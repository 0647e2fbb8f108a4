// Colour contexts.
//
// A context picks its way of turning colours into pixels once, from the
// visual's class, and records it as its mode:
//   TRUE      pixels are computed from the channel masks; on direct colour
//             a ramp of allocated colours per channel value (lookup) is
//             or-ed together instead;
//   STD_CMAP  colour-map visuals allocate each colour on first use and
//             remember it in a hash, its pixel in lookup;
//   MY_GRAY   grey visuals allocate a ramp of greys and map a colour's
//             luminance onto it;
//   BW        black or white by luminance, where nothing else could be had;
//   PALETTE   the nearest of a fixed set of colours.
// Ramps that cannot be allocated whole are halved until they fit, and
// black and white is the last resort.  If that happens on a visual deeper
// than one bit, the context tries once more on a colour map of its own.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "noxlib/noxcc.h"
#include "noxlib/noxinternal.h"

namespace {

Colormap xid_of(NoxColormap *colormap) {
  return reinterpret_cast<NoxColormapPrivate *>(colormap)->xcolormap;
}

// ---------------------------------------------------------------------------
// The hash of colours allocated on demand: key and value are one heap
// NoxColor, compared by red, green and blue.

ilvouint colour_hash(ilvoconstpointer key) {
  auto *c = static_cast<const NoxColor *>(key);
  return ilvouint32(c->red) * 33023u + ilvouint32(c->green) * 30013u +
         ilvouint32(c->blue) * 27011u;
}

ilvoboolean colour_equal(ilvoconstpointer a, ilvoconstpointer b) {
  auto *x = static_cast<const NoxColor *>(a);
  auto *y = static_cast<const NoxColor *>(b);
  return x->red == y->red && x->green == y->green && x->blue == y->blue;
}

void free_entry(ilvopointer key, ilvopointer, ilvopointer) { ilvo_free(key); }

IlvoHashTable *new_hash() { return ilvo_hash_table_new(colour_hash, colour_equal); }

void destroy_hash(NoxColorContext *cc) {
  if (!cc->colour_hash) return;
  ilvo_hash_table_foreach(cc->colour_hash, free_entry, nullptr);
  ilvo_hash_table_destroy(cc->colour_hash);
  cc->colour_hash = nullptr;
}

// ---------------------------------------------------------------------------
// Helpers

NoxColorContext *new_context(NoxVisual *visual, NoxColormap *colormap) {
  auto *cc = ilvo_new0(NoxColorContext, 1);
  cc->visual = visual;
  cc->colormap = colormap;
  cc->display = nox_display;
  cc->mode = NOX_CC_MODE_UNDEFINED;
  return cc;
}

bool alloc_colour(NoxColorContext *cc, ilvouint16 red, ilvouint16 green, ilvouint16 blue,
                  ilvoulong *pixel) {
  NoxColor color{0, red, green, blue};
  if (!nox_color_alloc(cc->colormap, &color)) return false;
  *pixel = color.pixel;
  return true;
}

void use_screen_black_and_white(NoxColorContext *cc) {
  cc->white_pixel = WhitePixel(cc->display, nox_screen);
  cc->black_pixel = BlackPixel(cc->display, nox_screen);
}

// Squared distance of two colours, each channel difference scaled down to
// 8 bits first.
ilvoint coarse_distance(const NoxColor &a, const NoxColor &b) {
  ilvoint dr = (ilvoint(a.red) - ilvoint(b.red)) / 256;
  ilvoint dg = (ilvoint(a.green) - ilvoint(b.green)) / 256;
  ilvoint db = (ilvoint(a.blue) - ilvoint(b.blue)) / 256;
  return dr * dr + dg * dg + db * db;
}

// The entry of colours nearest to the colour, the first of equals; -1 for
// none.
ilvolong nearest_coarse(const NoxColor &color, const NoxColor *colors, size_t n) {
  ilvolong best = -1;
  ilvoint best_distance = 0;
  for (size_t i = 0; i < n; i++) {
    ilvoint distance = coarse_distance(color, colors[i]);
    if (best < 0 || distance < best_distance) {
      best = ilvolong(i);
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

NoxColor *find_in_table(NoxColorContext *cc, ilvoulong pixel) {
  if (!cc->colour_table) return nullptr;
  NoxColor *end = cc->colour_table + cc->colour_count;
  NoxColor *found = std::lower_bound(cc->colour_table, end, pixel,
                                     [](const NoxColor &c, ilvoulong p) { return c.pixel < p; });
  return found != end && found->pixel == pixel ? found : nullptr;
}

// One entry per context colour, with the colour the X map holds for it.
void build_colour_table(NoxColorContext *cc) {
  size_t n = size_t(std::max(cc->colour_count, 0));
  std::vector<XColor> cells(n);
  for (size_t i = 0; i < n; i++)
    cells[i].pixel = cc->lookup ? cc->lookup[i] : cc->standard_map.base_pixel + i;
  if (n > 0) XQueryColors(cc->display, xid_of(cc->colormap), cells.data(), int(n));
  cc->colour_table = ilvo_new(NoxColor, n);
  for (size_t i = 0; i < n; i++)
    cc->colour_table[i] = NoxColor{ilvouint32(cells[i].pixel), cells[i].red, cells[i].green,
                                   cells[i].blue};
  std::sort(cc->colour_table, cc->colour_table + n,
            [](const NoxColor &a, const NoxColor &b) { return a.pixel < b.pixel; });
}

// ---------------------------------------------------------------------------
// Set-ups by visual class

void init_bw(NoxColorContext *cc) {
  ilvo_warning("init_bw: failed to allocate colors, falling back to black and white");
  cc->mode = NOX_CC_MODE_BW;
  ilvoulong pixel;
  cc->black_pixel = alloc_colour(cc, 0, 0, 0, &pixel) ? pixel : 0;
  if (alloc_colour(cc, 65535, 65535, 65535, &pixel))
    cc->white_pixel = pixel;
  else
    cc->white_pixel = cc->black_pixel != 0 ? 0 : 1;
  cc->colour_count = 2;
}

// A ramp of greys from black to white as long as the map can hold,
// halved until it fits.
void init_gray(NoxColorContext *cc) {
  ilvoint n = cc->visual->colormap_size;
  cc->lookup = ilvo_new(ilvoulong, std::max(n, 1));
  for (; n > 1; n /= 2) {
    ilvoint got = 0;
    for (; got < n; got++) {
      auto value = ilvouint16(65535.0 / (n - 1) * got);
      if (!alloc_colour(cc, value, value, value, &cc->lookup[got])) break;
    }
    if (got == n) break;
    if (got > 0) nox_colors_free(cc->colormap, cc->lookup, got, 0);
  }
  if (n <= 1) {
    ilvo_free(cc->lookup);
    cc->lookup = nullptr;
    init_bw(cc);
    return;
  }
  cc->standard_map.colormap = xid_of(cc->colormap);
  cc->standard_map.base_pixel = 0;
  cc->standard_map.red_max = ilvoulong(n - 1);
  cc->standard_map.red_mult = 1;
  cc->standard_map.green_max = cc->standard_map.green_mult = 0;
  cc->standard_map.blue_max = cc->standard_map.blue_mult = 0;
  use_screen_black_and_white(cc);
  cc->colour_count = n;
  build_colour_table(cc);
  cc->mode = NOX_CC_MODE_MY_GRAY;
}

// Colours are allocated on demand; lookup starts as the identity over the
// map's cells and then collects the allocated pixels from its start.  The
// standard map describes the largest colour cube the map could hold.
void init_color(NoxColorContext *cc) {
  // The visual's own number of cells: a map of a visual other than the
  // screen's may have fewer, and no pixel beyond them exists.
  ilvoint cells = cc->visual->colormap_size;
  ilvoulong c = 1;
  while (c * c * c < ilvoulong(std::max(cells, 0))) c++;
  c -= 1;
  cc->standard_map.colormap = xid_of(cc->colormap);
  cc->standard_map.red_max = c - 1;
  cc->standard_map.green_max = c - 1;
  cc->standard_map.blue_max = c - 1;
  cc->standard_map.red_mult = c * c;
  cc->standard_map.green_mult = c;
  cc->standard_map.blue_mult = 1;
  cc->standard_map.base_pixel = 0;
  use_screen_black_and_white(cc);
  cc->colour_count = cc->lookup_capacity = cells;
  cc->lookup = ilvo_new(ilvoulong, std::max(cells, 1));
  for (ilvoint i = 0; i < cells; i++) cc->lookup[i] = ilvoulong(i);
  build_colour_table(cc);
  cc->mode = NOX_CC_MODE_STD_CMAP;
}

void channel_layout(ilvoulong mask, ilvoulong *cc_mask, ilvoint *shift, ilvoint *bits) {
  *cc_mask = mask;
  *shift = 0;
  *bits = 0;
  if (!mask) return;
  while (!((mask >> *shift) & 1)) ++*shift;
  while (*shift + *bits < ilvoint(sizeof mask * CHAR_BIT) && ((mask >> (*shift + *bits)) & 1))
    ++*bits;
}

void init_true(NoxColorContext *cc) {
  const NoxVisual *v = cc->visual;
  if (!v->red_mask && !v->green_mask && !v->blue_mask) return;
  cc->mode = NOX_CC_MODE_TRUE;
  channel_layout(v->red_mask, &cc->red_mask, &cc->red_shift, &cc->red_bits);
  channel_layout(v->green_mask, &cc->green_mask, &cc->green_shift, &cc->green_bits);
  channel_layout(v->blue_mask, &cc->blue_mask, &cc->blue_shift, &cc->blue_bits);
  ilvouint64 range = ilvouint64(cc->red_mask | cc->green_mask | cc->blue_mask) + 1;
  cc->colour_count = ilvoint(std::min<ilvouint64>(range, INT_MAX));
  use_screen_black_and_white(cc);
}

// Channel value k of a ramp of v steps.
ilvouint16 ramp_value(ilvoulong v, ilvoulong k) {
  return v ? ilvouint16(65535.0 / double(v) * double(k)) : 0;
}

// Drops a channel's lowest bit, the one a halved ramp no longer reaches.
void narrow_channel(ilvoulong *mask, ilvoulong visual_mask, ilvoint *shift, ilvoint *bits) {
  *mask = (*mask << 1) & visual_mask;
  ++*shift;
  --*bits;
}

// Direct colour: a ramp of ramp_top allocated colours whose channels rise
// together; a pixel or-s the masked entries that each channel picks.
void init_direct(NoxColorContext *cc) {
  init_true(cc);
  if (cc->mode != NOX_CC_MODE_TRUE) return;
  const NoxVisual *v = cc->visual;
  ilvoulong rv = cc->red_mask >> cc->red_shift;
  ilvoulong gv = cc->green_mask >> cc->green_shift;
  ilvoulong bv = cc->blue_mask >> cc->blue_shift;
  do {
    cc->ramp_top = ilvouint(std::max({rv, gv, bv}));
    ilvo_free(cc->lookup);
    cc->lookup = ilvo_new(ilvoulong, std::max<ilvouint>(cc->ramp_top, 1));
    ilvouint got = 0;
    for (; got < cc->ramp_top; got++) {
      // Step trunc(got / ramp_top * steps) of each channel's ramp.
      auto at = [&](ilvoulong steps) { return ilvoulong(got) * steps / cc->ramp_top; };
      if (!alloc_colour(cc, ramp_value(rv, at(rv)), ramp_value(gv, at(gv)),
                        ramp_value(bv, at(bv)), &cc->lookup[got]))
        break;
    }
    if (got == cc->ramp_top) {
      cc->colour_count = ilvoint(got);
      return;
    }
    if (got > 0) nox_colors_free(cc->colormap, cc->lookup, ilvoint(got), 0);
    rv >>= 1;
    gv >>= 1;
    bv >>= 1;
    narrow_channel(&cc->red_mask, v->red_mask, &cc->red_shift, &cc->red_bits);
    narrow_channel(&cc->green_mask, v->green_mask, &cc->green_shift, &cc->green_bits);
    narrow_channel(&cc->blue_mask, v->blue_mask, &cc->blue_shift, &cc->blue_bits);
  } while ((rv + 1) * (gv + 1) * (bv + 1) > 1);
  ilvo_free(cc->lookup);
  cc->lookup = nullptr;
  init_bw(cc);
}

void init_by_visual(NoxColorContext *cc) {
  switch (cc->visual->type) {
    case NOX_VISUAL_STATIC_GRAY:
    case NOX_VISUAL_GRAYSCALE:
      if (cc->visual->colormap_size == 2)
        init_bw(cc);
      else
        init_gray(cc);
      break;
    case NOX_VISUAL_TRUE_COLOR:
      init_true(cc);
      break;
    case NOX_VISUAL_DIRECT_COLOR:
      init_direct(cc);
      break;
    case NOX_VISUAL_STATIC_COLOR:
    case NOX_VISUAL_PSEUDO_COLOR:
      init_color(cc);
      break;
    default:
      ilvo_assert_not_reached();
  }
}

NoxColorContextMode mode_of_visual(const NoxVisual *visual) {
  switch (visual->type) {
    case NOX_VISUAL_STATIC_GRAY:
    case NOX_VISUAL_GRAYSCALE:
      return visual->colormap_size == 2 ? NOX_CC_MODE_BW : NOX_CC_MODE_MY_GRAY;
    case NOX_VISUAL_TRUE_COLOR:
    case NOX_VISUAL_DIRECT_COLOR:
      return NOX_CC_MODE_TRUE;
    case NOX_VISUAL_STATIC_COLOR:
    case NOX_VISUAL_PSEUDO_COLOR:
      return NOX_CC_MODE_STD_CMAP;
  }
  return NOX_CC_MODE_UNDEFINED;
}

void drop_dither(NoxColorContext *cc) {
  ilvo_free(cc->dither_table);
  cc->dither_table = nullptr;
}

// Back to the visual's own mode, without palette or dithering table; the
// colours remembered so far are forgotten (their pixels stay in lookup).
void reset_palette(NoxColorContext *cc) {
  cc->mode = mode_of_visual(cc->visual);
  ilvo_free(cc->palette);
  cc->palette = nullptr;
  cc->palette_size = 0;
  drop_dither(cc);
  if (cc->colour_hash) {
    destroy_hash(cc);
    cc->colour_hash = new_hash();
  }
}

// ---------------------------------------------------------------------------
// Pixels by mode

ilvoulong true_channel(ilvouint16 value, ilvoint bits, ilvoint shift, ilvoulong mask) {
  bits = std::clamp(bits, 0, 16);
  return ((ilvoulong(value) >> (16 - bits)) << shift) & mask;
}

ilvoulong direct_channel(const NoxColorContext *cc, ilvouint16 value, ilvoulong mask) {
  // A full channel would index one past the ramp: the top entry serves it.
  ilvoulong index = std::min<ilvoulong>(ilvoulong(value) * cc->ramp_top / 65535,
                                        cc->ramp_top ? cc->ramp_top - 1 : 0);
  return cc->lookup[index] & mask;
}

ilvoulong gray_pixel(const NoxColorContext *cc, ilvouint16 red, ilvouint16 green,
                     ilvouint16 blue) {
  const XStandardColormap &map = cc->standard_map;
  auto y = ilvoulong(red * 0.30 + green * 0.59 + blue * 0.11);
  ilvoulong level = std::min(y * (map.red_max + 1) / 65535, map.red_max) * map.red_mult;
  ilvoulong index = map.base_pixel + level;
  return cc->lookup ? cc->lookup[index] : index;
}

// The colour map's record of a pixel the context now holds: the table was
// read when the context was made, before the cell held this colour.  The
// cells of static maps never change.
void note_in_table(NoxColorContext *cc, const NoxColor &held) {
  if (cc->visual->type == NOX_VISUAL_STATIC_COLOR) return;
  if (NoxColor *entry = find_in_table(cc, held.pixel)) *entry = held;
}

ilvoulong pixel_on_demand(NoxColorContext *cc, ilvouint16 red, ilvouint16 green,
                          ilvouint16 blue, ilvoboolean *failed) {
  if (!cc->colour_hash) cc->colour_hash = new_hash();
  NoxColor wanted{0, red, green, blue};
  if (auto *known = static_cast<NoxColor *>(ilvo_hash_table_lookup(cc->colour_hash, &wanted)))
    return known->pixel;
  NoxColor held = wanted;
  if (!nox_color_alloc(cc->colormap, &held)) {
    *failed = TRUE;
    return cc->black_pixel;
  }
  if (cc->allocated_count >= cc->lookup_capacity) {
    cc->lookup_capacity = std::max(cc->lookup_capacity * 2, 16);
    cc->lookup = ilvo_renew(ilvoulong, cc->lookup, cc->lookup_capacity);
  }
  cc->lookup[cc->allocated_count++] = held.pixel;
  // Remembered as asked, not as granted: the server may round the colour,
  // and the next request for it asks with the same channels.
  auto *entry = ilvo_new(NoxColor, 1);
  *entry = wanted;
  entry->pixel = held.pixel;
  ilvo_hash_table_insert(cc->colour_hash, entry, entry);
  note_in_table(cc, held);
  return held.pixel;
}

// The palette entry nearest to the colour, the first of equals; -1 for an
// empty palette.  Squares of channel differences up to 65535 and beyond
// do not fit in 32 bits.
ilvoint nearest_in_palette(const NoxColorContext *cc, ilvoint64 red, ilvoint64 green,
                           ilvoint64 blue) {
  ilvoint best = -1;
  ilvouint64 best_distance = 0;
  for (ilvoint i = 0; i < cc->palette_size; i++) {
    const NoxColor &p = cc->palette[i];
    ilvoint64 dr = red - p.red, dg = green - p.green, db = blue - p.blue;
    ilvouint64 distance = ilvouint64(dr * dr) + ilvouint64(dg * dg) + ilvouint64(db * db);
    if (best < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

// Both pixel passes and the fallback of nox_color_context_get_pixels, over
// the entries that are wanted and have no pixel yet.
void get_pixels(NoxColorContext *cc, const ilvouint16 *reds, const ilvouint16 *greens,
                const ilvouint16 *blues, ilvoint ncolors, const ilvoint *used, ilvoulong *colors,
                ilvoint *nallocated) {
  std::vector<NoxColor> obtained;
  std::vector<ilvoint> failed_entries;
  ilvoint count = *nallocated;
  for (ilvoint i = 0; i < ncolors; i++) {
    if ((used && !used[i]) || colors[i] != 0) continue;
    ilvoboolean failed;
    ilvoulong pixel = nox_color_context_get_pixel(cc, reds[i], greens[i], blues[i], &failed);
    if (failed) {
      failed_entries.push_back(i);
      continue;
    }
    colors[i] = pixel;
    obtained.push_back(NoxColor{ilvouint32(pixel), reds[i], greens[i], blues[i]});
    count++;
  }
  *nallocated = count;
  if (failed_entries.empty()) return;

  // What the colour map holds that is near each colour.
  size_t nmap = size_t(std::clamp(cc->colour_count, 0, 256));
  std::vector<XColor> cells(nmap);
  for (size_t i = 0; i < nmap; i++) cells[i].pixel = i;
  if (nmap > 0) XQueryColors(cc->display, xid_of(cc->colormap), cells.data(), int(nmap));
  std::vector<NoxColor> map;
  for (const XColor &x : cells)
    map.push_back(NoxColor{ilvouint32(x.pixel), x.red, x.green, x.blue});
  std::vector<ilvoint> remaining;
  for (ilvoint i : failed_entries) {
    NoxColor wanted{0, reds[i], greens[i], blues[i]};
    ilvolong nearest = nearest_coarse(wanted, map.data(), map.size());
    ilvoboolean failed = TRUE;
    ilvoulong pixel = 0;
    if (nearest >= 0) {
      const NoxColor &m = map[size_t(nearest)];
      pixel = nox_color_context_get_pixel(cc, m.red, m.green, m.blue, &failed);
    }
    if (failed) {
      remaining.push_back(i);
      continue;
    }
    colors[i] = pixel;
    obtained.push_back(map[size_t(nearest)]);
    obtained.back().pixel = ilvouint32(pixel);
    count++;
  }
  *nallocated = count;

  // Last resort: the nearest colour this call obtained, or black.
  for (ilvoint i : remaining) {
    NoxColor wanted{0, reds[i], greens[i], blues[i]};
    ilvolong nearest = nearest_coarse(wanted, obtained.data(), obtained.size());
    colors[i] = nearest >= 0 ? obtained[size_t(nearest)].pixel : cc->black_pixel;
  }
}

}  // namespace

NoxColorContext *nox_color_context_new(NoxVisual *visual, NoxColormap *colormap) {
  ilvo_assert(visual != NULL);
  ilvo_assert(colormap != NULL);
  NoxColorContext *cc = new_context(visual, colormap);
  Colormap system_map = DefaultColormap(nox_display, nox_screen);
  for (int round = 0; round < 2; round++) {
    if (round == 1 || (visual != nox_visual_get_system() && xid_of(colormap) == system_map)) {
      ilvo_warning("nox_color_context_new: non-default visual detected, using private colormap");
      // A map of the context's own making is its own to drop, also when it
      // replaces one it made in the first round.
      if (cc->owns_colormap) nox_colormap_unref(cc->colormap);
      cc->colormap = nox_colormap_new(visual, FALSE);
      cc->owns_colormap = TRUE;
    }
    init_by_visual(cc);
    if (cc->mode != NOX_CC_MODE_BW || visual->depth <= 1) break;
  }
  cc->allocated_count = 0;
  if (cc->mode == NOX_CC_MODE_STD_CMAP || cc->mode == NOX_CC_MODE_UNDEFINED)
    cc->colour_hash = new_hash();
  return cc;
}

NoxColorContext *nox_color_context_new_mono(NoxVisual *visual, NoxColormap *colormap) {
  ilvo_assert(visual != NULL);
  ilvo_assert(colormap != NULL);
  NoxColorContext *cc = new_context(visual, colormap);
  init_bw(cc);
  return cc;
}

void nox_color_context_free(NoxColorContext *cc) {
  ilvo_assert(cc != NULL);
  if (cc->lookup) {
    // Colour-map visuals hold the colours allocated on demand; the others
    // hold the whole ramp.
    bool on_demand = cc->visual->type == NOX_VISUAL_STATIC_COLOR ||
                     cc->visual->type == NOX_VISUAL_PSEUDO_COLOR;
    ilvoint held = on_demand ? cc->allocated_count : cc->colour_count;
    if (held > 0) nox_colors_free(cc->colormap, cc->lookup, held, 0);
    ilvo_free(cc->lookup);
  }
  ilvo_free(cc->colour_table);
  if (cc->owns_colormap) nox_colormap_unref(cc->colormap);
  destroy_hash(cc);
  reset_palette(cc);
  ilvo_free(cc);
}

ilvoulong nox_color_context_get_pixel(NoxColorContext *cc, ilvouint16 red, ilvouint16 green,
                                      ilvouint16 blue, ilvoboolean *failed) {
  ilvo_assert(cc != NULL);
  ilvo_assert(failed != NULL);
  *failed = FALSE;
  switch (cc->mode) {
    case NOX_CC_MODE_BW: {
      double value = red / 65535.0 * 0.30 + green / 65535.0 * 0.59 + blue / 65535.0 * 0.11;
      return value > 0.5 ? cc->white_pixel : cc->black_pixel;
    }
    case NOX_CC_MODE_MY_GRAY:
      return gray_pixel(cc, red, green, blue);
    case NOX_CC_MODE_TRUE:
      if (!cc->lookup)
        return true_channel(red, cc->red_bits, cc->red_shift, cc->red_mask) |
               true_channel(green, cc->green_bits, cc->green_shift, cc->green_mask) |
               true_channel(blue, cc->blue_bits, cc->blue_shift, cc->blue_mask);
      return direct_channel(cc, red, cc->red_mask) | direct_channel(cc, green, cc->green_mask) |
             direct_channel(cc, blue, cc->blue_mask);
    case NOX_CC_MODE_PALETTE:
      return nox_color_context_get_pixel_from_palette(cc, &red, &green, &blue, failed);
    case NOX_CC_MODE_STD_CMAP:
    case NOX_CC_MODE_UNDEFINED:
      break;
  }
  return pixel_on_demand(cc, red, green, blue, failed);
}

void nox_color_context_get_pixels(NoxColorContext *cc, ilvouint16 *reds, ilvouint16 *greens,
                                  ilvouint16 *blues, ilvoint ncolors, ilvoulong *colors,
                                  ilvoint *nallocated) {
  ilvo_assert(cc != NULL);
  ilvo_assert(reds != NULL);
  ilvo_assert(greens != NULL);
  ilvo_assert(blues != NULL);
  ilvo_assert(colors != NULL);
  ilvo_assert(nallocated != NULL);
  get_pixels(cc, reds, greens, blues, ncolors, nullptr, colors, nallocated);
}

void nox_color_context_get_pixels_incremental(NoxColorContext *cc, ilvouint16 *reds,
                                              ilvouint16 *greens, ilvouint16 *blues,
                                              ilvoint ncolors, ilvoint *used,
                                              ilvoulong *colors, ilvoint *nallocated) {
  ilvo_assert(cc != NULL);
  ilvo_assert(reds != NULL);
  ilvo_assert(greens != NULL);
  ilvo_assert(blues != NULL);
  ilvo_assert(used != NULL);
  ilvo_assert(colors != NULL);
  ilvo_assert(nallocated != NULL);
  get_pixels(cc, reds, greens, blues, ncolors, used, colors, nallocated);
}

ilvoint nox_color_context_query_color(NoxColorContext *cc, NoxColor *color) {
  return nox_color_context_query_colors(cc, color, 1);
}

ilvoint nox_color_context_query_colors(NoxColorContext *cc, NoxColor *colors,
                                       ilvoint num_colors) {
  ilvo_assert(cc != NULL);
  ilvo_assert(colors != NULL);
  NoxColor *end = colors + std::max(num_colors, 0);
  if (cc->mode == NOX_CC_MODE_BW) {
    for (NoxColor *c = colors; c != end; c++)
      c->red = c->green = c->blue = c->pixel == cc->white_pixel ? 65535 : 0;
  } else if (cc->mode == NOX_CC_MODE_TRUE && !cc->lookup) {
    auto channel = [](ilvoulong pixel, ilvoulong mask, ilvoint shift, ilvoint bits) {
      return ilvouint16(((pixel & mask) >> shift) << (16 - std::clamp(bits, 0, 16)));
    };
    for (NoxColor *c = colors; c != end; c++) {
      c->red = channel(c->pixel, cc->red_mask, cc->red_shift, cc->red_bits);
      c->green = channel(c->pixel, cc->green_mask, cc->green_shift, cc->green_bits);
      c->blue = channel(c->pixel, cc->blue_mask, cc->blue_shift, cc->blue_bits);
    }
  } else if (cc->colour_table) {
    for (NoxColor *c = colors; c != end; c++)
      if (const NoxColor *known = find_in_table(cc, c->pixel)) *c = *known;
  } else if (num_colors > 0) {
    std::vector<XColor> cells(static_cast<size_t>(num_colors));
    for (ilvoint i = 0; i < num_colors; i++) cells[size_t(i)].pixel = colors[i].pixel;
    XQueryColors(cc->display, xid_of(cc->colormap), cells.data(), num_colors);
    for (ilvoint i = 0; i < num_colors; i++) {
      colors[i].red = cells[size_t(i)].red;
      colors[i].green = cells[size_t(i)].green;
      colors[i].blue = cells[size_t(i)].blue;
    }
  }
  return 1;
}

ilvoint nox_color_context_add_palette(NoxColorContext *cc, NoxColor *palette,
                                      ilvoint num_palette) {
  ilvo_assert(cc != NULL);
  // No palette at all is how a caller lifts the restriction.
  if (num_palette > 0) ilvo_assert(palette != NULL);
  reset_palette(cc);
  if (num_palette <= 0) return 0;
  if (!cc->colour_hash) cc->colour_hash = new_hash();
  std::vector<NoxColor> kept;
  for (ilvoint i = 0; i < num_palette; i++) {
    NoxColor c = palette[i];
    ilvoulong pixel = 0;
    ilvoint obtained = 0;
    nox_color_context_get_pixels(cc, &c.red, &c.green, &c.blue, 1, &pixel, &obtained);
    if (!obtained) continue;
    c.pixel = ilvouint32(pixel);
    kept.push_back(c);
  }
  std::sort(kept.begin(), kept.end(),
            [](const NoxColor &a, const NoxColor &b) { return a.pixel < b.pixel; });
  cc->palette = ilvo_new(NoxColor, std::max<size_t>(kept.size(), 1));
  std::copy(kept.begin(), kept.end(), cc->palette);
  destroy_hash(cc);
  cc->palette_size = ilvoint(kept.size());
  cc->mode = NOX_CC_MODE_PALETTE;
  return cc->palette_size;
}

void nox_color_context_init_dither(NoxColorContext *cc) {
  ilvo_assert(cc != NULL);
  if (!cc->dither_table) cc->dither_table = ilvo_new0(NoxCcDitherTable, 1);
  NoxCcDitherTable *table = cc->dither_table;
  // The table's channels are 8-bit: they are matched against the palette
  // widened to 16 bits, and the errors are kept on the 8-bit scale.
  for (ilvoint r = 0; r < 32; r++)
    for (ilvoint g = 0; g < 32; g++)
      for (ilvoint b = 0; b < 32; b++) {
        ilvoint red = ((r << 3) | (r >> 2)) * 257;
        ilvoint green = ((g << 3) | (g >> 2)) * 257;
        ilvoint blue = ((b << 3) | (b >> 2)) * 257;
        ilvoboolean failed;
        table->index[r][g][b] =
            nox_color_context_get_index_from_palette(cc, &red, &green, &blue, &failed);
        table->red_error[r][g][b] = red / 257;
        table->green_error[r][g][b] = green / 257;
        table->blue_error[r][g][b] = blue / 257;
      }
}

void nox_color_context_free_dither(NoxColorContext *cc) {
  ilvo_assert(cc != NULL);
  drop_dither(cc);
}

ilvoulong nox_color_context_get_pixel_from_palette(NoxColorContext *cc, ilvouint16 *red,
                                                   ilvouint16 *green, ilvouint16 *blue,
                                                   ilvoboolean *failed) {
  ilvo_assert(cc != NULL);
  ilvo_assert(red != NULL);
  ilvo_assert(green != NULL);
  ilvo_assert(blue != NULL);
  ilvo_assert(failed != NULL);
  ilvoint i = nearest_in_palette(cc, *red, *green, *blue);
  *failed = i < 0;
  if (i < 0) return 0;
  const NoxColor &p = cc->palette[i];
  *red = ilvouint16(std::abs(ilvoint(*red) - ilvoint(p.red)));
  *green = ilvouint16(std::abs(ilvoint(*green) - ilvoint(p.green)));
  *blue = ilvouint16(std::abs(ilvoint(*blue) - ilvoint(p.blue)));
  return p.pixel;
}

ilvouchar nox_color_context_get_index_from_palette(NoxColorContext *cc, ilvoint *red,
                                                   ilvoint *green, ilvoint *blue,
                                                   ilvoboolean *failed) {
  ilvo_assert(cc != NULL);
  ilvo_assert(red != NULL);
  ilvo_assert(green != NULL);
  ilvo_assert(blue != NULL);
  ilvo_assert(failed != NULL);
  ilvoint i = nearest_in_palette(cc, *red, *green, *blue);
  *failed = i < 0;
  if (i < 0) return 0;
  const NoxColor &p = cc->palette[i];
  *red = ilvoint(ilvoint64(*red) - p.red);
  *green = ilvoint(ilvoint64(*green) - p.green);
  *blue = ilvoint(ilvoint64(*blue) - p.blue);
  return ilvouchar(i);
}
