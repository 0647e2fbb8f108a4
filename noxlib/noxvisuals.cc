// The visuals of the default screen, described once at start-up and sorted
// from best to worst: deeper visuals first; among 8-bit visuals pseudo
// colour first, because its cells can be allocated freely; otherwise the
// higher visual class first (direct, true, static colour, grey scale,
// static grey).
#include <X11/Xutil.h>

#include <span>
#include <unordered_map>
#include <vector>

#include "noxlib/noxinternal.h"

namespace {

// Reads the default screen's X visuals into one sorted vector; the lookups by depth and type scan
// it from the front, so their first match is also the best one. nox_visual_init must run once,
// after the display and screen are set. It sorts before it takes any address, because the system
// visual, the id map and the pointers given to callers all refer to the vector's elements.
std::vector<NoxVisual> visuals;  // sorted; never grows after start-up
NoxVisual *system_visual = nullptr;
std::vector<ilvoint> available_depths;
std::vector<NoxVisualType> available_types;
std::unordered_map<VisualID, NoxVisual *> visual_by_id;

// A visual whose depth is not listed here, such as 30, is still kept and can be looked up, but its
// depth is not reported by nox_query_depths.
constexpr ilvoint depths_best_first[] = {32, 24, 16, 15, 8, 4, 1};
constexpr NoxVisualType types_best_first[] = {
    NOX_VISUAL_DIRECT_COLOR, NOX_VISUAL_TRUE_COLOR, NOX_VISUAL_PSEUDO_COLOR,
    NOX_VISUAL_STATIC_COLOR, NOX_VISUAL_GRAYSCALE,  NOX_VISUAL_STATIC_GRAY};

// The position of the mask's lowest bit and the run of bits from there.
void decompose_mask(ilvouint32 mask, ilvoint *shift, ilvoint *prec) {
  *shift = 0;
  *prec = 0;
  // Without this return the loop below would never end, since a zero mask has no lowest set bit to
  // reach.
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++*shift;
  }
  // For the mask 0xf800 the first loop has shifted 11 times and left 0x1f, so this one counts a
  // precision of 5.
  while (mask & 1) {
    mask >>= 1;
    ++*prec;
  }
}

NoxVisual describe(const XVisualInfo &info, NoxByteOrder byte_order) {
  NoxVisual v{};
  v.type = NoxVisualType(info.c_class);
  v.depth = info.depth;
  v.byte_order = byte_order;
  v.colormap_size = info.colormap_size;
  v.bits_per_rgb = info.bits_per_rgb;
  v.xvisual = info.visual;
  if (v.type == NOX_VISUAL_TRUE_COLOR || v.type == NOX_VISUAL_DIRECT_COLOR) {
    v.red_mask = ilvouint32(info.red_mask);
    v.green_mask = ilvouint32(info.green_mask);
    v.blue_mask = ilvouint32(info.blue_mask);
    decompose_mask(v.red_mask, &v.red_shift, &v.red_prec);
    decompose_mask(v.green_mask, &v.green_shift, &v.green_prec);
    decompose_mask(v.blue_mask, &v.blue_shift, &v.blue_prec);
  }
  return v;
}

bool better(const NoxVisual &candidate, const NoxVisual &current) {
  if (candidate.depth != current.depth) return candidate.depth > current.depth;
  // At depth 8 a pseudo-colour candidate wins even over a direct-colour one, and no other class
  // can displace a pseudo-colour visual.
  if (candidate.depth == 8)
    return candidate.type == NOX_VISUAL_PSEUDO_COLOR ||
           (current.type != NOX_VISUAL_PSEUDO_COLOR && candidate.type > current.type);
  return candidate.type > current.type;
}

// "better" is no strict order (two 8-bit pseudo-colour visuals are each
// better than the other), so the library sorts cannot take it: this
// exchange sort settles every position against all later ones in turn.
void sort_best_first(std::vector<NoxVisual> &v) {
  for (size_t i = 0; i < v.size(); i++)
    for (size_t j = i + 1; j < v.size(); j++)
      if (better(v[j], v[i])) std::swap(v[i], v[j]);
}

