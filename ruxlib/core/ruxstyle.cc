// Styles: creation and copies, attachment and realisation for a colour
// map and depth, backgrounds, and the drawing entry points.
//
// Attaching walks the family of records that share one style's list
// (the style and the copies made for other colour maps or depths): an
// unattached member is realised anew for the window, whatever it was
// realised for before; a member attached for the same colour map and
// depth is shared; only when neither exists is a new copy made.  All
// attachments of one record together hold a single reference on it.
//
// Realising shades the light and dark variants of each background in HLS
// space (lightness and saturation scaled by 1.3 and 0.7) and takes one
// graphics context per colour from the shared cache, so that records with
// equal colours share their X contexts.  It also loads the background
// pixmaps the rc style names; the record's last detach gives back these
// together with the contexts, so that each new realisation loads afresh
// without leaving the old pixmaps behind on the server.
#include "ruxlib/core/ruxstyle.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "ruxlib/core/ruxgccache.h"
#include "ruxlib/core/ruxrc.h"
#include "ruxlib/core/ruxstyleprivate.h"
#include "ruxlib/core/ruxthemes.h"

namespace {

// A font pattern in the X server's form: the pixel size is left open, and 120 is the point size in
// tenths, so 12 points. shared_default_font falls back to another name when the server has no
// match.
constexpr const char *kDefaultFontName = "-adobe-helvetica-medium-r-normal--*-120-*-*-*-*-*-*";

// Loaded by the first rux_style_new and kept for good; GCs of styles whose
// font is a font set use it too, since a context needs a core font.
NoxFont *default_font = nullptr;

// The leading 0 is the pixel, which means nothing until a colour map is known; allocate passes the
// colour on to get one for the map in use.
constexpr NoxColor rgb(ilvouint16 red, ilvouint16 green, ilvouint16 blue) {
  return NoxColor{0, red, green, blue};
}
constexpr NoxColor grey(ilvouint16 value) { return rgb(value, value, value); }

// Both default tables are indexed by RuxStateType, as the colour arrays of a style are, so the
// entries must stay in the order of that enumeration.
constexpr NoxColor default_fg[5] = {grey(0), grey(0), grey(0), grey(65535), grey(30000)};
// 0xd6d6 is the byte 0xd6 repeated, that is 214 * 257 = 54998 on the scale that ends at 65535.
constexpr NoxColor default_bg[5] = {grey(0xd6d6), grey(50000), grey(60000), rgb(0, 0, 40000),
                                    grey(0xd6d6)};

// The seven colours of a state with their contexts, in the order they are
// allocated and released.
struct ColorKind {
  // Pointers to members, so that one loop can serve every colour: (style->*kind.colors)[state]
  // picks the array first and then the state.
  NoxColor (RuxStyle::*colors)[5];
  NoxGC *(RuxStyle::*gcs)[5];
};
// A colour listed here is allocated and given a context by rux_style_init and has that context
// released by rux_style_detach. Black and white have no states and are handled apart from this
// table in both places.
constexpr ColorKind color_kinds[] = {
    {&RuxStyle::fg, &RuxStyle::fg_gc},       {&RuxStyle::bg, &RuxStyle::bg_gc},
    {&RuxStyle::light, &RuxStyle::light_gc}, {&RuxStyle::dark, &RuxStyle::dark_gc},
    {&RuxStyle::mid, &RuxStyle::mid_gc},     {&RuxStyle::text, &RuxStyle::text_gc},
    {&RuxStyle::base, &RuxStyle::base_gc}};

// The background pixmaps each realised record loaded for its rc style, by
// state: the record holds the one reference on each until its last detach.
// Copies share the pointers of the record they were made from but own
// none of them, and pixmaps an application put in a record are its own.
// Reached through a pointer and never destroyed, so that detaching from
// exit handlers still finds it.
using LoadedPixmaps = std::array<NoxPixmap *, 5>;
// Keyed by the record's address, so an entry must be gone before the record is freed; otherwise a
// later record at the same address would inherit it.
std::unordered_map<const RuxStyle *, LoadedPixmaps> *loaded_pixmaps = nullptr;

// Called right after each load. A record's first pixmap creates its entry with all five states
// null, and release_loaded skips the states that stay so.
void remember_loaded(const RuxStyle *style, int state, NoxPixmap *pixmap) {
  // The parent-relative value is a marker and not a pixmap, so there is no reference on it to give
  // back.
  if (!pixmap || pixmap == RUX_PARENT_RELATIVE_BG) return;
  if (!loaded_pixmaps) loaded_pixmaps = new std::unordered_map<const RuxStyle *, LoadedPixmaps>;
  (*loaded_pixmaps)[style][size_t(state)] = pixmap;
}

// Gives back what the realisation loaded; a state still showing such a
// pixmap shows none, so that no pointer outlives it.
void release_loaded(RuxStyle *style) {
  // Nothing has been loaded by any record yet. A record without an entry returns just as quietly
  // below, so the last detach can call this for every style.
  if (!loaded_pixmaps) return;
  auto found = loaded_pixmaps->find(style);
  if (found == loaded_pixmaps->end()) return;
  // Copied out because erasing the entry ends the life of found->second, while the loop still
  // needs the pointers.
  LoadedPixmaps loaded = found->second;
  loaded_pixmaps->erase(found);
  for (int state = 0; state < 5; state++) {
    NoxPixmap *pixmap = loaded[size_t(state)];
    if (!pixmap) continue;
    // The comparison spares a pixmap that was put in the state after the load: that one stays in
    // the record, while the loaded one is still released.
    if (style->bg_pixmap[state] == pixmap) style->bg_pixmap[state] = nullptr;
    nox_pixmap_unref(pixmap);
  }
}

// The font is looked up only while default_font is null, first by the full pattern and then by the
// name "fixed". The pointer kept here has a reference of its own, and a style takes another, so
// releasing a style's font cannot drop the shared one.
NoxFont *shared_default_font() {
  if (!default_font) default_font = nox_font_load(kDefaultFontName);
  if (!default_font) default_font = nox_font_load("fixed");
  if (!default_font) ilvo_error("Unable to load default font.");
  return default_font;
}

// Colour conversions, with every component in [0, 1] and the hue in
// degrees.
void rgb_to_hls(double *r, double *g, double *b) {
  // The results replace the arguments in place: red receives the hue, green the lightness and blue
  // the saturation. The inputs are copied first because all three are needed until the end.
  double red = *r, green = *g, blue = *b;
  double max = std::max({red, green, blue});
  double min = std::min({red, green, blue});
  double l = (max + min) / 2;
  // A grey keeps hue and saturation 0. Skipping the block also avoids dividing by a delta of zero.
  double h = 0, s = 0;
  if (max != min) {
    double delta = max - min;
    // The divisor is the largest spread possible at this lightness, so a full colour gets 1. For
    // the default blue of 40000, max is 0.610 and min is 0, so l is 0.305 and s is 0.610 / 0.610 =
    // 1.
    s = l <= 0.5 ? delta / (max + min) : delta / (2 - max - min);
    // The largest component picks the third of the colour circle, centred on red at 0, green at 2
    // or blue at 4, and the other two give an offset between -1 and 1. Exact comparison works
    // because max is a copy of one of the three.
    if (red == max)
      h = (green - blue) / delta;
    else if (green == max)
      h = 2 + (blue - red) / delta;
    else
      h = 4 + (red - green) / delta;
    // Turns units of a sixth of the circle into degrees. Only the red case can be negative: full
    // red and blue without green give -1, hence -60, which wraps to 300.
    h *= 60;
    if (h < 0) h += 360;
  }
  *r = h;
  *g = l;
  *b = s;
}

// Gives one component for a hue already shifted for it. Over the circle the value climbs from m1
// to m2 in the first 60 degrees, stays there up to 180, falls back by 240 and rests at m1. The
// loops bring the shifts of 120 degrees either way back into the circle.
double hls_value(double m1, double m2, double hue) {
  while (hue > 360) hue -= 360;
  while (hue < 0) hue += 360;
  if (hue < 60) return m1 + (m2 - m1) * hue / 60;
  if (hue < 180) return m2;
  // At 210 degrees this gives the midpoint of m1 and m2. At the edges it meets its neighbours: m2
  // at 180 and m1 at 240, so there is no jump between the pieces.
  if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
  return m1;
}

// The reverse of rgb_to_hls, again in place: the hue's variable receives red, the lightness's
// green and the saturation's blue.
void hls_to_rgb(double *h, double *l, double *s) {
  double hue = *h, lightness = *l, saturation = *s;
  // Without saturation all components equal the lightness and the hue does not matter. The exact
  // test suits greys, for which rgb_to_hls sets 0 outright and scaling leaves it 0.
  if (saturation == 0) {
    *h = *l = *s = lightness;
    return;
  }
  // m2 becomes the largest component and m1 the smallest, with the lightness midway between them.
  // With lightness 0.2136 and saturation 0.7, m2 is 0.363 and m1 is 0.064.
  double m2 = lightness <= 0.5 ? lightness * (1 + saturation)
                               : lightness + saturation - lightness * saturation;
  double m1 = 2 * lightness - m2;
  *h = hls_value(m1, m2, hue + 120);
  *l = hls_value(m1, m2, hue);
  *s = hls_value(m1, m2, hue - 120);
}

// Needed for the factor above 1: the default background's lightness of 0.839 times 1.3 is 1.09,
// which becomes 1, so its light variant is plain white.
double clamp_unit(double value) { return std::clamp(value, 0.0, 1.0); }

// b's components become a's with lightness and saturation scaled by k;
// b's pixel is left alone.
void rux_style_shade(const NoxColor *a, NoxColor *b, double k) {
  // All of a is read before b is written, so both may be the same colour. Dividing by 65535 maps
  // the 16-bit components onto the unit range the conversions expect.
  double red = a->red / 65535.0, green = a->green / 65535.0, blue = a->blue / 65535.0;
  rgb_to_hls(&red, &green, &blue);
  // After the conversion green holds the lightness and blue the saturation, so these lines scale
  // those and leave the hue in red alone. The default blue of 40000 at 0.7 gets lightness 0.214
  // and saturation 0.7, which comes out as about (4200, 4200, 23800).
  green = clamp_unit(green * k);
  blue = clamp_unit(blue * k);
  hls_to_rgb(&red, &green, &blue);
  // The cast drops the fraction: 54998 shaded by 0.7 is 38498.6 and is stored as 38498.
  b->red = ilvouint16(red * 65535.0);
  b->green = ilvouint16(green * 65535.0);
  b->blue = ilvouint16(blue * 65535.0);
}

// The colour must already be allocated for the style's colour map, since the context is asked for
// with its pixel. Each call is matched by one release when the style is last detached.
NoxGC *gc_for(RuxStyle *style, const NoxColor &color) {
  NoxGCValues values{};
  values.foreground = color;
  // default_font is loaded by this time, because rux_style_new fetches it before it makes a
  // record.
  values.font = style->font->type == NOX_FONT_FONT ? style->font : default_font;
  return rux_gc_get(style->depth, style->colormap, &values,
                    NoxGCValuesMask(NOX_GC_FOREGROUND | NOX_GC_FONT));
}

// A failed allocation is only reported. The realisation goes on, and a context is still requested
// for the colour.
void allocate(NoxColormap *colormap, NoxColor *color) {
  if (!nox_color_alloc(colormap, color))
    ilvo_warning("unable to allocate color: ( %d %d %d )", color->red, color->green, color->blue);
}

// Realises the record for the colour map and depth.
void rux_style_init(RuxStyle *style, NoxColormap *colormap, ilvoint depth) {
  // Runs only on a record without attachments: rux_style_attach calls it for an unattached member
  // or a fresh copy. The contexts of an earlier realisation have been released by then, so the
  // pointers can be overwritten.
  ilvo_return_if_fail(style != NULL);
  style->colormap = colormap;
  style->depth = depth;
  // The light, dark and mid colours are derived from bg on each realisation, so values set in them
  // beforehand are lost. To change them, change bg before the style is attached.
  for (int state = 0; state < 5; state++) {
    rux_style_shade(&style->bg[state], &style->light[state], 1.3);
    rux_style_shade(&style->bg[state], &style->dark[state], 0.7);
    // The sum is formed as an int and so cannot overflow 16 bits. For the default background,
    // light 65535 and dark 38498 add up to 104033, and half of that is 52016.
    style->mid[state].red = ilvouint16((style->light[state].red + style->dark[state].red) >> 1);
    style->mid[state].green =
        ilvouint16((style->light[state].green + style->dark[state].green) >> 1);
    style->mid[state].blue = ilvouint16((style->light[state].blue + style->dark[state].blue) >> 1);
  }
  // Black and white are looked up anew because their pixels belong to a colour map. This has to
  // come before the two contexts that use them.
  nox_color_black(colormap, &style->black);
  nox_color_white(colormap, &style->white);
  style->black_gc = gc_for(style, style->black);
  style->white_gc = gc_for(style, style->white);
  for (int state = 0; state < 5; state++) {
    // A state for which the rc style names no pixmap keeps what bg_pixmap already holds, be it
    // null, a pixmap from the application or a pointer taken over by rux_style_copy.
    if (style->rc_style && style->rc_style->bg_pixmap_name[state]) {
      style->bg_pixmap[state] = rux_rc_load_image(colormap, &style->bg[state],
                                                  style->rc_style->bg_pixmap_name[state]);
      // Noted at once for this record, so that the last detach can tell a loaded pixmap from one
      // that was put there by other means.
      remember_loaded(style, state, style->bg_pixmap[state]);
    }
    // All seven colours are allocated before any context is made, because gc_for takes the colour
    // by value and would otherwise pass on a pixel that is not yet set for this colour map.
    for (const ColorKind &kind : color_kinds) allocate(colormap, &(style->*kind.colors)[state]);
    for (const ColorKind &kind : color_kinds)
      (style->*kind.gcs)[state] = gc_for(style, (style->*kind.colors)[state]);
  }
  // The engine comes last, so that its hook finds the colours, contexts and pixmaps complete and
  // may build on them or replace them.
  if (style->engine && style->engine->realize_style) style->engine->realize_style(style);
}

// Clears the pointer as well, so that a detached record shows no context that the cache may
// already have handed back.
void release(NoxGC **gc) {
  rux_gc_release(*gc);
  *gc = nullptr;
}

// Reached from rux_style_unref when the count falls to zero. As attachments hold a reference, a
// style still attached here has had too many references dropped, and it is then left unfreed.
void rux_style_destroy(RuxStyle *style) {
  ilvo_return_if_fail(style->attach_count == 0);
  // A style that was never attached and never copied for a family has no list.
  if (style->styles) {
    // Each member points at the first link of the shared list. When the first member goes, the
    // others must be moved to the next link before this one is freed: of A, B and C, losing A
    // leaves B and C pointing at B's link.
    if (style->styles->data == style) {
      IlvoSList *rest = style->styles->next;
      for (IlvoSList *link = rest; link; link = link->next)
        static_cast<RuxStyle *>(link->data)->styles = rest;
      // Frees the single link; the rest of the list now belongs to the remaining members.
      ilvo_slist_free_1(style->styles);
    } else {
      // The first link stays in place when a later one is removed, so the pointers of the other
      // members remain right and the returned head can be ignored.
      ilvo_slist_remove(style->styles, style);
    }
  }
  if (RuxThemeEngine *engine = style->engine) {
    // The hook runs while the style's reference still holds the engine; the reference is dropped
    // only afterwards.
    if (engine->destroy_style) engine->destroy_style(style);
    rux_theme_engine_unref(engine);
  }
  // The font, the rc style and the engine are what a record holds references on. Pixmaps are not
  // released here: loaded ones went with the last detach, and the others are not the record's own.
  nox_font_unref(style->font);
  if (style->rc_style) rux_rc_style_unref(style->rc_style);
  ilvo_free(style);
}

// A copy for another colour map or depth, joined to the family's list.
RuxStyle *rux_style_duplicate(RuxStyle *style) {
  // The style must already have a list, which rux_style_attach makes sure of. Appending to a list
  // that is not empty keeps its first link, so the members that already point at it need no
  // update.
  ilvo_return_val_if_fail(style != NULL, NULL);
  RuxStyle *copy = rux_style_copy(style);
  style->styles = ilvo_slist_append(style->styles, copy);
  copy->styles = style->styles;
  return copy;
}

// Translates the marker for a parent-relative background into the flag nox expects, so that the
// marker itself is never passed on as a pixmap.
void set_back_pixmap(NoxWindow *window, NoxPixmap *pixmap) {
  if (pixmap == RUX_PARENT_RELATIVE_BG)
    nox_window_set_back_pixmap(window, NULL, TRUE);
  else
    nox_window_set_back_pixmap(window, pixmap, FALSE);
}

}  // namespace

