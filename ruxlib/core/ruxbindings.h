/* Pattern specs and key binding sets.
 *
 * A pattern spec is a compiled shell-style wildcard pattern ("*" matches
 * any run of characters, "?" exactly one, the whole string must match).
 * Compiling classifies it, so that the common forms (a fixed text, a fixed
 * head, a fixed tail) are matched by a plain comparison, and keeps a
 * reversed copy, so that tail tests are head tests on reversed strings.
 *
 * A binding set maps keys (key value plus modifiers) to lists of action
 * signal emissions with fixed arguments.  A set applies to the widgets
 * whose widget path, class path or class ancestry matches one of its
 * patterns; each pattern carries a priority, and among equal priorities the
 * pattern added last wins.  Widgets call rux_bindings_activate from their
 * default key handlers; resource files define sets with the "binding"
 * statement; a class gets its own set from rux_binding_set_by_class. */
#ifndef RUX_BINDINGS_H
#define RUX_BINDINGS_H

#include <ilvo/ilvolist.h>
#include <ilvo/ilvoscanner.h>
#include <noxlib/nox.h>
#include <ruxlib/object/ruxobject.h>

ILVO_BEGIN_DECLS

/* Pattern specs. */

/* How a compiled pattern is matched (see rux_pattern_spec_init). */
typedef enum {
  RUX_MATCH_ALL = 0,      /* the general matcher on the string */
  RUX_MATCH_ALL_TAIL = 1, /* the general matcher on the reversed string */
  RUX_MATCH_HEAD = 2,     /* the string begins with pattern */
  RUX_MATCH_TAIL = 3,     /* the string ends with pattern */
  RUX_MATCH_EXACT = 4,    /* the string equals pattern */
  RUX_MATCH_LAST = 5
} RuxMatchType;

typedef struct _RuxPatternSpec RuxPatternSpec;
struct _RuxPatternSpec {
  RuxMatchType match_type;
  ilvouint pattern_length;
  /* For HEAD and TAIL only the fixed text, without its "*" run. */
  ilvochar *pattern;
  ilvochar *pattern_reversed;
  /* The owner's: binding sets store themselves and an ordering key. */
  ilvopointer user_data;
  ilvouint32 seq_id;
};

/* Compiles the pattern (NULL: the empty one, which matches only the empty
 * string) into the caller's record. */
void rux_pattern_spec_init(RuxPatternSpec *pspec, const ilvochar *pattern);
/* Frees the record's strings, not the record. */
void rux_pattern_spec_free_segs(RuxPatternSpec *pspec);
/* The caller passes the string with its length and its reversed copy. */
ilvoboolean rux_pattern_match(RuxPatternSpec *pspec, ilvouint string_length,
                              const ilvochar *string, const ilvochar *string_reversed);
ilvoboolean rux_pattern_match_string(RuxPatternSpec *pspec, const ilvochar *string);
ilvoboolean rux_pattern_match_simple(const ilvochar *pattern, const ilvochar *string);

/* Binding sets. */

/* What a binding pattern is matched against. */
typedef enum {
  RUX_PATH_WIDGET = 0,       /* the widget path (names) */
  RUX_PATH_WIDGET_CLASS = 1, /* the class path */
  RUX_PATH_CLASS = 2         /* each type name of the class ancestry */
} RuxPathType;

/* Priorities of binding patterns, highest wins. */
typedef enum {
  RUX_PATH_PRIO_LOWEST = 0,
  RUX_PATH_PRIO_RUX = 4,
  RUX_PATH_PRIO_APPLICATION = 8,
  RUX_PATH_PRIO_RC = 12,
  RUX_PATH_PRIO_HIGHEST = 15,
  RUX_PATH_PRIO_MASK = 0x0f
} RuxPathPriorityType;

typedef struct _RuxBindingSet RuxBindingSet;
typedef struct _RuxBindingEntry RuxBindingEntry;
typedef struct _RuxBindingSignal RuxBindingSignal;
typedef struct _RuxBindingArg RuxBindingArg;

