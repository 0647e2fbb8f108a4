// The misc, item and invisible bases: misc alignment and padding with
// clamping, the requisition correction and resize queueing, and the style
// record a misc with its own colour map draws with; the item
// signals and where its crossing events go; the invisible's off-screen
// window as the X server sees it and its unrealize without a style.
#include <gtest/gtest.h>

#include <cstdio>

#include "noxlib/noxinternal.h"
#include "support/logcapture.h"
#include "test_widget_show_widgets.h"

// Creates widgets of three base types, puts them in a box where a parent is needed, and checks
// their fields, their signals and the windows they get. The abstract bases are reached through
// subclasses registered on first use, after the toolkit has started. Signal handlers append to the
// global journal, which a case compares and clears between steps. For the invisible widget the
// test also runs xwininfo, so that the result comes from the X server and not from the library's
// own records.
RUX_TEST_X_SERVER();

namespace {

using namespace showtest;

// The bases are abstract; these subclasses add nothing.
RuxType subclass(RuxType parent, const char *name, ilvouint object_size, ilvouint class_size) {
  // The sizes passed in are those of the base's own structures, and the zeroed rest leaves the
  // subclass without init functions.
  RuxTypeInfo info = {};
  info.type_name = const_cast<ilvochar *>(name);
  info.object_size = object_size;
  info.class_size = class_size;
  return rux_type_unique(parent, &info);
}
RuxType test_misc_type() {
  // The static registers the type once, however often a test asks for it.
  static RuxType type = subclass(RUX_TYPE_MISC, "TestMisc", sizeof(RuxMisc), sizeof(RuxMiscClass));
  return type;
}
RuxType test_item_type() {
  static RuxType type = subclass(RUX_TYPE_ITEM, "TestItem", sizeof(RuxItem), sizeof(RuxItemClass));
  return type;
}

std::string command_output(const std::string &command) {
  std::string text;
  std::FILE *out = popen(command.c_str(), "r");
  // A command that cannot be started yields an empty string, so a later search for expected text
  // fails instead of crashing. Only standard output is collected.
  if (!out) return text;
  char line[512];
  while (std::fgets(line, sizeof line, out)) text += line;
  pclose(out);
  return text;
}

TEST(Misc, AlignmentIsClampedAndStoredOnlyWhenItChanges) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxMisc *misc = RUX_MISC(rux_widget_new(test_misc_type(), NULL));
    EXPECT_FLOAT_EQ(misc->xalign, 0.5f);
    EXPECT_FLOAT_EQ(misc->yalign, 0.5f);
    struct Case {
      float x, y, want_x, want_y;
    } cases[] = {{-0.5f, 2.0f, 0.0f, 1.0f}, {0.25f, 0.75f, 0.25f, 0.75f}, {1.5f, -3.0f, 1.0f, 0.0f}};
    // Values outside 0 to 1 move to the nearer end: (-0.5, 2.0) is stored as (0, 1), and (1.5,
    // -3.0) as (1, 0).
    for (const Case &c : cases) {
      rux_misc_set_alignment(misc, c.x, c.y);
      EXPECT_FLOAT_EQ(misc->xalign, c.want_x) << c.x;
      EXPECT_FLOAT_EQ(misc->yalign, c.want_y) << c.y;
    }
    // The arguments go through the setters and keep the other value.
    rux_widget_set(RUX_WIDGET(misc), "xalign", 3.0, "ypad", -4, NULL);
    EXPECT_FLOAT_EQ(misc->xalign, 1.0f);
    EXPECT_FLOAT_EQ(misc->yalign, 0.0f);
    EXPECT_EQ(misc->ypad, 0);
    rux_widget_set(RUX_WIDGET(misc), "yalign", 0.5, "xpad", 7, NULL);
    RuxArg args[2] = {};
    args[0].name = const_cast<ilvochar *>("RuxMisc::yalign");
    args[1].name = const_cast<ilvochar *>("RuxMisc::xpad");
    rux_widget_getv(RUX_WIDGET(misc), 2, args);
    EXPECT_FLOAT_EQ(RUX_VALUE_FLOAT(args[0]), 0.5f);
    EXPECT_EQ(RUX_VALUE_INT(args[1]), 7);

    ruxtest::LogCapture log;
    RuxWidget *stranger = rux_invisible_new();
    rux_misc_set_alignment(nullptr, 0, 0);
    // The plain cast skips RUX_MISC, so it is the setter's own type check that has to notice the
    // wrong widget.
    rux_misc_set_padding(reinterpret_cast<RuxMisc *>(stranger), 1, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "misc != NULL")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_IS_MISC (misc)")) << log.dump();
    rux_widget_unref(stranger);
    discard(RUX_WIDGET(misc));
  });
}

