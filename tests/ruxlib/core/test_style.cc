// Styles: the defaults of a new style, copies, realisation with shaded
// colours and shared graphics contexts, attachment per colour map and
// depth with the family of copies, destruction, backgrounds on windows and
// pixmaps, the checks of the public functions and the boxed type.
#include <gtest/gtest.h>

#include "style_scene.h"

RUX_TEST_X_SERVER();

using namespace styletest;

namespace {

constexpr RuxStateType NORMAL = RUX_STATE_NORMAL;
constexpr RuxStateType SELECTED = RUX_STATE_SELECTED;
constexpr RuxStateType INSENSITIVE = RUX_STATE_INSENSITIVE;

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb &) const = default;
};
Rgb rgb_of(const NoxColor &c) { return {c.red, c.green, c.blue}; }
std::ostream &operator<<(std::ostream &out, const Rgb &c) {
  return out << "(" << c.red << " " << c.green << " " << c.blue << ")";
}

int font_refs(NoxFont *font) { return nox_font_private(font)->ref_count; }

// A window of the given depth with a colour map of its own, or of the
// default visual and colour map for depth 0.
NoxWindow *window_of_depth(int depth, NoxColormap **colormap_out) {
  NoxWindowAttr attributes{};
  attributes.width = 16;
  attributes.height = 16;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_CHILD;
  if (depth == 0) return nox_window_new(NULL, &attributes, 0);
  attributes.visual = nox_visual_get_best_with_depth(depth);
  attributes.colormap = *colormap_out = nox_colormap_new(attributes.visual, FALSE);
  return nox_window_new(NULL, &attributes, NOX_WA_VISUAL | NOX_WA_COLORMAP);
}

