// Accelerators: the groups with their entry table, and accelerator names
// (validity, the text syntax and the default modifier mask of new groups).
//
// Every entry of every group lives in one process-wide hash table keyed by
// (group, key, modifiers), so that a key press is one lookup per group.
// Entries are created and dropped only by the class handlers of the
// target's "add-accelerator" and "remove-accelerator" signals; the public
// calls emit those signals, so that handlers may veto or follow changes.
// Each side keeps a list of the other in its keyed data ("rux-accel-groups"
// on an object the groups are attached to, "rux-accel-entries" on a
// target), which the object's "destroy" clears.
#include "ruxlib/core/ruxaccelgroup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <ilvo/ilvohash.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvoquark.h>

#include "ruxlib/core/ruxwidget.h"
#include "ruxlib/object/ruxmarshallers.h"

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

// Each word is stored in lower case with both brackets, because starts_with_nocase folds only the
// text's side and compares the whole word. The closing bracket keeps "<shiftx>" from passing as
// "<shift>".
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

// Lower_word must already be in lower case. The size test comes first because std::equal is given
// only the end of lower_word and would otherwise read past a shorter text.
bool starts_with_nocase(std::string_view text, std::string_view lower_word) {
  return text.size() >= lower_word.size() &&
         std::equal(lower_word.begin(), lower_word.end(), text.begin(), [](char w, char t) {
           // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
           // values, for which its behaviour is undefined.
           return w == std::tolower(static_cast<unsigned char>(t));
         });
}

// <Mod1> to <Mod5>: Mod1 is bit 3, the others follow it.
ilvouint mod_n_mask(std::string_view text) {
  // Four characters are matched by the prefix, so the digit sits at index 4 and the bracket at 5;
  // the size test guards both reads. "<Mod12>" fails here because index 5 holds '2'.
  if (!starts_with_nocase(text, "<mod") || text.size() < 6 || text[5] != '>') return 0;
  char digit = text[4];
  if (digit < '1' || digit > '5') return 0;
  // For "<Mod4>" the shift is 3, which moves bit 3 to bit 6, the X mask of Mod4.
  return NOX_MOD1_MASK << (digit - '1');
}

// The group in angle brackets at the front of text: its length and the
// bit it adds; an unknown group runs through its '>' (or to the end of the
// text) and adds nothing.
struct ModifierGroup {
  // Counts the brackets and is at least 1 for a text that starts with '<', so the loop in
  // rux_accelerator_parse makes progress on each pass.
  size_t length;
  ilvouint mask;
};

// Fixed words are tried first, then the numbered modifiers, then the skip of an unknown group.
// Text must not be empty, since an empty one would give length 0.
ModifierGroup modifier_group_at(std::string_view text) {
  for (const ModifierWord &candidate : kModifierWords) {
    if (starts_with_nocase(text, candidate.word)) return {candidate.word.size(), candidate.mask};
  }
  if (ilvouint mask = mod_n_mask(text)) return {6, mask};
  size_t close = text.find('>');
  // "<Foo>a" gives length 5 and leaves "a" as the key name. "<Foo" has no bracket to stop at, so
  // the whole text is taken and no key name is left.
  return {close == std::string_view::npos ? text.size() : close + 1, 0};
}

// The mask is tested against the modifiers of a combination and the word is appended as it stands,
// so each word has to be one that modifier_group_at maps back to the same mask.
struct PrintedModifier {
  ilvouint mask;
  const char *word;
};

// The order here is the order in the printed text, whatever order the modifiers were parsed in.
// Mod1 is printed as "<Alt>", so "<Mod1>x" comes back as "<Alt>x".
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
  // Key symbols below 0x100 are decided by range alone: 0x1F is refused and 0x20, the space, is
  // accepted. The refused list holds only values above that range, so it is searched only for
  // those.
  if (keyval < 0x100) return keyval >= 0x20;
  return std::find(kRefusedKeyvals.begin(), kRefusedKeyvals.end(), keyval) ==
         kRefusedKeyvals.end();
}

