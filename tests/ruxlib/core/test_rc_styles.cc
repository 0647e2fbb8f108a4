// Resource-file styles: the style statement's items and colours, parents,
// precedence and merging in rux_rc_get_style, the shared style cache, and
// bad input, which is reported once and leaves what was defined before.
#include <gtest/gtest.h>

#include <string>

#include "support/logcapture.h"
#include "toolkit_child.h"

// Feeds resource text to rux_rc_parse_string and inspects what rux_rc_get_style then gives a
// widget. Parsed styles and their patterns stay in the toolkit from one parse to the next, so
// every body runs through in_child, calls start() first and builds its own styles. named_widget
// makes the widget to look up, merged_for reads the merged rc style behind its style, and is_color
// compares the channels. A LogCapture sees only what is logged during its life, so where it is
// created decides which parses it counts.
RUX_TEST_X_SERVER();

namespace {

// The variable has to be set before the toolkit starts. It names a file that does not exist, so
// the styles come from the strings a test parses, and the final 1 replaces a value inherited from
// the environment.
void start() {
  setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
  ruxtest::start_toolkit();
}

// The widget has no parent, so its name is its whole path: "box.label" matches "box.*" without a
// real box around it.
RuxWidget *named_widget(const char *name) {
  RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
  rux_widget_set_name(widget, name);
  return widget;
}

// These widgets never get a parent that would take over their first reference, so it is sunk here
// after the destruction.
void discard(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

// The merged rc style behind the widget's style, or NULL.
RuxRcStyle *merged_for(RuxWidget *widget) {
  // The style is looked up anew on each call, so a call after rux_widget_modify_style sees the new
  // merge. The caller gets a borrowed pointer.
  RuxStyle *style = rux_rc_get_style(widget);
  return style ? style->rc_style : nullptr;
}

::testing::AssertionResult is_color(const NoxColor &color, int red, int green, int blue) {
  // Only the three channels count; the pixel value is left out of the comparison.
  if (color.red == red && color.green == green && color.blue == blue)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour is " << color.red << ", " << color.green << ", "
                                       << color.blue;
}

TEST(RcStyles, ItemsSetColoursFontsAndTheirFlags) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    // Covers each way to write a colour: hex strings with one to four digits a channel, and braces
    // with floating point or integer numbers. Floating point numbers are fractions of 65535,
    // integers are channel values as they stand.
    rux_rc_parse_string(
        "# a comment\n"
        "style \"all\" {\n"
        "  fg[NORMAL] = \"#fff\"\n"
        "  bg[ACTIVE] = { 1.0, 0.5, 0 }\n"
        "  text[PRELIGHT] = \"#f00\"\n"
        "  base[SELECTED] = { 70000, -5, 0x10 }\n"
        "  fg[INSENSITIVE] = \"#123456789abc\"\n"
        "  bg[INSENSITIVE] = '#abcabcabc'\n"
        "  /* repeated items: the last one wins */\n"
        "  fg[NORMAL] = \"#808080\"\n"
        "  font = \"fixed\"\n"
        "  fontset = \"-*-*-medium-r-normal--*-120-*\"\n"
        "}\n"
        "widget \"all\" style \"all\"\n");
    // A fault would end the input with a warning, so none means that the text was read to its end.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();

    RuxWidget *widget = named_widget("all");
    RuxRcStyle *rc = merged_for(widget);
    ASSERT_NE(rc, nullptr);
    // Equality, not a bit test: no other colour of this state may be flagged.
    EXPECT_EQ(rc->color_flags[RUX_STATE_NORMAL], ilvouint32(RUX_RC_FG));
    // The later "#808080" replaced "#fff"; two digits are repeated to fill the channel, so 80
    // becomes 0x8080.
    EXPECT_TRUE(is_color(rc->fg[RUX_STATE_NORMAL], 0x8080, 0x8080, 0x8080));
    EXPECT_EQ(rc->color_flags[RUX_STATE_ACTIVE], ilvouint32(RUX_RC_BG));
    // 0.5 of 65535 is 32767.5, and the fraction is cut off.
    EXPECT_TRUE(is_color(rc->bg[RUX_STATE_ACTIVE], 65535, 32767, 0));
    EXPECT_EQ(rc->color_flags[RUX_STATE_PRELIGHT], ilvouint32(RUX_RC_TEXT));
    EXPECT_TRUE(is_color(rc->text[RUX_STATE_PRELIGHT], 65535, 0, 0));
    EXPECT_EQ(rc->color_flags[RUX_STATE_SELECTED], ilvouint32(RUX_RC_BASE));
    // Integers are clamped to the channel's range: 70000 becomes 65535, -5 becomes 0, and 0x10
    // stays 16.
    EXPECT_TRUE(is_color(rc->base[RUX_STATE_SELECTED], 65535, 0, 16));
    EXPECT_EQ(rc->color_flags[RUX_STATE_INSENSITIVE], ilvouint32(RUX_RC_FG | RUX_RC_BG));
    // Four digits a channel are taken unchanged.
    EXPECT_TRUE(is_color(rc->fg[RUX_STATE_INSENSITIVE], 0x1234, 0x5678, 0x9abc));
    // Three digits fill the upper twelve bits and leave the lowest four zero: abc becomes 0xabc0.
    EXPECT_TRUE(is_color(rc->bg[RUX_STATE_INSENSITIVE], 0xabc0, 0xabc0, 0xabc0));
    // Font and fontset are stored side by side; choosing between them is left to the making of the
    // style.
    EXPECT_STREQ(rc->font_name, "fixed");
    EXPECT_STREQ(rc->fontset_name, "-*-*-medium-r-normal--*-120-*");

    // The style takes the flagged colours and keeps the defaults elsewhere.
    RuxStyle *style = rux_rc_get_style(widget);
    RuxStyle *defaults = rux_style_new();
    EXPECT_TRUE(is_color(style->fg[RUX_STATE_NORMAL], 0x8080, 0x8080, 0x8080));
    // Only fg was flagged for NORMAL, so bg must equal that of a fresh style.
    EXPECT_TRUE(is_color(style->bg[RUX_STATE_NORMAL], defaults->bg[RUX_STATE_NORMAL].red,
                         defaults->bg[RUX_STATE_NORMAL].green,
                         defaults->bg[RUX_STATE_NORMAL].blue));
    rux_style_unref(defaults);
    discard(widget);
  });
}

