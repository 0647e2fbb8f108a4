/* Typed values: object arguments, signal parameters and signal results.
 *
 * A RuxArg is a type, a name and a value read by the fundamental of the
 * type.  As a signal result the value is a pointer to where the result is
 * to be stored (the RUX_RETLOC_ macros read it so).
 *
 * Arguments are named, typed properties of a class ("RuxButton::label"),
 * each described by a RuxArgInfo in a table of such records.  Object
 * arguments keep one table (ruxobject.h), containers another for the
 * arguments of their children; the calls here serve any table.  A name is
 * looked up along the ancestry of a type, optionally fixing the class with
 * "Class::"; a further "::" ends the argument's own name, so that
 * "signal::clicked" finds the argument "signal". */
#ifndef RUX_ARG_H
#define RUX_ARG_H

#include <stdarg.h>

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvohash.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/object/ruxtypeutils.h>

ILVO_BEGIN_DECLS

typedef struct _RuxObject RuxObject;
typedef struct _RuxArg RuxArg;

/* The shape every handler is stored as; the signal's marshaller calls it
 * with the signal's real parameters. */
typedef void (*RuxSignalFunc)(void);
/* TRUE keeps a timeout, idle function or quit handler. */
typedef ilvoboolean (*RuxFunction)(ilvopointer data);
/* A handler that takes its parameters as an array of n_args values. */
typedef void (*RuxCallbackMarshal)(RuxObject *object, ilvopointer data, ilvouint n_args,
                                   RuxArg *args);

struct _RuxArg {
  RuxType type;
  ilvochar *name;
  union {
    ilvochar char_data;
    ilvouchar uchar_data;
    ilvoboolean bool_data;
    ilvoint int_data;
    ilvouint uint_data;
    ilvolong long_data;
    ilvoulong ulong_data;
    ilvofloat float_data;
    ilvodouble double_data;
    ilvochar *string_data;
    ilvopointer pointer_data;
    RuxObject *object_data;

    struct {
      RuxSignalFunc f;
      ilvopointer d;
    } signal_data;
    struct {
      ilvoint n_args;
      RuxArg *args;
    } args_data;
    struct {
      RuxCallbackMarshal marshal;
      ilvopointer data;
      IlvoDestroyNotify notify;
    } callback_data;
    struct {
      RuxFunction func;
      ilvopointer func_data;
    } c_callback_data;
    struct {
      ilvopointer data;
      IlvoDestroyNotify notify;
    } foreign_data;
  } value;
};

/* The value of an argument, as an lvalue. */
#define RUX_VALUE_CHAR(a) ((a).value.char_data)
#define RUX_VALUE_UCHAR(a) ((a).value.uchar_data)
#define RUX_VALUE_BOOL(a) ((a).value.bool_data)
#define RUX_VALUE_INT(a) ((a).value.int_data)
#define RUX_VALUE_UINT(a) ((a).value.uint_data)
#define RUX_VALUE_LONG(a) ((a).value.long_data)
#define RUX_VALUE_ULONG(a) ((a).value.ulong_data)
#define RUX_VALUE_FLOAT(a) ((a).value.float_data)
#define RUX_VALUE_DOUBLE(a) ((a).value.double_data)
#define RUX_VALUE_STRING(a) ((a).value.string_data)
#define RUX_VALUE_ENUM(a) ((a).value.int_data)
#define RUX_VALUE_FLAGS(a) ((a).value.uint_data)
#define RUX_VALUE_BOXED(a) ((a).value.pointer_data)
#define RUX_VALUE_POINTER(a) ((a).value.pointer_data)
#define RUX_VALUE_OBJECT(a) ((a).value.object_data)
#define RUX_VALUE_SIGNAL(a) ((a).value.signal_data)
#define RUX_VALUE_ARGS(a) ((a).value.args_data)
#define RUX_VALUE_CALLBACK(a) ((a).value.callback_data)
#define RUX_VALUE_C_CALLBACK(a) ((a).value.c_callback_data)
#define RUX_VALUE_FOREIGN(a) ((a).value.foreign_data)