TEST(Style, NewStyleDefaults) {
  with_layer([] {
    RuxStyle *style = rux_style_new();
    const Rgb fg[5] = {
        {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {65535, 65535, 65535}, {30000, 30000, 30000}};
    const Rgb bg[5] = {{0xd6d6, 0xd6d6, 0xd6d6}, {50000, 50000, 50000}, {60000, 60000, 60000},
                       {0, 0, 40000}, {0xd6d6, 0xd6d6, 0xd6d6}};
    const Rgb white = {65535, 65535, 65535};
    for (int s = 0; s < 5; s++) {
      SCOPED_TRACE(s);
      EXPECT_EQ(rgb_of(style->fg[s]), fg[s]);
      EXPECT_EQ(rgb_of(style->bg[s]), bg[s]);
      EXPECT_EQ(rgb_of(style->text[s]), s == INSENSITIVE ? bg[s] : fg[s]);
      EXPECT_EQ(rgb_of(style->base[s]), s == INSENSITIVE ? bg[s] : white);
      EXPECT_EQ(style->bg_pixmap[s], nullptr);
      EXPECT_EQ(style->fg_gc[s], nullptr);
      EXPECT_EQ(style->base_gc[s], nullptr);
    }
    EXPECT_EQ(rgb_of(style->black), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb_of(style->white), white);
    EXPECT_EQ(style->black_gc, nullptr);
    EXPECT_EQ(style->ref_count, 1);
    EXPECT_EQ(style->attach_count, 0);
    EXPECT_EQ(style->depth, -1);
    EXPECT_EQ(style->colormap, nullptr);
    EXPECT_EQ(style->engine, nullptr);
    EXPECT_EQ(style->rc_style, nullptr);
    EXPECT_EQ(style->styles, nullptr);
    ASSERT_NE(style->klass, nullptr);
    EXPECT_EQ(style->klass->xthickness, 2);
    EXPECT_EQ(style->klass->ythickness, 2);

    // One font for all styles: the module's reference and one per style.
    RuxStyle *other = rux_style_new();
    EXPECT_EQ(other->font, style->font);
    EXPECT_EQ(other->klass, style->klass);
    EXPECT_EQ(font_refs(style->font), 3);
    rux_style_unref(other);
    rux_style_unref(style);
  });
}

TEST(Style, CopyTakesColoursPixmapsAndFontButNotShades) {
  with_layer([] {
    Scene scene;
    RuxStyle *source = scene.style();
    NoxFont *fixed = nox_font_load("fixed");
    ASSERT_NE(fixed, nullptr);
    NoxFont *default_font = source->font;
    source->font = fixed;
    source->bg_pixmap[SELECTED] = RUX_PARENT_RELATIVE_BG;
    int default_refs = font_refs(default_font);

    RuxStyle *copy = rux_style_copy(source);
    for (int s = 0; s < 5; s++) {
      SCOPED_TRACE(s);
      EXPECT_EQ(rgb_of(copy->fg[s]), rgb_of(source->fg[s]));
      EXPECT_EQ(rgb_of(copy->bg[s]), rgb_of(source->bg[s]));
      EXPECT_EQ(rgb_of(copy->text[s]), rgb_of(source->text[s]));
      EXPECT_EQ(rgb_of(copy->base[s]), rgb_of(source->base[s]));
      EXPECT_EQ(copy->bg_pixmap[s], source->bg_pixmap[s]);
      EXPECT_EQ(rgb_of(copy->light[s]), (Rgb{0, 0, 0}));
      EXPECT_EQ(copy->bg_gc[s], nullptr);
    }
    EXPECT_EQ(copy->font, fixed);
    EXPECT_EQ(font_refs(fixed), 2);
    EXPECT_EQ(font_refs(default_font), default_refs);
    EXPECT_EQ(copy->depth, -1);
    EXPECT_EQ(copy->styles, nullptr);
    EXPECT_EQ(copy->ref_count, 1);

    rux_style_unref(copy);
    EXPECT_EQ(font_refs(fixed), 1);
    source->font = default_font;
    source->bg_pixmap[SELECTED] = NULL;
    nox_font_unref(fixed);
  });
}

// Light is the background with lightness and saturation times 1.3, dark
// times 0.7, both clamped; mid lies halfway.  A grey stays grey; a
// saturated colour keeps its hue.
TEST(Style, RealisationShadesTheBackgrounds) {
  with_layer([] {
    NoxWindow *window = drawtest::new_window(16, 16);
    RuxStyle *style = rux_style_new();
    RuxStyle *attached = rux_style_attach(style, window);
    ASSERT_EQ(attached, style);

    const int grey = 0xd6d6, dark = int(grey * 0.7), mid = (65535 + dark) >> 1;
    EXPECT_EQ(dark, 38498);
    EXPECT_EQ(rgb_of(style->light[NORMAL]), (Rgb{65535, 65535, 65535}));
    EXPECT_EQ(rgb_of(style->dark[NORMAL]), (Rgb{dark, dark, dark}));
    EXPECT_EQ(rgb_of(style->mid[NORMAL]), (Rgb{mid, mid, mid}));

    // Blue 40000 at full saturation: lightness 0.305 becomes 0.397
    // (light, saturation held at 1) and 0.214 with saturation 0.7 (dark).
    const NoxColor &light_blue = style->light[SELECTED], &dark_blue = style->dark[SELECTED];
    EXPECT_EQ(light_blue.red, 0);
    EXPECT_EQ(light_blue.green, 0);
    EXPECT_NEAR(light_blue.blue, 52000, 1);
    EXPECT_NEAR(dark_blue.red, 4200, 1);
    EXPECT_NEAR(dark_blue.green, 4200, 1);
    EXPECT_NEAR(dark_blue.blue, 23800, 1);

    // Allocated on the 24-bit true-colour map, and each context draws in
    // its colour.
    EXPECT_EQ(style->bg[NORMAL].pixel, 0xd6d6d6u);
    EXPECT_EQ(style->black.pixel, 0u);
    EXPECT_EQ(style->white.pixel, 0xffffffu);
    EXPECT_EQ(style->depth, 24);
    EXPECT_EQ(style->colormap, nox_window_get_colormap(window));
    NoxGCValues values;
    for (int s = 0; s < 5; s++) {
      nox_gc_get_values(style->dark_gc[s], &values);
      EXPECT_EQ(values.foreground.pixel, style->dark[s].pixel) << s;
      nox_gc_get_values(style->text_gc[s], &values);
      EXPECT_EQ(values.foreground.pixel, style->text[s].pixel) << s;
      EXPECT_EQ(nox_font_id(values.font), nox_font_id(style->font)) << s;
    }
    rux_style_detach(attached);
    rux_style_unref(style);
    nox_window_destroy(window);
  });
}

// Equal colours give equal contexts, within a style and across styles.
TEST(Style, EqualColoursShareContexts) {
  with_layer([] {
    NoxWindow *window = drawtest::new_window(16, 16);
    RuxStyle *a = rux_style_attach(rux_style_new(), window);
    RuxStyle *b = rux_style_attach(rux_style_new(), window);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->bg_gc[NORMAL], a->bg_gc[INSENSITIVE]);
    EXPECT_EQ(a->base_gc[NORMAL], a->white_gc);
    EXPECT_EQ(a->text_gc[SELECTED], a->fg_gc[SELECTED]);
    EXPECT_NE(a->bg_gc[NORMAL], a->bg_gc[SELECTED]);
    for (int s = 0; s < 5; s++) {
      EXPECT_EQ(a->light_gc[s], b->light_gc[s]) << s;
      EXPECT_EQ(a->mid_gc[s], b->mid_gc[s]) << s;
    }
    EXPECT_EQ(a->black_gc, b->black_gc);
    for (RuxStyle *style : {a, b}) {
      rux_style_detach(style);
      EXPECT_EQ(style->fg_gc[NORMAL], nullptr);
      EXPECT_EQ(style->black_gc, nullptr);
      rux_style_unref(style);
    }
    nox_window_destroy(window);
  });
}

