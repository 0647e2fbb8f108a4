// What the font tests share: a private X server whose font path holds the
// fixture fonts (fonts/fonts.dir names them) and the server's own fonts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/xserver.h"

namespace fontseltest {

class FontServer : public ::testing::Environment {
 public:
  void SetUp() override {
    server_ = new ruxtest::XServer(
        ruxtest::XServerOptions().arguments({"-fp", std::string(RUX_TEST_FONTS) + ",built-ins"}));
    ASSERT_TRUE(server_->running()) << "Xvfb did not start with the fixture fonts";
    setenv("DISPLAY", server_->display().c_str(), 1);
  }
  void TearDown() override {
    delete server_;
    server_ = nullptr;
    unsetenv("DISPLAY");
  }

 private:
  ruxtest::XServer *server_ = nullptr;
};

}  // namespace fontseltest

#define RUX_TEST_FONT_SERVER()                                                  \
  static ::testing::Environment *const rux_test_font_server_environment_ = \
      ::testing::AddGlobalTestEnvironment(new ::fontseltest::FontServer())
