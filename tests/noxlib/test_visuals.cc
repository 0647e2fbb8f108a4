// Visuals on servers of depth 24, 16 and 8, compared with what xdpyinfo
// reports for the same server.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/xserver.h"

namespace {

// Holds the layer's visual queries against an independent reading of the same server, at three
// depths. The parent parses xdpyinfo's text into these records before the child starts the layer;
// check_against() then compares field by field, by visual id, and verifies the sort order through
// rank(). Each depth test adds what the text does not give directly: the lists of depths and
// types, the best visuals, and the shifts and precisions of the channel masks.
struct XdpyVisual {
  unsigned long id = 0;
  // The class name as printed, such as TrueColor; it is the key into class_names.
  std::string klass;
  int depth = 0;
  int colormap_size = 0;
  int bits_per_rgb = 0;
  unsigned long red = 0, green = 0, blue = 0;
};

struct XdpyInfo {
  // A visual id, not an index into visuals.
  unsigned long default_visual = 0;
  std::string byte_order;
  std::vector<XdpyVisual> visuals;
};

// Tries each pattern on each line. A "visual id" line opens a new record, and the lines after it
// fill the newest one. If the command cannot be run the result stays empty, which the size check
// in check_against() then reports.
XdpyInfo xdpyinfo(const std::string &display) {
  XdpyInfo info;
  FILE *pipe = popen(("xdpyinfo -display " + display).c_str(), "r");
  if (!pipe) return info;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::string s = line;
    unsigned long a, b, c;
    int n;
    // The %63s patterns leave one byte of this buffer for the terminator.
    char word[64];
    if (sscanf(line, " default visual id: %lx", &a) == 1) info.default_visual = a;
    if (sscanf(line, " image byte order: %63s", word) == 1) info.byte_order = word;
    // The "default visual id" line starts with another word, so it does not match here and opens
    // no record.
    if (sscanf(line, " visual id: %lx", &a) == 1) {
      info.visuals.emplace_back();
      info.visuals.back().id = a;
    }
    // The server and screen header comes before the first visual; there is no record for it to
    // fill, and back() on an empty vector is undefined.
    if (info.visuals.empty()) continue;
    XdpyVisual &v = info.visuals.back();
    if (sscanf(line, " class: %63s", word) == 1) v.klass = word;
    // The word after the number, as in "24 planes", is left unread by %d.
    if (sscanf(line, " depth: %d", &n) == 1) v.depth = n;
    if (sscanf(line, " available colormap entries: %d", &n) == 1) v.colormap_size = n;
    // xdpyinfo's "significant bits in color ...: N" line.
    if (strstr(line, "significant bits in color") &&
        sscanf(strchr(line, ':') ? strchr(line, ':') + 1 : "", "%d", &n) == 1)
      v.bits_per_rgb = n;
    // The three masks must match together. The line "0xff0000, 0xff00, 0xff" sets red, green and
    // blue in that order, and %lx accepts the 0x prefix.
    if (sscanf(line, " red, green, blue masks: %lx, %lx, %lx", &a, &b, &c) == 3) {
      v.red = a;
      v.green = b;
      v.blue = c;
    }
  }
  pclose(pipe);
  return info;
}

// Looked up with at(), which throws on a class name missing here, so an unexpected spelling fails
// the test rather than passing as some default.
const std::map<std::string, NoxVisualType> class_names = {
    {"StaticGray", NOX_VISUAL_STATIC_GRAY},   {"GrayScale", NOX_VISUAL_GRAYSCALE},
    {"StaticColor", NOX_VISUAL_STATIC_COLOR}, {"PseudoColor", NOX_VISUAL_PSEUDO_COLOR},
    {"TrueColor", NOX_VISUAL_TRUE_COLOR},     {"DirectColor", NOX_VISUAL_DIRECT_COLOR},
};

// The rank the sort orders by: depth first, then at depth 8 pseudo colour
// above all, else the higher class.
int rank(const NoxVisual *v) {
  // Depth times 8 leaves room for the type below it as long as type values stay under 8. Pseudo
  // colour at depth 8 gets 64 + 6 = 70; at depth 16 the smallest rank is already 128.
  int type_rank = (v->depth == 8 && v->type == NOX_VISUAL_PSEUDO_COLOR) ? 6 : int(v->type);
  return v->depth * 8 + type_rank;
}

