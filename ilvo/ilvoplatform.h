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

/* File names.  A name is absolute when it begins with a root: the length of
 * that root (0 for a relative name; 1 here, where the only root is "/").
 * Every other character, a backslash too, is an ordinary character. */
ilvouint ilvo_platform_path_root_length(const ilvochar *path);
/* Whether the whole name is a root. */
ilvoboolean ilvo_platform_path_is_root(const ilvochar *path);
/* The root that names without one are resolved from when nothing else
 * applies: the current drive's root ("/" here). */
const ilvochar *ilvo_platform_current_root(void);

ILVO_END_DECLS

#endif /* ILVO_PLATFORM_H */