void rux_accelerator_parse(const ilvochar *accelerator, ilvouint *accelerator_key,
                           NoxModifierType *accelerator_mods) {
  // Both outputs are cleared before the argument check, so a caller that passes NULL text still
  // reads 0 and no modifiers rather than leftovers.
  if (accelerator_key) *accelerator_key = 0;
  if (accelerator_mods) *accelerator_mods = NoxModifierType(0);
  ilvo_return_if_fail(accelerator != NULL);

  std::string_view rest(accelerator);
  ilvouint mods = 0;
  // "<Ctrl><Shift>A" loses 6 and then 7 characters, collecting Control and Shift, and leaves "A".
  // The view is only ever shortened from the front, so its data stays terminated by the original
  // string's NUL and can be passed on as a C string.
  while (!rest.empty() && rest.front() == '<') {
    ModifierGroup group = modifier_group_at(rest);
    mods |= group.mask;
    rest.remove_prefix(group.length);
  }
  // What follows the modifiers is the key name, up to the end of the text.
  ilvouint keyval = rest.empty() ? 0 : nox_keyval_from_name(rest.data());

  // The case of the letter is folded away without adding Shift: "A" gives the key of "a", and only
  // an explicit "<Shift>" sets the Shift bit.
  if (accelerator_key) *accelerator_key = nox_keyval_to_lower(keyval);
  if (accelerator_mods) *accelerator_mods = NoxModifierType(mods);
}

ilvochar *rux_accelerator_name(ilvouint accelerator_key, NoxModifierType accelerator_mods) {
  // Bits outside the modifier mask are dropped first; of those left, the ones without a row in
  // kPrintedModifiers, such as Lock, add no text.
  ilvouint mods = accelerator_mods & NOX_MODIFIER_MASK;
  std::string name;
  for (const PrintedModifier &modifier : kPrintedModifiers) {
    if (mods & modifier.mask) name += modifier.word;
  }
  // Key 'Q' with Control and Shift comes out as "<Shift><Control>q". A symbol without a name
  // yields a null pointer, which must not be appended to the string.
  if (const ilvochar *key_name = nox_keyval_name(nox_keyval_to_lower(accelerator_key)))
    name += key_name;
  // The result is a separate allocation owned by the caller, since name is destroyed on return.
  return ilvo_strdup(name.c_str());
}

void rux_accelerator_set_default_mod_mask(NoxModifierType default_mod_mask) {
  // Groups copy this value when they are made, so a change here leaves existing groups and the
  // keys of their entries as they were.
  default_accel_mod_mask = default_mod_mask & NOX_MODIFIER_MASK;
}

ilvouint rux_accelerator_get_default_mod_mask(void) { return default_accel_mod_mask; }

// ---------------------------------------------------------------------------
// Accelerator groups

