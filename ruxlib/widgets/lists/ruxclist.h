/* The column list: rows of cells under a row of title buttons, one button
 * per column.  A cell holds nothing, a text, a pixmap, or a pixmap followed
 * by a text.  The list draws its rows itself into one window, scrolls
 * through two adjustments, selects rows in four modes with the keyboard
 * and the mouse, lets the user resize and click columns, sorts its rows
 * and lets the user drag a row to a new place.
 *
 * Geometry, in pixels: one pixel row lies between two rows and above the
 * first; a row's pitch is row_height + 1, and the top of row r in the list
 * window is r * (row_height + 1) + 1 + voffset.  A cell's text starts 3
 * pixels inside the cell; no column is narrower than 5.
 *
 * The column tree derives from this list and replaces many of the class
 * operations, so the class record below is its contract. */
#ifndef RUX_CLIST_H
#define RUX_CLIST_H

#include <ilvo/ilvolist.h>
#include <ilvo/ilvomemchunk.h>
#include <ilvo/ilvotypes.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxcontainer.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxstyle.h>
#include <ruxlib/object/ruxadjustment.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_CLIST (rux_clist_get_type())
#define RUX_CLIST(obj) RUX_CHECK_CAST((obj), RUX_TYPE_CLIST, RuxCList)
#define RUX_CLIST_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_CLIST, RuxCListClass)
#define RUX_IS_CLIST(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_CLIST)
#define RUX_IS_CLIST_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_CLIST)

/* The bits of RuxCList.flags. */
enum {
  RUX_CLIST_RESIZING_COLUMN = 1 << 0,     /* a column-width drag is in progress */
  RUX_CLIST_ROW_HEIGHT_SET = 1 << 1,      /* row_height was set, else it follows the font */
  RUX_CLIST_SHOW_TITLES = 1 << 2,         /* the title buttons are shown */
  RUX_CLIST_FOCUS_AWAY = 1 << 3,          /* the body does not hold the keyboard focus */
  RUX_CLIST_ADD_MODE = 1 << 4,            /* extended-selection add mode */
  RUX_CLIST_AUTO_SORT = 1 << 5,           /* rows stay sorted */
  RUX_CLIST_AUTO_RESIZE_BLOCKED = 1 << 6, /* automatic widths are not recomputed */
  RUX_CLIST_REORDERABLE = 1 << 7,         /* rows can be dragged */
  RUX_CLIST_USE_DRAG_ICONS = 1 << 8,      /* a row drag shows the default icon */
  RUX_CLIST_DRAW_DRAG_LINE = 1 << 9,      /* drop places show as lines between rows */
  RUX_CLIST_DRAW_DRAG_RECT = 1 << 10      /* drop places show as a box around a row */
};

/* What a cell holds.  No function of the list fills or draws WIDGET. */
typedef enum {
  RUX_CELL_EMPTY = 0,
  RUX_CELL_TEXT = 1,
  RUX_CELL_PIXMAP = 2,
  RUX_CELL_PIXTEXT = 3,
  RUX_CELL_WIDGET = 4
} RuxCellType;

/* Where a dragged row would land relative to the row under the pointer. */
typedef enum {
  RUX_CLIST_DRAG_NONE = 0,
  RUX_CLIST_DRAG_BEFORE = 1,
  RUX_CLIST_DRAG_INTO = 2,
  RUX_CLIST_DRAG_AFTER = 3
} RuxCListDragPos;

/* What a mouse button does in the list; button 1 selects and drags. */
typedef enum {
  RUX_BUTTON_IGNORED = 0,
  RUX_BUTTON_SELECTS = 1 << 0,
  RUX_BUTTON_DRAGS = 1 << 1,
  RUX_BUTTON_EXPANDS = 1 << 2
} RuxButtonAction;

/* How much of a row the list window shows. */
typedef enum {
  RUX_VISIBILITY_NONE = 0,
  RUX_VISIBILITY_PARTIAL = 1,
  RUX_VISIBILITY_FULL = 2
} RuxVisibility;

typedef enum { RUX_SORT_ASCENDING = 0, RUX_SORT_DESCENDING = 1 } RuxSortType;

