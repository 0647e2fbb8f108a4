// Key binding sets: bindings from resource files firing action signals
// with converted arguments, the warnings for signals that do not fit,
// which of several sets wins a key, entries removed while they fire, and
// the argument checks of the entry functions.
#include <gtest/gtest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "support/logcapture.h"
#include "test_widget_show_widgets.h"
#include "toolkit_child.h"

// Drives key binding sets through TestActor, a widget class registered here whose signal handlers
// write what they receive into the shared journal. The test bodies run inside ruxtest::in_child
// and call start() first, which brings up the toolkit and empties the journal. Bindings then come
// either from resource text or from the entry functions, and press() activates a key on an actor
// directly, without an X event. The outcome is read in three places: the return value of press(),
// the journal, and the warnings held by a LogCapture. A test that presses several keys clears the
// journal between them, because entries pile up.
RUX_TEST_X_SERVER();

namespace {

// What the handlers saw, "<signal>(<arguments>)" in order.
std::vector<std::string> journal;

// std::to_string writes a float with six decimals, so an amount of 2.5 is journalled as "2.500000"
// and the expected strings must be spelled that way.
void on_move(RuxObject *, int scroll, float amount, ilvopointer) {
  journal.push_back("move(" + std::to_string(scroll) + "," + std::to_string(amount) + ")");
}
void on_toggle(RuxObject *, ilvoboolean on, ilvopointer) {
  journal.push_back("toggle(" + std::to_string(on) + ")");
}
// The name is appended as a C string and so must not be null.
void on_named(RuxObject *, const char *name, ilvopointer) {
  journal.push_back(std::string("named(") + name + ")");
}
void on_count(RuxObject *, int count, ilvopointer) {
  journal.push_back("count(" + std::to_string(count) + ")");
}
void on_plain(RuxObject *, ilvopointer) { journal.push_back("plain()"); }

// TestActor: a widget with action signals of several signatures, one
// signal that is not an action and one with a result.
void actor_class_init(ilvopointer klass) {
  // The signatures are chosen so that resource arguments can fail to fit them in different ways.
  // Handlers connected in new_actor() must match the marshallers given here, as the connection
  // casts their types away.
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  RuxType type = object_class->type;
  const ilvouint action = RUX_RUN_LAST | RUX_RUN_ACTION;
  static ilvouint signals[6];
  signals[0] = rux_signal_new("move", action, type, 0, rux_marshal_none__int_float, RUX_TYPE_NONE, 2,
                 RUX_TYPE_SCROLL_TYPE, RUX_TYPE_FLOAT);
  signals[1] = rux_signal_new("toggle", action, type, 0, rux_marshal_none__bool, RUX_TYPE_NONE, 1,
                 RUX_TYPE_BOOL);
  signals[2] = rux_signal_new("named", action, type, 0, rux_marshal_none__pointer, RUX_TYPE_NONE, 1,
                 RUX_TYPE_STRING);
  // Declared unsigned although on_count takes an int: this is what makes "count" (-1) a signature
  // mismatch.
  signals[3] = rux_signal_new("count", action, type, 0, rux_marshal_none__int, RUX_TYPE_NONE, 1,
                 RUX_TYPE_UINT);
  // Lacks RUX_RUN_ACTION, so a binding that names it is refused even though the empty argument
  // list fits.
  signals[4] = rux_signal_new("plain", RUX_RUN_LAST, type, 0, rux_marshal_none__none, RUX_TYPE_NONE, 0);
  // The integer argument of "ask" (1) would fit; the int result is what sets this signal apart
  // from the others, and the binding is refused as a mismatch.
  signals[5] =
      rux_signal_new("ask", action, type, 0, rux_marshal_int__int, RUX_TYPE_INT, 1, RUX_TYPE_INT);
  rux_object_class_add_signals(object_class, signals, 6);
}

// Registers the type on the first call and returns the cached id afterwards. Instance and class
// sizes are those of RuxWidget, so an actor has no fields of its own.
RuxType actor_get_type() {
  static RuxType type = 0;
  if (!type) {
    RuxTypeInfo info = {};
    info.type_name = "TestActor";
    info.object_size = sizeof(RuxWidget);
    info.class_size = sizeof(RuxWidgetClass);
    info.class_init_func = actor_class_init;
    type = rux_type_unique(RUX_TYPE_WIDGET, &info);
  }
  return type;
}

// The handlers are connected here, before a test adds its own, so a test's extra handler for the
// same signal runs after the journalling one. "ask" gets no handler, as its emission is expected
// to be refused. The name becomes the last part of the widget path, such as "box.actor".
RuxWidget *new_actor(const char *name) {
  RuxWidget *widget = rux_widget_new(actor_get_type(), NULL);
  rux_widget_set_name(widget, name);
  RuxObject *object = RUX_OBJECT(widget);
  rux_signal_connect(object, "move", RUX_SIGNAL_FUNC(on_move), nullptr);
  rux_signal_connect(object, "toggle", RUX_SIGNAL_FUNC(on_toggle), nullptr);
  rux_signal_connect(object, "named", RUX_SIGNAL_FUNC(on_named), nullptr);
  rux_signal_connect(object, "count", RUX_SIGNAL_FUNC(on_count), nullptr);
  rux_signal_connect(object, "plain", RUX_SIGNAL_FUNC(on_plain), nullptr);
  return widget;
}

// For a widget without a parent, whose initial floating reference nobody has taken over. The sink
// drops that reference and may free the widget, so it has to come after the destroy.
void discard(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

// The variable must be set before the toolkit starts, replacing any inherited value, so that no
// resource file of the machine adds bindings or warnings to those a test counts.
void start() {
  setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
  ruxtest::start_toolkit();
  journal.clear();
}

// Modifiers come as a plain integer so that masks can be joined with | at the call, which C++
// would not convert back to the enum by itself.
ilvoboolean press(RuxWidget *widget, ilvouint keyval, ilvouint modifiers = 0) {
  return rux_bindings_activate(RUX_OBJECT(widget), keyval, NoxModifierType(modifiers));
}

TEST(Bindings, ResourceBindingsEmitConvertedArguments) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    rux_rc_parse_string(
        "binding \"keys\" {\n"
        "  bind \"<Control>a\" { \"move\" (step-forward, 2.5) \"toggle\" (1) \"named\" (\"hi\") }\n"
        "  bind \"b\" { \"missing\" () \"toggle\" (0) }\n"
        "  bind \"c\" { \"toggle\" (2) \"count\" (-1) \"ask\" (1) \"plain\" ()"
        "               \"named\" (text) \"move\" (3, -1) \"move\" (RUX_SCROLL_JUMP, 1) }\n"
        "}\n"
        "class \"TestActor\" binding \"keys\"\n");
    ASSERT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
    RuxWidget *actor = new_actor("actor");

    EXPECT_TRUE(press(actor, XK_a, NOX_CONTROL_MASK));
    // The three signals fire in the order written. The name step-forward is converted to its enum
    // value 2, and the number 1 to a true boolean.
    EXPECT_EQ(journal, (std::vector<std::string>{"move(2,2.500000)", "toggle(1)", "named(hi)"}));
    // The key value is lowered and Shift counts: Control-Shift-A is
    // another key.
    journal.clear();
    EXPECT_FALSE(press(actor, XK_A, NOX_CONTROL_MASK | NOX_SHIFT_MASK));
    EXPECT_TRUE(press(actor, XK_A, NOX_CONTROL_MASK));
    EXPECT_EQ(journal.size(), 3u);

    journal.clear();
    // An unknown signal is reported and skipped; it neither stops the "toggle" after it nor turns
    // the result to FALSE.
    EXPECT_TRUE(press(actor, XK_b));
    EXPECT_EQ(journal, (std::vector<std::string>{"toggle(0)"}));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_binding_entry_activate(): binding \"keys::b\": could not find signal "
                        "\"missing\" in the `TestActor' class ancestry"))
        << log.dump();

    journal.clear();
    log.clear();
    // Of the seven signals on this key only the two "move" ones fit: (3, -1) has its integer
    // turned into a float, and RUX_SCROLL_JUMP is converted to 5. A boolean of 2, a negative
    // unsigned, a signal with a result and a bare identifier for a string are mismatches. With
    // "plain", which is no action, that makes the five warnings counted below.
    EXPECT_TRUE(press(actor, XK_c));
    EXPECT_EQ(journal, (std::vector<std::string>{"move(3,-1.000000)", "move(5,1.000000)"}));
    for (const char *signal : {"toggle", "count", "ask", "named"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                          std::string("rux_binding_entry_activate(): binding \"keys::c\": "
                                      "signature mismatch for signal \"") +
                              signal + "\" in the `TestActor' class ancestry"))
          << signal << "\n"
          << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "rux_binding_entry_activate(): binding \"keys::c\": signal \"plain\" in "
                        "the `TestActor' class ancestry cannot be used for action emissions"));
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 5u) << log.dump();

    EXPECT_FALSE(press(actor, XK_d));
    RuxObject *adjustment = rux_adjustment_new(0, 0, 1, 1, 1, 1);
    // The same key that fired on the actor does nothing on an object that is not a widget and not
    // of the class the set is bound to.
    EXPECT_FALSE(rux_bindings_activate(adjustment, XK_a, NOX_CONTROL_MASK));
    rux_object_sink(adjustment);
    discard(actor);
  });
}

