// The colour selection: the two colour models against each other at their
// edges, the controls following each other, picks on the wheel and the
// value bar through the X server checked against the colour and against
// the sample's pixels, the update policies, the colour dragged from one
// selection to another and refused drops, and the dialog.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "dialogs_test.h"
#include "support/logcapture.h"

// Colours go in through the public setter, the entries, the scales' adjustments, emitted signals
// or real pointer input from xdotool, and come out of the widget's `values` array, its entries and
// pixels read back from the X server. Pointer input and drawing take effect later, so the tests
// poll a condition with `settles` before they check the rest. Each body runs inside `in_child` and
// starts the toolkit there before it makes a widget. Most interactive tests build a `Shown`, which
// resets the shared `changes` counter once its window is up.
RUX_TEST_X_SERVER();

namespace {

using dialogstest::xdotool;
using windowtest::kWatch;
using windowtest::settles;

// Indices into `values`, `entries` and `scales` alike, so the order must match the widget's. Each
// colour model takes three neighbouring places, which lets expect_values walk one from its first
// channel. The array given to the setter is laid out differently: r, g, b, opacity from index 0.
enum { HUE, SATURATION, VALUE, RED, GREEN, BLUE, OPACITY };

RuxColorSelection *as_colorsel(RuxWidget *widget) { return RUX_COLOR_SELECTION(widget); }

// Copied into a string, so the result stays good when the entry's text changes later.
std::string entry_text(RuxColorSelection *colorsel, int channel) {
  return rux_entry_get_text(RUX_ENTRY(colorsel->entries[channel]));
}

RuxAdjustment *adjustment_of(RuxColorSelection *colorsel, int channel) {
  return rux_range_get_adjustment(RUX_RANGE(colorsel->scales[channel]));
}

void set_rgb(RuxColorSelection *colorsel, double r, double g, double b, double o = 1) {
  double color[4] = {r, g, b, o};
  rux_color_selection_set_color(colorsel, color);
}

// `first` is HUE or RED, the start of a model's three channels. A tolerance of 0 asks for exact
// equality, which suits values that are stored as given and not computed.
void expect_values(RuxColorSelection *colorsel, int first, std::array<double, 3> want,
                   double tolerance, const std::string &what) {
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(colorsel->values[first + i], want[size_t(i)], tolerance) << what << " " << i;
}

// Counts "color_changed" emissions. One counter serves the whole process, so a test sets it to 0
// just before the action it wants to count.
int changes = 0;
void count_change(RuxColorSelection *, ilvopointer) { changes++; }

// A shown colour selection in a window at the origin.
struct Shown {
  RuxWidget *widget = rux_color_selection_new();
  RuxWidget *window = nullptr;
  // Waits until the wheel and the sample are viewable, because clicks only reach a window that is
  // on the screen and XGetImage fails on one that is not. The counter is cleared last, so
  // emissions during the setup don't count.
  Shown() {
    rux_signal_connect(RUX_OBJECT(widget), "color_changed", RUX_SIGNAL_FUNC(count_change),
                       nullptr);
    window = dialogstest::show_in_window(widget);
    RuxColorSelection *c = as_colorsel(widget);
    EXPECT_TRUE(settles([&] {
      return nox_window_is_viewable(c->wheel_area->window) &&
             nox_window_is_viewable(c->sample_area->window);
    }));
    changes = 0;
  }
  ~Shown() { rux_widget_destroy(window); }
  RuxColorSelection *operator->() const { return as_colorsel(widget); }
  RuxColorSelection *get() const { return as_colorsel(widget); }
};

// The colour of a pixel read back from the server, 0 to 255 a channel.
std::array<int, 3> rgb_at(NoxWindow *window, int x, int y) {
  nox_flush();
  XImage *image = XGetImage(nox_display, noxtest::xid(window), x, y, 1, 1, AllPlanes, ZPixmap);
  // No real pixel has a channel of -1, so a failed read shows up as a mismatch in the caller's
  // comparison.
  if (!image) return {-1, -1, -1};
  unsigned long pixel = XGetPixel(image, 0, 0);
  // Shifts the mask down until its lowest set bit is bit 0, then the pixel by as much. With mask
  // 0xff00 the shift is 8, and pixel 0x336699 gives 0x66, or 102. An empty mask ends the loop at
  // once and gives 0. Nothing is scaled, so the 0 to 255 range holds for masks of eight bits.
  auto channel = [&](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, shift++;
    return int((pixel >> shift) & mask);
  };
  std::array<int, 3> rgb = {channel(image->red_mask), channel(image->green_mask),
                            channel(image->blue_mask)};
  XDestroyImage(image);
  return rgb;
}

std::array<int, 3> bytes_of(const double *v) {
  return {int(v[RED] * 255), int(v[GREEN] * 255), int(v[BLUE] * 255)};
}

// The current colour, as the right half of the sample shows it.
std::array<int, 3> sample_new(RuxColorSelection *c) {
  RuxWidget *s = c->sample_area;
  return rgb_at(s->window, s->allocation.width - 4, s->allocation.height / 2);
}
// The left half holds the previous colour, read three pixels in from the left edge.
std::array<int, 3> sample_old(RuxColorSelection *c) {
  return rgb_at(c->sample_area->window, 3, c->sample_area->allocation.height / 2);
}

TEST(ColorSelection, RgbToHsvAtTheEdges) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    RuxWidget *widget = rux_color_selection_new();
    RuxColorSelection *colorsel = as_colorsel(widget);
    expect_values(colorsel, HUE, {-1, 0, 1}, 0, "starts white");
    EXPECT_EQ(colorsel->values[OPACITY], 1.0);
    // Hue is in degrees, saturation and value run from 0 to 1, and greys have hue -1. For {1, 0,
    // 0.5} red is largest and the spread is 1, so the hue is 60 x (0 - 0.5) = -30, which wraps to
    // 330. For {0.5, 0.25, 0.25} the saturation is 0.25 / 0.5 = 0.5.
    struct Case {
      std::array<double, 3> rgb, hsv;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 1}},
        {{1, 1, 0}, {60, 1, 1}},
        {{0, 1, 0}, {120, 1, 1}},
        {{0, 1, 1}, {180, 1, 1}},
        {{0, 0, 1}, {240, 1, 1}},
        {{1, 0, 1}, {300, 1, 1}},
        {{1, 0, 0.5}, {330, 1, 1}},
        {{0, 0, 0.5}, {240, 1, 0.5}},
        {{0.5, 0.25, 0.25}, {0, 0.5, 0.5}},
        {{0.5, 0.5, 0.5}, {-1, 0, 0.5}},
        {{0, 0, 0}, {-1, 0, 0}},
        {{1, 1, 1}, {-1, 0, 1}},
    };
    for (const Case &c : cases) {
      set_rgb(colorsel, c.rgb[0], c.rgb[1], c.rgb[2]);
      std::string what = "rgb " + std::to_string(c.rgb[0]) + " " + std::to_string(c.rgb[1]) +
                         " " + std::to_string(c.rgb[2]);
      expect_values(colorsel, HUE, c.hsv, 1e-9, what);
      // The RGB values must come back exactly as set; only the derived HSV may carry rounding.
      expect_values(colorsel, RED, c.rgb, 0, what);
    }
    // A grey shows its missing hue as -1, with two decimals; the scales and
    // entries follow the colour set.
    set_rgb(colorsel, 0.5, 0.5, 0.5);
    EXPECT_EQ(entry_text(colorsel, HUE), "-1.00");
    EXPECT_EQ(entry_text(colorsel, VALUE), "0.50");
    EXPECT_FLOAT_EQ(adjustment_of(colorsel, RED)->value, 0.5f);
    // Out of range is kept to the range.
    set_rgb(colorsel, 2, -1, 0.5);
    expect_values(colorsel, RED, {1, 0, 0.5}, 0, "clamped");
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();
    // This widget never gets a parent to take over its floating reference. The test takes its own
    // reference and sinks the floating one, so that the final unref releases the widget after it
    // is destroyed.
    rux_widget_ref(widget);
    rux_object_sink(RUX_OBJECT(widget));
    rux_widget_destroy(widget);
    rux_widget_unref(widget);
  });
}

