/* Accelerators: key combinations that activate signals of objects.
 *
 * An accelerator group maps key combinations to signals of target objects
 * (pressing Control+S emits "activate" on a menu item).  Groups are
 * attached to objects, usually top-level windows; an object that receives a
 * key asks its attached groups, newest first, then the process-wide default
 * group.  Entries are never made directly: rux_accel_group_add emits the
 * target's "add-accelerator" signal, whose class handler
 * (rux_accel_group_handle_add) creates the entry, and removing emits
 * "remove-accelerator".  So classes and applications can veto, follow or
 * record accelerator changes.
 *
 * Accelerators are written as text such as "<Control>q" or "<Shift><Alt>F1":
 * modifier words in angle brackets followed by an X key symbol name.  This
 * header also holds that syntax's parser and printer, the test of which key
 * combinations may be accelerators at all, and the process-wide default
 * modifier mask that new accelerator groups copy. */
#ifndef RUX_ACCEL_GROUP_H
#define RUX_ACCEL_GROUP_H

#include <ilvo/ilvolist.h>
#include <noxlib/nox.h>
#include <ruxlib/object/ruxobject.h>
#include <ruxlib/object/ruxsignal.h>

ILVO_BEGIN_DECLS

typedef enum {
  RUX_ACCEL_VISIBLE = 1 << 0,        /* shown, e.g. by an accelerator label */
  RUX_ACCEL_SIGNAL_VISIBLE = 1 << 1, /* the signal is shown with it */
  RUX_ACCEL_LOCKED = 1 << 2,         /* cannot be replaced or removed */
  RUX_ACCEL_MASK = 0x07
} RuxAccelFlags;

typedef struct _RuxAccelGroup RuxAccelGroup;
typedef struct _RuxAccelEntry RuxAccelEntry;

struct _RuxAccelGroup {
  ilvouint32 ref_count;
  /* While above 0 nothing can be added to or removed from the group. */
  ilvouint32 lock_count;
  /* The modifiers that count for this group's combinations. */
  NoxModifierType modifier_mask;
  /* The objects the group is attached to, newest first. */
  IlvoSList *attach_objects;
};

struct _RuxAccelEntry {
  RuxAccelGroup *accel_group;
  ilvouint32 accelerator_key; /* always lower case */
  NoxModifierType accelerator_mods; /* masked with the group's modifier_mask */
  RuxAccelFlags accel_flags;
  RuxObject *object; /* the target */
  ilvouint signal_id; /* emitted on the target, without parameters */
};

/* Accelerator groups. */

/* A new group: one reference, unlocked, the current default modifier mask,
 * attached nowhere. */
RuxAccelGroup *rux_accel_group_new(void);
/* The process-wide group tried after an object's own; never freed. */
RuxAccelGroup *rux_accel_group_get_default(void);
RuxAccelGroup *rux_accel_group_ref(RuxAccelGroup *accel_group);
/* The last reference frees the group, unless it is the default group or
 * still attached (a critical message then, and the group stays). */
void rux_accel_group_unref(RuxAccelGroup *accel_group);
/* Attaching references the group; destroying the object detaches it. */
void rux_accel_group_attach(RuxAccelGroup *accel_group, RuxObject *object);
void rux_accel_group_detach(RuxAccelGroup *accel_group, RuxObject *object);
/* Locks nest; a locked group neither gains nor loses entries. */
void rux_accel_group_lock(RuxAccelGroup *accel_group);
void rux_accel_group_unlock(RuxAccelGroup *accel_group);
/* A locked entry cannot be replaced or removed. */
void rux_accel_group_lock_entry(RuxAccelGroup *accel_group, ilvouint accel_key,
                                NoxModifierType accel_mods);
void rux_accel_group_unlock_entry(RuxAccelGroup *accel_group, ilvouint accel_key,
                                  NoxModifierType accel_mods);
/* The entry for the combination (key in either case, modifiers outside
 * the group's mask ignored), or NULL. */
RuxAccelEntry *rux_accel_group_get_entry(RuxAccelGroup *accel_group, ilvouint accel_key,
                                         NoxModifierType accel_mods);
/* Emits the entry's signal on its target; FALSE when there is no entry or
 * the target is an insensitive widget. */
ilvoboolean rux_accel_group_activate(RuxAccelGroup *accel_group, ilvouint accel_key,
                                     NoxModifierType accel_mods);
/* Tries the object's attached groups, newest first, then the default
 * group; FALSE at once for a combination that cannot be an accelerator. */
ilvoboolean rux_accel_groups_activate(RuxObject *object, ilvouint accel_key,
                                      NoxModifierType accel_mods);
/* Binds the combination to the object's parameterless signal accel_signal.
 * The combination's old binding in this group, and its bindings in the
 * other groups of the objects this group is attached to, are removed
 * first; nothing changes when the group or the old entry is locked, or
 * when a handler keeps the old entry. */
void rux_accel_group_add(RuxAccelGroup *accel_group, ilvouint accel_key,
                         NoxModifierType accel_mods, RuxAccelFlags accel_flags,
                         RuxObject *object, const ilvochar *accel_signal);
/* Unbinds the combination, which must target the object. */
void rux_accel_group_remove(RuxAccelGroup *accel_group, ilvouint accel_key,
                            NoxModifierType accel_mods, RuxObject *object);

/* The class handlers of "add-accelerator" and "remove-accelerator": they
 * create and drop the entries. */
void rux_accel_group_handle_add(RuxObject *object, ilvouint accel_signal_id,
                                RuxAccelGroup *accel_group, ilvouint accel_key,
                                NoxModifierType accel_mods, RuxAccelFlags accel_flags);
void rux_accel_group_handle_remove(RuxObject *object, RuxAccelGroup *accel_group,
                                   ilvouint accel_key, NoxModifierType accel_mods);
/* Create "add-accelerator" (signal id, group, key, modifiers, flags) and
 * "remove-accelerator" (group, key, modifiers) for a class that can carry
 * accelerators; handler_offset is the position of the class handler slot
 * in the class record.  Answer the signal id. */
ilvouint rux_accel_group_create_add(RuxType class_type, RuxSignalRunType signal_flags,
                                    ilvouint handler_offset);
ilvouint rux_accel_group_create_remove(RuxType class_type, RuxSignalRunType signal_flags,
                                       ilvouint handler_offset);

/* The object's own lists (not copies), newest first: the groups attached
 * to it, and the entries that target it. */
IlvoSList *rux_accel_groups_from_object(RuxObject *object);
IlvoSList *rux_accel_group_entries_from_object(RuxObject *object);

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
