// Accelerator groups: adding and removing through the target's signals,
// activation, conflicts between the groups of one window, locks, the
// default group, insensitive widget targets, and the end of either side
// (group or object).  The targets are plain objects of a small class that
// carries the two accelerator signals, and widgets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/logcapture.h"
#include "toolkit_child.h"

// Checks the accelerator group calls by binding key combinations to small test objects and
// comparing a journal of what those objects then receive. A binding travels from
// rux_accel_group_add through the target's "add-accelerator" signal to the class handler that
// stores the entry, and removal takes the same road through "remove-accelerator"; the watching
// handlers write both into the shared journal. Reference counts, lookups and captured log messages
// show the rest of the outcome. Each body runs through in_child and starts the toolkit before
// anything else. Several bodies compare the journal without clearing it first, so they count on it
// being empty when they begin.
RUX_TEST_X_SERVER();

namespace {

// The upper-case and lower-case codes of a letter differ by 0x20: S is 0x53 and s is 0x73. The
// tests pass one case and look up the other to see that a group treats them as one key.
constexpr ilvouint kKey_a = 0x61, kKey_b = 0x62, kKey_s = 0x73, kKey_S = 0x53;
constexpr ilvouint kTab = 0xFF09;
constexpr auto kShift = NOX_SHIFT_MASK, kControl = NOX_CONTROL_MASK, kLock = NOX_LOCK_MASK;
// The casts give the combined masks the parameter type of the group calls; or-ing enumerators
// gives an integer, which C++ does not turn back into an enumeration by itself.
constexpr auto kCtrl = NoxModifierType(NOX_CONTROL_MASK);
constexpr auto kShiftCtrl = NoxModifierType(NOX_SHIFT_MASK | NOX_CONTROL_MASK);

// What the tests watch: "<target>:<event>" in the order things happened.
std::vector<std::string> journal;

// The object header must stay the first member, because as_target turns a pointer to the header
// into a pointer to the whole. No constructor runs for it: the type system allocates object_size
// bytes and new_target fills in the other fields. The name is only pointed to, so it has to
// outlive the object, as the string literals passed here do.
struct Target {
  RuxObject object;
  const char *name;
  bool destroy_on_activate;
};

// The parent class comes first so that one class pointer serves as both RuxObjectClass and
// TargetClass. The signals find their slots by offset, so the parameters of a slot must agree with
// what its signal delivers.
struct TargetClass {
  RuxObjectClass parent_class;
  void (*add_accelerator)(RuxObject *object, ilvouint signal_id, RuxAccelGroup *group,
                          ilvouint key, NoxModifierType mods, RuxAccelFlags flags);
  void (*remove_accelerator)(RuxObject *object, RuxAccelGroup *group, ilvouint key,
                             NoxModifierType mods);
  void (*activate)(RuxObject *object);
};

// Valid only for objects made from target_get_type. A widget or a TestPlain object has no Target
// fields behind its header, so name_of, and with it the journal handlers that call it, must not be
// used on those.
Target *as_target(RuxObject *object) { return reinterpret_cast<Target *>(object); }
std::string name_of(RuxObject *object) { return as_target(object)->name; }

// The class handler of "activate". The note is written before the destroy, and the object's memory
// stays valid through it because the test still holds the reference that new_target took.
void target_activate(RuxObject *object) {
  journal.push_back(name_of(object) + ":activate");
  if (as_target(object)->destroy_on_activate) rux_object_destroy(object);
}

// With the accelerator signals, an action "activate", "answer" with a
// result and "nudge" with a parameter.
void target_class_init(ilvopointer klass) {
  // Both pointers name the same class structure, seen once as the parent and once as the whole.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *target_class = static_cast<TargetClass *>(klass);
  RuxType type = object_class->type;
  // An offset of 0 means that the signal has no slot in the class, so "answer" and "nudge" do
  // nothing unless a handler is connected. "nudge" takes an integer, which a key press cannot
  // supply, and that makes it the example of a signal unfit for an accelerator.
  ilvouint signals[] = {
      rux_accel_group_create_add(type, RUX_RUN_LAST,
                                 RUX_SIGNAL_OFFSET(TargetClass, add_accelerator)),
      rux_accel_group_create_remove(type, RUX_RUN_LAST,
                                    RUX_SIGNAL_OFFSET(TargetClass, remove_accelerator)),
      rux_signal_new("activate", RUX_RUN_LAST | RUX_RUN_ACTION, type,
                     RUX_SIGNAL_OFFSET(TargetClass, activate), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0),
      rux_signal_new("answer", RUX_RUN_LAST, type, 0, rux_marshal_bool__none, RUX_TYPE_BOOL, 0),
      rux_signal_new("nudge", RUX_RUN_LAST, type, 0, rux_marshal_none__int, RUX_TYPE_NONE, 1,
                     RUX_TYPE_INT),
  };
  // The count must follow the length of the array above.
  rux_object_class_add_signals(object_class, signals, 5);
  // These toolkit handlers do the actual storing and dropping of entries. As both signals are
  // RUX_RUN_LAST, connected handlers run before them, which is what lets refuse_remove keep an
  // entry in place.
  target_class->add_accelerator = rux_accel_group_handle_add;
  target_class->remove_accelerator = rux_accel_group_handle_remove;
  target_class->activate = target_activate;
}

RuxType target_get_type() {
  // Zero stands for not yet registered, so the type is registered on the first call and the same
  // number is returned afterwards.
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestTarget";
    info.object_size = sizeof(Target);
    // The size must be that of the whole TargetClass; with the parent's size, the three
    // assignments at the end of target_class_init would write past the class structure.
    info.class_size = sizeof(TargetClass);
    info.class_init_func = target_class_init;
    type = rux_type_unique(RUX_TYPE_OBJECT, &info);
  }
  return type;
}