// A style whose font is a font set still gets core-font contexts: those
// of the shared default font.
TEST(Style, FontSetStylesUseTheDefaultFontInContexts) {
  with_layer([] {
    NoxFont *fontset = nox_fontset_load("fixed");
    ASSERT_NE(fontset, nullptr);
    ASSERT_EQ(fontset->type, NOX_FONT_FONTSET);
    NoxWindow *window = drawtest::new_window(16, 16);
    RuxStyle *style = rux_style_new();
    NoxFont *default_font = style->font;
    style->font = fontset;
    RuxStyle *attached = rux_style_attach(style, window);
    NoxGCValues values;
    nox_gc_get_values(attached->fg_gc[NORMAL], &values);
    EXPECT_EQ(nox_font_id(values.font), nox_font_id(default_font));
    rux_style_detach(attached);
    style->font = default_font;
    rux_style_unref(style);
    nox_font_unref(fontset);
    nox_window_destroy(window);
  });
}

TEST(Style, AttachSharesAndCopiesPerColourMapAndDepth) {
  with_layer([] {
    NoxColormap *deep_colormap = nullptr;
    NoxWindow *plain1 = window_of_depth(0, nullptr);
    NoxWindow *plain2 = window_of_depth(0, nullptr);
    NoxWindow *deep = window_of_depth(32, &deep_colormap);
    ASSERT_NE(deep, nullptr);
    RuxStyle *style = rux_style_new();

    // The same colour map and depth: the same record, one reference for
    // all its attachments.
    EXPECT_EQ(rux_style_attach(style, plain1), style);
    EXPECT_EQ(rux_style_attach(style, plain2), style);
    EXPECT_EQ(style->attach_count, 2);
    EXPECT_EQ(style->ref_count, 2);

    // Another depth: a copy in the same family.
    RuxStyle *copy = rux_style_attach(style, deep);
    ASSERT_NE(copy, style);
    EXPECT_EQ(copy->depth, 32);
    EXPECT_EQ(copy->colormap, deep_colormap);
    EXPECT_EQ(copy->styles, style->styles);
    EXPECT_EQ(ilvo_slist_length(style->styles), 2u);
    EXPECT_EQ(copy->ref_count, 2);
    EXPECT_EQ(copy->attach_count, 1);
    nox_flush();

    rux_style_detach(style);
    rux_style_detach(style);
    rux_style_detach(copy);
    EXPECT_EQ(style->ref_count, 1);
    EXPECT_EQ(copy->ref_count, 1);

    // With every member unattached, the first one is realised anew for
    // whatever window comes.
    EXPECT_EQ(rux_style_attach(style, deep), style);
    EXPECT_EQ(style->depth, 32);
    EXPECT_EQ(style->colormap, deep_colormap);
    // The deep member is taken, so the plain window gets the other one.
    EXPECT_EQ(rux_style_attach(style, plain1), copy);
    EXPECT_EQ(copy->depth, 24);
    nox_flush();

    rux_style_detach(style);
    rux_style_detach(copy);
    rux_style_unref(copy);
    rux_style_unref(style);
    for (NoxWindow *window : {plain1, plain2, deep}) nox_window_destroy(window);
    nox_colormap_unref(deep_colormap);
  });
}

