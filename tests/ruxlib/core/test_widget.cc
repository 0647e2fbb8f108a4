// The widget class as the type system sees it: the flag values against
// their registered types, the signal table with ids, run flags, result and
// parameter types and the class's signal-array order, the arguments with
// their ids, and setting and reading every argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/logcapture.h"
#include "toolkit_child.h"

// Written-out tables of flags, signals and arguments are checked row by row, in order, against
// what the running type system reports, and widgets are then driven through signal emission and
// argument calls to show that the registered entries work. Each test body runs through
// ruxtest::in_child and calls start_toolkit before it asks for a type or makes a widget. The
// widgets have no parent to take over their floating reference, so the tests pass them to discard
// at the end. Argument reads go through a RuxArg that the caller names and the toolkit fills.
RUX_TEST_X_SERVER();

namespace {

// Destroys a widget nobody adopted and drops the creator's floating
// reference.
void discard(RuxWidget *widget) {
  // The destroy comes first, while the floating reference still keeps the record alive; the sink
  // then gives that reference up. Callers must treat the pointer as dead once this returns.
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

// Used for both the expected and the registered side, so that rows can be compared by index. The
// strings are borrowed from literals or from the type's own table, and a row owns nothing.
struct FlagRow {
  ilvouint value;
  const char *name;
  const char *nick;
};

// Every value of a registered flags type, in table order.
std::vector<FlagRow> registered_flags(RuxType type) {
  std::vector<FlagRow> rows;
  // The table has no length: an entry without a name ends it. The test on v itself covers a type
  // that returns no table, which then gives an empty list and fails the size check instead of
  // crashing.
  for (RuxFlagValue *v = rux_type_flags_get_values(type); v && v->value_name; v++)
    rows.push_back({ilvouint(v->value), v->value_name, v->value_nick});
  return rows;
}

void expect_flags(RuxType type, const std::vector<FlagRow> &expected) {
  std::vector<FlagRow> rows = registered_flags(type);
  // This assertion also guards the indexing below. On failure it leaves only this helper, not the
  // calling test, so a second call to expect_flags in that test still runs.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); i++) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rows[i].value, expected[i].value);
    EXPECT_STREQ(rows[i].name, expected[i].name);
    EXPECT_STREQ(rows[i].nick, expected[i].nick);
  }
}

TEST(WidgetRecord, FlagValuesMatchTheirRegisteredTypes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Rows are matched by position, so two registered entries that merely swap places fail. The
    // value column uses the header's constants, which catches a bit changed in the header but not
    // in the registered table.
    expect_flags(RUX_TYPE_WIDGET_FLAGS,
                 {{RUX_TOPLEVEL, "RUX_TOPLEVEL", "toplevel"},
                  {RUX_NO_WINDOW, "RUX_NO_WINDOW", "no-window"},
                  {RUX_REALIZED, "RUX_REALIZED", "realized"},
                  {RUX_MAPPED, "RUX_MAPPED", "mapped"},
                  {RUX_VISIBLE, "RUX_VISIBLE", "visible"},
                  {RUX_SENSITIVE, "RUX_SENSITIVE", "sensitive"},
                  {RUX_PARENT_SENSITIVE, "RUX_PARENT_SENSITIVE", "parent-sensitive"},
                  {RUX_CAN_FOCUS, "RUX_CAN_FOCUS", "can-focus"},
                  {RUX_HAS_FOCUS, "RUX_HAS_FOCUS", "has-focus"},
                  {RUX_CAN_DEFAULT, "RUX_CAN_DEFAULT", "can-default"},
                  {RUX_HAS_DEFAULT, "RUX_HAS_DEFAULT", "has-default"},
                  {RUX_HAS_GRAB, "RUX_HAS_GRAB", "has-grab"},
                  {RUX_RC_STYLE, "RUX_RC_STYLE", "rc-style"},
                  {RUX_COMPOSITE_CHILD, "RUX_COMPOSITE_CHILD", "composite-child"},
                  {RUX_NO_REPARENT, "RUX_NO_REPARENT", "no-reparent"},
                  {RUX_APP_PAINTABLE, "RUX_APP_PAINTABLE", "app-paintable"},
                  {RUX_RECEIVES_DEFAULT, "RUX_RECEIVES_DEFAULT", "receives-default"}});
    // These bits live in the separate private_flags field. The registered name keeps the whole
    // PRIVATE_RUX_ prefix while the nick drops it, as in "user-style".
    expect_flags(RUX_TYPE_PRIVATE_FLAGS,
                 {{PRIVATE_RUX_USER_STYLE, "PRIVATE_RUX_USER_STYLE", "user-style"},
                  {PRIVATE_RUX_REDRAW_PENDING, "PRIVATE_RUX_REDRAW_PENDING", "redraw-pending"},
                  {PRIVATE_RUX_RESIZE_PENDING, "PRIVATE_RUX_RESIZE_PENDING", "resize-pending"},
                  {PRIVATE_RUX_RESIZE_NEEDED, "PRIVATE_RUX_RESIZE_NEEDED", "resize-needed"},
                  {PRIVATE_RUX_LEAVE_PENDING, "PRIVATE_RUX_LEAVE_PENDING", "leave-pending"},
                  {PRIVATE_RUX_HAS_SHAPE_MASK, "PRIVATE_RUX_HAS_SHAPE_MASK", "has-shape-mask"},
                  {PRIVATE_RUX_IN_REPARENT, "PRIVATE_RUX_IN_REPARENT", "in-reparent"},
                  {PRIVATE_RUX_IS_OFFSCREEN, "PRIVATE_RUX_IS_OFFSCREEN", "is-offscreen"}});
  });
}

