// Accelerator names: validity, the text syntax and the default modifier
// mask of new accelerator groups.
#include "ruxlib/core/ruxaccelgroup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace {

// Shift, Control and Mod1: Lock, Num_Lock (usually a Mod bit) and the
// button bits change with the user's state, not with the intent of a key.
ilvouint default_accel_mod_mask = NOX_SHIFT_MASK | NOX_CONTROL_MASK | NOX_MOD1_MASK;

// Keys that editing, focus movement and the modifiers themselves need, and
// keys the X server acts on: binding them would take them from their users.
constexpr std::array<ilvouint, 38> kRefusedKeyvals = {
    0xFF08, 0xFFFF, 0xFF9F, 0xFFE1, 0xFFE2, 0xFFE6, 0xFFE5, 0xFE01, 0xFFE3, 0xFFE4,
    0xFFE7, 0xFFE8, 0xFFEB, 0xFFEC, 0xFFED, 0xFFEE, 0xFF7E, 0xFF7F, 0xFF20, 0xFF14,
    0xFF15, 0xFF52, 0xFF54, 0xFF51, 0xFF53, 0xFF09, 0xFE20, 0xFF97, 0xFF99, 0xFF96,
    0xFF98, 0xFF89, 0xFED0, 0xFED1, 0xFED2, 0xFED4, 0xFED5, 0xFE7A,
};

struct ModifierWord {
  std::string_view word;
  ilvouint mask;
};

// Tried in this order; the longer spelling of a modifier comes first.
constexpr std::array<ModifierWord, 7> kModifierWords = {{
    {"<release>", NOX_RELEASE_MASK},
    {"<control>", NOX_CONTROL_MASK},
    {"<shift>", NOX_SHIFT_MASK},
    {"<shft>", NOX_SHIFT_MASK},
    {"<ctrl>", NOX_CONTROL_MASK},
    {"<ctl>", NOX_CONTROL_MASK},
    {"<alt>", NOX_MOD1_MASK},
}};

bool starts_with_nocase(std::string_view text, std::string_view lower_word) {
  return text.size() >= lower_word.size() &&
         std::equal(lower_word.begin(), lower_word.end(), text.begin(), [](char w, char t) {
           return w == std::tolower(static_cast<unsigned char>(t));
         });
}

// <Mod1> to <Mod5>: Mod1 is bit 3, the others follow it.
ilvouint mod_n_mask(std::string_view text) {
  if (!starts_with_nocase(text, "<mod") || text.size() < 6 || text[5] != '>') return 0;
  char digit = text[4];
  if (digit < '1' || digit > '5') return 0;
  return NOX_MOD1_MASK << (digit - '1');
}

// The group in angle brackets at the front of text: its length and the
// bit it adds; an unknown group runs through its '>' (or to the end of the
// text) and adds nothing.
struct ModifierGroup {
  size_t length;
  ilvouint mask;
};

ModifierGroup modifier_group_at(std::string_view text) {
  for (const ModifierWord &candidate : kModifierWords) {
    if (starts_with_nocase(text, candidate.word)) return {candidate.word.size(), candidate.mask};
  }
  if (ilvouint mask = mod_n_mask(text)) return {6, mask};
  size_t close = text.find('>');
  return {close == std::string_view::npos ? text.size() : close + 1, 0};
}

struct PrintedModifier {
  ilvouint mask;
  const char *word;
};

constexpr std::array<PrintedModifier, 8> kPrintedModifiers = {{
    {NOX_RELEASE_MASK, "<Release>"},
    {NOX_SHIFT_MASK, "<Shift>"},
    {NOX_CONTROL_MASK, "<Control>"},
    {NOX_MOD1_MASK, "<Alt>"},
    {NOX_MOD2_MASK, "<Mod2>"},
    {NOX_MOD3_MASK, "<Mod3>"},
    {NOX_MOD4_MASK, "<Mod4>"},
    {NOX_MOD5_MASK, "<Mod5>"},
}};

}  // namespace

ilvoboolean rux_accelerator_valid(ilvouint keyval, NoxModifierType /*modifiers*/) {
  if (keyval < 0x100) return keyval >= 0x20;
  return std::find(kRefusedKeyvals.begin(), kRefusedKeyvals.end(), keyval) ==
         kRefusedKeyvals.end();
}

void rux_accelerator_parse(const ilvochar *accelerator, ilvouint *accelerator_key,
                           NoxModifierType *accelerator_mods) {
  if (accelerator_key) *accelerator_key = 0;
  if (accelerator_mods) *accelerator_mods = NoxModifierType(0);
  ilvo_return_if_fail(accelerator != NULL);

  std::string_view rest(accelerator);
  ilvouint mods = 0;
  while (!rest.empty() && rest.front() == '<') {
    ModifierGroup group = modifier_group_at(rest);
    mods |= group.mask;
    rest.remove_prefix(group.length);
  }
  // What follows the modifiers is the key name, up to the end of the text.
  ilvouint keyval = rest.empty() ? 0 : nox_keyval_from_name(rest.data());

  if (accelerator_key) *accelerator_key = nox_keyval_to_lower(keyval);
  if (accelerator_mods) *accelerator_mods = NoxModifierType(mods);
}

ilvochar *rux_accelerator_name(ilvouint accelerator_key, NoxModifierType accelerator_mods) {
  ilvouint mods = accelerator_mods & NOX_MODIFIER_MASK;
  std::string name;
  for (const PrintedModifier &modifier : kPrintedModifiers) {
    if (mods & modifier.mask) name += modifier.word;
  }
  if (const ilvochar *key_name = nox_keyval_name(nox_keyval_to_lower(accelerator_key)))
    name += key_name;
  return ilvo_strdup(name.c_str());
}

void rux_accelerator_set_default_mod_mask(NoxModifierType default_mod_mask) {
  default_accel_mod_mask = default_mod_mask & NOX_MODIFIER_MASK;
}

ilvouint rux_accelerator_get_default_mod_mask(void) { return default_accel_mod_mask; }