TEST(ColorSelection, HsvToRgbThroughTheScalesAndEntries) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxColorSelection *c = shown.get();
    // {90, 0.5, 1} lies halfway between yellow and green: the lowest channel is 1 x (1 - 0.5) =
    // 0.5, and red is halfway down to it at 0.75. Hue 360 gives the same red as 0 but must stay
    // 360 on its scale. At saturation 0 the hue has no effect.
    struct Case {
      std::array<double, 3> hsv, rgb;
    } cases[] = {
        {{0, 1, 1}, {1, 0, 0}},
        {{60, 1, 1}, {1, 1, 0}},
        {{120, 1, 1}, {0, 1, 0}},
        {{180, 1, 1}, {0, 1, 1}},
        {{240, 1, 0.5}, {0, 0, 0.5}},
        {{300, 1, 1}, {1, 0, 1}},
        {{360, 1, 1}, {1, 0, 0}},
        {{90, 0.5, 1}, {0.75, 1, 0.5}},
        {{200, 0, 0.7}, {0.7, 0.7, 0.7}},
    };
    for (const Case &k : cases) {
      // Three separate edits, each recomputing RGB from the HSV values so far, so the colour is
      // only complete after the third.
      for (int i = 0; i < 3; i++)
        rux_entry_set_text(RUX_ENTRY(c->entries[HUE + i]),
                           std::to_string(k.hsv[size_t(i)]).c_str());
      std::string what = "hsv " + std::to_string(k.hsv[0]) + " " + std::to_string(k.hsv[1]) +
                         " " + std::to_string(k.hsv[2]);
      expect_values(c, RED, k.rgb, 1e-5, what);
      EXPECT_FLOAT_EQ(adjustment_of(c, HUE)->value, ilvofloat(k.hsv[0])) << what;
      EXPECT_FLOAT_EQ(adjustment_of(c, GREEN)->value, ilvofloat(k.rgb[1])) << what;
    }

    // A moved scale sets its entry and the other model, once each.
    changes = 0;
    // Carries on from the last case, a grey of 0.7 with saturation 0. Turning the hue to 120
    // therefore leaves the RGB values alone until the saturation is raised as well, which brings
    // out the green.
    rux_adjustment_set_value(adjustment_of(c, HUE), 120);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(entry_text(c, HUE), "120.00");
    EXPECT_NEAR(c->values[GREEN], 0.7, 1e-5);
    EXPECT_NEAR(c->values[RED], 0.7, 1e-5) << "saturation 0 still";
    rux_adjustment_set_value(adjustment_of(c, SATURATION), 1);
    expect_values(c, RED, {0, 0.7, 0}, 1e-5, "green");
    EXPECT_EQ(entry_text(c, RED), "0.00");

    // Typing sets the scale, not the entry itself; the other model follows.
    rux_entry_set_text(RUX_ENTRY(c->entries[RED]), "0.250");
    // Three decimals are typed on purpose: had the scale written back to the entry, it would read
    // "0.25". With RGB now {0.25, 0.7, 0} the hue is 60 x (2 - 0.25 / 0.7) = 98.57, and the value
    // stays at the largest channel, 0.7.
    EXPECT_FLOAT_EQ(adjustment_of(c, RED)->value, 0.25f);
    EXPECT_EQ(entry_text(c, RED), "0.250");
    EXPECT_NEAR(c->values[VALUE], 0.7, 1e-6);
    EXPECT_EQ(entry_text(c, HUE), "98.57");

    // Typed values are kept to their channel's range; no number reads as 0.
    struct Typed {
      int channel;
      const char *text;
      double value;
    } typed[] = {{RED, "2.5", 1}, {GREEN, "-3", 0}, {BLUE, "abc", 0}, {HUE, "999", 360},
                 {HUE, "-1", 0},  {SATURATION, "nan", 0}, {VALUE, "0.5", 0.5}};
    // The edits build on each other, so only the channel just typed is checked; the other model's
    // channels move along with it.
    for (const Typed &t : typed) {
      rux_entry_set_text(RUX_ENTRY(c->entries[t.channel]), t.text);
      EXPECT_NEAR(c->values[t.channel], t.value, 1e-6) << t.text;
      EXPECT_NEAR(adjustment_of(c, t.channel)->value, t.value, 1e-6) << t.text;
    }
  });
}