// Returns an unattached style with one reference, which the caller owns. It has no contexts, list,
// rc style or engine until these are added, since the memory starts out zeroed.
RuxStyle *rux_style_new(void) {
  NoxFont *font = shared_default_font();
  auto *style = ilvo_new0(RuxStyle, 1);
  style->klass = &rux_default_style_class;
  style->font = nox_font_ref(font);
  style->black = grey(0);
  style->white = grey(65535);
  for (int state = 0; state < 5; state++) {
    style->fg[state] = default_fg[state];
    style->bg[state] = default_bg[state];
    style->text[state] = default_fg[state];
    style->base[state] = grey(65535);
  }
  style->text[RUX_STATE_INSENSITIVE] = default_bg[RUX_STATE_INSENSITIVE];
  style->base[RUX_STATE_INSENSITIVE] = default_bg[RUX_STATE_INSENSITIVE];
  style->ref_count = 1;
  // No window has this depth; the real one is filled in when the style is first attached.
  style->depth = -1;
  return style;
}

// The copy starts from a new style, so it has one reference, no attachments and no family list.
// The shaded colours and the contexts are not copied, because realising the copy produces them for
// its own colour map.
RuxStyle *rux_style_copy(RuxStyle *style) {
  ilvo_return_val_if_fail(style != NULL, NULL);
  RuxStyle *copy = rux_style_new();
  for (int state = 0; state < 5; state++) {
    copy->fg[state] = style->fg[state];
    copy->bg[state] = style->bg[state];
    copy->text[state] = style->text[state];
    copy->base[state] = style->base[state];
    copy->bg_pixmap[state] = style->bg_pixmap[state];
  }
  // Swaps the default font from rux_style_new for the source's font. If both are the same font,
  // dropping first does no harm, since default_font keeps its own reference.
  nox_font_unref(copy->font);
  copy->font = nox_font_ref(style->font);
  if (style->rc_style) {
    rux_rc_style_ref(style->rc_style);
    copy->rc_style = style->rc_style;
  }
  // The engine is referenced and stored before its hook is called, so the hook sees a copy whose
  // common fields are already filled in.
  if (RuxThemeEngine *engine = style->engine) {
    rux_theme_engine_ref(engine);
    copy->engine = engine;
    if (engine->duplicate_style) engine->duplicate_style(copy, style);
  }
  return copy;
}