typedef struct _RuxCList RuxCList;
typedef struct _RuxCListClass RuxCListClass;
typedef struct _RuxCListColumn RuxCListColumn;
typedef struct _RuxCListRow RuxCListRow;
typedef struct _RuxCell RuxCell;
typedef struct _RuxCListCellInfo RuxCListCellInfo;
typedef struct _RuxCListDestInfo RuxCListDestInfo;

/* Negative when row a sorts before row b. */
typedef ilvoint (*RuxCListCompareFunc)(RuxCList *clist, ilvoconstpointer row_a,
                                       ilvoconstpointer row_b);

/* A cell: the pressed cell of the list and the payload of a row drag. */
struct _RuxCListCellInfo {
  ilvoint row;
  ilvoint column;
};

/* The drop side's record of the row under the pointer during a drag. */
struct _RuxCListDestInfo {
  RuxCListCellInfo cell;
  RuxCListDragPos insert_pos;
};

struct _RuxCell {
  RuxCellType type;
  ilvoint16 vertical;   /* downward shift of the contents */
  ilvoint16 horizontal; /* rightward shift of the contents */
  RuxStyle *style;      /* the cell's own style, or NULL */
  /* The list owns the text and one reference on the pixmap and mask. */
  union {
    ilvochar *text;
    struct {
      NoxPixmap *pixmap;
      NoxBitmap *mask;
    } pixmap;
    struct {
      ilvochar *text;
      ilvouint8 spacing; /* pixels between pixmap and text */
      NoxPixmap *pixmap;
      NoxBitmap *mask;
    } pixtext;
    RuxWidget *widget;
  } contents;
};

struct _RuxCListRow {
  RuxCell *cells;             /* one per column */
  RuxStateType state;         /* NORMAL or SELECTED */
  NoxColor foreground;        /* the row's text colour, when fg_set */
  NoxColor background;        /* the row's background, when bg_set */
  RuxStyle *style;            /* the row's own style, or NULL */
  ilvopointer data;           /* the application's row data */
  IlvoDestroyNotify destroy;  /* called with data when the row is deleted */
  ilvouint fg_set : 1;
  ilvouint bg_set : 1;
  ilvouint selectable : 1;
};

struct _RuxCListColumn {
  ilvochar *title;          /* owned copy, or NULL */
  NoxRectangle area;        /* x and width: text start and width, unscrolled */
  RuxWidget *button;        /* the title button, or NULL */
  NoxWindow *resize_window; /* input-only resize handle, while realized */
  ilvoint width;            /* the width set for the column */
  ilvoint min_width;        /* -1: none */
  ilvoint max_width;        /* -1: none */
  RuxJustification justification;
  ilvouint visible : 1;
  ilvouint width_set : 1;   /* width was set and rules the layout */
  ilvouint resizeable : 1;  /* the user may drag the handle */
  ilvouint auto_resize : 1; /* the width follows the widest cell */
  ilvouint button_passive : 1;
};

struct _RuxCList {
  RuxContainer container;

  ilvouint16 flags; /* RUX_CLIST_* */

  IlvoMemChunk *row_chunk;  /* row records */
  IlvoMemChunk *cell_chunk; /* cell arrays, one per row */

  /* While above 0 no row is redrawn and the adjustments stay. */
  ilvoint freeze_count;

  /* The widget area inside the border width, in the widget window. */
  NoxRectangle inner_area;

  ilvoint rows;
  /* From a row's top to the text baseline, for the widget's style. */
  ilvoint text_baseline;
  ilvoint row_height;
  /* The rows, each element's data a RuxCListRow, and the last element. */
  IlvoList *row_list;
  IlvoList *row_list_tail;

  ilvoint columns; /* fixed by construction */
  NoxRectangle title_area;
  NoxWindow *title_window;
  RuxCListColumn *column_info;

  NoxWindow *list_window; /* where the rows are drawn */
  ilvoint list_window_width;
  ilvoint list_window_height;

  /* Scroll offsets, 0 or negative. */
  ilvoint hoffset;
  ilvoint voffset;

  RuxShadowType shadow_type;
  RuxSelectionMode selection_mode;