// An object class without the accelerator signals.
RuxType plain_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestPlain";
    info.object_size = sizeof(RuxObject);
    info.class_size = sizeof(RuxObjectClass);
    info.class_init_func = [](ilvopointer klass) {
      auto *object_class = static_cast<RuxObjectClass *>(klass);
      // Having "activate" but neither accelerator signal, this type passes the check of the signal
      // to be bound and fails at the lookup of "add-accelerator" or "remove-accelerator".
      ilvouint id = rux_signal_new("activate", RUX_RUN_LAST, object_class->type, 0,
                                   rux_marshal_none__none, RUX_TYPE_NONE, 0);
      rux_object_class_add_signals(object_class, &id, 1);
    };
    type = rux_type_unique(RUX_TYPE_OBJECT, &info);
  }
  return type;
}

// A new target that the caller owns (not floating).
RuxObject *new_target(const char *name) {
  RuxObject *object = rux_object_new(target_get_type(), NULL);
  as_target(object)->name = name;
  as_target(object)->destroy_on_activate = false;
  // A new object starts with one floating reference. Taking a reference first makes two, and
  // sinking drops the floating one, which leaves the caller's. Sinking first would take the count
  // to zero and free the object.
  rux_object_ref(object);
  rux_object_sink(object);
  return object;
}

// Ends an object made by new_target, or one referenced and sunk the same way. The destroy detaches
// its groups and drops its entries; the unref then gives back the caller's reference. If someone
// else holds a reference, the destroyed object stays readable.
void discard(RuxObject *object) {
  rux_object_destroy(object);
  rux_object_unref(object);
}

// Writes the values as they reach the signal, after the group has reduced them, so the journal
// shows the stored form rather than the caller's. Binding "activate" to Control+a without flags on
// b gives "b:add activate 0x61 0x4 0x0".
void note_add(RuxObject *object, ilvouint signal_id, RuxAccelGroup *, ilvouint key,
              NoxModifierType mods, RuxAccelFlags flags, ilvopointer) {
  char text[96];
  std::snprintf(text, sizeof text, ":add %s 0x%x 0x%x 0x%x", rux_signal_name(signal_id), key,
                unsigned(mods), unsigned(flags));
  journal.push_back(name_of(object) + text);
}

// Records that the signal was emitted, not that the entry went: a later handler may still stop the
// emission.
void note_remove(RuxObject *object, RuxAccelGroup *, ilvouint key, NoxModifierType mods,
                 ilvopointer) {
  char text[64];
  std::snprintf(text, sizeof text, ":remove 0x%x 0x%x", key, unsigned(mods));
  journal.push_back(name_of(object) + text);
}

