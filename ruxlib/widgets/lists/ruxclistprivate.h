// What the column list shares with the widgets built on it.
#pragma once

#include "ruxlib/widgets/lists/ruxclist.h"

// The element of row_list at the index, or NULL outside the list.  The
// list remembers the last element it looked up, so that walking the rows
// one by one from any start costs one step each.
IlvoList *rux_clist_row_link(RuxCList *clist, ilvoint row);

// Forgets the remembered element; whoever relinks row_list calls it.
void rux_clist_forget_row_link(RuxCList *clist);

// The style and the text and background graphics contexts a cell draws
// with.
void rux_clist_cell_gcs(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                        RuxStyle **style, NoxGC **fg_gc, NoxGC **bg_gc);

// Copies the part of the pixmap inside clip to x, y; the x after it.
ilvoint rux_clist_draw_cell_pixmap(NoxWindow *window, const NoxRectangle &clip, NoxGC *gc,
                                   NoxPixmap *pixmap, NoxBitmap *mask, ilvoint x, ilvoint y,
                                   ilvoint width, ilvoint height);

// From a row's top to the baseline of text in the style's font.
ilvoint rux_clist_text_baseline(RuxCList *clist, RuxStyle *style);

// Forgets the pressed button and releases the grabs and auto-scroll
// timers of a mouse selection.
void rux_clist_cancel_pointer(RuxCList *clist);

// Fits an automatic-width column after a cell of the row changed from
// old_width (no row: a cell went away), unless resizing is blocked.
void rux_clist_fit_column(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                          ilvoint old_width);
