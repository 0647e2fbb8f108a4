// What the column list shares with the widgets built on it.
#pragma once

#include "ruxlib/widgets/lists/ruxclist.h"

// The element of row_list at the index, or NULL outside the list.  The
// list remembers the last element it looked up, so that walking the rows
// one by one from any start costs one step each.
IlvoList *rux_clist_row_link(RuxCList *clist, ilvoint row);

// Forgets the remembered element; whoever relinks row_list calls it.
void rux_clist_forget_row_link(RuxCList *clist);
