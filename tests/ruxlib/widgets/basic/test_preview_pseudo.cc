// The preview on an 8-bit pseudo-colour display, where the renderer's
// colour cube and dithering stand between the buffer and the pixels.
#include <gtest/gtest.h>

#include "basic_widgets.h"
#include "preview_scene.h"

RUX_TEST_X_SERVER(8);

namespace {

TEST(PreviewPseudoColour, RowsDrawnWithTheRenderersPixels) {
  ruxtest::in_child([] {
    ruxtest::start_toolkit();
    EXPECT_EQ(rux_preview_get_visual()->depth, 8);
    previewtest::check_rows_drawn();
  });
}

}  // namespace
