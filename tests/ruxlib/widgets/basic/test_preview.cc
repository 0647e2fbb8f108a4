// The preview: the buffer it keeps (its size, padded rows, gamma applied
// while storing, rows that do not fit), the window it shows the buffer in,
// centred or expanded, and the pixels drawn on a true-colour display.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "basic_widgets.h"
#include "preview_scene.h"
#include "support/logcapture.h"

RUX_TEST_X_SERVER();

namespace {

using basictest::discard;
using previewtest::as_preview;

std::vector<ilvouchar> bytes(std::initializer_list<int> values) {
  std::vector<ilvouchar> out;
  for (int v : values) out.push_back(ilvouchar(v));
  return out;
}

TEST(Preview, BufferRowsAndGamma) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_preview_new(RUX_PREVIEW_COLOR);
    RuxPreview *preview = as_preview(widget);
    EXPECT_EQ(preview->pixel_bytes, 3);
    EXPECT_EQ(preview->dither_mode, NOX_RGB_DITHER_NORMAL);
    rux_preview_size(preview, 5, 3);
    EXPECT_EQ(preview->buffer, nullptr) << "made at the first row";

    // The first row goes to its own row of the freshly made buffer.
    std::vector<ilvouchar> row = bytes({1, 2, 3, 4, 5, 6});
    rux_preview_draw_row(preview, row.data(), 1, 2, 2);
    ASSERT_NE(preview->buffer, nullptr);
    EXPECT_EQ(preview->row_stride, 16);
    EXPECT_EQ(std::memcmp(preview->buffer + 2 * 16 + 3, row.data(), 6), 0);
    EXPECT_EQ(preview->buffer[0], 0);

    // Rows that do not fit are ignored, and quietly.
    {
      ruxtest::LogCapture log;
      std::vector<ilvouchar> wide(3 * 6, 9);
      rux_preview_draw_row(preview, wide.data(), 0, 0, 6);
      rux_preview_draw_row(preview, wide.data(), 4, 0, 2);
      rux_preview_draw_row(preview, wide.data(), 0, 3, 1);
      rux_preview_draw_row(preview, wide.data(), 0, -1, 1);
      rux_preview_draw_row(preview, wide.data(), -1, 0, 1);
      rux_preview_draw_row(preview, wide.data(), 0, 0, 0);
      for (int i = 0; i < 3 * 16; i++) EXPECT_NE(preview->buffer[i], 9) << "byte " << i;
      EXPECT_EQ(log.entries().size(), 0u) << log.dump();
    }

    // The same size keeps the buffer and what it holds; another drops it.
    ilvouchar *kept = preview->buffer;
    rux_preview_size(preview, 5, 3);
    EXPECT_EQ(preview->buffer, kept);
    rux_preview_size(preview, 4, 3);
    EXPECT_EQ(preview->buffer, nullptr);

    // Gamma 2 is applied while storing; back at 1.0 bytes go in unchanged.
    rux_preview_set_gamma(2.0);
    std::vector<ilvouchar> levels = bytes({0, 64, 255});
    rux_preview_draw_row(preview, levels.data(), 0, 0, 1);
    EXPECT_EQ(rux_preview_get_info()->gamma, 2.0);
    ASSERT_NE(rux_preview_get_info()->gamma_table, nullptr);
    EXPECT_EQ(std::vector<int>(preview->buffer, preview->buffer + 3),
              (std::vector<int>{0, 127, 255}));
    rux_preview_set_gamma(1.0);
    EXPECT_EQ(rux_preview_get_info()->gamma_table, nullptr);
    rux_preview_draw_row(preview, levels.data(), 0, 0, 1);
    EXPECT_EQ(std::vector<int>(preview->buffer, preview->buffer + 3),
              (std::vector<int>{0, 64, 255}));

    // Grey rows are one byte a pixel, padded to 4 as well.
    RuxWidget *grey = rux_preview_new(RuxPreviewType(RUX_PREVIEW_GRAYSCALE | 2));
    EXPECT_EQ(as_preview(grey)->preview_type, RUX_PREVIEW_GRAYSCALE);
    rux_preview_size(as_preview(grey), 5, 1);
    rux_preview_draw_row(as_preview(grey), levels.data(), 0, 0, 3);
    EXPECT_EQ(as_preview(grey)->row_stride, 8);

    discard(widget);
    discard(grey);
  });
}

// Rows longer than 65535 bytes: offsets and the buffer's size must not
// wrap, or the last row lands past the buffer's end.
TEST(Preview, RowsWiderThanSixteenBitsOfBytes) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_preview_new(RUX_PREVIEW_COLOR);
    RuxPreview *preview = as_preview(widget);
    const int width = 30000, height = 3;
    rux_preview_size(preview, width, height);
    std::vector<ilvouchar> row(size_t(3) * width);
    for (size_t i = 0; i < row.size(); i++) row[i] = ilvouchar(i % 251);
    rux_preview_draw_row(preview, row.data(), 0, height - 1, width);
    ASSERT_NE(preview->buffer, nullptr);
    const size_t stride = 90000;
    EXPECT_EQ(std::memcmp(preview->buffer + (height - 1) * stride, row.data(), row.size()), 0);
    EXPECT_EQ(preview->buffer[stride - 1], 0) << "the row before is left alone";
    discard(widget);
  });
}