namespace {

// Both chunks are made by setup_once, and groups and entries have to be freed into the chunk they
// were taken from.
IlvoMemChunk *accel_group_chunk = nullptr;
IlvoMemChunk *accel_entry_chunk = nullptr;
// Each entry is stored as both its own key and its value, so its group, key and modifiers must not
// change while it is in the table.
IlvoHashTable *accel_entry_table = nullptr;
// The two keys are 0 until setup_once has run, so object_list must not be reached before that.
IlvoQuark accel_groups_key = 0;
IlvoQuark accel_entries_key = 0;
// Holds the first reference of the default group for the life of the process;
// rux_accel_group_unref compares against it and refuses to free that group.
RuxAccelGroup *default_accel_group = nullptr;

// Mixes exactly the fields that accel_entries_equal compares, so equal entries hash alike. The
// key's 16-bit halves are swapped to keep it clear of the modifier bits: key 0xFFBE with modifiers
// 0x4 contributes 0xFFBE0004, which is then combined with the low bits of the group's address.
ilvouint accel_entry_hash(ilvoconstpointer key) {
  auto *entry = static_cast<const RuxAccelEntry *>(key);
  auto group = static_cast<ilvouint>(reinterpret_cast<std::uintptr_t>(entry->accel_group));
  return group ^ (entry->accelerator_key << 16) ^ (entry->accelerator_key >> 16) ^
         ilvouint(entry->accelerator_mods);
}

// Plain equality is enough because stored entries and the probe of find_entry have both been
// through lowered and masked.
ilvoboolean accel_entries_equal(ilvoconstpointer a, ilvoconstpointer b) {
  auto *x = static_cast<const RuxAccelEntry *>(a);
  auto *y = static_cast<const RuxAccelEntry *>(b);
  return x->accel_group == y->accel_group && x->accelerator_key == y->accelerator_key &&
         x->accelerator_mods == y->accelerator_mods;
}

// The group's form of a combination: the key in lower case, the modifiers
// that do not count for the group dropped.
ilvouint lowered(ilvouint key) { return nox_keyval_to_lower(key); }
// The result holds only for this group. Another group may count other modifiers, so the caller's
// full set has to be kept for lookups there.
NoxModifierType masked(RuxAccelGroup *group, NoxModifierType mods) {
  return NoxModifierType(mods & group->modifier_mask);
}

// Looks up by a temporary entry on the stack in which only the three compared fields matter. With
// a mask of Shift, Control and Mod1, Control+Mod2+'S' finds the entry stored as Control+'s'. The
// table exists by then, because making a group runs setup_once.
RuxAccelEntry *find_entry(RuxAccelGroup *group, ilvouint key, NoxModifierType mods) {
  RuxAccelEntry probe = {};
  probe.accel_group = group;
  probe.accelerator_key = lowered(key);
  probe.accelerator_mods = masked(group, mods);
  return static_cast<RuxAccelEntry *>(ilvo_hash_table_lookup(accel_entry_table, &probe));
}

IlvoSList *object_list(RuxObject *object, IlvoQuark key) {
  return static_cast<IlvoSList *>(rux_object_get_data_by_id(object, key));
}

// Cleaning up after an object.  The lists an object holds go when it is
// destroyed; an object that gains groups or entries after its "destroy"
// (or without ever being destroyed) is cleaned up when it is finalized, so
// that no group or table keeps a pointer to freed memory.

void detach_all(RuxObject *object) {
  IlvoSList *groups = object_list(object, accel_groups_key);
  // The list leaves the object before any group is released, so the object no longer refers to the
  // nodes that are walked and freed below.
  rux_object_remove_no_notify_by_id(object, accel_groups_key);
  for (IlvoSList *node = groups; node; node = node->next) {
    auto *group = static_cast<RuxAccelGroup *>(node->data);
    // The group forgets the object before its reference is dropped, because rux_accel_group_unref
    // will not free a group that still lists attachments.
    group->attach_objects = ilvo_slist_remove(group->attach_objects, object);
    rux_accel_group_unref(group);
  }
  ilvo_slist_free(groups);
}

void free_entry(RuxAccelEntry *entry) {
  // Has to come before the entry's memory is released, since hashing and comparing read the key
  // fields from the entry itself.
  ilvo_hash_table_remove(accel_entry_table, entry);
  RuxAccelGroup *group = entry->accel_group;
  ilvo_mem_chunk_free(accel_entry_chunk, entry);
  // Gives back the reference taken in rux_accel_group_handle_add. It comes last, as it may free
  // the group, and the pointer was copied out before the entry went.
  rux_accel_group_unref(group);
}

// Frees the entries directly, without emitting "remove-accelerator" and without regard to locks:
// the target is going away, so neither a handler nor a lock can keep its entries.
void drop_all_entries(RuxObject *object) {
  IlvoSList *entries = object_list(object, accel_entries_key);
  rux_object_remove_no_notify_by_id(object, accel_entries_key);
  for (IlvoSList *node = entries; node; node = node->next)
    free_entry(static_cast<RuxAccelEntry *>(node->data));
  ilvo_slist_free(entries);
}

void groups_object_finalized(ilvopointer object) { detach_all(static_cast<RuxObject *>(object)); }
void entries_object_finalized(ilvopointer object) {
  drop_all_entries(static_cast<RuxObject *>(object));
}

// Ends both halves of the watch itself, because detach_all empties the list without passing
// through store_list. A group attached afterwards then finds an empty list and starts a new watch.
void groups_object_destroyed(RuxObject *object, ilvopointer) {
  rux_signal_disconnect_by_func(object, RUX_SIGNAL_FUNC(groups_object_destroyed), nullptr);
  rux_object_weakunref(object, groups_object_finalized, object);
  detach_all(object);
}

// The same order as for groups: both watches are taken off first, then the entries are dropped, so
// finalization does not clean up a second time and a later entry can arm the watch again.
void entries_object_destroyed(RuxObject *object, ilvopointer) {
  rux_signal_disconnect_by_func(object, RUX_SIGNAL_FUNC(entries_object_destroyed), nullptr);
  rux_object_weakunref(object, entries_object_finalized, object);
  drop_all_entries(object);
}

// A list that turns non-empty starts the watch on its object, one that
// turns empty ends it.
struct ListWatch {
  // The two callbacks are armed and disarmed together. Whichever event comes first does the
  // cleanup, and the "destroy" handler also takes off the finalize callback.
  void (*destroyed)(RuxObject *, ilvopointer);
  IlvoDestroyNotify finalized;
};

const ListWatch groups_watch = {groups_object_destroyed, groups_object_finalized};
const ListWatch entries_watch = {entries_object_destroyed, entries_object_finalized};

// Stores the new head and adjusts the watch only when the list changes between empty and
// non-empty. Going from one node to two just replaces the head; a second connection would run the
// cleanup twice. The caller may already have removed the node that before points to, so before is
// tested for null and must not be followed.
void store_list(RuxObject *object, IlvoQuark key, const ListWatch &watch, IlvoSList *before,
                IlvoSList *after) {
  rux_object_set_data_by_id(object, key, after);
  if (!before && after) {
    rux_signal_connect(object, "destroy", RUX_SIGNAL_FUNC(watch.destroyed), nullptr);
    rux_object_weakref(object, watch.finalized, object);
  } else if (before && !after) {
    rux_signal_disconnect_by_func(object, RUX_SIGNAL_FUNC(watch.destroyed), nullptr);
    rux_object_weakunref(object, watch.finalized, object);
  }
}

void set_groups(RuxObject *object, IlvoSList *before, IlvoSList *after) {
  store_list(object, accel_groups_key, groups_watch, before, after);
}
void set_entries(RuxObject *object, IlvoSList *before, IlvoSList *after) {
  store_list(object, accel_entries_key, entries_watch, before, after);
}

// The entry table doubles as the sign that setup is done. Functions that can be reached before any
// group exists call this themselves; the others rely on the group they are given having been made
// by rux_accel_group_new.
void setup_once() {
  if (accel_entry_table) return;
  accel_groups_key = ilvo_quark_from_static_string("rux-accel-groups");
  accel_entries_key = ilvo_quark_from_static_string("rux-accel-entries");
  accel_entry_table = ilvo_hash_table_new(accel_entry_hash, accel_entries_equal);
  accel_group_chunk = ilvo_mem_chunk_new("RuxAccelGroup mem chunks (8)", sizeof(RuxAccelGroup),
                                         sizeof(RuxAccelGroup) * 8, ILVO_ALLOC_AND_FREE);
  accel_entry_chunk = ilvo_mem_chunk_new("RuxAccelEntry mem chunks (64)", sizeof(RuxAccelEntry),
                                         sizeof(RuxAccelEntry) * 64, ILVO_ALLOC_AND_FREE);
}

// A signal of the target emitted with the group's form of a combination.
void emit_remove(RuxObject *object, RuxAccelGroup *group, ilvouint key, NoxModifierType mods) {
  rux_signal_emit_by_name(object, "remove-accelerator", group, lowered(key), masked(group, mods));
}

// The type test comes first because sensitivity is read through a widget macro, while a target may
// be any object. Targets that are not widgets count as sensitive here.
bool is_insensitive_widget(RuxObject *object) {
  return rux_type_is_a(RUX_OBJECT_TYPE(object), RUX_TYPE_WIDGET) &&
         !RUX_WIDGET_IS_SENSITIVE(object);
}

// Every group attached to an object that `group' is attached to, each once
// and referenced.
std::vector<RuxAccelGroup *> sibling_groups(RuxAccelGroup *group) {
  std::vector<RuxAccelGroup *> siblings;
  for (IlvoSList *o = group->attach_objects; o; o = o->next) {
    for (IlvoSList *g = object_list(static_cast<RuxObject *>(o->data), accel_groups_key); g;
         g = g->next) {
      auto *sibling = static_cast<RuxAccelGroup *>(g->data);
      // Two windows that share two groups would otherwise list each of them twice.
      if (std::find(siblings.begin(), siblings.end(), sibling) != siblings.end()) continue;
      siblings.push_back(rux_accel_group_ref(sibling));
    }
  }
  return siblings;
}

}  // namespace

