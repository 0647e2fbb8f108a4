// Frames and aspect frames: the label's room, the request and the child's
// place with and without a label, the label set into the drawn border and
// cleared when it goes, the ratio and alignment of the aspect frame's
// child and the border around it, clamping, arguments and the checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_widgets.h"
#include "shown_widget.h"
#include "support/logcapture.h"

// Checks the sizes, drawing and arguments of frames and aspect frames. Expected sizes are worked
// out from the label's measured room and a bevel of 2 pixels, then compared with what a request
// and a hand-made allocation leave in the widgets. The drawing test shows a frame and counts
// pixels that differ from the background, while the tests of setters look at whether a resize is
// pending. That flag has to be read before the idles run, because they carry the resize out.
RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::fixed_leaf;
using basictest::request;

const char *const TITLE = "Frame title";

// The room a label takes in the default style's font.
struct LabelRoom {
  int width, height;
};

// Repeats the frame's measuring on its own: the text's width plus 7, and the font's ascent and
// descent plus 1. If the frame's padding changes, these two numbers must follow, as the expected
// sizes in the tests below are built on them.
LabelRoom room_of(const char *text) {
  NoxFont *font = rux_widget_get_default_style()->font;
  return {nox_string_measure(font, text) + 7, font->ascent + font->descent + 1};
}

TEST(Frame, RequestsAndPlacesItsChild) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    // The table below has the bevel of 2 written into its numbers, and its labelled case with a
    // child 30 wide expects the label to be the wider of the two. A style or font that breaks this
    // stops the test here instead of failing case by case.
    ASSERT_EQ(rux_widget_get_default_style()->klass->xthickness, 2);
    ASSERT_EQ(rux_widget_get_default_style()->klass->ythickness, 2);
    const LabelRoom label = room_of(TITLE);
    ASSERT_GT(label.height, 2);
    ASSERT_GT(label.width, 40);
    struct Case {
      const char *name;
      bool labelled;
      int border;
      int child_width, child_height;  // 0 x 0: no child; negative: hidden
      RuxAllocation area;
      RuxRequisition wanted;
      RuxAllocation child;
    };
    const int lw = label.width, lh = label.height;
    // The request is the child plus bevels and border on both sides: 30 + 2 * 2 = 34 and 20 + 2 *
    // 2 = 24 in the first case. A label takes the place of the top bevel, so it adds lh - 2 to the
    // height, and the child starts lh below the border instead of 2. The width follows the wider
    // of label and child: 300 + 4 + 2 * 2 = 308 in the third case. With a border of 3, the edges
    // need 10 pixels of an area of 6, and the child gets 1 x 1.
    const std::vector<Case> cases = {
        {"bevels only", false, 0, 30, 20, {5, 7, 100, 50}, {34, 24}, {7, 9, 96, 46}},
        {"the label's height above the child", true, 0, 30, 20, {5, 7, 200, 80},
         {ilvoint16(4 + lw), ilvoint16(4 + lh - 2 + 20)},
         {7, ilvoint16(7 + lh), 196, ilvouint16(80 - lh - 2)}},
        {"a wider child than the label", true, 2, 300, 20, {0, 0, 400, 80},
         {308, ilvoint16(8 + lh - 2 + 20)}, {4, ilvoint16(2 + lh), 392, ilvouint16(80 - lh - 6)}},
        {"a hidden child leaves the label's room", true, 1, -30, -20, {0, 0, 90, 40},
         {ilvoint16(6 + lw), ilvoint16(6 + lh - 2)}, {-1, -1, 1, 1}},
        {"smaller than the borders: the child gets a pixel", false, 3, 30, 20, {0, 0, 6, 6},
         {40, 30}, {5, 5, 1, 1}},
        {"no child", false, 1, 0, 0, {0, 0, 10, 10}, {6, 6}, {-1, -1, 1, 1}},
    };
    for (const Case &c : cases) {
      RuxWidget *frame = rux_frame_new(c.labelled ? TITLE : nullptr);
      EXPECT_EQ(RUX_FRAME(frame)->label_width, c.labelled ? lw : 0) << c.name;
      EXPECT_EQ(RUX_FRAME(frame)->label_height, c.labelled ? lh : 0) << c.name;
      rux_container_set_border_width(RUX_CONTAINER(frame), ilvouint(c.border));
      RuxWidget *child = nullptr;
      // The sign only marks a hidden child; its size is the absolute value, so a hidden child that
      // was counted by mistake would show up in the request.
      if (c.child_width != 0) {
        child = fixed_leaf(std::abs(c.child_width), std::abs(c.child_height));
        if (c.child_width < 0) rux_widget_hide(child);
        rux_container_add(RUX_CONTAINER(frame), child);
        // A marker no case hands out as a real place. A hidden child must still have it after the
        // allocation, which shows that it was passed over.
        child->allocation = {-1, -1, 1, 1};
      }
      RuxRequisition size = request(frame);
      EXPECT_EQ(size.width, c.wanted.width) << c.name;
      EXPECT_EQ(size.height, c.wanted.height) << c.name;
      RuxAllocation area = c.area;
      rux_widget_size_allocate(frame, &area);
      if (child) {
        const RuxAllocation &a = child->allocation;
        EXPECT_EQ(a.x, c.child.x) << c.name;
        EXPECT_EQ(a.y, c.child.y) << c.name;
        EXPECT_EQ(a.width, c.child.width) << c.name;
        EXPECT_EQ(a.height, c.child.height) << c.name;
      }
      discard(frame);
    }
  });
}