// Each set names itself through the argument of "named".
RuxBindingSet *set_for(const char *name, RuxPathType type, const char *pattern,
                       RuxPathPriorityType priority) {
  RuxBindingSet *set = rux_binding_set_new(name);
  // The variable arguments are pairs of type and value, and the 1 before them is the number of
  // pairs.
  rux_binding_entry_add_signal(set, XK_k, NoxModifierType(0), "named", 1, RUX_TYPE_STRING, name);
  rux_binding_set_add_path(set, type, pattern, priority);
  return set;
}

// make is a plain function pointer, so its lambdas cannot capture anything. The order in which it
// creates the two sets is part of the contest.
struct Contest {
  const char *what;
  void (*make)();
  const char *winner;
};

TEST(Bindings, OneSetWinsEachKey) {
  const Contest contests[] = {
      {"a higher priority", [] {
         // The winner is registered first, so its priority decides here and not its position.
         set_for("rc", RUX_PATH_CLASS, "*Actor", RUX_PATH_PRIO_RC);
         set_for("rux", RUX_PATH_CLASS, "TestActor", RUX_PATH_PRIO_RUX);
       }, "rc"},
      {"the later of equal priorities", [] {
         set_for("first", RUX_PATH_WIDGET_CLASS, "*", RUX_PATH_PRIO_RC);
         set_for("second", RUX_PATH_WIDGET_CLASS, "*Actor", RUX_PATH_PRIO_RC);
       }, "second"},
      {"a widget path before a class", [] {
         // The pattern matches "box.actor". The lowest priority beats the highest because the kind
         // of path is compared before the priority.
         set_for("path", RUX_PATH_WIDGET, "box.*", RUX_PATH_PRIO_LOWEST);
         set_for("class", RUX_PATH_CLASS, "TestActor", RUX_PATH_PRIO_HIGHEST);
       }, "path"},
      {"a class path before a class", [] {
         set_for("class", RUX_PATH_CLASS, "TestActor", RUX_PATH_PRIO_HIGHEST);
         set_for("class-path", RUX_PATH_WIDGET_CLASS, "*Actor", RUX_PATH_PRIO_LOWEST);
       }, "class-path"},
      {"the own class before an ancestor", [] {
         // RuxWidget is the parent type of TestActor, so both sets match; the nearer class wins
         // whatever the priorities say.
         set_for("ancestor", RUX_PATH_CLASS, "RuxWidget", RUX_PATH_PRIO_HIGHEST);
         set_for("own", RUX_PATH_CLASS, "TestActor", RUX_PATH_PRIO_LOWEST);
       }, "own"},
  };
  for (const Contest &contest : contests) {
    // A child for each contest keeps the sets of one out of the next; the name "class", for
    // instance, is used by two of them.
    ruxtest::in_child([&] {
      start();
      contest.make();
      RuxWidget *box = showtest::new_box(nullptr, 0, 0, 10, 10);
      rux_widget_set_name(box, "box");
      RuxWidget *actor = new_actor("actor");
      rux_container_add(RUX_CONTAINER(box), actor);
      EXPECT_TRUE(press(actor, XK_k)) << contest.what;
      // The journal must hold exactly one entry: the losing set also matches but must not fire
      // after the winner.
      EXPECT_EQ(journal, std::vector<std::string>{std::string("named(") + contest.winner + ")"})
          << contest.what;
      discard(box);
    });
  }
}