TEST(ColorSelection, OpacityRowAndGetColor) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxColorSelection *c = shown.get();
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(c->scales[OPACITY]));
    set_rgb(c, 0.2, 0.4, 0.6, 0.3);
    // 9 is outside the range of a channel, so an element the call leaves alone can be told from
    // one it wrote.
    double color[4] = {9, 9, 9, 9};
    rux_color_selection_get_color(c, color);
    EXPECT_EQ(color[3], 9) << "left alone while opacity is off";
    EXPECT_EQ(c->values[OPACITY], 1.0) << "not taken either";

    rux_color_selection_set_opacity(c, TRUE);
    for (RuxWidget *part : {c->opacity_label, c->scales[OPACITY], c->entries[OPACITY]})
      EXPECT_TRUE(RUX_WIDGET_VISIBLE(part));
    set_rgb(c, 0.2, 0.4, 0.6, 0.25);
    rux_color_selection_get_color(c, color);
    EXPECT_EQ(color[3], 0.25);
    EXPECT_EQ(entry_text(c, OPACITY), "0.25");
    // The sample is a checkerboard seen through the colour: the dark
    // square at column 16 of row 0 over the blue of 0.6 x 255.
    int blue = int(0.6 * 255);
    // Opacity 0.25 leaves three quarters of the checkerboard showing. With blue at 153 a dark
    // square gives 96 + 38.25, cut to 134, and a light one 144 + 38.25, cut to 182. Either is
    // accepted, since the pixel read may lie on either kind of square.
    EXPECT_TRUE(settles([&] {
      return sample_new(c)[2] == int(0.75 * 128 + 0.25 * blue) ||
             sample_new(c)[2] == int(0.75 * 192 + 0.25 * blue);
    })) << sample_new(c)[2];
    rux_color_selection_set_opacity(c, FALSE);
    EXPECT_FALSE(RUX_WIDGET_VISIBLE(c->entries[OPACITY]));
  });
}

