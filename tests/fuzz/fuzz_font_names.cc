// The font catalogue under libFuzzer: each input line is a font name as a
// server might list it.  The catalogue is built from the lines, its
// invariants are checked (families in order, every style's size runs
// ascending and inside the shared arrays), and a name is built for every
// style from the catalogue's values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ruxlib/widgets/dialogs/ruxfontselprivate.h"

using namespace rux_font_catalogue;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_run(const std::vector<ilvouint16> &sizes, ilvoint32 first, ilvouint16 count) {
  check(first >= 0 && size_t(first) + count <= sizes.size());
  for (ilvouint16 i = 1; i < count; i++) check(sizes[size_t(first) + i - 1] < sizes[size_t(first) + i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; i++) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back() += char(data[i]);
  }
  std::vector<const char *> names;
  for (const std::string &line : lines) {
    names.push_back(line.c_str());
    char buffer[FIELD_MAX];
    for (int field = -1; field <= RUX_NUM_FONT_FIELDS; field++)
      if (const char *text = font_name_field(line.c_str(), field, buffer))
        check(std::strlen(text) < FIELD_MAX);
  }
  FontCatalogue catalogue;
  font_catalogue_build(catalogue, names.data(), int(names.size()));

  for (int f = 0; f < catalogue.family_count(); f++) {
    const FontFamilyEntry &family = catalogue.families[size_t(f)];
    check(family.foundry < catalogue.values[FOUNDRY].size());
    if (f > 0) {
      const FontFamilyEntry &before = catalogue.families[size_t(f) - 1];
      int order = std::strcmp(before.family, family.family);
      if (order == 0)
        order = std::strcmp(catalogue.values[FOUNDRY][before.foundry],
                            catalogue.values[FOUNDRY][family.foundry]);
      check(order < 0);
    }
    check(font_catalogue_find_family(catalogue, family.family, family.foundry) == f);
    for (int s = 0; s < family.style_count; s++) {
      const FontStyleEntry &style = catalogue.styles[size_t(family.first_style + s)];
      for (int p = 0; p < RUX_NUM_STYLE_PROPERTIES; p++)
        check(style.properties[p] < catalogue.values[p].size());
      check_run(catalogue.pixel_sizes, style.first_pixel_size, style.pixel_size_count);
      check_run(catalogue.point_sizes, style.first_point_size, style.point_size_count);
      auto value = [&](int p) { return catalogue.values[p][style.properties[p]]; };
      char *name = font_name_build(140, RUX_FONT_METRIC_POINTS,
                                   catalogue.values[FOUNDRY][family.foundry], family.family,
                                   value(WEIGHT), value(SLANT), value(SET_WIDTH), value(SPACING),
                                   value(CHARSET));
      check(name != nullptr);
      ilvo_free(name);
    }
  }
  return 0;
}
