/* The marshallers of the toolkit's signals.
 *
 * rux_marshal_RESULT__PARAMETERS calls a handler as
 *   RESULT handler (RuxObject *object, PARAMETERS..., ilvopointer func_data)
 * reading each parameter from its RuxArg entry: int, bool and pointer as
 * one word, char as its byte sign-extended to an int, float as a float,
 * and c_callback as two arguments, the function and its data.  A result
 * is stored, whole, through the location in the entry after the
 * parameters. */
#ifndef RUX_MARSHALLERS_H
#define RUX_MARSHALLERS_H

#include <ilvo/ilvotypes.h>
#include <ruxlib/object/ruxarg.h>
#include <ruxlib/object/ruxobject.h>

ILVO_BEGIN_DECLS

#define RUX_MARSHALLER_DECL(name) \
  void name(RuxObject *object, RuxSignalFunc func, ilvopointer func_data, RuxArg *args)

RUX_MARSHALLER_DECL(rux_marshal_bool__none);
RUX_MARSHALLER_DECL(rux_marshal_bool__pointer);
RUX_MARSHALLER_DECL(rux_marshal_bool__pointer_pointer_int_int);
RUX_MARSHALLER_DECL(rux_marshal_bool__pointer_int_int);
RUX_MARSHALLER_DECL(rux_marshal_bool__pointer_int_int_int);
RUX_MARSHALLER_DECL(rux_marshal_bool__pointer_pointer_pointer_pointer);
RUX_MARSHALLER_DECL(rux_marshal_int__int);
RUX_MARSHALLER_DECL(rux_marshal_int__pointer);
RUX_MARSHALLER_DECL(rux_marshal_int__pointer_char_char);
RUX_MARSHALLER_DECL(rux_marshal_none__bool);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer);
RUX_MARSHALLER_DECL(rux_marshal_none__c_callback);
RUX_MARSHALLER_DECL(rux_marshal_none__c_callback_c_callback);
RUX_MARSHALLER_DECL(rux_marshal_none__int);
RUX_MARSHALLER_DECL(rux_marshal_none__int_float);
RUX_MARSHALLER_DECL(rux_marshal_none__int_float_bool);
RUX_MARSHALLER_DECL(rux_marshal_none__int_int);
RUX_MARSHALLER_DECL(rux_marshal_none__int_int_pointer);
RUX_MARSHALLER_DECL(rux_marshal_none__none);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer_int);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer_pointer);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer_pointer_pointer);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer_int_int);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer_pointer_int_int);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer_int_int_pointer_int_int);
RUX_MARSHALLER_DECL(rux_marshal_none__pointer_int_pointer);
RUX_MARSHALLER_DECL(rux_marshal_none__int_pointer_int_int_int_pointer);
RUX_MARSHALLER_DECL(rux_marshal_none__int_pointer_int_int_int);
RUX_MARSHALLER_DECL(rux_marshal_none__int_pointer);

#undef RUX_MARSHALLER_DECL

ILVO_END_DECLS

#endif /* RUX_MARSHALLERS_H */
