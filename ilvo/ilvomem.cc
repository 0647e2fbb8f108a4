// The allocators.  A zero size answers NULL, as a request for nothing;
// any other request either succeeds or ends the process.
#include "ilvo/ilvomem.h"

#include <cstdlib>
#include <cstring>

#include "ilvo/ilvolog.h"

static void out_of_memory(ilvoulong size) {
  ilvo_log(nullptr, ILVO_LOG_LEVEL_ERROR, "could not allocate %lu bytes", size);
  std::abort();  // not reached: the error level is always fatal
}

ilvopointer ilvo_malloc(ilvoulong size) {
  if (size == 0) return nullptr;
  void *p = std::malloc(size);
  if (!p) out_of_memory(size);
  return p;
}

ilvopointer ilvo_malloc0(ilvoulong size) {
  if (size == 0) return nullptr;
  void *p = std::calloc(1, size);
  if (!p) out_of_memory(size);
  return p;
}

ilvopointer ilvo_realloc(ilvopointer mem, ilvoulong size) {
  if (size == 0) {
    std::free(mem);
    return nullptr;
  }
  void *p = std::realloc(mem, size);
  if (!p) out_of_memory(size);
  return p;
}

void ilvo_free(ilvopointer mem) { std::free(mem); }

ilvopointer ilvo_memdup(ilvoconstpointer mem, ilvouint byte_size) {
  if (!mem || byte_size == 0) return nullptr;
  void *p = ilvo_malloc(byte_size);
  std::memcpy(p, mem, byte_size);
  return p;
}