// Takes a pointer to a member, so one scan serves both depth and type.
template <typename T, typename Field>
NoxVisual *first_where(Field field, T value) {
  for (NoxVisual &v : visuals)
    if (v.*field == value) return &v;
  return nullptr;
}

}  // namespace

void nox_visual_init() {
  XVisualInfo request{};
  request.screen = nox_screen;
  int count = 0;
  XVisualInfo *infos = XGetVisualInfo(nox_display, VisualScreenMask, &request, &count);
  NoxByteOrder byte_order = ImageByteOrder(nox_display) ? NOX_MSB_FIRST : NOX_LSB_FIRST;
  for (const XVisualInfo &info : std::span(infos, infos ? size_t(count) : 0))
    if (info.depth > 0) visuals.push_back(describe(info, byte_order));
  XFree(infos);
  sort_best_first(visuals);

  VisualID root_id = XVisualIDFromVisual(DefaultVisual(nox_display, nox_screen));
  for (NoxVisual &v : visuals) {
    if (v.xvisual->visualid == root_id) system_visual = &v;
    // emplace keeps an existing entry, so for an id listed twice the better-sorted record stays in
    // the map.
    visual_by_id.emplace(v.xvisual->visualid, &v);
  }
  for (ilvoint depth : depths_best_first)
    if (first_where(&NoxVisual::depth, depth)) available_depths.push_back(depth);
  if (available_depths.empty()) ilvo_error("unable to find a usable depth");
  for (NoxVisualType type : types_best_first)
    if (first_where(&NoxVisual::type, type)) available_types.push_back(type);
}

NoxVisual *nox_visual_ref(NoxVisual *visual) { return visual; }

void nox_visual_unref(NoxVisual *) {}

NoxVisual *nox_visual_get_system(void) { return system_visual; }

NoxVisual *nox_visual_get_best(void) { return visuals.empty() ? nullptr : &visuals.front(); }

ilvoint nox_visual_get_best_depth(void) {
  return available_depths.empty() ? 0 : available_depths.front();
}

// The fallback is itself a real class, so the answer alone does not tell an empty list from a
// screen whose best class is static grey.
NoxVisualType nox_visual_get_best_type(void) {
  return available_types.empty() ? NOX_VISUAL_STATIC_GRAY : available_types.front();
}

NoxVisual *nox_visual_get_best_with_depth(ilvoint depth) {
  return first_where(&NoxVisual::depth, depth);
}

NoxVisual *nox_visual_get_best_with_type(NoxVisualType visual_type) {
  return first_where(&NoxVisual::type, visual_type);
}

NoxVisual *nox_visual_get_best_with_both(ilvoint depth, NoxVisualType visual_type) {
  for (NoxVisual &v : visuals)
    if (v.depth == depth && v.type == visual_type) return &v;
  return nullptr;
}

// The array is the vector's own storage: the caller must not free or change it.
void nox_query_depths(ilvoint **depths, ilvoint *count) {
  *depths = available_depths.data();
  *count = ilvoint(available_depths.size());
}

void nox_query_visual_types(NoxVisualType **visual_types, ilvoint *count) {
  *visual_types = available_types.data();
  *count = ilvoint(available_types.size());
}

IlvoList *nox_list_visuals(void) {
  IlvoList *list = nullptr;
  // Prepending is cheap but reverses the order, so the walk from worst to best leaves the best
  // visual at the head.
  for (auto v = visuals.rbegin(); v != visuals.rend(); ++v) list = ilvo_list_prepend(list, &*v);
  return list;
}

NoxVisual *nox_visual_lookup(Visual *xvisual) {
  if (!xvisual) return nullptr;
  auto found = visual_by_id.find(XVisualIDFromVisual(xvisual));
  return found == visual_by_id.end() ? nullptr : found->second;
}

NoxVisual *noxx_visual_get(VisualID xvisualid) {
  for (NoxVisual &v : visuals)
    if (v.xvisual->visualid == xvisualid) return &v;
  return nullptr;
}