// Refuses a style whose count is already zero, as a style in destruction cannot be revived.
RuxStyle *rux_style_ref(RuxStyle *style) {
  ilvo_return_val_if_fail(style != NULL, NULL);
  ilvo_return_val_if_fail(style->ref_count > 0, NULL);
  style->ref_count += 1;
  return style;
}

// The record may be freed by this call, so callers must not touch it afterwards unless they hold
// another reference.
void rux_style_unref(RuxStyle *style) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(style->ref_count > 0);
  style->ref_count -= 1;
  if (style->ref_count == 0) rux_style_destroy(style);
}

// The result may be another record than the one passed in. The caller must draw with the returned
// style and later detach that one, because the contexts and the attachment count belong to it.
RuxStyle *rux_style_attach(RuxStyle *style, NoxWindow *window) {
  ilvo_return_val_if_fail(style != NULL, NULL);
  ilvo_return_val_if_fail(window != NULL, NULL);
  NoxColormap *colormap = nox_window_get_colormap(window);
  NoxVisual *visual = nox_window_get_visual(window);
  ilvo_return_val_if_fail(visual != NULL, NULL);

  // The first attachment founds the family with this style as its only member.
  if (!style->styles) style->styles = ilvo_slist_append(NULL, style);
  RuxStyle *taken = nullptr;
  // The first fitting member in list order wins. If A is unattached and stands before B, which is
  // attached and matches the window, A is realised anew and B is passed over.
  for (IlvoSList *link = style->styles; link && !taken; link = link->next) {
    auto *member = static_cast<RuxStyle *>(link->data);
    if (member->attach_count == 0) {
      // Changing the member in place disturbs nobody, as no attachment relies on its present
      // contexts.
      rux_style_init(member, colormap, visual->depth);
      taken = member;
    } else if (member->colormap == colormap && member->depth == visual->depth) {
      taken = member;
    }
  }
  // Here every member is in use for another colour map or depth. With A attached at depth 24, a
  // window of depth 8 gets a copy B, and the next window like it finds B in the loop.
  if (!taken) {
    taken = rux_style_duplicate(style);
    rux_style_init(taken, colormap, visual->depth);
  }
  // Only the first attachment adds a reference, paired with the unref in the last detach. A fresh
  // copy therefore stands at two, and after its last detach it remains in the family with one,
  // ready for reuse.
  if (taken->attach_count == 0) rux_style_ref(taken);
  taken->attach_count += 1;
  return taken;
}

