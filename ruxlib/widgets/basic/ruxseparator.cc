// The separator base: a windowless widget; its subclasses choose the
// direction of the line.
#include "ruxlib/widgets/basic/ruxseparator.h"

namespace {

void separator_init(ilvopointer object, ilvopointer) {
  RUX_WIDGET_SET_FLAGS(static_cast<RuxWidget *>(object), RUX_NO_WINDOW);
}

}  // namespace

RuxType rux_separator_get_type(void) {
  static RuxType separator_type = 0;
  if (!separator_type) {
    RuxTypeInfo separator_info = {};
    separator_info.type_name = "RuxSeparator";
    separator_info.object_size = sizeof(RuxSeparator);
    separator_info.class_size = sizeof(RuxSeparatorClass);
    separator_info.object_init_func = separator_init;
    separator_type = rux_type_unique(RUX_TYPE_WIDGET, &separator_info);
  }
  return separator_type;
}
