// The shared default font of new styles when the server lacks it: "fixed"
// in its place, and without that the program ends.  The font path is the
// server's own state, so this program has a server to itself and puts the
// path back after each case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "style_scene.h"

RUX_TEST_X_SERVER();

using namespace styletest;

namespace {

// Sets the server's font path for as long as it lives, over a connection
// of its own.
class FontPath {
 public:
  explicit FontPath(std::vector<std::string> directories) {
    display_ = XOpenDisplay(display().c_str());
    char **saved = XGetFontPath(display_, &saved_count_);
    for (int i = 0; i < saved_count_; i++) saved_.push_back(saved[i]);
    XFreeFontPath(saved);
    set(directories);
  }
  ~FontPath() {
    set(saved_);
    XCloseDisplay(display_);
  }
  FontPath(const FontPath &) = delete;
  FontPath &operator=(const FontPath &) = delete;

 private:
  void set(const std::vector<std::string> &directories) {
    std::vector<char *> pointers;
    for (const std::string &d : directories) pointers.push_back(const_cast<char *>(d.c_str()));
    XSetFontPath(display_, pointers.data(), int(pointers.size()));
    XSync(display_, False);
  }
  Display *display_;
  int saved_count_ = 0;
  std::vector<std::string> saved_;
};

// A directory that holds no fonts at all.
std::string empty_font_directory() {
  char pattern[] = "/tmp/rux-fonts-XXXXXX";
  std::string directory = mkdtemp(pattern);
  FILE *index = std::fopen((directory + "/fonts.dir").c_str(), "w");
  std::fputs("0\n", index);
  std::fclose(index);
  return directory;
}

TEST(StyleFont, FixedStandsInForTheMissingDefault) {
  noxtest::in_child([] {
    FontPath only_misc({"/usr/share/fonts/X11/misc"});
    noxtest::start_layer(display());
    ASSERT_EQ(nox_font_load("-adobe-helvetica-medium-r-normal--*-120-*-*-*-*-*-*"), nullptr);
    RuxStyle *style = rux_style_new();
    ASSERT_NE(style->font, nullptr);
    NoxFont *fixed = nox_font_load("fixed");
    ASSERT_NE(fixed, nullptr);
    // The same monospaced metrics.
    EXPECT_EQ(nox_char_width(style->font, 'i'), nox_char_width(style->font, 'm'));
    EXPECT_EQ(nox_char_width(style->font, 'm'), nox_char_width(fixed, 'm'));
    EXPECT_EQ(style->font->ascent, fixed->ascent);
    nox_font_unref(fixed);
    rux_style_unref(style);
  });
}

TEST(StyleFont, NoFontAtAllEndsTheProgram) {
  std::string directory = empty_font_directory();
  noxtest::in_child([&] {
    FontPath nothing({directory});
    EXPECT_DEATH(
        {
          noxtest::start_layer(display());
          rux_style_new();
        },
        "Unable to load default font\\.");
  });
  std::remove((directory + "/fonts.dir").c_str());
  rmdir(directory.c_str());
}

}  // namespace
