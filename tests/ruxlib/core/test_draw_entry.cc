// The drawing entry points: each reaches its own slot of the style's
// class with the arguments in the slot's order (the rux_draw_* ones with
// no area, widget or detail), checks the style, the class and that slot,
// and the default operations check the drawable.  Operations built on
// others reach those through the class.
#include <gtest/gtest.h>

#include <cstdint>

#include "style_scene.h"

// Entry points are driven from one table, entry_cases(), whose rows pair a call with the slot it
// should reach and the arguments that slot should receive. Recorders installed in a style class
// append to the shared vector calls, and the tests compare that vector with the table, so it has
// to be cleared before each call under test. The first two tests use a bare style and a made-up
// window address, since nothing is drawn. The last two use a Scene inside with_layer, because
// there the default operations really run, and the final one mixes recorders with them to see
// which calls pass through the class.
RUX_TEST_X_SERVER();

using namespace styletest;

namespace {

// What a recording slot was called with: its name, the style and window,
// and every other argument as a number (pointers by address).
struct Call {
  // Holds the text produced by DECLARE_NAME, such as "draw_hline", so it can be compared directly
  // with EntryCase::slot.
  std::string slot;
  RuxStyle *style;
  NoxWindow *window;
  // Starts at the slot's third parameter, since style and window have their own fields. Strings
  // and points are kept as addresses, so a match means the very same pointer arrived, not equal
  // contents.
  std::vector<long long> arguments;
};
// The recorders only append here. A test that forgets to clear it would read an earlier call at
// calls[0] and get the wrong size.
std::vector<Call> calls;

// Turns any slot argument into one comparable type, so that calls with different signatures fit
// the same vector. Enums, flags and integers keep their value, and a null pointer becomes 0.
template <typename T>
long long number(T value) {
  // The choice has to be made at compile time: reinterpret_cast to uintptr_t is ill-formed for an
  // enum, so an ordinary if would not compile for arguments such as the state.
  if constexpr (std::is_pointer_v<T>)
    return (long long)reinterpret_cast<std::uintptr_t>(value);
  else
    return (long long)value;
}

// Used both by the recorders and for the expected lists, so both sides are converted by the same
// rule. For example, numbers(ST, NONE, 1) gives the value of ST, then 0, then 1.
template <typename... A>
std::vector<long long> numbers(A... values) {
  return {number(values)...};
}

// Points the slot at a recorder of its own signature.
template <const char *name, typename... A>
void record(void (*&slot)(RuxStyle *, NoxWindow *, A...)) {
  // The lambda captures nothing, which is what lets it convert to a plain function pointer. The
  // slot's name therefore comes in as a template argument and the result goes to the global calls.
  // A... is deduced from the slot's own type, so a slot must return void and take the style and
  // window first.
  slot = [](RuxStyle *style, NoxWindow *window, A... arguments) {
    calls.push_back({name, style, window, numbers(arguments...)});
  };
}

// The single list of slots, expanded once to declare the name strings and once to install the
// recorders. A new slot has to be added here to get both.
#define SLOT_NAMES(X)                                                                        \
  X(draw_hline) X(draw_vline) X(draw_shadow) X(draw_polygon) X(draw_arrow) X(draw_diamond) \
  X(draw_oval) X(draw_string) X(draw_box) X(draw_flat_box) X(draw_check) X(draw_option)     \
  X(draw_cross) X(draw_ramp) X(draw_tab) X(draw_shadow_gap) X(draw_box_gap)                  \
  X(draw_extension) X(draw_focus) X(draw_slider) X(draw_handle)
// A string literal cannot be a template argument, but a constexpr array at namespace scope can.
// draw_box becomes draw_box_name, holding "draw_box".
#define DECLARE_NAME(slot) constexpr char slot##_name[] = #slot;
SLOT_NAMES(DECLARE_NAME)
#define RECORD(slot) record<slot##_name>(klass.slot);

RuxStyleClass recording_class() {
  // Builds a class with a recorder in each listed slot, so an entry point that picks the wrong
  // slot shows up under that slot's name instead of crashing or drawing.
  RuxStyleClass klass{};
  klass.xthickness = 2;
  klass.ythickness = 2;
  // RECORD refers to a variable called klass, so this expansion only works where one is in scope.
  SLOT_NAMES(RECORD)
  return klass;
}

// State and shadow are named once so that the call and its expected list in a row cannot drift
// apart.
constexpr RuxStateType ST = RUX_STATE_PRELIGHT;
constexpr RuxShadowType SH = RUX_SHADOW_ETCHED_OUT;
NoxRectangle area_value = {1, 2, 3, 4};
NoxRectangle *const AREA = &area_value;
// An address just past area_value, so it differs from AREA. No widget exists there; the pointer is
// only passed along and compared, and must not be dereferenced.
RuxWidget *const WIDGET = reinterpret_cast<RuxWidget *>(&area_value + 1);
// DETAIL and TEXT are named pointers because the comparison is by address; writing the literal
// again in a row might give a different address.
const char *const DETAIL = "detail";
NoxPoint points_value[2] = {{0, 0}, {1, 1}};
NoxPoint *const POINTS = points_value;
const char *const TEXT = "text";
// A typed null, so number() takes its pointer branch. It stands in the expected lists where a
// rux_draw_* call supplies no area, widget or detail.
void *const NONE = nullptr;

// One row of the table: the entry point's name as it appears in its messages, the slot's name, the
// call with only style and window left open, and the arguments expected after those two.
struct EntryCase {
  const char *entry;
  const char *slot;
  std::function<void(RuxStyle *, NoxWindow *)> call;
  std::vector<long long> expected;
};

// Holds 42 rows, each of the 21 slots once through rux_draw_* and once through rux_paint_*. The
// expected list follows the slot's parameter order: hline, vline and string have no shadow, and
// focus has neither state nor shadow. Coordinates are mostly different small numbers, so swapping
// two of them changes the list.
const std::vector<EntryCase> &entry_cases() {
  static const std::vector<EntryCase> cases = {
      {"rux_draw_hline", "draw_hline", [](auto s, auto w) { rux_draw_hline(s, w, ST, 1, 2, 3); },
       numbers(ST, NONE, NONE, NONE, 1, 2, 3)},
      {"rux_draw_vline", "draw_vline", [](auto s, auto w) { rux_draw_vline(s, w, ST, 1, 2, 3); },
       numbers(ST, NONE, NONE, NONE, 1, 2, 3)},
      {"rux_draw_shadow", "draw_shadow",
       [](auto s, auto w) { rux_draw_shadow(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_polygon", "draw_polygon",
       [](auto s, auto w) { rux_draw_polygon(s, w, ST, SH, POINTS, 2, TRUE); },
       numbers(ST, SH, NONE, NONE, NONE, POINTS, 2, TRUE)},
      {"rux_draw_arrow", "draw_arrow",
       [](auto s, auto w) { rux_draw_arrow(s, w, ST, SH, RUX_ARROW_LEFT, TRUE, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, RUX_ARROW_LEFT, TRUE, 1, 2, 3, 4)},
      {"rux_draw_diamond", "draw_diamond",
       [](auto s, auto w) { rux_draw_diamond(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_oval", "draw_oval",
       [](auto s, auto w) { rux_draw_oval(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_string", "draw_string",
       [](auto s, auto w) { rux_draw_string(s, w, ST, 1, 2, TEXT); },
       numbers(ST, NONE, NONE, NONE, 1, 2, TEXT)},
      {"rux_draw_box", "draw_box", [](auto s, auto w) { rux_draw_box(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_flat_box", "draw_flat_box",
       [](auto s, auto w) { rux_draw_flat_box(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_check", "draw_check",
       [](auto s, auto w) { rux_draw_check(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_option", "draw_option",
       [](auto s, auto w) { rux_draw_option(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_cross", "draw_cross",
       [](auto s, auto w) { rux_draw_cross(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_ramp", "draw_ramp",
       [](auto s, auto w) { rux_draw_ramp(s, w, ST, SH, 1, 2, 3, 4, 5); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4, 5)},
      {"rux_draw_tab", "draw_tab", [](auto s, auto w) { rux_draw_tab(s, w, ST, SH, 1, 2, 3, 4); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_shadow_gap", "draw_shadow_gap",
       [](auto s, auto w) { rux_draw_shadow_gap(s, w, ST, SH, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6)},
      {"rux_draw_box_gap", "draw_box_gap",
       [](auto s, auto w) { rux_draw_box_gap(s, w, ST, SH, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6)},
      {"rux_draw_extension", "draw_extension",
       [](auto s, auto w) { rux_draw_extension(s, w, ST, SH, 1, 2, 3, 4, RUX_POS_BOTTOM); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4, RUX_POS_BOTTOM)},
      {"rux_draw_focus", "draw_focus", [](auto s, auto w) { rux_draw_focus(s, w, 1, 2, 3, 4); },
       numbers(NONE, NONE, NONE, 1, 2, 3, 4)},
      {"rux_draw_slider", "draw_slider",
       [](auto s, auto w) { rux_draw_slider(s, w, ST, SH, 1, 2, 3, 4, RUX_ORIENTATION_VERTICAL); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4, RUX_ORIENTATION_VERTICAL)},
      {"rux_draw_handle", "draw_handle",
       [](auto s, auto w) { rux_draw_handle(s, w, ST, SH, 1, 2, 3, 4, RUX_ORIENTATION_VERTICAL); },
       numbers(ST, SH, NONE, NONE, NONE, 1, 2, 3, 4, RUX_ORIENTATION_VERTICAL)},

      {"rux_paint_hline", "draw_hline",
       [](auto s, auto w) { rux_paint_hline(s, w, ST, AREA, WIDGET, DETAIL, 1, 2, 3); },
       numbers(ST, AREA, WIDGET, DETAIL, 1, 2, 3)},
      {"rux_paint_vline", "draw_vline",
       [](auto s, auto w) { rux_paint_vline(s, w, ST, AREA, WIDGET, DETAIL, 1, 2, 3); },
       numbers(ST, AREA, WIDGET, DETAIL, 1, 2, 3)},
      {"rux_paint_shadow", "draw_shadow",
       [](auto s, auto w) { rux_paint_shadow(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_polygon", "draw_polygon",
       [](auto s, auto w) {
         // The count of 2 matches the length of points_value, and POINTS itself must reach the
         // slot, not a copy of the points.
         rux_paint_polygon(s, w, ST, SH, AREA, WIDGET, DETAIL, POINTS, 2, TRUE);
       },
       numbers(ST, SH, AREA, WIDGET, DETAIL, POINTS, 2, TRUE)},
      {"rux_paint_arrow", "draw_arrow",
       [](auto s, auto w) {
         rux_paint_arrow(s, w, ST, SH, AREA, WIDGET, DETAIL, RUX_ARROW_LEFT, TRUE, 1, 2, 3, 4);
       },
       numbers(ST, SH, AREA, WIDGET, DETAIL, RUX_ARROW_LEFT, TRUE, 1, 2, 3, 4)},
      {"rux_paint_diamond", "draw_diamond",
       [](auto s, auto w) { rux_paint_diamond(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_oval", "draw_oval",
       [](auto s, auto w) { rux_paint_oval(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_string", "draw_string",
       [](auto s, auto w) { rux_paint_string(s, w, ST, AREA, WIDGET, DETAIL, 1, 2, TEXT); },
       numbers(ST, AREA, WIDGET, DETAIL, 1, 2, TEXT)},
      {"rux_paint_box", "draw_box",
       [](auto s, auto w) { rux_paint_box(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_flat_box", "draw_flat_box",
       [](auto s, auto w) { rux_paint_flat_box(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_check", "draw_check",
       [](auto s, auto w) { rux_paint_check(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_option", "draw_option",
       [](auto s, auto w) { rux_paint_option(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_cross", "draw_cross",
       [](auto s, auto w) { rux_paint_cross(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_ramp", "draw_ramp",
       [](auto s, auto w) { rux_paint_ramp(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, 5); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, 5)},
      {"rux_paint_tab", "draw_tab",
       [](auto s, auto w) { rux_paint_tab(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_shadow_gap", "draw_shadow_gap",
       [](auto s, auto w) {
         // The trailing 5 and 6 continue the run from 1 to 4, so mixing them up with the
         // rectangle's numbers would be noticed.
         rux_paint_shadow_gap(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6);
       },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6)},
      {"rux_paint_box_gap", "draw_box_gap",
       [](auto s, auto w) {
         rux_paint_box_gap(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6);
       },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_POS_BOTTOM, 5, 6)},
      {"rux_paint_extension", "draw_extension",
       [](auto s, auto w) {
         rux_paint_extension(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_POS_BOTTOM);
       },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_POS_BOTTOM)},
      {"rux_paint_focus", "draw_focus",
       [](auto s, auto w) { rux_paint_focus(s, w, AREA, WIDGET, DETAIL, 1, 2, 3, 4); },
       numbers(AREA, WIDGET, DETAIL, 1, 2, 3, 4)},
      {"rux_paint_slider", "draw_slider",
       [](auto s, auto w) {
         rux_paint_slider(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4,
                          RUX_ORIENTATION_VERTICAL);
       },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_ORIENTATION_VERTICAL)},
      {"rux_paint_handle", "draw_handle",
       [](auto s, auto w) {
         rux_paint_handle(s, w, ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4,
                          RUX_ORIENTATION_VERTICAL);
       },
       numbers(ST, SH, AREA, WIDGET, DETAIL, 1, 2, 3, 4, RUX_ORIENTATION_VERTICAL)},
  };
  // Built on the first call and then shared by the tests, hence the const reference. Rows keep no
  // state between calls.
  return cases;
}

// A style record that is never realised: the entry points do not read
// its colours.
RuxStyle *bare_style(RuxStyleClass *klass) {
  // There is one record for all callers: each call replaces its class and returns the same
  // pointer. The class passed in must outlive the use of the style, as only its address is stored.
  static RuxStyle style{};
  style.klass = klass;
  return &style;
}

// Not a real window, just a non-null address to recognise afterwards. It suits only calls that end
// in a recorder or are refused before drawing.
NoxWindow *const kWindow = reinterpret_cast<NoxWindow *>(&area_value);

// Runs every row against recorders and expects exactly one recorded call, with the style and
// window unchanged.
TEST(DrawEntry, EachEntryPointCallsItsSlotWithItsArguments) {
  RuxStyleClass klass = recording_class();
  RuxStyle *style = bare_style(&klass);
  for (const EntryCase &c : entry_cases()) {
    SCOPED_TRACE(c.entry);
    calls.clear();
    c.call(style, kWindow);
    // An ASSERT, because the lines below index calls[0] and would read past the end if nothing had
    // been recorded.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, c.slot);
    EXPECT_EQ(calls[0].style, style);
    EXPECT_EQ(calls[0].window, kWindow);
    EXPECT_EQ(calls[0].arguments, c.expected);
  }
}

// Breaks one precondition at a time, in the order style, class, slot. Each step satisfies the
// checks before it, so each message can only come from the next check.
TEST(DrawEntry, EachEntryPointChecksTheStyleTheClassAndItsSlot) {
  // Value-initialised, so every slot is null and the same class serves for all rows.
  RuxStyleClass empty{};
  RuxStyle *classless = bare_style(nullptr);
  for (const EntryCase &c : entry_cases()) {
    SCOPED_TRACE(c.entry);
    // Start of the expected message. For the first row the full text is "(rux_draw_hline):
    // assertion `style != NULL' failed", so the entry point must report under its own name.
    std::string where = std::string("(") + c.entry + "): assertion `";
    // A fresh capture for each row, which is what makes the count of 3 at the end apply to that
    // row alone.
    ruxtest::LogCapture log;
    c.call(NULL, kWindow);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, where + "style != NULL' failed")) << log.dump();
    // Needed on every pass, since the previous row left the class pointing at empty.
    classless->klass = nullptr;
    c.call(classless, kWindow);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, where + "style->klass != NULL' failed"));
    classless->klass = &empty;
    c.call(classless, kWindow);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        where + "style->klass->" + c.slot + " != NULL' failed"))
        << log.dump();
    // Three bad calls, three messages: each call must stop at its first failed check and log
    // nothing critical besides.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u);
  }
}

// Every default operation refuses a missing drawable in its own name;
// check and option pass theirs to the box and the diamond.
TEST(DrawEntry, DefaultOperationsCheckTheDrawable) {
  // The scene's style carries the default operations here, so the entry point's own checks pass
  // and the null window gets as far as the default function.
  with_layer([] {
    Scene scene;
    for (const EntryCase &c : entry_cases()) {
      SCOPED_TRACE(c.entry);
      // The message names the default function, not the entry point, so the rux_draw_* and
      // rux_paint_* rows of a slot expect the same text. For rux_draw_check it is
      // "(rux_default_draw_box): assertion `window != NULL' failed".
      std::string slot = c.slot;
      if (slot == "draw_check") slot = "draw_box";
      if (slot == "draw_option") slot = "draw_diamond";
      ruxtest::LogCapture log;
      c.call(scene.style(), NULL);
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                          "(rux_default_" + slot + "): assertion `window != NULL' failed"))
          << log.dump();
    }
    ruxtest::LogCapture log;
    // A real drawable is needed for this call: with a null one the window check would fail first
    // and the check on points would never be reached.
    drawtest::Canvas canvas(4, 4);
    rux_draw_polygon(scene.style(), canvas.pixmap(), RUX_STATE_NORMAL, RUX_SHADOW_OUT, NULL, 3,
                     FALSE);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL,
                        "(rux_default_draw_polygon): assertion `points != NULL' failed"));
  });
}

// Operations built on others go through the class: a slider is a box
// with a line across it, a handle a box, a box a shadow, wherever a class
// puts those.
TEST(DrawEntry, CompositeOperationsDispatchThroughTheClass) {
  with_layer([] {
    Scene scene;
    RuxStyle *style = scene.style();
    RuxStyleClass *default_class = style->klass;
    // A copy, so that four slots can be replaced while slider, handle and check keep their default
    // code, and the default class itself stays untouched.
    RuxStyleClass klass = *default_class;
    record<draw_box_name>(klass.draw_box);
    record<draw_vline_name>(klass.draw_vline);
    record<draw_hline_name>(klass.draw_hline);
    record<draw_shadow_name>(klass.draw_shadow);
    // From here the style reads its slots from the local copy, so later changes to klass take
    // effect at once.
    style->klass = &klass;
    drawtest::Canvas canvas(64, 32);
    NoxPixmap *d = canvas.pixmap();

    calls.clear();
    rux_paint_slider(style, d, ST, SH, AREA, WIDGET, DETAIL, 10, 4, 30, 14,
                     RUX_ORIENTATION_HORIZONTAL);
    // Exactly two calls, box first and line second; the order matters because the line has to be
    // drawn over the box.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].slot, "draw_box");
    EXPECT_EQ(calls[0].arguments, numbers(ST, SH, AREA, WIDGET, DETAIL, 10, 4, 30, 14));
    EXPECT_EQ(calls[1].slot, "draw_vline");
    // The slot takes y1, y2, x. With a thickness of 2 the line runs from 4 + 2 = 6 to 4 + 14 - 2 -
    // 1 = 15, at the middle of the width, 10 + 30 / 2 = 25.
    EXPECT_EQ(calls[1].arguments, numbers(ST, AREA, WIDGET, DETAIL, 6, 15, 25));

    calls.clear();
    rux_draw_slider(style, d, ST, SH, 10, 4, 30, 14, RUX_ORIENTATION_VERTICAL);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].slot, "draw_hline");
    // The vertical slider turns the line: x from 10 + 2 = 12 to 10 + 30 - 2 - 1 = 37, at y = 4 +
    // 14 / 2 = 11. The three nulls show that the missing area, widget and detail are passed on as
    // they are.
    EXPECT_EQ(calls[1].arguments, numbers(ST, NONE, NONE, NONE, 12, 37, 11));

    // -1 sizes are resolved before the box is called.
    calls.clear();
    // The canvas is 64 by 32, so that is the size the box recorder should see in place of the two
    // -1 values.
    rux_draw_handle(style, d, ST, SH, 0, 0, -1, -1, RUX_ORIENTATION_VERTICAL);
    // Only a lower bound, as the handle may make further recorded calls after the box and this
    // test checks just the first.
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, numbers(ST, SH, NONE, NONE, NONE, 0, 0, 64, 32));

    calls.clear();
    // Puts the default box back while the shadow stays recorded. The check then runs through the
    // default box, and the one recorded call is the shadow that box asks the class for, with the
    // original arguments.
    klass.draw_box = default_class->draw_box;
    rux_paint_check(style, d, ST, SH, NULL, WIDGET, DETAIL, 1, 2, 3, 4);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, "draw_shadow");
    EXPECT_EQ(calls[0].arguments, numbers(ST, SH, NONE, WIDGET, DETAIL, 1, 2, 3, 4));
    // klass is destroyed before scene at the end of the lambda, so the style must have its own
    // class back by then or it would be left pointing at a dead object.
    style->klass = default_class;
  });
}

}  // namespace