TEST(WidgetRecord, NewWidgetDefaults) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    ASSERT_NE(widget, nullptr);
    // The comparison is for equality, not for a mask: a new widget that was already visible or
    // realized would fail here, as would one that had lost its floating flag.
    EXPECT_EQ(RUX_WIDGET_FLAGS(widget), ilvouint32(RUX_FLOATING | RUX_CONSTRUCTED | RUX_SENSITIVE |
                                                   RUX_PARENT_SENSITIVE));
    EXPECT_EQ(widget->private_flags, 0);
    EXPECT_EQ(widget->state, RUX_STATE_NORMAL);
    EXPECT_EQ(widget->saved_state, RUX_STATE_NORMAL);
    EXPECT_EQ(widget->name, nullptr);
    EXPECT_EQ(widget->requisition.width, 0);
    EXPECT_EQ(widget->requisition.height, 0);
    // The starting allocation is 1 by 1 at (-1, -1), unlike the requisition, which starts at 0 by
    // 0. Code that reads an allocation before the first size-allocate sees these values.
    EXPECT_EQ(widget->allocation.x, -1);
    EXPECT_EQ(widget->allocation.y, -1);
    EXPECT_EQ(widget->allocation.width, 1);
    EXPECT_EQ(widget->allocation.height, 1);
    EXPECT_EQ(widget->window, nullptr);
    EXPECT_EQ(widget->parent, nullptr);
    // Every widget starts with the one default style.
    RuxWidget *other = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    // Without this check two null styles would compare equal below and the test would pass without
    // any default style. The comparison is by pointer: both widgets use the same record, not equal
    // copies.
    ASSERT_NE(widget->style, nullptr);
    EXPECT_EQ(widget->style, other->style);
    discard(other);
    discard(widget);
  });
}

// One signal of the table, in registration order.
struct SignalRow {
  const char *name;  // as stored, with '-'
  // The slot in the class's signals array, which need not match the row's place in the table:
  // "selection-received" is row 37 counted from 0 but has slot 38, and "selection-get" is row 38
  // with slot 37.
  ilvouint array_index;
  // The complete run flags, compared for equality, so an additional flag on a signal is a failure.
  ilvouint run;
  RuxType result;
  // Only the signal's own parameters, without the widget that comes first in a handler and the
  // user data that comes last.
  std::vector<RuxType> params;
};

