// Pattern specs and key binding sets.
//
// Patterns.  Compiling a pattern sorts it into one of five kinds: a text
// without wildcards (EXACT), a text with a run of leading "*" (TAIL) or of
// trailing "*" (HEAD), and the rest, matched by the general matcher either
// forwards (ALL, for patterns ending in "*") or on the reversed strings
// (ALL_TAIL, which fails early on a string's last characters).  The
// general matcher is the classic one-pass glob algorithm that backtracks
// only to the last "*" seen, so any pattern matches in time proportional to
// the product of the lengths, however many stars a resource file puts in.
//
// Bindings.  Every set keeps its entries in a chain, and the entry table
// keeps, per key, the chain of the entries of all sets for that key.  An
// activation walks that chain, gathers the patterns of those sets and
// tries them against the widget in three stages (widget path, class path,
// class ancestry), each stage highest sequence key first: the priority
// sits in the key's top four bits and the order of addition below, so a
// higher priority wins and, among equal ones, the pattern added last.
//
// An entry may be destroyed while its signals are being emitted (a handler
// may rebind the key); it is then only unlinked and marked, and the
// activation frees it when it ends.
#include "ruxlib/core/ruxbindings.h"

#include <ilvo/ilvodataset.h>
#include <ilvo/ilvolog.h>
#include <ilvo/ilvomem.h>
#include <ilvo/ilvoquark.h>
#include <ilvo/ilvostrfuncs.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ruxlib/core/ruxaccelgroup.h"
#include "ruxlib/core/ruxrc.h"
#include "ruxlib/core/ruxwidget.h"
#include "ruxlib/object/ruxsignal.h"

