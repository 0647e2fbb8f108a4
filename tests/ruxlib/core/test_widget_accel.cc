// Widget accelerators: installing, removing and querying them on widgets,
// the accelerator lock, and the default key handlers that hand unhandled
// keys to the key bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/logcapture.h"
#include "toolkit_child.h"

// The test bodies run through in_child, and each starts the toolkit before it touches a widget.
// Accelerators and key bindings name the "poke" and "prod" signals of a small widget class, whose
// default handlers write to a shared journal, so the journal shows which signals really ran and in
// what order. Wrong calls are judged by the messages that a LogCapture collects. The journal is
// not cleared anywhere here, so a test that compares it whole relies on its child starting with an
// empty one.
RUX_TEST_X_SERVER();

namespace {

// These are the lower-case codes, 0x61 being 'a'. Some tests pass 0x41, the capital 'A', and
// expect it to find the entry of kKey_a.
constexpr ilvouint kKey_a = 0x61, kKey_b = 0x62, kKey_q = 0x71, kKey_r = 0x72, kKey_s = 0x73;
constexpr auto kCtrl = NoxModifierType(NOX_CONTROL_MASK);
constexpr auto kAlt = NoxModifierType(NOX_MOD1_MASK);

std::vector<std::string> journal;
using Journal = std::vector<std::string>;

// A widget with two action signals, "poke" and "prod".
struct PokerClass {
  // The parent class has to come first: poker_class_init views the same pointer as a
  // RuxObjectClass and as a PokerClass.
  RuxWidgetClass parent_class;
  void (*poke)(RuxWidget *widget);
  void (*prod)(RuxWidget *widget);
};

// Runs when the class is set up. The signals take no arguments, and their offsets point at the two
// fields of PokerClass, so an emission ends in the functions stored there.
void poker_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *poker_class = static_cast<PokerClass *>(klass);
  ilvouint signals[] = {
      rux_signal_new("poke", RUX_RUN_LAST | RUX_RUN_ACTION, object_class->type,
                     RUX_SIGNAL_OFFSET(PokerClass, poke), rux_marshal_none__none, RUX_TYPE_NONE,
                     0),
      rux_signal_new("prod", RUX_RUN_LAST | RUX_RUN_ACTION, object_class->type,
                     RUX_SIGNAL_OFFSET(PokerClass, prod), rux_marshal_none__none, RUX_TYPE_NONE,
                     0),
  };
  // The count has to match the length of the array, so a third signal needs a 3 here.
  rux_object_class_add_signals(object_class, signals, 2);
  // The lambdas capture nothing, which lets them convert to plain function pointers; that is why
  // the journal is a global.
  poker_class->poke = [](RuxWidget *) { journal.push_back("poke"); };
  poker_class->prod = [](RuxWidget *) { journal.push_back("prod"); };
}

// Registers the type on the first call and returns the remembered id afterwards; 0 stands for not
// yet registered.
RuxType poker_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestPoker";
    // Instances add no fields to a plain widget, but the class adds two, so only class_size names
    // the new struct.
    info.object_size = sizeof(RuxWidget);
    info.class_size = sizeof(PokerClass);
    info.class_init_func = poker_class_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

// Returns a widget on which the caller holds a reference. That reference is taken before the sink
// gives up the floating one, so the widget is not freed in between. Pair it with discard.
RuxWidget *new_poker() {
  RuxWidget *widget = rux_widget_new(poker_get_type(), NULL);
  rux_widget_ref(widget);
  rux_object_sink(RUX_OBJECT(widget));
  return widget;
}

// The caller's reference keeps the memory valid while the widget is destroyed, so the unref has to
// come last.
void discard(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_widget_unref(widget);
}

ilvouint signal_id(const char *name) { return rux_signal_lookup(name, poker_get_type()); }

// Tells whether the group has an entry for the combination, not which widget or signal it belongs
// to.
bool bound(RuxAccelGroup *group, ilvouint key, NoxModifierType mods) {
  return rux_accel_group_get_entry(group, key, mods) != nullptr;
}

// ---------------------------------------------------------------------------