// Where the wheel's window is on the screen, and its size.
struct Place {
  int x, y, width, height;
};

// Needs a window that already exists on the server. The origin is read once, so the result is out
// of date if the window moves.
Place place_of(RuxWidget *area) {
  Place p = {0, 0, area->allocation.width, area->allocation.height};
  nox_window_get_origin(area->window, &p.x, &p.y);
  return p;
}

// xdotool clicks wherever the pointer is, so it has to be moved first.
void click_screen(int x, int y) {
  windowtest::warp_pointer(x, y);
  xdotool("click 1");
}

TEST(ColorSelection, PicksOnTheWheelAndTheValueBar) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxColorSelection *c = shown.get();
    Place wheel = place_of(c->wheel_area);
    // The picks below lie up to 3 pixels inside the rim and expect a saturation within 0.05 of 1.
    // At a width of 132 such a pick at the right edge is 63 of 66 pixels from the middle, or
    // 0.955, so a much smaller wheel would fail.
    ASSERT_GE(wheel.width, 132);

    // Near its edge the wheel is red at the top, violet (hue 270) at the
    // right and cyan at the bottom.  The sample's right half shows the
    // colour picked.
    struct Pick {
      int x, y;
      double hue;
      std::array<double, 3> rgb;
    } picks[] = {{wheel.width / 2, 2, 360, {1, 0, 0}},
                 {wheel.width - 3, wheel.height / 2, 270, {0.5, 0, 1}},
                 {wheel.width / 2, wheel.height - 3, 180, {0, 1, 1}}};
    for (const Pick &p : picks) {
      changes = 0;
      click_screen(wheel.x + p.x, wheel.y + p.y);
      // A click reports twice, and the counter was cleared for this pick, so the values are read
      // only once both reports are in.
      ASSERT_TRUE(settles([] { return changes >= 2; })) << "press and release";
      EXPECT_NEAR(c->values[HUE], p.hue, 2.0) << p.x << "," << p.y;
      EXPECT_NEAR(c->values[SATURATION], 1.0, 0.05);
      expect_values(c, RED, p.rgb, 0.06, "pick");
      EXPECT_TRUE(settles([&] { return sample_new(c) == bytes_of(c->values); }))
          << sample_new(c)[0] << " " << sample_new(c)[1] << " " << sample_new(c)[2];
      EXPECT_EQ(entry_text(c, HUE), [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", c->values[HUE]);
        return std::string(text);
      }());
    }
    // The middle is almost white.
    click_screen(wheel.x + wheel.width / 2, wheel.y + wheel.height / 2);
    ASSERT_TRUE(settles([&] { return c->values[SATURATION] < 0.03; }));
    // At value 1 the lowest channel is 1 - saturation, so a saturation below 0.03 keeps all three
    // above 0.97.
    for (int i = RED; i <= BLUE; i++) EXPECT_GT(c->values[i], 0.97);
    // Dragged out of the ellipse (the pointer stays with the wheel) the
    // pick keeps the direction's hue at full saturation.
    windowtest::warp_pointer(wheel.x + wheel.width / 2, wheel.y + wheel.height / 2);
    xdotool("mousedown 1");
    // Lets the press be handled at the middle before the pointer leaves the wheel.
    settles([] { return !rux_events_pending(); });
    xdotool("mousemove " + std::to_string(wheel.x + wheel.width + 30) + " " +
            std::to_string(wheel.y + wheel.height / 2));
    xdotool("mouseup 1");
    // Exact equality works because the saturation is limited to 1 outside the ellipse.
    ASSERT_TRUE(settles([&] { return c->values[SATURATION] == 1.0; })) << c->values[SATURATION];
    EXPECT_NEAR(c->values[HUE], 270, 1.0);
    expect_values(c, RED, {0.5, 0, 1}, 0.01, "outside");
    // The wheel shows its own colours: its right edge is violet too.
    EXPECT_TRUE(settles([&] {
      // Six rows below the middle, because the marker now sits at the right edge and reaches only
      // four rows either way.
      std::array<int, 3> edge =
          rgb_at(c->wheel_area->window, wheel.width - 3, wheel.height / 2 + 6);
      return edge[0] > 100 && edge[0] < 150 && edge[1] < 20 && edge[2] > 240;
    }));

    // Picking on the value bar: value 1 - y / height, hue and saturation
    // kept.
    click_screen(wheel.x + wheel.width / 2, wheel.y);
    // Full red is set up first, so that red itself should equal the value picked on the bar.
    ASSERT_TRUE(settles([&] { return c->values[RED] > 0.99 && c->values[GREEN] < 0.03; }));
    Place bar = place_of(c->value_area);
    click_screen(bar.x + bar.width / 2, bar.y + bar.height / 4);
    ASSERT_TRUE(settles([&] { return c->values[VALUE] < 0.9; }));
    // Uses the same whole-number division as the click: a bar 130 high is clicked at row 32,
    // giving 1 - 32 / 130, not exactly 0.75.
    EXPECT_NEAR(c->values[VALUE], 1 - double(bar.height / 4) / bar.height, 1e-9);
    EXPECT_NEAR(c->values[RED], c->values[VALUE], 0.03);
    EXPECT_EQ(entry_text(c, VALUE), [&] {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", c->values[VALUE]);
      return std::string(text);
    }());
    EXPECT_TRUE(settles([&] { return sample_new(c) == bytes_of(c->values); }));
    // The bar's top row is the colour at full value: red.
    std::array<int, 3> top = rgb_at(c->value_area->window, 2, 0);
    EXPECT_GT(top[0], 250);
    EXPECT_LT(top[1], 10);
  });
}

