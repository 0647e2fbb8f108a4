// The allowed input styles and the conversions between wide characters
// and the locale's multibyte text, in the "C" locale and in a UTF-8 one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "../support/logcapture.h"
#include "../support/xserver.h"
#include "layer_child.h"

RUX_TEST_X_SERVER();

using namespace noxtest;

namespace {

// Each row names one preedit and one status style, so that the allowed
// mask it leaves does not depend on the rows before it.
TEST(InputStyles, NamingAStyleAllowsItAndEverySimplerOne) {
  struct Row {
    ilvouint named;
    ilvouint allowed;
  } rows[] = {
      {NOX_IM_PREEDIT_NONE | NOX_IM_STATUS_NONE, 0x810},
      {NOX_IM_PREEDIT_NOTHING | NOX_IM_STATUS_NOTHING, 0xC18},
      {NOX_IM_PREEDIT_AREA | NOX_IM_STATUS_AREA, 0xD19},
      {NOX_IM_PREEDIT_POSITION | NOX_IM_STATUS_CALLBACKS, 0xF1D},
      {NOX_IM_PREEDIT_CALLBACKS | NOX_IM_STATUS_NONE, 0x81F},
      // Of several named styles the simplest decides.
      {NOX_IM_PREEDIT_AREA | NOX_IM_PREEDIT_NOTHING | NOX_IM_STATUS_CALLBACKS, 0xF18},
  };
  for (const Row &row : rows)
    EXPECT_EQ(ilvouint(nox_im_set_best_style(NoxIMStyle(row.named))), row.allowed)
        << std::hex << row.named;
  // A part that is not named keeps what it allowed.
  EXPECT_EQ(ilvouint(nox_im_set_best_style(NOX_IM_STATUS_NONE)), 0x818u);
}

TEST(InputStyles, DecidingWithoutAStyleListIsRefused) {
  ruxtest::LogCapture log;
  EXPECT_EQ(nox_im_decide_style(NoxIMStyle(0xFFF)), 0);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "xim_styles != NULL")) << log.dump();
}

std::vector<NoxWChar> to_wide(const char *text, int capacity) {
  std::vector<NoxWChar> wide(size_t(capacity) + 1, 0x5A5A5A5A);
  int n = nox_mbstowcs(wide.data(), text, capacity);
  EXPECT_EQ(wide[size_t(capacity)], 0x5A5A5A5Au) << "written past the capacity";
  wide.resize(size_t(std::max(n, 0)));
  if (n < 0) wide.push_back(NoxWChar(-1));
  return wide;
}

std::string to_multibyte(std::vector<NoxWChar> wide) {
  wide.push_back(0);
  ilvochar *text = nox_wcstombs(wide.data());
  std::string out = text ? text : "(null)";
  ilvo_free(text);
  return out;
}

struct Conversion {
  const char *multibyte;
  std::vector<NoxWChar> wide;
};

// Multibyte to wide and back, with a capacity that holds the whole text.
void expect_round_trips(const std::vector<Conversion> &table) {
  for (const Conversion &row : table) {
    EXPECT_EQ(to_wide(row.multibyte, 64), row.wide) << row.multibyte;
    EXPECT_EQ(to_multibyte(row.wide), row.multibyte) << row.multibyte;
  }
}

TEST(TextConversion, InTheCLocaleEachByteIsOneSignedCharacter) {
  setenv("LC_ALL", "C", 1);
  EXPECT_STREQ(nox_set_locale(), "C");
  expect_round_trips({
      {"", {}},
      {"abc", {'a', 'b', 'c'}},
      {"\xE9", {0xFFFFFFE9u}},
      {"\x7F\x80\xFF", {0x7F, 0xFFFFFF80u, 0xFFFFFFFFu}},
      {"\xC3\xA9", {0xFFFFFFC3u, 0xFFFFFFA9u}},
  });
  // Wide characters lose everything above their low byte.
  EXPECT_EQ(to_multibyte({0x141, 0x20AC, 'z'}),
            "\x41\xAC"
            "z");
  // The capacity bounds the count; no terminator is written.
  EXPECT_EQ(to_wide("abcdef", 3), (std::vector<NoxWChar>{'a', 'b', 'c'}));
  EXPECT_EQ(to_wide("abc", 0), (std::vector<NoxWChar>{}));
}

TEST(TextConversion, InAUtf8LocaleTextGoesThroughTheXLibrary) {
  in_child([] {
    setenv("LC_ALL", "C.UTF-8", 1);
    start_layer(ruxtest::XServerEnvironment::display());
    ruxtest::LogCapture log;
    const std::string name = nox_set_locale();
    EXPECT_TRUE(name == "C.UTF-8" || name == "C.utf8") << name;
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
    expect_round_trips({
        {"", {}},
        {"abc", {'a', 'b', 'c'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC 5", {0x20AC, ' ', '5'}},
        {"\xE4\xB8\xAD\xE6\x96\x87", {0x4E2D, 0x6587}},
    });
    EXPECT_EQ(to_wide("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3),
              (std::vector<NoxWChar>{0x20AC, 0x20AC, 0x20AC}));
    EXPECT_EQ(to_wide("abcdef", 3), (std::vector<NoxWChar>{'a', 'b', 'c'}));

    // Every ASCII character converts as the X library converts it, both
    // ways, alone and beside a character outside ASCII.
    std::string ascii;
    for (int c = 1; c < 0x80; c++) ascii += char(c);
    for (const std::string &text : {ascii, ascii + "\xC3\xA9"}) {
      char *list[] = {const_cast<char *>(text.c_str())};
      XTextProperty property{};
      ASSERT_GE(XmbTextListToTextProperty(nox_display, list, 1, XTextStyle, &property), Success);
      wchar_t **strings = nullptr;
      int n = 0;
      ASSERT_GE(XwcTextPropertyToTextList(nox_display, &property, &strings, &n), Success);
      XFree(property.value);
      ASSERT_EQ(n, 1);
      std::vector<NoxWChar> expected(strings[0], strings[0] + wcslen(strings[0]));
      XwcFreeStringList(strings);
      EXPECT_EQ(to_wide(text.c_str(), 256), expected) << text.size() << " bytes";
      EXPECT_EQ(to_multibyte(expected), text) << text.size() << " bytes";
    }
  });
}

TEST(TextConversion, NullTextIsRefused) {
  ruxtest::LogCapture log;
  NoxWChar wide[4];
  EXPECT_EQ(nox_mbstowcs(wide, nullptr, 4), -1);
  EXPECT_EQ(nox_wcstombs(nullptr), nullptr);
  EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
}

}  // namespace