  /* Selected row indices (ILVO_INT_TO_POINTER) in selection order. */
  IlvoList *selection;
  IlvoList *selection_tail;

  IlvoList *undo_selected;   /* rows undo selects again */
  IlvoList *undo_unselected; /* rows undo unselects again */
  ilvoint undo_focus;        /* the focus row undo restores */

  ilvouint8 button_actions[5]; /* RuxButtonAction per mouse button 1 to 5 */
  ilvouint8 pressed_button;    /* the button of the tracked press, 0 none */
  RuxCListCellInfo pressed_cell; /* the cell of that press */

  RuxAdjustment *hadjustment;
  RuxAdjustment *vadjustment;

  NoxGC *xor_gc;
  NoxGC *fg_gc;
  NoxGC *bg_gc;

  NoxCursor *resize_cursor; /* of the column resize handles */
  ilvoint resize_line_x;     /* x of the column resize line */

  ilvoint focus_row;
  ilvoint anchor;
  RuxStateType anchor_state;
  ilvoint drag_pos; /* far end of the extended range, or the column resized */
  ilvouint hscroll_timer; /* auto-scroll timeouts, 0 none */
  ilvouint vscroll_timer;

  RuxSortType sort_type;
  RuxCListCompareFunc compare_func;
  ilvoint sort_column;
};

struct _RuxCListClass {
  RuxContainerClass parent_class;

  void (*set_scroll_adjustments)(RuxCList *clist, RuxAdjustment *hadjustment,
                                 RuxAdjustment *vadjustment);
  void (*refresh)(RuxCList *clist);
  void (*select_row)(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *event);
  void (*unselect_row)(RuxCList *clist, ilvoint row, ilvoint column, NoxEvent *event);
  void (*row_move)(RuxCList *clist, ilvoint source_row, ilvoint dest_row);
  void (*click_column)(RuxCList *clist, ilvoint column);
  void (*resize_column)(RuxCList *clist, ilvoint column, ilvoint width);
  void (*toggle_focus_row)(RuxCList *clist);
  void (*select_all)(RuxCList *clist);
  void (*unselect_all)(RuxCList *clist);
  void (*undo_selection)(RuxCList *clist);
  void (*start_selection)(RuxCList *clist);
  void (*end_selection)(RuxCList *clist);
  void (*extend_selection)(RuxCList *clist, RuxScrollType scroll_type, ilvofloat position,
                           ilvoboolean auto_start_selection);
  void (*scroll_horizontal)(RuxCList *clist, RuxScrollType scroll_type, ilvofloat position);
  void (*scroll_vertical)(RuxCList *clist, RuxScrollType scroll_type, ilvofloat position);
  void (*toggle_add_mode)(RuxCList *clist);
  void (*abort_column_resize)(RuxCList *clist);
  /* Turns the provisional extended range into selection signals. */
  void (*resync_selection)(RuxCList *clist, NoxEvent *event);
  /* The element of selection that holds the row, or NULL. */
  IlvoList *(*find_selected)(RuxCList *clist, ilvoint row_number, IlvoList *row_list_element);
  /* Draws one row; area, in the list window, limits the drawing. */
  void (*draw_row)(RuxCList *clist, NoxRectangle *area, ilvoint row, RuxCListRow *clist_row);
  /* Draws or erases (with XOR) a drop mark. */
  void (*draw_drag_highlight)(RuxCList *clist, RuxCListRow *target_row, ilvoint target_row_number,
                              RuxCListDragPos drag_pos);
  void (*clear)(RuxCList *clist);
  /* Shows every row but one as unselected, without signals. */
  void (*preview_unselect_all)(RuxCList *clist, ilvoint row);
  void (*sort_list)(RuxCList *clist);
  ilvoint (*insert_row)(RuxCList *clist, ilvoint row, ilvochar *text[]);
  void (*remove_row)(RuxCList *clist, ilvoint row);
  void (*set_cell_contents)(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                            RuxCellType type, const ilvochar *text, ilvouint8 spacing,
                            NoxPixmap *pixmap, NoxBitmap *mask);
  void (*cell_size_request)(RuxCList *clist, RuxCListRow *clist_row, ilvoint column,
                            RuxRequisition *requisition);
};