/* The result location of a signal's result entry, as a typed pointer. */
#define RUX_RETLOC_CHAR(a) ((ilvochar *)(a).value.pointer_data)
#define RUX_RETLOC_UCHAR(a) ((ilvouchar *)(a).value.pointer_data)
#define RUX_RETLOC_BOOL(a) ((ilvoboolean *)(a).value.pointer_data)
#define RUX_RETLOC_INT(a) ((ilvoint *)(a).value.pointer_data)
#define RUX_RETLOC_UINT(a) ((ilvouint *)(a).value.pointer_data)
#define RUX_RETLOC_LONG(a) ((ilvolong *)(a).value.pointer_data)
#define RUX_RETLOC_ULONG(a) ((ilvoulong *)(a).value.pointer_data)
#define RUX_RETLOC_FLOAT(a) ((ilvofloat *)(a).value.pointer_data)
#define RUX_RETLOC_DOUBLE(a) ((ilvodouble *)(a).value.pointer_data)
#define RUX_RETLOC_STRING(a) ((ilvochar **)(a).value.pointer_data)
#define RUX_RETLOC_ENUM(a) ((ilvoint *)(a).value.pointer_data)
#define RUX_RETLOC_FLAGS(a) ((ilvouint *)(a).value.pointer_data)
#define RUX_RETLOC_BOXED(a) ((ilvopointer *)(a).value.pointer_data)
#define RUX_RETLOC_POINTER(a) ((ilvopointer *)(a).value.pointer_data)
#define RUX_RETLOC_OBJECT(a) ((RuxObject **)(a).value.pointer_data)

typedef enum {
  RUX_ARG_READABLE = 1 << 0,
  RUX_ARG_WRITABLE = 1 << 1,
  RUX_ARG_CONSTRUCT = 1 << 2,      /* set on every construction */
  RUX_ARG_CONSTRUCT_ONLY = 1 << 3, /* only before the object is constructed */
  RUX_ARG_CHILD_ARG = 1 << 4,      /* a container's child argument */
  RUX_ARG_READWRITE = RUX_ARG_READABLE | RUX_ARG_WRITABLE,
  RUX_ARG_MASK = 0x1f
} RuxArgFlags;

/* Names given to a lookup are at most this long. */
#define RUX_MAX_ARG_NAME_LENGTH 248

typedef struct _RuxArgInfo RuxArgInfo;
struct _RuxArgInfo {
  RuxType class_type; /* the class that registered it */
  ilvochar *name;     /* the part of full_name after "::" */
  RuxType type;
  ilvouint arg_flags; /* RuxArgFlags */
  ilvochar *full_name; /* "Class::name" as registered, not copied */
  ilvouint arg_id;     /* handed to the class's set and get operations */
  ilvouint seq_id;     /* 1 for the class's first argument, then 2, ... */
};

/* Registers an argument in `table'.  The class part of the static name
 * must name a type derived from base_class_type; class_n_args_offset is
 * the position of the counter in that class's record that numbers its
 * arguments.  NULL, with a warning, when refused. */
RuxArgInfo *rux_arg_type_new_static(RuxType base_class_type, const ilvochar *arg_name,
                                    ilvouint class_n_args_offset,
                                    IlvoHashTable *arg_info_hash_table, RuxType arg_type,
                                    ilvouint arg_flags, ilvouint arg_id);
/* The name without a known class part: a pointer into arg_name, or NULL
 * for a malformed or overlong name. */
const ilvochar *rux_arg_name_strip_type(const ilvochar *arg_name);
/* NULL and the info, or an error text for the caller to free with
 * ilvo_free (and *info_p NULL). */
ilvochar *rux_arg_get_info(RuxType object_type, IlvoHashTable *arg_info_hash_table,
                           const ilvochar *arg_name, RuxArgInfo **info_p);
/* Reads name and value pairs up to a NULL name into a list of new RuxArg
 * records and a list of their infos, in the order given.  On an error
 * nothing is kept, both lists are NULL and the error text is returned
 * for the caller to free. */
ilvochar *rux_args_collect(RuxType object_type, IlvoHashTable *arg_info_hash_table,
                           IlvoSList **arg_list_p, IlvoSList **info_list_p,
                           const ilvochar *first_arg_name, va_list var_args);
/* Frees what rux_args_collect gave, except the string values. */
void rux_args_collect_cleanup(IlvoSList *arg_list, IlvoSList *info_list);
/* The arguments the class itself registered, in registration order, as
 * a new array of their types and full names; with arg_flags, a new array
 * of their flags too.  NULL and 0 for none.  Free with ilvo_free. */
RuxArg *rux_args_query(RuxType class_type, IlvoHashTable *arg_info_hash_table,
                       ilvouint32 **arg_flags, ilvouint *n_args_p);

RuxArg *rux_arg_new(RuxType arg_type);
/* Copies into dest_arg, or into a new record that shares the name; a
 * string value is duplicated. */
RuxArg *rux_arg_copy(RuxArg *src_arg, RuxArg *dest_arg);
/* With free_contents, a string value is freed too. */
void rux_arg_free(RuxArg *arg, ilvoboolean free_contents);

/* The key functions of argument tables: class type and name. */
ilvouint rux_arg_info_hash(ilvoconstpointer arg_info);
ilvoboolean rux_arg_info_equal(ilvoconstpointer arg_info_1, ilvoconstpointer arg_info_2);

ILVO_END_DECLS

#endif /* RUX_ARG_H */