namespace {

// Patterns.

std::string reversed(const char *text) {
  // The reversal goes byte by byte. Pattern and subject have to be reversed in the same way for
  // the tail comparisons to line up.
  std::string copy(text);
  std::reverse(copy.begin(), copy.end());
  return copy;
}

// Shell-style match of the whole string: "*" any run, "?" one character.
bool general_match(const char *pattern, const char *string) {
  const char *star = nullptr;  // the last "*" seen in the pattern
  const char *resume = nullptr;  // where the string goes on when it fails
  while (*string) {
    // A "*" in the pattern is kept out of the literal comparison, so it acts as a wildcard even
    // when the string has a "*" at that place.
    if (*pattern == '?' || (*pattern != '*' && *pattern == *string)) {
      pattern++;
      string++;
    } else if (*pattern == '*') {
      // The star first stands for an empty run: the pattern moves on and the string stays where it
      // is. An earlier star is forgotten, since its run never needs to grow once a later star is
      // reached.
      star = pattern++;
      resume = string;
    } else if (star) {
      // On a mismatch the last star swallows one more character and the rest of the pattern starts
      // over. For "*ab" against "aab", the "b" fails on the second "a", resume moves to "ab", and
      // the second try succeeds.
      pattern = star + 1;
      string = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') pattern++;
  // Leftover stars match the empty rest, so "a*" matches "a". Anything else left over is a
  // failure, so "a?" does not match "a".
  return *pattern == '\0';
}

// Replaces both copies of the text and the length together, since the match functions rely on the
// three agreeing. The old pointers are freed, so they must be null or owned by the spec when this
// is called.
void set_pattern(RuxPatternSpec *pspec, const std::string &text) {
  ilvo_free(pspec->pattern);
  ilvo_free(pspec->pattern_reversed);
  pspec->pattern = ilvo_strdup(text.c_str());
  pspec->pattern_reversed = ilvo_strdup(reversed(text.c_str()).c_str());
  pspec->pattern_length = ilvouint(text.size());
}

// Bindings: module state.

IlvoSList *binding_sets = nullptr;  // newest first

using Key = std::pair<ilvouint, ilvouint>;
// Different keys may share a hash, as (5, 1) and (4, 0) both give 4. The table still compares
// whole pairs, so that costs time and not correctness.
struct KeyHash {
  size_t operator()(const Key &key) const { return key.first ^ key.second; }
};
// The head of each key's chain of entries, one per set.
std::unordered_map<Key, RuxBindingEntry *, KeyHash> &entry_table() {
  // The table is allocated on first use and not deleted, so it stays usable while other static
  // objects are being destroyed at exit.
  static auto *table = new std::unordered_map<Key, RuxBindingEntry *, KeyHash>();
  return *table;
}

// Counts the calls that reach the numbering step in rux_binding_set_add_path, duplicates included.
// Its low 28 bits become the order part of a pattern's seq_id.
ilvouint pattern_counter = 0;

IlvoQuark class_set_key() {
  static IlvoQuark key = ilvo_quark_from_static_string("rux-class-binding-set");
  return key;
}

// Storing and looking up both go through this function, so "A" and "a" reach the same entry.
// Modifiers outside the accelerator mask are dropped, but the release bit is kept, which lets a
// key's press and release have separate bindings.
Key normalised(ilvouint keyval, ilvouint modifiers) {
  return {nox_keyval_to_lower(keyval),
          modifiers & (rux_accelerator_get_default_mod_mask() | NOX_RELEASE_MASK)};
}

// Walks the key's chain rather than the set's, as it holds at most one entry per set and is
// usually the shorter one. Returns null if the set does not bind the key.
RuxBindingEntry *set_entry(RuxBindingSet *set, const Key &key) {
  auto found = entry_table().find(key);
  if (found == entry_table().end()) return nullptr;
  for (RuxBindingEntry *entry = found->second; entry; entry = entry->hash_next)
    if (entry->binding_set == set) return entry;
  return nullptr;
}

// Links the entry at the head of both chains. The caller must have destroyed an older entry of the
// same set and key, or the key's chain would hold two for one set.
RuxBindingEntry *entry_new(RuxBindingSet *set, const Key &key) {
  auto *entry = ilvo_new0(RuxBindingEntry, 1);
  entry->keyval = key.first;
  entry->modifiers = NoxModifierType(key.second);
  entry->binding_set = set;
  entry->set_next = set->entries;
  set->entries = entry;
  // Indexing creates a null head for a key that is new to the table, so the first entry needs no
  // case of its own.
  RuxBindingEntry *&head = entry_table()[key];
  entry->hash_next = head;
  head = entry;
  return entry;
}

void binding_signal_free(RuxBindingSignal *sig) {
  // Identifiers have the string type as their fundamental type, so this one test covers both kinds
  // of owned text.
  for (ilvouint i = 0; i < sig->n_args; i++)
    if (RUX_FUNDAMENTAL_TYPE(sig->args[i].arg_type) == RUX_TYPE_STRING)
      ilvo_free(sig->args[i].d.string_data);
  ilvo_free(sig->args);
  ilvo_free(sig->signal_name);
  ilvo_free(sig);
}

void entry_free(RuxBindingEntry *entry) {
  // Freeing is the last step: entry_destroy must have unlinked the entry from both chains and
  // marked it, and no activation may still be running through it.
  ilvo_assert(entry->set_next == NULL && entry->hash_next == NULL &&
              entry->in_emission == FALSE && entry->destroyed == TRUE);
  for (RuxBindingSignal *sig = entry->signals; sig;) {
    RuxBindingSignal *next = sig->next;
    binding_signal_free(sig);
    sig = next;
  }
  ilvo_free(entry);
}

// Takes the entry out of its set and out of the key's chain at once, so later lookups miss it even
// when the memory has to outlive the call. Walking the links by address lets the head and the
// inner entries be handled alike.
void entry_destroy(RuxBindingEntry *entry) {
  RuxBindingSet *set = entry->binding_set;
  for (RuxBindingEntry **link = &set->entries; *link; link = &(*link)->set_next) {
    if (*link == entry) {
      *link = entry->set_next;
      break;
    }
  }
  entry->set_next = nullptr;

  // The entry stores its key already normalised, so the pair can be used for the lookup as it
  // stands.
  Key key{entry->keyval, entry->modifiers};
  auto found = entry_table().find(key);
  if (found != entry_table().end()) {
    for (RuxBindingEntry **link = &found->second; *link; link = &(*link)->hash_next) {
      if (*link == entry) {
        *link = entry->hash_next;
        break;
      }
    }
    // A key whose last entry is gone leaves the table too, so a key found there has a chain of at
    // least one entry.
    if (!found->second) entry_table().erase(found);
  }
  entry->hash_next = nullptr;

  entry->destroyed = TRUE;
  // During an emission the signal list is still being walked, so the entry stays allocated and
  // entry_activate frees it once the outermost activation is done.
  if (!entry->in_emission) entry_free(entry);
}

// Activation.

// The binding argument as a value of the parameter's type, or FALSE when it
// does not convert.
bool convert_arg(const RuxBindingArg &arg, RuxType param_type, RuxArg *out) {
  // The type and name are filled in before the outcome is known, so a record whose conversion
  // failed must not be used.
  out->type = param_type;
  out->name = nullptr;
  RuxType fundamental = RUX_FUNDAMENTAL_TYPE(param_type);
  if (arg.arg_type == RUX_TYPE_LONG) {
    ilvolong value = arg.d.long_data;
    switch (fundamental) {
      case RUX_TYPE_BOOL:
        // Only 0 and 1 pass as booleans; a 2 makes the whole signal a mismatch instead of counting
        // as true.
        if (value != 0 && value != 1) return false;
        out->value.bool_data = ilvoboolean(value);
        return true;
      case RUX_TYPE_INT:
      case RUX_TYPE_ENUM:
        out->value.int_data = ilvoint(value);
        return true;
      case RUX_TYPE_LONG:
        out->value.long_data = value;
        return true;
      case RUX_TYPE_UINT:
      case RUX_TYPE_FLAGS:
        // Negative numbers are refused for unsigned parameters and flags instead of wrapping
        // round: -1 fits an int parameter but not a uint one.
        if (value < 0) return false;
        out->value.uint_data = ilvouint(value);
        return true;
      case RUX_TYPE_ULONG:
        if (value < 0) return false;
        out->value.ulong_data = ilvoulong(value);
        return true;
      case RUX_TYPE_FLOAT:
        out->value.float_data = ilvofloat(value);
        return true;
      case RUX_TYPE_DOUBLE:
        out->value.double_data = ilvodouble(value);
        return true;
      default:
        return false;
    }
  }
  // Doubles go to the two floating types only, so 1.5 does not fit an int parameter. Whole numbers
  // do convert the other way: a long 3 reaches a double parameter as 3.0.
  if (arg.arg_type == RUX_TYPE_DOUBLE) {
    if (fundamental == RUX_TYPE_FLOAT) {
      out->value.float_data = ilvofloat(arg.d.double_data);
      return true;
    }
    if (fundamental == RUX_TYPE_DOUBLE) {
      out->value.double_data = arg.d.double_data;
      return true;
    }
    return false;
  }
  if (arg.arg_type == RUX_TYPE_STRING) {
    if (fundamental != RUX_TYPE_STRING) return false;
    // The text is lent and not copied. It belongs to the binding signal, which stays allocated
    // while its entry is in emission.
    out->value.string_data = arg.d.string_data;
    return true;
  }
  if (arg.arg_type == RUX_TYPE_IDENTIFIER &&
      (fundamental == RUX_TYPE_ENUM || fundamental == RUX_TYPE_FLAGS)) {
    // The word is looked up in the parameter's own enum or flags type at activation time, so one
    // binding can yield different values on widgets whose signals take different types. An unknown
    // word is a mismatch.
    RuxEnumValue *value = fundamental == RUX_TYPE_ENUM
                              ? rux_type_enum_find_value(param_type, arg.d.string_data)
                              : rux_type_flags_find_value(param_type, arg.d.string_data);
    if (!value) return false;
    if (fundamental == RUX_TYPE_ENUM)
      out->value.int_data = value->value;
    else
      out->value.uint_data = ilvouint(value->value);
    return true;
  }
  return false;
}

// Either kind of failure skips the signal with a warning. kNotAction is reported only for a signal
// whose arguments already fit.
enum class Fit { kFits, kMismatch, kNotAction };

// Checks the signal against the binding and fills params (nparams + 1
// records, the last for the absent result).
Fit fit_signal(const RuxSignalQuery *query, const RuxBindingSignal *sig,
               std::vector<RuxArg> &params) {
  // Signals that return a value are refused along with those whose argument count differs, since
  // the extra record at the end is marked as holding no result.
  if (query->nparams != sig->n_args || query->return_val != RUX_TYPE_NONE) return Fit::kMismatch;
  params.assign(query->nparams + 1, RuxArg{});
  for (ilvouint i = 0; i < query->nparams; i++)
    if (!convert_arg(sig->args[i], query->params[i], &params[i])) return Fit::kMismatch;
  params[query->nparams].type = RUX_TYPE_NONE;
  // RUX_RUN_ACTION is the signal's own consent to being emitted from a binding. Without it the
  // signal is left alone, however well the arguments fit.
  if (!(query->signal_flags & RUX_RUN_ACTION)) return Fit::kNotAction;
  return Fit::kFits;
}

void entry_activate(RuxBindingEntry *entry, RuxObject *object) {
  // The former value is kept because a handler may activate the same entry again. The inner call
  // then restores TRUE and frees nothing, and the outer one restores FALSE and may free the entry.
  ilvouint old_emission = entry->in_emission;
  entry->in_emission = TRUE;
  // The reference keeps the object's memory valid through the handlers, so its destroyed flag can
  // still be read after each emission.
  rux_object_ref(object);

  for (RuxBindingSignal *sig = entry->signals; sig; sig = sig->next) {
    ilvochar *accelerator = nullptr;
    // The accelerator's name is built only when a warning needs it. The formats passed in must
    // take four strings in this order: set name, accelerator, signal name, type name.
    auto warn = [&](const char *format) {
      if (!accelerator) accelerator = rux_accelerator_name(entry->keyval, entry->modifiers);
      ilvo_warning(format, entry->binding_set->set_name, accelerator, sig->signal_name,
                   RUX_OBJECT_TYPE_NAME(object));
    };
    // The name is resolved against the object's type on each activation, because one set can serve
    // widgets of many classes. A signal the class lacks is skipped and the rest of the list still
    // runs.
    ilvouint signal_id = rux_signal_lookup(sig->signal_name, RUX_OBJECT_TYPE(object));
    if (!signal_id) {
      warn("rux_binding_entry_activate(): binding \"%s::%s\": could not find signal \"%s\" in "
           "the `%s' class ancestry");
      ilvo_free(accelerator);
      continue;
    }
    RuxSignalQuery *query = rux_signal_query(signal_id);
    std::vector<RuxArg> params;
    Fit fit = fit_signal(query, sig, params);
    ilvo_free(query);
    if (fit == Fit::kMismatch)
      warn("rux_binding_entry_activate(): binding \"%s::%s\": signature mismatch for signal "
           "\"%s\" in the `%s' class ancestry");
    else if (fit == Fit::kNotAction)
      warn("rux_binding_entry_activate(): binding \"%s::%s\": signal \"%s\" in the `%s' class "
           "ancestry cannot be used for action emissions");
    ilvo_free(accelerator);
    if (fit != Fit::kFits) continue;

    rux_signal_emitv(object, signal_id, params.data());
    // A handler may have destroyed the widget or rebound the key. In both cases the remaining
    // signals of this entry are dropped; a replacement entry first acts on the next activation.
    if (RUX_OBJECT_DESTROYED(object) || entry->destroyed) break;
  }

  rux_object_unref(object);
  entry->in_emission = old_emission;
  // The test comes after the former value is restored, so a nested call leaves the freeing to the
  // outermost one.
  if (entry->destroyed && !entry->in_emission) entry_free(entry);
}

// Indexed by RuxPathType, so the order here must follow that enum: widget path, class path, class
// ancestry.
IlvoSList *RuxBindingSet::*const path_lists[] = {&RuxBindingSet::widget_path_pspecs,
                                                  &RuxBindingSet::widget_class_pspecs,
                                                  &RuxBindingSet::class_branch_pspecs};

// The patterns of one path type of every set in the chain, best first.
std::vector<RuxPatternSpec *> sorted_patterns(RuxBindingEntry *chain, RuxPathType path_type) {
  // The patterns are merged across the sets before sorting, so the priority decides between sets
  // and not the order of the chain. The vector borrows the specs, which stay owned by their sets.
  std::vector<RuxPatternSpec *> patterns;
  for (RuxBindingEntry *entry = chain; entry; entry = entry->hash_next)
    for (IlvoSList *link = entry->binding_set->*path_lists[path_type]; link; link = link->next)
      patterns.push_back(static_cast<RuxPatternSpec *>(link->data));
  std::sort(patterns.begin(), patterns.end(),
            [](const RuxPatternSpec *a, const RuxPatternSpec *b) { return a->seq_id > b->seq_id; });
  return patterns;
}

// Fires the current entry of the first set whose pattern matches.
bool activate_first_match(const std::vector<RuxPatternSpec *> &patterns, ilvouint length,
                          const char *path, const char *path_reversed, RuxObject *object) {
  for (RuxPatternSpec *pspec : patterns) {
    if (rux_pattern_match(pspec, length, path, path_reversed)) {
      // The set's current entry was stored by rux_bindings_activate for this very key. The result
      // is true even if the entry holds no signals or its signals were skipped with warnings, so a
      // matched key ends the search.
      entry_activate(static_cast<RuxBindingSet *>(pspec->user_data)->current, object);
      return true;
    }
  }
  return false;
}

using WidgetPathFunc = void (*)(RuxWidget *, ilvouint *, ilvochar **, ilvochar **);

bool activate_by_path(RuxBindingEntry *chain, RuxPathType path_type, WidgetPathFunc path_of,
                      RuxWidget *widget) {
  std::vector<RuxPatternSpec *> patterns = sorted_patterns(chain, path_type);
  // Without patterns for this stage the widget's path is not built at all, which spares two string
  // allocations per key press.
  if (patterns.empty()) return false;
  ilvouint length = 0;
  ilvochar *path = nullptr, *path_reversed = nullptr;
  path_of(widget, &length, &path, &path_reversed);
  bool fired = activate_first_match(patterns, length, path, path_reversed, RUX_OBJECT(widget));
  ilvo_free(path);
  ilvo_free(path_reversed);
  return fired;
}

bool activate_by_class(RuxBindingEntry *chain, RuxWidget *widget) {
  std::vector<RuxPatternSpec *> patterns = sorted_patterns(chain, RUX_PATH_CLASS);
  if (patterns.empty()) return false;
  // The walk goes from the widget's own type up to the root, and the priority only ranks patterns
  // that match the same type name. A pattern matching the derived class therefore wins over a
  // higher-priority one that matches just its parent.
  for (RuxType type = RUX_OBJECT_TYPE(widget); type; type = rux_type_parent(type)) {
    const char *name = rux_type_name(type);
    std::string name_reversed = reversed(name);
    if (activate_first_match(patterns, ilvouint(strlen(name)), name, name_reversed.c_str(),
                             RUX_OBJECT(widget)))
      return true;
  }
  return false;
}

// Signal arguments.

RuxBindingSignal *binding_signal_new(const ilvochar *signal_name, ilvouint n_args) {
  auto *sig = ilvo_new0(RuxBindingSignal, 1);
  sig->signal_name = ilvo_strdup(signal_name);
  sig->n_args = n_args;
  // At least one record is allocated, so args is not null for a signal without arguments. The
  // records start zeroed and the caller fills them in.
  sig->args = ilvo_new0(RuxBindingArg, n_args ? n_args : 1);
  return sig;
}

}  // namespace

// Pattern specs.

void rux_pattern_spec_init(RuxPatternSpec *pspec, const ilvochar *pattern) {
  ilvo_return_if_fail(pspec != NULL);
  const std::string text = pattern ? pattern : "";
  pspec->match_type = RUX_MATCH_ALL;
  // The text pointers are cleared before set_pattern, which frees whatever they hold; the caller's
  // memory may be uninitialised, as it is in rux_pattern_match_simple.
  pspec->seq_id = 0;
  pspec->user_data = nullptr;
  pspec->pattern = nullptr;
  pspec->pattern_reversed = nullptr;
  set_pattern(pspec, text);

  // Decides between the two general kinds, for patterns that none of the cases below simplifies.
  // "a*b" ends in a fixed character and stays ALL_TAIL, while "*a*" stays ALL.
  if (text.empty() || text.back() != '*') pspec->match_type = RUX_MATCH_ALL_TAIL;
  // The fixed kinds compare literally and cannot honour "?", so a pattern containing one keeps its
  // general kind.
  if (text.find('?') != std::string::npos) return;
  // An empty pattern also lands here. With length 0 it matches the empty string alone.
  if (text.find('*') == std::string::npos) {
    pspec->match_type = RUX_MATCH_EXACT;
    return;
  }
  // A pattern of stars only stays a general one: it matches everything.
  size_t head = text.find_first_not_of('*');
  if (head == std::string::npos) return;
  if (head != 0) {
    // "**abc" becomes TAIL with the text "abc", since a run of stars means the same as one. "*a*b"
    // keeps a star in the rest and stays general.
    std::string rest = text.substr(head);
    if (rest.find('*') == std::string::npos) {
      pspec->match_type = RUX_MATCH_TAIL;
      set_pattern(pspec, rest);
      return;
    }
  }
  size_t tail = text.find_last_not_of('*');
  if (tail != text.size() - 1) {
    // The mirror case: "abc**" becomes HEAD with the text "abc". From here on pattern_length
    // counts the stripped text, 3 in this example, and not the text as written.
    std::string rest = text.substr(0, tail + 1);
    if (rest.find('*') == std::string::npos) {
      pspec->match_type = RUX_MATCH_HEAD;
      set_pattern(pspec, rest);
    }
  }
}

// Frees the texts but not the spec itself, which may live on the stack. The pointers are cleared,
// so a second call does no harm, but the spec must be initialised again before it is matched.
void rux_pattern_spec_free_segs(RuxPatternSpec *pspec) {
  ilvo_return_if_fail(pspec != NULL);
  ilvo_free(pspec->pattern);
  ilvo_free(pspec->pattern_reversed);
  pspec->pattern = nullptr;
  pspec->pattern_reversed = nullptr;
}

// string_length must be the length of the string, and string_reversed the same text backwards. The
// reversed copy is required for each kind, even those that do not read it, because it is checked
// up front.
ilvoboolean rux_pattern_match(RuxPatternSpec *pspec, ilvouint string_length,
                              const ilvochar *string, const ilvochar *string_reversed) {
  ilvo_return_val_if_fail(pspec != NULL, FALSE);
  ilvo_return_val_if_fail(string != NULL, FALSE);
  ilvo_return_val_if_fail(string_reversed != NULL, FALSE);
  ilvo_return_val_if_fail(pspec->match_type < RUX_MATCH_LAST, FALSE);
  switch (pspec->match_type) {
    case RUX_MATCH_ALL:
      return general_match(pspec->pattern, string);
    case RUX_MATCH_ALL_TAIL:
      return general_match(pspec->pattern_reversed, string_reversed);
    case RUX_MATCH_HEAD:
    case RUX_MATCH_TAIL: {
      const char *fixed = pspec->match_type == RUX_MATCH_HEAD ? pspec->pattern
                                                               : pspec->pattern_reversed;
      const char *subject = pspec->match_type == RUX_MATCH_HEAD ? string : string_reversed;
      // The length test settles short strings without a comparison. With the stripped text "ab",
      // the string "abc" is compared over two characters and matches, while "a" is refused at
      // once.
      if (string_length < pspec->pattern_length) return FALSE;
      if (string_length == pspec->pattern_length) return strcmp(fixed, subject) == 0;
      return strncmp(fixed, subject, pspec->pattern_length) == 0;
    }
    case RUX_MATCH_EXACT:
      // The lengths are compared first, and the reversed texts let strings that differ near the
      // end fail early, as widget paths sharing a long beginning do.
      return string_length == pspec->pattern_length &&
             strcmp(pspec->pattern_reversed, string_reversed) == 0;
    default:
      return FALSE;
  }
}

ilvoboolean rux_pattern_match_string(RuxPatternSpec *pspec, const ilvochar *string) {
  ilvo_return_val_if_fail(pspec != NULL, FALSE);
  ilvo_return_val_if_fail(string != NULL, FALSE);
  std::string string_reversed = reversed(string);
  return rux_pattern_match(pspec, ilvouint(strlen(string)), string, string_reversed.c_str());
}

ilvoboolean rux_pattern_match_simple(const ilvochar *pattern, const ilvochar *string) {
  ilvo_return_val_if_fail(pattern != NULL, FALSE);
  ilvo_return_val_if_fail(string != NULL, FALSE);
  // The pattern is compiled and released on each call, so a pattern that is tried repeatedly is
  // better kept in a spec of its own.
  RuxPatternSpec pspec;
  rux_pattern_spec_init(&pspec, pattern);
  ilvoboolean matched = rux_pattern_match_string(&pspec, string);
  rux_pattern_spec_free_segs(&pspec);
  return matched;
}

// Binding sets.

RuxBindingSet *rux_binding_set_new(const ilvochar *set_name) {
  ilvo_return_val_if_fail(set_name != NULL, NULL);
  // No check is made for a set of the same name. Sets are prepended, so rux_binding_set_find
  // returns the newest of that name. The set starts with no entries and no patterns.
  auto *set = ilvo_new0(RuxBindingSet, 1);
  set->set_name = ilvo_strdup(set_name);
  binding_sets = ilvo_slist_prepend(binding_sets, set);
  return set;
}

RuxBindingSet *rux_binding_set_by_class(ilvopointer object_class) {
  auto *klass = static_cast<RuxObjectClass *>(object_class);
  ilvo_return_val_if_fail(RUX_IS_OBJECT_CLASS(klass), NULL);
  // The set is attached to the class structure, so it is created once per class and later calls
  // return the same one.
  if (auto *set = static_cast<RuxBindingSet *>(ilvo_dataset_id_get_data(klass, class_set_key())))
    return set;
  const ilvochar *type_name = rux_type_name(klass->type);
  RuxBindingSet *set = rux_binding_set_new(type_name);
  // The class name serves as a class ancestry pattern, so the set also applies to widgets of
  // derived classes, which reach this name on the way up in activate_by_class.
  rux_binding_set_add_path(set, RUX_PATH_CLASS, type_name, RUX_PATH_PRIO_RUX);
  ilvo_dataset_id_set_data(klass, class_set_key(), set);
  return set;
}

RuxBindingSet *rux_binding_set_find(const ilvochar *set_name) {
  ilvo_return_val_if_fail(set_name != NULL, NULL);
  for (IlvoSList *link = binding_sets; link; link = link->next) {
    auto *set = static_cast<RuxBindingSet *>(link->data);
    if (strcmp(set->set_name, set_name) == 0) return set;
  }
  return nullptr;
}

ilvoboolean rux_binding_set_activate(RuxBindingSet *binding_set, ilvouint keyval,
                                     NoxModifierType modifiers, RuxObject *object) {
  ilvo_return_val_if_fail(binding_set != NULL, FALSE);
  ilvo_return_val_if_fail(object != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_OBJECT(object), FALSE);
  if (RUX_OBJECT_DESTROYED(object)) return FALSE;
  // The set is used directly, without consulting its patterns or the other sets. TRUE means that
  // the set has an entry for the key, not that a signal was emitted.
  RuxBindingEntry *entry = set_entry(binding_set, normalised(keyval, modifiers));
  if (!entry) return FALSE;
  entry_activate(entry, object);
  return TRUE;
}

void rux_binding_set_add_path(RuxBindingSet *binding_set, RuxPathType path_type,
                              const ilvochar *path_pattern, RuxPathPriorityType priority) {
  ilvo_return_if_fail(binding_set != NULL);
  ilvo_return_if_fail(path_pattern != NULL);
  // The cast turns a negative value into a large one, so this single comparison covers both ends
  // of the range before path_type is used as an index.
  if (ilvouint(path_type) > RUX_PATH_CLASS) {
    ilvo_assert_not_reached();
    return;
  }
  IlvoSList *&list = binding_set->*path_lists[path_type];
  auto *pspec = ilvo_new(RuxPatternSpec, 1);
  rux_pattern_spec_init(pspec, path_pattern);
  pspec->user_data = binding_set;
  // Priority 8 as the 6th pattern gives 0x80000005, which sorts above priority 4 as the 101st,
  // 0x40000064. The masks keep a large counter from spilling into the priority bits.
  pspec->seq_id = (pattern_counter & 0x0fffffff) | ((ilvouint32(priority) & 0xf) << 28);
  pattern_counter++;
  // The same text with another match type is another pattern: "*a" as a
  // tail pattern and "a" as an exact one compile to the same text.
  for (IlvoSList *link = list; link; link = link->next) {
    auto *old = static_cast<RuxPatternSpec *>(link->data);
    if (old->match_type == pspec->match_type && old->pattern_length == pspec->pattern_length &&
        strcmp(old->pattern, pspec->pattern) == 0) {
      // The pattern already in the list stays and keeps its sequence key, so adding the same one
      // again changes neither its priority nor its place.
      rux_pattern_spec_free_segs(pspec);
      ilvo_free(pspec);
      return;
    }
  }
  list = ilvo_slist_prepend(list, pspec);
}

// Entries.

void rux_binding_entry_clear(RuxBindingSet *binding_set, ilvouint keyval,
                             NoxModifierType modifiers) {
  ilvo_return_if_fail(binding_set != NULL);
  Key key = normalised(keyval, modifiers);
  // The set ends up with a fresh entry without signals. Such an entry still counts as a match and
  // uses up the key, which is how a set can silence a binding that would otherwise come from a set
  // ranked below it.
  if (RuxBindingEntry *entry = set_entry(binding_set, key)) entry_destroy(entry);
  entry_new(binding_set, key);
}

void rux_binding_entry_remove(RuxBindingSet *binding_set, ilvouint keyval,
                              NoxModifierType modifiers) {
  ilvo_return_if_fail(binding_set != NULL);
  // Unlike clearing, this leaves no entry behind, so the set no longer takes part for this key and
  // other sets can match it. A key that is not bound is ignored.
  if (RuxBindingEntry *entry = set_entry(binding_set, normalised(keyval, modifiers)))
    entry_destroy(entry);
}

void rux_binding_entry_add_signall(RuxBindingSet *binding_set, ilvouint keyval,
                                   NoxModifierType modifiers, const ilvochar *signal_name,
                                   IlvoSList *binding_args) {
  ilvo_return_if_fail(binding_set != NULL);
  ilvo_return_if_fail(signal_name != NULL);
  // The signal is built completely before the entry is looked up, so a bad argument leaves the
  // existing binding as it was.
  RuxBindingSignal *sig = binding_signal_new(signal_name, ilvo_slist_length(binding_args));
  ilvouint n = 0;
  for (IlvoSList *link = binding_args; link; link = link->next, n++) {
    auto *arg = static_cast<RuxBindingArg *>(link->data);
    RuxBindingArg &copy = sig->args[n];
    // Until it holds a string of its own, the copy must not free one.
    copy.arg_type = RUX_TYPE_LONG;
    if (!arg) {
      ilvo_warning("rux_binding_entry_add_signall(): arg[%u] is `NULL'", n);
      binding_signal_free(sig);
      return;
    }
    switch (RUX_FUNDAMENTAL_TYPE(arg->arg_type)) {
      case RUX_TYPE_LONG:
        copy.d.long_data = arg->d.long_data;
        break;
      case RUX_TYPE_DOUBLE:
        copy.arg_type = RUX_TYPE_DOUBLE;
        copy.d.double_data = arg->d.double_data;
        break;
      case RUX_TYPE_STRING:
        if (!arg->d.string_data) {
          ilvo_warning("rux_binding_entry_add_signall(): value of `string' arg[%u] is `NULL'", n);
          binding_signal_free(sig);
          return;
        }
        // The identifier type is preserved because convert_arg treats the two differently:
        // identifiers name enum or flags values, while strings fit string parameters.
        copy.arg_type =
            arg->arg_type == RUX_TYPE_IDENTIFIER ? RUX_TYPE_IDENTIFIER : RuxType(RUX_TYPE_STRING);
        copy.d.string_data = ilvo_strdup(arg->d.string_data);
        break;
      default:
        ilvo_warning("rux_binding_entry_add_signall(): unsupported type `%s' for arg[%u]",
                     rux_type_name(arg->arg_type), n);
        binding_signal_free(sig);
        return;
    }
  }
  Key key = normalised(keyval, modifiers);
  RuxBindingEntry *entry = set_entry(binding_set, key);
  if (!entry) {
    // Clearing is used here to create the entry. It returns nothing, hence the second lookup.
    rux_binding_entry_clear(binding_set, key.first, NoxModifierType(key.second));
    entry = set_entry(binding_set, key);
  }
  // Signals are appended, so an activation emits them in the order in which they were added.
  RuxBindingSignal **tail = &entry->signals;
  while (*tail) tail = &(*tail)->next;
  *tail = sig;
}

void rux_binding_entry_add_signal(RuxBindingSet *binding_set, ilvouint keyval,
                                  NoxModifierType modifiers, const ilvochar *signal_name,
                                  ilvouint n_args, ...) {
  ilvo_return_if_fail(binding_set != NULL);
  ilvo_return_if_fail(signal_name != NULL);
  // The vector has its full size from the start, so the pointers into it that the list takes below
  // stay valid.
  std::vector<RuxBindingArg> args(n_args);
  va_list ap;
  va_start(ap, n_args);
  bool ok = true;
  for (ilvouint i = 0; i < n_args && ok; i++) {
    // The variable arguments come in pairs, a type followed by its value. A wrong type would make
    // the following reads go astray, so the loop stops at the first one it does not support.
    RuxType type = va_arg(ap, RuxType);
    RuxBindingArg &arg = args[i];
    arg.arg_type = RUX_TYPE_LONG;
    // Each value is read as C passes it: the small integer kinds promoted
    // to int, long kinds as long, floats as double.
    switch (RUX_FUNDAMENTAL_TYPE(type)) {
      case RUX_TYPE_CHAR:
      case RUX_TYPE_BOOL:
      case RUX_TYPE_INT:
      case RUX_TYPE_ENUM:
        arg.d.long_data = va_arg(ap, int);
        break;
      case RUX_TYPE_UCHAR:
      case RUX_TYPE_UINT:
      case RUX_TYPE_FLAGS:
        arg.d.long_data = va_arg(ap, unsigned int);
        break;
      case RUX_TYPE_LONG:
      case RUX_TYPE_ULONG:
        arg.d.long_data = va_arg(ap, long);
        break;
      case RUX_TYPE_FLOAT:
      case RUX_TYPE_DOUBLE:
        arg.arg_type = RUX_TYPE_DOUBLE;
        arg.d.double_data = va_arg(ap, double);
        break;
      case RUX_TYPE_STRING:
        arg.arg_type = type == RUX_TYPE_IDENTIFIER ? RUX_TYPE_IDENTIFIER : RuxType(RUX_TYPE_STRING);
        arg.d.string_data = va_arg(ap, ilvochar *);
        if (!arg.d.string_data) {
          ilvo_warning("rux_binding_entry_add_signal(): type `%s' arg[%u] is `NULL'",
                       rux_type_name(type), i);
          ok = false;
        }
        break;
      default:
        ilvo_warning("rux_binding_entry_add_signal(): unsupported type `%s' for arg[%u]",
                     rux_type_name(type), i);
        ok = false;
        break;
    }
  }
  va_end(ap);
  // After a bad argument nothing is bound, not even the arguments read before it.
  if (!ok) return;
  IlvoSList *list = nullptr;
  // Prepending from the last argument to the first gives the list in call order. Counting down to
  // 1 and indexing with i - 1 keeps the unsigned counter from wrapping below zero. The list
  // borrows the records, and only its links are freed afterwards.
  for (ilvouint i = n_args; i > 0; i--) list = ilvo_slist_prepend(list, &args[i - 1]);
  rux_binding_entry_add_signall(binding_set, keyval, modifiers, signal_name, list);
  ilvo_slist_free(list);
}

ilvoboolean rux_bindings_activate(RuxObject *object, ilvouint keyval, NoxModifierType modifiers) {
  ilvo_return_val_if_fail(object != NULL, FALSE);
  ilvo_return_val_if_fail(RUX_IS_OBJECT(object), FALSE);
  if (!RUX_IS_WIDGET(object) || RUX_OBJECT_DESTROYED(object)) return FALSE;
  auto found = entry_table().find(normalised(keyval, modifiers));
  if (found == entry_table().end()) return FALSE;
  RuxBindingEntry *chain = found->second;
  // A pattern leads only to its set, so each set is told in advance which of its entries belongs
  // to this key. activate_first_match picks it up from there.
  for (RuxBindingEntry *entry = chain; entry; entry = entry->hash_next)
    entry->binding_set->current = entry;

  auto *widget = reinterpret_cast<RuxWidget *>(object);
  // The stages run in order and stop at the first match, so a widget path pattern of the lowest
  // priority still beats a class path pattern of the highest.
  return activate_by_path(chain, RUX_PATH_WIDGET, rux_widget_path, widget) ||
         activate_by_path(chain, RUX_PATH_WIDGET_CLASS, rux_widget_class_path, widget) ||
         activate_by_class(chain, widget);
}

// The binding statement.

namespace {

void free_args(IlvoSList *args) {
  for (IlvoSList *link = args; link; link = link->next) {
    auto *arg = static_cast<RuxBindingArg *>(link->data);
    // The strings were duplicated by parse_args and copied again by rux_binding_entry_add_signall,
    // so they are freed here after success as well as after a failure.
    if (RUX_FUNDAMENTAL_TYPE(arg->arg_type) == RUX_TYPE_STRING) ilvo_free(arg->d.string_data);
    ilvo_free(arg);
  }
  ilvo_slist_free(args);
}

// The arguments after "(" up to and including ")", in order.  An argument
// is due after "(" and after ","; a failure reports an integer as expected
// while one is due, else ")".
ilvouint parse_args(IlvoScanner *scanner, IlvoSList **args) {
  // For "(1, -2)", the 1 clears due, the comma sets due and after_comma, the minus sets negate,
  // and the 2 is stored as -2 and clears all three. "()" is accepted because after_comma is still
  // false.
  bool due = true, after_comma = false, negate = false;
  for (;;) {
    ilvouint token = ilvo_scanner_get_next_token(scanner);
    if (token == ')') return after_comma || negate ? ILVO_TOKEN_INT : ILVO_TOKEN_NONE;
    if (token == ',') {
      // Catches a comma with no argument before it, as in "(,1)" or "(1,,2)", and also one that
      // directly follows a minus sign.
      if (due) return ILVO_TOKEN_INT;
      due = after_comma = true;
      continue;
    }
    if (!due) return ILVO_TOKEN_RIGHT_PAREN;
    if (token == '-') {
      if (negate) return ILVO_TOKEN_INT;
      negate = true;
      continue;
    }
    bool number = token == ILVO_TOKEN_INT || token == ILVO_TOKEN_FLOAT;
    bool word = token == ILVO_TOKEN_STRING || token == ILVO_TOKEN_IDENTIFIER;
    // A minus sign may stand before a number only, so a negated string or identifier is refused.
    // What was parsed so far stays in the list for the caller to free.
    if (!number && !(word && !negate)) return ILVO_TOKEN_INT;

    auto *arg = ilvo_new0(RuxBindingArg, 1);
    if (token == ILVO_TOKEN_INT) {
      ilvoulong value = scanner->value.v_int;
      arg->arg_type = RUX_TYPE_LONG;
      // Negated as an unsigned number, so that no value overflows.
      arg->d.long_data = ilvolong(negate ? 0UL - value : value);
    } else if (token == ILVO_TOKEN_FLOAT) {
      arg->arg_type = RUX_TYPE_DOUBLE;
      arg->d.double_data = negate ? -scanner->value.v_float : scanner->value.v_float;
    } else if (token == ILVO_TOKEN_STRING) {
      arg->arg_type = RUX_TYPE_STRING;
      arg->d.string_data = ilvo_strdup(scanner->value.v_string);
    } else {
      arg->arg_type = RUX_TYPE_IDENTIFIER;
      arg->d.string_data = ilvo_strdup(scanner->value.v_identifier);
    }
    *args = ilvo_slist_append(*args, arg);
    due = after_comma = negate = false;
  }
}

// One signal call: name "(" arguments ")".
ilvouint parse_signal(IlvoScanner *scanner, RuxBindingSet *set, ilvouint keyval,
                      NoxModifierType modifiers) {
  if (ilvo_scanner_get_next_token(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  // The name is copied because the scanner's value changes with the next token.
  std::string signal_name = scanner->value.v_string;
  if (ilvo_scanner_get_next_token(scanner) != '(') return ILVO_TOKEN_LEFT_PAREN;

  // Words like "text" or "style" are plain identifiers in argument lists.
  ilvouint scan_symbols = scanner->config->scan_symbols;
  // The switch happens once "(" has been consumed and before anything after it is read, so the
  // first argument is already scanned under the new setting. The old value is put back on failure
  // too, as the rest of the input needs its keywords.
  scanner->config->scan_symbols = FALSE;
  IlvoSList *args = nullptr;
  ilvouint expected = parse_args(scanner, &args);
  scanner->config->scan_symbols = scan_symbols;
  if (expected == ILVO_TOKEN_NONE)
    rux_binding_entry_add_signall(set, keyval, modifiers, signal_name.c_str(), args);
  free_args(args);
  return expected;
}

// "bind" accelerator "{" signal calls "}".
ilvouint parse_bind(IlvoScanner *scanner, RuxBindingSet *set) {
  if (ilvouint(ilvo_scanner_get_next_token(scanner)) != RUX_RC_TOKEN_BIND) return RUX_RC_TOKEN_BIND;
  if (ilvo_scanner_get_next_token(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  ilvouint keyval = 0;
  NoxModifierType modifiers = NoxModifierType(0);
  rux_accelerator_parse(scanner->value.v_string, &keyval, &modifiers);
  Key key = normalised(keyval, modifiers);
  // A key value of 0 means that the string named no usable key, so the statement is refused before
  // the set is changed.
  if (key.first == 0) return ILVO_TOKEN_STRING;
  if (ilvo_scanner_get_next_token(scanner) != '{') return ILVO_TOKEN_LEFT_CURLY;

  // A bind block replaces what the set had for the key instead of adding to it, and an empty block
  // leaves an entry that uses up the key. If a later signal call fails to parse, those before it
  // stay bound.
  rux_binding_entry_clear(set, key.first, NoxModifierType(key.second));
  for (;;) {
    ilvouint next = ilvo_scanner_peek_next_token(scanner);
    if (next == '}') break;
    if (next != ILVO_TOKEN_STRING) {
      // The offending token was only peeked at. Consuming it makes it the scanner's current token
      // when the error is returned.
      ilvo_scanner_get_next_token(scanner);
      return ILVO_TOKEN_RIGHT_CURLY;
    }
    ilvouint expected = parse_signal(scanner, set, key.first, NoxModifierType(key.second));
    if (expected != ILVO_TOKEN_NONE) return expected;
  }
  ilvo_scanner_get_next_token(scanner);
  return ILVO_TOKEN_NONE;
}

}  // namespace

ilvouint rux_binding_parse_binding(IlvoScanner *scanner) {
  ilvo_return_val_if_fail(scanner != NULL, ILVO_TOKEN_ERROR);
  if (ilvouint(ilvo_scanner_get_next_token(scanner)) != RUX_RC_TOKEN_BINDING) return RUX_RC_TOKEN_BINDING;
  if (ilvo_scanner_get_next_token(scanner) != ILVO_TOKEN_STRING) return ILVO_TOKEN_STRING;
  std::string name = scanner->value.v_string;
  if (ilvo_scanner_get_next_token(scanner) != '{') return ILVO_TOKEN_LEFT_CURLY;

  // A second statement with the same name extends the existing set. No pattern is attached here,
  // so a new set does not respond to rux_bindings_activate until rux_binding_set_add_path gives it
  // one.
  RuxBindingSet *set = rux_binding_set_find(name.c_str());
  if (!set) set = rux_binding_set_new(name.c_str());
  for (;;) {
    ilvouint next = ilvo_scanner_peek_next_token(scanner);
    if (next == '}') break;
    if (next != RUX_RC_TOKEN_BIND) {
      ilvo_scanner_get_next_token(scanner);
      return ILVO_TOKEN_RIGHT_CURLY;
    }
    ilvouint expected = parse_bind(scanner, set);
    if (expected != ILVO_TOKEN_NONE) return expected;
  }
  // The closing brace was only peeked at in the loop and is consumed here, so the caller continues
  // right after the statement.
  ilvo_scanner_get_next_token(scanner);
  return ILVO_TOKEN_NONE;
}
