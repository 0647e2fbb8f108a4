// What the font tests share: a private X server whose font path holds the
// fixture fonts (fonts/fonts.dir names them) and the server's own fonts.
#pragma once

#include <string>

#include "support/xserver.h"

#define RUX_TEST_FONT_SERVER() \
  RUX_TEST_X_SERVER(           \
      ::ruxtest::XServerOptions().arguments({"-fp", std::string(RUX_TEST_FONTS) + ",built-ins"}))