// Stopping the emission keeps it from reaching the class handler, so the entry is never dropped.
void refuse_remove(RuxObject *object, RuxAccelGroup *, ilvouint, NoxModifierType, ilvopointer) {
  rux_signal_emit_stop_by_name(object, "remove-accelerator");
}

// Only for targets, as the handlers read the name. Handlers run in the order of connection, so one
// connected after this call, such as refuse_remove, acts once the note is already written.
void watch(RuxObject *object) {
  rux_signal_connect(object, "add-accelerator", RUX_SIGNAL_FUNC(note_add), nullptr);
  rux_signal_connect(object, "remove-accelerator", RUX_SIGNAL_FUNC(note_remove), nullptr);
}

// Gives null for a combination without an entry, so a test can compare the result with an object
// or with nullptr alike.
RuxObject *target_of(RuxAccelGroup *group, ilvouint key, NoxModifierType mods) {
  RuxAccelEntry *entry = rux_accel_group_get_entry(group, key, mods);
  return entry ? entry->object : nullptr;
}

using Journal = std::vector<std::string>;

// ---------------------------------------------------------------------------

TEST(AccelGroup, AddStoresTheGroupsFormOfTheCombinationAndActivates) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxAccelGroup *group = rux_accel_group_new();
    EXPECT_EQ(group->ref_count, 1u);
    // Lock is not in the mask, which is why a press with Caps Lock on still finds its binding.
    EXPECT_EQ(group->modifier_mask, kShift | kControl | NOX_MOD1_MASK);
    RuxObject *item = new_target("item");
    watch(item);

    // Control+S with Lock: stored as lower-case s, Lock masked away, the
    // flags cut to the accelerator bits.
    rux_accel_group_add(group, kKey_S, NoxModifierType(kShiftCtrl | kLock),
                        RuxAccelFlags(RUX_ACCEL_VISIBLE | 0x30), item, "activate");
    // The key goes from 0x53 to 0x73. Shift, Lock and Control together are 0x7 and lose the 0x2 of
    // Lock, leaving 0x5. The flags 0x31 keep only 0x1.
    EXPECT_EQ(journal, (Journal{"item:add activate 0x73 0x5 0x1"}));
    RuxAccelEntry *entry = rux_accel_group_get_entry(group, kKey_s, kShiftCtrl);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->accelerator_key, kKey_s);
    EXPECT_EQ(entry->accelerator_mods, kShift | kControl);
    EXPECT_EQ(entry->accel_flags, RUX_ACCEL_VISIBLE);
    EXPECT_EQ(entry->signal_id, rux_signal_lookup("activate", target_get_type()));
    EXPECT_EQ(group->ref_count, 2u);  // the entry's
    EXPECT_EQ(rux_accel_group_entries_from_object(item)->data, entry);

    journal.clear();
    // The pressed combination is reduced in the same way as the stored one, so it matches. Control
    // alone is 0x4 against a stored 0x5 and fails: the modifiers left by the mask must be equal,
    // not merely overlap.
    EXPECT_TRUE(rux_accel_group_activate(group, kKey_S, NoxModifierType(kShiftCtrl | kLock)));
    EXPECT_FALSE(rux_accel_group_activate(group, kKey_s, kCtrl));
    EXPECT_EQ(journal, (Journal{"item:activate"}));

    // Removing goes through "remove-accelerator" and gives the reference
    // back.
    journal.clear();
    rux_accel_group_remove(group, kKey_S, kShiftCtrl, item);
    EXPECT_EQ(journal, (Journal{"item:remove 0x73 0x5"}));
    EXPECT_EQ(rux_accel_group_get_entry(group, kKey_s, kShiftCtrl), nullptr);
    // The object's own list of entries must empty along with the group's, or it would go on
    // pointing at an entry that is gone.
    EXPECT_EQ(rux_accel_group_entries_from_object(item), nullptr);
    EXPECT_EQ(group->ref_count, 1u);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    discard(item);
    rux_accel_group_unref(group);
  });
}