struct _RuxBindingSet {
  ilvochar *set_name;
  /* Kept for applications; the ordering comes from each pattern. */
  ilvoint32 priority;
  /* RuxPatternSpec * lists, one per RuxPathType. */
  IlvoSList *widget_path_pspecs;
  IlvoSList *widget_class_pspecs;
  IlvoSList *class_branch_pspecs;
  /* Newest first, chained through set_next. */
  RuxBindingEntry *entries;
  /* The set's entry for the key being activated; valid only meanwhile. */
  RuxBindingEntry *current;
};

struct _RuxBindingEntry {
  ilvouint keyval;
  NoxModifierType modifiers;
  RuxBindingSet *binding_set;
  ilvouint destroyed : 1;
  ilvouint in_emission : 1;
  RuxBindingEntry *set_next;
  /* The entry of another set for the same key. */
  RuxBindingEntry *hash_next;
  RuxBindingSignal *signals;
};

struct _RuxBindingSignal {
  RuxBindingSignal *next;
  ilvochar *signal_name;
  ilvouint n_args;
  RuxBindingArg *args;
};

/* arg_type is RUX_TYPE_LONG, RUX_TYPE_DOUBLE, RUX_TYPE_STRING or
 * RUX_TYPE_IDENTIFIER (a name or nick of an enumeration or flags value). */
struct _RuxBindingArg {
  RuxType arg_type;
  union {
    ilvolong long_data;
    ilvodouble double_data;
    ilvochar *string_data;
  } d;
};

/* A new empty set, put in front of the list of sets. */
RuxBindingSet *rux_binding_set_new(const ilvochar *set_name);
/* The class's own set, made on first use: named after the class's type
 * and matching that type name by class ancestry at RUX_PATH_PRIO_RUX. */
RuxBindingSet *rux_binding_set_by_class(ilvopointer object_class);
/* The newest set of that name, or NULL. */
RuxBindingSet *rux_binding_set_find(const ilvochar *set_name);
/* Fires the set's entry for the key on the object; FALSE when there is none
 * or the object is destroyed. */
ilvoboolean rux_binding_set_activate(RuxBindingSet *binding_set, ilvouint keyval,
                                     NoxModifierType modifiers, RuxObject *object);
/* A pattern of the same text already in that list keeps its priority. */
void rux_binding_set_add_path(RuxBindingSet *binding_set, RuxPathType path_type,
                              const ilvochar *path_pattern, RuxPathPriorityType priority);

/* Key values are lowered and modifiers masked with the default accelerator
 * mask plus NOX_RELEASE_MASK by every function taking a key. */

/* Drops the set's entry for the key and makes a new empty one. */
void rux_binding_entry_clear(RuxBindingSet *binding_set, ilvouint keyval,
                             NoxModifierType modifiers);
void rux_binding_entry_remove(RuxBindingSet *binding_set, ilvouint keyval,
                              NoxModifierType modifiers);
/* Appends an emission of the signal with n_args (RuxType, value) pairs:
 * integers, enums and flags passed as long, floats as double, strings. */
void rux_binding_entry_add_signal(RuxBindingSet *binding_set, ilvouint keyval,
                                  NoxModifierType modifiers, const ilvochar *signal_name,
                                  ilvouint n_args, ...);
/* The same with a list of RuxBindingArg *, which are copied. */
void rux_binding_entry_add_signall(RuxBindingSet *binding_set, ilvouint keyval,
                                   NoxModifierType modifiers, const ilvochar *signal_name,
                                   IlvoSList *binding_args);

/* Fires the one binding for the key that matches the widget best: widget
 * path patterns first, then class path patterns, then class ancestry from
 * the widget's own type up.  FALSE for anything but a live widget. */
ilvoboolean rux_bindings_activate(RuxObject *object, ilvouint keyval, NoxModifierType modifiers);

/* Parses one "binding" statement; ILVO_TOKEN_NONE on success, else the
 * token expected. */
ilvouint rux_binding_parse_binding(IlvoScanner *scanner);

ILVO_END_DECLS

#endif /* RUX_BINDINGS_H */