RuxAccelGroup *rux_accel_group_new(void) {
  setup_once();
  auto *group = static_cast<RuxAccelGroup *>(ilvo_mem_chunk_alloc(accel_group_chunk));
  group->ref_count = 1;
  group->lock_count = 0;
  // Copied once and treated as fixed from then on: entries are stored under modifiers masked with
  // it, so changing it later would leave existing entries where lookups no longer find them.
  group->modifier_mask = NoxModifierType(rux_accelerator_get_default_mod_mask());
  group->attach_objects = nullptr;
  return group;
}

// Returns the pointer without adding a reference, so a caller that wants to release it later must
// take its own with rux_accel_group_ref.
RuxAccelGroup *rux_accel_group_get_default(void) {
  if (!default_accel_group) default_accel_group = rux_accel_group_new();
  return default_accel_group;
}

RuxAccelGroup *rux_accel_group_ref(RuxAccelGroup *accel_group) {
  ilvo_return_val_if_fail(accel_group != NULL, NULL);
  accel_group->ref_count += 1;
  return accel_group;
}

void rux_accel_group_unref(RuxAccelGroup *accel_group) {
  ilvo_return_if_fail(accel_group != NULL);
  ilvo_return_if_fail(accel_group->ref_count > 0);
  accel_group->ref_count -= 1;
  if (accel_group->ref_count > 0) return;
  // The count has already reached 0 at these two checks, so a group that fails one of them stays
  // allocated with no references.
  ilvo_return_if_fail(accel_group != default_accel_group);
  ilvo_return_if_fail(accel_group->attach_objects == NULL);
  ilvo_mem_chunk_free(accel_group_chunk, accel_group);
}