TEST(AccelGroup, ObjectGroupsAreTriedNewestFirstThenTheDefaultGroup) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxObject *window = new_target("window");
    RuxObject *older = new_target("older"), *newer = new_target("newer");
    RuxObject *fallback = new_target("fallback");
    RuxAccelGroup *first = rux_accel_group_new(), *second = rux_accel_group_new();
    rux_accel_group_attach(first, window);
    rux_accel_group_attach(second, window);
    EXPECT_EQ(rux_accel_groups_from_object(window)->data, second);
    EXPECT_EQ(first->attach_objects->data, window);
    // One reference is the creator's and one belongs to the attachment.
    EXPECT_EQ(first->ref_count, 2u);

    RuxAccelGroup *default_group = rux_accel_group_get_default();
    EXPECT_EQ(rux_accel_group_get_default(), default_group);
    // The default group is never attached to the window; its binding is reached only because no
    // attached group answers for Control+b.
    rux_accel_group_add(default_group, kKey_b, kCtrl, RuxAccelFlags(0), fallback, "activate");
    rux_accel_group_add(first, kKey_a, kCtrl, RuxAccelFlags(0), older, "activate");
    // Not attached to the same object as `first', so no conflict: both bind
    // Control+a, and the group attached last answers.
    RuxAccelGroup *loose = rux_accel_group_new();
    // The add has to come before the attach. Once attached, this group would share the window with
    // `first', and the add would begin by removing the binding of `older'.
    rux_accel_group_add(loose, kKey_a, kCtrl, RuxAccelFlags(0), newer, "activate");
    rux_accel_group_attach(loose, window);

    // The groups are asked in the order loose, second, first, and the search ends at the first
    // that answers, so `older' is never activated.
    EXPECT_TRUE(rux_accel_groups_activate(window, kKey_a, kCtrl));
    EXPECT_TRUE(rux_accel_groups_activate(window, kKey_b, kCtrl));
    EXPECT_FALSE(rux_accel_groups_activate(window, kKey_s, kCtrl));
    // A control character is refused before any group is asked.
    rux_accel_group_add(first, 10, kCtrl, RuxAccelFlags(0), older, "activate");
    EXPECT_FALSE(rux_accel_groups_activate(window, 10, kCtrl));
    EXPECT_EQ(journal, (Journal{"newer:activate", "fallback:activate"}));

    // Ending the window gives back the references held by attachments, and ending the targets
    // gives back those held by entries. Each group is then down to its creator's reference, which
    // the last loop releases.
    discard(window);
    for (RuxObject *object : {older, newer, fallback}) discard(object);
    for (RuxAccelGroup *group : {first, second, loose}) rux_accel_group_unref(group);
  });
}