TEST(WidgetSignals, RegisteredInTableOrderWithTheirTypes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    const ilvouint F = RUX_RUN_FIRST, L = RUX_RUN_LAST, LA = RUX_RUN_LAST | RUX_RUN_ACTION;
    const RuxType P = RUX_TYPE_POINTER, E = RUX_TYPE_NOX_EVENT, D = RUX_TYPE_NOX_DRAG_CONTEXT,
                  S = RUX_TYPE_SELECTION_DATA, I = RUX_TYPE_INT, U = RUX_TYPE_UINT,
                  NONE = RUX_TYPE_NONE, BOOL = RUX_TYPE_BOOL;
    // The event signals share one shape: run last, a boolean result and a single event parameter.
    // Only the name and the slot differ between them.
    auto event = [&](const char *name, ilvouint index) {
      return SignalRow{name, index, L, BOOL, {E}};
    };
    // The order of the rows is the order of registration and decides the expected ids. To add a
    // signal, put its row where it is registered, give it its slot, and raise both counts of 53
    // below.
    const std::vector<SignalRow> table = {
        {"show", 0, F, NONE, {}},
        {"hide", 1, F, NONE, {}},
        {"map", 2, F, NONE, {}},
        {"unmap", 3, F, NONE, {}},
        {"realize", 4, F, NONE, {}},
        {"unrealize", 5, F, NONE, {}},
        {"draw", 6, F, NONE, {P}},
        {"draw-focus", 7, F, NONE, {}},
        {"draw-default", 8, F, NONE, {}},
        {"size-request", 9, F, NONE, {P}},
        {"size-allocate", 10, F, NONE, {P}},
        {"state-changed", 11, F, NONE, {RUX_TYPE_STATE_TYPE}},
        {"parent-set", 12, F, NONE, {RUX_TYPE_OBJECT}},
        {"style-set", 13, F, NONE, {RUX_TYPE_STYLE}},
        {"add-accelerator", 14, L, NONE,
         {U, RUX_TYPE_ACCEL_GROUP, U, RUX_TYPE_NOX_MODIFIER_TYPE, RUX_TYPE_ACCEL_FLAGS}},
        {"remove-accelerator", 15, L, NONE,
         {RUX_TYPE_ACCEL_GROUP, U, RUX_TYPE_NOX_MODIFIER_TYPE}},
        {"grab-focus", 16, LA, NONE, {}},
        event("event", 17),
        event("button-press-event", 18),
        event("button-release-event", 19),
        event("motion-notify-event", 20),
        event("delete-event", 21),
        event("destroy-event", 22),
        event("expose-event", 23),
        event("key-press-event", 24),
        event("key-release-event", 25),
        event("enter-notify-event", 26),
        event("leave-notify-event", 27),
        event("configure-event", 28),
        event("focus-in-event", 29),
        event("focus-out-event", 30),
        event("map-event", 31),
        event("unmap-event", 32),
        event("property-notify-event", 33),
        event("selection-clear-event", 34),
        event("selection-request-event", 35),
        event("selection-notify-event", 36),
        {"selection-received", 38, L, NONE, {S, U}},
        {"selection-get", 37, L, NONE, {S, U, U}},
        event("proximity-in-event", 39),
        event("proximity-out-event", 40),
        {"drag-leave", 44, L, NONE, {D, U}},
        {"drag-begin", 41, L, NONE, {D}},
        {"drag-end", 42, L, NONE, {D}},
        {"drag-data-delete", 43, L, NONE, {D}},
        {"drag-motion", 45, L, BOOL, {D, I, I, U}},
        {"drag-drop", 46, L, BOOL, {D, I, I, U}},
        {"drag-data-get", 47, L, NONE, {D, S, U, U}},
        {"drag-data-received", 48, L, NONE, {D, I, I, S, U, U}},
        event("visibility-notify-event", 51),
        event("client-event", 49),
        event("no-expose-event", 50),
        {"debug-msg", 52, LA, NONE, {RUX_TYPE_STRING}},
    };
    // Checks the table itself, so that a row lost in editing is reported as such and not as a
    // wrong signal id further down.
    ASSERT_EQ(table.size(), 53u);
    auto *klass = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_WIDGET));
    ASSERT_EQ(klass->nsignals, 53u);
    ilvouint first = rux_signal_lookup("show", RUX_TYPE_WIDGET);
    // Id 0 means that the name was not found. The loop takes its expected ids from this one, so
    // there is no point in going on without it.
    ASSERT_NE(first, 0u);
    for (size_t order = 0; order < table.size(); order++) {
      const SignalRow &row = table[order];
      SCOPED_TRACE(row.name);
      ilvouint id = rux_signal_lookup(row.name, RUX_TYPE_WIDGET);
      // Ids must run without gaps from that of "show". For "selection-received" this expects first
      // + 37, while the next check looks for the same id in slot 38.
      EXPECT_EQ(id, first + order);
      EXPECT_EQ(klass->signals[row.array_index], id);
      RuxSignalQuery *query = rux_signal_query(id);
      ASSERT_NE(query, nullptr);
      EXPECT_STREQ(query->signal_name, row.name);
      EXPECT_EQ(query->object_type, RUX_TYPE_WIDGET);
      EXPECT_EQ(ilvouint(query->signal_flags), row.run);
      EXPECT_EQ(query->return_val, row.result);
      // Stops the test before the loop below could read past the shorter of the two parameter
      // lists.
      ASSERT_EQ(query->nparams, row.params.size());
      for (size_t i = 0; i < row.params.size(); i++) EXPECT_EQ(query->params[i], row.params[i]);
      // The query result is allocated for the caller, so each round frees its own.
      ilvo_free(query);
    }
    // Underscores and dashes name the same signal. The loop has already found "size-request", so
    // this cannot pass by two failed lookups both giving 0. Later tests rely on it when they
    // connect to "drag_motion".
    EXPECT_EQ(rux_signal_lookup("size_request", RUX_TYPE_WIDGET),
              rux_signal_lookup("size-request", RUX_TYPE_WIDGET));
  });
}

