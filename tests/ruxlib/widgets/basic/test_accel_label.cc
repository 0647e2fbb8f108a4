// The accelerator label: the text made of the accelerator widget's
// visible accelerators, the idle that rebuilds it, the room it asks for,
// and where the two texts are drawn.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "shown_widget.h"
#include "support/logcapture.h"

// Tests the accelerator label against an X server, from the text it builds to the pixels it draws.
// The usual path is a button with accelerators in a group, a label pointed at that button, and a
// rebuild of the text, either directly through refetch or by the queued idle. Each test runs
// inside in_child and starts the toolkit there before it creates a widget. Labels and buttons
// begin without an owner, so a test ends by discarding them or by leaving them to the window that
// holds them.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::request;

// The label comes back without an owner. The caller either passes it to discard or gives it to a
// container, as the drawing test does through Shown.
RuxAccelLabel *new_accel_label(const char *text) {
  return RUX_ACCEL_LABEL(rux_accel_label_new(text));
}
RuxWidget *widget_of(RuxAccelLabel *accel_label) { return RUX_WIDGET(accel_label); }

// One accelerator to add: an X keysym, the modifier mask and the accelerator flags. Without kShown
// in the flags the accelerator is still added to the widget but left out of the text.
struct Accel {
  ilvouint key;
  ilvouint mods;
  ilvouint flags;
};

constexpr ilvouint kShown = RUX_ACCEL_VISIBLE;

// The text for accelerators added in this order (the entry list is newest
// first).
std::string text_for(const std::vector<Accel> &accels) {
  RuxWidget *target = rux_button_new();
  RuxAccelGroup *group = rux_accel_group_new();
  for (const Accel &a : accels)
    rux_widget_add_accelerator(target, "clicked", group, a.key, NoxModifierType(a.mods),
                               RuxAccelFlags(a.flags));
  RuxAccelLabel *accel_label = new_accel_label("Quit");
  rux_accel_label_set_accel_widget(accel_label, target);
  // Rebuilds the text at once, so no main loop has to run before it is read.
  rux_accel_label_refetch(accel_label);
  // Copies the text, because the label that owns it is destroyed on the next line.
  std::string text = accel_label->accel_text;
  discard(widget_of(accel_label));
  discard(target);
  rux_accel_group_unref(group);
  return text;
}

TEST(AccelLabel, TextOfTheVisibleAccelerators) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      std::vector<Accel> accels;
      const char *text;
    };
    // The three leading spaces belong to the text and appear once something is visible.
    // Accelerators are listed newest first, so S added before Q reads "Ctl+Q / Shft+Ctl+S".
    // Modifiers come out as Shft, Ctl, Alt whatever their order in the mask. A hidden accelerator
    // leaves no separator behind: Y hidden and Z shown give just "   Z".
    const Case cases[] = {
        {{}, ""},
        {{{XK_q, NOX_CONTROL_MASK, kShown}}, "   Ctl+Q"},
        {{{XK_s, NOX_SHIFT_MASK | NOX_CONTROL_MASK, kShown}, {XK_q, NOX_CONTROL_MASK, kShown}},
         "   Ctl+Q / Shft+Ctl+S"},
        {{{XK_space, NOX_MOD1_MASK, kShown}}, "   Alt+Space"},
        {{{XK_backslash, 0, kShown}}, "   Backslash"},
        {{{XK_1, NOX_MOD1_MASK | NOX_SHIFT_MASK, kShown}}, "   Shft+Alt+1"},
        {{{XK_F1, NOX_SHIFT_MASK | NOX_CONTROL_MASK | NOX_MOD1_MASK, kShown}},
         "   Shft+Ctl+Alt+F1"},
        {{{XK_eacute, 0, kShown}}, "   \xe9"},
        {{{XK_x, NOX_CONTROL_MASK, 0}}, ""},
        {{{XK_x, NOX_CONTROL_MASK, kShown | RUX_ACCEL_SIGNAL_VISIBLE}}, "   <:clicked:>Ctl+X"},
        {{{XK_y, 0, 0}, {XK_z, 0, kShown}}, "   Z"},
    };
    for (const Case &c : cases) EXPECT_EQ(text_for(c.accels), c.text) << c.text;

    // Without Latin-1 shown directly, such keys go by their names.
    auto *klass = RUX_ACCEL_LABEL_CLASS(rux_type_class(RUX_TYPE_ACCEL_LABEL));
    // The switch sits in the class record and so applies to all accelerator labels, which is why
    // it is put back below. The text is made during refetch, so changing it before text_for is
    // early enough.
    klass->latin1_direct = FALSE;
    EXPECT_EQ(text_for({{XK_eacute, NOX_CONTROL_MASK, kShown}}), "   Ctl+eacute");
    EXPECT_EQ(text_for({{XK_a, 0, kShown}}), "   A");
    klass->latin1_direct = TRUE;
  });
}

