// Records and calls that the windowing layer's sources share among
// themselves.  Not installed; C++ only.
#pragma once

#include <ctime>
#include <unordered_map>

#include <X11/Xutil.h>

#include "noxlib/nox.h"

// Start-up of the facilities, in the order nox_init_check runs them.
void nox_visual_init();

// Colours by their components, as the colour hash of a map compares them.
struct NoxColorHashByValue {
  size_t operator()(const NoxColor &color) const { return nox_color_hash(&color); }
};
struct NoxColorEqualByValue {
  bool operator()(const NoxColor &a, const NoxColor &b) const { return nox_color_equal(&a, &b); }
};
// From a colour to the cell that holds it for this client.
using NoxColorCells =
    std::unordered_map<NoxColor, ilvoulong, NoxColorHashByValue, NoxColorEqualByValue>;

enum { NOX_COLOR_WRITEABLE = 1 };

// What this client holds of one cell of a grey-scale or pseudo-colour map.
struct NoxColorInfo {
  ilvouint flags;
  ilvouint ref_count;
};

struct NoxColormapPrivate {
  NoxColormap colormap;
  Colormap xcolormap;
  Display *xdisplay;
  NoxVisual *visual;  // NULL for X colour maps of other origin
  // TRUE when every cell belongs to this client.
  ilvoboolean private_val;
  // The per-cell records: only grey-scale and pseudo-colour maps have them.
  NoxColorCells *hash;
  NoxColorInfo *info;
  std::time_t last_sync_time;
  ilvoint ref_count;
};

struct NoxRegionPrivate {
  NoxRegion region;
  Region xregion;
};