void rux_accel_group_attach(RuxAccelGroup *accel_group, RuxObject *object) {
  ilvo_return_if_fail(accel_group != NULL);
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  // A second attachment to the same object would put the group in both lists twice and take a
  // second reference.
  ilvo_return_if_fail(ilvo_slist_find (accel_group->attach_objects, object) == NULL);
  // The group's list of objects and the object's list of groups are two sides of one link and have
  // to change together. The link owns one reference to the group and none to the object, whose end
  // is noticed through the watch that set_groups starts.
  accel_group->attach_objects = ilvo_slist_prepend(accel_group->attach_objects, object);
  rux_accel_group_ref(accel_group);
  IlvoSList *groups = object_list(object, accel_groups_key);
  set_groups(object, groups, ilvo_slist_prepend(groups, accel_group));
}

void rux_accel_group_detach(RuxAccelGroup *accel_group, RuxObject *object) {
  ilvo_return_if_fail(accel_group != NULL);
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(ilvo_slist_find (accel_group->attach_objects, object) != NULL);
  accel_group->attach_objects = ilvo_slist_remove(accel_group->attach_objects, object);
  IlvoSList *groups = object_list(object, accel_groups_key);
  set_groups(object, groups, ilvo_slist_remove(groups, accel_group));
  // Comes after both lists are updated, as this may be the last reference and free the group.
  rux_accel_group_unref(accel_group);
}

void rux_accel_group_lock(RuxAccelGroup *accel_group) {
  ilvo_return_if_fail(accel_group != NULL);
  accel_group->lock_count += 1;
}

void rux_accel_group_unlock(RuxAccelGroup *accel_group) {
  ilvo_return_if_fail(accel_group != NULL);
  // A surplus unlock is ignored; without the test the unsigned count would wrap to a huge value
  // and leave the group locked.
  if (accel_group->lock_count > 0) accel_group->lock_count -= 1;
}

// Sets a flag on an existing entry and does nothing if the combination is unbound. The flag is
// honoured by rux_accel_group_add and rux_accel_group_remove, before they emit anything; the class
// handlers do not test it.
void rux_accel_group_lock_entry(RuxAccelGroup *accel_group, ilvouint accel_key,
                                NoxModifierType accel_mods) {
  ilvo_return_if_fail(accel_group != NULL);
  if (RuxAccelEntry *entry = find_entry(accel_group, accel_key, accel_mods))
    entry->accel_flags = RuxAccelFlags(entry->accel_flags | RUX_ACCEL_LOCKED);
}

