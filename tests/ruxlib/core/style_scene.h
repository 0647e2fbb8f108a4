// A style realised on a 24-bit window, and pixel maps of what its drawing
// operations leave on a pixmap.
//
// Expected pictures are written as rows of letters, each letter one of the
// style's colours in the state of the case ('.' is a pixel left alone):
//   L light   D dark   G bg   F fg   E base   K black   W white
//   N bg of the normal state   S bg of the selected state
// The scene gives the style colours whose pixels are all different, so
// that every letter of a picture stands for one pixel value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "noxlib/layer_child.h"
#include "noxlib/test_draw_pixels.h"
#include "ruxlib/rux.h"
#include "support/logcapture.h"
#include "support/xserver.h"

namespace styletest {

inline std::string display() { return ruxtest::XServerEnvironment::display(); }

// Runs the body in a child process with the layer started.
inline void with_layer(const std::function<void()> &body) {
  noxtest::in_child([&] {
    noxtest::start_layer(display());
    body();
  });
}

// A fake widget: the flag word of its object header is all the drawing
// operations read (whether it has a window of its own).
struct FakeWidget {
  RuxObject object{};
  RuxWidget *widget() { return reinterpret_cast<RuxWidget *>(&object); }
};
constexpr ilvouint32 kNoWindowFlag = 1u << 5;

class Scene {
 public:
  Scene() {
    window_ = drawtest::new_window(32, 32);
    unattached_ = rux_style_new();
    RuxStyle *s = unattached_;
    s->fg[RUX_STATE_NORMAL] = {0, 0x4000, 0, 0};
    s->bg[RUX_STATE_NORMAL] = {0, 0x8080, 0x8080, 0x8080};
    s->base[RUX_STATE_NORMAL] = {0, 0, 0x8000, 0};
    s->bg[RUX_STATE_ACTIVE] = {0, 0x6000, 0x6000, 0xa000};
    s->fg[RUX_STATE_INSENSITIVE] = {0, 0x6000, 0x6000, 0};
    style_ = rux_style_attach(unattached_, window_);
  }
  ~Scene() {
    rux_style_detach(style_);
    rux_style_unref(unattached_);
    nox_window_destroy(window_);
  }
  Scene(const Scene &) = delete;
  Scene &operator=(const Scene &) = delete;

  RuxStyle *style() const { return style_; }
  NoxWindow *window() const { return window_; }

 private:
  NoxWindow *window_;
  RuxStyle *unattached_;
  RuxStyle *style_;
};

inline std::map<char, ilvouint32> legend(RuxStyle *style, RuxStateType s) {
  return {{'L', style->light[s].pixel},
          {'D', style->dark[s].pixel},
          {'G', style->bg[s].pixel},
          {'F', style->fg[s].pixel},
          {'E', style->base[s].pixel},
          {'K', style->black.pixel},
          {'W', style->white.pixel},
          {'N', style->bg[RUX_STATE_NORMAL].pixel},
          {'S', style->bg[RUX_STATE_SELECTED].pixel},
          {'.', drawtest::kSentinel}};
}

// The canvas as letters; a pixel no letter stands for shows as '?'.
inline std::vector<std::string> picture(const drawtest::Canvas &canvas, int width, int height,
                                        const std::map<char, ilvouint32> &letters,
                                        const std::string &preferred) {
  std::vector<ilvouint32> pixels = canvas.pixels();
  std::vector<std::string> rows;
  for (int y = 0; y < height; y++) {
    std::string row;
    for (int x = 0; x < width; x++) {
      ilvouint32 pixel = pixels[size_t(y * width + x)];
      char shown = '?';
      for (const auto &[letter, value] : letters)
        if (value == pixel && (shown == '?' || preferred.find(letter) != std::string::npos))
          shown = letter;
      row += shown;
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::string joined(const std::vector<std::string> &rows) {
  std::string out;
  for (const std::string &row : rows) out += "  " + row + "\n";
  return out;
}

// Checks the canvas against the expected rows, whose size is the
// canvas's.
inline void expect_picture(const drawtest::Canvas &canvas, RuxStyle *style, RuxStateType state,
                           const std::vector<std::string> &expected) {
  std::map<char, ilvouint32> letters = legend(style, state);
  std::string used;
  for (const std::string &row : expected)
    for (char c : row)
      if (used.find(c) == std::string::npos) used += c;
  for (char a : used)
    for (char b : used)
      ASSERT_TRUE(a == b || letters.at(a) != letters.at(b))
          << "the letters " << a << " and " << b << " stand for the same pixel";
  int width = int(expected[0].size()), height = int(expected.size());
  std::vector<std::string> actual = picture(canvas, width, height, letters, used);
  EXPECT_EQ(actual, expected) << "expected:\n" << joined(expected) << "drawn:\n" << joined(actual);
}

// One drawing on a fresh canvas of the picture's size.
struct PictureCase {
  const char *name;
  RuxStateType state;
  std::function<void(RuxStyle *, NoxDrawable *)> draw;
  std::vector<std::string> expected;
};

inline void check_pictures(const std::vector<PictureCase> &cases) {
  Scene scene;
  for (const PictureCase &c : cases) {
    SCOPED_TRACE(c.name);
    drawtest::Canvas canvas(int(c.expected[0].size()), int(c.expected.size()));
    c.draw(scene.style(), canvas.pixmap());
    expect_picture(canvas, scene.style(), c.state, c.expected);
  }
}

}  // namespace styletest