TEST(WidgetAccelerators, AddRemoveAndTheSignalOfACombination) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxAccelGroup *group = rux_accel_group_new();
    RuxWidget *mine = new_poker(), *other = new_poker();

    // Installed with the capital 0x41 but queried below as 0x61: the group treats both cases of a
    // letter as the same key.
    rux_widget_add_accelerator(mine, "poke", group, 0x41, kCtrl, RUX_ACCEL_VISIBLE);
    rux_widget_add_accelerator(other, "prod", group, kKey_b, kCtrl, RUX_ACCEL_VISIBLE);
    EXPECT_EQ(rux_widget_accelerator_signal(mine, group, kKey_a, kCtrl), signal_id("poke"));
    EXPECT_EQ(rux_widget_accelerator_signal(mine, group, kKey_b, kCtrl), 0u);  // other's
    EXPECT_EQ(rux_widget_accelerator_signal(mine, group, kKey_s, kCtrl), 0u);  // unbound
    // Activation goes through the group alone, with no window or key event, and has to reach the
    // one widget whose entry matches.
    EXPECT_TRUE(rux_accel_group_activate(group, kKey_a, kCtrl));
    EXPECT_EQ(journal, (Journal{"poke"}));

    rux_widget_remove_accelerator(mine, group, kKey_a, kCtrl);
    EXPECT_FALSE(bound(group, kKey_a, kCtrl));
    // Checked before the wrong calls below, so it proves that the correct ones log nothing.
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    // An adjustment is a real object but not a widget, so it can be put to the type check without
    // handing over a wild pointer.
    RuxObject *not_widget = RUX_OBJECT(rux_adjustment_new(0, 0, 1, 1, 1, 1));
    rux_object_ref(not_widget);
    rux_object_sink(not_widget);
    rux_widget_add_accelerator(nullptr, "poke", group, kKey_a, kCtrl, RUX_ACCEL_VISIBLE);
    rux_widget_add_accelerator(reinterpret_cast<RuxWidget *>(not_widget), "poke", group, kKey_a,
                               kCtrl, RUX_ACCEL_VISIBLE);
    rux_widget_remove_accelerator(mine, nullptr, kKey_a, kCtrl);
    EXPECT_EQ(rux_widget_accelerator_signal(mine, nullptr, kKey_a, kCtrl), 0u);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL'"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_WIDGET (widget)'"));
    // One critical for each of the four calls: adding to NULL, adding to a non-widget, removing
    // with a NULL group and querying with a NULL group.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 4u) << log.dump();
    EXPECT_FALSE(bound(group, kKey_a, kCtrl));

    rux_object_unref(not_widget);
    discard(mine);
    discard(other);
    rux_accel_group_unref(group);
  });
}

