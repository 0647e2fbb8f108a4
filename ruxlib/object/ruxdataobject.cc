// The base class of shared data objects.
#include "ruxlib/object/ruxdataobject.h"

#include "ruxlib/object/ruxmarshallers.h"
#include "ruxlib/object/ruxsignal.h"

namespace {

// Registers RuxData as a type derived from RuxObject on the first request for its type number, and
// gives its class one signal, which has no parameters and no result.
enum { DISCONNECT, LAST_SIGNAL };
ilvouint data_signals[LAST_SIGNAL];

void data_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  data_signals[DISCONNECT] =
      rux_signal_new("disconnect", RUX_RUN_FIRST, object_class->type,
                     RUX_SIGNAL_OFFSET(RuxDataClass, disconnect), rux_marshal_none__none,
                     RUX_TYPE_NONE, 0);
  rux_object_class_add_signals(object_class, data_signals, LAST_SIGNAL);
}

}  // namespace

RuxType rux_data_get_type(void) {
  // 0 stands for not registered yet: the first call registers the type, later calls return the
  // stored number.
  static RuxType data_type = 0;
  if (!data_type) {
    RuxTypeInfo data_info = {};
    data_info.type_name = "RuxData";
    data_info.object_size = sizeof(RuxData);
    data_info.class_size = sizeof(RuxDataClass);
    data_info.class_init_func = data_class_init;
    data_type = rux_type_unique(RUX_TYPE_OBJECT, &data_info);
  }
  return data_type;
}
