/* Quarks: nonzero numbers that stand for interned strings, one per
 * distinct string for the life of the process. */
#ifndef ILVO_QUARK_H
#define ILVO_QUARK_H

#include "ilvotypes.h"

ILVO_BEGIN_DECLS

typedef ilvouint IlvoQuark;

/* The quark of the string, or 0 when it was never interned (or is NULL). */
IlvoQuark ilvo_quark_try_string(const ilvochar *string);
/* Interns the string without copying it: it must live as long as the
 * process.  NULL gives 0. */
IlvoQuark ilvo_quark_from_static_string(const ilvochar *string);
/* Interns a copy of the string.  NULL gives 0. */
IlvoQuark ilvo_quark_from_string(const ilvochar *string);
/* The interned string, or NULL for 0 and unknown quarks. */
const ilvochar *ilvo_quark_to_string(IlvoQuark quark);

ILVO_END_DECLS

#endif /* ILVO_QUARK_H */
