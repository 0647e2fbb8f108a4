// Toolkit start-ups in child processes.
//
// The toolkit starts once per process and keeps its display until the
// process ends, so each test that starts it runs its body in a fresh child
// (noxtest::in_child), and the parent reports what failed there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "noxlib/layer_child.h"
#include "support/xserver.h"

#include <ruxlib/rux.h>

namespace ruxtest {

using noxtest::Args;
using noxtest::in_child;

// Starts the toolkit on the program's X server; a failure ends the child.
inline void start_toolkit(std::vector<std::string> args = {"ruxtest"}) {
  static Args *kept = nullptr;  // modules and the layer may keep pointers into it
  kept = new Args(std::move(args));
  if (!rux_init_check(&kept->argc, &kept->argv)) {
    ADD_FAILURE() << "cannot start the toolkit on " << XServerEnvironment::display();
    noxtest::child_status = 1;
    std::exit(1);
  }
}

}  // namespace ruxtest