TEST(RcStyles, FirstMatchDecidesEachField) {
  ruxtest::in_child([] {
    start();
    // The widget matches by name, by class path and by class, and the styles are asked in that
    // order. Within one kind the pattern given later comes first, which lets "later" win over
    // "earlier".
    rux_rc_parse_string(
        "style \"by-name\" { fg[NORMAL] = \"#100\" }\n"
        "style \"by-class\" { fg[NORMAL] = \"#200\" bg[NORMAL] = \"#300\""
        "  bg_pixmap[ACTIVE] = \"<parent>\" }\n"
        "style \"hider\" { bg_pixmap[ACTIVE] = \"<none>\" }\n"
        "style \"earlier\" { text[NORMAL] = \"#400\" }\n"
        "style \"later\" { text[NORMAL] = \"#500\" }\n"
        "class \"RuxWidget\" style \"by-class\"\n"
        "widget \"box.*\" style \"by-name\"\n"
        "widget_class \"*Widget\" style \"earlier\"\n"
        "widget_class \"*Widget\" style \"later\"\n");
    RuxWidget *widget = named_widget("box.label");
    RuxRcStyle *rc = merged_for(widget);
    ASSERT_NE(rc, nullptr);
    // "#100" of "by-name" beats "#200" of "by-class"; one digit is repeated four times, so 1
    // becomes 0x1111.
    EXPECT_EQ(rc->fg[RUX_STATE_NORMAL].red, 0x1111);
    // "by-name" sets no bg, so the class style still supplies it: the choice is made per field,
    // not per style.
    EXPECT_EQ(rc->bg[RUX_STATE_NORMAL].red, 0x3333);
    EXPECT_EQ(rc->text[RUX_STATE_NORMAL].red, 0x5555);
    EXPECT_STREQ(rc->bg_pixmap_name[RUX_STATE_ACTIVE], "<parent>");

    // The same collection gives the same style; another one another.
    RuxWidget *twin = named_widget("box.label");
    // Pointer equality shows that the style is shared, not just equal in content.
    EXPECT_EQ(rux_rc_get_style(twin), rux_rc_get_style(widget));
    RuxWidget *other = named_widget("other");
    RuxStyle *other_style = rux_rc_get_style(other);
    ASSERT_NE(other_style, nullptr);
    EXPECT_NE(other_style, rux_rc_get_style(widget));
    // "other" does not match "box.*", so fg falls to the class style's "#200".
    EXPECT_EQ(other_style->rc_style->fg[RUX_STATE_NORMAL].red, 0x2222);

    // The widget's own rc style comes first; "<none>" hides the pixmap.
    RuxRcStyle *own = rux_rc_style_new();
    // A colour without its flag is not taken, so the flag must go with the value set below.
    own->color_flags[RUX_STATE_NORMAL] = RUX_RC_BG;
    own->bg[RUX_STATE_NORMAL] = NoxColor{0, 1, 2, 3};
    own->bg_pixmap_name[RUX_STATE_ACTIVE] = ilvo_strdup("<none>");
    rux_widget_modify_style(widget, own);
    // The merge has changed, so the earlier pointer must not be used any further.
    rc = merged_for(widget);
    EXPECT_TRUE(is_color(rc->bg[RUX_STATE_NORMAL], 1, 2, 3));
    // The own style flags only bg, so fg still comes from "by-name".
    EXPECT_EQ(rc->fg[RUX_STATE_NORMAL].red, 0x1111);
    EXPECT_EQ(rc->bg_pixmap_name[RUX_STATE_ACTIVE], nullptr);

    discard(widget);
    discard(twin);
    discard(other);
  });
}

