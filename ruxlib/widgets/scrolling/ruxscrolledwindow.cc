// The scrolled window's type: its record and the defaults of a new one.
// Its scroll bars, their policies and the placement of the child come
// with the scroll bars themselves.
#include "ruxlib/widgets/scrolling/ruxscrolledwindow.h"

namespace {

void scrolled_window_class_init(ilvopointer klass) {
  static_cast<RuxScrolledWindowClass *>(klass)->scrollbar_spacing = 3;
}

void scrolled_window_init(ilvopointer instance, ilvopointer) {
  auto *scrolled_window = static_cast<RuxScrolledWindow *>(instance);
  RUX_WIDGET_SET_FLAGS(scrolled_window, RUX_NO_WINDOW);
  rux_container_set_resize_mode(RUX_CONTAINER(scrolled_window), RUX_RESIZE_QUEUE);
  scrolled_window->hscrollbar = nullptr;
  scrolled_window->vscrollbar = nullptr;
  scrolled_window->hscrollbar_policy = RUX_POLICY_ALWAYS;
  scrolled_window->vscrollbar_policy = RUX_POLICY_ALWAYS;
  scrolled_window->hscrollbar_visible = FALSE;
  scrolled_window->vscrollbar_visible = FALSE;
  scrolled_window->window_placement = RUX_CORNER_TOP_LEFT;
}

}  // namespace

RuxType rux_scrolled_window_get_type(void) {
  static RuxType scrolled_window_type = 0;
  if (!scrolled_window_type) {
    RuxTypeInfo scrolled_window_info = {};
    scrolled_window_info.type_name = "RuxScrolledWindow";
    scrolled_window_info.object_size = sizeof(RuxScrolledWindow);
    scrolled_window_info.class_size = sizeof(RuxScrolledWindowClass);
    scrolled_window_info.class_init_func = scrolled_window_class_init;
    scrolled_window_info.object_init_func = scrolled_window_init;
    scrolled_window_type = rux_type_unique(RUX_TYPE_BIN, &scrolled_window_info);
  }
  return scrolled_window_type;
}