void rux_style_detach(RuxStyle *style) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(style->attach_count > 0);
  // Earlier detaches only count down, since the remaining attachments still draw with the same
  // contexts.
  style->attach_count -= 1;
  if (style->attach_count > 0) return;
  // The engine lets go first, while the contexts and pixmaps it may have used are still there.
  if (style->engine && style->engine->unrealize_style) style->engine->unrealize_style(style);
  release(&style->black_gc);
  release(&style->white_gc);
  for (int state = 0; state < 5; state++)
    for (const ColorKind &kind : color_kinds) release(&(style->*kind.gcs)[state]);
  // Must come before the unref below, which may free the record: this step still writes to
  // bg_pixmap and looks the record up by its address.
  release_loaded(style);
  rux_style_unref(style);
}

// For attached styles, as the background colour needs the pixel from its allocation. An engine
// with a hook of its own takes over completely; otherwise a pixmap, including the parent-relative
// marker, goes before the plain colour.
void rux_style_set_background(RuxStyle *style, NoxWindow *window, RuxStateType state_type) {
  ilvo_return_if_fail(style != NULL);
  ilvo_return_if_fail(window != NULL);
  if (style->engine && style->engine->set_background) {
    style->engine->set_background(style, window, state_type);
    return;
  }
  if (NoxPixmap *pixmap = style->bg_pixmap[state_type])
    set_back_pixmap(window, pixmap);
  else
    nox_window_set_background(window, &style->bg[state_type]);
}