// One call clears the flag however often the entry was locked, unlike the counted lock of a whole
// group.
void rux_accel_group_unlock_entry(RuxAccelGroup *accel_group, ilvouint accel_key,
                                  NoxModifierType accel_mods) {
  ilvo_return_if_fail(accel_group != NULL);
  if (RuxAccelEntry *entry = find_entry(accel_group, accel_key, accel_mods))
    entry->accel_flags = RuxAccelFlags(entry->accel_flags & ~RUX_ACCEL_LOCKED);
}

RuxAccelEntry *rux_accel_group_get_entry(RuxAccelGroup *accel_group, ilvouint accel_key,
                                         NoxModifierType accel_mods) {
  ilvo_return_val_if_fail(accel_group != NULL, NULL);
  // The entry still belongs to the table and is freed when the combination is unbound or its
  // target is destroyed, so the pointer should not be kept across such changes.
  return find_entry(accel_group, accel_key, accel_mods);
}

ilvoboolean rux_accel_group_activate(RuxAccelGroup *accel_group, ilvouint accel_key,
                                     NoxModifierType accel_mods) {
  ilvo_return_val_if_fail(accel_group != NULL, FALSE);
  RuxAccelEntry *entry = find_entry(accel_group, accel_key, accel_mods);
  // FALSE means that nothing was emitted, which lets rux_accel_groups_activate go on to the next
  // group when a target is insensitive.
  if (!entry || !entry->signal_id || is_insensitive_widget(entry->object)) return FALSE;
  // The signal takes no parameters, but it may have a result; the slot
  // gives the emission somewhere to store it.
  union {
    ilvolong l;
    ilvodouble d;
    ilvopointer p;
  } result = {};
  // The entry is not read after the emission, since a handler may unbind the combination and free
  // it.
  rux_signal_emit(entry->object, entry->signal_id, &result);
  return TRUE;
}

ilvoboolean rux_accel_groups_activate(RuxObject *object, ilvouint accel_key,
                                      NoxModifierType accel_mods) {
  ilvo_return_val_if_fail(object != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), FALSE);
  if (!rux_accelerator_valid(accel_key, accel_mods)) return FALSE;
  setup_once();
  // The walk ends with the first group that emits. Handlers may change the object's list, but the
  // next node is read only after a FALSE, when no handler has run.
  for (IlvoSList *node = object_list(object, accel_groups_key); node; node = node->next)
    if (rux_accel_group_activate(static_cast<RuxAccelGroup *>(node->data), accel_key, accel_mods))
      return TRUE;
  return rux_accel_group_activate(rux_accel_group_get_default(), accel_key, accel_mods);
}

