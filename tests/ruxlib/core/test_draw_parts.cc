// The default boxes, gap frames and widget parts, pixel by pixel: boxes
// and flat boxes with their details, checks, options and tabs, frames with
// a gap, tab extensions, the focus rectangle, sliders and handles.
#include <gtest/gtest.h>

#include "style_scene.h"

// Draws widget parts with the default style and compares the canvas with a picture in letters,
// where a letter stands for one of the style's colours and a dot for a pixel left untouched. Most
// tests hand check_pictures a table whose rows hold a title, a state, a lambda that draws and the
// picture expected; the focus tests compare sets of pixels instead. Each test body runs inside
// with_layer, and those that need the style itself make a Scene first.
RUX_TEST_X_SERVER();

using namespace styletest;

namespace {

constexpr RuxStateType NORMAL = RUX_STATE_NORMAL;
constexpr RuxStateType ACTIVE = RUX_STATE_ACTIVE;
constexpr RuxStateType SELECTED = RUX_STATE_SELECTED;

// A 6 by 4 box at (1, 1) on an 8 by 6 canvas, so one untouched pixel all round shows up anything
// drawn outside the rectangle. K takes the whole right column and bottom row, including the
// corners (6, 1) and (1, 4) that it shares with L.
const std::vector<std::string> raised_box = {"........",
                                             ".LLLLLK.",
                                             ".LGGGGK.",
                                             ".LGDDDK.",
                                             ".KKKKKK.",
                                             "........"};

// An 8 by 8 diamond at (1, 1). Its tips reach x = 9 and y = 9, one pixel past the rectangle, hence
// the 11 by 11 canvas. The dots in the middle are part of the check: the shape is an outline and
// nothing fills it.
const std::vector<std::string> raised_diamond = {"...........",
                                                 ".....L.....",
                                                 "....LLL....",
                                                 "...LLGLL...",
                                                 "..LLG.GLL..",
                                                 ".LLG...GLL.",
                                                 "..KDD.DDK..",
                                                 "...KDDDK...",
                                                 "....KDK....",
                                                 ".....K.....",
                                                 "..........."};

// Gives the 8 by 6 picture of a 6 by 4 rectangle at (1, 1) in one colour: filled('G') has four
// rows of ".GGGGGG." between two rows of dots.
std::vector<std::string> filled(char letter) {
  return {"........", "." + std::string(6, letter) + ".", "." + std::string(6, letter) + ".",
          "." + std::string(6, letter) + ".", "." + std::string(6, letter) + ".", "........"};
}

// The first three rows expect the very same picture, which ties checks and tabs to the plain box.
// The flat rows keep the rectangle and vary the state and the detail string, since these two
// choose the colour.
TEST(DrawParts, Boxes) {
  with_layer([] {
    // The inner lambda copies state and detail, because it is called after flat has returned and
    // its parameters are gone. Copying the detail pointer is enough, as the strings are literals.
    auto flat = [](RuxStateType state, const char *detail) {
      return [=](auto s, auto d) {
        rux_paint_flat_box(s, d, state, RUX_SHADOW_NONE, NULL, NULL, detail, 1, 1, 6, 4);
      };
    };
    // A row names its state apart from the one passed to the draw call, and the two have to agree
    // for the letters to fit. The option row alone uses an 8 by 8 rectangle, to match
    // raised_diamond.
    check_pictures({
        {"box", NORMAL,
         [](auto s, auto d) { rux_draw_box(s, d, NORMAL, RUX_SHADOW_OUT, 1, 1, 6, 4); },
         raised_box},
        {"check is a box", NORMAL,
         [](auto s, auto d) { rux_draw_check(s, d, NORMAL, RUX_SHADOW_OUT, 1, 1, 6, 4); },
         raised_box},
        {"tab is a box", NORMAL,
         [](auto s, auto d) { rux_draw_tab(s, d, NORMAL, RUX_SHADOW_OUT, 1, 1, 6, 4); },
         raised_box},
        {"option is a diamond", NORMAL,
         [](auto s, auto d) { rux_draw_option(s, d, NORMAL, RUX_SHADOW_OUT, 1, 1, 8, 8); },
         raised_diamond},
        {"flat box", NORMAL, flat(NORMAL, NULL), filled('G')},
        {"flat text, selected", SELECTED, flat(SELECTED, "text"), filled('S')},
        {"flat viewport bin, selected: the normal background", SELECTED,
         flat(SELECTED, "viewportbin"), filled('N')},
        {"flat entry background: the base colour", NORMAL, flat(NORMAL, "entry_bg"), filled('E')},
        {"flat tooltip: a black outline on the outermost pixels", NORMAL, flat(NORMAL, "tooltip"),
         {"........",
          ".KKKKKK.",
          ".KGGGGK.",
          ".KGGGGK.",
          ".KKKKKK.",
          "........"}},
    });
  });
}

// A background pixmap is never tiled onto a pixmap: boxes drawn there
// take the background colour.
TEST(DrawParts, BoxesOnPixmapsIgnoreBackgroundPixmaps) {
  // Both kinds of background, a real pixmap and the parent-relative value, must give the pictures
  // that a style with no background pixmap gives.
  with_layer([] {
    Scene scene;
    RuxStyle *style = scene.style();
    // There is no window to take a depth from, so the depth is passed outright. The pixels are
    // left unset, as none of them may reach the canvas.
    NoxPixmap *tile = nox_pixmap_new(NULL, 2, 2, 24);
    for (NoxPixmap *background : {tile, RUX_PARENT_RELATIVE_BG}) {
      // The slot is written directly and no reference is taken for it, so the tile stays the
      // test's own to release.
      style->bg_pixmap[NORMAL] = background;
      drawtest::Canvas canvas(8, 6);
      rux_draw_box(style, canvas.pixmap(), NORMAL, RUX_SHADOW_OUT, 1, 1, 6, 4);
      expect_picture(canvas, style, NORMAL, raised_box);
      // The box above has already painted G inside the rectangle. Without clearing, those pixels
      // would pass for the flat box's own if it missed some.
      canvas.clear();
      rux_draw_flat_box(style, canvas.pixmap(), NORMAL, RUX_SHADOW_NONE, 1, 1, 6, 4);
      expect_picture(canvas, style, NORMAL, filled('G'));
    }
    // After the loop the slot still holds the last background tried. It is emptied while the scene
    // exists, so that the style is not torn down with a pixmap it was never given a reference to.
    style->bg_pixmap[NORMAL] = NULL;
    nox_pixmap_unref(tile);
  });
}

// The frames are 10 by 6 at (1, 1). The gap's offset counts from the frame's corner along the open
// side, to the right for top and bottom and downwards for left and right: offset 2 and width 3 on
// top open columns 3 to 5.
TEST(DrawParts, GapFrames) {
  with_layer([] {
    // Fixes the rectangle and the state, so a row shows just the shadow, the side and the gap. The
    // arguments are captured by copy because the drawing happens later.
    auto gap = [](RuxShadowType shadow, RuxPositionType side, int gap_x, int gap_width) {
      return [=](auto s, auto d) {
        rux_draw_shadow_gap(s, d, NORMAL, shadow, 1, 1, 10, 6, side, gap_x, gap_width);
      };
    };
    // The ends of a gap are not simply cut off. In the first picture the gap covers columns 3 to
    // 5, yet row 1 has a G in columns 3 and 5 that finishes the bevel, and only column 4 is
    // untouched there; row 2 is open over all three columns.
    check_pictures({
        {"top, raised, gap inside the side", NORMAL, gap(RUX_SHADOW_OUT, RUX_POS_TOP, 2, 3),
         {"............",
          ".LLG.GLLLLK.",
          ".LG...GGGGK.",
          ".LG......DK.",
          ".LG......DK.",
          ".LDDDDDDDDK.",
          ".KKKKKKKKKK.",
          "............"}},
        {"top, sunken, gap over the whole side", NORMAL,
         gap(RUX_SHADOW_IN, RUX_POS_TOP, 0, 10),
         {"............",
          ".DK......GL.",
          ".DK......GL.",
          ".DK......GL.",
          ".DK......GL.",
          ".DGGGGGGGGL.",
          ".LLLLLLLLLL.",
          "............"}},
        {"left, etched in, gap ending before the bottom", NORMAL,
         gap(RUX_SHADOW_ETCHED_IN, RUX_POS_LEFT, 1, 2),
         {"............",
          ".DLDDDDDDDL.",
          ".LLLLLLLLDL.",
          ".L.......DL.",
          ".DL......DL.",
          ".DLDDDDDDDL.",
          ".LLLLLLLLLL.",
          "............"}},
        {"bottom, etched out", NORMAL, gap(RUX_SHADOW_ETCHED_OUT, RUX_POS_BOTTOM, 3, 4),
         {"............",
          ".LLLLLLLLLD.",
          ".LDDDDDDDLD.",
          ".LD......LD.",
          ".LD......LD.",
          ".LLL....LLD.",
          ".DDDL..LDDD.",
          "............"}},
        {"right, sunken", NORMAL, gap(RUX_SHADOW_IN, RUX_POS_RIGHT, 2, 2),
         {"............",
          ".DDDDDDDDDL.",
          ".DKKKKKKKGL.",
          ".DK.......G.",
          ".DK.......G.",
          ".DGGGGGGGGL.",
          ".LLLLLLLLLL.",
          "............"}},
        {"box gap: the background, then the same frame", NORMAL,
         [](auto s, auto d) {
           // Same arguments as the first row of the table, so the picture is that one with each
           // dot inside the rectangle turned into G. The frame has to go on after the background,
           // or the fill would cover it.
           rux_draw_box_gap(s, d, NORMAL, RUX_SHADOW_OUT, 1, 1, 10, 6, RUX_POS_TOP, 2, 3);
         },
         {"............",
          ".LLGGGLLLLK.",
          ".LGGGGGGGGK.",
          ".LGGGGGGGDK.",
          ".LGGGGGGGDK.",
          ".LDDDDDDDDK.",
          ".KKKKKKKKKK.",
          "............"}},
        {"box gap without a shadow: only the background", NORMAL,
         [](auto s, auto d) {
           // The smaller 6 by 4 rectangle lets the row reuse filled. The gap's offset and width
           // leave no trace, since there is no frame to open.
           rux_draw_box_gap(s, d, NORMAL, RUX_SHADOW_NONE, 1, 1, 6, 4, RUX_POS_TOP, 2, 3);
         },
         filled('G')},
    });
  });
}

// The side passed is the open one, where a tab joins its page: it gets no bevel, and the two
// corners opposite it are left out of the bevel, which rounds the tab.
TEST(DrawParts, Extensions) {
  with_layer([] {
    // Shares one 8 by 6 rectangle at (1, 1) between the rows, so that the pictures differ by
    // state, shadow and side alone.
    auto tab = [](RuxStateType state, RuxShadowType shadow, RuxPositionType side) {
      return [=](auto s, auto d) {
        rux_draw_extension(s, d, state, shadow, 1, 1, 8, 6, side);
      };
    };
    // The left-out corners show which fill came first. In the active row they are N, the normal
    // background, while the inside is G, the active one. In the normal rows both fills have the
    // same colour, so the corners read G and only the active rows can tell the fills apart.
    check_pictures({
        // The rectangle first takes the normal background, the inside the
        // state's.
        {"open on top, raised, active", ACTIVE, tab(ACTIVE, RUX_SHADOW_OUT, RUX_POS_TOP),
         {"..........",
          ".LGGGGGDK.",
          ".LGGGGGDK.",
          ".LGGGGGDK.",
          ".LGGGGGDK.",
          ".LGDDDDDK.",
          ".NKKKKKKN.",
          ".........."}},
        {"open at the bottom, sunken", NORMAL, tab(NORMAL, RUX_SHADOW_IN, RUX_POS_BOTTOM),
         {"..........",
          ".GDDDDDDG.",
          ".DKKKKKKL.",
          ".DKGGGGGL.",
          ".DKGGGGGL.",
          ".DKGGGGGL.",
          ".DKGGGGGL.",
          ".........."}},
        {"open on the left, raised", NORMAL, tab(NORMAL, RUX_SHADOW_OUT, RUX_POS_LEFT),
         {"..........",
          ".LLLLLLLG.",
          ".GGGGGGGK.",
          ".GGGGGGDK.",
          ".GGGGGGDK.",
          ".DDDDDDDK.",
          ".KKKKKKKG.",
          ".........."}},
        {"no shadow: the normal background only", ACTIVE,
         tab(ACTIVE, RUX_SHADOW_NONE, RUX_POS_TOP),
         {"..........",
          ".NNNNNNNN.",
          ".NNNNNNNN.",
          ".NNNNNNNN.",
          ".NNNNNNNN.",
          ".NNNNNNNN.",
          ".NNNNNNNN.",
          ".........."}},
    });
  });
}

TEST(DrawParts, SlidersAndHandles) {
  with_layer([] {
    // Clip areas for the last two rows. The second starts at column 6 and is larger than the
    // canvas, so only its left edge cuts anything. Both must outlive check_pictures, because the
    // lambdas capture them by reference and pass their addresses.
    NoxRectangle corner = {0, 0, 3, 3}, right_part = {6, 0, 20, 20};
    check_pictures({
        {"horizontal slider: a box with a divider across its middle", NORMAL,
         [](auto s, auto d) {
           // The divider runs across the slider, so a horizontal slider gets a vertical line, at x
           // = 1 + 10 / 2 = 6. The two-pixel bevel leaves it rows 3 and 4, and a line that short
           // is just DD over LL.
           rux_draw_slider(s, d, NORMAL, RUX_SHADOW_OUT, 1, 1, 10, 6, RUX_ORIENTATION_HORIZONTAL);
         },
         {"............",
          ".LLLLLLLLLK.",
          ".LGGGGGGGGK.",
          ".LGGGGDDGDK.",
          ".LGGGGLLGDK.",
          ".LGDDDDDDDK.",
          ".KKKKKKKKKK.",
          "............"}},
        {"handle: a box with grip points inside the bevel", NORMAL,
         [](auto s, auto d) {
           // A grip point is a light pixel with a dark one a pixel down and right of it, such as
           // (3, 3) with (4, 4) and (6, 4) with (7, 5). Where the dark pixel would fall on the
           // bevel's own D, as at (13, 5), it cannot be told apart.
           rux_draw_handle(s, d, NORMAL, RUX_SHADOW_OUT, 1, 1, 14, 8, RUX_ORIENTATION_VERTICAL);
         },
         {"................",
          ".LLLLLLLLLLLLLK.",
          ".LGGGGGGGGGGGGK.",
          ".LGLGGGGGLGGGDK.",
          ".LGGDGLGGGDGLDK.",
          ".LGGGGGDGGGGGDK.",
          ".LGLGGGGGLGGGDK.",
          ".LGDDDDDDDDDDDK.",
          ".KKKKKKKKKKKKKK.",
          "................"}},
        {"handle with an area across the grip: the points inside it only", NORMAL,
         [&](auto s, auto d) {
           // The picture equals the one above with columns 0 to 5 blanked. The points keep their
           // places, such as L at (6, 4), so the pattern is laid out from the handle and not from
           // the area.
           rux_paint_handle(s, d, NORMAL, RUX_SHADOW_OUT, &right_part, NULL, NULL, 1, 1, 14, 8,
                            RUX_ORIENTATION_VERTICAL);
         },
         {"................",
          "......LLLLLLLLK.",
          "......GGGGGGGGK.",
          "......GGGLGGGDK.",
          "......LGGGDGLDK.",
          "......GDGGGGGDK.",
          "......GGGLGGGDK.",
          "......DDDDDDDDK.",
          "......KKKKKKKKK.",
          "................"}},
        {"handle with an area outside the bevel's inside: the box only", NORMAL,
         [&](auto s, auto d) {
           // Columns and rows 0 to 2 are open, which leaves four pixels of the bevel. The first
           // grip point would be at (3, 3), just outside, and the picture can be much smaller than
           // the handle.
           rux_paint_handle(s, d, NORMAL, RUX_SHADOW_OUT, &corner, NULL, NULL, 1, 1, 14, 8,
                            RUX_ORIENTATION_VERTICAL);
         },
         {"......", ".LL...", ".LG...", "......"}},
    });
  });
}

// The focus rectangle covers width + 1 by height + 1 pixels; -1 sizes
// stand for the drawable's size less one, so it traces the border.
TEST(DrawParts, FocusOutlinesTheWindowBorder) {
  with_layer([] {
    Scene scene;
    drawtest::Canvas canvas(100, 20);
    // The -1 sizes become 99 and 19 here, and the extra pixel each way makes the outline 100 by
    // 20, the full canvas.
    rux_draw_focus(scene.style(), canvas.pixmap(), 0, 0, -1, -1);
    drawtest::Pixels border = drawtest::rectangle(0, 0, 100, 20);
    // Taking the 98 by 18 inside out of the 100 by 20 rectangle leaves a ring one pixel wide, 2000
    // - 1764 = 236 pixels.
    for (const drawtest::Pixel &inside : drawtest::rectangle(1, 1, 98, 18)) border.erase(inside);
    EXPECT_EQ(canvas.drawn(), border);
    // The set comparison says which pixels were touched but not in what colour, so the colour is
    // checked apart. ASSERT stops at the first wrong pixel instead of reporting the whole ring.
    for (const drawtest::Pixel &p : border)
      ASSERT_EQ(canvas.at(p.first, p.second), scene.style()->black.pixel);
  });
}

// In add mode the rectangle is dashed, four on and four off; afterwards
// the shared black context draws solid lines again, ends included.
TEST(DrawParts, AddModeFocusIsDashedAndLeavesTheContextAsItWas) {
  with_layer([] {
    Scene scene;
    RuxStyle *style = scene.style();
    drawtest::Canvas canvas(30, 12);
    rux_paint_focus(style, canvas.pixmap(), NULL, NULL, "add-mode", 1, 1, 24, 8);
    drawtest::Pixels drawn = canvas.drawn();
    // The size passed is 24 by 8, so the outline covers 25 by 9 pixels from (1, 1).
    drawtest::Pixels outline = drawtest::rectangle(1, 1, 25, 9);
    for (const drawtest::Pixel &inside : drawtest::rectangle(2, 2, 23, 7)) outline.erase(inside);
    // Only a subset is asked for, since the gaps between dashes leave parts of the outline
    // undrawn.
    for (const drawtest::Pixel &p : drawn)
      EXPECT_TRUE(outline.count(p)) << p.first << "," << p.second;
    // The pattern starts at the top-left corner and is checked along the top edge: on for x 1 to
    // 4, off for 5 to 8, on again for 9 to 12. The other sides are only held to the outline.
    for (int x = 1; x <= 4; x++) EXPECT_TRUE(drawn.count({x, 1})) << x;
    for (int x = 5; x <= 8; x++) EXPECT_FALSE(drawn.count({x, 1})) << x;
    for (int x = 9; x <= 12; x++) EXPECT_TRUE(drawn.count({x, 1})) << x;

    // The context belongs to the style and serves later drawing too, so its line attributes are
    // read back from the context itself.
    NoxGCValues values;
    nox_gc_get_values(style->black_gc, &values);
    EXPECT_EQ(values.line_style, NOX_LINE_SOLID);
    EXPECT_EQ(values.cap_style, NOX_CAP_BUTT);

    drawtest::Canvas after(8, 6);
    // The K lines of this bevel are black. Dashes left over would put holes in them and another
    // cap style could move their ends, so the full picture confirms what the attributes say.
    rux_draw_shadow(style, after.pixmap(), NORMAL, RUX_SHADOW_OUT, 1, 1, 6, 4);
    expect_picture(after, style, NORMAL,
                   {"........",
                    ".LLLLLK.",
                    ".LGGGGK.",
                    ".LGDDDK.",
                    ".KKKKKK.",
                    "........"});
  });
}

}  // namespace