TEST(AccelGroup, UnsuitableSignalsObjectsAndKeysChangeNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxAccelGroup *group = rux_accel_group_new();
    RuxObject *item = new_target("item");
    // Made by hand because new_target would write Target fields that this smaller object does not
    // have. The reference and sink below serve the same purpose as there.
    RuxObject *plain = rux_object_new(plain_get_type(), NULL);
    rux_object_ref(plain);
    rux_object_sink(plain);

    struct Case {
      RuxObject *object;
      const char *signal;
      ilvouint key;
      const char *warning;  // nullptr: silently refused
    };
    const Case cases[] = {
        {item, "nothing", kKey_a,
         "rux_accel_group_add(): could not find signal \"nothing\"in the `TestTarget' class "
         "ancestry"},
        {item, "nudge", kKey_a,
         "rux_accel_group_add(): signal \"nudge\" in the `TestTarget' class ancestrycannot be "
         "used as accelerator signal"},
        {plain, "activate", kKey_a,
         "rux_accel_group_add(): could not find signal \"add-accelerator\"in the `TestPlain' "
         "class ancestry"},
        {item, "activate", kTab, nullptr},
        {item, "activate", 31, nullptr},
    };
    for (const Case &c : cases) {
      // Cleared for each case, so that a warning left by an earlier one can neither satisfy the
      // check nor spoil the expected silence.
      log.clear();
      rux_accel_group_add(group, c.key, kCtrl, RuxAccelFlags(0), c.object, c.signal);
      EXPECT_EQ(rux_accel_group_get_entry(group, c.key, kCtrl), nullptr) << c.signal;
      if (c.warning)
        EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.warning)) << log.dump();
      else
        EXPECT_EQ(log.entries().size(), 0u) << log.dump();
    }

    // The group holds no entry for this combination, yet the warning is about the signal: the
    // object's class is looked at before the missing entry matters.
    rux_accel_group_remove(group, kKey_a, kCtrl, plain);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_accel_group_remove(): could not find signal \"remove-accelerator\"in "
                        "the `TestPlain' class ancestry"));

    // Removing through the wrong object, directly or through the handler.
    RuxObject *other = new_target("other");
    // The entry belongs to item. A removal in the name of another object warns and leaves it, both
    // through the public call and through the handler called directly, which skips the signal.
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), item, "activate");
    rux_accel_group_remove(group, kKey_a, kCtrl, other);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_accel_group_remove(): invalid object "
                                                "reference for accel-group entry"));
    rux_accel_group_handle_remove(other, group, kKey_a, kCtrl);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_accel_group_handle_remove(): invalid object "
                                                "reference for accel-group entry"));
    rux_accel_group_handle_remove(item, group, kKey_b, kCtrl);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_accel_group_handle_remove(): attempt to "
                                                "remove unexisting accel-group entry"));
    EXPECT_EQ(target_of(group, kKey_a, kCtrl), item);
    // The class handler itself refuses a second entry for a combination.
    rux_accel_group_handle_add(other, rux_signal_lookup("activate", target_get_type()), group,
                               kKey_a, kCtrl, RuxAccelFlags(0));
    EXPECT_EQ(target_of(group, kKey_a, kCtrl), item);

    // Preconditions.
    log.clear();
    // Each call breaks one precondition, and the loop below looks for the matching expressions
    // afterwards in the collected log. The clearing above ensures that the messages come from
    // these calls.
    rux_accel_group_add(nullptr, kKey_a, kCtrl, RuxAccelFlags(0), item, "activate");
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), nullptr, "activate");
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), item, nullptr);
    rux_accel_group_handle_add(item, 0, group, kKey_b, kCtrl, RuxAccelFlags(0));
    EXPECT_EQ(rux_accel_group_create_add(RUX_TYPE_INT, RUX_RUN_LAST, 0), 0u);
    for (const char *expression : {"accel_group != NULL", "object != NULL",
                                   "accel_signal != NULL", "accel_signal_id > 0",
                                   "rux_type_is_a (class_type, RUX_TYPE_OBJECT)"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("assertion `") + expression))
          << expression << "\n" << log.dump();

    for (RuxObject *object : {item, plain, other}) discard(object);
    rux_accel_group_unref(group);
  });
}