TEST(WidgetAccelerators, ALockedWidgetNeitherGainsNorLosesAccelerators) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxAccelGroup *group = rux_accel_group_new();
    RuxWidget *widget = new_poker();
    rux_widget_add_accelerator(widget, "poke", group, kKey_a, kCtrl, RUX_ACCEL_VISIBLE);

    EXPECT_FALSE(rux_widget_accelerators_locked(widget));
    rux_widget_lock_accelerators(widget);
    rux_widget_lock_accelerators(widget);
    EXPECT_TRUE(rux_widget_accelerators_locked(widget));
    // Under the lock both calls are ignored without a message: the new entry does not appear, the
    // old one stays and the log remains empty.
    rux_widget_add_accelerator(widget, "prod", group, kKey_b, kCtrl, RUX_ACCEL_VISIBLE);
    rux_widget_remove_accelerator(widget, group, kKey_a, kCtrl);
    EXPECT_FALSE(bound(group, kKey_b, kCtrl));
    EXPECT_TRUE(bound(group, kKey_a, kCtrl));
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    // Locking does not nest: one unlock undoes both locks.
    rux_widget_unlock_accelerators(widget);
    EXPECT_FALSE(rux_widget_accelerators_locked(widget));
    // Unlocking a widget that is not locked is allowed and logs nothing, as the empty log further
    // down confirms.
    rux_widget_unlock_accelerators(widget);
    rux_widget_add_accelerator(widget, "prod", group, kKey_b, kCtrl, RUX_ACCEL_VISIBLE);
    rux_widget_remove_accelerator(widget, group, kKey_a, kCtrl);
    EXPECT_TRUE(bound(group, kKey_b, kCtrl));
    EXPECT_FALSE(bound(group, kKey_a, kCtrl));
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    EXPECT_FALSE(rux_widget_accelerators_locked(nullptr));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `widget != NULL'"));
    discard(widget);
    rux_accel_group_unref(group);
  });
}

TEST(WidgetAccelerators, RemoveAcceleratorsTakesOnlyTheVisibleOnesOfTheSignal) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxAccelGroup *group = rux_accel_group_new();
    RuxWidget *widget = new_poker();
    struct Binding {
      const char *signal;
      ilvouint key;
      NoxModifierType mods;
      RuxAccelFlags flags;
      // Tells whether the entry should outlive the removal for "poke".
      bool stays;
    };
    // An entry goes when it belongs to "poke" and its flags include RUX_ACCEL_VISIBLE, which holds
    // for both kKey_a rows. The kKey_b row has no flags, kKey_q has only the signal-visible flag,
    // and kKey_s is visible but belongs to "prod".
    const Binding bindings[] = {
        {"poke", kKey_a, kCtrl, RUX_ACCEL_VISIBLE, false},
        {"poke", kKey_a, kAlt, RuxAccelFlags(RUX_ACCEL_VISIBLE | RUX_ACCEL_SIGNAL_VISIBLE), false},
        {"poke", kKey_b, kCtrl, RuxAccelFlags(0), true},
        {"poke", kKey_q, kCtrl, RUX_ACCEL_SIGNAL_VISIBLE, true},
        {"prod", kKey_s, kCtrl, RUX_ACCEL_VISIBLE, true},
    };
    for (const Binding &b : bindings)
      rux_widget_add_accelerator(widget, b.signal, group, b.key, b.mods, b.flags);

    // The class has no signal of this name, so the lookup gives 0 and the call stops at its
    // assertion.
    rux_widget_remove_accelerators(widget, "nothing", TRUE);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `signal_id != 0'"));
    rux_widget_remove_accelerators(widget, nullptr, TRUE);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `accel_signal != NULL'"));
    // Neither rejected call may have removed an entry, or the comparison with the stays column
    // would prove nothing.
    for (const Binding &b : bindings) EXPECT_TRUE(bound(group, b.key, b.mods));

    rux_widget_remove_accelerators(widget, "poke", FALSE);
    for (const Binding &b : bindings)
      EXPECT_EQ(bound(group, b.key, b.mods), b.stays) << b.signal << " " << b.key;
    discard(widget);
    rux_accel_group_unref(group);
  });
}

// A "remove-accelerator" handler that takes another of the widget's
// accelerators with it while rux_widget_remove_accelerators walks them.
RuxAccelGroup *chained_group = nullptr;
// Removing the Alt entry from in here can bring the handler back with kAlt, which fails the test
// on mods, so the recursion ends there.
void remove_alt_too(RuxWidget *widget, RuxAccelGroup *, ilvouint key, NoxModifierType mods,
                    ilvopointer) {
  if (key == kKey_a && mods == kCtrl)
    rux_widget_remove_accelerator(widget, chained_group, kKey_a, kAlt);
}

TEST(WidgetAccelerators, RemoveAcceleratorsSurvivesHandlersThatRemoveOthers) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    chained_group = rux_accel_group_new();
    RuxWidget *widget = new_poker();
    // Oldest first, so the Alt entry follows the Control one in the list.
    rux_widget_add_accelerator(widget, "poke", chained_group, kKey_a, kAlt, RUX_ACCEL_VISIBLE);
    rux_widget_add_accelerator(widget, "poke", chained_group, kKey_a, kCtrl, RUX_ACCEL_VISIBLE);
    rux_widget_add_accelerator(widget, "poke", chained_group, kKey_b, kCtrl, RUX_ACCEL_VISIBLE);
    rux_signal_connect(RUX_OBJECT(widget), "remove-accelerator", RUX_SIGNAL_FUNC(remove_alt_too),
                       nullptr);
    // The list runs from newest to oldest: Control+b, Control+a, Alt+a. While Control+a is being
    // removed, the handler takes away Alt+a, the very entry the walk would visit next, so the walk
    // must not rely on a saved pointer to it.
    rux_widget_remove_accelerators(widget, "poke", TRUE);
    EXPECT_EQ(rux_accel_group_entries_from_object(RUX_OBJECT(widget)), nullptr);
    discard(widget);
    rux_accel_group_unref(chained_group);
  });
}

// Emits the signal directly with an event that is zero apart from type, key and state. Any name
// other than "key_press_event" yields a release event, so the spelling with underscores matters.
ilvoboolean send_key(RuxWidget *widget, const char *signal, ilvouint keyval, ilvouint state) {
  NoxEventKey event = {};
  event.type = std::string(signal) == "key_press_event" ? NOX_KEY_PRESS : NOX_KEY_RELEASE;
  event.keyval = keyval;
  event.state = state;
  ilvoboolean handled = FALSE;
  // The place for the handler's answer follows the signal's own argument.
  rux_signal_emit_by_name(RUX_OBJECT(widget), signal, &event, &handled);
  return handled;
}

TEST(WidgetKeyHandlers, UnhandledKeysGoToTheBindingsReleasesWithTheReleaseBit) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *widget = new_poker();
    // The set belongs to the class, so the entries apply to the widget without being attached to
    // it.
    RuxBindingSet *set = rux_binding_set_by_class(rux_type_class(poker_get_type()));
    rux_binding_entry_add_signal(set, kKey_q, NoxModifierType(0), "poke", 0);
    rux_binding_entry_add_signal(set, kKey_r, NOX_RELEASE_MASK, "prod", 0);

    struct Case {
      const char *signal;
      ilvouint key;
      bool handled;
    };
    // All events are sent with state 0, so the release bit that kKey_r needs must be added by the
    // release handler. That is why kKey_q answers to the press alone and kKey_r to the release
    // alone.
    const Case cases[] = {
        {"key_press_event", kKey_q, true},   {"key_release_event", kKey_q, false},
        {"key_press_event", kKey_r, false},  {"key_release_event", kKey_r, true},
        {"key_press_event", kKey_s, false},
    };
    for (const Case &c : cases)
      EXPECT_EQ(send_key(widget, c.signal, c.key, 0), c.handled) << c.signal << " " << c.key;
    EXPECT_EQ(journal, (Journal{"poke", "prod"}));
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    // Starts as TRUE so that the FALSE expected below must have been written by the emission.
    ilvoboolean handled = TRUE;
    rux_signal_emit_by_name(RUX_OBJECT(widget), "key_press_event", nullptr, &handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `event != NULL'"));
    discard(widget);
  });
}