TEST(Misc, PaddingCorrectsTheRequisitionAndQueuesAResizeOnlyWhenDrawable) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
    // With this mode a queued resize is listed in the box's resize_widgets, where the queued
    // helper can see it.
    rux_container_set_resize_mode(RUX_CONTAINER(top), RUX_RESIZE_QUEUE);
    RuxWidget *widget = rux_widget_new(test_misc_type(), NULL);
    RUX_WIDGET_SET_FLAGS(widget, RUX_NO_WINDOW);
    place(widget, 10, 10, 40, 20);
    rux_container_add(RUX_CONTAINER(top), widget);
    RuxMisc *misc = RUX_MISC(widget);
    auto queued = [&] { return RUX_CONTAINER(top)->resize_widgets != nullptr; };
    auto settle = [&] { rux_container_clear_resize_widgets(RUX_CONTAINER(top)); };

    // Sets known old padding first, because the setter adjusts the requisition by the difference
    // and does not compute it anew.
    rux_misc_set_padding(misc, 2, 3);
    widget->requisition = {40, 20};
    // Padding counts on both sides: xpad goes from 2 to 5, so the width grows by 2 * 3 from 40 to
    // 46, while the unchanged ypad leaves the height at 20.
    rux_misc_set_padding(misc, 5, 3);
    EXPECT_EQ(widget->requisition.width, 46);
    EXPECT_EQ(widget->requisition.height, 20);
    EXPECT_FALSE(queued());  // not mapped

    rux_widget_show(widget);
    rux_widget_show(top);
    rux_widget_map(top);
    ASSERT_TRUE(RUX_WIDGET_DRAWABLE(widget));
    // The windowless misc draws into the parent's window.
    EXPECT_EQ(widget->window, top->window);
    // Showing and mapping may have queued resizes of their own. They are run and cleared, so that
    // what follows is due to the padding calls.
    run_idles();
    settle();
    rux_misc_set_padding(misc, 5, 3);
    EXPECT_FALSE(queued());
    // The -1 is clamped to 0 before the difference is taken: the width becomes 46 - 2 * 5 = 36 and
    // the height 20 + 2 * 1 = 22. Using -1 itself would give 34.
    rux_misc_set_padding(misc, -1, 4);
    EXPECT_EQ(misc->xpad, 0);
    EXPECT_EQ(misc->ypad, 4);
    EXPECT_EQ(widget->requisition.width, 36);
    EXPECT_EQ(widget->requisition.height, 22);
    EXPECT_TRUE(queued());
    discard(top);
  });
}

TEST(Misc, AWindowWithItsOwnColormapTakesTheStyleRecordMadeForIt) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    NoxColormap *colormap = nox_colormap_new(nox_visual_get_system(), FALSE);
    RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
    rux_widget_show(top);
    rux_widget_map(top);
    RuxStyle *shared = top->style;
    // Taken after the box is mapped and before any misc exists, as the baseline for the comparison
    // at the end.
    ilvoint32 shared_refs = shared->ref_count;
    // Each misc draws on a window with the other colour map, so the style
    // makes a record for it; the misc gives its reference on the shared
    // record up for one on that record.
    for (int round = 0; round < 2; round++) {
      RuxWidget *widget = rux_widget_new(test_misc_type(), NULL);
      // Has to come before the widget is shown, because showing it in a mapped box realizes it and
      // the window takes its colour map then.
      rux_widget_set_colormap(widget, colormap);
      place(widget, 10, 10, 40, 20);
      rux_container_add(RUX_CONTAINER(top), widget);
      rux_widget_show(widget);
      ASSERT_TRUE(RUX_WIDGET_REALIZED(widget));
      EXPECT_NE(widget->style, shared);
      EXPECT_EQ(widget->style->colormap, colormap);
      rux_widget_destroy(widget);
    }
    EXPECT_EQ(top->style, shared);
    // The count must return to the baseline after both rounds, so a misc may neither keep its
    // reference on the shared record nor drop it twice.
    EXPECT_EQ(shared->ref_count, shared_refs);
    discard(top);
    nox_colormap_unref(colormap);
  });
}

std::vector<std::string> journal;

void note(RuxWidget *, ilvopointer data) { journal.push_back(static_cast<const char *>(data)); }

// Answers TRUE so that the test can see the parent's result travel back to whoever emitted the
// event on the item.
ilvoint parent_answers(RuxWidget *, NoxEventCrossing *event, ilvopointer) {
  journal.push_back(event->type == NOX_ENTER_NOTIFY ? "parent:enter" : "parent:leave");
  return TRUE;
}

TEST(Item, EmitsItsSignalsAndActivatingToggles) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *item = rux_widget_new(test_item_type(), NULL);
    EXPECT_FALSE(RUX_WIDGET_NO_WINDOW(item));
    for (const char *name : {"select", "deselect", "toggle"})
      rux_signal_connect(RUX_OBJECT(item), name, RUX_SIGNAL_FUNC(note), const_cast<char *>(name));
    rux_item_select(RUX_ITEM(item));
    rux_item_deselect(RUX_ITEM(item));
    rux_item_toggle(RUX_ITEM(item));
    EXPECT_EQ(journal, (std::vector<std::string>{"select", "deselect", "toggle"}));
    journal.clear();
    RuxWidgetClass *klass = RUX_WIDGET_CLASS(RUX_OBJECT(item)->klass);
    // Emits the signal the class names for activation, and the journal shows that this is the
    // toggle signal.
    rux_signal_emit(RUX_OBJECT(item), klass->activate_signal);
    EXPECT_EQ(journal, (std::vector<std::string>{"toggle"}));

    ruxtest::LogCapture log;
    RuxWidget *stranger = rux_invisible_new();
    rux_item_select(nullptr);
    rux_item_toggle(reinterpret_cast<RuxItem *>(stranger));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "item != NULL")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "RUX_IS_ITEM (item)")) << log.dump();
    rux_widget_unref(stranger);
    discard(item);
  });
}