void rux_style_apply_default_background(RuxStyle *style, NoxWindow *window, ilvoboolean set_bg,
                                        RuxStateType state_type, NoxRectangle *area, ilvoint x,
                                        ilvoint y, ilvoint width, ilvoint height) {
  NoxRectangle given{ilvoint16(x), ilvoint16(y), ilvouint16(width), ilvouint16(height)};
  NoxRectangle rect = given;
  // Without an area the whole rectangle is painted; with one, only the common part, and nothing at
  // all when they do not overlap.
  if (area && !nox_rectangle_intersect(area, &given, &rect)) return;
  NoxPixmap *pixmap = style->bg_pixmap[state_type];
  // The context does the painting in three cases: there is no pixmap, the target is itself a
  // pixmap and has no window background to clear to, or the caller wants the window's background
  // untouched although a real pixmap is to be shown. Otherwise clearing the window paints its
  // background.
  if (!pixmap || nox_window_get_type(window) == NOX_WINDOW_PIXMAP ||
      (!set_bg && pixmap != RUX_PARENT_RELATIVE_BG)) {
    NoxGC *gc = style->bg_gc[state_type];
    // The marker cannot serve as a tile, so drawing a parent-relative state into a pixmap falls
    // back to the solid background colour.
    bool tiled = pixmap && pixmap != RUX_PARENT_RELATIVE_BG;
    if (tiled) {
      nox_gc_set_fill(gc, NOX_TILED);
      nox_gc_set_tile(gc, pixmap);
    }
    nox_draw_rectangle(window, gc, TRUE, rect.x, rect.y, rect.width, rect.height);
    // The context comes from the shared cache and may serve other styles with the same colour, so
    // the solid fill must be restored or they would draw tiles too.
    if (tiled) nox_gc_set_fill(gc, NOX_SOLID);
  } else {
    // Set before clearing, because the clear paints with whatever background the window has at
    // that moment. With set_bg false only the parent-relative case arrives here, and the window is
    // cleared with the background it already has.
    if (set_bg) set_back_pixmap(window, pixmap);
    nox_window_clear_area(window, rect.x, rect.y, rect.width, rect.height);
  }
}