TEST(RcStyles, NothingMatchesGivesNoStyle) {
  ruxtest::in_child([] {
    start();
    RuxWidget *widget = named_widget("lonely");
    EXPECT_EQ(rux_rc_get_style(widget), nullptr);
    // A style that sets nothing gives the defaults.
    RuxRcStyle *empty = rux_rc_style_new();
    // Registers the rc style directly, without the parser. The widget now has a match, and that
    // alone is enough to give it a style.
    rux_rc_add_widget_name_style(empty, "lonely");
    RuxStyle *style = rux_rc_get_style(widget);
    ASSERT_NE(style, nullptr);
    RuxStyle *defaults = rux_style_new();
    // Runs over the five states, NORMAL to INSENSITIVE.
    for (int state = 0; state < 5; state++) {
      EXPECT_TRUE(is_color(style->fg[state], defaults->fg[state].red, defaults->fg[state].green,
                           defaults->fg[state].blue));
      EXPECT_TRUE(is_color(style->base[state], defaults->base[state].red,
                           defaults->base[state].green, defaults->base[state].blue));
    }
    // The same font object, not a second one loaded by the same name.
    EXPECT_EQ(style->font, defaults->font);
    rux_style_unref(defaults);
    discard(widget);

    ruxtest::LogCapture log;
    // Each of the two calls is turned away by a precondition that logs a critical message.
    rux_rc_add_class_style(empty, NULL);
    rux_rc_style_unref(NULL);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `pattern != NULL' failed"));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `rc_style != NULL' failed"));
  });
}

