// The C++ side of the records test: the record list as C++ sees it.
#include "records_layout.h"

namespace {
const RecordField fields[] = {RECORD_FIELDS(RECORD_FIELD_ENTRY)};
}

const RecordField *cxx_record_fields(size_t *count) {
  *count = sizeof fields / sizeof fields[0];
  return fields;
}

unsigned cxx_window_flags(const NoxWindowPrivate *window) {
  return window->destroyed | window->mapped << 2 | window->static_gravity << 3;
}
