// The status bar: its frame and label, context ids per description and
// per bar, the one message stack with what each push, pop and remove
// shows and announces, the checks, and handlers that change the stack
// while a text is being announced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using basictest::discard;

std::vector<std::string> journal;

void record(RuxObject *, ilvouint context_id, const ilvochar *text, ilvopointer data) {
  journal.push_back(std::string(static_cast<const char *>(data)) + " " +
                    std::to_string(context_id) + " " + (text ? text : "(null)"));
}

RuxStatusbar *watched_bar() {
  RuxStatusbar *bar = RUX_STATUSBAR(rux_statusbar_new());
  for (const char *name : {"text_pushed", "text_popped"})
    rux_signal_connect(RUX_OBJECT(bar), name, RUX_SIGNAL_FUNC(record),
                       const_cast<char *>(name + 5));
  journal.clear();
  return bar;
}

std::string shown(RuxStatusbar *bar) { return RUX_LABEL(bar->label)->label; }

TEST(Statusbar, FramesALeftAlignedLabel) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStatusbar *bar = RUX_STATUSBAR(rux_statusbar_new());
    auto *box = reinterpret_cast<RuxBox *>(bar);
    EXPECT_EQ(box->spacing, 2);
    EXPECT_FALSE(box->homogeneous);
    ASSERT_EQ(ilvo_list_length(box->children), 1u);
    auto *record = static_cast<RuxBoxChild *>(box->children->data);
    EXPECT_EQ(record->widget, bar->frame);
    EXPECT_TRUE(record->expand && record->fill);
    EXPECT_EQ(RUX_FRAME(bar->frame)->shadow_type, RUX_SHADOW_IN);
    EXPECT_EQ(RUX_FRAME(bar->frame)->label, nullptr);
    EXPECT_EQ(RUX_BIN(bar->frame)->child, bar->label);
    EXPECT_TRUE(RUX_WIDGET_VISIBLE(bar->frame) && RUX_WIDGET_VISIBLE(bar->label));
    EXPECT_EQ(RUX_MISC(bar->label)->xalign, 0.0f);
    EXPECT_EQ(RUX_MISC(bar->label)->yalign, 0.0f);
    EXPECT_EQ(shown(bar), "");
    discard(RUX_WIDGET(bar));
  });
}

TEST(Statusbar, ContextIdsPerDescriptionAndBar) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStatusbar *bar = RUX_STATUSBAR(rux_statusbar_new());
    RuxStatusbar *other = RUX_STATUSBAR(rux_statusbar_new());
    EXPECT_EQ(rux_statusbar_get_context_id(bar, "editor"), 1u);
    EXPECT_EQ(rux_statusbar_get_context_id(bar, "editor"), 1u);
    EXPECT_EQ(rux_statusbar_get_context_id(bar, "loader"), 2u);
    EXPECT_EQ(rux_statusbar_get_context_id(bar, ""), 3u);
    EXPECT_EQ(rux_statusbar_get_context_id(bar, "loader"), 2u);
    EXPECT_EQ(rux_statusbar_get_context_id(other, "loader"), 1u) << "each bar counts alone";
    auto *id = static_cast<ilvouint *>(
        rux_object_get_data(RUX_OBJECT(bar), "rux-status-bar-context:loader"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(*id, 2u);
    EXPECT_EQ(ilvo_slist_length(bar->keys), 3u);
    discard(RUX_WIDGET(bar));
    discard(RUX_WIDGET(other));
  });
}