TEST(AccelGroup, ACombinationIsBoundOnceAmongTheGroupsOfAWindow) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxObject *window = new_target("window");
    RuxObject *a = new_target("a"), *b = new_target("b"), *c = new_target("c");
    for (RuxObject *object : {a, b, c}) watch(object);
    RuxAccelGroup *g1 = rux_accel_group_new(), *g2 = rux_accel_group_new();
    // Sharing the window is what makes the two groups rivals; the search for conflicts goes
    // through the objects a group is attached to.
    rux_accel_group_attach(g1, window);
    rux_accel_group_attach(g2, window);

    // The binding in the other group goes first.
    rux_accel_group_add(g1, kKey_a, kCtrl, RuxAccelFlags(0), a, "activate");
    journal.clear();
    // The removal is emitted on the old target before the addition on the new one, so a handler of
    // `a' sees its binding go before `b' has it.
    rux_accel_group_add(g2, kKey_a, kCtrl, RuxAccelFlags(0), b, "activate");
    EXPECT_EQ(journal, (Journal{"a:remove 0x61 0x4", "b:add activate 0x61 0x4 0x0"}));
    EXPECT_EQ(target_of(g1, kKey_a, kCtrl), nullptr);
    EXPECT_EQ(target_of(g2, kKey_a, kCtrl), b);

    // Within one group the new target replaces the old one.
    journal.clear();
    rux_accel_group_add(g2, kKey_a, kCtrl, RuxAccelFlags(0), c, "activate");
    EXPECT_EQ(journal, (Journal{"b:remove 0x61 0x4", "c:add activate 0x61 0x4 0x0"}));
    EXPECT_EQ(target_of(g2, kKey_a, kCtrl), c);

    // A handler that keeps the old entry keeps the new one out.
    rux_signal_connect(c, "remove-accelerator", RUX_SIGNAL_FUNC(refuse_remove), nullptr);
    journal.clear();
    rux_accel_group_add(g2, kKey_a, kCtrl, RuxAccelFlags(0), a, "activate");
    // No "add" follows for `a': after emitting the removal, the group finds the old entry still in
    // place and gives up.
    EXPECT_EQ(journal, (Journal{"c:remove 0x61 0x4"}));
    EXPECT_EQ(target_of(g2, kKey_a, kCtrl), c);

    // A locked group and a locked entry keep their bindings, and the new
    // one is added beside them.
    rux_accel_group_add(g1, kKey_b, kCtrl, RuxAccelFlags(0), a, "activate");
    // The lock keeps the binding of `a' from being removed, but it does not refuse the add in g3.
    // Two groups of one window can therefore hold the same combination.
    rux_accel_group_lock(g1);
    RuxAccelGroup *g3 = rux_accel_group_new();
    rux_accel_group_attach(g3, window);
    rux_accel_group_add(g3, kKey_b, kCtrl, RuxAccelFlags(0), b, "activate");
    EXPECT_EQ(target_of(g1, kKey_b, kCtrl), a);
    EXPECT_EQ(target_of(g3, kKey_b, kCtrl), b);
    // Unlocked again because a locked group would also refuse the next add. From here the lock is
    // on the single entry, by its flag.
    rux_accel_group_unlock(g1);
    rux_accel_group_add(g1, kKey_s, kCtrl, RuxAccelFlags(RUX_ACCEL_LOCKED), a, "activate");
    rux_accel_group_add(g3, kKey_s, kCtrl, RuxAccelFlags(0), b, "activate");
    EXPECT_EQ(target_of(g1, kKey_s, kCtrl), a);
    EXPECT_EQ(target_of(g3, kKey_s, kCtrl), b);

    discard(window);
    // Neither refuse_remove on `c' nor the locked entry of `a' holds this up. Destroying a target
    // drops its entries regardless, and the counts of 1 below show that their references came
    // back.
    for (RuxObject *object : {a, b, c}) discard(object);
    for (RuxAccelGroup *group : {g1, g2, g3}) {
      EXPECT_EQ(group->ref_count, 1u);
      rux_accel_group_unref(group);
    }
  });
}

TEST(AccelGroup, LockedGroupsAndEntriesNeitherGainNorLose) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxAccelGroup *group = rux_accel_group_new();
    RuxObject *a = new_target("a"), *b = new_target("b");
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), a, "activate");

    // Locks nest, and unlocking never goes below zero.
    rux_accel_group_lock(group);
    rux_accel_group_lock(group);
    // Two locks less one leave the count at 1, so the group is still locked for the three calls
    // that follow. They are refused without a message, as the empty log at the end confirms.
    rux_accel_group_unlock(group);
    rux_accel_group_add(group, kKey_b, kCtrl, RuxAccelFlags(0), a, "activate");
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), b, "activate");
    rux_accel_group_remove(group, kKey_a, kCtrl, a);
    EXPECT_EQ(target_of(group, kKey_b, kCtrl), nullptr);
    EXPECT_EQ(target_of(group, kKey_a, kCtrl), a);
    rux_accel_group_unlock(group);
    // One unlock more than there were locks. The count is unsigned, so going below zero would wrap
    // to a huge value and leave the group locked for good.
    rux_accel_group_unlock(group);
    EXPECT_EQ(group->lock_count, 0u);

    // A locked entry is neither replaced nor removed; unlocked it is.
    rux_accel_group_lock_entry(group, 0x41, kCtrl);  // either case of the key
    EXPECT_TRUE(rux_accel_group_get_entry(group, kKey_a, kCtrl)->accel_flags & RUX_ACCEL_LOCKED);
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), b, "activate");
    rux_accel_group_remove(group, kKey_a, kCtrl, a);
    EXPECT_EQ(target_of(group, kKey_a, kCtrl), a);
    // The earlier add of Control+b was refused by the group lock, so there is nothing to lock
    // here, and this must pass without a message.
    rux_accel_group_lock_entry(group, kKey_b, kCtrl);  // no entry: nothing
    rux_accel_group_unlock_entry(group, kKey_a, kCtrl);
    rux_accel_group_remove(group, kKey_a, kCtrl, a);
    EXPECT_EQ(target_of(group, kKey_a, kCtrl), nullptr);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    discard(a);
    discard(b);
    rux_accel_group_unref(group);
  });
}