// The marshallers: a handler of a parameterised signal gets its values
// and its boolean result reaches the emitter.
ilvoboolean on_drag_motion(RuxWidget *, ilvopointer context, ilvoint x, ilvoint y, ilvouint time,
                           ilvopointer data) {
  // The values are widened to long so that one vector comparison covers the pointer, the signed
  // coordinates and the unsigned time. RUX_SIGNAL_FUNC casts away the handler's type, so this
  // parameter list has to be kept in step with the signal's registered types by hand.
  auto *seen = static_cast<std::vector<long> *>(data);
  *seen = {long(reinterpret_cast<intptr_t>(context)), x, y, long(time)};
  // Travels back through the marshaller into the emitter's result variable, which starts as FALSE.
  return TRUE;
}

void on_state_changed(RuxWidget *, RuxStateType previous, ilvopointer data) {
  *static_cast<int *>(data) = previous;
}

TEST(WidgetSignals, HandlersReceiveParametersAndResults) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    std::vector<long> seen;
    rux_signal_connect(RUX_OBJECT(widget), "drag_motion", RUX_SIGNAL_FUNC(on_drag_motion), &seen);
    ilvoboolean handled = FALSE;
    // The values follow the registered order of context, x, y and time, and the last pointer
    // receives the result because this signal returns a boolean. They are variadic, so their C
    // types must fit: 99u is unsigned as the signal declares. The negative y shows that the sign
    // survives, and 0x40 is only compared as a number, not followed.
    rux_signal_emit_by_name(RUX_OBJECT(widget), "drag_motion", reinterpret_cast<void *>(0x40), 3,
                            -4, 99u, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(seen, (std::vector<long>{0x40, 3, -4, 99}));
    // No state has the value -1, so a handler that was not called cannot pass by chance.
    int previous = -1;
    rux_signal_connect(RUX_OBJECT(widget), "state-changed", RUX_SIGNAL_FUNC(on_state_changed),
                       &previous);
    // There is no result pointer here, since "state-changed" returns nothing.
    rux_signal_emit_by_name(RUX_OBJECT(widget), "state_changed", RUX_STATE_PRELIGHT);
    EXPECT_EQ(previous, RUX_STATE_PRELIGHT);
    discard(widget);
  });
}

TEST(WidgetSignals, DebugMessageGoesToStandardError) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    // Capturing starts just before the emission, so output from starting the toolkit does not get
    // into the exact comparison. No handler is connected: the text comes from the class's own
    // handling of the signal.
    testing::internal::CaptureStderr();
    rux_signal_emit_by_name(RUX_OBJECT(widget), "debug_msg", "hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Rux-DEBUG: hello\n");
    discard(widget);
  });
}

