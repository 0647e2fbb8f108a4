/* The type registry.
 *
 * Every class, enumeration, flags and boxed type has a 32-bit id.  A
 * fundamental type's id is its sequence number, 1 to 32; a derived type's
 * id is its sequence number (33 upward) shifted left by 8 and or-ed with
 * the low byte of its parent's id, so the low byte of any id names its
 * fundamental type.  Class records are built on first demand from the
 * parent's record and the initialisers of every ancestor; instances start
 * zero-filled with their class pointer set.  Nothing is ever unregistered.
 *
 * Enumeration and flags types carry a table of named values; boxed types
 * are only a name and an id for records that are not objects.  The ids of
 * the built-in ones are exported words (ruxtypebuiltins.h). */
#ifndef RUX_TYPE_UTILS_H
#define RUX_TYPE_UTILS_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>

ILVO_BEGIN_DECLS

typedef ilvouint32 RuxType;

typedef enum {
  RUX_TYPE_INVALID,
  RUX_TYPE_NONE,
  RUX_TYPE_CHAR,
  RUX_TYPE_UCHAR,
  RUX_TYPE_BOOL,
  RUX_TYPE_INT,
  RUX_TYPE_UINT,
  RUX_TYPE_LONG,
  RUX_TYPE_ULONG,
  RUX_TYPE_FLOAT,
  RUX_TYPE_DOUBLE,
  RUX_TYPE_STRING,
  RUX_TYPE_ENUM,
  RUX_TYPE_FLAGS,
  RUX_TYPE_BOXED,
  RUX_TYPE_POINTER,
  RUX_TYPE_SIGNAL,
  RUX_TYPE_ARGS,
  RUX_TYPE_CALLBACK,
  RUX_TYPE_C_CALLBACK,
  RUX_TYPE_FOREIGN,
  RUX_TYPE_OBJECT
} RuxFundamentalType;

/* The last predefined fundamental; 22 up to the maximum are free for
 * fundamentals that applications register ("foreign" fundamentals). */
#define RUX_TYPE_FUNDAMENTAL_LAST RUX_TYPE_OBJECT
#define RUX_TYPE_FUNDAMENTAL_MAX 32

#define RUX_TYPE_SEQNO(type) ((type) > 0xff ? (type) >> 8 : (type))
/* A RuxType, not a RuxFundamentalType: foreign fundamentals lie beyond the
 * enumeration's values. */
#define RUX_FUNDAMENTAL_TYPE(type) ((RuxType)((type) & 0xff))

#define RUX_TYPE_IDENTIFIER (rux_identifier_get_type())

/* The head of every class record and of every instance. */
typedef struct _RuxTypeClass RuxTypeClass;
typedef struct _RuxTypeObject RuxTypeObject;

struct _RuxTypeClass {
  RuxType type;
};

struct _RuxTypeObject {
  RuxTypeClass *klass;
};

typedef void (*RuxClassInitFunc)(ilvopointer klass);
typedef void (*RuxObjectInitFunc)(ilvopointer object, ilvopointer klass);

/* What rux_type_unique registers; the registry keeps a copy. */
typedef struct _RuxTypeInfo RuxTypeInfo;
struct _RuxTypeInfo {
  const ilvochar *type_name;
  ilvouint32 object_size;
  ilvouint32 class_size;
  /* Called with the new class record, after the base-class initialisers. */
  RuxClassInitFunc class_init_func;
  /* Called with a new instance and the class record of its type. */
  RuxObjectInitFunc object_init_func;
  /* Enumeration and flags types keep their value table here. */
  ilvopointer reserved_1;
  ilvopointer reserved_2;
  /* Called with the class record of the type and of every type derived
   * from it, right after the parent's record was copied in. */
  RuxClassInitFunc base_class_init_func;
};

/* Answered by rux_type_query; the caller frees it with ilvo_free. */
typedef struct _RuxTypeQuery RuxTypeQuery;
struct _RuxTypeQuery {
  RuxType type;
  const ilvochar *type_name;
  ilvouint32 object_size;
  ilvouint32 class_size;
};

/* One named value of an enumeration or flags type.  A table ends with an
 * entry whose name and nick are both NULL. */