TEST(Frame, LabelAlignShadowAndArguments) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_frame_new(nullptr);
    RuxFrame *frame = RUX_FRAME(widget);
    EXPECT_EQ(frame->shadow_type, RUX_SHADOW_ETCHED_IN);
    EXPECT_EQ(frame->label_xalign, 0.0f);
    EXPECT_EQ(frame->label_yalign, 0.5f);
    // Both values are held within 0 and 1, so -3 becomes 0 and 7 becomes 1.
    rux_frame_set_label_align(frame, -3.0f, 7.0f);
    EXPECT_EQ(frame->label_xalign, 0.0f);
    EXPECT_EQ(frame->label_yalign, 1.0f);

    // The name and value pairs end with NULL. The alignment is passed as a double and stored as a
    // float; 0.25 is exact in both, so the comparison below can be exact.
    rux_object_set(RUX_OBJECT(widget), "RuxFrame::label", "Args", "RuxFrame::label_xalign",
                   0.25, "RuxFrame::shadow", RUX_SHADOW_OUT, NULL);
    EXPECT_STREQ(frame->label, "Args");
    EXPECT_EQ(frame->label_width, room_of("Args").width);
    EXPECT_EQ(frame->label_xalign, 0.25f);
    EXPECT_EQ(frame->label_yalign, 1.0f) << "the other alignment is kept";
    EXPECT_EQ(frame->shadow_type, RUX_SHADOW_OUT);
    // Only the names are filled in; the call stores the values. The casts are needed because the
    // name field is not const, although these are literals.
    RuxArg args[3] = {};
    args[0].name = const_cast<ilvochar *>("RuxFrame::label");
    args[1].name = const_cast<ilvochar *>("RuxFrame::label_yalign");
    args[2].name = const_cast<ilvochar *>("RuxFrame::shadow");
    rux_object_getv(RUX_OBJECT(widget), 3, args);
    ASSERT_NE(RUX_VALUE_STRING(args[0]), nullptr);
    EXPECT_STREQ(RUX_VALUE_STRING(args[0]), "Args");
    EXPECT_NE(RUX_VALUE_STRING(args[0]), frame->label) << "a copy for the caller";
    ilvo_free(RUX_VALUE_STRING(args[0]));
    EXPECT_EQ(RUX_VALUE_FLOAT(args[1]), 1.0f);
    EXPECT_EQ(RUX_VALUE_ENUM(args[2]), RUX_SHADOW_OUT);

    rux_frame_set_label(frame, nullptr);
    EXPECT_EQ(frame->label, nullptr);
    EXPECT_EQ(frame->label_width, 0);
    EXPECT_EQ(frame->label_height, 0);

    RuxWidget *stranger = rux_hbox_new(FALSE, 0);
    // The capture has to be in place before the three refused calls: a null frame, a box that is
    // no frame, and a plain frame handed over as an aspect frame.
    ruxtest::LogCapture log;
    rux_frame_set_label(nullptr, "x");
    rux_frame_set_shadow_type(reinterpret_cast<RuxFrame *>(stranger), RUX_SHADOW_IN);
    rux_aspect_frame_set(reinterpret_cast<RuxAspectFrame *>(widget), 0, 0, 1, 0);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`frame != NULL'")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`RUX_IS_FRAME (frame)'")) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "`RUX_IS_ASPECT_FRAME (aspect_frame)'"))
        << log.dump();
    discard(stranger);
    discard(widget);
  });
}

// Rows of the window that hold pixels other than the background within
// the columns.
std::vector<int> inked_rows(const showntest::Pixels &pixels, unsigned long background, int x0,
                            int x1) {
  std::vector<int> rows;
  for (int y = 0; y < pixels.height; y++)
    if (pixels.count_other(background, x0, y, x1, y + 1) > 0) rows.push_back(y);
  return rows;
}