// The first member of a family may go before the others: they keep the
// rest of the list.
TEST(Style, DestroyingAFamilyInAnyOrder) {
  with_layer([] {
    NoxColormap *other_colormap = nullptr;
    NoxWindow *plain = window_of_depth(0, nullptr);
    NoxWindow *other = window_of_depth(24, &other_colormap);
    for (bool first_goes_first : {true, false}) {
      SCOPED_TRACE(first_goes_first);
      RuxStyle *first = rux_style_new();
      rux_style_attach(first, plain);
      RuxStyle *second = rux_style_attach(first, other);
      ASSERT_NE(second, first);
      rux_style_detach(first);
      rux_style_detach(second);
      RuxStyle *gone = first_goes_first ? first : second;
      RuxStyle *kept = first_goes_first ? second : first;
      rux_style_unref(gone);
      ASSERT_NE(kept->styles, nullptr);
      EXPECT_EQ(kept->styles->data, kept);
      EXPECT_EQ(kept->styles->next, nullptr);
      rux_style_unref(kept);
    }
    nox_window_destroy(plain);
    nox_window_destroy(other);
    nox_colormap_unref(other_colormap);
  });
}

TEST(Style, AnAttachedStyleIsNotDestroyed) {
  with_layer([] {
    NoxWindow *window = drawtest::new_window(16, 16);
    RuxStyle *style = rux_style_attach(rux_style_new(), window);
    ruxtest::LogCapture log;
    rux_style_unref(style);
    rux_style_unref(style);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "(rux_style_destroy): assertion `style->attach_count == 0' failed"))
        << log.dump();
    EXPECT_EQ(style->attach_count, 1);
    EXPECT_EQ(style->ref_count, 0);
    // The record is still whole: given its reference back, the last
    // detachment frees it.
    style->ref_count = 1;
    rux_style_detach(style);
    nox_window_destroy(window);
  });
}

TEST(Style, PublicFunctionsCheckTheirArguments) {
  with_layer([] {
    NoxWindow *window = drawtest::new_window(16, 16);
    RuxStyle *style = rux_style_new();
    struct Case {
      const char *function, *expression;
      std::function<void()> call;
    };
    const Case cases[] = {
        {"rux_style_copy", "style != NULL", [] { EXPECT_EQ(rux_style_copy(NULL), nullptr); }},
        {"rux_style_ref", "style != NULL", [] { EXPECT_EQ(rux_style_ref(NULL), nullptr); }},
        {"rux_style_unref", "style != NULL", [] { rux_style_unref(NULL); }},
        {"rux_style_attach", "style != NULL",
         [&] { EXPECT_EQ(rux_style_attach(NULL, window), nullptr); }},
        {"rux_style_attach", "window != NULL",
         [&] { EXPECT_EQ(rux_style_attach(style, NULL), nullptr); }},
        {"rux_style_detach", "style != NULL", [] { rux_style_detach(NULL); }},
        {"rux_style_detach", "style->attach_count > 0", [&] { rux_style_detach(style); }},
        {"rux_style_set_background", "style != NULL",
         [&] { rux_style_set_background(NULL, window, NORMAL); }},
        {"rux_style_set_background", "window != NULL",
         [&] { rux_style_set_background(style, NULL, NORMAL); }},
    };
    for (const Case &c : cases) {
      ruxtest::LogCapture log;
      c.call();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("(") + c.function +
                                                       "): assertion `" + c.expression +
                                                       "' failed"))
          << c.function << ": " << log.dump();
    }
    EXPECT_EQ(style->ref_count, 1);
    EXPECT_EQ(style->attach_count, 0);
    rux_style_unref(style);
    nox_window_destroy(window);
  });
}