// The way a key takes in a top-level window: the window's groups, then the
// default group; the window's end detaches its groups.
TEST(WindowAccelerators, KeysInAWindowReachItsGroupsWhichItsDestructionDetaches) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *item = new_poker();
    RuxAccelGroup *group = rux_accel_group_new();
    rux_window_add_accel_group(RUX_WINDOW(window), group);
    // The item is not placed inside the window: its accelerators are found through the groups, not
    // through the widget tree.
    rux_widget_add_accelerator(item, "poke", group, kKey_a, kCtrl, RUX_ACCEL_VISIBLE);
    rux_widget_add_accelerator(item, "prod", rux_accel_group_get_default(), kKey_b, kCtrl,
                               RUX_ACCEL_VISIBLE);

    // A capital 'A' with Caps Lock on still matches Control+a, so the letter's case and the lock
    // bit do not count.
    EXPECT_TRUE(send_key(window, "key_press_event", 0x41, NOX_CONTROL_MASK | NOX_LOCK_MASK));
    EXPECT_TRUE(send_key(window, "key_press_event", kKey_b, NOX_CONTROL_MASK));
    EXPECT_EQ(journal, (Journal{"poke", "prod"}));
    // An insensitive widget keeps its entry, but the key no longer activates it and comes back
    // unhandled.
    rux_widget_set_sensitive(item, FALSE);
    EXPECT_FALSE(send_key(window, "key_press_event", kKey_a, NOX_CONTROL_MASK));

    rux_widget_destroy(window);
    EXPECT_EQ(group->attach_objects, nullptr);
    EXPECT_EQ(group->ref_count, 2u);  // the caller's and the entry's
    // Ending the item removes its entry and with it the entry's reference, which leaves the
    // caller's.
    discard(item);
    EXPECT_EQ(group->ref_count, 1u);
    rux_accel_group_unref(group);
  });
}

}  // namespace