// The entry points dispatch through the style's class, each checking the
// one slot it calls.  The checks expand in the entry point itself, so that
// their messages name it.
#define DISPATCH(slot, ...)                          \
  do {                                               \
    ilvo_return_if_fail(style != NULL);              \
    ilvo_return_if_fail(style->klass != NULL);       \
    ilvo_return_if_fail(style->klass->slot != NULL); \
    style->klass->slot(style, window, __VA_ARGS__);  \
  } while (0)

// The rux_draw_ functions pass NULL for the area, the widget and the detail, so a class's drawing
// function must cope with all three missing. The rux_paint_ functions further down reach the same
// slots with the caller's values.
void rux_draw_hline(RuxStyle *style, NoxWindow *window, RuxStateType state_type, ilvoint x1,
                    ilvoint x2, ilvoint y) {
  DISPATCH(draw_hline, state_type, NULL, NULL, NULL, x1, x2, y);
}

void rux_draw_vline(RuxStyle *style, NoxWindow *window, RuxStateType state_type, ilvoint y1,
                    ilvoint y2, ilvoint x) {
  DISPATCH(draw_vline, state_type, NULL, NULL, NULL, y1, y2, x);
}

void rux_draw_shadow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                     ilvoint height) {
  DISPATCH(draw_shadow, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_polygon(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxPoint *points, ilvoint npoints,
                      ilvoboolean fill) {
  // The points are handed over as a bare pointer with their count; neither is checked before the
  // class gets them.
  DISPATCH(draw_polygon, state_type, shadow_type, NULL, NULL, NULL, points, npoints, fill);
}

void rux_draw_arrow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, RuxArrowType arrow_type, ilvoboolean fill, ilvoint x,
                    ilvoint y, ilvoint width, ilvoint height) {
  // The arrow type and the fill flag follow the three NULLs here, ahead of the geometry, which
  // differs from the order of most other slots.
  DISPATCH(draw_arrow, state_type, shadow_type, NULL, NULL, NULL, arrow_type, fill, x, y, width,
           height);
}

void rux_draw_diamond(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                      ilvoint height) {
  DISPATCH(draw_diamond, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_oval(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_oval, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_string(RuxStyle *style, NoxWindow *window, RuxStateType state_type, ilvoint x,
                     ilvoint y, const ilvochar *string) {
  DISPATCH(draw_string, state_type, NULL, NULL, NULL, x, y, string);
}

void rux_draw_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                  RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_box, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_flat_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                       ilvoint height) {
  DISPATCH(draw_flat_box, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_check(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                    ilvoint height) {
  DISPATCH(draw_check, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_option(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                     ilvoint height) {
  DISPATCH(draw_option, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_cross(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                    ilvoint height) {
  DISPATCH(draw_cross, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_ramp(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, ilvoint arg1, ilvoint arg2, ilvoint arg3,
                   ilvoint arg4, ilvoint arg5) {
  // The five numbers go through unchanged and in order; what they mean is up to the class's
  // draw_ramp.
  DISPATCH(draw_ramp, state_type, shadow_type, NULL, NULL, NULL, arg1, arg2, arg3, arg4, arg5);
}

void rux_draw_tab(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                  RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_tab, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_shadow_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                         RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height, RuxPositionType gap_side, ilvoint gap_x,
                         ilvoint gap_width) {
  // The gap's side, position and width come after the rectangle, an order shared with the box gap
  // below.
  DISPATCH(draw_shadow_gap, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height,
           gap_side, gap_x, gap_width);
}

void rux_draw_box_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                      ilvoint height, RuxPositionType gap_side, ilvoint gap_x, ilvoint gap_width) {
  DISPATCH(draw_box_gap, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height, gap_side,
           gap_x, gap_width);
}

void rux_draw_extension(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                        RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height, RuxPositionType gap_side) {
  DISPATCH(draw_extension, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height,
           gap_side);
}

void rux_draw_focus(RuxStyle *style, NoxWindow *window, ilvoint x, ilvoint y, ilvoint width,
                    ilvoint height) {
  // The focus slot has no state or shadow argument, so the NULLs for area, widget and detail come
  // directly after the window.
  DISPATCH(draw_focus, NULL, NULL, NULL, x, y, width, height);
}

void rux_draw_slider(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                     RuxOrientation orientation) {
  DISPATCH(draw_slider, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height,
           orientation);
}

void rux_draw_handle(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                     RuxOrientation orientation) {
  DISPATCH(draw_handle, state_type, shadow_type, NULL, NULL, NULL, x, y, width, height,
           orientation);
}

// Fills the same slot as rux_draw_hline, but with the area, the widget and the detail given. They
// are passed on as they are; any clipping to the area is left to the class.
void rux_paint_hline(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint x1,
                     ilvoint x2, ilvoint y) {
  DISPATCH(draw_hline, state_type, area, widget, detail, x1, x2, y);
}

void rux_paint_vline(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint y1,
                     ilvoint y2, ilvoint x) {
  DISPATCH(draw_vline, state_type, area, widget, detail, y1, y2, x);
}

void rux_paint_shadow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_shadow, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_polygon(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, NoxPoint *points, ilvoint npoints,
                       ilvoboolean fill) {
  DISPATCH(draw_polygon, state_type, shadow_type, area, widget, detail, points, npoints, fill);
}

void rux_paint_arrow(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, RuxArrowType arrow_type, ilvoboolean fill, ilvoint x,
                     ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_arrow, state_type, shadow_type, area, widget, detail, arrow_type, fill, x, y, width,
           height);
}

void rux_paint_diamond(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                       ilvoint height) {
  DISPATCH(draw_diamond, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_oval(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                    const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_oval, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_string(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      NoxRectangle *area, RuxWidget *widget, const ilvochar *detail, ilvoint x,
                      ilvoint y, const ilvochar *string) {
  DISPATCH(draw_string, state_type, area, widget, detail, x, y, string);
}

void rux_paint_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                   const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_box, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_flat_box(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                        RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                        const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                        ilvoint height) {
  DISPATCH(draw_flat_box, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_check(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_check, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_option(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_option, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_cross(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                     RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_cross, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_ramp(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                    RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                    const ilvochar *detail, ilvoint arg1, ilvoint arg2, ilvoint arg3, ilvoint arg4,
                    ilvoint arg5) {
  DISPATCH(draw_ramp, state_type, shadow_type, area, widget, detail, arg1, arg2, arg3, arg4, arg5);
}

void rux_paint_tab(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                   RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                   const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  DISPATCH(draw_tab, state_type, shadow_type, area, widget, detail, x, y, width, height);
}

void rux_paint_shadow_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                          RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                          const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                          ilvoint height, RuxPositionType gap_side, ilvoint gap_x,
                          ilvoint gap_width) {
  DISPATCH(draw_shadow_gap, state_type, shadow_type, area, widget, detail, x, y, width, height,
           gap_side, gap_x, gap_width);
}

void rux_paint_box_gap(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                       RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                       const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                       RuxPositionType gap_side, ilvoint gap_x, ilvoint gap_width) {
  DISPATCH(draw_box_gap, state_type, shadow_type, area, widget, detail, x, y, width, height,
           gap_side, gap_x, gap_width);
}

void rux_paint_extension(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                         RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                         const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width,
                         ilvoint height, RuxPositionType gap_side) {
  DISPATCH(draw_extension, state_type, shadow_type, area, widget, detail, x, y, width, height,
           gap_side);
}

void rux_paint_focus(RuxStyle *style, NoxWindow *window, NoxRectangle *area, RuxWidget *widget,
                     const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  // As in rux_draw_focus there is no state, so the area takes the first place after the window.
  DISPATCH(draw_focus, area, widget, detail, x, y, width, height);
}

void rux_paint_slider(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                      RuxOrientation orientation) {
  DISPATCH(draw_slider, state_type, shadow_type, area, widget, detail, x, y, width, height,
           orientation);
}

// The orientation closes the argument list, as for the slider, and is handed on without a check of
// its value.
void rux_paint_handle(RuxStyle *style, NoxWindow *window, RuxStateType state_type,
                      RuxShadowType shadow_type, NoxRectangle *area, RuxWidget *widget,
                      const ilvochar *detail, ilvoint x, ilvoint y, ilvoint width, ilvoint height,
                      RuxOrientation orientation) {
  DISPATCH(draw_handle, state_type, shadow_type, area, widget, detail, x, y, width, height,
           orientation);
}