typedef struct _RuxEnumValue RuxEnumValue;
typedef struct _RuxEnumValue RuxFlagValue;
struct _RuxEnumValue {
  ilvoint32 value;
  const ilvochar *value_name;
  const ilvochar *value_nick;
};

/* Casts and class tests through the registry.  The casts only warn on a
 * mismatch and hand the pointer on unchanged. */
#define RUX_CHECK_CAST(tobj, cast_type, cast) \
  ((cast *)rux_type_check_object_cast((RuxTypeObject *)(tobj), (cast_type)))
#define RUX_CHECK_CLASS_CAST(tclass, cast_type, cast) \
  ((cast *)rux_type_check_class_cast((RuxTypeClass *)(tclass), (cast_type)))
#define RUX_CHECK_CLASS_TYPE(type_class, otype) \
  ((type_class) != NULL && rux_type_is_a(((RuxTypeClass *)(type_class))->type, (otype)))
#define RUX_CHECK_TYPE(type_object, otype) \
  ((type_object) != NULL &&                \
   RUX_CHECK_CLASS_TYPE(((RuxTypeObject *)(type_object))->klass, (otype)))

/* Registers the fundamental types, RuxObject and the built-in types; does
 * nothing once any type exists. */
void rux_type_init(void);
void rux_type_init_builtin_types(void);

/* A new type under parent_type (0: a new fundamental), or 0 with a warning
 * when the name is taken or the parent unknown.  The name is copied. */
RuxType rux_type_unique(RuxType parent_type, const RuxTypeInfo *type_info);
/* Later instances come from a memory chunk of n_chunks instances a block
 * (0: the heap); refused once an instance of the type exists. */
void rux_type_set_chunk_alloc(RuxType type, ilvouint n_chunks);

const ilvochar *rux_type_name(RuxType type);
RuxType rux_type_from_name(const ilvochar *name);
RuxType rux_type_parent(RuxType type);
/* The class record, built on first demand; NULL for a type without one. */
ilvopointer rux_type_class(RuxType type);
ilvopointer rux_type_parent_class(RuxType type);
/* The registry's own list of the ids of the direct derived types. */
IlvoList *rux_type_children_types(RuxType type);
ilvopointer rux_type_new(RuxType type);
/* Returns an instance's memory; runs no finaliser. */
void rux_type_free(RuxType type, ilvopointer mem);
void rux_type_describe_heritage(RuxType type);
void rux_type_describe_tree(RuxType type, ilvoboolean show_size);
ilvoboolean rux_type_is_a(RuxType type, RuxType is_a_type);
RuxTypeObject *rux_type_check_object_cast(RuxTypeObject *type_object, RuxType cast_type);
RuxTypeClass *rux_type_check_class_cast(RuxTypeClass *klass, RuxType cast_type);
RuxTypeQuery *rux_type_query(RuxType type);

/* Variable arguments of a foreign fundamental are read as its varargs
 * type, one of the predefined fundamentals 1 to 20. */
void rux_type_set_varargs_type(RuxType foreign_type, RuxType varargs_type);
RuxType rux_type_get_varargs_type(RuxType foreign_type);

/* The value tables are the caller's and must live as long as the process. */
RuxType rux_type_register_enum(const ilvochar *type_name, RuxEnumValue *values);
RuxType rux_type_register_flags(const ilvochar *type_name, RuxFlagValue *values);
RuxEnumValue *rux_type_enum_get_values(RuxType enum_type);
RuxFlagValue *rux_type_flags_get_values(RuxType flags_type);
/* The first value whose name, or else whose nick, is value_name. */
RuxEnumValue *rux_type_enum_find_value(RuxType enum_type, const ilvochar *value_name);
RuxFlagValue *rux_type_flags_find_value(RuxType flags_type, const ilvochar *value_name);

/* The type of the identifiers that resource files and key bindings pass. */
RuxType rux_identifier_get_type(void);

ILVO_END_DECLS

#include <ruxlib/object/ruxtypebuiltins.h>

#ifdef RUXLIB_COMPILATION
#include "ruxlib/object/ruxtypecastinternal.h"
#endif

#endif /* RUX_TYPE_UTILS_H */
