/* Atoms and window properties.
 *
 * Names are interned once per process: a name the server already answered
 * is not asked again.  A NULL window stands for the root window of the
 * default screen.
 *
 * Format-32 data is handed over as packed 32-bit units, 4 bytes an item,
 * whatever the size of the X library's long; lengths are in bytes. */
#ifndef NOX_PROPERTIES_H
#define NOX_PROPERTIES_H

#include "noxtypes.h"
#include "noxwindow.h"

ILVO_BEGIN_DECLS

/* The X modes, passed to the server unchanged. */
typedef enum {
  NOX_PROP_MODE_REPLACE = 0,
  NOX_PROP_MODE_PREPEND = 1,
  NOX_PROP_MODE_APPEND = 2
} NoxPropMode;

/* The atom of the name; 0 when only_if_exists is TRUE and the server knows
 * no such atom. */
NoxAtom nox_atom_intern(const ilvochar *atom_name, ilvoint only_if_exists);
/* A new string with the atom's name, or NULL for an atom the server does
 * not know. */
ilvochar *nox_atom_name(NoxAtom atom);

/* Reads length bytes of the property from offset (in 32-bit units) on;
 * type 0 takes any type.  TRUE when the property was read: then the out
 * values given are set, data to a new block (free it with ilvo_free) of
 * *actual_length bytes with no terminator added.  FALSE for a property
 * that is absent (no out value is set), of another type than asked (the
 * actual type and format are set), or that could not be read. */
ilvoboolean nox_property_get(NoxWindow *window, NoxAtom property, NoxAtom type,
                             ilvoulong offset, ilvoulong length, ilvoint pdelete,
                             NoxAtom *actual_property_type, ilvoint *actual_format,
                             ilvoint *actual_length, ilvouchar **data);
/* Writes nelements items of format 8, 16 or 32. */
void nox_property_change(NoxWindow *window, NoxAtom property, NoxAtom type, ilvoint format,
                         NoxPropMode mode, const ilvouchar *data, ilvoint nelements);
void nox_property_delete(NoxWindow *window, NoxAtom property);

ILVO_END_DECLS

#endif /* NOX_PROPERTIES_H */
