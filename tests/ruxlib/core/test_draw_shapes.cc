// The default lines, bevels and shapes, pixel by pixel: lines, shadows,
// polygons, arrows, diamonds and strings, one table per family, with
// clipping to an area and the operations the default class leaves
// undrawn.
#include <gtest/gtest.h>

#include "style_scene.h"

// Checks the basic drawing calls by the pixels they leave on a canvas. Where the pixels are fixed,
// a table of letter pictures goes through check_pictures; where the server or the font decides
// them, a test works out from the drawn pixels what has to hold. Two tests then look beyond a
// single picture: one draws twice with the same contexts, the other expects an empty canvas and
// log messages. The tests run inside with_layer and share no state of their own.
RUX_TEST_X_SERVER();

using namespace styletest;

namespace {

constexpr RuxStateType NORMAL = RUX_STATE_NORMAL;
// Tested beside the normal state because label lines and strings then gain a white copy under the
// foreground.
constexpr RuxStateType INSENSITIVE = RUX_STATE_INSENSITIVE;

// The arguments give the two ends, both included, and then the fixed coordinate: 1, 6, 1 is
// columns 1 to 6 from row 1 down, and 0, 3, 2 is rows 0 to 3 from column 2. The line is two pixels
// thick.
TEST(DrawShapes, Lines) {
  with_layer([] {
    check_pictures({
        // A dark line over a light one, stepped by a pixel at each end.
        {"hline", NORMAL,
         [](auto s, auto d) { rux_draw_hline(s, d, NORMAL, 1, 6, 1); },
         {"........",
          ".DDDDDL.",
          ".LLLLLL.",
          "........"}},
        {"vline", NORMAL,
         [](auto s, auto d) { rux_draw_vline(s, d, NORMAL, 0, 3, 2); },
         {"..DD....",
          "..DL....",
          "..DL....",
          "..LL...."}},
        {"label line, insensitive: white shifted under the fg line", INSENSITIVE,
         [](auto s, auto d) {
           // The "label" detail replaces the two-tone line by a single one in the foreground
           // colour. The white copy runs from (2, 2) to (6, 2), one pixel right and down of (1, 1)
           // to (5, 1).
           rux_paint_hline(s, d, INSENSITIVE, NULL, NULL, "label", 1, 5, 1);
         },
         {"........",
          ".FFFFF..",
          "..WWWWW.",
          "........"}},
        {"label line, sensitive", NORMAL,
         [](auto s, auto d) {
           // The same call in the normal state must leave the row below untouched, so the white
           // copy depends on the state and not on the detail alone.
           rux_paint_hline(s, d, NORMAL, NULL, NULL, "label", 1, 5, 1);
         },
         {"........",
          ".FFFFF..",
          "........",
          "........"}},
    });
  });
}

TEST(DrawShapes, Shadows) {
  with_layer([] {
    // Keeps the 6 by 4 rectangle at (1, 1) for each shadow type. The type is copied into the inner
    // lambda, which runs after this one has returned.
    auto shadow = [](RuxShadowType type) {
      return [type](auto s, auto d) { rux_draw_shadow(s, d, NORMAL, type, 1, 1, 6, 4); };
    };
    // The corners (6, 1) and (1, 4) belong to two sides at once and show which line is drawn over
    // the other: D has both in the sunken bevel and K has both in the raised one. The -1 row draws
    // on a canvas with no margin, so its picture is the raised one without the dots.
    check_pictures({
        {"in", NORMAL, shadow(RUX_SHADOW_IN),
         {"........",
          ".DDDDDD.",
          ".DKKKKL.",
          ".DKGGGL.",
          ".DLLLLL.",
          "........"}},
        {"out", NORMAL, shadow(RUX_SHADOW_OUT),
         {"........",
          ".LLLLLK.",
          ".LGGGGK.",
          ".LGDDDK.",
          ".KKKKKK.",
          "........"}},
        {"etched in", NORMAL, shadow(RUX_SHADOW_ETCHED_IN),
         {"........",
          ".DDDDDL.",
          ".DLLLDL.",
          ".DDDDDL.",
          ".LLLLLL.",
          "........"}},
        {"etched out", NORMAL, shadow(RUX_SHADOW_ETCHED_OUT),
         {"........",
          ".LLLLLD.",
          ".LDDDLD.",
          ".LLLLLD.",
          ".DDDDDD.",
          "........"}},
        {"none", NORMAL, shadow(RUX_SHADOW_NONE),
         {"........",
          "........",
          "........",
          "........",
          "........",
          "........"}},
        {"sizes -1: the whole drawable", NORMAL,
         [](auto s, auto d) { rux_draw_shadow(s, d, NORMAL, RUX_SHADOW_OUT, 0, 0, -1, -1); },
         {"LLLLLK",
          "LGGGGK",
          "LGDDDK",
          "KKKKKK"}},
    });
  });
}

TEST(DrawShapes, Polygons) {
  // The fifth point repeats the first to close the outline. The array is static so that the
  // lambdas below can use it with an empty capture list.
  static NoxPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};
  with_layer([] {
    // Clockwise from the top-left corner: the top and left edges take the
    // top-left contexts, the right and bottom edges the bottom-right ones.
    check_pictures({
        {"raised outline", NORMAL,
         [](auto s, auto d) {
           // Each edge is drawn on its own pixels and once more a pixel further out. The top edge
           // at y = 2 is K with a row of D above it at y = 1, and outer corners such as (1, 1)
           // stay untouched because the outer lines do not meet.
           rux_draw_polygon(s, d, NORMAL, RUX_SHADOW_OUT, square, 5, FALSE);
         },
         {".........",
          "..DDDDD..",
          ".DKKKKLG.",
          ".DK...LG.",
          ".DK...LG.",
          ".DK...LG.",
          ".DKLLLLG.",
          "..GGGGG..",
          "........."}},
        {"sunken and filled", NORMAL,
         [](auto s, auto d) {
           // The lines lie over the fill, so it shows only in the 3 by 3 pixels from (3, 3) to (5,
           // 5) that the inner lines leave free.
           rux_draw_polygon(s, d, NORMAL, RUX_SHADOW_IN, square, 5, TRUE);
         },
         {".........",
          "..GGGGG..",
          ".GLLLLDK.",
          ".GLGGGDK.",
          ".GLGGGDK.",
          ".GLGGGDK.",
          ".GLDDDDK.",
          "..KKKKK..",
          "........."}},
        {"no shadow draws nothing, not even the fill", NORMAL,
         [](auto s, auto d) {
           // Filling is requested here on purpose: the shadow type decides first, and with none
           // the call ends before the fill.
           rux_draw_polygon(s, d, NORMAL, RUX_SHADOW_NONE, square, 5, TRUE);
         },
         {"....", "....", "...."}},
    });
  });
}