void rux_accel_group_add(RuxAccelGroup *accel_group, ilvouint accel_key,
                         NoxModifierType accel_mods, RuxAccelFlags accel_flags,
                         RuxObject *object, const ilvochar *accel_signal) {
  ilvo_return_if_fail(accel_group != NULL);
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(accel_signal != NULL);

  RuxType type = RUX_OBJECT_TYPE(object);
  ilvouint signal_id = 0;
  // The signal to bind comes first, so signal_id ends up as its id; the other two names are only
  // checked to exist. A target without both accelerator signals is turned away before anything is
  // unbound.
  for (const ilvochar *name : {accel_signal, "add-accelerator", "remove-accelerator"}) {
    ilvouint id = rux_signal_lookup(name, type);
    if (!id) {
      ilvo_warning("rux_accel_group_add(): could not find signal \"%s\"in the `%s' class ancestry",
                   name, rux_type_name(type));
      return;
    }
    if (!signal_id) signal_id = id;
  }
  RuxSignalQuery *query = rux_signal_query(signal_id);
  // The count is copied out so that the query record can be freed before either way of leaving.
  // Activation passes only a result slot, so a signal that expects arguments cannot be bound.
  ilvouint nparams = query ? query->nparams : 0;
  ilvo_free(query);
  if (nparams > 0) {
    ilvo_warning("rux_accel_group_add(): signal \"%s\" in the `%s' class ancestry"
                 "cannot be used as accelerator signal",
                 accel_signal, rux_type_name(type));
    return;
  }

  RuxAccelEntry *entry = find_entry(accel_group, accel_key, accel_mods);
  if (accel_group->lock_count > 0 || (entry && (entry->accel_flags & RUX_ACCEL_LOCKED))) return;

  // The emissions below run foreign handlers and drop entries, each of which holds a group
  // reference; these two references keep the group and the target alive until the end.
  rux_accel_group_ref(accel_group);
  rux_object_ref(object);
  ilvouint key = lowered(accel_key);
  NoxModifierType mods = masked(accel_group, accel_mods);
  // The signal goes to the old entry's target, which may differ from the new one. From here on
  // entry may be freed, so the code looks the combination up again instead of using it.
  if (entry) emit_remove(entry->object, accel_group, key, mods);
  // An entry that is still there means a handler stopped the removal, and the old binding then
  // stays in force.
  if (!find_entry(accel_group, key, mods)) {
    // A combination is bound at most once among the groups of the objects
    // that share this group.
    for (RuxAccelGroup *sibling : sibling_groups(accel_group)) {
      // The caller's full modifiers are passed so that each sibling applies its own mask. When
      // Control+Shift+'a' is added and a sibling counts only Control, its Control+'a' is found and
      // removed, because it would answer the same key press.
      RuxAccelEntry *other = find_entry(sibling, key, accel_mods);
      // A locked sibling or a locked entry keeps its binding, and the new one is still added.
      // Which of them a key press then reaches depends on the order in which the object's groups
      // are tried.
      if (sibling->lock_count == 0 && other && !(other->accel_flags & RUX_ACCEL_LOCKED))
        emit_remove(other->object, sibling, key, accel_mods);
      rux_accel_group_unref(sibling);
    }
    // Checked again because a handler of the sibling removals may have bound this combination in
    // the meantime.
    if (!find_entry(accel_group, key, mods))
      rux_signal_emit_by_name(object, "add-accelerator", signal_id, accel_group, key, mods,
                              RuxAccelFlags(accel_flags & RUX_ACCEL_MASK));
  }
  rux_object_unref(object);
  rux_accel_group_unref(accel_group);
}

void rux_accel_group_remove(RuxAccelGroup *accel_group, ilvouint accel_key,
                            NoxModifierType accel_mods, RuxObject *object) {
  ilvo_return_if_fail(accel_group != NULL);
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  // Asks the object's own class for the signal first, since it is emitted by name on this object
  // further down.
  if (!rux_signal_lookup("remove-accelerator", RUX_OBJECT_TYPE(object))) {
    ilvo_warning("rux_accel_group_remove(): could not find signal \"%s\"in the `%s' class "
                 "ancestry",
                 "remove-accelerator", RUX_OBJECT_TYPE_NAME(object));
    return;
  }
  RuxAccelEntry *entry = find_entry(accel_group, accel_key, accel_mods);
  // A locked group, a missing entry and a locked entry are passed over silently; only an entry
  // with another target draws a warning.
  if (accel_group->lock_count > 0 || !entry || (entry->accel_flags & RUX_ACCEL_LOCKED)) return;
  if (entry->object != object) {
    ilvo_warning("rux_accel_group_remove(): invalid object reference for accel-group entry");
    return;
  }
  // Dropping the entry releases its group reference, and handlers may release the object, so both
  // are held until the emission has returned.
  rux_accel_group_ref(accel_group);
  rux_object_ref(object);
  emit_remove(object, accel_group, accel_key, accel_mods);
  rux_object_unref(object);
  rux_accel_group_unref(accel_group);
}

