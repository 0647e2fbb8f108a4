/* The reference-counted base object.
 *
 * RuxObject is the fundamental type 21.  Every instance record of a class
 * begins with its parent's instance record, and every class record with
 * its parent's class record, down to these two. */
#ifndef RUX_OBJECT_H
#define RUX_OBJECT_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ilvo/ilvodataset.h>
#include <ruxlib/object/ruxtypeutils.h>

ILVO_BEGIN_DECLS

typedef struct _RuxObject RuxObject;
typedef struct _RuxObjectClass RuxObjectClass;
struct _RuxArg;

struct _RuxObject {
  RuxObjectClass *klass;
  /* RuxObjectFlags in bits 0 to 3; the bits from 0x10 up are the
   * subclasses'. */
  ilvouint32 flags;
  ilvouint32 ref_count;
  IlvoData *object_data;
};

struct _RuxObjectClass {
  RuxType type;
  /* The ids of the signals of this class; never inherited. */
  ilvouint32 *signals;
  ilvouint32 nsignals;
  ilvouint32 n_args;
  IlvoSList *construct_args;

  void (*set_arg)(RuxObject *object, struct _RuxArg *arg, ilvouint arg_id);
  void (*get_arg)(RuxObject *object, struct _RuxArg *arg, ilvouint arg_id);
  void (*shutdown)(RuxObject *object);
  void (*destroy)(RuxObject *object);
  void (*finalize)(RuxObject *object);
};

RuxType rux_object_get_type(void);
/* Registers RuxObject as the fundamental type 21, from rux_type_init. */
void rux_object_init_type(void);

ILVO_END_DECLS

#endif /* RUX_OBJECT_H */
