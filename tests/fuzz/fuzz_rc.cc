// The resource-file parser under libFuzzer (see text_reader.h).  It only
// builds rc styles, binding sets and paths.
#include "text_reader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::start("fuzz_rc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::read_both_ways(data, size, rux_rc_parse_string, rux_rc_parse);
  return 0;
}