TEST(Style, IsABoxedType) {
  rux_type_init();
  EXPECT_STREQ(rux_type_name(RUX_TYPE_STYLE), "RuxStyle");
  EXPECT_EQ(rux_type_from_name("RuxStyle"), RUX_TYPE_STYLE);
  EXPECT_EQ(RUX_FUNDAMENTAL_TYPE(RUX_TYPE_STYLE), RUX_TYPE_BOXED);
}

// Backgrounds on a mapped window over a parent whose background is a
// known colour: what the window shows after a clear tells which
// background it has.
class Backgrounds {
 public:
  Backgrounds() {
    parent_ = drawtest::new_window(40, 40);
    NoxColor red = {0xff0000, 0xffff, 0, 0};
    nox_window_set_background(parent_, &red);
    NoxWindowAttr attributes{};
    attributes.x = 10;
    attributes.y = 10;
    attributes.width = 16;
    attributes.height = 16;
    attributes.wclass = NOX_INPUT_OUTPUT;
    attributes.window_type = NOX_WINDOW_CHILD;
    child_ = nox_window_new(parent_, &attributes, NOX_WA_X | NOX_WA_Y);
    nox_window_show(child_);
    nox_window_show(parent_);
    style_ = rux_style_attach(rux_style_new(), child_);
    // A 2 x 2 tile: green with one blue pixel.
    tile_ = nox_pixmap_new(NULL, 2, 2, 24);
    NoxGC *gc = nox_gc_new(tile_);
    NoxColor green = {0x00ff00, 0, 0, 0}, blue = {0x0000ff, 0, 0, 0};
    nox_gc_set_foreground(gc, &green);
    nox_draw_rectangle(tile_, gc, TRUE, 0, 0, 2, 2);
    nox_gc_set_foreground(gc, &blue);
    nox_draw_point(tile_, gc, 0, 0);
    nox_gc_unref(gc);
    nox_window_clear(parent_);
    nox_flush();
  }
  ~Backgrounds() {
    rux_style_detach(style_);
    rux_style_unref(style_);
    nox_pixmap_unref(tile_);
    nox_window_destroy(parent_);
  }
  RuxStyle *style() const { return style_; }
  NoxWindow *child() const { return child_; }
  NoxPixmap *tile() const { return tile_; }

  // The child's pixels at (0, 0) and (1, 0) after clearing it.
  std::pair<ilvouint32, ilvouint32> cleared() const {
    nox_window_clear(child_);
    return shown();
  }
  std::pair<ilvouint32, ilvouint32> shown() const {
    nox_flush();
    return {drawtest::pixel_at(child_, 0, 0), drawtest::pixel_at(child_, 1, 0)};
  }

 private:
  NoxWindow *parent_, *child_;
  RuxStyle *style_;
  NoxPixmap *tile_;
};

using Shown = std::pair<ilvouint32, ilvouint32>;
const Shown kRed = {0xff0000, 0xff0000}, kTile = {0x0000ff, 0x00ff00};

TEST(Style, SetBackgroundColourPixmapOrParent) {
  with_layer([] {
    Backgrounds scene;
    RuxStyle *style = scene.style();
    rux_style_set_background(style, scene.child(), NORMAL);
    EXPECT_EQ(scene.cleared(), Shown(0xd6d6d6, 0xd6d6d6));
    style->bg_pixmap[NORMAL] = scene.tile();
    rux_style_set_background(style, scene.child(), NORMAL);
    EXPECT_EQ(scene.cleared(), kTile);
    style->bg_pixmap[NORMAL] = RUX_PARENT_RELATIVE_BG;
    rux_style_set_background(style, scene.child(), NORMAL);
    EXPECT_EQ(scene.cleared(), kRed);
    style->bg_pixmap[NORMAL] = NULL;
  });
}