// Reads the window back once the idles have drawn what they queued.
showntest::Pixels settled_pixels(RuxWidget *window) {
  windowtest::run_idles();
  nox_flush();
  windowtest::run_idles();
  return showntest::read_pixels(window);
}

TEST(Frame, DrawsTheLabelIntoTheBorderAndClearsItAway) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_frame_new(TITLE);
    RuxFrame *frame = RUX_FRAME(widget);
    showntest::Shown shown(widget, 200, 60);
    // Copies, because clearing the label sets the frame's own fields to 0, while the regions
    // checked afterwards still need the old size.
    const int lh = frame->label_height, lw = frame->label_width;
    showntest::Pixels pixels = shown.redraw();
    const unsigned long bg = shown.background();
    // Left of the label the top bevel sits halfway down the label's room.
    std::vector<int> edge = inked_rows(pixels, bg, 0, 2);
    ASSERT_FALSE(edge.empty());
    // The bevel is 2 thick and centred in the label's height, rounded down: with a label height of
    // 15 it starts at row 6.
    EXPECT_EQ(edge.front(), (lh - 2) / 2);
    // The text lies in the label's room, right of the gap's start.
    EXPECT_GT(pixels.count_other(bg, 5, 0, 2 + lw, lh), 10);
    EXPECT_EQ(pixels.count_other(bg, 2 + lw + 4, 0, 190, (lh - 2) / 2), 0)
        << "nothing above the bevel right of the label";

    // Same text: nothing to do.  New text: a resize is queued.
    ilvochar *kept = frame->label;
    rux_frame_set_label(frame, TITLE);
    EXPECT_EQ(frame->label, kept);
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(shown.window));

    // Taking the label away redraws the frame without it.
    rux_frame_set_label(frame, nullptr);
    // Read before settled_pixels(), which runs the idles and with them the queued resize.
    EXPECT_TRUE(RUX_CONTAINER_RESIZE_PENDING(shown.window));
    pixels = settled_pixels(shown.window);
    // Starts at row 3 because the top bevel now takes rows 0 and 1, which would otherwise be
    // counted as leftover text.
    EXPECT_EQ(pixels.count_other(bg, 5, 3, 2 + lw, lh), 0) << "the old text is gone";
    edge = inked_rows(pixels, bg, 0, 2);
    ASSERT_FALSE(edge.empty());
    EXPECT_EQ(edge.front(), 0) << "the bevel moved to the top";
    // There is no label left to clear, so this call must not queue another resize.
    rux_frame_set_label(frame, nullptr);
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(shown.window));
  });
}

TEST(AspectFrame, KeepsTheRatioAndFramesTheChild) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    const int lh = room_of(TITLE).height;
    struct Case {
      const char *name;
      const char *label;
      float xalign, yalign, ratio;
      bool obey_child;
      int border;
      int child_width, child_height;  // negative: hidden
      RuxAllocation area, child, centre;
    };
    // The child gets the largest box of the wanted ratio that fits, and the alignment shares out
    // the rest. In the first case 196 x 96 is free, so a square is 96 wide and starts at 2 + (196
    // - 96) / 2 = 52. In the third the ratio is 30 / 10 = 3 and the free width 194, so the height
    // is 64.67, rounded to 65; half of the 29 rows left over puts it at 23 + 14.5, cut to 37. The
    // centre is the child's box grown by bevel and border, here 3 on each side.
    const std::vector<Case> cases = {
        {"a square in a wide frame", nullptr, 0.5f, 0.5f, 1.0f, false, 0, 40, 40,
         {0, 0, 200, 100}, {52, 2, 96, 96}, {50, 0, 100, 100}},
        {"wide in a tall frame, at the bottom", nullptr, 0.5f, 1.0f, 2.0f, false, 0, 40, 40,
         {0, 0, 100, 200}, {2, 150, 96, 48}, {0, 148, 100, 52}},
        {"the child's own ratio, rounded", nullptr, 0.5f, 0.5f, 1.0f, true, 1, 30, 10,
         {10, 20, 200, 100}, {13, 37, 194, 65}, {10, 34, 200, 71}},
        {"a child without height counts as widest", nullptr, 0.0f, 0.5f, 1.0f, true, 0, 30, 0,
         {0, 0, 200, 100}, {2, 50, 196, 0}, {0, 48, 200, 4}},
        {"a child without any size counts as square", nullptr, 1.0f, 0.0f, 5.0f, true, 0, 0, 0,
         {0, 0, 200, 100}, {102, 2, 96, 96}, {100, 0, 100, 100}},
        {"the label's room above the child", TITLE, 0.5f, 0.5f, 1.0f, false, 0, 40, 40,
         {0, 0, 200, 100}, {ilvoint16(2 + (196 - (98 - lh)) / 2), ilvoint16(lh),
                            ilvouint16(98 - lh), ilvouint16(98 - lh)},
         {ilvoint16((196 - (98 - lh)) / 2), 0, ilvouint16(102 - lh), 100}},
        {"a hidden child leaves the centre alone", nullptr, 0.5f, 0.5f, 1.0f, false, 0, -40, -40,
         {0, 0, 200, 100}, {-1, -1, 1, 1}, {-1, -1, 1, 1}},
    };
    for (const Case &c : cases) {
      RuxWidget *widget = rux_aspect_frame_new(c.label, c.xalign, c.yalign, c.ratio, c.obey_child);
      rux_container_set_border_width(RUX_CONTAINER(widget), ilvouint(c.border));
      RuxWidget *child = fixed_leaf(std::abs(c.child_width), std::abs(c.child_height));
      // Hidden by the sign, as in the frame's cases; both the child's marker and the centre's
      // starting value must then survive the allocation.
      if (c.child_width < 0) rux_widget_hide(child);
      rux_container_add(RUX_CONTAINER(widget), child);
      child->allocation = {-1, -1, 1, 1};
      // Comes before the allocation, since the cases that obey the child take the ratio from the
      // size it asked for.
      request(widget);
      RuxAllocation area = c.area;
      rux_widget_size_allocate(widget, &area);
      const RuxAllocation &a = child->allocation;
      EXPECT_EQ(a.x, c.child.x) << c.name;
      EXPECT_EQ(a.y, c.child.y) << c.name;
      EXPECT_EQ(a.width, c.child.width) << c.name;
      EXPECT_EQ(a.height, c.child.height) << c.name;
      const RuxAllocation &centre = RUX_ASPECT_FRAME(widget)->center_allocation;
      EXPECT_EQ(centre.x, c.centre.x) << c.name;
      EXPECT_EQ(centre.y, c.centre.y) << c.name;
      EXPECT_EQ(centre.width, c.centre.width) << c.name;
      EXPECT_EQ(centre.height, c.centre.height) << c.name;
      discard(widget);
    }
  });
}