// Filled in by the test before the key is pressed, since remove_entry() reads it while the signal
// is running.
RuxBindingSet *removing_set = nullptr;

void remove_entry(RuxObject *, ilvoboolean, ilvopointer) {
  journal.push_back("remove");
  rux_binding_entry_remove(removing_set, XK_r, NoxModifierType(0));
}

// A handler may remove the entry that is firing: the rest of its signals
// do not fire, and the entry is freed once the activation ends.
TEST(Bindings, EntryRemovedWhileFiring) {
  ruxtest::in_child([] {
    start();
    removing_set = rux_binding_set_new("removing");
    rux_binding_set_add_path(removing_set, RUX_PATH_CLASS, "TestActor", RUX_PATH_PRIO_RC);
    // Both calls name the same key and modifiers, so their signals join one entry and would fire
    // in this order.
    rux_binding_entry_add_signal(removing_set, XK_r, NoxModifierType(0), "toggle", 1,
                                 RUX_TYPE_BOOL, TRUE);
    rux_binding_entry_add_signal(removing_set, XK_r, NoxModifierType(0), "named", 1,
                                 RUX_TYPE_STRING, "too late");
    RuxWidget *actor = new_actor("actor");
    // Connected after on_toggle, so the journal shows "toggle(1)" before "remove". The "named"
    // signal still waiting in the entry must then stay silent.
    rux_signal_connect(RUX_OBJECT(actor), "toggle", RUX_SIGNAL_FUNC(remove_entry), nullptr);
    EXPECT_TRUE(press(actor, XK_r));
    EXPECT_EQ(journal, (std::vector<std::string>{"toggle(1)", "remove"}));
    EXPECT_EQ(removing_set->entries, nullptr);
    EXPECT_FALSE(press(actor, XK_r));
    discard(actor);
  });
}

