// Theme engines: the module file names tried, loading once and sharing by
// name, refusing a module without its entry points, and every hook called
// where styles are parsed, merged, made, copied, realised, drawn on and
// destroyed, with the engine fixtures in RUX_TEST_ENGINES.
#include <gtest/gtest.h>

#include <string>

#include "support/logcapture.h"
#include "toolkit_child.h"

RUX_TEST_X_SERVER();

namespace {

void start() {
  setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
  ruxtest::start_toolkit();
  rux_rc_parse_string("module_path \"" RUX_TEST_ENGINES "\"");
}

// The engine's journal, emptied for what comes next.
std::string take_journal(RuxThemeEngine *engine) {
  ilvopointer symbol = nullptr;
  if (!ilvo_module_symbol(engine->module, "fixture_journal", &symbol)) return "?";
  char *journal = reinterpret_cast<char *(*)()>(symbol)();
  std::string text = journal;
  journal[0] = '\0';
  return text;
}

NoxWindow *new_window() {
  NoxWindowAttr attributes{};
  attributes.width = 10;
  attributes.height = 10;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_TOPLEVEL;
  return nox_window_new(NULL, &attributes, 0);
}

void discard(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

RuxWidget *named_widget(const char *name) {
  RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
  rux_widget_set_name(widget, name);
  return widget;
}

TEST(ThemeEngine, FindsModulesByTheNameRules) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    RuxThemeEngine *engine = rux_theme_engine_get("testengine");
    ASSERT_NE(engine, nullptr) << log.dump();
    EXPECT_STREQ(engine->name, "testengine");
    EXPECT_EQ(engine->ref_count, 1u);
    EXPECT_EQ(take_journal(engine), "init;");
    EXPECT_EQ(rux_theme_engine_get("testengine"), engine);
    EXPECT_EQ(engine->ref_count, 2u);
    EXPECT_EQ(take_journal(engine), "");

    // Only plain.dll exists: the name without "_" is the second try.
    RuxThemeEngine *plain = rux_theme_engine_get("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, engine);

    EXPECT_EQ(rux_theme_engine_get("sunkenpanel"), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "Unable to locate loadable module in module_path: \"sunkenp.dll\","))
        << log.dump();
    // A name picks a file inside the path; it never reaches outside it.
    EXPECT_EQ(rux_theme_engine_get("../_nul"), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "\"../_nul.dll\","));

    log.clear();
    EXPECT_EQ(rux_theme_engine_get("noexit"), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "theme_exit")) << log.dump();

    // The last reference unloads it, without calling theme_exit; the
    // next get loads it anew.
    rux_theme_engine_unref(engine);
    rux_theme_engine_unref(engine);
    RuxThemeEngine *again = rux_theme_engine_get("testengine");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ref_count, 1u);
    EXPECT_EQ(take_journal(again), "init;");

    rux_theme_engine_unref(NULL);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `engine != NULL' failed"));
  });
}

TEST(ThemeEngine, HooksFollowTheStyleLife) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    rux_rc_parse_string(
        "style \"themed\" { engine \"testengine\" { value = 7 } fg[NORMAL] = \"#fff\" }\n"
        "style \"also\" { engine \"testengine\" { value = 9 } }\n"
        "widget \"themed\" style \"themed\"\n"
        "widget \"th*\" style \"also\"\n");
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
    RuxThemeEngine *engine = rux_theme_engine_get("testengine");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(take_journal(engine), "init;parse:none;parse:none;");

    RuxWidget *widget = named_widget("themed");
    RuxStyle *style = rux_rc_get_style(widget);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->engine, engine);
    EXPECT_EQ(style->fg[RUX_STATE_NORMAL].red, 65535);
    // Both rc styles of the collection are merged, then the style is made.
    EXPECT_EQ(take_journal(engine), "merge:own;merge:own;rc_style_to_style:own;");

    RuxStyle *copy = rux_style_copy(style);
    EXPECT_EQ(copy->engine, engine);
    EXPECT_EQ(copy->rc_style, style->rc_style);
    EXPECT_EQ(take_journal(engine), "duplicate:own;");

    NoxWindow *window = new_window();
    RuxStyle *attached = rux_style_attach(copy, window);
    rux_style_set_background(attached, window, RUX_STATE_NORMAL);
    rux_style_detach(attached);
    EXPECT_EQ(take_journal(engine), "realize:own;set_background:own;unrealize:own;");
    rux_style_unref(copy);
    EXPECT_EQ(take_journal(engine), "destroy_style:own;");
    nox_window_destroy(window);

    rux_theme_engine_unref(engine);
    discard(widget);
  });
}

TEST(ThemeEngine, ChangingEngineReleasesTheOldData) {
  ruxtest::in_child([] {
    start();
    RuxThemeEngine *first = rux_theme_engine_get("testengine");
    RuxThemeEngine *second = rux_theme_engine_get("plain");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    take_journal(first);
    take_journal(second);
    rux_rc_parse_string(
        "style \"twice\" { engine \"testengine\" { value = 1 } engine \"plain\" { value = 2 } }");
    // The first engine's data went back to it before the second parsed.
    EXPECT_EQ(first->ref_count, 1u);
    EXPECT_EQ(second->ref_count, 2u);
    EXPECT_EQ(take_journal(first), "parse:none;destroy_rc_style:own;");
    EXPECT_EQ(take_journal(second), "parse:none;");

    // An engine that cannot be loaded leaves none, and its block is
    // skipped up to the matching brace.
    ruxtest::LogCapture log;
    rux_rc_parse_string(
        "style \"twice\" { engine \"missing\" { a { b { } } c } fg[NORMAL] = \"#000\" }\n"
        "widget \"w\" style \"twice\"");
    EXPECT_EQ(take_journal(second), "destroy_rc_style:own;");
    EXPECT_EQ(second->ref_count, 1u);
    RuxWidget *widget = named_widget("w");
    RuxStyle *style = rux_rc_get_style(widget);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->engine, nullptr);
    EXPECT_EQ(style->fg[RUX_STATE_NORMAL].red, 0);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 1u) << log.dump();

    // Input that ends inside an unparsed block fails expecting "}".
    rux_rc_parse_string("style \"cut\" { engine \"missing\" { a { }");
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "expected character `}'")) << log.dump();
    discard(widget);
  });
}

TEST(ThemeEngine, HooksLeftNullAreSkipped) {
  ruxtest::in_child([] {
    start();
    ruxtest::LogCapture log;
    rux_rc_parse_string(
        "style \"bare\" { engine \"nulls\" { value = 3 { } } bg[NORMAL] = \"#00f\" }\n"
        "widget \"bare\" style \"bare\"");
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 0u) << log.dump();
    RuxWidget *widget = named_widget("bare");
    RuxStyle *style = rux_rc_get_style(widget);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->engine, nullptr);
    EXPECT_EQ(style->bg[RUX_STATE_NORMAL].blue, 65535);

    NoxWindow *window = new_window();
    RuxStyle *copy = rux_style_copy(style);
    RuxStyle *attached = rux_style_attach(copy, window);
    rux_style_set_background(attached, window, RUX_STATE_NORMAL);
    rux_style_detach(attached);
    rux_style_unref(copy);
    nox_window_destroy(window);
    discard(widget);
    EXPECT_EQ(take_journal(style->engine), "init;");
  });
}

}  // namespace