TEST(Preview, SettingsAndChecks) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    EXPECT_EQ(rux_preview_get_visual(), nox_rgb_get_visual());
    EXPECT_EQ(rux_preview_get_cmap(), nox_rgb_get_cmap());
    EXPECT_EQ(rux_preview_get_info()->gamma, 1.0);

    RuxWidget *widget = rux_preview_new(RUX_PREVIEW_COLOR);
    rux_preview_set_dither(as_preview(widget), NOX_RGB_DITHER_MAX);
    EXPECT_EQ(as_preview(widget)->dither_mode, NOX_RGB_DITHER_MAX);
    rux_preview_set_expand(as_preview(widget), 5);
    EXPECT_EQ(as_preview(widget)->expand, 1u);

    // The colour choices belong to the renderer: these change nothing.
    rux_preview_set_color_cube(2, 2, 2, 2);
    rux_preview_set_reserved(10);
    rux_preview_set_install_cmap(TRUE);
    rux_preview_reset();
    EXPECT_EQ(rux_preview_get_visual(), nox_rgb_get_visual());
    EXPECT_EQ(rux_preview_get_cmap(), nox_rgb_get_cmap());

    // A gamma of 0 or below makes a table of defined values.
    rux_preview_set_gamma(-1.0);
    std::vector<ilvouchar> levels = bytes({0, 128, 255});
    rux_preview_size(as_preview(widget), 1, 1);
    rux_preview_draw_row(as_preview(widget), levels.data(), 0, 0, 1);
    rux_preview_set_gamma(1.0);

    ruxtest::LogCapture log;
    ilvouchar data[3] = {};
    rux_preview_draw_row(nullptr, data, 0, 0, 1);
    EXPECT_TRUE(log.has(8, "assertion `preview != NULL' failed")) << log.dump();
    rux_preview_draw_row(as_preview(widget), nullptr, 0, 0, 1);
    EXPECT_TRUE(log.has(8, "assertion `data != NULL' failed")) << log.dump();
    RuxWidget *label = rux_label_new("x");
    rux_preview_size(reinterpret_cast<RuxPreview *>(label), 1, 1);
    EXPECT_TRUE(log.has(8, "assertion `RUX_IS_PREVIEW (preview)' failed")) << log.dump();
    rux_preview_put(as_preview(widget), nullptr, nullptr, 0, 0, 0, 0, 1, 1);
    EXPECT_TRUE(log.has(8, "assertion `window != NULL' failed")) << log.dump();
    discard(label);
    discard(widget);
  });
}

// Not expanded, the window is the request centred in a larger allocation
// and shows the buffer; expanded, window and buffer follow the allocation.
TEST(Preview, WindowCentredOrExpanded) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    RuxWidget *widget = rux_preview_new(RUX_PREVIEW_COLOR);
    RuxPreview *preview = as_preview(widget);
    rux_preview_size(preview, 10, 6);
    std::vector<ilvouchar> green;
    for (int x = 0; x < 10; x++) green.insert(green.end(), {0, 255, 0});
    for (int y = 0; y < 6; y++) rux_preview_draw_row(preview, green.data(), 0, y, 10);
    rux_widget_show(widget);
    RuxWidget *frame = rux_event_box_new();
    rux_container_add(RUX_CONTAINER(frame), widget);
    rux_widget_show(frame);
    showntest::Shown shown(frame, 30, 20);
    EXPECT_EQ(widget->allocation.width, 30);

    ilvoint x = -1, y = -1, width = 0, height = 0;
    nox_window_get_position(widget->window, &x, &y);
    nox_window_get_size(widget->window, &width, &height);
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({10, 7, 10, 6}));
    shown.redraw();
    showntest::Pixels pixels = previewtest::window_pixels(widget);
    EXPECT_EQ(pixels.count_other(nox_rgb_xpixel_from_rgb(0x00ff00), 0, 0, 10, 6), 0);

    rux_preview_set_expand(preview, TRUE);
    RuxAllocation same = widget->allocation;
    rux_widget_size_allocate(widget, &same);
    nox_window_get_position(widget->window, &x, &y);
    nox_window_get_size(widget->window, &width, &height);
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({0, 0, 30, 20}));
    EXPECT_EQ(preview->buffer_width, 10) << "until the next row";
    rux_preview_draw_row(preview, green.data(), 0, 0, 10);
    EXPECT_EQ(preview->buffer_width, 30);
    EXPECT_EQ(preview->buffer_height, 20);
  });
}

TEST(Preview, RowsDrawnOnTrueColour) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    previewtest::check_rows_drawn();
  });
}

}  // namespace
