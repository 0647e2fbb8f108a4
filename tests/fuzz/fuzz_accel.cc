// The accelerator-file reader under libFuzzer (see text_reader.h).  Without
// menus it only fills the item factory's table of paths; paths read stay in
// that table for the whole run, as they do in a program.
#include "text_reader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::start("fuzz_accel");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::read_both_ways(data, size, rux_item_factory_parse_rc_string, rux_item_factory_parse_rc);
  return 0;
}