TEST(DrawShapes, Arrows) {
  with_layer([] {
    // Width and height vary with the direction, 9 by 5 for up and down and 5 by 9 for right, so
    // that the slanted edges move one pixel per row and their pixels are exact.
    auto arrow = [](RuxShadowType shadow, RuxArrowType type, ilvoboolean fill, int width,
                    int height) {
      return [=](auto s, auto d) {
        rux_draw_arrow(s, d, NORMAL, shadow, type, fill, 1, 1, width, height);
      };
    };
    // In the unfilled arrow the lines cover almost everything, and the one inner pixel left
    // untouched is (5, 3). In the filled ones the fill and one of the inner lines share the letter
    // G, so only the outline is told apart there.
    check_pictures({
        {"up, sunken, filled", NORMAL, arrow(RUX_SHADOW_IN, RUX_ARROW_UP, TRUE, 9, 5),
         {"...........",
          ".....D.....",
          "....DKL....",
          "...DKGGL...",
          "..DKGGGGL..",
          ".DKLLLLLGL.",
          "..........."}},
        {"down, raised", NORMAL, arrow(RUX_SHADOW_OUT, RUX_ARROW_DOWN, FALSE, 9, 5),
         {"...........",
          ".LGLLLLLDK.",
          "..LGGGGDK..",
          "...LG.DK...",
          "....LDK....",
          ".....K.....",
          "..........."}},
        {"right, raised, filled", NORMAL, arrow(RUX_SHADOW_OUT, RUX_ARROW_RIGHT, TRUE, 5, 9),
         {".......",
          ".L.....",
          ".LG....",
          ".LGL...",
          ".LGGL..",
          ".LGGGK.",
          ".LGGK..",
          ".LGK...",
          ".LK....",
          ".K.....",
          "......."}},
        {"no shadow draws nothing, not even the fill", NORMAL,
         arrow(RUX_SHADOW_NONE, RUX_ARROW_UP, TRUE, 9, 5),
         {"...........", "...........", "...........", "...........", "...........",
          "...........", "..........."}},
    });
  });
}

