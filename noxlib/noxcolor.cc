// Colours and reference-counted colour maps.
//
// Grey-scale and pseudo-colour maps are "cell maps": the client allocates
// their cells, so the layer keeps the last known colour of every cell, this
// client's use count of it and a hash from colour to cell.  A colour this
// client already holds is handed out again without a server request; a
// colour the server cannot give falls back, when asked, to the nearest one
// by the sum of the component differences.  Private cell maps own all their
// cells, and the layer hands them out itself.
//
// True-colour and direct-colour pixels are computed from the visual's
// masks; static visuals leave the choice to the server.  Maps without
// per-cell records (true colour, static visuals, maps of other origin) are
// never indexed per cell.
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

// Every colour map record made here, by X id.
std::unordered_map<Colormap, NoxColormapPrivate *> colormaps;
// Made by the first nox_colormap_get_system and cleared when the record's last reference goes, so
// a later call builds a fresh record instead of reading a deleted one.
NoxColormapPrivate *system_colormap = nullptr;
// Shared by all copies from nox_color_copy; the first copy creates it.
IlvoMemChunk *color_chunk = nullptr;

constexpr char all_components = DoRed | DoGreen | DoBlue;

// The cast holds only when the NoxColormap is the public part of a record from new_record. A
// NoxColormap built by other means must not be passed in.
NoxColormapPrivate *private_of(NoxColormap *colormap) {
  return reinterpret_cast<NoxColormapPrivate *>(colormap);
}

// Only these two types get per-cell records for the system map. Direct colour is left out although
// its maps can be written, because its pixels are composed from three ramps and not from one cell
// number.
bool is_cell_visual(const NoxVisual *visual) {
  return visual->type == NOX_VISUAL_GRAYSCALE || visual->type == NOX_VISUAL_PSEUDO_COLOR;
}

XColor to_xcolor(const NoxColor &color) {
  XColor x{};
  x.pixel = color.pixel;
  x.red = color.red;
  x.green = color.green;
  x.blue = color.blue;
  // XStoreColors changes only the components flagged here, so all three are set to have a cell
  // take the whole colour.
  x.flags = all_components;
  return x;
}

void set_from_xcolor(NoxColor *color, const XColor &x) {
  color->pixel = ilvouint32(x.pixel);
  color->red = x.red;
  color->green = x.green;
  color->blue = x.blue;
}

// The new record carries one reference, which belongs to the caller, and is entered in colormaps
// under its X id, replacing an entry with the same id. The colour table, cell records and hash are
// not made here; callers add what the kind of map needs.
NoxColormapPrivate *new_record(Colormap xcolormap, NoxVisual *visual, ilvoint size) {
  auto *p = new NoxColormapPrivate{};
  p->xcolormap = xcolormap;
  p->xdisplay = nox_display;
  p->visual = visual;
  p->ref_count = 1;
  p->colormap.size = size;
  colormaps[xcolormap] = p;
  return p;
}

// A negative size counts as 0, so the allocation never sees a negative length. The zeroed entries
// are black with pixel 0.
NoxColor *new_colors(ilvoint size) { return ilvo_new0(NoxColor, std::max(size, 0)); }

// Entry i of a cell map's table is cell i.
void add_cell_records(NoxColormapPrivate *p) {
  ilvoint size = p->colormap.size;
  p->colormap.colors = new_colors(size);
  for (ilvoint i = 0; i < size; i++) p->colormap.colors[i].pixel = ilvouint32(i);
  p->info = ilvo_new0(NoxColorInfo, std::max(size, 0));
  p->hash = new NoxColorCells;
}

// A negative size is raised to 0 first; cast directly to unsigned it would become a huge bound and
// let every pixel through. The test says nothing about whether the map has cell records, so
// callers that index info check that apart.
bool in_map(const NoxColormapPrivate *p, ilvoulong pixel) {
  return pixel < ilvoulong(std::max(p->colormap.size, 0));
}

// ---------------------------------------------------------------------------
// Creating

// A private map starts as a copy of the screen's default map, as far as
// the default map has cells.
void copy_default_colors(NoxColormapPrivate *p) {
  // The two maps may differ in size. With 256 cells here and 16 in the default map, cells 0 to 15
  // are copied and 16 to 255 keep the black set up by add_cell_records.
  ilvoint n = std::min(p->colormap.size, nox_colormap_get_system_size());
  std::vector<XColor> cells(size_t(std::max(n, 0)));
  for (ilvoint i = 0; i < n; i++) cells[size_t(i)].pixel = ilvoulong(i);
  XQueryColors(nox_display, DefaultColormap(nox_display, nox_screen), cells.data(), n);
  for (ilvoint i = 0; i < n; i++) set_from_xcolor(&p->colormap.colors[i], cells[size_t(i)]);
  // Stores the whole table, not just the copied part, so that server and table agree on every
  // cell. This takes the per-cell branch of nox_colormap_change and so needs add_cell_records to
  // have run.
  nox_colormap_change(&p->colormap, p->colormap.size);
}