// The picture's colour at a pixel of the wheel, from the preview's buffer.
std::array<int, 3> picture_at(RuxWidget *wheel, int x, int y) {
  RuxPreview *preview = RUX_PREVIEW(wheel);
  const ilvouchar *p = preview->buffer + size_t(y) * preview->row_stride + size_t(x) * 3;
  return {p[0], p[1], p[2]};
}

std::array<int, 3> inverted(std::array<int, 3> rgb) {
  return {255 - rgb[0], 255 - rgb[1], 255 - rgb[2]};
}

// The marker inverts the wheel along its ring; an exposure of part of it
// redraws that part and leaves the rest as it was.
TEST(ColorSelection, TheWheelMarkerSurvivesAPartialExposure) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxColorSelection *c = shown.get();
    RuxWidget *wheel = c->wheel_area;
    set_rgb(c, 0.75, 0.5, 1);  // hue 270, saturation 0.5: right of the middle
    int width = wheel->allocation.width, height = wheel->allocation.height;
    // Hue 270 gives an angle of 180 degrees, whose cosine of -1 times -width / 2 points right. At
    // saturation 0.5 the marker's centre is a quarter of the width from the middle; taking off 4
    // gives the corner of its 8 pixel box. For a width of 200, `mx` is 50 + 100 - 4 = 146.
    double angle = (c->values[HUE] - 90) * 2 * M_PI / 360;
    int mx = int(std::trunc(std::cos(angle) * (-width / 2.0) * c->values[SATURATION])) +
             width / 2 - 4;
    int my = int(std::trunc(std::sin(angle) * (height / 2.0) * c->values[SATURATION])) +
             height / 2 - 4;
    struct Point {
      // The left, bottom and top of the ring.
      int x, y;
    } ring[] = {{mx, my + 4}, {mx + 4, my + 8}, {mx + 4, my}};
    auto marked = [&] {
      for (const Point &p : ring)
        if (rgb_at(wheel->window, p.x, p.y) != inverted(picture_at(wheel, p.x, p.y)))
          return false;
      return true;
    };
    EXPECT_TRUE(settles(marked));
    // Clears columns `mx - 2` to `mx + 2` and asks for an exposure, so the ring's left point is
    // redrawn while its top and bottom points lie outside. If the redraw inverted the whole ring,
    // those two would be inverted twice and show the plain picture.
    XClearArea(nox_display, noxtest::xid(wheel->window), mx - 2, my + 2, 5, 8, True);
    // The condition is never true, so this waits out the full time. The ring was right before the
    // exposure, and polling `marked` could succeed before the redraw happened.
    settles([] { return false; }, kWatch);
    EXPECT_TRUE(marked()) << "inside and outside the exposed area";
  });
}