TEST(Style, ApplyDefaultBackground) {
  with_layer([] {
    Backgrounds scene;
    RuxStyle *style = scene.style();
    NoxWindow *child = scene.child();
    NoxColor grey = {0x404040, 0, 0, 0};
    nox_window_set_background(child, &grey);

    // set_bg makes the pixmap the window's background, then clears.
    style->bg_pixmap[NORMAL] = scene.tile();
    rux_style_apply_default_background(style, child, TRUE, NORMAL, NULL, 0, 0, 16, 16);
    EXPECT_EQ(scene.shown(), kTile);
    EXPECT_EQ(scene.cleared(), kTile);

    // Without set_bg the pixmap is tiled in with the shared context, whose
    // fill is solid again afterwards; the window keeps its background.
    nox_window_set_background(child, &grey);
    rux_style_apply_default_background(style, child, FALSE, NORMAL, NULL, 0, 0, 16, 16);
    EXPECT_EQ(scene.shown(), kTile);
    NoxGCValues values;
    nox_gc_get_values(style->bg_gc[NORMAL], &values);
    EXPECT_EQ(values.fill, NOX_SOLID);
    EXPECT_EQ(scene.cleared(), Shown(0x404040, 0x404040));

    // An area that misses the rectangle: nothing happens.
    NoxRectangle elsewhere = {20, 20, 4, 4};
    rux_style_apply_default_background(style, child, TRUE, NORMAL, &elsewhere, 0, 0, 16, 16);
    EXPECT_EQ(scene.shown(), Shown(0x404040, 0x404040));

    // The parent's background without set_bg: a clear of the window as it
    // is; with set_bg the window becomes parent-relative first.
    style->bg_pixmap[NORMAL] = RUX_PARENT_RELATIVE_BG;
    rux_style_apply_default_background(style, child, FALSE, NORMAL, NULL, 0, 0, 16, 16);
    EXPECT_EQ(scene.shown(), Shown(0x404040, 0x404040));
    rux_style_apply_default_background(style, child, TRUE, NORMAL, NULL, 0, 0, 16, 16);
    EXPECT_EQ(scene.shown(), kRed);

    // On a pixmap the parent's background means the background colour.
    drawtest::Canvas canvas(4, 4);
    rux_style_apply_default_background(style, canvas.pixmap(), TRUE, NORMAL, NULL, 0, 0, 4, 4);
    EXPECT_EQ(canvas.at(0, 0), 0xd6d6d6u);
    EXPECT_EQ(canvas.at(3, 3), 0xd6d6d6u);
    style->bg_pixmap[NORMAL] = NULL;
  });
}

// A box for a widget with a window of its own gives that window the
// background pixmap; for a widget without one, the pixmap is only tiled
// in.
TEST(Style, BoxBackgroundsDependOnTheWidgetsWindow) {
  with_layer([] {
    Backgrounds scene;
    RuxStyle *style = scene.style();
    NoxColor grey = {0x404040, 0, 0, 0};
    style->bg_pixmap[NORMAL] = scene.tile();
    for (bool own_window : {true, false}) {
      SCOPED_TRACE(own_window);
      nox_window_set_background(scene.child(), &grey);
      FakeWidget widget;
      widget.object.flags = own_window ? 0 : kNoWindowFlag;
      rux_paint_box(style, scene.child(), NORMAL, RUX_SHADOW_NONE, NULL, widget.widget(), NULL,
                    0, 0, 16, 16);
      EXPECT_EQ(scene.shown(), kTile);
      EXPECT_EQ(scene.cleared(), own_window ? kTile : Shown(0x404040, 0x404040));
    }
    style->bg_pixmap[NORMAL] = NULL;
  });
}

}  // namespace
