// The graphics-context cache: one NoxGC per depth, colour map, values and
// value mask, counted by the utility library's cache.
//
// A context has to be made for a drawable of its depth, so the first
// request for a depth creates a 1 x 1 pixmap of that depth that serves as
// the model for all its contexts; those pixmaps live as long as the
// program.  The hash covers only the masked values: depth and colour map
// are left to the equality test, so that the same colours on several
// colour maps land in one bucket and still make distinct contexts.
#include "ruxlib/core/ruxgccache.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

struct RuxGCKey {
  ilvoint depth;
  NoxColormap *colormap;
  NoxGCValues values;
  NoxGCValuesMask mask;
};

IlvoCache *gc_cache = nullptr;
IlvoMemChunk *key_chunk = nullptr;

// The per-depth model pixmaps.
std::unordered_map<ilvoint, NoxPixmap *> &drawables() {
  static auto *table = new std::unordered_map<ilvoint, NoxPixmap *>;
  return *table;
}

// Enumeration fields as the ints C callers stored in them.
template <typename Enum>
ilvouint as_uint(const Enum &field) {
  static_assert(sizeof(Enum) == sizeof(ilvouint));
  ilvouint value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

ilvouint pointer_bits(const void *pointer) {
  return ilvouint(reinterpret_cast<std::uintptr_t>(pointer));
}

ilvouint font_id(NoxFont *font) { return font ? ilvouint(nox_font_id(font)) : 0; }

NoxPixmap *drawable_for_depth(ilvoint depth) {
  auto found = drawables().find(depth);
  if (found != drawables().end()) return found->second;
  NoxPixmap *pixmap = nox_pixmap_new(NULL, 1, 1, depth);
  if (pixmap) drawables().emplace(depth, pixmap);
  return pixmap;
}

ilvopointer gc_new(ilvopointer key_pointer) {
  auto *key = static_cast<RuxGCKey *>(key_pointer);
  NoxPixmap *drawable = drawable_for_depth(key->depth);
  return drawable ? nox_gc_new_with_values(drawable, &key->values, key->mask) : nullptr;
}

void gc_destroy(ilvopointer gc) {
  if (gc) nox_gc_destroy(static_cast<NoxGC *>(gc));
}

ilvopointer key_dup(ilvopointer key) {
  if (!key_chunk)
    key_chunk = ilvo_mem_chunk_new("key mem chunk", sizeof(RuxGCKey), sizeof(RuxGCKey) * 1024,
                                   ILVO_ALLOC_AND_FREE);
  auto *copy = ilvo_chunk_new(RuxGCKey, key_chunk);
  *copy = *static_cast<RuxGCKey *>(key);
  return copy;
}

void key_destroy(ilvopointer key) { ilvo_chunk_free(key, key_chunk); }

// One term per masked field, in bit order, summed with wrap-around.
ilvouint key_hash(ilvoconstpointer key_pointer) {
  const auto *key = static_cast<const RuxGCKey *>(key_pointer);
  const NoxGCValues &v = key->values;
  const ilvouint terms[] = {v.foreground.pixel,        v.background.pixel,
                            font_id(v.font),           as_uint(v.function),
                            as_uint(v.fill),           pointer_bits(v.tile),
                            pointer_bits(v.stipple),   pointer_bits(v.clip_mask),
                            as_uint(v.subwindow_mode), ilvouint(v.ts_x_origin),
                            ilvouint(v.ts_y_origin),   ilvouint(v.clip_x_origin),
                            ilvouint(v.clip_y_origin), ilvouint(v.graphics_exposures),
                            ilvouint(v.line_width),    as_uint(v.line_style),
                            as_uint(v.cap_style),      as_uint(v.join_style)};
  ilvouint hash = 0;
  for (size_t bit = 0; bit < sizeof terms / sizeof terms[0]; bit++)
    if (as_uint(key->mask) & (1u << bit)) hash += terms[bit];
  return hash;
}

ilvouint gc_hash(ilvoconstpointer gc) { return pointer_bits(gc); }

bool fonts_equal(NoxFont *a, NoxFont *b) { return a && b ? nox_font_equal(a, b) : a == b; }

// The masked fields, compared as the X server would see them: colours by
// pixel, fonts by X font.
bool values_equal(const NoxGCValues &a, const NoxGCValues &b, ilvouint mask) {
  auto masked = [mask](NoxGCValuesMask bit) { return (mask & ilvouint(bit)) != 0; };
  return (!masked(NOX_GC_FOREGROUND) || a.foreground.pixel == b.foreground.pixel) &&
         (!masked(NOX_GC_BACKGROUND) || a.background.pixel == b.background.pixel) &&
         (!masked(NOX_GC_FONT) || fonts_equal(a.font, b.font)) &&
         (!masked(NOX_GC_FUNCTION) || as_uint(a.function) == as_uint(b.function)) &&
         (!masked(NOX_GC_FILL) || as_uint(a.fill) == as_uint(b.fill)) &&
         (!masked(NOX_GC_TILE) || a.tile == b.tile) &&
         (!masked(NOX_GC_STIPPLE) || a.stipple == b.stipple) &&
         (!masked(NOX_GC_CLIP_MASK) || a.clip_mask == b.clip_mask) &&
         (!masked(NOX_GC_SUBWINDOW) || as_uint(a.subwindow_mode) == as_uint(b.subwindow_mode)) &&
         (!masked(NOX_GC_TS_X_ORIGIN) || a.ts_x_origin == b.ts_x_origin) &&
         (!masked(NOX_GC_TS_Y_ORIGIN) || a.ts_y_origin == b.ts_y_origin) &&
         (!masked(NOX_GC_CLIP_X_ORIGIN) || a.clip_x_origin == b.clip_x_origin) &&
         (!masked(NOX_GC_CLIP_Y_ORIGIN) || a.clip_y_origin == b.clip_y_origin) &&
         (!masked(NOX_GC_EXPOSURES) || a.graphics_exposures == b.graphics_exposures) &&
         (!masked(NOX_GC_LINE_WIDTH) || a.line_width == b.line_width) &&
         (!masked(NOX_GC_LINE_STYLE) || as_uint(a.line_style) == as_uint(b.line_style)) &&
         (!masked(NOX_GC_CAP_STYLE) || as_uint(a.cap_style) == as_uint(b.cap_style)) &&
         (!masked(NOX_GC_JOIN_STYLE) || as_uint(a.join_style) == as_uint(b.join_style));
}

ilvoboolean key_equal(ilvoconstpointer a_pointer, ilvoconstpointer b_pointer) {
  const auto *a = static_cast<const RuxGCKey *>(a_pointer);
  const auto *b = static_cast<const RuxGCKey *>(b_pointer);
  return as_uint(a->mask) == as_uint(b->mask) && a->depth == b->depth &&
         a->colormap == b->colormap && values_equal(a->values, b->values, as_uint(a->mask));
}

IlvoCache *cache() {
  if (!gc_cache)
    gc_cache =
        ilvo_cache_new(gc_new, gc_destroy, key_dup, key_destroy, key_hash, gc_hash, key_equal);
  return gc_cache;
}

}  // namespace

NoxGC *rux_gc_get(ilvoint depth, NoxColormap *colormap, NoxGCValues *values,
                  NoxGCValuesMask values_mask) {
  RuxGCKey key{depth, colormap, values ? *values : NoxGCValues{}, values_mask};
  return static_cast<NoxGC *>(ilvo_cache_insert(cache(), &key));
}

void rux_gc_release(NoxGC *gc) { ilvo_cache_remove(cache(), gc); }