TEST(ColorSelection, UpdatePoliciesOfDragsOnTheWheel) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxColorSelection *c = shown.get();
    Place wheel = place_of(c->wheel_area);
    int top_x = wheel.x + wheel.width / 2, top_y = wheel.y + 2;
    int right_x = wheel.x + wheel.width - 3, right_y = wheel.y + wheel.height / 2;

    // Discontinuous: the press counts, the drag does not, the release does.
    rux_color_selection_set_update_policy(c, RUX_UPDATE_DISCONTINUOUS);
    EXPECT_EQ(RUX_RANGE(c->scales[RED])->update_policy, ilvouint(RUX_UPDATE_DISCONTINUOUS));
    windowtest::warp_pointer(top_x, top_y);
    xdotool("mousedown 1");
    ASSERT_TRUE(settles([&] { return c->values[HUE] > 350; }));
    xdotool("mousemove " + std::to_string(right_x) + " " + std::to_string(right_y));
    // That nothing happens can't be polled for, so the whole time is waited out before the hue is
    // checked.
    settles([] { return false; }, kWatch);
    EXPECT_GT(c->values[HUE], 350) << "nothing while dragging";
    xdotool("mouseup 1");
    EXPECT_TRUE(settles([&] { return std::abs(c->values[HUE] - 270) < 3; })) << c->values[HUE];

    // Delayed: the colour follows every 300 ms while the button is down.
    rux_color_selection_set_update_policy(c, RUX_UPDATE_DELAYED);
    windowtest::warp_pointer(top_x, top_y);
    xdotool("mousedown 1");
    ASSERT_TRUE(settles([&] { return c->values[HUE] > 350; }));
    xdotool("mousemove " + std::to_string(right_x) + " " + std::to_string(right_y));
    EXPECT_TRUE(settles([&] { return c->timer_active != 0; }));
    // The button is released only further down, so neither a release nor the motion policy of the
    // first part can explain the new hue.
    EXPECT_TRUE(settles([&] { return std::abs(c->values[HUE] - 270) < 3; }))
        << "the timer applied the position while the button is down";
    EXPECT_TRUE(c->timer_active);
    xdotool("mouseup 1");
    // The release must stop the timer and clear its tag, or it could still fire after the drag.
    EXPECT_TRUE(settles([&] { return !c->timer_active; }));
    EXPECT_EQ(c->timer_tag, 0u);
  });
}

