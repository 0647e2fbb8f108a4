// The marshallers: one template, instantiated once per signature.
//
// A parameter kind reads its RuxArg entry into a tuple of the C arguments
// it stands for (one for most kinds, two for a c-callback).  The tuples
// are joined, the handler's type is derived from the joined tuple, and the
// handler is called with the object first and func_data last.  Everything
// is resolved at compile time, so each instance is straight-line code.
#include "ruxlib/object/ruxmarshallers.h"

#include <tuple>
#include <utility>

namespace {

struct Int {
  static std::tuple<ilvoint> read(const RuxArg &arg) { return {arg.value.int_data}; }
};
struct Bool {
  static std::tuple<ilvoboolean> read(const RuxArg &arg) { return {arg.value.bool_data}; }
};
struct Pointer {
  static std::tuple<ilvopointer> read(const RuxArg &arg) { return {arg.value.pointer_data}; }
};
// The byte as a signed char, whatever the signedness of plain char.
struct Char {
  static std::tuple<ilvoint> read(const RuxArg &arg) {
    return {static_cast<signed char>(arg.value.char_data)};
  }
};
// Passed as a float, not promoted: handlers declare a float parameter.
struct Float {
  static std::tuple<ilvofloat> read(const RuxArg &arg) { return {arg.value.float_data}; }
};
struct CCallback {
  static std::tuple<RuxFunction, ilvopointer> read(const RuxArg &arg) {
    return {arg.value.c_callback_data.func, arg.value.c_callback_data.func_data};
  }
};

template <typename Result, typename Arguments>
struct HandlerType;
template <typename Result, typename... Arguments>
struct HandlerType<Result, std::tuple<Arguments...>> {
  using type = Result (*)(RuxObject *, Arguments..., ilvopointer);
};

template <typename... Kinds, size_t... I>
auto read_parameters(const RuxArg *args, std::index_sequence<I...>) {
  return std::tuple_cat(Kinds::read(args[I])...);
}

template <typename Result, typename... Kinds>
void marshal(RuxObject *object, RuxSignalFunc func, ilvopointer func_data, RuxArg *args) {
  auto parameters = read_parameters<Kinds...>(args, std::index_sequence_for<Kinds...>{});
  auto handler = reinterpret_cast<typename HandlerType<Result, decltype(parameters)>::type>(func);
  auto call = [&](auto... values) { return handler(object, values..., func_data); };
  if constexpr (std::is_void_v<Result>) {
    std::apply(call, parameters);
  } else {
    Result *result = static_cast<Result *>(args[sizeof...(Kinds)].value.pointer_data);
    *result = std::apply(call, parameters);
  }
}

}  // namespace

#define RUX_MARSHALLER(name, ...)                                                      \
  void name(RuxObject *object, RuxSignalFunc func, ilvopointer func_data, RuxArg *args) { \
    marshal<__VA_ARGS__>(object, func, func_data, args);                               \
  }

RUX_MARSHALLER(rux_marshal_bool__none, ilvoboolean)
RUX_MARSHALLER(rux_marshal_bool__pointer, ilvoboolean, Pointer)
RUX_MARSHALLER(rux_marshal_bool__pointer_pointer_int_int, ilvoboolean, Pointer, Pointer, Int, Int)
RUX_MARSHALLER(rux_marshal_bool__pointer_int_int, ilvoboolean, Pointer, Int, Int)
RUX_MARSHALLER(rux_marshal_bool__pointer_int_int_int, ilvoboolean, Pointer, Int, Int, Int)
RUX_MARSHALLER(rux_marshal_bool__pointer_pointer_pointer_pointer, ilvoboolean, Pointer, Pointer,
               Pointer, Pointer)
RUX_MARSHALLER(rux_marshal_int__int, ilvoint, Int)
RUX_MARSHALLER(rux_marshal_int__pointer, ilvoint, Pointer)
RUX_MARSHALLER(rux_marshal_int__pointer_char_char, ilvoint, Pointer, Char, Char)
RUX_MARSHALLER(rux_marshal_none__bool, void, Bool)
RUX_MARSHALLER(rux_marshal_none__pointer, void, Pointer)
RUX_MARSHALLER(rux_marshal_none__c_callback, void, CCallback)
RUX_MARSHALLER(rux_marshal_none__c_callback_c_callback, void, CCallback, CCallback)
RUX_MARSHALLER(rux_marshal_none__int, void, Int)
RUX_MARSHALLER(rux_marshal_none__int_float, void, Int, Float)
RUX_MARSHALLER(rux_marshal_none__int_float_bool, void, Int, Float, Bool)
RUX_MARSHALLER(rux_marshal_none__int_int, void, Int, Int)
RUX_MARSHALLER(rux_marshal_none__int_int_pointer, void, Int, Int, Pointer)
RUX_MARSHALLER(rux_marshal_none__none, void)
RUX_MARSHALLER(rux_marshal_none__pointer_int, void, Pointer, Int)
RUX_MARSHALLER(rux_marshal_none__pointer_pointer, void, Pointer, Pointer)
RUX_MARSHALLER(rux_marshal_none__pointer_pointer_pointer, void, Pointer, Pointer, Pointer)
RUX_MARSHALLER(rux_marshal_none__pointer_int_int, void, Pointer, Int, Int)
RUX_MARSHALLER(rux_marshal_none__pointer_pointer_int_int, void, Pointer, Pointer, Int, Int)
RUX_MARSHALLER(rux_marshal_none__pointer_int_int_pointer_int_int, void, Pointer, Int, Int, Pointer,
               Int, Int)
RUX_MARSHALLER(rux_marshal_none__pointer_int_pointer, void, Pointer, Int, Pointer)
RUX_MARSHALLER(rux_marshal_none__int_pointer_int_int_int_pointer, void, Int, Pointer, Int, Int, Int,
               Pointer)
RUX_MARSHALLER(rux_marshal_none__int_pointer_int_int_int, void, Int, Pointer, Int, Int, Int)
RUX_MARSHALLER(rux_marshal_none__int_pointer, void, Int, Pointer)