TEST(Bindings, EntryFunctionsRefuseBadArguments) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    RuxBindingSet *set = rux_binding_set_new("bad");
    // A pointer is no argument type a binding can hold, so the call is refused because of the
    // type, not because of the null value.
    rux_binding_entry_add_signal(set, XK_x, NoxModifierType(0), "named", 1, RUX_TYPE_POINTER,
                                 nullptr);
    // The first argument is good, so the message has to name arg[1].
    rux_binding_entry_add_signal(set, XK_x, NoxModifierType(0), "named", 2, RUX_TYPE_INT, 1,
                                 RUX_TYPE_STRING, nullptr);
    // These arguments live on the stack and the lists only point at them, so freeing the lists
    // later releases the nodes alone.
    RuxBindingArg good{};
    good.arg_type = RUX_TYPE_STRING;
    good.d.string_data = const_cast<char *>("ok");
    RuxBindingArg null_string{};
    null_string.arg_type = RUX_TYPE_STRING;
    RuxBindingArg pointer{};
    pointer.arg_type = RUX_TYPE_POINTER;
    IlvoSList *with_null = ilvo_slist_append(ilvo_slist_append(nullptr, &good), nullptr);
    IlvoSList *with_null_string = ilvo_slist_append(nullptr, &null_string);
    IlvoSList *with_pointer = ilvo_slist_append(ilvo_slist_append(nullptr, &good), &pointer);
    rux_binding_entry_add_signall(set, XK_x, NoxModifierType(0), "named", with_null);
    rux_binding_entry_add_signall(set, XK_x, NoxModifierType(0), "named", with_null_string);
    rux_binding_entry_add_signall(set, XK_x, NoxModifierType(0), "named", with_pointer);
    ilvo_slist_free(with_null);
    ilvo_slist_free(with_null_string);
    ilvo_slist_free(with_pointer);

    // Fragments, because the type printed between them is left out. Two of the five messages are
    // checked by two fragments each, which is why seven strings stand against a count of five.
    const char *warnings[] = {
        "rux_binding_entry_add_signal(): unsupported type `",
        "' for arg[0]",
        "rux_binding_entry_add_signal(): type `",
        "' arg[1] is `NULL'",
        "rux_binding_entry_add_signall(): arg[1] is `NULL'",
        "rux_binding_entry_add_signall(): value of `string' arg[0] is `NULL'",
        "' for arg[1]",
    };
    for (const char *warning : warnings)
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, warning)) << warning << "\n" << log.dump();
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 5u) << log.dump();
    // A refused call must leave no half-built entry behind, even where its first argument was
    // good.
    EXPECT_EQ(set->entries, nullptr);

    rux_binding_set_add_path(NULL, RUX_PATH_CLASS, "x", RUX_PATH_PRIO_RC);
    rux_binding_entry_add_signall(set, XK_x, NoxModifierType(0), NULL, nullptr);
    EXPECT_FALSE(rux_bindings_activate(NULL, XK_x, NoxModifierType(0)));
    EXPECT_EQ(rux_binding_set_new(NULL), nullptr);
    for (const char *check : {"binding_set != NULL", "signal_name != NULL", "object != NULL",
                              "set_name != NULL"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("assertion `") + check + "' failed"))
          << check;

    // The class set is made once, named after the class and matching it.
    RuxWidget *actor = new_actor("actor");
    ilvopointer klass = RUX_OBJECT(actor)->klass;
    RuxBindingSet *class_set = rux_binding_set_by_class(klass);
    ASSERT_NE(class_set, nullptr);
    EXPECT_EQ(rux_binding_set_by_class(klass), class_set);
    EXPECT_STREQ(class_set->set_name, "TestActor");
    ASSERT_EQ(ilvo_slist_length(class_set->class_branch_pspecs), 1u);
    auto *pspec = static_cast<RuxPatternSpec *>(class_set->class_branch_pspecs->data);
    EXPECT_STREQ(pspec->pattern, "TestActor");
    // The priority is kept in the bits of seq_id from 28 upwards.
    EXPECT_EQ(pspec->seq_id >> 28, ilvouint(RUX_PATH_PRIO_RUX));
    discard(actor);
  });
}