TEST(WidgetArguments, RegisteredInOrderWithTheirIdsAndTypes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The position in this list fixes the expected id, which is the index plus one: "name" has 1
    // and "extension_events" has 18. Inserting an argument in the middle therefore shifts the ids
    // of those after it.
    const std::vector<std::pair<const char *, RuxType>> expected = {
        {"RuxWidget::name", RUX_TYPE_STRING},
        {"RuxWidget::parent", RUX_TYPE_CONTAINER},
        {"RuxWidget::x", RUX_TYPE_INT},
        {"RuxWidget::y", RUX_TYPE_INT},
        {"RuxWidget::width", RUX_TYPE_INT},
        {"RuxWidget::height", RUX_TYPE_INT},
        {"RuxWidget::visible", RUX_TYPE_BOOL},
        {"RuxWidget::sensitive", RUX_TYPE_BOOL},
        {"RuxWidget::app_paintable", RUX_TYPE_BOOL},
        {"RuxWidget::can_focus", RUX_TYPE_BOOL},
        {"RuxWidget::has_focus", RUX_TYPE_BOOL},
        {"RuxWidget::can_default", RUX_TYPE_BOOL},
        {"RuxWidget::has_default", RUX_TYPE_BOOL},
        {"RuxWidget::receives_default", RUX_TYPE_BOOL},
        {"RuxWidget::composite_child", RUX_TYPE_BOOL},
        {"RuxWidget::style", RUX_TYPE_STYLE},
        {"RuxWidget::events", RUX_TYPE_NOX_EVENT_MASK},
        {"RuxWidget::extension_events", RUX_TYPE_NOX_EVENT_MASK},
    };
    ilvouint32 *flags = nullptr;
    ilvouint n = 0;
    // Fills two parallel arrays of n entries, one returned and one through flags. Both belong to
    // the caller and are freed separately below.
    RuxArg *args = rux_object_query_args(RUX_TYPE_WIDGET, &flags, &n);
    ASSERT_EQ(n, expected.size());
    for (ilvouint i = 0; i < n; i++) {
      SCOPED_TRACE(expected[i].first);
      EXPECT_STREQ(args[i].name, expected[i].first);
      EXPECT_EQ(args[i].type, expected[i].second);
      EXPECT_EQ(flags[i], ilvouint32(RUX_ARG_READWRITE));
      RuxArgInfo *info = nullptr;
      // Errors come back as a string, so null means success and that info has been filled in.
      ilvochar *error = rux_object_arg_get_info(RUX_TYPE_WIDGET, expected[i].first, &info);
      ASSERT_EQ(error, nullptr);
      EXPECT_EQ(info->arg_id, i + 1);
    }
    ilvo_free(args);
    ilvo_free(flags);
  });
}

// Reads the value as an int whatever type the argument reports, so it suits arguments stored that
// way: the geometry, the event masks and the booleans. Strings and boxed values need a RuxArg of
// their own.
int get_int(RuxWidget *widget, const char *name) {
  RuxArg arg{};
  arg.name = const_cast<char *>(name);
  rux_widget_get(widget, &arg);
  return RUX_VALUE_INT(arg);
}

TEST(WidgetArguments, FlagArgumentsSetAndReadTheirBit) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // Only arguments that can be switched both ways belong here; has_focus and has_default behave
    // differently and are handled after the loop.
    const std::vector<std::pair<const char *, ilvouint32>> table = {
        {"visible", RUX_VISIBLE},
        {"sensitive", RUX_SENSITIVE},
        {"app_paintable", RUX_APP_PAINTABLE},
        {"can_focus", RUX_CAN_FOCUS},
        {"can_default", RUX_CAN_DEFAULT},
        {"receives_default", RUX_RECEIVES_DEFAULT},
        {"composite_child", RUX_COMPOSITE_CHILD},
    };
    RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    for (auto [name, bit] : table) {
      SCOPED_TRACE(name);
      // TRUE goes first so that the FALSE round has a set bit to clear. A new widget has only
      // "sensitive" of these already set, and there the FALSE round is the one that shows a
      // change.
      for (ilvoboolean on : {ilvoboolean(TRUE), ilvoboolean(FALSE)}) {
        rux_widget_set(widget, name, on, NULL);
        EXPECT_EQ((RUX_WIDGET_FLAGS(widget) & bit) != 0, on == TRUE);
        // A fresh argument each round, so that the type and value checked below cannot be left
        // over from the previous read.
        RuxArg arg{};
        arg.name = const_cast<char *>(name);
        rux_widget_get(widget, &arg);
        EXPECT_EQ(arg.type, RUX_TYPE_BOOL);
        EXPECT_EQ(RUX_VALUE_BOOL(arg), on);
      }
    }
    // has_focus and has_default only read their bit; FALSE does nothing.
    rux_widget_set(widget, "has_focus", FALSE, "has_default", FALSE, NULL);
    EXPECT_EQ(RUX_WIDGET_FLAGS(widget) & (RUX_HAS_FOCUS | RUX_HAS_DEFAULT), 0u);
    // The bit is raised directly, which tests the reading side alone without asking for the focus.
    // The read gives 1, a boolean, and not the value of the flag.
    RUX_WIDGET_SET_FLAGS(widget, RUX_HAS_FOCUS);
    EXPECT_EQ(get_int(widget, "has_focus"), 1);
    discard(widget);
  });
}

