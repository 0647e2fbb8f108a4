/* The table: a container that lays its children out on a grid of rows
 * and columns.
 *
 * Each child covers a rectangle of cells between a left and a right
 * column line and a top and a bottom row line, with options per axis:
 * expand (its columns or rows take a share of extra space), shrink (they
 * give up space when the table is too small) and fill (the child covers
 * its cells instead of being centred in them), and padding kept free on
 * each side.  Hidden children take no room.  The table has no window of
 * its own. */
#ifndef RUX_TABLE_H
#define RUX_TABLE_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_TABLE (rux_table_get_type())
#define RUX_TABLE(obj) RUX_CHECK_CAST((obj), RUX_TYPE_TABLE, RuxTable)
#define RUX_TABLE_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_TABLE, RuxTableClass)
#define RUX_IS_TABLE(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_TABLE)
#define RUX_IS_TABLE_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_TABLE)

/* How a child uses its cells along one axis. */
typedef enum {
  RUX_EXPAND = 1 << 0,
  RUX_SHRINK = 1 << 1,
  RUX_FILL = 1 << 2
} RuxAttachOptions;

typedef struct _RuxTable RuxTable;
typedef struct _RuxTableClass RuxTableClass;
typedef struct _RuxTableChild RuxTableChild;
typedef struct _RuxTableRowCol RuxTableRowCol;

struct _RuxTable {
  RuxContainer container;

  /* RuxTableChild records, the newest first. */
  IlvoList *children;
  RuxTableRowCol *rows;
  RuxTableRowCol *cols;
  /* Never below 1. */
  ilvouint16 nrows;
  ilvouint16 ncols;
  /* The spacing rows and columns created later start with. */
  ilvouint16 column_spacing;
  ilvouint16 row_spacing;
  /* Every column and every row gets the same size. */
  ilvouint homogeneous : 1;
};

struct _RuxTableClass {
  RuxContainerClass parent_class;
};

/* The child covers columns left_attach .. right_attach - 1 and rows
 * top_attach .. bottom_attach - 1. */
struct _RuxTableChild {
  RuxWidget *widget;
  ilvouint16 left_attach;
  ilvouint16 right_attach;
  ilvouint16 top_attach;
  ilvouint16 bottom_attach;
  ilvouint16 xpadding;
  ilvouint16 ypadding;
  ilvouint xexpand : 1;
  ilvouint yexpand : 1;
  ilvouint xshrink : 1;
  ilvouint yshrink : 1;
  ilvouint xfill : 1;
  ilvouint yfill : 1;
};

struct _RuxTableRowCol {
  /* Asked for by the last size request. */
  ilvouint16 requisition;
  /* Given by the last size allocation. */
  ilvouint16 allocation;
  /* Pixels after this row or column; unused for the last one. */
  ilvouint16 spacing;
  /* Working flags of the allocation. */
  ilvouint need_expand : 1;
  ilvouint need_shrink : 1;
  ilvouint expand : 1;
  ilvouint shrink : 1;
  ilvouint empty : 1;
};

RuxType rux_table_get_type(void);
/* A count of 0 counts as 1. */
RuxWidget *rux_table_new(ilvouint rows, ilvouint columns, ilvoboolean homogeneous);
/* Never makes the grid smaller than its children need; queues nothing. */
void rux_table_resize(RuxTable *table, ilvouint rows, ilvouint columns);
/* Grows the grid to hold the child.  Grid lines go up to 65535. */
void rux_table_attach(RuxTable *table, RuxWidget *child, ilvouint left_attach,
                      ilvouint right_attach, ilvouint top_attach, ilvouint bottom_attach,
                      RuxAttachOptions xoptions, RuxAttachOptions yoptions, ilvouint xpadding,
                      ilvouint ypadding);
/* Expanding and filling on both axes, no padding. */
void rux_table_attach_defaults(RuxTable *table, RuxWidget *widget, ilvouint left_attach,
                               ilvouint right_attach, ilvouint top_attach,
                               ilvouint bottom_attach);
/* The spacing after one row or column; the last has none. */
void rux_table_set_row_spacing(RuxTable *table, ilvouint row, ilvouint spacing);
void rux_table_set_col_spacing(RuxTable *table, ilvouint column, ilvouint spacing);
/* The spacing after every row or column, also those created later. */
void rux_table_set_row_spacings(RuxTable *table, ilvouint spacing);
void rux_table_set_col_spacings(RuxTable *table, ilvouint spacing);
void rux_table_set_homogeneous(RuxTable *table, ilvoboolean homogeneous);

ILVO_END_DECLS

#endif /* RUX_TABLE_H */
