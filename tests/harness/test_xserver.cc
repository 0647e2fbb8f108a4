// The private X servers that test programs run on.
#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "support/xserver.h"

// Checks the server that DISPLAY names, which the tests expect at depth 24 and 1024 pixels wide,
// and then starts a second server beside it to see that its display, depth and size are its own.
RUX_TEST_X_SERVER();

namespace {

std::string run(const std::string &cmd) {
  std::string out;
  // pclose runs when the pointer goes out of scope. If popen fails the pointer is null, the loop
  // reads nothing and the result is an empty string.
  std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
  char buf[512];
  while (p && fgets(buf, sizeof buf, p.get())) out += buf;
  return out;
}

TEST(XServer, TheProgramServerIsDisplayAndDefaultDepth) {
  const char *display = getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(ruxtest::XServerEnvironment::display(), display);
  // A null name makes Xlib take the display from DISPLAY.
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  EXPECT_EQ(DefaultDepth(dpy, DefaultScreen(dpy)), 24);
  EXPECT_EQ(DisplayWidth(dpy, DefaultScreen(dpy)), 1024);
  XCloseDisplay(dpy);
}

TEST(XServer, ExtraServersAreSeparateAndOfTheirDepth) {
  ruxtest::XServer eight(8, 320, 200);
  ASSERT_TRUE(eight.running());
  EXPECT_NE(eight.display(), ruxtest::XServerEnvironment::display());
  std::string info = run("xdpyinfo -display " + eight.display());
  EXPECT_NE(info.find("depth of root window:    8 planes"), std::string::npos) << info;
  EXPECT_NE(info.find("PseudoColor"), std::string::npos);
  EXPECT_NE(info.find("320x200 pixels"), std::string::npos);
}

}  // namespace