TEST(Statusbar, OneStackShowsItsTop) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStatusbar *bar = watched_bar();
    ilvouint one = rux_statusbar_get_context_id(bar, "one");
    ilvouint two = rux_statusbar_get_context_id(bar, "two");
    using Log = std::vector<std::string>;

    EXPECT_EQ(rux_statusbar_push(bar, one, "first"), 1u);
    EXPECT_EQ(rux_statusbar_push(bar, two, "second"), 2u) << "ids run across contexts";
    EXPECT_EQ(journal, (Log{"pushed 1 first", "pushed 2 second"}));
    EXPECT_EQ(shown(bar), "second");

    // The pop takes the first text from under the second and announces
    // the top again.
    journal.clear();
    rux_statusbar_pop(bar, one);
    EXPECT_EQ(journal, (Log{"popped 2 second"}));
    EXPECT_EQ(shown(bar), "second");
    rux_statusbar_pop(bar, two);
    rux_statusbar_pop(bar, two);
    EXPECT_EQ(journal, (Log{"popped 2 second", "popped 0 (null)", "popped 0 (null)"}))
        << "an empty context still announces the top";
    EXPECT_EQ(shown(bar), "");

    // A pop takes only the topmost message of its context.
    rux_statusbar_push(bar, one, "older");
    rux_statusbar_push(bar, one, "newer");
    journal.clear();
    rux_statusbar_pop(bar, one);
    EXPECT_EQ(shown(bar), "older");
    EXPECT_EQ(journal, (Log{"popped 1 older"}));

    // Removing below the top changes nothing on screen and says nothing;
    // removing the top is a pop; a pair that matches nothing does nothing.
    ilvouint above = rux_statusbar_push(bar, two, "above");
    journal.clear();
    rux_statusbar_remove(bar, one, 3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(shown(bar), "above");
    EXPECT_EQ(ilvo_slist_length(bar->messages), 1u);
    rux_statusbar_remove(bar, one, above);
    rux_statusbar_remove(bar, two, 99);
    EXPECT_TRUE(journal.empty());
    rux_statusbar_remove(bar, two, above);
    EXPECT_EQ(journal, (Log{"popped 0 (null)"}));
    EXPECT_EQ(bar->messages, nullptr);

    // Messages still on the stack go with the bar.
    rux_statusbar_push(bar, one, "left behind");
    discard(RUX_WIDGET(bar));
  });
}

TEST(Statusbar, ChecksItsArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStatusbar *bar = watched_bar();
    RuxWidget *stranger = rux_hbox_new(FALSE, 0);
    ruxtest::LogCapture log;
    EXPECT_EQ(rux_statusbar_push(bar, 0, "text"), 0u);
    rux_statusbar_pop(bar, 0);
    rux_statusbar_remove(bar, 0, 1);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 3u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `context_id > 0' failed"))
        << log.dump();
    log.clear();
    rux_statusbar_remove(bar, 1, 0);
    EXPECT_EQ(rux_statusbar_push(bar, 1, nullptr), 0u);
    EXPECT_EQ(rux_statusbar_get_context_id(bar, nullptr), 0u);
    EXPECT_EQ(rux_statusbar_get_context_id(reinterpret_cast<RuxStatusbar *>(stranger), "x"), 0u);
    EXPECT_EQ(rux_statusbar_push(nullptr, 1, "x"), 0u);
    for (const char *expr : {"message_id > 0", "text != NULL", "context_description != NULL",
                             "RUX_IS_STATUSBAR (statusbar)", "statusbar != NULL"})
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, std::string("`") + expr + "'"))
          << expr << "\n" << log.dump();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(bar->messages, nullptr);
    EXPECT_EQ(bar->seq_message_id, 1u);
    discard(stranger);
    discard(RUX_WIDGET(bar));
  });
}

// A handler may pop the message it is told about; the text it and the
// default handler see stays valid.
void pop_at_once(RuxObject *object, ilvouint context_id, const ilvochar *, ilvopointer) {
  rux_statusbar_pop(RUX_STATUSBAR(object), context_id);
}

TEST(Statusbar, HandlersMayChangeTheStack) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxStatusbar *bar = watched_bar();
    ilvouint id = rux_statusbar_get_context_id(bar, "transient");
    rux_signal_connect(RUX_OBJECT(bar), "text_pushed", RUX_SIGNAL_FUNC(pop_at_once), nullptr);
    rux_statusbar_push(bar, id, "flash");
    EXPECT_EQ(journal, (std::vector<std::string>{"pushed 1 flash", "popped 0 (null)"}));
    EXPECT_EQ(bar->messages, nullptr);
    EXPECT_EQ(shown(bar), "flash") << "the push's own announcement comes last";

    // After the bar is destroyed its label is gone; pushing is harmless.
    rux_widget_ref(RUX_WIDGET(bar));
    rux_object_sink(RUX_OBJECT(bar));
    rux_widget_destroy(RUX_WIDGET(bar));
    EXPECT_EQ(bar->label, nullptr);
    rux_statusbar_push(bar, id, "late");
    rux_widget_unref(RUX_WIDGET(bar));
  });
}

}  // namespace
