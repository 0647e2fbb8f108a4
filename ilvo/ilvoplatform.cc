// Platform services.  Linux has one file-system root and no drive letters.
#include "ilvo/ilvoplatform.h"

#include "ilvo/ilvostrfuncs.h"

// Each answer is fixed or read from the first bytes of the name passed in; no function keeps state
// or asks the system about drives or files.
ilvochar *ilvo_platform_rewrite_root_path(const ilvochar *path) { return ilvo_strdup(path); }

ilvoboolean ilvo_platform_query_drives(ilvouint *current_drive, ilvoulong *drive_mask) {
  if (current_drive) *current_drive = 0;
  if (drive_mask) *drive_mask = 0;
  return FALSE;
}

ilvoboolean ilvo_platform_drive_ready(ilvouint) { return FALSE; }

ilvouint ilvo_platform_path_root_length(const ilvochar *path) {
  // The length stays 1 for "//usr", since just the first byte is examined.
  return path && path[0] == '/' ? 1 : 0;
}

ilvoboolean ilvo_platform_path_is_root(const ilvochar *path) {
  return path && path[0] == '/' && path[1] == '\0';
}

const ilvochar *ilvo_platform_current_root(void) { return "/"; }