// Takes the target first and then the five signal parameters in the order
// rux_accel_group_create_add declares them.
void rux_accel_group_handle_add(RuxObject *object, ilvouint accel_signal_id,
                                RuxAccelGroup *accel_group, ilvouint accel_key,
                                NoxModifierType accel_mods, RuxAccelFlags accel_flags) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(accel_group != NULL);
  ilvo_return_if_fail(accel_signal_id > 0);
  // A refused key or a combination that is already bound is left alone without a message, so a
  // caller that needs to know must look the entry up afterwards. This also keeps a second entry
  // from displacing the first in the table.
  if (!rux_accelerator_valid(accel_key, accel_mods) ||
      find_entry(accel_group, accel_key, accel_mods))
    return;
  auto *entry = static_cast<RuxAccelEntry *>(ilvo_mem_chunk_alloc(accel_entry_chunk));
  entry->accel_group = rux_accel_group_ref(accel_group);
  entry->accelerator_key = lowered(accel_key);
  entry->accelerator_mods = masked(accel_group, accel_mods);
  entry->accel_flags = RuxAccelFlags(accel_flags & RUX_ACCEL_MASK);
  // The target is not referenced; the watch on its entry list drops the entry before the object's
  // memory goes.
  entry->object = object;
  entry->signal_id = accel_signal_id;
  // The key fields must be filled in by now, because inserting hashes the entry itself.
  ilvo_hash_table_insert(accel_entry_table, entry, entry);
  IlvoSList *entries = object_list(object, accel_entries_key);
  set_entries(object, entries, ilvo_slist_prepend(entries, entry));
}

void rux_accel_group_handle_remove(RuxObject *object, RuxAccelGroup *accel_group,
                                   ilvouint accel_key, NoxModifierType accel_mods) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_OBJECT (object));
  ilvo_return_if_fail(accel_group != NULL);
  RuxAccelEntry *entry = find_entry(accel_group, accel_key, accel_mods);
  if (!entry) {
    ilvo_warning("rux_accel_group_handle_remove(): attempt to remove unexisting accel-group entry");
    return;
  }
  // Only the target's own entry may go, because the list edited below belongs to the object that
  // received the signal.
  if (entry->object != object) {
    ilvo_warning("rux_accel_group_handle_remove(): invalid object reference for accel-group "
                 "entry");
    return;
  }
  IlvoSList *entries = object_list(object, accel_entries_key);
  // The entry leaves the target's list before it is freed, and taking out the last one also ends
  // the watch on the target.
  set_entries(object, entries, ilvo_slist_remove(entries, entry));
  free_entry(entry);
}

ilvouint rux_accel_group_create_add(RuxType class_type, RuxSignalRunType signal_flags,
                                    ilvouint handler_offset) {
  ilvo_return_val_if_fail(rux_type_is_a (class_type, RUX_TYPE_OBJECT), 0);
  // The five parameter types have to match the marshaller's int, pointer, int, int, int and the
  // handler's arguments after the object; a change to one needs the same change in the others.
  return rux_signal_new("add-accelerator", signal_flags, class_type, handler_offset,
                        rux_marshal_none__int_pointer_int_int_int, RUX_TYPE_NONE, 5,
                        RUX_TYPE_UINT, RUX_TYPE_ACCEL_GROUP, RUX_TYPE_UINT,
                        RUX_TYPE_NOX_MODIFIER_TYPE, RUX_TYPE_ACCEL_FLAGS);
}

ilvouint rux_accel_group_create_remove(RuxType class_type, RuxSignalRunType signal_flags,
                                       ilvouint handler_offset) {
  ilvo_return_val_if_fail(rux_type_is_a (class_type, RUX_TYPE_OBJECT), 0);
  // Three parameters here, since the handler finds the entry through group, key and modifiers and
  // needs neither the signal id nor the flags.
  return rux_signal_new("remove-accelerator", signal_flags, class_type, handler_offset,
                        rux_marshal_none__pointer_int_int, RUX_TYPE_NONE, 3, RUX_TYPE_ACCEL_GROUP,
                        RUX_TYPE_UINT, RUX_TYPE_NOX_MODIFIER_TYPE);
}

IlvoSList *rux_accel_groups_from_object(RuxObject *object) {
  ilvo_return_val_if_fail(object != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), NULL);
  // Needed because an object can be asked before any group was made, when the list keys are still
  // 0; the answer is then an empty list.
  setup_once();
  return object_list(object, accel_groups_key);
}

IlvoSList *rux_accel_group_entries_from_object(RuxObject *object) {
  ilvo_return_val_if_fail(object != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_OBJECT (object), NULL);
  setup_once();
  // The nodes belong to the object and change as entries are added or dropped, so a caller must
  // not free the list, nor unbind entries while walking it without reading the next node first.
  return object_list(object, accel_entries_key);
}
