/* The few services the toolkit asks of its host platform beyond POSIX:
 * where the X installation lives, and which drive letters exist. */
#ifndef ILVO_PLATFORM_H
#define ILVO_PLATFORM_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

/* Maps an absolute path onto the X installation's root.  Answers a newly
 * allocated string (NULL for NULL).  X here lives at the file system's own
 * root, so the path comes back unchanged. */
ilvochar *ilvo_platform_rewrite_root_path(const ilvochar *path);

/* The logical drives as a bit mask (bit 0 drive A), and the current one.
 * FALSE when the platform has no drive letters: the mask is then 0. */
ilvoboolean ilvo_platform_query_drives(ilvouint *current_drive, ilvoulong *drive_mask);
/* Whether a drive (1 for A) holds a mounted volume. */
ilvoboolean ilvo_platform_drive_ready(ilvouint drive_number);

ILVO_END_DECLS

#endif /* ILVO_PLATFORM_H */