struct SensitivityCase {
  const char *name;
  ilvouint cleared;  // widget flags cleared before activation
  bool activates;
};

// Writes a fixed text, since a widget has no Target name to read.
void note_widget(RuxWidget *, ilvopointer) { journal.push_back("widget:draw_focus"); }

TEST(AccelGroup, InsensitiveWidgetTargetsAreNotActivated) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Both flags must be set for activation: the widget's own and the one that stands for its
    // parents. The first case clears nothing and shows that a new widget has both.
    const SensitivityCase cases[] = {
        {"sensitive", 0, true},
        {"insensitive", RUX_SENSITIVE, false},
        {"insensitive parent", RUX_PARENT_SENSITIVE, false},
    };
    RuxAccelGroup *group = rux_accel_group_new();
    for (const SensitivityCase &c : cases) {
      RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
      rux_widget_ref(widget);
      rux_object_sink(RUX_OBJECT(widget));
      // "draw_focus" serves as a signal without parameters that widgets already have, so no widget
      // class of its own is needed.
      rux_signal_connect(RUX_OBJECT(widget), "draw_focus", RUX_SIGNAL_FUNC(note_widget), nullptr);
      rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), RUX_OBJECT(widget),
                          "draw_focus");
      // Cleared after the add, so the refusal can only come from the activation and not from the
      // binding.
      RUX_WIDGET_UNSET_FLAGS(widget, c.cleared);
      journal.clear();
      EXPECT_EQ(rux_accel_group_activate(group, kKey_a, kCtrl), c.activates) << c.name;
      EXPECT_EQ(journal.size(), c.activates ? 1u : 0u) << c.name;
      // Drops the entry as well, so the next widget binds Control+a in a group that is empty
      // again.
      discard(RUX_OBJECT(widget));
    }
    rux_accel_group_unref(group);
  });
}

TEST(AccelGroup, DestroyingAnObjectDetachesItsGroupsAndDropsItsEntries) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxObject *window = new_target("window"), *item = new_target("item");
    RuxAccelGroup *group = rux_accel_group_new();
    rux_accel_group_attach(group, window);
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), item, "activate");
    rux_accel_group_add(group, kKey_b, kCtrl, RuxAccelFlags(0), item, "activate");
    // The creator, the attachment and the two entries hold one reference each. Ending the item
    // gives back two, and ending the window one more.
    EXPECT_EQ(group->ref_count, 4u);

    discard(item);
    EXPECT_EQ(rux_accel_group_get_entry(group, kKey_a, kCtrl), nullptr);
    EXPECT_EQ(rux_accel_group_get_entry(group, kKey_b, kCtrl), nullptr);
    EXPECT_EQ(group->ref_count, 2u);

    // Without this extra reference, discard would free the window, and the lookup of its groups
    // below would read freed memory.
    rux_object_ref(window);
    discard(window);
    EXPECT_EQ(group->attach_objects, nullptr);
    EXPECT_EQ(rux_accel_groups_from_object(window), nullptr);
    EXPECT_EQ(group->ref_count, 1u);
    rux_object_unref(window);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    // A target that destroys itself when activated.
    RuxObject *once = new_target("once");
    as_target(once)->destroy_on_activate = true;
    rux_accel_group_add(group, kKey_s, kCtrl, RuxAccelFlags(0), once, "activate");
    // The target is destroyed inside its own emission, taking the entry with it, while the group
    // is still busy activating that entry. The call must still come back and report success.
    EXPECT_TRUE(rux_accel_group_activate(group, kKey_s, kCtrl));
    EXPECT_EQ(rux_accel_group_get_entry(group, kKey_s, kCtrl), nullptr);
    // Only the reference is given back; discard would destroy the object a second time, which
    // target_activate has already done.
    rux_object_unref(once);
    rux_accel_group_unref(group);
  });
}