// Entries 0 .. 2^prec - 1 run from 0 to 65535 in one component.
void fill_ramp(NoxColormapPrivate *p, ilvoint prec, ilvouint16 NoxColor::*component) {
  // With prec 0 the divisor steps below would be 0; above 16 there would be more entries than a
  // 16-bit component has values.
  if (prec <= 0 || prec > 16) return;
  ilvolong steps = (1L << prec) - 1;
  ilvolong n = std::min<ilvolong>(steps + 1, p->colormap.size);
  // For prec 5, steps is 31: entry 1 gets 65535 / 31 = 2114 and entry 31 gets exactly 65535.
  // Multiplying before dividing keeps the last entry at full intensity.
  for (ilvolong i = 0; i < n; i++) p->colormap.colors[i].*component = ilvouint16(i * 65535 / steps);
}

// ---------------------------------------------------------------------------
// Storing and reading back

void store_ramp(NoxColormapPrivate *p, ilvoint ncolors, ilvoint prec, ilvoint shift,
                ilvouint16 NoxColor::*component, char flag) {
  if (prec <= 0 || prec > 16) return;
  ilvolong n = std::min<ilvolong>(1L << prec, ncolors);
  std::vector<XColor> cells(size_t(std::max<ilvolong>(n, 0)));
  for (ilvolong i = 0; i < n; i++) {
    XColor &x = cells[size_t(i)];
    // In direct colour each component of a pixel indexes its own ramp, so entry i sits at i
    // shifted into that component's field. With shift 11, entry 3 is stored through pixel 6144.
    x.pixel = ilvoulong(i) << shift;
    // All three components get the value, but the flag lets the server take only the one this ramp
    // belongs to; the other two ramps keep theirs.
    x.red = x.green = x.blue = p->colormap.colors[i].*component;
    x.flags = flag;
  }
  XStoreColors(p->xdisplay, p->xcolormap, cells.data(), int(n));
}

void free_on_server(NoxColormapPrivate *p, std::vector<ilvoulong> &pixels, ilvoulong planes) {
  // The cells of a private map are this client's for good: the server
  // refuses to free them.
  if (pixels.empty() || p->private_val) return;
  // One request for all pixels. They must be cells whose last use by this client has ended, since
  // the layer keeps a single server allocation per read-only cell.
  XFreeColors(p->xdisplay, p->xcolormap, pixels.data(), int(pixels.size()), planes);
}

// ---------------------------------------------------------------------------
// Cells of cell maps

void use_cell(NoxColormapPrivate *p, ilvoulong cell, NoxColor *color, ilvoboolean *success) {
  // The caller gets the colour the cell really holds, which after a nearest match differs from the
  // one asked for. Each call adds one use, to be given back by one free.
  NoxColor &known = p->colormap.colors[cell];
  color->pixel = ilvouint32(cell);
  color->red = known.red;
  color->green = known.green;
  color->blue = known.blue;
  p->info[cell].ref_count++;
  *success = TRUE;
}

// The cell that holds the colour for this client, or -1.  An entry whose
// cell no longer holds that colour is stale and goes.
ilvolong held_cell(NoxColormapPrivate *p, const NoxColor &color) {
  auto found = p->hash->find(color);
  if (found == p->hash->end()) return -1;
  ilvoulong cell = found->second;
  // The count and the colour are both checked because the table can be rewritten, for example by
  // nox_colors_store, without the hash being told. The comparison ignores the pixel, which the
  // caller has not filled in yet.
  if (in_map(p, cell) && p->info[cell].ref_count > 0 &&
      nox_color_equal(&p->colormap.colors[cell], &color))
    return ilvolong(cell);
  p->hash->erase(found);
  return -1;
}

// Must run while the table still holds the cell's colour, as that is the key. Two cells can hold
// one colour: if 3 and then 5 took it, the hash names 5, and freeing 3 must leave that entry
// alone.
void forget_cell(NoxColormapPrivate *p, ilvoulong cell) {
  auto found = p->hash->find(p->colormap.colors[cell]);
  if (found != p->hash->end() && found->second == cell) p->hash->erase(found);
}

// A cell of this client now holds the colour.
void hold_cell(NoxColormapPrivate *p, ilvoulong cell, const NoxColor &color) {
  p->colormap.colors[cell] = color;
  // The colour may come with the caller's own pixel; the table's rule that entry i names cell i is
  // restored before the entry becomes a hash key.
  p->colormap.colors[cell].pixel = ilvouint32(cell);
  // Sets the count instead of raising it, so the cell must have been unused. Both callers make
  // sure of that.
  p->info[cell].ref_count = 1;
  (*p->hash)[p->colormap.colors[cell]] = cell;
}

