// What the list item shares with the other lists of the library.
#pragma once

#include "ruxlib/core/ruxbindings.h"

// The arrow, page, Home and End keys of a list: "scroll_vertical",
// "scroll_horizontal" and, with Shift, "extend_selection".
void rux_list_item_add_move_bindings(RuxBindingSet *set);