TEST(WidgetArguments, NameGeometryStyleAndEventMasks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
    RuxArg arg{};
    arg.name = const_cast<char *>("RuxWidget::name");
    rux_widget_get(widget, &arg);
    EXPECT_STREQ(RUX_VALUE_STRING(arg), "");
    // Reading a string argument hands out a copy that the caller must free. It has to happen
    // before arg is used again, because the next read overwrites the pointer.
    ilvo_free(RUX_VALUE_STRING(arg));
    // The short name works as well as the qualified "RuxWidget::name" used for the read, which
    // still sits in arg.
    rux_widget_set(widget, "name", "frobnicator", NULL);
    rux_widget_get(widget, &arg);
    EXPECT_STREQ(RUX_VALUE_STRING(arg), "frobnicator");
    EXPECT_NE(RUX_VALUE_STRING(arg), widget->name);  // a copy
    ilvo_free(RUX_VALUE_STRING(arg));

    // Without a forced geometry every value reads -1; forcing the width
    // leaves x at -1 and the height at 0.
    for (const char *name : {"x", "y", "width", "height"}) EXPECT_EQ(get_int(widget, name), -1);
    rux_widget_set(widget, "width", 10, NULL);
    EXPECT_EQ(get_int(widget, "x"), -1);
    EXPECT_EQ(get_int(widget, "width"), 10);
    EXPECT_EQ(get_int(widget, "height"), 0);
    // Setting part of the geometry leaves the rest alone: the width of 10 from the earlier call is
    // still there afterwards.
    rux_widget_set(widget, "x", 5, "y", 7, NULL);
    EXPECT_EQ(get_int(widget, "x"), 5);
    EXPECT_EQ(get_int(widget, "y"), 7);
    EXPECT_EQ(get_int(widget, "width"), 10);

    EXPECT_EQ(get_int(widget, "events"), 0);
    // Both masks are set in one call and read back separately, which shows that they are stored
    // apart.
    rux_widget_set(widget, "events", NOX_BUTTON_PRESS_MASK, "extension_events", 2, NULL);
    EXPECT_EQ(get_int(widget, "events"), NOX_BUTTON_PRESS_MASK);
    EXPECT_EQ(get_int(widget, "extension_events"), 2);
    // A realized widget ignores a new mask, without a message.
    ruxtest::LogCapture log;
    // The flag alone is enough to make the widget count as realized for this check; no window is
    // created.
    RUX_WIDGET_SET_FLAGS(widget, RUX_REALIZED);
    rux_widget_set(widget, "events", NOX_KEY_PRESS_MASK, NULL);
    EXPECT_EQ(get_int(widget, "events"), NOX_BUTTON_PRESS_MASK);
    EXPECT_TRUE(log.entries().empty()) << log.dump();
    // Nothing was really realized, so the flag is taken off again before the widget is used
    // further and destroyed.
    RUX_WIDGET_UNSET_FLAGS(widget, RUX_REALIZED);

    RuxStyle *style = rux_style_new();
    rux_widget_set(widget, "style", style, NULL);
    EXPECT_EQ(widget->style, style);
    arg.name = const_cast<char *>("style");
    rux_widget_get(widget, &arg);
    // A boxed argument yields the very record that was set, unlike the name, so there is nothing
    // to free here.
    EXPECT_EQ(RUX_VALUE_BOXED(arg), style);
    // Gives up the reference from rux_style_new; the widget still points at the style until it is
    // discarded.
    rux_style_unref(style);
    discard(widget);
  });
}

TEST(WidgetArguments, CollectionErrorsWarnAndSetNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    // The bad argument comes after a good one on purpose. That the name is still unset afterwards
    // shows that the whole list is collected before any of it is applied. The widget is
    // nevertheless created and constructed.
    RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, "name", "kept", "bogus", 1, NULL);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_widget_new(): ")) << log.dump();
    EXPECT_TRUE(RUX_OBJECT_CONSTRUCTED(widget));
    EXPECT_EQ(widget->name, nullptr);
    // The same rule for an existing widget: two valid settings ahead of the unknown one are both
    // dropped.
    rux_widget_set(widget, "name", "again", "visible", TRUE, "bogus", 1, NULL);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "rux_widget_set(): ")) << log.dump();
    EXPECT_EQ(widget->name, nullptr);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(widget));
    log.clear();
    // RUX_TYPE_OBJECT is a valid type but not a widget type, so the call is refused with a
    // critical message and returns null, leaving nothing to discard.
    EXPECT_EQ(rux_widget_new(RUX_TYPE_OBJECT, NULL), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "rux_type_is_a (widget_type, RUX_TYPE_WIDGET)"))
        << log.dump();
    discard(widget);
  });
}

}  // namespace