TEST(AccelLabel, WithoutAWidgetTheTextIsEmptyAndTakesNoRoom) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxAccelLabel *accel_label = new_accel_label("Open");
    // The text is an empty string and not null while no widget is set, so it can be read without a
    // check.
    ASSERT_NE(accel_label->accel_text, nullptr);
    EXPECT_STREQ(accel_label->accel_text, "");
    RuxRequisition size = request(widget_of(accel_label));
    // Zero and not 3: the extra 3 that a label with accelerators adds to its text width is left
    // out when the text is empty.
    EXPECT_EQ(rux_accel_label_get_accel_width(accel_label), 0u);
    EXPECT_EQ(size.width, nox_string_width(widget_of(accel_label)->style->font, "Open"));
    discard(widget_of(accel_label));
  });
}

// Changes of the widget's accelerators queue one rebuild, which runs from
// the main loop; the accelerator text adds nothing to the label's request.
TEST(AccelLabel, AcceleratorChangesQueueOneRebuild) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *target = rux_button_new();
    RuxAccelGroup *group = rux_accel_group_new();
    RuxAccelLabel *accel_label = new_accel_label("Save");
    rux_accel_label_set_accel_widget(accel_label, target);
    // refetch_idle holds the id of the queued rebuild, or 0 when none is waiting.
    EXPECT_EQ(accel_label->refetch_idle, 0u) << "setting the widget rebuilds nothing";
    RuxRequisition plain = request(widget_of(accel_label));

    rux_widget_add_accelerator(target, "clicked", group, XK_s, NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    ilvouint pending = accel_label->refetch_idle;
    EXPECT_NE(pending, 0u);
    rux_widget_add_accelerator(target, "clicked", group, XK_w, NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    rux_widget_remove_accelerator(target, group, XK_w, NOX_CONTROL_MASK);
    // The same id after one more addition and a removal shows that the later changes joined the
    // waiting rebuild instead of queuing others.
    EXPECT_EQ(accel_label->refetch_idle, pending);
    rux_accel_label_set_accel_widget(accel_label, target);
    EXPECT_EQ(accel_label->refetch_idle, pending) << "the same widget again changes nothing";
    // Until the main loop runs, the label keeps its old text.
    EXPECT_STREQ(accel_label->accel_text, "");

    windowtest::run_idles();
    EXPECT_EQ(accel_label->refetch_idle, 0u);
    EXPECT_STREQ(accel_label->accel_text, "   Ctl+S");
    RuxRequisition size = request(widget_of(accel_label));
    // The label's own request ignores the accelerators. A parent that wants room for them has to
    // ask for the accelerator width and add it.
    EXPECT_EQ(size.width, plain.width);
    int text_width = nox_string_width(widget_of(accel_label)->style->font, "   Ctl+S");
    EXPECT_EQ(accel_label->accel_text_width, text_width);
    // The answer is the text width plus 3, so a text of 40 pixels gives 43.
    EXPECT_EQ(rux_accel_label_get_accel_width(accel_label), ilvouint(text_width) + 3);

    // Another widget: the old one's changes and the pending rebuild go.
    RuxWidget *other = rux_button_new();
    rux_widget_add_accelerator(target, "clicked", group, XK_o, NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    EXPECT_NE(accel_label->refetch_idle, 0u);
    // Sets the widget through the named argument rather than the setter, and has to cancel the
    // waiting rebuild just the same.
    rux_widget_set(widget_of(accel_label), "accel_widget", other, NULL);
    EXPECT_EQ(accel_label->refetch_idle, 0u);
    rux_widget_add_accelerator(target, "clicked", group, XK_p, NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    // A change to the former widget no longer reaches the label, or a rebuild would be waiting
    // here.
    EXPECT_EQ(accel_label->refetch_idle, 0u);
    RuxArg arg = {};
    arg.name = const_cast<ilvochar *>("accel_widget");
    rux_widget_get(widget_of(accel_label), &arg);
    EXPECT_EQ(RUX_VALUE_OBJECT(arg), RUX_OBJECT(other));

    // Destroying the label with a rebuild pending leaves nothing behind
    // that runs later, and lets the widget go.
    rux_widget_add_accelerator(other, "clicked", group, XK_q, NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    EXPECT_NE(accel_label->refetch_idle, 0u);
    // Taken while the label still refers to the button, so the count includes the label's
    // reference. It must be exactly one lower once the label is gone.
    ilvouint32 held = RUX_OBJECT(other)->ref_count;
    discard(widget_of(accel_label));
    // Gives a rebuild that survived the label the chance to run now, where it would touch a
    // destroyed widget.
    windowtest::run_idles();
    EXPECT_EQ(RUX_OBJECT(other)->ref_count, held - 1);
    discard(other);
    discard(target);
    rux_accel_group_unref(group);
  });
}

// Pixels: the accelerator text sits at the right end of the allocation,
// and an allocation without room for both texts shows the label alone.
TEST(AccelLabel, DrawsTheAcceleratorsAtTheRightWhenThereIsRoom) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *target = rux_button_new();
    RuxAccelGroup *group = rux_accel_group_new();
    rux_widget_add_accelerator(target, "clicked", group, XK_q, NOX_CONTROL_MASK,
                               RUX_ACCEL_VISIBLE);
    struct Case {
      const char *name;
      // The window is label + accelerators + extra wide. With 30 and 43 pixels, an extra of 0
      // gives 73, the least that shows both, and -1 gives 72, where the accelerators are dropped.
      int extra;  // width beyond label and accelerators
      bool insensitive;
      bool shown;
    };
    const Case cases[] = {{"room", 10, false, true},
                          {"exact room", 0, false, true},
                          {"insensitive", 10, true, true},
                          {"one pixel short", -1, false, false}};
    for (const Case &c : cases) {
      RuxAccelLabel *accel_label = new_accel_label("Quit");
      RuxWidget *widget = widget_of(accel_label);
      // Pushes the label text to the left edge, so that the gap between the two texts can be
      // checked for stray ink.
      rux_misc_set_alignment(RUX_MISC(accel_label), 0.0f, 0.5f);
      rux_accel_label_set_accel_widget(accel_label, target);
      // The text must exist before the sizes are read, since the forced width is computed from
      // them.
      rux_accel_label_refetch(accel_label);
      RuxRequisition label_size = request(widget);
      int accel_width = int(rux_accel_label_get_accel_width(accel_label));
      int width = label_size.width + accel_width + c.extra;
      // The window takes the label over and destroys it at the end of the turn, so the label is
      // not discarded here. The button stays outside and serves all cases.
      showntest::Shown shown(widget, width, label_size.height);
      if (c.insensitive) rux_widget_set_sensitive(widget, FALSE);
      showntest::Pixels pixels = shown.redraw();
      // Where the accelerator text starts, and its first glyph after the
      // three spaces.
      int accel_x = width - accel_width;
      // Skips the blank lead of the text. With a width of 83 and 43 for the accelerators, they
      // start at 40, and the first ink can be expected after three more spaces.
      int glyph_x = accel_x + nox_string_width(widget->style->font, "   ");
      // Counts pixels that differ from the background between the first glyph and the right edge.
      // Any at all means the accelerators were drawn.
      int ink = pixels.count_other(shown.background(), glyph_x, 0, width, pixels.height);
      EXPECT_EQ(ink > 0, c.shown) << c.name;
      EXPECT_GT(pixels.count_other(shown.background(), 0, 0, label_size.width, pixels.height), 0)
          << c.name << ": the label text is drawn";
      // An insensitive text has a white shadow and a sensitive one has none. This works as long as
      // the theme's background and text are not white themselves.
      int white = 0;
      for (int y = 0; y < pixels.height; y++)
        for (int x = glyph_x; x < width; x++)
          white += pixels.at(x, y) == widget->style->white.pixel;
      EXPECT_EQ(white > 0, c.insensitive) << c.name << ": the engraved shadow";
      // The label text sits left of the room kept for the accelerators.
      EXPECT_EQ(pixels.count_other(shown.background(), label_size.width + 1, 0, glyph_x,
                                   pixels.height),
                0)
          << c.name;
    }
    discard(target);
    rux_accel_group_unref(group);
  });
}

