// Accelerator names: the text syntax read and written, which combinations
// may be accelerators, and the default modifier mask.  The key symbol
// names come from the X library's own tables, so no display is needed.
#include <gtest/gtest.h>

#include <string>

#include <ruxlib/rux.h>

#include "support/logcapture.h"

namespace {

// Key symbols of Latin letters equal their character codes. Both cases of the letter are needed
// because the parser and the name writer give the lower-case symbol: 0x41 goes in and 0x61 is
// expected.
constexpr ilvouint kKey_a = 0x61;
constexpr ilvouint kKey_A = 0x41;
constexpr ilvouint kKey_x = 0x78;
constexpr ilvouint kKey_F1 = 0xFFBE;
// Alt is the Mod1 bit, so "<alt>" and "<Mod1>" must parse to the same mask, and a set Mod1 bit is
// written as "<Alt>".
constexpr ilvouint kShift = NOX_SHIFT_MASK, kControl = NOX_CONTROL_MASK, kAlt = NOX_MOD1_MASK;

// A key of 0 means that no key was recognised. The modifiers may still be nonzero then, since
// groups read before the bad part are kept.
struct ParseCase {
  std::string text;
  ilvouint key;
  ilvouint mods;
};

// Names no key, so the row that uses it expects key 0 with the Alt in front of it intact.
std::string long_key_name() { return std::string(5000, 'q'); }

// Even steps add the unknown word and odd steps add Shift, 1000 of each. Unknown groups add no bit
// and a repeated Shift sets the same bit again, so the result is plain Shift with F1.
std::string many_modifiers() {
  std::string text;
  for (int i = 0; i < 2000; i++) text += i % 2 ? "<Shift>" : "<Unknown>";
  return text + "F1";
}

TEST(AcceleratorParse, ModifierSpellingsUnknownGroupsAndTruncatedText) {
  const ParseCase cases[] = {
      {"<ctrl><SHIFT>a", kKey_a, kControl | kShift},
      {"<Control>A", kKey_a, kControl},
      {"<Ctl>x", kKey_x, kControl},
      {"<Shft>a", kKey_a, kShift},
      {"<alt>F1", kKey_F1, kAlt},
      {"<Release>a", kKey_a, NOX_RELEASE_MASK},
      {"<Mod1>a", kKey_a, kAlt},
      {"<mod2>a", kKey_a, NOX_MOD2_MASK},
      {"<Mod3>F1", kKey_F1, NOX_MOD3_MASK},
      {"<Mod4>a", kKey_a, NOX_MOD4_MASK},
      {"<MOD5>a", kKey_a, NOX_MOD5_MASK},
      {"<Mod6>F1", kKey_F1, 0},
      {"<Mod0>F1", kKey_F1, 0},
      {"<Meta>x", kKey_x, 0},
      {"<>a", kKey_a, 0},
      {"<>", 0, 0},
      {"", 0, 0},
      {"F1", kKey_F1, 0},
      // Truncated words read nothing past the end of the text.
      {"<Control", 0, 0},
      {"<Mod1", 0, 0},
      {"<Shift>a<", 0, kShift},
      {"<Shift><Alt", 0, kShift},
      // The key name is the whole rest of the text.
      {"<Control> a", 0, kControl},
      {"<Control>Nonesuch", 0, kControl},
      {"<Shift>F1<Alt>", 0, kShift},
      {"<Alt>" + long_key_name(), 0, kAlt},
      {many_modifiers(), kKey_F1, kShift},
  };
  for (const ParseCase &c : cases) {
    // The text is cut to 40 characters so that a failure in the 5000-letter row stays readable.
    SCOPED_TRACE(c.text.substr(0, 40));
    // No row expects 99 for either output, so a row that expects 0 fails if the parser leaves an
    // output unwritten.
    ilvouint key = 99;
    NoxModifierType mods = NoxModifierType(99);
    rux_accelerator_parse(c.text.c_str(), &key, &mods);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(ilvouint(mods), c.mods);
  }
}

TEST(AcceleratorParse, EitherOutputMayBeOmitted) {
  ilvouint key = 0;
  NoxModifierType mods = NoxModifierType(0);
  rux_accelerator_parse("<Control>a", &key, nullptr);
  rux_accelerator_parse("<Control>a", nullptr, &mods);
  // With both outputs left out there is nothing to compare; the call only has to return.
  rux_accelerator_parse("<Control>a", nullptr, nullptr);
  EXPECT_EQ(key, kKey_a);
  EXPECT_EQ(ilvouint(mods), kControl);
}

TEST(AcceleratorParse, NullTextIsRefusedAndClearsTheOutputs) {
  ruxtest::LogCapture log;
  // Both outputs start nonzero, otherwise the zeros checked below would not show that they were
  // cleared.
  ilvouint key = 7;
  NoxModifierType mods = NOX_SHIFT_MASK;
  rux_accelerator_parse(nullptr, &key, &mods);
  EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `accelerator != NULL' failed"))
      << log.dump();
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(ilvouint(mods), 0u);
}

struct NameCase {
  ilvouint key;
  ilvouint mods;
  const char *name;
};

TEST(AcceleratorName, ModifierWordsInOrderThenTheLowerCaseKey) {
  // The words come in a fixed order, whatever bits are set: Release, Shift, Control, Alt, then
  // Mod2 to Mod5. Lock and the button bits give no word.
  const NameCase cases[] = {
      {kKey_a, kShift | kControl | NOX_LOCK_MASK, "<Shift><Control>a"},
      {kKey_a, kAlt | NOX_RELEASE_MASK, "<Release><Alt>a"},
      {kKey_A, kControl, "<Control>a"},
      {kKey_F1, 0, "F1"},
      {kKey_F1, NOX_MOD2_MASK | NOX_MOD3_MASK | NOX_MOD4_MASK | NOX_MOD5_MASK,
       "<Mod2><Mod3><Mod4><Mod5>F1"},
      {kKey_x, NOX_MODIFIER_MASK, "<Release><Shift><Control><Alt><Mod2><Mod3><Mod4><Mod5>x"},
      {kKey_x, NOX_BUTTON1_MASK | NOX_BUTTON5_MASK | 0x4000u | 0x80000000u, "x"},
      // A key symbol without a name gives only the modifier words.
      {0x20000000, kControl | NOX_MOD5_MASK, "<Control><Mod5>"},
      {0x20000000, 0, ""},
  };
  for (const NameCase &c : cases) {
    SCOPED_TRACE(c.name);
    ilvochar *name = rux_accelerator_name(c.key, NoxModifierType(c.mods));
    // The comparison tells an empty string from a null pointer, so the last row also requires a
    // real string for a key without a name. The caller frees it like the others.
    EXPECT_STREQ(name, c.name);
    ilvo_free(name);
  }
}

TEST(AcceleratorName, ParsingANameGivesBackTheCombination) {
  // Lock and the button bits are not written, so they do not come back.
  constexpr ilvouint kPrinted = NOX_RELEASE_MASK | 0xFDu;
  for (ilvouint key : {kKey_a, kKey_A, kKey_F1, ilvouint(0xFF0D) /* Return */}) {
    // Covers all 256 combinations of the eight low modifier bits.
    for (ilvouint mods = 0; mods <= 0xFF; mods++) {
      // Release is tied to the Shift bit, which tests it both set and clear without another loop:
      // 5 (Shift and Control) gets it, 4 (Control) does not.
      ilvouint with_release = mods | (mods & 1 ? NOX_RELEASE_MASK : 0);
      ilvochar *name = rux_accelerator_name(key, NoxModifierType(with_release));
      ilvouint parsed_key = 0;
      NoxModifierType parsed_mods = NoxModifierType(0);
      rux_accelerator_parse(name, &parsed_key, &parsed_mods);
      EXPECT_EQ(parsed_key, nox_keyval_to_lower(key)) << name;
      // For mods 3 (Shift and Lock) the name is written from Release, Shift and Lock. The mask
      // 0xFD lacks bit 2, so Release and Shift are expected back.
      EXPECT_EQ(ilvouint(parsed_mods), with_release & kPrinted) << name;
      ilvo_free(name);
    }
  }
}

TEST(AcceleratorValid, ControlCharactersAndReservedKeysAreRefused) {
  // The rows sit on the edges of the refused ranges, such as 31 beside 32, and on allowed keys
  // next to reserved ones, so that a range one too wide or too narrow fails.
  const struct {
    ilvouint key;
    bool valid;
  } cases[] = {
      {0, false},       {10, false},      {31, false},      {32, true},
      {kKey_a, true},   {0xFF, true},     {kKey_F1, true},  {0xFF0D, true} /* Return */,
      {0xFF08, false} /* BackSpace */,    {0xFFFF, false} /* Delete */,
      {0xFF09, false} /* Tab */,          {0xFE20, false} /* ISO_Left_Tab */,
      {0xFF51, false} /* Left */,         {0xFF98, false} /* KP_Right */,
      {0xFFE1, false} /* Shift_L */,      {0xFFEE, false} /* Hyper_R */,
      {0xFF7F, false} /* Num_Lock */,     {0xFED5, false} /* Terminate_Server */,
      {0xFE7A, false} /* AudibleBell_Enable */,
      {0xFED3, true} /* between the virtual-screen keys */,
      {0xFF9E, true} /* KP_Insert, next to KP_Delete */,
  };
  for (const auto &c : cases) {
    // The trace prints the key in decimal: BackSpace, 0xFF08, appears as 65288.
    SCOPED_TRACE(c.key);
    EXPECT_EQ(bool(rux_accelerator_valid(c.key, NoxModifierType(0))), c.valid);
    // The verdict depends on the key alone; adding every modifier neither rescues a reserved key
    // nor spoils a good one.
    EXPECT_EQ(bool(rux_accelerator_valid(c.key, NOX_MODIFIER_MASK)), c.valid);
  }
}

TEST(AcceleratorDefaultModMask, StartsAsShiftControlAltAndKeepsOnlyModifierBits) {
  EXPECT_EQ(rux_accelerator_get_default_mod_mask(), kShift | kControl | kAlt);
  // Of the bits passed in, only Mod4 lies within the modifier mask; everything from 0x4000 upwards
  // must be dropped.
  rux_accelerator_set_default_mod_mask(NoxModifierType(NOX_MOD4_MASK | 0xFFFFC000u));
  EXPECT_EQ(rux_accelerator_get_default_mod_mask(), ilvouint(NOX_MOD4_MASK));
  // The mask belongs to the whole process and this test does not run in a child, so the starting
  // value is put back for whatever runs next.
  rux_accelerator_set_default_mod_mask(NoxModifierType(kShift | kControl | kAlt));
  EXPECT_EQ(rux_accelerator_get_default_mod_mask(), kShift | kControl | kAlt);
}

}  // namespace