TEST(Item, HasItsOwnWindowAndHandsCrossingsToItsParent) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *top = new_box(nullptr, 0, 0, 200, 200);
    RuxWidget *item = rux_widget_new(test_item_type(), NULL);
    place(item, 5, 5, 50, 20);
    rux_container_add(RUX_CONTAINER(top), item);
    // A child without a window of its own, used to see whether mapping and unmapping the item
    // reach its child.
    RuxWidget *label = new_windowless(item, 0, 0, 10, 10);
    rux_widget_show_all(top);
    rux_widget_map(top);
    ASSERT_TRUE(RUX_WIDGET_REALIZED(item));
    EXPECT_NE(item->window, top->window);
    EXPECT_EQ(nox_window_get_parent(item->window), top->window);
    EXPECT_TRUE(nox_window_is_visible(item->window));
    EXPECT_TRUE(RUX_WIDGET_MAPPED(label));

    // Unmapping hides the window and leaves the child mapped inside it.
    rux_widget_unmap(item);
    // Hiding the item's window hides what is drawn in it, so the child's mapped flag can stay set.
    EXPECT_FALSE(nox_window_is_visible(item->window));
    EXPECT_TRUE(RUX_WIDGET_MAPPED(label));

    rux_signal_connect(RUX_OBJECT(top), "enter_notify_event", RUX_SIGNAL_FUNC(parent_answers),
                       nullptr);
    NoxEventCrossing event{};
    event.type = NOX_ENTER_NOTIFY;
    event.window = item->window;
    // Starts as FALSE, so the TRUE checked below must have come from the parent's handler.
    ilvoint answer = FALSE;
    rux_signal_emit_by_name(RUX_OBJECT(item), "enter_notify_event", &event, &answer);
    EXPECT_TRUE(answer);
    EXPECT_EQ(journal, (std::vector<std::string>{"parent:enter"}));
    discard(top);
  });
}

TEST(Invisible, RealizesAnUnmanagedInputOnlyWindowOffScreenWithoutAStyle) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *invisible = rux_invisible_new();
    // The widget is not floating, so its creator owns a reference and has to give it up at the end
    // with an unref after the destroy.
    EXPECT_FALSE(RUX_OBJECT_FLOATING(invisible));
    EXPECT_FALSE(RUX_WIDGET_NO_WINDOW(invisible));
    // Compared after realizing and again after unrealizing, since a detach without a matching
    // attach would lower it.
    ilvoint attach_count = invisible->style->attach_count;

    ruxtest::LogCapture log;
    rux_widget_show(invisible);
    ASSERT_TRUE(RUX_WIDGET_REALIZED(invisible));
    EXPECT_TRUE(RUX_WIDGET_MAPPED(invisible));
    EXPECT_EQ(invisible->style->attach_count, attach_count);
    // Read while the window exists, because the pointer is null after the unrealize and the id is
    // needed once more.
    ilvouint32 xid = nox_window_private(invisible->window)->xwindow;
    char id[32];
    std::snprintf(id, sizeof id, "0x%x", xid);
    std::string info = command_output(std::string("xwininfo -id ") + id);
    EXPECT_NE(info.find("Absolute upper-left X:  -100"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  -100"), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 10"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 10"), std::string::npos) << info;
    EXPECT_NE(info.find("Class: InputOnly"), std::string::npos) << info;
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;

    RuxAllocation allocation = {1, 2, 3, 4};
    rux_widget_size_allocate(invisible, &allocation);
    EXPECT_EQ(invisible->allocation.width, 3);

    // Unrealizing detaches no style: the realize attached none.
    rux_widget_unrealize(invisible);
    EXPECT_FALSE(RUX_WIDGET_REALIZED(invisible));
    EXPECT_EQ(invisible->window, nullptr);
    EXPECT_EQ(invisible->style->attach_count, attach_count);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 0) << log.dump();
    // Sends the buffered destroy request on its way before xwininfo, a separate client, asks for
    // the window.
    nox_flush();
    // With the window gone xwininfo has nothing to describe, and its complaint on standard error
    // is discarded, so the class must be missing from the output.
    EXPECT_EQ(command_output(std::string("xwininfo -id ") + id + " 2>/dev/null").find("InputOnly"),
              std::string::npos);

    rux_widget_destroy(invisible);
    rux_widget_unref(invisible);
  });
}

}  // namespace