std::vector<NoxVisual *> listed_visuals() {
  std::vector<NoxVisual *> out;
  IlvoList *list = nox_list_visuals();
  for (IlvoList *l = list; l; l = l->next) out.push_back(static_cast<NoxVisual *>(l->data));
  // Frees the list's links; the visual records stay with the layer, and callers go on using the
  // copied pointers.
  ilvo_list_free(list);
  return out;
}

// Everything the layer says about the visuals agrees with xdpyinfo.
void check_against(const XdpyInfo &expected) {
  // A fatal assertion in this helper returns from the helper alone; the calling test body goes on.
  std::vector<NoxVisual *> visuals = listed_visuals();
  // Equal counts, together with finding each expected id below, show that the layer neither drops
  // nor invents visuals.
  ASSERT_EQ(visuals.size(), expected.visuals.size());
  for (const XdpyVisual &x : expected.visuals) {
    NoxVisual *v = noxx_visual_get(x.id);
    ASSERT_NE(v, nullptr) << std::hex << x.id;
    // The X visual must lead back to the very same record, not to an equal copy.
    EXPECT_EQ(nox_visual_lookup(v->xvisual), v);
    EXPECT_EQ(v->type, class_names.at(x.klass)) << std::hex << x.id;
    EXPECT_EQ(v->depth, x.depth);
    EXPECT_EQ(v->colormap_size, x.colormap_size);
    EXPECT_EQ(v->bits_per_rgb, x.bits_per_rgb);
    EXPECT_EQ(v->byte_order, expected.byte_order == "MSBFirst" ? NOX_MSB_FIRST : NOX_LSB_FIRST);
    // Channel masks have meaning for true and direct colour. For the other classes the layer must
    // report zero, whatever xdpyinfo prints.
    bool masked = v->type == NOX_VISUAL_TRUE_COLOR || v->type == NOX_VISUAL_DIRECT_COLOR;
    EXPECT_EQ(v->red_mask, masked ? x.red : 0);
    EXPECT_EQ(v->green_mask, masked ? x.green : 0);
    EXPECT_EQ(v->blue_mask, masked ? x.blue : 0);
    if (!masked) {
      EXPECT_EQ(v->red_shift + v->red_prec + v->green_shift + v->green_prec + v->blue_shift +
                    v->blue_prec,
                0);
    }
  }
  // Compares neighbours, so it starts at 1. Equal ranks are allowed, since a server may offer
  // several visuals of one depth and class.
  for (size_t i = 1; i < visuals.size(); i++)
    EXPECT_GE(rank(visuals[i - 1]), rank(visuals[i])) << "at " << i;
  EXPECT_EQ(nox_visual_get_best(), visuals.front());
  ASSERT_NE(nox_visual_get_system(), nullptr);
  EXPECT_EQ(nox_visual_get_system()->xvisual->visualid, expected.default_visual);
}

// Copies the layer's array so that a test can compare length and order at once; the array is not
// freed here.
std::vector<int> depths() {
  ilvoint *values = nullptr, count = 0;
  nox_query_depths(&values, &count);
  return std::vector<int>(values, values + count);
}

std::vector<NoxVisualType> types() {
  NoxVisualType *values = nullptr;
  ilvoint count = 0;
  nox_query_visual_types(&values, &count);
  return std::vector<NoxVisualType>(values, values + count);
}

// Lists are in red, green, blue order. The shift counts the zero bits below a mask and the
// precision its width: 0xff0000 gives 16 and 8.
void expect_masks(const NoxVisual *v, std::vector<int> shifts, std::vector<int> precs) {
  EXPECT_EQ((std::vector<int>{v->red_shift, v->green_shift, v->blue_shift}), shifts);
  EXPECT_EQ((std::vector<int>{v->red_prec, v->green_prec, v->blue_prec}), precs);
}