TEST(RcStyles, ParentIsCopiedWhenTheChildIsDefined) {
  ruxtest::in_child([] {
    start();
    // "a" is changed after "b" took its values, so "b" must keep "#111". "c" names a parent that
    // was never defined; the line after it must still take effect, so this does not end the input.
    rux_rc_parse_string(
        "style \"a\" { fg[NORMAL] = \"#111\" font = \"fixed\" bg_pixmap[NORMAL] = \"<parent>\" }\n"
        "style \"b\" = \"a\" { bg[NORMAL] = \"#222\" }\n"
        "style \"a\" { fg[NORMAL] = \"#999\" }\n"
        "style \"c\" = \"unknown\" { }\n"
        "widget \"b\" style \"b\"\n");
    RuxWidget *widget = named_widget("b");
    RuxRcStyle *rc = merged_for(widget);
    ASSERT_NE(rc, nullptr);
    // A link to the parent instead of a copy would give 0x9999 here.
    EXPECT_EQ(rc->fg[RUX_STATE_NORMAL].red, 0x1111);
    EXPECT_EQ(rc->bg[RUX_STATE_NORMAL].red, 0x2222);
    EXPECT_STREQ(rc->font_name, "fixed");
    EXPECT_STREQ(rc->bg_pixmap_name[RUX_STATE_NORMAL], "<parent>");
    discard(widget);
  });
}

// A fontset that does not load keeps the default font, even with a font
// that would.
TEST(RcStyles, FailedFontsetKeepsTheDefaultFont) {
  ruxtest::in_child([] {
    start();
    rux_rc_parse_string(
        "style \"f\" { font = \"fixed\" fontset = \"-nothing-like-this-*\" }\n"
        "widget \"f\" style \"f\"\n");
    RuxWidget *widget = named_widget("f");
    RuxStyle *style = rux_rc_get_style(widget);
    RuxStyle *defaults = rux_style_new();
    ASSERT_NE(style, nullptr);
    // With the fontset tried and failed, "fixed" is not used in its place.
    EXPECT_EQ(style->font, defaults->font);
    rux_style_unref(defaults);
    discard(widget);
  });
}

// One faulty input. The text is followed by more statements in the test, so an unclosed brace is
// noticed only at the next line's `style'.
struct BadInput {
  const char *text;
  const char *report;  // part of the one message expected
};