TEST(AspectFrame, ClampsAndQueuesOnlyChanges) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    struct Case {
      float xalign, yalign, ratio;
      float want_xalign, want_yalign, want_ratio;
    };
    // Alignments are held within 0 and 1 and the ratio within 0.0001 and 10000, so a ratio of zero
    // and a negative one both end at the lower limit.
    const Case cases[] = {{-1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.0001f},
                          {0.3f, 0.7f, 1e6f, 0.3f, 0.7f, 10000.0f},
                          {0.5f, 0.5f, -4.0f, 0.5f, 0.5f, 0.0001f}};
    for (const Case &c : cases) {
      RuxWidget *widget = rux_aspect_frame_new(nullptr, c.xalign, c.yalign, c.ratio, 7);
      RuxAspectFrame *aspect = RUX_ASPECT_FRAME(widget);
      EXPECT_EQ(aspect->xalign, c.want_xalign);
      EXPECT_EQ(aspect->yalign, c.want_yalign);
      EXPECT_EQ(aspect->ratio, c.want_ratio) << "from " << c.ratio;
      EXPECT_EQ(aspect->obey_child, 7) << "stored as given";
      // The centre starts at -1, and no allocation has been made yet.
      EXPECT_EQ(aspect->center_allocation.x, -1);
      discard(widget);
    }

    RuxWidget *widget = rux_aspect_frame_new("Aspect", 0.5f, 0.5f, 2.0f, FALSE);
    rux_container_add(RUX_CONTAINER(widget), fixed_leaf(10, 10));
    showntest::Shown shown(widget, 200, 100);
    RuxAspectFrame *aspect = RUX_ASPECT_FRAME(widget);
    // The widget is shown and settled with exactly these values, so a pending resize could only
    // come from this call.
    rux_aspect_frame_set(aspect, 0.5f, 0.5f, 2.0f, FALSE);
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(shown.window)) << "nothing changed";
    rux_aspect_frame_set(aspect, 0.5f, -1.0f, 20000.0f, FALSE);
    EXPECT_TRUE(RUX_CONTAINER_RESIZE_PENDING(shown.window));
    EXPECT_EQ(aspect->ratio, 10000.0f);
    EXPECT_EQ(aspect->yalign, 0.0f);
    // Carries out the resize queued above; otherwise the flag would still be set and the next
    // check would say nothing.
    windowtest::run_idles();
    // These are the stored values after clamping, not the ones passed before, so the call has to
    // see no difference.
    rux_aspect_frame_set(aspect, 0.5f, 0.0f, 10000.0f, FALSE);
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(shown.window)) << "the clamped values again";
  });
}

}  // namespace