TEST(Visuals, Depth24) {
  ruxtest::XServer server(24);
  ASSERT_TRUE(server.running());
  XdpyInfo expected = xdpyinfo(server.display());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    check_against(expected);
    EXPECT_EQ(depths(), (std::vector<int>{32, 24}));
    EXPECT_EQ(types(),
              (std::vector<NoxVisualType>{NOX_VISUAL_DIRECT_COLOR, NOX_VISUAL_TRUE_COLOR}));
    // Best depth and best type are answered separately and need not belong to one visual: the best
    // direct-colour visual below has depth 24, not 32.
    EXPECT_EQ(nox_visual_get_best_depth(), 32);
    EXPECT_EQ(nox_visual_get_best_type(), NOX_VISUAL_DIRECT_COLOR);

    NoxVisual *system = nox_visual_get_system();
    EXPECT_EQ(system->type, NOX_VISUAL_TRUE_COLOR);
    expect_masks(system, {16, 8, 0}, {8, 8, 8});

    NoxVisual *direct = nox_visual_get_best_with_both(24, NOX_VISUAL_DIRECT_COLOR);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(nox_visual_get_best_with_depth(24), direct) << "direct before true colour";
    EXPECT_EQ(nox_visual_get_best_with_type(NOX_VISUAL_DIRECT_COLOR), direct);
    // A request without an exact match gives null, not the nearest visual. The last of these three
    // fails on the pair: true colour exists here, but not at depth 8.
    EXPECT_EQ(nox_visual_get_best_with_depth(12), nullptr);
    EXPECT_EQ(nox_visual_get_best_with_type(NOX_VISUAL_PSEUDO_COLOR), nullptr);
    EXPECT_EQ(nox_visual_get_best_with_both(8, NOX_VISUAL_TRUE_COLOR), nullptr);
    EXPECT_EQ(nox_visual_ref(system), system);
    nox_visual_unref(system);
  });
}

TEST(Visuals, Depth16) {
  ruxtest::XServer server(16);
  ASSERT_TRUE(server.running());
  XdpyInfo expected = xdpyinfo(server.display());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    check_against(expected);
    EXPECT_EQ(depths(), (std::vector<int>{32, 16}));
    NoxVisual *system = nox_visual_get_system();
    EXPECT_EQ(system->depth, 16);
    // Sixteen bits split 5-6-5: blue fills bits 0 to 4, green 5 to 10 and red 11 to 15.
    expect_masks(system, {11, 5, 0}, {5, 6, 5});
  });
}

// The 8-bit server offers every visual class.
TEST(Visuals, Depth8) {
  ruxtest::XServer server(8);
  ASSERT_TRUE(server.running());
  XdpyInfo expected = xdpyinfo(server.display());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    check_against(expected);
    EXPECT_EQ(depths(), (std::vector<int>{8}));
    EXPECT_EQ(types(), (std::vector<NoxVisualType>{
                           NOX_VISUAL_DIRECT_COLOR, NOX_VISUAL_TRUE_COLOR,
                           NOX_VISUAL_PSEUDO_COLOR, NOX_VISUAL_STATIC_COLOR,
                           NOX_VISUAL_GRAYSCALE, NOX_VISUAL_STATIC_GRAY}));
    std::vector<NoxVisualType> order;
    for (NoxVisual *v : listed_visuals()) order.push_back(v->type);
    // With a single depth the class alone decides. Pseudo colour comes first here, yet third in
    // the type list above, because the depth 8 exception belongs to the sorting of visuals and not
    // to that list.
    EXPECT_EQ(order, (std::vector<NoxVisualType>{
                         NOX_VISUAL_PSEUDO_COLOR, NOX_VISUAL_DIRECT_COLOR,
                         NOX_VISUAL_TRUE_COLOR, NOX_VISUAL_STATIC_COLOR,
                         NOX_VISUAL_GRAYSCALE, NOX_VISUAL_STATIC_GRAY}));
    EXPECT_EQ(nox_visual_get_system()->type, NOX_VISUAL_PSEUDO_COLOR);
    // Follows the type list, so it is direct colour although the best visual on this server is
    // pseudo colour.
    EXPECT_EQ(nox_visual_get_best_type(), NOX_VISUAL_DIRECT_COLOR);
    NoxVisual *true_color = nox_visual_get_best_with_type(NOX_VISUAL_TRUE_COLOR);
    ASSERT_NE(true_color, nullptr);
    // Red sits in the lowest bits here: masks 0x07, 0x38 and 0xc0 give shifts 0, 3 and 6, and the
    // widths 3 + 3 + 2 fill the 8 bits.
    expect_masks(true_color, {0, 3, 6}, {3, 3, 2});

    // An id that no listed visual has: both lookups must answer null rather than fall back to the
    // system visual.
    Visual unknown{};
    unknown.visualid = 0x7fffffff;
    EXPECT_EQ(nox_visual_lookup(&unknown), nullptr);
    EXPECT_EQ(noxx_visual_get(0x7fffffff), nullptr);
  });
}

}  // namespace
