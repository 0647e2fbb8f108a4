/* Typed values: object arguments, signal parameters and signal results.
 *
 * A RuxArg is a type, a name and a value read by the fundamental of the
 * type.  As a signal result the value is a pointer to where the result is
 * to be stored (the RUX_RETLOC_ macros read it so). */
#ifndef RUX_ARG_H
#define RUX_ARG_H

#include <ilvo/ilvotypes.h>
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

ILVO_END_DECLS

#endif /* RUX_ARG_H */