TEST(AccelGroup, ObjectsThatGainAcceleratorsAfterTheirDestroyAreCleanedUpWhenFreed) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxAccelGroup *group = rux_accel_group_new();
    RuxObject *late = new_target("late");
    // The cleanup tied to the destroy has now run with nothing to clean, while the caller's
    // reference keeps the object alive. What it gains below has to be cleaned up when its last
    // reference goes.
    rux_object_destroy(late);
    rux_accel_group_attach(group, late);
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), late, "activate");
    ASSERT_EQ(target_of(group, kKey_a, kCtrl), late);
    rux_object_unref(late);
    EXPECT_EQ(group->attach_objects, nullptr);
    EXPECT_EQ(rux_accel_group_get_entry(group, kKey_a, kCtrl), nullptr);
    EXPECT_FALSE(rux_accel_group_activate(group, kKey_a, kCtrl));
    EXPECT_EQ(group->ref_count, 1u);
    rux_accel_group_unref(group);
  });
}

TEST(AccelGroup, GroupsStillInUseAreNotFreed) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxAccelGroup *default_group = rux_accel_group_get_default();
    // The count reaches zero here, which the next unref shows by failing the check for a positive
    // count. The default group stays in existence all the same, and the ref below makes up for the
    // one taken away.
    rux_accel_group_unref(default_group);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "accel_group != default_accel_group"));
    rux_accel_group_unref(default_group);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "accel_group->ref_count > 0"));
    rux_accel_group_ref(default_group);

    RuxObject *window = new_target("window");
    RuxAccelGroup *group = rux_accel_group_new();
    rux_accel_group_attach(group, window);
    // The second attach is refused and takes no reference, so the count stays at 2: the creator's
    // and the attachment's.
    rux_accel_group_attach(group, window);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "ilvo_slist_find (accel_group->attach_objects, object) == NULL"));
    rux_accel_group_unref(group);
    // The count goes from 1 to 0 while the window still lists the group. Freeing it now would
    // leave the window with a dangling pointer, so it is kept and the ref below brings it back to
    // 1.
    rux_accel_group_unref(group);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "accel_group->attach_objects == NULL"));
    // Still usable: it works and goes with its last reference once detached.
    rux_accel_group_ref(group);
    RuxObject *item = new_target("item");
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), item, "activate");
    EXPECT_TRUE(rux_accel_groups_activate(window, kKey_a, kCtrl));
    discard(item);
    // With the item's entry gone, the one remaining reference is given back here and the group is
    // freed. It must not be touched after this line, which is why no unref follows at the end.
    rux_accel_group_detach(group, window);
    rux_accel_group_detach(rux_accel_group_get_default(), window);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "ilvo_slist_find (accel_group->attach_objects, object) != NULL"));
    discard(window);
  });
}

// The return type has to match the boolean marshaller with which "answer" was created.
ilvoboolean answer_true(RuxObject *, ilvopointer) {
  journal.push_back("item:answer");
  return TRUE;
}

// A parameterless signal with a result can be bound; activation gives the
// result somewhere to go.
TEST(AccelGroup, SignalsWithAResultCanBeActivated) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxAccelGroup *group = rux_accel_group_new();
    RuxObject *item = new_target("item");
    // "answer" has no slot in the class, so without this handler its activation would leave no
    // trace in the journal.
    rux_signal_connect(item, "answer", RUX_SIGNAL_FUNC(answer_true), nullptr);
    rux_accel_group_add(group, kKey_a, kCtrl, RuxAccelFlags(0), item, "answer");
    EXPECT_TRUE(rux_accel_group_activate(group, kKey_a, kCtrl));
    EXPECT_EQ(journal, (Journal{"item:answer"}));
    discard(item);
    rux_accel_group_unref(group);
  });
}

}  // namespace