RuxType rux_clist_get_type(void);

/* Construction; the number of columns never changes afterwards. */
RuxWidget *rux_clist_new(ilvoint columns);
RuxWidget *rux_clist_new_with_titles(ilvoint columns, ilvochar *titles[]);
void rux_clist_construct(RuxCList *clist, ilvoint columns, ilvochar *titles[]);

/* Batching: a frozen list redraws and rescales nothing until the last
 * thaw. */
void rux_clist_freeze(RuxCList *clist);
void rux_clist_thaw(RuxCList *clist);

void rux_clist_set_shadow_type(RuxCList *clist, RuxShadowType type);
void rux_clist_set_selection_mode(RuxCList *clist, RuxSelectionMode mode);
void rux_clist_set_reorderable(RuxCList *clist, ilvoboolean reorderable);
void rux_clist_set_use_drag_icons(RuxCList *clist, ilvoboolean use_icons);
/* What mouse button 1 + button (0 to 4) does. */
void rux_clist_set_button_actions(RuxCList *clist, ilvouint button, ilvouint8 button_actions);
/* 0 lets the height follow the font again. */
void rux_clist_set_row_height(RuxCList *clist, ilvouint height);

/* The title buttons and the columns. */
void rux_clist_column_titles_show(RuxCList *clist);
void rux_clist_column_titles_hide(RuxCList *clist);
void rux_clist_column_title_active(RuxCList *clist, ilvoint column);
void rux_clist_column_title_passive(RuxCList *clist, ilvoint column);
void rux_clist_column_titles_active(RuxCList *clist);
void rux_clist_column_titles_passive(RuxCList *clist);
void rux_clist_set_column_title(RuxCList *clist, ilvoint column, const ilvochar *title);
ilvochar *rux_clist_get_column_title(RuxCList *clist, ilvoint column);
void rux_clist_set_column_widget(RuxCList *clist, ilvoint column, RuxWidget *widget);
RuxWidget *rux_clist_get_column_widget(RuxCList *clist, ilvoint column);
void rux_clist_set_column_justification(RuxCList *clist, ilvoint column,
                                        RuxJustification justification);
void rux_clist_set_column_visibility(RuxCList *clist, ilvoint column, ilvoboolean visible);
void rux_clist_set_column_resizeable(RuxCList *clist, ilvoint column, ilvoboolean resizeable);
void rux_clist_set_column_auto_resize(RuxCList *clist, ilvoint column, ilvoboolean auto_resize);
/* Sets every column to its optimal width; the sum of the widths. */
ilvoint rux_clist_columns_autosize(RuxCList *clist);
ilvoint rux_clist_optimal_column_width(RuxCList *clist, ilvoint column);
void rux_clist_set_column_width(RuxCList *clist, ilvoint column, ilvoint width);
void rux_clist_set_column_min_width(RuxCList *clist, ilvoint column, ilvoint min_width);
void rux_clist_set_column_max_width(RuxCList *clist, ilvoint column, ilvoint max_width);

/* Scrolling. */
void rux_clist_set_hadjustment(RuxCList *clist, RuxAdjustment *adjustment);
void rux_clist_set_vadjustment(RuxCList *clist, RuxAdjustment *adjustment);
RuxAdjustment *rux_clist_get_hadjustment(RuxCList *clist);
RuxAdjustment *rux_clist_get_vadjustment(RuxCList *clist);
/* Scrolls the cell to the aligns (0 top or left, 1 bottom or right); -1
 * leaves that direction alone. */
void rux_clist_moveto(RuxCList *clist, ilvoint row, ilvoint column, ilvofloat row_align,
                      ilvofloat col_align);
RuxVisibility rux_clist_row_is_visible(RuxCList *clist, ilvoint row);
/* The cell under x, y of the list window; the column may be -1 between
 * columns. */
ilvoint rux_clist_get_selection_info(RuxCList *clist, ilvoint x, ilvoint y, ilvoint *row,
                                     ilvoint *column);

/* Rows: each takes an array of one text (or NULL) per column and answers
 * the new row's index. */