struct BadBinding {
  const char *text;
  const char *report;
};

TEST(Bindings, BadBindingStatementsAreReported) {
  ruxtest::in_child([] {
    start();
    // Some rows show limits of the argument grammar: a comma must be followed by another argument,
    // a single minus sign is allowed, and it must stand before a number.
    const BadBinding cases[] = {
        {"binding \"x\" { bind \"<Control>\" { } }", "expected string constant"},
        {"binding \"x\" { bind \"a\" { \"named\" (1,) } }",
         "unexpected character `)', expected integer"},
        {"binding \"x\" { bind \"a\" { \"named\" (--1) } }", "expected integer"},
        {"binding \"x\" { bind \"a\" { \"named\" (- \"s\") } }", "expected integer"},
        {"binding \"x\" { bind \"a\" { \"named\" (1 2) } }", "expected character `)'"},
        {"binding \"x\" { bind \"a\" { named () } }", "expected character `}'"},
        {"binding \"x\" { bind \"a\" { \"named\" 1 } }", "expected character `('"},
        {"binding \"x\" { style }", "expected character `}'"},
        {"binding x { }", "expected string constant"},
    };
    for (const BadBinding &c : cases) {
      // A fresh capture for each text makes the count per case: one bad statement gives exactly
      // one warning, with no follow-up errors from the rest of its text.
      ruxtest::LogCapture log;
      rux_rc_parse_string(c.text);
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << c.text << "\n" << log.dump();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.report)) << c.text << "\n" << log.dump();
    }

    // Keywords are plain identifiers inside argument lists.
    ruxtest::LogCapture log;
    // "named" takes one string, yet four arguments parse without a warning: signatures are
    // compared when the key is activated, not when the text is read.
    rux_rc_parse_string("binding \"words\" { bind \"w\" { \"named\" (style, 'q', -7, -0.5) } }");
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
    RuxBindingSet *set = rux_binding_set_find("words");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->entries, nullptr);
    RuxBindingSignal *sig = set->entries->signals;
    ASSERT_NE(sig, nullptr);
    ASSERT_EQ(sig->n_args, 4u);
    EXPECT_EQ(sig->args[0].arg_type, RUX_TYPE_IDENTIFIER);
    EXPECT_STREQ(sig->args[0].d.string_data, "style");
    EXPECT_EQ(sig->args[1].arg_type, RuxType(RUX_TYPE_STRING));
    EXPECT_EQ(sig->args[2].d.long_data, -7);
    EXPECT_EQ(sig->args[3].d.double_data, -0.5);
    // A bind entry replaces the key's earlier signals in that set.
    rux_rc_parse_string("binding \"words\" { bind \"w\" { } }");
    // Naming "words" again reaches the same set, so the pointer found earlier still serves. The
    // entry stays, now without signals, and no second entry for the key is added beside it.
    EXPECT_EQ(set->entries->signals, nullptr);
    EXPECT_EQ(set->entries->set_next, nullptr);
  });
}

}  // namespace