// The server granted a read-only cell.  A cell this client holds already
// keeps one server allocation: the duplicate goes back.
void take_granted(NoxColormapPrivate *p, const XColor &granted, NoxColor *color,
                  ilvoboolean *success) {
  // The server may round a colour to what the hardware can show, so the caller receives the
  // granted values along with the pixel.
  set_from_xcolor(color, granted);
  *success = TRUE;
  // A pixel beyond the table is still a valid grant, but it is not counted, so free_pixels will
  // later skip it.
  if (!in_map(p, granted.pixel)) return;
  NoxColorInfo &info = p->info[granted.pixel];
  if (info.ref_count == 0) {
    hold_cell(p, granted.pixel, *color);
  } else {
    ilvoulong duplicate = granted.pixel;
    XFreeColors(p->xdisplay, p->xcolormap, &duplicate, 1, 0);
    // Asking twice for a colour not held before shows the rule: the first grant of cell 12 sets
    // its count to 1, the second is returned to the server and the count becomes 2. Only the free
    // that brings it to 0 then reaches the server.
    info.ref_count++;
  }
}

// The cell nearest to the colour among those marked available (all when
// available is NULL), the first of equals; -1 when none is.
ilvolong nearest_cell(NoxColormapPrivate *p, const NoxColor &color,
                      const std::vector<bool> *available) {
  ilvolong best = -1;
  long best_distance = 0;
  for (ilvoint i = 0; i < p->colormap.size; i++) {
    if (available && !(*available)[size_t(i)]) continue;
    const NoxColor &c = p->colormap.colors[i];
    // The components are widened before subtracting so that differences can be negative. Between
    // black and a cell of (1000, 0, 500) the distance is 1500; the largest possible is 3 * 65535 =
    // 196605.
    long distance = std::labs(long(c.red) - color.red) + std::labs(long(c.green) - color.green) +
                    std::labs(long(c.blue) - color.blue);
    // The strict comparison keeps the lowest cell among equals.
    if (best < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Finds the first cell at or after from that this client does not use. Callers pass the last
// result plus one, so a run of allocations scans the map once and not from the start for every
// colour.
ilvolong next_free_cell(NoxColormapPrivate *p, ilvolong from) {
  for (ilvolong cell = from; cell < p->colormap.size; cell++)
    if (p->info[cell].ref_count == 0) return cell;
  return -1;
}

// The indices of the colours not allocated yet.
std::vector<ilvoint> failing(const ilvoboolean *success, ilvoint ncolors) {
  // Relies on success having been cleared for all entries beforehand, which
  // nox_colormap_alloc_colors does.
  std::vector<ilvoint> left;
  for (ilvoint i = 0; i < ncolors; i++)
    if (!success[i]) left.push_back(i);
  return left;
}

// Only reserves cells: neither the table nor the server gets the colours' values, and the hash is
// not told, so held_cell does not hand these cells out through this allocation.
void alloc_writeable_private(NoxColormapPrivate *p, NoxColor *colors, ilvoint ncolors,
                             ilvoboolean *success) {
  ilvolong cell = -1;
  for (ilvoint i = 0; i < ncolors; i++) {
    cell = next_free_cell(p, cell + 1);
    // The map is full. Colours served so far keep their cells; the rest stay marked as failed.
    if (cell < 0) return;
    colors[i].pixel = ilvouint32(cell);
    p->info[cell].ref_count++;
    p->info[cell].flags |= NOX_COLOR_WRITEABLE;
    success[i] = TRUE;
  }
}

void alloc_writeable_shared(NoxColormapPrivate *p, NoxColor *colors, ilvoint ncolors,
                            ilvoboolean *success) {
  std::vector<ilvoulong> pixels(static_cast<size_t>(ncolors));
  // The server grants all the cells or none, so a failure leaves every success flag FALSE, unlike
  // the private case, which can serve part of the request.
  if (!XAllocColorCells(p->xdisplay, p->xcolormap, False, nullptr, 0, pixels.data(),
                        unsigned(ncolors)))
    return;
  for (ilvoint i = 0; i < ncolors; i++) {
    ilvoulong pixel = pixels[size_t(i)];
    colors[i].pixel = ilvouint32(pixel);
    success[i] = TRUE;
    if (!in_map(p, pixel)) continue;
    // The count together with the flag marks the cell as this client's own writeable one;
    // best_match_shared leaves such cells out because their colour may change at any time.
    p->info[pixel].ref_count++;
    p->info[pixel].flags |= NOX_COLOR_WRITEABLE;
  }
}

// Read-only colours on a private map: free cells take the colours, one
// store for all; then, when asked, the nearest colour of any cell.
void alloc_readonly_private(NoxColormapPrivate *p, NoxColor *colors, std::vector<ilvoint> &left,
                            ilvoboolean best_match, ilvoboolean *success) {
  std::vector<XColor> stores;
  ilvolong cell = -1;
  for (ilvoint i : left) {
    cell = next_free_cell(p, cell + 1);
    // Colours not reached keep success FALSE, which is how the second loop picks them out.
    if (cell < 0) break;
    colors[i].pixel = ilvouint32(cell);
    // Each colour in left takes a cell of its own, even when two are equal; the hash then names
    // the later cell.
    hold_cell(p, ilvoulong(cell), colors[i]);
    stores.push_back(to_xcolor(colors[i]));
    success[i] = TRUE;
  }
  if (!stores.empty())
    XStoreColors(p->xdisplay, p->xcolormap, stores.data(), int(stores.size()));
  if (!best_match) return;
  for (ilvoint i : left) {
    if (success[i]) continue;
    // No cell is ruled out here, writeable ones included, and the cells filled just above already
    // take part with their new colours.
    ilvolong nearest = nearest_cell(p, colors[i], nullptr);
    if (nearest >= 0) use_cell(p, ilvoulong(nearest), &colors[i], &success[i]);
  }
}

// The nearest colour among the cells this client may share: every cell but
// its own writeable ones.  A cell it does not use yet is asked for from the
// server; a refusal rules that cell out and the search goes on.
void best_match_shared(NoxColormapPrivate *p, NoxColor *colors, std::vector<ilvoint> left,
                       ilvoboolean *success) {
  // Indexed by cell and shared by all colours of the call, so a cell refused for one colour is not
  // asked for again for another.
  std::vector<bool> available(size_t(p->colormap.size));
  for (ilvoint i = 0; i < p->colormap.size; i++)
    available[size_t(i)] =
        !((p->info[i].flags & NOX_COLOR_WRITEABLE) && p->info[i].ref_count > 0);
  // Other clients may have changed the cells this one does not use, so their colours are read
  // again before distances are measured. The call is not forced and does nothing within about a
  // second of the last sync.
  nox_colormap_sync(&p->colormap, FALSE);
  // The loop ends because a colour is carried into another pass only after a refusal has struck
  // out a cell, and the cells are finite in number.
  while (!left.empty()) {
    std::vector<ilvoint> still_left;
    for (ilvoint i : left) {
      ilvolong cell = nearest_cell(p, colors[i], &available);
      // Nothing is left to share: the colour is dropped from the search and its success flag stays
      // FALSE.
      if (cell < 0) continue;
      if (p->info[cell].ref_count > 0) {
        use_cell(p, ilvoulong(cell), &colors[i], &success[i]);
        continue;
      }
      // Asks for the cell's recorded colour, not the wanted one, as the wanted one has already
      // been refused. The server answers with a read-only cell of that colour, which take_granted
      // records under the pixel actually returned.
      XColor request = to_xcolor(p->colormap.colors[cell]);
      if (XAllocColor(p->xdisplay, p->xcolormap, &request)) {
        take_granted(p, request, &colors[i], &success[i]);
      } else {
        available[size_t(cell)] = false;
        still_left.push_back(i);
      }
    }
    left.swap(still_left);
  }
}

void alloc_readonly_shared(NoxColormapPrivate *p, NoxColor *colors, std::vector<ilvoint> &left,
                           ilvoboolean best_match, ilvoboolean *success) {
  // Every colour gets its exact try before any falls back, so cells granted here are already
  // counted as held when the nearest match is searched.
  for (ilvoint i : left) {
    XColor request = to_xcolor(colors[i]);
    if (XAllocColor(p->xdisplay, p->xcolormap, &request))
      take_granted(p, request, &colors[i], &success[i]);
  }
  if (!best_match) return;
  std::vector<ilvoint> refused;
  for (ilvoint i : left)
    if (!success[i]) refused.push_back(i);
  if (!refused.empty()) best_match_shared(p, colors, std::move(refused), success);
}

void alloc_cells(NoxColormapPrivate *p, NoxColor *colors, ilvoint ncolors, ilvoboolean writeable,
                 ilvoboolean best_match, ilvoboolean *success) {
  // Writeable requests skip the search for held colours: a cell whose colour its owner may change
  // cannot be shared through the hash. They also ignore best_match.
  if (writeable) {
    if (p->private_val)
      alloc_writeable_private(p, colors, ncolors, success);
    else
      alloc_writeable_shared(p, colors, ncolors, success);
    return;
  }
  // Colours already held are settled first without a server request; only the rest go on to the
  // private or shared path.
  for (ilvoint i = 0; i < ncolors; i++) {
    ilvolong cell = held_cell(p, colors[i]);
    if (cell >= 0) use_cell(p, ilvoulong(cell), &colors[i], &success[i]);
  }
  std::vector<ilvoint> left = failing(success, ncolors);
  if (left.empty()) return;
  if (p->private_val)
    alloc_readonly_private(p, colors, left, best_match, success);
  else
    alloc_readonly_shared(p, colors, left, best_match, success);
}

// Keeps the top prec bits and moves them into the component's field. With prec 5 and shift 11,
// 65535 becomes 31 and then 63488; a prec of 0 shifts all 16 bits out and gives 0.
ilvouint32 component_bits(ilvouint16 value, ilvoint prec, ilvoint shift) {
  ilvouint32 bits = prec >= 16 ? value : ilvouint32(value) >> (16 - std::max(prec, 0));
  return bits << shift;
}

void free_pixels(NoxColormapPrivate *p, const ilvoulong *pixels, ilvoint npixels,
                 ilvoulong planes) {
  // Maps without cell records have no use counts to lower, so freeing does nothing there, on the
  // server either.
  if (!p->info) return;
  std::vector<ilvoulong> released;
  for (ilvoint i = 0; i < npixels; i++) {
    ilvoulong pixel = pixels[i];
    // Pixels outside the map and cells this client does not hold are skipped, so a surplus free
    // cannot drive a count below 0.
    if (!in_map(p, pixel) || p->info[pixel].ref_count == 0) continue;
    // Other uses remain, so the cell stays allocated. A pixel listed twice with a count of 2 is
    // released once, at its second entry.
    if (--p->info[pixel].ref_count > 0) continue;
    released.push_back(pixel);
    // Writeable cells are not entered in the hash when allocated, so only read-only ones are taken
    // out of it.
    if (!(p->info[pixel].flags & NOX_COLOR_WRITEABLE)) forget_cell(p, pixel);
    // Clearing the flag lets the cell be handed out as read-only later without still looking
    // writeable.
    p->info[pixel].flags = 0;
  }
  free_on_server(p, released, planes);
}

}  // namespace

NoxColormap *nox_colormap_new(NoxVisual *visual, ilvoboolean private_cmap) {
  ilvo_return_val_if_fail(visual != NULL, NULL);
  Window root = nox_root_window;
  NoxColormapPrivate *p;
  switch (visual->type) {
    case NOX_VISUAL_GRAYSCALE:
    case NOX_VISUAL_PSEUDO_COLOR:
      p = new_record(XCreateColormap(nox_display, root, visual->xvisual,
                                     private_cmap ? AllocAll : AllocNone),
                     visual, visual->colormap_size);
      // Set before anything else uses the map: it decides later whether cells come from the layer
      // or the server, and whether frees are sent.
      p->private_val = private_cmap;
      add_cell_records(p);
      if (private_cmap) copy_default_colors(p);
      break;
    case NOX_VISUAL_DIRECT_COLOR:
      p = new_record(XCreateColormap(nox_display, root, visual->xvisual, AllocAll), visual,
                     visual->colormap_size);
      // Direct colour maps own all their cells whatever private_cmap says, since the ramps written
      // below must be writeable.
      p->private_val = TRUE;
      p->colormap.colors = new_colors(p->colormap.size);
      fill_ramp(p, visual->red_prec, &NoxColor::red);
      fill_ramp(p, visual->green_prec, &NoxColor::green);
      fill_ramp(p, visual->blue_prec, &NoxColor::blue);
      nox_colormap_change(&p->colormap, p->colormap.size);
      break;
    default:
      p = new_record(XCreateColormap(nox_display, root, visual->xvisual, AllocNone), visual,
                     visual->colormap_size);
      // No info and no hash are made for these visuals, and that absence is what makes sync,
      // change and free leave the map alone.
      p->colormap.colors = new_colors(p->colormap.size);
      break;
  }
  return &p->colormap;
}

// Each reference taken here needs its own nox_colormap_unref.
NoxColormap *nox_colormap_ref(NoxColormap *cmap) {
  ilvo_return_val_if_fail(cmap != NULL, NULL);
  private_of(cmap)->ref_count++;
  return cmap;
}

void nox_colormap_unref(NoxColormap *cmap) {
  ilvo_return_if_fail(cmap != NULL);
  NoxColormapPrivate *p = private_of(cmap);
  if (ILVO_UNLIKELY(p->ref_count <= 0)) {
    ilvo_critical("file %s: line %d (%s): assertion `%s' failed.", __FILE__, __LINE__, __func__,
                  "private->ref_count > 0");
    return;
  }
  if (--p->ref_count > 0) return;
  auto registered = colormaps.find(p->xcolormap);
  // The entry is removed only if it still points to this record, because new_record may since have
  // put another one under the same X id.
  if (registered != colormaps.end() && registered->second == p) colormaps.erase(registered);
  // A map of other origin is only wrapped: its owner frees it.
  if (p->visual) XFreeColormap(p->xdisplay, p->xcolormap);
  // The record is about to be deleted; clearing the pointer makes the next nox_colormap_get_system
  // build a new one.
  if (p == system_colormap) system_colormap = nullptr;
  delete p->hash;
  ilvo_free(p->info);
  ilvo_free(p->colormap.colors);
  delete p;
}

// NULL for a map that noxx_colormap_get merely wrapped.
NoxVisual *nox_colormap_get_visual(NoxColormap *colormap) {
  ilvo_return_val_if_fail(colormap != NULL, NULL);
  return private_of(colormap)->visual;
}

// The caller gets no reference of its own: repeated calls return the same record with its count
// unchanged.
NoxColormap *nox_colormap_get_system(void) {
  if (!system_colormap) {
    NoxVisual *visual = nox_visual_get_system();
    system_colormap = new_record(DefaultColormap(nox_display, nox_screen), visual,
                                 visual->colormap_size);
    if (is_cell_visual(visual)) {
      add_cell_records(system_colormap);
      // Forced, as the new table holds only black and the server's colours have to be read at
      // once.
      nox_colormap_sync(&system_colormap->colormap, TRUE);
    }
  }
  return &system_colormap->colormap;
}

ilvoint nox_colormap_get_system_size(void) {
  NoxVisual *visual = nox_visual_get_system();
  return visual ? visual->colormap_size : 0;
}

void nox_colormap_sync(NoxColormap *colormap, ilvoboolean force) {
  ilvo_return_if_fail(colormap != NULL);
  NoxColormapPrivate *p = private_of(colormap);
  if (!p->info) return;
  std::time_t now = std::time(nullptr);
  // Seconds are whole, so an unforced sync runs again once the clock shows a difference of 2 or
  // more. A clock set back gives a negative difference and also lets it run.
  if (!force && (now - p->last_sync_time == 0 || now - p->last_sync_time == 1)) return;
  p->last_sync_time = now;
  std::vector<XColor> unused;
  // Only cells this client does not use are read. Those it holds keep their table entries, which
  // the hash depends on to find colours again.
  for (ilvoint i = 0; i < colormap->size; i++)
    if (p->info[i].ref_count == 0) {
      XColor x{};
      x.pixel = ilvoulong(i);
      unused.push_back(x);
    }
  if (unused.empty()) return;
  XQueryColors(p->xdisplay, p->xcolormap, unused.data(), int(unused.size()));
  // The query keeps each pixel as it was sent, so the pixel serves as the table index.
  for (const XColor &x : unused) set_from_xcolor(&colormap->colors[x.pixel], x);
}

void nox_colormap_change(NoxColormap *colormap, ilvoint ncolors) {
  ilvo_return_if_fail(colormap != NULL);
  NoxColormapPrivate *p = private_of(colormap);
  if (!colormap->colors || !p->visual) return;
  // Limits the count to the table; more entries than the map has are ignored.
  ncolors = std::clamp(ncolors, 0, colormap->size);
  // Cell maps write whole colours, direct colour writes three separate ramps, and for other
  // visuals the call changes nothing.
  if (p->info) {
    std::vector<XColor> cells;
    for (ilvoint i = 0; i < ncolors; i++) cells.push_back(to_xcolor(colormap->colors[i]));
    XStoreColors(p->xdisplay, p->xcolormap, cells.data(), ncolors);
  } else if (p->visual->type == NOX_VISUAL_DIRECT_COLOR) {
    const NoxVisual *v = p->visual;
    store_ramp(p, ncolors, v->red_prec, v->red_shift, &NoxColor::red, DoRed);
    store_ramp(p, ncolors, v->green_prec, v->green_shift, &NoxColor::green, DoGreen);
    store_ramp(p, ncolors, v->blue_prec, v->blue_shift, &NoxColor::blue, DoBlue);
  }
}

void nox_colors_store(NoxColormap *colormap, NoxColor *colors, ilvoint ncolors) {
  ilvo_return_if_fail(colormap != NULL);
  ilvo_return_if_fail(colors != NULL);
  if (!colormap->colors) return;
  ncolors = std::clamp(ncolors, 0, colormap->size);
  // The table is updated first because nox_colormap_change sends the server what it finds there.
  std::copy(colors, colors + ncolors, colormap->colors);
  nox_colormap_change(colormap, ncolors);
}

ilvoboolean nox_colors_alloc(NoxColormap *colormap, ilvoboolean contiguous, ilvoulong *planes,
                             ilvoint nplanes, ilvoulong *pixels, ilvoint npixels) {
  ilvo_return_val_if_fail(colormap != NULL, FALSE);
  NoxColormapPrivate *p = private_of(colormap);
  Status status = XAllocColorCells(p->xdisplay, p->xcolormap, contiguous, planes,
                                   unsigned(std::max(nplanes, 0)), pixels,
                                   unsigned(std::max(npixels, 0)));
  // Records the cells as this client's writeable ones, so that the layer neither picks them as
  // free nor offers them as a shared nearest match.
  if (status && p->info)
    for (ilvoint i = 0; i < npixels; i++) {
      if (!in_map(p, pixels[i])) continue;
      p->info[pixels[i]].ref_count++;
      p->info[pixels[i]].flags |= NOX_COLOR_WRITEABLE;
    }
  return status != 0;
}

void nox_colors_free(NoxColormap *colormap, ilvoulong *in_pixels, ilvoint in_npixels,
                     ilvoulong planes) {
  ilvo_return_if_fail(colormap != NULL);
  ilvo_return_if_fail(in_pixels != NULL);
  free_pixels(private_of(colormap), in_pixels, in_npixels, planes);
}

// Only the pixel of each colour matters; its red, green and blue are not looked at.
void nox_colormap_free_colors(NoxColormap *colormap, NoxColor *colors, ilvoint ncolors) {
  ilvo_return_if_fail(colormap != NULL);
  ilvo_return_if_fail(colors != NULL);
  std::vector<ilvoulong> pixels;
  for (ilvoint i = 0; i < ncolors; i++) pixels.push_back(colors[i].pixel);
  free_pixels(private_of(colormap), pixels.data(), ilvoint(pixels.size()), 0);
}

// Answers the number of colours that failed, so 0 means full success. Colours that succeed have
// their pixel filled in and, on cell maps, read-only ones also take the cell's actual components.
ilvoint nox_colormap_alloc_colors(NoxColormap *colormap, NoxColor *colors, ilvoint ncolors,
                                  ilvoboolean writeable, ilvoboolean best_match,
                                  ilvoboolean *success) {
  ilvo_return_val_if_fail(colormap != NULL, 0);
  ilvo_return_val_if_fail(colors != NULL, 0);
  ilvo_return_val_if_fail(success != NULL, 0);
  NoxColormapPrivate *p = private_of(colormap);
  std::fill(success, success + std::max(ncolors, 0), FALSE);
  // Without a visual there is no way to tell how pixels are formed, so a wrapped map fails every
  // colour.
  if (ncolors <= 0 || !p->visual) return std::max(ncolors, 0);
  const NoxVisual *v = p->visual;
  switch (v->type) {
    case NOX_VISUAL_STATIC_GRAY:
    case NOX_VISUAL_STATIC_COLOR:
      for (ilvoint i = 0; i < ncolors; i++) {
        XColor request = to_xcolor(colors[i]);
        if (!XAllocColor(p->xdisplay, p->xcolormap, &request)) continue;
        colors[i].pixel = ilvouint32(request.pixel);
        success[i] = TRUE;
      }
      break;
    case NOX_VISUAL_TRUE_COLOR:
    case NOX_VISUAL_DIRECT_COLOR:
      // Computed without the server, so this cannot fail, and writeable and best_match have no
      // effect.
      for (ilvoint i = 0; i < ncolors; i++) {
        colors[i].pixel = component_bits(colors[i].red, v->red_prec, v->red_shift) |
                          component_bits(colors[i].green, v->green_prec, v->green_shift) |
                          component_bits(colors[i].blue, v->blue_prec, v->blue_shift);
        success[i] = TRUE;
      }
      break;
    case NOX_VISUAL_GRAYSCALE:
    case NOX_VISUAL_PSEUDO_COLOR:
      if (p->info) alloc_cells(p, colors, ncolors, writeable, best_match, success);
      break;
  }
  return ilvoint(failing(success, ncolors).size());
}

ilvoboolean nox_colormap_alloc_color(NoxColormap *colormap, NoxColor *color,
                                     ilvoboolean writeable, ilvoboolean best_match) {
  ilvo_return_val_if_fail(colormap != NULL, FALSE);
  ilvo_return_val_if_fail(color != NULL, FALSE);
  ilvoboolean success = FALSE;
  nox_colormap_alloc_colors(colormap, color, 1, writeable, best_match, &success);
  return success;
}

// Asks for a read-only colour with the nearest match allowed, so on a cell map the colour may come
// back with other components than it had.
ilvoboolean nox_color_alloc(NoxColormap *colormap, NoxColor *color) {
  ilvo_return_val_if_fail(colormap != NULL, FALSE);
  ilvo_return_val_if_fail(color != NULL, FALSE);
  return nox_colormap_alloc_color(colormap, color, FALSE, TRUE);
}

namespace {

ilvoboolean screen_color(NoxColormap *colormap, NoxColor *color, ilvoulong pixel,
                         ilvouint16 value) {
  // A successful allocation replaces this pixel; if it fails, the caller is left with the screen's
  // own black or white pixel.
  color->pixel = ilvouint32(pixel);
  color->red = color->green = color->blue = value;
  return nox_color_alloc(colormap, color);
}

}  // namespace

ilvoboolean nox_color_white(NoxColormap *colormap, NoxColor *color) {
  ilvo_return_val_if_fail(colormap != NULL, FALSE);
  ilvo_return_val_if_fail(color != NULL, FALSE);
  return screen_color(colormap, color, WhitePixel(nox_display, nox_screen), 65535);
}

ilvoboolean nox_color_black(NoxColormap *colormap, NoxColor *color) {
  ilvo_return_val_if_fail(colormap != NULL, FALSE);
  ilvo_return_val_if_fail(color != NULL, FALSE);
  return screen_color(colormap, color, BlackPixel(nox_display, nox_screen), 0);
}

// Fills the three components and leaves the pixel as it was, so the colour still has to be
// allocated. A name that cannot be parsed leaves the whole colour untouched.
ilvoboolean nox_color_parse(const ilvochar *spec, NoxColor *color) {
  ilvo_return_val_if_fail(spec != NULL, FALSE);
  ilvo_return_val_if_fail(color != NULL, FALSE);
  XColor parsed{};
  if (!XParseColor(nox_display, DefaultColormap(nox_display, nox_screen), spec, &parsed))
    return FALSE;
  color->red = parsed.red;
  color->green = parsed.green;
  color->blue = parsed.blue;
  return TRUE;
}

ilvoboolean nox_color_change(NoxColormap *colormap, NoxColor *color) {
  ilvo_return_val_if_fail(colormap != NULL, FALSE);
  ilvo_return_val_if_fail(color != NULL, FALSE);
  NoxColormapPrivate *p = private_of(colormap);
  XColor x = to_xcolor(*color);
  XStoreColor(p->xdisplay, p->xcolormap, &x);
  return TRUE;
}

// The copy comes from the chunk and must be given back with nox_color_free, not with a general
// free.
NoxColor *nox_color_copy(const NoxColor *color) {
  ilvo_return_val_if_fail(color != NULL, NULL);
  if (!color_chunk)
    color_chunk = ilvo_mem_chunk_new("colors", sizeof(NoxColor), 4096, ILVO_ALLOC_AND_FREE);
  auto *copy = ilvo_chunk_new(NoxColor, color_chunk);
  *copy = *color;
  return copy;
}

void nox_color_free(NoxColor *color) {
  // The chunk exists only after a first nox_color_copy; a free before that ends in the assertion.
  ilvo_assert(color_chunk != NULL);
  ilvo_return_if_fail(color != NULL);
  ilvo_chunk_free(color, color_chunk);
}

// The pixel is left out to agree with nox_color_equal. With a 32-bit result the shift by 22 loses
// blue's top 6 bits, and the shift by 6 brings them back: blue 1024 gives 0 from the first and 16
// from the second.
ilvouint nox_color_hash(const NoxColor *colora) {
  ilvo_return_val_if_fail(colora != NULL, 0);
  return ilvouint(colora->red) + (ilvouint(colora->green) << 11) +
         (ilvouint(colora->blue) << 22) + (ilvouint(colora->blue) >> 6);
}

ilvoint nox_color_equal(const NoxColor *colora, const NoxColor *colorb) {
  ilvo_return_val_if_fail(colora != NULL, FALSE);
  ilvo_return_val_if_fail(colorb != NULL, FALSE);
  return colora->red == colorb->red && colora->green == colorb->green &&
         colora->blue == colorb->blue;
}

// Finds records without adding a reference; an id not registered gives NULL.
NoxColormap *nox_colormap_lookup(Colormap xcolormap) {
  auto found = colormaps.find(xcolormap);
  return found == colormaps.end() ? nullptr : &found->second->colormap;
}

NoxColormap *noxx_colormap_get(Colormap xcolormap) {
  if (NoxColormap *known = nox_colormap_lookup(xcolormap)) return known;
  if (xcolormap == DefaultColormap(nox_display, nox_screen)) return nox_colormap_get_system();
  // A NULL visual and size 0 mark a map of other origin: allocation fails, changes are ignored and
  // the last unref leaves the X map alone. The record is registered, so the next call for this id
  // returns it.
  NoxColormapPrivate *p = new_record(xcolormap, nullptr, 0);
  p->private_val = TRUE;
  return &p->colormap;
}