// Two colour selections side by side in one window.
struct Pair {
  RuxWidget *window, *from, *to;
};

// Both selections share one window so that neither sample covers the other during a drag. The
// caller destroys the window, as a Pair has no destructor.
Pair pair() {
  Pair p{};
  p.window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_widget_set_uposition(p.window, 0, 0);
  RuxWidget *row = rux_hbox_new(FALSE, 10);
  rux_container_add(RUX_CONTAINER(p.window), row);
  p.from = rux_color_selection_new();
  p.to = rux_color_selection_new();
  rux_container_add(RUX_CONTAINER(row), p.from);
  rux_container_add(RUX_CONTAINER(row), p.to);
  rux_widget_show_all(p.window);
  EXPECT_TRUE(settles([&] {
    return nox_window_is_viewable(as_colorsel(p.to)->sample_area->window);
  }));
  return p;
}

TEST(ColorSelection, TheColourIsDraggedFromOneSampleToAnother) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Pair p = pair();
    RuxColorSelection *from = as_colorsel(p.from), *to = as_colorsel(p.to);
    set_rgb(from, 0.2, 0.4, 0.6);
    Place source = place_of(from->sample_area), target = place_of(to->sample_area);

    windowtest::warp_pointer(source.x + source.width - 10, source.y + 10);
    xdotool("mousedown 1");
    // Moves in small steps, each handled before the next, so that the toolkit sees a motion with
    // the button down and starts a drag. The last step ends 2 pixels beyond the sample's right
    // edge.
    for (int step = 1; step <= 4; step++) {
      int x = source.x + source.width - 10 + step * 3;
      xdotool("mousemove " + std::to_string(x) + " " + std::to_string(source.y + 10));
      settles([] { return !rux_events_pending(); });
    }
    EXPECT_TRUE(settles([&] {
      return rux_object_get_data(RUX_OBJECT(from->sample_area),
                                 "rux-color-selection-drag-window") != nullptr;
    })) << "the drag shows the colour in its icon";
    for (int step = 1; step <= 3; step++) {
      xdotool("mousemove " + std::to_string(target.x + step * 20) + " " +
              std::to_string(target.y + 12));
      settles([] { return !rux_events_pending(); });
    }
    xdotool("mouseup 1");
    EXPECT_TRUE(settles([&] { return std::abs(to->values[GREEN] - 0.4) < 0.001; }))
        << to->values[RED] << " " << to->values[GREEN] << " " << to->values[BLUE];
    // The colour travels as 16-bit channels, so a value may be off by one step of 1 / 65535. Its
    // hue is 60 x (4 + (0.2 - 0.4) / 0.4) = 210 and its saturation 0.4 / 0.6.
    expect_values(to, RED, {0.2, 0.4, 0.6}, 1.0 / 65535, "dropped");
    expect_values(to, HUE, {210, 2.0 / 3, 0.6}, 1e-3, "its hsv");
    EXPECT_EQ(to->old_values[RED], 1.0) << "the old colour moved to the left half";
    EXPECT_TRUE(settles([&] {
      return sample_new(to) == bytes_of(to->values) &&
             sample_old(to) == (std::array<int, 3>{255, 255, 255});
    }));
    EXPECT_TRUE(settles([&] {
      return rux_object_get_data(RUX_OBJECT(from->sample_area),
                                 "rux-color-selection-drag-window") == nullptr;
    })) << "the icon goes with the drag";
    rux_widget_destroy(p.window);
  });
}

