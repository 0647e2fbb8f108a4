// The reference-counted base object: its type registration.
#include "ruxlib/object/ruxobject.h"

#include <ilvo/ilvolog.h>

RuxType rux_object_get_type(void) { return RUX_TYPE_OBJECT; }

void rux_object_init_type(void) {
  RuxTypeInfo object_info = {};
  object_info.type_name = "RuxObject";
  object_info.object_size = sizeof(RuxObject);
  object_info.class_size = sizeof(RuxObjectClass);
  RuxType object_type = rux_type_unique(0, &object_info);
  ilvo_assert(object_type == RUX_TYPE_OBJECT);
}