// The etched arrows' outlines are not at 45 degrees, so their exact pixels
// are the server's; what counts is that only the two etched colours are
// drawn, inside the arrow's rectangle, both of them.
TEST(DrawShapes, EtchedArrowsDrawInLightAndDarkOnly) {
  with_layer([] {
    Scene scene;
    for (RuxArrowType type : {RUX_ARROW_UP, RUX_ARROW_DOWN, RUX_ARROW_LEFT, RUX_ARROW_RIGHT}) {
      SCOPED_TRACE(type);
      // A fresh canvas for each direction keeps one arrow's pixels from counting for the next.
      drawtest::Canvas canvas(12, 12);
      rux_draw_arrow(scene.style(), canvas.pixmap(), NORMAL, RUX_SHADOW_ETCHED_IN, type, FALSE,
                     1, 1, 9, 9);
      std::vector<std::string> drawn = picture(canvas, 12, 12, legend(scene.style(), NORMAL), "LD");
      // Collects each colour letter once, in the order the scan meets it.
      std::string letters;
      for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++) {
          char c = drawn[size_t(y)][size_t(x)];
          if (c == '.') continue;
          // The arrow is 9 by 9 at (1, 1), so columns and rows 1 to 9 are its own. The 12 by 12
          // canvas leaves room for strays to show.
          EXPECT_TRUE(x >= 1 && x <= 9 && y >= 1 && y <= 9) << x << "," << y;
          if (letters.find(c) == std::string::npos) letters += c;
        }
      // Which colour is met first depends on the direction of the arrow. Sorting makes "LD" and
      // "DL" the same answer, while a missing or a third colour still fails.
      std::sort(letters.begin(), letters.end());
      EXPECT_EQ(letters, "DL");
    }
  });
}

TEST(DrawShapes, Diamonds) {
  with_layer([] {
    // An 8 by 8 rectangle at (1, 1) puts the top tip at x = 1 + 8 / 2 = 5. Each side is three
    // nested lines, from the outside L, L, G above and K, D, D below when raised. The side tips in
    // row 5 take the upper half's colours.
    auto diamond = [](RuxShadowType shadow) {
      return [=](auto s, auto d) { rux_draw_diamond(s, d, NORMAL, shadow, 1, 1, 8, 8); };
    };
    // The outermost pair of lines reaches one pixel past the rectangle.
    check_pictures({
        {"sunken", NORMAL, diamond(RUX_SHADOW_IN),
         {"...........",
          ".....D.....",
          "....DDD....",
          "...DDKDD...",
          "..DDK.KDD..",
          ".DDK...KDD.",
          "..LLG.GLL..",
          "...LLGLL...",
          "....LLL....",
          ".....L.....",
          "..........."}},
        {"raised", NORMAL, diamond(RUX_SHADOW_OUT),
         {"...........",
          ".....L.....",
          "....LLL....",
          "...LLGLL...",
          "..LLG.GLL..",
          ".LLG...GLL.",
          "..KDD.DDK..",
          "...KDDDK...",
          "....KDK....",
          ".....K.....",
          "..........."}},
        {"etched draws nothing", NORMAL, diamond(RUX_SHADOW_ETCHED_IN),
         {"....", "....", "...."}},
    });
  });
}