// Each input defines "kept" first and tries to define "lost" after the
// fault; the fault ends the input, and an existing style keeps the items
// applied before it.
TEST(RcStyles, BadInputIsReportedAndEndsTheInput) {
  ruxtest::in_child([] {
    start();
    // The first report also fixes the position prefix, with 1 for the line. Colour names such as
    // "red" are not accepted, and "#ffff" fails because four digits do not divide into three
    // channels.
    const BadInput cases[] = {
        {"style \"x\" { fg[NORMAL] = \"red\" }",
         "-:1: error: unexpected string constant \"red\", expected string constant"},
        {"style \"x\" { fg[BOGUS] = \"#fff\" }", "expected keyword - e.g. `NORMAL'"},
        {"style \"x\" { fg[NORMAL] = \"#ffff\" }", "expected string constant"},
        {"style \"x\" { fg[NORMAL] = { 1, 2 } }", "expected character `,'"},
        {"style \"x\" { fg[NORMAL] = { 1, \"2\", 3 } }", "expected floating point number"},
        {"style \"x\" { fg[NORMAL] \"#fff\" }", "expected character `='"},
        {"style \"x\" { colour = 1 }", "expected character `}'"},
        {"style \"x\" { fg[NORMAL] = \"#fff\"", "unexpected keyword `style', expected character `}'"},
        {"style x { }", "expected string constant"},
        {"frobnicate", "unexpected identifier `frobnicate', expected keyword - e.g. `style'"},
        {"widget \"w\" style \"undefined\"", "expected string constant"},
        {"widget \"w\" fg", "unexpected keyword `fg', expected keyword - e.g. `style'"},
        {"widget_class \"w\" binding : medium \"b\"", "e.g. `application'"},
        {"include 1", "expected string constant"},
        {"pixmap_path", "expected string constant"},
        {"style \"kept\" { bg[NORMAL] = \"#000\" text[NORMAL] = oops }", "expected string"},
        {"\"stray\"", "expected keyword - e.g. `style'"},
        {"0x", "expected keyword - e.g. `style'"},
    };
    for (const BadInput &c : cases) {
      // Parsed before the capture begins, so the one warning counted below belongs to the faulty
      // text.
      rux_rc_parse_string("style \"kept\" { fg[NORMAL] = \"#0f0\" }");
      ruxtest::LogCapture log;
      // If parsing went on after the fault, "w" would be bound to "lost" and would have a style
      // after the loop.
      std::string text = std::string(c.text) + "\nstyle \"lost\" { }\nwidget \"w\" style \"lost\"";
      rux_rc_parse_string(text.c_str());
      // Exactly one: the fault must not set off further reports from the text behind it.
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << c.text << "\n" << log.dump();
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.report)) << c.text << "\n" << log.dump();
      EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL) + log.count(ILVO_LOG_LEVEL_ERROR), 0u);
    }
    RuxWidget *widget = named_widget("w");
    // Holds for the whole table, including the rows that themselves start with a widget statement
    // for "w".
    EXPECT_EQ(rux_rc_get_style(widget), nullptr);
    // "x" never got through; "kept" kept the items before its fault.
    rux_rc_parse_string("widget \"w\" style \"kept\"");
    RuxRcStyle *rc = merged_for(widget);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->fg[RUX_STATE_NORMAL].green, 65535);
    // Defining "kept" again adds to it, so BG survives the later rounds that set only fg. TEXT is
    // flagged although its value was the fault, so the flag goes in before the value is accepted.
    EXPECT_EQ(rc->color_flags[RUX_STATE_NORMAL], ilvouint32(RUX_RC_FG | RUX_RC_BG | RUX_RC_TEXT));
    ruxtest::LogCapture log;
    // A style whose definition failed is unknown, and naming it is a fault of its own.
    rux_rc_parse_string("widget \"w\" style \"x\"");
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "expected string constant"));
    discard(widget);

    rux_rc_parse_string("");
    rux_rc_parse_string("# only a comment\n/* and another */\n");
    rux_rc_parse_string(NULL);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `rc_string != NULL' failed"));
    // The one warning is that for "x": empty text and text of comments alone are valid, and NULL
    // gives a critical message instead.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << log.dump();
  });
}

TEST(RcStyles, BindingPathsTakeTheirPriority) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    rux_rc_parse_string(
        "binding \"keys\" { }\n"
        "widget_class \"*Top*\" binding : highest \"keys\"\n"
        "widget_class \"*Plain*\" binding \"keys\"\n"
        "class \"RuxWidget\" binding : lowest \"keys\"\n"
        "widget \"a.b\" binding : application \"keys\"\n");
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
    RuxBindingSet *set = rux_binding_set_find("keys");
    ASSERT_NE(set, nullptr);
    // The priority is the part of the key from bit 28 up, and it is shifted down to a plain
    // number.
    auto priority = [](IlvoSList *list, ilvouint n) {
      return static_cast<RuxPatternSpec *>(ilvo_slist_nth_data(list, n))->seq_id >> 28;
    };
    ASSERT_EQ(ilvo_slist_length(set->widget_class_pspecs), 2u);
    // New patterns go to the front whatever their priority, so index 0 is "*Plain*". It names no
    // priority and gets 12; "*Top*" behind it has 15 for highest.
    EXPECT_EQ(priority(set->widget_class_pspecs, 0), 12u);
    EXPECT_EQ(priority(set->widget_class_pspecs, 1), 15u);
    EXPECT_EQ(priority(set->class_branch_pspecs, 0), 0u);
    EXPECT_EQ(priority(set->widget_path_pspecs, 0), 8u);

    // A binding statement does not create the set it names; the set must have been defined before.
    rux_rc_parse_string("widget \"x\" binding \"no-such-set\"");
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "expected string constant")) << log.dump();
  });
}

}  // namespace