ilvoint rux_clist_prepend(RuxCList *clist, ilvochar *text[]);
ilvoint rux_clist_append(RuxCList *clist, ilvochar *text[]);
ilvoint rux_clist_insert(RuxCList *clist, ilvoint row, ilvochar *text[]);
void rux_clist_remove(RuxCList *clist, ilvoint row);
void rux_clist_clear(RuxCList *clist);
void rux_clist_row_move(RuxCList *clist, ilvoint source_row, ilvoint dest_row);
void rux_clist_swap_rows(RuxCList *clist, ilvoint row1, ilvoint row2);

/* Cells.  The setters take a reference on the pixmap and mask. */
RuxCellType rux_clist_get_cell_type(RuxCList *clist, ilvoint row, ilvoint column);
void rux_clist_set_text(RuxCList *clist, ilvoint row, ilvoint column, const ilvochar *text);
ilvoboolean rux_clist_get_text(RuxCList *clist, ilvoint row, ilvoint column, ilvochar **text);
void rux_clist_set_pixmap(RuxCList *clist, ilvoint row, ilvoint column, NoxPixmap *pixmap,
                          NoxBitmap *mask);
ilvoboolean rux_clist_get_pixmap(RuxCList *clist, ilvoint row, ilvoint column,
                                 NoxPixmap **pixmap, NoxBitmap **mask);
void rux_clist_set_pixtext(RuxCList *clist, ilvoint row, ilvoint column, const ilvochar *text,
                           ilvouint8 spacing, NoxPixmap *pixmap, NoxBitmap *mask);
ilvoboolean rux_clist_get_pixtext(RuxCList *clist, ilvoint row, ilvoint column,
                                  ilvochar **text, ilvouint8 *spacing, NoxPixmap **pixmap,
                                  NoxBitmap **mask);
void rux_clist_set_shift(RuxCList *clist, ilvoint row, ilvoint column, ilvoint vertical,
                         ilvoint horizontal);

/* Rows' data, colours and styles. */
void rux_clist_set_row_data(RuxCList *clist, ilvoint row, ilvopointer data);
void rux_clist_set_row_data_full(RuxCList *clist, ilvoint row, ilvopointer data,
                                 IlvoDestroyNotify destroy);
ilvopointer rux_clist_get_row_data(RuxCList *clist, ilvoint row);
ilvoint rux_clist_find_row_from_data(RuxCList *clist, ilvopointer data);
void rux_clist_set_foreground(RuxCList *clist, ilvoint row, NoxColor *color);
void rux_clist_set_background(RuxCList *clist, ilvoint row, NoxColor *color);
void rux_clist_set_cell_style(RuxCList *clist, ilvoint row, ilvoint column, RuxStyle *style);
RuxStyle *rux_clist_get_cell_style(RuxCList *clist, ilvoint row, ilvoint column);
void rux_clist_set_row_style(RuxCList *clist, ilvoint row, RuxStyle *style);
RuxStyle *rux_clist_get_row_style(RuxCList *clist, ilvoint row);
void rux_clist_set_selectable(RuxCList *clist, ilvoint row, ilvoboolean selectable);
ilvoboolean rux_clist_get_selectable(RuxCList *clist, ilvoint row);

/* Selection. */
void rux_clist_select_row(RuxCList *clist, ilvoint row, ilvoint column);
void rux_clist_unselect_row(RuxCList *clist, ilvoint row, ilvoint column);
void rux_clist_select_all(RuxCList *clist);
void rux_clist_unselect_all(RuxCList *clist);
void rux_clist_undo_selection(RuxCList *clist);

/* Sorting: by default the texts of sort_column, byte by byte. */
void rux_clist_set_compare_func(RuxCList *clist, RuxCListCompareFunc cmp_func);
void rux_clist_set_sort_column(RuxCList *clist, ilvoint column);
void rux_clist_set_sort_type(RuxCList *clist, RuxSortType sort_type);
void rux_clist_sort(RuxCList *clist);
void rux_clist_set_auto_sort(RuxCList *clist, ilvoboolean auto_sort);

ILVO_END_DECLS

#endif /* RUX_CLIST_H */