// Strings in the style's font: fg at the position, and for the
// insensitive state a white copy one pixel down and right beneath it.
TEST(DrawShapes, Strings) {
  with_layer([] {
    Scene scene;
    RuxStyle *style = scene.style();
    const int width = 40, height = 20;
    drawtest::Canvas reference(width, height);
    // Draws the same text in the same font and place with a plain context, which gives the glyphs'
    // pixels without fixing the shape of any letter in the test.
    nox_draw_string(reference.pixmap(), style->font, reference.gc(), 3, 14, "Rux");
    drawtest::Pixels glyphs = reference.drawn();
    // With no glyph pixels the loops below would only compare untouched pixels and prove nothing.
    ASSERT_FALSE(glyphs.empty());

    for (RuxStateType state : {NORMAL, INSENSITIVE}) {
      SCOPED_TRACE(state);
      drawtest::Canvas canvas(width, height);
      rux_draw_string(style, canvas.pixmap(), state, 3, 14, "Rux");
      std::map<char, ilvouint32> letters = legend(style, state);
      for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
          bool glyph = glyphs.count({x, y}) != 0;
          // A glyph pixel at (x - 1, y - 1) throws its white copy on (x, y).
          bool shifted = state == INSENSITIVE && glyphs.count({x - 1, y - 1}) != 0;
          // The glyph is asked first because the foreground lies over the white: a pixel that
          // belongs to both must be F. Pixels in neither must still hold the value of an untouched
          // canvas.
          ilvouint32 expected = glyph     ? letters['F']
                                : shifted ? letters['W']
                                          : drawtest::kSentinel;
          ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
        }
    }
  });
}

// An area clips every context the operation draws with, and only for
// that operation: the same contexts draw unclipped afterwards.
TEST(DrawShapes, AreaClipsForOneOperation) {
  with_layer([] {
    Scene scene;
    RuxStyle *style = scene.style();
    // Opens columns 0 to 3. The bevel uses four colours and all of them occur there, so a context
    // that missed the clip would show beyond column 3.
    NoxRectangle left_half = {0, 0, 4, 6};
    drawtest::Canvas canvas(8, 6);
    rux_paint_shadow(style, canvas.pixmap(), NORMAL, RUX_SHADOW_IN, &left_half, NULL, NULL, 1, 1,
                     6, 4);
    expect_picture(canvas, style, NORMAL,
                   {"........",
                    ".DDD....",
                    ".DKK....",
                    ".DKG....",
                    ".DLL....",
                    "........"});
    // Pixels left by the clipped drawing would otherwise stand in for pixels the second one failed
    // to draw.
    canvas.clear();
    // The same call without an area. A clip still set on one of the contexts would cut its lines
    // off at column 4.
    rux_draw_shadow(style, canvas.pixmap(), NORMAL, RUX_SHADOW_IN, 1, 1, 6, 4);
    expect_picture(canvas, style, NORMAL,
                   {"........",
                    ".DDDDDD.",
                    ".DKKKKL.",
                    ".DKGGGL.",
                    ".DLLLLL.",
                    "........"});
  });
}

TEST(DrawShapes, OvalCrossAndRampOnlyWarn) {
  with_layer([] {
    Scene scene;
    RuxStyle *style = scene.style();
    drawtest::Canvas canvas(8, 8);
    // Made before the calls, so that their messages are collected.
    ruxtest::LogCapture log;
    // The second round shows that the warning comes with each call and not just the first: three
    // functions twice make the six counted below.
    for (int round = 0; round < 2; round++) {
      rux_draw_oval(style, canvas.pixmap(), NORMAL, RUX_SHADOW_OUT, 0, 0, 8, 8);
      rux_draw_cross(style, canvas.pixmap(), NORMAL, RUX_SHADOW_OUT, 0, 0, 8, 8);
      rux_draw_ramp(style, canvas.pixmap(), NORMAL, RUX_SHADOW_OUT, 0, 0, 8, 8, 1);
    }
    EXPECT_TRUE(canvas.drawn().empty());
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 6u) << log.dump();
    // The messages carry the names of the default implementations, not of the rux_draw functions
    // called here.
    for (const char *name : {"rux_default_draw_oval", "rux_default_draw_cross",
                             "rux_default_draw_ramp"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                          std::string(name) +
                              "(): FIXME, this function is currently unimplemented"))
          << log.dump();
  });
}

}  // namespace
