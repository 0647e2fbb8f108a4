// The drawing area: its own window at its allocation, its background, the
// size it asks for, and the synthetic configure events that report each
// size it is given.
#include <gtest/gtest.h>

#include <vector>

#include "basic_widgets.h"
#include "shown_widget.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using basictest::request;

struct Configure {
  bool send_event;
  int x, y, width, height;
  bool operator==(const Configure &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Configure &c) {
  return out << (c.send_event ? "sent " : "") << c.width << "x" << c.height << "+" << c.x << "+"
             << c.y;
}

std::vector<Configure> configures;

// Each event must tell the allocation the area has when it comes, in its
// own window.
ilvoint record_configure(RuxWidget *widget, NoxEventConfigure *event, ilvopointer) {
  const RuxAllocation &a = widget->allocation;
  EXPECT_TRUE(RUX_WIDGET_REALIZED(widget));
  EXPECT_EQ(event->window, widget->window);
  EXPECT_EQ(Configure({true, a.x, a.y, a.width, a.height}),
            Configure({event->send_event != 0, event->x, event->y, event->width, event->height}));
  configures.push_back({event->send_event != 0, event->x, event->y, event->width, event->height});
  return FALSE;
}

void allocate(RuxWidget *widget, int x, int y, int width, int height) {
  RuxAllocation allocation = {ilvoint16(x), ilvoint16(y), ilvouint16(width), ilvouint16(height)};
  rux_widget_size_allocate(widget, &allocation);
}

TEST(DrawingArea, ReportsEverySizeWhileRealized) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *window = rux_window_new(RUX_WINDOW_TOPLEVEL);
    RuxWidget *area = rux_drawing_area_new();
    rux_signal_connect(RUX_OBJECT(area), "configure_event", RUX_SIGNAL_FUNC(record_configure),
                       nullptr);
    rux_drawing_area_size(RUX_DRAWING_AREA(area), 40, 30);
    rux_container_add(RUX_CONTAINER(window), area);
    rux_widget_realize(window);
    allocate(area, 0, 0, 25, 15);
    EXPECT_TRUE(configures.empty()) << "not while unrealized";
    rux_widget_realize(area);
    ASSERT_EQ(configures.size(), 1u) << "one at realization";
    EXPECT_EQ(configures[0], (Configure{true, 0, 0, 25, 15}));

    rux_widget_show_all(window);
    // The window may map before it has given the area its final size.
    ASSERT_TRUE(windowtest::settles(
        [&] { return RUX_WIDGET_MAPPED(area) && area->allocation.width == 40; }));
    EXPECT_EQ(configures.back(), (Configure{true, 0, 0, 40, 30}));

    configures.clear();
    allocate(area, 3, 4, 17, 9);
    ASSERT_EQ(configures.size(), 1u);
    EXPECT_EQ(configures[0], (Configure{true, 3, 4, 17, 9}));
    XWindowAttributes attributes;
    nox_flush();
    XGetWindowAttributes(nox_display, showntest::xid_of(area), &attributes);
    EXPECT_EQ(attributes.x, 3);
    EXPECT_EQ(attributes.y, 4);
    EXPECT_EQ(attributes.width, 17);
    EXPECT_EQ(attributes.height, 9);
    EXPECT_NE(area->window, window->window);
    ilvopointer user_data = nullptr;
    nox_window_get_user_data(area->window, &user_data);
    EXPECT_EQ(user_data, area);
    rux_widget_destroy(window);
  });
}

// The size is what the area asks for; setting it asks for no new layout.
TEST(DrawingArea, SizeIsTheRequestAndQueuesNothing) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *area = rux_drawing_area_new();
    EXPECT_EQ(request(area).width, 0);
    showntest::Shown shown(area, 30, 20);
    rux_widget_set_usize(area, -1, -1);
    rux_drawing_area_size(RUX_DRAWING_AREA(area), 50, 12);
    windowtest::run_idles();
    EXPECT_FALSE(RUX_CONTAINER_RESIZE_PENDING(shown.window));
    RuxRequisition size = request(area);
    EXPECT_EQ(size.width, 50);
    EXPECT_EQ(size.height, 12);

    // The window shows the normal background of the style.
    XClearWindow(nox_display, showntest::xid_of(area));
    showntest::Pixels pixels = showntest::read_pixels(area);
    ASSERT_FALSE(pixels.data.empty());
    EXPECT_EQ(pixels.count_other(area->style->bg[RUX_STATE_NORMAL].pixel, 0, 0, pixels.width,
                                 pixels.height),
              0);

    ruxtest::LogCapture log;
    rux_drawing_area_size(nullptr, 1, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `darea != NULL' failed"));
    rux_drawing_area_size(reinterpret_cast<RuxDrawingArea *>(shown.window), 1, 1);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_CRITICAL, "assertion `RUX_IS_DRAWING_AREA (darea)' failed"));
  });
}

}  // namespace
