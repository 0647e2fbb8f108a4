// Reading one typed value from variable arguments.  Signal emission and
// the argument lists of objects and containers read their values the same
// way, by the C promotion of the type's fundamental.  Internal to ruxlib.
#ifndef RUX_ARG_COLLECT_H
#define RUX_ARG_COLLECT_H

#include <cstdarg>
#include <string>

#include "ruxlib/object/ruxarg.h"

namespace rux {

// How collecting one value went.  After an error that lost the position in
// the argument list nothing more can be read.
enum class Collected { OK, ERROR, LOST };

// Reads the value of arg.type into arg.value; on an error, says why in
// `error'.
Collected collect_arg_value(RuxArg &arg, va_list *args, std::string &error);

}  // namespace rux

#endif  // RUX_ARG_COLLECT_H