TEST(ColorSelection, DropsOfTheWrongFormatOrSizeChangeNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    Shown shown;
    RuxColorSelection *c = shown.get();
    set_rgb(c, 0.2, 0.4, 0.6);
    ilvouint16 colour[4] = {0, 65535, 0, 65535};
    // A good drop is format 16 with 8 bytes, four channels of two bytes. Each case breaks the
    // format or the length while the data stays valid, so nothing else can cause the refusal. A
    // negative length is refused without a warning.
    struct Drop {
      int format, length;
      bool warns;
    } drops[] = {{8, 8, true}, {32, 8, true}, {16, 6, true}, {16, 16, true}, {16, -1, false}};
    ruxtest::LogCapture log;
    for (const Drop &d : drops) {
      log.clear();
      RuxSelectionData data = {};
      data.format = d.format;
      data.length = d.length;
      data.data = reinterpret_cast<ilvouchar *>(colour);
      // Emitted directly and without a drag context, so the handler has finished when this returns
      // and no waiting is needed.
      rux_signal_emit_by_name(RUX_OBJECT(c->sample_area), "drag_data_received", nullptr, 0, 0,
                              &data, 0u, 0u);
      EXPECT_EQ(log.has(ILVO_LOG_LEVEL_WARNING, "Received invalid color data"), d.warns)
          << d.format << " " << d.length;
      expect_values(c, RED, {0.2, 0.4, 0.6}, 0, "unchanged");
    }
    RuxSelectionData good = {};
    good.format = 16;
    good.length = 8;
    good.data = reinterpret_cast<ilvouchar *>(colour);
    rux_signal_emit_by_name(RUX_OBJECT(c->sample_area), "drag_data_received", nullptr, 0, 0,
                            &good, 0u, 0u);
    expect_values(c, RED, {0, 1, 0}, 0, "a good drop");
  });
}

TEST(ColorSelection, TheDialog) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_color_selection_dialog_new("Pick");
    RuxColorSelectionDialog *dialog = RUX_COLOR_SELECTION_DIALOG(widget);
    EXPECT_STREQ(RUX_WINDOW(widget)->title, "Pick");
    EXPECT_TRUE(RUX_IS_COLOR_SELECTION(dialog->colorsel));
    EXPECT_EQ(dialog->extra_button, nullptr);
    EXPECT_EQ(rux_widget_get_visual(widget), nox_rgb_get_visual());
    EXPECT_EQ(rux_widget_get_colormap(dialog->colorsel), nox_rgb_get_cmap());
    struct Button {
      RuxWidget *button;
      const char *label;
    } buttons[] = {{dialog->ok_button, "OK"},
                   {dialog->cancel_button, "Cancel"},
                   {dialog->help_button, "Help"}};
    for (const Button &b : buttons) {
      // The text is in a label that is the button's only child.
      EXPECT_STREQ(RUX_LABEL(RUX_BIN(b.button)->child)->label, b.label);
      EXPECT_TRUE(RUX_WIDGET_CAN_DEFAULT(b.button));
    }
    EXPECT_TRUE(RUX_WIDGET_HAS_DEFAULT(dialog->ok_button));
    rux_widget_show(widget);
    EXPECT_TRUE(settles([&] { return RUX_WIDGET_MAPPED(dialog->ok_button); }));
    // A toplevel window needs no reference taken or sunk by the test, unlike the bare selection in
    // the first test.
    rux_widget_destroy(widget);
  });
}

}  // namespace