TEST(AccelLabel, PublicFunctionsCheckTheirArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxAccelLabel *accel_label = new_accel_label("x");
    // An adjustment is an object but no widget, which makes it a wrong argument with a readable
    // type. The reinterpret_cast below passes it on without going through a checked cast.
    RuxAdjustment *adjustment = RUX_ADJUSTMENT(rux_adjustment_new(0, 0, 1, 1, 1, 1));
    RuxWidget *label = rux_label_new("plain");
    ruxtest::LogCapture log;
    EXPECT_EQ(rux_accel_label_new(nullptr), nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `string != NULL' failed"));
    EXPECT_EQ(rux_accel_label_get_accel_width(reinterpret_cast<RuxAccelLabel *>(label)), 0u);
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_ACCEL_LABEL (accel_label)' failed"));
    rux_accel_label_set_accel_widget(accel_label, reinterpret_cast<RuxWidget *>(adjustment));
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_WIDGET (accel_widget)' failed"));
    // The refused call has not stored the pointer.
    EXPECT_EQ(accel_label->accel_widget, nullptr);
    EXPECT_FALSE(rux_accel_label_refetch(nullptr));
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `accel_label != NULL' failed"));
    // Four bad calls, one complaint each: a check that failed twice or let a call run on into
    // another would change the count. The teardown comes after it.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 4u) << log.dump();
    discard(label);
    // The adjustment is no widget, so discard does not fit. Sinking it drops the floating
    // reference it was created with.
    rux_object_sink(RUX_OBJECT(adjustment));
    discard(widget_of(accel_label));
  });
}

}  // namespace
