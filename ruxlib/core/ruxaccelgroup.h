/* Accelerators: key combinations that activate signals of objects.
 *
 * Accelerators are written as text such as "<Control>q" or "<Shift><Alt>F1":
 * modifier words in angle brackets followed by an X key symbol name.  This
 * header holds that syntax's parser and printer, the test of which key
 * combinations may be accelerators at all, and the process-wide default
 * modifier mask that new accelerator groups copy. */
#ifndef RUX_ACCEL_GROUP_H
#define RUX_ACCEL_GROUP_H

#include <noxlib/nox.h>

ILVO_BEGIN_DECLS

/* Accelerator names. */

/* FALSE for control characters (below 32) and for the keys that editing,
 * focus movement, the modifiers themselves and the X server need
 * (BackSpace, Delete, Tab, the arrows, Shift_L, Num_Lock, ...).  The
 * modifiers do not matter. */
ilvoboolean rux_accelerator_valid(ilvouint keyval, NoxModifierType modifiers);
/* Reads text such as "<Control><Shift>a".  The modifier words are
 * <Release>, <Control>, <Ctrl>, <Ctl>, <Shift>, <Shft>, <Alt> and <Mod1> to
 * <Mod5>, in any letter case; other groups in angle brackets are skipped.
 * The rest of the text names the key; the key symbol comes back in lower
 * case, 0 for an unknown name.  Either output may be NULL. */
void rux_accelerator_parse(const ilvochar *accelerator, ilvouint *accelerator_key,
                           NoxModifierType *accelerator_mods);
/* The text of a combination in the form rux_accelerator_parse reads, with
 * the key in lower case; Lock and the pointer button bits are not written.
 * A key symbol without a name gives only the modifier words.  Free the
 * string with ilvo_free. */
ilvochar *rux_accelerator_name(ilvouint accelerator_key, NoxModifierType accelerator_mods);
/* The modifiers that count for accelerator groups created from now on;
 * initially Shift, Control and Mod1 (Alt). */
void rux_accelerator_set_default_mod_mask(NoxModifierType default_mod_mask);
ilvouint rux_accelerator_get_default_mod_mask(void);

ILVO_END_DECLS

#endif /* RUX_ACCEL_GROUP_H */
